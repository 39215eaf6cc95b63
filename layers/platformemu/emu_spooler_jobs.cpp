// The emulated spooler's documents and jobs: a document started on a queue goes into the
// shared job table (and, unless it is a recording device context's, to the emulated printer of
// its queue as a raw job), its pages and bytes counted; jobs are listed, read, paused, resumed
// and deleted from the table, and every change is told to the change watches. A raw document
// that ends has had every byte sent to the printer: it is printed and leaves the spooler as
// Windows' does, its own calls no longer list or reach it and the watches see it deleted; the
// table keeps it, ended, for the control functions (the oldest such job gives its place when
// the table is full). A recording device context's document, which the printer takes over its
// status requests, stays listed as printed until it is deleted. With the job table's
// control functions (a test adds, changes and removes jobs as another program would).
#include "layers/platformemu/emu_spooler.h"

#include "layers/platformemu/emu_clock.h"
#include "layers/platformemu/emu_spooler_state.h"

#include "layers/printer/kv470emu_control.h"

#include <atomic>
#include <cstring>
#include <vector>

namespace kvpe {

namespace {

// Atomic because it is read and set without g_lock. It applies to the whole process, so
// SetFeedPrinter affects every queue and thread at once.
std::atomic<bool> g_feed{true};
// Set only while StartDeviceDocument is calling EmuStartDocPrinterW. Being per thread, it does not
// mark a raw document that another thread starts at the same moment.
thread_local bool g_deviceDocument = false;  // (a plain flag: no destructor)

// Packs job records of a level with their strings after them.
class JobPacker {
public:
    // The count fixes where the strings begin, so it must equal the size of the job list later
    // given to Needed and Pack.
    JobPacker(DWORD level, size_t count) : m_level(level), m_count(count) {}
    // Any level other than 1 is taken as 2, so callers must reject other levels before they build
    // a packer.
    DWORD RecordSize() const { return m_level == 1 ? sizeof(JOB_INFO_1W) : sizeof(JOB_INFO_2W); }
    // One size serves both levels: nine strings with their terminators. The three constant words
    // give 24 characters and the terminators 9, so a 3-character printer, a 4-character document
    // and "RAW" need 10 + 33 = 43 characters, or 86 bytes. A string added to Pack has to be added
    // here as well, or Pack writes past the size the caller was told.
    static DWORD TextBytes(const SharedJob& j)
    {
        // printer, machine, user, document, datatype, notify name, print processor, parameters, driver
        const size_t chars = lstrlenW(j.job.printer) + 1 + 1 + lstrlenW(L"emulated") + 1 + lstrlenW(j.job.document) +
                             1 + lstrlenW(j.job.datatype) + 1 + lstrlenW(L"emulated") + 1 + lstrlenW(L"winprint") + 1 +
                             1 + 1;
        return static_cast<DWORD>(chars * sizeof(WCHAR));
    }
    // Exact for level 2. Level 1 leaves 16 characters unused per job, since Pack writes empty
    // strings there in place of "emulated" (notify name) and "winprint".
    DWORD Needed(const std::vector<SharedJob>& jobs) const
    {
        DWORD total = static_cast<DWORD>(m_count * RecordSize());
        for (const auto& j : jobs) total += TextBytes(j);
        return total;
    }
    // The buffer must hold at least Needed() bytes, as nothing is checked here. The records form
    // an array at its start and the strings follow in one run. The string pointers lead into this
    // same buffer, so a caller that copies the records elsewhere must keep the buffer. position0
    // is the number of the queue's jobs that come before the first one packed.
    void Pack(const std::vector<SharedJob>& jobs, LPBYTE buffer, DWORD position0) const
    {
        auto* text = reinterpret_cast<WCHAR*>(buffer + m_count * RecordSize());
        // Copies a string with its terminator to the end of the text run, moves the end on, and
        // returns where the copy starts, which is what the record's field stores.
        auto put = [&](const WCHAR* s) {
            WCHAR* at = text;
            const size_t n = lstrlenW(s) + 1;
            std::memcpy(text, s, n * sizeof(WCHAR));
            text += n;
            return at;
        };
        for (size_t i = 0; i < jobs.size(); ++i) {
            const KvPeJob& j = jobs[i].job;
            SYSTEMTIME submitted{};
            FileTimeToSystemTime(&j.submitted, &submitted);
            if (m_level == 1) {
                auto& r = reinterpret_cast<JOB_INFO_1W*>(buffer)[i];
                // Fields not set below stay zero; pStatus stays null, so the state is told by the
                // Status bits alone.
                std::memset(&r, 0, sizeof(r));
                r.JobId = j.id;
                r.pPrinterName = put(j.printer);
                r.pMachineName = put(L"");
                r.pUserName = put(L"emulated");
                r.pDocument = put(j.document);
                r.pDatatype = put(j.datatype);
                r.Status = j.status;
                r.Priority = 1;
                // Positions start at 1: with position0 = 2, the first two records get 3 and 4.
                r.Position = position0 + static_cast<DWORD>(i) + 1;
                r.TotalPages = j.pages;
                r.PagesPrinted = jobs[i].pagesPrinted;
                r.Submitted = submitted;
                // No field points to these four empty strings. They stand in for the four strings
                // that only level 2 has, and fit because TextBytes counts those at their full
                // length.
                put(L"");
                put(L"");
                put(L"");
                put(L"");
            } else {
                auto& r = reinterpret_cast<JOB_INFO_2W*>(buffer)[i];
                // Leaves the pointers to a DEVMODE, a security descriptor and a status text null,
                // and the start, until and elapsed times zero.
                std::memset(&r, 0, sizeof(r));
                r.JobId = j.id;
                r.pPrinterName = put(j.printer);
                r.pMachineName = put(L"");
                r.pUserName = put(L"emulated");
                r.pDocument = put(j.document);
                r.pDatatype = put(j.datatype);
                r.pNotifyName = put(L"emulated");
                r.pPrintProcessor = put(L"winprint");
                r.pParameters = put(L"");
                r.pDriverName = put(L"");
                r.Status = j.status;
                r.Priority = 1;
                r.Position = position0 + static_cast<DWORD>(i) + 1;
                r.TotalPages = j.pages;
                r.PagesPrinted = jobs[i].pagesPrinted;
                r.Size = j.totalBytes;
                r.Submitted = submitted;
            }
        }
    }

private:
    DWORD m_level;
    size_t m_count;
};

// A place for a new job; when the table is full, the oldest job gone from the spooler gives its
// place.
SharedJob* NewJobSlot(SharedState& s)
{
    // Call with the state's mutex held. New jobs are appended and removals close the gap, so the
    // table stays in order of arrival and the first gone job found is the oldest.
    if (s.jobCount >= kMaxJobs) {
        DWORD oldest = 0;
        while (oldest < s.jobCount && s.jobs[oldest].gone == 0) ++oldest;
        if (oldest == s.jobCount) return nullptr;  // every job is still in the spooler
        // Closes the gap: with 256 jobs and the oldest gone one at index 3, the 252 after it move
        // down one place and the new job takes index 255. Pointers to table entries obtained
        // before this call may then point at a different job.
        std::memmove(&s.jobs[oldest], &s.jobs[oldest + 1], (s.jobCount - oldest - 1) * sizeof(SharedJob));
        --s.jobCount;
    }
    SharedJob& j = s.jobs[s.jobCount++];
    // The slot may still hold the data of a job that was moved or removed, so it is cleared; gone
    // must be 0 for the new job to be listed.
    std::memset(&j, 0, sizeof(j));
    return &j;
}

// A job the spooler still holds.
SharedJob* SpooledJob(SharedState& s, DWORD id)
{
    // The result points into the shared table and holds only while the caller's SharedAccess
    // lives. The spooler's own calls go through here, while the control functions search the table
    // directly and so still see gone jobs.
    SharedJob* j = FindJob(s, id);
    return j != nullptr && j->gone == 0 ? j : nullptr;
}

}  // namespace

DWORD StartDeviceDocument(HANDLE printer, DOC_INFO_1W* info)
{
    // The flag carries the distinction into EmuStartDocPrinterW, whose parameters, fixed by the
    // Windows signature, have no place for it.
    g_deviceDocument = true;
    const DWORD job = EmuStartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(info));
    // Must be cleared before returning, or the next raw document started on this thread would be
    // taken for a device document and not be fed.
    g_deviceDocument = false;
    return job;
}

