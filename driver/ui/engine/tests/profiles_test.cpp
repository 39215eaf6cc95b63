// The colour-profile catalogue over a colour directory of synthetic profiles: input and output
// lists, the flags of the header and the private tags, the newest profile of this driver, the
// element counts bounded by the element and the field, and the stored short names.
#include <cstring>

#include "driver/ui/engine/tests/EngineFixture.h"

namespace kv::driverui::test {
namespace {

// ICC profiles store numbers with the high byte first, whatever the host's order.
void Be16(std::vector<std::uint8_t>& b, std::uint16_t v) { b.insert(b.end(), {std::uint8_t(v >> 8), std::uint8_t(v)}); }
void Be32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    b.insert(b.end(), {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)});
}

// A 128-byte ICC header with the fields the catalogue tests need: device class at 12, date at 24
// and signature at 36. The time of day stays zero, so two profiles of one day have equal dates and
// their order in the directory has to decide.
std::vector<std::uint8_t> Header(bool printer, std::uint16_t year, std::uint16_t month, std::uint16_t day) {
    std::vector<std::uint8_t> h(128, 0);
    std::memcpy(&h[12], printer ? "prtr" : "mntr", 4);
    std::memcpy(&h[36], "acsp", 4);
    const std::uint16_t date[3] = {year, month, day};
    for (int i = 0; i < 3; ++i) {
        // High byte first: the year 2026 is 0x07EA, so 07 goes to offset 24 and EA to offset 25.
        h[24 + 2 * i] = std::uint8_t(date[i] >> 8);
        h[25 + 2 * i] = std::uint8_t(date[i]);
    }
    return h;
}

// Eight zero bytes, the entry count, then each name behind its 16-bit length with no terminator.
// The count is passed apart from the names so that a test can claim more entries than it writes.
std::vector<std::uint8_t> Drvn(std::initializer_list<std::string> names, std::uint16_t count) {
    std::vector<std::uint8_t> e(8, 0);
    Be16(e, count);
    for (const std::string& n : names) {
        Be16(e, static_cast<std::uint16_t>(n.size()));
        e.insert(e.end(), n.begin(), n.end());
    }
    return e;
}

// Two counted lists in a row: one unused item first, then the media ids. The count of the ids is
// therefore at offset 14 and the first id at 16, and a decoder reaches them only by stepping over
// the first list.
std::vector<std::uint8_t> Mdea(std::initializer_list<std::uint32_t> ids, std::uint16_t claimed) {
    std::vector<std::uint8_t> e(8, 0);
    Be16(e, 1);
    Be32(e, 0);  // the unused item
    Be16(e, claimed);
    for (std::uint32_t id : ids) Be32(e, id);
    return e;
}

// The text follows its 32-bit length at offset 12 and has no terminator, so a decoder has to stop
// at the end of the element when the claimed length is larger.
std::vector<std::uint8_t> Desc(const std::string& text, std::uint32_t claimed) {
    std::vector<std::uint8_t> e(8, 0);
    Be32(e, claimed);
    e.insert(e.end(), text.begin(), text.end());
    return e;
}

