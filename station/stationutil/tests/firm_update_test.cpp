// Firmware update of the registered printers over a test form of the SDK's four functions:
// check-only counts, updates started and completed from another thread, offline and current
// printers, failures, a completion that arrives before the walk over the printers has ended, and
// the message 0x4C7 after the last completion only.
#include "station/stationutil/ZULFirmUpdate.h"

#include "common/PrinterDBAccessor.h"
#include "common/ZULFolders.h"
#include "common/tests/test_files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// What a printer of the test SDK does.
struct Behaviour {
    int open = 0;           // QRM_OpenPrinterEx result
    int information = 0;    // QRM_GetPrinterInformation result
    uint32_t needed = 0;    // the record's last field
    int maintenance = 0;    // QRM_PerformMaintenance result
    bool completeAtOnce = false;  // the completion arrives inside QRM_PerformMaintenance
};

struct TestSdk {
    std::mutex lock;
    std::map<std::wstring, Behaviour> printers;
    std::map<void*, std::wstring> open;
    std::vector<void*> closed;
    std::vector<std::pair<void*, uint32_t>> started;  // handle, maintenance id
    QRMFinishMaintenanceCallback callback = nullptr;
    uintptr_t next = 0x100;
};
TestSdk g_sdk;

int OpenPrinterEx(const wchar_t* printer, void** handle, QRMEventCallback, QRMFinishPrintCallback,
                  QRMFinishMaintenanceCallback maintenance, QRMFinishInitializeCallback, QRMChangeStateCallback2, uint32_t flags) {
    std::lock_guard<std::mutex> lock(g_sdk.lock);
    const Behaviour b = g_sdk.printers[printer];
    if (flags != 3) return -99;
    if (b.open != 0) return b.open;
    *handle = reinterpret_cast<void*>(g_sdk.next++);
    g_sdk.open[*handle] = printer;
    g_sdk.callback = maintenance;
    return 0;
}
int ClosePrinter(void* handle) {
    std::lock_guard<std::mutex> lock(g_sdk.lock);
    g_sdk.closed.push_back(handle);
    return g_sdk.open.erase(handle) ? 0 : -1;
}
int GetPrinterInformation(void* handle, uint32_t id, void* record) {
    std::lock_guard<std::mutex> lock(g_sdk.lock);
    const Behaviour b = g_sdk.printers[g_sdk.open[handle]];
    if (id != 1) return -2;
    if (b.information != 0) return b.information;
    std::memcpy(static_cast<uint8_t*>(record) + 64, &b.needed, 4);
    return 0;
}
void Complete(void* handle, uint32_t result) {
    QRMFinishMaintenanceCallbackData data{};
    data.Handle = handle;
    data.MaintenanceID = 5;
    data.Result = result;
    g_sdk.callback(&data);
}
int PerformMaintenance(void* handle, uint32_t id, void*, void*) {
    Behaviour b;
    {
        std::lock_guard<std::mutex> lock(g_sdk.lock);
        b = g_sdk.printers[g_sdk.open[handle]];
        if (b.maintenance == 0) g_sdk.started.push_back({handle, id});
    }
    if (b.maintenance == 0 && b.completeAtOnce) Complete(handle, 1);
    return b.maintenance;
}

ZULFirmUpdateSdk Sdk() {
    ZULFirmUpdateSdk sdk;
    sdk.OpenPrinterEx = OpenPrinterEx;
    sdk.ClosePrinter = ClosePrinter;
    sdk.GetPrinterInformation = GetPrinterInformation;
    sdk.PerformMaintenance = PerformMaintenance;
    return sdk;
}

// Messages 0x4C7 that reached the window so far.
int DoneMessages(HWND window) {
    int count = 0;
    MSG msg;
    while (PeekMessageW(&msg, window, kZULFirmUpdateDoneMessage, kZULFirmUpdateDoneMessage, PM_REMOVE)) ++count;
    return count;
}

