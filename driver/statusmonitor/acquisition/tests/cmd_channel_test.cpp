// The command channel over an emulated printer: commands queued together are sent in order,
// each answered by its own reply record and WM_USER+20; the list form opens the channel itself;
// an empty kind list sends nothing; the builders' bytes on the local road; an end of a channel's
// thread does not wait out its sleep.
#include "driver/statusmonitor/acquisition/CmdChannel.h"
#include "driver/statusmonitor/acquisition/StatusChannel.h"
#include "driver/statusmonitor/interface/StmContext.h"
#include "driver/statusmonitor/acquisition/tests/test_printer.h"
#include "layers/printer/kv470emu_control.h"
#include "platform/clock.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Replies {
    std::mutex lock;
    std::vector<std::pair<WPARAM, LPARAM>> seen;
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    size_t want = 0;
    ~Replies() { CloseHandle(event); }
    static void Callback(void* user, UINT message, WPARAM w, LPARAM l) {
        auto* self = static_cast<Replies*>(user);
        if (message != WM_STM_CMD_REPLY) return;
        std::lock_guard<std::mutex> hold(self->lock);
        self->seen.emplace_back(w, l);
        if (self->seen.size() >= self->want) SetEvent(self->event);
    }
};

std::vector<uint8_t> Command(const std::string& printer, uint32_t index) {
    KvEmuCommand c{};
    if (KvEmuGetCommand(printer.c_str(), index, &c) != 0) return {};
    return std::vector<uint8_t>(c.bytes, c.bytes + std::min<uint32_t>(c.size, sizeof(c.bytes)));
}

class CommandChannel : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(printer.queue->Ok()); }
    const std::string& Name() const { return ansi; }

    stmtest::TestPrinter printer{L"Cmd", "KV470RYX.dll", L"KV470RYX.dll"};
    std::string ansi = printer.queue->AnsiName();
    kv::platform::ManualClock clock;
    kv::platform::ScopedClock scoped{clock};
};

TEST_F(CommandChannel, BuildersOnTheLocalRoad) {
    CRyxCmdChnl channel(1, printer.queue->Name().c_str(), 0);
    EXPECT_EQ(channel.Road(), CommandRoad::Local);
    channel.ReturnCleaningError(4);  // nothing
    EXPECT_EQ(channel.PendingCommands(), 0u);
    channel.ReturnCleaningError(2);
    channel.GetAppletData();
    channel.QueueCsicReplacementReset();
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(channel.QueueTableCommand(4, i), 1);  // one cartridge each
    channel.QueueTableCommand(3, 0);  // an empty command
    channel.QueueTableCommand(4, 4);  // past the table: an empty command
    EXPECT_EQ(channel.PendingCommands(), 3u + 4u + 2u);
    CMD_DATA none;
    none.result = 77;
    EXPECT_FALSE(channel.GetReply(none));
    EXPECT_EQ(none.result, 77);  // unchanged
}

TEST_F(CommandChannel, CommandsGoInOrderEachWithItsReply) {
    CRyxCmdChnl channel(1, printer.queue->Name().c_str(), 0x10000005);
    ASSERT_TRUE(channel.Selected());
    ASSERT_GT(channel.OpenChannel(), 0);
    ASSERT_EQ(0, KvEmuClearCommands(Name().c_str()));
    Replies replies;
    replies.want = 2;
    channel.QueueCommand(StatusProbeCommand());  // a start discards what was queued before it
    ASSERT_TRUE(channel.StartBlockingThread(nullptr, &Replies::Callback, &replies));
    EXPECT_FALSE(channel.StartBlockingThread(nullptr, &Replies::Callback, &replies));  // already running
    EXPECT_EQ(channel.PendingCommands(), 0u);
    channel.ReturnCleaningError(2);
    channel.GetCsicCartridgeInfoIA00();
    EXPECT_EQ(channel.PollPeriodMs(), 500u);
    ASSERT_EQ(WaitForSingleObject(replies.event, 20000), WAIT_OBJECT_0);
    channel.EndBlockingThread(true);
    EXPECT_FALSE(channel.Running());
    EXPECT_EQ(Command(Name(), 0), (std::vector<uint8_t>{'c', 'c', 1, 0, 2}));
    EXPECT_EQ(Command(Name(), 1), (std::vector<uint8_t>{'i', 'a', 1, 0, 0}));
    std::lock_guard<std::mutex> hold(replies.lock);
    ASSERT_EQ(replies.seen.size(), 2u);
    EXPECT_EQ(replies.seen[0].first, static_cast<WPARAM>(channel.Handle()));
    channel.CloseChannel();
}

