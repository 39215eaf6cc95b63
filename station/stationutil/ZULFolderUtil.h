// Folders the station programs manage: deleting a folder tree (with a dry run that only logs),
// and the model's own sub-folder "_KV470_" that a chosen hot folder always is.
#pragma once

#include <windows.h>

#include <string>

// Deletes everything in the folder. TRUE when the folder was listed and every file and
// sub-folder in it was deleted (a dry run deletes nothing and succeeds); a failure does not stop
// the walk. A sub-folder that is a reparse point (junction, symbolic link) is removed as a link:
// what it points to is never entered.
BOOL DeleteFiles(const wchar_t* folder, bool dryRun);
// Deletes the folder with everything in it; TRUE when it does not exist or was deleted.
BOOL DeleteFolder(const wchar_t* folder, bool dryRun);
// Appends "\_KV470_" (one backslash) to the folder path in the buffer of 260 characters; the
// result of the last bounded append (0, or STRSAFE_E_INSUFFICIENT_BUFFER when it did not fit).
HRESULT AppendModelSubfolder(wchar_t* folder);
// The chosen parent folder of a model sub-folder path; any other path unchanged (without its
// trailing backslashes).
std::wstring RemoveModelSubfolder(const std::wstring& folder);
// Removes the run of backslashes at the end.
std::wstring& TrimTrailingSeparators(std::wstring& path);
