/*
 * Answers HTML help calls from tables in memory and records each call together with its answer.
 * KvEmuHtmlHelpW fills a call record, acts on the command and appends the record last, so a call's
 * index equals the number of calls recorded before it. A type set by HH_SET_WIN_TYPE is what
 * HH_GET_WIN_TYPE later answers, joined with the window that HH_DISPLAY_TOPIC made for that type.
 * The KvPeHtmlHelp functions set and read the same tables under the same lock. Displays and the
 * reset belong on one thread, because a window can be destroyed only by the thread that made it.
 */
#include "layers/platformemu/emu_htmlhelp.h"

#include <htmlhelp.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "layers/platformemu/platformemu_control.h"

namespace {

// Guards all the variables below. It is not recursive and is held while windows are made and
// destroyed, so HelpWindowProc must not call an export that takes it.
std::mutex g_lock;
std::vector<KvPeHelpCall> g_calls;
std::map<std::wstring, HWND> g_windows;        // window type -> its window
std::map<std::wstring, HH_WINTYPE> g_defined;  // window type -> the record answered for it
// Owns the text that pszType in g_defined points to. A map's entries keep their address when
// others are added, so those pointers hold until the entry is changed or cleared; the two maps
// have to be cleared together.
std::map<std::wstring, std::wstring> g_names;  // window type -> the type name the record points to
bool g_registered = true, g_mainReadable = true, g_failDisplays = false;

// These texts are static because MainType hands out pointers to them, which a caller may read
// after the call has returned.
const wchar_t kMainCaption[] = L"Printer Help";
const wchar_t kMainToc[] = L"contents.hhc";
const wchar_t kMainIndex[] = L"index.hhk";
const wchar_t kMainHome[] = L"html/0X0001.htm";
const wchar_t kMainName[] = L"main";

// The header declares the text members as LPCTSTR, narrow or wide by build, so the wide texts are
// cast and fUniCodeStrings tells the reader how to take them.
HH_WINTYPE MainType() {
    HH_WINTYPE t{};
    t.cbStruct = sizeof(t);
    t.fUniCodeStrings = TRUE;
    t.pszType = reinterpret_cast<LPCTSTR>(kMainName);
    t.pszCaption = reinterpret_cast<LPCTSTR>(kMainCaption);
    t.pszToc = reinterpret_cast<LPCTSTR>(kMainToc);
    t.pszIndex = reinterpret_cast<LPCTSTR>(kMainIndex);
    t.pszHome = reinterpret_cast<LPCTSTR>(kMainHome);
    t.fsToolBarFlags = 0x3046;
    t.fNotExpanded = TRUE;
    t.curNavType = 1;
    return t;
}

// Leaves target terminated in each case: null text gives "", and a longer text is cut to fit.
// capacity counts characters and must be at least 1.
void Copy(WCHAR* target, std::size_t capacity, LPCTSTR text, BOOL unicode) {
    target[0] = 0;
    if (text == nullptr) return;
    if (unicode) {
        lstrcpynW(target, reinterpret_cast<const wchar_t*>(text), static_cast<int>(capacity));
    } else {
        MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char*>(text), -1, target, static_cast<int>(capacity));
        // MultiByteToWideChar writes no final zero when the text does not fit. For 80 characters
        // into 64, element 63 is made the zero here.
        target[capacity - 1] = 0;
    }
}

LRESULT CALLBACK HelpWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

