/*
 * Fills the job progress part of a status dialog from job records. Initialize binds the dialog's
 * controls and blanks them; SetViewStatus then pulls a record from the progress source and hands
 * it to UpdateProgress, which writes the texts, the bar and the pause state. The last job id and
 * media words are kept between records, so a new job or new media can be told from a repeat.
 * Initialize has to come first, since the later calls work on the control handles it stores.
 */
#include "driver/statusmonitor/window/JobProgressView.h"

#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/utilities/StmString.h"
#include "driver/statusmonitor/window/ButtonViews.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <string>

namespace {

constexpr int kPrinter = 378, kDocument = 300, kPages = 301, kTimeLeft = 302, kAnimation = 304, kBar = 305,
              kMedia = 306, kStop = 308, kPause = 309, kBuyInk = 389, kBuyLink = 411;
constexpr DWORD kJobPaused = 0x10;

CStmString Text(UINT id, HMODULE module) {
    CStmString text;
    text.LoadString(id, module);
    return text;
}

std::wstring WindowText(HWND control) {
    if (control == nullptr) return {};
    // One extra character leaves room for the terminator; the resize below then trims the string
    // to the count really copied, so comparisons with other strings work.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(control, &text[0], static_cast<int>(text.size()))));
    return text;
}

void SetText(HWND control, const wchar_t* text) {
    if (control != nullptr) SetWindowTextW(control, text);
}

}  // namespace

HMODULE StmImageModule(HMODULE context) {
    HMODULE bitmap = TellvaneApp().m_hBitmap;
    return bitmap != nullptr ? bitmap : context;
}

bool CJobProgressView::Initialize(HWND dialog, HMODULE context, LPARAM extra) {
    CStatusView::Initialize(dialog, context, extra);
    const HMODULE images = StmImageModule(context);
    if (HWND printer = GetDlgItem(dialog, kPrinter)) {
        m_Printer.Attach(printer, false);
        m_Printer.SetResourceModule(images);
        m_Printer.SetSize(120, 42);
        m_Printer.SetImage(595);
    }
    m_Document.m_hWnd = GetDlgItem(dialog, kDocument);
    m_Pages.m_hWnd = GetDlgItem(dialog, kPages);
    m_TimeLeft.m_hWnd = GetDlgItem(dialog, kTimeLeft);
    if (HWND animation = GetDlgItem(dialog, kAnimation)) {
        m_Animation.Attach(animation, false);
        m_Animation.SetResourceModule(images);
    }
    if (HWND bar = GetDlgItem(dialog, kBar)) m_Bar.Attach(bar);
    m_Media.m_hWnd = GetDlgItem(dialog, kMedia);
    m_Stop.m_hWnd = GetDlgItem(dialog, kStop);
    m_Pause.m_hWnd = GetDlgItem(dialog, kPause);
    AttachBuyInkButton(m_BuyInk, GetDlgItem(dialog, kBuyInk), context);
    m_Bar.barColor = GetSysColor(COLOR_ACTIVECAPTION);
    m_Bar.backColor = RGB(255, 255, 255);
    m_Document.SetFittedText(L"");
    SetText(m_Pages.m_hWnd, L"");
    SetText(m_Media.m_hWnd, L"");
    SetText(m_TimeLeft.m_hWnd, L"");
    m_Bar.minimum = 0;
    m_Bar.maximum = 100;
    m_Bar.position = 0;
    m_Bar.Update(true);
    // With control 31700 in the dialog, InitRect works out the view's area from the two markers.
    // Otherwise it is measured from marker 382 down to the dialog's lower frame: with the dialog's
    // top at 100 and the marker's at 160, m_nOriginY becomes 60. The marker itself is then hidden.
    if (GetDlgItem(dialog, 31700) != nullptr) {
        InitRect(382, 31700, true);
    } else if (HWND first = GetDlgItem(dialog, 382)) {
        RECT a{}, w{};
        GetWindowRect(first, &a);
        GetWindowRect(dialog, &w);
        const int frame = GetSystemMetrics(SM_CYDLGFRAME);
        m_rcView = RECT{frame, 0, (w.right - w.left) - frame, (w.bottom - frame) - a.top};
        m_nOriginX = frame;
        m_nOriginY = a.top - w.top;
        ::ShowWindow(first, SW_HIDE);
    }
    m_Animation.SetSize(111, 88);
    const int32_t frames[] = {589, 590, 591};
    m_Animation.SetFrames(3, frames);
    return true;
}

