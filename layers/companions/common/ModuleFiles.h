// The files a companion stand-in keeps beside its own module: the path of one of them, and a
// call log that grows by one UTF-8 line per call.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

namespace companion {

// The path of `name` in the folder of the module `self`.
inline std::wstring Beside(HMODULE self, const wchar_t* name) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(self, path, MAX_PATH);
    std::wstring p(path);
    return p.substr(0, p.rfind(L'\\') + 1) + name;
}

// Appends `line` and a line feed, as UTF-8, to the log `logName` beside the module.
inline void AppendLine(HMODULE self, const wchar_t* logName, const std::wstring& line) {
    FILE* f = _wfopen(Beside(self, logName).c_str(), L"ab");
    if (f == nullptr) return;
    const std::wstring text = line + L"\n";
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(n > 0 ? n : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &bytes[0], n, nullptr, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size() - 1, f);
    std::fclose(f);
}

}  // namespace companion
