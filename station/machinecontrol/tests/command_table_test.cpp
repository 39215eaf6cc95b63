// The command table: every command's built bytes, every reply's identification and fields,
// and the table's loading rules.
#include "station/machinecontrol/MCErrors.h"
#include "station/machinecontrol/printercommand/KV470FixedBytes.h"
#include "station/machinecontrol/printercommand/PrtCtrlCmdDefMgr.h"
#include "table_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
using Bytes = std::vector<uint8_t>;

Bytes Hex(const std::string& text)
{
    Bytes out;
    std::string digits;
    for (char c : text) {
        if (c != ' ') digits.push_back(c);
    }
    for (size_t i = 0; i + 1 < digits.size(); i += 2) {
        out.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    }
    return out;
}
Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
template <size_t N>
Bytes Arr(const uint8_t (&a)[N])
{
    return Bytes(a, a + N);
}
Bytes Sub(uint8_t code)
{
    return Cat({Arr(kv470::kFactorySubcodePrefix), Bytes{code}, Arr(kv470::kFactorySubcodeSuffix)});
}
const Bytes kTrailer = Arr(kv470::kFactoryTrailer);

Bytes Built(uint32_t id)
{
    std::unique_ptr<CPrtCtrlCmd> command;
    if (!CPrtCtrlCmdDefMgr::CreateCommand(id, command)) {
        return Text("<missing>");
    }
    CMCByte bytes;
    command->GetByteData(nullptr, bytes);
    return bytes.Bytes();
}

class CommandTable : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(EnsureCommandTable()); }
};

struct CommandRow {
    uint32_t id;
    uint32_t kind;
    Bytes bytes;
};
}  // namespace

TEST_F(CommandTable, HoldsEveryDefinitionOnce)
{
    // 59 command definitions of which one repeats an id, and 39 replies.
    const auto counts = CPrtCtrlCmdDefMgr::DefinitionCounts();
    EXPECT_EQ(58u, counts.first);
    EXPECT_EQ(39u, counts.second);
    EXPECT_FALSE(CPrtCtrlCmdDefMgr::Initialize(ReadCommandTableText()));  // built once only
}

