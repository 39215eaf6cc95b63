// The settings object on the KV470 model: construction, the DEVMODE sources in their order, the
// built-in defaults by locale, and the roll / sheet equivalence of IgnoreTrim.
#include <algorithm>
#include <cstring>

#include "driver/ui/engine/tests/EngineFixture.h"

namespace kv::driverui::test {
namespace {

using modeldata::test::kDriver;
using modeldata::test::kDriverFolder;
using modeldata::test::kPrinter;

// Takes the raw memory image of the block. It serves both as the stored DEVMODE of a printer and
// for comparing two blocks, where a difference in any byte counts.
std::vector<std::uint8_t> Bytes(const DriverDevMode& d) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&d);
    return std::vector<std::uint8_t>(p, p + sizeof d);
}

// The text is added straight after the last byte of the file, so a caller that starts a new
// section must put a line break in front of it.
void AppendIni(MemoryModelHost& host, const std::string& text) {
    auto& f = host.files[kDriverFolder + u"TAV470.INI"];
    f.insert(f.end(), text.begin(), text.end());
}

// A DEVMODE of this driver as the defaults make it, with a few settings changed.
DriverDevMode StoredOwnDevMode(EngineWorld& w) {
    // Call this before giving the printer a stored DEVMODE, so that the object starts from the
    // defaults. EXPECT is used because ASSERT cannot return from a function that has a result.
    auto data = w.Make();
    EXPECT_TRUE(data);
    data->SetCopies(4);
    data->SetOrientation(2);
    // Method 2 is set while ICM colour management is off. Loading such a block turns it into 3,
    // which the take-over test expects.
    data->SetIcmMethod(2);
    // The block is returned by value because the object that owns it is gone once this function
    // returns.
    return *data->GetDevModeBlock();
}

TEST(SettingsObject, IsInitialisedOnlyWithAPrinter) {
    EngineWorld w;
    // The factory returns null for an object that could not be initialised. Calling the
    // constructor directly is the way to look at such an object.
    EXPECT_EQ(CreateCData(w.model, w.engine, nullptr, nullptr, nullptr, nullptr, 0), nullptr);
    CData direct(w.model, w.engine, nullptr, nullptr, nullptr, nullptr, 0, 0);
    EXPECT_EQ(direct.IsInitialized(), 0);
    EXPECT_EQ(direct.GetDevModeBlock(), nullptr) << "no block is allocated without a printer";
    // Names that cannot be read from the printer.
    EXPECT_EQ(CreateCData(w.model, w.engine, nullptr, reinterpret_cast<PrinterHandle>(0x99), nullptr, nullptr, 0), nullptr);
    auto data = w.Make();
    ASSERT_TRUE(data);
    // No DEVMODE was passed in, so the object allocated the block itself and owns it.
    EXPECT_EQ(data->OwnsDevMode(), 1);
    EXPECT_EQ(std::u16string(data->GetPrinterName()), kPrinter);
}

// A caller's block is used directly instead of being copied, so it must outlive the settings
// object. The inner scope ends the object first, and the checks after it show that the caller's
// block is still there with its one change.
TEST(SettingsObject, CallersDevModeIsChangedInPlace) {
    EngineWorld w;
    DriverDevMode mine = ZeroDevMode();
    mine.dmCopies = 7;
    const std::u16string longDriver = u"KV470 driver with a name longer than thirty-one";
    const std::u16string longPrinter(300, u'P');
    {
        auto data = CreateCData(w.model, w.engine, &mine, kPrinterHandle, longPrinter.c_str(), longDriver.c_str(), 0);
        ASSERT_TRUE(data);
        EXPECT_EQ(data->OwnsDevMode(), 0);
        EXPECT_EQ(data->GetDevModeBlock(), &mine);
        EXPECT_EQ(std::u16string(data->GetPrinterName()).size(), 259u) << "printer names are cut to 259";
    }
    // The field holds 32 characters, so 31 remain for the name beside the terminator.
    EXPECT_EQ(std::u16string(mine.szDriverName), longDriver.substr(0, 31));
    EXPECT_EQ(mine.dmCopies, 7) << "nothing but the driver name is written at construction";
}

