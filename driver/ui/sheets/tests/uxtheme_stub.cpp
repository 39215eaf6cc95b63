// A stand-in of the visual-styles library for the sheets' tests: a style is active or not as the
// test sets it (KvThemeSetActive), the theme data is a fixed handle, drawing is recorded (the last
// text, the calls' count) and can be made to fail (KvThemeSetDrawFails).
#include <windows.h>

#include <cwchar>

// The library's own handle type; its header is left out, as it declares these functions imported.
using HTHEME = HANDLE;

namespace {
BOOL g_active = FALSE;
BOOL g_drawFails = FALSE;
LONG g_backgrounds = 0, g_parentBackgrounds = 0, g_opened = 0, g_closed = 0;
DWORD g_textureFlags = 0;
wchar_t g_lastText[16] = {};
HTHEME const kTheme = reinterpret_cast<HTHEME>(0x7E7E);
}  // namespace

extern "C" {
BOOL WINAPI IsThemeActive() { return g_active; }
HTHEME WINAPI OpenThemeData(HWND, LPCWSTR) {
    InterlockedIncrement(&g_opened);
    return kTheme;
}
HRESULT WINAPI CloseThemeData(HTHEME theme) {
    if (theme == kTheme) InterlockedIncrement(&g_closed);
    return S_OK;
}
HRESULT WINAPI EnableThemeDialogTexture(HWND, DWORD flags) {
    g_textureFlags = flags;
    return S_OK;
}
BOOL WINAPI IsThemeBackgroundPartiallyTransparent(HTHEME, int, int) { return TRUE; }
HRESULT WINAPI DrawThemeParentBackground(HWND, HDC, RECT*) {
    InterlockedIncrement(&g_parentBackgrounds);
    return S_OK;
}
HRESULT WINAPI DrawThemeBackground(HTHEME, HDC dc, int, int, const RECT* rect, const RECT*) {
    InterlockedIncrement(&g_backgrounds);
    if (g_drawFails) return E_FAIL;
    FillRect(dc, rect, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    return S_OK;
}
COLORREF WINAPI GetThemeSysColor(HTHEME, int id) { return RGB(1, 2, id); }
HRESULT WINAPI DrawThemeText(HTHEME, HDC, int, int, LPCWSTR text, int, DWORD, DWORD, const RECT*) {
    wcsncpy(g_lastText, text ? text : L"", 15);
    return S_OK;
}

void KvThemeSetActive(BOOL on) { g_active = on; }
void KvThemeSetDrawFails(BOOL on) { g_drawFails = on; }
int KvThemeBackgrounds() { return static_cast<int>(g_backgrounds); }
int KvThemeParentBackgrounds() { return static_cast<int>(g_parentBackgrounds); }
int KvThemeOpened() { return static_cast<int>(g_opened); }
int KvThemeClosed() { return static_cast<int>(g_closed); }
DWORD KvThemeTextureFlags() { return g_textureFlags; }
const wchar_t* KvThemeLastText() { return g_lastText; }
}