TEST_F(CommandTable, EveryCommandBuildsItsBytes)
{
    const uint32_t PL = MCCommandKind_PrinterLanguage, RM = MCCommandKind_Remote, D4 = MCCommandKind_D4;
    const std::vector<CommandRow> rows = {
        {0x1, PL, Hex("1B40")},
        {0x2, PL, Cat({Hex("1B2852080000"), Text("REMOTE1")})},
        {0x3, PL, Hex("1B000000")},
        {0x4, PL, Hex("1B2847 0100 01")},
        {0x16, PL, Hex("0C")},
        {0x17, PL, Hex("0D")},
        {0x18, PL, Hex("0A")},
        {0x19, PL, Cat({Hex("0000001B01"), Text("@QTL 1284.4\n@QTL\n@QTL\n")})},
        {0x10003, RM, Cat({Text("VI"), Hex("0200 01 00")})},
        {0x10004, RM, Cat({Text("NC"), Hex("0200 00 00")})},
        {0x10005, RM, Cat({Text("CH"), Hex("0200 00 00")})},
        {0x10006, RM, Cat({Text("LD"), Hex("0000")})},
        {0x10007, RM, Cat({Text("FP"), Hex("0300 00 00 00")})},
        {0x10008, RM, Cat({Text("JS"), Hex("0400 00 0000 00")})},
        {0x10009, RM, Cat({Text("JE"), Hex("0100 00")})},
        {0x1000A, RM, Cat({Text("TI"), Hex("0800 00 0000 00 00 00 00 00")})},
        {0x1000B, RM, Cat({Text("JI"), Hex("0200 01 00")})},
        {0x1000E, RM, Cat({Text("SV"), Hex("0000")})},
        {0x1000F, RM, Cat({Text("ST"), Hex("0100 01")})},
        {0x10020, RM, Cat({Text("LB"), Hex("0300 0001 00")})},
        {0x10021, RM, Cat({Text("LB"), Hex("0300 0002 00")})},
        {0x10022, RM, Cat({Text("LB"), Hex("0300 0003 00")})},
        {0x10023, RM, Cat({Text("LB"), Hex("0300 0004 00")})},
        {0x10024, RM, Cat({Text("LB"), Hex("0300 0005 00")})},
        {0x10025, RM, Cat({Text("LB"), Hex("0300 0006 00")})},
        {0x10026, RM, Cat({Text("LB"), Hex("0700 0007 00 0000 0000")})},
        {0x10027, RM, Cat({Text("LB"), Hex("0500 0008 00 00 00")})},
        {0x20001, D4, Cat({Text("di"), Hex("0100 01")})},  // the first of the two 0x20001 rows
        {0x20002, D4, Cat({Text("st"), Hex("0100 01")})},
        {0x20003, D4, Cat({Text("ii"), Hex("0200 01 00")})},
        {0x20004, D4, Cat({Text("ia"), Hex("0100 00")})},
        {0x20005, D4, Cat({Text("rs"), Hex("0100 01")})},
        {0x20006, D4, Cat({Text("rj"), Hex("0600 00 00 00 00 00 00")})},
        {0x20007, D4, Cat({Text("vi"), Hex("0100 00")})},
        {0x20008, D4, Cat({Text("ji"), Hex("0100 00")})},
        {0x20009, D4, Cat({Text("nc"), Hex("0200 01 10")})},
        {0x2000A, D4, Cat({Text("ex"), Hex("0600 0000000019 00")})},
        {0x2000B, D4, Cat({Text("bz"), Hex("0400 0000 0000")})},
        {0x2000C, D4, Cat({Text("ti"), Hex("0100 01")})},
        {0x20020, D4, Cat({Text("lb"), Hex("0400 0001 00 00")})},
        {0x20021, D4, Cat({Text("lb"), Hex("0300 0002 00")})},
        {0x20022, D4, Cat({Text("lb"), Hex("0300 0003 00")})},
        {0x20030, D4, Cat({Text("lb"), Hex("0200 0101")})},
        {0x20031, D4, Cat({Text("lb"), Hex("0400 0102 00 00")})},
        {0x20032, D4, Cat({Text("lb"), Hex("0800 0105 00000000 0000")})},
        {0x20033, D4, Cat({Text("lb"), Hex("0400 0106 00 00")})},
        {0x30001, PL, Cat({Hex("1B7C01 0800"), Sub(0x06), Hex("0000 00")})},
        {0x30002, PL, Cat({Hex("1B7C01 1100"), Sub(0x07), Hex("0000 00 00"), kTrailer})},
        {0x40001, D4, Cat({Hex("7C7C 0700"), Sub(0x41), Hex("0000")})},
        // The length counts the bytes between it and the trailer.
        {0x40002, D4, Cat({Hex("7C7C 0800"), Sub(0x42), Hex("0000 00"), kTrailer})},
        {0x40005, D4, Cat({Hex("7C7C 0600"), Sub(0x50), Hex("00")})},
        {0x40006, D4, Cat({Hex("7C7C 0800"), Sub(0x5B), Hex("0000 00")})},
        {0x40007, D4, Cat({Hex("7C7C 0800"), Sub(0x5C), Hex("0000 00"), kTrailer})},
        {0x1001, PL, Cat({Text("@QTL     "), Hex("0100 01")})},
        {0x1002, PL, Hex("1B284B 0200 00 00")},
        {0x1003, PL, Cat({Text("IR"), Hex("0200 00 00")})},
        {0x1004, PL, Arr(kv470::kEscUnknown1)},
        {0x1005, PL, Arr(kv470::kEscUnknown2)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << "command 0x" << std::hex << row.id);
        std::unique_ptr<CPrtCtrlCmd> command;
        ASSERT_TRUE(CPrtCtrlCmdDefMgr::CreateCommand(row.id, command));
        EXPECT_EQ(row.kind, command->GetCommandKind());
        CMCByte bytes;
        EXPECT_TRUE(command->GetByteData(nullptr, bytes));
        EXPECT_EQ(row.bytes, bytes.Bytes());
    }
}

