// Print-mode look-ups, the error-text table and the status-monitor-off guard, against fixture
// files in this program's test folder and a registry key of its own.
#include "common/ZULErrorTblUtil.h"
#include "common/ZULErrors.h"
#include "common/ZULFolders.h"
#include "common/ZULInterProcessSynch.h"
#include "common/ZULPrintMode.h"
#include "common/ZULRegKey.h"
#include "common/ZULStationUtil.h"
#include "common/tests/test_files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

std::string ModuleList(const std::string& definitions) {
    return R"(<?xml version="1.0"?>
<ZULModules>
  <module><PrintModeFile name="PrintMode.xml" path="Data"/></module>
  <path><Data directory01="*AllUserProfile*" directory02="Quintara" directory03="KV470"/></path>
  <definition><driver_name>KV470 Photo</driver_name>)" + definitions + R"(</definition>
</ZULModules>
)";
}

const char kPrintMode[] = R"(<?xml version="1.0"?>
<printmode>
  <definition>
    <media>
      <media_def sys_id="1" drv_id="101" htm_id="11" fw_id="0"/>
      <!-- two entries of one driver id: the first wins -->
      <media_def sys_id="2" drv_id="102" htm_id="12" fw_id="1"/>
      <media_def sys_id="3" drv_id="102" htm_id="13" fw_id="50"/>
      <media_def sys_id="4" drv_id="104" htm_id="" fw_id="80"/>
    </media>
    <quality>
      <quality_def sys_id="1" drv_id="201" htm_id="21" fw_id="5"/>
      <quality_def sys_id="2" drv_id="202" htm_id="22" fw_id="6"/>
    </quality>
    <custom_media>
      <range_min sys_id="1000" drv_id="500" fw_id="100"/>
      <range_max sys_id="1099" drv_id="599" fw_id="199"/>
    </custom_media>
    <buzzer><buzzer_def fw_id="0" sys_id="1"/><buzzer_def fw_id="1" sys_id="0"/></buzzer>
  </definition>
  <setting>
    <paper_length default="50000" width_error_range="10">
      <paper media_sys_id="2" width="1800" length="18000"/>
      <paper media_sys_id="2" length="20000"/>
      <paper width="2976" length="30000"/>
      <paper length="99999"/>
      <paper media_sys_id="-1" width="1446" length="14460"/>
    </paper_length>
  </setting>
</printmode>
)";

class PrintMode : public testing::Test {
protected:
    void SetUp() override {
        ZULSetFolderRootForTests(kvtest::TestFolder());
        kvtest::WriteTestFile(L"ProgramFiles\\Quintara\\KV470\\ZULModules.xml", ModuleList(""));
        kvtest::WriteTestFile(L"ProgramData\\Quintara\\KV470\\PrintMode.xml", kPrintMode);
    }
    void TearDown() override { ZULSetFolderRootForTests(L""); }
};

