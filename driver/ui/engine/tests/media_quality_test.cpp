// Media, colour mode and quality resolution, the setting items and their repair chains, and the
// print resolution, on the KV470 and on the synthetic quality model (SYNQUAL.DAT: media 257 with
// records of quality levels 1 and 3, one hidden, quality ids used twice; media 258 grayscale
// only; media 259 colour only; mode entries of one media and quality in grayscale before colour).
#include <cstring>
#include <random>

#include "driver/ui/engine/tests/EngineFixture.h"

namespace kv::driverui::test {
namespace {

// Fields of the block outside dmMediaType and dmColor are equal.
::testing::AssertionResult SameBesidesMediaTypeAndColor(const DriverDevMode& a, const DriverDevMode& b) {
    // Works on copies, so the caller's blocks stay as they are. Zeroing the two fields in both
    // copies takes them out of the byte comparison below, which then covers the rest of the block.
    DriverDevMode x = a, y = b;
    x.dmMediaType = y.dmMediaType = 0;
    x.dmColor = y.dmColor = 0;
    if (std::memcmp(&x, &y, kDevModeSize) == 0) return ::testing::AssertionSuccess();
    // The blocks are known to differ here. The loop looks for the offset of the first unequal
    // byte, so that a failure names a place in the block.
    for (std::size_t i = 0; i < kDevModeSize; ++i)
        if (reinterpret_cast<const std::uint8_t*>(&x)[i] != reinterpret_cast<const std::uint8_t*>(&y)[i])
            return ::testing::AssertionFailure() << "first difference at byte " << i;
    return ::testing::AssertionFailure();
}

// Each test starts on a settings object built from the synthetic model, with D() as its live
// block. Tests write fields of that block directly to set a starting state, then call the engine
// and read the block again.
class QualityModel : public EngineTest {
protected:
    void SetUp() override {
        // The synthetic data set goes in under the KV470's own file name, so the engine loads it
        // as that model's. It has to be in place before Make(), which builds the settings object
        // from the model files.
        w.model.files[modeldata::test::kDriverFolder + u"TAV470.DAT"] = modeldata::test::ReadDataSetFile("SYNQUAL.DAT");
        data = w.Make();
        ASSERT_TRUE(data);
        // The count includes the hidden record, number 2. Record numbers in these tests therefore
        // run from 0 to 5, hidden one included: 4 belongs to media 258 and 5 to media 259.
        ASSERT_EQ(data->MediaRecordCount(), 6);
    }
    // Media 257 in colour on the level-1 record, strategy 1.
    void Select257Colour() {
        // Plain field writes, with no engine method and so no repair. The private colour
        // (wColorMode 1) and the public one (dmColor 2) have to be set as a pair here.
        D().dwMediaId = 257;
        D().dmMediaType = 257;
        D().wMediaModeId = 1;
        D().wColorMode = 1;
        D().dmColor = 2;
        D().wModeWord330 = 1;
        D().wQualityMode = 1;
    }
};

TEST_F(QualityModel, QualityLevelFlagsAndListsSkipHiddenRecords) {
    // Records of 257 in colour: levels 1 and 3 (0x2 | 0x8) and a kind-3 record (0x1); the hidden
    // level-3 record adds nothing.
    EXPECT_EQ(data->GetQualityLevelFlags(257, 1), 0xB);
    EXPECT_EQ(data->GetQualityLevelFlags(258, 1), 0) << "no colour record";
    // A level L sets bit 1 << L, so level 2 gives 0x4. Kind 0 shares bit 0x1 with the kind-3
    // record of media 257, and the sum here is 0x5.
    EXPECT_EQ(data->GetQualityLevelFlags(258, 0), 0x4 | 0x1) << "level 2, kind 0";
    std::uint32_t ids[6] = {};
    ASSERT_EQ(data->GetQualityListForMedia(257, 1, ids), 2) << "each quality id once";
    EXPECT_EQ(ids[0], 1u);
    EXPECT_EQ(ids[1], 2u);
    // Without an output array the call only counts, and the count equals the number of ids it
    // would write.
    EXPECT_EQ(data->GetQualityListForMedia(257, 1, nullptr), 2);
    EXPECT_EQ(data->GetQualityListForMedia(999, 1, ids), 0) << "a media outside the list";
}

TEST_F(QualityModel, QualityAvailabilityAndListIndexes) {
    Select257Colour();
    // The answer is a quality level, not a yes or no. A quality that no record prints still gives
    // a nonzero value, so the result can't be used as a test for presence.
    EXPECT_EQ(data->IsQualityAvailable(2), 3) << "level of the first visible record printing quality 2";
    EXPECT_EQ(data->IsQualityAvailable(9), 1) << "none: the level of record 0";
    EXPECT_EQ(data->FindMediaListIndex(259), 2);
    // An unknown media gives index 0, the same answer as for the first media of the list. The
    // lookup by record number below does likewise for a number past the last record.
    EXPECT_EQ(data->FindMediaListIndex(12345), 0);
    EXPECT_EQ(data->GetMediaListIndexOfRecord(4), 1);
    EXPECT_EQ(data->GetMediaListIndexOfRecord(99), 0);
    data->SelectMediaRecord(2);  // hidden: nothing happens
    EXPECT_EQ(D().wMediaModeId, 1);
    // Record 5 is the one of media 259, so selecting it moves the media as well as the quality.
    data->SelectMediaRecord(5);
    EXPECT_EQ(D().dwMediaId, 259u);
    EXPECT_EQ(D().wMediaModeId, 1);
}

TEST_F(QualityModel, UnchangedRequestWritesOnlyMediaTypeAndColour) {
    for (std::uint16_t mode : {1, 0}) {
        Select257Colour();
        D().wQualityMode = mode;
        // Both public fields are made stale on purpose: media type 0 and grayscale, against media
        // 257 in colour. The call returns 0 for "no change" and must still bring them back in line
        // with the private fields.
        D().dmMediaType = 0;
        D().dmColor = 1;
        const DriverDevMode before = D();
        EXPECT_EQ(data->ResolveMediaQuality(-1, -1, -1, -1, -1, -1, nullptr), 0) << "strategy " << mode;
        EXPECT_EQ(D().dmMediaType, 257u);
        EXPECT_EQ(D().dmColor, 2);
        EXPECT_TRUE(SameBesidesMediaTypeAndColor(before, D())) << "strategy " << mode;
    }
}

TEST_F(QualityModel, ColourTheMediaCannotPrintFallsBackToItsGrayscaleDefault) {
    Select257Colour();
    // The arguments begin with media, mode value, quality and colour; -1 makes no request for that
    // part. Media 258 has no colour record, so colour 1 can't be met, and the call still succeeds
    // with grayscale.
    ASSERT_EQ(data->ResolveMediaQuality(258, -1, -1, 1, -1, -1, nullptr), 1);
    EXPECT_EQ(D().dwMediaId, 258u);
    EXPECT_EQ(D().wColorMode, 0);
    EXPECT_EQ(D().dmColor, 1);
    EXPECT_EQ(D().dmMediaType, 258u);
    // 0xFFFF lies outside the six records, so a result the call did not write would show.
    std::uint16_t record = 0xFFFF;
    // The call above moved the block to media 258. It is set back to 257 so that the last check
    // can tell a pure query from one that writes.
    Select257Colour();
    ASSERT_EQ(data->ResolveMediaQuality(258, -1, -1, 1, -1, -1, &record), 1);
    EXPECT_EQ(record, 4) << "the grayscale record of media 258 (quality 5)";
    EXPECT_EQ(D().dwMediaId, 257u) << "a record asked for: nothing written";
}

TEST_F(QualityModel, RequestedColourWinsOverAnEarlierEntryOfTheSameQuality) {
    // Entries 0 (grayscale) and 1 (colour) of media 257 print quality 1.
    for (int colour : {1, 0}) {
        // Each pass starts on another media, so the request is a real change of media. For colour
        // 1 the search has to pass over entry 0, which has the right quality in the wrong colour;
        // for colour 0 it has to take it.
        D().dwMediaId = 259;
        D().wMediaModeId = 1;
        D().wColorMode = 1;
        D().wQualityMode = 1;
        ASSERT_EQ(data->ResolveMediaQuality(257, -1, -1, colour, -1, -1, nullptr), 1) << colour;
        EXPECT_EQ(D().dwMediaId, 257u);
        EXPECT_EQ(D().wColorMode, colour);
        EXPECT_EQ(D().dmColor, DmColorOf(colour));
        EXPECT_EQ(D().wModeWord330, 0) << "no level asked for";
        EXPECT_EQ(D().wQualityMode, 1);
    }
}

TEST_F(QualityModel, MediaRecordStrategyFindsTheExactRecord) {
    Select257Colour();
    // Strategy 0 searches the media records instead of the mode entries.
    D().wQualityMode = 0;
    D().wModeWord330 = 0;
    std::uint16_t record = 0xFFFF;
    ASSERT_EQ(data->ResolveMediaQuality(-1, 0, 2, -1, -1, -1, &record), 1);
    EXPECT_EQ(record, 1) << "first visible record of quality 2 with the mode value";
    // The same request twice: with a record pointer it only reports record 1, and with a null
    // pointer it writes that record's values into the block.
    ASSERT_EQ(data->ResolveMediaQuality(-1, 0, 2, -1, -1, -1, nullptr), 1);
    EXPECT_EQ(D().wMediaModeId, 2);
    EXPECT_EQ(D().wModeWord330, 3) << "kind 1: the record's quality level";
    EXPECT_EQ(D().wQualityMode, 0);
    EXPECT_EQ(D().wFavoriteState, 5);
    // A colour-only media asked for in grayscale keeps colour (the record allows nothing else).
    ASSERT_EQ(data->ResolveMediaQuality(259, -1, -1, 0, -1, -1, nullptr), 1);
    EXPECT_EQ(D().dwMediaId, 259u);
    EXPECT_EQ(D().wColorMode, 1);
    EXPECT_EQ(D().dmColor, 2);
    EXPECT_EQ(data->CheckSettingsInvariants(), 1);
}

TEST_F(QualityModel, SelectMediaQualityAndValidation) {
    Select257Colour();
    EXPECT_EQ(data->SelectMediaQuality(2), 1);
    EXPECT_EQ(D().wMediaModeId, 2);
    EXPECT_EQ(D().wModeWord330, 3);
    EXPECT_EQ(data->SelectMediaQuality(8), 0) << "no record prints quality 8";
    Select257Colour();
    EXPECT_EQ(data->ValidateMediaQuality(), 1);
    // Despite its name this call selects: it takes the mode entry of the given quality and writes
    // it into the block, and returns 0 when there is none.
    EXPECT_EQ(data->GetMediaQualityList(2), 1);
    EXPECT_EQ(D().wMediaModeId, 2) << "entry 2 prints quality 2";
    EXPECT_EQ(data->GetMediaQualityList(7), 0);
}

TEST(MediaQuality, Kv470CurrentSettingsValidateAndResolution) {
    EngineWorld w;
    auto data = w.Make();
    ASSERT_TRUE(data);
    DriverDevMode& d = *data->GetDevModeBlock();
    EXPECT_EQ(data->ValidateMediaQuality(), 1);
    // Media 700, quality 2 prints at 720 x 720.
    d.dwMediaId = 700;
    d.wMediaModeId = 2;
    d.wColorMode = 1;
    struct Case { std::uint32_t bit; std::int16_t layout; std::int16_t quality; std::uint32_t device; };
    // Bit 0x20000 switches the public numbers from the 720 family to the 600 family: device 720 is
    // shown as 600 and 360 as 300. Layouts -1 and -2 both halve the device resolution. So bit
    // 0x20000 with layout -1 goes 720, halved to 360, shown as 300.
    for (Case c : {Case{0, 1, 720, 720}, Case{0x20000, 1, 600, 720}, Case{0x20000, -1, 300, 360}, Case{0, -2, 360, 360}}) {
        d.dwStateFlags460 = c.bit;
        d.wLayout = c.layout;
        // The order matters: the first call sets the resolution from the media, and the second
        // then applies the layout to it.
        data->UpdateResolution();
        data->UpdatePageLayout();
        EXPECT_EQ(d.dmPrintQuality, c.quality) << c.bit << " layout " << c.layout;
        EXPECT_EQ(d.dmYResolution, c.quality) << c.bit << " layout " << c.layout;
        EXPECT_EQ(d.dwResolutionX, c.device) << c.bit << " layout " << c.layout;
        // The conversion depends on the flag now in the block: 720 gives 600 with bit 0x20000 set
        // and 720 without it.
        EXPECT_EQ(data->PublicResolutionOf(d.dwResolutionX), std::uint32_t(c.quality));
    }
    // The last case left the halved 360 in dwResolutionX. The device pair checked here is the
    // media's own and is not halved.
    data->UpdateResolution();
    EXPECT_EQ(d.ptArea800[0], 720) << "the device pair of the media";
}

// Setting items ----------------------------------------------------------------------------------

TEST_F(QualityModel, ItemsThatChangeNothing) {
    Select257Colour();
    // Repairs run before the snapshot. Otherwise a later difference could come from the repair of
    // the hand-written fields and not from the item under test.
    data->EnsureSettingsInvariants();
    const DriverDevMode before = D();
    data->SetColor(3);
    EXPECT_EQ(std::memcmp(&before, &D(), kDevModeSize), 0) << "colour 3: not even dmColor";
    data->SetSettingItem(1, 1);
    EXPECT_EQ(std::memcmp(&before, &D(), kDevModeSize), 0) << "the current colour: nothing, not the resolution";
    data->SetSettingItem(11, 3);
    data->SetSettingItem(3, 9);
    data->SetSettingItem(22, 9);
    EXPECT_EQ(std::memcmp(&before, &D(), kDevModeSize), 0) << "item 11 above 2 and items without a setting";
    data->SetQualityMode(1);
    EXPECT_EQ(std::memcmp(&before, &D(), kDevModeSize), 0) << "the same quality mode runs no chain";
}

TEST_F(QualityModel, ColourItemsUnderModeEntries) {
    // Media 258 has grayscale entries only.
    D().dwMediaId = 258;
    D().wMediaModeId = 1;
    D().wColorMode = 0;
    D().dmColor = 1;
    D().wQualityMode = 1;
    data->SetSettingItem(1, 1);
    EXPECT_EQ(D().wColorMode, 0) << "item 1: back to the previous colour";
    EXPECT_EQ(D().dmColor, 1);
    EXPECT_EQ(D().dwMediaId, 258u);
    // Unlike item 1, this item may leave the media. Media 258 has no colour entry, so the first
    // one found belongs to 257 and the media changes with the colour.
    data->SetSettingItem(21, 1);
    EXPECT_EQ(D().wColorMode, 1) << "item 21: the first colour entry of any media";
    EXPECT_EQ(D().dmColor, 2);
    EXPECT_EQ(D().dwMediaId, 257u);
    EXPECT_EQ(data->CheckSettingsInvariants(), 1);
}

TEST_F(QualityModel, QualityLevelItemMapsOtherValuesToLevelOne) {
    Select257Colour();
    // Starts on level 3, so the first case, 7, has to move both level and quality down to 1. The
    // quality follows the level in each case: level 3 brings quality 2, level 1 brings quality 1.
    D().wMediaModeId = 2;
    D().wModeWord330 = 3;
    struct Case { std::int16_t value; std::int16_t level; std::int16_t mode; };
    for (Case c : {Case{7, 1, 1}, Case{3, 3, 2}, Case{0, 1, 1}, Case{2, 1, 1}}) {
        data->SetSettingItem(2, c.value);
        EXPECT_EQ(D().wModeWord330, c.level) << c.value;
        EXPECT_EQ(D().wMediaModeId, c.mode) << c.value;
    }
}

TEST(SettingItems, FlagAndValueItems) {
    EngineWorld w;
    auto data = w.Make();
    ASSERT_TRUE(data);
    DriverDevMode& d = *data->GetDevModeBlock();
    struct Case { std::int16_t value; std::uint32_t classBits; };
    // Values 0 to 2 choose one of three exclusive bits, 0x200 << value, and other values clear all
    // three. Each case starts with the three bits set, plus 0x1, which lies outside the group and
    // must survive.
    for (Case c : {Case{0, 0x200}, Case{1, 0x400}, Case{2, 0x800}, Case{3, 0}, Case{-1, 0}}) {
        d.dwQualityFlags = 0xE00 | 0x1;
        data->SetSettingItem(20, c.value);
        EXPECT_EQ(d.dwQualityFlags, c.classBits | 0x1) << c.value;
    }
    // Any nonzero value switches the flag on, here 5; the 0 further down switches it off.
    data->SetSettingItem(18, 5);
    EXPECT_TRUE(d.dwQualityFlags & 0x8);
    data->SetSettingItem(19, 1);
    EXPECT_TRUE(d.dwQualityFlags & 0x100);
    data->SetSettingItem(18, 0);
    EXPECT_FALSE(d.dwQualityFlags & 0x8);
    // The item value is 16 bits wide and the field 32. Zero extension would leave 0x0000FFFE
    // instead.
    data->SetSettingItem(9, -2);
    EXPECT_EQ(d.dwQuality, 0xFFFFFFFEu) << "sign-extended";
    data->SetSettingItem(11, 2);
    EXPECT_EQ(d.dwModeDword364, 2u);
    data->SetSettingItem(8, 3);
    EXPECT_EQ(d.wColorSubMode, 3);
    // Gamma by index of the three-value table; an index past it is ignored.
    d.wGamma = 0;
    // Index 1 stands for 180 and index 2 for 220. Indexes 3 and -1 are refused and leave the 220
    // of the last valid call, so both ends of the range are checked.
    data->SetSettingItem(13, 1);
    EXPECT_EQ(d.wGamma, 180);
    data->SetSettingItem(13, 2);
    EXPECT_EQ(d.wGamma, 220);
    data->SetSettingItem(13, 3);
    EXPECT_EQ(d.wGamma, 220) << "index 3 of the three-value table";
    data->SetSettingItem(13, -1);
    EXPECT_EQ(d.wGamma, 220);
}

TEST(SettingItems, MediaRecordColourItemSetsColourManagement) {
    // The quality model's records allow colour management 7; the KV470's name no mode, so 7 is
    // taken back to colour controls by the media check.
    for (const char* model : {"SYNQUAL.DAT", "TAV470.DAT"}) {
        EngineWorld w;
        w.model.files[modeldata::test::kDriverFolder + u"TAV470.DAT"] = modeldata::test::ReadDataSetFile(model);
        auto data = w.Make();
        ASSERT_TRUE(data);
        DriverDevMode& d = *data->GetDevModeBlock();
        d.dwMediaId = std::string(model) == "SYNQUAL.DAT" ? 257 : 700;  // the model's first media
        d.wMediaModeId = 1;
        d.wColorMode = 1;
        // Strategy 0 makes item 1 work on the media records; under strategy 1 it goes by the mode
        // entries.
        d.wQualityMode = 0;
        d.wFavoriteState = 5;
        // Starts from 1, so that the 0 expected after the grayscale item shows a real write.
        d.wColorManagement = 1;
        data->SetSettingItem(1, 0);
        EXPECT_EQ(d.wColorMode, 0) << model;
        EXPECT_EQ(d.wColorManagement, 0) << model;
        EXPECT_EQ(d.dmColor, 1) << model;
        // Colour modes 1 and 2 share the public value: dmColor has only 1 for grayscale and 2 for
        // colour.
        data->SetSettingItem(1, 2);
        EXPECT_EQ(d.wColorMode, 2) << model;
        EXPECT_EQ(d.wColorManagement, std::string(model) == "SYNQUAL.DAT" ? 7 : 0) << model;
        EXPECT_EQ(d.dmColor, 2) << model;
        EXPECT_EQ(d.wFavoriteState, 5) << model;
        EXPECT_EQ(data->CheckSettingsInvariants(), 1) << model;
    }
}

TEST(SettingItems, IcmMethodRequestsUnderTheOverrideBit) {
    EngineWorld w;
    auto data = w.Make();
    ASSERT_TRUE(data);
    DriverDevMode& d = *data->GetDevModeBlock();
    // While bit 0x4000 is set, method 3 is stored as 1, and method 2 is stored unchanged.
    d.dwStateFlags456 |= 0x4000;
    data->SetIcmMethod(3);
    EXPECT_EQ(d.dmICMMethod, 1u);
    data->SetIcmMethod(2);
    EXPECT_EQ(d.dmICMMethod, 2u);
    // Without the bit, method 3 stands as 3. Switching the override on turns it into 1, and
    // switching it off turns it back into 3 and clears the bit.
    d.dwStateFlags456 = 0;
    d.dmICMMethod = 3;
    data->SetIcmOverride(1);
    EXPECT_EQ(d.dmICMMethod, 1u);
    data->SetIcmOverride(0);
    EXPECT_EQ(d.dmICMMethod, 3u);
    EXPECT_FALSE(d.dwStateFlags456 & 0x4000);
}

// Any sequence of items and setters ends and leaves the settings valid; a repeated item
// changes nothing more.
TEST(SettingItems, RandomItemSequencesEndAndKeepTheInvariants) {
    for (const char* model : {"TAV470.DAT", "SYNQUAL.DAT", "SYNMED20.DAT"}) {
        EngineWorld w;
        if (std::string(model) != "TAV470.DAT")
            w.model.files[modeldata::test::kDriverFolder + u"TAV470.DAT"] = modeldata::test::ReadDataSetFile(model);
        auto data = w.Make();
        ASSERT_TRUE(data) << model;
        // The check after each step only says something about that step if the settings were valid
        // before the first one.
        data->EnsureSettingsInvariants();
        ASSERT_EQ(data->CheckSettingsInvariants(), 1) << model;
        // A fixed seed gives every model the same sequence on every run, so the step number in a
        // failure message is enough to find it again.
        std::mt19937 rng(22);
        for (int step = 0; step < 3000; ++step) {
            const auto id = static_cast<std::uint16_t>(rng() % 24);
            // Values run from -2 to 9, so they reach below and above the ranges the items accept.
            // The cast to int comes first to keep the subtraction signed.
            const auto value = static_cast<std::int16_t>(int(rng() % 12) - 2);
            // Operations 3 and 4 both fall to the default case, so about two steps in five set an
            // item. For the others the item number in the failure message was drawn but not used.
            const unsigned op = rng() % 5;
            switch (op) {
            case 0: data->SetQualityMode(static_cast<std::uint16_t>(rng() % 3)); break;
            case 1: data->SetColor(value); break;
            // Media 256 to 260: on the quality model 257 to 259 exist and the two outer ones
            // don't. The remainder keeps the sign of the value, so the second argument runs from
            // -2 to 2.
            case 2: data->SelectMedia(static_cast<std::int32_t>(256 + rng() % 5), value % 3); break;
            default: data->SetSettingItem(id, value); break;
            }
            // An assertion that ends the test, since later steps would build on a block that is
            // already invalid.
            ASSERT_EQ(data->CheckSettingsInvariants(), 1) << model << " step " << step << " item " << id << " value " << value;
            // The colour and quality-level items a second time with the same value change nothing.
            if (op >= 3 && (id == 1 || id == 21 || id == 2)) {
                // A copy of the block, not a reference: the repeated call changes the block in
                // place.
                const DriverDevMode once = *data->GetDevModeBlock();
                data->SetSettingItem(id, value);
                EXPECT_EQ(std::memcmp(&once, data->GetDevModeBlock(), kDevModeSize), 0)
                    << model << " step " << step << " item " << id << " value " << value << " repeated";
            }
        }
    }
}

}  // namespace
}  // namespace kv::driverui::test
