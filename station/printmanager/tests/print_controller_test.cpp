// The print controller over real linked queues of the Wine prefix (the standard queues installed
// with the KV470's standard driver and its settings module, the edition-B queues on a driver
// named for this process), the scripted SDK and folders of the test writer moved into the spool folder while the watch runs: printers opened by link id
// (a broken registration reported with its name cut), folders taken over and listed oldest
// first, page gaps, incomplete folders, folders of other printers left alone, folders already
// there at start, printing end to end with the folder deleted at the job's end, cancels, kept
// files, a burst of many folders in few rescans, and the end.
#include "station/printmanager/engine/PrintController.h"

#include "driver/commonutility/hotfolder/testing/HotFolderWriter.h"
#include "layers/driverinstall/driver_install.h"
#include "layers/printer/emu_queue.h"
#include "platform/clock.h"
#include "common/ZULFolders.h"
#include "common/tests/test_files.h"
#include "station/printmanager/tests/pm_test_setup.h"
#include "station/printmanager/tests/scripted_print_sdk.h"
#include "station/printmanager/tests/test_clock.h"
#include "station/sdk/tests/driver_queue.h"
#include "station/stationutil/ZULDriverExLinkUtil.h"
#include "tools/kit/ChildRun.h"
#include "tools/kit/RunDrivers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kv::hotfolder::testing::JobFolderWriter;
using pmtest::ScriptedPrintSdk;

const std::wstring kPid = std::to_wstring(::GetCurrentProcessId());
// The standard driver by its own name: the print manager names it in the DEVMODEs it converts.
const std::wstring kDriver = sdktest::kKv470StandardDriver;
// The edition-B queues' driver, named for this run; deleted at the end of the run, and one an
// earlier run left (it crashed, or was stopped) deleted at the start of the next.
const std::wstring kDriverExBase = L"KV470 PM EX";
const std::wstring kDriverEx = kv::kit::RunDriverName(kDriverExBase);

bool QueueExists(const std::wstring& name)
{
    kv::platform::UniquePrinter printer;
    return OpenPrinterW(const_cast<LPWSTR>(name.c_str()), printer.put(), nullptr) != FALSE;
}

using pmtest::Narrow;

std::wstring Queue(const wchar_t* base) { return std::wstring(L"KV470 pm ") + base + L" " + kPid; }

