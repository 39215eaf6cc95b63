/*
 * Runs the cartridge check behind two windows and turns its outcome into a dialog answer.
 * CsicEvaluate reads the status, gathers nation, date and flags as inputs, lets CsicPlanCheck
 * choose where the per-cartridge results come from, and returns them with the warning design.
 * CCsicWaitDialog and CPellowWaitDlg call it while handling WM_INITDIALOG, so the whole check and
 * a warning that may follow run before that message returns. Both hand flagged results to
 * CsicRunWarning and end their own run loop with the answer. m_bEnded carries an earlier end
 * request into the step after the check.
 */
#include "driver/statusmonitor/alerts/CsicWaitDialog.h"

#include "driver/statusmonitor/alerts/CsicGenuine.h"
#include "driver/statusmonitor/alerts/CsicLogo.h"
#include "driver/statusmonitor/interface/CsicDates.h"
#include "driver/statusmonitor/interface/PrinterDependInfoManager.h"
#include "driver/statusmonitor/interface/PrnInkInfo.h"
#include "driver/statusmonitor/interface/StatusHelpers.h"
#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/utilities/StmTrace.h"

#include <cstring>

namespace {

constexpr int32_t kPrintModelLfpA3 = 4;

// Only the exact value 1 makes the check timed. A missing key reads as 0, and a null profile is
// answered without a lookup, so both leave the check untimed.
bool TimedCheck(const wchar_t* profile) {
    return profile != nullptr && GetPrivateProfileIntW(L"CSIC", L"MKIWT", 0, profile) == 1;
}

}  // namespace

bool CsicType5Fy12(const wchar_t* profile) {
    // The model id serves as the section name, so an empty id leaves nothing to look up and gives
    // false.
    const CStmString& model = TellvaneApp().m_BaseInfo.ModelId();
    return profile != nullptr && !model.IsEmpty() &&
           GetPrivateProfileIntW(model, L"CsicType5DlgFY12andAfter", 0, profile) == 1;
}

CsicWrType CsicWrTypeForPrinter(int32_t nation, const wchar_t* profile) {
    // Nation -1 gets the default row without touching the tables.
    if (nation == -1) return CsicWrType{};
    const CPrinterDependTables* tables = CPrnInkInfo::GetTables();
    // Without ink tables the model test is simply false and the profile switch alone decides
    // between the two nation tables.
    const bool second = (tables != nullptr && tables->printerModel == kPrintModelLfpA3) || CsicType5Fy12(profile);
    return CsicLookupWrType(nation, second);
}

