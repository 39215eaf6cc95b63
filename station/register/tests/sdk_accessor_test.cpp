// The register's SDK accessor over the built Ashgrove.dll with emulated printers (one needing
// the firmware image, one current, one offline, one refusing images): locks on every printer
// (an unplugged one only when it is not the printer being replaced),
// the firmware of all of them with the wait for their completions (-12 when one failed: the
// register must not restart after a failed update), and the settings transfer.
#include "station/register/calloway/SDKAccessor.h"

#include "station/sdk/QRMErrors.h"
#include "station/stationutil/tests/firmware_printers_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cwchar>
#include <vector>
#include <thread>

namespace {

using namespace kvtest;

class SdkAccessor : public FirmwarePrinters {
protected:
    // UpdateFirmwareAll on a thread of its own while time passes on the stepped clock. Its thread
    // is known to the clock before it starts: time moves only while the walk over the printers
    // waits in the clock, as it would for a real user.
    int UpdateAll(SDKAccessor& accessor)
    {
        std::atomic<bool> attached{false}, done{false};
        int result = 999;
        std::thread worker([&] {
            KvPeClockAttachThread();
            attached = true;
            result = accessor.UpdateFirmwareAll();
            done = true;
        });
        while (!attached) Sleep(1);
        KvPeClockWaitIdle(30000);
        const uint64_t start = KvPeClockNow();
        // Bounded in real time, not by a count of turns: a loaded machine only takes longer.
        const ULONGLONG realEnd = GetTickCount64() + 120000;
        while (!done && GetTickCount64() < realEnd) Advance(1);
        m_waitedMs = KvPeClockNow() - start;
        if (!done) KvPeClockAdvance(700000);  // the wait's time-out ends it: a failure, not a hang
        worker.join();
        return result;
    }
    uint64_t m_waitedMs = 0;  // stepped time the last UpdateAll took
};

TEST_F(SdkAccessor, LoadsAndBindsTheSdksNineFunctions)
{
    SDKAccessor accessor(L"Ashgrove.dll");
    ASSERT_TRUE(accessor.IsLoad());
    EXPECT_TRUE(accessor.fn_OpenPrinter && accessor.fn_ClosePrinter && accessor.fn_SetPrinterInformation &&
                accessor.fn_GetPrinterInformation && accessor.fn_PerformMaintenance && accessor.fn_Init &&
                accessor.fn_Exit && accessor.fn_Lock && accessor.fn_Unlock);
    SDKAccessor missing(L"no-such-sdk.dll");
    EXPECT_FALSE(missing.IsLoad());
    EXPECT_EQ(missing.LockAll(), -15);
    EXPECT_EQ(missing.UnlockAll(), -15);
}

TEST_F(SdkAccessor, AFailedUpdateMakesTheWholeUpdateFail)
{
    SDKAccessor accessor(L"Ashgrove.dll");
    ASSERT_TRUE(accessor.IsLoad());
    EXPECT_EQ(UpdateAll(accessor), -12) << "the refusing printer's completion reported failure";
    EXPECT_LT(m_waitedMs, 600000u) << "decided by the completions, not by the time-out";
    EXPECT_EQ(Version(kNeedsUpdate), "KV10.05");
    EXPECT_EQ(Version(kRefusing), "KV10.00");
    // Once it takes images, the update of all succeeds; then there is nothing to wait for.
    KvEmuSetFirmwareRefusal(Emu(kRefusing).c_str(), 0);
    Settle();
    EXPECT_EQ(UpdateAll(accessor), 0);
    EXPECT_LT(m_waitedMs, 600000u);
    EXPECT_EQ(Version(kRefusing), "KV10.05");
    Settle();
    EXPECT_EQ(UpdateAll(accessor), 0) << "every printer current or offline";
}

TEST_F(SdkAccessor, LocksEveryPrinterAndSendsTheStoredSettings)
{
    SDKAccessor accessor(L"Ashgrove.dll");
    ASSERT_TRUE(accessor.IsLoad());
    EXPECT_EQ(accessor.LockAll(), 0);
    // Another client of the printer now finds the exclusive target taken.
    void* other = nullptr;
    ASSERT_EQ(m_sdk.OpenPrinterEx(Queue(kNeedsUpdate).c_str(), &other, nullptr, nullptr, nullptr, nullptr, nullptr, 3), 0);
    EXPECT_NE(accessor.fn_Lock(other, 1), 0);
    EXPECT_EQ(accessor.UnlockAll(), 0);
    EXPECT_EQ(accessor.UnlockAll(), 0) << "nothing left to give back";
    EXPECT_EQ(accessor.fn_Lock(other, 1), 0) << "given back";
    EXPECT_EQ(accessor.fn_Unlock(other, 1), 0);
    EXPECT_EQ(m_sdk.ClosePrinter(other), 0);

    // The settings transfer reports the first step the SDK refuses: a paper type that the
    // print-mode file does not know (no file here), an offline printer.
    ZULPrinterInfo record{};
    record.stPrinterSetting.nPaperType = 1;
    record.stPrinterSetting.nPaperRemain = 20;
    record.stPrinterSetting.nBuzzer = 1;
    record.stPrinterSetting.nPowerSave = 2;
    EXPECT_EQ(accessor.SetPrinterInfo(Queue(kNeedsUpdate), record), QRMERROR_PARAMETER);
    EXPECT_EQ(accessor.SetPrinterInfo(Queue(kOffline), record), QRMERROR_OFFLINE);
    Advance(2);
}

// An unplugged printer cannot be opened: locking every printer fails on it, unless it is the
// printer the replacement takes the place of, which is left out while the others are locked.
TEST_F(SdkAccessor, LocksAroundAnUnpluggedPrinterOnlyWhenItIsTheOneBeingReplaced)
{
    ASSERT_EQ(KvPeUnplug(Queue(kOffline).c_str()), KVPE_OK);
    SDKAccessor accessor(L"Ashgrove.dll");
    ASSERT_TRUE(accessor.IsLoad());
    // Another client's handles on the printers before and after the unplugged one.
    void* before = nullptr;
    void* after = nullptr;
    ASSERT_EQ(m_sdk.OpenPrinterEx(Queue(kNeedsUpdate).c_str(), &before, nullptr, nullptr, nullptr, nullptr, nullptr, 3), 0);
    ASSERT_EQ(m_sdk.OpenPrinterEx(Queue(kRefusing).c_str(), &after, nullptr, nullptr, nullptr, nullptr, nullptr, 3), 0);
    auto takenBy = [&](void* handle) {
        const bool taken = accessor.fn_Lock(handle, 1) != 0;
        if (!taken) accessor.fn_Unlock(handle, 1);
        return taken;
    };

    EXPECT_EQ(accessor.LockAll(), QRMERROR_CLIENT_CREATE) << "the unplugged printer does not open";
    EXPECT_FALSE(takenBy(before)) << "what was locked before it is given back";
    std::vector<ZULPrinterInfo> candidates(1);
    wcscpy(candidates[0].wstrQueueName, Queue(kCurrent).c_str());
    EXPECT_EQ(accessor.LockAll(candidates), QRMERROR_CLIENT_CREATE) << "another printer is the one being replaced";
    EXPECT_FALSE(takenBy(before));

    wcscpy(candidates[0].wstrQueueName, Queue(kOffline).c_str());
    EXPECT_EQ(accessor.LockAll(candidates), 0);
    EXPECT_TRUE(takenBy(before));
    EXPECT_TRUE(takenBy(after)) << "the printers after the unplugged one are locked too";
    EXPECT_EQ(accessor.UnlockAll(), 0);
    EXPECT_FALSE(takenBy(before)) << "given back";
    EXPECT_FALSE(takenBy(after));
    EXPECT_EQ(m_sdk.ClosePrinter(before), 0);
    EXPECT_EQ(m_sdk.ClosePrinter(after), 0);
}

}  // namespace
