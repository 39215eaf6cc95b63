// The dialog framework of the sheets: `CComDlg` for a dialog on a template of the UI module,
// `CComPropSheet` for a page of a property sheet, the common pre-handler every dialog procedure
// ends in, and `CDlgItemBase`, the value object pages, dialogs and control groups start with.
// A dialog keeps a DEVMODE snapshot from its start and puts it back when cancelled; a page
// answers the sheet's notifications and, on apply, checks for a linked driver, hands the edited
// DEVMODE back and reports OK to the host. Windows builds only.
#pragma once

#ifdef _WIN32
#include <windows.h>
#include <prsht.h>

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "driver/ui/sheets/GroupLayout.h"
#include "driver/ui/sheets/SheetState.h"

#undef DialogBox  // the platform's macro of the same name takes four arguments

namespace kv::driverui {

class CBalloonHelp;
class CQYComboBox;

class CComDlg {
public:
    explicit CComDlg(int templateId);
    virtual ~CComDlg();
    CComDlg(const CComDlg&) = delete;
    CComDlg& operator=(const CComDlg&) = delete;

    virtual void OnInitDialog(HWND window, CSheetState* state);
    virtual void HideBalloon();
    virtual void OnThemeChanged();
    virtual void OnNotify(NMHDR* header, int flag);
    virtual void OnHitTest(POINT point);
    virtual void OnActivate(WPARAM state);
    virtual void OnHelp();
    virtual void EndWith(INT_PTR result);
    virtual void OnOK();
    virtual void CancelWith(INT_PTR result);
    virtual void OnCancel();
    virtual void OnInitHook() {}
    virtual void OnCommitHook() {}
    virtual void OnCancelHook() {}
    // What a class's dialog procedure hands on besides the framework's messages (hidden by the
    // classes that take them).
    void OnCommand(WORD, WORD) {}
    bool OnMessage(UINT, WPARAM, LPARAM, INT_PTR&) { return false; }

    HWND Window() const { return m_hWnd; }
    CSheetState* State() const { return m_pState; }
    int TemplateId() const { return m_nTemplateId; }
    CBalloonHelp* Balloon() const { return m_pBalloon.get(); }
    bool HasSnapshot() const { return m_pSnapshot != nullptr; }
    // Writes the snapshot back into the settings (when both exist).
    void RestoreSnapshot();

protected:
    std::unique_ptr<std::uint8_t[]> m_pSnapshot;  // kDevModeSize bytes
    CSheetState* m_pState = nullptr;
    std::unique_ptr<CBalloonHelp> m_pBalloon;
    int m_nTemplateId;
    HWND m_hWnd = nullptr;
};

class CComPropSheet : public CComDlg {
public:
    using CComDlg::CComDlg;
    ~CComPropSheet() override;
    virtual void OnInitDialog(HWND window, const PROPSHEETPAGEW* page);
    void OnNotify(NMHDR* header, int flag) override;
    virtual void OnDestroy();
    virtual void OnUserMessage(WPARAM code);
    // The apply path (edition A: with the linked-driver check).
    void OnNotifyApply();
    HPROPSHEETPAGE PageHandle() const { return m_hPage; }
    // Edition A's step of Apply: the edition-B queue linked to the printer and the warning that
    // its driver should be used (only edition A's module holds it).
    void CheckLinkedDriver();

protected:
    using CComDlg::OnInitDialog;
    bool m_bCreatedCurrentSettings = false;
    HPROPSHEETPAGE m_hPage = nullptr;

private:
    void CreateCurrentSettingsWindow();
};

// The common pre-handler: WM_ACTIVATE, WM_NOTIFY, WM_NCHITTEST, WM_THEMECHANGED; 0 for others.
INT_PTR ComDlgPreHandler(CComDlg* dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The dialog procedure of a CComDlg class T: its object lives from WM_INITDIALOG (parameter: the
// sheet state) to WM_DESTROY; T::OnCommand(id, code) gets WM_COMMAND, T::OnMessage may take
// others (true when handled); the rest goes to the pre-handler.
template <typename T>
INT_PTR CALLBACK ComDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* dialog = reinterpret_cast<T*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_INITDIALOG) {
        std::unique_ptr<T> made(new (std::nothrow) T());
        if (!made) return TRUE;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(made.get()));
        made.release()->OnInitDialog(window, reinterpret_cast<CSheetState*>(lParam));
        return TRUE;
    }
    if (!dialog) return FALSE;
    if (message == WM_DESTROY) {
        delete dialog;
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        return FALSE;
    }
    if (message == WM_COMMAND) {
        dialog->OnCommand(LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    }
    INT_PTR result = 0;
    if (dialog->OnMessage(message, wParam, lParam, result)) return result;
    return ComDlgPreHandler(dialog, message, wParam, lParam);
}

// The same for a page: the parameter is the page description, whose lParam is the sheet state;
// T::OnDestroy runs before the object is deleted.
template <typename T>
INT_PTR CALLBACK ComPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* page = reinterpret_cast<T*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_INITDIALOG) {
        std::unique_ptr<T> made(new (std::nothrow) T());
        if (!made) return TRUE;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(made.get()));
        made.release()->OnInitDialog(window, reinterpret_cast<const PROPSHEETPAGEW*>(lParam));
        return TRUE;
    }
    if (!page) return FALSE;
    if (message == WM_DESTROY) {
        page->OnDestroy();
        delete page;
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        return FALSE;
    }
    if (message == WM_COMMAND) {
        page->OnCommand(LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    }
    INT_PTR result = 0;
    if (page->OnMessage(message, wParam, lParam, result)) return result;
    if (message == WM_USER) {
        page->OnUserMessage(wParam);
        return TRUE;
    }
    const INT_PTR handled = ComDlgPreHandler(page, message, wParam, lParam);
    return handled;
}

