// The emulated KV470 behind the bidirectional library: replies, states, faults, shared state.
#include "layers/printer/firmware/firmware_image.h"
#include "layers/printer/emu_snmp.h"
#include "layers/printer/kv470emu_control.h"
#include "layers/printer/preview_png.h"
#include "station/sdk/patterns/pattern_jobs.h"
#include "station/machinecontrol/PrinterStatusRecord.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {
using Bytes = std::vector<uint8_t>;
using OpenFn = int32_t(WINAPI*)(uint32_t, const char*, uint32_t);
using CloseFn = int32_t(WINAPI*)(uint32_t);
using SendFn = int32_t(WINAPI*)(uint32_t, const void*, uint32_t);
using ReceiveFn = int32_t(WINAPI*)(uint32_t, void*, uint32_t*, uint32_t);

// Each test runs with its own printer. SetUp loads the library, resolves its four channel calls
// and builds a printer name from the process id and the test name, so tests and test processes
// running side by side do not share state. The name is the only link between the two ways in:
// Exchange reaches the printer through the library's channels, while the KvEmu control calls set
// up or inspect the same printer directly. A test therefore passes m_printer to both.
class Emulator : public ::testing::Test {
protected:
    // A failed ASSERT here leaves SetUp at once and gtest skips the test body, so bodies may use
    // the four function pointers without checking them.
    void SetUp() override
    {
        // Loaded by bare name, so the usual Windows search order has to find the library, for
        // instance beside the test program.
        m_module = LoadLibraryW(L"KV470RYX.dll");
        ASSERT_NE(nullptr, m_module);
        // GetProcAddress returns an untyped pointer and the cast is not checked: a change to an
        // export's parameters or calling convention has to be made in the matching alias too.
        m_open = reinterpret_cast<OpenFn>(GetProcAddress(m_module, "RyxOpenChannel"));
        m_close = reinterpret_cast<CloseFn>(GetProcAddress(m_module, "RyxCloseChannel"));
        m_send = reinterpret_cast<SendFn>(GetProcAddress(m_module, "RyxSend"));
        m_receive = reinterpret_cast<ReceiveFn>(GetProcAddress(m_module, "RyxReceive"));
        ASSERT_TRUE(m_open && m_close && m_send && m_receive);
        // Windows reuses process ids, so a name alone does not promise an unused printer; the
        // reset that follows puts back the state an earlier run may have left under it.
        m_printer = "KV470 emu " + std::to_string(GetCurrentProcessId()) + " " +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_EQ(0, KvEmuReset(m_printer.c_str()));
    }
    // gtest calls this even when SetUp stopped early, hence the null check: the library may not
    // have been loaded.
    void TearDown() override
    {
        if (m_module) FreeLibrary(m_module);
    }

    // One exchange: open, send, read the reply (size query, then the bytes), close.
    int32_t Exchange(uint32_t kind, const Bytes& command, Bytes& reply)
    {
        // Cleared before anything can fail, so a reply left from the caller's previous exchange is
        // not mistaken for this one.
        reply.clear();
        // A negative value is an error code and not a handle. It is returned as it is, which lets
        // tests compare it with the library's codes; nothing was opened, so there is nothing to
        // close.
        const int32_t handle = m_open(1, m_printer.c_str(), kind);
        if (handle < 0) return handle;
        // A failed send skips the receive, and its code becomes the result of the exchange.
        int32_t result = m_send(static_cast<uint32_t>(handle), command.data(), static_cast<uint32_t>(command.size()));
        if (result >= 0) {
            uint32_t size = 0;
            // With no buffer the call only reports the size waiting. Zero with size 0 means the
            // printer sent no reply: the second receive is skipped and the exchange returns 0 with
            // an empty reply.
            result = m_receive(static_cast<uint32_t>(handle), nullptr, &size, 4000);
            if (result == KVEMU_RYX_BUFFERSIZE || (result >= 0 && size > 0)) {
                reply.resize(size);
                result = m_receive(static_cast<uint32_t>(handle), reply.data(), &size, 4000);
                // The second receive writes back how many bytes it delivered, so the buffer is cut
                // to that; after a failure it is emptied and no half-filled bytes reach the
                // caller.
                reply.resize(result >= 0 ? size : 0);
            }
        }
        // Reached after a failed send or receive as well. Tests that expect no open channels at
        // their end depend on this.
        m_close(static_cast<uint32_t>(handle));
        return result;
    }

    // A command is two letters, a 16-bit length with the low byte first, then that many parameter
    // bytes. Here the length is 1 and the parameter 1 asks for machine control's form of the
    // status; parameter 3 asks for the driver's.
    static Bytes St() { return Bytes{'s', 't', 0x01, 0x00, 0x01}; }
    // Built from the byte range and not from a C string, so zero bytes inside a reply are kept.
    static std::string Str(const Bytes& b) { return std::string(b.begin(), b.end()); }

    HMODULE m_module = nullptr;
    OpenFn m_open = nullptr;
    CloseFn m_close = nullptr;
    SendFn m_send = nullptr;
    ReceiveFn m_receive = nullptr;
    std::string m_printer;
};
}  // namespace

// The error, warnings, ink and paper are set once, before the loop. The loop changes nothing but
// the state, so the same values have to come back from the decoder in all five states.
TEST_F(Emulator, StatusReplyDecodesInEveryState)
{
    const struct {
        uint32_t state;
        int32_t expected;
    } cases[] = {{KVEMU_IDLE, MCPrtStt_Idle},
                 {KVEMU_PRINTING, MCPrtStt_Printing},
                 {KVEMU_ERROR, MCPrtStt_Error},
                 {KVEMU_BUSY, MCPrtStt_Cleaning},
                 {KVEMU_POWERSAVE, MCPrtStt_PowerSave}};
    ASSERT_EQ(0, KvEmuSetError(m_printer.c_str(), 0x05));
    // These are the printer's own codes. The decoder translates them to machine control's
    // numbering, so 0x10 is expected as 4 and 0x62 as 12 below.
    const uint8_t warnings[2] = {0x10, 0x62};
    ASSERT_EQ(0, KvEmuSetWarnings(m_printer.c_str(), warnings, 2));
    // Colour code 5, state letter 'w', level 10. The letter is decoded to a number: the record is
    // expected to hold state 2 for this cartridge.
    const KvEmuInk low{0x05, 'w', 10};
    ASSERT_EQ(0, KvEmuSetInk(m_printer.c_str(), 0, &low));
    ASSERT_EQ(0, KvEmuSetPaper(m_printer.c_str(), 2154, 7, 333));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        ASSERT_EQ(0, KvEmuSetState(m_printer.c_str(), c.state));
        Bytes reply;
        ASSERT_GE(Exchange(KVEMU_CHANNEL_D4, St(), reply), 0);
        QRMPrinterStatusRecord record;
        ASSERT_TRUE(MCDecodePrinterStatus(reply.data(), reply.size(), record));
        EXPECT_EQ(1, record.stStateValid);
        EXPECT_EQ(c.expected, record.eState);
        // The error code set above stays in the printer throughout, yet the record may mark it
        // valid only while the state is the error state.
        EXPECT_EQ(c.state == KVEMU_ERROR, record.errorValid != 0);
        if (c.state == KVEMU_ERROR) {
            EXPECT_EQ(MCPrtErr_InkError, record.errorCode);
        }
        EXPECT_EQ(2, record.warningCount);
        EXPECT_EQ(4, record.warningCodes[0]);
        EXPECT_EQ(12, record.warningCodes[1]);
        EXPECT_EQ(2, record.ink[0].state);
        EXPECT_EQ(5, record.ink[0].colorCode);
        // An untouched cartridge reports its level (full), no state letter.
        EXPECT_EQ(0, record.ink[1].state);
        EXPECT_EQ(100, record.ink[1].rawValue);
        EXPECT_EQ(2154, record.paperWidth);
        EXPECT_EQ(7, record.paperKind);
        EXPECT_EQ(333, record.paperRemain);
        // Compares exactly the ten characters of the serial number and says nothing about what
        // follows them in the field.
        EXPECT_EQ(0, std::memcmp(record.serial, "KV47000001", 10));
    }
}

