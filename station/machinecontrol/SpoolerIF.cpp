/*
 * Forwards print spooler calls to whichever spooler CurrentSpooler() supplies. The single shared
 * object has no logic of its own: arguments, results and output pointers pass straight through.
 * The spooler is asked for again on each call and never stored, so handles must be used with the
 * spooler that issued them.
 */
#include "station/machinecontrol/SpoolerIF.h"

#include "platform/spooler.h"

using kv::platform::CurrentSpooler;

// The object is built on first use, which C++ makes thread-safe, and it belongs to this function;
// callers must not delete it.
CSpoolerIF* CSpoolerIF::GetInstance()
{
    static CSpoolerIF instance;
    return &instance;
}

BOOL CSpoolerIF::OpenPrinter(LPWSTR name, LPHANDLE handle, LPPRINTER_DEFAULTSW defaults)
{
    return CurrentSpooler().OpenPrinter(name, handle, defaults);
}
BOOL CSpoolerIF::ClosePrinter(HANDLE printer) { return CurrentSpooler().ClosePrinter(printer); }
DWORD CSpoolerIF::StartDocPrinter(HANDLE printer, DWORD level, LPBYTE docInfo)
{
    return CurrentSpooler().StartDocPrinter(printer, level, docInfo);
}
BOOL CSpoolerIF::WritePrinter(HANDLE printer, LPVOID data, DWORD count, LPDWORD written)
{
    return CurrentSpooler().WritePrinter(printer, data, count, written);
}
BOOL CSpoolerIF::EndDocPrinter(HANDLE printer) { return CurrentSpooler().EndDocPrinter(printer); }
BOOL CSpoolerIF::GetPrinter(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed)
{
    return CurrentSpooler().GetPrinter(printer, level, buffer, size, needed);
}
BOOL CSpoolerIF::SetPrinter(HANDLE printer, DWORD level, LPBYTE buffer, DWORD command)
{
    return CurrentSpooler().SetPrinter(printer, level, buffer, command);
}
BOOL CSpoolerIF::SetJob(HANDLE printer, DWORD jobId, DWORD level, LPBYTE buffer, DWORD command)
{
    return CurrentSpooler().SetJob(printer, jobId, level, buffer, command);
}
BOOL CSpoolerIF::EnumJobs(HANDLE printer, DWORD firstJob, DWORD jobCount, DWORD level, LPBYTE buffer, DWORD size,
                          LPDWORD needed, LPDWORD returned)
{
    return CurrentSpooler().EnumJobs(printer, firstJob, jobCount, level, buffer, size, needed, returned);
}
BOOL CSpoolerIF::StartPagePrinter(HANDLE printer) { return CurrentSpooler().StartPagePrinter(printer); }
BOOL CSpoolerIF::EndPagePrinter(HANDLE printer) { return CurrentSpooler().EndPagePrinter(printer); }
// Asks the same spooler for its error rather than calling Win32 directly. Read it right after a
// failed call, before another call can replace it.
DWORD CSpoolerIF::GetLastError() { return CurrentSpooler().GetLastError(); }
