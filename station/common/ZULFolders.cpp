/*
 * Finds the program files and common application data folders and the system drive. The first two
 * come from a test root when one is set, otherwise from the shell; the drive ignores that root.
 * The root is shared by the whole process and guarded by one lock.
 */
#include "station/common/ZULFolders.h"

#include "station/common/ZULErrors.h"

#include <windows.h>
#include <shlobj.h>

#include <mutex>

namespace {

std::mutex g_lock;
std::wstring g_root;

bool Is64BitWindows() {
    // The native call reports the real processor even to a 32-bit process on 64-bit Windows.
    SYSTEM_INFO info{};
    GetNativeSystemInfo(&info);
    return info.wProcessorArchitecture != PROCESSOR_ARCHITECTURE_INTEL;
}

int ShellFolder(int csidl, std::wstring& out) {
    wchar_t path[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathW(nullptr, path, csidl, FALSE)) return ZULERROR_SYSTEM;
    out = path;
    return ZULERROR_NO_ERROR;
}

bool TestFolder(const wchar_t* leaf, std::wstring& out) {
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_root.empty()) return false;
    out = g_root + L"\\" + leaf;
    return true;
}

}  // namespace

int ZULGetProgramFileX86Folder(std::wstring& out) {
    if (TestFolder(L"ProgramFiles", out)) return ZULERROR_NO_ERROR;
    return ShellFolder(Is64BitWindows() ? CSIDL_PROGRAM_FILESX86 : CSIDL_PROGRAM_FILES, out);
}

int ZULGetCommonAppDataFolder(std::wstring& out) {
    if (TestFolder(L"ProgramData", out)) return ZULERROR_NO_ERROR;
    return ShellFolder(CSIDL_COMMON_APPDATA, out);
}

int ZULGetSystemDrive(std::wstring& out) {
    wchar_t path[MAX_PATH] = {};
    UINT n = GetSystemDirectoryW(path, MAX_PATH);
    // A result of MAX_PATH or more is the size needed, not a length, so path holds nothing usable.
    if (n == 0 || n >= MAX_PATH || n < 2 || path[1] != L':') return ZULERROR_SYSTEM;
    out.assign(path, 2);
    return ZULERROR_NO_ERROR;
}

void ZULSetFolderRootForTests(const std::wstring& root) {
    std::lock_guard<std::mutex> lock(g_lock);
    // Trailing separators go, so TestFolder joins with exactly one. A root of separators alone
    // ends up empty, which switches the override off.
    g_root = root;
    while (!g_root.empty() && (g_root.back() == L'\\' || g_root.back() == L'/')) g_root.pop_back();
}

std::wstring ZULFolderRootForTests() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_root;
}
