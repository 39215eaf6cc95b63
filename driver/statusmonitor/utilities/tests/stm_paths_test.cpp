// The driver key's values, the profile file, the module and server paths and the language
// section, over a Wine queue whose driver's model data file enters the driver key.
#include "driver/statusmonitor/utilities/StmPaths.h"
#include "layers/driverinstall/driver_install.h"

#include "driver/statusmonitor/utilities/DatReader.h"
#include "driver/statusmonitor/utilities/Lmw.h"
#include "driver/statusmonitor/utilities/YotLoader.h"
#include "driver/statusmonitor/utilities/tests/test_driver.h"
#include "layers/driverinstall/module_names.h"
#include "layers/settingstap/settings_tap_install.h"
#include "layers/printer/emu_queue.h"
#include "tools/kit/RunDrivers.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// The driver package's files beside its driver-information file, the status monitor's among them.
const std::vector<std::wstring> kDriverPackage{L"TAV470.DAT",   L"TAV470P.TXT",  L"TAV470E.DAT",
                                               L"KV470STD.ICC", L"KV470STM.DAT", L"KV470STM.INI"};

using stmtest::DriverFolder;
using stmtest::Write;

const std::wstring kPid = std::to_wstring(GetCurrentProcessId());
const std::wstring kDriver = L"KV470 Paths " + kPid;
const std::string kDriverA(kDriver.begin(), kDriver.end());
const std::string kPidA(kPid.begin(), kPid.end());
constexpr wchar_t kModel[] = L"KV470";

class StmPaths : public testing::Test {
protected:
    static void SetUpTestSuite() {
        CreateDirectoryW(DriverFolder().c_str(), nullptr);
        s_vif = DriverFolder() + L"\\KV470P_" + kPid + L".INF";
        WriteVif("");
        kv::kit::DeleteDriversOfEndedRuns(L"KV470 Paths");
        ASSERT_TRUE(stmtest::InstallDriver(kDriver, s_vif));
        s_installed = std::make_unique<kv::kit::RunDriver>(kDriver);
        s_queue = std::make_unique<kv470emu::EmuQueue>(L"KV470 paths " + kPid, L"", kDriver);
        ASSERT_TRUE(s_queue->Ok());
        s_folder = CDatReader::GetDriverDirectory(s_queue->Name().c_str()).c_str();
        ASSERT_FALSE(s_folder.empty());
        WriteModelData(true);
        Write(s_folder + L"\\KV470P_" + kPid + L".INI",
              "[KV470]\r\nPrnDll=Tellvane.dll\r\nBmpDll=Fennick.dll\r\n"
              "[Language]\r\nJPN=11,1\r\nENG=9,1\r\n"
              "[JPN]\r\nResDll=KV470P_" + kPidA + "_JPN.dll\r\nTSS000=1\r\nVifHelpFile=HelpFile\r\n[ENG]\r\nResDll=KV470P_" + kPidA +
                  "_ENG.dll\r\nTSS000=0\r\nVifHelpFile=HelpFile\r\n");
        Write(s_folder + L"\\KV470P_" + kPid + L"_ENG.dll", "x");
    }
    static void TearDownTestSuite() {
        s_queue.reset();
        s_installed.reset();   // the driver goes after its queue
        for (const wchar_t* tail : {L".DAT", L".INI", L"_ENG.dll", L"_JPN.dll"})
            DeleteFileW((s_folder + L"\\KV470P_" + kPid + tail).c_str());
    }
    // The driver key with or without "Profile" (then the profile key names the file).
    static void WriteModelData(bool withProfile) {
        std::string dat = "[Install]\r\nREGPATH = DRV, \"HKEY_LOCAL_MACHINE\\Software\\Norda\\Ulvex\\Driver\\" + kDriverA +
                          "\"\r\nREGPATH = PRF, \"HKEY_LOCAL_MACHINE\\Software\\Norda\\Ulvex\\Profile\"\r\n"
                          "REGENTER = DRV, \"InstallPath\", DRIVERDIR+\"\\\"\r\n"
                          "REGENTER = DRV, \"STMSRV_NAME\", \"KV470Srv.exe\"\r\n"
                          "REGENTER = DRV, \"RYXAPI_VERSION\", 3\r\n"
                          "REGENTER = PRF, \"KV470\", DRIVERDIR+\"\\KV470P_" + kPidA + ".INI\"\r\n";
        if (withProfile) dat += "REGENTER = DRV, \"Profile\", DRIVERDIR+\"\\KV470P_" + kPidA + ".INI\"\r\n";
        Write(s_folder + L"\\KV470P_" + kPid + L".DAT", dat);
    }
    static std::wstring Printer() { return s_queue->Name(); }
    // The driver-information file, with these further lines.
    static void WriteVif(const std::string& more) {
        Write(s_vif, "[User Mode Printer Driver Information]\r\nSADatI=KV470P_" + kPidA + ".DAT\r\n" + more);
    }

