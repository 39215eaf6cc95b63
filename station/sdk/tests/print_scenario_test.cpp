// Print pipeline scenarios: the paper-mismatch event answered with force print, a page
// callback that prints again, a close from inside a completion callback, and the spooler job
// deletion's hand-shake with the job-delete mutexes.
#include "station/sdk/tests/print_fixture.h"
#include "station/sdk/tests/holder_program.h"

#include "common/ZULErrorTblUtil.h"
#include "common/tests/test_files.h"
#include "station/sdk/QRMDocument.h"
#include "station/sdk/QRMErrors.h"
#include "station/sdk/QRMPrintHelper.h"
#include "station/sdk/QRMPrintProcessor.h"
#include "station/sdk/QRMRequestQueue.h"
#include "station/sdk/QRMRequestStatus.h"
#include "station/sdk/QRMSoftEvent.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

namespace sdktest {

using PrintScenario = SdkPrint;

TEST_F(PrintScenario, PaperMismatchStopsPrintingUntilForcePrint)
{
    KvEmuSetPaper(Emu().c_str(), 2976, 1, 500);  // printer paper 1: driver media 701, the job asks 700
    Open();
    Poll();
    const std::wstring path = WriteImage(MakeImage(6, 6), L"mismatch.bmp");
    uint32_t job = 0, printId = 0;
    ASSERT_EQ(m_printer->BeginJob(1, Devmode(), &job, OnCompletion, nullptr, nullptr), 0);
    ASSERT_EQ(m_printer->PrintRequest(1, job, 0, path.c_str(), nullptr, 1, &printId, nullptr, false, nullptr, nullptr), 0);
    ASSERT_EQ(m_printer->EndJob(1, job), 0);
    ASSERT_TRUE(PollUntil(TYPE_EVENT, 40));
    bool mismatch = false;
    for (const Delivered& d : m_seen) mismatch = mismatch || (d.EventCode() == 25201 && d.Occurred() == 1);
    EXPECT_TRUE(mismatch) << "event 25201 raised";
    Run(6);
    EXPECT_TRUE(RecordedPages().empty()) << "nothing printed while the event waits";
    uint32_t bits = 0;
    EXPECT_NE(m_printer->CheckLock(QRM_LOCK_TARGET_PRINTING, &bits), QRM_LOCK_STATE_OWNS_LOCK)
        << "the printing lock was given back for the paper change";
    ASSERT_EQ(m_printer->ResetEvent(25201, 2), 0);  // force print
    ASSERT_TRUE(RunUntilJobCompletions(1));
    ASSERT_EQ(RecordedPages().size(), 1u);
    EXPECT_EQ(Jobs(m_completions)[0].result, QRM_PRINT_COMPLETE_RESULT_SUCCESS);
}

namespace {
CQRMPrinter* g_printer = nullptr;
uint32_t g_job = 0;
std::wstring g_path;
std::atomic<int> g_reprinted{0};
void __cdecl PrintAgain(QRMPrintCompletionData* d)
{
    OnCompletion(d);
    if (d->eCompleteObject == 1 && g_reprinted.fetch_add(1) == 0) {
        uint32_t id = 0;
        g_printer->PrintRequest(1, g_job, 0, g_path.c_str(), nullptr, 1, &id, nullptr, false, nullptr, nullptr);
        g_printer->EndJob(1, g_job);
    }
}
std::atomic<int> g_closeResult{99};
void __cdecl CloseInside(QRMPrintCompletionData* d)
{
    OnCompletion(d);
    if (d->eCompleteObject == 0) g_closeResult = g_printer->CloseClient(1);
}
}  // namespace

TEST_F(PrintScenario, APageCallbackThatPrintsAgainDoesNotDeadlock)
{
    Open();
    g_printer = m_printer.get();
    g_reprinted = 0;
    g_path = WriteImage(MakeImage(6, 6), L"again.bmp");
    // A 100 mm page, within the document's time-out length (250 mm): the request time-out ends
    // its document while the job is still open, so its completion comes before the job's end,
    // which only the callback asks for. (An A4 page on the roll stays open until the job ends.)
    const std::vector<uint8_t> page = Sized(2100, 1000);
    uint32_t printId = 0;
    ASSERT_EQ(m_printer->BeginJob(1, reinterpret_cast<const DEVMODEW*>(page.data()), &g_job, PrintAgain, nullptr, nullptr), 0);
    ASSERT_EQ(m_printer->PrintRequest(1, g_job, 0, g_path.c_str(), nullptr, 1, &printId, nullptr, false, nullptr, nullptr), 0);
    ASSERT_TRUE(RunUntilJobCompletions(1));
    EXPECT_EQ(Pages(m_completions).size(), 2u) << "the page printed from inside the callback was printed too";
    EXPECT_EQ(RecordedPages().size(), 2u);
}

TEST_F(PrintScenario, ACloseFromInsideACompletionCallbackDoesNotDeadlock)
{
    Open();
    g_printer = m_printer.get();
    g_closeResult = 99;
    const std::wstring path = WriteImage(MakeImage(6, 6), L"close.bmp");
    uint32_t job = 0, printId = 0;
    ASSERT_EQ(m_printer->BeginJob(1, Devmode(), &job, CloseInside, nullptr, nullptr), 0);
    ASSERT_EQ(m_printer->PrintRequest(1, job, 0, path.c_str(), nullptr, 1, &printId, nullptr, false, nullptr, nullptr), 0);
    ASSERT_EQ(m_printer->EndJob(1, job), 0);
    ASSERT_TRUE(RunUntilJobCompletions(1));
    EXPECT_EQ(g_closeResult.load(), 0);
    // The retired processor goes with the next job call from this thread, and printing goes on.
    Register(2);
    uint32_t next = 0;
    ASSERT_EQ(m_printer->BeginJob(2, Devmode(), &next, OnCompletion, nullptr, nullptr), 0);
    ASSERT_EQ(m_printer->PrintRequest(2, next, 0, path.c_str(), nullptr, 1, &printId, nullptr, false, nullptr, nullptr), 0);
    ASSERT_EQ(m_printer->EndJob(2, next), 0);
    ASSERT_TRUE(RunUntilJobCompletions(2));
}

// The spooler job deletion: at once without mutexes; with the standard mutex held (by a program
// of its own) past 5 s the printer is reset, 5 s more pass, then the job goes; with the get-data
// mutex it waits for it.
TEST_F(PrintScenario, JobDeletionWaitsForTheJobDeleteMutexes)
{
    Open();
    HANDLE spooler = m_printer->SpoolerHandle();
    struct Row {
        const char* what;
        int mutex;  // 0 none, 1 standard, 2 get-data
        bool reset;
    };
    const Row rows[] = {{"no mutex", 0, false}, {"standard mutex held", 1, true}, {"get-data mutex held", 2, false}};
    for (const Row& row : rows) {
        DWORD jobId = 0;
        const std::wstring name = L"DELETEME" + std::to_wstring(row.mutex);
        ASSERT_EQ(KvPeAddJob(m_queue.Name().c_str(), name.c_str(), 100, &jobId), KVPE_OK);
        // The mutex is held by a program of its own, as the station's job-deleting helpers hold it.
        std::unique_ptr<HolderProgram> holder;
        if (row.mutex != 0) {
            const std::wstring mutexName = row.mutex == 1 ? QRMJobDeleteMutexName(name) : QRMJobDeleteGetDataMutexName(name);
            holder = std::make_unique<HolderProgram>(L"--mutex \"" + mutexName + L"\"");
            ASSERT_TRUE(holder->Ready()) << row.what;
        }
        const uint32_t mark = Mark();
        std::atomic<bool> done{false};
        bool deleted = false;
        std::thread deleter([&] {
            deleted = CQRMSpoolerUtil::DeleteJob(spooler, m_printer->MachineCtrl(), name, jobId);
            done = true;
        });
        // Time passes in steps; the get-data holder lets go after 2 s.
        for (int i = 0; i < 40 && !done; ++i) {
            if (holder && row.mutex == 2 && i == 4) holder->Release();
            KvPeClockAdvance(500);
            Sleep(2);
        }
        if (holder) holder->Release();
        deleter.join();
        if (holder) {
            EXPECT_EQ(holder->WaitExit(), 0u) << row.what << ": the holder program held the mutex and let it go";
        }
        EXPECT_TRUE(deleted) << row.what;
        KvPeJob left{};
        EXPECT_NE(KvPeFindJob(jobId, &left), KVPE_OK) << row.what << ": the job is gone";
        EXPECT_EQ(ReceivedSince(mark, "rs"), row.reset) << row.what << ": printer reset";
    }
}

}  // namespace sdktest

