// Import of DEVMODEs from outside: how much of a caller's block counts (sizes, origin, dmFields),
// the colour and duplex rules, and the invariants after any import.
#include <cstring>
#include <random>

#include "driver/ui/engine/tests/EngineFixture.h"

namespace kv::driverui::test {
namespace {

using modeldata::StoreU16;

// A DEVMODEW of another driver (or an older one of ours): public fields only.
std::vector<std::uint8_t> PublicDevMode(std::uint16_t dmSize, std::uint32_t fields) {
    std::vector<std::uint8_t> b(dmSize, 0);
    DriverDevMode d = ZeroDevMode();
    SafeStrCopyU16(d.dmDeviceName, 32, u"Some printer");
    d.dmSpecVersion = 0x0401;
    d.dmDriverVersion = 0x0100;
    d.dmSize = dmSize;
    d.dmFields = fields;
    d.dmOrientation = 2;
    d.dmPaperSize = 8;       // A3
    d.dmCopies = 12;
    d.dmDefaultSource = 4;   // the sheet source
    d.dmColor = 1;
    d.dmCollate = 1;
    d.dmICMIntent = 3;
    d.dmMediaType = 702;     // matte
    d.dmDitherType = 2;
    std::memcpy(b.data(), &d, dmSize);
    return b;
}

constexpr std::uint32_t kAllFields = kDmOrientation | kDmPaperSize | kDmCopies | kDmDefaultSource | kDmColor |
                                     kDmCollate | kDmIcmIntent | kDmMediaType | kDmDitherType;

TEST(DevModeImport, PublicFieldsCountWithinDmSizeAndDmFields) {
    // (collate: a setting of every model, also of the KV470, whose default is uncollated)
    struct Case { const char* what; std::uint16_t dmSize; std::uint32_t fields; int orientation, paper, copies, source; std::uint32_t media, dither; int collate; };
    const Case cases[] = {
        {"220-byte foreign", 220, kAllFields, 2, 8, 12, 4, 702, 2, 1},
        {"188-byte", 188, kAllFields, 2, 8, 12, 4, 700, 5, 1},   // ends after dmDisplayFrequency: no media, no dither
        {"dmFields 0", 220, 0, 1, 9, 1, 257, 700, 5, 0},
        {"copies only", 220, kDmCopies, 1, 9, 12, 257, 700, 5, 0},
        {"dmSize 0", 0, kAllFields, 1, 9, 1, 257, 700, 5, 0},
        {"dmSize 80: up to dmPaperSize", 80, kAllFields, 2, 8, 1, 257, 700, 5, 0},
    };
    for (const Case& c : cases) {
        EngineWorld w;
        auto data = w.Make();
        ASSERT_TRUE(data);
        auto caller = PublicDevMode(c.dmSize == 0 ? 220 : c.dmSize, c.fields);
        if (c.dmSize == 0) caller[68] = caller[69] = 0;
        ASSERT_EQ(data->ImportDevMode(caller.data(), caller.size()), 1) << c.what;
        EXPECT_EQ(data->GetOrientation(), c.orientation) << c.what;
        EXPECT_EQ(data->GetPaperSize(), c.paper) << c.what;
        EXPECT_EQ(data->GetCopies(), c.copies) << c.what;
        EXPECT_EQ(data->GetDefaultSource(), c.source) << c.what;
        EXPECT_EQ(data->GetMediaType(), c.media) << c.what;
        EXPECT_EQ(data->GetDitherType(), c.dither) << c.what;
        EXPECT_EQ(data->GetCollate(), c.collate) << c.what;
        EXPECT_EQ(data->GetSize(), kDmPublicSize) << c.what << ": the driver's identity stays";
        EXPECT_EQ(data->GetDriverExtra(), kDmDriverExtra) << c.what;
        EXPECT_EQ(data->CheckSettingsInvariants(), 1) << c.what;
    }
}

TEST(DevModeImport, ForeignPrivateBytesAreNeverTaken) {
    EngineWorld w;
    auto data = w.Make();
    // A 1016-byte block with our sizes and versions but another driver's name.
    DriverDevMode other = *data->GetDevModeBlock();
    SafeStrCopyU16(other.szDriverName, 32, u"Other driver");
    other.dwResolutionX = other.dwResolutionY = 1440;
    other.wPrivVersion = other.wPrivVersionEnd = kPrivVersion;
    other.dmFields = 0;
    const std::uint32_t ownX = data->GetResolutionX(), ownY = data->GetResolutionY();
    ASSERT_EQ(data->ImportDevMode(&other, sizeof other), 1);
    EXPECT_EQ(data->GetResolutionX(), ownX) << "the settings' own resolution, not the other driver's 1440";
    EXPECT_EQ(data->GetResolutionY(), ownY);
    EXPECT_EQ(std::u16string(data->GetDriverName()), modeldata::test::kDriver);
}

// The resolution is the one of the media record the private part names (the page layout derives
// it), so this driver's DEVMODE brings its own by naming another record than the settings hold.
TEST(DevModeImport, OwnDevModeGivesItsPrivatePartEvenWithoutFields) {
    EngineWorld w;
    auto data = w.Make();
    const std::uint32_t defaultX = data->GetResolutionX(), defaultY = data->GetResolutionY();
    // Another settings object on the Fine record (quality level 3) of the default media.
    auto other = w.Make();
    other->SetSettingItem(2, 3);
    DriverDevMode own = *other->GetDevModeBlock();
    ASSERT_TRUE(own.dwResolutionX != defaultX || own.dwResolutionY != defaultY) << "the two records print alike";
    own.dmFields = 0;
    own.dmCopies = 30;
    own.wFavoriteState = 3;
    ASSERT_EQ(data->ImportDevMode(&own, sizeof own), 1);
    EXPECT_EQ(data->GetMediaModeId(), own.wMediaModeId) << "the private part is taken";
    EXPECT_EQ(data->GetResolutionX(), own.dwResolutionX);
    EXPECT_EQ(data->GetResolutionY(), own.dwResolutionY);
    EXPECT_EQ(data->GetPrintQuality(), static_cast<std::int16_t>(own.dwResolutionX));
    EXPECT_EQ(data->GetYResolution(), static_cast<std::int16_t>(own.dwResolutionY));
    EXPECT_EQ(data->GetFavoriteStateField(), 3);
    EXPECT_EQ(data->GetCopies(), 1) << "no public field without dmFields";
    // The same block announced with fewer bytes than it needs is not this driver's: fresh
    // settings keep their own record and resolution.
    auto fresh = w.Make();
    ASSERT_EQ(fresh->ImportDevMode(&own, 1015), 1);
    EXPECT_EQ(fresh->GetResolutionX(), defaultX);
    EXPECT_EQ(fresh->GetResolutionY(), defaultY);
}

TEST(DevModeImport, ColourModeFollowsDmColorAndThePrivateMode) {
    struct Case { std::int16_t privateMode, dmColor; int expected; };
    for (Case c : {Case{1, 1, 0}, Case{0, 2, 1}, Case{0, 1, 0}, Case{2, 2, 2}, Case{1, 2, 1}, Case{7, 2, 1}}) {
        EngineWorld w;
        auto data = w.Make();
        DriverDevMode own = *data->GetDevModeBlock();
        own.dmFields = kDmColor;
        own.wColorMode = c.privateMode;
        own.dmColor = c.dmColor;
        ASSERT_EQ(data->ImportDevMode(&own, sizeof own), 1);
        EXPECT_EQ(data->GetColorMode(), c.expected) << "private " << c.privateMode << " dmColor " << c.dmColor;
        EXPECT_EQ(data->GetColor(), c.expected == 0 ? 1 : 2);
    }
}

TEST(DevModeImport, DuplexForASourceWithoutDuplexImportsSimplex) {
    EngineWorld w;
    auto data = w.Make();
    DriverDevMode own = *data->GetDevModeBlock();
    own.dmFields = kDmDuplex;
    own.dmDuplex = 2;
    own.dwBindingFlags = 0x265;
    ASSERT_EQ(data->ImportDevMode(&own, sizeof own), 1);
    EXPECT_EQ(data->GetDuplex(), 1);
    EXPECT_EQ(data->GetBindingFlags() & 0x265, 0u);
}

TEST(DevModeImport, ShortBlocksAreReadOnlyAsFarAsGuaranteed) {
    EngineWorld w;
    auto data = w.Make();
    ASSERT_EQ(data->ImportDevMode(data->GetDevModeBlock(), kDevModeSize), 1);
    const DriverDevMode before = *data->GetDevModeBlock();
    // Fewer bytes than dmSize and dmDriverExtra need: nothing to read.
    std::vector<std::uint8_t> tiny(60, 0xEE);
    ASSERT_EQ(data->ImportDevMode(tiny.data(), tiny.size()), 1);
    EXPECT_EQ(std::memcmp(&before, data->GetDevModeBlock(), kDevModeSize), 0);
    // A block that claims 220 + 796 bytes but is guaranteed for 88: fields up to dmCopies only.
    auto caller = PublicDevMode(220, kAllFields);
    caller[70] = 0x1C;
    caller[71] = 0x03;
    std::vector<std::uint8_t> exact(caller.begin(), caller.begin() + 88);
    ASSERT_EQ(data->ImportDevMode(exact.data(), exact.size()), 1);
    EXPECT_EQ(data->GetCopies(), 12);
    EXPECT_EQ(data->GetDefaultSource(), 257) << "dmDefaultSource lies past the 88 bytes";
    EXPECT_EQ(data->ImportDevMode(nullptr, 1016), 1);
}

TEST(DevModeImport, RandomDevModesKeepTheInvariantsAndRepeatChangesNothing) {
    EngineWorld w;
    auto data = w.Make();
    std::mt19937 rng(470);
    for (int round = 0; round < 300; ++round) {
        DriverDevMode in = *data->GetDevModeBlock();
        auto* bytes = reinterpret_cast<std::uint8_t*>(&in);
        const int changes = 1 + int(rng() % 40);
        for (int k = 0; k < changes; ++k) bytes[rng() % kDevModeSize] = std::uint8_t(rng());
        if (round % 3 == 0) in.dmFields = 0xFFFFFFFF;
        const std::size_t available = (round % 5 == 0) ? rng() % kDevModeSize : kDevModeSize;
        ASSERT_EQ(data->ImportDevMode(&in, available), 1);
        ASSERT_EQ(data->CheckSettingsInvariants(), 1) << "round " << round;
        // Importing the result again changes nothing.
        const DriverDevMode once = *data->GetDevModeBlock();
        ASSERT_EQ(data->ImportDevMode(&once, sizeof once), 1);
        const auto* a = reinterpret_cast<const std::uint8_t*>(&once);
        const auto* b = reinterpret_cast<const std::uint8_t*>(data->GetDevModeBlock());
        std::size_t at = 0;
        while (at < kDevModeSize && a[at] == b[at]) ++at;
        ASSERT_EQ(at, kDevModeSize) << "round " << round << ": byte " << at << " was " << int(a[at]) << ", now " << int(b[at]);
    }
}

// The settings API's merge stages the caller's block as the import does: a short or lying block
// is read only as far as guaranteed (ASan sees any byte past it), never written, and a foreign
// DEVMODE gives no private bytes and no media.
TEST(DevModeMerge, CallerBlockStagedReadWithinItsSizesAndNeverWritten) {
    EngineWorld w;
    auto data = w.Make();
    ASSERT_TRUE(data);
    DriverDevMode& d = *data->GetDevModeBlock();
    const std::uint32_t mediaBefore = d.dwMediaId;
    // A 188-byte block that claims the driver's own sizes.
    std::vector<std::uint8_t> shortBlock = PublicDevMode(188, kAllFields);
    StoreU16(&shortBlock[68], 220);
    StoreU16(&shortBlock[70], 796);
    const std::vector<std::uint8_t> callerCopy = shortBlock;
    ASSERT_EQ(data->MergeDevMode(shortBlock.data(), shortBlock.size(), kPrinterHandle), 1);
    EXPECT_EQ(shortBlock, callerCopy) << "the caller's block is not written";
    EXPECT_EQ(d.dmCopies, 12);
    EXPECT_EQ(d.dmOrientation, 2);
    EXPECT_EQ(d.dwMediaId, mediaBefore) << "the API's merge keeps the media";
    EXPECT_EQ(d.dmMediaType, mediaBefore);
    EXPECT_EQ(data->CheckSettingsInvariants(), 1);
    // A foreign 220-byte DEVMODE followed by bytes of another driver's private part.
    std::vector<std::uint8_t> foreign = PublicDevMode(220, kAllFields);
    foreign.resize(220 + 796, 0xAB);
    StoreU16(&foreign[70], 796);
    const std::uint16_t trimBefore = d.wTrimMode;
    ASSERT_EQ(data->MergeDevMode(foreign.data(), foreign.size(), kPrinterHandle), 1);
    EXPECT_EQ(d.wTrimMode, trimBefore) << "no private byte of a foreign DEVMODE";
    EXPECT_NE(d.dwMediaId, 0xABABABABu);
    EXPECT_EQ(d.dmDitherType, 5u) << "dither only from this driver's DEVMODE";
    EXPECT_EQ(data->MergeDevMode(nullptr, 0, kPrinterHandle), 0);
}

TEST(DevModeMerge, OwnDevModeGivesItsPrivatePartAndColour) {
    EngineWorld w;
    auto data = w.Make();
    ASSERT_TRUE(data);
    DriverDevMode own = *data->GetDevModeBlock();
    own.dmFields |= kDmColor;
    own.dmColor = 1;
    own.wColorMode = 0;
    own.dmCopies = 4;
    own.dmFields |= kDmCopies;
    std::vector<std::uint8_t> block(kDevModeSize);
    std::memcpy(block.data(), &own, kDevModeSize);
    ASSERT_EQ(data->MergeDevMode(block.data(), block.size(), kPrinterHandle), 1);
    EXPECT_EQ(data->GetDevModeBlock()->wColorMode, 0);
    EXPECT_EQ(data->GetDevModeBlock()->dmColor, 1);
    EXPECT_EQ(data->GetDevModeBlock()->dmCopies, 4);
    EXPECT_EQ(data->CheckSettingsInvariants(), 1);
}

// This driver's DEVMODE whose dmFields leave out the ICM method: its private part brings the
// colour management and ICM mode, and the method follows them, so that importing the result
// again changes nothing (the method stayed the settings' own, and the second import, whose
// fields name it, turned the driver's method into the system's).
TEST(DevModeImport, IcmMethodFollowsTheColourManagementOfAnImportWithoutItsField) {
    struct Case { const char* what; std::uint16_t colourManagement; std::uint32_t icmMode, method; };
    const Case cases[] = {
        {"ICM by the system", 1, 1, 2},
        {"ICM by the driver", 1, 0, 3},
        {"driver matching", 0, 1, 3},
    };
    for (const Case& c : cases) {
        EngineWorld w;
        auto data = w.Make();
        ASSERT_TRUE(data);
        DriverDevMode own = *data->GetDevModeBlock();
        own.wColorManagement = c.colourManagement;
        own.dwIcmMode = c.icmMode;
        own.dmFields &= ~kDmIcmMethod;
        ASSERT_EQ(data->ImportDevMode(&own, sizeof own), 1) << c.what;
        const DriverDevMode once = *data->GetDevModeBlock();
        ASSERT_EQ(once.wColorManagement, c.colourManagement) << c.what;
        ASSERT_EQ(once.dwIcmMode, c.icmMode) << c.what;
        EXPECT_EQ(once.dmICMMethod, c.method) << c.what;
        ASSERT_EQ(data->ImportDevMode(&once, sizeof once), 1) << c.what;
        EXPECT_EQ(std::memcmp(&once, data->GetDevModeBlock(), sizeof once), 0) << c.what << ": a second import changed the settings";
        EXPECT_EQ(data->CheckSettingsInvariants(), 1) << c.what;
    }
}

}  // namespace
}  // namespace kv::driverui::test

