// The merge of a caller's DEVMODE on models that print both sides: the duplex kind its binding
// flags name, the status monitor that keeps manual duplex, the binding margin; the ICM method it
// derives from the colour settings; a trim mode past the model's trim sets; and the built-in
// defaults, which a re-import of the engine's own DEVMODE leaves as they are.
#include <cstring>
#include <functional>

#include "driver/ui/engine/tests/EngineFixture.h"

namespace kv::driverui::test {
namespace {

using modeldata::LoadU32;
using modeldata::StoreU32;

constexpr std::uint32_t kKind2 = 0x4, kKind3 = 0x8;  // model capability word E
constexpr std::uint32_t kManual = 0x400;              // model capability word A: manual duplex
constexpr std::uint32_t kSourceDuplex = 0x100000;
constexpr std::uint32_t kDuplexUnit = 0x80000000u;    // (a flag of the cases: the duplex unit is there)

class MergeDuplex : public EngineTest {
protected:
    void OrWord(std::size_t at, std::uint32_t bits) { StoreU32(&File()[at], LoadU32(&File()[at]) | bits); }
    std::size_t CapsE() { return ModelFileLayout(File()).Dat() + modeldata::dat_header::kCaps4; }
    void Build() {
        data = w.Make();
        ASSERT_TRUE(data);
    }
    // The model's duplex kinds, the sheet source duplex capable or not, then this driver's own
    // DEVMODE on the sheet source with A4 and the duplex fields given.
    // kinds: kManual, kKind2, kKind3, with kDuplexUnit for a printer with the duplex unit.
    DriverDevMode Prepare(std::uint32_t kinds, bool sourceDuplex, const std::function<void()>& patch = {}) {
        File() = original;
        OrWord(ModelFileLayout(File()).Dat() + modeldata::dat_header::kCaps1, kinds & kManual);
        OrWord(CapsE(), kinds & (kKind2 | kKind3));
        if (sourceDuplex) OrWord(ModelFileLayout(File()).Source(2) + 8, kSourceDuplex);  // the sheet feed
        if (patch) patch();
        Build();
        if (HasFatalFailure()) return {};
        // The unit's registry item, written for every case (it outlives the settings object).
        data->SetDuplexUnitInfo((kinds & kDuplexUnit) ? 1 : 0);
        DriverDevMode in = *data->GetDevModeBlock();
        in.wSourceIndex = 2;
        in.dmDefaultSource = 4;
        in.dmPaperSize = 9;
        in.wPaperCode = 9;
        in.dmFields |= kDmDefaultSource | kDmPaperSize | kDmDuplex;
        return in;
    }
    void SetUp() override { original = File(); }
    std::vector<std::uint8_t> original;
};

TEST_F(MergeDuplex, KindOfTheBindingFlags) {
    // statusAnswer 1 with a monitor of kind 2: the utility answer for code 5 is 4 (manual duplex
    // stays); 0: no monitor (answer 1).
    struct Case {
        const char* what;
        std::uint32_t kinds;
        bool sourceDuplex;
        int status;
        std::int16_t duplex;
        std::uint32_t binding;
        std::uint16_t edge;
        std::int16_t wantDuplex;
        std::uint32_t wantBindingMask, wantBinding;
    };
    const Case cases[] = {
        {"manual duplex only, the monitor keeps it", kManual, true, 1, 2, 0, 0, 2, 0x24, 0},
        {"manual duplex only, no monitor: simplex", kManual, true, 0, 2, 0, 0, 1, 0x24, 0},
        {"manual duplex only, a source without duplex", kManual, false, 1, 2, 0, 0, 1, 0x24, 0},
        {"a model without duplex keeps simplex", 0, true, 1, 2, 0, 0, 1, 0x24, 0},
        {"kind 2 with the duplex unit: automatic", kKind2 | kDuplexUnit, true, 0, 2, 0, 0, 2, 0x64, 0x4},
        {"kind 2 with the unit, the caller's duplex already on keeps its kind", kKind2 | kDuplexUnit, true, 1, 2, 0x80, 0, 2, 0x64, 0},
        // The settings being simplex, the caller's automatic kind still comes with its duplex.
        {"kind 2 with the unit, the caller's automatic duplex on stays automatic", kKind2 | kDuplexUnit, true, 0, 2, 0x84, 0, 2, 0x64, 0x4},
        {"kind 2 with the unit, automatic on the short edge", kKind2 | kDuplexUnit, true, 0, 3, 0x84, 0, 3, 0x64, 0x4},
        {"kind 2 without the unit, no monitor: simplex", kKind2, true, 0, 3, 0x4, 0, 1, 0x64, 0},
        {"kind 2 without the unit, the monitor keeps manual duplex", kKind2, true, 1, 3, 0x4, 0, 3, 0x64, 0},
        {"kind 2, the caller asks simplex", kKind2 | kDuplexUnit, true, 1, 1, 0x2E5, 0, 1, 0x2E5, 0},
        {"kind 2, a source without duplex", kKind2 | kDuplexUnit, false, 1, 2, 0x4, 0, 1, 0x2E5, 0},
        {"kind 3 on edge 0", kKind3, true, 0, 2, 0x20, 0, 2, 0x20, 0x20},
        {"kind 3 with its option on edge 0", kKind3, true, 0, 3, 0x60, 0, 3, 0x64, 0x60},
        {"kind 3 on edge 1: simplex", kKind3, true, 0, 2, 0x20, 1, 1, 0x265, 0},
    };
    for (const Case& c : cases) {
        w.engine.statusAnswer = c.status;
        DriverDevMode in = Prepare(c.kinds, c.sourceDuplex);
        in.dmDuplex = c.duplex;
        in.dwBindingFlags = (in.dwBindingFlags & ~0x2E5u) | c.binding;
        in.wBindingEdge = c.edge;
        ASSERT_EQ(data->ImportDevMode(&in, sizeof in), 1) << c.what;
        const DriverDevMode& d = *data->GetDevModeBlock();
        ASSERT_EQ(data->GetSourceIndex(), 2) << c.what;
        EXPECT_EQ(d.dmDuplex, c.wantDuplex) << c.what;
        EXPECT_EQ(d.dwBindingFlags & c.wantBindingMask, c.wantBinding) << c.what;
        EXPECT_EQ((d.dwBindingFlags & 0x80) != 0, c.wantDuplex != 1) << c.what;
        EXPECT_EQ(data->CheckSettingsInvariants(), 1) << c.what;
    }
}

TEST_F(MergeDuplex, AKindThePaperForbidsIsNotKept) {
    // A4 forbids kind 2 (paper flag 0x10): no automatic duplex; without a monitor, simplex.
    w.engine.statusAnswer = 0;
    DriverDevMode in = Prepare(kKind2 | kDuplexUnit, true, [&] {
        for (std::uint16_t p = 0; p < 5; ++p) {
            const std::size_t at = ModelFileLayout(File()).Paper(p);
            if (modeldata::LoadU16(&File()[at]) == 9) OrWord(at + 0x14, 0x10);
        }
    });
    ASSERT_EQ(data->PaperAllowsDuplexKind(static_cast<std::uint16_t>(data->FindModelPaperByCode(9)), 2), 0);
    in.dmDuplex = 2;
    in.dwBindingFlags &= ~0x2E5u;
    ASSERT_EQ(data->ImportDevMode(&in, sizeof in), 1);
    EXPECT_EQ(data->GetDevModeBlock()->dmDuplex, 1);
}

TEST_F(MergeDuplex, BindingMarginComesAlongWithinItsRange) {
    w.engine.statusAnswer = 0;
    for (std::uint16_t margin : {std::uint16_t{40}, std::uint16_t{0}, std::uint16_t{60000}}) {
        DriverDevMode in = Prepare(kKind2 | kDuplexUnit, true);
        in.dmDuplex = 2;
        in.dwBindingFlags &= ~0x2E5u;
        in.wBindingMargin = margin;
        ASSERT_EQ(data->ImportDevMode(&in, sizeof in), 1);
        ASSERT_EQ(data->GetDevModeBlock()->dmDuplex, 2) << margin;
        std::uint16_t range[2] = {};
        data->GetDuplexMarginRangeForUnit(range);
        ASSERT_LE(range[0], range[1]);
        const std::uint16_t want = margin < range[0] ? range[0] : margin > range[1] ? range[1] : margin;
        EXPECT_EQ(data->GetDevModeBlock()->wBindingMargin, want) << margin;
    }
}

TEST_F(MergeDuplex, SettingsApiMergeKeepsManualDuplexUnlessTheMonitorSettingIsOne) {
    for (std::uint32_t setting : {0u, 1u}) {
        DriverDevMode in = Prepare(kKind2, true);  // no duplex unit: manual duplex
        const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(setting), 0, 0, 0};
        w.engine.printerData[{kPrinterHandle, u"STMSetting"}] = {4, std::vector<std::uint8_t>(bytes, bytes + 4)};
        in.dmDuplex = 2;
        in.dwBindingFlags &= ~0x2E5u;
        ASSERT_EQ(data->MergeDevMode(&in, sizeof in, kPrinterHandle), 1);
        EXPECT_EQ(data->GetDevModeBlock()->dmDuplex, setting == 1 ? 1 : 2) << setting;
    }
}

// The ICM method and the trim mode --------------------------------------------------------------

TEST_F(MergeDuplex, IcmMethodFollowsTheColourSettingsWhenTheCallerNamesIt) {
    ASSERT_NO_FATAL_FAILURE(Build());
    struct Case { std::uint32_t fields; std::uint16_t management; std::uint32_t icmMode, given, want; bool override; };
    const Case cases[] = {
        {kDmIcmMethod, 1, 1, 4, 2, false},   // host ICM
        {kDmIcmMethod, 0, 0, 2, 3, false},   // colour controls: the driver
        {kDmIcmMethod, 0, 0, 2, 1, true},    // the override stores 1 for the driver
        {kDmIcmMethod, 0, 0, 4, 3, false},   // the device's ICM is none of this driver's: the driver
        {kDmIcmMethod, 0, 0, 1, 3, false},   // the method follows the colour settings, not the field
        // Not named: the method follows the colour settings this driver's private part brought
        // (it stayed as it was, and importing the result again then changed it).
        {0, 1, 1, 4, 2, false},
        {0, 0, 0, 2, 3, false},
    };
    for (const Case& c : cases) {
        data->SetBits(CData::Bits::State456, 0x4000, c.override ? 1 : 0);
        DriverDevMode in = *data->GetDevModeBlock();
        in.dmFields = (in.dmFields & ~kDmIcmMethod) | c.fields;
        in.dmICMMethod = c.given;
        in.wColorManagement = c.management;
        in.dwIcmMode = c.icmMode;
        in.dwStateFlags456 = data->GetDevModeBlock()->dwStateFlags456;
        ASSERT_EQ(data->ImportDevMode(&in, sizeof in), 1);
        EXPECT_EQ(data->GetDevModeBlock()->dmICMMethod, c.want) << c.fields << "/" << c.management << "/" << c.override;
    }
}

TEST_F(MergeDuplex, TrimModePastTheModelsTrimSetsOnARoll) {
    // Trimming on the KV470 (model capability A 0x8000): two trim-margin sets, so modes 0 and 1.
    OrWord(ModelFileLayout(File()).Dat() + modeldata::dat_header::kCaps1, 0x8000);
    ASSERT_NO_FATAL_FAILURE(Build());
    std::uint32_t trims = 0;
    ASSERT_TRUE(data->GetTrimCount(&trims));
    ASSERT_EQ(trims, 2u);
    for (std::uint16_t mode : {std::uint16_t{1}, std::uint16_t{2}, std::uint16_t{7}}) {
        DriverDevMode in = *data->GetDevModeBlock();
        in.wSourceIndex = 0;
        in.dmDefaultSource = 257;
        in.dmFields |= kDmDefaultSource;
        in.wTrimMode = mode;
        ASSERT_EQ(data->ImportDevMode(&in, sizeof in), 1);
        ASSERT_EQ(data->GetSourceIndex(), 0);
        // Past the sets: the paper's default trim mode (0 for the KV470 papers).
        EXPECT_EQ(data->GetTrimMode(), mode < trims ? mode : 0) << mode;
        EXPECT_LT(data->GetTrimMode(), trims) << mode;
    }
}

// The defaults ------------------------------------------------------------------------------------

TEST_F(MergeDuplex, DefaultsAreWhatAReImportLeaves) {
    // The duplex dependency bit (0x2 of dwLayoutFlags884): the KV470 papers allow it (hint 1).
    // (Models that print both sides are left out: the duplex step of an import updates the page
    // layout, which takes the media's resolution where the defaults keep 360 dpi.)
    struct Case { const char* what; std::uint32_t capsA, capsE; std::uint8_t hint; bool bit2; };
    const Case cases[] = {
        {"KV470", 0, 0, 1, true},
        {"papers that forbid it", 0, 0, 2, false},
        {"papers that forbid it on a borderless model", 0x800000, 0, 2, true},
    };
    for (const Case& c : cases) {
        File() = original;
        OrWord(ModelFileLayout(File()).Dat() + modeldata::dat_header::kCaps1, c.capsA);
        OrWord(CapsE(), c.capsE);
        for (std::uint16_t p = 0; p < 5; ++p) File()[ModelFileLayout(File()).Paper(p) + 0x2E] = c.hint;
        ASSERT_NO_FATAL_FAILURE(Build());
        const DriverDevMode defaults = *data->GetDevModeBlock();
        EXPECT_EQ(defaults.dmICMMethod, 3u) << c.what << ": colour controls print with the driver's ICM";
        EXPECT_EQ((defaults.dwLayoutFlags884 & 0x2) != 0, c.bit2) << c.what;
        ASSERT_EQ(data->ImportDevMode(&defaults, sizeof defaults), 1) << c.what;
        const auto* after = reinterpret_cast<const std::uint8_t*>(data->GetDevModeBlock());
        const auto* before = reinterpret_cast<const std::uint8_t*>(&defaults);
        std::size_t first = 0;
        while (first < sizeof defaults && after[first] == before[first]) ++first;
        EXPECT_EQ(first, sizeof defaults) << c.what << ": the first byte a re-import changed";
        EXPECT_EQ(data->GetDevModeBlock()->dmICMMethod, defaults.dmICMMethod) << c.what;
        EXPECT_EQ(data->GetDevModeBlock()->dwLayoutFlags884, defaults.dwLayoutFlags884) << c.what;
    }
}

}  // namespace
}  // namespace kv::driverui::test
