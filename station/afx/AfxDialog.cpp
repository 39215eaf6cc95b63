#include "station/afx/AfxDialog.h"

#include "station/afx/AfxApp.h"
#include "station/afx/AfxSeams.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

// ---- data exchange -------------------------------------------------------------------------------

HWND CDataExchange::PrepareCtrl(int id) {
    HWND control = ::GetDlgItem(m_pDlgWnd->GetSafeHwnd(), id);
    m_hWndLastControl = control;
    return control;
}

HWND CDataExchange::PrepareEditCtrl(int id) { return PrepareCtrl(id); }

void CDataExchange::Fail() {
    if (m_hWndLastControl) ::SetFocus(m_hWndLastControl);
    throw Failure{};
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
    HWND control = dx->PrepareEditCtrl(id);
    if (!control) return;
    if (dx->m_bSaveAndValidate) {
        CWnd::FromHandle(control)->GetWindowText(value);
    } else {
        ::SetWindowTextW(control, value);
    }
}

namespace {

template <class T, class Parse>
void TextNumber(CDataExchange* dx, int id, T& value, const wchar_t* format, Parse parse) {
    HWND control = dx->PrepareEditCtrl(id);
    if (!control) return;
    if (dx->m_bSaveAndValidate) {
        CString text;
        CWnd::FromHandle(control)->GetWindowText(text);
        text.Trim();
        const wchar_t* begin = text;
        wchar_t* end = nullptr;
        auto parsed = parse(begin, &end);
        if (text.IsEmpty() || (end && *end)) {
            AfxMessageBox(L"Please enter a number.", MB_ICONEXCLAMATION);
            dx->Fail();
        }
        value = static_cast<T>(parsed);
    } else {
        CString text;
        text.Format(format, value);
        ::SetWindowTextW(control, text);
    }
}

}  // namespace

void DDX_Text(CDataExchange* dx, int id, int& value) {
    TextNumber(dx, id, value, L"%d", [](const wchar_t* s, wchar_t** e) { return std::wcstol(s, e, 10); });
}
void DDX_Text(CDataExchange* dx, int id, long& value) {
    TextNumber(dx, id, value, L"%ld", [](const wchar_t* s, wchar_t** e) { return std::wcstol(s, e, 10); });
}
void DDX_Text(CDataExchange* dx, int id, UINT& value) {
    TextNumber(dx, id, value, L"%u", [](const wchar_t* s, wchar_t** e) { return std::wcstoul(s, e, 10); });
}
void DDX_Text(CDataExchange* dx, int id, DWORD& value) {
    TextNumber(dx, id, value, L"%lu", [](const wchar_t* s, wchar_t** e) { return std::wcstoul(s, e, 10); });
}
void DDX_Text(CDataExchange* dx, int id, double& value) {
    TextNumber(dx, id, value, L"%.15g", [](const wchar_t* s, wchar_t** e) { return std::wcstod(s, e); });
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
    HWND control = dx->PrepareCtrl(id);
    if (!control) return;
    if (dx->m_bSaveAndValidate) {
        value = static_cast<int>(::SendMessageW(control, BM_GETCHECK, 0, 0));
    } else {
        ::SendMessageW(control, BM_SETCHECK, static_cast<WPARAM>(value), 0);
    }
}