namespace sdktest {

// Runs until the recording DC has `count` pages (the page is drawn and spooling).
static bool RunUntilDrawn(SdkPrint& t, size_t count)
{
    for (int i = 0; i < 120 && RecordedPages().size() < count; ++i) t.Advance(500);
    return RecordedPages().size() >= count;
}

TEST_F(PrintScenario, ASpoolerJobDeletedByTheUserEndsItsPagesCanceled)
{
    Open();
    const std::wstring path = WriteImage(MakeImage(6, 6), L"direct.bmp");
    uint32_t job = 0, printId = 0;
    ASSERT_EQ(m_printer->BeginJob(1, Devmode(), &job, OnCompletion, nullptr, nullptr), 0);
    ASSERT_EQ(m_printer->PrintRequest(1, job, 0, path.c_str(), nullptr, 1, &printId, nullptr, false, nullptr, nullptr), 0);
    ASSERT_EQ(m_printer->EndJob(1, job), 0);
    ASSERT_TRUE(RunUntilDrawn(*this, 1));
    // The document is in the spooler form's table (not yet ended): a user deletes it.
    KvPeJob spooled{};
    ASSERT_EQ(KvPeGetJob(m_queue.Name().c_str(), 0, &spooled), KVPE_OK);
    EXPECT_EQ(std::wstring(spooled.document), std::wstring(RecordedPages()[0].info.document));
    ASSERT_EQ(KvPeRemoveJob(spooled.id), KVPE_OK);
    ASSERT_TRUE(RunUntilJobCompletions(1));
    ASSERT_EQ(Pages(m_completions).size(), 1u);
    EXPECT_EQ(Pages(m_completions)[0].result, QRM_PRINT_COMPLETE_RESULT_CANCEL);
    EXPECT_EQ(Jobs(m_completions)[0].result, QRM_PRINT_COMPLETE_RESULT_CANCEL);
}

TEST_F(PrintScenario, ACancelWithASpooledPageRetriesTheJobAndEndsCanceled)
{
    Open();
    const std::wstring path = WriteImage(MakeImage(6, 6), L"spooled.bmp");
    // The printer does not start the document: the cancel finds its page still spooled (a
    // page the printer reports printed before the cancel is carried out ends printed).
    KvEmuSetDocumentOutcome(Emu().c_str(), -1, -1, 1);
    uint32_t job = 0, printId = 0;
    ASSERT_EQ(m_printer->BeginJob(1, Devmode(), &job, OnCompletion, nullptr, nullptr), 0);
    ASSERT_EQ(m_printer->PrintRequest(1, job, 0, path.c_str(), nullptr, 1, &printId, nullptr, false, nullptr, nullptr), 0);
    ASSERT_TRUE(RunUntilDrawn(*this, 1));
    const std::wstring first = RecordedPages()[0].info.document;
    ASSERT_EQ(m_printer->CancelJob(1, job), 0);
    ASSERT_EQ(m_printer->EndJob(1, job), 0);
    ASSERT_TRUE(RunUntilJobCompletions(1, 320));
    ASSERT_EQ(Pages(m_completions).size(), 1u);
    EXPECT_EQ(Pages(m_completions)[0].result, QRM_PRINT_COMPLETE_RESULT_CANCEL);
    EXPECT_EQ(Jobs(m_completions)[0].result, QRM_PRINT_COMPLETE_RESULT_CANCEL);
    // The job's retry was announced to the clients (event 11321), and its spooler job is gone.
    bool retry = false;
    for (Delivered& d : TakeDelivered()) m_seen.push_back(std::move(d));
    for (const Delivered& d : m_seen) retry = retry || d.EventCode() == 11321;
    EXPECT_TRUE(retry);
    Run(30);  // the delete thread waits 5 s after the document's forced end
    KvPeJob left{};
    for (DWORD i = 0; KvPeGetJob(m_queue.Name().c_str(), i, &left) == KVPE_OK; ++i)
        EXPECT_NE(std::wstring(left.document), first) << "the canceled document was deleted from the spooler";
    EXPECT_EQ(RecordedPages().size(), 1u) << "the canceled page is not printed again";
}

}  // namespace sdktest

