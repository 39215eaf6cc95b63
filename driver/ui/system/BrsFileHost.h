// The Windows form of the job's BRS-file seam: the process list of paths through the builder's
// utility-library binding, files read and written with the file API (the expanded file written
// to a temporary file beside it and renamed into place), and the expansion module named by the
// driver-information key "BRSModule" bound by its ordinal 500 (CBRSModuleQuery). Windows builds.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>

#include "driver/ui/engine/CData.h"
#include "driver/ui/jobblocks/BrsFiles.h"
#include "driver/ui/system/CVESKParam.h"
#include "platform/handles.h"

namespace kv::driversystem {

// The record ordinal 500 of the expansion module takes (with a second argument 0; 0 is success).
struct BrsExpansionRecord {
    const void* source;       // the compressed data
    void* destination;        // null: ask the size
    std::int32_t size;        // in: the destination's capacity; out: the bytes produced or needed
};
#if defined(_WIN64)
static_assert(sizeof(BrsExpansionRecord) == 24 && offsetof(BrsExpansionRecord, size) == 16, "x64 expansion record");
#else
static_assert(sizeof(BrsExpansionRecord) == 12 && offsetof(BrsExpansionRecord, size) == 8, "x86 expansion record");
#endif

class IUtilData;

using BrsExpandFn = int (*)(BrsExpansionRecord*, int);   // the C calling convention, as the module's other ordinals

// The expansion module's query: the module path fetched once, the module loaded once and its
// ordinal 500 bound, the output size cached after the first ask.
class CBRSModuleQuery {
public:
    explicit CBRSModuleQuery(driverui::CData* settings) : m_settings(settings) {}
    // The path from the adapter's "BRSModule" operation.
    explicit CBRSModuleQuery(IUtilData* data) : m_data(data) {}
    // Over a module path given already.
    explicit CBRSModuleQuery(std::wstring path) : m_path(std::move(path)), m_pathFetched(true) {}
    // 0 done (the produced size cached and written back), 1 failed (no settings, module,
    // entry, source or destination, a negative size, the module's failure), 2 the size is below
    // the output size (raised to it).
    int ExpandModuleData(const void* source, void* destination, std::int32_t* size);

private:
    bool Bind();

    driverui::CData* m_settings = nullptr;
    IUtilData* m_data = nullptr;
    std::wstring m_path;
    platform::UniqueModule m_module;
    std::int32_t m_outputSize = 0;
    BrsExpandFn m_expand = nullptr;
    bool m_pathFetched = false;
};

// The whole file written anew: to a temporary file beside it (unique to the writer), renamed into
// place; when another writer's whole copy is in place first, that one stands. False when it
// can't be written.
bool WriteFileByRename(const std::wstring& path, const std::vector<std::uint8_t>& data);

class Win32BrsFileHost : public jobblocks::IBrsFileHost {
public:
    Win32BrsFileHost(driverui::CData& settings, CVESKParam& binding) : m_settings(settings), m_binding(binding), m_query(&settings) {}

    int UpdateBRSFilePath(const std::wstring& printer, std::int32_t media, std::int32_t range, bool* existExpand, bool* abort,
                          std::wstring* compressed, std::wstring* expanded) override;
    void DisableBRSFilePath(const std::wstring& printer, std::int32_t media, std::int32_t range) override;
    bool FileExists(const std::wstring& path) override;
    jobblocks::BrsRead ReadWholeFile(const std::wstring& path, std::vector<std::uint8_t>* data) override;
    int ExpandModuleData(const std::uint8_t* source, std::uint8_t* destination, std::int32_t* size) override;
    bool WriteWholeFile(const std::wstring& path, const std::vector<std::uint8_t>& data) override;
    void RemoveFile(const std::wstring& path) override;
    void Log(int level, const char* function, const std::string& message) override;

private:
    driverui::CData& m_settings;
    CVESKParam& m_binding;
    CBRSModuleQuery m_query;
};

}  // namespace kv::driversystem
