// Module and data paths through the module list, the printer-identity values and the fixed
// paths, inside a test folder.
#include "common/ZULModulePath.h"

#include "common/ZULErrors.h"
#include "common/ZULFolders.h"
#include "common/tests/test_files.h"

#include "platform/emulated_forms.h"

#include <gtest/gtest.h>

namespace {

const char kModuleList[] = R"(<?xml version="1.0" encoding="utf-8"?>
<ZULModules>
  <module>
    <Logger name="kvlogger.exe" path="SuiteBin"/>
    <!-- the SDK differs between the two builds -->
    <QRM_SDK name="Ashgrove.dll"><x86 path="SuiteX86"/><x64 path="SuiteX64"/></QRM_SDK>
    <MachineControl name="Dunmere.dll" path="SuiteBin"><x86 path="SuiteX86"/></MachineControl>
    <PrintModeFile name="PrintMode.xml" path="DataDir"/>
    <logger name="wrong-case.exe" path="SuiteX86"/>
    <MaintenanceTool name="Wrenmoor.exe" path="NoLevels"/>
    <GrayAdjust name="Fairholt.dll" path="Missing"/>
    <GrayAdjustRes name="GrayRes.dll"/>
  </module>
  <data>
    <SystemTempDir path="Temp"/>
    <Log name="" path="SysDriveLog"/>
    <FirmwareFile name="fw.bin" path="Stars"/>
    <LoggerData name="x.dat" path="BadMacro"/>
  </data>
  <path>
    <SuiteBin directory01="*ProgramFiles(x86)*" directory02="Quintara" directory03="KV470"/>
    <SuiteX86 directory01="*ProgramFiles(x86)*" directory02="Quintara" directory03="KV470" directory04="x86"/>
    <SuiteX64 directory01="*ProgramFiles(x86)*" directory02="Quintara" directory03="KV470" directory04="x64"/>
    <DataDir directory01="*AllUserProfile*" directory02="Quintara" directory03="KV470" directory04="*SubFolder*"/>
    <NoLevels/>
    <Temp directory01="*AllUserProfile*" directory02="Temp"/>
    <SysDriveLog directory01="*SysDrive*" directory02="Logs"/>
    <Stars directory01="**ProgramFiles(x86)**" directory02="Fi*rm*ware" directory03="gap" directory05="skipped"/>
    <BadMacro directory01="*NoSuchMacro*"/>
  </path>
  <definition>
    <driver_name>KV470 Photo</driver_name>
    <vendor_id>04B8</vendor_id>
    <!-- no product_id -->
    <stm_off_uuid>6C1D2E60-0B1A-4C47-9F55-1D2B3C4D5E6F</stm_off_uuid>
    <SubFolder>maintenance</SubFolder>
    <Firmware>fwdir</Firmware>
  </definition>
</ZULModules>
)";

class ModulePath : public testing::Test {
protected:
    void SetUp() override {
        ZULSetFolderRootForTests(kvtest::TestFolder());
        kvtest::WriteTestFile(L"ProgramFiles\\Quintara\\KV470\\ZULModules.xml", kModuleList);
        m_pf = kvtest::TestFolder() + L"\\ProgramFiles";
        m_ad = kvtest::TestFolder() + L"\\ProgramData";
    }
    void TearDown() override { ZULSetFolderRootForTests(L""); }
    std::wstring m_pf, m_ad;
};

TEST_F(ModulePath, ResolvesEntriesByIdKindAndArchitecture) {
    std::wstring sysDrive;
    ASSERT_EQ(ZULGetSystemDrive(sysDrive), 0);
    const struct {
        int id, arch, kind;
        int result;
        std::wstring path;
    } cases[] = {
        {ZULModuleID_Logger, 1, 1, 0, m_pf + L"\\Quintara\\KV470\\kvlogger.exe"},
        {ZULModuleID_QRM_SDK, 2, 1, 0, m_pf + L"\\Quintara\\KV470\\x86\\Ashgrove.dll"},
        {ZULModuleID_QRM_SDK, 1, 1, 0, m_pf + L"\\Quintara\\KV470\\x64\\Ashgrove.dll"},
        {ZULModuleID_QRM_SDK, 3, 1, 0, m_pf + L"\\Quintara\\KV470\\x64\\Ashgrove.dll"},
        // The entry's own path wins over its architecture children.
        {ZULModuleID_MachineControl, 2, 1, 0, m_pf + L"\\Quintara\\KV470\\Dunmere.dll"},
        {ZULModuleID_PrintModeFile, 1, 1, 0, m_ad + L"\\Quintara\\KV470\\maintenance\\PrintMode.xml"},
        {ZULModuleID_MaintenanceTool, 1, 1, 0, L"Wrenmoor.exe"},
        {ZULDataID_SystemTempDir, 1, 2, 0, m_ad + L"\\Temp\\"},
        {ZULDataID_Log, 1, 2, 0, sysDrive + L"\\Logs\\"},
        {ZULDataID_FirmwareFile, 1, 7, 0, m_pf + L"\\fwdir\\gap\\fw.bin"},
        {ZULModuleID_GrayAdjust, 1, 1, ZULERROR_SYSTEM, L""},       // no such path element
        {ZULModuleID_GrayAdjustRes, 1, 1, ZULERROR_SYSTEM, L""},    // no path, no x64 child
        {ZULDataID_LoggerData, 1, 2, ZULERROR_SYSTEM, L""},         // unknown macro
        {ZULDataID_GrayAdjustFile, 1, 2, ZULERROR_SYSTEM, L""},     // not in the data section
        {ZULModuleID_Logger, 1, 2, ZULERROR_SYSTEM, L""},           // wrong section
    };
    for (const auto& c : cases) {
        wchar_t out[kZULPathBufferSize] = L"sentinel";
        EXPECT_EQ(ZULUtilGetModulePath(c.id, c.arch, c.kind, ZULPath_Full, out), c.result) << c.id;
        if (c.result == 0) {
            EXPECT_EQ(std::wstring(out), c.path) << c.id;
        }
    }
    EXPECT_EQ(sysDrive.size(), 2u);
    EXPECT_EQ(sysDrive[1], L':');
}

