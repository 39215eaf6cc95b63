// Decoders of printer replies and the NVRAM and correction-area rules.
#include "station/machinecontrol/MCErrors.h"
#include "station/machinecontrol/requests/MCReplyDecoders.h"
#include "station/machinecontrol/requests/UsbInstanceId.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <ctime>
#include <string>

namespace {

std::string Hex(const std::vector<uint8_t>& bytes)
{
    static const char* d = "0123456789ABCDEF";
    std::string s;
    for (uint8_t b : bytes) {
        s.push_back(d[b >> 4]);
        s.push_back(d[b & 15]);
    }
    return s;
}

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

std::u16string Slot(const char16_t* s) { return std::u16string(s); }

std::vector<uint8_t> JobInfoBytes()
{
    std::vector<uint8_t> b(103, 0);
    b[0] = 0x11;
    b[1] = 0x22;
    b[2] = 0x12;
    b[3] = 0x34;
    b[4] = 6;
    b[5] = 3;
    std::memset(&b[6], 0x20, 16);  // blank user name
    std::memcpy(&b[22], "report.pdf", 10);
    std::memcpy(&b[54], "HOST-1", 6);
    b[70] = 0x7E;
    for (int i = 0; i < 6; ++i) {
        b[71 + 2 * i] = static_cast<uint8_t>(i + 1);  // little-endian counters 1..6
    }
    b[83] = 0x01;
    b[84] = 0x02;  // counter 7 = 0x0102
    b[85] = 0x03;
    b[86] = 0x04;  // counter 6 = 0x0304
    const uint8_t start[6] = {26, 12, 17, 9, 5, 3};
    const uint8_t end[6] = {26, 12, 17, 9, 7, 0};
    std::memcpy(&b[87], start, 6);
    std::memcpy(&b[93], end, 6);
    b[99] = 0x00;
    b[100] = 0x2A;
    b[101] = 0x01;
    b[102] = 0x00;
    return b;
}

TEST(JobInfoDecoder, FillsTheRecordFromTheDecodedBytes)
{
    const std::string text = Hex(JobInfoBytes()) + ";\x0C";
    MC_JobInfo info{};
    ASSERT_EQ(MCERROR_NO_ERROR, MCDecodeJobInfo(reinterpret_cast<const uint8_t*>(text.data()), text.size(), info));
    EXPECT_EQ(0x11, info.byType);
    EXPECT_EQ(0x22, info.bySecond);
    EXPECT_EQ(0x1234, info.usJobId);
    EXPECT_EQ(2, info.nKind);
    EXPECT_EQ(MCJobState_Completed, info.nState);
    EXPECT_EQ(u"", Slot(info.wstrFirstName));
    EXPECT_EQ(u"report.pdf", Slot(info.wstrJobName));
    EXPECT_EQ(u"HOST-1", Slot(info.wstrThirdName));
    EXPECT_EQ(0x7Eu, info.dwCode);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(i + 1, info.nCounters[i]);
    EXPECT_EQ(0x0304, info.nCounters[6]);
    EXPECT_EQ(0x0102, info.nCounters[7]);
    EXPECT_EQ(LocalTime(2026, 12, 17, 9, 5, 3), info.tmStart);
    EXPECT_EQ(LocalTime(2026, 12, 17, 9, 7, 0), info.tmEnd);
    EXPECT_EQ(0x2Au, info.dwValue);
    EXPECT_EQ(0x100u, info.dwPictureCount);
}

TEST(JobInfoDecoder, UnknownStateAndKind)
{
    std::vector<uint8_t> b = JobInfoBytes();
    b[4] = 9;
    b[5] = 0;
    const std::string text = Hex(b) + ";";
    MC_JobInfo info{};
    ASSERT_EQ(0, MCDecodeJobInfo(reinterpret_cast<const uint8_t*>(text.data()), text.size(), info));
    EXPECT_EQ(0, info.nKind);
    EXPECT_EQ(MCJobState_None, info.nState);
}

TEST(JobInfoDecoder, RefusesDataThatEndsEarlyOrHasNoEnd)
{
    // A ';' after 204 digits (102 bytes): the record needs 103, so the reply is refused instead
    // of read past its end, although the whole reply is long enough.
    std::vector<uint8_t> b = JobInfoBytes();
    b.pop_back();
    std::string text = Hex(b) + ";" + std::string(40, '0');
    MC_JobInfo info{};
    info.byType = 0x55;
    EXPECT_EQ(MCERROR_RESULT_OTHER, MCDecodeJobInfo(reinterpret_cast<const uint8_t*>(text.data()), text.size(), info));
    EXPECT_EQ(0x55, info.byType);  // untouched
    text = Hex(JobInfoBytes());
    EXPECT_EQ(MCERROR_RESULT_OTHER, MCDecodeJobInfo(reinterpret_cast<const uint8_t*>(text.data()), text.size(), info));
    text = "\x80" + Hex(JobInfoBytes()) + ";";
    EXPECT_EQ(MCERROR_BAD_HEX, MCDecodeJobInfo(reinterpret_cast<const uint8_t*>(text.data()), text.size(), info));
}

TEST(CurrentSettingsDecoder, FieldsFromTheirTexts)
{
    MCCurrentSettingsTexts t;
    t.serial = "4B5634373030303132";       // "KV4700012" (9 bytes)
    t.id = "3030313132323333";            // 8 bytes
    t.totalPrint = "10270000";
    t.cutter = "07E80C1F173B3A";
    t.time = "07EA0C1109050300";          // 8 bytes: not a printer time, converts a zero time
    t.nc = "01";
    t.ch = "00";
    t.eco = "0F";
    t.buzzer = "1";
    MC_CurrentSettings s{};
    MCDecodeCurrentSettings(t, s);
    EXPECT_EQ(0, std::memcmp(s.bySerial, "KV4700012\0", 10));
    EXPECT_EQ(0, std::memcmp(s.byUsbId, "00112233", 8));
    EXPECT_EQ(0, s.byUsbId[8]);
    EXPECT_EQ(0x2710u, s.dwTotalPrint);
    EXPECT_EQ(LocalTime(2024, 12, 31, 23, 59, 58), s.tmCutter);
    EXPECT_EQ(1, s.byNozzleCheck);
    EXPECT_EQ(0, s.byCleaning);
    EXPECT_EQ(15u, s.dwEco);
    EXPECT_EQ(1, s.byBuzzer);
}

TEST(CurrentSettingsDecoder, OverlongTextsLeaveTheirFieldsZero)
{
    MCCurrentSettingsTexts t;
    t.serial = std::string(22, 'A');
    t.id = std::string(38, '1');
    t.totalPrint = "123456789";
    MC_CurrentSettings s{};
    MCDecodeCurrentSettings(t, s);
    for (uint8_t b : s.bySerial) EXPECT_EQ(0, b);
    for (uint8_t b : s.byUsbId) EXPECT_EQ(0, b);
    EXPECT_EQ(0u, s.dwTotalPrint);
    uint8_t id[18];
    MCDecodeUsbId(std::string(38, '1'), id);
    for (uint8_t b : id) EXPECT_EQ(0, b);
    MCDecodeUsbId("414243", id);
    EXPECT_EQ('A', id[0]);
    EXPECT_EQ('C', id[2]);
    EXPECT_EQ(0, id[3]);
}

std::string Ps(const std::string& body) { return std::string("@BDC PS\r\n") + body; }

int Csic(const std::string& reply, MC_CsicInfo& info)
{
    return MCDecodeCsicInfo(reinterpret_cast<const uint8_t*>(reply.data()), reply.size(), info);
}

TEST(CsicInfoDecoder, ReplyForms)
{
    MC_CsicInfo info{};
    EXPECT_EQ(MCERROR_RESULT_OTHER, Csic(std::string("@BDC PS\r\nii:03", 14), info));
    EXPECT_EQ(MCERROR_RESULT_NA, Csic(Ps("ii:NA;\x0C"), info));
    ASSERT_EQ(0, Csic(Ps("ii:na;\x0C"), info));
    EXPECT_EQ(0, info.nReplyCode);
    ASSERT_EQ(0, Csic(Ps("ii:01;\x0C"), info));
    EXPECT_EQ(1, info.nReplyCode);
    EXPECT_EQ(0u, info.dwValue[1]);
    EXPECT_EQ(MCERROR_RESULT_OTHER, Csic(Ps("ii:03;\x0C"), info));
}

TEST(CsicInfoDecoder, ChipFields)
{
    MC_CsicInfo info{};
    ASSERT_EQ(0, Csic(Ps("ii:03;IQT:01;PDY:18;STY:19;IC1:3412;LOG:ABC;\x0C"), info));
    EXPECT_EQ(3, info.nReplyCode);
    EXPECT_EQ(0x18u, info.dwValue[1]);
    EXPECT_EQ(0u, info.dwValue[2]);
    EXPECT_EQ(0x1234u, info.dwValue[9]);
    EXPECT_EQ(u"ABC", Slot(info.wstrText[2]));
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&info);
    EXPECT_EQ(1, raw[197]);
    EXPECT_EQ(0, raw[198]);
    EXPECT_EQ(1, raw[205]);
    EXPECT_EQ(1, raw[215]);
    EXPECT_EQ(0x18u, *reinterpret_cast<const uint32_t*>(raw + 8));
}

