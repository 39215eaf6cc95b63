// The preview handle over recorded pages in a folder: the first page's job data, the analysis
// file's entries (per tile, blank, named), sheet ends, refused job-data names and page names,
// duplicates sharing the analysis file whichever handle goes first; the exports by ordinal.
#include "driver/gd/jobcontrol/WinPreview.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/handles.h"
#include "layers/driverinstall/module_names.h"

namespace kv::jobcontrol {
namespace {

namespace fs = std::filesystem;

// Holds the files of one test on disk. The handles put their analysis file beside the pages, so a
// test frees its handles first, checks AnalysisFiles() while the folder still stands, and leaves
// the rest to the destructor.
struct PageFolder {
    fs::path dir;
    PageFolder()
    {
        // The process id keeps test programs running side by side apart, and the object's address
        // keeps apart two folders alive at once in one process.
        dir = fs::temp_directory_path() / ("kvjcp_" + std::to_string(GetCurrentProcessId()) + "_" +
                                           std::to_string(reinterpret_cast<std::uintptr_t>(this) % 100000));
        fs::create_directories(dir);
    }
    ~PageFolder()
    {
        // The overload with an error code does not throw on a failed removal, which matters in a
        // destructor: a file still held open leaves the folder behind without ending the test run.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // A job-data file: the job block, then a DEVMODE of 220 + 8 bytes.
    void JobData(const std::string& name, const JCJobBlock& block)
    {
        // The job block starts at byte 32 and the DEVMODE at byte 2448. The 228 bytes are the sum
        // of the two sizes stored below, 220 + 8.
        std::vector<std::uint8_t> file(2448 + 228, 0);
        std::memcpy(file.data() + 32, &block, sizeof block);
        const std::uint16_t dmSize = 220, dmExtra = 8;
        // Bytes 68 and 70 of a DEVMODEW are dmSize and dmDriverExtra. Their sum has to agree with
        // the length that Page() writes into the page header.
        std::memcpy(file.data() + 2448 + 68, &dmSize, 2);
        std::memcpy(file.data() + 2448 + 70, &dmExtra, 2);
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete on disk before a handle opens it.
        std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
    }
    // A page file naming the job-data file, with page number `number` and `records` bytes of records.
    std::wstring Page(const std::string& name, std::int32_t number, const std::u16string& jobData = u"job.dat",
                      std::size_t records = 8, std::uint32_t printMask = 0)
    {
        // The header takes 748 bytes and is zero except for the fields set here; the records
        // behind it are zeros as well, and their number is what a test varies.
        std::vector<std::uint8_t> page(748 + records, 0);
        std::memcpy(page.data() + 96, &printMask, 4);
        // At most 31 UTF-16 units are copied, two bytes each, so the zeros already in the header
        // end the name.
        std::memcpy(page.data() + 652, jobData.data(), 2 * std::min<std::size_t>(jobData.size(), 31));
        std::memcpy(page.data() + 716, &number, 4);
        const std::uint32_t devmode = 228;
        // The same 228 as in JobData(). A test later finds a DEVMODE copy of this size in the
        // handle.
        std::memcpy(page.data() + 736, &devmode, 4);
        // A marker with no other role: the first byte of the settings, found again as
        // m_settings[0] once the first page has been analysed.
        page[104] = 0x5A;
        // Opening for output truncates, so a second call with the same name replaces the page.
        // Tests use this to reuse one file name under several page numbers.
        std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(page.data()), page.size());
        return (dir / name).wstring();
    }
    std::vector<fs::path> AnalysisFiles() const
    {
        std::vector<fs::path> out;
        // Searching backwards from position 0 can match at the start of the name alone, which
        // makes this a prefix test. The page and job-data files of these tests start with other
        // letters and are not counted.
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().wstring().rfind(L"JCP", 0) == 0) out.push_back(e.path());
        return out;
    }
};

// Takes a snapshot of the analysis file, so a test has to call it again after analysing more
// pages. Entries that cannot be read are left out, and the size of the result counts the readable
// ones.
std::vector<JcAnalysisEntryView> Entries(JCPHandle* h)
{
    const auto bytes = JcPreviewAnalysisBytes(h);
    std::vector<JcAnalysisEntryView> out;
    for (std::uint64_t i = 0; i < JcAnalysisEntryCount(bytes.size()); ++i)
        if (auto e = JcReadAnalysisEntry(bytes.data(), bytes.size(), i)) out.push_back(*e);
    return out;
}

TEST(PreviewHandle, TwoPagesPerSheetAndTheAnalysisEntries)
{
    PageFolder folder;
    JCJobBlock block{};
    // Layout kind 1 puts two pages on a sheet. The analysis calls below return 0 while the sheet
    // is open and the last page number when it is full: 0, 1, 0, 3.
    block.m_wLayoutKind = 1;
    block.m_wOrientation = 1;
    block.m_nPrintWidth = 300;
    block.m_nPrintHeight = 500;
    folder.JobData("job.dat", block);
    JCPHandle* h = JcPreviewInit(L"C:\\nowhere\\ui.dll");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(JcPreviewAnalyzePage(h, folder.Page("p1.spl", 1).c_str()), 0);
    EXPECT_EQ(JcPreviewAnalyzePage(h, nullptr), 1) << "a null path only counts: the sheet ends with page 1";
    EXPECT_EQ(JcPreviewAnalyzePage(h, folder.Page("p3.spl", 3).c_str()), 0);
    EXPECT_EQ(JcPreviewAnalyzePage(h, L""), 3) << "an empty path: a blank entry of the last number";
    EXPECT_EQ(h->m_nPagesPerSheet, 2u);
    EXPECT_EQ(h->m_settings[0], 0x5A) << "the first page's settings";
    EXPECT_EQ(h->m_pJob->m_block.m_nPrintWidth, 500u) << "two pages per sheet exchange the printable extent";
    EXPECT_EQ(h->m_shared->devmode.size(), 228u);
    const auto entries = Entries(h);
    // Four calls give three entries: the null path advanced the sheet without leaving an entry,
    // while the empty path left a blank one.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].page, 1);
    EXPECT_EQ(entries[0].name, u"p1.spl");
    EXPECT_EQ(entries[1].name, u"p3.spl");
    EXPECT_TRUE(entries[2].blank);
    EXPECT_EQ(entries[2].page, 3);
    EXPECT_TRUE(entries[2].name.empty());
    // A name of 32 characters cannot be entered.
    EXPECT_EQ(JcPreviewAnalyzePage(h, folder.Page(std::string(28, 'n') + ".spl", 5).c_str()), 0);
    // 28 letters and ".spl" make 32 characters. The 0 returned above is also what the first page
    // of a two-page sheet gives, so the unchanged count is what shows that the name was not
    // entered.
    EXPECT_EQ(Entries(h).size(), 3u);
    JcPreviewFree(h);
    EXPECT_TRUE(folder.AnalysisFiles().empty()) << "the analysis file goes with the handle";
}

TEST(PreviewHandle, PosterTilesMissingOrUnsafeJobDataAndBlankPages)
{
    PageFolder folder;
    JCJobBlock block{};
    block.m_wPosterKind = -1;   // four tiles
    block.m_wLayoutFlags = kLayoutRollTurn;
    folder.JobData("job.dat", block);
    JCPHandle* h = JcPreviewInit(nullptr);
    ASSERT_NE(h, nullptr);
    // A job-data name that leaves the folder, and one that is missing: refused until a good one.
    folder.JobData("outside.dat", block);
    EXPECT_EQ(JcPreviewAnalyzePage(h, folder.Page("p1.spl", 1, u"..\\outside.dat").c_str()), 0);
    EXPECT_EQ(JcPreviewAnalyzePage(h, folder.Page("p1.spl", 1, u"missing.dat").c_str()), 0);
    EXPECT_TRUE(Entries(h).empty());
    // The refusals above were not final: the same handle accepts the page as soon as its job data
    // can be read. With one page per sheet the page's own number comes back at once.
    EXPECT_EQ(JcPreviewAnalyzePage(h, folder.Page("p1.spl", 1).c_str()), 1);
    auto entries = Entries(h);
    ASSERT_EQ(entries.size(), 4u) << "one entry per tile";
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(entries[i].page, 1 + i);
        EXPECT_EQ(entries[i].name, u"p1.spl");
    }
    // A page of no records under the roll rule is blank.
    EXPECT_EQ(JcPreviewAnalyzePage(h, folder.Page("p2.spl", 5, u"job.dat", 0).c_str()), 5);
    entries = Entries(h);
    ASSERT_EQ(entries.size(), 8u);
    EXPECT_TRUE(entries[4].blank);
    EXPECT_EQ(entries[4].name, u"p2.spl");
    JcPreviewFree(h);
}

