/*
 * Runs a paged dialog from a binary step resource. DoModal stores the resource handle,
 * OnInitDialog parses it into m_pages and shows page 0, and the Back and Next commands call
 * ShowPage with the neighbouring index. BindControls must have filled the control handles before
 * the first ShowPage, which shows, hides and enables them through those members.
 */
#include "driver/statusmonitor/window/TroubleShootStepDlg.h"

#include <string>

INT_PTR CTroubleShootStepDlg::DoModal(HRSRC stepResource) {
    // The handle must belong to m_hResource, because OnInitDialog loads it from there; a null one
    // makes the dialog end at once.
    m_hStep = stepResource;
    return CStmDialog::DoModal();
}

void CTroubleShootStepDlg::OnOK() { EndDialog(m_hWnd, IDOK); }

void CTroubleShootStepDlg::BindControls(HWND hwnd, WPARAM, LPARAM) {
    m_picture.Attach(GetDlgItem(hwnd, 230), false);
    // Close carries the id IDOK, so its click arrives as the IDOK command and runs OnOK.
    m_hClose = GetDlgItem(hwnd, IDOK);
    m_hBack = GetDlgItem(hwnd, 232);
    m_hNext = GetDlgItem(hwnd, 233);
    m_hExtra = GetDlgItem(hwnd, 234);
}

BOOL CTroubleShootStepDlg::OnInitDialog() {
    m_nCurrent = 0;
    HGLOBAL loaded = m_hStep != nullptr ? LoadResource(m_hResource, m_hStep) : nullptr;
    const auto* bytes = loaded != nullptr ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
    StepResource steps;
    // A resource that can't be loaded or parsed, or that has no pages, closes the dialog before
    // ShowPage needs a page.
    if (bytes == nullptr || !ReadStepResource(bytes, SizeofResource(m_hResource, m_hStep), steps) || steps.pages.empty()) {
        EndDialog(m_hWnd, IDOK);
        return TRUE;
    }
    m_pages = steps.pages;
    m_nPages = static_cast<uint16_t>(m_pages.size());
    m_strSecond = CStmString();
    // The length -1 makes the count include the terminator. When the conversion fails, the
    // one-character buffer gives an empty title.
    const int chars = MultiByteToWideChar(CP_ACP, 0, steps.title.c_str(), -1, nullptr, 0);
    std::wstring title(chars > 0 ? static_cast<size_t>(chars) : 1, L'\0');
    if (chars > 0) MultiByteToWideChar(CP_ACP, 0, steps.title.c_str(), -1, &title[0], chars);
    m_strTitle = CStmString(title.c_str());
    SetWindowTextW(m_hWnd, m_strTitle);
    m_picture.SetResourceModule(m_hResource);
    m_picture.SetSize(160, 120);
    ShowPage(0);
    ShowWindow(m_hWnd, SW_SHOW);
    return FALSE;  // the focus was set by the page
}

// The index is clamped, so Back on the first page (-1) shows page 0 again and Next on the last
// page stays there.
void CTroubleShootStepDlg::ShowPage(int32_t index) {
    if (m_pages.empty()) return;
    if (index < 0) index = 0;
    if (index >= static_cast<int32_t>(m_pages.size())) index = static_cast<int32_t>(m_pages.size()) - 1;
    m_nCurrent = index;
    const StepPage& page = m_pages[static_cast<size_t>(index)];
    wchar_t text[1024] = {};
    LoadStringW(m_hResource, page.textId, text, 1024);
    SetDlgItemTextW(m_hWnd, 231, text);
    if (page.images > 0) {
        std::vector<int32_t> ids;
        // A page's pictures have consecutive ids: firstImage 500 with 3 images gives 500, 501 and
        // 502.
        for (uint16_t i = 0; i < page.images; ++i) ids.push_back(static_cast<int32_t>(page.firstImage) + i);
        m_picture.SetFrames(static_cast<int32_t>(ids.size()), ids.data());
        if (m_picture.Window() != nullptr) ShowWindow(m_picture.Window(), SW_SHOW);
    } else {
        m_picture.StopAnimation();
        if (m_picture.Window() != nullptr) ShowWindow(m_picture.Window(), SW_HIDE);
    }
    // Next and Close are shown one at a time; a page with neither flag keeps Next visible but
    // disabled.
    const StepButtons b = StepButtonsOf(page.flags);
    ShowWindow(m_hExtra, b.extraShown ? SW_SHOW : SW_HIDE);
    EnableWindow(m_hExtra, b.extraShown);
    EnableWindow(m_hBack, b.backEnabled);
    if (b.nextShown) {
        ShowWindow(m_hNext, SW_SHOW);
        EnableWindow(m_hNext, TRUE);
        ShowWindow(m_hClose, SW_HIDE);
    } else if (b.closeAsNext) {
        ShowWindow(m_hClose, SW_SHOW);
        EnableWindow(m_hClose, TRUE);
        SendMessageW(m_hWnd, DM_SETDEFID, IDOK, 0);
        // Close takes the focus before Next is hidden, as Windows would otherwise leave the focus
        // on a hidden button.
        SetFocus(m_hClose);
        ShowWindow(m_hNext, SW_HIDE);
    } else {
        ShowWindow(m_hNext, SW_SHOW);
        EnableWindow(m_hNext, FALSE);
        ShowWindow(m_hClose, SW_HIDE);
    }
    if (index == 0 && IsWindowVisible(m_hNext)) {
        SendMessageW(m_hWnd, DM_SETDEFID, 233, 0);
        if (IsWindowEnabled(m_hNext)) SetFocus(m_hNext);
    }
}

INT_PTR CTroubleShootStepDlg::DialogProc(HWND, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog();
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: OnOK(); return TRUE;
        case 232: ShowPage(m_nCurrent - 1); return TRUE;
        case 233: ShowPage(m_nCurrent + 1); return TRUE;
        case 234: EndDialog(m_hWnd, IDOK); return TRUE;
        case IDCANCEL: EndDialog(m_hWnd, IDOK); return TRUE;
        default: return FALSE;
        }
    case WM_CLOSE:
        EndDialog(m_hWnd, IDOK);
        return TRUE;
    default:
        return FALSE;
    }
}