class FirmUpdate : public testing::Test {
protected:
    static void SetUpTestSuite() {
        ZULSetFolderRootForTests(kvtest::TestFolder());
        ZULSetPrinterDBObjectTagForTests(L"_firm" + std::to_wstring(GetCurrentProcessId()));
        std::string db = "[base]\r\nversion=2\r\ncount=3\r\n";
        for (int i = 0; i < 3; ++i)
            db += "[printer" + std::to_string(i) + "]\r\nSerialNo=F" + std::to_string(i) + "\r\nQueueName=P" + std::to_string(i) + "\r\n";
        kvtest::WriteTestFile(L"ProgramData\\Quintara\\KV470\\maintenance\\ZUL_PrinterIdInfo.dat", db);
    }
    static void TearDownTestSuite() { ZULSetFolderRootForTests(L""); }
    void SetUp() override {
        std::lock_guard<std::mutex> lock(g_sdk.lock);
        g_sdk.printers.clear();
        g_sdk.open.clear();
        g_sdk.closed.clear();
        g_sdk.started.clear();
        m_window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, m_window);
    }
    void TearDown() override { DestroyWindow(m_window); }
    static void Set(const wchar_t* printer, Behaviour b) {
        std::lock_guard<std::mutex> lock(g_sdk.lock);
        g_sdk.printers[printer] = b;
    }
    static size_t OpenCount() {
        std::lock_guard<std::mutex> lock(g_sdk.lock);
        return g_sdk.open.size();
    }
    HWND m_window = nullptr;
};

TEST_F(FirmUpdate, CheckOnlyCountsAndAlwaysCloses) {
    Set(L"P0", {0, 0, 1});
    Set(L"P1", {0, -21, 0});   // offline: skipped, no error
    Set(L"P2", {0, 0, 0});     // current
    CZULFirmUpdate unit(Sdk());
    unit.SetWindow(m_window);
    EXPECT_EQ(1, unit.UpdateFirmware(true));
    EXPECT_FALSE(unit.GetError());
    EXPECT_EQ(0u, OpenCount());
    EXPECT_TRUE(g_sdk.started.empty()) << "no maintenance in a check";
    EXPECT_EQ(0, DoneMessages(m_window));

    Set(L"P1", {0, -5, 0});    // another failure: counted as an error
    EXPECT_EQ(1, unit.UpdateFirmware(true));
    EXPECT_TRUE(unit.GetError());
    EXPECT_EQ(std::vector<int>{1}, unit.FailedPositions());
}

TEST_F(FirmUpdate, UpdatesCompleteOnAnotherThreadAndTheLastPosts) {
    Set(L"P0", {});
    Set(L"P1", {0, 0, 0, -21});   // offline
    Set(L"P2", {0, 0, 0, -17});   // needs none
    CZULFirmUpdate unit(Sdk(), kZULMaintenanceFirmwareUpdater);
    unit.SetWindow(m_window);
    EXPECT_EQ(1, unit.UpdateFirmware(false));
    EXPECT_FALSE(unit.GetError());
    ASSERT_EQ(1u, g_sdk.started.size());
    EXPECT_EQ(kZULMaintenanceFirmwareUpdater, g_sdk.started[0].second);
    EXPECT_EQ(3u, OpenCount()) << "kept open until the completion";
    EXPECT_EQ(0, DoneMessages(m_window));
    std::thread([] { Complete(g_sdk.started[0].first, 1); }).join();
    EXPECT_EQ(0u, OpenCount());
    EXPECT_EQ(1, DoneMessages(m_window));
    EXPECT_FALSE(unit.GetError());
}