TEST_F(CommandTable, ParametersChangeBytesAndLengths)
{
    std::unique_ptr<CPrtCtrlCmd> ti;
    ASSERT_TRUE(CPrtCtrlCmdDefMgr::CreateCommand(0x1000A, ti));
    EXPECT_TRUE(SetParamUInt16(ti.get(), L"YYYY", 2026, 1));
    EXPECT_TRUE(SetParamByte(ti.get(), L"MM", 12));
    EXPECT_TRUE(SetParamByte(ti.get(), L"ss", 59));
    CMCByte bytes;
    ti->GetByteData(nullptr, bytes);
    EXPECT_EQ(Cat({Text("TI"), Hex("0800 00 07EA 0C 00 00 00 3B")}), bytes.Bytes());

    // A variable-length parameter is cut to its max size and counted in the length.
    std::unique_ptr<CPrtCtrlCmd> js;
    ASSERT_TRUE(CPrtCtrlCmdDefMgr::CreateCommand(0x10008, js));
    EXPECT_TRUE(SetParamBytes(js.get(), L"jobname", CMCByte::FromString("job")));
    js->GetByteData(nullptr, bytes);
    EXPECT_EQ(Cat({Text("JS"), Hex("0700 00 0000"), Text("job"), Hex("00")}), bytes.Bytes());
    EXPECT_TRUE(SetParamBytes(js.get(), L"jobname", CMCByte::FromString(std::string(200, 'x'))));
    js->GetByteData(nullptr, bytes);
    EXPECT_EQ(2 + 2 + 1 + 2 + 126 + 1, static_cast<int>(bytes.GetSize()));
    EXPECT_EQ(130, bytes.Bytes()[2] | (bytes.Bytes()[3] << 8));

    // Params are keyed by their name attribute, whatever their element name.
    std::unique_ptr<CPrtCtrlCmd> lb;
    ASSERT_TRUE(CPrtCtrlCmdDefMgr::CreateCommand(0x10027, lb));
    EXPECT_TRUE(SetParamByte(lb.get(), L"m2", 0x55));
    EXPECT_FALSE(SetParamByte(lb.get(), L"Param_01", 0x66));
    lb->GetByteData(nullptr, bytes);
    EXPECT_EQ(Cat({Text("LB"), Hex("0500 0008 00 55 00")}), bytes.Bytes());
    std::vector<std::wstring> names;
    EXPECT_TRUE(lb->GetParamNames(nullptr, names));
    EXPECT_EQ((std::vector<std::wstring>{L"Command", L"SizeData", L"AddData", L"m1", L"m2", L"m3"}), names);
}

TEST_F(CommandTable, IdsAndClasses)
{
    std::unique_ptr<CPrtCtrlCmd> command;
    EXPECT_FALSE(CPrtCtrlCmdDefMgr::CreateCommand(0x50001, command));
    EXPECT_FALSE(CPrtCtrlCmdDefMgr::CreateCommand(0x1000C, command));
    EXPECT_FALSE(CPrtCtrlCmdDefMgr::CreateReply(0x20002, command));
    EXPECT_FALSE(CPrtCtrlCmdDefMgr::CreateCommand(0x1020003, command));
    ASSERT_TRUE(CPrtCtrlCmdDefMgr::CreateReply(0x1020003, command));
    EXPECT_EQ(L"st", command->Root().ValuePtr()->GetCommand()->GetName());
}

namespace {
struct ReplyRow {
    uint32_t id;
    Bytes reply;
    size_t length;        // the reply's length by its header
    std::wstring param;   // a root param to read back ("" for none)
    std::string value;
};
const Bytes kPs = Text("@BDC PS\r\n");
const Bytes kEnd = Hex("3B0C");
}  // namespace

