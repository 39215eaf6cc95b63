// The reply conversion: binary fields and their bounds, ink entries against the cartridge colour
// codes, the ASCII items, the principal warning, the status number from the KV470's table, the
// row, button and picture choice of the status object.
#include "driver/statusmonitor/acquisition/StatusInfo.h"
#include "driver/statusmonitor/acquisition/kit/kv470_tables.h"
#include "driver/statusmonitor/acquisition/tests/reply_builder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The tests below change tables after info has been built and expect the conversion to follow, so
// info has to work on this very object, and tables must be declared before it. The 4 is the
// INKCOLORNUM, which limits the cartridges that get ink state bits.
class StatusConversion : public ::testing::Test {
protected:
    CPrinterDependTables tables = kv470::Tables();
    CStatusInfo info{tables, 4};

    int Binary(CStatusReply& r, const Bytes& b) const {
        return info.ConvertBinaryStatus(r, b.data(), static_cast<int32_t>(b.size()));
    }
    int Ascii(CStatusReply& r, const Bytes& b) const {
        return info.ConvertAsciiStatus(r, b.data(), static_cast<int32_t>(b.size()));
    }
    // The status number of a binary reply after the derived bits, as CreateStatusObject has it.
    int StatusNo(const Bytes& b) const {
        // GetStatusNo reads InkStateBits from the reply, and the conversion alone does not supply
        // them here, so they are filled in between. A failed conversion is reported with EXPECT
        // because ASSERT cannot be used in a function that returns a value.
        CStatusReply r;
        EXPECT_EQ(Binary(r, b), 1);
        r.InkStateBits = info.GetInkStateBits(r);
        return info.GetStatusNo(r);
    }
};

std::vector<int> Values(const CByteList& list) {
    std::vector<int> out;
    for (const CByteList::Node* n = list.GetHead(); n != nullptr; n = n->next.get()) out.push_back(n->value);
    return out;
}

TEST_F(StatusConversion, TheStateFieldAloneIsAReplyAndWithoutItNone) {
    CStatusReply r;
    EXPECT_EQ(Binary(r, BinaryReply({{0x01, {0x04}}})), 1);
    EXPECT_EQ(Values(r.Status), (std::vector<int>{4}));
    // Without a 0x02 field the error list is not empty but holds the single value 255.
    EXPECT_EQ(Values(r.Error), (std::vector<int>{255}));
    EXPECT_EQ(r.WarningCount, 0);
    CStatusReply none;
    EXPECT_EQ(Binary(none, BinaryReply({{0x02, {0x05}}})), 0);
    // Too short, or a data length of 0.
    CStatusReply r2;
    Bytes header = BinaryReply({});
    EXPECT_EQ(Binary(r2, header), 0);
    header.push_back(0x01);
    EXPECT_EQ(Binary(r2, header), 0);
}

TEST_F(StatusConversion, TheDeclaredLengthBoundsTheFields) {
    CStatusReply r;
    // Declared longer than received: fails.
    EXPECT_EQ(Binary(r, BinaryReply({{0x01, {0x00}}}, 10)), 0);
    // Declared shorter: the fields behind it are not read.
    CStatusReply s;
    // The state field takes three bytes: id, length and value. A declared length of 3 therefore
    // ends just before the 0x02 field, and the error stays at 255 instead of becoming 5.
    EXPECT_EQ(Binary(s, BinaryReply({{0x01, {0x00}}, {0x02, {0x05}}}, 3)), 1);
    EXPECT_EQ(Values(s.Error), (std::vector<int>{255}));
    // A field whose bytes run past the reply fails the whole conversion.
    Bytes cut = BinaryReply({{0x01, {0x00}}, {0x1F, {1, 2, 3, 4}}});
    cut.pop_back();
    CStatusReply t;
    EXPECT_EQ(Binary(t, cut), 0);
}

