#include "station/printmanager/window/StatusDlg.h"

#include "common/ZULLog.h"
#include "platform/handles.h"
#include "station/printmanager/status/StatusRules.h"
#include "station/stationutil/ZULDriverExLinkUtil.h"

#include <cstring>

namespace {

constexpr UINT_PTR kTimerRefresh = 1;
constexpr int kGaugeIds[7] = {1019, 1020, 1021, 1022, 1023, 1024, IDC_STATUS_MAINTENANCE_GAUGE};
constexpr UINT kInkNames[6] = {IDS_INK_YELLOW, IDS_INK_SKY_BLUE, IDS_INK_CYAN, IDS_INK_PINK, IDS_INK_BLACK, IDS_INK_MAGENTA};
constexpr COLORREF kGaugeColours[7] = {RGB(255, 255, 0), RGB(128, 255, 255), RGB(0, 150, 255), RGB(255, 128, 255),
                                       RGB(0, 0, 0),     RGB(255, 0, 255),   RGB(187, 167, 85)};
constexpr COLORREF kGaugeBackground = RGB(225, 225, 225);
constexpr COLORREF kGaugeNotAvailable = RGB(128, 128, 128);

std::wstring LoadText(UINT id)
{
    CString text;
    text.LoadString(id);
    return std::wstring(static_cast<LPCWSTR>(text));
}

// One button "OK", as the state and the failed-print texts have.
ZULErrorTableEntry OkButtonEntry()
{
    ZULErrorTableEntry entry;
    entry.NumberOfButton = 1;
    entry.ButtonString[0] = LoadText(IDS_STATUS_OK);
    return entry;
}

void FillRect(HDC dc, const RECT& rect, COLORREF colour)
{
    const kv::platform::UniqueBrush brush(::CreateSolidBrush(colour));
    ::FillRect(dc, &rect, brush.get());
}

}  // namespace

BEGIN_MESSAGE_MAP(CStatusDlg, CDialogEx)
    ON_WM_TIMER()
    ON_WM_PAINT()
    ON_WM_CTLCOLOR()
    ON_WM_DESTROY()
    ON_WM_WINDOWPOSCHANGING()
    ON_MESSAGE(WM_GARROWAY_PRINT_RESULT, &CStatusDlg::OnUpdateMessage)
    ON_BN_CLICKED(IDC_STATUS_DISP_JOBS, &CStatusDlg::OnBnClickedDispJobs)
    ON_BN_CLICKED(IDC_STATUS_INFORMATION, &CStatusDlg::OnBnClickedInformation)
    ON_BN_CLICKED(IDC_STATUS_BUTTON1, &CStatusDlg::OnBnClickedButton1)
    ON_BN_CLICKED(IDC_STATUS_BUTTON2, &CStatusDlg::OnBnClickedButton2)
    ON_BN_CLICKED(IDC_STATUS_BUTTON3, &CStatusDlg::OnBnClickedButton3)
    ON_BN_CLICKED(IDC_STATUS_BUTTON4, &CStatusDlg::OnBnClickedButton4)
END_MESSAGE_MAP()

CStatusDlg::CStatusDlg(IPrintManagerSdk& sdk, CPrinterStatus& status)
    : CDialogEx(IDD_GARROWAY_STATUS), m_sdk(sdk), m_status(status), m_inkInfo(sdk)
{
}

CStatusDlg::~CStatusDlg()
{
    m_status.SetWindow(nullptr);
    if (GetSafeHwnd()) DestroyWindow();
}

BOOL CStatusDlg::CreateDlg(const Params& params)
{
    m_hMainWnd = params.hMainWnd;
    m_strPrinterName = params.strPrinterName;
    m_strLinkId = params.strLinkId;
    m_hSdkPrinter = params.hSdkPrinter;
    m_pPaperTypes = params.pPaperTypes;
    m_nMeasure = params.nMeasure;
    m_nLanguageId = params.nLanguageId;
    m_nDateOrder = params.nDateOrder;
    m_chDecimal = params.chDecimal;
    m_errorTable.SetLCID(static_cast<uint32_t>(m_nLanguageId));
    if (!Create(IDD_GARROWAY_STATUS, nullptr)) {
        ZUL_LOG_W(1, L"CInkInfoDlg create faild. (%d) [%s]", static_cast<int>(::GetLastError()), m_strPrinterName.c_str());
        return FALSE;
    }
    m_status.SetWindow(GetSafeHwnd());
    return m_inkInfo.CreateDlg(m_strPrinterName, m_hSdkPrinter, m_nDateOrder);
}

std::vector<int> CStatusDlg::Levels() const { return std::vector<int>(std::begin(m_levels), std::end(m_levels)); }

