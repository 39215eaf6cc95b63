// Thin wrappers of dialog controls, the holder of the visual-styles library, and the window
// subclasses that give push buttons a hot-tracking state and draw a joined edit field and +/-
// button in the current visual style. Without the visual-styles library everything works as
// plain controls. Windows builds only.
#pragma once

#ifdef _WIN32
#include <windows.h>
#include <uxtheme.h>

#include "platform/handles.h"

namespace kv::driverui {

// A dialog control: its window and id, taken from the parent dialog by id.
class CQYWnd {
public:
    CQYWnd(HWND dialog, int id) : m_hWnd(GetDlgItem(dialog, id)), m_nId(id) {}
    virtual ~CQYWnd() = default;
    HWND Window() const { return m_hWnd; }
    int Id() const { return m_nId; }
    // Enabled and shown when on, else disabled and hidden.
    void EnableAndShow(BOOL on);

protected:
    HWND m_hWnd;
    int m_nId;
};

// A combo box whose items carry the settings value each stands for.
class CQYComboBox : public CQYWnd {
public:
    CQYComboBox(HWND dialog, int id) : CQYWnd(dialog, id) {}
    // Selects the first item carrying value: the select result; -1 when none carries it (the
    // selection is left as it was).
    LRESULT SelectByValue(LPARAM value);
    // The selected item's value; CB_ERR (-1) when nothing is selected.
    LRESULT GetSelectedValue() const;
    // The selected item's text into buffer (which holds the item's length + 1); CB_ERR when none.
    LRESULT GetSelectedText(wchar_t* buffer) const;
    // Stores value at index; -1 is never stored (and returned).
    LRESULT SetItemValue(int index, LPARAM value);
    // Paints one item of an owner-drawn list: text (or the item's own text when null) at x =
    // (horizontal base unit / 4) * 2 in the selected, disabled or normal colours.
    void DrawItem(const DRAWITEMSTRUCT* item, const wchar_t* text, int maxLength);
};

// The visual-styles library with its functions resolved on first use; every wrapper gives 0 (or
// null) when the library or the function is missing.
class CUxThemeDll {
public:
    // module: shared, never freed; null: "UxTheme.dll" from the system folder, owned.
    explicit CUxThemeDll(HMODULE module = nullptr);
    ~CUxThemeDll();
    CUxThemeDll(const CUxThemeDll&) = delete;
    CUxThemeDll& operator=(const CUxThemeDll&) = delete;

    HMODULE Module() const { return m_hModule; }
    BOOL IsThemeActive();
    HTHEME OpenThemeData(HWND window, const wchar_t* classList);
    HRESULT CloseThemeData(HTHEME theme);
    HRESULT EnableThemeDialogTexture(HWND window, DWORD flags);
    BOOL IsThemeBackgroundPartiallyTransparent(HTHEME theme, int state);
    HRESULT DrawThemeParentBackground(HWND window, HDC dc, const RECT* rect);
    HRESULT DrawThemeBackground(HTHEME theme, HDC dc, int state, const RECT* rect, const RECT* clip);
    COLORREF GetThemeSysColor(HTHEME theme, int colorId);
    HRESULT DrawThemeText(HTHEME theme, HDC dc, int state, const wchar_t* text, const RECT* rect);

private:
    template <typename Fn>
    Fn Resolve(FARPROC& slot, const char* name);

    // In the order of the library's functions as the holder knows them.
    FARPROC m_pfnIsThemeActive = nullptr;
    FARPROC m_pfnOpenThemeData = nullptr;
    FARPROC m_pfnCloseThemeData = nullptr;
    FARPROC m_pfnEnableThemeDialogTexture = nullptr;
    FARPROC m_pfnIsThemeBackgroundPartiallyTransparent = nullptr;
    FARPROC m_pfnDrawThemeParentBackground = nullptr;
    FARPROC m_pfnDrawThemeBackground = nullptr;
    FARPROC m_pfnGetThemeSysColor = nullptr;
    FARPROC m_pfnDrawThemeText = nullptr;
    HMODULE m_hModule = nullptr;    // the library in use: the caller's, or the one loaded here
    platform::UniqueModule m_owned;  // the library loaded here (empty for the caller's)
};

// Hot-tracking states of a themed push button.
inline constexpr int kThemeStateNormal = 1, kThemeStateHot = 2, kThemeStateDisabled = 4;

// The record of one subclassed control, kept in its window's user data.
struct ThemedControlRecord {
    explicit ThemedControlRecord(HMODULE library) : theme(library) {}
    CUxThemeDll theme;  // shares the sheet's library, never frees it
    HWND window = nullptr;
    HTHEME themeData = nullptr;
    WNDPROC oldProc = nullptr;
    int state = kThemeStateNormal;
};

// Subclasses a push button with the sheet's library (theme holder); false when nothing was
// subclassed.
bool InstallThemedButton(HWND button, const CUxThemeDll& holder);
void RemoveThemedButton(HWND button);
// Both windows or neither are subclassed.
bool InstallThemedSpinPair(HWND edit, HWND spin, const CUxThemeDll& holder);
void RemoveThemedSpinPair(HWND edit, HWND spin);
// Paints the small button of a spin pair ("+", "-" or a blank face): 1, or 0 when the window is
// not subclassed or a theme call fails.
int DrawThemedSpinButton(const DRAWITEMSTRUCT* item, const wchar_t* text, BOOL enabled);
// The record of a subclassed window (null for others); for tests.
const ThemedControlRecord* FindThemedRecord(HWND window);

}  // namespace kv::driverui
#endif
