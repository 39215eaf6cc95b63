#include "printer_fixture.h"

#include <vector>
#include <winspool.h>

namespace {
bool HasDriver(const std::wstring& name)
{
    DWORD needed = 0;
    DWORD count = 0;
    EnumPrinterDriversW(nullptr, nullptr, 1, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed + 16);
    if (!EnumPrinterDriversW(nullptr, nullptr, 1, buffer.data(), needed, &needed, &count)) {
        return false;
    }
    const auto* drivers = reinterpret_cast<DRIVER_INFO_1W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
        if (name == drivers[i].pName) return true;
    }
    return false;
}

std::wstring ExeFolder()
{
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}
}  // namespace

TestPrinterQueue::TestPrinterQueue(const std::wstring& base, const std::wstring& libraryName)
{
    m_name = base + L" " + std::to_wstring(GetCurrentProcessId());
    // The queue's driver is Wine's PostScript driver installed under a name of ours; the
    // emulator library is then put into that driver's directory.
    const std::wstring driver = L"KV470 Test Driver";
    if (!HasDriver(driver)) {
        wchar_t system[MAX_PATH] = {};
        GetSystemDirectoryW(system, MAX_PATH);
        const std::wstring file = std::wstring(system) + L"\\wineps.drv";
        DRIVER_INFO_3W info3 = {};
        info3.cVersion = 3;
        info3.pName = const_cast<LPWSTR>(driver.c_str());
        info3.pDriverPath = const_cast<LPWSTR>(file.c_str());
        info3.pDataFile = const_cast<LPWSTR>(file.c_str());
        info3.pConfigFile = const_cast<LPWSTR>(file.c_str());
        if (!AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info3), APD_COPY_NEW_FILES) &&
            GetLastError() != ERROR_PRINTER_DRIVER_ALREADY_INSTALLED) {
            m_error = L"AddPrinterDriverEx failed " + std::to_wstring(GetLastError());
            return;
        }
    }
    PRINTER_INFO_2W info = {};
    info.pPrinterName = const_cast<LPWSTR>(m_name.c_str());
    info.pPortName = const_cast<LPWSTR>(L"FILE:");
    info.pDriverName = const_cast<LPWSTR>(driver.c_str());
    info.pPrintProcessor = const_cast<LPWSTR>(L"WinPrint");
    info.pDatatype = const_cast<LPWSTR>(L"RAW");
    HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    if (printer == nullptr && GetLastError() != ERROR_PRINTER_ALREADY_EXISTS) {
        m_error = L"AddPrinter failed " + std::to_wstring(GetLastError());
        return;
    }
    if (printer) ClosePrinter(printer);
    // The library goes into the driver's directory of this architecture.
    wchar_t directory[MAX_PATH] = {};
    DWORD needed = 0;
    if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(directory), sizeof(directory),
                                    &needed)) {
        m_error = L"no driver directory";
        return;
    }
    // Version-3 drivers keep their files in the "3" folder of that directory.
    const std::wstring source = ExeFolder() + L"KV470RYX.dll";
    CreateDirectoryW((std::wstring(directory) + L"\\3").c_str(), nullptr);
    CopyFileW(source.c_str(), (std::wstring(directory) + L"\\KV470RYX.dll").c_str(), FALSE);
    CopyFileW(source.c_str(), (std::wstring(directory) + L"\\3\\KV470RYX.dll").c_str(), FALSE);
    if (!libraryName.empty() && !SetData(L"RYXAPIB6Name", libraryName)) {
        m_error = L"SetPrinterData failed";
        return;
    }
    m_ok = true;
}

TestPrinterQueue::~TestPrinterQueue()
{
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (OpenPrinterW(const_cast<LPWSTR>(m_name.c_str()), &printer, &defaults)) {
        DeletePrinter(printer);
        ClosePrinter(printer);
    }
}

bool TestPrinterQueue::SetData(const wchar_t* value, const std::wstring& text)
{
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(const_cast<LPWSTR>(m_name.c_str()), &printer, &defaults)) return false;
    const DWORD rc = SetPrinterDataW(printer, const_cast<LPWSTR>(value), REG_SZ,
                                     reinterpret_cast<LPBYTE>(const_cast<wchar_t*>(text.c_str())),
                                     static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    ClosePrinter(printer);
    return rc == ERROR_SUCCESS;
}

