#include "driver/statusmonitor/acquisition/CheckBid.h"

#include "driver/statusmonitor/utilities/DatReader.h"
#include "driver/statusmonitor/utilities/StmPaths.h"
#include "driver/statusmonitor/utilities/StmTrace.h"
#include "driver/statusmonitor/utilities/StmUtil.h"
#include "platform/handles.h"

#include <cwchar>
#include <cwctype>
#include <string>

namespace {

// A DWORD of HKEY_LOCAL_MACHINE; false when the key or value cannot be read.
bool MachineDword(const wchar_t* path, const wchar_t* name, DWORD& value) {
    kv::platform::UniqueHKey key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, key.put()) != ERROR_SUCCESS) return false;
    DWORD type = 0, size = sizeof(value);
    const LONG rc = RegQueryValueExW(key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    return rc == ERROR_SUCCESS && type == REG_DWORD;
}

bool MachineKeyExists(const wchar_t* path) {
    kv::platform::UniqueHKey key;
    return RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, key.put()) == ERROR_SUCCESS;
}

}  // namespace

CCheckBid::CCheckBid(const wchar_t* driverName, const wchar_t* printerName)
    : m_strDriver(driverName), m_strPrinter(printerName) {
    RpcClientTraceStr(L"CCheckBid::CCheckBid : lpDriverName", driverName ? driverName : L"");
    RpcClientTraceStr(L"CCheckBid::CCheckBid : lpPrinterName", printerName ? printerName : L"");
    JudgementBiDirectionalModule(driverName, printerName);
}

void CCheckBid::JudgementBiDirectionalModule(const wchar_t* driverName, const wchar_t* printerName) {
    m_nKind = 1;
    if (driverName == nullptr || *driverName == 0 || printerName == nullptr || *printerName == 0) return;
    const DWORD v = GetRyxApiVersion(driverName, printerName);
    RpcClientTraceInt(L"CCheckBid::JudgementBiDirectionalModule : RYXAPI Version", static_cast<int>(v));
    if (v != 0) {
        m_nKind = v == 1 ? 1 : v == 2 ? 2 : v == 3 ? 3 : v == 7 ? 5 : 4;
        return;
    }
    CDatReader reader;
    const std::wstring key = std::wstring(kStmDriverKeyPrefix) + driverName;
    const CStmString name = reader.GetPrivateRegString(printerName, key.c_str(), L"RYXAPI32");
    if (name.IsEmpty()) return;
    std::wstring upper(name.c_str());
    for (wchar_t& c : upper) c = static_cast<wchar_t>(std::towupper(c));
    static constexpr struct { const wchar_t* module; int32_t kind; } kNames[] = {
        {L"RYXAPI7", 5}, {L"RYXAPI4", 4}, {L"RYXAPI3", 3}, {L"RYXAPI2", 2}};
    for (const auto& n : kNames)
        if (upper.find(n.module) != std::wstring::npos) {
            m_nKind = n.kind;
            return;
        }
}

bool CCheckBid::IsAllowMonitoring() {
    DWORD value = 0;
    switch (m_nKind) {
    case 2:
        return MachineDword(L"Software\\Norda\\RyxPrinter\\SAgent2", L"AllowMonitoring", value) && value != 0;
    case 3:
        return false;
    case 4: {
        CAgentControl agent;
        if (agent.Load(m_strDriver, m_strPrinter) == 1) return agent.Check(value) == 0 && (value == 1 || value == 2);
        return MachineDword(L"Software\\Norda\\RyxPrinter4\\SAgent4", L"AllowMonitoring", value) && value != 0;
    }
    case 5: {
        CAgentControl agent;
        if (agent.Load(m_strDriver, m_strPrinter) != 1) return false;
        const bool running = agent.Check(value) == 0 && value != 0;
        RpcClientTraceInt(L"IsRunningAgent7 : bRunning", running ? 1 : 0);
        return running;
    }
    default:
        return MachineKeyExists(L"Software\\Norda\\RyxPrinter\\SAgent");
    }
}

bool CCheckBid::IsSharedPort() {
    kv::platform::UniqueHKey key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Norda\\RyxPrinter\\RyxRequestRouter", 0, KEY_READ, key.put()) !=
        ERROR_SUCCESS)
        return false;
    bool shared = false;
    for (DWORD i = 0;; ++i) {
        wchar_t name[64] = {};
        DWORD nameChars = 64;
        BYTE data[66] = {};
        DWORD size = 64;
        DWORD type = 0;
        if (RegEnumValueW(key.get(), i, name, &nameChars, nullptr, &type, data, &size) != ERROR_SUCCESS || name[0] == 0) break;
        const bool ryxp = std::wcslen(name) == 6 && std::wcsncmp(name, L"RyxP", 4) == 0 && std::iswdigit(name[4]) &&
                          std::iswdigit(name[5]);
        if (ryxp && type == REG_SZ && _wcsicmp(reinterpret_cast<const wchar_t*>(data), L"SHARE") == 0) {
            shared = true;
            break;
        }
    }
    return shared;
}

