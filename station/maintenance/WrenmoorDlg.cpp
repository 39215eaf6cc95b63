/*
 * Runs the tool's main screen, which keeps one chosen printer open and locked while the menu
 * buttons start modal screens. OnInitDialog fills m_PrinterList and the combo box, then calls the
 * selection handler, which releases the previous printer, opens and locks the new one and
 * refreshes the details. SDK events arrive as WM_SDK_CALLBACK messages and are answered against
 * the handle then in m_hPrinter. A successful lock has to be undone by an unlock and a close,
 * which the selection handler, UnlockAllPrinter and DestroyWindow do.
 */
#include "station/maintenance/WrenmoorDlg.h"

#include "WrenmoorResource.h"
#include "common/ZULLog.h"
#include "station/maintenance/AdjustmentDlgs.h"
#include "station/maintenance/HeadMaintenanceDlgs.h"
#include "station/maintenance/HistoryDlgs.h"
#include "station/maintenance/MainteUtil.h"
#include "station/maintenance/OperationConditionDlgs.h"
#include "station/maintenance/PaperSettingDlg.h"
#include "station/maintenance/PrinterManagementDlg.h"
#include "station/maintenance/WrenmoorApp.h"
#include "station/sdk/AshgroveApi.h"
#include "station/stationutil/ZULDriverExLinkUtil.h"
#include "station/stationutil/ZULVersionInfo.h"

namespace {

constexpr uint32_t kLockTarget = 1;     // exclusive use by a client program
constexpr uint32_t kOpenFlags = 3;      // bits 0x1 and 0x2: an ink change comes as event 22206
constexpr int kWalkthroughCorner = 11;  // the walkthrough's corner: x and y at most 11

CString LoadText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

}  // namespace

// The Close button needs its own entry here: its handler is inherited, but the base class's map
// has no entries.
BEGIN_MESSAGE_MAP(CWrenmoorDlg, CZULBaseDlg)
    ON_CBN_SELCHANGE(1026, &CWrenmoorDlg::OnCbnSelchangeComboPrinter)
    ON_BN_CLICKED(1019, &CWrenmoorDlg::OnBnClickedHeadMaintenance)
    ON_BN_CLICKED(1021, &CWrenmoorDlg::OnBnClickedPaperSettings)
    ON_BN_CLICKED(1023, &CWrenmoorDlg::OnBnClickedOperationConditions)
    ON_BN_CLICKED(1001, &CWrenmoorDlg::OnBnClickedAdjustment)
    ON_BN_CLICKED(1113, &CWrenmoorDlg::OnBnClickedHistory)
    ON_BN_CLICKED(1114, &CWrenmoorDlg::OnBnClickedPrinterManagement)
    ON_BN_CLICKED(1205, &CWrenmoorDlg::OnBnClickedClose)
    ON_WM_LBUTTONDOWN()
    ON_MESSAGE(WM_SDK_CALLBACK, &CWrenmoorDlg::OnSDKEvent)
END_MESSAGE_MAP()

CWrenmoorDlg::CWrenmoorDlg() : CZULBaseDlg(IDD_WRENMOOR)
{
    m_hIcon = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME));
    if (!m_hIcon) m_hIcon = ::LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME));
}

CWrenmoorDlg::~CWrenmoorDlg() = default;

// The printer name is a queue name, not a display name; when it is empty, OnInitDialog selects the
// first entry.
void CWrenmoorDlg::SetStartValues(const CString& printerName, int lcid, int dateFormat, int measureUnit)
{
    m_strPrinterName = printerName;
    m_nLCID = lcid;
    m_nDateFormat = dateFormat;
    m_nMeasureUnit = measureUnit;
}

// m_nPrinterIndex is a position in the combo box, not in m_PrinterList, and -1 leaves the box
// without a selection.
void CWrenmoorDlg::DoDataExchange(CDataExchange* dx)
{
    CZULBaseDlg::DoDataExchange(dx);
    DDX_Control(dx, 1026, m_cmbPrinter);
    DDX_CBIndex(dx, 1026, m_nPrinterIndex);
    DDX_Text(dx, 1120, m_strSerialNo);
    DDX_Text(dx, 1292, m_strFirmware);
    DDX_Text(dx, 1116, m_strVersion);
}

