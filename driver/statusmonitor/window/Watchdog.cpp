/*
 * Runs a thread that compares a counter with its value one wait earlier and calls the emergency
 * procedure when it has not moved. IncrementCounter feeds it, Wakeup starts it and Shutdown ends
 * it, after which Wakeup can start it again. The threads share the atomics and the period event.
 */
#include "driver/statusmonitor/window/Watchdog.h"

#include "platform/clock.h"

#include <string>

CWatchDog::~CWatchDog() { Shutdown(); }

CStmString CWatchDog::EventName(const wchar_t* name) {
    std::wstring text = std::wstring(L"WatchDogPeriodEvent_") + (name != nullptr ? name : L"");
    // Windows reads a backslash in an event name as a namespace separator, so \\server\prn becomes
    // //server/prn.
    for (wchar_t& c : text)
        if (c == L'\\') c = L'/';
    return CStmString(text.c_str());
}

void CWatchDog::Wakeup(const wchar_t* name, EmergencyProc proc) {
    if (m_thread.joinable()) return;
    m_bRunning = 0;
    m_pEmergency = proc;
    m_hPeriodEvent.reset(CreateEventW(nullptr, TRUE, FALSE, EventName(name)));
    try {
        // Set before the thread starts, since WatchDogMain ends when it finds 0 after its wait.
        m_bRunning = 1;
        m_thread = std::thread(&CWatchDog::WatchDogMain, this);
    } catch (...) {
        m_bRunning = 0;  // no thread: no watching
    }
}

void CWatchDog::IncrementCounter() {
    // The count changes before the event wakes the thread; the other way round it could still see
    // the old count and raise the emergency.
    ++m_nCounter;
    SetPeriodEvent();
}

void CWatchDog::SetPeriodEvent() {
    if (m_hPeriodEvent) SetEvent(m_hPeriodEvent.get());
}

void CWatchDog::WaitOnePeriod() {
    const int32_t period = m_nPeriod;
    if (m_hPeriodEvent) {
        ResetEvent(m_hPeriodEvent.get());
        // A shutdown that set the event just before the reset would be lost: running is cleared
        // before the event is set, so it is looked at after the reset.
        if (m_bRunning == 0) return;
        kv::platform::WaitForObject(m_hPeriodEvent.get(), static_cast<DWORD>(period > 0 ? period : 0) * 1000u);
        return;
    }
    uint64_t noted = kv::platform::NowMs();
    m_nSecondsSlept = 0;
    while (m_nPeriod > 0) {
        if (m_bRunning == 0) return;
        const uint64_t now = kv::platform::NowMs();
        // A clock set back restarts the measurement, which keeps the unsigned difference from
        // wrapping; the count of sleeps still bounds the wait.
        if (now < noted) noted = now;
        if ((now - noted) / 1000 >= static_cast<uint64_t>(m_nPeriod.load())) return;
        kv::platform::SleepMs(1000);
        if (++m_nSecondsSlept >= m_nPeriod) return;
    }
}

void CWatchDog::WatchDogMain(CWatchDog* self) {
    int32_t snapshot = self->m_nCounter;
    for (;;) {
        self->WaitOnePeriod();
        if (self->m_bRunning == 0) break;
        const EmergencyProc proc = self->m_pEmergency;
        if (self->m_nCounter == snapshot && proc != nullptr) proc();
        snapshot = self->m_nCounter;
    }
}

void CWatchDog::Shutdown() {
    if (m_thread.joinable()) {
        m_bRunning = 0;
        // Cuts the current wait short, so the join below need not last a whole period.
        if (m_hPeriodEvent) SetEvent(m_hPeriodEvent.get());
        if (m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
        else m_thread.detach();
    }
    m_hPeriodEvent.reset();
    m_bRunning = 0;
    m_nCounter = 0;
    m_pEmergency = nullptr;
    m_nSecondsSlept = 0;
    m_nPeriod = kDefaultPeriod;
}
