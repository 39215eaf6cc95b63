// The spooler operations machine control uses, forwarded to the spooler in force (the Win32
// spooler, or a test's spooler through the platform seam).
#pragma once

#include <windows.h>
#include <winspool.h>

class ISpoolerIF {
public:
    virtual ~ISpoolerIF() = default;
    virtual BOOL OpenPrinter(LPWSTR name, LPHANDLE handle, LPPRINTER_DEFAULTSW defaults) = 0;
    virtual BOOL ClosePrinter(HANDLE printer) = 0;
    virtual DWORD StartDocPrinter(HANDLE printer, DWORD level, LPBYTE docInfo) = 0;
    virtual BOOL WritePrinter(HANDLE printer, LPVOID data, DWORD count, LPDWORD written) = 0;
    virtual BOOL EndDocPrinter(HANDLE printer) = 0;
    virtual BOOL GetPrinter(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) = 0;
    virtual BOOL SetPrinter(HANDLE printer, DWORD level, LPBYTE buffer, DWORD command) = 0;
    virtual BOOL NotImplemented() { return 0; }
    virtual BOOL SetJob(HANDLE printer, DWORD jobId, DWORD level, LPBYTE buffer, DWORD command) = 0;
    virtual BOOL EnumJobs(HANDLE printer, DWORD firstJob, DWORD jobCount, DWORD level, LPBYTE buffer, DWORD size,
                          LPDWORD needed, LPDWORD returned) = 0;
    virtual BOOL StartPagePrinter(HANDLE printer) = 0;
    virtual BOOL EndPagePrinter(HANDLE printer) = 0;
    virtual DWORD GetLastError() = 0;
};

class CSpoolerIF : public ISpoolerIF {
public:
    // The process's instance.
    static CSpoolerIF* GetInstance();

    BOOL OpenPrinter(LPWSTR name, LPHANDLE handle, LPPRINTER_DEFAULTSW defaults) override;
    BOOL ClosePrinter(HANDLE printer) override;
    DWORD StartDocPrinter(HANDLE printer, DWORD level, LPBYTE docInfo) override;
    BOOL WritePrinter(HANDLE printer, LPVOID data, DWORD count, LPDWORD written) override;
    BOOL EndDocPrinter(HANDLE printer) override;
    BOOL GetPrinter(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) override;
    BOOL SetPrinter(HANDLE printer, DWORD level, LPBYTE buffer, DWORD command) override;
    BOOL SetJob(HANDLE printer, DWORD jobId, DWORD level, LPBYTE buffer, DWORD command) override;
    BOOL EnumJobs(HANDLE printer, DWORD firstJob, DWORD jobCount, DWORD level, LPBYTE buffer, DWORD size,
                  LPDWORD needed, LPDWORD returned) override;
    BOOL StartPagePrinter(HANDLE printer) override;
    BOOL EndPagePrinter(HANDLE printer) override;
    DWORD GetLastError() override;
};