TEST_F(CommandTable, EveryReplyIsFoundAndCut)
{
    const Bytes st = Cat({Text("@BDC ST2\r\n"), Hex("0900 010104 0403 101112"), kEnd});
    const Bytes errorHistory = Cat({kPs, Text("lb:"), Hex("1000"), Bytes(16, 0x11), kEnd});
    const std::vector<ReplyRow> rows = {
        {0x1010001, Cat({kPs, Text("VI:"), Hex("0700"), Text("KV10.00"), kEnd}), 12, L"Result", "KV10.00"},
        {0x1010002, Cat({kPs, Text("ST:10;\f")}), 16, L"", ""},
        {0x1010003,
         Cat({kPs, Text("JI:"), Hex("01 02 0300 00 04"), Text(std::string(16, 'u')), Text(std::string(32, 'd')),
              Text(std::string(16, 'h')), Hex("05"), Text(std::string(12, 'k')), Hex("0100 0200"), Text("js0001"),
              Text("je0001"), Hex("0300 0400"), kEnd}),
         12, L"user", std::string(16, 'u')},
        {0x1020001, Cat({Text("@BDC ID\r\nMFG:QNTRA;CMD:QTL;MDL:KV470;CLS:PRINTER;DES:KV470;RID:01;\f")}), 9, L"", ""},
        {0x1020002, Text("di:NA;\f"), 3, L"Result", "NA"},
        {0x1020003, st, 10 + 2 + 9, L"", ""},
        {0x1020004, Text("st:BUSY;\f"), 3, L"Result", "BUSY"},
        {0x1020005, Cat({kPs, Text("ii:01;IQT:01;PDY:24;\f")}), 9, L"xx", "01"},
        {0x1020006, Text("ii:NA;\f"), 3, L"Result", "NA"},
        {0x1020007, Cat({kPs, Text("ia:00;T1234;01;0506;\f")}), 9, L"", ""},
        {0x1020008, Text("ia:BUSY;\f"), 3, L"Result", "BUSY"},
        {0x1020009, Text("rs:01:OK;\f"), 3, L"Result", "OK"},
        {0x102000A, Text("rj:OK;\f"), 3, L"Result", "OK"},
        {0x102000B, Cat({kPs, Text("vi:00:KV10.00;\f")}), 12, L"Result", "KV10.00"},
        {0x102000C, Cat({kPs, Text("ji:01"), Bytes(10, 0), Text(std::string(32, 'u')), Text(std::string(64, 'd')),
                         Text(std::string(32, 'h')), Bytes(2, 0), Text(std::string(24, 'k')), Bytes(8, 0),
                         Text(std::string(12, 's')), Text(std::string(12, 'e')), Bytes(8, 0), kEnd}),
         12, L"host", std::string(32, 'h')},
        {0x102000D, Text("ji:00:NA;\f"), 3, L"Result", "NA"},
        {0x102000E, Cat({kPs, Text("nc:"), Bytes(17, 0), kEnd}), 12, L"", ""},
        {0x102000F, Text("nc:00:BUSY;\f"), 3, L"Result", "BUSY"},
        {0x1020010, Text("ex:OK;\f"), 3, L"Result", "OK"},
        {0x1020011, Cat({Text("bz:"), Hex("00000000"), Text(":NA;\f")}), 3, L"Result", "NA"},
        {0x1020012, Cat({kPs, Text("bz:"), Hex("0100 0200"), Text(":"), Hex("0300 0400"), Text(";sz:"), Hex("0500"),
                         Text(";\f")}),
         12, L"", ""},
        {0x1020013, Cat({kPs, Text("ti:"), Hex("EA07 0C 13 05 06 07"), kEnd}), 12, L"", ""},
        {0x1020014, Text("ti:NA;\f"), 3, L"Result", "NA"},
        {0x1020030, Cat({Text("lb:"), Hex("01"), Text(":OK;\f")}), 3, L"Result", "OK"},
        {0x1020031, Cat({Text("lb:"), Hex("02"), Text(":OK;\f")}), 3, L"Result", "OK"},
        {0x1020032, Cat({Text("lb:"), Hex("03"), Text(":NA;\f")}), 3, L"Result", "NA"},
        {0x1020033, Cat({Text("lb:"), Hex("04"), Text(":OK;\f")}), 3, L"Result", "OK"},
        {0x1020040, Cat({kPs, Text("lb:01"), Text(std::string(20, 'S')), Text(std::string(36, 'I')),
                         Text("00001234"), Text(std::string(28, '2')), Bytes(8, 0), kEnd}),
         12, L"serial", std::string(20, 'S')},
        {0x1020041, Text("lb:01:NA;\f"), 3, L"Result", "NA"},
        {0x1020042, Cat({kPs, Text("lb:020A0B0C;\f")}), 12, L"Result", "0A0B0C"},
        {0x1020043, Text("lb:02:BUSY;\f"), 3, L"Result", "BUSY"},
        {0x1020044, Cat({kPs, Text("lb:05"), Hex("01020304"), Text("ABCD")}), 12, L"m2", "ABCD"},
        {0x1020045, Text("lb:05:NA;\f"), 3, L"Result", "NA"},
        {0x1020046, Cat({kPs, Text("lb:06"), Bytes(12, 0), kEnd}), 12, L"", ""},
        {0x1020047, Text("lb:06:NA;\f"), 3, L"Result", "NA"},
        {0x1020048, Text("lb:03:NA;\f"), 3, L"Result", "NA"},
        {0x1020049, errorHistory, 12 + 2 + 16, L"", ""},
        {0x1040001, Cat({kPs, Text("EE:00100A0B;\f")}), 9, L"addr", "0010"},
        {0x1040007, Cat({Text("||:"), Hex("5B"), Text(":OK;\f")}), 3, L"Result", "OK"},
    };
    ASSERT_EQ(39u, rows.size());
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << "reply 0x" << std::hex << row.id);
        uint32_t id = 0;
        size_t length = 0;
        ASSERT_TRUE(CPrtCtrlCmdDefMgr::FindReply(row.reply.data(), row.reply.size(), id, length));
        EXPECT_EQ(row.id, id);
        EXPECT_EQ(row.length, length);
        std::unique_ptr<CPrtCtrlCmd> reply;
        ASSERT_TRUE(CPrtCtrlCmdDefMgr::CreateReply(id, reply));
        const size_t consumed = reply->ParseReply(nullptr, row.reply.data(), row.reply.size());
        EXPECT_GT(consumed, 0u);
        EXPECT_LE(consumed, row.reply.size());
        if (!row.param.empty()) {
            std::string value;
            ASSERT_TRUE(GetParamString(reply.get(), nullptr, row.param, value));
            EXPECT_EQ(row.value, value);
        }
    }
}

