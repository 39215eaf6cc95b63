/*
 * Writes the status monitor's trace log: a registry value switches it on, scope objects add
 * prefixed and indented lines, and the free functions add raw text or hex dumps. Each text is
 * built completely in memory and then handed to Append, which opens the file, writes and closes it
 * under a named mutex, so texts from several processes do not mix. The switch and the nesting
 * depth are shared by all threads of the process. Failures to log are silent, and the text is
 * dropped.
 */
#include "driver/statusmonitor/utilities/StmTrace.h"

#include "platform/clock.h"
#include "platform/handles.h"

#include <windows.h>
#include <shlobj.h>

#include <atomic>
#include <cstdarg>
#include <mutex>
#include <string>

namespace {

std::atomic<bool> g_enabled{false};
// One depth for the whole process: scopes open on one thread also indent the lines of the others.
std::atomic<int> g_depth{0};
// Guards g_testPath only; the switch and the depth are atomic.
std::mutex g_pathLock;
std::wstring g_testPath;

// The Global prefix makes the name common to all sessions, as the log file is shared between them.
constexpr const wchar_t kMutexName[] = L"Global\\STMNestLog";
constexpr const wchar_t kLogKey[] = L"Software\\Norda\\Ulvex";

// Appends one text to the log as one write: the byte-order mark first into an empty file. With
// `lock` the lines of all writers follow each other under the named mutex (bounded wait).
void Append(const CStmString& path, const CStmString& text) {
    if (path.IsEmpty() || text.IsEmpty()) return;
    kv::platform::UniqueHandle mutex(CreateMutexW(nullptr, FALSE, kMutexName));
    if (!mutex) return;
    const DWORD waited = kv::platform::WaitForObject(mutex.get(), kStmTraceMutexWaitMs);
    // An abandoned mutex is owned by this thread just like a normally acquired one, so writing
    // goes on and the release below is due. After a timeout the text is dropped and nothing is
    // released.
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) return;
    {
        // The inner block closes the file before the mutex is released. Sharing for reading lets
        // the log be viewed while it is written.
        kv::platform::UniqueHandle file(CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file) {
            LARGE_INTEGER size{};
            DWORD written = 0;
            // The size check and the write must stay under the mutex, or two first writers could
            // both add the mark.
            if (GetFileSizeEx(file.get(), &size) && size.QuadPart == 0) {
                static const BYTE bom[2] = {0xFF, 0xFE};
                WriteFile(file.get(), bom, 2, &written, nullptr);
            }
            LARGE_INTEGER end{};
            SetFilePointerEx(file.get(), end, nullptr, FILE_END);
            WriteFile(file.get(), text.c_str(), static_cast<DWORD>(text.GetLength() * sizeof(wchar_t)), &written, nullptr);
        }
    }
    ReleaseMutex(mutex.get());
}

}  // namespace

// Reads the switch afresh and stores it for the process. A missing key, a missing value or a type
// other than REG_DWORD turns tracing off.
bool StmReadTraceSwitch() {
    kv::platform::UniqueHKey key;
    bool on = false;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kLogKey, 0, KEY_READ, key.put()) == ERROR_SUCCESS) {
        DWORD value = 0, size = sizeof(value), type = 0;
        on = RegQueryValueExW(key.get(), L"log", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
             type == REG_DWORD && value != 0;
    }
    g_enabled = on;
    return on;
}

void StmSetTraceEnabled(bool on) { g_enabled = on; }
bool StmTraceEnabled() { return g_enabled.load(); }
int StmTraceDepth() { return g_depth.load(); }

void StmSetTraceLogPathForTests(const wchar_t* path) {
    std::lock_guard<std::mutex> lock(g_pathLock);
    // Null or an empty path brings back the normal log location.
    g_testPath = path ? path : L"";
}

CStmString StmTraceLogPath() {
    {
        std::lock_guard<std::mutex> lock(g_pathLock);
        if (!g_testPath.empty()) return CStmString(g_testPath.c_str());
    }
    wchar_t folder[MAX_PATH] = {};
    if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder)))
        return CStmString(folder) + L"\\Norda\\Ulvex\\Ulvex4.LOG";
    return CStmString(L"C:\\Ulvex4.LOG");
}

