#include "platform/spooler.h"

#include "platform/emulated_forms.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

namespace kv::platform {

namespace {
// A spooler served by a forms record: the system's functions, or the emulated platform's.
class FormsSpooler : public Spooler {
public:
    explicit FormsSpooler(const KvPlatformForms& forms) : m_f(forms) {}
    BOOL OpenPrinter(LPWSTR name, LPHANDLE handle, LPPRINTER_DEFAULTSW defaults) override
    {
        return m_f.OpenPrinterW(name, handle, defaults);
    }
    BOOL ClosePrinter(HANDLE printer) override { return m_f.ClosePrinter(printer); }
    DWORD StartDocPrinter(HANDLE printer, DWORD level, LPBYTE docInfo) override
    {
        return m_f.StartDocPrinterW(printer, level, docInfo);
    }
    BOOL WritePrinter(HANDLE printer, LPVOID data, DWORD count, LPDWORD written) override
    {
        return m_f.WritePrinter(printer, data, count, written);
    }
    BOOL EndDocPrinter(HANDLE printer) override { return m_f.EndDocPrinter(printer); }
    BOOL StartPagePrinter(HANDLE printer) override { return m_f.StartPagePrinter(printer); }
    BOOL EndPagePrinter(HANDLE printer) override { return m_f.EndPagePrinter(printer); }
    BOOL GetPrinter(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) override
    {
        return m_f.GetPrinterW(printer, level, buffer, size, needed);
    }
    BOOL SetPrinter(HANDLE printer, DWORD level, LPBYTE buffer, DWORD command) override
    {
        return m_f.SetPrinterW(printer, level, buffer, command);
    }
    BOOL SetJob(HANDLE printer, DWORD jobId, DWORD level, LPBYTE buffer, DWORD command) override
    {
        return m_f.SetJobW(printer, jobId, level, buffer, command);
    }
    BOOL EnumJobs(HANDLE printer, DWORD firstJob, DWORD jobCount, DWORD level, LPBYTE buffer, DWORD size,
                  LPDWORD needed, LPDWORD returned) override
    {
        return m_f.EnumJobsW(printer, firstJob, jobCount, level, buffer, size, needed, returned);
    }
    BOOL GetJob(HANDLE printer, DWORD jobId, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) override
    {
        return m_f.GetJobW(printer, jobId, level, buffer, size, needed);
    }
    DWORD GetPrinterDataEx(HANDLE printer, LPCWSTR key, LPCWSTR value, LPDWORD type, LPBYTE data, DWORD size,
                           LPDWORD needed) override
    {
        return m_f.GetPrinterDataExW(printer, key, value, type, data, size, needed);
    }
    DWORD SetPrinterDataEx(HANDLE printer, LPCWSTR key, LPCWSTR value, DWORD type, LPBYTE data, DWORD size) override
    {
        return m_f.SetPrinterDataExW(printer, key, value, type, data, size);
    }
    BOOL EnumPrinters(DWORD flags, LPWSTR name, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                      LPDWORD returned) override
    {
        return m_f.EnumPrintersW(flags, name, level, buffer, size, needed, returned);
    }
    HANDLE AddPrinter(LPWSTR server, DWORD level, LPBYTE buffer) override
    {
        return m_f.AddPrinterW(server, level, buffer);
    }
    BOOL DeletePrinter(HANDLE printer) override { return m_f.DeletePrinter(printer); }
    BOOL EnumPorts(LPWSTR server, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned) override
    {
        return m_f.EnumPortsW(server, level, buffer, size, needed, returned);
    }
    BOOL XcvData(HANDLE xcv, PCWSTR dataName, PBYTE input, DWORD inputSize, PBYTE output, DWORD outputSize,
                 PDWORD needed, PDWORD status) override
    {
        return m_f.XcvDataW(xcv, dataName, input, inputSize, output, outputSize, needed, status);
    }
    LONG DocumentProperties(HWND owner, HANDLE printer, LPWSTR device, PDEVMODEW output, PDEVMODEW input,
                            DWORD mode) override
    {
        return m_f.DocumentPropertiesW(owner, printer, device, output, input, mode);
    }
    DWORD GetLastError() override { return ::GetLastError(); }

private:
    const KvPlatformForms& m_f;
};

std::atomic<Spooler*> g_current{nullptr};
thread_local DWORD t_fakeLastError = 0;
}  // namespace

Spooler& SystemSpooler()
{
    static FormsSpooler spooler(SystemForms());
    return spooler;
}

Spooler& CurrentSpooler()
{
    Spooler* current = g_current.load();
    if (current != nullptr) return *current;
    if (EmulatedForms() != nullptr) {
        static FormsSpooler emulated(CurrentForms());
        return emulated;
    }
    return SystemSpooler();
}

SpoolerPrinter::SpoolerPrinter(const wchar_t* name, ACCESS_MASK access) : SpoolerPrinter(CurrentSpooler(), name, access) {}

SpoolerPrinter::SpoolerPrinter(Spooler& spooler, const wchar_t* name, ACCESS_MASK access) : m_spooler(&spooler)
{
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    HANDLE handle = nullptr;
    if (name != nullptr && spooler.OpenPrinter(const_cast<LPWSTR>(name), &handle, &defaults)) m_handle = handle;
}

SpoolerPrinter::~SpoolerPrinter() { reset(); }

SpoolerPrinter::SpoolerPrinter(SpoolerPrinter&& other) noexcept
    : m_spooler(other.m_spooler), m_handle(std::exchange(other.m_handle, nullptr))
{
}

SpoolerPrinter& SpoolerPrinter::operator=(SpoolerPrinter&& other) noexcept
{
    if (this != &other) {
        reset();
        m_spooler = other.m_spooler;
        m_handle = std::exchange(other.m_handle, nullptr);
    }
    return *this;
}

void SpoolerPrinter::reset()
{
    if (m_handle != nullptr) m_spooler->ClosePrinter(m_handle);
    m_handle = nullptr;
}

ScopedSpooler::ScopedSpooler(Spooler& spooler) : m_previous(g_current.exchange(&spooler)) {}
ScopedSpooler::~ScopedSpooler() { g_current.store(m_previous); }

void FakeSpooler::AddPrinter(const std::wstring& name)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_printers.push_back(name);
}