void SetFeedPrinter(bool feed) { g_feed = feed; }

// Adds the job to the shared table, ties it to the handle, begins it at the emulated printer and
// then tells the watches. The shared mutex is released before g_lock is taken, so this function
// does not hold both at once. Returns the new job's number.
DWORD WINAPI EmuStartDocPrinterW(HANDLE printer, DWORD level, LPBYTE docInfo)
{
    OpenHandle h;
    if (!FindHandle(printer, h)) return Fail(ERROR_INVALID_HANDLE);
    if (level != 1 || docInfo == nullptr) return Fail(ERROR_INVALID_LEVEL);
    // A handle carries one document at a time; h.job is 0 between documents.
    if (h.job != 0) return Fail(ERROR_INVALID_PRINTER_STATE);
    const auto* info = reinterpret_cast<const DOC_INFO_1W*>(docInfo);
    SharedJob added{};
    {
        SharedAccess access;
        SharedState* s = access.state();
        SharedJob* slot = s ? NewJobSlot(*s) : nullptr;
        if (slot == nullptr) return Fail(ERROR_NOT_ENOUGH_MEMORY);
        SharedJob& j = *slot;
        // The counter lives in the shared state and is advanced under its mutex, so processes
        // sharing the folder do not draw the same number.
        j.job.id = s->nextJobId++;
        j.job.status = JOB_STATUS_SPOOLING;
        CopyText(j.job.printer, h.printer.c_str());
        CopyText(j.job.document, info->pDocName ? info->pDocName : L"");
        CopyText(j.job.datatype, info->pDatatype ? info->pDatatype : L"RAW");
        SteppedClock::Instance().WallTime(&j.job.submitted);
        // Copied because the slot may move or vanish as soon as the mutex is released.
        added = j;
    }
    // Read once, so that the note in the handle agrees with what the printer is told below;
    // EmuEndDocPrinter ends the printer's job by that note, even if feeding was switched
    // meanwhile.
    const bool feed = g_feed && !g_deviceDocument;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        // h is a copy, so the live record has to be changed for later calls on this handle to find
        // the document.
        Handles()[printer].job = added.job.id;
        Handles()[printer].feed = feed;
        Handles()[printer].device = g_deviceDocument;
    }
    // Begun under the table's job number, and before the watches are told of the job.
    if (feed) KvEmuBeginJobWithId(Narrow(h.printer).c_str(), Narrow(added.job.document).c_str(), added.job.id);
    NotifyJob(added, PRINTER_CHANGE_ADD_JOB, false);
    return added.job.id;
}