TEST(PreviewHandle, DuplicatesShareTheAnalysisFileWhicheverGoesFirst)
{
    PageFolder folder;
    // A zeroed job block means one page per sheet and a single tile, hence one entry and a return
    // value equal to the page number.
    folder.JobData("job.dat", JCJobBlock{});
    // Both orders are run because the analysis file belongs to the handles jointly: it has to
    // survive the first release, whichever handle that is, and go with the second.
    for (bool parentFirst : {false, true}) {
        JCPHandle* h = JcPreviewInit(nullptr);
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(JcPreviewAnalyzePage(h, folder.Page("p1.spl", 1).c_str()), 1);
        JCPHandle* d = nullptr;
        EXPECT_EQ(JcPreviewDuplicate(h, nullptr), 0);
        ASSERT_EQ(JcPreviewDuplicate(h, &d), 1);
        EXPECT_TRUE(d->m_dwFlags & kPreviewDuplicate);
        EXPECT_EQ(Entries(d).size(), 1u) << "the same analysis file";
        EXPECT_EQ(d->m_pJob->m_pDevMode, h->m_pJob->m_pDevMode) << "the same DEVMODE copy";
        EXPECT_EQ(folder.AnalysisFiles().size(), 1u);
        JcPreviewFree(parentFirst ? h : d);
        EXPECT_EQ(folder.AnalysisFiles().size(), 1u) << "the other handle still uses it";
        EXPECT_EQ(Entries(parentFirst ? d : h).size(), 1u);
        JcPreviewFree(parentFirst ? d : h);
        EXPECT_TRUE(folder.AnalysisFiles().empty());
    }
    JcPreviewFree(nullptr);
}

