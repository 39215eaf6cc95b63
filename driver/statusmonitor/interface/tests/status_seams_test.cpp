// The status module's spooler reads on the emulated platform: the queue's jobs and its driver
// files come through the spooler seam, so the emulated job table and its refused opens are what
// the helpers see.
#include "driver/statusmonitor/interface/StatusHelpers.h"
#include "driver/statusmonitor/interface/tests/tellvane_printer.h"
#include "driver/statusmonitor/utilities/DatReader.h"
#include "layers/platformemu/platformemu_control.h"
#include "platform/spooler.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <string>

namespace {
using stmtest::TellvanePrinter;

// Two jobs stay in the emulated queue while each row rewrites both statuses, then both helpers are
// asked. PrintingSpoolJob takes the printer's name and AllJobsDeleted an open handle.
TEST(StatusSeams, TheQueuesJobsAreTheSpoolerSeams) {
    TellvanePrinter printer(L"Sj", "KV470");
    ASSERT_TRUE(printer.queue->Ok());
    DWORD first = 0, second = 0;
    ASSERT_EQ(KvPeAddJob(printer.Name(), L"Poster.tif", 1000, &first), 0);
    ASSERT_EQ(KvPeAddJob(printer.Name(), L"Banner.tif", 2000, &second), 0);
    // Opened once for all rows, so AllJobsDeleted has to read the jobs afresh through the same
    // handle after each status change.
    const kv::platform::SpoolerPrinter queue(printer.Name(), PRINTER_ACCESS_USE);
    ASSERT_TRUE(queue);
    struct Case {
        DWORD firstStatus, secondStatus;
        bool printing, allDeleted;
    };
    // One printing job is enough for PrintingSpoolJob, even if it is also being deleted.
    // AllJobsDeleted needs every job marked: in the third row the second job is only spooling, so
    // it says false. The last row shows that DELETING and DELETED both count.
    const Case cases[] = {
        {0, 0, false, false},
        {JOB_STATUS_PRINTING, 0, true, false},
        {JOB_STATUS_PRINTING | JOB_STATUS_DELETING, JOB_STATUS_SPOOLING, true, false},
        {JOB_STATUS_DELETING, JOB_STATUS_DELETED, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "statuses 0x" << std::hex << c.firstStatus << ", 0x" << c.secondStatus);
        ASSERT_EQ(KvPeSetJobStatus(first, c.firstStatus), 0);
        ASSERT_EQ(KvPeSetJobStatus(second, c.secondStatus), 0);
        EXPECT_EQ(PrintingSpoolJob(printer.Name()), c.printing);
        EXPECT_EQ(AllJobsDeleted(queue.get()), c.allDeleted);
    }
    // With both jobs gone the queue is empty, which counts as all deleted and not as a failed
    // read.
    KvPeRemoveJob(first);
    KvPeRemoveJob(second);
    EXPECT_FALSE(PrintingSpoolJob(printer.Name()));
    EXPECT_TRUE(AllJobsDeleted(queue.get())) << "no job left";
}

TEST(StatusSeams, TheDriverFilesComeThroughTheSpoolerSeamsOpen) {
    TellvanePrinter printer(L"So", "KV470");
    ASSERT_TRUE(printer.queue->Ok());
    // The reads must succeed first; otherwise the empty results further down would not prove that
    // the refused open caused them.
    ASSERT_EQ(std::wstring(CDatReader::GetDriverName(printer.Name()).c_str()), printer.driver);
    CStmString dat;
    ASSERT_TRUE(CDatReader().GetDatFilePath(printer.Name(), dat));
    const std::wstring driverKey = L"Software\\Norda\\Ulvex\\Driver\\" + printer.driver;
    ASSERT_EQ(std::wstring(CDatReader().GetPrivateRegString(printer.Name(), driverKey.c_str(), L"ModelID").c_str()), L"KV470");
    // Taken after the successful reads, so the difference covers only the refused ones. Refused
    // opens are counted too: three reads give at least 3 more, and a helper may open more than
    // once.
    const DWORD opensBefore = KvPeSpoolerCallCount(L"OpenPrinter");
    // The refusal has to last through all three reads below, until KvPeClearSpoolerFailures lifts
    // it.
    ASSERT_EQ(KvPeFailSpoolerCall(L"OpenPrinter", ERROR_ACCESS_DENIED, 0), 0);
    EXPECT_TRUE(CDatReader::GetDriverName(printer.Name()).IsEmpty()) << "a queue that cannot be opened has no driver";
    CStmString none;
    EXPECT_FALSE(CDatReader().GetDatFilePath(printer.Name(), none));
    EXPECT_TRUE(CDatReader().GetPrivateRegString(printer.Name(), driverKey.c_str(), L"ModelID").IsEmpty());
    EXPECT_GE(KvPeSpoolerCallCount(L"OpenPrinter"), opensBefore + 3) << "each read opened through the seam";
    ASSERT_EQ(KvPeClearSpoolerFailures(), 0);
    // The name comes back once opens work again, so the earlier failure was not remembered.
    EXPECT_EQ(std::wstring(CDatReader::GetDriverName(printer.Name()).c_str()), printer.driver);
}

}  // namespace
