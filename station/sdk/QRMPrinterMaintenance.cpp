// Maintenance operations of the printer object: the checks and requests of each maintenance id,
// the thread that waits for the printer to finish, the non-genuine-ink hold and its resume,
// and the re-permission of the nozzle check after a failed file job.
#include "station/sdk/QRMPrinter.h"

#include "platform/clock.h"
#include "common/ZULLog.h"
#include "common/ZULModulePath.h"
#include "common/ZULStationUtil.h"
#include "station/machinecontrol/MCErrors.h"
#include "station/machinecontrol/MCVariant.h"
#include "station/machinecontrol/controller/MachineCtrlIF.h"
#include "station/machinecontrol/requests/MCRecords.h"
#include "station/sdk/QRMErrors.h"
#include "station/sdk/QRMKeepAwake.h"
#include "station/sdk/QRMPrinterInfoRules.h"

#include <cstring>
#include <cwchar>

namespace {
// Ten minutes, counted for each wait and not for the whole operation: a wake that does not end the
// operation starts a new full wait.
constexpr DWORD kMaintenanceWaitMs = 600000;

struct FileOfId {
    int32_t id;
    int dataId;
    int keyId;  // 0: the job name stays empty
};
// The print-file id has no row, because its path and job name come from the client's record.
const FileOfId kFiles[] = {
    {QRM_MAINTENANCE_ID_NOZZLECHECK, ZULDataID_NozzleCheckFile, ZULDefinition_NozzleCheckUuid},
    {QRM_MAINTENANCE_ID_GAPADJUST, ZULDataID_GapAdjustFile, ZULDefinition_GapAdjustUuid},
    {QRM_MAINTENANCE_ID_FIRMWAREUPDATE, ZULDataID_FirmwareFile, 0},
    {QRM_MAINTENANCE_ID_PAPERFEEDADJUST, ZULDataID_PfAdjustFile, ZULDefinition_PfAdjustUuid},
};

// The firmware update also goes out as MC_REQ_JB_FILE but is left out here: it gets no file-job
// watch, no job-name comparison and no delete at its end.
bool IsFileJob(int32_t id)
{
    return id == QRM_MAINTENANCE_ID_NOZZLECHECK || id == QRM_MAINTENANCE_ID_GAPADJUST ||
           id == QRM_MAINTENANCE_ID_PAPERFEEDADJUST || id == QRM_MAINTENANCE_ID_PRINTPRNFILE;
}

// Copies at most N - 1 characters and fills the rest with zeros, so the target always ends in a
// zero and carries no leftover data. With N = 4, "ABCDE" becomes "ABC" and a zero; a null source
// gives all zeros.
template <size_t N>
void CopyWide(char16_t (&to)[N], const wchar_t* from)
{
    size_t i = 0;
    for (; from && from[i] != L'\0' && i + 1 < N; ++i) to[i] = static_cast<char16_t>(from[i]);
    for (; i < N; ++i) to[i] = u'\0';
}
}  // namespace