void FakeSpooler::SetPrinterState(const std::wstring& name, DWORD attributes, DWORD status)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_states[name] = {attributes, status};
}

std::pair<DWORD, DWORD> FakeSpooler::PrinterState(const std::wstring& name) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    const auto found = m_states.find(name);
    return found == m_states.end() ? std::pair<DWORD, DWORD>{0, 0} : found->second;
}

void FakeSpooler::FailNext(Op op, DWORD error, int count)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_failures[op] = Failure{error, count};
}

void FakeSpooler::ClearFailures()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_failures.clear();
}

void FakeSpooler::SetWriteLimit(DWORD bytes)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_writeLimit = bytes;
}

void FakeSpooler::HoldCalls(Op op)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_held[op] = true;
}

void FakeSpooler::Release()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_held.clear();
    m_released.notify_all();
}

void FakeSpooler::SetWriteSink(std::function<void(const std::wstring&, const uint8_t*, DWORD)> sink)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_sink = std::move(sink);
}

std::vector<FakeSpooler::Job> FakeSpooler::Jobs() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_jobs;
}

size_t FakeSpooler::OpenHandles() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_handles.size();
}

int FakeSpooler::Calls(Op op) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    const auto found = m_calls.find(op);
    return found == m_calls.end() ? 0 : found->second;
}

bool FakeSpooler::Enter(Op op, std::unique_lock<std::mutex>& lock)
{
    ++m_calls[op];
    m_released.wait(lock, [&] { return !m_held[op]; });
    auto failure = m_failures.find(op);
    if (failure != m_failures.end()) {
        t_fakeLastError = failure->second.error;
        if (failure->second.count > 0 && --failure->second.count == 0) {
            m_failures.erase(failure);
        }
        return false;
    }
    return true;
}

BOOL FakeSpooler::Fail(DWORD error)
{
    t_fakeLastError = error;
    return FALSE;
}

FakeSpooler::Handle* FakeSpooler::Find(HANDLE printer)
{
    const auto found = m_handles.find(reinterpret_cast<uintptr_t>(printer));
    return found == m_handles.end() ? nullptr : &found->second;
}

BOOL FakeSpooler::OpenPrinter(LPWSTR name, LPHANDLE handle, LPPRINTER_DEFAULTSW)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (!Enter(Op::Open, lock)) return FALSE;
    if (name == nullptr || handle == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    bool known = false;
    for (const auto& p : m_printers) known = known || p == name;
    if (!known) return Fail(ERROR_INVALID_PRINTER_NAME);
    const uintptr_t id = m_nextHandle++;
    m_handles[id] = Handle{name, 0};
    *handle = reinterpret_cast<HANDLE>(id);
    return TRUE;
}

BOOL FakeSpooler::ClosePrinter(HANDLE printer)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (!Enter(Op::Close, lock)) return FALSE;
    if (m_handles.erase(reinterpret_cast<uintptr_t>(printer)) == 0) return Fail(ERROR_INVALID_HANDLE);
    return TRUE;
}

