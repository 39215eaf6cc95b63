// The hot folder: the folder in which the edition-B driver leaves its job folders and from which
// the print manager prints them. One setting of the print manager's settings file
// "Garroway.cfg" (data id 1023), section "config", key "hotfolder"; by default the folder
// "_KV470_" inside the driver job folder (data id 1020).
#pragma once

// Fills out (1024 wide characters) with the hot folder, without a trailing backslash. False when
// the driver job folder or the settings file could not be resolved (out is filled all the same:
// the stored value, else the default, else empty).
bool GetHotFolderPath(wchar_t* out);
// Stores the path unchanged. False when the settings file could not be resolved or the write
// failed.
bool SetHotFolderPath(const wchar_t* path);

// Section and key of the setting.
constexpr const wchar_t kZULPrintManagerCfgSection[] = L"config";
constexpr const wchar_t kZULHotFolderKey[] = L"hotfolder";