// A command can be turned down in two ways: by the state the printer is in, which lasts until the
// state changes, and by a queued fault, which is used up by the exchanges it hits.
TEST_F(Emulator, RefusalsByStateAndByFault)
{
    Bytes reply;
    const Bytes rs = {'r', 's', 0x01, 0x00, 0x01};
    ASSERT_GE(Exchange(KVEMU_CHANNEL_D4, rs, reply), 0);
    EXPECT_EQ("rs:01:OK;\f", Str(reply));
    KvEmuSetState(m_printer.c_str(), KVEMU_BUSY);
    ASSERT_GE(Exchange(KVEMU_CHANNEL_D4, rs, reply), 0);
    EXPECT_EQ("rs:01:BUSY;\f", Str(reply));
    KvEmuSetState(m_printer.c_str(), KVEMU_PRINTING);
    // A two-byte parameter, so the length field is 2. While printing, the command is answered NA,
    // where rs in the busy state is answered BUSY.
    const Bytes nc = {'n', 'c', 0x02, 0x00, 0x01, 0x10};
    ASSERT_GE(Exchange(KVEMU_CHANNEL_D4, nc, reply), 0);
    EXPECT_EQ("nc:00:NA;\f", Str(reply));
    // Back to idle first, so that the refusals that follow can come only from the queued faults.
    KvEmuSetState(m_printer.c_str(), KVEMU_IDLE);

    // The third argument is how many times the fault strikes and the last one the channel kind it
    // is meant for. With 0 as the kind, as in the next fault, it strikes without a particular kind
    // being named.
    ASSERT_EQ(0, KvEmuQueueFault(m_printer.c_str(), KVEMU_FAULT_BUSY, 1, 0, 0, KVEMU_CHANNEL_D4));
    ASSERT_GE(Exchange(KVEMU_CHANNEL_D4, St(), reply), 0);
    EXPECT_EQ("ST:BUSY;\f", Str(reply));
    ASSERT_EQ(0, KvEmuQueueFault(m_printer.c_str(), KVEMU_FAULT_NA, 1, 0, 0, 0));
    ASSERT_GE(Exchange(KVEMU_CHANNEL_D4, St(), reply), 0);
    EXPECT_EQ("ST:NA;\f", Str(reply));
    ASSERT_GE(Exchange(KVEMU_CHANNEL_D4, St(), reply), 0);  // faults used up
    // rfind with position 0 can match only at the very start, so this asks whether the reply
    // begins with the status header.
    EXPECT_EQ(0u, Str(reply).rfind("@BDC ST2\r\n", 0)) << Str(reply);
}

// Each command runs three times: plainly, with a busy fault and with an NA fault. The two digits
// in the reply have to follow the parameter in all three; the two cc rows, 00 and 02, show that
// they are not fixed.
TEST_F(Emulator, StatusWindowCommandsAnswerWithTheirParameter)
{
    const struct {
        Bytes command;
        const char* ok;
        const char* busy;
    } cases[] = {
        {{'p', 'j', 0x01, 0x00, 0x01}, "pj:01:OK;\f", "pj:01:BUSY;\f"},
        {{'p', 'e', 0x01, 0x00, 0x01}, "pe:01:OK;\f", "pe:01:BUSY;\f"},
        {{'c', 'c', 0x01, 0x00, 0x00}, "cc:00:OK;\f", "cc:00:BUSY;\f"},
        {{'c', 'c', 0x01, 0x00, 0x02}, "cc:02:OK;\f", "cc:02:BUSY;\f"},
        {{'r', 's', 0x01, 0x00, 0x01}, "rs:01:OK;\f", "rs:01:BUSY;\f"},
    };
    Bytes reply;
    for (const auto& c : cases) {
        ASSERT_GE(Exchange(KVEMU_CHANNEL_D4, c.command, reply), 0);
        EXPECT_EQ(c.ok, Str(reply));
        // Queued for one strike, so the next exchange uses it up. A fault left over would spoil
        // the following plain exchange, which expects OK.
        ASSERT_EQ(0, KvEmuQueueFault(m_printer.c_str(), KVEMU_FAULT_BUSY, 1, 0, 0, KVEMU_CHANNEL_D4));
        ASSERT_GE(Exchange(KVEMU_CHANNEL_D4, c.command, reply), 0);
        EXPECT_EQ(c.busy, Str(reply));
        ASSERT_EQ(0, KvEmuQueueFault(m_printer.c_str(), KVEMU_FAULT_NA, 1, 0, 0, KVEMU_CHANNEL_D4));
        ASSERT_GE(Exchange(KVEMU_CHANNEL_D4, c.command, reply), 0);
        // The expected refusal is made from the OK text by replacing those two letters:
        // "cc:02:OK;" becomes "cc:02:NA;", with the parameter digits kept.
        EXPECT_EQ(std::string(c.ok).replace(std::string(c.ok).find("OK"), 2, "NA"), Str(reply));
    }
}

// A BRS piece request repeats its four piece bytes in the reply. A request that brings fewer
// has them zero-filled: the reply never repeats the caller's bytes that follow the request.
TEST_F(Emulator, ABrsPieceReplyRepeatsOnlyTheBytesTheRequestBrought)
{
    // In the second row the memory holds eight bytes but only six are sent. A reply built by
    // reading on past the request would carry 01 00 'X' 'Y' where 01 00 00 00 is expected.
    const struct {
        const char* what;
        Bytes buffer;   // the caller's memory
        uint32_t sent;  // the request: its first bytes
        Bytes echoed;
    } cases[] = {
        {"the whole piece field", {'b', 'z', 0x04, 0x00, 0x01, 0x00, 0x00, 0x00}, 8, {0x01, 0x00, 0x00, 0x00}},
        {"a two-byte piece number, other bytes behind it", {'b', 'z', 0x02, 0x00, 0x01, 0x00, 'X', 'Y'}, 6,
         {0x01, 0x00, 0x00, 0x00}},
    };
    const std::string head = "@BDC PS\r\nbz:";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Exchange sends a whole vector, so it cannot send less than the memory holds; this test
        // drives the channel itself.
        const int32_t handle = m_open(1, m_printer.c_str(), KVEMU_CHANNEL_D4);
        ASSERT_GT(handle, 0);
        // A successful send returns the number of bytes it took.
        ASSERT_EQ(static_cast<int32_t>(c.sent), m_send(static_cast<uint32_t>(handle), c.buffer.data(), c.sent));
        // A buffer larger than the expected reply lets one receive fetch it without a size query
        // first; size goes in as the capacity and comes back as the length.
        Bytes reply(4096);
        uint32_t size = static_cast<uint32_t>(reply.size());
        const int32_t got = m_receive(static_cast<uint32_t>(handle), reply.data(), &size, 4000);
        m_close(static_cast<uint32_t>(handle));
        ASSERT_GT(got, 0);
        reply.resize(size);
        // The header, four piece bytes and the colon have to be there before the iterator
        // arithmetic below may reach for them.
        ASSERT_GE(reply.size(), head.size() + 5) << Str(reply);
        EXPECT_EQ(head, Str(Bytes(reply.begin(), reply.begin() + static_cast<std::ptrdiff_t>(head.size()))));
        const auto piece = reply.begin() + static_cast<std::ptrdiff_t>(head.size());
        EXPECT_EQ(c.echoed, Bytes(piece, piece + 4));
        EXPECT_EQ(':', piece[4]);
    }
}

TEST_F(Emulator, CartridgeCodeListIsSettable)
{
    const Bytes ia = {'i', 'a', 0x01, 0x00, 0x00};
    Bytes reply;
    // The list is free text to the printer: the order is unusual and one entry is NAVL, and both
    // have to come back unchanged.
    ASSERT_EQ(0, KvEmuSetCartridgeCodes(m_printer.c_str(), "KV47Y,NAVL,KV47C,KV47LM,KV47BK,KV47M"));
    ASSERT_GE(Exchange(KVEMU_CHANNEL_D4, ia, reply), 0);
    EXPECT_NE(Str(reply).find("ia:00;KV47Y,NAVL,KV47C,KV47LM,KV47BK,KV47M;\f"), std::string::npos) << Str(reply);
    // A list longer than the printer's memory holds is refused and the old one kept.
    EXPECT_EQ(-1, KvEmuSetCartridgeCodes(m_printer.c_str(), std::string(200, 'A').c_str()));
    // A null list is refused with the same code as one that is too long.
    EXPECT_EQ(-1, KvEmuSetCartridgeCodes(m_printer.c_str(), nullptr));
    ASSERT_GE(Exchange(KVEMU_CHANNEL_D4, ia, reply), 0);
    // Read after both refusals, so this shows that neither of them touched the stored list.
    EXPECT_NE(Str(reply).find("ia:00;KV47Y,NAVL,"), std::string::npos);
}

// Faults are queued one at a time and each is consumed by the exchange after it, so the order of
// the lines matters: an exchange added in between would take a fault meant for the next check.
TEST_F(Emulator, ChannelFaults)
{
    Bytes reply;
    KvEmuQueueFault(m_printer.c_str(), KVEMU_FAULT_NO_REPLY, 1, 0, 0, 0);
    // The size query succeeds with nothing waiting, so Exchange returns 0 and not an error. That
    // is what tells a silent printer from the timeout below.
    EXPECT_EQ(0, Exchange(KVEMU_CHANNEL_D4, St(), reply));
    EXPECT_TRUE(reply.empty());
    KvEmuQueueFault(m_printer.c_str(), KVEMU_FAULT_TIMEOUT, 1, 0, 0, 0);
    EXPECT_EQ(KVEMU_RYX_TIMEOUT, Exchange(KVEMU_CHANNEL_D4, St(), reply));
    // The fourth argument belongs to the fault: for a truncated reply it is the number of bytes
    // that remain, here 11.
    KvEmuQueueFault(m_printer.c_str(), KVEMU_FAULT_TRUNCATED, 1, 11, 0, 0);
    EXPECT_GE(Exchange(KVEMU_CHANNEL_D4, St(), reply), 0);
    EXPECT_EQ(11u, reply.size());
    KvEmuQueueFault(m_printer.c_str(), KVEMU_FAULT_GARBLED, 1, 0, 0, 0);
    EXPECT_GE(Exchange(KVEMU_CHANNEL_D4, St(), reply), 0);
    // An intact status reply starts with '@'. at() throws on an empty reply, where indexing would
    // read outside the vector.
    EXPECT_NE('@', reply.at(0));
    // A count of 0 means the fault does not run out. It strikes both the D4 and the remote
    // exchange and ends with KvEmuClearFaults.
    KvEmuQueueFault(m_printer.c_str(), KVEMU_FAULT_DISCONNECTED, 0, 0, 0, 0);
    EXPECT_EQ(KVEMU_RYX_NOT_CONNECTED, Exchange(KVEMU_CHANNEL_D4, St(), reply));
    EXPECT_EQ(KVEMU_RYX_NOT_CONNECTED, Exchange(KVEMU_CHANNEL_REMOTE, St(), reply));  // until cleared
    KvEmuClearFaults(m_printer.c_str());
    // This fault replaces the result of one chosen call. Send returns -30, Exchange skips the
    // receive and passes the code on, and the exchange after it works again.
    KvEmuQueueFault(m_printer.c_str(), KVEMU_FAULT_RESULT, 1, -30, KVEMU_FN_SEND, 0);
    EXPECT_EQ(-30, Exchange(KVEMU_CHANNEL_D4, St(), reply));
    EXPECT_GE(Exchange(KVEMU_CHANNEL_D4, St(), reply), 0);
    // The failed exchanges closed their channels too; one that leaked would show here.
    EXPECT_EQ(0u, KvEmuOpenChannels(m_printer.c_str()));
}

