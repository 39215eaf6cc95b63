// The status polling of one printer object: one poll about every 1500 ms on a thread of its
// own, which refreshes the object's status and state, reports finished prints and state
// changes, and turns the status into events compared with those already reported.
#pragma once

#include "platform/handles.h"
#include "station/sdk/QRMThread.h"

#include <windows.h>

#include <atomic>
#include <cstdint>

class CQRMPrinter;
class IMachineCtrlIF;

class CQRMStatusMonitor {
public:
    static constexpr DWORD kPollPeriodMs = 1500;

    CQRMStatusMonitor();
    // Stops the thread and waits for it.
    ~CQRMStatusMonitor();
    CQRMStatusMonitor(const CQRMStatusMonitor&) = delete;
    CQRMStatusMonitor& operator=(const CQRMStatusMonitor&) = delete;

    // Creates the polling thread, held until Resume: 0, or -2006.
    int StartPolling(CQRMPrinter* printer, IMachineCtrlIF* machineCtrl);
    void Resume();
    void Stop();
    // One poll.
    void CheckStatus();
    uint32_t PollCount() const { return m_nPolls.load(); }

private:
    void Run();

    CQRMPrinter* m_pPrinter = nullptr;
    IMachineCtrlIF* m_pMachineCtrl = nullptr;
    kv::platform::UniqueHandle m_hStop;
    kv::platform::UniqueHandle m_hResume;
    std::atomic<bool> m_bStop{false};
    std::atomic<uint32_t> m_nPolls{0};
    int32_t m_nJobTimeout = -1;  // [Job] Timeout of the settings file, seconds (-1: not set)
    CQRMThread m_thread;
};
