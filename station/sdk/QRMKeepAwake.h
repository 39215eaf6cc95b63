// Keep-awake while the printer works: one process-wide count of accepted printer work, and a
// thread that tells the system it is required while the count is above 0.
#pragma once

// Raises the count; the first raise starts the keep-awake thread.
void QRMKeepAwakeRequest();
// Lowers the count by 1 when above 0 (clear: sets it to 0), then wakes the keep-awake thread.
void QRMKeepAwakeRelease(bool clear);
// The count now (tests and logs).
int QRMKeepAwakeCount();
// Keep-awake threads running now.
int QRMKeepAwakeThreads();

// One raise of the count owned by work that waits before it runs (a maintenance held for the
// non-genuine-ink reminder): given back when the owner goes, unless it was handed on to the
// work's own end (the finish callback's post-process, or its thread's end at close).
class CQRMKeepAwakeHold {
public:
    CQRMKeepAwakeHold() { QRMKeepAwakeRequest(); }
    ~CQRMKeepAwakeHold()
    {
        if (m_bHeld) QRMKeepAwakeRelease(false);
    }
    CQRMKeepAwakeHold(const CQRMKeepAwakeHold&) = delete;
    CQRMKeepAwakeHold& operator=(const CQRMKeepAwakeHold&) = delete;

    // From now on the work's end gives the raise back.
    void HandOver() { m_bHeld = false; }
    bool Held() const { return m_bHeld; }

private:
    bool m_bHeld = true;
};
