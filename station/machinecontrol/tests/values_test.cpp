// Values that cross machine control: the tagged value, byte buffers, element values and the
// text helpers of the request module.
#include "station/machinecontrol/MCByte.h"
#include "station/machinecontrol/MCErrors.h"
#include "station/machinecontrol/MCTextConvert.h"
#include "station/machinecontrol/MCVariant.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
// Checks the value types and text helpers on their own, with no printer or command table.
// CMCVariant holds tagged elements in a block that grows, CMCByte holds bytes and converts them,
// and CMCByteCommand cuts a value out of a longer input. The text helpers turn hex text into bytes
// and numbers, and reply texts into codes. B lets a test list characters and numbers together as
// bytes.
std::vector<uint8_t> B(std::initializer_list<int> bytes)
{
    std::vector<uint8_t> out;
    for (int b : bytes) out.push_back(static_cast<uint8_t>(b));
    return out;
}
}  // namespace

TEST(MCVariant, SetDataKeepsLeadingElementsAndSetsTagLast)
{
    CMCVariant v;
    const int32_t first[3] = {1, 2, 3};
    ASSERT_EQ(MCERROR_NO_ERROR, v.SetData(MCTag_INT, 4, 3, first));
    const int32_t more[2] = {7, 8};
    // The last argument keeps the first two old elements and puts the two new ones after them: 1,
    // 2, 3 becomes 1, 2, 7, 8. The tag then applies to all four.
    ASSERT_EQ(MCERROR_NO_ERROR, v.SetData(MCTag_UINT, 4, 2, more, 2));
    EXPECT_EQ(4, v.GetElementCount());
    EXPECT_EQ(MCTag_UINT, v.GetTag());
    int32_t got[4];
    std::memcpy(got, v.GetData(), sizeof(got));
    EXPECT_EQ(1, got[0]);
    EXPECT_EQ(2, got[1]);
    EXPECT_EQ(7, got[2]);
    EXPECT_EQ(8, got[3]);

    // Bad arguments leave the value as it was.
    EXPECT_EQ(MCERROR_ARGUMENT, v.SetData(MCTag_BYTE, 0, 1, more));
    EXPECT_EQ(MCERROR_ARGUMENT, v.SetData(MCTag_BYTE, 1, 0, more));
    EXPECT_EQ(MCERROR_ARGUMENT, v.SetData(MCTag_BYTE, 1, 1, nullptr));
    EXPECT_EQ(MCTag_UINT, v.GetTag());
    EXPECT_EQ(4, v.GetElementCount());
}

TEST(MCVariant, ReserveGrowsOnlyAndChecksKeep)
{
    CMCVariant v;
    ASSERT_EQ(MCERROR_NO_ERROR, v.Reserve(444, 0));
    EXPECT_EQ(444, v.GetCapacity());
    EXPECT_EQ(0, v.GetElementCount());
    EXPECT_EQ(0u, v.GetTag());
    uint8_t* block = v.GetData();
    EXPECT_EQ(MCERROR_NO_ERROR, v.Reserve(100, 0));
    // A smaller request keeps the same block, so a pointer from GetData stays good; a larger one
    // may move it.
    EXPECT_EQ(block, v.GetData());
    EXPECT_EQ(444, v.GetCapacity());

    const uint8_t bytes[4] = {9, 8, 7, 6};
    ASSERT_EQ(MCERROR_NO_ERROR, v.SetData(MCTag_BYTE, 1, 4, bytes));
    // Asking to keep 2000 bytes in a block of 1000 is refused.
    EXPECT_EQ(MCERROR_ARGUMENT, v.Reserve(1000, 2000));
    ASSERT_EQ(MCERROR_NO_ERROR, v.Reserve(1000, 2));
    EXPECT_EQ(9, v.GetData()[0]);
    EXPECT_EQ(8, v.GetData()[1]);
    // Only two bytes were to be kept, so the old 7 is gone and the rest of the new block reads as
    // zero.
    EXPECT_EQ(0, v.GetData()[2]);
    v.Clear();
    EXPECT_EQ(nullptr, v.GetData());
    EXPECT_EQ(0, v.GetCapacity());
}

TEST(MCByte, HexTextNumbersAndText)
{
    EXPECT_EQ(B({0x1B, 0x40}), CMCByte::FromHex("1b40").Bytes());
    // An odd number of digits is read as if a zero stood in front: abc becomes 0A BC.
    EXPECT_EQ(B({0x0A, 0xBC}), CMCByte::FromHex("abc").Bytes());
    EXPECT_TRUE(CMCByte::FromHex("").IsEmpty());
    EXPECT_EQ(5, CMCByte(B({5})).ToUInt16(0));
    // The argument picks the byte order, 0 for low byte first and 1 for high byte first. A single
    // byte is completed with zero, so 05 becomes 0x0500 here.
    EXPECT_EQ(0x0500, CMCByte(B({5})).ToUInt16(1));
    EXPECT_EQ(0, CMCByte().ToUInt16(0));
    EXPECT_EQ(B({0x34, 0x12}), CMCByte::FromUInt16(0x1234, 0).Bytes());
    EXPECT_EQ(B({0x12, 0x34}), CMCByte::FromUInt16(0x1234, 1).Bytes());
    EXPECT_EQ(B({0x78, 0x56, 0x34, 0x12}), CMCByte::FromUInt32(0x12345678).Bytes());
    // The text ends at the first zero byte, although the buffer goes on.
    EXPECT_EQ("OK", CMCByte(B({'O', 'K', 0, 'x'})).ToString());
    EXPECT_EQ(B({1, 2, 3}), (CMCByte(B({1})) + CMCByte(B({2, 3}))).Bytes());
    CMCByte padded;
    padded.Assign("ab", 2, 4);
    EXPECT_EQ(B({'a', 'b', 0, 0}), padded.Bytes());
}

