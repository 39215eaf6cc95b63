// What a printer's status dialog knows, shared between the SDK's callback thread, the printer
// job's thread and the window: events filed as warnings or errors (a code raised twice is held
// twice, a reset removes the first), the ink events kept, acknowledging, the job-state rule that
// posts 0x402 to the dialog, the last message cleared when the queue runs empty, the polled
// status (5 until a poll succeeds), and all of it under concurrent writers.
#include "station/printmanager/engine/PrinterStatus.h"

#include "station/printmanager/tests/scripted_print_sdk.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

QRMEventCallbackData Event(uint32_t code, bool occurred, uint32_t parameter = 0)
{
    QRMEventCallbackData e{};
    e.EventCode = code;
    e.IsEventOccurred = occurred ? 1 : 0;
    e.Parameter[0] = parameter;
    return e;
}

int Posted(HWND window)
{
    int n = 0;
    MSG msg;
    while (::PeekMessageW(&msg, window, WM_GARROWAY_PRINT_RESULT, WM_GARROWAY_PRINT_RESULT, PM_REMOVE)) ++n;
    return n;
}

class PrinterStatus : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_window = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        ASSERT_NE(m_window, nullptr);
        m_status.SetWindow(m_window);
    }
    void TearDown() override { ::DestroyWindow(m_window); }
    HWND m_window = nullptr;
    CPrinterStatus m_status;
};

TEST_F(PrinterStatus, EventsAreFiledAsWarningsOrErrorsAndEachPostsToTheDialog)
{
    m_status.NotifyEvent(Event(12201, true, 1));
    m_status.NotifyEvent(Event(20305, true));
    m_status.NotifyEvent(Event(12201, true, 2));  // raised twice: held twice
    m_status.NotifyEvent(Event(0, true));         // code 0 counts with the warnings
    m_status.NotifyEvent(Event(20305, false));    // cleared
    m_status.NotifyEvent(Event(12201, false));    // clears the first of its code only
    m_status.NotifyEvent(Event(22202, true, 4));
    m_status.NotifyEvent(Event(9999, false));     // a reset of nothing filed
    const CPrinterStatus::Snapshot s = m_status.Take();
    ASSERT_EQ(s.warnings.size(), 2u);
    EXPECT_EQ(s.warnings[0].EventCode, 12201u);
    EXPECT_EQ(s.warnings[0].Parameter[0], 2u);
    EXPECT_EQ(s.warnings[1].EventCode, 0u);
    ASSERT_EQ(s.errors.size(), 1u);
    EXPECT_EQ(s.errors[0].EventCode, 22202u);
    EXPECT_EQ(s.inkLow.Parameter[0], 2u) << "the last raised 12201";
    EXPECT_EQ(s.inkEnd.EventCode, 22202u);
    EXPECT_EQ(m_status.Events().size(), 3u);
    EXPECT_EQ(Posted(m_window), 8);
}

TEST_F(PrinterStatus, AcknowledgingKeepsTheCodeUntilTheQueueRunsEmpty)
{
    QRMEventCallbackData low = Event(12201, true, 3);
    m_status.NotifyEvent(low);
    QRMEventCallbackData local = Event(13000, true);
    local.IsResetRequired = 2;
    m_status.NotifyEvent(local);
    m_status.CheckJobState(2, 0);
    m_status.Acknowledge(low);
    CPrinterStatus::Snapshot s = m_status.Take();
    EXPECT_EQ(s.acknowledgedCode, 12201u);
    EXPECT_EQ(s.acknowledgedInkLow.Parameter[0], 3u);
    EXPECT_EQ(s.warnings.size(), 2u) << "an event answered at the printer stays until the printer clears it";
    m_status.Acknowledge(local);
    s = m_status.Take();
    EXPECT_EQ(s.acknowledgedCode, 13000u);
    ASSERT_EQ(s.warnings.size(), 1u) << "an event acknowledged locally leaves the warnings";
    EXPECT_EQ(s.warnings[0].EventCode, 12201u);
    m_status.CheckJobState(0, 0);
    EXPECT_EQ(m_status.Take().acknowledgedCode, 0u);
}