std::wstring CStatusDlg::FindPaperTypeName(const std::vector<PAPER_TYPE_INFO>* list, int32_t id)
{
    if (list == nullptr) return {};
    for (const PAPER_TYPE_INFO& entry : *list)
        if (static_cast<int32_t>(entry.nId) == id) return entry.strName;
    return {};
}

void CStatusDlg::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    if (dx->m_bSaveAndValidate) return;
    SetDlgItemText(IDC_STATUS_TITLE, m_strTitle.c_str());
    SetDlgItemText(IDC_STATUS_MESSAGE, m_strMessage.c_str());
    SetDlgItemText(IDC_STATUS_PAPER_TYPE, m_strPaperType.c_str());
    SetDlgItemText(IDC_STATUS_PAPER_WIDTH, m_strPaperWidth.c_str());
    SetDlgItemText(IDC_STATUS_PAPER_LEVEL, m_strPaperLevel.c_str());
    SetDlgItemText(IDC_STATUS_NOTE, m_strNote.c_str());
}

BOOL CStatusDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    wchar_t caption[kZULQueueTextChars] = {};
    if (ZULGetExDriverPrinterByLinkID(m_strLinkId.c_str(), caption)) SetWindowText(caption);
    m_gauges.clear();
    for (const int id : kGaugeIds) {
        RECT rect{};
        if (CWnd* control = GetDlgItem(id)) {
            ::GetWindowRect(control->GetSafeHwnd(), &rect);
            ::MapWindowPoints(nullptr, GetSafeHwnd(), reinterpret_cast<POINT*>(&rect), 2);
        }
        m_gauges.push_back(rect);
    }
    // The gauge marks: icons 134 and 135 in their small size, over the gauge's corner.
    for (int i = 0; i < 2; ++i)
        m_marks[i] = static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_GARROWAY_MARK1 + i),
                                                     IMAGE_ICON, 16, 16, LR_SHARED));
    SetTimer(kTimerRefresh, 1000);
    for (int i = 0; i < 6; ++i) SetDlgItemText(IDC_STATUS_INKNAME1 + i, LoadText(kInkNames[i]).c_str());
    UpdateData(FALSE);
    OnUpdateMessage(0, 0);
    if (CWnd* information = GetDlgItem(IDC_STATUS_INFORMATION)) information->ShowWindow(SW_HIDE);
    m_created = true;
    return TRUE;
}

void CStatusDlg::OnTimer(UINT_PTR id)
{
    if (id != kTimerRefresh) return;
    UpdatePrinterStatus();
    m_polled = true;
    PostMessage(WM_GARROWAY_PRINT_RESULT);
}

void CStatusDlg::UpdatePrinterStatus()
{
    const std::wstring oldType = m_strPaperType, oldWidth = m_strPaperWidth, oldLevel = m_strPaperLevel, oldNote = m_strNote;
    int oldLevels[7];
    std::memcpy(oldLevels, m_levels, sizeof(oldLevels));
    const int oldStatus = m_status.PolledStatus();
    const int result = m_status.Poll(m_sdk, m_hSdkPrinter);
    if (result != 0) ZUL_LOG_W(1, L"QRM_GetPrinterStatus [%d] [%s]", result, m_strPrinterName.c_str());
    const int status = m_status.PolledStatus();
    m_strNote.clear();
    QRMAllInfo info{};
    if (status == CPrinterStatus::kNoStatus || m_sdk.GetPrinterInformation(m_hSdkPrinter, QRM_INFO_ID_ALL, &info) != 0) {
        m_strPaperType.clear();
        m_strPaperWidth.clear();
        m_strPaperLevel.clear();
        for (int& level : m_levels) level = -1;
    } else {
        m_strPaperType = FindPaperTypeName(m_pPaperTypes, info.Paper.PaperType);
        if (info.Paper.PaperWidth != 0) {
            m_strPaperWidth = garroway::FormatPaperWidth(info.Paper.PaperWidth, LoadText(IDS_UNIT_INCH), LoadText(IDS_UNIT_MM),
                                                         m_chDecimal);
            m_strPaperLevel = garroway::FormatPaperLevel(info.Paper.PaperRemaining, m_nMeasure, LoadText(IDS_UNIT_FEET),
                                                         LoadText(IDS_UNIT_M));
        } else {
            m_strPaperWidth = m_strPaperLevel = L"--";
        }
        for (int i = 0; i < 6; ++i) m_levels[i] = info.Ink.InkRemainingAmount[i];
        m_levels[6] = info.MaintenanceTank.MaintenanceTank;
    }
    if (oldType != m_strPaperType || oldWidth != m_strPaperWidth || oldLevel != m_strPaperLevel || oldNote != m_strNote)
        UpdateData(FALSE);
    if (std::memcmp(oldLevels, m_levels, sizeof(oldLevels)) != 0 || oldStatus != status) Invalidate();
    m_info = info;
}

