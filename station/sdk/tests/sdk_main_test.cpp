// The SDK main object over a registered-printer database of two emulated printers: the
// enumeration, handles shared by one object per queue and never reused, closes, and a close
// made from inside a callback.
#include "layers/platformemu/platformemu_control.h"
#include "layers/printer/emu_queue.h"
#include "layers/printer/kv470emu_control.h"
#include "common/PrinterDBAccessor.h"
#include "common/ZULFolders.h"
#include "station/machinecontrol/requests/HIDInfo.h"
#include "station/sdk/QRMErrors.h"
#include "station/sdk/QRMSDKMain.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

std::wstring g_root;
std::wstring g_nameA, g_nameB;
const std::wstring kMaint = L"ProgramData\\Quintara\\KV470\\maintenance\\";

void WriteFile(const std::wstring& path, const std::string& content)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    FILE* f = _wfopen(path.c_str(), L"wb");
    if (f == nullptr) return;
    fwrite(content.data(), 1, content.size(), f);
    fclose(f);
}

std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

void WriteDatabase(const std::vector<std::wstring>& queues)
{
    std::string db = "[base]\r\nversion=2\r\ncount=" + std::to_string(queues.size()) + "\r\n";
    for (size_t i = 0; i < queues.size(); ++i) {
        const std::string n = std::to_string(i);
        db += "[printer" + n + "]\r\nSerialNo=SN" + n + "\r\nUSBID=KV47000001SERIAL01\r\nQueueName=" + Narrow(queues[i]) +
              "\r\n";
        WriteFile(g_root + L"\\" + kMaint + L"ZUL_PrinterIdInfo_SN" + std::to_wstring(i) + L".dat",
                  "[setting]\r\nPaperType=1\r\nPaperWidth=1800\r\nPaperRemain=100\r\nPaperMaxLen=0\r\nBuzzer=1\r\n"
                  "PowerSave=0\r\nLastNotification=0\r\n");
    }
    WriteFile(g_root + L"\\" + kMaint + L"ZUL_PrinterIdInfo.dat", db);
}

class SdkMain : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_a = new kv470emu::EmuQueue(g_nameA);
        s_b = new kv470emu::EmuQueue(g_nameB);
        ASSERT_TRUE(s_a->Ok() && s_b->Ok());
    }
    static void TearDownTestSuite() {
        delete s_a;
        delete s_b;
    }
    void SetUp() override {
        ASSERT_EQ(KvPeReset(), KVPE_OK);
        const CHIDInfo model;
        // Both emulated printers report the same USB id; one plugged device serves both.
        ASSERT_EQ(KvPePlugPrinter(g_nameA.c_str(), static_cast<WORD>(model.GetVendorId()),
                                  static_cast<WORD>(model.GetProductId()), L"KV47000001SERIAL01"),
                  KVPE_OK);
        KvEmuReset(Narrow(g_nameA).c_str());
        KvEmuReset(Narrow(g_nameB).c_str());
        ASSERT_EQ(KvPeClockStep(3000000), KVPE_OK);
    }
    void TearDown() override { KvPeClockReal(); }
    static uint32_t Handle(void* h) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h)); }

    static inline kv470emu::EmuQueue* s_a = nullptr;
    static inline kv470emu::EmuQueue* s_b = nullptr;
};

TEST_F(SdkMain, EnumerationSizesAndRecords) {
    CQRMSDKMain sdk;
    uint32_t needed = 0;
    EXPECT_EQ(sdk.EnumRegisteredPrinters(nullptr, 0, nullptr), QRMERROR_PARAMETER);
    ASSERT_EQ(sdk.EnumRegisteredPrinters(nullptr, 0, &needed), QRMERROR_NO_ERROR);
    ASSERT_EQ(needed, 2u * 736u);
    std::vector<QRMRegisteredPrinter> list(2);
    std::memset(list.data(), 0x55, sizeof(QRMRegisteredPrinter) * 2);
    needed = 0;
    EXPECT_EQ(sdk.EnumRegisteredPrinters(list.data(), 2 * 736 - 1, &needed), QRMERROR_PARAMETER);
    EXPECT_EQ(needed, 2u * 736u) << "the size is set also when the buffer is short";
    ASSERT_EQ(sdk.EnumRegisteredPrinters(list.data(), 2 * 736, &needed), QRMERROR_NO_ERROR);
    EXPECT_EQ(std::wstring(list[0].PrinterName), g_nameA);
    EXPECT_EQ(std::wstring(list[1].PrinterName), g_nameB);
    EXPECT_STREQ(list[0].ModelName, L"Quintara KV470");
    EXPECT_STREQ(list[1].SerialNo, L"SN1");
    EXPECT_STREQ(list[0].USBID, L"KV47000001SERIAL01");
    EXPECT_EQ(list[0].Reserved[0], 0x5555) << "the last 16 characters are not written";
}