// Off its cable the printer answers no call, on a channel opened before too (its status read
// included); a reset plugs it in, and plugged back it answers on the channel still open.
TEST_F(Emulator, APrinterOffItsCableAnswersNoCallUntilPluggedBack)
{
    using StatusFn = int32_t(WINAPI*)(uint32_t, void*, uint32_t*);
    using DeviceIdFn = int32_t(WINAPI*)(uint32_t, void*, void*, void*);
    const auto status = reinterpret_cast<StatusFn>(GetProcAddress(m_module, "RyxGetStatus"));
    const auto deviceId = reinterpret_cast<DeviceIdFn>(GetProcAddress(m_module, "RyxGetDeviceID"));
    ASSERT_TRUE(status && deviceId);
    const char* printer = m_printer.c_str();
    EXPECT_EQ(KvEmuConnected(printer), 1) << "a new printer is on its cable";
    // Opened while the printer is still connected and kept open to the end of the cable checks,
    // since the point is what an existing channel does when the cable goes and comes back.
    const int32_t open = m_open(1, printer, KVEMU_CHANNEL_PRINTER_INFO);
    ASSERT_GT(open, 0);
    const uint32_t channel = static_cast<uint32_t>(open);
    uint32_t size = 0;
    // The first of three status reads on this channel. The second is made while unplugged and the
    // third after plugging back, which gives the 3 expected further down; another status call in
    // between would change that number.
    EXPECT_EQ(status(channel, nullptr, &size), KVEMU_RYX_BUFFERSIZE);

    ASSERT_EQ(KvEmuSetConnected(printer, 0), 0);
    EXPECT_EQ(KvEmuConnected(printer), 0);
    Bytes reply;
    EXPECT_EQ(Exchange(KVEMU_CHANNEL_D4, St(), reply), KVEMU_RYX_NOT_CONNECTED) << "no new channel";
    EXPECT_EQ(status(channel, nullptr, &size), KVEMU_RYX_NOT_CONNECTED) << "the open channel reads no status";
    EXPECT_EQ(m_send(channel, "st", 2), KVEMU_RYX_NOT_CONNECTED);
    // The size is an output of the earlier call as well, so it is set back to 0 before it is used
    // for a new query.
    size = 0;
    EXPECT_EQ(m_receive(channel, nullptr, &size, 0), KVEMU_RYX_NOT_CONNECTED);
    char id[256] = {};
    uint32_t idSize = sizeof id;
    EXPECT_EQ(deviceId(0, const_cast<char*>(printer), id, &idSize), KVEMU_RYX_NOT_CONNECTED);
    // Taken after the refused send and the refused exchange. The count afterwards may be higher by
    // one, for the single exchange made once the printer is back.
    const uint32_t before = KvEmuCommandCount(printer);

    ASSERT_EQ(KvEmuSetConnected(printer, 1), 0);
    size = 0;
    EXPECT_EQ(status(channel, nullptr, &size), KVEMU_RYX_BUFFERSIZE) << "plugged back, the open channel answers";
    EXPECT_GE(Exchange(KVEMU_CHANNEL_D4, St(), reply), 0);
    EXPECT_EQ(KvEmuCommandCount(printer), before + 1) << "nothing sent while unplugged reached the printer";
    EXPECT_EQ(m_close(channel), 0);
    EXPECT_EQ(KvEmuStatusReads(printer), 3u) << "each status read counted, the one that found no printer too";

    // Unplugged again on purpose, so that the connected state found after the reset can only come
    // from the reset.
    ASSERT_EQ(KvEmuSetConnected(printer, 0), 0);
    ASSERT_EQ(KvEmuReset(printer), 0);
    EXPECT_EQ(KvEmuConnected(printer), 1) << "a reset printer is on its cable";
    EXPECT_EQ(KvEmuStatusReads(printer), 0u);
    EXPECT_GE(Exchange(KVEMU_CHANNEL_D4, St(), reply), 0);
    EXPECT_EQ(KvEmuOpenChannels(printer), 0u);
}

TEST_F(Emulator, RemoteStreamRecordsAndAnswers)
{
    Bytes vi = {'V', 'I', 0x02, 0x00, 0x01, 0x00};
    Bytes reply;
    // The count before the exchange is also the index of the command about to be recorded, because
    // recorded commands are numbered from 0.
    const uint32_t before = KvEmuCommandCount(m_printer.c_str());
    ASSERT_GE(Exchange(KVEMU_CHANNEL_REMOTE, vi, reply), 0);
    // The reply holds a zero byte, so the length is given: without it the string would end after
    // \x07. The two bytes 07 00 are the length of "KV10.00", low byte first, and the whole is 9 +
    // 3 + 2 + 7 + 2 = 23 bytes.
    EXPECT_EQ(std::string("@BDC PS\r\nVI:\x07\x00KV10.00;\f", 23), Str(reply));
    ASSERT_EQ(before + 1, KvEmuCommandCount(m_printer.c_str()));
    KvEmuCommand command;
    ASSERT_EQ(0, KvEmuGetCommand(m_printer.c_str(), before, &command));
    EXPECT_EQ(KVEMU_CHANNEL_REMOTE, command.channelKind);
    EXPECT_EQ(KVEMU_VIA_SEND, command.via);
    // The record keeps the command exactly as sent, letters and length field included.
    EXPECT_EQ(Bytes(command.bytes, command.bytes + command.size), vi);
    // Framed printer-language bytes give no reply.
    const Bytes framed = {0x1B, 0, 0, 0, 0x1B, 0x40, 0x0C, 0x1B, 0x40, 0x1B, 0x40};
    EXPECT_EQ(0, Exchange(KVEMU_CHANNEL_REMOTE, framed, reply));
    EXPECT_TRUE(reply.empty());
}