TEST_F(StatusConversion, FieldsAtTheirEdges) {
    CStatusReply r;
    // 0x17 with two bytes gives 0 and the next field starts behind them; 0x25 ends exactly at the end.
    ASSERT_EQ(Binary(r, BinaryReply({{0x01, {0x00}}, {0x17, {3, 4}}, {0x33, {2}},
                                     {0x25, {0x02, 0x11, 0x78, 0x56, 0x34, 0x12}}})), 1);
    // The location is 0 and not 3 because the field has two bytes. ErrorDetail 2 below shows that
    // the reader still skipped both and found the 0x33 field.
    EXPECT_EQ(r.PrinterLocation, 0u);
    EXPECT_EQ(r.ErrorDetail, 2u);
    // Both numbers of the 0x25 field are little-endian: bytes 02 11 give 0x1102, and 78 56 34 12
    // give 0x12345678.
    EXPECT_EQ(r.ServiceRequestCode, 0x1102u);
    EXPECT_EQ(r.ServiceRequestDetail, 0x12345678u);

    CStatusReply f;
    ASSERT_EQ(Binary(f, BinaryReply({{0x01, {0x00}}, {0x0E, {0x3F, 0x00}}, {0x24, {0x01, 0x02, 0x03, 0x04}},
                                     {0x32, {0x12, 0x34}}, {0x2C, {1, 2, 3}}, {0x13, {0x81}},
                                     {0x19, {0x01, 0x44, 0x33, 0x22, 0x11, 'j', 'o', 'b'}}, {0x06, {0x03, 9}},
                                     {0x0D, {'n', 'i', 'w'}}})), 1);
    EXPECT_EQ(f.CartridgeFlagMask, 0x3Fu);
    // Each pair of bytes is a little-endian word, and the first word goes into the upper half: 01
    // 02 gives 0x0201, 03 04 gives 0x0403, together 0x02010403.
    EXPECT_EQ(f.CartridgeFlags, 0x02010403u);
    EXPECT_EQ(f.CartridgeMaskWord, 0x3412u);
    // The first two bytes are stored in exchanged order: 1, 2 becomes 2, 1.
    EXPECT_EQ(f.Data2C[0], 2);
    EXPECT_EQ(f.Data2C[1], 1);
    EXPECT_EQ(f.Cancel, 1u);
    // The first byte of the 0x19 field is not part of the id. The next four are the id in
    // little-endian order, and the rest is the job text, which must end in a zero to compare equal
    // as a C string.
    EXPECT_EQ(f.JobId, 0x11223344u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.JobInfo)), "job");
    EXPECT_EQ(f.Data06[1], 9);
    EXPECT_EQ(f.Data06Is3, 0u);  // check-before-printing value 3 is 0 for the KV470
    EXPECT_EQ(f.TankCount, 3);
    EXPECT_EQ(f.TankCode[2], 'w');

    // 0x21, 0x27, 0x28 are taken at their fixed size, whatever their length byte says.
    Bytes fixed = {'@', 'B', 'D', 'C', ' ', 'S', 'T', '2', '\r', '\n', 17, 0,
                   0x01, 1, 0x00, 0x21, 0, 2, 0x34, 0x12, 0x27, 9, 0x51, 0x28, 0, 0x20, 0, 0, 0};
    // The 17 data bytes are 3 for the state, 5 for 0x21, 3 for 0x27 and 6 for 0x28. The length
    // bytes 0, 9 and 0 are wrong on purpose: a reader that followed them would lose its place or
    // run past the end.
    CStatusReply x;
    ASSERT_EQ(Binary(x, fixed), 1);
    EXPECT_EQ(x.PaperRemainValid, 1);
    EXPECT_EQ(x.PaperRemainState, 2);
    EXPECT_EQ(x.PaperRemainLow, 0x34);
    EXPECT_EQ(x.PaperRemainHigh, 0x12);
    EXPECT_EQ(x.Code27, 0x51);
    EXPECT_EQ(x.ReelFlags, 0x20);
}