// Checks that the job is still spooled before passing on any bytes, so data for a deleted job does
// not reach the printer. A count of 0 is accepted, even with null data: nothing is fed, but the
// watches are still told.
BOOL WINAPI EmuWritePrinter(HANDLE printer, LPVOID data, DWORD count, LPDWORD written)
{
    OpenHandle h;
    if (!FindHandle(printer, h)) return Fail(ERROR_INVALID_HANDLE);
    if (h.job == 0) return Fail(ERROR_SPL_NO_STARTDOC);
    if (data == nullptr && count > 0) return Fail(ERROR_INVALID_PARAMETER);
    SharedJob changed{};
    {
        SharedAccess access;
        SharedState* s = access.state();
        SharedJob* j = s ? SpooledJob(*s, h.job) : nullptr;
        // The handle keeps its job number, so further writes fail the same way until
        // EmuEndDocPrinter clears it.
        if (j == nullptr) return Fail(ERROR_PRINT_CANCELLED);  // deleted while it was written
        j->job.totalBytes += count;
        changed = *j;
    }
    if (g_feed && count > 0) {
        KvEmuFeedJob(Narrow(h.printer).c_str(), static_cast<const uint8_t*>(data), count);
    }
    if (written) *written = count;
    NotifyJob(changed, PRINTER_CHANGE_WRITE_JOB, false);
    return TRUE;
}