TEST(CsicInfoDecoder, LongLogTextIsCutToItsSlot)
{
    MC_CsicInfo info{};
    std::memset(&info, 0x7F, sizeof(info));
    ASSERT_EQ(0, Csic(Ps("ii:03;LOG:" + std::string(40, 'L') + ";\x0C"), info));
    EXPECT_EQ(std::u16string(15, u'L'), Slot(info.wstrText[2]));
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&info);
    for (int i = 196; i < 216; ++i) EXPECT_EQ(i == 215 ? 1 : 0, raw[i]) << i;  // nothing spilled
}

TEST(CsicTCodeDecoder, HeaderCaseListAndBounds)
{
    MC_CsicTCode t{};
    std::string reply = "@bdc ps\r\nIA:00;T1,T22,T333;\x0C";
    ASSERT_EQ(0, MCDecodeCsicTCode(reinterpret_cast<const uint8_t*>(reply.data()), reply.size(), t));
    EXPECT_EQ(u"T1", Slot(t.wstrTCode[0]));
    EXPECT_EQ(u"T333", Slot(t.wstrTCode[2]));
    EXPECT_EQ(u"", Slot(t.wstrTCode[3]));
    reply = Ps("ia:00;" + std::string(30, 'X') + ",A,B,C,D,E,F,G;\x0C");
    ASSERT_EQ(0, MCDecodeCsicTCode(reinterpret_cast<const uint8_t*>(reply.data()), reply.size(), t));
    EXPECT_EQ(std::u16string(15, u'X'), Slot(t.wstrTCode[0]));
    EXPECT_EQ(u"E", Slot(t.wstrTCode[5]));
    reply = Ps("ia:01;A;\x0C");
    EXPECT_EQ(MCERROR_RESULT_NA, MCDecodeCsicTCode(reinterpret_cast<const uint8_t*>(reply.data()), reply.size(), t));
    reply = Ps("ia:00;\x0C");
    EXPECT_EQ(MCERROR_RESULT_OTHER, MCDecodeCsicTCode(reinterpret_cast<const uint8_t*>(reply.data()), reply.size(), t));
}

