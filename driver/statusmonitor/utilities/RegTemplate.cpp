#include "driver/statusmonitor/utilities/RegTemplate.h"

#include <cwchar>
#include <cwctype>
#include <fstream>
#include <iterator>

#ifdef _WIN32
#include <cstdio>
#endif

namespace {

bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f'; }

std::wstring Trim(const std::wstring& text) {
    size_t first = 0, last = text.size();
    while (first < last && IsSpace(text[first])) ++first;
    while (last > first && IsSpace(text[last - 1])) --last;
    return text.substr(first, last - first);
}

std::wstring Upper(std::wstring text) {
    for (wchar_t& c : text)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    return text;
}

bool SameNoCase(const std::wstring& a, const std::wstring& b) { return Upper(a) == Upper(b); }

std::wstring Text(const CStmString& s) { return std::wstring(s.c_str(), s.GetLength()); }

// The end of a field that starts at `at`: past a quoted run to the next comma, or the next comma.
// npos when a quoted field has no closing quote.
size_t FieldEnd(const std::wstring& value, size_t at, bool& quoted) {
    // A quoted field may follow the comma's blank ("DRV, \"a,b\""): its commas are text.
    size_t start = at;
    while (start < value.size() && (value[start] == L' ' || value[start] == L'\t')) ++start;
    quoted = start < value.size() && value[start] == L'"';
    // Only a closed quote after the blank makes the field quoted (an open one reads as before).
    if (quoted && start > at && value.find(L'"', start + 1) == std::wstring::npos) quoted = false;
    if (quoted) {
        const size_t close = value.find(L'"', start + 1);
        if (close == std::wstring::npos) return std::wstring::npos;
        const size_t comma = value.find(L',', close + 1);
        return comma == std::wstring::npos ? value.size() : comma;
    }
    const size_t comma = value.find(L',', at);
    return comma == std::wstring::npos ? value.size() : comma;
}

// A number as the template gives it: base 16 after 0x, else base 10; stops at the first
// character that is no digit of the base (no digits: 0); wraps to 32 bits.
int32_t Number(const std::wstring& text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) negative = text[i++] == L'-';
    uint32_t value = 0;
    if (i + 1 < text.size() && text[i] == L'0' && (text[i + 1] == L'x' || text[i + 1] == L'X')) {
        for (i += 2; i < text.size(); ++i) {
            const wchar_t c = text[i];
            int d = c >= L'0' && c <= L'9' ? c - L'0' : c >= L'a' && c <= L'f' ? c - L'a' + 10 : c >= L'A' && c <= L'F' ? c - L'A' + 10 : -1;
            if (d < 0) break;
            value = value * 16u + static_cast<uint32_t>(d);
        }
    } else {
        for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) value = value * 10u + static_cast<uint32_t>(text[i] - L'0');
    }
    return static_cast<int32_t>(negative ? 0u - value : value);
}

}  // namespace

void CTextFile::SetText(const uint8_t* data, size_t size) {
    m_text.assign(size + 1, 0);
    for (size_t i = 0; i < size; ++i) m_text[i] = static_cast<wchar_t>(data[i]);
    m_pos = 0;
}

bool CTextFile::Load(const wchar_t* path) {
    m_text.assign(1, 0);
    m_pos = 0;
    if (path == nullptr) return false;
#ifdef _WIN32
    std::ifstream in(path, std::ios::binary);
#else
    std::string narrow;
    for (const wchar_t* p = path; *p; ++p) narrow += static_cast<char>(*p);
    std::ifstream in(narrow, std::ios::binary);
#endif
    if (!in) return false;
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty() || in.bad()) return false;
    SetText(bytes.data(), bytes.size());
    return true;
}

bool CTextFile::ReadLine(CStmString& out) {
    while (m_pos + 1 < m_text.size() && m_text[m_pos] != 0) {
        std::wstring line;
        bool comment = false;
        while (m_pos + 1 < m_text.size() && m_text[m_pos] != 0) {
            const wchar_t c = m_text[m_pos++];
            if (c == L'\n') break;
            if (c == L';') comment = true;
            if (!comment) line.push_back(c);
        }
        line = Trim(line);
        if (!line.empty()) {
            out = line.c_str();
            return true;
        }
    }
    return false;
}

