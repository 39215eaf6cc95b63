// The process-wide tables of thread-message hooks of the sheets (the main page's keyboard table,
// the current-settings window's table): 16 entries, at most one per thread, each holding the
// window whose messages the thread's hook handles and the hook. Sheets run on several threads
// at once, so the table is guarded; a thread beyond the 16th gets no entry. Plain C++ over the
// hook handle type.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>

namespace kv::driverui {

template <typename Window, typename Hook>
class ThreadHookTable {
public:
    static constexpr std::size_t kEntries = 16;
    struct Entry {
        std::uint32_t thread = 0;  // 0: free
        Window window{};
        Hook hook{};
    };

    // The thread's entry (an existing one, else the first free one) now holds window and hook;
    // false when all 16 are taken by other threads (the caller then releases its hook).
    bool Set(std::uint32_t thread, Window window, Hook hook) {
        std::lock_guard<std::mutex> hold(m_lock);
        Entry* free = nullptr;
        for (Entry& e : m_entries) {
            if (e.thread == thread) {
                e.window = window;
                e.hook = hook;
                return true;
            }
            if (!free && e.thread == 0) free = &e;
        }
        if (!free) return false;
        *free = Entry{thread, window, hook};
        return true;
    }
    // A copy of the thread's entry, none when it has none.
    std::optional<Entry> Find(std::uint32_t thread) const {
        std::lock_guard<std::mutex> hold(m_lock);
        for (const Entry& e : m_entries)
            if (e.thread == thread && thread != 0) return e;
        return std::nullopt;
    }
    // Frees the thread's entry and gives back its hook (to unhook), none when it had none.
    std::optional<Hook> Release(std::uint32_t thread) {
        std::lock_guard<std::mutex> hold(m_lock);
        for (Entry& e : m_entries)
            if (e.thread == thread && thread != 0) {
                const Hook hook = e.hook;
                e = Entry{};
                return hook;
            }
        return std::nullopt;
    }

private:
    mutable std::mutex m_lock;
    std::array<Entry, kEntries> m_entries{};
};

}  // namespace kv::driverui
