// The other process of a two-process test: this test program again, running one test.
#pragma once

#include "platform/handles.h"

#include <windows.h>

#include <string>

namespace stmtest {

// The process handle; empty when it did not start. The caller's environment is inherited.
inline kv::platform::UniqueHandle StartThisProgram(const std::wstring& gtestFilter) {
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(exe) + L"\" --gtest_filter=" + gtestFilter;
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return kv::platform::UniqueHandle();
    CloseHandle(pi.hThread);
    return kv::platform::UniqueHandle(pi.hProcess);
}

}  // namespace stmtest
