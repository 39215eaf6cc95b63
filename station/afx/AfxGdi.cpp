#include "station/afx/AfxGdi.h"

#include "station/afx/AfxApp.h"
#include "station/afx/AfxSeams.h"
#include "station/afx/AfxTemporary.h"
#include "platform/handles.h"

#include <memory>
#include <unordered_map>

BOOL CGdiObject::Attach(HGDIOBJ object) {
    if (!object) return FALSE;
    DeleteObject();
    m_hObject = object;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ object = m_hObject;
    m_hObject = nullptr;
    return object;
}

// CGdiObject, CDC and CMenu are owners themselves, with the class library's public raw m_h*
// members: their closes below are the owners' own.
BOOL CGdiObject::DeleteObject() {
    if (!m_hObject) return FALSE;
    BOOL ok = ::DeleteObject(m_hObject);
    m_hObject = nullptr;
    return ok;
}

BOOL CFont::CreatePointFont(int pointSize, LPCWSTR faceName, CDC* dc) {
    LOGFONTW font{};
    kv::platform::UniqueWindowDC screen;
    if (!dc) screen = kv::platform::UniqueWindowDC::Get(nullptr);
    font.lfHeight = -MulDiv(pointSize, ::GetDeviceCaps(dc ? dc->m_hDC : screen.get(), LOGPIXELSY), 720);
    font.lfCharSet = DEFAULT_CHARSET;
    wcsncpy(font.lfFaceName, faceName ? faceName : L"", LF_FACESIZE - 1);
    return CreateFontIndirect(&font);
}

BOOL CBitmap::LoadBitmap(UINT id) {
    HBITMAP bitmap = ::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id));
    if (!bitmap) bitmap = ::LoadBitmapW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(id));
    return Attach(bitmap);
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
    return Attach(::CreateCompatibleBitmap(dc->m_hDC, width, height));
}

namespace {
afx::detail::TemporaryMap<CDC, HDC>& TemporaryDCs() {
    static auto* map = [] {
        auto* m = new afx::detail::TemporaryMap<CDC, HDC>;
        afx::detail::AddThreadCleanup([](DWORD id) { TemporaryDCs().ForgetThread(id); });
        return m;
    }();
    return *map;
}
afx::detail::TemporaryMap<CMenu, HMENU>& TemporaryMenus() {
    static auto* map = [] {
        auto* m = new afx::detail::TemporaryMap<CMenu, HMENU>;
        afx::detail::AddThreadCleanup([](DWORD id) { TemporaryMenus().ForgetThread(id); });
        return m;
    }();
    return *map;
}
}  // namespace

CDC::~CDC() {
    if (m_owned && m_hDC) ::DeleteDC(m_hDC);
}

CDC* CDC::FromHandle(HDC dc) {
    if (!dc) return nullptr;
    CDC* wrapper = TemporaryDCs().Get(dc);
    wrapper->m_hDC = dc;
    return wrapper;
}

BOOL CDC::Attach(HDC dc) {
    if (!dc || m_hDC) return FALSE;
    m_hDC = dc;
    m_owned = false;
    return TRUE;
}

HDC CDC::Detach() {
    HDC dc = m_hDC;
    m_hDC = nullptr;
    m_owned = false;
    return dc;
}

BOOL CDC::CreateCompatibleDC(CDC* dc) {
    if (m_hDC) return FALSE;
    m_hDC = ::CreateCompatibleDC(dc ? dc->m_hDC : nullptr);
    m_owned = m_hDC != nullptr;
    return m_hDC != nullptr;
}

BOOL CDC::DeleteDC() {
    if (!m_hDC) return FALSE;
    BOOL ok = ::DeleteDC(m_hDC);
    m_hDC = nullptr;
    m_owned = false;
    return ok;
}

CSize CDC::GetTextExtent(const CString& text) const {
    SIZE size{};
    ::GetTextExtentPoint32W(m_hDC, text, text.GetLength(), &size);
    return CSize(size.cx, size.cy);
}

void CDC::FillSolidRect(const RECT* rect, COLORREF color) {
    COLORREF old = ::SetBkColor(m_hDC, color);
    ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
    ::SetBkColor(m_hDC, old);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
    RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, color);
}

CPoint CDC::MoveTo(int x, int y) {
    POINT old{};
    ::MoveToEx(m_hDC, x, y, &old);
    return CPoint(old);
}

CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd->GetSafeHwnd()) { m_hDC = ::BeginPaint(m_hWnd, &m_ps); }
CPaintDC::~CPaintDC() {
    ::EndPaint(m_hWnd, &m_ps);
    m_hDC = nullptr;
}

CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd->GetSafeHwnd()) { m_hDC = ::GetDC(m_hWnd); }
CClientDC::~CClientDC() {
    if (m_hDC) ::ReleaseDC(m_hWnd, m_hDC);
    m_hDC = nullptr;
}

CMenu::~CMenu() {
    if (m_owned && m_hMenu) ::DestroyMenu(m_hMenu);
}

CMenu* CMenu::FromHandle(HMENU menu) {
    if (!menu) return nullptr;
    CMenu* wrapper = TemporaryMenus().Get(menu);
    wrapper->m_hMenu = menu;
    return wrapper;
}

BOOL CMenu::Attach(HMENU menu) {
    if (!menu || m_hMenu) return FALSE;
    m_hMenu = menu;
    m_owned = true;
    return TRUE;
}

HMENU CMenu::Detach() {
    HMENU menu = m_hMenu;
    m_hMenu = nullptr;
    m_owned = false;
    return menu;
}

BOOL CMenu::LoadMenu(UINT id) {
    HMENU menu = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id));
    if (!menu) menu = ::LoadMenuW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(id));
    return Attach(menu);
}

BOOL CMenu::DestroyMenu() {
    if (!m_hMenu) return FALSE;
    BOOL ok = ::DestroyMenu(m_hMenu);
    m_hMenu = nullptr;
    m_owned = false;
    return ok;
}

int CMenu::GetMenuString(UINT id, CString& text, UINT flags) const {
    int n = ::GetMenuStringW(m_hMenu, id, nullptr, 0, flags);
    if (n <= 0) {
        text.Empty();
        return 0;
    }
    wchar_t* buffer = text.GetBufferSetLength(n + 1);
    ::GetMenuStringW(m_hMenu, id, buffer, n + 1, flags);
    text.ReleaseBuffer();
    return text.GetLength();
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* wnd, const RECT* rect) {
    return afx::CurrentPopupMenus().Track(m_hMenu, flags, x, y, wnd->GetSafeHwnd(), rect);
}

CWaitCursor::CWaitCursor() {
    if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(1);
}
CWaitCursor::~CWaitCursor() {
    if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(-1);
}
void CWaitCursor::Restore() {
    if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(0);
}
