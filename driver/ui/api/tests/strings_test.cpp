// The settings API's texts over the KV470 printer in memory: names of sources, papers (metric
// and inch locales, user papers), media (model and custom), qualities and colour modes from the
// UI resource module's strings, the version texts, and YOT_GetString's current values, "Unknown"
// and cut buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "driver/ui/api/YotInstance.h"
#include "driver/ui/api/tests/MemoryYotHost.h"
#include "platform/clock.h"

namespace kv::driverui::test {
namespace {

class Strings : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<std::uint8_t>& file = host_.world.model.files[modeldata::test::kDriverFolder + u"TAV470.DAT"];
        const ModelFileLayout layout(file);
        // A4 (the first model paper) with an inch name; print-mode entries on every source.
        modeldata::StoreU16(&file[layout.Paper(0) + 2], 5009);
        const int n = host_.world.Make()->ModeEntryCount();
        for (int e = 0; e < n; ++e) modeldata::StoreU32(&file[layout.ModeEntry(static_cast<std::uint16_t>(e)) + 0x60], 0xF);
        YOT_PRINTERTYPEW type{};
        ASSERT_EQ(inst_.PrinterSpecifiesW(&type, u"KV470"), 0);
        ASSERT_TRUE(W().Data()->GetUIResModulePath(module_));
        for (auto [id, text] : std::initializer_list<std::pair<std::uint32_t, const char16_t*>>{
                 {1530, u"Roll Paper"}, {1531, u"Manual Feed Slot"}, {9, u"A4 210 x 297 mm"}, {5009, u"A4 8.27 x 11.69 in"},
                 {1100, u"Premium Glossy"}, {2199, u"High Speed"}, {2200, u"Standard"}, {17018, u"Color"},
                 {17020, u"TBD"}})
            host_.world.model.strings[{module_, id}] = text;
        Locale(u"0");
        // Colour on the glossy media: the print-mode entries of qualities 1 to 3.
        D().dmMediaType = 700;
        D().dwMediaId = 700;
        D().wColorMode = 1;
    }
    CDataWrapperForYot& W() { return *inst_.Wrapper(); }
    DriverDevMode& D() { return *W().Data()->GetDevModeBlock(); }
    void Locale(const char16_t* measure) { host_.world.engine.locale[kLocaleIMeasure] = measure; }
    Text Item(std::int32_t kind, std::int32_t value, std::int32_t want = 0) {
        Text t = u"x";
        EXPECT_EQ(W().GetItemString(kind, value, t), want) << kind << "/" << value;
        return t;
    }
    MemoryYotHost host_;
    platform::ManualClock clock_;
    platform::ScopedClock scoped_{clock_};
    YotInstance inst_{host_, 2600};
    Text module_;
};

TEST_F(Strings, NamesOfValues) {
    struct Case {
        std::int32_t kind, value;
        const char16_t* text;
    };
    const Case cases[] = {
        {1, 257, u"Roll Paper"}, {1, 4, u"Manual Feed Slot"}, {2, 9, u"A4 210 x 297 mm"}, {3, 700, u"Premium Glossy"},
        {4, 1, u"High Speed"},   {4, 2, u"Standard"},       {7, 1, u"Color"},              {7, 4, u"TBD"},
        {7, 2, u""},  // a string the module lacks: an empty text
    };
    for (const Case& c : cases) EXPECT_EQ(Item(c.kind, c.value), Text(c.text)) << c.kind << "/" << c.value;
    // Refused: unknown kinds, values without a name, values outside the model's tables.
    for (auto [kind, value] : std::initializer_list<std::pair<std::int32_t, std::int32_t>>{
             {5, 1}, {6, 1}, {0, 1}, {7, 3}, {1, 999}, {2, 4242}, {3, 4242}, {4, 42}})
        EXPECT_TRUE(Item(kind, value, YOTERROR_INVALIDARG).empty()) << kind << "/" << value;
}

