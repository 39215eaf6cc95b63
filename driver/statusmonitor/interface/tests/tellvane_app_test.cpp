// The application object's printer information and profile values over a Wine queue whose
// driver's model data file enters the driver key, with the usage-data registry module and the
// module-information module beside the driver.
#include "driver/statusmonitor/interface/TellvaneApp.h"

#include "driver/statusmonitor/utilities/DatReader.h"
#include "driver/statusmonitor/utilities/VantryRegistry.h"
#include "driver/statusmonitor/utilities/tests/test_driver.h"
#include "layers/driverinstall/module_names.h"
#include "layers/printer/emu_queue.h"
#include "tools/kit/RunDrivers.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

namespace {

using stmtest::DriverFolder;
using stmtest::Write;

// The process id goes into the driver, queue and file names, so test programs running at the same
// time do not touch each other's.
const std::wstring kPid = std::to_wstring(GetCurrentProcessId());
// Copying wide characters one by one into a narrow string works here because the text is plain
// ASCII; the same holds for kDriverA.
const std::string kPidA(kPid.begin(), kPid.end());
// The name has to begin with the "KV470 App" that SetUpTestSuite passes to
// DeleteDriversOfEndedRuns, or drivers left by earlier runs would not be matched.
const std::wstring kDriver = L"KV470 App " + kPid;
const std::string kDriverA(kDriver.begin(), kDriver.end());
constexpr wchar_t kModel[] = L"KV470";
using kv::layers::modules::kVantry;

// One driver, one queue and one set of files serve every test here. A test that rewrites the
// profile or the driver-information file must leave it as SetUpTestSuite wrote it, because the
// next test reads the same file.
class TellvaneApp : public testing::Test {
protected:
    // The order matters: the information file must exist before the driver is installed from it,
    // the queue needs the driver, and the driver folder is asked for by queue name. Only then can
    // the modules, the data file and the profile be put in that folder.
    static void SetUpTestSuite() {
        CreateDirectoryW(DriverFolder().c_str(), nullptr);
        s_vif = DriverFolder() + L"\\KV470A_" + kPid + L".INF";
        // SADatI names the data file written further down. Region=EU is the value the profile test
        // expects in m_strREGION, and it matches the profile's [KV470:EU] section.
        Write(s_vif, "[User Mode Printer Driver Information]\r\nSADatI=KV470A_" + kPidA +
                         ".DAT\r\nLMWModuleI=Tavlmw.dll\r\n[InkChg]\r\nINKCHGEXE=KV470Ink.exe\r\n"
                         "[LanguageModule]\r\nLanguages=1033\r\nDefault=1033\r\n[LanguageModule.1033]\r\nRegion=EU\r\n");
        kv::kit::DeleteDriversOfEndedRuns(L"KV470 App");
        ASSERT_TRUE(stmtest::InstallDriver(kDriver, s_vif));
        s_installed = std::make_unique<kv::kit::RunDriver>(kDriver);
        s_queue = std::make_unique<kv470emu::EmuQueue>(L"KV470 app " + kPid, L"", kDriver);
        ASSERT_TRUE(s_queue->Ok());
        s_folder = CDatReader::GetDriverDirectory(s_queue->Name().c_str()).c_str();
        // An empty folder would turn the paths below into names at the root of the current drive.
        ASSERT_FALSE(s_folder.empty());
        ASSERT_TRUE(stmtest::CopyBesideProgram(kVantry, s_folder));
        ASSERT_TRUE(stmtest::CopyBesideProgram(L"Tavlmw.dll", s_folder));
        // REGPATH gives a registry path a short name, and REGENTER enters a value under it. The
        // Profile key thus gets a value named KV470 holding the path that Profile() returns; a
        // model without such a value, like KV999, has no profile.
        Write(s_folder + L"\\KV470A_" + kPid + L".DAT",
              "[Install]\r\nREGPATH = DRV, \"HKEY_LOCAL_MACHINE\\Software\\Norda\\Ulvex\\Driver\\" + kDriverA +
                  "\"\r\nREGPATH = PRF, \"HKEY_LOCAL_MACHINE\\Software\\Norda\\Ulvex\\Profile\"\r\n"
                  "REGENTER = DRV, \"InstallPath\", DRIVERDIR\r\n"
                  "REGENTER = PRF, \"KV470\", DRIVERDIR+\"\\KV470A_" + kPidA + ".INI\"\r\n");
        // Comes after s_folder is set, since Profile() builds its path from it. Year 12 with a
        // regional Language is the state each test may expect at its start.
        WriteProfile(12, true);
    }
    static void TearDownTestSuite() {
        s_queue.reset();
        s_installed.reset();   // the driver goes after its queue
        for (const wchar_t* tail : {L".DAT", L".INI"}) DeleteFileW((s_folder + L"\\KV470A_" + kPid + tail).c_str());
    }
    // The profile: the model section with its year, and a regional section with or without Language.
    static void WriteProfile(int modelYear, bool regionalLanguage) {
        // The two sections give different numbers, Language 5 or 3 and LoadingLanguage 2 or 7, so
        // a result shows which section it came from. The flag drops only the regional Language;
        // the regional LoadingLanguage is always there.
        Write(Profile(), "[KV470]\r\nModelYear=" + std::to_string(modelYear) +
                             "\r\nLanguage=5\r\nLoadingLanguage=2\r\nSetupUtility=1\r\nMaintenanceTankNum=2\r\n"
                             "MAINTENANCEBOX1=Box A\r\nCsicKind=3\r\nDisableCdCmd=1\r\nGetStrFromYot=1\r\nUTILITY=KV470Util.dll\r\n"
                             "[KV470:EU]\r\n" + (regionalLanguage ? "Language=3\r\n" : "") + "LoadingLanguage=7\r\n");
    }
    static std::wstring Profile() { return s_folder + L"\\KV470A_" + kPid + L".INI"; }
    static const wchar_t* Printer() { return s_queue->Name().c_str(); }

