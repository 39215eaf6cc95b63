// The printer-open guard of the status monitor: every printer open and printer DC goes through
// it. While the driver installer runs (its mutex "Global\NordaPrinterInstaller" exists) it
// refuses; while a printer or DC is held it keeps a handle of "Global\NordaOmataseMutex", which
// tells the installer that a status-monitor process holds a printer. Every open and close can be
// written to the open-printer log, which is on only when its file exists.
//
// The waiting mutex gets the common library's restricted access list (everyone may open it to
// wait on or query it; full access for the system and administrators) in place of a null DACL.
#pragma once

#include "driver/statusmonitor/utilities/StmString.h"
#include "platform/handles.h"

#include <windows.h>

constexpr wchar_t kInstallerMutexName[] = L"Global\\NordaPrinterInstaller";
constexpr wchar_t kOmataseMutexName[] = L"Global\\NordaOmataseMutex";
constexpr wchar_t kOpenPrinterLogMutexName[] = L"Global\\QyOpnePrinterLogMutex";
// How long a line of the open-printer log waits for the other processes' lines.
constexpr DWORD kOpenPrinterLogWaitMs = 5000;

class COpenPrinterLog {
public:
    COpenPrinterLog();
    // Appends one line when enabled (the file existed when the log was made).
    void Write(const wchar_t* format, ...);
    bool Enabled() const { return m_bEnabled; }
    const CStmString& Path() const { return m_strPath; }

    static CStmString GetCommonAppDataPath();
    static CStmString GetModuleName();

private:
    CStmString m_strPath;
    bool m_bEnabled = false;
};

class CQyOpenPrinter {
public:
    CQyOpenPrinter() = default;
    ~CQyOpenPrinter();
    CQyOpenPrinter(const CQyOpenPrinter&) = delete;
    CQyOpenPrinter& operator=(const CQyOpenPrinter&) = delete;

    // 1 opened; 0 OpenPrinter failed; -1 refused while the installer runs; -2 the waiting mutex
    // cannot be created.
    int QyOpenPrinter(const wchar_t* printerName, HANDLE* printer, PRINTER_DEFAULTSW* defaults);
    // ClosePrinter's result (1 for a null handle); the waiting mutex handle is let go.
    BOOL QyClosePrinter(HANDLE printer);

    void SetBypass(bool on) { m_bBypass = on; }
    bool HoldsMutex() const { return static_cast<bool>(m_hMutex); }

private:
    friend HDC QyCreateDCGuarded(CQyOpenPrinter& guard, const wchar_t* device, const DEVMODEW* devmode);
    friend BOOL QyDeleteDCGuarded(CQyOpenPrinter& guard, HDC dc);
    // -1 refused, -2 no mutex, 1 held.
    int Enter(const wchar_t* refusedFormat, const wchar_t* name, const wchar_t* noMutexText);
    void ReleaseMutexHandle(const wchar_t* failFormat);

    bool m_bBypass = false;
    kv::platform::UniqueHandle m_hMutex;
    COpenPrinterLog m_log;
};

// Printer DCs under the same guard: null when refused or failed.
HDC QyCreateDCGuarded(CQyOpenPrinter& guard, const wchar_t* device, const DEVMODEW* devmode);
BOOL QyDeleteDCGuarded(CQyOpenPrinter& guard, HDC dc);

// True while the driver installer runs.
bool DriverInstallerRunning();