// Checks the printer's state and the id's own needs, sends the request and leaves the end to a
// worker thread, so QRMERROR_NO_ERROR means started or held, not finished. An internal or resumed
// call skips the busy test, the maintenance lock and the keep-awake raise. The final result
// reaches the client through MaintenanceComplete.
int CQRMPrinter::PerformMaintenance(uint32_t handle, int32_t id, const void* parameter, void* resultTarget,
                                    bool internal, bool resume)
{
    const wchar_t* name = m_strPrinterName.c_str();
    ZUL_LOG_W(3, L"IN ID = %d [%ls]", id, name);
    const bool force = id == QRM_MAINTENANCE_ID_FORCEFIRMWAREUPDATE;
    // From here on the forced update is an ordinary one; only the flag remembers the difference,
    // and it relaxes just the ready and spooler tests below.
    if (force) id = QRM_MAINTENANCE_ID_FIRMWAREUPDATE;
    bool connected;
    QRMPrinterStatusRecord status;
    {
        // Connection and status are copied together, so the checks below all judge one moment even
        // if a poll stores a new status meanwhile.
        std::lock_guard<std::mutex> lock(m_statusLock);
        connected = m_bConnected;
        status = m_status;
    }
    if (!connected) {
        ZUL_LOG_W(2, L"OUT QRMERROR_OFFLINE [%ls]", name);
        return QRMERROR_OFFLINE;
    }
    const bool fromClient = !internal && !resume;
    // An id of -1 means that no waiter is running; any id from 0 up marks an operation still going
    // on.
    if (fromClient && (m_nMaintenanceId.load() >= 0 || m_bInitializing.load())) {
        ZUL_LOG_W(2, L"Error : %d : MainteID=%d [%ls]", QRMERROR_BUSY, id, name);
        return QRMERROR_BUSY;
    }
    if (fromClient) {
        uint32_t bits = 0;
        // The returns up to here leave the lock untaken. After it, failures must break out of the
        // block below so that the unlock at the end is reached.
        const int locked = Lock(QRM_LOCK_TARGET_MAINTENANCE, &bits);
        if (locked != QRMERROR_NO_ERROR) {
            ZUL_LOG_W(2, L"Error:%d : Printer:%ls", locked, name);
            return locked;
        }
    }
    int nResult = QRMERROR_NO_ERROR;
    CMCVariant in, out;
    MC_JobFileInfo job{};
    std::wstring jobName;
    const int32_t state = QRMToPrinterState(true, status);
    const bool errorAid = state == QRM_PRINTER_STATUS_ERROR && status.errorCode == MCPrtErr_AID;
    const bool readyState = state == QRM_PRINTER_STATUS_READY || state == QRM_PRINTER_STATUS_POWERSAVE;
    auto spoolerEmpty = [this] { return ZULUtilIsSpoolerQueueEmpty(m_hPrinter.get()); };
    // Gives the path of the data file for an id. An id without a row in kFiles yields
    // QRMERROR_PARAMETER, a path that cannot be found QRMERROR_MAINTENANCE.
    auto resolveFile = [&](int32_t forId, std::wstring& path) -> int {
        for (const FileOfId& f : kFiles) {
            if (f.id != forId) continue;
            wchar_t buffer[kZULPathBufferSize] = {};
            const int found = ZULUtilGetModulePath(f.dataId, 3, ZULModuleKind_Data, ZULPath_Full, buffer);
            if (found != 0) {
                ZUL_LOG_W(1, L"ZULUtilGetModulePath(%d) : %d [%ls]", f.dataId, found, name);
                return QRMERROR_MAINTENANCE;
            }
            path = buffer;
            return QRMERROR_NO_ERROR;
        }
        return QRMERROR_PARAMETER;
    };
    std::wstring path;

    // Runs once; it is a loop only so that a break can jump to the common unlock and log at the
    // end.
    do {
        // The state the id needs.
        if (id >= 0 && id <= 3) {
            // These ids may also start from an error state when the error code is MCPrtErr_AID;
            // other errors refuse them.
            if (!(readyState || errorAid)) { nResult = QRMERROR_DIFFERENT_STATUS; break; }
            if (!spoolerEmpty()) { nResult = QRMERROR_EXIST_JOBS; break; }
        } else if (id == QRM_MAINTENANCE_ID_PRINTPRNFILE) {
            // A file print is refused only in the error state, and jobs in the spooler do not stop
            // it.
            if (state == QRM_PRINTER_STATUS_ERROR) { nResult = QRMERROR_DIFFERENT_STATUS; break; }
        } else if (id != QRM_MAINTENANCE_ID_FIRMWAREUPDATE) {
            // The firmware update is left out here, because its state tests depend on the force
            // flag and come later.
            if (!readyState) { nResult = QRMERROR_DIFFERENT_STATUS; break; }
            if (!spoolerEmpty()) { nResult = QRMERROR_EXIST_JOBS; break; }
        }
        // Accepts 0 to 6 and 101: 7 and 102 are refused. The state tests come first, so an unknown
        // id on a printer that is not ready gets the status error instead.
        if (id < 0 || id > 101 || (id > 6 && id != 101)) {
            ZUL_LOG_W(1, L"Error : %d : MainteID=%d [%ls]", QRMERROR_DETAIL_ID_RANGE, id, name);
            nResult = QRMERROR_PARAMETER;
            break;
        }
        // What the id needs first.
        if (id == QRM_MAINTENANCE_ID_CLEANING) {
            // A null parameter means type 0, the normal cleaning, which looks only at the tank
            // value. Any other type also needs every ink slot at 5 or more and the tank at 12 or
            // more: a tank value of 8 lets type 0 through and refuses type 1.
            const uint32_t cleaningType = parameter ? *static_cast<const uint32_t*>(parameter) : 0;
            if (cleaningType != 0) {
                for (int slot = 0; slot < 6; ++slot) {
                    if (status.ink[slot].rawValue < 5) {
                        ZUL_LOG_W(2, L"Ink low : slot %d value %d [%ls]", slot, status.ink[slot].rawValue, name);
                        nResult = QRMERROR_INK_LOW;
                        break;
                    }
                }
                // The break above leaves only the slot loop, so the result has to be tested again
                // to leave the block.
                if (nResult != QRMERROR_NO_ERROR) break;
                if (status.tankRawValue < 12) { nResult = QRMERROR_MAINTENANCE_BOX; break; }
            } else if (status.tankRawValue < 2) {
                nResult = QRMERROR_MAINTENANCE_BOX;
                break;
            }
        } else if (id == QRM_MAINTENANCE_ID_NOZZLECHECK || id == QRM_MAINTENANCE_ID_GAPADJUST ||
                   id == QRM_MAINTENANCE_ID_PAPERFEEDADJUST) {
            nResult = resolveFile(id, path);
            if (nResult != QRMERROR_NO_ERROR) break;
        } else if (id == QRM_MAINTENANCE_ID_DIAGNOSISCLEANING || id == QRM_MAINTENANCE_ID_AUTONOZZLECHECK) {
            QRMPeriodicNozzleCheckInfo aid{};
            // A setting that cannot be read counts as switched off, so both ids go on only after a
            // successful read of 0.
            if (GetPrinterInformation(QRM_INFO_ID_PERIODICNOZZLECHECK, &aid) != QRMERROR_NO_ERROR ||
                aid.ePeriodNozzleCheck != 0) {
                nResult = QRMERROR_NOZZLECHECK_OFF;
                break;
            }
            if (id == QRM_MAINTENANCE_ID_DIAGNOSISCLEANING && status.tankRawValue < 2) {
                nResult = QRMERROR_MAINTENANCE_BOX;
                break;
            }
        } else if (id == QRM_MAINTENANCE_ID_FIRMWAREUPDATE) {
            QRMFirmwareVersionInfo version{};
            if (GetPrinterInformation(QRM_INFO_ID_FIRMWAREVERSION, &version) != QRMERROR_NO_ERROR) {
                nResult = QRMERROR_MAINTENANCE;
                break;
            }
            // The forced update needs this as well: force does not push through an image the
            // version check has not marked with 1.
            if (version.VersionStatus != 1) { nResult = QRMERROR_NOTNEED_FIRMUPDATE; break; }
            nResult = resolveFile(id, path);
            if (nResult != QRMERROR_NO_ERROR) break;
            std::string target;
            if (!ReadFirmwareFileVersion(target)) { nResult = QRMERROR_MAINTENANCE; break; }
            std::lock_guard<std::mutex> fileJob(m_fileJobLock);
            // Kept for the waiter, which compares it with the version the printer reports once it
            // has settled. The lock is held to the end of this branch.
            m_strFirmwareTarget = target;
            if (!force) {
                if (!readyState) { nResult = QRMERROR_DIFFERENT_STATUS; break; }
                if (!spoolerEmpty()) { nResult = QRMERROR_EXIST_JOBS; break; }
            }
        } else if (id == QRM_MAINTENANCE_ID_PRINTPRNFILE) {
            const auto* file = static_cast<const QRMPrinterFileInfo*>(parameter);
            // The scans are bounded, so an unterminated field is never read past its end. A path
            // of 259 characters passes and one of 260 is refused.
            if (file == nullptr || wcsnlen(file->JobName, 64) >= 64 || wcsnlen(file->FilePath, 260) >= 260) {
                // The record's texts must end in their fields; a name of 64 or more does not fit.
                ZUL_LOG_W(1, L"Error : %d : printer file record [%ls]", QRMERROR_PARAMETER, name);
                nResult = QRMERROR_PARAMETER;
                break;
            }
            path = file->FilePath;
            jobName = file->JobName;
        }

        // The non-genuine-ink reminder may come first.
        if (!resume && id != QRM_MAINTENANCE_ID_FIRMWAREUPDATE) {
            bool happened = false;
            nResult = CheckNonGenuineInkEvent(&happened, handle, id, parameter, resultTarget);
            if (nResult != QRMERROR_NO_ERROR) break;
            if (happened) {
                // Held: target 2 stays until the answer's end, and the held request keeps its
                // raise of the keep-awake count until it is resumed or goes.
                ZUL_LOG_W(3, L"OUT held for the non-genuine-ink reminder [%ls]", name);
                return QRMERROR_NO_ERROR;
            }
        }
        if (IsFileJob(id) || id == QRM_MAINTENANCE_ID_FIRMWAREUPDATE) {
            // The other file jobs take their name from the definitions. If the lookup fails the
            // name stays empty.
            if (id != QRM_MAINTENANCE_ID_PRINTPRNFILE && id != QRM_MAINTENANCE_ID_FIRMWAREUPDATE) {
                for (const FileOfId& f : kFiles) {
                    if (f.id != id || f.keyId == 0) continue;
                    wchar_t value[kZULDefinitionBufferSize] = {};
                    if (ZULUtilGetDefinitionValue(f.keyId, value) == 0) jobName = value;
                }
            }
            CopyWide(job.wstrFilePath, path.c_str());
            CopyWide(job.wstrDocName, jobName.c_str());
            in.SetData(MCTag_MC_JobFileInfo, sizeof(job), 1, &job, 0);
            std::lock_guard<std::mutex> fileJob(m_fileJobLock);
            // DecideMaintenance compares this with the job name in the printer's status, and the
            // delete after a failure uses it too. The firmware job has none.
            m_strFileJobName = id == QRM_MAINTENANCE_ID_FIRMWAREUPDATE ? L"" : jobName;
        }

        // The requests.
        if (id >= 0 && id <= 3) {
            CMCVariant none, ignored;
            // The answer is ignored, so a printer that refuses this request does not stop the
            // maintenance.
            Request(MC_REQ_ST_CANCEL_CLEANING_FAILED, none, ignored);
        }
        // Only the file jobs and the firmware update fill the input variant; the cleaning and
        // nozzle-check requests go out with it empty.
        uint32_t requestId = 0;
        switch (id) {
        case QRM_MAINTENANCE_ID_CLEANING: {
            const uint32_t cleaningType = parameter ? *static_cast<const uint32_t*>(parameter) : 0;
            requestId = cleaningType == 0 ? MC_REQ_OP_HEADCLEANING_NORMAL : MC_REQ_OP_HEADCLEANING_STRONG;
            break;
        }
        case QRM_MAINTENANCE_ID_DIAGNOSISCLEANING: requestId = MC_REQ_OP_DIAGNOSIS_CLEANING; break;
        case QRM_MAINTENANCE_ID_AUTONOZZLECHECK: requestId = MC_REQ_OP_NOZZLECHECKAUTO; break;
        default: requestId = MC_REQ_JB_FILE; break;
        }
        if (IsFileJob(id)) {
            // The start time and both flags change under one lock, so whoever reads them under it
            // never sees the new watch with an old time-out.
            std::lock_guard<std::mutex> fileJob(m_fileJobLock);
            m_tmFileJobStart = kv::platform::UnixTimeNow();
            m_bFileJobWatch = true;
            m_bFileJobTimedOut = false;
        }
        {
            // What the waiter compares its first wake with: the printer before the request.
            std::lock_guard<std::mutex> lock(m_statusLock);
            m_bMaintenanceConnectedBefore = m_bConnected;
            m_maintenanceBefore = m_status;
        }
        // The waiter's wake is armed before the request goes out: a printer that changes while
        // the request is still being sent (a firmware image is checked as it arrives) wakes the
        // waiter at its start instead of being missed until the time-out.
        m_nRequestHandle = handle;
        m_pResultTarget = resultTarget;
        {
            std::lock_guard<std::mutex> lock(m_maintenanceLock);
            // Cleared under the lock that SetMaintenanceEvent takes, so a notice left from an
            // earlier operation cannot end this one. The event is a manual-reset one and starts
            // unset; the waiter resets it itself.
            m_nFinishNotice = QRM_FINISH_NOTICE_NONE;
            // The destructor sets the event under this lock: an object that closes starts no waiter.
            if (!m_bClosing) m_hMaintenanceEvent.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
            if (!m_hMaintenanceEvent) {
                ZUL_LOG_W(1, L"Error : %d [%ls]", QRMERROR_DETAIL_EVENT, name);
                nResult = QRMERROR_MAINTENANCE;
                break;
            }
        }
        const int sent = Request(requestId, in, out);
        if (sent != MCERROR_NO_ERROR) {
            ZUL_LOG_W(1, L"Error : %d : MainteID=%d [%ls]", sent, id, name);
            {
                // Without the event, SetMaintenanceEvent does nothing, so later polls are not
                // collected for an operation that never started.
                std::lock_guard<std::mutex> lock(m_maintenanceLock);
                m_hMaintenanceEvent.reset();
            }
            std::lock_guard<std::mutex> fileJob(m_fileJobLock);
            m_bFileJobWatch = false;
            m_strFileJobName.clear();
            nResult = QRMERROR_MAINTENANCE;
            break;
        }

        // The waiter.
        m_nMaintenanceId = id;
        try {
            StartWorker([this] { DoCheckFinishMaintenance(); });
        } catch (const std::system_error&) {
            // Back to free, or each later client call would be answered with QRMERROR_BUSY.
            m_nMaintenanceId = -1;
            std::lock_guard<std::mutex> lock(m_maintenanceLock);
            m_hMaintenanceEvent.reset();
            ZUL_LOG_W(1, L"Error : %d [%ls]", QRMERROR_DETAIL_THREAD, name);
            nResult = QRMERROR_MAINTENANCE;
            break;
        }
        // Raised only for a client's direct call. A held request made its raise through the
        // trigger, so its resume adds none.
        if (fromClient) QRMKeepAwakeRequest();
    } while (false);

    // Undoes only a lock this call took. After a success the lock stays, because the operation is
    // still running.
    if (nResult != QRMERROR_NO_ERROR && fromClient) {
        const int unlocked = Unlock(QRM_LOCK_TARGET_MAINTENANCE);
        if (unlocked != QRMERROR_NO_ERROR) ZUL_LOG_W(1, L"Unlock : %d [%ls]", unlocked, name);
    }
    ZUL_LOG_W(3, L"OUT %d [%ls]", nResult, name);
    return nResult;
}

