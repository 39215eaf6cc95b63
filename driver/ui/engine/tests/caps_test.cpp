// The device-capability lists on the KV470 (a roll source 257 and a manual sheet source 4; A4,
// A3, Letter, 11 x 17 and the user-defined size; three photo media): sources, papers, media
// types, their names cut by ANSI bytes, and the two passes.
#include <cstring>

#include "driver/ui/engine/tests/EngineFixture.h"

namespace kv::driverui::test {
namespace {

using modeldata::test::kDriverFolder;

// Extends the engine fixture with a resource module and the strings that the name lists read from
// it. Papers other than A4 and Letter get no string here, which the empty-name check relies on.
class Caps : public EngineTest {
protected:
    void SetUp() override {
        resourceModule = kDriverFolder + u"Taviskres32.dll";
        // The two bytes are enough for the module to count as present. Erasing this entry is how a
        // test makes it go missing.
        w.model.files[resourceModule] = {'M', 'Z'};
        auto& s = w.model.strings;
        s[{resourceModule, 1530}] = u"Roll Paper";
        s[{resourceModule, 1531}] = u"Manual Feed Slot";
        s[{resourceModule, 1532}] = u"Roll With Margins";
        s[{resourceModule, 9}] = u"A4";
        s[{resourceModule, 1}] = u"Letter";
        s[{resourceModule, 1100}] = u"Premium Glossy";
        s[{resourceModule, 1101}] = u"Premium Semigloss";
        s[{resourceModule, 1102}] = u"Fine Art Matte";
        data = w.Make();
        ASSERT_TRUE(data);
    }
    // Patches the KV470 model file at an offset inside its dat block and builds the object anew.
    void PatchDat(std::size_t offset, std::uint8_t orMask, std::uint8_t andMask = 0xFF) {
        // The 32-bit value at byte 8 of the model file is the start of its dat block, so callers
        // pass offsets relative to that block.
        auto& file = w.model.files[kDriverFolder + u"TAV470.DAT"];
        const std::size_t dat = modeldata::LoadU32(&file[8]);
        // The AND is applied before the OR. The default 0xFF keeps the other bits and only sets
        // new ones, while an andMask of 0x00 replaces the whole byte.
        file[dat + offset] = static_cast<std::uint8_t>((file[dat + offset] & andMask) | orMask);
        data = w.Make();
        ASSERT_TRUE(data);
    }
    // Entry k starts at k * width and is read up to its first zero character, so an entry without
    // a terminator would run on into the next one.
    Text Entry(const std::vector<char16_t>& names, std::size_t width, std::size_t k) { return Text(names.data() + k * width); }
    Text resourceModule;
};

TEST_F(Caps, SourcesInTableOrderWithTheirNames) {
    // A null buffer makes this the counting pass: it writes nothing and returns the number of
    // entries to allocate for.
    const std::uint32_t n = data->dwGet_Bins(nullptr, 1);
    ASSERT_EQ(n, 3u);
    std::uint16_t ids[3] = {};
    EXPECT_EQ(data->dwGet_Bins(ids, 1), 3u);
    EXPECT_EQ(ids[0], 257);
    EXPECT_EQ(ids[1], 256);
    EXPECT_EQ(ids[2], 4);
    // The filler 0x7777 shows which characters the call leaves alone. Entry 0 is "Roll Paper", ten
    // characters with the terminator at index 10, so index 11 is the first that must still hold
    // the filler.
    std::vector<char16_t> names(n * CData::kBinNameChars, 0x7777);
    EXPECT_EQ(data->dwGet_BinNames(names.data(), nullptr), 3u);
    EXPECT_EQ(Entry(names, CData::kBinNameChars, 0), u"Roll Paper");
    EXPECT_EQ(Entry(names, CData::kBinNameChars, 1), u"Roll With Margins");
    EXPECT_EQ(Entry(names, CData::kBinNameChars, 2), u"Manual Feed Slot");
    EXPECT_EQ(names[11], 0x7777) << "the rest of an entry is not written";
    // Without the resource module the names cannot be had.
    w.model.files.erase(resourceModule);
    // The object was built while the module existed, so a result of 0 shows that the module is
    // needed when the names are asked for, not just at construction.
    EXPECT_EQ(data->dwGet_BinNames(names.data(), nullptr), 0u);
    EXPECT_EQ(data->dwGet_BinNames(nullptr, nullptr), 3u) << "the counting pass needs no module";
}

// Bit 0x1000000 of a little-endian 32-bit word is bit 0x01 of its byte 3, hence the patch at 0x20
// + 3. Patching replaces the object, so the DEVMODE fields are set after it.
TEST_F(Caps, CurrentSourceRuleListsOneSourceAtPositionZero) {
    // Model capability E 0x1000000 (dat header 0x20) with bit 0x40000 of dwStateFlags460.
    ASSERT_NO_FATAL_FAILURE(PatchDat(0x20 + 3, 0x01));
    D().dwStateFlags460 |= 0x40000;
    D().dmDefaultSource = 4;
    std::uint16_t ids[3] = {};
    ASSERT_EQ(data->dwGet_Bins(ids, 1), 1u);
    EXPECT_EQ(ids[0], 4);
    std::vector<char16_t> names(2 * CData::kBinNameChars, 0);
    ASSERT_EQ(data->dwGet_BinNames(names.data(), nullptr), 1u);
    EXPECT_EQ(Entry(names, CData::kBinNameChars, 0), u"Manual Feed Slot");
    EXPECT_EQ(data->dwGet_Bins(ids, 0), 3u) << "not asked for the current source only";
    D().dmDefaultSource = 99;
    EXPECT_EQ(data->dwGet_Bins(ids, 1), 0u) << "no listed source has the id";
    // The names call has no argument for the current-source rule. It follows the model and state
    // bits by itself and must agree with the ids call that passes 1.
    EXPECT_EQ(data->dwGet_BinNames(names.data(), nullptr), 0u);
}

TEST_F(Caps, NamesAreCutByAnsiBytes) {
    struct Case { bool doubleByte; Text name; std::size_t width; std::size_t kept; };
    const Text sbcs30(30, u'a');
    const Text dbcs12(12, u'\x30A2');  // twelve double-byte characters: 24 bytes
    const Text dbcs11(11, u'\x30A2');
    const Text mixed = u"ab" + Text(11, u'\x30A2');
    // The width counts ANSI bytes including the terminator, so 24 leaves 23 for text. Eleven
    // double-byte characters take 22 bytes and a twelfth would need 24, so 11 are kept. "ab" plus
    // ten of them is also 22 bytes, which keeps 12 characters. With width 64, 31 double-byte
    // characters take 62 of the 63 bytes.
    for (Case c : {Case{false, sbcs30, 24, 23}, Case{true, dbcs12, 24, 11}, Case{true, dbcs11, 24, 11},
                   Case{false, Text(23, u'b'), 24, 23}, Case{true, mixed, 24, 12}, Case{false, Text(70, u'c'), 64, 63},
                   Case{true, Text(40, u'\x4E00'), 64, 31}}) {
        w.engine.doubleByte = c.doubleByte;
        w.model.strings[{resourceModule, 1530}] = c.name;
        std::vector<char16_t> names(3 * CData::kBinNameChars, 0x7777);
        // Width 24 is tried through the source names. The other width calls TruncateForAnsi
        // directly on a local buffer.
        if (c.width == CData::kBinNameChars) {
            ASSERT_EQ(data->dwGet_BinNames(names.data(), nullptr), 3u);
            EXPECT_EQ(Entry(names, c.width, 0), c.name.substr(0, c.kept)) << c.name.size() << " dbcs " << c.doubleByte;
        } else {
            char16_t entry[CData::kPaperNameChars + 1];
            // The count of size + 1 brings the terminator along for a short name. A longer one
            // fills the buffer up to its last element, which the next line sets to zero.
            std::copy_n(c.name.c_str(), std::min<std::size_t>(c.name.size() + 1, CData::kPaperNameChars), entry);
            entry[CData::kPaperNameChars] = 0;
            data->TruncateForAnsi(entry, CData::kPaperNameChars + 1, c.width);
            EXPECT_EQ(Text(entry), c.name.substr(0, c.kept)) << c.name.size() << " dbcs " << c.doubleByte;
        }
    }
}

TEST_F(Caps, PapersOfTheCurrentSourceWithUserPapers) {
    modeldata::UserPaperRequest paper;
    paper.name = u"Panorama";
    paper.unit = 2;  // 0.01 inch
    paper.width = 2100;
    paper.height = 2970;
    ASSERT_EQ(data->AddUserPaper(paper, 0, false, 0), 1);
    // The paper list depends on the current source, so the source is chosen before counting.
    D().dmDefaultSource = 257;
    const std::uint32_t n = data->dwGet_Papers(nullptr);
    ASSERT_EQ(n, 26u) << "the 25 model papers and the user paper";
    std::vector<std::uint16_t> codes(n);
    ASSERT_EQ(data->dwGet_Papers(codes.data()), n);
    EXPECT_EQ(codes[0], 9);
    EXPECT_EQ(codes[24], 256);
    EXPECT_GE(codes[25], 768);
    // Each paper takes two values, width then height, so paper k is at 2k and 2k + 1.
    std::vector<std::int32_t> sizes(2 * n);
    ASSERT_EQ(data->dwGet_PaperSize(sizes.data()), n);
    EXPECT_EQ(sizes[0], 2100);
    EXPECT_EQ(sizes[1], 2970) << "A4 from 1/360 inch";
    // Sizes are reported in 0.1 mm: 2100 x 2.54 = 5334 and 2970 x 2.54 = 7543.8, rounded to 7544.
    EXPECT_EQ(sizes[50], 5334);
    EXPECT_EQ(sizes[51], 7544) << "2100 x 2970 in 0.01 inch";
    D().wUserPaperUnit = 1;
    D().dwUserPaperWidth = 1234;
    D().dwUserPaperHeight = 5678;
    // Sizes are worked out on each call, so the changed DEVMODE shows up without a new object.
    data->dwGet_PaperSize(sizes.data());
    EXPECT_EQ(sizes[48], 1234) << "code 256: the DEVMODE's user size";
    EXPECT_EQ(sizes[49], 5678);
    std::vector<char16_t> names(n * CData::kPaperNameChars, 0);
    ASSERT_EQ(data->dwGet_PaperNames(names.data(), nullptr), n);
    EXPECT_EQ(Entry(names, CData::kPaperNameChars, 0), u"A4");
    EXPECT_EQ(Entry(names, CData::kPaperNameChars, 2), u"Letter");
    EXPECT_EQ(Entry(names, CData::kPaperNameChars, 25), u"Panorama");
    EXPECT_EQ(Entry(names, CData::kPaperNameChars, 1), u"") << "a string the module lacks: an empty name";
    // The user-defined size entry (paper 24, after the 156-byte header and one 40-byte variant)
    // for the sheet feed only: no user papers on the roll.
    ASSERT_NO_FATAL_FAILURE(PatchDat(156 + 40 + 24 * 56 + 0x10, 0x30, 0x00));
    D().dmDefaultSource = 257;
    // Each source has two bits in the paper's mask, and 0x30 is the pair of source 2, the sheet
    // feed. On the roll the user-defined entry drops out of the 25 model papers and the added user
    // paper goes with it, leaving 24.
    EXPECT_EQ(data->dwGet_Papers(nullptr), 24u);
    EXPECT_EQ(data->CanSourceTakeUserPaper(257), 1) << "a user paper's own mask still takes the roll";
}

TEST_F(Caps, MediaTypesAndNames) {
    ASSERT_EQ(data->dwGet_MediaTypes(nullptr), 3u);
    std::uint32_t ids[3] = {};
    ASSERT_EQ(data->dwGet_MediaTypes(ids), 3u);
    EXPECT_EQ(ids[0], 700u);
    EXPECT_EQ(ids[2], 702u);
    w.model.mediaNames[{701, D().wUiLanguage}] = u"Semigloss from the store";
    std::vector<char16_t> names(3 * CData::kPaperNameChars, 0);
    // Unlike the source names, the media names have no counting pass: a null buffer gives 0, and
    // the count comes from dwGet_MediaTypes.
    EXPECT_EQ(data->dwGet_MediaTypeNames(nullptr, nullptr), 0u);
    ASSERT_EQ(data->dwGet_MediaTypeNames(names.data(), nullptr), 3u);
    EXPECT_EQ(Entry(names, CData::kPaperNameChars, 0), u"Premium Glossy") << "empty store name: the resource string";
    EXPECT_EQ(Entry(names, CData::kPaperNameChars, 1), u"Semigloss from the store");
    w.model.mediaNameStoreFails = true;
    ASSERT_EQ(data->dwGet_MediaTypeNames(names.data(), nullptr), 3u);
    // With the store failing, media 701 falls back to its resource string, although the store
    // still holds a name for it.
    EXPECT_EQ(Entry(names, CData::kPaperNameChars, 1), u"Premium Semigloss");
    char16_t ready[CData::kPaperNameChars] = {};
    D().dmPaperSize = 9;
    data->dwGet_MediaReady(ready, nullptr);
    EXPECT_EQ(Text(ready), u"A4");
}

}  // namespace
}  // namespace kv::driverui::test
