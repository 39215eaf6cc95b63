// Emulated printers for firmware updates through the built Ashgrove.dll, with what an installer
// leaves (module list, registered-printer database, a firmware image of our layout with version
// "KV10.05") in an installation of the test program's own: a folder root that every module of
// the process (the SDK's and machine control's copies of the folder code too) reads in place of
// the prefix's program and data folders, so no other test program's database or module list is
// ever seen. Four printers in database order: one that needs the image, one that has it already,
// one offline and one that refuses images. Time runs on the stepped clock.
#pragma once

#include "layers/platformemu/platformemu_control.h"
#include "layers/printer/emu_queue.h"
#include "layers/printer/kv470emu_control.h"
#include "station/stationutil/ZULFirmUpdate.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace kvtest {

enum { kNeedsUpdate, kCurrent, kOffline, kRefusing, kFirmwarePrinters };

class FirmwarePrinters : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string Emu(int i) const;
    std::wstring Queue(int i) const { return m_queues[i]->Name(); }
    std::string Version(int i) const;
    // Replaces the firmware file (bytes as they stand).
    void WriteFirmwareFile(const std::vector<uint8_t>& bytes);
    // Time passes on the stepped clock until message 0x4C7 reached the window.
    bool WaitForTheEnd();
    // The refusing printer is watched for a few polls (after a refusal it reports its error for
    // three status requests, then it is idle again), and the spooler lets the sent jobs go.
    void Settle();
    void Advance(int turns);
    // The module list to install (tests of programs that need more of it): the SDK's by default.
    virtual std::string ModuleList(const std::string& sdkList) { return sdkList; }
    // The driver of the printers' queues.
    virtual std::wstring DriverName() const { return kv470emu::EmuQueue::kDefaultDriver; }

    // The installation's data folder ("...\ProgramData\Quintara\KV470\").
    std::wstring DataFolder() const { return m_root + L"\\ProgramData\\Quintara\\KV470\\"; }

    std::vector<std::unique_ptr<kv470emu::EmuQueue>> m_queues;
    std::wstring m_root;  // the installation of this program ("%TEMP%\kv_firmware_printers_<pid>")
    std::wstring m_database, m_firmware;
    std::string m_moduleList;  // the installed module list's text
    HMODULE m_module = nullptr;
    ZULFirmUpdateSdk m_sdk;
    HWND m_window = nullptr;
    // How long (real time) one turn of Advance waits for the threads it woke to sleep again.
    DWORD m_turnWaitMs = 5000;
};

}  // namespace kvtest
