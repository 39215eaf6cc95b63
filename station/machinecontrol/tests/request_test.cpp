// The request base against an emulated printer: framings, the error-state refusal, status
// retries and the replies of the status and reset exchanges.
#include "layers/printer/kv470emu_control.h"
#include "platform/clock.h"
#include "printer_fixture.h"
#include "station/machinecontrol/MCErrors.h"
#include "station/machinecontrol/MCResource.h"
#include "station/machinecontrol/MCTextConvert.h"
#include "station/machinecontrol/MachineRequest.h"
#include "station/machinecontrol/PrinterBidi.h"
#include "station/machinecontrol/printercommand/PrtCtrlCmdDefMgr.h"

#include <gtest/gtest.h>

namespace {
using Bytes = std::vector<uint8_t>;

// Drives CMachineRequest against one emulated printer and judges it from both sides: by the codes
// and records it returns, and by the raw commands the emulator recorded. The suite loads the
// command table and creates the queue once. Before each test the emulator is reset, the bidi
// object and then the request are initialized, and the command count is noted so that Received
// sees what came after. Faults are queued in the emulator ahead of the call that is to meet them.
// Pauses go to a manual clock, so retry timing can be checked as a number.
Bytes Hex(const char* text) { return CMCByte::FromHex(text).Bytes(); }
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
const Bytes kRemoteOn = Cat({Hex("1B2852080000"), Bytes{'R', 'E', 'M', 'O', 'T', 'E', '1'}});
const Bytes kRemoteOff = Hex("1B000000");
const Bytes kReset = Hex("1B40");
const Bytes kSt = Hex("7374010001");
// Two letters, a two-byte count with the low byte first, then that many bytes: 56 49 is VI, and 02
// 00 announces the 01 00 that ends the command. kSt is built the same way with a count of 1.
const Bytes kVi = Hex("5649020001" "00");

class Request : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string table;
        ASSERT_EQ(MCERROR_NO_ERROR, MCLoadCommandDefinitionXML(table));  // the resource of this module
        // Must come before the first test: the framing bytes, CreateCommand and FindReplyCommand
        // used below depend on the loaded table.
        CPrtCtrlCmdDefMgr::Initialize(table);
        ASSERT_TRUE(CPrtCtrlCmdDefMgr::IsInitialized());
        s_queue = new TestPrinterQueue(L"KV470 request");
        ASSERT_TRUE(s_queue->Ok());
    }
    static void TearDownTestSuite()
    {
        // Also runs when SetUpTestSuite stopped at a failed ASSERT before creating the queue; the
        // pointer is then still null and the delete does nothing.
        delete s_queue;
        s_queue = nullptr;
    }
    void SetUp() override
    {
        m_printer = s_queue->AnsiName();
        // The queue is shared by the whole suite, so a state or fault left by the previous test
        // has to go before this test's objects connect.
        ASSERT_EQ(0, KvEmuReset(P()));
        ASSERT_EQ(MCERROR_NO_ERROR, m_bidi.Initialize(s_queue->Name().c_str()));
        // The request is given the address of m_bidi, so m_bidi is initialized first.
        ASSERT_EQ(MCERROR_NO_ERROR, m_request.Initialize(s_queue->Name().c_str(), &m_bidi, nullptr));
        // Read last, so that commands sent during the two Initialize calls are not counted as the
        // test's own.
        m_first = KvEmuCommandCount(P());
    }
    const char* P() const { return m_printer.c_str(); }
    // The commands the printer received since the test began.
    std::vector<KvEmuCommand> Received() const
    {
        std::vector<KvEmuCommand> out;
        // Walks the emulator's log from m_first to its current end and skips entries that cannot
        // be fetched. A test that moves m_first forward starts a new window without resetting the
        // printer.
        for (uint32_t i = m_first; i < KvEmuCommandCount(P()); ++i) {
            KvEmuCommand c;
            if (KvEmuGetCommand(P(), i, &c) == 0) out.push_back(c);
        }
        return out;
    }
    static Bytes BytesOf(const KvEmuCommand& c) { return Bytes(c.bytes, c.bytes + c.size); }

    static TestPrinterQueue* s_queue;
    std::string m_printer;
    CPrinterBidi m_bidi;
    // Declared after m_bidi and therefore destroyed before it, so the address passed in SetUp does
    // not outlive its object during teardown.
    CMachineRequest m_request;
    uint32_t m_first = 0;
    kv::platform::ManualClock m_clock;
    // Puts m_clock in place for the length of the test. It has to stay below m_clock, so that it
    // is built after the clock and removed before it.
    kv::platform::ScopedClock m_scoped{m_clock};
};
TestPrinterQueue* Request::s_queue = nullptr;
}  // namespace

