// The model data reader over the KV470 model and the synthetic models of the data set.
#include <gtest/gtest.h>

#include "driver/ui/modeldata/tests/ModelFixture.h"

namespace kv::modeldata::test {
namespace {

TEST_F(KV470Model, LoadsTheModelsTables) {
    ASSERT_EQ(cfg.EnsureLoaded(), 1);
    std::uint32_t n = 99;
    struct Count { const char* what; int (CCfgDat::*get)(std::uint32_t*); std::uint32_t expected; };
    // The sums follow from the groups: 27 + 3 is 30 for A+B, one more from C gives 31 mode
    // entries, and the 20 favourites bring the total to 51.
    const Count counts[] = {
        {"cfg version", &CCfgDat::GetCfgVersion, 0x0900},
        {"group A", &CCfgDat::GetGroupACount, 27},  // 3 media x 3 colour settings x 3 qualities
        {"group B", &CCfgDat::GetGroupBCount, 3},
        {"group C", &CCfgDat::GetGroupCCount, 1},
        {"favourites", &CCfgDat::GetMaxFavorites, 20},
        {"user papers", &CCfgDat::GetMaxUserPapers, 10},
        {"A+B+C+favourites", &CCfgDat::GetModeEntryAndFavoriteCount, 51},
        {"mode entries", &CCfgDat::GetModeEntryCount, 31},
        {"A+B", &CCfgDat::GetGroupABCount, 30},
        {"papers", &CCfgDat::GetPaperCount, 25},
        {"sources", &CCfgDat::GetSourceCount, 3},
        {"paper levels", &CCfgDat::GetPaperDefCount, 3},  // the qualities' levels 1-3
        {"seventh", &CCfgDat::GetSeventhCount, 0},
        {"media-quality", &CCfgDat::GetMediaCount, 9},
        {"fourth", &CCfgDat::GetFourthCount, 1},
        {"LFP records", &CCfgDat::GetLfpCount, 2},
        {"watermark capacity", &CCfgDat::GetWatermarkCapacity, 8},
    };
    // The getters share one signature, so each is called through its member pointer, and the row's
    // text tells which one failed.
    for (const Count& c : counts) {
        EXPECT_EQ((cfg.*c.get)(&n), 1) << c.what;
        EXPECT_EQ(n, c.expected) << c.what;
    }
    std::int32_t code = 0;
    EXPECT_EQ(cfg.GetPaperId(0, &code), 1);
    EXPECT_EQ(code, 9);  // A4
    std::uint32_t extent[2] = {};
    EXPECT_EQ(cfg.GetPaperExtent(0, extent, 8), 1);
    // The extent fits A4 at 360 dots per inch with the fraction dropped: 210 / 25.4 x 360 is
    // 2976.4 and 297 / 25.4 x 360 is 4209.4.
    EXPECT_EQ(extent[0], 2976u);
    EXPECT_EQ(extent[1], 4209u);
    EXPECT_EQ(cfg.TestSourceCaps(0, 0x400000), 1);  // the borderless roll
    EXPECT_EQ(cfg.TestSourceCaps(1, 0x400000), 0);  // its bordered twin
    EXPECT_EQ(cfg.TestSourceCaps(2, 0x400000), 0);  // the sheet feed
    std::uint32_t media = 0;
    EXPECT_EQ(cfg.GetMediaNumber(2, &media), 1);
    EXPECT_EQ(media, 702u);
    EXPECT_EQ(cfg.GetExtListAWord2(0, &n), 1);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(cfg.GetExtListBWordA(0, &n), 1);
    EXPECT_EQ(n, 20u);
}

TEST_F(KV470Model, FlagTestsAndValuesFailOutsideTheirTables) {
    ASSERT_EQ(cfg.EnsureLoaded(), 1);
    // Index 24 is the last of the 25 papers. The full mask is used on both sides of the limit, so
    // the 0 for index 25 comes from the index and not from the mask.
    EXPECT_EQ(cfg.IsPaperUsable(24, 0xFFFFFFFF), 1);
    EXPECT_EQ(cfg.IsPaperUsable(25, 0xFFFFFFFF), 0) << "index equal to the count";
    EXPECT_EQ(cfg.TestModeEntryFlags28(13, 0xFFFF), 0);
    // The model has nine media-quality records, so 8 is the last valid index and 9 the first
    // invalid one.
    EXPECT_EQ(cfg.TestQualityColorModes(8, 0x1), 1);
    EXPECT_EQ(cfg.TestQualityColorModes(9, 0x1), 0);
    // The start value is one the getter would not produce by clearing its output, so a write on
    // the failing path shows.
    std::int32_t v = 1234;
    EXPECT_EQ(cfg.GetSourceId(3, &v), 0);
    EXPECT_EQ(v, 1234) << "output untouched on failure";
    std::uint32_t lfp = 5;
    EXPECT_EQ(cfg.GetLfpValue00(2, &lfp), 0);
    EXPECT_EQ(cfg.GetLfpValue00(1, &lfp), 1);
    EXPECT_EQ(lfp, 2u);
    // An address getter has no status to return, so an index equal to the count of 31 gives a null
    // pointer that callers must check.
    EXPECT_EQ(cfg.GetModeEntryAddress(31), nullptr);
    EXPECT_NE(cfg.GetModeEntryAddress(30), nullptr);
}

TEST_F(KV470Model, CountGettersLoadOnFirstUse) {
    std::uint32_t n = 0;
    // The fixture initialises the reader without loading it. Without this check the test could
    // pass on a model loaded earlier.
    ASSERT_FALSE(cfg.IsLoaded());
    EXPECT_EQ(cfg.GetMaxFavorites(&n), 1);
    EXPECT_EQ(n, 20u) << "the count of the loaded model, not of the unloaded reader";
    // A second reader on the same host makes a different count getter the first call, so the
    // loading is not tied to one getter.
    CCfgDat fresh(host);
    fresh.Init(kPrinter, kDriver);
    EXPECT_EQ(fresh.GetPaperCount(&n), 1);
    EXPECT_EQ(n, 25u);
}

TEST_F(KV470Model, NullOutputFailsWithoutLoading) {
    // The output pointer has to be checked before the load is started; the other order would
    // return the same 0 but read the file.
    EXPECT_EQ(cfg.GetPaperId(0, nullptr), 0);
    EXPECT_EQ(cfg.GetSourceMaxSize(0, nullptr, 8), 0);
    EXPECT_EQ(host.fileReads, 0) << "a null output must not load the model";
    EXPECT_FALSE(cfg.IsLoaded());
}

TEST_F(KV470Model, BlockAccessorsTakeExactlyTheFieldSize) {
    std::uint8_t block[16] = {};
    // Sizes just below and above the field's 8 bytes fail as well as 0 and 16: a larger buffer is
    // refused too, not partly filled.
    for (std::size_t size : {7u, 9u, 0u, 16u}) EXPECT_EQ(cfg.GetSourceMaxSize(0, block, size), 0) << size;
    EXPECT_EQ(cfg.GetSourceMaxSize(0, block, 8), 1);
    // The size is in tenths of a millimetre: 36 x 254 is 9144.
    EXPECT_EQ(LoadU32(block), 9144u) << "the roll's largest paper is 36 in wide";
    EXPECT_EQ(cfg.GetMarginSet(1, block, 8), 0);
    EXPECT_EQ(cfg.GetMarginSet(1, block, 16), 1);
    // Byte 12 starts the last of the four 32-bit words, so this shows the whole 16-byte set was
    // copied.
    EXPECT_EQ(LoadU32(block + 12), 43u);
    std::uint8_t entry[128] = {};
    EXPECT_EQ(cfg.GetModeEntry(3, entry, 128), 1);
    // The entry just read must equal its own record and differ from the next one. A size of 127
    // also gives 0, so a result of 0 does not tell a difference from a wrong size.
    EXPECT_EQ(cfg.CompareModeEntry(3, entry, 128), 1);
    EXPECT_EQ(cfg.CompareModeEntry(4, entry, 128), 0);
    EXPECT_EQ(cfg.CompareModeEntry(3, entry, 127), 0);
}

TEST_F(KV470Model, SetterChangesMemoryOnlyAndReloadRestores) {
    const std::uint32_t wide[2] = {9999, 8888};
    ASSERT_EQ(cfg.SetPaperDimensions(0, wide, 8), 1);
    std::uint32_t extent[2] = {};
    cfg.GetPaperExtent(0, extent, 8);
    EXPECT_EQ(extent[0], 9999u);
    // auto drops the reference, so this is a copy of the file's bytes and the later comparison is
    // not the file with itself.
    const auto before = ModelFile();
    // Load(1) reads the file even though a model is already loaded. The old extent coming back
    // shows that the 9999 never reached the file.
    ASSERT_EQ(cfg.Load(1), 1);
    cfg.GetPaperExtent(0, extent, 8);
    EXPECT_EQ(extent[0], 2976u);
    EXPECT_EQ(ModelFile(), before) << "the file never changes";
}

TEST_F(KV470Model, ModelTestsReadTheDatHeader) {
    // Nothing is loaded explicitly here: the first header test has to load the model itself.
    EXPECT_EQ(cfg.HasCapability(0x1), 1);
    EXPECT_EQ(cfg.HasCapability(0x80), 0) << "the KV470 has watermarks";
    EXPECT_EQ(cfg.TestModelCapsD(0x100), 1);
    EXPECT_EQ(cfg.TestModelCapsE(0x10000000), 1);
    DeviceInfoBlock info{};
    EXPECT_EQ(cfg.GetDeviceInfoBlock(&info), 1);
    EXPECT_EQ(info.keyWidth, 4u);
    EXPECT_EQ(info.kind, 1u);
    EXPECT_EQ(info.caps4Bit28, 1u);
    std::uint32_t b = 0;
    EXPECT_EQ(cfg.GetModelByte5A(&b), 1);
    EXPECT_EQ(b, 3u);
    std::int32_t w = 0;
    EXPECT_EQ(cfg.GetHeaderWord40(&w), 1);
    // The stored 16 bits are 0xFFFE; widened without the sign they would read 65534.
    EXPECT_EQ(w, -2) << "s16 sign-extended";
    EXPECT_EQ(cfg.GetHeaderByte82(), 1);
}

TEST_F(KV470Model, ColourModeSubBlocks) {
    std::uint32_t v = 0;
    // The default gamma (gamma x 100) of every colour-control mode, those the KV470 offers and the
    // others (whose codes read the common word, or the words of 11 and 14): 1.5 in colour and
    // grayscale, 2.2 in colour setting 2.
    for (int colour : {1, 0, 2})
        for (int code : {1, 2, 4, 10, 11, 14, 0, 3, 5, 6, 99}) {
            // Cleared in every round, so the value left by the round before cannot satisfy the
            // check.
            v = 0;
            EXPECT_EQ(cfg.GetMediaModeValue(0, &v, colour, code), 1) << colour << "/" << code;
            EXPECT_EQ(v, colour == 2 ? 220u : 150u) << colour << "/" << code;
        }
    // A value that no mode yields, to show that the failing call leaves the output alone.
    v = 77;
    EXPECT_EQ(cfg.GetMediaModeValue(0, &v, 3, 1), 0) << "colour mode 3 has no sub-block";
    EXPECT_EQ(v, 77u);
    // The gamma may be chosen in each mode offered, in no other.
    for (int code : {1, 2, 4, 10}) EXPECT_EQ(cfg.IsMediaModeValueAvailable(0, 2, code), 1) << code;
    // Codes 14 and 99 gave a gamma in the loop above, yet it may not be chosen there: a readable
    // value does not imply an available choice.
    EXPECT_EQ(cfg.IsMediaModeValueAvailable(0, 2, 14), 0);
    EXPECT_EQ(cfg.IsMediaModeValueAvailable(0, 2, 99), 0);
    std::uint32_t mode = 0, word = 0;
    EXPECT_EQ(cfg.GetQualitySub00_M1(2, &mode), 1);
    EXPECT_EQ(mode, 3u) << "the colour sub-block's mode value: band output's six-ink colour mode";
    EXPECT_EQ(cfg.GetQualitySub00_M0(2, &mode), 1);
    EXPECT_EQ(mode, 0u) << "the grayscale sub-block's: black alone";
    EXPECT_EQ(cfg.GetMediaWord(2, &word), 1);
    // The word packs both resolutions, 720 in the high half and 1440 in the low half, which makes
    // 0x02D005A0.
    EXPECT_EQ(word, (720u << 16) | 1440u) << "quality 3's media word: 1440 x 720";
}

// The finest-detail state of each colour mode is the word 0x3E of that mode's sub-block; the
// KV470's records leave the option free in every mode.
struct QualityRecords : CCfgDat {
    using CCfgDat::CCfgDat;
    // Gives the test a writable pointer into the loaded table. Changes made through it are seen by
    // the getters until the model is loaded again, and the file is not touched.
    std::uint8_t* At(std::uint16_t i) { return Record(CfgTable::Quality, i); }
};

TEST(FinestDetailState, EachColourModeReadsItsOwnSubBlock) {
    MemoryModelHost host;
    // A fatal assertion inside a helper only returns from the helper. This wrapper ends the test
    // as well, so it does not go on with half a data set.
    ASSERT_NO_FATAL_FAILURE(InstallDataSet(host, "TAV470.INI", {"TAV470.DAT"}));
    QualityRecords cfg{host};
    cfg.Init(kPrinter, kDriver);
    ASSERT_EQ(cfg.EnsureLoaded(), 1);
    std::uint32_t records = 0, state = 99;
    ASSERT_EQ(cfg.GetMediaCount(&records), 1);
    // Every record is first shown to read 0 in all three modes, so any other state found later
    // comes from the patches.
    for (std::uint16_t r = 0; r < records; ++r)
        for (int mode : {0, 1, 2}) {
            ASSERT_EQ(cfg.GetFinestDetailState(r, mode, &state), 1);
            EXPECT_EQ(state, 0u) << "record " << r << ", colour mode " << mode;
        }
    // Record 1: colour mode 1 fixed on, 0 fixed off (2), 2 free; record 2 fixed off by 0xFFFF.
    const struct { std::uint16_t record; std::size_t sub; std::uint16_t value; } patches[] = {
        {1, quality::kSubMode1, 1}, {1, quality::kSubMode0, 2}, {2, quality::kSubMode2, 0xFFFF}};
    for (const auto& p : patches) {
        // The address is built in three steps: the record, the colour mode's sub-block in it, and
        // the state word in that sub-block.
        std::uint8_t* word = cfg.At(p.record) + p.sub + quality::kSubFinestDetailState;
        // The word is stored low byte first and written bytewise, so the test depends on neither
        // the alignment nor the byte order of the machine.
        word[0] = static_cast<std::uint8_t>(p.value);
        word[1] = static_cast<std::uint8_t>(p.value >> 8);
    }
    // The unpatched modes of records 1 and 2 and all of record 0 must still read 0, which shows a
    // patch stays in its own sub-block. 0xFFFF comes back as stored, not turned into 2. The last
    // three rows, two bad modes and an index equal to the record count, fail and keep the 77.
    const struct { std::uint16_t record; int mode; int result; std::uint32_t state; } cases[] = {
        {1, 1, 1, 1}, {1, 0, 1, 2}, {1, 2, 1, 0}, {2, 2, 1, 0xFFFF}, {2, 1, 1, 0}, {0, 0, 1, 0},
        {1, 3, 0, 77}, {1, -1, 0, 77}, {static_cast<std::uint16_t>(records), 1, 0, 77}};
    for (const auto& c : cases) {
        // Set again for each case, because the failing rows expect to find exactly this value.
        state = 77;
        EXPECT_EQ(cfg.GetFinestDetailState(c.record, c.mode, &state), c.result) << c.record << "/" << c.mode;
        EXPECT_EQ(state, c.state) << c.record << "/" << c.mode;
    }
    EXPECT_EQ(cfg.GetFinestDetailState(1, 1, nullptr), 0);
}

// A file image and a fault made in it, with whether it still loads.
struct BadFile {
    const char* what;
    // A plain function pointer is enough because the lambdas below capture nothing; a capturing
    // lambda would not convert to it.
    void (*patch)(std::vector<std::uint8_t>&);
    bool loads;
};

// The file header holds the offset of the cfg block at 0x0C and of the dat block at 0x08. Faults
// are placed through these offsets, so they follow the blocks if the data file's layout changes.
std::uint32_t CfgAt(const std::vector<std::uint8_t>& f) { return Get32(f, 0x0C); }
std::uint32_t DatAt(const std::vector<std::uint8_t>& f) { return Get32(f, 0x08); }

// The unchanged row is the control. An offset of 0 for the LFP or extension block means the block
// is absent and still loads, unlike a block or table that runs past the end. The offset 0xFFFFFFF0
// also covers wrap-around: adding 0x20 to it in 32 bits gives 0x10, which a plain comparison with
// the file size would accept.
const BadFile kBadFiles[] = {
    {"unchanged", [](std::vector<std::uint8_t>&) {}, true},
    {"header size 0", [](std::vector<std::uint8_t>& f) { Put16(f, 0, 0); }, false},
    {"cfg version 0x0800", [](std::vector<std::uint8_t>& f) { Put16(f, CfgAt(f), 0x0800); }, false},
    {"dat version 0x0A00", [](std::vector<std::uint8_t>& f) { Put16(f, DatAt(f) + 2, 0x0A00); }, false},
    {"LFP offset 0", [](std::vector<std::uint8_t>& f) { Put32(f, 0x10, 0); }, true},
    {"extension offset 0", [](std::vector<std::uint8_t>& f) { Put32(f, 0x18, 0); }, true},
    {"dat block past the end", [](std::vector<std::uint8_t>& f) { Put32(f, 0x08, std::uint32_t(f.size() - 100)); }, false},
    {"cfg block past the end", [](std::vector<std::uint8_t>& f) { Put32(f, 0x0C, 0xFFFFFFF0u); }, false},
    {"too many mode entries", [](std::vector<std::uint8_t>& f) { Put16(f, CfgAt(f) + 2, 0xFFFF); }, false},
    {"too many media-quality records", [](std::vector<std::uint8_t>& f) { Put16(f, DatAt(f) + 0x3C, 500); }, false},
    {"LFP table past the end", [](std::vector<std::uint8_t>& f) { Put16(f, Get32(f, 0x10) + 8, 4000); }, false},
    {"extension rows past the end", [](std::vector<std::uint8_t>& f) { Put16(f, Get32(f, 0x18) + 2, 4000); }, false},
    {"header only", [](std::vector<std::uint8_t>& f) { f.resize(20); }, false},
    {"empty file", [](std::vector<std::uint8_t>& f) { f.clear(); }, false},
};

class BadModelFile : public KV470Model, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadModelFile, LoadsOnlyWhenSound) {
    // The patch has to come before the first access, since a model already loaded would not notice
    // a change of the file.
    GetParam().patch(ModelFile());
    EXPECT_EQ(cfg.EnsureLoaded(), GetParam().loads ? 1 : 0);
    // Count getters overwrite this with 0 on failure, whereas the indexed getters tested above
    // leave their output as it was.
    std::uint32_t n = 55;
    EXPECT_EQ(cfg.GetPaperCount(&n), GetParam().loads ? 1 : 0);
    EXPECT_EQ(n, GetParam().loads ? 25u : 0u) << "count getters write 0 when the model cannot be loaded";
    EXPECT_EQ(cfg.IsPaperUsable(0, 0xF), GetParam().loads ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Files, BadModelFile, ::testing::ValuesIn(kBadFiles),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // "header size 0" becomes header_size_0. Two descriptions that differ
                             // only in other characters would collide.
                             std::string n;
                             // isalnum is undefined for negative values, which a plain char may
                             // have, hence the cast.
                             for (const char* c = info.param.what; *c; ++c) n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return n;
                         });

TEST_F(KV470Model, WithoutLfpAndExtensionBlocks) {
    Put32(ModelFile(), 0x10, 0);
    Put32(ModelFile(), 0x18, 0);
    ASSERT_EQ(cfg.EnsureLoaded(), 1);
    std::uint32_t n = 9;
    // An absent block is an empty table: asking for its count succeeds with 0, while reading any
    // record of it fails.
    EXPECT_EQ(cfg.GetLfpCount(&n), 1);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(cfg.GetLfpValue04(0, &n), 0);
    // With every mask bit set, 0 can only mean that there are no flags to test.
    EXPECT_EQ(cfg.TestLfpFlags(0xFFFFFFFF), 0);
    EXPECT_EQ(cfg.GetExtListAWord2(0, &n), 0);
}

TEST_F(KV470Model, AFailedLoadRetriesOnTheNextAccess) {
    // A copy of the sound file, put back below to show that the same reader recovers without
    // another Init.
    auto good = ModelFile();
    Put16(ModelFile(), 0, 0);
    EXPECT_EQ(cfg.EnsureLoaded(), 0);
    // The failed load has already read the file, so only a growing count proves that the failure
    // is not remembered.
    const int reads = host.fileReads;
    EXPECT_EQ(cfg.EnsureLoaded(), 0);
    EXPECT_GT(host.fileReads, reads) << "every access reads the file anew";
    ModelFile() = good;
    EXPECT_EQ(cfg.EnsureLoaded(), 1);
}

// The synthetic models of the data set, each loaded as the printer's model file.
TEST(SyntheticModels, EachShowsItsFeature) {
    // The capability columns are used only as set or clear, against fixed masks in the loop; the
    // last two columns are compared by value. Files that do not load stop before any of them is
    // read.
    struct Case {
        const char* file;
        bool loads;
        std::uint32_t duplexA, duplexE, capsD, sheetCaps2, watermarks;
    };
    const Case cases[] = {
        {"TAV470.DAT", true, 0, 0, 0, 0x22, 8},               // source 1 the roll's twin: mode bit 0x1, roll feed kind
        {"SYNDUPLEX.DAT", true, 0x400, 0x04, 0x80, 0x30, 8},  // duplex kinds 1-3, a duplex sheet source
        {"SYNNOWM.DAT", true, 0, 0, 0, 0x20, 0},              // no user watermarks
        {"SYNV0800.DAT", false, 0, 0, 0, 0, 0},               // an older block version
        {"SYNV0A00.DAT", false, 0, 0, 0, 0, 0},               // a newer one
    };
    for (const Case& c : cases) {
        MemoryModelHost host;
        ASSERT_NO_FATAL_FAILURE(InstallDataSet(host, "TAV470.INI", {c.file}));
        // The INI file names TAV470.DAT, so the synthetic file's bytes are put under that name.
        // This must follow InstallDataSet, which sets up the host's files.
        host.files[ModelPath("TAV470.DAT")] = ReadDataSetFile(c.file);
        CCfgDat cfg(host);
        ASSERT_EQ(cfg.Init(kPrinter, kDriver), 1);
        EXPECT_EQ(cfg.EnsureLoaded(), c.loads ? 1 : 0) << c.file;
        if (!c.loads) continue;
        EXPECT_EQ(cfg.HasCapability(0x400), c.duplexA ? 1 : 0) << c.file;
        EXPECT_EQ(cfg.TestModelCapsD(0x04), c.duplexE ? 1 : 0) << c.file << ": capability word E";
        EXPECT_EQ(cfg.TestModelFlags8C(0x80), c.capsD ? 1 : 0) << c.file << ": capability word D";
        std::uint32_t v = 99;
        EXPECT_EQ(cfg.GetSourceCaps2(1, &v), 1) << c.file;
        EXPECT_EQ(v, c.sheetCaps2) << c.file;
        EXPECT_EQ(cfg.GetWatermarkCapacity(&v), 1) << c.file;
        EXPECT_EQ(v, c.watermarks) << c.file;
    }
}

// Custom media continue the media index space after the model's twenty media types.
class TwentyMedia : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(InstallDataSet(host, "TAV470.INI", {"SYNMED20.DAT"}));
        Text info(kDriverFolder + u"TAV470.INI");
        std::string ini(host.files[info].begin(), host.files[info].end());
        const auto at = ini.find("CfgFileI=TAV470.DAT");
        // 19 is the length of "CfgFileI=TAV470.DAT". If the text were not found, replace would
        // throw and the fixture would fail rather than test the wrong model.
        ini.replace(at, 19, "CfgFileI=SYNMED20.DAT");
        host.PutText(info, ini);
        host.customMedia[kDriverFolder + u"Oakridge.dll"] = {
            {5001, 300, 0},  // custom media on media type 0
            {5002, 0, 2},    // a base media: not in the list
            {5003, 305, 1},  // custom media on media type 5
        };
        cfg.Init(kPrinter, kDriver);
    }
    // The host is declared first because members are constructed in this order and the reader is
    // given the host.
    MemoryModelHost host;
    CCfgDat cfg{host};
};

