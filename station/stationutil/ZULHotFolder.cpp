/*
 * Keeps the hot folder as one key of a profile (INI) file, resolving that file's path anew on each
 * call. Reading first builds a default from the driver job folder, then lets the stored value
 * override it; a failed lookup changes the return value but does not stop the read. Writing needs
 * the settings path and ends without it.
 */
#include "station/stationutil/ZULHotFolder.h"

#include "station/common/ZULErrors.h"
#include "station/common/ZULLog.h"
#include "station/common/ZULModulePath.h"

#include <windows.h>

#include <cwchar>
#include <string>

namespace {
constexpr DWORD kBuffer = 1024;
constexpr int kArchitecture = sizeof(void*) == 8 ? ZULArch_x64 : ZULArch_x86;
}  // namespace

bool GetHotFolderPath(wchar_t* out) {
    bool result = true;
    wchar_t folder[kBuffer] = {};
    wchar_t settings[kBuffer] = {};
    std::wstring defaultPath;
    int code = ZULUtilGetModulePathForSDK(ZULDataID_DriverJobOutputDir, 0, ZULModuleKind_Data, 0, folder);
    if (code == ZULERROR_NO_ERROR) {
        // No separator is added here, so the job folder has to arrive with its trailing backslash.
        defaultPath = std::wstring(folder) + L"_" + ZULModelName + L"_\\";
    } else {
        ZUL_LOG_W(1, L"ZULUtilGetModulePath() ZULDataID_DriverJobOutputDir (%d)", code);
        result = false;
    }
    code = ZULUtilGetModulePathForSDK(ZULDataID_PrintManagerCfg, 0, ZULModuleKind_Data, 0, settings);
    if (code != ZULERROR_NO_ERROR) {
        ZUL_LOG_W(1, L"ZULUtilGetModulePath() ZULDataID_PrintManagerCfg (%d)", code);
        settings[0] = L'\0';
        result = false;
    }
    // An empty settings path marks the failed lookup above. If the job folder failed as well, the
    // default is empty and so is out.
    if (settings[0]) {
        ::GetPrivateProfileStringW(L"config", L"hotfolder", defaultPath.c_str(), out, kBuffer, settings);
    } else {
        wcsncpy(out, defaultPath.c_str(), kBuffer - 1);
        out[kBuffer - 1] = L'\0';
    }
    size_t length = wcslen(out);
    // One backslash at most is removed: a stored "D:\Jobs\" is returned as "D:\Jobs".
    if (length > 0 && out[length - 1] == L'\\') out[length - 1] = L'\0';
    ZUL_LOG_W(3, L"HotFolder=[%s]", out);
    return result;
}

bool SetHotFolderPath(const wchar_t* folder) {
    wchar_t settings[kBuffer] = {};
    int code = ZULUtilGetModulePath(ZULDataID_PrintManagerCfg, kArchitecture, ZULModuleKind_Data, 1, settings);
    if (code != ZULERROR_NO_ERROR) {
        ZUL_LOG_W(1, L"ZULUtilGetModulePath() ZULDataID_PrintManagerCfg (%d)", code);
        return false;
    }
    // The profile API deletes the key when the value is null, after which a read falls back to the
    // default.
    BOOL written = ::WritePrivateProfileStringW(L"config", L"hotfolder", folder, settings);
    if (!written) {
        ZUL_LOG_W(1, L"WritePrivateProfileString [%s] (%d)", settings, static_cast<int>(::GetLastError()));
    }
    // Flushes the cached profile data of the file.
    ::WritePrivateProfileStringW(nullptr, nullptr, nullptr, settings);
    return written != FALSE;
}
