// A registry key that closes itself: one key handle, or none.
#pragma once

#include <windows.h>

#include <string>

class CZULRegKey {
public:
    CZULRegKey() = default;
    ~CZULRegKey() { Close(); }
    CZULRegKey(const CZULRegKey&) = delete;
    CZULRegKey& operator=(const CZULRegKey&) = delete;

    // Opens a sub key (closing what was open); false with GetLastError set on failure.
    bool Open(HKEY parent, const wchar_t* subKey, REGSAM access = KEY_READ);
    // Creates or opens a sub key for writing.
    bool Create(HKEY parent, const wchar_t* subKey, REGSAM access = KEY_READ | KEY_WRITE);
    void Close();
    bool IsOpen() const { return m_hKey != nullptr; }
    HKEY Handle() const { return m_hKey; }

    // The text of a string value (REG_SZ or REG_EXPAND_SZ, unexpanded); false when no key is open
    // or the value cannot be read.
    bool GetString(const wchar_t* valueName, std::wstring& out) const;
    bool GetDWORD(const wchar_t* valueName, DWORD& out) const;
    bool SetString(const wchar_t* valueName, const std::wstring& value);
    bool SetDWORD(const wchar_t* valueName, DWORD value);

private:
    HKEY m_hKey = nullptr;
};
