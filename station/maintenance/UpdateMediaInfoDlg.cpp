/*
 * Shows a paper file ID and runs the paper update on a worker thread behind a progress dialog. The
 * action handler refuses to start without an ID or while jobs wait, then opens the progress dialog
 * and starts DoUpdateMediaInfo. The worker stores its result, sets m_bWorkerDone and posts a
 * message; OnFinishProcess, on the window's thread, joins it, closes the progress dialog and
 * reports. The result needs no lock because it is written before the atomic flag is set and read
 * only after the flag was seen.
 */
#include "station/maintenance/UpdateMediaInfoDlg.h"

#include "common/ZULLog.h"
#include "common/ZULModulePath.h"
#include "station/maintenance/MainteUtil.h"
#include "station/stationutil/ZULCustomPaperAddIn.h"

#include <string>

namespace {

constexpr UINT kCaption = 217;
constexpr int kAdminAccessModule = 11;
constexpr int kPaperPackageOperation = 2;
constexpr DWORD kParameterRefused = static_cast<DWORD>(-1004);

}  // namespace

PaperUpdateExit ReadPaperUpdateExit(DWORD exitCode)
{
    // Exit code 2 gives installed without failure, and 3 gives both. A crash code such as
    // 0xC0000005 also has bit 0 set, but anything above 3 is cut off here, so stray bits are never
    // read as "installed".
    if (exitCode > 3) return {true, false};
    return {(exitCode & 1) != 0, (exitCode & 2) != 0};
}

BEGIN_MESSAGE_MAP(CUpdateMediaInfoDlg, CZULBaseDlg)
    ON_BN_CLICKED(1001, &CUpdateMediaInfoDlg::OnBnClickedButtonMediaAddinFileopen)
    ON_BN_CLICKED(1263, &CUpdateMediaInfoDlg::OnBnClickedButtonMediaAddinAction)
    ON_BN_CLICKED(1265, &CUpdateMediaInfoDlg::OnBnClickedClose)
    ON_MESSAGE(WM_SDK_CALLBACK, &CUpdateMediaInfoDlg::OnFinishProcess)
END_MESSAGE_MAP()

CUpdateMediaInfoDlg::CUpdateMediaInfoDlg() : CZULBaseDlg(180), m_strPaperFileID(L"-") {}

CUpdateMediaInfoDlg::~CUpdateMediaInfoDlg()
{
    // Destroying a std::thread that is still joinable ends the process, and the worker uses this
    // object's members, so it must finish before they are destroyed.
    if (m_worker.joinable()) m_worker.join();
}

void CUpdateMediaInfoDlg::Show(UINT textId) { ShowMessageBox(this, textId, kCaption, MB_OK); }

void CUpdateMediaInfoDlg::DoDataExchange(CDataExchange* dx)
{
    CZULBaseDlg::DoDataExchange(dx);
    DDX_Text(dx, 1261, m_strPaperFileID);
}

BOOL CUpdateMediaInfoDlg::OnInitDialog()
{
    CZULBaseDlg::OnInitDialog();
    int code = -1003;
    std::wstring id;
    try {
        // If the constructor throws, the pointer stays null; the worker tests for that before it
        // uses the installed definitions.
        m_pInstalledAddIn = std::make_unique<CZULCustomPaperAddIn>(nullptr);
        code = m_pInstalledAddIn->GetPaperFileID(id);
    } catch (...) {
        code = -1003;
    }
    if (code == 0) {
        m_strPaperFileID = id.c_str();
    } else {
        m_strPaperFileID = L"-";
        ZUL_LOG(1, "GetPaperFileID %d", code);
    }
    UpdateData(FALSE);
    return TRUE;
}

void CUpdateMediaInfoDlg::OnBnClickedButtonMediaAddinFileopen()
{
    CFileDialog chooser(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, L"Paper Type Files (*.paper)|*.paper||", this);
    if (chooser.DoModal() != IDOK) return;
    m_strPaperFilePath = chooser.GetPathName();
    int code = -1003;
    std::wstring id;
    try {
        // The previous selection is dropped first, so when the new file cannot be opened the
        // worker does not find the old package still selected.
        m_pSelectedAddIn.reset();
        m_pSelectedAddIn = std::make_unique<CZULCustomPaperAddIn>(static_cast<LPCWSTR>(m_strPaperFilePath));
        code = m_pSelectedAddIn->GetPaperFileID(id);
    } catch (...) {
        code = -1003;
    }
    if (code == 0) {
        m_strPaperFileID = id.c_str();
        UpdateData(FALSE);
        return;
    }
    m_strPaperFileID = L"-";
    UpdateData(FALSE);
    Show(545);
    ZUL_LOG(3, "Error : GetPaperFileID %d", code);
}