    static inline std::unique_ptr<kv::kit::RunDriver> s_installed;
    static inline std::unique_ptr<kv470emu::EmuQueue> s_queue;
    static inline std::wstring s_folder, s_vif;
};

TEST_F(StmPaths, InstallFolderAndDriverKeyValues) {
    wchar_t out[kStmPathChars];
    // Entered with a trailing backslash; given with exactly one, by printer and by driver.
    ASSERT_TRUE(GetInstallPath(out, kDriver.c_str(), kModel, Printer().c_str()));
    EXPECT_EQ(std::wstring(out), s_folder + L"\\");
    ASSERT_TRUE(GetInstallPath(out, kDriver.c_str(), kModel, nullptr));
    EXPECT_EQ(std::wstring(out), s_folder + L"\\");
    EXPECT_FALSE(GetInstallPath(out, kDriver.c_str(), L"", Printer().c_str()));
    EXPECT_EQ(out[0], 0);
    EXPECT_FALSE(GetInstallPath(out, L"", kModel, Printer().c_str()));
    ASSERT_TRUE(GetDriverKeyString(out, L"STMSRV_NAME", kDriver.c_str(), kModel, nullptr));
    EXPECT_STREQ(out, L"KV470Srv.exe");
    EXPECT_FALSE(GetDriverKeyString(out, L"Missing", kDriver.c_str(), kModel, nullptr));
    EXPECT_EQ(GetRyxApiVersion(kDriver.c_str(), nullptr), 3u);
    EXPECT_EQ(GetRyxApiVersion(nullptr, Printer().c_str()), 3u);  // the printer's driver
    EXPECT_EQ(GetRyxApiVersion(L"No Such Driver", nullptr), 0u);
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(Printer().c_str()), &h, nullptr));
    EXPECT_TRUE(GetInstallPathByHandle(h, out, kDriver.c_str(), kModel, Printer().c_str()));
    EXPECT_EQ(GetRyxApiVersionByHandle(h, kDriver.c_str(), Printer().c_str()), 3u);
    ClosePrinter(h);
}

