// A job folder carried through the SDK, step by step, with a scripted SDK and a recording
// settings accessor over folders of the test writer: conversion (name, model, short DEVMODEs),
// begin, status monitor off, page requests as pages appear, the end once the folder is
// complete, request failures (the page asked again from its taken-over file), completions
// (printed pages deleted, failed ones kept, files kept when so set), cancels, the job list.
#include "station/printmanager/engine/JobSection.h"
#include "station/printmanager/engine/SpoolJob.h"

#include "platform/spooler.h"

#include "driver/commonutility/hotfolder/testing/HotFolderWriter.h"
#include "common/ZULFolders.h"
#include "common/tests/test_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kv::hotfolder::testing::JobFolderWriter;

// The SDK as a script: every call recorded, results taken from queues (0 when empty).
class ScriptedSdk : public IPrintSdk {
public:
    int BeginJob(void* printer, DEVMODEW* devMode, uint32_t* jobId, QRMPrintCompletionCallback callback) override
    {
        calls.push_back(L"BeginJob");
        if (devMode) begunWith.assign(reinterpret_cast<uint8_t*>(devMode), reinterpret_cast<uint8_t*>(devMode) + 1016);
        this->callback = callback;
        const int result = Take(beginResults);
        if (result == 0) *jobId = 77;
        return result;
    }
    int PrintRequest(void* printer, uint32_t jobId, const wchar_t* pageFile, uint32_t* pageId) override
    {
        calls.push_back(L"PrintRequest " + fs::path(pageFile).filename().wstring());
        const int result = Take(requestResults);
        if (result == 0) *pageId = ++lastPageId;
        return result;
    }
    int EndJob(void*, uint32_t jobId) override
    {
        calls.push_back(L"EndJob " + std::to_wstring(jobId));
        return Take(endResults);
    }
    int CancelJob(void*, uint32_t jobId) override
    {
        calls.push_back(L"CancelJob " + std::to_wstring(jobId));
        return Take(cancelResults);
    }
    int SetPrinterInformation(void*, int32_t id, void* record) override
    {
        calls.push_back(L"SetPrinterInformation " + std::to_wstring(id) + L" " +
                        std::to_wstring(static_cast<QRMSTMInfo*>(record)->eSTM));
        return Take(infoResults);
    }
    std::vector<std::wstring> TakeCalls()
    {
        std::vector<std::wstring> out;
        out.swap(calls);
        return out;
    }
    static int Take(std::deque<int>& results)
    {
        if (results.empty()) return 0;
        const int r = results.front();
        results.pop_front();
        return r;
    }
    std::deque<int> beginResults, requestResults, endResults, cancelResults, infoResults;
    std::vector<std::wstring> calls;
    std::vector<uint8_t> begunWith;
    QRMPrintCompletionCallback callback = nullptr;
    uint32_t lastPageId = 100;
};

// The settings accessor without a driver: records the DEVMODE and gives a copy back.
class RecordingAccessor : public CPMYotAccessor {
public:
    DEVMODEW* CreateInnerDevmode(const DEVMODEW* devMode, size_t size) override
    {
        ++conversions;
        if (refuse) return nullptr;
        void* copy = std::calloc(1, size);
        std::memcpy(copy, devMode, size);
        return static_cast<DEVMODEW*>(copy);
    }
    int conversions = 0;
    bool refuse = false;
};

void __cdecl Completion(QRMPrintCompletionData*) {}

