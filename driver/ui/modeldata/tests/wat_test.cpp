// The watermark files over the KV470 model: the built-in watermarks made from the resource
// texts, the user file beside the main one, image aspects, and user watermarks that survive a
// lost user file.
#include <gtest/gtest.h>

#include "driver/ui/modeldata/CUcf.h"
#include "driver/ui/modeldata/CWat.h"
#include "driver/ui/modeldata/tests/ModelFixture.h"

namespace kv::modeldata::test {
namespace {

// Checks the watermark reader against an in-memory host, so the resource texts, the model and the
// watermark files are plain entries a test can alter. The fixture installs the model, sets the
// resource strings and calls Init but leaves LoadWatermarks to the test, which can therefore
// change its inputs first. Tests that need to prove something was stored start a second reader on
// the same host: what it finds can come from nothing but the host's files and strings. The last
// test joins this reader with the favourites and paper reader over one shared model.
const Text kRes = u"C:\\drv\\Taviskres32.dll";
const Text kFolder = u"C:\\ProgramData\\Norda\\KV470\\";
const Text kMain = kFolder + u"TAVWM.USER.DAT";
const Text kUser = kFolder + u"USER.DAT";

// Members are built in order of declaration, so host exists before wat takes a reference to it.
class Watermarks : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(InstallDataSet(host, "TAV470.INI", {"TAV470.DAT"}));
        SetStrings(u"3", u"BRY");
        wat.Init(kPrinter, kDriver);
    }
    // Four texts, names and image names are filled in whatever the count says, so a test may raise
    // the count to 4 without adding strings. Calling it again before LoadWatermarks overwrites the
    // values set by SetUp.
    void SetStrings(const Text& count, const Text& letters) {
        host.strings[{kRes, 16090}] = count;
        host.strings[{kRes, 16091}] = letters;
        for (std::uint32_t i = 0; i < 4; ++i) {
            host.strings[{kRes, 16020 + i}] = u"TEXT" + Text(1, char16_t(u'0' + i));
            host.strings[{kRes, 16100 + i}] = u"Name " + Text(1, char16_t(u'0' + i));
            host.strings[{kRes, 16120 + i}] = u"WM" + Text(1, char16_t(u'0' + i)) + u".BMP";
        }
    }
    // The bytes come back as blue, green, red and a zero, so blue reads {255, 0, 0, 0} and yellow,
    // which is green plus red, {0, 255, 255, 0}.
    std::array<std::uint8_t, 4> Colour(std::uint32_t i) {
        std::array<std::uint8_t, 4> c{};
        EXPECT_EQ(wat.GetWatermarkColour(i, c.data(), 4), 1);
        return c;
    }
    MemoryModelHost host;
    CWat wat{host};
};

TEST(WatermarkFiles, UserFileBesideTheMainFile) {
    EXPECT_TRUE(CWat::UserFilePath(u"C:\\d\\WM.USER.DAT") == u"C:\\d\\USER.DAT");
    // The cut is at the first dot of the base name, not the last: "WM.A.B.DAT" loses "WM." and
    // keeps "A.B.DAT".
    EXPECT_TRUE(CWat::UserFilePath(u"C:\\d\\WM.A.B.DAT") == u"C:\\d\\A.B.DAT");
    EXPECT_TRUE(CWat::UserFilePath(u"C:\\d\\WM.DAT") == u"C:\\d\\WM.DAT") << "no dot in the base name: one file";
}

