#include "layers/platformemu/emu_spooler.h"

#include "layers/platformemu/emu_clock.h"

#include "layers/printer/kv470emu_control.h"

#include <sddl.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace kvpe {

namespace {

struct OpenHandle {
    std::wstring printer;
    DWORD job = 0;      // the document in progress
    bool feed = true;   // its bytes and its end go to the emulated printer as a raw job
    // The system's handle behind it: the caller's own value until its queue is renamed, then
    // one opened on the new name (the old one closed, so the old queue can go).
    HANDLE real = nullptr;
    DWORD access = 0;   // the access it was opened with (0: no defaults)
};

struct JobSnapshot {
    DWORD id = 0;
    DWORD status = 0;
    DWORD totalBytes = 0;
    std::wstring document;
};

struct Watch {
    HANDLE event = nullptr;
    std::wstring printer;
    DWORD filter = 0;
    bool jobFields = false;
    DWORD changes = 0;
    std::vector<JobSnapshot> items;
};

std::mutex g_lock;  // the two maps below
std::map<HANDLE, OpenHandle>& Handles()
{
    static auto* map = new std::map<HANDLE, OpenHandle>();  // kept for the life of the process
    return *map;
}
std::map<HANDLE, Watch>& Watches()
{
    static auto* map = new std::map<HANDLE, Watch>();
    return *map;
}
std::atomic<bool> g_feed{true};

// The scripted document sheet and the DocumentPropertiesW calls so far (under g_lock).
struct DocumentSheetScript {
    LONG answer = IDCANCEL;
    short copies = 0;
    bool hideDefault = false;
    int shown = 0;
    std::vector<KvPeDocumentPropertiesCall> calls;
};
DocumentSheetScript& DocumentSheet()
{
    static auto* script = new DocumentSheetScript();  // kept for the life of the process
    return *script;
}
bool HideDefaultDevMode()
{
    std::lock_guard<std::mutex> lock(g_lock);
    return DocumentSheet().hideDefault;
}
thread_local bool g_deviceDocument = false;  // (a plain flag: no destructor)

bool SameName(const std::wstring& a, const WCHAR* b) { return b != nullptr && lstrcmpiW(a.c_str(), b) == 0; }

template <size_t N>
void CopyText(WCHAR (&to)[N], const WCHAR* from)
{
    lstrcpynW(to, from ? from : L"", static_cast<int>(N));
}

std::string Narrow(const std::wstring& text)
{
    std::string out;
    const int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return out;
    out.resize(static_cast<size_t>(n));
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, &out[0], n, nullptr, nullptr);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

// System handles whose values are callers' handles now served by another system handle: a
// fresh open that hands such a value out again is kept here (open, unused) until the caller's
// handle is closed, so the two never meet.
std::vector<HANDLE>& Parked()
{
    static auto* list = new std::vector<HANDLE>();
    return *list;
}

// The system's handle behind a caller's (the caller's own when none other); under g_lock.
HANDLE RealLocked(HANDLE printer)
{
    const auto found = Handles().find(printer);
    return found != Handles().end() && found->second.real != nullptr ? found->second.real : printer;
}

HANDLE Real(HANDLE printer)
{
    std::lock_guard<std::mutex> lock(g_lock);
    return RealLocked(printer);
}

// Whether a caller's handle of that value is served by another system handle; under g_lock.
bool FollowedLocked(HANDLE value)
{
    const auto found = Handles().find(value);
    return found != Handles().end() && found->second.real != nullptr;
}

// Opens a system handle whose value no caller's followed handle bears; under g_lock. (An entry
// of the value that is not followed is one closed past this form, by the system's
// ClosePrinter: the system hands out only free values, so it is replaced.)
HANDLE OpenUnheldLocked(LPWSTR name, LPPRINTER_DEFAULTSW defaults)
{
    for (int attempt = 0; attempt < 64; ++attempt) {
        HANDLE opened = nullptr;
        if (!::OpenPrinterW(name, &opened, defaults)) return nullptr;
        if (!FollowedLocked(opened)) return opened;
        Parked().push_back(opened);
    }
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
}

// Closes parked handles no followed handle stands on any more; under g_lock.
void ReleaseParkedLocked()
{
    auto& parked = Parked();
    for (size_t i = 0; i < parked.size();) {
        if (!FollowedLocked(parked[i])) {
            ::ClosePrinter(parked[i]);
            parked.erase(parked.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

bool FindHandle(HANDLE printer, OpenHandle& out)
{
    std::lock_guard<std::mutex> lock(g_lock);
    const auto found = Handles().find(printer);
    if (found == Handles().end()) return false;
    out = found->second;
    return true;
}

SharedJob* FindJob(SharedState& s, DWORD id)
{
    for (DWORD i = 0; i < s.jobCount; ++i) {
        if (s.jobs[i].job.id == id) return &s.jobs[i];
    }
    return nullptr;
}

BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

// Failures a test chose, by call name (lower case), and the calls so far; per process.
struct Injection {
    DWORD error = 0;
    DWORD count = 0;  // 0: every call until cleared
    DWORD skip = 0;   // calls that pass before the first failure
};
std::mutex g_injectLock;
std::map<std::wstring, Injection>& Injections()
{
    static auto* map = new std::map<std::wstring, Injection>();
    return *map;
}
std::map<std::wstring, DWORD>& CallCounts()
{
    static auto* map = new std::map<std::wstring, DWORD>();
    return *map;
}

std::wstring CallKey(const WCHAR* call)
{
    std::wstring key = call ? call : L"";
    if (!key.empty()) CharLowerBuffW(&key[0], static_cast<DWORD>(key.size()));
    return key;
}

// Counts the call; true (with the last error set) when the test made it fail.
bool Injected(const WCHAR* call)
{
    const std::wstring key = CallKey(call);
    std::lock_guard<std::mutex> lock(g_injectLock);
    ++CallCounts()[key];
    const auto found = Injections().find(key);
    if (found == Injections().end()) return false;
    if (found->second.skip > 0) {
        --found->second.skip;
        return false;
    }
    const DWORD error = found->second.error;
    if (found->second.count > 0 && --found->second.count == 0) Injections().erase(found);
    SetLastError(error);
    return true;
}

// Packs job records of a level with their strings after them.
class JobPacker {
public:
    JobPacker(DWORD level, size_t count) : m_level(level), m_count(count) {}
    DWORD RecordSize() const { return m_level == 1 ? sizeof(JOB_INFO_1W) : sizeof(JOB_INFO_2W); }
    static DWORD TextBytes(const SharedJob& j)
    {
        // printer, machine, user, document, datatype, notify name, print processor, parameters, driver
        const size_t chars = lstrlenW(j.job.printer) + 1 + 1 + lstrlenW(L"emulated") + 1 + lstrlenW(j.job.document) +
                             1 + lstrlenW(j.job.datatype) + 1 + lstrlenW(L"emulated") + 1 + lstrlenW(L"winprint") + 1 +
                             1 + 1;
        return static_cast<DWORD>(chars * sizeof(WCHAR));
    }
    DWORD Needed(const std::vector<SharedJob>& jobs) const
    {
        DWORD total = static_cast<DWORD>(m_count * RecordSize());
        for (const auto& j : jobs) total += TextBytes(j);
        return total;
    }
    void Pack(const std::vector<SharedJob>& jobs, LPBYTE buffer, DWORD position0) const
    {
        auto* text = reinterpret_cast<WCHAR*>(buffer + m_count * RecordSize());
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
                std::memset(&r, 0, sizeof(r));
                r.JobId = j.id;
                r.pPrinterName = put(j.printer);
                r.pMachineName = put(L"");
                r.pUserName = put(L"emulated");
                r.pDocument = put(j.document);
                r.pDatatype = put(j.datatype);
                r.Status = j.status;
                r.Priority = 1;
                r.Position = position0 + static_cast<DWORD>(i) + 1;
                r.TotalPages = j.pages;
                r.PagesPrinted = jobs[i].pagesPrinted;
                r.Submitted = submitted;
                put(L"");
                put(L"");
                put(L"");
                put(L"");
            } else {
                auto& r = reinterpret_cast<JOB_INFO_2W*>(buffer)[i];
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

}  // namespace

DWORD StartDeviceDocument(HANDLE printer, DOC_INFO_1W* info)
{
    g_deviceDocument = true;
    const DWORD job = EmuStartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(info));
    g_deviceDocument = false;
    return job;
}

void SetFeedPrinter(bool feed) { g_feed = feed; }

void NotifyJob(const SharedJob& job, DWORD changes, bool removed)
{
    std::lock_guard<std::mutex> lock(g_lock);
    for (auto& entry : Watches()) {
        Watch& w = entry.second;
        if (!SameName(w.printer, job.job.printer) || (w.filter & changes) == 0) continue;
        w.changes |= changes & w.filter;
        if (w.jobFields) {
            JobSnapshot snap{job.job.id, removed ? (job.job.status | JOB_STATUS_DELETED) : job.job.status,
                             job.job.totalBytes, job.job.document};
            auto same = std::find_if(w.items.begin(), w.items.end(), [&](const JobSnapshot& s) { return s.id == snap.id; });
            if (same != w.items.end()) {
                *same = snap;
            } else {
                w.items.push_back(snap);
            }
        }
        SetEvent(w.event);
    }
}

void NotifyPrinter(const WCHAR* printer, DWORD changes)
{
    std::lock_guard<std::mutex> lock(g_lock);
    for (auto& entry : Watches()) {
        Watch& w = entry.second;
        if (!SameName(w.printer, printer)) continue;
        w.changes |= changes;
        SetEvent(w.event);
    }
}

BOOL WINAPI EmuOpenPrinterW(LPWSTR name, LPHANDLE printer, LPPRINTER_DEFAULTSW defaults)
{
    // The port monitor (",XcvMonitor Local Port") and the server (",") open apart from queues.
    if (name != nullptr && name[0] == L',' && Injected(L"OpenPortMonitor")) return FALSE;
    // A user without the right to administer the queue.
    if (name != nullptr && name[0] != L',' && defaults != nullptr &&
        (defaults->DesiredAccess & PRINTER_ACCESS_ADMINISTER) != 0 && Injected(L"OpenPrinterAdminister"))
        return FALSE;
    // A queue that cannot be opened (gone, or refused to this user).
    if (name != nullptr && name[0] != L',' && Injected(L"OpenPrinter")) return FALSE;
    std::lock_guard<std::mutex> lock(g_lock);
    const HANDLE opened = OpenUnheldLocked(name, defaults);
    if (opened == nullptr) return FALSE;
    *printer = opened;
    OpenHandle h;
    h.printer = name ? name : L"";
    h.access = defaults ? defaults->DesiredAccess : 0;
    Handles()[opened] = h;
    return TRUE;
}

BOOL WINAPI EmuClosePrinter(HANDLE printer)
{
    std::lock_guard<std::mutex> lock(g_lock);
    const HANDLE real = RealLocked(printer);
    Handles().erase(printer);
    const BOOL closed = ::ClosePrinter(real);
    const DWORD error = GetLastError();
    ReleaseParkedLocked();
    SetLastError(error);
    return closed;
}

DWORD WINAPI EmuStartDocPrinterW(HANDLE printer, DWORD level, LPBYTE docInfo)
{
    OpenHandle h;
    if (!FindHandle(printer, h)) return Fail(ERROR_INVALID_HANDLE);
    if (level != 1 || docInfo == nullptr) return Fail(ERROR_INVALID_LEVEL);
    if (h.job != 0) return Fail(ERROR_INVALID_PRINTER_STATE);
    const auto* info = reinterpret_cast<const DOC_INFO_1W*>(docInfo);
    SharedJob added{};
    {
        SharedAccess access;
        SharedState* s = access.state();
        if (s == nullptr) return Fail(ERROR_NOT_ENOUGH_MEMORY);
        if (s->jobCount >= kMaxJobs) return Fail(ERROR_NOT_ENOUGH_MEMORY);
        SharedJob& j = s->jobs[s->jobCount++];
        std::memset(&j, 0, sizeof(j));
        j.job.id = s->nextJobId++;
        j.job.status = JOB_STATUS_SPOOLING;
        CopyText(j.job.printer, h.printer.c_str());
        CopyText(j.job.document, info->pDocName ? info->pDocName : L"");
        CopyText(j.job.datatype, info->pDatatype ? info->pDatatype : L"RAW");
        SteppedClock::Instance().WallTime(&j.job.submitted);
        added = j;
    }
    const bool feed = g_feed && !g_deviceDocument;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        Handles()[printer].job = added.job.id;
        Handles()[printer].feed = feed;
    }
    if (feed) KvEmuBeginJobWithId(Narrow(h.printer).c_str(), Narrow(added.job.document).c_str(), added.job.id);
    NotifyJob(added, PRINTER_CHANGE_ADD_JOB, false);
    return added.job.id;
}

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
        SharedJob* j = s ? FindJob(*s, h.job) : nullptr;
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
        Handles()[printer].job = 0;
    }
    SharedJob changed{};
    {
        SharedAccess access;
        SharedState* s = access.state();
        SharedJob* j = s ? FindJob(*s, h.job) : nullptr;
        if (j == nullptr) return TRUE;  // a user deleted it meanwhile
        j->job.ended = 1;
        j->job.status &= ~static_cast<DWORD>(JOB_STATUS_SPOOLING);
        j->job.status |= JOB_STATUS_PRINTED;
        j->pagesPrinted = j->job.pages;
        changed = *j;
    }
    if (h.feed) KvEmuEndJob(Narrow(h.printer).c_str());  // the printer prints it under its name
    NotifyJob(changed, PRINTER_CHANGE_SET_JOB, false);
    return TRUE;
}

BOOL WINAPI EmuStartPagePrinter(HANDLE printer)
{
    OpenHandle h;
    if (!FindHandle(printer, h)) return Fail(ERROR_INVALID_HANDLE);
    if (h.job == 0) return Fail(ERROR_SPL_NO_STARTDOC);
    SharedAccess access;
    SharedState* s = access.state();
    SharedJob* j = s ? FindJob(*s, h.job) : nullptr;
    if (j == nullptr) return Fail(ERROR_PRINT_CANCELLED);
    ++j->job.pages;
    return TRUE;
}

BOOL WINAPI EmuEndPagePrinter(HANDLE printer)
{
    OpenHandle h;
    if (!FindHandle(printer, h)) return Fail(ERROR_INVALID_HANDLE);
    if (h.job == 0) return Fail(ERROR_SPL_NO_STARTDOC);
    return TRUE;
}

// ---- what Wine's spooler lacks: level-3 descriptors, renaming a queue ----

// Descriptors set through level 3, by queue name (lower case), self-relative; per process.
std::map<std::wstring, std::vector<BYTE>>& Descriptors()
{
    static auto* map = new std::map<std::wstring, std::vector<BYTE>>();
    return *map;
}

std::wstring Key(const std::wstring& name)
{
    std::wstring key = name;
    CharLowerBuffW(&key[0], static_cast<DWORD>(key.size()));
    return key;
}

// A queue's descriptor as a fresh queue has it: administrators and the system own and manage
// it, everyone prints.
std::vector<BYTE> DefaultDescriptor()
{
    PSECURITY_DESCRIPTOR made = nullptr;
    ULONG length = 0;
    std::vector<BYTE> out;
    if (ConvertStringSecurityDescriptorToSecurityDescriptorW(
            L"O:BAG:SYD:(A;;0x000F000C;;;BA)(A;;0x000F000C;;;SY)(A;;0x00020008;;;WD)", SDDL_REVISION_1, &made, &length)) {
        out.assign(static_cast<BYTE*>(made), static_cast<BYTE*>(made) + length);
        LocalFree(made);
    }
    return out;
}

std::vector<BYTE> DescriptorOf(const std::wstring& printer)
{
    std::lock_guard<std::mutex> lock(g_lock);
    const auto found = Descriptors().find(Key(printer));
    if (found != Descriptors().end()) return found->second;
    return DefaultDescriptor();
}

BOOL GetLevel3(HANDLE printer, LPBYTE buffer, DWORD size, LPDWORD needed)
{
    OpenHandle h;
    if (!FindHandle(printer, h)) return Fail(ERROR_INVALID_HANDLE);
    const std::vector<BYTE> descriptor = DescriptorOf(h.printer);
    if (descriptor.empty()) return Fail(ERROR_NOT_ENOUGH_MEMORY);
    const DWORD total = static_cast<DWORD>(sizeof(PRINTER_INFO_3) + descriptor.size());
    if (needed) *needed = total;
    if (buffer == nullptr || size < total) return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(buffer + sizeof(PRINTER_INFO_3), descriptor.data(), descriptor.size());
    reinterpret_cast<PRINTER_INFO_3*>(buffer)->pSecurityDescriptor = buffer + sizeof(PRINTER_INFO_3);
    return TRUE;
}

BOOL SetLevel3(HANDLE printer, LPBYTE buffer)
{
    OpenHandle h;
    if (!FindHandle(printer, h)) return Fail(ERROR_INVALID_HANDLE);
    if (buffer == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    PSECURITY_DESCRIPTOR descriptor = reinterpret_cast<PRINTER_INFO_3*>(buffer)->pSecurityDescriptor;
    if (descriptor == nullptr || !IsValidSecurityDescriptor(descriptor)) return Fail(ERROR_INVALID_SECURITY_DESCR);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (!GetSecurityDescriptorControl(descriptor, &control, &revision)) return FALSE;
    std::vector<BYTE> stored;
    if (control & SE_SELF_RELATIVE) {
        const DWORD length = GetSecurityDescriptorLength(descriptor);
        stored.assign(static_cast<BYTE*>(descriptor), static_cast<BYTE*>(descriptor) + length);
    } else {
        DWORD length = 0;
        MakeSelfRelativeSD(descriptor, nullptr, &length);
        stored.assign(length, 0);
        if (length == 0 || !MakeSelfRelativeSD(descriptor, stored.data(), &length)) return FALSE;
    }
    std::lock_guard<std::mutex> lock(g_lock);
    Descriptors()[Key(h.printer)] = std::move(stored);
    return TRUE;
}

bool QueueExists(const WCHAR* name)
{
    HANDLE probe = nullptr;
    if (!::OpenPrinterW(const_cast<LPWSTR>(name), &probe, nullptr)) return false;
    ::ClosePrinter(probe);
    return true;
}

// Copies the values of one printer-data key from one queue to another.
void CopyPrinterData(HANDLE from, HANDLE to, const WCHAR* key)
{
    DWORD needed = 0, count = 0;
    ::EnumPrinterDataExW(from, key, nullptr, 0, &needed, &count);
    if (needed == 0) return;
    std::vector<BYTE> values(needed);
    if (::EnumPrinterDataExW(from, key, values.data(), needed, &needed, &count) != ERROR_SUCCESS) return;
    const auto* value = reinterpret_cast<const PRINTER_ENUM_VALUESW*>(values.data());
    for (DWORD i = 0; i < count; ++i)
        ::SetPrinterDataExW(to, key, value[i].pValueName, value[i].dwType, value[i].pData, value[i].cbData);
}

// Whether a system handle is open on the queue being renamed (the system's handle may report
// either name by then).
bool OpenOn(HANDLE printer, const std::wstring& oldName, const WCHAR* newName)
{
    DWORD needed = 0;
    ::GetPrinterW(printer, 2, nullptr, 0, &needed);
    if (needed == 0) return false;
    std::vector<BYTE> buffer(needed);
    if (!::GetPrinterW(printer, 2, buffer.data(), needed, &needed)) return false;
    const WCHAR* name = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data())->pPrinterName;
    return SameName(oldName, name) || (name != nullptr && lstrcmpiW(name, newName) == 0);
}

// The plugged USB device of a queue follows its new name.
void MovePluggedDevice(const WCHAR* oldName, const WCHAR* newName)
{
    SharedAccess access;
    SharedState* s = access.state();
    if (s == nullptr) return;
    for (DWORD i = 0; i < s->deviceCount && i < kMaxDevices; ++i) {
        if (lstrcmpiW(s->devices[i].printerName, oldName) == 0) CopyText(s->devices[i].printerName, newName);
    }
}

// The spooler keeps the queue under its old name: the renamed queue is made anew, with the old
// one's settings, printer data and descriptor, and the old one deleted.
BOOL RenameQueue(HANDLE printer, const std::wstring& oldName, const WCHAR* newName)
{
    printer = Real(printer);
    DWORD needed = 0;
    ::GetPrinterW(printer, 2, nullptr, 0, &needed);
    if (needed == 0) return FALSE;
    std::vector<BYTE> buffer(needed);
    if (!::GetPrinterW(printer, 2, buffer.data(), needed, &needed)) return FALSE;
    PRINTER_INFO_2W info = *reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
    info.pPrinterName = const_cast<LPWSTR>(newName);
    info.pServerName = nullptr;
    info.pShareName = nullptr;
    info.pSecurityDescriptor = nullptr;
    info.pDevMode = nullptr;
    info.Status = 0;
    info.cJobs = 0;
    HANDLE renamed = ::AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    if (renamed == nullptr) return FALSE;
    for (const WCHAR* key : {L"PrinterDriverData", L"PnPData"}) CopyPrinterData(printer, renamed, key);
    {
        std::lock_guard<std::mutex> lock(g_lock);
        auto found = Descriptors().find(Key(oldName));
        if (found != Descriptors().end()) {
            Descriptors()[Key(newName)] = found->second;
            Descriptors().erase(Key(oldName));
        }
    }
    ::ClosePrinter(renamed);
    {
        // Open handles follow the queue: each is served by a handle on the new name from now
        // on, and its handle on the old queue is closed (the spooler keeps a deleted queue
        // while a handle is open on it, and its name would stay taken).
        std::lock_guard<std::mutex> lock(g_lock);
        for (auto& entry : Handles()) {
            if (!SameName(entry.second.printer, oldName.c_str())) continue;
            entry.second.printer = newName;
            // Only a handle still open on the old queue follows (an entry of a handle closed
            // past this form may name a value the system gave to another open since).
            const HANDLE current = entry.second.real != nullptr ? entry.second.real : entry.first;
            if (entry.second.real == nullptr && !OpenOn(current, oldName, newName)) continue;
            PRINTER_DEFAULTSW defaults{nullptr, nullptr, entry.second.access};
            const HANDLE moved = OpenUnheldLocked(const_cast<LPWSTR>(newName), entry.second.access ? &defaults : nullptr);
            if (moved == nullptr) continue;  // it stays on the old queue
            Handles().erase(moved);  // an entry of a handle closed past this form, if any
            const HANDLE before = entry.second.real != nullptr ? entry.second.real : entry.first;
            entry.second.real = moved;
            ::ClosePrinter(before);
        }
    }
    HANDLE old = nullptr;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (::OpenPrinterW(const_cast<LPWSTR>(oldName.c_str()), &old, &all)) {
        ::DeletePrinter(old);
        ::ClosePrinter(old);
    }
    // The emulated printer behind the queue, and its USB device, go with it.
    KvEmuMovePrinter(Narrow(oldName).c_str(), Narrow(newName).c_str());
    MovePluggedDevice(oldName.c_str(), newName);
    return TRUE;
}

BOOL WINAPI EmuGetPrinterW(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed)
{
    if (level == 3) {
        if (::GetPrinterW(Real(printer), level, buffer, size, needed)) return TRUE;
        if (GetLastError() != ERROR_INVALID_LEVEL) return FALSE;
        return GetLevel3(printer, buffer, size, needed);
    }
    if (!::GetPrinterW(Real(printer), level, buffer, size, needed)) return FALSE;
    OpenHandle h;
    if (level == 2 && buffer != nullptr && FindHandle(printer, h)) {
        // The job count is the job table's: the system spooler holds none of these jobs.
        auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer);
        info->cJobs = KvPeJobCount(h.printer.c_str());
        if (HideDefaultDevMode()) info->pDevMode = nullptr;
    }
    return TRUE;
}

namespace {

// The emulated driver's DEVMODE: the public part and a private part of its own.
constexpr WORD kEmuDriverExtra = 8;
constexpr char kEmuDriverMark[kEmuDriverExtra] = {'K', 'V', 'E', 'M', 'U', 'D', 'R', 'V'};

void DefaultDevMode(const std::wstring& printer, DEVMODEW* out)
{
    std::memset(out, 0, sizeof(DEVMODEW) + kEmuDriverExtra);
    lstrcpynW(out->dmDeviceName, printer.c_str(), CCHDEVICENAME);
    out->dmSpecVersion = DM_SPECVERSION;
    out->dmSize = sizeof(DEVMODEW);
    out->dmDriverExtra = kEmuDriverExtra;
    out->dmFields = DM_ORIENTATION | DM_COPIES;
    out->dmOrientation = DMORIENT_PORTRAIT;
    out->dmCopies = 1;
    std::memcpy(reinterpret_cast<BYTE*>(out) + sizeof(DEVMODEW), kEmuDriverMark, kEmuDriverExtra);
}

}  // namespace

LONG WINAPI EmuDocumentPropertiesW(HWND owner, HANDLE printer, LPWSTR device, PDEVMODEW output, PDEVMODEW input,
                                   DWORD mode)
{
    KvPeDocumentPropertiesCall call{};
    call.mode = mode;
    call.owner = owner != nullptr;
    call.input = input != nullptr && (mode & DM_IN_BUFFER) != 0;
    OpenHandle h;
    const bool known = FindHandle(printer, h);
    lstrcpynW(call.printer, known ? h.printer.c_str() : (device ? device : L""), 128);
    auto answer = [&](LONG result) {
        call.result = result;
        std::lock_guard<std::mutex> lock(g_lock);
        DocumentSheet().calls.push_back(call);
        return result;
    };
    if (!known) {
        SetLastError(ERROR_INVALID_HANDLE);
        return answer(-1);
    }
    if (Injected(L"DocumentProperties")) return answer(-1);
    const LONG size = static_cast<LONG>(sizeof(DEVMODEW) + kEmuDriverExtra);
    if (mode == 0) return answer(size);
    std::vector<BYTE> settings(static_cast<size_t>(size));
    auto* dm = reinterpret_cast<DEVMODEW*>(settings.data());
    DefaultDevMode(h.printer, dm);
    // Merged from the caller's DEVMODE: the public fields it sets, its private part when it is ours.
    if (call.input && input->dmSize >= offsetof(DEVMODEW, dmFields) + sizeof(DWORD)) {
        const size_t publicSize = std::min<size_t>(input->dmSize, sizeof(DEVMODEW));
        std::memcpy(settings.data(), input, publicSize);
        dm->dmSize = sizeof(DEVMODEW);
        dm->dmDriverExtra = kEmuDriverExtra;
        dm->dmSpecVersion = DM_SPECVERSION;
    }
    LONG result = IDOK;
    if ((mode & DM_IN_PROMPT) != 0) {
        DocumentSheetScript script;
        {
            std::lock_guard<std::mutex> lock(g_lock);
            script = DocumentSheet();
            ++DocumentSheet().shown;
        }
        result = script.answer;
        if (result == IDOK && script.copies > 0) {
            dm->dmCopies = script.copies;
            dm->dmFields |= DM_COPIES;
        }
    }
    if (result == IDOK && (mode & DM_OUT_BUFFER) != 0) {
        if (output == nullptr) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return answer(-1);
        }
        std::memcpy(output, settings.data(), settings.size());
    }
    return answer(result);
}