BOOL WINAPI EmuEndDocPrinter(HANDLE printer)
{
    OpenHandle h;
    if (!FindHandle(printer, h)) return Fail(ERROR_INVALID_HANDLE);
    if (h.job == 0) return Fail(ERROR_SPL_NO_STARTDOC);
    {
        std::lock_guard<std::mutex> lock(g_lock);
        // Cleared before the job is looked up, so the handle can start another document even if
        // this job has been deleted. The copy in h still has the number for the steps below.
        Handles()[printer].job = 0;
    }
    SharedJob changed{};
    {
        SharedAccess access;
        SharedState* s = access.state();
        SharedJob* j = s ? SpooledJob(*s, h.job) : nullptr;
        if (j == nullptr) return TRUE;  // a user deleted it meanwhile
        j->job.ended = 1;
        // Other bits survive: a job that was spooling and paused ends as paused and printed.
        j->job.status &= ~static_cast<DWORD>(JOB_STATUS_SPOOLING);
        j->job.status |= JOB_STATUS_PRINTED;
        j->pagesPrinted = j->job.pages;
        // A gone job may be dropped by NewJobSlot when the table is full; a device document holds
        // its place until it is removed.
        j->gone = h.device ? 0 : 1;
        changed = *j;
    }
    if (h.feed) KvEmuEndJob(Narrow(h.printer).c_str());  // the printer prints it under its name
    // Sent before the deletion notice, so a watch can see the printed status first.
    NotifyJob(changed, PRINTER_CHANGE_SET_JOB, false);
    // A raw job, sent whole, is then gone (no queue here keeps its printed jobs).
    if (!h.device) NotifyJob(changed, PRINTER_CHANGE_DELETE_JOB, true);
    return TRUE;
}

BOOL WINAPI EmuStartPagePrinter(HANDLE printer)
{
    OpenHandle h;
    if (!FindHandle(printer, h)) return Fail(ERROR_INVALID_HANDLE);
    if (h.job == 0) return Fail(ERROR_SPL_NO_STARTDOC);
    SharedAccess access;
    SharedState* s = access.state();
    SharedJob* j = s ? SpooledJob(*s, h.job) : nullptr;
    if (j == nullptr) return Fail(ERROR_PRINT_CANCELLED);
    // Pages are counted as they start, while pagesPrinted stays 0 until EmuEndDocPrinter sets it
    // to this total. The watches are not told of a new page.
    ++j->job.pages;
    return TRUE;
}

// Counts nothing, as EmuStartPagePrinter has already counted the page. The table is not consulted,
// so ending a page succeeds even if the job was deleted; the next page start or write reports
// that.
BOOL WINAPI EmuEndPagePrinter(HANDLE printer)
{
    OpenHandle h;
    if (!FindHandle(printer, h)) return Fail(ERROR_INVALID_HANDLE);
    if (h.job == 0) return Fail(ERROR_SPL_NO_STARTDOC);
    return TRUE;
}

