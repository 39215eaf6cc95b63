/*
 * Runs a hidden dialog that stands for the print controller on the desktop and to other processes.
 * OnInitDialog starts the controller, then builds one tab and one status dialog per linked
 * printer, the tray icon and three timers. Those timers and the messages posted by printer jobs
 * drive printing and refresh the job list, which shows the selected tab's jobs. Closing normally
 * just hides the window; a real close goes through FinalizeController, which must stop the status
 * dialogs before the controller and the controller before the leftover message records are freed.
 */
#include "station/printmanager/window/GarrowayDlg.h"

#include "common/ZULLog.h"
#include "common/ZULModulePath.h"
#include "common/ZULPrintManagerLink.h"
#include "station/printmanager/startup/GarrowayRules.h"
#include "station/printmanager/startup/GarrowayStartup.h"
#include "station/printmanager/status/StatusRules.h"
#include "station/stationutil/ZULDriverExLinkUtil.h"

#include <commctrl.h>

#include <cmath>
#include <cwchar>

namespace {

constexpr int kArchitecture = sizeof(void*) == 8 ? ZULArch_x64 : ZULArch_x86;
constexpr UINT_PTR kTimerStatus = 1, kTimerPrint = 2, kTimerSpace = 3;
// The position in this array is also the index into m_layout and the first argument of place() in
// OnSize, so the three must change together.
constexpr int kLayoutIds[5] = {IDC_GARROWAY_TAB, IDC_GARROWAY_LIST, IDC_GARROWAY_CANCELDOC, IDC_GARROWAY_DISPSTATUS,
                               IDC_GARROWAY_CLOSE};

std::wstring LoadText(UINT id)
{
    CString text;
    text.LoadString(id);
    return std::wstring(static_cast<LPCWSTR>(text));
}

// The text resource has to be a format taking exactly one wide string, since the argument is
// passed through varargs without any check.
std::wstring FormatText(UINT id, const std::wstring& argument)
{
    CString text;
    text.Format(LoadText(id).c_str(), argument.c_str());
    return std::wstring(static_cast<LPCWSTR>(text));
}

// An empty result means the path could not be found; callers then go without saved settings
// instead of failing.
std::wstring SettingsFile()
{
    wchar_t path[1024] = {};
    const int code = ZULUtilGetModulePathForSDK(ZULDataID_PrintManagerCfg, kArchitecture, ZULModuleKind_Data, ZULPath_Full, path);
    if (code != 0) {
        ZUL_LOG(1, "ZULUtilGetModulePath() ZULDataID_PrintManagerCfg (%d)", code);
        return {};
    }
    return path;
}

bool SystemFreeSpace(const std::wstring& root, ULONGLONG& free)
{
    // The first figure is what the calling user may still use, so a disk quota counts; the drive's
    // total free space is fetched but ignored.
    ULARGE_INTEGER available{}, total{}, totalFree{};
    if (!::GetDiskFreeSpaceExW(root.c_str(), &available, &total, &totalFree)) {
        ZUL_LOG_W(1, L"GetDiskFreeSpaceEx [%s] (%d)", root.c_str(), static_cast<int>(::GetLastError()));
        return false;
    }
    free = available.QuadPart;
    return true;
}

// The high bit says the key is down at this moment; the low bits of the key state are masked off.
bool KeyDown(int vk) { return (afx::AsyncKeyState(vk) & 0x8000) != 0; }

}  // namespace

// ---- the message window ----

CMessageDlg* CMessageDlg::Show(const std::wstring& text)
{
    auto* dialog = new CMessageDlg(text);  // deletes itself when its window is gone
    if (!dialog->Create(IDD_GARROWAY_MESSAGE, nullptr)) {
        delete dialog;
        return nullptr;
    }
    dialog->ShowWindow(SW_SHOW);
    return dialog;
}

BOOL CMessageDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    SetWindowText(FormatText(IDS_GARROWAY_CAPTION, ZULModelName).c_str());
    SetDlgItemText(IDC_GARROWAY_MESSAGE_TEXT, m_text.c_str());
    return TRUE;
}

// A modeless dialog has to be destroyed, not ended with EndDialog; the destruction leads on to
// PostNcDestroy, which frees the object.
void CMessageDlg::OnCancel() { DestroyWindow(); }

// Runs after the last window message, so nothing may touch the object afterwards. It also means
// the object must come from new, as in Show, and that the pointer Show returns is good only while
// the window lives.
void CMessageDlg::PostNcDestroy() { delete this; }

// ---- the window class ----

bool RegisterGarrowayWindowClass()
{
    // A second call finds the class and succeeds without registering again. Otherwise the system
    // dialog class #32770 is copied, which keeps its window procedure and the extra window bytes
    // the dialog manager relies on; only the name and the owning module change.
    WNDCLASSW cls{};
    if (::GetClassInfoW(::GetModuleHandleW(nullptr), kZULPrintManagerWindowClass, &cls)) return true;
    if (!::GetClassInfoW(nullptr, L"#32770", &cls)) return false;
    cls.hInstance = ::GetModuleHandleW(nullptr);
    cls.lpszClassName = kZULPrintManagerWindowClass;
    return ::RegisterClassW(&cls) != 0;
}

// ---- the main window ----