void DDX_Radio(CDataExchange* dx, int id, int& value) {
    HWND control = dx->PrepareCtrl(id);
    if (!control) return;
    if (dx->m_bSaveAndValidate) value = -1;
    int index = 0;
    HWND dlg = dx->m_pDlgWnd->GetSafeHwnd();
    // The group: from the first button up to the next control with WS_GROUP.
    for (HWND b = control; b; b = ::GetWindow(b, GW_HWNDNEXT), ++index) {
        if (b != control && (::GetWindowLongPtrW(b, GWL_STYLE) & WS_GROUP)) break;
        if (::GetParent(b) != dlg) break;
        if (dx->m_bSaveAndValidate) {
            if (::SendMessageW(b, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
        } else {
            ::SendMessageW(b, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
    }
}

void DDX_CBIndex(CDataExchange* dx, int id, int& value) {
    HWND control = dx->PrepareCtrl(id);
    if (!control) return;
    if (dx->m_bSaveAndValidate) {
        value = static_cast<int>(::SendMessageW(control, CB_GETCURSEL, 0, 0));
    } else {
        ::SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(value), 0);
    }
}

void DDX_CBString(CDataExchange* dx, int id, CString& value) {
    HWND control = dx->PrepareCtrl(id);
    if (!control) return;
    if (dx->m_bSaveAndValidate) {
        int index = static_cast<int>(::SendMessageW(control, CB_GETCURSEL, 0, 0));
        if (index >= 0) {
            int n = static_cast<int>(::SendMessageW(control, CB_GETLBTEXTLEN, index, 0));
            wchar_t* buffer = value.GetBufferSetLength(n + 1);
            ::SendMessageW(control, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(buffer));
            value.ReleaseBuffer();
        } else {
            CWnd::FromHandle(control)->GetWindowText(value);
        }
    } else {
        if (::SendMessageW(control, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString())) == CB_ERR) {
            ::SetWindowTextW(control, value);
        }
    }
}

void DDX_LBIndex(CDataExchange* dx, int id, int& value) {
    HWND control = dx->PrepareCtrl(id);
    if (!control) return;
    if (dx->m_bSaveAndValidate) {
        value = static_cast<int>(::SendMessageW(control, LB_GETCURSEL, 0, 0));
    } else {
        ::SendMessageW(control, LB_SETCURSEL, static_cast<WPARAM>(value), 0);
    }
}

void DDX_Slider(CDataExchange* dx, int id, int& value) {
    HWND control = dx->PrepareCtrl(id);
    if (!control) return;
    if (dx->m_bSaveAndValidate) {
        value = static_cast<int>(::SendMessageW(control, TBM_GETPOS, 0, 0));
    } else {
        ::SendMessageW(control, TBM_SETPOS, TRUE, value);
    }
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    if (control.m_hWnd) return;
    HWND child = dx->PrepareCtrl(id);
    if (!child || !control.SubclassWindow(child)) {
        // A template without the control is a fault of the program, not of the user.
        throw CDataExchange::Failure{};
    }
}

void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars) {
    if (dx->m_bSaveAndValidate) {
        if (value.GetLength() > maxChars) {
            CString text;
            text.Format(L"Please enter no more than %d characters.", maxChars);
            AfxMessageBox(text, MB_ICONEXCLAMATION);
            dx->Fail();
        }
    } else if (dx->m_hWndLastControl) {
        ::SendMessageW(dx->m_hWndLastControl, EM_LIMITTEXT, static_cast<WPARAM>(maxChars), 0);
    }
}

void DDV_MinMaxInt(CDataExchange* dx, int value, int minValue, int maxValue) {
    if (dx->m_bSaveAndValidate && (value < minValue || value > maxValue)) {
        CString text;
        text.Format(L"Please enter an integer between %d and %d.", minValue, maxValue);
        AfxMessageBox(text, MB_ICONEXCLAMATION);
        dx->Fail();
    }
}

void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minValue, UINT maxValue) {
    if (dx->m_bSaveAndValidate && (value < minValue || value > maxValue)) {
        CString text;
        text.Format(L"Please enter an integer between %u and %u.", minValue, maxValue);
        AfxMessageBox(text, MB_ICONEXCLAMATION);
        dx->Fail();
    }
}

// ---- CDialog -------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, &CDialog::OnOK)
    ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(LPCWSTR templateName, CWnd* parent) : m_pParentWnd(parent) {
    if (IS_INTRESOURCE(templateName)) {
        m_nIDHelp = static_cast<UINT>(reinterpret_cast<UINT_PTR>(templateName));
    } else {
        m_templateName = templateName;
        m_lpszTemplateName = m_templateName;
    }
}