bool CTextFile::FindSection(const wchar_t* name) {
    m_pos = 0;
    const std::wstring header = Upper(std::wstring(L"[") + (name ? name : L"") + L"]");
    CStmString line;
    while (ReadLine(line))
        if (Upper(Text(line)) == header) return true;
    return false;
}

bool CTextFile::FindKey(const wchar_t* key, CStmString& value) {
    const std::wstring wanted = Upper(key ? key : L"");
    CStmString line;
    while (ReadLine(line)) {
        const std::wstring text = Text(line);
        if (text.front() == L'[' && text.back() == L']') return false;
        const size_t eq = text.find(L'=');
        if (eq == std::wstring::npos) continue;
        const std::wstring k = Trim(text.substr(0, eq)), v = Trim(text.substr(eq + 1));
        if (k.empty() || v.empty()) continue;
        if (Upper(k) == wanted) {
            value = v.c_str();
            return true;
        }
    }
    return false;
}

CStmString CTextFile::GetField(const CStmString& valueIn, int n) {
    const std::wstring value = Text(valueIn);
    size_t at = 0;
    bool quoted = false;
    for (int skip = 0; skip < n; ++skip) {
        const size_t end = FieldEnd(value, at, quoted);
        if (end == std::wstring::npos || end >= value.size()) return CStmString();
        at = end + 1;
    }
    const size_t end = FieldEnd(value, at, quoted);
    if (end == std::wstring::npos) return CStmString();
    std::wstring field = value.substr(at, end - at);
    for (size_t pos = field.find(L"\"\""); pos != std::wstring::npos; pos = field.find(L"\"\"", pos + 1)) field.erase(pos, 1);
    return CStmString(field.c_str());
}

CStmString CTextFile::Unquote(const CStmString& textIn) {
    const std::wstring text = Text(textIn);
    if (text.size() >= 2 && text.front() == L'"' && text.back() == L'"') return CStmString(text.substr(1, text.size() - 2).c_str());
    return CStmString();
}

int CTextFile::GetValueType(const CStmString& valueIn) {
    const std::wstring value = Text(valueIn), upper = Upper(value);
    if (upper.find(L"DRIVERDIR") != std::wstring::npos || upper.find(L"SYSTEMDIR") != std::wstring::npos) return 1;
    if (value.size() >= 2 && value.front() == L'"' && value.back() == L'"') return 1;
    return 4;
}

bool CRegTemplate::MatchOsTag(const CStmString& tagIn, const CRegTemplateEnvironment& e) {
    const std::wstring tag = Upper(Text(tagIn));
    const bool nt = e.platformId == 2;
    if (tag.empty() || tag == L"ALL") return true;
    if (tag == L"WIN9X") return e.platformId == 1;
    if (tag == L"WINNT") return nt;
    if (tag == L"WINNT40") return nt && e.majorVersion == 4;
    if (tag == L"WIN2000") return nt && e.majorVersion >= 5;
    if (tag == L"WIN2KLATER") return nt && (e.majorVersion > 5 || (e.majorVersion == 5 && e.minorVersion >= 1));
    if (tag == L"BUILD64") return e.build64;
    if (tag == L"BUILD32") return !e.build64;
    return false;
}

CStmString CRegTemplate::ExpandPathMacro(const CStmString& valueIn, const CRegTemplateEnvironment& e) {
    const std::wstring value = Text(valueIn), upper = Upper(value);
    if (upper == L"DRIVERDIR") return CStmString(e.driverDirectory.c_str());
    if (upper == L"SYSTEMDIR") return CStmString(e.systemDirectory.c_str());
    for (const auto& macro : {std::pair<const wchar_t*, const std::wstring*>{L"DRIVERDIR", &e.driverDirectory},
                              {L"SYSTEMDIR", &e.systemDirectory}}) {
        const size_t at = value.find(macro.first);  // the macro in upper case only
        if (at == std::wstring::npos) continue;
        const std::wstring rest = value.substr(at + 9);
        if (rest.empty() || rest[0] != L'+') return CStmString();
        const std::wstring quoted = rest.substr(1);
        if (quoted.size() < 2 || quoted.front() != L'"' || quoted.back() != L'"') return CStmString();
        return CStmString((*macro.second + Trim(quoted.substr(1, quoted.size() - 2))).c_str());
    }
    return CTextFile::Unquote(valueIn);
}