DWORD FakeSpooler::StartDocPrinter(HANDLE printer, DWORD level, LPBYTE docInfo)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (!Enter(Op::StartDoc, lock)) return 0;
    Handle* h = Find(printer);
    if (h == nullptr) {
        Fail(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (level != 1 || docInfo == nullptr) {
        Fail(ERROR_INVALID_LEVEL);
        return 0;
    }
    const auto* info = reinterpret_cast<const DOC_INFO_1W*>(docInfo);
    Job job;
    job.id = m_nextJob++;
    job.printer = h->printer;
    job.document = info->pDocName ? info->pDocName : L"";
    job.datatype = info->pDatatype ? info->pDatatype : L"";
    job.status = JOB_STATUS_SPOOLING;
    m_jobs.push_back(job);
    h->job = job.id;
    return job.id;
}

BOOL FakeSpooler::WritePrinter(HANDLE printer, LPVOID data, DWORD count, LPDWORD written)
{
    std::function<void(const std::wstring&, const uint8_t*, DWORD)> sink;
    std::wstring name;
    DWORD take = 0;
    {
        std::unique_lock<std::mutex> lock(m_lock);
        if (!Enter(Op::Write, lock)) return FALSE;
        Handle* h = Find(printer);
        if (h == nullptr) return Fail(ERROR_INVALID_HANDLE);
        if (h->job == 0) return Fail(ERROR_SPL_NO_STARTDOC);
        take = (m_writeLimit != 0 && count > m_writeLimit) ? m_writeLimit : count;
        for (auto& job : m_jobs) {
            if (job.id == h->job) {
                const uint8_t* p = static_cast<const uint8_t*>(data);
                job.bytes.insert(job.bytes.end(), p, p + take);
            }
        }
        if (written) *written = take;
        sink = m_sink;
        name = h->printer;
    }
    if (sink && take > 0) sink(name, static_cast<const uint8_t*>(data), take);
    return TRUE;
}

BOOL FakeSpooler::EndDocPrinter(HANDLE printer)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (!Enter(Op::EndDoc, lock)) return FALSE;
    Handle* h = Find(printer);
    if (h == nullptr) return Fail(ERROR_INVALID_HANDLE);
    if (h->job == 0) return Fail(ERROR_SPL_NO_STARTDOC);
    for (auto& job : m_jobs) {
        if (job.id == h->job) {
            job.ended = true;
            job.status = JOB_STATUS_PRINTED;
        }
    }
    h->job = 0;
    return TRUE;
}

BOOL FakeSpooler::StartPagePrinter(HANDLE printer)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (!Enter(Op::StartPage, lock)) return FALSE;
    Handle* h = Find(printer);
    if (h == nullptr) return Fail(ERROR_INVALID_HANDLE);
    for (auto& job : m_jobs) {
        if (job.id == h->job) ++job.pages;
    }
    return TRUE;
}

BOOL FakeSpooler::EndPagePrinter(HANDLE printer)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (!Enter(Op::EndPage, lock)) return FALSE;
    return Find(printer) ? TRUE : Fail(ERROR_INVALID_HANDLE);
}

BOOL FakeSpooler::GetPrinter(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (!Enter(Op::GetPrinter, lock)) return FALSE;
    Handle* h = Find(printer);
    if (h == nullptr) return Fail(ERROR_INVALID_HANDLE);
    if (level != 2) return Fail(ERROR_INVALID_LEVEL);
    const DWORD nameBytes = static_cast<DWORD>((h->printer.size() + 1) * sizeof(wchar_t));
    const DWORD total = sizeof(PRINTER_INFO_2W) + nameBytes;
    if (needed) *needed = total;
    if (buffer == nullptr || size < total) return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::memset(buffer, 0, total);
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer);
    auto* name = reinterpret_cast<wchar_t*>(buffer + sizeof(PRINTER_INFO_2W));
    std::memcpy(name, h->printer.c_str(), nameBytes);
    info->pPrinterName = name;
    DWORD jobs = 0;
    for (const auto& job : m_jobs) {
        if (job.printer == h->printer && (job.status & (JOB_STATUS_DELETED | JOB_STATUS_PRINTED)) == 0) ++jobs;
    }
    info->cJobs = jobs;
    const auto state = m_states.find(h->printer);
    if (state != m_states.end()) {
        info->Attributes = state->second.first;
        info->Status = state->second.second;
    }
    return TRUE;
}