class Profiles : public EngineTest {
protected:
    // A profile needs both entries: the directory entry, whose position sets the order in the
    // lists, and the contents, filed under the long name.
    void Add(const Text& name, const Text& shortName, ColorProfileData data) {
        w.engine.colorEntries.push_back({name, shortName, false});
        w.engine.profiles[name] = std::move(data);
    }
    void SetUp() override {
        const std::string driver(modeldata::test::kDriver.begin(), modeldata::test::kDriver.end());
        // This entry is neither counted nor given a position: the lists hold six inputs, and the
        // sRGB profile added next has index 0.
        w.engine.colorEntries.push_back({u".", u"", true});
        Add(u"sRGB Color Space Profile.icm", u"SRGBCO~1.ICM", {Header(false, 2001, 1, 1), {}});
        Add(u"ColorMatchRGB.icc", u"COLORM~1.ICC", {Header(false, 2001, 1, 1), {}});
        // This driver's printer profiles: two with the same date (the later in directory order
        // is the newest), one older; one of another driver.
        Add(u"KV470 Glossy.icc", u"KV470G~1.ICC", {Header(true, 2026, 3, 1), {{kIccTagDrvn, Drvn({driver}, 1)}, {kIccTagLuti, std::vector<std::uint8_t>(10, 0)}}});
        // The driver's name comes second here, so a match must look past the first entry of the
        // tag.
        Add(u"KV470 Matte.icc", u"KV470M~1.ICC", {Header(true, 2026, 3, 1), {{kIccTagDrvn, Drvn({"Other", driver}, 2)}, {kIccTagLuti, std::vector<std::uint8_t>(10, 0)}}});
        Add(u"KV470 Old.icc", u"KV470O~1.ICC", {Header(true, 2020, 1, 1), {{kIccTagDrvn, Drvn({driver}, 1)}, {kIccTagLuti, std::vector<std::uint8_t>(10, 0)}}});
        // It has a media list in place of the other tag, which shows in its flags as 0x10 instead
        // of 0x40.
        Add(u"Media.icc", u"", {Header(true, 2025, 1, 1), {{kIccTagDrvn, Drvn({driver}, 1)}, {kIccTagMdea, Mdea({257, 258}, 2)},
                                                            {kIccTagDesc, Desc("Media profile", 13)}}});
        // Ten bytes cannot hold the 128-byte header.
        Add(u"Broken.icc", u"BROKEN.ICC", {std::vector<std::uint8_t>(10, 0), {}});  // not a profile
        Add(u"Gamut.camp", u"GAMUT.CAM", {Header(true, 2026, 1, 1), {}});
        data = w.Make();
        ASSERT_TRUE(data);
    }
    std::uint32_t OutputFlags(const Text& name) {
        const int i = data->FindOutputProfile(name);
        char16_t n[260] = {};
        // The name is read back because a search that fails returns 0, which is also a valid
        // index; without this check the flags of the first profile could pass for those asked for.
        data->GetOutputProfileName(i, n, 260, 0);
        EXPECT_EQ(Text(n), name);
        std::uint32_t f = 0;
        // The flag word is rebuilt from eleven single-bit tests, 0x1 to 0x400; a higher bit would
        // go unnoticed.
        for (std::uint32_t bit = 1; bit <= 0x400; bit <<= 1) f |= data->TestOutputProfileFlags(i, bit) ? bit : 0;
        return f;
    }
};

TEST_F(Profiles, ListsFlagsAndTheNewestProfile) {
    ASSERT_EQ(data->EnsureProfileCatalogue(1), 1);
    EXPECT_EQ(data->EnsureProfileCatalogue(0), 3) << "built once per object";
    EXPECT_EQ(data->GetInputProfileCount(0), 6) << "every valid profile; not the broken file nor .camp";
    EXPECT_EQ(data->GetOutputProfileCount(0), 4) << "the printer profiles";
    int index = -1;
    ASSERT_EQ(data->GetSrgbProfileIndex(&index), 1);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(data->TestInputProfileFlags(0, 0x04), 1);
    EXPECT_EQ(data->TestInputProfileFlags(1, 0x02), 1);
    EXPECT_EQ(data->TestInputProfileFlags(1, 0x04), 0) << "ColorMatchRGB.icc: 0x02 only";
    EXPECT_EQ(data->GetAdobeRgbProfileIndex(&index), 0);
    EXPECT_EQ(OutputFlags(u"KV470 Glossy.icc"), 0x200u | 0x100u | 0x400u | 0x80u | 0x40u);
    EXPECT_EQ(OutputFlags(u"KV470 Matte.icc"), 0x200u | 0x100u | 0x400u | 0x80u | 0x40u | 0x08u | 0x01u)
        << "same date: the later in directory order is the newest";
    EXPECT_EQ(data->IsNewestOutputProfile(u"KV470 Matte.icc", 1), 1);
    EXPECT_EQ(data->IsNewestOutputProfile(u"KV470 Old.icc", 0), 0);
    // The newest marks 0x08 and 0x01 are set although the date, 2025, is before that of the Matte
    // profile, which has them too; the two do not compete for them.
    EXPECT_EQ(OutputFlags(u"Media.icc"), 0x200u | 0x100u | 0x400u | 0x80u | 0x10u | 0x08u | 0x01u);
    EXPECT_EQ(data->CheckOutputProfileMediaMark(u"Media.icc"), 0) << "media-marked, 0x20 not set";
    data->SetOutputProfileFlags(data->FindOutputProfile(u"Media.icc"), 0x20, 1, 0);
    EXPECT_EQ(data->CheckOutputProfileMediaMark(u"Media.icc"), 1);
    EXPECT_EQ(data->CheckOutputProfileMediaMark(u"Missing.icc"), 0);
    // 258 is the second id of the profile's list, so a comparison with the first id alone would
    // fail.
    data->GetDevModeBlock()->dwMediaId = 258;
    EXPECT_EQ(data->OutputProfileHasCurrentMedia(data->FindOutputProfile(u"Media.icc")), 1);
    char16_t desc[260] = {};
    data->GetOutputProfileDescription(data->FindOutputProfile(u"Media.icc"), desc, 260);
    EXPECT_EQ(Text(desc), u"Media profile");
}