CString CWrenmoorDlg::DisplayName(const CString& queueName) const
{
    wchar_t linkId[kZULQueueTextChars] = {};
    wchar_t exQueue[kZULQueueTextChars] = {};
    if (ZULGetLinkID(queueName, linkId) && ZULGetExDriverPrinterByLinkID(linkId, exQueue)) return exQueue;
    ZUL_LOG_W(3, L"Printer link error [%s]", static_cast<LPCWSTR>(queueName));
    return queueName;
}

BOOL CWrenmoorDlg::OnInitDialog()
{
    CZULBaseDlg::OnInitDialog();
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    if (CPrinterDBAccessor* database = CPrinterDBAccessor::GetInstance()) {
        LoadRegisteredPrinterInfo(database, m_PrinterList);
    } else {
        ZUL_LOG(1, "CPrinterDBAccessor::GetInstance Error");
        m_PrinterList.clear();
    }
    ZUL_LOG(3, "Printer Count = %d", static_cast<int>(m_PrinterList.size()));
    for (size_t i = 0; i < m_PrinterList.size(); ++i) {
        const CString queue = m_PrinterList[i].wstrQueueName;
        const CString name = DisplayName(queue);
        ZUL_LOG_W(3, L"Printer [%d] Ex[%s] [%s]", static_cast<int>(i), static_cast<LPCWSTR>(name),
                  static_cast<LPCWSTR>(queue));
        // The list index travels as item data because the box may place a name elsewhere than at
        // position i. With B and A in list order, a sorting box shows A at position 0 with item
        // data 1.
        const int entry = m_cmbPrinter.AddString(name);
        if (entry >= 0) m_cmbPrinter.SetItemData(entry, i);
    }
    m_nPrinterIndex = m_PrinterList.empty() ? -1 : 0;
    if (!m_strPrinterName.IsEmpty() && !m_PrinterList.empty()) {
        // The box holds display names, so the start-up queue name goes through the same conversion
        // before the search.
        const int found = m_cmbPrinter.FindString(-1, DisplayName(m_strPrinterName));
        m_nPrinterIndex = found >= 0 ? found : 0;
    }

    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(AfxGetInstanceHandle(), path, MAX_PATH);
    CVersionInfo version(path);
    std::wstring text;
    if (version.GetFileVersion(text) == 1) m_strVersion.Format(L"Ver.%s", text.c_str());

    // The order matters: UpdateData puts m_nPrinterIndex into the box, and the handler then reads
    // the selection back from the box.
    UpdateData(FALSE);
    OnCbnSelchangeComboPrinter();
    return TRUE;
}

// A missing selection and a failed open or lock all end with m_nPrinterIndex at -1, so the last
// block is the one place that clears the handle, queue name and details.
void CWrenmoorDlg::OnCbnSelchangeComboPrinter()
{
    m_nPrinterIndex = m_cmbPrinter.GetCurSel();
    CWaitCursor wait;
    // The old printer is released first, since storing a new handle would overwrite the number
    // needed to close it. A failed unlock is logged and the close still tried.
    if (m_hPrinter != 0) {
        if (const int r = QRM_Unlock(SdkHandle(m_hPrinter), kLockTarget)) ZUL_LOG(3, "QRM_Unlock Error : %d", r);
        if (const int r = QRM_ClosePrinter(SdkHandle(m_hPrinter))) ZUL_LOG(3, "QRM_ClosePrinter Error : %d", r);
        m_hPrinter = 0;
    }
    if (m_nPrinterIndex >= 0) {
        const DWORD_PTR at = m_cmbPrinter.GetItemData(m_nPrinterIndex);
        // GetItemData answers -1 on an error, which as an unsigned number exceeds any list size,
        // so this one test covers that too.
        if (at < m_PrinterList.size()) {
            const ZULPrinterInfo& record = m_PrinterList[at];
            m_strSerialNo = record.wstrSerialNo;
            m_strQueueName = record.wstrQueueName;
            void* handle = nullptr;
            // The four callbacks are registered here for the selected printer; the opens in
            // LockAllPrinter pass null and bring no events.
            const int opened = QRM_OpenPrinterEx(m_strQueueName, &handle, &OnEventCallback, &OnPrintCallback,
                                                 &OnMaintenanceCallback, &OnInitializeCallback, nullptr, kOpenFlags);
            if (opened != 0) {
                ZUL_LOG_W(3, L"QRM_OpenPrinterEx Error : %d [%s]", opened, static_cast<LPCWSTR>(m_strQueueName));
                m_nPrinterIndex = -1;
            } else if (const int locked = QRM_Lock(handle, kLockTarget); locked != 0) {
                CString entry;
                // The name must be read while m_nPrinterIndex still points at the entry; once it
                // is -1, UpdateData empties the selection behind the message box.
                m_cmbPrinter.GetLBText(m_nPrinterIndex, entry);
                QRM_ClosePrinter(handle);
                ZUL_LOG_W(3, L"QRM_Lock Error : %d [%s]", locked, static_cast<LPCWSTR>(entry));
                m_nPrinterIndex = -1;
                UpdateData(FALSE);
                ShowMessageBoxText(215, this, LoadText(544) + L"\n" + entry, MB_OK);
            } else {
                m_hPrinter = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle));
                // The dash is set first and stays when the firmware query fails; the printer
                // remains open and locked in that case.
                m_strFirmware = L"-";
                QRMFirmwareVersionInfo firmware{};
                if (QRM_GetPrinterInformation(handle, 1, &firmware) == 0) m_strFirmware = firmware.FirmwareVersion;
            }
        } else {
            m_nPrinterIndex = -1;
        }
    }
    if (m_nPrinterIndex < 0) {
        m_strSerialNo = L"-";
        m_strFirmware = L"-";
        m_hPrinter = 0;
        m_strQueueName.Empty();
    }
    UpdateData(FALSE);
}