IMPLEMENT_DYNAMIC(CGarrowayDlg, CDialogEx)

BEGIN_MESSAGE_MAP(CGarrowayDlg, CDialogEx)
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_WM_WINDOWPOSCHANGING()
    ON_WM_SYSCOMMAND()
    ON_WM_ENDSESSION()
    ON_WM_GETMINMAXINFO()
    ON_WM_SIZE()
    ON_BN_CLICKED(IDC_GARROWAY_CANCELDOC, &CGarrowayDlg::OnBnClickedCancelDoc)
    ON_BN_CLICKED(IDC_GARROWAY_DISPSTATUS, &CGarrowayDlg::OnBnClickedDispStatus)
    ON_BN_CLICKED(IDC_GARROWAY_CLOSE, &CGarrowayDlg::OnBnClickedClose)
    ON_COMMAND(ID_GARROWAY_DISP_JOBS, &CGarrowayDlg::OnMenuDispJobs)
    ON_COMMAND(ID_GARROWAY_TRAY_CLOSE, &CGarrowayDlg::OnMenuClose)
    ON_COMMAND_RANGE(ID_GARROWAY_DISP_STATUS_FIRST, ID_GARROWAY_DISP_STATUS_FIRST + 999, &CGarrowayDlg::OnMenuDispStatus)
    ON_NOTIFY(TCN_SELCHANGE, IDC_GARROWAY_TAB, &CGarrowayDlg::OnTabSelChange)
    ON_MESSAGE(WM_GARROWAY_DISP_STM, &CGarrowayDlg::OnDispSTM)
    ON_MESSAGE(WM_GARROWAY_PRINT_RESULT, &CGarrowayDlg::OnPrintResult)
    ON_MESSAGE(WM_GARROWAY_JOB_UPDATE, &CGarrowayDlg::OnJobUpdate)
    ON_MESSAGE(WM_GARROWAY_SHOW_PRINTER, &CGarrowayDlg::OnShowPrinter)
    ON_MESSAGE(WM_GARROWAY_TRAY, &CGarrowayDlg::OnTray)
    ON_MESSAGE(WM_ZUL_PM_CHECK_FOLDER, &CGarrowayDlg::OnCheckFolder)
    ON_MESSAGE(WM_ZUL_PM_JOB_COUNT, &CGarrowayDlg::OnJobCount)
    ON_MESSAGE(WM_ZUL_PM_HOTFOLDER_CHANGED, &CGarrowayDlg::OnHotFolderChanged)
    ON_MESSAGE(WM_GARROWAY_SHOW_MESSAGE, &CGarrowayDlg::OnShowMessage)
END_MESSAGE_MAP()

CGarrowayDlg::CGarrowayDlg(IPrintManagerSdk& sdk, CPrintController::PaperTypeSource paperTypes,
                           std::vector<PRINTER_LIST_INFO>& printers, CWnd* parent)
    : CDialogEx(IDD_GARROWAY_DIALOG, parent),
      m_sdk(sdk),
      m_controller(sdk, std::move(paperTypes), [this](const std::wstring& text) { ShowMessage(text); }),
      m_printers(printers)
{
    m_freeSpace = SystemFreeSpace;
}

CGarrowayDlg::~CGarrowayDlg()
{
    // Covers a window object that goes away without OnCancel or OnEndSession having shut the
    // controller down, for example when the dialog was never run.
    if (!m_finalized) FinalizeController();
}

// A name of up to 30 characters stays whole; one of 31 is cut to 30 and gets three dots, so the
// result can be 33 characters long.
std::wstring CGarrowayDlg::CutName(const std::wstring& name)
{
    return name.size() > 30 ? name.substr(0, 30) + L"..." : name;
}

std::wstring CGarrowayDlg::ApplyDecimalSeparator(std::wstring text, wchar_t decimal)
{
    return garroway::ApplyDecimalSeparator(std::move(text), decimal);
}

std::wstring CGarrowayDlg::FormatWidth(int widthMM, wchar_t decimal)
{
    // The width is shown in inches and millimetres together: 240 tenths for 610 mm would give
    // "24.0/610" before the decimal sign is replaced.
    const long long tenths = garroway::InchTenths(widthMM);
    wchar_t text[64];
    swprintf(text, 64, L"%.1f/%d", static_cast<double>(tenths) / 10.0, widthMM);
    return ApplyDecimalSeparator(text, decimal);
}

// The time comes first, then the date in the chosen order. For 7 March 2024 at 14:05:09, order 0
// gives "14:05:09 03/07/2024", order 1 gives "14:05:09 07/03/2024", and any other value gives
// "14:05:09 2024/03/07".
std::wstring CGarrowayDlg::FormatSubmitted(const SYSTEMTIME& t, int dateOrder)
{
    wchar_t time[32], date[32];
    swprintf(time, 32, L"%02d:%02d:%02d", t.wHour, t.wMinute, t.wSecond);
    if (dateOrder == 0)
        swprintf(date, 32, L"%02d/%02d/%d", t.wMonth, t.wDay, t.wYear);
    else if (dateOrder == 1)
        swprintf(date, 32, L"%02d/%02d/%d", t.wDay, t.wMonth, t.wYear);
    else
        swprintf(date, 32, L"%d/%02d/%02d", t.wYear, t.wMonth, t.wDay);
    return std::wstring(time) + L" " + date;
}