class PrintController : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The standard queue of the link, and a standard queue of another link, on the KV470's
        // driver with its settings module; the job folders carry the DEVMODE the driver's module
        // gives for the queue, a colour job (the driver offers "no colour adjustment", which the
        // conversion asks for, to colour jobs alone).
        s_driver = std::make_unique<sdktest::Kv470DriverQueue>(true, kDriver);
        ASSERT_TRUE(s_driver->Ok()) << s_driver->Error();
        s_other = std::make_unique<kv::layers::DriverInstall>(
            Queue(L"std other"), kDriver, DosPath(KV_DRIVERDATA_DIR), sdktest::ProgramFolder() + sdktest::kKv470ConfigModule,
            L"TAV470.INI", std::vector<std::wstring>{L"TAV470.DAT"});
        ASSERT_TRUE(s_other->Ok()) << Narrow(s_other->Error());
        const kv::platform::UniqueModule module(::LoadLibraryW(s_driver->SettingsModulePath().c_str()));
        ASSERT_TRUE(module);
        ASSERT_FALSE(sdktest::IsSettingsTap(module.get())) << "the settings-API tap is left in the settings module's place";
        s_devmode = sdktest::ModuleDevmode(module.get(), StdQueue());
        ASSERT_EQ(s_devmode.size(), kPMJobDevModeSize) << "the driver's DEVMODE of the queue";
        auto* dm = reinterpret_cast<DEVMODEW*>(s_devmode.data());
        dm->dmFields |= DM_COLOR;
        dm->dmColor = DMCOLOR_COLOR;
        kv::kit::DeleteDriversOfEndedRuns(kDriverExBase);
        s_driverEx = std::make_unique<kv::kit::RunDriver>(kDriverEx);   // goes after the queues on it
        for (const wchar_t* name : {L"ex", L"ex broken with a long queue name"}) {
            s_queues.push_back(std::make_unique<kv470emu::EmuQueue>(Queue(name), L"", kDriverEx));
            ASSERT_TRUE(s_queues.back()->Ok()) << Narrow(s_queues.back()->Error());
        }
    }
    static void TearDownTestSuite()
    {
        s_queues.clear();
        s_driverEx.reset();
        EXPECT_FALSE(kv::kit::DriverInstalled(kDriverEx)) << "the edition-B queues' driver is deleted at the end";
        s_other.reset();
        s_driver.reset();  // its queue, then the driver
    }
    static std::wstring StdQueue() { return s_driver->QueueName(); }
    static std::wstring DosPath(const char* unixPath)
    {
        std::wstring path = L"Z:";
        for (const char* c = unixPath; *c; ++c) path.push_back(*c == '/' ? L'\\' : static_cast<wchar_t>(*c));
        return path;
    }

    void SetUp() override
    {
        m_useClock.emplace(Clock());
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        m_root = kvtest::TestFolder() + L"\\pc_" + std::wstring(test.begin(), test.end());
        ZULSetFolderRootForTests(m_root);
        pmtest::WriteModuleList(m_root, kDriver, kDriverEx);
        Settings("");
        m_hot = fs::path(m_root) / L"HOT";
        m_spool = m_hot / L"spool";
        fs::create_directories(m_spool);
        ASSERT_TRUE(ZULSetLinkID(StdQueue().c_str(), (L"link-" + kPid).c_str()));
        ASSERT_TRUE(ZULSetLinkID(Queue(L"ex").c_str(), (L"link-" + kPid).c_str()));
        ASSERT_TRUE(ZULSetLinkID(Queue(L"ex broken with a long queue name").c_str(), L"link-nobody"));
        ASSERT_TRUE(ZULSetLinkID(Queue(L"std other").c_str(), (L"other-" + kPid).c_str()));
        m_sdk.SetStatus(0);
        m_sdk.SetAutoComplete(QRM_PRINT_COMPLETE_RESULT_SUCCESS);
    }
    void TearDown() override
    {
        m_sdk.Drain();  // a completion still running sleeps on the test's clock
        m_controller.reset();
        // The controller's threads and the SDK's callbacks take the current clock at each sleep
        // and wait: the test's clock goes only once they are gone.
        m_useClock.reset();
        ZULSetFolderRootForTests(L"");
        std::error_code ignored;
        fs::remove_all(fs::path(m_root), ignored);
    }
    void Settings(const std::string& lines) { pmtest::WriteSettings(m_root, lines); }
    // The clock of every test (see test_clock.h). Kept beyond each test: a thread of the
    // controller may still be inside a sleep as it ends.
    static pmtest::TestClock& Clock()
    {
        static pmtest::TestClock clock;
        return clock;
    }
    // What `write` writes into the hot folder is written while the time is held: the watch's
    // settle after the changes it was told of ends once all of it is there.
    static bool Held(const std::function<bool()>& write)
    {
        Clock().Hold();
        const bool written = write();
        Clock().Release();
        return written;
    }
    static PRINTER_LIST_INFO Printer(const std::wstring& queue)
    {
        PRINTER_LIST_INFO record{};
        lstrcpynW(record.strPrinterName, queue.c_str(), kZULQueueTextChars);
        wchar_t link[kZULQueueTextChars] = {};
        ZULGetLinkID(queue.c_str(), link);
        lstrcpynW(record.strLinkId, link, kZULQueueTextChars);
        return record;
    }
    std::wstring Link() const { return L"link-" + kPid; }
    // The controller started over the EX queues; the printer polled as ready.
    int Start(std::vector<PRINTER_LIST_INFO> printers = {})
    {
        if (printers.empty()) printers = {Printer(Queue(L"ex"))};
        m_printers = printers;
        m_controller = std::make_unique<CPrintController>(
            m_sdk,
            [](const std::wstring&, int, std::vector<PAPER_TYPE_INFO>& list) {
                PAPER_TYPE_INFO glossy{};
                lstrcpynW(glossy.strName, L"Glossy", 260);
                glossy.nId = 230;
                list.push_back(glossy);
                return true;
            },
            [this](const std::wstring& text) {
                std::lock_guard<std::mutex> lock(m_lock);
                m_messages.push_back(text);
            });
        int count = -1;
        const int result = m_controller->Initialize(nullptr, m_printers, m_spool.wstring(), 1033, {}, count);
        if (result == 1)
            for (const std::wstring& link : m_controller->LinkIds())
                m_controller->FindJob(link)->Status().Poll(m_sdk, m_controller->FindJob(link)->SdkPrinter());
        return result == 1 ? count : -1;
    }
    JobFolderWriter& Writer(const std::wstring& link = L"")
    {
        kv::hotfolder::JobInfo info;
        info.docname = L"Doc " + std::to_wstring(m_writers.size());
        info.jobid = static_cast<uint32_t>(100 + m_writers.size());
        info.queuename = Queue(L"ex");
        info.linkid = link.empty() ? Link() : link;
        wchar_t uuid[64];
        swprintf(uuid, 64, L"6f9619ff-8b86-d011-b42d-%012d", static_cast<int>(m_writers.size()));
        m_writers.push_back(std::make_unique<JobFolderWriter>(m_hot, uuid, info));
        m_writers.back()->SetPageSize(8, 4);
        m_writers.back()->SetDevMode(s_devmode);
        return *m_writers.back();
    }
    // Waits while waking the printers, as the main window's one-second timer does: each wake is a
    // second of the clock.
    bool Until(const std::function<bool()>& predicate)
    {
        return m_sdk.WaitFor([&] {
            Clock().Advance(1000);
            if (m_controller) m_controller->DoPrint();
            return predicate();
        });
    }
    // Waits for the predicate while the work moves on: it gives up only when the progress
    // measure stood still for a whole wait (a stall), not because a loaded machine is slow
    // with a burst of thousands of files.
    bool UntilStalled(const std::function<bool()>& predicate, const std::function<size_t()>& progress)
    {
        for (;;) {
            const size_t before = progress();
            if (Until(predicate)) return true;
            if (progress() == before) return false;
        }
    }
    // Prints one job up to its end at the SDK, then delivers the job's completion as the SDK's
    // callback thread does: `inside` runs within the callback, where it switches the status
    // monitor back on (the queue has run empty), before the job's folder is deleted. Returns the
    // folder once the callback is there (empty on a failure, reported).
    fs::path DeliverCompletionInto(std::function<void()> inside)
    {
        m_sdk.SetAutoComplete(-1);
        if (Start() != 1) {
            ADD_FAILURE() << "not started";
            return {};
        }
        JobFolderWriter& w = Writer();
        if (!Held([&] { return w.WriteAll(1); }) || !Until([&] { return m_sdk.Count(L"EndJob 77") == 1; })) {
            ADD_FAILURE() << "the job did not reach its end at the SDK";
            return {};
        }
        {
            // From now on no print pass makes requests (the printer reports an error), so the
            // completion is handled in the callback, not stored for a pass; the pass that ended
            // the job is over once one more has run.
            const auto job = m_controller->FindJob(Link());
            m_sdk.SetStatus(CPrinterStatus::kStatusError);
            job->Status().Poll(m_sdk, job->SdkPrinter());
            const int passes = job->Passes();
            job->Wake();
            if (!m_sdk.WaitFor([&] { return job->Passes() > passes; })) {
                ADD_FAILURE() << "no print pass ran";
                return {};
            }
        }
        m_sdk.SetInformationHook([this, inside](int32_t id, int) {
            if (id != QRM_INFO_ID_STM || m_sdk.Count(L"SetPrinterInformation 106 0") != 1 || m_entered.exchange(true)) return;
            inside();
        });
        QRMPrintCompletionData data{};
        data.Handle = m_sdk.OpenPrinters().front();
        data.nNJobID = 77;
        data.eCompleteObject = 0;
        data.eCompleteResult = QRM_PRINT_COMPLETE_RESULT_SUCCESS;
        m_sdk.DeliverPrint(data);
        if (!m_sdk.WaitFor([&] { return m_entered.load(); })) {
            ADD_FAILURE() << "the completion did not reach the status monitor's switch";
            return {};
        }
        return w.JobFolder();
    }
    std::vector<JOB_FOLDER_INFO> Listed() { return m_controller->JobFolders(Link()); }
    bool Listed(const JobFolderWriter& w, int pages, int end)
    {
        for (const JOB_FOLDER_INFO& i : Listed())
            if (w.JobFolder().wstring() == i.strPath) return i.nPageCount == pages && i.bEndOfDocument == end;
        return false;
    }

    static inline std::unique_ptr<sdktest::Kv470DriverQueue> s_driver;
    static inline std::unique_ptr<kv::layers::DriverInstall> s_other;
    static inline std::vector<uint8_t> s_devmode;
    static inline std::unique_ptr<kv::kit::RunDriver> s_driverEx;
    static inline std::vector<std::unique_ptr<kv470emu::EmuQueue>> s_queues;
    std::wstring m_root;
    fs::path m_hot, m_spool;
    ScriptedPrintSdk m_sdk;
    std::vector<PRINTER_LIST_INFO> m_printers;
    std::optional<kv::platform::ScopedClock> m_useClock;
    std::unique_ptr<CPrintController> m_controller;
    std::vector<std::unique_ptr<JobFolderWriter>> m_writers;
    std::mutex m_lock;
    std::vector<std::wstring> m_messages;
    std::atomic<bool> m_entered{false};
};

