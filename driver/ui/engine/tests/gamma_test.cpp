// Gamma and colour context on the KV470 model (base gamma 150, no five-value list, no media
// gamma words): the context by colour setting, the defaults, the offered values and their
// states, the effective gamma, and a favourite as the source.
#include <cstring>

#include "driver/ui/engine/tests/EngineFixture.h"

namespace kv::driverui::test {
namespace {

class Gamma : public ::testing::Test {
protected:
    void SetUp() override {
        data = w.Make();
        ASSERT_TRUE(data);
        D().dwMediaId = 257;
        D().wMediaModeId = 2;
    }
    DriverDevMode& D() { return *data->GetDevModeBlock(); }
    EngineWorld w;
    std::unique_ptr<CData> data;
};

TEST_F(Gamma, DefaultsByColourSettingAndModes) {
    struct Case { std::int16_t setting; std::uint16_t management, mode; std::uint16_t gamma; int fixed; };
    for (Case c : {Case{1, 0, 1, 150, 0}, Case{1, 3, 1, 220, 1}, Case{1, 0, 6, 180, 1}, Case{1, 2, 1, 150, 1},
                   Case{0, 0, 1, 150, 0}, Case{2, 0, 1, 220, 0}}) {
        D().wColorMode = c.setting;
        D().wColorManagement = c.management;
        D().wColorControlMode = c.mode;
        int fixed = -1;
        EXPECT_EQ(data->GetDefaultGamma(&fixed, 0, -1), c.gamma) << c.setting << "/" << c.management << "/" << c.mode;
        EXPECT_EQ(fixed, c.fixed) << c.setting << "/" << c.management << "/" << c.mode;
    }
    D().wColorMode = 7;
    int fixed = 0;
    EXPECT_EQ(data->GetDefaultGamma(&fixed, 0, -1), 150) << "no context: the base value";
    EXPECT_EQ(fixed, 1);
    EXPECT_EQ(data->IsGammaModeAvailable(0, -1), 0);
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
// capability word A bit 64 makes 1.8 the default, word E bit 256 2.2.
TEST(GammaOfOtherModels, OneAndAHalfIsAChoiceOnlyAsTheDefault) {
    struct Case { std::size_t caps; std::uint32_t bit; std::uint16_t management; std::uint16_t def; int enabled[3]; };
    for (Case c : {Case{modeldata::dat_header::kCaps1, 64, 0, 180, {0, 1, 1}},
                   Case{modeldata::dat_header::kCaps1, 64, 1, 180, {0, 1, 0}},
                   Case{modeldata::dat_header::kCaps4, 256, 0, 220, {0, 1, 1}},
                   Case{modeldata::dat_header::kCaps4, 256, 1, 220, {0, 0, 1}}}) {
        EngineWorld w;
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
    EXPECT_EQ(data->GetDefaultGamma(&fixed, 1, index + 5), 150) << "a missing favourite: the base value";
    EXPECT_EQ(data->GetDefaultGamma(&fixed, 2, 0), 150) << "an unknown source";
}

TEST_F(Gamma, DefaultSelectedThroughTheSettingItem) {
    struct Case { std::int16_t setting; std::uint16_t management, mode; std::uint16_t expected; };
    // Colour setting 1 under colour management 3 defaults to 220, setting 2 to 220 with no list of
    // its own on this model (the gamma stays), setting 1 with management 0 to 150.
    for (Case c : {Case{1, 3, 1, 220}, Case{1, 0, 6, 180}, Case{1, 0, 1, 150}, Case{2, 0, 1, 77}}) {
        D().wColorMode = c.setting;
        D().wColorManagement = c.management;
        D().wColorControlMode = c.mode;
        D().wGamma = 77;
        data->SelectDefaultGamma();
        EXPECT_EQ(D().wGamma, c.expected) << c.setting << "/" << c.management << "/" << c.mode;
    }
}

}  // namespace
}  // namespace kv::driverui::test