TEST_F(StatusConversion, InkEntriesFollowTheCartridgeColourCodes) {
    CStatusReply r;
    ASSERT_EQ(Binary(r, BinaryReply({{0x01, {0x00}}, Inks({50, 150, 'i', 'n', 'g', 'f'}, 4)})), 1);
    EXPECT_EQ(r.InkCount, 6);
    EXPECT_EQ(r.InkEntries, 6);
    const std::vector<int> ink(r.Ink, r.Ink + 6);
    // A level above 100 is cut to 100, so 150 becomes 100. The letters become values beyond the
    // percent range: i is 253, n is 254, g is 251 and f is 250.
    EXPECT_EQ(ink, (std::vector<int>{50, 100, 253, 254, 251, 250}));
    EXPECT_EQ(r.InkCode[3], 7);
    EXPECT_EQ(r.InkColor[3], 5);
    EXPECT_EQ(r.InkExtra[5], 0xA5);
    // The reply has six entries, so index 6 is the first one not written and keeps its initial
    // 0xFF.
    EXPECT_EQ(r.InkExtra[6], 0xFF);

    // An unknown cartridge code with a known colour takes the table's cartridge code.
    CStatusReply c;
    // After the leading 3 come cartridge code 0x55, colour 1 and level 40. Code 0x55 is not in the
    // table but colour 1 is, and the code 3 that belongs to it replaces 0x55.
    ASSERT_EQ(Binary(c, BinaryReply({{0x01, {0x00}}, {0x0F, {3, 0x55, 1, 40}}})), 1);
    EXPECT_EQ(c.InkCode[0], 3);
    EXPECT_EQ(c.InkColor[0], 1);
    // Neither known: the conversion fails.
    CStatusReply n;
    EXPECT_EQ(Binary(n, BinaryReply({{0x01, {0x00}}, {0x0F, {3, 0x55, 0x66, 40}}})), 0);
    // Twenty known entries are read, a 21st fails.
    CStatusReply twenty, more;
    EXPECT_EQ(Binary(twenty, BinaryReply({{0x01, {0x00}}, Inks(std::vector<uint8_t>(20, 10))})), 1);
    EXPECT_EQ(twenty.InkCount, 20);
    EXPECT_EQ(Binary(more, BinaryReply({{0x01, {0x00}}, Inks(std::vector<uint8_t>(21, 10))})), 0);
}

TEST_F(StatusConversion, AsciiItems) {
    CStatusReply r;
    ASSERT_EQ(Ascii(r, AsciiReply("ST:04;IQ:NA64;")), 1);
    EXPECT_EQ(r.Status.First(), 4);
    // IQ values are two characters each: NA becomes 255, and 64 is read as hexadecimal, giving
    // 100.
    EXPECT_EQ(r.Ink[0], 255);
    EXPECT_EQ(r.Ink[1], 100);
    EXPECT_EQ(r.InkCount, 2);
    CStatusReply l;
    // Item names are accepted in lower case too, and the values are hexadecimal without a prefix:
    // wr:10,31 gives 0x10 and 0x31.
    ASSERT_EQ(Ascii(l, AsciiReply("st:04;er:05;wr:10,31;rc:2a;ink:0503,0604;ca:81;iq:RE20cixx;")), 1);
    EXPECT_EQ(Values(l.Status), (std::vector<int>{4}));
    EXPECT_EQ(Values(l.Error), (std::vector<int>{5}));
    EXPECT_EQ(Values(l.Warning), (std::vector<int>{0x10, 0x31}));
    EXPECT_EQ(l.WarningCount, 2);
    EXPECT_EQ(l.ReplyCode, 0x2A);
    EXPECT_EQ(l.InkCode[0], 0x0503);
    EXPECT_EQ(l.InkCode[1], 0x0604);
    EXPECT_EQ(l.InkEntries, 2);
    EXPECT_EQ(l.Cancel, 1u);
    // RE and ci give 254 and 253, the same values as n and i in a binary reply. 20 is hexadecimal
    // for 32, and xx gives 100.
    EXPECT_EQ((std::vector<int>(l.Ink, l.Ink + 4)), (std::vector<int>{254, 32, 253, 100}));
    // Forty INK values run on into the colour words.
    std::string ink = "ST:00;INK:";
    for (int i = 0; i < 40; ++i) ink += "0001";
    CStatusReply full;
    ASSERT_EQ(Ascii(full, AsciiReply(ink + ";")), 1);
    EXPECT_EQ(full.InkEntries, 40);
    // Value 40 has index 39. The first twenty fill InkCode, so it lands in InkColor at 39 - 20 =
    // 19. One more value would go past the colour words, and the conversion below refuses it.
    EXPECT_EQ(full.InkColor[19], 1);
    CStatusReply over;
    EXPECT_EQ(Ascii(over, AsciiReply(ink + "0001;")), 0);
}

