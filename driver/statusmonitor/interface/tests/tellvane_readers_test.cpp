// The status module's readers of outside input: the job parameter block (file-port jobs, entries
// and areas past the block's bytes), the device id's model field, the channel choice of the
// status getter, the SNMP answer of a pass-through command and the firmware-version reply.
#include "driver/statusmonitor/interface/AppletAnswers.h"
#include "driver/statusmonitor/interface/CdSerial.h"
#include "driver/statusmonitor/interface/D4Answers.h"
#include "driver/statusmonitor/interface/DateText.h"
#include "driver/statusmonitor/interface/JobParameterBlock.h"
#include "driver/statusmonitor/interface/ReplyFields.h"
#include "driver/statusmonitor/interface/StatusText.h"
#include "driver/statusmonitor/interface/StepResource.h"
#include "driver/statusmonitor/acquisition/SnmpMessage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Stores the value low byte first, whatever the byte order of the machine. The vector grows when
// the four bytes do not fit; otherwise they are overwritten in place, which lets the tests below
// damage a single field of a finished block.
void Put(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    if (b.size() < at + 4) b.resize(at + 4);
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Writes UTF-16, low byte first, with its terminating zero: the loop runs one step past the text,
// so "42" takes 6 bytes. Going byte by byte matters because a text can start at an odd offset.
void PutText(std::vector<uint8_t>& b, size_t at, const std::u16string& text) {
    if (b.size() < at + 2 * (text.size() + 1)) b.resize(at + 2 * (text.size() + 1));
    for (size_t i = 0; i <= text.size(); ++i) {
        const char16_t ch = i < text.size() ? text[i] : 0;
        b[at + 2 * i] = static_cast<uint8_t>(ch);
        b[at + 2 * i + 1] = static_cast<uint8_t>(ch >> 8);
    }
}

// A block: header, a directory of the entries given, the flag area, then the entries' texts.
std::vector<uint8_t> Block(const std::vector<std::pair<uint32_t, std::u16string>>& entries,
                           const std::vector<uint8_t>& flags) {
    // Header fields filled in below: total size at 0, directory offset at 4, directory size at 8,
    // entry count at 16, flag count at 20. The four bytes at 12 stay zero. No field holds the
    // offset of the flag area; its place follows from directory offset plus directory size.
    std::vector<uint8_t> b(24, 0);
    const uint32_t dir = 24, dirBytes = static_cast<uint32_t>(entries.size() * 16);
    const uint32_t flagAt = dir + dirBytes;
    // With the entries "42" and "7" and one flag byte, the directory covers 24 to 55, the flag
    // sits at 56, the texts start at 57 and 63, and the block ends at 67.
    uint32_t textAt = flagAt + static_cast<uint32_t>(flags.size());
    b.resize(textAt);
    for (size_t i = 0; i < flags.size(); ++i) b[flagAt + i] = flags[i];
    for (size_t i = 0; i < entries.size(); ++i) {
        const uint32_t bytes = static_cast<uint32_t>((entries[i].second.size() + 1) * 2);
        // A directory entry is 16 bytes: text offset from the start of the block, text size in
        // bytes with its zero, the entry's id, and four bytes left zero.
        Put(b, dir + 16 * i, textAt);
        Put(b, dir + 16 * i + 4, bytes);
        Put(b, dir + 16 * i + 8, entries[i].first);
        PutText(b, textAt, entries[i].second);
        textAt += bytes;
    }
    Put(b, 4, dir);
    Put(b, 8, dirBytes);
    Put(b, 16, static_cast<uint32_t>(entries.size()));
    Put(b, 20, static_cast<uint32_t>(flags.size()));
    // The total size has to be written after the loop, because PutText lengthens the vector with
    // each text.
    Put(b, 0, static_cast<uint32_t>(b.size()));
    return b;
}

// Id 10 carries the job id and id 12 the genuine job id, both as decimal text. A file-port job
// needs both of them and a flag byte of 7, which may stand anywhere in the flag area, as in {0, 7,
// 0}.
TEST(JobParameterBlock, AFilePortJobNeedsTheFlagAndBothIds) {
    struct Case {
        std::vector<std::pair<uint32_t, std::u16string>> entries;
        std::vector<uint8_t> flags;
        bool filePort;
    } cases[] = {
        {{{10, u"42"}, {12, u"7"}}, {0, 7, 0}, true},
        {{{10, u"42"}}, {7}, false},              // no genuine job id
        {{{10, u"42"}, {12, u"7"}}, {1, 2}, false},  // no 7 in the flags
        {{{10, u"4x"}, {12, u"7"}}, {7}, false},  // not a decimal text
        {{{12, u"7"}, {10, u"123456"}}, {7}, true},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> b = Block(c.entries, c.flags);
        JobParameterInfo info;
        // Parsing succeeds for the negative cases too: a missing or unusable entry leaves its
        // field unset and does not make the block invalid.
        ASSERT_TRUE(ParseJobParameterBlock(b.data(), b.size(), info));
        EXPECT_EQ(info.IsFilePortJob(), c.filePort);
    }
    // The entries stand in reverse order here, so the two numbers come out right only if they are
    // matched by id and not by position.
    const std::vector<uint8_t> b = Block({{12, u"7"}, {10, u"123456"}}, {7});
    JobParameterInfo info;
    ParseJobParameterBlock(b.data(), b.size(), info);
    EXPECT_EQ(info.jobId, 123456u);
    EXPECT_EQ(info.genuineJobId, 7u);
}

// A damaged part costs only what it describes: the parser still returns true and leaves that field
// unset. It returns false when the header itself cannot be used. One info object goes through all
// the calls, so the checks for unset fields also rely on results of an earlier parse being
// cleared.
TEST(JobParameterBlock, PartsPastTheBlocksBytesAreNotRead) {
    std::vector<uint8_t> b = Block({{10, u"42"}, {12, u"7"}}, {7});
    JobParameterInfo info;
    // An entry whose data reaches past the block.
    std::vector<uint8_t> far = b;
    // Offset 44 is the size field of the second entry, the genuine job id. Its text starts at 63
    // in a block of 67 bytes, so 4000 bytes run far past the end.
    Put(far, 24 + 16 + 4, 4000);
    ASSERT_TRUE(ParseJobParameterBlock(far.data(), far.size(), info));
    EXPECT_FALSE(info.hasGenuineJobId);
    // A directory larger than the block, entry counts beyond the directory, a flag area past it.
    std::vector<uint8_t> big = b;
    // Added to the directory offset 24 in 32 bits, this size wraps round to 8, which would look
    // like a place inside the block. The bounds check therefore has to hold without that overflow.
    // As the flag area follows the directory, the flag is lost with it.
    Put(big, 8, 0xFFFFFFF0u);
    Put(big, 16, 1000);
    ASSERT_TRUE(ParseJobParameterBlock(big.data(), big.size(), info));
    EXPECT_FALSE(info.hasJobId);
    EXPECT_FALSE(info.filePortFlag);
    // A text without its terminating zero within the entry.
    std::vector<uint8_t> open = b;
    // Offset 28 is the size field of the first entry. The zero still follows in the block's bytes,
    // but it lies outside the entry and so does not count as its end.
    Put(open, 24 + 4, 4);  // "42" without the zero
    ASSERT_TRUE(ParseJobParameterBlock(open.data(), open.size(), info));
    EXPECT_FALSE(info.hasJobId);
    // A block that says it is shorter than the bytes given is read as far as it says.
    std::vector<uint8_t> said = b;
    // With a stated size of 30 even the first directory entry, at 24 to 39, is cut, although the
    // vector still holds the whole block.
    Put(said, 0, 30);
    ASSERT_TRUE(ParseJobParameterBlock(said.data(), said.size(), info));
    EXPECT_FALSE(info.IsFilePortJob());
    // No block, a zero size, a header cut short.
    EXPECT_FALSE(ParseJobParameterBlock(nullptr, 100, info));
    std::vector<uint8_t> zero = b;
    Put(zero, 0, 0);
    EXPECT_FALSE(ParseJobParameterBlock(zero.data(), zero.size(), info));
    // 20 bytes are fewer than the 24 of the header, so the size field's claim of 67 does not help.
    EXPECT_FALSE(ParseJobParameterBlock(b.data(), 20, info));
}

TEST(PrinterAnswers, TheDeviceIdsModelField) {
    const struct {
        const char* id;
        const char* model;
    } cases[] = {
        {"MFG:Norda;CMD:D4;MDL:KV470;CLS:PRINTER;", "KV470"},
        {"MFG:Norda;MDL:kv470;", "kv470"},
        {"MFG:Norda;MDL:KV470", ""},  // no closing ";"
        {"MFG:Norda;CMD:D4;", ""},
        {"MDL:;", ""},
    };
    // The model is the text between "MDL:" and the next ";", with its case kept. A missing field,
    // a missing ";" and an empty value all give the empty string.
    for (const auto& c : cases) EXPECT_EQ(DeviceIdModel(c.id, std::strlen(c.id)), c.model) << c.id;
    const char id[] = "MDL:KV470;";
    // The first 8 bytes are "MDL:KV47". The length given limits the search, not the terminating
    // zero of the string.
    EXPECT_EQ(DeviceIdModel(id, 8), "");  // the ";" lies past the bytes given
}

TEST(PrinterAnswers, TheStatusGetterPrefersChannelsInItsOrderWithTheStatusBit) {
    // Appends one 8-byte row of a channel list: the number in four bytes, the mode in two, and two
    // bytes left zero. The offset is taken before the resize, while the size still marks the end
    // of the old rows.
    auto row = [](std::vector<uint8_t>& list, uint32_t number, uint16_t mode) {
        const size_t at = list.size();
        list.resize(at + 8, 0);
        std::memcpy(&list[at], &number, 4);
        std::memcpy(&list[at + 4], &mode, 2);
    };
    std::vector<uint8_t> list;
    row(list, 0x10000003, 0x0004);
    row(list, 0x10000005, 0x0003);  // no status bit: never opened
    row(list, 0x10000005, 0x0007);
    ChannelChoice choice;
    // Channel 5 wins although channel 3 comes first in the list, so the getter's preference
    // decides and not the row order. Of the two rows for channel 5, mode 0x0003 lacks bit 0x0004
    // and is passed over for 0x0007.
    ASSERT_TRUE(ChooseChannel(list.data(), list.size(), 3, kStatusGetterChannels, 5, 0x0004, choice));
    EXPECT_EQ(choice.channel, 0x10000005u);
    EXPECT_EQ(choice.mode, 0x0007);
    // Rows beyond the count or the bytes are not read.
    ASSERT_TRUE(ChooseChannel(list.data(), list.size(), 2, kStatusGetterChannels, 5, 0x0004, choice));
    EXPECT_EQ(choice.channel, 0x10000003u);
    // The count claims 3 rows but the 8 bytes hold one, the row of channel 3, which is enough for
    // a choice.
    EXPECT_TRUE(ChooseChannel(list.data(), 8, 3, kStatusGetterChannels, 5, 0x0004, choice));
    // Starting 8 bytes in leaves just the row with mode 0x0003. Without the status bit there is no
    // channel to choose.
    EXPECT_FALSE(ChooseChannel(list.data() + 8, 8, 1, kStatusGetterChannels, 5, 0x0004, choice));
}

TEST(PrinterAnswers, TheNetworkCommandAndItsAnswer) {
    // 0x9C travels as the two identifier bytes 81 1C.
    const uint8_t command[] = {'v', 'i', 0x01, 0x00, 0x9C};
    const std::vector<uint8_t> packet = BuildD4CommandPacket(command, sizeof(command));
    ASSERT_FALSE(packet.empty());
    // Bytes below 0x80 travel unchanged; 0x9C is 156, or 1 * 128 + 28, hence 81 1C. The search
    // looks for this run anywhere in the packet, so the test does not pin down the bytes around
    // it.
    const std::vector<uint8_t> tail = {'v', 'i', 0x01, 0x00, 0x81, 0x1C};
    EXPECT_NE(std::search(packet.begin(), packet.end(), tail.begin(), tail.end()), packet.end());
    // An identifier longer than 128 bytes is refused.
    const std::vector<uint8_t> tooLong(120, 0x90);
    EXPECT_TRUE(BuildD4CommandPacket(tooLong.data(), tooLong.size()).empty());
    EXPECT_TRUE(BuildD4CommandPacket(command, 0).empty());

    // A response: the value without its first byte; an error status or a short value: none.
    auto response = [](uint8_t errorStatus, const std::vector<uint8_t>& value) {
        CSnmpMessage m;
        m.SetCommunity("public");
        m.pduTag = 0xA2;
        m.errorStatus = errorStatus;
        m.bindings = std::make_unique<CBerObject>(BER_SEQUENCE);
        CBerObject& binding = m.bindings->AddChild(std::make_unique<CBerObject>(BER_SEQUENCE));
        binding.AddChild(std::make_unique<CBerObject>(BER_OBJECT_ID, std::vector<uint8_t>{0x2B, 6, 1}));
        binding.AddChild(std::make_unique<CBerObject>(0x04, value));
        EXPECT_EQ(m.Encode(), 0);
        return m.packet;
    };
    std::vector<uint8_t> answer;
    const std::vector<uint8_t> good = response(0, {0x00, 'v', 'i', ':', 'O', 'K'});
    // The leading 0x00 is dropped, so the 6 bytes of the value give the 5 characters "vi:OK".
    ASSERT_TRUE(D4AnswerOfResponse(good.data(), good.size(), answer));
    EXPECT_EQ(std::string(answer.begin(), answer.end()), "vi:OK");
    const std::vector<uint8_t> failed = response(2, {0x00, 'v', 'i'});
    EXPECT_FALSE(D4AnswerOfResponse(failed.data(), failed.size(), answer));
    const std::vector<uint8_t> shortValue = response(0, {0x00});
    EXPECT_FALSE(D4AnswerOfResponse(shortValue.data(), shortValue.size(), answer));
    // Three bytes short, the packet's own BER lengths reach past the bytes given, and the answer
    // is refused instead of being returned in part.
    EXPECT_FALSE(D4AnswerOfResponse(good.data(), good.size() - 3, answer));
}

TEST(PrinterAnswers, TheFirmwareVersionReply) {
    // The lengths are spelled out because the replies contain a zero byte; built from the bare
    // literal, the strings would end at "vi:".
    const std::string refused("vi:\0:NA;\f", 9), busy("vi:\0:BUSY;\f", 11);
    // The bytes 0C 00 are 12 with the low byte first, the number of characters in "KV10.00.12AB".
    std::string data("vi:\x0c\0:", 6);
    data += "KV10.00.12AB";
    data += ";\f";  // 20 bytes: 12 bytes of version data
    std::vector<uint8_t> version;
    EXPECT_FALSE(FirmwareVersionOfReply(reinterpret_cast<const uint8_t*>(refused.data()), refused.size(), version));
    EXPECT_FALSE(FirmwareVersionOfReply(reinterpret_cast<const uint8_t*>(busy.data()), busy.size(), version));
    ASSERT_TRUE(FirmwareVersionOfReply(reinterpret_cast<const uint8_t*>(data.data()), data.size(), version));
    EXPECT_EQ(std::string(version.begin(), version.end()), "KV10.00.12AB");
    // 7 bytes hold the 6-byte prefix and a single character of the version, so the reply counts as
    // cut short.
    EXPECT_FALSE(FirmwareVersionOfReply(reinterpret_cast<const uint8_t*>(data.data()), 7, version));
    // The printer's data answer after its reply header: the version alone.
    const std::string printer = std::string("@BDC PS\r\nvi:00:KV10.00;\f");
    // In this form the two places after "vi:" hold the digits "00" and not a binary length, and
    // the version still ends before the ";".
    ASSERT_TRUE(FirmwareVersionOfReply(reinterpret_cast<const uint8_t*>(printer.data()), printer.size(), version));
    EXPECT_EQ(std::string(version.begin(), version.end()), "KV10.00");
    const std::string headerOnly("@BDC PS\r\nvi:0");
    EXPECT_FALSE(FirmwareVersionOfReply(reinterpret_cast<const uint8_t*>(headerOnly.data()), headerOnly.size(), version));
}

// An applet answer: header, "cd:00", 16-bit size, data, "/", version byte, ";" 0C.
std::vector<uint8_t> AppletAnswer(const std::vector<uint8_t>& data, uint8_t version, bool sizeOneEarlier = false) {
    // These are 14 characters, which puts the size at offset 14 and the data at 16, the two
    // offsets the tests hand to GetData. Dropping the last "0" moves them to 13 and 15.
    std::string head = "@BDC PS\r\ncd:00";
    if (sizeOneEarlier) head.pop_back();
    std::vector<uint8_t> a(head.begin(), head.end());
    a.push_back(static_cast<uint8_t>(data.size()));
    a.push_back(static_cast<uint8_t>(data.size() >> 8));
    a.insert(a.end(), data.begin(), data.end());
    for (uint8_t b : {uint8_t('/'), version, uint8_t(';'), uint8_t(0x0C)}) a.push_back(b);
    return a;
}

TEST(AppletAnswers, RefusalsVersionsAndData) {
    const std::string na = "@BDC PS\r\ncd:00:NA;\f", busy = "cd:02:BUSY;\f";
    // A refusal is recognised with the printer's reply header in front of it and without it, for
    // "NA" as well as "BUSY".
    EXPECT_EQ(IsParamError(reinterpret_cast<const uint8_t*>(na.data()), na.size()), 1);
    EXPECT_EQ(IsParamError(reinterpret_cast<const uint8_t*>(busy.data()), busy.size()), 1);
    const std::vector<uint8_t> data = {1, 2, 3, 4, 5};
    const std::vector<uint8_t> a = AppletAnswer(data, 0x10);
    EXPECT_EQ(IsParamError(a.data(), a.size()), 0);
    // Version byte of the answer, then the id expected for the applet and for its expansion. 77 is
    // not a result but the value put into id before the call: for 0x29 and 0x55 the expansion
    // lookup has to leave id untouched.
    const struct {
        uint8_t version;
        uint32_t applet, expansion;
    } versions[] = {{0x08, 3, 2}, {0x09, 6, 5}, {0x10, 8, 7}, {0x11, 10, 9}, {0x12, 12, 11}, {0x13, 14, 13},
                    {0x29, 4, 77}, {0x55, 1, 77}};
    for (const auto& v : versions) {
        const std::vector<uint8_t> answer = AppletAnswer(data, v.version);
        uint32_t id = 77;
        ASSERT_EQ(CheckVersion(answer.data(), answer.size(), &id, false), 1);
        EXPECT_EQ(id, v.applet) << int(v.version);
        id = 77;
        CheckVersion(answer.data(), answer.size(), &id, true);
        EXPECT_EQ(id, v.expansion) << int(v.version);
    }
    uint32_t size = 2;
    uint8_t out[8] = {};
    // size goes in as the room in the buffer and comes back as the size needed. The call with a
    // null buffer also returns 0 and leaves the 5 in place, so the third call has just enough
    // room.
    EXPECT_EQ(GetData(out, &size, a.data(), a.size(), 14, 16), 0);
    EXPECT_EQ(size, 5u);  // the size needed
    EXPECT_EQ(GetData(nullptr, &size, a.data(), a.size(), 14, 16), 0);
    ASSERT_EQ(GetData(out, &size, a.data(), a.size(), 14, 16), 1);
    EXPECT_EQ(out[4], 5);
    // Data id 4 reads one byte earlier.
    const std::vector<uint8_t> early = AppletAnswer(data, 0x29, true);
    // Version 0x29 is the one that gives applet id 4 in the table above, which is why its answer
    // is built with the size at 13 and the data at 15.
    EXPECT_EQ(GetData(out, &size, early.data(), early.size(), 13, 15), 1);
    EXPECT_EQ(out[0], 1);
    // A size reaching past the answer gives nothing.
    std::vector<uint8_t> lying = a;
    // This is the low byte of the size: 200 bytes are claimed in an answer of 25. With room for
    // 1000 the refusal can come only from the answer's own end, and size is left as it was, unlike
    // in the case of too little room.
    lying[14] = 200;
    size = 1000;
    EXPECT_EQ(GetData(out, &size, lying.data(), lying.size(), 14, 16), 0);
    EXPECT_EQ(size, 1000u);
}

TEST(AppletAnswers, ExpansionBlocksAndAreas) {
    // An expansion block answer is 21 bytes in front of 128 bytes of data, 149 in all. Room for
    // 127 is refused, while more room than needed is accepted and set to the 128 bytes copied.
    std::vector<uint8_t> block(21, 0);
    for (int i = 0; i < 128; ++i) block.push_back(static_cast<uint8_t>(i));
    uint8_t out[128] = {};
    uint32_t room = 127;
    EXPECT_EQ(GetDataEx(out, &room, block.data(), block.size()), 0);
    room = 500;
    ASSERT_EQ(GetDataEx(out, &room, block.data(), block.size()), 1);
    EXPECT_EQ(room, 128u);
    EXPECT_EQ(out[127], 127);
    // room is still 128 from the call before, so it is the missing last byte that causes the
    // refusal.
    EXPECT_EQ(GetDataEx(out, &room, block.data(), block.size() - 1), 0);  // short answer
    uint32_t count = 0;
    // The count lies at offsets 15 and 16, low byte first: 00 01 is 256. With 16 bytes its high
    // byte is missing and the call fails.
    const std::vector<uint8_t> zero = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x01};
    ASSERT_TRUE(ExpansionBlockCount(zero.data(), zero.size(), count));
    EXPECT_EQ(count, 256u);
    EXPECT_FALSE(ExpansionBlockCount(zero.data(), 16, count));
    // 1024 bytes are 8 blocks of 128. Ids without an area, such as 0 and 12, give an area of zero
    // bytes.
    EXPECT_EQ(ExpansionAreaOf(2).Bytes(), 1024u);
    EXPECT_EQ(ExpansionAreaOf(1).Bytes(), 144u * 128);
    EXPECT_EQ(ExpansionAreaOf(9).last, 256u);
    EXPECT_EQ(ExpansionAreaOf(0).Bytes(), 0u);
    EXPECT_EQ(ExpansionAreaOf(12).Bytes(), 0u);
}

