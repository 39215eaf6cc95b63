// The halftone parameter block over the in-memory host: a whole version-3 block, versions 1 and 2,
// the colour selection and processing-method tables, the colour parameters, the colour-weight and
// ink-weight strings, the colour-base table and the page-length record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "driver/ui/jobblocks/VeskParam.h"
#include "driver/ui/jobblocks/kit/MemoryJobBlockHost.h"

namespace kv::jobblocks {
namespace {

using testing::MemoryJobBlockHost;

// Stores the low byte first. The value becomes unsigned before the shift, so a negative one keeps
// its two's-complement bits: -5 is 0xFFFB and is stored as 0xFB, 0xFF.
void Put16(std::uint8_t* block, int offset, std::int16_t v) {
    block[offset] = static_cast<std::uint8_t>(v);
    block[offset + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8);
}

// Holds one complete job that builds a version-3 block, so a test changes just the fields it is
// about. Every block a test gets from the builder must go back through ReleaseHTSTRUCT, because
// the tests end by expecting host.live to be empty.
class HalftoneBlock : public ::testing::Test {
protected:
    MemoryJobBlockHost host;
    // Constructed from host, so host has to stay declared above it: members are built in
    // declaration order and destroyed in reverse.
    CVESKParam builder{host};
    JobSettings s;
    JobModel m;
    JobTexts t;

