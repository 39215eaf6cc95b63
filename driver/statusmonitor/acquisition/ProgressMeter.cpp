/*
 * Follows print jobs through a loadable progress module and keeps the state of the current one for
 * a notice window. Callers queue jobs with AddPMJob, which starts one worker thread when none is
 * serving the list; the worker loads the module, opens it, polls the current job and posts
 * messages to the window. The window answers through the getters, ClearWaitReason and SetCommand,
 * which touch only members under m_lock, and the worker picks the answers up at its next poll.
 * Initialize has to come before the first AddPMJob, because the worker reads the names it sets
 * without the lock. CProgressInfo separately holds a copy of one job record.
 */
#include "driver/statusmonitor/acquisition/ProgressMeter.h"

#include "driver/statusmonitor/interface/PrinterDependInfoManager.h"
#include "driver/statusmonitor/utilities/DatReader.h"
#include "driver/statusmonitor/utilities/Lmw.h"
#include "driver/statusmonitor/utilities/QyOpenPrinter.h"
#include "driver/statusmonitor/utilities/StmPaths.h"
#include "driver/statusmonitor/utilities/StmTrace.h"
#include "platform/clock.h"
#include "platform/spooler.h"

#include <winspool.h>

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace {

// Holds the critical section for one scope, so early returns release it too. Most module reads are
// done before taking it, so that callers on other threads do not wait for the module.
class Locked {
public:
    explicit Locked(CStmCriticalSection& cs) : m_cs(cs) { m_cs.Lock(); }
    ~Locked() { m_cs.Unlock(); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    CStmCriticalSection& m_cs;
};

// A text of the module (at most 130 bytes read) kept in 64 characters (63 and the end).
void KeepText(WCHAR (&to)[64], const WCHAR* from) {
    // The whole target is cleared first, so a shorter text leaves nothing of the previous one and
    // the 64th character stays the terminator. Passing L"" empties the field.
    std::wmemset(to, 0, 64);
    for (size_t i = 0; i < 63 && from[i] != 0; ++i) to[i] = from[i];
}

// A text buffer of 130 bytes for the module, always ending in a terminator.
struct TextBuffer {
    // With two-byte characters 130 bytes fill text[0] to text[64]; text[65] is never offered to
    // the module and stays zero, so KeepText finds an end even in a full buffer.
    WCHAR text[66] = {};
    static constexpr DWORD kBytes = 130;
};

}  // namespace

// Reduces a set of wait reasons to the one to show now. With 0x4008 the result is 0x4000, since
// that bit stands before 0x8 in the table; once it is cleared the next call gives 0x8.
DWORD ChooseWaitReason(DWORD bits) {
    if (bits == 0) return 0;
    // Pairs in order: the first of a pair wins, then the second, before the next pair.
    static const DWORD kOrder[] = {0x1,     0x4000,  0x8000,   0x40,     0x80,  0x100, 0x20,   0x20000,
                                   0x10,    0x200,   0x8,      0x400,    0x2,   0x4,   0x2000, 0x10000,
                                   0x40000, 0x80000, 0x100000};
    for (DWORD bit : kOrder)
        if ((bits & bit) != 0) return bit;
    // Reached only when no listed bit is set. For 0x1800 the two's complement leaves 0x800.
    return bits & (~bits + 1);  // the lowest set bit
}

// Initialize returns -1 if the lock could not be set up here.
CProgressMeter::CProgressMeter() : m_strModule(kProgressModuleDefault) { m_lock.Init(); }

// The worker runs on a raw pointer to this object, so the object must not go away before the
// thread has ended.
CProgressMeter::~CProgressMeter() { Destroy(); }

// Fixes the printer, the port and the module to load. Returns 1 the first time, 0 when a printer
// or port name is already set and -1 without a lock. The module name comes from the driver's
// registry key, then from the model's VIF file, else it is the default; a found name starts at
// level 3, the default at level 1.
int CProgressMeter::Initialize(const wchar_t* printerName, const wchar_t* portName) {
    CStmTrace trace(L"CProgressMeter::Initialize");
    if (!m_lock.Initialized()) return -1;
    if (!m_strPrinter.IsEmpty() || !m_strPort.IsEmpty()) return 0;
    m_strPrinter = printerName;
    m_strPort = portName;
    CDatReader reader;
    const CStmString driver = CDatReader::GetDriverName(printerName);
    const CStmString key = CStmString(kStmDriverKeyPrefix) + driver;
    CStmString name;
    // Without a driver name the key would be the bare prefix, so the registry is passed over and
    // only the VIF file is asked.
    if (!driver.IsEmpty()) name = reader.GetPrivateRegString(printerName, key, L"ProgressDllName");
    if (name.IsEmpty()) {
        CStmString vif;
        if (reader.GetVifPathByPrinter(printerName, vif))
            name = CLmw::GetVifDriverDataStr(kDriverInfoSection, L"ProgressMeterI", vif);
    }
    if (!name.IsEmpty()) {
        m_strModule = name;
        m_nLevel = 3;
    } else {
        trace.Trace(L"I/F name not found\n");
        m_strModule = kProgressModuleDefault;
        m_nLevel = 1;
    }
    if (!driver.IsEmpty()) m_strService = reader.GetPrivateRegString(printerName, key, L"STMSRV_INTERNALNAME");
    DWORD debug = 0, size = sizeof(debug);
    // A missing value or one that is not a DWORD counts as off. When on, IsJobRemaining no longer
    // asks the spooler, and jobs stay listed even after they have left the queue.
    if (RegGetValueW(HKEY_LOCAL_MACHINE, L"Software\\Norda\\Ulvex\\Debug", L"EnableProgress", RRF_RT_REG_DWORD, nullptr,
                     &debug, &size) != ERROR_SUCCESS)
        debug = 0;
    Locked lock(m_lock);
    m_bDebugProgress = debug != 0;
    return 1;
}

// Waits for the worker and then drops its handle and id. Returns true when there is no thread or
// it has ended; false on timeout, on a failed wait, or when called by the worker, which would
// otherwise wait for itself.
bool CProgressMeter::JoinWorker(DWORD timeoutMs) {
    if (!m_hThread) return true;
    if (GetCurrentThreadId() == m_dwThreadId) return false;
    // The end time is fixed once, so wake-ups by messages do not lengthen the wait: with 5000 ms
    // and a wake-up after 2000, the next wait is 3000. INFINITE never looks at it.
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        DWORD wait = INFINITE;
        if (timeoutMs != INFINITE) {
            const ULONGLONG now = GetTickCount64();
            if (now >= deadline) return false;
            wait = static_cast<DWORD>(deadline - now);
        }
        // The worker may be sending WM_NOTIFY_JOBINIT to a window of this thread.
        const HANDLE thread = m_hThread.get();
        const DWORD rc = MsgWaitForMultipleObjects(1, &thread, FALSE, wait, QS_SENDMESSAGE);
        if (rc == WAIT_OBJECT_0) break;
        if (rc == WAIT_OBJECT_0 + 1) {
            MSG msg;
            // PeekMessageW delivers the pending sent message to its window procedure, which
            // releases a worker blocked in SendMessageW; without it both threads would wait for
            // each other. PM_NOREMOVE leaves posted messages in the queue.
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
            continue;
        }
        // A timeout goes round once more, and the deadline test above ends the wait.
        if (rc != WAIT_TIMEOUT) return false;
    }
    m_hThread.reset();
    m_dwThreadId = 0;
    return true;
}