// A driver name of 40 characters: szDriverName keeps its first 31, the registry keys of the
// settings carry the whole name, so the driver's removal (by the name the spooler gives it)
// deletes every key the settings made.
TEST(SettingsObject, RegistryKeysCarryTheWholeDriverNameThatTheRemovalDeletes) {
    EngineWorld w;
    const std::u16string driver = u"KV470 Large-Format Photo Printer Driver2";
    ASSERT_EQ(driver.size(), 40u);
    // The long name comes from the spooler's printer data, because Make is given no name here. The
    // registry keys must be built from this name and not from the shortened one in the DEVMODE.
    w.engine.printers[kPrinterHandle].driverName = driver;
    const std::u16string driverKey = u"SOFTWARE\\Norda\\PRINTER\\" + driver;
    {
        auto data = w.Make();
        ASSERT_TRUE(data);
        EXPECT_EQ(std::u16string(data->GetDevModeBlock()->szDriverName), driver.substr(0, 31));
        EXPECT_EQ(data->Registry().KeyPath(0), driverKey + u"\\" + kPrinter);
        EXPECT_EQ(data->Registry().KeyPath(1), driverKey);
        // The two calls report success differently: creating the key returns 1, while writing the
        // item returns 0. Together they leave keys and a value for the removal to find.
        ASSERT_EQ(data->EnsurePrinterRegistryKey(0), 1);
        ASSERT_EQ(data->Registry().SetItemString(105, u"C:\\data\\", modeldata::RegView::Both), 0);
    }
    // Values and keys whose path lies below `prefix` (the key itself left out) and, when given,
    // outside `except`.
    const auto under = [&](const std::u16string& prefix, const std::u16string& except = u"") {
        const auto below = [&](const std::u16string& path) {
            // Comparing with the backslash included keeps a sibling whose name merely starts with
            // the prefix out of the count. The test on `except` has no backslash, so it leaves out
            // that key itself as well as what lies below it.
            return path.size() > prefix.size() + 1 && path.compare(0, prefix.size() + 1, prefix + u"\\") == 0 &&
                   (except.empty() || path.compare(0, except.size(), except) != 0);
        };
        int n = 0;
        // A key that holds values is counted more than once across the two loops. The callers only
        // tell zero from non-zero, so the exact number has no meaning.
        for (const auto& [key, value] : w.model.registry) n += below(std::get<2>(key)) ? 1 : 0;
        for (const auto& key : w.model.keys) n += below(std::get<2>(key)) ? 1 : 0;
        return n;
    };
    const std::u16string root = u"SOFTWARE\\Norda\\PRINTER";
    EXPECT_GT(under(root), 0) << "the settings wrote under the maker's printer root";
    // A key made from the 31-character name would not start with the full driver key, so it would
    // be counted here and fail the test.
    EXPECT_EQ(under(root, driverKey), 0) << "only under the whole driver name";

    // The removal binds the registry-service module as the settings did.
    modeldata::CReg removal(w.model);
    ASSERT_EQ(removal.Init(u"", driver, u"", w.model.service.path), 1);
    EXPECT_EQ(removal.DeleteDriverKeys(), 0);
    // Without `except` the whole root is counted, so a leftover under any driver name would show.
    EXPECT_EQ(under(root), 0) << "nothing of the driver is left";
}

TEST(SettingsObject, PrintersOwnDevModeIsTakenOver) {
    EngineWorld w;
    DriverDevMode stored = StoredOwnDevMode(w);
    w.engine.printers[kPrinterHandle].devMode = Bytes(stored);
    auto data = w.Make();
    ASSERT_TRUE(data);
    const DriverDevMode& got = *data->GetDevModeBlock();
    EXPECT_EQ(got.dmCopies, 4);
    EXPECT_EQ(got.dmOrientation, 2);
    EXPECT_EQ(got.dmICMMethod, 3u) << "system ICM without ICM colour management becomes driver ICM";
    // Two fields are allowed to differ from the stored block: the ICM method, which is corrected
    // on loading, and the message dialog flags, which have a registry source of their own. The
    // expected copy is adjusted for both before the bytes are compared.
    stored.dmICMMethod = 3;
    stored.dwMessageDialogFlags = got.dwMessageDialogFlags;
    EXPECT_EQ(Bytes(got), Bytes(stored)) << "otherwise byte for byte the printer's DEVMODE";
}