void CJobProgressView::Terminate() { m_Animation.StopAnimation(); }

bool CJobProgressView::SetViewStatus(CPrinterStatus*, CProgressInfo* progress) {
    PROGRESS_JOB_INFO record{};
    // No source or no record is not an error: the controls keep what the last record wrote.
    if (progress == nullptr || progress->GetProgressData(&record, 0) == 0) return true;
    // The first record's id is taken as the last one beforehand, so UpdateProgress does not see
    // the first job as a change of job.
    if (!m_bJobSeen) {
        m_dwLastJobId = record.dwJobId;
        m_bJobSeen = 1;
    }
    UpdateProgress(record);
    // Stored after UpdateProgress, which still needs the previous id for its comparison.
    m_dwLastJobId = record.dwJobId;
    return true;
}

void CJobProgressView::UpdateProgress(const PROGRESS_JOB_INFO& record) {
    // The name may fill all 64 characters without a terminator, so its length is bounded here; the
    // media texts below are read the same way.
    const std::wstring document(record.szDocument, wcsnlen(record.szDocument, 64));
    m_Document.SetFittedText(document.c_str());
    CStmString pages;
    pages.Format(Text(1700, m_hContext).c_str(), static_cast<int>(record.dwSheets[0]), static_cast<int>(record.dwSheets[1]));
    SetText(m_Pages.m_hWnd, pages.c_str());
    // The media text is rebuilt when one of the three paper words changes. They start at zero, so
    // a first record with three zero words leaves the text blank.
    if (record.wJobPaper[0] != m_wMedia[0] || record.wJobPaper[1] != m_wMedia[1] || record.wJobPaper[2] != m_wMedia[2]) {
        const std::wstring type(record.szMediaType, wcsnlen(record.szMediaType, 64));
        const std::wstring size(record.szPaperSize, wcsnlen(record.szPaperSize, 64));
        const std::wstring text = std::wstring(Text(1560, m_hContext).c_str()) + L" : " + type + L"\r\n" +
                                  Text(1500, m_hContext).c_str() + L" : " + size + L"\r\n";
        if (text != WindowText(m_Media.m_hWnd)) {
            SetText(m_Media.m_hWnd, text.c_str());
            // Setting the text can leave a caret showing in an edit control, and this one is for
            // display.
            if (m_Media.m_hWnd != nullptr) HideCaret(m_Media.m_hWnd);
        }
        for (int i = 0; i < 3; ++i) m_wMedia[i] = record.wJobPaper[i];
    }
    CStmString left;
    // Without a valid time the string stays empty and the label is blanked. Whole minutes are
    // shown: 125 gives 2, while 59 gives 0 and takes text 1703 instead of the formatted 1702.
    if (record.bInfo104Valid != 0) {
        const DWORD minutes = record.dwInfo104 / 60;
        if (minutes == 0) left = Text(1703, m_hContext);
        else left.Format(Text(1702, m_hContext).c_str(), static_cast<int>(minutes));
    }
    SetText(m_TimeLeft.m_hWnd, left.c_str());
    // The record's counts are unsigned: a total above the signed range counts as none, and the
    // bar's range never wraps negative.
    const auto done = static_cast<int64_t>(record.dwProgress[0]), total = static_cast<int64_t>(record.dwProgress[1]);
    if (total < 1 || total > INT32_MAX) {
        m_Bar.minimum = 0;
        m_Bar.maximum = 100;
        m_Bar.position = 0;
        m_Bar.Update(true);
    } else if (done >= 0) {
        m_Bar.minimum = 0;
        m_Bar.maximum = static_cast<int>(total);
        // Capped at the total, so 12 of 10 shows a full bar and not a position outside the range.
        m_Bar.position = static_cast<int>(std::min(done, total));
        m_Bar.Update(true);
    }
    // A new job gets working buttons again, even if they were disabled during the previous one,
    // but not while the view itself is disabled.
    if (m_dwLastJobId != record.dwJobId && IsEnabled()) {
        if (m_Pause.m_hWnd != nullptr) ::EnableWindow(m_Pause.m_hWnd, TRUE);
        if (m_Stop.m_hWnd != nullptr) ::EnableWindow(m_Stop.m_hWnd, TRUE);
    }
    const bool paused = (record.dwJobStatus & kJobPaused) != 0;
    const CStmString caption = Text(paused ? 1602 : 1603, m_hContext);
    // The button's caption serves as the memory of the paused state: the overlay is changed when
    // the caption changes, so repeated records of the same state do not restart it.
    if (m_Pause.m_hWnd != nullptr && caption.c_str() != WindowText(m_Pause.m_hWnd)) {
        SetText(m_Pause.m_hWnd, caption.c_str());
        if (paused) {
            const StatusPictureOverlay overlay{640, 32, 0, 32, 32, 1};
            m_Animation.SetOverlay(&overlay);
        } else {
            m_Animation.SetOverlay(nullptr);
        }
        // A disabled pause button beside an enabled stop button comes back once the caption has
        // changed, and takes the focus.
        if (!IsWindowEnabled(m_Pause.m_hWnd) && m_Stop.m_hWnd != nullptr && IsWindowEnabled(m_Stop.m_hWnd) && IsEnabled()) {
            ::EnableWindow(m_Pause.m_hWnd, TRUE);
            SetFocus(m_Pause.m_hWnd);
        }
    }
}