// The abort flag is set before the wait, since the worker looks at it only between its steps; the
// call can therefore last as long as the worker's current sleep or module call.
int CProgressMeter::Destroy() {
    if (m_hThread) {
        m_bThreadAbort = true;
        JoinWorker(INFINITE);
    }
    return 1;
}

// Does not ask the worker to stop: it ends by itself once the job list has run empty, or the
// timeout passes.
bool CProgressMeter::WaitForWorker(DWORD timeoutMs) { return JoinWorker(timeoutMs); }

// Returns 0 when the identification is already listed, else 1.
int CProgressMeter::AddPMJob(DWORD identificationId, DWORD param, DWORD spoolerJobId) {
    bool start = false;
    {
        Locked lock(m_lock);
        for (const JobEntry& entry : m_JobArray)
            if (entry.dwJobId == identificationId) return 0;
        // Both tests are needed. Before a new worker's first IsJobRemaining the flag is still
        // false but the list is filled; after it has removed its last job the list is empty but
        // the flag still true, and its next check will find the new job. A second thread is
        // started in neither case.
        start = !m_bJobsRemaining && m_JobArray.empty();
        m_JobArray.push_back(JobEntry{identificationId, param, spoolerJobId});
    }
    // Called by the worker itself (disconnect recovery) the running thread takes the job.
    if (start && GetCurrentThreadId() != m_dwThreadId) {
        // An earlier worker may have counted no jobs yet still be freeing its module. It uses the
        // same members, so it must be gone before they are set for the next one.
        JoinWorker(INFINITE);
        m_dwStartWinJobID = spoolerJobId;
        m_bThreadAbort = false;
        DWORD id = 0;
        // Created suspended so that m_dwThreadId is set before the worker runs; AddPMJob and
        // JoinWorker compare against it to recognise the worker.
        m_hThread.reset(CreateThread(nullptr, 0, ThreadProc, this, CREATE_SUSPENDED, &id));
        if (m_hThread) {
            m_dwThreadId = id;
            ResumeThread(m_hThread.get());
        }
    }
    return 1;
}

