// The preference dialogs' two list controls: the notification list (control 200, report style,
// rows switched on and off by a click on the row or the space bar) and the tray-icon chooser
// (control 205, the three tray-icon pictures, its own selection frames, greyed while the tray
// icon is off).
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <string>

class CNotifyList {
public:
    // Binds the list window, loads the state texts (1122 on, 1123 off) and the small images
    // (bitmap 400: off, then on) and inserts the two columns.
    bool Create(HWND list, HMODULE resources, HMODULE pictures);
    void InsertColumns();
    void FitColumns();
    // NM_CLICK: the row under the click (the notification's position; without one the last
    // message position) toggles when the click hit its icon, label or state icon.
    void OnClick(const NMITEMACTIVATE* click);
    // LVN_KEYDOWN: the space bar toggles the selected rows.
    void OnKeyDown(const NMLVKEYDOWN* key);
    void ToggleItem(int row);
    // Row 0 .. : inserted at the top, as the dialog fills the list.
    void InsertRow(const wchar_t* text, int on, int itemNumber);
    void SetRowState(int row, int on);
    int RowState(int row) const;
    int RowItem(int row) const;
    int Rows() const;

    HWND m_hWnd = nullptr;

private:
    HIMAGELIST m_hImages = nullptr;
    std::wstring m_strOff, m_strOn;
    HMODULE m_hResource = nullptr, m_hPictures = nullptr;
};

class CIconList {
public:
    // Icon style, single selection, icons 700-702 (table module, else the resource module).
    bool Create(HWND list, HMODULE pictures, HMODULE resources, bool enabled, int chosen);
    void Enable();
    void Disable();
    void Refresh();
    void PaintFrames(HDC dc);
    static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_hWnd = nullptr;
    HIMAGELIST m_hImages = nullptr;
    WNDPROC m_pOldProc = nullptr;
    bool m_bEnabled = false;
    int m_nChosen = 0;
    bool m_bFocus = false;
};

// A bitmap or icon from the table module, else the UI resource module.
HANDLE LoadPicture(HMODULE pictures, HMODULE resources, int id, UINT type, int cx, int cy);