namespace sdktest {

// The request time-out arms when the paper queued behind the page in print (the newest page
// left out) is at most [Document] TimeoutLength (250 mm), or whatever the length while the
// printer has not begun the document: paper that is not being printed never falls below the
// length, and a document waiting for it stayed open for ever. The pages are user-defined:
// 100 mm, 250|251 mm, 100 mm; the driver gives the 100 mm pages the roll's shortest length,
// 127 mm, and the SDK counts what the driver made of them (127 + 250|251 + 127, less the page in
// print and the newest page). The newest page's time-out is 6 x 210 x 127 x 85 / 1000 + 1600 =
// 15201 ms. A printer that prints while the spooler writes takes 30 status polls a picture
// here, so the first picture takes far longer than that time-out.
struct QueuedRow {
    const char* what;
    short middle;            // the middle page's length, 0.1 mm
    bool printWhileSpooling;
    bool closesAtTheTimeOut;  // else it stays open while the first page prints
};

class QueuedPaper : public SdkPrint, public ::testing::WithParamInterface<QueuedRow> {};

TEST_P(QueuedPaper, TheRequestTimeOutArmsByTheQueuedPaperWhileThePrinterPrints)
{
    const QueuedRow row = GetParam();
    ASSERT_EQ(KvEmuSetPrintWhileSpooling(Emu().c_str(), row.printWhileSpooling ? 1 : 0), 0);
    ASSERT_EQ(KvEmuSetDocumentOutcome(Emu().c_str(), 2, -1, row.printWhileSpooling ? 30 : 1), 0);
    KvPeSetDcPageSize(50, 50);
    Open();
    const std::wstring path = WriteImage(MakeImage(4, 4), L"timeout.bmp");
    uint32_t job = 0, printId = 0;
    ASSERT_EQ(m_printer->BeginJob(1, Devmode(), &job, OnCompletion, nullptr, nullptr), 0);
    for (short length : {short(1000), row.middle, short(1000)}) {
        const std::vector<uint8_t> d = Sized(2100, length);
        ASSERT_EQ(m_printer->PrintRequest(1, job, 0, path.c_str(), nullptr, 1, &printId,
                                          reinterpret_cast<const DEVMODEW*>(d.data()), false, nullptr, nullptr),
                  0);
    }
    ASSERT_EQ(m_printer->EndJob(1, job), 0);
    ASSERT_TRUE(RunUntilDrawn(*this, 3));
    const std::vector<RecordedPage> drawn = RecordedPages();
    const short lengths[3] = {1270, row.middle, 1270};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(drawn[i].info.paperSize, DMPAPER_USER) << i;
        EXPECT_EQ(drawn[i].info.paperLength, lengths[i]) << i;
    }
    auto processor = m_printer->PrintProcessor();
    ASSERT_TRUE(processor);
    CQRMDocument* document = processor->RequestQueue()->FindDocument(drawn[2].info.document);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(std::wstring(drawn[0].info.document), std::wstring(drawn[2].info.document)) << "one document";
    const uint64_t drawnAt = KvPeClockNow();
    uint64_t closedAfter = 0;
    for (int i = 0; i < 120 && closedAfter == 0; ++i) {
        if (document->IsClosed()) closedAfter = KvPeClockNow() - drawnAt;
        else Advance(500);
    }
    if (row.closesAtTheTimeOut) {
        ASSERT_NE(closedAfter, 0u) << row.what << ": the document was never closed";
        EXPECT_LE(closedAfter, 15201u + 2000u + 2000u)
            << row.what << ": closed " << closedAfter << " ms after the pages were drawn, not at its time-out";
    } else {
        EXPECT_TRUE(closedAfter == 0 || closedAfter > 30000)
            << row.what << ": closed " << closedAfter << " ms after the pages were drawn, while the first page printed";
    }
    EXPECT_TRUE(RunUntilJobCompletions(1, 480)) << "the job ends";
    ASSERT_EQ(Pages(m_completions).size(), 3u);
    for (const Completion& c : Pages(m_completions)) EXPECT_EQ(c.result, QRM_PRINT_COMPLETE_RESULT_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, QueuedPaper,
    ::testing::Values(QueuedRow{"250 mm queued, printing", 2500, true, true},
                      QueuedRow{"251 mm queued, printing", 2510, true, false},
                      QueuedRow{"251 mm queued, the printer takes the document whole at its end", 2510, false, true}),
    [](const ::testing::TestParamInfo<QueuedRow>& info) {
        return std::string(info.param.middle == 2500 ? "Queued250" : "Queued251") +
               (info.param.printWhileSpooling ? "Printing" : "NotBegun");
    });

}  // namespace sdktest

