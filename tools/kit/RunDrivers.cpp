/*
 * Lists, recognises and deletes printer drivers whose names end in the process id of the run that
 * installed them. A RunDriver removes its own driver at the end of its life, while
 * DeleteDriversOfEndedRuns parses the ids out of the installed names and removes those whose
 * process is gone. Both look at the queues on a driver first: the sweep deletes them, whereas
 * RunDriver leaves the driver alone while one remains.
 */
#include "tools/kit/RunDrivers.h"

#include <winspool.h>

#include <algorithm>
#include <cwctype>

#include "platform/handles.h"

namespace kv::kit {

namespace {

const wchar_t* EnvironmentOrNull(const std::wstring& environment) { return environment.empty() ? nullptr : environment.c_str(); }

// The queues of the prefix whose driver is `driver`.
std::vector<std::wstring> QueuesOf(const std::wstring& driver)
{
    std::vector<std::wstring> queues;
    DWORD needed = 0, count = 0;
    // The first call has no buffer and only reports the size needed; zero means there is nothing
    // to list.
    EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
    if (needed == 0) return queues;
    std::vector<BYTE> buffer(needed);
    if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &count)) return queues;
    // The records' strings lie inside buffer too, so names are copied out before it goes.
    const auto* printers = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i)
        if (printers[i].pPrinterName != nullptr && printers[i].pDriverName != nullptr &&
            lstrcmpiW(printers[i].pDriverName, driver.c_str()) == 0)
            queues.emplace_back(printers[i].pPrinterName);
    return queues;
}

bool DeleteQueue(const std::wstring& queue)
{
    kv::platform::UniquePrinter printer;
    // Opening with default rights would not allow DeletePrinter.
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(const_cast<LPWSTR>(queue.c_str()), printer.put(), &defaults)) return false;
    return DeletePrinter(printer.get()) != FALSE;
}

}  // namespace

std::vector<std::wstring> InstalledDrivers(const wchar_t* environment)
{
    std::vector<std::wstring> names;
    DWORD needed = 0, count = 0;
    EnumPrinterDriversW(nullptr, const_cast<LPWSTR>(environment), 1, nullptr, 0, &needed, &count);
    if (needed == 0) return names;
    std::vector<BYTE> buffer(needed);
    if (!EnumPrinterDriversW(nullptr, const_cast<LPWSTR>(environment), 1, buffer.data(), needed, &needed, &count)) return names;
    const auto* drivers = reinterpret_cast<const DRIVER_INFO_1W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i)
        if (drivers[i].pName != nullptr) names.emplace_back(drivers[i].pName);
    return names;
}

bool DriverInstalled(const std::wstring& name, const wchar_t* environment)
{
    const std::vector<std::wstring> drivers = InstalledDrivers(environment);
    // The match is exact, case included, unlike the driver comparison in QueuesOf.
    return std::find(drivers.begin(), drivers.end(), name) != drivers.end();
}

bool ProcessRuns(DWORD pid)
{
    if (pid == GetCurrentProcessId()) return true;
    const kv::platform::UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process) return GetLastError() == ERROR_ACCESS_DENIED;   // it runs, out of reach
    DWORD code = 0;
    // An ended process can still be opened while someone holds a handle to it, so opening it is
    // not proof that it runs.
    return GetExitCodeProcess(process.get(), &code) && code == STILL_ACTIVE;
}

std::wstring RunDriverName(const std::wstring& base) { return base + L" " + std::to_wstring(GetCurrentProcessId()); }

std::vector<std::wstring> DeleteDriversOfEndedRuns(const std::wstring& base, const wchar_t* environment)
{
    std::vector<std::wstring> deleted;
    const std::wstring prefix = base + L" ";
    for (const std::wstring& name : InstalledDrivers(environment)) {
        // Something must follow the prefix: for base "KV", "KV 4321" goes on with id "4321", while
        // "KV " is passed over.
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::wstring id = name.substr(prefix.size());
        // Ten digits hold the largest 32-bit id, 4294967295, and keep std::stoull from throwing on
        // overflow. A name such as "KV 43b" is not of this pattern and stays.
        if (id.size() > 10 || !std::all_of(id.begin(), id.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; })) continue;
        const unsigned long long pid = std::stoull(id);
        if (pid > 0xFFFFFFFFull || ProcessRuns(static_cast<DWORD>(pid))) continue;
        // Queues go first because a driver in use can't be deleted. Should one remain, the
        // deletion below fails and the name is not reported.
        for (const std::wstring& queue : QueuesOf(name)) DeleteQueue(queue);
        if (DeletePrinterDriverW(nullptr, const_cast<LPWSTR>(environment), const_cast<LPWSTR>(name.c_str())))
            deleted.push_back(name);
    }
    return deleted;
}

RunDriver::RunDriver(std::wstring name, const wchar_t* environment)
    : m_name(std::move(name)), m_environment(environment != nullptr ? environment : L"")
{
}

RunDriver::~RunDriver() { Delete(); }

// While a queue uses the driver, m_done stays false, so a later call or the destructor tries
// again. Once no queue is found, deletion is attempted a single time, and the answer comes from
// the driver list, not from that call's result.
bool RunDriver::Delete()
{
    const wchar_t* environment = EnvironmentOrNull(m_environment);
    if (!m_done && QueuesOf(m_name).empty()) {
        DeletePrinterDriverW(nullptr, const_cast<LPWSTR>(environment), const_cast<LPWSTR>(m_name.c_str()));
        m_done = true;
    }
    return !DriverInstalled(m_name, environment);
}

}  // namespace kv::kit