bool CRegTemplate::ReadPathSection(CTextFile& file) {
    m_paths.clear();
    if (!file.FindSection(L"Install")) return false;
    CStmString value;
    static const std::wstring kRoot = L"HKEY_LOCAL_MACHINE\\";
    while (file.FindKey(L"REGPATH", value)) {
        const std::wstring tag = Trim(Text(CTextFile::GetField(value, 0)));
        const std::wstring path = Text(CTextFile::Unquote(CStmString(Trim(Text(CTextFile::GetField(value, 1))).c_str())));
        const size_t at = path.find(kRoot);
        if (at == std::wstring::npos) continue;
        const std::wstring key = path.substr(at + kRoot.size());
        if (tag.empty() || key.empty()) continue;
        m_paths.push_back({CStmString(tag.c_str()), CStmString(key.c_str())});
    }
    return !m_paths.empty();
}

bool CRegTemplate::ReadEnterSection(CTextFile& file, const CRegTemplateEnvironment& e) {
    m_entries.clear();
    if (e.driverDirectory.empty()) return false;
    if (!file.FindSection(L"Install")) return false;
    CStmString value;
    bool lastAccepted = false;
    while (file.FindKey(L"REGENTER", value)) {
        CRegEnterEntry entry;
        entry.strTag = Trim(Text(CTextFile::GetField(value, 0))).c_str();
        const CStmString name = CTextFile::Unquote(CStmString(Trim(Text(CTextFile::GetField(value, 1))).c_str()));
        const CStmString raw(Trim(Text(CTextFile::GetField(value, 2))).c_str());
        if (entry.strTag.IsEmpty() || name.IsEmpty() || raw.IsEmpty()) continue;
        entry.strValueName = name;
        entry.nType = CTextFile::GetValueType(raw);
        if (entry.nType == 1) {
            entry.strValue = ExpandPathMacro(raw, e);
            if (entry.strValue.IsEmpty()) continue;
        } else {
            entry.nValue = Number(Text(raw));
        }
        bool applies = true, anyTag = false;
        for (int n = 3;; ++n) {
            const CStmString tag(Trim(Text(CTextFile::GetField(value, n))).c_str());
            if (tag.IsEmpty()) break;
            if (!anyTag) applies = false;
            anyTag = true;
            applies = applies || MatchOsTag(tag, e);
        }
        if (!applies) continue;
        // A line for the same value right after an accepted one replaces it (its OS variant).
        if (lastAccepted && !m_entries.empty() && Text(m_entries.back().strTag) == Text(entry.strTag) &&
            Text(m_entries.back().strValueName) == Text(entry.strValueName))
            m_entries.pop_back();
        m_entries.push_back(entry);
        lastAccepted = true;
    }
    return !m_entries.empty();
}

bool CRegTemplate::Parse(CTextFile& file, const CRegTemplateEnvironment& environment) {
    m_entries.clear();
    if (!ReadPathSection(file) || !ReadEnterSection(file, environment)) {
        m_paths.clear();
        m_entries.clear();
        return false;
    }
    return true;
}

const CRegEnterEntry* CRegTemplate::Find(const wchar_t* keyPath, const wchar_t* valueName) const {
    if (keyPath == nullptr || valueName == nullptr) return nullptr;
    const CRegPathEntry* path = nullptr;
    for (const auto& p : m_paths)
        if (SameNoCase(Text(p.strKeyPath), keyPath)) {
            path = &p;
            break;
        }
    if (path == nullptr) return nullptr;
    for (const auto& entry : m_entries)
        if (SameNoCase(Text(entry.strTag), Text(path->strTag)) && SameNoCase(Text(entry.strValueName), valueName)) return &entry;
    return nullptr;
}

CStmString CRegTemplate::GetString(const wchar_t* keyPath, const wchar_t* valueName) const {
    const CRegEnterEntry* entry = Find(keyPath, valueName);
    return entry != nullptr && entry->nType == 1 ? entry->strValue : CStmString();
}

int32_t CRegTemplate::GetDWORD(const wchar_t* keyPath, const wchar_t* valueName) const {
    const CRegEnterEntry* entry = Find(keyPath, valueName);
    return entry != nullptr && entry->nType == 4 ? entry->nValue : -1;
}
