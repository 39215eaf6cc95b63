#include "layers/platformemu/emu_clock.h"

#include "layers/platformemu/emu_timers.h"

#include "layers/logger/log_channel.h"

#include <cwchar>
#include <string>
#include <vector>

namespace kvpe {

namespace {
// Real-time slice of a timed condition wait: the fallback for a time step that came between
// the waiter's registration and its sleep (the step also wakes the condition itself).
constexpr DWORD kConditionSliceMs = 20;
// Real-time cap on the wait for a woken thread to sleep again.
constexpr DWORD kIdleCapMs = 5000;
// Real time a thread at work outside the clock holds the wait for idle threads before the clock
// asks whether it waits in a message loop instead (a message sent to it is taken at once), and
// how long it has to take that message.
constexpr DWORD kLoopProbeMs = 100;
constexpr DWORD kLoopAnswerMs = 20;
// Real-time cap of a free-clock wait for an object that another thread or process hands back
// at once: a mutex held for a moment, and the debug-log channel's buffer, which its reader frees
// once it has taken the record in it. Such a wait ends once the object is given back, as a real
// wait does, instead of failing at its first look, which may come before the holder had its
// turn (a log record written then was dropped while the reader was still at the one before).
constexpr DWORD kFreeLockGraceMs = 2000;
// Real-time grace of a stepped-clock wait for the debug-log reader to free its buffer (or for
// the channel's mutex a writer holds meanwhile), within the advances' cap for a thread at work.
constexpr DWORD kLogReaderGraceMs = 2000;

using QueryObject = LONG(WINAPI*)(HANDLE, int, PVOID, ULONG, PULONG);

QueryObject NtQuery()
{
    static const QueryObject query = reinterpret_cast<QueryObject>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQueryObject")));
    return query;
}

// A UNICODE_STRING, the head of the object type and object name records.
struct ObjectText {
    USHORT length;
    USHORT maximum;
    PWSTR text;
};

// The kernel's name of the handle's object type ("Mutant", "Event", ...); empty when unknown.
std::wstring TypeOf(HANDLE handle)
{
    alignas(8) unsigned char buffer[512] = {};
    ULONG length = 0;
    if (NtQuery()(handle, 2 /* ObjectTypeInformation */, buffer, sizeof(buffer), &length) < 0) return {};
    const auto* name = reinterpret_cast<const ObjectText*>(buffer);
    return name->text != nullptr ? std::wstring(name->text, name->length / sizeof(WCHAR)) : std::wstring();
}

// Whether the object's name ends in the channel object's name without its namespace. Only
// events and mutexes are asked for their names: the name of some other objects (a pipe with a
// read under way) cannot be asked without waiting.
bool NamedAs(HANDLE handle, const wchar_t* channelName)
{
    const std::wstring full = channelName;
    const std::wstring tail = full.substr(full.find(L'\\') + 1);
    alignas(8) unsigned char buffer[1024] = {};
    ULONG length = 0;
    if (NtQuery()(handle, 1 /* ObjectNameInformation */, buffer, sizeof(buffer) - sizeof(WCHAR), &length) < 0)
        return false;
    const auto* name = reinterpret_cast<const ObjectText*>(buffer);
    if (name->text == nullptr) return false;
    const std::wstring text(name->text, name->length / sizeof(WCHAR));
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Whether the event is the debug-log channel's buffer event.
bool IsLogBuffer(HANDLE handle) { return NamedAs(handle, kvlayers::kLogBufferReadyName); }

// Whether one of the handles is handed back at once by its holder.
bool HandedBack(DWORD count, const HANDLE* handles)
{
    if (NtQuery() == nullptr) return false;
    for (DWORD i = 0; i < count; ++i) {
        const std::wstring type = TypeOf(handles[i]);
        if (type == L"Mutant" || (type == L"Event" && IsLogBuffer(handles[i]))) return true;
    }
    return false;
}

// Whether one of the objects is one of the debug-log channel: its buffer event, which the
// reader (a program of its own, in real time) sets once it has taken the record in it, or its
// mutex, which a writer holds only while it waits for that.
bool LogChannelWait(const std::vector<WaitObject>& objects)
{
    for (const WaitObject& o : objects) {
        if ((o.kind == WaitKind::Event && IsLogBuffer(o.handle)) ||
            (o.kind == WaitKind::Mutex && NamedAs(o.handle, kvlayers::kLogMutexName)))
            return true;
    }
    return false;
}

// The basic records of the kernel's query of an event, a semaphore, a mutex and a timer; each
// reads the object's state without waiting for it, so without taking it.
struct EventState {
    int type;
    LONG state;
};
struct SemaphoreState {
    ULONG count;
    ULONG maximum;
};
struct MutexState {
    LONG count;  // 1: free; 0 or less: owned
    BOOLEAN ownedByCaller;
    BOOLEAN abandoned;
};
struct TimerState {
    LARGE_INTEGER remaining;
    BOOLEAN signalled;
};

QueryObject NtFunction(const char* name)
{
    return reinterpret_cast<QueryObject>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), name)));
}

