// The job-progress meter over the job-progress module stand-in and the fake spooler, on the test
// clock (the meter's one-second pauses pass at once); its messages reach a window of the test
// thread.
#include "driver/statusmonitor/acquisition/ProgressMeter.h"
#include "driver/statusmonitor/acquisition/ProgressModule.h"

#include "driver/statusmonitor/acquisition/tests/fake_jobs.h"
#include "layers/companions/jobprogress/jobprogress_control.h"
#include "platform/clock.h"
#include "platform/spooler.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using kv::platform::FakeSpooler;

// In milliseconds and for one wait, not for a whole test. It turns a worker that never ends into a
// failed assertion instead of a hang.
constexpr DWORD kBound = 20000;  // real-time bound of every wait; never reached when all is well

// A window procedure is a plain function without access to the fixture, so the messages and the
// hook are globals. SetUp resets both for each test.
std::vector<std::pair<UINT, LPARAM>> g_messages;
std::function<void(UINT, LPARAM)> g_onMessage;

// Takes in the meter's messages as one range, so it relies on their numbers lying between these
// two constants. The message is recorded before the hook runs.
LRESULT CALLBACK NoticeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= WM_PROGRESSIF_STATUS && message <= WM_PRINT_NOTIFY) {
        g_messages.emplace_back(message, lParam);
        if (g_onMessage) g_onMessage(message, lParam);
        return 0;
    }
    // Everything else must get the default handling; answering 0 to WM_NCCREATE, for instance,
    // would make CreateWindowW fail.
    return DefWindowProcW(window, message, wParam, lParam);
}