// Asks the controller whether the reminder is due and, if so, stores the request as a trigger for
// ResumeMaintenance. Only QRMERROR_NO_ERROR together with a true happened means held; the caller
// tests the result first, because a failure to store the trigger also leaves happened true.
int CQRMPrinter::CheckNonGenuineInkEvent(bool* happened, uint32_t handle, int32_t id, const void* parameter,
                                         void* resultTarget)
{
    *happened = false;
    // Without the open flag or a controller there is no reminder, and the maintenance goes
    // straight on.
    if ((m_nOpenFlags & QRM_OPEN_FLAG_NONGENUINE_EVENT) == 0 || !m_pWendrinController) return QRMERROR_NO_ERROR;
    const int generated = m_pWendrinController->GenerateFrequencyNonGenuineInkEvent(nullptr, happened);
    if (generated != QRMERROR_NO_ERROR) {
        ZUL_LOG_W(1, L"GenerateFrequencyNonGenuineInkEvent %d [%ls]", generated, m_strPrinterName.c_str());
        return generated;
    }
    if (!*happened) return QRMERROR_NO_ERROR;
    try {
        // The parameter's type depends on the id, so it is read only as what that id carries: a
        // cleaning type, a file record or nothing.
        const uint32_t cleaningType =
            id == QRM_MAINTENANCE_ID_CLEANING && parameter ? *static_cast<const uint32_t*>(parameter) : 0;
        const auto* file = id == QRM_MAINTENANCE_ID_PRINTPRNFILE ? static_cast<const QRMPrinterFileInfo*>(parameter)
                                                                 : nullptr;
        auto trigger = std::make_unique<CQRMSoftEventTriggerMaintenance>(handle, id, resultTarget, cleaningType, file);
        trigger->HoldKeepAwake();
        // Ownership of the trigger passes to the controller. The keep-awake hold is taken before
        // that, so the request is already covered when it is handed over.
        if (m_pWendrinController->SetEventTrigger(std::move(trigger)) != QRMERROR_NO_ERROR) {
            ZUL_LOG_W(1, L"new CQRMSoftEventTriggerMaintenance [%ls]", m_strPrinterName.c_str());
            return QRMERROR_MAINTENANCE;
        }
    } catch (const std::bad_alloc&) {
        ZUL_LOG_W(1, L"new CQRMSoftEventTriggerMaintenance [%ls]", m_strPrinterName.c_str());
        return QRMERROR_MAINTENANCE;
    }
    return QRMERROR_NO_ERROR;
}

