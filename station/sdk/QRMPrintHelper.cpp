/*
 * Talks to the printer and the Windows spooler without keeping state of its own. Printer job
 * information is requested through the machine interface and accepted only when its type and size
 * fit. Spooler records are copied out with their pointers cleared. A spooler job is deleted after
 * waiting on a named mutex derived from the document name, so an outside reader can finish with
 * the job first.
 */
#include "station/sdk/QRMPrintHelper.h"

#include "platform/clock.h"
#include "platform/handles.h"
#include "platform/spooler.h"
#include "common/ZULLog.h"
#include "station/machinecontrol/MCErrors.h"
#include "station/machinecontrol/MCVariant.h"
#include "station/machinecontrol/controller/MachineCtrlIF.h"

#include <cstring>
#include <vector>

namespace {
// The Global prefix puts the names in the namespace shared by all sessions, so processes of
// different sessions meet on the same mutex.
constexpr const wchar_t* kMutexPrefix = L"Global\\4BC85BEC-E797-4b36-96F8-9996F94C05A5_KV470_MUTEX_JOB_DELETE_";
}

std::wstring QRMJobDeleteMutexName(const std::wstring& documentName) { return kMutexPrefix + documentName; }
// Differs from the first name only by GETDATA_ before the document name: document A gives the
// prefix followed by GETDATA_A. Both names must match the other module's character for character.
std::wstring QRMJobDeleteGetDataMutexName(const std::wstring& documentName)
{
    return std::wstring(kMutexPrefix) + L"GETDATA_" + documentName;
}

// Sends the index as one 4-byte integer and waits for the answer. Every failure, a null argument
// included, becomes -202 and leaves the output untouched.
int CQRMPrintHelper::GetJobInfo(IMachineCtrlIF* machine, int index, MC_JobInfo* out)
{
    if (machine == nullptr || out == nullptr) return -202;
    CMCVariant in, result;
    const int32_t value = index;
    in.SetData(MCTag_INT, 4, 1, &value, 0);
    const int nMCResult = machine->Request(MC_REQ_JB_GET_JOBINFO, in, result, true);
    if (nMCResult != MCERROR_NO_ERROR) {
        ZULLogCheckBailValue(__FILE__, __LINE__, "MCERROR_NO_ERROR == nMCResult", nMCResult);
        return -202;
    }
    // The tag and the size are checked before the copy, because a shorter answer would make memcpy
    // read past its end.
    if (result.GetTag() != MCTag_MC_JobInfo || result.GetData() == nullptr ||
        static_cast<size_t>(result.GetDataSize()) < sizeof(MC_JobInfo)) {
        ZULLogCheckBail(__FILE__, __LINE__, "MCTag_MC_JobInfo == oResult.GetTag()");
        return -202;
    }
    std::memcpy(out, result.GetData(), sizeof(MC_JobInfo));
    return 0;
}

// The name is compared over its whole array, so characters behind the terminator count as well.
bool CQRMPrintHelper::IsSameJobInfo(const MC_JobInfo& a, const MC_JobInfo& b)
{
    return a.usJobId == b.usJobId && a.nState == b.nState && a.tmStart == b.tmStart &&
           std::memcmp(a.wstrJobName, b.wstrJobName, sizeof(a.wstrJobName)) == 0 && a.dwPictureCount == b.dwPictureCount;
}

bool CQRMPrintHelper::GetSpoolJobInfo(HANDLE printer, DWORD jobId, JOB_INFO_2W* out)
{
    kv::platform::Spooler& spooler = kv::platform::CurrentSpooler();
    DWORD needed = 0;
    // The first call passes no buffer and only asks for the size; its failure is expected, and a
    // size still 0 means there is no record to read.
    spooler.GetJob(printer, jobId, 2, nullptr, 0, &needed);
    if (needed == 0) return false;
    std::vector<BYTE> buffer;
    try {
        buffer.resize(needed);
    } catch (const std::bad_alloc&) {
        ZULLogCheckBail(__FILE__, __LINE__, "NULL != pBuff");
        return false;
    }
    if (!spooler.GetJob(printer, jobId, 2, buffer.data(), needed, &needed)) {
        ZULLogCheckBail(__FILE__, __LINE__, "FALSE != bRet");
        return false;
    }
    // This build's own record size; the strings and pointers would point into the freed buffer.
    std::memcpy(out, buffer.data(), sizeof(JOB_INFO_2W));
    out->pPrinterName = out->pMachineName = out->pUserName = out->pDocument = out->pNotifyName = nullptr;
    out->pDatatype = out->pPrintProcessor = out->pParameters = out->pDriverName = out->pStatus = nullptr;
    out->pDevMode = nullptr;
    out->pSecurityDescriptor = nullptr;
    return true;
}

