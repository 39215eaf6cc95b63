// The hot folder: where the edition-B driver leaves its job folders and the print manager prints
// them from; one key of the print manager's settings file (section "config", key "hotfolder").
#pragma once

// The hot folder's path without a trailing backslash into out (1024 wide characters); by default
// the model sub-folder "_KV470_" of the driver job folder. false when the driver job folder or
// the settings file could not be resolved (out is filled all the same).
bool GetHotFolderPath(wchar_t* out);
// Writes the path as given; false when the settings file could not be resolved or the write
// failed.
bool SetHotFolderPath(const wchar_t* folder);
