// Small stateless services of the print pipeline that talk to the printer and the spooler:
// the printer's job information, the spooler's job record, and the deletion of a document's
// spooler job after the hand-shake with an outside reader of the job (two named mutexes).
#pragma once

#include "station/machinecontrol/requests/MCRecords.h"

#include <windows.h>
#include <winspool.h>

#include <string>

class IMachineCtrlIF;

// The job-delete mutexes of a spooler document (created and held by a module outside the SDK).
std::wstring QRMJobDeleteMutexName(const std::wstring& documentName);
std::wstring QRMJobDeleteGetDataMutexName(const std::wstring& documentName);

class CQRMPrintHelper {
public:
    // The printer's job information for index 0 (its newest job) to 9: 0 or -202.
    static int GetJobInfo(IMachineCtrlIF* machine, int index, MC_JobInfo* out);
    // Same news: job id, state, start time, job name (exact) and picture count.
    static bool IsSameJobInfo(const MC_JobInfo& a, const MC_JobInfo& b);
    // The spooler's level-2 record of a job (numeric members only: the copy keeps no pointers).
    static bool GetSpoolJobInfo(HANDLE printer, DWORD jobId, JOB_INFO_2W* out);
};

class CQRMSpoolerUtil {
public:
    // Deletes the spooler job after the hand-shake; true when the spooler took the deletion.
    static bool DeleteJob(HANDLE printer, IMachineCtrlIF* machine, const std::wstring& documentName, DWORD jobId);
};
