/*
 * Reads and stores the hot folder through the Windows profile functions, with the section and key
 * names taken from the header. The reader prepares a default first and hands it to the profile
 * call, so a settings file without the key still yields a folder. Both functions refuse a null
 * pointer before touching anything.
 */
#include "station/stationutil/ZULHotFolderPath.h"

#include "common/ZULErrors.h"
#include "common/ZULLog.h"
#include "common/ZULModulePath.h"

#include <windows.h>

#include <string>

bool GetHotFolderPath(wchar_t* out) {
    if (out == nullptr) return false;
    bool bResult = true;
    std::wstring wstrDefault;
    // Zero-filled, as are the other path buffers here, so a lookup that writes nothing leaves an
    // empty string.
    wchar_t strFolder[kZULPathBufferSize] = {};
    int nRet = ZULUtilGetModulePathForSDK(ZULDataID_DriverJobOutputDir, ZULArch_x64, strFolder);
    if (nRet == ZULERROR_NO_ERROR) {
        wstrDefault = std::wstring(strFolder) + L"_" ZULModelName L"_\\";
    } else {
        ZUL_LOG_W(1, L"ZULUtilGetModulePath() ZULDataID_DriverJobOutputDir (%d)", nRet);
        bResult = false;
    }
    wchar_t strCfg[kZULPathBufferSize] = {};
    nRet = ZULUtilGetModulePathForSDK(ZULDataID_PrintManagerCfg, ZULArch_x64, strCfg);
    if (nRet != ZULERROR_NO_ERROR) {
        ZUL_LOG_W(1, L"ZULUtilGetModulePath() ZULDataID_PrintManagerCfg (%d)", nRet);
        bResult = false;
        // Clears whatever the failed lookup may have left, because the test below takes a
        // non-empty path as a usable one.
        strCfg[0] = L'\0';
    }
    if (strCfg[0] != L'\0') {
        GetPrivateProfileStringW(kZULPrintManagerCfgSection, kZULHotFolderKey, wstrDefault.c_str(), out, kZULPathBufferSize,
                                 strCfg);
    } else {
        // No settings file to read: the default stands.
        lstrcpynW(out, wstrDefault.c_str(), kZULPathBufferSize);
    }
    const size_t length = wcslen(out);
    // The default ends in a backslash and a stored path may; callers get "C:\Jobs\_KV470_" for
    // "C:\Jobs\_KV470_\".
    if (length > 0 && out[length - 1] == L'\\') out[length - 1] = L'\0';
    ZUL_LOG_W(3, L"HotFolder=[%s]", out);
    return bResult;
}

bool SetHotFolderPath(const wchar_t* path) {
    if (path == nullptr) return false;
    wchar_t strCfg[kZULPathBufferSize] = {};
    const int nRet = ZULUtilGetModulePath(ZULDataID_PrintManagerCfg, ZULArch_x64, ZULModuleKind_Data, ZULPath_Full, strCfg);
    if (nRet != ZULERROR_NO_ERROR) {
        ZUL_LOG_W(1, L"ZULUtilGetModulePath() ZULDataID_PrintManagerCfg (%d)", nRet);
        return false;
    }
    const BOOL written = WritePrivateProfileStringW(kZULPrintManagerCfgSection, kZULHotFolderKey, path, strCfg);
    // With three null arguments the call writes no key and flushes the cached profile data of this
    // file.
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, strCfg);
    if (!written) ZUL_LOG_W(1, L"WritePrivateProfileString (%d) [%s]", static_cast<int>(GetLastError()), strCfg);
    return written != FALSE;
}
