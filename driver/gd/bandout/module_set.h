// The modules band output loads by file name when a job starts and binds by ordinal: the
// halftone engine, the raster module, the resource modules, the gray-adjustment and the
// calibration module.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver/gd/bandout/band_platform.h"
#include "driver/gd/bandout/mode_table.h"
#include "driver/gd/halftone/pembury.h"
#include "driver/gd/raster/irac.h"

namespace kv::bandout {

inline constexpr int kPathBufferSize = 261;

// Loads every name (a name with ':' is a full path, any other is taken from the system
// directory); throws kLoadLibraryException with nothing left loaded when one fails.
class CModuleSet {
public:
    CModuleSet(BandPlatform& platform, const char* const* names, int count);
    virtual ~CModuleSet();
    CModuleSet(const CModuleSet&) = delete;
    CModuleSet& operator=(const CModuleSet&) = delete;

    void* First() const { return handles_.empty() ? nullptr : handles_.front(); }
    const std::vector<void*>& Handles() const { return handles_; }
    // The installed path of a name as it is loaded; empty when it cannot be made.
    static std::string ResolvePath(BandPlatform& platform, const char* name);

protected:
    BandPlatform& platform_;
    void* Entry(int ordinal) const { return First() ? platform_.Entry(First(), ordinal) : nullptr; }

private:
    std::vector<void*> handles_;
};

class CResourceSet final : public CModuleSet, public ResourceFinder {
public:
    CResourceSet(BandPlatform& platform, const char* const* names, int count) : CModuleSet(platform, names, count) {}
    bool FindResource(int id, int type, ResourceView* out) const override;
};

struct HalftoneEntries {
    ZamhInitFn init = nullptr;                       // 1
    ZamhEndFn end = nullptr;                         // 2
    HalftoneFn halftone = nullptr;                   // 3
    HalftonePageEndFn pageEnd = nullptr;             // 4
    ZamhWorkSizeFn workSize = nullptr;               // 5
    HalftoneOutColorOrderFn outColorOrder = nullptr; // 6
    HalftoneOutColorNumFn outColorNum = nullptr;     // 7
    void* setCmykDuty = nullptr;                     // "SetCMYKDuty", may be absent
};

class CHalftoneModule final : public CModuleSet {
public:
    CHalftoneModule(BandPlatform& platform, const char* name);
    // True when ordinals 1 to 7 are bound.
    bool Bind();
    const HalftoneEntries& Entries() const { return entries_; }

private:
    const char* name_;
    HalftoneEntries entries_;
};

struct RasterEntries {
    decltype(&IRAC_StartJob) startJob = nullptr;      // 501
    decltype(&IRAC_EndJob) endJob = nullptr;          // 502
    decltype(&IRAC_StartPage) startPage = nullptr;    // 503
    decltype(&IRAC_EndPage) endPage = nullptr;        // 504
    decltype(&IRAC_DrawData) drawData = nullptr;      // 505
    decltype(&IRAC_GetMemorySize) memorySize = nullptr;  // 506
    decltype(&IRAC_AbortJob) abortJob = nullptr;      // 507
    decltype(&IRAC_GetValue) getValue = nullptr;      // 508, may be absent
    int (*extension)(IracJob*, int, const void*, int*) = nullptr;  // 509, may be absent
};

// Throws -401 (an int) after freeing its library when one of 501..507 is missing.
class CRasterModule final : public CModuleSet {
public:
    CRasterModule(BandPlatform& platform, const char* name);
    const RasterEntries& Entries() const { return entries_; }

private:
    RasterEntries entries_;
};

extern "C" {
// Gray-adjustment module: 7 (area, area + 12, area + 16, adjustment file) and 1 (area, area + 12,
// area + 16, handle out) at page start, 2 per band, 3 at page end; 4, 6, 5 present, not called.
typedef int (*GrayOpenFileFn)(void* area, void* area12, void* area16, const wchar_t* path);
typedef int (*GrayOpenPageFn)(void* area, void* area12, void* area16, std::uint64_t* handle);
typedef int (*GrayBandFn)(std::uint64_t handle, int pixels, const std::uint8_t* input, std::uint8_t* output);
typedef int (*GrayClosePageFn)(std::uint64_t handle);

// Calibration module: 501 job start, 502 job end, 503 per band (the engine's tone-curve
// callback), 504 page start.
struct CalibrationCallbacks {
    void* entries[14];   // the raster callback table's layout: 0, 2..7, 13 filled
};
typedef int (*CalibrationStartFn)(std::uint64_t* handle, const void** data, std::int32_t* paperLines,
                                  IracJob* rasterHandle, void* scratch, void* valueEntry,
                                  const CalibrationCallbacks* callbacks);
typedef int (*CalibrationHandleFn)(std::uint64_t handle);
}

struct GrayAdjustEntries {
    GrayOpenPageFn openPage = nullptr;    // 1
    GrayBandFn band = nullptr;            // 2
    GrayClosePageFn closePage = nullptr;  // 3
    void* entry4 = nullptr;               // 4
    GrayOpenFileFn openFile = nullptr;    // 7
    void* entry6 = nullptr;               // 6
    void* entry5 = nullptr;               // 5
};

class CGrayAdjustModule final : public CModuleSet {
public:
    CGrayAdjustModule(BandPlatform& platform, const char* path);
    bool Bind();
    const GrayAdjustEntries& Entries() const { return entries_; }

private:
    const char* path_;
    GrayAdjustEntries entries_;
};

struct CalibrationEntries {
    CalibrationStartFn start = nullptr;        // 501
    CalibrationHandleFn end = nullptr;         // 502
    ZamhToneCurveFn band = nullptr;            // 503
    CalibrationHandleFn startPage = nullptr;   // 504
};

// Throws -103 after freeing its library when an entry point is missing.
class CCalibrationModule final : public CModuleSet {
public:
    CCalibrationModule(BandPlatform& platform, const char* path);
    const CalibrationEntries& Entries() const { return entries_; }

private:
    const char* path_;
    CalibrationEntries entries_;
};

}  // namespace kv::bandout