BOOL FakeSpooler::SetPrinter(HANDLE printer, DWORD level, LPBYTE buffer, DWORD command)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (!Enter(Op::SetPrinter, lock)) return FALSE;
    Handle* h = Find(printer);
    if (h == nullptr) return Fail(ERROR_INVALID_HANDLE);
    auto& state = m_states[h->printer];
    if (level == 2 && buffer != nullptr) state.first = reinterpret_cast<const PRINTER_INFO_2W*>(buffer)->Attributes;
    if (level == 0 && command == PRINTER_CONTROL_PAUSE) state.second |= PRINTER_STATUS_PAUSED;
    if (level == 0 && command == PRINTER_CONTROL_RESUME) state.second &= ~static_cast<DWORD>(PRINTER_STATUS_PAUSED);
    return TRUE;
}

BOOL FakeSpooler::SetJob(HANDLE printer, DWORD jobId, DWORD, LPBYTE, DWORD command)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (!Enter(Op::SetJob, lock)) return FALSE;
    if (Find(printer) == nullptr) return Fail(ERROR_INVALID_HANDLE);
    for (auto& job : m_jobs) {
        if (job.id != jobId) continue;
        switch (command) {
        case JOB_CONTROL_PAUSE: job.status |= JOB_STATUS_PAUSED; break;
        case JOB_CONTROL_RESUME: job.status &= ~static_cast<DWORD>(JOB_STATUS_PAUSED); break;
        case JOB_CONTROL_DELETE:
        case JOB_CONTROL_CANCEL: job.status |= JOB_STATUS_DELETED; break;
        default: break;
        }
        return TRUE;
    }
    return Fail(ERROR_INVALID_PARAMETER);
}

BOOL FakeSpooler::EnumJobs(HANDLE printer, DWORD firstJob, DWORD jobCount, DWORD level, LPBYTE buffer, DWORD size,
                           LPDWORD needed, LPDWORD returned)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (!Enter(Op::EnumJobs, lock)) return FALSE;
    Handle* h = Find(printer);
    if (h == nullptr) return Fail(ERROR_INVALID_HANDLE);
    if (level != 1) return Fail(ERROR_INVALID_LEVEL);
    std::vector<const Job*> listed;
    for (const auto& job : m_jobs) {
        if (job.printer == h->printer && (job.status & JOB_STATUS_DELETED) == 0) listed.push_back(&job);
    }
    std::vector<const Job*> range;
    for (size_t i = firstJob; i < listed.size() && range.size() < jobCount; ++i) range.push_back(listed[i]);
    DWORD total = static_cast<DWORD>(range.size() * sizeof(JOB_INFO_1W));
    for (const Job* job : range) total += static_cast<DWORD>((job->document.size() + 1) * sizeof(wchar_t));
    if (needed) *needed = total;
    if (returned) *returned = 0;
    if (buffer == nullptr || size < total) return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::memset(buffer, 0, total);
    auto* infos = reinterpret_cast<JOB_INFO_1W*>(buffer);
    auto* text = reinterpret_cast<wchar_t*>(buffer + range.size() * sizeof(JOB_INFO_1W));
    for (size_t i = 0; i < range.size(); ++i) {
        infos[i].JobId = range[i]->id;
        infos[i].Status = range[i]->status;
        infos[i].TotalPages = static_cast<DWORD>(range[i]->pages);
        std::memcpy(text, range[i]->document.c_str(), (range[i]->document.size() + 1) * sizeof(wchar_t));
        infos[i].pDocument = text;
        text += range[i]->document.size() + 1;
    }
    if (returned) *returned = static_cast<DWORD>(range.size());
    return TRUE;
}

BOOL FakeSpooler::GetJob(HANDLE printer, DWORD jobId, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (!Enter(Op::GetJob, lock)) return FALSE;
    Handle* h = Find(printer);
    if (h == nullptr) return Fail(ERROR_INVALID_HANDLE);
    if (level != 1) return Fail(ERROR_INVALID_LEVEL);
    for (const auto& job : m_jobs) {
        if (job.id != jobId || job.printer != h->printer || (job.status & JOB_STATUS_DELETED) != 0) continue;
        const DWORD total = static_cast<DWORD>(sizeof(JOB_INFO_1W) +
                                               (job.document.size() + 1 + job.datatype.size() + 1) * sizeof(wchar_t));
        if (needed) *needed = total;
        if (buffer == nullptr || size < total) return Fail(ERROR_INSUFFICIENT_BUFFER);
        std::memset(buffer, 0, total);
        auto* info = reinterpret_cast<JOB_INFO_1W*>(buffer);
        auto* text = reinterpret_cast<wchar_t*>(buffer + sizeof(JOB_INFO_1W));
        info->JobId = job.id;
        info->Status = job.status;
        info->TotalPages = static_cast<DWORD>(job.pages);
        std::memcpy(text, job.document.c_str(), (job.document.size() + 1) * sizeof(wchar_t));
        info->pDocument = text;
        text += job.document.size() + 1;
        std::memcpy(text, job.datatype.c_str(), (job.datatype.size() + 1) * sizeof(wchar_t));
        info->pDatatype = text;
        return TRUE;
    }
    return Fail(ERROR_INVALID_PARAMETER);
}

