// The launcher's "/BSR": it stands in for the bidirectional status reader, reads the printer's
// status once through the status module's PrGetPrinterStatus2 and leaves it in the registry
// values a reader of the status-reader interface picks up ("RYX_STATUS", "RYX_TIME",
// "RYX_DEBUG", "RYX_DEBUG2", and "RYX_FLAG" last).
#pragma once

#include "driver/statusmonitor/utilities/StmParam.h"

#include <windows.h>

#include <string>

#ifdef _WIN64
constexpr wchar_t kEmulationWord[] = L"Qyibsr6x";
constexpr wchar_t kEmulationModuleKey[] = L"UlvexModuleI64";
#else
constexpr wchar_t kEmulationWord[] = L"Qyibsr5x";
constexpr wchar_t kEmulationModuleKey[] = L"UlvexModuleI";
#endif
constexpr wchar_t kEmulationTitle[] = L"Norda RYXAPI Program";

// The emulation's command line ("*A" form) into out; with `write` its parameter file is made
// first (its full path in file). The characters needed with the terminator, 0 on failure.
size_t BuildEmulationCommandLine(const wchar_t* printer, const wchar_t* driver, std::wstring& out, bool write,
                                 std::wstring& file);
int RunStatusEmulation(HINSTANCE instance, const wchar_t* commandLine, int show);
// The "/BSR" command.
void StatusEmulation(const CStmParam& param);
