// The uninstall of a driver's status-monitor environment ("/RU:"): the driver's status windows
// closed through the launcher, its printers' target keys and tray-icon entries of every loaded
// user hive removed, its ordering key, profile entry and driver key deleted, and either the
// whole status-monitor tree removed (no driver left) or the remaining tray icons restarted.
#include "driver/statusmonitor/programs/common/ProgramUtil.h"
#include "driver/statusmonitor/programs/common/StmProgramNames.h"
#include "driver/statusmonitor/programs/ostrel/MainFrame.h"
#include "driver/statusmonitor/programs/ostrel/SetupLog.h"
#include "driver/statusmonitor/programs/ostrel/UserProc.h"
#include "driver/statusmonitor/utilities/StmPaths.h"

#include "platform/handles.h"

#include <winspool.h>

#include <vector>

namespace {

constexpr wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\run";
constexpr wchar_t kAgentListKey[] = L"Software\\Norda\\RyxPrinter4\\InstalledENSAgentModels";

std::wstring W(const CStmString& s) { return s.c_str(); }

void DeleteRunValue(HKEY root, const std::wstring& name) {
    kv::platform::UniqueHKey key;
    if (RegOpenKeyExW(root, kRunKey, 0, KEY_ALL_ACCESS, key.put()) != ERROR_SUCCESS) return;
    RegDeleteValueW(key.get(), name.c_str());
}

void DeleteTree(HKEY root, const wchar_t* parent, const wchar_t* child, REGSAM view) {
    kv::platform::UniqueHKey key;
    if (RegOpenKeyExW(root, parent, 0, KEY_ALL_ACCESS | view, key.put()) != ERROR_SUCCESS) return;
    RegDeleteTreeW(key.get(), child);
}

// The printers whose driver is the given one (their target keys carry their names).
std::vector<std::wstring> PrintersOfDriver(const std::wstring& driver) {
    std::vector<std::wstring> names;
    DWORD needed = 0, count = 0;
    const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    EnumPrintersW(flags, nullptr, 2, nullptr, 0, &needed, &count);
    if (needed == 0) return names;
    std::vector<BYTE> buffer(needed);
    if (!EnumPrintersW(flags, nullptr, 2, buffer.data(), needed, &needed, &count)) return names;
    const auto* p = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i)
        if (p[i].pDriverName != nullptr && p[i].pPrinterName != nullptr && driver == p[i].pDriverName)
            names.push_back(p[i].pPrinterName);
    return names;
}

}  // namespace

int CMainFrame::UninstallU(int fDuplicate) {
    SetupLog(L"CMainFrame::UninstallU() start\n");
    if (fDuplicate == 1) {
        SetSetupResult(9, 1, 0);
        return 0;
    }
    m_csDriverName = m_cParam.m_csDriverName;
    if (m_csDriverName.IsEmpty()) {
        SetSetupResult(5, 2, 0);
        return 0;
    }
    const std::wstring launcher = CloseStmWindow(W(m_csDriverName));
    DeleteRegTargetInfo2(W(m_csDriverName));
    if (m_nOsClass == 2 || m_nOsClass == 3) {
        StopStmService(L"STMSRV_NAME", false);
        StopStmService(L"STMSRV_RYXNAME", true);
        DeleteRegSAgentModelsDriverName(0);
        if (m_b64) DeleteRegSAgentModelsDriverName(1);
    }
    if (m_bNt5) UninstallSAgent4();
    DeleteRegTrelmo();
    bool noneLeft = DeleteRegDriver(0);
    if (m_b64) noneLeft = DeleteRegDriver(1) && noneLeft;
    if (noneLeft) DeleteRegUlvex();
    else RestartTrayIcon(launcher);
    SetupLog(L"CMainFrame::UninstallU() *** all success ***\n");
    return 1;
}