namespace kv::driverui::test {
namespace {

TEST(DevModeImport, UserPaperOfTheFavouritesFileIsKept) {
    EngineWorld w;
    auto data = w.Make();
    ASSERT_TRUE(data);
    modeldata::UserPaperRequest paper{u"Panorama", 1, 3000, 9000};
    ASSERT_EQ(data->AddUserPaper(paper, 0, false, 0), 1);
    std::int32_t code = 0;
    ASSERT_EQ(data->GetUserPaperCode(0, &code), 1);
    ASSERT_GE(code, 768);
    DriverDevMode own = *data->GetDevModeBlock();
    own.dmFields = kDmPaperSize;
    own.dmPaperSize = static_cast<std::int16_t>(code);
    own.wPaperIndex = 0;  // stale: the import finds the paper by its code
    ASSERT_EQ(data->ImportDevMode(&own, sizeof own), 1);
    EXPECT_EQ(data->GetPaperSize(), code);
    EXPECT_EQ(data->GetPaperIndex(), data->PaperCount()) << "model papers first, then the user papers";
    EXPECT_EQ(data->GetPaperWidth(), 3000);
    EXPECT_EQ(data->GetPaperLength(), 9000);
    EXPECT_EQ(data->CheckSettingsInvariants(), 1);
    // A user paper code that the file does not have falls back to a model paper.
    own.dmPaperSize = static_cast<std::int16_t>(code + 5);
    ASSERT_EQ(data->ImportDevMode(&own, sizeof own), 1);
    EXPECT_LT(data->GetPaperIndex(), data->PaperCount());
    EXPECT_EQ(data->CheckSettingsInvariants(), 1);
}

// Borderless on roll paper widens the document paper by its side margins. The public width is
// the one the paper chain writes, whichever step set the paper last (the paper by its code or
// index, the printed paper that follows it), so that the import gives the driver's own DEVMODE
// and importing it again changes nothing.
TEST(DevModeImport, BorderlessRollPaperKeepsTheWidthOfThePaperChain) {
    struct Case { const char* what; std::uint32_t fields; std::int16_t source, paper, index; std::uint16_t printed; };
    const Case cases[] = {
        {"the private part alone", 0, 4, 9, 0, 0},
        {"A4 by its code", kDmPaperSize, 4, 9, 0, 0},
        {"A4 by its code, the printed paper already A4", kDmPaperSize, 4, 9, 0, 9},
        {"a stale paper index", 0, 4, 9, 137, 0},
        {"the second sheet source", kDmPaperSize, 256, 9, 0, 0},
    };
    for (const Case& c : cases) {
        EngineWorld w;
        auto data = w.Make();
        ASSERT_TRUE(data);
        DriverDevMode own = *data->GetDevModeBlock();
        own.dmFields = c.fields | kDmDefaultSource;
        own.dmDefaultSource = c.source;
        own.dmPaperSize = c.paper;
        own.wPaperIndex = c.index;
        own.wPaperCode = c.printed;
        own.dwStateFlags456 &= ~0x4u;        // no expansion of the page
        own.dwStateFlags468 |= 0x8 | 0x100;  // borderless, on roll paper
        ASSERT_EQ(data->ImportDevMode(&own, sizeof own), 1) << c.what;
        ASSERT_EQ(data->GetPaperSize(), 9) << c.what;
        ASSERT_EQ(data->GetLayoutFlags(), 640) << c.what << ": borderless on roll paper";
        std::int32_t chain[2] = {};
        data->GetPaperSizeInTenthMm(chain, 0);
        EXPECT_EQ(chain[0], 2160) << c.what << ": A4 and 3 mm each side";
        EXPECT_EQ(chain[1], 2970) << c.what;
        EXPECT_EQ(data->GetPaperWidth(), chain[0]) << c.what;
        EXPECT_EQ(data->GetPaperLength(), chain[1]) << c.what;
        EXPECT_EQ(data->CheckSettingsInvariants(), 1) << c.what;
        const DriverDevMode once = *data->GetDevModeBlock();
        ASSERT_EQ(data->ImportDevMode(&once, sizeof once), 1) << c.what;
        const auto* a = reinterpret_cast<const std::uint8_t*>(&once);
        const auto* b = reinterpret_cast<const std::uint8_t*>(data->GetDevModeBlock());
        std::size_t at = 0;
        while (at < kDevModeSize && a[at] == b[at]) ++at;
        EXPECT_EQ(at, kDevModeSize) << c.what << ": byte " << at << " was " << int(a[at]) << ", now " << int(b[at]);
    }
}

}  // namespace
}  // namespace kv::driverui::test