TEST_F(PrintMode, ConvertsIdsBetweenUnits) {
    const struct { int kind, src, id, dst, result, out; } cases[] = {
        {ZULConvertTypeMedia, ZULIdUnitPrinterDriver, 101, ZULIdUnitFW, 0, 0},
        {ZULConvertTypeMedia, ZULIdUnitPrinterDriver, 102, ZULIdUnitSystem, 0, 2},
        {ZULConvertTypeMedia, ZULIdUnitFW, 50, ZULIdUnitMabel, 0, 13},
        {ZULConvertTypeMedia, ZULIdUnitFW, 80, ZULIdUnitMabel, ZULERROR_EMPTY_VALUE, 777},   // empty htm_id
        {ZULConvertTypeMedia, ZULIdUnitPrinterDriver, 503, ZULIdUnitSystem, 0, 1003},       // custom: by offset
        {ZULConvertTypeMedia, ZULIdUnitPrinterDriver, 599, ZULIdUnitFW, 0, 199},
        {ZULConvertTypeMedia, ZULIdUnitPrinterDriver, 600, ZULIdUnitFW, 0, -1},             // one past the range
        {ZULConvertTypeMedia, ZULIdUnitPrinterDriver, 7, ZULIdUnitFW, 0, -1},
        {ZULConvertTypeQuality, ZULIdUnitFW, 6, ZULIdUnitPrinterDriver, 0, 202},
        {ZULConvertTypeQuality, ZULIdUnitFW, 9, ZULIdUnitPrinterDriver, 0, -1},             // no custom range for qualities
        {ZULConvertTypeMedia, 5, 1, ZULIdUnitFW, ZULERROR_PARAMETER, 777},
        {ZULConvertTypeMedia, ZULIdUnitFW, 0, 0, ZULERROR_PARAMETER, 777},
    };
    for (const auto& c : cases) {
        int out = 777;
        EXPECT_EQ(ZULUtilConvertPrintModeID(c.kind, c.src, c.id, c.dst, &out), c.result) << c.id;
        EXPECT_EQ(out, c.out) << c.id;
    }
    int out = 0;
    EXPECT_EQ(ZULUtilConvertID(ZULConvertTypeMedia, ZULIdUnitFW, 1, ZULIdUnitPrinterDriver, &out), 0);
    EXPECT_EQ(out, 102);
    EXPECT_EQ(ZULUtilConvertPrintModeID(ZULConvertTypeBuzzer, 1, &out), 0);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(ZULUtilConvertPrintModeID(ZULConvertTypeBuzzer, 7, &out), 0);
    EXPECT_EQ(out, -1);
    EXPECT_EQ(ZULUtilConvertPrintModeID(ZULConvertTypePowerSave, 1, &out), 0);
    EXPECT_EQ(out, -1) << "no power-save section";
}

TEST_F(PrintMode, CustomMediaRanges) {
    int first = -5, last = -5;
    EXPECT_EQ(ZULGetCustomMediaIdRange(ZULIdUnitFW, &first, &last), 0);
    EXPECT_EQ(first, 100);
    EXPECT_EQ(last, 199);
    EXPECT_EQ(ZULUtilGetCustomMediaIDRange(ZULIdUnitPrinterDriver, &first, &last), 0);
    EXPECT_EQ(first, 500);
    EXPECT_EQ(ZULGetCustomMediaIdRange(ZULIdUnitMabel, &first, &last), ZULERROR_PARAMETER) << "unit 3 has no range";
}

TEST_F(PrintMode, MaximumPaperLengths) {
    const struct { int drvMedia, width, length; } cases[] = {
        {102, 1800, 18000},   // media and width
        {102, 1810, 18000},   // at the edge of the range
        {102, 1811, 20000},   // the media-only entry
        {101, 2966, 30000},   // width-only entry, any media
        {101, 1800, 99999},   // an entry with neither never matches; the default stays... below
        {7, 1446, 14460},     // a media that converts to -1 matches media_sys_id -1
    };
    for (const auto& c : cases) {
        int out = 0;
        EXPECT_EQ(ZULGetPaperMaxLength(0, c.drvMedia, c.width, &out), 0) << c.drvMedia << "/" << c.width;
        EXPECT_EQ(out, c.length == 99999 ? 50000 : c.length) << c.drvMedia << "/" << c.width;
    }
    int out = 0;
    EXPECT_EQ(ZULUtilGetMaxPaperLength(1, 1795, &out), 0) << "firmware id 1 is system id 2";
    EXPECT_EQ(out, 18000);
}

TEST_F(PrintMode, MissingFileOrModuleList) {
    kvtest::RemoveTestFile(L"ProgramData\\Quintara\\KV470\\PrintMode.xml");
    int out = 0;
    EXPECT_EQ(ZULUtilConvertPrintModeID(1, 2, 101, 4, &out), ZULERROR_SYSTEM);
    kvtest::RemoveTestFile(L"ProgramFiles\\Quintara\\KV470\\ZULModules.xml");
    EXPECT_EQ(ZULGetPaperMaxLength(0, 101, 1800, &out), ZULERROR_SYSTEM);
}

// ---- error table ----