TEST_F(StmPaths, ProfileModulesAndServers) {
    const std::wstring profile = s_folder + L"\\KV470P_" + kPid + L".INI";
    wchar_t out[kStmPathChars];
    ASSERT_TRUE(GetProfilePath(out, kDriver.c_str(), kModel, Printer().c_str()));
    EXPECT_EQ(std::wstring(out), profile);
    // Without "Profile" in the driver key: through the profile key.
    WriteModelData(false);
    ASSERT_TRUE(GetProfilePath(out, kDriver.c_str(), kModel, Printer().c_str()));
    EXPECT_EQ(std::wstring(out), profile);
    WriteModelData(true);
    ASSERT_TRUE(GetBmpDllPath(out, kStmPathChars, kDriver.c_str(), kModel, nullptr));
    EXPECT_EQ(std::wstring(out), s_folder + L"\\Fennick.dll");
    ASSERT_TRUE(GetPrnDllPath(out, kStmPathChars, kDriver.c_str(), kModel, nullptr));
    EXPECT_EQ(std::wstring(out), s_folder + L"\\Tellvane.dll");
    EXPECT_FALSE(GetPrnDllPath(out, 5, kDriver.c_str(), kModel, nullptr));  // does not fit
    EXPECT_FALSE(GetBmpDllPath(out, kStmPathChars, kDriver.c_str(), L"KV999", nullptr));  // no such model section
    ASSERT_TRUE(GetStmServerPath(out, kDriver.c_str(), kModel, nullptr));
    EXPECT_EQ(std::wstring(out), s_folder + L"\\KV470Srv.exe");
    EXPECT_FALSE(GetRyxServerPath(out, kDriver.c_str(), kModel, nullptr));
    // An existing file named by a value wins; else the default name in the install folder.
    ASSERT_TRUE(GetDriverFilePath(out, L"Profile", L"", kDriver.c_str(), kModel, nullptr));
    EXPECT_EQ(std::wstring(out), profile);
    const std::wstring defaultName = L"KV470P_" + kPid + L"_ENG.dll";
    ASSERT_TRUE(GetDriverFilePath(out, L"STMSRV_NAME", defaultName.c_str(), kDriver.c_str(), kModel, nullptr));
    EXPECT_EQ(std::wstring(out), s_folder + L"\\" + defaultName);
    EXPECT_FALSE(GetDriverFilePath(out, L"STMSRV_NAME", L"absent.dll", kDriver.c_str(), kModel, nullptr));
}

TEST_F(StmPaths, LanguageSectionsAndTheUiResourceModule) {
    const std::wstring profile = s_folder + L"\\KV470P_" + kPid + L".INI";
    wchar_t section[16];
    DWORD size = 16;
    // Japanese is asked, its module is missing: the English entry.
    ASSERT_EQ(GetLanguageResDllFor(0x0411, section, &size, profile.c_str()), 0);
    EXPECT_STREQ(section, L"ENG");
    Write(s_folder + L"\\KV470P_" + kPid + L"_JPN.dll", "x");
    ASSERT_EQ(GetLanguageResDllFor(0x0411, section, &size, profile.c_str()), 0);
    EXPECT_STREQ(section, L"JPN");
    DeleteFileW((s_folder + L"\\KV470P_" + kPid + L"_JPN.dll").c_str());
    size = 2;
    EXPECT_EQ(GetLanguageResDllFor(0x0409, section, &size, profile.c_str()), -4);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(GetLanguageResDllFor(0x0409, section, nullptr, profile.c_str()), -1);
    EXPECT_EQ(GetLanguageResDllFor(0x0409, section, &size, L""), -1);
    // The user's language is not Japanese here, or its module is missing: English.
    wchar_t value[64];
    DWORD bytes = sizeof(value);
    ASSERT_EQ(ReadLanguageResDll(value, &bytes, profile.c_str()), 0);
    EXPECT_EQ(std::wstring(value), L"KV470P_" + kPid + L"_ENG.dll");
    bytes = sizeof(value);
    ASSERT_EQ(ReadLanguageValue(L"TSS000", value, &bytes, profile.c_str()), 0);
    EXPECT_STREQ(value, L"0");
    bytes = sizeof(value);
    EXPECT_EQ(ReadLanguageValue(L"Absent", value, &bytes, profile.c_str()), -1);
    bytes = 4;
    EXPECT_EQ(ReadLanguageResDll(value, &bytes, profile.c_str()), -1);  // does not fit
    wchar_t out[kStmPathChars];
    CMultiLangCtrl multi(Printer().c_str(), kDriver.c_str(), kModel);
    EXPECT_FALSE(multi.IsLoaded());  // no LMWModuleI
    ASSERT_TRUE(multi.GetUiResourcePath(out, kStmPathChars, kDriver.c_str(), kModel, Printer().c_str()));
    EXPECT_EQ(std::wstring(out), s_folder + L"\\KV470P_" + kPid + L"_ENG.dll");
    EXPECT_FALSE(multi.GetUiResourcePath(out, kStmPathChars, kDriver.c_str(), L"", Printer().c_str()));
}