// The object's basic record (class 0 of its kind's query); false when it cannot be read (no
// query right on the handle).
template <class Record>
bool Query(QueryObject query, HANDLE handle, Record& out)
{
    ULONG length = 0;
    return query != nullptr && query(handle, 0, &out, sizeof(out), &length) >= 0;
}

uint64_t Ticks(const FILETIME& f) { return (static_cast<uint64_t>(f.dwHighDateTime) << 32) | f.dwLowDateTime; }
}  // namespace

SteppedClock& SteppedClock::Instance()
{
    static SteppedClock* clock = [] {
        auto* c = new SteppedClock();  // kept for the life of the process
        wchar_t mode[16] = {};
        if (GetEnvironmentVariableW(L"KVPLATFORMEMU_CLOCK", mode, 16) > 0 && wcscmp(mode, L"free") == 0) {
            c->m_free = true;
            c->m_now = ::GetTickCount64();
            wchar_t timers[16] = {};
            c->m_heldTimers = GetEnvironmentVariableW(L"KVPLATFORMEMU_TIMERS", timers, 16) > 0 && wcscmp(timers, L"held") == 0;
        }
        return c;
    }();
    return *clock;
}

uint64_t SteppedClock::RealWallTicks()
{
    FILETIME f{};
    ::GetSystemTimeAsFileTime(&f);
    return Ticks(f);
}

void SteppedClock::Step(uint64_t startMs)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_wallSet) {
        m_wallBase = RealWallTicks();
        m_wallSet = true;
    }
    if (m_stepped) {
        // Set again while stepped: no time passes. The wall time goes on from where it stood,
        // and every sleeping thread and stepped timer keeps the time it had left. (The
        // deadlines stayed where they were: set back, the printers' polling threads slept on
        // for the whole jump and never woke within a test's turns; set forward, every wait
        // ran out at the next turn.)
        m_wallBase += (m_now - m_wallTick) * 10000ull;
        for (auto& entry : m_slots) {
            Slot& s = entry.second;
            if (!s.asleep || s.deadline == kForever) continue;
            const uint64_t left = s.deadline > m_now ? s.deadline - m_now : 0;
            s.deadline = startMs + left;
        }
        MoveStepTimers(m_now, startMs);
    }
    m_wallTick = startMs;
    m_stepped = true;
    m_now = startMs;
    if (!m_zoneSet) {
        m_zoneSet = true;
        m_bias = 0;
    }
}

void SteppedClock::Real()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_wallSet) {
            // The wall time keeps running from where the stepped clock left it.
            m_wallBase += (m_now - m_wallTick) * 10000ull;
            m_wallTick = ::GetTickCount64();
        }
        m_stepped = false;
        for (auto& entry : m_slots) {
            Slot& s = entry.second;
            if (s.asleep) {
                s.due = true;
                s.asleep = false;
                SetEvent(s.wake);
                if (s.condition) WakeAllConditionVariable(s.condition);
            }
        }
        m_changed.notify_all();
    }
    // The window timers that ran on the stepped clock run on in real time.
    TimersToSystem();
}

bool SteppedClock::Stepped()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_stepped;
}

uint64_t SteppedClock::Now()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_stepped || m_free ? m_now : ::GetTickCount64();
}

