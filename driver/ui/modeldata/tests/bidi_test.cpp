// The printer-status object over the stored reply: when it starts the status reader, what it
// writes for it, and when it reads the stored reply instead.
#include <gtest/gtest.h>

#include <cstring>

#include "driver/ui/modeldata/CBidi.h"
#include "driver/ui/modeldata/tests/ModelFixture.h"

namespace kv::modeldata::test {
namespace {

const Text kKey = u"SOFTWARE\\Norda\\PRINTER\\KV470\\KV470";

class StoredStatus : public ::testing::Test {
protected:
    void SetUp() override { InstallDataSet(host, "TAV470.INI", {"TAV470.DAT"}); }
    void Put(const char16_t* value, RegType type, std::vector<std::uint8_t> bytes) {
        host.registry[{int(RegRoot::LocalMachine), 1, kKey, value}] = {type, bytes};
    }
    void SetState(std::uint32_t state) { Put(u"RYX_FLAG", RegType::Binary, {std::uint8_t(state), 0, 0, 0}); }
    void SetTime(std::uint16_t hour, std::uint16_t minute) {
        const std::uint16_t t[8] = {2026, 12, 6, 19, hour, minute, 0, 0};
        std::vector<std::uint8_t> bytes(16);
        for (int i = 0; i < 8; ++i) StoreU16(&bytes[2 * i], t[i]);
        Put(u"RYX_TIME", RegType::Binary, bytes);
    }
    void SetReply(const std::string& reply) { Put(u"RYX_STATUS", RegType::Binary, std::vector<std::uint8_t>(reply.begin(), reply.end())); }
    void ClearState() {
        for (int view : {1, 2}) host.registry.erase({int(RegRoot::LocalMachine), view, kKey, u"RYX_FLAG"});
    }
    std::uint32_t State(int view) {
        auto it = host.registry.find({int(RegRoot::LocalMachine), view, kKey, u"RYX_FLAG"});
        return it == host.registry.end() ? 0xFFFFFFFFu : LoadU32(it->second.second.data());
    }
    MemoryModelHost host;  // local time 2026-12-19 10:58
};

TEST_F(StoredStatus, NoStateStartsTheReaderWithItsArgumentFile) {
    CBidi bidi(host, kDriver, kPrinter, nullptr);
    EXPECT_EQ(bidi.UpdateStatus(), 1);
    ASSERT_EQ(host.started.size(), 1u);
    EXPECT_TRUE(host.started[0] == u"C:\\drv\\Tavbsr.exe /FU \"C:\\temp\\eik0.tmp\"");
    const auto& file = host.files[u"C:\\temp\\eik0.tmp"];
    const Text expected = u"/BSR /P \"KV470\" /RP \"SOFTWARE\\Norda\\PRINTER\\KV470\\KV470\"";
    ASSERT_EQ(file.size(), expected.size() * 2) << "UTF-16, no terminator, no byte-order mark";
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(LoadU16(&file[2 * i]), expected[i]);
    EXPECT_EQ(State(1), 0u);
    EXPECT_EQ(State(2), 0u) << "both views";
}

TEST_F(StoredStatus, AFreshStoredReplyIsRead) {
    SetState(2);
    SetTime(10, 57);
    SetReply("@BDC ST\r\nST:04;IQ:5000;\f");
    CBidi bidi(host, kDriver, kPrinter, nullptr);
    EXPECT_EQ(bidi.UpdateStatus(), 0);
    EXPECT_TRUE(host.started.empty());
    ASSERT_TRUE(bidi.Fields().inkLevels.present);
    EXPECT_EQ(bidi.Fields().inkLevels.value[0], 80);
}

TEST_F(StoredStatus, RunningFailedAndStaleStates) {
    struct Case { std::uint32_t state; std::uint16_t hour, minute; int result; bool starts; };
    const Case cases[] = {
        {0, 10, 57, 1, false},  // the reader still runs
        {1, 10, 57, 1, true},   // it failed: again
        {2, 10, 55, 1, true},   // three minutes old
        {0, 9, 58, 1, true},
    };
    for (const Case& c : cases) {
        MemoryModelHost h = host;
        h.registry[{int(RegRoot::LocalMachine), 1, kKey, u"RYX_FLAG"}] = {RegType::Binary, {std::uint8_t(c.state), 0, 0, 0}};
        std::vector<std::uint8_t> time(16);
        const std::uint16_t t[8] = {2026, 12, 6, 19, c.hour, c.minute, 0, 0};
        for (int i = 0; i < 8; ++i) StoreU16(&time[2 * i], t[i]);
        h.registry[{int(RegRoot::LocalMachine), 1, kKey, u"RYX_TIME"}] = {RegType::Binary, time};
        CBidi bidi(h, kDriver, kPrinter, nullptr);
        EXPECT_EQ(bidi.UpdateStatus(), c.result) << c.state << " at " << c.hour << ":" << c.minute;
        EXPECT_EQ(h.started.size(), c.starts ? 1u : 0u) << c.state << " at " << c.hour << ":" << c.minute;
    }
}

TEST_F(StoredStatus, AReaderThatCannotStart) {
    host.programsStart = false;
    CBidi bidi(host, kDriver, kPrinter, nullptr);
    EXPECT_EQ(bidi.UpdateStatus(), 2);
    EXPECT_EQ(State(1), 1u);
    EXPECT_EQ(State(2), 1u);
    EXPECT_EQ(host.files.count(u"C:\\temp\\eik0.tmp"), 0u) << "the argument file is deleted";
}

TEST_F(StoredStatus, StatusMonitorFiles) {
    struct Case { int answer; std::uint32_t value48; int result; };
    const Case cases[] = {{-1, 1, -1}, {0, 1, 1}, {2, 1, 2}, {5, 1, 3}, {5, 0, 4}};
    for (const Case& c : cases) {
        host.statusInfo.answer = c.answer;
        host.statusInfo.value48 = c.value48;
        CBidi bidi(host, kDriver, kPrinter, nullptr);
        Text path;
        EXPECT_EQ(bidi.GetStatusMonitorFile(6, path), c.result) << c.answer << "/" << c.value48;
        if (c.result >= 2) {
            EXPECT_TRUE(path == u"C:\\drv\\Tellvane.dll");
        }
    }
}

TEST_F(StoredStatus, RawInkFieldAndByteLists) {
    SetState(2);
    SetTime(10, 58);
    const std::string reply = std::string("@BDC ST2\r\n") + std::string("\x0c\x00\x01\x01\x04\x0f\x04\x03\x00\x01\x32\x15\x01\x07", 14);
    SetReply(reply);
    CBidi bidi(host, kDriver, kPrinter, nullptr);
    ASSERT_EQ(bidi.UpdateStatus(), 0);
    std::uint32_t size = 0;
    ASSERT_EQ(bidi.GetInkInfoField(nullptr, &size), 1);
    EXPECT_EQ(size, 6u);
    std::uint8_t list[8];
    ASSERT_EQ(bidi.GetField15Bytes(list, 8), 1);
    EXPECT_EQ(list[0], 1);
    EXPECT_EQ(list[1], 7);
    EXPECT_EQ(bidi.GetBinStatBytes(list, 8), 0);
}

// The status reader's mode as the printer-information dialog reads it: the stored state, -1 when
// there is none or it is too short to be one; starting the reader sets 0, a reader that cannot
// start 1.
TEST_F(StoredStatus, TheStatusReadersMode) {
    const struct {
        const char* what;
        std::vector<std::uint8_t> stored;  // empty: no value
        int mode;
    } cases[] = {{"never ran", {}, -1},
                 {"started", {0, 0, 0, 0}, 0},
                 {"failed", {1, 0, 0, 0}, 1},
                 {"stored", {2, 0, 0, 0}, 2},
                 {"another value", {7, 1, 0, 0}, 0x107},
                 {"too short", {2, 0}, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClearState();
        if (!c.stored.empty()) Put(u"RYX_FLAG", RegType::Binary, c.stored);
        CBidi bidi(host, kDriver, kPrinter, nullptr);
        EXPECT_EQ(bidi.GetBsrMode(), c.mode);
    }
    ClearState();
    CBidi bidi(host, kDriver, kPrinter, nullptr);
    ASSERT_EQ(bidi.UpdateStatus(), 1);
    EXPECT_EQ(bidi.GetBsrMode(), 0) << "the reader was started";
    host.programsStart = false;
    ASSERT_EQ(bidi.UpdateStatus(), 2);
    EXPECT_EQ(bidi.GetBsrMode(), 1) << "the reader could not start";
}

// The printer-ID field (0x1B) of a stored binary reply as the 8-byte record the driver keeps: its
// count byte, then its bytes, the rest zero; a reply without it gives 0 and a zero record, and a
// longer list keeps its count with the bytes that fit.
TEST_F(StoredStatus, ThePrinterIdFieldAsItsRecord) {
    const struct {
        const char* what;
        std::string fields;  // after the status field
        int result;
        std::uint8_t record[8];
    } cases[] = {{"ID 42", std::string("\x1b\x01\x2a", 3), 1, {1, 42, 0, 0, 0, 0, 0, 0}},
                 {"ID 255", std::string("\x1b\x01\xff", 3), 1, {1, 255, 0, 0, 0, 0, 0, 0}},
                 {"two zero bytes", std::string("\x1b\x02\x00\x00", 4), 1, {2, 0, 0, 0, 0, 0, 0, 0}},
                 {"nine bytes", std::string("\x1b\x09\x01\x02\x03\x04\x05\x06\x07\x08\x09", 11), 1, {9, 1, 2, 3, 4, 5, 6, 7}},
                 {"none", std::string(), 0, {0, 0, 0, 0, 0, 0, 0, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetState(2);
        SetTime(10, 58);
        std::string body = std::string("\x01\x01\x04", 3) + c.fields;
        std::string reply = std::string("@BDC ST2\r\n");
        reply += static_cast<char>(body.size() & 0xFF);
        reply += static_cast<char>(body.size() >> 8);
        SetReply(reply + body);
        CBidi bidi(host, kDriver, kPrinter, nullptr);
        ASSERT_EQ(bidi.UpdateStatus(), 0);
        std::uint8_t record[8];
        std::memset(record, 0xEE, sizeof record);
        EXPECT_EQ(bidi.GetBinStatBytes(record, sizeof record), c.result);
        EXPECT_EQ(std::vector<std::uint8_t>(record, record + 8), std::vector<std::uint8_t>(c.record, c.record + 8));
    }
}

// The live reply of the status module, and the same reply stored by the status reader: both roads
// give the same fields.
TEST_F(StoredStatus, LiveAndStoredRepliesGiveTheSameFields) {
    const std::string reply = std::string("@BDC ST2\r\n") +
                              std::string("\x11\x00\x01\x01\x04\x04\x01\x10\x0f\x05\x04\x00\x05\x00\x50\x06\x02\x01\x00", 19);
    const InkLayoutBlock layout{0, 4, 1, 0, 0};
    auto& live = host.liveStatus[u"C:\\drv\\Tellvane.dll"];
    live.reply.assign(reply.begin(), reply.end());
    live.length = static_cast<int>(reply.size());
    CBidi fromModule(host, kDriver, kPrinter, &layout);
    ASSERT_EQ(fromModule.GetPrinterStatus(), live.length);
    ASSERT_EQ(host.liveCalls.size(), 1u);
    EXPECT_TRUE(host.liveCalls[0] == u"C:\\drv\\Tellvane.dll|KV470") << "the module that kind 6 names";
    EXPECT_TRUE(fromModule.UsedNewerStatusCalls());
    EXPECT_EQ(fromModule.GenuineCheck(), 2);

    SetState(2);
    SetTime(10, 58);
    SetReply(reply);
    CBidi fromStore(host, kDriver, kPrinter, &layout);
    ASSERT_EQ(fromStore.UpdateStatus(), 0);
    const StatusFields& a = fromModule.Fields();
    const StatusFields& b = fromStore.Fields();
    ASSERT_TRUE(a.status.present && b.status.present);
    EXPECT_EQ(a.status.value, b.status.value);
    EXPECT_EQ(a.warnings.value, b.warnings.value);
    EXPECT_EQ(a.inkLevels.value, b.inkLevels.value);
    EXPECT_EQ(a.inkStates.value, b.inkStates.value);
    EXPECT_EQ(a.inkCodes.value, b.inkCodes.value);
    EXPECT_EQ(a.paperPath.value, b.paperPath.value);
    ASSERT_EQ(a.inkLevels.value.size(), 4u);
    EXPECT_EQ(a.inkLevels.value[0], 80);
    EXPECT_EQ(fromModule.GetInkErrorFlags(0), fromStore.GetInkErrorFlags(0));
}

TEST_F(StoredStatus, LiveStatusFailures) {
    struct Case { int infoAnswer; int length; int result; std::size_t calls; };
    const Case cases[] = {
        {-1, 20, 0, 0},  // the information module fails
        {2, 20, 0, 0},   // it answers 2: no status module to load
        {3, 0, 0, 1},    // the module has no reply
        {3, -5, 0, 1},   // it fails
    };
    for (const Case& c : cases) {
        MemoryModelHost h = host;
        h.statusInfo.answer = c.infoAnswer;
        auto& live = h.liveStatus[u"C:\\drv\\Tellvane.dll"];
        live.reply.assign(20, 'x');
        live.length = c.length;
        CBidi bidi(h, kDriver, kPrinter, nullptr);
        EXPECT_EQ(bidi.GetPrinterStatus(), c.result) << c.infoAnswer << "/" << c.length;
        EXPECT_EQ(h.liveCalls.size(), c.calls) << c.infoAnswer << "/" << c.length;
        EXPECT_FALSE(bidi.Fields().status.present);
    }
}

}  // namespace
}  // namespace kv::modeldata::test