TEST_F(CommandTable, ResetReplyIsConsumedWhole)
{
    const Bytes rs = Text("rs:01:OK;\f");
    std::unique_ptr<CPrtCtrlCmd> reply;
    ASSERT_TRUE(CPrtCtrlCmdDefMgr::CreateReply(0x1020009, reply));
    EXPECT_EQ(rs.size(), reply->ParseReply(nullptr, rs.data(), rs.size()));
    // A reply of another kind is not cut by this definition.
    const Bytes other = Text("rj:OK;\f");
    std::unique_ptr<CPrtCtrlCmd> again;
    ASSERT_TRUE(CPrtCtrlCmdDefMgr::CreateReply(0x1020009, again));
    EXPECT_EQ(0u, again->ParseReply(nullptr, other.data(), other.size()));
}

TEST_F(CommandTable, StatusReplyFieldsRepeatedAndOptional)
{
    // State idle, three warnings, two cartridges, a serial number.
    const Bytes body = Hex("010104 040310 1112 0F0904 05006900 06007700 1F0A") ;
    Bytes serial = Text("KV47000001");
    Bytes full = Cat({body, serial});
    Bytes reply = Cat({Text("@BDC ST2\r\n"), Bytes{static_cast<uint8_t>(full.size()), 0}, full, kEnd});
    std::unique_ptr<CPrtCtrlCmd> st;
    ASSERT_TRUE(CPrtCtrlCmdDefMgr::CreateReply(0x1020003, st));
    EXPECT_EQ(reply.size(), st->ParseReply(nullptr, reply.data(), reply.size()));

    CPrtCtrlCmdData* state = st->GetFieldParam(nullptr, L"StatusCode", L"m1", 0);
    ASSERT_NE(nullptr, state);
    EXPECT_EQ(Bytes{0x04}, state->Bytes());
    CCmdNode& warnings = st->GetField(nullptr, L"WarningCode");
    EXPECT_EQ(3, st->GetArrayCount(&warnings, L"WarningCodeData"));
    for (int i = 0; i < 3; ++i) {
        CPrtCtrlCmdData* code = st->GetFieldParam(&warnings, L"WarningCodeData", L"m1", i);
        ASSERT_NE(nullptr, code);
        EXPECT_EQ(Bytes{static_cast<uint8_t>(0x10 + i)}, code->Bytes());
    }
    EXPECT_EQ(nullptr, st->GetArrayElement(&warnings, L"WarningCodeData", 3));
    CCmdNode& ink = st->GetField(nullptr, L"Ink cartridge information");
    EXPECT_EQ(2, st->GetArrayCount(&ink, L"Ink cartridge information"));
    CPrtCtrlCmdData* letter = st->GetFieldParam(&ink, L"Ink cartridge information", L"m3", 1);
    ASSERT_NE(nullptr, letter);
    EXPECT_EQ(Bytes{'w'}, letter->Bytes());
    CPrtCtrlCmdData* number = st->GetFieldParam(nullptr, L"Serial Number", L"m1", 0);
    ASSERT_NE(nullptr, number);
    EXPECT_EQ(serial, number->Bytes());
    // Absent optional fields keep empty values; missing keys raise.
    CPrtCtrlCmdData* error = st->GetFieldParam(nullptr, L"ErrorCode", L"m1", 0);
    ASSERT_NE(nullptr, error);
    EXPECT_TRUE(error->Bytes().empty());
    EXPECT_THROW(st->GetField(nullptr, L"NoSuchField"), int);
    std::vector<std::wstring> fields;
    EXPECT_TRUE(st->GetFieldsWithData(nullptr, fields));
    EXPECT_EQ((std::vector<std::wstring>{L"StatusCode", L"WarningCode", L"Ink cartridge information", L"Serial Number"}),
              fields);
}