class JobSection : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        m_root = kvtest::TestFolder() + L"\\" + std::wstring(test.begin(), test.end());
        ZULSetFolderRootForTests(m_root);
        m_hot = fs::path(m_root) / L"HOT";
        fs::create_directories(m_hot);
    }
    void TearDown() override
    {
        ZULSetFolderRootForTests(L"");
        std::error_code ignored;
        fs::remove_all(fs::path(m_root), ignored);
    }
    std::unique_ptr<JobFolderWriter> Writer(const std::wstring& uuid = L"0f8fad5b-d9cb-469f-a165-70867728950e")
    {
        kv::hotfolder::JobInfo info;
        info.docname = L"Photo";
        info.jobid = 5;
        info.queuename = L"KV470 EX";
        info.linkid = L"{link}";
        return std::make_unique<JobFolderWriter>(m_hot, uuid, info);
    }
    // What the spool job does before the first step: takes "job.dm" over.
    static void TakeDevMode(const JobFolderWriter& w)
    {
        fs::rename(w.JobFolder() / L"job.dm", w.JobFolder() / L"job.dmRN");
    }
    static JOB_FOLDER_INFO Folder(int pages, bool end)
    {
        JOB_FOLDER_INFO info{};
        info.nPageCount = pages;
        info.bEndOfDocument = end ? 1 : 0;
        return info;
    }
    static QRMPrintCompletionData Page(uint32_t id, int result)
    {
        QRMPrintCompletionData c{};
        c.nNJobID = 77;
        c.nPageID = id;
        c.eCompleteObject = 1;
        c.eCompleteResult = result;
        return c;
    }
    void Step(CJobSection& section, int expected)
    {
        EXPECT_EQ(section.PrintRequest(m_printer, m_accessor, m_stmOff, m_printing), expected);
    }
    std::wstring m_root;
    fs::path m_hot;
    ScriptedSdk m_sdk;
    RecordingAccessor m_accessor;
    void* m_printer = reinterpret_cast<void*>(static_cast<intptr_t>(9));
    int m_stmOff = 0, m_printing = 0;
};

using Calls = std::vector<std::wstring>;

TEST_F(JobSection, ACompleteFolderBeginsThenPrintsEveryPageAndEndsInOneStep)
{
    auto w = Writer();
    ASSERT_TRUE(w->WriteAll(3));
    TakeDevMode(*w);
    const std::wstring printer(40, L'P');  // longer than dmDeviceName holds
    CJobSection section(w->JobFolder().wstring(), printer, m_sdk, &Completion);
    section.UpdateJob(Folder(3, true), 12);
    EXPECT_EQ(section.PageCount(), 3u);

    Step(section, 0);
    EXPECT_EQ(m_sdk.TakeCalls(), Calls{L"BeginJob"});
    EXPECT_EQ(m_sdk.callback, &Completion);
    ASSERT_EQ(m_sdk.begunWith.size(), 1016u);
    const auto* begun = reinterpret_cast<const DEVMODEW*>(m_sdk.begunWith.data());
    EXPECT_EQ(std::wstring(begun->dmDeviceName), std::wstring(31, L'P')) << "cut to 31 characters";
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(m_sdk.begunWith.data() + 224)), L"Quintara KV470");
    EXPECT_EQ(m_printing, 0);

    Step(section, 0);
    EXPECT_EQ(m_sdk.TakeCalls(), (Calls{L"SetPrinterInformation 106 1", L"PrintRequest page0001.bmpRN",
                                        L"PrintRequest page0002.bmpRN", L"PrintRequest page0003.bmpRN", L"EndJob 77"}));
    EXPECT_EQ(m_stmOff, 1);
    EXPECT_EQ(m_printing, 1);
    EXPECT_TRUE(section.Ended());
    EXPECT_TRUE(fs::exists(w->JobFolder() / L"page0002.bmpRN"));
    EXPECT_FALSE(fs::exists(w->JobFolder() / L"page0002.bmp"));

    Step(section, 0);
    EXPECT_TRUE(m_sdk.TakeCalls().empty()) << "an ended job does nothing more";
    EXPECT_EQ(m_accessor.conversions, 1);

    // Completions: printed pages go, a failed one stays, a second completion does nothing.
    std::wstring folder = L"x";
    section.NotifyPrintCompletion(Page(101, 0), folder);
    EXPECT_TRUE(folder.empty());
    EXPECT_FALSE(fs::exists(w->JobFolder() / L"page0001.bmpRN"));
    section.NotifyPrintCompletion(Page(102, 2), folder);
    EXPECT_TRUE(fs::exists(w->JobFolder() / L"page0002.bmpRN")) << "a failed page keeps its file";
    section.NotifyPrintCompletion(Page(999, 0), folder);  // not a page of this job: ignored
    JOB_LIST_INFO list{};
    section.GetListJobInfo(list);
    EXPECT_EQ(list.bPrinting, 1);
    EXPECT_EQ(list.bCancel, 0);
    EXPECT_EQ(list.nPageAll, 3);
    EXPECT_EQ(list.nPagePrinted, 3);
    QRMPrintCompletionData job{};
    section.NotifyPrintCompletion(job, folder);
    EXPECT_EQ(folder, w->JobFolder().wstring());
    EXPECT_EQ(section.PageCount(), 0u);
}

