// The printer's status reply in both forms, the freshness of a stored reply and the status
// reader's argument line.
#include <string>

#include <gtest/gtest.h>

#include "driver/ui/modeldata/StatusReply.h"

namespace kv::modeldata {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Puts the head and the closing form feed around a body, so a case spells out only its tag:value;
// fields. The head always ends in CR LF here, which is why the reply without them in Validity is
// built byte by byte.
Bytes TextReply(const std::string& body) {
    const std::string r = "@BDC ST\r\n" + body + "\f";
    return Bytes(r.begin(), r.end());
}

// A binary reply laid out as the KV470 sends it: T counts the field bytes after itself.
Bytes BinaryReply(const Bytes& fields) {
    // The head takes ten bytes, so T stands at indexes 10 and 11 and the fields begin at 12.
    // MalformedFields overwrites r[10] and r[11] and depends on these positions.
    Bytes r = {'@', 'B', 'D', 'C', ' ', 'S', 'T', '2', '\r', '\n'};
    // T is stored low byte first: three field bytes give 03 00. The closing semicolon and form
    // feed are not counted in it.
    r.push_back(static_cast<std::uint8_t>(fields.size()));
    r.push_back(static_cast<std::uint8_t>(fields.size() >> 8));
    r.insert(r.end(), fields.begin(), fields.end());
    r.push_back(';');
    r.push_back('\f');
    return r;
}

// Drops the flag that tells which form was parsed, as most tests know the form they built.
// InkErrorFlags needs that flag, so its test calls ParseStatusReply directly. With no layout, the
// inks come out in the order and number in which the reply sends them.
int Parse(const Bytes& reply, StatusFields& f, const InkLayoutBlock* layout = nullptr) {
    bool binary = false;
    return ParseStatusReply(reply.data(), reply.size(), layout, f, binary);
}

TEST(StatusReplyText, Validity) {
    struct Case { const char* body; int result; };
    const Case cases[] = {
        {"ST:00;", -1},          // status 0 and no error
        {"ST:00;ER:04;", 0},
        {"ST:04;", 0},
        {"ER:04;", -1},          // no status
        {"st:01;", 0},           // tags compare without regard to case
        {"ST:0G;", -1},          // bad digits
        {"ST:01;PP:;", -1},      // a semicolon first
        {"ST:01;PP:03", -1},     // fewer than 4 characters
        {"ST:01;CD:03", -1},     // a column that does not fit
    };
    // Each case gets its own StatusFields, so no result can rest on what an earlier reply left
    // behind.
    for (const Case& c : cases) {
        StatusFields f;
        EXPECT_EQ(Parse(TextReply(c.body), f), c.result) << c.body;
    }
    StatusFields f;
    const Bytes notAReply = {'@', 'B', 'D', 'C', ' ', 'X', '\r', '\n'};
    EXPECT_EQ(Parse(notAReply, f), -1);
    // The first field follows the head's ST directly, without CR LF in between.
    const Bytes noReturn = {'@', 'B', 'D', 'C', ' ', 'S', 'T', 'S', 'T', ':', '0', '1', ';'};
    EXPECT_EQ(Parse(noReturn, f), -1);
}

TEST(StatusReplyText, Fields) {
    StatusFields f;
    // Two hex digits make one value in WR, IQ, PP and RC, while an INK code takes four. The letter
    // pairs NA and RE in IQ stand where a level would be and become states.
    ASSERT_EQ(Parse(TextReply("ST:04;WR:10,11,F0;IQ:6E00NARE2A;PP:0301;RC:07;INK:0012,0034;IG:010203,040506;SB:BIN1;"), f), 0);
    ASSERT_TRUE(f.warnings.present);
    EXPECT_EQ(f.warnings.value, (Bytes{0x10, 0x11, 0xF0}));
    ASSERT_TRUE(f.inkLevels.present);
    // IQ splits into 6E, 00, NA, RE and 2A. 6E is 110 and is cut to 100, 00 stays 0, both letter
    // pairs give 255 for no level, and 2A is 42. Levels and states run in parallel, so index 2 is
    // 255 here and kInkNA below.
    EXPECT_EQ(f.inkLevels.value, (Bytes{100, 0, 255, 255, 42})) << "110 becomes 100";
    EXPECT_EQ(f.inkStates.value, (std::vector<std::uint32_t>{kInkLevel, kInkLevel, kInkNA, kInkRE, kInkLevel}));
    EXPECT_TRUE(f.paperPath.present) << "present, though its first value is not 0, 1 or 2";
    // PP:0301 starts with 3, and that alone turns both values into 255, even though the second one
    // is a plain 1.
    EXPECT_EQ(f.paperPath.value[0], 255);
    EXPECT_EQ(f.paperPath.value[1], 255);
    EXPECT_EQ(f.replacement.value, (Bytes{7}));
    EXPECT_EQ(f.inkCodes.value, (std::vector<std::uint32_t>{0x12, 0x34}));
    // The first byte is the lowest one: 01 02 03 becomes 0x030201. The INK codes above are read
    // the other way, high digits first.
    EXPECT_EQ(f.threeByteValues.value, (std::vector<std::uint32_t>{0x030201, 0x060504}));
    EXPECT_EQ(f.binText.value, "SB:BIN1");
}

TEST(StatusReplyText, DeviceRecordAndCartridgeValues) {
    StatusFields f;
    // CD splits into 03, ABCD, 11, 22, NAVL, NA, 05 and 06. The fifth value is four characters
    // wide like ABCD, so its placeholder is NAVL, and it reads as 0, while the two-character NA
    // reads as 255.
    ASSERT_EQ(Parse(TextReply("ST:01;CD:03ABCD1122NAVLNA0506X;AI:MI:07,CW:0A1122NA;PP:0102;"), f), 0);
    ASSERT_TRUE(f.device.present);
    EXPECT_EQ(f.device.value.kind, 3);
    EXPECT_EQ(f.device.value.a, 0xABCD);
    EXPECT_EQ(f.device.value.b, 0x11);
    EXPECT_EQ(f.device.value.c, 0x22);
    EXPECT_EQ(f.device.value.d, 0);
    EXPECT_EQ(f.device.value.e, 255);
    EXPECT_EQ(f.device.value.f, 5);
    EXPECT_EQ(f.device.value.g, 6);
    EXPECT_TRUE(f.cartridgeTrailing.present);
    // The 7 comes from the MI part, although that part stands before CW in the field.
    EXPECT_EQ(f.cartridgeTrailing.value, 7);
    EXPECT_EQ(f.cartridgeHead, 0x0A);
    // CW gives its first byte, 0A, to cartridgeHead and the other three to this list. NA becomes
    // the character '2' here, not the 255 it gives for an ink level.
    EXPECT_EQ(f.cartridge.value, (Bytes{0x11, 0x22, '2'}));
    EXPECT_EQ(f.paperPath.value[0], 1);
    EXPECT_EQ(f.paperPath.value[1], 2);
}

TEST(StatusReplyBinary, InkEntries) {
    // Three-byte entries: the state or level in the third byte.
    StatusFields f;
    // Each field is a tag, a length and that many bytes. 01 01 04 is status 4. 0F has length 0x0A:
    // one byte for the entry size 3, then three entries of three bytes, 1 + 3 * 3 = 10.
    ASSERT_EQ(Parse(BinaryReply({0x01, 0x01, 0x04, 0x0F, 0x0A, 0x03, 0x00, 0x05, 0xC8, 0x00, 0x06, 'w', 0x00, 0x03, 50}), f), 0);
    ASSERT_TRUE(f.inkLevels.present);
    EXPECT_EQ(f.inkStates.value, (std::vector<std::uint32_t>{kInkCI, kInkWE, kInkLevel})) << "200 is a state above 100";
    EXPECT_EQ(f.inkLevels.value, (Bytes{255, 255, 50}));
    EXPECT_EQ(f.inkCodes.value[0], 0x0005u);
    ASSERT_TRUE(f.inkField0F.present);
    // Twelve matches the ten bytes counted by the length plus the tag and the length byte
    // themselves.
    EXPECT_EQ(f.inkField0F.value.size(), 12u);
}

TEST(StatusReplyBinary, FourByteEntriesOfTheKV470) {
    // The KV470's entries: colour, 0, state letter, level.
    StatusFields f;
    // Length 0x11 is 17: the entry size 4 and four entries of four bytes. A third byte of 0 or 'i'
    // sends the reader to the fourth: 61 and 80 are levels, but 200 lies above 100 and becomes
    // kInkCI with level 255. With 'n' the fourth byte, 0, is not taken as a level.
    ASSERT_EQ(Parse(BinaryReply({0x01, 0x01, 0x04, 0x0F, 0x11, 0x04, 0x05, 0x00, 0x00, 61, 0x06, 0x00, 'n', 0,
                                 0x03, 0x00, 'i', 80, 0x07, 0x00, 'i', 200}), f), 0);
    EXPECT_EQ(f.inkStates.value, (std::vector<std::uint32_t>{kInkLevel, kInkNA, kInkLevel, kInkCI}));
    EXPECT_EQ(f.inkLevels.value, (Bytes{61, 255, 80, 255})) << "'i' leaves the level to the fourth byte";
    EXPECT_EQ(f.inkCodes.value[0], 0x0500u) << "code from the first two bytes, big-endian";
}

TEST(StatusReplyBinary, ReverseLayoutAndClampedInks) {
    // The second number is the ink count and the fourth turns the order round, so entry i lands at
    // index count - 1 - i.
    const InkLayoutBlock four = {0, 4, 1, 1, 0};
    StatusFields f;
    ASSERT_EQ(Parse(BinaryReply({0x01, 0x01, 0x04, 0x0F, 0x07, 0x03, 0x00, 0x01, 10, 0x00, 0x02, 20}), f, &four), 0);
    ASSERT_EQ(f.inkLevels.value.size(), 4u);
    EXPECT_EQ(f.inkLevels.value[3], 10) << "the first entry lands at ink 4";
    EXPECT_EQ(f.inkLevels.value[2], 20);
    const InkLayoutBlock two = {0, 2, 1, 1, 0};
    // With two inks the first entry goes to index 1 and the second to index 0. The third would
    // fall at -1, so it must be dropped before it is stored. Parsing into the same StatusFields
    // also shows that the four levels of the earlier reply are replaced.
    ASSERT_EQ(Parse(BinaryReply({0x01, 0x01, 0x04, 0x0F, 0x0A, 0x03, 0, 1, 10, 0, 2, 20, 0, 3, 30}), f, &two), 0);
    EXPECT_EQ(f.inkLevels.value, (Bytes{20, 10})) << "entries beyond the ink count are dropped";
}

TEST(StatusReplyBinary, MalformedFields) {
    struct Case { const char* what; Bytes reply; int result; bool inks; };
    const Case cases[] = {
        {"entry size 0", BinaryReply({0x01, 0x01, 0x04, 0x0F, 0x03, 0x00, 0x01, 0x02}), 0, false},
        {"entry size 2", BinaryReply({0x01, 0x01, 0x04, 0x0F, 0x03, 0x02, 0x01, 0x02}), 0, false},
        {"T zero", [] { Bytes r = BinaryReply({0x01, 0x01, 0x04}); r[10] = 0; return r; }(), -1, false},
        {"field past the end", BinaryReply({0x01, 0x01, 0x04, 0x0F, 0x40, 0x03}), 0, false},
        {"T beyond the body", [] { Bytes r = BinaryReply({0x01, 0x01, 0x04}); r[10] = 0xFF; r[11] = 0xFF; return r; }(), 0, false},
    };
    // A bad ink field costs only the inks: status 4 was read before it, so the reply still counts
    // as valid. With T zero the status field is not taken either, which gives -1. A T of 0xFFFF is
    // limited to the bytes that are there.
    for (const Case& c : cases) {
        StatusFields f;
        EXPECT_EQ(Parse(c.reply, f), c.result) << c.what;
        EXPECT_EQ(f.inkLevels.present, c.inks) << c.what;
    }
}

TEST(StatusReplyBinary, OtherFields) {
    StatusFields f;
    // Tags need not rise: 0x28 comes before 0x15 and 0x1F. The byte order depends on the field:
    // 0x0A holds 12 34 for 0x1234, high byte first, while 0x28 holds 01 00 00 80 for 0x80000001,
    // low byte first.
    const Bytes reply = BinaryReply({0x01, 0x01, 0x03, 0x02, 0x01, 0x09, 0x06, 0x02, 0x01, 0x07, 0x0A, 0x0A, 0x03, 0x12, 0x34, 1, 2,
                                     0x56, 0x78, 3, 4, 5, 0x10, 0x03, 1, 2, 3, 0x12, 0x02, 'A', 'B', 0x28, 0x04, 1, 0, 0, 0x80,
                                     0x15, 0x02, 0xAA, 0xBB, 0x1F, 0x03, 'S', 'N', '1'});
    ASSERT_EQ(Parse(reply, f), 0);
    EXPECT_EQ(f.error.value, 9);
    EXPECT_EQ(f.paperPath.value[0], 1);
    EXPECT_EQ(f.device.value.a, 0x1234);
    EXPECT_EQ(f.device.value.g, 5);
    EXPECT_EQ(f.threeByteValues.value, (std::vector<std::uint32_t>{0x030201}));
    // The SB: prefix is not in the field's bytes. The parser adds it, so that binText looks the
    // same as after a text reply.
    EXPECT_EQ(f.binText.value, "SB:AB");
    EXPECT_EQ(f.value28.value, 0x80000001u);
    EXPECT_EQ(f.list15.value, (Bytes{0xAA, 0xBB}));
    EXPECT_EQ(f.serial.value, "SN1");
}

// The duplex unit (0x44) and the remote-command channel (0x45) as the printer-information
// dialog reads them: known / connected only with the field, the unit there by bit 0x04.
TEST(StatusReplyBinary, DuplexUnitAndConnectionRecords) {
    struct Case {
        const char* name;
        Bytes fields;
        std::uint16_t known;
        std::uint8_t state;
        std::uint32_t connected, channel;
    };
    const Case cases[] = {
        {"neither field", {0x01, 0x01, 0x04}, 0, 0, 0, 0},
        {"a unit attached, remote commands", {0x01, 0x01, 0x04, 0x44, 0x01, 0x05, 0x45, 0x01, 0x04}, 1, 0x05, 1, 4},
        {"no unit, another channel", {0x01, 0x01, 0x04, 0x44, 0x01, 0x00, 0x45, 0x01, 0x02}, 1, 0x00, 1, 2},
        {"empty fields tell nothing", {0x01, 0x01, 0x04, 0x44, 0x00, 0x45, 0x00}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        StatusFields f;
        ASSERT_EQ(Parse(BinaryReply(c.fields), f), 0) << c.name;
        const DuplexUnitRecord unit = DuplexUnitOf(f);
        EXPECT_EQ(unit.known, c.known) << c.name;
        // The whole byte is handed on, 0x05 and not just the bit 0x04, so a caller has to mask it.
        EXPECT_EQ(unit.state, c.state) << c.name;
        const ConnectionRecord connection = ConnectionOf(f);
        EXPECT_EQ(connection.connected, c.connected) << c.name;
        EXPECT_EQ(connection.channel, c.channel) << c.name;
    }
    // A text reply has neither.
    StatusFields text;
    ASSERT_EQ(Parse(TextReply("ST:04;"), text), 0);
    EXPECT_EQ(DuplexUnitOf(text).known, 0);
    EXPECT_EQ(ConnectionOf(text).connected, 0u);
}

TEST(StatusReplyBinary, InkErrorFlagsAndLevels) {
    const InkLayoutBlock layout = {0, 4, 1, 0, 0};
    StatusFields f;
    bool binary = false;
    // The 0x0F field holds 13 bytes: the entry size 3 and four entries with the levels 0, 50, 0
    // and 70.
    const Bytes reply = BinaryReply({0x01, 0x01, 0x04, 0x04, 0x01, 0x11, 0x0F, 0x0D, 0x03, 0, 0, 0, 0, 1, 50, 0, 2, 0, 1, 0, 70});
    ASSERT_EQ(ParseStatusReply(reply.data(), reply.size(), &layout, f, binary), 0);
    ASSERT_TRUE(binary);
    // Inks 0 and 2 are at level 0; warning 0x11 names ink index 2.
    EXPECT_EQ(InkErrorFlags(f, binary, &layout, 0x1), (2u) | ((2u | 1u) << 16));
    // The expected value here is 3, with nothing in the upper half, while the call with 0x1 gives
    // 0x00030002.
    EXPECT_EQ(InkErrorFlags(f, binary, &layout, 0x5), (2u | 2u | 1u));
}

TEST(StoredReply, Freshness) {
    struct Case { std::uint16_t storedHour, storedMinute, hour, minute; std::uint16_t day; bool fresh; };
    // The limit is two minutes, inclusive: 10:58 is still fresh at 11:00 but not at 11:01. From
    // 9:59 to 11:00 is 61 minutes, which catches a comparison that adds 60 for a new hour without
    // checking that only one has passed. A change of day makes a reply stale even after two
    // minutes.
    const Case cases[] = {
        {10, 58, 11, 0, 19, true},
        {10, 58, 11, 1, 19, false},
        {10, 58, 10, 58, 19, true},
        {10, 58, 10, 57, 19, false},  // stored later than now
        {23, 59, 0, 1, 20, false},    // the next day
        {9, 59, 11, 0, 19, false},
    };
    for (const Case& c : cases) {
        // The words follow the Windows SYSTEMTIME order: year, month, day of week, day, hour,
        // minute, second, milliseconds.
        const std::uint16_t stored[8] = {2026, 12, 6, 19, c.storedHour, c.storedMinute, 0, 0};
        const std::uint16_t now[8] = {2026, 12, 6, c.day, c.hour, c.minute, 0, 0};
        EXPECT_EQ(IsStoredReplyFresh(stored, now), c.fresh) << c.storedHour << ":" << c.storedMinute << " -> " << c.hour << ":" << c.minute;
    }
}

TEST(StoredReply, ReaderArgumentsKeepThePrinterName) {
    // Three backslashes stand before server in the registry path: one separator and the two that
    // begin the printer name. Tidying them into one would name another key.
    EXPECT_TRUE(StatusReaderArguments(u"\\\\server\\KV470", u"KV470") ==
                u"/BSR /P \"\\\\server\\KV470\" /RP \"SOFTWARE\\Norda\\PRINTER\\KV470\\\\\\server\\KV470\"");
}

}  // namespace
}  // namespace kv::modeldata
