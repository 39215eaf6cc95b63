// Where the status monitor finds its configuration and companion files: the values of the
// driver key "Software\Norda\Ulvex\Driver\<driver>" and of the profile key (both entered by the
// model data file's registry template, read through CDatReader), the model's profile file, the
// module and server files in the install folder, and the profile's language section.
//
// Every lookup takes the driver name and the model name (the profile's section; both must be
// given) and an optional printer name: with one the values are read for that printer, else for
// the driver; the handle family reads them for an open printer handle. Path outputs hold
// kStmPathChars characters and are emptied first; the results are TRUE / FALSE.
#pragma once

#include <windows.h>

#include <cstdint>

constexpr size_t kStmPathChars = 260;
constexpr wchar_t kStmDriverKeyPrefix[] = L"Software\\Norda\\Ulvex\\Driver\\";
constexpr wchar_t kStmProfileKey[] = L"Software\\Norda\\Ulvex\\Profile";
// The status server program's file name when the driver key names none.
constexpr wchar_t kStmDefaultServerName[] = L"TellvaneSrv.exe";

bool FileExists(const wchar_t* path);

BOOL GetInstallPath(wchar_t* out, const wchar_t* driver, const wchar_t* model, const wchar_t* printer);
BOOL GetDriverKeyString(wchar_t* out, const wchar_t* valueName, const wchar_t* driver, const wchar_t* model,
                        const wchar_t* printer);
BOOL GetDriverFilePath(wchar_t* out, const wchar_t* valueName, const wchar_t* defaultName, const wchar_t* driver,
                       const wchar_t* model, const wchar_t* printer);
BOOL GetProfilePath(wchar_t* out, const wchar_t* driver, const wchar_t* model, const wchar_t* printer);
BOOL GetPrnDllPath(wchar_t* out, size_t size, const wchar_t* driver, const wchar_t* model, const wchar_t* printer);
BOOL GetBmpDllPath(wchar_t* out, size_t size, const wchar_t* driver, const wchar_t* model, const wchar_t* printer);
BOOL GetStmServerPath(wchar_t* out, const wchar_t* driver, const wchar_t* model, const wchar_t* printer);
BOOL GetRyxServerPath(wchar_t* out, const wchar_t* driver, const wchar_t* model, const wchar_t* printer);
// "RYXAPI_VERSION" of the driver key (the printer's driver when no driver is given); 0 when missing.
DWORD GetRyxApiVersion(const wchar_t* driver, const wchar_t* printer);

BOOL GetInstallPathByHandle(HANDLE handle, wchar_t* out, const wchar_t* driver, const wchar_t* model,
                            const wchar_t* printer);
BOOL GetDriverKeyStringByHandle(HANDLE handle, wchar_t* out, const wchar_t* valueName, const wchar_t* driver,
                                const wchar_t* model, const wchar_t* printer);
BOOL GetDriverFilePathByHandle(HANDLE handle, wchar_t* out, const wchar_t* valueName, const wchar_t* defaultName,
                               const wchar_t* driver, const wchar_t* model, const wchar_t* printer);
BOOL GetProfilePathByHandle(HANDLE handle, wchar_t* out, const wchar_t* driver, const wchar_t* model,
                            const wchar_t* printer);
BOOL GetBmpDllPathByHandle(HANDLE handle, wchar_t* out, size_t size, const wchar_t* driver, const wchar_t* model,
                           const wchar_t* printer);
DWORD GetRyxApiVersionByHandle(HANDLE handle, const wchar_t* driver, const wchar_t* printer);

// The language section of the profile for the user's default language: 0 with the name; -1
// without a profile or size or when no section fits, -4 (the needed length in characters,
// with the terminator, stored) when the buffer is too small.
int GetLanguageResDll(wchar_t* section, DWORD* size, const wchar_t* profile);
// The same for a given language id (tests and callers with their own language).
int GetLanguageResDllFor(uint16_t languageId, wchar_t* section, DWORD* size, const wchar_t* profile);
// A key of the chosen language section ("ResDll": its resource module's file name): 0 when
// found, -1 when empty or on failure (size in bytes).
int ReadLanguageResDll(wchar_t* out, DWORD* sizeBytes, const wchar_t* profile);
int ReadLanguageValue(const wchar_t* key, wchar_t* out, DWORD* sizeBytes, const wchar_t* profile);
