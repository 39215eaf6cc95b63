#include "driver/statusmonitor/interface/DateText.h"

#include <cwchar>

namespace {

uint16_t Number(const wchar_t* text) {
    long v = 0;
    bool negative = false;
    while (*text == L' ') ++text;
    if (*text == L'-' || *text == L'+') negative = *text++ == L'-';
    for (; *text >= L'0' && *text <= L'9'; ++text) {
        v = v * 10 + (*text - L'0');
        if (v > 0xFFFF) v = 0xFFFF;
    }
    return static_cast<uint16_t>(negative ? 0 : v);
}

}  // namespace

void ParseDateText(const wchar_t* text, StmDate& out) {
    out = StmDate{};
    if (text == nullptr) return;
    out.year = Number(text);
    const wchar_t* first = std::wcschr(text, L',');
    if (first == nullptr) return;
    out.month = Number(first + 1);
    const wchar_t* second = std::wcschr(first + 1, L',');
    if (second == nullptr) return;
    out.day = Number(second + 1);
}