// What pages, dialogs and control groups start with.
class CDlgItemBase {
public:
    CDlgItemBase(HWND window, CSheetState* state);
    void EnableColorWindow();
    INT_PTR DialogBox(int templateId, HWND parent, DLGPROC procedure, LPARAM parameter);
    int MessageBox(const wchar_t* text, const wchar_t* caption, UINT type);
    // The message dialog (6380) of a kind: IDOK, IDCANCEL; 2 without a sheet state, -1 when the
    // resources are not usable. Text and caption are copied within the given lengths.
    INT_PTR ShowMessage(const wchar_t* text, std::size_t textLength, const wchar_t* caption, std::size_t captionLength, int kind);
    // Draws a bitmap of the common module centred in an owner-drawn button whose id matches.
    void DrawCenteredBitmap(const DRAWITEMSTRUCT* item, int controlId, int bitmapId);
    void FitDropDownWidth(CQYComboBox& combo);
    HFONT CreateUIFont(HDC dc);

    HWND window;
    CSheetState* state;
    CData* settings;
    CQYRes* resources;
    CUxThemeDll* theme;

private:
    void DisableColorWindow(bool& disabled);
};

// A font of the sheets: the size in points and the face (at most 31 characters) as the UI module
// gives them, -(points x pixels per inch / 72) high, the DC's character set, normal weight.
HFONT CreateSheetFont(HDC dc, const std::wstring& points, std::wstring face);

// The top of a control in the dialog's client coordinates; -1 when it does not exist.
int GetDlgItemTop(HWND dialog, int id);
// The rows of the ids in top order (ties: the smaller id first).
void RecordLayoutRows(HWND dialog, LayoutRow* rows, const std::uint16_t* ids, std::size_t count);
void ApplyLayoutRow(HWND dialog, int id, const LayoutRow& row);
void SetWindowWidth(HWND window, bool screen, int width);
void GrowWindowHeight(HWND window, bool screen, int growth);
void MoveWindowBy(HWND window, int dx, int dy);

}  // namespace kv::driverui
#endif