// Exactly 20 names are listed without dots; from the 21st on a single ". . ." stands for the rest.
// Trailing line breaks are stripped so the question does not end in an empty line.
std::wstring CGarrowayDlg::CancelListText(const std::vector<std::wstring>& names)
{
    std::wstring text;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i < 20) {
            text += names[i] + L"\n";
        } else {
            text += L". . .";
            break;
        }
    }
    while (!text.empty() && text.back() == L'\n') text.pop_back();
    return text;
}

void CGarrowayDlg::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_GARROWAY_TAB, m_tab);
    DDX_Control(dx, IDC_GARROWAY_LIST, m_list);
}

std::wstring CGarrowayDlg::Caption() const { return FormatText(IDS_GARROWAY_CAPTION, ZULModelName); }

// The queue name is looked up on each call and is empty when the link id has no queue.
std::wstring CGarrowayDlg::GetExDriverPrinterName(const std::wstring& linkId) const
{
    wchar_t name[kZULQueueTextChars] = {};
    if (!ZULGetExDriverPrinterByLinkID(linkId.c_str(), name)) return {};
    return name;
}

// Turns a tab index or a tray menu offset into a link id. An index outside m_linked, such as -1
// when no tab is selected, gives an empty id.
std::wstring CGarrowayDlg::LinkIdOf(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_linked.size())) return {};
    return m_linked[static_cast<size_t>(index)].strLinkId;
}

BOOL CGarrowayDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    // Owned (not shared): the window destroys it when it goes.
    m_icon.reset(static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_GARROWAY), IMAGE_ICON, 0, 0,
                                                 LR_DEFAULTSIZE)));
    // The system's icon is shared and must not be destroyed, so a copy is taken that m_icon may
    // own like the loaded one.
    if (!m_icon) m_icon.reset(::CopyIcon(::LoadIconW(nullptr, IDI_APPLICATION)));
    SetIcon(m_icon.get(), TRUE);
    SetIcon(m_icon.get(), FALSE);
    m_strSettings = SettingsFile();
    const std::wstring caption = Caption();
    SetWindowText(caption.c_str());

    // The layout as the template made it.
    for (int i = 0; i < 5; ++i) {
        if (CWnd* control = GetDlgItem(kLayoutIds[i])) {
            ::GetWindowRect(control->GetSafeHwnd(), &m_layout[i]);
            ::MapWindowPoints(nullptr, GetSafeHwnd(), reinterpret_cast<POINT*>(&m_layout[i]), 2);
        }
    }
    // The client rectangle starts at 0,0, so its right and bottom are the width and height. OnSize
    // measures growth against the client size, while OnGetMinMaxInfo uses the outer window size as
    // the minimum.
    RECT client{}, window{};
    ::GetClientRect(GetSafeHwnd(), &client);
    ::GetWindowRect(GetSafeHwnd(), &window);
    m_nInitClientW = client.right;
    m_nInitClientH = client.bottom;
    m_nInitWindowW = window.right - window.left;
    m_nInitWindowH = window.bottom - window.top;
    // Must be set before the saved position is restored: that SetWindowPos sends WM_SIZE, and
    // OnSize moves the controls only once the template's layout has been recorded.
    m_bLayoutReady = 1;

    if (!m_strSettings.empty()) {
        // The saved value holds four screen edges as SaveWindowPos writes them. "100,50,900,650"
        // puts the window at 100,50 with a size of 800 by 600; text without four numbers leaves
        // the template's place.
        wchar_t text[128] = {};
        ::GetPrivateProfileStringW(garroway::kConfigSection, L"tool_tl", L"", text, 128, m_strSettings.c_str());
        int l = 0, t = 0, r = 0, b = 0;
        if (text[0] != 0 && swscanf(text, L"%d,%d,%d,%d", &l, &t, &r, &b) == 4)
            ::SetWindowPos(GetSafeHwnd(), nullptr, l, t, r - l, b - t, SWP_NOZORDER | SWP_NOACTIVATE);
    }

    int count = 0;
    GARROWAY_DISPLAY_SETTINGS display;
    display.nValue1 = m_nMeasure;
    display.nValue2 = m_nDateOrder;
    display.chValue = m_chDecimal;
    // On failure, or when no queue is found, the result code is stored and WM_CLOSE is posted, not
    // sent, so that initialisation completes first. m_bClose is still 1 then, so OnCancel really
    // ends the dialog and returns that code.
    if (!m_controller.Initialize(GetSafeHwnd(), m_printers, m_strSpoolFolder, m_nLanguageId, display, count)) {
        ::MessageBoxW(nullptr, LoadText(IDS_GARROWAY_ERROR).c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
        m_nDialogResult = garroway::kExitFailed;
        PostMessage(WM_CLOSE);
    } else if (count == 0) {
        ::MessageBoxW(nullptr, LoadText(IDS_GARROWAY_NO_QUEUE).c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
        m_nDialogResult = garroway::kExitNoDriverEx;
        PostMessage(WM_CLOSE);
    }
    // The order of m_linked is the shared index for the tabs and the tray's status items, and
    // LinkIdOf relies on it. It is filled after Initialize, and before the status dialogs, which
    // are made from it.
    for (const PRINTER_LIST_INFO& printer : m_printers)
        if (printer.bFound) m_linked.push_back(printer);
    CreateStatusDialogs();

    m_tray.cbSize = sizeof(m_tray);
    m_tray.hWnd = GetSafeHwnd();
    m_tray.uID = 0;
    m_tray.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_tray.uCallbackMessage = WM_GARROWAY_TRAY;
    m_tray.hIcon = m_icon.get();
    // The tip field holds 128 characters with the terminator; a longer caption is cut, not
    // overrun.
    lstrcpynW(m_tray.szTip, caption.c_str(), 128);
    // Remembered so that OnDestroy removes the icon only if it was really added.
    m_trayAdded = afx::ShellNotifyIcon(NIM_ADD, &m_tray) != FALSE;

    for (size_t i = 0; i < m_linked.size(); ++i)
        m_tab.InsertItem(static_cast<int>(i), CutName(GetExDriverPrinterName(m_linked[i].strLinkId)).c_str());

    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    m_list.InsertColumn(0, LoadText(IDS_GARROWAY_COL_NAME).c_str(), LVCFMT_LEFT, 210);
    m_list.InsertColumn(1, LoadText(IDS_GARROWAY_COL_STATUS).c_str(), LVCFMT_CENTER, 100);
    m_list.InsertColumn(2, LoadText(IDS_GARROWAY_COL_PAGES).c_str(), LVCFMT_CENTER, 60);
    m_list.InsertColumn(3, LoadText(IDS_GARROWAY_COL_WIDTH).c_str(), LVCFMT_CENTER, 150);
    m_list.InsertColumn(4, LoadText(IDS_GARROWAY_COL_SUBMITTED).c_str(), LVCFMT_CENTER, 150);

    m_timers.push_back(SetTimer(kTimerStatus, 1000));
    m_timers.push_back(SetTimer(kTimerPrint, 1000));
    m_timers.push_back(SetTimer(kTimerSpace, 30000));
    return TRUE;
}

BOOL CGarrowayDlg::PreTranslateMessage(MSG* msg)
{
    // Escape never cancels the window.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) return TRUE;
    return CDialogEx::PreTranslateMessage(msg);
}

void CGarrowayDlg::OnWindowPosChanging(WINDOWPOS* position)
{
    // The modal run would show the dialog by itself. Taking the show flag out keeps it hidden
    // until m_bShown is set, which is why ShowWindowNormal sets it before calling ShowWindow.
    if (!m_bShown) position->flags &= ~static_cast<UINT>(SWP_SHOWWINDOW);
    Default();
}

LRESULT CGarrowayDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_QUERYDRAGICON) return reinterpret_cast<LRESULT>(m_icon.get());
    return CDialogEx::WindowProc(message, wParam, lParam);
}

