// The hot-folder output over a file system in memory and a scripted rendering module: the job
// folder's entries in their order, page bitmaps (headers, delivered rows, white rows, pads), page
// names, the band plan and page transform, and every failure of a document and a page.
#include "driver/gd/jobcontrol/HotFolderOutput.h"
#include "driver/gd/jobcontrol/PageQueue.h"
#include "driver/gd/jobcontrol/Placement.h"
#include "driver/gd/jobcontrol/kit/page_services.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <vector>

namespace kv::jobcontrol {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Each test drives the output through one life of a document: DsplStartDoc, then StartPage and
// EndPage for every sheet, then EndDoc or AbortDoc. The host below keeps files and folders in
// containers and records its visible changes in `events`, so a test can compare the exact order in
// which a job folder fills. The rendering module records its calls too and hands its bands back
// through the output's own DeliverBand. Host and module are declared before the job in every test,
// so they outlive the job that uses them. Failures are switched on by name, before or after the
// start, depending on which step has to break.
class MemoryHost : public JcHotFolderHost {
public:
    std::map<std::u16string, Bytes> files;
    std::set<std::u16string> dirs = {u"H:", u"T:"};
    // `events` is compared as a whole list, so a new entry changes the tests' expectations.
    // WriteDevmode, CreatePageFile and Delete leave no event; their effect shows only in `files`.
    std::vector<std::string> events, log;
    // The set is consulted at the moment of each call, so a name inserted after DsplStartDoc
    // breaks only the later steps.
    std::set<std::string> fail;   // "uuid", "info", "jobinfo", "devmode", "move", "jobend", "page", "flush"
    std::vector<std::uint32_t> waits;
    int uuids = 0;

