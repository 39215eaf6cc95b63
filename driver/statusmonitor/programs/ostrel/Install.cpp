// The install of a driver's status-monitor environment ("/IU:"): the registry template of the
// driver's INF, the driver key with its language monitor and start-up modules, the agent list,
// and, with the tray icon on, the start-up module run for the printer and the tray restart.
#include "driver/statusmonitor/programs/common/InfFile.h"
#include "driver/statusmonitor/programs/common/ProgramUtil.h"
#include "driver/statusmonitor/programs/common/StmProgramNames.h"
#include "driver/statusmonitor/programs/ostrel/MainFrame.h"
#include "driver/statusmonitor/programs/ostrel/SetupLog.h"
#include "driver/statusmonitor/programs/ostrel/UserProc.h"
#include "driver/statusmonitor/utilities/DatReader.h"
#include "driver/statusmonitor/utilities/DisableStmFunc.h"
#include "driver/statusmonitor/utilities/StmPaths.h"

#include "platform/files.h"
#include "platform/handles.h"

#include <shlobj.h>
#include <winspool.h>

#include <vector>

namespace {

constexpr wchar_t kAgentListKey[] = L"Software\\Norda\\RyxPrinter4\\InstalledENSAgentModels";

std::wstring W(const CStmString& s) { return s.c_str(); }

void Trace(const char* text) { SetupLog(L"%hs", text); }

bool OpenInf(CInfFile& inf, const std::wstring& path) {
    inf.SetLog(Trace);
    return inf.Open(path.c_str(), L"Install");
}

LONG CreateKey(HKEY root, const std::wstring& path, int view, kv::platform::UniqueHKey& key) {
    HKEY raw = nullptr;
    const LONG r = RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | SetupView(view), nullptr, &raw, nullptr);
    key.reset(raw);
    return r;
}

LONG SetText(HKEY key, const wchar_t* name, const std::wstring& text) {
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

HKEY RootOf(int root) { return root == 0 ? HKEY_CLASSES_ROOT : root == 1 ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE; }

std::wstring SystemDirectory() {
    char folder[MAX_PATH] = {};
    GetSystemDirectoryA(folder, MAX_PATH);
    return std::wstring(folder, folder + strlen(folder));
}

// "" stands for one blank; other values are expanded.
std::wstring KickValue(const CMainFrame& frame, const CStmString& value) {
    return std::wstring(value.c_str()) == L"\"\"" ? std::wstring(L" ") : frame.ExpandInfValue(value.c_str());
}

}  // namespace

std::wstring CMainFrame::ExpandInfValue(const std::wstring& text) const {
    return ::ExpandInfValue(text, W(m_csDriverDir), SystemDirectory());
}