class ErrorTable : public testing::Test {
protected:
    void SetUp() override {
        m_key = L"SOFTWARE\\KVTest\\common_" + std::to_wstring(GetCurrentProcessId());
        ZULSetErrorTableKeyForTests(m_key);
        m_table = kvtest::WriteTestFile(L"ErrorTable_EN.ini",
                                        "[21302]\r\nErrorID=E-21302\r\nMessage1=Ink cover open\r\nMessage2=Close it\r\n"
                                        "NumberOfButton=2\r\nButtonString1=OK\r\nButtonString2=Cancel\r\nButtonString3=Never\r\n"
                                        "Comment=c\r\nAutoRecovery=1\r\nAutoRecoveryForDriver=0\r\n"
                                        "[30000]\r\nNumberOfButton=6\r\nButtonString4=four\r\nButtonString5=five\r\n"
                                        "[MACRO_INK]\r\n0=Black\r\n1=Cyan\r\n6=Gray\r\n");
    }
    void TearDown() override {
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, m_key.c_str());
        ZULSetErrorTableKeyForTests(L"");
    }
    void Register() {
        CZULRegKey key;
        ASSERT_TRUE(key.Create(HKEY_LOCAL_MACHINE, m_key.c_str()));
        ASSERT_TRUE(key.SetString(L"ErrorTable_EN", m_table));
    }
    std::wstring m_key, m_table;
};

TEST_F(ErrorTable, WithoutTheRegistryValueNothingIsRead) {
    CZULErrorTblUtil table;
    EXPECT_TRUE(table.TablePath().empty());
    ZULErrorTableEntry entry;
    EXPECT_EQ(table.GetErrorInfo(21302, ZULErrorField_All, &entry), 0);
    EXPECT_TRUE(entry.ErrorID.empty());
    EXPECT_FALSE(table.IsValidButtonIndex(21302, 1));
    std::wstring inks[7];
    EXPECT_FALSE(table.GetInkNames(inks));
}

TEST_F(ErrorTable, ReadsTheFieldsAskedFor) {
    ASSERT_NO_FATAL_FAILURE(Register());
    CZULErrorTblUtil table;
    EXPECT_EQ(table.TablePath(), m_table);
    ZULErrorTableEntry entry;
    EXPECT_EQ(table.GetErrorInfo(21302, ZULErrorField_ErrorID | ZULErrorField_Buttons, &entry), 1);
    EXPECT_EQ(entry.ErrorID, L"E-21302");
    EXPECT_TRUE(entry.Message1.empty()) << "not asked for";
    EXPECT_EQ(entry.NumberOfButton, 2);
    EXPECT_EQ(entry.ButtonString[1], L"Cancel");
    EXPECT_TRUE(entry.ButtonString[2].empty()) << "caption 3 is past NumberOfButton";

    ZULErrorTableEntry all;
    EXPECT_EQ(table.GetErrorInfo(21302, ZULErrorField_All, &all), 1);
    EXPECT_EQ(all.Message2, L"Close it");
    EXPECT_EQ(all.Comment, L"c");
    EXPECT_EQ(all.AutoRecovery, 1);

    ZULErrorTableEntry many;
    EXPECT_EQ(table.GetErrorInfo(30000, ZULErrorField_Buttons, &many), 1);
    EXPECT_EQ(many.NumberOfButton, 6);
    EXPECT_EQ(many.ButtonString[3], L"four") << "only four captions exist";

    ZULErrorTableEntry none;
    EXPECT_EQ(table.GetErrorInfo(12345, ZULErrorField_All, &none), 1) << "a missing entry reads empty";
    EXPECT_TRUE(none.ErrorID.empty());

    EXPECT_TRUE(table.IsValidButtonIndex(21302, 2));
    EXPECT_FALSE(table.IsValidButtonIndex(21302, 3));
    EXPECT_FALSE(table.IsValidButtonIndex(21302, 0));
    EXPECT_FALSE(table.IsValidButtonIndex(12345, 1));

    std::wstring inks[7];
    EXPECT_TRUE(table.GetInkNames(inks));
    EXPECT_EQ(inks[1], L"Cyan");
    EXPECT_EQ(inks[6], L"Gray");
    EXPECT_TRUE(inks[3].empty());
}

// ---- status-monitor-off guard ----

