// The emulated platform's clock: real time until a test makes it stepped, then time that moves
// only when the test advances it, with every sleeping thread of the process known to it.
#pragma once

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace kvpe {

// An object a timed wait of the clock waits for, by the kind its state is read as without
// taking it (Ending: a thread or a process, which a wait never takes).
enum class WaitKind { Other, Event, Semaphore, Mutex, Timer, Ending };
struct WaitObject {
    HANDLE handle;
    WaitKind kind;
};
// The objects of a wait with their kinds (the kernel's type of each handle).
std::vector<WaitObject> WaitObjects(DWORD count, const HANDLE* handles);

class SteppedClock {
public:
    static SteppedClock& Instance();

    void Step(uint64_t startMs);
    void Real();
    bool Stepped();
    uint64_t Now();
    // A free-clock program started with KVPLATFORMEMU_TIMERS=held too: its window timers are
    // listed but never fire by themselves; the test posts their WM_TIMER, one turn at a time.
    bool HeldTimers() const { return m_heldTimers; }

    // The forms.
    void Sleep(DWORD ms);
    DWORD Wait(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD ms);
    BOOL SleepCondition(PCONDITION_VARIABLE condition, PSRWLOCK lock, DWORD ms, ULONG flags);
    // A window thread's wait for its messages (MsgWaitForMultipleObjectsEx). A thread the clock
    // knows waits in the clock: it counts as waiting, not at work, until input or an object ends
    // the wait (a window timer of the stepped clock posting to it counts as its wake). A thread
    // the clock does not know stays unknown in an endless wait, as in any wait outside the clock.
    DWORD WaitMessages(DWORD count, const HANDLE* handles, DWORD ms, DWORD wakeMask, DWORD flags);
    void WallTime(FILETIME* utc);
    DWORD TimeZone(TIME_ZONE_INFORMATION* zone);

    // The control.
    int Advance(uint64_t ms);
    int Advance(uint64_t ms, DWORD realCapMs);
    int WaitIdle(DWORD realTimeoutMs);
    DWORD Sleepers();
    bool Asleep(DWORD threadId);
    int WaitSleepers(DWORD count, DWORD realTimeoutMs);
    void Attach();
    // onWake: a thread asleep in the clock is left out from its wake on (Leave).
    bool Detach(DWORD threadId, bool onWake = false);
    void SetWallTime(const FILETIME& utc);
    void SetTimeZone(LONG biasMinutes);

private:
    static constexpr uint64_t kForever = UINT64_MAX;
    struct Slot {
        HANDLE thread = nullptr;  // SYNCHRONIZE, to see the thread end
        HANDLE wake = nullptr;    // auto-reset: time came or the clock went real
        bool asleep = false;
        bool due = false;         // woken by time
        bool ignored = false;     // did not return to the clock within a cap
        bool detachOnWake = false;  // ignored once it leaves the clock (KvPeClockDetachThreadOnWake)
        uint64_t deadline = 0;
        uint64_t sleeps = 0;      // waits of the clock it entered so far
        PCONDITION_VARIABLE condition = nullptr;
        // The objects of the timed wait it sleeps in (none in a plain sleep), and whether it
        // waits for all of them: a wait whose objects are signalled ends at once, so its thread
        // counts as at work, not asleep, in the wait for idle threads.
        std::vector<WaitObject> objects;
        bool waitAll = false;
        // A wait for messages (WaitMessages) and the input that ends it: no sleep the controls
        // count (KvPeClockSleepers, KvPeClockThreadAsleep), since its thread takes what is sent
        // or posted to it; `posted` once the clock posted it a window timer's message.
        bool messages = false;
        DWORD wakeMask = 0;
        bool posted = false;
        // Set by the thread itself the moment its wait returned for an object, before it takes
        // the clock's lock to leave: an object its wait took (an auto-reset event, a semaphore)
        // reads unsignalled from then on.
        std::atomic<bool> leaving{false};
    };

    SteppedClock() = default;
    Slot& SlotOf(DWORD threadId);  // under m_lock
    // Registers the caller asleep until deadline; its slot.
    Slot& Enter(std::unique_lock<std::mutex>& lock, uint64_t deadline, PCONDITION_VARIABLE condition);
    void Leave(Slot& slot);        // under m_lock
    bool IdleLocked(DWORD except);  // under m_lock
    // Threads at work outside the clock that take a message sent to them at once: they wait for
    // input in a message loop the clock does not see (a message box's), so they are left out
    // until they next wait in the clock, as the cap would leave them out later.
    void LeaveOutThreadsInMessageLoops(std::unique_lock<std::mutex>& lock, DWORD except);
    // Whether the wait the slot's thread sleeps in has what it waits for: it is leaving.
    static bool Signalled(const Slot& slot);
    uint64_t RealWallTicks();

    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_stepped = false;
    // Free form (a program started with KVPLATFORMEMU_CLOCK=free): every finite sleep and timed
    // wait returns at once (a wait after one look at its objects) and moves the time forward; a
    // wait on a held mutex first waits for its holder to give it back (at most 2 s of real time).
    bool m_free = false;
    bool m_heldTimers = false;
    uint64_t m_now = 0;
    std::map<DWORD, Slot> m_slots;
    bool m_wallSet = false;
    uint64_t m_wallBase = 0;   // 100 ns units at m_wallTick
    uint64_t m_wallTick = 0;   // clock ms when the wall time was set
    bool m_zoneSet = false;
    LONG m_bias = 0;
};

}  // namespace kvpe
