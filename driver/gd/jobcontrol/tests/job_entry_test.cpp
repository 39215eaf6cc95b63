// The module under Wine: its job exports by ordinal (null and refused blocks, the
// registry-service module loaded for the job and unloaded at its end or abort, pages of a job
// that has no output context failing the sheet, partial sheets flushed at the end), the job
// context's flag words and heaps through the start itself, and the replay's Windows services:
// page objects in the page heap and the caller's monitor view through a real mapping and mutex.
#include "driver/gd/jobcontrol/WinJob.h"
#include "driver/gd/jobcontrol/ColorProfiles.h"
#include "driver/gd/jobcontrol/tests/icc_profile_maker.h"
#include "layers/driverinstall/module_names.h"

#include <gtest/gtest.h>

#include <array>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace kv::jobcontrol {
namespace {

namespace fs = std::filesystem;

// Runs whole jobs against real Windows heaps, modules, profiles and shared memory. An information
// file names the registry-service module and, in some tests, a UI module; Block points a job block
// at that file. The Exports tests drive the built DLL by ordinal and see only return values and
// loaded modules, while the WinJob and ColorProfiles tests call the functions directly and can
// read the job's fields. A started job is closed by one end or abort, and a lock given to it is
// deleted only after that.
const wchar_t* const kRegModule = kv::layers::modules::kVantry;
const wchar_t* const kModule = kv::layers::modules::kNorthcott;

// Names a file next to the test executable, so the result does not depend on the current
// directory.
fs::path Beside(const std::wstring& name)
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return fs::path(self).parent_path() / name;
}

// An information file that lives as long as the object. Its name depends on the process alone, so
// two objects alive at once share one file: the later one replaces the contents, and the first to
// go removes it.
struct InfoFile {
    fs::path path;
    explicit InfoFile(const std::string& entries)
    {
        path = Beside(L"kvjc_entry_" + std::to_wstring(GetCurrentProcessId()) + L".ini");
        // The temporary stream closes at the end of the statement, so the entries are on disk
        // before a job start reads them.
        std::ofstream(path) << "[User Mode Printer Driver Information]\n" << entries << "\n";
    }
    ~InfoFile() { fs::remove(path); }
};

// The entry a start can't do without. The name is narrowed character by character, which holds for
// ASCII names.
std::string RegEntry()
{
    const std::wstring m = kRegModule;
    return "Vantry0164=" + std::string(m.begin(), m.end());
}

// A plain portrait job that the start accepts; tests then change single fields. make_unique zeroes
// the block, so options are off, and strings copied in without a terminator still end as long as
// they are shorter than their field.
std::unique_ptr<JCJobBlock> Block(const fs::path& info)
{
    auto b = std::make_unique<JCJobBlock>();
    const std::wstring p = info.wstring();
    std::copy(p.begin(), p.end(), b->m_szDriverInfoPath);
    b->m_nPrintWidth = 1000;
    b->m_nPrintHeight = 2000;
    b->m_nPageWidth = 1000;
    b->m_nPageHeight = 2000;
    b->m_wOrientation = 1;
    // The longest variable part accepted; 1177 is refused. Optional fields such as
    // m_dwSettingFlags lie in this part and would not reach the job with a length of 0.
    b->m_wExtraSize = 1176;
    return b;
}

// 748 zero bytes as the page header, then three records of four bytes, 760 bytes in all. The page
// object made from it reports the 12 bytes of records.
std::vector<std::uint8_t> MemoryPage()
{
    std::vector<std::uint8_t> page(748);
    for (std::uint8_t type : {0x13, 0x63, 0x14}) page.insert(page.end(), {type, 0, 0, 0});
    return page;
}

// GetModuleHandleW takes no reference, so asking does not itself keep the module loaded.
bool RegModuleLoaded() { return GetModuleHandleW(kRegModule) != nullptr; }

using StartFn = void*(JC_CALL*)(JCJobBlock*, void*, JCOutputWriter*, JCMonitorBlock*, DWORD);
using Start2Fn = void*(JC_CALL*)(JCJobBlock*, void*, JCOutputWriter*, JCMonitorBlock*, DWORD, void*);
using EndFn = DWORD(JC_CALL*)(void*);
using SendFn = DWORD(JC_CALL*)(void*, void*, DWORD, const wchar_t*, DWORD, DWORD, void*);

