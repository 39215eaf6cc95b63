// Presets through a preset instance over the printer in memory: the synthetic quality model (its
// colour qualities on media 257 are the recommended ones) with every print-mode entry available
// on both sources, and preset list files written by the tests. The preset binding and its
// state, the selection with its filter and its trial applications (which leave the settings as
// they were), the presets by number and by id, and applying one.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "driver/ui/api/YotInstance.h"
#include "driver/ui/api/tests/MemoryYotHost.h"
#include "platform/clock.h"

namespace kv::driverui::test {
namespace {

// One preset section of a list file.
struct P {
    // The tests fill this struct by position, so the order of the fields matters: {2, "Glossy
    // roll", 1, 2, 9, 2, "257", "3, 4"} is type 1, colour 2, paper 9, source 2. A field inserted
    // in the middle would shift those values without a compile error wherever the types still fit.
    int id;
    std::string name;
    int type = 1;
    int colour = 2;
    int paper = 9;
    int source = 1;
    std::string media = "257";
    std::string options = "1, 2";
    std::string cuts = "1";
    std::string priorities = "10";
    std::string extra{};  // more lines of the section
};

std::string ListFile(const std::vector<P>& presets) {
    std::ostringstream o;
    o << "[Header]\r\nVersion = 1\r\n\r\n[YotPresetList]\r\n";
    // The list key and the PresetID written below are both p.id, as the reader refuses a preset
    // whose id differs from its key. Preset 3 is listed as "3 = S3" and described in section [S3].
    for (const P& p : presets) o << p.id << " = S" << p.id << "\r\n";
    for (const P& p : presets) {
        o << "\r\n[S" << p.id << "]\r\nPresetID = " << p.id << "\r\nPresetName = \"" << p.name << "\"\r\nPresetType = "
          << p.type << "\r\nColorSetting = " << p.colour << "\r\nPaperID = " << p.paper
          << "\r\nRollPaperHeight = 0\r\nColorManagementMode = 1\r\nSource = " << p.source << "\r\nMediaID = " << p.media
          << "\r\nSourceOption = " << p.options << "\r\nAutoCutMode = " << p.cuts << "\r\nPriority = " << p.priorities
          << "\r\n"
          << p.extra;
    }
    return o.str();
}

// A filter that restricts nothing: -1 leaves a field open. The remaining fields must stay zero,
// since a set reserved byte is refused and lUserPresets = 1 narrows the selection to user presets.
YotPresetFilter AnyFilter() {
    YotPresetFilter f{};
    f.lSource = f.lSourceOption = f.lPaperID = f.lPresetType = f.lColorSetting = -1;
    return f;
}

class Presets : public ::testing::Test {
protected:
    void SetUp() override {
        using modeldata::test::kDriverFolder;
        // A reference into the host's file map, so the assignment and the patches below change the
        // very bytes the printer model is read from. It has to be filled before the layout is
        // taken and before Make() counts the entries, as both work on the new contents.
        std::vector<std::uint8_t>& file = host_.world.model.files[kDriverFolder + u"TAV470.DAT"];
        file = modeldata::test::ReadDataSetFile("SYNQUAL.DAT");
        const ModelFileLayout layout(file);
        const int entries = host_.world.Make()->ModeEntryCount();
        for (int e = 0; e < entries; ++e) modeldata::StoreU32(&file[layout.ModeEntry(static_cast<std::uint16_t>(e)) + 0x60], 0xF);
        // The papers' handling hint 0 leaves the margin layout as it is set.
        for (std::uint16_t p = 0; p < layout.Count(modeldata::dat_header::kPaperCount); ++p) file[layout.Paper(p) + 0x2E] = 0;
        // The four presets differ just enough to tell the filters apart: 2 is the one on source 2
        // and with options 3 and 4, 3 the one with colour setting 1, and 10001 the one of type 3
        // and the user preset.
        Driver({{1, "Glossy"}, {2, "Glossy roll", 1, 2, 9, 2, "257", "3, 4"}, {3, "Black", 2, 1}, {10001, "Mine", 3}});
    }
    void Driver(const std::vector<P>& presets) { Put(u"TAV470P.TXT", ListFile(presets)); }
    // Stores or replaces a file in the driver's folder. A caller's file put here as mine.txt is
    // then given to Select by its full path, C:\drv\mine.txt.
    void Put(const Text& name, const std::string& text) {
        host_.world.model.files[modeldata::test::kDriverFolder + name] = std::vector<std::uint8_t>(text.begin(), text.end());
    }
    // An ASSERT in a helper leaves just the helper, not the test, so the tests call this inside
    // ASSERT_NO_FATAL_FAILURE. Rebinding is allowed and is used to start again with another list
    // file.
    void Bind() {
        YOT_PRINTERTYPEW type{};
        ASSERT_EQ(inst_.PresetSpecifiesW(&type, u"KV470"), 0);
        // Colour on media 257: the recommended qualities 1 and 2.
        YotSettingsW s = Mark({{8, 2}, {9, 257}});
        ASSERT_EQ(inst_.SetDataW(nullptr, &s), 0);
    }
    // Builds a settings record in which just the given items are marked as set. Mark({{8, 2}, {9,
    // 257}}) gives the slots of items 8 and 9 their values and flag 1; the others hold -1 with
    // flag 0. Item numbers are not array positions, hence YotSettingsSlot.
    static YotSettingsW Mark(std::initializer_list<std::pair<std::int32_t, std::int32_t>> items) {
        YotSettingsW s{};
        for (YotItem& slot : s.stItem) slot.lValue = -1;
        for (auto [item, value] : items) {
            s.stItem[YotSettingsSlot(item)].lValue = value;
            s.stItem[YotSettingsSlot(item)].lSetFlag = 1;
        }
        return s;
    }
    // The count starts at -1, so a 0 seen by a test was written by SelectPresetW itself, also when
    // it refuses the call. The const_cast is there because the API takes a plain pointer; many
    // tests pass a filter declared const, so the call must not write to it.
    std::int32_t Select(const YotPresetFilter* filter, std::int32_t* count = nullptr, const char16_t* path = u"") {
        std::int32_t n = -1;
        const std::int32_t rc = inst_.SelectPresetW(&n, path, const_cast<YotPresetFilter*>(filter));
        if (count) *count = n;
        return rc;
    }
    // The whole settings state as bytes: settings, range, DEVMODE.
    std::vector<std::uint8_t> State() {
        // Reading is not free of effects: the first read hands out change marks that the next one
        // no longer shows. A test that compares two states therefore calls this once and drops the
        // result before it takes the first one. The checks are EXPECT because ASSERT cannot be
        // used in a function that returns a value.
        YotSettingsW s{};
        EXPECT_EQ(inst_.GetDataW(nullptr, &s), 0);
        auto r = std::make_unique<YotRangeW>();
        EXPECT_EQ(inst_.GetRangeW(r.get()), 0);
        std::vector<std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(&s),
                                        reinterpret_cast<const std::uint8_t*>(&s) + sizeof s);
        const auto* rb = reinterpret_cast<const std::uint8_t*>(r.get());
        bytes.insert(bytes.end(), rb, rb + sizeof *r);
        const auto* d = reinterpret_cast<const std::uint8_t*>(inst_.Wrapper()->Data()->GetDevModeBlock());
        bytes.insert(bytes.end(), d, d + kDevModeSize);
        return bytes;
    }
    std::int32_t Item(std::int32_t item) {
        YotSettingsW s{};
        EXPECT_EQ(inst_.GetDataW(nullptr, &s), 0);
        return s.stItem[YotSettingsSlot(item)].lValue;
    }
    // The printer's quality (item 10 is shown only as the caller sets it).
    std::int32_t Quality() {
        std::int32_t value = -1, extra = 0;
        EXPECT_EQ(inst_.Wrapper()->GetItemValue(10, value, extra, false, false), 0);
        return value;
    }
    // Numbers run from 0 to count - 1, in the order of the last selection. A count of 0 gives an
    // empty vector, which is what the filter case without a match expects.
    std::vector<std::int32_t> IdsByNumber(std::int32_t count) {
        std::vector<std::int32_t> ids;
        for (std::int32_t n = 0; n < count; ++n) {
            YotPresetInfoW info{};
            EXPECT_EQ(inst_.GetPresetOfIndexW(&info, n), 0) << n;
            ids.push_back(info.lPresetID);
        }
        return ids;
    }
    // The order of these members matters: the instance is built last, from the finished host and
    // with the manual clock already in force, and is destroyed first.
    MemoryYotHost host_;
    platform::ManualClock clock_;
    platform::ScopedClock scoped_{clock_};
    YotInstance inst_{host_, 2600};
};

TEST_F(Presets, EveryOperationNeedsAPresetBinding) {
    YotPresetInfo a{};
    YotPresetInfoW w{};
    const YotPresetFilter any = AnyFilter();
    // Runs the seven operations in the order written, the selection first. The six others must
    // still answer "not ready" after the selection has been refused, so one comparison covers the
    // whole interface. An operation added here needs the length of `notReady` raised as well.
    auto all = [&]() {
        return std::vector<std::int32_t>{Select(&any),
                                         inst_.GetPresetOfIndexA(&a, 0),
                                         inst_.GetPresetOfIndexW(&w, 0),
                                         inst_.SetPresetOfIndex(0, 1),
                                         inst_.GetPresetOfPresetIDA(&a, 1),
                                         inst_.GetPresetOfPresetIDW(&w, 1),
                                         inst_.SetPresetOfPresetID(1, 1)};
    };
    const std::vector<std::int32_t> notReady(7, YOTERROR_NOTREADY);
    EXPECT_EQ(all(), notReady) << "nothing bound";
    YOT_PRINTERTYPEW type{};
    ASSERT_EQ(inst_.PrinterSpecifiesW(&type, u"KV470"), 0);
    EXPECT_EQ(all(), notReady) << "bound as a settings instance only";
    ASSERT_EQ(inst_.PresetSpecifiesW(&type, u"KV470"), 0);
    ASSERT_NE(inst_.PresetState(), nullptr);
    // The state right after binding, before any list has been asked for.
    EXPECT_EQ(inst_.PresetState()->listState, 2);
    EXPECT_EQ(inst_.PresetState()->item70, -1);
    // A second binding to a printer that cannot be opened leaves no preset state.
    EXPECT_EQ(inst_.PresetSpecifiesW(&type, u"Nowhere"), YOTERROR_PRINTER);
    EXPECT_EQ(inst_.PresetState(), nullptr);
    EXPECT_EQ(all(), notReady);
    // A version that cannot be bound.
    YotInstance old(host_, 150);
    EXPECT_EQ(old.PresetSpecifiesW(&type, u"KV470"), YOTERROR_VERSION);
    EXPECT_EQ(old.PresetState(), nullptr);
}

TEST_F(Presets, SelectionNumbersTheFittingPresetsAndChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(Bind());
    State();  // the change marks handed out once
    const std::vector<std::uint8_t> before = State();
    const YotPresetFilter any = AnyFilter();
    std::int32_t count = 0;
    ASSERT_EQ(Select(&any, &count), 0);
    const std::vector<std::uint8_t> after = State();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) ASSERT_EQ(after[i], before[i]) << "the trial applications are put back: byte " << i;
    // Every preset fits: numbered by preset id.
    ASSERT_EQ(count, 4);
    EXPECT_EQ(IdsByNumber(count), (std::vector<std::int32_t>{1, 2, 3, 10001}));
    YotPresetInfo a{};
    ASSERT_EQ(inst_.GetPresetOfIndexA(&a, 2), 0);
    EXPECT_EQ(a.lPresetID, 3);
    EXPECT_STREQ(a.szName, "Black");
    YotPresetInfoW w{};
    ASSERT_EQ(inst_.GetPresetOfIndexW(&w, 1), 0);
    EXPECT_EQ(std::u16string(w.szName), u"Glossy roll");
    // With four presets the valid numbers are 0 to 3, so 4 and -1 lie just outside at either end.
    EXPECT_EQ(inst_.GetPresetOfIndexW(&w, 4), YOTERROR_NOTFOUND);
    EXPECT_EQ(inst_.GetPresetOfIndexA(&a, -1), YOTERROR_NOTFOUND);
}

