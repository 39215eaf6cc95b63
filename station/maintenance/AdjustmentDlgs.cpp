/*
 * Runs two modal adjustment screens on top of a small menu that hands them the printer handle,
 * queue name and language. Each screen reads the loaded paper while it initialises, and gives up
 * if that fails. Printing a pattern is asynchronous: PrintPattern stores the window in
 * g_hCurrentScreenWnd and opens the progress dialog, and OnFinishProcess undoes both when the
 * SDK's completion arrives. Writing a value is synchronous: the list index becomes a number
 * through the value tables, and ShowSetResult reports the outcome.
 */
#include "station/maintenance/AdjustmentDlgs.h"

#include "common/ZULLog.h"
#include "station/maintenance/AdjustmentValues.h"
#include "station/maintenance/MainteUtil.h"
#include "station/maintenance/PaperDisplay.h"
#include "station/maintenance/WrenmoorApp.h"
#include "station/maintenance/gray/GrayMenuDlg.h"
#include "station/sdk/AshgroveApi.h"
#include "station/sdk/QRMErrors.h"

#include <optional>

namespace {

// What the localisation check shows when the printer cannot be read.
constexpr QRMPaperInfo kLocalizeCheckPaper{700, 65, 152};

}  // namespace

// ---- the menu ----

BEGIN_MESSAGE_MAP(CAdjustmentDlg, CZULBaseDlg)
    ON_BN_CLICKED(1020, &CAdjustmentDlg::OnBnClickedGap)
    ON_BN_CLICKED(1278, &CAdjustmentDlg::OnBnClickedPaperFeed)
    ON_BN_CLICKED(1022, &CAdjustmentDlg::OnBnClickedGray)
    ON_BN_CLICKED(1213, &CAdjustmentDlg::OnBnClickedClose)
END_MESSAGE_MAP()

void CAdjustmentDlg::OnBnClickedGap()
{
    // The fields have to be filled before DoModal, because OnInitDialog runs inside it and already
    // reads the handle, queue name and language.
    CGapDlg dlg;
    dlg.m_hPrinter = m_hPrinter;
    dlg.m_strQueueName = m_strQueueName;
    dlg.m_nLCID = m_nLCID;
    dlg.DoModal();
}

void CAdjustmentDlg::OnBnClickedPaperFeed()
{
    CPFDlg dlg;
    dlg.m_hPrinter = m_hPrinter;
    dlg.m_strQueueName = m_strQueueName;
    // The unit is passed here and not to the alignment screen, because only this screen shows the
    // paper width.
    dlg.m_nMeasureUnit = m_nMeasureUnit;
    dlg.m_nLCID = m_nLCID;
    dlg.DoModal();
}

void CAdjustmentDlg::OnBnClickedGray()
{
    CGlayDlg dlg;
    dlg.m_hPrinter = m_hPrinter;
    dlg.m_strQueueName = m_strQueueName;
    dlg.DoModal();
}

// ---- what both screens share ----

void CAdjustmentScreenDlg::Show(UINT textId) { ShowMessageBox(this, textId, m_captionId, MB_OK); }

// Each failure shows its message first and then calls Close, which only posts the command, so the
// dialog ends after OnInitDialog has returned. Callers must skip their own UpdateData when this
// returns false.
bool CAdjustmentScreenDlg::ReadLoadedPaper(const char* unknownLog)
{
    // A nonzero flag lets the screen open without a printer: the missing handle is accepted here
    // and a failed read below is replaced by a fixed paper record.
    const int localizeCheck = GetIniFlag(L"localizecheck", 0);
    if (m_hPrinter == 0 && localizeCheck == 0) {
        Show(400);
        ZUL_LOG(3, "Error : NoHandle");
        Close();
        return false;
    }
    // Held in an optional so that the wait cursor can be ended before a message box opens, and not
    // only when the method returns.
    std::optional<CWaitCursor> wait;
    wait.emplace();
    const int read = QRM_GetPrinterInformation(SdkHandle(m_hPrinter), QRM_INFO_ID_PAPER, &m_paper);
    if (read != 0) {
        if (localizeCheck == 0) {
            wait.reset();
            ZUL_LOG(3, "QRM_GetPrinterInformation Error : %d", read);
            Show(400);
            Close();
            return false;
        }
        m_paper = kLocalizeCheckPaper;
    }
    // False means that the lookup itself failed. A lookup that works but leaves the name empty is
    // the separate case below, with message 549. Both also apply to the substituted paper.
    if (!FindPaperTypeName(m_strQueueName, m_nLCID, m_paper.PaperType, m_strPaperTypeName)) {
        wait.reset();
        ZUL_LOG(3, "GetPaperTypeList Error");
        Show(400);
        Close();
        return false;
    }
    if (m_strPaperTypeName.IsEmpty()) {
        wait.reset();
        ZUL_LOG(3, "%s", unknownLog);
        Show(549);
        Close();
        return false;
    }
    return true;
}

