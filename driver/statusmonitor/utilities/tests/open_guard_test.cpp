// The printer-open guard: refusal while the installer's mutex exists, the waiting mutex held
// exactly while a printer or DC is open, and its restricted access list.
#include "driver/statusmonitor/utilities/QyOpenPrinter.h"

#include "platform/handles.h"
#include "platform/spooler.h"

#include <aclapi.h>
#include "driver/statusmonitor/utilities/tests/child_process.h"

#include <gtest/gtest.h>

namespace {

// Checks the two named mutexes through which the status monitor and the driver installer keep out
// of each other's way. While the installer's mutex exists, the guard refuses to open a printer or
// a DC; while the guard has a printer open, it holds the waiting mutex for the installer to see.
// The first tests play both sides in one process with a fake spooler, the later ones start this
// program again as the installer and steer it by events. Both mutexes work by existing, so a
// handle left open anywhere keeps the signal alive.
bool OmataseExists() {
    // Opens without creating, and the handle closes on return, so the probe neither makes the
    // mutex nor keeps it alive.
    kv::platform::UniqueHandle h(OpenMutexW(SYNCHRONIZE, FALSE, kOmataseMutexName));
    return static_cast<bool>(h);
}

class OpenGuard : public ::testing::Test {
protected:
    void SetUp() override {
        spooler.AddPrinter(L"KV470 Photo");
        // A mutex left over from an earlier test or held by another process would upset the later
        // checks for its absence.
        ASSERT_FALSE(OmataseExists());
    }
    kv::platform::FakeSpooler spooler;
    kv::platform::ScopedSpooler scoped{spooler};
};

TEST_F(OpenGuard, TheWaitingMutexExistsExactlyWhileAPrinterIsOpen) {
    CQyOpenPrinter guard;
    HANDLE printer = nullptr;
    // The result is 1 for an open printer, 0 for a failed open and -1 for a refusal because of the
    // installer.
    ASSERT_EQ(guard.QyOpenPrinter(L"KV470 Photo", &printer, nullptr), 1);
    EXPECT_NE(printer, nullptr);
    EXPECT_TRUE(OmataseExists());
    EXPECT_TRUE(guard.QyClosePrinter(printer));
    EXPECT_FALSE(OmataseExists());
}

TEST_F(OpenGuard, AFailedOpenLeavesNoMutexAndANullCloseStillLetsGo) {
    CQyOpenPrinter guard;
    // Not null at first, so the null below shows that the failed call clears it.
    HANDLE printer = reinterpret_cast<HANDLE>(1);
    EXPECT_EQ(guard.QyOpenPrinter(L"No such printer", &printer, nullptr), 0);
    EXPECT_EQ(printer, nullptr);
    EXPECT_FALSE(guard.HoldsMutex());
    EXPECT_FALSE(OmataseExists());

    CQyOpenPrinter other;
    ASSERT_EQ(other.QyOpenPrinter(L"KV470 Photo", &printer, nullptr), 1);
    spooler.ClosePrinter(printer);  // closed behind the guard's back
    // Closing through the spooler left the guard's mutex in place; the null close is what lets go
    // of it, and it still reports success.
    EXPECT_TRUE(other.QyClosePrinter(nullptr));
    EXPECT_FALSE(other.HoldsMutex());
    EXPECT_FALSE(OmataseExists());
}

TEST_F(OpenGuard, OpensAndDCsAreRefusedWhileTheInstallerRuns) {
    // Created unowned: the guard looks for the name, not for an owner.
    kv::platform::UniqueHandle installer(CreateMutexW(nullptr, FALSE, kInstallerMutexName));
    ASSERT_TRUE(installer);
    EXPECT_TRUE(DriverInstallerRunning());
    CQyOpenPrinter guard;
    HANDLE printer = nullptr;
    EXPECT_EQ(guard.QyOpenPrinter(L"KV470 Photo", &printer, nullptr), -1);
    EXPECT_EQ(printer, nullptr);
    // The DC call goes through the same guard and answers a refusal with a null DC.
    EXPECT_EQ(QyCreateDCGuarded(guard, L"KV470 Photo", nullptr), nullptr);
    EXPECT_FALSE(OmataseExists());
    // The bypass opens without the guard.
    CQyOpenPrinter bypass;
    bypass.SetBypass(true);
    EXPECT_EQ(bypass.QyOpenPrinter(L"KV470 Photo", &printer, nullptr), 1);
    // The bypass takes no waiting mutex either, so an installer could not see this open printer.
    EXPECT_FALSE(OmataseExists());
    EXPECT_TRUE(bypass.QyClosePrinter(printer));
    installer.reset();
    EXPECT_FALSE(DriverInstallerRunning());
}

TEST_F(OpenGuard, TheWaitingMutexHasARestrictedAccessList) {
    CQyOpenPrinter guard;
    HANDLE printer = nullptr;
    ASSERT_EQ(guard.QyOpenPrinter(L"KV470 Photo", &printer, nullptr), 1);
    // READ_CONTROL is needed to read the access list, and SYNCHRONIZE alone would not allow it.
    kv::platform::UniqueHandle h(OpenMutexW(READ_CONTROL | SYNCHRONIZE, FALSE, kOmataseMutexName));
    ASSERT_TRUE(h);
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    ASSERT_EQ(GetSecurityInfo(h.get(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr, &sd),
              static_cast<DWORD>(ERROR_SUCCESS));
    // dacl points into the block that GetSecurityInfo allocated, so owned must live until the last
    // use of dacl.
    kv::platform::UniqueLocal owned(sd);
    // A null DACL would give everyone full access, unlike an empty one, which gives nobody any.
    EXPECT_NE(dacl, nullptr);  // not a null DACL
    // EXPECT_NE does not stop the test, so the pointer is tested again before use.
    if (dacl != nullptr) {
        EXPECT_EQ(dacl->AceCount, 3);
    }
    // While this handle is open, the mutex would outlast the guard's close.
    h.reset();
    guard.QyClosePrinter(printer);
}

}  // namespace

namespace {

// The other process of the tests below, the installer's side: holds the installer's mutex
// (when KV_GUARDTEST_HOLD is 1) or reports whether a status-monitor process holds a printer
// (exit code 0 when the waiting mutex exists), then waits until told to end.
TEST(OpenGuardChild, InstallerSide) {
    wchar_t hold[4] = {}, ready[64] = {}, done[64] = {};
    // Both modes set the variable, to 1 or 0; its absence marks a normal run.
    if (GetEnvironmentVariableW(L"KV_GUARDTEST_HOLD", hold, 4) == 0) GTEST_SKIP() << "run by OpenGuardProcesses";
    GetEnvironmentVariableW(L"KV_GUARDTEST_READY", ready, 64);
    GetEnvironmentVariableW(L"KV_GUARDTEST_DONE", done, 64);
    kv::platform::UniqueHandle installer;
    if (hold[0] == L'1') installer.reset(CreateMutexW(nullptr, FALSE, kInstallerMutexName));
    // Looked up before the ready signal, so the answer belongs to the time when the parent is
    // still waiting for the start with its printer open.
    const bool omatase = OmataseExists();
    kv::platform::UniqueHandle readyEvent(OpenEventW(EVENT_MODIFY_STATE, FALSE, ready));
    kv::platform::UniqueHandle doneEvent(OpenEventW(SYNCHRONIZE, FALSE, done));
    ASSERT_TRUE(readyEvent && doneEvent);
    SetEvent(readyEvent.get());
    WaitForSingleObject(doneEvent.get(), 30000);
    // Ends the process at once so that the exit code carries the answer, 3 for no mutex. In the
    // holding mode the test returns normally and the code is the test program's own result.
    if (hold[0] != L'1') ExitProcess(omatase ? 0 : 3);
}

// Starts the installer's side; ready when it has taken its place.
class InstallerProcess {
public:
    // The events exist before the child starts because it opens them by name.
    explicit InstallerProcess(bool holdMutex) {
        const std::wstring pid = std::to_wstring(GetCurrentProcessId());
        const std::wstring ready = L"KvGuardReady" + pid, done = L"KvGuardDone" + pid;
        m_ready.reset(CreateEventW(nullptr, TRUE, FALSE, ready.c_str()));
        m_done.reset(CreateEventW(nullptr, TRUE, FALSE, done.c_str()));
        SetEnvironmentVariableW(L"KV_GUARDTEST_HOLD", holdMutex ? L"1" : L"0");
        SetEnvironmentVariableW(L"KV_GUARDTEST_READY", ready.c_str());
        SetEnvironmentVariableW(L"KV_GUARDTEST_DONE", done.c_str());
        m_process = stmtest::StartThisProgram(L"OpenGuardChild.InstallerSide");
        // Cleared even when the start failed, so that OpenGuardChild skips itself in this process.
        SetEnvironmentVariableW(L"KV_GUARDTEST_HOLD", nullptr);
        if (!m_process) return;
        // Ready, or ended early: no wait runs out in a passing test.
        HANDLE both[2] = {m_ready.get(), m_process.get()};
        // Index 0 is the ready event. If the child ends without signalling, for example because it
        // could not open the events, index 1 wakes the wait and m_started stays false.
        m_started = WaitForMultipleObjects(2, both, FALSE, 30000) == WAIT_OBJECT_0;
    }
    bool Started() const { return m_started; }
    // Tells it to end; its exit code.
    DWORD End() {
        // Nothing else signals m_done: a test that returns before End leaves the child to its own
        // 30-second limit.
        SetEvent(m_done.get());
        // 99 remains when there is no process or it did not end in time; the child itself answers
        // with 0 or 3.
        DWORD code = 99;
        if (m_process && WaitForSingleObject(m_process.get(), 30000) == WAIT_OBJECT_0) GetExitCodeProcess(m_process.get(), &code);
        return code;
    }

private:
    kv::platform::UniqueHandle m_ready, m_done, m_process;
    bool m_started = false;
};

TEST(OpenGuardProcesses, AnotherProcessesInstallerRefusesOpensUntilItEnds) {
    kv::platform::FakeSpooler spooler;
    kv::platform::ScopedSpooler scoped{spooler};
    spooler.AddPrinter(L"KV470 Photo");
    InstallerProcess installer(true);
    ASSERT_TRUE(installer.Started());
    CQyOpenPrinter guard;
    HANDLE printer = nullptr;
    EXPECT_EQ(guard.QyOpenPrinter(L"KV470 Photo", &printer, nullptr), -1);
    // End returns after the process has ended, so its mutex is gone and the open that follows can
    // succeed.
    EXPECT_EQ(installer.End(), 0u);
    ASSERT_EQ(guard.QyOpenPrinter(L"KV470 Photo", &printer, nullptr), 1);
    EXPECT_TRUE(guard.QyClosePrinter(printer));
}

TEST(OpenGuardProcesses, TheInstallerSeesAPrinterHeldByThisProcess) {
    kv::platform::FakeSpooler spooler;
    kv::platform::ScopedSpooler scoped{spooler};
    spooler.AddPrinter(L"KV470 Photo");
    CQyOpenPrinter guard;
    HANDLE printer = nullptr;
    // Opened before the child starts, since the child looks for the waiting mutex once, at its
    // start.
    ASSERT_EQ(guard.QyOpenPrinter(L"KV470 Photo", &printer, nullptr), 1);
    InstallerProcess installer(false);
    ASSERT_TRUE(installer.Started());
    EXPECT_EQ(installer.End(), 0u);  // the waiting mutex was there
    EXPECT_TRUE(guard.QyClosePrinter(printer));
}

}  // namespace