BOOL WINAPI EmuSetJobW(HANDLE printer, DWORD jobId, DWORD level, LPBYTE buffer, DWORD command)
{
    OpenHandle h;
    if (!FindHandle(printer, h)) return Fail(ERROR_INVALID_HANDLE);
    SharedJob changed{};
    bool removed = false;
    {
        SharedAccess access;
        SharedState* s = access.state();
        SharedJob* j = s ? SpooledJob(*s, jobId) : nullptr;
        // The job must also belong to the handle's queue: a valid number from another queue is
        // refused like an unknown one.
        if (j == nullptr || !SameName(h.printer, j->job.printer)) return Fail(ERROR_INVALID_PARAMETER);
        // Replaces the whole status, so bits missing from the caller's value are lost. Other
        // fields of the record are not applied.
        if (level == 1 && buffer != nullptr && command == 0) {
            j->job.status = reinterpret_cast<const JOB_INFO_1W*>(buffer)->Status;
        }
        switch (command) {
        case 0:
            break;
        case JOB_CONTROL_PAUSE:
            j->job.status |= JOB_STATUS_PAUSED;
            break;
        case JOB_CONTROL_RESUME:
            j->job.status &= ~static_cast<DWORD>(JOB_STATUS_PAUSED);
            break;
        case JOB_CONTROL_RESTART:
            j->job.status |= JOB_STATUS_RESTART;
            break;
        case JOB_CONTROL_CANCEL:
        case JOB_CONTROL_DELETE:
            removed = true;
            break;
        default:
            // Nothing has changed at this point, since the status above is written only when
            // command is 0.
            return Fail(ERROR_INVALID_PARAMETER);
        }
        // Taken before the removal below, after which j points at the next job's data.
        changed = *j;
        if (removed) {
            const size_t index = static_cast<size_t>(j - s->jobs);
            // With 5 jobs and index 1, the 3 entries after it move down; for the last job the size
            // is 0 and nothing moves.
            std::memmove(j, j + 1, (s->jobCount - index - 1) * sizeof(SharedJob));
            --s->jobCount;
        }
    }
    NotifyJob(changed, removed ? PRINTER_CHANGE_DELETE_JOB : PRINTER_CHANGE_SET_JOB, removed);
    return TRUE;
}

// All or nothing: if the buffer is too small, needed is set, returned is 0 and no record is
// written. The table can grow between a sizing call and the next, so a caller may have to ask
// again with a larger buffer.
BOOL WINAPI EmuEnumJobsW(HANDLE printer, DWORD firstJob, DWORD jobCount, DWORD level, LPBYTE buffer, DWORD size,
                         LPDWORD needed, LPDWORD returned)
{
    OpenHandle h;
    if (!FindHandle(printer, h)) return Fail(ERROR_INVALID_HANDLE);
    if (level != 1 && level != 2) return Fail(ERROR_INVALID_LEVEL);
    // Holds copies, so sizing and packing work on one unchanging list after the mutex is released.
    std::vector<SharedJob> listed;
    {
        SharedAccess access;
        SharedState* s = access.state();
        if (s == nullptr) return Fail(ERROR_NOT_ENOUGH_MEMORY);
        // Counts this queue's spooled jobs, not table slots. With four such jobs, firstJob 1 and
        // jobCount 2, those at index 1 and 2 are listed and get positions 2 and 3.
        DWORD index = 0;
        for (DWORD i = 0; i < s->jobCount; ++i) {
            if (s->jobs[i].gone != 0 || !SameName(h.printer, s->jobs[i].job.printer)) continue;
            if (index >= firstJob && listed.size() < jobCount) listed.push_back(s->jobs[i]);
            ++index;
        }
    }
    JobPacker packer(level, listed.size());
    const DWORD total = packer.Needed(listed);
    if (needed) *needed = total;
    if (returned) *returned = 0;
    if (buffer == nullptr || size < total) return Fail(ERROR_INSUFFICIENT_BUFFER);
    packer.Pack(listed, buffer, firstJob);
    if (returned) *returned = static_cast<DWORD>(listed.size());
    return TRUE;
}

