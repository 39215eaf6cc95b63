#include "layers/driverinstall/driver_install.h"

#include <winspool.h>
#include <winddiui.h>
#include <icm.h>

#include <cwctype>
#include <vector>

#include "platform/handles.h"
#include "platform/system_library.h"

namespace kv::layers {

namespace {
// The colour system's library, bound when a profile is installed: a program that links the
// installer and never installs a driver does not load it (nor, under Wine, the window and
// drawing libraries it brings).
kv::platform::SystemLibrary g_mscms{L"mscms.dll"};
constexpr char kGetColorDirectoryW[] = "GetColorDirectoryW";
using GetColorDirectory = kv::platform::BoundFunction<decltype(&::GetColorDirectoryW), g_mscms, kGetColorDirectoryW,
                                                      kv::platform::BindFailure::Zero>;
// The prefix's install lock: one install or driver deletion at a time across the programs of
// the prefix. Held for the object's life.
class InstallLock {
public:
    InstallLock() : m_mutex(CreateMutexW(nullptr, FALSE, L"Local\\KvTestDriverInstall")) {
        if (m_mutex) {
            const DWORD wait = WaitForSingleObject(m_mutex.get(), INFINITE);
            m_held = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;  // abandoned: its holder ended
        }
    }
    ~InstallLock() {
        if (m_held) ReleaseMutex(m_mutex.get());
    }
    InstallLock(const InstallLock&) = delete;
    InstallLock& operator=(const InstallLock&) = delete;

private:
    platform::UniqueHandle m_mutex;
    bool m_held = false;
};

// Whether a queue of the prefix uses the driver (true also when the queues cannot be listed).
bool DriverInUse(const std::wstring& driverName) {
    DWORD needed = 0, count = 0;
    EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
    if (needed == 0) return GetLastError() != ERROR_SUCCESS && GetLastError() != ERROR_INSUFFICIENT_BUFFER;
    std::vector<BYTE> buffer(needed);
    if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &count)) return true;
    const auto* printers = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i)
        if (printers[i].pDriverName && lstrcmpiW(printers[i].pDriverName, driverName.c_str()) == 0) return true;
    return false;
}

}  // namespace

bool DeleteDriverUnlessInUse(const std::wstring& driverName) {
    const InstallLock lock;
    if (DriverInUse(driverName)) return false;
    return DeletePrinterDriverW(nullptr, nullptr, const_cast<LPWSTR>(driverName.c_str())) != FALSE;
}

bool InstallFile(const std::wstring& source, const std::wstring& target) {
    if (CopyFileW(source.c_str(), target.c_str(), FALSE)) return true;
    const DWORD copyError = GetLastError();
    if (GetFileAttributesW(source.c_str()) == INVALID_FILE_ATTRIBUTES ||
        GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES) {
        SetLastError(copyError);
        return false;
    }
    // The file there may be a module a process has loaded, which cannot be written over but can
    // be renamed: it goes aside (the process keeps its mapping) and the copy is made again. The
    // file put aside is deleted when nothing holds it any more.
    static LONG counter = 0;
    const std::wstring aside = target + L".replaced-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                               std::to_wstring(InterlockedIncrement(&counter));
    if (!MoveFileExW(target.c_str(), aside.c_str(), 0)) return false;
    if (!CopyFileW(source.c_str(), target.c_str(), FALSE)) {
        const DWORD error = GetLastError();
        MoveFileExW(aside.c_str(), target.c_str(), 0);  // what was there stays, and the copy failed
        SetLastError(error);
        return false;
    }
    if (!DeleteFileW(aside.c_str())) MoveFileExW(aside.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    return true;
}

std::wstring InstallFailure(const std::wstring& source, const std::wstring& target, DWORD error) {
    std::wstring reason;
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        reason = L"the file to copy or the folder it goes to is missing";
        break;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        reason = L"another program holds the file there open, so that it can be neither written over nor put aside";
        break;
    case ERROR_ACCESS_DENIED:
        reason = L"access is denied";
        break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        reason = L"the disk is full";
        break;
    default:
        reason = L"the copy failed";
        break;
    }
    return L"cannot copy " + source + L" to " + target + L": " + reason + L" (error " + std::to_wstring(error) + L")";
}