// The stored block carries the right driver name and versions but has settings that the model does
// not allow. It is taken over and corrected, not dropped: the copies stay at 4 while the paper
// extent is put right.
TEST(SettingsObject, PrintersOwnDevModeIsBroughtIntoTheModel) {
    EngineWorld w;
    DriverDevMode stored = StoredOwnDevMode(w);
    stored.dmPaperWidth = 1234;     // A4 (paper 0) is 2100 wide
    stored.dwResolutionY = 0;
    stored.wColorMode = 9;
    w.engine.printers[kPrinterHandle].devMode = Bytes(stored);
    auto data = w.Make();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->GetCopies(), 4);
    EXPECT_EQ(data->GetPaperWidth(), 2100) << "the public extent follows the paper";
    EXPECT_EQ(data->CheckSettingsInvariants(), 1);
    // Imported again, the settings stay as they are.
    const DriverDevMode once = *data->GetDevModeBlock();
    // The import is given a copy because it writes into the object's own block. Comparing with
    // that copy afterwards shows that corrected settings are a fixed point.
    ASSERT_EQ(data->ImportDevMode(&once, sizeof once), 1);
    EXPECT_EQ(Bytes(once), Bytes(*data->GetDevModeBlock()));
}

TEST(SettingsObject, PrintersOwnIcmMethodFollowsItsColourManagement) {
    // Whatever ICM method the stored DEVMODE carries, the settings take the one its colour
    // management and ICM mode give, as an import of it does: importing them again changes nothing.
    const struct {
        // The stored method does not influence the result in these cases. Colour management 0 with
        // ICM mode 0 gives 3 for every value tried, and 1 with 1 gives 2.
        std::uint32_t method;
        std::uint16_t colourManagement;
        std::uint32_t icmMode;
        std::uint32_t want;
        const char* what;
    } cases[] = {
        {0x33000003u, 0, 0, 3, "driver ICM with stray high bytes"},
        {0, 0, 0, 3, "no method"},
        {4, 0, 0, 3, "the device's method"},
        {256, 0, 0, 3, "a user method"},
        {0xFFFFFFFFu, 0, 0, 3, "all bits"},
        {3, 1, 1, 2, "host ICM: the system's method"},
        {0x33000002u, 1, 1, 2, "host ICM with stray high bytes"},
    };
    for (const auto& c : cases) {
        EngineWorld w;
        DriverDevMode stored = StoredOwnDevMode(w);
        // Precondition of the cases: the block declares its ICM method as present, so a stored
        // value is being corrected and not a missing one filled in.
        ASSERT_NE(stored.dmFields & kDmIcmMethod, 0u);
        stored.dmICMMethod = c.method;
        stored.wColorManagement = c.colourManagement;
        stored.dwIcmMode = c.icmMode;
        w.engine.printers[kPrinterHandle].devMode = Bytes(stored);
        auto data = w.Make();
        ASSERT_TRUE(data) << c.what;
        EXPECT_EQ(data->GetIcmMethod(), c.want) << c.what;
        EXPECT_EQ(data->CheckSettingsInvariants(), 1) << c.what;
        const DriverDevMode once = *data->GetDevModeBlock();
        ASSERT_EQ(data->ImportDevMode(&once, sizeof once), 1) << c.what;
        EXPECT_EQ(Bytes(once), Bytes(*data->GetDevModeBlock())) << c.what << ": a second import changes nothing";
    }
}