bool CStatusDlg::SetMessageInfo(const QRMEventCallbackData& event, ZULErrorTableEntry& entry)
{
    entry = ZULErrorTableEntry{};
    // An entry is there when its section gives any text or button.
    if (!m_errorTable.GetErrorInfo(event.EventCode, ZULErrorField_All, &entry) ||
        (entry.ErrorID.empty() && entry.Message1.empty() && entry.Message2.empty() && entry.NumberOfButton == 0)) {
        ZUL_LOG_W(1, L"GetErrorInfomation Code[%d] LCID[%d] [%s]", static_cast<int>(event.EventCode), m_nLanguageId,
                  m_strPrinterName.c_str());
        entry = ZULErrorTableEntry{};
        return false;
    }
    std::wstring names[7];
    const bool haveNames = m_errorTable.GetInkNames(names);
    garroway::ExpandMessageMacros(entry, event, haveNames ? &names : nullptr);
    return true;
}

void CStatusDlg::SetButtons(const ZULErrorTableEntry& entry)
{
    SetDlgItemText(IDC_STATUS_BUTTON1, entry.ButtonString[0].c_str());
    for (int i = 1; i < 4; ++i) {
        SetDlgItemText(IDC_STATUS_BUTTON1 + i, entry.ButtonString[i].c_str());
        if (CWnd* button = GetDlgItem(IDC_STATUS_BUTTON1 + i))
            button->ShowWindow(entry.NumberOfButton >= i + 1 ? SW_SHOW : SW_HIDE);
    }
    m_buttonsAreState = false;
}

void CStatusDlg::SetStateButtons()
{
    SetButtons(OkButtonEntry());
    m_buttonsAreState = true;
}

LRESULT CStatusDlg::OnUpdateMessage(WPARAM, LPARAM)
{
    const CPrinterStatus::Snapshot snap = m_status.Take();
    const bool shown = m_status.Shown();
    const uint32_t previous = m_current.EventCode;
    const QRMEventCallbackData previousEvent = m_current;
    const bool afterPoll = m_polled;
    m_polled = false;
    const garroway::StatusChoice choice =
        garroway::ChooseStatusEvent(snap.errors, snap.warnings, snap.status, snap.lastResult);
    ZULErrorTableEntry buttons;
    if (choice.kind == garroway::StatusChoice::kPrintError) {
        m_current = choice.event;
        buttons = OkButtonEntry();
        if (previous != garroway::kEventPrintError) {
            m_strTitle = LoadText(IDS_STATUS_IN_USE);
            m_strMessage = LoadText(IDS_STATUS_STARTS_WHEN_READY);
            UpdateData(FALSE);
        }
    } else if (choice.kind == garroway::StatusChoice::kState) {
        if (previous != 0 || snap.status != m_nLastStateShown) {
            switch (snap.status) {
            case 0:
            case 4:
                m_strTitle = LoadText(IDS_STATUS_READY);
                m_strMessage = LoadText(IDS_STATUS_READY_TO_PRINT);
                break;
            case 1:
                m_strTitle = LoadText(IDS_STATUS_PRINTING);
                m_strMessage = LoadText(IDS_STATUS_WAIT);
                break;
            case 3:
            case 6:
            case 100:
                m_strTitle = LoadText(IDS_STATUS_BUSY);
                m_strMessage = LoadText(IDS_STATUS_WAIT);
                break;
            default:
                break;
            }
            UpdateData(FALSE);
        }
        m_current = QRMEventCallbackData{};
        m_status.ShowingState(afterPoll);
        m_nLastStateShown = snap.status;
        if (!m_buttonsAreState) {
            SetStateButtons();
            Invalidate();
        }
    } else {
        m_current = choice.event;
        const uint32_t code = m_current.EventCode;
        // An ink-low event naming other slots is composed anew too (its texts name the inks).
        const bool changed = code != previous ||
                             (code == garroway::kEventInkLow &&
                              std::memcmp(m_current.Parameter, previousEvent.Parameter, 6 * sizeof(uint32_t)) != 0);
        ZULErrorTableEntry entry;
        bool found = true;
        if (changed) {
            found = SetMessageInfo(m_current, entry);
            buttons = entry;
        }
        // The offline texts are shown while the printer gives no status, is not printing and the
        // dialog is hidden; once it is shown or printing, the error table's texts for the code.
        const bool offline = code == garroway::kEventNotReady && !snap.printing && !shown;
        if (found) {
            bool set = false;
            if (offline) {
                m_strTitle = LoadText(IDS_STATUS_NOT_READY);
                m_strMessage = LoadText(IDS_STATUS_OFFLINE);
                set = true;
            } else if (changed) {
                garroway::ComposeMessageText(entry, m_strTitle, m_strMessage);
                set = true;
            } else if (m_offlineShown) {
                ZULErrorTableEntry again;
                if (SetMessageInfo(m_current, again)) {
                    garroway::ComposeMessageText(again, m_strTitle, m_strMessage);
                    set = true;
                }
            }
            m_offlineShown = offline;
            if (set) UpdateData(FALSE);
        }
    }
    if (choice.kind != garroway::StatusChoice::kState) m_status.ShowingEvent();
    if (m_current.EventCode != previous && choice.kind != garroway::StatusChoice::kState) {
        SetButtons(buttons);
        Invalidate();
    }
    const CPrinterStatus::Snapshot now = m_status.Take();
    if (!m_status.Shown() && now.jobCount > 0 &&
        garroway::IsNewEvent(m_current, now.acknowledgedCode, now.acknowledgedInkLow))
        ShowOpened();
    return 0;
}