TEST_F(JobSection, PagesThatAppearLaterAreRequestedByLaterStepsAndTheEndWaitsForTheEndMark)
{
    auto w = Writer();
    ASSERT_TRUE(w->Begin() && w->WriteJobInfo() && w->WriteDevMode() && w->WritePage(1) && w->WritePage(2));
    TakeDevMode(*w);
    CJobSection section(w->JobFolder().wstring(), L"KV470", m_sdk, &Completion);
    section.UpdateJob(Folder(2, false), 1);
    Step(section, 0);
    Step(section, 0);
    EXPECT_EQ(m_sdk.TakeCalls(), (Calls{L"BeginJob", L"SetPrinterInformation 106 1", L"PrintRequest page0001.bmpRN",
                                        L"PrintRequest page0002.bmpRN"}));
    EXPECT_FALSE(section.Ended());
    Step(section, 0);
    EXPECT_TRUE(m_sdk.TakeCalls().empty()) << "no new page, no end mark";
    ASSERT_TRUE(w->WritePage(3) && w->End());
    section.UpdateJob(Folder(3, true), 1);
    Step(section, 0);
    EXPECT_EQ(m_sdk.TakeCalls(), (Calls{L"PrintRequest page0003.bmpRN", L"EndJob 77"}));
}

TEST_F(JobSection, AFailedRequestIsAskedAgainFromTheTakenOverFile)
{
    int row = 0;
    for (const int failure : {-100, -200, -202, -1001}) {
        SCOPED_TRACE(failure);
        auto w = Writer(L"00000000-0000-0000-0000-00000000000" + std::to_wstring(row++));
        ASSERT_TRUE(w->WriteAll(3));
        TakeDevMode(*w);
        CJobSection section(w->JobFolder().wstring(), L"KV470", m_sdk, &Completion);
        section.UpdateJob(Folder(3, true), 1);
        m_stmOff = 0;
        Step(section, 0);
        m_sdk.requestResults = {0, failure};
        Step(section, failure);
        m_sdk.TakeCalls();
        EXPECT_FALSE(section.Ended());
        EXPECT_TRUE(fs::exists(w->JobFolder() / L"page0002.bmpRN"));
        Step(section, 0);
        EXPECT_EQ(m_sdk.TakeCalls(), (Calls{L"PrintRequest page0002.bmpRN", L"PrintRequest page0003.bmpRN", L"EndJob 77"}))
            << "page 1 is not asked again; page 2 from its taken-over file";
    }
}

TEST_F(JobSection, TheDevModeMustBeThereWholeAndConvertible)
{
    auto w = Writer();
    w->ShortDevMode(600);
    ASSERT_TRUE(w->WriteAll(1));
    CJobSection section(w->JobFolder().wstring(), L"KV470", m_sdk, &Completion);
    section.UpdateJob(Folder(1, true), 1);
    Step(section, -1);  // "job.dm" not taken over yet
    TakeDevMode(*w);
    Step(section, -100);
    EXPECT_EQ(m_accessor.conversions, 0) << "a short DEVMODE is not handed on";
    EXPECT_TRUE(m_sdk.TakeCalls().empty());

    auto whole = Writer(L"11111111-2222-3333-4444-555555555555");
    ASSERT_TRUE(whole->WriteAll(1));
    TakeDevMode(*whole);
    CJobSection refused(whole->JobFolder().wstring(), L"KV470", m_sdk, &Completion);
    refused.UpdateJob(Folder(1, true), 2);
    m_accessor.refuse = true;
    Step(refused, -100);
    EXPECT_TRUE(m_sdk.TakeCalls().empty());
    // A begin that fails is tried again at the next step.
    m_accessor.refuse = false;
    m_sdk.beginResults = {-3};
    Step(refused, -3);
    EXPECT_EQ(refused.SdkJobId(), 0u);
    Step(refused, 0);
    EXPECT_EQ(m_sdk.TakeCalls(), (Calls{L"BeginJob", L"BeginJob"}));
    EXPECT_EQ(refused.SdkJobId(), 77u);
}

