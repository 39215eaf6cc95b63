// The emulated platform's launcher forms: program starts and shell opens are recorded in the
// launch journal, answered programs run as stand-ins that exit with the chosen code, and help
// topics are recorded without a viewer.
#pragma once

#include <windows.h>
#include <shellapi.h>

namespace kvpe {

BOOL WINAPI EmuShellExecuteExW(SHELLEXECUTEINFOW* info);
// A help file opened at a topic: recorded in the launch journal (verb "htmlhelp" or "winhelp",
// the file, the topic in decimal as the parameters); no viewer opens.
HWND WINAPI EmuOpenHelpTopic(HWND owner, LPCWSTR file, DWORD topic, BOOL html);

}  // namespace kvpe