// Runs a meter whose worker thread reads the scripted jobs of the module, while the test thread
// owns the window that gets the notices. A test adds a job to the spooler and the module, starts
// the meter, adds the job there and pumps messages until the expected state is reached. What the
// worker asked of the module is read back from the module's log.
class ProgressMeter : public testing::Test {
protected:
    void SetUp() override {
        spooler.AddPrinter(queue);
        // Loaded from the path the class itself gives for the local module. Windows keeps one copy
        // per process, so the control functions act on the same state that the meter's calls
        // reach.
        m_module = LoadLibraryW(CProgressModule::LocalModulePath(kProgressModuleDefault));
        ASSERT_NE(m_module, nullptr);
        Control<PFN_KvJobProgressReset>("KvJobProgressReset")();
        WNDCLASSW wc{};
        wc.lpfnWndProc = NoticeProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"KvProgressNotice";
        // The result is not checked: from the second test on the class is already registered, and
        // the window can be created all the same.
        RegisterClassW(&wc);
        // A message-only window: it is never shown and gets only what is sent or posted to it.
        m_window = CreateWindowW(L"KvProgressNotice", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        ASSERT_NE(m_window, nullptr);
        g_messages.clear();
        g_onMessage = nullptr;
    }
    void TearDown() override {
        // The hook captures locals of the test body, which are gone by now, so it is removed
        // before DestroyWindow can bring further messages.
        g_onMessage = nullptr;
        // TearDown runs even when SetUp stopped at a failed assertion, so either handle may still
        // be null.
        if (m_window != nullptr) DestroyWindow(m_window);
        if (m_module != nullptr) FreeLibrary(m_module);
    }

    template <class Fn>
    Fn Control(const char* name) const {
        // Nothing checks that Fn fits the name; the two must be given as a matching pair.
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(m_module, name)));
    }
    std::string Log() const {
        // The first call, without a buffer, only asks for the length; one character is added for
        // the terminating zero.
        std::vector<char> text(static_cast<size_t>(Control<PFN_KvJobProgressLog>("KvJobProgressLog")(nullptr, 0)) + 1);
        Control<PFN_KvJobProgressLog>("KvJobProgressLog")(text.data(), static_cast<int>(text.size()));
        return text.data();
    }
    static int Count(const std::string& text, const std::string& line) {
        int n = 0;
        // The search goes on one character after each hit, so a line that repeats directly is
        // counted each time.
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
        return n;
    }
    // A spooler job of the queue, and the module's job of the same id.
    KvJobProgressJob Job(DWORD identId, DWORD passes, const wchar_t* datatype = L"RAW") {
        // The spooler gives out the id and the module's job takes it over, which lets the meter
        // find both by the same number. The record is only returned here; the test may still
        // change it before Add.
        const DWORD id = stmtest::AddFakeJob(spooler, queue, L"Poster.tif", datatype);
        KvJobProgressJob job{};
        job.moduleJobId = id;
        job.identId = identId;
        wcscpy(job.document, L"Poster.tif");
        job.paper[0] = 1;
        job.paper[1] = 2;
        job.paper[2] = 3;
        wcscpy(job.paperSource, L"Roll 1");
        wcscpy(job.mediaType, L"Premium Glossy");
        wcscpy(job.paperSize, L"A2");
        job.sheets[0] = 1;
        job.sheets[1] = 2;
        job.progress[0] = 50;
        job.progress[1] = 100;
        job.has104 = 1;
        job.info104 = 7;
        job.host[0] = 3;
        std::memcpy(job.host + 1, "abc", 3);
        // How long the module reports the job: the tests use 1000000 for a job that lasts until
        // Finish or a delete, and 0 for one that ends by itself.
        job.passes = passes;
        return job;
    }
    void Add(const KvJobProgressJob& job) { Control<PFN_KvJobProgressAddJob>("KvJobProgressAddJob")(&job); }
    void Finish(DWORD id) { Control<PFN_KvJobProgressFinish>("KvJobProgressFinish")(id); }
    // Dispatches the test thread's messages until pred holds; false after the bound.
    static bool PumpUntil(const std::function<bool()>& pred) {
        const ULONGLONG end = GetTickCount64() + kBound;
        while (!pred()) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
            // Asked again after the dispatch, so a condition met by a message returns without
            // another wait.
            if (pred()) return true;
            if (GetTickCount64() > end) return false;
            // Wakes on a message or after 2 ms. The timeout is needed because some conditions,
            // such as a line in the log, come true without any message.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
        }
        return true;
    }
    static int Seen(UINT message) {
        int n = 0;
        for (const auto& m : g_messages) n += m.first == message ? 1 : 0;
        return n;
    }
    // Uses ASSERT, which only leaves this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE
    // to stop the test too. Option 1 is the window that gets the notices.
    void Start(CProgressMeter& meter) {
        ASSERT_EQ(meter.Initialize(queue.c_str(), L"USB001"), 1);
        meter.SetOption(1, reinterpret_cast<uintptr_t>(m_window));
    }
    // Dispatches what is still queued after the worker ended, so that a following Seen counts the
    // last notices as well.
    bool EndOf(CProgressMeter& meter) {
        const bool ended = meter.WaitForWorker(kBound);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        return ended;
    }

    // The order of these members matters: the scoped objects come after the fakes they install and
    // are therefore destroyed first, while the fakes still exist.
    FakeSpooler spooler;
    kv::platform::ScopedSpooler scopedSpooler{spooler};
    kv::platform::ManualClock clock;
    kv::platform::ScopedClock scopedClock{clock};
    const std::wstring queue = L"KV470 progress";
    HMODULE m_module = nullptr;
    HWND m_window = nullptr;
};

