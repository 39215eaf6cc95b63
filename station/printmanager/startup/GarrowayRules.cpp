/*
 * Decides by text and bytes alone what a command line asks for, which process a marker file
 * belongs to, whether a folder name has the expected form and which language a driver's settings
 * carry. The functions keep no state and open no files, so they can be called in any order and
 * from any thread.
 */
#include "station/printmanager/startup/GarrowayRules.h"

#include <cwctype>

namespace garroway {

namespace {

// Folds a to z only, whatever the locale; other letters, accented ones included, must match
// exactly.
wchar_t Upper(wchar_t c) { return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix)
{
    // Keeps text[i] in range below.
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (Upper(text[i]) != Upper(prefix[i])) return false;
    return true;
}

bool IsHex(wchar_t c) { return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F'); }

}  // namespace

bool SameTextNoCase(const std::wstring& a, const std::wstring& b)
{
    return a.size() == b.size() && StartsWithNoCase(a, b);
}

GarrowayOptions AnalyzeOption(const std::vector<std::wstring>& arguments)
{
    GarrowayOptions options;
    bool named = false;
    for (const std::wstring& argument : arguments) {
        if (argument.empty() || (argument[0] != L'-' && argument[0] != L'/')) continue;
        const std::wstring rest = argument.substr(1);
        // The whole word must match, so "-stm" counts and "-stmx" is ignored, while "/p:Desk"
        // gives the name "Desk".
        if (SameTextNoCase(rest, L"STM")) {
            options.stm = true;
        } else if (StartsWithNoCase(rest, L"P:")) {
            // Only the first "P:" counts, an empty name too.
            if (!named) options.printerName = rest.substr(2);
            named = true;
        }
    }
    return options;
}

std::wstring MarkerFileName(uint32_t processId) { return std::wstring(kMarkerPrefix) + std::to_wstring(processId); }

std::optional<uint32_t> MarkerProcessId(const std::wstring& fileName)
{
    const std::wstring prefix = kMarkerPrefix;
    if (!StartsWithNoCase(fileName, prefix)) return std::nullopt;
    size_t at = prefix.size();
    // "%d": blanks, a sign, then digits.
    while (at < fileName.size() && std::iswspace(fileName[at])) ++at;
    bool negative = false;
    if (at < fileName.size() && (fileName[at] == L'+' || fileName[at] == L'-')) negative = fileName[at++] == L'-';
    const size_t digits = at;
    uint64_t value = 0;
    for (; at < fileName.size() && fileName[at] >= L'0' && fileName[at] <= L'9'; ++at) {
        value = value * 10 + static_cast<uint64_t>(fileName[at] - L'0');
        // Checked after each digit, so the 64-bit value cannot overflow: 4294967295 passes,
        // 4294967296 does not.
        if (value > 0xFFFFFFFFull) return std::nullopt;
    }
    // Text after the digits is ignored: "+12.tmp" after the prefix gives 12, "-12" gives nothing.
    if (at == digits || negative) return std::nullopt;
    return static_cast<uint32_t>(value);
}

bool IsJobFolderName(const std::wstring& name)
{
    if (name.size() != 36) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        // The dashes of a GUID written 8-4-4-4-12 without braces.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? name[i] != L'-' : !IsHex(name[i])) return false;
    }
    return true;
}

bool IsWorkFolderName(const std::wstring& name) { return StartsWithNoCase(name, L"exdriver"); }

uint32_t DriverLangIdOf(const uint8_t* devMode, size_t size)
{
    if (devMode == nullptr || size < 224) return kNoDriverLangId;
    // Low byte first: 0x09 then 0x04 gives 0x0409. Index 223 is the last one read, hence the
    // minimum of 224 bytes.
    return static_cast<uint32_t>(devMode[222] | (devMode[223] << 8));
}

}  // namespace garroway
