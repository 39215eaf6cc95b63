#include "tests/uidriver/SheetDriver.h"

#include <prsht.h>

#include <map>
#include <mutex>
#include <vector>

#include "tools/kit/PngWriter.h"
#include "tools/kit/WindowCapture.h"

namespace kv::uidriver {

namespace {

// Each UI thread reports through its own hook (the hook runs on that thread). Two sheets on two
// threads run at once: with one shared slot the first thread's hook filled in the second
// thread's window, and the first thread's end unhooked the second's hook.
thread_local UiThread* g_current = nullptr;
thread_local HHOOK g_hook = nullptr;

}  // namespace

std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring p(path);
    return p.substr(0, p.find_last_of(L"\\/") + 1);
}

UiThread::UiThread(std::function<void()> body) : m_body(std::move(body)) {
    m_desktop = GetThreadDesktop(GetCurrentThreadId());
    m_activated = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_another = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    InitializeCriticalSection(&m_lock);
    m_thread = CreateThread(nullptr, 0, &UiThread::Run, this, 0, nullptr);
}

namespace {
BOOL CALLBACK CloseShownWindow(HWND window, LPARAM) {
    if (IsWindowVisible(window)) PostMessageW(window, WM_CLOSE, 0, 0);
    return TRUE;
}
}  // namespace

UiThread::~UiThread() {
    // A test that returned early (a failed assertion between opening the sheet and closing it)
    // leaves the thread's windows open, and the sheet's modal loop would wait for a person for
    // ever: its windows are asked to close (a message box or a dialog closes, a property sheet
    // cancels) until the thread has ended, so that the failure is reported.
    const DWORD id = m_thread ? GetThreadId(m_thread) : 0;
    while (id && WaitForSingleObject(m_thread, 0) == WAIT_TIMEOUT) {
        EnumThreadWindows(id, &CloseShownWindow, 0);
        WaitForSingleObject(m_thread, 200);
    }
    Join(INFINITE);
    if (m_thread) CloseHandle(m_thread);
    if (m_activated) CloseHandle(m_activated);
    if (m_another) CloseHandle(m_another);
    DeleteCriticalSection(&m_lock);
}

DWORD WINAPI UiThread::Run(LPVOID self) {
    auto* me = static_cast<UiThread*>(self);
    // A new thread starts on the process's desktop: it moves to its starter's before it has a
    // hook or a window (a starter on a desktop of its own, OwnDesktop.h, keeps its sheets there).
    if (me->m_desktop) SetThreadDesktop(me->m_desktop);
    g_current = me;
    g_hook = SetWindowsHookExW(WH_CBT, &UiThread::Hook, nullptr, GetCurrentThreadId());
    me->m_body();
    if (g_hook) UnhookWindowsHookEx(g_hook);
    g_hook = nullptr;
    g_current = nullptr;
    SetEvent(me->m_activated);  // a waiter learns that no window will come
    return 0;
}

namespace {
// Under Wine the hook also hears of another program's windows taking the X focus (tests run side
// by side on one display): only this process's windows are the sheet's.
bool OfThisProcess(HWND window) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process == GetCurrentProcessId();
}
}  // namespace

LRESULT CALLBACK UiThread::Hook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE && !OfThisProcess(reinterpret_cast<HWND>(wParam))) {
        // another program's window
    } else if (code == HCBT_ACTIVATE && g_current && !g_current->m_window) {
        HWND window = reinterpret_cast<HWND>(wParam);
        wchar_t cls[16] = {};
        GetClassNameW(window, cls, 16);
        if (lstrcmpW(cls, L"#32770") == 0) {
            g_current->m_window = window;
            SetEvent(g_current->m_activated);
        }
    } else if (code == HCBT_ACTIVATE && g_current) {
        HWND window = reinterpret_cast<HWND>(wParam);
        wchar_t cls[16] = {};
        GetClassNameW(window, cls, 16);
        // What comes for a person to answer is a dialog with a caption. The sheet's own popups
        // (the balloon, which has no caption; the companion tool windows beside the sheet) are
        // activated whenever the X focus lands on them, which other programs' windows on the
        // same display bring about, and as their sheet closes (its owner already hidden).
        HWND owner = GetWindow(window, GW_OWNER);
        const bool ownerClosing = owner && !IsWindowVisible(owner);
        const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE), exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
        const bool answerable = (style & WS_CAPTION) == WS_CAPTION && !(exStyle & WS_EX_TOOLWINDOW);
        if (lstrcmpW(cls, L"#32770") == 0 && window != g_current->m_window && answerable && !ownerClosing) {
            EnterCriticalSection(&g_current->m_lock);
            bool known = false;
            for (HWND w : g_current->m_dialogs) known = known || w == window;
            if (!known) g_current->m_dialogs.push_back(window);
            LeaveCriticalSection(&g_current->m_lock);
            if (!known) SetEvent(g_current->m_another);
        }
    }
    return CallNextHookEx(g_hook, code, wParam, lParam);
}

