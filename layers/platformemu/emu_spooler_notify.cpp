// The emulated spooler's change notifications: a watch of a queue is an event this module owns,
// set on every change of the queue's jobs or printer that its filter names; with job fields
// asked for, the next call hands over each changed job's status, document and size.
#include "layers/platformemu/emu_spooler.h"

#include "layers/platformemu/emu_spooler_state.h"

#include "platform/handles.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <vector>

namespace kvpe {

namespace {

// A copy of the job's fields as they stood at the change, so the next call can still report a job
// that has left the queue since.
struct JobSnapshot {
    DWORD id = 0;
    DWORD status = 0;
    DWORD totalBytes = 0;
    std::wstring document;
};

// changes gathers flag bits and items keeps at most one snapshot per job id; both build up until
// the next call takes them. Without jobFields, items stays empty.
struct Watch {
    kv::platform::UniqueHandle event;  // the watch's handle, as the caller knows it
    std::wstring printer;
    DWORD filter = 0;
    bool jobFields = false;
    DWORD changes = 0;
    std::vector<JobSnapshot> items;
};

// Keyed by the value of each watch's own event handle, which is what the caller waits on and
// passes back. Use it under g_lock.
std::map<HANDLE, Watch>& Watches()
{
    static auto* map = new std::map<HANDLE, Watch>();
    return *map;
}

}  // namespace

// Takes g_lock itself, and std::mutex is not recursive, so a caller must not hold it.
void NotifyJob(const SharedJob& job, DWORD changes, bool removed)
{
    std::lock_guard<std::mutex> lock(g_lock);
    for (auto& entry : Watches()) {
        Watch& w = entry.second;
        if (!SameName(w.printer, job.job.printer) || (w.filter & changes) == 0) continue;
        // Bits outside the filter are dropped: with filter 0x100 and changes 0x300, only 0x100 is
        // added.
        w.changes |= changes & w.filter;
        if (w.jobFields) {
            // The deleted bit goes into the snapshot alone; the job passed in is not altered.
            JobSnapshot snap{job.job.id, removed ? (job.job.status | JOB_STATUS_DELETED) : job.job.status,
                             job.job.totalBytes, job.job.document};
            // A job that changes several times between two calls keeps one entry with its latest
            // values, at its first place in the list.
            auto same = std::find_if(w.items.begin(), w.items.end(), [&](const JobSnapshot& s) { return s.id == snap.id; });
            if (same != w.items.end()) {
                *same = snap;
            } else {
                w.items.push_back(snap);
            }
        }
        SetEvent(w.event.get());
    }
}

void NotifyPrinter(const WCHAR* printer, DWORD changes)
{
    std::lock_guard<std::mutex> lock(g_lock);
    for (auto& entry : Watches()) {
        Watch& w = entry.second;
        // SameName is false for a null name, so a null printer reaches no watch.
        if (!SameName(w.printer, printer)) continue;
        w.changes |= changes;
        SetEvent(w.event.get());
    }
}

HANDLE WINAPI EmuFindFirstPrinterChangeNotification(HANDLE printer, DWORD filter, DWORD, LPVOID notifyOptions)
{
    OpenHandle h;
    if (!FindHandle(printer, h)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_HANDLE_VALUE;
    }
    Watch w;
    // Auto-reset and initially unset: a satisfied wait clears the event, and the next change sets
    // it again.
    w.event.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    if (!w.event) return INVALID_HANDLE_VALUE;
    w.printer = h.printer;
    w.filter = filter;
    if (notifyOptions != nullptr) {
        const auto* options = static_cast<const PRINTER_NOTIFY_OPTIONS*>(notifyOptions);
        for (DWORD i = 0; i < options->Count; ++i) {
            // Asking for the job type is enough; the list of single fields is not read, and the
            // next call delivers its fixed three.
            if (options->pTypes[i].Type == JOB_NOTIFY_TYPE) w.jobFields = true;
        }
    }
    std::lock_guard<std::mutex> lock(g_lock);
    // The value is read before the move, since w no longer owns the event afterwards.
    const HANDLE handle = w.event.get();
    Watches()[handle] = std::move(w);
    return handle;
}

BOOL WINAPI EmuFindNextPrinterChangeNotification(HANDLE change, PDWORD changes, LPVOID, LPVOID* notifyInfo)
{
    std::vector<JobSnapshot> items;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        const auto found = Watches().find(change);
        if (found == Watches().end()) return Fail(ERROR_INVALID_HANDLE);
        if (changes) *changes = found->second.changes;
        found->second.changes = 0;
        // Cleared under the same lock as the flags: a change arriving at the same time is either
        // in this answer or sets the event again afterwards.
        ResetEvent(found->second.event.get());  // re-armed, as the system's
        // The swap empties the watch's list and lets the block below be built without the lock.
        items.swap(found->second.items);
    }
    if (notifyInfo == nullptr) return TRUE;
    *notifyInfo = nullptr;
    const size_t records = items.size() * 3;
    // One block holds the header, three records per job, then the texts. Documents "a" and "bc"
    // need 6 records and (2 + 3) * sizeof(WCHAR) bytes of text. With no jobs, room for one record
    // remains, as the structure declares it.
    size_t bytes = offsetof(PRINTER_NOTIFY_INFO, aData) + (records ? records : 1) * sizeof(PRINTER_NOTIFY_INFO_DATA);
    for (const auto& item : items) bytes += (item.document.size() + 1) * sizeof(WCHAR);
    auto* info = static_cast<PPRINTER_NOTIFY_INFO>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, bytes));
    if (info == nullptr) return Fail(ERROR_NOT_ENOUGH_MEMORY);
    info->Version = 2;
    info->Count = static_cast<DWORD>(records);
    // This offset must match the size computed above, or texts would overlap the records or run
    // past the block.
    auto* text = reinterpret_cast<WCHAR*>(reinterpret_cast<BYTE*>(info) + offsetof(PRINTER_NOTIFY_INFO, aData) +
                                          (records ? records : 1) * sizeof(PRINTER_NOTIFY_INFO_DATA));
    DWORD n = 0;
    for (const auto& item : items) {
        PRINTER_NOTIFY_INFO_DATA* d = &info->aData[n];
        d[0].Type = d[1].Type = d[2].Type = JOB_NOTIFY_TYPE;
        d[0].Id = d[1].Id = d[2].Id = item.id;
        d[0].Field = JOB_NOTIFY_FIELD_STATUS;
        d[0].NotifyData.adwData[0] = item.status;
        d[1].Field = JOB_NOTIFY_FIELD_DOCUMENT;
        std::memcpy(text, item.document.c_str(), (item.document.size() + 1) * sizeof(WCHAR));
        // Counted in bytes with the terminator: 6 for "bc".
        d[1].NotifyData.Data.cbBuf = static_cast<DWORD>((item.document.size() + 1) * sizeof(WCHAR));
        d[1].NotifyData.Data.pBuf = text;
        text += item.document.size() + 1;
        d[2].Field = JOB_NOTIFY_FIELD_TOTAL_BYTES;
        d[2].NotifyData.adwData[0] = item.totalBytes;
        n += 3;
    }
    *notifyInfo = info;
    return TRUE;
}

BOOL WINAPI EmuFindClosePrinterChangeNotification(HANDLE change)
{
    std::lock_guard<std::mutex> lock(g_lock);
    const auto found = Watches().find(change);
    if (found == Watches().end()) return Fail(ERROR_INVALID_HANDLE);
    Watches().erase(found);  // closes the watch's event
    return TRUE;
}

BOOL WINAPI EmuFreePrinterNotifyInfo(PPRINTER_NOTIFY_INFO info)
{
    // The texts lie inside the block, so one HeapFree releases everything; the heap must be the
    // one the next call allocates from.
    if (info == nullptr) return TRUE;
    return HeapFree(GetProcessHeap(), 0, info);
}

}  // namespace kvpe
