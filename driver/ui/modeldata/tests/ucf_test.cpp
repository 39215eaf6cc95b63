// The user-settings file over the KV470 model: defaults, favourites, user papers, the file-name
// table, and files written for other counts.
#include <gtest/gtest.h>

#include "driver/ui/modeldata/CUcf.h"
#include "driver/ui/modeldata/tests/ModelFixture.h"

namespace kv::modeldata::test {
namespace {

const Text kUcfPath = u"C:\\ProgramData\\Norda\\KV470\\TAV470.UCF";

// GoogleTest builds a new fixture for each test, so every test starts with its own host and
// without a settings file, unless it puts one there itself.
class UserSettings : public ::testing::Test {
protected:
    void SetUp() override {
        // An ASSERT inside a helper leaves only the helper. This wrapper also ends SetUp, so that
        // no test body runs over a model that was not installed.
        ASSERT_NO_FATAL_FAILURE(InstallDataSet(host, "TAV470.INI", {"TAV470.DAT"}));
        ucf.Init(kPrinter, kDriver);
    }
    std::vector<std::uint8_t> Favorite(std::uint32_t media = 700, std::int16_t quality = 2) {
        // All bytes are zero except the media number and the quality, the two values from which
        // the availability test expects its result.
        std::vector<std::uint8_t> r(kFavoriteSize, 0);
        StoreU32(&r[0x150], media);
        StoreU16(&r[0x14E], static_cast<std::uint16_t>(quality));
        return r;
    }
    std::uint32_t Add(const char16_t* name, std::uint32_t flags = 0) {
        std::uint32_t code = 0;
        const auto r = Favorite();
        const int rc = ucf.AddFavorite(name, u"text", r.data(), &code, flags);
        // Folds code and result into one number. Codes start at 0x300 and leave the top bit clear,
        // so 0x80000002 can only mean result 2, the name exists, and 0x80000003 result 3, the list
        // is full.
        return rc == 1 ? code : 0x80000000u | std::uint32_t(rc);
    }
    // The index operator creates an empty file when there is none, so a test that asks whether the
    // file exists has to count first.
    std::vector<std::uint8_t>& File() { return host.files[kUcfPath]; }