// Holds whoever waits on it until it is opened.
class Gate {
public:
    void Wait()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_changed.wait(lock, [&] { return m_open; });
    }
    void Open()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_open = true;
        }
        m_changed.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_open = false;
};

TEST_F(PrintController, OpensTheLinkedQueueAndReportsABrokenRegistrationWithItsNameCut)
{
    ASSERT_EQ(Start({Printer(Queue(L"ex")), Printer(Queue(L"ex broken with a long queue name"))}), 1);
    EXPECT_EQ(m_printers[0].bFound, 1);
    EXPECT_EQ(m_printers[1].bFound, 0);
    EXPECT_EQ(m_sdk.Count(L"OpenPrinterEx " + StdQueue() + L" 7"), 1);
    EXPECT_EQ(m_sdk.Count(L"OpenPrinterEx"), 1);
    ASSERT_EQ(m_messages.size(), 1u);
    const std::wstring shown = Queue(L"ex broken with a long queue name").substr(0, 30) + L"...";
    EXPECT_NE(m_messages[0].find(L"registered for " + shown + L" is not correct"), std::wstring::npos) << Narrow(m_messages[0]);
    EXPECT_EQ(m_controller->PaperTypes().size(), 1u);
    EXPECT_EQ(m_controller->GetPrinterStatus(L"no such link"), 2);
    EXPECT_EQ(m_controller->GetPrinterStatus(Link()), 0);
    std::vector<JOB_LIST_INFO> list;
    EXPECT_EQ(m_controller->GetListJobInfo(L"no such link", list), 0);
    EXPECT_EQ(m_controller->CancelJob(L"no such link", {1}), 0);
    EXPECT_TRUE(m_controller->Monitoring());

    // A printer whose SDK open fails is left out the same way.
    m_controller.reset();
    m_messages.clear();
    m_sdk.Script("OpenPrinterEx", {-1});
    EXPECT_EQ(Start(), 1) << "its link was found";
    EXPECT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(m_controller->LinkIds().empty()) << "no printer served";
}

