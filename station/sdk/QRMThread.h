// A thread of the SDK. While it runs it holds a reference to the module its code is in (the
// library, when the SDK is Ashgrove.dll), taken before the thread is made and given back as the
// thread ends by FreeLibraryAndExitThread: a client that frees the library while a delivery,
// polling or printing thread still runs does not unmap the code under it, and the library
// unloads when the last of them ends. In a program that links the SDK itself nothing is taken.
//
// Used like std::thread; a thread object destroyed while the thread runs lets it go (as
// detach), since the SDK never waits for its threads at unload.
#pragma once

#include <windows.h>

#include <functional>

#include "platform/handles.h"

class CQRMThread {
public:
    CQRMThread() = default;
    // Starts `body` on a new thread; throws std::system_error when no thread can be made.
    explicit CQRMThread(std::function<void()> body);
    CQRMThread(CQRMThread&& other) noexcept;
    CQRMThread& operator=(CQRMThread&& other) noexcept;
    CQRMThread(const CQRMThread&) = delete;
    CQRMThread& operator=(const CQRMThread&) = delete;
    ~CQRMThread();

    bool joinable() const { return static_cast<bool>(m_handle); }
    // Waits for the thread to end. Never called from the thread itself (see IsCurrent).
    void join();
    void detach();
    // Whether the caller is this thread.
    bool IsCurrent() const { return m_handle && m_id == GetCurrentThreadId(); }
    DWORD Id() const { return m_id; }

    // The module a thread started now would hold (null in a program linking the SDK).
    static HMODULE HeldModule();

private:
    kv::platform::UniqueHandle m_handle;
    DWORD m_id = 0;
};