// Counts the job in progress too, because the worker takes it off the list only after it has
// finished.
int CProgressMeter::GetState() {
    Locked lock(m_lock);
    return static_cast<int>(m_JobArray.size());
}

// Returns 0 and leaves out untouched until a first complete read of the job, and again after its
// end. A null out just asks whether there is a record.
int CProgressMeter::GetJobStatus(PROGRESS_JOB_INFO* out) {
    Locked lock(m_lock);
    if (!m_bJobInfoValid) return 0;
    if (out != nullptr) *out = m_JobInfo;
    return 1;
}

void CProgressMeter::CancelJob(DWORD identificationId, DWORD reason) {
    SetCommand(identificationId, QYM_COMMAND_DELETE, reason);
}

// There is a single slot: a new command replaces one the worker has not yet taken. An
// identification of 0 addresses whichever job is current.
void CProgressMeter::SetCommand(DWORD identificationId, DWORD command, DWORD param) {
    Locked lock(m_lock);
    m_command = Command{identificationId, command, param};
}

int CProgressMeter::GetWaitReason(DWORD* out) {
    Locked lock(m_lock);
    const DWORD reason = ChooseWaitReason(m_dwWaitReason);
    if (reason == 0) return 0;
    if (out != nullptr) *out = reason;
    return 1;
}

// Only changes the shared value. The worker waiting in CheckWaitReason compares it with its own
// copy about once a second, tells the module what was cleared and goes on when nothing is left.
void CProgressMeter::ClearWaitReason(DWORD bits) {
    Locked lock(m_lock);
    m_dwWaitReason &= ~bits;
}

// Kind 1 sets the notice window, kind 2 the wait reasons the worker clears without asking the
// window; other kinds are ignored.
void CProgressMeter::SetOption(int kind, uintptr_t value) {
    Locked lock(m_lock);
    if (kind == 1) m_hNoticeWnd = reinterpret_cast<HWND>(value);
    if (kind == 2) m_dwWaitClear = static_cast<DWORD>(value);
}

int CProgressMeter::GetNoticeWindow(HWND* out) {
    Locked lock(m_lock);
    if (out != nullptr) *out = m_hNoticeWnd;
    return 1;
}

DWORD CProgressMeter::GetCurrentJobId() {
    Locked lock(m_lock);
    return m_JobInfo.dwJobId;
}

// Takes the job off the list only; if the worker is already following it, that goes on until the
// module reports its end.
void CProgressMeter::RemoveJob(DWORD identificationId) {
    Locked lock(m_lock);
    auto found = std::find_if(m_JobArray.begin(), m_JobArray.end(),
                              [&](const JobEntry& e) { return e.dwJobId == identificationId; });
    if (found != m_JobArray.end()) m_JobArray.erase(found);
}

// Returns 1 even when the module gave no host data; dwResult carries the outcome of that read.
int CProgressMeter::GetJobHostInfo(PROGRESS_HOST_INFO* out) {
    if (out == nullptr) return 0;
    Locked lock(m_lock);
    std::memset(out, 0, sizeof(*out));
    std::memcpy(out->HostInfo, m_JobInfo.HostInfo, sizeof(out->HostInfo));
    out->dwResult = m_JobInfo.dwHostInfoResult;
    return 1;
}

DWORD CProgressMeter::GetGenuineJobID(DWORD identificationId) {
    Locked lock(m_lock);
    for (const JobEntry& entry : m_JobArray)
        if (entry.dwJobId == identificationId) return entry.dwGenuineJobId;
    return 0;
}

// The reverse of GetGenuineJobID. AddPMJob checks only identifications for duplicates, so with
// equal spooler ids the oldest entry answers.
DWORD CProgressMeter::GetIdentificationID(DWORD spoolerJobId) {
    Locked lock(m_lock);
    for (const JobEntry& entry : m_JobArray)
        if (entry.dwGenuineJobId == spoolerJobId) return entry.dwJobId;
    return 0;
}

