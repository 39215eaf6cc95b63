// The printer's power-off and sleep timers as bytes: the remote-mode set commands, the raw
// setting job that carries one, the query commands of both channels and the parsing of the
// printer's "@BDC PS" replies. Plain C++ (every build); CRemoteCmd sends and asks with them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv::driversystem {

// 0: power-off timer, 1: sleep timer.
enum TimerKind : unsigned { kTimerPowerOff = 0, kTimerSleep = 1 };
// The status module's channels: the remote-command channel and the packet (IEEE 1284.4) channel.
enum class TimerChannel { kRemote, kPacket };

inline constexpr std::size_t kTimerCommandBuffer = 260;
inline constexpr char kTimerReplyHeader[] = "@BDC PS\r\n";
inline constexpr std::size_t kTimerReplyHeaderSize = 9;

// The set command of a kind with the caller's value (minutes) in a zero-filled 260-byte buffer;
// a value outside the kind's range (power off 1-750, sleep 1-720) is sent as FF FF, a sleep
// value as seconds. False for another kind: the buffer stays zero. *length is the command's size.
bool BuildTimerSetCommand(unsigned kind, unsigned minutes, std::uint8_t* buffer, std::size_t* length);

// The query command of a kind on a channel; false for another kind.
bool BuildTimerQueryCommand(unsigned kind, TimerChannel channel, std::uint8_t* buffer, std::size_t* length);

// The rows of the raw setting job around a set command, in the order they are written: the exit
// from packet mode, entering remote mode, "LD", the command, "SV", leaving remote mode.
std::vector<std::vector<std::uint8_t>> BuildSettingJobRows(const std::uint8_t* command, std::size_t length);

// Reads a printer's reply to a query of the kind on the channel: the header, the kind's reply
// prefix and four hexadecimal digits (low byte, high byte). True with the value in minutes
// ("FFFF" gives 0); false for a short, foreign or malformed reply or a value out of range
// (power off above 750 minutes, sleep above 43200 seconds).
bool ParseTimerReply(unsigned kind, TimerChannel channel, const std::uint8_t* reply, std::size_t size, int* minutes);

}  // namespace kv::driversystem