TEST_F(StmPaths, TheModuleInformationModuleAnswersForThePrinter) {
    ASSERT_TRUE(stmtest::CopyBesideProgram(L"Tavlmw.dll", s_folder));
    WriteVif("LMWModuleI=Tavlmw.dll\r\nUlvexUIRESModuleI=KV470P_" + kPidA + ".INI\r\nHelpFile=KV470.chm\r\n"
             "[LanguageModule]\r\nLanguages=1033\r\nDefault=1033\r\n[LanguageModule.1033]\r\nRegion=EU\r\n");
    {
        CMultiLangCtrl multi(Printer().c_str(), kDriver.c_str(), kModel);
        ASSERT_TRUE(multi.IsLoaded());
        wchar_t out[kStmPathChars];
        ASSERT_TRUE(multi.GetUiResourcePath(out, kStmPathChars, kDriver.c_str(), kModel, Printer().c_str()));
        EXPECT_EQ(std::wstring(out), s_folder + L"\\KV470P_" + kPid + L".INI");
        DWORD size = kStmPathChars;
        ASSERT_TRUE(multi.GetHelpPath(L"HelpFile", out, &size));
        EXPECT_EQ(std::wstring(out), s_folder + L"\\KV470.chm");
        size = kStmPathChars;
        EXPECT_FALSE(multi.GetHelpPath(L"NoSuchKey", out, &size));
        wchar_t region[16] = {};
        size = 2;  // too small: the needed size comes back
        EXPECT_EQ(multi.GetREGION(region, &size), -6);
        size = sizeof(region);
        ASSERT_EQ(multi.GetREGION(region, &size), 1);
        EXPECT_STREQ(region, L"EU");
    }
    // A module naming a missing resource module: the profile's language section.
    WriteVif("LMWModuleI=Tavlmw.dll\r\nUlvexUIRESModuleI=Missing.dll\r\n[LanguageModule]\r\nLanguages=1033\r\nDefault=1033\r\n");
    {
        CMultiLangCtrl multi(Printer().c_str(), kDriver.c_str(), kModel);
        EXPECT_TRUE(multi.IsLoaded());
        wchar_t out[kStmPathChars];
        ASSERT_TRUE(multi.GetUiResourcePath(out, kStmPathChars, kDriver.c_str(), kModel, Printer().c_str()));
        EXPECT_EQ(std::wstring(out), s_folder + L"\\KV470P_" + kPid + L"_ENG.dll");
    }
    WriteVif("");
    DeleteFileW((s_folder + L"\\Tavlmw.dll").c_str());
}

TEST_F(StmPaths, TheModuleInformationModuleGivesTheWebAddresses) {
    // The ordering key's addresses, the language's own sub-key first, through the module the
    // driver asks in its own form: the status monitor's size question, then the address as text.
    ASSERT_TRUE(stmtest::CopyBesideProgram(L"Tavlmw.dll", s_folder));
    WriteVif("LMWModuleI=Tavlmw.dll\r\n[LanguageModule]\r\nLanguages=1033\r\nDefault=1033\r\n");
    const std::wstring key = L"SOFTWARE\\Norda\\" + kDriver + L" IO_URL";
    HKEY h = nullptr, language = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegCreateKeyExW(h, L"1033", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &language, nullptr), ERROR_SUCCESS);
    auto set = [](HKEY k, const wchar_t* name, const std::wstring& value) {
        RegSetValueExW(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    };
    set(h, L"INK_OrderURL", L"https://example.invalid/order");
    set(language, L"INK_OrderURL", L"https://example.invalid/en/order");
    set(h, L"TSupportURL", L"https://example.invalid/support");
    RegCloseKey(language);
    RegCloseKey(h);
    {
        CMultiLangCtrl multi(Printer().c_str(), kDriver.c_str(), kModel);
        ASSERT_TRUE(multi.IsLoaded());
        // The qualifier as the ordering code writes it.
        const std::wstring qualifier = L"software\\Norda\\" + kDriver + L" IO_URL";
        wchar_t url[260] = {};
        DWORD size = 260;
        ASSERT_TRUE(multi.GetUrl(qualifier.c_str(), L"INK_OrderURL", url, &size));
        EXPECT_STREQ(url, L"https://example.invalid/en/order");
        EXPECT_EQ(size, std::wcslen(url) + 1);
        size = 260;
        ASSERT_TRUE(multi.GetUrl(qualifier.c_str(), L"TSupportURL", url, &size));
        EXPECT_STREQ(url, L"https://example.invalid/support") << "the key's own value without the language's";
        size = 260;
        EXPECT_FALSE(multi.GetUrl(qualifier.c_str(), L"INK_MailURL", url, &size)) << "no such value";
        size = 10;  // too small for the address
        EXPECT_FALSE(multi.GetUrl(qualifier.c_str(), L"INK_OrderURL", url, &size));
    }
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, key.c_str());
    WriteVif("");
    DeleteFileW((s_folder + L"\\Tavlmw.dll").c_str());
}