TEST_F(ProgressMeter, AJobIsFollowedFromItsStartToItsEnd) {
    const KvJobProgressJob job = Job(0x51, 1000000);
    Add(job);
    CProgressMeter meter;
    ASSERT_NO_FATAL_FAILURE(Start(meter));
    EXPECT_EQ(meter.Initialize(queue.c_str(), L"USB001"), 0);  // once per printer
    EXPECT_EQ(std::wstring(meter.ModuleFileName().c_str()), kProgressModuleDefault);
    EXPECT_EQ(meter.ModuleLevel(), 1);
    // While the module refuses to open the worker waits; the same job is watched once.
    Control<PFN_KvJobProgressRefuseOpen>("KvJobProgressRefuseOpen")(1);
    EXPECT_EQ(meter.AddPMJob(0x51, 7, job.moduleJobId), 1);
    // The second call comes while the worker is still waiting for the module, so a job counts as
    // watched before anything was read.
    EXPECT_EQ(meter.AddPMJob(0x51, 7, job.moduleJobId), 0);
    EXPECT_EQ(meter.GetState(), 1);
    // The two numbers of a job are found from each other in both directions; an unknown one gives
    // 0.
    EXPECT_EQ(meter.GetGenuineJobID(0x51), job.moduleJobId);
    EXPECT_EQ(meter.GetIdentificationID(job.moduleJobId), 0x51u);
    EXPECT_EQ(meter.GetGenuineJobID(0x52), 0u);
    EXPECT_EQ(meter.GetJobStatus(nullptr), 0);  // nothing received yet
    Control<PFN_KvJobProgressRefuseOpen>("KvJobProgressRefuseOpen")(0);

    PROGRESS_JOB_INFO record{};
    int valid = 0;
    g_onMessage = [&](UINT message, LPARAM) {
        // Reads the record inside the notice and keeps the first valid one, so later notices
        // cannot replace the values compared below.
        if (message == WM_PROGRESSIF_STATUS && valid == 0) valid = meter.GetJobStatus(&record);
    };
    ASSERT_TRUE(PumpUntil([&] { return valid != 0; }));
    EXPECT_EQ(record.dwJobId, 0x51u);
    EXPECT_EQ(record.dwParam, 7u);
    EXPECT_EQ(record.dwGenuineJobId, job.moduleJobId);
    EXPECT_STREQ(record.szDocument, L"Poster.tif");
    EXPECT_EQ(record.wJobPaper[2], 3);
    EXPECT_STREQ(record.szPaperSource, L"Roll 1");
    EXPECT_STREQ(record.szMediaType, L"Premium Glossy");
    EXPECT_STREQ(record.szPaperSize, L"A2");
    EXPECT_EQ(record.dwSheets[1], 2u);
    EXPECT_EQ(record.dwProgress[0], 50u);
    EXPECT_EQ(record.dwProgress[1], 100u);
    EXPECT_EQ(record.bInfo104Valid, 1u);
    EXPECT_EQ(record.dwInfo104, 7u);
    EXPECT_EQ(record.HostInfo[0], 3);
    EXPECT_EQ(std::memcmp(record.HostInfo + 1, "abc", 3), 0);
    EXPECT_EQ(meter.GetCurrentJobId(), 0x51u);
    PROGRESS_HOST_INFO host{};
    ASSERT_EQ(meter.GetJobHostInfo(&host), 1);
    EXPECT_EQ(host.HostInfo[0], 3);
    EXPECT_EQ(host.dwResult, 1u);
    EXPECT_EQ(meter.GetJobHostInfo(nullptr), 0);

    Finish(job.moduleJobId);
    ASSERT_TRUE(EndOf(meter));
    // The record is gone with the job: after the end the state is as before the first notice.
    EXPECT_EQ(meter.GetJobStatus(nullptr), 0);
    EXPECT_EQ(meter.GetState(), 0);
    EXPECT_EQ(Seen(WM_PROGRESSIF_WAIT), 0);
    EXPECT_EQ(Seen(WM_PRINT_NOTIFY), 0);  // the model's compile switch 9 is 0
    const std::string id = std::to_string(job.moduleJobId);
    const std::string log = Log();
    // 81 is 0x51, the job's identification number, in decimal.
    EXPECT_NE(log.find("Open 1 81\n"), std::string::npos) << log;
    // Searched as one string, so the three calls must follow each other directly with no other
    // logged call in between.
    EXPECT_NE(log.find("StartProgress " + id + "\nEndProgress " + id + "\nClose\n"), std::string::npos) << log;
}