TEST_F(JobSection, WithoutTheStatusMonitorOffNoPageIsRequested)
{
    auto w = Writer();
    ASSERT_TRUE(w->WriteAll(1));
    TakeDevMode(*w);
    CJobSection section(w->JobFolder().wstring(), L"KV470", m_sdk, &Completion);
    section.UpdateJob(Folder(1, true), 1);
    Step(section, 0);
    m_sdk.infoResults = {-5};
    Step(section, -5);
    EXPECT_EQ(m_printing, 1) << "printing all the same";
    EXPECT_EQ(m_stmOff, 0);
    EXPECT_EQ(m_sdk.TakeCalls(), (Calls{L"BeginJob", L"SetPrinterInformation 106 1"}));
    // The end asked again when it failed.
    m_sdk.endResults = {-9};
    Step(section, -9);
    Step(section, 0);
    EXPECT_EQ(m_sdk.TakeCalls(), (Calls{L"SetPrinterInformation 106 1", L"PrintRequest page0001.bmpRN", L"EndJob 77",
                                        L"EndJob 77"}));
}

TEST_F(JobSection, ACancelEndsAndCancelsABegunJobOnly)
{
    auto w = Writer();
    ASSERT_TRUE(w->WriteAll(2));
    TakeDevMode(*w);
    CJobSection section(w->JobFolder().wstring(), L"KV470", m_sdk, &Completion);
    section.UpdateJob(Folder(2, false), 1);
    int begun = 7;
    EXPECT_EQ(section.CancelJob(m_printer, begun), 0);
    EXPECT_EQ(begun, 0) << "nothing at the SDK yet";
    EXPECT_TRUE(m_sdk.TakeCalls().empty());
    Step(section, 0);
    m_sdk.TakeCalls();
    m_sdk.cancelResults = {-4};
    EXPECT_EQ(section.CancelJob(m_printer, begun), -4);
    EXPECT_EQ(begun, 1);
    EXPECT_FALSE(section.Cancelled());
    EXPECT_EQ(section.CancelJob(m_printer, begun), 0);
    EXPECT_TRUE(section.Cancelled());
    EXPECT_EQ(m_sdk.TakeCalls(), (Calls{L"EndJob 77", L"CancelJob 77", L"EndJob 77", L"CancelJob 77"}));
    EXPECT_EQ(section.CancelJob(m_printer, begun), 0);
    Step(section, 0);
    EXPECT_TRUE(m_sdk.TakeCalls().empty()) << "a cancelled job does nothing more";
    JOB_LIST_INFO list{};
    section.GetListJobInfo(list);
    EXPECT_EQ(list.bCancel, 1);
    std::wstring folder;
    section.DeleteJob(folder);
    EXPECT_EQ(folder, w->JobFolder().wstring());
    EXPECT_EQ(section.PageCount(), 0u);
}

TEST_F(JobSection, KeptFilesStayAfterTheirPagesPrinted)
{
    kvtest::WriteTestFile(fs::path(m_root).filename().wstring() + L"\\ProgramData\\Quintara\\KV470\\maintenance\\Garroway.cfg",
                          "[config]\r\nno_del_file=1\r\n");
    auto w = Writer();
    ASSERT_TRUE(w->WriteAll(1));
    TakeDevMode(*w);
    CJobSection section(w->JobFolder().wstring(), L"KV470", m_sdk, &Completion);
    section.UpdateJob(Folder(1, true), 1);
    Step(section, 0);
    Step(section, 0);
    std::wstring folder;
    section.NotifyPrintCompletion(Page(101, 0), folder);
    EXPECT_TRUE(fs::exists(w->JobFolder() / L"page0001.bmpRN"));
}