// A "cd" reply: "cd:nn", the 16-bit length, the block, then what follows it.
std::vector<uint8_t> CdReply(const std::vector<uint8_t>& block, const std::string& after, uint16_t length) {
    std::string head = "@BDC PS\r\ncd:00";
    std::vector<uint8_t> r(head.begin(), head.end());
    r.push_back(static_cast<uint8_t>(length));
    r.push_back(static_cast<uint8_t>(length >> 8));
    r.insert(r.end(), block.begin(), block.end());
    r.insert(r.end(), after.begin(), after.end());
    return r;
}

TEST(CdSerialReply, ShortAndLongFormsRefusalsAndBounds) {
    std::vector<uint8_t> block(64, '0');
    const std::string shortSerial = "AB12CD34EF", later = "ZZ99YY88XX", longSerial = "LONGSERIAL12345678";
    // Index 31 is the 32nd character, as the comments below count them, and index 46 the 47th.
    // Both serials are in the block at once, so the generation byte alone decides which one is
    // found.
    std::copy(shortSerial.begin(), shortSerial.end(), block.begin() + 31);
    std::copy(later.begin(), later.end(), block.begin() + 46);
    CdSerial s;
    // "/" and a generation below 17 behind the 64 bytes: 10 characters at 32.
    std::vector<uint8_t> r = CdReply(block, std::string("/\x10;\f", 4), 64);
    ASSERT_EQ(FindCdSerial(r.data(), r.size(), 0, s), 0);
    EXPECT_EQ(std::string(s.bytes.begin(), s.bytes.end()), shortSerial);
    EXPECT_EQ(s.kind, kSerialShortForm);
    // Generation 17 or more: at 47.
    r = CdReply(block, std::string("/\x11;\f", 4), 64);
    ASSERT_EQ(FindCdSerial(r.data(), r.size(), 0, s), 0);
    EXPECT_EQ(std::string(s.bytes.begin(), s.bytes.end()), later);
    // No "/": the long form, 18 characters at 32.
    std::copy(longSerial.begin(), longSerial.end(), block.begin() + 31);
    r = CdReply(block, ";\f", 64);
    ASSERT_EQ(FindCdSerial(r.data(), r.size(), 0, s), 0);
    EXPECT_EQ(std::string(s.bytes.begin(), s.bytes.end()), longSerial);
    EXPECT_EQ(s.kind, kSerialLongForm);
    // Refusals, a zero length, another data number, a block too short for the serial.
    const std::string na = "@BDC PS\r\ncd:00:NA;\f", busy = "@BDC PS\r\ncd:00:BUSY;\f";
    EXPECT_EQ(FindCdSerial(reinterpret_cast<const uint8_t*>(na.data()), na.size(), 0, s), -60);
    // Busy has a code of its own, -61; the other failures here share -60.
    EXPECT_EQ(FindCdSerial(reinterpret_cast<const uint8_t*>(busy.data()), busy.size(), 0, s), -61);
    r = CdReply(block, ";\f", 0);
    EXPECT_EQ(FindCdSerial(r.data(), r.size(), 0, s), -60);
    r = CdReply(block, ";\f", 64);
    EXPECT_EQ(FindCdSerial(r.data(), r.size(), 3, s), -60);
    // The length claims 64 bytes but 40 follow. Even the short form, at indexes 31 to 40, would
    // need 41.
    const std::vector<uint8_t> cut = CdReply(std::vector<uint8_t>(block.begin(), block.begin() + 40), "", 64);
    EXPECT_EQ(FindCdSerial(cut.data(), cut.size(), 0, s), -60);
    // s held a serial from the successful search above, so a failed search has to clear it and not
    // leave the old one to be taken for a result.
    EXPECT_TRUE(s.bytes.empty());

    // Ten capitals and digits pass; a lower-case letter or a ninth character as the last one does
    // not.
    EXPECT_TRUE(AcceptableSerial(reinterpret_cast<const uint8_t*>("AB12CD34EF"), 10));
    EXPECT_FALSE(AcceptableSerial(reinterpret_cast<const uint8_t*>("ab12CD34EF"), 10));
    EXPECT_FALSE(AcceptableSerial(reinterpret_cast<const uint8_t*>("AB12CD34E"), 9));
}