void CStatusDlg::ShowOpened()
{
    if (CWnd* button = GetDlgItem(IDC_STATUS_BUTTON1)) GotoDlgCtrl(button);
    m_status.MarkShown();
    ShowWindow(SW_SHOW);
    SetForegroundWindow();
}

void CStatusDlg::Answer(int button)
{
    m_status.ClearShown();
    ShowWindow(SW_HIDE);
    m_inkInfo.Hide();
    const uint32_t code = m_current.EventCode;
    if (code != 0 && !(code >= 10000 && code <= 19999) && m_current.IsResetRequired == 1) {
        const int result = m_sdk.ResetEventEx(m_hSdkPrinter, static_cast<int32_t>(code), button);
        if (result != 0) ZUL_LOG_W(1, L"QRM_ResetEventEx (%d) [%s]", result, m_strPrinterName.c_str());
    }
    if (button == 1) m_status.Acknowledge(m_current);
}

void CStatusDlg::OnBnClickedDispJobs()
{
    if (m_hMainWnd) ::SendMessageW(m_hMainWnd, WM_USER + 4, 0, reinterpret_cast<LPARAM>(m_strLinkId.c_str()));
}

void CStatusDlg::OnBnClickedInformation() { m_inkInfo.DispWindow(); }

void CStatusDlg::OnWindowPosChanging(WINDOWPOS* position)
{
    if (!m_status.Shown()) position->flags &= ~static_cast<UINT>(SWP_SHOWWINDOW);
    Default();
}

HBRUSH CStatusDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT type)
{
    const HBRUSH brush = CDialogEx::OnCtlColor(dc, wnd, type);
    if (type == CTLCOLOR_STATIC && wnd && wnd->GetDlgCtrlID() == IDC_STATUS_NOTE) ::SetTextColor(dc->GetSafeHdc(), RGB(0, 0, 255));
    return brush;
}

void CStatusDlg::OnPaint()
{
    Default();
    if (m_gauges.size() < 7) return;
    const auto owned = kv::platform::UniqueWindowDC::Get(GetSafeHwnd());
    if (!owned) return;
    const HDC dc = owned.get();
    const CPrinterStatus::Snapshot snap = m_status.Take();
    const std::array<int, 9> marks = garroway::GetInkMarks(snap.warnings, snap.errors, snap.inkLow, snap.inkEnd);
    for (int i = 0; i < 6; ++i) DrawGauge(dc, m_gauges[static_cast<size_t>(i)], kGaugeColours[i], m_levels[i], marks[static_cast<size_t>(i + 1)]);
    DrawGauge(dc, m_gauges[6], kGaugeColours[6], m_levels[6], garroway::GetMaintenanceMark(snap.warnings, snap.errors));
}

void CStatusDlg::DrawGauge(HDC dc, const RECT& rect, COLORREF colour, int level, int mark)
{
    if (level == -1) {
        FillRect(dc, rect, kGaugeNotAvailable);
    } else {
        FillRect(dc, rect, kGaugeBackground);
        RECT bar = rect;
        bar.top = rect.bottom - garroway::GaugeBarHeight(level, static_cast<int>(rect.bottom - rect.top));
        FillRect(dc, bar, colour);
    }
    const HBRUSH black = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
    ::FrameRect(dc, &rect, black);
    if ((mark == 1 || mark == 2) && m_marks[mark - 1]) ::DrawIconEx(dc, rect.left, rect.top, m_marks[mark - 1], 0, 0, 0, nullptr, DI_NORMAL);
}

void CStatusDlg::OnDestroy()
{
    Default();
    KillTimer(kTimerRefresh);
}