// Four threads open, use and close channels of the same printer together. An exchange counts as
// good when its reply is a complete rj answer or starts as a status reply, so a failed exchange or
// a mangled start shows as a count below 25.
TEST_F(Emulator, TwoChannelsOfOnePrinterAtOnce)
{
    std::vector<std::thread> threads;
    // Each thread writes its own element and the vector is not resized meanwhile, so no lock is
    // needed; the totals are read after the joins.
    std::vector<int> good(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this, t, &good] {
            for (int i = 0; i < 25; ++i) {
                Bytes reply;
                const Bytes command = (i % 2) ? St() : Bytes{'r', 'j', 0x01, 0x00, 0x00};
                if (Exchange(KVEMU_CHANNEL_D4, command, reply) >= 0 &&
                    (Str(reply) == "rj:OK;\f" || Str(reply).rfind("@BDC ST2\r\n", 0) == 0)) {
                    ++good[static_cast<size_t>(t)];
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (int n : good) EXPECT_EQ(25, n);
    // Four threads with 25 exchanges each: every command is recorded once, none lost and none
    // doubled.
    EXPECT_EQ(100u, KvEmuCommandCount(m_printer.c_str()));
    EXPECT_EQ(0u, KvEmuOpenChannels(m_printer.c_str()));
}

// The printer lives outside either module's own variables. Job bytes fed through the control
// library can be read back, and a state set through the library's own export shows in the status
// read by this program's copy of the control code.
TEST_F(Emulator, JobBytesAndStateSurviveTheProcessView)
{
    const uint8_t job[] = {0x1B, 0x40, 'D', 'A', 'T', 'A'};
    ASSERT_EQ(0, KvEmuFeedJob(m_printer.c_str(), job, sizeof(job)));
    uint8_t back[16] = {};
    // The buffer is larger than the job, so the returned count shows how many bytes were kept and
    // not how many fitted.
    EXPECT_EQ(sizeof(job), KvEmuJobBytes(m_printer.c_str(), back, sizeof(back)));
    EXPECT_EQ(0, std::memcmp(job, back, sizeof(job)));
    // The DLL's own control exports see the same printer as this program's control library.
    using SetStateFn = int(*)(const char*, uint32_t);
    auto setState = reinterpret_cast<SetStateFn>(GetProcAddress(m_module, "KvEmuSetState"));
    ASSERT_NE(nullptr, setState);
    ASSERT_EQ(0, setState(m_printer.c_str(), KVEMU_POWERSAVE));
    uint8_t reply[512];
    // Takes the status reply straight from the control library, with no channel opened.
    const int32_t n = KvEmuStatusReply(m_printer.c_str(), reply, sizeof(reply));
    ASSERT_GT(n, 0);
    QRMPrinterStatusRecord record;
    ASSERT_TRUE(MCDecodePrinterStatus(reply, static_cast<size_t>(n), record));
    EXPECT_EQ(MCPrtStt_PowerSave, record.eState);
}

// A spooler job that is a firmware image: taken (busy, restart, new version) or refused (an
// error for a few status replies, version unchanged); an ordinary job still prints.
TEST_F(Emulator, FirmwareImagesAreTakenOrRefused)
{
    using kv470emu::firmware::MakeImage;
    const char* p = m_printer.c_str();
    // Begins a job, feeds it in pieces of at most 65536 bytes and ends it, as a spooler would. An
    // ASSERT inside a lambda leaves only the lambda: the failure is recorded, but the test goes on
    // after the call.
    auto send = [&](const std::vector<uint8_t>& job) {
        ASSERT_EQ(0, KvEmuBeginJob(p, "firmware"));
        for (size_t at = 0; at < job.size(); at += 65536)
            ASSERT_EQ(0, KvEmuFeedJob(p, job.data() + at, static_cast<uint32_t>(std::min<size_t>(65536, job.size() - at))));
        ASSERT_EQ(0, KvEmuEndJob(p));
    };
    // The states the next status exchanges report: the decoded state, or -3 while disconnected.
    auto states = [&](int count) {
        std::vector<int32_t> seen;
        for (int i = 0; i < count; ++i) {
            Bytes reply;
            const int32_t r = Exchange(KVEMU_CHANNEL_D4, St(), reply);
            QRMPrinterStatusRecord record;
            // A failed exchange adds its negative code to the list, so a disconnection appears in
            // sequence with the states. -99 marks a reply that did not decode and matches no
            // expected entry.
            if (r < 0) seen.push_back(r);
            else seen.push_back(MCDecodePrinterStatus(reply.data(), reply.size(), record) ? record.eState : -99);
        }
        return seen;
    };
    auto info = [&] {
        KvEmuFirmwareInfo i{};
        EXPECT_EQ(0, KvEmuGetFirmware(p, &i));
        return i;
    };
    const int32_t busy = MCPrtStt_Cleaning, idle = MCPrtStt_Idle, error = MCPrtStt_Error, gone = KVEMU_RYX_NOT_CONNECTED;

    // Sets how many status exchanges report busy before the restart. The expected list below
    // starts with two busy entries because of this value.
    ASSERT_EQ(0, KvEmuSetWorkPolls(p, 2));
    send(MakeImage("KV10.02"));
    // The image is accepted when the job ends but not yet in force: the printer says it is
    // updating while the old version is still reported.
    EXPECT_EQ(1u, info().updating);
    EXPECT_EQ(std::string("KV10.00"), info().version) << "written only after the restart";
    // Busy for the two work polls; the restart takes the next three library calls (the rest of
    // that exchange, and the open of the next one); then idle with the new version.
    EXPECT_EQ(states(6), (std::vector<int32_t>{busy, busy, gone, gone, idle, idle}));
    EXPECT_EQ(std::string("KV10.02"), info().version);
    EXPECT_EQ(0, info().lastCheck);
    EXPECT_EQ(1u, info().taken);
    EXPECT_EQ(0u, info().updating);

    struct Refused {
        const char* name;
        std::vector<uint8_t> image;
        bool refuseKnob;
        int32_t check;
    };
    // The refused images are made from a good one. One flipped bit in the middle gives check
    // result 5, and 100 bytes cut from the end give 3.
    auto corrupt = MakeImage("KV10.03");
    corrupt[5000] ^= 0x40;
    auto shortImage = MakeImage("KV10.03");
    shortImage.resize(shortImage.size() - 100);
    // In the last row the image itself passes, so the check result is 0, and the refusal comes
    // from the printer's setting. A check result of 0 alone therefore does not mean the image was
    // taken.
    const Refused rows[] = {{"corrupt", corrupt, false, 5}, {"shorter than its length", shortImage, false, 3},
                            {"a good image, the printer refusing", MakeImage("KV10.03"), true, 0}};
    for (const Refused& row : rows) {
        SCOPED_TRACE(row.name);
        // Set in each row, on or off, so a row does not inherit the setting of the one before it.
        ASSERT_EQ(0, KvEmuSetFirmwareRefusal(p, row.refuseKnob ? 1 : 0));
        // A recognisable value set before the image is sent. Finding 1500 again after the refusal
        // shows that the printer's settings were left alone.
        const uint16_t remainBefore = 1500;
        ASSERT_EQ(0, KvEmuSetPaper(p, 3000, 1, remainBefore));
        send(row.image);
        EXPECT_EQ(row.check, info().lastCheck);
        // The error clears by itself after three replies. Reading four uses it up, so the next row
        // starts from an idle printer; no disconnection may appear, since a refused image causes
        // no restart.
        EXPECT_EQ(states(4), (std::vector<int32_t>{error, error, error, idle})) << "connected throughout";
        // Still the version installed by the first, accepted image.
        EXPECT_EQ(std::string("KV10.02"), info().version);
        uint8_t reply[512];
        const int32_t n = KvEmuStatusReply(p, reply, sizeof(reply));
        QRMPrinterStatusRecord record;
        ASSERT_TRUE(MCDecodePrinterStatus(reply, static_cast<size_t>(n), record));
        EXPECT_EQ(remainBefore, record.paperRemain) << "settings unchanged";
    }
    // One refusal for each of the three rows.
    EXPECT_EQ(3u, info().refused);
    ASSERT_EQ(0, KvEmuSetFirmwareRefusal(p, 0));

    // An ordinary job is printed as before, and the reader starts afresh with the next job.
    ASSERT_EQ(0, KvEmuSetWorkPolls(p, 0));
    const uint8_t job[] = {0x1B, 0x40, 'K', 'V', '4', '7'};
    ASSERT_EQ(0, KvEmuBeginJob(p, "page"));
    ASSERT_EQ(0, KvEmuFeedJob(p, job, sizeof(job)));
    ASSERT_EQ(0, KvEmuEndJob(p));
    EXPECT_EQ(states(1), (std::vector<int32_t>{idle}));
    // Unchanged counters show that the ordinary job was not examined as a firmware image, neither
    // refused nor taken.
    EXPECT_EQ(3u, info().refused);
    EXPECT_EQ(1u, info().taken);
}

namespace {

// The interface's object identifiers with the enterprise number 32473 (81 FD 59).
const Bytes kD4Oid = {0x2B, 0x06, 0x01, 0x04, 0x01, 0x81, 0xFD, 0x59, 0x01, 0x02, 0x02, 0x2C, 0x01, 0x01, 0x02, 0x01};
// The older object ends one step earlier than the D4 one because Request adds the length
// sub-identifiers itself. In both, 2B is 40 * 1 + 3 for the leading 1.3, and 81 FD 59 is 1 * 16384
// + 125 * 128 + 89 = 32473.
const Bytes kLegacyOid = {0x2B, 0x06, 0x01, 0x04, 0x01, 0x81, 0xFD, 0x59, 0x01, 0x02, 0x02, 0x28, 0x01, 0x01, 0x02};

// Writes the short length form, a single byte, so the value must stay under 128 bytes: from 128 on
// the byte would read as the start of a long-form length. The requests built here are well below
// that.
Bytes Tlv(uint8_t tag, const Bytes& value)
{
    Bytes out{tag, static_cast<uint8_t>(value.size())};
    out.insert(out.end(), value.begin(), value.end());
    return out;
}
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A GetRequest for the command in the D4 form or the older one (four length sub-identifiers).
Bytes Request(const Bytes& command, bool legacy)
{
    // The command is carried inside the object identifier: its bytes follow the fixed part as
    // further sub-identifiers.
    Bytes oid = legacy ? kLegacyOid : kD4Oid;
    const uint8_t n = static_cast<uint8_t>(command.size());
    // For the five-byte status command this adds 08 08 00 05. Each number goes in as one byte, so
    // the command has to be short enough for n + 3 to stay below 128.
    if (legacy) oid.insert(oid.end(), {static_cast<uint8_t>(n + 3), 8, 0, n});
    for (uint8_t b : command) {
        // Sub-identifiers are written in base 128 with the top bit marking that more follows, so a
        // byte from 128 up takes two: 200 becomes 81 48, which is 1 * 128 + 72.
        if (b >= 128) oid.insert(oid.end(), {0x81, static_cast<uint8_t>(b - 128)});
        else oid.push_back(b);
    }
    // A request carries no value yet, so the identifier is paired with a NULL, the bytes 05 00.
    const Bytes binding = Tlv(0x30, Cat({Tlv(0x06, oid), Bytes{0x05, 0x00}}));
    // Three integers come before the binding list: request id 1, then error status 0 and error
    // index 0.
    const Bytes pdu = Tlv(0xA0, Cat({Bytes{0x02, 0x01, 0x01, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00}, Tlv(0x30, binding)}));
    // The outer sequence holds version 0, which is SNMPv1, the community name and the request.
    return Tlv(0x30, Cat({Bytes{0x02, 0x01, 0x00}, Tlv(0x04, Bytes{'p', 'u', 'b', 'l', 'i', 'c'}), pdu}));
}

// A BER element at `at` of the bytes: tag, value bounds; false when it does not fit.
struct Ber {
    // Both bounds are positions in the whole buffer and not lengths. value is where a nested
    // element starts, and end is where the next element on the same level starts.
    uint8_t tag = 0;
    size_t value = 0, end = 0;
};
// Reads one header and does not look inside the value. The element's fields may already be changed
// when it returns false, so use them only after true.
bool ReadBer(const Bytes& d, size_t at, Ber& e)
{
    if (at + 2 > d.size()) return false;
    e.tag = d[at];
    size_t length = d[at + 1], header = 2;
    // Long form: the low seven bits say how many length bytes follow, high byte first, so 82 01 2D
    // is 301. A count of 0, the indefinite form, and counts above 4 are rejected.
    if (length & 0x80) {
        const size_t k = length & 0x7F;
        if (k == 0 || k > 4 || at + 2 + k > d.size()) return false;
        length = 0;
        for (size_t i = 0; i < k; ++i) length = (length << 8) | d[at + 2 + i];
        header += k;
    }
    e.value = at + header;
    e.end = e.value + length;
    return e.end <= d.size();
}

// The GetResponse's error status, binding count and the first binding's value.
struct Response {
    // Set last, after the whole reply was walked. A reply that breaks off in its binding list can
    // already have an error status and a binding count while this is still false.
    bool ok = false;
    int errorStatus = -1;
    int bindings = 0;
    Bytes value;
};
// Steps into an element by reading at its value and on to its neighbour by reading at its end. The
// && chain stops at the first element that does not fit, so a later read does not use positions
// that were not filled in.
Response Decode(const Bytes& d)
{
    Response r;
    Ber message, version, community, pdu, id, status, index, list;
    if (!ReadBer(d, 0, message) || message.tag != 0x30 || !ReadBer(d, message.value, version) ||
        !ReadBer(d, version.end, community) || !ReadBer(d, community.end, pdu) || pdu.tag != 0xA2 ||
        !ReadBer(d, pdu.value, id) || !ReadBer(d, id.end, status) || !ReadBer(d, status.end, index) ||
        !ReadBer(d, index.end, list) || list.tag != 0x30)
        return r;
    // Takes the first byte of the integer, which is enough for the small error numbers these tests
    // use.
    r.errorStatus = d[status.value];
    for (size_t at = list.value; at < list.end;) {
        Ber binding, oid, value;
        if (!ReadBer(d, at, binding) || !ReadBer(d, binding.value, oid) || !ReadBer(d, oid.end, value)) return r;
        // All bindings are counted, but only the first one's value is kept, so a faulty second
        // binding changes the count and not the value.
        if (r.bindings++ == 0) r.value.assign(d.begin() + static_cast<long>(value.value), d.begin() + static_cast<long>(value.end));
        at = binding.end;
    }
    r.ok = true;
    return r;
}

}  // namespace

// The interface is switched between its kinds on one printer: D4, the older form, D4 again with
// chosen faults, and one without D4. Each step depends on the KvEmuSetNetwork call before it.
// Request builds the packets and Decode reads the answers, apart from the emulator's own SNMP
// code.
TEST_F(Emulator, ANetworkInterfaceSpeaksSnmpInItsForm)
{
    using ChannelsFn = int32_t(WINAPI*)(uint32_t, void*, void*, uint32_t*);
    using DeviceIdFn = int32_t(WINAPI*)(uint32_t, void*, void*, void*);
    auto channels = reinterpret_cast<ChannelsFn>(GetProcAddress(m_module, "RyxGetAvailableChannel"));
    auto deviceId = reinterpret_cast<DeviceIdFn>(GetProcAddress(m_module, "RyxGetDeviceID"));
    ASSERT_TRUE(channels && deviceId);
    ASSERT_EQ(0, KvEmuSetNetwork(m_printer.c_str(), KVEMU_NETWORK_D4));
    uint32_t entries[6] = {};
    // In bytes, not in entries. The call returns the number of entries, one for a network printer.
    uint32_t size = sizeof(entries);
    ASSERT_EQ(1, channels(1, const_cast<char*>(m_printer.c_str()), entries, &size));
    EXPECT_EQ(entries[0], KVEMU_CHANNEL_NETWORK);
    EXPECT_EQ(entries[1], 0x0007u);
    char id[128] = {};
    size = sizeof(id);
    ASSERT_GT(deviceId(1, const_cast<char*>(m_printer.c_str()), id, &size), 0);
    EXPECT_NE(std::string(id).find("CMD:QTL,REMOTE1,D4;"), std::string::npos) << id;
    EXPECT_EQ(-5, m_open(1, m_printer.c_str(), KVEMU_CHANNEL_D4));  // a network printer has its one channel

    // The D4 status object answers with the status reply behind one leading byte.
    Bytes reply;
    ASSERT_GE(Exchange(KVEMU_CHANNEL_NETWORK, Request(St(), false), reply), 0);
    Response r = Decode(reply);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.errorStatus, 0);
    EXPECT_EQ(r.bindings, 1);
    // Checked before the slices below: they reach up to position 9 of the value.
    ASSERT_GT(r.value.size(), 9u);
    EXPECT_EQ(r.value[0], 0x00);
    EXPECT_EQ(Str(Bytes(r.value.begin() + 1, r.value.begin() + 9)), "@BDC ST2");
    // A long reply takes long-form lengths.
    kv470emu::SnmpRequest request;
    const Bytes packet = Request(St(), false);
    // From here the wrapping code is called directly, with no channel, because the test can then
    // choose the reply. WrapSnmp needs the request that UnwrapSnmp filled in.
    ASSERT_TRUE(kv470emu::UnwrapSnmp(packet.data(), packet.size(), request));
    EXPECT_EQ(request.command, St());
    EXPECT_EQ(request.community, "public");
    // 300 bytes and the one leading byte make the 301 expected below. Lengths above 127 cannot be
    // written in one byte, so this takes ReadBer through its long form.
    const Bytes longReply(300, 0x41);
    r = Decode(kv470emu::WrapSnmp(request, 0, longReply));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.value.size(), 301u);
    // A command byte of 128 or more travels as 81 and the byte less 128.
    const Bytes high = {'r', 'j', 0xC8};
    const Bytes highPacket = Request(high, false);
    ASSERT_TRUE(kv470emu::UnwrapSnmp(highPacket.data(), highPacket.size(), request));
    EXPECT_EQ(request.command, high);
    // The older object is not this interface's: noSuchName.
    ASSERT_GE(Exchange(KVEMU_CHANNEL_NETWORK, Request(St(), true), reply), 0);
    // The request is well formed and gets an answer; the refusal is inside it as an error status,
    // which is why the exchange itself succeeds.
    EXPECT_EQ(Decode(reply).errorStatus, 2);

    // An older interface answers the older object only.
    ASSERT_EQ(0, KvEmuSetNetwork(m_printer.c_str(), KVEMU_NETWORK_LEGACY));
    ASSERT_GE(Exchange(KVEMU_CHANNEL_NETWORK, Request(St(), true), reply), 0);
    r = Decode(reply);
    EXPECT_EQ(r.errorStatus, 0);
    EXPECT_EQ(Str(Bytes(r.value.begin() + 1, r.value.begin() + 9)), "@BDC ST2");
    ASSERT_GE(Exchange(KVEMU_CHANNEL_NETWORK, Request(St(), false), reply), 0);
    EXPECT_EQ(Decode(reply).errorStatus, 2);

    // Chosen faults of the next reply.
    ASSERT_EQ(0, KvEmuSetNetwork(m_printer.c_str(), KVEMU_NETWORK_D4));
    ASSERT_EQ(0, KvEmuSetSnmpError(m_printer.c_str(), 5));
    ASSERT_GE(Exchange(KVEMU_CHANNEL_NETWORK, Request(St(), false), reply), 0);
    EXPECT_EQ(Decode(reply).errorStatus, 5);
    ASSERT_EQ(0, KvEmuSetSnmpFault(m_printer.c_str(), KVEMU_SNMP_TWO_BINDINGS));
    ASSERT_GE(Exchange(KVEMU_CHANNEL_NETWORK, Request(St(), false), reply), 0);
    EXPECT_EQ(Decode(reply).bindings, 2);
    ASSERT_EQ(0, KvEmuSetSnmpFault(m_printer.c_str(), KVEMU_SNMP_SHORT_VALUE));
    ASSERT_GE(Exchange(KVEMU_CHANNEL_NETWORK, Request(St(), false), reply), 0);
    // The leading byte is all that is left: the binding is intact but no status reply follows it.
    EXPECT_EQ(Decode(reply).value, Bytes{0x00});
    ASSERT_EQ(0, KvEmuSetSnmpFault(m_printer.c_str(), KVEMU_SNMP_BROKEN));
    ASSERT_GE(Exchange(KVEMU_CHANNEL_NETWORK, Request(St(), false), reply), 0);
    EXPECT_FALSE(Decode(reply).ok);
    // Bytes that are no request get no reply.
    ASSERT_GE(Exchange(KVEMU_CHANNEL_NETWORK, St(), reply), 0);
    EXPECT_TRUE(reply.empty());

    // An interface without D4 takes the command bytes as a local channel does.
    ASSERT_EQ(0, KvEmuSetNetwork(m_printer.c_str(), KVEMU_NETWORK_NO_D4));
    // Set again because the earlier call used the same variable to report its length.
    size = sizeof(id);
    ASSERT_GT(deviceId(1, const_cast<char*>(m_printer.c_str()), id, &size), 0);
    EXPECT_EQ(std::string(id).find("D4"), std::string::npos);
    ASSERT_GE(Exchange(KVEMU_CHANNEL_NETWORK, St(), reply), 0);
    // The header starts at position 0 here. The leading byte skipped in the checks above belongs
    // to the SNMP value and not to the status reply.
    EXPECT_EQ(Str(Bytes(reply.begin(), reply.begin() + 8)), "@BDC ST2");
}

TEST_F(Emulator, TimersFollowRemoteJobsAndAnswerOnD4)
{
    const char* printer = m_printer.c_str();
    // The printer's memory outlives a run, so timers stored earlier are cleared before the job
    // sets them.
    ASSERT_EQ(0, KvEmuResetMemory(printer));
    ASSERT_EQ(0, KvEmuResetDecoding(printer));
    // A setting job as a driver sends it, fed in pieces that cut the commands apart.
    Bytes job = {0x00, 0x00, 0x00, 0x1B, 0x01};
    const std::string exit = "@QTL 1284.4\n@QTL     \n";
    job.insert(job.end(), exit.begin(), exit.end());
    // Remote mode opens with a length of 8, a zero byte and the seven letters REMOTE1. The two
    // timers differ in byte order: OT carries 01 2C, high byte first, for 300, and EX carries 10
    // 0E, low byte first, for 0x0E10 = 3600.
    const Bytes remote = {0x1B, 0x28, 0x52, 0x08, 0x00, 0x00, 'R', 'E', 'M', 'O', 'T', 'E', '1', 'L', 'D', 0, 0,
                          'O', 'T', 0x04, 0x00, 0x00, 0x01, 0x2C, 0x01,
                          'E', 'X', 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x34, 0x10, 0x0E,
                          'S', 'V', 0, 0, 0x1B, 0x00, 0x00, 0x00};
    job.insert(job.end(), remote.begin(), remote.end());
    // Seven-byte pieces do not line up with the commands. The cut at byte 49, for instance, falls
    // inside OT's parameters, so the decoder has to keep an unfinished command until the next
    // piece.
    for (size_t at = 0; at < job.size(); at += 7) {
        const size_t n = job.size() - at < 7 ? job.size() - at : 7;
        ASSERT_EQ(0, KvEmuFeedJob(printer, job.data() + at, static_cast<uint32_t>(n)));
    }
    int32_t powerOff = 0, sleep = 0;
    ASSERT_EQ(0, KvEmuGetTimers(printer, &powerOff, &sleep));
    EXPECT_EQ(300, powerOff);
    EXPECT_EQ(3600, sleep);
    KvEmuDecodedJob decoded{};
    // The caller states the size of its structure before the call; the nozzle test does the same.
    decoded.size = sizeof decoded;
    ASSERT_EQ(0, KvEmuGetDecodedJob(printer, &decoded));
    // The names appear in the order of the job. The final SV is listed as well as the two that set
    // timers.
    EXPECT_STREQ("LD OT EX SV;", decoded.remoteNames);

    Bytes reply;
    ASSERT_GE(Exchange(KVEMU_CHANNEL_D4, Bytes{'o', 't', 0x02, 0x00, 0x01, 0x01}, reply), 0);
    EXPECT_EQ("@BDC PS\r\not:012C01;\f", Str(reply));
    ASSERT_GE(Exchange(KVEMU_CHANNEL_D4, Bytes{'e', 'x', 0x05, 0x00, 0x01, 0x00, 0x00, 0x00, 0x34}, reply), 0);
    // The reply shows the timer's bytes as they were sent, so 3600 reads 100E here and not 0E10.
    EXPECT_EQ("@BDC PS\r\nex:00000034:100E;\f", Str(reply));
    // A printer without a value answers FFFF; a second job's commands are applied too.
    ASSERT_EQ(0, KvEmuSetTimers(printer, 0xFFFF, -1));
    ASSERT_GE(Exchange(KVEMU_CHANNEL_D4, Bytes{'o', 't', 0x02, 0x00, 0x01, 0x01}, reply), 0);
    EXPECT_EQ("@BDC PS\r\not:01FFFF;\f", Str(reply));
    // The whole job in a single piece this time, with the same result as in pieces: 300 replaces
    // the missing value set just before.
    ASSERT_EQ(0, KvEmuFeedJob(printer, job.data(), static_cast<uint32_t>(job.size())));
    // A timer that is not wanted may be passed as null.
    ASSERT_EQ(0, KvEmuGetTimers(printer, &powerOff, nullptr));
    EXPECT_EQ(300, powerOff);
}

// The installed nozzle check as the printer receives it, with nozzles it is told do not fire: its
// preview keeps every dash but theirs, whose steps stay white.
TEST_F(Emulator, ANozzleItIsToldIsMissingLeavesItsStepWhiteInTheNozzleChecksPreview)
{
    const char* printer = m_printer.c_str();
    // A file that cannot be opened gives an empty vector and no error, so a wrong path shows up in
    // the checks that follow.
    const auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string records = KV_PRINTMODE_DIR;
    kv::patterns::PatternHead head;
    std::string error;
    ASSERT_TRUE(kv::patterns::ReadPatternHead(read(records + "/printmode_256.bin"), read(records + "/printmode_80.bin"),
                                              kv::patterns::kPatternModeKey, &head, &error))
        << error;
    const Bytes job = read(std::string(KV_PATTERNS_DIR) + "/NozzleCheck.prn");
    ASSERT_FALSE(job.empty());
    char folder[MAX_PATH] = {};
    ASSERT_GT(GetTempPathA(MAX_PATH, folder), 0u);
    // The process id keeps two runs on one machine from overwriting each other's previews in the
    // shared temporary folder.
    const std::string prefix = std::string(folder) + "kv470emu_nozzlecheck_" + std::to_string(GetCurrentProcessId());
    // Rows are indexes into the head's colours. The cases cover a nozzle inside the row, both ends
    // of it, 0 and 179, and a row with nothing missing, where all dashes have to be there.
    const struct {
        int row;
        std::vector<uint16_t> missing;
    } cases[] = {{1, {37}}, {5, {0, 179}}, {3, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row));
        const uint8_t colour = head.rowColours[static_cast<size_t>(c.row)];
        // Drops what was decoded from the previous case's job, so the page count below starts from
        // nothing and the file is again named page1.
        ASSERT_EQ(0, KvEmuResetDecoding(printer));
        // The pixel lookup below uses a dash's line and columns directly as image coordinates.
        // That holds while one preview pixel stands for one dot, so the 1 here and the lookup
        // belong together.
        ASSERT_EQ(0, KvEmuSetPreview(printer, prefix.c_str(), 1));
        // All inks are cleared first, because the nozzles set missing in the previous case belong
        // to another colour and would stay missing.
        for (uint8_t code : head.rowColours) ASSERT_EQ(0, KvEmuSetMissingNozzles(printer, code, nullptr, 0));
        ASSERT_EQ(0, KvEmuSetMissingNozzles(printer, colour, c.missing.data(), static_cast<uint32_t>(c.missing.size())));
        for (size_t at = 0; at < job.size(); at += 1000)
            ASSERT_EQ(0, KvEmuFeedJob(printer, job.data() + at, static_cast<uint32_t>(std::min<size_t>(1000, job.size() - at))));
        KvEmuDecodedJob decoded{};
        decoded.size = sizeof decoded;
        ASSERT_EQ(0, KvEmuGetDecodedJob(printer, &decoded));
        ASSERT_EQ(1, decoded.ok) << decoded.error;
        EXPECT_EQ(1, decoded.pages);
        // Six rows of 180 nozzles fire one dash each, less the missing ones: with nozzles 0 and
        // 179 out, 1078 dashes.
        EXPECT_EQ((6 * 180 - static_cast<int64_t>(c.missing.size())) * kv::patterns::kNozzleDash, decoded.dotsFired);
        EXPECT_EQ(1, decoded.previews) << "the page's preview (beside it one per ink)";
        kv470emu::PreviewImage page, ink;
        ASSERT_TRUE(kv470emu::ReadPng(prefix + "_page1.png", &page));
        char inkName[32];
        // The file for one ink carries the ink's code as two upper-case hex digits, so code 1
        // gives "_page1_ink01.png".
        std::snprintf(inkName, sizeof inkName, "_page1_ink%02X.png", colour);
        ASSERT_TRUE(kv470emu::ReadPng(prefix + inkName, &ink));
        const kv470emu::Rgb colourOf = kv470emu::InkColour(colour);
        const std::vector<uint8_t> inked = {colourOf.r, colourOf.g, colourOf.b}, white = {255, 255, 255};
        // Every nozzle of the row is looked at, not just the missing ones, so a dash lost beside a
        // missing nozzle, or white in the wrong place, is found too.
        for (int n = 0; n < head.nozzles; ++n) {
            const kv::patterns::Dash dash = kv::patterns::NozzleCheckDash(head, c.row, n);
            const bool missing = std::find(c.missing.begin(), c.missing.end(), n) != c.missing.end();
            for (const kv470emu::PreviewImage* image : {&page, &ink}) {
                // endColumn is one past the dash's last column.
                for (int32_t x = dash.firstColumn; x < dash.endColumn; ++x) {
                    const size_t at = (static_cast<size_t>(dash.line) * image->width + x) * 3;
                    // The three bytes of the pixel must lie inside the image before iterators are
                    // formed to them.
                    ASSERT_LT(at + 2, image->rgb.size());
                    ASSERT_EQ(std::vector<uint8_t>(image->rgb.begin() + at, image->rgb.begin() + at + 3),
                              missing ? white : inked)
                        << "nozzle " << n << " column " << x;
                }
            }
        }
    }
    for (uint8_t code : head.rowColours) KvEmuSetMissingNozzles(printer, code, nullptr, 0);
    KvEmuSetPreview(printer, "", 1);
    DeleteFileA((prefix + "_page1.png").c_str());
    // One preview was written per ink, though each case reads the file of a single colour, so all
    // of them are removed.
    for (uint8_t code : head.rowColours) {
        char inkName[32];
        std::snprintf(inkName, sizeof inkName, "_page1_ink%02X.png", code);
        DeleteFileA((prefix + inkName).c_str());
    }
}