class Exports : public ::testing::Test {
protected:
    kv::platform::UniqueModule module{LoadLibraryW(Beside(kModule).c_str())};
    template <class F>
    F At(int ordinal)
    {
        return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module.get(), MAKEINTRESOURCEA(ordinal))));
    }
};

// The ordinals are fixed for callers: 1 start, 2 end, 3 abort, 4 send a page, 5 start with the
// caller's lock. A start reports refusal with null; the others answer 1 for a null job, the same
// value as for success.
TEST_F(Exports, StartEndAndAbortByOrdinal)
{
    ASSERT_TRUE(module);
    auto start = At<StartFn>(1);
    auto end = At<EndFn>(2);
    auto abort = At<EndFn>(3);
    auto send = At<SendFn>(4);
    auto start2 = At<Start2Fn>(5);
    ASSERT_TRUE(start && end && abort && send && start2);

    EXPECT_EQ(start(nullptr, nullptr, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(end(nullptr), 1u);
    EXPECT_EQ(abort(nullptr), 1u);
    EXPECT_EQ(send(nullptr, nullptr, 0, nullptr, 0, 0, nullptr), 1u);

    InfoFile info(RegEntry());
    auto block = Block(info.path);
    void* job = start(block.get(), nullptr, nullptr, nullptr, 0);
    ASSERT_NE(job, nullptr);
    EXPECT_TRUE(RegModuleLoaded()) << "the registry-service module stays loaded for the job";
    EXPECT_EQ(end(job), 1u);
    EXPECT_FALSE(RegModuleLoaded()) << "nothing stays loaded after the end";

    CRITICAL_SECTION lock;
    InitializeCriticalSection(&lock);
    job = start2(block.get(), nullptr, nullptr, nullptr, 0, &lock);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(abort(job), 1u);
    EXPECT_FALSE(RegModuleLoaded()) << "nor after an abort";
    DeleteCriticalSection(&lock);

    // Refused: a variable part reaching the module's own fields, a missing registry-service key
    // or module.
    block->m_wExtraSize = 1177;
    EXPECT_EQ(start(block.get(), nullptr, nullptr, nullptr, 0), nullptr);
    for (const std::string& entry : {std::string("Vantry0164=NoSuchModule.dll"), std::string("UIModuleI64=x.dll")}) {
        // Writes over the file that info made, since both have the same name, and removes it at
        // the end of the pass. Nothing after this needs the first contents.
        InfoFile other(entry);
        auto b = Block(other.path);
        EXPECT_EQ(start(b.get(), nullptr, nullptr, nullptr, 0), nullptr) << entry;
        EXPECT_FALSE(RegModuleLoaded());
    }
}

// The two jobs differ in when the failure shows. In the first, one page fills a sheet, so the send
// itself returns 0. In the second a sheet takes four pages, so three sends only queue and return
// 1, and the failure comes out in the abort's result.
TEST_F(Exports, SheetsWithoutOutputContextFailAndTheEndAborts)
{
    ASSERT_TRUE(module);
    auto start = At<StartFn>(1);
    auto end = At<EndFn>(2);
    auto abort = At<EndFn>(3);
    auto send = At<SendFn>(4);
    InfoFile info(RegEntry());
    std::vector<std::uint8_t> page = MemoryPage();

    // Not a hot-folder job: the first sheet fails; the end is an abort.
    auto block = Block(info.path);
    void* job = start(block.get(), nullptr, nullptr, nullptr, 0);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(send(job, page.data(), static_cast<DWORD>(page.size()), nullptr, 0, 0, nullptr), 0u);
    EXPECT_EQ(end(job), 1u) << "nothing was left to flush";
    EXPECT_FALSE(RegModuleLoaded());

    // Four pages per sheet: three pages wait; the abort flushes the partial sheet, which fails.
    block->m_wJobFlags = kJobHotFolder;
    block->m_wLayoutFlags = kLayoutSeveral;
    block->m_wLayoutKind = 3;
    job = start(block.get(), nullptr, nullptr, nullptr, 0);
    ASSERT_NE(job, nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(send(job, page.data(), static_cast<DWORD>(page.size()), nullptr, 0, 0, nullptr), 1u);
    // 0 reports the failed flush, yet the job is closed all the same: the registry-service module
    // is gone afterwards.
    EXPECT_EQ(abort(job), 0u);
    EXPECT_FALSE(RegModuleLoaded());
}

TEST(WinJob, StartDerivesTheContextAndMakesItsHeaps)
{
    InfoFile info(RegEntry());
    struct Case {
        const char* what;
        void (*fill)(JCJobBlock&);
        // The value 1 only says that a DEVMODE is present. It is no readable address, so these
        // rows must stay off steps that look into the DEVMODE.
        void* devmode;
        std::uint32_t run;
        bool recordHeap;
        std::int16_t orientation;
        std::uint32_t tiles;
    } cases[] = {
        {"plain", [](JCJobBlock&) {}, nullptr, 0, true, 1, 1},
        {"two up turns the sheet", [](JCJobBlock& b) { b.m_wLayoutFlags = kLayoutSeveral; b.m_wLayoutKind = 1; }, nullptr, 0,
         true, 2, 1},
        {"banded with a DEVMODE: heap per sheet", [](JCJobBlock&) {}, reinterpret_cast<void*>(1), kRunBanded, false, 1, 1},
        {"poster of 4, banded", [](JCJobBlock& b) { b.m_dwSettingFlags = kSettingPoster; b.m_wPosterKind = -1; },
         reinterpret_cast<void*>(1), kRunPoster | kRunBanded, false, 1, 4},
        {"no bands by output flag", [](JCJobBlock& b) { b.m_dwOutputFlags = kOutputNoBands; }, reinterpret_cast<void*>(1), 0,
         true, 1, 1},
        {"red eye asked for, no binding", [](JCJobBlock& b) { b.m_wRedEyeMode = 1; }, nullptr, 0, true, 1, 1},
    };
    for (const auto& c : cases) {
        auto block = Block(info.path);
        c.fill(*block);
        CJobConWin* job = JcLocalStartDoc(block.get(), c.devmode, nullptr, nullptr, 0, nullptr);
        ASSERT_NE(job, nullptr) << c.what;
        EXPECT_EQ(job->m_words.m_dwRunFlags, c.run) << c.what;
        EXPECT_EQ(job->m_hRecordHeap != nullptr, c.recordHeap) << c.what;
        EXPECT_TRUE(job->m_hPageHeap && job->m_hObjectHeap) << c.what;
        EXPECT_EQ(job->m_block.m_wOrientation, c.orientation) << c.what;
        EXPECT_EQ(job->m_nPosterTiles, c.tiles) << c.what;
        EXPECT_EQ(job->m_nOutputKind, -1) << c.what;
        EXPECT_EQ(JcEndDoc(job), 1u) << c.what;
    }
}

TEST(WinJob, PagesLiveInThePageHeap)
{
    InfoFile info(RegEntry());
    auto block = Block(info.path);
    CJobConWin* job = JcLocalStartDoc(block.get(), nullptr, nullptr, nullptr, 0, nullptr);
    ASSERT_NE(job, nullptr);
    std::vector<std::uint8_t> page = MemoryPage();
    JcSheetPage* p = job->m_services.AllocPage(job, {page.data(), static_cast<std::uint32_t>(page.size()), nullptr}, 1, 2);
    ASSERT_NE(p, nullptr);
    std::uint64_t heap = 0;
    // The heap block starts eight bytes before the page. All eight are compared, so in a 32-bit
    // process the upper four have to be zero.
    std::memcpy(&heap, reinterpret_cast<std::uint8_t*>(p) - 8, 8);
    EXPECT_EQ(heap, reinterpret_cast<std::uintptr_t>(job->m_hPageHeap.get())) << "the heap's handle in front";
    // For a single block HeapValidate succeeds only at the start of a block of this heap, which
    // confirms both the heap and the offset of 8.
    EXPECT_TRUE(HeapValidate(job->m_hPageHeap.get(), 0, reinterpret_cast<std::uint8_t*>(p) - 8));
    EXPECT_EQ(p->RecordSize(), 12u);
    EXPECT_EQ(job->m_pStoreSlot[2] != nullptr, true) << "the cell's store slot";
    job->m_services.ReleasePage(job, p);
    // The release has to clear the slot, or it would go on pointing at the store of a page that is
    // gone.
    EXPECT_EQ(job->m_pStoreSlot[2], nullptr);
    // A page still queued at the end is released with the job.
    job->m_pCellPage[1] = job->m_services.AllocPage(job, {page.data(), static_cast<std::uint32_t>(page.size()), nullptr}, 0, 1);
    EXPECT_EQ(JcAbortDoc(job), 1u);
}

TEST(WinJob, MonitorViewThroughItsMappingAndMutex)
{
    kv::platform::UniqueHandle mapping(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, nullptr));
    kv::platform::UniqueHandle mutex(CreateMutexW(nullptr, FALSE, nullptr));
    ASSERT_TRUE(mapping && mutex);
    kv::platform::UniqueView view(MapViewOfFile(mapping.get(), FILE_MAP_ALL_ACCESS, 0, 0, 0));
    auto* words = static_cast<std::uint32_t*>(view.get());
    JCMonitorBlock block{};
    Win32ReplayServices services;
    // -1 means that nothing was read, whatever the cause: here the mapping is missing, further
    // down the mutex is taken.
    EXPECT_EQ(services.ReadMonitorControl(&block), -1) << "no mapping";
    block.hViewMapping.value = mapping.get();
    block.hViewMutex.value = mutex.get();
    // The kView constants are byte offsets, hence the division by 4 to index 32-bit words.
    words[kViewControl / 4] = kViewPause;
    EXPECT_EQ(services.ReadMonitorControl(&block), kViewPause);
    words[kViewSheetsDone / 4] = 7;
    words[kViewSecondCounter / 4] = 3;
    std::uint32_t sheets[2] = {};
    services.ReadMonitorSheets(&block, sheets);
    EXPECT_EQ(sheets[0], 7u);
    EXPECT_EQ(sheets[1], 3u);
    sheets[0] = 8;
    services.WriteMonitorSheets(&block, sheets);
    EXPECT_EQ(words[kViewSheetsDone / 4], 8u);
    services.WriteMonitorProgress(&block, 2, 5);
    EXPECT_EQ(words[kViewProgressDone / 4], 2u);
    EXPECT_EQ(words[kViewProgressTotal / 4], 5u);
    // The mutex held by another thread: the word is not read (no wait).
    HANDLE taken = CreateEventW(nullptr, TRUE, FALSE, nullptr), done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The thread that holds a mutex can take it again, so it takes a second thread to make the
    // read fail. That thread must also release the mutex itself, since ownership is per thread.
    std::thread holder([&] {
        WaitForSingleObject(mutex.get(), INFINITE);
        SetEvent(taken);
        WaitForSingleObject(done, INFINITE);
        ReleaseMutex(mutex.get());
    });
    // Without this wait the read could come before the holder has the mutex, and succeed.
    WaitForSingleObject(taken, INFINITE);
    EXPECT_EQ(services.ReadMonitorControl(&block), -1);
    SetEvent(done);
    holder.join();
    EXPECT_EQ(services.ReadMonitorControl(&block), kViewPause);
    CloseHandle(taken);
    CloseHandle(done);
}

}  // namespace
}  // namespace kv::jobcontrol