TEST_F(StatusConversion, AsciiFailures) {
    // Each reply breaks one rule of the ASCII form, and a single break fails the whole conversion.
    // The last item holds 21 two-digit values, one more than the twenty ink levels that fit.
    const struct {
        const char* items;
        bool end;
    } cases[] = {
        {"ER:05;", true},        // no state item
        {"ST:0G;", true},        // unreadable value
        {"ST:04", true},         // missing ';'
        {"ST:04;", false},       // ends without its end byte
        {"ST:04;IQ:NA", false},  // ends inside an item
        {"ST:04;IQ:010203040506070809101112131415161718192021;", true},  // a 21st IQ value
    };
    for (const auto& c : cases) {
        CStatusReply r;
        EXPECT_EQ(Ascii(r, AsciiReply(c.items, c.end)), 0) << c.items;
    }
}

TEST_F(StatusConversion, ThePrincipalWarning) {
    // The upper hex digit of a warning is its class. Class 0 also counts, so 0x05 wins over 0x62.
    // Within class 2, code 0x21 gives way to 0x20 as well as to 0x25 and is chosen when it stands
    // alone.
    const struct {
        std::vector<uint8_t> warnings;
        int principal;
    } cases[] = {
        {{0x31, 0x12, 0x45}, 0x45},  // class 4 before classes 1 and 3
        {{0x21, 0x20}, 0x20},
        {{0x21, 0x25}, 0x25},
        {{0x21}, 0x21},
        {{0x62, 0x05}, 0x05},
        {{0x75, 0x88}, 0x75},  // no code in the classes: the first
        {{}, 0},
    };
    for (const auto& c : cases) {
        CStatusReply r;
        for (uint8_t w : c.warnings) r.Warning.AddTail(w);
        // The conversion would set the count itself; with the list filled by hand it has to be set
        // here.
        r.WarningCount = static_cast<uint8_t>(c.warnings.size());
        EXPECT_EQ(CStatusInfo::PrincipalWarning(r), c.principal);
    }
}

TEST_F(StatusConversion, InkStateAndWarningBits) {
    CStatusReply r;
    ASSERT_EQ(Binary(r, BinaryReply({{0x01, {0x00}}, {0x04, {0x10, 0x32, 0x1A, 0x40}}, Inks({0, 'n', 'f', 'i', 0, 0})})), 1);
    // Each cartridge has four bits, starting at bit 4 * index: 1 for level 0, 2 for n, 4 for f and
    // 8 for i. Level 0, n, f and i on cartridges 0 to 3 give 0x1 + 0x20 + 0x400 + 0x8000 = 0x8421.
    EXPECT_EQ(info.GetInkStateBits(r), 0x8421ull);  // INKCOLORNUM 4: the fifth and sixth set nothing
    CStatusInfo six(tables, 6);
    // With six colours the two further zero levels count as well and add 0x10000 and 0x100000.
    EXPECT_EQ(six.GetInkStateBits(r), 0x118421ull);
    EXPECT_EQ(CStatusInfo::GetWarningBits(r), (1ull << 0) | (1ull << 9) | (1ull << 40));
    CStatusReply g;
    // Level 60 sets no bit, so the result below comes from cartridge 2 alone. Its value 251 does
    // not use the four bits of the cartridge but sets bit 46.
    for (uint8_t& ink : g.Ink) ink = 60;
    g.Ink[2] = 251;
    EXPECT_EQ(info.GetInkStateBits(g), 1ull << 46);
}

