/*
 * Holds at most one registry key and reads and writes its string and DWORD values. Open or Create
 * must succeed before the value methods can work; without a key they return false. Open, Create
 * and GetString also set the thread's last error on failure, while the other methods report only
 * through their return value.
 */
#include "common/ZULRegKey.h"

#include <vector>

bool CZULRegKey::Open(HKEY parent, const wchar_t* subKey, REGSAM access) {
    // The old key is closed before the attempt, so a failed open leaves no key instead of the
    // previous one.
    Close();
    LONG r = RegOpenKeyExW(parent, subKey, 0, access, m_hKey.put());
    if (r != ERROR_SUCCESS) {
        static_cast<void>(m_hKey.release());  // whatever a failed call left there is no key
        SetLastError(static_cast<DWORD>(r));
        return false;
    }
    return true;
}

bool CZULRegKey::Create(HKEY parent, const wchar_t* subKey, REGSAM access) {
    Close();
    LONG r = RegCreateKeyExW(parent, subKey, 0, nullptr, 0, access, nullptr, m_hKey.put(), nullptr);
    if (r != ERROR_SUCCESS) {
        static_cast<void>(m_hKey.release());  // whatever a failed call left there is no key
        SetLastError(static_cast<DWORD>(r));
        return false;
    }
    return true;
}

void CZULRegKey::Close() { m_hKey.reset(); }

bool CZULRegKey::GetString(const wchar_t* valueName, std::wstring& out) const {
    if (!m_hKey) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    DWORD type = 0, size = 0;
    // Without a buffer this call only fetches the type and the size in bytes.
    LONG r = RegQueryValueExW(m_hKey.get(), valueName, nullptr, &type, nullptr, &size);
    if (r != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
        // A value of another type is read without error, so a code is supplied for it.
        SetLastError(r != ERROR_SUCCESS ? static_cast<DWORD>(r) : ERROR_INVALID_DATA);
        return false;
    }
    // One character more than asked for, zeroed, so a value stored without its terminator reads
    // correctly too.
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 2, L'\0');
    // The spare last character is withheld from the call and stays zero. "AB" stored with its
    // terminator takes 6 bytes, giving a buffer of 5 characters of which 8 bytes are offered.
    DWORD bytes = static_cast<DWORD>((buffer.size() - 1) * sizeof(wchar_t));
    r = RegQueryValueExW(m_hKey.get(), valueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &bytes);
    if (r != ERROR_SUCCESS) {
        SetLastError(static_cast<DWORD>(r));
        return false;
    }
    // Copies up to the first null, so the stored terminator does not become part of the string.
    out.assign(buffer.data());
    return true;
}

bool CZULRegKey::GetDWORD(const wchar_t* valueName, DWORD& out) const {
    if (!m_hKey) return false;
    DWORD type = 0, size = sizeof(DWORD), value = 0;
    LONG r = RegQueryValueExW(m_hKey.get(), valueName, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    // The output is written only after both checks, so the caller's default survives a failure.
    if (r != ERROR_SUCCESS || type != REG_DWORD) return false;
    out = value;
    return true;
}

bool CZULRegKey::SetString(const wchar_t* valueName, const std::wstring& value) {
    if (!m_hKey) return false;
    // The size is in bytes and includes the terminator: "AB" is written as 6 bytes.
    return RegSetValueExW(m_hKey.get(), valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

bool CZULRegKey::SetDWORD(const wchar_t* valueName, DWORD value) {
    if (!m_hKey) return false;
    return RegSetValueExW(m_hKey.get(), valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value)) == ERROR_SUCCESS;
}
