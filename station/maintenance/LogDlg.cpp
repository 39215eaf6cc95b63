/*
 * Collects diagnostic data into one zip archive on a worker thread while a progress dialog is up.
 * The save button asks for the target path and starts the thread; DoLogArchive writes each
 * printer's NVRAM and error history into the program-data folder, runs the system collectors,
 * compresses that folder to a temporary zip and moves it to the chosen path. The worker then
 * cleans up and posts WM_SDK_CALLBACK, on which OnFinishProcess joins the thread, closes the
 * progress dialog and reports a failure. m_nErrCode carries the result between the threads, and
 * the join before it is read orders the two accesses.
 */
#include "station/maintenance/LogDlg.h"

#include "platform/clock.h"
#include "common/PrinterDBAccessor.h"
#include "common/ZULErrorTblUtil.h"
#include "common/ZULLog.h"
#include "common/ZULModulePath.h"
#include "station/machinecontrol/controller/MachineCtrlIF.h"
#include "station/machinecontrol/requests/MCRecords.h"
#include "station/maintenance/MainteHistory.h"
#include "station/maintenance/MainteUtil.h"
#include "station/maintenance/logsave/ZULLogSaveUtility.h"
#include "station/maintenance/logsave/ZULSysInfoCollect.h"
#include "station/stationutil/ZULDataArchiver.h"

#include <shlobj.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace {

// The codes differ only for the log and for readers of m_nErrCode; the operator gets the same
// message for every failure.
constexpr int kCollectFailed = -1999;
constexpr int kMoveFailed = -1001;
constexpr int kNvramReserve = 16384;
// The reply's block: the printer's 8192 NVRAM bytes, two hexadecimal characters each.
constexpr size_t kNvramBlockSize = 16384;

CString LoadText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CLogDlg, CZULBaseDlg)
    ON_MESSAGE(WM_SDK_CALLBACK, &CLogDlg::OnFinishProcess)
    ON_BN_CLICKED(1003, &CLogDlg::OnBnClickedButtonSave)
    ON_BN_CLICKED(1218, &CLogDlg::OnBnClickedClose)
END_MESSAGE_MAP()

CLogDlg::~CLogDlg()
{
    // Destroying a joinable std::thread terminates the process, and the worker uses this object's
    // members, so the destructor waits for it to end.
    if (m_worker.joinable()) m_worker.join();
}

// These two values only shape the suggested file name; the collection itself covers every printer
// in the database list.
void CLogDlg::SetPrinterInfo(const CString& queueName, const CString& serialNo)
{
    m_strQueueName = queueName;
    m_strSerialNo = serialNo;
}

void CLogDlg::OnBnClickedButtonSave()
{
    // The thread stays joinable until OnFinishProcess joins it, so this also holds back a second
    // run while the end message is still queued.
    if (m_worker.joinable()) return;  // a collection runs
    const SYSTEMTIME now = kv::platform::LocalTimeNow();
    CString name;
    // Fixed widths with leading zeros make the names of one printer sort by time: month 3 and day
    // 5 give 0305.
    name.Format(L"L-%s(%s)-%04d%02d%02d_%02d%02d", static_cast<LPCWSTR>(m_strQueueName),
                static_cast<LPCWSTR>(m_strSerialNo), now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute);
    CFileDialog chooser(FALSE, L"zip", name, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, L"Zip Files (*.zip)|*.zip||",
                        this);
    wchar_t desktop[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, desktop) == S_OK) chooser.SetInitialFolder(desktop);
    if (chooser.DoModal() != IDOK) return;
    // Stored before the thread starts, since the worker reads it for the final move.
    m_strSavePath = chooser.GetPathName();
    m_progress.SetTitle(LoadText(205));
    m_progress.Open(this);
    m_worker = std::thread([this] { WorkerEntry(this); });
}

unsigned int CLogDlg::WorkerEntry(CLogDlg* dialog)
{
    if (dialog == nullptr) return 1;
    dialog->DoLogArchive();
    return 0;
}

