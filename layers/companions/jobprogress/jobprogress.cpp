// Stand-in of the job-progress module (named by the driver, "qyipgi10.dll" by default): the jobs
// of one printer as a test scripts them, answered through the module's ordinals; every call but
// the polling ones recorded. See jobprogress_control.h.
#include "layers/companions/jobprogress/jobprogress_control.h"

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace {

// Plays a scripted printer queue: the KvJobProgress functions fill and steer it, and the QYMA
// functions answer a polling client from the same globals. Each exported function holds g_lock for
// its whole run, and the helpers Record and Find rely on that, since they take no lock themselves.
// Jobs are reported in the order added. A job leaves the queue only through QYMA_TestJob, which
// moves it to g_last, where its data can still be read.
std::mutex g_lock;
std::deque<KvJobProgressJob> g_jobs;
KvJobProgressJob g_last{};
bool g_hasLast = false;
int g_repeat = 0;
bool g_refuseOpen = false;
std::string g_log;
std::map<DWORD, int> g_reads;
// Only the address matters: it is the one handle value given out, and the other QYMA calls compare
// against it.
int g_handleToken = 0;

// A line is cut at 159 characters plus the terminator; the newline is added afterwards, so even a
// cut entry stays on its own line.
void Record(const char* format, ...) {
    char line[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    g_log += line;
    g_log += '\n';
}

// Under the lock: the running job of that id, else the last ended one while it is repeated.
KvJobProgressJob* Find(DWORD id, bool withLast) {
    // Ids are not checked for duplicates, so the earliest added job with this id wins.
    for (auto& job : g_jobs)
        if (job.moduleJobId == id) return &job;
    // This tests g_hasLast, not g_repeat, so the ended job stays readable until another one ends
    // or a reset, even with no repeats left.
    if (withLast && g_hasLast && g_last.moduleJobId == id) return &g_last;
    return nullptr;
}

// Copies the smaller of the two sizes and still succeeds: 8 bytes of data with room for 4 copies 4
// and sets got to 4. Only a null buffer fails.
bool Give(void* buffer, DWORD size, DWORD* got, const void* data, DWORD bytes) {
    if (buffer == nullptr) return false;
    const DWORD n = bytes < size ? bytes : size;
    std::memcpy(buffer, data, n);
    if (got != nullptr) *got = n;
    return true;
}

bool GiveText(void* buffer, DWORD size, DWORD* got, const wchar_t* text) {
    // The length is in bytes and includes the terminator, so "A4" counts as 6 bytes.
    return Give(buffer, size, got, text, static_cast<DWORD>((std::wcslen(text) + 1) * sizeof(wchar_t)));
}

}  // namespace

extern "C" {

HANDLE WINAPI QYMA_Open(LPCWSTR printer, LPCWSTR port, DWORD level, DWORD size, const void* openJobId) {
    std::lock_guard<std::mutex> lock(g_lock);
    DWORD job = 0;
    // The job id is optional; without it, or with fewer than 4 bytes, the log shows job 0. Refused
    // opens are logged too.
    if (openJobId != nullptr && size >= 4) std::memcpy(&job, openJobId, 4);
    Record("Open %u %u", static_cast<unsigned>(level), static_cast<unsigned>(job));
    if (g_refuseOpen || printer == nullptr || port == nullptr) return nullptr;
    return &g_handleToken;
}

BOOL WINAPI QYMA_Close(HANDLE handle) {
    std::lock_guard<std::mutex> lock(g_lock);
    Record("Close");
    return handle == &g_handleToken;
}

BOOL WINAPI QYMA_Test(HANDLE handle) {
    std::lock_guard<std::mutex> lock(g_lock);
    if (handle != &g_handleToken) return FALSE;
    return !g_jobs.empty() || g_repeat > 0;
}

// Reports the oldest queued job without removing it. Once the queue is empty, each call uses up
// one repeat, whereas QYMA_Test only looks at the count.
DWORD WINAPI QYMA_GetCurrentJob(HANDLE handle) {
    std::lock_guard<std::mutex> lock(g_lock);
    if (handle != &g_handleToken) return 0;
    if (!g_jobs.empty()) return g_jobs.front().moduleJobId;
    if (g_repeat > 0 && g_hasLast) {
        --g_repeat;
        return g_last.moduleJobId;
    }
    return 0;
}

BOOL WINAPI QYMA_TestJob(HANDLE handle, DWORD id) {
    std::lock_guard<std::mutex> lock(g_lock);
    if (handle != &g_handleToken) return FALSE;
    for (auto it = g_jobs.begin(); it != g_jobs.end(); ++it) {
        if (it->moduleJobId != id) continue;
        // With passes 2 the answers are TRUE, TRUE, FALSE, so each test changes the state.
        if (it->passes > 0) {
            --it->passes;
            return TRUE;
        }
        // The copy must come before the erase, which destroys the queue's element.
        g_last = *it;
        g_hasLast = true;
        g_jobs.erase(it);
        return FALSE;
    }
    return FALSE;
}

BOOL WINAPI QYMA_SetJobInfo(HANDLE handle, DWORD id, DWORD type, const void* data) {
    std::lock_guard<std::mutex> lock(g_lock);
    DWORD value = 0;
    if (data != nullptr) std::memcpy(&value, data, 4);
    Record("SetJobInfo %u %u %#x", static_cast<unsigned>(id), static_cast<unsigned>(type), static_cast<unsigned>(value));
    // Ended jobs are left out here, so they can be read but no longer changed.
    KvJobProgressJob* job = Find(id, false);
    if (handle != &g_handleToken || job == nullptr || data == nullptr) return FALSE;
    switch (type) {
    // Writing acknowledges bits: wait 0x5 written with 0x1 leaves 0x4.
    case 203: job->wait &= ~value; break;
    case 201:
        // Other status bits survive: 0x8 becomes 0x18 when paused and 0x8 again when resumed.
        if (value == 1) job->status |= 0x10;
        if (value == 2) job->status &= ~0x10u;
        if (value == 3) job->passes = 0;  // deleted: ends at its next test
        break;
    default: break;
    }
    return TRUE;
}

BOOL WINAPI QYMA_GetJobInfo(HANDLE handle, DWORD id, DWORD type, void* buffer, DWORD size, DWORD* got) {
    std::lock_guard<std::mutex> lock(g_lock);
    // Counted before any check, so reads that fail are included.
    ++g_reads[type];
    const KvJobProgressJob* job = Find(id, true);
    if (handle != &g_handleToken || job == nullptr) return FALSE;
    switch (type) {
    case 3: return Give(buffer, size, got, &job->identId, 4);
    case 4: return job->noHost == 0 && Give(buffer, size, got, job->host, sizeof(job->host));
    case 21: return Give(buffer, size, got, job->paper, sizeof(job->paper));
    case 22: return Give(buffer, size, got, job->inkSet, sizeof(job->inkSet));
    case 23: return GiveText(buffer, size, got, job->document);
    case 24: return GiveText(buffer, size, got, job->paperSource);
    case 25: return GiveText(buffer, size, got, job->mediaType);
    case 26: return GiveText(buffer, size, got, job->paperSize);
    case 101: return Give(buffer, size, got, &job->status, 4);
    case 102: return Give(buffer, size, got, job->sheets, 8);
    case 103: return Give(buffer, size, got, job->progress, 8);
    case 104: return job->has104 != 0 && Give(buffer, size, got, &job->info104, 4);
    case 203: return Give(buffer, size, got, &job->wait, 4);
    default: return FALSE;
    }
}

// Only the handle decides the result; the job id is logged but not looked up.
BOOL WINAPI QYMA_StartProgress(HANDLE handle, DWORD id) {
    std::lock_guard<std::mutex> lock(g_lock);
    Record("StartProgress %u", static_cast<unsigned>(id));
    return handle == &g_handleToken;
}

BOOL WINAPI QYMA_EndProgress(HANDLE handle, DWORD id) {
    std::lock_guard<std::mutex> lock(g_lock);
    Record("EndProgress %u", static_cast<unsigned>(id));
    return handle == &g_handleToken;
}

void __cdecl KvJobProgressReset(void) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_jobs.clear();
    // Clearing the flag is enough to hide g_last, whose contents stay. Handles already given out
    // remain valid.
    g_hasLast = false;
    g_repeat = 0;
    g_refuseOpen = false;
    g_log.clear();
    g_reads.clear();
}

void __cdecl KvJobProgressAddJob(const KvJobProgressJob* job) {
    std::lock_guard<std::mutex> lock(g_lock);
    // Stored as a copy, so later changes to the caller's structure have no effect.
    if (job != nullptr) g_jobs.push_back(*job);
}

void __cdecl KvJobProgressSetWait(DWORD id, DWORD bits) {
    std::lock_guard<std::mutex> lock(g_lock);
    // Replaces the whole mask, unlike a type 203 write, which only clears bits. An unknown or
    // ended id is ignored.
    if (KvJobProgressJob* job = Find(id, false)) job->wait = bits;
}

void __cdecl KvJobProgressFinish(DWORD id) {
    std::lock_guard<std::mutex> lock(g_lock);
    // The job stays queued and current until the next QYMA_TestJob removes it.
    if (KvJobProgressJob* job = Find(id, false)) job->passes = 0;
}

void __cdecl KvJobProgressRefuseOpen(int refuse) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_refuseOpen = refuse != 0;
}

void __cdecl KvJobProgressRepeatLast(int times) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_repeat = times;
}

int __cdecl KvJobProgressLog(char* out, int size) {
    std::lock_guard<std::mutex> lock(g_lock);
    // Without a buffer the result includes the terminator, with one it does not: a log of "Close"
    // and its newline gives 7, then 6. The second figure is the full length even when the text was
    // cut.
    if (out == nullptr || size <= 0) return static_cast<int>(g_log.size()) + 1;
    std::snprintf(out, static_cast<size_t>(size), "%s", g_log.c_str());
    return static_cast<int>(g_log.size());
}

int __cdecl KvJobProgressReads(DWORD type) {
    std::lock_guard<std::mutex> lock(g_lock);
    // Using find keeps a query from adding an entry for a type never read.
    auto found = g_reads.find(type);
    return found == g_reads.end() ? 0 : found->second;
}

}  // extern "C"
