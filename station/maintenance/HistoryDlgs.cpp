/*
 * Shows the printer's error history and its parts replacement date, both opened from a small menu.
 * The history screen checks the printer, then starts a worker thread that reads both histories and
 * the print total, fills the lists and posts WM_SDK_CALLBACK with two zeros. OnWorkerEnd joins the
 * thread, closes the progress dialog and either shows the data or closes the screen. m_bWorkerDone
 * tells the worker's own message from others, and m_nLoaded holds back Save and Back until the end
 * has been handled. The parts screen makes a single request while it initialises.
 */
#include "station/maintenance/HistoryDlgs.h"

#include "platform/clock.h"
#include "common/ZULLog.h"
#include "station/machinecontrol/controller/MachineCtrlIF.h"
#include "station/machinecontrol/requests/MCRecords.h"
#include "station/maintenance/LogDlg.h"
#include "station/maintenance/MainteUtil.h"
#include "station/maintenance/WrenmoorApp.h"
#include "station/sdk/AshgroveApi.h"

#include <shlobj.h>

#include <cstring>

namespace {

constexpr int32_t kStateNoAnswer = 5;  // the printer does not answer

// What the localisation check lists when the printer has no history: a few plausible entries.
constexpr uint8_t kSampleFatal[] = {
    0x10, 0x00, 1, 24, 5, 12, 9, 30, 0, 0,  //
    0x22, 0x01, 2, 24, 6, 1, 14, 5, 0, 0,   //
    0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0,
};
constexpr uint8_t kSampleNormal[] = {
    0x00, 0x00, 1, 24, 5, 12, 9, 30, 0, 0,  //
    0x2F, 0x00, 2, 24, 5, 20, 16, 45, 0, 0,  //
    0x3B, 0x00, 3, 24, 6, 2, 8, 10, 0, 0,   //
    0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0,
};

CString LoadText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

}  // namespace

// ---- the menu ----

BEGIN_MESSAGE_MAP(CRecordDlg, CZULBaseDlg)
    ON_BN_CLICKED(1006, &CRecordDlg::OnBnClickedHistory)
    ON_BN_CLICKED(1013, &CRecordDlg::OnBnClickedCollectLogs)
    ON_BN_CLICKED(1007, &CRecordDlg::OnBnClickedPartHistory)
    ON_BN_CLICKED(1216, &CRecordDlg::OnBnClickedClose)
END_MESSAGE_MAP()

void CRecordDlg::OnBnClickedHistory()
{
    CHistoryDlg dlg;
    dlg.m_hPrinter = m_hPrinter;
    dlg.m_strQueueName = m_strQueueName;
    dlg.m_strSerialNo = m_strSerialNo;
    dlg.m_nDateFormat = m_nDateFormat;
    dlg.m_nLCID = m_nLCID;
    dlg.DoModal();
}

void CRecordDlg::OnBnClickedCollectLogs()
{
    CLogDlg dlg;
    dlg.SetPrinterInfo(m_strQueueName, m_strSerialNo);
    dlg.m_nDateFormat = m_nDateFormat;
    dlg.m_nLCID = m_nLCID;
    dlg.DoModal();
}

void CRecordDlg::OnBnClickedPartHistory()
{
    // This screen gets no SDK handle, because it reaches the printer through the queue name.
    CPartHistoryDlg dlg;
    dlg.m_strQueueName = m_strQueueName;
    dlg.m_nDateFormat = m_nDateFormat;
    dlg.DoModal();
}

// ---- operation history ----

BEGIN_MESSAGE_MAP(CHistoryDlg, CZULBaseDlg)
    ON_MESSAGE(WM_SDK_CALLBACK, &CHistoryDlg::OnWorkerEnd)
    ON_BN_CLICKED(1255, &CHistoryDlg::OnBnClickedButtonSave)
    ON_BN_CLICKED(1217, &CHistoryDlg::OnBnClickedBack)
END_MESSAGE_MAP()

CHistoryDlg::~CHistoryDlg()
{
    // Destroying a thread that is still joinable ends the process, and the worker uses this
    // object's members, so it must be finished before they go away.
    if (m_worker.joinable()) m_worker.join();
}

