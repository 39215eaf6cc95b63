// Keep-awake: the count, the thread that holds the system-required state while it is above 0,
// as the emulated platform records the thread's execution states.
#include "layers/platformemu/platformemu_control.h"
#include "station/sdk/QRMKeepAwake.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

bool WaitThreads(int n)
{
    for (int i = 0; i < 5000; ++i) {
        if (QRMKeepAwakeThreads() == n) return true;
        Sleep(1);
    }
    return false;
}

// Threads whose lasting execution state requires the system now.
int Requiring()
{
    std::vector<KvPeExecutionState> states(64);
    const DWORD n = KvPeListExecutionStates(states.data(), static_cast<DWORD>(states.size()));
    int requiring = 0;
    for (DWORD i = 0; i < n && i < states.size(); ++i) {
        if (states[i].current & ES_SYSTEM_REQUIRED) ++requiring;
    }
    return requiring;
}

bool WaitRequiring(int n)
{
    for (int i = 0; i < 5000; ++i) {
        if (Requiring() == n) return true;
        Sleep(1);
    }
    return false;
}

TEST(KeepAwake, TheSystemIsRequiredWhileWorkIsCounted) {
    ASSERT_EQ(QRMKeepAwakeCount(), 0);
    QRMKeepAwakeRelease(false);
    EXPECT_EQ(QRMKeepAwakeCount(), 0) << "a release at 0 stays at 0";
    EXPECT_EQ(QRMKeepAwakeThreads(), 0) << "and starts nothing";

    QRMKeepAwakeRequest();  // maintenance on one printer
    QRMKeepAwakeRequest();  // and on another
    EXPECT_EQ(QRMKeepAwakeCount(), 2);
    ASSERT_TRUE(WaitRequiring(1));
    EXPECT_EQ(QRMKeepAwakeThreads(), 1);
    QRMKeepAwakeRelease(false);
    EXPECT_EQ(QRMKeepAwakeCount(), 1);
    EXPECT_EQ(QRMKeepAwakeThreads(), 1) << "still required";
    QRMKeepAwakeRelease(false);
    ASSERT_TRUE(WaitThreads(0));
    EXPECT_TRUE(WaitRequiring(0)) << "the thread gave the normal state back before it ended";

    // Unload with work counted: cleared, and the thread ends.
    QRMKeepAwakeRequest();
    QRMKeepAwakeRequest();
    ASSERT_TRUE(WaitRequiring(1));
    QRMKeepAwakeRelease(true);
    EXPECT_EQ(QRMKeepAwakeCount(), 0);
    EXPECT_TRUE(WaitThreads(0));
    EXPECT_TRUE(WaitRequiring(0));
}

}  // namespace
