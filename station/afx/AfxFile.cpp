#include "station/afx/AfxFile.h"

#include <cwchar>

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CFileException, CException)

BOOL CException::GetErrorMessage(LPWSTR text, UINT maxChars, PUINT helpContext) const {
    if (helpContext) *helpContext = 0;
    if (text && maxChars > 0) text[0] = L'\0';
    return FALSE;
}

int CFileException::OsErrorToException(LONG osError) {
    switch (osError) {
        case NO_ERROR: return none;
        case ERROR_FILE_NOT_FOUND: return fileNotFound;
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_PATHNAME:
        case ERROR_FILENAME_EXCED_RANGE:
        case ERROR_INVALID_NAME:
        case ERROR_DIRECTORY: return badPath;
        case ERROR_TOO_MANY_OPEN_FILES: return tooManyOpenFiles;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
        case ERROR_CANNOT_MAKE: return accessDenied;
        case ERROR_INVALID_HANDLE: return invalidFile;
        case ERROR_CURRENT_DIRECTORY: return removeCurrentDir;
        case ERROR_NO_MORE_FILES: return directoryFull;
        case ERROR_SEEK:
        case ERROR_NEGATIVE_SEEK: return badSeek;
        case ERROR_CRC:
        case ERROR_SECTOR_NOT_FOUND:
        case ERROR_WRITE_FAULT:
        case ERROR_READ_FAULT:
        case ERROR_GEN_FAILURE:
        case ERROR_NOT_READY: return hardIO;
        case ERROR_SHARING_VIOLATION:
        case ERROR_SHARING_BUFFER_EXCEEDED: return sharingViolation;
        case ERROR_LOCK_VIOLATION:
        case ERROR_DRIVE_LOCKED:
        case ERROR_LOCK_FAILED: return lockViolation;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return diskFull;
        case ERROR_HANDLE_EOF: return endOfFile;
        default: return genericException;
    }
}

void CFileException::ThrowOsError(LONG osError, LPCWSTR fileName) {
    throw CFileException(OsErrorToException(osError), osError, fileName);
}

void CFileException::Throw(int cause, LONG osError, LPCWSTR fileName) {
    throw CFileException(cause, osError, fileName);
}

void CFileException::SetFromLastError(LPCWSTR fileName) {
    const LONG error = static_cast<LONG>(::GetLastError());
    m_cause = OsErrorToException(error);
    m_lOsError = error;
    m_strFileName = fileName ? fileName : L"";
}

BOOL CFileException::GetErrorMessage(LPWSTR text, UINT maxChars, PUINT helpContext) const {
    if (helpContext) *helpContext = 0;
    if (!text || maxChars == 0) return FALSE;
    text[0] = L'\0';
    if (m_cause == none) return FALSE;
    wchar_t system[512] = {};
    if (m_lOsError != -1) {
        ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                         static_cast<DWORD>(m_lOsError), 0, system, 512, nullptr);
        // Without the line break the system puts at the end.
        for (size_t n = wcslen(system); n > 0 && (system[n - 1] == L'\r' || system[n - 1] == L'\n'); --n)
            system[n - 1] = L'\0';
    }
    CString message;
    if (system[0] == L'\0') message.Format(L"File error %d (system error %ld)", m_cause, static_cast<long>(m_lOsError));
    else message = system;
    if (!m_strFileName.IsEmpty()) message += CString(L" (") + m_strFileName + L")";
    lstrcpynW(text, message, static_cast<int>(maxChars));
    return TRUE;
}

BOOL CFile::Open(LPCWSTR path, UINT flags, CFileException* error) {
    Close();
    DWORD access = 0;
    switch (flags & 3) {
        case modeRead: access = GENERIC_READ; break;
        case modeWrite: access = GENERIC_WRITE; break;
        default: access = GENERIC_READ | GENERIC_WRITE; break;
    }
    DWORD share = 0;
    switch (flags & 0x70) {
        case shareExclusive: share = 0; break;
        case shareDenyWrite: share = FILE_SHARE_READ; break;
        case shareDenyRead: share = FILE_SHARE_WRITE; break;
        case shareDenyNone: share = FILE_SHARE_READ | FILE_SHARE_WRITE; break;
        default: share = FILE_SHARE_READ | FILE_SHARE_WRITE; break;  // compatibility mode
    }
    DWORD disposition = OPEN_EXISTING;
    if (flags & modeCreate) disposition = (flags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
    SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, (flags & modeNoInherit) ? FALSE : TRUE};
    m_file.reset(::CreateFileW(path, access, share, &sa, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!m_file) {
        if (error) error->SetFromLastError(path);
        return FALSE;
    }
    m_path = path;
    return TRUE;
}

void CFile::Close() { m_file.reset(); }

UINT CFile::Read(void* buffer, UINT count) {
    DWORD read = 0;
    if (!::ReadFile(Handle(), buffer, count, &read, nullptr)) return 0;
    return read;
}

BOOL CFile::Write(const void* buffer, UINT count, CFileException* error) {
    DWORD written = 0;
    if (!::WriteFile(Handle(), buffer, count, &written, nullptr)) {
        if (error) error->SetFromLastError(m_path);
        return FALSE;
    }
    if (written != count) {
        // Written in part without a system error: no room left, as the class library says it.
        if (error) *error = CFileException(CFileException::diskFull, ERROR_DISK_FULL, m_path);
        ::SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    return TRUE;
}

BOOL CFile::Flush(CFileException* error) {
    if (::FlushFileBuffers(Handle())) return TRUE;
    if (error) error->SetFromLastError(m_path);
    return FALSE;
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from) {
    LARGE_INTEGER distance, position{};
    distance.QuadPart = offset;
    if (!::SetFilePointerEx(Handle(), distance, &position, from)) return static_cast<ULONGLONG>(-1);
    return static_cast<ULONGLONG>(position.QuadPart);
}

ULONGLONG CFile::GetLength() const {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(Handle(), &size)) return 0;
    return static_cast<ULONGLONG>(size.QuadPart);
}

ULONGLONG CFile::GetPosition() const {
    LARGE_INTEGER zero{}, position{};
    if (!::SetFilePointerEx(Handle(), zero, &position, FILE_CURRENT)) return 0;
    return static_cast<ULONGLONG>(position.QuadPart);
}

BOOL CFile::SetLength(ULONGLONG length) {
    ULONGLONG keep = GetPosition();
    if (Seek(static_cast<LONGLONG>(length), begin) == static_cast<ULONGLONG>(-1)) return FALSE;
    BOOL ok = ::SetEndOfFile(Handle());
    Seek(static_cast<LONGLONG>(keep < length ? keep : length), begin);
    return ok;
}
