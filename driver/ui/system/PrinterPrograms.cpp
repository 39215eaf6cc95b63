#include "driver/ui/system/PrinterPrograms.h"

#include <winspool.h>
#include <shlobj.h>

#include <vector>

#include "driver/ui/system/MonitorLaunch.h"
#include "driver/ui/system/SpoolerInfo.h"
#include "platform/handles.h"
#include "platform/launcher.h"

namespace kv::driversystem {

namespace {

constexpr wchar_t kDriverSection[] = L"User Mode Printer Driver Information";
constexpr std::size_t kCommandChars = 260;
constexpr DWORD kTaskWaitMs = 300000;

struct DriverFiles {
    std::wstring folder;    // the driver path's folder, with its backslash
    std::wstring dataFile;  // the driver-information file
    std::wstring name;
};

bool ReadDriverFiles(HANDLE printer, DriverFiles& files) {
    const std::vector<BYTE> info = ReadDriverInfo2(printer);
    const auto* d2 = info.empty() ? nullptr : reinterpret_cast<const DRIVER_INFO_2W*>(info.data());
    if (!d2 || !d2->pDriverPath || !d2->pDataFile || !d2->pName) return false;
    const std::wstring path = d2->pDriverPath;
    const std::size_t slash = path.find_last_of(L'\\');
    if (slash == std::wstring::npos) return false;
    files = {path.substr(0, slash + 1), d2->pDataFile, d2->pName};
    return true;
}

std::wstring Profile(const std::wstring& file, const wchar_t* section, const wchar_t* key) {
    wchar_t value[MAX_PATH] = {};
    GetPrivateProfileStringW(section, key, L"", value, MAX_PATH, file.c_str());
    return value;
}

// The file named after a tag ("Stamp:") up to the next comma.
std::wstring ListEntry(const std::wstring& list, const wchar_t* tag) {
    const std::size_t at = list.find(tag);
    if (at == std::wstring::npos) return {};
    const std::size_t start = at + wcslen(tag);
    return list.substr(start, list.find(L',', start) - start);
}

// A key's file beside the driver, or the key's full path as it stands.
std::wstring KeyPath(const DriverFiles& files, const wchar_t* section, const wchar_t* key) {
    const std::wstring value = Profile(files.dataFile, section, key);
    if (value.empty()) return {};
    return value.find_first_of(L"\\/:") == std::wstring::npos ? files.folder + value : value;
}

std::wstring Quoted(const std::wstring& s) { return L"\"" + s + L"\""; }

bool Start(const std::wstring& program, const std::wstring& parameters, int show, bool wait) {
    // The command line as one text ("program" parameters) must fit its 260 characters.
    if (program.empty() || program.size() + 3 + parameters.size() > kCommandChars) return false;
    platform::LaunchRequest request;
    request.file = program;
    request.parameters = parameters;
    request.show = show;
    if (!wait) return static_cast<bool>(platform::Launch(request));
    DWORD exitCode = 0;
    return platform::LaunchAndWait(request, exitCode, kTaskWaitMs);
}

}  // namespace

std::string AnsiText(const std::wstring& text) {
    const int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n > 0 ? n : 1), '\0');
    if (n > 0) WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, &out[0], n, nullptr, nullptr);
    out.resize(out.size() - 1);
    return out;
}

int GetExeNameList(HANDLE printer, std::wstring& list) {
    DriverFiles files;
    if (!ReadDriverFiles(printer, files)) return 0;
    list = Profile(files.dataFile, kDriverSection, L"ExeNameI");
    return list.empty() ? 0 : 1;
}

int RunStampProgram(HANDLE printer, const std::wstring& list) {
    DriverFiles files;
    const std::wstring program = ListEntry(list, L"Stamp:");
    if (program.empty() || !ReadDriverFiles(printer, files)) return 0;
    wchar_t system[MAX_PATH] = {};
    if (!GetSystemDirectoryW(system, MAX_PATH)) return 0;
    return Start(files.folder + program, system, SW_HIDE, false) ? 1 : 0;
}

int RunSetupProgram(HANDLE printer, const std::wstring& list, const std::wstring& printerName) {
    DriverFiles files;
    const std::wstring program = ListEntry(list, L"Setup:");
    if (program.empty() || !ReadDriverFiles(printer, files)) return 0;
    return Start(files.folder + program, Quoted(printerName) + L" /s", SW_HIDE, false) ? 1 : 0;
}