    void SetUp() override {
        s.resolutionX = 720;
        s.resolutionY = 720;
        // With the margins below, the printable length is 8418 - 120 - 240 = 8058 dots, the number
        // the page-length expectations start from.
        s.extentLength = 8418;
        s.printMargins = {120, 120, 120, 240};
        s.color = 2;
        s.colorMode = 1;
        s.colorSelect = 0;
        s.gamma = 180;
        Put16(s.colorBlock, 0, 0);    // kind 0
        Put16(s.colorBlock, 2, 7);    // controls mode 7: the method words decide
        // The words at 28 and 30 and the four at 32 to 38 come back in this order as adjust[0] to
        // adjust[5]: -5, 6, 10, 11, 12, 13.
        Put16(s.colorBlock, 28, -5);
        Put16(s.colorBlock, 30, 6);
        for (int i = 0; i < 4; ++i) Put16(s.colorBlock, 32 + 2 * i, static_cast<std::int16_t>(10 + i));
        s.ccmFlagValid = true;
        s.ccmFlag = 0x1;
        s.ccmPathValid = true;
        s.ccmPath = L"SOFTWARE\\Norda\\KV470\\CCM";
        s.printerName = L"KV470 queue";
        s.dmMediaType = 12;
        const std::int32_t versions[9] = {10, 3, 1, 3, 1, 1, 1, 1, 1};
        std::copy(std::begin(versions), std::end(versions), m.versions);
        // The six numbers in the inner braces are the words W0 to W5 that the version and
        // processing-method tests refer to. Changing them changes the results expected there.
        m.modeColor = {true, 7, 9, 0, 0x8, {2, 1, 5, 11, 0, 6}, 0};
        m.modelFlags = 0x100;
        m.colorCount = 4;
        m.colorKind = 7;
        // An ink-weight string needs both this count and flag 0x1 in modelFlags2; InkWeightStrings
        // shows that clearing either one gives a null pointer.
        m.iwfLength = 3;
        m.modelFlags2 = 0x1;
        m.baseMediaValid = true;
        m.baseMediaId = 12;
        m.papers = {{9, 2976, 4209, true, 0, 0}};
        m.trims = {{36, 36, 36, 36}};
        host.colorBaseResult = kZulNoError;
        host.colorBasePath = L"C:\\data\\cb_12.dat";
    }
    // Put together again at each call, so a change a test has just made to s, m or t reaches the
    // next builder call.
    JobInputs In() const { return {s, m, t}; }
    // ReadVersions runs on every call because AllocHTSTRUCT depends on the versions it read; a
    // test can therefore change m.versions between two builds. A null result is passed on for the
    // caller to check. The fill step is checked with EXPECT, since gtest's ASSERT macros cannot be
    // used in a function that returns a value.
    HTSTRUCT* Build() {
        builder.ReadVersions(m);
        HTSTRUCT* b = builder.AllocHTSTRUCT();
        if (b) {
            EXPECT_TRUE(builder.bGetHTSTRUCT(b, In()));
        }
        return b;
    }
};

TEST_F(HalftoneBlock, VersionThreeBlockOfAKv470LikeJob) {
    // The leading 3 equals m.iwfLength, so the stored ink weights are taken as they are. With
    // another count there, the string would hold 0x32 for each ink.
    host.registry[kItemIwfInfo] = {3, 1, 2, 3, 0, 0, 0, 0};
    HTSTRUCT* b = Build();
    ASSERT_NE(b, nullptr);
    // A stored version of 3 appears in the block as 100, whereas 1 and 2 appear unchanged. The
    // page kind differs too: 6 here, but 2 for the older versions with the same W0.
    EXPECT_EQ(b->version, 100);
    EXPECT_EQ(b->pageKind, 6);
    EXPECT_EQ(b->staged, 0);
    EXPECT_EQ(b->colourSelect, 0);
    const std::int32_t adjust[6] = {-5, 6, 10, 11, 12, 13};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(b->adjust[i], adjust[i]) << i;
    EXPECT_EQ(b->gamma, 180);
    EXPECT_EQ(b->reserved44, 0);
    ASSERT_NE(b->colourWeight, nullptr);
    // The byte after "CW:" is 4 because m.colorKind is 7. No head record is stored, so each of the
    // four colours gets 0x32, the character '2'. 0xFE ends the record, 0xFF ends the string, and
    // the rest of the 32 bytes is zero.
    std::uint8_t weight[32] = {'C', 'W', ':', 4, 0x32, 0x32, 0x32, 0x32, 0xFE, 0xFF};
    EXPECT_EQ(std::memcmp(b->colourWeight, weight, 32), 0);
    EXPECT_STREQ(b->toneCurveKey, "SOFTWARE\\Norda\\KV470\\CCM");
    ASSERT_NE(b->inkWeight, nullptr);
    EXPECT_EQ(std::vector<std::uint8_t>(b->inkWeight, b->inkWeight + 8), (std::vector<std::uint8_t>{3, 1, 2, 3, 0, 0, 0, 0}));
    EXPECT_EQ(b->colourData, nullptr);
    EXPECT_STREQ(b->curveFile, "C:\\data\\cb_12.dat");
    EXPECT_TRUE(host.Logged("lpSMBCalibrate_Tbl:C:\\data\\cb_12.dat"));
    // The job is in colour mode 1 here. ModeTwoAdjustmentsAndColourData switches to mode 2 and
    // sets capability bits to get this record.
    EXPECT_EQ(b->mode2Adjust, nullptr);
    ASSERT_NE(b->lengthInfo, nullptr);
    // The 8058 below is the extent less top and bottom margins. One dot at 720 dpi is 2880 / 720 =
    // 4 units, which gives the 32232 seen in the log.
    EXPECT_EQ(b->lengthInfo->count, 2);
    EXPECT_EQ(b->lengthInfo->cut_image_length, 8058 * 4);   // 8058 dots at 720 dpi in 1/2880 inch
    EXPECT_EQ(b->lengthInfo->variable_print_area, 8058);     // no print information: zero record
    EXPECT_TRUE(host.Logged("cut_image_length=32232"));
    // One call has to free the block together with the strings and records hanging from it; the
    // empty live list after it proves that nothing was left behind.
    EXPECT_EQ(builder.ReleaseHTSTRUCT(b), 1);
    EXPECT_TRUE(host.live.empty());
}

TEST_F(HalftoneBlock, VersionsOneAndTwoStopBeforeTheNewerFields) {
    for (std::int32_t v : {1, 2}) {
        m.versions[kVerHt] = v;
        // Version-3 tests get colour data with these capability bits and these two registry items.
        // Setting them here makes the null pointers below a result of the block version and not of
        // absent data.
        m.caps[2] = 0x10000 | 0x8000;
        host.registry[kItemHpiInfo] = {1, 0, 0, 0};
        host.registry[kItemHighPrecisionId] = {9, 9};
        HTSTRUCT* b = Build();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->version, v);
        EXPECT_EQ(b->pageKind, 2);   // W0 = 2 maps to 2
        EXPECT_EQ(b->colourData, nullptr);
        // The set-up offers a usable colour-base path and a vertical resolution, and the version-3
        // block gets both the curve file and the length record from them.
        EXPECT_EQ(b->curveFile, nullptr);
        EXPECT_EQ(b->mode2Adjust, nullptr);
        EXPECT_EQ(b->lengthInfo, nullptr);
        builder.ReleaseHTSTRUCT(b);
    }
    // The values just outside the accepted range of 1 to 3. Each gets a new builder, so the error
    // code checked here cannot be left over from an earlier build.
    for (std::int32_t v : {0, 4}) {
        CVESKParam other(host);
        m.versions[kVerHt] = v;
        other.ReadVersions(m);
        EXPECT_EQ(other.AllocHTSTRUCT(), nullptr);
        EXPECT_EQ(other.error, kBuilderBadArgument);
    }
    EXPECT_TRUE(host.live.empty());
}

TEST_F(HalftoneBlock, ColourSelectionTable) {
    // With all four flag bits set, k = 0, 1, 2, 3 gives 0, 2, 3, 1. If the wanted choice has no
    // flag bit, a permitted one replaces it: h = 0x8 with k = 3 gives 0, and h = 0x6 with k = 3
    // gives 3, not 2. No bits at all with k = 0 gives 3, and k = 5, outside the range, gives 1
    // even though bit 0x1 is clear.
    struct Case {
        std::uint32_t h;
        std::int32_t k, select;
    } cases[] = {
        {0xF, 0, 0}, {0xF, 1, 2}, {0xF, 2, 3}, {0xF, 3, 1}, {0x0, 0, 3}, {0x1, 0, 1}, {0x4, 0, 3},
        {0x2, 0, 2}, {0x8, 3, 0}, {0x2, 1, 2}, {0x4, 1, 3}, {0x1, 3, 1}, {0x6, 3, 3}, {0x8, 5, 1},
    };
    for (const Case& c : cases) {
        m.modeColor.htFlags = c.h;
        s.colorSelect = c.k;
        EXPECT_EQ(builder.GetColorSelect(In()), c.select) << "H=" << c.h << " k=" << c.k;
    }
    // The flags of the colour mode's record.
    s.colorMode = 2;
    // The last table row left 0x8 in modeColor.htFlags. The answer 1 therefore shows that colour
    // mode 2 reads its own record, just as mode 0 does below.
    m.modeMode2.htFlags = 0x1;
    s.colorSelect = 0;
    EXPECT_EQ(builder.GetColorSelect(In()), 1);
    s.colorMode = 0;
    m.modeMode0.htFlags = 0x2;
    EXPECT_EQ(builder.GetColorSelect(In()), 2);
}

TEST_F(HalftoneBlock, ProcessingMethodTable) {
    // W0..W5 = 2, 1, 5, 11, 0, 6.
    struct Case {
        // For kind 0 the controls word selects the method, as in 0 to 10, 3 to 4 and 5 to 11,
        // while 7 hands the choice to the method words and yields W0 = 2. The later kinds are run
        // with controls at 0.
        std::uint16_t kind, controls;
        // Flags can override the kind. Kind 2 gives 0 alone, but 2 with job flag 0x100 or roll
        // flags 0x101. Kind 3 with icmMode 1 gives 11 when job flag 0x1 is set and stays at 7 when
        // it is clear.
        std::uint32_t job, icmFlags, roll;
        // 99 in icc or luti stands for no number and does not come back as a method. Kind 1 under
        // management 4 gives 4, but with job flag 0x800 and icc 21 it gives 21; likewise luti 31
        // replaces the 11 of kind 3.
        std::int32_t management, icc, icmMode, luti;
        bool profileSet;
        std::int32_t method;
    } cases[] = {
        {0, 0, 0, 0, 0, 0, 99, 0, 99, false, 10},   {0, 3, 0, 0, 0, 0, 99, 0, 99, false, 4},
        {0, 5, 0, 0, 0, 0, 99, 0, 99, false, 11},   {0, 8, 0, 0, 0, 0, 99, 0, 99, false, 6},
        {0, 7, 0, 0, 0, 0, 99, 0, 99, false, 2},    {1, 0, 0, 0, 0, 0, 99, 0, 99, false, 11},
        {2, 0, 0, 0, 0, 0, 99, 0, 99, false, 0},    {2, 0, 0x100, 0, 0, 0, 99, 0, 99, false, 2},
        {2, 0, 0, 0, 0x101, 0, 99, 0, 99, false, 2}, {3, 0, 0, 0, 0, 0, 99, 0, 99, false, 7},
        {4, 0, 0, 0, 0, 0, 99, 0, 99, false, 4},    {5, 0, 0, 0, 0, 0, 99, 0, 99, false, 0},
        {6, 0, 0, 0, 0, 0, 99, 0, 99, false, 10},   {7, 0, 0, 0, 0, 0, 99, 0, 99, false, 6},
        {9, 0, 0, 0, 0, 0, 99, 0, 99, false, 2},    {1, 0, 0, 0x200, 0, 4, 99, 0, 99, false, 4},
        {1, 0, 0x800, 0x200, 0, 4, 21, 0, 99, false, 21}, {3, 0, 0x800, 0x200, 0, 4, 99, 0, 99, false, 11},
        {1, 0, 0x1, 0, 0, 0, 99, 0, 99, true, 4},   {3, 0, 0x1, 0, 0, 0, 99, 1, 99, false, 11},
        {3, 0, 0x1, 0, 0, 0, 99, 1, 31, false, 31}, {3, 0, 0x0, 0, 0, 0, 99, 1, 31, false, 7},
    };
    // Each input column is written on every pass, so no row depends on what the row before it left
    // in s or t.
    for (const Case& c : cases) {
        Put16(s.colorBlock, 0, static_cast<std::int16_t>(c.kind));
        Put16(s.colorBlock, 2, static_cast<std::int16_t>(c.controls));
        t.jobFlags = c.job;
        s.icmFlags = c.icmFlags;
        s.rollFlags = c.roll;
        s.colorManagementMode = c.management;
        t.iccNumber = c.icc;
        s.icmMode = c.icmMode;
        s.lutiMethod = c.luti;
        s.icmProfileSet = c.profileSet;
        EXPECT_EQ(builder.GetHTMethod(In()), c.method)
            << "kind " << c.kind << " controls " << c.controls << " job " << c.job << " icm " << c.icmFlags;
    }
}

TEST_F(HalftoneBlock, ColourParametersByKind) {
    // A plain zeroed block is enough, because vHTColorParam is called directly without the
    // allocation and version steps. Zero in a field therefore means that nothing was copied into
    // it.
    HTSTRUCT block{};
    // The controls mode 3 keeps the four colour adjustments at 0; monochrome too.
    Put16(s.colorBlock, 2, 3);
    builder.vHTColorParam(&block, In());
    EXPECT_EQ(block.adjust[0], -5);
    EXPECT_EQ(block.adjust[2], 0);
    // A media-dependent colour record copies nothing.
    block = HTSTRUCT{};
    Put16(s.colorBlock, 2, 7);
    // This flag and modeValue6Or8Or9 together make the record media-dependent. The adjustments are
    // then skipped, but gamma is still written. Both stay set for the kind 4 checks below and do
    // not prevent the copy there.
    m.modeColor.recordFlags = 0x40;
    s.modeValue6Or8Or9 = true;
    builder.vHTColorParam(&block, In());
    EXPECT_EQ(block.adjust[0], 0);
    EXPECT_EQ(block.gamma, 180);
    // Kind 4: copied only through the outside driver.
    Put16(s.colorBlock, 0, 4);
    block = HTSTRUCT{};
    builder.vHTColorParam(&block, In());
    EXPECT_EQ(block.adjust[5], 0);
    EXPECT_TRUE(host.Logged("Simply don't adjust the color."));
    s.flagsB = 0x800000;
    // The block is not cleared before this call. The previous call left adjust[5] at 0, so the
    // values seen now were written by this one.
    builder.vHTColorParam(&block, In());
    EXPECT_EQ(block.adjust[0], -5);
    EXPECT_EQ(block.adjust[5], 13);
    EXPECT_TRUE(host.Logged("Color controls process via ExtDriver."));
}

// The KV470's one record of six colours (colour kind 6, kind byte 3): "2" for each value unless
// item 116 was read and its first 32-bit field is 1; then the first row's values (the second
// row's with model flag 0x4000 and media flag 0x400000), the low byte of each; a value past a
// short record reads "2". The string ends in 0xFF and zeros to its 32 bytes.
TEST_F(HalftoneBlock, SixColourWeightsFromTheHeadRecord) {
    using Bytes = std::vector<std::uint8_t>;
    // Builds a head record: a 32-bit first field, a row of ten 4-byte values from offset 8 and
    // another from offset 72, which ends exactly at 72 + 40 = 112. The rows start at 0x40 and
    // 0x60, so a wrong row or position shows in the result.
    auto record = [](std::uint32_t first, std::size_t size) {
        Bytes r(112, 0);
        std::memcpy(r.data(), &first, 4);
        for (int j = 0; j < 10; ++j) {
            r[8 + 4 * j] = static_cast<std::uint8_t>(0x40 + j);
            r[8 + 4 * j + 2] = 0x11;   // beyond the low byte: not taken
            r[72 + 4 * j] = static_cast<std::uint8_t>(0x60 + j);
        }
        // Cut after filling, so a short record keeps true values up to its end. A size of 8 + 4 *
        // 3 = 20 leaves three values, and the other three colours fall back to '2'.
        r.resize(size);
        return r;
    };
    const Bytes first = {0x40, 0x41, 0x42, 0x43, 0x44, 0x45}, second = {0x60, 0x61, 0x62, 0x63, 0x64, 0x65};
    const struct {
        const char* name;
        Bytes item116;   // empty: not stored
        std::uint32_t modelFlags, mediaFlags;
        Bytes values;
    } cases[] = {
        {"no head record", {}, 0x100, 0, Bytes(6, '2')},
        {"a refreshed record", record(1, 112), 0x100, 0, first},
        {"a record not from the refresh", record(0, 112), 0x100, 0, Bytes(6, '2')},
        {"another first field", record(2, 112), 0x100, 0, Bytes(6, '2')},
        {"a record of three values", record(1, 8 + 4 * 3), 0x100, 0, {0x40, 0x41, 0x42, '2', '2', '2'}},
        {"a record too short for its first field", record(1, 3), 0x100, 0, Bytes(6, '2')},
        {"the second row for the media", record(1, 112), 0x100 | 0x4000, 0x400000, second},
        {"the model's second-row flag without the media's", record(1, 112), 0x100 | 0x4000, 0, first},
        {"the media's flag without the model's", record(1, 112), 0x100, 0x400000, first},
    };
    // Without bit 0x2000 the string has a single record. ColourWeightStrings sets the bit and gets
    // one record from each row.
    m.caps[0] = 0;
    m.colorCount = 6;
    m.colorKind = 6;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the record of the previous row; otherwise the cases with an empty item116 would
        // still find one.
        host.registry.erase(kItemHeadId);
        if (!c.item116.empty()) host.registry[kItemHeadId] = c.item116;
        m.modelFlags = c.modelFlags;
        m.mediaFlags = c.mediaFlags;
        HTSTRUCT* b = Build();
        ASSERT_NE(b, nullptr);
        ASSERT_NE(b->colourWeight, nullptr);
        // Kind byte 3 goes with colour kind 6. The used part is 4 + 6 + 2 = 12 bytes, and the
        // comparison also covers the 20 zeros after it.
        Bytes expected = {'C', 'W', ':', 3};
        expected.insert(expected.end(), c.values.begin(), c.values.end());
        expected.insert(expected.end(), {0xFE, 0xFF});
        expected.resize(32, 0);
        EXPECT_EQ(Bytes(b->colourWeight, b->colourWeight + 32), expected);
        builder.ReleaseHTSTRUCT(b);
    }
    EXPECT_TRUE(host.live.empty());
}

