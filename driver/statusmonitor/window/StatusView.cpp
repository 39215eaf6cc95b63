#include "driver/statusmonitor/window/StatusView.h"

bool CStatusView::Initialize(HWND dialog, HMODULE context, LPARAM) {
    m_hDlg = dialog;
    m_hContext = context;
    return true;
}

bool CStatusView::EnableWindow(bool enable) {
    const bool previous = m_bEnabled != 0;
    m_bEnabled = enable ? 1 : 0;
    return previous;
}

bool CStatusView::ShowWindow(bool show) {
    const bool previous = m_bVisible != 0;
    m_bVisible = show ? 1 : 0;
    return previous;
}

void CStatusView::GetSize(int32_t& width, int32_t& height) const {
    width = m_rcView.right - m_rcView.left;
    height = m_rcView.bottom - m_rcView.top;
}

void CStatusView::Move(int32_t x, int32_t y) {
    const int32_t dx = x - m_nOriginX, dy = y - m_nOriginY;
    for (int id : m_controls)
        if (HWND control = GetDlgItem(m_hDlg, id)) MoveControl(control, dx, dy);
    m_nOriginX = x;
    m_nOriginY = y;
}

bool CStatusView::MoveControl(HWND control, int32_t dx, int32_t dy) {
    RECT c{}, w{};
    GetWindowRect(control, &c);
    GetWindowRect(m_hDlg, &w);
    const int frame = GetSystemMetrics(SM_CYDLGFRAME), caption = GetSystemMetrics(SM_CYCAPTION);
    const int x = c.left - w.left - frame + dx;
    const int y = c.top - w.top - (frame + caption) + dy;
    SetWindowPos(control, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    return true;
}

bool CStatusView::InitRect(int firstMarker, int secondMarker, bool hideFirst) {
    HWND first = GetDlgItem(m_hDlg, firstMarker), second = GetDlgItem(m_hDlg, secondMarker);
    if (first == nullptr || second == nullptr) return false;
    RECT a{}, b{}, w{};
    GetWindowRect(first, &a);
    GetWindowRect(second, &b);
    GetWindowRect(m_hDlg, &w);
    const int frame = GetSystemMetrics(SM_CYDLGFRAME);
    m_rcView = RECT{frame, 0, (w.right - w.left) - frame, b.top - a.top};
    m_nOriginX = frame;
    m_nOriginY = a.top - w.top;
    ::ShowWindow(second, SW_HIDE);
    if (hideFirst) ::ShowWindow(first, SW_HIDE);
    return true;
}

void CStatusView::ApplyItemState(HWND control, uint32_t bits) const {
    if (control == nullptr || bits == kItemUnknown) return;
    ::ShowWindow(control, (bits & kItemVisible) != 0 && m_bVisible ? SW_SHOW : SW_HIDE);
    ::EnableWindow(control, (bits & kItemEnabled) != 0 && m_bEnabled);
}
