// The adapters through which the BRS component reaches the settings: IUtilData and its one
// implementation UtilCommon::CUtilData over a settings object, the BRS response client (the
// response module's UtGetBRSResponseW and the spooler support library "QYISPL20.DLL" by its
// ordinals 301 and 302), and UtilCommon::CUtilBRS / CUtility, which own a CUtilData, a response
// client and an expansion-module query. Windows builds.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "driver/ui/engine/CData.h"
#include "driver/ui/system/BrsFileHost.h"
#include "platform/handles.h"

namespace kv::driversystem {

// The settings as the BRS component sees them: 23 operations in this order (the destructor
// last). Text operations write into (buffer, size in characters), terminated; 1 done, 0 not.
class IUtilData {
public:
    virtual void SetFlagsB(std::uint32_t bits, int set) = 0;                               // 0
    virtual HANDLE GetPrinterHandle() = 0;                                                 // 1
    virtual int BuildToolCommandLine(wchar_t* buffer, std::size_t size) = 0;               // 2
    virtual int EnsurePrinterRegistryKey(int scope) = 0;                                   // 3
    virtual long SetRegistryItem(std::uint16_t item, const void* data, std::uint32_t size) = 0;  // 4
    virtual long GetRegistryItem(std::uint16_t item, void* data, std::uint32_t* size) = 0;       // 5
    virtual int GetBrsModulePath(wchar_t* buffer, std::size_t size) = 0;                   // 6: key "BRSModule"
    virtual int GetSystemDirectoryPath(wchar_t* buffer, std::size_t size) = 0;             // 7: trailing backslash
    virtual int GetPrinterName(wchar_t* buffer, std::size_t size) = 0;                     // 8
    virtual int GetDriverName(wchar_t* buffer, std::size_t size) = 0;                      // 9
    virtual int GetDriverInfoFilePath(wchar_t* buffer, std::size_t size) = 0;              // 10
    virtual int GetUtilModuleIPath(wchar_t* buffer, std::size_t size) = 0;                 // 11: key "UtilModuleI"
    virtual int GetModelName(wchar_t* buffer, std::size_t size) = 0;                       // 12: key "ModelNameI"
    virtual int TestFlagsB(std::uint32_t mask) = 0;                                        // 13
    virtual int TestFlagsE(std::uint32_t mask) = 0;                                        // 14
    virtual int HasModelFlag(std::uint32_t mask) = 0;                                      // 15
    virtual int HasModelFlag2(std::uint32_t mask) = 0;                                     // 16
    virtual int HasCapability(std::uint32_t mask) = 0;                                     // 17
    virtual int HasCapability3(std::uint32_t mask) = 0;                                    // 18
    virtual int GetTempFilePath(wchar_t* buffer, std::size_t size) = 0;                    // 19
    virtual int HasDuplexKind(int kind) = 0;                                               // 20
    virtual int HasModelFlag3(std::uint32_t mask) = 0;                                     // 21
    virtual ~IUtilData() = default;                                                        // 22
};

namespace UtilCommon {

// Every operation forwards to the settings object; with none each answers 0 (or does nothing).
// The driver name is the queue's (the one the settings object was made for), never a name from
// a DEVMODE. The settings engine has no flag words B and E, tool command line, model flag
// words, temporary-file path or duplex kinds yet: those operations answer 0 (SetFlagsB does
// nothing).
class CUtilData : public IUtilData {
public:
    explicit CUtilData(driverui::CData* settings) : m_settings(settings) {}
    void SetFlagsB(std::uint32_t, int) override {}
    HANDLE GetPrinterHandle() override;
    int BuildToolCommandLine(wchar_t*, std::size_t) override { return 0; }
    // Scope 1 or 2 is passed on; any other value asks for both views (4).
    int EnsurePrinterRegistryKey(int scope) override;
    long SetRegistryItem(std::uint16_t item, const void* data, std::uint32_t size) override;
    long GetRegistryItem(std::uint16_t item, void* data, std::uint32_t* size) override;
    int GetBrsModulePath(wchar_t* buffer, std::size_t size) override;
    int GetSystemDirectoryPath(wchar_t* buffer, std::size_t size) override;
    int GetPrinterName(wchar_t* buffer, std::size_t size) override;
    int GetDriverName(wchar_t* buffer, std::size_t size) override;
    int GetDriverInfoFilePath(wchar_t* buffer, std::size_t size) override;
    int GetUtilModuleIPath(wchar_t* buffer, std::size_t size) override;
    int GetModelName(wchar_t* buffer, std::size_t size) override;
    int TestFlagsB(std::uint32_t) override { return 0; }
    int TestFlagsE(std::uint32_t) override { return 0; }
    int HasModelFlag(std::uint32_t mask) override;
    int HasModelFlag2(std::uint32_t mask) override;
    int HasCapability(std::uint32_t mask) override;
    int HasCapability3(std::uint32_t mask) override;
    int GetTempFilePath(wchar_t*, std::size_t) override { return 0; }
    int HasDuplexKind(int) override { return 0; }
    int HasModelFlag3(std::uint32_t) override { return 0; }

private:
    driverui::CData* m_settings;
};

}  // namespace UtilCommon

using UtGetBRSResponseFn = int(WINAPI*)(const wchar_t* printer, const wchar_t* driver, int reserved, const wchar_t* model,
                                        const wchar_t* keyPath, HANDLE handle);
using SplOrdinalFn = int(WINAPI*)();

inline constexpr std::size_t kResponsePathChars = 260;
inline constexpr std::size_t kModelNameChars = 32;

// The BRS response: the response module named by "UtilModuleI" and, with the spooler flag, the
// spooler support library of the system directory around the call.
class CBRSResponseClient {
public:
    explicit CBRSResponseClient(IUtilData* data) : m_data(data) {}
    CBRSResponseClient(const CBRSResponseClient&) = delete;
    CBRSResponseClient& operator=(const CBRSResponseClient&) = delete;
    // 1 when the handle is null, nothing could be done or the module answers non-zero; 0 when it
    // answers 0.
    std::uint16_t RequestBRSResponse(HANDLE handle, int useSpooler);

private:
    wchar_t m_szModulePath[kResponsePathChars] = {};
    wchar_t m_szModelName[kModelNameChars] = {};
    IUtilData* m_data;
    platform::UniqueModule m_hModule;
    std::int32_t m_bUseSpooler = 0;
    platform::UniqueModule m_hSpooler;
    SplOrdinalFn m_pfn301 = nullptr;
    SplOrdinalFn m_pfn302 = nullptr;
};

namespace UtilCommon {

class IUtilBRS {
public:
    virtual ~IUtilBRS() = default;
    virtual std::uint16_t RequestBRSResponse(HANDLE handle, int useSpooler) = 0;
    virtual std::uint16_t ExpandModuleData(const void* source, void* destination, std::int32_t* size) = 0;
};

// Owns the adapter over the settings, the response client and the expansion-module query; when
// one cannot be made all three are missing and the operations answer for a missing member
// (RequestBRSResponse 0, ExpandModuleData 0).
class CUtilBRS : public IUtilBRS {
public:
    explicit CUtilBRS(driverui::CData* settings);
    // Over an adapter given (tests); the object owns it.
    explicit CUtilBRS(std::unique_ptr<IUtilData> data);
    std::uint16_t RequestBRSResponse(HANDLE handle, int useSpooler) override;
    std::uint16_t ExpandModuleData(const void* source, void* destination, std::int32_t* size) override;

private:
    void Make(std::unique_ptr<IUtilData> data);
    std::unique_ptr<IUtilData> m_data;
    std::unique_ptr<CBRSResponseClient> m_response;
    std::unique_ptr<CBRSModuleQuery> m_query;
};

}  // namespace UtilCommon

// The builder's object for one expansion.
class CUtility : public UtilCommon::CUtilBRS {
public:
    using UtilCommon::CUtilBRS::CUtilBRS;
};

}  // namespace kv::driversystem