TEST_F(TwentyMedia, CustomMediaFollowTheModelMedia) {
    ASSERT_EQ(cfg.EnsureLoaded(), 1);
    std::uint32_t n = 0;
    // Flag 1 counts the model's media only; flag 0 adds the custom ones.
    EXPECT_EQ(cfg.GetMediaCountEx(&n, 1), 1);
    EXPECT_EQ(n, 20u);
    EXPECT_EQ(cfg.GetMediaCountEx(&n, 0), 1);
    EXPECT_EQ(n, 22u) << "two custom media (the base-media record is left out)";
    // Custom media start at index 20, so 21 is the second one listed. That is 5003 and not 5002,
    // because the base-media record takes no index.
    EXPECT_EQ(cfg.GetMediaNumber(21, &n), 1);
    EXPECT_EQ(n, 5003u);
    EXPECT_EQ(cfg.GetBaseMediaNumber(21, &n), 1);
    EXPECT_EQ(n, 305u);
    n = 7;
    EXPECT_EQ(cfg.GetMediaNumber(22, &n), 0);
    EXPECT_EQ(n, 7u);
    EXPECT_EQ(cfg.ResolveMediaNumber(5001, &n), 1);
    EXPECT_EQ(n, 300u);
    EXPECT_EQ(cfg.IsModelMediaNumber(5001), 0);
    EXPECT_EQ(cfg.IsModelMediaNumber(300), 1);
    EXPECT_EQ(cfg.ResolveMediaNumber(5002, &n), 0);
    std::uint16_t index = 0;
    // The custom index is resolved through its base: 21 is media 5003, its base is 305, and that
    // is the model's media at index 5.
    EXPECT_EQ(cfg.FindModelMediaIndex(21, &index), 1);
    EXPECT_EQ(index, 5);
    EXPECT_EQ(cfg.IsModelMediaIndex(19), 1);
    EXPECT_EQ(cfg.IsModelMediaIndex(20), 0);
}

