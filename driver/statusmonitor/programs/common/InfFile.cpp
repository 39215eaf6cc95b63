#include "driver/statusmonitor/programs/common/InfFile.h"

#ifdef _WIN32
#include "platform/files.h"
#include "platform/handles.h"

#include <windows.h>
#endif

#include <cctype>
#include <cstring>
#include <cwctype>

namespace {

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

CStmStringA Trim(const CStmStringA& s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// The text as 8-bit characters (the files are ASCII; other characters become '?').
CStmStringA Narrow(const wchar_t* text) {
    CStmStringA out;
    for (const wchar_t* p = text != nullptr ? text : L""; *p != 0; ++p)
        out.push_back(static_cast<unsigned>(*p) < 128 ? static_cast<char>(*p) : '?');
    return out;
}

CStmString Wide(const CStmStringA& text) {
    std::wstring w;
    for (char c : text) w.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    return CStmString(w.c_str());
}

}  // namespace

#ifdef _WIN32
bool CInfFile::Open(const wchar_t* path, const wchar_t* section) {
    auto& files = kv::platform::CurrentFiles();
    kv::platform::UniqueHandle file(
        files.CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE || file.get() == nullptr) {
        Trace("CInfFile::Open() error CreateFile\n");
        return false;
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0 || size.QuadPart > 64 * 1024 * 1024) {
        Trace("CInfFile::Open() error GetFileSize\n");
        return false;
    }
    m_buffer.clear();
    std::vector<uint8_t> bytes(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    if (!bytes.empty() && !::ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) {
        Trace("CInfFile::Open() error ReadFile\n");
        return false;
    }
    if (read != bytes.size()) {
        Trace("CInfFile::Open() error file size\n");
        return false;
    }
    return OpenText(bytes.data(), bytes.size(), section);
}
#endif

bool CInfFile::OpenText(const uint8_t* data, size_t size, const wchar_t* section) {
    m_buffer.assign(data, data + size);
    m_buffer.push_back(0);
    m_cursor = m_sectionStart = 0;
    const std::wstring search = section != nullptr && *section != 0 ? L"[" + std::wstring(section) + L"]" : L"[";
    if (!StartPositioning(search.c_str(), 0)) {
        Trace("CInfFile::Open() error StartPositioning\n");
        m_buffer.clear();
        return false;
    }
    Trace("CInfFile::Open() success\n");
    return true;
}

bool CInfFile::StartPositioning(const wchar_t* textWide, int mode) {
    if (!HasBuffer()) {
        Trace("CInfFile::StartPositioning() error buffer\n");
        return false;
    }
    const CStmStringA text = Narrow(textWide);
    const size_t end = std::strlen(m_buffer.data());  // a cut section ends at its 0 byte
    for (;;) {
        const char* lf = m_cursor < end ? static_cast<const char*>(std::memchr(m_buffer.data() + m_cursor, '\n', end - m_cursor)) : nullptr;
        if (lf == nullptr) {
            Trace("CInfFile::StartPositioning() error 2\n");
            return false;
        }
        const size_t lineStart = m_cursor, next = static_cast<size_t>(lf - m_buffer.data()) + 1;
        const CStmStringA line = Trim(CStmStringA(m_buffer.data() + lineStart, next - lineStart));
        if (!line.empty() && line[0] != ';') {
            CStmStringA key;
            if (line[0] == '[') key = text == "[" ? "[" : line;
            else key = Trim(line.substr(0, line.find('=')));
            if (!key.empty() && text.compare(0, key.size(), key) == 0) {
                Trace("CInfFile::StartPositioning() found data\n");
                if (mode == 0) {
                    m_sectionStart = m_cursor = next;
                    char* bracket = std::strchr(m_buffer.data() + next, '[');
                    if (bracket != nullptr) *bracket = 0;
                } else {
                    m_cursor = lineStart;
                }
                return true;
            }
        }
        m_cursor = next;
    }
}

void CInfFile::ClearValues() {
    for (CStmString& v : m_values) v.Empty();
}

void CInfFile::ParseValues() {
    const size_t end = std::strlen(m_buffer.data());
    for (int i = 0; i < kInfValues && m_cursor < end && m_buffer[m_cursor] != '\n'; ++i) {
        CStmStringA value;
        bool quoted = false;
        while (m_cursor < end && m_buffer[m_cursor] != '\r') {
            const char c = m_buffer[m_cursor];
            if (c == '"') quoted = !quoted;
            else if (c == ',' && !quoted) break;
            value.push_back(c);
            ++m_cursor;
        }
        m_values[i] = Wide(Trim(value));
        if (m_cursor >= end) return;
        ++m_cursor;  // past the comma or CR
    }
    // Past the rest of the line (values beyond the eighth) and its LF.
    while (m_cursor < end && m_buffer[m_cursor] != '\n') ++m_cursor;
    if (m_cursor < end) ++m_cursor;
}

bool CInfFile::Read(const wchar_t* key) {
    if (!HasBuffer()) return false;
    ClearValues();
    m_cursor = m_sectionStart;
    if (!StartPositioning(key, 1)) return false;
    const size_t end = std::strlen(m_buffer.data());
    while (m_cursor < end && m_buffer[m_cursor] != '=' && m_buffer[m_cursor] != '\n') ++m_cursor;
    if (m_cursor >= end || m_buffer[m_cursor] != '=') return false;
    ++m_cursor;
    ParseValues();
    return true;
}

bool CInfFile::ReadNext(CStmString& keyOut) {
    ClearValues();
    if (!HasBuffer()) return false;
    const size_t end = std::strlen(m_buffer.data());
    for (;;) {
        while (m_cursor < end && (m_buffer[m_cursor] == ' ' || m_buffer[m_cursor] == '\t' || m_buffer[m_cursor] == '\r' ||
                                  m_buffer[m_cursor] == '\n'))
            ++m_cursor;
        if (m_cursor < end && m_buffer[m_cursor] == ';') {
            while (m_cursor < end && m_buffer[m_cursor] != '\n') ++m_cursor;
            continue;
        }
        break;
    }
    CStmStringA key;
    while (m_cursor < end && m_buffer[m_cursor] != '=' && m_buffer[m_cursor] != '\n') key.push_back(m_buffer[m_cursor++]);
    if (m_cursor >= end || m_buffer[m_cursor] != '=') return false;
    ++m_cursor;
    ParseValues();
    keyOut = Wide(Trim(key));
    return true;
}

const CStmString& CInfFile::Value(int index) const {
    static const CStmString empty;
    return index >= 1 && index <= kInfValues ? m_values[index - 1] : empty;
}

CStmString StripQuotes(const CStmString& value) {
    std::wstring v = value.c_str();
    size_t b = 0, e = v.size();
    while (b < e && iswspace(v[b])) ++b;
    while (e > b && iswspace(v[e - 1])) --e;
    v = v.substr(b, e - b);
    if (v.size() >= 2 && v.front() == L'"' && v.back() == L'"') v = v.substr(1, v.size() - 2);
    else if (v == L"\"") v.clear();
    return CStmString(v.c_str());
}
