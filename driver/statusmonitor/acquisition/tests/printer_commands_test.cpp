// Printer commands and their SNMP forms: the command bytes, the exact GetRequest of each road,
// long job-name tables, the BER codec, the unwrapping of GetResponses and their faults.
#include "driver/statusmonitor/acquisition/PrinterCommands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using B = std::vector<uint8_t>;

B Cat(std::initializer_list<B> parts) {
    B out;
    for (const B& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

const B kPublic = {0x04, 0x06, 'p', 'u', 'b', 'l', 'i', 'c'};
// 1.3.6.1.4.1.32473: 32473 in base 128 is 81 FD 59.
const B kEnterprise = {0x2B, 0x06, 0x01, 0x04, 0x01, 0x81, 0xFD, 0x59};

// The GetRequest frame around the object identifier bytes, every length one short byte.
B Frame(const B& oid) {
    const uint8_t o = static_cast<uint8_t>(oid.size());
    const B binding = Cat({{0x06, o}, oid, {0x05, 0x00}});
    const B list = Cat({{0x30, static_cast<uint8_t>(binding.size())}, binding});
    const B pdu = Cat({{0x02, 0x01, 0x01, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00}, {0x30, static_cast<uint8_t>(list.size())}, list});
    const B body = Cat({{0x02, 0x01, 0x00}, kPublic, {0xA0, static_cast<uint8_t>(pdu.size())}, pdu});
    return Cat({{0x30, static_cast<uint8_t>(body.size())}, body});
}

TEST(PrinterCommands, CommandBytes) {
    const struct {
        CommandBytes got;
        B want;
    } cases[] = {
        {CleaningErrorCommand(2), {'c', 'c', 1, 0, 2}},
        {CartridgeInfoIA00Command(), {'i', 'a', 1, 0, 0}},
        {AppletDataCommand(), {'c', 'd', 1, 0, 0}},
        {StatusProbeCommand(), {'s', 't', 1, 0, 1}},
        {ReplacementResetCommand(), {'e', 'x', 6, 0, 0, 0, 0, 0, 0x19, 0}},
        {InkCartridgeInfoCommand(3), {'i', 'i', 2, 0, 1, 3}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
    const uint8_t table[] = {'A', 0xC8};
    EXPECT_EQ(ResetRJCommand(0x04030201, 5, table, 2), (B{'r', 'j', 8, 0, 0, 5, 1, 2, 3, 4, 'A', 0xC8}));
}

TEST(PrinterCommands, TheD4AndOlderPacketsByteForByte) {
    const SnmpCommandSettings s;
    const B cc = CleaningErrorCommand(2);
    const B d4 = BuildNetWkMibD4(s, cc);
    EXPECT_EQ(d4, Frame(Cat({kEnterprise, {1, 2, 2, 44, 1, 1, 2, 1}, cc})));
    EXPECT_EQ(d4.size(), 32u + 16u + 5u);
    const B legacy = BuildNetWk(s, cc);
    EXPECT_EQ(legacy, Frame(Cat({kEnterprise, {1, 2, 2, 40, 1, 1, 2}, {8, 8, 0, 5}, cc})));
    EXPECT_EQ(legacy.size(), 32u + 15u + 4u + 5u);
    EXPECT_EQ(BuildForRoad(CommandRoad::Local, s, cc), cc);
    // A job-name byte 0xC8 in the object identifier is 81 48.
    const uint8_t table[] = {0xC8};
    const B rj = BuildForRoad(CommandRoad::D4, s, ResetRJCommand(0, 1, table, 1));
    EXPECT_EQ(rj, Frame(Cat({kEnterprise, {1, 2, 2, 44, 1, 1, 2, 1}, {'r', 'j', 7, 0, 0, 1, 0, 0, 0, 0, 0x81, 0x48}})));
}

TEST(PrinterCommands, TheCommunityAndTheEnterpriseAreSettings) {
    SnmpCommandSettings s;
    s.community = "kvnet";
    s.enterpriseNumber = 5;
    CSnmpMessage m;
    const B packet = BuildNetWkMibD4(s, StatusProbeCommand());
    ASSERT_EQ(m.Decode(packet.data(), packet.size()), 0);
    EXPECT_STREQ(m.community, "kvnet");
    EXPECT_EQ(m.requestId, 1);
    EXPECT_EQ(m.pduTag, SNMP_GET_REQUEST);
    const auto& oid = m.bindings->Children().at(0)->Children().at(0)->Content();
    EXPECT_EQ(oid, (B{0x2B, 6, 1, 4, 1, 5, 1, 2, 2, 44, 1, 1, 2, 1, 's', 't', 1, 0, 1}));
    // An empty community (a zero-length OCTET STRING) decodes to an empty text, the rest intact.
    s.community.clear();
    const B anonymous = BuildNetWkMibD4(s, StatusProbeCommand());
    ASSERT_EQ(anonymous.size(), packet.size() - 5);
    CSnmpMessage e;
    std::memset(e.community, 'z', sizeof e.community - 1);
    ASSERT_EQ(e.Decode(anonymous.data(), anonymous.size()), 0);
    EXPECT_STREQ(e.community, "");
    EXPECT_EQ(e.requestId, 1);
    EXPECT_EQ(e.bindings->Children().at(0)->Children().at(0)->Content(), oid);
    s.community = std::string(33, 'x');  // longer than a message holds
    EXPECT_TRUE(BuildNetWkMibD4(s, StatusProbeCommand()).empty());
}

TEST(PrinterCommands, LongJobNameTablesTakeComputedLengths) {
    const SnmpCommandSettings s;
    std::vector<uint8_t> table(300);
    for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint8_t>(i);
    const B local = ResetRJCommand(0x11, 2, table.data(), table.size());
    ASSERT_EQ(local.size(), 310u);
    EXPECT_EQ(local[2], (306 & 0xFF));
    EXPECT_EQ(local[3], 306 >> 8);
    for (CommandRoad road : {CommandRoad::D4, CommandRoad::Legacy}) {
        const B packet = BuildForRoad(road, s, local);
        ASSERT_GT(packet.size(), 256u);
        EXPECT_EQ(packet[1], 0x82);  // the message length in the long form
        CSnmpMessage m;
        ASSERT_EQ(m.Decode(packet.data(), packet.size()), 0);
        const auto& oid = m.bindings->Children().at(0)->Children().at(0)->Content();
        const B encoded = EncodeCommandBytes(local);
        ASSERT_GE(oid.size(), encoded.size());
        EXPECT_TRUE(std::equal(encoded.begin(), encoded.end(), oid.end() - static_cast<long>(encoded.size())));
    }
}

TEST(BerObject, LengthFields) {
    const struct {
        int64_t value;
        B bytes;
    } cases[] = {{0, {0x00}}, {127, {0x7F}}, {128, {0x81, 0x80}}, {300, {0x82, 0x01, 0x2C}}, {0x1000000, {0x84, 1, 0, 0, 0}}};
    for (const auto& c : cases) {
        CBerObject o;
        ASSERT_TRUE(o.SetLength(c.value));
        EXPECT_EQ(o.LengthBytes(), c.bytes) << c.value;
        CBerObject p;
        EXPECT_EQ(p.ParseLength(c.bytes.data(), c.bytes.size()), static_cast<int>(c.bytes.size()));
        EXPECT_EQ(p.Length(), static_cast<uint32_t>(c.value));
    }
    CBerObject o;
    EXPECT_FALSE(o.SetLength(-1));
    const B bad[] = {{0x80}, {0x85, 1, 1, 1, 1, 1}, {0x82, 0x01}, {}};
    for (const B& b : bad) EXPECT_EQ(o.ParseLength(b.data(), b.size()), -1);
}

TEST(BerObject, DecodeStaysInsideItsBytes) {
    const B cases[] = {
        {0x04, 0x05, 'a', 'b'},              // content past the end
        {0x30, 0x04, 0x04, 0x05, 'a', 'b'},  // a child past its parent
        {0x30, 0x84, 0xFF, 0xFF, 0xFF, 0xFF},
        {0x30},
    };
    for (const B& c : cases) {
        CBerObject o;
        EXPECT_FALSE(o.Decode(c.data(), c.size()));
    }
    B nested = {0x05, 0x00};
    for (int i = 0; i < 40; ++i) nested = Cat({{0x30, static_cast<uint8_t>(nested.size())}, nested});
    CBerObject o;
    EXPECT_FALSE(o.Decode(nested.data(), nested.size()));
    B shallow = {0x05, 0x00};
    for (int i = 0; i < 10; ++i) shallow = Cat({{0x30, static_cast<uint8_t>(shallow.size())}, shallow});
    CBerObject ok;
    ASSERT_TRUE(ok.Decode(shallow.data(), shallow.size()));
    ASSERT_TRUE(ok.Encode());
    EXPECT_EQ(ok.Encoded(), shallow);
}

// A GetResponse with the given binding values (each value an OCTET STRING) and error fields.
B Response(std::vector<B> values, uint8_t status = 0, uint8_t index = 0) {
    B list;
    for (const B& v : values) {
        const B oid = {0x06, 0x03, 0x2B, 0x06, 0x01};
        const B value = Cat({{0x04, static_cast<uint8_t>(v.size())}, v});
        const B binding = Cat({oid, value});
        list = Cat({list, {0x30, static_cast<uint8_t>(binding.size())}, binding});
    }
    const B pdu = Cat({{0x02, 0x01, 0x01, 0x02, 0x01, status, 0x02, 0x01, index}, {0x30, static_cast<uint8_t>(list.size())}, list});
    const B body = Cat({{0x02, 0x01, 0x00}, kPublic, {SNMP_GET_RESPONSE, static_cast<uint8_t>(pdu.size())}, pdu});
    return Cat({{0x30, static_cast<uint8_t>(body.size())}, body});
}

TEST(SnmpReply, TheValueWithoutItsFirstByteIsTheReply) {
    const B ok = Response({{0x00, '@', 'B', 'D', 'C'}});
    B reply;
    uint8_t status = 9;
    EXPECT_EQ(UnwrapSnmpReply(ok.data(), ok.size(), reply, status), 4);
    EXPECT_EQ(reply, (B{'@', 'B', 'D', 'C'}));
    EXPECT_EQ(status, 0);

    const struct {
        B packet;
        uint8_t status;
        const char* what;
    } failures[] = {
        {Response({{0x00, 'x'}}, 2), 2, "error status 2 is kept"},
        {Response({{0x00, 'x'}}, 0, 1), 0, "error index"},
        {Response({{0x00, 'x'}, {0x00, 'y'}}), 0, "two bindings"},
        {Response({{0x00}}), 0, "a one-byte value"},
        {B{0x30, 0x03, 0x02, 0x01, 0x00}, 0xEE, "too few parts"},
    };
    for (const auto& f : failures) {
        uint8_t s = 0xEE;
        B r = {1};
        EXPECT_EQ(UnwrapSnmpReply(f.packet.data(), f.packet.size(), r, s), 0) << f.what;
        EXPECT_TRUE(r.empty()) << f.what;
        EXPECT_EQ(s, f.status) << f.what;
    }
    B broken = ok;
    broken[1] = 0x7F;
    uint8_t s = 0;
    EXPECT_EQ(UnwrapSnmpReply(broken.data(), broken.size(), reply, s), 0);
}

TEST(PrinterCommands, D4IsReadFromTheCommandField) {
    const struct {
        const char* id;
        bool d4;
    } cases[] = {
        {"MFG:Norda;MDL:KV470;CMD:D4,ESCPL2;CLS:PRINTER;", true},
        {"MFG:Norda;MDL:KV470;CMD:ESCPL2;CLS:PRINTER;", false},
        {"MFG:Norda;MDL:KV470;CLS:D4;", false},  // no CMD: field
        {"CMD:ESCPL2,D4", true},
    };
    for (const auto& c : cases) EXPECT_EQ(DeviceIdListsD4(c.id), c.d4) << c.id;
}

}  // namespace
