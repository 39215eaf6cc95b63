// Printer-wide items of the settings object on the KV470 model: driver-information reads, the
// clipping-avoidance list, the status-monitor setting, registry items with their defaults, the
// printer's stored DEVMODE and the device-variant switch.
#include <cstring>
#include <iterator>
#include <tuple>
#include <vector>

#include "driver/ui/engine/tests/EngineFixture.h"

namespace kv::driverui::test {
namespace {

using modeldata::test::kDriverFolder;
using modeldata::test::kPrinter;

// Puts raw text at the end of the model's in-memory INI file. The tests call it before Make(), so
// the settings object is built over the changed file.
void AppendIni(EngineWorld& w, const std::string& text) {
    auto& f = w.model.files[kDriverFolder + u"TAV470.INI"];
    f.insert(f.end(), text.begin(), text.end());
}

TEST(SettingsItems, AvoidClipComparesWholeLocaleIds) {
    EngineWorld w;
    // The leading line break puts the section header on a line of its own, however the file ended
    // before.
    AppendIni(w, "\r\n[AvoidClip]\r\nLcid=0411,0804\r\n");
    auto data = w.Make();
    ASSERT_TRUE(data);
    struct Case { const char16_t* locale; int expected; };
    // "04" and "11" are the two halves of the listed 0411 and "080" is the start of 0804, so a
    // plain substring search would wrongly accept them. The empty string, which such a search
    // finds in any list, must answer 0 as well.
    for (Case c : {Case{u"0411", 1}, Case{u"0804", 1}, Case{u"0409", 0}, Case{u"04", 0}, Case{u"11", 0},
                   Case{u"080", 0}, Case{u"", 0}}) {
        // The ids are ASCII, so narrowing each char16_t to char keeps the failure message
        // readable.
        EXPECT_EQ(data->IsAvoidClipLocale(c.locale), c.expected) << std::string(c.locale, c.locale + std::char_traits<char16_t>::length(c.locale));
    }
    EngineWorld none;
    EXPECT_EQ(none.Make()->IsAvoidClipLocale(u"0411"), 0) << "no list";
}

TEST(SettingsItems, DriverVersionAndInfoReads) {
    // Of the three texts only the dotted one with three parts is accepted; a lone number and an
    // empty value both make the call return 0.
    for (auto [text, ok] : {std::pair<const char*, int>{"1.02.3", 1}, {"7", 0}, {"", 0}}) {
        EngineWorld w;
        // A section whose name only begins like the real one. The search below includes the
        // closing bracket, so it cannot stop at this header.
        AppendIni(w, std::string("\r\n[VersionInformation2]\r\n"));
        // The data set already has a VersionInformation section: put the value there.
        auto& f = w.model.files[kDriverFolder + u"TAV470.INI"];
        const std::string header = "[VersionInformation]";
        auto at = std::search(f.begin(), f.end(), header.begin(), header.end());
        ASSERT_NE(at, f.end());
        // The new entry goes directly behind the header's line feed. Appended to the end of the
        // file, it would belong to whichever section comes last.
        at = std::find(at, f.end(), std::uint8_t('\n'));
        const std::string line = std::string("DriverVersion=") + text + "\r\n";
        f.insert(at + 1, line.begin(), line.end());
        auto data = w.Make();
        Text version;
        EXPECT_EQ(data->GetDriverVersion(version), ok) << text;
        if (ok) {
            EXPECT_EQ(version, modeldata::ToText(text));
        }
    }
    EngineWorld w;
    auto data = w.Make();
    // An unknown section and key with no default text give the literal ERROR_DEFAULT, not an empty
    // string, so callers cannot test for emptiness.
    EXPECT_EQ(data->GetDriverInfoString(u"Nowhere", u"Nothing", nullptr, nullptr), u"ERROR_DEFAULT");
    // The default of -1 differs from the model's 30, which shows that the value was really read;
    // the missing key in the next check returns that default.
    EXPECT_EQ(data->GetDriverInfoInt(u"User Mode Printer Driver Information", u"StatusNCT", -1, nullptr), 30);
    EXPECT_EQ(data->GetDriverInfoInt(u"User Mode Printer Driver Information", u"Missing", -1, nullptr), -1);
    Text path;
    EXPECT_EQ(data->GetOutputResourcePath(path), 1);
    // The x86 data set names the x86 builds of the modules.
#if defined(_WIN32) && !defined(_WIN64)
    EXPECT_EQ(path, kDriverFolder + u"Thornbury32.dll");
    EXPECT_EQ(data->GetMWModulePath(path), 1);
    EXPECT_EQ(path, kDriverFolder + u"Radwell32.dll");
#else
    EXPECT_EQ(path, kDriverFolder + u"Thornbury.dll");
    EXPECT_EQ(data->GetMWModulePath(path), 1);
    EXPECT_EQ(path, kDriverFolder + u"Radwell.dll");
#endif
}

TEST(SettingsItems, StatusMonitorSettingTwoReadsAsOne) {
    // Only 2 is changed on reading. The 5 that stays 5 shows that this is a mapping of one value
    // and not a clamp to 1.
    for (auto [stored, read] : {std::pair<std::uint32_t, std::uint32_t>{0, 0}, {1, 1}, {2, 1}, {5, 5}}) {
        EngineWorld w;
        std::vector<std::uint8_t> bytes(4);
        modeldata::StoreU32(bytes.data(), stored);
        w.engine.printerData[{kPrinterHandle, u"STMSetting"}] = {kRegDword, bytes};
        auto data = w.Make();
        // 99 is none of the expected results, so an output that was never written would show.
        std::uint32_t v = 99;
        ASSERT_EQ(data->ReadStatusMonitorSetting(&v), 1);
        EXPECT_EQ(v, read) << stored;
    }
    EngineWorld w;
    std::uint32_t v = 99;
    // With no STMSetting in the printer data the call returns 0 and leaves the caller's variable
    // alone; callers must set their own default beforehand.
    EXPECT_EQ(w.Make()->ReadStatusMonitorSetting(&v), 0);
    EXPECT_EQ(v, 99u);
}

TEST(SettingsItems, RegistryItemsAndTheirDefaults) {
    EngineWorld w;
    auto data = w.Make();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->IsHjfkOptionSet(), 0);
    // The setters do not share one convention for success: here 0 means stored, as the next read
    // proves, while SetIwfInfo below returns 1.
    EXPECT_EQ(data->SetHjfkOption(1), 0);
    EXPECT_EQ(data->IsHjfkOptionSet(), 1) << "written with four bytes, read with four";
    // A stored 2 reads as not set, so the getter does not treat every nonzero value as on.
    data->SetHjfkOption(2);
    EXPECT_EQ(data->IsHjfkOptionSet(), 0);
    // The KV470's option word has bit 1: with nothing stored the default is its two ink weights
    // "2"; what is set is read back.
    std::uint8_t block[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_EQ(data->GetIwfInfo(block), 0) << "nothing stored";
    // The call returned 0, yet it filled the whole block: none of the nines is left. Bytes 1 and 2
    // hold the character '2' (0x32), not the number 2.
    EXPECT_EQ(std::vector<std::uint8_t>(block, block + 8), (std::vector<std::uint8_t>{2, '2', '2', 0, 0, 0, 0, 0}));
    const std::uint8_t weights[8] = {2, 7, 9, 0, 0, 0, 0, 0};
    EXPECT_EQ(data->SetIwfInfo(weights), 1);
    EXPECT_EQ(data->GetIwfInfo(block), 1);
    EXPECT_EQ(std::vector<std::uint8_t>(block, block + 8), std::vector<std::uint8_t>(weights, weights + 8));
    EXPECT_EQ(data->GetRtInfo(), 0u);
    EXPECT_EQ(data->SetRtInfo(3), 0) << "capability word B lacks 0x4000";
    // The duplex unit's default is stored on first use.
    EXPECT_EQ(data->GetDuplexUnitInfo(), 0);
    // Item 265 is read directly from the registry, past the getter, and 7 is overwritten by the
    // stored 0. The order matters, because it is the GetDuplexUnitInfo call above that creates the
    // item.
    std::uint32_t stored = 7;
    EXPECT_EQ(data->Registry().GetItemDword(265, stored), 0);
    EXPECT_EQ(stored, 0u);
    data->SetDuplexUnitInfo(1);
    EXPECT_EQ(data->GetDuplexUnitInfo(), 1);
    std::uint32_t flag = 0;
    EXPECT_EQ(data->SetMessageDialogFlag(0x41), 0);
    EXPECT_EQ(data->GetMessageDialogFlag(&flag), 0);
    EXPECT_EQ(flag, 0x41u);
    EXPECT_EQ(data->GetRegistryItem276(), 0u) << "no media type with the auto-bin mark";
}

// The printer's registry key is made when it is missing, in the view or views the scope names (a
// network printer's backslashes become commas); a key that is there stays as it is with its
// values, and a view that refuses the key makes the call fail.
TEST(SettingsItems, ThePrinterRegistryKeyIsMadeInTheViewsAsked) {
    const Text printer = u"\\\\srv\\KV470";
    // Every backslash of the name turns into one comma, so the leading pair gives two: \\srv\KV470
    // becomes ,,srv,KV470.
    const Text key = u"SOFTWARE\\Norda\\PRINTER\\KV470\\,,srv,KV470";
    const auto lm = modeldata::RegRoot::LocalMachine;
    // Scope 1 selects the 64-bit view alone and scope 2 the 32-bit view alone. The other values
    // tried, 0, 4 and 7, mean both views and are not errors.
    const struct {
        int scope;
        bool in64, in32;
    } cases[] = {{4, true, true}, {1, true, false}, {2, false, true}, {0, true, true}, {7, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scope);
        EngineWorld w;
        // The queue is renamed before Make(), and the KV470's driver entry is copied under the new
        // name so that it can be found by that name too.
        w.engine.printers[kPrinterHandle].printerName = printer;
        w.model.drivers[printer] = w.model.drivers[kPrinter];
        auto data = w.Make();
        ASSERT_TRUE(data);
        // Cleared after Make(), so that a key made while the object was being built cannot pass
        // for the work of the call under test.
        w.model.keys.clear();
        // Values stored under the key are removed too, in any root and view, as only the path part
        // of the map's key is compared. erase returns the next iterator, so each round advances
        // exactly once.
        for (auto it = w.model.registry.begin(); it != w.model.registry.end();)
            it = std::get<2>(it->first) == key ? w.model.registry.erase(it) : std::next(it);
        ASSERT_FALSE(w.model.RegKeyExists(lm, modeldata::RegView::View64, key));
        EXPECT_EQ(data->EnsurePrinterRegistryKey(c.scope), 1);
        EXPECT_EQ(w.model.RegKeyExists(lm, modeldata::RegView::View64, key), c.in64);
        EXPECT_EQ(w.model.RegKeyExists(lm, modeldata::RegView::View32, key), c.in32);
    }
    // A key holding a value keeps it.
    EngineWorld w;
    auto data = w.Make();
    const std::uint8_t id[8] = {1, 42, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(data->SetHtInfo(id), 1);
    EXPECT_EQ(data->EnsurePrinterRegistryKey(4), 1);
    std::uint8_t back[8] = {};
    EXPECT_EQ(data->GetHtInfo(back), 1);
    EXPECT_EQ(std::vector<std::uint8_t>(back, back + 8), std::vector<std::uint8_t>(id, id + 8));
    // A view that refuses keys.
    EngineWorld refusing;
    auto other = refusing.Make();
    // Set after Make(), so that only the calls below meet the refusing view. Scope 4 needs both
    // views and fails with one refusal; scope 1 does not touch the 32-bit view.
    refusing.model.failView = modeldata::RegView::View32;
    EXPECT_EQ(other->EnsurePrinterRegistryKey(4), 0);
    EXPECT_EQ(other->EnsurePrinterRegistryKey(1), 1) << "the 64-bit view alone works";
}

TEST(SettingsItems, TempFolderFromTheItemElseTheUsersTemporaryFolder) {
    EngineWorld w;
    auto data = w.Make();
    ASSERT_TRUE(data);
    Text folder;
    EXPECT_EQ(data->GetTempFolder(folder), 1);
    EXPECT_EQ(folder, w.engine.tempDirectory);
    Text stored;
    // The fallback is only returned, not stored: item 114 is still missing after the first
    // GetTempFolder, unlike the duplex unit's default, which its getter writes.
    EXPECT_NE(data->Registry().GetItemString(114, stored), 0) << "nothing is stored for the user";
    ASSERT_EQ(data->Registry().SetItemString(114, u"D:\\spool\\"), 0);
    // The same object sees the new item at once, so the first answer is not kept. The stored text
    // comes back unchanged, with its trailing backslash.
    EXPECT_EQ(data->GetTempFolder(folder), 1);
    EXPECT_EQ(folder, u"D:\\spool\\");
}

TEST(SettingsItems, ResourceLanguageAndPrinterDevMode) {
    EngineWorld w;
    w.model.resourceLanguage = 1041;
    auto data = w.Make();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->GetUiLanguage(), 1041);
    DriverDevMode out;
    EXPECT_EQ(data->GetPrinterDevMode(&out), 0) << "the printer has no stored DEVMODE";
    DriverDevMode stored = *data->GetDevModeBlock();
    stored.wColorManagement = 0;
    // In the Windows DEVMODE, 2 is DMICMMETHOD_SYSTEM and 1 is DMICMMETHOD_NONE. The 2 stored here
    // therefore comes back as 1 below; writing and reading a DEVMODE is not a plain copy.
    stored.dmICMMethod = 2;
    stored.dwStateFlags456 = 0x4000;
    ASSERT_EQ(data->SetPrinterDevMode(stored), 1);
    ASSERT_EQ(data->GetPrinterDevMode(&out), 1);
    EXPECT_EQ(out.dmICMMethod, 1u) << "system ICM without ICM colour management and with bit 0x4000: none";
    Text printer, driver;
    ASSERT_EQ(data->GetPrinterAndDriverName(printer, driver), 1);
    EXPECT_EQ(printer, kPrinter);
}

TEST(SettingsItems, DeviceVariantSwitchPutsTheCurrentVariantBack) {
    EngineWorld w;
    auto data = w.Make();
    ASSERT_TRUE(data);
    // The printer's stored DEVMODE and a current-variant item.
    ASSERT_EQ(data->SetPrinterDevMode(*data->GetDevModeBlock()), 1);
    modeldata::CurrentDevice current{};
    current.valid = 1;
    // Must match the number of key bytes copied below.
    current.keyWidth = 4;
    const std::uint8_t key[4] = {0x00, 0x12, 0x01, 0x04};
    std::memcpy(current.key, key, 4);
    ASSERT_EQ(data->WriteDeviceVariantBlock(current), 0);
    std::vector<std::uint8_t> before;
    ASSERT_EQ(data->Registry().GetItem(108, before), 0);
    std::uint8_t record[40] = {};
    // Bytes 8 to 23 of the record become 0xA0 to 0xAF and the rest stay zero, a pattern that would
    // stand out if it were left behind in item 108.
    for (int i = 0; i < 16; ++i) record[8 + i] = std::uint8_t(0xA0 + i);
    // Taken by value: GetDevModeBlock points at the object's live settings, so a pointer kept here
    // would compare the block with itself.
    const DriverDevMode own = *data->GetDevModeBlock();
    ASSERT_EQ(data->SwitchDeviceVariant(record), 1);
    std::vector<std::uint8_t> after;
    ASSERT_EQ(data->Registry().GetItem(108, after), 0);
    EXPECT_EQ(after, before) << "INKINF is put back as it was";
    EXPECT_EQ(std::memcmp(&own, data->GetDevModeBlock(), kDevModeSize), 0) << "the object keeps its own settings";
    // The switch must not leave a saved copy of the settings behind once it has returned.
    EXPECT_FALSE(data->HasSavedDevMode());
    DriverDevMode printerDevMode;
    ASSERT_EQ(data->GetPrinterDevMode(&printerDevMode), 1);
    EXPECT_EQ(data->CheckSettingsInvariants(), 1);
    // Without a stored DEVMODE nothing changes.
    EngineWorld bare;
    auto other = bare.Make();
    EXPECT_EQ(other->SwitchDeviceVariant(record), 0);
    std::vector<std::uint8_t> none;
    // The failed switch did not create item 108 either; a nonzero status means that there is
    // nothing to read.
    EXPECT_NE(other->Registry().GetItem(108, none), 0);
}

}  // namespace
}  // namespace kv::driverui::test
