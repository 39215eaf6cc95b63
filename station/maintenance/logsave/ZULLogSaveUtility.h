// The log-save utility's free functions: the system temporary folder and names in it, hidden
// command execution (through the launcher seam), guarded deletion of temporary files and the
// crash-log settings of the registry.
#pragma once

#include "common/ZULErrors.h"
#include "common/ZULModulePath.h"
#include "station/maintenance/logsave/ZULLogSaveText.h"

#include <string>

// Result codes of the log-save utility beyond the common ones.
enum : int {
    ZULERROR_LOGSAVE_REGISTRY_VALUE = -1011,  // a registry value cannot be read or is too long
    ZULERROR_LOGSAVE_REGISTRY_KEY = -1014,    // the registry key cannot be opened
    ZULERROR_LOGSAVE_DELETE_FILE = -1016,     // a temporary file cannot be deleted
    ZULERROR_LOGSAVE_COMMAND = -1017,         // a command cannot be started
};

constexpr int kZULUuidBufferSize = 128;
constexpr int kZULRegistryValueBytes = 2048;

// The system temporary folder (data id 1008) into out (1024 characters), created with its
// missing parents: 0; -1012 unresolved; -1001 it cannot be created.
int ZULUtilGetSystemTempDir(wchar_t* out);
// A new UUID in its string form (out: 128 characters): 0; -1004 a null buffer; -1999.
int ZULUtilCreateUuidString(wchar_t* out);
// The system temporary folder followed by a new UUID string (no extension); the first failure.
int ZULUtilCreateTempFilePath(wchar_t* out);
// Runs the command line hidden and waits for its end, however long: 0 (whatever the command's
// exit code); -1004 null; -1017 not started; -1999 any other failure.
int ZULUtilExecuteCommand(const wchar_t* commandLine);
// out = the path's folder holds "temp" and the model name (any case): 0; -1004 null.
int ZULUtilIsTemporaryFile(const wchar_t* path, bool& out);
// Deletes the path when it is a temporary file (logged); other paths are left alone (0).
// -1004 null; -1016 the deletion failed.
int ZULUtilRemoveTemporaryFile(const wchar_t* path);
// A string value of HKLM\SOFTWARE\Microsoft\DrWatson into out (2048 bytes): 0; -1004 null name;
// -1014 the key cannot be opened; -1011 the value cannot be read or is too long.
int ZULUtilGetRegistryValue(const wchar_t* valueName, wchar_t* out);
