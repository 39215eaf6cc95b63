// Status channels over an emulated printer: one read reported to a callback (a busy printer
// included), the polling thread's library road (model check, reply written into the target
// key, WM_USER+42), a model that does not match (WM_USER+40), and the registry road while the
// print-time monitor's mapping exists (ComStatus 1 taken and set to 2).
#include "driver/statusmonitor/acquisition/StatusChannel.h"
#include "driver/statusmonitor/acquisition/tests/test_printer.h"
#include "driver/statusmonitor/interface/StatusValues.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "platform/clock.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

// The first message of that kind posted to the window within the real time limit; false when none.
bool WaitPosted(HWND window, UINT message, WPARAM& wParam, DWORD limitMs = 20000) {
    // Time here is read from the system, not from the fixture's ManualClock, so the limit runs out
    // even if nothing moves that clock on.
    const ULONGLONG end = GetTickCount64() + limitMs;
    MSG msg;
    while (GetTickCount64() < end) {
        // The same message as lower and upper bound leaves other kinds in the queue for a later
        // check. PeekMessageW sees only windows of the calling thread, so this has to run on the
        // thread that created the window.
        if (PeekMessageW(&msg, window, message, message, PM_REMOVE)) {
            wParam = msg.wParam;
            return true;
        }
        Sleep(2);
    }
    return false;
}

// Carries one result from the callback to the waiting test. Message and wParam are stored before
// SetEvent, so a waiter woken by the event finds both set. The event is manual-reset and stays
// signalled if the callback comes before the wait.
struct OneRead {
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    UINT message = 0;
    WPARAM wParam = 0;
    ~OneRead() { CloseHandle(event); }
    static void Callback(void* user, UINT message, WPARAM w, LPARAM) {
        auto* self = static_cast<OneRead*>(user);
        self->message = message;
        self->wParam = w;
        SetEvent(self->event);
    }
};

class StatusChannels : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(printer.queue->Ok());
        // The target keys are removed before the test as well as after it, so that a run that
        // broke off leaves no stored reply or ComStatus behind for this one.
        DeleteRegKeyTree(kLocalTargetList);
        // A message-only window is enough: it is not shown, but takes the messages that the status
        // thread posts.
        window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        // GoogleTest calls TearDown even when an assertion in SetUp failed; the window is then
        // still null and DestroyWindow merely fails.
        DestroyWindow(window);
        DeleteRegKeyTree(kLocalTargetList);
    }
    const char* Ansi() const { return ansi.c_str(); }

    // The order of these members matters: ansi and name are initialised from printer.queue, and
    // scoped needs clock to be built before it and destroyed after it.
    stmtest::TestPrinter printer{L"Stat", "KV470RYX.dll", L"KV470RYX.dll"};
    std::string ansi = printer.queue->AnsiName();
    std::wstring name = printer.queue->Name();
    HWND window = nullptr;
    kv::platform::ManualClock clock;
    kv::platform::ScopedClock scoped{clock};
};

TEST_F(StatusChannels, OneReadReportsTheReplyOrTheBusyPrinter) {
    for (const bool busy : {false, true}) {
        if (busy) {
            // The fault has to be queued before the thread starts, so that its one read meets it.
            ASSERT_EQ(0, KvEmuQueueFault(Ansi(), KVEMU_FAULT_BUSY, 1, 0, 0, 0));
        }
        CRyxStatChannel channel(1, name.c_str());
        OneRead read;
        ASSERT_TRUE(channel.StartStatusThread(nullptr, &OneRead::Callback, &read));
        ASSERT_EQ(WaitForSingleObject(read.event, 20000), WAIT_OBJECT_0);
        // The thread is ended before read leaves its scope. As read is declared after channel, it
        // is destroyed first, and the callback would otherwise be left with a dangling pointer and
        // a closed event.
        channel.EndStatusThread(true);
        EXPECT_EQ(read.message, WM_RESULT_RYXSTATUS);
        // A busy printer arrives as the same message, with the library's code in wParam. The cast
        // brings back the signed 32-bit value.
        EXPECT_EQ(static_cast<int32_t>(read.wParam), busy ? RYXER_BUSY : 1);
        if (!busy) {
            ASSERT_GE(channel.StatusBuffer().size(), 10u);
            EXPECT_EQ(std::string(channel.StatusBuffer().begin(), channel.StatusBuffer().begin() + 10), "@BDC ST2\r\n");
            EXPECT_EQ(channel.SelectedEntry().dwChannel, 0x10000005u);  // kind 4 absent
        }
    }
}

