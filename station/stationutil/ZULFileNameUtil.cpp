#include "station/stationutil/ZULFileNameUtil.h"

#include "common/ZULErrors.h"

#include <cwchar>
#include <string>

namespace {

constexpr size_t kPathBuffer = 1024;
constexpr size_t kPartMax = 255;

// The path's drive ("C:"), folder (up to and with its last separator), name and extension
// (from the last dot of the file name), each cut to its buffer as the C runtime's splitter does.
void SplitPath(const std::wstring& path, std::wstring& drive, std::wstring& folder, std::wstring& name,
               std::wstring& ext) {
    size_t at = 0;
    if (path.size() >= 2 && path[1] == L':') {
        drive = path.substr(0, 2);
        at = 2;
    }
    size_t lastSep = path.find_last_of(L"\\/");
    if (lastSep != std::wstring::npos && lastSep >= at) {
        folder = path.substr(at, lastSep + 1 - at);
        at = lastSep + 1;
    }
    std::wstring file = path.substr(at);
    size_t dot = file.rfind(L'.');
    if (dot == std::wstring::npos) {
        name = file;
    } else {
        name = file.substr(0, dot);
        ext = file.substr(dot);
    }
    folder = folder.substr(0, kPartMax);
    name = name.substr(0, kPartMax);
    ext = ext.substr(0, kPartMax);
}

}  // namespace

int ZULUtilMakeFileNameWithIDs(int32_t number1, int32_t number2, const wchar_t* text, wchar_t* path) {
    if (!path || !*path || !text) return ZULERROR_PARAMETER;
    std::wstring drive, folder, name, ext;
    SplitPath(std::wstring(path, wcsnlen(path, kPathBuffer - 1)), drive, folder, name, ext);
    std::wstring result = drive + folder + name + L"_" + text + L"_" + std::to_wstring(number1) + L"_" +
                          std::to_wstring(number2) + ext;
    result = result.substr(0, kPathBuffer - 1);
    wmemcpy(path, result.c_str(), result.size() + 1);
    return ZULERROR_NO_ERROR;
}
