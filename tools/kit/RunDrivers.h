// Printer drivers a test program or the demo installs under a name of its own run, "<base>
// <process id>" (the print manager's edition-B queues on Wine's PostScript driver): deleted when
// the run ends, and those an earlier run left behind, because it crashed or was stopped before
// its end, deleted by the next run, so they do not pile up in a prefix.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace kv::kit {

// The names of the prefix's printer drivers for `environment` ("Windows x64", "Windows NT x86";
// null: this program's own); empty when they cannot be listed.
std::vector<std::wstring> InstalledDrivers(const wchar_t* environment = nullptr);

// Whether driver `name` of `environment` (null: this program's) is in the prefix's driver list.
bool DriverInstalled(const std::wstring& name, const wchar_t* environment = nullptr);

// Whether a process of that id runs in the prefix.
bool ProcessRuns(DWORD pid);

// The driver name of the running program's run: "<base> <process id>".
std::wstring RunDriverName(const std::wstring& base);

// Deletes the drivers "<base> <process id>" of `environment` whose process no longer runs, with
// the queues that still use them (the run that added both is gone). The names deleted.
std::vector<std::wstring> DeleteDriversOfEndedRuns(const std::wstring& base, const wchar_t* environment = nullptr);

// Deletes driver `name` of `environment` (null: this program's) when the object goes: made before
// the queues that use the driver, it goes after them. A queue that still uses the driver keeps it.
class RunDriver {
public:
    explicit RunDriver(std::wstring name, const wchar_t* environment = nullptr);
    ~RunDriver();
    RunDriver(const RunDriver&) = delete;
    RunDriver& operator=(const RunDriver&) = delete;
    const std::wstring& Name() const { return m_name; }
    // Deletes it now (once): true when it is gone, also when it was never installed.
    bool Delete();

private:
    std::wstring m_name;
    std::wstring m_environment;   // empty: this program's
    bool m_done = false;
};

}  // namespace kv::kit