TEST_F(PrintController, TheBrokenRegistrationTextCutsNamesOver30Characters)
{
    EXPECT_NE(CPrintController::BrokenRegistrationText(std::wstring(30, L'q')).find(L"for " + std::wstring(30, L'q') + L" is"),
              std::wstring::npos);
    EXPECT_NE(CPrintController::BrokenRegistrationText(std::wstring(31, L'q')).find(L"for " + std::wstring(30, L'q') + L"... is"),
              std::wstring::npos);
}

TEST_F(PrintController, AFolderWrittenWhileWatchedPrintsAndIsDeleted)
{
    ASSERT_EQ(Start(), 1);
    JobFolderWriter& w = Writer();
    ASSERT_TRUE(Held([&] { return w.WriteAll(2); }));
    ASSERT_TRUE(Until([&] { return m_sdk.Count(L"EndJob") == 1; })) << "the job was not printed";
    ASSERT_TRUE(Until([&] { return !fs::exists(w.JobFolder()); })) << "the folder is deleted after its job";
    EXPECT_EQ(m_sdk.Count(L"PrintRequest"), 2);
    EXPECT_TRUE(Listed().empty());
    EXPECT_TRUE(Until([&] { return m_controller->GetJobCount() == 0; }));
}

TEST_F(PrintController, APartialFolderWaitsListedUntilItsEndAndAGapHoldsThePageCount)
{
    ASSERT_EQ(Start(), 1);
    JobFolderWriter& w = Writer();
    w.SkipPage(4);
    ASSERT_TRUE(Held([&] {
        bool written = w.Begin() && w.WriteJobInfo() && w.WriteDevMode();
        for (int p = 1; p <= 5; ++p) written = written && w.WritePage(p);
        return written;
    }));
    ASSERT_TRUE(Until([&] { return Listed(w, 3, 0); })) << "pages 1-3 and 5: 3 pages";
    EXPECT_TRUE(fs::exists(w.JobFolder() / L"job.datRN")) << "taken over";
    ASSERT_TRUE(Until([&] { return m_sdk.Count(L"PrintRequest") == 3; }));
    EXPECT_EQ(m_sdk.Count(L"EndJob"), 0) << "no end before jobend.dat";

    // Page 4 arrives as the driver writes a page: into the work folder, then moved in.
    ASSERT_TRUE(Held([&] {
        std::error_code ignored;
        fs::copy_file(w.JobFolder() / L"page0005.bmp", w.WorkFolder() / L"page0004.bmp", ignored);
        fs::rename(w.WorkFolder() / L"page0004.bmp", w.JobFolder() / L"page0004.bmp", ignored);
        return !ignored;
    }));
    ASSERT_TRUE(Until([&] { return m_sdk.Count(L"PrintRequest") == 5; })) << "pages 4 and 5 follow";
    ASSERT_TRUE(Held([&] { return w.End(); }));
    ASSERT_TRUE(Until([&] { return !fs::exists(w.JobFolder()); }));
    EXPECT_EQ(m_sdk.Count(L"EndJob"), 1);
}