CsicEvaluation CsicEvaluate(const wchar_t* printer, const wchar_t* profile, const wchar_t* datPath, const StmDate& today,
                            bool createWindow, int32_t plainAllowMissingRc, CsicStatusCheck& status) {
    CStmTrace trace(L"CsicEvaluate");
    CsicEvaluation out;
    // The window choice must be set before CheckPrnStatus, which reads it to decide how to run the
    // exchange.
    status.m_bCreateWindow = createWindow ? 1 : 0;
    const int32_t read = status.CheckPrnStatus(printer, 0);
    if (read != 0) {
        trace.Trace(L"Error CsicStatusCheck : %d\n", read);
        out.step = CsicEvaluation::StatusFailed;
        out.code = read;
        return out;
    }
    CsicCheckInputs in;
    in.timed = TimedCheck(profile);
    trace.Trace(in.timed ? L"MKIWT On\n" : L"MKIWT Off\n");
    // The value -1 marks a missing status object for the planning step; both fields are guarded
    // alike because they come from the same object.
    in.rc = status.Status() != nullptr ? status.GetRcFlags() : -1;
    in.logoFlags = status.Status() != nullptr ? status.GetCartridgeLogoFlags() : -1;
    in.allColor = static_cast<uint32_t>(GetRcAllColor());
    in.modelYear = TellvaneApp().m_nModelYear;
    in.today = today;
    trace.Trace(L"RCcode = %#x\n", static_cast<unsigned>(in.rc));
    trace.Trace(L"LOGO result : %#x\n", static_cast<unsigned>(in.logoFlags));
    // Nation, design row and last warning date are looked up only for timed models; otherwise
    // these inputs keep their defaults.
    if (in.timed) {
        in.nation = GetUserNation();
        trace.Trace(L"GeoID = %#x\n", static_cast<unsigned>(in.nation));
        in.wrType = CsicWrTypeForPrinter(in.nation, profile);
        in.hasLast = GetCsicLastCheckTime(in.last) != 0;
    }
    out.nation = in.nation;
    out.wrType = in.wrType;
    const CsicCheckPlan plan = CsicPlanCheck(in);
    out.nationPath = plan.nationPath;
    switch (plan.source) {
    case CsicResultSource::End:
        out.step = CsicEvaluation::NotDue;
        return out;
    case CsicResultSource::StatusLogo:
        status.GetLogoResult(out.results);
        break;
    case CsicResultSource::LogoFlagTest:
        CsicWrDlg::CheckLOGOflagErr(static_cast<uint32_t>(in.logoFlags), plan.rcMask, out.results);
        break;
    // Nothing to copy here: out.results started as all zeros, which means no cartridge is flagged.
    case CsicResultSource::AllClear:
        break;
    case CsicResultSource::FormatII: {
        CsicIIStatusCheck chips(datPath);
        chips.m_bCreateWindow = createWindow ? 1 : 0;
        // The caller's wish to tolerate a missing RC field counts only in mode 1; in another mode
        // the chip check gets 0 whatever was passed in.
        const int32_t allowMissing = plan.formatIIMode == 1 ? plainAllowMissingRc : 0;
        const int32_t checked = chips.CheckComInkStatus(printer, plan.formatIIMode, allowMissing, 0);
        // A failed chip check returns before GetLogoResult, so the caller sees the code and
        // untouched zero results instead of half-finished ones.
        if (checked != 0) {
            trace.Trace(L"Error CsicIIStatusCheck : %d\n", checked);
            out.step = CsicEvaluation::FormatIIFailed;
            out.code = checked;
            return out;
        }
        chips.GetLogoResult(out.results);
        break;
    }
    }
    out.step = CsicEvaluation::Results;
    return out;
}

// ---- The status window's chooser ---------------------------------------------------------------

CCsicWaitDialog::CCsicWaitDialog() { m_nTemplateId = kCsicCheckTemplateId; }

// The meter is required because OnInitDialog calls it without a test. A missing meter, an empty
// printer name and a window that could not run (-1) are all folded into 16, no decision.
INT_PTR CCsicWaitDialog::DoModal(const wchar_t* printerName, const wchar_t* profile, CProgressMeter* meter) {
    if (meter == nullptr) return 16;
    m_pProgressMeter = meter;
    csPrinterName = printerName != nullptr ? printerName : L"";
    csInfoFileName = profile != nullptr ? profile : L"";
    if (!Initialize()) return 16;
    const INT_PTR result = CStmModelessDialog::DoModal();
    return result == -1 ? 16 : result;
}

bool CCsicWaitDialog::Initialize() {
    // An empty printer name stops the run before a window exists. The date is taken once here, so
    // the due test and the stored warning date agree even if midnight passes while the warning is
    // open.
    if (csPrinterName.IsEmpty()) return false;
    GetDebugSystemTime(m_Today);
    return true;
}

// m_CsicModalBox is set by CsicRunWarning only while the warning's DoModal runs and is null again
// afterwards, so the pointer is tested first.
bool CCsicWaitDialog::IsCSICWindowVisible() const {
    return m_CsicModalBox != nullptr && m_CsicModalBox->m_hWnd != nullptr && IsWindowVisible(m_CsicModalBox->m_hWnd);
}

// The flag is set even when there is no window to end, so that a check still in progress finds it
// in DispErrorAndSendEXCmd.
void CCsicWaitDialog::EndDialog(int32_t result) {
    m_bEnded = 1;
    if (m_hWnd != nullptr && IsWindow(m_hWnd)) EndRun(result);
}

INT_PTR CCsicWaitDialog::DialogProc(HWND, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) {
        OnInitDialog();
        return TRUE;
    }
    if (message == WM_CLOSE) {
        EndDialog(16);
        return TRUE;
    }
    return FALSE;
}