bool CJobProgressView::EnableWindow(bool enable) {
    const bool previous = CStatusView::EnableWindow(enable);
    for (int id : {kPrinter, kDocument, kPages, kTimeLeft, kAnimation, kBar, kMedia, kStop, kPause, kBuyInk, kBuyLink})
        if (HWND c = GetDlgItem(m_hDlg, id)) ::EnableWindow(c, enable);
    return previous;
}

bool CJobProgressView::ShowWindow(bool show) {
    const bool previous = CStatusView::ShowWindow(show);
    for (int id : {kPrinter, kDocument, kPages, kTimeLeft, kAnimation, kBar, kMedia, kStop, kPause, kBuyLink})
        if (HWND c = GetDlgItem(m_hDlg, id)) ::ShowWindow(c, show ? SW_SHOW : SW_HIDE);
    // The buy-ink button is kept out of the list above because showing it also needs
    // m_bBuyInkAllowed; hiding it does not.
    if (HWND buy = GetDlgItem(m_hDlg, kBuyInk)) ::ShowWindow(buy, show && m_bBuyInkAllowed ? SW_SHOW : SW_HIDE);
    return previous;
}

void CJobProgressView::Move(int32_t x, int32_t y) {
    // Assigned afresh, so repeated moves do not pile up ids. The stop, pause and buy-ink buttons
    // are not in the list.
    m_controls = {kPrinter, kDocument, kPages, kTimeLeft, kAnimation, kBar, kMedia};
    CStatusView::Move(x, y);
}

void CJobProgressView::OnDrawItem(int32_t id, const DRAWITEMSTRUCT* item) {
    if (id == kBuyInk) m_BuyInk.DrawItem(item);
}

uint32_t CJobProgressView::GetItemState(int32_t id) const {
    switch (id) {
    case kDocument: case kPages: case kTimeLeft: case kAnimation: case kBar: case kMedia: case kStop: case kPause: break;
    default: return kItemUnknown;
    }
    HWND c = GetDlgItem(m_hDlg, id);
    if (c == nullptr) return kItemUnknown;
    // Reads the control's own style bit and not IsWindowVisible, which would also report false
    // whenever the dialog around it is hidden.
    const bool shown = (GetWindowLongW(c, GWL_STYLE) & WS_VISIBLE) != 0;
    return (shown ? kItemVisible : 0) | (IsWindowEnabled(c) ? kItemEnabled : 0);
}

bool CJobProgressView::SetItemState(int32_t id, uint32_t bits) {
    // GetItemState filters both ids outside its list and controls absent from this dialog, so
    // ApplyItemState gets an existing window.
    if (GetItemState(id) == kItemUnknown) return false;
    ApplyItemState(GetDlgItem(m_hDlg, id), bits);
    return true;
}
