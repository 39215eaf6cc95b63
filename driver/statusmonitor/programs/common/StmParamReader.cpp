// CStmParam's reading side: the option walk and the table of keys (plain C++; the "/QYT"
// lookup reads the registry on Windows).
#include "driver/statusmonitor/programs/common/OptionScanner.h"
#include "driver/statusmonitor/programs/common/StmProgramNames.h"
#include "driver/statusmonitor/utilities/StmParam.h"

#ifdef _WIN32
#include "platform/handles.h"

#include <windows.h>
#endif

#include <cstring>
#include <cwchar>
#include <string>

namespace {

#ifdef _WIN32
// The "Name" of the target key under HKCU "...\STMData"; false when the key does not open,
// an empty name when the value is missing.
bool PrinterOfTargetKey(const wchar_t* subkey, CStmString& name) {
    // The subkey is appended to the root as it stands, so it may itself hold backslashes and name
    // a key several levels down.
    const std::wstring path = std::wstring(kStmTargetRoot) + L"\\" + subkey;
    HKEY raw = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &raw) != ERROR_SUCCESS) return false;
    // From here the key has an owner that closes it on return, so no path below needs a close of
    // its own.
    kv::platform::UniqueHKey key(raw);
    // The zeroed buffer has one character more than the size passed to the query. A stored string
    // need not end in a null, and this spare character ends it. A name over 260 characters fails
    // the query and is treated like a missing one.
    wchar_t buffer[261] = {};
    DWORD type = 0, size = sizeof(buffer) - sizeof(wchar_t);
    if (RegQueryValueExW(key.get(), L"Name", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        buffer[0] = 0;
    name = buffer;
    return true;
}
#endif

}  // namespace

// Looks up the n-th option, counted from 0, starting again at the beginning of the text on each
// call. Past the last option the result is negative and both strings come back empty. To visit all
// options use ParseOptionText, which walks the text once.
int CStmParam::GetOption(int n, CStmString& key, CStmString& value) const {
    std::wstring k, v;
    const int result = StmGetOption(m_strOption.c_str(), m_strOption.GetLength(), n, k, v);
    key = k.c_str();
    value = v.c_str();
    return result;
}

// Stores one option in its field: text keys first, then flags, then the three keys that need
// conversion. A null key or value counts as empty, and an unknown key changes nothing. When a key
// is repeated the later value replaces the earlier one.
void CStmParam::ParseParam(const wchar_t* keyText, const wchar_t* valueText) {
    const std::wstring key = keyText != nullptr ? keyText : L"";
    const wchar_t* value = valueText != nullptr ? valueText : L"";
    struct Text {
        const wchar_t* name;
        CStmString CStmParam::*field;
    };
    // Each row pairs a key with a pointer to the member it fills, so a new plain text option needs
    // only a new row.
    static const Text texts[] = {
        {L"P", &CStmParam::m_strPrinter}, {L"D", &CStmParam::m_strDriver},   {L"O", &CStmParam::m_strPort},
        {L"M", &CStmParam::m_strModelId}, {L"FU", &CStmParam::m_strParamFile}, {L"J", &CStmParam::m_strJobId},
        {L"JI", &CStmParam::m_strCsicJobId}, {L"EPM", &CStmParam::m_strEPM}, {L"T", &CStmParam::m_strT},
        {L"L", &CStmParam::m_strL},       {L"N", &CStmParam::m_strN},         {L"IC", &CStmParam::m_strIC},
        {L"CN", &CStmParam::m_strCN},     {L"WPB", &CStmParam::m_strWPB},     {L"TC", &CStmParam::m_strTC},
        {L"X", &CStmParam::m_strX},       {L"PS", &CStmParam::m_strPS},       {L"RP", &CStmParam::m_strRP},
        {L"V", &CStmParam::m_strVif},     {L"QYM", &CStmParam::m_strQYM},
    };
    struct Flag {
        const wchar_t* name;
        uint32_t CStmParam::*field;
    };
    static const Flag flags[] = {
        {L"R", &CStmParam::m_bR},       {L"S", &CStmParam::m_bS},     {L"E", &CStmParam::m_bE},
        {L"C", &CStmParam::m_bC},       {L"U", &CStmParam::m_bU},     {L"I", &CStmParam::m_bI},
        {L"SPL", &CStmParam::m_bSPL},   {L"DP", &CStmParam::m_bDP},   {L"A", &CStmParam::m_bA},
        {L"ASMRT", &CStmParam::m_bASMRT}, {L"MA", &CStmParam::m_bMA}, {L"WA", &CStmParam::m_bWA},
        {L"PPOP", &CStmParam::m_bPPOP}, {L"BSR", &CStmParam::m_bBSR}, {L"TD", &CStmParam::m_bTD},
        {L"PR", &CStmParam::m_bPR},     {L"MON", &CStmParam::m_bMON}, {L"ZM", &CStmParam::m_bZM},
        {L"PN", &CStmParam::m_bPN},
    };
    for (const Text& t : texts)
        if (StmKeyIs(key, t.name)) {
            this->*t.field = value;
            return;
        }
    for (const Flag& f : flags)
        if (StmKeyIs(key, f.name)) {
            // The presence of the key is enough: its value is ignored, and nothing here sets a
            // flag back to 0.
            this->*f.field = 1;
            return;
        }
    if (StmKeyIs(key, L"HWND")) {
        uint64_t number = 0;
        // Reads digits up to the first other character: "120x" gives 120, an empty value gives 0.
        for (const wchar_t* p = value; *p >= L'0' && *p <= L'9'; ++p) number = number * 10 + static_cast<uint64_t>(*p - L'0');
        m_qwHwnd = number;
    } else if (StmKeyIs(key, L"EF")) {
        const std::wstring v = value;
        m_nEF = StmKeyIs(v, L"HKCU") ? 1 : StmKeyIs(v, L"HKLM") ? 2 : 0;
    } else if (StmKeyIs(key, L"QYT")) {
        m_strQYT = value;
#ifdef _WIN32
        CStmString name;
        // An empty value is skipped because the path would then lead to the root key itself. If
        // the key opens, its name replaces the printer even when that name is empty. A "/P" later
        // in the text replaces it again, since options apply in order.
        if (*value != 0 && PrinterOfTargetKey(value, name)) m_strPrinter = name;
#endif
    }
}

// Fields whose keys do not occur in the text keep their earlier values, so several texts can be
// applied one after another.
void CStmParam::ParseOptionText() {
    // One pass over the text (a parameter file may hold many options).
    const CStmString text = m_strOption;
    // The cursor carries the position from one call to the next, which saves the restart that
    // GetOption makes for each n.
    StmOptionCursor cursor;
    std::wstring key, value;
    while (StmNextOption(text.c_str(), text.GetLength(), cursor, key, value) >= 0) ParseParam(key.c_str(), value.c_str());
}