TEST_F(SdkMain, HandlesShareOneObjectPerQueueAndAreNeverReused) {
    CQRMSDKMain sdk;
    void* h1 = nullptr;
    void* h2 = nullptr;
    void* h3 = nullptr;
    ASSERT_EQ(sdk.OpenPrinter(g_nameA.c_str(), &h1, nullptr, nullptr, nullptr, nullptr, nullptr, 3), QRMERROR_NO_ERROR);
    ASSERT_EQ(sdk.OpenPrinter(g_nameA.c_str(), &h2, nullptr, nullptr, nullptr, nullptr, nullptr, 3), QRMERROR_NO_ERROR);
    ASSERT_EQ(sdk.OpenPrinter(g_nameB.c_str(), &h3, nullptr, nullptr, nullptr, nullptr, nullptr, 3), QRMERROR_NO_ERROR);
    EXPECT_EQ(Handle(h1), 1u);
    EXPECT_EQ(Handle(h2), 2u);
    EXPECT_EQ(Handle(h3), 3u);
    EXPECT_EQ(sdk.PrinterObjectCount(), 2u);
    std::shared_ptr<CQRMPrinter> a1, a2;
    ASSERT_EQ(sdk.GetPrinterObject(1, a1), QRMERROR_NO_ERROR);
    ASSERT_EQ(sdk.GetPrinterObject(2, a2), QRMERROR_NO_ERROR);
    EXPECT_EQ(a1, a2);
    a1.reset();
    a2.reset();

    EXPECT_EQ(sdk.ClosePrinter(2), QRMERROR_NO_ERROR);
    EXPECT_EQ(sdk.PrinterObjectCount(), 2u) << "handle 1 still uses the object";
    EXPECT_EQ(sdk.ClosePrinter(2), QRMERROR_PARAMETER) << "a closed handle";
    std::shared_ptr<CQRMPrinter> none;
    EXPECT_EQ(sdk.GetPrinterObject(2, none), QRMERROR_PARAMETER);
    EXPECT_EQ(sdk.ClosePrinter(1), QRMERROR_NO_ERROR);
    EXPECT_EQ(sdk.PrinterObjectCount(), 1u);
    void* h4 = nullptr;
    ASSERT_EQ(sdk.OpenPrinter(g_nameA.c_str(), &h4, nullptr, nullptr, nullptr, nullptr, nullptr, 3), QRMERROR_NO_ERROR);
    EXPECT_EQ(Handle(h4), 4u) << "numbers are never reused";
    EXPECT_EQ(sdk.ClosePrinter(0), QRMERROR_PARAMETER);
    EXPECT_EQ(sdk.ClosePrinter(5), QRMERROR_PARAMETER);

    void* h = nullptr;
    EXPECT_EQ(sdk.OpenPrinter(L"KV470 not registered", &h, nullptr, nullptr, nullptr, nullptr, nullptr, 3),
              QRMERROR_UNKNOWN_PRINTER);
    EXPECT_EQ(sdk.OpenPrinter(nullptr, &h, nullptr, nullptr, nullptr, nullptr, nullptr, 3), QRMERROR_PARAMETER);
    EXPECT_EQ(sdk.OpenPrinter(g_nameA.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 3),
              QRMERROR_PARAMETER);
    EXPECT_EQ(sdk.Flags(), 3u);
}

CQRMSDKMain* g_sdk = nullptr;
std::atomic<int> g_closedFromCallback{99};
void CALLBACK CloseFromCallback(void*, QRMChangeStateCallbackData* d)
{
    g_closedFromCallback = g_sdk->ClosePrinter(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(d->Handle)));
}