BOOL WINAPI EmuGetJobW(HANDLE printer, DWORD jobId, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed)
{
    OpenHandle h;
    if (!FindHandle(printer, h)) return Fail(ERROR_INVALID_HANDLE);
    if (level != 1 && level != 2) return Fail(ERROR_INVALID_LEVEL);
    std::vector<SharedJob> one;
    // Counts the queue's spooled jobs ahead of the wanted one, so the third is packed with
    // Position 3, the same as EmuEnumJobsW gives when listing from job 0.
    DWORD position = 0;
    {
        SharedAccess access;
        SharedState* s = access.state();
        if (s == nullptr) return Fail(ERROR_NOT_ENOUGH_MEMORY);
        for (DWORD i = 0; i < s->jobCount; ++i) {
            if (s->jobs[i].gone != 0 || !SameName(h.printer, s->jobs[i].job.printer)) continue;
            if (s->jobs[i].job.id == jobId) {
                one.push_back(s->jobs[i]);
                break;
            }
            ++position;
        }
    }
    // Also reached when the job has left the spooler or belongs to another queue.
    if (one.empty()) return Fail(ERROR_INVALID_PARAMETER);
    JobPacker packer(level, 1);
    const DWORD total = packer.Needed(one);
    if (needed) *needed = total;
    if (buffer == nullptr || size < total) return Fail(ERROR_INSUFFICIENT_BUFFER);
    packer.Pack(one, buffer, position);
    return TRUE;
}

}  // namespace kvpe

using namespace kvpe;

// ---- control functions of the job table ----

namespace {
// Runs the change on the table entry under the mutex, then tells the watches with a copy that has
// the new values. It also reaches jobs already gone from the spooler.
template <class Change>
int ChangeJob(DWORD jobId, DWORD changes, Change change)
{
    SharedJob changed{};
    {
        SharedAccess access;
        SharedState* s = access.state();
        if (s == nullptr) return KVPE_NO_STATE;
        SharedJob* j = nullptr;
        for (DWORD i = 0; i < s->jobCount; ++i) {
            if (s->jobs[i].job.id == jobId) j = &s->jobs[i];
        }
        if (j == nullptr) return KVPE_NOT_FOUND;
        change(*j);
        changed = *j;
    }
    NotifyJob(changed, changes, false);
    return KVPE_OK;
}
}  // namespace