TEST_F(StatusChannels, ThePollingThreadReadsThePrinterAndWritesTheTargetKey) {
    CDetailRyxStatus status(1, name.c_str());
    // The model is given in lower case while the emulated printer calls itself KV470, so the model
    // check has to ignore case.
    ASSERT_TRUE(status.Initialize(name.c_str(), L"", L"kv470", name.c_str()));
    ASSERT_TRUE(status.StartStatusThread(window, nullptr, nullptr));
    EXPECT_FALSE(status.Initialize(name.c_str(), L"", L"KV470", nullptr));  // refused while running
    WPARAM w = 0;
    ASSERT_TRUE(WaitPosted(window, WM_RESULT_RYXSTATUS, w));
    EXPECT_EQ(static_cast<int32_t>(w), 1);
    status.EndStatusThread(true);
    wchar_t path[MAX_PATH] = {};
    ASSERT_TRUE(StatusTargetKey(name.c_str(), L"", path));
    CStmRegKey key(HKEY_CURRENT_USER, path, false);
    const std::vector<uint8_t> stored = key.GetBinary(L"Status");
    ASSERT_GE(stored.size(), 10u);
    EXPECT_EQ(std::string(stored.begin(), stored.begin() + 10), "@BDC ST2\r\n");
    EXPECT_EQ(key.GetDWORD(L"Channel", 0), 0x10000005u);
    // The name is used for a file mapping, where a backslash may only follow a namespace prefix
    // such as Global or Local.
    EXPECT_EQ(std::wstring(status.MonitorMapName()).find(L'\\'), std::wstring::npos);
}

TEST_F(StatusChannels, AnotherModelIsReported) {
    CDetailRyxStatus status(1, name.c_str());
    ASSERT_TRUE(status.Initialize(name.c_str(), L"", L"KV999", nullptr));
    ASSERT_TRUE(status.StartStatusThread(window, nullptr, nullptr));
    WPARAM w = 0;
    ASSERT_TRUE(WaitPosted(window, WM_STM_MODEL_ERROR, w));
    status.EndStatusThread(true);
    EXPECT_EQ(static_cast<int32_t>(w), -2);
    MSG msg;
    // Looked for after the thread has ended: a status posted beside the model error would still be
    // waiting in the queue.
    EXPECT_FALSE(PeekMessageW(&msg, window, WM_RESULT_RYXSTATUS, WM_RESULT_RYXSTATUS, PM_REMOVE));
}

TEST_F(StatusChannels, WhileThePrintTimeMonitorRunsOnlyTheRegistryIsWatched) {
    wchar_t path[MAX_PATH] = {};
    ASSERT_EQ(AddTargetPrnKey(name.c_str(), false, path, MAX_PATH), 0);
    {
        CStmRegKey key(HKEY_CURRENT_USER, path, false, KEY_ALL_ACCESS);
        const uint8_t reply[] = {'@', 'B', 'D', 'C'};
        RegSetValueExW(key.Handle(), L"Status", 0, REG_BINARY, reply, sizeof(reply));
        // The key is filled by hand in place of the monitor: a stored reply, with ComStatus 1
        // marking it as not yet taken.
        key.SetDWORD(L"ComStatus", 1);
    }
    CDetailRyxStatus status(1, name.c_str());
    ASSERT_TRUE(status.Initialize(name.c_str(), L"", L"KV470", name.c_str()));
    std::wstring mapName(status.MonitorMapName().c_str());
    // Only the existence of the named mapping counts, not its four bytes. It has to exist before
    // the thread starts and stay open until the thread has ended, because it vanishes with its
    // last handle.
    HANDLE monitor = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4, mapName.c_str());
    ASSERT_NE(monitor, nullptr);
    ASSERT_EQ(0, KvEmuClearCommands(Ansi()));
    ASSERT_TRUE(status.StartStatusThread(window, nullptr, nullptr));
    WPARAM w = 0;
    ASSERT_TRUE(WaitPosted(window, WM_RESULT_RYXSTATUS, w));
    EXPECT_EQ(static_cast<int32_t>(w), 1);
    status.EndStatusThread(true);
    CloseHandle(monitor);
    EXPECT_EQ(status.m_bFromRegistry, 1u);
    EXPECT_EQ(GetComStatus(name.c_str(), L""), 2u);
    // ComStatus 2: nothing more is posted.
    CDetailRyxStatus again(1, name.c_str());
    again.Initialize(name.c_str(), L"", L"KV470", name.c_str());
    monitor = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4, mapName.c_str());
    ASSERT_TRUE(again.StartStatusThread(window, nullptr, nullptr));
    // A minute on the fixture's clock, then 300 ms of real time in which a message could still
    // come.
    clock.SleepMs(60000);
    EXPECT_FALSE(WaitPosted(window, WM_RESULT_RYXSTATUS, w, 300));
    again.EndStatusThread(true);
    CloseHandle(monitor);
}

}  // namespace
