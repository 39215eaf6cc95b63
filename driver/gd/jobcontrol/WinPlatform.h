// The Windows forms of the cores' interfaces: segment files mapped with the file-mapping API
// (opened through the file seam), and the writer's printer, job and spill-file calls (the
// spooler through the spooler seam, the printer handle's uses inside the caller's lock).
#pragma once

#ifdef _WIN32
#include "driver/gd/jobcontrol/ImageData.h"
#include "driver/gd/jobcontrol/OutputWriter.h"
#include "driver/gd/jobcontrol/RedEye.h"
#include "driver/gd/jobcontrol/Stamps.h"
#include "driver/gd/jobcontrol/RecordStore.h"

namespace kv::jobcontrol {

class Win32SegmentFiles : public SegmentFiles {
public:
    bool Open(const std::u16string& path, RecordSegment* segment, std::uint64_t* fileSize) override;
    bool CreateMapping(RecordSegment* segment, bool copyOnWrite) override;
    std::uint8_t* MapView(RecordSegment* segment, bool copyOnWrite) override;
    void UnmapView(RecordSegment* segment) override;
    void Close(RecordSegment* segment) override;
};

// Temporary image files of a page: only files directly in the page file's own folder (compared
// as full paths) are read (not shared, existing, temporary attribute, below 4 GiB) or deleted;
// a page held in memory reads none. Through the file seam.
class Win32ImageFiles : public JcImageFileSystem {
public:
    std::optional<std::vector<std::uint8_t>> Read(const std::u16string& pagePath, const std::string& path) override;
    void Delete(const std::u16string& pagePath, const std::string& path) override;
    // The file's full wide path when it lies directly in the page file's folder; empty otherwise.
    static std::wstring Allowed(const std::u16string& pagePath, const std::string& path);
};

// Stamp picture files, read whole (shared for reading, below 4 GiB).
// Resources come from the module of driver-information key 85 (through the language lookup
// when the job's printer opens), loaded as a data file.
class Win32StampFiles : public JcStampFiles {
public:
    std::optional<std::vector<std::uint8_t>> Read(const std::u16string& path) override;
    std::optional<std::vector<std::uint8_t>> Resource(std::uint16_t id) override;
    // The job's driver-information file, printer name and registry-service binding.
    std::u16string driverInfoPath, printerName;
    const void* regModule = nullptr;   // const JcRegModule*
};

// Modules loaded by path (LoadLibraryW), their functions found by name (GetProcAddress).
class Win32ModuleLoader : public JcModuleLoader {
public:
    void* Load(const std::u16string& path) override;
    void* Find(void* module, const char* name) override;
    bool Free(void* module) override;
};

class Win32WriterPlatform : public WriterPlatform {
public:
    bool WritePrinter(void* lock, void* printer, const std::uint8_t* data, std::uint32_t length,
                      std::uint32_t* written) override;
    bool JobPages(void* lock, void* printer, std::uint32_t jobId, std::uint32_t* printed,
                  std::uint32_t* total) override;
    bool ReadStart(void* file, std::uint8_t* bytes, std::uint32_t length) override;
    bool WriteStart(void* file, const std::uint8_t* bytes, std::uint32_t length) override;
    bool Write(void* file, const std::uint8_t* bytes, std::uint32_t length) override;
    void* CreateSpillFile(const std::u16string& path) override;
    void CloseFile(void* file) override;
};

}  // namespace kv::jobcontrol
#endif