HWND UiThread::WaitForWindow(DWORD timeoutMs) {
    if (WaitForSingleObject(m_activated, timeoutMs) != WAIT_OBJECT_0) return nullptr;
    return m_window;
}

namespace {
// A dialog is activated before its modal loop shows it: wait (through its own thread) until it is.
HWND WhenShown(HWND window, DWORD start, DWORD timeoutMs) {
    while (window && IsWindow(window) && !IsWindowVisible(window) && GetTickCount() - start < timeoutMs) {
        SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_BLOCK, 200, nullptr);
        SwitchToThread();
    }
    if (window && IsWindow(window)) RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    return window;
}
bool Answerable(HWND window) { return window && IsWindow(window) && IsWindowVisible(window); }
}  // namespace

HWND WaitUntilShown(HWND window, DWORD timeoutMs) { return WhenShown(window, GetTickCount(), timeoutMs); }

namespace {
BOOL CALLBACK ChildWaitsForPaint(HWND child, LPARAM pending) {
    if (IsWindowVisible(child) && GetUpdateRect(child, nullptr, FALSE)) {
        *reinterpret_cast<bool*>(pending) = true;
        return FALSE;
    }
    return TRUE;
}
}  // namespace

bool WaitUntilPainted(HWND window, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (window && IsWindow(window)) {
        const DWORD spent = GetTickCount() - start;
        if (spent >= timeoutMs) return false;
        if (IsWindowVisible(window)) {
            if (!WaitForPostedMessages(window, timeoutMs - spent)) return false;
            bool pending = GetUpdateRect(window, nullptr, FALSE) != FALSE;
            if (!pending) EnumChildWindows(window, ChildWaitsForPaint, reinterpret_cast<LPARAM>(&pending));
            if (!pending) return true;
        }
        SwitchToThread();
    }
    return false;
}

namespace {
// A WM_NULL posted behind the messages already queued, with a mark no other poster uses and the
// call's own sequence number; the window thread's message hook sets the event of the call whose
// number its loop takes. A call that timed out leaves its marker queued: a later call on the
// same thread knows it by its number and goes on waiting for its own.
constexpr WPARAM kDrainMark = 0x4B56'4452;
std::mutex g_drainLock;
LPARAM g_drainSequence = 0;
std::map<LPARAM, HANDLE> g_drains;  // the calls waiting now, by number
LRESULT CALLBACK DrainHook(int code, WPARAM wParam, LPARAM lParam) {
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && wParam == PM_REMOVE && msg->message == WM_NULL && msg->wParam == kDrainMark) {
        std::lock_guard<std::mutex> lock(g_drainLock);
        const auto found = g_drains.find(msg->lParam);
        if (found != g_drains.end()) SetEvent(found->second);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
}  // namespace

bool WaitForPostedMessages(HWND window, DWORD timeoutMs) {
    const DWORD thread = GetWindowThreadProcessId(window, nullptr);
    if (!thread || thread == GetCurrentThreadId()) return false;
    HANDLE drained = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!drained) return false;
    // A thread that ends takes no marker any more.
    HANDLE ended = OpenThread(SYNCHRONIZE, FALSE, thread);
    LPARAM sequence;
    {
        std::lock_guard<std::mutex> lock(g_drainLock);
        sequence = ++g_drainSequence;
        g_drains[sequence] = drained;
    }
    HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, DrainHook, nullptr, thread);
    bool taken = false;
    if (hook) {
        // Messages are taken in the order they were posted: once this one is taken, the loop has
        // dispatched every earlier one.
        if (PostMessageW(window, WM_NULL, kDrainMark, sequence)) {
            HANDLE waits[2] = {drained, ended};
            taken = WaitForMultipleObjects(ended ? 2 : 1, waits, FALSE, timeoutMs) == WAIT_OBJECT_0;
        }
        UnhookWindowsHookEx(hook);
    }
    {
        std::lock_guard<std::mutex> lock(g_drainLock);
        g_drains.erase(sequence);
    }
    if (ended) CloseHandle(ended);
    CloseHandle(drained);
    return taken;
}

