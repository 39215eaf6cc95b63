// The job folder's definition: names, "job.dat" text, page bitmap headers and the reader of a job
// folder (plain C++: every build runs these).
#include "driver/commonutility/hotfolder/HotFolderJob.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace hf = kv::hotfolder;

namespace {

std::vector<uint8_t> Utf16(const std::wstring& text, bool bom = true) {
    std::vector<uint8_t> out;
    if (bom) out = {0xFF, 0xFE};
    for (wchar_t c : text) {
        out.push_back(static_cast<uint8_t>(c & 0xFF));
        out.push_back(static_cast<uint8_t>((c >> 8) & 0xFF));
    }
    return out;
}

TEST(HotFolderNames, PathsAndFileNames) {
    EXPECT_EQ(hf::SpoolFolderPath(L"C:\\Hot"), L"C:\\Hot\\spool");
    EXPECT_EQ(hf::WorkFolderPrefix(L"C:\\Hot"), L"C:\\Hot\\temp\\exdriver");
    EXPECT_EQ(hf::WorkFolderPath(hf::WorkFolderPrefix(L"C:\\Hot"), 17), L"C:\\Hot\\temp\\exdriver17");
    EXPECT_EQ(hf::WorkFolderPath(L"W", 0x80000001u), L"W2147483649");
    EXPECT_EQ(hf::JobFolderPath(L"C:\\Hot\\spool", L"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0"),
              L"C:\\Hot\\spool\\0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");
    EXPECT_EQ(hf::TrimTrailingBackslash(L"C:\\Hot\\\\"), L"C:\\Hot");
    const struct {
        int page;
        const wchar_t* name;
    } pages[] = {{1, L"page0001.bmp"}, {37, L"page0037.bmp"}, {9999, L"page9999.bmp"}, {12345, L"page12345.bmp"}};
    for (const auto& p : pages) EXPECT_EQ(hf::PageFileName(p.page), p.name) << p.page;
    EXPECT_EQ(hf::ClaimedName(hf::kJobInfoFileName), L"job.datRN");
}

TEST(HotFolderNames, RecordFieldsAreBoundedAndTerminated) {
    hf::SHotFolderInfo info;
    std::memset(&info, 0x55, sizeof(info));
    EXPECT_TRUE(hf::SetField(info.strJobEndFileName, L"jobend.dat"));
    EXPECT_EQ(hf::FieldText(info.strJobEndFileName), L"jobend.dat");
    EXPECT_FALSE(hf::SetField(info.strJobEndFileName, std::wstring(32, L'x')));  // no room for the terminator
    EXPECT_EQ(hf::FieldText(info.strJobEndFileName), L"");
    EXPECT_TRUE(hf::SetField(info.strJobEndFileName, std::wstring(31, L'x')));
    EXPECT_EQ(hf::FieldText(info.strJobEndFileName).size(), 31u);
    // An unterminated field reads no further than its size.
    for (auto& c : info.strJobInfoFileName) c = u'a';
    EXPECT_EQ(hf::FieldText(info.strJobInfoFileName), std::wstring(32, L'a'));
}

TEST(JobInfoText, ControlCharactersCannotPlantKeys) {
    EXPECT_EQ(hf::SanitizeProfileValue(L"Holiday\r\nlinkid=other\t\x7f"), L"Holiday  linkid=other  ");
    hf::JobInfo info;
    info.docname = L"Holiday\r\nlinkid=EVIL\r\n[root]\r\njobid=1";
    info.linkid = L"GOOD";
    const std::vector<uint8_t> bytes = hf::FormatJobInfo(info);
    hf::JobInfo back;
    ASSERT_TRUE(hf::ParseJobInfo(bytes.data(), bytes.size(), back));
    EXPECT_EQ(back.linkid, L"GOOD");
    EXPECT_EQ(back.jobid, 0u);
    EXPECT_EQ(back.docname, L"Holiday  linkid=EVIL  [root]  jobid=1");
}

TEST(JobInfoText, FormatsTheTwelveKeysInOrderAndReadsThemBack) {
    hf::JobInfo info;
    info.docname = L"Fjällräven \x65E5\x672C \x0416";
    info.jobid = 0x80000001u;
    info.queuename = L"KV470 EX";
    info.linkid = L"1B4E28BA-2FA1-11D2-883F-0016D3CCA427";
    info.orderTime = {2026, 12, 6, 19, 9, 5, 7, 42};
    const std::vector<uint8_t> bytes = hf::FormatJobInfo(info);
    const std::wstring expected = L"[root]\r\ndocname=Fjällräven \x65E5\x672C \x0416\r\njobid=2147483649\r\nqueuename=KV470 EX\r\n"
                                  L"linkid=1B4E28BA-2FA1-11D2-883F-0016D3CCA427\r\nYear=2026\r\nMonth=12\r\nDayOfWeek=6\r\n"
                                  L"Day=19\r\nHour=9\r\nMinute=5\r\nSecond=7\r\nMilliseconds=42\r\n";
    EXPECT_EQ(bytes, Utf16(expected));
    hf::JobInfo back;
    ASSERT_TRUE(hf::ParseJobInfo(bytes.data(), bytes.size(), back));
    EXPECT_EQ(back.docname, info.docname);
    EXPECT_EQ(back.jobid, 0x80000001u);
    EXPECT_EQ(back.queuename, info.queuename);
    EXPECT_EQ(back.linkid, info.linkid);
    EXPECT_EQ(std::memcmp(&back.orderTime, &info.orderTime, sizeof(info.orderTime)), 0);
}

TEST(JobInfoText, ReadsAsTheProfileFunctionsDo) {
    const struct {
        const wchar_t* text;
        bool bom;
        bool ok;
        const wchar_t* docname;
        uint32_t jobid;
        uint16_t year;
    } cases[] = {
        {L"[root]\r\ndocname=a\r\ndocname=b\r\njobid=7\r\n", true, true, L"a", 7, 0},           // first key counts
        {L"[ROOT]\r\nDOCNAME = \"quoted\" \r\nJobId=12abc\r\nYear=\r\n", true, true, L"quoted", 12, 0},
        {L"; comment\n[other]\ndocname=x\n[root]\ndocname=y\nYear=2026\n", true, true, L"y", 0, 2026},
        {L"[root]\r\njobid=-1\r\n", true, true, L"", 0xFFFFFFFFu, 0},
        {L"[root]\r\ndocname=plain\r\n", false, true, L"plain", 0, 0},                          // 8-bit file
        {L"docname=x\r\n", true, false, L"", 0, 0},                                             // no section
        {L"", true, false, L"", 0, 0},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes;
        if (c.bom) {
            bytes = Utf16(c.text);
        } else {
            for (const wchar_t* p = c.text; *p; ++p) bytes.push_back(static_cast<uint8_t>(*p));
        }
        hf::JobInfo info;
        EXPECT_EQ(hf::ParseJobInfo(bytes.data(), bytes.size(), info), c.ok);
        EXPECT_EQ(info.docname, c.docname);
        EXPECT_EQ(info.jobid, c.jobid);
        EXPECT_EQ(info.orderTime.wYear, c.year);
    }
}

TEST(PageBitmap, HeaderOfA37PixelPage) {
    uint8_t header[hf::kBitmapHeaderSize];
    ASSERT_TRUE(hf::BuildBitmapHeader(37, 5, header));
    const uint8_t expected[54] = {'B', 'M', 0x66, 0x02, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,        // 54 + 5 x 112 = 614
                                  40, 0, 0, 0, 37, 0, 0, 0, 0xFB, 0xFF, 0xFF, 0xFF, 1, 0, 24, 0, 0, 0, 0, 0,
                                  0x30, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(header, expected, sizeof(expected)), 0);
    EXPECT_EQ(hf::BitmapStride(37), 112u);
    EXPECT_EQ(hf::BitmapStride(4), 12u);
    EXPECT_EQ(hf::BitmapStride(1), 4u);
    hf::BitmapGeometry g;
    ASSERT_TRUE(hf::ParseBitmapHeader(header, sizeof(header), 614, g));
    EXPECT_EQ(g.width, 37);
    EXPECT_EQ(g.height, 5);
    EXPECT_EQ(g.stride, 112u);
    EXPECT_EQ(g.fileSize, 614u);
    EXPECT_FALSE(hf::BuildBitmapHeader(0, 5, header));
    EXPECT_FALSE(hf::BuildBitmapHeader(37, 0, header));
    EXPECT_FALSE(hf::BuildBitmapHeader(100000, 100000, header));  // past 4 GiB
}

TEST(PageBitmap, ParserRefusesWhatIsNotAPageFile) {
    uint8_t good[hf::kBitmapHeaderSize];
    ASSERT_TRUE(hf::BuildBitmapHeader(10, 3, good));
    const struct {
        const char* what;
        size_t offset;
        uint8_t value;
    } damage[] = {{"magic", 1, 'A'}, {"file size", 2, 0x00}, {"pixel offset", 10, 55}, {"header size", 14, 12},
                  {"bottom-up height", 25, 0x00}, {"planes", 26, 2}, {"bits", 28, 32}, {"compression", 30, 1},
                  {"image size", 34, 0x01}};
    for (const auto& d : damage) {
        uint8_t bad[hf::kBitmapHeaderSize];
        std::memcpy(bad, good, sizeof(bad));
        bad[d.offset] = d.value;
        hf::BitmapGeometry g;
        EXPECT_FALSE(hf::ParseBitmapHeader(bad, sizeof(bad), 0, g)) << d.what;
    }
    hf::BitmapGeometry g;
    EXPECT_FALSE(hf::ParseBitmapHeader(good, 53, 0, g));
    EXPECT_FALSE(hf::ParseBitmapHeader(good, sizeof(good), 54 + 3 * 32 + 1, g));  // the file is longer
    EXPECT_TRUE(hf::ParseBitmapHeader(good, sizeof(good), 54 + 3 * 32, g));
}

TEST(JobFolderReader, SeesFilesAsThePrintManagerDoes) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("kvhotfolder_reader_" + std::to_string(std::hash<std::string>{}(
                                                             testing::UnitTest::GetInstance()->current_test_info()->name())));
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
    auto touch = [&](const std::wstring& name, const std::vector<uint8_t>& bytes = {}) {
        std::ofstream out(folder / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    hf::JobFolderView view;
    ASSERT_TRUE(hf::ReadJobFolder(folder, view));
    EXPECT_FALSE(view.hasJobInfo);
    EXPECT_EQ(view.pages, 0);

    hf::JobInfo info;
    info.docname = L"doc";
    info.jobid = 17;
    info.linkid = L"L1";
    touch(L"job.dat", hf::FormatJobInfo(info));
    touch(L"job.dm", std::vector<uint8_t>(hf::kJobDevModeSize));
    touch(L"page0001.bmp");
    touch(L"page0002.bmpRN");
    touch(L"page0004.bmp");  // after a gap: not yet a page of the job
    ASSERT_TRUE(hf::ReadJobFolder(folder, view));
    EXPECT_TRUE(view.hasJobInfo);
    EXPECT_FALSE(view.claimed);
    EXPECT_TRUE(view.jobInfoRead);
    EXPECT_EQ(view.info.jobid, 17u);
    EXPECT_EQ(view.info.linkid, L"L1");
    EXPECT_TRUE(view.hasDevMode);
    EXPECT_EQ(view.pages, 2);
    EXPECT_FALSE(view.complete);

    fs::rename(folder / L"job.dat", folder / L"job.datRN");
    touch(L"page0003.bmp");
    touch(L"jobend.dat");
    ASSERT_TRUE(hf::ReadJobFolder(folder, view));
    EXPECT_TRUE(view.claimed);
    EXPECT_TRUE(view.jobInfoRead);
    EXPECT_EQ(view.info.docname, L"doc");
    EXPECT_EQ(view.pages, 4);
    EXPECT_TRUE(view.complete);
    fs::remove_all(folder, ec);
    EXPECT_FALSE(hf::ReadJobFolder(folder, view));
}

}  // namespace