TEST_F(Emulator, AHeldReceiveEndsWithItsCancel)
{
    using CancelFn = int32_t(WINAPI*)(uint32_t);
    auto cancel = reinterpret_cast<CancelFn>(GetProcAddress(m_module, "RyxReceiveCancel"));
    ASSERT_NE(cancel, nullptr);
    const int32_t handle = m_open(1, m_printer.c_str(), KVEMU_CHANNEL_D4);
    ASSERT_GE(handle, 0);
    const Bytes st = St();
    ASSERT_EQ(static_cast<int32_t>(st.size()), m_send(static_cast<uint32_t>(handle), st.data(), static_cast<uint32_t>(st.size())));
    // Queued after the send, so the receive started below is the next library call and the one
    // that is held.
    ASSERT_EQ(0, KvEmuQueueFault(m_printer.c_str(), KVEMU_FAULT_HELD, 1, 0, 0, 0));
    // Written by the receiving thread and read after the join, which is what makes the plain
    // variable sufficient.
    int32_t held = 0;
    std::thread receiver([&] {
        uint32_t size = 0;
        held = m_receive(static_cast<uint32_t>(handle), nullptr, &size, 5000);
    });
    // Cancelled from another thread once the receive waits.
    const ULONGLONG end = GetTickCount64() + 20000;
    while (KvEmuHeldReceives(m_printer.c_str()) == 0 && GetTickCount64() < end) SwitchToThread();
    EXPECT_EQ(1u, KvEmuHeldReceives(m_printer.c_str()));
    // Read before the cancel, so the later check measures the increase and does not assume a count
    // of zero.
    const uint32_t cancels = KvEmuReceiveCancels(m_printer.c_str());
    EXPECT_EQ(0, cancel(static_cast<uint32_t>(handle)));
    receiver.join();
    EXPECT_EQ(cancels + 1, KvEmuReceiveCancels(m_printer.c_str())) << "the cancel is counted";
    // NO_DATA and not the timeout code: the receive ended because of the cancel, not because its
    // 5000 ran out.
    EXPECT_EQ(KVEMU_RYX_NO_DATA, held);
    EXPECT_EQ(0u, KvEmuHeldReceives(m_printer.c_str()));
    // The next receive is not held.
    uint32_t size = 0;
    EXPECT_EQ(0, m_receive(static_cast<uint32_t>(handle), nullptr, &size, 5000));
    m_close(static_cast<uint32_t>(handle));
}