// The window belongs to the calling thread and is never shown, as it has no WS_VISIBLE style. Its
// title is the window type.
HWND MakeHelpWindow(const std::wstring& type) {
    // The class is registered once per process. If that fails, the zero atom is kept and each
    // later call returns null too.
    static const ATOM atom = [] {
        WNDCLASSW c{};
        c.lpfnWndProc = HelpWindowProc;
        c.hInstance = GetModuleHandleW(nullptr);
        c.lpszClassName = L"KvEmuHelpWindow";
        return RegisterClassW(&c);
    }();
    if (atom == 0) return nullptr;
    return CreateWindowExW(0, L"KvEmuHelpWindow", type.c_str(), WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

// The window type after the last ">" of a name ("" without one).
std::wstring TypeOf(const std::wstring& name) {
    // The last ">" counts: "a.chm::/b.htm>main" gives "main", "a>b>c" gives "c", and "a>" gives ""
    // just as a name without one does.
    const auto at = name.rfind(L'>');
    return at == std::wstring::npos ? std::wstring() : name.substr(at + 1);
}

}  // namespace

extern "C" {

HWND WINAPI KvEmuHtmlHelpW(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data) {
    KvPeHelpCall call{};
    call.command = command;
    call.caller = caller;
    lstrcpynW(call.file, file ? file : L"", KVPE_HELP_TEXT);
    // Only for these two commands is data kept as a plain number. For others it may be a pointer
    // that is dead by the time a test reads the record, so the field stays 0.
    if (command == HH_HELP_CONTEXT || command == HH_UNINITIALIZE) call.data = data;
    // The type is read from this whole name, not from call.file, which is cut after 599 characters
    // and could lose the part behind ">".
    const std::wstring name = file ? file : L"";
    std::lock_guard<std::mutex> lock(g_lock);
    HWND result = nullptr;
    switch (command) {
        case HH_DISPLAY_TOPIC: {
            // Leaves before the table is touched, so a failed display creates no entry, and a
            // window made earlier stays known.
            if (g_failDisplays) break;
            const std::wstring type = TypeOf(name);
            // A first display inserts a null entry that is filled at once. If the window could not
            // be made, or was destroyed since, the next display of the type tries again.
            HWND& window = g_windows[type];
            if (window == nullptr || !IsWindow(window)) window = MakeHelpWindow(type);
            result = window;
            break;
        }
        // The number added is this call's own index: 0x4B56000 for a first call, 0x4B56003 when
        // three calls came before. It restarts after KvPeHtmlHelpReset.
        case HH_INITIALIZE:
            // A cookie of its own for each session, given back with HH_UNINITIALIZE.
            if (data != 0) *reinterpret_cast<DWORD_PTR*>(data) = 0x4B56000 + g_calls.size();
            break;
        case HH_SET_WIN_TYPE: {
            const auto* record = reinterpret_cast<const HH_WINTYPE*>(data);
            if (record == nullptr) break;
            call.recordSize = record->cbStruct;
            call.unicode = record->fUniCodeStrings;
            Copy(call.type, KVPE_HELP_NAME, record->pszType, record->fUniCodeStrings);
            Copy(call.caption, KVPE_HELP_NAME, record->pszCaption, record->fUniCodeStrings);
            Copy(call.home, KVPE_HELP_NAME, record->pszHome, record->fUniCodeStrings);
            call.validMembers = record->fsValidMembers;
            call.properties = record->fsWinProperties;
            call.exStyles = record->dwExStyles;
            call.toolBarFlags = record->fsToolBarFlags;
            call.notExpanded = record->fNotExpanded;
            call.navigationTab = record->curNavType;
            call.rect = record->rcWindowPos;
            call.showState = record->nShowState;
            call.recordCaller = record->hwndCaller;
            for (int i = 0; i < 20; ++i) call.tabOrder[i] = record->tabOrder[i];
            const std::wstring type = call.type;
            // Only the type name and the window position are kept for later answers. The other
            // members a caller set can be read from the call record but come back as zero from
            // HH_GET_WIN_TYPE.
            HH_WINTYPE kept{};
            kept.cbStruct = sizeof(kept);
            kept.fUniCodeStrings = TRUE;
            g_names[type] = type;
            kept.pszType = reinterpret_cast<LPCTSTR>(g_names[type].c_str());
            kept.rcWindowPos = record->rcWindowPos;
            g_defined[type] = kept;
            break;
        }
        case HH_GET_WIN_TYPE: {
            const std::wstring type = TypeOf(name);
            auto** out = reinterpret_cast<HH_WINTYPE**>(data);
            // Static, since the caller receives its address and reads it after the return. The
            // next answered HH_GET_WIN_TYPE overwrites it, so the caller must copy what it needs
            // before then.
            static HH_WINTYPE answered{};
            // "main" is answered only from MainType. A record set for "main" is never used, so
            // with g_mainReadable off the type counts as not defined.
            if (type == kMainName && g_mainReadable) {
                answered = MainType();
            } else if (auto found = g_defined.find(type); found != g_defined.end() && type != kMainName) {
                answered = found->second;
            } else {
                // Tells an unknown type (-1) from a known one that has no window yet (null). The
                // caller's pointer is left unwritten.
                result = reinterpret_cast<HWND>(static_cast<INT_PTR>(-1));
                break;
            }
            const auto window = g_windows.find(type);
            // Looked up at each answer and not stored with the type, because the window may be
            // made after the type is set, or be gone by now.
            answered.hwndHelp = window != g_windows.end() && IsWindow(window->second) ? window->second : nullptr;
            if (out) *out = &answered;
            result = answered.hwndHelp;
            break;
        }
        default:
            break;
    }
    call.returned = result;
    g_calls.push_back(call);
    return result;
}

BOOL WINAPI KvEmuHtmlHelpRegistered(void) {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_registered ? TRUE : FALSE;
}

int KvPeHtmlHelpSetRegistered(BOOL registered) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_registered = registered != FALSE;
    return KVPE_OK;
}

int KvPeHtmlHelpSetMainType(BOOL readable) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_mainReadable = readable != FALSE;
    return KVPE_OK;
}

int KvPeHtmlHelpFailDisplays(BOOL fail) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_failDisplays = fail != FALSE;
    return KVPE_OK;
}

int KvPeHtmlHelpCallCount(void) {
    std::lock_guard<std::mutex> lock(g_lock);
    return static_cast<int>(g_calls.size());
}

// Copies the record out, so it stays valid after a reset. Indexes start at 0 in the order the
// calls were recorded.
int KvPeHtmlHelpGetCall(DWORD index, KvPeHelpCall* out) {
    if (out == nullptr) return KVPE_BAD_ARGUMENT;
    std::lock_guard<std::mutex> lock(g_lock);
    if (index >= g_calls.size()) return KVPE_NOT_FOUND;
    *out = g_calls[index];
    return KVPE_OK;
}

HWND KvPeHtmlHelpWindow(const WCHAR* type) {
    std::lock_guard<std::mutex> lock(g_lock);
    const auto found = g_windows.find(type ? type : L"");
    return found != g_windows.end() && IsWindow(found->second) ? found->second : nullptr;
}

int KvPeHtmlHelpReset(void) {
    std::lock_guard<std::mutex> lock(g_lock);
    // DestroyWindow works only on the thread that made the window. Windows of other threads stay
    // open and are merely forgotten; for one already destroyed the thread id is 0, which matches
    // no thread.
    for (auto& [type, window] : g_windows)
        if (window && GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) DestroyWindow(window);
    g_windows.clear();
    g_calls.clear();
    g_defined.clear();
    g_names.clear();
    g_registered = g_mainReadable = true;
    g_failDisplays = false;
    return KVPE_OK;
}

}  // extern "C"
