#include "station/afx/AfxWnd.h"

#include "station/afx/AfxApp.h"
#include "station/afx/AfxDialog.h"
#include "station/afx/AfxGdi.h"
#include "station/afx/AfxSeams.h"
#include "station/afx/AfxTemporary.h"

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

// ---- objects and message maps ------------------------------------------------------------------

const CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), nullptr, nullptr};
const CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
    for (const CRuntimeClass* c = this; c; c = c->m_pfnGetBaseClass ? c->m_pfnGetBaseClass() : nullptr) {
        if (c == base) return true;
    }
    return false;
}

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_MSGMAP_ENTRY* CCmdTarget::FindEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id) {
    for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e) {
            if (e->nMessage != message) continue;
            if (message == WM_COMMAND || message == WM_NOTIFY) {
                if (e->nCode == code && id >= e->nID && id <= e->nLastID) return e;
            } else {
                return e;
            }
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT id, int code, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    UINT message = code == static_cast<int>(0x80000000u) ? WM_NOTIFY : WM_COMMAND;
    const AFX_MSGMAP_ENTRY* e = nullptr;
    if (message == WM_NOTIFY) {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        e = FindEntry(GetMessageMap(), WM_NOTIFY, header->code, id);
    } else {
        e = FindEntry(GetMessageMap(), WM_COMMAND, static_cast<UINT>(code), id);
    }
    if (!e) return FALSE;
    LRESULT ignored = 0;
    return e->pfn(this, message, wParam, lParam, result ? result : &ignored);
}

void CCmdTarget::BeginWaitCursor() { AfxGetApp() ? AfxGetApp()->DoWaitCursor(1) : void(); }
void CCmdTarget::EndWaitCursor() { AfxGetApp() ? AfxGetApp()->DoWaitCursor(-1) : void(); }
void CCmdTarget::RestoreWaitCursor() { AfxGetApp() ? AfxGetApp()->DoWaitCursor(0) : void(); }

// ---- handle maps ---------------------------------------------------------------------------------

namespace {

std::mutex g_mapLock;
std::unordered_map<HWND, CWnd*>& PermanentMap() {
    static std::unordered_map<HWND, CWnd*> map;
    return map;
}

// Wrappers handed out by FromHandle for windows without an object.
afx::detail::TemporaryMap<CWnd, HWND>& Temporaries() {
    static auto* map = new afx::detail::TemporaryMap<CWnd, HWND>;
    return *map;
}

// The messages being handled on this thread, innermost last, for Default(). Plain data only:
// thread_local objects with destructors are not safe in the static runtime.
struct CurrentMessage {
    CWnd* wnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
constexpr int kMaxNesting = 256;
thread_local CurrentMessage t_current[kMaxNesting];
thread_local int t_depth = 0;

std::mutex g_cleanupLock;
std::vector<void (*)(DWORD)>& Cleanups() {
    static auto* list = new std::vector<void (*)(DWORD)>;
    return *list;
}

}  // namespace

void afx::detail::AddThreadCleanup(void (*cleanup)(DWORD)) {
    std::lock_guard<std::mutex> lock(g_cleanupLock);
    Cleanups().push_back(cleanup);
}

void AfxTermThread() {
    DWORD id = ::GetCurrentThreadId();
    Temporaries().ForgetThread(id);
    std::vector<void (*)(DWORD)> cleanups;
    {
        std::lock_guard<std::mutex> lock(g_cleanupLock);
        cleanups = Cleanups();
    }
    for (auto* cleanup : cleanups) cleanup(id);
}

HWND AfxSafeHwnd(const CWnd* wnd) { return wnd ? wnd->m_hWnd : nullptr; }

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

CWnd::~CWnd() {
    if (m_hWnd) {
        HWND hwnd = m_hWnd;
        if (FromHandlePermanent(hwnd) == this) {
            // A window outliving its object would call a destroyed object: end the window first.
            if (::IsWindow(hwnd) && m_pfnSuper) {
                ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
            }
            Detach();
            if (::IsWindow(hwnd) && !(::GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD)) {
                ::DestroyWindow(hwnd);
            }
        }
    }
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
    std::lock_guard<std::mutex> lock(g_mapLock);
    auto it = PermanentMap().find(hwnd);
    return it == PermanentMap().end() ? nullptr : it->second;
}

CWnd* CWnd::FromHandle(HWND hwnd) {
    if (!hwnd) return nullptr;
    if (CWnd* wnd = FromHandlePermanent(hwnd)) return wnd;
    CWnd* wnd = Temporaries().Get(hwnd);
    wnd->m_hWnd = hwnd;
    return wnd;
}

BOOL CWnd::Attach(HWND hwnd) {
    if (!hwnd || m_hWnd) return FALSE;
    std::lock_guard<std::mutex> lock(g_mapLock);
    m_hWnd = hwnd;
    PermanentMap()[hwnd] = this;
    return TRUE;
}

HWND CWnd::Detach() {
    HWND hwnd = m_hWnd;
    if (hwnd) {
        std::lock_guard<std::mutex> lock(g_mapLock);
        auto it = PermanentMap().find(hwnd);
        if (it != PermanentMap().end() && it->second == this) PermanentMap().erase(it);
    }
    m_hWnd = nullptr;
    return hwnd;
}

BOOL CWnd::SubclassWindow(HWND hwnd) {
    if (!Attach(hwnd)) return FALSE;
    WNDPROC old = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(hwnd, GWLP_WNDPROC));
    if (old != AfxWndProc) {
        m_pfnSuper = old;
        ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc));
    }
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    HWND child = ::GetDlgItem(parent->GetSafeHwnd(), static_cast<int>(id));
    return child ? SubclassWindow(child) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
    if (m_pfnSuper && m_hWnd) {
        ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    }
    m_pfnSuper = nullptr;
    return Detach();
}

