// The holder program (sdk_lock_holder, beside the test) in a process of its own: started with
// its arguments followed by the name of a ready event; ready once it set that event. It ends
// when Release sets "<ready event>_release" (the modes that wait for it) or is killed when the
// object goes.
#pragma once

#include "platform/handles.h"

#include <windows.h>

#include <string>

namespace sdktest {

class HolderProgram {
public:
    explicit HolderProgram(const std::wstring& arguments)
    {
        const std::wstring ready = L"Local\\KvSdkHolderReady_" + std::to_wstring(GetCurrentProcessId());
        kv::platform::UniqueHandle readyEvent(CreateEventW(nullptr, TRUE, FALSE, ready.c_str()));
        m_release.reset(CreateEventW(nullptr, TRUE, FALSE, (ready + L"_release").c_str()));
        wchar_t self[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring folder(self);
        folder.resize(folder.find_last_of(L'\\') + 1);
        std::wstring command = L"\"" + folder + L"sdk_lock_holder.exe\" " + arguments + L" " + ready;
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi{};
        if (!readyEvent || !m_release ||
            !CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
            return;
        m_process.reset(pi.hProcess);
        CloseHandle(pi.hThread);
        const HANDLE both[2] = {readyEvent.get(), m_process.get()};
        m_ready = WaitForMultipleObjects(2, both, FALSE, 30000) == WAIT_OBJECT_0;
    }
    ~HolderProgram()
    {
        if (m_process && WaitForSingleObject(m_process.get(), 0) != WAIT_OBJECT_0) {
            TerminateProcess(m_process.get(), 9);
            WaitForSingleObject(m_process.get(), 30000);
        }
    }
    HolderProgram(const HolderProgram&) = delete;
    HolderProgram& operator=(const HolderProgram&) = delete;

    bool Ready() const { return m_ready; }
    void Release() { SetEvent(m_release.get()); }
    // Waits for the program to end on its own; its exit code (or STILL_ACTIVE).
    DWORD WaitExit()
    {
        DWORD code = STILL_ACTIVE;
        if (m_process && WaitForSingleObject(m_process.get(), 30000) == WAIT_OBJECT_0)
            GetExitCodeProcess(m_process.get(), &code);
        return code;
    }

private:
    kv::platform::UniqueHandle m_process;
    kv::platform::UniqueHandle m_release;
    bool m_ready = false;
};

}  // namespace sdktest
