// Paths and text conversions of the model-data tests under Wine: the data set's folder as a DOS
// path, the test program's own folder, and UTF-16 text to and from wide strings.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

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

// The files of the KV470's driver package that its installer copies beside the driver-information
// file (all of them in the data set's folder): the model data file, the preset list, the image
// correction's enhancement parameters and the standard output profile (which the install also puts
// into the colour directory). The status monitor's two files come with the status module's install.
inline std::vector<std::wstring> PackageFiles(const std::wstring& modelFile = L"TAV470.DAT") {
    return {modelFile, L"TAV470P.TXT", L"TAV470E.DAT", L"KV470STD.ICC"};
}

inline Text T(const std::wstring& w) { return Text(w.begin(), w.end()); }
inline std::wstring W(const Text& t) { return std::wstring(t.begin(), t.end()); }

}  // namespace kv::modeldata::test