// ---- creation -----------------------------------------------------------------------------------

namespace {
thread_local CWnd* t_creating = nullptr;

// Attaches the object being created to its window at the first message the window receives.
LRESULT CALLBACK CreationHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND && t_creating) {
        CWnd* wnd = t_creating;
        t_creating = nullptr;
        wnd->SubclassWindow(reinterpret_cast<HWND>(wParam));
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
}  // namespace

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, LPVOID param) {
    HHOOK hook = ::SetWindowsHookExW(WH_CBT, &CreationHook, nullptr, ::GetCurrentThreadId());
    t_creating = this;
    HWND hwnd = ::CreateWindowExW(exStyle, className, windowName, style, rect.left, rect.top,
                                  rect.right - rect.left, rect.bottom - rect.top, parent->GetSafeHwnd(),
                                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), AfxGetInstanceHandle(), param);
    t_creating = nullptr;
    ::UnhookWindowsHookEx(hook);
    if (!hwnd) {
        if (m_hWnd) Detach();
        return FALSE;
    }
    return m_hWnd == hwnd;
}

BOOL CWnd::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id);
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd) return FALSE;
    return ::DestroyWindow(m_hWnd);
}

// ---- dispatch -----------------------------------------------------------------------------------

LRESULT AfxCallWndProc(CWnd* wnd, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (t_depth < kMaxNesting) t_current[t_depth] = {wnd, message, wParam, lParam};
    ++t_depth;
    LRESULT result = wnd->WindowProc(message, wParam, lParam);
    --t_depth;
    if (message == WM_NCDESTROY) {
        // The handle is gone: unlink the object, then let it end itself.
        WNDPROC super = wnd->m_pfnSuper;
        if (super && ::IsWindow(hwnd)) {
            ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(super));
        }
        wnd->m_pfnSuper = nullptr;
        wnd->Detach();
        // The end of the main window ends the application's loop.
        if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == wnd && app->m_nThreadID == ::GetCurrentThreadId()) {
            app->m_pMainWnd = nullptr;
            ::PostQuitMessage(0);
        }
        wnd->PostNcDestroy();
    }
    return result;
}

