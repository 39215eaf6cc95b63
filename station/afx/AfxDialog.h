// Dialogs from .rc templates (CDialog, CDialogEx) and data exchange between controls and members.
//
// Modal: DoModal creates the dialog from its template (language module first, then the
// program), disables the owner and runs the framework's own loop, in which every message passes
// PreTranslateMessage of the windows from its target up to the top-level window before
// IsDialogMessage; EndDialog ends the loop, the owner is enabled again and the window destroyed.
// Modeless: Create; a modeless dialog with no parent is owned by the desktop; one that owns
// itself deletes itself in PostNcDestroy. The default Enter (IDOK) runs OnOK (UpdateData, then
// EndDialog(IDOK)); Escape and the close box (IDCANCEL) run OnCancel (EndDialog(IDCANCEL)).
// Every dialog reports itself to the dialog observer (AfxSeams.h) after OnInitDialog.
#pragma once

#include "station/afx/AfxWnd.h"
#include "platform/handles.h"

class CDataExchange {
public:
    // Thrown by a DDX/DDV routine whose control holds no acceptable value (after telling the user).
    struct Failure {};
    CDataExchange(CWnd* dlg, BOOL saveAndValidate) : m_pDlgWnd(dlg), m_bSaveAndValidate(saveAndValidate) {}
    HWND PrepareCtrl(int id);
    HWND PrepareEditCtrl(int id);
    [[noreturn]] void Fail();

    CWnd* m_pDlgWnd;
    BOOL m_bSaveAndValidate;
    HWND m_hWndLastControl = nullptr;
};

void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, UINT& value);
void DDX_Text(CDataExchange* dx, int id, long& value);
void DDX_Text(CDataExchange* dx, int id, DWORD& value);
void DDX_Text(CDataExchange* dx, int id, double& value);
void DDX_Check(CDataExchange* dx, int id, int& value);
// value: index of the checked button in the group that starts at id (-1 none).
void DDX_Radio(CDataExchange* dx, int id, int& value);
void DDX_CBIndex(CDataExchange* dx, int id, int& value);
void DDX_CBString(CDataExchange* dx, int id, CString& value);
void DDX_LBIndex(CDataExchange* dx, int id, int& value);
void DDX_Slider(CDataExchange* dx, int id, int& value);
// Binds a control object to the control (subclassed once, at the first exchange).
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars);
void DDV_MinMaxInt(CDataExchange* dx, int value, int minValue, int maxValue);
void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minValue, UINT maxValue);

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog() = default;
    explicit CDialog(UINT templateId, CWnd* parent = nullptr) : m_nIDHelp(templateId), m_pParentWnd(parent) {}
    explicit CDialog(LPCWSTR templateName, CWnd* parent = nullptr);
    ~CDialog() override;

    virtual INT_PTR DoModal();
    // Modeless.
    virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
    virtual BOOL Create(LPCWSTR templateName, CWnd* parent = nullptr);
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    void EndDialog(int result);
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    void NextDlgCtrl() const { ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
    void PrevDlgCtrl() const { ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, 1, 0); }
    void GotoDlgCtrl(CWnd* control) { ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control->GetSafeHwnd()), 1); }
    void SetDefID(UINT id) { ::SendMessageW(m_hWnd, DM_SETDEFID, id, 0); }
    DWORD GetDefID() const { return static_cast<DWORD>(::SendMessageW(m_hWnd, DM_GETDEFID, 0, 0)); }

    // The template's id (0 when it is named by a string).
    UINT GetTemplateId() const { return m_nIDHelp; }
    bool IsModal() const { return m_inModalLoop; }

    UINT m_nIDHelp = 0;
    LPCWSTR m_lpszTemplateName = nullptr;
    CWnd* m_pParentWnd = nullptr;

    DECLARE_MESSAGE_MAP()

private:
    friend INT_PTR CALLBACK AfxDlgProc(HWND, UINT, WPARAM, LPARAM);
    // The template from the resource handle in force, else from the program; null when missing.
    const DLGTEMPLATE* LoadTemplate(HINSTANCE* module) const;
    // Fills the controls from the template's initialisation data (resource type 240 under the
    // template's name, in the module the template came from): list-box and combo-box items.
    void ExecuteDlgInit();
    HWND CreateFromTemplate(HWND owner);
    CString m_templateName;
    bool m_inModalLoop = false;
    bool m_endModal = false;
    INT_PTR m_nModalResult = -1;
    HINSTANCE m_templateModule = nullptr;
};

INT_PTR CALLBACK AfxDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

class CDialogEx : public CDialog {
    DECLARE_DYNAMIC(CDialogEx)
public:
    CDialogEx() = default;
    explicit CDialogEx(UINT templateId, CWnd* parent = nullptr) : CDialog(templateId, parent) {}
    explicit CDialogEx(LPCWSTR templateName, CWnd* parent = nullptr) : CDialog(templateName, parent) {}
    // Paints the dialog's background and its static texts' background in one colour.
    void SetBackgroundColor(COLORREF color, BOOL repaint = TRUE);
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    DECLARE_MESSAGE_MAP()

private:
    kv::platform::UniqueBrush m_background;
};
