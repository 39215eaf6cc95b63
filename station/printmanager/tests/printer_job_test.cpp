// A printer job on its own thread over the scripted SDK (completions on the SDK's thread), a
// recording settings accessor, the in-memory spooler for the edition-B queue and folders of the
// test writer: initialisation once and printing only after its success, status 2 and 5 stop
// passes, the batching rule, step results that cancel or retry, completions during a pass,
// failed jobs kept, cancels before and after the begin, the end with jobs queued.
#include "station/printmanager/engine/PrinterJob.h"

#include "driver/commonutility/hotfolder/testing/HotFolderWriter.h"
#include "platform/clock.h"
#include "platform/spooler.h"
#include "common/ZULFolders.h"
#include "common/tests/test_files.h"
#include "station/printmanager/tests/scripted_print_sdk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kv::hotfolder::testing::JobFolderWriter;
using pmtest::ScriptedPrintSdk;
using Calls = std::vector<std::wstring>;

// Time for the batching rule that moves only when the test says so (waits and sleeps of other
// code through the clock return at once and leave it alone).
class StillClock : public kv::platform::ManualClock {
public:
    // The member is atomic because the test thread adds to it while the printer job's thread reads
    // it.
    uint64_t NowMs() override { return now.load(); }
    std::atomic<uint64_t> now{5000000};
};

// Hands the job a plain byte copy of the DEVMODE and, despite its name, keeps no record of the
// calls.
class RecordingAccessor : public CPMYotAccessor {
public:
    DEVMODEW* CreateInnerDevmode(const DEVMODEW* devMode, size_t size) override
    {
        // Exactly size bytes are read from devMode, so the source must be at least that long,
        // driver-private part included. The copy comes from calloc and has to be released with
        // free, not delete.
        void* copy = std::calloc(1, size);
        std::memcpy(copy, devMode, size);
        return static_cast<DEVMODEW*>(copy);
    }
};

// The completion callback routes to the printer job under test, as the controller's does.
std::atomic<CPrinterJob*> g_job{nullptr};
// Guards g_done, which callbacks append to while the test thread reads it; every access takes this
// lock.
std::mutex g_doneLock;
std::vector<std::wstring> g_done;  // folders handed back by completions

// The second route by which a folder comes back: the job calls this itself, while OnCompletion
// gets its folder through the out parameter. Both end in g_done, so a test need not know which
// route was taken.
void Handed(const std::wstring& folder)
{
    std::lock_guard<std::mutex> lock(g_doneLock);
    g_done.push_back(folder);
}

void __cdecl OnCompletion(QRMPrintCompletionData* data)
{
    // The pointer is loaded once, so the value tested is the value used even if the test thread
    // clears g_job in between. With no job set, the completion is dropped.
    CPrinterJob* job = g_job.load();
    if (!job) return;
    std::wstring folder;
    job->NotifyPrintCompletion(*data, folder);
    // An empty folder means there is nothing to hand back with this call: for example a page
    // completion, a failed job, or a completion stored until the running pass has made its
    // requests.
    if (!folder.empty()) {
        std::lock_guard<std::mutex> lock(g_doneLock);
        g_done.push_back(folder);
    }
}

void __stdcall OnInitialize(QRMFinishInitializeCallbackData* data)
{
    if (CPrinterJob* job = g_job.load()) job->NotifyInitializeCompletion(*data);
}