TEST_F(HalftoneBlock, ColourWeightStrings) {
    // Two records of ten colours fit (31 bytes); eleven do not.
    m.caps[0] = 0x2000;
    // Each record takes 4 bytes of heading, ten values and 0xFE, so 15 bytes. Two records and the
    // closing 0xFF make 31.
    m.colorCount = 10;
    std::vector<std::uint8_t> head(112, 0);
    head[0] = 1;
    // Sixteen values fill the first row right up to offset 72, more than the ten colours need. The
    // expected string stops at 0x49, so the colour count sets the limit and not the row's length.
    for (int j = 0; j < 16; ++j) head[8 + 4 * j] = static_cast<std::uint8_t>(0x40 + j);
    for (int j = 0; j < 10; ++j) head[72 + 4 * j] = static_cast<std::uint8_t>(0x60 + j);
    host.registry[kItemHeadId] = head;
    HTSTRUCT* b = Build();
    ASSERT_NE(b->colourWeight, nullptr);
    std::vector<std::uint8_t> expected = {'C', 'W', ':', 4};
    for (int j = 0; j < 10; ++j) expected.push_back(static_cast<std::uint8_t>(0x40 + j));
    expected.insert(expected.end(), {0xFE, 'C', 'W', ':', 4});
    for (int j = 0; j < 10; ++j) expected.push_back(static_cast<std::uint8_t>(0x60 + j));
    expected.insert(expected.end(), {0xFE, 0xFF});
    EXPECT_EQ(std::vector<std::uint8_t>(b->colourWeight, b->colourWeight + 31), expected);
    builder.ReleaseHTSTRUCT(b);

    // Two records of 16 bytes and the closing 0xFF would need 33 bytes against 32. The string is
    // dropped whole and logged, not cut short, and the block itself is still built.
    m.colorCount = 11;
    host.log.clear();
    b = Build();
    EXPECT_EQ(b->colourWeight, nullptr);
    EXPECT_TRUE(host.Logged("Colour-weight string of 11 colours does not fit."));
    builder.ReleaseHTSTRUCT(b);

    // Without model flag 0x100 there are no colours: no string.
    m.modelFlags = 0;
    b = Build();
    EXPECT_EQ(b->colourWeight, nullptr);
    builder.ReleaseHTSTRUCT(b);

    // Kind bytes by colour kind.
    m.modelFlags = 0x100;
    m.caps[0] = 0;
    m.colorCount = 2;
    // Kinds 4, 6 and 7 have bytes of their own; 1 and 0 both give 1.
    for (auto [kind, byte] : std::initializer_list<std::pair<int, int>>{{4, 2}, {6, 3}, {7, 4}, {1, 1}, {0, 1}}) {
        m.colorKind = kind;
        b = Build();
        ASSERT_NE(b->colourWeight, nullptr);
        EXPECT_EQ(b->colourWeight[3], byte) << kind;
        builder.ReleaseHTSTRUCT(b);
    }
    EXPECT_TRUE(host.live.empty());
}

