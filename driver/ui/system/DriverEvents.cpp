// The spooler's driver events of the driver configuration module: installing the driver lays out
// the bidirectional library's version-4 port keys in both registry views and lets the language
// module clean up; removing it takes those keys and the driver's own registry key away again.
#include <windows.h>
#include <winddiui.h>
#include <winspool.h>

#include <cstring>
#include <string>
#include <vector>

#include "driver/ui/modeldata/CReg.h"
#include "driver/ui/modeldata/Win32ModelHost.h"
#include "driver/ui/system/CQYLMW.h"
#include "driver/ui/system/PrinterEvents.h"
#include "driver/ui/system/PrinterPrograms.h"
#include "platform/handles.h"

using kv::modeldata::CReg;
using kv::modeldata::RegRoot;
using kv::modeldata::RegView;
using kv::modeldata::Text;

namespace kv::driversystem {

namespace {

constexpr wchar_t kInfoSection[] = L"User Mode Printer Driver Information";
constexpr wchar_t kVersion4Root[] = L"SOFTWARE\\Norda\\RyxPrinter4";
// Port-key selectors of the registry object: the version-4 tree and its keys.
enum PortKey { kRoot4 = 5, kApi4 = 6, kOldPorts = 7, kLpt4 = 8, kShare4 = 9, kSAgent4 = 10, kProfile = 11,
               kShareEnv = 13, kSAgentEnv = 14 };

std::wstring InfoValue(const std::wstring& dataFile, const wchar_t* key) {
    wchar_t text[MAX_PATH] = {};
    GetPrivateProfileStringW(kInfoSection, key, L"Error", text, MAX_PATH, dataFile.c_str());
    return std::wstring(text) == L"Error" ? std::wstring() : std::wstring(text);
}

// A DWORD value under HKLM in both registry views (the key is made when missing).
void WriteDwordBothViews(const std::wstring& key, const wchar_t* name, DWORD value) {
    for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
        HKEY raw = nullptr;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE | view, nullptr, &raw, nullptr) !=
            ERROR_SUCCESS)
            continue;
        platform::UniqueHKey k(raw);
        RegSetValueExW(k.get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    }
}

// A value (null: the key's default value) under HKLM in both registry views.
void DeleteValueBothViews(const std::wstring& key, const wchar_t* name) {
    for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
        HKEY raw = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_SET_VALUE | view, &raw) != ERROR_SUCCESS) continue;
        platform::UniqueHKey k(raw);
        RegDeleteValueW(k.get(), name);
    }
}

bool KeyExistsInEitherView(const std::wstring& key) {
    for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
        platform::UniqueHKey k;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ | view, k.put()) == ERROR_SUCCESS) return true;
    }
    return false;
}

bool IsVersion4(const std::wstring& dataFile) { return InfoValue(dataFile, L"RyxAPIX") == L"4"; }

void InstallVersion4Keys(CReg& reg, const std::wstring& dataFile) {
    const std::wstring root = kVersion4Root;
    if (!InfoValue(dataFile, L"RyxAPII").empty()) reg.CreatePortKey(Text(), kApi4, RegView::Both);
    for (int key : {kOldPorts, kShare4, kSAgent4, kShareEnv, kSAgentEnv}) reg.CreatePortKey(Text(), key, RegView::Both);
    std::vector<std::uint8_t> allow;
    if (reg.GetKeyValue(RegRoot::LocalMachine, reg.KeyPath(kSAgent4), u"AllowMonitoring", allow) != 0 || allow.size() < 2)
        WriteDwordBothViews(root + L"\\SAgent4", L"AllowMonitoring", 0);
    const std::wstring nct = InfoValue(dataFile, L"StatusNCT");
    if (!nct.empty()) WriteDwordBothViews(root + L"\\SHARE4\\Env", L"StatusNoChkTime", static_cast<DWORD>(_wtoi(nct.c_str())));
    const std::wstring cto = InfoValue(dataFile, L"RyxRcvCTO");
    if (!cto.empty())
        WriteDwordBothViews(root + L"\\SAgent4\\Env", L"SS_RyxRcvCmdTimeOut", static_cast<DWORD>(_wtoi(cto.c_str())));
}

