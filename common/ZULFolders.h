// The special folders that the library's installed paths start from, with a seam for tests.
//
// In production the folders come from the shell: the program-files folder of 32-bit programs on a
// 64-bit Windows (CSIDL_PROGRAM_FILESX86; CSIDL_PROGRAM_FILES on a 32-bit Windows) and the common
// application-data folder (CSIDL_COMMON_APPDATA). A test names one root folder instead, and both
// folders then lie inside it ("<root>\ProgramFiles" and "<root>\ProgramData"), so no test reads or
// writes the machine's real installation. The root is set by code only (a test passes it to its
// child processes on their command line), never from the environment.
#pragma once

#include <string>

// 0 and the folder (no trailing backslash), or ZULERROR_SYSTEM.
int ZULGetProgramFileX86Folder(std::wstring& out);
int ZULGetCommonAppDataFolder(std::wstring& out);
// The drive of the system directory ("C:"), or ZULERROR_SYSTEM.
int ZULGetSystemDrive(std::wstring& out);

// Tests: both folders under this root from now on; an empty root returns to the real folders.
// This sets the root of this module's copy of the code only.
void ZULSetFolderRootForTests(const std::wstring& root);
std::wstring ZULFolderRootForTests();
// A program a test starts: the root for every module of the process that reads these folders
// (each carries its own copy of this code), kept by the emulated platform; false (and nothing
// set) when the emulated platform is not loaded, as in the installed system. A module's own
// root (above) goes first.
bool ZULSetProcessFolderRootForTests(const std::wstring& root);
// The process's root as the emulated platform keeps it; empty without one.
std::wstring ZULProcessFolderRootForTests();