// Tries the first mutex for 5 seconds, or the GETDATA one for 60 seconds if the first does not
// exist. The spooler deletion is attempted whatever the waits gave; only its result is returned.
bool CQRMSpoolerUtil::DeleteJob(HANDLE printer, IMachineCtrlIF* machine, const std::wstring& name, DWORD jobId)
{
    const int id = static_cast<int>(jobId);
    kv::platform::UniqueHandle mutex(OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, QRMJobDeleteMutexName(name).c_str()));
    bool owned = false;
    if (mutex) {
        ZUL_LOG_W(3, L"DeleteJob OpenMutex JobID[%d] DocName[%ls]", id, name.c_str());
        const DWORD waited = kv::platform::WaitForObject(mutex.get(), 5000);
        // An abandoned mutex also belongs to this thread, so it counts as owned and must be
        // released.
        owned = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
        if (waited == WAIT_TIMEOUT) {
            ZUL_LOG_W(2, L"DeleteJob TIMEOUT JobID[%d] DocName[%ls]", id, name.c_str());
            CMCVariant none, result;
            const int reset = machine ? machine->Request(MC_REQ_OP_RESET, none, result, true) : -1;
            if (reset != MCERROR_NO_ERROR) {
                ZUL_LOG_W(1, L"MC_REQ_OP_RESET Error : %d : JobID[%d] DocName[%ls]", reset, id, name.c_str());
            } else {
                // Gives the printer time to come out of the reset before its job is deleted.
                kv::platform::SleepMs(5000);
                ZUL_LOG_W(3, L"RS & Sleep. JobID[%d] DocName[%ls]", id, name.c_str());
            }
        }
    } else {
        ZUL_LOG_W(3, L"DeleteJob (Not Exist Standard Mutex) JobID[%d] DocName[%ls]", id, name.c_str());
        mutex.reset(OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, QRMJobDeleteGetDataMutexName(name).c_str()));
        if (mutex) {
            ZUL_LOG_W(3, L"DeleteJob OpenMutex GetData JobID[%d] DocName[%ls]", id, name.c_str());
            const DWORD waited = kv::platform::WaitForObject(mutex.get(), 60000);
            owned = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
            if (waited == WAIT_TIMEOUT) ZUL_LOG_W(2, L"DeleteJob GetData TIMEOUT JobID[%d] DocName[%ls]", id, name.c_str());
            kv::platform::SleepMs(3000);
        } else {
            ZUL_LOG_W(3, L"DeleteJob (Not Exist All Mutex) JobID[%d] DocName[%ls]", id, name.c_str());
        }
    }
    const BOOL deleted = kv::platform::CurrentSpooler().SetJob(printer, jobId, 0, nullptr, JOB_CONTROL_DELETE);
    if (deleted) {
        ZUL_LOG_W(3, L"Delete Spool Job. JobID[%d] DocName[%ls] in_bJOB_CONTROL_CANCEL[%d]", id, name.c_str(), 1);
    } else {
        ZUL_LOG_W(1, L"Delete Spool Job. JobID[%d] DocName[%ls] in_bJOB_CONTROL_CANCEL[%d] GetLastErr[%lu]", id,
                  name.c_str(), 1, kv::platform::CurrentSpooler().GetLastError());
    }
    // Released only after the deletion, so the other side stays out meanwhile, and only if owned,
    // since ReleaseMutex fails for a thread that does not own the mutex.
    if (mutex && owned) ReleaseMutex(mutex.get());
    return deleted != FALSE;
}
