#include "driver/statusmonitor/programs/common/SetupParam.h"

#include <string>

namespace {

wchar_t Upper(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

struct Cursor {
    const std::wstring& text;
    size_t pos;
    bool End() const { return pos >= text.size(); }
    wchar_t At(size_t offset = 0) const { return pos + offset < text.size() ? text[pos + offset] : 0; }
    void SkipBlanks() {
        while (!End() && text[pos] == L' ') ++pos;
    }
    std::wstring Token() {
        std::wstring out;
        bool quoted = false;
        while (!End() && out.size() < kSetupTokenMax) {
            const wchar_t c = text[pos];
            if (c == L'\r' || c == L'\n') break;
            if (c == L'"') {
                ++pos;
                if (quoted) break;
                quoted = true;
                continue;
            }
            if (!quoted && (c == L' ' || c == L'/')) break;
            out.push_back(c);
            ++pos;
        }
        return out;
    }
};

}  // namespace

void CSetupParam::Parse(const wchar_t* commandLine) {
    const std::wstring text = commandLine != nullptr ? commandLine : L"";
    Cursor c{text, 0};
    std::wstring removed;
    ParseFrom(&c, removed);
    if (m_nUninstallMode == 4) m_csDriverName = removed.c_str();  // "/RU:" wins over "/D:"
}

void CSetupParam::ParseFrom(void* cursor, std::wstring& removed) {
    Cursor& c = *static_cast<Cursor*>(cursor);
    const std::wstring& text = c.text;
    for (;;) {
        const size_t slash = text.find(L'/', c.pos);
        if (slash == std::wstring::npos) return;
        c.pos = slash + 1;
        const wchar_t letter = Upper(c.At());
        if (letter == 0) return;
        ++c.pos;
        // A value option: its colon, the blanks after it, and false when nothing else follows.
        auto value = [&](size_t colonAt) {
            if (c.At(colonAt) != L':') return 0;
            c.pos += colonAt + 1;
            c.SkipBlanks();
            return c.End() ? -1 : 1;
        };
        int v = 0;
        switch (letter) {
        case L'D':
        case L'P':
        case L'V':
            v = value(0);
            if (v < 0) return;
            if (v > 0) (letter == L'D' ? m_csDriverName : letter == L'P' ? m_csPrinterName : m_csVifFileName) = c.Token().c_str();
            break;
        case L'I':
            if (Upper(c.At()) != L'U') break;
            v = value(1);
            if (v < 0) return;
            if (v > 0) {
                m_csInfFileName = c.Token().c_str();
                m_nInstall = 1;
                m_nInstallMode = 5;
            }
            break;
        case L'R':
            if (Upper(c.At()) != L'U') break;
            v = value(1);
            if (v < 0) return;
            if (v > 0) {
                std::wstring name;
                if (c.At() >= L'0' && c.At() <= L'9') {
                    size_t count = 0;
                    for (int digits = 0; digits < 16 && c.At() >= L'0' && c.At() <= L'9'; ++digits, ++c.pos)
                        count = count * 10 + static_cast<size_t>(c.At() - L'0');
                    c.SkipBlanks();
                    while (!c.End() && name.size() < count && name.size() < kSetupTokenMax) {
                        if (c.At() != L'"') name.push_back(c.At());
                        ++c.pos;
                    }
                    if (c.At() == L'"') ++c.pos;  // the closing quote of a quoted name
                } else {
                    name = c.Token();
                }
                removed = name;
                m_nUninstallMode = 4;
            }
            break;
        case L'S': {
            const wchar_t next = Upper(c.At());
            if (next == L'I') m_bSAgentInstall = 1;
            else if (next == L'U') m_bSAgentUninstall = 1;
            else if (next == L'S') m_bSAgentStart = 1;
            if (next == L'I' || next == L'U' || next == L'S') ++c.pos;
            break;
        }
        case L'T': {
            c.SkipBlanks();
            std::wstring token = c.Token();
            for (wchar_t& ch : token) ch = Upper(ch);
            if (token == L"ION") {
                m_nTrayIcon = 1;
                m_bTraySet = true;
            } else if (token == L"IOFF") {
                m_nTrayIcon = 0;
                m_bTraySet = true;
            }
            break;
        }
        default: break;
        }
    }
}

std::wstring CSetupParam::Describe() const {
    std::wstring out;
    auto line = [&](const wchar_t* option, const CStmString& v) {
        if (!v.IsEmpty()) out += std::wstring(L"\t") + option + L"\"" + v.c_str() + L"\"\n";
    };
    if (m_nUninstallMode == 4) line(L"/ru:", m_csDriverName);
    if (m_nInstall == 1) line(L"/iu:", m_csInfFileName);
    line(L"/p:", m_csPrinterName);
    line(L"/d:", m_csDriverName);
    line(L"/v:", m_csVifFileName);
    if (m_bSAgentInstall) out += L"\t/SI\n";
    if (m_bSAgentUninstall) out += L"\t/SU\n";
    if (m_bSAgentStart) out += L"\t/SS\n";
    return out;
}
