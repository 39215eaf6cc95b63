// The set-up program's options and its registry-template rules.
#include "driver/statusmonitor/programs/common/SetupParam.h"
#include "driver/statusmonitor/programs/common/SetupRules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Parses set-up command lines and applies the template, INF, registry and sharing-agent rules to
// small inputs with exact expected results. Each line goes through Parse once on a new
// CSetupParam, whose fields or Describe text are read afterwards. The other rules are free
// functions that take the system, the folders and the names as arguments, so each row states its
// whole situation.
TEST(SetupParam, OptionsAsTheInstallersWriteThem) {
    // A length counts characters without quotes: /RU:5 ab"cdef gives abcde, and /RU:40 takes the
    // short text that is there. A /D after /RU does not replace the driver name, but without /RU
    // it sets it. Unknown options and a lone slash change nothing.
    struct Case {
        const wchar_t* line;
        int uninstall, install;
        const wchar_t *driver, *inf, *printer, *vif;
        int tray;
        // Tells an explicit off from no /T at all: both leave the tray value at 0.
        bool traySet;
        int si, su, ss;
    } cases[] = {
        {L"/RU:12 \"KV470 Driver\"/D:x", 4, 0, L"KV470 Driver", L"", L"", L"", 0, false, 0, 0, 0},
        {L"/RU:12 \"KV470 Driver\" /P:p", 4, 0, L"KV470 Driver", L"", L"p", L"", 0, false, 0, 0, 0},
        {L"/ru:Drv /iu:\"C:\\a b\\x.inf\"", 4, 1, L"Drv", L"C:\\a b\\x.inf", L"", L"", 0, false, 0, 0, 0},
        {L"/IU:x.inf /T ION /p:\"a/b c\" /v:d.VIF", 0, 1, L"", L"x.inf", L"a/b c", L"d.VIF", 1, true, 0, 0, 0},
        {L"/TIOFF", 0, 0, L"", L"", L"", L"", 0, true, 0, 0, 0},
        {L"/T ION /T I OFF", 0, 0, L"", L"", L"", L"", 1, true, 0, 0, 0},
        {L"/si /Su /sS", 0, 0, L"", L"", L"", L"", 0, false, 1, 1, 1},
        {L"/P:abc/D:def", 0, 0, L"def", L"", L"abc", L"", 0, false, 0, 0, 0},
        {L"/D:   ", 0, 0, L"", L"", L"", L"", 0, false, 0, 0, 0},
        {L"/RU:5 ab\"cdef", 4, 0, L"abcde", L"", L"", L"", 0, false, 0, 0, 0},
        {L"/RU:40 short", 4, 0, L"short", L"", L"", L"", 0, false, 0, 0, 0},
        {L"/X:1 /Q /", 0, 0, L"", L"", L"", L"", 0, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        CSetupParam p;
        p.Parse(c.line);
        EXPECT_EQ(p.m_nUninstallMode, c.uninstall) << c.line;
        EXPECT_EQ(p.m_nInstall, c.install) << c.line;
        // The mode follows from the install column: 5 when /IU was given, otherwise 0.
        EXPECT_EQ(p.m_nInstallMode, c.install ? 5 : 0) << c.line;
        EXPECT_STREQ(p.m_csDriverName.c_str(), c.driver) << c.line;
        EXPECT_STREQ(p.m_csInfFileName.c_str(), c.inf) << c.line;
        EXPECT_STREQ(p.m_csPrinterName.c_str(), c.printer) << c.line;
        EXPECT_STREQ(p.m_csVifFileName.c_str(), c.vif) << c.line;
        EXPECT_EQ(p.m_nTrayIcon, c.tray) << c.line;
        EXPECT_EQ(p.m_bTraySet, c.traySet) << c.line;
        EXPECT_EQ(p.m_bSAgentInstall, c.si) << c.line;
        EXPECT_EQ(p.m_bSAgentUninstall, c.su) << c.line;
        EXPECT_EQ(p.m_bSAgentStart, c.ss) << c.line;
    }
}

TEST(SetupParam, TheLogLinesOfTheParsedOptions) {
    CSetupParam p;
    p.Parse(L"/RU:Drv /P:Prn /SI /SS");
    // /RU stores its name in the driver field, so the name is logged under both /ru and /d.
    // Options that were not given, such as /SU, have no line.
    EXPECT_EQ(p.Describe(), L"\t/ru:\"Drv\"\n\t/p:\"Prn\"\n\t/d:\"Drv\"\n\t/SI\n\t/SS\n");
}

TEST(SetupRules, SystemTagsOfTemplateEntries) {
    const SetupSystem win10_64{3, true, true}, win10_32{3, true, false}, nt4{2, false, false};
    // A build tag narrows a system tag: WIN2KLATER with BUILD64 passes on win10_64 and fails on
    // win10_32. No tags, or a single empty one, means no restriction. In the last row, ALL after
    // an empty tag does not rescue a WIN9X entry.
    struct Case {
        std::vector<std::wstring> tags;
        SetupSystem system;
        bool pass;
    } cases[] = {
        {{}, win10_64, true},
        {{L""}, win10_64, true},
        {{L"ALL"}, nt4, true},
        {{L"WIN9X"}, win10_64, false},
        {{L"WINNT40"}, nt4, true},
        {{L"WINNT"}, win10_32, true},
        {{L"WIN2KLATER"}, nt4, false},
        {{L"WIN2KLATER", L"BUILD64"}, win10_64, true},
        {{L"WIN2KLATER", L"BUILD64"}, win10_32, false},
        {{L"ALL", L"BUILD32"}, win10_64, false},
        {{L"BUILD64"}, win10_64, false},  // build tags alone never pass
        {{L"all"}, win10_64, false},      // compared exactly
        {{L"WIN9X", L"", L"ALL"}, win10_64, false},
    };
    for (const Case& c : cases) {
        std::wstring what;
        for (const auto& t : c.tags) what += t + L",";
        EXPECT_EQ(SetupTagsPass(c.tags, c.system), c.pass) << what;
    }
}

TEST(SetupRules, ExpandingInfValues) {
    // Folder words are replaced and quoted text is copied, with "" inside quotes giving one quote;
    // other characters outside quotes vanish. So OTHERDIR leaves just \a, and DRIVERDIRX matches
    // by its beginning and gives C:\drv followed by b. No backslash is added between the parts.
    struct Case {
        const wchar_t *in, *out;
    } cases[] = {
        {L"DRIVERDIR+\"\\KvSetup.exe\"", L"C:\\drv\\KvSetup.exe"},
        {L"SYSTEMDIR + \"\\x.dll\"", L"C:\\sys\\x.dll"},
        {L"\"plain \"\"quoted\"\" text\"", L"plain \"quoted\" text"},
        {L"OTHERDIR+\"\\a\"", L"\\a"},
        {L"DRIVERDIRX \"b\"", L"C:\\drvb"},
        {L"\"open", L"open"},
        {L"", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(ExpandInfValue(c.in, L"C:\\drv", L"C:\\sys"), c.out) << c.in;
}

TEST(SetupRules, KeysRootsNamesAndNumbers) {
    EXPECT_TRUE(MatchKickModuleKey(L"KickModule01"));
    EXPECT_TRUE(MatchKickModuleKey(L"kickmoduleAB"));
    // Two characters must follow KickModule. They need not be digits, since AB passes above.
    EXPECT_FALSE(MatchKickModuleKey(L"KickModule1"));
    EXPECT_FALSE(MatchKickModuleKey(L"KickModul001"));
    std::wstring path;
    EXPECT_EQ(SplitRegistryRoot(L"HKEY_LOCAL_MACHINE\\Software\\Norda", path), 2);
    EXPECT_EQ(path, L"Software\\Norda");
    EXPECT_EQ(SplitRegistryRoot(L"HKEY_CURRENT_USER\\x", path), 1);
    // Roots must be spelled in full and in upper case; short or lower-case forms give -1.
    EXPECT_EQ(SplitRegistryRoot(L"HKLM\\Software", path), -1);
    EXPECT_EQ(SplitRegistryRoot(L"hkey_local_machine\\Software", path), -1);
    // The name ends at the comma, and the blank before it is dropped too.
    EXPECT_EQ(SplitPrinterFriendlyName(L"\\\\srv\\KV470 ,1"), L"\\\\srv\\KV470");
    EXPECT_EQ(SplitPrinterFriendlyName(L"KV470"), L"KV470");
    EXPECT_EQ(SplitPrinterFriendlyName(L",x"), L"");
    // Starts at a value no check expects, so the 0 below proves that it was written.
    unsigned long value = 7;
    EXPECT_TRUE(InfDataIsNumber(L"0x10", value));
    // The digits are read as decimal and stop at the x, so 0x10 is a number with the value 0. In
    // the same way 42abc gives 42, while a leading quote makes the data text.
    EXPECT_EQ(value, 0ul);
    EXPECT_TRUE(InfDataIsNumber(L"42abc", value));
    EXPECT_EQ(value, 42ul);
    EXPECT_FALSE(InfDataIsNumber(L"\"42\"", value));
}

TEST(SetupRules, WhoUsesTheSharingAgentAndWhenItGoes) {
    // The version decides first: 4 and 7 use the agent, and 3 does not even with RYXAPI4.DLL.
    // Version 0 leaves the choice to the library name, compared in any case. Without a control
    // module the answer is no.
    struct Case {
        const wchar_t* module;
        int32_t version;
        const wchar_t* library;
        bool uses;
    } cases[] = {
        {L"KvSAgent.dll", 4, L"RYXAPI4.DLL", true},
        {L"KvSAgent.dll", 7, L"", true},
        {L"KvSAgent.dll", -1, L"", true},  // no generation given
        {L"KvSAgent.dll", 3, L"RYXAPI4.DLL", false},
        {L"KvSAgent.dll", 0, L"ryxapi4.dll", true},
        {L"KvSAgent.dll", 0, L"RYXAPI3.DLL", false},
        {L"", 4, L"RYXAPI4.DLL", false},  // no control module
    };
    for (const Case& c : cases) EXPECT_EQ(UsesSharingAgent4(c.module, c.version, c.library), c.uses) << c.version << " " << c.library;
    EXPECT_TRUE(MayRemoveSharingAgent(0));
    EXPECT_FALSE(MayRemoveSharingAgent(1)) << "another driver still uses it";
    EXPECT_FALSE(MayRemoveSharingAgent(2));
    EXPECT_EQ(SharingAgentRequestOfMode(0), 3);
    EXPECT_EQ(SharingAgentRequestOfMode(1), 2);
    EXPECT_EQ(SharingAgentRequestOfMode(4), 4);
    EXPECT_EQ(SharingAgentRequestOfMode(2), 1);
}

}  // namespace
