// Decoding the printer's binary status reply into the 444-byte status record.
#include "station/machinecontrol/PrinterStatusRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
using Bytes = std::vector<uint8_t>;

// Builds status replies in memory and checks what the decoders put into QRMPrinterStatusRecord.
// Reply wraps a body in the ten header bytes, a two-byte size with the low byte first and the
// closing 3B 0C; passing declared makes the size disagree with the body. The body is a run of
// fields, each an id, a size and that many value bytes. The full decoder returns false for a
// malformed reply but keeps the fields it could read, so tests check the result and the record
// separately.
Bytes Reply(const Bytes& body, int declared = -1)
{
    Bytes out = {'@', 'B', 'D', 'C', ' ', 'S', 'T', '2', '\r', '\n'};
    const size_t n = declared < 0 ? body.size() : static_cast<size_t>(declared);
    out.push_back(static_cast<uint8_t>(n));
    out.push_back(static_cast<uint8_t>(n >> 8));
    out.insert(out.end(), body.begin(), body.end());
    out.push_back(0x3B);
    out.push_back(0x0C);
    return out;
}

bool Decode(const Bytes& reply, QRMPrinterStatusRecord& record)
{
    return MCDecodePrinterStatus(reply.data(), reply.size(), record);
}
}  // namespace

TEST(StatusRecord, StateOnly)
{
    QRMPrinterStatusRecord r;
    ASSERT_TRUE(Decode(Reply({0x01, 0x01, 0x04}), r));
    EXPECT_EQ(1, r.stStateValid);
    EXPECT_EQ(MCPrtStt_Idle, r.eState);
    QRMPrinterStatusRecord zero;
    std::memset(&zero, 0, sizeof(zero));
    zero.stStateValid = 1;
    zero.eState = MCPrtStt_Idle;
    // Compares the whole record, so a decoder that touches any field beyond the two state fields
    // fails here.
    EXPECT_EQ(0, std::memcmp(&zero, &r, sizeof(r)));
}

TEST(StatusRecord, CodeTables)
{
    const struct {
        uint8_t byte;
        int32_t state;
    } states[] = {{0x00, 0}, {0x02, 1}, {0x03, 2}, {0x04, 3}, {0x07, 5}, {0x09, 8}, {0x0C, 6}, {0x0F, 7}, {0x05, 0x7FFFFFFF}};
    for (const auto& s : states) {
        QRMPrinterStatusRecord r;
        // The result is not checked, since 0x05 has no state. Such a byte gives 0x7FFFFFFF and
        // leaves stStateValid at 0.
        Decode(Reply({0x01, 0x01, s.byte}), r);
        EXPECT_EQ(s.state, r.eState) << int(s.byte);
        EXPECT_EQ(s.state != 0x7FFFFFFF, r.stStateValid != 0);
    }
    EXPECT_EQ(MCPrtErr_Fatal, MCErrorCodeOfByte(0x00));
    EXPECT_EQ(MCPrtErr_InkError, MCErrorCodeOfByte(0x05));
    EXPECT_EQ(MCPrtErr_NoMainteBox, MCErrorCodeOfByte(0x22));
    EXPECT_EQ(MCPrtErr_AID, MCErrorCodeOfByte(0x28));
    EXPECT_EQ(70, MCErrorCodeOfByte(0x40));
    EXPECT_EQ(0x7FFFFFFF, MCErrorCodeOfByte(0x01));
    EXPECT_EQ(12, MCWarningCodeOfByte(0x62));
    // Unknown bytes differ by table: an unknown error gives 0x7FFFFFFF, an unknown warning gives
    // 0, which the warning list leaves out.
    EXPECT_EQ(0, MCWarningCodeOfByte(0x99));
}

