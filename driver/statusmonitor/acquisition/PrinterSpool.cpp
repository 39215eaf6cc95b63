// The spooler questions of the status object and the status conversion (Windows): the queue's
// offline and pause states and their reset, the job bytes of the offline button rule, the data
// type of a spooled job, cluster-spooler printer names. Every queue opens through the
// printer-open guard and the spooler seam.
#include "driver/statusmonitor/acquisition/PrinterStatus.h"
#include "driver/statusmonitor/acquisition/StatusInfo.h"
#include "driver/statusmonitor/interface/StmContext.h"
#include "driver/statusmonitor/utilities/QyOpenPrinter.h"
#include "driver/statusmonitor/utilities/StmTrace.h"
#include "platform/spooler.h"

#include <cstring>
#include <cwchar>
#include <vector>

namespace {

// One guarded queue open, closed with the object.
class GuardedQueue {
public:
    // A null or empty name, or any guard result other than 1, leaves the handle null, which
    // callers test through get(). Access 0 passes no defaults, so the spooler grants its default
    // rights.
    GuardedQueue(const wchar_t* name, ACCESS_MASK access) {
        if (name == nullptr || *name == 0) return;
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
        HANDLE handle = nullptr;
        if (m_guard.QyOpenPrinter(name, &handle, access != 0 ? &defaults : nullptr) == 1) m_handle = handle;
    }
    // The handle closes through the guard object that opened it, which is still alive while this
    // body runs.
    ~GuardedQueue() {
        if (m_handle != nullptr) m_guard.QyClosePrinter(m_handle);
    }
    // A copy would close the same handle a second time.
    GuardedQueue(const GuardedQueue&) = delete;
    GuardedQueue& operator=(const GuardedQueue&) = delete;
    HANDLE get() const { return m_handle; }

private:
    CQyOpenPrinter m_guard;
    HANDLE m_handle = nullptr;
};

// PRINTER_INFO_2 of the queue (size query, then data); empty on failure.
std::vector<uint8_t> PrinterInfo2(HANDLE printer) {
    auto& spooler = kv::platform::CurrentSpooler();
    DWORD needed = 0;
    // This call is meant to fail; it only reports the size. The size exceeds the structure because
    // the strings it points to lie behind it in the same buffer.
    spooler.GetPrinter(printer, 2, nullptr, 0, &needed);
    if (needed < sizeof(PRINTER_INFO_2W)) return {};
    std::vector<uint8_t> buffer(needed);
    if (!spooler.GetPrinter(printer, 2, buffer.data(), needed, &needed)) return {};
    return buffer;
}

// The result points into the buffer, so the buffer has to outlive it.
const PRINTER_INFO_2W* Info2(const std::vector<uint8_t>& buffer) {
    return buffer.empty() ? nullptr : reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
}

constexpr ACCESS_MASK kUseAndAdminister = PRINTER_ACCESS_USE | PRINTER_ACCESS_ADMINISTER;

}  // namespace

// A queue that cannot be opened or read gives 0, the same answer as a queue that is online.
int CStatusInfo::CheckPrinterOffline(const wchar_t* printerName) {
    CStmTrace trace(L"CStatusInfo::CheckPrinterOffline");
    GuardedQueue queue(printerName, 0);
    if (queue.get() == nullptr) return 0;
    const auto buffer = PrinterInfo2(queue.get());
    const PRINTER_INFO_2W* info = Info2(buffer);
    return info != nullptr && (info->Attributes & PRINTER_ATTRIBUTE_WORK_OFFLINE) != 0 ? 1 : 0;
}

int CStatusInfo::CheckPrinterPause(const wchar_t* printerName) {
    CStmTrace trace(L"CStatusInfo::CheckPrinterPause");
    GuardedQueue queue(printerName, 0);
    if (queue.get() == nullptr) return 0;
    const auto buffer = PrinterInfo2(queue.get());
    const PRINTER_INFO_2W* info = Info2(buffer);
    // The whole status word is compared, not one bit of it. ResumeSpoolerPause makes the same
    // comparison, so both agree on which queues count as paused.
    return info != nullptr && info->Status == PRINTER_STATUS_PAUSED ? 1 : 0;
}

// Returns 0 when the queue was put online, -1 when it did not open, could not be read or was not
// offline, and otherwise the spooler's error code.
int CStatusInfo::SetPrinterOnline(const wchar_t* printerName) {
    CStmTrace trace(L"CStatusInfo::SetPrinterOnline");
    GuardedQueue queue(printerName, kUseAndAdminister);
    if (queue.get() == nullptr) return -1;
    auto buffer = PrinterInfo2(queue.get());
    auto* info = buffer.empty() ? nullptr : reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
    if (info == nullptr || (info->Attributes & PRINTER_ATTRIBUTE_WORK_OFFLINE) == 0) return -1;
    auto& spooler = kv::platform::CurrentSpooler();
    // Level 2 writes the whole structure back, so just this bit changes and the other fields
    // return as they were read.
    info->Attributes &= ~static_cast<DWORD>(PRINTER_ATTRIBUTE_WORK_OFFLINE);
    const BOOL ok = spooler.SetPrinter(queue.get(), 2, buffer.data(), 0);
    return ok ? 0 : static_cast<int>(spooler.GetLastError());
}