TEST(PreviewHandle, TheExportsByOrdinal)
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const fs::path module = fs::path(self).parent_path() / kv::layers::modules::kNorthcott;
    // Declared before the folder and the function pointers' use, so the module stays loaded until
    // the test ends; the pointers are valid no longer than that.
    kv::platform::UniqueModule northcott(LoadLibraryW(module.c_str()));
    ASSERT_TRUE(northcott);
    using InitFn = void*(JC_CALL*)(const wchar_t*);
    using FreeFn = void(JC_CALL*)(void*);
    using AnalyzeFn = DWORD(JC_CALL*)(void*, const wchar_t*);
    using DuplicateFn = DWORD(JC_CALL*)(void*, void**);
    // MAKEINTRESOURCEA puts the number where a name pointer is expected, and GetProcAddress then
    // looks up the ordinal. An ordinal that is not exported gives null, so the pointers are
    // checked before the first call.
    auto at = [&](int ordinal) { return reinterpret_cast<void*>(GetProcAddress(northcott.get(), MAKEINTRESOURCEA(ordinal))); };
    auto init = reinterpret_cast<InitFn>(at(20));
    auto free = reinterpret_cast<FreeFn>(at(21));
    auto analyze = reinterpret_cast<AnalyzeFn>(at(22));
    auto duplicate = reinterpret_cast<DuplicateFn>(at(38));
    ASSERT_TRUE(init && free && analyze && duplicate);
    PageFolder folder;
    JCJobBlock block{};
    block.m_wLayoutKind = 3;
    folder.JobData("job.dat", block);
    void* h = init(L"C:\\nowhere\\ui.dll");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(init(std::wstring(300, L'x').c_str()), nullptr) << "a module path of 260 characters or more";
    // The file is rewritten under one name with numbers 1 to 3. Layout kind 3 needs four pages, so
    // these calls return 0 and the fourth returns 4.
    for (int page = 1; page <= 3; ++page) EXPECT_EQ(analyze(h, folder.Page("p.spl", page).c_str()), 0u);
    EXPECT_EQ(analyze(h, folder.Page("p.spl", 4).c_str()), 4u) << "four pages per sheet";
    void* d = nullptr;
    ASSERT_EQ(duplicate(h, &d), 1u);
    free(d);
    free(h);
    free(nullptr);
    EXPECT_EQ(analyze(nullptr, L"x"), 0u);
    EXPECT_TRUE(folder.AnalysisFiles().empty());
}

