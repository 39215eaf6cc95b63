// The application-interface file reader: where each file lies, the sections it reads, the size
// protocol of text values and the results for what is missing.
#include <gtest/gtest.h>

#include "driver/ui/modeldata/kit/MemoryModelHost.h"
#include "driver/ui/system/CQYAppIFFile.h"

namespace kv::driversystem {
namespace {

using modeldata::test::MemoryModelHost;

// The path limit test counts on the 20 characters of this folder; another length moves its 259/260
// boundary.
const Text kBase = u"C:\\ProgramData\\Norda";

// Every test gets a fresh host with these files, so a value written by one test does not reach the
// next.
class AppIFFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The two sections hold different values, so the text returned tells which section was
        // read.
        host.PutText(kBase + u"\\KV470\\RIDOZER.DAT", "[J]\nKeyFile=jkey\n[E]\nKeyFile=ekey\nOther=x\n");
        host.PutText(kBase + u"\\KV470\\PreInstall.DAT", "[PreInstall]\nDefaultPrinter=12abc\n");
        // The section name is the getter's first two arguments joined by a dot: "a" and "b" give
        // "a.b". Flag is left empty for the missing-value test.
        host.PutText(kBase + u"\\KV470\\CLBASE.DAT", "[a.b]\nFlag=\nCalFN=calib.dat\n");
        host.PutText(kBase + u"\\RPANEL.DAT", "[Panel]\nEXE=panel.exe\n");
        // A decoy with the same section and key in the sub-folder: "wrong.exe" would come back if
        // the remote panel were looked up there.
        host.PutText(kBase + u"\\KV470\\RPANEL.DAT", "[Panel]\nEXE=wrong.exe\n");
    }
    MemoryModelHost host;
};

TEST_F(AppIFFile, SolverSectionFollowsTheRegion) {
    CQYAppIFFile file(host, u"KV470");
    EXPECT_TRUE(file.BaseFolder() == kBase);
    struct Case { int region; const char16_t* expected; };
    // Only the low 16 bits of the region count: 0x10003 is region 3.
    const Case cases[] = {{3, u"jkey"}, {1, u"ekey"}, {0, u"ekey"}, {0x10003, u"jkey"}};
    for (const Case& c : cases) {
        char16_t out[16] = {};
        std::uint32_t size = 16;
        // "Other" exists in [E] with the value x, so getting "ekey" shows that the key argument is
        // not used.
        EXPECT_EQ(file.GetSolverKeyFile(c.region, u"Other", out, &size), 0) << c.region;
        EXPECT_TRUE(Text(out) == c.expected) << c.region << ": the key read is always KeyFile";
        EXPECT_EQ(size, 5u) << c.region;
    }
}

