// The firmware update unit over the print-job SDK this build makes (Ashgrove.dll, loaded by name
// as the station programs load it), with emulated printers and what an installer leaves in the
// prefix (module list, registered-printer database, a firmware image of our layout): check-only
// counts, the update of every printer that needs one, offline and current printers skipped, and
// a printer that refuses the image listed as failed after the last completion.
#include "station/stationutil/ZULFirmUpdate.h"

#include "layers/platformemu/platformemu_control.h"
#include "layers/printer/emu_queue.h"
#include "layers/printer/firmware/firmware_image.h"
#include "layers/printer/kv470emu_control.h"
#include "station/machinecontrol/requests/HIDInfo.h"

#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

std::wstring Folder(int csidl)
{
    wchar_t path[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, csidl, nullptr, 0, path);
    return path;
}

void Write(const std::wstring& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(std::filesystem::path(path), std::ios::binary) << bytes;
}

std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

// The four printers in database order.
enum { kNeedsUpdate, kCurrent, kOffline, kRefusing, kPrinters };

class FirmUpdateThroughAshgrove : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(KvPeReset(), KVPE_OK);
        const std::wstring suite = Folder(CSIDL_PROGRAM_FILESX86) + L"\\Quintara\\KV470\\";
        const std::wstring data = Folder(CSIDL_COMMON_APPDATA) + L"\\Quintara\\KV470\\";
        std::ifstream modules(std::string(KV_SDK_FIXTURES_NATIVE) + "/ZULModules.xml", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(modules)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(text.empty());
        Write(suite + L"ZULModules.xml", text);
        const auto image = kv470emu::firmware::MakeImage("KV10.05");
        m_firmware = data + L"firmware\\KV470FW.bin";
        Write(m_firmware, std::string(image.begin(), image.end()));

        std::string db = "[base]\r\nversion=2\r\ncount=" + std::to_string(kPrinters) + "\r\n";
        const CHIDInfo model;
        for (int i = 0; i < kPrinters; ++i) {
            m_queues.push_back(std::make_unique<kv470emu::EmuQueue>(
                kv470emu::EmuQueue::UniqueName(L"KV470 Firm " + std::to_wstring(i))));
            ASSERT_TRUE(m_queues.back()->Ok());
            const std::string serial = "SNF" + std::to_string(i);
            const std::string usb = "KV4700000" + std::to_string(i) + "SERIAL0" + std::to_string(i);
            const std::string emu = Narrow(m_queues.back()->Name());
            KvEmuReset(emu.c_str());
            KvEmuSetIdentity(emu.c_str(), ("KV4700000" + std::to_string(i)).c_str(), usb.c_str());
            KvEmuSetWorkPolls(emu.c_str(), 2);
            ASSERT_EQ(KvPePlugPrinter(m_queues.back()->Name().c_str(), static_cast<WORD>(model.GetVendorId()),
                                      static_cast<WORD>(model.GetProductId()), std::wstring(usb.begin(), usb.end()).c_str()),
                      KVPE_OK);
            db += "[printer" + std::to_string(i) + "]\r\nSerialNo=" + serial + "\r\nUSBID=" + usb + "\r\nQueueName=" + emu +
                  "\r\n";
            Write(data + L"maintenance\\ZUL_PrinterIdInfo_" + std::wstring(serial.begin(), serial.end()) + L".dat",
                  "[setting]\r\nPaperType=1\r\nPaperWidth=1800\r\nPaperRemain=100\r\nPaperMaxLen=0\r\nBuzzer=1\r\n"
                  "PowerSave=0\r\nLastNotification=0\r\n");
        }
        m_database = data + L"maintenance\\ZUL_PrinterIdInfo.dat";
        Write(m_database, db);
        KvEmuSetFirmwareVersion(Emu(kCurrent).c_str(), "KV10.05");
        KvEmuQueueFault(Emu(kOffline).c_str(), KVEMU_FAULT_DISCONNECTED, 0, 0, 0, 0);
        KvEmuSetFirmwareRefusal(Emu(kRefusing).c_str(), 1);

        m_module = LoadLibraryW(L"Ashgrove.dll");
        ASSERT_NE(m_module, nullptr) << GetLastError();
        ASSERT_TRUE(ZULBindFirmUpdateSdk(m_module, m_sdk));
        m_window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        ASSERT_NE(m_window, nullptr);
        ASSERT_EQ(KvPeClockStep(5000000), KVPE_OK);
    }
    void TearDown() override
    {
        KvPeClockReal();
        if (m_window) DestroyWindow(m_window);
        if (m_module) FreeLibrary(m_module);
        for (int i = 0; i < kPrinters && i < static_cast<int>(m_queues.size()); ++i) KvEmuClearFaults(Emu(i).c_str());
        m_queues.clear();
        DeleteFileW(m_database.c_str());
        DeleteFileW(m_firmware.c_str());
    }
    std::string Emu(int i) const { return Narrow(m_queues[i]->Name()); }
    std::string Version(int i) const
    {
        KvEmuFirmwareInfo info{};
        KvEmuGetFirmware(Emu(i).c_str(), &info);
        return info.version;
    }
    // Time passes on the stepped clock until message 0x4C7 reached the window.
    bool WaitForTheEnd()
    {
        for (int i = 0; i < 400; ++i) {
            MSG msg;
            if (PeekMessageW(&msg, m_window, kZULFirmUpdateDoneMessage, kZULFirmUpdateDoneMessage, PM_REMOVE)) return true;
            KvPeClockAdvance(500);
            KvPeClockWaitIdle(5000);
        }
        return false;
    }

    // The refusing printer is watched for a few polls (after a refusal it reports its error for
    // three status requests, then it is idle again).
    void Settle()
    {
        void* handle = nullptr;
        ASSERT_EQ(m_sdk.OpenPrinterEx(m_queues[kRefusing]->Name().c_str(), &handle, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, 3),
                  0);
        for (int i = 0; i < 10; ++i) {
            KvPeClockAdvance(500);
            KvPeClockWaitIdle(5000);
        }
        EXPECT_EQ(m_sdk.ClosePrinter(handle), 0);
        // The spooler lets a sent job go (the emulated one keeps printed jobs for tests to read).
        for (const auto& queue : m_queues) {
            KvPeJob job{};
            while (KvPeJobCount(queue->Name().c_str()) > 0 && KvPeGetJob(queue->Name().c_str(), 0, &job) == KVPE_OK &&
                   job.ended == 1)
                KvPeRemoveJob(job.id);
        }
    }

    std::vector<std::unique_ptr<kv470emu::EmuQueue>> m_queues;
    std::wstring m_database, m_firmware;
    HMODULE m_module = nullptr;
    ZULFirmUpdateSdk m_sdk;
    HWND m_window = nullptr;
};

}  // namespace