// Reads a header field back from disk, so a check sees what the handle wrote to the page and not
// its copy in memory. The offset may be at most 744; memcpy allows unaligned ones such as 110.
std::uint32_t HeaderU32(const fs::path& file, std::size_t offset)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<char> b(748);
    in.read(b.data(), 748);
    std::uint32_t v;
    std::memcpy(&v, b.data() + offset, 4);
    return v;
}

TEST(PreviewHandle, PrintFlagsByTileRenumberingAndWatermarks)
{
    PageFolder folder;
    JCJobBlock block{};
    block.m_wPosterKind = -1;                 // four tiles
    block.m_dwSettingFlags = 0x800000;        // printed pages renumber the ones behind
    block.m_wPageGap = 7;
    block.m_wFeedDir = 1;
    folder.JobData("job.dat", block);
    JCPHandle* h = JcPreviewInit(nullptr);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(JcPreviewAnalyzePage(h, folder.Page("a.spl", 1).c_str()), 1);
    ASSERT_EQ(JcPreviewAnalyzePage(h, folder.Page("b.spl", 5).c_str()), 5);
    for (std::int32_t p = 1; p <= 4; ++p) EXPECT_EQ(JcPreviewTileIndex(h, p), static_cast<std::uint32_t>(p - 1));
    // Tiles count from 0 and start again with the next page file: page 6 is the second tile of
    // b.spl, (6 - 1) % 4 = 1.
    EXPECT_EQ(JcPreviewTileIndex(h, 6), 1u);
    // Tile 3 of the first page (page number 3) changes bit 2 of a.spl's print mask.
    std::uint32_t print = 77;
    // The call succeeds even without an entry for page 42, so the caller's value has to be preset;
    // 77 shows that it was not touched.
    ASSERT_EQ(JcPreviewGetPagePrint(h, 42, &print), 1);
    EXPECT_EQ(print, 77u) << "no entry: unchanged";
    ASSERT_EQ(JcPreviewSetPagePrint(h, 3, 1), 1);
    // Page 3 has tile index 2, so its bit is 1 << 2 = 4. Page 2 lives in the same file under bit
    // 1, which is why it still reads 0 below.
    EXPECT_EQ(HeaderU32(folder.dir / "a.spl", 96), 0x4u);
    ASSERT_EQ(JcPreviewGetPagePrint(h, 3, &print), 1);
    EXPECT_EQ(print, 1u);
    ASSERT_EQ(JcPreviewGetPagePrint(h, 2, &print), 1);
    EXPECT_EQ(print, 0u);
    EXPECT_TRUE(h->m_wRevise & 1) << "renumbered";
    // Renumbering runs over entries, not files, beginning with the changed page itself: a.spl goes
    // from 1 to 1 + 2 = 3, and b.spl from 5 to 5 + 4 = 9.
    EXPECT_EQ(HeaderU32(folder.dir / "a.spl", 716), 3u) << "entries 3 and 4 name a.spl: its number moves once per entry";
    EXPECT_EQ(HeaderU32(folder.dir / "b.spl", 716), 9u) << "four entries of b.spl";
    EXPECT_EQ(static_cast<std::int32_t>(HeaderU32(folder.dir / "b.spl", 740)), 7) << "odd page, feed 1: the gap";
    // Setting it again changes nothing more.
    ASSERT_EQ(JcPreviewSetPagePrint(h, 3, 1), 1);
    // The tile was already on, so nothing is renumbered. Without that rule a repeated call would
    // push the pages behind further back.
    EXPECT_EQ(HeaderU32(folder.dir / "b.spl", 716), 9u);

    // Watermarks: read from the first page, written into every page.
    std::vector<std::uint8_t> record(kPreviewWatermarkRecord, 0);
    // The second argument selects the direction: 0 fills the record from the pages, 1 writes the
    // record into them.
    ASSERT_EQ(JcPreviewWatermarkIO(h, 0, record.data()), 1);
    std::int16_t first;
    std::memcpy(&first, record.data(), 2);
    EXPECT_EQ(first, -1) << "no watermark on the page";
    const std::int16_t on = 3;
    std::memcpy(record.data(), &on, 2);
    const char16_t text[] = u"DRAFT";
    // The text starts at byte 6 of the record. sizeof includes the closing zero, which the write
    // needs, as the endless text below shows.
    std::memcpy(record.data() + 6, text, sizeof text);
    ASSERT_EQ(JcPreviewWatermarkIO(h, 1, record.data()), 1);
    for (const char* f : {"a.spl", "b.spl"}) {
        EXPECT_EQ(HeaderU32(folder.dir / f, 100), 1u) << f;
        // The first two UTF-16 letters read as one little-endian number: 'D' is 0x0044 in the low
        // half, 'R' is 0x0052 in the high half.
        EXPECT_EQ(HeaderU32(folder.dir / f, 110), 0x00520044u) << "the text";
    }
    std::vector<std::uint8_t> back(kPreviewWatermarkRecord, 0);
    ASSERT_EQ(JcPreviewWatermarkIO(h, 0, back.data()), 1);
    EXPECT_EQ(back, record);
    std::vector<std::uint8_t> endless(kPreviewWatermarkRecord, 0x41);
    EXPECT_EQ(JcPreviewWatermarkIO(h, 1, endless.data()), 0) << "a text without its end";
    JcPreviewFree(h);
}

