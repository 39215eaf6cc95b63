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

int StmNextOption(const wchar_t* text, size_t size, StmOptionCursor& cursor, std::wstring& key, std::wstring& value) {
    if (text == nullptr || cursor.done) return None(key, value);
    // Every way out without an option ends the walk for good.
    auto end = [&] {
        cursor.done = true;
        return None(key, value);
    };
    size_t i = cursor.pos;
    while (i < size) {
        const wchar_t c = text[i];
        if (c == L'"') {
            cursor.quoted = !cursor.quoted;
            ++i;
            continue;
        }
        if (c != L'/' || cursor.quoted) {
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
            if (length > kStmOptionValueMax || stop >= size || text[stop] != L'"') return end();
            const size_t begin = stop + 1;
            key.assign(text + i + 1, keyLength);
            if (begin + length > size) {
                // The option is found with an empty value; the walk ends after it.
                value.clear();
                cursor.done = true;
                return 0;
            }
            value.assign(text + begin, length);
            i = begin + length;
            if (i < size && text[i] == L'"') ++i;  // the closing quote opens no quoted section
            cursor.pos = i;
            return static_cast<int>(value.size());
        }
        size_t valueBegin = stop, valueEnd = stop;
        bool closed = false;
        if (stop < size && text[stop] == L'"') {
            valueBegin = valueEnd = stop + 1;
            while (valueEnd < size && text[valueEnd] != L'"' && text[valueEnd] != L'\n') ++valueEnd;
            closed = valueEnd < size && text[valueEnd] == L'"';
        }
        if (valueEnd - valueBegin > kStmOptionValueMax) return end();
        key.assign(text + i + 1, keyLength);
        value.assign(text + valueBegin, valueEnd - valueBegin);
        cursor.pos = closed ? valueEnd + 1 : valueEnd;
        return static_cast<int>(value.size());
    }
    cursor.pos = size;
    return end();
}

int StmGetOption(const wchar_t* text, size_t size, int n, std::wstring& key, std::wstring& value) {
    if (text == nullptr || n < 0) return None(key, value);
    StmOptionCursor cursor;
    for (int count = 0;; ++count) {
        const int length = StmNextOption(text, size, cursor, key, value);
        if (length < 0 || count == n) return length;
    }
}
