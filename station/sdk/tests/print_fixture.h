// A printer object on the emulated KV470 with the print pipeline's platform: the recording
// device context, the driver settings module in the driver directory, the emulator's job
// information, and the completion and drawing functions recorded.
//
// SdkPrint: the queue is installed with the KV470 driver (its configuration module, model data
// and settings module QYSET64 / QYSET32) and then taken over by the emulator, so the SDK loads the
// driver's own settings module over the KV470 model. SdkPrintTapped: the same, with the
// settings-API tap (layers/settingstap) in the settings module's place, for the tests that fail a
// settings call.
#pragma once

#include "station/sdk/tests/driver_queue.h"
#include "layers/settingstap/settings_tap_install.h"
#include "station/sdk/tests/sdk_fixture.h"

#include <memory>

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sdktest {

struct Completion {
    uint32_t handle = 0;
    uint32_t njob = 0;
    uint32_t page = 0;
    int32_t object = 0;  // 0 job, 1 page
    int32_t result = 0;
    uint32_t copy = 0;
    uint32_t copies = 0;
    DWORD thread = 0;
};

std::vector<Completion> TakeCompletions();
// The completions of pages (object 1) and of jobs (object 0), in order.
std::vector<Completion> Pages(const std::vector<Completion>& all);
std::vector<Completion> Jobs(const std::vector<Completion>& all);
void __cdecl OnCompletion(QRMPrintCompletionData* data);

// A 24-bit image: pixel (x, y) has blue x, green y, red x ^ y (low bytes).
struct TestImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bmp;  // the whole BMP file
    uint32_t Pixel(int x, int y) const;  // 0xRRGGBB
};
TestImage MakeImage(int width, int height);

// A recorded page of the recording DC.
struct RecordedPage {
    KvPeDcPage info{};
    std::vector<uint8_t> pixels;
    uint32_t Pixel(int x, int y) const;  // 0xRRGGBB
};
std::vector<RecordedPage> RecordedPages();

// The driver queue is a base of the print fixture, so that it stands before the emulator's
// queue takes the queue over.
class SdkPrint : protected Kv470DriverQueue, public SdkPrinter {
public:
    SdkPrint() : SdkPrint(std::wstring()) {}
    void SetUp() override;
    void TearDown() override;

protected:
    // The KV470 driver and its settings module under `driverName` (else a driver name of this
    // process); with `tapped`, the settings-API tap in the settings module's place.
    explicit SdkPrint(const std::wstring& driverName, bool tapped = false);

public:

    // Writes an image file into the test folder; its full path.
    std::wstring WriteImage(const TestImage& image, const wchar_t* name);
    // Advances the clock in steps of 500 ms until `count` completions of the job object arrived
    // (or the step cap); the completions seen so far are kept in m_completions.
    bool RunUntilJobCompletions(size_t count, int steps = 240);
    // Advances `steps` x 500 ms.
    void Run(int steps);
    const DEVMODEW* Devmode() const { return reinterpret_cast<const DEVMODEW*>(m_devmode.data()); }
    // The settings-API tap's control functions (SdkPrintTapped).
    template <class F>
    F Tap(const char* name) const
    {
        return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m_yot, name)));
    }
    // The queue's DEVMODE with another paper width and length (0.1 mm): the driver's own
    // DEVMODE as a user-defined page of that size (the driver brings it into its source's
    // limits).
    std::vector<uint8_t> Sized(short widthTenthMm, short lengthTenthMm) const;

    const bool m_tapped;
    std::unique_ptr<kv::layers::SettingsTapInstall> m_tap;
    std::vector<uint8_t> m_devmode;
    std::vector<Completion> m_completions;
    HMODULE m_yot = nullptr;
    std::wstring m_yotPath;
};

// The print fixture over the KV470's standard driver by its own name ("Quintara KV470"), for the
// callers that name the driver in the DEVMODEs they hand over (the print manager).
class SdkPrintStandardDriver : public SdkPrint {
public:
    SdkPrintStandardDriver() : SdkPrint(kKv470StandardDriver) {}
};

// The print fixture with the settings-API tap in the settings module's place, for the tests that
// fail a settings call.
class SdkPrintTapped : public SdkPrint {
public:
    SdkPrintTapped() : SdkPrint(std::wstring(), true) {}
};

}  // namespace sdktest