TEST(SmallDecoders, ColourNozzlePaperRemainErrorHistory)
{
    MC_CsicColorInfo c{};
    MCDecodeCsicColorInfo("FF0000,00FF00,,", c);
    EXPECT_EQ(0, c.nColor[0][0]);
    EXPECT_EQ(255, c.nColor[0][2]);
    EXPECT_EQ(255, c.nColor[1][1]);
    EXPECT_EQ(0, c.nColor[2][0]);

    const std::string groups[6] = {"000", "001", "010", "100", "000", "00"};
    uint8_t flags[6];
    MCDecodeNozzleResult(groups, flags);
    const uint8_t expected[6] = {0, 1, 1, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(flags, expected, 6));

    const std::string m[4] = {"1A", "FF", "3412", "12"};
    MC_PaperRemain r{};
    MCDecodePaperRemain(m, r);
    EXPECT_EQ(0x1A, r.nValue[0]);
    EXPECT_EQ(0xFF, r.nValue[1]);
    EXPECT_EQ(0x1234, r.nValue[2]);
    EXPECT_EQ(0x1200, r.nValue[3]);

    const std::string h[7] = {"3412", "0A", "0B", "0C", "0D", "0E", "0F"};
    const MC_ErrorHistoryEntry e = MCDecodeErrorHistoryEntry(h);
    EXPECT_EQ(0x1234, e.usErrorCode);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(0x0A + i, e.byValue[i]);
}