BOOL WINAPI EmuSetPrinterW(HANDLE printer, DWORD level, LPBYTE buffer, DWORD command)
{
    if (level == 3 && Injected(L"SetPrinterSecurity")) return FALSE;
    // The three places a queue's default settings go (the whole record, the printer's default
    // DEVMODE, the user's own), each refusable on its own.
    if (level == 2 && command == 0 && Injected(L"SetPrinterInfo2")) return FALSE;
    if (level == 8 && Injected(L"SetPrinterGlobalDevMode")) return FALSE;
    if (level == 9 && Injected(L"SetPrinterUserDevMode")) return FALSE;
    if (level == 3 && command == 0) {
        if (::SetPrinterW(Real(printer), level, buffer, command)) return TRUE;
        if (GetLastError() != ERROR_INVALID_LEVEL) return FALSE;
        return SetLevel3(printer, buffer);
    }
    OpenHandle h;
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer);
    if (level != 2 || command != 0 || info == nullptr || info->pPrinterName == nullptr || !FindHandle(printer, h) ||
        SameName(h.printer, info->pPrinterName))
        return ::SetPrinterW(Real(printer), level, buffer, command);
    // A new name: taken by another queue, renamed by the spooler, or renamed here.
    const std::wstring newName = info->pPrinterName;
    if (Injected(L"RenamePrinter")) return FALSE;
    if (QueueExists(newName.c_str())) return Fail(ERROR_PRINTER_ALREADY_EXISTS);
    if (!::SetPrinterW(Real(printer), level, buffer, command)) return FALSE;
    if (QueueExists(newName.c_str()) && !QueueExists(h.printer.c_str())) {
        std::lock_guard<std::mutex> lock(g_lock);
        Handles()[printer].printer = newName;
        return TRUE;
    }
    return RenameQueue(printer, h.printer, newName.c_str());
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
        SharedJob* j = s ? FindJob(*s, jobId) : nullptr;
        if (j == nullptr || !SameName(h.printer, j->job.printer)) return Fail(ERROR_INVALID_PARAMETER);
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
            return Fail(ERROR_INVALID_PARAMETER);
        }
        changed = *j;
        if (removed) {
            const size_t index = static_cast<size_t>(j - s->jobs);
            std::memmove(j, j + 1, (s->jobCount - index - 1) * sizeof(SharedJob));
            --s->jobCount;
        }
    }
    NotifyJob(changed, removed ? PRINTER_CHANGE_DELETE_JOB : PRINTER_CHANGE_SET_JOB, removed);
    return TRUE;
}