TEST_F(AppIFFile, TextSizeProtocol) {
    CQYAppIFFile file(host, u"KV470");
    // The size goes in as the buffer's capacity and comes out as the characters needed, terminator
    // included, on success and on 234 alike.
    struct Case { const char* what; bool out; std::uint32_t size; long result; std::uint32_t sizeAfter; };
    // "calib.dat" is 9 characters: 10 with the terminator.
    const Case cases[] = {
        {"exactly the size needed", true, 10, 0, 10},
        {"one character short", true, 9, 234, 10},
        {"plenty", true, 64, 0, 10},
        {"no buffer", false, 64, 234, 10},
        {"size 0", true, 0, 234, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char16_t out[64];
        // The filler makes a partial write visible: after a 234 the first character must still be
        // '#'.
        std::fill(std::begin(out), std::end(out), u'#');
        std::uint32_t size = c.size;
        EXPECT_EQ(file.GetCalibrationFileName(u"a", u"b", u"CalFN", c.out ? out : nullptr, &size), c.result);
        EXPECT_EQ(size, c.sizeAfter);
        if (c.result == 0) {
            EXPECT_TRUE(Text(out) == u"calib.dat");
        }
        if (c.result == 234 && c.out) {
            EXPECT_EQ(out[0], u'#') << "nothing written";
        }
    }
    EXPECT_EQ(file.GetCalibrationFileName(u"a", u"b", u"CalFN", nullptr, nullptr), 87);
}

TEST_F(AppIFFile, MissingAndEmptyValues) {
    CQYAppIFFile file(host, u"KV470");
    int value = -1;
    EXPECT_EQ(file.GetCalibrationFlag(u"a", u"b", u"Flag", &value), 2) << "an empty value is missing";
    EXPECT_EQ(file.GetCalibrationFlag(u"a", u"c", u"Flag", &value), 2) << "no such section";
    EXPECT_EQ(file.GetCalibrationFlag(u"a", u"b", u"Flag", nullptr), 87);
    EXPECT_EQ(file.GetPreInstallDefaultPrinter(u"PreInstall", u"DefaultPrinter", &value), 0);
    EXPECT_EQ(value, 12) << "the leading digits";
    EXPECT_EQ(file.GetCCMFlag(u"Lab", &value), 2) << "no CCM file";
    // The same missing file gives 2 from the flag getter but 1 from the path query, so callers
    // cannot share one check for both.
    char16_t out[8];
    std::uint32_t size = 8;
    EXPECT_EQ(file.GetCCMFilePath(u"Lab", out, &size), 1) << "no CCM file for the path query";
    EXPECT_EQ(file.GetCCMFilePath(nullptr, out, &size), 87);

    // Without a sub-folder the getters whose files lie in it answer 1, while the remote panel
    // still works from the base folder.
    CQYAppIFFile noSubFolder(host, nullptr);
    EXPECT_EQ(noSubFolder.GetSolverKeyFile(3, u"KeyFile", out, &size), 1);
    EXPECT_EQ(noSubFolder.GetPreInstallDefaultPrinter(u"PreInstall", u"DefaultPrinter", &value), 1);
    // Size is both input and output, so it is set again for the larger buffer; "panel.exe" needs
    // 10 characters and would not fit the earlier 8.
    size = 16;
    char16_t exe[16];
    EXPECT_EQ(noSubFolder.GetRemotePanelValue(u"Panel", u"EXE", exe, &size), 0) << "the remote panel needs none";
}

TEST_F(AppIFFile, AValueEndsAtItsFirstZeroCharacter) {
    // The bytes are listed singly to place a zero inside the value: "ab", zero, "cd". The reported
    // size is 3, two characters and the terminator, not the 6 that the whole value would need.
    host.files[kBase + u"\\KV470\\RIDOZER.DAT"] = {'[', 'E', ']', '\n', 'K', 'e', 'y', 'F', 'i', 'l', 'e', '=', 'a', 'b', 0, 'c', 'd', '\n'};
    CQYAppIFFile file(host, u"KV470");
    char16_t out[16];
    std::uint32_t size = 16;
    EXPECT_EQ(file.GetSolverKeyFile(1, u"KeyFile", out, &size), 0);
    EXPECT_TRUE(Text(out) == u"ab");
    EXPECT_EQ(size, 3u) << "the size of the text the caller gets";
}

TEST_F(AppIFFile, RemotePanelLiesInTheBaseFolder) {
    CQYAppIFFile file(host, u"KV470");
    char16_t out[16];
    std::uint32_t size = 16;
    EXPECT_EQ(file.GetRemotePanelValue(u"Panel", u"EXE", out, &size), 0);
    EXPECT_TRUE(Text(out) == u"panel.exe");
}

TEST_F(AppIFFile, PreInstallIsWrittenOnlyWhenTheFileExists) {
    CQYAppIFFile file(host, u"KV470");
    // A negative number checks that the sign survives both the writing and the reading back.
    EXPECT_EQ(file.SetPreInstallDefaultPrinter(u"PreInstall", u"DefaultPrinter", -4), 0);
    int value = 0;
    EXPECT_EQ(file.GetPreInstallDefaultPrinter(u"PreInstall", u"DefaultPrinter", &value), 0);
    EXPECT_EQ(value, -4) << "written in decimal";
    // No PreInstall.DAT exists under this sub-folder, so the setter must answer 2 and leave the
    // host's file map without a new entry.
    CQYAppIFFile other(host, u"Other");
    EXPECT_EQ(other.SetPreInstallDefaultPrinter(u"PreInstall", u"DefaultPrinter", 1), 2);
    EXPECT_EQ(host.files.count(kBase + u"\\Other\\PreInstall.DAT"), 0u) << "never created";
}

TEST_F(AppIFFile, PathsThatDoNotFitAreRefused) {
    // base (20) + "\" + sub-folder + "\RIDOZER.DAT" (12): 260 characters or more do not fit.
    const Text longName(227, u'd');
    // The file really exists at the long path, so the refusal comes from the length and not from a
    // missing file: 20 + 1 + 227 + 12 = 260. With 226 the sum is 259 and the same read succeeds.
    host.PutText(kBase + u"\\" + longName + u"\\RIDOZER.DAT", "[E]\nKeyFile=k\n");
    CQYAppIFFile file(host, longName.c_str());
    char16_t out[8];
    std::uint32_t size = 8;
    EXPECT_EQ(file.GetSolverKeyFile(1, u"KeyFile", out, &size), 2) << "260 characters: refused, not cut";
    const Text fits(226, u'd');
    host.PutText(kBase + u"\\" + fits + u"\\RIDOZER.DAT", "[E]\nKeyFile=k\n");
    CQYAppIFFile shorter(host, fits.c_str());
    EXPECT_EQ(shorter.GetSolverKeyFile(1, u"KeyFile", out, &size), 0) << "259 characters fit";
}

// The constructor reports failure by throwing a plain int, which a handler for std::exception
// would not catch.
TEST(AppIFFileReader, NoCommonFolderThrowsOne) {
    MemoryModelHost host;
    host.commonAppData.clear();
    try {
        CQYAppIFFile file(host, u"KV470");
        FAIL() << "constructed without a base folder";
    } catch (int code) {
        EXPECT_EQ(code, 1);
    }
}

TEST(AppIFFileReader, TextToInt) {
    struct Case { const char16_t* text; int value; };
    // Text without leading digits gives 0, the same as a real zero, and values out of range stop
    // at the int limits. The lowest int is written as a subtraction because 2147483648 does not
    // fit an int before the minus is applied.
    const Case cases[] = {{u"42", 42}, {u"  7x", 7}, {u"-3", -3}, {u"+5", 5}, {u"x1", 0}, {u"", 0},
                          {u"99999999999", 2147483647}, {u"-99999999999", -2147483647 - 1}};
    for (const Case& c : cases) EXPECT_EQ(TextToInt(c.text), c.value);
}

}  // namespace
}  // namespace kv::driversystem