TEST_F(ProgressMeter, WaitReasonsAreClearedByTheMeterOrByTheWindow) {
    KvJobProgressJob job = Job(0x61, 1000000);
    // Three bits: 0x80000000, 0x4 and 0x2. The first is cleared by the meter in any case and the
    // second because of option 2, so only 0x2 is left for the window.
    job.wait = 0x80000006;
    Add(job);
    CProgressMeter meter;
    ASSERT_NO_FATAL_FAILURE(Start(meter));
    meter.SetOption(2, 0x4);  // cleared without the window
    ASSERT_EQ(meter.AddPMJob(0x61, 1, job.moduleJobId), 1);
    ASSERT_TRUE(PumpUntil([] { return Seen(WM_PROGRESSIF_WAIT) > 0; }));
    DWORD reason = 0;
    ASSERT_EQ(meter.GetWaitReason(&reason), 1);
    EXPECT_EQ(reason, 0x2u);
    const std::string id = std::to_string(job.moduleJobId);
    std::string log = Log();
    // Each reason is cleared by a call of its own, the high bit first.
    EXPECT_NE(log.find("SetJobInfo " + id + " 203 0x80000000\nSetJobInfo " + id + " 203 0x4\n"), std::string::npos) << log;
    EXPECT_EQ(Seen(WM_PROGRESSIF_STATUS), 0);  // the job waits
    // The window clears the reason: the module hears of it, the job goes on.
    meter.ClearWaitReason(0x2);
    ASSERT_TRUE(PumpUntil([] { return Seen(WM_PROGRESSIF_STATUS) > 0; }));
    EXPECT_NE(Log().find("SetJobInfo " + id + " 203 0x2\n"), std::string::npos);
    // Once the window has cleared the last reason there is none to report, and the call gives 0.
    EXPECT_EQ(meter.GetWaitReason(&reason), 0);
    Finish(job.moduleJobId);
    ASSERT_TRUE(EndOf(meter));
}

TEST_F(ProgressMeter, CommandsReachOnlyTheJobTheyAreFor) {
    const KvJobProgressJob job = Job(6, 1000000);
    Add(job);
    CProgressMeter meter;
    ASSERT_NO_FATAL_FAILURE(Start(meter));
    ASSERT_EQ(meter.AddPMJob(6, 1, job.moduleJobId), 1);
    ASSERT_TRUE(PumpUntil([] { return Seen(WM_PROGRESSIF_STATUS) > 0; }));
    const std::string id = std::to_string(job.moduleJobId);
    // A delete for job 5 is dropped (two further passes have surely taken it).
    meter.CancelJob(5, 0x55);
    const int seen = Seen(WM_PROGRESSIF_STATUS);
    // The worker handles commands in its own time, so the missing log line means something only
    // after it has gone round again.
    ASSERT_TRUE(PumpUntil([&] { return Seen(WM_PROGRESSIF_STATUS) >= seen + 2; }));
    EXPECT_EQ(Log().find(" 202 "), std::string::npos);
    // Pause, then resume (the module reports the job paused), then delete with its reason.
    meter.SetCommand(0, QYM_COMMAND_PAUSE, 0);
    // The command was given for job 0 and still reaches the running job 6; only another number,
    // such as 5 above, keeps it away.
    ASSERT_TRUE(PumpUntil([&] { return Log().find("SetJobInfo " + id + " 201 0x1\n") != std::string::npos; }));
    meter.SetCommand(6, QYM_COMMAND_RESUME, 0);
    ASSERT_TRUE(PumpUntil([&] { return Log().find("SetJobInfo " + id + " 201 0x2\n") != std::string::npos; }));
    meter.CancelJob(6, 0x9);
    ASSERT_TRUE(EndOf(meter));  // the deleted job ends, and with it the worker
    // The reason (item 202) has to be written before the delete command (item 201, value 3), since
    // the module acts on the command.
    EXPECT_NE(Log().find("SetJobInfo " + id + " 202 0x9\nSetJobInfo " + id + " 201 0x3\n"), std::string::npos) << Log();
}

TEST_F(ProgressMeter, AJobStillReportedAfterItsEndIsWatchedAgainAfter26Passes) {
    const struct {
        // The limit lies between the two rows: with 25 repeated reports the ended job is started
        // once, with 26 it is taken for a new one and started twice.
        int repeats;
        int followed;
    } cases[] = {{25, 1}, {26, 2}};
    for (const auto& c : cases) {
        Control<PFN_KvJobProgressReset>("KvJobProgressReset")();
        const KvJobProgressJob job = Job(0x70 + static_cast<DWORD>(c.repeats), 0);
        Add(job);
        Control<PFN_KvJobProgressRepeatLast>("KvJobProgressRepeatLast")(c.repeats);
        // A new meter for each round, since Initialize works only once on each.
        CProgressMeter meter;
        ASSERT_NO_FATAL_FAILURE(Start(meter));
        ASSERT_EQ(meter.AddPMJob(job.identId, 1, job.moduleJobId), 1);
        ASSERT_TRUE(EndOf(meter));
        EXPECT_EQ(Count(Log(), "StartProgress " + std::to_string(job.moduleJobId) + "\n"), c.followed) << c.repeats;
    }
}