namespace kv::jobcontrol {
namespace {

// A profile of the colour directory under a short name (the job block holds 15 characters).
struct ShortProfile {
    // Empty when the colour directory can't be found; the tests assert on that, and the destructor
    // then removes nothing.
    fs::path path;
    ShortProfile()
    {
        wchar_t dir[MAX_PATH];
        // GetColorDirectoryW takes the size in bytes, not characters.
        DWORD size = sizeof dir;
        if (!GetColorDirectoryW(nullptr, dir, &size)) return;
        // A profile of our own: the test does not depend on what the prefix holds.
        path = fs::path(dir) / (L"kv" + std::to_wstring(GetCurrentProcessId() % 100000) + L".icm");
        const auto bytes = testing::MakeIccProfile(testing::kSrgbLike, "KV test profile");
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    ~ShortProfile()
    {
        std::error_code ec;
        if (!path.empty()) fs::remove(path, ec);
    }
    // At most 11 characters (kv, five digits, .icm), which fits the 15 of the job block.
    std::wstring Name() const { return path.filename().wstring(); }
};

// Matrix/TRC profiles of our own, written into the colour directory under short names.
struct GeneratedProfile {
    fs::path path;
    // The tag keeps two profiles of one process apart, so a test can hold a source and a target at
    // once.
    GeneratedProfile(const char* tag, const testing::IccPrimaries& primaries)
    {
        wchar_t dir[MAX_PATH];
        DWORD size = sizeof dir;
        if (!GetColorDirectoryW(nullptr, dir, &size)) return;
        path = fs::path(dir) / (std::wstring(tag, tag + std::strlen(tag)) + std::to_wstring(GetCurrentProcessId() % 100000) + L".icm");
        const auto bytes = testing::MakeIccProfile(primaries, "KV test profile");
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    ~GeneratedProfile()
    {
        std::error_code ec;
        if (!path.empty()) fs::remove(path, ec);
    }
    // wchar_t has 16 bits on Windows, so the units copy one for one. The result is a temporary: a
    // c_str() taken from it is valid only within the same full expression.
    std::u16string Name() const
    {
        const std::wstring n = path.filename().wstring();
        return std::u16string(n.begin(), n.end());
    }
};

TEST(ColorProfiles, GeneratedProfilesTransformColours)
{
    GeneratedProfile plain("kvs", testing::kSrgbLike), wide("kvw", testing::kWideLike);
    ASSERT_FALSE(plain.path.empty()) << "the colour directory";
    HPROFILE check = OpenColorProfileByName(plain.path.filename().c_str());
    ASSERT_NE(check, nullptr) << "a valid profile";
    CloseColorProfile(check);
    CJobCon job;
    // Sends one pixel through as a bitmap row. Its three bytes are padded to four because a stride
    // of 0 means rows that end on a 32-bit boundary, hence the arrays of four.
    auto translate = [](HTRANSFORM t, std::array<std::uint8_t, 3> in) {
        std::array<std::uint8_t, 4> px{in[0], in[1], in[2], 0}, out{};
        EXPECT_TRUE(TranslateBitmapBits(t, px.data(), BM_RGBTRIPLETS, 1, 1, 0, out.data(), BM_RGBTRIPLETS, 0, nullptr, 0));
        return out;
    };
    // To itself: the colours stay; to the wider space: a pure red loses strength.
    HTRANSFORM same = JcCreateColorTransform(&job, plain.Name().c_str(), plain.Name().c_str(), 3);
    HTRANSFORM widen = JcCreateColorTransform(&job, plain.Name().c_str(), wide.Name().c_str(), 3);
    ASSERT_NE(same, nullptr);
    ASSERT_NE(widen, nullptr);
    for (const auto& c : {std::array<std::uint8_t, 3>{0, 0, 255}, std::array<std::uint8_t, 3>{40, 120, 200}}) {
        const auto out = translate(same, c);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], c[i], 3) << i;
    }
    // The same red lies inside the wider space and needs less than full strength there, so the 255
    // has to come out clearly lower.
    const auto red = translate(widen, {0, 0, 255});   // blue, green, red bytes
    EXPECT_LT(red[2], 240) << "red in the wider space";
    EXPECT_LT(red[1], 60);
    EXPECT_EQ(JcCreateColorTransform(&job, plain.Name().c_str(), wide.Name().c_str(), 5), nullptr) << "intent 5: none";
    DeleteColorTransform(same);
    DeleteColorTransform(widen);
}

TEST(ColorProfiles, TransformsOfTheJobsClasses)
{
    // The results are ICM's own intent numbers: 1 becomes 2, saturation, and 4 becomes 3, absolute
    // colorimetric. -1 means that there is no such intent.
    EXPECT_EQ(JcIcmIntent(1), 2);
    EXPECT_EQ(JcIcmIntent(4), 3);
    EXPECT_EQ(JcIcmIntent(5), -1);
    EXPECT_TRUE(JcIsCustomProfileId(u"ECFN0001"));
    EXPECT_FALSE(JcIsCustomProfileId(u"ECFN01.icm")) << "a dot makes it a file name";
    EXPECT_FALSE(JcIsCustomProfileId(u"sRGB.icm"));

    ShortProfile profile;
    ASSERT_FALSE(profile.path.empty()) << "the colour directory";
    const std::wstring name = profile.Name();
    HPROFILE open = OpenColorProfileByName(name.c_str());
    ASSERT_NE(open, nullptr);
    CloseColorProfile(open);
    EXPECT_EQ(OpenColorProfileByName(L"no such profile.icm"), nullptr);

    InfoFile info(RegEntry());
    auto block = Block(info.path);
    for (int c = 0; c < 3; ++c) {
        std::copy(name.begin(), name.end(), block->m_szInputProfile[c]);
        std::copy(name.begin(), name.end(), block->m_szOutputProfile[c]);
    }
    block->m_dwIntent[0] = 2;   // images: perceptual
    block->m_dwIntent[1] = 5;   // graphics: no such intent, no transform
    block->m_dwIntent[2] = 3;   // text
    block->m_dwICMFlags = kIcmImages | kIcmGraphics | kIcmText;
    CJobConWin* job = JcLocalStartDoc(block.get(), nullptr, nullptr, nullptr, 0, nullptr);
    ASSERT_NE(job, nullptr);
    EXPECT_NE(job->m_hTransform[0], nullptr) << "images";
    // The two arrays use different orders: m_dwIntent runs images, graphics, text, but
    // m_hTransform runs images, text, graphics. The intent 5 at index 1 therefore shows as null at
    // index 2.
    EXPECT_NE(job->m_hTransform[1], nullptr) << "text";
    EXPECT_EQ(job->m_hTransform[2], nullptr) << "graphics: intent 5";
    // A name that would leave the colour directory is refused, even one that leads back into it.
    const std::wstring folder = profile.path.parent_path().filename().wstring();
    // The second name goes up and back down, so it leads to the same file as the first. The direct
    // open succeeds, which shows that the refusal comes from the form of the name and not from a
    // missing file.
    const std::u16string plain(name.begin(), name.end()), around = u"..\\" + std::u16string(folder.begin(), folder.end()) + u"\\" + plain;
    HPROFILE direct = OpenJobProfile(job, plain.c_str());
    EXPECT_NE(direct, nullptr);
    if (direct != nullptr) CloseColorProfile(direct);
    EXPECT_EQ(OpenJobProfile(job, around.c_str()), nullptr) << "refused before any open";
    // A custom identifier without a UI module: no transform, the job goes on.
    const char16_t* custom = u"ECFN0001";
    EXPECT_EQ(JcCreateColorTransform(job, custom, custom, 2), nullptr);
    EXPECT_EQ(JcEndDoc(job), 1u);
}

}  // namespace
}  // namespace kv::jobcontrol