TEST_F(TwentyMedia, CustomMediaAvailabilityIsTheBaseMediaTypes) {
    ASSERT_EQ(cfg.EnsureLoaded(), 1);
    std::uint32_t base = 0, custom = 0;
    // The base type's own answer is the reference, so the test does not depend on the bits the
    // data file holds.
    EXPECT_EQ(cfg.GetMediaAvailability(5, &base, 0), 1);
    EXPECT_EQ(cfg.GetMediaAvailability(21, &custom, 0), 1);
    EXPECT_EQ(custom, base);
    EXPECT_EQ(cfg.GetMediaAvailability(21, &custom, 1), 0) << "flag 1 takes model media only";
    EXPECT_EQ(cfg.GetMediaAvailability(22, &custom, 0), 0);
}

TEST_F(TwentyMedia, EveryLoadRebuildsTheCustomMediaList) {
    ASSERT_EQ(cfg.Load(1), 1);
    EXPECT_EQ(cfg.GetCustomMediaCount(), 2);
    // The record is added at the host after a load, so only the next load can bring it in.
    host.customMedia[kDriverFolder + u"Oakridge.dll"].push_back({5004, 301, 0});
    ASSERT_EQ(cfg.Load(1), 1);
    // A load that appended to the old list would count 5, the two old entries plus three, instead
    // of 3.
    EXPECT_EQ(cfg.GetCustomMediaCount(), 3);
    std::uint32_t n = 0;
    cfg.GetMediaCountEx(&n, 0);
    EXPECT_EQ(n, 23u);
}