DWORD FakeSpooler::GetPrinterDataEx(HANDLE printer, LPCWSTR key, LPCWSTR value, LPDWORD type, LPBYTE data,
                                    DWORD size, LPDWORD needed)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (!Enter(Op::PrinterData, lock)) return t_fakeLastError;
    Handle* h = Find(printer);
    if (h == nullptr) return ERROR_INVALID_HANDLE;
    if (key == nullptr || value == nullptr) return ERROR_INVALID_PARAMETER;
    const auto found = m_data.find(h->printer + L"\\" + key + L"\\" + value);
    if (found == m_data.end()) return ERROR_FILE_NOT_FOUND;
    if (type) *type = found->second.type;
    const DWORD total = static_cast<DWORD>(found->second.bytes.size());
    if (needed) *needed = total;
    if (data == nullptr || size < total) return ERROR_MORE_DATA;
    if (total > 0) std::memcpy(data, found->second.bytes.data(), total);
    return ERROR_SUCCESS;
}

DWORD FakeSpooler::SetPrinterDataEx(HANDLE printer, LPCWSTR key, LPCWSTR value, DWORD type, LPBYTE data, DWORD size)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (!Enter(Op::PrinterData, lock)) return t_fakeLastError;
    Handle* h = Find(printer);
    if (h == nullptr) return ERROR_INVALID_HANDLE;
    if (key == nullptr || value == nullptr || (data == nullptr && size > 0)) return ERROR_INVALID_PARAMETER;
    DataValue& stored = m_data[h->printer + L"\\" + key + L"\\" + value];
    stored.type = type;
    stored.bytes.assign(data, data + size);
    return ERROR_SUCCESS;
}

BOOL FakeSpooler::EnumPrinters(DWORD, LPWSTR, DWORD, LPBYTE, DWORD, LPDWORD needed, LPDWORD returned)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (!Enter(Op::EnumPrinters, lock)) return FALSE;
    if (needed) *needed = 0;
    if (returned) *returned = 0;
    return Fail(ERROR_NOT_SUPPORTED);
}

HANDLE FakeSpooler::AddPrinter(LPWSTR, DWORD level, LPBYTE buffer)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (!Enter(Op::AddPrinter, lock)) return nullptr;
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer);
    if (level != 2 || info == nullptr || info->pPrinterName == nullptr) {
        Fail(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    for (const auto& p : m_printers) {
        if (p == info->pPrinterName) {
            Fail(ERROR_PRINTER_ALREADY_EXISTS);
            return nullptr;
        }
    }
    m_printers.push_back(info->pPrinterName);
    const uintptr_t id = m_nextHandle++;
    m_handles[id] = Handle{info->pPrinterName, 0};
    return reinterpret_cast<HANDLE>(id);
}

BOOL FakeSpooler::DeletePrinter(HANDLE printer)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (!Enter(Op::DeletePrinter, lock)) return FALSE;
    Handle* h = Find(printer);
    if (h == nullptr) return Fail(ERROR_INVALID_HANDLE);
    const std::wstring name = h->printer;
    m_printers.erase(std::remove(m_printers.begin(), m_printers.end(), name), m_printers.end());
    return TRUE;
}

BOOL FakeSpooler::EnumPorts(LPWSTR, DWORD, LPBYTE, DWORD, LPDWORD needed, LPDWORD returned)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (!Enter(Op::EnumPorts, lock)) return FALSE;
    if (needed) *needed = 0;
    if (returned) *returned = 0;
    return Fail(ERROR_NOT_SUPPORTED);
}

BOOL FakeSpooler::XcvData(HANDLE, PCWSTR, PBYTE, DWORD, PBYTE, DWORD, PDWORD, PDWORD)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (!Enter(Op::XcvData, lock)) return FALSE;
    return Fail(ERROR_NOT_SUPPORTED);
}

DWORD FakeSpooler::GetLastError() { return t_fakeLastError; }

}  // namespace kv::platform
