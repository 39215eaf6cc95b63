// The set-up log: UTF-16 lines appended to a file in the temporary folder while HKLM
// "Software\Norda\Ulvex" has a non-zero DWORD "instlog". Each call opens, appends and closes.
#pragma once

#include <cstdarg>

constexpr wchar_t kSetupLogFile[] = L"OstrelSetup.log";

void SetupLogStart();
bool SetupLogOn();
void SetupLog(const wchar_t* format, ...);