TEST_F(Presets, FiltersChooseThePresets) {
    ASSERT_NO_FATAL_FAILURE(Bind());
    struct Case {
        const char* name;
        void (*set)(YotPresetFilter&);
        std::vector<std::int32_t> ids;
    };
    // The expected ids follow from the list in SetUp. The last two rows show how the option
    // numbers map: a filter value of 1 fits the presets with options 1 and 2, a value of 2 fits
    // preset 2 with its options 3 and 4. A filter that fits nothing is no error; it gives a count
    // of 0.
    const Case cases[] = {
        {"roll sources", [](YotPresetFilter& f) { f.lSource = 2; }, {2}},
        {"sheet sources", [](YotPresetFilter& f) { f.lSource = 1; }, {1, 3, 10001}},
        {"black", [](YotPresetFilter& f) { f.lColorSetting = 1; }, {3}},
        {"type 3", [](YotPresetFilter& f) { f.lPresetType = 3; }, {10001}},
        {"paper 8", [](YotPresetFilter& f) { f.lPaperID = 8; }, {}},
        {"options of item 4 = 1", [](YotPresetFilter& f) { f.lSourceOption = 1; }, {1, 3, 10001}},
        {"options of item 4 = 2", [](YotPresetFilter& f) { f.lSourceOption = 2; }, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YotPresetFilter f = AnyFilter();
        c.set(f);
        std::int32_t count = -1;
        ASSERT_EQ(Select(&f, &count), 0);
        EXPECT_EQ(IdsByNumber(count), c.ids);
    }
    // The single best preset: at most one.
    YotPresetFilter best = AnyFilter();
    best.lPresetType = 10000;
    std::int32_t count = -1;
    ASSERT_EQ(Select(&best, &count), 0);
    EXPECT_LE(count, 1);
}

TEST_F(Presets, RefusedFiltersAndModes) {
    ASSERT_NO_FATAL_FAILURE(Bind());
    const YotPresetFilter any = AnyFilter();
    std::int32_t count = 0;
    // A selection that works comes first, so the refusals below are due to the filters and not to
    // the binding or the list file.
    ASSERT_EQ(Select(&any, &count), 0);
    ASSERT_EQ(count, 4);
    struct Case {
        const char* name;
        void (*set)(YotPresetFilter&);
    };
    const Case cases[] = {
        {"source kind 3", [](YotPresetFilter& f) { f.lSource = 3; }},
        {"source option 0", [](YotPresetFilter& f) { f.lSourceOption = 0; }},
        {"colour setting 0", [](YotPresetFilter& f) { f.lColorSetting = 0; }},
        {"colour setting 4", [](YotPresetFilter& f) { f.lColorSetting = 4; }},
        {"a user-defined size", [](YotPresetFilter& f) { f.lPaperID = 256; }},
        {"a reserved byte", [](YotPresetFilter& f) { f.reserved[127] = 1; }},
        {"user presets without a file", [](YotPresetFilter& f) { f.lUserPresets = 1; }},
    };
    // Each case spoils one field of an otherwise open filter. Besides the error code the count is
    // checked: it goes in as -1 and must come back as 0.
    for (const Case& c : cases) {
        YotPresetFilter f = AnyFilter();
        c.set(f);
        std::int32_t n = -1;
        EXPECT_EQ(Select(&f, &n), YOTERROR_INVALIDARG) << c.name;
        EXPECT_EQ(n, 0) << c.name;
    }
    EXPECT_EQ(Select(&any, nullptr, u"C:\\nowhere\\mine.txt"), YOTERROR_INVALIDARG) << "a caller's file that is not there";
    EXPECT_EQ(inst_.SelectPresetW(nullptr, u"", const_cast<YotPresetFilter*>(&any)), YOTERROR_INVALIDARG);
}

TEST_F(Presets, WithoutAFilterPresetsAreFoundByIdOnly) {
    ASSERT_NO_FATAL_FAILURE(Bind());
    std::int32_t count = -1;
    // A null filter is accepted and numbers nothing. Looking up by number then gives "not ready"
    // instead of "not found", while the presets can still be reached by id.
    ASSERT_EQ(Select(nullptr, &count), 0);
    EXPECT_EQ(count, 0);
    YotPresetInfoW w{};
    EXPECT_EQ(inst_.GetPresetOfIndexW(&w, 0), YOTERROR_NOTREADY);
    for (std::int32_t id : {1, 2, 3, 10001}) {
        ASSERT_EQ(inst_.GetPresetOfPresetIDW(&w, id), 0) << id;
        EXPECT_EQ(w.lPresetID, id);
    }
    EXPECT_EQ(inst_.GetPresetOfPresetIDW(&w, 4), YOTERROR_NOTFOUND);
}

TEST_F(Presets, ByIdTheListIsReadOnFirstUse) {
    // Each preset from 5 on misses in one respect: 5 by its colour setting, 6 by a medium the
    // printer lacks, 8 by a medium without recommended qualities, 9, 11 and 12 by their
    // priorities. Preset 11 has a second priority, 20, to fall back on, and 12 has none. That
    // makes 11 usable and 12 not.
    Driver({{1, "Glossy"}, {5, "Impossible colour", 1, 5}, {6, "No such media", 1, 2, 9, 1, "999"},
            {8, "No recommended quality", 1, 2, 9, 1, "259"}, {9, "No priority that counts", 1, 2, 9, 1, "257", "1, 2", "1", "7, 50"},
            {11, "Last recommended", 1, 2, 9, 1, "257", "1, 2", "1", "11, 20"},
            {12, "Second recommended", 1, 2, 9, 1, "257", "1, 2", "1", "11"}});
    ASSERT_NO_FATAL_FAILURE(Bind());
    YotPresetInfo a{};
    // There has been no Select before this, so the lookup itself has to read the list.
    ASSERT_EQ(inst_.GetPresetOfPresetIDA(&a, 1), 0);
    EXPECT_STREQ(a.szName, "Glossy");
    // Presets the printer cannot take are not usable.
    EXPECT_EQ(inst_.GetPresetOfPresetIDA(&a, 5), YOTERROR_NOTFOUND);
    EXPECT_EQ(inst_.GetPresetOfPresetIDA(&a, 6), YOTERROR_NOTFOUND);
    EXPECT_EQ(inst_.GetPresetOfPresetIDA(&a, 8), YOTERROR_NOTFOUND);
    EXPECT_EQ(inst_.GetPresetOfPresetIDA(&a, 9), YOTERROR_NOTFOUND);
    // Only quality 1 is available on this paper and source: there is no second one to count to.
    EXPECT_EQ(inst_.GetPresetOfPresetIDA(&a, 12), YOTERROR_NOTFOUND);
    // The priorities are tried in order: 11 asks for the second recommended quality, which does
    // not exist here, then 20 takes the last one. With a single quality available the last is
    // quality 1.
    ASSERT_EQ(inst_.SetPresetOfPresetID(11, 1), 0);
    EXPECT_EQ(Quality(), 1) << "priority 20 after 11 found none";
    EXPECT_EQ(inst_.PresetState()->listState, 2);
}

TEST_F(Presets, ApplyingAPresetSetsItsItems) {
    // The first of a preset's media that the printer offers is taken.
    Driver({{3, "A3", 1, 2, 8, 1, "999, 257, 258"}, {4, "Roll", 1, 2, 9, 2, "257, 258", "4"}});
    ASSERT_NO_FATAL_FAILURE(Bind());
    // The second argument is the orientation; it comes from the caller and not from the list file.
    // Of the media 999, 257 and 258 the printer does not offer the first, so item 9 becomes 257.
    ASSERT_EQ(inst_.SetPresetOfPresetID(3, 2), 0);
    EXPECT_EQ(Item(7), 2) << "orientation from the caller";
    EXPECT_EQ(Item(8), 2) << "colour";
    EXPECT_EQ(Item(9), 257);
    EXPECT_EQ(Quality(), 1) << "priority 10: the first recommended quality";
    EXPECT_EQ(Item(2), 8);
    EXPECT_EQ(Item(4), 1);
    EXPECT_EQ(Item(5), 1) << "source option 1: with margins";
    std::int32_t flags = 0, alternative = 0;
    // A preset names a kind of source, not a source number, so the test asks the printer for the
    // flags of the source that was chosen. Either of the bits 0x4 and 0x8 marks a roll.
    ASSERT_EQ(inst_.Wrapper()->GetSourceFlags(Item(1), flags, alternative), 0);
    EXPECT_FALSE(flags & (0x4 | 0x8)) << "a sheet source";
    // The roll preset: a roll source, without margins, the first of its media the printer offers.
    ASSERT_EQ(inst_.SetPresetOfPresetID(4, 1), 0);
    ASSERT_EQ(inst_.Wrapper()->GetSourceFlags(Item(1), flags, alternative), 0);
    EXPECT_TRUE(flags & (0x4 | 0x8)) << "a roll source";
    // Option 4 of the roll preset means without margins, so item 5 has to change from the 1 that
    // preset 3 left to 2.
    EXPECT_EQ(Item(5), 2);
    EXPECT_EQ(Item(8), 2);
}

TEST_F(Presets, AFailedApplicationLeavesTheSettings) {
    // Preset 7's colour setting is one the printer cannot take.
    Driver({{1, "Glossy"}, {7, "Colour 5", 1, 5, 8}});
    ASSERT_NO_FATAL_FAILURE(Bind());
    // Orientation 2 is set beforehand while the calls below pass 1. If a failed application left
    // its orientation behind, the comparison of the states would show it.
    YotSettingsW s = Mark({{7, 2}});
    ASSERT_EQ(inst_.SetDataW(nullptr, &s), 0);
    State();
    const std::vector<std::uint8_t> before = State();
    EXPECT_EQ(inst_.SetPresetOfPresetID(7, 1), YOTERROR_NOTFOUND) << "not usable on trial";
    EXPECT_EQ(inst_.SetPresetOfPresetID(99, 1), YOTERROR_NOTFOUND);
    EXPECT_EQ(State(), before);
}

TEST_F(Presets, AnInvalidListFile) {
    struct Case {
        const char* name;
        std::string text;
        std::int32_t rc;
    };
    // The second text is made from a valid list by exchanging the 12 characters "PresetID = 1", so
    // that list key 1 leads to a section with id 2.
    const Case cases[] = {
        {"a preset without its source", "[YotPresetList]\r\n1 = S1\r\n[S1]\r\nPresetID = 1\r\nPresetName = \"x\"\r\n",
         YOTERROR_PRESETLIST},
        {"a list key that does not match", ListFile({{1, "x"}}).replace(ListFile({{1, "x"}}).find("PresetID = 1"), 12, "PresetID = 2"),
         YOTERROR_PRESETLIST},
    };
    for (const Case& c : cases) {
        // The file is replaced before the binding, so each round starts with a new preset state
        // and reads its own text.
        Put(u"TAV470P.TXT", c.text);
        ASSERT_NO_FATAL_FAILURE(Bind());
        const YotPresetFilter any = AnyFilter();
        std::int32_t count = -1;
        EXPECT_EQ(Select(&any, &count), c.rc) << c.name;
        EXPECT_EQ(count, 0) << c.name;
        YotPresetInfoW w{};
        EXPECT_EQ(inst_.GetPresetOfIndexW(&w, 0), YOTERROR_NOTREADY) << c.name;
    }
    // No list file at all.
    host_.world.model.files.erase(modeldata::test::kDriverFolder + u"TAV470P.TXT");
    const YotPresetFilter any = AnyFilter();
    EXPECT_NE(Select(&any), 0);
}

TEST_F(Presets, AModeOtherThanOneOrTwoLeavesNoUsableList) {
    ASSERT_NO_FATAL_FAILURE(Bind());
    const YotPresetFilter any = AnyFilter();
    std::int32_t count = 0;
    ASSERT_EQ(Select(&any, &count), 0);
    ASSERT_GT(count, 0);
    // The caller's own file laid over the driver's: a key the driver's file lacks is refused.
    Put(u"mine.txt", "[S1]\r\nPresetName = \"Renamed\"\r\n");
    YotPresetFilter user = AnyFilter();
    ASSERT_EQ(Select(&user, &count, u"C:\\drv\\mine.txt"), 0);
    YotPresetInfoW w{};
    ASSERT_EQ(inst_.GetPresetOfIndexW(&w, 0), 0);
    EXPECT_EQ(std::u16string(w.szName), u"Renamed");
    // The same flag is refused without a caller's file; with one it leaves 10001 out of the four
    // ids.
    user.lUserPresets = 1;
    ASSERT_EQ(Select(&user, &count, u"C:\\drv\\mine.txt"), 0);
    EXPECT_EQ(IdsByNumber(count), (std::vector<std::int32_t>{10001})) << "user presets only";
    // The driver's section S1 has ColorSetting but no Colour, so the overlay fails. The selection
    // made before is lost with it: number 0, which was valid a moment ago, is now "not ready".
    Put(u"bad.txt", "[S1]\r\nColour = 2\r\n");
    EXPECT_EQ(Select(&any, &count, u"C:\\drv\\bad.txt"), YOTERROR_PRESETLIST);
    EXPECT_EQ(inst_.GetPresetOfIndexW(&w, 0), YOTERROR_NOTREADY);
}

}  // namespace
}  // namespace kv::driverui::test
