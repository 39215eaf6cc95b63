// The emulated platform's file forms (platform/files.h): every call goes to the system, except
// the calls a test chose to fail (a full disk, a locked file), in every module of the process
// that writes or reads its files through the seam. Per process.
#include "layers/platformemu/emu_files.h"

#include "layers/platformemu/platformemu_control.h"

#include <cwctype>
#include <map>
#include <mutex>
#include <string>

namespace kvpe {
namespace {

struct FileFailure {
    DWORD error;
    DWORD count;  // 0: until cleared
    DWORD skip;   // calls that still pass first
};

std::mutex g_fileLock;
std::map<std::wstring, FileFailure>& Failures()
{
    static auto* map = new std::map<std::wstring, FileFailure>();  // kept for the life of the process
    return *map;
}
std::map<std::wstring, DWORD>& Counts()
{
    static auto* map = new std::map<std::wstring, DWORD>();
    return *map;
}

std::wstring Key(const WCHAR* call)
{
    std::wstring key = call ? call : L"";
    for (wchar_t& c : key) c = static_cast<wchar_t>(std::towlower(c));
    return key;
}

// Counts the call; true (the thread's last error set) when it is one chosen to fail.
bool Fails(const WCHAR* call)
{
    const std::wstring key = Key(call);
    std::lock_guard<std::mutex> lock(g_fileLock);
    ++Counts()[key];
    const auto found = Failures().find(key);
    if (found == Failures().end()) return false;
    if (found->second.skip > 0) {
        --found->second.skip;
        return false;
    }
    const DWORD error = found->second.error;
    if (found->second.count > 0 && --found->second.count == 0) Failures().erase(found);
    SetLastError(error);
    return true;
}

}  // namespace

HANDLE WINAPI EmuCreateFileW(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                             DWORD disposition, DWORD flags, HANDLE templateFile)
{
    if (Fails(L"CreateFile")) return INVALID_HANDLE_VALUE;
    return ::CreateFileW(path, access, share, security, disposition, flags, templateFile);
}

BOOL WINAPI EmuWriteFile(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED overlapped)
{
    if (Fails(L"WriteFile")) {
        if (written != nullptr) *written = 0;
        return FALSE;
    }
    return ::WriteFile(file, data, size, written, overlapped);
}

BOOL WINAPI EmuFlushFileBuffers(HANDLE file)
{
    if (Fails(L"FlushFileBuffers")) return FALSE;
    return ::FlushFileBuffers(file);
}

BOOL WINAPI EmuMoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags)
{
    if (Fails(L"MoveFileEx")) return FALSE;
    return ::MoveFileExW(from, to, flags);
}

BOOL WINAPI EmuDeleteFileW(LPCWSTR path)
{
    if (Fails(L"DeleteFile")) return FALSE;
    return ::DeleteFileW(path);
}

BOOL WINAPI EmuCreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES security)
{
    if (Fails(L"CreateDirectory")) return FALSE;
    return ::CreateDirectoryW(path, security);
}

BOOL WINAPI EmuRemoveDirectoryW(LPCWSTR path)
{
    if (Fails(L"RemoveDirectory")) return FALSE;
    return ::RemoveDirectoryW(path);
}

BOOL WINAPI EmuWritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR file)
{
    if (Fails(L"WritePrivateProfileString")) return FALSE;
    return ::WritePrivateProfileStringW(section, key, value, file);
}

DWORD WINAPI EmuGetFileAttributesW(LPCWSTR path)
{
    if (Fails(L"GetFileAttributes")) return INVALID_FILE_ATTRIBUTES;
    return ::GetFileAttributesW(path);
}

DWORD WINAPI EmuGetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR fallback, LPWSTR out, DWORD size,
                                         LPCWSTR file)
{
    if (Fails(L"GetPrivateProfileString")) {
        // The file cannot be read: the fallback, as for a missing file.
        if (out == nullptr || size == 0) return 0;
        lstrcpynW(out, fallback ? fallback : L"", static_cast<int>(size));
        return static_cast<DWORD>(lstrlenW(out));
    }
    return ::GetPrivateProfileStringW(section, key, fallback, out, size, file);
}

}  // namespace kvpe

extern "C" {

int KvPeFailFileCall(const WCHAR* call, DWORD skip, DWORD error, DWORD count)
{
    if (call == nullptr || call[0] == L'\0' || error == 0) return KVPE_BAD_ARGUMENT;
    std::lock_guard<std::mutex> lock(kvpe::g_fileLock);
    kvpe::Failures()[kvpe::Key(call)] = kvpe::FileFailure{error, count, skip};
    return KVPE_OK;
}

int KvPeClearFileFailures(void)
{
    std::lock_guard<std::mutex> lock(kvpe::g_fileLock);
    kvpe::Failures().clear();
    kvpe::Counts().clear();
    return KVPE_OK;
}

DWORD KvPeFileCallCount(const WCHAR* call)
{
    std::lock_guard<std::mutex> lock(kvpe::g_fileLock);
    const auto found = kvpe::Counts().find(kvpe::Key(call));
    return found == kvpe::Counts().end() ? 0 : found->second;
}

}  // extern "C"