TEST_F(Profiles, DescriptionsByName) {
    // The buffer starts non-empty, and is made so again before the failing lookup, to show that a
    // miss clears it. No catalogue is built beforehand; the lookups by name work without that
    // step.
    char16_t desc[260] = {u'x'};
    EXPECT_EQ(data->GetOutputProfileDescriptionByName(u"media.ICC", desc, 260), 1) << "names compare without case";
    EXPECT_EQ(Text(desc), u"Media profile");
    EXPECT_EQ(data->GetInputProfileDescriptionByName(u"Media.icc", desc, 260), 1) << "printer profiles are inputs too";
    EXPECT_EQ(Text(desc), u"Media profile");
    desc[0] = u'x';
    EXPECT_EQ(data->GetOutputProfileDescriptionByName(u"sRGB Color Space Profile.icm", desc, 260), 0)
        << "not an output profile";
    EXPECT_EQ(Text(desc), u"");
    EXPECT_EQ(data->GetInputProfileDescriptionByName(u"Missing.icc", desc, 260), 0);
    // Six characters hold five of the text and the terminator.
    char16_t small[6] = {};
    EXPECT_EQ(data->GetOutputProfileDescriptionByName(u"Media.icc", small, 6), 1);
    EXPECT_EQ(Text(small), u"Media") << "cut at the capacity";
    EXPECT_EQ(data->GetOutputProfileDescriptionByName(u"Media.icc", nullptr, 6), 0);
}

