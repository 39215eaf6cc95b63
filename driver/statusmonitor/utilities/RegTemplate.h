// The model data file's registry template: section "Install" of the INI-style model data file
// holds the keys and values the status monitor's installation would create under
// HKEY_LOCAL_MACHINE, and the status module reads its per-model settings from there.
//
//   REGPATH  = <tag>, "HKEY_LOCAL_MACHINE\<key path>"
//   REGENTER = <tag>, "<value name>", <value>[, <OS tag>, ...]
//   value: a quoted text, DRIVERDIR / SYSTEMDIR (+ "\suffix"), or a number (0x.. hexadecimal)
//
// CTextFile reads the file's lines, entries and fields; CRegTemplate parses the template and
// answers lookups. Plain C++ (every build; fuzzed natively): what the platform gives (the driver
// and system directories, the system's version and the module's build) comes in a
// CRegTemplateEnvironment.
#pragma once

#include "driver/statusmonitor/utilities/StmString.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CTextFile {
public:
    // The bytes of a whole file (each byte one character).
    void SetText(const uint8_t* data, size_t size);
    // Reads the file whole; true when it was read completely and is not empty.
    bool Load(const wchar_t* path);

    // Rewinds and reads lines until one equals "[name]" (without regard to case).
    bool FindSection(const wchar_t* name);
    // The value of the next entry of the current section with that key (without regard to
    // case); false at the next section header or the end.
    bool FindKey(const wchar_t* key, CStmString& value);
    // The next non-empty line, comments (from ';', also inside quotes) removed, trimmed.
    bool ReadLine(CStmString& line);

    // Field n (from 0) of a comma-separated value; quoted fields keep their quotes, "" inside
    // them becomes one quote; not trimmed.
    static CStmString GetField(const CStmString& value, int n);
    // The text between the first and last character when both are quotes, else empty.
    static CStmString Unquote(const CStmString& text);
    // 1 (REG_SZ) for a value naming DRIVERDIR or SYSTEMDIR or in quotes, else 4 (REG_DWORD).
    static int GetValueType(const CStmString& value);

private:
    std::vector<wchar_t> m_text;  // zero-terminated
    size_t m_pos = 0;
};

struct CRegTemplateEnvironment {
    std::wstring driverDirectory;  // no trailing backslash; empty: no REGENTER entry is read
    std::wstring systemDirectory;
    // GetVersionEx's platform id (1 VER_PLATFORM_WIN32_WINDOWS, 2 VER_PLATFORM_WIN32_NT) and version.
    uint32_t platformId = 2;
    uint32_t majorVersion = 10;
    uint32_t minorVersion = 0;
    bool build64 = sizeof(void*) == 8;
};

struct CRegPathEntry {
    CStmString strTag;
    CStmString strKeyPath;  // below HKEY_LOCAL_MACHINE
};

struct CRegEnterEntry {
    CStmString strTag;
    CStmString strValueName;
    int nType = 0;  // 1 REG_SZ, 4 REG_DWORD
    CStmString strValue;
    int32_t nValue = 0;
};

class CRegTemplate {
public:
    virtual ~CRegTemplate() = default;

    // Reads the template from the model data file's text: true only when it holds at least one
    // REGPATH and one REGENTER entry (otherwise both lists are emptied).
    bool Parse(CTextFile& file, const CRegTemplateEnvironment& environment);

    // The text of the matching entry of type 1; empty when none matches or it is a number.
    CStmString GetString(const wchar_t* keyPath, const wchar_t* valueName) const;
    // The number of the matching entry of type 4; -1 when none matches or it is a text.
    int32_t GetDWORD(const wchar_t* keyPath, const wchar_t* valueName) const;

    const std::vector<CRegPathEntry>& Paths() const { return m_paths; }
    const std::vector<CRegEnterEntry>& Entries() const { return m_entries; }

    // Whether an OS tag fits the environment.
    static bool MatchOsTag(const CStmString& tag, const CRegTemplateEnvironment& environment);
    // DRIVERDIR / SYSTEMDIR macros of a text value; empty when malformed.
    static CStmString ExpandPathMacro(const CStmString& value, const CRegTemplateEnvironment& environment);

private:
    bool ReadPathSection(CTextFile& file);
    bool ReadEnterSection(CTextFile& file, const CRegTemplateEnvironment& environment);
    const CRegEnterEntry* Find(const wchar_t* keyPath, const wchar_t* valueName) const;

    std::vector<CRegPathEntry> m_paths;
    std::vector<CRegEnterEntry> m_entries;
};