DWORD WINAPI CProgressMeter::ThreadProc(void* self) {
    static_cast<CProgressMeter*>(self)->ProgressMain();
    return 0;
}

// Drops jobs that have left the spooler queue and decides whether the worker goes on. If the queue
// cannot be opened the list stays as it is. List and flag change under one lock, which AddPMJob's
// start test relies on.
bool CProgressMeter::IsJobRemaining() {
    CStmTrace trace(L"CProgressMeter::IsJobRemaining");
    Locked lock(m_lock);
    if (!m_bDebugProgress && !m_JobArray.empty()) {
        CQyOpenPrinter guard;
        HANDLE queue = nullptr;
        if (guard.QyOpenPrinter(m_strPrinter, &queue, nullptr) == 1) {
            auto& spooler = kv::platform::CurrentSpooler();
            std::vector<JobEntry> kept;
            for (const JobEntry& entry : m_JobArray) {
                BYTE one = 0;
                DWORD needed = 0;
                // One byte is too small for any job record, so a job still in the queue makes the
                // call fail with the needed size filled in. Only that size and the error matter,
                // not the data.
                const BOOL ok = spooler.GetJob(queue, entry.dwGenuineJobId, 1, &one, 1, &needed);
                const DWORD error = ok ? ERROR_SUCCESS : spooler.GetLastError();
                if (needed == 0 || error == ERROR_INVALID_PARAMETER) continue;  // left the queue
                kept.push_back(entry);
            }
            m_JobArray.swap(kept);
            guard.QyClosePrinter(queue);
        }
    }
    m_bJobsRemaining = !m_JobArray.empty();
    if (!m_bJobsRemaining) trace.Trace(L"size of m_JobArray = 0\n");
    return m_bJobsRemaining;
}

// Jobs are appended at the back, so the first entry is the oldest. The worker calls this when no
// module could be loaded.
void CProgressMeter::DeleteOldestJob() {
    CStmTrace trace(L"CProgressMeter::DeleteOldestJob");
    Locked lock(m_lock);
    if (!m_JobArray.empty()) m_JobArray.erase(m_JobArray.begin());
    m_bJobsRemaining = !m_JobArray.empty();
    trace.Trace(L"Delete Oldest Job\n");
}

// Uses the open handle and m_dwJobId, so it belongs to the worker between QYMA_Open and
// QYMA_Close. A null got is allowed.
BOOL CProgressMeter::ReadInfo(DWORD type, void* buffer, DWORD size, DWORD* got) {
    DWORD read = 0;
    const BOOL ok = m_pModule->QYMA_GetJobInfo(m_hProgMeterIF, m_dwJobId, type, buffer, size, got ? got : &read);
    if (!ok) {
        CStmTrace trace(L"CProgressMeter::ReadInfo");
        trace.Trace(L"QYMA_GetJobInfo failed : %u\n", static_cast<unsigned>(type));
    }
    return ok;
}

BOOL CProgressMeter::WriteInfo(DWORD type, DWORD value) {
    return m_pModule->QYMA_SetJobInfo(m_hProgMeterIF, m_dwJobId, type, &value);
}