void CHistoryDlg::DoDataExchange(CDataExchange* dx)
{
    CZULBaseDlg::DoDataExchange(dx);
    DDX_Control(dx, 1018, m_lstFatal);
    DDX_Control(dx, 1017, m_lstNormal);
    DDX_Text(dx, 1131, m_nTotalCopies);
}

BOOL CHistoryDlg::OnInitDialog()
{
    CZULBaseDlg::OnInitDialog();
    // A nonzero flag lets the screen open without a reachable printer; the worker then fills in
    // sample entries and a fixed total.
    const int localizeCheck = GetIniFlag(L"localizecheck", 0);
    if (m_hPrinter == 0 && localizeCheck == 0) {
        ShowMessageBox(this, 400, 196, MB_OK);
        ZUL_LOG(3, "NoHandle");
        Close();
        return TRUE;
    }
    int32_t state = 0;
    const int status = QRM_GetPrinterStatus(SdkHandle(m_hPrinter), &state);
    // State 5 counts as offline even when the status call itself succeeds. The log prefers the
    // call's own error code and gives the state only when there is none.
    if (localizeCheck == 0 && (status != 0 || state == kStateNoAnswer)) {
        ZUL_LOG(3, "Offline or Error : %d", status != 0 ? status : static_cast<int>(state));
        ShowMessageBox(this, 400, 196, MB_OK);
        Close();
        return TRUE;
    }
    const struct { UINT heading; int width; } normal[] = {{304, 32}, {305, 60}, {306, 70}, {307, 120}, {308, 250}};
    // The columns must exist before the worker writes to them, and their order must match its
    // SetItemText indexes: number, error ID, code, date and time, details.
    for (int i = 0; i < 5; ++i) m_lstNormal.InsertColumn(i, LoadText(normal[i].heading), LVCFMT_LEFT, normal[i].width);
    // The fatal list has no error ID or details column, so here the code is column 1 and the date
    // column 2.
    const struct { UINT heading; int width; } fatal[] = {{304, 32}, {306, 70}, {307, 120}};
    for (int i = 0; i < 3; ++i) m_lstFatal.InsertColumn(i, LoadText(fatal[i].heading), LVCFMT_LEFT, fatal[i].width);
    m_ErrorTbl.SetLCID(static_cast<uint32_t>(m_nLCID));

    m_progress.SetTitle(LoadText(197));
    m_progress.Open(this);
    m_nWorkerResult = 0;
    // Started last, after the columns, the table's language, the progress dialog and the cleared
    // result are in place, because the worker relies on them from another thread.
    m_worker = std::thread([this] { DoGetHistory(); });
    return TRUE;
}