TEST_F(PrintController, FoldersOfOtherPrintersAndWithoutLinkIdAreLeftAlone)
{
    ASSERT_EQ(Start(), 1);
    JobFolderWriter& other = Writer(L"other-" + kPid);
    ASSERT_TRUE(Held([&] { return other.WriteAll(1); }));
    JobFolderWriter& mine = Writer();
    ASSERT_TRUE(Held([&] { return mine.WriteAll(1); }));
    ASSERT_TRUE(Until([&] { return !fs::exists(mine.JobFolder()); }));
    EXPECT_TRUE(fs::exists(other.JobFolder() / L"page0001.bmp")) << "untouched";
    EXPECT_EQ(Listed().size(), 0u);
    EXPECT_EQ(m_sdk.Count(L"BeginJob"), 1);
}

TEST_F(PrintController, FoldersAlreadyThereAtStartAreTakenIn)
{
    JobFolderWriter& done = Writer();
    ASSERT_TRUE(done.WriteAll(2));
    JobFolderWriter& partial = Writer();
    ASSERT_TRUE(partial.Begin() && partial.WriteJobInfo() && partial.WriteDevMode() && partial.WritePage(1));
    ASSERT_EQ(Start(), 1);
    ASSERT_TRUE(Until([&] { return !fs::exists(done.JobFolder()); })) << "the complete folder printed";
    EXPECT_TRUE(Listed(partial, 1, 0)) << "the partial one is listed and waits";
    ASSERT_TRUE(Held([&] { return partial.WritePage(2) && partial.End(); }));
    m_controller->AnnounceChange();  // a change inside a folder older than the watch
    ASSERT_TRUE(Until([&] { return !fs::exists(partial.JobFolder()); }));
    EXPECT_EQ(m_sdk.Count(L"PrintRequest"), 4);
}

// Changes inside a folder older than the watch are not reported on every system (Wine): the
// wakes of the printers, as the main window's one-second timer makes them, find its end anyway.
TEST_F(PrintController, AnUnreportedEndOfAListedFolderIsFoundAtTheNextWake)
{
    JobFolderWriter& partial = Writer();
    ASSERT_TRUE(partial.Begin() && partial.WriteJobInfo() && partial.WriteDevMode() && partial.WritePage(1));
    ASSERT_EQ(Start(), 1);
    ASSERT_TRUE(Until([&] { return Listed(partial, 1, 0); })) << "the partial folder is listed and waits";
    ASSERT_TRUE(Held([&] { return partial.WritePage(2) && partial.End(); }));
    ASSERT_TRUE(Until([&] { return !fs::exists(partial.JobFolder()); })) << "its end was found without an announcement";
    EXPECT_EQ(m_sdk.Count(L"PrintRequest"), 2);
    EXPECT_EQ(m_sdk.Count(L"EndJob"), 1);
}

