// Small functions that the print-job SDK and the custom-media parser share.
#pragma once

#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#endif

// Compares two firmware version strings (at least seven characters): 1 when A is newer, 2 when B
// is newer, 0 when equal. Decided at the first difference of: the character at index 2 as a
// decimal digit; the characters at 5 and 6 as digit values ('0'-'9' 0-9, 'A'-'Z' 10-35, others
// their code minus 61, so 'a' is 36); the characters at 3 and 4 as a two-digit decimal number.
// Shorter strings are compared as if padded with zeros (never read past their end).
int ZULUtilCompareFirmwareVersion(const wchar_t* versionA, const wchar_t* versionB);

// Whether a width in 1/360 inch and a paper width in 0.1 mm fall into the same roll class.
bool ZULUtilIsSamePaperWidth(int widthIn360th, int paperWidthTenthMm);

// The printer's paper id as the SDK's id (0 700, 1 701, 50 702, 80-95 720-735, else -1 with a
// warning logged). Always 0.
int ZULUtilConvertPrintModeIDForSDK(uint32_t printerPaperId, uint32_t* sdkId);

// A language code ("en", "zh-CN", ...; case-sensitive) as a Windows language id: 0; -1004 for a
// null code; -1999 for a code not in the table.
int ZULUtilGetLanguageID(const wchar_t* languageCode, int* languageId);

// The maker's regional code (1-11) of a Windows geographical location id; 0 when unknown.
int ZULGetLocalSubsidiary(int geoId);

#ifdef _WIN32
// Whether the printer queue holds no job (false for a null handle or a failed query).
bool ZULUtilIsSpoolerQueueEmpty(HANDLE printer);
// Whether the SDK must watch the size of spool files (settings file, Windows version, file
// system of the spool folder).
bool IsNeedSpoolFileSizeCheck();
#endif
