// The cores over the Windows forms under Wine: a segment chain of real files mapped and read
// (a preview's writes stay out of the files, a missing or locked segment sets its error bit);
// the writer through the spooler seam (short writes, the job query from the job's pages) and
// its spill chain of real files, at a lowered threshold and once past a real 64 MiB.
#include "driver/gd/jobcontrol/WinPlatform.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver/gd/jobcontrol/ColorTranslation.h"
#include "driver/gd/jobcontrol/DateStamp.h"
#include "driver/gd/jobcontrol/RecordFormat.h"
#include "driver/gd/jobcontrol/tests/memory_segment_files.h"
#include "platform/files.h"
#include "platform/spooler.h"

namespace kv::jobcontrol {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

class TempFolder {
public:
    TempFolder()
    {
        wchar_t base[MAX_PATH];
        GetTempPathW(MAX_PATH, base);
        m_path = fs::path(base) / (L"kvjc" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(GetTickCount()));
        fs::create_directories(m_path);
    }
    ~TempFolder()
    {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    std::u16string File(const std::wstring& name) const
    {
        const std::wstring w = (m_path / name).wstring();
        return std::u16string(w.begin(), w.end());
    }
    void Write(const std::wstring& name, const Bytes& bytes) const
    {
        std::ofstream(m_path / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                              static_cast<std::streamsize>(bytes.size()));
    }
    Bytes Read(const std::u16string& path) const
    {
        std::ifstream in(fs::path(std::wstring(path.begin(), path.end())), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

private:
    fs::path m_path;
};

Bytes Data(std::size_t n, std::uint8_t first)
{
    Bytes d(n);
    for (std::size_t i = 0; i < n; ++i) d[i] = static_cast<std::uint8_t>(first + i);
    return d;
}

TEST(JobControlWin, TemporaryImageFilesOnlyFromThePagesOwnFolder)
{
    TempFolder folder;
    folder.Write(L"page.spl", Data(16, 0));
    folder.Write(L"img.tmp", Data(40, 1));
    const std::u16string sub = folder.File(L"sub");
    fs::create_directories(fs::path(std::wstring(sub.begin(), sub.end())));
    folder.Write(L"sub\\deep.tmp", Data(40, 2));
    const std::u16string page = folder.File(L"page.spl");
    auto narrow = [](const std::u16string& w) { return std::string(w.begin(), w.end()); };
    const std::string image = narrow(folder.File(L"img.tmp"));
    Win32ImageFiles files;
    auto read = files.Read(page, image);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, Data(40, 1));
    // Another folder, a way out and back in, a page held in memory: refused.
    EXPECT_FALSE(files.Read(page, narrow(folder.File(L"sub\\deep.tmp"))).has_value());
    EXPECT_FALSE(files.Read(page, narrow(folder.File(L"sub\\..\\..\\img.tmp"))).has_value());
    EXPECT_TRUE(files.Read(page, narrow(folder.File(L"sub\\..\\img.tmp"))).has_value()) << "the same folder, spelled longer";
    EXPECT_FALSE(files.Read(u"", image).has_value());
    EXPECT_FALSE(files.Read(page, narrow(folder.File(L"none.tmp"))).has_value());
    // Deleting follows the same rule.
    files.Delete(page, narrow(folder.File(L"sub\\deep.tmp")));
    EXPECT_EQ(folder.Read(folder.File(L"sub\\deep.tmp")).size(), 40u);
    files.Delete(page, image);
    EXPECT_FALSE(files.Read(page, image).has_value()) << "deleted";
}

// The black columns of a 1-bit picture: first and last.
std::pair<int, int> InkColumns(const JcDatePicture& p)
{
    int first = p.width, last = -1;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (!(p.bits[static_cast<std::size_t>(y) * p.stride + x / 8] & (0x80 >> (x % 8)))) first = std::min(first, x), last = std::max(last, x);
    return {first, last};
}

TEST(JobControlWin, DatePicturesBySizeAndMirror)
{
    JcGdiDateRenderer renderer;
    const JcSystemTime time{2026, 12, 0, 27, 18, 45, 0, 0};
    const auto at360 = renderer.Render(time, 360, false), at600 = renderer.Render(time, 600, false),
               at720 = renderer.Render(time, 720, false), mirrored = renderer.Render(time, 720, true);
    ASSERT_TRUE(at360 && at600 && at720 && mirrored);
    EXPECT_GT(at360->width, at360->height) << "one line of text";
    EXPECT_EQ(at600->height, at360->height) << "600 / 360 = 1: the same font height";
    EXPECT_GE(at720->height, at360->height * 3 / 2) << "twice the font height";
    EXPECT_EQ(mirrored->width, at720->width);
    EXPECT_EQ(mirrored->height, at720->height);
    const auto ink = InkColumns(*at720), back = InkColumns(*mirrored);
    ASSERT_LE(ink.first, ink.second) << "text was drawn";
    EXPECT_NEAR(back.first, at720->width - 1 - ink.second, 1) << "left to right mirrored";
    EXPECT_NEAR(back.second, at720->width - 1 - ink.first, 1);
}

TEST(JobControlWin, SegmentChainOfRealFiles)
{
    TempFolder dir;
    dir.Write(L"page.001", testing::SegmentFile(u"page.002", Data(4000, 0)));
    Bytes last = Data(100, 50);
    last[96] = kRecPageEnd, last[97] = 0x02;
    dir.Write(L"page.002", testing::SegmentFile(u"", last));
    Win32SegmentFiles files;
    for (bool preview : {true, false}) {
        JcJobWords job;
        if (preview) job.m_dwRunFlags = kRunPreview;
        CRecordStore store(&job, &files);
        ASSERT_EQ(1, store.Open(dir.File(L"page.001"))) << preview;
        EXPECT_EQ(4100u, store.RecordSize());
        std::size_t available = 0;
        std::uint8_t* p = store.RecordAt(4010, &available);
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(60, *p);
        EXPECT_EQ(90u, available);
        EXPECT_EQ(nullptr, store.Segment(0).view) << "the first view was unmapped";
        if (preview) *p = 0xEE;   // copy-on-write: never reaches the file
        const std::uint8_t* end = store.EndRecord();
        ASSERT_NE(nullptr, end);
        EXPECT_EQ(kRecPageEnd, end[0]);
        EXPECT_EQ(0u, job.m_dwErrorFlags);
    }
    EXPECT_EQ(60, dir.Read(dir.File(L"page.002"))[748 + 10]);
    // A missing segment, and a segment opened through a file seam that refuses it.
    dir.Write(L"lone.001", testing::SegmentFile(u"absent.002", Data(10, 0)));
    JcJobWords job;
    {
        CRecordStore store(&job, &files);
        EXPECT_EQ(0, store.Open(dir.File(L"lone.001")));
        EXPECT_EQ(kErrorOpenSegment, job.m_dwErrorFlags);
    }
    kv::platform::FailingFiles failing;
    failing.FailCall(kv::platform::FailingFiles::Op::CreateFile, 1, ERROR_SHARING_VIOLATION);
    kv::platform::ScopedFiles scoped(failing);
    JcJobWords locked;
    CRecordStore store(&locked, &files);
    EXPECT_EQ(0, store.Open(dir.File(L"page.001")));
    EXPECT_EQ(kErrorOpenSegment, locked.m_dwErrorFlags);
}

struct SpoolerJob {
    kv::platform::FakeSpooler spooler;
    kv::platform::ScopedSpooler scoped{spooler};
    HANDLE printer = nullptr;
    DWORD job = 0;
    CRITICAL_SECTION lock;
    SpoolerJob()
    {
        InitializeCriticalSection(&lock);
        spooler.AddPrinter(L"KV470");
        wchar_t name[] = L"KV470";
        spooler.OpenPrinter(name, &printer, nullptr);
        DOC_INFO_1W doc{};
        wchar_t title[] = L"job", type[] = L"RAW";
        doc.pDocName = title;
        doc.pDatatype = type;
        job = spooler.StartDocPrinter(printer, 1, reinterpret_cast<LPBYTE>(&doc));
        for (int i = 0; i < 4; ++i) spooler.StartPagePrinter(printer);
    }
    ~SpoolerJob() { DeleteCriticalSection(&lock); }
    Bytes Written() const { return spooler.Jobs().front().bytes; }
};

TEST(JobControlWin, WriterThroughTheSpooler)
{
    SpoolerJob sj;
    sj.spooler.SetWriteLimit(7);   // every WritePrinter short: the writer goes on until done
    Win32WriterPlatform platform;
    JCOutputWriter w{};
    w.hPrinter.value = sj.printer;
    w.pLock.value = &sj.lock;
    w.dwJobId = sj.job;
    w.dwFlags = kWriterToPrinter | kWriterPackets | kWriterAnswerQuery;
    w.nFactor = 1, w.nMultiplier = 1, w.nFixedCount = -1;
    JcWriterSession session(&w, &platform);
    Bytes stream = {0, 0, 13, 0, 8, 0x80, 1, 2, 3, 4, 5, 0, 7, 8, 20, 0x80};
    const Bytes tail = Data(20, 100);
    stream.insert(stream.end(), tail.begin(), tail.end());
    std::uint32_t n = 0;
    ASSERT_EQ(1, OutputWriterSend(&session, stream.data(), static_cast<std::uint32_t>(stream.size()), &n));
    Bytes expected = {1, 2, 3, 4, 5, 3, 7, 8};   // pages 4 of the job: 4 - 0 - 1 = 3
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(expected, sj.Written());
    // A failed WritePrinter fails the send.
    sj.spooler.FailNext(kv::platform::FakeSpooler::Op::Write, ERROR_DISK_FULL);
    Bytes more = {3, 0x80, 1, 2, 3};
    EXPECT_EQ(0, OutputWriterSend(&session, more.data(), 5, &n));
}

TEST(JobControlWin, SpillChainOfRealFiles)
{
    TempFolder dir;
    const std::u16string first = dir.File(L"00012.SPL");
    Bytes header(556, 0x41);
    dir.Write(L"00012.SPL", header);
    Win32WriterPlatform platform;
    for (std::uint32_t limit : {4096u, kSpillLimit}) {
        JCOutputWriter w{};
        w.dwFlags = kWriterPacketsAndSpill;
        w.bSpill.value = 1;
        std::copy(first.begin(), first.end(), w.szSpillPath);
        HANDLE own = CreateFileW(reinterpret_cast<const wchar_t*>(first.c_str()), GENERIC_READ | GENERIC_WRITE, 0,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, own);
        SetFilePointer(own, 0, nullptr, FILE_END);
        w.hSpillFile.value = own;
        JcWriterSession session(&w, &platform);
        session.spillLimit = limit;
        Bytes piece(limit == kSpillLimit ? 1 << 20 : 1000, 0x5C);
        const int sends = static_cast<int>(limit / piece.size()) + 2;
        for (int i = 0; i < sends; ++i) {
            std::uint32_t n = 0;
            ASSERT_EQ(1, OutputWriterSend(&session, piece.data(), static_cast<std::uint32_t>(piece.size()), &n)) << i;
        }
        EXPECT_EQ(1u, w.nSpillCount) << "limit " << limit;
        if (w.hSpillFile.value != own) CloseHandle(static_cast<HANDLE>(w.hSpillFile.value));
        CloseHandle(own);
        const Bytes head = dir.Read(first);
        std::u16string next;
        for (std::size_t i = 36; i + 1 < 556 && (head[i] | head[i + 1]); i += 2)
            next.push_back(static_cast<char16_t>(head[i] | head[i + 1] << 8));
        EXPECT_EQ(dir.File(L"000121.tmp"), next);
        const Bytes second = dir.Read(next);
        ASSERT_GE(second.size(), 556u);
        EXPECT_EQ(0x41, second[0]);
        EXPECT_EQ(0, second[36]);
        EXPECT_EQ(556u + w.nSpillBytes, second.size());
        DeleteFileW(reinterpret_cast<const wchar_t*>(next.c_str()));
        dir.Write(L"00012.SPL", header);
    }
}

TEST(JobControlWin, HeapBlocksCarryTheirHeap)
{
    HANDLE pages = HeapCreate(0, 704, 0), records = HeapCreate(0, 0x100000, 0);
    ASSERT_NE(nullptr, pages);
    ASSERT_NE(nullptr, records);
    void* a = JobHeapAlloc(72, records, pages);
    void* b = JobHeapAlloc(168, records, pages);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    std::uint64_t front = 0;
    std::memcpy(&front, static_cast<std::uint8_t*>(a) - 8, 8);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(records), front) << "the heap's handle in front of the block";
    std::memset(b, 0xCD, 168);
    JobHeapFree(a);
    JobHeapFree(b);
    JobHeapFree(nullptr);
    EXPECT_EQ(nullptr, JobHeapAlloc(16, nullptr, nullptr));
    EXPECT_TRUE(HeapValidate(records, 0, nullptr));
    HeapDestroy(records);
    HeapDestroy(pages);
}

}  // namespace
}  // namespace kv::jobcontrol
