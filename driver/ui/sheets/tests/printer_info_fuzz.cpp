// Fuzzes the printer-information dialog's values: the timer choices of a driver-information
// text (each choice's text id follows its value, a stored value lands on the nearest choice or
// stays below the first), the printer-ID text check against its number, and the raw job's
// buffer (what reaches the sink is what was written, in blocks the buffer allows).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/ui/sheets/PrinterInfoValues.h"

using namespace kv::driverui;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) return 0;
    const TimerKind& kind = TimerKindOf(data[0] & 1);
    std::int32_t stored = 0;
    for (int i = 1; i < 5; ++i) stored = static_cast<std::int32_t>((static_cast<std::uint32_t>(stored) << 8) | data[i]);
    std::u16string text;
    for (std::size_t i = 5; i < size; ++i) text.push_back(static_cast<char16_t>(data[i]));

    const std::vector<TimerChoice> choices = ParseTimerChoices(text, kind);
    if (choices.size() > static_cast<std::size_t>(std::count(text.begin(), text.end(), u',')) + 1) __builtin_trap();
    for (const TimerChoice& c : choices)
        if (c.textId != static_cast<std::uint16_t>((static_cast<long long>(kind.textBase) + c.value / kind.divisor) & 0xFFFF)) __builtin_trap();
    const PlacedTimer placed = PlaceTimerValue(stored, choices);
    if (!choices.empty()) {
        std::int32_t low = choices[0].value;
        for (const TimerChoice& c : choices) low = std::min(low, c.value);
        if (placed.writeBack) {
            // A choice, and none nearer to the stored value (on a tie the lower one).
            if (std::none_of(choices.begin(), choices.end(), [&](const TimerChoice& c) { return c.value == placed.value; })) __builtin_trap();
            const long long distance = std::llabs(static_cast<long long>(placed.value) - stored);
            for (const TimerChoice& c : choices) {
                const long long d = std::llabs(static_cast<long long>(c.value) - stored);
                if (d < distance || (d == distance && c.value < placed.value)) __builtin_trap();
            }
        } else if (placed.value != stored || stored >= low) {
            __builtin_trap();
        }
    }

    // The ID check agrees with reading the text as a number.
    std::u16string id(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(text.size(), 6)));
    bool digits = !id.empty();
    long value = 0;
    for (char16_t c : id) {
        if (c < u'0' || c > u'9') digits = false;
        else value = value * 10 + (c - u'0');
    }
    if (IsValidPrinterIdText(id) != (digits && value < 256)) __builtin_trap();

    // Writes of the sizes the bytes give, through the buffer.
    std::vector<std::uint8_t> out;
    bool blocksOk = true;
    RawJobBuffer buffer([&](const std::uint8_t* d, std::size_t n) {
        if (n == 0) blocksOk = false;
        out.insert(out.end(), d, d + n);
        return true;
    });
    std::vector<std::uint8_t> in;
    for (std::size_t i = 5; i < size && i < 21; ++i) {  // at most 16 writes of up to 2295 bytes
        std::vector<std::uint8_t> chunk(static_cast<std::size_t>(data[i]) * 9, data[i]);
        in.insert(in.end(), chunk.begin(), chunk.end());
        if (!buffer.Write(chunk.data(), chunk.size())) __builtin_trap();
    }
    if (!buffer.Flush() || !blocksOk || out != in) __builtin_trap();
    return 0;
}