class Guard : public testing::Test {
protected:
    void SetUp() override {
        ZULSetFolderRootForTests(kvtest::TestFolder());
        m_uuid = "guard-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++s_counter);
        kvtest::WriteTestFile(L"ProgramFiles\\Quintara\\KV470\\ZULModules.xml",
                              ModuleList("<stm_off_uuid>" + m_uuid + "</stm_off_uuid>"));
    }
    void TearDown() override { ZULSetFolderRootForTests(L""); }
    std::string m_uuid;
    static int s_counter;
};
int Guard::s_counter = 0;

TEST_F(Guard, NothingLockedWithoutAWriter) {
    CZULInterProcessSynch guard;
    EXPECT_FALSE(guard.IsLockedObject());
    EXPECT_FALSE(guard.LockObject()) << "the read-only guard cannot raise the counter";
    EXPECT_FALSE(guard.IsLockedObject());
}

TEST_F(Guard, TheWritersCountDecides) {
    CZULInterProcessSynch writer{CZULInterProcessSynch::NoCounter{}};
    ASSERT_TRUE(writer.CreateObject(6, false));
    EXPECT_TRUE(writer.LockObject());
    EXPECT_TRUE(writer.LockObject());
    EXPECT_TRUE(writer.UnLockObject());
    {
        CZULInterProcessSynch reader;
        EXPECT_TRUE(reader.IsLockedObject());
        EXPECT_FALSE(reader.UnLockObject()) << "read-only";
    }
    EXPECT_TRUE(writer.UnLockObject());
    EXPECT_TRUE(writer.UnLockObject()) << "lowering at zero stays at zero";
    CZULInterProcessSynch reader;
    EXPECT_FALSE(reader.IsLockedObject());
    EXPECT_TRUE(writer.LockObject());
    EXPECT_TRUE(reader.IsLockedObject()) << "one raise after the floor is one, not zero";
}

TEST_F(Guard, ConstructionFailsWithoutItsIdentityValue) {
    kvtest::WriteTestFile(L"ProgramFiles\\Quintara\\KV470\\ZULModules.xml", ModuleList(""));
    EXPECT_THROW(CZULInterProcessSynch guard, int);
}

}  // namespace

#include "platform/spooler.h"

namespace {

TEST(SpoolerQueue, EmptyOnlyWhenTheQueueReportsNoJob) {
    kv::platform::FakeSpooler spooler;
    kv::platform::ScopedSpooler use(spooler);
    spooler.AddPrinter(L"KV470 Test");
    HANDLE printer = nullptr;
    wchar_t name[] = L"KV470 Test";
    ASSERT_TRUE(spooler.OpenPrinter(name, &printer, nullptr));
    EXPECT_FALSE(ZULUtilIsSpoolerQueueEmpty(nullptr));
    EXPECT_TRUE(ZULUtilIsSpoolerQueueEmpty(printer));
    DOC_INFO_1W doc{};
    wchar_t docName[] = L"paused job";
    doc.pDocName = docName;
    ASSERT_NE(spooler.StartDocPrinter(printer, 1, reinterpret_cast<LPBYTE>(&doc)), 0u);
    EXPECT_FALSE(ZULUtilIsSpoolerQueueEmpty(printer));
    spooler.FailNext(kv::platform::FakeSpooler::Op::EnumJobs, ERROR_INVALID_HANDLE);
    EXPECT_FALSE(ZULUtilIsSpoolerQueueEmpty(printer)) << "a failed query is not an empty queue";
    spooler.ClosePrinter(printer);
}

}  // namespace

namespace {

TEST(SpoolFileCheck, AlwaysCheckInTheSdkSettingsFileDecides) {
    ZULSetFolderRootForTests(kvtest::TestFolder());
    kvtest::WriteTestFile(L"ProgramFiles\\Quintara\\KV470\\x64\\Ashgrove.dll.ini", "[spoolfile]\r\nAlwaysCheck=1\r\n");
    EXPECT_TRUE(IsNeedSpoolFileSizeCheck());
    ZULSetFolderRootForTests(L"");
}

}  // namespace
