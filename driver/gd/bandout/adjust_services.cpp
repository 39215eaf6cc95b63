/*
 * Runs band pixels through a gray adjustment module, drives the job and page calls of a
 * calibration module, and loads tone curves named in the registry. Both job classes hold a module
 * handle, where zero means nothing is open, and their destructors release what is still open. A
 * gray page goes through OpenPage, ProcessBand for its bands and ClosePage; calibration needs a
 * successful Start before StartPage. Module results are mapped to band output codes before they
 * reach the caller, and halftone or curve failures are also reported as events through the
 * platform.
 */
#include "driver/gd/bandout/adjust_services.h"

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <new>

#include "driver/gd/bandout/band_errors.h"
#include "driver/gd/bandout/raster_job.h"

namespace kv::bandout {

// Only listed values have a code of their own: -1100 becomes -6101, while an unlisted one such as
// -1300, or a positive result, becomes -6009.
int MapGrayAdjustError(int result)
{
    switch (result) {
    case 0: return 0;
    case -1000: return -6002;
    case -1100: return -6101;
    case -1200: return -6102;
    case -1400: return -6103;
    case -1600: return -6104;
    case -1700: return -6201;
    case -1800: return -6003;
    case -1900: return -6004;
    case -2000: return -6005;
    case -2200: return -6006;
    case -2400: return -6007;
    case -2600: return -6008;
    default: return -6009;
    }
}

// A null path is stored as an empty one. A path of kMaxPathChars characters or more is refused by
// throwing the error code as an int, so whoever creates the job must catch it.
CGrayAdjustJob::CGrayAdjustJob(CGrayAdjustModule& module, const wchar_t* adjustFilePath) : module_(module)
{
    const std::size_t n = adjustFilePath ? std::wcslen(adjustFilePath) : 0;
    if (n >= kMaxPathChars) throw static_cast<int>(kBandTextTooLong);
    path_.assign(adjustFilePath ? adjustFilePath : L"", n);
}

CGrayAdjustJob::~CGrayAdjustJob() { ClosePage(); }

int CGrayAdjustJob::OpenPage()
{
    // Both calls get the same zeroed block at the same offsets, so whatever openFile leaves there
    // is what openPage sees. It lasts only for this call; the handle is what remains. If openFile
    // fails, openPage is not called.
    std::uint8_t area[kGrayAreaSize] = {};
    const GrayAdjustEntries& e = module_.Entries();
    int rc = e.openFile(area, area + 12, area + 16, path_.c_str());
    if (rc == 0) rc = e.openPage(area, area + 12, area + 16, &handle_);
    return MapGrayAdjustError(rc);
}

// The module works on packed three-byte pixels, so the band is copied into one buffer, processed
// into another and copied back over the caller's pixels. The rectangle is left, top, right, bottom
// with the last two exclusive: 10, 0, 110, 8 is 100 by 8 pixels, or 2400 bytes.
int CGrayAdjustJob::ProcessBand(int printType, const std::int32_t rect[4], std::int32_t stride, std::uint8_t* pixels)
{
    const std::int64_t width = rect[2] - rect[0], height = rect[3] - rect[1];
    if (width <= 0 || height <= 0 || !pixels) return kBandBadBlock;   // a band without pixels
    const std::int64_t n = width * height;
    const std::size_t length = static_cast<std::size_t>(3 * n);
    std::vector<std::uint8_t> in, out;
    try {
        in.assign(length, 0xFF);
        out.assign(length, 0xFF);
    } catch (const std::bad_alloc&) {
        return kBandNoJobObject;
    }
    // Integer division: at width 100, strides from 400 to 499 count as four bytes per pixel. Any
    // other band is taken as 3 * n bytes without gaps between rows.
    const bool fourBytes = printType == 7 && stride / width == 4;
    if (fourBytes) {
        // Drops the fourth byte of each pixel. At width 10 and stride 40, pixel x 2 in row 1 moves
        // from offset 48 to offset 36.
        for (std::int64_t y = 0; y < height; ++y)
            for (std::int64_t x = 0; x < width; ++x)
                std::memcpy(&in[static_cast<std::size_t>(3 * (y * width + x))], pixels + y * stride + 4 * x, 3);
    } else {
        std::memcpy(in.data(), pixels, length);
    }
    const int rc = module_.Entries().band(handle_, static_cast<int>(n), in.data(), out.data());
    // Results are copied back only on success, so a failed band keeps its original pixels. For
    // four-byte pixels the fourth byte keeps its value either way.
    if (rc == 0) {
        if (fourBytes) {
            for (std::int64_t y = 0; y < height; ++y)
                for (std::int64_t x = 0; x < width; ++x)
                    std::memcpy(pixels + y * stride + 4 * x, &out[static_cast<std::size_t>(3 * (y * width + x))], 3);
        } else {
            std::memcpy(pixels, out.data(), length);
        }
    }
    return MapGrayAdjustError(rc);
}

int CGrayAdjustJob::ClosePage()
{
    // Makes a repeated close harmless, including the one from the destructor after an explicit
    // close.
    if (!handle_) return 0;
    const int rc = module_.Entries().closePage(handle_);
    // Cleared even when closePage failed, so the same handle is not closed twice.
    handle_ = 0;
    return MapGrayAdjustError(rc);
}

CCalibrationJob::CCalibrationJob(CCalibrationModule& module, BandPlatform& platform, const Setup& s)
    : module_(module), platform_(platform)
{
    const std::uint32_t f2 = s.secondFlags;
    flags_[0] = f2 & 1;
    flags_[1] = (f2 >> 16) & 1;
    flags_[2] = s.passValue == 279;
    // Only the pointer is kept, so the path text must stay valid until Start has read the file.
    path_ = s.calibrationFile;
    modeValue_ = s.mode10000;
    plain_ = (s.firstFlags & 4) ? 0 : 1;
    // The first match wins: bit 16, then bit 0, then pass value 279. With secondFlags 0x10001 and
    // pass value 279 the kind is 2, although all three flags are set.
    kind_ = (f2 & (1u << 16)) ? 2 : (f2 & 1) ? 3 : s.passValue == 279 ? 4 : 0;
    paperLines_ = s.paperLines;
    rasterHandle_ = s.rasterHandle;
    scratch_ = s.scratch;
    valueEntry_ = s.valueEntry;
    // The position in the table decides which service the module gets, so entries must not be
    // moved. Slots 1 and 8 to 12 are not assigned here.
    callbacks_.entries[0] = reinterpret_cast<void*>(&RasterAllocate);
    callbacks_.entries[2] = reinterpret_cast<void*>(&RasterFree);
    callbacks_.entries[3] = reinterpret_cast<void*>(&RasterCopy);
    callbacks_.entries[4] = reinterpret_cast<void*>(&RasterMove);
    callbacks_.entries[5] = reinterpret_cast<void*>(&RasterFill);
    callbacks_.entries[6] = reinterpret_cast<void*>(&LeadingZeroScan);
    callbacks_.entries[7] = reinterpret_cast<void*>(&TrailingZeroScan);
    callbacks_.entries[13] = reinterpret_cast<void*>(&DebugPrintf);
}

CCalibrationJob::~CCalibrationJob()
{
    if (handle_) module_.Entries().end(handle_);
}

// A file that could not be read, or was empty, leaves the job as it was and Start may be tried
// again. Once the file is loaded, a further Start returns kBandCalibrationFile, even if the first
// ended with kBandCalibrationValues.
int CCalibrationJob::Start()
{
    if (loaded_ || !path_) return kBandCalibrationFile;
    if (!platform_.ReadFile(path_, &file_) || file_.empty()) return kBandCalibrationFile;
    loaded_ = true;
    // Points into file_, whose contents must not be changed or resized while the module may use
    // them.
    data_ = file_.data();
    if (!rasterHandle_ || !scratch_ || !valueEntry_) return kBandCalibrationValues;
    return MapCalibrationResult(module_.Entries().start(&handle_, &data_, &paperLines_, rasterHandle_, scratch_,
                                                        valueEntry_, &callbacks_));
}

int CCalibrationJob::StartPage()
{
    if (!handle_) return kBandCalibrationHandle;
    const int rc = module_.Entries().startPage(handle_);
    // A page that fails to start ends the whole job. With the handle cleared, the destructor does
    // not end it again and later StartPage calls return kBandCalibrationHandle.
    if (rc != 0) {
        module_.Entries().end(handle_);
        handle_ = 0;
    }
    return MapCalibrationResult(rc);
}

void CCalibrationJob::EndJob()
{
    module_.Entries().end(handle_);
    handle_ = 0;
}

// The kind doubles as a bit of the Flag value: Flag 3 enables both curves, Flag 2 only kind 2. A
// missing or cleared flag is a quiet false.
bool GetToneCurve(BandPlatform& platform, const char* subkey, int kind, std::vector<std::uint8_t>* curve)
{
    if ((kind != 1 && kind != 2) || !subkey) return false;
    std::uint32_t flag = 0;
    if (!platform.ReadRegistryDword(subkey, "Flag", &flag)) return false;
    if (!(flag & static_cast<std::uint32_t>(kind))) return false;
    char name[260];
    const int got = platform.ReadRegistryString(subkey, kind == 1 ? "TonFN" : "CalFN", name, sizeof name);
    const int code = kind == 1 ? 101 : 1;
    // A result of -2 is passed over without a report; other negative results are reported, as
    // E0101 for kind 1 and E0001 for kind 2.
    if (got == -2) return false;
    if (got < 0) {
        ShowErrorCode(platform, code);
        return false;
    }
    if (!platform.ReadFile(name, curve) || curve->empty()) {
        curve->clear();
        ShowErrorCode(platform, code);
        return false;
    }
    return true;
}

void ShowErrorCode(BandPlatform& platform, int code)
{
    // Keeps the name to E and four digits, which with the terminator exactly fills the six bytes:
    // 7 gives E0007.
    if (code < 0 || code > 9999) return;
    char name[6];
    std::snprintf(name, sizeof name, "E%04d", code);
    char text[256];
    // Without a registered text for the code, neither the log line nor the event is written.
    if (platform.ReadRegistryString("SoftWare\\NORDA\\Printer\\CCM\\ErrorCode", name, text, sizeof text) < 0) return;
    platform.Log(std::string("band output: error ") + name + ": " + text);
    EventRecord event;
    event.source = "PRINT";
    event.eventId = 0xC000003Au;
    event.type = 2;
    event.strings = {"Halftone", name, text};
    platform.ReportEvent(event);
}

// An id above 12 gets the fixed failure text whatever the kind. Lower ids list both settings only
// for kind 2 with both given; otherwise the event still goes out, with an empty text.
bool ReportHalftoneEvent(BandPlatform& platform, const std::string& resourceName, int id, int kind,
                         const HalftoneSettings* driver, const HalftoneSettings* retry)
{
    char text[1024];
    int n = 0;
    if (id > 12) {
        n = std::snprintf(text, sizeof text, "\nID:%d\nHalftone Initialization Failure", id);
    } else if (kind == 2 && driver && retry) {
        const std::int32_t* d = driver->values;
        const std::int32_t* r = retry->values;
        n = std::snprintf(text, sizeof text,
                          "\nID:%d\n[Driver Setting] Color:%d, Intent1:%d, Intent2:%d, Media:%d, Resolution:%d,%d\n"
                          "[Retry Setting] Color:%d, Intent1:%d, Intent2:%d, Media:%d, Resolution:%d,%d",
                          id, d[0], d[1], d[2], d[3], d[4], d[5], r[0], r[1], r[2], r[3], r[4], r[5]);
    } else {
        text[0] = 0;
    }
    // snprintf returns the length the full text would have had, so a text that did not fit is
    // caught here and no shortened event is sent.
    if (n < 0 || n >= static_cast<int>(sizeof text)) return false;
    EventRecord event;
    event.source = "PRINT";
    event.eventId = 0xC000003Au;
    event.type = 2;
    event.strings = {"Halftone", resourceName, text};
    return platform.ReportEvent(event);
}

}  // namespace kv::bandout