std::wstring CMainFrame::CloseStmWindow(const std::wstring& driver) {
    std::wstring launcher, model;
    const std::wstring key = std::wstring(kStmDriverKeyPrefix) + driver;
    bool keyOpens = false;
    {
        kv::platform::UniqueHKey probe;
        keyOpens = RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, probe.put()) == ERROR_SUCCESS;
    }
    if (keyOpens) {
        launcher = DriverKeyValue(kStmViewProgramValue, false);
        model = DriverKeyValue(L"ModelID", false);
    } else {
        launcher = TemplateValue(kStmViewProgramValue, true);
        model = TemplateValue(L"ModelID", true);
        if (launcher.empty() && model.empty()) SetSetupResult(5, 3, 0);
    }
    if (launcher.empty()) {
        launcher = TemplateValue(kStmViewProgramValue, true);
        if (model.empty()) model = TemplateValue(L"ModelID", true);
    }
    if (launcher.empty()) {
        SetSetupResult(3, 22, 0);
        return launcher;
    }
    // The driver goes as "/D" (the launcher's driver option), the program quoted.
    std::wstring command = StmQuoted(launcher) + L" /U";
    if (!model.empty())
        command += L" /M\"" + model + L"\" /D\"" + driver + L"\" /V\"" + W(m_cParam.m_csVifFileName) + L"\"";
    CQYUserProc user;
    if (!user.WinExecAsNowUser(command.c_str(), true)) SetSetupResult(4, 6, 0);
    return launcher;
}

void CMainFrame::RestartTrayIcon(const std::wstring& launcher) {
    if (launcher.empty()) return;
    CQYUserProc user;
    if (!user.WinExecAsNowUser((StmQuoted(launcher) + L" /C").c_str(), false)) SetSetupResult(4, 7, 0);
}

void CMainFrame::DeleteRegTargetInfo2(const std::wstring& driver) {
    // The target keys carry printer names: those of the driver's printers are removed.
    std::vector<std::wstring> names = PrintersOfDriver(driver);
    SetupLog(L"CMainFrame::DeleteRegTargetInfo2() %s, %d printers\n", driver.c_str(), static_cast<int>(names.size()));
    if (names.empty()) return;
    const wchar_t* lists[] = {L"Software\\Norda\\Ulvex\\STMData\\QYLTarget", L"Software\\Norda\\Ulvex\\STMData\\QYNTarget"};
    for (const wchar_t* list : lists) DeleteTargetKey2(HKEY_CURRENT_USER, list, names);
    HKEY users = nullptr;
    if (RegOpenKeyExW(HKEY_USERS, nullptr, 0, KEY_ALL_ACCESS, &users) != ERROR_SUCCESS) return;
    kv::platform::UniqueHKey usersKey(users);
    for (DWORD index = 0;; ++index) {
        wchar_t sub[256] = {};
        DWORD chars = 256;
        if (RegEnumKeyExW(users, index, sub, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS || sub[0] == 0) break;
        HKEY hive = nullptr;
        if (RegOpenKeyExW(users, sub, 0, KEY_ALL_ACCESS, &hive) != ERROR_SUCCESS) continue;
        kv::platform::UniqueHKey hiveKey(hive);
        for (const wchar_t* list : lists) DeleteTargetKey2(hive, list, names);
    }
}

int CMainFrame::DeleteTargetKey2(HKEY root, const wchar_t* path, const std::vector<std::wstring>& names) {
    HKEY raw = nullptr;
    if (RegOpenKeyExW(root, path, 0, KEY_ALL_ACCESS, &raw) != ERROR_SUCCESS) {
        SetupLog(L"CMainFrame::DeleteTargetKey2() cannot open %p\\%s\n", static_cast<void*>(root), path);
        return 1;
    }
    kv::platform::UniqueHKey list(raw);
    for (DWORD index = 0;;) {
        wchar_t sub[256] = {};
        DWORD chars = 256;
        if (RegEnumKeyExW(raw, index, sub, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS || sub[0] == 0) break;
        wchar_t name[129] = {};
        {
            kv::platform::UniqueHKey target;
            if (RegOpenKeyExW(raw, sub, 0, KEY_ALL_ACCESS, target.put()) != ERROR_SUCCESS) {
                ++index;
                continue;
            }
            DWORD bytes = 256, type = 0;
            RegQueryValueExW(target.get(), L"Name", nullptr, &type, reinterpret_cast<BYTE*>(name), &bytes);
        }
        bool ours = false;
        for (const std::wstring& n : names) ours = ours || (name[0] != 0 && n == name);
        if (!ours) {
            ++index;
            continue;
        }
        for (HKEY runRoot : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, root}) DeleteRunValue(runRoot, name);
        if (RegDeleteTreeW(raw, sub) == ERROR_SUCCESS) RegDeleteKeyW(raw, sub);
        kv::platform::UniqueHKey kept;
        if (RegOpenKeyExW(raw, sub, 0, KEY_READ, kept.put()) == ERROR_SUCCESS) ++index;  // not deleted: go on with the next one
    }
    return 1;
}

bool CMainFrame::DeleteRegTrelmo() {
    const std::wstring name = W(m_csDriverName) + L" IO_URL";
    kv::platform::UniqueHKey norda;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Norda", 0, KEY_ALL_ACCESS, norda.put()) != ERROR_SUCCESS) return false;
    return RegDeleteTreeW(norda.get(), name.c_str()) == ERROR_SUCCESS &&
           RegDeleteKeyW(norda.get(), name.c_str()) == ERROR_SUCCESS;
}

bool CMainFrame::DeleteRegDriver(int view) {
    const REGSAM flag = SetupView(view);
    const std::wstring key = std::wstring(kStmDriverKeyPrefix) + W(m_csDriverName);
    wchar_t model[129] = {};
    bool driverKey = false;
    {
        kv::platform::UniqueHKey raw;
        driverKey = RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ | flag, raw.put()) == ERROR_SUCCESS;
        DWORD bytes = 256, type = 0;
        if (driverKey) RegQueryValueExW(raw.get(), L"ModelID", nullptr, &type, reinterpret_cast<BYTE*>(model), &bytes);
    }
    if (driverKey && model[0] != 0) {
        kv::platform::UniqueHKey profile;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kStmProfileKey, 0, KEY_ALL_ACCESS | flag, profile.put()) == ERROR_SUCCESS)
            RegDeleteValueW(profile.get(), model);
    }
    HKEY drivers = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Norda\\Ulvex\\Driver", 0, KEY_ALL_ACCESS | flag, &drivers) != ERROR_SUCCESS)
        return false;
    kv::platform::UniqueHKey owner(drivers);
    if (RegDeleteTreeW(drivers, m_csDriverName) == ERROR_SUCCESS) RegDeleteKeyExW(drivers, m_csDriverName, flag, 0);
    wchar_t first[256] = {};
    DWORD chars = 256;
    return RegEnumKeyExW(drivers, 0, first, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS || first[0] == 0;
}

