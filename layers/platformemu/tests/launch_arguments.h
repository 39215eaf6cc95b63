// The arguments of a start the emulated platform recorded, as the started program's run-time
// splits its command line (the file quoted, then the parameters): what the tests of a program
// that starts another compare.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "layers/platformemu/platformemu_control.h"

namespace kvtest {

// Empty when the line cannot be split.
inline std::vector<std::wstring> SplitArguments(const KvPeLaunch& launch) {
    const std::wstring line = L"\"" + std::wstring(launch.file) + L"\"" + launch.parameters;
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(line.c_str(), &count);
    if (!argv) return {};
    std::vector<std::wstring> args(argv, argv + count);
    LocalFree(argv);
    return args;
}

}  // namespace kvtest