TEST_F(Profiles, ElementCountsAreBoundedByTheElementAndTheField) {
    // Counts that claim more than the element holds.
    const std::vector<std::uint8_t> desc = Desc("Short", 100000);
    EXPECT_EQ(DecodeDescTag(desc.data(), desc.size()), "Short");
    const std::vector<std::uint8_t> longDesc = Desc(std::string(600, 'd'), 600);
    EXPECT_EQ(DecodeDescTag(longDesc.data(), longDesc.size()).size(), kProfileTextChars - 1) << "the 260-character field";
    const std::vector<std::uint8_t> drvn = Drvn({"A", "B"}, 60000);
    EXPECT_EQ(DecodeDrvnTag(drvn.data(), drvn.size()), (std::vector<std::string>{"A", "B"}));
    std::vector<std::uint8_t> cut = Drvn({"ABCDEFGH"}, 1);
    // The name claims eight bytes and five are left. The entry is dropped whole, unlike a
    // description, which is cut to what is there.
    cut.resize(cut.size() - 3);  // the entry runs past the element
    EXPECT_TRUE(DecodeDrvnTag(cut.data(), cut.size()).empty());
    const std::vector<std::uint8_t> mdea = Mdea({1, 2, 3}, 500);
    EXPECT_EQ(DecodeMdeaTag(mdea.data(), mdea.size()), (std::vector<std::uint32_t>{1, 2, 3}));
    const std::vector<std::uint8_t> many = Mdea({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 12);
    EXPECT_EQ(DecodeMdeaTag(many.data(), many.size()).size(), kProfileMediaIds);
    std::vector<std::uint8_t> firstCount(12, 0);
    // The count is read as 0xFF00, and at four bytes an item it asks for 261120 bytes of a 12-byte
    // element; the second list is never reached.
    firstCount[8] = 0xFF;  // 65280 unused items, far past the element
    EXPECT_TRUE(DecodeMdeaTag(firstCount.data(), firstCount.size()).empty());
    std::uint16_t luti = 0;
    // The value needs bytes 8 and 9, so nine bytes are one too few; the ten-byte elements of SetUp
    // are the shortest that decode.
    EXPECT_FALSE(DecodeLutiTag(firstCount.data(), 9, luti));
    EXPECT_FALSE(DecodeIccHeader(firstCount.data(), firstCount.size()).valid);
}

TEST_F(Profiles, StoredShortNamesAndBack) {
    struct Case { Text name; Text stored; };
    // The first name has 16 characters and is replaced by its 8.3 name; the second has nine and is
    // stored as it is, although the directory does not list it.
    for (const Case& c : {Case{u"KV470 Glossy.icc", u"KV470G~1.ICC"}, Case{u"Short.icc", u"Short.icc"}}) {
        Text n = c.name;
        EXPECT_EQ(data->ToStoredProfileName(n), 1) << c.name.size();
        EXPECT_EQ(n, c.stored);
        EXPECT_LE(n.size(), kProfileNameChars - 1);
    }
    Text shortName = u"KV470G~1.ICC";
    EXPECT_EQ(data->ResolveProfileFileName(shortName), 1);
    EXPECT_EQ(shortName, u"KV470 Glossy.icc");
    // A long name without an 8.3 name takes an alias of the user-settings file; a stored name
    // beginning with "ecfn" in lower case is an alias too.
    Text media = u"Media.icc";
    EXPECT_EQ(data->ToStoredProfileName(media), 1);
    EXPECT_EQ(media, u"Media.icc") << "twelve characters or fewer: the name itself";
    Text longName = u"A very long profile name without a short form.icc";
    // The entry has no 8.3 name and no profile contents are filed for it: the conversion works on
    // names alone.
    w.engine.colorEntries.push_back({longName, u"", false});
    Text stored = longName;
    ASSERT_EQ(data->ToStoredProfileName(stored), 1);
    {
        EXPECT_EQ(stored.substr(0, 4), u"ECFN");
        EXPECT_LE(stored.size(), kProfileNameChars - 1);
        // The whole alias is lowered, not just its prefix, so the way back must ignore case in the
        // rest as well.
        Text lower = stored;
        for (char16_t& ch : lower)
            if (ch >= u'A' && ch <= u'Z') ch = static_cast<char16_t>(ch + 32);
        EXPECT_EQ(data->ResolveProfileFileName(lower), 1);
        EXPECT_EQ(lower, longName);
    }
    Text empty;
    EXPECT_EQ(data->ToStoredProfileName(empty), 0);
    EXPECT_EQ(data->ResolveProfileFileName(empty), 0);
}

TEST(ProfileCatalogue, NoProfilesNoCatalogue) {
    EngineWorld w;
    auto data = w.Make();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->EnsureProfileCatalogue(0), 0);
    // A failed build is not remembered, whereas a finished catalogue answers 3 on the next call.
    EXPECT_EQ(data->EnsureProfileCatalogue(0), 0) << "tried again";
    EXPECT_EQ(data->GetOutputProfileCount(1), 0);
    // With an empty list 0 is no usable index, so a caller has to look at the count first.
    EXPECT_EQ(data->FindOutputProfile(u"x.icc"), 0);
}

}  // namespace
}  // namespace kv::driverui::test