TEST_F(Strings, PapersByLocaleAndUserPapers) {
    // An inch locale takes the model's inch name; a paper without one keeps its code's text.
    Locale(u"1");
    EXPECT_EQ(Item(2, 9), u"A4 8.27 x 11.69 in");
    host_.world.model.strings[{module_, 8}] = u"A3 297 x 420 mm";
    EXPECT_EQ(Item(2, 8), u"A3 297 x 420 mm");
    // A locale that cannot be read counts as metric.
    host_.world.engine.locale.erase(kLocaleIMeasure);
    EXPECT_EQ(Item(2, 9), u"A4 210 x 297 mm");
    // A user paper is named by the user-settings file.
    modeldata::UserPaperRequest paper;
    paper.name = u"Panorama 1";
    paper.width = 2100;
    paper.height = 5940;
    ASSERT_EQ(W().Data()->AddUserPaper(paper, 0, false, 0), 1);
    const int index = W().Data()->FindUserPaperByName(u"Panorama 1");
    ASSERT_GE(index, 0);
    std::int32_t code = 0;
    ASSERT_TRUE(W().Data()->GetUserPaperCode(static_cast<std::uint16_t>(index), &code));
    ASSERT_GT(code, 767);
    EXPECT_EQ(Item(2, code), u"Panorama 1");
}

TEST_F(Strings, CustomMediaNames) {
    const std::uint16_t language = W().Data()->GetDevModeBlock()->wUiLanguage;
    host_.world.model.mediaNames[{700, language}] = u"My Glossy";
    EXPECT_EQ(Item(3, 700), u"My Glossy");
    host_.world.model.mediaNameStoreFails = true;
    EXPECT_TRUE(Item(3, 700, YOTERROR_PRINTER).empty());
}

TEST_F(Strings, VersionTexts) {
    Text t = u"x";
    // The data set's driver-information file names no version: 10.
    EXPECT_EQ(W().GetVersionString(6, 1, t), YOTERROR_PRINTER);
    EXPECT_TRUE(t.empty());
    EXPECT_EQ(W().GetVersionString(6, 2, t), 0);  // no disk revision: an empty text
    EXPECT_TRUE(t.empty());
    Text file;
    ASSERT_TRUE(W().Data()->GetDriverInfoFilePath(file));
    ASSERT_TRUE(host_.world.model.WriteProfileValue(file, u"VersionInformation", u"DriverVersion", u"6.20.00"));
    ASSERT_TRUE(host_.world.model.WriteProfileValue(file, u"VersionInformation", u"DiskRevision", u"Rev.3"));
    ASSERT_EQ(W().GetVersionString(6, 1, t), 0);
    EXPECT_EQ(t, u"6.20.00");
    ASSERT_EQ(W().GetVersionString(6, 2, t), 0);
    EXPECT_EQ(t, u"Rev.3");
    EXPECT_EQ(W().GetVersionString(6, 3, t), YOTERROR_INVALIDARG);
    EXPECT_EQ(W().GetVersionString(5, 1, t), YOTERROR_INVALIDARG);
}

TEST_F(Strings, ThroughTheInstance) {
    char16_t text[256];
    // The current source, and a quality by its position in item 10's range.
    D().dmDefaultSource = 257;
    ASSERT_EQ(inst_.GetStringW(text, 1, -1), 0);
    EXPECT_EQ(Text(text), u"Roll Paper");
    ASSERT_EQ(inst_.GetStringW(text, 4, 2), 0);
    EXPECT_EQ(Text(text), u"Standard");
    EXPECT_EQ(inst_.GetStringW(text, 4, 9), YOTERROR_INVALIDARG);
    // An empty text is "Unknown" (but for qualities).
    ASSERT_EQ(inst_.GetStringW(text, 7, 2), 0);
    EXPECT_EQ(Text(text), u"Unknown");
    ASSERT_EQ(inst_.GetStringW(text, 4, 3), 0);
    EXPECT_EQ(text[0], 0);
    EXPECT_EQ(inst_.GetStringW(text, 5, 1), YOTERROR_INVALIDARG);
    EXPECT_EQ(inst_.GetStringW(nullptr, 1, 257), YOTERROR_INVALIDARG);
    // A text longer than the buffer is cut at 255 characters, in both forms.
    host_.world.model.strings[{module_, 1530}] = Text(400, u'R');
    ASSERT_EQ(inst_.GetStringW(text, 1, 257), 0);
    EXPECT_EQ(Text(text).size(), 255u);
    char ansi[256];
    ASSERT_EQ(inst_.GetStringA(ansi, 1, 257), 0);
    EXPECT_EQ(std::string(ansi), std::string(255, 'R'));
    // Unbound: 8.
    YotInstance unbound(host_, 2600);
    EXPECT_EQ(unbound.GetStringW(text, 1, 257), YOTERROR_NOTREADY);
}

