/*
 * Holds what is known of one printer and posts the window a message when something in it deserves
 * a refresh. Poll and NotifyEvent bring in the SDK's side, CheckJobState and the setters the
 * printer job's, and Take copies out what a refresh needs. Acknowledge, ShowingState and
 * ShowingEvent together decide how long an answered event stays answered. The mutex is not
 * recursive and Post takes it through Window, so Post must run only after the caller's own lock is
 * released.
 */
#include "station/printmanager/engine/PrinterStatus.h"

#include "station/printmanager/status/StatusRules.h"

#include <algorithm>

CPrinterStatus::CPrinterStatus(HWND window) : m_hWnd(window) {}

void CPrinterStatus::SetWindow(HWND window)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_hWnd = window;
}

HWND CPrinterStatus::Window() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_hWnd;
}

int CPrinterStatus::Poll(IPrintManagerSdk& sdk, void* printer)
{
    int32_t status = kNoStatus;
    // The SDK is called before the lock is taken, so a slow call does not block the other threads,
    // and an event callback arriving meanwhile can still be filed.
    const int result = sdk.GetPrinterStatus(printer, &status);
    if (result == 0) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_nStatus = status;
    }
    return result;
}

int CPrinterStatus::PolledStatus() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_nStatus;
}

void CPrinterStatus::NotifyEvent(const QRMEventCallbackData& event)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const uint32_t code = event.EventCode;
        std::vector<QRMEventCallbackData>& list = garroway::IsWarningCode(code) ? m_warnings : m_errors;
        // Any value other than 1 counts as a reset.
        if (event.IsEventOccurred == 1) {
            // The ink-low and ink-end copies outlive a reset, which touches the lists only.
            if (code == garroway::kEventInkLow) m_inkLow = event;
            if (code >= garroway::kEventInkEndFirst && code <= garroway::kEventInkEndLast) m_inkEnd = event;
            list.push_back(event);
        } else {
            const auto found = std::find_if(list.begin(), list.end(),
                                            [&](const QRMEventCallbackData& e) { return e.EventCode == code; });
            if (found != list.end()) list.erase(found);
        }
    }
    Post();
}

std::vector<QRMEventCallbackData> CPrinterStatus::Events() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    std::vector<QRMEventCallbackData> all = m_errors;
    all.insert(all.end(), m_warnings.begin(), m_warnings.end());
    return all;
}

CPrinterStatus::Snapshot CPrinterStatus::Take() const
{
    // One lock spans all the copies, so the lists, status and counters belong to the same moment;
    // separate getter calls could mix two.
    std::lock_guard<std::mutex> lock(m_lock);
    Snapshot s;
    s.status = m_nStatus;
    s.errors = m_errors;
    s.warnings = m_warnings;
    s.inkLow = m_inkLow;
    s.inkEnd = m_inkEnd;
    s.acknowledgedInkLow = m_acknowledgedInkLow;
    s.acknowledgedCode = m_nAcknowledgedCode;
    s.jobCount = m_nJobCount;
    s.printing = m_bPrinting;
    s.lastResult = m_nLastResult;
    return s;
}

void CPrinterStatus::Acknowledge(const QRMEventCallbackData& current)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_nAcknowledgedCode = current.EventCode;
    if (current.EventCode == garroway::kEventInkLow) m_acknowledgedInkLow = m_inkLow;
    if (current.IsResetRequired == 2) {
        // Only the warnings are searched, and one record goes: a code held twice is still listed
        // once afterwards.
        const auto found = std::find_if(m_warnings.begin(), m_warnings.end(),
                                        [&](const QRMEventCallbackData& e) { return e.EventCode == current.EventCode; });
        if (found != m_warnings.end()) m_warnings.erase(found);
    }
}

bool CPrinterStatus::CheckJobState(int jobCount, int printing)
{
    bool due = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Compared before the new values are stored, since only the change from zero counts: 0 to
        // 3 jobs posts, 3 to 4 or 3 to 0 does not.
        due = (m_nJobCount == 0 && jobCount > 0) || (m_bPrinting == 0 && printing != 0);
        m_nJobCount = jobCount;
        m_bPrinting = printing;
        if (jobCount == 0) {
            m_strLastMessage.clear();
            m_nAcknowledgedCode = 0;
        }
    }
    if (due) Post();
    return due;
}

int CPrinterStatus::JobCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_nJobCount;
}

int CPrinterStatus::Printing() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_bPrinting;
}

void CPrinterStatus::SetLastResult(int result)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_nLastResult = result;
}

int CPrinterStatus::LastResult() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_nLastResult;
}

void CPrinterStatus::SetLastMessage(const std::wstring& message)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_strLastMessage = message;
}

std::wstring CPrinterStatus::LastMessage() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_strLastMessage;
}

void CPrinterStatus::MarkShown()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_bShown = true;
}

void CPrinterStatus::ClearShown()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_bShown = false;
}

void CPrinterStatus::ShowingState(bool afterPoll)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_bStateShown) {
        m_bStateShown = true;
        m_nStatePolls = 0;
    }
    // With an event just gone, a refresh without a poll leaves the count at 0, the next two polls
    // make it 1 and 2, and the second drops the code. An event shown in between starts the count
    // again.
    if (afterPoll) ++m_nStatePolls;
    if (m_nStatePolls >= 2) m_nAcknowledgedCode = 0;
}

void CPrinterStatus::ShowingEvent()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_bStateShown = false;
    m_nStatePolls = 0;
}

bool CPrinterStatus::Shown() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_bShown;
}

void CPrinterStatus::Post() const
{
    // Window returns a copy and frees the lock, and PostMessageW queues without waiting for the
    // window's thread.
    const HWND window = Window();
    if (window) ::PostMessageW(window, WM_GARROWAY_PRINT_RESULT, 0, 0);
}