CDialog::~CDialog() {
    if (m_hWnd && ::IsWindow(m_hWnd)) {
        // Destroyed while its window is up (a modeless dialog on the stack): end the window now.
        HWND hwnd = m_hWnd;
        ::DestroyWindow(hwnd);
    }
}

const DLGTEMPLATE* CDialog::LoadTemplate(HINSTANCE* module) const {
    LPCWSTR name = m_lpszTemplateName ? m_lpszTemplateName : MAKEINTRESOURCEW(m_nIDHelp);
    HINSTANCE candidates[] = {AfxGetResourceHandle(), AfxGetInstanceHandle()};
    for (HINSTANCE inst : candidates) {
        HRSRC res = ::FindResourceW(inst, name, reinterpret_cast<LPCWSTR>(RT_DIALOG));
        if (!res) continue;
        HGLOBAL data = ::LoadResource(inst, res);
        if (!data) continue;
        *module = inst;
        return static_cast<const DLGTEMPLATE*>(::LockResource(data));
    }
    return nullptr;
}

HWND CDialog::CreateFromTemplate(HWND owner) {
    HINSTANCE module = nullptr;
    const DLGTEMPLATE* tmpl = LoadTemplate(&module);
    if (!tmpl) return nullptr;
    m_templateModule = module;
    HWND hwnd = ::CreateDialogIndirectParamW(module, tmpl, owner, &AfxDlgProc, reinterpret_cast<LPARAM>(this));
    return hwnd;
}

