// Applying a caller's settings record through the instance over the KV470 printer in memory:
// values taken and shown back, values refused, and the all-or-nothing rule: any failed record
// leaves the settings record, the range record and the DEVMODE byte for byte as they were.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

#include "driver/ui/api/YotInstance.h"
#include "driver/ui/api/tests/MemoryYotHost.h"
#include "platform/clock.h"

namespace kv::driverui::test {
namespace {

class ApplyItems : public ::testing::Test {
protected:
    void SetUp() override {
        YOT_PRINTERTYPEW type{};
        ASSERT_EQ(inst_.PrinterSpecifiesW(&type, u"KV470"), 0);
    }
    YotSettingsW Data() {
        YotSettingsW s{};
        EXPECT_EQ(inst_.GetDataW(nullptr, &s), 0);
        return s;
    }
    std::vector<std::uint8_t> DevMode() {
        const auto* b = reinterpret_cast<const std::uint8_t*>(inst_.Wrapper()->Data()->GetDevModeBlock());
        return std::vector<std::uint8_t>(b, b + kDevModeSize);
    }
    std::unique_ptr<YotRangeW> Range() {
        auto r = std::make_unique<YotRangeW>();
        EXPECT_EQ(inst_.GetRangeW(r.get()), 0);
        return r;
    }
    // A record with nothing marked but the given items.
    static YotSettingsW Mark(std::initializer_list<std::pair<std::int32_t, std::int32_t>> items) {
        YotSettingsW s{};
        for (YotItem& slot : s.stItem) slot.lValue = -1;
        for (auto [item, value] : items) {
            s.stItem[YotSettingsSlot(item)].lValue = value;
            s.stItem[YotSettingsSlot(item)].lSetFlag = 1;
        }
        return s;
    }
    static std::int32_t V(const YotSettingsW& s, std::int32_t item) { return s.stItem[YotSettingsSlot(item)].lValue; }
    MemoryYotHost host_;
    platform::ManualClock clock_;
    platform::ScopedClock scoped_{clock_};
    YotInstance inst_{host_, 2600};
};

TEST_F(ApplyItems, ValuesAreTakenAndShownBack) {
    char16_t alert[1024] = {u'x'};
    YotSettingsW s = Mark({{6, 7}, {7, 2}});
    ASSERT_EQ(inst_.SetDataW(alert, &s), 0);
    EXPECT_EQ(alert[0], 0);
    const YotSettingsW now = Data();
    EXPECT_EQ(V(now, 6), 7);
    EXPECT_EQ(V(now, 7), 2);
    const DriverDevMode& d = *inst_.Wrapper()->Data()->GetDevModeBlock();
    EXPECT_EQ(d.dmCopies, 7);
    EXPECT_EQ(d.dmOrientation, 2);
    for (const YotItem& slot : now.stItem) EXPECT_EQ(slot.lSetFlag, 0);

    // The roll source: item 1 follows, and the DEVMODE names it.
    s = Mark({{1, 257}});
    ASSERT_EQ(inst_.SetDataW(nullptr, &s), 0);
    EXPECT_EQ(V(Data(), 1), 257);
    EXPECT_EQ(d.dmDefaultSource, 257);
    // The ANSI record.
    YotSettingsA a{};
    YotSettingsW w = Mark({{6, 9999}});
    SettingsToAnsi(w, a);
    ASSERT_EQ(inst_.SetDataA(nullptr, &a), 0);
    EXPECT_EQ(V(Data(), 6), 9999);
}

// Item 2 with the user-defined size (256) and its size in the slot (height, width): the printer
// takes that size; the same page with another size is a change; a size outside the source's
// limits is refused and changes nothing.
TEST_F(ApplyItems, AUserDefinedPageTakesTheSizeOfItsSlot) {
    YotSettingsW s = Mark({{4, 1}});  // the roll with margins
    ASSERT_EQ(inst_.SetDataW(nullptr, &s), 0);
    const DriverDevMode& d = *inst_.Wrapper()->Data()->GetDevModeBlock();
    struct Case {
        std::int32_t height, width, result;
        std::int16_t length;  // dmPaperLength after the record
    };
    const Case cases[] = {{1270, 2100, 0, 1270}, {2970, 2100, 0, 2970}, {1000, 2100, YOTERROR_INVALIDARG, 2970}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const auto before = DevMode();
        s = Mark({{2, 256}});
        s.stItem[YotSettingsSlot(2)].stPaperSize = YotPaperSize{c.height, c.width};
        EXPECT_EQ(inst_.SetDataW(nullptr, &s), c.result);
        if (c.result != 0) {
            EXPECT_EQ(DevMode(), before) << "a refused size changes nothing";
            continue;
        }
        EXPECT_EQ(d.dmPaperSize, 256);
        EXPECT_EQ(d.dmPaperLength, c.length);
        EXPECT_EQ(d.dmPaperWidth, c.width);
        EXPECT_EQ(V(Data(), 2), 256);
    }
}

TEST_F(ApplyItems, AMarkedSlotWithoutValueChangesNothingAndSucceeds) {
    const auto before = DevMode();
    YotSettingsW s = Mark({{6, -1}});
    EXPECT_EQ(inst_.SetDataW(nullptr, &s), 0);
    EXPECT_EQ(DevMode(), before);
}

TEST_F(ApplyItems, RefusedRecordsLeaveEverythingAsItWas) {
    struct Case {
        const char* what;
        YotSettingsW record;
    };
    const Case cases[] = {
        {"nothing marked", Mark({})},
        {"no copies", Mark({{6, 0}})},
        {"too many copies", Mark({{6, 10000}})},
        {"unknown source", Mark({{1, 999}})},
        {"valid copies, unknown media", Mark({{6, 8}, {9, 0x7FFFFFF}})},
        {"valid orientation, unknown paper", Mark({{7, 2}, {2, 4242}})},
        {"orientation 3", Mark({{7, 3}})},
    };
    const auto devMode = DevMode();
    const YotSettingsW settings = Data();
    Range();  // the change marks handed out once
    const auto range = Range();
    for (const Case& c : cases) {
        EXPECT_EQ(inst_.SetDataW(nullptr, &c.record), YOTERROR_INVALIDARG) << c.what;
        EXPECT_EQ(DevMode(), devMode) << c.what;
        const YotSettingsW now = Data();
        EXPECT_EQ(std::memcmp(&now, &settings, sizeof now), 0) << c.what;
        const auto r = Range();
        EXPECT_EQ(std::memcmp(r.get(), range.get(), sizeof(YotRangeW)), 0) << c.what;
    }
    EXPECT_EQ(inst_.SetDataW(nullptr, nullptr), YOTERROR_INVALIDARG);
}

// Arbitrary caller records: whatever fails leaves the records and the DEVMODE byte-identical.
TEST_F(ApplyItems, AnyFailedRecordRestoresEverything) {
    std::mt19937 random(470);
    const std::int32_t items[] = {1, 2, 4, 6, 7, 8, 9, 19};
    const std::int32_t values[] = {-1, 0, 1, 2, 3, 4, 9, 256, 257, 999, 10000, -5};
    int failed = 0;
    for (int round = 0; round < 150; ++round) {
        YotSettingsW s{};
        for (YotItem& slot : s.stItem) slot.lValue = -1;
        for (std::int32_t item : items)
            if (random() % 3 == 0) {
                YotItem& slot = s.stItem[YotSettingsSlot(item)];
                slot.lSetFlag = 1;
                slot.lValue = values[random() % std::size(values)];
                slot.lKeepFlag = static_cast<std::int32_t>(random() % 2);
            }
        const auto devMode = DevMode();
        const YotSettingsW settings = Data();
        Range();  // the change marks handed out: the instance's are clear now
        const auto rangeBefore = Range();
        const std::int32_t rc = inst_.SetDataW(nullptr, &s);
        if (rc == 0) continue;
        ++failed;
        ASSERT_EQ(DevMode(), devMode) << round;
        const YotSettingsW now = Data();
        ASSERT_EQ(std::memcmp(&now, &settings, sizeof now), 0) << round;
        const auto r = Range();
        ASSERT_EQ(std::memcmp(r.get(), rangeBefore.get(), sizeof(YotRangeW)), 0) << round;
    }
    EXPECT_GT(failed, 20);
}

}  // namespace
}  // namespace kv::driverui::test