DriverInstall::DriverInstall(const std::wstring& queueName, const std::wstring& driverName, const std::wstring& sourceFolder,
                             const std::wstring& configPath, const std::wstring& dataFile,
                             const std::vector<std::wstring>& dependentFiles)
    : m_queue(queueName), m_driver(driverName) {
    const InstallLock lock;
    wchar_t directory[MAX_PATH] = {};
    DWORD needed = 0;
    if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(directory), sizeof directory, &needed)) {
        m_error = L"no driver directory";
        return;
    }
    m_folder = std::wstring(directory) + L"\\3\\";
    CreateDirectoryW((std::wstring(directory) + L"\\3").c_str(), nullptr);
    std::wstring source = sourceFolder;
    if (!source.empty() && source.back() != L'\\' && source.back() != L'/') source += L'\\';
    const std::wstring configFile = configPath.substr(configPath.find_last_of(L"\\/") + 1);
    std::vector<std::wstring> all = dependentFiles;
    all.push_back(dataFile);
    if (!InstallFile(configPath, m_folder + configFile)) {
        const DWORD error = GetLastError();
        m_error = InstallFailure(configPath, m_folder + configFile, error);
        return;
    }
    for (const std::wstring& f : all) {
        if (!InstallFile(source + f, m_folder + f)) {
            const DWORD error = GetLastError();
            m_error = InstallFailure(source + f, m_folder + f, error);
            return;
        }
    }
    // Colour profiles among the files go into the colour directory as well, as the package's
    // install of its profiles puts them there.
    wchar_t color[MAX_PATH] = {};
    DWORD colorSize = sizeof color;
    for (const std::wstring& f : dependentFiles) {
        std::wstring extension = f.substr(f.find_last_of(L'.') + 1);
        for (wchar_t& c : extension) c = static_cast<wchar_t>(std::towlower(c));
        if (extension != L"icc" && extension != L"icm") continue;
        if (!color[0] && !GetColorDirectory::Call(nullptr, color, &colorSize)) {
            m_error = L"no colour directory";
            return;
        }
        if (!InstallFile(source + f, std::wstring(color) + L"\\" + f)) {
            const DWORD error = GetLastError();
            m_error = InstallFailure(source + f, std::wstring(color) + L"\\" + f, error);
            return;
        }
    }
    std::wstring dependent;
    for (const std::wstring& f : dependentFiles) dependent += f + L'\0';
    dependent += L'\0';
    m_configFile = configFile;
    std::wstring config = m_folder + configFile, data = m_folder + dataFile;
    DRIVER_INFO_3W info = {};
    info.cVersion = 3;
    info.pName = const_cast<LPWSTR>(m_driver.c_str());
    info.pDriverPath = const_cast<LPWSTR>(config.c_str());
    info.pDataFile = const_cast<LPWSTR>(data.c_str());
    info.pConfigFile = const_cast<LPWSTR>(config.c_str());
    info.pDependentFiles = const_cast<LPWSTR>(dependent.c_str());
    if (!AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info), APD_COPY_NEW_FILES) &&
        GetLastError() != ERROR_PRINTER_DRIVER_ALREADY_INSTALLED) {
        m_error = L"AddPrinterDriverEx failed " + std::to_wstring(GetLastError());
        return;
    }
    PRINTER_INFO_2W printer = {};
    printer.pPrinterName = const_cast<LPWSTR>(m_queue.c_str());
    printer.pPortName = const_cast<LPWSTR>(L"FILE:");
    printer.pDriverName = const_cast<LPWSTR>(m_driver.c_str());
    printer.pPrintProcessor = const_cast<LPWSTR>(L"WinPrint");
    printer.pDatatype = const_cast<LPWSTR>(L"RAW");
    // A public DEVMODE of our own, so that the spooler does not ask the configuration module for
    // its default (the module's document-property entry point is not part of this install).
    DEVMODEW devmode = {};
    lstrcpynW(devmode.dmDeviceName, m_queue.c_str(), CCHDEVICENAME);
    devmode.dmSpecVersion = DM_SPECVERSION;
    devmode.dmSize = sizeof devmode;
    printer.pDevMode = &devmode;
    platform::UniquePrinter added(AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&printer)));
    if (!added) {
        m_error = L"AddPrinter failed " + std::to_wstring(GetLastError());
        return;
    }
    m_ok = true;
}

bool DriverInstall::InstallSettingsApi(const std::wstring& modulePath) {
    if (m_folder.empty()) return false;
    return InstallFile(modulePath, m_folder + modulePath.substr(modulePath.find_last_of(L"\\/") + 1));
}

bool DriverInstall::InitializePrinter() {
    if (!m_ok) return false;
    platform::UniqueModule module(LoadLibraryW((m_folder + m_configFile).c_str()));
    if (!module) return false;
    using PrinterEventFn = BOOL(WINAPI*)(LPWSTR, INT, DWORD, LPARAM);
    auto event = reinterpret_cast<PrinterEventFn>(reinterpret_cast<void*>(GetProcAddress(module.get(), "DrvPrinterEvent")));
    return event && event(const_cast<LPWSTR>(m_queue.c_str()), PRINTER_EVENT_INITIALIZE, 0, 0);
}

DriverInstall::~DriverInstall() {
    if (!m_ok) return;
    platform::UniquePrinter h;
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (OpenPrinterW(const_cast<LPWSTR>(m_queue.c_str()), h.put(), &defaults)) DeletePrinter(h.get());
}

std::wstring QueueDataFile(const std::wstring& queue)
{
    platform::UniquePrinter printer;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
    if (!OpenPrinterW(const_cast<LPWSTR>(queue.c_str()), printer.put(), &defaults)) return {};
    DWORD needed = 0;
    GetPrinterDriverW(printer.get(), nullptr, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed);
    if (needed == 0 || !GetPrinterDriverW(printer.get(), nullptr, 2, info.data(), needed, &needed)) return {};
    const wchar_t* file = reinterpret_cast<const DRIVER_INFO_2W*>(info.data())->pDataFile;
    return file != nullptr ? file : L"";
}

}  // namespace kv::layers