// Runs on the worker thread. Its list calls are carried out by the thread that owns the window, so
// that thread must keep handling messages and must not wait for the worker before the last of them
// is done. Each way out goes through finish, without which the progress dialog would stay open.
void CHistoryDlg::DoGetHistory()
{
    const bool localizeCheck = GetIniFlag(L"localizecheck", 0) != 0;
    CMCVariant fatal;
    CMCVariant normal;
    IMachineCtrlIF* machine = nullptr;
    int code = MC_CreateInstance(m_strQueueName, &machine);
    if (code == 0) {
        code = GetErrorHistoryFromMC(machine, 1, fatal);
        if (code != 0) ZUL_LOG(3, "MC_REQ_ST_GET_ERRORHISTORYFATAL Error : %d", code);
        // The normal history is requested only if the fatal one was read, so code holds the first
        // error. The instance is released on either outcome.
        if (code == 0) {
            code = GetErrorHistoryFromMC(machine, 0, normal);
            if (code != 0) ZUL_LOG(3, "MC_REQ_ST_GET_ERRORHISTORYNORMAL Error : %d", code);
        }
        MC_DeleteInstance(machine);
    } else {
        ZUL_LOG(3, "MC_CreateInstance Error : %d", code);
    }
    // A reply without data counts as size 0, so the size is never used with a null block.
    const uint8_t* fatalBlock = fatal.GetData();
    size_t fatalSize = fatalBlock ? fatal.GetDataSize() : 0;
    const uint8_t* normalBlock = normal.GetData();
    size_t normalSize = normalBlock ? normal.GetDataSize() : 0;
    // The order matters: the result is stored before the flag that announces it, and the flag is
    // set before the message is posted, because OnWorkerEnd drops a message that arrives while the
    // flag is still false.
    auto finish = [this](int result) {
        m_nWorkerResult = result;
        m_bWorkerDone = true;
        PostMessage(WM_SDK_CALLBACK, 0, 0);
    };
    // In the localisation check one failed or empty history replaces both blocks with samples.
    // Otherwise only an error ends the run; an empty history is a valid answer and simply goes on.
    if (code != 0 || HistoryBlockEmpty(fatalBlock, fatalSize) || HistoryBlockEmpty(normalBlock, normalSize)) {
        if (localizeCheck) {
            fatalBlock = kSampleFatal;
            fatalSize = sizeof(kSampleFatal);
            normalBlock = kSampleNormal;
            normalSize = sizeof(kSampleNormal);
        } else if (code != 0) {
            finish(400);
            return;
        }
    }
    int32_t total = 0;
    const int read = QRM_GetPrinterInformation(SdkHandle(m_hPrinter), QRM_INFO_ID_TOTALNUMBERPRINT, &total);
    // The total is required as well: if it cannot be read, the screen closes with message 400,
    // even though the histories were read. The localisation check uses 100 instead.
    if (read != 0) {
        if (!localizeCheck) {
            ZUL_LOG(3, "QRM_GetPrinterInformation QRM_INFO_ID_TOTALNUMBERPRINT Error : %d", read);
            finish(400);
            return;
        }
        total = 100;
    }
    // The rows, bounded by the tables' sizes and by the data each reply holds.
    m_FatalRows = HistoryRowsOfBlock(fatalBlock, fatalSize, kFatalHistoryRows, m_nDateFormat);
    for (size_t i = 0; i < m_FatalRows.size(); ++i) {
        const ErrorHistoryRow& row = m_FatalRows[i];
        const int item = m_lstFatal.InsertItem(static_cast<int>(i), row.No.c_str());
        m_lstFatal.SetItemText(item, 1, row.Code.c_str());
        m_lstFatal.SetItemText(item, 2, row.DateTime.c_str());
    }
    m_NormalRows = HistoryRowsOfBlock(normalBlock, normalSize, kNormalHistoryRows, m_nDateFormat);
    for (size_t i = 0; i < m_NormalRows.size(); ++i) {
        ErrorHistoryRow& row = m_NormalRows[i];
        // Row i is taken to come from entry i, so the rows must keep the order of the block with
        // none left out.
        const uint8_t* entry = normalBlock + i * kErrorHistoryEntrySize;
        // The code is stored low byte first: bytes 0x34, 0x12 give 0x1234. The conversion
        // completes the row before its ID and details are put in the list.
        ConvertHistoryDataNormal(&m_ErrorTbl, static_cast<uint32_t>(entry[0] | (entry[1] << 8)), row);
        const int item = m_lstNormal.InsertItem(static_cast<int>(i), row.No.c_str());
        m_lstNormal.SetItemText(item, 1, row.ErrorID.c_str());
        m_lstNormal.SetItemText(item, 2, row.Code.c_str());
        m_lstNormal.SetItemText(item, 3, row.DateTime.c_str());
        m_lstNormal.SetItemText(item, 4, row.Details.c_str());
    }
    // Only stored here; OnWorkerEnd moves it to the control with UpdateData on the window's own
    // thread.
    m_nTotalCopies = total;
    finish(0);
}

LRESULT CHistoryDlg::OnWorkerEnd(WPARAM kind, LPARAM record)
{
    // Only the worker's own end: a 0x401 of another process while the worker runs is no end.
    if (kind != 0 || record != 0 || !m_bWorkerDone.load() || m_nLoaded == 1) return 0;
    // The worker has set its done flag by now and has no list calls left, so this waits only for
    // its last few steps.
    if (m_worker.joinable()) m_worker.join();
    m_progress.Close();
    // A nonzero result is itself the id of the message to show.
    if (m_nWorkerResult != 0) {
        // Set before the message box, so that a further message arriving during its loop is
        // dropped by the check above.
        m_nLoaded = 1;
        ShowMessageBox(this, static_cast<UINT>(m_nWorkerResult), 196, MB_OK);
        Close();
        return 0;
    }
    UpdateData(FALSE);
    if (m_lstNormal.GetItemCount() > 0) {
        m_lstNormal.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_lstNormal.SetFocus();
    }
    m_nLoaded = 1;
    return 0;
}