BOOL WINAPI EmuEnumJobsW(HANDLE printer, DWORD firstJob, DWORD jobCount, DWORD level, LPBYTE buffer, DWORD size,
                         LPDWORD needed, LPDWORD returned)
{
    OpenHandle h;
    if (!FindHandle(printer, h)) return Fail(ERROR_INVALID_HANDLE);
    if (level != 1 && level != 2) return Fail(ERROR_INVALID_LEVEL);
    std::vector<SharedJob> listed;
    {
        SharedAccess access;
        SharedState* s = access.state();
        if (s == nullptr) return Fail(ERROR_NOT_ENOUGH_MEMORY);
        DWORD index = 0;
        for (DWORD i = 0; i < s->jobCount; ++i) {
            if (!SameName(h.printer, s->jobs[i].job.printer)) continue;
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
    DWORD position = 0;
    {
        SharedAccess access;
        SharedState* s = access.state();
        if (s == nullptr) return Fail(ERROR_NOT_ENOUGH_MEMORY);
        for (DWORD i = 0; i < s->jobCount; ++i) {
            if (!SameName(h.printer, s->jobs[i].job.printer)) continue;
            if (s->jobs[i].job.id == jobId) {
                one.push_back(s->jobs[i]);
                break;
            }
            ++position;
        }
    }
    if (one.empty()) return Fail(ERROR_INVALID_PARAMETER);
    JobPacker packer(level, 1);
    const DWORD total = packer.Needed(one);
    if (needed) *needed = total;
    if (buffer == nullptr || size < total) return Fail(ERROR_INSUFFICIENT_BUFFER);
    packer.Pack(one, buffer, position);
    return TRUE;
}

DWORD WINAPI EmuGetPrinterDataExW(HANDLE printer, LPCWSTR key, LPCWSTR value, LPDWORD type, LPBYTE data, DWORD size,
                                  LPDWORD needed)
{
    return ::GetPrinterDataExW(Real(printer), key, value, type, data, size, needed);
}

DWORD WINAPI EmuSetPrinterDataExW(HANDLE printer, LPCWSTR key, LPCWSTR value, DWORD type, LPBYTE data, DWORD size)
{
    if (Injected(L"SetPrinterDataEx")) return GetLastError();
    return ::SetPrinterDataExW(Real(printer), key, value, type, data, size);
}

BOOL WINAPI EmuEnumPrintersW(DWORD flags, LPWSTR name, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                             LPDWORD returned)
{
    if (Injected(L"EnumPrinters")) {
        if (needed) *needed = 0;
        if (returned) *returned = 0;
        return FALSE;
    }
    return ::EnumPrintersW(flags, name, level, buffer, size, needed, returned);
}

HANDLE WINAPI EmuAddPrinterW(LPWSTR server, DWORD level, LPBYTE buffer)
{
    if (Injected(L"AddPrinter")) return nullptr;
    const HANDLE added = ::AddPrinterW(server, level, buffer);
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer);
    if (added != nullptr && level == 2 && info != nullptr && info->pPrinterName != nullptr) {
        std::lock_guard<std::mutex> lock(g_lock);
        if (FollowedLocked(added)) {
            // A followed handle bears that value: the new queue is served by another one.
            const HANDLE other = OpenUnheldLocked(info->pPrinterName, nullptr);
            Parked().push_back(added);
            if (other == nullptr) return nullptr;
            OpenHandle h;
            h.printer = info->pPrinterName;
            Handles()[other] = h;
            return other;
        }
        OpenHandle h;
        h.printer = info->pPrinterName;
        h.access = PRINTER_ALL_ACCESS;
        Handles()[added] = h;
    }
    return added;
}

BOOL WINAPI EmuDeletePrinter(HANDLE printer)
{
    if (Injected(L"DeletePrinter")) return FALSE;
    return ::DeletePrinter(Real(printer));
}

BOOL WINAPI EmuEnumPortsW(LPWSTR server, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned)
{
    if (Injected(L"EnumPorts")) {
        if (needed) *needed = 0;
        if (returned) *returned = 0;
        return FALSE;
    }
    return ::EnumPortsW(server, level, buffer, size, needed, returned);
}

BOOL WINAPI EmuXcvDataW(HANDLE xcv, PCWSTR dataName, PBYTE input, DWORD inputSize, PBYTE output, DWORD outputSize,
                        PDWORD needed, PDWORD status)
{
    if (Injected(L"XcvData")) return FALSE;
    return ::XcvDataW(Real(xcv), dataName, input, inputSize, output, outputSize, needed, status);
}

HANDLE WINAPI EmuFindFirstPrinterChangeNotification(HANDLE printer, DWORD filter, DWORD, LPVOID notifyOptions)
{
    OpenHandle h;
    if (!FindHandle(printer, h)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_HANDLE_VALUE;
    }
    Watch w;
    w.event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (w.event == nullptr) return INVALID_HANDLE_VALUE;
    w.printer = h.printer;
    w.filter = filter;
    if (notifyOptions != nullptr) {
        const auto* options = static_cast<const PRINTER_NOTIFY_OPTIONS*>(notifyOptions);
        for (DWORD i = 0; i < options->Count; ++i) {
            if (options->pTypes[i].Type == JOB_NOTIFY_TYPE) w.jobFields = true;
        }
    }
    std::lock_guard<std::mutex> lock(g_lock);
    const HANDLE handle = w.event;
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
        ResetEvent(found->second.event);  // re-armed, as the system's
        items.swap(found->second.items);
    }
    if (notifyInfo == nullptr) return TRUE;
    *notifyInfo = nullptr;
    const size_t records = items.size() * 3;
    size_t bytes = offsetof(PRINTER_NOTIFY_INFO, aData) + (records ? records : 1) * sizeof(PRINTER_NOTIFY_INFO_DATA);
    for (const auto& item : items) bytes += (item.document.size() + 1) * sizeof(WCHAR);
    auto* info = static_cast<PPRINTER_NOTIFY_INFO>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, bytes));
    if (info == nullptr) return Fail(ERROR_NOT_ENOUGH_MEMORY);
    info->Version = 2;
    info->Count = static_cast<DWORD>(records);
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
    CloseHandle(found->second.event);
    Watches().erase(found);
    return TRUE;
}

