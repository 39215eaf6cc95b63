// Printed-paper margins by trim mode, layout offsets, printable origin, the roll flag 512, source
// size limits, media-record and mode-entry lookups and the optional duplex unit of item 265, on
// the KV470 model with patched records.
#include <cstring>

#include "driver/ui/engine/tests/EngineFixture.h"
#include "driver/ui/modeldata/CfgDatOps.h"

namespace kv::driverui::test {
namespace {

using modeldata::test::kDriverFolder;

// Holds the shared setup for tests that patch the model file's bytes. A test patches through
// File() first and calls Build() afterwards, so that data is made from the patched bytes. Changes
// to D() come after Build(), which makes a new object and sets the fields below again.
class Margins : public EngineTest {
protected:
    void SetUp() override { Build(); }
    // An ASSERT in here returns from Build() alone, not from the test that called it. Tests
    // therefore wrap the call in ASSERT_NO_FATAL_FAILURE, which keeps them from going on with a
    // null data.
    void Build() {
        data = w.Make();
        ASSERT_TRUE(data);
        data->StoreSourceIndex(0);
        data->SetPaperIndex(0);
        std::int32_t code = 0;
        data->GetPaperId(0, &code);
        paperCode = static_cast<std::uint16_t>(code);
        // Paper 0's own code makes it the printed paper, so the margin lookups reach the record
        // that PatchMargins changes.
        D().wPaperCode = paperCode;
        D().dwPaperFlags888 = 0;
        D().dmDuplex = 1;
        D().dmOrientation = 1;
        D().wTrimMode = 0;
    }
    ModelFileLayout Layout() { return ModelFileLayout(File()); }
    // File position of trim entry n. The trim entries start where the paper records end, so the
    // sum is paper 0's position, plus all paper records, plus n entries. n must be below the
    // file's trim count.
    std::size_t Trim(std::uint16_t n) {
        return Layout().Paper(0) + Layout().Count(modeldata::dat_header::kPaperCount) * modeldata::kPaperSize +
               n * modeldata::kTrimSize;
    }
    // Paper 0's trim-mode-0 and first margin-entry numbers := n0 / n1, entries n0 and n1 := values.
    void PatchMargins(std::uint16_t n0, const std::int32_t m0[4], std::uint16_t n1, const std::int32_t m1[4]) {
        // The two 16-bit numbers in the paper record choose entries in the shared trim table, and
        // the four margins are stored there. If n0 equals n1, the second store overwrites the
        // first, so callers then pass the same values twice.
        modeldata::StoreU16(&File()[Layout().Paper(0) + 0x20], n0);
        modeldata::StoreU16(&File()[Layout().Paper(0) + 0x1C], n1);
        for (int k = 0; k < 4; ++k) {
            modeldata::StoreU32(&File()[Trim(n0) + 4 * k], static_cast<std::uint32_t>(m0[k]));
            modeldata::StoreU32(&File()[Trim(n1) + 4 * k], static_cast<std::uint32_t>(m1[k]));
        }
    }
    void StoreCaps(std::size_t at, std::uint32_t v) { modeldata::StoreU32(&File()[Layout().Dat() + at], v); }
    std::uint32_t Caps(std::size_t at) { return modeldata::LoadU32(&File()[Layout().Dat() + at]); }
    std::uint16_t paperCode = 0;
};

TEST_F(Margins, MarginEntriesByTrimModeAndInPixels) {
    const std::int32_t a[4] = {142, 100, 50, 200}, b[4] = {10, 20, 30, 40};
    ASSERT_GE(Layout().Count(modeldata::dat_header::kTrimCount), 2u);
    // The numbers are crossed on purpose: trim mode 0 points to entry 1 and the first margin entry
    // is entry 0. A lookup that used the trim mode itself as the entry number would return b
    // instead of a.
    PatchMargins(1, a, 0, b);
    ASSERT_NO_FATAL_FAILURE(Build());
    std::int32_t m[4] = {-1, -1, -1, -1};
    ASSERT_EQ(data->GetMarginsForTrimMode(m, 0), 1);
    EXPECT_EQ(std::vector<std::int32_t>(m, m + 4), std::vector<std::int32_t>(a, a + 4)) << "trim mode 0";
    // Trim mode -1 selects the number at 0x1C instead of the trim-mode-0 number at 0x20.
    ASSERT_EQ(data->GetMarginsForTrimMode(m, -1), 1);
    EXPECT_EQ(std::vector<std::int32_t>(m, m + 4), std::vector<std::int32_t>(b, b + 4)) << "the first margin entry";
    ASSERT_EQ(data->GetPaperMargins(m), 1);
    EXPECT_EQ(std::vector<std::int32_t>(m, m + 4), std::vector<std::int32_t>(a, a + 4)) << "the printed paper's entry";
    // Margins are stored in 1/360 inch, so 720 dpi doubles each of them: 142 becomes 284.
    D().dwResolutionX = 720;
    ASSERT_EQ(data->GetMarginsForTrimModeInPixels(m, 0), 1);
    EXPECT_EQ(std::vector<std::int32_t>(m, m + 4), (std::vector<std::int32_t>{284, 200, 100, 400}));
    D().dwResolutionX = 300;
    data->GetMarginsForTrimModeInPixels(m, 0);
    // Worked through: 142 * 300 = 42600, plus 180 is 42780, and the integer division by 360 gives
    // 118.
    EXPECT_EQ(m[0], (142 * 300 + 180) / 360) << "rounded with half the divisor";
    EXPECT_EQ(data->GetCurrentMarginEntry(m), 1);
    EXPECT_EQ(m[0], 142) << "trim mode 0 on a source without the capability";
    // A negative entry number gives no margins.
    modeldata::StoreU16(&File()[Layout().Paper(0) + 0x20], 0xFFFF);
    ASSERT_NO_FATAL_FAILURE(Build());
    EXPECT_EQ(data->GetMarginsForTrimMode(m, 0), 0);
    // m still held margins from the calls above, so the zeros show that a failed lookup clears the
    // output rather than leaving old values.
    EXPECT_EQ(std::vector<std::int32_t>(m, m + 4), std::vector<std::int32_t>(4, 0));
}

TEST_F(Margins, RollFlag512) {
    const std::int32_t a[4] = {36, 72, 36, 72};
    PatchMargins(1, a, 1, a);
    ASSERT_NO_FATAL_FAILURE(Build());
    std::int32_t extent[2] = {};
    ASSERT_EQ(data->GetPaperExtent(paperCode, extent), 1);
    // Converts the paper size less its margins from 1/360 inch to tenths of a millimetre, with 254
    // to the inch; 360 units give 254. The 72 is 36 + 36 across and the 144 is 72 + 72 along the
    // paper.
    const std::int32_t W = ((extent[0] - 72) * 254 + 180) / 360, L = ((extent[1] - 144) * 254 + 180) / 360;
    ASSERT_LT(W, L) << "paper 0 is upright";
    struct Case { bool roll; std::int32_t length; bool expected; const char* what; };
    const Case cases[] = {{true, L, true, "length reached"},      {true, L + 500, true, "longer roll"},
                          {true, L - 1, false, "roll too short"}, {false, L, false, "not in the roll state"}};
    for (const Case& c : cases) {
        D().dwStateFlags468 = c.roll ? 4u : 0u;
        // The flag starts as the opposite of the expected result, so a call that changes nothing
        // fails in every case.
        D().dwStateFlags460 = c.expected ? 0u : 512u;
        data->UpdateRollFlag512(c.length);
        EXPECT_EQ((D().dwStateFlags460 & 512) != 0, c.expected) << c.what;
    }
}

TEST_F(Margins, LayoutOffsetsAndOrigin) {
    const std::int32_t a[4] = {36, 72, 108, 144};
    PatchMargins(1, a, 1, a);
    ASSERT_NO_FATAL_FAILURE(Build());
    D().dwResolutionX = 360;
    D().dwResolutionY = 720;
    std::int32_t pair[2] = {-1, -1};
    // The layout word comes from the built data and is not set here, so the expected first offset
    // is chosen from it below. The -1 in pair shows that an expected 0 was really written.
    ASSERT_EQ(data->GetLayoutMarginOffsets(pair), 1);
    const int L = data->GetLayoutFlags();
    const bool x = L == 64 || L == 65 || L == 72 || L == 640 || L == 896 || L == 897 || L == 1664 || L == 1920 ||
                   L == 1921 || L == 2688 || L == 2944 || L == 2945 || L == 16448;
    EXPECT_EQ(pair[0], x ? 144 : 0) << "layout word " << L;
    // Off a roll the origin is rcArea856, by orientation.
    D().rcArea856[0] = 11;
    D().rcArea856[1] = 22;
    D().rcArea856[2] = 33;
    std::int32_t origin[2] = {};
    // The rcArea856 origin is expected when source 0 fails this capability test; otherwise these
    // checks are skipped. The roll calculation has its own test below, which calls it directly.
    const bool roll = data->TestSourceCaps(0, 0x400000 | 0x40000) != 0;
    if (!roll) {
        ASSERT_EQ(data->GetPrintableOrigin(origin), 1);
        EXPECT_EQ(origin[0], 11);
        EXPECT_EQ(origin[1], 22);
        // Orientation 1 takes elements 0 and 1 of rcArea856, orientation 2 takes elements 1 and 2.
        // Three different values make a wrong pair visible.
        D().dmOrientation = 2;
        data->GetPrintableOrigin(origin);
        EXPECT_EQ(origin[0], 22);
        EXPECT_EQ(origin[1], 33);
    }
}

TEST_F(Margins, RollOriginMirroredFromTheOppositeEdges) {
    const std::int32_t a[4] = {36, 72, 108, 144};
    PatchMargins(1, a, 1, a);
    ASSERT_NO_FATAL_FAILURE(Build());
    D().dwResolutionX = 360;
    D().dwResolutionY = 360;
    std::int32_t P[2] = {};
    data->GetPaperExtent(paperCode, P);
    std::int32_t m[4] = {};
    data->GetCurrentMarginEntry(m);
    // The area is larger than the paper by fixed amounts, so the paper size cancels out of the
    // expected values and the test holds for whatever size paper 0 has.
    D().szArea848[0] = P[0] + 1000;
    D().szArea848[1] = P[1] + 2000;
    D().dwStateFlags468 = 0;
    D().dwStateFlags456 = 0;
    std::int32_t origin[2] = {};
    ASSERT_EQ(data->ComputeRollPrintableOrigin(origin), 1);
    // At 360 dpi pixels are 1/360 inch: B = (cx - m0 - m2 - w) / 2 + m0, C = (cy - H) / 2 + m1.
    const std::int32_t B = (1000 - m[0] - m[2]) / 2 + m[0];
    const std::int32_t C = (2000 - m[1] - m[3]) / 2 + m[1];
    EXPECT_EQ(origin[0], -B);
    EXPECT_EQ(origin[1], -C);
    // Bit 256 measures from the opposite edges. With the same margins the origin becomes -(1000 -
    // 464) = -536 and -(2000 - 964) = -1036.
    D().dwStateFlags456 = 256;
    data->ComputeRollPrintableOrigin(origin);
    EXPECT_EQ(origin[0], -(P[0] + 1000 - B - P[0])) << "mirrored: from the right edge";
    EXPECT_EQ(origin[1], -(P[1] + 2000 - C - P[1])) << "mirrored: from the bottom edge";
    D().dwResolutionX = 0;
    EXPECT_EQ(data->ComputeRollPrintableOrigin(origin), 0) << "no resolution, no origin";
    EXPECT_EQ(origin[0], 0);
}

TEST_F(Margins, PrintedPaperFlagsAndSourceLimits) {
    // The whole flag word is replaced, so 0x400 is the one bit set and the 0x800 test below must
    // fail.
    modeldata::StoreU32(&File()[Layout().Paper(0) + 0x14], 0x400);
    ASSERT_NO_FATAL_FAILURE(Build());
    EXPECT_EQ(data->TestPrintedPaperFlags(0x400), 1);
    EXPECT_EQ(data->TestPrintedPaperFlags(0x800), 0);
    D().wPaperCode = 9999;
    // The mask has every bit set, so the 0 comes from the failed paper lookup and not from a bit
    // that happens to be clear.
    EXPECT_EQ(data->TestPrintedPaperFlags(0xFFFFFFFF), 0) << "no such paper";

    const int source = data->FindSourceById(D().dmDefaultSource);
    ASSERT_GE(source, 0);
    std::int32_t max[2] = {}, min[2] = {}, got[2] = {};
    data->GetSourceMaxSize(static_cast<std::uint16_t>(source), max, sizeof max);
    data->GetSourceMinSize(static_cast<std::uint16_t>(source), min, sizeof min);
    D().dmPaperSize = static_cast<std::int16_t>(paperCode);
    // The first argument selects the limit: 1 gives the source's largest size, 0 its smallest.
    // dmPaperSize holds a known paper here, because an unknown one changes the answer for 0, as
    // checked below.
    ASSERT_EQ(data->GetSourceSizeLimits(1, got), 1);
    EXPECT_EQ(got[0], max[0]);
    EXPECT_EQ(got[1], max[1]);
    data->GetSourceSizeLimits(0, got);
    EXPECT_EQ(got[0], min[0]);
    EXPECT_EQ(got[1], min[1]);
    if (data->FindModelPaperByCode(256) >= 0) {
        D().dmPaperSize = 9999;
        data->GetSourceSizeLimits(0, got);
        EXPECT_EQ(got[0], max[0]) << "a paper in neither list gives the largest size";
    }
}

TEST_F(Margins, MediaRecordsAndModeEntryGroups) {
    const std::uint16_t n = data->MediaRecordCount();
    ASSERT_GT(n, 0);
    for (std::uint16_t i = 0; i < n; ++i) {
        const std::uint16_t r = data->GetMediaIndexForColor1(i);
        std::int32_t mode = 0;
        data->GetQualityModeIdColor1(i, &mode);
        // Record r is accepted when it has the colour-1 mode of record i and the same media.
        // Otherwise the lookup must have returned 0, so record 0 also serves as the fallback.
        if (data->GetMediaRecordModeId(r) == mode && data->GetMediaRecordMediaId(r) == data->GetMediaRecordMediaId(i)) continue;
        EXPECT_EQ(r, 0) << "record " << i << ": not the record of its colour-1 mode, so none";
    }
    std::uint32_t media = 0;
    std::int32_t code = 0;
    ASSERT_TRUE(data->GetModeEntryMediaId(0, &media));
    data->GetModeEntryMediaModeCode(0, &code);
    D().dwMediaId = media;
    EXPECT_EQ(data->ValidateModeValueGroup0(code), code);
    // Entry 0 comes first in the table, so it is also the first entry of its own media. That is
    // why its code is the expected fallback.
    EXPECT_EQ(data->ValidateModeValueGroup0(12345), code) << "an unknown code gives the first entry's";
    D().dwMediaId = 0xFFFFFF;
    // Without an entry for the media there is nothing to fall back to, and the value comes back
    // unchanged.
    EXPECT_EQ(data->ValidateModeValueGroup0(12345), 12345) << "no entry of the media";

    // Mode entries are copied in; a higher index is a favourite (none stored: nothing happens).
    D().dwMediaId = 0xFFFFFF;
    // dwMediaId differs from the entry's media before the call, so the match below can come only
    // from the copy.
    EXPECT_EQ(data->ApplyModeEntryOrFavorite(0), 1);
    EXPECT_EQ(D().dwMediaId, media) << "mode entry 0 copied in";
    // A snapshot of the whole block lets the comparison below catch a change to any field, not
    // just the media.
    const DriverDevMode before = D();
    EXPECT_EQ(data->ApplyModeEntryOrFavorite(data->ModeEntryCount() + 40), 0);
    EXPECT_EQ(std::memcmp(&before, &D(), sizeof before), 0);
}

TEST_F(Margins, IcmMethodFromOtherSettings) {
    auto other = w.Make();
    ASSERT_TRUE(other);
    struct Case { std::uint32_t flags; std::uint16_t management; std::uint32_t icm; std::uint32_t expected; };
    // Bit 0x800000 must be set for the method to change; without it the 77 stays. With management
    // 1, icm 1 gives 2 and icm 2 gives 3, while management 0 gives 3 even for icm 1.
    const Case cases[] = {{0x800000, 1, 1, 2}, {0x800000, 1, 2, 3}, {0x800000, 0, 1, 3}, {0x000000, 1, 1, 77}};
    for (const Case& c : cases) {
        other->GetDevModeBlock()->wColorManagement = c.management;
        other->GetDevModeBlock()->dwIcmMode = c.icm;
        D().dmICMMethod = 77;
        data->SetIcmMethodFromOther(*other, &c.flags);
        EXPECT_EQ(D().dmICMMethod, c.expected) << c.flags << " " << c.management << " " << c.icm;
    }
    data->SetIcmIntent2(3);
    data->SetIcmIntent3(4);
    // The setters count from one and the array from zero, so intent 2 lands in element 1 and
    // intent 3 in element 2.
    EXPECT_EQ(D().dwProfileParam[1], 3u);
    EXPECT_EQ(D().dwProfileParam[2], 4u);
}

TEST_F(Margins, OptionalUnitOfItem265) {
    // The model's own capability word is read before w is replaced. Each case then changes the
    // duplex bits alone and keeps the rest.
    const std::uint32_t e = Caps(modeldata::dat_header::kCaps4);
    // A stored value of -1 means item 265 is not set before the call; a written value of -1 means
    // it must still be missing afterwards. Forcing changes the result but not the item: stored 0
    // with force returns 1 and stays 0.
    struct Case { std::uint32_t caps; int stored; int force; int expected; int written; const char* what; };
    const Case cases[] = {
        {0, -1, 1, 0, -1, "no duplex feature"},
        {0x4, -1, 0, 0, 0, "missing: written from capability 32 (clear)"},
        {0x4 | 32, -1, 0, 1, 1, "missing: written from capability 32 (set)"},
        {0x8, 0, 0, 0, 0, "stored 0"},
        {0x8, 0, 1, 1, 0, "stored 0, forced"},
        {0x8, 1, 0, 1, 1, "stored 1"},
    };
    for (const Case& c : cases) {
        // A new world for each case keeps an item 265 written by one case from being found by the
        // next. It has to come before StoreCaps, because the patch must go into the new world's
        // file.
        w = EngineWorld();
        StoreCaps(modeldata::dat_header::kCaps4, (e & ~(0x4u | 0x8u | 32u | 0x80000u)) | c.caps);
        ASSERT_NO_FATAL_FAILURE(Build());
        if (c.stored >= 0) data->SetDuplexUnitInfo(static_cast<std::uint32_t>(c.stored));
        EXPECT_EQ(data->CheckOption265(c.force), c.expected) << c.what;
        // 0xFF is neither 0 nor 1, so a failed read cannot pass for a written value.
        std::uint32_t v = 0xFF;
        const bool present = data->Registry().GetItemDword(265, v) == 0;
        if (c.written < 0) EXPECT_FALSE(present) << c.what;
        else EXPECT_EQ(static_cast<int>(v), c.written) << c.what;
    }
    // With the device-id test the item is not consulted: no cached device id, the unit counts.
    w = EngineWorld();
    // Capability 32 is clear and the item is set to 0 below, so both would give 0. The expected 1
    // can therefore come only from the device-id test that 0x80000 turns on.
    StoreCaps(modeldata::dat_header::kCaps4, (e & ~(0x8u | 32u)) | 0x4 | 0x80000);
    ASSERT_NO_FATAL_FAILURE(Build());
    data->SetDuplexUnitInfo(0);
    ASSERT_EQ(data->IsDuplexUnitAbsentByDeviceId(), 0);
    EXPECT_EQ(data->CheckOption265(0), 1) << "item 265 of 0 is not what decides";
}

}  // namespace
}  // namespace kv::driverui::test