HWND UiThread::WaitForOtherDialog(DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        EnterCriticalSection(&m_lock);
        HWND next = m_returned < m_dialogs.size() ? m_dialogs[m_returned++] : nullptr;
        LeaveCriticalSection(&m_lock);
        // A window activated on its way out (gone again before it was shown), or one that stays
        // hidden (a program's own message window that the X focus happened to activate), is no
        // dialog a person could answer.
        if (next && !Answerable(WhenShown(next, start, timeoutMs))) continue;
        if (next) return next;
        const DWORD spent = GetTickCount() - start;
        if (spent >= timeoutMs) return nullptr;
        HANDLE waits[2] = {m_another, m_thread};
        if (WaitForMultipleObjects(2, waits, FALSE, timeoutMs - spent) != WAIT_OBJECT_0) {
            EnterCriticalSection(&m_lock);
            next = m_returned < m_dialogs.size() ? m_dialogs[m_returned++] : nullptr;
            LeaveCriticalSection(&m_lock);
            if (next && !Answerable(WhenShown(next, start, timeoutMs))) continue;
            return next;
        }
    }
}

std::wstring WindowText(HWND window) {
    // A message box's text is its static control 0xFFFF.
    HWND text = GetDlgItem(window, 0xFFFF);
    if (!text) text = GetDlgItem(window, 100);  // Wine's message box
    // As the window keeps it: no WM_GETTEXT sent to the window's thread, which may be held in a
    // wait only the test's thread ends.
    wchar_t buffer[2048] = {};
    if (text) InternalGetWindowText(text, buffer, 2048);
    else InternalGetWindowText(window, buffer, 2048);
    return buffer;
}

void ClickDialogButton(HWND dialog, int id) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void AnswerDialog(HWND dialog, int id, HWND owner, DWORD timeoutMs) {
    ClickDialogButton(dialog, id);
    const DWORD start = GetTickCount();
    while (IsWindow(dialog) && GetTickCount() - start < timeoutMs) {
        SendMessageTimeoutW(owner, WM_NULL, 0, 0, SMTO_BLOCK, 200, nullptr);
        SwitchToThread();
    }
    // Sent after the dialog's own loop ended: handled once the answer's work is done.
    SendMessageTimeoutW(owner, WM_NULL, 0, 0, SMTO_BLOCK, timeoutMs, nullptr);
}

bool UiThread::Join(DWORD timeoutMs) { return m_thread && WaitForSingleObject(m_thread, timeoutMs) == WAIT_OBJECT_0; }

std::wstring ControlText(HWND dialog, int id) {
    wchar_t text[1024] = {};
    GetDlgItemTextW(dialog, id, text, 1024);
    return text;
}

void PressSheetButton(HWND sheet, int button) {
    // Posted: the sheet's modal loop runs on its own thread and ends only after a posted message.
    PostMessageW(sheet, PSM_PRESSBUTTON, static_cast<WPARAM>(button), 0);
}

HWND CurrentPage(HWND sheet) { return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)); }

bool WriteScreen(const std::wstring& name, int width, int height, const std::vector<uint8_t>& rgb) {
    if (rgb.empty() || width <= 0 || height <= 0) return false;
    const std::wstring folder = ProgramFolder() + L"..\\screens";
    CreateDirectoryW(folder.c_str(), nullptr);
    // A second run of the same program (another edition) names its screens apart.
    wchar_t suffix[32] = {};
    const DWORD n = GetEnvironmentVariableW(L"KV_SCREEN_SUFFIX", suffix, 32);
    const std::wstring file = name + (n > 0 && n < 32 ? std::wstring(suffix) : std::wstring());
    return afx::testing::WritePng(folder + L"\\" + file + L".png", static_cast<uint32_t>(width), static_cast<uint32_t>(height), rgb);
}

bool CaptureScreen(HWND window, const std::wstring& name) {
    int w = 0, h = 0;
    const std::vector<uint8_t> rgb = afx::testing::WindowPixels(window, w, h);
    return WriteScreen(name, w, h, rgb);
}

}  // namespace kv::uidriver
