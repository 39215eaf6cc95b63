// The status window's time on the emulated platform's stepped clock. While a window under test
// runs, a helper thread moves time one second a turn (the polling thread's sleep), and before
// each turn waits until the window's thread has handled everything posted to it: a poll at a
// time, at the pace the window takes them, without waiting out a real second. The polling
// thread, the command channels, the progress monitor and the window timers all sleep on this
// clock; each turn returns once they sleep again.
#pragma once

#include "layers/platformemu/platformemu_control.h"
#include "tests/uidriver/SheetDriver.h"

#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace viewtest {

class SteppedPolls {
public:
    // Steps while alive. `window` gives the window once it has started (null before): time does
    // not move before, so nothing the window arms at its start runs out unseen. `ending` says
    // that the window has begun to end: its thread then joins the workers, which need the next
    // turns, so time moves without waiting for the window. A second object made while one steps
    // (a second start of the window inside the first) leaves time to the first.
    SteppedPolls(std::function<HWND()> window, std::function<bool()> ending) {
        if (Depth()++ != 0) return;
        m_owner = true;
        Held() = false;
        // Time goes on from where it stands (the real clock's now), never back.
        KvPeClockStep(KvPeClockNow());
        m_thread = std::thread([this, window = std::move(window), ending = std::move(ending)] {
            // The real-time safety net: a window that never starts or ends stops being stepped.
            const ULONGLONG cap = GetTickCount64() + kRealCapMs;
            ULONGLONG heldSince = 0;
            while (!m_stop && GetTickCount64() < cap) {
                HWND w = window();
                // A hold that nothing lets go ends after a while of real time.
                if (Held() && heldSince == 0) heldSince = GetTickCount64();
                if (!Held()) heldSince = 0;
                if (heldSince != 0 && GetTickCount64() - heldSince > kHoldCapMs) Hold(false);
                if (w == nullptr || Held()) {
                    Sleep(2);
                    continue;
                }
                // A window thread whose handler waits on the clock (a pause between two spooler
                // deletes, the cartridge check's start) takes nothing posted to it until time
                // moves: it gets the turn at once, and the turn waits for it only until it has
                // left its wait (it then goes back to its message loop, outside the clock, and the
                // next drain waits for it there). A busy window thread gets the turn after the
                // drain's bound; one that begins to end meanwhile gets it at once.
                const DWORD windowThread = GetWindowThreadProcessId(w, nullptr);
                const ULONGLONG drainEnd = GetTickCount64() + kDrainMs;
                bool waitsOnClock = false;
                while (!ending() && IsWindow(w) && !(waitsOnClock = KvPeClockThreadAsleep(windowThread) == 1) &&
                       !kv::uidriver::WaitForPostedMessages(w, kDrainSliceMs) && GetTickCount64() < drainEnd) {
                }
                std::lock_guard<std::mutex> turn(TurnLock());
                if (Held()) continue;
                if (waitsOnClock) KvPeClockDetachThreadOnWake(windowThread);
                KvPeClockAdvanceCapped(kTurnMs, kThreadCapMs);
                ++m_turns;
                // Each turn leaves the emulated printer a moment of real time: its replies come in
                // real time, while the bounds that wait for them (the cartridge check's) run on
                // the clock.
                Sleep(TurnRealMs().load());
            }
            // Past the net the window goes on in real time (its own bounds end it).
            if (!m_stop) KvPeClockReal();
        });
    }
    ~SteppedPolls() {
        if (!m_owner) {
            --Depth();
            return;
        }
        m_stop = true;
        m_thread.join();
        Held() = false;
        KvPeClockReal();
        --Depth();
    }
    SteppedPolls(const SteppedPolls&) = delete;
    SteppedPolls& operator=(const SteppedPolls&) = delete;

    // Stops time (returning once a turn under way is over) or lets it go on: a test that answers
    // a window from another thread holds time from its click until it has read what the answer
    // did, as a person's click and its effect lie within one real poll.
    static void Hold(bool on) {
        std::lock_guard<std::mutex> turn(TurnLock());
        Held() = on;
    }

    // The moment of real time each turn leaves the emulated printer (20 ms unless a test runs the
    // window at another pace; 0 moves time as fast as the window's thread takes it).
    static std::atomic<DWORD>& TurnRealMs() {
        static std::atomic<DWORD> ms{kDefaultTurnRealMs};
        return ms;
    }

    // Turns of one second moved so far.
    int Turns() const { return m_turns.load(); }

    static constexpr ULONGLONG kTurnMs = 1000;

private:
    static std::atomic<int>& Depth() {
        static std::atomic<int> depth{0};
        return depth;
    }
    static std::atomic<bool>& Held() {
        static std::atomic<bool> held{false};
        return held;
    }
    static std::mutex& TurnLock() {
        static std::mutex lock;
        return lock;
    }
    static constexpr DWORD kDrainMs = 2000, kDrainSliceMs = 10, kDefaultTurnRealMs = 20;
    static constexpr DWORD kThreadCapMs = 300;
    static constexpr ULONGLONG kRealCapMs = 120000;
    static constexpr ULONGLONG kHoldCapMs = 10000;

    bool m_owner = false;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_turns{0};
    std::thread m_thread;
};

}  // namespace viewtest