void RemoveVersion4Keys(CReg& reg, const std::wstring& dataFile) {
    const std::wstring root = kVersion4Root;
    const std::wstring model = InfoValue(dataFile, L"ModelNameI");
    if (!model.empty()) DeleteValueBothViews(root + L"\\Profile", model.c_str());
    // The keys go only with the last driver of the tree: its profile key is then empty (or gone).
    const bool profileGone = !KeyExistsInEitherView(root + L"\\Profile") ||
                             (reg.DeletePortKeyIfEmpty(Text(), kProfile, RegView::Both), !KeyExistsInEitherView(root + L"\\Profile"));
    if (profileGone) {
        for (const wchar_t* key : {L"\\RyxAPI4", L"\\LPT4", L"\\SHARE4", L"\\SAgent4"})
            DeleteValueBothViews(root + key, nullptr);
        DeleteValueBothViews(root + L"\\SAgent4", L"AllowMonitoring");
        reg.DeletePortKeyIfEmpty(Text(), kApi4, RegView::Both);
        reg.DeletePortKeyIfEmpty(Text(), kOldPorts, RegView::Both);
        for (int key : {kLpt4, kShare4, kSAgent4}) reg.DeletePortKeyTree(Text(), key, RegView::Both);
    }
    reg.DeletePortKeyIfEmpty(Text(), kRoot4, RegView::Both);
}

// Port-key selectors of the generation-3 library and the sharing agent.
enum AgentKey { kLpt3 = 15, kAgentProfile = 16, kProvider3 = 18, kAgentRoot = 19 };

// A key's file beside the information file, or the key's full path as it stands.
std::wstring InfoPath(const std::wstring& dataFile, const wchar_t* key) {
    const std::wstring value = InfoValue(dataFile, key);
    const std::size_t slash = dataFile.find_last_of(L"\\/");
    if (value.empty() || slash == std::wstring::npos) return value;
    return value.find_first_of(L"\\/:") == std::wstring::npos ? dataFile.substr(0, slash + 1) + value : value;
}

void SetStringValue(CReg& reg, int selector, const std::wstring& name, const std::wstring& value) {
    const Text key = reg.KeyPath(static_cast<std::uint8_t>(selector));
    const Text text(value.begin(), value.end());
    std::vector<std::uint8_t> bytes((text.size() + 1) * 2, 0);
    std::memcpy(bytes.data(), text.data(), text.size() * 2);
    reg.CreatePortKey(Text(), selector, RegView::Native);
    reg.SetKeyValue(RegRoot::LocalMachine, key, Text(name.begin(), name.end()), modeldata::RegType::String, bytes.data(),
                    bytes.size(), true);
}

std::wstring KeyText(CReg& reg, int selector) {
    const Text key = reg.KeyPath(static_cast<std::uint8_t>(selector));
    return std::wstring(key.begin(), key.end());
}

// The sharing agent of the older libraries: its port keys, then the installer's PrInstallQuorel
// with the agent's data file.
void InstallSharingAgent(CReg& reg, HMODULE installer, const std::wstring& dataFile) {
    using InstallFn = int(WINAPI*)(const char*);
    auto install = reinterpret_cast<InstallFn>(reinterpret_cast<void*>(GetProcAddress(installer, "PrInstallQuorel")));
    if (!install) return;
    SetStringValue(reg, kLpt3, L"LPTSA", InfoPath(dataFile, L"RyxPLPTI"));
    const std::wstring model = InfoValue(dataFile, L"ModelNameI");
    if (!model.empty()) SetStringValue(reg, kAgentProfile, model, InfoPath(dataFile, L"RyxPrflI"));
    install(AnsiText(InfoPath(dataFile, L"SADatI")).c_str());
}

