/*
 * Sets up a print queue on the local spooler and takes it down again with the object that owns it.
 * The constructor runs in a fixed order: clear old state, make sure of the driver, add the
 * printer, install the library, write the library name into the printer's data. A failing step
 * ends it early, so m_ok is set only after the last one. m_added records that there is a queue to
 * delete, which lets the destructor clean up after a partial setup too.
 */
#include "layers/printer/emu_queue.h"

#include "layers/printer/emu_state_file.h"

#include <winspool.h>

#include "platform/handles.h"

#include <vector>

namespace kv470emu {

namespace {

bool HasDriver(const std::wstring& name)
{
    // The first call only asks for the size. The 16 spare bytes keep the buffer non-empty even
    // when no driver is installed. If the list grows between the two calls, the second fails and
    // the driver counts as absent, which AddDriver copes with.
    DWORD needed = 0;
    DWORD count = 0;
    EnumPrinterDriversW(nullptr, nullptr, 1, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed + 16);
    if (!EnumPrinterDriversW(nullptr, nullptr, 1, buffer.data(), needed, &needed, &count)) return false;
    const auto* drivers = reinterpret_cast<DRIVER_INFO_1W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
        if (name == drivers[i].pName) return true;
    }
    return false;
}

std::wstring ExeFolder()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    // The separator stays on the result: "C:\t\a.exe" gives "C:\t\". Without a separator, npos + 1
    // wraps to 0 and the result is empty.
    return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The whole content of a file, or nothing when it cannot be read.
bool ReadAll(const std::wstring& path, std::vector<char>& out)
{
    out.clear();
    kv::platform::UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    LARGE_INTEGER size = {};
    // Files above 64 MiB (67108864 bytes) are refused before memory is reserved for them.
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > (64 << 20)) return false;
    out.resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    // An empty file succeeds without a read; a short read counts as failure.
    return out.empty() || (ReadFile(file.get(), out.data(), static_cast<DWORD>(out.size()), &read, nullptr) && read == out.size());
}

// Puts the library in place for the queue. Test programs running side by side share the
// driver directory, and one may be loading the library while another installs it: an
// identical file is left alone, and a new one is written under a name of its own and then
// renamed over the old, so a reader never sees a half-written file.
bool InstallFile(const std::wstring& source, const std::wstring& target, DWORD& error)
{
    std::vector<char> wanted, present;
    if (!ReadAll(source, wanted)) {
        error = GetLastError();
        return false;
    }
    // A target that is missing or unreadable is treated as different and gets written.
    if (ReadAll(target, present) && present == wanted) return true;
    // The temporary file lies beside the target, so the rename stays within one folder, and the
    // process id keeps parallel installers apart.
    const std::wstring temporary = target + L"." + std::to_wstring(GetCurrentProcessId()) + L".new";
    if (!CopyFileW(source.c_str(), temporary.c_str(), FALSE)) {
        error = GetLastError();
        return false;
    }
    if (!MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        error = GetLastError();
        DeleteFileW(temporary.c_str());
        // When the rename fails, a file already at the target is accepted without comparing it
        // again. The error is then set although the result is true, so it means something only on
        // false.
        return Exists(target);
    }
    return true;
}

std::wstring Code(DWORD error) { return std::to_wstring(error); }

}  // namespace

std::wstring EmuQueue::UniqueName(const std::wstring& base)
{
    // "Base" in process 1234 gives "Base 1234"; two queues with the same base in one process would
    // share a name.
    return base + L" " + std::to_wstring(GetCurrentProcessId());
}

EmuQueue::EmuQueue(const std::wstring& name, const std::wstring& libraryName, const std::wstring& driverName,
                   const std::wstring& libraryFolder)
    : m_name(name), m_driver(driverName)
{
    // A queue named by the process id may be one an ended process of the same id used: its
    // printer starts from the defaults, not from that process's state.
    RemoveStaleState(m_name);
    if (!AddDriver()) return;
    PRINTER_INFO_2W info = {};
    info.pPrinterName = const_cast<LPWSTR>(m_name.c_str());
    info.pPortName = const_cast<LPWSTR>(L"FILE:");
    info.pDriverName = const_cast<LPWSTR>(m_driver.c_str());
    info.pPrintProcessor = const_cast<LPWSTR>(L"WinPrint");
    info.pDatatype = const_cast<LPWSTR>(L"RAW");
    {
        kv::platform::UniquePrinter printer(AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)));
        // An existing queue of this name is taken over, and Remove will later delete it like a new
        // one.
        if (!printer && GetLastError() != ERROR_PRINTER_ALREADY_EXISTS) {
            m_error = L"AddPrinter failed " + Code(GetLastError());
            return;
        }
    }
    // Set before the remaining steps, so that a failure in them still leaves the queue to the
    // destructor.
    m_added = true;
    if (!CopyLibrary(libraryFolder.empty() ? ExeFolder() : libraryFolder)) return;
    if (!libraryName.empty() && !SetData(L"RYXAPIB6Name", libraryName)) {
        m_error = L"SetPrinterData failed";
        return;
    }
    m_ok = true;
}