    // Narrows unit by unit, which keeps the text intact only for ASCII paths such as the ones used
    // here.
    static std::string N(const std::u16string& s) { return std::string(s.begin(), s.end()); }
    bool CreateUuid(std::u16string* t) override
    {
        if (fail.count("uuid")) return false;
        *t = u"00000000-0000-0000-0000-00000000000" + std::u16string(1, static_cast<char16_t>(u'0' + uuids++));
        return true;
    }
    bool GetHotFolderInfo(JcHotFolderInfo* info) override
    {
        if (fail.count("info")) return false;
        info->hotFolder = u"H:";
        // The output appends the job id to this root: with id 42 the work folder becomes
        // T:\work42.
        info->tempRoot = u"T:\\work";
        info->driverWait = 25;
        return true;
    }
    bool WriteJobInfo(const JcHotFolderJobInfo& info) override
    {
        if (fail.count("jobinfo")) return false;
        files[info.jobInfoPath] = Bytes{'j'};
        events.push_back("job info " + N(info.jobInfoPath) + " work " + N(info.workFolder));
        return true;
    }
    bool WriteDevmode(const void*, const std::u16string& path) override
    {
        if (fail.count("devmode")) return false;
        files[path] = Bytes(1016);
        return true;
    }
    bool JobSubmitted(CJobCon*, JcSystemTime*) override { return false; }
    bool RecoverOption() override { return false; }
    bool Exists(const std::u16string& p) override { return dirs.count(p) || files.count(p); }
    bool MakeFolder(const std::u16string& p) override
    {
        // Refusing a folder that exists is what makes a job folder already in place count as a
        // failure of the start.
        if (dirs.count(p)) return false;
        dirs.insert(p);
        events.push_back("mkdir " + N(p));
        return true;
    }
    bool RemoveFolder(const std::u16string& p) override
    {
        // `rfind(..., 0) == 0` is a starts-with test. The added backslash keeps a file below
        // T:\work421 from counting as content of T:\work42. An output that removes a folder before
        // its files therefore gets false and leaves the folder behind.
        for (const auto& f : files)
            if (f.first.rfind(p + u"\\", 0) == 0) return false;   // only empty folders go
        if (!dirs.erase(p)) return false;
        events.push_back("rmdir " + N(p));
        return true;
    }
    bool Move(const std::u16string& from, const std::u16string& to) override
    {
        // Only bitmaps are refused, so the move of job.dm still works and the failure falls on the
        // page. Nothing is changed before the refusal: the source file stays, and removing it is
        // the output's task.
        if (fail.count("move") && N(to).find(".bmp") != std::string::npos) return false;
        auto it = files.find(from);
        if (it == files.end()) return false;
        files[to] = it->second;
        files.erase(it);
        events.push_back("move " + N(to));
        return true;
    }
    bool Delete(const std::u16string& p) override { return files.erase(p) != 0; }
    bool CreateEmptyFile(const std::u16string& p) override
    {
        if (fail.count("jobend")) return false;
        files[p] = {};
        events.push_back("create " + N(p));
        return true;
    }
    struct File : JcPageFile {
        // Points at the value inside the host's map. Map nodes keep their address while other
        // entries come and go, so it holds until this very entry is erased, which Move and Delete
        // do.
        Bytes* bytes;
        bool Write(const std::uint8_t* b, std::uint32_t n) override
        {
            bytes->insert(bytes->end(), b, b + n);
            return true;
        }
    };
    std::unique_ptr<JcPageFile> CreatePageFile(const std::u16string& p) override
    {
        if (fail.count("page")) return nullptr;
        auto f = std::make_unique<File>();
        // The entry exists from here on, even if nothing is written. An entry already present is
        // not cleared, so writes would append to it.
        f->bytes = &files[p];
        return f;
    }
    // The file object ends with this call in both outcomes, but its bytes stay in `files`. After a
    // failed flush the test can thus see whether the output deletes the page.
    bool ClosePageFile(std::unique_ptr<JcPageFile>) override { return !fail.count("flush"); }
    // Only notes the time, so that the tests check the wait without spending it.
    void Wait(std::uint32_t ms) override { waits.push_back(ms); }
    std::uint32_t LastError() override { return 5; }
    void Log(int, const char*, const std::string& m) override { log.push_back(m); }
};

// A rendering module that delivers its scripted bands at page end.
class ScriptedRender : public JcRenderModule {
public:
    // Not owned, and set by CreateJob. EndPage goes through it for every scripted band, so a job
    // must have been created first.
    CHotFolderOutput* sink = nullptr;
    std::vector<std::pair<std::uint16_t, std::uint32_t>> bands;   // band index, cell value
    bool endJobFails = false;
    std::vector<std::string> calls;
    void* CreateJob(CHotFolderOutput* s, std::uint32_t flags, std::uint16_t, std::int32_t w, std::int32_t h,
                    std::int32_t lines) override
    {
        sink = s;
        calls.push_back("create " + std::to_string(w) + "x" + std::to_string(h) + " " + std::to_string(lines) + " " +
                        std::to_string(flags));
        width = w;
        // The handle is the module itself; the other methods ignore the handle they receive
        // because one module serves one job here.
        return this;
    }
    std::int32_t EndJob(void*) override
    {
        calls.push_back("end job");
        return endJobFails ? 1 : 0;
    }
    std::int32_t StartPage(void*, std::uint16_t mode) override
    {
        calls.push_back("start page " + std::to_string(mode));
        return 0;
    }
    std::int32_t EndPage(void*) override
    {
        // Four bytes per cell, with the row rounded up to a multiple of 8: width 10 gives 40,
        // width 3 gives 12 and then 16.
        const std::uint32_t stride = (4 * width + 7) & ~7u;
        for (auto [band, value] : bands) {
            // A delivered band is 64 rows, pad cells included: for width 10 that is 40 / 4 * 64 =
            // 640 cells. The buffer lives only for this turn of the loop, so the pointer handed
            // over is valid only during DeliverBand.
            std::vector<std::uint32_t> cells(stride / 4 * 64, value);
            sink->DeliverBand(band, reinterpret_cast<std::uint8_t*>(cells.data()));
        }
        calls.push_back("end page");
        return 0;
    }
    std::int32_t AbortPage(void*) override
    {
        calls.push_back("abort page");
        return 0;
    }
    std::int32_t PageOption(void*, std::int32_t) override { return 0; }
    std::int32_t SetTransform(void*, const std::int32_t xf[6]) override
    {
        // The size is taken from the member, a real array of 24 bytes; `xf` is a pointer despite
        // its brackets, and its size would be that of a pointer.
        std::memcpy(transform, xf, sizeof transform);
        return 0;
    }
    std::int32_t StartBand(void*, std::uint32_t units) override
    {
        calls.push_back("band " + std::to_string(units));
        return 0;
    }
    std::int32_t ShiftOrigin(void*, std::int32_t dx, std::int32_t dy) override
    {
        calls.push_back("shift " + std::to_string(dx) + "," + std::to_string(dy));
        return 0;
    }
    std::uint32_t width = 0;
    std::int32_t transform[6] = {};
};

// A hot-folder job with the settings the start needs. `job` points into `writer` and `devmode` of
// the same object, so a copy would go on pointing into the original.
struct Job {
    CJobCon job;
    JCOutputWriter writer{};
    std::uint8_t devmode[1016] = {};
    Job(std::uint32_t w = 10, std::uint32_t h = 100)
    {
        job.m_block.m_wJobFlags = kJobHotFolder;
        job.m_block.m_nPrintWidth = w;
        job.m_block.m_nPrintHeight = h;
        job.m_block.m_wOrientation = 1;
        job.m_block.m_wResX = job.m_block.m_wResY = 360;
        writer.dwJobId = 42;
        job.m_pWriter = &writer;
        job.m_pDevMode = devmode;
    }
    // Slot 1 holds the hot-folder output once the start has succeeded, and is empty after a
    // refused start, so tests assert the start before using it. The cast is unchecked.
    CHotFolderOutput* Out() { return static_cast<CHotFolderOutput*>(job.m_pOutputKind[1].get()); }
};

// Copies instead of casting because bitmap fields lie at odd places such as 2 and 22, not on
// 4-byte boundaries. There is no bounds check, so callers assert the size first.
std::uint32_t U32(const Bytes& b, std::size_t at)
{
    std::uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

TEST(HotFolderOutput, PageNamesAndBitmapHeaders)
{
    std::u16string name;
    ASSERT_TRUE(JcFormatPageName(u"page%04d.bmp", 1, &name));
    EXPECT_EQ(name, u"page0001.bmp");
    ASSERT_TRUE(JcFormatPageName(u"page%04d.bmp", 10000, &name));
    EXPECT_EQ(name, u"page10000.bmp") << "four digits at least, not at most";
    // A pattern needs exactly one decimal conversion: these have a string, two numbers, none, a
    // write-back and a hexadecimal one. The message takes four characters because the shortest
    // pattern, %04x, has no more.
    for (const char16_t* bad : {u"page%s.bmp", u"%d%d.bmp", u"page.bmp", u"page%n", u"%04x"})
        EXPECT_FALSE(JcFormatPageName(bad, 1, &name)) << std::string(bad, bad + 4);
    // Rows are padded to a multiple of four bytes: width 1 takes 3 + 1, width 2 takes 6 + 2, width
    // 3 takes 9 + 3, and width 4 fills 12 exactly.
    struct Case {
        std::int32_t w;
        std::uint32_t pad;
    } cases[] = {{4, 0}, {1, 1}, {2, 2}, {3, 3}};
    for (const auto& c : cases) {
        JcDataOutPage p;
        p.nPageWidth = c.w;
        p.nPageHeight = 10;
        ASSERT_TRUE(JcBuildBitmapHeaders(&p));
        EXPECT_EQ(p.nRowPad, c.pad) << c.w;
        EXPECT_EQ(p.nRowStride, 3 * static_cast<std::uint32_t>(c.w) + c.pad);
    }
    // 40000 x 40000 x 3 is 4,800,000,000 bytes, more than the 4,294,967,295 a 32-bit size field
    // can hold.
    JcDataOutPage huge;
    huge.nPageWidth = 40000;
    huge.nPageHeight = 40000;
    EXPECT_FALSE(JcBuildBitmapHeaders(&huge)) << "past 4 GiB the header sizes would wrap";
}

TEST(HotFolderOutput, OneSheetJobLeavesItsFilesInOrder)
{
    MemoryHost host;
    ScriptedRender render;
    render.bands = {{0, 0x000000FF}};   // one band of red cells (R, G, B, x in memory)
    Job j(10, 100);
    ASSERT_EQ(DsplStartDoc(&j.job, host, &render), 1);
    CHotFolderOutput* out = j.Out();
    ASSERT_NE(out, nullptr);
    JcBandPlan plan;
    EXPECT_EQ(out->StartPage(&j.job, &plan), out->m_wBandCount);
    EXPECT_EQ(out->m_wBandCount, 1) << "one band of 139776 lines holds the page";
    EXPECT_EQ(plan.bandHeight, 128);
    EXPECT_EQ(out->m_wPlacement, 1);
    EXPECT_EQ(render.transform[0], 1);
    EXPECT_EQ(out->EndPage(&j.job, 0), 1);
    EXPECT_EQ(out->EndDoc(&j.job), 1);
    const std::string folder = "H:\\00000000-0000-0000-0000-000000000000";
    // The order is the contract with whoever reads the folder: job.dm and the page arrive by a
    // move, not by being written in place, and jobend.dat comes after all of them. The work folder
    // can go only when it is empty, hence last.
    EXPECT_EQ(host.events, (std::vector<std::string>{"mkdir T:\\work42", "mkdir " + folder,
                                                    "job info " + folder + "\\job.dat work T:\\work42",
                                                    "move " + folder + "\\job.dm", "move " + folder + "\\page0001.bmp",
                                                    "create " + folder + "\\jobend.dat", "rmdir T:\\work42"}));
    EXPECT_EQ(host.waits, std::vector<std::uint32_t>{25});
    const Bytes& bmp = host.files[std::u16string(folder.begin(), folder.end()) + u"\\page0001.bmp"];
    // 54 bytes of headers (14 + 40), then 100 rows of 30 colour bytes and 2 pad bytes: 3254 in
    // all. A missing file would show up here as size 0, because the lookup creates an empty entry.
    ASSERT_EQ(bmp.size(), 54u + 100u * 32u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(U32(bmp, 2), bmp.size());
    // A negative height means that the first stored row is the top one, which is why row 0 below
    // is the first delivered row.
    EXPECT_EQ(static_cast<std::int32_t>(U32(bmp, 22)), -100) << "top-down";
    EXPECT_EQ(bmp[54], 0x00) << "blue first in the bitmap";
    EXPECT_EQ(bmp[55], 0x00);
    EXPECT_EQ(bmp[56], 0xFF) << "red";
    // Row 64 is the first one after the 64 delivered rows. Its first byte tells white from red,
    // since a red pixel would have blue 0 here.
    EXPECT_EQ(bmp[54 + 64 * 32], 0xFF);
    EXPECT_EQ(bmp[54 + 64 * 32 + 1], 0xFF) << "rows the module did not deliver are white";
    EXPECT_EQ(render.calls.front(), "create 10x100 64 270399");
}

TEST(HotFolderOutput, SheetsWithoutBandsAreWhiteAndPagesCount)
{
    MemoryHost host;
    ScriptedRender render;
    Job j(3, 5);
    ASSERT_EQ(DsplStartDoc(&j.job, host, &render), 1);
    JcBandPlan plan;
    // The name counter runs on through the document, so the second sheet must not replace
    // page0001.bmp.
    for (int sheet = 0; sheet < 2; ++sheet) {
        ASSERT_GT(j.Out()->StartPage(&j.job, &plan), 0u);
        EXPECT_EQ(j.Out()->EndPage(&j.job, 0), 1);
    }
    const std::u16string folder = u"H:\\00000000-0000-0000-0000-000000000000";
    const Bytes& second = host.files[folder + u"\\page0002.bmp"];
    ASSERT_EQ(second.size(), 54u + 5u * 12u);
    // The loop runs over the pads as well: each 12-byte row has 9 colour bytes and 3 pad bytes,
    // and all of them must be 0xFF.
    for (std::size_t i = 54; i < second.size(); ++i) ASSERT_EQ(second[i], 0xFF) << i;
    // An abort removes the unfinished job folder and the work folder.
    EXPECT_EQ(j.Out()->AbortDoc(&j.job), 1);
    EXPECT_FALSE(host.Exists(folder));
    EXPECT_FALSE(host.Exists(u"T:\\work42"));
    EXPECT_TRUE(host.files.empty());
}

TEST(HotFolderOutput, Failures)
{
    {
        MemoryHost host;
        ScriptedRender render;
        Job j;
        j.job.m_block.m_wJobFlags = 0;
        EXPECT_EQ(DsplStartDoc(&j.job, host, &render), 0);
        EXPECT_FALSE(j.job.m_pOutputKind[1]);
        EXPECT_TRUE(host.events.empty()) << "no job folder for a job that is not a hot-folder job";
        Job k;
        EXPECT_EQ(DsplStartDoc(&k.job, host, nullptr), 0) << "no rendering module";
    }
    // The four calls fail at different depths of the start, yet the end state must be the same: no
    // files, and just the two roots the host began with.
    for (const char* what : {"uuid", "info", "jobinfo", "devmode"}) {
        MemoryHost host;
        ScriptedRender render;
        host.fail.insert(what);
        Job j;
        EXPECT_EQ(DsplStartDoc(&j.job, host, &render), 0) << what;
        EXPECT_TRUE(host.files.empty()) << what << ": an unclaimed job folder goes with its files";
        EXPECT_EQ(host.dirs, (std::set<std::u16string>{u"H:", u"T:"})) << what;
    }
    {
        MemoryHost host;
        ScriptedRender render;
        // A fresh host counts its UUIDs from 0, so this is the folder the job is about to create.
        // The work folder is made before it and has to be taken back.
        host.dirs.insert(u"H:\\00000000-0000-0000-0000-000000000000");
        Job j;
        EXPECT_EQ(DsplStartDoc(&j.job, host, &render), 0) << "an existing job folder fails";
        EXPECT_FALSE(host.Exists(u"T:\\work42"));
    }
    {
        // Page file, move and flush failures: the page fails, its file does not stay behind.
        for (const char* what : {"page", "move", "flush"}) {
            MemoryHost host;
            ScriptedRender render;
            Job j;
            ASSERT_EQ(DsplStartDoc(&j.job, host, &render), 1);
            // Inserted after the start, so the document is sound and only the page meets the
            // failure.
            host.fail.insert(what);
            JcBandPlan plan;
            const std::uint32_t bands = j.Out()->StartPage(&j.job, &plan);
            if (std::string(what) == "page") {
                // StartPage opens the page file, so without one it reports no bands, and there is
                // no page to end.
                EXPECT_EQ(bands, 0u);
                continue;
            }
            EXPECT_EQ(j.Out()->EndPage(&j.job, 0), 0) << what;
            EXPECT_FALSE(host.Exists(u"T:\\work42\\page0001.bmp")) << what;
        }
    }
    {
        MemoryHost host;
        ScriptedRender render;
        Job j;
        ASSERT_EQ(DsplStartDoc(&j.job, host, &render), 1);
        JcBandPlan plan;
        ASSERT_GT(j.Out()->StartPage(&j.job, &plan), 0u);
        ASSERT_EQ(j.Out()->EndPage(&j.job, 0), 1);
        render.endJobFails = true;
        // A module that fails to end its job keeps jobend.dat from being written, so the folder
        // never looks complete.
        EXPECT_EQ(j.Out()->EndDoc(&j.job), 0);
        EXPECT_FALSE(host.Exists(u"H:\\00000000-0000-0000-0000-000000000000\\jobend.dat"));
        // With the module working again, the second EndDoc can fail only because of the end file.
        render.endJobFails = false;
        host.fail.insert("jobend");
        EXPECT_EQ(j.Out()->EndDoc(&j.job), 0) << "a job without its end file fails";
    }
    {
        MemoryHost host;
        ScriptedRender render;
        Job j;
        ASSERT_EQ(DsplStartDoc(&j.job, host, &render), 1);
        // Set after the start, in place of the 25 the host supplies.
        j.Out()->m_nDriverWait = -1;
        JcBandPlan plan;
        ASSERT_GT(j.Out()->StartPage(&j.job, &plan), 0u);
        EXPECT_EQ(j.Out()->EndPage(&j.job, 0), 1);
        EXPECT_TRUE(host.waits.empty()) << "a negative driver wait waits nothing";
    }
}

// Read as x' = xf[0]x + xf[2]y + xf[4] and y' = xf[1]x + xf[3]y + xf[5], the offsets keep a 10 x
// 20 page at coordinates from 0. Orientation 2 unflipped gives x' = y and y' = 9 - x; the flipped
// upright page gives 9 - x and 19 - y. The last case shows a rotate selection of 1 turning an
// upright page just as orientation 2 with the flip does.
TEST(HotFolderOutput, PageTransformByOrientationFlipAndSwap)
{
    struct Case {
        std::uint16_t sel;
        std::int16_t orientation;
        bool flip;
        std::int32_t xf[6];
        std::uint16_t placement;
    } cases[] = {
        {0, 1, false, {1, 0, 0, 1, 0, 0}, 1},  {0, 1, true, {-1, 0, 0, -1, 9, 19}, 2},
        {0, 2, false, {0, -1, 1, 0, 0, 9}, 4}, {0, 2, true, {0, 1, -1, 0, 19, 0}, 3},
        {1, 1, false, {0, 1, -1, 0, 19, 0}, 3},
    };
    for (const auto& c : cases) {
        MemoryHost host;
        ScriptedRender render;
        Job j(10, 20);
        j.job.m_block.m_wRotateSel = c.sel;
        j.job.m_block.m_wOrientation = c.orientation;
        if (c.flip) j.job.m_block.m_dwOutputFlags = 0x4000000;
        ASSERT_EQ(DsplStartDoc(&j.job, host, &render), 1);
        JcBandPlan plan;
        ASSERT_GT(j.Out()->StartPage(&j.job, &plan), 0u);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(render.transform[i], c.xf[i]) << c.sel << c.orientation << c.flip << i;
        EXPECT_EQ(j.Out()->m_wPlacement, c.placement);
    }
}

// The replay's services over real page objects and the hot-folder output.
class Services : public JcPageServices<MemoryHost, ScriptedRender> {
public:
    // Pages allocated and not yet released; 0 at the end of a job means that the replay gave back
    // every page it took.
    int live = 0;
    JcSheetPage* AllocPage(CJobCon* job, const JcPageSource& s, std::uint32_t flag, std::uint32_t cell) override
    {
        ++live;
        return JcPageServices::AllocPage(job, s, flag, cell);
    }
    void ReleasePage(CJobCon* job, JcSheetPage* page) override
    {
        JcPageServices::ReleasePage(job, page);
        --live;
    }
};

TEST(HotFolderOutput, JobsOfOneTwoAndFourPagesPerSheetThroughTheReplay)
{
    Bytes page(kPageHeaderSize);
    // The smallest page the replay gets here: a zeroed header and three records of four bytes
    // each, without any drawing.
    for (std::uint8_t t : {kRecPageBegin, kRecColor, kRecPageEnd}) page.insert(page.end(), {t, 0, 0, 0});
    // Sheets are pages divided by pages per sheet, rounded up: 3 by 1 is 3, 3 by 2 is 2, and 5 by
    // 4 is 2. The last two cases end on a sheet that is not full.
    struct Case {
        std::uint16_t layoutFlags, kind;
        int pages;
        int sheets;
    } cases[] = {{0, 0, 3, 3}, {kLayoutSeveral, 1, 3, 2}, {kLayoutSeveral, 3, 5, 2}};
    for (const auto& c : cases) {
        Services s;
        Job j(40, 60);
        j.job.m_block.m_nPageWidth = 40;
        j.job.m_block.m_nPageHeight = 60;
        j.job.m_block.m_wLayoutFlags = c.layoutFlags;
        j.job.m_block.m_wLayoutKind = c.kind;
        j.job.m_block.m_nCacheCapacity = 4;
        for (int i = 0; i < c.pages; ++i)
            EXPECT_EQ(JcSendPage(&j.job, s, {page.data(), static_cast<std::uint32_t>(page.size()), nullptr}, 0, 0, nullptr), 1u);
        EXPECT_EQ(j.job.FlushPages(s), 1u);
        // The test never calls EndDoc itself; jobend.dat in the expected list shows that the
        // document is ended on this path.
        EXPECT_EQ(j.job.ReleaseOutputKinds(1), 1);
        EXPECT_EQ(s.live, 0);
        std::vector<std::string> moved;
        // Keeps only files entering the job folder and cuts them to their last path part, so the
        // UUID and the folder events play no part.
        for (const auto& e : s.host.events)
            if (e.rfind("move ", 0) == 0 || e.rfind("create ", 0) == 0) moved.push_back(e.substr(e.rfind('\\') + 1));
        std::vector<std::string> expected = {"job.dm"};
        for (int n = 1; n <= c.sheets; ++n) expected.push_back("page000" + std::to_string(n) + ".bmp");
        expected.push_back("jobend.dat");
        EXPECT_EQ(moved, expected) << c.kind;
        EXPECT_EQ(j.job.m_words.m_dwErrorFlags, 0u);
    }
}

TEST(HotFolderOutput, BandWalkByPlacementAndOrigins)
{
    // 300 lines in steps of 128 leave a short band of 44, which comes last in both directions: at
    // the bottom going down, at the top going up.
    struct Case {
        std::int16_t orientation;
        bool flip;
        std::vector<RecordRect> bands;
    } cases[] = {
        {1, false, {{0, 0, 100, 128}, {0, 128, 100, 256}, {0, 256, 100, 300}}},   // placement 1: down the page
        {1, true, {{0, 172, 100, 300}, {0, 44, 100, 172}, {0, 0, 100, 44}}},      // placement 2: up from the bottom
    };
    for (const auto& c : cases) {
        MemoryHost host;
        ScriptedRender render;
        Job j(100, 300);
        j.job.m_block.m_wOrientation = c.orientation;
        if (c.flip) j.job.m_block.m_dwOutputFlags = 0x4000000;
        ASSERT_EQ(DsplStartDoc(&j.job, host, &render), 1);
        JcBandPlan plan;
        ASSERT_GT(j.Out()->StartPage(&j.job, &plan), 0u);
        std::vector<RecordRect> seen;
        std::int32_t r = 1;
        // FeedLines moves the band on from the rectangle it left there, so the same `plan.band`
        // goes in each time. It returns 1 while bands follow and 2 with the last one; the limit of
        // 10 stops a walk that would never end.
        for (int i = 0; i < 10 && r == 1; ++i) {
            r = j.Out()->FeedLines(&j.job, &plan.band, 128);
            seen.push_back(plan.band);
        }
        EXPECT_EQ(r, 2);
        EXPECT_EQ(seen, c.bands) << c.flip;
        // Here 1 comes back with an empty band, so the result alone does not say that there is
        // something to draw.
        EXPECT_EQ(j.Out()->FeedLines(&j.job, &plan.band, 128), 1) << "after the last band the page is done";
        EXPECT_TRUE(plan.band.Empty());
    }
    // Origins: each page object's offset through the page transform, relative to the last.
    MemoryHost host;
    ScriptedRender render;
    Job j(100, 300);
    ASSERT_EQ(DsplStartDoc(&j.job, host, &render), 1);
    JcBandPlan plan;
    ASSERT_GT(j.Out()->StartPage(&j.job, &plan), 0u);
    EXPECT_EQ(j.Out()->SetOrigin(&j.job, {10, 20}), 1);
    // The module receives differences: from (10,20) to (10,50) is a shift of 0,30. The upright
    // page's transform is the identity, so the numbers pass through unchanged.
    EXPECT_EQ(j.Out()->SetOrigin(&j.job, {10, 50}), 1);
    EXPECT_EQ(render.calls[render.calls.size() - 2], "shift 10,20");
    EXPECT_EQ(render.calls.back(), "shift 0,30");
}

}  // namespace
}  // namespace kv::jobcontrol
