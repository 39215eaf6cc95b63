// The ink-package pop-up of one ink of one printer: a modeless window with the picture of the
// ink's package (owner-drawn control 31143), a print button (31141) that prints the picture on
// the printer after a confirmation (CConfirm, template 121), a close button (31142), a tick box
// "do not show again" (31144, stored as "IsPopup" 1 of the ink's key), and in the second form
// a web button (31145) that opens the ordering page.
//   CMainFrame   template 120: the picture chosen by the ink's colour code;
//   CMainFrame2  template 129: picture and ink text from the ink table (RCDATA 31190) of the UI
//                resource module, and the web button.
// The ink's key is "<target key>\IC_JP\PopupInk<ink number>" under HKEY_CURRENT_USER.
#pragma once

#include "driver/statusmonitor/ordering/PackagePopupRules.h"
#include "driver/statusmonitor/utilities/StmString.h"
#include "driver/statusmonitor/utilities/StmTrace.h"
#include "driver/statusmonitor/window/framework/StmDialog.h"

#include <windows.h>

#include <cstdint>

namespace package_popup {
constexpr int kPrint = 31141, kClose = 31142, kPicture = 31143, kNoMore = 31144, kWeb = 31145;
constexpr int kConfirmOk = 31151, kConfirmCancel = 31152, kConfirmText = 31153;
constexpr int32_t kFirstTemplate = 120, kConfirmTemplate = 121, kSecondTemplate = 129;
constexpr UINT kTitle = 31131, kPrintText = 31132, kCloseText = 31133, kNoMoreText = 31134, kConfirmMessage = 31135,
               kConfirmCancelText = 31136, kConfirmOkText = 31137, kWebText = 31138, kWebAddress = 31139;
constexpr WORD kInkTable = 31190;
}  // namespace package_popup

class CMainFrameBase : public CStmModelessDialog {
public:
    CMainFrameBase() = default;
    ~CMainFrameBase() override = default;

    INT_PTR DialogProc(HWND, UINT, WPARAM, LPARAM) override { return TRUE; }
    void BindControls(HWND, WPARAM, LPARAM) override {}
    int32_t PreTranslateMessage(MSG*) override { return 0; }
    virtual BOOL OnInitDialog() { return TRUE; }
    virtual void OnPaint() {}
    virtual void OnCheckBtn();
    virtual void OnCancel();
    virtual void OnDrawItem(const DRAWITEMSTRUCT* item);

    // Prints the picture on the printer (no confirmation).
    void OnPrintImageType1_2();

    // The ink's key below the printer's target key (kept by the caller while the pop-up runs).
    CStmString InkKeyPath() const;

    CStmString m_strPrinter, m_strDriver, m_strPort, m_strInkNumber, m_strInkLevel, m_strModelId, m_strSiteNo,
        m_strUrlFormat, m_strInkText;
    CStmString m_strTargetKey;  // the printer's target key path
    HMODULE m_hImages = nullptr;  // the image module (not owned)
    uint16_t m_nBitmapId = 0;
    int32_t m_nPictureY = 0, m_nPictureX = 0;

protected:
    // Ends the dialog and its run with the code (IDOK 1 / IDCANCEL 2).
    void Close(INT_PTR code);
    // The controls of the form (the web button in the second form only).
    void BindButtons(HWND hwnd, bool web);
    // "Color" of the ink's key ("BK" when missing) as a colour code; false when the key does
    // not open.
    bool ReadInkColour(CStmTrace& trace, PackageColour& out) const;
    // The shared part of both forms' OnInitDialog after the ink was chosen: texts, and the print
    // button disabled for "End". False (the window closed) when a text is missing.
    bool SetTexts(bool web);
    // Both forms' OnPrintImage: the buttons disabled while the confirmation asks.
    void PrintAfterConfirmation(bool web);
    // The common messages; `print` and `web` act for 31141 and 31145.
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam, bool web);

    HWND m_hPrint = nullptr, m_hClose = nullptr, m_hNoMore = nullptr, m_hWeb = nullptr;
};

class CMainFrame : public CMainFrameBase {
public:
    CMainFrame();
    ~CMainFrame() override = default;
    INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void BindControls(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;
    bool SelectInkInfo();
    void OnPrintImage();
};

class CMainFrame2 : public CMainFrameBase {
public:
    CMainFrame2();
    ~CMainFrame2() override = default;
    INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void BindControls(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;
    bool SelectInkInfo();
    void OnPrintImage();
    void OnOpenUrl();
};

// The question before printing (modal, template 121): IDOK, IDCANCEL, -1 when it cannot be made.
class CConfirm : public CStmDialog {
public:
    CConfirm();
    ~CConfirm() override = default;
    INT_PTR DoModal() override;
    INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void BindControls(HWND hwnd, WPARAM wParam, LPARAM lParam) override;

private:
    BOOL OnInitDialog();
    HWND m_hOk = nullptr, m_hCancel = nullptr, m_hText = nullptr;
};
