// The driver-side utility library Oakridge: what the driver modules (configuration and UI
// module, job control, status module) ask of the station suite's data and of the printer. The
// modules load it by the path of driver-information key "ZULCommonUtility" and bind each export
// by name; the function-pointer types below are the forms to bind with (the default C calling
// convention in both builds). Every export takes and fills only caller-owned buffers; results are
// 0 or a negative ZULERROR_ code unless a function says otherwise.
#pragma once

#include "driver/commonutility/hotfolder/HotFolderJob.h"
#include "common/ZULErrors.h"

#include <cstdint>

using kv::hotfolder::SHotFolderInfo;
using kv::hotfolder::SHotFolderJobInfo;

// The driver-information key whose value is Oakridge's path.
constexpr const wchar_t kOakridgeDriverInfoKey[] = L"ZULCommonUtility";

// An opaque custom-media parser handle and the status-monitor-off lock handle.
using ZULCustomMediaHandle = void*;
using ZULStmOffHandle = void*;

extern "C" {
// Hot-folder road.
int GetHotFolderInfo(SHotFolderInfo* out_pInfo);
int WriteHotFolderJobInfo(const SHotFolderJobInfo* in_pInfo);
// out: 512 wide characters; the name is cut after 30 characters and "..." appended (display).
int ZULGetLinkExDriver(const wchar_t* in_strPrinterName, wchar_t* out_strPrinterEXName);
bool IsUsePrintManager(const wchar_t* in_strPrinterName);
int GetExDriverToolPath(wchar_t* out_strPath);  // 1024 wide characters

// Correction files of the printer (paths: 1024 wide characters).
int GetBRSFile(const wchar_t* in_strPrinterName, int in_nMediaType, int in_nPrintQuality, wchar_t* out_strCompressPath,
               wchar_t* out_strExpandPath, uint8_t* out_bExistExpandBrs);
int GetColorBaseFile(const wchar_t* in_strPrinterName, int in_nMediaType, int in_nPrintQuality, wchar_t* out_strPath);
int GetGrayAdjustFilePath(const wchar_t* in_strPrinterName, int in_nMediaType, int in_nPrintQuality,
                          wchar_t* out_strModulePath, wchar_t* out_strFilePath);

// Print-setting check, media ids, tool path.
int CheckPrintSetting(const wchar_t* in_strPrinterName, int in_nDriverMediaType, int in_nDriverPaperWidth,
                      uint8_t* out_bMatchMediaType, uint8_t* out_bMatchPaperWidth);
int GetCrossPageCutLength(int in_nDriverMediaType, int in_nDefaultCutLength, int* out_nCutLength,
                          int* out_nPrintAreaMaxTop, int* out_nPrintAreaMaxBottom);
int GetDriverMediaID(int in_nPrinterMediaID, int* out_nDriverMediaID);
int ConvertID(int in_nKind, int in_nSourceUnit, int in_nID, int in_nDestinationUnit, int* out_nID);
int GetMaintenanceToolPath(wchar_t* out_strPath);

// Custom media.
ZULCustomMediaHandle GetCustomMediaHandle();
void CloseCustomMediaHandle(ZULCustomMediaHandle in_hHandle);
// out_pSummaries: an array of 12-byte summaries (stCustomMediaSummary) or null.
int GetCustomMediaSummaryInfo(ZULCustomMediaHandle in_hHandle, void* out_pSummaries, uint32_t* out_nCount,
                              uint8_t* out_bExistFile);
// out_strName: 256 wide characters.
int GetCustomMediaMediaNameInfo(ZULCustomMediaHandle in_hHandle, int in_nDriverMediaID, const wchar_t* in_strLCID,
                                wchar_t* out_strName, uint8_t* out_bExistFile);
int GetCustomMediaICCProfileInfo(int in_nDriverMediaID, int in_nDriverQuality, wchar_t* out_strProfile);
int GetCustomMediaFileCachePath(wchar_t* out_strBinPath, wchar_t* out_strStrPath);

// Status-monitor suppression lock.
ZULStmOffHandle LockStmOff();
bool UnLockStmOff(ZULStmOffHandle in_hHandle);
}

// Forms to bind by name.
using PFN_GetHotFolderInfo = int (*)(SHotFolderInfo*);
using PFN_WriteHotFolderJobInfo = int (*)(const SHotFolderJobInfo*);
using PFN_ZULGetLinkExDriver = int (*)(const wchar_t*, wchar_t*);
using PFN_IsUsePrintManager = bool (*)(const wchar_t*);
using PFN_GetExDriverToolPath = int (*)(wchar_t*);
using PFN_GetBRSFile = int (*)(const wchar_t*, int, int, wchar_t*, wchar_t*, uint8_t*);
using PFN_GetColorBaseFile = int (*)(const wchar_t*, int, int, wchar_t*);
using PFN_GetGrayAdjustFilePath = int (*)(const wchar_t*, int, int, wchar_t*, wchar_t*);
using PFN_CheckPrintSetting = int (*)(const wchar_t*, int, int, uint8_t*, uint8_t*);
using PFN_GetCrossPageCutLength = int (*)(int, int, int*, int*, int*);
using PFN_GetDriverMediaID = int (*)(int, int*);
using PFN_ConvertID = int (*)(int, int, int, int, int*);
using PFN_GetMaintenanceToolPath = int (*)(wchar_t*);
using PFN_GetCustomMediaHandle = ZULCustomMediaHandle (*)();
using PFN_CloseCustomMediaHandle = void (*)(ZULCustomMediaHandle);
using PFN_GetCustomMediaSummaryInfo = int (*)(ZULCustomMediaHandle, void*, uint32_t*, uint8_t*);
using PFN_GetCustomMediaMediaNameInfo = int (*)(ZULCustomMediaHandle, int, const wchar_t*, wchar_t*, uint8_t*);
using PFN_GetCustomMediaICCProfileInfo = int (*)(int, int, wchar_t*);
using PFN_GetCustomMediaFileCachePath = int (*)(wchar_t*, wchar_t*);
using PFN_LockStmOff = ZULStmOffHandle (*)();
using PFN_UnLockStmOff = bool (*)(ZULStmOffHandle);
