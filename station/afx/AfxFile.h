// CFile: a file by handle, with the class library's open flags. Failures are reported by
// return values (Open FALSE, Read/Write short counts); GetLastError tells why, and the operations
// that take a CFileException fill it as the class library would throw it (cause, system error,
// file name). CFileException can also be thrown (by value: catch it by reference).
#pragma once

#include "station/afx/AfxMsgMap.h"
#include "station/afx/AfxString.h"

#include <windows.h>

#include "platform/handles.h"

class CException : public CObject {
    DECLARE_DYNAMIC(CException)
public:
    // The exception's text for the user (FALSE and an empty text when it has none).
    virtual BOOL GetErrorMessage(LPWSTR text, UINT maxChars, PUINT helpContext = nullptr) const;
};

class CFileException : public CException {
    DECLARE_DYNAMIC(CFileException)
public:
    enum {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile,
    };
    explicit CFileException(int cause = none, LONG osError = -1, LPCWSTR fileName = nullptr)
        : m_cause(cause), m_lOsError(osError), m_strFileName(fileName ? fileName : L"") {}

    // The cause that a system error code stands for (genericException for any other code).
    static int OsErrorToException(LONG osError);
    [[noreturn]] static void ThrowOsError(LONG osError, LPCWSTR fileName = nullptr);
    [[noreturn]] static void Throw(int cause, LONG osError = -1, LPCWSTR fileName = nullptr);
    // The system's text of the error, with the file's name when it has one.
    BOOL GetErrorMessage(LPWSTR text, UINT maxChars, PUINT helpContext = nullptr) const override;
    // Fills the record for the calling thread's last error on the file.
    void SetFromLastError(LPCWSTR fileName);

    int m_cause;
    LONG m_lOsError;
    CString m_strFileName;
};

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

    // On failure `error` (when given) holds the cause, the system error and the path.
    BOOL Open(LPCWSTR path, UINT flags, CFileException* error = nullptr);
    void Close();
    UINT Read(void* buffer, UINT count);
    // FALSE unless every byte was written; `error` as for Open (a short write is diskFull).
    BOOL Write(const void* buffer, UINT count, CFileException* error = nullptr);
    ULONGLONG Seek(LONGLONG offset, UINT from);
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG GetLength() const;
    ULONGLONG GetPosition() const;
    BOOL SetLength(ULONGLONG length);
    BOOL Flush(CFileException* error = nullptr);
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