// Sends the held request again with internal and resume both true. The client's first call has
// already returned success, so a failure now has to be reported through the completion.
int CQRMPrinter::ResumeMaintenance(const CQRMSoftEventTriggerMaintenance& held)
{
    const int nResult = PerformMaintenance(held.Handle(), held.MaintenanceID(), held.Parameter(), held.ResultTarget(),
                                           true, true);
    if (nResult != QRMERROR_NO_ERROR) MaintenanceComplete(held.Handle(), held.MaintenanceID(), true, held.ResultTarget());
    return nResult;
}

// Stores the notice and wakes the waiter in one locked step. Without an event no waiter is armed,
// and the notice is dropped.
void CQRMPrinter::SetMaintenanceEvent(int32_t notice)
{
    std::lock_guard<std::mutex> lock(m_maintenanceLock);
    if (!m_hMaintenanceEvent) return;
    m_nFinishNotice = notice;
    SetEvent(m_hMaintenanceEvent.get());
}

// Judges one wake of the waiter. False means keep waiting; true means the operation is over, with
// error telling how it ended. Both the previous and the current status are needed, because some
// operations end on a change and not on a state.
bool CQRMPrinter::DecideMaintenance(bool connectedBefore, const QRMPrinterStatusRecord& before, bool connected,
                                    const QRMPrinterStatusRecord& now, bool* error)
{
    const wchar_t* name = m_strPrinterName.c_str();
    const int32_t id = m_nMaintenanceId.load();
    int32_t notice;
    {
        // The notice is taken and cleared on each wake, so one notice is judged once.
        std::lock_guard<std::mutex> lock(m_maintenanceLock);
        notice = m_nFinishNotice;
        m_nFinishNotice = QRM_FINISH_NOTICE_NONE;
    }
    const bool settled = now.eState == MCPrtStt_Idle || now.eState == MCPrtStt_PowerSave;
    // Ends a file job by comparing the job name in the status with the name that was sent. A
    // different name means that another job was printed, which counts as an error. It returns true
    // in either case.
    auto compareNames = [&]() {
        std::lock_guard<std::mutex> fileJob(m_fileJobLock);
        m_bFileJobWatch = false;
        const std::wstring printed(reinterpret_cast<const wchar_t*>(now.jobName));
        *error = printed != m_strFileJobName;
        if (*error) {
            ZUL_LOG_W(1, L"JobName Error : MainteID=%d Status=(%ls) Check=(%ls) [%ls]", id, printed.c_str(),
                      m_strFileJobName.c_str(), name);
        }
        return true;
    };
    // Only reads the flag that marks an overdue file job; the time is not measured here. When it
    // is set, the watch ends as well.
    auto timedOut = [&]() {
        std::lock_guard<std::mutex> fileJob(m_fileJobLock);
        if (!m_bFileJobTimedOut) return false;
        m_bFileJobWatch = false;
        ZUL_LOG_W(1, L"Timeout Error : MainteID=%d [%ls]", id, name);
        return true;
    };
    if (now.eState == MCPrtStt_Error) {
        if (id == QRM_MAINTENANCE_ID_FIRMWAREUPDATE && !connected) return false;  // the printer restarts
        {
            std::lock_guard<std::mutex> fileJob(m_fileJobLock);
            m_bFileJobWatch = false;
        }
        // The client's result field gets a definite value even though no check result was fetched.
        if ((id == QRM_MAINTENANCE_ID_DIAGNOSISCLEANING || id == QRM_MAINTENANCE_ID_AUTONOZZLECHECK) && m_pResultTarget) {
            *static_cast<uint32_t*>(m_pResultTarget) = QRM_NOZZLE_RESULT_UNKNOWN;
        }
        *error = true;
        return true;
    }
    switch (id) {
    case QRM_MAINTENANCE_ID_CLEANING:
        // Idle or power save ends the cleaning, and so does a previous status of Canceling with
        // the printer connected at both wakes.
        if (settled || (connected && connectedBefore && before.eState == MCPrtStt_Canceling)) {
            *error = false;
            return true;
        }
        return false;
    case QRM_MAINTENANCE_ID_NOZZLECHECK:
    case QRM_MAINTENANCE_ID_GAPADJUST:
    case QRM_MAINTENANCE_ID_PAPERFEEDADJUST:
        if (timedOut()) {
            *error = true;
            return true;
        }
        // Ends at the first wake whose previous status was Printing, with the connection up both
        // times. For example, Printing followed by Idle leads to the name comparison, while Idle
        // followed by Printing keeps waiting.
        if (connected && connectedBefore && before.eState == MCPrtStt_Printing) return compareNames();
        return false;
    case QRM_MAINTENANCE_ID_DIAGNOSISCLEANING:
    case QRM_MAINTENANCE_ID_AUTONOZZLECHECK: {
        if (!settled) return false;
        // Stays unknown when the request fails or the answer has another tag or fewer than 6
        // bytes. The operation still ends without an error, so the client has to read the result
        // itself.
        uint32_t result = QRM_NOZZLE_RESULT_UNKNOWN;
        CMCVariant in, out;
        if (Request(MC_REQ_ST_NOZZLECHECKRESULT, in, out) == MCERROR_NO_ERROR &&
            (out.GetTag() == MCTag_FLAGS || out.GetTag() == MCTag_BYTE) && out.GetDataSize() >= 6) {
            result = QRM_NOZZLE_RESULT_OK;
            for (int i = 0; i < 6; ++i) {
                // One byte other than zero is enough: 0, 0, 1, 0, 0, 0 gives clogged, and only six
                // zeros give OK.
                if (out.GetData()[i] != 0) result = QRM_NOZZLE_RESULT_CLOGGED;
            }
        }
        if (m_pResultTarget) *static_cast<uint32_t*>(m_pResultTarget) = result;
        *error = false;
        return true;
    }
    case QRM_MAINTENANCE_ID_FIRMWAREUPDATE:
        if (settled) {
            // Done only when the printer, asked after its restart, reports the image's version:
            // an idle printer that kept its old firmware did not take the image.
            std::string target;
            {
                std::lock_guard<std::mutex> fileJob(m_fileJobLock);
                target = m_strFirmwareTarget;
            }
            *error = !PrinterReportsFirmware(target);
            return true;
        }
        return false;
    case QRM_MAINTENANCE_ID_PRINTPRNFILE:
        if (timedOut()) {
            *error = true;
            return true;
        }
        // A file from the client ends on the printed notice and not on a status change. Until that
        // or the time-out, each wake just continues the wait.
        if (notice == QRM_FINISH_NOTICE_PRINTED) return compareNames();
        return false;
    default:
        *error = true;
        return true;
    }
}