void CHistoryDlg::OnBnClickedBack()
{
    // While the worker runs, Back does nothing, which keeps the window alive for it. m_bClosing
    // lets Close through when initialisation failed and m_nLoaded was never set.
    if (m_nLoaded == 1 || m_bClosing) EndDialog(IDOK);
}

void CHistoryDlg::OnBnClickedButtonSave()
{
    // The rows belong to the worker until loading has ended.
    if (m_nLoaded != 1) return;
    const SYSTEMTIME now = kv::platform::LocalTimeNow();
    CString name;
    // The suggested name carries queue, serial number and local time: 12 May 2024 at 09:30 gives
    // H-queue(serial)-20240512_0930.
    name.Format(L"H-%s(%s)-%04d%02d%02d_%02d%02d", static_cast<LPCWSTR>(m_strQueueName),
                static_cast<LPCWSTR>(m_strSerialNo), now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute);
    CFileDialog chooser(FALSE, L"txt", name, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, L"Text Files (*.txt)|*.txt||",
                        this);
    wchar_t desktop[MAX_PATH] = {};
    // If the desktop folder cannot be found, the chooser opens at its default place.
    if (SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, desktop) == S_OK) chooser.SetInitialFolder(desktop);
    if (chooser.DoModal() != IDOK) return;
    const CString path = chooser.GetPathName();
    if (!WriteErrorHistory(path, &m_FatalRows, &m_NormalRows)) {
        ShowMessageBox(this, 532, 196, MB_OK);
        ZUL_LOG_W(3, L"WriteErrorHistory Error : %s", static_cast<LPCWSTR>(path));
    }
}

// Acts like a click on the Back button, but posted, so the dialog ends only after the current
// handler, often OnInitDialog, has returned. The flag must be set first or OnBnClickedBack would
// ignore the command.
void CHistoryDlg::Close()
{
    m_bClosing = true;
    PostMessage(WM_COMMAND, 1217, 0);
}

// ---- parts replacement history ----

BEGIN_MESSAGE_MAP(CPartHistoryDlg, CZULBaseDlg)
    ON_BN_CLICKED(1254, &CPartHistoryDlg::OnBnClickedClose)
END_MESSAGE_MAP()

void CPartHistoryDlg::DoDataExchange(CDataExchange* dx)
{
    CZULBaseDlg::DoDataExchange(dx);
    DDX_Text(dx, 1132, m_strDate);
}

// Reads the date synchronously under a wait cursor. The block ends before any message is shown, so
// the cursor is back to normal by then.
BOOL CPartHistoryDlg::OnInitDialog()
{
    CZULBaseDlg::OnInitDialog();
    int code = 0;
    {
        CWaitCursor wait;
        IMachineCtrlIF* machine = nullptr;
        code = MC_CreateInstance(m_strQueueName, &machine);
        if (code == 0) {
            CMCVariant in;
            CMCVariant out;
            code = out.Reserve(64, 0);
            if (code == 0) code = machine->Request(MC_REQ_ST_GET_CURRENTSETTINGS, in, out, true);
            // The value needed is 8 bytes long at offset 32, so a reply under 40 bytes, or one
            // with another tag, is turned into error -1003.
            if (code == 0 && (out.GetTag() != MCTag_MC_CurrentSettings || out.GetDataSize() < 40)) code = -1003;
            if (code == 0) {
                int64_t cutter = 0;
                // Copied bytewise, since the reply buffer need not be aligned for a 64-bit read.
                std::memcpy(&cutter, out.GetData() + 32, sizeof(cutter));
                m_strDate = HistoryDateText(cutter, m_nDateFormat).c_str();
            }
            MC_DeleteInstance(machine);
        }
    }
    if (code != 0) {
        ShowMessageBox(this, 400, 198, MB_OK);
        ZUL_LOG(3, "Mainte CPartHistoryDlg::OnInitDialog : MC%d", code);
        // Posted so that the close button's handler runs after initialisation has returned.
        PostMessage(WM_COMMAND, 1254, 0);
        return TRUE;
    }
    UpdateData(FALSE);
    return TRUE;
}