// Fixture that plays the controller and the main window around one printer job. A typical test
// calls Settings(), Create() and Ready(), hands over folders with Hand(), then waits for SDK
// calls, returned folders or posted results. Helpers containing ASSERT only leave themselves on
// failure, so tests wrap them in ASSERT_NO_FATAL_FAILURE.
class PrinterJob : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_useClock.emplace(Clock());
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        m_name = std::wstring(test.begin(), test.end());
        // Names of parameterised tests carry a slash, which would split the path: "Name/0" becomes
        // "Name_0", giving each case a root folder of its own.
        std::replace(m_name.begin(), m_name.end(), L'/', L'_');
        m_root = kvtest::TestFolder() + L"\\pj_" + m_name;
        ZULSetFolderRootForTests(m_root);
        m_hot = fs::path(m_root) / L"HOT";
        fs::create_directories(m_hot / L"spool");
        // Creating the job fails without this queue, as the last test shows with an unknown name.
        m_spooler.AddPrinter(L"KV470 EX");
        // A message-only window is enough: results are posted to it and stay in this thread's
        // queue until Results() fetches them, so no message loop runs. Only the thread that
        // created the window can fetch them.
        m_window = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        // g_done is global and outlives the fixture, so folders of the previous test are dropped
        // here.
        std::lock_guard<std::mutex> lock(g_doneLock);
        g_done.clear();
    }
    void TearDown() override
    {
        // Cleared before the job is destroyed, so that callbacks arriving from now on find no job.
        // The clock and the window go only after the job, which still sleeps on the one and may
        // post to the other while closing.
        g_job = nullptr;
        m_job.reset();  // its close waits for its cancels on the clock
        m_useClock.reset();
        if (m_window) ::DestroyWindow(m_window);
        ZULSetFolderRootForTests(L"");
        std::error_code ignored;
        fs::remove_all(fs::path(m_root), ignored);
        // The results posted as raw pointers belong to the fixture once fetched; a test must not
        // delete them.
        for (PRINT_RESULT_INFO* r : m_results) delete r;
    }
    // The clock of every test: the printer job's sleeps (the close's wait for its cancels) return
    // at once and move the time on. A test that needs time to stand still installs its own on top.
    // Kept beyond each test: a thread of a job may still be inside a sleep as it ends.
    static kv::platform::ManualClock& Clock()
    {
        static kv::platform::ManualClock clock;
        return clock;
    }
    // Writes the batching settings: the time-out in seconds, the count in pages. Tests call it
    // before Create().
    void Settings(int waitTimeout, int waitCount)
    {
        // The path is given relative to the test folder: for a root ending in "pj_Name" the file
        // lands below "pj_Name\ProgramData", inside the root set in SetUp and removed in TearDown.
        kvtest::WriteTestFile(fs::path(m_root).filename().wstring() + L"\\ProgramData\\Quintara\\KV470\\maintenance\\Garroway.cfg",
                              "[config]\r\nwaittimeout=" + std::to_string(waitTimeout) +
                                  "\r\nwaitcount=" + std::to_string(waitCount) + "\r\n");
    }
    // The printer job, opened at the SDK first (so the initialisation completion reaches it).
    void Create()
    {
        void* handle = nullptr;
        ASSERT_EQ(m_sdk.OpenPrinterEx(L"KV470", &handle, nullptr, &OnInitialize, 7), 0);
        PrinterJobParams params;
        params.strExPrinterName = L"KV470 EX";
        params.strLinkId = L"{link}";
        params.strPrinterName = L"KV470";
        params.hSdkPrinter = handle;
        params.hMainWnd = m_window;
        m_job = CPrinterJob::Create(params, m_sdk, &OnCompletion, &Handed, std::make_unique<RecordingAccessor>());
        ASSERT_TRUE(m_job);
        // Callbacks reach the job only from here on; anything delivered during the creation is
        // ignored by the two callback functions.
        g_job = m_job.get();
        // Drops the calls logged while opening and creating, so that tests can compare the
        // complete list of what the passes do.
        m_sdk.TakeCalls();
    }
    // The printer reports status 0, polled as the status dialog does.
    void Ready()
    {
        // Setting the status at the SDK is not enough: the job acts on the value its last poll
        // stored, and until the first poll that is 5, no status.
        m_sdk.SetStatus(0);
        ASSERT_EQ(m_job->Status().Poll(m_sdk, m_job->SdkPrinter()), 0);
    }
    // A job folder of the test writer, taken over as the controller does ("job.dat" as
    // "job.datRN"), and its record.
    JOB_FOLDER_INFO Folder(int pages, bool end, const std::wstring& doc = L"Photo")
    {
        kv::hotfolder::JobInfo info;
        info.docname = doc;
        // The number of writers so far makes the job id and the folder name unique within a test:
        // the first folder gets id 10 and a name ending in twelve zeros, the second id 11 and a
        // name ending in 1.
        info.jobid = static_cast<uint32_t>(10 + m_writers.size());
        info.queuename = L"KV470 EX";
        info.linkid = L"{link}";
        wchar_t uuid[64];
        swprintf(uuid, 64, L"0f8fad5b-d9cb-469f-a165-%012d", static_cast<int>(m_writers.size()));
        auto w = std::make_unique<JobFolderWriter>(m_hot, uuid, info);
        // EXPECT rather than ASSERT, since ASSERT returns without a value and does not compile in
        // a function that returns a record.
        EXPECT_TRUE(w->Begin() && w->WriteJobInfo() && w->WriteDevMode());
        for (int p = 1; p <= pages; ++p) EXPECT_TRUE(w->WritePage(p));
        // Without the end the document stays open: its pages can be requested, but the job is not
        // ended, which keeps it in the queue for the tests that cancel it or count it.
        if (end) {
            EXPECT_TRUE(w->End());
        }
        fs::rename(w->JobFolder() / L"job.dat", w->JobFolder() / L"job.datRN");
        JOB_FOLDER_INFO record{};
        // Copies at most 259 characters and the terminator; a longer path would be cut off
        // silently.
        lstrcpynW(record.strPath, w->JobFolder().wstring().c_str(), 260);
        record.nPageCount = pages;
        record.bEndOfDocument = end ? 1 : 0;
        // The writer is kept for the whole test, and the size of this list supplies the next
        // folder's ids.
        m_writers.push_back(std::move(w));
        return record;
    }
    void Hand(const std::vector<JOB_FOLDER_INFO>& records)
    {
        // The job takes ownership of the vector, so it gets a copy and the caller's records stay
        // usable for later comparisons.
        m_job->AddNewJobInfo(std::make_unique<std::vector<JOB_FOLDER_INFO>>(records));
    }
    // Waits until the pass count passed the value (the job thread runs passes by itself).
    void WaitPasses(int beyond)
    {
        ASSERT_TRUE(m_sdk.WaitFor([&] { return m_job->Passes() > beyond; })) << "no print pass";
    }
    // One pass more, woken as the main window's timer does.
    void Pass()
    {
        // The count is read before the wake; read afterwards, a quick pass could already be
        // included and the wait would ask for one more. A pass already under way may satisfy the
        // wait, so checks that nothing happened call Pass() twice.
        const int before = m_job->Passes();
        m_job->Wake();
        ASSERT_NO_FATAL_FAILURE(WaitPasses(before));
    }
    // Waits while waking the job thread, as the main window's timer does every second.
    bool Until(const std::function<bool()>& predicate)
    {
        // The wake is repeated at each check, so a step that is only retried at a later pass still
        // gets there. The predicate may run many times and has to tolerate it.
        return m_sdk.WaitFor([&] {
            if (m_job) m_job->Wake();
            return predicate();
        });
    }
    bool WaitCall(const std::wstring& prefix, int count = 1)
    {
        // At least the given count is accepted; tests that need an exact number compare Count()
        // afterwards.
        return Until([&] { return m_sdk.Count(prefix) >= count; });
    }
    std::vector<std::wstring> Done()
    {
        std::lock_guard<std::mutex> lock(g_doneLock);
        return g_done;
    }
    // The print results posted to the main window so far.
    std::vector<PRINT_RESULT_INFO*> Results()
    {
        MSG msg;
        // Each message is removed as it is read, so every pointer enters m_results once. The list
        // accumulates, which lets a test poll this repeatedly and still see the earlier results.
        while (::PeekMessageW(&msg, m_window, WM_GARROWAY_PRINT_RESULT, WM_GARROWAY_PRINT_RESULT, PM_REMOVE))
            m_results.push_back(reinterpret_cast<PRINT_RESULT_INFO*>(msg.lParam));
        return m_results;
    }
    std::vector<std::wstring> FailedDocuments()
    {
        std::vector<std::wstring> out;
        // Results without a document name are skipped. The others become text such as "-202
        // Poster", result first.
        for (PRINT_RESULT_INFO* r : Results())
            if (r->strDocumentName[0]) out.push_back(std::to_wstring(r->nResult) + L" " + r->strDocumentName);
        return out;
    }

    std::wstring m_name, m_root;
    fs::path m_hot;
    kv::platform::FakeSpooler m_spooler;
    // Declared after the spooler it refers to, so it is destroyed first.
    kv::platform::ScopedSpooler m_useSpooler{m_spooler};
    ScriptedPrintSdk m_sdk;
    HWND m_window = nullptr;
    std::unique_ptr<CPrinterJob> m_job;
    std::vector<std::unique_ptr<JobFolderWriter>> m_writers;
    std::vector<PRINT_RESULT_INFO*> m_results;
    // Optional because the clock is installed in SetUp and has to be dropped in the middle of
    // TearDown, after the job's close.
    std::optional<kv::platform::ScopedClock> m_useClock;
};

