#include "driver/ui/modeldata/tests/MemoryModelHost.h"

namespace kv::modeldata::test {

namespace {

Text Trim(const Text& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == u' ' || s[a] == u'\t' || s[a] == u'\r')) ++a;
    while (b > a && (s[b - 1] == u' ' || s[b - 1] == u'\t' || s[b - 1] == u'\r')) --b;
    return s.substr(a, b - a);
}

bool EqualNoCase(const Text& a, const Text& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'a' && x <= u'z') x = char16_t(x - 32);
        if (y >= u'a' && y <= u'z') y = char16_t(y - 32);
        if (x != y) return false;
    }
    return true;
}

}  // namespace

// The profile file as the system reads it: ASCII or UTF-8 text, "[section]" lines and
// "key=value" lines, names compared without regard to case, surrounding blanks and one pair of
// quotes removed from values.
bool MemoryModelHost::ReadProfileString(const Text& file, const Text& section, const Text& key, Text& value) {
    auto it = files.find(file);
    if (it == files.end() || key.empty()) return false;
    Text text;
    for (std::uint8_t b : it->second) text.push_back(char16_t(b));
    Text current;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find(u'\n', pos);
        if (end == Text::npos) end = text.size();
        const Text line = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line[0] == u';') continue;
        if (line[0] == u'[') {
            const auto close = line.find(u']');
            current = close == Text::npos ? Text() : line.substr(1, close - 1);
            continue;
        }
        if (!EqualNoCase(current, section)) continue;
        const auto eq = line.find(u'=');
        if (eq == Text::npos || !EqualNoCase(Trim(line.substr(0, eq)), key)) continue;
        Text v = Trim(line.substr(eq + 1));
        if (v.size() >= 2 && v.front() == u'"' && v.back() == u'"') v = v.substr(1, v.size() - 2);
        value = v;
        return true;
    }
    return false;
}

}  // namespace kv::modeldata::test