// Body of the worker thread. It sleeps until a poll sets the event, then has DecideMaintenance
// judge the new status against the one from the wake before. The first comparison uses the status
// saved before the request was sent.
void CQRMPrinter::DoCheckFinishMaintenance()
{
    const wchar_t* name = m_strPrinterName.c_str();
    bool connectedBefore;
    QRMPrinterStatusRecord before;
    {
        std::lock_guard<std::mutex> lock(m_statusLock);
        connectedBefore = m_bMaintenanceConnectedBefore;
        before = m_maintenanceBefore;
    }
    HANDLE wake;
    {
        std::lock_guard<std::mutex> lock(m_maintenanceLock);
        // The raw handle is used outside the lock. It stays valid during the loop, because the
        // event is closed by EndMaintenanceWaiter, which this thread calls after the loop.
        wake = m_hMaintenanceEvent.get();
    }
    bool error = true;
    for (;;) {
        const DWORD waited = kv::platform::WaitForObject(wake, kMaintenanceWaitMs);
        // Reset before the status is read: a poll stores its status before it sets the event,
        // so a wake that comes after this is seen in the status read now, or wakes the next wait.
        if (!m_bClosing) ::ResetEvent(wake);
        // When the object closes, the client gets no completion. A thread waiting on the
        // initialize event is woken instead, so that it does not wait for an operation nobody will
        // finish.
        if (m_bClosing) {
            {
                std::lock_guard<std::mutex> lock(m_maintenanceLock);
                if (m_hInitializeEvent) SetEvent(m_hInitializeEvent.get());
            }
            if (!m_bInitializing) QRMKeepAwakeRelease(false);
            m_nMaintenanceId = -1;
            ZUL_LOG_W(3, L"Thread end : closing [%ls]", name);
            return;
        }
        // A time-out, and a wait that fails, ends the operation as an error without looking at the
        // status.
        if (waited != WAIT_OBJECT_0) {
            ZUL_LOG_W(1, L"Timeout : MainteID=%d [%ls]", m_nMaintenanceId.load(), name);
            error = true;
            break;
        }
        bool connected;
        QRMPrinterStatusRecord now;
        {
            std::lock_guard<std::mutex> lock(m_statusLock);
            connected = m_bConnected;
            now = m_status;
        }
        if (DecideMaintenance(connectedBefore, before, connected, now, &error)) break;
        // The status just judged becomes the earlier one for the next wake.
        connectedBefore = connected;
        before = now;
    }
    EndMaintenanceWaiter(error);
}