TEST(MCByteCommand, ReadValueWithAndWithoutTerminator)
{
    const uint8_t withTerm[] = {0x31, 0x32, 0x3B, 0x33, 0x34};
    const uint8_t noTerm[] = {0x31, 0x32, 0x33, 0x34};
    CMCByteCommand value;
    value.SetTerminator(CMCByte(B({0x3B})));
    // Returns the size of the value in front of the terminator, which is not part of it.
    EXPECT_EQ(2u, value.ReadValue(withTerm, sizeof(withTerm)));
    EXPECT_EQ(B({0x31, 0x32}), value.Bytes());
    // The 2 is the size of the value kept from the previous read, not of anything found in this
    // input.
    EXPECT_EQ(2u, value.ReadValue(noTerm, sizeof(noTerm)));  // unchanged: no terminator found
    EXPECT_EQ(B({0x31, 0x32}), value.Bytes());

    CMCByteCommand fixed;
    fixed.SetMaxSize(3);
    EXPECT_EQ(3u, fixed.ReadValue(noTerm, sizeof(noTerm)));
    // The limit is a maximum: with only two bytes left, two are taken.
    EXPECT_EQ(2u, fixed.ReadValue(noTerm, 2));
    EXPECT_EQ(B({0x31, 0x32}), fixed.Bytes());
    // A terminator longer than what is left is never read past the end.
    CMCByteCommand longTerm;
    // The input ends in 33 34, the first two bytes of this terminator, so a comparison that
    // ignored the remaining length would run past the end.
    longTerm.SetTerminator(CMCByte(B({0x33, 0x34, 0x35})));
    EXPECT_EQ(0u, longTerm.ReadValue(noTerm, sizeof(noTerm)));
}

TEST(MCTextConvert, HexTextToBytesAndNumbers)
{
    CMCByte bytes;
    ASSERT_EQ(MCERROR_NO_ERROR, ConvertAscii2Bytes("abc", 3, bytes));
    EXPECT_EQ(B({0x0A, 0xBC}), bytes.Bytes());
    // A pair with a character that is not a hex digit becomes 00 without an error; only a
    // character outside ASCII, as below, gives MCERROR_BAD_HEX.
    ASSERT_EQ(MCERROR_NO_ERROR, ConvertAscii2Bytes("1g02", 4, bytes));
    EXPECT_EQ(B({0x00, 0x02}), bytes.Bytes());
    EXPECT_EQ(MCERROR_BAD_HEX, ConvertAscii2Bytes("1\xe9", 2, bytes));
    int32_t value = -1;
    ASSERT_EQ(MCERROR_NO_ERROR, ConvertAscii2Int("0102", 4, value));
    EXPECT_EQ(0x0102, value);
    ASSERT_EQ(MCERROR_NO_ERROR, ConvertAscii2Int("010203", 6, value));
    // Three bytes are not a supported width: the call succeeds and the value is 0.
    EXPECT_EQ(0, value);
    ASSERT_EQ(MCERROR_NO_ERROR, ConvertAscii2Int("01020304", 8, value));
    EXPECT_EQ(0x01020304, value);
    // Four digits are two bytes with the low one first, so 3412 gives 0x1234. Three digits are
    // read as a plain number instead.
    EXPECT_EQ(0x1234, ConvertAscii2Word("3412"));
    EXPECT_EQ(0xABC, ConvertAscii2Word("abc"));
    EXPECT_EQ(0, ConvertAscii2Word(nullptr));
    EXPECT_EQ(0x12345678u, ConvertAscii2DWord("78563412"));
    uint8_t out[2] = {0, 0};
    ConvertHex2Bytes("1B40", 4, out, 2);
    EXPECT_EQ(0x1B, out[0]);
    EXPECT_EQ(0x40, out[1]);
    uint8_t small[1] = {7};
    ConvertHex2Bytes("1B40", 4, small, 1);
    // The output has room for one byte where two are needed, so nothing is written at all.
    EXPECT_EQ(7, small[0]);
    EXPECT_EQ("1B 40 ", FormatHexDumpA(out, 2));
}

TEST(MCTextConvert, ResultTextsAreCaseSensitive)
{
    EXPECT_EQ(MCERROR_NO_ERROR, ConvertResult("OK"));
    EXPECT_EQ(MCERROR_RESULT_NA, ConvertResult("NA"));
    EXPECT_EQ(MCERROR_RESULT_BUSY, ConvertResult("BUSY"));
    // Anything but the exact known texts, an empty one included, becomes MCERROR_RESULT_OTHER.
    EXPECT_EQ(MCERROR_RESULT_OTHER, ConvertResult("ok"));
    EXPECT_EQ(MCERROR_RESULT_OTHER, ConvertResult(""));
}
