// The status emulation's command line (plain C++): three forms, markers a star and a letter,
// values in double quotes (at most 259 characters):
//   *A"module" "file" *T"@"   the launcher's form: module text, parameter file, separator
//   *F"file" *T"@"            parameter file and separator
//   *P"printer" [*A"module"]  a printer, its key under the spooler's printer list
// The parameter file is a bare file name of the temporary folder: a name with a path separator,
// a drive colon or ".." is refused.
#pragma once

#include <string>

struct EmulationArgs {
    char form = 0;            // 'A', 'F' or 'P'
    std::wstring printer;     // "*P"
    std::wstring module;      // "*A"
    std::wstring paramFile;   // "*A" second value, "*F"
    std::wstring separator;   // "*T" (empty without one)
};

bool ParseEmulationArgs(const std::wstring& commandLine, EmulationArgs& out);
// The target-key text of the parameter file split at the separator: the text between the first
// double quote and the separator, then the comma form of the printer name (after the separator
// up to the next quote). False when the separator is missing or the key would be empty.
bool SplitEmulationKey(const std::wstring& text, const std::wstring& separator, std::wstring& key, std::wstring& commaName);
// Backslashes as commas.
std::wstring CommaForm(const std::wstring& printer);
// The parameter file's text the launcher writes: "\"SOFTWARE\\Norda\\PRINTER\\<driver>\\@<printer in comma form>\"".
std::wstring EmulationKeyText(const std::wstring& driver, const std::wstring& printer);