TEST_F(FirmUpdateThroughAshgrove, CheckOnlyThenUpdateEveryPrinterThatNeedsIt)
{
    for (uint32_t id : {kZULMaintenanceFirmwareUpdate, kZULMaintenanceFirmwareUpdater}) {
        SCOPED_TRACE(id);
        if (id == kZULMaintenanceFirmwareUpdater) {
            TearDown();
            SetUp();
        }
        CZULFirmUpdate unit(m_sdk, id);
        unit.SetWindow(m_window);
        EXPECT_EQ(unit.UpdateFirmware(true), 2) << "the printer that needs it and the refusing one";
        EXPECT_FALSE(unit.GetError());
        EXPECT_EQ(Version(kNeedsUpdate), "KV10.00") << "check-only sends nothing";

        EXPECT_EQ(unit.UpdateFirmware(false), 2) << "offline and current printers are skipped";
        ASSERT_TRUE(WaitForTheEnd());
        EXPECT_EQ(Version(kNeedsUpdate), "KV10.05");
        EXPECT_EQ(Version(kCurrent), "KV10.05");
        EXPECT_EQ(Version(kOffline), "KV10.00");
        EXPECT_EQ(Version(kRefusing), "KV10.00");
        EXPECT_TRUE(unit.GetError());
        EXPECT_EQ(unit.FailedPositions(), std::vector<int>{kRefusing});
        KvEmuFirmwareInfo info{};
        ASSERT_EQ(KvEmuGetFirmware(Emu(kRefusing).c_str(), &info), 0);
        EXPECT_EQ(info.refused, 1u);

        // Again, once the refusing printer has left the error it reports after a refusal: only
        // it still needs the image, and it fails again.
        Settle();
        EXPECT_EQ(unit.UpdateFirmware(false), 1);
        ASSERT_TRUE(WaitForTheEnd());
        EXPECT_EQ(unit.FailedPositions(), std::vector<int>{kRefusing});
        // Once it takes images, the update succeeds; then nothing is left to do.
        KvEmuSetFirmwareRefusal(Emu(kRefusing).c_str(), 0);
        Settle();
        EXPECT_EQ(unit.UpdateFirmware(false), 1);
        ASSERT_TRUE(WaitForTheEnd());
        EXPECT_FALSE(unit.GetError());
        EXPECT_EQ(Version(kRefusing), "KV10.05");
        EXPECT_EQ(unit.UpdateFirmware(false), 0);
        EXPECT_FALSE(unit.GetError());
    }
}