// The worker's whole life: load the module, then, while jobs remain, open it for a listed job and
// follow whatever job it reports as current until QYMA_Test fails.
void CProgressMeter::ProgressMain() {
    CStmTrace trace(L"CProgressMeter::ProgressMain");
    CProgressModule module;
    m_pModule = &module;
    const wchar_t* service = m_strService.IsEmpty() ? nullptr : m_strService.c_str();
    void* instance = module.QYMA_Load(m_strModule, m_strPrinter, m_dwStartWinJobID, service);
    // A named module gets a second try at level 2. If that fails too, the default module at level
    // 1 is tried, but only on the local road.
    if (instance == nullptr && m_nLevel == 3) {
        m_nLevel = 2;
        instance = module.QYMA_Load(m_strModule, m_strPrinter, m_dwStartWinJobID, service);
    }
    if (instance == nullptr && module.GetRoad() == CProgressModule::kLocal) {
        m_strModule = kProgressModuleDefault;
        m_nLevel = 1;
        instance = module.QYMA_Load(m_strModule, m_strPrinter, m_dwStartWinJobID, service);
    }
    if (instance == nullptr) {
        DeleteOldestJob();
        m_pModule = nullptr;
        return;
    }
    while (!m_bThreadAbort && IsJobRemaining()) {
        {
            Locked lock(m_lock);
            for (const JobEntry& entry : m_JobArray) {
                // The first listed job for which the module opens decides the handle; the job
                // followed afterwards is the one QYMA_GetCurrentJob names.
                m_hProgMeterIF = module.QYMA_Open(m_strPrinter, m_strPort, static_cast<DWORD>(m_nLevel), entry.dwJobId);
                if (m_hProgMeterIF != nullptr) break;
            }
        }
        if (m_hProgMeterIF == nullptr) {
            trace.Trace(L"QYMA_Open failed\n");
        } else {
            while (!m_bThreadAbort && module.QYMA_Test(m_hProgMeterIF)) {
                m_dwJobId = module.QYMA_GetCurrentJob(m_hProgMeterIF);
                DWORD w = 0;
                if (!ReadInfo(QYM_JOBINFO_IDENTIFICATION, &w, sizeof(w))) {
                    kv::platform::SleepMs(1000);
                    continue;
                }
                if (w == m_dwLastWinJobID) {
                    // The module still reports the job that just finished: after 26 passes it
                    // is watched again.
                    if (++m_dwDisconnectRecoverCount > 25) {
                        // Runs on the worker itself, so AddPMJob only lists the job. Its param of
                        // 0 makes a record that CProgressInfo::GetProgressData hands out only when
                        // forced.
                        AddPMJob(w, 0, m_dwJobId);
                        m_dwDisconnectRecoverCount = 0;
                    }
                }
                // The module may report a job that nobody queued here; it is left alone and asked
                // about again a second later.
                bool listed = false;
                {
                    Locked lock(m_lock);
                    for (const JobEntry& entry : m_JobArray) {
                        if (entry.dwJobId != w) continue;
                        // Clearing the record keeps the texts of the previous job out of this one,
                        // and the empty document name makes ReceiveJobStatus fetch it if
                        // ReceiveJobInfo could not.
                        std::memset(&m_JobInfo, 0, sizeof(m_JobInfo));
                        m_JobInfo.dwJobId = entry.dwJobId;
                        m_JobInfo.dwParam = entry.dwParam;
                        m_JobInfo.dwGenuineJobId = entry.dwGenuineJobId;
                        listed = true;
                        break;
                    }
                }
                if (listed) {
                    SetJobHostInfo();
                    DWORD wait = 0;
                    if (ReadInfo(QYM_JOBINFO_WAITREASON, &wait, sizeof(wait)) && (wait & QYM_WAIT_REMAINPAPER) != 0) {
                        HWND notice = nullptr;
                        GetNoticeWindow(&notice);
                        // Sent, not posted, so the window has dealt with it before the job goes
                        // on. No lock is held here, as the window may call the getters while
                        // handling it.
                        if (IsWindow(notice)) SendMessageW(notice, WM_NOTIFY_JOBINIT, 0, 0);
                    }
                    // A result of 0 means the job vanished or the thread is to stop during the
                    // wait, so there is no progress to follow.
                    if (CheckWaitReason(w) == 1) ProgressMeterProc(w);
                    if (m_bThreadAbort) break;
                    NotifyReceiveStatus(w);
                    {
                        Locked lock(m_lock);
                        auto found = std::find_if(m_JobArray.begin(), m_JobArray.end(),
                                                  [&](const JobEntry& e) { return e.dwJobId == w; });
                        // Removing the job and remembering it as the last one belong together: the
                        // module may go on reporting it for some passes.
                        if (found != m_JobArray.end()) m_JobArray.erase(found);
                        m_dwLastWinJobID = w;
                    }
                    m_dwJobId = 0;
                }
                kv::platform::SleepMs(1000);
            }
            {
                // The connection is over, so its record and any command not yet taken are dropped
                // and cannot reach a job of the next connection.
                Locked lock(m_lock);
                std::memset(&m_JobInfo, 0, sizeof(m_JobInfo));
                m_bJobInfoValid = false;
                m_command = Command{};
            }
            module.QYMA_Close(m_hProgMeterIF);
            // If the list has emptied meanwhile, the open loop above does not run, and the null
            // handle is what keeps the worker from using the closed one.
            m_hProgMeterIF = nullptr;
        }
        if (m_bThreadAbort) break;
        kv::platform::SleepMs(1000);
    }
    module.QYMA_Free(instance);
    m_pModule = nullptr;
}