TEST_F(ProgressMeter, AJobThatLeftTheQueueEndsTheWorker) {
    CProgressMeter meter;
    ASSERT_NO_FATAL_FAILURE(Start(meter));
    ASSERT_EQ(meter.AddPMJob(0x80, 1, 999), 1);  // no such spooler job
    ASSERT_TRUE(EndOf(meter));
    EXPECT_EQ(meter.GetState(), 0);
    // The missing spooler job is noticed before the module is opened, so the log has no Open line.
    EXPECT_EQ(Log().find("Open"), std::string::npos);
    // Idle again: the next job starts a new worker.
    const KvJobProgressJob job = Job(0x81, 0);
    Add(job);
    // The same meter is used again without a second Initialize; the end of a worker leaves it
    // ready for another job.
    ASSERT_EQ(meter.AddPMJob(0x81, 1, job.moduleJobId), 1);
    ASSERT_TRUE(EndOf(meter));
    EXPECT_EQ(Count(Log(), "StartProgress " + std::to_string(job.moduleJobId) + "\n"), 1);
}

TEST_F(ProgressMeter, DestroyDispatchesTheNoticeTheWorkerSends) {
    KvJobProgressJob job = Job(0x90, 1000000);
    job.wait = QYM_WAIT_REMAINPAPER;
    Add(job);
    CProgressMeter meter;
    ASSERT_NO_FATAL_FAILURE(Start(meter));
    // All bits are cleared without the window, so the job's wait reason cannot keep the worker
    // from going on to its notice.
    meter.SetOption(2, 0xFFFFFFFF);  // no wait reason holds the job
    ASSERT_EQ(meter.AddPMJob(0x90, 1, job.moduleJobId), 1);
    // Once the wait bits were read the worker sends WM_NOTIFY_JOBINIT to this thread's window,
    // which is not pumping: Destroy must dispatch it to end the worker.
    const ULONGLONG end = GetTickCount64() + kBound;
    // Waits without dispatching on purpose: PumpUntil would take the notice before Destroy gets
    // the chance.
    while (Control<PFN_KvJobProgressReads>("KvJobProgressReads")(QYM_JOBINFO_WAITREASON) == 0 && GetTickCount64() < end)
        SwitchToThread();
    EXPECT_EQ(meter.Destroy(), 1);
    EXPECT_EQ(Seen(WM_NOTIFY_JOBINIT), 1);
    // A wait of 0 succeeds only if the worker has already ended when Destroy returns.
    EXPECT_TRUE(meter.WaitForWorker(0));
}

TEST(ProgressWaitReason, OneReasonIsChosenByItsRank) {
    // The rank is not the order of the bits: 0x4000 wins over the lower 0x2, but 0x1 wins over the
    // higher 0x80000. Without bits the reason is 0.
    const struct {
        DWORD bits, reason;
    } cases[] = {{0, 0},           {0x2 | 0x4000, 0x4000}, {0x10 | 0x20, 0x20}, {0x1 | 0x80000, 0x1},
                 {0x8 | 0x2, 0x8}, {0x2000 | 0x10000, 0x2000}, {0x200000 | 0x400000, 0x200000},
                 {0x100000 | 0x80000, 0x80000}};
    for (const auto& c : cases) EXPECT_EQ(ChooseWaitReason(c.bits), c.reason) << std::hex << c.bits;
}

