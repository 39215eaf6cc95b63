/*
 * Wraps one Windows file handle and its path, reads private-profile strings and converts text
 * between the ANSI code page and UTF-16. Storing a path closes the current handle first, so an
 * open handle belongs to the stored path. The opening calls work from that path, and the transfers
 * use the handle they leave. The profile read needs the path alone and takes no handle.
 */
#include "driver/ui/modeldata/CQYFile.h"

#include <cwchar>

namespace kv::modeldata {

namespace {
// Given as the default of the profile read, so that a missing key can be told from a key with an
// empty value.
constexpr wchar_t kIniSentinel[] = L"INI_ERROR_STRING";
}

CQYFile::CQYFile(const wchar_t* path) {
    if (path) SetFileName(path);
}

CQYFile::~CQYFile() { Close(); }

bool CQYFile::SetFileName(const wchar_t* path) {
    Close();
    m_path[0] = 0;
    if (!path) return false;
    // The count stops at MAX_PATH, so an overlong text is not read past 260 characters. The
    // longest path that passes has 259, and n + 1 copies its terminator with it.
    const std::size_t n = wcsnlen(path, MAX_PATH);
    if (n >= MAX_PATH) return false;
    wmemcpy(m_path, path, n + 1);
    return true;
}

int CQYFile::CreateNew() {
    Close();
    if (!m_path[0]) return 0;
    m_handle.reset(CreateFileW(m_path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    return IsOpen() ? 1 : 0;
}

int CQYFile::OpenRead() {
    if (IsOpen()) return 1;
    if (!m_path[0]) return 0;
    m_handle.reset(CreateFileW(m_path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return IsOpen() ? 1 : 0;
}

int CQYFile::Open(std::uint8_t mode) {
    // An open handle keeps the access it was opened with and the mode is not compared: a caller
    // that needs other access must call Close first.
    if (IsOpen()) return 1;
    if (!m_path[0]) return 0;
    DWORD access = (mode & 1) ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
    if (mode & 2) access |= FILE_ALL_ACCESS;
    DWORD share;
    // Mode 0x21 opens for reading and writing while others may only read; mode 0x01 has a high
    // nibble of 0 and falls to the default.
    switch (mode & 0xF0) {
    case 0x10: share = 0; break;
    case 0x20: share = FILE_SHARE_READ; break;
    case 0x30: share = FILE_SHARE_WRITE; break;
    default: share = FILE_SHARE_READ | FILE_SHARE_WRITE; break;
    }
    m_handle.reset(CreateFileW(m_path, access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return IsOpen() ? 1 : 0;
}

void CQYFile::Close() {
    m_handle.reset();
}

long CQYFile::Read(void* buffer, DWORD count) {
    DWORD done = 0;
    // At the end of the file ReadFile succeeds with no bytes, so 0 means the end and -1 a failure.
    if (!ReadFile(m_handle.get(), buffer, count, &done, nullptr)) return -1;
    return static_cast<long>(done);
}

long CQYFile::Write(const void* buffer, DWORD count) {
    DWORD done = 0;
    if (!WriteFile(m_handle.get(), buffer, count, &done, nullptr)) return -1;
    return static_cast<long>(done);
}

long long CQYFile::Size() const {
    LARGE_INTEGER size;
    if (!IsOpen() || !GetFileSizeEx(m_handle.get(), &size)) return -1;
    return size.QuadPart;
}

DWORD CQYIniFile::GetString(const wchar_t* section, const wchar_t* key, wchar_t* buffer, DWORD size) {
    // A null key would make the profile function list the section's key names. A missing file is
    // sorted out here because that function would answer it with the default text, as it does a
    // missing key.
    if (!key || !m_path[0] || GetFileAttributesW(m_path) == INVALID_FILE_ATTRIBUTES) return 0;
    if (!buffer || size == 0) {
        // The length is measured in this local buffer, so a value longer than 259 characters is
        // reported as 259.
        wchar_t own[MAX_PATH] = {};
        const DWORD n = GetPrivateProfileStringW(section, key, kIniSentinel, own, MAX_PATH, m_path);
        return wcscmp(own, kIniSentinel) == 0 ? 0 : n;
    }
    const DWORD n = GetPrivateProfileStringW(section, key, kIniSentinel, buffer, size, m_path);
    // A buffer shorter than the sentinel holds it cut: compare as much of it as fits.
    const DWORD sentinel = static_cast<DWORD>(wcslen(kIniSentinel));
    // The sentinel has 16 characters. A size of 8 leaves room for 7, so a missing key gives n = 7
    // and "INI_ERR"; from a size of 17 on it is held whole.
    const DWORD fits = sentinel < size ? sentinel : size - 1;
    if (n == fits && wcsncmp(buffer, kIniSentinel, fits) == 0) {
        ZeroMemory(buffer, size * sizeof(wchar_t));
        return 0;
    }
    return n;
}

wchar_t* ZULAnsiToWideAlloc(const char* text) {
    if (!text) return nullptr;
    // A source length of -1 makes the count include the terminator, so an empty text still gives a
    // block of one character.
    const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (n <= 0) return nullptr;
    auto* block = static_cast<wchar_t*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(n) * sizeof(wchar_t)));
    if (!block) return nullptr;
    if (MultiByteToWideChar(CP_ACP, 0, text, -1, block, n) <= 0) {
        GlobalFree(block);
        return nullptr;
    }
    return block;
}

char* ZULWideToAnsiAlloc(const wchar_t* text) {
    if (!text) return nullptr;
    // The count is in bytes, terminator included, as a character can take more than one byte in
    // the code page.
    const int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return nullptr;
    auto* block = static_cast<char*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(n)));
    if (!block) return nullptr;
    if (WideCharToMultiByte(CP_ACP, 0, text, -1, block, n, nullptr, nullptr) <= 0) {
        GlobalFree(block);
        return nullptr;
    }
    return block;
}

}  // namespace kv::modeldata
