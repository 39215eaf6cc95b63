// The emulated platform's file forms (emu_files.cpp).
#pragma once

#include <windows.h>

namespace kvpe {

HANDLE WINAPI EmuCreateFileW(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                             DWORD disposition, DWORD flags, HANDLE templateFile);
// A call chosen to fail writes nothing: written, when given, is set to 0, and overlapped is left
// untouched, so no completion follows.
BOOL WINAPI EmuWriteFile(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED overlapped);
BOOL WINAPI EmuFlushFileBuffers(HANDLE file);
BOOL WINAPI EmuMoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags);
BOOL WINAPI EmuDeleteFileW(LPCWSTR path);
BOOL WINAPI EmuCreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES security);
BOOL WINAPI EmuRemoveDirectoryW(LPCWSTR path);
BOOL WINAPI EmuWritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR file);
DWORD WINAPI EmuGetFileAttributesW(LPCWSTR path);
// A chosen failure still answers with text: fallback ("" for null), cut to size - 1 characters.
// With size 4 and fallback "abcdef", out holds "abc" and 3 is returned.
DWORD WINAPI EmuGetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR fallback, LPWSTR out, DWORD size,
                                         LPCWSTR file);

}  // namespace kvpe