TEST_F(Request, FramingCommandsComeFromTheTable)
{
    EXPECT_EQ(kRemoteOn, m_request.RemoteOnBytes().Bytes());
    EXPECT_EQ(kRemoteOff, m_request.RemoteOffBytes().Bytes());
    EXPECT_EQ(kReset, m_request.ResetBytes().Bytes());
    // Never initialized, so it has no queue or bidi object; the request must be refused with its
    // own code before any exchange is tried.
    CMachineRequest unbound;
    CMCByte reply;
    EXPECT_EQ(MCERROR_NOT_INITIALIZED, unbound.DoRyxapiRequest(MCCommandKind_D4, CMCByte(kSt), reply, 4000, true));
    CMCVariant in, out;
    // 0x20001 is a valid id in the command table, as the last test shows, yet Request on this
    // class answers that it has no such command.
    EXPECT_EQ(MCERROR_NO_COMMAND, m_request.Request(0x20001, in, out));
}

// Sets each emulator state in turn and reads it by both routes, the full record and the bare
// state. Both must agree, and both must use the same status command on the D4 channel.
TEST_F(Request, StatusInEveryState)
{
    const struct {
        uint32_t state;
        int32_t expected;
    } cases[] = {{KVEMU_IDLE, MCPrtStt_Idle},
                 {KVEMU_PRINTING, MCPrtStt_Printing},
                 {KVEMU_ERROR, MCPrtStt_Error},
                 {KVEMU_BUSY, MCPrtStt_Cleaning},
                 {KVEMU_POWERSAVE, MCPrtStt_PowerSave}};
    for (const auto& c : cases) {
        KvEmuSetState(P(), c.state);
        QRMPrinterStatusRecord record;
        ASSERT_EQ(MCERROR_NO_ERROR, m_request.GetPrinterStatus(record, &CMachineRequest::GetAllPrinterStatus));
        EXPECT_EQ(c.expected, record.eState);
        // Starts at -1 so that a call reporting success without writing the state would be
        // noticed.
        int32_t state = -1;
        ASSERT_EQ(MCERROR_NO_ERROR, m_request.GetPrinterState(state));
        EXPECT_EQ(c.expected, state);
    }
    for (const auto& c : Received()) {
        EXPECT_EQ(KVEMU_CHANNEL_D4, c.channelKind);
        EXPECT_EQ(kSt, BytesOf(c));
    }
    // A status exchange must close the channel it opened, on each of the ten calls above.
    EXPECT_EQ(0u, KvEmuOpenChannels(P()));
}

// Checks the exact bytes wrapped around a command. Printer language needs remote mode off, so the
// body sits between remote off and remote on; a remote command is the reverse, with remote on
// before it and remote off after it.
TEST_F(Request, PrinterLanguageAndRemoteFramings)
{
    CMCByte reply;
    ASSERT_EQ(MCERROR_NO_ERROR, m_request.DoRyxapiRequest(MCCommandKind_PrinterLanguage, CMCByte(Hex("0C")), reply,
                                                          4000, false));
    auto got = Received();
    ASSERT_EQ(2u, got.size());
    EXPECT_EQ(kSt, BytesOf(got[0]));  // the state check first, on the D4 channel
    EXPECT_EQ(KVEMU_CHANNEL_REMOTE, got[1].channelKind);
    // The one-byte body 0C follows remote off and one reset. Three resets come after it and remote
    // on closes the sequence, which leaves the printer back in remote mode.
    EXPECT_EQ(Cat({kRemoteOff, kReset, Hex("0C"), kReset, kReset, kReset, kRemoteOn}), BytesOf(got[1]));

    // Starts a new window, so the two commands already checked do not count in the next size
    // check.
    m_first = KvEmuCommandCount(P());
    ASSERT_EQ(MCERROR_NO_ERROR, m_request.SendThroughtRequest(MCCommandKind_Remote, CMCByte(kVi)));
    got = Received();
    ASSERT_EQ(2u, got.size());
    EXPECT_EQ(KVEMU_VIA_SEND_THROUGH, got[1].via);
    // Sending through starts with two resets and ends with remote off, so the printer is not left
    // in remote mode.
    EXPECT_EQ(Cat({kReset, kReset, kRemoteOn, kVi, kRemoteOff}), BytesOf(got[1]));

    m_first = KvEmuCommandCount(P());
    // Send-through does not take the D4 kind. The refusal comes before the state check, which is
    // why not even a status command is received.
    EXPECT_EQ(MCERROR_ARGUMENT, m_request.SendThroughtRequest(MCCommandKind_D4, CMCByte(kSt)));
    EXPECT_TRUE(Received().empty());

    // A remote-mode command with its reply, identified through the table.
    std::unique_ptr<CPrtCtrlCmd> vi;
    ASSERT_TRUE(CPrtCtrlCmdDefMgr::CreateCommand(0x10003, vi));
    ASSERT_EQ(MCERROR_NO_ERROR, m_request.RyxapiGetRequest(vi.get(), reply, 4000, true));
    uint32_t id = 0;
    // Matches the raw reply against the table's reply definitions. The caller owns the parsed
    // command it gets back, and id receives the number of the definition that matched.
    std::unique_ptr<CPrtCtrlCmd> parsed = m_request.FindReplyCommand(reply, id);
    ASSERT_NE(nullptr, parsed);
    EXPECT_EQ(0x1010001u, id);
    std::string result;
    EXPECT_EQ(MCERROR_NO_ERROR, CMachineRequest::GetReplyResult(parsed.get(), result));
    EXPECT_EQ("KV10.00", result);
}

