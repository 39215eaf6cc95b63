#include "driver/ui/sheets/ValueHelpers.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <limits>
#include <new>
#include <string>

#include "driver/ui/common/SafeString.h"

namespace kv::driverui {

namespace {

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

}  // namespace

wchar_t LocaleDecimalPoint() {
    const std::lconv* conv = std::localeconv();
    if (!conv || !conv->decimal_point || !conv->decimal_point[0]) return L'.';
    return static_cast<wchar_t>(static_cast<unsigned char>(conv->decimal_point[0]));
}

int FormatScaledNumber(std::int32_t value, wchar_t* buffer, std::size_t size, int decimals) {
    std::wstring text;
    if (decimals < 0) {
        const int digits = decimals < -9 ? 9 : -decimals;
        std::int64_t divisor = 1;
        for (int i = 0; i < digits; ++i) divisor *= 10;
        const std::int64_t v = value;
        const std::int64_t magnitude = v < 0 ? -v : v;
        std::wstring fraction = std::to_wstring(magnitude % divisor);
        fraction.insert(0, static_cast<std::size_t>(digits) - fraction.size(), L'0');
        text = (v < 0 ? L"-" : L"") + std::to_wstring(magnitude / divisor) + LocaleDecimalPoint() + fraction;
    } else {
        std::int64_t v = value;
        for (int i = 0; i < decimals && i < 9; ++i) v *= 10;
        text = std::to_wstring(v);
    }
    return SafeStrCopyW(buffer, size, text.c_str());
}

int ParseScaledNumber(const wchar_t* text, std::int32_t* value, int decimals) {
    if (!text || !value) return 0;
    // Sign, digits, at most one decimal point, digits: nothing else is a number here.
    const wchar_t point = LocaleDecimalPoint();
    std::size_t i = 0;
    while (text[i] == L' ' || text[i] == L'\t') ++i;
    bool negative = false;
    if (text[i] == L'+' || text[i] == L'-') negative = text[i++] == L'-';
    long double number = 0;
    bool any = false;
    for (; IsDigit(text[i]); ++i, any = true) number = number * 10 + (text[i] - L'0');
    if (text[i] == point || text[i] == L'.') {
        long double scale = 1;
        for (++i; IsDigit(text[i]); ++i, any = true) {
            scale /= 10;
            number += (text[i] - L'0') * scale;
        }
    }
    if (!any) return 0;
    if (negative) number = -number;
    number *= std::pow(10.0L, decimals);
    number += 0.5L;
    constexpr long double kMax = std::numeric_limits<std::int32_t>::max();
    constexpr long double kMin = std::numeric_limits<std::int32_t>::min();
    if (!(number < kMax)) *value = std::numeric_limits<std::int32_t>::max();  // also infinity
    else if (!(number > kMin)) *value = std::numeric_limits<std::int32_t>::min();
    else *value = static_cast<std::int32_t>(std::trunc(number));
    return 1;
}

int IsValidDecimalText(const wchar_t* text) {
    if (!text || !text[0]) return 0;
    const wchar_t point = LocaleDecimalPoint();
    int points = 0;
    for (std::size_t i = 0; i < kValueTextSize && text[i]; ++i) {
        if (IsDigit(text[i])) continue;
        if (text[i] != point || ++points > 1) return 0;
    }
    return 1;
}

int RemoveInvalidDecimalChars(wchar_t* text) {
    if (!text) return 0;
    const wchar_t point = LocaleDecimalPoint();
    bool seenPoint = false, removed = false;
    std::size_t read = 0, write = 0;
    for (; read < kValueTextSize && text[read]; ++read) {
        const wchar_t c = text[read];
        if (IsDigit(c) || (c == point && !seenPoint)) {
            seenPoint = seenPoint || c == point;
            text[write++] = c;
        } else {
            removed = true;
        }
    }
    if (removed) {  // the text past the examined part moves left with the rest
        while (text[read]) text[write++] = text[read++];
        text[write] = 0;
    }
    return removed && text[0] != 0 ? 1 : 0;
}

int CIntList::Append(std::int32_t value) {
    try {
        m_items.push_back(value);
        return 1;
    } catch (const std::bad_alloc&) {
        m_items.clear();
        return 0;
    }
}

int CIntList::InsertAt(std::int32_t value, std::size_t index) {
    if (m_items.empty()) return Append(value);
    if (index >= m_items.size()) return 0;  // inserts before an existing item only
    try {
        m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(index), value);
        return 1;
    } catch (const std::bad_alloc&) {
        m_items.clear();
        return 0;
    }
}

}  // namespace kv::driverui