// User papers registered by name: the width snapped to the model's list of user widths (here
// 3600 and 7200 of 1/360 inch: 254 and 508 mm), standard and existing names refused.
class UserPapers : public Strings {
protected:
    void SetUp() override {
        Strings::SetUp();
        Text file;
        ASSERT_TRUE(W().Data()->GetDriverInfoFilePath(file));
        ASSERT_TRUE(host_.world.model.WriteProfileValue(file, u"ZULPaperInfo", u"UserDefineWidth", u"3600,7200"));
    }
    std::int32_t Add(const Text& name, std::int32_t length, std::int32_t width, bool replace, std::int32_t& code) {
        const std::int32_t size[2] = {length, width};
        return W().AddUserPaper(name, size, replace, code);
    }
    std::int32_t StoredWidth(std::int32_t code) {
        CData& e = *W().Data();
        std::uint32_t n = 0;
        e.GetUserPaperCount(&n);
        for (std::uint16_t i = 0; i < n; ++i) {
            std::int32_t c = 0;
            std::uint32_t extent[2] = {};
            if (e.GetUserPaperCode(i, &c) && c == code && e.GetUserPaperExtentRaw(i, extent, sizeof extent)) return static_cast<std::int32_t>(extent[0]);
        }
        return -1;
    }
};

TEST_F(UserPapers, RegisteredByName) {
    std::int32_t code = 0;
    ASSERT_EQ(Add(u"Banner", 9000, 3000, false, code), 0);
    EXPECT_GE(code, 768);
    EXPECT_EQ(StoredWidth(code), 5080);  // between the two widths: the larger
    std::int32_t found = -1;
    ASSERT_EQ(W().FindPaperByName(u"Banner", true, found), 0);
    EXPECT_EQ(found, code);
    // The same name again: 18 without replace; with replace the same code, a new size.
    std::int32_t again = 0;
    EXPECT_EQ(Add(u"Banner", 8000, 6000, false, again), YOTERROR_EXISTS);
    EXPECT_EQ(again, -1);
    ASSERT_EQ(Add(u"Banner", 8000, 9000, true, again), 0);
    EXPECT_EQ(again, code);
    EXPECT_EQ(StoredWidth(code), 5080);  // above the largest: the largest
    ASSERT_EQ(Add(u"Narrow", 3000, 1500, false, again), 0);
    EXPECT_EQ(StoredWidth(again), 2540);
    // The ANSI form.
    const std::int32_t size[2] = {4000, 2540};
    ASSERT_EQ(W().AddUserPaperA("Postcard", size, false, again), 0);
    ASSERT_EQ(W().FindPaperByName(u"Postcard", true, found), 0);
    EXPECT_EQ(found, again);
}

TEST_F(UserPapers, RefusedNames) {
    std::int32_t code = 0;
    // A standard paper's name as the UI shows it, and no name at all.
    EXPECT_EQ(Add(u"A4 210 x 297 mm", 2970, 2100, false, code), YOTERROR_EXISTS);
    EXPECT_EQ(Add(u"", 2970, 2100, false, code), YOTERROR_INVALIDARG);
    EXPECT_EQ(code, -1);
    std::uint32_t n = 9;
    W().Data()->GetUserPaperCount(&n);
    EXPECT_EQ(n, 0u);
}