// Follows one job from QYMA_StartProgress to QYMA_EndProgress. The record is marked invalid at the
// end, so GetJobStatus gives 0 from then on.
void CProgressMeter::ProgressMeterProc(DWORD w) {
    m_pModule->QYMA_StartProgress(m_hProgMeterIF, m_dwJobId);
    HWND notice = nullptr;
    GetNoticeWindow(&notice);
    if (IsWindow(notice)) {
        const CPrinterDependInfoManager* tables = GetPrinterDependInfoManager(nullptr);
        if (tables != nullptr && tables->Tables().compileSw[9] == 1) PostMessageW(notice, WM_PRINT_NOTIFY, 0, 0);
    }
    ReceiveJobInfo(w);
    while (!m_bThreadAbort && m_pModule->QYMA_TestJob(m_hProgMeterIF, m_dwJobId)) {
        SetJobHostInfo();
        // Stays at 10 ms when the status could not be read or a command failed. With no command
        // pending SendJobCommand returns 1, so the usual pace is one poll a second.
        DWORD pause = 10;
        if (CheckWaitReason(w) == 1 && ReceiveJobStatus()) {
            NotifyReceiveStatus(w);
            if (SendJobCommand(w) != 0) pause = 1000;
        }
        kv::platform::SleepMs(pause);
    }
    m_pModule->QYMA_EndProgress(m_hProgMeterIF, m_dwJobId);
    Locked lock(m_lock);
    m_bJobInfoValid = false;
}

// Reads everything first and stores it under the lock afterwards. The three texts are read only if
// the paper data was, and are emptied otherwise; a failed document read keeps the earlier name.
// The record becomes valid only when document and paper both succeeded.
int CProgressMeter::ReceiveJobInfo(DWORD w) {
    TextBuffer document;
    WORD paper[3] = {};
    const bool gotDocument = ReadInfo(QYM_JOBINFO_DOCUMENT, document.text, TextBuffer::kBytes) != FALSE;
    const bool gotPaper = ReadInfo(QYM_JOBINFO_PAPER, paper, sizeof(paper)) != FALSE;
    TextBuffer source, media, size;
    if (gotPaper) {
        ReadInfo(QYM_JOBINFO_PAPERSOURCE, source.text, TextBuffer::kBytes);
        ReadInfo(QYM_JOBINFO_MEDIATYPE, media.text, TextBuffer::kBytes);
        ReadInfo(QYM_JOBINFO_PAPERSIZE, size.text, TextBuffer::kBytes);
    }
    Locked lock(m_lock);
    m_JobInfo.dwJobId = w;
    if (gotDocument) KeepText(m_JobInfo.szDocument, document.text);
    KeepText(m_JobInfo.szPaperSource, L"");
    KeepText(m_JobInfo.szMediaType, L"");
    KeepText(m_JobInfo.szPaperSize, L"");
    if (gotPaper) {
        std::memcpy(m_JobInfo.wJobPaper, paper, sizeof(paper));
        KeepText(m_JobInfo.szPaperSource, source.text);
        KeepText(m_JobInfo.szMediaType, media.text);
        KeepText(m_JobInfo.szPaperSize, size.text);
    } else {
        std::memset(m_JobInfo.wJobPaper, 0, sizeof(m_JobInfo.wJobPaper));
    }
    if (!gotDocument || !gotPaper) return 0;
    m_bJobInfoValid = true;
    return 1;
}

// Sheets, progress and job status are required: if one fails, nothing is stored and the last
// record stays. Paper, the 104 value and the document name may fail, and the name is asked for
// only while it is still empty.
int CProgressMeter::ReceiveJobStatus() {
    bool needDocument = false;
    {
        Locked lock(m_lock);
        needDocument = m_JobInfo.szDocument[0] == 0;
    }
    TextBuffer document;
    const bool gotDocument = needDocument && ReadInfo(QYM_JOBINFO_DOCUMENT, document.text, TextBuffer::kBytes);
    WORD paper[3] = {};
    DWORD sheets[2] = {}, progress[2] = {}, info104 = 0, status = 0;
    const bool gotPaper = ReadInfo(QYM_JOBINFO_PAPER, paper, sizeof(paper)) != FALSE;
    const bool gotSheets = ReadInfo(QYM_JOBINFO_SHEETS, sheets, sizeof(sheets)) != FALSE;
    const bool gotProgress = ReadInfo(QYM_JOBINFO_PROGRESS, progress, sizeof(progress)) != FALSE;
    const bool got104 = ReadInfo(QYM_JOBINFO_104, &info104, sizeof(info104)) != FALSE;
    const bool gotStatus = ReadInfo(QYM_JOBINFO_JOBSTATUS, &status, sizeof(status)) != FALSE;
    if (!gotSheets || !gotProgress || !gotStatus) return 0;
    Locked lock(m_lock);
    if (gotDocument) KeepText(m_JobInfo.szDocument, document.text);
    if (gotPaper) std::memcpy(m_JobInfo.wJobPaper, paper, sizeof(paper));
    m_JobInfo.dwJobStatus = status;
    std::memcpy(m_JobInfo.dwSheets, sheets, sizeof(sheets));
    std::memcpy(m_JobInfo.dwProgress, progress, sizeof(progress));
    // The flag tells a 104 value of 0 from one that could not be read.
    m_JobInfo.bInfo104Valid = got104 ? 1 : 0;
    m_JobInfo.dwInfo104 = got104 ? info104 : 0;
    m_bJobInfoValid = true;
    return 1;
}

