// Preview files of watermark pictures: written whole through a work file, a failed write leaving
// the old preview as it was (the file seam's failing form stands for a full disk).
#include <windows.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "driver/ui/sheets/WatermarkDib.h"
#include "driver/ui/sheets/WatermarkPreviewFile.h"
#include "platform/files.h"

namespace kv::driverui {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ReadAll(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A 4 x 2, 8-bit DIB with a two-entry table.
Bytes SmallDib(std::uint8_t fill) {
    Bytes dib(40 + 8 + 8, fill);
    const std::uint32_t header[] = {40, 4, 2};
    std::memcpy(dib.data(), header, sizeof header);
    dib[12] = 1; dib[13] = 0; dib[14] = 8; dib[15] = 0;
    std::memset(dib.data() + 16, 0, 24);
    dib[20] = 8;  // image size
    dib[32] = 2;  // colours
    return dib;
}

class PreviewFiles : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        folder_ = std::wstring(temp) + L"kv_preview_" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(folder_.c_str(), nullptr);
        path_ = folder_ + L"\\TAVWM00.SWB";
    }
    void TearDown() override { std::filesystem::remove_all(std::filesystem::path(folder_)); }
    std::size_t FilesInFolder() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(std::filesystem::path(folder_)),
                                                      std::filesystem::directory_iterator()));
    }
    std::wstring folder_, path_;
};

TEST_F(PreviewFiles, APreviewIsWrittenWholeAndReadsBack) {
    const Bytes dib = SmallDib(7);
    ASSERT_TRUE(WriteWatermarkPreviewFile(path_, dib));
    const Bytes file = ReadAll(path_);
    EXPECT_EQ(file, BuildPreviewFile(dib));
    ASSERT_TRUE(IsPreviewFileHeader(file.data(), file.size()));
    Bytes again;
    EXPECT_EQ(DecodeBitmapFile(file.data(), file.size(), again), kWatermarkLoaded);
    EXPECT_EQ(again, dib);
    EXPECT_EQ(FilesInFolder(), 1u) << "no work file is left";
    const Bytes newer = SmallDib(9);
    ASSERT_TRUE(WriteWatermarkPreviewFile(path_, newer)) << "an existing preview is replaced";
    EXPECT_EQ(ReadAll(path_), BuildPreviewFile(newer));
}

TEST_F(PreviewFiles, AFailedWriteKeepsTheOldPreview) {
    const Bytes old = SmallDib(7);
    ASSERT_TRUE(WriteWatermarkPreviewFile(path_, old));
    platform::FailingFiles failing;
    platform::ScopedFiles scoped(failing);
    for (auto op : {platform::FailingFiles::Op::CreateFile, platform::FailingFiles::Op::WriteFile,
                    platform::FailingFiles::Op::FlushFileBuffers, platform::FailingFiles::Op::MoveFileEx}) {
        failing.Clear();
        failing.FailCall(op, 1, ERROR_DISK_FULL);
        EXPECT_FALSE(WriteWatermarkPreviewFile(path_, SmallDib(9))) << "failing op " << static_cast<int>(op);
        EXPECT_EQ(ReadAll(path_), BuildPreviewFile(old)) << "failing op " << static_cast<int>(op);
        EXPECT_EQ(FilesInFolder(), 1u) << "the work file is removed, failing op " << static_cast<int>(op);
    }
}

TEST(PreviewPaths, FolderOfThePreviewNameOfThePicture) {
    EXPECT_EQ(WatermarkPreviewPath(L"C:\\Users\\a\\wm\\old.SWB", L"D:\\pictures\\Logo.large.bmp"), L"C:\\Users\\a\\wm\\Logo.large.SWB");
    EXPECT_EQ(WatermarkPreviewPath(L"C:\\wm\\x.SWB", L"stamp"), L"C:\\wm\\stamp.SWB");
    EXPECT_EQ(WatermarkPreviewPath(L"nofolder", L"C:\\p\\a.bmp"), L"a.SWB");
}

}  // namespace
}  // namespace kv::driverui
