// The status module's dialog framework: every window of the module is a dialog on a template of
// the UI resource module, bound to an object whose virtual DialogProc sees its messages.
//   CStmDialog           the system's modal loop (EndDialog ends it);
//   CStmModelessDialog   created modeless and run by the framework's own loop, which offers
//                        every message to PreTranslateMessage first; the dialog ends its run
//                        with EndRun(code). Runs nest (an alert run inside the status window's
//                        handler): each run ends on its own dialog's end only, and a quit that
//                        ends an outer run while an inner one is running is kept and posted
//                        again when the inner run returns, so no run loses its end.
// Beside them CStyledText (font and colours of one static text) and the text and font helpers.
#pragma once

#include "driver/statusmonitor/utilities/StmObject.h"
#include "driver/statusmonitor/utilities/StmString.h"
#include "platform/handles.h"

#include <windows.h>

#include <cstdint>

class CStmDialog : public CStmObject {
public:
    CStmDialog() = default;
    ~CStmDialog() override = default;
    CStmDialog(const CStmDialog&) = delete;
    CStmDialog& operator=(const CStmDialog&) = delete;

    // The system's result (EndDialog's code), or -1 when there is no template or module, or the
    // dialog could not be made.
    virtual INT_PTR DoModal();
    virtual INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // At WM_INITDIALOG, before DialogProc sees it: derived dialogs fetch their controls here.
    virtual void BindControls(HWND hwnd, WPARAM wParam, LPARAM lParam);

    static INT_PTR CALLBACK StaticDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_hWnd = nullptr;            // set at WM_INITDIALOG
    HMODULE m_hResource = nullptr;    // null: the module's UI resource module (DoModal fills it in)
    HWND m_hParent = nullptr;         // owner, may be null
    int32_t m_nTemplateId = 0;        // 0: none
    kv::platform::UniqueFont m_hSubstituteFont;  // the double-byte substitute font (until WM_DESTROY)

protected:
    // The module a run loads the template from: the set one, else the UI resource module the
    // status module keeps, else the status module's own instance; null when none.
    HMODULE ResolveResourceModule();
    // Both runs' procedure; `modeless` moves the window without activating it.
    static INT_PTR Dispatch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool modeless);
};

class CStmModelessDialog : public CStmDialog {
public:
    // The exit code of the quit that ended this run, or -1 when nothing could be run.
    INT_PTR DoModal() override;
    void BindControls(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    // Non-zero: the message is consumed.
    virtual int32_t PreTranslateMessage(MSG* msg);

    // Ends this dialog's run with the code (posts the quit message that carries it).
    void EndRun(int32_t code);
    // True once the run of this dialog has been asked to end.
    bool RunEnded() const { return m_bEnded; }

    static INT_PTR CALLBACK StaticDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

private:
    bool m_bEnded = false;
    int32_t m_nEndCode = 0;
    CStmModelessDialog* m_pOuterRun = nullptr;  // the run this one is nested in (same thread)
};

// The substitute-font rule: on a double-byte system, a dialog in "MS Sans Serif" or "Helv"
// gets the default GUI font at the template's point size (8 pt keeps the GUI font's height).
// The font is set on the dialog and the caller deletes it; null when nothing was replaced.
HFONT CreateDbcsDialogFont(CStmDialog* dialog, HWND hwnd);
// The same with the system's double-byte support given (the rule without the system question).
HFONT CreateDbcsDialogFontFor(HWND hwnd, bool doubleByteSystem);
// Enumeration callback: WM_SETFONT (lParam: the font) with redraw to the child; goes on.
BOOL CALLBACK SetFontEnumProc(HWND child, LPARAM font);
// The whole text of the window (buffer of 64 characters, grown by 64 while the text fills it);
// empty for a window without text.
void GetWindowTextString(HWND hwnd, CStmString& out);

// The font and colours of one static text; the owning dialog answers WM_CTLCOLORSTATIC with
// them.
class CStyledText : public CStmObject {
public:
    CStyledText();
    ~CStyledText() override;
    CStyledText(const CStyledText&) = delete;
    CStyledText& operator=(const CStyledText&) = delete;

    // Creates the font once (size in points at the parent's vertical resolution) and sets it on
    // the control without redraw; 0 when no control is set.
    int ApplyFont();
    void SetBkColor(BYTE red, BYTE green, BYTE blue);
    // The dialog's WM_CTLCOLORSTATIC answer for the control.
    HBRUSH CtlColor(HDC dc) const;

    HWND m_hWnd = nullptr;
    kv::platform::UniqueFont m_hFont;
    int32_t m_nWeight = 0;
    int32_t m_nSize = 8;
    COLORREF m_crText;
    COLORREF m_crBack;
    kv::platform::UniqueBrush m_hBackBrush;
    CStmString m_strFaceName;
    int32_t m_nUnderline = 0;
};
