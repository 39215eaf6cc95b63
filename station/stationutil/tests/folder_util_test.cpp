// Folder deletion (real and dry run, links never entered) and the model sub-folder.
#include "station/stationutil/ZULFolderUtil.h"

#include "common/tests/test_files.h"

#include <gtest/gtest.h>

#include <string>

namespace {

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

class FolderUtil : public ::testing::Test {
protected:
    void SetUp() override {
        root = kvtest::TestFolder() + L"\\tree_" + std::to_wstring(::GetTickCount64());
        kvtest::WriteTestFile(Rel(L"a.txt"), "a");
        kvtest::WriteTestFile(Rel(L"sub\\b.txt"), "b");
        kvtest::WriteTestFile(Rel(L"sub\\deeper\\c.txt"), "c");
        ::CreateDirectoryW((root + L"\\empty").c_str(), nullptr);
    }
    std::wstring Rel(const std::wstring& path) const { return root.substr(kvtest::TestFolder().size() + 1) + L"\\" + path; }
    std::wstring root;
};

TEST_F(FolderUtil, DeletesTheWholeTree) {
    EXPECT_TRUE(DeleteFolder((root + L"\\").c_str(), false));
    EXPECT_FALSE(Exists(root));
    EXPECT_TRUE(DeleteFolder(root.c_str(), false)) << "a folder that does not exist counts as deleted";
    EXPECT_FALSE(DeleteFiles(root.c_str(), false)) << "nothing to list";
}

TEST_F(FolderUtil, DryRunDeletesNothing) {
    EXPECT_TRUE(DeleteFolder(root.c_str(), true));
    EXPECT_TRUE(Exists(root + L"\\a.txt"));
    EXPECT_TRUE(Exists(root + L"\\sub\\deeper\\c.txt"));
    EXPECT_TRUE(Exists(root + L"\\empty"));
    DeleteFolder(root.c_str(), false);
}

TEST_F(FolderUtil, AReadOnlyFileFailsTheDeletionButTheRestGoes) {
    std::wstring locked = root + L"\\sub\\locked.txt";
    kvtest::WriteTestFile(Rel(L"sub\\locked.txt"), "x");
    ASSERT_TRUE(::SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(DeleteFolder(root.c_str(), false));
    EXPECT_TRUE(Exists(locked));
    EXPECT_FALSE(Exists(root + L"\\a.txt"));
    EXPECT_FALSE(Exists(root + L"\\sub\\b.txt"));
    EXPECT_FALSE(Exists(root + L"\\sub\\deeper"));
    EXPECT_TRUE(Exists(root + L"\\sub")) << "the folder holding the file stays";
    ::SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(DeleteFolder(root.c_str(), false));
}

TEST_F(FolderUtil, ALinkedFolderIsRemovedAsALinkAndWhatItPointsToStays) {
    std::wstring outside = kvtest::TestFolder() + L"\\outside_" + std::to_wstring(::GetTickCount64());
    kvtest::WriteTestFile(outside.substr(kvtest::TestFolder().size() + 1) + L"\\keep.txt", "keep");
    std::wstring link = root + L"\\link";
    // Wine answers the call with success and makes nothing: a link is there only when the folder
    // entry exists as a reparse point (INVALID_FILE_ATTRIBUTES alone has every bit set, so the
    // attribute test by itself passed without any link and the case checked nothing).
    const bool made = ::CreateSymbolicLinkW(link.c_str(), outside.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY) != FALSE;
    const DWORD error = ::GetLastError();
    const DWORD attributes = ::GetFileAttributesW(link.c_str());
    if (!made || attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        DeleteFolder(outside.c_str(), false);
        GTEST_SKIP() << "no directory links here (" << (made ? "the call made no link" : "error " + std::to_string(error))
                     << ")";
    }
    EXPECT_TRUE(DeleteFolder(root.c_str(), false));
    EXPECT_FALSE(Exists(root));
    EXPECT_TRUE(Exists(outside + L"\\keep.txt")) << "the link's target was entered";
    DeleteFolder(outside.c_str(), false);
}

TEST(ModelSubfolder, AppendAndRemoveAreInverse) {
    struct Case {
        const wchar_t* chosen;
        const wchar_t* appended;
    } cases[] = {
        {L"D:\\Hot", L"D:\\Hot\\_KV470_"},
        {L"D:\\Hot\\", L"D:\\Hot\\_KV470_"},
        {L"D:\\", L"D:\\_KV470_"},
        {L"", L"\\_KV470_"},
    };
    for (const auto& c : cases) {
        wchar_t buffer[MAX_PATH] = {};
        wcscpy(buffer, c.chosen);
        EXPECT_EQ(AppendModelSubfolder(buffer), S_OK) << c.chosen;
        EXPECT_STREQ(buffer, c.appended);
        std::wstring chosen(c.chosen);
        TrimTrailingSeparators(chosen);
        EXPECT_EQ(RemoveModelSubfolder(buffer), chosen);
        EXPECT_EQ(RemoveModelSubfolder(std::wstring(buffer) + L"\\\\"), chosen);
    }
    EXPECT_EQ(RemoveModelSubfolder(L"D:\\Hot\\_kv470_"), L"D:\\Hot\\_kv470_") << "case counts";
    EXPECT_EQ(RemoveModelSubfolder(L"D:\\Hot\\x_KV470_\\"), L"D:\\Hot\\x_KV470_");
    EXPECT_EQ(RemoveModelSubfolder(L"_KV470_"), L"_KV470_");

    wchar_t full[MAX_PATH];
    std::wstring longPath(MAX_PATH - 5, L'p');
    wcscpy(full, longPath.c_str());
    EXPECT_EQ(AppendModelSubfolder(full), static_cast<HRESULT>(0x8007007AL)) << "STRSAFE_E_INSUFFICIENT_BUFFER";
    EXPECT_EQ(wcslen(full), static_cast<size_t>(MAX_PATH - 1)) << "cut at the buffer";
}

}  // namespace