TEST(PreviewHandle, TheServiceEntryAndTheObjectList)
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const fs::path module = fs::path(self).parent_path() / kv::layers::modules::kNorthcott;
    kv::platform::UniqueModule northcott(LoadLibraryW(module.c_str()));
    ASSERT_TRUE(northcott);
    auto at = [&](int ordinal) { return reinterpret_cast<void*>(GetProcAddress(northcott.get(), MAKEINTRESOURCEA(ordinal))); };
    void* service = at(11);
    ASSERT_NE(service, nullptr);
    // Several ordinals share one address, while the numbers in the next list must have no export
    // at all.
    for (int ordinal : {24, 26, 27}) EXPECT_EQ(at(ordinal), service) << ordinal;
    for (int ordinal : {6, 7, 8, 9, 10, 12, 19, 33, 34, 35}) EXPECT_EQ(at(ordinal), nullptr) << ordinal;
    EXPECT_EQ(reinterpret_cast<DWORD(__cdecl*)()>(service)(), 1u);
    using ListFn = DWORD(JC_CALL*)(void*, void*, DWORD*);
    DWORD count = 0;
    EXPECT_EQ(reinterpret_cast<ListFn>(at(25))(nullptr, nullptr, &count), 1u);
    EXPECT_EQ(count, 1u);
}