// The folder of the test program (ending in a backslash) and the driver's modules built there.
std::wstring ProgramFolder() {
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    const std::wstring path(program);
    return path.substr(0, path.rfind(L'\\') + 1);
}
std::wstring DosPath(const char* unixPath) {
    std::wstring p = L"Z:";
    for (const char* c = unixPath; *c; ++c) p.push_back(*c == '/' ? L'\\' : static_cast<wchar_t>(*c));
    return p;
}
constexpr const wchar_t* kConfigModule = kv::layers::modules::kTavisk;
constexpr const wchar_t* kSettingsModule = kv::layers::modules::kQyset;

// A queue of the KV470 driver installed from its data set as the driver package ships it: its
// driver-information file, model data, preset list and the status monitor's model data file and
// profile, under the driver's own name (the name the status monitor's data names); the driver's
// settings module (QYSET64 / QYSET32) in the "3" folder of the driver directory where the status
// module loads it, the configuration module it forwards to, the UI resource module (the media
// names) and the common utility module (the custom-media lookup). No installation's module list
// is there: the custom-media store cannot name its caches.
class StmSettingsModule : public StmPaths {
protected:
    static void SetUpTestSuite() {
        StmPaths::SetUpTestSuite();
        if (HasFatalFailure()) return;
        s_kv470 = std::make_unique<kv::layers::DriverInstall>(
            L"KV470 stm media " + kPid, kKv470Driver, DosPath(KV_DRIVERDATA_DIR), ProgramFolder() + kConfigModule,
            L"TAV470.INI", kDriverPackage);
        ASSERT_TRUE(s_kv470->Ok()) << stmtest::Narrow(s_kv470->Error());
        ASSERT_TRUE(s_kv470->InstallSettingsApi(ProgramFolder() + kSettingsModule));
        for (const wchar_t* module : {L"Taviskres32.dll", L"Oakridge.dll"})
            ASSERT_TRUE(kv::layers::InstallFile(ProgramFolder() + module, s_kv470->DriverFolder() + module)) << "no " << stmtest::Narrow(module);
    }
    static void TearDownTestSuite() {
        const std::wstring driver = s_kv470 ? s_kv470->DriverName() : std::wstring();
        s_kv470.reset();
        if (!driver.empty()) DeletePrinterDriverW(nullptr, nullptr, const_cast<LPWSTR>(driver.c_str()));
        StmPaths::TearDownTestSuite();
    }
    static std::wstring Kv470Queue() { return s_kv470->QueueName(); }
    static constexpr const wchar_t* kKv470Driver = L"Quintara KV470";

    static inline std::unique_ptr<kv::layers::DriverInstall> s_kv470;
};