// Unlocks before closing, because the unlock needs the open handle. The handle is zeroed and
// UnlockAllPrinter clears its list, so a second call releases nothing twice.
BOOL CWrenmoorDlg::DestroyWindow()
{
    ZUL_LOG(3, "IN");
    if (m_hPrinter != 0) {
        if (const int r = QRM_Unlock(SdkHandle(m_hPrinter), kLockTarget)) ZUL_LOG(3, "QRM_Unlock Error : %d", r);
        if (const int r = QRM_ClosePrinter(SdkHandle(m_hPrinter))) ZUL_LOG(3, "QRM_ClosePrinter Error : %d", r);
        m_hPrinter = 0;
    }
    UnlockAllPrinter();
    if (m_InkAlertDlg.GetSafeHwnd()) m_InkAlertDlg.DestroyWindow();
    ZUL_LOG(3, "OUT");
    return CZULBaseDlg::DestroyWindow();
}

// A printer that cannot be opened is logged and skipped; only a refused lock makes the whole call
// fail. With A locked, B not opening and C refusing the lock, C is closed, A is unlocked and
// closed, and the result is FALSE.
BOOL CWrenmoorDlg::LockAllPrinter()
{
    for (const ZULPrinterInfo& record : m_PrinterList) {
        const CString queue = record.wstrQueueName;
        if (queue == m_strQueueName) continue;  // already open and locked here
        void* handle = nullptr;
        const int opened = QRM_OpenPrinterEx(queue, &handle, nullptr, nullptr, nullptr, nullptr, nullptr, kOpenFlags);
        if (opened != 0) {
            ZUL_LOG_W(3, L"QRM_OpenPrinterEx Error : %d [%s]", opened, static_cast<LPCWSTR>(queue));
            continue;
        }
        if (const int locked = QRM_Lock(handle, kLockTarget); locked != 0) {
            // This handle is not in m_LockedPrinters yet, so UnlockAllPrinter would miss it.
            QRM_ClosePrinter(handle);
            UnlockAllPrinter();
            ZUL_LOG_W(3, L"QRM_Lock Error : %d [%s]", locked, static_cast<LPCWSTR>(queue));
            return FALSE;
        }
        m_LockedPrinters.push_back(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle)));
    }
    return TRUE;
}

// Each handle is closed even if its unlock failed. Clearing the list makes a further call do
// nothing, so DestroyWindow can call this whether or not anything is locked.
void CWrenmoorDlg::UnlockAllPrinter()
{
    for (uint32_t handle : m_LockedPrinters) {
        if (const int r = QRM_Unlock(SdkHandle(handle), kLockTarget)) ZUL_LOG(3, "QRM_Unlock Error : %d", r);
        if (const int r = QRM_ClosePrinter(SdkHandle(handle))) ZUL_LOG(3, "QRM_ClosePrinter Error : %d", r);
    }
    m_LockedPrinters.clear();
}