BOOL WINAPI EmuFreePrinterNotifyInfo(PPRINTER_NOTIFY_INFO info)
{
    if (info == nullptr) return TRUE;
    return HeapFree(GetProcessHeap(), 0, info);
}

}  // namespace kvpe

extern "C" int KvPeFailSpoolerCall(const WCHAR* call, DWORD error, DWORD count)
{
    return KvPeFailSpoolerCallAfter(call, 0, error, count);
}

extern "C" int KvPeFailSpoolerCallAfter(const WCHAR* call, DWORD skip, DWORD error, DWORD count)
{
    if (call == nullptr || call[0] == L'\0' || error == 0) return KVPE_BAD_ARGUMENT;
    std::lock_guard<std::mutex> lock(kvpe::g_injectLock);
    kvpe::Injections()[kvpe::CallKey(call)] = kvpe::Injection{error, count, skip};
    return KVPE_OK;
}

extern "C" int KvPeClearSpoolerFailures(void)
{
    std::lock_guard<std::mutex> lock(kvpe::g_injectLock);
    kvpe::Injections().clear();
    kvpe::CallCounts().clear();
    return KVPE_OK;
}

extern "C" DWORD KvPeSpoolerCallCount(const WCHAR* call)
{
    std::lock_guard<std::mutex> lock(kvpe::g_injectLock);
    const auto found = kvpe::CallCounts().find(kvpe::CallKey(call));
    return found == kvpe::CallCounts().end() ? 0 : found->second;
}