namespace sdktest {

// Twelve copies of a 10 mm page, which the driver makes the roll's shortest, 127 mm: with a
// [Document] TimeoutLength that lets the request time-out arm over ten of them (1300 mm), the
// spooler's ten pages stop new printing steps and the other two print after them.
TEST_F(PrintScenario, TenSpooledPagesStopNewStepsAndTheRestPrintAfterThem)
{
    for (const wchar_t* file : {L"ProgramFiles\\Quintara\\KV470\\x64\\Ashgrove.dll.ini",
                                L"ProgramFiles\\Quintara\\KV470\\x86\\Ashgrove.dll.ini"})
        kvtest::WriteTestFile(file, "[Document]\r\nTimeoutLength=1300\r\n");
    KvPeSetDcPageSize(20, 20);
    Open();
    const std::wstring path = WriteImage(MakeImage(4, 4), L"ten.bmp");
    const std::vector<uint8_t> shortPage = Sized(2100, 100);  // 10 mm
    uint32_t job = 0, printId = 0;
    ASSERT_EQ(m_printer->BeginJob(1, reinterpret_cast<const DEVMODEW*>(shortPage.data()), &job, OnCompletion, nullptr,
                                  nullptr),
              0);
    ASSERT_EQ(m_printer->PrintRequest(1, job, 0, path.c_str(), nullptr, 12, &printId, nullptr, false, nullptr, nullptr), 0);
    ASSERT_EQ(m_printer->EndJob(1, job), 0);
    // The pages in the spooler (drawn, not yet printed) never pass ten; a page the printer has
    // printed leaves them before its completion is delivered, so an eleventh may be drawn
    // before the first completion arrives.
    size_t mostDrawnBeforeAnEnd = 0;
    uint32_t mostInSpooler = 0;
    for (int i = 0; i < 200 && Pages(m_completions).empty(); ++i) {
        Advance(500);
        QRMPrintingInformation counts{};
        ASSERT_EQ(m_printer->GetPrintingInformation(1, &counts), 0);
        mostInSpooler = std::max(mostInSpooler, counts.nInSpooler);
        for (Completion& c : TakeCompletions()) m_completions.push_back(c);
        if (Pages(m_completions).empty()) mostDrawnBeforeAnEnd = std::max(mostDrawnBeforeAnEnd, RecordedPages().size());
    }
    EXPECT_EQ(mostInSpooler, 10u) << "ten pages in the spooler stop new steps";
    EXPECT_GE(mostDrawnBeforeAnEnd, 10u);
    EXPECT_LE(mostDrawnBeforeAnEnd, 11u);
    ASSERT_TRUE(RunUntilJobCompletions(1, 300));
    EXPECT_EQ(Pages(m_completions).size(), 12u);
    for (const Completion& c : Pages(m_completions)) EXPECT_EQ(c.result, QRM_PRINT_COMPLETE_RESULT_SUCCESS);
    const std::vector<RecordedPage> pages = RecordedPages();
    ASSERT_EQ(pages.size(), 12u);
    EXPECT_NE(std::wstring(pages[0].info.document), std::wstring(pages[11].info.document)) << "two documents";
    for (const RecordedPage& page : pages) EXPECT_EQ(page.info.paperLength, 1270) << "the roll's shortest page";
}

}  // namespace sdktest