TEST(ProgressInfo, AShownRecordOrAForcedOne) {
    CProgressInfo info;
    PROGRESS_JOB_INFO out{};
    EXPECT_EQ(info.GetProgressData(&out, 1), 0);  // nothing set
    PROGRESS_JOB_INFO record{};
    record.dwJobId = 4;
    // Set beforehand to show that storing a record resets this flag.
    info.m_dwOwnerFlag1 = 1;
    info.SetProgressData(record);
    EXPECT_EQ(info.m_dwOwnerFlag1, 0u);
    // A refused call clears the caller's record instead of leaving the old content in it.
    out.dwJobId = 99;
    EXPECT_EQ(info.GetProgressData(&out, 0), 0);  // not shown (dwParam 0)
    EXPECT_EQ(out.dwJobId, 0u);
    // The second argument asks for the stored record even when its dwParam is 0 and it would not
    // be shown.
    EXPECT_EQ(info.GetProgressData(&out, 1), 1);
    EXPECT_EQ(out.dwJobId, 4u);
    record.dwParam = 2;
    info.SetProgressData(record);
    EXPECT_EQ(info.GetProgressData(&out, 0), 1);
}

// Tests the choice between the local module and the server without a meter or a window. The
// printer name has the form \\server\queue, which is what makes a server possible at all.
class ProgressModuleRoads : public testing::Test {
protected:
    FakeSpooler spooler;
    kv::platform::ScopedSpooler scoped{spooler};
    const std::wstring shared = L"\\\\studio-pc\\KV470";

    DWORD Job(const wchar_t* datatype) { return stmtest::AddFakeJob(spooler, shared, L"photo", datatype); }
};

TEST_F(ProgressModuleRoads, AnEmfJobDespooledOnTheSharingComputerTakesItsServer) {
    // Sets the queue up so that its EMF jobs are despooled on the sharing computer; the datatype
    // of the single job then decides which road it takes.
    ASSERT_NO_FATAL_FAILURE(stmtest::AddEmfDespoolingQueue(spooler, shared));
    const DWORD emf = Job(L"NT EMF 1.008");
    const DWORD raw = Job(L"RAW");
    EXPECT_TRUE(CProgressModule::IsEmfJob(shared.c_str(), emf));
    EXPECT_FALSE(CProgressModule::IsEmfJob(shared.c_str(), raw));
    EXPECT_TRUE(CProgressModule::IsEmfDespooling(shared.c_str()));
    {
        // No connection to the server: no instance, and no fall-back to the local module.
        CProgressModule module;
        EXPECT_EQ(module.QYMA_Load(kProgressModuleDefault, shared.c_str(), emf, nullptr), nullptr);
        EXPECT_EQ(module.GetRoad(), CProgressModule::kRpc);
        // The object stays on the road chosen by the load, so opening fails as well instead of
        // trying the local module.
        EXPECT_EQ(module.QYMA_Open(shared.c_str(), L"USB001", 1, 5), nullptr);
    }
    {
        // A RAW job on the same printer is followed by the local module.
        CProgressModule module;
        void* instance = module.QYMA_Load(kProgressModuleDefault, shared.c_str(), raw, nullptr);
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(module.GetRoad(), CProgressModule::kLocal);
        // The instance is given back through the same object that loaded it.
        EXPECT_EQ(module.QYMA_Free(instance), 1);
    }
    // Only the full form with two leading backslashes and a queue part has a server; any other
    // name gives an empty string.
    const struct {
        const wchar_t* printer;
        const wchar_t* server;
    } names[] = {{L"\\\\studio-pc\\KV470", L"studio-pc"}, {L"KV470", L""}, {L"\\\\studio-pc", L""}, {L"\\KV470", L""}};
    for (const auto& n : names) EXPECT_EQ(std::wstring(CProgressModule::ServerOf(n.printer).c_str()), n.server);
    // A server name of 260 characters is too long and gives an empty string, not a shortened name.
    EXPECT_EQ(std::wstring(CProgressModule::ServerOf((L"\\\\" + std::wstring(260, L'a') + L"\\q").c_str()).c_str()), L"");
    const std::wstring path(CProgressModule::LocalModulePath(L"qyipgi10.dll").c_str());
    // The last 13 characters are the backslash and the 12 of the file name, so the module is named
    // with a folder in front.
    EXPECT_EQ(path.substr(path.size() - 13), L"\\qyipgi10.dll");
}

}  // namespace