void CWrenmoorDlg::OnBnClickedHeadMaintenance()
{
    CHeadMaintenanceDlg dlg;
    dlg.m_hPrinter = m_hPrinter;
    dlg.DoModal();
}

void CWrenmoorDlg::OnBnClickedPaperSettings()
{
    CPaperSettingDlg dlg;
    dlg.m_hPrinter = m_hPrinter;
    dlg.m_strQueueName = m_strQueueName;
    dlg.m_nMeasureUnit = m_nMeasureUnit;
    dlg.m_nLCID = m_nLCID;
    dlg.DoModal();
}

void CWrenmoorDlg::OnBnClickedOperationConditions()
{
    CPrinterSettingDlg dlg;
    dlg.m_hPrinter = m_hPrinter;
    dlg.DoModal();
}

void CWrenmoorDlg::OnBnClickedAdjustment()
{
    CAdjustmentDlg dlg;
    dlg.m_hPrinter = m_hPrinter;
    dlg.m_strQueueName = m_strQueueName;
    dlg.m_nMeasureUnit = m_nMeasureUnit;
    dlg.m_nLCID = m_nLCID;
    dlg.DoModal();
}

void CWrenmoorDlg::OnBnClickedHistory()
{
    CRecordDlg dlg;
    dlg.m_hPrinter = m_hPrinter;
    dlg.m_strQueueName = m_strQueueName;
    dlg.m_strSerialNo = m_strSerialNo;
    dlg.m_nDateFormat = m_nDateFormat;
    dlg.m_nLCID = m_nLCID;
    dlg.DoModal();
}

// The other printers stay locked while the modal screen runs; the selected one is already held
// through m_hPrinter. After a refused lock no release is needed, since LockAllPrinter has undone
// its own work.
void CWrenmoorDlg::OnBnClickedPrinterManagement()
{
    if (!LockAllPrinter()) {
        ShowMessageBox(this, 544, 204, MB_OK);
        return;
    }
    CPrinterManagementDlg dlg;
    dlg.m_nMeasureUnit = m_nMeasureUnit;
    dlg.m_nLCID = m_nLCID;
    dlg.m_pPrinterList = &m_PrinterList;
    dlg.DoModal();
    UnlockAllPrinter();
}

// GetWindow with GW_ENABLEDPOPUP answers the window itself when it has no enabled pop-up, which
// ends the loop. With one enabled screen owned by the dialog, the first call finds that screen,
// the next returns it again, and it is the result.
CWnd* CWrenmoorDlg::FrontMostWindow()
{
    HWND front = GetSafeHwnd();
    for (HWND next = ::GetWindow(front, GW_ENABLEDPOPUP); next && next != front;
         next = ::GetWindow(front, GW_ENABLEDPOPUP)) {
        front = next;
    }
    return CWnd::FromHandle(front);
}

LRESULT CWrenmoorDlg::OnSDKEvent(WPARAM kind, LPARAM record)
{
    // Only an event record that a callback of this process is sending now is read.
    if (kind != SDK_CALLBACK_EVENT || !IsSdkCallbackRecord(record)) return 0;
    // The copy keeps the fields steady while a message box below runs its own message loop. The
    // sender waits in SendMessage, so the record also lasts until this handler returns.
    const QRMEventCallbackData event = *reinterpret_cast<const QRMEventCallbackData*>(record);
    switch (event.EventCode) {
    case 21109:
        if (event.IsEventOccurred == 1) {
            // The event is reset only after the operator has closed the box.
            ShowMessageBox(FrontMostWindow(), 543, 183, MB_OK);
            QRM_ResetEvent(SdkHandle(m_hPrinter), 21109);
        }
        break;
    case 22206:
        if (event.IsEventOccurred == 1) {
            ShowInkAlert(FrontMostWindow(), reinterpret_cast<const QRMEventCallbackData*>(record)->Parameter);
        } else if (m_InkAlertDlg.GetSafeHwnd()) {
            m_InkAlertDlg.DestroyWindow();
        }
        break;
    case 35101:
        if (event.IsEventOccurred == 1) QRM_ResetEvent(SdkHandle(m_hPrinter), 35101);
        break;
    default:
        break;
    }
    return 0;
}