int CMainFrame::InstallU(int fDuplicate) {
    SetupLog(L"CMainFrame::InstallU() start\n");
    if (fDuplicate == 1) {
        SetSetupResult(9, 1, 0);
        return 0;
    }
    std::wstring inf = W(m_cParam.m_csInfFileName);
    if (inf.find(L'\\') == std::wstring::npos) inf = StmProgramFolder() + inf;
    m_csInfFileName = inf.c_str();
    if (!GetDriverInfoS()) return 0;
    if (!m_csModelID.IsEmpty() && !m_csInfFileName.IsEmpty()) {
        m_nRegistryBase = static_cast<int>(GetPrivateProfileIntW(m_csModelID, L"RegistryBaseSTM", 0, m_csInfFileName));
        SetupLog(L"CMainFrame::InstallU() RegistryBaseSTM : %d\n", m_nRegistryBase);
    } else {
        SetupLog(L"CMainFrame::InstallU() RegistryBaseSTM : %d\n", -99);
    }
    if (!GetDriverDir()) return 0;
    if (!AddRegUlvex(0) || (m_b64 && !AddRegUlvex(1))) {
        SetupLog(L"CMainFrame::InstallU() error AddRegUlvex\n");
        return 0;
    }
    if (m_nOsClass == 2 || m_nOsClass == 3) {
        CopyStmService(L"STMSRV_NAME", L"STMSRV_INTERNALNAME");
        CopyStmService(L"STMSRV_RYXNAME", L"STMSRV_RYXINTERNALNAME");
        AddRegSAgentModels(0);
        if (m_b64) AddRegSAgentModels(1);
    }
    if (m_cParam.m_nTrayIcon == 1) {
        const std::wstring printer = SplitPrinterFriendlyName(W(m_cParam.m_csPrinterName));
        if (m_nRegistryBase == 1) {
            AddRegKickModule(inf, W(m_csDriverName), 0);
            if (m_b64) AddRegKickModule(inf, W(m_csDriverName), 1);
        }
        // A network name "\\server\share" whose server is this computer checks its share part;
        // any other name (a local printer's too) is checked whole.
        std::wstring check = printer;
        const size_t slash = printer.rfind(L'\\');
        if (slash != std::wstring::npos && slash + 1 < printer.size()) {
            wchar_t computer[MAX_COMPUTERNAME_LENGTH + 1] = {};
            DWORD chars = MAX_COMPUTERNAME_LENGTH + 1;
            GetComputerNameW(computer, &chars);
            std::wstring upperName = printer, upperComputer = computer;
            for (wchar_t& c : upperName) c = static_cast<wchar_t>(towupper(c));
            for (wchar_t& c : upperComputer) c = static_cast<wchar_t>(towupper(c));
            const size_t at = upperName.find(upperComputer);
            if (!upperComputer.empty() && at != std::wstring::npos && at < slash) check = printer.substr(slash + 1);
        }
        CDisableStmFunc disable;
        // A block that is read switches the tray icon off (as ApplyTrayIconDefault does).
        const bool trayOff = !check.empty() && disable.Load(check.c_str()) == 0 && disable.m_bLoaded;
        if (!trayOff && !printer.empty()) KickModule(inf, W(m_csDriverName), printer);
        IconReStart();
    }
    SetupLog(L"CMainFrame::InstallU() *** all success ***\n");
    return 1;
}

bool CMainFrame::GetDriverInfoS() {
    CInfFile inf;
    if (!OpenInf(inf, W(m_csInfFileName))) {
        SetSetupResult(6, 1, 0);
        return false;
    }
    const wchar_t* monitors[] = {L"LANGUAGEMON1", L"LANGUAGEMON2", L"LANGUAGEMON3"};
    if (m_nOsClass >= 1 && m_nOsClass <= 3 && inf.Read(monitors[m_nOsClass - 1])) {
        m_csLangMonModule = StripQuotes(inf.Value(1));
        m_csLangMonName = StripQuotes(inf.Value(2));
    }
    OSVERSIONINFOW v{};
    v.dwOSVersionInfoSize = sizeof v;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    GetVersionExW(&v);
#pragma GCC diagnostic pop
    if (inf.Read(L"LANGUAGEMON4") && !(v.dwMajorVersion == 5 && v.dwMinorVersion == 0)) {
        m_csLangMonModule = StripQuotes(inf.Value(1));
        m_csLangMonName = StripQuotes(inf.Value(2));
    }
    if (!inf.Read(L"DRVNAME")) {
        SetSetupResult(6, 3, 0);
        return false;
    }
    m_csDriverName = StripQuotes(inf.Value(1));
    wchar_t model[261] = {};
    GetPrivateProfileStringW(L"Install", L"ModelID", L"", model, 261, m_csInfFileName);
    m_csModelID = model;
    SetupLog(L"CMainFrame::GetDriverInfoS() ModelID : %s, INF : %s\n", model, m_csInfFileName.c_str());
    return true;
}