// The settings-API tap in the settings module's place for a case, with its log and failures.
class SettingsTap {
public:
    SettingsTap()
        : m_install(CYotLoader::ModulePath().c_str(), ProgramFolder(), kSettingsModule) {
        if (!m_install.Ok()) return;
        m_module = LoadLibraryW(m_install.Path().c_str());
        if (m_module != nullptr && Control<PFN_SettingsTapReset>("SettingsTapReset") == nullptr) {
            FreeLibrary(m_module);
            m_module = nullptr;
        }
        if (m_module != nullptr) Control<PFN_SettingsTapReset>("SettingsTapReset")();
    }
    ~SettingsTap() {
        if (m_module != nullptr) FreeLibrary(m_module);
    }
    bool Ok() const { return m_module != nullptr; }
    template <class Fn>
    Fn Control(const char* name) const {
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(m_module, name)));
    }
    std::vector<std::string> Calls() const {
        std::vector<std::string> calls;
        const int count = Control<PFN_SettingsTapCallCount>("SettingsTapCallCount")();
        for (int i = 0; i < count; ++i) {
            char line[256] = {};
            Control<PFN_SettingsTapGetCall>("SettingsTapGetCall")(i, line, sizeof(line));
            calls.emplace_back(line);
        }
        return calls;
    }
    void Reset() const { Control<PFN_SettingsTapReset>("SettingsTapReset")(); }
    void Fail(const char* function, int32_t code) const { Control<PFN_SettingsTapFail>("SettingsTapFail")(function, code, 1); }

private:
    kv::layers::SettingsTapInstall m_install;
    HMODULE m_module = nullptr;
};

TEST_F(StmSettingsModule, TheSettingsInterfaceNamesADriverMediaId) {
    // The driver's own names of its media, from the UI resource module: the custom-media store,
    // which cannot name its caches here, knows none of them and is no failure.
    {
        CYotLoader loader;
        ASSERT_TRUE(loader.IsUsable());
        const struct {
            int32_t media;
            const wchar_t* name;
        } cases[] = {{700, L"Premium Glossy Photo Paper"}, {701, L"Premium Semigloss Photo Paper"},
                     {702, L"Fine Art Matte Paper"}, {799, L""} /* no media of the KV470 */};
        for (const auto& c : cases)
            EXPECT_EQ(std::wstring(loader.GetMediaName(Kv470Queue().c_str(), c.media).c_str()), c.name) << c.media;
        EXPECT_TRUE(loader.GetMediaName(L"", 700).IsEmpty());
        // A queue of another driver: the settings module cannot bind it.
        EXPECT_TRUE(loader.GetMediaName(Printer().c_str(), 700).IsEmpty());
    }
    // The media byte of a reply becomes the driver's id through the utility library's
    // conversion, then its name.
    auto toDriverId = [](int media, int* out) {
        *out = media == 50 ? 702 : 0;
        return media == 50 ? 0 : -1;
    };
    EXPECT_EQ(std::wstring(GetDriverMediaNameByYot(Kv470Queue().c_str(), 50, toDriverId).c_str()), L"Fine Art Matte Paper");
    EXPECT_TRUE(GetDriverMediaNameByYot(Kv470Queue().c_str(), 51, toDriverId).IsEmpty());
    // Without a utility library in the driver-information file, or one that is missing: no name.
    WriteVif("");
    EXPECT_TRUE(GetDriverMediaNameByYot(Printer().c_str(), 50).IsEmpty());
    WriteVif("ZULCommonUtility=KV470P_missing.dll\r\n");
    EXPECT_TRUE(GetDriverMediaNameByYot(Printer().c_str(), 50).IsEmpty());
    WriteVif("");
}

TEST_F(StmSettingsModule, TheLoadersCallsAndFailuresThroughTheTap) {
    SettingsTap tap;
    ASSERT_TRUE(tap.Ok()) << "cannot put the settings tap in the settings module's place";
    const std::string queue = stmtest::Narrow(Kv470Queue());
    {
        CYotLoader loader;
        ASSERT_TRUE(loader.IsUsable());
        EXPECT_EQ(std::wstring(loader.GetMediaName(Kv470Queue().c_str(), 701).c_str()), L"Premium Semigloss Photo Paper");
        tap.Fail("YOTPreset_PrinterSpecifiesW", 10);
        EXPECT_TRUE(loader.GetMediaName(Kv470Queue().c_str(), 701).IsEmpty());
        tap.Fail("YOT_GetStringW", 10);
        EXPECT_TRUE(loader.GetMediaName(Kv470Queue().c_str(), 701).IsEmpty());
    }
    const std::vector<std::string> expected = {
        "YOTPreset_CreateInstance 100 -> 0",      "YOTPreset_PrinterSpecifiesW " + queue + " -> 0",
        "YOT_GetStringW 3 701 -> 0",              "YOTPreset_PrinterSpecifiesW " + queue + " -> 10",
        "YOTPreset_PrinterSpecifiesW " + queue + " -> 0", "YOT_GetStringW 3 701 -> 10",
        "YOT_DisposeInstance"};
    EXPECT_EQ(tap.Calls(), expected);

    // An instance that cannot be made leaves the loader unusable; its empty record is still
    // handed to the dispose before the module goes.
    tap.Reset();
    tap.Fail("YOTPreset_CreateInstance", 4);
    {
        CYotLoader loader;
        EXPECT_FALSE(loader.IsUsable());
        EXPECT_TRUE(loader.GetMediaName(Kv470Queue().c_str(), 701).IsEmpty());
    }
    EXPECT_EQ(tap.Calls(), (std::vector<std::string>{"YOTPreset_CreateInstance 100 -> 4", "YOT_DisposeInstance"}));
}