void CGarrowayDlg::OnTimer(UINT_PTR id)
{
    // The list is redrawn on this tick only when the shown printer's status number has changed;
    // changes to the jobs themselves arrive through OnJobUpdate.
    if (id == kTimerStatus) {
        if (m_linked.empty()) return;
        const std::wstring link = LinkIdOf(m_nShownTab);
        const int status = m_controller.GetPrinterStatus(link);
        if (status != m_nLastStatus) {
            m_nLastStatus = status;
            UpdateJobList(link);
        }
    } else if (id == kTimerPrint) {
        m_controller.DoPrint();
    } else if (id == kTimerSpace) {
        // An empty queue also clears the warned flag, so the next job on a full drive brings the
        // warning up again.
        if (m_controller.GetJobCount() != 0)
            CheckSpoolDriveFreeSpace();
        else
            m_bSpaceWarned = 0;
    }
}

// Warns once per shortage: the flag stays set until free space is back at 10 GiB or more, or until
// OnTimer sees no jobs. The first three characters of the spool folder serve as the drive root, as
// in "D:\", so the folder is expected to begin with a drive letter.
void CGarrowayDlg::CheckSpoolDriveFreeSpace()
{
    ULONGLONG free = 0;
    if (!m_freeSpace(m_strSpoolFolder.substr(0, 3), free)) return;
    if (free >= kGarrowayLowSpaceBytes) {
        m_bSpaceWarned = 0;
    } else if (!m_bSpaceWarned) {
        m_bSpaceWarned = 1;
        ShowMessage(LoadText(IDS_GARROWAY_LOW_SPACE));
    }
}