// Minutes are not folded into hours: a tick of 3723004 ms gives "   62:03.004".
CStmString CStmTrace::Prefix(uint32_t processId, uint32_t threadId, uint64_t tickMs) {
    CStmString prefix;
    prefix.Format(L"%04X;%04X;%5u:%02u.%03u; ", processId, threadId, static_cast<unsigned>(tickMs / 60000),
                  static_cast<unsigned>(tickMs / 1000 % 60), static_cast<unsigned>(tickMs % 1000));
    return prefix;
}

CStmTrace::CStmTrace(const wchar_t* scope, const wchar_t*) {
    if (!g_enabled.load()) return;
    // Path, process and thread are taken once here and reused for every line of this object.
    m_strLogPath = StmTraceLogPath();
    m_dwProcessId = GetCurrentProcessId();
    m_dwThreadId = GetCurrentThreadId();
    Trace(L"\n");
    Trace(L"---\n");
    if (scope != nullptr && scope[0] != 0) Trace(L"%s\n", scope);
    // Raised after the heading lines, so the scope's name stands one level further out than the
    // lines inside it.
    ++g_depth;
}

CStmTrace::~CStmTrace() {
    if (g_enabled.load()) --g_depth;
}

void CStmTrace::Trace(const wchar_t* format, ...) {
    if (!g_enabled.load() || m_strLogPath.IsEmpty() || format == nullptr) return;
    CStmString text;
    va_list args;
    va_start(args, format);
    text.FormatV(format, args);
    va_end(args);
    CStmString line = Prefix(m_dwProcessId, m_dwThreadId, kv::platform::NowMs());
    // Two spaces per open scope: depth 2 indents by four.
    for (int i = g_depth.load(); i > 0; --i) line += L"  ";
    line += text;
    Append(m_strLogPath, line);
}

// Writes the bytes on one line after the title: 0A FF with the title "in: " gives "in: 0A FF".
// Without a title or data nothing is written.
void CStmTrace::TraceHex(const uint8_t* data, int count, const wchar_t* title) {
    if (data == nullptr || count <= 0 || title == nullptr || title[0] == 0) return;
    CStmString text(title);
    for (int i = 0; i < count; ++i) {
        wchar_t pair[4];
        swprintf(pair, 4, L"%02X", data[i]);
        text += pair;
        text += i + 1 < count ? L" " : L"\n";
    }
    // The text goes in as an argument, so a percent sign in the title is not taken for a format.
    Trace(L"%s", text.c_str());
}

// Adds the text as it stands, with no prefix, indentation or line end of its own.
void TraceToFile(const CStmTrace& scope, const wchar_t* format, ...) {
    if (!StmTraceEnabled() || scope.LogPath().IsEmpty() || format == nullptr) return;
    CStmString text;
    va_list args;
    va_start(args, format);
    text.FormatV(format, args);
    va_end(args);
    Append(scope.LogPath(), text);
}

void TraceHexDump(const CStmTrace& scope, const uint8_t* data, int count, const wchar_t* title) {
    if (!StmTraceEnabled() || scope.LogPath().IsEmpty() || data == nullptr || count < 0) return;
    CStmString dump(L"\n");
    if (title != nullptr) dump += title;
    dump += L"Addr     : 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F : 0123456789ABCDEF\n";
    dump += L"---------+-------------------------------------------------+-----------------\n";
    // Sixteen bytes per row: a count of 20 gives rows 00000000 and 00000010, the second with 4
    // bytes. A count of 0 leaves just the table heading.
    for (int row = 0; row < count; row += 16) {
        wchar_t piece[16];
        swprintf(piece, 16, L"%08X : ", static_cast<unsigned>(row));
        dump += piece;
        for (int i = 0; i < 16; ++i) {
            if (row + i < count) {
                swprintf(piece, 16, L"%02X ", data[row + i]);
                dump += piece;
            } else {
                // Three spaces stand in for a missing byte, so the text column of a short last row
                // stays aligned.
                dump += L"   ";
            }
        }
        dump += L": ";
        for (int i = 0; i < 16 && row + i < count; ++i) {
            const uint8_t b = data[row + i];
            // Bytes outside 32 to 126 appear as dots, so control characters cannot break the
            // table.
            const wchar_t c[2] = {b >= 32 && b <= 126 ? static_cast<wchar_t>(b) : L'.', 0};
            dump += c;
        }
        dump += L"\n";
    }
    dump += L"\n";
    // One write under the log's mutex, as every other text of the log.
    Append(scope.LogPath(), dump);
}
