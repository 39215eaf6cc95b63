#include "driver/statusmonitor/programs/common/OptionScanner.h"

#include <algorithm>

namespace {

bool IsKeyEnd(wchar_t c) {
    return (c >= L'0' && c <= L'9') || c == L'"' || c == L'/' || c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

wchar_t Lower(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

int None(std::wstring& key, std::wstring& value) {
    key.clear();
    value.clear();
    return -1;
}

}  // namespace

bool StmKeyIs(const std::wstring& key, const wchar_t* name) {
    size_t i = 0;
    for (; name[i] != 0; ++i)
        if (i >= key.size() || Lower(key[i]) != Lower(name[i])) return false;
    return i == key.size();
}

int StmGetOption(const wchar_t* text, size_t size, int n, std::wstring& key, std::wstring& value) {
    if (text == nullptr || n < 0) return None(key, value);
    bool quoted = false;
    int count = 0;
    size_t i = 0;
    while (i < size) {
        const wchar_t c = text[i];
        if (c == L'"') {
            quoted = !quoted;
            ++i;
            continue;
        }
        if (c != L'/' || quoted) {
            ++i;
            continue;
        }
        size_t keyEnd = i + 1;
        while (keyEnd < size && !IsKeyEnd(text[keyEnd])) ++keyEnd;
        const size_t keyLength = std::min(keyEnd - (i + 1), kStmOptionKeyMax);
        // Up to the value's quote, the next option or the line's end; digits give the length.
        size_t stop = keyEnd;
        bool hasLength = false;
        size_t length = 0;
        for (; stop < size && text[stop] != L'"' && text[stop] != L'/' && text[stop] != L'\n'; ++stop) {
            if (text[stop] < L'0' || text[stop] > L'9') continue;
            hasLength = true;
            length = std::min<size_t>(length * 10 + static_cast<size_t>(text[stop] - L'0'), kStmOptionValueMax + 1);
        }
        if (hasLength) {
            if (length > kStmOptionValueMax || stop >= size || text[stop] != L'"') return None(key, value);
            const size_t begin = stop + 1;
            const bool fits = begin + length <= size;
            if (count == n) {
                key.assign(text + i + 1, keyLength);
                if (fits) value.assign(text + begin, length);
                else value.clear();
                return static_cast<int>(value.size());
            }
            if (!fits) return None(key, value);
            i = begin + length;
            if (i < size && text[i] == L'"') ++i;  // the closing quote opens no quoted section
        } else {
            size_t valueBegin = stop, valueEnd = stop;
            bool closed = false;
            if (stop < size && text[stop] == L'"') {
                valueBegin = valueEnd = stop + 1;
                while (valueEnd < size && text[valueEnd] != L'"' && text[valueEnd] != L'\n') ++valueEnd;
                closed = valueEnd < size && text[valueEnd] == L'"';
            }
            if (valueEnd - valueBegin > kStmOptionValueMax) return None(key, value);
            if (count == n) {
                key.assign(text + i + 1, keyLength);
                value.assign(text + valueBegin, valueEnd - valueBegin);
                return static_cast<int>(value.size());
            }
            i = closed ? valueEnd + 1 : valueEnd;
        }
        ++count;
    }
    return None(key, value);
}
