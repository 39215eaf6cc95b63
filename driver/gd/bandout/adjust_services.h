// The optional services of a band-output job: the gray-adjustment module's job, the calibration
// module's job, the tone-curve loader, the error report and the event report.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver/gd/bandout/band_platform.h"
#include "driver/gd/bandout/module_set.h"

namespace kv::bandout {

inline constexpr int kGrayAreaSize = 88;
inline constexpr int kMaxPathChars = 260;

int MapGrayAdjustError(int result);

class CGrayAdjustJob {
public:
    // The adjustment file path must be shorter than 260 characters (-40 as an int otherwise).
    CGrayAdjustJob(CGrayAdjustModule& module, const wchar_t* adjustFilePath);
    virtual ~CGrayAdjustJob();
    int OpenPage();
    int ProcessBand(int printType, const std::int32_t rect[4], std::int32_t stride, std::uint8_t* pixels);
    int ClosePage();
    std::uint64_t Handle() const { return handle_; }

private:
    CGrayAdjustModule& module_;
    std::uint64_t handle_ = 0;
    std::wstring path_;
};

class CCalibrationJob {
public:
    struct Setup {
        std::uint32_t secondFlags = 0;
        std::int32_t passValue = 0;
        std::uint32_t firstFlags = 0;
        const char* calibrationFile = nullptr;
        std::int32_t mode10000 = 0;
        std::int32_t paperLines = 0;
        IracJob* rasterHandle = nullptr;
        void* scratch = nullptr;
        void* valueEntry = nullptr;
    };
    CCalibrationJob(CCalibrationModule& module, BandPlatform& platform, const Setup& setup);
    virtual ~CCalibrationJob();
    int Start();
    int StartPage();
    void EndJob();
    std::uint64_t Handle() const { return handle_; }

private:
    CCalibrationModule& module_;
    BandPlatform& platform_;
    std::uint64_t handle_ = 0;
    std::int32_t flags_[4] = {};
    const char* path_ = nullptr;
    bool loaded_ = false;
    std::vector<std::uint8_t> file_;
    const void* data_ = nullptr;
    std::int32_t modeValue_ = 0, plain_ = 0, spare_ = 0, kind_ = 0, paperLines_ = 0;
    IracJob* rasterHandle_ = nullptr;
    void* scratch_ = nullptr;
    void* valueEntry_ = nullptr;
    CalibrationCallbacks callbacks_{};
};

// The tone curve (kind 1) or calibration curve (kind 2) named under the HKLM sub-key; false when
// there is none (an error report for a missing name or file).
bool GetToneCurve(BandPlatform& platform, const char* subkey, int kind, std::vector<std::uint8_t>* curve);

// The registry's text for an error code, logged and reported as an event (no message box in the
// printing pipeline).
void ShowErrorCode(BandPlatform& platform, int code);

// Settings of a halftone start: colour, the two intents, media and the resolution pair.
struct HalftoneSettings {
    std::int32_t values[6];
};
// The event of a halftone start retry (ids 11, 12, 13); false when it could not be written.
bool ReportHalftoneEvent(BandPlatform& platform, const std::string& resourceName, int id, int kind,
                         const HalftoneSettings* driver, const HalftoneSettings* retry);

}  // namespace kv::bandout