    static inline std::unique_ptr<kv::kit::RunDriver> s_installed;
    static inline std::unique_ptr<kv470emu::EmuQueue> s_queue;
    static inline std::wstring s_folder, s_vif;
};

// SetPrinterInformation answers -1 when a name is missing, 0 when no profile is found and 1 when
// complete. Only 1 locks the object; the refused first call, with an empty port, leaves it open
// for the next.
TEST_F(TellvaneApp, TheFirstCompletePrinterInformationIsFinal) {
    CBaseInfo info;
    int32_t created = 0;
    // Every one of the four names is required.
    EXPECT_EQ(info.SetPrinterInformation(Printer(), kDriver.c_str(), L"", kModel, nullptr, nullptr, &created), -1);
    EXPECT_EQ(info.IsEnablePrnInfo(), -1);
    ASSERT_EQ(info.SetPrinterInformation(Printer(), kDriver.c_str(), L"USB001", kModel, nullptr, L"C:\\res.dll", &created), 1);
    EXPECT_EQ(std::wstring(info.ProfileName().c_str()), Profile());
    EXPECT_EQ(std::wstring(info.UiResourcePath().c_str()), L"C:\\res.dll");
    // The install path ends in a backslash, so a file name can be appended directly.
    EXPECT_EQ(std::wstring(info.InstallPath().c_str()), s_folder + L"\\");
    EXPECT_EQ(std::wstring(info.StmDriverKey().c_str()), L"Software\\Norda\\Ulvex\\Driver\\" + kDriver);
    // Exactly one backslash before the UTILITY value.
    EXPECT_EQ(std::wstring(info.UtilityDllName().c_str()), s_folder + L"\\KV470Util.dll");
    EXPECT_NE(std::wstring(info.CurrentUserKey().c_str()).find(L"QYLTarget"), std::wstring::npos);
    // A second printer changes nothing.
    EXPECT_EQ(info.SetPrinterInformation(L"Other", L"Other driver", L"USB002", L"KV9", nullptr, nullptr, nullptr), 1);
    // The call for the other printer also answered 1, so that result alone does not tell a caller
    // that its own names were taken.
    EXPECT_EQ(std::wstring(info.PrinterName().c_str()), Printer());
}

// All four names are given here, so the answer is 0 and not the -1 of a missing name.
TEST_F(TellvaneApp, WithoutAProfileTheInformationStaysIncomplete) {
    CBaseInfo info;
    // No profile is entered for this model: state 0, no profile path, no resource path derived.
    EXPECT_EQ(info.SetPrinterInformation(Printer(), kDriver.c_str(), L"USB001", L"KV999", nullptr, nullptr, nullptr), 0);
    EXPECT_TRUE(info.ProfileName().IsEmpty());
    EXPECT_TRUE(info.UiResourcePath().IsEmpty());
    // Not final: a later complete set is taken.
    EXPECT_EQ(info.SetPrinterInformation(Printer(), kDriver.c_str(), L"USB001", kModel, nullptr, L"C:\\res.dll", nullptr), 1);
}

TEST_F(TellvaneApp, ProfileValuesTakeTheRegionalSectionFromModelYear12) {
    // The fallback works key by key. At year 11 the regional section is ignored, giving 5 and 2.
    // At year 12 it gives 3 and 7; without its Language, that one value falls back to the model
    // section's 5 while LoadingLanguage stays 7.
    const struct {
        int modelYear;
        bool regionalLanguage;
        int language, loadingLanguage;
    } cases[] = {{11, true, 5, 2}, {12, true, 3, 7}, {12, false, 5, 7}};
    for (const auto& c : cases) {
        WriteProfile(c.modelYear, c.regionalLanguage);
        // A new object for each row, because both the printer information and the profile values
        // are kept once read.
        CTellvaneApp app;
        ASSERT_EQ(app.m_BaseInfo.SetPrinterInformation(Printer(), kDriver.c_str(), L"USB001", kModel, nullptr,
                                                       L"C:\\res.dll", nullptr),
                  1);
        app.ReadProfileValue(kModel, Profile().c_str());
        EXPECT_EQ(std::wstring(app.m_strREGION.c_str()), L"EU");
        EXPECT_EQ(app.m_nModelYear, c.modelYear);
        EXPECT_EQ(app.m_nLanguage, c.language) << c.modelYear << c.regionalLanguage;
        EXPECT_EQ(app.m_nLoadingLanguage, c.loadingLanguage) << c.modelYear;
        EXPECT_EQ(app.m_nInkColorNum, 4);  // absent
        EXPECT_EQ(app.m_nSetupUtility, 1);
        EXPECT_EQ(app.m_nMaintenanceTankNum, 2);
        EXPECT_EQ(std::wstring(app.m_strMaintenanceBox1.c_str()), L"Box A");
        EXPECT_EQ(app.m_nCsicKind, 3);
        EXPECT_EQ(app.m_nDisableCdCmd, 1);
        EXPECT_EQ(app.m_nGetStrFromYot, 1);
        // The program's name comes from INKCHGEXE in the driver-information file, not from the
        // profile, and is joined to the driver folder.
        EXPECT_EQ(std::wstring(app.m_strInkChangeProgram.c_str()), s_folder + L"\\KV470Ink.exe");
        // Read once: a changed profile is not read again.
        WriteProfile(c.modelYear, !c.regionalLanguage);
        // The regional Language was just switched, so at year 12 a second read would show: 3 would
        // become 5, or 5 become 3. Year 11 gives 5 either way. The last row's switch also puts the
        // shared profile back to year 12 with its regional Language.
        app.ReadProfileValue(kModel, Profile().c_str());
        EXPECT_EQ(app.m_nLanguage, c.language);
        CStmContext context;
        app.FillContext(context);
        EXPECT_EQ(std::wstring(context.printerName.c_str()), Printer());
        EXPECT_EQ(std::wstring(context.portName.c_str()), L"USB001");
        EXPECT_EQ(context.profile.maintenanceTankNum, 2);
        // The profile has no ink count, so this is the default of 4 carried into the context.
        EXPECT_EQ(context.inkColorNum, 4);
        EXPECT_EQ(context.profile.getStrFromYot, 1) << "the paper's name through the driver";
    }
}

}  // namespace

