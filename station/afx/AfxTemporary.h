// Temporary wrapper objects (CWnd, CDC, CMenu for handles without an object of their own), kept
// per thread until the thread ends its use of the framework (AfxTermThread). They live in one
// process-wide table rather than in thread_local storage: the static runtime runs thread_local
// destructors after the thread's storage is gone.
#pragma once

#include <windows.h>

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace afx::detail {

template <class Object, class Handle>
class TemporaryMap {
public:
    // The thread's wrapper of the handle (made on first use).
    Object* Get(Handle handle) {
        std::lock_guard<std::mutex> lock(m_lock);
        auto& slot = m_maps[::GetCurrentThreadId()][handle];
        if (!slot) slot = std::make_unique<Object>();
        return slot.get();
    }
    void ForgetThread(DWORD threadId) {
        std::unordered_map<Handle, std::unique_ptr<Object>> gone;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            auto it = m_maps.find(threadId);
            if (it == m_maps.end()) return;
            gone = std::move(it->second);
            m_maps.erase(it);
        }
    }

private:
    std::mutex m_lock;
    std::unordered_map<DWORD, std::unordered_map<Handle, std::unique_ptr<Object>>> m_maps;
};

// Registers a function that AfxTermThread runs for the ending thread.
void AddThreadCleanup(void (*cleanup)(DWORD threadId));

}  // namespace afx::detail

// Drops the calling thread's temporary objects (threads of the framework call it when they end).
void AfxTermThread();