TEST_F(HalftoneBlock, InkWeightStrings) {
    struct Case {
        std::int32_t count;
        std::uint32_t flags2;
        // A stored record is used when its first byte equals the count. In the second row it holds
        // 2 for a count of 3, so its weights are ignored and three 0x32 bytes are written. Seven
        // weights and the count byte fill 8 bytes; a count of 8 gives no string.
        std::vector<std::uint8_t> stored;
        std::vector<std::uint8_t> string;
    } cases[] = {
        {3, 0x1, {3, 7, 8, 9, 0, 0, 0, 0}, {3, 7, 8, 9}},
        {3, 0x1, {2, 7, 8, 0, 0, 0, 0, 0}, {3, 0x32, 0x32, 0x32}},
        {7, 0x1, {}, {7, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32}},
        {8, 0x1, {}, {}},
        {3, 0x0, {}, {}},
        {0, 0x1, {}, {}},
    };
    for (const Case& c : cases) {
        m.iwfLength = c.count;
        m.modelFlags2 = c.flags2;
        // An empty list means not stored, so the record from an earlier row has to be erased.
        if (c.stored.empty())
            host.registry.erase(kItemIwfInfo);
        else
            host.registry[kItemIwfInfo] = c.stored;
        HTSTRUCT* b = Build();
        ASSERT_EQ(b->inkWeight != nullptr, !c.string.empty()) << c.count;
        if (b->inkWeight) {
            EXPECT_EQ(std::vector<std::uint8_t>(b->inkWeight, b->inkWeight + c.string.size()), c.string);
        }
        builder.ReleaseHTSTRUCT(b);
    }
    EXPECT_TRUE(host.live.empty());
}