// In the error state a remote or printer-language request stops after the state check with
// MCERROR_PRINTER_ERROR. The check itself runs on D4, so it still appears in the log.
TEST_F(Request, ErrorStateRefusesRemoteModeButNotD4)
{
    KvEmuSetState(P(), KVEMU_ERROR);
    CMCByte reply;
    EXPECT_EQ(MCERROR_PRINTER_ERROR, m_request.DoRyxapiRequest(MCCommandKind_Remote, CMCByte(kVi), reply, 4000, true));
    EXPECT_EQ(MCERROR_PRINTER_ERROR,
              m_request.DoRyxapiRequest(MCCommandKind_PrinterLanguage, CMCByte(Hex("0C")), reply, 4000, false));
    EXPECT_EQ(MCERROR_PRINTER_ERROR, m_request.SendThroughtRequest(MCCommandKind_Remote, CMCByte(kVi)));
    for (const auto& c : Received()) {
        EXPECT_EQ(KVEMU_CHANNEL_D4, c.channelKind) << "nothing may reach the remote channel";
    }
    // The reset is still accepted in the error state, so a printer in that state can be sent one.
    EXPECT_EQ(MCERROR_NO_ERROR, m_request.SendResetCommand());
}

// Shows three attempts with 500 ms after each one that times out. Two timeouts cost 1000 ms and
// the third attempt succeeds; three timeouts use up the attempts and give MCERROR_RETRY.
TEST_F(Request, StatusRetriesPauseThroughTheClock)
{
    QRMPrinterStatusRecord record;
    KvEmuQueueFault(P(), KVEMU_FAULT_TIMEOUT, 2, 0, 0, KVEMU_CHANNEL_D4);
    EXPECT_EQ(MCERROR_NO_ERROR, m_request.GetPrinterStatus(record, &CMachineRequest::GetAllPrinterStatus));
    EXPECT_EQ(1000u, m_clock.SleptMs());
    EXPECT_EQ(MCPrtStt_Idle, record.eState);

    KvEmuQueueFault(P(), KVEMU_FAULT_TIMEOUT, 3, 0, 0, KVEMU_CHANNEL_D4);
    EXPECT_EQ(MCERROR_RETRY, m_request.GetPrinterStatus(record, &CMachineRequest::GetAllPrinterStatus));
    // SleptMs keeps adding up: 1000 from the first call plus 3 x 500 from this one, so the last
    // failed attempt is followed by a pause too.
    EXPECT_EQ(2500u, m_clock.SleptMs());

    // Other failures are not retried.
    KvEmuQueueFault(P(), KVEMU_FAULT_DISCONNECTED, 1, 0, 0, 0);
    EXPECT_EQ(MCERROR_NO_CHANNEL, m_request.GetPrinterStatus(record, &CMachineRequest::GetAllPrinterStatus));
    EXPECT_EQ(2500u, m_clock.SleptMs());
    // The returned code is the general MCERROR_NO_CHANNEL; the connection's own number stays
    // available through GetLastConnectionError.
    EXPECT_EQ(-3, m_request.GetLastConnectionError());
}