namespace {
// The payload of one field of a binary status reply ("@BDC ST2" header line, 16-bit length, then
// code, length, payload); false when the reply has no such field.
bool BinaryField(const Bytes& reply, uint8_t code, Bytes& payload)
{
    const std::string head = "@BDC ST2\r\n";
    // Also guarantees the two length bytes read just below.
    if (reply.size() < head.size() + 2 || std::memcmp(reply.data(), head.data(), head.size()) != 0) return false;
    const size_t start = head.size() + 2;
    // The 16-bit length has its low byte first. The header line is 10 bytes, so the length is at
    // 10 and 11 and the first field starts at 12.
    const size_t end = start + (reply[head.size()] | (reply[head.size() + 1] << 8));
    // Bounded twice, by the length the reply announces and by the bytes really there, because a
    // cut reply announces more than it brings.
    for (size_t at = start; at + 2 <= end && at + 2 <= reply.size();) {
        const size_t length = reply[at + 1];
        if (at + 2 + length > reply.size()) return false;
        if (reply[at] == code) {
            // The payload is written only when the field is found. Otherwise the caller's vector
            // keeps what it held, so callers that compare it pass in a fresh one.
            payload.assign(reply.begin() + static_cast<std::ptrdiff_t>(at + 2), reply.begin() + static_cast<std::ptrdiff_t>(at + 2 + length));
            return true;
        }
        // A field takes its code, its length byte and the payload: one with a one-byte payload
        // moves the position on by 3.
        at += 2 + length;
    }
    return false;
}
}  // namespace