// The installer's PrUnInstallQuorel with the driver name; the model's profile value goes, and
// with the last profile (its key then empty) the port keys.
void RemoveSharingAgent(CReg& reg, HMODULE installer, const std::wstring& driver, const std::wstring& dataFile) {
    using RemoveFn = int(WINAPI*)(const char*);
    auto remove = reinterpret_cast<RemoveFn>(reinterpret_cast<void*>(GetProcAddress(installer, "PrUnInstallQuorel")));
    if (!remove) return;
    remove(AnsiText(driver).c_str());
    const std::wstring model = InfoValue(dataFile, L"ModelNameI");
    if (!model.empty()) DeleteValueBothViews(KeyText(reg, kAgentProfile), model.c_str());
    reg.DeletePortKeyIfEmpty(Text(), kAgentProfile, RegView::Native);
    if (KeyExistsInEitherView(KeyText(reg, kAgentProfile))) return;
    DeleteValueBothViews(KeyText(reg, kLpt3), L"LPTSA");
    for (int key : {kLpt3, kProvider3, kAgentRoot}) reg.DeletePortKeyIfEmpty(Text(), key, RegView::Native);
}

// The registry-service module of this build, from the information file's folder.
Text RegistryServicePath(const std::wstring& dataFile) {
#ifdef _WIN64
    const std::wstring module = InfoValue(dataFile, L"Vantry0164");
#else
    const std::wstring module = InfoValue(dataFile, L"Vantry01");
#endif
    const std::size_t slash = dataFile.find_last_of(L'\\');
    if (module.empty() || slash == std::wstring::npos) return Text();
    const std::wstring path = dataFile.substr(0, slash + 1) + module;
    return Text(path.begin(), path.end());
}

BOOL HandleDriverEvent(DWORD event, const std::wstring& driver, const std::wstring& dataFile) {
    CReg reg(modeldata::SystemModelHost());
    reg.Init(Text(), Text(driver.begin(), driver.end()), Text(), RegistryServicePath(dataFile));
    CQYMLManager language;
    const std::wstring installerPath = InfoPath(dataFile, L"SAInstI");
    platform::UniqueModule installer(
        installerPath.empty() ? nullptr : LoadLibraryExW(installerPath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (event == DRIVER_EVENT_INITIALIZE) {
        CallRegistryServiceAccessCheck(dataFile);
        if (IsVersion4(dataFile)) {
            installer.reset();
            InstallVersion4Keys(reg, dataFile);
        } else if (installer) {
            InstallSharingAgent(reg, installer.get(), dataFile);
        }
        if (SUCCEEDED(language.SetNames(driver.c_str(), dataFile.c_str()))) language.CleanUp();
        return TRUE;
    }
    const Text driverText(driver.begin(), driver.end());
    reg.DeleteElevationPolicy(driverText, 1);
    reg.DeleteElevationPolicy(driverText, 2);
    if (IsVersion4(dataFile)) {
        RunBidiLibraryRemoval(dataFile, driver);
        RemoveVersion4Keys(reg, dataFile);
    }
    else if (installer) RemoveSharingAgent(reg, installer.get(), driver, dataFile);
    if (SUCCEEDED(language.SetNames(driver.c_str(), dataFile.c_str()))) {
        language.RemoveShortcuts();
        language.CleanUp();
    }
    // The driver key by the whole driver name, as the settings name it.
    reg.DeleteDriverKeys();
    return TRUE;
}

}  // namespace

}  // namespace kv::driversystem

extern "C" BOOL WINAPI DrvDriverEvent(DWORD event, DWORD level, LPBYTE info, LPARAM /*param*/) {
    if ((event != DRIVER_EVENT_INITIALIZE && event != DRIVER_EVENT_DELETE) || level != 3) return FALSE;
    const auto* d3 = reinterpret_cast<const DRIVER_INFO_3W*>(info);
    if (!d3 || !d3->pName || !*d3->pName || !d3->pDataFile || !*d3->pDataFile) return TRUE;
    return kv::driversystem::HandleDriverEvent(event, d3->pName, d3->pDataFile);
}