TEST_F(PrinterJob, InitialisesOnceAndPrintsOnlyAfterTheInitialisationSucceeded)
{
    Settings(0, 0);
    ASSERT_NO_FATAL_FAILURE(Create());
    // With -1 the SDK accepts the call but sends no completion, which holds the job in the state
    // between accepted and finished for as long as the test wants.
    m_sdk.SetInitializeResult(-1);  // the completion is delivered by hand below
    const JOB_FOLDER_INFO folder = Folder(2, true);
    Hand({folder});
    ASSERT_TRUE(m_sdk.WaitFor([&] { return m_job->GetJobCount() == 1; }));
    Pass();
    EXPECT_TRUE(m_sdk.Calls().empty()) << "no status yet (5): no initialisation, no request";

    ASSERT_NO_FATAL_FAILURE(Ready());
    Pass();
    EXPECT_EQ(m_sdk.TakeCalls(), Calls{L"InitializePrinter 128"});
    Pass();
    Pass();
    EXPECT_TRUE(m_sdk.TakeCalls().empty()) << "accepted, not yet finished: no second call, no printing";

    QRMFinishInitializeCallbackData failed{};
    failed.Handle = m_job->SdkPrinter();
    failed.Result = 0;
    m_job->NotifyInitializeCompletion(failed);
    Pass();
    EXPECT_EQ(m_sdk.TakeCalls(), Calls{L"InitializePrinter 128"})
        << "an initialisation that ended without success is asked for again at the next pass";
    Pass();
    EXPECT_TRUE(m_sdk.TakeCalls().empty()) << "asked again once, not at every pass while it runs";

    QRMFinishInitializeCallbackData done = failed;
    done.Result = 1;
    // Set before the success is delivered, because printing can start on the job's thread
    // immediately afterwards.
    m_sdk.SetAutoComplete(QRM_PRINT_COMPLETE_RESULT_SUCCESS);
    m_job->NotifyInitializeCompletion(done);
    ASSERT_TRUE(WaitCall(L"SetPrinterInformation 106 0")) << "the status monitor on again once the queue ran empty";
    // The order matters as well as the calls: the monitor goes off after the begin and before the
    // first page, and comes on again only after the end.
    EXPECT_EQ(m_sdk.TakeCalls(), (Calls{L"BeginJob", L"SetPrinterInformation 106 1", L"PrintRequest 77 page0001.bmpRN",
                                        L"PrintRequest 77 page0002.bmpRN", L"EndJob 77", L"SetPrinterInformation 106 0"}));
    ASSERT_TRUE(Until([&] { return !Done().empty(); }));
    EXPECT_EQ(Done(), std::vector<std::wstring>{folder.strPath});
    EXPECT_EQ(m_job->GetJobCount(), 0);
    EXPECT_EQ(m_job->Printing(), 0);
    EXPECT_EQ(m_job->StatusMonitorOff(), 0);
    EXPECT_FALSE(fs::exists(fs::path(folder.strPath) / L"page0001.bmpRN")) << "printed pages deleted";
}