int CStatusInfo::ResumeSpoolerPause(const wchar_t* printerName) {
    CStmTrace trace(L"CStatusInfo::ResumeSpoolerPause");
    GuardedQueue queue(printerName, kUseAndAdminister);
    if (queue.get() == nullptr) return -1;
    const auto buffer = PrinterInfo2(queue.get());
    const PRINTER_INFO_2W* info = Info2(buffer);
    if (info == nullptr || info->Status != PRINTER_STATUS_PAUSED) return -1;
    auto& spooler = kv::platform::CurrentSpooler();
    // At level 0 with no data, SetPrinter carries out the control command and changes no settings.
    const BOOL ok = spooler.SetPrinter(queue.get(), 0, nullptr, PRINTER_CONTROL_RESUME);
    return ok ? 0 : static_cast<int>(spooler.GetLastError());
}

int64_t CStatusInfo::CurrentQueueJobBytes() {
    GuardedQueue queue(StmContext().printerName, 0);
    if (queue.get() == nullptr) return -1;
    DWORD needed = 0, returned = 0;
    // With no buffer the call reports only the bytes needed to describe up to two jobs at level 1.
    // The result is thus a measure of whether jobs are queued, not of their spooled size; -1 means
    // the queue did not open.
    kv::platform::CurrentSpooler().EnumJobs(queue.get(), 0, 2, 1, nullptr, 0, &needed, &returned);
    return static_cast<int64_t>(needed);
}

int CPrinterStatus::IsEMFSpool(DWORD jobId, const wchar_t* printerName, const wchar_t* portName) const {
    CStmTrace trace(L"CPrinterStatus::IsEMFSpool");
    trace.Trace(L"JobID : %d, PrinterName : %s, PortName : %s\n", static_cast<int>(jobId),
                printerName ? printerName : L"", portName ? portName : L"");
    // Without a printer name the port name is opened as the queue name.
    const wchar_t* name = (printerName != nullptr && *printerName != 0) ? printerName : portName;
    GuardedQueue queue(name, 0);
    int emf = 0;
    if (queue.get() != nullptr) {
        auto& spooler = kv::platform::CurrentSpooler();
        DWORD needed = 0;
        spooler.GetJob(queue.get(), jobId, 1, nullptr, 0, &needed);
        if (needed >= sizeof(JOB_INFO_1W)) {
            std::vector<uint8_t> buffer(needed);
            if (spooler.GetJob(queue.get(), jobId, 1, buffer.data(), needed, &needed)) {
                const auto* job = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
                if (job->pDatatype != nullptr) {
                    trace.Trace(L"DataType : %s\n", job->pDatatype);
                    // A data type such as "NT EMF 1.008" gives 1 and "RAW" gives 0. A job that
                    // cannot be read also gives 0.
                    emf = std::wcsstr(job->pDatatype, L"EMF") != nullptr ? 1 : 0;
                }
            }
        }
    }
    trace.Trace(L"bEMFSpool : %d\n", emf);
    return emf;
}

DWORD ConvertClusterPrinterName(HANDLE printer, const wchar_t* name, wchar_t* buffer, DWORD* size) {
    if (printer == nullptr || printer == INVALID_HANDLE_VALUE || name == nullptr || size == nullptr) {
        if (size != nullptr && buffer == nullptr) *size = 0;
        return ERROR_INVALID_PARAMETER;
    }
    static constexpr wchar_t kPrefix[] = L"\\\\CSR|";
    constexpr size_t kPrefixLength = 6;
    // A name without the cluster prefix is ERROR_INVALID_DATA, while a prefixed name with no
    // server part, or no backslash after it, is ERROR_INVALID_PARAMETER.
    if (std::wcsncmp(name, kPrefix, kPrefixLength) != 0) return ERROR_INVALID_DATA;
    const wchar_t* server = name + kPrefixLength;
    const wchar_t* slash = std::wcschr(server, L'\\');
    if (slash == nullptr || slash == server) return ERROR_INVALID_PARAMETER;
    const size_t serverLength = static_cast<size_t>(slash - server);
    auto& spooler = kv::platform::CurrentSpooler();
    DWORD type = 0, valueSize = 0;
    const DWORD sized = spooler.GetPrinterDataEx(printer, L"DsSpooler", L"printerName", &type, nullptr, 0, &valueSize);
    // The size query may answer with either code; an empty value counts as missing.
    if ((sized != ERROR_MORE_DATA && sized != ERROR_SUCCESS) || valueSize == 0) return ERROR_INVALID_DATA;
    // "\\" server "\" and the value (which brings its own terminating zero).
    const DWORD headBytes = static_cast<DWORD>((2 + serverLength + 1) * sizeof(wchar_t));
    // For server "node1" and the value "Laser" this is 16 bytes of head, 12 of value and 2 spare,
    // 30 in all.
    const DWORD needed = headBytes + valueSize + sizeof(wchar_t);
    if (buffer == nullptr || *size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    // Clears as many bytes as the caller declared, so *size must be the buffer's real size. The
    // zeros also end the string behind the value.
    std::memset(buffer, 0, *size);
    wchar_t* p = buffer;
    *p++ = L'\\';
    *p++ = L'\\';
    std::wmemcpy(p, server, serverLength);
    p += serverLength;
    *p++ = L'\\';
    DWORD got = 0;
    // The value fits because needed included valueSize. When the read fails, its error code is
    // returned although the head is already in the buffer.
    const DWORD rc = spooler.GetPrinterDataEx(printer, L"DsSpooler", L"printerName", &type,
                                              reinterpret_cast<LPBYTE>(p), valueSize, &got);
    *size = needed;
    return rc;
}