TEST_F(CommandChannel, TheListFormOpensTheChannelAndAnEmptyListSendsNothing) {
    ASSERT_EQ(0, KvEmuClearCommands(Name().c_str()));
    {
        CRyxCmdChnl idle(1, printer.queue->Name().c_str(), 0);
        ASSERT_TRUE(idle.StartBlockingThread(nullptr, nullptr, 0, false));
        idle.QueueCommand(StatusProbeCommand());
        clock.SleepMs(5000);
        idle.EndBlockingThread(true);
        EXPECT_EQ(idle.PendingCommands(), 0u);  // discarded
    }
    EXPECT_EQ(KvEmuCommandCount(Name().c_str()), 0u);
    CRyxCmdChnl channel(1, printer.queue->Name().c_str(), 0);
    const uint32_t kinds[] = {0x4, 0x2000001, 0x10000005, 0};
    ASSERT_TRUE(channel.StartBlockingThread(nullptr, kinds, sizeof(kinds), false));
    channel.QueueCommand(StatusProbeCommand());
    CMD_DATA reply;
    for (int i = 0; i < 2000 && !channel.GetReply(reply); ++i) Sleep(5);
    channel.EndBlockingThread(true);
    EXPECT_EQ(channel.SelectedEntry().dwChannel, 0x10000005u);  // 4 absent, 0x2000001 without command mode
    EXPECT_EQ(reply.command, (std::vector<uint8_t>{'s', 't', 1, 0, 1}));
    EXPECT_EQ(reply.result, static_cast<int32_t>(reply.reply.size()));
    EXPECT_GT(reply.result, 0);
    EXPECT_EQ(Command(Name(), 0), (std::vector<uint8_t>{'s', 't', 1, 0, 1}));
}

TEST_F(CommandChannel, WithoutAChannelTheSendFails) {
    CRyxApiEx ex(1, printer.queue->Name().c_str(), 0);
    std::vector<uint8_t> reply;
    EXPECT_EQ(ex.CommonRyxSend(nullptr, 0, reply), RYXER_NOCHANNEL);
    EXPECT_EQ(ex.GetCsicReplacementReset(reply), RYXER_NOCHANNEL);
    CRyxApiEx2 ex2(1, printer.queue->Name().c_str(), 0x10000005);
    EXPECT_EQ(ex2.CheckPrintServer(), -1);  // not a network channel
}

}  // namespace

namespace {

// A network printer end to end: the list form takes the network channel (kind 4), its D4 mark
// makes it a print server of type 1, the builders then queue their commands wrapped in an SNMP
// GetRequest, and the answer comes back unwrapped from the GetResponse.
TEST_F(CommandChannel, ANetworkPrinterIsServedThroughSnmp) {
    ASSERT_EQ(0, KvEmuClearCommands(Name().c_str()));
    ASSERT_EQ(0, KvEmuSetNetwork(Name().c_str(), KVEMU_NETWORK_D4_LISTED));
    CRyxCmdChnl channel(1, printer.queue->Name().c_str(), 0);
    const uint32_t kinds[] = {0x4, 0x2000001, 0x10000005, 0};
    // The library's available-channel mode: the print-server type is the channel's D4 mark.
    ASSERT_TRUE(channel.StartBlockingThread(nullptr, kinds, sizeof(kinds), true));
    for (int i = 0; i < 2000 && channel.Road() != CommandRoad::D4; ++i) Sleep(5);
    EXPECT_EQ(channel.SelectedEntry().dwChannel, kRyxNetworkChannel);
    ASSERT_EQ(channel.Road(), CommandRoad::D4) << "print server type " << channel.m_nPrintServerType;
    channel.GetCsicCartridgeInfoIA00();
    CMD_DATA reply;
    for (int i = 0; i < 2000 && !channel.GetReply(reply); ++i) Sleep(5);
    channel.EndBlockingThread(true);
    KvEmuSetNetwork(Name().c_str(), 0);
    ASSERT_GT(reply.result, 0);
    const std::string text(reply.reply.begin(), reply.reply.end());
    EXPECT_NE(text.find("ia:00;"), std::string::npos) << text;
    EXPECT_GT(reply.command.size(), 5u) << "the command went out in its packet";
}

}  // namespace

