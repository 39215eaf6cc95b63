#include "driver/ui/system/TimerCommands.h"

#include <cstring>

namespace kv::driversystem {

namespace {

struct TimerRow {
    std::uint8_t set[11];
    std::size_t setLength;
    std::size_t valueOffset;
    std::uint8_t remoteQuery[9];
    std::uint8_t packetQuery[9];
    std::size_t queryLength;
    const char* remotePrefix;
    const char* packetPrefix;
    unsigned maxMinutes;
    unsigned secondsPerUnit;  // 1: the printer keeps minutes, 60: seconds
};

const TimerRow kRows[2] = {
    {{'O', 'T', 0x04, 0x00, 0x00, 0x01, 0x00, 0x00}, 8, 6,
     {'O', 'T', 0x02, 0x00, 0x01, 0x01}, {'o', 't', 0x02, 0x00, 0x01, 0x01}, 6, "OT:01", "ot:01", 750, 1},
    {{'E', 'X', 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x34, 0x00, 0x00}, 11, 9,
     {'E', 'X', 0x05, 0x00, 0x01, 0x00, 0x00, 0x00, 0x34}, {'e', 'x', 0x05, 0x00, 0x01, 0x00, 0x00, 0x00, 0x34}, 9,
     "EX:00000034:", "ex:00000034:", 720, 60},
};

int HexDigit(std::uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

bool BuildTimerSetCommand(unsigned kind, unsigned minutes, std::uint8_t* buffer, std::size_t* length) {
    std::memset(buffer, 0, kTimerCommandBuffer);
    *length = 0;
    if (kind > kTimerSleep) return false;
    const TimerRow& row = kRows[kind];
    std::memcpy(buffer, row.set, row.setLength);
    unsigned value = 0xFFFF;
    if (minutes >= 1 && minutes <= row.maxMinutes) value = minutes * row.secondsPerUnit;
    buffer[row.valueOffset] = static_cast<std::uint8_t>(value & 0xFF);
    buffer[row.valueOffset + 1] = static_cast<std::uint8_t>(value >> 8);
    *length = row.setLength;
    return true;
}

bool BuildTimerQueryCommand(unsigned kind, TimerChannel channel, std::uint8_t* buffer, std::size_t* length) {
    std::memset(buffer, 0, kTimerCommandBuffer);
    *length = 0;
    if (kind > kTimerSleep) return false;
    const TimerRow& row = kRows[kind];
    std::memcpy(buffer, channel == TimerChannel::kRemote ? row.remoteQuery : row.packetQuery, row.queryLength);
    *length = row.queryLength;
    return true;
}

std::vector<std::vector<std::uint8_t>> BuildSettingJobRows(const std::uint8_t* command, std::size_t length) {
    static const char kExit[] = "@QTL 1284.4\n@QTL     \n";
    std::vector<std::uint8_t> exit = {0x00, 0x00, 0x00, 0x1B, 0x01};
    exit.insert(exit.end(), kExit, kExit + sizeof kExit - 1);
    return {
        exit,
        {0x1B, 0x28, 0x52, 0x08, 0x00, 0x00, 'R', 'E', 'M', 'O', 'T', 'E', '1'},
        {'L', 'D', 0x00, 0x00},
        std::vector<std::uint8_t>(command, command + length),
        {'S', 'V', 0x00, 0x00},
        {0x1B, 0x00, 0x00, 0x00},
    };
}

bool ParseTimerReply(unsigned kind, TimerChannel channel, const std::uint8_t* reply, std::size_t size, int* minutes) {
    *minutes = 0;
    if (kind > kTimerSleep || reply == nullptr) return false;
    const TimerRow& row = kRows[kind];
    const char* prefix = channel == TimerChannel::kRemote ? row.remotePrefix : row.packetPrefix;
    const std::size_t prefixLength = std::strlen(prefix);
    if (size < prefixLength + kTimerReplyHeaderSize ||
        std::memcmp(reply, kTimerReplyHeader, kTimerReplyHeaderSize) != 0) {
        return false;
    }
    const std::uint8_t* text = reply + kTimerReplyHeaderSize;
    const std::size_t textSize = size - kTimerReplyHeaderSize;
    if (std::memcmp(text, prefix, prefixLength) != 0 || textSize - prefixLength < 4) return false;
    const std::uint8_t* d = text + prefixLength;
    // The digits give the low byte first: reorder them into high byte, low byte.
    const std::uint8_t ordered[4] = {d[2], d[3], d[0], d[1]};
    unsigned value = 0;
    for (std::uint8_t c : ordered) {
        const int digit = HexDigit(c);
        if (digit < 0) return false;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    if (value == 0xFFFF) return true;
    if (value > row.maxMinutes * row.secondsPerUnit) return false;
    *minutes = static_cast<int>(value / row.secondsPerUnit);
    return true;
}

}  // namespace kv::driversystem
