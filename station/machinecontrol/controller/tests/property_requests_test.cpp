// Class 2 requests against the emulated printer: every request id with what the printer holds,
// the output record and the result; then the printer's refusals and broken replies.
#include "mc_fixture.h"

#include <ctime>

namespace {
using namespace mctest;
using Memory = kv470emu::MachineMemory;

int64_t LocalTime(int y, int mo, int d, int h, int mi, int s)
{
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    t.tm_isdst = 0;
    return std::mktime(&t);
}

struct Case {
    const char* name;
    uint32_t id;
    std::function<void(CMCVariant&)> input;
    int result;
    uint32_t tag;       // 0: the output stays empty
    int elementSize;
    int count;
    std::function<std::vector<uint8_t>(const Memory&)> bytes;  // expected output bytes (null: not compared)
    std::function<void(const Memory&)> effect;                 // what the printer was told
};

void None(CMCVariant&) {}

MC_CurrentSettings ExpectedSettings()
{
    MC_CurrentSettings s{};
    std::memcpy(s.bySerial, "KV47000001", 10);
    std::memcpy(s.byUsbId, "KV47000001SERIAL01", 18);
    s.dwTotalPrint = 0x2710;
    s.tmCutter = LocalTime(2024, 12, 31, 23, 59, 58);
    s.tmClock = LocalTime(2026, 12, 19, 3, 0, 0);
    s.byNozzleCheck = 1;
    s.dwEco = 0x0F;
    s.byBuzzer = 1;
    return s;
}

MC_CsicInfo ExpectedChip(int slot)
{
    MC_CsicInfo c{};
    c.nReplyCode = 3;
    c.dwValue[1] = 0x18 + slot;
    c.dwValue[2] = 0x06;
    c.dwValue[9] = 0x1200 + 0x34 + slot;
    const std::string log = "NORDA";  // the maker's logo of a genuine cartridge
    for (size_t i = 0; i < log.size(); ++i) c.wstrText[2][i] = static_cast<char16_t>(log[i]);
    c.byPresent[1] = c.byPresent[2] = c.byPresent[9] = c.byPresent[19] = 1;
    return c;
}

std::vector<Case> Cases()
{
    auto settingEffect = [](int32_t Memory::*field, int32_t value) {
        return [field, value](const Memory& m) { EXPECT_EQ(value, m.*field); };
    };
    std::vector<Case> c = {
        {"SleepTime", MC_REQ_ST_SLEEPTIME, [](CMCVariant& v) { SetInt(v, MCTag_ENUM, 0x106); }, 0, 0, 0, 0, nullptr,
         settingEffect(&Memory::sleepTime, 6)},
        {"PeriodicNozzleCheckOn", MC_REQ_ST_PERIODICNOZZLECHECK_ON, None, 0, 0, 0, 0, nullptr,
         settingEffect(&Memory::periodicNozzleCheck, 1)},
        {"PeriodicNozzleCheckOff", MC_REQ_ST_PERIODICNOZZLECHECK_OFF, None, 0, 0, 0, 0, nullptr,
         settingEffect(&Memory::periodicNozzleCheck, 0)},
        {"StartupCleaningOn", MC_REQ_ST_STARTUPCLEANING_ON, None, 0, 0, 0, 0, nullptr, settingEffect(&Memory::startupCleaning, 1)},
        {"StartupCleaningOff", MC_REQ_ST_STARTUPCLEANING_OFF, None, 0, 0, 0, 0, nullptr, settingEffect(&Memory::startupCleaning, 0)},
        {"BuzzerOn", MC_REQ_ST_BUZZER_ON, None, 0, 0, 0, 0, nullptr, settingEffect(&Memory::buzzer, 1)},
        {"BuzzerOff", MC_REQ_ST_BUZZER_OFF, None, 0, 0, 0, 0, nullptr, settingEffect(&Memory::buzzer, 0)},
        {"ExchangedPaper", MC_REQ_ST_SET_EXCHANGEDPAPERINFO,
         [](CMCVariant& v) { SetRecord(v, MCTag_MC_PaperExchangeInfo, MC_PaperExchangeInfo{0x1F3, 0x12345, 300}); }, 0, 0, 0, 0,
         nullptr,
         [](const Memory& m) {
             EXPECT_EQ(0xF3, m.exchangeType);
             EXPECT_EQ(0x2345, m.exchangeMax);
             EXPECT_EQ(300, m.exchangeRemain);
         }},
        {"NozzleCheckPermitted", MC_REQ_ST_SET_NOZZLECHECK_PERMITTED, None, 0, 0, 0, 0, nullptr,
         settingEffect(&Memory::nozzleCheckNotPermitted, 0)},
        {"NozzleCheckNotPermitted", MC_REQ_ST_SET_NOZZLECHECK_NOTPERMITTED, None, 0, 0, 0, 0, nullptr,
         settingEffect(&Memory::nozzleCheckNotPermitted, 1)},
        {"StatusCode", MC_REQ_ST_STATUSCODE, None, 0, MCTag_ENUM, 4, 1, [](const Memory&) { return Raw(int32_t{3}); }, nullptr},
        {"Brs", MC_REQ_ST_GET_BRS, [](CMCVariant& v) { SetInt(v, MCTag_INT, 2); }, 0, MCTag_BYTE, 1, 50,
         [](const Memory& m) { return Raw(m.brs + 100, 50); }, nullptr},
        {"Status", MC_REQ_ST_STATUS, None, 0, MCTag_MC_PrtStatus, 444, 1, nullptr, nullptr},
        {"NozzleCheckResult", MC_REQ_ST_NOZZLECHECKRESULT, None, 0, MCTag_FLAGS, 1, 6,
         [](const Memory&) { return std::vector<uint8_t>{0, 0, 0, 0, 0, 0}; }, nullptr},  // every row fires
        {"ColorBase", MC_REQ_ST_GET_COLORBASE, [](CMCVariant& v) { SetInt(v, MCTag_INT, 2); }, 0, MCTag_BYTE, 1, 300,
         [](const Memory& m) { return Raw(m.cb + 100, 300); }, nullptr},
        {"Version", MC_REQ_ST_VERSION, None, 0, MCTag_TEXT, 1, 7,
         [](const Memory&) { return std::vector<uint8_t>{'K', 'V', '1', '0', '.', '0', '0'}; }, nullptr},
        {"DeviceId", MC_REQ_ST_DEVICEID, None, 0, MCTag_MC_DeviceIdTexts, 768, 1,
         [](const Memory&) {
             MC_DeviceID d{};
             const char* t[6] = {"QNTRA", "QTL,REMOTE1", "KV470", "PRINTER", "KV470 large-format photo printer", "01"};
             for (int i = 0; i < 6; ++i)
                 for (size_t k = 0; t[i][k]; ++k) d.wstrText[i][k] = static_cast<char16_t>(t[i][k]);
             return Raw(d);
         },
         nullptr},
        {"CurrentSettings", MC_REQ_ST_GET_CURRENTSETTINGS, None, 0, MCTag_MC_CurrentSettings, 64, 1,
         [](const Memory&) { return Raw(ExpectedSettings()); }, nullptr},
        {"UsbId", MC_REQ_ST_GET_USBID, None, 0, MCTag_BYTE, 1, 18,
         [](const Memory&) { return Raw(reinterpret_cast<const uint8_t*>("KV47000001SERIAL01"), 18); }, nullptr},
        // The emulator's four normal pages hold 3, 0, 25 and 20 entries; the empty page is
        // answered in the short form and adds no entry.
        {"ErrorHistoryNormal", MC_REQ_ST_GET_ERRORHISTORYNORMAL, None, 0, MCTag_MC_ErrorHistoryNormal, 10, 65, nullptr, nullptr},
        {"ErrorHistoryFatal", MC_REQ_ST_GET_ERRORHISTORYFATAL, None, 0, MCTag_MC_ErrorHistoryFatal, 10, 20, nullptr, nullptr},
        {"CancelInkChanged", MC_REQ_ST_CANCEL_INKCHANGEDFLG, None, 0, 0, 0, 0, nullptr, nullptr},
        {"CancelPaperChange", MC_REQ_ST_CANCEL_PAPERCHANGEFLG, [](CMCVariant& v) { SetByte(v, 1); }, 0, 0, 0, 0, nullptr, nullptr},
        {"CancelCleaningFailed", MC_REQ_ST_CANCEL_CLEANING_FAILED, None, 0, 0, 0, 0, nullptr, nullptr},
        {"PaperRemain", MC_REQ_ST_PAPER_REMAIN_INFO, [](CMCVariant& v) { SetRecord(v, MCTag_MC_PaperRemain, MC_PaperRemain{{1, 255, 0, 0}}); },
         0, MCTag_MC_PaperRemain, 16, 1, [](const Memory&) { return Raw(MC_PaperRemain{{0x1A, 0xFF, 0x1234, 0x64}}); }, nullptr},
        {"CsicInfo", MC_REQ_ST_GET_CSICINFO, [](CMCVariant& v) { SetByte(v, 2); }, 0, MCTag_MC_InkCartridgeInfo, 216, 1,
         [](const Memory&) { return Raw(ExpectedChip(2)); }, nullptr},
        {"CsicTCode", MC_REQ_ST_GET_CSIC_TCODE, None, 0, MCTag_MC_CartridgeTexts, 192, 1,
         [](const Memory&) {
             MC_CsicTCode t{};
             for (int i = 0; i < 6; ++i) {
                 const std::string s = "T470" + std::to_string(i + 1);
                 for (size_t k = 0; k < s.size(); ++k) t.wstrTCode[i][k] = static_cast<char16_t>(s[k]);
             }
             return Raw(t);
         },
         nullptr},
        {"CsicColorInfo", MC_REQ_ST_GET_CSIC_COLORINFO, None, 0, MCTag_MC_SlotEntries, 72, 1,
         [](const Memory&) {
             MC_CsicColorInfo c{{{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {0, 255, 255}, {255, 255, 0}, {255, 0, 255}}};
             return Raw(c);
         },
         nullptr},
        {"BrsSize", MC_REQ_ST_GET_BRS_SIZE, [](CMCVariant& v) { SetInt(v, MCTag_INT, 3); }, 0, MCTag_INT, 4, 1,
         [](const Memory&) { return Raw(int32_t{700}); }, nullptr},
        {"ColorBaseSize", MC_REQ_ST_GET_COLORBASE_SIZE, [](CMCVariant& v) { SetInt(v, MCTag_INT, 1); }, 0, MCTag_INT, 4, 1,
         [](const Memory&) { return Raw(int32_t{100}); }, nullptr},
        {"CsicInfoAll", MC_REQ_ST_GET_CSICINFO_ALL, None, 0, MCTag_MC_InkCartridgeInfo, 216, 6,
         [](const Memory&) {
             std::vector<uint8_t> all;
             for (int s = 0; s < 6; ++s) {
                 const auto one = Raw(ExpectedChip(s));
                 all.insert(all.end(), one.begin(), one.end());
             }
             return all;
         },
         nullptr},
        {"MediaTable", MC_REQ_ST_GET_MEDIATABLE, [](CMCVariant& v) { SetByte(v, 3); }, 0, MCTag_MC_MediaTableInfo, 112, 1,
         [](const Memory& m) { return Raw(m.mediaTable[3], 112); }, nullptr},
        {"Heater", MC_REQ_ST_GET_HEATER, None, 0, MCTag_FLAGS, 1, 1, [](const Memory&) { return std::vector<uint8_t>{1}; }, nullptr},
        // Refused inputs and ids.
        {"SleepTimeOfAnotherTag", MC_REQ_ST_SLEEPTIME, [](CMCVariant& v) { SetInt(v, MCTag_INT, 6); }, MCERROR_NO_COMMAND, 0, 0, 0,
         nullptr, settingEffect(&Memory::sleepTime, -1)},
        {"BrsBlockZero", MC_REQ_ST_GET_BRS, [](CMCVariant& v) { SetInt(v, MCTag_INT, 0); }, MCERROR_ARGUMENT, 0, 0, 0, nullptr,
         [](const Memory& m) { EXPECT_EQ(0u, m.brsExchanges); }},
        {"BrsBlockBeyondTheArea", MC_REQ_ST_GET_BRS, [](CMCVariant& v) { SetInt(v, MCTag_INT, 4); }, MCERROR_DATA_INCONSISTENT, 0, 0,
         0, nullptr, nullptr},
        {"ColorBaseBlockZero", MC_REQ_ST_GET_COLORBASE_SIZE, [](CMCVariant& v) { SetInt(v, MCTag_INT, -1); }, MCERROR_ARGUMENT, 0, 0,
         0, nullptr, [](const Memory& m) { EXPECT_EQ(0u, m.cbExchanges); }},
        {"CsicSlotSix", MC_REQ_ST_GET_CSICINFO, [](CMCVariant& v) { SetByte(v, 6); }, MCERROR_ARGUMENT, 0, 0, 0, nullptr, nullptr},
        {"MediaTableEntryTen", MC_REQ_ST_GET_MEDIATABLE, [](CMCVariant& v) { SetByte(v, 10); }, MCERROR_ARGUMENT, 0, 0, 0, nullptr,
         nullptr},
        {"PaperRemainOfAnotherTag", MC_REQ_ST_PAPER_REMAIN_INFO, [](CMCVariant& v) { SetInt(v, MCTag_INT, 1); }, MCERROR_ARGUMENT, 0,
         0, 0, nullptr, nullptr},
        {"UnknownId", 0x2000D, None, MCERROR_ARGUMENT, 0, 0, 0, nullptr, nullptr},
    };
    return c;
}

class PropertyRequest : public Printer, public ::testing::WithParamInterface<Case> {};

TEST_P(PropertyRequest, AnswersFromThePrinter)
{
    const Case& c = GetParam();
    CMCVariant in, out;
    c.input(in);
    ASSERT_EQ(c.result, Request(c.id, in, out)) << c.name;
    EXPECT_EQ(c.tag, out.GetTag());
    if (c.tag != 0) {
        EXPECT_EQ(c.elementSize, out.GetElementSize());
        EXPECT_EQ(c.count, out.GetElementCount());
    }
    const auto memory = Memory();
    if (c.bytes) {
        EXPECT_EQ(c.bytes(*memory), Data(out));
    }
    if (c.effect) c.effect(*memory);
}

INSTANTIATE_TEST_SUITE_P(EveryId, PropertyRequest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

struct FaultCase {
    const char* name;
    uint32_t id;
    std::function<void(CMCVariant&)> input;
    uint32_t fault;
    int32_t value;
    uint32_t channel;
    int result;
};

class PropertyFault : public Printer, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(PropertyFault, GivesTheResultOfTheReply)
{
    const FaultCase& c = GetParam();
    ASSERT_EQ(0, KvEmuQueueFault(Name(), c.fault, 3, c.value, 0, c.channel));
    CMCVariant in, out;
    c.input(in);
    EXPECT_EQ(c.result, Request(c.id, in, out)) << c.name;
    if (c.result != 0) {
        EXPECT_EQ(0u, out.GetTag());
    }
}

const FaultCase kFaults[] = {
    {"StatusBusyIsNoError", MC_REQ_ST_STATUS, None, KVEMU_FAULT_BUSY, 0, KVEMU_CHANNEL_D4, 0},
    {"StatusNaIsNoError", MC_REQ_ST_STATUS, None, KVEMU_FAULT_NA, 0, KVEMU_CHANNEL_D4, 0},
    {"StatusTimeOut", MC_REQ_ST_STATUS, None, KVEMU_FAULT_TIMEOUT, 0, KVEMU_CHANNEL_D4, MCERROR_RETRY},
    {"StatusShortReply", MC_REQ_ST_STATUS, None, KVEMU_FAULT_TRUNCATED, 5, KVEMU_CHANNEL_D4, MCERROR_UNEXPECTED_REPLY},
    {"CurrentSettingsBusy", MC_REQ_ST_GET_CURRENTSETTINGS, None, KVEMU_FAULT_BUSY, 0, KVEMU_CHANNEL_D4, MCERROR_RESULT_BUSY},
    {"CurrentSettingsNa", MC_REQ_ST_GET_CURRENTSETTINGS, None, KVEMU_FAULT_NA, 0, KVEMU_CHANNEL_D4, MCERROR_RESULT_NA},
    {"CurrentSettingsShortReply", MC_REQ_ST_GET_CURRENTSETTINGS, None, KVEMU_FAULT_TRUNCATED, 4, KVEMU_CHANNEL_D4,
     MCERROR_UNEXPECTED_REPLY},
    {"MediaTableBusy", MC_REQ_ST_GET_MEDIATABLE, [](CMCVariant& v) { SetByte(v, 1); }, KVEMU_FAULT_BUSY, 0, KVEMU_CHANNEL_D4,
     MCERROR_RESULT_BUSY},
    {"MediaTableNa", MC_REQ_ST_GET_MEDIATABLE, [](CMCVariant& v) { SetByte(v, 1); }, KVEMU_FAULT_NA, 0, KVEMU_CHANNEL_D4,
     MCERROR_RESULT_NA},
    {"MediaTableShortReply", MC_REQ_ST_GET_MEDIATABLE, [](CMCVariant& v) { SetByte(v, 1); }, KVEMU_FAULT_TRUNCATED, 100,
     KVEMU_CHANNEL_D4, MCERROR_RESULT_OTHER},
    {"MediaTableTimeOut", MC_REQ_ST_GET_MEDIATABLE, [](CMCVariant& v) { SetByte(v, 1); }, KVEMU_FAULT_TIMEOUT, 0,
     KVEMU_CHANNEL_D4, MCERROR_RETRY},
    {"CsicInfoNa", MC_REQ_ST_GET_CSICINFO, [](CMCVariant& v) { SetByte(v, 0); }, KVEMU_FAULT_NA, 0, KVEMU_CHANNEL_D4,
     MCERROR_RESULT_OTHER},
    {"CsicInfoShortReply", MC_REQ_ST_GET_CSICINFO, [](CMCVariant& v) { SetByte(v, 0); }, KVEMU_FAULT_TRUNCATED, 14,
     KVEMU_CHANNEL_D4, MCERROR_RESULT_OTHER},
    {"TCodeBusy", MC_REQ_ST_GET_CSIC_TCODE, None, KVEMU_FAULT_BUSY, 0, KVEMU_CHANNEL_D4, MCERROR_RESULT_OTHER},
    {"ColorInfoBusy", MC_REQ_ST_GET_CSIC_COLORINFO, None, KVEMU_FAULT_BUSY, 0, KVEMU_CHANNEL_D4, MCERROR_RESULT_BUSY},
    {"NozzleResultNa", MC_REQ_ST_NOZZLECHECKRESULT, None, KVEMU_FAULT_NA, 0, KVEMU_CHANNEL_D4, MCERROR_RESULT_NA},
    {"HistoryBusy", MC_REQ_ST_GET_ERRORHISTORYFATAL, None, KVEMU_FAULT_BUSY, 0, KVEMU_CHANNEL_D4, MCERROR_RESULT_BUSY},
    {"PaperRemainNa", MC_REQ_ST_PAPER_REMAIN_INFO, [](CMCVariant& v) { SetRecord(v, MCTag_MC_PaperRemain, MC_PaperRemain{}); },
     KVEMU_FAULT_NA, 0, KVEMU_CHANNEL_D4, MCERROR_RESULT_NA},
    {"CancelFlagNa", MC_REQ_ST_CANCEL_CLEANING_FAILED, None, KVEMU_FAULT_NA, 0, KVEMU_CHANNEL_D4, MCERROR_RESULT_NA},
    {"CancelInkBusy", MC_REQ_ST_CANCEL_INKCHANGEDFLG, None, KVEMU_FAULT_BUSY, 0, KVEMU_CHANNEL_D4, MCERROR_RESULT_BUSY},
    {"HeaterShortReply", MC_REQ_ST_GET_HEATER, None, KVEMU_FAULT_TRUNCATED, 15, KVEMU_CHANNEL_D4, MCERROR_RESULT_OTHER},
    {"ColorBaseBusy", MC_REQ_ST_GET_COLORBASE, [](CMCVariant& v) { SetInt(v, MCTag_INT, 1); }, KVEMU_FAULT_BUSY, 0,
     KVEMU_CHANNEL_D4, MCERROR_RESULT_BUSY},
    {"VersionTimeOut", MC_REQ_ST_VERSION, None, KVEMU_FAULT_TIMEOUT, 0, KVEMU_CHANNEL_D4, MCERROR_RETRY},
    {"DeviceIdBusy", MC_REQ_ST_DEVICEID, None, KVEMU_FAULT_BUSY, 0, KVEMU_CHANNEL_D4, MCERROR_RESULT_BUSY},
};

INSTANTIATE_TEST_SUITE_P(Refusals, PropertyFault, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

TEST_F(Printer, SettingWritesAreRefusedInTheErrorState)
{
    ASSERT_EQ(0, KvEmuSetState(Name(), KVEMU_ERROR));
    CMCVariant in, out;
    EXPECT_EQ(MCERROR_PRINTER_ERROR, Request(MC_REQ_ST_BUZZER_ON, in, out));
    EXPECT_EQ(-1, Memory()->buzzer);
}

TEST_F(Printer, BrsAreaIsReadOnceAndKept)
{
    CMCVariant in, out;
    SetInt(in, MCTag_INT, 1);
    ASSERT_EQ(0, Request(MC_REQ_ST_GET_BRS, in, out));
    EXPECT_EQ(3u, Memory()->brsExchanges);  // piece 0 for the count, then pieces 1 and 2
    SetInt(in, MCTag_INT, 3);
    CMCVariant out3;
    ASSERT_EQ(0, Request(MC_REQ_ST_GET_BRS, in, out3));
    EXPECT_EQ(700, out3.GetElementCount());
    EXPECT_EQ(3u, Memory()->brsExchanges);
}

TEST_F(Printer, BrsAreaWithAFailedPieceIsNotKept)
{
    Edit([](kv470emu::MachineMemory& m) { m.brsFailPiece = 2; });
    CMCVariant in, out;
    SetInt(in, MCTag_INT, 1);
    // Block 1 lies in piece 1, but the area is incomplete: the request fails and nothing is kept.
    EXPECT_EQ(MCERROR_DATA_INCONSISTENT, Request(MC_REQ_ST_GET_BRS, in, out));
    EXPECT_EQ(0u, out.GetTag());
    Edit([](kv470emu::MachineMemory& m) { m.brsFailPiece = 0; });
    SetInt(in, MCTag_INT, 3);
    ASSERT_EQ(0, Request(MC_REQ_ST_GET_BRS, in, out));
    const auto memory = Memory();
    EXPECT_EQ(Raw(memory->brs + 150, 700), Data(out));
    // The count is not asked again; both pieces are read again.
    EXPECT_EQ(3u + 2u, memory->brsExchanges);
}

TEST_F(Printer, TheNozzleCheckResultFlagsTheRowsWithMissingNozzles)
{
    // The rows in the head's order (colour codes 11 02 04 01 12 00); the last row's group is the
    // two-character one.
    auto flags = [&] {
        CMCVariant in, out;
        EXPECT_EQ(0, Request(MC_REQ_ST_NOZZLECHECKRESULT, in, out));
        return Data(out);
    };
    const uint16_t cyan[] = {37}, black[] = {0, 179};
    ASSERT_EQ(0, KvEmuSetMissingNozzles(Name(), 0x02, cyan, 1));
    EXPECT_EQ(flags(), (std::vector<uint8_t>{0, 1, 0, 0, 0, 0}));
    ASSERT_EQ(0, KvEmuSetMissingNozzles(Name(), 0x00, black, 2));
    EXPECT_EQ(flags(), (std::vector<uint8_t>{0, 1, 0, 0, 0, 1}));
    ASSERT_EQ(0, KvEmuSetMissingNozzles(Name(), 0x02, nullptr, 0));  // cyan fires again
    EXPECT_EQ(flags(), (std::vector<uint8_t>{0, 0, 0, 0, 0, 1}));
    ASSERT_EQ(0, KvEmuSetMissingNozzles(Name(), 0x00, nullptr, 0));
    EXPECT_EQ(flags(), (std::vector<uint8_t>(6, 0)));
    EXPECT_EQ(-1, KvEmuSetMissingNozzles(Name(), 0x33, cyan, 1)) << "no row of the head";
}

TEST_F(Printer, LongPrinterTextsAreCutToTheirSlots)
{
    Edit([](kv470emu::MachineMemory& m) {
        std::snprintf(m.deviceId[4], sizeof(m.deviceId[4]), "%s", std::string(150, 'D').c_str());
        std::snprintf(m.chip[0], sizeof(m.chip[0]), "03;PDY:01;LOG:%s;", std::string(60, 'L').c_str());
        std::snprintf(m.tcodes, sizeof(m.tcodes), "%s,B", std::string(40, 'T').c_str());
    });
    CMCVariant in, out;
    ASSERT_EQ(0, Request(MC_REQ_ST_DEVICEID, in, out));
    const auto* id = reinterpret_cast<const MC_DeviceID*>(out.GetData());
    EXPECT_EQ(std::u16string(63, u'D'), std::u16string(id->wstrText[4]));
    EXPECT_EQ(u"01", std::u16string(id->wstrText[5]));

    CMCVariant slot, chip;
    SetByte(slot, 0);
    ASSERT_EQ(0, Request(MC_REQ_ST_GET_CSICINFO, slot, chip));
    const auto* c = reinterpret_cast<const MC_CsicInfo*>(chip.GetData());
    EXPECT_EQ(std::u16string(15, u'L'), std::u16string(c->wstrText[2]));
    EXPECT_EQ(1, c->byPresent[19]);

    Edit([](kv470emu::MachineMemory& m) { m.mediaTableExtraBytes = 20; });
    CMCVariant entry, table;
    SetByte(entry, 2);
    ASSERT_EQ(0, Request(MC_REQ_ST_GET_MEDIATABLE, entry, table));
    ASSERT_EQ(112, table.GetElementSize());
    EXPECT_EQ(Raw(Memory()->mediaTable[2], 112), Data(table));

    CMCVariant codes;
    ASSERT_EQ(0, Request(MC_REQ_ST_GET_CSIC_TCODE, in, codes));
    const auto* t = reinterpret_cast<const MC_CsicTCode*>(codes.GetData());
    EXPECT_EQ(std::u16string(15, u'T'), std::u16string(t->wstrTCode[0]));
    EXPECT_EQ(u"B", std::u16string(t->wstrTCode[1]));
}

}  // namespace
