/*
 * Turns the parameters into option lines, writes them as a UTF-16 parameter file, and manages
 * temporary files. FormatLines builds and checks the lines, FormatFile encodes them, and
 * WriteParamFile stores the bytes under the name that CreateParamFileName must have set before.
 * CTempFile works apart from this: its Write makes a new name and file on each call, and Delete
 * needs that name, so it has to come before Release or FreeName.
 */
#include "driver/statusmonitor/utilities/StmParam.h"

#ifdef _WIN32
#include "platform/files.h"
#include "platform/handles.h"
#endif

namespace {

// Values are written between quotes, one option a line, so a quote or line break inside one would
// end it early. Null counts as acceptable.
bool Refused(const wchar_t* text) {
    for (const wchar_t* p = text; p != nullptr && *p != 0; ++p)
        if (*p == L'"' || *p == L'\n' || *p == L'\r') return true;
    return false;
}

// Collects lines and remembers a failure: after one refused text or overlong line Ok stays false,
// though later lines are still added.
class LineWriter {
public:
    explicit LineWriter(std::vector<std::wstring>& lines) : m_lines(lines) {}
    void Text(const wchar_t* option, const wchar_t* text) {
        // An empty value gives no line at all, so a reader cannot tell it from an option that was
        // not set.
        if (text == nullptr || *text == 0) return;
        if (Refused(text)) m_ok = false;
        Add(std::wstring(option) + L" \"" + text + L"\"\n");
    }
    void Flag(const wchar_t* option, bool set) {
        if (set) Add(std::wstring(option) + L"\n");
    }
    bool Ok() const { return m_ok; }

private:
    void Add(std::wstring line) {
        // The length includes the option, the quotes and the line feed: /P with the text ABC makes
        // 9 characters.
        if (line.size() > kStmParamLineMax) m_ok = false;
        m_lines.push_back(std::move(line));
    }
    std::vector<std::wstring>& m_lines;
    bool m_ok = true;
};

}  // namespace

void CStmParam::Clear() {
    for (CStmString* s : {&m_strTempFolder, &m_strPrinter, &m_strDriver, &m_strPort, &m_strModelId, &m_strFurther1,
                          &m_strParamFile, &m_strJobId, &m_strCsicJobId, &m_strQYM, &m_strT, &m_strL, &m_strN, &m_strIC,
                          &m_strCN, &m_strWPB, &m_strTC, &m_strX, &m_strPS, &m_strRP, &m_strFurther2,
                          &m_strOption, &m_strEPM, &m_strVif, &m_strQYT})
        s->Empty();
    m_bR = m_bS = m_bE = m_bC = m_bU = 0;
    m_bI = m_nFurther1 = m_bSPL = 0;
    // The pointer is only dropped; the text it points to is not freed here.
    m_pszHwnd = nullptr;
    m_bDP = m_bA = 0;
    m_bASMRT = m_bMA = m_bWA = m_bPPOP = m_bBSR = 0;
    m_bTD = m_bPR = m_bMON = m_nFurther2 = m_bPN = 0;
    m_nEF = m_bZM = 0;
    m_qwHwnd = 0;
    m_nParamFileDepth = 0;
}