TEST_F(ModulePath, UnknownIdsLeaveTheBufferAlone) {
    for (int id : {-1, 0, 14, 999, 1024}) {
        wchar_t out[kZULPathBufferSize] = L"sentinel";
        EXPECT_EQ(ZULUtilGetModulePath(id, 1, 1, ZULPath_Full, out), ZULERROR_PARAMETER) << id;
        EXPECT_STREQ(out, L"sentinel");
    }
}

TEST_F(ModulePath, LaterFailuresClearTheBuffer) {
    wchar_t out[kZULPathBufferSize] = L"sentinel";
    EXPECT_EQ(ZULUtilGetModulePath(ZULModuleID_GrayAdjustRes, 1, 1, ZULPath_Full, out), ZULERROR_SYSTEM);
    EXPECT_STREQ(out, L"");
}

TEST_F(ModulePath, NameOnlyGivesTheEntrysName) {
    wchar_t out[kZULPathBufferSize] = {};
    EXPECT_EQ(ZULUtilGetModulePath(ZULModuleID_Logger, 2, 1, ZULPath_NameOnly, out), 0);
    EXPECT_STREQ(out, L"kvlogger.exe");
}

TEST_F(ModulePath, MissingOrBrokenModuleList) {
    wchar_t out[kZULPathBufferSize] = {};
    kvtest::WriteTestFile(L"ProgramFiles\\Quintara\\KV470\\ZULModules.xml", std::string(kModuleList, 300));
    EXPECT_EQ(ZULUtilGetModulePath(ZULModuleID_Logger, 1, 1, ZULPath_Full, out), ZULERROR_SYSTEM);
    EXPECT_EQ(ZULUtilGetDefinitionValue(ZULDefinition_DriverName, out), ZULERROR_SYSTEM);
    kvtest::RemoveTestFile(L"ProgramFiles\\Quintara\\KV470\\ZULModules.xml");
    EXPECT_EQ(ZULUtilGetModulePath(ZULModuleID_Logger, 1, 1, ZULPath_Full, out), ZULERROR_SYSTEM);
}

TEST_F(ModulePath, OverlongPathsFailInsteadOfBeingCut) {
    std::string longList = R"(<?xml version="1.0"?><l><module><Logger name=")" + std::string(1100, 'n') +
                           R"(" path="P"/></module><path><P directory01="d"/></path></l>)";
    kvtest::WriteTestFile(L"ProgramFiles\\Quintara\\KV470\\ZULModules.xml", longList);
    wchar_t out[kZULPathBufferSize] = {};
    EXPECT_EQ(ZULUtilGetModulePath(ZULModuleID_Logger, 1, 1, ZULPath_Full, out), ZULERROR_SYSTEM);
}

TEST_F(ModulePath, DefinitionValues) {
    wchar_t out[kZULDefinitionBufferSize] = {};
    EXPECT_EQ(ZULUtilGetDefinitionValue(ZULDefinition_DriverName, out), 0);
    EXPECT_STREQ(out, L"KV470 Photo");
    EXPECT_EQ(ZULUtilGetDefinitionValue(ZULDefinition_VendorId, out), 0);
    EXPECT_STREQ(out, L"04B8");
    EXPECT_EQ(ZULUtilGetDefinitionValue(ZULDefinition_ProductId, out), ZULERROR_SYSTEM);
    EXPECT_EQ(ZULUtilGetDefinitionValue(9, out), ZULERROR_PARAMETER);
    EXPECT_EQ(ZULUtilGetDefinitionValue(-1, out), ZULERROR_PARAMETER);
}

