// Archives through the archive extractor: command lines, a round trip with exclusions, and
// failures that are reported as such.
#include "station/stationutil/ZULDataArchiver.h"

#include "layers/archiver/ZipArchive.h"
#include "common/ZULErrors.h"
#include "common/ZULFolders.h"
#include "common/tests/test_files.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

// Checks the archiver wrapper in two ways: the command lines as text, and real runs of
// KvArchiver.exe on files in the test folder. The fixture places this module list and a copy of
// the archiver where the wrapper looks for them, and gives the test a folder of its own. Archives
// are also read and written directly with ReadZip and WriteZip, so packing can be judged apart
// from unpacking and an archive with an unwelcome entry name can be made. The last test takes the
// archiver's entry out of the list to see how calls fail without it.
const char kModuleList[] = R"(<?xml version="1.0"?>
<ZULModules>
  <module><ArchiveExtractor name="KvArchiver.exe" path="Suite"/></module>
  <path><Suite directory01="*ProgramFiles(x86)*" directory02="Quintara" directory03="KV470"/></path>
</ZULModules>
)";

TEST(DataArchiverCommandLines, AsTheArchiverReadsThem) {
    const std::wstring e = L"C:\\Program Files\\Quintara\\KV470\\KvArchiver.exe";
    const std::wstring q = L"\"C:\\Program Files\\Quintara\\KV470\\KvArchiver.exe\"";
    EXPECT_EQ(CZULDataArchiver::CompressCommandLine(e, L"C:\\out\\logs.zip", L"C:\\logs"),
              q + L" a -tzip \"C:\\out\\logs.zip\" \"C:\\logs\"");
    EXPECT_EQ(CZULDataArchiver::ExtractCommandLine(e, L"C:\\in\\p.paper", L"C:\\Temp Folder\\x y"),
              q + L" x \"C:\\in\\p.paper\" -y -o\"C:\\Temp Folder\\x y\"");
    // The expected text ends with a blank because each target is followed by one, the last
    // included.
    EXPECT_EQ(CZULDataArchiver::CompressExCommandLine(e, L"C:\\a.zip", {L"C:\\l1", L"C:\\l 2"}, {}),
              q + L" a -tzip -ssw \"C:\\a.zip\" \"C:\\l1\" \"C:\\l 2\" ");
    // Each excluded path gets its own -xr! switch, placed before the archive type.
    EXPECT_EQ(CZULDataArchiver::CompressExCommandLine(e, L"C:\\a.zip", {L"C:\\l1"}, {L"C:\\l1\\big", L"C:\\l1\\x y"}),
              q + L" a -xr!\"C:\\l1\\big\" -xr!\"C:\\l1\\x y\" -tzip -ssw \"C:\\a.zip\" \"C:\\l1\" ");
    // A backslash before the closing quote would escape it.
    EXPECT_EQ(CZULDataArchiver::Quoted(L"C:\\logs\\"), L"\"C:\\logs\"");
    // A drive root keeps its backslash, since D: alone means the current folder on that drive. It
    // is doubled because two backslashes before a quote are read as one, and the quote then still
    // closes the argument.
    EXPECT_EQ(CZULDataArchiver::Quoted(L"D:\\"), L"\"D:\\\\\"");
    int argc = 0;
    // The Windows parser confirms what the program will receive: five arguments, with the quotes
    // inside the -o switch gone and one backslash left. The array comes from one allocation that
    // LocalFree releases.
    LPWSTR* argv = ::CommandLineToArgvW(CZULDataArchiver::ExtractCommandLine(e, L"C:\\a.zip", L"D:\\").c_str(), &argc);
    ASSERT_EQ(argc, 5);
    EXPECT_STREQ(argv[4], L"-oD:\\");
    ::LocalFree(argv);
}

class DataArchiver : public ::testing::Test {
protected:
    void SetUp() override {
        ZULSetFolderRootForTests(kvtest::TestFolder());
        kvtest::WriteTestFile(L"ProgramFiles\\Quintara\\KV470\\ZULModules.xml", kModuleList);
        wchar_t exe[MAX_PATH] = {};
        ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
        std::wstring bin(exe);
        // Keeps the trailing backslash. KvArchiver.exe has to lie beside the test program, or the
        // copy below fails and the test stops.
        bin = bin.substr(0, bin.rfind(L'\\') + 1);
        ASSERT_TRUE(::CopyFileW((bin + L"KvArchiver.exe").c_str(),
                                (kvtest::TestFolder() + L"\\ProgramFiles\\Quintara\\KV470\\KvArchiver.exe").c_str(), FALSE));
        // The tick count gives a new folder name, so files from an earlier run do not mix with
        // this one's. base is relative for WriteTestFile, root is the full path for the archiver.
        base = L"arch_" + std::to_wstring(::GetTickCount64());
        root = kvtest::TestFolder() + L"\\" + base;
    }
    void TearDown() override { ZULSetFolderRootForTests(L""); }
    std::wstring Write(const std::wstring& rel, const std::string& content) { return kvtest::WriteTestFile(base + L"\\" + rel, content); }
    std::wstring base, root;
};

