// The settings summary texts on the KV470 model: each item's value for the current settings and
// for a favourite, from a text source that names every string by its id ("#17021"), so that the
// string chosen is what is checked; the texts built directly (gamma, copies, scale, paper names,
// paper source with its roll mode, stamp mark) and the labels of headings.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "driver/ui/engine/tests/EngineFixture.h"
#include "driver/ui/modeldata/CfgDatOps.h"
#include "driver/ui/sheets/SettingText.h"

namespace kv::driverui::test {
namespace {

// Builds driver data from an in-memory model, writes settings fields at their byte offsets and
// compares the text that CSettingText gives for an item number. Expected strings are plain ASCII,
// widened here one character at a time. The fixture holds the world, the data, the string source
// and the text object; Build makes the data first and the text object on top of it. Changes to the
// model file therefore come before Build, and changes to the settings after it. Favourites are
// stored from the current settings and then read back by their index.
std::u16string U(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Every string is "#id" except those left out (missing from the module).
class IdTexts : public ISettingTextSource {
public:
    // Looks for the id as a key, so an entry in the map makes the string missing whichever bool it
    // holds. On failure the output is left untouched.
    bool LoadText(int id, std::u16string& out) override {
        if (missing.count(id)) return false;
        out = U("#" + std::to_string(id));
        return true;
    }
    std::map<int, bool> missing;
};

class SettingTexts : public ::testing::Test {
protected:
    void SetUp() override { Build(); }
    // Can be called again within a test. The text object is given the data's raw pointer, so it
    // has to be remade after the data, and the old one must not be used in between. A failed
    // assertion leaves just this function, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    void Build() {
        data = w.Make();
        ASSERT_TRUE(data);
        text = std::make_unique<CSettingText>(&texts, data.get());
    }
    // Refers into the current data, so a reference kept across Build would dangle.
    DriverDevMode& D() { return *data->GetDevModeBlock(); }
    // Gives the file's bytes by reference; a patch takes effect for data made afterwards, not for
    // data already built.
    std::vector<std::uint8_t>& File() { return w.model.files[modeldata::test::kDriverFolder + u"TAV470.DAT"]; }
    // Writes as many bytes as T has, so callers name the type explicitly: a plain int literal
    // would write four bytes and run over the field after a 16-bit one. memcpy allows any offset.
    template <class T> void Put(std::size_t at, T v) { std::memcpy(reinterpret_cast<std::uint8_t*>(&D()) + at, &v, sizeof v); }
    // Source -1 means the current settings, 0 and up a favourite's index. A failed lookup becomes
    // "(none)", which keeps it apart from a lookup that succeeds with an empty text.
    std::u16string Value(int item, int source = -1) {
        std::u16string out;
        return text->GetValueText(item, source, out) ? out : u"(none)";
    }
    // Stores the current settings as favourite 0 (the list's front).
    void SaveFavorite(const char16_t* name, const char16_t* comment) {
        // The settings block goes to the front of the record and the rest stays zero.
        std::vector<std::uint8_t> record(modeldata::kFavoriteSize, 0);
        std::memcpy(record.data(), &D(), kDevModeSize);
        std::uint32_t code = 0;
        ASSERT_EQ(data->AddFavorite(name, comment, record.data(), &code, 0), 1);
    }
    // Members are destroyed in reverse order, so the text object goes before the source and the
    // data it points to; keep it last.
    EngineWorld w;
    std::unique_ptr<CData> data;
    IdTexts texts;
    std::unique_ptr<CSettingText> text;
};

TEST_F(SettingTexts, ValuesChosenFromTheDevModeFields) {
    // The value is held in 64 bits so that one column serves signed and unsigned fields of either
    // width.
    struct Case { const char* what; std::size_t at; int width; std::int64_t value; int item; const char* expected; };
    // Some fields are sets of flags: at offset 456, 256 turns item 28 on yet leaves item 32 off,
    // which needs 128. Others are codes, where an unknown one gives no value instead of a default.
    const Case cases[] = {
        {"grayscale", 340, 2, 0, 4, "#17019"},
        {"colour", 340, 2, 1, 4, "#17018"},
        {"the third colour mode", 340, 2, 2, 4, "#17020"},
        {"an unknown colour mode", 340, 2, 5, 4, "(none)"},
        {"portrait", 76, 2, 1, 23, "#2983"},
        {"landscape", 76, 2, 2, 23, "#2984"},
        {"collate on", 100, 2, 1, 31, "#17021"},
        {"collate off", 100, 2, 0, 31, "#17022"},
        {"red-eye fix", 422, 2, 3, 42, "#17021"},
        {"no red-eye fix", 422, 2, 0, 42, "#17022"},
        {"web smoothing", 370, 2, 1, 11, "#17021"},
        {"no web smoothing", 370, 2, 2, 11, "#17022"},
        {"flip horizontal", 428, 4, 8, 9, "#17021"},
        {"rotate by 180", 456, 4, 256, 28, "#17021"},
        {"reverse order", 456, 4, 128, 32, "#17021"},
        {"reverse order off", 456, 4, 256, 32, "#17022"},
        {"two pages per sheet", 872, 2, 2, 35, "#17059"},
        {"four pages per sheet", 872, 2, 3, 35, "#17060"},
        {"poster of 2", 872, 2, -4, 35, "#17061"},
        {"poster of 4", 872, 2, -1, 35, "#17062"},
        {"poster of 9", 872, 2, -2, 35, "#17063"},
        {"poster of 16", 872, 2, -3, 35, "#17064"},
        {"normal layout", 872, 2, 1, 35, "#17022"},
        {"colour controls", 344, 2, 0, 13, "#17026"},
        {"ICM", 344, 2, 1, 13, "#17029"},
        {"photo correction", 344, 2, 2, 13, "#17028"},
        {"no colour adjustment", 344, 2, 4, 13, "#17027"},
        {"an unknown method", 344, 2, 3, 13, "(none)"},
        {"copies", 86, 2, 4, 30, "4"},
        {"a standard paper's name is the string of its code", 78, 2, 9, 22, "#9"},
    };
    for (const Case& c : cases) {
        // New data for each case, so that a field written for one case does not influence the
        // next.
        ASSERT_NO_FATAL_FAILURE(Build());
        // The cast keeps the low 16 bits, so a poster's -4 is stored as 0xFFFC.
        if (c.width == 2) Put<std::uint16_t>(c.at, static_cast<std::uint16_t>(c.value));
        else Put<std::uint32_t>(c.at, static_cast<std::uint32_t>(c.value));
        EXPECT_EQ(Value(c.item), U(c.expected)) << c.what;
    }
}

TEST_F(SettingTexts, CorrectionModesSharpnessAndEnhancementOnlyForPhotoCorrection) {
    struct Case { std::uint16_t method; std::uint32_t mode, sharpOff, sharp, enhance; int item; const char* expected; };
    // An unlisted correction mode such as 99 falls back to 2039, while unknown sharpness and
    // enhancement values give nothing. With sharpOff set, item 26 reads off although sharp is 2.
    // Enhancement has a value in mode 6 but none in mode 7.
    const Case cases[] = {
        {2, 3, 0, 2, 0, 17, "#1703"},  {2, 6, 0, 2, 0, 17, "#1706"},  {2, 7, 0, 2, 0, 17, "#1704"},
        {2, 10, 0, 2, 0, 17, "#1710"}, {2, 11, 0, 2, 0, 17, "#1711"}, {2, 12, 0, 2, 0, 17, "#1712"},
        {2, 99, 0, 2, 0, 17, "#2039"}, {0, 3, 0, 2, 0, 17, "(none)"},
        {2, 6, 1, 2, 0, 26, "#17022"}, {2, 6, 0, 2, 0, 26, "#17053"}, {2, 6, 0, 3, 0, 26, "#17054"},
        {2, 6, 0, 4, 0, 26, "(none)"}, {0, 6, 0, 2, 0, 26, "(none)"},
        {2, 6, 0, 2, 0, 27, "#17022"}, {2, 6, 0, 2, 1, 27, "#17055"}, {2, 6, 0, 2, 2, 27, "#17056"},
        {2, 7, 0, 2, 1, 27, "(none)"}, {2, 6, 0, 2, 3, 27, "(none)"},
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(Build());
        // All five fields are written even where the item needs fewer, so that a result does not
        // hang on the model's defaults.
        Put<std::uint16_t>(344, c.method);
        Put<std::uint32_t>(352, c.mode);
        Put<std::uint32_t>(356, c.sharpOff);
        Put<std::uint32_t>(360, c.sharp);
        Put<std::uint32_t>(364, c.enhance);
        EXPECT_EQ(Value(c.item), U(c.expected)) << "item " << c.item << " method " << c.method << " mode " << c.mode;
    }
    // A string the module lacks (2039 in the English module) is no value.
    ASSERT_NO_FATAL_FAILURE(Build());
    // The source is asked at each lookup, so this works after Build; each test has its own
    // fixture, so the gap does not reach other tests.
    texts.missing[2039] = true;
    Put<std::uint16_t>(344, 2);
    Put<std::uint32_t>(352, 99);
    EXPECT_EQ(Value(17), u"(none)");
}

TEST_F(SettingTexts, ColourControlModes) {
    struct Case { std::uint16_t colour, method, mode; const char* expected; };
    // The id is 1500 plus the mode, up to 10 here; 11 has none. Colour must be 1 and the method 0:
    // changing either one alone removes the value.
    const Case cases[] = {
        {1, 0, 0, "#1500"}, {1, 0, 1, "#1501"}, {1, 0, 2, "#1502"}, {1, 0, 5, "#1505"}, {1, 0, 10, "#1510"},
        {1, 0, 4, "#1504"},  // the model lacks the flag that names the mode 1529
        {1, 0, 11, "(none)"}, {0, 0, 1, "(none)"}, {1, 2, 1, "(none)"},
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(Build());
        Put<std::uint16_t>(340, c.colour);
        Put<std::uint16_t>(344, c.method);
        Put<std::uint16_t>(346, c.mode);
        EXPECT_EQ(Value(15), U(c.expected)) << "colour " << c.colour << " method " << c.method << " mode " << c.mode;
    }
}

// Modes 6, 8 and 9 name the mode the media gives: with every record's default colour-controls mode
// (colour management 0) made 2, they read "Vivid" for the current settings; a favourite's has no
// value, as the media's mode is known only for the current settings.
TEST_F(SettingTexts, MediaDependentColourControlModes) {
    const ModelFileLayout layout(File());
    const auto records = static_cast<std::uint16_t>(layout.Count(modeldata::dat_header::kQualityCount));
    // Patches all the records, so the test need not know which one the current media and quality
    // select.
    for (std::uint16_t r = 0; r < records; ++r)
        modeldata::test::Put16(File(), layout.Quality(r) + modeldata::quality::kSubMode1 + modeldata::quality::kSubDefaultControl, 2);
    struct Case { std::uint16_t mode; const char* expected; };
    // Mode 7 sits between the media-dependent modes but names itself, as mode 1 does.
    const Case cases[] = {{6, "#1502"}, {8, "#1502"}, {9, "#1502"}, {1, "#1501"}, {7, "#1507"}};
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(Build());
        Put<std::uint16_t>(340, 1);
        Put<std::uint16_t>(344, 0);
        Put<std::uint16_t>(346, c.mode);
        // Proves that the patch reached the data; otherwise a wrong text below could come from the
        // setup.
        ASSERT_EQ(data->GetEffectiveColorControlMode(), 2) << "the patched media's mode";
        EXPECT_EQ(Value(15), U(c.expected)) << "mode " << c.mode;
        const std::u16string name = U("Mode " + std::to_string(c.mode));
        ASSERT_NO_FATAL_FAILURE(SaveFavorite(name.c_str(), u""));
        // The favourite is a copy of the same settings, so for modes 1 and 7 both sources must
        // give the same text.
        EXPECT_EQ(Value(15, 0), U(c.mode == 6 || c.mode == 8 || c.mode == 9 ? "(none)" : c.expected)) << "favourite, mode " << c.mode;
    }
}

// Finest detail reads the finest-detail value of the media-quality record the settings (or the
// favourite) print with; a model with capability 8 has no such option.
TEST_F(SettingTexts, FinestDetailFollowsTheRecordsValue) {
    struct Case { std::int16_t value; bool capability8; const char* expected; };
    // Anything but zero counts as on, 3 as well as 1. The last case repeats the value 1 with the
    // capability set, so the missing value comes from the capability.
    const Case cases[] = {{0, false, "#17022"}, {1, false, "#17021"}, {3, false, "#17021"}, {1, true, "(none)"}};
    for (const Case& c : cases) {
        // Starts from an unpatched model, since the capability bit is added to the file and would
        // otherwise stay for later cases. The data and text object belong to the previous world
        // until Build runs.
        w = EngineWorld();
        const ModelFileLayout layout(File());
        const auto records = static_cast<std::uint16_t>(layout.Count(modeldata::dat_header::kQualityCount));
        for (std::uint16_t r = 0; r < records; ++r) modeldata::test::Put16(File(), layout.Quality(r) + 0x06, static_cast<std::uint16_t>(c.value));
        if (c.capability8) {
            const std::size_t at = layout.Dat() + modeldata::dat_header::kCaps1;
            // Reads the word first and adds the bit, leaving the model's other capabilities as
            // they were.
            modeldata::test::Put32(File(), at, modeldata::test::Get32(File(), at) | 8);
        }
        ASSERT_NO_FATAL_FAILURE(Build());
        EXPECT_EQ(Value(10), U(c.expected)) << "value " << c.value << " capability 8 " << c.capability8;
        ASSERT_NO_FATAL_FAILURE(SaveFavorite(u"Fine", u""));
        EXPECT_EQ(Value(10, 0), U(c.expected)) << "favourite, value " << c.value;
    }
}

TEST(SettingTextGamma, FractionDigitsWithoutTrailingZero) {
    struct Case { int g; const char* expected; };
    // The number is in hundredths: 180 gives 1.80 and loses its last zero, 105 keeps both digits,
    // and 100 keeps one zero to read 1.0.
    const Case cases[] = {{180, "1.8"}, {220, "2.2"}, {105, "1.05"}, {125, "1.25"}, {100, "1.0"}, {150, "1.5"}, {201, "2.01"}};
    for (const Case& c : cases) EXPECT_EQ(CSettingText::FormatGamma(c.g, u"."), U(c.expected)) << c.g;
    EXPECT_EQ(CSettingText::FormatGamma(180, u","), u"1,8");
}

TEST_F(SettingTexts, ScaleAndOutputPaperOnlyWhileScaling) {
    Put<std::uint16_t>(892, 150);
    Put<std::uint16_t>(778, 8);
    // The scale and paper are already stored at this point, so the missing values below come from
    // the flags alone. Setting bit 8 again is enough to show both.
    D().dwPaperFlags888 &= ~(2u | 8u);
    EXPECT_EQ(Value(34), u"(none)");
    EXPECT_EQ(Value(33), u"(none)");
    D().dwPaperFlags888 |= 8;
    EXPECT_EQ(Value(34), u"150%");
    EXPECT_EQ(Value(33), u"#8");
}

TEST_F(SettingTexts, AUserDefinedPaperIsNamed) {
    modeldata::UserPaperRequest paper;
    paper.name = u"Square 30";
    paper.width = 3000;
    paper.height = 3000;
    ASSERT_EQ(data->AddUserPaper(paper, 0, false, 0), 1);
    std::int32_t code = 0;
    ASSERT_TRUE(data->GetUserPaperCode(0, &code));
    // Codes from 768 up are user-defined and are looked up by name; a smaller one would be read as
    // a standard paper, whose name is a string id.
    ASSERT_GE(code, 768);
    Put<std::uint16_t>(78, static_cast<std::uint16_t>(code));
    EXPECT_EQ(Value(22), u"Square 30");
    Put<std::uint16_t>(78, static_cast<std::uint16_t>(code + 1));
    EXPECT_EQ(Value(22), u"(none)") << "a user-defined code that is not stored";
}

TEST_F(SettingTexts, PaperSourceNameWithTheRollMode) {
    // Source 0 of the KV470 is its borderless roll, named by its plain variant, the bordered twin
    // (source 1). Both marked as roll sources (flag 0x4000, and class 8 that keeps two such sources
    // of one kind), the name gets the roll's mode.
    const ModelFileLayout layout(File());
    // Both twins need the flags, and they are added to the file before Build so that the new data
    // sees them.
    for (std::uint16_t s : {0, 1}) {
        const std::size_t caps = layout.Source(s) + 0x08, caps2 = layout.Source(s) + 0x0C;
        modeldata::StoreU32(&File()[caps], modeldata::LoadU32(&File()[caps]) | 0x4000);
        modeldata::StoreU32(&File()[caps2], modeldata::LoadU32(&File()[caps2]) | 0x8);
    }
    ASSERT_NO_FATAL_FAILURE(Build());
    std::int32_t id = 0, number = 0;
    ASSERT_TRUE(data->GetSourceId(0, &id));
    // The id comes from source 0 but the name number from source 1, because the borderless source
    // carries its bordered twin's name.
    ASSERT_TRUE(data->GetSourceNameNumber(1, &number));
    Put<std::uint16_t>(88, static_cast<std::uint16_t>(id));
    const std::u16string name = U("#" + std::to_string(1530 + number));
    // With 256 clear the name ends in 17070 and item 41 has a value; with 256 and 32 set it ends
    // in 17069 and item 40 has one instead. The two items are never both present here.
    D().dwStateFlags468 &= ~256u;
    EXPECT_EQ(Value(24), name + u" (#17070)");
    EXPECT_EQ(Value(41), u"#17022") << "print page frame in cut-sheet mode";
    EXPECT_EQ(Value(40), u"(none)") << "save roll paper only in banner mode";
    D().dwStateFlags468 |= 256 | 32;
    EXPECT_EQ(Value(24), name + u" (#17069)");
    EXPECT_EQ(Value(40), u"#17021");
    EXPECT_EQ(Value(41), u"(none)");
    Put<std::uint16_t>(88, 9999);
    EXPECT_EQ(Value(24), u"(none)") << "a source id the model lacks";
}

TEST_F(SettingTexts, StampMark) {
    // With the flag off the item reads off without needing an index. With it on, the index has to
    // lead to a name.
    D().dwWatermarkFlags &= ~1u;
    EXPECT_EQ(Value(38), u"#17022");
    D().dwWatermarkFlags |= 1;
    D().wWatermarkIndex = 0;
    // The in-memory model may hold no stamp marks: then "On" has no name and the item no value.
    char16_t name[33] = {};
    // The third argument is the buffer's size in characters, terminator included. An empty name is
    // treated like a missing one.
    if (data->GetWatermarkName(0, name, 33) && name[0])
        EXPECT_EQ(Value(38), u"#17021 (" + std::u16string(name) + u")");
    else
        EXPECT_EQ(Value(38), u"(none)");
    D().wWatermarkIndex = 999;
    EXPECT_EQ(Value(38), u"(none)") << "a stamp mark that does not exist";
}

TEST_F(SettingTexts, FavouritesGiveTheirOwnValues) {
    Put<std::uint16_t>(340, 0);
    Put<std::uint32_t>(428, 4);
    ASSERT_NO_FATAL_FAILURE(SaveFavorite(u"Gray fast", u"for proofs"));
    // Changes the current settings after saving, so the checks below can tell the stored copy from
    // the live block.
    Put<std::uint16_t>(340, 1);
    Put<std::uint32_t>(428, 0);
    EXPECT_EQ(Value(4), u"#17018");
    EXPECT_EQ(Value(4, 0), u"#17019");
    EXPECT_EQ(Value(0, 0), u"Gray fast");
    EXPECT_EQ(Value(1, 0), u"for proofs");
    EXPECT_EQ(Value(0), u"(none)") << "the current settings have no name";
    EXPECT_EQ(Value(2), u"(none)") << "nor a creation time";
    EXPECT_EQ(Value(4, 1), u"(none)") << "a favourite index beyond the list";
    // High speed follows the favourite's flag.
    EXPECT_EQ(Value(8), u"#17022");
    EXPECT_EQ(Value(8, 0), u"#17021");
#ifdef _WIN32
    // The creation time in the settings' language (U.S. English): the date, a blank, the time.
    D().dmLogPixels = 0;
    Put<std::uint16_t>(222, 0x409);
    std::uint16_t stamp[8] = {};
    ASSERT_TRUE(data->GetFavoriteTimeStamp(0, stamp, sizeof stamp));
    // This stamp is the moment of saving, so just its year and the blank can be checked; the fixed
    // stamp below covers the whole format.
    const std::u16string when = Value(2, 0);
    EXPECT_NE(when, u"(none)");
    EXPECT_NE(when.find(U(std::to_string(stamp[0]))), std::u16string::npos) << "the year";
    EXPECT_NE(when.find(u' '), std::u16string::npos);
    // The order is that of a Windows SYSTEMTIME: year, month, weekday, day, hour, minute, second,
    // milliseconds. The 1 is Monday and does not appear in the text, and hour 13 becomes 1 PM.
    const std::uint16_t fixed[8] = {2026, 12, 1, 28, 13, 5, 9, 0};
    std::u16string formatted;
    ASSERT_TRUE(text->FormatDateTime(fixed, formatted));
    EXPECT_EQ(formatted, u"12/28/2026 1:05:09 PM");
#else
    EXPECT_EQ(Value(2, 0), u"(none)") << "no date formatter outside Windows";
#endif
}

TEST_F(SettingTexts, HeadingsAndUnknownItems) {
    std::u16string label;
    bool shown = false;
    // A heading's label comes in angle brackets, an item's label without them.
    EXPECT_EQ(text->GetItemLabel(1000, label, &shown), 1);
    EXPECT_EQ(label, u"<#2970>");
    EXPECT_TRUE(shown);
    EXPECT_EQ(text->GetItemLabel(0, label, &shown), 1);
    EXPECT_EQ(label, u"#17000");
    EXPECT_FALSE(shown) << "the name is not shown in comparison lists";
    EXPECT_EQ(text->GetItemLabel(99, label, &shown), 0);
    // The lookup succeeds here, whereas the unknown item 99 fails; a caller can tell the two apart
    // by the return value.
    EXPECT_EQ(Value(1001), u"") << "a heading has an empty value";
    EXPECT_EQ(Value(99), u"(none)");
    // Has to change together with the item table when an entry is added or removed.
    EXPECT_EQ(CSettingText::Items().size(), 38u);
    // Without a text source nothing is loaded.
    CSettingText bare(nullptr, data.get());
    std::u16string out;
    // Item 23 needs a loaded string, so the call must return 0 without touching the null source,
    // even though the data is there.
    EXPECT_EQ(bare.GetValueText(23, -1, out), 0);
}

}  // namespace
}  // namespace kv::driverui::test