SteppedClock::Slot& SteppedClock::SlotOf(DWORD threadId)
{
    Slot& s = m_slots[threadId];
    if (s.wake == nullptr) {
        s.wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        s.thread = OpenThread(SYNCHRONIZE, FALSE, threadId);
    }
    return s;
}

SteppedClock::Slot& SteppedClock::Enter(std::unique_lock<std::mutex>&, uint64_t deadline, PCONDITION_VARIABLE condition)
{
    Slot& s = SlotOf(GetCurrentThreadId());
    s.asleep = true;
    ++s.sleeps;
    s.due = false;
    s.ignored = false;
    s.deadline = deadline;
    s.condition = condition;
    m_changed.notify_all();
    return s;
}

void SteppedClock::Leave(Slot& s)
{
    s.asleep = false;
    s.condition = nullptr;
    s.objects.clear();
    s.waitAll = false;
    s.messages = false;
    s.wakeMask = 0;
    s.posted = false;
    s.leaving = false;
    if (s.detachOnWake) {
        // Back to its message loop, outside the clock: no advance waits for it any more.
        s.detachOnWake = false;
        s.ignored = true;
    }
    m_changed.notify_all();
}

void SteppedClock::Sleep(DWORD ms)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (m_free && !m_stepped && ms != INFINITE) {
        m_now += ms;
        return;
    }
    if (!m_stepped || ms == 0) {
        lock.unlock();
        ::Sleep(ms);
        return;
    }
    Slot& s = Enter(lock, ms == INFINITE ? kForever : m_now + ms, nullptr);
    for (;;) {
        lock.unlock();
        WaitForSingleObject(s.wake, INFINITE);
        lock.lock();
        if (!m_stepped || (s.due && m_now >= s.deadline)) break;
    }
    Leave(s);
}

DWORD SteppedClock::Wait(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD ms)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (m_free && !m_stepped && ms != INFINITE) {
        lock.unlock();
        DWORD r = ::WaitForMultipleObjects(count, handles, waitAll, 0);
        if (r == WAIT_TIMEOUT && ms > 0 && HandedBack(count, handles))
            r = ::WaitForMultipleObjects(count, handles, waitAll, ms < kFreeLockGraceMs ? ms : kFreeLockGraceMs);
        lock.lock();
        if (r == WAIT_TIMEOUT) m_now += ms;
        return r;
    }
    if (!m_stepped || ms == 0) {
        lock.unlock();
        return ::WaitForMultipleObjects(count, handles, waitAll, ms);
    }
    // A wait for the debug-log reader is no sleep of the stepped clock: the reader frees the
    // buffer in real time, so the writer waits for it awake, and the advances wait for a writer
    // the clock knows as for any thread at work. (Counted asleep, its thread let every advance end
    // while it still had lines to write and its work to finish, and the next advance ran the time
    // on to the wait's deadline: one line of a busy reader took ten seconds of the printer's time.)
    // Nor does a line make its thread known to the clock: a thread whose only waits of the clock
    // are its lines (one that then waits outside the clock for good) holds no advance. Only a
    // reader that has not taken the record within the grace leaves the rest of the wait to the
    // clock.
    lock.unlock();
    const std::vector<WaitObject> objects = WaitObjects(count, handles);
    if (LogChannelWait(objects)) {
        const DWORD first = ::WaitForMultipleObjects(count, handles, waitAll, ms < kLogReaderGraceMs ? ms : kLogReaderGraceMs);
        if (first != WAIT_TIMEOUT) return first;
    }
    lock.lock();
    if (!m_stepped) {
        lock.unlock();
        return ::WaitForMultipleObjects(count, handles, waitAll, ms);
    }
    if (count == 1) waitAll = FALSE;  // one object: the same wait either way
    Slot& s = Enter(lock, ms == INFINITE ? kForever : m_now + ms, nullptr);
    s.objects = objects;
    s.waitAll = waitAll != FALSE;
    DWORD result = WAIT_TIMEOUT;
    if (waitAll || count >= MAXIMUM_WAIT_OBJECTS) {
        // The wake event cannot join an all-objects wait: look at the objects between steps.
        for (;;) {
            lock.unlock();
            result = ::WaitForMultipleObjects(count, handles, waitAll, 0);
            if (result != WAIT_TIMEOUT) s.leaving = true;
            if (result == WAIT_TIMEOUT) WaitForSingleObject(s.wake, 5);
            lock.lock();
            if (result != WAIT_TIMEOUT) break;
            if (!m_stepped) {
                lock.unlock();
                result = ::WaitForMultipleObjects(count, handles, waitAll, 0);
                lock.lock();
                break;
            }
            if (s.due && m_now >= s.deadline) break;
        }
    } else {
        std::vector<HANDLE> all(handles, handles + count);
        all.push_back(s.wake);
        for (;;) {
            lock.unlock();
            result = ::WaitForMultipleObjects(count + 1, all.data(), FALSE, INFINITE);
            if (result != WAIT_OBJECT_0 + count) s.leaving = true;
            lock.lock();
            if (result != WAIT_OBJECT_0 + count) break;  // an object, abandoned, or failed
            if (!m_stepped) {
                // The clock went real: the rest of the wait is the system's.
                lock.unlock();
                result = ::WaitForMultipleObjects(count, handles, FALSE, 0);
                lock.lock();
                break;
            }
            if (s.due && m_now >= s.deadline) {
                result = WAIT_TIMEOUT;
                break;
            }
        }
    }
    Leave(s);
    return result;
}