TEST(DateText, YearMonthDayBetweenCommas) {
    const struct {
        const wchar_t* text;
        uint16_t y, m, d;
    } cases[] = {{L"2012,0003,0007", 2012, 3, 7}, {L"2026,12,31", 2026, 12, 31}, {L"2012", 2012, 0, 0},
                 {L"x,y,z", 0, 0, 0},            {L"2012,3", 2012, 3, 0},      {L"", 0, 0, 0}};
    // Leading zeros are accepted, as in "0003" for 3. A part that is missing or not a number
    // becomes 0, and the parts before it keep their values.
    for (const auto& c : cases) {
        StmDate date;
        ParseDateText(c.text, date);
        EXPECT_EQ(date.year, c.y) << c.text;
        EXPECT_EQ(date.month, c.m) << c.text;
        EXPECT_EQ(date.day, c.d) << c.text;
    }
}

TEST(StatusText, TwoDigitBytesAndTheTrayEntrysParameterFile) {
    uint8_t value = 0;
    // 7 * 16 + 15 is 127. The same text fails in base 10 because of the "f", a single digit is
    // refused, and base 8 is refused even for "42", whose digits would be valid in it.
    EXPECT_EQ(ParseTwoDigitByte(L"7f", &value, 16), 1);
    EXPECT_EQ(value, 127);
    EXPECT_EQ(ParseTwoDigitByte(L"7f", &value, 10), 0);
    EXPECT_EQ(ParseTwoDigitByte(L"42", &value, 10), 1);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(ParseTwoDigitByte(L"4", &value, 10), 0);
    EXPECT_EQ(ParseTwoDigitByte(L"42", &value, 8), 0);
    // The path after /F or /FU comes back without its quotes and with its spaces kept. A switch
    // with no path after it gives the empty string, the same as no switch.
    EXPECT_EQ(ParameterFileOfRunEntry(L"\"C:\\a\\Quenby.exe\" /FU \"C:\\t\\p.txt\""), L"C:\\t\\p.txt");
    EXPECT_EQ(ParameterFileOfRunEntry(L"\"C:\\a\\Quenby.exe\" /F \"x y.txt\""), L"x y.txt");
    EXPECT_EQ(ParameterFileOfRunEntry(L"\"C:\\a\\Quenby.exe\""), L"");  // no /F: nothing to delete
    EXPECT_EQ(ParameterFileOfRunEntry(L"\"C:\\a\\Quenby.exe\" /FU"), L"");
}

