// The timer commands as bytes: set commands and their ranges, the setting job's rows, the
// queries of both channels and the reading of the printer's replies.
#include "driver/ui/system/TimerCommands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::driversystem {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Returns only the bytes the command uses, or an empty vector when the builder refuses. The array
// starts uninitialised, so the loop over its tail shows that the builder itself zeroes what it
// leaves unused.
Bytes SetCommand(unsigned kind, unsigned minutes) {
    std::uint8_t buffer[kTimerCommandBuffer];
    std::size_t length = 99;
    if (!BuildTimerSetCommand(kind, minutes, buffer, &length)) return {};
    for (std::size_t i = length; i < kTimerCommandBuffer; ++i) EXPECT_EQ(0, buffer[i]) << i;
    return Bytes(buffer, buffer + length);
}

TEST(TimerCommands, SetCommandsCarryTheValueOrFFFF) {
    struct Case {
        unsigned kind, minutes;
        std::uint8_t low, high;
    };
    // Kind 0 carries minutes and kind 1 seconds, both low byte first: 300 minutes is 0x012C, so 2C
    // 01, while 60 minutes of kind 1 is 3600 seconds, 0x0E10, so 10 0E. Zero, and a value just
    // past the limit (751 or 721), still builds a command, with FF FF as its value.
    const Case cases[] = {
        {0, 0, 0xFF, 0xFF},   {0, 1, 0x01, 0x00},   {0, 300, 0x2C, 0x01}, {0, 750, 0xEE, 0x02},
        {0, 751, 0xFF, 0xFF}, {1, 0, 0xFF, 0xFF},   {1, 1, 0x3C, 0x00},   {1, 60, 0x10, 0x0E},
        {1, 720, 0xC0, 0xA8}, {1, 721, 0xFF, 0xFF},
    };
    for (const Case& c : cases) {
        const Bytes got = SetCommand(c.kind, c.minutes);
        // The two bytes after the letters count what follows them, low byte first: 4 for OT (two
        // fixed bytes and the value), 7 for EX (five and the value).
        const Bytes want = c.kind == 0 ? Bytes{'O', 'T', 0x04, 0x00, 0x00, 0x01, c.low, c.high}
                                       : Bytes{'E', 'X', 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x34, c.low, c.high};
        EXPECT_EQ(want, got) << c.kind << " " << c.minutes;
    }
    // Another kind builds nothing and leaves the buffer zero.
    std::uint8_t buffer[kTimerCommandBuffer];
    // Starts non-zero so that the check below proves a refusal resets the length as well as the
    // buffer.
    std::size_t length = 5;
    EXPECT_FALSE(BuildTimerSetCommand(2, 10, buffer, &length));
    EXPECT_EQ(0u, length);
    EXPECT_EQ(Bytes(kTimerCommandBuffer, 0), Bytes(buffer, buffer + kTimerCommandBuffer));
}

// The channel changes only the case of the two letters. Against the set commands, the first byte
// after the count is 1 instead of 0 and the value is absent, so the counts drop by two, to 2 and
// 5.
TEST(TimerCommands, QueriesOfBothChannels) {
    std::uint8_t buffer[kTimerCommandBuffer];
    std::size_t length = 0;
    ASSERT_TRUE(BuildTimerQueryCommand(0, TimerChannel::kRemote, buffer, &length));
    EXPECT_EQ((Bytes{'O', 'T', 0x02, 0x00, 0x01, 0x01}), Bytes(buffer, buffer + length));
    ASSERT_TRUE(BuildTimerQueryCommand(0, TimerChannel::kPacket, buffer, &length));
    EXPECT_EQ((Bytes{'o', 't', 0x02, 0x00, 0x01, 0x01}), Bytes(buffer, buffer + length));
    ASSERT_TRUE(BuildTimerQueryCommand(1, TimerChannel::kRemote, buffer, &length));
    EXPECT_EQ((Bytes{'E', 'X', 0x05, 0x00, 0x01, 0x00, 0x00, 0x00, 0x34}), Bytes(buffer, buffer + length));
    ASSERT_TRUE(BuildTimerQueryCommand(1, TimerChannel::kPacket, buffer, &length));
    EXPECT_EQ((Bytes{'e', 'x', 0x05, 0x00, 0x01, 0x00, 0x00, 0x00, 0x34}), Bytes(buffer, buffer + length));
    EXPECT_FALSE(BuildTimerQueryCommand(7, TimerChannel::kPacket, buffer, &length));
}

