/*
 * Runs the head-maintenance screens, which share one asynchronous pattern. A button handler checks
 * the handle and calls Start, which stores the window, opens the progress dialog and asks the SDK
 * to begin. A refusal is reported at once; otherwise OnFinishProcess receives the completion, ends
 * the wait and shows the result. The message ids come from the functions in HeadMaintenanceRules,
 * so the handlers only pass on codes and the chosen option.
 */
#include "station/maintenance/HeadMaintenanceDlgs.h"

#include "common/ZULLog.h"
#include "station/maintenance/HeadMaintenanceRules.h"
#include "station/maintenance/MainteUtil.h"
#include "station/sdk/AshgroveApi.h"

namespace {

constexpr int32_t kCleaning = 0;             // forced cleaning, parameter 0 normal / 1 power
constexpr int32_t kCheckPattern = 1;         // check pattern print
constexpr int32_t kDiagnosticCleaning = 2;
constexpr int32_t kAutoNozzleCheck = 3;
constexpr int32_t kAllInfo = 9;              // paper, ink and maintenance-tank levels

}  // namespace

BEGIN_MESSAGE_MAP(CHeadMaintenanceDlg, CZULBaseDlg)
    ON_BN_CLICKED(1084, &CHeadMaintenanceDlg::OnBnClickedDiagnostic)
    ON_BN_CLICKED(1027, &CHeadMaintenanceDlg::OnBnClickedForced)
    ON_BN_CLICKED(1028, &CHeadMaintenanceDlg::OnBnClickedNozzleCheck)
    ON_BN_CLICKED(1206, &CHeadMaintenanceDlg::OnBnClickedClose)
END_MESSAGE_MAP()

void CHeadMaintenanceDlg::OnBnClickedDiagnostic()
{
    // The handle must be set before DoModal; the screen's buttons refuse to work while it is 0.
    CAutoCleaningDlg dlg;
    dlg.m_hPrinter = m_hPrinter;
    dlg.DoModal();
}

void CHeadMaintenanceDlg::OnBnClickedForced()
{
    CHeadCleaningDlg dlg;
    dlg.m_hPrinter = m_hPrinter;
    dlg.DoModal();
}

void CHeadMaintenanceDlg::OnBnClickedNozzleCheck()
{
    CNozzleCheckDlg dlg;
    dlg.m_hPrinter = m_hPrinter;
    dlg.DoModal();
}

CString CMaintenanceScreenDlg::LoadText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

void CMaintenanceScreenDlg::ShowText(const CString& text) { ShowMessageBoxText(m_captionId, this, text, MB_OK); }

// Called first in each action handler, so that no progress dialog opens for a missing handle.
bool CMaintenanceScreenDlg::HasPrinter()
{
    if (m_hPrinter != 0) return true;
    Show(400);
    ZUL_LOG(3, "Error : NoHandle");
    return false;
}

// The progress dialog stays open and the window stays stored whatever code comes back. On a
// nonzero code the caller must call EndWait itself, since no completion will do it.
int CMaintenanceScreenDlg::Start(UINT titleId, int32_t maintenanceId, void* parameter, void* result)
{
    // Stored before the start, so that even a very quick completion finds this screen.
    g_hCurrentScreenWnd.store(GetSafeHwnd());
    m_progress.SetTitle(LoadText(titleId));
    m_progress.Open(this);
    const int code = QRM_PerformMaintenance(SdkHandle(m_hPrinter), maintenanceId, parameter, result);
    return code;
}

// Undoes what Start set up. It is needed both after a refusal and on completion, and comes before
// any result message so that the box does not appear under the progress dialog.
void CMaintenanceScreenDlg::EndWait()
{
    m_progress.Close();
    g_hCurrentScreenWnd.store(nullptr);
}