TEST_F(ModulePath, FixedPathsForTheSdk) {
    const struct {
        int id, kind, result;
        std::wstring path;
    } cases[] = {
        {2, 1, 0, m_pf + L"\\Quintara\\KV470\\x64\\Ashgrove.dll"},
        {1004, 2, 0, m_ad + L"\\Quintara\\KV470\\maintenance\\ZUL_PrinterIdInfo.dat"},
        {1015, 2, 0, m_ad + L"\\Quintara\\KV470\\maintenance\\PaperDefinition.xml"},
        {1019, 2, 0, m_ad + L"\\Quintara\\KV470\\"},
        {1020, 2, 0, m_ad + L"\\Quintara\\KV470\\DriverJob\\"},
        {1023, 2, 0, m_ad + L"\\Quintara\\KV470\\maintenance\\Garroway.cfg"},
        {2, 2, ZULERROR_SYSTEM, L"sentinel"},
        {1004, 1, ZULERROR_SYSTEM, L"sentinel"},
        {8, 1, ZULERROR_PARAMETER, L"sentinel"},
        {1005, 2, ZULERROR_PARAMETER, L"sentinel"},
    };
    for (const auto& c : cases) {
        wchar_t out[kZULPathBufferSize] = L"sentinel";
        EXPECT_EQ(ZULUtilGetModulePathForSDK(c.id, 0, c.kind, 0, out), c.result) << c.id << "/" << c.kind;
        EXPECT_EQ(std::wstring(out), c.path) << c.id << "/" << c.kind;
    }
    wchar_t out[kZULPathBufferSize] = {};
    EXPECT_EQ(ZULUtilGetModulePathForSDK(1015, 1, out), 0) << "the short form takes the kind from the id";
    EXPECT_EQ(ZULUtilGetModulePathForSDK(2, 2, out), 0);
    EXPECT_EQ(std::wstring(out), m_pf + L"\\Quintara\\KV470\\x86\\Ashgrove.dll");
    EXPECT_EQ(ZULUtilGetModulePathForSDK(2, 1, out), 0);
    EXPECT_EQ(std::wstring(out), m_pf + L"\\Quintara\\KV470\\x64\\Ashgrove.dll");
}

// A program a test starts sets the root for the whole process: its own copy of the folder code
// and every module's (which reads it from the emulated platform, as here) find the folders below
// it; a copy's own root goes first; with neither, the shell's folders come back.
TEST(ProcessFolderRoot, EveryCopyOfTheFolderCodeReadsTheProcessRootUnlessItHasItsOwn) {
    // The emulated platform, as a program a test starts loads it (from this program's folder).
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring module = self;
    module = module.substr(0, module.find_last_of(L'\\') + 1) + KV_PLATFORM_EMU_MODULE;
    ASSERT_NE(LoadLibraryW(module.c_str()), nullptr);
    const KvPlatformForms* forms = kv::platform::EmulatedForms();
    ASSERT_TRUE(KV_FORMS_HAS(forms, GetTestFolderRoot));
    const std::wstring process = kvtest::TestFolder() + L"\\process root";
    const std::wstring own = kvtest::TestFolder() + L"\\own root";
    std::wstring shell;
    ZULSetFolderRootForTests(L"");
    ASSERT_EQ(ZULGetCommonAppDataFolder(shell), 0);

    ASSERT_TRUE(ZULSetProcessFolderRootForTests(process + L"\\"));
    const struct {
        const wchar_t* ownRoot;
        std::wstring data, programs;
    } cases[] = {
        {L"", process + L"\\ProgramData", process + L"\\ProgramFiles"},
        {own.c_str(), own + L"\\ProgramData", own + L"\\ProgramFiles"},
    };
    for (const auto& c : cases) {
        ZULSetFolderRootForTests(c.ownRoot);
        std::wstring data, programs;
        EXPECT_EQ(ZULGetCommonAppDataFolder(data), 0);
        EXPECT_EQ(ZULGetProgramFileX86Folder(programs), 0);
        EXPECT_EQ(data, c.data);
        EXPECT_EQ(programs, c.programs);
    }
    ZULSetFolderRootForTests(L"");

    // What another module's copy reads: the root without its trailing separator, whole or not at all.
    std::wstring read(process.size() + 1, L'x');
    EXPECT_EQ(forms->GetTestFolderRoot(&read[0], static_cast<DWORD>(read.size())), process.size());
    EXPECT_EQ(std::wstring(read.c_str()), process);
    wchar_t small[8] = L"xxxxxxx";
    EXPECT_EQ(forms->GetTestFolderRoot(small, 8), process.size()) << "the length it needs";
    EXPECT_EQ(small[0], L'\0') << "no part of a root is given";

    ASSERT_TRUE(ZULSetProcessFolderRootForTests(L""));
    std::wstring data;
    EXPECT_EQ(ZULGetCommonAppDataFolder(data), 0);
    EXPECT_EQ(data, shell) << "with no root the shell's folder is back";
    EXPECT_EQ(forms->GetTestFolderRoot(small, 8), 0u);
}

}  // namespace