// Brings the list in line with the selected tab's jobs without rebuilding it, so kept rows keep
// their selection. A filter naming another printer ends the work early; an empty filter always
// refreshes.
void CGarrowayDlg::UpdateJobList(const std::wstring& filter)
{
    const int selected = m_tab.GetCurSel();
    // Rows of the previous tab belong to another printer, so they go before the filter is even
    // looked at.
    if (selected != m_nShownTab) m_list.DeleteAllItems();
    m_nShownTab = selected;
    const std::wstring link = LinkIdOf(m_nShownTab);
    if (!filter.empty() && filter != link) return;
    std::vector<JOB_LIST_INFO> jobs;
    m_controller.GetListJobInfo(link, jobs);
    const int status = m_controller.GetPrinterStatus(link);
    if (jobs.empty()) {
        m_list.DeleteAllItems();
        return;
    }
    // Removes rows whose job is gone. The early break requires the jobs in ascending id order.
    // With rows 4, 5, 7 and jobs 5, 7, 9, row 4 is deleted at the first comparison and 5 and 7
    // stay. The row number advances only on a kept row, because a deletion moves the next one up.
    for (int row = 0; row < m_list.GetItemCount();) {
        const int id = static_cast<int>(m_list.GetItemData(row));
        bool kept = false;
        for (const JOB_LIST_INFO& job : jobs) {
            if (job.nSpoolJobID == id) {
                kept = true;
                break;
            }
            if (job.nSpoolJobID > id) break;
        }
        if (kept)
            ++row;
        else
            m_list.DeleteItem(row);
    }
    // The remaining rows now match the first jobs by position, so those are updated and the later
    // ones inserted. In the example, rows 0 and 1 are updated and job 9 is added as row 2; this
    // holds only while new jobs come after the kept ones.
    const int rows = m_list.GetItemCount();
    for (size_t i = 0; i < jobs.size(); ++i)
        SetJobListItem(static_cast<int>(i) >= rows, static_cast<int>(i), jobs[i], status);
}

void CGarrowayDlg::SetJobListItem(bool insert, int row, const JOB_LIST_INFO& job, int status)
{
    // Name, job id and submission time are written once, on insertion. The id kept as item data is
    // what UpdateJobList and the cancel button use to recognise the job later.
    if (insert) {
        row = m_list.InsertItem(row, job.strDocumentName);
        m_list.SetItemData(row, static_cast<DWORD_PTR>(job.nSpoolJobID));
        SYSTEMTIME local{};
        // The submission time is in UTC; if it cannot be converted, it is shown as it is.
        if (!::SystemTimeToTzSpecificLocalTime(nullptr, &job.stSubmitted, &local)) local = job.stSubmitted;
        m_list.SetItemText(row, 4, FormatSubmitted(local, m_nDateOrder).c_str());
    }
    m_list.SetItemText(row, 3, FormatWidth(job.nPaperWidthMM, m_chDecimal).c_str());
    // The first matching case wins: a cancelled job shows as deleting in any row, and only the top
    // row can show an error or printing, since the rows below are waiting. An error status
    // outranks the printing flag.
    UINT state = IDS_GARROWAY_STATE_STANDBY;
    if (job.bCancel)
        state = IDS_GARROWAY_STATE_DELETING;
    else if (row != 0)
        state = IDS_GARROWAY_STATE_STANDBY;
    else if (status == 2 || status == 5)
        state = IDS_GARROWAY_STATE_ERROR;
    else if (job.bPrinting)
        state = IDS_GARROWAY_STATE_PRINTING;
    m_list.SetItemText(row, 1, LoadText(state).c_str());
    // With 3 of 10 pages printed the cell reads "3/10", and before the first page just "10". For a
    // job being cancelled the cell keeps its last text.
    if (!job.bCancel) {
        wchar_t pages[32];
        if (job.nPagePrinted != 0)
            swprintf(pages, 32, L"%d/%d", job.nPagePrinted, job.nPageAll);
        else
            swprintf(pages, 32, L"%d", job.nPageAll);
        m_list.SetItemText(row, 2, pages);
    }
}

void CGarrowayDlg::OnTabSelChange(NMHDR*, LRESULT* result)
{
    UpdateJobList(L"");
    *result = 0;
}

void CGarrowayDlg::OnBnClickedCancelDoc()
{
    if (m_list.GetSelectedCount() == 0) return;
    // Ids and names are copied before the question is asked, because the message box keeps
    // dispatching timers and job updates, which can delete or move rows while it is open.
    std::vector<int> ids;
    std::vector<std::wstring> names;
    for (int row = m_list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_list.GetNextItem(row, LVNI_SELECTED)) {
        ids.push_back(static_cast<int>(m_list.GetItemData(row)));
        names.emplace_back(static_cast<LPCWSTR>(m_list.GetItemText(row, 0)));
    }
    CString title;
    GetWindowText(title);
    if (MessageBox(FormatText(IDS_GARROWAY_ASK_CANCEL, CancelListText(names)).c_str(), title, MB_YESNO) == IDYES)
        m_controller.CancelJob(LinkIdOf(m_nShownTab), ids);
}

void CGarrowayDlg::OnBnClickedDispStatus() { m_controller.DispStatusWindow(LinkIdOf(m_nShownTab)); }

void CGarrowayDlg::OnBnClickedClose()
{
    // Makes the WM_CLOSE that follows hide the window; OnCancel sets the flag back to 1.
    m_bClose = 0;
    PostMessage(WM_CLOSE);
}

void CGarrowayDlg::ShowWindowNormal()
{
    m_bShown = 1;
    ShowWindow(SW_SHOWNORMAL);
    SetForegroundWindow();
}

void CGarrowayDlg::OnMenuDispJobs() { ShowWindowNormal(); }

void CGarrowayDlg::OnMenuDispStatus(UINT id)
{
    // The menu id is the first status id plus the printer's index in m_linked, as OnTray assigned
    // it.
    m_controller.DispStatusWindow(LinkIdOf(static_cast<int>(id - ID_GARROWAY_DISP_STATUS_FIRST)));
}