TEST(WatermarkFiles, BitmapAspect) {
    struct Case { std::int32_t w, h; std::uint32_t info; std::uint16_t aspect; };
    // The aspect is width * 100 / height with the fraction dropped: 400 x 300 gives 133 and 300 x
    // 400 gives 75. A negative height, which marks a top-down bitmap, counts by its size, and
    // height 0 gives 0 instead of a division.
    const Case cases[] = {{400, 300, 40, 133}, {400, -300, 40, 133}, {300, 400, 40, 75}, {400, 0, 40, 0}, {200, 100, 12, 200}};
    for (const Case& c : cases) {
        // 54 bytes are the 14-byte file header plus a 40-byte info header. The header size stands
        // at byte 14 and decides how the dimensions are read: size 12 has 16-bit fields at 18 and
        // 20, size 40 has 32-bit fields at 18 and 22.
        std::vector<std::uint8_t> bmp(54, 0);
        bmp[0] = 'B';
        bmp[1] = 'M';
        StoreU32(&bmp[14], c.info);
        if (c.info == 12) {
            StoreU16(&bmp[18], static_cast<std::uint16_t>(c.w));
            StoreU16(&bmp[20], static_cast<std::uint16_t>(c.h));
        } else {
            StoreU32(&bmp[18], static_cast<std::uint32_t>(c.w));
            StoreU32(&bmp[22], static_cast<std::uint32_t>(c.h));
        }
        EXPECT_EQ(CWat::BitmapAspect(bmp), c.aspect) << c.w << " x " << c.h;
    }
    EXPECT_EQ(CWat::BitmapAspect({'X', 'M'}), 0);
}

TEST_F(Watermarks, BuiltInWatermarksFromTheResourceTexts) {
    ASSERT_EQ(wat.LoadWatermarks(), 1);
    EXPECT_TRUE(wat.UserPath() == kUser);
    std::uint32_t n = 0;
    wat.GetBuiltInCount(&n);
    EXPECT_EQ(n, 3u);
    wat.GetUserCapacity(&n);
    EXPECT_EQ(n, 8u) << "the model's capacity";
    EXPECT_EQ(Colour(0), (std::array<std::uint8_t, 4>{255, 0, 0, 0})) << "B: blue";
    EXPECT_EQ(Colour(1), (std::array<std::uint8_t, 4>{0, 0, 255, 0})) << "R: red";
    EXPECT_EQ(Colour(2), (std::array<std::uint8_t, 4>{0, 255, 255, 0})) << "Y: yellow";
    char16_t text[64];
    ASSERT_EQ(wat.GetWatermarkImagePath(1, text, 64), 1);
    EXPECT_TRUE(Text(text) == kFolder + u"WM1.BMP");
    ASSERT_EQ(wat.GetWatermarkSecondPath(1, text, 64), 1);
    EXPECT_TRUE(Text(text) == kFolder + u"WM1.SWB");
    std::uint32_t aspect = 0, id = 0;
    EXPECT_EQ(wat.GetWatermarkAspect(0, &aspect), 1);
    EXPECT_EQ(aspect, 133u) << "400 x 300";
    wat.GetWatermarkTextId(2, &id);
    EXPECT_EQ(id, 16022u);
    std::int32_t v = 0;
    wat.GetWatermarkValue1AA(0, &v);
    EXPECT_EQ(v, 50);
    wat.GetWatermarkValue1B8(0, &v);
    EXPECT_EQ(v, 20);
    std::vector<std::uint8_t> record(kWatRecordSize);
    EXPECT_EQ(wat.SetWatermarkRecord(0, record.data(), 1495), 0);
    // With three built-in watermarks and no user ones, the valid indexes are 0 to 2.
    EXPECT_EQ(wat.GetWatermarkRecord(3, record.data(), kWatRecordSize), 0) << "outside the list";
}