TEST_F(PrintController, CancellingAWaitingJobDeletesItsFolder)
{
    Settings("waittimeout=600\r\nwaitcount=50\r\n");
    ASSERT_EQ(Start(), 1);
    JobFolderWriter& w = Writer();
    ASSERT_TRUE(Held([&] { return w.WriteAll(1); }));
    std::vector<JOB_LIST_INFO> list;
    ASSERT_TRUE(Until([&] {
        list.clear();
        m_controller->GetListJobInfo(Link(), list);
        return list.size() == 1;
    }));
    EXPECT_EQ(m_controller->GetJobCount(), 1);
    EXPECT_EQ(m_controller->CancelJob(Link(), {list[0].nSpoolJobID}), 1);
    EXPECT_FALSE(fs::exists(w.JobFolder()));
    EXPECT_TRUE(Listed().empty());
    EXPECT_EQ(m_sdk.Count(L"BeginJob"), 0);
}

TEST_F(PrintController, KeptFilesStayWhenTheirJobEnds)
{
    Settings("no_del_file=1\r\n");
    ASSERT_EQ(Start(), 1);
    JobFolderWriter& w = Writer();
    ASSERT_TRUE(Held([&] { return w.WriteAll(1); }));
    ASSERT_TRUE(Until([&] { return m_sdk.Count(L"EndJob") == 1 && Listed().empty(); }));
    EXPECT_TRUE(fs::exists(w.JobFolder() / L"job.datRN"));
    EXPECT_TRUE(fs::exists(w.JobFolder() / L"page0001.bmpRN"));
}

TEST_F(PrintController, ABurstOfManyFoldersIsTakenInByFewRescansAndAllPrint)
{
    Settings("no_del_file=0\r\n");
    ASSERT_EQ(Start(), 1);
    const int before = m_controller->Rescans();
    constexpr int kFolders = 100, kPages = 100;
    ASSERT_TRUE(Held([&] {
        bool written = true;
        for (int f = 0; f < kFolders; ++f) {
            JobFolderWriter& w = Writer();
            written = written && w.Begin() && w.WriteJobInfo() && w.WriteDevMode();
        }
        for (int p = 1; p <= kPages; ++p)
            for (auto& w : m_writers) written = written && w->WritePage(p);
        for (auto& w : m_writers) written = written && w->End();
        return written;
    }));
    // Every call the printer makes is progress: the begins of a hundred jobs, each with its
    // DEVMODE converted by the driver's module, take a while on a loaded machine.
    const auto requests = [&] {
        return static_cast<size_t>(m_sdk.Count(L"BeginJob") + m_sdk.Count(L"PrintRequest") + m_sdk.Count(L"EndJob"));
    };
    const auto passes = [&] { return m_controller->FindJob(Link())->Passes(); };
    const int passesBefore = passes();
    ASSERT_TRUE(UntilStalled([&] { return m_sdk.Count(L"EndJob") == kFolders; }, requests))
        << m_sdk.Count(L"EndJob") << " ended, " << m_sdk.Count(L"PrintRequest") << " pages requested, "
        << m_sdk.Count(L"BeginJob") << " begun, " << Listed().size() << " listed, "
        << m_controller->Rescans() - before << " rescans, " << passes() - passesBefore
        << " print passes while waiting";
    const auto entries = [&] {
        std::error_code ignored;
        size_t n = 0;
        for (auto it = fs::recursive_directory_iterator(m_spool, ignored); it != fs::recursive_directory_iterator();
             it.increment(ignored))
            ++n;
        return n;
    };
    ASSERT_TRUE(UntilStalled([&] { return fs::is_empty(m_spool); }, entries)) << "every folder deleted";
    EXPECT_EQ(m_sdk.Count(L"PrintRequest"), kFolders * kPages);
    EXPECT_LT(m_controller->Rescans() - before, kFolders * kPages / 10) << "far fewer rescans than changes";
}

