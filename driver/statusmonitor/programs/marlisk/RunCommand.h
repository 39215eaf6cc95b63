// The launcher's one command per run: parse the options, then the first matching row of the
// fixed order (install wait, close, usage layer, consent, tray icons, preferences, monitor,
// job progress, pop-ups, ordering, status emulation, dialogs, status window).
#pragma once

#include "driver/statusmonitor/utilities/StmParam.h"

#include <string>

void RunCommand(const wchar_t* commandLine);
void ShowInvalidParameter();
void CheckUsageInformationAccept(const wchar_t* printer, const wchar_t* driver, const wchar_t* port,
                                 const wchar_t* model);

constexpr wchar_t kInvalidParameterText[] = L"Invalid Parameter.";
