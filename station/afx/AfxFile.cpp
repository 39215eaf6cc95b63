#include "station/afx/AfxFile.h"

BOOL CFile::Open(LPCWSTR path, UINT flags) {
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
    if (!m_file) return FALSE;
    m_path = path;
    return TRUE;
}

void CFile::Close() { m_file.reset(); }

UINT CFile::Read(void* buffer, UINT count) {
    DWORD read = 0;
    if (!::ReadFile(Handle(), buffer, count, &read, nullptr)) return 0;
    return read;
}

BOOL CFile::Write(const void* buffer, UINT count) {
    DWORD written = 0;
    return ::WriteFile(Handle(), buffer, count, &written, nullptr) && written == count;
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
