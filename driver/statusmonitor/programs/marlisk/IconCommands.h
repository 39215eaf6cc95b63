// The launcher's tray-icon commands: "/R" removes a printer's tray icon through the tray-icon
// program, "/C" restarts the tray-icon programs named by the Run entries.
#pragma once

#include "driver/statusmonitor/utilities/StmParam.h"

#include <windows.h>

#include <string>

// The tray-icon program of the driver: the driver key's value when that file exists, else in
// the install path (the default file name when the value is missing); empty when not found.
std::wstring TrayIconProgramPath(const wchar_t* driver, const wchar_t* model, const wchar_t* printer);
// The parameter file's text of "/R": "/P%d \"%s\"\n/M%d \"%s\"\n/R", the lengths counting
// the terminating zero.
std::wstring IconRemoveText(const wchar_t* printer, const wchar_t* model);
// Whether a Run value's data starts the program: the path (ASCII case ignored over its
// length), quoted or not.
bool RunValueStartsProgram(const std::wstring& data, const std::wstring& program);
// 1 started, 0 not started, -1 the tray-icon program was not found (the launcher goes on).
int IconRemove(const CStmParam& param);
void IconRestartCurrentUser();
void IconRestartLocalMachine();
