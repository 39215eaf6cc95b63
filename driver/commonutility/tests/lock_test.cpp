// The status-monitor suppression lock across processes, as the print-job SDK reads it.
#include "driver/commonutility/Oakridge.h"
#include "driver/commonutility/tests/oakridge_fixture.h"
#include "platform/handles.h"
#include "common/ZULInterProcessSynch.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

namespace {

// The counter's value through a mapping of our own; 0 once the counter is gone (the last holder
// of the mapping closed it, so nobody holds a lock).
int32_t Counter() {
    const std::wstring name = oaktest::StmOffUuid() + L"_" + oaktest::DriverName();
    kv::platform::UniqueHandle mapping(OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str()));
    if (!mapping) return GetLastError() == ERROR_FILE_NOT_FOUND ? 0 : -100;
    kv::platform::UniqueView view(MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, 4));
    return view ? *view.as<volatile int32_t>() : -101;
}

bool SdkSeesLocked() {
    try {
        CZULInterProcessSynch reader;
        return reader.IsLockedObject();
    } catch (...) {
        return false;
    }
}

// Another process holding the lock until told to go on.
class Holder {
public:
    explicit Holder(const wchar_t* mode) {
        static int serial = 0;
        const std::wstring base = L"KV470OakLock" + oaktest::Pid() + L"_" + std::to_wstring(++serial);
        m_ready.reset(CreateEventW(nullptr, TRUE, FALSE, (base + L"_ready").c_str()));
        m_go.reset(CreateEventW(nullptr, TRUE, FALSE, (base + L"_go").c_str()));
        m_process.reset(oaktest::StartChild(std::wstring(L"--child=") + mode + L" --ready=" + base + L"_ready --go=" + base + L"_go"));
    }
    ~Holder() { Release(); }
    bool WaitHeld() {
        HANDLE both[2] = {m_ready.get(), m_process.get()};
        return m_process && WaitForMultipleObjects(2, both, FALSE, 60000) == WAIT_OBJECT_0;
    }
    // Lets it go on and waits for its end; its exit code.
    DWORD Release() {
        if (!m_process) return 1000;
        SetEvent(m_go.get());
        WaitForSingleObject(m_process.get(), 60000);
        DWORD code = 1001;
        GetExitCodeProcess(m_process.get(), &code);
        return code;
    }

private:
    kv::platform::UniqueHandle m_ready, m_go, m_process;
};

TEST(StmOffLock, TwoProcessesCountTwoThenZero) {
    ZULStmOffHandle mine = LockStmOff();
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(Counter(), 1);
    EXPECT_TRUE(SdkSeesLocked());
    {
        Holder other(L"lock-hold");
        ASSERT_TRUE(other.WaitHeld());
        EXPECT_EQ(Counter(), 2);
        EXPECT_TRUE(UnLockStmOff(mine));
        EXPECT_EQ(Counter(), 1);
        EXPECT_TRUE(SdkSeesLocked());  // the other sheet is still open
        EXPECT_EQ(other.Release(), 0u);
    }
    EXPECT_FALSE(SdkSeesLocked());
}

TEST(StmOffLock, NullHandleAndNeverBelowZero) {
    EXPECT_FALSE(UnLockStmOff(nullptr));
    ZULStmOffHandle a = LockStmOff();
    ZULStmOffHandle b = LockStmOff();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(Counter(), 2);
    EXPECT_TRUE(UnLockStmOff(a));
    EXPECT_TRUE(UnLockStmOff(b));
    EXPECT_EQ(Counter(), 0);
    // A counter lowered elsewhere (an older writer) stays at 0.
    ZULStmOffHandle c = LockStmOff();
    ASSERT_NE(c, nullptr);
    {
        CZULInterProcessSynch writer(CZULInterProcessSynch::NoCounter{});
        ASSERT_TRUE(writer.CreateObject(6, false));
        EXPECT_TRUE(writer.UnLockObject());
    }
    EXPECT_EQ(Counter(), 0);
    EXPECT_TRUE(UnLockStmOff(c));
    EXPECT_EQ(Counter(), 0);
}

TEST(StmOffLock, AKilledHoldersCountIsDropped) {
    ZULStmOffHandle mine = LockStmOff();
    ASSERT_NE(mine, nullptr);
    {
        Holder crashed(L"lock-crash");
        ASSERT_TRUE(crashed.WaitHeld());
        EXPECT_EQ(Counter(), 2);
        EXPECT_EQ(crashed.Release(), 9u);  // ended without unlocking
    }
    EXPECT_EQ(Counter(), 2);  // still counted until the next lock or unlock
    EXPECT_TRUE(UnLockStmOff(mine));
    EXPECT_EQ(Counter(), 0);
    EXPECT_FALSE(SdkSeesLocked());
}

TEST(StmOffLock, WithoutDefinitionValuesNoLock) {
    std::string list = oaktest::Fixture("ZULModules.xml");
    oaktest::ReplaceAll(list, "<stm_off_uuid>@STM_OFF@</stm_off_uuid>", "");
    oaktest::ReplaceAll(list, "@DRIVER@", oaktest::Narrow(oaktest::DriverName()));
    oaktest::WriteFile(L"ProgramFiles\\Quintara\\KV470\\ZULModules.xml", list);
    EXPECT_EQ(LockStmOff(), nullptr);
    oaktest::InstallSuite();
}

}  // namespace