TEST(SettingsObject, PrintersOwnFavouriteStateIsChecked) {
    // A stored DEVMODE that says a favourite was applied, naming one the favourites file lacks:
    // the settings say they changed since, as an import of it does, and importing them again
    // changes nothing.
    EngineWorld w;
    DriverDevMode stored = StoredOwnDevMode(w);
    // State 2 claims that the favourite with the given id is applied. Since the id cannot be
    // found, the state has to become 5, changed since.
    stored.wFavoriteState = 2;
    stored.dwFavoriteId = 0x61900000u;
    w.engine.printers[kPrinterHandle].devMode = Bytes(stored);
    auto data = w.Make();
    ASSERT_TRUE(data);
    // A negative index means not found. This is checked so that the state below is known to come
    // from a missing favourite.
    ASSERT_LT(data->FindFavoriteById(stored.dwFavoriteId), 0) << "the favourite is not in the file";
    EXPECT_EQ(data->GetDevModeBlock()->wFavoriteState, 5);
    const DriverDevMode once = *data->GetDevModeBlock();
    ASSERT_EQ(data->ImportDevMode(&once, sizeof once), 1);
    EXPECT_EQ(Bytes(once), Bytes(*data->GetDevModeBlock())) << "a second import changes nothing";
}

TEST(SettingsObject, PrintersOwnUserDefinedSizeStands) {
    // The stored DEVMODE names the user-defined paper; its public extent is what a program left
    // there (A4, or nothing). The user size is the printer's, and the public extent follows it.
    struct Case {
        const char* what;
        std::uint16_t unit;
        std::int32_t width, height;       // the user size, in its unit
        std::int16_t staleW, staleL;      // the public extent stored with it
        std::int16_t publicW, publicL;    // the public extent after (0.1 mm)
    };
    // The public extent is in 0.1 mm, so a user size with unit 1 is taken over unchanged. With
    // unit 2 it is converted: 984 x 2.54 = 2499.36 gives 2499, and 1575 x 2.54 = 4000.5 gives
    // 4001.
    const Case cases[] = {
        {"0.1 mm under an A4 extent", 1, 2500, 4000, 2100, 2970, 2500, 4000},
        {"0.1 mm without an extent", 1, 3000, 1500, 0, 0, 3000, 1500},
        {"0.01 inch under an A4 extent", 2, 984, 1575, 2100, 2970, 2499, 4001},
    };
    for (const Case& c : cases) {
        EngineWorld w;
        DriverDevMode stored;
        {
            // A first object is used only to produce a consistent block with the user-defined
            // paper selected. The source is set before the paper, and the block is copied out
            // before the object is destroyed.
            auto data = w.Make();
            ASSERT_TRUE(data);
            data->SetSourceIndex(1, 0);  // the sheet source, 1016 x 1270 to 6096 x 9144
            const int user = data->FindModelPaperByCode(256);
            ASSERT_GE(user, 0);
            data->SetPaperIndex(user);
            stored = *data->GetDevModeBlock();
        }
        ASSERT_EQ(stored.dmPaperSize, 256);
        stored.wUserPaperUnit = c.unit;
        stored.dwUserPaperWidth = static_cast<std::uint32_t>(c.width);
        stored.dwUserPaperHeight = static_cast<std::uint32_t>(c.height);
        // The stale extent goes in last, over the one that the first object computed. If loading
        // trusted these fields, the A4 cases would come out as 2100 x 2970.
        stored.dmPaperWidth = c.staleW;
        stored.dmPaperLength = c.staleL;
        w.engine.printers[kPrinterHandle].devMode = Bytes(stored);
        auto data = w.Make();
        ASSERT_TRUE(data);
        const DriverDevMode& got = *data->GetDevModeBlock();
        EXPECT_EQ(got.dmPaperSize, 256) << c.what;
        // The user size must keep its own unit and numbers. Only the public extent is recomputed,
        // so the rounding of the inch case never reaches the stored size.
        EXPECT_EQ(got.wUserPaperUnit, c.unit) << c.what;
        EXPECT_EQ(got.dwUserPaperWidth, static_cast<std::uint32_t>(c.width)) << c.what;
        EXPECT_EQ(got.dwUserPaperHeight, static_cast<std::uint32_t>(c.height)) << c.what;
        EXPECT_EQ(got.dmPaperWidth, c.publicW) << c.what;
        EXPECT_EQ(got.dmPaperLength, c.publicL) << c.what;
        EXPECT_EQ(data->CheckSettingsInvariants(), 1) << c.what;
        // Imported again, nothing changes.
        const DriverDevMode once = got;
        ASSERT_EQ(data->ImportDevMode(&once, sizeof once), 1);
        EXPECT_EQ(Bytes(once), Bytes(*data->GetDevModeBlock())) << c.what;
    }
}