// Puts many fields into one body with values that differ, so that a value landing in the wrong
// place is noticed.
TEST(StatusRecord, EveryFieldLandsAtItsOffset)
{
    Bytes body = {
        0x01, 0x01, 0x00,                    // error state
        0x02, 0x01, 0x00,                    // fatal error
        0x04, 0x03, 0x10, 0x99, 0x62,        // warnings (0x99 has no code)
        0x0C, 0x02, 0x34, 0x12,              // cleaning time
        0x0D, 0x01, 'x',                     // tank: no letter
        0x0E, 0x02, 0x05, 0x00,              // replace flags of slots 0 and 2
        0x0F, 0x09, 0x04, 0x05, 0x00, 'i', 0x00, 0x06, 0x00, 'q', 0x00,
        0x13, 0x01, 0xA1,
        0x17, 0x01, 0x04,
        0x19, 0x09, 0x01, 0x00, 0x00, 0x00, 0x00, 'J', 'O', 'B', '1',
        0x1B, 0x01, 0x07,
        0x1F, 0x0A, 'K', 'V', '4', '7', '0', '0', '0', '0', '0', '1',
        0x20, 0x03, 0x01, 0xAA, 0xBB,
        0x21, 0x03, 0x00, 0x10, 0x27,
        0x24, 0x04, 0x01, 0x00, 0x20, 0x00,
        0x25, 0x06, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06,
        0x2C, 0x02, 0xB8, 0x0B,
        0x2D, 0x02, 0x01, 0x2A,
        0x33, 0x01, 0x05,
        0x34, 0x04, 0x02, 0x00, 0x03, 0x00,
        0x3A, 0x01, 0x01,
    };
    QRMPrinterStatusRecord r;
    ASSERT_TRUE(Decode(Reply(body), r));
    EXPECT_EQ(MCPrtStt_Error, r.eState);
    EXPECT_EQ(1, r.errorValid);
    EXPECT_EQ(MCPrtErr_Fatal, r.errorCode);
    EXPECT_EQ(1, r.warningsPresent);
    // Of 10, 99 and 62 only the first and last have a code, and they are stored without a gap as 4
    // and 12.
    ASSERT_EQ(2, r.warningCount);
    EXPECT_EQ(4, r.warningCodes[0]);
    EXPECT_EQ(12, r.warningCodes[1]);
    EXPECT_EQ(0x1234, r.cleaningTime);
    EXPECT_EQ(0, r.tankState);
    // A letter without a meaning gives state 0, and the raw byte is kept beside it.
    EXPECT_EQ('x', r.tankRawValue);
    EXPECT_EQ(1, r.ink[0].replaceFlag);
    EXPECT_EQ(0, r.ink[1].replaceFlag);
    // Flags 05 00 have bits 0 and 2 set. The slot keeps the masked bit itself, so slot 2 holds 4
    // and not 1.
    EXPECT_EQ(4, r.ink[2].replaceFlag);
    EXPECT_EQ(5, r.ink[0].colorCode);
    // The ink field starts with its element size, 4, and two elements follow. The letter i becomes
    // state 1, while q has no state and gives 0.
    EXPECT_EQ(1, r.ink[0].state);
    EXPECT_EQ(6, r.ink[1].colorCode);
    EXPECT_EQ(0, r.ink[1].state);
    EXPECT_EQ('q', r.ink[1].rawValue);  // colour 06 keeps its raw value in slot 1
    EXPECT_EQ(1, r.cancelCode);
    EXPECT_EQ(3, r.paperJamCode);
    EXPECT_EQ(1, r.jobNamePresent);
    EXPECT_EQ(u'J', r.jobName[0]);
    EXPECT_EQ(u'1', r.jobName[3]);
    // The name starts after five leading bytes of the field, is widened to 16-bit characters and
    // ends with a zero.
    EXPECT_EQ(0, r.jobName[4]);
    EXPECT_EQ(7, r.headGradient);
    EXPECT_EQ(0, std::memcmp(r.serial, "KV47000001", 10));
    EXPECT_EQ(1, r.highPrecisionPresent);
    EXPECT_EQ(0xAA, r.highPrecisionId[0]);
    // The first value byte is passed over; 10 27 is 0x2710, or 10000.
    EXPECT_EQ(10000, r.paperRemain);
    EXPECT_EQ(1, r.ink[0].info2First);
    EXPECT_EQ(0, r.ink[1].info2First);
    // The second mask is 20 00, so bit 5 marks slot 5. Unlike replaceFlag, the value is stored as
    // 1 and not as 32.
    EXPECT_EQ(1, r.ink[5].info2Second);
    EXPECT_EQ(0x0201, r.fatalServiceCode);
    // The six bytes split into two and four, low byte first: 01 02 gives 0x0201 and 03 to 06 give
    // 0x06050403.
    EXPECT_EQ(0x06050403, r.fatalMainteCode);
    EXPECT_EQ(3000, r.paperWidth);
    EXPECT_EQ(42, r.paperKind);
    EXPECT_EQ(5, r.aidStop);
    EXPECT_EQ(2, r.jobCounter1);
    EXPECT_EQ(3, r.jobCounter2);
    EXPECT_EQ(1, r.formExchange);
    // The same bytes through the raw record offsets that other modules read.
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&r);
    int32_t width = 0;
    // Offset 424 is a fixed contract with readers of the raw record, so moving or resizing a field
    // ahead of paperWidth breaks them. The copy avoids reading an int through a byte pointer.
    std::memcpy(&width, raw + 424, 4);
    EXPECT_EQ(3000, width);
}