void CAdjustmentScreenDlg::PrintPattern()
{
    if (m_hPrinter == 0) {
        Show(400);
        return;
    }
    // Stored before the maintenance starts, so that a completion arriving at once already finds
    // this screen.
    g_hCurrentScreenWnd.store(GetSafeHwnd());
    CString title;
    title.LoadString(m_progressTitleId);
    m_progress.SetTitle(title);
    m_progress.Open(this);
    const int code = QRM_PerformMaintenance(SdkHandle(m_hPrinter), m_maintenanceId, nullptr, nullptr);
    // On success the progress dialog and the stored window stay as they are; OnFinishProcess
    // clears them. A refused start brings no such cleanup, so it is done below.
    if (code == 0) return;
    m_progress.Close();
    g_hCurrentScreenWnd.store(nullptr);
    ZUL_LOG(3, "QRM_PerformMaintenance Error : %d", code);
    Show(code == QRMERROR_OFFLINE ? 400 : 519);
}

LRESULT CAdjustmentScreenDlg::OnFinishProcess(WPARAM kind, LPARAM record)
{
    // The check has to come before the cast, since the message parameter is used as a pointer to
    // the record.
    if (kind != SDK_CALLBACK_MAINTENANCE || !IsSdkCallbackRecord(record)) return 0;
    const auto* done = reinterpret_cast<const QRMFinishMaintenanceCallbackData*>(record);
    // Copied out before the message box, whose own message loop runs before this handler returns.
    const int32_t result = done->Result;
    m_progress.Close();
    g_hCurrentScreenWnd.store(nullptr);
    ZUL_LOG(3, "FinishProcess Result : %d", static_cast<int>(result));
    Show(result == 1 ? m_patternMessageId : 519);
    return 0;
}

// Only success resets the list; after a failure the operator's choice stays selected for another
// try. The initial indexes, 3 of the 7 alignment values and 10 of the 21 feed values, both stand
// for 0.
void CAdjustmentScreenDlg::ShowSetResult(int code)
{
    if (code == 0) {
        Show(513);
        m_nAdjustmentIndex = m_initialIndex;
        UpdateData(FALSE);
    } else if (code == QRMERROR_OFFLINE) {
        Show(400);
    } else {
        ZUL_LOG(3, "QRM_SetPrinterInformation Error : %d", code);
        Show(514);
    }
}

// ---- print head alignment ----

BEGIN_MESSAGE_MAP(CGapDlg, CAdjustmentScreenDlg)
    ON_BN_CLICKED(1094, &CGapDlg::OnBnClickedButtonPrint)
    ON_BN_CLICKED(1095, &CGapDlg::OnBnClickedButtonSetting)
    ON_BN_CLICKED(1214, &CGapDlg::OnBnClickedClose)
    ON_MESSAGE(WM_SDK_CALLBACK, &CGapDlg::OnFinishProcess)
END_MESSAGE_MAP()

void CGapDlg::DoDataExchange(CDataExchange* dx)
{
    CAdjustmentScreenDlg::DoDataExchange(dx);
    DDX_Text(dx, 1203, m_strPaperTypeName);
    DDX_CBIndex(dx, 1046, m_nAdjustmentIndex);
}

BOOL CGapDlg::OnInitDialog()
{
    CZULBaseDlg::OnInitDialog();
    // The paper name is known only after the base initialisation, so it needs this further
    // UpdateData to reach the control.
    if (ReadLoadedPaper("Error : Unknown Paper Type")) UpdateData(FALSE);
    return TRUE;
}

