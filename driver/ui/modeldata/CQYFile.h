// CQYFile / CQYIniFile: the driver configuration module's own file access (model data, user
// settings, watermarks, argument files) and private-profile reads, thin layers over the Windows
// file and profile functions, and the two code-page conversions of the same layer.
//
// A path of more than 259 characters is refused (the object then opens nothing), never cut: a
// cut path names another file.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/handles.h"

namespace kv::modeldata {

class CQYFile {
public:
    explicit CQYFile(const wchar_t* path = nullptr);
    virtual ~CQYFile();
    CQYFile(const CQYFile&) = delete;
    CQYFile& operator=(const CQYFile&) = delete;

    // Closes an open handle and stores the new path; false when the path is too long (the
    // object then has no path).
    bool SetFileName(const wchar_t* path);
    const wchar_t* FileName() const { return m_path; }

    // Creates the file for reading and writing, not shared, only when it does not exist yet.
    int CreateNew();
    // Opens an existing file for reading, shared for reading (1 at once when already open).
    int OpenRead();
    // Opens an existing file with the access and sharing the open-mode byte gives: bit 0 read and
    // write, bit 1 all access rights; high nibble 0x10 no sharing, 0x20 others read, 0x30 others
    // write, any other others read and write. 1 at once when already open.
    int Open(std::uint8_t mode);
    void Close();
    bool IsOpen() const { return static_cast<bool>(m_handle); }
    // Bytes transferred at the current position, or -1.
    long Read(void* buffer, DWORD count);
    long Write(const void* buffer, DWORD count);
    // Size of the open file; -1 when closed or unknown.
    long long Size() const;

protected:
    wchar_t m_path[MAX_PATH] = {};
    platform::UniqueHandle m_handle;  // closed: no handle
};

class CQYIniFile : public CQYFile {
public:
    using CQYFile::CQYFile;
    // The key's profile string; 0 for a missing key (the caller's whole buffer zero-filled) or a
    // missing file (the buffer untouched). With a null buffer or size 0, the value's length.
    DWORD GetString(const wchar_t* section, const wchar_t* key, wchar_t* buffer, DWORD size);
};

// Code-page conversions into zero-filled GlobalAlloc blocks the caller frees with GlobalFree;
// null for a null string or a failed conversion.
wchar_t* ZULAnsiToWideAlloc(const char* text);
char* ZULWideToAnsiAlloc(const wchar_t* text);

}  // namespace kv::modeldata