void CCsicWaitDialog::OnInitDialog() {
    CStmTrace trace(L"CCsicWaitDialog::OnInitDialog");
    // Cleared before the check starts: EndDialog sets it, and a value left from an earlier run
    // would suppress this run's warning.
    m_bEnded = 0;
    DWORD reason = 0;
    if (m_pProgressMeter->GetWaitReason(&reason) == 0) {
        EndDialog(16);
        return;
    }
    m_bTimedCheck = TimedCheck(csInfoFileName) ? 1 : 0;
    CsicStatusCheck status;
    const CsicEvaluation found = CsicEvaluate(csPrinterName, csInfoFileName, csInfoFileName, m_Today, true, 0, status);
    m_dwDispType = found.wrType.dispType;
    m_nTimingType = found.wrType.timingType;
    m_nHelpFlag = found.wrType.helpFlag;
    if (!found.nationPath) {
        // An unknown nation or an untimed model: the default design without help.
        m_dwDispType = -1;
        m_nHelpFlag = 0;
    }
    // A check that is not due and a failed one end the same way here, as no decision; only real
    // results go on to the warning.
    if (found.step != CsicEvaluation::Results) {
        EndDialog(16);
        return;
    }
    DispErrorAndSendEXCmd(found.results);
}

void CCsicWaitDialog::DispErrorAndSendEXCmd(const int32_t results[kCsicCartridgeMax]) {
    // The status and chip checks can run message loops of their own, so a WM_CLOSE may have ended
    // this dialog meanwhile. No warning is opened then.
    if (m_bEnded != 0) {
        EndDialog(16);
        return;
    }
    // No flagged cartridge counts as passed: the answer is 1, and the last warning date stays
    // unchanged because no warning was shown.
    if (!CsicAnyFlagged(results, CsicInkCount())) {
        EndDialog(1);
        return;
    }
    CsicWarningCall call;
    call.dispType = m_dwDispType;
    call.fy12 = CsicType5Fy12(csInfoFileName);
    call.helpFlag = m_nHelpFlag;
    call.owner = m_hOwner;
    call.meter = m_pProgressMeter;
    call.results = results;
    call.running = &m_CsicModalBox;
    const INT_PTR answer = CsicRunWarning(call);
    if (answer == 2) {
        EndDialog(2);
    } else if (answer == 1) {
        // The date is stored only on acceptance. A refusal (2) or an aborted warning (16) leaves
        // it alone, so neither counts as a warning given.
        SetCsicLastCheckTime(m_Today);
        EndDialog(1);
    } else {
        EndDialog(16);
    }
}

// ---- The wait window of the genuine-cartridge check -------------------------------------------

CPellowWaitDlg::CPellowWaitDlg() { m_nTemplateId = kCsicCheckTemplateId; }

// Runs the check in the hidden window, or directly on the caller's thread when no window is wanted
// or it cannot be created. An empty printer name sets m_nResult to -50 yet still returns 1, so
// callers must read m_nResult as well as the return value.
INT_PTR CPellowWaitDlg::DoModal(const wchar_t* printerName) {
    CStmTrace trace(L"CPellowWaitDlg::DoModal");
    m_nResult = 0;
    m_strPrinter = printerName != nullptr ? printerName : L"";
    if (m_strPrinter.IsEmpty()) {
        m_nResult = -50;
        return 1;
    }
    m_bNotGenuine = 0;
    m_nAnswer = 1;
    std::memset(m_Entries, 0, sizeof(m_Entries));
    GetDebugSystemTime(m_Today);
    trace.Trace(L"Year = %d, Month = %d, Day = %d\n", m_Today.year, m_Today.month, m_Today.day);
    if (m_bCreateWindow == 1) {
        const INT_PTR result = CStmModelessDialog::DoModal();
        if (result != -1) return result;
        trace.Trace(L"Failed to create dialog window\n");
        // Clearing the flag also makes the status and chip checks run without windows, and makes
        // DispError end without a warning.
        m_bCreateWindow = 0;
    } else {
        trace.Trace(L"Not create window\n");
    }
    if (OnInitDialog() == 0) EndDialog(IDOK);
    return m_nAnswer == 2 ? IDCANCEL : IDOK;
}

void CPellowWaitDlg::EndDialog(INT_PTR result) {
    m_bEnded = 1;
    // Without a window only m_bEnded is set. RunEnded keeps a second call from ending the loop
    // again and replacing the first result.
    if (m_bCreateWindow == 1 && m_hWnd != nullptr && IsWindow(m_hWnd) && !RunEnded()) EndRun(static_cast<int32_t>(result));
}