extern "C" int KvPeScriptDocumentSheet(LONG answer, short copies, BOOL hideDefault)
{
    if (answer != IDOK && answer != IDCANCEL) return KVPE_BAD_ARGUMENT;
    std::lock_guard<std::mutex> lock(kvpe::g_lock);
    kvpe::DocumentSheet().answer = answer;
    kvpe::DocumentSheet().copies = copies;
    kvpe::DocumentSheet().hideDefault = hideDefault != FALSE;
    return KVPE_OK;
}

extern "C" DWORD KvPeDocumentPropertiesCallCount(void)
{
    std::lock_guard<std::mutex> lock(kvpe::g_lock);
    return static_cast<DWORD>(kvpe::DocumentSheet().calls.size());
}

extern "C" int KvPeGetDocumentPropertiesCall(DWORD index, KvPeDocumentPropertiesCall* out)
{
    if (out == nullptr) return KVPE_BAD_ARGUMENT;
    std::lock_guard<std::mutex> lock(kvpe::g_lock);
    const auto& calls = kvpe::DocumentSheet().calls;
    if (index >= calls.size()) return KVPE_NOT_FOUND;
    *out = calls[index];
    return KVPE_OK;
}

extern "C" int KvPeClearDocumentPropertiesCalls(void)
{
    std::lock_guard<std::mutex> lock(kvpe::g_lock);
    kvpe::DocumentSheet() = kvpe::DocumentSheetScript{};
    return KVPE_OK;
}