namespace sdktest {

// The request time-out counts on the 32-bit tick. The driver's A4 page's time-out is
// 6 x 210 x 297 x 85 / 1000 + 1600 = 33408 ms; the document is armed by the monitoring pass 6 s
// after the job's end. Started 6 s before the wrap, that pass arms it with the tick 0 itself (an
// arm stored as tick 1 in its place closed the document in the same pass: 0 - 1 is 49.7 days);
// started 8 s before, the time-out runs across the wrap. Either way the document closes at the
// first monitoring pass (every 2 s) after its time-out has run out from the arm, neither at once
// nor never.
struct WrapRow {
    const char* what;
    uint64_t startBeforeWrapMs;
    bool armedOnTheWrap;
};

class TickWrap : public SdkPrint, public ::testing::WithParamInterface<WrapRow> {};

TEST_P(TickWrap, TheRequestTimeOutRunsFromItsArm)
{
    const WrapRow row = GetParam();
    ASSERT_EQ(KvPeClockStep(0x100000000ull - row.startBeforeWrapMs), KVPE_OK);
    Open();
    const std::wstring path = WriteImage(MakeImage(4, 4), L"wrap.bmp");
    uint32_t job = 0, printId = 0;
    ASSERT_EQ(m_printer->BeginJob(1, Devmode(), &job, OnCompletion, nullptr, nullptr), 0);
    ASSERT_EQ(m_printer->PrintRequest(1, job, 0, path.c_str(), nullptr, 1, &printId, nullptr, false, nullptr, nullptr), 0);
    ASSERT_EQ(m_printer->EndJob(1, job), 0);
    ASSERT_TRUE(RunUntilDrawn(*this, 1));
    auto processor = m_printer->PrintProcessor();
    ASSERT_TRUE(processor);
    CQRMDocument* document = processor->RequestQueue()->FindDocument(RecordedPages()[0].info.document);
    ASSERT_NE(document, nullptr);
    // Time passes a step at a time until a monitoring pass arms the time-out.
    for (int i = 0; i < 80 && !document->IsRequestProcessTickArmed(); ++i) Advance(250);
    ASSERT_TRUE(document->IsRequestProcessTickArmed()) << "the time-out was never armed";
    const uint32_t tick = document->GetRequestProcessTick();
    // The clock's own time of the arm (the tick is its low 32 bits).
    const uint64_t now = KvPeClockNow();
    const uint64_t armedAt = now - static_cast<uint32_t>(static_cast<uint32_t>(now) - tick);
    const uint32_t timeout = static_cast<uint32_t>(document->RequestTimeout());
    EXPECT_EQ(timeout, 33408u) << "the page's time-out";
    if (row.armedOnTheWrap) {
        ASSERT_EQ(armedAt, 0x100000000ull) << "armed on the wrap itself, tick 0";
    } else {
        ASSERT_LT(armedAt, 0x100000000ull) << "armed before the wrap";
        ASSERT_GE(armedAt + timeout, 0x100000000ull) << "the time-out runs across the wrap";
    }
    uint64_t closedAt = 0;
    for (int i = 0; i < 240 && closedAt == 0; ++i) {
        if (document->IsClosed()) closedAt = KvPeClockNow();
        else Advance(250);
    }
    ASSERT_NE(closedAt, 0u) << "the document was never closed";
    EXPECT_GT(closedAt - armedAt, timeout) << "closed before its time-out ran out (" << closedAt - armedAt << " ms)";
    EXPECT_LE(closedAt - armedAt, timeout + 2000u) << "closed later than the first monitoring pass after it";
    EXPECT_TRUE(RunUntilJobCompletions(1));
}

INSTANTIATE_TEST_SUITE_P(Ticks, TickWrap,
                         ::testing::Values(WrapRow{"armed on the wrap", 6000, true},
                                           WrapRow{"armed 2 s before the wrap", 8000, false}),
                         [](const ::testing::TestParamInfo<WrapRow>& info) {
                             return info.param.armedOnTheWrap ? "ArmedOnTheWrap" : "ArmedBeforeTheWrap";
                         });

}  // namespace sdktest