void CGapDlg::OnBnClickedButtonSetting()
{
    if (m_hPrinter == 0) {
        ZUL_LOG(3, "NoHandle");
        Show(400);
        return;
    }
    // Fetches the current list index. With nothing selected it is -1, which the value table turns
    // into 0.
    UpdateData(TRUE);
    int code = 0;
    int read = 0;
    {
        CWaitCursor wait;
        QRMPaperInfo paper{};
        // The paper is read again and not taken from m_paper, so the value goes to the type loaded
        // now, even if it changed since the screen opened.
        read = QRM_GetPrinterInformation(SdkHandle(m_hPrinter), QRM_INFO_ID_PAPER, &paper);
        // One value for the three qualities, the best first; the first refusal stops the rest.
        const int32_t value = GapAdjustmentValue(m_nAdjustmentIndex);
        // Index 1, for example, sends the value 4 for quality 3, then 2, then 1. If quality 2 is
        // refused, quality 1 is not sent, while quality 3 has already been accepted. A failed
        // paper read skips the loop altogether.
        for (int32_t quality = 3; read == 0 && quality >= 1 && code == 0; --quality) {
            QRMBidAdjustInfo gap{paper.PaperType, quality, value};
            code = QRM_SetPrinterInformation(SdkHandle(m_hPrinter), QRM_INFO_ID_BIDADJUST, &gap);
        }
    }
    // Handled apart from ShowSetResult, which would log the code as an error of the Set call.
    if (read != 0) {
        ZUL_LOG(3, "QRM_GetPrinterInformation Error : %d", read);
        Show(read == QRMERROR_OFFLINE ? 400 : 514);
        return;
    }
    ShowSetResult(code);
}

// ---- paper feed adjustment ----

BEGIN_MESSAGE_MAP(CPFDlg, CAdjustmentScreenDlg)
    ON_BN_CLICKED(1273, &CPFDlg::OnBnClickedButtonPfPrint)
    ON_BN_CLICKED(1275, &CPFDlg::OnBnClickedButtonPfSetting)
    ON_BN_CLICKED(1276, &CPFDlg::OnBnClickedClose)
    ON_MESSAGE(WM_SDK_CALLBACK, &CPFDlg::OnFinishProcess)
END_MESSAGE_MAP()

void CPFDlg::DoDataExchange(CDataExchange* dx)
{
    CAdjustmentScreenDlg::DoDataExchange(dx);
    DDX_Text(dx, 1270, m_strPaperTypeName);
    DDX_Text(dx, 1271, m_strWidth);
    DDX_Text(dx, 1277, m_strWidthUnit);
    DDX_CBIndex(dx, 1046, m_nAdjustmentIndex);
}

BOOL CPFDlg::OnInitDialog()
{
    CZULBaseDlg::OnInitDialog();
    if (!ReadLoadedPaper("Unknown Paper Type")) return TRUE;
    // Any unit other than 1 counts as metric. The last two arguments are 0 because only the width
    // text and its unit are used from the result.
    const PaperDisplay display = MakePaperDisplay(m_nMeasureUnit == 1 ? 1 : 0, m_paper.PaperWidth, 0, 0);
    m_strWidth = display.WidthText.c_str();
    m_strWidthUnit.LoadString(display.WidthUnitId);
    UpdateData(FALSE);
    return TRUE;
}

void CPFDlg::OnBnClickedButtonPfSetting()
{
    if (m_hPrinter == 0) {
        Show(400);
        return;
    }
    UpdateData(TRUE);
    int code = 0;
    {
        CWaitCursor wait;
        // The loaded paper (-2) at the loaded width (255).
        QRMPaperFeedInfo feed{-2, 255, PaperFeedAdjustmentValue(m_nAdjustmentIndex)};
        // List index 0 sends 16, index 10 sends 0 and index 20 sends -16.
        code = QRM_SetPrinterInformation(SdkHandle(m_hPrinter), QRM_INFO_ID_PAPERFEED, &feed);
    }
    ShowSetResult(code);
}
