// The error-text table: an INI-form file, one section per error code (in decimal), found
// through the registry value "ErrorTable_EN" under HKLM\SOFTWARE\Wow6432Node\Quintara\KV470.
#pragma once

#include <cstdint>
#include <string>

struct ZULErrorTableEntry {
    std::wstring ErrorID;
    std::wstring Message1;
    std::wstring Message2;
    std::wstring Message3;
    int32_t NumberOfButton = 0;
    std::wstring ButtonString[4];
    std::wstring Comment;
    int32_t AutoRecovery = 0;
    int32_t AutoRecoveryForDriver = 0;
};

// Which fields GetErrorInfo reads.
enum : int {
    ZULErrorField_ErrorID = 0x01,
    ZULErrorField_Message1 = 0x02,
    ZULErrorField_Message2 = 0x04,
    ZULErrorField_Message3 = 0x08,
    ZULErrorField_Buttons = 0x10,
    ZULErrorField_Comment = 0x20,
    ZULErrorField_AutoRecovery = 0x40,
    ZULErrorField_AutoRecoveryForDriver = 0x80,
    ZULErrorField_All = 0xFF,
};

// Tests: the registry key (under HKEY_LOCAL_MACHINE) the table path is read from; empty returns
// to the installed key.
void ZULSetErrorTableKeyForTests(const std::wstring& subKey);
// The key in force ("SOFTWARE\Wow6432Node\Quintara\KV470" unless a test set another).
std::wstring ZULErrorTableKey();

class CZULErrorTblUtil {
public:
    // Reads the table path from the registry (logged and left empty when it cannot be read).
    CZULErrorTblUtil();
    virtual ~CZULErrorTblUtil() = default;

    // 1 when a table path is known (the fields asked for are read; absent keys give empty texts
    // and 0), 0 when none is (nothing read).
    int GetErrorInfo(uint32_t errorCode, int flags, ZULErrorTableEntry* out) const;
    // Whether the entry of the code has at least that many buttons (numbers from 1).
    bool IsValidButtonIndex(uint32_t errorCode, int buttonNumber) const;
    // Keys "0" to "6" of section "MACRO_INK"; false when no table path is known.
    bool GetInkNames(std::wstring (&out)[7]) const;
    bool GetMacroInkNames(std::wstring (&out)[7]) const { return GetInkNames(out); }

    // Switches to the table of a Windows locale (defined with the station programs that show
    // errors, which carry it); it sets the path through SetTablePath.
    bool SetLCID(uint32_t localeId);

    const std::wstring& TablePath() const { return m_wstrTablePath; }
    void SetTablePath(const std::wstring& path) { m_wstrTablePath = path; }

private:
    std::wstring m_wstrTablePath;
};