TEST_F(FirmUpdate, AFailedCompletionStillCountsDown) {
    Set(L"P0", {});
    Set(L"P1", {});
    Set(L"P2", {-3});  // cannot be opened: skipped, no error
    CZULFirmUpdate unit(Sdk());
    unit.SetWindow(m_window);
    EXPECT_EQ(2, unit.UpdateFirmware(false));
    std::thread([] { Complete(g_sdk.started[0].first, 0); }).join();
    EXPECT_EQ(2u, OpenCount());
    EXPECT_EQ(0, DoneMessages(m_window));
    EXPECT_EQ(0, unit.UpdateFirmware(false)) << "no new run while updates are pending";
    std::thread([] { Complete(g_sdk.started[1].first, 1); }).join();
    EXPECT_EQ(0u, OpenCount());
    EXPECT_EQ(1, DoneMessages(m_window));
    EXPECT_TRUE(unit.GetError());
    EXPECT_EQ(std::vector<int>{0}, unit.FailedPositions());
}

TEST_F(FirmUpdate, ACompletionDuringTheWalkWaitsForItsEnd) {
    // P0 completes inside its own start, before P1 is opened: nothing may close or post then.
    Set(L"P0", {0, 0, 0, 0, true});
    Set(L"P1", {});
    Set(L"P2", {0, 0, 0, -17});
    CZULFirmUpdate unit(Sdk());
    unit.SetWindow(m_window);
    EXPECT_EQ(2, unit.UpdateFirmware(false));
    EXPECT_EQ(3u, OpenCount()) << "P1's update is still running";
    EXPECT_EQ(0, DoneMessages(m_window));
    std::thread([] { Complete(g_sdk.started[1].first, 1); }).join();
    EXPECT_EQ(0u, OpenCount());
    EXPECT_EQ(1, DoneMessages(m_window));

    // Every completion during the walk: the walk's end closes and posts.
    Set(L"P1", {0, 0, 0, 0, true});
    EXPECT_EQ(2, unit.UpdateFirmware(false));
    EXPECT_EQ(0u, OpenCount());
    EXPECT_EQ(1, DoneMessages(m_window));
}

TEST_F(FirmUpdate, WithoutTheSdkOrWithNothingToDo) {
    CZULFirmUpdate none{ZULFirmUpdateSdk{}};
    EXPECT_EQ(0, none.UpdateFirmware(false));
    EXPECT_TRUE(none.GetError());
    ZULFirmUpdateSdk bound;
    EXPECT_FALSE(ZULBindFirmUpdateSdk(nullptr, bound));
    EXPECT_FALSE(ZULBindFirmUpdateSdk(GetModuleHandleW(L"kernel32.dll"), bound));

    Set(L"P0", {0, 0, 0, -17});
    Set(L"P1", {0, 0, 0, -17});
    Set(L"P2", {0, 0, 0, -17});
    CZULFirmUpdate unit(Sdk());
    unit.SetWindow(m_window);
    EXPECT_EQ(0, unit.UpdateFirmware(false));
    EXPECT_FALSE(unit.GetError()) << "nothing needed updating";
    EXPECT_EQ(0u, OpenCount());
    EXPECT_EQ(0, DoneMessages(m_window));
}

}  // namespace

namespace {

// The four functions bind by name in the print-job SDK this build makes (Ashgrove.dll beside the
// test), and calls reach it: an unknown handle or maintenance id is refused by the SDK itself.
TEST(FirmUpdateSdk, BindsTheSdksOwnExports) {
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring path(exe);
    path = path.substr(0, path.rfind(L'\\') + 1) + L"Ashgrove.dll";
    HMODULE ashgrove = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(nullptr, ashgrove) << GetLastError();
    ZULFirmUpdateSdk bound;
    ASSERT_TRUE(ZULBindFirmUpdateSdk(ashgrove, bound));
    EXPECT_TRUE(bound.Complete());
    EXPECT_NE(0, bound.ClosePrinter(nullptr)) << "no such handle";
    EXPECT_NE(0, bound.PerformMaintenance(nullptr, 9999, nullptr, nullptr)) << "no such maintenance";
    uint8_t record[kZULFirmwareInformationSize] = {};
    EXPECT_NE(0, bound.GetPrinterInformation(nullptr, kZULInformationFirmware, record));
    FreeLibrary(ashgrove);
}

}  // namespace