// Each broken reply must make the decode fail without losing the good fields around the fault.
TEST(StatusRecord, MalformedAndTruncatedReplies)
{
    QRMPrinterStatusRecord r;
    // Declared body longer than the reply: what is there is decoded, the decode fails.
    EXPECT_FALSE(Decode(Reply({0x01, 0x01, 0x04}, 40), r));
    EXPECT_EQ(MCPrtStt_Idle, r.eState);
    // A field whose size runs past the body.
    EXPECT_FALSE(Decode(Reply({0x01, 0x01, 0x04, 0x2C, 0x05, 0x01}), r));
    EXPECT_EQ(MCPrtStt_Idle, r.eState);
    // A zero size, a lone header byte.
    EXPECT_FALSE(Decode(Reply({0x01, 0x00}), r));
    EXPECT_FALSE(Decode(Reply({0x01, 0x01, 0x04, 0x02}), r));
    // Heater information has no decoder: skipped, the decode fails, later fields still land.
    EXPECT_FALSE(Decode(Reply({0x2E, 0x02, 0x01, 0x02, 0x33, 0x01, 0x03}), r));
    EXPECT_EQ(3, r.aidStop);
    // Short values are refused, never read past: a one-byte paper width.
    EXPECT_FALSE(Decode(Reply({0x2C, 0x01, 0x05, 0x01, 0x01, 0x04}), r));
    EXPECT_EQ(0, r.paperWidth);
    EXPECT_EQ(MCPrtStt_Idle, r.eState);
    // Ink elements with element size 0.
    EXPECT_FALSE(Decode(Reply({0x0F, 0x02, 0x00, 0x05}), r));
    // Replies shorter than the header.
    const Bytes tiny = {'@', 'B', 'D', 'C'};
    EXPECT_FALSE(MCDecodePrinterStatus(tiny.data(), tiny.size(), r));
    EXPECT_FALSE(MCDecodePrinterStatus(nullptr, 0, r));
}

TEST(StatusRecord, WarningsBeyondSixteenSkipTheRestOfTheirField)
{
    Bytes body = {0x04, 20};
    for (int i = 0; i < 20; ++i) body.push_back(0x10);
    body.insert(body.end(), {0x01, 0x01, 0x09});
    QRMPrinterStatusRecord r;
    // More warnings than the record holds is not an error: 16 of the 20 are kept and the decode
    // succeeds. The state after them is read only if the decoder moves past the whole field.
    EXPECT_TRUE(Decode(Reply(body), r));
    EXPECT_EQ(16, r.warningCount);
    EXPECT_EQ(MCPrtStt_PowerSave, r.eState);
}

TEST(StatusRecord, StateOnlyDecode)
{
    QRMPrinterStatusRecord r;
    const Bytes reply = Reply({0x2C, 0x02, 0xB8, 0x0B, 0x01, 0x01, 0x03});
    // Passes over the paper width to find the state and does not store the width. Without a state
    // field the result is false.
    EXPECT_TRUE(MCDecodePrinterState(reply.data(), reply.size(), r));
    EXPECT_EQ(MCPrtStt_Printing, r.eState);
    EXPECT_EQ(0, r.paperWidth);
    const Bytes none = Reply({0x2C, 0x02, 0xB8, 0x0B});
    EXPECT_FALSE(MCDecodePrinterState(none.data(), none.size(), r));
}