// The printer clears an acknowledged event and raises it again at once (one status reading of
// the SDK, or the reading after an answer reset it at the printer): whenever the dialog's
// refresh falls between the two, even at its own poll, the event stays acknowledged. An event
// that stays away while the dialog shows the state at two polls is new again when it returns.
TEST_F(PrinterStatus, AnAcknowledgementSurvivesAClearAndAReRaiseWhereverTheRefreshFalls)
{
    const QRMEventCallbackData jam = Event(20001, true);
    struct Case {
        const char* name;
        int refreshes;  // state refreshes between the clear and the re-raise
        int polls;      // how many of them follow a poll of the printer
        bool acknowledged;
    } cases[] = {
        {"re-raised before any refresh", 0, 0, true},
        {"a refresh for the clear between them", 1, 0, true},
        {"the dialog's poll between them", 1, 1, true},
        {"several refreshes, one poll", 3, 1, true},
        {"away for two polls", 2, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPrinterStatus status;
        status.CheckJobState(1, 1);
        status.NotifyEvent(jam);
        status.ShowingEvent();
        status.Acknowledge(jam);
        QRMEventCallbackData cleared = jam;
        cleared.IsEventOccurred = 0;
        status.NotifyEvent(cleared);
        for (int r = 0; r < c.refreshes; ++r) status.ShowingState(r < c.polls);
        status.NotifyEvent(jam);
        const CPrinterStatus::Snapshot s = status.Take();
        ASSERT_EQ(s.errors.size(), 1u);
        EXPECT_EQ(s.acknowledgedCode, c.acknowledged ? 20001u : 0u);
    }
    // Shown again, the event starts the count of polls anew.
    CPrinterStatus status;
    status.NotifyEvent(jam);
    status.Acknowledge(jam);
    status.ShowingState(true);
    status.ShowingEvent();
    status.ShowingState(true);
    EXPECT_EQ(status.Take().acknowledgedCode, 20001u) << "one poll in the state since it was last shown";
    status.ShowingState(true);
    EXPECT_EQ(status.Take().acknowledgedCode, 0u);
}

TEST_F(PrinterStatus, TheJobStateRulePostsWhenJobsAppearOrPrintingStarts)
{
    const struct {
        int count, printing;
        bool due;
    } steps[] = {
        {0, 0, false}, {2, 0, true},  // jobs appear
        {3, 0, false},                // more jobs: nothing new
        {3, 1, true},                 // printing starts
        {1, 1, false}, {0, 0, false}, // the queue runs empty
        {0, 1, true},                 // printing on again
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(std::to_string(s.count) + "/" + std::to_string(s.printing));
        EXPECT_EQ(m_status.CheckJobState(s.count, s.printing), s.due);
        EXPECT_EQ(Posted(m_window), s.due ? 1 : 0);
        EXPECT_EQ(m_status.JobCount(), s.count);
        EXPECT_EQ(m_status.Printing(), s.printing);
    }
}

TEST_F(PrinterStatus, TheLastMessageGoesWhenTheQueueRunsEmpty)
{
    m_status.SetLastMessage(L"Paper out");
    m_status.CheckJobState(2, 1);
    EXPECT_EQ(m_status.LastMessage(), L"Paper out");
    m_status.CheckJobState(0, 0);
    EXPECT_EQ(m_status.LastMessage(), L"");
}

TEST_F(PrinterStatus, NoStatusUntilAPollSucceeds)
{
    pmtest::ScriptedPrintSdk sdk;
    EXPECT_EQ(m_status.PolledStatus(), CPrinterStatus::kNoStatus);
    sdk.SetStatus(2);
    sdk.Script("GetPrinterStatus", {-1});
    EXPECT_EQ(m_status.Poll(sdk, nullptr), -1);
    EXPECT_EQ(m_status.PolledStatus(), CPrinterStatus::kNoStatus) << "a failed poll keeps the status";
    EXPECT_EQ(m_status.Poll(sdk, nullptr), 0);
    EXPECT_EQ(m_status.PolledStatus(), 2);
}

TEST_F(PrinterStatus, ConcurrentWritersAndReadersKeepTheRecordsWhole)
{
    m_status.SetWindow(nullptr);  // nothing posted from the writers
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < 2000; ++i) {
                // Each thread raises a code of its own and clears it again at the next step.
                m_status.NotifyEvent(Event(static_cast<uint32_t>(t * 10 + (i / 2) % 10), i % 2 == 0, static_cast<uint32_t>(i)));
                m_status.CheckJobState(i % 5, i % 2);
                for (const auto& e : m_status.Events()) ASSERT_LT(e.EventCode, 40u);
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_TRUE(m_status.Events().empty()) << "every raise was matched by its clear";
}

}  // namespace