bool CMainFrame::GetDriverDir() {
    DWORD needed = 0, count = 0;
    EnumPrinterDriversW(nullptr, nullptr, 2, nullptr, 0, &needed, &count);
    if (needed == 0) {
        SetSetupResult(7, 2, GetLastError());
        return false;
    }
    std::vector<BYTE> buffer(needed);
    if (!EnumPrinterDriversW(nullptr, nullptr, 2, buffer.data(), needed, &needed, &count)) {
        SetSetupResult(7, 2, GetLastError());
        return false;
    }
    const auto* drivers = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
        if (drivers[i].pName == nullptr || W(m_csDriverName) != drivers[i].pName) continue;
        const std::wstring path = drivers[i].pDriverPath != nullptr ? drivers[i].pDriverPath : L"";
        const size_t slash = path.rfind(L'\\');
        if (slash == std::wstring::npos) {
            SetSetupResult(7, 6, 0);
            return false;
        }
        m_csDriverDir = path.substr(0, slash).c_str();
        m_dwDriverVersion = drivers[i].cVersion;
        SetupLog(L"CMainFrame::GetDriverDir() %s, version %lu\n", m_csDriverDir.c_str(), m_dwDriverVersion);
        return true;
    }
    SetSetupResult(5, 1, GetLastError());
    return false;
}

bool CMainFrame::AddRegUlvex(int view) {
    if (m_csInfFileName.IsEmpty()) {
        SetSetupResult(8, 2, 0);
        return false;
    }
    if (m_csDriverDir.IsEmpty()) {
        SetSetupResult(7, 60, 0);
        return false;
    }
    const std::wstring driverKey = std::wstring(kStmDriverKeyPrefix) + W(m_csDriverName);
    if (m_nRegistryBase == 1) {
        kv::platform::UniqueHKey norda;
        if (CreateKey(HKEY_LOCAL_MACHINE, L"Software\\Norda", view, norda) != ERROR_SUCCESS)
            SetupLog(L"CMainFrame::AddRegUlvex() error Software\\Norda\n");
        {
            kv::platform::UniqueHKey drivers;
            if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Norda\\Ulvex\\Driver", 0, KEY_ALL_ACCESS | SetupView(view),
                              drivers.put()) == ERROR_SUCCESS)
                RegDeleteTreeW(drivers.get(), m_csDriverName);
        }
        CInfFile inf;
        if (!OpenInf(inf, W(m_csInfFileName))) {
            SetSetupResult(6, 6, 0);
            return false;
        }
        struct Slot {
            bool filled = false;
            int root = 0;
            std::wstring path;
        } slots[16];
        CStmString key;
        while (inf.ReadNext(key)) {
            const std::wstring k = key.c_str();
            if (k != L"REGPATH" && k != L"REGENTER") continue;
            int slot = -1;
            for (int s = 0; s < 16; ++s)
                if (std::wstring(inf.Value(1).c_str()) == L"REG" + std::to_wstring(s)) slot = s;
            if (slot < 0) continue;
            std::vector<std::wstring> tags;
            for (int t = k == L"REGPATH" ? 3 : 4; t <= kInfValues; ++t) tags.push_back(inf.Value(t).c_str());
            if (!SetupTagsPass(tags, m_system)) continue;
            if (k == L"REGPATH") {
                if (slots[slot].filled) continue;
                std::wstring path;
                const int root = SplitRegistryRoot(StripQuotes(inf.Value(2)).c_str(), path);
                if (root < 0) {
                    SetSetupResult(6, 7, 0);
                    return false;
                }
                slots[slot] = {true, root, path};
                kv::platform::UniqueHKey created;
                if (CreateKey(RootOf(root), path, view, created) != ERROR_SUCCESS) {
                    SetSetupResult(3, 30, 0);
                    return false;
                }
                continue;
            }
            const std::wstring second = inf.Value(2).c_str();
            const std::wstring name = second == L"Default" ? std::wstring() : std::wstring(StripQuotes(inf.Value(2)).c_str());
            HKEY raw = nullptr;
            if (!slots[slot].filled || RegOpenKeyExW(RootOf(slots[slot].root), slots[slot].path.c_str(), 0,
                                                     KEY_ALL_ACCESS | SetupView(view), &raw) != ERROR_SUCCESS) {
                SetSetupResult(3, 35, 0);
                return false;
            }
            kv::platform::UniqueHKey target(raw);
            const std::wstring data = inf.Value(3).c_str();
            unsigned long number = 0;
            LONG r;
            if (InfDataIsNumber(data, number)) {
                const DWORD value = static_cast<DWORD>(number);
                r = RegSetValueExW(raw, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
            } else {
                r = SetText(raw, name.c_str(), ExpandInfValue(data));
            }
            if (r != ERROR_SUCCESS) {
                SetSetupResult(3, 31, 0);
                return false;
            }
        }
    }
    kv::platform::UniqueHKey driver;
    if (CreateKey(HKEY_LOCAL_MACHINE, driverKey, view, driver) != ERROR_SUCCESS) {
        SetSetupResult(3, 32, 0);
        return false;
    }
    if (m_nRegistryBase == 1) {
        if (!m_csLangMonName.IsEmpty() && SetText(driver.get(), L"LanguageMon", W(m_csLangMonName)) != ERROR_SUCCESS) {
            SetSetupResult(3, 33, 0);
            return false;
        }
        if (!m_csLangMonModule.IsEmpty() && SetText(driver.get(), L"LanguageMonDll", W(m_csLangMonModule)) != ERROR_SUCCESS) {
            SetSetupResult(3, 34, 0);
            return false;
        }
    }
    return true;
}