TEST(SplitString, EmptyPiecesCount)
{
    EXPECT_EQ(5u, MCSplitString(",A,,B,", ',').size());
    EXPECT_EQ(1u, MCSplitString("", ',').size());
    EXPECT_EQ((std::vector<std::string>{"A", ""}), MCSplitString("A,", ','));
}

TEST(LbDataDecoder, Forms)
{
    struct Case {
        std::string reply;
        int result;
        size_t bytes;
    };
    const Case cases[] = {
        {Ps("lb:0A" + std::string(224, 'F') + ";\x0C"), 0, 112},
        {Ps("lb:0A" + std::string(222, 'F') + ";\x0C"), 0, 111},
        {Ps("lb:0A" + std::string(224, 'F')), MCERROR_RESULT_OTHER, 0},
        {"lb:0A:NA;\x0C", MCERROR_RESULT_NA, 0},
        {"lb:0A:BUSY;\x0C", MCERROR_RESULT_BUSY, 0},
        {"lb:0B:BUSY;\x0C", MCERROR_RESULT_OTHER, 0},
        {Ps("lb:0B00;\x0C"), MCERROR_RESULT_OTHER, 0},
    };
    for (const Case& c : cases) {
        CMCByte out;
        EXPECT_EQ(c.result, MCDecodeLbDataReply(reinterpret_cast<const uint8_t*>(c.reply.data()), c.reply.size(), "0A", out))
            << c.reply;
        EXPECT_EQ(c.bytes, out.GetSize());
    }
}

TEST(NvramRules, RangesAreCheckedWithoutWrapping)
{
    EXPECT_FALSE(MCNvramRangeValid(8100, 100));
    EXPECT_TRUE(MCNvramRangeValid(8128, 64));
    EXPECT_TRUE(MCNvramRangeValid(0, 8192));
    EXPECT_FALSE(MCNvramRangeValid(1, 8192));
    // In 16 bits these sums wrap to 1 and would pass.
    EXPECT_FALSE(MCNvramRangeValid(0xFFFF, 2));
    EXPECT_FALSE(MCNvramRangeValid(0xF000, 0x1001));
    EXPECT_FALSE(MCNvramRangeValid(0xFFFFFFFFu, 1));
}

TEST(NvramRules, ReadBackComparison)
{
    uint8_t written[4] = {1, 2, 3, 4};
    MCNvramMismatch m;
    EXPECT_EQ(0, MCNvramCompare(0x100, written, 4, CMCByte::FromString("01020304"), &m));
    EXPECT_EQ(MCERROR_SPOOL_WRITE, MCNvramCompare(0x100, written, 4, CMCByte::FromString("010203"), &m));
    EXPECT_EQ(MCERROR_SPOOL_WRITE, MCNvramCompare(0x100, written, 4, CMCByte::FromString("0102FF04"), &m));
    EXPECT_EQ(0x102u, m.address);
    EXPECT_EQ(0xFF, m.read);
    EXPECT_EQ(3, m.written);
    // Only inside the verification gap: passes.
    EXPECT_EQ(0, MCNvramCompare(0x0EFF, written, 4, CMCByte::FromString("01FF0304"), &m));
    EXPECT_EQ(0, MCNvramCompare(0x0FF2, written, 2, CMCByte::FromString("FFFF"), &m));
    EXPECT_EQ(MCERROR_SPOOL_WRITE, MCNvramCompare(0x0FF3, written, 2, CMCByte::FromString("FFFF"), &m));
    EXPECT_EQ(0x0FF4u, m.address);
}

TEST(NvramRules, WholeFileMustHoldExactlyTheNvram)
{
    std::vector<uint8_t> bytes;
    std::string text(16384, '0');
    text[0] = 'A';
    text[1] = 'b';
    text[2] = 'G';  // not a digit: the number ends early
    text[3] = '7';
    ASSERT_EQ(0, MCParseNvramFile(text, bytes));
    ASSERT_EQ(8192u, bytes.size());
    EXPECT_EQ(0xAB, bytes[0]);
    EXPECT_EQ(0x00, bytes[1]);
    EXPECT_EQ(0, MCParseNvramFile(text + "\n", bytes));
    EXPECT_EQ(MCERROR_DATA_INCONSISTENT, MCParseNvramFile(std::string(16383, '0'), bytes));
    EXPECT_EQ(MCERROR_DATA_INCONSISTENT, MCParseNvramFile(std::string(2, '0'), bytes));
    EXPECT_EQ(MCERROR_DATA_INCONSISTENT, MCParseNvramFile(std::string(20000, '0'), bytes));
}