// Unlike the other reads this one holds the lock during the module call. HostInfo must have room
// for the 34 bytes copied.
void CProgressMeter::SetJobHostInfo() {
    Locked lock(m_lock);
    BYTE host[34] = {};
    DWORD got = 0;
    const BOOL ok = m_pModule->QYMA_GetJobInfo(m_hProgMeterIF, m_dwJobId, QYM_JOBINFO_HOSTINFO, host, sizeof(host), &got);
    std::memcpy(m_JobInfo.HostInfo, host, sizeof(host));
    m_JobInfo.dwHostInfoResult = static_cast<DWORD>(ok);
}

// Only looks; the command stays in its slot until SendJobCommand takes it.
bool CProgressMeter::HasCommand() {
    Locked lock(m_lock);
    return m_command.command != QYM_COMMAND_NONE;
}

// Blocks the worker until the job has no wait reason left. Returns 1 to go on and 0 when the job
// has gone or the thread is to stop. A failed read counts as no reason.
int CProgressMeter::CheckWaitReason(DWORD w) {
    DWORD bits = 0;
    if (!ReadInfo(QYM_JOBINFO_WAITREASON, &bits, sizeof(bits))) bits = 0;
    if (bits == 0) {
        Locked lock(m_lock);
        m_dwWaitReason = 0;
        return 1;
    }
    // Answered at once and removed, so the window never sees this reason.
    if ((bits & QYM_WAIT_ACKNOWLEDGE) != 0) {
        WriteInfo(QYM_JOBINFO_WAITREASON, QYM_WAIT_ACKNOWLEDGE);
        bits &= ~QYM_WAIT_ACKNOWLEDGE;
    }
    DWORD clearBits = 0;
    {
        Locked lock(m_lock);
        clearBits = m_dwWaitClear;
    }
    if ((bits & clearBits) != 0) {
        WriteInfo(QYM_JOBINFO_WAITREASON, bits & clearBits);
        bits &= ~clearBits;
    }
    if ((bits & QYM_WAIT_INKSET) != 0) {
        InkSetId ids{};
        const bool ok = ReadInfo(QYM_JOBINFO_INKSET, &ids, sizeof(ids)) != FALSE;
        {
            Locked lock(m_lock);
            m_InkSetID = ok ? ids : InkSetId{};
        }
        // Without readable ids the reason is cleared at the module straight away instead of being
        // put to the window.
        if (!ok) {
            WriteInfo(QYM_JOBINFO_WAITREASON, QYM_WAIT_INKSET);
            bits &= ~QYM_WAIT_INKSET;
        }
    }
    // The record is refreshed before the window hears of the reason, so it finds current data when
    // it asks.
    if ((bits & QYM_WAIT_JOBINFO) != 0) ReceiveJobInfo(w);
    if ((bits & QYM_WAIT_MEDIA) != 0) {
        TextBuffer media;
        if (ReadInfo(QYM_JOBINFO_MEDIATYPE, media.text, TextBuffer::kBytes)) {
            Locked lock(m_lock);
            KeepText(m_JobInfo.szMediaType, media.text);
        }
    }
    if (bits != 0) {
        HWND notice = nullptr;
        {
            Locked lock(m_lock);
            // Stored before the message is posted, so GetWaitReason already has the answer when
            // the window reacts.
            m_dwWaitReason = bits;
            notice = m_hNoticeWnd;
        }
        if (IsWindow(notice)) PostMessageW(notice, WM_PROGRESSIF_WAIT, 0, static_cast<LPARAM>(w));
        while (bits != 0) {
            if (!m_pModule->QYMA_TestJob(m_hProgMeterIF, m_dwJobId) || m_bThreadAbort) {
                Locked lock(m_lock);
                m_dwWaitReason = 0;
                return 0;
            }
            kv::platform::SleepMs(1000);
            // Commands work during a wait too. After a delete, the job test at the top of the loop
            // is what ends the wait.
            if (HasCommand()) {
                SendJobCommand(w);
                continue;
            }
            DWORD now = 0;
            {
                Locked lock(m_lock);
                now = m_dwWaitReason;
            }
            if (now != bits) {
                // The window cleared some: the module hears of them, but for two reasons it
                // clears by itself.
                const DWORD cleared = bits & ~now;
                // Example: bits 0x28 and now 0x20 give cleared 0x8, which is written. 0x20 alone
                // is not written, but cleared in the same second as 0x8 it goes out as part of
                // 0x28.
                if (cleared != 0 && cleared != 0x20 && cleared != 0x20000) WriteInfo(QYM_JOBINFO_WAITREASON, cleared);
                bits = now;
            }
        }
    }
    Locked lock(m_lock);
    m_dwWaitReason = 0;
    return 1;
}