// Writes the options in a fixed order. When one value is refused the whole list is emptied, so the
// caller gets all lines or none.
bool CStmParam::FormatLines(std::vector<std::wstring>& lines) const {
    lines.clear();
    LineWriter w(lines);
    w.Text(L"/P", m_strPrinter);
    w.Text(L"/D", m_strDriver);
    w.Text(L"/O", m_strPort);
    w.Text(L"/M", m_strModelId);
    w.Text(L"/J", m_strJobId);
    w.Text(L"/JI", m_strCsicJobId);
    // The flags tested against 0 accept any other value, while those tested against 1 are
    // stricter: a 2 in m_bS writes /S, but a 2 in m_bDP writes nothing.
    w.Flag(L"/S", m_bS != 0);
    w.Flag(L"/R", m_bR != 0);
    w.Flag(L"/E", m_bE != 0);
    w.Flag(L"/U", m_bU != 0);
    w.Flag(L"/C", m_bC != 0);
    w.Text(L"/QYM", m_strQYM);
    w.Flag(L"/I", m_bI != 0);
    if (m_pszHwnd != nullptr) {
        // An empty window text still gives its line.
        if (*m_pszHwnd == 0) w.Flag(L"/HWND \"\"", true);
        else w.Text(L"/HWND", m_pszHwnd);
    }
    w.Flag(L"/SPL", m_bSPL != 0);
    w.Flag(L"/DP", m_bDP == 1);
    w.Flag(L"/A", m_bA == 1);
    w.Text(L"/T", m_strT);
    w.Text(L"/L", m_strL);
    w.Text(L"/N", m_strN);
    w.Text(L"/IC", m_strIC);
    w.Text(L"/CN", m_strCN);
    w.Text(L"/WPB", m_strWPB);
    w.Flag(L"/ASMRT", m_bASMRT == 1);
    w.Flag(L"/MA", m_bMA == 1);
    w.Flag(L"/WA", m_bWA == 1);
    w.Text(L"/TC", m_strTC);
    w.Flag(L"/PPOP", m_bPPOP == 1);
    w.Text(L"/X", m_strX);
    w.Text(L"/PS", m_strPS);
    w.Flag(L"/BSR", m_bBSR == 1);
    w.Text(L"/RP", m_strRP);
    w.Flag(L"/TD", m_bTD == 1);
    w.Flag(L"/PN", m_bPN == 1);
    w.Flag(L"/PR", m_bPR == 1);
    w.Flag(L"/MON", m_bMON == 1);
    if (!w.Ok()) lines.clear();
    return w.Ok();
}

// Each 16-bit unit is written low byte first, without a byte order mark: /P becomes 2F 00 50 00.
// On failure bytes is left empty.
bool CStmParam::FormatFile(std::vector<uint8_t>& bytes) const {
    bytes.clear();
    std::vector<std::wstring> lines;
    if (!FormatLines(lines)) return false;
    for (const std::wstring& line : lines)
        for (wchar_t ch : line) {
            // Native wide text is UTF-32: characters past the basic plane become surrogate pairs.
            uint32_t c = static_cast<uint32_t>(ch);
            if (c >= 0x10000 && c <= 0x10FFFF) {
                // For U+1F600 the rest is 0xF600, which gives the units D83D and DE00 and the
                // bytes 3D D8 00 DE.
                c -= 0x10000;
                const uint16_t hi = static_cast<uint16_t>(0xD800 + (c >> 10)), lo = static_cast<uint16_t>(0xDC00 + (c & 0x3FF));
                for (uint16_t u : {hi, lo}) {
                    bytes.push_back(static_cast<uint8_t>(u));
                    bytes.push_back(static_cast<uint8_t>(u >> 8));
                }
                continue;
            }
            bytes.push_back(static_cast<uint8_t>(c));
            bytes.push_back(static_cast<uint8_t>(c >> 8));
        }
    return true;
}