int IsDelayPopupSet(const std::wstring& driverName) {
    const std::wstring key = L"SOFTWARE\\Norda\\PRINTER\\" + driverName;
    DWORD value = 0, size = sizeof value;
    const bool read = RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), L"DelayPopup", RRF_RT_REG_DWORD, nullptr, &value, &size) ==
                      ERROR_SUCCESS;
    platform::UniqueHKey k;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_SET_VALUE, k.put()) == ERROR_SUCCESS)
        RegDeleteValueW(k.get(), L"DelayPopup");
    return read && value == 1 ? 1 : 0;
}

int RegisterTaskProgram(HANDLE printer, const std::wstring& printerName, int registering) {
    DriverFiles files;
    if (!ReadDriverFiles(printer, files)) return 0;
    const std::wstring program = KeyPath(files, L"TaskScheduler", L"TASKCORE");
    if (program.empty()) return 0;
    std::wstring parameters = (registering ? L"/REG:" : L"/DEL:") + Quoted(printerName);
    if (registering && IsDelayPopupSet(files.name)) parameters += L" /DFT";
    return Start(program, parameters, SW_SHOWDEFAULT, !registering) ? 1 : 0;
}

int InstallStatusMonitor(HANDLE printer, const std::wstring& printerName, driverui::CData& data, bool version4Only) {
    DriverFiles files;
    if (printerName.empty() || !ReadDriverFiles(printer, files) || files.dataFile.empty()) return 1;
    const std::wstring installer = KeyPath(files, kDriverSection, L"SAInstI");
    if (installer.empty()) return 1;
    const std::wstring generation = Profile(files.dataFile, kDriverSection, L"RyxAPIX");
    const std::wstring agentData = KeyPath(files, kDriverSection, L"SADatI");
    if (generation == L"4") {
        DWORD setting = 0;
        const bool off = GetSTMSetting(printer, data, &setting) && setting != 0;
        Start(installer,
              L"/IU:" + Quoted(agentData) + L" /P:" + Quoted(printerName) + L" /V:" + Quoted(files.dataFile) +
                  (off ? L" /TIOFF" : L" /TION"),
              SW_HIDE, false);
        return 1;
    }
    if (version4Only || (!generation.empty() && generation != L"3")) return 1;
    using InstallFn = int(WINAPI*)(const char*, const char*);
    platform::UniqueModule module(LoadLibraryExW(installer.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    auto install = module ? reinterpret_cast<InstallFn>(reinterpret_cast<void*>(GetProcAddress(module.get(), "PrInstallQuorelEx")))
                          : nullptr;
    if (install) {
        install(AnsiText(agentData).c_str(), AnsiText(printerName).c_str());
        return 1;
    }
    StmLaunch launch;
    const int result = BuildStmLaunchCommand(launch, printer, 0, nullptr, data);
    if (result >= 2 && result <= 4) RunProgram(launch);
    return 1;
}

int RunBidiLibraryRemoval(const std::wstring& dataFile, const std::wstring& driverName) {
    const std::size_t slash = dataFile.find_last_of(L"\\/");
    if (driverName.empty() || slash == std::wstring::npos) return 0;
    const DriverFiles files{dataFile.substr(0, slash + 1), dataFile, driverName};
    const std::wstring program = KeyPath(files, kDriverSection, L"SAInstI");
    if (program.empty()) return 0;
    return Start(program, L"/RU:" + Quoted(driverName) + L" /V:" + Quoted(dataFile), SW_HIDE, true) ? 1 : 0;
}

int RunSharedPrinterService(HANDLE printer, const std::wstring& printerName, int on) {
    DriverFiles files;
    if (!ReadDriverFiles(printer, files)) return 0;
    wchar_t common[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES_COMMON, nullptr, SHGFP_TYPE_CURRENT, common))) return 0;
    int started = 0;
    for (const wchar_t* key : {L"RyxPPrgSrvI", L"RyxPRyxAPISrvI"}) {
        const std::wstring value = Profile(files.dataFile, kDriverSection, key);
        const std::wstring name = value.substr(value.find_last_of(L"\\/") == std::wstring::npos ? 0 : value.find_last_of(L"\\/") + 1);
        if (name.empty()) continue;
        const std::wstring program = std::wstring(common) + L"\\Norda\\QYW!3 SSRP\\" + name;
        if (Start(program, std::wstring(on ? L"/IS" : L"/IR") + L" /PN:" + Quoted(printerName), SW_SHOWDEFAULT, false)) ++started;
    }
    return started;
}

}  // namespace kv::driversystem