// The printer ID in the driver's form of the status reply (field 0x1B, the head record): the
// KV470's own one-byte record (ID 0) on a printer just reset and with -1, one byte with the ID once
// set, none when left out; the reply the control gives is the one a status request of that form
// receives, and machine control's form has no such field.
TEST_F(Emulator, ThePrinterIdFieldOfTheDriversStatusForm)
{
    // The rows run on one printer in this order. The unset case has to come first, and -1 follows
    // -2 to show that a field left out comes back with the default record.
    const struct {
        int32_t id;  // 0x7FFF: not set since the reset
        bool present;
        Bytes payload;
    } cases[] = {{0x7FFF, true, {0x00}}, {42, true, {42}}, {255, true, {255}}, {-2, false, {}}, {-1, true, {0x00}},
                 {7, true, {7}},         {0, true, {0}}};
    ASSERT_EQ(0, KvEmuReset(m_printer.c_str()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        if (c.id != 0x7FFF) {
            ASSERT_EQ(0, KvEmuSetPrinterId(m_printer.c_str(), c.id));
        }
        Bytes asked;
        // The same form is obtained twice, once by a request with parameter 3 over a channel and
        // once from the control call, and the two replies are compared byte for byte.
        ASSERT_GE(Exchange(KVEMU_CHANNEL_D4, Bytes{'s', 't', 0x01, 0x00, 0x03}, asked), 0);
        Bytes given(4096);
        const int32_t n = KvEmuStatusReplyOfForm(m_printer.c_str(), 3, given.data(), static_cast<uint32_t>(given.size()));
        ASSERT_GT(n, 0);
        given.resize(static_cast<size_t>(n));
        EXPECT_EQ(given, asked) << "the control gives what the printer answers";
        Bytes payload;
        // The payload vector is new in each round, so when the field is absent it is still empty
        // and equals the row's empty payload.
        EXPECT_EQ(BinaryField(given, 0x1B, payload), c.present);
        EXPECT_EQ(payload, c.payload);
        Bytes machine(4096);
        const int32_t m = KvEmuStatusReplyOfForm(m_printer.c_str(), 1, machine.data(), static_cast<uint32_t>(machine.size()));
        ASSERT_GT(m, 0);
        machine.resize(static_cast<size_t>(m));
        EXPECT_FALSE(BinaryField(machine, 0x1B, payload));
    }
    // 255 is the largest ID and -2 the lowest special value, so 256 and -3 are the first values
    // outside on either side.
    EXPECT_EQ(-1, KvEmuSetPrinterId(m_printer.c_str(), 256));
    EXPECT_EQ(-1, KvEmuSetPrinterId(m_printer.c_str(), -3));
    // An unknown form gives -1 even with no buffer at all, unlike the code for a buffer that is
    // too small, checked next.
    EXPECT_EQ(-1, KvEmuStatusReplyOfForm(m_printer.c_str(), 4, nullptr, 0));
    Bytes small(8);
    EXPECT_EQ(KVEMU_RYX_BUFFERSIZE, KvEmuStatusReplyOfForm(m_printer.c_str(), 3, small.data(), 8));
}

namespace {
// The job information of slot 0 as the "ji" request reads it: state byte, picture count; state
// -1 when the slot holds no record of the document.
struct SlotSeen {
    // Picture counts start at 0, so -1 cannot be confused with a document that has no page printed
    // yet.
    int state = -1;
    int pictures = -1;
};
}  // namespace

// A printer that prints while the spooler still writes a document takes it page by page: every
// page it prints counts in the job information's pictures and raises the job counter under the
// document's name, and the document ends only once it is closed and its last page is printed.
// Without that mode a page does not reach the printer before its document ends.
TEST_F(Emulator, PagesOfADocumentStillSpoolingPrintOneByOne)
{
    const char* doc = "0123456789ABCDEF0123456789ABCDEF";
    ASSERT_EQ(0, KvEmuResetMemory(m_printer.c_str()));
    // Reads the slot without moving the printer on, unlike the counter below, so it may be called
    // at any point between two status requests.
    auto slot = [&] {
        Bytes reply;
        SlotSeen seen;
        if (Exchange(KVEMU_CHANNEL_D4, Bytes{'j', 'i', 0x01, 0x00, 0x00}, reply) < 0) return seen;
        const std::string text = Str(reply);
        const size_t at = text.find("ji:");
        if (at == std::string::npos || text.compare(at, 5, "ji:NA") == 0) return seen;
        // The record is text, two hex digits a byte, after the three characters "ji:". Byte 5, for
        // example, is at offset 3 + 10. stoi throws if the digits are not there.
        auto byte = [&](size_t i) { return std::stoi(text.substr(at + 3 + 2 * i, 2), nullptr, 16); };
        // The document's name fills the 32 bytes from 22 on. A record with another name is treated
        // as no record, so an older job in the slot does not count.
        for (size_t i = 0; i < 32; ++i)
            if (byte(22 + i) != static_cast<unsigned char>(doc[i])) return seen;  // another job's
        seen.state = byte(5);
        // High byte first: 00 02 is two pictures.
        seen.pictures = byte(101) * 256 + byte(102);
        return seen;
    };
    // Gives the job counter under this document's name, 0 under another name and -1 when the
    // status could not be read. The call is a status request and so advances the printer by a
    // step; it is not a passive look.
    auto counter = [&] {
        Bytes reply;
        QRMPrinterStatusRecord record;
        if (Exchange(KVEMU_CHANNEL_D4, St(), reply) < 0 || !MCDecodePrinterStatus(reply.data(), reply.size(), record))
            return -1;
        // Eight bytes are the first four UTF-16 characters, enough to tell this document's name.
        const bool named = std::memcmp(record.jobName, u"0123", 8) == 0;
        return named ? record.jobCounter2 : 0;
    };

    // Sent before the mode is switched on. It does not show up later either: the two pages sent
    // afterwards account for the whole picture count of 2.
    ASSERT_EQ(0, KvEmuReceivePage(m_printer.c_str(), doc));
    EXPECT_EQ(slot().state, -1) << "a page waits for its document's end";

    ASSERT_EQ(0, KvEmuSetPrintWhileSpooling(m_printer.c_str(), 1));
    ASSERT_EQ(0, KvEmuReceivePage(m_printer.c_str(), doc));
    ASSERT_EQ(0, KvEmuReceivePage(m_printer.c_str(), doc));
    // State 1 is seen before any status request has moved the printer; the first request turns it
    // into 2, printing.
    EXPECT_EQ(slot().state, 1);
    // Each status request moves the printer on: printing, one page, the other, then it waits.
    const struct {
        int state, pictures, counter;
    } steps[] = {{2, 0, 0}, {2, 1, 1}, {2, 2, 2}, {2, 2, 2}};
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        // The counter has to be read before the slot, because its status request makes the step
        // whose result the slot then shows.
        const int printed = counter();
        const SlotSeen seen = slot();
        EXPECT_EQ(seen.state, steps[i].state);
        EXPECT_EQ(seen.pictures, steps[i].pictures);
        EXPECT_EQ(printed, steps[i].counter);
    }
    // Its end closes the document with its two pages: the next request ends it completed.
    ASSERT_EQ(0, KvEmuReceiveDocument(m_printer.c_str(), doc, 2));
    // This request also completes the document, so the slot is read after it; read earlier, it
    // would not yet show the final state 3.
    EXPECT_EQ(counter(), 2);
    const SlotSeen ended = slot();
    EXPECT_EQ(ended.state, 3);
    EXPECT_EQ(ended.pictures, 2);
}