TEST(SettingsObject, ForeignOrShortStoredDevModeGivesTheDefaults) {
    // Each case damages one thing in the byte image. The driver name starts at byte 224 and takes
    // 64 bytes, so filling 224 to 287 leaves no terminating zero. The driver-extra size is at byte
    // 70, and 1015 is a byte of the private version.
    struct Case { const char* what; void (*spoil)(std::vector<std::uint8_t>&); };
    const Case cases[] = {
        {"other driver name", [](std::vector<std::uint8_t>& b) { b[224] = 'X'; }},
        {"other dmDriverExtra", [](std::vector<std::uint8_t>& b) { b[70] = 0; b[71] = 0; }},
        {"other private version", [](std::vector<std::uint8_t>& b) { b[1015] = 0x20; }},
        {"cut short", [](std::vector<std::uint8_t>& b) { b.resize(600); }},
        {"driver name without terminator", [](std::vector<std::uint8_t>& b) { std::fill(b.begin() + 224, b.begin() + 288, 'A'); }},
    };
    for (const Case& c : cases) {
        EngineWorld w;
        auto bytes = Bytes(StoredOwnDevMode(w));
        c.spoil(bytes);
        w.engine.printers[kPrinterHandle].devMode = bytes;
        auto data = w.Make();
        ASSERT_TRUE(data) << c.what;
        // The stored block has 4 copies and orientation 2, while the defaults have 1 and 1. If any
        // part of a rejected block were copied, one of these two values could show it.
        EXPECT_EQ(data->GetCopies(), 1) << c.what << ": never a partial copy";
        EXPECT_EQ(data->GetOrientation(), 1) << c.what;
        EXPECT_EQ(data->CheckSettingsInvariants(), 1) << c.what;
    }
}

TEST(SettingsObject, BuiltInDefaultsOfTheKV470) {
    EngineWorld w;
    auto data = w.Make();
    ASSERT_TRUE(data);
    const DriverDevMode& d = *data->GetDevModeBlock();
    // Several of these identifying fields decide later whether a stored block is taken over:
    // another driver name, driver-extra size or private version makes the object fall back to the
    // defaults.
    EXPECT_EQ(d.dmSpecVersion, kDmSpecVersion);
    EXPECT_EQ(d.dmDriverVersion, kDmDriverVersion);
    EXPECT_EQ(d.dmSize, kDmPublicSize);
    EXPECT_EQ(d.dmDriverExtra, kDmDriverExtra);
    // The same version stands in two fields, wPrivVersion and wPrivVersionEnd, and both have to be
    // filled.
    EXPECT_EQ(d.wPrivVersion, kPrivVersion);
    EXPECT_EQ(d.wPrivVersionEnd, kPrivVersion);
    EXPECT_EQ(std::u16string(d.szDriverName), kDriver);
    EXPECT_EQ(std::u16string(d.dmDeviceName), kPrinter);
    EXPECT_EQ(d.dmMediaType, 700u) << "the first media of the list";
    EXPECT_EQ(d.dmDefaultSource, 257) << "the roll, source 0";
    EXPECT_EQ(d.dmPaperSize, 9) << "A4, the first paper";
    EXPECT_EQ(d.dmCopies, 1);
    EXPECT_EQ(d.dmCollate, 0) << "the KV470 defaults to uncollated (capability word E lacks 0x20000000)";
    EXPECT_EQ(d.dmDitherType, 5u);
    EXPECT_EQ(d.dwBidiFlags, 0u) << "capability word D lacks bit 0x1";
    // This is the value when the registry has no entry for the flags; a stored entry takes its
    // place.
    EXPECT_EQ(d.dwMessageDialogFlags, 0x20u);
    EXPECT_EQ(d.dwProfileParam[0], 2u);
    EXPECT_EQ(d.bMediaOption0, -1) << "minus word +2 of extension list A row 0";
    EXPECT_EQ(d.bMediaOption10, 0) << "word +4 of that row, but the KV470 has no option 10 (capability word C lacks 0x200)";
    EXPECT_EQ(d.bMediaOption2to9[2], 100) << "option 4 takes one of its values (capability word C has 0x10)";
    EXPECT_EQ(d.dwJobFlagGuard, 1u) << "the print-job flag is clear";
    EXPECT_EQ(data->CheckSettingsInvariants(), 1);
}

