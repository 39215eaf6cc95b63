#include "station/printmanager/engine/PrinterStatus.h"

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
        m_events.erase(std::remove_if(m_events.begin(), m_events.end(),
                                      [&](const QRMEventCallbackData& e) { return e.EventCode == event.EventCode; }),
                       m_events.end());
        if (event.IsEventOccurred) m_events.push_back(event);
    }
    Post();
}

std::vector<QRMEventCallbackData> CPrinterStatus::Events() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_events;
}

bool CPrinterStatus::CheckJobState(int jobCount, int printing)
{
    bool due = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        due = (m_nJobCount == 0 && jobCount > 0) || (m_bPrinting == 0 && printing != 0);
        m_nJobCount = jobCount;
        m_bPrinting = printing;
        if (jobCount == 0) m_strLastMessage.clear();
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

bool CPrinterStatus::Shown() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_bShown;
}

void CPrinterStatus::Post() const
{
    const HWND window = Window();
    if (window) ::PostMessageW(window, WM_GARROWAY_PRINT_RESULT, 0, 0);
}
