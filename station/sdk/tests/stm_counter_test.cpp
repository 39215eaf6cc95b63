// The status-monitor switch: holders counted once per handle and reason across objects and
// processes, never below 0, STMSetting written by the first off and the last on.
#include "layers/platformemu/platformemu_control.h"
#include "layers/printer/emu_queue.h"
#include "platform/handles.h"
#include "platform/spooler.h"
#include "station/sdk/QRMErrors.h"
#include "station/sdk/QRMSTMCounter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each test gets a queue with a unique name, so the holder count, which counter objects share
// through the queue name, does not carry over between tests.
class STMCounterTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_queue.Ok()); }
    // STMSetting as the status monitor reads it (-1: not set).
    int Setting() {
        // Reads through the Windows spooler instead of the counter class, so the tests see what
        // was really stored. -2 means that the queue did not open. The name is copied because
        // OpenPrinterW takes a writable string.
        std::wstring name = m_queue.Name();
        HANDLE printer = nullptr;
        if (!OpenPrinterW(&name[0], &printer, nullptr)) return -2;
        DWORD value = 0, type = 0, needed = 0;
        const DWORD rc = GetPrinterDataExW(printer, L"PrinterDriverData", L"STMSetting", &type,
                                           reinterpret_cast<LPBYTE>(&value), sizeof(value), &needed);
        ClosePrinter(printer);
        return rc == ERROR_SUCCESS ? static_cast<int>(value) : -1;
    }

    kv470emu::EmuQueue m_queue{kv470emu::EmuQueue::UniqueName(L"KV470 STM")};
};

TEST_F(STMCounterTest, HoldsAreCountedOncePerHandleAndReleasedOnce) {
    // In Switch, 1 is off and 0 is on. The count goes: off by handle 1 gives 1, again still 1; on
    // by 7, which holds nothing, 1; off by 7 gives 2; on by 1 gives 1, again still 1; release of 7
    // gives 0.
    CQRMSTMCounter first(m_queue.Name()), second(m_queue.Name());  // two printer objects
    ASSERT_EQ(first.MakeSTMCounter(), 0);
    EXPECT_EQ(first.Count(), 0);
    EXPECT_EQ(first.Switch(1, 1), QRMERROR_NO_ERROR);
    EXPECT_EQ(first.Switch(1, 1), QRMERROR_NO_ERROR);
    EXPECT_EQ(first.Count(), 1) << "a second off of the same handle raises nothing";
    EXPECT_EQ(Setting(), 2);
    EXPECT_EQ(second.Switch(7, 0), QRMERROR_NO_ERROR);
    EXPECT_EQ(first.Count(), 1) << "a handle that holds nothing does not cancel another's hold";
    EXPECT_EQ(second.Switch(7, 1), QRMERROR_NO_ERROR);
    EXPECT_EQ(first.Count(), 2);
    EXPECT_EQ(first.Switch(1, 0), QRMERROR_NO_ERROR);
    EXPECT_EQ(first.Count(), 1);
    EXPECT_EQ(Setting(), 2) << "another holder keeps the monitor off";
    EXPECT_EQ(first.Switch(1, 0), QRMERROR_NO_ERROR);
    EXPECT_EQ(first.Count(), 1) << "released once only";
    EXPECT_EQ(second.ReleaseHandle(7), QRMERROR_NO_ERROR);
    EXPECT_EQ(first.Count(), 0);
    EXPECT_EQ(Setting(), 0);
    EXPECT_EQ(first.Switch(1, 2), QRMERROR_PARAMETER);
}

TEST_F(STMCounterTest, InitialisationHoldsUntilTheHandleCloses) {
    CQRMSTMCounter counter(m_queue.Name());
    // The initialisation hold and the switch hold belong to the same handle but are counted apart,
    // hence 2. Switch(3, 0) takes back the switch hold; ReleaseHandle drops what is left.
    ASSERT_EQ(counter.HoldForInitialize(3), QRMERROR_NO_ERROR);
    ASSERT_EQ(counter.Switch(3, 1), QRMERROR_NO_ERROR);
    EXPECT_EQ(counter.Count(), 2);
    EXPECT_EQ(counter.Switch(3, 0), QRMERROR_NO_ERROR);
    EXPECT_EQ(counter.Count(), 1) << "the initialisation still keeps the monitor off";
    EXPECT_EQ(Setting(), 2);
    EXPECT_EQ(counter.ReleaseHandle(3), QRMERROR_NO_ERROR);
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_EQ(Setting(), 0);
    EXPECT_EQ(counter.ReleaseHandle(3), QRMERROR_NO_ERROR);
    EXPECT_EQ(counter.Count(), 0) << "never below 0";
    EXPECT_EQ(counter.STMCounter(false), 0);
}

TEST_F(STMCounterTest, TwoProcessesOffOffOnOn) {
    CQRMSTMCounter mine(m_queue.Name());
    ASSERT_EQ(mine.Switch(1, 1), QRMERROR_NO_ERROR);  // 1
    // The process id keeps the event names of test runs at the same time apart. The events are
    // created before the helper starts, and it gets the name on its command line.
    const std::wstring ready = L"Local\\KvSdkStmReady_" + std::to_wstring(GetCurrentProcessId());
    kv::platform::UniqueHandle readyEvent(CreateEventW(nullptr, TRUE, FALSE, ready.c_str()));
    kv::platform::UniqueHandle releaseEvent(CreateEventW(nullptr, TRUE, FALSE, (ready + L"_release").c_str()));
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring folder(self);
    folder.resize(folder.find_last_of(L'\\') + 1);
    // CreateProcessW may write into the command line, so it has to be a writable string. The
    // quotes keep a path or queue name with spaces in one argument.
    std::wstring command = L"\"" + folder + L"sdk_lock_holder.exe\" \"" + m_queue.Name() + L"\" stm " + ready;
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    kv::platform::UniqueHandle process(pi.hProcess);
    CloseHandle(pi.hThread);
    // Waiting on the process too ends the wait early when the helper exits without signalling: the
    // result is then WAIT_OBJECT_0 + 1 and the assertion fails at once.
    const HANDLE both[2] = {readyEvent.get(), process.get()};
    ASSERT_EQ(WaitForMultipleObjects(2, both, FALSE, 30000), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(mine.Count(), 2);  // 1
    EXPECT_EQ(Setting(), 2);
    ASSERT_EQ(mine.Switch(1, 0), QRMERROR_NO_ERROR);  // 0
    EXPECT_EQ(mine.Count(), 1);
    EXPECT_EQ(Setting(), 2) << "the other process still holds";
    SetEvent(releaseEvent.get());  // 0
    ASSERT_EQ(WaitForSingleObject(process.get(), 30000), static_cast<DWORD>(WAIT_OBJECT_0));
    // Starts at 99, so a failed GetExitCodeProcess cannot pass for exit code 0.
    DWORD code = 99;
    GetExitCodeProcess(process.get(), &code);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(mine.Count(), 0);
    EXPECT_EQ(Setting(), 0);
}

}  // namespace
