// The status-monitor switch of one printer: a counter of the holders that keep the printer's
// status monitor off, shared by every process (a named 4-byte mapping under a named mutex,
// both named after the printer), and the queue's printer data value STMSetting (0 the monitor
// may run, 2 it must stay off) that the status monitor reads.
//
// Each holder is one printer handle of one printer object, for one reason (the application's
// switch, or an initialisation that keeps the monitor off until the handle closes). A holder
// raises the counter once however often it switches off, lowers it once when it switches on
// or closes, and a handle that holds nothing lowers nothing; the counter never goes below 0.
#pragma once

#include "platform/handles.h"

#include <windows.h>

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <utility>

std::wstring QRMSTMCounterMutexName(const std::wstring& printer);
std::wstring QRMSTMCounterMappingName(const std::wstring& printer);

enum : int {
    QRMERROR_STM_MAPPING = -2013,
    QRMERROR_STM_MUTEX = -2014,
};

class CQRMSTMCounter {
public:
    enum Reason { kApplication = 0, kInitialize = 1 };

    explicit CQRMSTMCounter(const std::wstring& printerName);
    virtual ~CQRMSTMCounter() = default;
    CQRMSTMCounter(const CQRMSTMCounter&) = delete;
    CQRMSTMCounter& operator=(const CQRMSTMCounter&) = delete;

    // Creates or opens the counter objects: 0, -2014 (mutex) or -2013 (mapping).
    virtual int MakeSTMCounter();
    // Raises or lowers the shared counter (not below 0); the new count (0 on a failed map).
    virtual int STMCounter(bool raise);
    // Writes STMSetting: 0 when the monitor may run, 2 when not; TRUE when written.
    virtual BOOL SetSTMSetting(bool mayRun);

    // The application's switch (information id 106) for a handle: eSTM 1 keeps the monitor
    // off, 0 lets it run. 0, -12 (STMSetting not written), -2013/-2014.
    int Switch(uint32_t handle, uint32_t eSTM);
    // An initialisation of the handle keeps the monitor off until the handle closes.
    int HoldForInitialize(uint32_t handle);
    // Releases every hold of a handle (it closes); 0 or the counter objects' failure.
    int ReleaseHandle(uint32_t handle);
    // Whether the handle holds for a reason.
    bool Holds(uint32_t handle, Reason reason);
    // The shared count now (tests and logs).
    int Count();

private:
    int Hold(uint32_t handle, Reason reason);
    int Release(uint32_t handle, Reason reason);

    std::wstring m_strPrinterName;
    kv::platform::UniqueHandle m_hMutex;
    kv::platform::UniqueHandle m_hMapping;
    std::mutex m_lock;  // the holds of this object
    std::set<std::pair<uint32_t, int>> m_holds;
};
