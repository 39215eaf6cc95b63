// The running test program started again as a child process, for the tests of what two
// processes share: the child is told by its command line which scenario to run (a disabled test
// by its filter, or a switch its main() reads) and answers with its exit code.
#pragma once

#include "platform/handles.h"

#include <windows.h>

#include <string>

namespace kv::kit {

// The running program's path.
std::wstring ThisProgram();
// Starts the running program with `arguments` after its quoted path, with this process's
// environment and no inherited handles; the child's process handle, empty when it did not start.
kv::platform::UniqueHandle StartThisProgram(const std::wstring& arguments);
// The child's exit code once it ended, waiting at most `guardMs` (the guard only stops a child
// that hangs: STILL_ACTIVE when it still runs); 0xFFFFFFFF for an empty handle.
DWORD ExitCodeOf(kv::platform::UniqueHandle child, DWORD guardMs);
// Both: the exit code of the running program run with `arguments`.
DWORD RunThisProgram(const std::wstring& arguments, DWORD guardMs);

}  // namespace kv::kit