namespace kv::jobcontrol {
namespace {

// The UI module stand-in's control file, named for this process only.
struct UiControl {
    // The UI module finds this file through the environment variable and keeps its call counts in
    // it, so the object must exist before the job starts and until the counts are read.
    fs::path path = Beside(L"kvdrvui_" + std::to_wstring(GetCurrentProcessId()) + L".ini");
    explicit UiControl(const std::string& text)
    {
        std::ofstream(path) << text;
        SetEnvironmentVariableW(L"KV_DRIVERUI_CONTROL", path.wstring().c_str());
    }
    ~UiControl()
    {
        // A null value deletes the variable, so later tests do not point at a file that is gone.
        SetEnvironmentVariableW(L"KV_DRIVERUI_CONTROL", nullptr);
        std::error_code ec;
        fs::remove(path, ec);
    }
    // A missing key reads as 0, so an entry that was not called needs no line in the file.
    int Calls(const wchar_t* entry) const
    {
        return static_cast<int>(GetPrivateProfileIntW(L"Calls", entry, 0, path.wstring().c_str()));
    }
};

// A process can load only a DLL of its own word size, so the name carries it. With old set, a
// 64-bit process gets UIModuleI64=KvDriverUiOld64.dll; the key keeps its name in a 32-bit one.
std::string UiEntry(bool old)
{
    const std::string bits = sizeof(void*) == 8 ? "64" : "32";
    return "UIModuleI64=KvDriverUi" + std::string(old ? "Old" : "") + bits + ".dll";
}

TEST(WinJob, UiMarginsAtStartThroughEitherEntry)
{
    // 360 units are one inch, or 720 pixels at 720 dpi, which leaves a height of 2000 - 720 =
    // 1280.
    UiControl control("[UIData]\nResult=1\nLeft=0\nTop=0\nRight=0\nBottom=360\n");
    std::uint8_t devmode[1016] = {};
    for (bool old : {false, true}) {
        InfoFile info(RegEntry() + "\n" + UiEntry(old));
        auto block = Block(info.path);
        block->m_wResX = block->m_wResY = 720;
        block->m_dwOutputFlags = kOutputUiMargins;
        const std::wstring printer = L"KV470 test queue";
        std::copy(printer.begin(), printer.end(), block->m_szPrinterName);
        CJobConWin* job = JcLocalStartDoc(block.get(), devmode, nullptr, nullptr, 0, nullptr);
        ASSERT_NE(job, nullptr);
        EXPECT_EQ(job->m_nUiMarginBottom, 720) << old;
        EXPECT_EQ(job->m_block.m_nPrintHeight, 2000u - 720u) << old << ": the printable height loses the margin";
        EXPECT_EQ(JcEndDoc(job), 1u);
    }
    // The counts add up over both passes, one per module. If the first pass had also tried the
    // older entry, the second count would be 2.
    EXPECT_EQ(control.Calls(L"DRVUIGetUIData2"), 1);
    EXPECT_EQ(control.Calls(L"DRVUIGetUIData"), 1) << "only the older module is asked the older way";
    wchar_t printer[64] = {};
    GetPrivateProfileStringW(L"Calls", L"Printer", L"", printer, 64, control.path.wstring().c_str());
    EXPECT_STREQ(printer, L"KV470 test queue");

    // Without a DEVMODE, or when the step does not apply, the module is not asked.
    InfoFile info(RegEntry() + "\n" + UiEntry(false));
    auto block = Block(info.path);
    block->m_dwOutputFlags = kOutputUiMargins;
    CJobConWin* job = JcLocalStartDoc(block.get(), nullptr, nullptr, nullptr, 0, nullptr);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->m_block.m_nPrintHeight, 2000u);
    EXPECT_EQ(JcEndDoc(job), 1u);
    // Still the 1 from the loop above, so this start made no call.
    EXPECT_EQ(control.Calls(L"DRVUIGetUIData2"), 1);
}

TEST(ColorProfiles, CustomIdentifiersThroughTheUiModule)
{
    ShortProfile profile;
    ASSERT_FALSE(profile.path.empty()) << "the colour directory";
    const std::wstring name = profile.Name();
    // Resolves one identifier to a profile that really exists; ECFN0002 has no line here and stays
    // unresolved.
    UiControl control("[ICC]\nECFN0001=" + std::string(name.begin(), name.end()) + "\n");
    InfoFile info(RegEntry() + "\n" + UiEntry(false));
    auto block = Block(info.path);
    block->m_dwOutputFlags = 0x2000000;   // serialise the look-ups under the caller's lock
    CRITICAL_SECTION lock;
    InitializeCriticalSection(&lock);
    CJobConWin* job = JcLocalStartDoc(block.get(), nullptr, nullptr, nullptr, 0, &lock);
    ASSERT_NE(job, nullptr);
    HTRANSFORM t = JcCreateColorTransform(job, u"ECFN0001", u"ECFN0001", 3);
    EXPECT_NE(t, nullptr);
    if (t) DeleteColorTransform(t);
    // One look-up for the source and one for the target: the answer is not reused, though both
    // carry the same identifier.
    EXPECT_EQ(control.Calls(L"DRVUIGetICCName"), 2);
    EXPECT_EQ(JcCreateColorTransform(job, u"ECFN0002", u"ECFN0001", 3), nullptr) << "an identifier it cannot resolve";
    EXPECT_EQ(JcEndDoc(job), 1u);
    DeleteCriticalSection(&lock);
}

}  // namespace
}  // namespace kv::jobcontrol