// Both checks come before the cast, because the parameter is used as a pointer. The record is
// copied, so handlers can go on using it while a message box runs; out is left untouched when the
// answer is false.
bool CMaintenanceScreenDlg::IsCompletion(WPARAM kind, LPARAM record, QRMFinishMaintenanceCallbackData& out)
{
    if (kind != SDK_CALLBACK_MAINTENANCE || !IsSdkCallbackRecord(record)) return false;
    out = *reinterpret_cast<const QRMFinishMaintenanceCallbackData*>(record);
    return true;
}

// ---- diagnostic cleaning ----

BEGIN_MESSAGE_MAP(CAutoCleaningDlg, CMaintenanceScreenDlg)
    ON_BN_CLICKED(1252, &CAutoCleaningDlg::OnBnClickedButtonAction)
    ON_BN_CLICKED(1207, &CAutoCleaningDlg::OnBnClickedClose)
    ON_MESSAGE(WM_SDK_CALLBACK, &CAutoCleaningDlg::OnFinishProcess)
END_MESSAGE_MAP()

void CAutoCleaningDlg::OnBnClickedButtonAction()
{
    if (!HasPrinter()) return;
    // The result goes into a member and not a local, because the maintenance goes on after this
    // handler has returned and the flag is read only at completion.
    const int code = Start(175, kDiagnosticCleaning, nullptr, &m_nClogged);
    if (code == 0) return;
    EndWait();
    if (code == -21) ZUL_LOG(3, "Error : OFFLINE");
    else if (code == -24) ZUL_LOG(3, "Error : AID OFF");
    else ZUL_LOG(3, "Error : %d", code);
    Show(DiagnosticCleaningStartMessage(code));
}

LRESULT CAutoCleaningDlg::OnFinishProcess(WPARAM kind, LPARAM record)
{
    QRMFinishMaintenanceCallbackData done{};
    if (!IsCompletion(kind, record, done)) return 0;
    EndWait();
    ZUL_LOG(3, "Result : %d", static_cast<int>(done.Result));
    Show(DiagnosticCleaningResultMessage(done.Result, m_nClogged));
    return 0;
}

// ---- forced cleaning ----

BEGIN_MESSAGE_MAP(CHeadCleaningDlg, CMaintenanceScreenDlg)
    ON_BN_CLICKED(1031, &CHeadCleaningDlg::OnBnClickedButtonClexe)
    ON_BN_CLICKED(1208, &CHeadCleaningDlg::OnBnClickedClose)
    ON_MESSAGE(WM_SDK_CALLBACK, &CHeadCleaningDlg::OnFinishProcess)
END_MESSAGE_MAP()

void CHeadCleaningDlg::DoDataExchange(CDataExchange* dx)
{
    CMaintenanceScreenDlg::DoDataExchange(dx);
    DDX_Radio(dx, 1029, m_nCleaningLevel);
}

// Asks the printer for its current levels after a refused power cleaning. If the read fails the
// list is empty and the message appears without names.
CString CHeadCleaningDlg::Consumables()
{
    QRMAllInfo info{};
    if (QRM_GetPrinterInformation(SdkHandle(m_hPrinter), kAllInfo, &info) != 0) return CString();
    int32_t inks[6];
    std::wstring names[6];
    // The names of the six inks are the consecutive texts 350 to 355, in the same order as the
    // levels.
    for (int i = 0; i < 6; ++i) {
        inks[i] = info.Ink.InkRemainingAmount[i];
        names[i] = static_cast<LPCWSTR>(LoadText(350 + i));
    }
    return PowerCleaningConsumables(inks, info.MaintenanceTank.MaintenanceTank, names,
                                    static_cast<LPCWSTR>(LoadText(303)))
        .c_str();
}