namespace {

// A clock on which no time passes: every sleep and timed wait lasts until its object is signalled
// (a sleep, until the clock is let go), and each entry is counted.
class StoppedClock : public kv::platform::Clock {
public:
    StoppedClock() : m_release(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~StoppedClock() override { CloseHandle(m_release); }
    uint64_t NowMs() override { return 1000; }
    void SleepMs(uint32_t) override {
        ++m_entered;
        ::WaitForSingleObject(m_release, INFINITE);
    }
    DWORD WaitForObject(HANDLE handle, DWORD timeoutMs) override { return WaitForObjects(1, &handle, FALSE, timeoutMs); }
    DWORD WaitForObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD) override {
        ++m_entered;
        std::vector<HANDLE> all(handles, handles + count);
        all.push_back(m_release);
        const DWORD r = ::WaitForMultipleObjects(count + 1, all.data(), waitAll, INFINITE);
        return r == WAIT_OBJECT_0 + count ? WAIT_TIMEOUT : r;
    }
    void Release() { SetEvent(m_release); }
    int Entered() const { return m_entered.load(); }

private:
    HANDLE m_release;
    std::atomic<int> m_entered{0};
};

// Ends the thread of a channel (on a helper thread) and says whether that returned within the
// real-time bound while no time passed; the clock is let go afterwards either way.
bool EndsWithoutTimePassing(StoppedClock& clock, const std::function<void()>& end) {
    std::atomic<bool> ended{false};
    std::thread ender([&] {
        end();
        ended = true;
    });
    const ULONGLONG until = GetTickCount64() + 10000;
    while (!ended && GetTickCount64() < until) Sleep(5);
    const bool prompt = ended.load();
    clock.Release();
    ender.join();
    return prompt;
}

// A window's thread that ends a check's channel or its own polling waits for the channel's
// thread: the end cuts the thread's sleep short instead of waiting out the rest of its period.
TEST(ChannelThreads, AnEndDoesNotWaitOutTheThreadsSleep) {
    stmtest::TestPrinter printer{L"CmdEnd", "KV470RYX.dll", L"KV470RYX.dll"};
    ASSERT_TRUE(printer.queue->Ok());
    {
        StoppedClock clock;
        kv::platform::ScopedClock scoped{clock};
        CRyxCmdChnl channel(1, printer.queue->Name().c_str(), 0);
        ASSERT_TRUE(channel.StartBlockingThread(nullptr, nullptr, 0, false));  // no kinds: it only sleeps
        for (int i = 0; i < 2000 && clock.Entered() == 0; ++i) Sleep(5);
        ASSERT_GT(clock.Entered(), 0) << "the command thread sleeps in the clock";
        EXPECT_TRUE(EndsWithoutTimePassing(clock, [&] { channel.EndBlockingThread(true); })) << "command channel";
        EXPECT_FALSE(channel.Running());
    }
    {
        StoppedClock clock;
        kv::platform::ScopedClock scoped{clock};
        CRyxStatChannel channel(1, printer.queue->Name().c_str());
        ASSERT_TRUE(channel.StartStatusThread(nullptr, nullptr, nullptr));
        for (int i = 0; i < 2000 && clock.Entered() == 0; ++i) Sleep(5);
        ASSERT_GT(clock.Entered(), 0) << "the status thread sleeps in the clock before its read";
        EXPECT_TRUE(EndsWithoutTimePassing(clock, [&] { channel.EndStatusThread(true); })) << "status channel";
        EXPECT_FALSE(channel.Running());
    }
}

}  // namespace