BOOL SteppedClock::SleepCondition(PCONDITION_VARIABLE condition, PSRWLOCK srw, DWORD ms, ULONG flags)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (m_free && !m_stepped && ms != INFINITE) {
        lock.unlock();
        const BOOL woken = ::SleepConditionVariableSRW(condition, srw, 0, flags);
        lock.lock();
        if (!woken) m_now += ms;
        return woken;
    }
    if (!m_stepped || ms == 0) {
        lock.unlock();
        return ::SleepConditionVariableSRW(condition, srw, ms, flags);
    }
    Slot& s = Enter(lock, ms == INFINITE ? kForever : m_now + ms, condition);
    BOOL result = FALSE;
    for (;;) {
        lock.unlock();
        const BOOL woken = ::SleepConditionVariableSRW(condition, srw, kConditionSliceMs, flags);
        lock.lock();
        if (s.due && m_now >= s.deadline) {
            result = FALSE;
            break;
        }
        if (woken || !m_stepped) {
            result = TRUE;  // notified (or a wake-up the caller treats as spurious)
            break;
        }
    }
    Leave(s);
    if (!result) SetLastError(ERROR_TIMEOUT);
    return result;
}

DWORD SteppedClock::WaitMessages(DWORD count, const HANDLE* handles, DWORD ms, DWORD wakeMask, DWORD flags)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (m_free && !m_stepped && ms != INFINITE) {
        lock.unlock();
        const DWORD r = ::MsgWaitForMultipleObjectsEx(count, handles, 0, wakeMask, flags);
        lock.lock();
        if (r == WAIT_TIMEOUT) m_now += ms;
        return r;
    }
    // Not stepped, no wait, all objects with the input (no wake event can join that), no room for
    // the wake event, or an endless wait of a thread the clock does not know: the system's wait.
    const DWORD self = GetCurrentThreadId();
    if (!m_stepped || ms == 0 || (flags & MWMO_WAITALL) != 0 || count + 1 >= MAXIMUM_WAIT_OBJECTS ||
        (ms == INFINITE && m_slots.find(self) == m_slots.end())) {
        lock.unlock();
        return ::MsgWaitForMultipleObjectsEx(count, handles, ms, wakeMask, flags);
    }
    lock.unlock();
    const std::vector<WaitObject> objects = WaitObjects(count, handles);
    lock.lock();
    if (!m_stepped) {
        lock.unlock();
        return ::MsgWaitForMultipleObjectsEx(count, handles, ms, wakeMask, flags);
    }
    Slot& s = Enter(lock, ms == INFINITE ? kForever : m_now + ms, nullptr);
    s.objects = objects;
    s.messages = true;
    s.wakeMask = wakeMask;
    s.posted = false;
    std::vector<HANDLE> all(handles, handles + count);
    all.push_back(s.wake);
    const DWORD input = WAIT_OBJECT_0 + count + 1;
    DWORD result = WAIT_TIMEOUT;
    for (;;) {
        lock.unlock();
        DWORD r = ::MsgWaitForMultipleObjectsEx(count + 1, all.data(), INFINITE, wakeMask, flags);
        if (r != WAIT_OBJECT_0 + count) s.leaving = true;
        lock.lock();
        if (r == input) {
            result = WAIT_OBJECT_0 + count;  // the caller's index of input
            break;
        }
        if (r != WAIT_OBJECT_0 + count) {
            result = r;  // an object, abandoned, or failed
            break;
        }
        if (!m_stepped) {
            // The clock went real: the rest of the wait is the system's (an endless one stays
            // endless: a caller that waits for a thread to end must not see it time out).
            lock.unlock();
            result = ::MsgWaitForMultipleObjectsEx(count, handles, ms == INFINITE ? INFINITE : 0, wakeMask, flags);
            lock.lock();
            break;
        }
        if (s.due && m_now >= s.deadline) {
            result = WAIT_TIMEOUT;
            break;
        }
    }
    Leave(s);
    return result;
}