    // Must stay above ucf: members are built in the order of declaration, and ucf is constructed
    // from the host.
    MemoryModelHost host;
    CUcf ucf{host};
};

TEST_F(UserSettings, ANewFileHoldsTheDefaults) {
    ASSERT_EQ(ucf.Load(), 1);
    ASSERT_EQ(host.files.count(kUcfPath), 1u) << "the defaults are saved";
    const auto& f = File();
    // Words 3 and 5 are the record counts, 20 favourites and 10 user papers. SmallFile writes 5
    // and 3 in the same places.
    const std::uint16_t header[] = {0x1003, 0, 0x0810, 20, 0x00C0, 10, 0, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(LoadU16(&f[2 * i]), header[i]) << "header word " << i;
    // The last four bytes are the count of file names, and no name record follows it in a new
    // file.
    EXPECT_EQ(f.size(), 16 + 20 * kFavoriteSize + 10 * kUserPaperSize + 4);
    for (int j = 0; j < 10; ++j) {
        const std::uint8_t* p = &f[16 + 20 * kFavoriteSize + j * kUserPaperSize];
        EXPECT_EQ(LoadU16(p), 0x300 + j);
        EXPECT_EQ(LoadU16(p + 0x3A), 3) << "free";
        EXPECT_EQ(LoadU16(p + 0x38), 0xFFFF);
        EXPECT_EQ(LoadU32(p + 0x10), 0x3Fu) << "initialised from the model's user-defined paper";
    }
    // Starts at 9 so that the 0 below proves the call wrote its result.
    std::uint32_t n = 9;
    EXPECT_EQ(ucf.GetFavoriteCount(&n), 1);
    EXPECT_EQ(n, 0u);
}

TEST_F(UserSettings, FavouritesNewestFirstWithUniqueCodes) {
    EXPECT_EQ(Add(u"First"), 0x300u);
    EXPECT_EQ(Add(u"Second"), 0x301u);
    EXPECT_EQ(ucf.FindFavoriteByName(u"Second"), 0);
    // A new favourite goes in front and pushes the older ones back, so a position is good only
    // until the next change. The code stays with its record: First keeps 0x300 at position 1.
    EXPECT_EQ(ucf.FindFavoriteByName(u"First"), 1);
    EXPECT_EQ(ucf.FindFavoriteByName(u"first"), -1) << "names compare case-sensitively";
    std::uint32_t code = 0;
    EXPECT_EQ(ucf.GetFavoriteCode(0, &code), 1);
    EXPECT_EQ(code, 0x301u);
    char16_t title[8];
    EXPECT_EQ(ucf.GetFavoriteTitle(0, title, 8), 1);
    EXPECT_TRUE(Text(title) == u"Second");
    std::uint8_t stamp[16];
    EXPECT_EQ(ucf.GetFavoriteTimeStamp(0, stamp, 16), 1);
    EXPECT_EQ(LoadU16(stamp), 2026);
}

TEST_F(UserSettings, ExistingNameAndFullList) {
    Add(u"Photo");
    // A copy, though File returns a reference. Held by reference it would be compared with itself.
    const auto before = File();
    EXPECT_EQ(Add(u"Photo"), 0x80000002u) << "exists, no overwrite";
    EXPECT_EQ(File(), before) << "nothing changed";
    EXPECT_EQ(Add(u"Photo", 1), 0x300u) << "overwrite keeps code and place";
    // Adds 19 names, FB to FT, which together with Photo fill the 20 places.
    for (int i = 1; i < 20; ++i) Add((u"F" + Text(1, char16_t(u'A' + i))).c_str());
    std::uint32_t n = 0;
    ucf.GetFavoriteCount(&n);
    EXPECT_EQ(n, 20u);
    EXPECT_EQ(Add(u"One more"), 0x80000003u);
}

TEST_F(UserSettings, DeletingPositionZeroRemovesTheLastRecord) {
    Add(u"Oldest");
    Add(u"Middle");
    Add(u"Newest");
    const std::uint16_t positions[] = {0};
    // The find calls count from the newest, so Oldest stood at position 2. Given 0,
    // DeleteFavorites takes that last record and leaves Newest at the front.
    EXPECT_EQ(ucf.DeleteFavorites(positions, 1), 1);
    EXPECT_EQ(ucf.FindFavoriteByName(u"Oldest"), -1);
    EXPECT_EQ(ucf.FindFavoriteByName(u"Newest"), 0);
    EXPECT_EQ(ucf.FindFavoriteByName(u"Middle"), 1);
    // A second object on the same host has only the file to read from, so a count of 2 shows that
    // the deletion was written without a call of Save. It also shows that the getters load the
    // file themselves after Init.
    CUcf again(host);
    again.Init(kPrinter, kDriver);
    std::uint32_t n = 0;
    again.GetFavoriteCount(&n);
    EXPECT_EQ(n, 2u) << "saved";
}

TEST_F(UserSettings, AvailabilityOfAFavouriteFromMediaAndQuality) {
    Add(u"Glossy");
    std::uint32_t a = 0;
    ASSERT_EQ(ucf.GetFavoriteAvailability(0, &a), 1);
    EXPECT_EQ(a, 0x3Fu) << "media 700 and quality 2 offer every source";
    // Favorite left the record's other bytes at zero, so the tested bit comes from the media's
    // flag and not from the caller's data.
    EXPECT_EQ(ucf.TestFavoriteFlags1B4(0, 0x20000), 1) << "media 700 has flag 0x400000";
}

TEST_F(UserSettings, UserPapers) {
    struct Case { std::int16_t unit; std::uint32_t width; std::uint32_t expected; };
    // Only unit 2 moves a width to a fixed one; units 1 and 0 keep 520 as it is. 450 goes to 402,
    // 48 away, rather than to 500, 50 away. 813 is 14 from both 799 and 827 and goes to the
    // larger. 0 stays 0.
    const Case cases[] = {{2, 520, 500}, {2, 0, 0}, {2, 450, 402}, {2, 700, 799}, {2, 813, 827}, {1, 520, 520}, {0, 520, 520}};
    int i = 0;
    for (const Case& c : cases) {
        UserPaperRequest r{u"Paper" + Text(1, char16_t(u'A' + i++)), c.unit, c.width, 1000};
        ASSERT_EQ(ucf.AddUserPaper(r, 0, false, 0), 1);
        const int index = ucf.FindUserPaperByName(r.name);
        std::uint32_t extent[2] = {};
        ASSERT_EQ(ucf.GetUserPaperExtent(static_cast<std::uint16_t>(index), extent, 8), 1);
        EXPECT_EQ(extent[0], c.expected) << "unit " << c.unit << " width " << c.width;
    }
    std::int32_t code = 0;
    ucf.GetUserPaperCode(0, &code);
    // User papers keep the order in which they were added, so PaperA is still at position 0,
    // unlike the favourites with the newest in front.
    EXPECT_EQ(code, 0x300);
    UserPaperRequest dup{u"PaperA", 1, 2000, 1000};
    EXPECT_EQ(ucf.AddUserPaper(dup, 0, false, 0), 2);
    // The second argument permits overwriting; without it the same name gives 2. The new size,
    // 2000 by 1000, is wider than high, which makes the paper landscape below.
    EXPECT_EQ(ucf.AddUserPaper(dup, 1, false, 0), 1);
    std::uint32_t landscape = 0;
    ucf.GetUserPaperLandscape(0, &landscape);
    EXPECT_EQ(landscape, 1u);
    EXPECT_EQ(ucf.DeleteUserPaperByCode(0x300), 1);
    EXPECT_EQ(ucf.FindUserPaperByName(u"PaperA"), -1);
    // The code went with its paper, so a second deletion finds nothing and reports 0.
    EXPECT_EQ(ucf.DeleteUserPaperByCode(0x300), 0);
}

TEST_F(UserSettings, UserPaperSourcesFollowTheSourceLimits) {
    // The two rolls: 101.6 .. 914.4 mm wide; the sheet feed 101.6 .. 609.6 mm. 0.1 mm units.
    UserPaperRequest fits{u"Fits", 1, 3000, 4000};
    // 7000 is 700 mm: over the sheet feed's 609.6 but within the rolls' 914.4, so the bits 0x30
    // drop out of 0x3F and 0x0F is left. The 1000 mm of the next paper exceed both limits.
    UserPaperRequest rollOnly{u"Roll only", 1, 7000, 4000};
    UserPaperRequest tooWide{u"Wide", 1, 10000, 4000};
    UserPaperRequest inches{u"Inches", 0, 1000, 1200};  // 10 x 12 inch in 0.01 inch
    ASSERT_EQ(ucf.AddUserPaper(fits, 0, false, 0), 1);
    ASSERT_EQ(ucf.AddUserPaper(rollOnly, 0, false, 0), 1);
    ASSERT_EQ(ucf.AddUserPaper(tooWide, 0, false, 0), 1);
    // Ten inches are 254 mm, inside every limit once the unit is converted, which gives 0x3F. The
    // 0x100 passed with the roll flag is added on top.
    ASSERT_EQ(ucf.AddUserPaper(inches, 0, true, 0x100), 1);
    struct Case {
        std::uint16_t paper;
        std::uint32_t availability;
        const char* why;
    } cases[] = {
        {0, 0x3F, "fits every source"},
        {1, 0x0F, "wider than the sheet feed: the rolls only"},
        {2, 0, "wider than the widest roll"},
        {3, 0x3F | 0x100, "the roll flag adds the caller's bits"},
    };
    for (const Case& c : cases) {
        std::uint32_t a = 0;
        ucf.GetUserPaperAvailability(c.paper, &a);
        EXPECT_EQ(a, c.availability) << c.why;
    }
    EXPECT_EQ(ucf.TestUserPaperFlags18(3, 0xFFFFFFFF), 0);
}

TEST_F(UserSettings, ShortFileNames) {
    Text k0, k1, again, name;
    ASSERT_EQ(ucf.GetShortFileName(u"C:\\Profiles\\Very Long Profile Name.icc", k0), 1);
    ASSERT_EQ(ucf.GetShortFileName(u"Another.icc", k1), 1);
    EXPECT_TRUE(k0 == u"ECFN0000");
    EXPECT_TRUE(k1 == u"ECFN0001");
    ASSERT_EQ(ucf.GetShortFileName(u"c:\\profiles\\VERY LONG PROFILE NAME.ICC", again), 1);
    EXPECT_TRUE(again == u"ECFN0000") << "letter case does not make a new key";
    // The key is found in either letter case as well, and the name comes back as it was first
    // given.
    ASSERT_EQ(ucf.GetLongFileName(u"ecfn0001", name), 1);
    EXPECT_TRUE(name == u"Another.icc");
    EXPECT_EQ(ucf.GetLongFileName(u"ECFN0002", name), 0);
    ASSERT_EQ(ucf.Save(0), 1);
    CUcf reread(host);
    reread.Init(kPrinter, kDriver);
    ASSERT_EQ(reread.GetLongFileName(u"ECFN0000", name), 1);
    EXPECT_TRUE(name == u"C:\\Profiles\\Very Long Profile Name.icc");
}

// A file written for 5 favourites and 3 user papers, with a file-name count far beyond its bytes.
std::vector<std::uint8_t> SmallFile(std::uint32_t fileNames) {
    // Has room for exactly one file-name record, whatever count the caller passes in.
    std::vector<std::uint8_t> f(16 + 5 * kFavoriteSize + 3 * kUserPaperSize + 4 + kFileNameRecordSize, 0);
    StoreU16(&f[0], 0x1003);
    StoreU16(&f[4], 0x0810);
    StoreU16(&f[6], 5);
    StoreU16(&f[8], 0x00C0);
    StoreU16(&f[10], 3);
    std::uint8_t* fav = &f[16];
    StoreU16(fav + 0x1C4, 2);
    WriteRecordText(fav + 0x3F8, 256, u"Kept");
    std::uint8_t* paper = &f[16 + 5 * kFavoriteSize];
    // 2 marks the paper as in use, where a new file has 3 for free. The favourite's mark at 0x1C4
    // is also 2, and the records left at zero are not counted.
    StoreU16(paper + 0x3A, 2);
    StoreU16(paper, 0x300);
    WriteRecordText(paper + 0x40, 64, u"Roll 10");
    std::uint8_t* names = &f[16 + 5 * kFavoriteSize + 3 * kUserPaperSize];
    StoreU32(names, fileNames);
    WriteRecordText(names + 4, 16, u"ECFN0000");
    // The key takes 16 characters of two bytes, 0x20 bytes in all, so the long name starts right
    // behind it.
    WriteRecordText(names + 4 + 0x20, 260, u"Kept.icc");
    return f;
}

TEST_F(UserSettings, AFileOfOtherCountsIsReadByItsHeader) {
    host.files[kUcfPath] = SmallFile(1000000);
    ASSERT_EQ(ucf.Load(), 1);
    std::uint32_t n = 0;
    ucf.GetFavoriteCount(&n);
    EXPECT_EQ(n, 1u);
    ucf.GetUserPaperCount(&n);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(ucf.FindUserPaperByName(u"Roll 10"), 0) << "the user papers stand after the header's five favourites";
    Text name;
    EXPECT_EQ(ucf.GetLongFileName(u"ECFN0000", name), 1) << "the file-name count is bounded by the bytes left";
    EXPECT_TRUE(name == u"Kept.icc");
    Text key;
    ucf.GetShortFileName(u"New.icc", key);
    // The next key follows the one record really read, not the million the header claims.
    EXPECT_TRUE(key == u"ECFN0001");
}

TEST_F(UserSettings, AWrongVersionIsReplacedByTheDefaults) {
    // Apart from the version this file is readable, with one favourite and one paper, so the zero
    // count below can only come from the defaults.
    auto f = SmallFile(1);
    StoreU16(&f[0], 0x1002);
    host.files[kUcfPath] = f;
    ASSERT_EQ(ucf.Load(), 1);
    std::uint32_t n = 5;
    ucf.GetUserPaperCount(&n);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(LoadU16(&File()[0]), 0x1003);
}

}  // namespace
}  // namespace kv::modeldata::test