INT_PTR CPellowWaitDlg::DialogProc(HWND, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG) return FALSE;
    if (OnInitDialog() == 0) EndDialog(IDOK);
    return TRUE;
}

int CPellowWaitDlg::OnInitDialog() {
    CStmTrace trace(L"CPellowWaitDlg::OnInitDialog");
    const CBaseInfo& info = TellvaneApp().m_BaseInfo;
    m_bTimedCheck = TimedCheck(info.ProfileName()) ? 1 : 0;
    CsicStatusCheck status;
    const CsicEvaluation found =
        CsicEvaluate(m_strPrinter, info.ProfileName(), info.ProfileName(), m_Today, m_bCreateWindow == 1, 1, status);
    if (found.step == CsicEvaluation::StatusFailed) {
        // Whatever code the status check gave, callers of this window see the single value -63.
        m_nResult = kCsicStatusFailed;
        return 0;
    }
    // The cartridge codes of the status, one entry per cartridge.
    const int32_t inks = CsicInkCount();
    // Filled before the step tests below, so the caller gets the ink codes even when the warning
    // is not due or the chip check failed.
    if (status.Status() != nullptr && status.Status()->HasReply()) {
        const CStatusReply& reply = status.Status()->Reply();
        for (int32_t i = 0; i < inks; ++i) {
            m_Entries[i].byType = static_cast<BYTE>(reply.InkCode[i]);
            m_Entries[i].byColor = static_cast<BYTE>(reply.InkColor[i]);
            trace.Trace(L"Ink field m1 = %#x, m2 = %#x\n", m_Entries[i].byType, m_Entries[i].byColor);
        }
    }
    m_nDispType = found.nationPath ? found.wrType.dispType : -1;
    m_nTimingType = found.wrType.timingType;
    m_nHelpFlag = found.nationPath ? found.wrType.helpFlag : 0;
    if (found.step == CsicEvaluation::NotDue) return 0;
    if (found.step == CsicEvaluation::FormatIIFailed) {
        // On the nation's path a failed chip check ends quietly; on the plain path it is the result.
        if (!found.nationPath) m_nResult = kCsicCommandFailed;
        return 0;
    }
    DispError(found.results);
    // DispError has ended the run on each of its paths, so 1 tells the caller not to end it again.
    return 1;
}

void CPellowWaitDlg::DispError(const int32_t results[kCsicCartridgeMax]) {
    CStmTrace trace(L"CPellowWaitDlg::DispError");
    if (m_bEnded != 0) {
        EndDialog(IDOK);
        return;
    }
    const int32_t inks = CsicInkCount();
    m_bNotGenuine = 0;
    for (int32_t i = 0; i < inks; ++i) {
        // Only the value 1 flags a cartridge. Results {0, 1, 0} give entries 0, 1, 0 and set
        // m_bNotGenuine.
        m_Entries[i].dwNotGenuine = results[i] == 1 ? 1 : 0;
        if (results[i] == 1) m_bNotGenuine = 1;
    }
    m_nAnswer = 1;
    if (m_bNotGenuine == 0) {
        trace.Trace(L"Check result : all OK\n");
        EndDialog(IDOK);
        return;
    }
    trace.Trace(L"Check result : logo error occured\n");
    // Without a window the finding is reported through m_bNotGenuine and the entries alone; the
    // answer stays 1 and no warning date is stored.
    if (m_bCreateWindow != 1) {
        EndDialog(IDOK);
        return;
    }
    CsicWarningCall call;
    call.dispType = m_nDispType;
    call.helpFlag = m_nHelpFlag;
    call.owner = m_hWnd;
    call.results = results;
    const INT_PTR answer = CsicRunWarning(call);
    trace.Trace(L"Warning result : iRet = %s\n", answer == 1 ? L"IDOK" : (answer == 2 ? L"IDCANCEL" : L"OtherID"));
    if (answer == 2) {
        m_nAnswer = 2;
        EndDialog(IDCANCEL);
        return;
    }
    SetCsicLastCheckTime(m_Today);
    m_nAnswer = 1;
    EndDialog(IDOK);
}