TEST(PreviewHandle, TheUiModulesJobDataAndPrintMarks)
{
    PageFolder folder;
    JCJobBlock block{};
    block.m_wOrientation = 1;
    folder.JobData("job.dat", block);
    const fs::path control = folder.dir / "ui.ini";
    // The control file scripts the UI module's answers. Only the left and bottom sides have an
    // adjustment: 10 + 1 = 11 and 40 - 2 = 38, while top and right stay 20 and 30.
    std::ofstream(control) << "[JobData]\nLeft=10\nTop=20\nRight=30\nBottom=40\nAdjustLeft=1\nAdjustBottom=-2\nLength=900\n"
                           << "[ExFunc]\nMark1=11\nMark2=22\nMark3=33\nMark4=44\n";
    SetEnvironmentVariableW(L"KV_DRIVERUI_CONTROL", control.wstring().c_str());
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // A process can load only modules of its own bitness, so the pointer size picks the file.
    const fs::path ui = fs::path(self).parent_path() / (sizeof(void*) == 8 ? L"KvDriverUi64.dll" : L"KvDriverUi32.dll");
    JCPHandle* h = JcPreviewInit(ui.wstring().c_str());
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(JcPreviewAnalyzePage(h, folder.Page("p1.spl", 1).c_str()), 1);
    EXPECT_EQ(h->m_rcMargins[0], 11);
    EXPECT_EQ(h->m_rcMargins[1], 20);
    EXPECT_EQ(h->m_rcMargins[2], 30);
    EXPECT_EQ(h->m_rcMargins[3], 38) << "margin plus its adjustment";
    EXPECT_EQ(h->m_nPageLength, 900);
    std::int32_t marks[5];
    std::memcpy(marks, h->m_pJob->m_targetMark, sizeof marks);
    EXPECT_EQ(marks[0], 11);
    EXPECT_EQ(marks[3], 44);
    // The fifth value stands behind the four marks: 1 when they were obtained, 0 after the refusal
    // below.
    EXPECT_EQ(marks[4], 1);
    // The control file also works as a log: the UI module counts its calls under [Calls], and the
    // test reads the counters there.
    EXPECT_EQ(GetPrivateProfileIntW(L"Calls", L"DRVUIExFunc1_4", 0, control.wstring().c_str()), 1u) << "the handle released";
    // A settings handle refused: the marks are cleared.
    WritePrivateProfileStringW(L"ExFunc", L"Result", L"0", control.wstring().c_str());
    ASSERT_EQ(JcPreviewAnalyzePage(h, folder.Page("p2.spl", 2).c_str()), 2);
    std::memcpy(marks, h->m_pJob->m_targetMark, sizeof marks);
    EXPECT_EQ(marks[0], 0);
    EXPECT_EQ(marks[4], 0);
    // Two pages have been analysed by now, yet the counter is still 1, while the marks were asked
    // for again with the second page.
    EXPECT_EQ(GetPrivateProfileIntW(L"Calls", L"DRVUIGetJobDataEx2", 0, control.wstring().c_str()), 1u)
        << "the job data is read once";
    JcPreviewFree(h);
    // A null value deletes the variable, so later tests in this process do not pick up a control
    // file whose folder is gone.
    SetEnvironmentVariableW(L"KV_DRIVERUI_CONTROL", nullptr);
}

