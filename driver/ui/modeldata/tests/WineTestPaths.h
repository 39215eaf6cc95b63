// Paths and text conversions of the model-data tests under Wine: the data set's folder as a DOS
// path, the test program's own folder, and UTF-16 text to and from wide strings.
#pragma once

#include <windows.h>

#include <string>

#include "driver/ui/modeldata/ModelHost.h"

namespace kv::modeldata::test {

inline std::wstring DosPath(const char* unixPath) {
    std::wstring p = L"Z:";
    for (const char* c = unixPath; *c; ++c) p.push_back(*c == '/' ? L'\\' : static_cast<wchar_t>(*c));
    return p;
}

// The folder of the test program, ending in a backslash (the build's bin folder).
inline std::wstring ModuleFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring p = path;
    return p.substr(0, p.find_last_of(L'\\') + 1);
}

inline Text T(const std::wstring& w) { return Text(w.begin(), w.end()); }
inline std::wstring W(const Text& t) { return std::wstring(t.begin(), t.end()); }

}  // namespace kv::modeldata::test