TEST_F(StatusConversion, StatusNumbersOfTheKV470Table) {
    // Error 5 shows how the ink bits choose the row. Level 0 on the second cartridge sets 0x10 and
    // gives 2; on the fifth it sets nothing, since INKCOLORNUM is 4, and the result is 9.
    const struct {
        Bytes reply;
        int number;
    } cases[] = {
        {BinaryReply({{0x01, {0x00}}, {0x02, {0x05}}, Inks({60, 0, 60, 60, 60, 60})}), 2},     // an ink end
        {BinaryReply({{0x01, {0x00}}, {0x02, {0x05}}, Inks({60, 60, 60, 60, 0, 60})}), 9},     // on the fifth: no bit
        {BinaryReply({{0x01, {0x00}}, {0x02, {0x05}}, Inks({60, 'n', 60, 60, 60, 60})}), 76},
        {BinaryReply({{0x01, {0x00}}, {0x02, {0x05}}, {0x24, {0, 0, 0, 0}}, Inks({60, 60, 'i', 60, 60, 60})}), 77},
        {BinaryReply({{0x01, {0x00}}, {0x02, {0x05}}, Inks({60, 60, 'i', 60, 60, 60})}), 77},  // no flag word
        {BinaryReply({{0x01, {0x00}}, {0x02, {0x05}}, Inks({60, 60, 'g', 60, 60, 60})}), 116},
        {BinaryReply({{0x01, {0x00}}}), 21},
        {BinaryReply({{0x01, {0x04}}}), 1},
        {BinaryReply({{0x01, {0x00}}, {0x02, {0x00}}, {0x25, {0x02, 0x11, 0, 0, 0, 0}}}), 14},
        {BinaryReply({{0x01, {0x00}}, {0x02, {0x00}}, {0x25, {0x99, 0x99, 0, 0, 0, 0}}}), 132},
        {BinaryReply({{0x01, {0x00}}, {0x02, {0x04}}, {0x17, {2}}}), 137},
        {BinaryReply({{0x01, {0x00}}, {0x02, {0x22}}, {0x0D, {'w'}}}), 120},
        {BinaryReply({{0x01, {0x00}}, {0x02, {0x28}}, {0x33, {6}}}), 150},
        {BinaryReply({{0x01, {0x03}}, {0x04, {0x31, 0x12, 0x45}}}), 148},
        {BinaryReply({{0x01, {0x03}}, {0x04, {0x21, 0x20}}}), 99},
    };
    // Other details work in the same way: service code 0x1102 gives 14, while 0x9999 ends at 132.
    // In state 3 the principal warning decides, so 0x31, 0x12, 0x45 is looked up as 0x45 and gives
    // 148.
    for (const auto& c : cases) EXPECT_EQ(StatusNo(c.reply), c.number);
}

TEST_F(StatusConversion, ANonGenuineCartridgeNotInstalledIs168) {
    // Cartridge 2 flagged third-party in both words of the check, and its entry 'i'.
    Bytes reply = BinaryReply({{0x01, {0x00}}, {0x02, {0x05}}, {0x24, {0x04, 0x00, 0x00, 0x00}}, {0x0E, {0x3F, 0x00}},
                               Inks({60, 60, 'i', 60, 60, 60})});
    // Bytes 04 00 form the first word of the flags, where bit 2 stands for cartridge 2, and the
    // mask 0x3F has that bit too. With all flags zero the same ink levels give 77, as in the table
    // test above.
    EXPECT_EQ(StatusNo(reply), 168);
}

TEST_F(StatusConversion, OtherRowSizesMatchNothing) {
    // The size of a row follows from the byte total and the row count. At 41 bytes a row the
    // layout is not known, so no row is compared and the number is 0, where this reply otherwise
    // gives 1.
    tables.statusCodeBytes = static_cast<uint32_t>(tables.statusCodeCount) * 41;
    EXPECT_EQ(StatusNo(BinaryReply({{0x01, {0x04}}})), 0);
}