TEST(TimerCommands, SettingJobRowsAreTheJobsBytes) {
    const Bytes command = SetCommand(0, 300);
    const auto rows = BuildSettingJobRows(command.data(), command.size());
    // Fatal on a wrong count, because rows[0] and rows[1] are indexed below.
    ASSERT_EQ(6u, rows.size());
    Bytes job;
    for (const auto& row : rows) job.insert(job.end(), row.begin(), row.end());
    // Each piece gives its length explicitly, since the literals hold zero bytes at which a plain
    // string constructor would stop. The fourth piece is the set command itself, unchanged,
    // between LD and SV.
    const std::string text = std::string("\0\0\0\x1B\x01@QTL 1284.4\n@QTL     \n", 27) +
                             std::string("\x1B(R\x08\0\0REMOTE1", 13) + std::string("LD\0\0", 4) +
                             std::string("OT\x04\0\0\x01\x2C\x01", 8) + std::string("SV\0\0", 4) +
                             std::string("\x1B\0\0\0", 4);
    EXPECT_EQ(Bytes(text.begin(), text.end()), job);
    EXPECT_EQ(27u, rows[0].size());
    EXPECT_EQ(13u, rows[1].size());
}

// Minutes start at -1, a value no case expects, so a refused reply passes only if the parser
// stores 0 itself.
int Parse(unsigned kind, TimerChannel channel, const std::string& reply, bool* ok) {
    int minutes = -1;
    *ok = ParseTimerReply(kind, channel, reinterpret_cast<const std::uint8_t*>(reply.data()), reply.size(), &minutes);
    return minutes;
}

TEST(TimerCommands, RepliesGiveMinutes) {
    const std::string h = "@BDC PS\r\n";
    struct Case {
        unsigned kind;
        TimerChannel channel;
        std::string reply;
        bool ok;
        int minutes;
    };
    // The last four digits are the value, low byte first: 2C01 is 0x012C, 300 minutes, and 100E is
    // 0x0E10, 3600 seconds or 60 minutes. The closing semicolon and form feed may be missing. FFFF
    // is a successful reading of 0, so only the returned flag tells it from a refusal, which also
    // gives 0.
    const Case cases[] = {
        {0, TimerChannel::kPacket, h + "ot:012C01;\f", true, 300},
        {0, TimerChannel::kPacket, h + "ot:012C01", true, 300},
        {1, TimerChannel::kRemote, h + "EX:00000034:100E", true, 60},
        {1, TimerChannel::kPacket, h + "ex:00000034:C0A8;", true, 720},
        {0, TimerChannel::kPacket, h + "ot:01FFFF", true, 0},
        {1, TimerChannel::kPacket, h + "ex:00000034:FFFF", true, 0},
        {0, TimerChannel::kPacket, h + "ot:01EF02", false, 0},           // 751 minutes
        {1, TimerChannel::kPacket, h + "ex:00000034:C1A8", false, 0},    // 43201 seconds
        {0, TimerChannel::kRemote, h + "ot:012C01", false, 0},           // the other channel's prefix
        {1, TimerChannel::kPacket, h + "ot:012C01", false, 0},           // the other kind's prefix
        {0, TimerChannel::kPacket, h + "ot:012C0", false, 0},            // three digits
        {0, TimerChannel::kPacket, h + "ot:01ZZ01", false, 0},           // not hexadecimal
        {0, TimerChannel::kPacket, "@BDC ST\r\not:012C01", false, 0},    // another header
        {0, TimerChannel::kPacket, h, false, 0},
        {0, TimerChannel::kPacket, "", false, 0},
        {2, TimerChannel::kPacket, h + "ot:012C01", false, 0},
    };
    for (const Case& c : cases) {
        bool ok = false;
        const int minutes = Parse(c.kind, c.channel, c.reply, &ok);
        EXPECT_EQ(c.ok, ok) << c.reply;
        EXPECT_EQ(c.minutes, minutes) << c.reply;
    }
}

}  // namespace
}  // namespace kv::driversystem