void SteppedClock::WallTime(FILETIME* utc)
{
    std::lock_guard<std::mutex> lock(m_lock);
    uint64_t ticks;
    if (!m_wallSet) {
        ticks = RealWallTicks();
    } else {
        const uint64_t now = m_stepped ? m_now : ::GetTickCount64();
        ticks = m_wallBase + (now - m_wallTick) * 10000ull;
    }
    utc->dwLowDateTime = static_cast<DWORD>(ticks);
    utc->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
}

DWORD SteppedClock::TimeZone(TIME_ZONE_INFORMATION* zone)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_zoneSet) {
            ZeroMemory(zone, sizeof(*zone));
            zone->Bias = m_bias;
            lstrcpynW(zone->StandardName, L"Emulated Standard Time", 32);
            lstrcpynW(zone->DaylightName, L"Emulated Standard Time", 32);
            return TIME_ZONE_ID_UNKNOWN;
        }
    }
    return ::GetTimeZoneInformation(zone);
}

std::vector<WaitObject> WaitObjects(DWORD count, const HANDLE* handles)
{
    std::vector<WaitObject> out;
    for (DWORD i = 0; i < count; ++i) {
        const std::wstring type = NtQuery() != nullptr ? TypeOf(handles[i]) : std::wstring();
        const WaitKind kind = type == L"Event"       ? WaitKind::Event
                          : type == L"Semaphore" ? WaitKind::Semaphore
                          : type == L"Mutant"    ? WaitKind::Mutex
                          : type == L"Timer"     ? WaitKind::Timer
                          : type == L"Thread" || type == L"Process" ? WaitKind::Ending
                                                                    : WaitKind::Other;
        out.push_back(WaitObject{handles[i], kind});
    }
    return out;
}

bool SteppedClock::Signalled(const Slot& s)
{
    if (s.leaving || s.posted) return true;
    if (s.objects.empty()) return false;
    static const QueryObject queryEvent = NtFunction("NtQueryEvent");
    static const QueryObject querySemaphore = NtFunction("NtQuerySemaphore");
    static const QueryObject queryMutex = NtFunction("NtQueryMutant");
    static const QueryObject queryTimer = NtFunction("NtQueryTimer");
    size_t set = 0;
    for (const WaitObject& o : s.objects) {
        bool on = false;
        switch (o.kind) {
        case WaitKind::Event: {
            EventState e{};
            on = Query(queryEvent, o.handle, e) && e.state != 0;
            break;
        }
        case WaitKind::Semaphore: {
            SemaphoreState e{};
            on = Query(querySemaphore, o.handle, e) && e.count > 0;
            break;
        }
        case WaitKind::Mutex: {
            MutexState e{};
            on = Query(queryMutex, o.handle, e) && (e.count > 0 || e.abandoned);
            break;
        }
        case WaitKind::Timer: {
            TimerState e{};
            on = Query(queryTimer, o.handle, e) && e.signalled;
            break;
        }
        case WaitKind::Ending: on = WaitForSingleObject(o.handle, 0) == WAIT_OBJECT_0; break;  // never taken
        case WaitKind::Other: break;  // its state cannot be read without waiting: counted unsignalled
        }
        if (on) ++set;
        if (on && !s.waitAll) return true;
    }
    return s.waitAll && set == s.objects.size();
}