// The driver's own driver-information file names the status monitor's model data file, whose
// template gives the status module, for a queue of the driver, its install folder, the
// bidirectional library, the model and the model's profile with the status and table modules.
TEST_F(StmSettingsModule, TheDriversOwnFilesGiveTheStatusModuleItsLibraryAndModel) {
    const std::wstring folder = s_kv470->DriverFolder();  // ends in a backslash
    CDatReader reader;
    CStmString vif, dat;
    ASSERT_TRUE(reader.GetVifPathByPrinter(Kv470Queue().c_str(), vif));
    EXPECT_EQ(std::wstring(vif.c_str()), folder + L"TAV470.INI");
    ASSERT_TRUE(reader.GetDatFilePath(Kv470Queue().c_str(), dat));
    EXPECT_EQ(std::wstring(dat.c_str()), folder + L"KV470STM.DAT");
    EXPECT_NE(GetFileAttributesW(dat.c_str()), INVALID_FILE_ATTRIBUTES) << "the file it names is there";
    const std::wstring statusModule = kv::layers::modules::kTellvane, tableModule = kv::layers::modules::kFennick;
    const std::wstring queue = Kv470Queue();
    const wchar_t* const printer = queue.c_str();
    wchar_t out[kStmPathChars];
    ASSERT_TRUE(GetDriverKeyString(out, L"RYXAPI32", kKv470Driver, kModel, printer));
    EXPECT_STREQ(out, L"KV470RYX.dll");
    ASSERT_TRUE(GetDriverKeyString(out, L"ModelID", kKv470Driver, kModel, printer));
    EXPECT_STREQ(out, L"KV470");
    ASSERT_TRUE(GetInstallPath(out, kKv470Driver, kModel, printer));
    EXPECT_EQ(std::wstring(out), folder);
    ASSERT_TRUE(GetProfilePath(out, kKv470Driver, kModel, printer));
    EXPECT_EQ(std::wstring(out), folder + L"KV470STM.INI");
    ASSERT_TRUE(GetPrnDllPath(out, kStmPathChars, kKv470Driver, kModel, printer));
    EXPECT_EQ(std::wstring(out), folder + statusModule);
    ASSERT_TRUE(GetBmpDllPath(out, kStmPathChars, kKv470Driver, kModel, printer));
    EXPECT_EQ(std::wstring(out), folder + tableModule);
    EXPECT_EQ(GetRyxApiVersion(nullptr, printer), 7u) << "the queue's driver";
}