TEST_F(PrinterJob, AFailedInitialisationCallIsRepeatedAtTheNextPass)
{
    Settings(0, 0);
    ASSERT_NO_FATAL_FAILURE(Create());
    ASSERT_NO_FATAL_FAILURE(Ready());
    // Only the first call fails; the next one gets the normal result, and its completion lets the
    // job print. Hence exactly two calls below.
    m_sdk.Script("InitializePrinter", {-1});
    Hand({Folder(1, true)});
    ASSERT_TRUE(WaitCall(L"InitializePrinter"));
    Pass();
    ASSERT_TRUE(WaitCall(L"BeginJob"));
    EXPECT_EQ(m_sdk.Count(L"InitializePrinter"), 2);
}

TEST_F(PrinterJob, StatusErrorOrNoStatusStopsEveryPass)
{
    Settings(0, 0);
    ASSERT_NO_FATAL_FAILURE(Create());
    m_sdk.SetInitializeResult(-1);  // no completion: the calls below stay the pass's own
    Hand({Folder(1, true)});
    for (const int status : {2, 5}) {
        SCOPED_TRACE(status);
        m_sdk.SetStatus(status);
        // The poll itself succeeds; it is the polled status, 2 or 5, that stops the pass.
        ASSERT_EQ(m_job->Status().Poll(m_sdk, m_job->SdkPrinter()), 0);
        Pass();
        Pass();
        EXPECT_TRUE(m_sdk.Calls().empty());
    }
    // The counter-check: the same queued job gets its initialisation as soon as the status is 0,
    // so the silence above came from the status and not from an empty queue.
    ASSERT_NO_FATAL_FAILURE(Ready());
    Pass();
    EXPECT_EQ(m_sdk.TakeCalls(), Calls{L"InitializePrinter 128"});
}

