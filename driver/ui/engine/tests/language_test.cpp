// The settings object's language questions and its UI language change over the language manager
// of the KV470's driver-information reader (the memory form of the language module), and the
// printer events' region and shortcut forwards.
#include <string>
#include <vector>

#include "driver/ui/engine/tests/EngineFixture.h"

namespace kv::driverui::test {
namespace {

using modeldata::kHrFail;
using modeldata::kHrInvalidArg;
using modeldata::kHrOk;

// An engine world whose language module is present. The flag is set in the constructor because it
// has to be in place before the settings object is created.
struct LanguageWorld : EngineWorld {
    LanguageWorld() { model.language.available = true; }
    std::unique_ptr<CData> MakeWithManager() {
        auto d = CreateCData(model, engine, nullptr, kPrinterHandle, nullptr, nullptr, 1);
        // Creating the object may already question the module. Clearing the log here leaves only
        // the calls that the test itself causes.
        model.language.calls.clear();
        return d;
    }
    // The calls to the module other than its questions.
    std::vector<Text> Actions() const {
        // Keeps the logged calls in their order and drops those starting with "info ". rfind with
        // position 0 can match only at the start of the text, which makes it a prefix test.
        std::vector<Text> out;
        for (const Text& c : model.language.calls)
            if (c.rfind(u"info ", 0) != 0) out.push_back(c);
        return out;
    }
};

TEST(Language, QuestionsOfTheSettingsObject) {
    LanguageWorld w;
    // The current, asked and default languages all differ, so a question sent with the wrong kind
    // would return a visibly wrong number.
    w.model.language.current = 1031;
    w.model.language.asked = 0x7FFF;
    w.model.language.languageId = 1033;
    w.model.language.changeInPlace = 1;
    w.model.language.languages = {1033, 1031, 1041};
    auto d = w.MakeWithManager();
    ASSERT_TRUE(d);
    struct Case {
        const char* what;
        // The three questions share one signature, so a member pointer lets the same checks run on
        // each of them.
        long (CData::*ask)(std::uint16_t*);
        std::uint16_t answer;
    } words[] = {
        {"kind 5: the module's current language", &CData::GetLanguageInformation5, 1031},
        {"kind 2: the language asked for", &CData::GetLanguageInformation2, 0x7FFF},
        {"kind 3: the default language", &CData::GetLanguageInformation3, 1033},
    };
    for (const Case& c : words) {
        std::uint16_t v = 0;
        EXPECT_EQ(((*d).*c.ask)(&v), kHrOk) << c.what;
        EXPECT_EQ(v, c.answer) << c.what;
        EXPECT_EQ(((*d).*c.ask)(nullptr), kHrInvalidArg) << c.what;
    }
    EXPECT_EQ(d->GetLanguageFlag7(), 1u);
    // Kind 1 fills the caller's buffer: a size-only answer first, then the list.
    std::uint32_t size = 0;
    EXPECT_EQ(d->GetLanguageInformation1(nullptr, &size), 1) << "S_FALSE, the size";
    // The size counts bytes, not languages: three 16-bit ids make 6.
    EXPECT_EQ(size, 6u);
    std::uint16_t list[3] = {};
    // The 6 from the size-only call goes back in as the size of the buffer, which matches the
    // three entries of the list.
    EXPECT_EQ(d->GetLanguageInformation1(list, &size), kHrOk);
    EXPECT_EQ(std::vector<std::uint16_t>(list, list + 3), (std::vector<std::uint16_t>{1033, 1031, 1041}));
    // A null buffer is a valid way to ask for the size, but the size pointer itself is required
    // even when a buffer is given.
    EXPECT_EQ(d->GetLanguageInformation1(list, nullptr), kHrInvalidArg);
    EXPECT_EQ(d->GetLanguageInformation8(list, &size), kHrFail) << "a kind the module does not answer";
    // A module that cannot tell: the flag is 0.
    w.model.language.changeInPlace = 0;
    // The model was changed under a living object and the answer follows, so the flag is asked
    // anew each time and not remembered.
    EXPECT_EQ(d->GetLanguageFlag7(), 0u);
    w.model.language.askedFails = true;
    std::uint16_t v = 7;
    EXPECT_EQ(d->GetLanguageInformation2(&v), kHrFail);
    EXPECT_EQ(v, 7) << "the output is untouched on failure";
}

TEST(Language, WithoutALanguageManager) {
    EngineWorld w;
    // The plain Make() gives an object without a manager. The calls that return a result must then
    // fail with kHrFail and not crash, while the flag question has no error value and answers 0.
    auto d = w.Make();
    ASSERT_TRUE(d);
    std::uint16_t v = 0;
    std::uint32_t size = 4;
    EXPECT_EQ(d->GetLanguageInformation5(&v), kHrFail);
    EXPECT_EQ(d->GetLanguageInformation1(&v, &size), kHrFail);
    EXPECT_EQ(d->GetLanguageFlag7(), 0u);
    EXPECT_EQ(d->ApplyLanguageSetting(1031, 1), kHrFail);
    EXPECT_EQ(d->UpdateInstalledRegion(0), kHrFail);
    EXPECT_EQ(d->UpdateShortcuts(nullptr, 0), kHrFail);
    EXPECT_EQ(d->RemoveShortcuts(), kHrFail);
    EXPECT_EQ(d->CreateLangInformation(), kHrFail);
    // ResetActiveRegionInfo is judged by its effect: the count of printer-data writes must not
    // move. It is compared with its value before the call, since creating the object may have
    // written already.
    const int writes = w.engine.printerDataWrites;
    d->ResetActiveRegionInfo();
    EXPECT_EQ(w.engine.printerDataWrites, writes);
}

TEST(Language, ApplyingALanguage) {
    // 0x7FFF is 32767, the number seen in the logged calls below. 1041 is not requested by any
    // case, so finding it afterwards means that the UI language was left alone.
    constexpr std::uint16_t kAuto = 0x7FFF, kBefore = 1041;
    struct Case {
        const char* what;
        std::uint16_t current;  // C, kind 5
        std::uint32_t inPlace;  // kind 7
        int asked;              // L, kind 2; -1: cannot be read
        // Way 1 reaches the module as "select" and way 2 as "change". Way 3 calls nothing but
        // still stores the language.
        int way;
        std::uint16_t value;
        long result;
        std::vector<Text> actions;
        // Success does not always store the requested value. With the in-place flag and way 2,
        // changing to 1033 while it is already current leaves 1041, and when the asked language
        // cannot be read, a request for 1031 stores the current 1033.
        std::uint16_t uiLanguage;  // wUiLanguage afterwards
    } cases[] = {
        {"already the module's language", 1033, 0, kAuto, 1, 1033, 0, {}, kBefore},
        {"way 1 re-initialises the module", 1033, 0, kAuto, 1, 1031, kHrOk, {u"select 1031"}, 1031},
        {"way 2 without the in-place flag", 1033, 0, kAuto, 2, 1031, kHrOk, {u"change 1031"}, 1031},
        {"in place: the language asked for already", 1033, 1, 1031, 2, 1031, 0, {}, kBefore},
        {"in place: another language", 1033, 1, kAuto, 2, 1031, kHrOk, {u"change 1031"}, 1031},
        {"in place: the automatic choice gives it already", 1033, 1, kAuto, 2, 1033, kHrOk, {u"change 1033"}, kBefore},
        {"in place: a fixed language becomes automatic", 1033, 1, 1031, 2, kAuto, kHrOk, {u"change 32767"}, kBefore},
        {"in place: the asked language unreadable", 1033, 1, -1, 2, 1031, kHrOk, {u"change 1031"}, 1033},
        {"the in-place flag counts for way 2 only", 1033, 1, 1031, 1, 1031, kHrOk, {u"select 1031"}, 1031},
        {"the module refuses the language", 1033, 0, kAuto, 1, 2052, kHrFail, {u"select 2052"}, kBefore},
        {"another way calls nothing", 1033, 0, kAuto, 3, 1031, kHrOk, {}, 1031},
        {"the automatic choice by way 1", 1033, 0, kAuto, 1, kAuto, kHrOk, {u"select 32767"}, kAuto},
    };
    for (const Case& c : cases) {
        LanguageWorld w;
        w.model.language.current = c.current;
        w.model.language.changeInPlace = c.inPlace;
        // The model's field is 16 bits wide and cannot hold the -1, so 0 fills it and askedFails
        // makes the question fail.
        w.model.language.asked = static_cast<std::uint16_t>(c.asked < 0 ? 0 : c.asked);
        w.model.language.askedFails = c.asked < 0;
        // Empty path lists are enough to make these languages known to the model. 2052, the value
        // of the refused case, gets no entry.
        w.model.language.pathsByLanguage[1031] = {};
        w.model.language.pathsByLanguage[1033] = {};
        w.model.language.pathsByLanguage[kAuto] = {};
        auto d = w.MakeWithManager();
        ASSERT_TRUE(d) << c.what;
        // Set after the object is made, so that nothing chosen during creation can replace the
        // known starting value.
        d->SetUiLanguage(kBefore);
        EXPECT_EQ(d->ApplyLanguageSetting(c.value, c.way), c.result) << c.what;
        EXPECT_EQ(w.Actions(), c.actions) << c.what;
        EXPECT_EQ(d->GetUiLanguage(), c.uiLanguage) << c.what;
        // Cases that end early are recognised by success without a module call. Way 3 makes no
        // call either but does apply the language, so it is excluded here and its flag is checked.
        const bool unchanged = c.result == 0 && c.actions.empty() && c.way != 3;
        if (!unchanged) {
            // Bit 0x10000 records the automatic choice: set for 0x7FFF and clear for a fixed
            // language. The refused case is checked as well and must leave the bit clear.
            EXPECT_EQ((d->GetDevModeBlock()->dwBidiFlags & 0x10000u) != 0, c.value == kAuto) << c.what;
        }
    }
}

TEST(Language, ANewLanguageResetsTheWatermarkTexts) {
    for (bool watermark : {false, true}) {
        LanguageWorld w;
        w.model.language.current = 1033;
        w.model.language.pathsByLanguage[1031] = {};
        auto d = w.MakeWithManager();
        ASSERT_TRUE(d);
        d->SetBits(CData::Bits::WatermarkFlags, 0x1, watermark);
        d->SetWatermark932(75);  // a density of the user's, reset with the texts
        // Cleared after the other setters, so that a changed favourite seen below can only come
        // from the language change.
        d->SetFavoriteStateField(0);
        ASSERT_EQ(d->ApplyLanguageSetting(1031, 1), kHrOk);
        EXPECT_EQ(d->IsFavoriteChanged(), watermark ? 1 : 0) << "watermark " << watermark;
        // With the watermark bit set, the density falls back from 75 to the default 50; without it
        // the user's 75 survives, because the reset is skipped.
        EXPECT_EQ(d->GetDevModeBlock()->wWatermark932, watermark ? 50 : 75) << "watermark " << watermark;
        // Holds in both runs for different reasons: the reset clears the bit in one, and it was
        // never set in the other.
        EXPECT_EQ(d->IsWatermarkOn(), 0) << "the defaults have no watermark";
    }
}

TEST(Language, RegionAndShortcutForwards) {
    LanguageWorld w;
    auto d = w.MakeWithManager();
    ASSERT_TRUE(d);
    // The log shows only how many ids were passed, so the test checks the count and not the ids
    // themselves.
    const int skip[] = {501, 502, 503};
    w.model.language.forwardResult = 1;  // S_FALSE passes through
    EXPECT_EQ(d->UpdateInstalledRegion(1), 1);
    EXPECT_EQ(d->UpdateShortcuts(skip, 3), 1);
    EXPECT_EQ(d->UpdateShortcuts(nullptr, 0), 1);
    EXPECT_EQ(d->RemoveShortcuts(), 1);
    EXPECT_EQ(d->CreateLangInformation(), 1);
    // A null list is logged as -1 and not as 0, so the module can tell "no list" from an empty
    // one. The comparison also fixes the order of the calls.
    EXPECT_EQ(w.Actions(), (std::vector<Text>{u"region 1", u"shortcuts 3", u"shortcuts -1", u"remove", u"create"}));
    w.model.language.forwardResult = kHrFail;
    EXPECT_EQ(d->UpdateInstalledRegion(0), kHrFail);
}

// The settings object's language manager holds the queue's handle the object was made with, so
// the reset writes the queue's printer data; a manager without one (a reader made for the
// driver alone) writes nothing.
TEST(Language, ResettingTheActiveRegion) {
    struct Case {
        const char* what;
        long destroy;
        bool withoutHandle;  // the manager's handle taken away after it was made
        bool written;
    } cases[] = {
        {"removed, for the queue", kHrOk, false, true},
        {"removed, by a manager without the queue's handle", kHrOk, true, false},
        {"the module fails", kHrFail, false, false},
    };
    for (const Case& c : cases) {
        LanguageWorld w;
        w.model.language.destroyResult = c.destroy;
        // The value starts as 1 in four bytes of type 4 (REG_DWORD), so that a reset to 0 can be
        // told from no write at all.
        w.engine.printerData[{kPrinterHandle, u"ActiveRegionInfo"}] = {4, {1, 0, 0, 0}};
        auto d = w.MakeWithManager();
        ASSERT_TRUE(d) << c.what;
        EXPECT_EQ(w.model.language.printerHandle, kPrinterHandle) << c.what << ": the manager has the object's handle";
        // Only the manager's copy of the handle is removed; the settings object was still made for
        // the queue. This shows that the write depends on the manager's handle.
        if (c.withoutHandle) w.model.language.printerHandle = nullptr;
        d->ResetActiveRegionInfo();
        // The module is asked to destroy in all three cases. Its result and the handle decide only
        // whether the printer data is written afterwards.
        EXPECT_EQ(w.Actions(), std::vector<Text>{u"destroy"}) << c.what;
        const auto& value = w.engine.printerData[{kPrinterHandle, u"ActiveRegionInfo"}];
        EXPECT_EQ(value.first, 4u) << c.what;
        EXPECT_EQ(value.second, (std::vector<std::uint8_t>{std::uint8_t(c.written ? 0 : 1), 0, 0, 0})) << c.what;
    }
}

}  // namespace
}  // namespace kv::driverui::test
