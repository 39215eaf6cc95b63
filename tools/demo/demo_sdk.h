// The demo's print-job SDK steps: what an installer leaves in the Wine prefix for the SDK, and a
// sample client that loads Ashgrove.dll by name and drives it as an application does (printer
// list, open with the five callbacks, status and ink, an automatic nozzle check, one page
// through a job, close), on the emulated platform (KvPlatformEmu.dll, loaded by the caller).
#pragma once

#include "tools/demo/demo_steps.h"

#include "station/sdk/Ashgrove.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kvdemo {

// What an installation of the suite leaves for the print-job SDK, in the prefix's real folders:
// the module list, the SDK's settings file, the firmware and pattern files, the error table and
// its registry value, the registered-printer database naming the queue and the emulated
// printer's serial and USB id; the driver's settings module it loads comes with the queue's
// KV470 driver (Kv470Driver).
struct Installation {
    std::wstring suiteFolder;        // ...\Program Files (x86)\Quintara\KV470\ (module list)
    std::wstring dataFolder;         // ...\ProgramData\Quintara\KV470\ (firmware, patterns, database)
    std::wstring settingsFile;       // the SDK's settings file (its module path plus ".ini")
    std::wstring database;           // the registered-printer database
    std::wstring settingsModule;     // the driver's settings module in the driver directory
};

// The emulated printer's identity the installation registers.
constexpr const wchar_t* kDemoSerial = L"SNA1";
constexpr const wchar_t* kDemoUsbId = L"KV47000001SERIAL01";

// Installs from the files beside the program (kvdemo-install\: written at build time from the
// readable sources of the tree) and the ones it writes itself (firmware and pattern files);
// `settingsModule` is the driver's settings module the queue's driver installed.
bool InstallForSdk(const std::wstring& queue, const std::wstring& settingsModule, Installation& installed, const Say& say,
                   std::string* error);
// Removes the database record of the queue (the queue goes at the end of the demo).
void RemoveSdkRegistration(const Installation& installed);

// Everything the sample client saw.
struct SdkRun {
    std::wstring version;
    uint32_t registeredCount = 0;
    std::wstring listedQueue;
    std::wstring listedSerial;
    uintptr_t handle = 0;
    int32_t stateAfterOpen = -1;
    QRMInkInfo ink{};
    // The nozzle check.
    bool maintenanceFinished = false;
    uint32_t maintenanceId = 0;
    uint32_t maintenanceResult = 0;
    uint32_t nozzleResult = 77;     // the Return target the request named
    bool resultTargetBack = false;  // the callback named that target
    // The nozzle-check pattern (NozzleCheck.prn, sent as a raw job) as the printer decoded it.
    uint32_t patternId = 0;
    uint32_t patternResult = 0;
    std::wstring patternPrinted;    // the finish-print callback's document name of the pattern's job
    KvEmuDecodedJob pattern{};
    std::wstring patternPreview;    // the printer's preview of its page
    // The page.
    uint32_t jobId = 0;
    uint32_t printId = 0;
    std::vector<QRMPrintCompletionData> completions;
    std::wstring printedDocument;   // the finish-print callback's document name
    std::wstring recordedDocument;  // the document the recording DC kept the page under
    int recordedWidth = 0;
    int recordedHeight = 0;
    Bytes devmode;                  // the job's DEVMODE, as the driver's settings module gave it
    int16_t recordedPaperWidth = 0; // the paper of the DEVMODE the recording DC printed on (0.1 mm)
    int16_t recordedPaperLength = 0;
    uint32_t recordedMedia = 0;
    Bytes recordedRgbx;             // the recorded page, 4 bytes a pixel (R, G, B, 0)
    int64_t differingPixels = -1;   // recorded page against the bitmap
    std::wstring bitmapPath;        // the page the client printed
    std::wstring recordedPath;      // the recorded page written back as a BMP
    int closeResult = -1;
    int exitResult = -1;
    bool unloaded = false;          // Ashgrove.dll left the process after the last FreeLibrary
};

// Runs the client's steps on the queue; the page is `rgbx` (4 bytes a pixel) of the settings'
// size, printed at the recording DC's same size so the recorded page is the bitmap pixel for
// pixel, in a job of the DEVMODE `devmode` (the driver's). The status polls and the printing threads run on the emulated platform's stepped
// clock, which the client moves in half-second steps while it waits for a callback.
bool RunSdkClient(const std::wstring& queue, const std::string& printer, const PageSettings& page,
                  const Bytes& rgbx, const Bytes& devmode, SdkRun& run, const Say& say, std::string* error);

// A 24-bit bottom-up BMP of a 4-bytes-a-pixel image, and back.
Bytes MakeBmp(const Bytes& rgbx, int width, int height);

}  // namespace kvdemo