LRESULT CALLBACK AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
    if (!wnd) {
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return AfxCallWndProc(wnd, hwnd, message, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result)) {
        result = DefWindowProc(message, wParam, lParam);
    }
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_COMMAND) {
        if (OnCommand(wParam, lParam)) {
            *result = 1;
            return TRUE;
        }
        return FALSE;
    }
    if (message == WM_NOTIFY) {
        LRESULT r = 0;
        if (OnNotify(wParam, lParam, &r)) {
            *result = r;
            return TRUE;
        }
        return FALSE;
    }
    const AFX_MSGMAP_ENTRY* e = FindEntry(GetMessageMap(), message, 0, 0);
    if (!e) return FALSE;
    LRESULT r = 0;
    BOOL handled = e->pfn(this, message, wParam, lParam, &r);
    if (handled) *result = r;
    return handled;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    UINT id = LOWORD(wParam);
    int code = HIWORD(wParam);
    // Accelerators and menus (no control) arrive as code 1 and 0: both are commands.
    if (lParam == 0 && code == 1) code = 0;
    return OnCmdMsg(id, code, wParam, lParam, nullptr);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (!header) return FALSE;
    return OnCmdMsg(static_cast<UINT>(header->idFrom), static_cast<int>(0x80000000u), wParam, lParam, result);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pfnSuper) return ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() {
    if (t_depth <= 0 || t_depth > kMaxNesting || t_current[t_depth - 1].wnd != this) return 0;
    const CurrentMessage& m = t_current[t_depth - 1];
    return DefWindowProc(m.message, m.wParam, m.lParam);
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWnd::WalkPreTranslateTree(MSG* msg) {
    for (HWND hwnd = msg->hwnd; hwnd; hwnd = ::GetParent(hwnd)) {
        if (CWnd* wnd = FromHandlePermanent(hwnd)) {
            if (wnd->PreTranslateMessage(msg)) return TRUE;
        }
        if (!(::GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD)) break;
    }
    return FALSE;
}

BOOL CWnd::UpdateData(BOOL saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const CDataExchange::Failure&) {
        return FALSE;
    }
    return TRUE;
}

// ---- helpers ------------------------------------------------------------------------------------

CWnd* CWnd::GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }

int CWnd::GetDlgItemText(int id, CString& text) const {
    HWND child = ::GetDlgItem(m_hWnd, id);
    text.Empty();
    if (!child) return 0;
    FromHandle(child)->GetWindowText(text);
    return text.GetLength();
}

void CWnd::GetWindowText(CString& text) const {
    int n = ::GetWindowTextLengthW(m_hWnd);
    wchar_t* buffer = text.GetBufferSetLength(n + 1);
    int got = ::GetWindowTextW(m_hWnd, buffer, n + 1);
    text.ReleaseBuffer(got > 0 ? got : 0);
}

int CWnd::GetCheckedRadioButton(int first, int last) const {
    for (int id = first; id <= last; ++id) {
        if (::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED) return id;
    }
    return 0;
}

BOOL CWnd::SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags) {
    HWND insertAfter = nullptr;
    if (after == &wndTop) insertAfter = HWND_TOP;
    else if (after == &wndTopMost) insertAfter = HWND_TOPMOST;
    else if (after == &wndNoTopMost) insertAfter = HWND_NOTOPMOST;
    else if (after == &wndBottom) insertAfter = HWND_BOTTOM;
    else insertAfter = after->GetSafeHwnd();
    return ::SetWindowPos(m_hWnd, insertAfter, x, y, cx, cy, flags);
}

void CWnd::ScreenToClient(LPRECT r) const {
    ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&r->left));
    ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&r->right));
}

void CWnd::ClientToScreen(LPRECT r) const {
    ::ClientToScreen(m_hWnd, reinterpret_cast<POINT*>(&r->left));
    ::ClientToScreen(m_hWnd, reinterpret_cast<POINT*>(&r->right));
}