TEST_F(StatusConversion, Error2DTakesTheLastStoredTankCode) {
    // The new row is a copy of an existing one, so that the fields not set here keep usable
    // values. It matches state 0 with error 0x2D and any third value, and needs detail 7.
    STM_STATUS_CODE row = tables.statusCode[0];
    row.wPattern[0] = 0x00;
    row.wPattern[1] = 0x2D;
    row.wPattern[2] = STM_PATTERN_ANY;
    row.qwDetail = 7;
    row.wStatusNumber = 500;
    // Placed at the front, the row is met before the table's own rows can match.
    tables.statusCode.insert(tables.statusCode.begin(), row);
    // Bytes and count have to grow together: the row size is worked out from the two, and a wrong
    // size would make the whole table match nothing.
    tables.statusCodeBytes += sizeof(row);
    tables.statusCodeCount += 1;
    Bytes tanks = {'n', 'n', 'n', 'n', 'n', 'n', 'n', 'n', 'n', 'w', 'n', 'n'};  // twelve: the tenth is kept last
    // Ten codes are stored, so the last one is the w at index 9 and the two n behind it are
    // dropped. In the next reply the last code is n, the new row does not match, and the number is
    // 9.
    EXPECT_EQ(StatusNo(BinaryReply({{0x01, {0x00}}, {0x02, {0x2D}}, {0x0D, tanks}})), 500);
    EXPECT_EQ(StatusNo(BinaryReply({{0x01, {0x00}}, {0x02, {0x2D}}, {0x0D, {'w', 'n'}}})), 9);
}

TEST_F(StatusConversion, SearchStatusInfoStopsAtTheEndRow) {
    EXPECT_GE(info.SearchStatusInfo(1, 2), 0);
    EXPECT_EQ(info.SearchStatusInfo(1, 12345), -1);
    // The end row carries the pair 0, -1 and can itself be searched for. The search for 12345
    // above runs up to it and returns -1.
    const int32_t end = info.SearchStatusInfo(0, -1);
    ASSERT_GE(end, 0);
    EXPECT_EQ(tables.statusInfo[static_cast<size_t>(end)].nColumn[0], 0);
    EXPECT_EQ(tables.statusInfo[static_cast<size_t>(end)].nColumn[1], -1);
}

TEST_F(StatusConversion, SelectionFallsBackToTheKindsDefaultRowAndPicksThePicture) {
    StatusSelection s;
    const Bytes reply = BinaryReply({{0x01, {0x00}}, {0x02, {0x05}}, Inks({60, 0, 60, 60, 60, 60})});
    ASSERT_TRUE(info.SelectStatus(kChannelLocalStatus, reply.data(), static_cast<int32_t>(reply.size()), 0, 0, 0, nullptr, s));
    ASSERT_TRUE(s.reply);
    EXPECT_EQ(s.info.nColumn[1], 2);
    // Level 0 on the second cartridge sets the lowest of its four bits, 0x10, which leads to
    // status number 2 in column 1.
    EXPECT_EQ(s.reply->InkStateBits, 0x10ull);
    ASSERT_TRUE(s.hasPrinterBmp);
    // Column 7 of the chosen row names the picture kind, and the picture has to be of that kind.
    EXPECT_EQ(s.printerBmp.nPictureKind, s.info.nColumn[7]);
    // A forced number without a row: the source kind's default row.
    StatusSelection f;
    // With a forced number no reply is needed: the data is null, and the selection succeeds
    // without a reply object. No row has 999, so the row with -1 in column 1 stands in for it.
    ASSERT_TRUE(info.SelectStatus(kChannelLocalStatus, nullptr, 0, 999, 0, 0, nullptr, f));
    EXPECT_EQ(f.info.nColumn[0], 1);
    EXPECT_EQ(f.info.nColumn[1], -1);
    EXPECT_FALSE(f.reply);
    // A reply of another form, or an unreadable one: none.
    const Bytes other = {'@', 'B', 'D', 'C', ' ', 'X'};
    StatusSelection n;
    EXPECT_FALSE(info.SelectStatus(kChannelLocalStatus, other.data(), 6, 0, 0, 0, nullptr, n));
    const Bytes ascii = AsciiReply("ST:04;");
    EXPECT_TRUE(info.SelectStatus(kChannelStatus, ascii.data(), static_cast<int32_t>(ascii.size()), 0, 0, 0, nullptr, n));
    EXPECT_EQ(n.info.nColumn[1], 1);
    tables.hasPrinterBmp = false;
    // The same reply was accepted just before; without printer pictures in the tables the
    // selection as a whole fails.
    EXPECT_FALSE(info.SelectStatus(kChannelStatus, ascii.data(), static_cast<int32_t>(ascii.size()), 0, 0, 0, nullptr, n));
}