bool CMainFrame::AddRegKickModule(const std::wstring& infPath, const std::wstring& driver, int view) {
    CInfFile inf;
    if (!OpenInf(inf, infPath)) {
        SetSetupResult(6, 20, 0);
        return false;
    }
    CStmString key;
    while (inf.ReadNext(key)) {
        if (!MatchKickModuleKey(key.c_str())) continue;
        kv::platform::UniqueHKey module;
        if (CreateKey(HKEY_LOCAL_MACHINE, std::wstring(kStmDriverKeyPrefix) + driver + L"\\" + key.c_str(), view, module) !=
            ERROR_SUCCESS) {
            SetSetupResult(3, 90, 0);
            return false;
        }
        SetText(module.get(), L"ExePath", ExpandInfValue(inf.Value(1).c_str()));
        const wchar_t* names[] = {L"Install", L"StartUp", L"UnInstall"};
        for (int i = 0; i < 3; ++i)
            if (!inf.Value(i + 2).IsEmpty()) SetText(module.get(), names[i], KickValue(*this, inf.Value(i + 2)));
    }
    return true;
}

namespace {

// A new empty file "KVS....tmp" in <all users' application data>\Norda\Ulvex; empty when none.
std::wstring GetUlvexDataFolder() {
    wchar_t folder[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, folder)) || folder[0] == 0) return std::wstring();
    std::wstring path = std::wstring(folder) + L"\\Norda";
    CreateDirectoryW(path.c_str(), nullptr);
    path += L"\\Ulvex";
    CreateDirectoryW(path.c_str(), nullptr);
    wchar_t name[MAX_PATH] = {};
    if (GetTempFileNameW(path.c_str(), L"KVS", 0, name) == 0) return std::wstring();
    return name;
}

}  // namespace

