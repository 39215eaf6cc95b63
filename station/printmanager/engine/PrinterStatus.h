// What a printer's status dialog knows of its printer, apart from the window that shows it: the
// status last polled through the SDK (5, "no status", until the first poll), the printer events
// the SDK reported, and the four fields the printer job writes (the job count and printing flag
// last reported, the last pass's result, the status message last shown). Every field is read
// and written under one lock: the SDK's callback thread, the printer job's thread and the
// window's thread all reach it.
#pragma once

#include "station/printmanager/engine/JobRecords.h"

#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

class CPrinterStatus {
public:
    static constexpr int kNoStatus = 5;
    static constexpr int kStatusError = 2;

    // window: the status dialog that 0x402 is posted to (may be null, and set later).
    explicit CPrinterStatus(HWND window = nullptr);
    void SetWindow(HWND window);
    HWND Window() const;

    // QRM_GetPrinterStatus; the status is stored when the call succeeds, kept otherwise. The
    // call's result.
    int Poll(IPrintManagerSdk& sdk, void* printer);
    int PolledStatus() const;

    // A printer event from the SDK's callback thread: filed (an occurred event replaces an
    // earlier one of its code, a reset removes it) and 0x402 posted to the dialog.
    void NotifyEvent(const QRMEventCallbackData& event);
    std::vector<QRMEventCallbackData> Events() const;

    // The printer job's check: posts 0x402 to the dialog when its job count was 0 and jobs now
    // exist, or printing was off and is now on; then stores both, and clears the last shown
    // message when the count is 0. True when 0x402 was due.
    bool CheckJobState(int jobCount, int printing);
    int JobCount() const;
    int Printing() const;
    void SetLastResult(int result);
    int LastResult() const;
    void SetLastMessage(const std::wstring& message);
    std::wstring LastMessage() const;
    // The dialog was brought forward by the main window.
    void MarkShown();
    bool Shown() const;

private:
    void Post() const;

    mutable std::mutex m_lock;
    HWND m_hWnd;
    int m_nStatus = kNoStatus;
    std::vector<QRMEventCallbackData> m_events;
    int m_nJobCount = 0;
    int m_bPrinting = 0;
    int m_nLastResult = 0;
    std::wstring m_strLastMessage;
    bool m_bShown = false;
};