TEST_F(HalftoneBlock, CalibrationKeyByTheCalibrationFlag) {
    // The calibration path is still valid at this point, yet no key is given: the flag value
    // decides first.
    s.ccmFlag = 0x4;
    HTSTRUCT* b = Build();
    EXPECT_EQ(b->toneCurveKey, nullptr);
    builder.ReleaseHTSTRUCT(b);
    // With the direct flag invalid, the queried flag takes its place, and with the stored path
    // invalid, ccmMadePath does. Once the query is invalid as well, the made path alone gives no
    // key.
    s.ccmFlagValid = false;
    s.ccmQueryValid = true;
    s.ccmQueryFlag = 0x2;
    s.ccmPathValid = false;
    s.ccmMadePath = L"SOFTWARE\\Norda\\Made";
    b = Build();
    EXPECT_STREQ(b->toneCurveKey, "SOFTWARE\\Norda\\Made");
    builder.ReleaseHTSTRUCT(b);
    s.ccmQueryValid = false;
    b = Build();
    EXPECT_EQ(b->toneCurveKey, nullptr);
    builder.ReleaseHTSTRUCT(b);
}

TEST_F(HalftoneBlock, ColourBaseFailuresDeleteAndDisable) {
    // The host still reports success and a path, so the abort mark alone turns the result into a
    // failure: the file is removed and media type 12 is disabled.
    host.colorBaseAbort = true;
    HTSTRUCT* b = Build();
    EXPECT_EQ(b->curveFile, nullptr);
    EXPECT_TRUE(host.Logged("bAbort == false"));
    EXPECT_TRUE(host.Logged("Delete file @ error:C:\\data\\cb_12.dat"));
    EXPECT_EQ(host.removed, (std::vector<std::wstring>{L"C:\\data\\cb_12.dat"}));
    EXPECT_EQ(host.disabledColorBase, (std::vector<std::int32_t>{12}));
    EXPECT_TRUE(host.Logged("No ColorBase."));
    builder.ReleaseHTSTRUCT(b);

    // No file: nothing deleted, nothing disabled.
    host.colorBaseAbort = false;
    host.colorBasePath.clear();
    // The first build filled both lists. They are emptied so that the checks below see just the
    // second build.
    host.removed.clear();
    host.disabledColorBase.clear();
    b = Build();
    EXPECT_EQ(b->curveFile, nullptr);
    EXPECT_TRUE(host.removed.empty());
    EXPECT_TRUE(host.disabledColorBase.empty());
    builder.ReleaseHTSTRUCT(b);

    // An unknown media type: nothing to disable.
    m.baseMediaValid = false;
    b = Build();
    EXPECT_EQ(b->curveFile, nullptr);
    EXPECT_TRUE(host.disabledColorBase.empty());
    builder.ReleaseHTSTRUCT(b);
}