bool SteppedClock::IdleLocked(DWORD except)
{
    for (auto it = m_slots.begin(); it != m_slots.end();) {
        Slot& s = it->second;
        if (!s.asleep && s.thread != nullptr && WaitForSingleObject(s.thread, 0) == WAIT_OBJECT_0) {
            CloseHandle(s.thread);
            CloseHandle(s.wake);
            it = m_slots.erase(it);
            continue;
        }
        if (it->first != except && !s.ignored) {
            // At work, or asleep in a wait whose object another thread has just signalled: that
            // thread runs next, in real time, and must have had its turn before time moves on (a
            // waiter woken by a status poll read the printer's state only after the next poll
            // had changed it again).
            if (!s.asleep || Signalled(s)) return false;
        }
        ++it;
    }
    return true;
}

int SteppedClock::WaitIdle(DWORD realTimeoutMs)
{
    const DWORD self = GetCurrentThreadId();
    const uint64_t end = ::GetTickCount64() + realTimeoutMs;
    uint64_t probe = ::GetTickCount64() + kLoopProbeMs;
    std::unique_lock<std::mutex> lock(m_lock);
    while (!IdleLocked(self)) {
        if (::GetTickCount64() >= probe) {
            LeaveOutThreadsInMessageLoops(lock, self);
            probe = ::GetTickCount64() + kLoopProbeMs;
            continue;
        }
        if (::GetTickCount64() >= end) {
            for (auto& entry : m_slots) {
                Slot& s = entry.second;
                if (entry.first != self && (!s.asleep || Signalled(s))) s.ignored = true;
            }
            return 1;
        }
        m_changed.wait_for(lock, std::chrono::milliseconds(5));
    }
    return 0;
}

namespace {
BOOL CALLBACK FirstWindow(HWND window, LPARAM found)
{
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// Whether the thread takes a message sent to one of its windows within the answer time: it is
// in a message loop with nothing else to do. A thread without windows never answers.
bool TakesMessagesNow(DWORD threadId)
{
    HWND window = nullptr;
    EnumThreadWindows(threadId, FirstWindow, reinterpret_cast<LPARAM>(&window));
    DWORD_PTR ignored = 0;
    return window != nullptr &&
           SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_BLOCK | SMTO_ABORTIFHUNG, kLoopAnswerMs, &ignored) != 0;
}
}  // namespace

void SteppedClock::LeaveOutThreadsInMessageLoops(std::unique_lock<std::mutex>& lock, DWORD except)
{
    std::vector<std::pair<DWORD, uint64_t>> working;
    for (const auto& entry : m_slots) {
        const Slot& s = entry.second;
        if (entry.first != except && !s.ignored && !s.asleep) working.emplace_back(entry.first, s.sleeps);
    }
    if (working.empty()) return;
    // Asked without the lock: the thread may be on its way into the clock.
    lock.unlock();
    std::vector<std::pair<DWORD, uint64_t>> idle;
    for (const auto& w : working)
        if (TakesMessagesNow(w.first)) idle.push_back(w);
    lock.lock();
    for (const auto& w : idle) {
        const auto found = m_slots.find(w.first);
        // Still at work outside the clock since it was asked (no wait of the clock meanwhile).
        if (found != m_slots.end() && !found->second.asleep && found->second.sleeps == w.second)
            found->second.ignored = true;
    }
}

int SteppedClock::Advance(uint64_t ms) { return Advance(ms, kIdleCapMs); }