// m_bClose is left at 1 here, so unlike the Close button this ends the program's window for good.
void CGarrowayDlg::OnMenuClose() { PostMessage(WM_CLOSE); }

LRESULT CGarrowayDlg::OnDispSTM(WPARAM, LPARAM)
{
    ZUL_LOG(3, "IN");
    // The sender names the printer through the settings file, not in the message, so the file has
    // to be written before the message is sent.
    const std::wstring settings = SettingsFile();
    if (settings.empty()) return 0;
    wchar_t printer[513] = {};
    ::GetPrivateProfileStringW(garroway::kConfigSection, garroway::kKeyDispPrinter, L"", printer, 513, settings.c_str());
    ZUL_LOG_W(3, L"Disp Status [%s]", printer);
    wchar_t link[kZULQueueTextChars] = {};
    if (!ZULGetLinkID(printer, link) || link[0] == 0) return 0;
    m_controller.DispStatusWindow(link);
    return 0;
}

LRESULT CGarrowayDlg::OnPrintResult(WPARAM wParam, LPARAM lParam)
{
    // Ownership is taken before anything else, so the record is freed on every return, also when
    // the job is no longer known.
    std::unique_ptr<PRINT_RESULT_INFO> record(reinterpret_cast<PRINT_RESULT_INFO*>(lParam));
    if (!record) return 0;
    ZUL_LOG_W(5, L"hPrinter[%d] Result[%d] Doc[%s]", static_cast<int>(wParam), record->nResult, record->strDocumentName);
    const std::shared_ptr<CPrinterJob> job = m_controller.FindJobByHandle(reinterpret_cast<void*>(wParam));
    if (!job) return 0;
    // Only these results bring up a message window; other codes are just logged.
    switch (record->nResult) {
    case -100:
    case -200:
    case -202:
    case -1001:
    case kPrintResultJobFailed:  // a job the SDK failed: its folder was kept
        ShowMessage(FormatText(IDS_GARROWAY_PRINT_FAILED,
                               GetExDriverPrinterName(job->LinkId()) + L" : " + record->strDocumentName));
        break;
    default:
        break;
    }
    return 0;
}

LRESULT CGarrowayDlg::OnJobUpdate(WPARAM wParam, LPARAM)
{
    if (const std::shared_ptr<CPrinterJob> job = m_controller.FindJobByHandle(reinterpret_cast<void*>(wParam)))
        UpdateJobList(job->LinkId());
    return 0;
}

LRESULT CGarrowayDlg::OnShowPrinter(WPARAM, LPARAM lParam)
{
    if (lParam == 0) return 0;
    // The text is read through a plain pointer, so it must be valid in this process while the
    // message is handled; unlike the print result, it is not freed here.
    const std::wstring link = reinterpret_cast<const wchar_t*>(lParam);
    int found = static_cast<int>(m_linked.size());
    for (size_t i = 0; i < m_linked.size(); ++i)
        if (link == m_linked[i].strLinkId) {
            found = static_cast<int>(i);
            m_tab.SetCurSel(found);
            break;
        }
    ShowWindowNormal();
    // Selecting a tab from code sends no TCN_SELCHANGE, so the list is refreshed by hand. An
    // unknown link id leaves found at the number of tabs, which also leads to a refresh of the tab
    // already selected.
    if (found != m_nShownTab) UpdateJobList(L"");
    return 0;
}

LRESULT CGarrowayDlg::OnTray(WPARAM, LPARAM lParam)
{
    if (lParam != WM_LBUTTONDOWN && lParam != WM_RBUTTONDOWN) return 0;
    POINT cursor{};
    ::GetCursorPos(&cursor);
    // The window must be in the foreground before the menu opens, otherwise the menu would not
    // close on a click elsewhere; the WM_NULL posted afterwards belongs to the same known routine
    // for tray menus.
    SetForegroundWindow();
    CMenu menu;
    if (!menu.LoadMenu(IDR_GARROWAY_TRAY)) return 0;
    CMenu* popup = menu.GetSubMenu(0);
    if (popup == nullptr) return 0;
    if (CMenu* status = popup->GetSubMenu(1)) {
        // The template's first entry gives way to one item per linked printer. The menu is loaded
        // afresh on each click, so items do not pile up.
        status->RemoveMenu(0, MF_BYPOSITION);
        for (size_t i = 0; i < m_linked.size(); ++i)
            status->AppendMenu(MF_STRING, ID_GARROWAY_DISP_STATUS_FIRST + i,
                               CutName(GetExDriverPrinterName(m_linked[i].strLinkId)).c_str());
    }
    if (!m_strSettings.empty() &&
        ::GetPrivateProfileIntW(garroway::kConfigSection, L"disp_close", 0, m_strSettings.c_str()) != 0)
        popup->AppendMenu(MF_STRING, ID_GARROWAY_TRAY_CLOSE, L"Close");
    popup->TrackPopupMenu(TPM_RIGHTBUTTON, cursor.x, cursor.y, this);
    PostMessage(WM_NULL);
    return 0;
}