CStmString CAgentControl::ModulePath(const wchar_t* printerName) {
    if (printerName == nullptr || *printerName == 0) return CStmString();
    CDatReader reader;
    CStmString vif;
    if (!reader.GetVifPathByPrinter(printerName, vif)) return CStmString();
    wchar_t value[260] = {};
    GetPrivateProfileStringW(L"CommonDrvInfo", L"RyxPShareDLL", L"", value, 260, vif);
    if (value[0] == 0)
        GetPrivateProfileStringW(L"User Mode Printer Driver Information", L"RyxPShareDLL", L"", value, 260, vif);
    if (value[0] == 0) return CStmString();
    // Never a bare name through the search path: the driver's directory.
    if (std::wcschr(value, L'\\') != nullptr) return CStmString(value);
    const CStmString directory = CDatReader::GetDriverDirectory(printerName);
    if (directory.IsEmpty()) return CStmString();
    return directory + L"\\" + value;
}

CAgentControl::~CAgentControl() {
    JoinWorker();
    Unload();
}

void CAgentControl::JoinWorker() {
    if (m_worker.joinable()) m_worker.join();
}

void CAgentControl::Unload() {
    std::lock_guard<std::recursive_mutex> lock(m_section);
    m_hModule.reset();
    m_pInstall = nullptr;
    m_pStart = nullptr;
    m_pCheck = nullptr;
    m_pUninstall = nullptr;
    m_pIsAdded = nullptr;
    m_pAddFirewall = nullptr;
    m_bLoaded = 0;
}

int CAgentControl::Load(const wchar_t* /*driverName*/, const wchar_t* printerName) {
    std::lock_guard<std::recursive_mutex> lock(m_section);
    m_szPrinter[0] = 0;
    m_bLoaded = 0;
    if (!m_hModule) {
        const CStmString path = ModulePath(printerName);
        if (path.IsEmpty()) return 0;
        m_hModule.reset(LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
        if (!m_hModule) return 0;
        auto bind = [this](const char* name) { return reinterpret_cast<void*>(GetProcAddress(m_hModule.get(), name)); };
        m_pInstall = reinterpret_cast<PFN_NAME>(bind("InstallSAgent"));
        m_pStart = reinterpret_cast<PFN_START>(bind("StartSAgent"));
        m_pCheck = reinterpret_cast<PFN_CHECK>(bind("CheckSAgent"));
        m_pUninstall = reinterpret_cast<PFN_NAME>(bind("UninstallSAgent"));
        m_pIsAdded = reinterpret_cast<PFN_NONE>(bind("IsAddedAllowList"));
        m_pAddFirewall = reinterpret_cast<PFN_NONE>(bind("AddFirewallAllowList"));
        if (!m_pInstall || !m_pStart || !m_pCheck || !m_pUninstall || !m_pIsAdded || !m_pAddFirewall) {
            Unload();
            return 0;
        }
    }
    if (printerName != nullptr) {
        std::wcsncpy(m_szPrinter, printerName, 259);
        m_szPrinter[259] = 0;
    }
    m_bLoaded = 1;
    return 1;
}

int CAgentControl::Check(DWORD& value) {
    std::lock_guard<std::recursive_mutex> lock(m_section);
    value = 0;
    if (!m_bLoaded) return -1;
    return m_pCheck(m_szPrinter, &value);
}

int CAgentControl::Execute(int type, HWND window, UINT message) {
    int result = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(m_section);
        auto installAndStart = [this]() {
            if (m_bLoaded) m_pInstall(m_szPrinter);
            DWORD running = 0;
            if (m_bLoaded && m_pCheck(m_szPrinter, &running) == 0 && running == 0) return m_pStart(m_szPrinter, 1);
            return 0;
        };
        switch (type) {
        case kAgentInstall:
            if (m_bLoaded) m_pInstall(m_szPrinter);
            result = 0;
            break;
        case kAgentInstallStart:
            result = installAndStart();
            break;
        case kAgentUninstall:
            result = m_bLoaded ? m_pUninstall(m_szPrinter) : -1;
            break;
        case kAgentInstallStartFirewall:
            result = installAndStart();
            if (m_bLoaded) m_pAddFirewall();
            break;
        default:
            break;
        }
    }
    if (window != nullptr && message != 0) PostMessageW(window, message, static_cast<WPARAM>(type), static_cast<LPARAM>(result));
    return result;
}

int CAgentControl::SetSAgentEx(int type, HWND window, UINT message) {
    if (!m_bLoaded) return -1;
    if (window == nullptr || message == 0) {
        Execute(type, window, message);
        return 1;
    }
    JoinWorker();
    m_request = {type, window, message};
    const Request request = m_request;
    m_worker = std::thread([this, request] { Execute(request.type, request.window, request.message); });
    return 0;
}
