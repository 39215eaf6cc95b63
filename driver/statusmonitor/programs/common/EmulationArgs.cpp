#include "driver/statusmonitor/programs/common/EmulationArgs.h"

namespace {

// The quoted value starting at the first quote from pos; false without both quotes or when it
// is too long.
bool Quoted(const std::wstring& s, size_t& pos, std::wstring& value) {
    const size_t open = s.find(L'"', pos);
    if (open == std::wstring::npos) return false;
    const size_t close = s.find(L'"', open + 1);
    if (close == std::wstring::npos || close - open - 1 > 259) return false;
    value = s.substr(open + 1, close - open - 1);
    pos = close + 1;
    return true;
}

bool BareFileName(const std::wstring& name) {
    return !name.empty() && name.find_first_of(L"\\/:") == std::wstring::npos && name.find(L"..") == std::wstring::npos;
}

}  // namespace

bool ParseEmulationArgs(const std::wstring& s, EmulationArgs& out) {
    out = EmulationArgs{};
    size_t star = s.find(L'*');
    while (star != std::wstring::npos && star + 1 < s.size() && s[star + 1] != L'P' && s[star + 1] != L'A' && s[star + 1] != L'F')
        star = s.find(L'*', star + 1);
    if (star == std::wstring::npos || star + 1 >= s.size()) return false;
    out.form = static_cast<char>(s[star + 1]);
    size_t pos = star + 2;
    if (out.form == 'P') {
        if (!Quoted(s, pos, out.printer) || out.printer.empty()) return false;
        const size_t a = s.find(L"*A", pos);
        if (a != std::wstring::npos) {
            pos = a + 2;
            if (!Quoted(s, pos, out.module)) return false;
        }
        return true;
    }
    if (out.form == 'A' && !Quoted(s, pos, out.module)) return false;
    if (!Quoted(s, pos, out.paramFile) || !BareFileName(out.paramFile)) return false;
    const size_t next = s.find(L'*', pos);
    if (next == std::wstring::npos) return false;
    if (next + 1 < s.size() && s[next + 1] == L'T') {
        pos = next + 2;
        if (!Quoted(s, pos, out.separator) || out.separator.size() > 1) return false;
    }
    return true;
}

bool SplitEmulationKey(const std::wstring& text, const std::wstring& separator, std::wstring& key, std::wstring& commaName) {
    if (separator.empty()) return false;
    const size_t open = text.find(L'"');
    if (open == std::wstring::npos) return false;
    const size_t sep = text.find(separator, open + 1);
    if (sep == std::wstring::npos) return false;
    const size_t close = text.find(L'"', sep + 1);
    if (close == std::wstring::npos) return false;
    commaName = text.substr(sep + 1, close - sep - 1);
    key = text.substr(open + 1, sep - open - 1) + commaName;
    return sep > open + 1 && !commaName.empty();
}

std::wstring CommaForm(const std::wstring& printer) {
    std::wstring out = printer;
    for (wchar_t& c : out)
        if (c == L'\\') c = L',';
    return out;
}

std::wstring EmulationKeyText(const std::wstring& driver, const std::wstring& printer) {
    return L"\"SOFTWARE\\Norda\\PRINTER\\" + driver + L"\\@" + CommaForm(printer) + L"\"";
}
