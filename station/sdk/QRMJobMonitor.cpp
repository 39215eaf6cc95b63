/*
 * Mirrors a printer's queue in a map keyed by job id. StartMonitor launches a thread that
 * registers for the spooler's changes, sleeps until the watch or the stop event fires, and folds
 * each batch of items into the map. GetJobList copies the map out under the same mutex, so a
 * reader sees no half-written entry. Stop raises a flag, wakes the thread and joins it, and the
 * destructor goes the same way.
 */
#include "station/sdk/QRMJobMonitor.h"

#include "platform/clock.h"
#include "platform/printer_notify.h"
#include "common/ZULLog.h"

#include <winspool.h>

#include <cwchar>

namespace {
// Every printer, job, form, port, print-processor and driver change, and bit 0x08000000.
constexpr DWORD kChangeFilter = 0x7F77FFFF;
}  // namespace

CQRMJobMonitor::CQRMJobMonitor() : m_hStopEvent(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

CQRMJobMonitor::~CQRMJobMonitor() { Stop(); }

void CQRMJobMonitor::Stop()
{
    // The flag goes up before the event: the woken thread looks at the flag alone, and the
    // auto-reset event would be spent on a wake-up that still read 0.
    InterlockedExchange(&m_bStop, 1);
    if (m_hStopEvent) SetEvent(m_hStopEvent.get());
    if (m_thread.joinable()) m_thread.join();
}

BOOL CQRMJobMonitor::StartMonitor(HANDLE printer)
{
    m_hPrinter = printer;
    if (m_hPrinter == nullptr) {
        ZUL_LOG(1, "m_hPrinter NULL");
        return FALSE;
    }
    // While the thread object is joinable, another start succeeds without launching a second
    // thread.
    if (m_thread.joinable()) return TRUE;
    ZUL_LOG(5, "Run JobMonitoringThreadProc");
    try {
        m_thread = CQRMThread([this] { DoJobMonitoring(); });
    } catch (const std::system_error&) {
        ZUL_LOG(1, "AfxBeginThread : %d", static_cast<int>(GetLastError()));
        return FALSE;
    }
    return TRUE;
}

void CQRMJobMonitor::GetJobList(std::vector<QRMMonitoredJob>& out)
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (const auto& entry : m_jobs) out.push_back(entry.second);
}

bool CQRMJobMonitor::Watching() { return InterlockedCompareExchange(&m_bWatching, 0, 0) != 0; }

uint32_t CQRMJobMonitor::Handled() { return static_cast<uint32_t>(InterlockedCompareExchange(&m_nHandled, 0, 0)); }

void CQRMJobMonitor::DoJobMonitoring()
{
    auto watch = kv::platform::CurrentPrinterChangeNotifier().Watch(m_hPrinter, kChangeFilter);
    if (!watch) {
        ZUL_LOG(1, "FindFirstPrinterChangeNotification : %d", static_cast<int>(GetLastError()));
        return;
    }
    InterlockedExchange(&m_bWatching, 1);
    const HANDLE handles[2] = {watch->Handle(), m_hStopEvent.get()};
    for (;;) {
        kv::platform::WaitForObjects(2, handles, FALSE, INFINITE);
        if (InterlockedCompareExchange(&m_bStop, 0, 0) != 0) break;
        DWORD changes = 0;
        std::vector<kv::platform::PrinterJobItem> items;
        if (!watch->Next(&changes, items)) {
            ZUL_LOG(1, "FindNextPrinterChangeNotification : %d", static_cast<int>(GetLastError()));
            continue;
        }
        for (const auto& item : items) {
            if (item.hasDocument) {
                QRMMonitoredJob job{};
                wcsncpy(job.szDocumentName, item.document.c_str(), 1023);
                job.szDocumentName[1023] = L'\0';
                std::lock_guard<std::mutex> lock(m_lock);
                m_jobs[item.jobId] = job;  // replaced whole: the size waits for the next item
            }
            if (item.hasTotalBytes) {
                std::lock_guard<std::mutex> lock(m_lock);
                // A size is kept only for a job already in the table. The name is handled first,
                // so an item with both fills the entry completely.
                const auto found = m_jobs.find(item.jobId);
                if (found != m_jobs.end()) found->second.ullSpoolSize = item.totalBytes;
            }
            // Comes last, so an item that brings a name together with a printed or deleted status
            // leaves no entry behind.
            if (item.hasStatus && (item.status & (JOB_STATUS_PRINTED | JOB_STATUS_DELETED)) != 0) {
                std::lock_guard<std::mutex> lock(m_lock);
                m_jobs.erase(item.jobId);
            }
        }
        // Counts batches, not items, and only after the table shows the whole batch.
        InterlockedIncrement(&m_nHandled);
    }
    InterlockedExchange(&m_bWatching, 0);
}