// While the alert window exists, a further call changes nothing in it. The members are filled
// before Create so that the dialog has them when its window is made.
void CWrenmoorDlg::ShowInkAlert(CWnd* owner, const uint32_t* parameters)
{
    if (m_InkAlertDlg.GetSafeHwnd()) return;
    m_InkAlertDlg.m_hPrinter = m_hPrinter;
    m_InkAlertDlg.m_nLCID = m_nLCID;
    m_InkAlertDlg.m_pParameter = parameters;
    m_InkAlertDlg.SetPrinterInfo(m_strQueueName, m_strSerialNo);
    if (m_InkAlertDlg.Create(181, owner)) m_InkAlertDlg.ShowWindow(SW_SHOW);
    m_InkAlertDlg.m_pParameter = nullptr;  // valid only during the callback
}

void CWrenmoorDlg::OnLButtonDown(UINT flags, CPoint point)
{
    // The click must be near both edges: with the flag set, (11, 11) starts the walkthrough, while
    // (12, 5) goes to the base class.
    if (GetIniFlag(L"localizecheck", 0) != 0 && point.x <= kWalkthroughCorner && point.y <= kWalkthroughCorner) {
        RunWalkthrough();
        return;
    }
    CZULBaseDlg::OnLButtonDown(flags, point);
}

void CWrenmoorDlg::RunWalkthrough()
{
    // Each box in turn; Escape held when a box closes ends the walk.
    auto box = [this](UINT caption, const CString& text) {
        ShowMessageBoxText(caption, this, text, MB_OK);
        return (afx::AsyncKeyState(VK_ESCAPE) & 0x8000) == 0;
    };
    auto boxes = [&](UINT caption, std::initializer_list<UINT> texts) {
        // The first false leaves the loop, and the || chains below stop at the same point, so no
        // later box appears.
        for (UINT id : texts) {
            if (!box(caption, LoadText(id))) return false;
        }
        return true;
    };
    CString inks;
    for (UINT id = 350; id <= 355; ++id) inks += (id == 350 ? L"" : L", ") + LoadText(id);
    CString cartridges;
    cartridges.Format(LoadText(504), static_cast<LPCWSTR>(inks + L"\n" + LoadText(303)));
    CString registered0, registered1;
    registered0.Format(LoadText(520), 0, 0);
    registered1.Format(LoadText(520), 1, 1);

    if (!box(215, LoadText(544) + L"\n" + L"Quintara KV470")) return;
    if (!boxes(176, {400, 540, 501, 502, 503})) return;
    if (!box(179, LoadText(400)) || !box(179, cartridges) || !boxes(179, {506, 539, 505, 507})) return;
    if (!boxes(180, {400, 508, 509, 510, 511, 519})) return;
    if (!boxes(183, {400, 516, 517, 513, 514})) return;
    if (!boxes(188, {400, 513, 514}) || !boxes(189, {400, 513, 514}) || !boxes(209, {400, 513, 514})) return;
    if (!boxes(191, {400, 518, 519, 513, 519})) return;
    if (!boxes(210, {400, 541, 519, 513, 514})) return;
    for (UINT caption : {201u, 202u, 203u}) {
        if (!boxes(caption, {400, 533, 519, 535, 534, 514, 513})) return;
    }
    if (!boxes(196, {400, 532}) || !boxes(206, {532}) || !boxes(204, {544}) || !boxes(200, {529, 527})) return;
    if (!boxes(193, {521}) || !box(193, registered0) || !box(193, registered1 + LoadText(536))) return;
    if (!boxes(194, {522, 526, 524, 523, 525})) return;
    if (!boxes(214, {513, 514, 542})) return;
    if (!boxes(217, {545, 548, 542, 546, 547})) return;
    if (!boxes(183, {543})) return;
    static const uint32_t kSampleInks[8] = {1, 2, 3, 4, 5, 6, 0, 0};
    // ShowInkAlert writes the current handle into the alert when no window exists; putting the old
    // number back leaves that member as it was before the walk.
    const uint32_t keep = m_InkAlertDlg.m_hPrinter;  // the handle an earlier event gave it
    ShowInkAlert(this, kSampleInks);
    m_InkAlertDlg.m_hPrinter = keep;
}