#ifdef _WIN32
namespace {

constexpr wchar_t kTempPrefix[] = L"KVS";

CStmString TempFolder() {
    wchar_t path[MAX_PATH + 1] = {};
    const DWORD n = GetTempPathW(MAX_PATH, path);
    // A result above MAX_PATH is the size needed, not a length, and the buffer holds no usable
    // path. The current directory is used then.
    if (n == 0 || n > MAX_PATH) return CStmString(L".\\");
    return CStmString(path);
}

// Shares reading, writing and deleting, so a file that others have open can still be probed. The
// probe's handle is closed on return, before the caller deletes the file.
bool Opens(const wchar_t* path) {
    kv::platform::UniqueHandle h(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return h.get() != INVALID_HANDLE_VALUE && h.get() != nullptr;
}

}  // namespace

bool CStmParam::CreateParamFileName() {
    m_strTempFolder = TempFolder();
    m_strParamFile.Empty();
    wchar_t name[MAX_PATH + 1] = {};
    // With 0 as the number Windows picks an unused name and creates an empty file under it, which
    // WriteParamFile later overwrites.
    if (GetTempFileNameW(m_strTempFolder, kTempPrefix, 0, name) == 0) return false;
    const size_t folder = m_strTempFolder.GetLength();
    const size_t length = wcslen(name);
    m_strParamFile = length > folder ? name + folder : L"";
    return !m_strParamFile.IsEmpty();
}

bool CStmParam::WriteParamFile() {
    const CStmString path = m_strTempFolder + m_strParamFile;
    if (path.GetLength() > MAX_PATH) return false;
    std::vector<uint8_t> bytes;
    // Formatted before the file is opened, because CREATE_ALWAYS empties an existing file; refused
    // parameters leave it untouched.
    if (!FormatFile(bytes)) return false;
    auto& files = kv::platform::CurrentFiles();
    kv::platform::UniqueHandle file(files.CreateFile(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE || file.get() == nullptr) return false;
    DWORD written = 0;
    // Without any option set the file is left empty and that counts as success. Otherwise a
    // partial write is a failure.
    return bytes.empty() ||
           (files.WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
            written == bytes.size());
}

bool CStmParam::DeleteParamFile(const wchar_t* name) {
    if (name == nullptr || *name == 0) return false;
    if (m_strTempFolder.IsEmpty()) m_strTempFolder = TempFolder();
    auto& files = kv::platform::CurrentFiles();
    // The name is tried as given first, as a full path or relative to the current directory, and
    // only then inside the temporary folder.
    if (Opens(name)) return files.DeleteFile(name) != FALSE;
    const CStmString path = m_strTempFolder + name;
    if (Opens(path)) return files.DeleteFile(path) != FALSE;
    return false;
}
void CTempFile::CloseHandle() {
    m_hFile.reset();
}

// Forgets the name and lets the block go, but the file itself stays on disk.
void CTempFile::FreeName() {
    m_name.clear();
    m_hBlock.reset();
    m_nBlock = 0;
}

void CTempFile::Release() {
    CloseHandle();
    FreeName();
}

// The object owns the block from here on; the caller must not free it.
void CTempFile::Attach(HGLOBAL block, SIZE_T size) {
    m_hBlock.reset(block);  // the block held before goes, unless it is this one
    m_nBlock = size;
}

// Creates an empty file as well as its name. A file made earlier is not deleted, only its name is
// forgotten.
bool CTempFile::CreateName() {
    CloseHandle();
    m_name.clear();
    // Asked with no buffer, Windows returns the size needed, terminator included.
    const DWORD size = GetTempPathW(0, nullptr);
    if (size == 0) return false;
    std::vector<wchar_t> folder(size + 1, 0);
    if (GetTempPathW(size, folder.data()) == 0) return false;
    std::vector<wchar_t> name(size + MAX_PATH, 0);
    if (GetTempFileNameW(folder.data(), kTempPrefix, 0, name.data()) == 0) return false;
    m_name = name.data();
    return !m_name.empty();
}

// The handle is closed again before returning, so the file can be opened by name afterwards. True
// means the write call succeeded; the caller finds the byte count in written.
bool CTempFile::Write(const void* data, DWORD size, DWORD* written) {
    if (size == 0 || written == nullptr) return false;
    *written = 0;
    if (!CreateName()) return false;
    auto& files = kv::platform::CurrentFiles();
    m_hFile.reset(files.CreateFile(m_name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_TEMPORARY, nullptr));
    if (!m_hFile) {
        m_hFile.reset();
        return false;
    }
    const BOOL ok = files.WriteFile(m_hFile.get(), data, size, written, nullptr);
    // Closed before the delete below, because the file was opened without delete sharing and could
    // not be removed while open.
    CloseHandle();
    if (!ok) files.DeleteFile(m_name.c_str());
    return ok != FALSE;
}

bool CTempFile::Delete() {
    // No name or no file left counts as done, so a repeated call also returns true.
    if (m_name.empty() || GetFileAttributesW(m_name.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
    CloseHandle();
    return kv::platform::CurrentFiles().DeleteFile(m_name.c_str()) != FALSE;
}
#endif