LRESULT CGarrowayDlg::OnCheckFolder(WPARAM, LPARAM)
{
    HANDLE mapping = ::OpenFileMappingW(FILE_MAP_READ, FALSE, kZULFolderCheckMappingName);
    if (!mapping) {
        ZUL_LOG(1, "OpenFileMapping = %d", static_cast<int>(::GetLastError()));
        return 0;
    }
    kv::platform::UniqueHandle owner(mapping);
    kv::platform::UniqueView view(::MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, kZULFolderCheckMappingSize));
    if (!view) {
        ZUL_LOG(1, "MapViewOfFile = %d", static_cast<int>(::GetLastError()));
        return 0;
    }
    // At most 261 characters (the view holds 522 bytes); a path without its terminator is none.
    const auto* text = view.as<const wchar_t>();
    constexpr size_t kChars = kZULFolderCheckMappingSize / sizeof(wchar_t);
    const size_t length = wcsnlen(text, kChars);
    const std::wstring folder = length < kChars ? std::wstring(text, length) : std::wstring();
    // The folder has been copied into a string, so the view and then the mapping can be released
    // before the folder is checked.
    view.reset();
    owner.reset();
    return garroway::CheckFolderAccess(folder) ? 1 : 0;
}

LRESULT CGarrowayDlg::OnJobCount(WPARAM, LPARAM) { return m_controller.GetJobCount(); }

LRESULT CGarrowayDlg::OnHotFolderChanged(WPARAM, LPARAM)
{
    m_controller.StopMonitor();
    return 1;
}

void CGarrowayDlg::ShowMessage(const std::wstring& text)
{
    // Windows belong to the thread that makes them, so a call from another thread posts a copy of
    // the text to OnShowMessage. The copy is released only once the post succeeds; otherwise it is
    // freed here.
    if (GetSafeHwnd() && ::GetWindowThreadProcessId(GetSafeHwnd(), nullptr) != ::GetCurrentThreadId()) {
        auto copy = std::make_unique<std::wstring>(text);
        if (PostMessage(WM_GARROWAY_SHOW_MESSAGE, 0, reinterpret_cast<LPARAM>(copy.get()))) copy.release();
        return;
    }
    CMessageDlg::Show(text);
}

LRESULT CGarrowayDlg::OnShowMessage(WPARAM, LPARAM lParam)
{
    std::unique_ptr<std::wstring> text(reinterpret_cast<std::wstring*>(lParam));
    if (text) CMessageDlg::Show(*text);
    return 0;
}

void CGarrowayDlg::OnSysCommand(UINT id, LPARAM lParam)
{
    // The system uses the low four bits of the command itself, so they are masked off before the
    // comparison. The title bar's close hides the window unless Shift, Ctrl, W and Q are all held,
    // in which case m_bClose stays 1 and the close is real.
    if ((id & 0xFFF0) == SC_CLOSE && !(KeyDown(VK_SHIFT) && KeyDown(VK_CONTROL) && KeyDown('W') && KeyDown('Q')))
        m_bClose = 0;
    CDialogEx::OnSysCommand(id, lParam);
}

void CGarrowayDlg::OnCancel()
{
    // WM_CLOSE ends up here, and m_bClose decides between ending and hiding. When ending, the
    // controller is stopped and the position saved while the window still exists, and the
    // exclusion file goes last, after printing has stopped.
    if (m_bClose) {
        ZUL_LOG(3, "Close");
        FinalizeController();
        SaveWindowPos();
        EndDialog(m_nDialogResult);
        if (m_deleteExclusionFile) m_deleteExclusionFile();
    } else {
        ShowWindow(SW_HIDE);
        m_bShown = 0;
    }
    // A request to hide counts once; a later WM_CLOSE that did not pass through the Close button
    // or the title bar ends the dialog.
    m_bClose = 1;
}

void CGarrowayDlg::CreateStatusDialogs()
{
    for (const PRINTER_LIST_INFO& printer : m_linked) {
        const std::shared_ptr<CPrinterJob> job = m_controller.FindJob(printer.strLinkId);
        if (!job) continue;
        StatusWindow window;
        // The dialog is built on the job's status object, so the job is held next to it and
        // outlives it.
        window.job = job;
        window.dialog = std::make_unique<CStatusDlg>(m_sdk, job->Status());
        CStatusDlg::Params params;
        params.hMainWnd = GetSafeHwnd();
        params.strPrinterName = job->PrinterName();
        params.strLinkId = job->LinkId();
        params.hSdkPrinter = job->SdkPrinter();
        params.pPaperTypes = &m_controller.PaperTypes();
        params.nMeasure = m_nMeasure;
        params.nLanguageId = m_nLanguageId;
        params.nDateOrder = m_nDateOrder;
        params.chDecimal = m_chDecimal;
        // A dialog whose window exists is kept even if CreateDlg reports failure; without a window
        // the entry is dropped, and StatusDialog then returns null for that printer.
        if (!window.dialog->CreateDlg(params) && !window.dialog->GetSafeHwnd()) continue;
        m_statusDialogs.push_back(std::move(window));
    }
}

void CGarrowayDlg::DestroyStatusDialogs()
{
    // Before the controller closes the SDK printers: the dialogs poll them every second.
    for (StatusWindow& window : m_statusDialogs) {
        // The status is detached from the window first, so that it has no window to address while
        // the dialog is being destroyed.
        window.job->Status().SetWindow(nullptr);
        if (window.dialog->GetSafeHwnd()) window.dialog->DestroyWindow();
        window.dialog.reset();
    }
    m_statusDialogs.clear();
}