// ---- the spool job ----

class SpoolJob : public JobSection {
protected:
    JOB_FOLDER_INFO Info(const JobFolderWriter& w, int pages, bool end)
    {
        JOB_FOLDER_INFO info = Folder(pages, end);
        lstrcpynW(info.strPath, w.JobFolder().wstring().c_str(), 260);
        info.stSubmitted.wYear = 2026;
        return info;
    }
    static void Claim(const JobFolderWriter& w)  // what the controller does
    {
        fs::rename(w.JobFolder() / L"job.dat", w.JobFolder() / L"job.datRN");
    }
};

TEST_F(SpoolJob, ItReadsTheJobAndTakesTheDevModeOverWhenItComes)
{
    auto w = Writer();
    ASSERT_TRUE(w->Begin() && w->WriteJobInfo());
    Claim(*w);
    CSpoolJob job(L"KV470", 3, m_sdk, &Completion);
    job.UpdateJob(Info(*w, 0, false));
    EXPECT_EQ(job.DocumentName(), L"Photo");
    EXPECT_EQ(job.SpoolerJobId(), 5u);
    EXPECT_EQ(job.PaperWidthMM(), 0) << "no job.dm yet";
    EXPECT_EQ(job.Submitted().wYear, 2026);
    EXPECT_TRUE(job.HasSection());
    EXPECT_EQ(job.Folder(), w->JobFolder().wstring());
    EXPECT_EQ(job.PrintRequest(m_printer, m_accessor, m_stmOff, m_printing), -1) << "no DEVMODE to convert yet";

    // The DEVMODE arrives: taken over, its width read (6100 tenths of a millimetre: 610 mm).
    std::vector<uint8_t> devMode = kv::hotfolder::testing::JobDevMode(L"KV470 EX");
    const int16_t width = 6100;
    std::memcpy(devMode.data() + 82, &width, 2);
    w->SetDevMode(devMode);
    ASSERT_TRUE(w->WriteDevMode() && w->WritePage(1) && w->End());
    job.UpdateJob(Info(*w, 1, true));
    EXPECT_EQ(job.PaperWidthMM(), 610);
    EXPECT_TRUE(fs::exists(w->JobFolder() / L"job.dmRN"));
    EXPECT_FALSE(fs::exists(w->JobFolder() / L"job.dm"));

    // It prints through its section; the job's completion ends the section.
    EXPECT_EQ(job.PrintRequest(m_printer, m_accessor, m_stmOff, m_printing), 0);
    EXPECT_EQ(job.PrintRequest(m_printer, m_accessor, m_stmOff, m_printing), 0);
    EXPECT_EQ(m_sdk.TakeCalls(), (Calls{L"BeginJob", L"SetPrinterInformation 106 1", L"PrintRequest page0001.bmpRN",
                                        L"EndJob 77"}));
    EXPECT_EQ(job.SdkJobId(), 77u);
    JOB_LIST_INFO list{};
    job.GetListJobInfo(list);
    EXPECT_EQ(list.nSpoolJobID, 3);
    EXPECT_STREQ(list.strDocumentName, L"Photo");
    EXPECT_EQ(list.nPaperWidthMM, 610);
    EXPECT_EQ(list.nPageAll, 1);
    std::wstring folder;
    job.NotifyPrintCompletion(Page(101, 0), folder);
    EXPECT_TRUE(folder.empty());
    EXPECT_TRUE(job.HasSection());
    QRMPrintCompletionData end{};
    job.NotifyPrintCompletion(end, folder);
    EXPECT_EQ(folder, w->JobFolder().wstring());
    EXPECT_FALSE(job.HasSection());
    EXPECT_EQ(job.PrintRequest(m_printer, m_accessor, m_stmOff, m_printing), 0) << "no section: nothing to do";
}