namespace kv::driverui::test {
namespace {

TEST_F(ApplyItems, PrintDialogTakesTheUsersChoiceOrNothing) {
    std::int32_t result = 0;
    // Confirmed with a change: taken over, the records follow.
    host_.dialogChange = [](DriverDevMode& d) { d.dmCopies = 11; };
    host_.dialogAnswer = 1;
    ASSERT_EQ(inst_.PrintDialog(&result), 0);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(V(Data(), 6), 11);
    // Cancelled: the DEVMODE stays as it was.
    const auto before = DevMode();
    host_.dialogChange = nullptr;
    host_.dialogAnswer = 2;
    ASSERT_EQ(inst_.PrintDialog(&result), 0);
    EXPECT_EQ(result, 2);
    EXPECT_EQ(DevMode(), before);
    // A failing dialog: 10, nothing changed.
    host_.dialogChange = [](DriverDevMode& d) { d.dmCopies = 12; };
    host_.dialogAnswer = -1;
    EXPECT_EQ(inst_.PrintDialog(&result), YOTERROR_PRINTER);
    EXPECT_EQ(result, 2);
    EXPECT_EQ(DevMode(), before);
    // A DEVMODE the dialog spoilt is refused.
    host_.dialogChange = [](DriverDevMode& d) { d.dmDriverExtra = 12; };
    host_.dialogAnswer = 1;
    EXPECT_EQ(inst_.PrintDialog(&result), YOTERROR_PRINTER);
    EXPECT_EQ(DevMode(), before);
    EXPECT_EQ(inst_.PrintDialog(nullptr), YOTERROR_INVALIDARG);
    EXPECT_EQ(host_.dialogs, 4);
}

// The dialog opens the sheet on its first page; the marker is gone afterwards, and the values
// the caller keeps are written again over the user's choice.
std::uint32_t g_markerSeen = 0;

TEST_F(ApplyItems, PrintDialogStartsOnTheFirstPageAndKeepsHeldValues) {
    YotSettingsW s = Mark({{6, 4}});
    s.stItem[YotSettingsSlot(6)].lKeepFlag = 1;
    ASSERT_EQ(inst_.SetDataW(nullptr, &s), 0);
    host_.dialogChange = [](DriverDevMode& d) {
        g_markerSeen = d.dwStartPageMarker;
        d.dmCopies = 9;
        d.dmOrientation = 2;
    };
    host_.dialogAnswer = 1;
    std::int32_t result = 0;
    ASSERT_EQ(inst_.PrintDialog(&result), 0);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(g_markerSeen, 0x51594253u);  // 'QYBS'
    const DriverDevMode& d = *inst_.Wrapper()->Data()->GetDevModeBlock();
    EXPECT_EQ(d.dwStartPageMarker, 0u);
    EXPECT_EQ(d.dmCopies, 4);
    EXPECT_EQ(V(Data(), 6), 4);
    EXPECT_EQ(V(Data(), 7), 2);
}

// A source with roll-paper options (capability 0x4000, options 1 and 2): choosing it sets item 18
// to 1 unless the caller has given the roll option in a record (item 19 marked); a sheet source
// leaves item 18 alone.
TEST(RollOption, ChoosingARollSourceWithOptionsSetsItem18) {
    struct Case {
        const char* name;
        bool rollOptionGiven;
        std::int32_t source;
        std::int32_t item18;  // after the source is chosen (-1: the sheet source keeps the flag clear)
    };
    const Case cases[] = {
        {"the roll source", false, 257, 1},
        {"the roll source, the caller gave the roll option", true, 257, 2},
        {"the sheet source", false, 4, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryYotHost host;
        platform::ManualClock clock;
        platform::ScopedClock scoped{clock};
        std::vector<std::uint8_t>& file = host.world.model.files[modeldata::test::kDriverFolder + u"TAV470.DAT"];
        const ModelFileLayout layout(file);
        const std::size_t roll = layout.Source(0);
        ASSERT_EQ(modeldata::LoadU16(&file[roll]), 257);
        modeldata::StoreU32(&file[roll + 0x08], modeldata::LoadU32(&file[roll + 0x08]) | 0x4000);
        modeldata::StoreU16(&file[roll + 0x04], 0x3);
        YotInstance inst(host, 2600);
        YOT_PRINTERTYPEW type{};
        ASSERT_EQ(inst.PrinterSpecifiesW(&type, u"KV470"), 0);
        auto set = [&](std::initializer_list<std::pair<std::int32_t, std::int32_t>> items, bool item19) {
            YotSettingsW s{};
            for (YotItem& slot : s.stItem) slot.lValue = -1;
            for (auto [item, value] : items) {
                s.stItem[YotSettingsSlot(item)].lValue = value;
                s.stItem[YotSettingsSlot(item)].lSetFlag = 1;
            }
            if (item19) s.stItem[YotSettingsSlot(19)].lSetFlag = 1;
            return inst.SetDataW(nullptr, &s);
        };
        // Item 18 has no slot of the record: it is read and set through the settings wrapper.
        auto item18 = [&] {
            std::int32_t v = 0, x = 0;
            EXPECT_EQ(inst.Wrapper()->GetItemValue(18, v, x, false, false), 0);
            return v;
        };
        // On the roll: option 2 set; then away to the sheet source.
        ASSERT_EQ(set({{1, 257}}, false), 0);
        ASSERT_EQ(inst.Wrapper()->SetItemValue(18, 2, 0, false), 0);
        ASSERT_EQ(item18(), 2);
        ASSERT_EQ(set({{1, 4}}, c.rollOptionGiven), 0);
        if (c.source == 257) {
            ASSERT_EQ(set({{1, 257}}, false), 0);
        }
        YotSettingsW s{};
        ASSERT_EQ(inst.GetDataW(nullptr, &s), 0);
        EXPECT_EQ(s.stItem[YotSettingsSlot(1)].lValue, c.source);
        if (c.item18 != -1) EXPECT_EQ(item18(), c.item18);
        else EXPECT_EQ(inst.Wrapper()->Data()->GetDevModeBlock()->dwStateFlags468 & 256, 0u);
    }
}

}  // namespace
}  // namespace kv::driverui::test

namespace kv::driverui::test {
namespace {

// Colour management (item 12, the extended set granted) over the KV470 whose media-mode records
// all offer the same colour-management and colour-control masks; the model header's flag at 0x80
// makes the instance offer 8 for 4 and 9 for 6; model capability 0x2000000 with media flag 256
// makes the printer's 4 and 6 read as 8 and 9.
struct ColourModelData {
    bool headerFlag = false;
    bool mediaFlag100 = false;
    std::uint16_t management = 0x102, control = 0x7FFF, defaultControl = 8;
    // When set: every print-mode entry serves both sources and names this default pair
    // (colour management, colour-control mode).
    bool entryPair = false;
    std::uint16_t entryManagement = 0, entryControl = 0;
};

class ColourItems : public ::testing::Test {
protected:
    using Model = ColourModelData;
    void Bind(const Model& m) {
        inst_.reset();
        host_ = std::make_unique<MemoryYotHost>();
        inst_ = std::make_unique<YotInstance>(*host_, 2600);
        std::vector<std::uint8_t>& file = host_->world.model.files[modeldata::test::kDriverFolder + u"TAV470.DAT"];
        const ModelFileLayout layout(file);
        file[layout.Dat() + 0x80] = m.headerFlag ? 1 : 0;
        if (m.mediaFlag100) {
            const std::size_t caps = layout.Dat() + modeldata::dat_header::kCaps2;
            modeldata::StoreU32(&file[caps], modeldata::LoadU32(&file[caps]) | 0x2000000);
        }
        const auto n = static_cast<std::uint16_t>(layout.Count(modeldata::dat_header::kQualityCount));
        for (std::uint16_t r = 0; r < n; ++r) {
            if (m.mediaFlag100) {
                const std::size_t flags = layout.Quality(r) + 0x18;
                modeldata::StoreU32(&file[flags], modeldata::LoadU32(&file[flags]) | 256);
            }
            for (std::size_t sub : {modeldata::quality::kSubMode1, modeldata::quality::kSubMode0, modeldata::quality::kSubMode2}) {
                const std::size_t at = layout.Quality(r) + sub;
                modeldata::StoreU16(&file[at + modeldata::quality::kSubOptions + 8], m.management);
                modeldata::StoreU16(&file[at + modeldata::quality::kSubControlModes], m.control);
                modeldata::StoreU16(&file[at + modeldata::quality::kSubDefaultControl], m.defaultControl);
            }
        }
        if (m.entryPair) {
            const std::size_t cfg = modeldata::LoadU32(&file[modeldata::file_header::kCfgOffset]);
            const std::size_t entries = modeldata::LoadU16(&file[cfg + modeldata::cfg_head::kGroupA]) +
                                        modeldata::LoadU16(&file[cfg + modeldata::cfg_head::kGroupB]) +
                                        modeldata::LoadU16(&file[cfg + modeldata::cfg_head::kGroupC]);
            for (std::uint16_t e = 0; e < entries; ++e) {
                modeldata::StoreU32(&file[layout.ModeEntry(e) + 0x60], 0xF);
                modeldata::StoreU16(&file[layout.ModeEntry(e) + 0x10], m.entryManagement);
                modeldata::StoreU16(&file[layout.ModeEntry(e) + 0x12], m.entryControl);
            }
        }
        YOT_PRINTERTYPEW type{};
        ASSERT_EQ(inst_->PrinterSpecifiesW(&type, u"KV470"), 0);
        ASSERT_EQ(type.lHeaderFlag, m.headerFlag ? 1 : 0);
        ASSERT_EQ(Set({{8, 1}}), 0) << "colour";
    }
    std::int32_t Set(std::initializer_list<std::pair<std::int32_t, std::int32_t>> items) {
        YotSettingsW s{};
        for (YotItem& slot : s.stItem) slot.lValue = -1;
        for (auto [item, value] : items) {
            s.stItem[YotSettingsSlot(item)].lValue = value;
            s.stItem[YotSettingsSlot(item)].lSetFlag = 1;
        }
        return inst_->SetDataW(nullptr, &s);
    }
    std::int32_t Item12() {
        YotSettingsW s{};
        EXPECT_EQ(inst_->GetDataW(nullptr, &s), 0);
        return s.stItem[YotSettingsSlot(12)].lValue;
    }
    // Item 12's range: {value, enabled now}.
    std::vector<std::pair<std::int32_t, std::int32_t>> Range12() {
        auto r = std::make_unique<YotRangeW>();
        EXPECT_EQ(inst_->GetRangeW(r.get()), 0);
        std::vector<std::pair<std::int32_t, std::int32_t>> out;
        for (int i = 0; i < r->stItem12Header.lDataCount; ++i) out.emplace_back(r->stItem12[i].lValue, r->stItem12[i].lEnable);
        return out;
    }
    DriverDevMode& D() { return *inst_->Wrapper()->Data()->GetDevModeBlock(); }
    platform::ManualClock clock_;
    platform::ScopedClock scoped_{clock_};
    std::unique_ptr<MemoryYotHost> host_;
    std::unique_ptr<YotInstance> inst_;  // after its host: destroyed first
};

TEST_F(ColourItems, TheHeaderFlagOffers8And9For4And6) {
    using Range = std::vector<std::pair<std::int32_t, std::int32_t>>;
    struct Case {
        const char* name;
        Model model;
        Range range;
    };
    const Case cases[] = {
        {"no header flag: the model's list", {false, false, 0x102, 0x7FFF},
         {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}}},
        {"4 and 6: both added, the two enabled in their place", {true, false, 0x102, 0x7FFF},
         {{1, 1}, {2, 1}, {3, 1}, {4, 0}, {5, 1}, {6, 0}, {7, 1}, {8, 1}, {9, 1}}},
        {"4 without 6: only 8", {true, false, 0x2, 0x1},
         {{1, 1}, {4, 0}, {5, 1}, {8, 1}}},
        {"6 without 4: only 9", {true, false, 0, 0x100},
         {{1, 1}, {6, 0}, {9, 1}}},
        {"neither: nothing added", {true, false, 0x100, 0x8},
         {{1, 1}, {2, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(Bind(c.model));
        if (HasFatalFailure()) return;
        EXPECT_EQ(Range12(), c.range);
    }
}

TEST_F(ColourItems, Values8And9ReachThePrinterAs4And6) {
    struct Case {
        const char* name;
        bool mediaFlag100;
        std::int32_t value;
        std::uint16_t management, control;  // in the DEVMODE afterwards
        std::int32_t shown;                 // item 12 in the record afterwards
    };
    const Case cases[] = {
        // 8 stands for automatic photo correction (4), which the record shows as no value.
        {"8 as 4", false, 8, 2, 0xFFFF, -1},
        {"8 as 4, read back as 8", true, 8, 2, 0xFFFF, -1},
        // 9 stands for colour controls with the record's sub-mode (6).
        {"9 as 6: the printer's 6 is not a choice now", false, 9, 0, 8, -1},
        {"9 as 6, read back as 9", true, 9, 0, 8, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(Bind({true, c.mediaFlag100}));
        if (HasFatalFailure()) return;
        ASSERT_EQ(Set({{12, 2}}), 0);
        ASSERT_EQ(Item12(), 2);
        ASSERT_EQ(Set({{12, c.value}}), 0);
        EXPECT_EQ(D().wColorManagement, c.management);
        if (c.control != 0xFFFF) {
            EXPECT_EQ(D().wColorControlMode, c.control);
        }
        EXPECT_EQ(Item12(), c.shown);
        // The values they stand for are not choices while 8 and 9 are.
        EXPECT_EQ(Set({{12, c.value == 8 ? 4 : 6}}), YOTERROR_INVALIDARG);
    }
}

// With the mappings, a 9 the printer holds as the model's default 6 reads as 1; an 8 standing for
// a default 4 does not (4 counts as no default).
TEST_F(ColourItems, ANineThatIsTheDefaultSixReadsAsOne) {
    struct Case {
        const char* name;
        std::uint16_t entryManagement, entryControl;  // the default pair of the print-mode entries
        std::int32_t value;                          // set before the default applies
        std::int32_t shown;
    };
    const Case cases[] = {
        {"9 with the default 6 (colour controls, sub-mode 8)", 0, 8, 9, 1},
        {"9 with the default 3 (sub-mode 6)", 0, 6, 9, 9},
        {"3 with the default 3", 0, 6, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ColourModelData model;
        model.headerFlag = true;
        model.mediaFlag100 = true;
        model.entryPair = true;
        model.entryManagement = c.entryManagement;
        model.entryControl = c.entryControl;
        ASSERT_NO_FATAL_FAILURE(Bind(model));
        if (HasFatalFailure()) return;
        ASSERT_EQ(Set({{12, c.value}}), 0);
        // The settings as a print-mode entry of the quality list serves them (media 700, id 2 at
        // level 1 on the KV470); then any record re-reads the items.
        D().wQualityMode = 1;
        D().wModeWord328 = 2;
        D().wModeWord330 = 1;
        D().dwMediaId = 700;
        std::int32_t deflt = -1, unused = 0;
        ASSERT_EQ(inst_->Wrapper()->GetItemValue(12, deflt, unused, true, false), 0) << "a default now";
        ASSERT_EQ(Set({{6, 2}}), 0);
        EXPECT_EQ(Item12(), c.shown);
    }
}

// Arbitrary records of colour, media and colour management under the mappings and a model
// default: whatever fails leaves the records and the DEVMODE byte-identical (the default written
// again while items are applied included).
TEST_F(ColourItems, AnyFailedColourRecordRestoresEverything) {
    ColourModelData model;
    model.headerFlag = true;
    model.mediaFlag100 = true;
    model.entryPair = true;
    model.entryControl = 8;
    ASSERT_NO_FATAL_FAILURE(Bind(model));
    if (HasFatalFailure()) return;
    std::mt19937 random(4708);
    const std::int32_t items[] = {8, 9, 12, 6};
    const std::int32_t values[] = {-1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 42, 257, 258, 0};
    auto devMode = [&] {
        const auto* b = reinterpret_cast<const std::uint8_t*>(&D());
        return std::vector<std::uint8_t>(b, b + kDevModeSize);
    };
    int failed = 0, taken = 0;
    for (int round = 0; round < 120; ++round) {
        YotSettingsW s{};
        for (YotItem& slot : s.stItem) slot.lValue = -1;
        for (std::int32_t item : items)
            if (random() % 2 == 0) {
                YotItem& slot = s.stItem[YotSettingsSlot(item)];
                slot.lSetFlag = 1;
                slot.lValue = values[random() % std::size(values)];
            }
        // Now and then the printer's colour management has moved under a held default.
        if (random() % 3 == 0) {
            D().wColorManagement = 4;
            D().wColorControlMode = 3;
        }
        const auto before = devMode();
        YotSettingsW settings{};
        ASSERT_EQ(inst_->GetDataW(nullptr, &settings), 0);
        auto range = std::make_unique<YotRangeW>();
        ASSERT_EQ(inst_->GetRangeW(range.get()), 0);
        ASSERT_EQ(inst_->GetRangeW(range.get()), 0);  // the change marks handed out
        const std::int32_t rc = inst_->SetDataW(nullptr, &s);
        if (rc == 0) {
            ++taken;
            continue;
        }
        ++failed;
        ASSERT_EQ(devMode(), before) << round;
        YotSettingsW now{};
        ASSERT_EQ(inst_->GetDataW(nullptr, &now), 0);
        ASSERT_EQ(std::memcmp(&now, &settings, sizeof now), 0) << round;
        auto after = std::make_unique<YotRangeW>();
        ASSERT_EQ(inst_->GetRangeW(after.get()), 0);
        ASSERT_EQ(std::memcmp(after.get(), range.get(), sizeof(YotRangeW)), 0) << round;
    }
    EXPECT_GT(failed, 20);
    EXPECT_GT(taken, 10);
}

// A colour management held at 1 (the model's default, or the engine's default colour mode when
// the model names none) is written again when the printer's colour management has moved while
// another item is applied.
TEST_F(ColourItems, AHeldDefaultIsWrittenAgainWhenAnotherItemIsApplied) {
    // Sub-mode 1 for colour controls and no value 5: the engine's default colour mode reads as 1.
    ASSERT_NO_FATAL_FAILURE(Bind({false, false, 0x102, 0x8 | 0x40, 1}));
    ASSERT_EQ(Set({{12, 2}}), 0);
    ASSERT_EQ(Item12(), 2);
    ASSERT_EQ(Set({{12, 1}}), 0);
    ASSERT_EQ(Item12(), 1);
    const std::uint16_t management = D().wColorManagement, control = D().wColorControlMode;
    // The printer's colour management moves away (no colour adjustment, value 2).
    D().wColorManagement = 4;
    D().wColorControlMode = 3;
    ASSERT_EQ(Set({{6, 3}}), 0);
    EXPECT_EQ(D().wColorManagement, management);
    EXPECT_EQ(D().wColorControlMode, control);
    EXPECT_EQ(Item12(), 1);
    EXPECT_EQ(D().dmCopies, 3);
    // Another value than 1 is the caller's own and is not written again.
    ASSERT_EQ(Set({{12, 3}}), 0);
    ASSERT_EQ(Item12(), 3);
    D().wColorManagement = 4;
    D().wColorControlMode = 3;
    ASSERT_EQ(Set({{6, 4}}), 0);
    EXPECT_EQ(D().wColorManagement, 4);
    EXPECT_EQ(Item12(), 2);
}

}  // namespace
}  // namespace kv::driverui::test
