// The emulated platform's spooler forms for queues: opening and closing printer handles, the
// printer records and printer data (passed through to the system's spooler, the job count
// taken from the job table), adding, deleting and renaming queues, ports and the port monitor,
// each refusable by a test's injected failure. Documents and jobs are in emu_spooler_jobs.cpp,
// change notifications in emu_spooler_notify.cpp, the document settings in emu_spooler_devmode.cpp.
#include "layers/platformemu/emu_spooler.h"

#include "layers/platformemu/emu_spooler_state.h"

namespace kvpe {

BOOL WINAPI EmuOpenPrinterW(LPWSTR name, LPHANDLE printer, LPPRINTER_DEFAULTSW defaults)
{
    // The port monitor (",XcvMonitor Local Port") and the server (",") open apart from queues.
    if (name != nullptr && name[0] == L',' && Injected(L"OpenPortMonitor")) return FALSE;
    // A user without the right to administer the queue.
    if (name != nullptr && name[0] != L',' && defaults != nullptr &&
        (defaults->DesiredAccess & PRINTER_ACCESS_ADMINISTER) != 0 && Injected(L"OpenPrinterAdminister"))
        return FALSE;
    // A queue that cannot be opened (gone, or refused to this user).
    if (name != nullptr && name[0] != L',' && Injected(L"OpenPrinter")) return FALSE;
    std::lock_guard<std::mutex> lock(g_lock);
    const HANDLE opened = OpenUnheldLocked(name, defaults);
    if (opened == nullptr) return FALSE;
    *printer = opened;
    OpenHandle h;
    h.printer = name ? name : L"";
    h.access = defaults ? defaults->DesiredAccess : 0;
    Handles()[opened] = h;
    return TRUE;
}

BOOL WINAPI EmuClosePrinter(HANDLE printer)
{
    std::lock_guard<std::mutex> lock(g_lock);
    const HANDLE real = RealLocked(printer);
    Handles().erase(printer);
    // The caller's handle, closed at its request: the system's answer is the caller's.
    const BOOL closed = ::ClosePrinter(real);
    const DWORD error = GetLastError();
    ReleaseParkedLocked();
    SetLastError(error);
    return closed;
}

BOOL WINAPI EmuGetPrinterW(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed)
{
    if (level == 3) {
        if (::GetPrinterW(Real(printer), level, buffer, size, needed)) return TRUE;
        if (GetLastError() != ERROR_INVALID_LEVEL) return FALSE;
        return GetLevel3(printer, buffer, size, needed);
    }
    if (!::GetPrinterW(Real(printer), level, buffer, size, needed)) return FALSE;
    OpenHandle h;
    if (level == 2 && buffer != nullptr && FindHandle(printer, h)) {
        // The job count is the job table's: the system spooler holds none of these jobs.
        auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer);
        info->cJobs = KvPeJobCount(h.printer.c_str());
        if (HideDefaultDevMode()) info->pDevMode = nullptr;
    }
    return TRUE;
}