void CMainFrame::DeleteRegUlvex() {
    DeleteTree(HKEY_LOCAL_MACHINE, L"Software\\Norda", L"Ulvex", KEY_WOW64_64KEY);
    DeleteTree(HKEY_LOCAL_MACHINE, L"Software\\Norda", L"Ulvex", KEY_WOW64_32KEY);
    DeleteTree(HKEY_CURRENT_USER, L"Software\\Norda", L"Ulvex", 0);
    HKEY users = nullptr;
    if (RegOpenKeyExW(HKEY_USERS, nullptr, 0, KEY_ALL_ACCESS, &users) != ERROR_SUCCESS) return;
    kv::platform::UniqueHKey owner(users);
    for (DWORD index = 0;; ++index) {
        wchar_t sub[256] = {};
        DWORD chars = 256;
        if (RegEnumKeyExW(users, index, sub, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS || sub[0] == 0) break;
        const std::wstring norda = std::wstring(sub) + L"\\Software\\Norda";
        SetupLog(L"CMainFrame::DeleteRegUlvex() %s\n", norda.c_str());
        DeleteTree(users, norda.c_str(), L"Ulvex", 0);
    }
}

bool CMainFrame::DeleteRegSAgentModelsDriverName(int view) {
    kv::platform::UniqueHKey list;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kAgentListKey, 0, KEY_ALL_ACCESS | SetupView(view), list.put()) != ERROR_SUCCESS)
        return false;
    RegDeleteValueW(list.get(), m_csDriverName);
    return true;
}
