// Gamma and colour context on the KV470 model (capability word E bits 0x100 and 0x80: base gamma
// 220, the media-quality records' default gamma words; no five-value list): the context by colour
// setting, the defaults, the offered values and their states, the effective gamma, and a
// favourite as the source. The rules the records' words replace run on the KV470 without those
// two bits.
#include <algorithm>
#include <cstring>

#include "driver/ui/engine/tests/EngineFixture.h"

namespace kv::driverui::test {
namespace {

constexpr std::uint32_t kSixColourHeads = 0x100, kRecordsGamma = 0x80;   // capability word E

// The KV470's model file with bits of capability word E cleared.
void ClearCapsE(EngineWorld& w, std::uint32_t bits) {
    auto& file = w.model.files[modeldata::test::kDriverFolder + u"TAV470.DAT"];
    const std::size_t at = ModelFileLayout(file).Dat() + modeldata::dat_header::kCaps4;
    modeldata::StoreU32(&file[at], modeldata::LoadU32(&file[at]) & ~bits);
}

// The fixture's photo paper (media 257, mode 2) under a colour setting, colour management and
// colour mode.
void SetColour(DriverDevMode& d, std::int16_t setting, std::uint16_t management, std::uint16_t mode) {
    d.dwMediaId = 257;
    d.wMediaModeId = 2;
    d.wColorMode = setting;
    d.wColorManagement = management;
    d.wColorControlMode = mode;
}

class Gamma : public EngineTest {
protected:
    void SetUp() override {
        data = w.Make();
        ASSERT_TRUE(data);
        D().dwMediaId = 257;
        D().wMediaModeId = 2;
    }
};

// The records' words: 1.5 in colour and grayscale under every colour management and mode (the
// modes the records do not offer too), 2.2 in colour setting 2; the fixed flag is the context's.
TEST_F(Gamma, DefaultsAreTheRecordsWords) {
    ASSERT_EQ(data->TestModelCapsE(kSixColourHeads), 1);
    ASSERT_EQ(data->TestModelCapsE(kRecordsGamma), 1);
    const std::uint16_t selectable[] = {1, 2, 4, 10};
    for (std::int16_t setting : {0, 1, 2})
        for (std::uint16_t management : {0, 1, 2, 3, 4, 6, 7})
            for (std::uint16_t mode : {0, 1, 2, 3, 4, 5, 6, 10, 11, 14}) {
                D().wColorMode = setting;
                D().wColorManagement = management;
                D().wColorControlMode = mode;
                const bool offered = std::find(std::begin(selectable), std::end(selectable), mode) != std::end(selectable);
                int fixed = -1;
                EXPECT_EQ(data->GetDefaultGamma(&fixed, 0, -1), setting == 2 ? 220 : 150)
                    << setting << "/" << management << "/" << mode;
                EXPECT_EQ(fixed, setting == 1 && (management != 0 || !offered) ? 1 : 0) << setting << "/" << management << "/" << mode;
            }
    // No context: the base value of the six-colour heads, fixed, and no gamma control.
    D().wColorMode = 7;
    int fixed = 0;
    EXPECT_EQ(data->GetDefaultGamma(&fixed, 0, -1), 220) << "no context: the base value";
    EXPECT_EQ(fixed, 1);
    EXPECT_EQ(data->IsGammaModeAvailable(0, -1), 0);
}

// Without the records' words (bit 0x80) the colour setting and colour management decide: the
// base value 150, 220 under colour management 3 and in colour setting 2, 180 for colour mode 6.
// The six-colour heads' bit alone makes 220 the base value, and so the default of every context
// that has no word of its own.
TEST(GammaWithoutTheRecordsWords, TheColourSettingAndManagementDecide) {
    struct Case { std::int16_t setting; std::uint16_t management, mode; std::uint16_t gamma, headsOnly; int fixed; };
    for (Case c : {Case{1, 0, 1, 150, 220, 0}, Case{1, 3, 1, 220, 220, 1}, Case{1, 0, 6, 180, 180, 1}, Case{1, 2, 1, 150, 220, 1},
                   Case{1, 4, 3, 150, 220, 1}, Case{0, 0, 1, 150, 220, 0}, Case{2, 0, 1, 220, 220, 0}}) {
        for (const bool heads : {false, true}) {
            EngineWorld w;
            ClearCapsE(w, heads ? kRecordsGamma : kRecordsGamma | kSixColourHeads);
            auto data = w.Make();
            ASSERT_TRUE(data);
            DriverDevMode& d = *data->GetDevModeBlock();
            SetColour(d, c.setting, c.management, c.mode);
            int fixed = -1;
            EXPECT_EQ(data->GetDefaultGamma(&fixed, 0, -1), heads ? c.headsOnly : c.gamma)
                << c.setting << "/" << c.management << "/" << c.mode << (heads ? " heads only" : "");
            EXPECT_EQ(fixed, c.fixed) << c.setting << "/" << c.management << "/" << c.mode;
            d.wColorMode = 7;
            EXPECT_EQ(data->GetDefaultGamma(&fixed, 0, -1), heads ? 220 : 150) << "no context";
        }
    }
}

// A user's roads through the settings items on the KV470 as shipped and on the KV470 without the
// two bits: colour, grayscale and colour setting 2, each colour management the KV470 offers, the
// colour controls' modes. Every step ends at the same default and effective gamma on both, the
// one the colour is made at: 1.5, 2.2 in colour setting 2.
TEST(GammaOnTheRoads, TheHeadsAndTheRecordsWordsKeepEveryDefault) {
    EngineWorld shipped, without;
    ClearCapsE(without, kSixColourHeads | kRecordsGamma);
    auto a = shipped.Make();
    auto b = without.Make();
    ASSERT_TRUE(a && b);
    struct Step { const char* name; std::uint16_t item; std::int16_t value; std::uint16_t gamma; };
    const Step steps[] = {
        {"a new queue", 0, 0, 150},
        {"sRGB", 12, 1, 150}, {"Adobe RGB", 12, 10, 150}, {"Vivid", 12, 2, 150}, {"Photo-realistic", 12, 4, 150},
        {"No Color Adjustment", 7, 4, 150}, {"ICM", 7, 1, 150}, {"automatic photo correction", 7, 2, 150},
        {"the colour controls again", 7, 0, 150},
        {"grayscale", 1, 0, 150}, {"colour setting 2", 1, 2, 220}, {"colour", 1, 1, 150},
        {"No Color Adjustment in colour", 7, 4, 150}, {"grayscale from there", 1, 0, 150},
    };
    for (const Step& s : steps) {
        for (CData* d : {a.get(), b.get()}) {
            if (s.item != 0) d->SetSettingItem(s.item, s.value);
            d->SelectDefaultGamma();
        }
        const DriverDevMode& da = *a->GetDevModeBlock();
        const DriverDevMode& db = *b->GetDevModeBlock();
        ASSERT_EQ(da.wColorMode, db.wColorMode) << s.name;
        ASSERT_EQ(da.wColorManagement, db.wColorManagement) << s.name;
        ASSERT_EQ(da.wColorControlMode, db.wColorControlMode) << s.name;
        int fa = -1, fb = -1;
        EXPECT_EQ(a->GetDefaultGamma(&fa, 0, -1), s.gamma) << s.name << " " << da.wColorMode << "/" << da.wColorManagement << "/"
                                                           << da.wColorControlMode;
        EXPECT_EQ(b->GetDefaultGamma(&fb, 0, -1), s.gamma) << s.name;
        EXPECT_EQ(fa, fb) << s.name;
        EXPECT_EQ(a->GetGamma(0, 0, -1), b->GetGamma(0, 0, -1)) << s.name;
        EXPECT_EQ(a->GetGamma(0, 0, -1), s.gamma) << s.name;
    }
}

TEST_F(Gamma, OfferedValuesAndTheirStates) {
    D().wColorMode = 1;
    D().wColorManagement = 0;
    D().wColorControlMode = 1;  // selectable in the data set's sub-blocks
    std::uint32_t n = 0;
    const std::uint16_t* values = nullptr;
    int five = -1;
    ASSERT_EQ(data->GetGammaChoices(&n, &values, &five, 0, -1), 1);
    ASSERT_EQ(n, 3u);
    EXPECT_EQ(values[0], 150);
    EXPECT_EQ(values[2], 220);
    EXPECT_EQ(five, 0);
    CData::GammaChoiceState states[3] = {};
    ASSERT_EQ(data->GetGammaChoiceStates(&n, states), 1);
    EXPECT_EQ(states[0].enabled, 1u) << "150 is the KV470's default, so it may be chosen";
    EXPECT_EQ(states[1].enabled, 1u);
    EXPECT_EQ(states[2].enabled, 1u);
    // Under ICM only the default is enabled: the KV470's 150.
    D().wColorManagement = 1;
    data->GetGammaChoiceStates(&n, states);
    EXPECT_EQ(states[0].enabled, 1u) << "the default alone";
    EXPECT_EQ(states[1].enabled, 0u);
    EXPECT_EQ(states[2].enabled, 0u);
    // Colour setting 2 without the five-value capability: no values.
    D().wColorMode = 2;
    ASSERT_EQ(data->GetGammaChoices(&n, &values, &five, 0, -1), 1);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(data->GetGamma(0, 0, -1), 220) << "the default of colour setting 2";
}

// On a model whose default is not 1.5, 1.5 of the three-value list is never a choice: model
// capability word A bit 64 makes 1.8 the default, word E bit 256 2.2 (the KV470 without its
// records' default gamma words, bit 128, and with one of the two bits).
TEST(GammaOfOtherModels, OneAndAHalfIsAChoiceOnlyAsTheDefault) {
    struct Case { std::size_t caps; std::uint32_t bit; std::uint16_t management; std::uint16_t def; int enabled[3]; };
    for (Case c : {Case{modeldata::dat_header::kCaps1, 64, 0, 180, {0, 1, 1}},
                   Case{modeldata::dat_header::kCaps1, 64, 1, 180, {0, 1, 0}},
                   Case{modeldata::dat_header::kCaps4, 256, 0, 220, {0, 1, 1}},
                   Case{modeldata::dat_header::kCaps4, 256, 1, 220, {0, 0, 1}}}) {
        EngineWorld w;
        ClearCapsE(w, kSixColourHeads | kRecordsGamma);
        auto& file = w.model.files[modeldata::test::kDriverFolder + u"TAV470.DAT"];
        const std::size_t at = ModelFileLayout(file).Dat() + c.caps;
        modeldata::StoreU32(&file[at], modeldata::LoadU32(&file[at]) | c.bit);
        auto data = w.Make();
        ASSERT_TRUE(data);
        DriverDevMode& d = *data->GetDevModeBlock();
        d.wColorMode = 1;
        d.wColorManagement = c.management;
        d.wColorControlMode = 1;
        int fixed = -1;
        EXPECT_EQ(data->GetDefaultGamma(&fixed, 0, -1), c.def);
        std::uint32_t n = 0;
        CData::GammaChoiceState states[3] = {};
        ASSERT_EQ(data->GetGammaChoiceStates(&n, states), 1);
        ASSERT_EQ(n, 3u);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(states[i].enabled, static_cast<std::uint32_t>(c.enabled[i]))
                << "default " << c.def << " management " << c.management << " value " << states[i].value;
    }
}

TEST_F(Gamma, EffectiveGamma) {
    D().wColorMode = 1;
    D().wColorManagement = 0;
    D().wColorControlMode = 1;
    struct Case { std::uint16_t stored; int keep; std::uint16_t effective; };
    for (Case c : {Case{180, 0, 180}, Case{220, 0, 220}, Case{150, 1, 150}, Case{150, 0, 150}, Case{170, 1, 150}}) {
        D().wGamma = c.stored;
        EXPECT_EQ(data->GetGamma(c.keep, 0, -1), c.effective) << c.stored << " keep " << c.keep;
    }
    // Fixed context (ICM): a stored value other than the default counts only when kept.
    D().wColorManagement = 1;
    D().wGamma = 180;
    EXPECT_EQ(data->GetGamma(0, 0, -1), 150);
    EXPECT_EQ(data->GetGamma(1, 0, -1), 180);
}

TEST_F(Gamma, AFavouriteIsASourceOfItsOwn) {
    DriverDevMode fav = D();
    fav.wColorMode = 2;
    std::uint32_t code = 0;
    std::vector<std::uint8_t> record(2064, 0);  // a favourite record begins with its DEVMODE
    std::memcpy(record.data(), &fav, sizeof fav);
    ASSERT_EQ(data->AddFavorite(u"Grey", u"", record.data(), &code, 0), 1);
    const int index = data->FindFavoriteByName(u"Grey");
    ASSERT_GE(index, 0);
    D().wColorMode = 1;
    int fixed = -1;
    EXPECT_EQ(data->GetDefaultGamma(&fixed, 1, index), 220) << "the favourite's colour setting 2";
    EXPECT_EQ(data->GetDefaultGamma(&fixed, 0, -1), 150) << "the current settings' colour setting 1";
    EXPECT_EQ(data->GetDefaultGamma(&fixed, 1, index + 5), 220) << "a missing favourite: the base value";
    EXPECT_EQ(fixed, 1);
    EXPECT_EQ(data->IsGammaModeAvailable(1, index + 5), 0) << "and no gamma to show for it";
    EXPECT_EQ(data->GetDefaultGamma(&fixed, 2, 0), 220) << "an unknown source";
}

TEST(GammaDefaultSelection, ThroughTheSettingItem) {
    struct Case { bool recordsWords; std::int16_t setting; std::uint16_t management, mode; std::uint16_t expected; };
    // Without the records' words colour setting 1 under colour management 3 defaults to 220, with
    // colour mode 6 to 180; the KV470's records give 150 there. Colour setting 2 defaults to 220
    // with no list of its own on this model (the gamma stays), setting 1 with management 0 to 150.
    for (Case c : {Case{false, 1, 3, 1, 220}, Case{false, 1, 0, 6, 180}, Case{true, 1, 3, 1, 150}, Case{true, 1, 0, 6, 150},
                   Case{true, 1, 0, 1, 150}, Case{true, 2, 0, 1, 77}}) {
        EngineWorld w;
        if (!c.recordsWords) ClearCapsE(w, kSixColourHeads | kRecordsGamma);
        auto data = w.Make();
        ASSERT_TRUE(data);
        DriverDevMode& d = *data->GetDevModeBlock();
        SetColour(d, c.setting, c.management, c.mode);
        d.wGamma = 77;
        data->SelectDefaultGamma();
        EXPECT_EQ(d.wGamma, c.expected) << c.recordsWords << " " << c.setting << "/" << c.management << "/" << c.mode;
    }
}

}  // namespace
}  // namespace kv::driverui::test
