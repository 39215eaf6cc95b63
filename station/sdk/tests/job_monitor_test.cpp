// The job monitor's table follows the spooler form's job notifications of its printer.
#include "layers/platformemu/platformemu_control.h"
#include "layers/printer/emu_queue.h"
#include "platform/spooler.h"
#include "station/sdk/QRMJobMonitor.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Runs the job monitor against an emulated print queue and compares its table after each change to
// a job. SetUp resets the emulated platform and opens the queue's printer; the test then starts
// the monitor, which follows notifications on a thread of its own. After ties the two threads
// together: it makes one change, waits for the monitor's handled count to move and returns a copy
// of the table. The first change must wait until Watching is true.
class JobMonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(KvPeReset(), KVPE_OK);
        ASSERT_TRUE(m_queue.Ok());
        std::wstring name = m_queue.Name();
        // The name is copied into a local string because OpenPrinter takes a writable buffer.
        ASSERT_TRUE(kv::platform::CurrentSpooler().OpenPrinter(&name[0], &m_printer, nullptr));
    }
    void TearDown() override {
        // The monitor works with the printer handle, so it has to stop before the handle is
        // closed. TearDown also runs when SetUp failed, hence the null check below.
        m_monitor.Stop();
        if (m_printer) kv::platform::CurrentSpooler().ClosePrinter(m_printer);
    }
    // Runs a change and waits (real time, bounded) until the monitor handled its notification.
    template <class Change>
    std::vector<QRMMonitoredJob> After(Change change) {
        // Read before the change: if the notification were handled before the count was taken, the
        // loop would wait for another one until its limit.
        const uint32_t before = m_monitor.Handled();
        change();
        // Any movement of the count ends the wait. After 5000 rounds the table is returned as it
        // stands, and the caller's checks decide.
        for (int i = 0; i < 5000 && m_monitor.Handled() == before; ++i) Sleep(1);
        std::vector<QRMMonitoredJob> jobs;
        m_monitor.GetJobList(jobs);
        return jobs;
    }

    kv470emu::EmuQueue m_queue{kv470emu::EmuQueue::UniqueName(L"KV470 JobMonitor")};
    HANDLE m_printer = nullptr;
    // Declared last and so destroyed first, while the queue still exists.
    CQRMJobMonitor m_monitor;
};

TEST_F(JobMonitorTest, TableFollowsNamesSizesAndTheEndOfJobs) {
    ASSERT_TRUE(m_monitor.StartMonitor(m_printer));
    // StartMonitor can return before its thread is watching, and a job added in between might go
    // unnoticed.
    for (int i = 0; i < 5000 && !m_monitor.Watching(); ++i) Sleep(1);
    ASSERT_TRUE(m_monitor.Watching());
    DWORD first = 0, second = 0;
    auto jobs = After([&] { KvPeAddJob(m_queue.Name().c_str(), L"Photo 0001", 5000, &first); });
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_STREQ(jobs[0].szDocumentName, L"Photo 0001");
    EXPECT_EQ(jobs[0].ullSpoolSize, 5000u);

    jobs = After([&] { KvPeAddJob(m_queue.Name().c_str(), std::wstring(1500, L'x').c_str(), 1, &second); });
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(wcslen(jobs[1].szDocumentName), 259u) << "the spooler form keeps 259 characters";

    // 0xFFFFFFF0 is above the signed 32-bit range; the 64-bit size must show 4294967280, not a
    // sign-extended value.
    jobs = After([&] { KvPeSetJobTotalBytes(first, 0xFFFFFFF0u); });
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].ullSpoolSize, 0xFFFFFFF0u);

    jobs = After([&] { KvPeSetJobStatus(first, JOB_STATUS_PAUSED | JOB_STATUS_SPOOLING); });
    EXPECT_EQ(jobs.size(), 2u) << "other status bits keep the entry";
    jobs = After([&] { KvPeSetJobStatus(first, JOB_STATUS_PRINTED); });
    ASSERT_EQ(jobs.size(), 1u) << "printed: gone";
    jobs = After([&] { KvPeRemoveJob(second); });
    EXPECT_TRUE(jobs.empty()) << "deleted: gone";

    // Another printer's jobs do not reach this monitor.
    DWORD other = 0;
    // Added without After, since no notification is expected and the wait would run to its limit.
    KvPeAddJob(L"Another printer", L"Elsewhere", 1, &other);
    m_monitor.GetJobList(jobs);
    EXPECT_TRUE(jobs.empty());
}

TEST_F(JobMonitorTest, NullPrinterIsRefusedAndStopEndsTheThread) {
    CQRMJobMonitor monitor;
    EXPECT_FALSE(monitor.StartMonitor(nullptr));
    ASSERT_TRUE(m_monitor.StartMonitor(m_printer));
    m_monitor.Stop();  // returns once the thread left its loop
    std::vector<QRMMonitoredJob> jobs;
    DWORD id = 0;
    EXPECT_FALSE(m_monitor.Watching());
    KvPeAddJob(m_queue.Name().c_str(), L"After stop", 1, &id);
    m_monitor.GetJobList(jobs);
    EXPECT_TRUE(jobs.empty());
}

}  // namespace