TEST_F(CommandTable, AStatusReplyOfTheLongestWarningListReadsEveryWarningInOrder)
{
    // A field's length byte allows 255 elements: each is its own array element, named in turn.
    Bytes warnings{0x04, 0xFF};
    for (int i = 0; i < 255; ++i) {
        warnings.push_back(static_cast<uint8_t>(i));
    }
    const Bytes full = Cat({Hex("010104"), warnings});
    const Bytes reply = Cat({Text("@BDC ST2\r\n"), Bytes{static_cast<uint8_t>(full.size()), static_cast<uint8_t>(full.size() >> 8)}, full, kEnd});
    std::unique_ptr<CPrtCtrlCmd> st;
    ASSERT_TRUE(CPrtCtrlCmdDefMgr::CreateReply(0x1020003, st));
    EXPECT_EQ(reply.size(), st->ParseReply(nullptr, reply.data(), reply.size()));
    CCmdNode& list = st->GetField(nullptr, L"WarningCode");
    ASSERT_EQ(255, st->GetArrayCount(&list, L"WarningCodeData"));
    for (int i = 0; i < 255; ++i) {
        CPrtCtrlCmdData* code = st->GetFieldParam(&list, L"WarningCodeData", L"m1", i);
        ASSERT_NE(nullptr, code) << i;
        EXPECT_EQ(Bytes{static_cast<uint8_t>(i)}, code->Bytes()) << i;
    }
    EXPECT_EQ(nullptr, st->GetArrayElement(&list, L"WarningCodeData", 255));
}

TEST_F(CommandTable, ReplyMatchingRules)
{
    uint32_t id = 0;
    size_t length = 0;
    const Bytes two = Text("di");
    EXPECT_FALSE(CPrtCtrlCmdDefMgr::FindReply(two.data(), two.size(), id, length));
    EXPECT_FALSE(CPrtCtrlCmdDefMgr::FindReply(nullptr, 0, id, length));
    const Bytes junk = Text("@@@@@@@@@@@@@@@@");
    EXPECT_FALSE(CPrtCtrlCmdDefMgr::FindReply(junk.data(), junk.size(), id, length));
    // The header alone is enough for a definition with an AddData when the reply ends there.
    const Bytes bare = Text("lb:");
    ASSERT_TRUE(CPrtCtrlCmdDefMgr::FindReply(bare.data(), bare.size(), id, length));
    EXPECT_EQ(0x1020030u, id);
    // A status reply whose declared length is larger than the reply still matches by header.
    const Bytes shortSt = Cat({Text("@BDC ST2\r\n"), Hex("FF00 0101")});
    ASSERT_TRUE(CPrtCtrlCmdDefMgr::FindReply(shortSt.data(), shortSt.size(), id, length));
    EXPECT_EQ(0x1020003u, id);
    EXPECT_EQ(12u + 255u, length);
}