TEST(StepResource, PagesTitleAndButtons) {
    // A 16-bit page count, then 8 bytes a page: text id, number of images, first image and flags,
    // each 16 bits with the low byte first. The title follows the last page, so its place depends
    // on the count. 0x10 0x27 is 0x2710, or 10000.
    std::vector<uint8_t> r = {2, 0,                            // two pages
                              0x10, 0x27, 1, 0, 0xE8, 0x03, 0x02, 0,   // 10000, one image 1000, next
                              0x11, 0x27, 2, 0, 0xE9, 0x03, 0x0D, 0};  // 10001, two images, close, back, extra
    const std::string title = "Paper jam";
    r.insert(r.end(), title.begin(), title.end());
    r.push_back(0);
    StepResource s;
    ASSERT_TRUE(ReadStepResource(r.data(), r.size(), s));
    ASSERT_EQ(s.pages.size(), 2u);
    EXPECT_EQ(s.pages[0].textId, 10000);
    EXPECT_EQ(s.pages[1].images, 2);
    EXPECT_EQ(s.pages[1].firstImage, 1001);
    EXPECT_EQ(s.title, title);
    // Flag 0x02 shows the next button. 0x0D is 1 + 4 + 8: close in place of next, back enabled,
    // and the extra button.
    const StepButtons first = StepButtonsOf(s.pages[0].flags), second = StepButtonsOf(s.pages[1].flags);
    EXPECT_TRUE(first.nextShown);
    EXPECT_FALSE(first.backEnabled);
    EXPECT_FALSE(second.nextShown);
    EXPECT_TRUE(second.closeAsNext && second.backEnabled && second.extraShown);
    EXPECT_TRUE(StepButtonsOf(0x3).nextShown);
    EXPECT_FALSE(StepButtonsOf(0x3).closeAsNext);  // next wins over close
    // A title without its zero ends with the resource; pages past the end are refused.
    std::vector<uint8_t> open = r;
    open.pop_back();
    ASSERT_TRUE(ReadStepResource(open.data(), open.size(), s));
    EXPECT_EQ(s.title, title);
    std::vector<uint8_t> many = r;
    // 200 pages would need 1602 bytes, and the resource has 28. The pages read by the earlier call
    // must be gone after the refusal.
    many[0] = 200;
    EXPECT_FALSE(ReadStepResource(many.data(), many.size(), s));
    EXPECT_TRUE(s.pages.empty());
    // One byte does not even hold the page count.
    EXPECT_FALSE(ReadStepResource(r.data(), 1, s));
}

}  // namespace