TEST_F(PrintController, CallbacksOfUnknownHandlesAndAfterTheEndDoNothing)
{
    ASSERT_EQ(Start(), 1);
    QRMPrintCompletionData data{};
    data.Handle = reinterpret_cast<void*>(9999);
    CPrintController::PrintCallback(&data);
    QRMFinishInitializeCallbackData init{};
    init.Handle = data.Handle;
    CPrintController::InitializeCallback(&init);
    QRMEventCallbackData event{};
    event.Handle = data.Handle;
    CPrintController::EventCallback(&event);
    const auto job = m_controller->FindJob(Link());
    ASSERT_TRUE(job);
    void* handle = job->SdkPrinter();
    m_controller->Finalize();
    EXPECT_EQ(m_sdk.Count(L"ClosePrinter " + std::to_wstring(reinterpret_cast<intptr_t>(handle))), 1);
    EXPECT_FALSE(m_controller->Monitoring());
    data.Handle = handle;
    CPrintController::PrintCallback(&data);  // nothing is served any more
    EXPECT_EQ(job.use_count(), 1) << "only this test still holds the job";
}

// The end with a job in flight at the SDK (ended there, not yet completed): the printer job stops
// before its SDK printer is closed and makes no call with it afterwards, and the job's folder
// stays for the next start.
TEST_F(PrintController, TheEndWithAJobInFlightMakesNoCallOnTheClosedPrinter)
{
    m_sdk.SetAutoComplete(-1);  // the job stays in flight
    ASSERT_EQ(Start(), 1);
    JobFolderWriter& w = Writer();
    ASSERT_TRUE(Held([&] { return w.WriteAll(1); }));
    ASSERT_TRUE(Until([&] { return m_sdk.Count(L"EndJob 77") == 1; })) << "the job reached its end at the SDK";
    std::wstring close;
    {
        const auto job = m_controller->FindJob(Link());  // not held over the end
        ASSERT_TRUE(job);
        close = L"ClosePrinter " + std::to_wstring(reinterpret_cast<intptr_t>(job->SdkPrinter()));
    }
    m_sdk.TakeCalls();
    m_controller->Finalize();
    const std::vector<std::wstring> calls = m_sdk.TakeCalls();
    const auto closed = std::find(calls.begin(), calls.end(), close);
    ASSERT_NE(closed, calls.end()) << "the SDK printer was closed";
    std::wstring after;
    for (auto it = closed + 1; it != calls.end(); ++it) after += *it + L"; ";
    EXPECT_TRUE(after.empty()) << "calls after the close: " << Narrow(after);
    EXPECT_TRUE(fs::exists(w.JobFolder())) << "the job in flight keeps its folder";
}

// The window's thread ends the controller (the window goes, the program quits) while a job's
// completion runs in the SDK's callback: the end waits for it, and the completion deletes the
// job's folder through a controller that is still there.
TEST_F(PrintController, TheEndWaitsForACompletionRunningInTheCallbackWhichDeletesItsFolder)
{
    Gate gate;
    const fs::path folder = DeliverCompletionInto([&] { gate.Wait(); });
    ASSERT_FALSE(folder.empty());
    std::atomic<bool> ended{false};
    bool folderAtEnd = true;
    std::thread window([&] {
        m_controller.reset();  // its destructor ends it
        folderAtEnd = fs::exists(folder);
        ended = true;
    });
    // Until the end has returned, or serves no callback any more and waits with the completion
    // still held.
    m_sdk.WaitFor([&] {
        return ended || (!CPrintController::ServingCallbacks() && CPrintController::CallbacksRunning() == 1);
    });
    EXPECT_FALSE(ended) << "the controller ended under a completion still running in it";
    gate.Open();
    window.join();
    EXPECT_FALSE(folderAtEnd) << "the completion's folder is deleted before the end returns";
    EXPECT_EQ(CPrintController::CallbacksRunning(), 0);
    EXPECT_FALSE(CPrintController::ServingCallbacks());
    m_sdk.SetInformationHook(nullptr);
}

LRESULT CALLBACK AnswerWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return message == WM_APP ? 47 : ::DefWindowProcW(hwnd, message, wParam, lParam);
}