// The batching rule over the clock seam: (time-out, count) and whether a 3-page job waits.
struct BatchCase {
    // The time-out is in seconds and the count in pages, as passed to Settings().
    int timeout, count;
    bool waits;
};

class Batching : public PrinterJob, public ::testing::WithParamInterface<BatchCase> {};

TEST_P(Batching, AThreePageJobWaitsOnlyWhileBothConditionsAreUnmet)
{
    const BatchCase c = GetParam();
    StillClock clock;
    // Local to the test, so it ends before TearDown and the job closes on the fixture's clock,
    // whose time moves on with each sleep.
    kv::platform::ScopedClock useClock(clock);
    Settings(c.timeout, c.count);
    ASSERT_NO_FATAL_FAILURE(Create());
    ASSERT_NO_FATAL_FAILURE(Ready());
    Hand({Folder(3, true)});
    ASSERT_TRUE(WaitCall(L"InitializePrinter"));
    if (!c.waits) {
        EXPECT_TRUE(WaitCall(L"BeginJob"));
        return;
    }
    // Without this, a missing BeginJob could merely mean that the printer was not initialised yet,
    // and the checks below would prove nothing about batching.
    m_sdk.Drain();  // the initialisation completed
    Pass();
    Pass();
    EXPECT_EQ(m_sdk.Count(L"BeginJob"), 0);
    clock.now += 59000;
    Pass();
    Pass();
    EXPECT_EQ(m_sdk.Count(L"BeginJob"), 0) << "59 s: still waiting";
    // 59000 + 1000 = 60000 ms, exactly the time-out of 60 s: reaching the limit is enough, it need
    // not be exceeded.
    clock.now += 1000;
    EXPECT_TRUE(WaitCall(L"BeginJob")) << "60 s after the first page was counted";
}

// Three pages against each pair: with {60, 10} neither 3 >= 10 nor 0 s >= 60 s holds, so the job
// waits. A count of 0 is met by any number of pages and a time-out of 0 has passed at once, so the
// other three print immediately.
INSTANTIATE_TEST_SUITE_P(TimeoutAndCount, Batching,
                         ::testing::Values(BatchCase{60, 10, true}, BatchCase{60, 0, false}, BatchCase{0, 0, false},
                                           BatchCase{0, 10, false}));

TEST_F(PrinterJob, ASecondJobReachingTheWaitCountPrintsAtOnce)
{
    StillClock clock;
    kv::platform::ScopedClock useClock(clock);
    Settings(60, 10);
    ASSERT_NO_FATAL_FAILURE(Create());
    ASSERT_NO_FATAL_FAILURE(Ready());
    Hand({Folder(3, true)});
    ASSERT_TRUE(WaitCall(L"InitializePrinter"));
    m_sdk.Drain();
    Pass();
    Pass();
    EXPECT_EQ(m_sdk.Count(L"BeginJob"), 0);
    // 3 + 7 = 10 pages reaches the count exactly. The clock stands still, so the time-out cannot
    // be what releases the jobs.
    Hand({Folder(7, true)});
    ASSERT_TRUE(WaitCall(L"BeginJob", 2)) << "10 pages queued: both jobs begin";
}

// Step results: the fatal ones cancel the job (it leaves the queue, its folder kept, its
// document reported); others are retried at the next pass.
struct StepCase {
    int result;
    bool fatal;
};

class StepResults : public PrinterJob, public ::testing::WithParamInterface<StepCase> {};

TEST_P(StepResults, ABeginFailureCancelsOrIsRetried)
{
    const StepCase c = GetParam();
    Settings(0, 0);
    ASSERT_NO_FATAL_FAILURE(Create());
    ASSERT_NO_FATAL_FAILURE(Ready());
    // One scripted result: the first begin fails with it, and a second attempt would succeed.
    m_sdk.Script("BeginJob", {c.result});
    const JOB_FOLDER_INFO folder = Folder(1, true, L"Holiday");
    Hand({folder});
    ASSERT_TRUE(WaitCall(L"BeginJob"));
    // Gives the job a further pass in which a retry would show; without it the fatal case could
    // pass merely by being checked too early.
    Pass();
    if (c.fatal) {
        EXPECT_EQ(m_job->GetJobCount(), 0);
        EXPECT_EQ(m_sdk.Count(L"BeginJob"), 1) << "not tried again";
        EXPECT_EQ(FailedDocuments(), std::vector<std::wstring>{std::to_wstring(c.result) + L" Holiday"});
        const auto jobs = m_spooler.Calls(kv::platform::FakeSpooler::Op::SetJob);
        EXPECT_EQ(jobs, 1) << "the spooler job of the edition-B queue is deleted";
        EXPECT_TRUE(fs::exists(folder.strPath)) << "nothing printed: the folder stays";
        EXPECT_TRUE(Done().empty());
    } else {
        ASSERT_TRUE(WaitCall(L"BeginJob", 2)) << "retried";
        EXPECT_EQ(m_job->GetJobCount(), 1);
        EXPECT_TRUE(FailedDocuments().empty());
    }
}