void CGarrowayDlg::FinalizeController()
{
    DestroyStatusDialogs();
    m_controller.Finalize();
    // Set so that the destructor does not shut down a second time.
    m_finalized = true;
    // The printer jobs and the controller's threads have ended: nothing posts to the window now.
    DeleteQueuedRecords();
}

void CGarrowayDlg::DeleteQueuedRecords()
{
    // Without a window there is no queue to search, as when the destructor gets here after the
    // window has gone.
    const HWND hwnd = GetSafeHwnd();
    if (!hwnd) return;
    MSG msg;
    while (::PeekMessageW(&msg, hwnd, WM_GARROWAY_PRINT_RESULT, WM_GARROWAY_PRINT_RESULT, PM_REMOVE)) {
        const std::unique_ptr<PRINT_RESULT_INFO> record(reinterpret_cast<PRINT_RESULT_INFO*>(msg.lParam));
    }
    while (::PeekMessageW(&msg, hwnd, WM_GARROWAY_SHOW_MESSAGE, WM_GARROWAY_SHOW_MESSAGE, PM_REMOVE)) {
        const std::unique_ptr<std::wstring> text(reinterpret_cast<std::wstring*>(msg.lParam));
    }
}

// The pointer is borrowed: it ends with DestroyStatusDialogs and must not be kept beyond that.
CStatusDlg* CGarrowayDlg::StatusDialog(const std::wstring& linkId) const
{
    for (const StatusWindow& window : m_statusDialogs)
        if (window.job->LinkId() == linkId) return window.dialog.get();
    return nullptr;
}

void CGarrowayDlg::SaveWindowPos()
{
    // A minimised window reports a place off the screen, and saving it would bring the window back
    // out of sight. The final write with null arguments flushes the cached settings to the file.
    if (m_strSettings.empty() || ::IsIconic(GetSafeHwnd())) return;
    RECT rect{};
    ::GetWindowRect(GetSafeHwnd(), &rect);
    wchar_t text[64];
    swprintf(text, 64, L"%d,%d,%d,%d", static_cast<int>(rect.left), static_cast<int>(rect.top), static_cast<int>(rect.right),
             static_cast<int>(rect.bottom));
    ::WritePrivateProfileStringW(garroway::kConfigSection, L"tool_tl", text, m_strSettings.c_str());
    ::WritePrivateProfileStringW(nullptr, nullptr, nullptr, m_strSettings.c_str());
}

void CGarrowayDlg::OnEndSession(BOOL)
{
    // Windows may end the process once this message has been answered, so the markers, the
    // shutdown and the window position are all dealt with here instead of being left to OnCancel.
    if (m_createEndSessionFile) m_createEndSessionFile();
    if (m_deleteExclusionFile) m_deleteExclusionFile();
    FinalizeController();
    SaveWindowPos();
    Default();
}

void CGarrowayDlg::OnDestroy()
{
    Default();
    // Picks up messages posted since the controller was finalised or when it never was; the handle
    // is still valid during WM_DESTROY, so the queue can still be searched.
    DeleteQueuedRecords();
    for (UINT_PTR id : m_timers) KillTimer(id);
    m_timers.clear();
    if (m_trayAdded) afx::ShellNotifyIcon(NIM_DELETE, &m_tray);
    m_trayAdded = false;
}

void CGarrowayDlg::OnGetMinMaxInfo(MINMAXINFO* info)
{
    // Before the layout is recorded the starting size is still zero, so the system's own minimum
    // stays in force.
    if (m_bLayoutReady) {
        info->ptMinTrackSize.x = m_nInitWindowW;
        info->ptMinTrackSize.y = m_nInitWindowH;
    }
}

void CGarrowayDlg::OnSize(UINT, int cx, int cy)
{
    Default();
    if (!m_bLayoutReady) return;
    // Growth is measured from the template's size, not from the last one, so repeated resizing
    // adds up no error. A client area widened from 600 to 700 gives a dx of 100 however many steps
    // it took.
    const int dx = cx - m_nInitClientW, dy = cy - m_nInitClientH;
    auto place = [&](int i, int x, int y, int w, int h) {
        if (CWnd* control = GetDlgItem(kLayoutIds[i]))
            ::SetWindowPos(control->GetSafeHwnd(), nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    };
    const auto w = [&](int i) { return static_cast<int>(m_layout[i].right - m_layout[i].left); };
    const auto h = [&](int i) { return static_cast<int>(m_layout[i].bottom - m_layout[i].top); };
    // The tab strip grows in width and the list in both directions; the two left buttons move down
    // with the bottom edge, and the Close button follows the lower right corner.
    place(0, m_layout[0].left, m_layout[0].top, w(0) + dx, h(0));
    place(1, m_layout[1].left, m_layout[1].top, w(1) + dx, h(1) + dy);
    place(2, m_layout[2].left, m_layout[2].top + dy, w(2), h(2));
    place(3, m_layout[3].left, m_layout[3].top + dy, w(3), h(3));
    place(4, m_layout[4].left + dx, m_layout[4].top + dy, w(4), h(4));
}