TEST_F(HalftoneBlock, ModeTwoAdjustmentsAndColourData) {
    m.caps[2] = 0x8000 | 0x10000;
    s.colorMode = 2;
    for (int i = 0; i < 7; ++i) s.mode2Items[i] = 100 + i;
    s.devModeWord18C = 3;
    // A first byte of 2 lets the colour data through, while the 4 used further down gives a null
    // pointer.
    host.registry[kItemHpiInfo] = {2, 0, 0, 0};
    host.registry[kItemHighPrecisionId] = {0xAA, 0xBB, 0xCC};
    HTSTRUCT* b = Build();
    ASSERT_NE(b->mode2Adjust, nullptr);
    // Gamma, 180, is put in at index 2, so items 2 to 6 move up one place: mode2Items[2] = 102
    // becomes values[3]. A final 1 completes the nine.
    const std::int32_t values[9] = {100, 101, 180, 102, 103, 104, 105, 106, 1};
    EXPECT_EQ(b->mode2Adjust->version, 1);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(b->mode2Adjust->values[i], values[i]) << i;
    ASSERT_NE(b->colourData, nullptr);
    EXPECT_EQ(b->colourData[2], 0xCC);
    builder.ReleaseHTSTRUCT(b);
    host.registry[kItemHpiInfo] = {4, 0, 0, 0};
    // The record is made for version 1 and left out for 2. Build reads the versions again, so the
    // same builder sees the change.
    m.versions[kVerMode2Adjust] = 2;
    b = Build();
    EXPECT_EQ(b->colourData, nullptr);
    EXPECT_EQ(b->mode2Adjust, nullptr);
    builder.ReleaseHTSTRUCT(b);
    EXPECT_TRUE(host.live.empty());
}