// Edition B's driver (TAV470EX.INI, the same status-monitor data file) installed under its own
// name: the template gives its queue the same library, model, profile and modules.
TEST_F(StmSettingsModule, EditionBsOwnFilesGiveTheStatusModuleItsLibraryAndModel) {
    const std::wstring statusModule = kv::layers::modules::kTellvane, tableModule = kv::layers::modules::kFennick,
                       editionB = kv::layers::modules::kTaviskex;
    const wchar_t* const driver = L"Quintara KV470 EX";
    std::wstring queue;
    {
        kv::layers::DriverInstall ex(L"KV470 stm EX " + kPid, driver, DosPath(KV_DRIVERDATA_DIR), ProgramFolder() + editionB,
                                     L"TAV470EX.INI",
                                     kDriverPackage);
        ASSERT_TRUE(ex.Ok()) << stmtest::Narrow(ex.Error());
        const std::wstring folder = ex.DriverFolder();
        queue = ex.QueueName();
        CDatReader reader;
        CStmString vif, dat;
        ASSERT_TRUE(reader.GetVifPathByPrinter(queue.c_str(), vif));
        EXPECT_EQ(std::wstring(vif.c_str()), folder + L"TAV470EX.INI");
        ASSERT_TRUE(reader.GetDatFilePath(queue.c_str(), dat));
        EXPECT_EQ(std::wstring(dat.c_str()), folder + L"KV470STM.DAT");
        wchar_t out[kStmPathChars];
        ASSERT_TRUE(GetDriverKeyString(out, L"RYXAPI32", driver, kModel, queue.c_str())) << "the edition's driver key";
        EXPECT_STREQ(out, L"KV470RYX.dll");
        ASSERT_TRUE(GetDriverKeyString(out, L"ModelID", driver, kModel, queue.c_str()));
        EXPECT_STREQ(out, L"KV470");
        ASSERT_TRUE(GetInstallPath(out, driver, kModel, queue.c_str()));
        EXPECT_EQ(std::wstring(out), folder);
        ASSERT_TRUE(GetProfilePath(out, driver, kModel, queue.c_str()));
        EXPECT_EQ(std::wstring(out), folder + L"KV470STM.INI");
        ASSERT_TRUE(GetPrnDllPath(out, kStmPathChars, driver, kModel, queue.c_str()));
        EXPECT_EQ(std::wstring(out), folder + statusModule);
        ASSERT_TRUE(GetBmpDllPath(out, kStmPathChars, driver, kModel, queue.c_str()));
        EXPECT_EQ(std::wstring(out), folder + tableModule);
        EXPECT_EQ(GetRyxApiVersion(nullptr, queue.c_str()), 7u) << "the queue's driver";
    }
    DeletePrinterDriverW(nullptr, nullptr, const_cast<LPWSTR>(driver));
}

TEST_F(StmSettingsModule, TheHelpFileIsFoundBesideTheDriversSettingsModule) {
    // The install folder holds the driver's settings module, which offers the settings API and
    // the driver-data commands but none of the twelve driver-settings functions: it is loaded and
    // not ready, and the help file is found all the same.
    WriteVif("HelpFile=KV470Vif.chm\r\n");
    const std::wstring profile = s_folder + L"\\KV470P_" + kPid + L".INI";
    {
        CQyDmApi api(kDriver.c_str(), kModel, Printer().c_str(), L"");
        EXPECT_FALSE(api.IsReady());
        // The profile's "VifHelpFile" names a key of the driver-information file.
        EXPECT_EQ(std::wstring(api.GetHelpFilePath(profile.c_str()).c_str()), s_folder + L"\\KV470Vif.chm");
        // Without a profile the spooler's help file of the driver (none here).
        EXPECT_TRUE(api.GetHelpFilePath(nullptr).IsEmpty());
    }
    // The module-information module answers first.
    ASSERT_TRUE(stmtest::CopyBesideProgram(L"Tavlmw.dll", s_folder));
    WriteVif("LMWModuleI=Tavlmw.dll\r\nHelpFile=KV470.chm\r\n[LanguageModule]\r\nLanguages=1033\r\nDefault=1033\r\n");
    {
        CQyDmApi api(kDriver.c_str(), kModel, Printer().c_str(), L"");
        EXPECT_EQ(std::wstring(api.GetHelpFilePath(profile.c_str()).c_str()), s_folder + L"\\KV470.chm");
    }
    WriteVif("");
    DeleteFileW((s_folder + L"\\Tavlmw.dll").c_str());
    // A driver unknown to the driver key has no install folder: nothing is loaded by bare name.
    CQyDmApi none(L"KV470 no such driver", kModel, Printer().c_str(), L"");
    EXPECT_FALSE(none.IsReady());
}

}  // namespace