int SteppedClock::Advance(uint64_t ms, DWORD realCapMs)
{
    int result = 0;
    uint64_t target;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_stepped) return -5;
        target = m_now + ms;
    }
    for (;;) {
        bool woke = false;
        uint64_t now = 0;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            uint64_t next = kForever;
            for (auto& entry : m_slots) {
                const Slot& s = entry.second;
                if (s.asleep && s.deadline <= target && s.deadline < next) next = s.deadline;
            }
            const uint64_t timer = NextTimerDue();
            if (timer <= target && timer < next) next = timer;
            m_now = next == kForever ? target : (next > m_now ? next : m_now);
            for (auto& entry : m_slots) {
                Slot& s = entry.second;
                if (s.asleep && s.deadline <= m_now) {
                    s.due = true;
                    s.asleep = false;
                    s.ignored = false;  // a wait left out as signalled (WaitIdle's cap) ends by time
                    woke = true;
                    SetEvent(s.wake);
                    if (s.condition) WakeAllConditionVariable(s.condition);
                }
            }
            now = m_now;
            // A thread waiting for its messages that a window timer due now posts to is woken by
            // the post: it counts as at work from now on, before it has even seen the message,
            // and has its turn before time moves on.
            for (const DWORD thread : TimerThreadsDue(now)) {
                const auto found = m_slots.find(thread);
                if (found == m_slots.end()) continue;
                Slot& s = found->second;
                if (s.asleep && s.messages && (s.wakeMask & (QS_POSTMESSAGE | QS_TIMER)) != 0) s.posted = true;
            }
        }
        // Window timers due now post their WM_TIMER (outside the lock: posting may wait).
        if (FireTimers(now)) woke = true;
        if (WaitIdle(realCapMs) != 0) result = 1;
        if (!woke) {
            if (now >= target) break;
            // What was due at `now` went before it could run (a window timer killed or set again
            // by its window's thread between the look and the firing): on to the next deadline,
            // never back with time short of the target.
            continue;
        }
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_now >= target) {
            // Threads woken at the target may have gone to sleep until it again (ms 0).
            bool more = false;
            for (auto& entry : m_slots) {
                if (entry.second.asleep && entry.second.deadline <= target) more = true;
            }
            if (NextTimerDue() <= target) more = true;
            if (!more) break;
        }
    }
    return result;
}

int SteppedClock::WaitSleepers(DWORD count, DWORD realTimeoutMs)
{
    const uint64_t end = ::GetTickCount64() + realTimeoutMs;
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        DWORD n = 0;
        for (auto& entry : m_slots) {
            if (entry.second.asleep && !entry.second.messages) ++n;
        }
        if (n >= count) return 0;
        if (::GetTickCount64() >= end) return 1;
        m_changed.wait_for(lock, std::chrono::milliseconds(5));
    }
}

void SteppedClock::Attach()
{
    std::lock_guard<std::mutex> lock(m_lock);
    Slot& s = SlotOf(GetCurrentThreadId());
    s.asleep = false;
    s.ignored = false;
    m_changed.notify_all();
}

bool SteppedClock::Detach(DWORD threadId, bool onWake)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const auto found = m_slots.find(threadId);
    if (found == m_slots.end()) return false;
    // Asleep in the clock it is woken and waited for as before (on wake: until it has left the
    // clock); awake it is left out until it next sleeps in the clock (Enter takes the mark away).
    if (!found->second.asleep) found->second.ignored = true;
    else if (onWake || found->second.messages) found->second.detachOnWake = true;
    m_changed.notify_all();
    return true;
}

DWORD SteppedClock::Sleepers()
{
    std::lock_guard<std::mutex> lock(m_lock);
    DWORD n = 0;
    for (auto& entry : m_slots) {
        if (entry.second.asleep && !entry.second.messages) ++n;
    }
    return n;
}

bool SteppedClock::Asleep(DWORD threadId)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const auto found = m_slots.find(threadId);
    return found != m_slots.end() && found->second.asleep && !found->second.messages;
}

void SteppedClock::SetWallTime(const FILETIME& utc)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_wallSet = true;
    m_wallBase = Ticks(utc);
    m_wallTick = m_stepped ? m_now : ::GetTickCount64();
}

void SteppedClock::SetTimeZone(LONG biasMinutes)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_zoneSet = true;
    m_bias = biasMinutes;
}

}  // namespace kvpe