// The library's device id and the printer's "di" reply give one id: the texts the printer keeps,
// with the fields a test sets; a disconnected printer or a chosen result fails the call.
TEST_F(Emulator, TheLibrarysDeviceIdIsThePrintersDiReply)
{
    using DeviceIdFn = int32_t(WINAPI*)(uint32_t, void*, void*, void*);
    auto deviceId = reinterpret_cast<DeviceIdFn>(GetProcAddress(m_module, "RyxGetDeviceID"));
    ASSERT_NE(deviceId, nullptr);
    // Asks for the size first and then for the text. Any other answer to the size query is an
    // error and is returned at once, leaving the caller's id as it was.
    auto library = [&](std::string& id) {
        uint32_t size = 0;
        const int32_t query = deviceId(1, const_cast<char*>(m_printer.c_str()), nullptr, &size);
        if (query != KVEMU_RYX_BUFFERSIZE) return query;
        std::vector<char> text(size);
        const int32_t got = deviceId(1, const_cast<char*>(m_printer.c_str()), text.data(), &size);
        // Copies up to the terminating zero, so the text can be compared with the di reply, which
        // has none.
        id.assign(text.data());
        return got;
    };
    // Removes the header line and the closing form feed, leaving the bare id in the form the
    // library returns.
    auto di = [&]() {
        Bytes reply;
        EXPECT_GT(Exchange(KVEMU_CHANNEL_D4, Bytes{'d', 'i', 0x01, 0x00, 0x01}, reply), 0);
        std::string text = Str(reply);
        const std::string header = "@BDC ID\r\n";
        EXPECT_EQ(text.rfind(header, 0), 0u) << text;
        text.erase(0, header.size());
        if (!text.empty() && text.back() == '\f') text.pop_back();
        return text;
    };
    ASSERT_EQ(0, KvEmuResetMemory(m_printer.c_str()));  // the memory outlives a run: a new printer's texts
    std::string id;
    ASSERT_GT(library(id), 0);
    EXPECT_EQ(id, di());
    EXPECT_EQ(id, "MFG:QNTRA;CMD:QTL,REMOTE1;MDL:KV470;CLS:PRINTER;DES:KV470 large-format photo printer;RID:01;");
    ASSERT_EQ(0, KvEmuSetDeviceIdFields(m_printer.c_str(), "FXN,DPN", "20"));
    ASSERT_GT(library(id), 0);
    EXPECT_EQ(id, di());
    // The revision replaces RID:01 where it stands, and the FID list, absent from the default id,
    // follows it.
    EXPECT_NE(id.find(";RID:20;FID:FXN,DPN;"), std::string::npos) << id;

    // A single strike, taken by the size query, so the second library call is not made.
    ASSERT_EQ(0, KvEmuQueueFault(m_printer.c_str(), KVEMU_FAULT_DISCONNECTED, 1, 0, 0, 0));
    EXPECT_EQ(library(id), KVEMU_RYX_NOT_CONNECTED);
    ASSERT_EQ(0, KvEmuQueueFault(m_printer.c_str(), KVEMU_FAULT_RESULT, 1, -7, KVEMU_FN_GET_DEVICE_ID, 0));
    EXPECT_EQ(library(id), -7);
    EXPECT_GT(library(id), 0) << "each fault taken once";
}

// The status channel's reply: machine control's form, or the driver's as the printer was told;
// the same bytes as the "st" request of that form gives.
TEST_F(Emulator, TheStatusChannelAnswersTheFormItWasToldOf)
{
    using GetStatusFn = int32_t(WINAPI*)(uint32_t, void*, uint32_t*);
    // Reads the status with no command sent: the reply is asked for on an open channel by its own
    // call, not by send and receive.
    auto getStatus = reinterpret_cast<GetStatusFn>(GetProcAddress(m_module, "RyxGetStatus"));
    ASSERT_NE(getStatus, nullptr);
    auto channelStatus = [&]() {
        Bytes reply;
        const int32_t handle = m_open(1, m_printer.c_str(), KVEMU_CHANNEL_D4);
        EXPECT_GE(handle, 0);
        uint32_t size = 0;
        if (getStatus(static_cast<uint32_t>(handle), nullptr, &size) == KVEMU_RYX_BUFFERSIZE) {
            reply.resize(size);
            const int32_t got = getStatus(static_cast<uint32_t>(handle), reply.data(), &size);
            // This call returns the byte count itself, so the reply is cut to the result and not
            // to the size variable.
            reply.resize(got > 0 ? static_cast<size_t>(got) : 0);
        }
        m_close(static_cast<uint32_t>(handle));
        return reply;
    };
    auto ofForm = [&](uint32_t form) {
        Bytes reply(4096);
        const int32_t n = KvEmuStatusReplyOfForm(m_printer.c_str(), form, reply.data(), static_cast<uint32_t>(reply.size()));
        reply.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return reply;
    };
    EXPECT_EQ(channelStatus(), ofForm(1)) << "machine control's form unless told";
    ASSERT_EQ(0, KvEmuSetStatusChannelForm(m_printer.c_str(), 3));
    const Bytes driver = channelStatus();
    EXPECT_EQ(driver, ofForm(3));
    // Without this the equality above could hold merely because the two forms were alike.
    EXPECT_NE(driver, ofForm(1));
    EXPECT_EQ(-1, KvEmuSetStatusChannelForm(m_printer.c_str(), 2)) << "the text form is the information channel's";
    // The reset is what undoes the chosen form; closing the channel did not, as each status above
    // was read on a newly opened one.
    ASSERT_EQ(0, KvEmuReset(m_printer.c_str()));
    EXPECT_EQ(channelStatus(), ofForm(1)) << "a reset printer answers machine control's form again";
}