TEST_F(StatusConversion, TheOfflineButtonGivesWayWhenTheQueueIsEmpty) {
    // The test holds for tables with this switch set to 1, so it stops here if the tables say
    // otherwise.
    ASSERT_EQ(tables.compileSw[3], 1);
    const int32_t row = info.SearchStatusInfo(1, 1);
    ASSERT_GE(row, 0);
    // Column 12 is the main button. The row for status 1 is given the offline button here because
    // the reply below, with state 4, selects that row.
    tables.statusInfo[static_cast<size_t>(row)].nColumn[12] = kButtonOffline;
    const Bytes reply = BinaryReply({{0x01, {0x04}}});
    const struct {
        int64_t jobBytes;
        // The queued bytes come from the callback passed to SelectStatus. 0 means an empty queue
        // and removes the button; 4096 keeps it, and so does -1, which is not taken for empty.
        int32_t main;
    } cases[] = {{0, kButtonNone}, {4096, kButtonOffline}, {-1, kButtonOffline}};
    for (const auto& c : cases) {
        StatusSelection s;
        ASSERT_TRUE(info.SelectStatus(kChannelLocalStatus, reply.data(), static_cast<int32_t>(reply.size()), 0, 0, 0,
                                      [&] { return c.jobBytes; }, s));
        EXPECT_EQ(s.info.nColumn[12], c.main) << c.jobBytes;
    }
}

TEST_F(StatusConversion, NetworkChannelsChangeTheButtons) {
    // Status 1 is the row that the reply with state 4 selects. It gets a cancel-job button in
    // column 12 and a second button in column 13, so that a change to either shows.
    const int32_t row = info.SearchStatusInfo(1, 1);
    tables.statusInfo[static_cast<size_t>(row)].nColumn[12] = kButtonCancelJob;
    tables.statusInfo[static_cast<size_t>(row)].nColumn[13] = 7;
    const Bytes reply = BinaryReply({{0x01, {0x04}}});
    // A local channel counts as a network one when the network argument is 0x8000 and the value is
    // 1; kChannelStatus does so with a network argument of 0. In both cases the cancel-job button
    // becomes the plain cancel button, and the second button is cleared from 7 to 0.
    const struct {
        uint32_t channel;
        int32_t network, value, main, sub;
    } cases[] = {
        {kChannelLocalStatus, 0, 0, kButtonCancelJob, 7},  // local: unchanged
        {kChannelLocalStatus, 0x8000, 1, kButtonCancel, 0},
        {kChannelStatus, 0, 1, kButtonCancel, 0},
    };
    for (const auto& c : cases) {
        StatusSelection s;
        ASSERT_TRUE(info.SelectStatus(c.channel, reply.data(), static_cast<int32_t>(reply.size()), 0, c.network, c.value,
                                      nullptr, s));
        EXPECT_EQ(s.info.nColumn[12], c.main);
        EXPECT_EQ(s.info.nColumn[13], c.sub);
    }
}

}  // namespace