void CWnd::CenterWindow(CWnd* alternateOwner) {
    RECT mine{}, area{};
    ::GetWindowRect(m_hWnd, &mine);
    HWND owner = alternateOwner ? alternateOwner->m_hWnd : ::GetWindow(m_hWnd, GW_OWNER);
    if (owner && ::IsWindowVisible(owner)) {
        ::GetWindowRect(owner, &area);
    } else {
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    }
    int w = mine.right - mine.left, h = mine.bottom - mine.top;
    int x = area.left + ((area.right - area.left) - w) / 2;
    int y = area.top + ((area.bottom - area.top) - h) / 2;
    ::SetWindowPos(m_hWnd, nullptr, x < 0 ? 0 : x, y < 0 ? 0 : y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
    DWORD style = GetStyle();
    DWORD changed = (style & ~remove) | add;
    if (changed == style) return FALSE;
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(changed));
    if (flags) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags) {
    DWORD style = GetExStyle();
    DWORD changed = (style & ~remove) | add;
    if (changed == style) return FALSE;
    ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, static_cast<LONG_PTR>(changed));
    if (flags) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    return TRUE;
}

CMenu* CWnd::GetSystemMenu(BOOL revert) const { return CMenu::FromHandle(::GetSystemMenu(m_hWnd, revert)); }

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc) {
    return afx::CurrentWindowTimers().Set(m_hWnd, id, elapse, proc);
}

BOOL CWnd::KillTimer(UINT_PTR id) { return afx::CurrentWindowTimers().Kill(m_hWnd, id); }

int CWnd::MessageBox(LPCWSTR text, LPCWSTR caption, UINT type) {
    CString title = caption ? CString(caption) : (AfxGetApp() ? CString(AfxGetApp()->m_pszAppName) : CString());
    return ::MessageBoxW(m_hWnd, text, title, type);
}

// ---- window classes ------------------------------------------------------------------------------

LPCWSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon) {
    static std::mutex lock;
    static std::vector<std::unique_ptr<wchar_t[]>> names;
    wchar_t name[96];
    _snwprintf(name, 95, L"Afx:%p:%x:%p:%p:%p", static_cast<void*>(AfxGetInstanceHandle()), classStyle,
               static_cast<void*>(cursor), static_cast<void*>(background), static_cast<void*>(icon));
    name[95] = 0;
    std::lock_guard<std::mutex> guard(lock);
    WNDCLASSW wc{};
    if (!::GetClassInfoW(AfxGetInstanceHandle(), name, &wc)) {
        wc.style = classStyle;
        wc.lpfnWndProc = &AfxWndProc;
        wc.hInstance = AfxGetInstanceHandle();
        wc.hCursor = cursor;
        wc.hbrBackground = background;
        wc.hIcon = icon;
        wc.lpszClassName = name;
        if (!::RegisterClassW(&wc)) return nullptr;
    }
    for (auto& n : names) {
        if (wcscmp(n.get(), name) == 0) return n.get();
    }
    names.push_back(std::make_unique<wchar_t[]>(96));
    wcscpy(names.back().get(), name);
    return names.back().get();
}

BOOL AfxRegisterDialogClass(LPCWSTR className, HICON icon, HICON smallIcon) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    if (::GetClassInfoExW(AfxGetInstanceHandle(), className, &wc)) return TRUE;
    // A copy of the system dialog class under the new name.
    if (!::GetClassInfoExW(nullptr, L"#32770", &wc)) return FALSE;
    wc.cbSize = sizeof(wc);
    wc.hInstance = AfxGetInstanceHandle();
    wc.lpszClassName = className;
    if (icon) wc.hIcon = icon;
    if (smallIcon) wc.hIconSm = smallIcon;
    wc.style &= ~CS_GLOBALCLASS;
    return ::RegisterClassExW(&wc) != 0;
}

const CWnd wndTop;
const CWnd wndBottom;
const CWnd wndTopMost;
const CWnd wndNoTopMost;
