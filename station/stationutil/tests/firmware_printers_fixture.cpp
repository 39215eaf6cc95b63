#include "station/stationutil/tests/firmware_printers_fixture.h"

#include "common/ZULFolders.h"
#include "layers/printer/firmware/firmware_image.h"
#include "station/machinecontrol/requests/HIDInfo.h"

#include <filesystem>
#include <fstream>

namespace kvtest {

namespace {

void Write(const std::wstring& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(std::filesystem::path(path), std::ios::binary) << bytes;
}

std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

}  // namespace

void FirmwarePrinters::SetUp()
{
    ASSERT_EQ(KvPeReset(), KVPE_OK);
    // The installation starts empty at every test.
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    m_root = std::wstring(temp) + L"kv_firmware_printers_" + std::to_wstring(GetCurrentProcessId());
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(m_root), ignored);
    std::filesystem::create_directories(std::filesystem::path(m_root), ignored);
    ASSERT_TRUE(ZULSetProcessFolderRootForTests(m_root)) << "the emulated platform keeps the folder root";
    const std::wstring suite = m_root + L"\\ProgramFiles\\Quintara\\KV470\\";
    const std::wstring data = DataFolder();
    std::ifstream modules(std::string(KV_SDK_FIXTURES_NATIVE) + "/ZULModules.xml", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(modules)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty());
    m_moduleList = ModuleList(text);
    Write(suite + L"ZULModules.xml", m_moduleList);
    m_firmware = data + L"firmware\\KV470FW.bin";
    m_database = data + L"maintenance\\ZUL_PrinterIdInfo.dat";
    WriteFirmwareFile(kv470emu::firmware::MakeImage("KV10.05"));

    std::string db = "[base]\r\nversion=2\r\ncount=" + std::to_string(kFirmwarePrinters) + "\r\n";
    const CHIDInfo model;
    for (int i = 0; i < kFirmwarePrinters; ++i) {
        m_queues.push_back(std::make_unique<kv470emu::EmuQueue>(
            kv470emu::EmuQueue::UniqueName(L"KV470 Firm " + std::to_wstring(i)), kv470emu::EmuQueue::kDefaultLibrary,
            DriverName()));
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

void FirmwarePrinters::TearDown()
{
    KvPeClockReal();
    if (m_window) DestroyWindow(m_window);
    m_window = nullptr;
    if (m_module) FreeLibrary(m_module);
    m_module = nullptr;
    for (size_t i = 0; i < m_queues.size(); ++i) KvEmuClearFaults(Emu(static_cast<int>(i)).c_str());
    m_queues.clear();
    ZULSetProcessFolderRootForTests(L"");
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(m_root), ignored);
}

std::string FirmwarePrinters::Emu(int i) const { return Narrow(m_queues[i]->Name()); }

std::string FirmwarePrinters::Version(int i) const
{
    KvEmuFirmwareInfo info{};
    KvEmuGetFirmware(Emu(i).c_str(), &info);
    return info.version;
}

void FirmwarePrinters::WriteFirmwareFile(const std::vector<uint8_t>& bytes)
{
    Write(m_firmware, std::string(bytes.begin(), bytes.end()));
}

void FirmwarePrinters::Advance(int turns)
{
    for (int i = 0; i < turns; ++i) {
        KvPeClockAdvance(500);
        KvPeClockWaitIdle(m_turnWaitMs);
    }
}

bool FirmwarePrinters::WaitForTheEnd()
{
    for (int i = 0; i < 400; ++i) {
        MSG msg;
        if (PeekMessageW(&msg, m_window, kZULFirmUpdateDoneMessage, kZULFirmUpdateDoneMessage, PM_REMOVE)) return true;
        Advance(1);
    }
    return false;
}

void FirmwarePrinters::Settle()
{
    void* handle = nullptr;
    ASSERT_EQ(m_sdk.OpenPrinterEx(Queue(kRefusing).c_str(), &handle, nullptr, nullptr, nullptr, nullptr, nullptr, 3), 0);
    Advance(10);
    EXPECT_EQ(m_sdk.ClosePrinter(handle), 0);
    // The spooler lets a sent job go (the emulated one keeps printed jobs for tests to read).
    for (const auto& queue : m_queues) {
        KvPeJob job{};
        while (KvPeJobCount(queue->Name().c_str()) > 0 && KvPeGetJob(queue->Name().c_str(), 0, &job) == KVPE_OK &&
               job.ended == 1)
            KvPeRemoveJob(job.id);
    }
}

}  // namespace kvtest