BOOL WINAPI EmuSetPrinterW(HANDLE printer, DWORD level, LPBYTE buffer, DWORD command)
{
    if (level == 3 && Injected(L"SetPrinterSecurity")) return FALSE;
    // The three places a queue's default settings go (the whole record, the printer's default
    // DEVMODE, the user's own), each refusable on its own.
    if (level == 2 && command == 0 && Injected(L"SetPrinterInfo2")) return FALSE;
    if (level == 8 && Injected(L"SetPrinterGlobalDevMode")) return FALSE;
    if (level == 9 && Injected(L"SetPrinterUserDevMode")) return FALSE;
    if (level == 3 && command == 0) {
        if (::SetPrinterW(Real(printer), level, buffer, command)) return TRUE;
        if (GetLastError() != ERROR_INVALID_LEVEL) return FALSE;
        return SetLevel3(printer, buffer);
    }
    OpenHandle h;
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer);
    if (level != 2 || command != 0 || info == nullptr || info->pPrinterName == nullptr || !FindHandle(printer, h) ||
        SameName(h.printer, info->pPrinterName))
        return ::SetPrinterW(Real(printer), level, buffer, command);
    // A new name: taken by another queue, renamed by the spooler, or renamed here.
    const std::wstring newName = info->pPrinterName;
    if (Injected(L"RenamePrinter")) return FALSE;
    if (QueueExists(newName.c_str())) return Fail(ERROR_PRINTER_ALREADY_EXISTS);
    if (!::SetPrinterW(Real(printer), level, buffer, command)) return FALSE;
    if (QueueExists(newName.c_str()) && !QueueExists(h.printer.c_str())) {
        std::lock_guard<std::mutex> lock(g_lock);
        Handles()[printer].printer = newName;
        return TRUE;
    }
    return RenameQueue(printer, h.printer, newName.c_str());
}

DWORD WINAPI EmuGetPrinterDataExW(HANDLE printer, LPCWSTR key, LPCWSTR value, LPDWORD type, LPBYTE data, DWORD size,
                                  LPDWORD needed)
{
    return ::GetPrinterDataExW(Real(printer), key, value, type, data, size, needed);
}

DWORD WINAPI EmuSetPrinterDataExW(HANDLE printer, LPCWSTR key, LPCWSTR value, DWORD type, LPBYTE data, DWORD size)
{
    if (Injected(L"SetPrinterDataEx")) return GetLastError();
    return ::SetPrinterDataExW(Real(printer), key, value, type, data, size);
}

BOOL WINAPI EmuEnumPrintersW(DWORD flags, LPWSTR name, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                             LPDWORD returned)
{
    if (Injected(L"EnumPrinters")) {
        if (needed) *needed = 0;
        if (returned) *returned = 0;
        return FALSE;
    }
    return ::EnumPrintersW(flags, name, level, buffer, size, needed, returned);
}

HANDLE WINAPI EmuAddPrinterW(LPWSTR server, DWORD level, LPBYTE buffer)
{
    if (Injected(L"AddPrinter")) return nullptr;
    const HANDLE added = ::AddPrinterW(server, level, buffer);
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer);
    if (added != nullptr && level == 2 && info != nullptr && info->pPrinterName != nullptr) {
        std::lock_guard<std::mutex> lock(g_lock);
        if (FollowedLocked(added)) {
            // A followed handle bears that value: the new queue is served by another one.
            const HANDLE other = OpenUnheldLocked(info->pPrinterName, nullptr);
            Parked().emplace_back(added);
            if (other == nullptr) return nullptr;
            OpenHandle h;
            h.printer = info->pPrinterName;
            Handles()[other] = h;
            return other;
        }
        OpenHandle h;
        h.printer = info->pPrinterName;
        h.access = PRINTER_ALL_ACCESS;
        Handles()[added] = h;
    }
    return added;
}

BOOL WINAPI EmuDeletePrinter(HANDLE printer)
{
    if (Injected(L"DeletePrinter")) return FALSE;
    return ::DeletePrinter(Real(printer));
}

BOOL WINAPI EmuEnumPortsW(LPWSTR server, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned)
{
    if (Injected(L"EnumPorts")) {
        if (needed) *needed = 0;
        if (returned) *returned = 0;
        return FALSE;
    }
    return ::EnumPortsW(server, level, buffer, size, needed, returned);
}

BOOL WINAPI EmuXcvDataW(HANDLE xcv, PCWSTR dataName, PBYTE input, DWORD inputSize, PBYTE output, DWORD outputSize,
                        PDWORD needed, PDWORD status)
{
    if (Injected(L"XcvData")) return FALSE;
    return ::XcvDataW(Real(xcv), dataName, input, inputSize, output, outputSize, needed, status);
}

}  // namespace kvpe
