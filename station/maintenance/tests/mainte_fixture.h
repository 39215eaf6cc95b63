// The maintenance tool hosted in the test program: emulated KV470 printers registered as an
// installer leaves them (module list, registered-printer database, each printer's settings
// file), the built Ashgrove.dll on the emulated platform with the stepped clock, and the tool's
// application object run on the dialog driver's UI thread.
#pragma once

#include "tests/windriver/DialogDriver.h"
#include "layers/platformemu/platformemu_control.h"
#include "layers/printer/emu_queue.h"
#include "layers/printer/kv470emu_control.h"
#include "station/maintenance/WrenmoorApp.h"
#include "station/sdk/patterns/pattern_jobs.h"
#include "station/sdk/tests/driver_queue.h"
#include "layers/settingstap/settings_tap_install.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace mainte {

// Registered printers in database order, with their serial numbers and firmware versions.
struct PrinterSetup {
    std::wstring base;   // queue name base (made unique per process)
    std::string serial;
    std::string firmware;
};

class MainteTool : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Registers the printers in place of those registered before (call before StartTool). A
    // printer it could not set up (its queue, the driver's install) is a fatal failure: call it
    // as ASSERT_NO_FATAL_FAILURE(Register(...)), so the test ends there with what failed.
    void Register(const std::vector<PrinterSetup>& printers);
    // Removes every registered printer.
    void ClearDatabase();
    // The settings file beside the test program ("flags" keys); removed at the end.
    void WriteFlags(int localizeCheck, int reboot);
    // Runs the application's InitInstance and ExitInstance with the command line on the UI
    // thread; returns the main dialog (null when none came). Without waiting, returns at once
    // (a message box of the dialog's start comes first; then WaitForMain).
    HWND StartTool(const std::wstring& commandLine = L"", bool wait = true);
    HWND WaitForMain();
    // Closes the main dialog with its Close button and waits for the application to end.
    bool CloseTool();

    // Printer i's emulator and queue; a printer Register did not set up ends the test with an
    // exception rather than reading past the list.
    std::string Emu(size_t i) const;
    std::wstring Queue(size_t i) const { return m_queues.at(i)->Name(); }
    // Installs the installation's adjustment patterns and the tests' print-mode definition file
    // (the papers' names come from the settings module of the queues' KV470 driver); a file it
    // cannot read is a fatal failure (call it through ASSERT_NO_FATAL_FAILURE).
    void InstallPaperInformation();
    // Writes an installed file, put back as it was at the end.
    void Install(const std::filesystem::path& file, const std::string& text);
    // A maintenance pattern as the build generated it, and the dots it fires on the printer.
    static std::string GeneratedPattern(const char* name);
    static int64_t DotsOf(const std::string& job);
    // The head the patterns print with, from the build's print-mode records.
    static bool ReadPatternHead(kv::patterns::PatternHead* head);
    // What printer i decoded of the job bytes it received (since KvEmuResetDecoding).
    KvEmuDecodedJob Decoded(size_t i) const;
    // The tool learns a printer's state, paper and ink on the SDK's status poll, a thread of its
    // own that runs once a poll period of the stepped clock. Steps the clock a period at a time
    // until `seen` holds for the SDK object the tool holds for printer i (read through a handle
    // opened as the tool's screens open theirs: flag word 3, no callbacks); false, with a failure
    // that says why (the open's result, or the polls run and how many had a thread late), when
    // the open failed or ten polls never made it hold. The way to let a change of the emulated printer reach the tool before a
    // screen acts on it.
    bool StepPollsUntil(size_t i, const std::function<bool(void* handle)>& seen);

    // Steps the clock half a second at a time until a dialog of the template is open and returns
    // it. Ends at once, with null, when instead a message box or another top-level window of the
    // tool shows (none of the windows in `known`, nor a progress dialog, nor a dialog on its way
    // out): `other` then gives its caption and text, so that a wait that fails says what the tool
    // showed in place of the dialog. Two minutes of real time without either fail as well.
    HWND StepUntilDialog(UINT templateId, const std::vector<HWND>& known, std::wstring& other);

    // Writes the window as build/x86/screens/wrenmoor/<name>.png.
    void Screen(HWND hwnd, const std::wstring& name);

    // Whether Register installs each printer's queue with the KV470 driver and its settings
    // module (a driver name of its own per printer), which the emulator's queue then takes over;
    // otherwise the queues have the emulator's driver, which names no paper. Set before Register.
    bool m_kv470Driver = false;
    // With m_kv470Driver: Register puts the settings-API tap in the settings module's place once
    // the first queue is installed (loaded in m_tapModule, its log reset); the driver's settings
    // module goes back at the end.
    bool m_settingsTap = false;
    template <typename F>
    F TapControl(const char* name)
    {
        return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m_tapModule, name)));
    }
    // The tap's call log.
    std::vector<std::string> TapCalls();

    afx::testing::DialogDriver m_driver;
    std::unique_ptr<CWrenmoorApp> m_app;
    std::wstring m_commandLine;
    HWND m_main = nullptr;
    std::vector<std::unique_ptr<sdktest::Kv470DriverQueue>> m_driverQueues;  // go after m_queues
    std::vector<std::unique_ptr<kv470emu::EmuQueue>> m_queues;
    std::map<std::wstring, std::string> m_saved;  // installed files as they were before the test
    std::vector<std::wstring> m_written;           // installed files the test wrote
    std::wstring m_flags;
    std::unique_ptr<kv::layers::SettingsTapInstall> m_tap;
    HMODULE m_tapModule = nullptr;
};

// The folder of the screens' pictures: <build>/x86/screens/wrenmoor.
std::wstring ScreensFolder();

}  // namespace mainte