// The device-variant model: key width 3, mask 0b101, default record 1.
class DeviceVariants : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(InstallDataSet(host, "SYNV.INI", {"SYNV.DAT", "SYNV0A03.DAT", "SYNV0B04.DAT", "SYNV0C05.DAT"}));
        cfg.Init(kPrinter, kDriver);
    }
    // Stores the ink information as the reader finds it in the registry: the whole CurrentDevice
    // structure as one binary value. It must be called before the model is loaded, as it decides
    // which file is read.
    void SetInkInfo(std::initializer_list<std::uint8_t> key) {
        // Zeroed first, so the key bytes past the given ones are defined.
        CurrentDevice d{};
        d.valid = 1;
        d.keyWidth = 3;
        std::copy(key.begin(), key.end(), d.key);
        std::vector<std::uint8_t> bytes(sizeof d);
        std::memcpy(bytes.data(), &d, sizeof d);
        host.registry[{int(RegRoot::LocalMachine), 1, u"SOFTWARE\\Norda\\PRINTER\\KV470\\KV470", u"INKINF"}] = {RegType::Binary, bytes};
    }
    // Each data file of this set carries its own number in this field, so the value tells which
    // file was loaded.
    std::uint32_t LoadedModelValue() {
        std::uint32_t v = 0;
        EXPECT_EQ(cfg.GetModelValue0C(&v), 1);
        return v;
    }
    MemoryModelHost host;
    CCfgDat cfg{host};
};