TEST_F(Request, StatusRepliesOfOtherForms)
{
    QRMPrinterStatusRecord record;
    bool called = false;
    // Stands in for the record parser to show when it is reached. BUSY, NA, garbled and absent
    // replies must be turned into codes before it is called, or it would decode something that is
    // not a status.
    auto parse = [&called](CMachineRequest*, const CMCByte&, QRMPrinterStatusRecord&) { called = true; };
    KvEmuQueueFault(P(), KVEMU_FAULT_BUSY, 1, 0, 0, 0);
    EXPECT_EQ(MCERROR_RESULT_BUSY, m_request.GetPrinterStatus(record, parse));
    KvEmuQueueFault(P(), KVEMU_FAULT_NA, 1, 0, 0, 0);
    EXPECT_EQ(MCERROR_RESULT_NA, m_request.GetPrinterStatus(record, parse));
    EXPECT_FALSE(called);
    KvEmuQueueFault(P(), KVEMU_FAULT_GARBLED, 1, 0, 0, 0);
    EXPECT_EQ(MCERROR_UNEXPECTED_REPLY, m_request.GetPrinterStatus(record, parse));
    // No connection call failed here, so the unexpected reply itself is recorded as the last
    // error.
    EXPECT_EQ(MCERROR_UNEXPECTED_REPLY, m_request.GetLastConnectionError());
    KvEmuQueueFault(P(), KVEMU_FAULT_NO_REPLY, 1, 0, 0, 0);
    EXPECT_EQ(MCERROR_UNEXPECTED_REPLY, m_request.GetPrinterStatus(record, parse));
    EXPECT_FALSE(called);
    // A truncated status reply: the header is there, the decode reports what it could.
    KvEmuQueueFault(P(), KVEMU_FAULT_TRUNCATED, 1, 13, 0, 0);
    EXPECT_EQ(MCERROR_NO_ERROR, m_request.GetPrinterStatus(record, &CMachineRequest::GetAllPrinterStatus));
    // Success from GetPrinterStatus means that a status reply came, not that a state was read from
    // it. A caller has to look at stStateValid before using eState.
    EXPECT_EQ(0, record.stStateValid);
    // A state that cannot be read does not stop a remote-mode request.
    KvEmuQueueFault(P(), KVEMU_FAULT_TRUNCATED, 1, 12, 0, KVEMU_CHANNEL_D4);
    CMCByte reply;
    EXPECT_EQ(MCERROR_NO_ERROR, m_request.DoRyxapiRequest(MCCommandKind_Remote, CMCByte(kVi), reply, 4000, true));
    EXPECT_FALSE(reply.IsEmpty());
    EXPECT_EQ(0u, KvEmuOpenChannels(P()));
}

// The reset maps its reply texts to the same codes as the status exchange: BUSY, NA and, for
// anything unreadable, MCERROR_UNEXPECTED_REPLY.
TEST_F(Request, ResetCommandResults)
{
    EXPECT_EQ(MCERROR_NO_ERROR, m_request.SendResetCommand());
    KvEmuQueueFault(P(), KVEMU_FAULT_BUSY, 1, 0, 0, 0);
    EXPECT_EQ(MCERROR_RESULT_BUSY, m_request.SendResetCommand());
    KvEmuQueueFault(P(), KVEMU_FAULT_NA, 1, 0, 0, 0);
    EXPECT_EQ(MCERROR_RESULT_NA, m_request.SendResetCommand());
    KvEmuQueueFault(P(), KVEMU_FAULT_GARBLED, 1, 0, 0, 0);
    EXPECT_EQ(MCERROR_UNEXPECTED_REPLY, m_request.SendResetCommand());
    // Makes the receive step return -7. The caller gets MCERROR_PRINTER_ERROR, while the raw -7 is
    // kept for GetLastConnectionError.
    KvEmuQueueFault(P(), KVEMU_FAULT_RESULT, 1, -7, KVEMU_FN_RECEIVE, 0);
    EXPECT_EQ(MCERROR_PRINTER_ERROR, m_request.SendResetCommand());
    EXPECT_EQ(-7, m_request.GetLastConnectionError());
    const auto got = Received();
    ASSERT_FALSE(got.empty());
    // The last reset failed only on receiving, so its command had already reached the printer and
    // is the newest entry in the log.
    EXPECT_EQ(Hex("7273010001"), BytesOf(got.back()));
}

