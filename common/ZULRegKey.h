// A registry key that closes itself: one key handle, or none.
#pragma once

#include <windows.h>

#include "platform/handles.h"

#include <string>

class CZULRegKey {
public:
    CZULRegKey() = default;
    CZULRegKey(const CZULRegKey&) = delete;
    CZULRegKey& operator=(const CZULRegKey&) = delete;

    // Opens a sub key (closing what was open); false with GetLastError set on failure.
    bool Open(HKEY parent, const wchar_t* subKey, REGSAM access = KEY_READ);
    // Creates or opens a sub key for writing.
    bool Create(HKEY parent, const wchar_t* subKey, REGSAM access = KEY_READ | KEY_WRITE);
    void Close();
    bool IsOpen() const { return static_cast<bool>(m_hKey); }
    HKEY Handle() const { return m_hKey.get(); }

    // The text of a string value (REG_SZ or REG_EXPAND_SZ, unexpanded); false when no key is open
    // or the value cannot be read.
    bool GetString(const wchar_t* valueName, std::wstring& out) const;
    bool GetDWORD(const wchar_t* valueName, DWORD& out) const;
    bool SetString(const wchar_t* valueName, const std::wstring& value);
    bool SetDWORD(const wchar_t* valueName, DWORD value);

private:
    kv::platform::UniqueHKey m_hKey;
};