#include "driver/statusmonitor/interface/PrnInkInfo.h"

namespace {

// The rewritten file no longer has the LMWModuleI line, so Tavlmw.dll, although still in the
// driver folder, is not named by it.
TEST_F(TellvaneApp, InkCodesComeFromTheDriverInformationFile) {
    // No module-information module here: the driver-information file's InkInfo section answers.
    Write(s_vif, "[User Mode Printer Driver Information]\r\nSADatI=KV470A_" + kPidA +
                     ".DAT\r\nModelNameI=KV470\r\n[InkInfo]\r\nBK=KV47BK\r\nCY=KV47C/KV47LC\r\nGR=KV47GR\r\n");
    CPrnInkInfo ink(GetModuleHandleW(nullptr));
    wchar_t code[kInkCodeChars] = {};
    ASSERT_EQ(ink.GetInkCode(Printer(), 0, code), 1);
    EXPECT_STREQ(code, L"KV47BK");
    // Index 16 is the last colour; 17 is already refused.
    ASSERT_EQ(ink.GetInkCode(Printer(), 16, code), 1);
    EXPECT_STREQ(code, L"KV47GR");
    EXPECT_EQ(ink.GetInkCode(Printer(), 17, code), 0);  // no such colour index
    EXPECT_EQ(ink.GetInkCode(Printer(), 4, code), 0);   // no YE entry
    EXPECT_EQ(ink.GetInkCode(nullptr, 0, code), 0);
    // CY holds two codes separated by a slash; this call puts a line break in its place, so
    // KV47C/KV47LC becomes two lines.
    ASSERT_EQ(ink.GetInkCodeMultiLine(Printer(), 2, code), 1);
    EXPECT_STREQ(code, L"KV47C\r\nKV47LC");
    // 2001 is the string's id and 0 the colour index, whose BK code ends up in the text.
    const wchar_t* name = ink.GetInkName(Printer(), 2001, 0);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, L"Ink cartridge KV47BK");
    EXPECT_EQ(ink.GetInkName(Printer(), 2999, 0), nullptr);  // no such string
    EXPECT_EQ(std::wstring(InkCodeKey(13)), L"LLK");
    EXPECT_EQ(InkCodeKey(-1), nullptr);
    // Puts back the text SetUpTestSuite wrote, for tests that run later on the same driver. The
    // two copies must be changed together.
    Write(s_vif, "[User Mode Printer Driver Information]\r\nSADatI=KV470A_" + kPidA +
                     ".DAT\r\nLMWModuleI=Tavlmw.dll\r\n[InkChg]\r\nINKCHGEXE=KV470Ink.exe\r\n"
                     "[LanguageModule]\r\nLanguages=1033\r\nDefault=1033\r\n[LanguageModule.1033]\r\nRegion=EU\r\n");
}

}  // namespace