TEST_F(Watermarks, AMissingLetterGivesBlack) {
    // Four watermarks but three colour letters: index 3 finds no letter.
    SetStrings(u"4", u"BRY");
    ASSERT_EQ(wat.LoadWatermarks(), 1);
    EXPECT_EQ(Colour(3), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
}

TEST_F(Watermarks, NoImageNoHeightNoAspect) {
    host.imageHeight = 0;
    ASSERT_EQ(wat.LoadWatermarks(), 1);
    std::uint32_t aspect = 9;
    wat.GetWatermarkAspect(0, &aspect);
    EXPECT_EQ(aspect, 0u) << "height 0: aspect 0";
    MemoryModelHost noModule = host;
    // The copied host already holds the watermark files written by the first load. Clearing them
    // and installing the model again makes the second reader build its list anew, without the
    // module.
    noModule.files.clear();
    ASSERT_NO_FATAL_FAILURE(InstallDataSet(noModule, "TAV470.INI", {"TAV470.DAT"}));
    noModule.watermarkModule = false;
    CWat other(noModule);
    other.Init(kPrinter, kDriver);
    ASSERT_EQ(other.LoadWatermarks(), 1);
    other.GetWatermarkAspect(0, &aspect);
    EXPECT_EQ(aspect, 0u) << "no watermark module: no image";
}

TEST_F(Watermarks, UserWatermarksSurviveALostUserFile) {
    ASSERT_EQ(wat.LoadWatermarks(), 1);
    std::vector<std::uint8_t> record(kWatRecordSize, 0);
    ASSERT_EQ(wat.GetWatermarkRecord(0, record.data(), kWatRecordSize), 1);
    WriteRecordText(&record[0x0A], 32, u"Mine");
    StoreU32(&record[0x02], 0);
    const std::uint32_t count = 1, total = 4;
    // The count has to grow first: index 3 is the first user slot after the built-in 0 to 2, and
    // it lies outside the list while there are no user watermarks.
    ASSERT_EQ(wat.SetUserCount(&count), 1);
    ASSERT_EQ(wat.SetWatermarkRecord(3, record.data(), kWatRecordSize), 1);
    ASSERT_EQ(wat.Save(), 1);
    (void)total;
    EXPECT_EQ(LoadU16(&host.files[kUser][18]), 0) << "user records are numbered from 0 in the user file";
    host.files.erase(kUser);
    CWat again(host);
    again.Init(kPrinter, kDriver);
    ASSERT_EQ(again.LoadWatermarks(), 1);
    std::uint32_t users = 0;
    again.GetUserCount(&users);
    EXPECT_EQ(users, 1u) << "rebuilt from the main file's copy";
    char16_t name[32];
    ASSERT_EQ(again.GetWatermarkName(3, name, 32), 1);
    EXPECT_TRUE(Text(name) == u"Mine");
}

TEST_F(Watermarks, AWrongMainVersionIsRebuilt) {
    ASSERT_EQ(wat.LoadWatermarks(), 1);
    // The version is a 32-bit value at byte 2 of the main file. A different one must not fail the
    // load; the file is written again with kWatVersion.
    StoreU32(&host.files[kMain][2], 0x20000);
    CWat again(host);
    again.Init(kPrinter, kDriver);
    ASSERT_EQ(again.LoadWatermarks(), 1);
    EXPECT_EQ(LoadU32(&host.files[kMain][2]), kWatVersion);
}

TEST_F(Watermarks, AModelWithoutWatermarks) {
    auto& model = host.files[ModelPath("TAV470.DAT")];
    const std::uint32_t dat = LoadU32(&model[8]);
    // Bit 0x80 of the flags at 0x14 in the block that byte 8 of the model points to turns
    // watermarks off. It is set after Init, so it has to take effect at the load.
    StoreU32(&model[dat + 0x14], LoadU32(&model[dat + 0x14]) | 0x80);
    EXPECT_EQ(wat.LoadWatermarks(), 0);
    // The 7 shows that a refused call leaves the caller's variable as it was.
    std::uint32_t n = 7;
    EXPECT_EQ(wat.GetTotalCount(&n), 0);
    EXPECT_EQ(n, 7u);
}

// The aggregate the settings engine derives from: both readers over one model.
class ModelData : public CUcf, public CWat {
public:
    // CCfgDat is a virtual base, so this most derived class has to construct it, and both readers
    // then share a single copy of the model's state.
    explicit ModelData(IModelHost& host) : CCfgDat(host), CUcf(host), CWat(host) {}
};

TEST_F(Watermarks, OneModelUnderBothReaders) {
    ModelData data(host);
    data.Init(kPrinter, kDriver);
    std::uint32_t n = 0;
    // LoadWatermarks is not called here: Init and the getter must be enough to bring the list in.
    EXPECT_EQ(data.GetBuiltInCount(&n), 1);
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(data.GetFavoriteCount(&n), 1);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(data.GetPaperCount(&n), 1);
    EXPECT_EQ(n, 25u);
}

}  // namespace
}  // namespace kv::modeldata::test