void CUpdateMediaInfoDlg::OnBnClickedButtonMediaAddinAction()
{
    // "-" stands for "no ID read" throughout this class, from the constructor to both failed
    // reads.
    if (m_strPaperFileID == L"-") {
        Show(548);
        ZUL_LOG(3, "Error : No PaperFileID");
        return;
    }
    int empty = 0;
    // Queues that could not be checked are treated like queues with jobs.
    if (!CheckSpoolEmptyAll(&empty, 0) || empty != 1) {
        Show(542);
        return;
    }
    Show(546);
    CString title;
    title.LoadString(218);
    m_progress.SetTitle(title);
    m_progress.Open(this);
    m_nResultMessage = 0;
    // Assigning to a thread that is still joinable would end the process, so an earlier worker is
    // joined first. The flag is cleared before the new thread starts, or its own signal could be
    // lost.
    if (m_worker.joinable()) m_worker.join();
    m_bWorkerDone = false;
    m_worker = std::thread([this] { DoUpdateMediaInfo(); });
}

// Runs on the worker thread. A selected package goes to the separate program; without one, the
// installed definitions are added to the printers. Exceptions become error codes, because one
// leaving a thread function would end the process.
void CUpdateMediaInfoDlg::DoUpdateMediaInfo()
{
    ZUL_LOG(3, "AddIn");
    int error = 0;
    try {
        if (m_pSelectedAddIn) {
            wchar_t path[kZULPathBufferSize] = {};
            error = ZULUtilGetModulePath(kAdminAccessModule, 2, 1, 1, path);
            if (error != 0) {
                ZUL_LOG(1, "ZULUtilGetModulePath %d", error);
            } else {
                CString parameters;
                parameters.Format(L"%d \"%s\"", kPaperPackageOperation, static_cast<LPCWSTR>(m_strPaperFilePath));
                DWORD exitCode = 0;
                if (!RunApplication(&exitCode, path, parameters)) {
                    ZUL_LOG(1, "RunApplication GetLastError: %d", static_cast<int>(::GetLastError()));
                    error = -1017;
                } else if (exitCode == kParameterRefused) {
                    ZUL_LOG_W(1, L"RunApplication Parameter [%s]", static_cast<LPCWSTR>(parameters));
                    error = -1017;
                } else {
                    // Only 0 to 3 are the program's bit set: a crash or another code is a failure.
                    const PaperUpdateExit exit = ReadPaperUpdateExit(exitCode);
                    if (exit.failed) {
                        ZUL_LOG(1, "RunApplication ERROR Return");
                        error = -1017;
                    }
                    // Kept apart from the failure: exit code 3 sets m_nApplied and still reports
                    // an error.
                    if (exit.installed) m_nApplied = 1;
                }
            }
        } else {
            error = m_pInstalledAddIn ? m_pInstalledAddIn->AddInPrinters() : -1003;
        }
    } catch (...) {
        error = -1003;
    }
    if (error != 0) {
        m_nResultMessage = 548;
        ZUL_LOG(1, "AddIn %d", error);
    }
    m_bWorkerDone = true;
    // Posted, not sent: a sent message would wait for the window's thread, which may itself be
    // waiting in join for this worker.
    PostMessage(WM_SDK_CALLBACK, 0, 0);
}

// The exchange takes the flag and clears it in one step, so a repeated or unrelated message with
// zero parameters finds it false and is ignored.
LRESULT CUpdateMediaInfoDlg::OnFinishProcess(WPARAM kind, LPARAM record)
{
    // Only the worker's own end.
    if (kind != 0 || record != 0 || !m_bWorkerDone.exchange(false)) return 0;
    if (m_worker.joinable()) m_worker.join();
    // Closed before the message box, because closing it enables this screen again. A result of 0
    // selects the success text 547.
    m_progress.Close();
    Show(m_nResultMessage != 0 ? static_cast<UINT>(m_nResultMessage) : 547);
    return 0;
}