TEST_F(HalftoneBlock, PageLengthRecordWithPrintInformation) {
    host.cutResult = kZulNoError;
    // The 700 adds to the print area but not to the cut image: 8058 + 700 - 72 = 8686 against
    // (8058 - 72) * 4 = 31944.
    host.cut[0] = 700;
    s.flagsA = 0x4;
    s.trimEntry = 0;   // 36 + 36 of 1/360 inch off the printable length for the cut image
    HTSTRUCT* b = Build();
    ASSERT_NE(b->lengthInfo, nullptr);
    EXPECT_EQ(b->lengthInfo->cut_image_length, (8058 - 72) * 4);
    EXPECT_EQ(b->lengthInfo->variable_print_area, 8058 + 700 - 72);
    builder.ReleaseHTSTRUCT(b);
    // A resolution that does not divide: 8058 * 2880 / 600 = 38678.4.
    s.resolutionY = 600;
    s.flagsA = 0;
    b = Build();
    // The fraction is dropped. The multiplication has to come before the division: 2880 / 600 in
    // integers is 4 and would give 32232.
    EXPECT_EQ(b->lengthInfo->cut_image_length, 38678);
    builder.ReleaseHTSTRUCT(b);
    // No vertical resolution: no record, no division.
    s.resolutionY = 0;
    b = Build();
    EXPECT_EQ(b->lengthInfo, nullptr);
    EXPECT_EQ(b->version, 100);
    builder.ReleaseHTSTRUCT(b);
    EXPECT_TRUE(host.live.empty());
}

