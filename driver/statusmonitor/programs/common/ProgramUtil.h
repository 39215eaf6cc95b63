// Small services the status-monitor programs share: their own folder, the model ID of a driver,
// the run log, the product caption and the programs' message boxes.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

// The folder of the running program, with its trailing backslash.
std::wstring StmProgramFolder();
// "ModelID" of the driver key "Software\Norda\Ulvex\Driver\<driver>", read through the
// registry template of the driver's data file; empty when there is none.
std::wstring GetDriverModelID(const wchar_t* driver);
// The product caption of the programs' message boxes.
const wchar_t* StmProductCaption();

// A program's run log: a text file in <common app data>\Norda\Ulvex (else C:\), written only
// while the DWORD named by the tag under HKCU "SOFTWARE\Norda\Ulvex" is non-zero. Each line is
// appended on its own: "%04X;" process id, "%5u:%02u.%03u; " tick minutes, seconds and
// milliseconds, then the text.
class CRunLog {
public:
    void Open(const wchar_t* tag, const wchar_t* fileName);
    bool Enabled() const { return !m_path.empty(); }
    void Text(const wchar_t* text);
    void Str(const wchar_t* name, const wchar_t* value);
    void Int(const wchar_t* name, long long value);
    const std::wstring& Path() const { return m_path; }

private:
    void Line(const std::wstring& body);
    std::wstring m_path;
};

// The process's run log (each program opens it once in its entry).
CRunLog& StmRunLog();

// Starts the command line without waiting; false when it did not start.
bool StmStartCommandLine(const std::wstring& commandLine);
// The path in double quotes (a path already quoted stays as it is).
std::wstring StmQuoted(const std::wstring& path);