// Takes the command out of the slot under the lock, so it is tried once and not repeated after a
// failure. Returns 1 when it was accepted or there was nothing to send, 0 when a read or write
// failed or the job's state does not allow it.
int CProgressMeter::SendJobCommand(DWORD w) {
    Command command;
    {
        Locked lock(m_lock);
        command = m_command;
        m_command = Command{};
    }
    if (command.command == QYM_COMMAND_NONE) return 1;
    if (command.target != 0 && command.target != w) return 1;  // for another job: dropped
    switch (command.command) {
    case QYM_COMMAND_PAUSE: {
        DWORD status = 0;
        if (!ReadInfo(QYM_JOBINFO_JOBSTATUS, &status, sizeof(status))) return 0;
        // Status bit 0x8 ends both pause and resume with success and without writing. Bit 0x10
        // decides between them: pause is written only without it, resume only with it.
        if ((status & 0x8) != 0) return 1;
        if ((status & 0x10) != 0) return 0;
        return WriteInfo(QYM_JOBINFO_COMMAND, QYM_COMMAND_PAUSE) ? 1 : 0;
    }
    case QYM_COMMAND_RESUME: {
        DWORD status = 0;
        if (!ReadInfo(QYM_JOBINFO_JOBSTATUS, &status, sizeof(status))) return 0;
        if ((status & 0x8) != 0) return 1;
        if ((status & 0x10) != 0) return WriteInfo(QYM_JOBINFO_COMMAND, QYM_COMMAND_RESUME) ? 1 : 0;
        return 0;
    }
    case QYM_COMMAND_DELETE:
        // The reason goes first, so the module has it when the delete arrives; only the result of
        // the delete counts.
        WriteInfo(QYM_JOBINFO_DELREASON, command.param);
        return WriteInfo(QYM_JOBINFO_COMMAND, QYM_COMMAND_DELETE) ? 1 : 0;
    default: return 1;
    }
}

// Posted, so the worker does not wait for the window. The message carries just the identification;
// the data is fetched with GetJobStatus.
void CProgressMeter::NotifyReceiveStatus(DWORD w) {
    HWND notice = nullptr;
    GetNoticeWindow(&notice);
    if (IsWindow(notice)) PostMessageW(notice, WM_PROGRESSIF_STATUS, 0, static_cast<LPARAM>(w));
}

void CProgressInfo::SetProgressData(const PROGRESS_JOB_INFO& record) {
    m_record = record;
    m_bValid = true;
    m_dwOwnerFlag1 = 0;
}

// A record with dwParam 0 counts as disabled and is given only when force is exactly 1. On failure
// out is zeroed, whereas CProgressMeter::GetJobStatus leaves it as it was.
int CProgressInfo::GetProgressData(PROGRESS_JOB_INFO* out, int force) {
    CStmTrace trace(L"CProgressInfo::GetProgressData");
    if (m_bValid && (m_record.dwParam != 0 || force == 1)) {
        trace.Trace(L"JobInfo Enable: Progressmeter %s\n", m_record.dwParam != 0 ? L"Enable" : L"Disable");
        if (out != nullptr) *out = m_record;
        return 1;
    }
    trace.Trace(L"JobInfo Disable\n");
    if (out != nullptr) std::memset(out, 0, sizeof(*out));
    return 0;
}