TEST(CommandTableLoading, BadDocumentsAreRefusedAndReleaseRebuilds)
{
    CPrtCtrlCmdDefMgr::ReleaseInstance();
    EXPECT_FALSE(CPrtCtrlCmdDefMgr::Initialize("<Root><CommandDefine>"));
    EXPECT_FALSE(CPrtCtrlCmdDefMgr::IsInitialized());
    EXPECT_TRUE(CPrtCtrlCmdDefMgr::Initialize(
        "<Root><CommandDefine><!-- c --><Command type=\"d4\" name=\"a\" id=\"131073\"><Command type=\"byte\" "
        "datatype=\"string\">aa</Command></Command><Command type=\"d4\" name=\"b\" id=\"131073\"><Command "
        "datatype=\"string\">bb</Command></Command><Command type=\"d4\" name=\"c\" id=\"16842753\"/></CommandDefine>"
        "</Root>"));
    EXPECT_EQ(1u, CPrtCtrlCmdDefMgr::DefinitionCounts().first);  // first wins; wrong section class dropped
    EXPECT_EQ(Text("aa"), Built(0x20001));
    CPrtCtrlCmdDefMgr::ReleaseInstance();
    ASSERT_TRUE(EnsureCommandTable());
    EXPECT_EQ(Cat({Text("di"), Hex("0100 01")}), Built(0x20001));
}

TEST(CommandTableLoading, RepeatedKeysFirstFoundBothBuilt)
{
    CPrtCtrlCmdDefMgr::ReleaseInstance();
    ASSERT_TRUE(CPrtCtrlCmdDefMgr::Initialize(
        "<Root><CommandDefine><Command type=\"remote\" name=\"XX\" id=\"65600\">"
        "<Command type=\"byte\" datatype=\"string\">XX</Command><SizeData type=\"word\" datatype=\"hex\">0000</SizeData>"
        "<Param_01 name=\"m\" type=\"byte\" datatype=\"hex\">01</Param_01>"
        "<Param_02 name=\"m\" type=\"byte\" datatype=\"hex\">02</Param_02>"
        "<Param_03 name=\"s\" type=\"byte\" datatype=\"hex\" datasize=\"1\"></Param_03>"
        "</Command></CommandDefine></Root>"));
    std::unique_ptr<CPrtCtrlCmd> command;
    ASSERT_TRUE(CPrtCtrlCmdDefMgr::CreateCommand(0x10040, command));
    EXPECT_TRUE(SetParamByte(command.get(), L"m", 0x09));
    CMCByte bytes;
    command->GetByteData(nullptr, bytes);
    EXPECT_EQ(Cat({Text("XX"), Hex("0300 09 02 00")}), bytes.Bytes());
    EXPECT_EQ(MCCommandKind_Remote, command->GetCommandKind());
    CPrtCtrlCmdDefMgr::ReleaseInstance();
    ASSERT_TRUE(EnsureCommandTable());
}

namespace {
void ExpectSameTree(const CCmdXmlElement& a, const CCmdXmlElement& b)
{
    ASSERT_TRUE(a.Name() == b.Name());
    EXPECT_EQ(a.Text(), b.Text());
    for (const wchar_t* attribute : {L"name", L"type", L"datatype", L"maxsize", L"terminate", L"id"}) {
        EXPECT_TRUE(a.Attribute(attribute) == b.Attribute(attribute));
    }
    ASSERT_EQ(a.Children().size(), b.Children().size());
    for (size_t i = 0; i < a.Children().size(); ++i) {
        ExpectSameTree(*a.Children()[i], *b.Children()[i]);
    }
}
}  // namespace

TEST(CommandTableLoading, SystemAndBuiltInReadersAgree)
{
    const std::string text = ReadCommandTableText();
    const CCmdXmlElement::Ptr system = CCmdXmlElement::Parse(text);
    const CCmdXmlElement::Ptr builtIn = CCmdXmlElement::ParseBuiltIn(text);
    ASSERT_NE(nullptr, system);
    ASSERT_NE(nullptr, builtIn);
    ExpectSameTree(*system, *builtIn);
    EXPECT_EQ(nullptr, CCmdXmlElement::Parse("<Root><a></b></Root>"));
    EXPECT_EQ(nullptr, CCmdXmlElement::ParseBuiltIn("<Root><a></b></Root>"));
}
