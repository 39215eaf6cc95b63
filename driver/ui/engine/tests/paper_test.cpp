// Paper and paper-source selection on the KV470 model: the find operations by kind, codes and
// indices across model and user papers, the user-defined size units, the model's width list and
// the foreign paper size.
#include <cstring>

#include "driver/ui/engine/PaperLists.h"
#include "driver/ui/engine/tests/EngineFixture.h"

namespace kv::driverui::test {
namespace {

using modeldata::test::kDriverFolder;

// The text goes after the bytes the model already holds, so the existing sections stay in place.
// The caller runs this before Make, so that the settings object is built over the extended file.
void AppendIni(EngineWorld& w, const std::string& text) {
    auto& f = w.model.files[kDriverFolder + u"TAV470.INI"];
    f.insert(f.end(), text.begin(), text.end());
}

TEST(PaperSelection, FindByKindAndSource) {
    EngineWorld w;
    // A3 (paper 1) printed on source 1 only (bit 2), document paper on the borderless roll (bit 1).
    auto& file = w.model.files[kDriverFolder + u"TAV470.DAT"];
    // The record is found by its content, not by an offset: 08 00 is paper code 8 in little-endian
    // order, the code the searches below ask for. The assert that follows keeps the patch from
    // writing through end().
    const std::uint8_t a3[] = {0x08, 0x00, 0xFF, 0xFF};
    auto at = std::search(file.begin(), file.end(), std::begin(a3), std::end(a3));
    ASSERT_NE(at, file.end());
    at[0x10] = 0x6;
    auto data = w.Make();
    ASSERT_TRUE(data);
    struct Case { int kind, source; int found; };
    // Kind 2 follows the print bit of the given source and kind 1 its document bit. With 0x6
    // stored, source 0 has just the document bit and source 1 just the print bit, so kind 2
    // succeeds on source 1 and kind 1 on source 0. For kinds 0 and 3 either bit shown here is
    // enough.
    for (Case c : {Case{2, 1, 1}, Case{2, 0, 0}, Case{1, 0, 1}, Case{1, 1, 0}, Case{3, 0, 1}, Case{0, 0, 1}, Case{0, 1, 1}}) {
        // 99 is not an expected index, so the check below proves that a failed search writes 0
        // instead of leaving the variable alone.
        std::uint16_t index = 99;
        EXPECT_EQ(data->FindPaperForMode(c.kind, 8, &index, c.source), c.found) << "kind " << c.kind << " source " << c.source;
        EXPECT_EQ(index, c.found ? 1 : 0);
    }
    std::uint16_t index = 0;
    EXPECT_EQ(data->FindPaperForMode(2, 999, &index, 0), 0);
    EXPECT_EQ(data->FindPaperIndexByCode(262), 3);
    // An unknown code gives 0, which is also the index of the first paper; the result alone cannot
    // tell a miss from a hit.
    EXPECT_EQ(data->FindPaperIndexByCode(999), 0);
    EXPECT_EQ(data->GetPaperCodeByIndex(24), 256);
    EXPECT_EQ(data->IsUserPaperSelected(), 0);
    EXPECT_EQ(data->GetSourceSelectionBit(1), 0x4u);
    data->SetBits(CDevMode::Bits::PaperFlags888, 0x1, 1);
    EXPECT_EQ(data->GetSourceSelectionBit(1), 0x8u) << "the output-paper option selects the document bit";
}

TEST(PaperSelection, UserPaperUnitConversionSnapsTheWidth) {
    EngineWorld w;
    auto data = w.Make();
    ASSERT_TRUE(data);
    struct Case { std::uint32_t width; std::uint32_t inch; };
    // The width goes through 1/360 inch and the nearest roll class on its way to 0.01 inch. 2000
    // is about 2835/360 inch, class 2877, which gives 799 where a plain conversion gives 787; 1016
    // is 1440/360 inch, class 1446, hence 402 and not 400. The height is converted without a
    // class.
    for (Case c : {Case{2100, 827}, Case{1520, 598}, Case{1016, 402}, Case{1270, 500}, Case{2000, 799}}) {
        data->SetUserPaperUnitField(1);
        data->SetUserPaperSize(static_cast<std::int32_t>(c.width), 2970);
        data->SetUserPaperUnit(2);
        EXPECT_EQ(data->GetUserPaperWidth(), c.inch) << c.width;
        EXPECT_EQ(data->GetUserPaperHeight(), 1169u);
        EXPECT_EQ(data->GetUserPaperUnitField(), 2);
    }
    // Back to 0.1 mm through the roll-width class: 799 (0.01 inch) is 2876/360 inch, class 2877.
    data->SetUserPaperUnit(1);
    // The state is that of the last case, 2000 x 2970, and the round trip does not restore it: the
    // width comes back as 2030 and the height as 2969. Adding 180, half the divisor, rounds to the
    // nearest unit.
    EXPECT_EQ(data->GetUserPaperWidth(), (2877u * 254 + 180) / 360);
    EXPECT_EQ(data->GetUserPaperHeight(), 2969u);
}

TEST(PaperSelection, RollWidthClassesAndWidthList) {
    struct Class { std::int32_t in, out; };
    // The inputs sit at the midpoints between classes. 1623 and 1977 are exactly halfway and go to
    // the upper class, while 1622 still goes down to 1446; 0 stays 0.
    for (Class c : {Class{0, 0}, Class{1622, 1446}, Class{1623, 1800}, Class{1977, 2154}, Class{2515, 2154},
                    Class{2516, 2877}, Class{2927, 2976}}) {
        EXPECT_EQ(GetRollWidthClass(c.in), c.out) << c.in;
    }
    EXPECT_EQ(ParseWidthList(u"1440,2880", 0, 100000), (std::vector<std::int32_t>{1016, 2032}));
    // Both limits are inclusive, as 1440/360 inch is exactly 1016. The leading blank is accepted,
    // 2880 (2032) is over the limit, and the malformed, empty and oversized items are dropped
    // without ending the list.
    EXPECT_EQ(ParseWidthList(u"2880, 1440,x1,,99999999999,", 1016, 1016), (std::vector<std::int32_t>{1016}));
    EXPECT_TRUE(ParseWidthList(u"", 0, 100).empty());
    const std::vector<std::int32_t> sorted{1016, 2032};
    struct Choice { std::int32_t def, width; };
    // The first width not below the default is chosen, so 1500 gives 2032. A default past the end,
    // or -1, gives the last width, which relies on the list being ascending.
    for (Choice c : {Choice{-1, 2032}, Choice{0, 1016}, Choice{1016, 1016}, Choice{1500, 2032}, Choice{5000, 2032}})
        EXPECT_EQ(ChooseWidth(sorted, c.def), c.width) << c.def;
}

TEST(PaperSelection, ChooseUserDefinedWidthReadsTheModelList) {
    struct Case {
        const char* what;
        const char* ini;       // appended to the driver-information file
        int result;
        std::int32_t width;    // 0: left as it was
    };
    const Case cases[] = {
        {"a list", "\r\n[ZULPaperInfo]\r\nUserDefineWidth=1440,2880,9000\r\n", 1, 2032},
        // The value's empty default: read to its end, nothing chosen.
        {"no key", "", 1, 0},
        {"an empty value", "\r\n[ZULPaperInfo]\r\nUserDefineWidth=\r\n", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EngineWorld w;
        if (*c.ini) AppendIni(w, c.ini);
        auto data = w.Make();
        ASSERT_TRUE(data);
        std::int32_t width = 0;
        data->SetUserPaperUnitField(2);
        // The chosen width is in 0.1 mm although the current unit is 2. A result of 1 does not
        // mean that a width was written: without list entries the variable keeps its 0.
        EXPECT_EQ(data->ChooseUserDefinedWidth(1500, &width), c.result);
        EXPECT_EQ(width, c.width) << "9000/360 inch lies past the roll's 6096 limit";
        EXPECT_EQ(data->GetUserPaperUnitField(), 2) << "the unit is restored";
    }
}

TEST(PaperSelection, ForeignPaperSizeIsClampedToTheSource) {
    EngineWorld w;
    auto data = w.Make();
    ASSERT_TRUE(data);
    data->SetUserPaperUnitField(1);
    DriverDevMode other = ZeroDevMode();
    other.dmFields = kDmPaperWidth | kDmPaperLength;
    other.dmPaperWidth = 10000;  // above the roll's 9144 (36 in)
    other.dmPaperLength = 3000;
    data->ApplyForeignPaperSize(other);
    EXPECT_EQ(data->GetPaperWidth(), 9144);
    EXPECT_EQ(data->GetPaperLength(), 3000);
    EXPECT_EQ(data->GetUserPaperWidth(), 9144u);
    // A zero width drops the whole size: both field bits are cleared, the length's too, although
    // the incoming dmFields still names both.
    other.dmPaperWidth = 0;
    data->ApplyForeignPaperSize(other);
    EXPECT_EQ(data->GetPaperWidth(), 0);
    EXPECT_EQ(data->GetFields() & (kDmPaperWidth | kDmPaperLength), 0u);
}

TEST(PaperSelection, PaperCodesOfTheCurrentSource) {
    EngineWorld w;
    auto data = w.Make();
    ASSERT_TRUE(data);
    for (std::uint16_t s = 0; s < data->SourceCount(); ++s) {
        data->StoreSourceIndex(s);
        const std::uint32_t n = data->GetPaperCodesForSource(nullptr);
        // The null call above just counts. The extra element holds a marker that a write past the
        // count would destroy.
        std::vector<std::uint32_t> codes(n + 1, 0xDEAD);
        EXPECT_EQ(data->GetPaperCodesForSource(codes.data()), n);
        EXPECT_EQ(codes[n], 0xDEADu) << "never past the count";
        std::uint32_t expected = 0;
        for (std::uint16_t i = 0; i < data->PaperCount(); ++i)
            if (data->IsPaperUsable(i, data->GetCurrentSourceMask())) ++expected;
        EXPECT_EQ(n, expected) << "source " << s << " (no user-defined papers stored)";
        for (std::uint32_t k = 0; k < n; ++k) EXPECT_GE(data->FindModelPaperByCode(static_cast<int>(codes[k])), 0);
    }
}

// The settings object with write access to its loaded media table.
class PatchableData : public CData {
public:
    // CCfgDat is a virtual base, so this most derived class has to construct it itself, before
    // CData.
    explicit PatchableData(EngineWorld& w)
        : CCfgDat(w.model), CData(w.model, w.engine, nullptr, kPrinterHandle, nullptr, nullptr, 0, 0) {}
    std::uint8_t* MediaRecord(std::uint16_t i) { return CCfgDat::Record(modeldata::CfgTable::Quality, i); }
};

TEST(PaperSelection, MediaModeSynchronisedFromTheMediaRecord) {
    EngineWorld w;
    auto data = std::make_unique<PatchableData>(w);
    ASSERT_TRUE(data->IsInitialized());
    DriverDevMode& d = *data->GetDevModeBlock();
    d.dwMediaId = 0xFFFFFF;
    EXPECT_EQ(data->SyncMediaModeFromTable(), 0) << "no record of the media";
    std::uint32_t media = 0;
    std::int32_t mode = 0;
    ASSERT_TRUE(data->GetMediaIdAt(0, &media));
    data->GetQualityModeId(0, &mode);
    d.dwMediaId = media;
    d.wMediaModeId = static_cast<std::int16_t>(mode);
    const std::uint16_t r = data->GetCurrentMediaIndex();
    std::uint8_t* word = data->MediaRecord(r) + 0x1E;
    // Word 0x1E naming a mode code the media has: that code is taken.
    modeldata::StoreU16(word, static_cast<std::uint16_t>(mode));
    // The stored code equals the current mode, so the result 1, not the unchanged value, shows
    // that the code was recognised.
    EXPECT_EQ(data->SyncMediaModeFromTable(), 1);
    EXPECT_EQ(d.wMediaModeId, mode);
    // A code no record of the media has changes nothing.
    modeldata::StoreU16(word, 0x7777);
    EXPECT_EQ(data->SyncMediaModeFromTable(), 0);
    EXPECT_EQ(d.wMediaModeId, mode);
}

}  // namespace
}  // namespace kv::driverui::test
