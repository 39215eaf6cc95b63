// The driver-information reader and the registry items over the driver data set.
#include <gtest/gtest.h>

#include "driver/ui/modeldata/CFlnx.h"
#include "driver/ui/modeldata/tests/ModelFixture.h"

namespace kv::modeldata::test {
namespace {

// Drives the driver-information reader CFlnx and the registry items of CReg against a
// MemoryModelHost, which stands in for files, registry, registry-service module and language
// manager. A test prepares the host, initialises a reader or a registry object on it, then checks
// both the return value and what was left behind in the host. The host must be set up before Init,
// because Init is where the registry-service module and the language manager are bound. Key values
// can still change afterwards, since the readers look at the host again on later calls. The order
// of sources is part of what is checked: a registry redirection or the language manager comes
// first, and the information file is the fallback.
class DriverInfo : public ::testing::Test {
protected:
    // A fatal assertion inside InstallDataSet only returns from that helper, so the wrapper is
    // needed to stop SetUp before Init runs on a half-installed data set.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(InstallDataSet(host, "TAV470.INI", {"TAV470.DAT"}));
        ASSERT_EQ(flnx.Init(kPrinter, kDriver), 1);
    }
    // Replaces "key=old" by "key=value" (or removes the line when value is null).
    void SetKey(const std::string& key, const char* value) {
        const Text info = kDriverFolder + u"TAV470.INI";
        std::string ini(host.files[info].begin(), host.files[info].end());
        // The leading newline anchors the search to a whole key name at the start of a line, so a
        // key that merely ends in the same letters is not hit. A key on the very first line of the
        // file is not found this way.
        const auto at = ini.find("\n" + key + "=");
        // Erases from the first character of the line through its own newline. With the preceding
        // newline at 10 and the line's newline at 30, 20 characters go, positions 11 to 30. On a
        // last line without a newline the count is huge and erase clamps it to the end of the
        // text.
        if (at != std::string::npos) ini.erase(at + 1, ini.find('\n', at + 1) - at);
        // The new line becomes the second line of the file, so it belongs to whatever section the
        // first line opens. The old line was erased before, so the key is never present twice
        // through this helper.
        if (value) ini.insert(ini.find('\n') + 1, key + "=" + value + "\r\n");
        host.PutText(info, ini);
    }
    // Must stay declared before flnx: members are constructed in this order and destroyed in
    // reverse, and flnx is built on the host.
    MemoryModelHost host;
    CFlnx flnx{host};
};

TEST_F(DriverInfo, KeysByNumber) {
    Text file = kDriverFolder + u"TAV470.INI", value;
    struct Case { std::uint16_t number; const char16_t* value; };
    // Numbers are mapped to key names inside the reader; the raw value comes back without a
    // directory. Key 53 gives Ulvex64.dll here in every build, so the x86 switch to a partner key
    // happens above this function.
    const Case cases[] = {
        {1, u"TAV470.DAT"}, {2, u"TAV470.UCF"}, {9, u"TAVWM.USER.DAT"}, {32, u"KV470"},
        {44, u"TAV470P.TXT"}, {53, u"Ulvex64.dll"}, {120, u"Oakridge.dll"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CFlnx::ReadDriverInfoKey(host, c.number, value, file), 1) << c.number;
        EXPECT_TRUE(value == c.value) << c.number;
    }
    // Numbers that must report 0 rather than an empty value with 1.
    for (std::uint16_t none : {46, 100, 68, 119}) EXPECT_EQ(CFlnx::ReadDriverInfoKey(host, none, value, file), 0) << none;
    // An empty file path is answered with 0 too, even for a number that has a value in the
    // installed file.
    EXPECT_EQ(CFlnx::ReadDriverInfoKey(host, 1, value, Text()), 0);
}

TEST_F(DriverInfo, TheValueErrorReadsAsMissing) {
    // The key is present, yet the literal text Error counts as no value, so callers get the same 0
    // as for an absent key.
    SetKey("ModelNameI", "Error");
    Text v;
    EXPECT_EQ(flnx.GetModelName(v), 0);
}

TEST_F(DriverInfo, FileKeysGetTheDriverDirectory) {
    Text v;
    // Key 120 holds the bare name Oakridge.dll; GetKeyPath puts the driver directory in front.
    // GetUIModulePath leaves that choice to its flag.
    ASSERT_EQ(flnx.GetKeyPath(120, v), 1);
    EXPECT_TRUE(v == u"C:\\drv\\Oakridge.dll");
    ASSERT_EQ(flnx.GetUIModulePath(v, false), 1);
    EXPECT_TRUE(v == u"Tavisk64.dll");
    ASSERT_EQ(flnx.GetUIModulePath(v, true), 1);
    EXPECT_TRUE(v == u"C:\\drv\\Tavisk64.dll");
    ASSERT_EQ(flnx.GetStatusInfoModulePath(v), 1);
#if defined(_WIN32) && !defined(_WIN64)
    EXPECT_TRUE(v == u"C:\\drv\\Ulvex32.dll") << "the x86 build reads the key's partner";
#else
    EXPECT_TRUE(v == u"C:\\drv\\Ulvex64.dll");
#endif
    ASSERT_EQ(flnx.GetKeyBaseName(34, v), 1);
    EXPECT_TRUE(v == u"4");
    // The directory comes back with its trailing backslash, so a file name can be appended to it
    // directly.
    ASSERT_EQ(flnx.GetDriverDirectory(v), 1);
    EXPECT_TRUE(v == u"C:\\drv\\");
}

TEST_F(DriverInfo, StatusReaderProgramName) {
    Text v;
    ASSERT_EQ(flnx.GetStatusReaderProgramName(v), 1);
    EXPECT_TRUE(v == u"Tavbsr.exe") << "returned without the driver directory";
    // With the key removed the reader supplies a built-in name and still returns 1, so the return
    // value does not tell a caller whether the name came from the file.
    SetKey("QYIBSRI", nullptr);
    ASSERT_EQ(flnx.GetStatusReaderProgramName(v), 1);
    EXPECT_TRUE(v == u"QYIBSR30.EXE");
}

TEST_F(DriverInfo, LanguagePairFollowsTheUserLanguage) {
    SetKey("PreviewUII", "PREV_JA.DLL");
    SetKey("PreviewUI2I", "PREV_EN.DLL");
    struct Case { const char* langId; std::uint16_t user; const char16_t* expected; };
    // A Windows language identifier keeps the primary language in its low ten bits and the
    // sub-language above them. 1041 is 0x0411, primary 17 and sub-language 1; 2065 is 0x0811,
    // primary 17 and sub-language 2. LangIDI 17 has sub-language 0 and so accepts both, while
    // LangIDI 1041 accepts 1041 but sends 2065 to the second key.
    const Case cases[] = {
        {"1041", 1041, u"C:\\drv\\PREV_JA.DLL"},
        {"1041", 1033, u"C:\\drv\\PREV_EN.DLL"},
        {"17", 1041, u"C:\\drv\\PREV_JA.DLL"},   // a primary language matches every sub-language
        {"17", 2065, u"C:\\drv\\PREV_JA.DLL"},
        {"1041", 2065, u"C:\\drv\\PREV_EN.DLL"}, // same primary language, other sub-language
    };
    for (const Case& c : cases) {
        SetKey("LangIDI", c.langId);
        host.userLangId = c.user;
        Text v;
        ASSERT_EQ(flnx.GetPreviewModule(v), 1);
        EXPECT_TRUE(v == c.expected) << c.langId << " / " << c.user;
    }
    // Puts back a matching pair, so that PreviewUII would be the chosen key, before removing it.
    // Otherwise the second key would be picked by language and the fallback would not be
    // exercised.
    SetKey("LangIDI", "1041");
    host.userLangId = 1041;
    SetKey("PreviewUII", nullptr);
    Text v;
    ASSERT_EQ(flnx.GetPreviewModule(v), 1);
    EXPECT_TRUE(v == u"C:\\drv\\PREV_EN.DLL") << "the other key when the chosen one is missing";
}

TEST_F(DriverInfo, Region) {
    const Text info = kDriverFolder + u"TAV470.INI";
    struct Case { const char* letter; int code; };
    // The match is on exactly one upper-case letter: L and B share code 5, while a lower-case
    // letter, an empty value and a doubled letter give 0.
    const Case cases[] = {{"A", 1}, {"W", 2}, {"J", 3}, {"P", 4}, {"L", 5}, {"B", 5}, {"a", 0}, {"", 0}, {"WW", 0}};
    for (const Case& c : cases) {
        std::string ini(host.files[info].begin(), host.files[info].end());
        const auto at = ini.find("Region=");
        // Replaces the value up to the carriage return, so the line ending survives and the next
        // pass can find the line again. Each pass edits the text left by the one before. If the
        // key were absent, replace would throw std::out_of_range.
        ini.replace(at, ini.find('\r', at) - at, std::string("Region=") + c.letter);
        host.PutText(info, ini);
        // The same reader object returns a new code after each edit, so a region remembered from
        // an earlier call would fail here.
        EXPECT_EQ(flnx.GetRegion(), c.code) << "\"" << c.letter << "\"";
    }
}

TEST_F(DriverInfo, RedirectedModelFileOnlyInsideTheDriverDirectory) {
    const Text key = u"SOFTWARE\\Norda\\PRINTER\\KV470";
    // The redirection is a value under the driver's registry key, and it is taken although the
    // information file names TAV470.DAT.
    host.PutRegString(RegRoot::LocalMachine, key, u"QYCfgFileName", u"C:\\drv\\OTHER.DAT");
    Text v;
    ASSERT_EQ(flnx.GetModelDataFilePath(v), 1);
    EXPECT_TRUE(v == u"C:\\drv\\OTHER.DAT") << "the redirection wins over the file";

    // The copy brings along the installed files and registry, and a new reader is bound to it
    // because flnx goes on reading the fixture's own host.
    MemoryModelHost h2 = host;
    h2.PutRegString(RegRoot::LocalMachine, key, u"QYCfgFileName", u"C:\\Users\\Public\\EVIL.DAT");
    CFlnx other(h2);
    other.Init(kPrinter, kDriver);
    ASSERT_EQ(other.GetModelDataFilePath(v), 1);
    EXPECT_TRUE(v == u"C:\\drv\\TAV470.DAT") << "a redirection out of the driver directory is ignored";
    h2.PutRegString(RegRoot::LocalMachine, key, u"QYCfgFileName", u"C:\\drv\\..\\EVIL.DAT");
    CFlnx third(h2);
    third.Init(kPrinter, kDriver);
    ASSERT_EQ(third.GetModelDataFilePath(v), 1);
    EXPECT_TRUE(v == u"C:\\drv\\TAV470.DAT");
}

TEST_F(DriverInfo, ActiveRegionRecordsTheModelFile) {
    // A non-zero ActiveRegionInfo in the printer data is the condition under which looking up the
    // model file also writes the result to the registry.
    host.printerData[{kPrinter, u"ActiveRegionInfo"}] = 1;
    // Creates the driver key without QYCfgFileName, so the value read back below can only have
    // been written by the lookup.
    host.PutRegString(RegRoot::LocalMachine, u"SOFTWARE\\Norda\\PRINTER\\KV470", u"Other", u"x");
    Text v;
    ASSERT_EQ(flnx.GetModelDataFilePath(v), 1);
    RegType type{};
    std::vector<std::uint8_t> data;
    ASSERT_EQ(host.RegRead(RegRoot::LocalMachine, RegView::Native, u"SOFTWARE\\Norda\\PRINTER\\KV470", u"QYCfgFileName", type, data), 0);
    // The stored string includes its terminator, at two bytes per UTF-16 unit. C:\drv\TAV470.DAT
    // has 17 characters and would take (17 + 1) * 2 = 36 bytes.
    EXPECT_EQ(data.size(), (v.size() + 1) * 2);
}

TEST_F(DriverInfo, DataFilesFolderIsMadeOnceThenRead) {
    Text folder;
    ASSERT_EQ(flnx.GetDataFilesFolder(folder), 1);
    EXPECT_TRUE(folder == u"C:\\ProgramData\\Norda\\KV470\\");
    // This count is the baseline for the later check: the next lookups must leave it at 3.
    EXPECT_EQ(host.createdFolders.size(), 3u);
    Text path;
    // The file name is the value of key 2, TAV470.UCF, joined to the data-files folder instead of
    // the driver directory. The watermark file below does the same with key 9.
    ASSERT_EQ(flnx.GetUserSettingsFilePath(path), 1);
    EXPECT_TRUE(path == u"C:\\ProgramData\\Norda\\KV470\\TAV470.UCF");
    EXPECT_EQ(host.createdFolders.size(), 3u) << "the second time the folder comes from QYFilesPath";
    ASSERT_EQ(flnx.GetWatermarkFilePath(path), 1);
    EXPECT_TRUE(path == u"C:\\ProgramData\\Norda\\KV470\\TAVWM.USER.DAT");
}

// The memory host reads a profile as the profile functions do: names in any case, the first of a
// repeated key, a section's keys only, quotes taken off, and a file changed in place read anew.
TEST(MemoryProfile, ReadsAsTheProfileFunctions) {
    MemoryModelHost host;
    // Each line serves a case: the repeated name in another case checks that the first one wins,
    // Gone sits in a comment line, and Only belongs to the other section.
    host.PutText(u"a.ini", "[Main]\r\nName = \"first\"\r\nname=second\r\n; Gone=1\r\n[Other]\r\nOnly=3\r\n");
    const struct {
        const char16_t *section, *key;
        bool found;
        const char16_t* value;
    } cases[] = {
        {u"Main", u"Name", true, u"first"}, {u"MAIN", u"nAmE", true, u"first"}, {u"other", u"ONLY", true, u"3"},
        {u"Main", u"Only", false, u""},     {u"Main", u"Gone", false, u""},      {u"Main", u"", false, u""},
        {u"Missing", u"Name", false, u""},
    };
    for (const auto& c : cases) {
        // The value is compared only on a hit, so what a failed read does to its argument is left
        // open here.
        Text value = u"untouched";
        EXPECT_EQ(host.ReadProfileString(u"a.ini", c.section, c.key, value), c.found)
            << std::string(c.section, c.section + std::char_traits<char16_t>::length(c.section));
        if (c.found) {
            EXPECT_EQ(value, c.value);
        }
    }
    Text value;
    EXPECT_FALSE(host.ReadProfileString(u"b.ini", u"Main", u"Name", value));
    host.PutText(u"a.ini", "[Main]\r\nName=changed\r\n");
    ASSERT_TRUE(host.ReadProfileString(u"a.ini", u"Main", u"Name", value));
    EXPECT_EQ(value, u"changed");
}

TEST(Registry, ItemsLandInBothViews) {
    MemoryModelHost host;
    CReg reg(host);
    // The printer name is a network name with backslashes. They separate keys in a registry path,
    // so KeyPath turns each into a comma: two leading ones and one before KV470 give
    // ",,server,KV470", a single key name.
    ASSERT_EQ(reg.Init(u"\\\\server\\KV470", u"KV470", u"", u"C:\\drv\\Vantry64.dll"), 1);
    EXPECT_TRUE(reg.KeyPath(0) == u"SOFTWARE\\Norda\\PRINTER\\KV470\\,,server,KV470");
    EXPECT_EQ(reg.SetItemDword(109, 7, RegView::Both), 0);
    // The host stores each view under its own number, so a write to Both has to show up as two
    // separate entries.
    for (int view : {1, 2}) {
        auto it = host.registry.find({int(RegRoot::LocalMachine), view, reg.KeyPath(0), u"INKCHECK"});
        ASSERT_NE(it, host.registry.end()) << "view " << view;
        EXPECT_EQ(it->second.first, RegType::Dword);
    }
    // Only the 32-bit view fails from here on. The write to the other view is not rolled back, so
    // a result of 1 means the two views may now differ: here one holds 8 and the other still 7.
    host.failView = RegView::View32;
    EXPECT_EQ(reg.SetItemDword(109, 8, RegView::Both), 1) << "one view failing reports 1";
    std::uint32_t v = 0;
    EXPECT_EQ(reg.GetItemDword(109, v), 0);
    EXPECT_EQ(v, 8u) << "the 64-bit view was written";
    // An unknown item and an object that was never initialised give the same result 2, so callers
    // cannot tell them apart by the code.
    EXPECT_EQ(reg.GetItemDword(999, v), 2) << "unknown item";
    CReg unbound(host);
    EXPECT_EQ(unbound.GetItemDword(109, v), 2) << "not initialised";
}

// Init answers 1 only when the registry-service module loaded; the object is usable whenever a
// driver name was given, and the driver's keys then fail with 13 until a module is bound.
TEST(Registry, InitReportsWhetherTheRegistryServiceLoaded) {
    struct Case { const char16_t* driver; const char16_t* module; bool modulePresent; int result; bool usable; long routed; };
    // The result and the usable flag are separate: rows two and three return 0 yet leave a working
    // object. In the last row the missing driver name is noticed before the module matters, so the
    // item call gives 2 and not 13.
    const Case cases[] = {
        {u"KV470", u"C:\\drv\\Vantry64.dll", true, 1, true, 0},
        {u"KV470", u"", true, 0, true, 13},
        {u"KV470", u"C:\\drv\\Vantry64.dll", false, 0, true, 13},
        {u"", u"C:\\drv\\Vantry64.dll", true, 0, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "driver " << (*c.driver ? "given" : "empty") << ", module "
                                        << (*c.module ? (c.modulePresent ? "loads" : "fails") : "none"));
        MemoryModelHost host;
        // Has to be set before Init, which tries to load the module.
        host.service.present = c.modulePresent;
        CReg reg(host);
        EXPECT_EQ(reg.Init(u"KV470", c.driver, u"", c.module), c.result);
        EXPECT_EQ(reg.IsInitialised(), c.usable);
        EXPECT_EQ(reg.HasRegistryService(), c.result == 1);
        EXPECT_EQ(reg.SetItemDword(109, 3), c.routed) << "a key under the driver key";
        if (c.usable) {
            EXPECT_EQ(reg.SetItemDword(142, 3), 0) << "the bidirectional library's keys stay direct";
        }
    }
    MemoryModelHost host;
    CReg reg(host);
    ASSERT_EQ(reg.Init(u"KV470", u"KV470", u"", u"C:\\drv\\Vantry64.dll"), 1);
    // Init starts the binding afresh instead of adding to it, so a caller that initialises again
    // must pass the module path again to keep routed keys working.
    EXPECT_EQ(reg.Init(u"KV470", u"KV470"), 0) << "a second Init without a module";
    EXPECT_FALSE(reg.HasRegistryService()) << "drops the module it had";
}

// OpenKey opens directly with read access; selector 189 falls back to the key under the maker's
// tree whose name matches the caller's word for word.
TEST(Registry, OpenKeyEnumKeyAndCloseKey) {
    MemoryModelHost host;
    // Only leaf values are written; the parent KV470 Series exists because it has sub-keys. Fonts
    // is put in before Album on purpose for the enumeration check further down.
    host.PutRegString(RegRoot::LocalMachine, u"SOFTWARE\\Norda\\KV470 Series\\Fonts", u"", u"x");
    host.PutRegString(RegRoot::LocalMachine, u"SOFTWARE\\Norda\\KV470 Series\\Album", u"", u"x");
    host.PutRegString(RegRoot::LocalMachine, u"SOFTWARE\\Norda\\Alpha", u"", u"x");
    host.PutRegString(RegRoot::LocalMachine, u"SOFTWARE\\Norda\\KV470 RIDOZER\\en", u"Url", u"x");
    host.PutRegString(RegRoot::LocalMachine, u"SOFTWARE\\Norda\\KV470 TS_URL", u"Url", u"x");
    CReg reg(host);
    Text key = u"SOFTWARE\\Norda\\KV470 Series";
    EXPECT_EQ(reg.OpenKey(key, 100), nullptr) << "before Init";
    reg.Init(u"KV470", u"KV470");  // no registry-service module: OpenKey never needs it

    struct Case { const char16_t* key; std::uint16_t selector; bool opens; const char16_t* opened; };
    // Selector 100 takes the text as a full path. Selectors 132 and 133 do not: the only "en"
    // sub-key in this registry is under KV470 RIDOZER, and KV470 TS_URL has none, so "\en" opens
    // with 132 and fails with 133. With 189, KV470 alone fits three keys and yields KV470 RIDOZER,
    // first in name order; adding the word Series picks KV470 Series, despite its position and the
    // unmatched Printer. An unknown selector such as 5 fails even for an existing key.
    const Case cases[] = {
        {u"SOFTWARE\\Norda\\KV470 Series", 100, true, u"SOFTWARE\\Norda\\KV470 Series"},
        {u"SOFTWARE\\Norda\\Missing", 100, false, u"SOFTWARE\\Norda\\Missing"},
        {u"", 100, false, u""},
        {u"\\en", 132, true, u"\\en"},
        {u"", 133, true, u""},
        {u"\\en", 133, false, u"\\en"},
        {u"SOFTWARE\\Norda\\KV470 Series", 189, true, u"SOFTWARE\\Norda\\KV470 Series"},
        {u"SOFTWARE\\Norda\\KV470", 189, true, u"SOFTWARE\\Norda\\KV470 RIDOZER"},
        {u"Series SOFTWARE\\Norda\\KV470 Printer", 189, true, u"SOFTWARE\\Norda\\KV470 Series"},
        {u"software\\norda\\kv470", 189, false, u"software\\norda\\kv470"},
        {u"SOFTWARE\\Norda\\KV471", 189, false, u"SOFTWARE\\Norda\\KV471"},
        {u"SOFTWARE\\Norda\\KV470 Series", 5, false, u"SOFTWARE\\Norda\\KV470 Series"},
    };
    for (const Case& c : cases) {
        // OpenKey may rewrite its argument to the key it found, hence a copy. In the table only
        // the fallback of selector 189 changes it; a failed call leaves the text alone.
        Text k = c.key;
        // The handle goes out of scope at the end of each pass and closes its key then, which is
        // what the count of open keys after the loop relies on.
        auto handle = reg.OpenKey(k, c.selector, RegView::Both);
        EXPECT_EQ(handle != nullptr, c.opens) << c.selector << " " << testing::PrintToString(std::u16string(c.key));
        EXPECT_TRUE(k == c.opened) << c.selector << ": the key text after the call";
    }
    EXPECT_EQ(host.openKeys, 0) << "every key was closed";

    auto handle = reg.OpenKey(key, 100);
    ASSERT_NE(handle, nullptr);
    Text name;
    // Sub-keys come back sorted by name, not in the order they were created: Album is index 0
    // although Fonts was stored first. The end is reported as 0, the same as a null handle.
    ASSERT_EQ(CReg::EnumKey(handle.get(), 0, name), 1);
    EXPECT_TRUE(name == u"Album");
    ASSERT_EQ(CReg::EnumKey(handle.get(), 1, name), 1);
    EXPECT_TRUE(name == u"Fonts");
    EXPECT_EQ(CReg::EnumKey(handle.get(), 2, name), 0) << "no more sub-keys";
    EXPECT_EQ(CReg::EnumKey(nullptr, 0, name), 0);
    // CloseKey also clears the caller's handle, so a second call is harmless and returns 0, and
    // the destructor has nothing left to release.
    EXPECT_EQ(CReg::CloseKey(handle), 1);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(host.openKeys, 0);
    EXPECT_EQ(CReg::CloseKey(handle), 0) << "nothing left to close";
    EXPECT_TRUE(host.service.calls.empty()) << "never through the module";
}

// Driver removal deletes the elevation-policy entry named by the driver's APP1 / APP2 record, then
// the record; nothing to remove is success.
TEST(Registry, DeleteElevationPolicy) {
    const Text policies = u"SOFTWARE\\Microsoft\\Internet Explorer\\Low Rights\\ElevationPolicy";
    const Text driverKey = u"SOFTWARE\\Norda\\PRINTER\\KV470";
    const Text id = u"{6B1A7C2E-0F3D-4E55-9A10-3C2B1D0E4F77}";
    // entryGone and recordGone describe the registry after the call, so entryGone is also true in
    // rows where no entry was created.
    struct Case {
        const char* what; bool policies; const char16_t* record; bool entry; bool entryHasSubKey; bool module;
        int which; int result; bool entryGone; bool recordGone;
    };
    // Only APP1 is ever written, so asking for 2 finds no record, and that counts as success. A
    // record that cannot be read for lack of the module is treated likewise. A missing policies
    // key is success, but an existing one without the named entry gives 0. Whenever deleting the
    // entry fails the record stays, so the name of the entry is not lost. An empty name or one
    // containing a path would address a key other than an entry, and gives 0 with nothing deleted.
    const Case cases[] = {
        {"entry and record removed", true, id.c_str(), true, false, true, 1, 1, true, true},
        {"APP2 is the other record", true, id.c_str(), true, false, true, 2, 1, false, false},
        {"no elevation-policy key", false, id.c_str(), false, false, true, 1, 1, true, false},
        {"no record", true, nullptr, true, false, true, 1, 1, false, false},
        {"record unreachable without the module", true, id.c_str(), true, false, false, 1, 1, false, false},
        {"entry already gone", true, id.c_str(), false, false, true, 1, 0, true, false},
        {"entry with a sub-key", true, id.c_str(), true, true, true, 1, 0, false, false},
        {"a record that is a path", true, u"{x}\\..", true, false, true, 1, 0, false, false},
        {"an empty record", true, u"", true, false, true, 1, 0, false, false},
        {"neither 1 nor 2", true, id.c_str(), true, false, true, 3, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryModelHost host;
        host.service.present = c.module;
        // The neighbouring entry makes the policies key exist independently of the driver's own
        // entry, and later proves that nothing beside the named entry was removed.
        if (c.policies) host.PutRegString(RegRoot::LocalMachine, policies + u"\\{other}", u"AppName", u"x.exe");
        if (c.entry) host.PutRegString(RegRoot::LocalMachine, policies + u"\\" + id, u"AppName", u"util.exe");
        if (c.entryHasSubKey) host.PutRegString(RegRoot::LocalMachine, policies + u"\\" + id + u"\\Sub", u"", u"x");
        if (c.record) host.PutRegString(RegRoot::LocalMachine, driverKey, u"APP1", c.record);
        CReg reg(host);
        // Init is not called here: the module is bound on its own, and DeleteElevationPolicy takes
        // the driver name itself and leaves the object initialised, even in the rows that return
        // 0.
        if (c.module) reg.BindRegistryService(u"C:\\drv\\Vantry64.dll");
        EXPECT_EQ(reg.DeleteElevationPolicy(u"KV470", c.which), c.result);
        EXPECT_TRUE(reg.IsInitialised());
        EXPECT_EQ(!host.RegKeyExists(RegRoot::LocalMachine, RegView::Native, policies + u"\\" + id), c.entryGone);
        if (c.record) {
            EXPECT_EQ(host.registry.count({int(RegRoot::LocalMachine), 1, driverKey, u"APP1"}) == 0, c.recordGone);
        }
        if (c.policies) {
            EXPECT_TRUE(host.RegKeyExists(RegRoot::LocalMachine, RegView::Native, policies + u"\\{other}"))
                << "other entries stay";
        }
    }
}

TEST(Registry, BidirectionalLibraryKeysAreWrittenDirectly) {
    MemoryModelHost host;
    CReg reg(host);
    ASSERT_EQ(reg.Init(u"KV470", u"KV470", u"alice", u"C:\\drv\\Vantry64.dll"), 1);
    struct Case { std::uint16_t item; const char16_t* key; const char16_t* value; RegType type; };
    // Item 125 differs from the others: its key lies under the driver key and ends in the user
    // name given to Init, and such keys go through the module, so this row needs the module loaded
    // above. The empty value name of item 5 is the key's default value.
    const Case cases[] = {
        {135, u"SOFTWARE\\Norda\\RyxPrinter4\\RyxAPI4", u"Path", RegType::String},
        {138, u"SOFTWARE\\Norda\\RyxPrinter4\\SAgent4", u"Path", RegType::String},
        {142, u"SOFTWARE\\Norda\\RyxPrinter4\\SHARE4\\Env", u"StatusNoChkTime", RegType::Dword},
        {125, u"SOFTWARE\\Norda\\PRINTER\\KV470\\alice", u"TempFilePathUser", RegType::String},
        {5, u"SOFTWARE\\Norda\\RyxPrinter4", u"", RegType::String},
    };
    for (const Case& c : cases) {
        const RegItem* item = CReg::FindItem(c.item);
        ASSERT_NE(item, nullptr) << c.item;
        EXPECT_EQ(item->type, c.type) << c.item;
        // SetItem takes raw bytes and a length, and the same four bytes are accepted for the
        // string items as well.
        const std::uint8_t data[4] = {1, 0, 0, 0};
        EXPECT_EQ(reg.SetItem(c.item, data, 4, RegView::Both), 0) << c.item;
        for (int view : {1, 2})
            EXPECT_EQ(host.registry.count({int(RegRoot::LocalMachine), view, c.key, c.value}), 1u) << c.item << " view " << view;
    }
    CReg noUser(host);
    noUser.Init(u"KV470", u"KV470");
    // Without a user name the key path of item 125 cannot be formed, so the write gives 2 instead
    // of landing in the driver key itself.
    EXPECT_EQ(noUser.SetItemDword(125, 1), 2) << "no user: no per-user key";
}

TEST(Registry, KeysUnderTheMakersTreeGoThroughTheRegistryService) {
    MemoryModelHost host;
    CReg reg(host);
    EXPECT_EQ(reg.Init(u"KV470", u"KV470", u"alice"), 0) << "no module loaded";
    ASSERT_TRUE(reg.IsInitialised()) << "usable without it";
    const std::uint8_t data[4] = {1, 0, 0, 0};
    EXPECT_EQ(reg.SetItem(109, data, 4), 13) << "no module: the routed write fails with 13";
    EXPECT_EQ(reg.SetItem(135, data, 4), 0) << "the bidirectional library's keys stay direct";
    EXPECT_EQ(reg.SetItem(120, data, 4), 0) << "HKEY_CURRENT_USER is direct";
    EXPECT_TRUE(host.service.calls.empty());

    ASSERT_EQ(reg.BindRegistryService(u"C:\\drv\\Vantry64.dll"), 1);
    struct Case { std::uint16_t item; bool routed; };
    // Items 135 and 142 also lie under SOFTWARE\Norda, yet they are direct, so the maker's name
    // alone does not decide the routing.
    const Case cases[] = {{109, true}, {105, true}, {125, true}, {113, true}, {135, false}, {142, false}, {120, false}};
    for (const Case& c : cases) {
        // Cleared for each item, so that the count covers exactly one write and one read: 2 calls
        // when routed, 0 when direct.
        host.service.calls.clear();
        EXPECT_EQ(reg.SetItem(c.item, data, 4), 0) << c.item;
        std::vector<std::uint8_t> back;
        EXPECT_EQ(reg.GetItem(c.item, back), 0) << c.item;
        EXPECT_EQ(host.service.calls.size(), c.routed ? 2u : 0u) << c.item;
    }
    EXPECT_TRUE(CReg::IsRoutedToService(RegRoot::LocalMachine, u"software\\norda\\PRINTER\\x")) << "case does not matter";
    EXPECT_FALSE(CReg::IsRoutedToService(RegRoot::LocalMachine, u"SOFTWARE\\Nord")) << "shorter than the prefix";
    EXPECT_FALSE(CReg::IsRoutedToService(RegRoot::CurrentUser, u"SOFTWARE\\Norda\\PRINTER"));
    // A failed bind does not keep the module that was loaded before, so routed items stop working
    // until another bind succeeds.
    host.service.present = false;
    EXPECT_EQ(reg.BindRegistryService(u"C:\\drv\\Vantry64.dll"), 0) << "a module that does not load";
    EXPECT_FALSE(reg.HasRegistryService());
}

TEST(Registry, DeletingItemsAndAModuleWithoutOrdinal13) {
    MemoryModelHost host;
    CReg reg(host);
    ASSERT_EQ(reg.Init(u"KV470", u"KV470", u"", u"C:\\drv\\Vantry64.dll"), 1);
    // Written to both views so that the delete below has something to remove in each.
    ASSERT_EQ(reg.SetItemString(105, u"C:\\data\\", RegView::Both), 0);
    EXPECT_EQ(reg.DeleteItem(105, RegView::Both), 0);
    Text v;
    EXPECT_EQ(reg.GetItemString(105, v), 2) << "deleted";
    // Deleting a value that is not there gives 2, so a caller that wants a repeatable delete has
    // to accept that code.
    EXPECT_EQ(reg.DeleteItem(105), 2) << "nothing left to delete";
    EXPECT_EQ(reg.DeleteItem(109), 2) << "item 109 cannot be deleted";
    EXPECT_EQ(reg.SetItemDword(111, 1, RegView::Both), 0);
    host.service.lacksDeleteValue = true;
    // For a single view the module's failure comes through as 13, the code a routed write gives
    // with no module bound; its equality with the ordinal is not the point. For Both it is folded
    // into 1, here with neither view deleted.
    EXPECT_EQ(reg.DeleteItem(111, RegView::View64), 13) << "the module lacks ordinal 13";
    EXPECT_EQ(reg.DeleteItem(111, RegView::Both), 1);
    std::uint32_t d = 0;
    EXPECT_EQ(reg.GetItemDword(111, d), 0) << "still there";
    ASSERT_EQ(reg.SetItemString(136, u"x"), 0);
    EXPECT_EQ(reg.DeleteItem(136), 0) << "a direct key needs no ordinal 13";
}

TEST(Registry, TheReaderBindsTheBuildsRegistryServiceModule) {
    MemoryModelHost host;
    // No model data file is installed: the information file alone is enough for Init to return 1.
    ASSERT_NO_FATAL_FAILURE(InstallDataSet(host, "TAV470.INI", {}));
    CFlnx flnx(host);
    ASSERT_EQ(flnx.Init(kPrinter, kDriver), 1);
    EXPECT_TRUE(flnx.Registry().HasRegistryService());
#if defined(_WIN32) && !defined(_WIN64)
    EXPECT_TRUE(host.service.path == u"C:\\drv\\Vantry32.dll") << "key 57 in the x86 build";
#else
    EXPECT_TRUE(host.service.path == u"C:\\drv\\Vantry64.dll") << "key 58 in this build";
#endif
    host.service.present = false;
    CFlnx without(host);
    // Unlike CReg::Init, which returns 0 when the module does not load, the reader's Init still
    // returns 1; callers that need routed keys must ask HasRegistryService.
    EXPECT_EQ(without.Init(kPrinter, kDriver), 1) << "usable without the module";
    EXPECT_FALSE(without.Registry().HasRegistryService());
}

// The language manager answers first; the driver-information file is the fallback.
class LanguageManager : public ::testing::Test {
protected:
    // Only the host is prepared, with no reader as a member, because the manager's answers and
    // results have to be set before a reader's Init.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(InstallDataSet(host, "TAV470.INI", {"TAV470.DAT"}));
        host.language.available = true;
        // The build's own key: the x86 build asks for the partner without "64".
        host.language.paths = {{u"UIRESModuleI64", u"C:\\drv\\TaviskresDE.dll"},
                               {u"UIRESModuleI", u"C:\\drv\\TaviskresDE.dll"},
                               {u"HelpFile", u"C:\\drv\\TAV470D.CHM"},
                               {u"CfgFileI", u"C:\\drv\\TAV470D.DAT"}};
        host.language.watermarkFile = u"C:\\drv\\TAVWMD.USER.DAT";
        host.language.region = u"B";
        host.language.languageId = 1031;
        host.language.languageName = u"Deutsch";
    }
    MemoryModelHost host;
};

TEST_F(LanguageManager, AnswersFirstAndTheFileIsTheFallback) {
    CFlnx flnx(host);
    ASSERT_EQ(flnx.Init(kPrinter, kDriver, true), 1);
    ASSERT_TRUE(flnx.HasLanguageManager());
    EXPECT_TRUE(host.language.calls[0] == u"init KV470|C:\\drv\\TAV470.INI|KV470");
    Text v;
    ASSERT_EQ(flnx.GetUIResourceModulePath(v), 1);
    EXPECT_TRUE(v == u"C:\\drv\\TaviskresDE.dll");
    ASSERT_EQ(flnx.GetLocalizedHelpFilePath(v), 1);
    EXPECT_TRUE(v == u"C:\\drv\\TAV470D.CHM");
    // The manager has no path for this module, so the request falls through to the file. The
    // fallback works per request and does not switch the manager off.
    ASSERT_EQ(flnx.GetUIResPTModule(v), 1);
    EXPECT_TRUE(v == u"C:\\drv\\Taviskres32.dll") << "the manager has no answer: keys 61/62";
    ASSERT_EQ(flnx.GetHelpFilePath(v), 1);
    EXPECT_TRUE(v == u"C:\\drv\\TAV470E.CHM") << "operation 4 asks the file only";
    ASSERT_EQ(flnx.GetModelDataFilePath(v), 1);
    EXPECT_TRUE(v == u"C:\\drv\\TAV470D.DAT") << "LMWGetLibraryPath2 for CfgFileI";
    // The manager names C:\drv\TAVWMD.USER.DAT, but only the file name is used; the directory is
    // replaced by the data-files folder.
    ASSERT_EQ(flnx.GetWatermarkFilePath(v), 1);
    EXPECT_TRUE(v == u"C:\\ProgramData\\Norda\\KV470\\TAVWMD.USER.DAT") << "information kind 4, in the data-files folder";
    // The file's own region is W, code 2, so 5 can only come from the manager's letter.
    EXPECT_EQ(flnx.GetRegion(), 5) << "region letter B of the manager";

    std::uint16_t id = 0;
    char16_t name[16] = {};
    int a = 0, b = 0;
    EXPECT_EQ(flnx.GetLanguageInformation(&a, &b, &id, name, 16), kHrOk);
    EXPECT_EQ(id, 1031);
    EXPECT_TRUE(Text(name) == u"Deutsch");
    // A null output pointer is refused with an argument error even though the manager could
    // answer.
    EXPECT_EQ(flnx.GetLanguageInformation(nullptr, &b, &id, name, 16), kHrInvalidArg);
}

// The manager's failures are HRESULTs with the severity bit set: negative in every build, so a
// manager whose initialisation fails is dropped for the file, and a failed request is passed on
// without writing the answer.
TEST_F(LanguageManager, FailuresAreSeenInEveryBuild) {
    struct Case { const char* name; long hr; };
    const Case failures[] = {{"E_FAIL", kHrFail}, {"E_INVALIDARG", kHrInvalidArg}, {"E_OUTOFMEMORY", kHrOutOfMemory}};
    for (const Case& c : failures) {
        SCOPED_TRACE(c.name);
        // Where long has 64 bits, the E_FAIL pattern 0x80004005 without sign extension would be
        // the positive 2147500037, and a test for hr < 0 would take the failure for success.
        EXPECT_LT(c.hr, 0) << "a failure HRESULT is negative";

        host.language.initResult = c.hr;
        // Requests would succeed, so a fallback to the file below can only be due to the failed
        // initialisation.
        host.language.requestResult = kHrOk;
        CFlnx failedInit(host);
        ASSERT_EQ(failedInit.Init(kPrinter, kDriver, true), 1);
        EXPECT_FALSE(failedInit.HasLanguageManager()) << "a manager whose initialisation failed is not kept";
        Text v;
        ASSERT_EQ(failedInit.GetUIResourceModulePath(v), 1);
        EXPECT_TRUE(v == u"C:\\drv\\Taviskres32.dll") << "the file answers";

        host.language.initResult = kHrOk;
        host.language.requestResult = c.hr;
        CFlnx failedRequest(host);
        ASSERT_EQ(failedRequest.Init(kPrinter, kDriver, true), 1);
        ASSERT_TRUE(failedRequest.HasLanguageManager());
        // The marker values show whether the call wrote anything: they must still be there after a
        // failed request.
        std::uint16_t id = 0xABCD;
        char16_t name[8] = {u'x', 0};
        int a = 0, b = 0;
        EXPECT_EQ(failedRequest.GetLanguageInformation(&a, &b, &id, name, 8), c.hr);
        EXPECT_EQ(id, 0xABCD) << "nothing written on failure";
        EXPECT_TRUE(Text(name) == u"x");
    }
    // S_FALSE is 1, so the check has to be for a negative value; comparing with zero would drop a
    // working manager.
    host.language.initResult = kHrFalse;
    host.language.requestResult = kHrOk;
    CFlnx kept(host);
    ASSERT_EQ(kept.Init(kPrinter, kDriver, true), 1);
    EXPECT_TRUE(kept.HasLanguageManager()) << "S_FALSE is a success";
}

TEST_F(LanguageManager, RegionLettersAndAModelFileOutsideTheDriverDirectory) {
    struct Case { const char16_t* letter; int region; };
    const Case cases[] = {{u"A", 1}, {u"W", 2}, {u"J", 3}, {u"P", 4}, {u"L", 5}, {u"B", 5}, {u"a", 0}, {u"WW", 0}};
    for (const Case& c : cases) {
        // Set before a new reader is initialised, so each letter is seen by a manager started with
        // it. The letter rules are those of the file's Region key.
        host.language.region = c.letter;
        CFlnx flnx(host);
        flnx.Init(kPrinter, kDriver, true);
        EXPECT_EQ(flnx.GetRegion(), c.region) << std::string(Text(c.letter).begin(), Text(c.letter).end());
    }
    // The path restriction on the registry redirection applies to the manager's answer as well: a
    // file elsewhere is passed over and the name in the information file is used.
    host.language.paths[u"CfgFileI"] = u"C:\\elsewhere\\TAV470.DAT";
    CFlnx flnx(host);
    flnx.Init(kPrinter, kDriver, true);
    Text v;
    ASSERT_EQ(flnx.GetModelDataFilePath(v), 1);
    EXPECT_TRUE(v == u"C:\\drv\\TAV470.DAT") << "only a file inside the driver directory is taken";
}

TEST_F(LanguageManager, WithoutAManagerTheFileAnswers) {
    CFlnx flnx(host);
    // The manager is available in this fixture; the false argument alone keeps it out, and no call
    // to it may be recorded.
    ASSERT_EQ(flnx.Init(kPrinter, kDriver, false), 1);
    EXPECT_FALSE(flnx.HasLanguageManager());
    Text v;
    ASSERT_EQ(flnx.GetUIResourceModulePath(v), 1);
    EXPECT_TRUE(v == u"C:\\drv\\Taviskres32.dll");
    EXPECT_EQ(flnx.GetRegion(), 2) << "Region Setting of the file: W";
    std::uint16_t id = 0;
    char16_t name[4];
    int a = 0;
    EXPECT_EQ(flnx.GetLanguageInformation(&a, &a, &id, name, 4), kHrFail) << "no fallback for request 3";
    EXPECT_TRUE(host.language.calls.empty());

    // The caller's handle of the queue reaches the manager; without one the manager holds none.
    int queue = 0;
    // The address of a local variable serves as an opaque handle; only its identity is compared,
    // so the manager must receive the caller's pointer unchanged.
    CFlnx withHandle(host);
    ASSERT_EQ(withHandle.Init(kPrinter, kDriver, true, &queue), 1);
    ASSERT_TRUE(withHandle.HasLanguageManager());
    EXPECT_TRUE(withHandle.LanguageManager()->HoldsPrinter());
    EXPECT_EQ(host.language.printerHandle, &queue);
    CFlnx withoutHandle(host);
    ASSERT_EQ(withoutHandle.Init(kPrinter, kDriver, true), 1);
    EXPECT_FALSE(withoutHandle.LanguageManager()->HoldsPrinter());

    // Has to come after the checks above, since it changes the shared host for readers initialised
    // from here on.
    host.language.available = false;
    CFlnx unavailable(host);
    EXPECT_EQ(unavailable.Init(kPrinter, kDriver, true), 1) << "1 also when no manager can be made";
    EXPECT_FALSE(unavailable.HasLanguageManager());
}

}  // namespace
}  // namespace kv::modeldata::test