namespace kv::driverui::test {
namespace {

// The setters of the object validate their arguments: any sequence of them, with arguments in
// and out of range, keeps the settings valid without a repair pass.
TEST(SettingsSetters, RandomSequencesKeepTheInvariants) {
    for (const char* model : {"TAV470.DAT", "SYNMED20.DAT"}) {
        EngineWorld w;
        if (std::string(model) != "TAV470.DAT")
            w.model.files[modeldata::test::kDriverFolder + u"TAV470.DAT"] = modeldata::test::ReadDataSetFile(model);
        auto data = w.Make();
        ASSERT_TRUE(data) << model;
        ASSERT_EQ(data->CheckSettingsInvariants(), 1) << model;
        std::mt19937 rng(21);
        for (int step = 0; step < 2000; ++step) {
            const int arg = int(rng() % 40) - 5;
            switch (rng() % 7) {
            case 0: data->SetDefaultSource(arg); break;
            case 1: data->SetPaperIndex(arg); break;
            case 2: data->SetColorMode(arg); break;
            case 3: data->SetMediaByIndex(arg); break;
            case 4: data->SetCopies(arg * 500); break;
            case 5: data->SetOrientation(static_cast<std::int16_t>(arg)); break;
            default: data->SetResolution(static_cast<std::uint32_t>(arg < 0 ? 0 : arg * 90), static_cast<std::uint32_t>(arg * 45 > 0 ? arg * 45 : 0)); break;
            }
            // dmPrintQuality follows the resolution through the invariants only.
            data->SetPrintQuality(static_cast<std::int16_t>(data->GetResolutionX()));
            data->SetYResolution(static_cast<std::int16_t>(data->GetResolutionY()));
            ASSERT_EQ(data->CheckSettingsInvariants(), 1) << model << " step " << step;
        }
        // A repeated repair changes nothing.
        data->EnsureSettingsInvariants();
        const DriverDevMode once = *data->GetDevModeBlock();
        data->EnsureSettingsInvariants();
        EXPECT_EQ(std::memcmp(&once, data->GetDevModeBlock(), kDevModeSize), 0) << model;
    }
}

// The state flags an import recomputes, from this driver's own DEVMODE with chosen state words, on
// the KV470 and on variants of it (capability words D and E, the current source's class).
TEST(DevModeImport, StateFlagsRecomputed) {
    struct Case {
        const char* what;
        std::uint32_t capsD, capsE, sourceClass;  // OR-ed into the model, the roll source's class word
        std::uint32_t s456, s464, s468, paper888;  // the caller's words
        std::uint32_t want456, want464, want468, want888;  // masks below
        std::uint32_t sourceCaps = 0;  // OR-ed into the roll source's capability word
    };
    constexpr std::uint32_t m456 = 0x400, m464 = 0x10 | 0x200000 | 0x2000000, m468 = 0x10, m888 = 0x70;
    const Case cases[] = {
        {"the KV470", 0, 0, 0, 0x400, 0x10, 0x1, 0, 0, 0, 0x10, 0},
        {"0x100 keeps the paper-state copy off", 0, 0, 0, 0, 0, 0x1 | 0x100, 0, 0, 0, 0, 0},
        {"capability E 0x4000", 0, 0x4000, 0, 0, 0, 0, 0, 0, 0x200000, 0, 0},
        {"a source of class 0x10000", 0, 0, 0x10000, 0, 0, 0, 0, 0, 0x2000000, 0, 0},
        {"roll handling: class 16 with 468 bit 8", 0x200, 0, 16, 0, 0, 0x8, 0, 0, 0, 0, 0x40 | 0x20},
        {"roll handling: 0x100 leaves 0x40 off", 0x200, 0, 16, 0, 0, 0x8 | 0x100, 0, 0, 0, 0, 0x20},
        {"roll handling without 468 bit 8", 0x200, 0, 16, 0, 0, 0, 0x30, 0, 0, 0, 0},
        {"roll handling: class 4 without capability 0x40000", 0x200, 0, 4, 0x400, 0, 0, 0, 0, 0, 0, 0},
        {"roll handling: class 4 with capability 0x40000 sets 456 bit 0x400", 0x200, 0, 4, 0, 0, 0, 0, 0x400, 0, 0, 0, 0x40000},
    };
    for (const Case& c : cases) {
        EngineWorld w;
        auto& f = w.model.files[modeldata::test::kDriverFolder + u"TAV470.DAT"];
        ModelFileLayout layout(f);
        auto orWord = [&](std::size_t at, std::uint32_t bits) { modeldata::StoreU32(&f[at], modeldata::LoadU32(&f[at]) | bits); };
        orWord(layout.CapsD(), c.capsD);
        orWord(layout.Dat() + modeldata::dat_header::kCaps4, c.capsE);
        orWord(layout.Source(0) + 0x0C, c.sourceClass);
        orWord(layout.Source(0) + 8, c.sourceCaps);
        auto data = w.Make();
        ASSERT_TRUE(data);
        data->StoreSourceIndex(0);
        ASSERT_NE(data->TestSourceCaps(0, 0x40000 | 0x400000), 0) << "source 0 is the roll";
        DriverDevMode caller = *data->GetDevModeBlock();
        caller.dwStateFlags456 = c.s456;
        caller.dwStateFlags464 = c.s464;
        caller.dwStateFlags468 = c.s468;
        caller.dwPaperFlags888 = c.paper888;
        caller.wRollOption = 0;
        ASSERT_EQ(data->ImportDevMode(&caller, sizeof caller), 1) << c.what;
        const DriverDevMode& d = *data->GetDevModeBlock();
        EXPECT_EQ(d.dwStateFlags456 & m456, c.want456) << c.what;
        EXPECT_EQ(d.dwStateFlags464 & m464, c.want464) << c.what;
        EXPECT_EQ(d.dwStateFlags468 & m468, c.want468) << c.what;
        EXPECT_EQ(d.dwPaperFlags888 & m888, c.want888) << c.what;
        EXPECT_EQ(d.wEffectiveGamma, data->GetGamma(0, 0, 0)) << c.what;
        EXPECT_EQ(data->CheckSettingsInvariants(), 1) << c.what;
    }
}

// Steps of the merge on this driver's own DEVMODE: the settings API's draft resolution, the caller's
// bin id following its source index, the source's collate class and the option of item 104.
class MergeSteps : public EngineTest {
protected:
    void OrWord(std::size_t at, std::uint32_t bits) { modeldata::StoreU32(&File()[at], modeldata::LoadU32(&File()[at]) | bits); }
    std::size_t Caps(std::size_t word) { return ModelFileLayout(File()).Dat() + word; }
    void Build() {
        data = w.Make();
        ASSERT_TRUE(data);
    }
    DriverDevMode Own() { return *data->GetDevModeBlock(); }
};

// The settings API's merge under the draft bit 0x20000: the page layout maps the media's
// resolution, public values above 299 to 300 or 600 and the device pair to 360 or 720; a plain
// import gives the media's resolution itself. Whatever resolution the caller's block holds, the
// media record decides.
TEST_F(MergeSteps, DraftResolutionOfTheSettingsApi) {
    ASSERT_NO_FATAL_FAILURE(Build());
    std::uint32_t mediaX = 0, mediaY = 0;
    data->GetMediaResolution(&mediaX, &mediaY);
    auto publicOf = [](std::uint32_t v) { return v > 299 ? (v < 600 ? 300u : 600u) : v; };
    auto deviceOf = [&](std::uint32_t v, std::uint32_t media) { return v > 299 ? (v < 600 ? 360u : 720u) : media; };
    for (std::uint32_t given : {720u, 360u, 1440u, 200u}) {
        DriverDevMode in = Own();
        in.dwResolutionX = in.dwResolutionY = given;
        in.dwStateFlags460 |= 0x20000;
        ASSERT_EQ(data->MergeDevMode(&in, sizeof in, kPrinterHandle), 1);
        EXPECT_EQ(data->GetPrintQuality(), static_cast<std::int16_t>(publicOf(mediaX))) << given;
        EXPECT_EQ(data->GetYResolution(), static_cast<std::int16_t>(publicOf(mediaY))) << given;
        EXPECT_EQ(data->GetResolutionX(), deviceOf(publicOf(mediaX), mediaX)) << given;
        EXPECT_EQ(data->GetResolutionY(), deviceOf(publicOf(mediaY), mediaY)) << given;
        in.dwStateFlags460 &= ~0x20000u;
        ASSERT_EQ(data->ImportDevMode(&in, sizeof in), 1);
        EXPECT_EQ(data->GetResolutionX(), mediaX) << given;
        EXPECT_EQ(data->GetResolutionY(), mediaY) << given;
    }
}

TEST_F(MergeSteps, BinIdFollowsTheSourceIndex) {
    for (bool follows : {false, true}) {
        if (follows) OrWord(Caps(modeldata::dat_header::kCaps4), 0x1000000);
        ASSERT_NO_FATAL_FAILURE(Build());
        DriverDevMode in = Own();
        std::int32_t sheetId = 0, rollId = 0;
        ASSERT_TRUE(data->GetSourceId(1, &sheetId) && data->GetSourceId(0, &rollId));
        in.wSourceIndex = 1;
        in.dmDefaultSource = static_cast<std::int16_t>(rollId);
        in.dmFields |= kDmDefaultSource;
        in.dwStateFlags460 |= 0x40000;
        ASSERT_EQ(data->ImportDevMode(&in, sizeof in), 1);
        EXPECT_EQ(data->GetSourceIndex(), follows ? 1 : 0) << follows;
        EXPECT_EQ(data->GetDefaultSource(), follows ? sheetId : rollId) << follows;
    }
}

TEST_F(MergeSteps, CollateClassOfTheSource) {
    // A model that keeps dmCollate; source 0 (the roll) always collates (class 3) or never (4).
    OrWord(Caps(modeldata::dat_header::kCaps4), 0x20000000);
    const std::size_t caps = ModelFileLayout(File()).Source(0) + 8;
    for (std::uint32_t cls : {3u, 4u}) {
        modeldata::StoreU32(&File()[caps], (modeldata::LoadU32(&File()[caps]) & ~0xFu) | cls);
        ASSERT_NO_FATAL_FAILURE(Build());
        DriverDevMode in = Own();
        in.wSourceIndex = 0;
        in.dmDefaultSource = 257;
        in.dmCollate = cls == 3 ? 0 : 1;
        in.dmFields |= kDmCollate;
        ASSERT_EQ(data->ImportDevMode(&in, sizeof in), 1);
        EXPECT_EQ(data->GetSourceIndex(), 0);
        EXPECT_EQ(data->GetCollate(), cls == 3 ? 1 : 0) << "the source's class " << cls << " wins over the caller";
    }
}

TEST_F(MergeSteps, OptionOfItem104) {
    OrWord(Caps(modeldata::dat_header::kCaps1), 2048);  // the normalisation keeps bit 32
    ASSERT_NO_FATAL_FAILURE(Build());
    for (bool set : {false, true}) {
        data->SetHjfkOption(set ? 1 : 0);
        DriverDevMode in = Own();
        in.dwModeFlags436 |= 0x20;
        ASSERT_EQ(data->ImportDevMode(&in, sizeof in), 1);
        EXPECT_EQ(data->IsModeFlag436Bit32(), set ? 1 : 0) << set;
    }
}

TEST_F(MergeSteps, RollFlagOfTheSettingsApiMerge) {
    // A roll model; the roll's longest paper 3000 (0.1 mm) or 100, A4 portrait on the roll.
    OrWord(Caps(modeldata::dat_header::kCaps3), 0x100);
    const std::size_t maxSize = ModelFileLayout(File()).Source(0) + 0x20;
    for (std::int32_t longest : {3000, 100}) {
        modeldata::StoreU32(&File()[maxSize + 4], static_cast<std::uint32_t>(longest));
        ASSERT_NO_FATAL_FAILURE(Build());
        DriverDevMode in = Own();
        in.wSourceIndex = 0;
        in.dmDefaultSource = 257;
        in.dmPaperSize = 9;
        in.wPaperCode = 9;
        in.dwStateFlags468 |= 0x4;
        in.dwStateFlags460 &= ~0x200u;
        ASSERT_EQ(data->MergeDevMode(&in, sizeof in, kPrinterHandle), 1);
        ASSERT_EQ(data->GetDefaultSource(), 257);
        EXPECT_EQ(data->TestBits(CData::Bits::State460, 0x200), longest == 3000 ? 1 : 0) << longest;
    }
}

}  // namespace
}  // namespace kv::driverui::test

