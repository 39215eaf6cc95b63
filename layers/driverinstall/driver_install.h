// A test install of the KV470 driver in the Wine prefix: the driver configuration module as the
// driver's configuration file, our driver-information file as its data file, the model data files
// as dependent files, and a queue on FILE:. The queue is deleted when the object goes; the
// driver stays (other queues of the prefix may use it).
//
// Stand-in for the driver's real install (the INF and the installer), never part of a
// deliverable.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace kv::layers {

// Copies `source` to `target` (full paths), over the file there. A file there that cannot be
// written over (a module some process has loaded) is renamed aside first. True only when the
// copy was made: a missing or unreadable source, or a copy that fails, is false whatever file
// is already at `target` (which is then left as it was), and GetLastError() is then the error of
// the step that failed.
bool InstallFile(const std::wstring& source, const std::wstring& target);

// What a failed InstallFile says: "cannot copy SOURCE to TARGET: " and the reason for `error`
// (its GetLastError()), which names a file another program holds open so that it can be neither
// written over nor put aside.
std::wstring InstallFailure(const std::wstring& source, const std::wstring& target, DWORD error);

// Deletes the printer driver `driverName` unless a queue of the prefix still uses it, as
// Windows' spooler refuses (ERROR_PRINTER_DRIVER_IN_USE): Wine's deletes a driver from under the
// queues of other programs, whose lookups of it then fail. True when the driver was deleted.
// Runs under the prefix's install lock, so no other program installs a queue of it meanwhile.
bool DeleteDriverUnlessInUse(const std::wstring& driverName);

// The data file of the queue's driver (DRIVER_INFO_2's pDataFile, a full path), as the print
// processor and the status module read it from the queue; empty when the queue does not open
// or its driver gives none.
std::wstring QueueDataFile(const std::wstring& queue);

class DriverInstall {
public:
    // Installs driver `driverName` with the configuration module `configPath` (a full path) and
    // the data file and dependent files found by name in `sourceFolder`, and adds queue
    // `queueName`. The install holds the prefix's install lock (a named mutex) throughout, as
    // the spooler takes one driver install at a time: another program's install or
    // DeleteDriverUnlessInUse waits.
    DriverInstall(const std::wstring& queueName, const std::wstring& driverName, const std::wstring& sourceFolder,
                  const std::wstring& configPath, const std::wstring& dataFile, const std::vector<std::wstring>& dependentFiles);
    ~DriverInstall();
    DriverInstall(const DriverInstall&) = delete;
    DriverInstall& operator=(const DriverInstall&) = delete;

    bool Ok() const { return m_ok; }
    const std::wstring& Error() const { return m_error; }
    const std::wstring& QueueName() const { return m_queue; }
    const std::wstring& DriverName() const { return m_driver; }
    // The "3" folder of this architecture's driver directory, ending in a backslash.
    const std::wstring& DriverFolder() const { return m_folder; }
    // Puts the settings API's module (QYSET64.DLL / QYSET32.DLL, a full path) into the "3" folder
    // beside the configuration module, where its callers load it; false when the copy fails, also
    // when an older file is there.
    bool InstallSettingsApi(const std::wstring& modulePath);
    // The driver's initialisation of the new queue, as Windows' spooler runs it once it has added
    // a queue (Wine's AddPrinter never does): the installed configuration module's DrvPrinterEvent
    // with PRINTER_EVENT_INITIALIZE. The driver then writes its printer data (the
    // driver-information file's "PrinterDriverData" section, which names the bidirectional library
    // machine control loads for the queue), applies its region and starts its set-up programs
    // through the launcher seam: a test that calls this loads the emulated platform first, so no
    // real program starts. False when the module or its entry point is missing or the event fails.
    bool InitializePrinter();

private:
    std::wstring m_queue, m_driver, m_folder, m_configFile, m_error;
    bool m_ok = false;
};

}  // namespace kv::layers