namespace sdktest {

// The printer's errors whose error-table entry names an automatic recovery for the driver:
// 21304 (the paper cover, AutoRecoveryForDriver=1: job abort) and 21305 (the roll paper,
// AutoRecoveryForDriver=2: job retry).
class PrintRecovery : public SdkPrint {
protected:
    void UseErrorTable()
    {
        m_errors.SetTablePath(kvtest::WriteTestFile(L"ErrorTable.ini", Fixture("ErrorTable.ini")));
        m_printer->SetErrorTable(&m_errors);
    }
    void TearDown() override
    {
        if (m_printer) m_printer->SetErrorTable(nullptr);
        SdkPrint::TearDown();
    }
    // A page of a new job of handle 1, its job ended.
    uint32_t PrintOne(const std::wstring& path)
    {
        uint32_t job = 0, printId = 0;
        EXPECT_EQ(m_printer->BeginJob(1, Devmode(), &job, OnCompletion, nullptr, nullptr), 0);
        EXPECT_EQ(m_printer->PrintRequest(1, job, 0, path.c_str(), nullptr, 1, &printId, nullptr, false, nullptr, nullptr),
                  0);
        EXPECT_EQ(m_printer->EndJob(1, job), 0);
        return job;
    }
    CZULErrorTblUtil m_errors;
};

TEST_F(PrintRecovery, AnAbortErrorEndsTheSpooledPageFailedAndNewJobsFailWhileItStands)
{
    Open();
    UseErrorTable();
    const std::wstring path = WriteImage(MakeImage(6, 6), L"abort.bmp");
    KvEmuSetDocumentOutcome(Emu().c_str(), -1, -1, 1);  // the printer does not start the document
    PrintOne(path);
    ASSERT_TRUE(RunUntilDrawn(*this, 1));
    KvEmuSetError(Emu().c_str(), 0x02);
    KvEmuSetState(Emu().c_str(), KVEMU_ERROR);
    ASSERT_TRUE(RunUntilJobCompletions(1));
    ASSERT_EQ(Pages(m_completions).size(), 1u);
    EXPECT_EQ(Pages(m_completions)[0].result, QRM_PRINT_COMPLETE_RESULT_FAILED);
    EXPECT_EQ(Jobs(m_completions)[0].result, QRM_PRINT_COMPLETE_RESULT_FAILED);
    Run(30);  // the delete thread waits 5 s after the document's forced end
    EXPECT_EQ(KvPeJobCount(m_queue.Name().c_str()), 0u) << "the aborted document was deleted from the spooler";
    // While the error stands a new job starts in error: its page fails without being drawn.
    PrintOne(path);
    ASSERT_TRUE(RunUntilJobCompletions(2));
    ASSERT_EQ(Pages(m_completions).size(), 2u);
    EXPECT_EQ(Pages(m_completions)[1].result, QRM_PRINT_COMPLETE_RESULT_FAILED);
    EXPECT_EQ(Jobs(m_completions)[1].result, QRM_PRINT_COMPLETE_RESULT_FAILED);
    EXPECT_EQ(RecordedPages().size(), 1u);
    // Once the printer is out of the error, jobs print again.
    KvEmuSetDocumentOutcome(Emu().c_str(), 2, -1, 1);
    KvEmuSetState(Emu().c_str(), KVEMU_IDLE);
    Poll();
    PrintOne(path);
    ASSERT_TRUE(RunUntilJobCompletions(3));
    EXPECT_EQ(Jobs(m_completions)[2].result, QRM_PRINT_COMPLETE_RESULT_SUCCESS);
    EXPECT_EQ(RecordedPages().size(), 2u);
}

TEST_F(PrintRecovery, ARetryErrorPrintsTheSpooledPageAgainInANewDocument)
{
    Open();
    UseErrorTable();
    const std::wstring path = WriteImage(MakeImage(6, 6), L"retry.bmp");
    KvEmuSetDocumentOutcome(Emu().c_str(), -1, -1, 1);
    PrintOne(path);
    ASSERT_TRUE(RunUntilDrawn(*this, 1));
    const std::wstring first = RecordedPages()[0].info.document;
    KvEmuSetError(Emu().c_str(), 0x25);
    KvEmuSetState(Emu().c_str(), KVEMU_ERROR);
    Run(30);
    EXPECT_TRUE(TakeCompletions().empty()) << "a retried page does not end";
    KvPeJob left{};
    for (DWORD i = 0; KvPeGetJob(m_queue.Name().c_str(), i, &left) == KVPE_OK; ++i)
        EXPECT_NE(std::wstring(left.document), first) << "the retried document left the spooler";
    // The printer recovers: the page is drawn again under a new document and prints.
    KvEmuSetDocumentOutcome(Emu().c_str(), 2, -1, 1);
    KvEmuSetState(Emu().c_str(), KVEMU_IDLE);
    ASSERT_TRUE(RunUntilJobCompletions(1, 320));
    ASSERT_EQ(Pages(m_completions).size(), 1u);
    EXPECT_EQ(Pages(m_completions)[0].result, QRM_PRINT_COMPLETE_RESULT_SUCCESS);
    EXPECT_EQ(Jobs(m_completions)[0].result, QRM_PRINT_COMPLETE_RESULT_SUCCESS);
    const std::vector<RecordedPage> pages = RecordedPages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_NE(std::wstring(pages[1].info.document), first) << "printed again under a new name";
}

TEST_F(PrintScenario, PaperMismatchAnsweredOkWaitsUntilThePaperIsChanged)
{
    KvEmuSetPaper(Emu().c_str(), 2976, 1, 500);  // media 701 loaded, the job asks 700
    Open();
    Poll();
    const std::wstring path = WriteImage(MakeImage(6, 6), L"mismatch_ok.bmp");
    uint32_t job = 0, printId = 0;
    ASSERT_EQ(m_printer->BeginJob(1, Devmode(), &job, OnCompletion, nullptr, nullptr), 0);
    ASSERT_EQ(m_printer->PrintRequest(1, job, 0, path.c_str(), nullptr, 1, &printId, nullptr, false, nullptr, nullptr), 0);
    ASSERT_EQ(m_printer->EndJob(1, job), 0);
    ASSERT_TRUE(PollUntil(TYPE_EVENT, 40));
    ASSERT_EQ(m_printer->ResetEvent(25201, 1), 0);  // OK: the user goes to change the paper
    Run(10);
    EXPECT_TRUE(RecordedPages().empty()) << "OK does not print on the wrong paper";
    for (Delivered& d : TakeDelivered()) m_seen.push_back(std::move(d));
    int raised = 0;
    for (const Delivered& d : m_seen) raised += d.EventCode() == 25201 && d.Occurred() == 1;
    EXPECT_GE(raised, 2) << "the mismatch is reported again while the paper stays wrong";
    KvEmuSetPaper(Emu().c_str(), 2976, 0, 500);  // the user loads media 700
    bool answered = false;
    for (int i = 0; i < 20 && !answered; ++i) {
        Poll();
        answered = m_printer->ResetEvent(25201, 1) == 0;
    }
    ASSERT_TRUE(RunUntilJobCompletions(1));
    ASSERT_EQ(RecordedPages().size(), 1u);
    EXPECT_EQ(Jobs(m_completions)[0].result, QRM_PRINT_COMPLETE_RESULT_SUCCESS);
}

// Notified jobs leave the queue only at the garbage collection of every sixth monitoring cycle.
TEST_F(PrintScenario, NotifiedJobsAreCollectedEverySixthMonitoringCycle)
{
    Open();
    const std::wstring path = WriteImage(MakeImage(6, 6), L"collect.bmp");
    std::vector<uint32_t> collectedAt;
    for (int round = 0; round < 2; ++round) {
        uint32_t job = 0, printId = 0;
        ASSERT_EQ(m_printer->BeginJob(1, Devmode(), &job, OnCompletion, nullptr, nullptr), 0);
        ASSERT_EQ(m_printer->PrintRequest(1, job, 0, path.c_str(), nullptr, 1, &printId, nullptr, false, nullptr, nullptr),
                  0);
        ASSERT_EQ(m_printer->EndJob(1, job), 0);
        auto processor = m_printer->PrintProcessor();
        ASSERT_TRUE(processor);
        ASSERT_GT(processor->RequestNQueue()->Count(), 0u);
        // Half-second steps (a monitoring cycle every 2 s) until the notification job is gone.
        for (int i = 0; i < 200 && processor->RequestNQueue()->Count() != 0; ++i) {
            Advance(500);
            for (Completion& c : TakeCompletions()) m_completions.push_back(c);
        }
        ASSERT_EQ(processor->RequestNQueue()->Count(), 0u);
        ASSERT_EQ(Jobs(m_completions).size(), static_cast<size_t>(round + 1)) << "collected after its completion";
        // The print job itself stays for pages of a later notification job to join (it ends
        // with an incompatible job).
        EXPECT_EQ(processor->RequestQueue()->Count(), 1u);
        collectedAt.push_back(processor->MonitorCycles());
    }
    for (uint32_t cycles : collectedAt) EXPECT_EQ(cycles % 6, 0u) << "collected after cycle " << cycles;
    EXPECT_GT(collectedAt[1], collectedAt[0]);
}

// The spool-size check of a document: a spooler job of exactly [spoolfile] SizeWarning bytes keeps
// its document open; one byte more closes it, and the next page goes to a new document.
TEST_F(PrintScenario, ASpoolSizeOneByteOverTheWarningClosesTheDocument)
{
    for (DWORD over : {0u, 1u}) {
        SCOPED_TRACE(over);
        TearDown();
        SetUp();
        m_completions.clear();
        const std::string settings = "[Job]\r\nTimeout=30\r\n[spoolfile]\r\nAlwaysCheck=1\r\nSizeWarning=1000\r\n";
        kvtest::WriteTestFile(L"ProgramFiles\\Quintara\\KV470\\x64\\Ashgrove.dll.ini", settings);
        kvtest::WriteTestFile(L"ProgramFiles\\Quintara\\KV470\\x86\\Ashgrove.dll.ini", settings);
        KvEmuSetDocumentOutcome(Emu().c_str(), -1, -1, 1);  // documents wait in the spooler
        Open();
        ASSERT_EQ(m_printer->SpoolSizeWarning(), 1000u);
        const std::wstring path = WriteImage(MakeImage(6, 6), L"spoolsize.bmp");
        uint32_t job = 0, printId = 0;
        ASSERT_EQ(m_printer->BeginJob(1, Devmode(), &job, OnCompletion, nullptr, nullptr), 0);
        ASSERT_EQ(m_printer->PrintRequest(1, job, 0, path.c_str(), nullptr, 1, &printId, nullptr, false, nullptr, nullptr),
                  0);
        ASSERT_TRUE(RunUntilDrawn(*this, 1));
        KvPeJob spooled{};
        ASSERT_EQ(KvPeGetJob(m_queue.Name().c_str(), 0, &spooled), KVPE_OK);
        ASSERT_EQ(KvPeSetJobTotalBytes(spooled.id, 1000 + over), KVPE_OK);
        Run(4);  // the size arrives as a job notification; a printing cycle checks it
        ASSERT_EQ(m_printer->PrintRequest(1, job, 0, path.c_str(), nullptr, 1, &printId, nullptr, false, nullptr, nullptr),
                  0);
        ASSERT_TRUE(RunUntilDrawn(*this, 2));
        const std::vector<RecordedPage> pages = RecordedPages();
        if (over)
            EXPECT_NE(std::wstring(pages[1].info.document), std::wstring(pages[0].info.document))
                << "one byte over: the document was closed, the next page starts a new one";
        else
            EXPECT_EQ(std::wstring(pages[1].info.document), std::wstring(pages[0].info.document))
                << "at the warning size the document stays open";
        m_printer->CancelJob(1, job);
        m_printer->EndJob(1, job);
        RunUntilJobCompletions(1, 320);
        ClearSpoolerJobs();
    }
}

}  // namespace sdktest