TEST(SettingsObject, UserPaperDefaultsFollowTheMeasurementSystem) {
    struct Case { const char* measure; const char* ini; std::uint32_t width; std::uint16_t unit, margin; };
    // A width from the INI is in 1/360 inch: 720 is 2 inches, which gives 508 in 0.1 mm or 200 in
    // 0.01 inch. Without an entry the A4 width is used, and 210 mm is 8.27 inches, hence 827. The
    // margin follows the unit too, with 30 for 3 mm and 12 for 0.12 inch.
    const Case cases[] = {
        {"0", "", 2100, 1, 30},                                         // A4 in 0.1 mm
        {"1", "", 827, 2, 12},                                          // A4 in 0.01 inch
        {"0", "[ZULPaperInfo]\r\nUserDefineDefaultWidth=720\r\n", 508, 1, 30},
        {"1", "[ZULPaperInfo]\r\nUserDefineDefaultWidth=720\r\n", 200, 2, 12},
    };
    for (const Case& c : cases) {
        EngineWorld w;
        w.engine.locale[kLocaleIMeasure] = modeldata::ToText(c.measure);
        // The leading line break closes the last line of the existing file, so that the section
        // header starts on a line of its own.
        AppendIni(w.model, std::string("\r\n") + c.ini);
        auto data = w.Make();
        ASSERT_TRUE(data);
        EXPECT_EQ(data->GetUserPaperWidth(), c.width) << "measure " << c.measure << " ini " << c.ini;
        EXPECT_EQ(data->GetUserPaperUnitField(), c.unit);
        EXPECT_EQ(data->GetBindingMarginField(), c.margin);
        // Binding flag 0x10 goes with the metric unit and is clear for inches.
        EXPECT_EQ(data->TestBits(CDevMode::Bits::BindingFlags, 0x10), c.unit == 1 ? 1 : 0);
    }
}

TEST(SettingsObject, RegionChoosesTheFirstPaperOfItsRegion) {
    EngineWorld w;
    // Mark Letter (paper 2) as the paper of the United States and Canada.
    auto& file = w.model.files[kDriverFolder + u"TAV470.DAT"];
    // A paper entry is found by its first four bytes: the code in little-endian order, here 1 for
    // Letter, followed by 0xFFFF.
    const std::uint8_t letter[] = {0x01, 0x00, 0xFF, 0xFF};
    auto at = std::search(file.begin(), file.end(), std::begin(letter), std::end(letter));
    ASSERT_NE(at, file.end());
    // Byte 4 of the entry holds the region mark. It is changed before Make, since the default
    // paper is chosen while the object is being built.
    at[4] = 2;
    w.engine.locale[kLocaleICountry] = u"1";
    auto data = w.Make();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->GetPaperSize(), 1);
    w.engine.locale[kLocaleICountry] = u"44";
    // The locale is read at construction, so a new object is needed. No paper is marked for
    // country 44, and the choice is A4, the first paper of the list.
    auto uk = w.Make();
    EXPECT_EQ(uk->GetPaperSize(), 9);
}