bool CMainFrame::KickModule(const std::wstring& file, const std::wstring& driver, const std::wstring& printer) {
    if (driver.empty()) return false;
    CInfFile inf;
    if (!OpenInf(inf, file)) {
        SetSetupResult(6, 20, 0);
        return false;
    }
    std::wstring program, parameters;
    bool hasParameters = false;
    CStmString key;
    while (inf.ReadNext(key)) {
        if (!MatchKickModuleKey(key.c_str())) continue;
        program = ExpandInfValue(inf.Value(1).c_str());
        if (!inf.Value(2).IsEmpty()) {
            parameters = KickValue(*this, inf.Value(2));
            hasParameters = true;
        }
    }
    if (!hasParameters || program.empty()) return true;
    if (!printer.empty()) parameters += L" /P \"" + printer + L"\"";
    const std::wstring parameterFile = GetUlvexDataFolder();
    if (parameterFile.empty()) return false;
    {
        kv::platform::UniqueHandle out(kv::platform::CurrentFiles().CreateFile(
            parameterFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD written = 0;
        const DWORD bytes = static_cast<DWORD>((parameters.size() + 1) * sizeof(wchar_t));
        if (!out || out.get() == INVALID_HANDLE_VALUE ||
            !kv::platform::CurrentFiles().WriteFile(out.get(), parameters.c_str(), bytes, &written, nullptr) || written != bytes) {
            out.reset();
            DeleteFileW(parameterFile.c_str());
            return false;
        }
    }
    const std::wstring command = StmQuoted(program) + L" /FU \"" + parameterFile + L"\"";
    CQYUserProc user;
    if (!user.WinExecAsNowUser(command.c_str(), false)) {
        SetSetupResult(4, 20, 0);
        DeleteFileW(parameterFile.c_str());
    }
    return true;
}

int CMainFrame::IconReStart() {
    DWORD needed = 0, count = 0;
    const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    EnumPrintersW(flags, nullptr, 2, nullptr, 0, &needed, &count);
    if (needed == 0) return 1;
    std::vector<BYTE> buffer(needed);
    if (!EnumPrintersW(flags, nullptr, 2, buffer.data(), needed, &needed, &count)) return 1;
    CQYUserProc user;
    const std::wstring sid = user.QYGetUserStringSid();
    // Without the user's hive (no logged-on user found) the current user's is taken.
    HKEY hive = HKEY_CURRENT_USER;
    kv::platform::UniqueHKey userHive;
    if (!sid.empty()) {
        HKEY raw = nullptr;
        if (RegOpenKeyExW(HKEY_USERS, sid.c_str(), 0, KEY_READ, &raw) == ERROR_SUCCESS) {
            userHive.reset(raw);
            hive = raw;
        }
    }
    const auto* printers = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
        if (printers[i].pPrinterName == nullptr || printers[i].pDriverName == nullptr) continue;
        HKEY list = nullptr;
        if (RegOpenKeyExW(hive, L"Software\\Norda\\Ulvex\\STMData\\QYLTarget", 0, KEY_READ, &list) != ERROR_SUCCESS) continue;
        kv::platform::UniqueHKey listKey(list);
        DWORD enable = 0;
        for (DWORD index = 0;; ++index) {
            wchar_t sub[256] = {};
            DWORD chars = 256;
            if (RegEnumKeyExW(list, index, sub, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            HKEY target = nullptr;
            if (RegOpenKeyExW(list, sub, 0, KEY_READ, &target) != ERROR_SUCCESS) continue;
            kv::platform::UniqueHKey targetKey(target);
            wchar_t name[129] = {};
            DWORD bytes = 256, type = 0;
            if (RegQueryValueExW(target, L"Name", nullptr, &type, reinterpret_cast<BYTE*>(name), &bytes) != ERROR_SUCCESS ||
                _wcsicmp(name, printers[i].pPrinterName) != 0)
                continue;
            bytes = sizeof enable;
            if (RegQueryValueExW(target, L"TrayIconEnable", nullptr, &type, reinterpret_cast<BYTE*>(&enable), &bytes) != ERROR_SUCCESS)
                enable = 0;
            break;
        }
        if (enable != 1) continue;
        CDatReader reader;
        const std::wstring driver = printers[i].pDriverName;
        CStmString dat;
        if (!reader.GetDatFilePathByDriver(driver.c_str(), dat)) continue;
        KickModule(dat.c_str(), driver, printers[i].pPrinterName);
    }
    return 1;
}

bool CMainFrame::AddRegSAgentModels(int view) {
    kv::platform::UniqueHKey list;
    if (CreateKey(HKEY_LOCAL_MACHINE, kAgentListKey, view, list) != ERROR_SUCCESS) {
        SetSetupResult(3, 32, 0);
        return false;
    }
    if (SetText(list.get(), m_csDriverName, L"") != ERROR_SUCCESS) {
        SetSetupResult(3, 33, 0);
        return false;
    }
    return true;
}