TEST(ChainRules, BlocksOfACorrectionArea)
{
    std::vector<uint8_t> area(150, 0xEE);
    area[0] = 100;
    area[1] = area[2] = area[3] = 0;
    area[100] = 50;
    area[101] = area[102] = area[103] = 0;
    size_t offset = 0;
    uint32_t length = 0;
    ASSERT_EQ(0, MCFindChainBlock(area.data(), area.size(), 2, offset, length));
    EXPECT_EQ(100u, offset);
    EXPECT_EQ(50u, length);
    EXPECT_EQ(MCERROR_ARGUMENT, MCFindChainBlock(area.data(), area.size(), 0, offset, length));
    EXPECT_EQ(MCERROR_DATA_INCONSISTENT, MCFindChainBlock(area.data(), area.size(), 3, offset, length));
    area[100] = 51;
    EXPECT_EQ(MCERROR_DATA_INCONSISTENT, MCFindChainBlock(area.data(), area.size(), 2, offset, length));
    area[0] = 0;
    EXPECT_EQ(MCERROR_DATA_INCONSISTENT, MCFindChainBlock(area.data(), area.size(), 1, offset, length));

    CMCByte piece = CMCByte::FromString("ab;\x0C");
    EXPECT_EQ(0, MCStripPieceTerminator(piece));
    EXPECT_EQ("ab", piece.ToString());
    piece = CMCByte::FromString("abc");
    EXPECT_EQ(MCERROR_UNEXPECTED_REPLY, MCStripPieceTerminator(piece));
    EXPECT_EQ(3u, piece.GetSize());
}

}  // namespace

TEST(UsbInstanceIdParser, Table)
{
    const struct {
        const wchar_t* id;
        bool parsed;
        uint32_t vendor, product;
        const wchar_t* suffix;
        const wchar_t* serial;  // null: no serial
    } cases[] = {
        {L"USB\\VID_04B8&PID_0ABC\\KV47000001SERIAL01", true, 0x04B8, 0x0ABC, L"KV47000001SERIAL01", L"KV47000001SERIAL01"},
        {L"USB\\VID_04b8&PID_0AbC\\X\\Y", true, 0x04B8, 0x0ABC, L"X\\Y", L"X"},
        {L"USB\\VID_12&PID_3\\S", true, 0x12, 0x3, L"S", L"S"},                // fewer digits
        {L"USB\\VID_04B81&PID_0ABC9\\S", true, 0x04B8, 0x0ABC, L"S", L"S"},     // a fifth digit is not read
        {L"USB\\VID_04B8&PID_0ABC\\", true, 0x04B8, 0x0ABC, L"", nullptr},       // empty serial
        {L"USB\\VID_04B8&PID_0ABC", false, 0, 0, nullptr, nullptr},             // no serial component
        {L"USB\\VID_04B8", false, 0, 0, nullptr, nullptr},
        {L"USB\\VID_&PID_0ABC\\S", false, 0, 0, nullptr, nullptr},              // no vendor digits
        {L"USB\\VID_XYZ&PID_0ABC\\S", false, 0, 0, nullptr, nullptr},
        {L"", false, 0, 0, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        uint32_t v = 7, p = 7;
        std::wstring suffix = L"untouched";
        const bool parsed = MCParseUsbInstanceId(c.id, v, p, suffix);
        EXPECT_EQ(c.parsed, parsed) << std::string(c.id, c.id + wcslen(c.id));
        if (parsed) {
            EXPECT_EQ(c.vendor, v);
            EXPECT_EQ(c.product, p);
            EXPECT_EQ(std::wstring(c.suffix), suffix);
        } else {
            EXPECT_EQ(7u, v);
            EXPECT_EQ(L"untouched", suffix);
        }
        std::wstring serial;
        const bool hasSerial = MCUsbSerialOfInstanceId(c.id, v, p, serial);
        EXPECT_EQ(c.serial != nullptr, hasSerial);
        if (c.serial && hasSerial) {
            EXPECT_EQ(std::wstring(c.serial), serial);
        }
    }
}