TEST_F(Strings, UserPaperWithoutAListOfUserWidthsIsStored) {
    // The data set's driver-information file has no list of user widths: the missing list reads
    // as the empty one, read to its end, so the width choice succeeds and the paper is stored
    // under a user-paper code.
    const std::int32_t size[2] = {9000, 3000};
    std::int32_t code = -1;
    EXPECT_EQ(W().AddUserPaper(u"Banner", size, false, code), 0);
    EXPECT_GE(code, 0);
    std::uint32_t n = 9;
    W().Data()->GetUserPaperCount(&n);
    EXPECT_EQ(n, 1u);
}

// The texts' language switched through the language module: the language asked, else one of
// its primary language; the UI resource module of that language gives the texts afterwards.
TEST(StringsLanguage, SwitchedThroughTheLanguageModule) {
    MemoryYotHost host;
    platform::ManualClock clock;
    platform::ScopedClock scoped{clock};
    auto& lm = host.world.model.language;
    lm.available = true;
    lm.languages = {1033, 1031};
    lm.pathsByLanguage[1031] = {{u"UIRESModuleI64", u"C:\\drv\\TaviskresDE.dll"}, {u"UIRESModuleI", u"C:\\drv\\TaviskresDE.dll"}};
    lm.pathsByLanguage[1033] = {};
    host.world.model.strings[{u"C:\\drv\\TaviskresDE.dll", 1530}] = u"Rollenpapier";
    YotInstance inst(host, 2600);
    YOT_PRINTERTYPEW type{};
    ASSERT_EQ(inst.PrinterSpecifiesW(&type, u"KV470"), 0);
    CDataWrapperForYot& w = *inst.Wrapper();
    DriverDevMode& d = *w.Data()->GetDevModeBlock();
    struct Case {
        std::int32_t asked;
        std::int32_t result;
        bool changed;
        std::uint16_t language;  // wUiLanguage afterwards
    };
    const Case cases[] = {
        {1031, 0, true, 1031},                 // German
        {1031, 0, false, 1031},                // already
        {2055, 0, false, 1031},                // Swiss German: the module's German
        {1033, 0, true, 1033},                 // back to English
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        bool changed = !c.changed;
        ASSERT_EQ(w.SetUILanguage(c.asked, changed), c.result);
        EXPECT_EQ(changed, c.changed);
        EXPECT_EQ(d.wUiLanguage, c.language);
        EXPECT_EQ(lm.current, c.language);
    }
    // German through the function table (the callers' item 230), then its texts.
    YotItemA slot{};
    slot.lValue = 1031;
    auto set = reinterpret_cast<YotSetTableItemFn>(inst.WideTable().entries[9]);
    ASSERT_EQ(set(230, &slot, inst.WideTable().userData), 0);
    Text text;
    ASSERT_EQ(w.GetItemString(1, 257, text), 0);
    EXPECT_EQ(text, u"Rollenpapier");
    // A language the module cannot select: 10, the DEVMODE keeps its language.
    lm.languages.push_back(1041);
    bool changed = true;
    EXPECT_EQ(w.SetUILanguage(1041, changed), YOTERROR_PRINTER);
    EXPECT_FALSE(changed);
    EXPECT_EQ(d.wUiLanguage, 1031);
}

TEST(StringsLanguage, NoLanguageModule) {
    MemoryYotHost host;
    platform::ManualClock clock;
    platform::ScopedClock scoped{clock};
    YotInstance inst(host, 2600);
    YOT_PRINTERTYPEW type{};
    ASSERT_EQ(inst.PrinterSpecifiesW(&type, u"KV470"), 0);
    const std::uint16_t before = inst.Wrapper()->Data()->GetDevModeBlock()->wUiLanguage;
    bool changed = true;
    EXPECT_EQ(inst.Wrapper()->SetUILanguage(1031, changed), YOTERROR_PRINTER);
    EXPECT_FALSE(changed);
    EXPECT_EQ(inst.Wrapper()->Data()->GetDevModeBlock()->wUiLanguage, before);
    CDataWrapperForYot unbound(host);
    EXPECT_EQ(unbound.SetUILanguage(1031, changed), YOTERROR_NOTREADY);
}

}  // namespace
}  // namespace kv::driverui::test