TEST(SettingsObject, InstallDefaultFromTheFileIsCheckedAndWrittenToPrinterData) {
    EngineWorld w;
    DriverDevMode own = StoredOwnDevMode(w);
    // These three values are legal bytes in a record that is otherwise accepted, so each must be
    // corrected separately while the rest, such as the 4 copies, is kept.
    own.dmPaperSize = 800;         // a user paper of one user's favourites file
    own.dwWatermarkFlags = 0x1;    // watermark on
    own.dwResolutionX = 0;         // an outside zero
    InstallDefaultRecord record;
    // Clearing the whole record first gives its reserved bytes a known value, so the single 0x5A
    // set below stands out when the record is written back.
    std::memset(&record, 0, sizeof record);
    record.dwValid = 1;
    record.reserved[10] = 0x5A;
    record.devmode = own;
    const auto* raw = reinterpret_cast<const std::uint8_t*>(&record);
    // The KV470 ships no default DEVMODE file: a driver information that names one.
    w.model.WriteProfileValue(modeldata::test::ModelPath("TAV470.INI"), u"User Mode Printer Driver Information", u"DevFileI",
                              u"TAV470.DEV");
    w.model.files[kDriverFolder + u"TAV470.DEV"] = std::vector<std::uint8_t>(raw, raw + sizeof record);
    auto data = w.Make();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->GetCopies(), 4);
    // User paper codes belong to one user's favourites, so an install default meant for every user
    // cannot keep code 800. The first model paper, A4 with code 9, takes its place.
    EXPECT_EQ(data->GetPaperSize(), 9) << "the user paper is replaced by a model paper";
    EXPECT_EQ(data->TestBits(CDevMode::Bits::WatermarkFlags, 0x1), 0);
    std::uint32_t mediaX = 0, mediaY = 0;
    data->GetMediaResolution(&mediaX, &mediaY);
    EXPECT_NE(data->GetResolutionX(), 0u) << "no outside zero survives";
    EXPECT_EQ(data->GetResolutionX(), mediaX) << "the page layout takes the media's resolution";
    EXPECT_EQ(data->CheckSettingsInvariants(), 1);
    // Building the object has a side effect: the accepted record is stored in the printer's data,
    // where later objects find it.
    auto it = w.engine.printerData.find({kPrinterHandle, u"InstallDefaultDevmode"});
    ASSERT_NE(it, w.engine.printerData.end()) << "the file's record is written into printer data";
    ASSERT_EQ(it->second.second.size(), kInstallDefaultSize);
    // The reserved bytes follow the 4-byte dwValid, so reserved[10] is byte 4 + 10 = 14 of the
    // record.
    EXPECT_EQ(it->second.second[14], 0x5A) << "the reserved bytes are written back as read";
    InstallDefaultRecord back;
    std::memcpy(&back, it->second.second.data(), sizeof back);
    // The record written back holds the corrected settings, with paper 9 in place of 800, not the
    // ones read from the file.
    EXPECT_EQ(back.devmode.dmPaperSize, 9);
    // A second printer object takes the record from printer data.
    w.model.files.erase(kDriverFolder + u"TAV470.DEV");
    // With the file gone, 4 copies can only come from printer data, because the built-in default
    // is 1.
    auto again = w.Make();
    EXPECT_EQ(again->GetCopies(), 4);
}

TEST(SettingsObject, InvalidOrShortInstallDefaultIsIgnored) {
    for (int variant = 0; variant < 2; ++variant) {
        EngineWorld w;
        InstallDefaultRecord record;
        std::memset(&record, 0, sizeof record);
        // Only one condition is broken in each round: variant 0 has the full size but a dwValid
        // other than 1, and variant 1 has the right dwValid but is cut to 2000 bytes.
        record.dwValid = variant == 0 ? 2 : 1;
        // The block is made before the printer data is set, so its 4 copies differ from the
        // default of 1 that is expected when the record is ignored.
        record.devmode = StoredOwnDevMode(w);
        std::vector<std::uint8_t> bytes(reinterpret_cast<std::uint8_t*>(&record), reinterpret_cast<std::uint8_t*>(&record) + sizeof record);
        if (variant == 1) bytes.resize(2000);
        w.engine.printerData[{kPrinterHandle, u"InstallDefaultDevmode"}] = {kRegBinary, bytes};
        auto data = w.Make();
        ASSERT_TRUE(data);
        EXPECT_EQ(data->GetCopies(), 1) << (variant == 0 ? "dwValid 2" : "2000 bytes");
    }
}

TEST(SettingsObject, MessageDialogFlagsComeFromTheRegistry) {
    EngineWorld w;
    {
        // The probe object is there for its registry access, which already points at this
        // printer's keys. It is closed before the second object is built, and that one must read
        // item 120 instead of using the default 0x20.
        auto probe = w.Make();
        probe->Registry().SetItemDword(120, 0x1234);
    }
    auto data = w.Make();
    EXPECT_EQ(data->GetDevModeBlock()->dwMessageDialogFlags, 0x1234u);
}