// -202 is fatal while its neighbour -203 is retried, so the fatal results are individual values
// and not a range.
INSTANTIATE_TEST_SUITE_P(Results, StepResults,
                         ::testing::Values(StepCase{-100, true}, StepCase{-200, true}, StepCase{-202, true},
                                           StepCase{-1001, true}, StepCase{-5, false}, StepCase{-203, false}));

TEST_F(PrinterJob, AFatalPageRequestCancelsABegunJobAtTheSdk)
{
    Settings(0, 0);
    ASSERT_NO_FATAL_FAILURE(Create());
    ASSERT_NO_FATAL_FAILURE(Ready());
    // The first page is accepted and the second refused, so the job has begun at the SDK and must
    // be cancelled there, unlike a job whose begin failed.
    m_sdk.Script("PrintRequest", {0, -202});
    Hand({Folder(3, true, L"Poster")});
    ASSERT_TRUE(WaitCall(L"CancelJob 77"));
    ASSERT_TRUE(Until([&] { return !FailedDocuments().empty(); }));
    EXPECT_EQ(FailedDocuments(), std::vector<std::wstring>{L"-202 Poster"});
    EXPECT_EQ(m_job->GetJobCount(), 1) << "a begun job leaves with its completion";
    // The zeroed page id and object kind mark a completion of the whole job rather than of a page.
    QRMPrintCompletionData end{};
    end.nNJobID = 77;
    end.eCompleteResult = QRM_PRINT_COMPLETE_RESULT_CANCEL;
    m_sdk.DeliverPrint(end);
    ASSERT_TRUE(Until([&] { return Done().size() == 1; })) << "a cancel that was asked for hands the folder back";
    EXPECT_EQ(m_job->GetJobCount(), 0);
}

TEST_F(PrinterJob, AJobTheSdkFailedKeepsItsFolderAndPagesAndIsReported)
{
    Settings(0, 0);
    ASSERT_NO_FATAL_FAILURE(Create());
    ASSERT_NO_FATAL_FAILURE(Ready());
    m_sdk.SetAutoComplete(QRM_PRINT_COMPLETE_RESULT_FAILED);
    const JOB_FOLDER_INFO failed = Folder(2, true, L"Failed one");
    Hand({failed});
    ASSERT_TRUE(WaitCall(L"EndJob"));
    ASSERT_TRUE(Until([&] { return m_job->GetJobCount() == 0; }));
    EXPECT_TRUE(Done().empty()) << "not handed back for deletion";
    EXPECT_TRUE(fs::exists(fs::path(failed.strPath) / L"page0001.bmpRN"));
    EXPECT_TRUE(fs::exists(fs::path(failed.strPath) / L"page0002.bmpRN"));
    ASSERT_TRUE(Until([&] { return !FailedDocuments().empty(); }));
    EXPECT_EQ(FailedDocuments(), std::vector<std::wstring>{std::to_wstring(kPrintResultJobFailed) + L" Failed one"});
    EXPECT_EQ(m_job->GetJobCount(), 0);

    // A cancel nobody asked for is a failure too; the next job still prints.
    m_sdk.SetAutoComplete(QRM_PRINT_COMPLETE_RESULT_CANCEL);
    // The same CANCEL result counts as a failure here because no cancel was requested; after a
    // requested one the folder is handed back and nothing is reported.
    Hand({Folder(1, true, L"Dropped")});
    ASSERT_TRUE(WaitCall(L"EndJob", 2));
    // Two, because the results accumulate: the failed job from above and this one.
    EXPECT_TRUE(Until([&] { return FailedDocuments().size() == 2; }));
    EXPECT_TRUE(Done().empty());
}