// The printer's files go too once no live process uses them (RemoveStaleState).
EmuQueue::~EmuQueue()
{
    Remove();
    RemoveStaleState(m_name);
}

bool EmuQueue::AddDriver()
{
    if (HasDriver(m_driver)) return true;
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    const std::wstring file = std::wstring(system) + L"\\wineps.drv";
    DRIVER_INFO_3W info3 = {};
    info3.cVersion = 3;
    info3.pName = const_cast<LPWSTR>(m_driver.c_str());
    info3.pDriverPath = const_cast<LPWSTR>(file.c_str());
    info3.pDataFile = const_cast<LPWSTR>(file.c_str());
    info3.pConfigFile = const_cast<LPWSTR>(file.c_str());
    // Another process may install the driver after the HasDriver check, so "already installed"
    // counts as success. Remove deletes the queue but leaves the driver.
    if (!AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info3), APD_COPY_NEW_FILES) &&
        GetLastError() != ERROR_PRINTER_DRIVER_ALREADY_INSTALLED) {
        m_error = L"AddPrinterDriverEx failed " + Code(GetLastError());
        return false;
    }
    return true;
}

bool EmuQueue::CopyLibrary(const std::wstring& folder)
{
    wchar_t directory[MAX_PATH] = {};
    DWORD needed = 0;
    // The size is passed in bytes, not characters.
    if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(directory), sizeof(directory),
                                    &needed)) {
        m_error = L"no driver directory";
        return false;
    }
    m_driverDirectory = directory;
    std::wstring source = folder;
    // ExeFolder's result already ends in a separator; a caller's "C:\lib" gets one here.
    if (!source.empty() && source.back() != L'\\' && source.back() != L'/') source += L'\\';
    source += kDefaultLibrary;
    // Version-3 drivers keep their files in the "3" folder of that directory.
    CreateDirectoryW((m_driverDirectory + L"\\3").c_str(), nullptr);
    for (const std::wstring& target : {m_driverDirectory + L"\\" + kDefaultLibrary,
                                      m_driverDirectory + L"\\3\\" + kDefaultLibrary}) {
        DWORD error = 0;
        if (!InstallFile(source, target, error)) {
            m_error = L"cannot copy " + source + L" to " + target + L" (error " + Code(error) + L")";
            return false;
        }
    }
    return true;
}

bool EmuQueue::SetData(const wchar_t* value, const std::wstring& text)
{
    kv::platform::UniquePrinter printer;
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(const_cast<LPWSTR>(m_name.c_str()), printer.put(), &defaults)) return false;
    const DWORD rc = SetPrinterDataW(printer.get(), const_cast<LPWSTR>(value), REG_SZ,
                                     reinterpret_cast<LPBYTE>(const_cast<wchar_t*>(text.c_str())),
                                     static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    return rc == ERROR_SUCCESS;
}

bool EmuQueue::Remove()
{
    // Repeated calls are harmless: success clears m_added, while a failed deletion keeps it set so
    // that the destructor tries again.
    if (!m_added) return true;
    kv::platform::UniquePrinter printer;
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(const_cast<LPWSTR>(m_name.c_str()), printer.put(), &defaults)) {
        // Already gone.
        if (GetLastError() == ERROR_INVALID_PRINTER_NAME) m_added = false;
        return !m_added;
    }
    // The spooler finishes the deletion once the printer's open handles are closed, this one
    // included.
    const BOOL deleted = DeletePrinter(printer.get());
    printer.reset();
    if (deleted) m_added = false;
    return deleted == TRUE;
}

}  // namespace kv470emu
