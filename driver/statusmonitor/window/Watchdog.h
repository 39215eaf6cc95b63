// CWatchDog: watches the status window's status reads. Each read gives a sign of life
// (IncrementCounter); a whole period without one makes the watch thread call the emergency
// procedure (the status window's posts WM_USER+50 so it reads again), once per period while the
// reads stay away. Periods are waited through the clock seam: on the period event (a sign of
// life or a shutdown ends the wait early) or, without the event, in one-second sleeps.
#pragma once

#include "driver/statusmonitor/utilities/StmObject.h"
#include "driver/statusmonitor/utilities/StmString.h"
#include "platform/handles.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <thread>

class CWatchDog : public CStmObject {
public:
    using EmergencyProc = void (*)();
    static constexpr int32_t kDefaultPeriod = 180;

    CWatchDog() = default;
    ~CWatchDog() override;
    CWatchDog(const CWatchDog&) = delete;
    CWatchDog& operator=(const CWatchDog&) = delete;

    void SetPeriodSecond(int32_t seconds) { m_nPeriod = seconds; }
    // Starts the watch thread once; `name`: the printer name, or the port name without one.
    void Wakeup(const wchar_t* name, EmergencyProc proc);
    void IncrementCounter();
    // Stops and joins the thread (never from the watch thread), closes the event, resets all.
    void Shutdown();
    // The counter cleared and the period event set, as the status window does before Wakeup.
    void ClearCounter() { m_nCounter = 0; }
    void SetPeriodEvent();

    bool Running() const { return m_bRunning.load() != 0; }
    int32_t Period() const { return m_nPeriod; }
    // The event's name for a printer ("WatchDogPeriodEvent_" + name, '\' as '/').
    static CStmString EventName(const wchar_t* name);
    bool HasPeriodEvent() const { return static_cast<bool>(m_hPeriodEvent); }

private:
    static void WatchDogMain(CWatchDog* self);
    void WaitOnePeriod();

    std::atomic<int32_t> m_bRunning{0};
    std::thread m_thread;
    kv::platform::UniqueHandle m_hPeriodEvent;
    std::atomic<int32_t> m_nPeriod{kDefaultPeriod};
    int32_t m_nSecondsSlept = 0;
    std::atomic<int32_t> m_nCounter{0};
    std::atomic<EmergencyProc> m_pEmergency{nullptr};
};