TEST_F(PrinterJob, CompletionsArrivingDuringAPassAreHandledByThatPassAndNoneIsLost)
{
    Settings(0, 0);
    ASSERT_NO_FATAL_FAILURE(Create());
    ASSERT_NO_FATAL_FAILURE(Ready());
    constexpr int kJobs = 12;
    std::vector<JOB_FOLDER_INFO> folders;
    for (int i = 0; i < kJobs; ++i) folders.push_back(Folder(3, true));
    m_sdk.SetAutoComplete(QRM_PRINT_COMPLETE_RESULT_SUCCESS);
    // Runs inside every page request, 12 jobs of 3 pages, so wakes keep arriving while a pass is
    // busy and its completions come in on the SDK's thread.
    m_sdk.SetRequestHook([&] {
        // Completions of jobs already ended are in flight while this pass requests.
        m_job->Wake();
    });
    Hand(folders);
    ASSERT_TRUE(Until([&] { return Done().size() == static_cast<size_t>(kJobs); }))
        << Done().size() << " of " << kJobs << " folders handed back";
    m_sdk.Drain();
    EXPECT_EQ(m_job->GetJobCount(), 0);
    EXPECT_EQ(m_job->Printing(), 0);
    // The two counts are compared with each other and not with a number: how often the queue runs
    // empty in between depends on timing, but each switching off needs its switching on.
    EXPECT_EQ(m_sdk.Count(L"SetPrinterInformation 106 0"), m_sdk.Count(L"SetPrinterInformation 106 1"));
}

TEST_F(PrinterJob, ACompletionDeliveredInsideARequestIsStoredAndHandledAfterTheRequests)
{
    Settings(0, 0);
    ASSERT_NO_FATAL_FAILURE(Create());
    ASSERT_NO_FATAL_FAILURE(Ready());
    const JOB_FOLDER_INFO first = Folder(1, true, L"First");
    Hand({first});
    // No automatic completion is set, so the first job stays in the queue after its end, waiting
    // for the completions sent below.
    ASSERT_TRUE(WaitCall(L"EndJob 77"));
    // The second job's first request brings the first job's completion, delivered and taken
    // while the pass still makes requests.
    bool delivered = false;
    m_sdk.SetRequestHook([&] {
        if (delivered) return;
        // Set before the deliveries, so later requests skip the hook and the completions are sent
        // once.
        delivered = true;
        QRMPrintCompletionData page{};
        page.Handle = m_job->SdkPrinter();
        page.nNJobID = 77;
        page.nPageID = 101;
        page.eCompleteObject = 1;
        m_sdk.DeliverPrint(page);
        QRMPrintCompletionData job = page;
        job.nPageID = 0;
        job.eCompleteObject = 0;
        m_sdk.DeliverPrint(job);
        // Returns once both completions have been delivered, so the empty list below shows that
        // the job took them and held them back.
        m_sdk.Drain();
        EXPECT_TRUE(Done().empty()) << "stored, not handled, while the pass requests";
    });
    Hand({Folder(2, false, L"Second")});
    ASSERT_TRUE(Until([&] { return Done().size() == 1; }));
    EXPECT_TRUE(delivered);
    EXPECT_EQ(Done().front(), std::wstring(first.strPath));
    // Only the second job is left; its document has no end yet, so it cannot finish.
    EXPECT_EQ(m_job->GetJobCount(), 1);
}