TEST_F(DeviceVariants, CodeFromTheMaskedKeyBytes) {
    ASSERT_EQ(cfg.LoadDeviceVariants(), 1);
    EXPECT_EQ(cfg.GetDeviceVariantCount(), 3);
    Text code;
    ASSERT_EQ(cfg.GetDeviceVariantCode(0, code), 1);
    EXPECT_TRUE(code == u"0A03");
    // The mask 0b101 keeps key bytes 0 and 2, so 0x0B and 0x04 form the code 0B04, which is record
    // 1. Byte 1 plays no part.
    std::uint8_t key[16] = {0x0B, 0x00, 0x04};
    EXPECT_EQ(cfg.FindDeviceVariant(key), 1);
    key[0] = 0x77;
    // The result alone does not tell an unknown key from a match on record 0.
    EXPECT_EQ(cfg.FindDeviceVariant(key), 0) << "an unknown key selects record 0";
    std::uint32_t flags = 0;
    EXPECT_EQ(cfg.GetDeviceVariantFlags(&flags), 1);
    EXPECT_EQ(flags, 0x0Fu);
}

TEST_F(DeviceVariants, InkInformationSelectsTheVariantFile) {
    struct Case { const char* what; std::vector<std::uint8_t> key; std::uint32_t model; };
    // The 0xFF in the first key lies under a clear mask bit and must not prevent the match.
    // Unknown information leads to record 0, the 0A03 file, and not to the default record 1.
    const Case cases[] = {
        {"first variant", {0x0A, 0xFF, 0x03}, 0x0A03},
        {"third variant", {0x0C, 0x00, 0x05}, 0x0C05},
        {"unknown ink information", {0x55, 0x55, 0x55}, 0x0A03},
    };
    for (const Case& c : cases) {
        // Each case works on its own copy of the host, so no ink information is left over from the
        // case before.
        MemoryModelHost h = host;
        CurrentDevice d{};
        d.valid = 1;
        d.keyWidth = 3;
        std::copy(c.key.begin(), c.key.end(), d.key);
        std::vector<std::uint8_t> bytes(sizeof d);
        std::memcpy(bytes.data(), &d, sizeof d);
        h.registry[{int(RegRoot::LocalMachine), 1, u"SOFTWARE\\Norda\\PRINTER\\KV470\\KV470", u"INKINF"}] = {RegType::Binary, bytes};
        CCfgDat reader(h);
        reader.Init(kPrinter, kDriver);
        ASSERT_EQ(reader.EnsureLoaded(), 1) << c.what;
        std::uint32_t v = 0;
        reader.GetModelValue0C(&v);
        EXPECT_EQ(v, c.model) << c.what;
    }
}