TEST_F(SdkMain, ACloseFromInsideACallbackDoesNotDeadlock) {
    CQRMSDKMain sdk;
    g_sdk = &sdk;
    void* h1 = nullptr;
    void* h2 = nullptr;
    ASSERT_EQ(sdk.OpenPrinter(g_nameA.c_str(), &h1, nullptr, nullptr, nullptr, nullptr, nullptr, 3), QRMERROR_NO_ERROR);
    std::shared_ptr<CQRMPrinter> printer;
    ASSERT_EQ(sdk.GetPrinterObject(Handle(h1), printer), QRMERROR_NO_ERROR);
    for (int i = 0; i < 5000 && printer->PollCount() == 0; ++i) Sleep(1);
    printer.reset();
    ASSERT_EQ(KvPeClockWaitIdle(5000), 0);
    ASSERT_EQ(sdk.OpenPrinter(g_nameA.c_str(), &h2, nullptr, nullptr, nullptr, nullptr,
                              reinterpret_cast<QRMChangeStateCallback2>(CloseFromCallback), 3),
              QRMERROR_NO_ERROR);
    ASSERT_EQ(sdk.ClosePrinter(Handle(h1)), QRMERROR_NO_ERROR);
    KvEmuSetState(Narrow(g_nameA).c_str(), KVEMU_BUSY);  // a state change
    ASSERT_EQ(KvPeClockAdvance(1500), 0);
    for (int i = 0; i < 5000 && g_closedFromCallback == 99; ++i) Sleep(1);
    EXPECT_EQ(g_closedFromCallback.load(), QRMERROR_NO_ERROR);
    EXPECT_EQ(sdk.PrinterObjectCount(), 0u) << "the last close destroyed the object";
}

}  // namespace

TEST_F(SdkMain, AnotherProcesssDatabaseChangeInvalidatesOlderHandles) {
    CQRMSDKMain sdk;
    void* h1 = nullptr;
    ASSERT_EQ(sdk.OpenPrinter(g_nameA.c_str(), &h1, nullptr, nullptr, nullptr, nullptr, nullptr, 3), QRMERROR_NO_ERROR);
    // Another process registers a printer through the shared database.
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring folder(self);
    folder.resize(folder.find_last_of(L'\\') + 1);
    const std::wstring pid = std::to_wstring(GetCurrentProcessId());
    const std::wstring added = L"KV470 Main C " + pid;
    std::wstring command = L"\"" + folder + L"sdk_lock_holder.exe\" --db \"" + g_root + L"\" _sdkmain" + pid + L" \"" +
                           added + L"\" SN9";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    CloseHandle(pi.hThread);
    ASSERT_EQ(WaitForSingleObject(pi.hProcess, 30000), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD code = 99;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    ASSERT_EQ(code, 0u) << "the other process registered its printer";

    // The next open reads the changed list: the handles opened before it are gone.
    void* h2 = nullptr;
    ASSERT_EQ(sdk.OpenPrinter(g_nameB.c_str(), &h2, nullptr, nullptr, nullptr, nullptr, nullptr, 3), QRMERROR_NO_ERROR);
    std::shared_ptr<CQRMPrinter> old, fresh;
    EXPECT_EQ(sdk.GetPrinterObject(Handle(h1), old), QRMERROR_PARAMETER);
    EXPECT_EQ(sdk.ClosePrinter(Handle(h1)), QRMERROR_PARAMETER);
    EXPECT_EQ(sdk.GetPrinterObject(Handle(h2), fresh), QRMERROR_NO_ERROR);
    EXPECT_GT(Handle(h2), Handle(h1)) << "numbering goes on";
    uint32_t needed = 0;
    ASSERT_EQ(sdk.EnumRegisteredPrinters(nullptr, 0, &needed), QRMERROR_NO_ERROR);
    EXPECT_EQ(needed, 3u * sizeof(QRMRegisteredPrinter));
    fresh.reset();
    EXPECT_EQ(sdk.ClosePrinter(Handle(h2)), QRMERROR_NO_ERROR);
    CPrinterDBAccessor::GetInstance()->DeletePrinterInfo(added.c_str());
}

int main(int argc, char** argv)
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring pid = std::to_wstring(GetCurrentProcessId());
    g_root = std::wstring(temp) + L"kv_sdk_main_" + pid;
    std::error_code ec;
    std::filesystem::remove_all(g_root, ec);
    g_nameA = L"KV470 Main A " + pid;
    g_nameB = L"KV470 Main B " + pid;
    ZULSetFolderRootForTests(g_root);
    ZULSetPrinterDBObjectTagForTests(L"_sdkmain" + pid);
    WriteDatabase({g_nameA, g_nameB});
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::filesystem::remove_all(g_root, ec);
    return result;
}