// IgnoreTrim: a roll source and its sheet alternative end with the same availability pairs.
TEST(SettingsObject, IgnoreTrimMakesRollAndSheetSourcesEquivalent) {
    EngineWorld w;
    auto& file = w.model.files[kDriverFolder + u"TAV470.DAT"];
    // Both sources get class bit 1 (compatible); A4 is printed on the roll only.
    const ModelFileLayout layout(file);
    // Source entries are 80 bytes long, so src[80 + n] below is byte n of the second source.
    const auto src = file.begin() + static_cast<std::ptrdiff_t>(layout.Source(0));
    ASSERT_EQ(modeldata::LoadU16(&src[0]), 257) << "the roll";
    src[0x0C] = 0x01;
    src[80 + 0x0C] = 0x01;
    src[80 + 0x08] = 0x03;  // the sheet has F bits 0x3
    // The A4 entry is found by its code 9 in little-endian order followed by 0xFFFF, and byte 0x10
    // of it is the availability mask.
    const std::uint8_t a4[] = {0x09, 0x00, 0xFF, 0xFF};
    auto paper = std::search(file.begin(), file.end(), std::begin(a4), std::end(a4));
    ASSERT_NE(paper, file.end());
    paper[0x10] = 0x01;
    // The switch is put into the registry before Make, because the two sources are matched up
    // while the model is loaded.
    w.model.PutRegString(modeldata::RegRoot::LocalMachine, u"SOFTWARE\\Norda\\KV470 Custom", u"IgnoreTrim", u"ON");
    auto data = w.Make();
    ASSERT_TRUE(data);
    ASSERT_EQ(data->ReadIgnoreTrimSetting(), 1);
    std::uint32_t avail = 0, rollCaps = 0, d = 0;
    // Each source has two bits in the mask. A4 starts with 0x1, which is the pair of source 0.
    // Copying that pair to source 1 adds 0x1 << 2 = 0x4, and the result is 0x5.
    ASSERT_EQ(data->GetPaperAvailability(0, &avail), 1);
    EXPECT_EQ(avail, 0x5u) << "the roll's pair is given to the sheet";
    // The exchange works in both directions: the paper's bits went from the first source to the
    // second, and the capability bits 0x3 come back from the second to the first, which had none.
    ASSERT_EQ(data->GetSourceCaps(0, &rollCaps), 1);
    EXPECT_EQ(rollCaps & 0xF, 0x3u) << "the empty side takes the other's bits 0x3";
    EXPECT_EQ(data->TestModelCapsD(0x8), 1);
    EXPECT_EQ(data->TestModelCapsE(0x1), 1);
    (void)d;
    // "on" is not "ON".
    EngineWorld lower;
    lower.model.PutRegString(modeldata::RegRoot::LocalMachine, u"SOFTWARE\\Norda\\KV470 Custom", u"IgnoreTrim", u"on");
    // The value is compared with regard to case, so a lower-case "on" leaves the feature off.
    EXPECT_EQ(lower.Make()->ReadIgnoreTrimSetting(), 0);
}

TEST(SettingsObject, AlternativeSourceIsTheTwinOfTheSameFeedKind) {
    EngineWorld w;
    auto data = w.Make();
    // Indexes follow the source table: 0 is id 257, 1 is id 256 and 2 is id 4. IsRollSource is 1
    // for the borderless roll only, so it does not tell whether a source has a twin.
    EXPECT_EQ(data->IsRollSource(0), 1) << "the borderless roll";
    EXPECT_EQ(data->IsRollSource(1), 0);
    EXPECT_EQ(data->IsRollSource(2), 0);
    EXPECT_EQ(data->FindAlternativeSource(0), 1) << "the roll's bordered twin";
    EXPECT_EQ(data->FindAlternativeSource(1), 0) << "and back";
    // A source without a twin gives back its own index and not a negative value, so callers have
    // to compare the result with what they passed in.
    EXPECT_EQ(data->FindAlternativeSource(2), 2) << "the sheet feed has no twin";
}

}  // namespace
}  // namespace kv::driverui::test