void CLogDlg::DoLogArchive()
{
    m_nErrCode = 0;
    CZULSysInfoCollectBasic basic;
    // The collectors, the temporary path and the error code live outside the try block so that the
    // clean-up below can reach them however the collection ended.
    CZULSysInfoCollectEvtLog events;
    CZULSysInfoCollectCrushLog crash;
    wchar_t archive[kZULPathBufferSize] = {};
    std::wstring temporaryArchive;
    try {
        wchar_t programData[kZULPathBufferSize] = {};
        int result = ZULUtilGetModulePath(ZULDataID_SystemProgramData, ZULArch_x86, ZULModuleKind_Data, ZULPath_Full,
                                          programData);
        ZUL_CHECK_THROW_VALUE(ZULERROR_NO_ERROR == result, kCollectFailed, result);
        const std::vector<std::wstring> targets{programData};

        wchar_t jobFolder[kZULPathBufferSize] = {};
        result = ZULUtilGetModulePath(ZULDataID_DriverJobOutputDir, ZULArch_x64, ZULModuleKind_Data, ZULPath_Full,
                                      jobFolder);
        ZUL_CHECK_THROW_VALUE(ZULERROR_NO_ERROR == result, kCollectFailed, result);
        std::wstring excluded = jobFolder;
        if (!excluded.empty() && excluded.back() == L'\\') excluded.pop_back();
        const std::wstring jobFolderItself = excluded;
        const size_t cut = excluded.find_last_of(L'\\');
        if (cut != std::wstring::npos) excluded.resize(cut + 1);
        // The folder that holds the job output folder is left out; where that folder is the
        // program-data folder itself (or holds it), leaving it out would empty the archive:
        // then the job output folder alone is left out.
        if (excluded.size() <= targets[0].size() && _wcsnicmp(excluded.c_str(), targets[0].c_str(), excluded.size()) == 0)
            excluded = jobFolderItself;
        const std::vector<std::wstring> exclusions{excluded};

        // Printer data is optional: with no database or no list the archive is still built, and
        // clearing the vector drops a partly filled list.
        CPrinterDBAccessor* database = CPrinterDBAccessor::GetInstance();
        std::vector<ZULPrinterInfo> printers;
        if (database == nullptr) {
            ZUL_LOG(1, "CPrinterDBAccessor::GetInstance");
        } else if (!database->GetPrinterList(printers)) {
            ZUL_LOG(1, "GetPrinterList");
            printers.clear();
        }
        for (const ZULPrinterInfo& printer : printers) {
            CString name;
            name.Format(L"NVRAM[%s].dat", printer.wstrSerialNo);
            // The file goes into the folder that is about to be compressed, which is how it gets
            // into the archive. The name is appended without a separator, so the folder path has
            // to end in a backslash.
            const CString nvram = CString(programData) + name;
            // Recorded before the file is written, so a partial file is deleted as well. Where
            // none was created, the deletion fails and is just logged.
            m_TempFiles.push_back(static_cast<LPCWSTR>(nvram));
            // The result is ignored on purpose of the loop's flow: a printer that does not answer
            // loses its own file, and the others are still collected.
            GetNVRAM(printer.wstrQueueName, nvram);
            name.Format(L"ErrorHistory[%s].txt", printer.wstrSerialNo);
            const CString history = CString(programData) + name;
            m_TempFiles.push_back(static_cast<LPCWSTR>(history));
            GetErrorHistory(printer.wstrQueueName, history);
        }

        result = ZULUtilCreateTempFilePath(archive);
        ZUL_CHECK_THROW_VALUE(ZULERROR_NO_ERROR == result, kCollectFailed, result);
        // Set only once a temporary path exists; while it is empty, the clean-up skips the
        // archive.
        temporaryArchive = std::wstring(archive) + L".zip";

        // The collectors have to run before the compression for their output to be included, and
        // their files may be deleted only after it.
        basic.ExecuteCollect();
        events.ExecuteCollect();
        crash.ExecuteCollect();

        CZULDataArchiverEx archiver;
        result = archiver.CompressEx(temporaryArchive, targets, exclusions);
        if (result != ZULERROR_NO_ERROR) {
            ZULLogCheckBailValue(__FILE__, __LINE__, "ZULERROR_NO_ERROR == m_nErrCode", result);
            // Set before the throw, because the catch-all handler keeps a nonzero code and turns 0
            // into kCollectFailed.
            m_nErrCode = result;
            throw result;
        }
        // The operator has already confirmed overwriting in the file dialog, and the copy flag
        // allows a target on another volume. A failure does not throw; the temporary zip then
        // still exists and is removed below, whereas after a successful move there is nothing left
        // to remove.
        if (!MoveFileExW(temporaryArchive.c_str(), m_strSavePath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) {
            ZUL_LOG(1, "MoveFileExW Fail : GetLastError() = %d", static_cast<int>(GetLastError()));
            m_nErrCode = kMoveFailed;
        }
    } catch (const std::exception& error) {
        ZUL_LOG(1, "error %s ", error.what());
        m_nErrCode = kCollectFailed;
    } catch (...) {
        // The archive engine's own code stays; every other failure is the collection's.
        if (m_nErrCode == 0) m_nErrCode = kCollectFailed;
    }
    // Clean-up, after success and failure alike.
    basic.DeleteCollectFiles();
    events.DeleteCollectFiles();
    for (const std::wstring& path : m_TempFiles) {
        if (!DeleteFileW(path.c_str())) ZUL_LOG_W(3, L"DeleteFile [%s] (%d)", path.c_str(), static_cast<int>(GetLastError()));
    }
    std::error_code error;
    if (!temporaryArchive.empty() && std::filesystem::exists(temporaryArchive, error))
        ZULUtilRemoveTemporaryFile(temporaryArchive.c_str());
    // Posted last, since the handler joins this thread and would block the user interface for as
    // long as work remained here.
    PostMessage(WM_SDK_CALLBACK, 0, 0);
}

bool CLogDlg::GetNVRAM(const CString& queueName, const CString& path)
{
    IMachineCtrlIF* machine = nullptr;
    int code = MC_CreateInstance(queueName, &machine);
    if (code != 0) {
        ZUL_LOG(1, "MC_CreateInstance : MC%d", code);
        return false;
    }
    bool written = false;
    {
        // The inner block ends the life of both variants before MC_DeleteInstance releases the
        // machine object.
        CMCVariant in;
        CMCVariant out;
        // The buffer is reserved before the request, at exactly the size that the reply is checked
        // against: 8192 bytes times two characters is 16384.
        code = out.Reserve(kNvramReserve, 0);
        if (code != 0) {
            ZUL_LOG(1, "Reserve : MC%d", code);
        } else if ((code = machine->Request(MC_REQ_FA_GET_NVRAMALL, in, out, true)) != 0) {
            ZUL_LOG(1, "Request MC_REQ_FA_GET_NVRAMALL : MC%d", code);
        } else if (out.GetTag() != MCTag_TEXT || out.GetData() == nullptr) {
            ZUL_LOG(1, "GetTag");
        } else if (out.GetDataSize() != kNvramBlockSize) {
            // The block's own size is written, and only a whole NVRAM block is a dump.
            ZUL_LOG(1, "NVRAM size %d", static_cast<int>(out.GetDataSize()));
        } else {
            std::FILE* file = _wfopen(path, L"wb");
            if (file == nullptr) {
                ZUL_LOG_W(1, L"FileOpen : %s", static_cast<LPCWSTR>(path));
            } else {
                const size_t size = out.GetDataSize();
                // Both results count: buffered data may reach the disk only in fclose, so a full
                // disk can show up there after fwrite has succeeded.
                const bool ok = std::fwrite(out.GetData(), 1, size, file) == size;
                const bool closed = std::fclose(file) == 0;
                written = ok && closed;
                if (!written) ZUL_LOG_W(1, L"FileWrite cause:%d error:0x%lx file:%s", 0, GetLastError(), static_cast<LPCWSTR>(path));
            }
        }
    }
    // Every path after a successful creation comes through here, so the instance is released once
    // whatever failed above.
    MC_DeleteInstance(machine);
    return written;
}

bool CLogDlg::GetErrorHistory(const CString& queueName, const CString& path)
{
    IMachineCtrlIF* machine = nullptr;
    const int code = MC_CreateInstance(queueName, &machine);
    if (code != 0) {
        ZUL_LOG(3, "MC_CreateInstance Error : MC%d", code);
        return false;
    }
    bool written = false;
    {
        CMCVariant fatal;
        CMCVariant normal;
        // Table 1 holds the fatal errors and table 0 the normal ones. Both have to be read; if
        // either request fails, no file is written.
        if (GetErrorHistoryFromMC(machine, 1, fatal) == 0 && GetErrorHistoryFromMC(machine, 0, normal) == 0) {
            // The rows, bounded by the tables' sizes and by the data each reply holds.
            const std::vector<ErrorHistoryRow> fatalRows =
                HistoryRowsOfBlock(fatal.GetData(), fatal.GetData() ? fatal.GetDataSize() : 0, kFatalHistoryRows, m_nDateFormat);
            CZULErrorTblUtil table;
            table.SetLCID(static_cast<uint32_t>(m_nLCID));
            const uint8_t* normalBlock = normal.GetData();
            std::vector<ErrorHistoryRow> normalRows =
                HistoryRowsOfBlock(normalBlock, normalBlock ? normal.GetDataSize() : 0, kNormalHistoryRows, m_nDateFormat);
            for (size_t i = 0; i < normalRows.size(); ++i) {
                // Row i belongs to entry i because HistoryRowsOfBlock starts at the first entry
                // and stops at the end mark instead of skipping. The code is stored low byte
                // first: 0x34, 0x12 reads as 0x1234. A null block gives no rows, so the loop never
                // touches it.
                const uint8_t* entry = normalBlock + i * kErrorHistoryEntrySize;
                ConvertHistoryDataNormal(&table, static_cast<uint32_t>(entry[0] | (entry[1] << 8)), normalRows[i]);
            }
            written = WriteErrorHistory(path, &fatalRows, &normalRows);
            if (!written) ZUL_LOG_W(1, L"WriteErrorHistory Error : %s", static_cast<LPCWSTR>(path));
        }
    }
    MC_DeleteInstance(machine);
    return written;
}

LRESULT CLogDlg::OnFinishProcess(WPARAM, LPARAM)
{
    // After the join the worker's result can be read, and the thread object is free for the next
    // save.
    if (m_worker.joinable()) m_worker.join();
    m_progress.Close();
    if (m_nErrCode != 0) {
        ShowMessageBox(this, 532, 206, MB_OK);
        ZUL_LOG(3, "Mainte CLogDlg::OnBnClickedButtonSave Archive Error : %d", m_nErrCode);
    }
    return 0;
}