TEST(PreviewHandle, RevisingTheBindingOfTheDocumentsBehindAChangedPage)
{
    PageFolder folder;
    // Writes a 16-bit field of the job block by its byte offset, used here for the alternative
    // feed direction and gap.
    auto put16 = [](JCJobBlock& b, std::size_t at, std::int16_t v) { std::memcpy(reinterpret_cast<std::uint8_t*>(&b) + at, &v, 2); };
    JCJobBlock a{}, b{};
    for (JCJobBlock* j : {&a, &b}) {
        j->m_wLayoutFlags = kLayoutRollTurn;
        j->m_dwSettingFlags = 0x800000;
        j->m_wFeedDir = 1;
    }
    a.m_wOrientation = 1, a.m_wPageGap = 5;
    // In the first document the alternatives equal the regular values, so its result is the same
    // either way. The second has feed 1 but alternative 0, so its change shows which one was
    // taken.
    put16(a, 2156, 1), put16(a, 2158, 5);   // the alternative feed direction and gap
    b.m_wOrientation = 2, b.m_wPageGap = 6;
    put16(b, 2156, 0), put16(b, 2158, 6);
    folder.JobData("a.dat", a);
    folder.JobData("b.dat", b);
    JCPHandle* ha = JcPreviewInit(nullptr);
    JCPHandle* hb = JcPreviewInit(nullptr);
    ASSERT_TRUE(ha && hb);
    // The last argument sets bit 0 of the print mask, so each document starts with its one page
    // switched on.
    ASSERT_EQ(JcPreviewAnalyzePage(ha, folder.Page("a.spl", 1, u"a.dat", 8, 1).c_str()), 1);
    ASSERT_EQ(JcPreviewAnalyzePage(hb, folder.Page("b.spl", 1, u"b.dat", 8, 1).c_str()), 1);
    JCPHandle* both[2] = {ha, hb};
    EXPECT_EQ(JcPreviewRevisePageAttribute(both, 2, 0, 1), 1) << "nothing to revise: the flag is clear";
    EXPECT_EQ(HeaderU32(folder.dir / "b.spl", 716), 1u);
    EXPECT_EQ(JcPreviewRevisePageAttribute(both, 2, 2, 1), 0) << "index past the count";
    ha->m_wRevise |= 1;   // a page of the first document was switched on
    ASSERT_EQ(JcPreviewRevisePageAttribute(both, 2, 0, 1), 1);
    EXPECT_EQ(ha->m_wRevise & 1, 0);
    EXPECT_EQ(HeaderU32(folder.dir / "a.spl", 716), 1u) << "the changed document keeps its numbers";
    // One printed page stands in front of the second document, so its page 1 becomes page 2.
    EXPECT_EQ(HeaderU32(folder.dir / "b.spl", 716), 2u) << "the document behind moves up";
    EXPECT_EQ(static_cast<std::int32_t>(HeaderU32(folder.dir / "a.spl", 740)), 5) << "feed 1, page 1: the gap";
    EXPECT_EQ(static_cast<std::int32_t>(HeaderU32(folder.dir / "b.spl", 740)), -6) << "feed 0 after the revision, page 2";
    // The revised feed direction of the second document reaches its job-data file.
    std::ifstream in(folder.dir / "b.dat", std::ios::binary);
    std::vector<char> data((std::istreambuf_iterator<char>(in)), {});
    std::int16_t feed = -1;
    // The block starts at byte 32 of the file and the feed direction at byte 1288 of the block.
    // The file held 1 before, so 0 proves the write.
    std::memcpy(&feed, data.data() + 32 + 1288, 2);
    EXPECT_EQ(feed, 0);
    EXPECT_EQ(hb->m_pJob->m_block.m_wFeedDir, 0);
    in.close();
    // A job-data file cut short of its job block: the revision fails, the file is not grown,
    // and the renumbering of the page whose revision failed never reaches its header.
    fs::resize_file(folder.dir / "b.dat", 1000);
    // The successful call above cleared the flag. Without raising it again the next call would
    // return 1 with nothing to do, and the failure would not be reached.
    ha->m_wRevise |= 1;
    EXPECT_EQ(JcPreviewRevisePageAttribute(both, 2, 0, 1), 0);
    // The feed direction lies at byte 32 + 1288 = 1320, past the new end at 1000, so writing it
    // anyway would have made the file longer.
    EXPECT_EQ(fs::file_size(folder.dir / "b.dat"), 1000u);
    EXPECT_EQ(HeaderU32(folder.dir / "b.spl", 716), 2u);
    JcPreviewFree(ha);
    JcPreviewFree(hb);
}

TEST(PreviewHandle, PageDataOfTheAnalysedSheetsThroughTheExports)
{
    PageFolder folder;
    JCJobBlock block{};
    block.m_wOrientation = 1;
    block.m_nPrintWidth = block.m_nPageWidth = 300;
    block.m_nPrintHeight = block.m_nPageHeight = 400;
    block.m_wResX = block.m_wResY = 360;
    folder.JobData("job.dat", block);
    JCPHandle* h = JcPreviewInit(nullptr);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(JcPreviewAnalyzePage(h, folder.Page("p1.spl", 1).c_str()), 1);
    // Adds a blank entry that repeats number 1. Page 1 then has two entries, and the drawing
    // checked below comes from the first.
    ASSERT_EQ(JcPreviewAnalyzePage(h, L""), 1);
    std::uint8_t data[176], gap[40];
    ASSERT_EQ(JcPreviewGetPageData2(h, 1, data, gap), 1);
    std::int32_t v[4];
    // Only the first two numbers, the page's width and height, are copied here; the other two
    // elements are filled by the next copy.
    std::memcpy(v, data, 8);
    EXPECT_EQ(v[0], 300);
    EXPECT_EQ(v[1], 400);
    // Four edges start at byte 88, left and right at indexes 0 and 2. The check takes their
    // difference and so does not depend on where the drawing is placed.
    std::memcpy(v, data + 88, 16);
    EXPECT_EQ(v[2] - v[0], 300) << "page 1's drawing, its first entry not blank";
    EXPECT_EQ(JcPreviewGetPageData2(nullptr, 1, data, gap), 0);
    JcPreviewFree(h);
}

}  // namespace
}  // namespace kv::jobcontrol
