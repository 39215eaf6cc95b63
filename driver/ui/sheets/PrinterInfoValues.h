// The values of the printer-information dialog: the two timer kinds (power off and sleep) with
// their choices from the driver-information file and a stored value placed among them, the
// printer-ID text check, record, states and the controls each state enables, and the setting
// sheet's byte stream with the buffer its raw job is written through. Plain C++.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::driverui {

// One row per timer kind (0 power off, 1 sleep).
struct TimerKind {
    int list, setButton, label;
    int unknownText, sendingText;
    int textBase, divisor;
    int registryItem;  // 267 AUTO_OFF_TIME, 268 SLEEP_TIME
    const char16_t* section;
    const char16_t* defaultKey;
    const char16_t* choicesKey;
};
const TimerKind& TimerKindOf(int kind);

struct TimerChoice {
    std::uint16_t textId;  // base + value / divisor
    std::int32_t value;
};

// The choices key's value: a "," is appended and each item between commas becomes a choice (its
// leading decimal integer, 0 for none), empty items skipped. None for an empty text.
std::vector<TimerChoice> ParseTimerChoices(std::u16string_view text, const TimerKind& kind);
// The default key's value fails the group when it is empty or "-".
bool IsUsableTimerDefault(std::u16string_view text);

// A stored value among the choices (ascending): at or above the last, the last; between two,
// the nearer, the lower on a tie; below the first, the value itself, which is not written back.
struct PlacedTimer {
    std::int32_t value;
    bool writeBack;
};
PlacedTimer PlaceTimerValue(std::int32_t stored, const std::vector<TimerChoice>& choices);

// The printer-ID text: not empty, digits only, below 256.
bool IsValidPrinterIdText(std::u16string_view text);
// The 8-byte ID record: 1, the ID, six zeros.
std::array<std::uint8_t, 8> PrinterIdRecord(std::uint8_t id);

// The printer-ID state after a status read: reader mode 2 gives 1, another non-zero mode gives 2
// unless the state is 3 already, mode 0 keeps the state.
int NextPrinterIdState(int state, int readerMode);
// Timer 3 waits for the status reader to set its mode: the first look follows 5 ms after the
// dialog opens; each look that finds no mode waits longer than the one before (1 ms, then twice
// the last wait, at most kReaderMaxWaitMs), and once kReaderDeadlineMs have passed since the
// dialog started waiting there is no further look (0).
constexpr std::uint32_t kReaderFirstWaitMs = 5;
constexpr std::uint32_t kReaderMaxWaitMs = 500;
constexpr std::uint64_t kReaderDeadlineMs = 60000;
std::uint32_t NextReaderWaitMs(std::uint32_t lastWaitMs, std::uint64_t waitedMs);
struct PrinterIdControls {
    int stateText;  // 6358, 6351 or 6350
    bool idEdit, sheetButton, ok;
};
PrinterIdControls PrinterIdControlsFor(int state);

// The setting sheet: the quiet lead-in (model capability 32), the time stamp and job end (model
// flag 0x2000) at the local time given, the printer-ID line (the ID supported).
struct SettingSheetOptions {
    bool leadIn = false;
    bool timeStamp = false;
    bool printerId = false;
    std::uint16_t year = 0;
    std::uint8_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
std::vector<std::uint8_t> BuildSettingSheetStream(const SettingSheetOptions& options);

// The raw job's buffer: bytes are collected in 2048; a write that would overflow it flushes the
// buffer first and hands whole 2048-byte blocks of the write straight to the sink, keeping the
// rest. The sink returns false on failure, which the buffer keeps (Failed) and ends its writing.
class RawJobBuffer {
public:
    static constexpr std::size_t kBlock = 2048;
    using Sink = std::function<bool(const std::uint8_t* data, std::size_t size)>;
    explicit RawJobBuffer(Sink sink) : m_sink(std::move(sink)) {}
    bool Write(const std::uint8_t* data, std::size_t size);
    bool Flush();
    bool Failed() const { return m_failed; }

private:
    bool Send(const std::uint8_t* data, std::size_t size);
    Sink m_sink;
    std::array<std::uint8_t, kBlock> m_buffer{};
    std::size_t m_used = 0;
    bool m_failed = false;
};

}  // namespace kv::driverui