TEST_F(Request, ParamsFromAVariant)
{
    std::unique_ptr<CPrtCtrlCmd> fp;
    ASSERT_TRUE(CPrtCtrlCmdDefMgr::CreateCommand(0x10007, fp));
    CMCVariant values;
    const uint8_t v[3] = {7, 9, 11};
    ASSERT_EQ(MCERROR_NO_ERROR, values.SetData(MCTag_BYTE, 1, 3, v));
    // Values go to the named parameters by position: 7 to m1 and 9 to m2. The third element, 11,
    // has no name and is left out without an error.
    EXPECT_EQ(MCERROR_NO_ERROR, CMachineRequest::SetParamBytes(fp.get(), {L"m1", L"m2"}, values));
    CMCByte bytes;
    fp->GetByteData(nullptr, bytes);
    // The count 03 00 covers the three bytes 00, 07 and 09 that follow it.
    EXPECT_EQ(Cat({Bytes{'F', 'P'}, Hex("0300000709")}), bytes.Bytes());
    CMCVariant empty;
    // With no element for m1 the call is refused.
    EXPECT_EQ(MCERROR_ARGUMENT, CMachineRequest::SetParamBytes(fp.get(), {L"m1"}, empty));
}

// Sends each command in the rows and checks which reply definition recognises the answer. An edit
// to the table that makes a reply match the wrong definition shows up here as a different id.
TEST_F(Request, EveryCommandWithAReplyIsAnsweredAsTheTableSays)
{
    const struct {
        uint32_t command;
        uint32_t reply;
        // Where this equals the reply column, as for 0x20005, one definition matches both the
        // normal and the NA answer.
        uint32_t naReply;  // the "NA" form's definition (0: none in the table)
    } rows[] = {
        {0x10003, 0x1010001, 0},         {0x1000F, 0x1010002, 0},         {0x1000B, 0x1010003, 0},
        {0x20001, 0x1020001, 0x1020002}, {0x20002, 0x1020003, 0},         {0x20003, 0x1020005, 0x1020006},
        {0x20004, 0x1020007, 0x1020008}, {0x20005, 0x1020009, 0x1020009}, {0x20006, 0x102000A, 0x102000A},
        {0x20007, 0x102000B, 0},         {0x20008, 0x102000C, 0}, {0x20009, 0x102000E, 0x102000F},
        {0x2000A, 0x1020010, 0x1020010}, {0x2000C, 0x1020013, 0x1020014}, {0x20030, 0x1020040, 0x1020041},
        {0x20031, 0x1020042, 0x1020043}, {0x20032, 0x1020044, 0x1020045}, {0x20033, 0x1020046, 0x1020047},
        {0x40001, 0x1040001, 0},         {0x40006, 0x1040007, 0x1040007},
    };
    for (const auto& row : rows) {
        // Names the command in each failure message, since the assertions are the same for all
        // rows.
        SCOPED_TRACE(::testing::Message() << "command 0x" << std::hex << row.command);
        std::unique_ptr<CPrtCtrlCmd> command;
        ASSERT_TRUE(CPrtCtrlCmdDefMgr::CreateCommand(row.command, command));
        CMCByte reply;
        ASSERT_EQ(MCERROR_NO_ERROR, m_request.RyxapiGetRequest(command.get(), reply, 4000, true));
        uint32_t id = 0;
        EXPECT_NE(nullptr, m_request.FindReplyCommand(reply, id));
        EXPECT_EQ(row.reply, id);
        if (row.naReply != 0) {
            KvEmuQueueFault(P(), KVEMU_FAULT_NA, 1, 0, 0, KVEMU_CHANNEL_D4);
            // An NA answer is still a successful exchange at this level. The refusal appears only
            // when the reply is parsed and its text goes through ConvertResult.
            ASSERT_EQ(MCERROR_NO_ERROR, m_request.RyxapiGetRequest(command.get(), reply, 4000, true));
            std::unique_ptr<CPrtCtrlCmd> na = m_request.FindReplyCommand(reply, id);
            ASSERT_NE(nullptr, na);
            EXPECT_EQ(row.naReply, id);
            std::string result;
            EXPECT_EQ(MCERROR_NO_ERROR, CMachineRequest::GetReplyResult(na.get(), result));
            EXPECT_EQ(MCERROR_RESULT_NA, ConvertResult(result));
        }
    }
}
