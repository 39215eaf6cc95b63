// CFile: a file by handle, with the class library's open flags. Failures are reported by
// return values (Open FALSE, Read/Write short counts); GetLastError tells why.
#pragma once

#include "station/afx/AfxString.h"

#include <windows.h>

#include "platform/handles.h"

class CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum SeekPosition { begin = FILE_BEGIN, current = FILE_CURRENT, end = FILE_END };

    CFile() = default;
    CFile(LPCWSTR path, UINT flags) { Open(path, flags); }
    ~CFile() { Close(); }
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    BOOL Open(LPCWSTR path, UINT flags);
    void Close();
    UINT Read(void* buffer, UINT count);
    // FALSE unless every byte was written.
    BOOL Write(const void* buffer, UINT count);
    ULONGLONG Seek(LONGLONG offset, UINT from);
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG GetLength() const;
    ULONGLONG GetPosition() const;
    BOOL SetLength(ULONGLONG length);
    BOOL Flush() { return ::FlushFileBuffers(Handle()); }
    CString GetFilePath() const { return m_path; }
    bool IsOpen() const { return static_cast<bool>(m_file); }
    // The file's handle, still the file's (INVALID_HANDLE_VALUE when none is open).
    HANDLE Handle() const { return m_file ? m_file.get() : INVALID_HANDLE_VALUE; }

    static BOOL Remove(LPCWSTR path) { return ::DeleteFileW(path); }
    static BOOL Rename(LPCWSTR from, LPCWSTR to) { return ::MoveFileW(from, to); }

private:
    kv::platform::UniqueHandle m_file;
    CString m_path;
};
