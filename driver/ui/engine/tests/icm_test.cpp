// ICM modes and profile selection over a colour directory of synthetic profiles: the mode
// switches, the coupled setters, the media's own output profile, repairs, checks and the two job
// answers.
#include <cstring>

#include "driver/ui/engine/tests/EngineFixture.h"

namespace kv::driverui::test {
namespace {

using modeldata::test::ModelPath;

// The 128-byte ICC profile header, with only the fields these tests need: device class at byte 12
// ('prtr' for output, 'mntr' for input), creation year high byte first at 24, and the 'acsp'
// signature at 36. Each profile gets the same date, so age alone can't rank KV470STD.ICC against
// KV470PH.ICC.
std::vector<std::uint8_t> Header(bool printer) {
    std::vector<std::uint8_t> h(128, 0);
    std::memcpy(&h[12], printer ? "prtr" : "mntr", 4);
    std::memcpy(&h[36], "acsp", 4);
    h[24] = 0x07;
    h[25] = 0xEA;
    return h;
}

// A 'drvn' element with one name: 8 bytes left zero, a big-endian count of 1, then a 16-bit length
// and the characters without a terminator. The length's high byte is fixed at 0, so a name may
// have at most 255 characters.
std::vector<std::uint8_t> Drvn(const std::string& name) {
    std::vector<std::uint8_t> e(8, 0);
    e.insert(e.end(), {0, 1, 0, std::uint8_t(name.size())});
    e.insert(e.end(), name.begin(), name.end());
    return e;
}

// A 'LUTI' element of exactly 10 bytes, the shortest that holds its value: high byte at 8, low
// byte at 9. Luti(5) ends in 00 05, and CheckProfileLutiTags is expected to give back that 5.
std::vector<std::uint8_t> Luti(std::uint16_t v) {
    std::vector<std::uint8_t> e(10, 0);
    e[8] = std::uint8_t(v >> 8);
    e[9] = std::uint8_t(v);
    return e;
}

// A 20-byte 'mdea' element that names one media. The id is in the last four bytes, high byte
// first: 701 becomes 00 00 02 BD.
std::vector<std::uint8_t> Mdea(std::uint32_t id) {
    std::vector<std::uint8_t> e(8, 0);
    e.insert(e.end(), {0, 1, 0, 0, 0, 0, 0, 1, std::uint8_t(id >> 24), std::uint8_t(id >> 16), std::uint8_t(id >> 8), std::uint8_t(id)});
    return e;
}

class Icm : public EngineTest {
protected:
    // A profile must be in the directory listing and in the content map under the same name.
    void Add(const Text& name, ColorProfileData data) {
        w.engine.colorEntries.push_back({name, u"", false});
        w.engine.profiles[name] = std::move(data);
    }
    void SetUp() override {
        // The model's driver name is UTF-16 but the tag stores single bytes, so it is narrowed
        // character by character, which keeps ASCII names intact.
        const std::string driver(modeldata::test::kDriver.begin(), modeldata::test::kDriver.end());
        w.engine.colorDirectory = u"C:\\windows\\system32\\spool\\drivers\\color";
        Add(u"sRGB Color Space Profile.icm", {Header(false), {}});
        Add(u"AdobeRGB1998.icc", {Header(false), {}});
        Add(u"Scanner.icc", {Header(false), {}});
        // The two standard candidates differ only in their 'LUTI' value, 3 or 5, so a test can
        // tell from the number which file was read.
        Add(u"KV470STD.ICC", {Header(true), {{kIccTagDrvn, Drvn(driver)}, {kIccTagLuti, Luti(3)}}});
        Add(u"KV470PH.ICC", {Header(true), {{kIccTagDrvn, Drvn(driver)}, {kIccTagLuti, Luti(5)}}});
        // Has a driver name and a media id but no 'LUTI' tag; Other.icc below has no tags at all.
        Add(u"KV470MED.ICC", {Header(true), {{kIccTagDrvn, Drvn(driver)}, {kIccTagMdea, Mdea(701)}}});
        Add(u"Other.icc", {Header(true), {}});
        // The first media (700) has an output profile of its own.
        w.model.WriteProfileValue(ModelPath("TAV470.INI"), u"ZULProfiles", u"700_0_0_Output", u"KV470PH.ICC");
        data = w.Make();
        ASSERT_TRUE(data);
    }
    // Takes set 1 to 3. The buffer starts zeroed, so a set for which nothing is written reads as
    // an empty name.
    Text Input(int set) {
        char16_t b[260] = {};
        data->GetInputProfile(set, b, 260);
        return Text(b);
    }
    Text Output(int set) {
        char16_t b[260] = {};
        data->GetOutputProfile(set, b, 260);
        return Text(b);
    }
};

TEST_F(Icm, TheMediasOwnOutputProfile) {
    char16_t name[260];
    data->GetReasonableOutputProfile(name, 260);
    EXPECT_EQ(Text(name), u"KV470PH.ICC") << "key 700_0_0_Output";
    EXPECT_EQ(data->IsReasonableOutputProfile(u"kv470ph.icc"), 1);
    // A media without an entry takes the standard profile.
    D().dwMediaId = 701;
    data->GetReasonableOutputProfile(name, 260);
    EXPECT_EQ(Text(name), u"KV470STD.ICC");
    // Starts at a value that is neither answer, so both 0 and 1 prove that the call wrote it.
    int own = -1;
    data->GetReasonableOutputProfileforYOT(&own, name, 260, 701, 0);
    EXPECT_EQ(own, 0);
    EXPECT_EQ(Text(name), u"C:\\windows\\system32\\spool\\drivers\\color\\KV470STD.ICC");
    // The current media is still 701 here; the answer for 700 shows that the media argument
    // decides, not the settings.
    data->GetReasonableOutputProfileforYOT(&own, name, 260, 700, 0);
    EXPECT_EQ(own, 1);
    // A custom media asks the custom-media store with its quality word.
    D().dwMediaId = 1007;
    D().wModeWord330 = 2;
    // The store is keyed by media id and quality word together. Custom.icc is not in the colour
    // directory, so the name comes from the store alone.
    w.model.mediaProfiles[{1007, 2}] = u"Custom.icc";
    data->GetReasonableOutputProfile(name, 260);
    EXPECT_EQ(Text(name), u"Custom.icc");
    // A short buffer is cut, never overrun.
    D().dwMediaId = 700;
    char16_t small[5];
    // Five units hold four characters and the terminator, so KV470PH.ICC becomes KV47.
    data->GetReasonableOutputProfile(small, 5);
    EXPECT_EQ(Text(small), u"KV47");
}

TEST_F(Icm, ModeSwitches) {
    // The switch answers 0 when it changes the mode and 2 when the mode is already chosen.
    EXPECT_EQ(data->SelectDriverIcmBasic(1), 0);
    EXPECT_EQ(D().dwIcmMode, 2u);
    EXPECT_EQ(D().wColorManagement, 1);
    EXPECT_EQ(D().dmICMMethod, 3u);
    // The enable bits are 0x08 for set 1, 0x10 for set 2 and 0x20 for set 3; together they make
    // 0x38.
    EXPECT_EQ(D().dwIcmFlags & 0x38, 0x38u) << "all three sets on";
    EXPECT_EQ(Input(1), u"sRGB Color Space Profile.icm") << "the default input profile";
    EXPECT_EQ(Input(3), u"sRGB Color Space Profile.icm");
    EXPECT_EQ(Output(1), u"KV470PH.ICC") << "the media's own profile";
    EXPECT_EQ(D().dwIcmFlags & 0x40, 0x40u) << "set 1 follows the media";
    EXPECT_EQ(D().dwProfileParam[0], 2u);
    EXPECT_EQ(D().wColorMode, 1);
    EXPECT_EQ(D().dmMediaType, 700u);
    const DriverDevMode once = D();
    EXPECT_EQ(data->SelectDriverIcmBasic(1), 2) << "already chosen";
    EXPECT_EQ(std::memcmp(&once, &D(), sizeof once), 0) << "and nothing changes";
    // Advanced: set 1 only; host ICM: the system method.
    EXPECT_EQ(data->SelectDriverIcmAdvanced(0), 0);
    EXPECT_EQ(D().dwIcmFlags & 0x38, 0x08u);
    EXPECT_EQ(Input(2), u"") << "a disabled set has no input profile";
    EXPECT_EQ(data->SelectHostIcm(0), 0);
    EXPECT_EQ(D().dmICMMethod, 2u);
    EXPECT_EQ(D().dwIcmMode, 1u);
    // Clearing resets the mode to 0, but the method goes back to the driver's 3 and not to 0.
    data->ClearIcmMode();
    EXPECT_EQ(D().dwIcmMode, 0u);
    EXPECT_EQ(D().dmICMMethod, 3u);
}

TEST_F(Icm, CoupledSetters) {
    data->SelectDriverIcmBasic(0);
    data->SetInputProfile1(u"AdobeRGB1998.icc");
    EXPECT_EQ(Input(1), u"AdobeRGB1998.icc");
    EXPECT_EQ(Input(2), u"AdobeRGB1998.icc") << "driver ICM basic fills all three";
    EXPECT_EQ(Input(3), u"AdobeRGB1998.icc");
    data->SelectDriverIcmAdvanced(0);
    data->SetInputProfile1(u"Scanner.icc");
    EXPECT_EQ(Input(2), u"") << "advanced: one name";
    // Own profile in mode 3: only the set-1 intent (and dmICMIntent) become 2.
    D().dwProfileParam[0] = D().dwProfileParam[1] = D().dwProfileParam[2] = 4;
    D().dmICMIntent = 4;
    data->ApplyOutputProfile1(u"KV470PH.ICC");
    EXPECT_EQ(D().dwProfileParam[0], 2u);
    EXPECT_EQ(D().dmICMIntent, 2u);
    EXPECT_EQ(D().dwProfileParam[1], 4u);
    EXPECT_EQ(D().dwProfileParam[2], 4u);
    data->ApplyOutputProfile2(u"Other.icc");
    EXPECT_EQ(D().dwProfileParam[1], 4u) << "not the media's own: the intent stays";
    EXPECT_EQ(Output(2), u"Other.icc");
}

TEST_F(Icm, RepairsAndChecks) {
    data->SelectDriverIcmAdvanced(0);
    EXPECT_EQ(data->AreProfilesInvalid(), 0);
    // Not a standard RGB profile, any-profile off: the repair takes the default.
    data->SetInputProfile1(u"Scanner.icc");
    // Scanner.icc is in the directory with a valid header, yet it is refused while flag 0x04 is
    // clear.
    EXPECT_EQ(data->AreProfilesInvalid(), 1);
    data->RepairInputProfiles();
    EXPECT_EQ(Input(1), u"sRGB Color Space Profile.icm");
    // With any profile allowed, a profile of the list stays; an output other than the media's own
    // is then selectable unless it follows the media.
    D().dwIcmFlags |= 0x04;
    data->SetInputProfile1(u"Scanner.icc");
    // Bit 0x40 makes set 1 follow the media. It is cleared first so that Other.icc can count as a
    // free choice.
    D().dwIcmFlags &= ~0x40u;
    data->SetOutputProfile1(u"Other.icc");
    EXPECT_EQ(data->AreProfilesInvalid(), 0);
    D().dwIcmFlags |= 0x40;
    EXPECT_EQ(data->AreProfilesInvalid(), 1) << "following the media, Other.icc is not the media's own";
    // The set is named by its enable bit, not by its number: 0x08 asks about set 1.
    EXPECT_EQ(data->NeedsOutputProfile(0x08, 0), 1);
    data->ApplyReasonableOutputProfiles(0);
    EXPECT_EQ(Output(1), u"KV470PH.ICC");
    // A disabled set needs nothing and loses its name.
    data->SetOutputProfile3(u"Other.icc");
    EXPECT_EQ(data->NeedsOutputProfile(0x20, 0), 0);
    EXPECT_EQ(Output(3), u"");
    EXPECT_EQ(data->NeedsOutputProfile(0x01, 0), 0) << "not a set bit";
    // Effective names and the intent.
    char16_t b[260];
    EXPECT_EQ(data->GetEffectiveOutputProfile(b, 260), 1) << "set 1 follows the media";
    EXPECT_EQ(Text(b), u"KV470PH.ICC");
    D().dwIcmFlags &= ~0x08u;
    data->GetEffectiveInputProfile(b, 260);
    EXPECT_EQ(Text(b), u"sRGB Color Space Profile.icm") << "set 1 off: the default";
    EXPECT_EQ(data->GetIntent1OrDefault(), 2u);
    D().dwIcmMode = 0;
    EXPECT_EQ(data->AreProfilesInvalid(), 0) << "no ICM mode";
    EXPECT_EQ(data->HasPlainOutputProfile(), 0);
}

TEST_F(Icm, PlainOutputProfiles) {
    data->SelectDriverIcmAdvanced(0);
    data->SetOutputProfile1(u"KV470PH.ICC");
    // The answer is 0 only for this driver's own profile with a 'LUTI' tag. KV470MED.ICC names the
    // driver too, but lacks 'LUTI' and carries media ids, so it gives 1.
    EXPECT_EQ(data->HasPlainOutputProfile(), 0) << "this driver's profile with a 'LUTI' tag";
    data->SetOutputProfile1(u"Other.icc");
    EXPECT_EQ(data->HasPlainOutputProfile(), 1) << "neither 'LUTI' nor a driver tag";
    data->SetOutputProfile1(u"KV470MED.ICC");
    EXPECT_EQ(data->HasPlainOutputProfile(), 1) << "the media tag";
}

TEST_F(Icm, LutiValueOfTheFirstSetThatHasOne) {
    data->SelectDriverIcmBasic(0);
    D().dwIcmFlags = (D().dwIcmFlags & ~0x38u) | 0x10 | 0x20;  // set 1 off
    // Set 1 holds a profile with value 3 but is off, so the 5 of set 2 proves that disabled sets
    // are skipped.
    data->SetOutputProfile1(u"KV470STD.ICC");
    data->SetOutputProfile2(u"KV470PH.ICC");
    data->SetOutputProfile3(u"KV470STD.ICC");
    EXPECT_EQ(data->CheckProfileLutiTags(), 5);
    data->SetOutputProfile2(u"Other.icc");
    EXPECT_EQ(data->CheckProfileLutiTags(), 3) << "set 2 has no tag: set 3";
    D().dwIcmFlags &= ~0x38u;
    // With no set enabled there is no tag to read, and 99 is the answer for that.
    EXPECT_EQ(data->CheckProfileLutiTags(), 99);
}

TEST_F(Icm, OutputProfileFileForAMedia) {
    const Text folder = u"C:\\windows\\system32\\spool\\drivers\\color\\";
    std::uint32_t size = 0;
    // The first call, without a buffer, only reports the size in characters with the terminator:
    // 40 for the folder, 12 for the name and 1 make 53.
    ASSERT_EQ(data->GetOutputProfileForMedia(701, nullptr, &size), 1);
    EXPECT_EQ(size, (folder + u"KV470MED.ICC").size() + 1) << "the narrow length plus 1";
    std::vector<char16_t> b(size);
    ASSERT_EQ(data->GetOutputProfileForMedia(701, b.data(), &size), 1);
    EXPECT_EQ(Text(b.data()), folder + u"KV470MED.ICC") << "the profile whose media ids name the media";
    // The buffer sized for KV470MED.ICC is reused; this path is one character shorter and needs
    // 52.
    ASSERT_EQ(data->GetOutputProfileForMedia(700, b.data(), &size), 1);
    EXPECT_EQ(Text(b.data()), folder + u"KV470PH.ICC") << "else the marked newest profile without media ids";
    std::uint32_t tooSmall = 10;
    EXPECT_EQ(data->GetOutputProfileForMedia(700, b.data(), &tooSmall), 0);
    EXPECT_EQ(data->GetOutputProfileForMedia(700, b.data(), nullptr), 0);
}

TEST_F(Icm, ColourControlsFillTheProfileNames) {
    // Written after the settings object was made, so the key has to be looked up when the colour
    // controls are validated.
    w.model.WriteProfileValue(ModelPath("TAV470.INI"), u"ZULProfiles", u"AdobeRGBInput", u"AdobeRGB1998.icc");
    D().wColorControlMode = 10;
    data->vValidate_ColCtrlICM();
    EXPECT_EQ(Input(1), u"AdobeRGB1998.icc");
    EXPECT_EQ(Output(1), u"KV470PH.ICC");
    EXPECT_EQ(D().dwIcmMode, 2u);
    // A colour mode without a key empties the input name; the AdobeRGB name from the previous mode
    // must not remain.
    D().wColorControlMode = 3;
    data->vValidate_ColCtrlICM();
    EXPECT_EQ(Input(1), u"") << "no input key for the colour mode";
}

// The favourite forms work on a favourite's stored settings and leave the current ones alone.
TEST_F(Icm, FavoriteForms) {
    data->SelectDriverIcmBasic(1);
    std::vector<std::uint8_t> record(modeldata::kFavoriteSize, 0);
    // The DEVMODE lies at the start of a favourite record; the rest of the record stays zero.
    std::memcpy(record.data(), &D(), kDevModeSize);
    std::uint32_t code = 0;
    ASSERT_EQ(data->AddFavorite(u"Photo ICM", u"", record.data(), &code, 0), 1);
    // The current settings now differ from the favourite in mode and input profile, so a favourite
    // form that used them by mistake would give another result.
    data->ClearIcmMode();
    data->SetInputProfile1(u"Scanner.icc");
    const DriverDevMode current = D();
    // Fetches a new copy on each call, since the setters below change the stored favourite. EXPECT
    // is used because a lambda that returns a value can't contain a fatal ASSERT.
    auto favorite = [&] {
        DriverDevMode f;
        EXPECT_TRUE(data->GetFavoriteDevMode(0, &f, sizeof f));
        return f;
    };
    char16_t name[260] = {};
    EXPECT_EQ(data->GetFavoriteInputProfile1(0, name, 260), 1);
    EXPECT_EQ(Text(name), u"sRGB Color Space Profile.icm");
    EXPECT_EQ(data->GetFavoriteOutputProfile1(0, name, 260), 1);
    EXPECT_EQ(Text(name), u"KV470PH.ICC");
    EXPECT_EQ(data->AreFavoriteProfilesInvalid(0), 0);

    // Under driver ICM basic an input profile for set 1 is that of all three sets.
    EXPECT_EQ(data->SetFavoriteInputProfile1(0, u"AdobeRGB1998.icc"), 1);
    EXPECT_EQ(data->GetFavoriteInputProfile3(0, name, 260), 1);
    EXPECT_EQ(Text(name), u"AdobeRGB1998.icc");
    // The media's own profile on set 2 sets that set's intent alone.
    DriverDevMode f = favorite();
    const std::uint32_t intent1 = f.dwProfileParam[0], publicIntent = f.dmICMIntent;
    // Zeroed and written back first, so that the 2 below can only come from the apply call. Unlike
    // set 1, set 2 must leave dmICMIntent alone.
    f.dwProfileParam[1] = 0;
    data->SetFavoriteDevMode(0, &f, sizeof f);
    EXPECT_EQ(data->ApplyFavoriteOutputProfile2(0, u"KV470PH.ICC"), 1);
    f = favorite();
    EXPECT_EQ(f.dwProfileParam[1], 2u);
    EXPECT_EQ(f.dwProfileParam[0], intent1);
    EXPECT_EQ(f.dmICMIntent, publicIntent);
    EXPECT_EQ(data->SetFavoriteOutputProfile3(0, u"Other.icc"), 1);
    EXPECT_EQ(data->GetFavoriteOutputProfile3(0, name, 260), 1);
    EXPECT_EQ(Text(name), u"Other.icc");
    EXPECT_EQ(data->AreFavoriteProfilesInvalid(0), 1) << "a profile of no media on an enabled set";
    EXPECT_EQ(std::memcmp(&current, &D(), sizeof current), 0) << "the current settings are untouched";

    // The buffer still holds Other.icc from the last successful call, so the empty string below
    // shows that a failed read clears it.
    EXPECT_EQ(data->GetFavoriteInputProfile1(7, name, 260), 0) << "no such favourite";
    EXPECT_EQ(Text(name), u"");
    EXPECT_EQ(data->SetFavoriteInputProfile1(-1, u"Scanner.icc"), 0);
    // An index without a favourite answers 0, the same as valid profiles do.
    EXPECT_EQ(data->AreFavoriteProfilesInvalid(7), 0);
}

}  // namespace
}  // namespace kv::driverui::test