TEST_F(HalftoneBlock, FailedAllocationAtEveryStepReleasesEverything) {
    m.caps[2] = 0x8000 | 0x10000;
    s.colorMode = 2;
    // Takes the host as a parameter because the counting run and every failing run have a host of
    // their own, while s, m and t are shared by all of them.
    const auto prepare = [&](MemoryJobBlockHost& h) {
        h.colorBaseResult = kZulNoError;
        h.colorBasePath = L"C:\\cb.dat";
        h.registry[kItemHpiInfo] = {1};
        h.registry[kItemHighPrecisionId] = {1, 2};
    };
    MemoryJobBlockHost counting;
    prepare(counting);
    {
        CVESKParam b(counting);
        b.ReadVersions(m);
        HTSTRUCT* block = b.AllocHTSTRUCT();
        b.bGetHTSTRUCT(block, In());
        // Confirms that the optional parts were really allocated; otherwise the count would leave
        // their steps out of the loop below.
        EXPECT_NE(block->colourData, nullptr);
        EXPECT_NE(block->curveFile, nullptr);
        b.ReleaseHTSTRUCT(block);
    }
    ASSERT_GE(counting.allocCalls, 8);
    // Allocations are counted from 1. The limit comes from the successful run, so a new allocation
    // in the builder is covered without editing this test.
    for (int n = 1; n <= counting.allocCalls; ++n) {
        MemoryJobBlockHost h;
        prepare(h);
        h.failAt = n;
        CVESKParam b(h);
        b.ReadVersions(m);
        HTSTRUCT* block = b.AllocHTSTRUCT();
        // When the block itself is the failed allocation there is nothing to fill. ReleaseHTSTRUCT
        // is still called, so it has to accept null.
        if (block) b.bGetHTSTRUCT(block, In());
        b.ReleaseHTSTRUCT(block);
        EXPECT_TRUE(h.live.empty()) << n;
        EXPECT_EQ(b.error, kBuilderOutOfMemory) << n;
    }
}

}  // namespace
}  // namespace kv::jobblocks