TEST_F(PrinterJob, CancelBeforeTheBeginGivesTheFolderBackAtOnceAfterItAtTheCompletion)
{
    StillClock clock;
    kv::platform::ScopedClock useClock(clock);
    // One page is below the count of 10 and the time stands still, so the job cannot begin by
    // itself.
    Settings(60, 10);  // the job waits: not begun
    ASSERT_NO_FATAL_FAILURE(Create());
    ASSERT_NO_FATAL_FAILURE(Ready());
    const JOB_FOLDER_INFO waiting = Folder(1, true, L"Waiting");
    Hand({waiting});
    ASSERT_TRUE(WaitCall(L"InitializePrinter"));
    m_sdk.Drain();
    Pass();
    Pass();
    std::vector<JOB_LIST_INFO> list;
    ASSERT_EQ(m_job->GetListJobInfo(list), 1);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(std::wstring(list[0].strDocumentName), L"Waiting");
    EXPECT_EQ(list[0].bPrinting, 0);
    std::vector<std::wstring> folders;
    // The return value counts the jobs cancelled: two ids go in, one is known, the result is 1.
    EXPECT_EQ(m_job->CancelJob({list[0].nSpoolJobID, 999}, folders), 1) << "an unknown id is ignored";
    EXPECT_EQ(folders, std::vector<std::wstring>{waiting.strPath});
    EXPECT_EQ(m_job->GetJobCount(), 0);
    EXPECT_EQ(m_spooler.Calls(kv::platform::FakeSpooler::Op::SetJob), 1);
    EXPECT_EQ(m_sdk.Count(L"CancelJob"), 0);

    // Begun: the SDK job is cancelled, the folder comes with the completion.
    const JOB_FOLDER_INFO begun = Folder(10, false, L"Begun");
    Hand({begun});
    ASSERT_TRUE(WaitCall(L"BeginJob"));
    list.clear();
    m_job->GetListJobInfo(list);
    ASSERT_EQ(list.size(), 1u);
    folders.clear();
    EXPECT_EQ(m_job->CancelJob({list[0].nSpoolJobID}, folders), 1);
    // The cancel counts as done, yet no folder is returned: the SDK may still be using the pages
    // until its completion arrives.
    EXPECT_TRUE(folders.empty());
    EXPECT_EQ(m_sdk.Count(L"CancelJob 77"), 1);
    QRMPrintCompletionData end{};
    end.nNJobID = 77;
    end.eCompleteResult = QRM_PRINT_COMPLETE_RESULT_CANCEL;
    m_sdk.DeliverPrint(end);
    ASSERT_TRUE(Until([&] { return !Done().empty(); })) << "a pass may hold the completion until its requests end";
    EXPECT_EQ(Done(), std::vector<std::wstring>{begun.strPath});
    EXPECT_TRUE(FailedDocuments().empty()) << "a cancel that was asked for is no failure";
}

TEST_F(PrinterJob, AFailedCancelReportsFailure)
{
    Settings(0, 0);
    ASSERT_NO_FATAL_FAILURE(Create());
    ASSERT_NO_FATAL_FAILURE(Ready());
    Hand({Folder(5, false)});
    // All five requests are awaited so that the job has certainly begun; a cancel before the begin
    // would not go to the SDK and the scripted failure would not be used.
    ASSERT_TRUE(WaitCall(L"PrintRequest", 5));
    m_sdk.Script("CancelJob", {-1});
    std::vector<JOB_LIST_INFO> list;
    m_job->GetListJobInfo(list);
    ASSERT_EQ(list.size(), 1u);
    std::vector<std::wstring> folders;
    EXPECT_EQ(m_job->CancelJob({list[0].nSpoolJobID}, folders), 0);
    // A job whose cancel was refused stays in the queue, and no folder may be given back for it.
    EXPECT_EQ(m_job->GetJobCount(), 1);
}

TEST_F(PrinterJob, ClosingWithQueuedJobsDeletesTheirSpoolerJobsAndKeepsTheirFolders)
{
    StillClock clock;
    kv::platform::ScopedClock useClock(clock);
    Settings(0, 0);
    ASSERT_NO_FATAL_FAILURE(Create());
    // Ready() is not called, so the status stays at none and neither job can begin: both are still
    // queued at the close.
    const JOB_FOLDER_INFO a = Folder(1, true), b = Folder(2, false);
    Hand({a, b});
    ASSERT_TRUE(m_sdk.WaitFor([&] { return m_job->GetJobCount() == 2; }));
    // Cleared first, as in TearDown, so that no callback finds the job while it is being
    // destroyed.
    g_job = nullptr;
    m_job.reset();
    // One deletion for each of the two queued jobs, whether its document had ended or not.
    EXPECT_EQ(m_spooler.Calls(kv::platform::FakeSpooler::Op::SetJob), 2);
    EXPECT_TRUE(fs::exists(a.strPath));
    EXPECT_TRUE(fs::exists(b.strPath));
    EXPECT_EQ(m_spooler.OpenHandles(), 0u) << "the edition-B queue is closed";
}

TEST_F(PrinterJob, CreationFailsWithoutTheEditionBQueue)
{
    Settings(0, 0);
    PrinterJobParams params;
    params.strExPrinterName = L"No such queue";
    params.strPrinterName = L"KV470";
    // The failure shows as an empty pointer. Only the edition-B name is wrong here; SetUp
    // registered a different queue.
    EXPECT_FALSE(CPrinterJob::Create(params, m_sdk, &OnCompletion, nullptr, std::make_unique<RecordingAccessor>()));
}

}  // namespace
