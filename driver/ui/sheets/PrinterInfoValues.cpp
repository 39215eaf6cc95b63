#include "driver/ui/sheets/PrinterInfoValues.h"

#include <algorithm>
#include <cstring>

namespace kv::driverui {

const TimerKind& TimerKindOf(int kind) {
    static const TimerKind kinds[2] = {
        {6753, 6754, 6752, 6780, 6781, 6800, 30, 267, u"PowerOffInfo", u"Def", u"TimeVal"},
        {6768, 6769, 6767, 6782, 6781, 6825, 1, 268, u"SleepInfo", u"Sleep_Def", u"Sleep_TimeVal"},
    };
    return kinds[kind == 1 ? 1 : 0];
}

namespace {

// The leading decimal integer of an item (an optional sign, then digits), 0 without one; held
// within 32 bits.
std::int32_t LeadingInteger(std::u16string_view item) {
    std::size_t i = 0;
    while (i < item.size() && (item[i] == u' ' || item[i] == u'\t')) ++i;
    bool negative = false;
    if (i < item.size() && (item[i] == u'-' || item[i] == u'+')) negative = item[i++] == u'-';
    long long v = 0;
    for (; i < item.size() && item[i] >= u'0' && item[i] <= u'9'; ++i) {
        v = v * 10 + (item[i] - u'0');
        if (v > 0x7FFFFFFF) {
            v = 0x7FFFFFFF;
            break;
        }
    }
    return static_cast<std::int32_t>(negative ? -v : v);
}

}  // namespace

std::vector<TimerChoice> ParseTimerChoices(std::u16string_view text, const TimerKind& kind) {
    std::vector<TimerChoice> choices;
    if (text.empty()) return choices;
    std::u16string list(text);
    list += u',';
    std::size_t start = 0;
    for (std::size_t comma = list.find(u','); comma != std::u16string::npos; comma = list.find(u',', start)) {
        const std::u16string_view item(list.data() + start, comma - start);
        start = comma + 1;
        if (item.empty()) continue;
        const std::int32_t value = LeadingInteger(item);
        // The 16-bit text id, summed wide: a value near the 32-bit limit must not overflow.
        const long long textId = static_cast<long long>(kind.textBase) + value / kind.divisor;
        choices.push_back(TimerChoice{static_cast<std::uint16_t>(textId & 0xFFFF), value});
    }
    return choices;
}

bool IsUsableTimerDefault(std::u16string_view text) { return !text.empty() && text != u"-"; }

PlacedTimer PlaceTimerValue(std::int32_t stored, const std::vector<TimerChoice>& choices) {
    if (choices.empty()) return {stored, false};
    std::vector<std::int32_t> values;
    for (const TimerChoice& c : choices) values.push_back(c.value);
    std::sort(values.begin(), values.end());
    if (stored >= values.back()) return {values.back(), true};
    if (stored < values.front()) return {stored, false};
    const auto upper = std::upper_bound(values.begin(), values.end(), stored);  // the first above
    const std::int32_t high = *upper, low = *(upper - 1);
    const long long below = static_cast<long long>(stored) - low, above = static_cast<long long>(high) - stored;
    return {above < below ? high : low, true};
}

bool IsValidPrinterIdText(std::u16string_view text) {
    if (text.empty()) return false;
    int value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') return false;
        value = value * 10 + (c - u'0');
        if (value >= 256) return false;
    }
    return true;
}

std::array<std::uint8_t, 8> PrinterIdRecord(std::uint8_t id) { return {1, id, 0, 0, 0, 0, 0, 0}; }

int NextPrinterIdState(int state, int readerMode) {
    if (readerMode == 2) return 1;
    if (readerMode != 0 && state != 3) return 2;
    return state;
}

std::uint32_t NextReaderWaitMs(std::uint32_t lastWaitMs, std::uint64_t waitedMs) {
    if (waitedMs >= kReaderDeadlineMs) return 0;
    if (lastWaitMs == 0 || lastWaitMs == kReaderFirstWaitMs) return 1;  // the first look after the opening one
    return std::min<std::uint32_t>(lastWaitMs * 2, kReaderMaxWaitMs);
}

PrinterIdControls PrinterIdControlsFor(int state) {
    switch (state) {
        case 1: return {6351, false, false, true};
        case 2: return {6350, false, true, true};
        case 3: return {6350, true, true, true};
        default: return {6358, false, false, false};
    }
}

std::vector<std::uint8_t> BuildSettingSheetStream(const SettingSheetOptions& o) {
    std::vector<std::uint8_t> s;
    const auto bytes = [&](std::initializer_list<int> list) {
        for (int b : list) s.push_back(static_cast<std::uint8_t>(b));
    };
    const auto text = [&](const char* t) { s.insert(s.end(), t, t + std::strlen(t)); };
    const auto remote = [&] {
        bytes({0x1B, 0x28, 0x52, 0x08, 0x00, 0x00});
        text("REMOTE1");
    };
    if (o.leadIn) {
        bytes({0x00, 0x00, 0x00, 0x1B, 0x01});
        text("@QTL 1284.4");
        bytes({0x0A});
        text("@QTL     ");
        bytes({0x0A});
    }
    bytes({0x1B, 0x40, 0x1B, 0x40});
    text("Printer ID");
    bytes({0x0D, 0x0A, 0x00});
    remote();
    if (o.timeStamp) {
        text("TI");
        bytes({0x08, 0x00, 0x00, o.year >> 8, o.year & 0xFF, o.month, o.day, o.hour, o.minute, o.second});
    }
    if (o.printerId) {
        text("AI");
        bytes({0x03, 0x00, 0x00, 0x00, 0x02});
    }
    bytes({0x1B, 0x00, 0x00, 0x00});
    bytes({0x0C});
    bytes({0x1B, 0x40, 0x1B, 0x40});
    remote();
    text("LD");
    bytes({0x00, 0x00});
    if (o.timeStamp) {
        text("JE");
        bytes({0x01, 0x00, 0x00});
    }
    bytes({0x1B, 0x00, 0x00, 0x00});
    return s;
}

bool RawJobBuffer::Send(const std::uint8_t* data, std::size_t size) {
    if (m_failed) return false;
    if (size == 0) return true;
    if (!m_sink || !m_sink(data, size)) m_failed = true;
    return !m_failed;
}

bool RawJobBuffer::Write(const std::uint8_t* data, std::size_t size) {
    if (m_failed) return false;
    if (size == 0) return true;
    if (data == nullptr) return false;
    if (m_used + size <= kBlock) {
        std::memcpy(m_buffer.data() + m_used, data, size);
        m_used += size;
        return true;
    }
    if (!Flush()) return false;
    const std::size_t whole = size / kBlock * kBlock;
    if (!Send(data, whole)) return false;
    std::memcpy(m_buffer.data(), data + whole, size - whole);
    m_used = size - whole;
    return true;
}

bool RawJobBuffer::Flush() {
    const bool sent = Send(m_buffer.data(), m_used);
    m_used = 0;
    return sent;
}

}  // namespace kv::driverui