TEST_F(DataArchiver, PacksWithExclusionsAndUnpacksTheSameFiles) {
    Write(L"logs\\a.log", "alpha");
    // More than 64 KiB, so the content does not fit a 16-bit length.
    Write(L"logs\\sub\\b.log", std::string(70000, 'b'));
    Write(L"logs\\skip\\big.dmp", "not wanted");
    // Begins with the excluded folder's name, which would expose an exclusion that compares only
    // the start of a path.
    Write(L"logs\\skip.txt", "kept: only the folder is excluded");
    Write(L"other.txt", "second target");
    CZULDataArchiverEx archiver;
    std::wstring archive = root + L"\\out.zip";
    // The trailing backslash on logs must change neither the quoting nor the names in the archive,
    // which still start with "logs/".
    ASSERT_EQ(archiver.CompressEx(archive, {root + L"\\logs\\", root + L"\\other.txt"}, {root + L"\\logs\\skip"}),
              ZULERROR_NO_ERROR);
    std::string bytes = kvtest::ReadTestFile(archive);
    auto read = kv::archiver::ReadZip(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ASSERT_TRUE(read.ok) << read.error;
    std::vector<std::string> names;
    for (const auto& e : read.entries) names.push_back(e.name);
    // Names and order are both fixed. Folders have entries of their own ending in a slash, and
    // neither the skip folder nor its file appears.
    EXPECT_EQ(names, (std::vector<std::string>{"logs/", "logs/a.log", "logs/skip.txt", "logs/sub/", "logs/sub/b.log", "other.txt"}));

    // The target does not exist yet, contains a blank and ends in a backslash.
    ASSERT_EQ(archiver.Extract(archive, root + L"\\unpacked folder\\"), ZULERROR_NO_ERROR);
    EXPECT_EQ(kvtest::ReadTestFile(root + L"\\unpacked folder\\logs\\a.log"), "alpha");
    EXPECT_EQ(kvtest::ReadTestFile(root + L"\\unpacked folder\\logs\\sub\\b.log"), std::string(70000, 'b'));
    EXPECT_EQ(kvtest::ReadTestFile(root + L"\\unpacked folder\\other.txt"), "second target");
    EXPECT_EQ(::GetFileAttributesW((root + L"\\unpacked folder\\logs\\skip").c_str()), INVALID_FILE_ATTRIBUTES);

    CZULDataArchiver single;
    ASSERT_EQ(single.Compress(root + L"\\one.zip", root + L"\\other.txt"), ZULERROR_NO_ERROR);
    ASSERT_EQ(single.Extract(root + L"\\one.zip", root + L"\\one"), ZULERROR_NO_ERROR);
    EXPECT_EQ(kvtest::ReadTestFile(root + L"\\one\\other.txt"), "second target");
}

TEST_F(DataArchiver, AFailedRunIsAFailureAndAnEscapingArchiveWritesNothing) {
    CZULDataArchiverEx archiver;
    // The archiver starts but ends with an error, hence the system code and not the one for a
    // failed start.
    EXPECT_EQ(archiver.Compress(root + L"\\x.zip", root + L"\\missing"), ZULERROR_SYSTEM) << "nothing to pack";
    Write(L"damaged.zip", "PK\x03\x04 not really an archive");
    EXPECT_EQ(archiver.Extract(root + L"\\damaged.zip", root + L"\\d"), ZULERROR_SYSTEM);

    // The harmless entry comes first, so an extractor that checked names only while writing would
    // already have left fine.txt behind.
    std::vector<kv::archiver::ZipEntry> entries = {{"fine.txt", false, 0, {'o', 'k'}},
                                                   {"../escaped.txt", false, 0, {'x'}}};
    auto bytes = kv::archiver::WriteZip(entries);
    Write(L"evil.paper", std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(archiver.Extract(root + L"\\evil.paper", root + L"\\target"), ZULERROR_SYSTEM);
    // From root\target the name ../escaped.txt would lead to this path.
    EXPECT_EQ(::GetFileAttributesW((root + L"\\escaped.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(::GetFileAttributesW((root + L"\\target\\fine.txt").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(DataArchiver, ArgumentsAndAMissingArchiver) {
    CZULDataArchiverEx archiver;
    // Empty arguments are refused as such, although the archiver is installed at this point.
    EXPECT_EQ(archiver.Compress(L"", L"C:\\x"), ZULERROR_PARAMETER);
    EXPECT_EQ(archiver.Compress(L"C:\\a.zip", L""), ZULERROR_PARAMETER);
    EXPECT_EQ(archiver.Extract(L"C:\\a.zip", L""), ZULERROR_PARAMETER);
    EXPECT_EQ(archiver.CompressEx(L"C:\\a.zip", {}, {}), ZULERROR_PARAMETER);
    EXPECT_EQ(archiver.ExecuteCommandLine(L""), ZULERROR_PARAMETER);
    EXPECT_EQ(archiver.ExecuteCommandLine(L"\"C:\\no\\such\\program.exe\" a"), ZULERROR_EXTERNAL_PROGRAM);
    // Replaces the list with one that names no archiver. SetUp writes the full list again for the
    // next test.
    kvtest::WriteTestFile(L"ProgramFiles\\Quintara\\KV470\\ZULModules.xml", "<ZULModules><module/></ZULModules>");
    std::wstring path = L"unchanged";
    EXPECT_NE(archiver.GetArchiveEnginePath(path), ZULERROR_NO_ERROR);
    // On failure the caller's string keeps its old value.
    EXPECT_EQ(path, L"unchanged");
    // The arguments are all filled in, so the missing archiver decides the result, and it is
    // reported like a program that does not start.
    for (int r : {archiver.Compress(L"C:\\a.zip", L"C:\\x"), archiver.Extract(L"C:\\a.zip", L"C:\\x"),
                  archiver.CompressEx(L"C:\\a.zip", {L"C:\\x"}, {})}) {
        EXPECT_EQ(r, ZULERROR_EXTERNAL_PROGRAM);
    }
}

}  // namespace
