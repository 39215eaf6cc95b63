// The spooler's library (winspool.drv), bound on first use in every module of the suite. The
// modules link kv_spooler_library in place of the system's import library: its import slots
// (spooler_library.cpp) give each spooler function the caller's code calls a bound form
// (system_library.h), so the library is loaded at the first spooler call and a program that
// never talks to a queue never loads it. A missing library or function makes the call fail
// with the function's own failure value and ERROR_MOD_NOT_FOUND or ERROR_PROC_NOT_FOUND.
//
// A module that calls a spooler function the list does not hold fails to link ("undefined
// reference to __imp_NAME"): add the function to spooler_library.cpp with its failure value.
#pragma once

#ifdef _WIN32
#include "platform/system_library.h"

namespace kv::platform {

// The library the bound spooler functions load.
SystemLibrary& SpoolerLibrary();

}  // namespace kv::platform
#endif