// Runs on the waiter thread after the loop, for success and failure alike: it disarms the event,
// tidies up the file job, frees the id and then reports the end.
void CQRMPrinter::EndMaintenanceWaiter(bool error)
{
    const wchar_t* name = m_strPrinterName.c_str();
    const int32_t id = m_nMaintenanceId.load();
    {
        std::lock_guard<std::mutex> lock(m_maintenanceLock);
        // First step, so polls that arrive during the clean-up find no event and set nothing.
        m_hMaintenanceEvent.reset();
    }
    ZUL_LOG_W(3, L"Finish : MainteID=%d, Error=%d [%ls]", id, error ? 1 : 0, name);
    // The printer-side job of a failed file job goes, and the object is free again, before the
    // client hears of the end: a client that starts the next operation from its callback finds
    // nothing of this one left.
    if (IsFileJob(id)) {
        std::lock_guard<std::mutex> fileJob(m_fileJobLock);
        if (error) {
            {
                std::lock_guard<std::mutex> permit(m_permitLock);
                // Remembered for ErrorRecovery, which asks the printer to permit the nozzle check
                // again. The inner block frees m_permitLock before the delete request goes out.
                m_bNozzleCheckToPermit = true;
            }
            MC_JobDeleteInfo info{};
            info.nDeleteType = MCJobDelete_ByName;
            CopyWide(info.wstrJobName, m_strFileJobName.c_str());
            CMCVariant in, out;
            in.SetData(MCTag_MC_JobDeleteInfo, sizeof(info), 1, &info, 0);
            // Deletes by the name that was sent, so it has to come before the name is cleared. A
            // failed delete is only logged and does not change the reported result.
            const int deleted = Request(MC_REQ_JB_DELETE, in, out);
            if (deleted != MCERROR_NO_ERROR) ZUL_LOG_W(1, L"MC_REQ_JB_DELETE : %d [%ls]", deleted, name);
        }
        m_strFileJobName.clear();
        m_bFileJobWatch = false;
    }
    // Copied before the id goes back to -1: from then on another PerformMaintenance may start and
    // overwrite both members.
    const uint32_t handle = m_nRequestHandle;
    void* const target = m_pResultTarget;
    m_nMaintenanceId = -1;
    // During initialization the result goes to the thread waiting on the initialize event, and
    // MaintenanceComplete is not called. The failure flag is stored before the event is set, so
    // the woken thread reads the new value.
    if (m_bInitializing) {
        m_bFirmwareUpdateFailed = error;
        std::lock_guard<std::mutex> lock(m_maintenanceLock);
        if (m_hInitializeEvent) SetEvent(m_hInitializeEvent.get());
    } else {
        MaintenanceComplete(handle, id, error, target);
    }
}

// Does nothing unless a file job has failed since the last success here. The lock is held across
// the request, so two callers at once do not both send it.
void CQRMPrinter::ErrorRecovery()
{
    std::lock_guard<std::mutex> permit(m_permitLock);
    if (!m_bNozzleCheckToPermit) return;
    CMCVariant in, out;
    const int sent = Request(MC_REQ_ST_SET_NOZZLECHECK_PERMITTED, in, out);
    // The flag is cleared only when the printer accepts; after a failure it stays, and the next
    // call tries again.
    if (sent == MCERROR_NO_ERROR) {
        m_bNozzleCheckToPermit = false;
    } else {
        ZUL_LOG_W(1, L"MC_REQ_ST_SET_NOZZLECHECK_PERMITTED : %d [%ls]", sent, m_strPrinterName.c_str());
    }
}