INT_PTR CDialog::DoModal() {
    HWND owner = nullptr;
    if (m_pParentWnd) {
        owner = ::GetAncestor(m_pParentWnd->GetSafeHwnd(), GA_ROOT);
    } else if (CWnd* main = AfxGetMainWnd(); main && main != this && ::IsWindow(main->GetSafeHwnd())) {
        owner = main->GetSafeHwnd();
    }
    bool enableOwner = owner && ::IsWindowEnabled(owner);
    m_endModal = false;
    m_nModalResult = -1;
    m_inModalLoop = true;
    if (enableOwner) ::EnableWindow(owner, FALSE);
    HWND hwnd = CreateFromTemplate(owner);
    if (hwnd) {
        if (!m_endModal && ::IsWindow(hwnd) && !::IsWindowVisible(hwnd)) {
            ::ShowWindow(hwnd, SW_SHOWNORMAL);
        }
        MSG msg;
        while (!m_endModal && ::IsWindow(hwnd)) {
            BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
            if (got <= 0) {
                // WM_QUIT: leave the loop and hand the quit on to the outer loop.
                ::PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            if (!AfxPreTranslateMessage(&msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
        }
    }
    m_inModalLoop = false;
    if (enableOwner) ::EnableWindow(owner, TRUE);
    if (hwnd && ::IsWindow(hwnd)) {
        if (owner && ::GetActiveWindow() == hwnd) ::SetActiveWindow(owner);
        ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
        // Through the virtual DestroyWindow, as the class library does: dialogs release what
        // they hold there.
        if (m_hWnd == hwnd) DestroyWindow();
        else ::DestroyWindow(hwnd);
    }
    return m_nModalResult;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    m_nIDHelp = templateId;
    m_lpszTemplateName = nullptr;
    return Create(static_cast<LPCWSTR>(nullptr), parent);
}

BOOL CDialog::Create(LPCWSTR templateName, CWnd* parent) {
    if (templateName) {
        if (IS_INTRESOURCE(templateName)) {
            m_nIDHelp = static_cast<UINT>(reinterpret_cast<UINT_PTR>(templateName));
            m_lpszTemplateName = nullptr;
        } else {
            m_templateName = templateName;
            m_lpszTemplateName = m_templateName;
        }
    }
    m_pParentWnd = parent;
    m_inModalLoop = false;
    return CreateFromTemplate(parent->GetSafeHwnd()) != nullptr;
}

// Entries of the initialisation data: control id (16 bits), message (16 bits), length of the
// data (32 bits), the data (an ANSI text with its terminating zero); a control id of 0 ends them.
// The messages are the class library's: 0x0401 a list-box item, 0x0403 a combo-box item.
void CDialog::ExecuteDlgInit() {
    if (!m_templateModule || !m_hWnd) return;
    LPCWSTR name = m_lpszTemplateName ? m_lpszTemplateName : MAKEINTRESOURCEW(m_nIDHelp);
    HRSRC res = ::FindResourceW(m_templateModule, name, MAKEINTRESOURCEW(240));
    if (!res) return;
    HGLOBAL data = ::LoadResource(m_templateModule, res);
    const auto* p = data ? static_cast<const BYTE*>(::LockResource(data)) : nullptr;
    if (!p) return;
    const BYTE* end = p + ::SizeofResource(m_templateModule, res);
    while (end - p >= 8) {
        WORD control, msg;
        DWORD length;
        std::memcpy(&control, p, 2);
        std::memcpy(&msg, p + 2, 2);
        std::memcpy(&length, p + 4, 4);
        if (control == 0) break;
        p += 8;
        if (length > static_cast<DWORD>(end - p)) break;
        const std::string text(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), length));
        p += length;
        UINT add = 0;
        if (msg == 0x0401) add = LB_ADDSTRING;
        else if (msg == 0x0403) add = CB_ADDSTRING;
        if (add == 0) continue;
        const int chars = ::MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
        std::wstring wide(static_cast<size_t>(chars > 0 ? chars : 1), L'\0');
        if (chars > 0) ::MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &wide[0], chars);
        ::SendDlgItemMessageW(m_hWnd, control, add, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    }
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::EndDialog(int result) {
    m_nModalResult = result;
    if (m_inModalLoop) {
        m_endModal = true;
        // Wakes the loop if the call came from another thread or outside a message.
        if (m_hWnd) ::PostMessageW(m_hWnd, WM_NULL, 0, 0);
    } else if (m_hWnd) {
        ::EndDialog(m_hWnd, result);
    }
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
    bool key = msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST;
    bool mouse = msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST;
    if (!key && !mouse) return FALSE;
    if (!m_hWnd || (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd))) return FALSE;
    return ::IsDialogMessageW(m_hWnd, msg);
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCDESTROY) {
        afx::NotifyDialogDestroyed(this, m_hWnd);
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_INITDIALOG) {
        ExecuteDlgInit();
        *result = OnInitDialog();
        return TRUE;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}

INT_PTR CALLBACK AfxDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_INITDIALOG) return FALSE;
    auto* dlg = reinterpret_cast<CDialog*>(lParam);
    if (!dlg || !dlg->SubclassWindow(hwnd)) return TRUE;
    LRESULT r = AfxCallWndProc(dlg, hwnd, message, wParam, lParam);
    if (::IsWindow(hwnd)) afx::NotifyDialogReady(dlg, hwnd);
    return r;
}

// ---- CDialogEx -----------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDialogEx, CDialog)

BEGIN_MESSAGE_MAP(CDialogEx, CDialog)
END_MESSAGE_MAP()

void CDialogEx::SetBackgroundColor(COLORREF color, BOOL repaint) {
    m_background.reset(::CreateSolidBrush(color));
    if (repaint && m_hWnd) Invalidate();
}

BOOL CDialogEx::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (CDialog::OnWndMsg(message, wParam, lParam, result)) return TRUE;
    if (m_background && (message == WM_CTLCOLORDLG || message == WM_CTLCOLORSTATIC)) {
        LOGBRUSH lb{};
        ::GetObjectW(m_background.get(), sizeof(lb), &lb);
        ::SetBkColor(reinterpret_cast<HDC>(wParam), lb.lbColor);
        *result = reinterpret_cast<LRESULT>(m_background.get());
        return TRUE;
    }
    return FALSE;
}
