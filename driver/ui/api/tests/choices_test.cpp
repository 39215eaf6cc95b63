// The settings wrapper's choices and setters over the KV470 printer in memory and over the
// synthetic quality model (custom qualities): the quality scan with its extended quality numbers,
// the lists of the layout, roll, trim, favourite and special-paper items, and the setters that
// take a value only when it is a choice now.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include "driver/ui/api/CDataWrapperForYot.h"
#include "driver/ui/api/YotResult.h"
#include "driver/ui/api/tests/MemoryYotHost.h"

namespace kv::driverui::test {
namespace {

class Choices : public ::testing::Test {
protected:
    // The data set's print-mode entries carry no source availability; `sources` gives every
    // entry one (two bits per source) before the model is loaded.
    void Bind(const char* model = nullptr, std::uint32_t sources = 0) {
        std::vector<std::uint8_t>& file = host_.world.model.files[modeldata::test::kDriverFolder + u"TAV470.DAT"];
        if (model) file = modeldata::test::ReadDataSetFile(model);
        if (sources) {
            const int n = host_.world.Make()->ModeEntryCount();
            const ModelFileLayout layout(file);
            for (int e = 0; e < n; ++e) modeldata::StoreU32(&file[layout.ModeEntry(static_cast<std::uint16_t>(e)) + 0x60], sources);
        }
        ASSERT_EQ(w_.Bind(nullptr, nullptr, kPrinterHandle, false), 0);
    }
    DriverDevMode& D() { return *w_.Data()->GetDevModeBlock(); }
    std::vector<std::int32_t> List(std::int32_t item, bool all, std::int32_t* extra = nullptr, std::int32_t want = 0) {
        std::vector<std::int32_t> list;
        std::int32_t x = 0;
        EXPECT_EQ(w_.GetItemChoices(item, list, x, all), want) << "item " << item;
        if (extra) *extra = x;
        return list;
    }
    std::vector<std::uint8_t> Bytes() {
        const auto* b = reinterpret_cast<const std::uint8_t*>(w_.Data()->GetDevModeBlock());
        return std::vector<std::uint8_t>(b, b + kDevModeSize);
    }
    MemoryYotHost host_;
    CDataWrapperForYot w_{host_};
};

bool SortedUnique(const std::vector<std::int32_t>& v) {
    return std::adjacent_find(v.begin(), v.end(), [](std::int32_t a, std::int32_t b) { return a >= b; }) == v.end();
}
bool Subset(const std::vector<std::int32_t>& a, const std::vector<std::int32_t>& b) {
    return std::all_of(a.begin(), a.end(), [&](std::int32_t v) { return std::find(b.begin(), b.end(), v) != b.end(); });
}

TEST_F(Choices, QualityScanOfTheKv470) {
    ASSERT_NO_FATAL_FAILURE(Bind());
    const std::vector<std::int32_t> all = List(10, true), now = List(10, false);
    EXPECT_EQ(all, (std::vector<std::int32_t>{1, 2, 3}));  // Speed, Normal, Fine
    EXPECT_TRUE(SortedUnique(now));
    EXPECT_TRUE(Subset(now, all));
    ASSERT_FALSE(now.empty());
    // The current quality is one of the choices now; every choice is a recommended quality,
    // named by its kind: Speed "High Speed" (2199), Normal "Standard" (2200), Fine "High Image
    // Quality" (2201).
    std::int32_t v = -1, extra = 0;
    ASSERT_EQ(w_.GetItemValue(10, v, extra, false, false), 0);
    if (v != -1) {
        EXPECT_NE(std::find(now.begin(), now.end(), v), now.end());
    }
    const std::map<std::int32_t, std::int32_t> names = {{1, 2199}, {2, 2200}, {3, 2201}};
    for (std::int32_t q : now) {
        std::int32_t number = 0;
        ASSERT_EQ(w_.FindExtendedQualityNumber(q, number), 0) << q;
        EXPECT_EQ(number, names.at(q)) << q;
    }
    std::int32_t number = 77;
    EXPECT_EQ(w_.FindExtendedQualityNumber(42, number), YOTERROR_INVALIDARG);
    EXPECT_EQ(number, 77);
    // All three are custom (recommended) qualities.
    std::vector<std::int32_t> custom{9};
    ASSERT_EQ(w_.GetCustomQualityValues(custom), 0);
    EXPECT_EQ(custom, (std::vector<std::int32_t>{1, 2, 3}));
    // A media type no entry prints: nothing now, and no extended number.
    D().dmMediaType = 4242;
    EXPECT_TRUE(List(10, false).empty());
    EXPECT_EQ(w_.FindExtendedQualityNumber(now.front(), number), YOTERROR_INVALIDARG);
    EXPECT_EQ(List(10, true), all);
}

// The printer's quality read back after it was set, for every media, colour and quality of the
// KV470: the quality's record and the mode entry that selects it carry the same quality level.
TEST_F(Choices, EveryQualitySetIsTheOneReadBack) {
    ASSERT_NO_FATAL_FAILURE(Bind());
    for (const std::int32_t media : {700, 701, 702})
        for (const std::int32_t colour : {1, 2, 4})
            for (const std::int32_t quality : {1, 2, 3}) {
                SCOPED_TRACE(std::to_string(media) + "/" + std::to_string(colour) + "/" + std::to_string(quality));
                ASSERT_EQ(w_.SetItemValue(8, colour, 0, false), 0);
                ASSERT_EQ(w_.SetItemValue(9, media, 0, false), 0);
                ASSERT_EQ(w_.SetItemValue(10, quality, 0, false), 0);
                std::int32_t v = -1, extra = 0;
                ASSERT_EQ(w_.GetItemValue(8, v, extra, false, false), 0);
                EXPECT_EQ(v, colour);
                ASSERT_EQ(w_.GetItemValue(9, v, extra, false, false), 0);
                EXPECT_EQ(v, media);
                ASSERT_EQ(w_.GetItemValue(10, v, extra, false, false), 0);
                EXPECT_EQ(v, quality);
                EXPECT_EQ(D().wMediaModeId, quality);
            }
}

// A media set through the mode entries, and item 15, leave the settings without a quality level:
// item 10 has no value then, though the settings print the media's default quality, until the
// quality is set again.
TEST_F(Choices, TheQualityIsReportedOnlyWithItsLevel) {
    ASSERT_NO_FATAL_FAILURE(Bind());
    ASSERT_EQ(w_.SetItemValue(10, 3, 0, false), 0);
    std::int32_t v = 0, extra = 0;
    ASSERT_EQ(w_.GetItemValue(10, v, extra, false, false), 0);
    ASSERT_EQ(v, 3);
    const struct {
        std::int32_t item, value;
    } sets[] = {{9, 701}, {15, 2}};
    for (const auto& s : sets) {
        SCOPED_TRACE("item " + std::to_string(s.item));
        ASSERT_EQ(w_.SetItemValue(s.item, s.value, 0, false), 0);
        EXPECT_EQ(D().wModeWord330, 0) << "no quality level";
        CData& e = *w_.Data();
        EXPECT_GT(e.GetMediaRecordQualityId(e.FindMediaModeRecord(D().dwMediaId, D().wMediaModeId), D().wColorMode), 0)
            << "the settings still print with a quality";
        ASSERT_EQ(w_.GetItemValue(10, v, extra, false, false), 0);
        EXPECT_EQ(v, -1);
        ASSERT_EQ(w_.SetItemValue(10, 1, 0, false), 0);
        ASSERT_EQ(w_.GetItemValue(10, v, extra, false, false), 0);
        EXPECT_EQ(v, 1) << "set again, the quality reads back";
    }
}

TEST_F(Choices, QualitiesNowNeedTheSource) {
    // The data set as it stands: every entry names the sources its media takes.
    ASSERT_NO_FATAL_FAILURE(Bind());
    EXPECT_EQ(List(10, true), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(List(10, false), (std::vector<std::int32_t>{1, 2, 3}));
    // Entries offered on the roll only (bits 0-1): none on the manual sheet source (bits 2-3).
    MemoryYotHost host;
    CDataWrapperForYot w(host);
    std::vector<std::uint8_t>& file = host.world.model.files[modeldata::test::kDriverFolder + u"TAV470.DAT"];
    const int n = host.world.Make()->ModeEntryCount();
    const ModelFileLayout layout(file);
    for (int e = 0; e < n; ++e) modeldata::StoreU32(&file[layout.ModeEntry(static_cast<std::uint16_t>(e)) + 0x60], 0x3);
    ASSERT_EQ(w.Bind(nullptr, nullptr, kPrinterHandle, false), 0);
    std::vector<std::int32_t> list;
    std::int32_t extra = 0;
    w.Data()->GetDevModeBlock()->wSourceIndex = 0;
    ASSERT_EQ(w.GetItemChoices(10, list, extra, false), 0);
    EXPECT_FALSE(list.empty());
    w.Data()->GetDevModeBlock()->wSourceIndex = 1;
    ASSERT_EQ(w.GetItemChoices(10, list, extra, false), 0);
    EXPECT_TRUE(list.empty());
}

TEST_F(Choices, CustomQualitiesOfTheQualityModel) {
    ASSERT_NO_FATAL_FAILURE(Bind("SYNQUAL.DAT", 0xF));
    // Every plain entry of every media: qualities 1 and 2 (custom, media 257), 5 (grayscale media
    // 258), 6 (colour media 259).
    EXPECT_EQ(List(10, true), (std::vector<std::int32_t>{1, 2, 5, 6}));
    // Colour on media 257: the custom qualities, named by their custom code; quality 1 is printed
    // last by the entry of code 3 (2199), quality 2 by one of code 1 (2200).
    D().dmMediaType = 257;
    D().wColorMode = 1;
    std::vector<std::int32_t> now = List(10, false);
    EXPECT_EQ(now, (std::vector<std::int32_t>{1, 2}));
    std::vector<std::int32_t> custom;
    ASSERT_EQ(w_.GetCustomQualityValues(custom), 0);
    EXPECT_EQ(custom, now);
    std::int32_t number = 0;
    ASSERT_EQ(w_.FindExtendedQualityNumber(2, number), 0);
    EXPECT_EQ(number, 2200);
    ASSERT_EQ(w_.FindExtendedQualityNumber(1, number), 0);
    EXPECT_EQ(number, 2199);
    // Grayscale media 258: a standard quality, 1900 + 5.
    D().dmMediaType = 258;
    D().wColorMode = 0;
    EXPECT_EQ(List(10, false), (std::vector<std::int32_t>{5}));
    ASSERT_EQ(w_.FindExtendedQualityNumber(5, number), 0);
    EXPECT_EQ(number, 1905);
    ASSERT_EQ(w_.GetCustomQualityValues(custom), 0);
    EXPECT_TRUE(custom.empty());
}

TEST_F(Choices, ListsOfTheKv470) {
    ASSERT_NO_FATAL_FAILURE(Bind());
    std::int32_t extra = 0;
    // Trim: the model's two margin sets in all mode; none now (no capability A 0x8000).
    EXPECT_EQ(List(14, true), (std::vector<std::int32_t>{1, 2}));
    EXPECT_TRUE(List(14, false).empty());
    // Layout steps and options start with 1; item 17 hands out the allowed layout bits now.
    EXPECT_EQ(List(16, false).front(), 1);
    EXPECT_TRUE(SortedUnique(List(17, true)));
    const std::vector<std::int32_t> options = List(17, false, &extra);
    EXPECT_NE(std::find(options.begin(), options.end(), 1), options.end());
    EXPECT_EQ(static_cast<std::uint32_t>(extra), w_.Data()->GetAllowedLayoutBits());
    // No roll-paper options on these sources: empty, 1 is not offered alone.
    EXPECT_TRUE(List(13, true).empty());
    EXPECT_TRUE(List(18, false).empty());
    // No favourites yet.
    EXPECT_TRUE(List(21, true).empty());
    // Without the duplex feature item 90 is unknown; special paper mode needs capability E 0x400000.
    EXPECT_TRUE(List(90, true, nullptr, YOTERROR_INVALIDARG).empty());
    EXPECT_TRUE(List(230, true).empty());
    // Colour management: the colour controls (1), on every media-quality record "no colour
    // adjustment" (2), the print manager's setting, and in the extended form the colour controls
    // in Adobe RGB (7), a colour-control mode of every record (the basic form has no 7).
    EXPECT_EQ(List(11, true), (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(List(12, true), (std::vector<std::int32_t>{1, 2, 7}));
    // Now: in colour (the default) 1, 2 and 7; in grayscale only 1.
    ASSERT_EQ(D().wColorMode, 1);
    EXPECT_EQ(List(12, false), (std::vector<std::int32_t>{1, 2, 7}));
    ASSERT_EQ(w_.SetItemValue(8, 2, 0, false), 0);
    ASSERT_EQ(D().wColorMode, 0);
    EXPECT_EQ(List(12, false), (std::vector<std::int32_t>{1}));
    // The roll (the default source) offers both roll options; the sheet source none.
    EXPECT_EQ(List(19, true), (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(List(19, false), (std::vector<std::int32_t>{1, 2}));
    // Listing changes nothing.
    const std::vector<std::uint8_t> before = Bytes();
    for (std::int32_t item : {10, 11, 12, 13, 14, 16, 17, 18, 19, 21, 27, 230}) {
        List(item, true);
        List(item, false);
    }
    EXPECT_EQ(Bytes(), before);
    ASSERT_EQ(w_.SetItemValue(8, 1, 0, false), 0);
    EXPECT_EQ(List(12, false), (std::vector<std::int32_t>{1, 2, 7}));
}

TEST_F(Choices, FavouritesAreListedLastFirst) {
    ASSERT_NO_FATAL_FAILURE(Bind());
    CData& e = *w_.Data();
    std::vector<std::uint8_t> record(modeldata::kFavoriteSize, 0);
    std::memcpy(record.data(), e.GetDevModeBlock(), kDevModeSize);
    for (const char16_t* name : {u"one", u"two", u"three"}) {
        std::uint32_t code = 0;
        ASSERT_EQ(e.AddFavorite(name, u"", record.data(), &code, 0), 1);
    }
    // The ids in the file's order, then reversed: the last favourite first.
    std::vector<std::int32_t> ids;
    for (std::uint16_t i = 0; i < 3; ++i) {
        std::uint32_t code = 0;
        ASSERT_TRUE(e.GetFavoriteCode(i, &code));
        ids.insert(ids.begin(), static_cast<std::int32_t>(code));
    }
    EXPECT_EQ(List(21, true), ids);
    EXPECT_EQ(List(21, false), ids);
    // Applying one by its id through the setter: the DEVMODE names it; an unknown id is refused.
    D().dmCopies = 9;
    ASSERT_EQ(w_.SetItemValue(21, ids.back(), 0, false), 0);
    EXPECT_EQ(D().dwFavoriteId, static_cast<std::uint32_t>(ids.back()));
    EXPECT_EQ(w_.SetItemValue(21, 99999, 0, false), YOTERROR_INVALIDARG);
}

TEST_F(Choices, SettersTakeOnlyChoicesNow) {
    ASSERT_NO_FATAL_FAILURE(Bind());
    struct Case {
        std::int32_t item, value, extra;
        bool two;
        std::int32_t rc;
    };
    const std::uint32_t allowed = w_.Data()->GetAllowedLayoutBits();
    const Case refused[] = {
        {13, 2, 0, false, YOTERROR_INVALIDARG},   // no roll option on the source
        {14, 1, 0, false, YOTERROR_INVALIDARG},   // trimming not offered now
        {17, 1, 0, false, YOTERROR_INVALIDARG},   // two-value flag missing
        {17, 1, static_cast<std::int32_t>(~allowed), true, YOTERROR_INVALIDARG},  // a bit outside the allowed mask
        {16, 9, 0, false, YOTERROR_INVALIDARG},   // not a layout step
        {70, 2, 0, false, YOTERROR_INVALIDARG},   // no duplex feature
        {90, 2, 0, false, YOTERROR_INVALIDARG},
        {230, 2, 0, false, YOTERROR_INVALIDARG},  // no special paper mode
        {10, 42, 0, false, YOTERROR_INVALIDARG},  // not a quality of the media
        {11, 6, 0, false, YOTERROR_INVALIDARG},   // 6 is a value of the extended form only
        {12, 42, 0, false, YOTERROR_INVALIDARG},  // no such colour management
    };
    for (const Case& c : refused) {
        const std::vector<std::uint8_t> before = Bytes();
        EXPECT_EQ(w_.SetItemValue(c.item, c.value, c.extra, c.two), c.rc) << "item " << c.item;
        EXPECT_EQ(Bytes(), before) << "item " << c.item;
    }
    // Layout 1 and layout option 1 with no bits taken away; the change mark follows.
    D().wFavoriteState = 0;
    ASSERT_EQ(w_.SetItemValue(16, 1, 0, false), 0);
    EXPECT_EQ(D().wLayout, 1);
    EXPECT_EQ(D().wFavoriteState, 5);
    ASSERT_EQ(w_.SetItemValue(17, 1, 0, true), 0);
    EXPECT_EQ(D().dwLayout876, allowed);
}

// Colour management (items 11 and 12) over the KV470 whose media-mode records all carry one
// colour-management word and one colour-control word: the choices of every record (all) and of
// the record serving the colour (now), the value the settings read as, and the setter.
struct ColourModel {
    // noEntrySources: every print-mode entry offered on no source (the KV470's are all offered).
    ColourModel(std::uint32_t management, std::uint32_t control, std::uint16_t defaultControl = 1,
                bool noEntrySources = false) {
        std::vector<std::uint8_t>& file = host.world.model.files[modeldata::test::kDriverFolder + u"TAV470.DAT"];
        const ModelFileLayout layout(file);
        if (noEntrySources) {
            const auto entries = static_cast<std::uint16_t>(host.world.Make()->ModeEntryCount());
            for (std::uint16_t e = 0; e < entries; ++e) modeldata::StoreU32(&file[layout.ModeEntry(e) + 0x60], 0);
        }
        const auto n = static_cast<std::uint16_t>(layout.Count(modeldata::dat_header::kQualityCount));
        for (std::uint16_t r = 0; r < n; ++r)
            for (std::size_t sub : {modeldata::quality::kSubMode1, modeldata::quality::kSubMode0, modeldata::quality::kSubMode2}) {
                const std::size_t at = layout.Quality(r) + sub;
                modeldata::StoreU16(&file[at + modeldata::quality::kSubOptions + 8], static_cast<std::uint16_t>(management));
                modeldata::StoreU16(&file[at + modeldata::quality::kSubControlModes], static_cast<std::uint16_t>(control));
                modeldata::StoreU16(&file[at + modeldata::quality::kSubDefaultControl], defaultControl);
            }
        records = n;
        bound = w.Bind(nullptr, nullptr, kPrinterHandle, false);
    }
    DriverDevMode& D() { return *w.Data()->GetDevModeBlock(); }
    std::vector<std::int32_t> List(std::int32_t item, bool all) {
        std::vector<std::int32_t> list;
        std::int32_t extra = 0;
        EXPECT_EQ(w.GetItemChoices(item, list, extra, all), 0) << "item " << item;
        return list;
    }
    MemoryYotHost host;
    CDataWrapperForYot w{host};
    int records = 0;
    std::int32_t bound = -1;
};

TEST(ColourManagement, ChoicesByTheRecordsMasks) {
    struct Case {
        const char* name;
        std::uint32_t management, control;
        std::vector<std::int32_t> item12, item11;
    };
    const Case cases[] = {
        {"no masks", 0, 0, {1}, {1}},
        {"automatic photo correction", 2, 0, {1, 4}, {1, 4}},
        {"no colour adjustment", 0x100, 0, {1, 2}, {1, 2}},
        {"a control mode of 5 without 4: 5 dropped", 0, 1, {1}, {1}},
        {"a control mode of 5 with 4", 2, 1, {1, 4, 5}, {1, 4, 5}},
        {"control bit 0x4000 is 5 too", 2, 0x4000, {1, 4, 5}, {1, 4, 5}},
        {"control bit 8 is 2", 0, 8, {1, 2}, {1, 2}},
        {"control bit 64 is 3", 0, 64, {1, 3}, {1, 3}},
        {"control bit 1024 is 7, extended only", 0, 1024, {1, 7}, {1}},
        {"control bit 256 is 6, extended only", 0, 256, {1, 6}, {1}},
        {"bits without a value", 0x1, 0x80 | 0x200 | 0x800, {1}, {1}},
        {"everything, each value once", 0x102, 0x7FFF, {1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ColourModel m(c.management, c.control);
        ASSERT_GT(m.records, 0);
        ASSERT_EQ(m.bound, 0);
        EXPECT_EQ(m.List(12, true), c.item12);
        EXPECT_EQ(m.List(11, true), c.item11);
        // Now: in colour the record serving the colour; outside colour only 1.
        m.D().wColorMode = 1;
        EXPECT_EQ(m.List(12, false), c.item12);
        EXPECT_EQ(m.List(11, false), c.item11);
        m.D().wColorMode = 0;
        EXPECT_EQ(m.List(12, false), (std::vector<std::int32_t>{1}));
        EXPECT_EQ(m.List(11, false), (std::vector<std::int32_t>{1}));
    }
}

TEST(ColourManagement, SetterAndTheValueReadBack) {
    // Every value offered; the records' default sub-mode for colour controls is 8.
    constexpr std::uint16_t kAny = 0xFFFF;
    struct Case {
        std::int32_t value;
        std::uint16_t management, control;  // the settings afterwards
        std::int32_t readBack;
    };
    const Case cases[] = {
        {2, 4, 3, 2},    // no colour adjustment
        {4, 2, kAny, 4},  // automatic photo correction (the control mode as the engine repairs it)
        {3, 0, 6, 3},
        {6, 0, 8, 6},    // sub-mode 8 as the record keeps it for colour controls
        {7, 0, 10, 7},
        {5, 0, 8, 6},    // the reset: colour controls with the record's default sub-mode
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ColourModel m(0x102, 0x7FFF, 8);
        ASSERT_EQ(m.bound, 0);
        m.D().wColorMode = 1;
        m.D().wColorManagement = 4;
        m.D().wColorControlMode = 3;
        std::fill(std::begin(m.D().sColorAdjust), std::end(m.D().sColorAdjust), std::int16_t{7});
        m.D().wFavoriteState = 0;
        ASSERT_EQ(m.w.SetItemValue(12, c.value, 0, false), 0);
        EXPECT_EQ(m.D().wColorManagement, c.management);
        if (c.control != kAny) {
            EXPECT_EQ(m.D().wColorControlMode, c.control);
        }
        EXPECT_EQ(m.D().wFavoriteState, 5);
        if (c.value == 3 || c.value == 6) {
            for (std::int16_t a : m.D().sColorAdjust) EXPECT_EQ(a, 0);
        }
        std::int32_t v = 0, x = 0;
        ASSERT_EQ(m.w.GetItemValue(12, v, x, false, false), 0);
        EXPECT_EQ(v, c.readBack);
        ASSERT_EQ(m.w.GetItemValue(11, v, x, false, false), 0);
        EXPECT_EQ(v, c.readBack <= 5 ? c.readBack : -1);
    }
    // The record's sub-mode 1 for colour controls: value 6 then reads as 5 (the colour-controls
    // family) and item 11 refuses the extended-only values.
    ColourModel m(0x102, 0x7FFF, 1);
    m.D().wColorMode = 1;
    ASSERT_EQ(m.w.SetItemValue(12, 6, 0, false), 0);
    EXPECT_EQ(m.D().wColorControlMode, 1);
    std::int32_t v = 0, x = 0;
    ASSERT_EQ(m.w.GetItemValue(12, v, x, false, false), 0);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(m.w.SetItemValue(11, 7, 0, false), YOTERROR_INVALIDARG);
    // Outside colour every choice is accepted and changes no colour setting.
    m.D().wColorMode = 0;
    m.D().wColorManagement = 4;
    m.D().wColorControlMode = 3;
    ASSERT_EQ(m.w.SetItemValue(12, 1, 0, false), 0);
    EXPECT_EQ(m.D().wColorManagement, 4);
    EXPECT_EQ(m.D().wColorControlMode, 3);
}

TEST(ColourManagement, NoDefaultWithoutAFittingModeEntry) {
    // No print-mode entry fits (none names a source): no default.
    {
        ColourModel m(0x102, 0x7FFF, 8, true);
        m.D().wColorMode = 1;
        std::int32_t v = 0, x = 0;
        EXPECT_EQ(m.w.GetItemValue(12, v, x, true, false), YOTERROR_NOTSUPPORTED);
        EXPECT_EQ(v, -1);
        // Value 1 without a default: the reset to the record's default sub-mode.
        m.D().wColorManagement = 2;
        ASSERT_EQ(m.w.SetItemValue(12, 1, 0, false), 0);
        EXPECT_EQ(m.D().wColorManagement, 0);
        EXPECT_EQ(m.D().wColorControlMode, 8);
    }
}

// Item 5, with margins (1) or without (2): the borderless masks of the model, the sources, the
// media and the printed paper's borderless class.
TEST_F(Choices, MarginLayoutItem5FollowsModelSourceAndPaper) {
    using File = std::vector<std::uint8_t>;
    auto orU32 = [](File& f, std::size_t at, std::uint32_t bits) { modeldata::StoreU32(&f[at], modeldata::LoadU32(&f[at]) | bits); };
    auto papers = [](File& f, auto&& each) {
        const ModelFileLayout l(f);
        for (std::uint16_t p = 0; p < l.Count(modeldata::dat_header::kPaperCount); ++p) each(l.Paper(p));
    };
    struct Case {
        const char* name;
        std::function<void(File&)> patch;
        std::vector<std::int32_t> all, now;
    };
    const Case cases[] = {
        // The KV470 as shipped on its default source, the borderless roll: papers of class 1 and
        // sources with margins only besides it; here only the layout without margins.
        {"KV470 as shipped", [](File&) {}, {1, 2}, {2}},
        // The others without the KV470's border marks (no source of margins only, papers of
        // class 0), each with one field of its own.
        {"papers of class 0 take both", [](File&) {}, {1, 2}, {1, 2}},
        {"model borderless (capability A 0x800000)",
         [&](File& f) { orU32(f, ModelFileLayout(f).Dat() + modeldata::dat_header::kCaps1, 0x800000); }, {1, 2}, {2}},
        {"sources with margins only (second word 0x100)",
         [&](File& f) {
             const ModelFileLayout l(f);
             for (std::uint16_t s = 0; s < l.Count(modeldata::dat_header::kSourceCount); ++s) orU32(f, l.Source(s) + 0x0C, 0x100);
         },
         {1, 2}, {1}},
        // A paper's borderless class is its own byte 0x2F (not the paper class word).
        {"papers of class 2 keep margins",
         [&](File& f) { papers(f, [&](std::size_t at) { f[at + 0x2F] = 2; }); }, {1}, {1}},
        {"papers of class 1 are borderless",
         [&](File& f) { papers(f, [&](std::size_t at) { f[at + 0x2F] = 1; }); }, {2}, {2}},
        {"no paper with a borderless class",
         [&](File& f) {
             papers(f, [&](std::size_t at) { modeldata::StoreU32(&f[at + 0x14], modeldata::LoadU32(&f[at + 0x14]) & ~0x400u); });
         },
         {}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryYotHost host;
        File& file = host.world.model.files[modeldata::test::kDriverFolder + u"TAV470.DAT"];
        // Handling hint 0: the engine's repair leaves the margin layout as it is set (the data
        // set's hint 1 asks for the layout without margins after every change).
        papers(file, [&](std::size_t at) { file[at + 0x2E] = 0; });
        if (std::string(c.name) != "KV470 as shipped") {
            const ModelFileLayout l(file);
            for (std::uint16_t s = 0; s < l.Count(modeldata::dat_header::kSourceCount); ++s)
                modeldata::StoreU32(&file[l.Source(s) + 8], modeldata::LoadU32(&file[l.Source(s) + 8]) & ~0x20000u);
            papers(file, [&](std::size_t at) { file[at + 0x2F] = 0; });
        }
        c.patch(file);
        CDataWrapperForYot w(host);
        ASSERT_EQ(w.Bind(nullptr, nullptr, kPrinterHandle, false), 0);
        ASSERT_EQ(w.SetItemValue(2, 9, 0, false), 0);  // A4
        std::vector<std::int32_t> list;
        std::int32_t extra = 0;
        ASSERT_EQ(w.GetItemChoices(5, list, extra, true), 0);
        EXPECT_EQ(list, c.all);
        ASSERT_EQ(w.GetItemChoices(5, list, extra, false), 0);
        EXPECT_EQ(list, c.now);
        // Every value offered now can be set and reads back; a value not offered is refused.
        for (std::int32_t v : {1, 2}) {
            const bool offered = std::find(c.now.begin(), c.now.end(), v) != c.now.end();
            EXPECT_EQ(w.SetItemValue(5, v, 0, false), offered ? 0 : YOTERROR_INVALIDARG) << v;
            std::int32_t value = 0;
            ASSERT_EQ(w.GetItemValue(5, value, extra, false, false), 0);
            if (offered) {
                EXPECT_EQ(value, v);
            }
        }
    }
}

TEST_F(Choices, QualitySetterSelectsTheQuality) {
    ASSERT_NO_FATAL_FAILURE(Bind(nullptr, 0xF));
    const std::vector<std::int32_t> now = List(10, false);
    ASSERT_FALSE(now.empty());
    for (std::int32_t q : now) {
        ASSERT_EQ(w_.SetItemValue(10, q, 0, false), 0) << q;
        // The settings now print with a media-mode record of that quality.
        CData& e = *w_.Data();
        EXPECT_EQ(e.GetMediaRecordQualityId(e.FindMediaModeRecord(D().dwMediaId, D().wMediaModeId), D().wColorMode), q);
        EXPECT_EQ(D().wQualityMode, 1);
        EXPECT_EQ(D().wFavoriteState, 5);
    }
}

// The manual sheet source made a sheet-set source (capability 0x4000) with every roll-paper
// option (option word 1 | 2 | 8 | 16).
class SheetSetSource : public Choices {
protected:
    void SetUp() override {
        std::vector<std::uint8_t>& file = host_.world.model.files[modeldata::test::kDriverFolder + u"TAV470.DAT"];
        const ModelFileLayout layout(file);
        const std::size_t sheet = layout.Source(2);
        modeldata::StoreU32(&file[sheet + 8], modeldata::LoadU32(&file[sheet + 8]) | 0x4000);
        modeldata::StoreU16(&file[sheet + 4], 1 | 2 | 8 | 16);
        ASSERT_NO_FATAL_FAILURE(Bind());
        w_.Data()->SetDefaultSource(4);
        ASSERT_EQ(D().wSourceIndex, 2);
    }
};

TEST_F(SheetSetSource, RollOptionsAndStateFlags) {
    // Item 19 is the roll's alone: the sheet source offers neither of its options.
    EXPECT_TRUE(List(19, false).empty());
    EXPECT_EQ(List(13, true), (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(List(13, false), (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(List(18, false), (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(List(27, false), (std::vector<std::int32_t>{1, 2}));
    // Item 13: each value its bits of dwStateFlags472 (bit 8 always cleared), read back alike.
    struct Case {
        std::int32_t value;
        std::uint32_t bits;
    };
    for (Case c : {Case{2, 1}, Case{3, 1 | 2}, Case{4, 1 | 4}, Case{5, 1 | 2 | 4}, Case{1, 0}}) {
        D().dwStateFlags472 |= 8;
        ASSERT_EQ(w_.SetItemValue(13, c.value, 0, false), 0) << c.value;
        EXPECT_EQ(D().dwStateFlags472 & 0xF, c.bits) << c.value;
        std::int32_t v = -1, extra = 0;
        ASSERT_EQ(w_.GetItemValue(13, v, extra, false, false), 0);
        EXPECT_EQ(v, c.value);
    }
    // Items 18 and 27 set and clear their state bits.
    ASSERT_EQ(w_.SetItemValue(18, 1, 0, false), 0);
    EXPECT_TRUE(D().dwStateFlags468 & 256);
    ASSERT_EQ(w_.SetItemValue(18, 2, 0, false), 0);
    EXPECT_FALSE(D().dwStateFlags468 & 256);
    ASSERT_EQ(w_.SetItemValue(27, 2, 0, false), 0);
    EXPECT_TRUE(D().dwStateFlags468 & 64);
    ASSERT_EQ(w_.SetItemValue(27, 1, 0, false), 0);
    EXPECT_FALSE(D().dwStateFlags468 & 64);
    // With roll option 1 set, item 27 is no choice now.
    D().dwStateFlags472 |= 1;
    EXPECT_TRUE(List(27, false).empty());
    EXPECT_EQ(w_.SetItemValue(27, 2, 0, false), YOTERROR_INVALIDARG);
}

TEST_F(SheetSetSource, ASourceChangeClearsTheRollOptionsAndKeepsAMediaItOffers) {
    ASSERT_EQ(w_.SetItemValue(1, 257, 0, false), 0);
    const std::uint32_t media = D().dmMediaType;
    D().dwStateFlags472 = 1 | 2 | 4;
    D().dwStateFlags468 |= 32 | 64 | 256;
    D().wRollOption = 1;
    ASSERT_EQ(w_.SetItemValue(1, 4, 0, false), 0);
    EXPECT_EQ(D().dmDefaultSource, 4);
    EXPECT_EQ(D().dwStateFlags472 & 7u, 4u);
    EXPECT_EQ(D().dwStateFlags468 & (32u | 64u | 256u), 0u);
    EXPECT_EQ(D().wRollOption, 0);
    EXPECT_EQ(D().dmMediaType, media);  // every KV470 media is offered on both sources
    EXPECT_EQ(D().wFavoriteState, 5);
}

TEST_F(Choices, SourceOptionItem15) {
    ASSERT_NO_FATAL_FAILURE(Bind());
    // The KV470's media let the option change: 2 sets, 1 clears bit 4, the mode word is reset.
    D().wModeWord330 = 3;
    ASSERT_EQ(w_.SetItemValue(15, 2, 0, false), 0);
    EXPECT_TRUE(D().dwQualityFlags & 4);
    EXPECT_EQ(D().wModeWord330, 0);
    std::int32_t v = -1, extra = 0;
    ASSERT_EQ(w_.GetItemValue(15, v, extra, false, false), 0);
    EXPECT_EQ(v, 2);
    ASSERT_EQ(w_.SetItemValue(15, 1, 0, false), 0);
    EXPECT_FALSE(D().dwQualityFlags & 4);
    EXPECT_EQ(w_.SetItemValue(15, 3, 0, false), YOTERROR_INVALIDARG);
}

TEST_F(Choices, SourceOptionItem15FixedBySource) {
    // A source with second-word capability 0x200 fixes the option: 0 and nothing changes.
    std::vector<std::uint8_t>& file = host_.world.model.files[modeldata::test::kDriverFolder + u"TAV470.DAT"];
    const ModelFileLayout layout(file);
    for (std::uint16_t s = 0; s < 3; ++s) modeldata::StoreU32(&file[layout.Source(s) + 12], 0x200);
    ASSERT_NO_FATAL_FAILURE(Bind());
    const std::vector<std::uint8_t> before = Bytes();
    EXPECT_EQ(w_.SetItemValue(15, 2, 0, false), 0);
    EXPECT_EQ(Bytes(), before);
}

TEST_F(Choices, UserDefinedSizeWithinTheSourcesLimits) {
    ASSERT_NO_FATAL_FAILURE(Bind());
    // The roll: 1016 .. 9144 wide (36 in), 1270 .. 180000 long (0.1 mm).
    w_.Data()->SetDefaultSource(257);
    std::int32_t lo[2] = {}, hi[2] = {};
    ASSERT_EQ(w_.GetUserPaperLimits(lo, hi), 0);
    EXPECT_EQ(lo[0], 1016);
    EXPECT_EQ(lo[1], 1270);
    EXPECT_EQ(hi[0], 9144);
    EXPECT_EQ(hi[1], 180000);
    // Outside the limits: 5, nothing changes.
    const std::vector<std::uint8_t> before = Bytes();
    for (auto [length, width] : std::initializer_list<std::pair<std::int32_t, std::int32_t>>{
             {1269, 2000}, {3000, 1015}, {180001, 2000}, {3000, 9145}}) {
        const std::int32_t size[2] = {length, width};
        EXPECT_EQ(w_.SetUserPaperSize(size), YOTERROR_INVALIDARG) << length << " x " << width;
    }
    EXPECT_EQ(Bytes(), before);
    // Within: paper 256 in 0.1 mm, in the public fields too.
    const std::int32_t size[2] = {5940, 4200};
    ASSERT_EQ(w_.SetUserPaperSize(size), 0);
    EXPECT_EQ(D().dmPaperSize, 256);
    EXPECT_EQ(D().wUserPaperUnit, 1);
    EXPECT_EQ(D().dmPaperLength, 5940);
    EXPECT_EQ(D().dmPaperWidth, 4200);
    EXPECT_EQ(D().dwUserPaperHeight, 5940u);
    EXPECT_TRUE(D().dmFields & kDmPaperLength);
    std::int32_t width = 0, height = 0;
    ASSERT_EQ(w_.GetPaperSize(-1, width, height), 0);
    EXPECT_EQ(width, 4200);
    EXPECT_EQ(height, 5940);
    // A roll length past the public fields' range: they are left out, the user size keeps it.
    const std::int32_t banner[2] = {50000, 6000};
    ASSERT_EQ(w_.SetUserPaperSize(banner), 0);
    EXPECT_EQ(D().dmPaperLength, 0);
    EXPECT_FALSE(D().dmFields & kDmPaperLength);
    EXPECT_EQ(D().dwUserPaperHeight, 50000u);
}

TEST_F(Choices, DefaultsForADuplexMode) {
    ASSERT_NO_FATAL_FAILURE(Bind());
    std::int32_t media = -1;
    std::uint8_t byte = 0xEE;
    // The data set marks no media for either mode: 5.
    EXPECT_EQ(w_.ChooseMediaForMode(1, media, byte), YOTERROR_INVALIDARG);
    EXPECT_EQ(w_.ChooseMediaForMode(3, media, byte), YOTERROR_INVALIDARG);
    EXPECT_EQ(media, -1);
    // Sources: mode 1 takes no borderless roll (the roll's bordered twin instead); the preferred
    // source when it qualifies.
    std::int32_t bin = -1;
    ASSERT_EQ(w_.ChooseSourceForMode(1, bin, 257), 0);
    EXPECT_EQ(bin, 256);
    ASSERT_EQ(w_.ChooseSourceForMode(2, bin, 257), 0);
    EXPECT_EQ(bin, 257);
    // Mode 2 from the sheet source: its compatible roll when it has one.
    std::int32_t flags = 0, alternative = -1;
    ASSERT_EQ(w_.GetSourceFlags(4, flags, alternative), 0);
    ASSERT_EQ(w_.ChooseSourceForMode(2, bin, 4), 0);
    EXPECT_EQ(bin, alternative == 257 ? 257 : 4);
    EXPECT_EQ(w_.ChooseSourceForMode(0, bin, 4), YOTERROR_INVALIDARG);
}

}  // namespace
}  // namespace kv::driverui::test
