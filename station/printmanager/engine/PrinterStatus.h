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

    // A printer event from the SDK's callback thread, filed and 0x402 posted to the dialog. An
    // occurred event is appended to the warnings (code 0 or 10000-19999) or the errors (a code
    // raised twice is held twice); 12201 also becomes the ink-low event, 22201-22203 the ink-end
    // event. A reset removes the first record of its code.
    void NotifyEvent(const QRMEventCallbackData& event);
    // The errors, then the warnings.
    std::vector<QRMEventCallbackData> Events() const;

    // What the status dialog reads at a refresh, taken under the lock at once.
    struct Snapshot {
        int status = kNoStatus;
        std::vector<QRMEventCallbackData> errors, warnings;
        QRMEventCallbackData inkLow{}, inkEnd{}, acknowledgedInkLow{};
        uint32_t acknowledgedCode = 0;
        int jobCount = 0;
        int printing = 0;
        int lastResult = 0;
    };
    Snapshot Take() const;
    // Button 1 of the status dialog: the event's code becomes the acknowledged code (12201 also
    // keeps the ink-low event as acknowledged); an event acknowledged locally (IsResetRequired 2)
    // leaves the warnings.
    void Acknowledge(const QRMEventCallbackData& current);

    // The printer job's check: posts 0x402 to the dialog when its job count was 0 and jobs now
    // exist, or printing was off and is now on; then stores both, and clears the last shown
    // message and the acknowledged code when the count is 0. True when 0x402 was due.
    bool CheckJobState(int jobCount, int printing);
    int JobCount() const;
    int Printing() const;
    void SetLastResult(int result);
    int LastResult() const;
    void SetLastMessage(const std::wstring& message);
    std::wstring LastMessage() const;
    // The dialog was brought forward by the main window.
    void MarkShown();
    // The dialog was hidden by an answer button.
    void ClearShown();
    bool Shown() const;
    // The dialog shows the printer's state (no event); afterPoll: at the refresh that follows its
    // status poll. The acknowledged code is dropped once the state has been shown at two polls
    // in a row, so an event the printer clears and raises again at once (one status reading of
    // the SDK, or the reading after an answer reset it) stays acknowledged, whenever the
    // dialog's refresh falls between the two; one that stays away a whole poll is new again.
    void ShowingState(bool afterPoll);
    // The dialog shows an event (or a pseudo event).
    void ShowingEvent();

private:
    void Post() const;

    mutable std::mutex m_lock;
    HWND m_hWnd;
    int m_nStatus = kNoStatus;
    std::vector<QRMEventCallbackData> m_errors;
    std::vector<QRMEventCallbackData> m_warnings;
    QRMEventCallbackData m_inkLow{};
    QRMEventCallbackData m_inkEnd{};
    QRMEventCallbackData m_acknowledgedInkLow{};
    uint32_t m_nAcknowledgedCode = 0;
    int m_nJobCount = 0;
    int m_bPrinting = 0;
    int m_nLastResult = 0;
    std::wstring m_strLastMessage;
    bool m_bShown = false;
    bool m_bStateShown = false;
    int m_nStatePolls = 0;  // polls the state has been shown at since it was last shown anew
};