// A completion that needs the window's thread while that thread ends the controller: what it
// sends to a window of that thread is answered, and the end returns once the completion is done.
TEST_F(PrintController, ACompletionSendingToTheEndingWindowsThreadIsAnswered)
{
    std::atomic<HWND> target{nullptr};
    std::atomic<bool> answered{false};
    const fs::path folder = DeliverCompletionInto([&] {
        m_sdk.WaitFor([&] { return target.load() && !CPrintController::ServingCallbacks(); });
        DWORD_PTR result = 0;
        answered = ::SendMessageTimeoutW(target.load(), WM_APP, 0, 0, SMTO_NORMAL, 120000, &result) && result == 47;
    });
    ASSERT_FALSE(folder.empty());
    bool folderAtEnd = true;
    std::thread window([&] {
        WNDCLASSW cls{};
        cls.lpfnWndProc = AnswerWindowProc;
        cls.hInstance = ::GetModuleHandleW(nullptr);
        cls.lpszClassName = L"KvPrintControllerTestWindow";
        ::RegisterClassW(&cls);
        const HWND hwnd = ::CreateWindowW(cls.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, cls.hInstance, nullptr);
        target = hwnd;
        if (hwnd) m_controller->Finalize();
        folderAtEnd = fs::exists(folder);
        ::DestroyWindow(hwnd);
    });
    window.join();
    EXPECT_TRUE(answered) << "the window's thread did not answer while it ended the controller";
    EXPECT_FALSE(folderAtEnd) << "the completion's folder is deleted before the end returns";
    EXPECT_EQ(CPrintController::CallbacksRunning(), 0);
    m_sdk.SetInformationHook(nullptr);
}

// The edition-B driver an earlier run left, with the queue on it, goes when the next run starts;
// a driver of a run still going stays, and goes with that run's end.
TEST(EditionBDriver, AnEndedRunsDriverAndItsQueueGoWhenTheNextRunStarts)
{
    // The id of a process that has ended: this program run again with no test.
    kv::platform::UniqueHandle child = kv::kit::StartThisProgram(L"--gtest_filter=NoSuite.NoTest");
    ASSERT_TRUE(child);
    const DWORD ended = GetProcessId(child.get());
    ASSERT_EQ(kv::kit::ExitCodeOf(std::move(child), 60000), 0u);
    ASSERT_FALSE(kv::kit::ProcessRuns(ended));
    ASSERT_TRUE(kv::kit::ProcessRuns(GetCurrentProcessId()));
    const std::wstring left = kDriverExBase + L" " + std::to_wstring(ended);
    const std::wstring leftQueue = L"KV470 pm left by " + std::to_wstring(ended);
    {
        kv470emu::EmuQueue crashed(leftQueue, L"", left);
        ASSERT_TRUE(crashed.Ok()) << Narrow(crashed.Error());
        kv::kit::RunDriver ours(kDriverEx);
        kv470emu::EmuQueue going(Queue(L"ex going"), L"", kDriverEx);
        ASSERT_TRUE(going.Ok()) << Narrow(going.Error());
        ASSERT_TRUE(kv::kit::DriverInstalled(left));
        EXPECT_EQ(kv::kit::DeleteDriversOfEndedRuns(kDriverExBase), std::vector<std::wstring>{left});
        EXPECT_FALSE(kv::kit::DriverInstalled(left)) << Narrow(left);
        EXPECT_FALSE(QueueExists(leftQueue)) << "the ended run's queue on it";
        EXPECT_TRUE(kv::kit::DriverInstalled(kDriverEx)) << "this run's driver stays while it runs";
        EXPECT_TRUE(QueueExists(Queue(L"ex going")));
        EXPECT_FALSE(ours.Delete()) << "kept while its queue is there";
    }
    EXPECT_FALSE(kv::kit::DriverInstalled(kDriverEx)) << "deleted after its queue, at the end";
    EXPECT_FALSE(QueueExists(leftQueue));
}

TEST(JobFolderList, OldestFirstAndASameTimeRecordGoesBeforeItsEquals)
{
    auto record = [](const wchar_t* path, WORD second) {
        JOB_FOLDER_INFO i{};
        lstrcpynW(i.strPath, path, 260);
        i.stCreated = SYSTEMTIME{2026, 12, 0, 27, 10, 0, second, 0};
        return i;
    };
    std::vector<JOB_FOLDER_INFO> list;
    for (const auto& r : {record(L"b", 20), record(L"c", 30), record(L"a", 10), record(L"b2", 20), record(L"d", 40),
                          record(L"a2", 10)})
        AddJobInfo(list, r);
    std::vector<std::wstring> order;
    for (const auto& i : list) order.push_back(i.strPath);
    EXPECT_EQ(order, (std::vector<std::wstring>{L"a2", L"a", L"b2", L"b", L"c", L"d"}));
}

}  // namespace