TEST_F(DeviceVariants, NoInkInformationTakesTheDefaultRecord) {
    CurrentDevice d{};
    ASSERT_EQ(cfg.GetDeviceVariantInfo(&d), 1);
    // The block is marked valid although the registry holds none: it is filled from default record
    // 1, whose key begins with 0x0B.
    EXPECT_EQ(d.valid, 1u);
    EXPECT_EQ(d.keyWidth, 3u);
    EXPECT_EQ(d.key[0], 0x0B);
    ASSERT_EQ(cfg.EnsureLoaded(), 1);
    EXPECT_EQ(LoadedModelValue(), 0x0B04u);
}

TEST_F(DeviceVariants, AMissingVariantKeyFallsBackToTheBaseFile) {
    // This key selects the third variant. Its data file stays installed; only the INI line that
    // names it is removed.
    SetInkInfo({0x0C, 0x00, 0x05});
    Text info(kDriverFolder + u"SYNV.INI");
    std::string ini(host.files[info].begin(), host.files[info].end());
    // 25 is the length of the whole entry, 12 characters of key, the equals sign and 12 of file
    // name. The CfgFileI line has to stay, as the fallback reads it.
    ini.erase(ini.find("CfgFileI0C05=SYNV0C05.DAT"), 25);
    host.PutText(info, ini);
    ASSERT_EQ(cfg.EnsureLoaded(), 1);
    EXPECT_EQ(LoadedModelValue(), 0x473u) << "the base file named by CfgFileI";
}

TEST_F(KV470Model, OneVariantReadsTheBaseFile) {
    ASSERT_EQ(cfg.EnsureLoaded(), 1);
    EXPECT_EQ(cfg.GetDeviceVariantCount(), 1);
    // With a single variant there is no code to append to the key, so CfgFileI itself names the
    // file.
    EXPECT_TRUE(cfg.CurrentDeviceVariantSuffix().empty());
}

TEST_F(KV470Model, TwoLoadsGiveTheSameState) {
    ASSERT_EQ(cfg.Load(1), 1);
    std::uint8_t first[128], second[128];
    // Entry 30 is the last of the 31, so a table that shifted or grew in the second load would
    // show here or in the count below.
    cfg.GetModeEntry(30, first, 128);
    ASSERT_EQ(cfg.Load(1), 1);
    cfg.GetModeEntry(30, second, 128);
    EXPECT_EQ(std::memcmp(first, second, 128), 0);
    std::uint32_t n = 0;
    cfg.GetModeEntryCount(&n);
    EXPECT_EQ(n, 31u);
}

}  // namespace
}  // namespace kv::modeldata::test