extern "C" {

// A null printer counts the jobs of all queues. Ended jobs still kept in the table are included,
// and a state that cannot be opened gives 0.
DWORD KvPeJobCount(const WCHAR* printer)
{
    SharedAccess access;
    SharedState* s = access.state();
    if (s == nullptr) return 0;
    DWORD n = 0;
    for (DWORD i = 0; i < s->jobCount; ++i) {
        if (printer == nullptr || lstrcmpiW(s->jobs[i].job.printer, printer) == 0) ++n;
    }
    return n;
}

// The index runs over the matching jobs, in order of arrival. It shifts when an earlier job is
// removed, so use KvPeFindJob to follow one job.
int KvPeGetJob(const WCHAR* printer, DWORD index, KvPeJob* out)
{
    if (out == nullptr) return KVPE_BAD_ARGUMENT;
    SharedAccess access;
    SharedState* s = access.state();
    if (s == nullptr) return KVPE_NO_STATE;
    DWORD n = 0;
    for (DWORD i = 0; i < s->jobCount; ++i) {
        if (printer != nullptr && lstrcmpiW(s->jobs[i].job.printer, printer) != 0) continue;
        if (n++ == index) {
            *out = s->jobs[i].job;
            return KVPE_OK;
        }
    }
    return KVPE_NOT_FOUND;
}

// Still finds a raw job after its document has ended, when EmuGetJobW no longer does, until it is
// removed or gives up its place.
int KvPeFindJob(DWORD jobId, KvPeJob* out)
{
    if (out == nullptr) return KVPE_BAD_ARGUMENT;
    SharedAccess access;
    SharedState* s = access.state();
    if (s == nullptr) return KVPE_NO_STATE;
    for (DWORD i = 0; i < s->jobCount; ++i) {
        if (s->jobs[i].job.id == jobId) {
            *out = s->jobs[i].job;
            return KVPE_OK;
        }
    }
    return KVPE_NOT_FOUND;
}

// The job has no printer handle behind it, so nothing is fed to the emulated printer. It stays
// spooling until another call changes it, and since it is not marked gone it keeps its place in
// the table until removed.
int KvPeAddJob(const WCHAR* printer, const WCHAR* document, DWORD totalBytes, DWORD* jobId)
{
    if (printer == nullptr || document == nullptr) return KVPE_BAD_ARGUMENT;
    SharedJob added{};
    {
        SharedAccess access;
        SharedState* s = access.state();
        if (s == nullptr) return KVPE_NO_STATE;
        SharedJob* slot = NewJobSlot(*s);
        if (slot == nullptr) return KVPE_FULL;
        SharedJob& j = *slot;
        j.job.id = s->nextJobId++;
        j.job.status = JOB_STATUS_SPOOLING;
        j.job.totalBytes = totalBytes;
        // Longer names are cut: at most 127 characters and a terminator here, 259 for the
        // document.
        lstrcpynW(j.job.printer, printer, 128);
        lstrcpynW(j.job.document, document, 260);
        lstrcpynW(j.job.datatype, L"RAW", 32);
        SteppedClock::Instance().WallTime(&j.job.submitted);
        added = j;
    }
    if (jobId) *jobId = added.job.id;
    NotifyJob(added, PRINTER_CHANGE_ADD_JOB, false);
    return KVPE_OK;
}


int KvPeSetJobStatus(DWORD jobId, DWORD status)
{
    // Replaces all status bits but leaves ended and gone alone, so setting the printed status does
    // not take the job off the spooler's list.
    return ChangeJob(jobId, PRINTER_CHANGE_SET_JOB, [&](SharedJob& j) { j.job.status = status; });
}

int KvPeSetJobTotalBytes(DWORD jobId, DWORD totalBytes)
{
    return ChangeJob(jobId, PRINTER_CHANGE_WRITE_JOB, [&](SharedJob& j) { j.job.totalBytes = totalBytes; });
}

int KvPeRemoveJob(DWORD jobId)
{
    SharedJob removed{};
    {
        SharedAccess access;
        SharedState* s = access.state();
        if (s == nullptr) return KVPE_NO_STATE;
        DWORD i = 0;
        while (i < s->jobCount && s->jobs[i].job.id != jobId) ++i;
        if (i == s->jobCount) return KVPE_NOT_FOUND;
        // Copied first, because the move below overwrites the entry and the watches need its data.
        removed = s->jobs[i];
        std::memmove(&s->jobs[i], &s->jobs[i + 1], (s->jobCount - i - 1) * sizeof(SharedJob));
        --s->jobCount;
    }
    NotifyJob(removed, PRINTER_CHANGE_DELETE_JOB, true);
    return KVPE_OK;
}

int KvPeSetFeedPrinter(BOOL feed)
{
    SetFeedPrinter(feed != FALSE);
    return KVPE_OK;
}

// The decoding of the emulated printers this module feeds (the spooler form's job bytes).
int KvPeSetJobPreview(const char* printer, const char* pathPrefix, int32_t scale)
{
    // Any nonzero result is reported as KVPE_BAD_ARGUMENT, here and in the next three functions.
    return KvEmuSetPreview(printer, pathPrefix, scale) == 0 ? KVPE_OK : KVPE_BAD_ARGUMENT;
}

int KvPeResetJobDecoding(const char* printer)
{
    return KvEmuResetDecoding(printer) == 0 ? KVPE_OK : KVPE_BAD_ARGUMENT;
}

int KvPeGetDecodedJob(const char* printer, KvEmuDecodedJob* out)
{
    return KvEmuGetDecodedJob(printer, out) == 0 ? KVPE_OK : KVPE_BAD_ARGUMENT;
}

int KvPeSetMissingNozzles(const char* printer, uint8_t colourCode, const uint16_t* nozzles, uint32_t count)
{
    return KvEmuSetMissingNozzles(printer, colourCode, nozzles, count) == 0 ? KVPE_OK : KVPE_BAD_ARGUMENT;
}

// Only sends the notice; the job table is left as it is. Unlike in KvPeJobCount, a null printer is
// refused.
int KvPeNotifyChange(const WCHAR* printer, DWORD changes)
{
    if (printer == nullptr) return KVPE_BAD_ARGUMENT;
    NotifyPrinter(printer, changes);
    return KVPE_OK;
}

}  // extern "C"