TEST_F(SpoolJob, AnEmptyDocumentNameIsReadAgainAtEveryUpdate)
{
    auto w = Writer();
    ASSERT_TRUE(w->Begin() && w->WriteJobInfo());
    const fs::path claimed = w->JobFolder() / L"job.datRN";
    kv::hotfolder::JobInfo empty = w->Info();
    empty.docname.clear();
    const std::vector<uint8_t> bytes = kv::hotfolder::FormatJobInfo(empty);
    std::ofstream(claimed, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    CSpoolJob job(L"KV470", 1, m_sdk, &Completion);
    job.UpdateJob(Info(*w, 0, false));
    EXPECT_TRUE(job.DocumentName().empty());
    fs::remove(claimed);
    Claim(*w);
    job.UpdateJob(Info(*w, 0, false));
    EXPECT_EQ(job.DocumentName(), L"Photo");
}

TEST_F(SpoolJob, ACancelDeletesTheSpoolerJobBegunOrNot)
{
    kv::platform::FakeSpooler spooler;
    kv::platform::ScopedSpooler scoped(spooler);
    spooler.AddPrinter(L"KV470 EX");
    HANDLE ex = nullptr;
    std::wstring name = L"KV470 EX";
    ASSERT_TRUE(spooler.OpenPrinter(&name[0], &ex, nullptr));
    auto spool = [&](const wchar_t* document) {
        DOC_INFO_1W doc{const_cast<LPWSTR>(document), nullptr, nullptr};
        const DWORD id = spooler.StartDocPrinter(ex, 1, reinterpret_cast<LPBYTE>(&doc));
        spooler.EndDocPrinter(ex);
        return id;
    };
    for (const bool begin : {false, true}) {
        SCOPED_TRACE(begin ? "begun" : "not begun");
        const DWORD spoolerJob = spool(L"Photo");
        ASSERT_NE(spoolerJob, 0u);
        kv::hotfolder::JobInfo info = Writer()->Info();
        info.jobid = spoolerJob;
        JobFolderWriter w(m_hot, begin ? L"aaaaaaaa-0000-0000-0000-000000000001" : L"aaaaaaaa-0000-0000-0000-000000000002",
                          info);
        ASSERT_TRUE(w.WriteAll(1));
        Claim(w);
        CSpoolJob job(L"KV470", 1, m_sdk, &Completion);
        job.UpdateJob(Info(w, 1, true));
        if (begin) {
            EXPECT_EQ(job.PrintRequest(m_printer, m_accessor, m_stmOff, m_printing), 0);
        }
        m_sdk.TakeCalls();
        int begun = 9;
        EXPECT_EQ(job.CancelJob(m_printer, ex, begun), 0);
        EXPECT_EQ(begun, begin ? 1 : 0);
        EXPECT_EQ(m_sdk.TakeCalls(), begin ? (Calls{L"EndJob 77", L"CancelJob 77"}) : Calls{});
        bool deleted = false;
        for (const auto& j : spooler.Jobs()) deleted = deleted || (j.id == spoolerJob && (j.status & JOB_STATUS_DELETED));
        EXPECT_TRUE(deleted) << "the document's spooler job is deleted";
    }
    // A spooler job that cannot be deleted: the cancel goes on, its result stands.
    spooler.FailNext(kv::platform::FakeSpooler::Op::SetJob, ERROR_ACCESS_DENIED);
    auto w = Writer(L"aaaaaaaa-0000-0000-0000-000000000003");
    ASSERT_TRUE(w->WriteAll(1));
    Claim(*w);
    CSpoolJob job(L"KV470", 2, m_sdk, &Completion);
    job.UpdateJob(Info(*w, 1, true));
    EXPECT_EQ(job.PrintRequest(m_printer, m_accessor, m_stmOff, m_printing), 0);
    int begun = 0;
    m_sdk.cancelResults = {-4};
    EXPECT_EQ(job.CancelJob(m_printer, ex, begun), -4);
    spooler.ClosePrinter(ex);
}

}  // namespace
