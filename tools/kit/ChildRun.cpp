/*
 * Restarts the running executable with other arguments and collects its exit code; RunThisProgram
 * chains the start and the wait.
 */
#include "tools/kit/ChildRun.h"

namespace kv::kit {

std::wstring ThisProgram()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

kv::platform::UniqueHandle StartThisProgram(const std::wstring& arguments)
{
    std::wstring command = L"\"" + ThisProgram() + L"\" " + arguments;
    STARTUPINFOW start{};
    start.cb = sizeof(start);
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, so it gets the string's own mutable buffer.
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start, &process))
        return {};
    CloseHandle(process.hThread);
    return kv::platform::UniqueHandle(process.hProcess);
}

DWORD ExitCodeOf(kv::platform::UniqueHandle child, DWORD guardMs)
{
    if (!child) return 0xFFFFFFFF;
    // Running out of guardMs ends only the wait; the child is not terminated.
    WaitForSingleObject(child.get(), guardMs);
    DWORD code = 0xFFFFFFFF;
    GetExitCodeProcess(child.get(), &code);
    return code;
}

DWORD RunThisProgram(const std::wstring& arguments, DWORD guardMs)
{
    return ExitCodeOf(StartThisProgram(arguments), guardMs);
}

}  // namespace kv::kit