void CHeadCleaningDlg::OnBnClickedButtonClexe()
{
    if (!HasPrinter()) return;
    UpdateData(TRUE);
    const bool power = m_nCleaningLevel == kCleaningPower;
    // Kept in a member so that the address given to the SDK stays valid after this handler
    // returns.
    m_nParameter = power ? 1 : 0;
    const int code = Start(power ? 178 : 177, kCleaning, &m_nParameter, nullptr);
    if (code == 0) return;
    // Offline is settled first, without asking the printer for its levels.
    if (code == -21) {
        EndWait();
        ZUL_LOG(3, "Mainte CHeadCleaningDlg::OnBnClickedButtonClexe Error : OFFLINE");
        Show(400);
        return;
    }
    CString text;
    {
        CWaitCursor wait;
        // The progress dialog stays up until the text is complete, because Consumables may query
        // the printer again.
        const int message = ForcedCleaningStartMessage(code, m_nCleaningLevel);
        // Text 504 serves as a format string that takes the consumables list as its one argument;
        // the other messages are used as they are.
        if (message == 504) text.Format(LoadText(504), static_cast<LPCWSTR>(Consumables()));
        else text = LoadText(message);
        EndWait();
    }
    ZUL_LOG(3, "Mainte CHeadCleaningDlg::OnBnClickedButtonClexe Error : %d", code);
    ShowText(text);
}

LRESULT CHeadCleaningDlg::OnFinishProcess(WPARAM kind, LPARAM record)
{
    QRMFinishMaintenanceCallbackData done{};
    if (!IsCompletion(kind, record, done)) return 0;
    EndWait();
    ZUL_LOG(3, "Mainte CHeadCleaningDlg::OnFinishProcess Result : %d", static_cast<int>(done.Result));
    // The level is still the one chosen at the start, since only the start handler reads the radio
    // buttons back.
    Show(ForcedCleaningResultMessage(done.Result, m_nCleaningLevel));
    return 0;
}

// ---- nozzle check ----

BEGIN_MESSAGE_MAP(CNozzleCheckDlg, CMaintenanceScreenDlg)
    ON_BN_CLICKED(1251, &CNozzleCheckDlg::OnBnClickedButtonAction)
    ON_BN_CLICKED(1209, &CNozzleCheckDlg::OnBnClickedClose)
    ON_MESSAGE(WM_SDK_CALLBACK, &CNozzleCheckDlg::OnFinishProcess)
END_MESSAGE_MAP()

void CNozzleCheckDlg::DoDataExchange(CDataExchange* dx)
{
    CMaintenanceScreenDlg::DoDataExchange(dx);
    DDX_Radio(dx, 1032, m_nCheckMethod);
}

void CNozzleCheckDlg::OnBnClickedButtonAction()
{
    if (!HasPrinter()) return;
    UpdateData(TRUE);
    const bool pattern = m_nCheckMethod == kNozzleCheckPattern;
    // The pattern print passes no result address, so m_nClogged may keep a value from an earlier
    // automatic check. That does no harm, as the result message ignores the flag for the pattern
    // method.
    const int code = pattern ? Start(182, kCheckPattern, nullptr, nullptr)
                             : Start(181, kAutoNozzleCheck, nullptr, &m_nClogged);
    if (code == 0) return;
    EndWait();
    if (code == -21) ZUL_LOG(3, "Error : OFFLINE");
    else if (code == -24) ZUL_LOG(3, "Error : AID OFF");
    else ZUL_LOG(3, "Error : %d : NozzleCheck=%d", code, m_nCheckMethod);
    Show(NozzleCheckStartMessage(code, m_nCheckMethod));
}

LRESULT CNozzleCheckDlg::OnFinishProcess(WPARAM kind, LPARAM record)
{
    QRMFinishMaintenanceCallbackData done{};
    if (!IsCompletion(kind, record, done)) return 0;
    EndWait();
    ZUL_LOG(3, "Result : %d : ID=%d", static_cast<int>(done.Result), m_nCheckMethod);
    Show(NozzleCheckResultMessage(done.Result, m_nCheckMethod, m_nClogged));
    return 0;
}