namespace sdktest {

// A printer in error (state 2) or offline (state 5) takes no new printing step: nothing is drawn
// until it is back, then the page prints. Offline with open flags 3 lasts until the
// communication event 35101 is answered.
TEST_F(PrintScenario, APrinterInErrorOrOfflineTakesNoNewStep)
{
    struct Row {
        const char* what;
        void (*stop)(const std::string& emu);
        void (*resume)(PrintScenario& t);
        int32_t state;
    };
    const Row rows[] = {
        {"error",
         [](const std::string& emu) {
             KvEmuSetError(emu.c_str(), 0x04);
             KvEmuSetState(emu.c_str(), KVEMU_ERROR);
         },
         [](PrintScenario& t) { KvEmuSetState(t.Emu().c_str(), KVEMU_IDLE); }, QRM_PRINTER_STATUS_ERROR},
        {"offline",
         [](const std::string& emu) { KvEmuQueueFault(emu.c_str(), KVEMU_FAULT_DISCONNECTED, 0, 0, 0, 0); },
         [](PrintScenario& t) {
             KvEmuClearFaults(t.Emu().c_str());
             t.Poll();
             EXPECT_EQ(t.m_printer->ResetEvent(35101, 1), 0);
         },
         QRM_PRINTER_STATUS_OFFLINE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        m_completions.clear();
        Open();
        row.stop(Emu());
        Poll();
        ASSERT_EQ(State(), row.state);
        const std::wstring path = WriteImage(MakeImage(6, 6), L"stopped.bmp");
        uint32_t job = 0, printId = 0;
        ASSERT_EQ(m_printer->BeginJob(1, Devmode(), &job, OnCompletion, nullptr, nullptr), 0);
        ASSERT_EQ(m_printer->PrintRequest(1, job, 0, path.c_str(), nullptr, 1, &printId, nullptr, false, nullptr, nullptr),
                  0);
        ASSERT_EQ(m_printer->EndJob(1, job), 0);
        Run(12);
        EXPECT_TRUE(RecordedPages().empty()) << "no page drawn";
        EXPECT_TRUE(m_completions.empty());
        row.resume(*this);
        ASSERT_TRUE(RunUntilJobCompletions(1));
        EXPECT_EQ(RecordedPages().size(), 1u);
        EXPECT_EQ(Jobs(m_completions)[0].result, QRM_PRINT_COMPLETE_RESULT_SUCCESS);
    }
}

}  // namespace sdktest
