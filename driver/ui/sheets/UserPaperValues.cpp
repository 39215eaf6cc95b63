#include "driver/ui/sheets/UserPaperValues.h"

#include <algorithm>
#include <cwchar>

namespace kv::driverui {

namespace {
constexpr long long kLargestSize = 10000000;  // display units; far beyond any paper
int Scale(int unit) { return unit == kUnitInch ? 100 : 10; }
}  // namespace

std::wstring FormatDisplaySize(int value, int unit, wchar_t separator) {
    wchar_t text[64];
    const int decimals = unit == kUnitInch ? 2 : 1;
    std::swprintf(text, 64, L"%.*f", decimals, static_cast<double>(value) / Scale(unit));
    std::wstring s(text);
    std::replace(s.begin(), s.end(), L'.', separator);
    return s;
}

bool IsNumericSizeText(const std::wstring& text, wchar_t separator) {
    if (text.empty()) return false;
    int separators = 0;
    for (wchar_t c : text) {
        if (c == separator) ++separators;
        else if (c < L'0' || c > L'9') return false;
    }
    return separators <= 1;
}

int ParseDisplaySize(const std::wstring& text, int unit, wchar_t separator) {
    if (!IsNumericSizeText(text, separator)) return -1;
    // Digits before and after the separator, read exactly (no locale, no exponent).
    double whole = 0, fraction = 0, weight = 0.1;
    bool after = false;
    for (wchar_t c : text) {
        if (c == separator) {
            after = true;
            continue;
        }
        const int digit = c - L'0';
        if (!after) {
            whole = whole * 10 + digit;
            if (whole > kLargestSize) return -1;
        } else {
            fraction += digit * weight;
            weight /= 10;
        }
    }
    return static_cast<int>((whole + fraction) * Scale(unit) + 0.5);
}

std::wstring FilterSizeText(const std::wstring& text, wchar_t separator, bool* removed) {
    std::wstring kept;
    bool separatorSeen = false, dropped = false;
    for (wchar_t c : text) {
        if (c >= L'0' && c <= L'9') {
            kept.push_back(c);
        } else if (c == separator && !separatorSeen) {
            separatorSeen = true;
            kept.push_back(c);
        } else {
            dropped = true;
        }
    }
    if (removed) *removed = dropped;
    return kept;
}

long long ToDisplayUnits(long long v360, int unit) {
    return unit == kUnitInch ? (v360 * 100 + 180) / 360 : (v360 * 254 + 180) / 360;
}

std::vector<int> ParseUserDefineWidths(const std::wstring& value, int unit, int minimum, int maximum, std::size_t maxCount) {
    std::vector<int> kept;
    std::size_t start = 0;
    while (start <= value.size() && kept.size() < maxCount) {
        std::size_t end = value.find(L',', start);
        if (end == std::wstring::npos) end = value.size();
        std::wstring item = value.substr(start, end - start);
        const std::size_t first = item.find_first_not_of(L" \t");
        const std::size_t last = item.find_last_not_of(L" \t");
        item = first == std::wstring::npos ? std::wstring() : item.substr(first, last - first + 1);
        bool integer = !item.empty() && item.size() <= 9;
        for (wchar_t c : item) integer = integer && c >= L'0' && c <= L'9';
        if (integer) {
            const long long v = ToDisplayUnits(std::wcstoll(item.c_str(), nullptr, 10), unit);
            if (v >= minimum && v <= maximum) kept.push_back(static_cast<int>(v));
        }
        start = end + 1;
    }
    std::sort(kept.begin(), kept.end());
    std::vector<int> listed;
    std::vector<std::wstring> texts;
    for (int v : kept) {
        const std::wstring text = FormatDisplaySize(v, unit);
        if (std::find(texts.begin(), texts.end(), text) != texts.end()) continue;
        texts.push_back(text);
        listed.push_back(v);
    }
    return listed;
}

}  // namespace kv::driverui
