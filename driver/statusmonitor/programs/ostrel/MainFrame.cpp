#include "driver/statusmonitor/programs/ostrel/MainFrame.h"

#include "driver/statusmonitor/programs/ostrel/SetupLog.h"
#include "driver/statusmonitor/utilities/DatReader.h"
#include "driver/statusmonitor/utilities/RegTemplate.h"
#include "driver/statusmonitor/utilities/StmPaths.h"
#include "driver/statusmonitor/utilities/VantryRegistry.h"

#include "platform/files.h"
#include "platform/handles.h"
#include "platform/window_timers.h"

#include <vector>

namespace {

SetupResult g_result;

OSVERSIONINFOW Version() {
    OSVERSIONINFOW v{};
    v.dwOSVersionInfoSize = sizeof v;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    GetVersionExW(&v);
#pragma GCC diagnostic pop
    return v;
}

bool Is64BitSystem() {
#ifdef _WIN64
    return true;
#else
    BOOL wow = FALSE;
    return IsWow64Process(GetCurrentProcess(), &wow) && wow;
#endif
}

// The DAT file that a driver data file names ("SADatI", beside it).
std::wstring DatOfVif(const std::wstring& vif) {
    wchar_t dat[64] = {};
    GetPrivateProfileStringW(L"User Mode Printer Driver Information", L"SADatI", L"", dat, 64, vif.c_str());
    if (dat[0] == 0) return std::wstring();
    const size_t slash = vif.rfind(L'\\');
    return slash == std::wstring::npos ? std::wstring(dat) : vif.substr(0, slash + 1) + dat;
}

}  // namespace

SetupResult& SetupResultRecord() { return g_result; }

void SetSetupResult(DWORD code1, DWORD code2, DWORD lastError) {
    g_result = {code1, code2, lastError};
    SetupLog(L"result record %lu / %lu / %lu\n", code1, code2, lastError);
}

REGSAM SetupView(int view) { return view == 0 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY; }

bool CheckAdmin() {
    HANDLE raw = nullptr;
    if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &raw)) {
        if (GetLastError() != ERROR_NO_TOKEN || !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) return false;
    }
    kv::platform::UniqueHandle token(raw);
    DWORD size = 0;
    GetTokenInformation(token.get(), TokenGroups, nullptr, 0, &size);
    if (size == 0) return false;
    std::vector<BYTE> buffer(size);
    if (!GetTokenInformation(token.get(), TokenGroups, buffer.data(), size, &size)) return false;
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID admins = nullptr;
    if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &admins))
        return false;
    const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(buffer.data());
    bool found = false;
    for (DWORD i = 0; i < groups->GroupCount && !found; ++i) found = EqualSid(groups->Groups[i].Sid, admins) != FALSE;
    FreeSid(admins);
    return found;
}

std::wstring GetLastErrorText(DWORD code) {
    wchar_t text[256] = {};
    // The user's language (0): a fixed language the system may lack gives no text at all.
    if (FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, 256, nullptr) == 0)
        return std::wstring();
    return text;
}

std::wstring CMainFrame::TemplateValue(const wchar_t* value, bool byVif) const {
    const std::wstring key = std::wstring(kStmDriverKeyPrefix) + m_csDriverName.c_str();
    if (!byVif || m_cParam.m_csVifFileName.IsEmpty()) {
        CDatReader reader;
        return reader.GetPrivateRegStringByDriver(m_csDriverName, key.c_str(), value).c_str();
    }
    const std::wstring dat = DatOfVif(m_cParam.m_csVifFileName.c_str());
    CTextFile file;
    if (dat.empty() || !file.Load(dat.c_str())) return std::wstring();
    const size_t slash = dat.rfind(L'\\');
    CRegTemplate regTemplate;
    if (!regTemplate.Parse(file, StmTemplateEnvironment(CStmString(dat.substr(0, slash == std::wstring::npos ? 0 : slash).c_str()))))
        return std::wstring();
    return regTemplate.GetString(key.c_str(), value).c_str();
}

std::wstring CMainFrame::DriverKeyValue(const wchar_t* value, bool fallback) const {
    const std::wstring key = std::wstring(kStmDriverKeyPrefix) + m_csDriverName.c_str();
    HKEY raw = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &raw) == ERROR_SUCCESS) {
        kv::platform::UniqueHKey owner(raw);
        wchar_t text[129] = {};
        DWORD bytes = 256, type = 0;
        if (RegQueryValueExW(raw, value, nullptr, &type, reinterpret_cast<BYTE*>(text), &bytes) == ERROR_SUCCESS && type == REG_SZ)
            return text;
    }
    return fallback ? TemplateValue(value, !m_cParam.m_csVifFileName.IsEmpty()) : std::wstring();
}

void CMainFrame::SetupMain(int fDuplicate, const wchar_t* commandLine) {
    SetupLog(L"CMainFrame::SetupMain() fDuplicate : %d, lpCmdLine : %s\n", fDuplicate, commandLine != nullptr ? commandLine : L"");
    SetupLog(L"CMainFrame::SetupMain() sizeof int %d long %d pointer %d wchar_t %d\n", static_cast<int>(sizeof(int)),
             static_cast<int>(sizeof(long)), static_cast<int>(sizeof(void*)), static_cast<int>(sizeof(wchar_t)));
    m_cParam.Parse(commandLine);
    SetupLog(L"CMainFrame::SetupMain() command line analyze result\n");
    SetupLog(L"%s", m_cParam.Describe().c_str());
    const OSVERSIONINFOW v = Version();
    m_nOsClass = v.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS ? 1 : v.dwMajorVersion == 4 ? 2 : 3;
    m_fAdmin = m_nOsClass == 1 ? 1 : CheckAdmin() ? 1 : 0;
    SetupLog(L"CMainFrame::SetupMain() m_fAdmin : %d\n", m_fAdmin);
    m_b64 = Is64BitSystem() ? 1 : 0;
    m_bNt5 = v.dwMajorVersion >= 5 && m_nOsClass != 1 ? 1 : 0;
    m_system = {m_nOsClass, v.dwMajorVersion > 5 || (v.dwMajorVersion == 5 && v.dwMinorVersion >= 1), m_b64 != 0};
    if (v.dwMajorVersion >= 5 && m_nOsClass != 1) {
        if (!m_cParam.m_csPrinterName.IsEmpty())
            VantryRegistry::Initialize(1, SplitPrinterFriendlyName(m_cParam.m_csPrinterName.c_str()).c_str());
        else if (!m_cParam.m_csDriverName.IsEmpty())
            VantryRegistry::Initialize(2, m_cParam.m_csDriverName);
    }
    if (m_cParam.m_nUninstallMode == 4) {
        if (!UninstallU(fDuplicate)) return;
    } else if (m_cParam.m_nInstallMode == 5) {
        InstallU(fDuplicate);
    }
    if (m_cParam.m_bSAgentInstall) ControlSAgent7(1);
    if (m_cParam.m_bSAgentUninstall) ControlSAgent7(0);
    if (m_cParam.m_bSAgentStart) ControlSAgent7(4);
}

void CMainFrame::StartTimer() {
    if (m_bStmWait || m_bRyxWait) {
        m_nTimer = kv::platform::SetWindowTimer(m_hWnd, 1, 1000);
        if (m_nTimer != 0) return;
        SetSetupResult(7, 20, 0);
        m_bStmWait = m_bRyxWait = 0;
    }
    SendMessageW(m_hWnd, WM_CLOSE, 0, 0);
}

void CMainFrame::OnTimer(UINT_PTR id) {
    if (id != 1) return;
    SetupLog(L"CMainFrame::OnTimer()\n");
    struct Wait {
        int& flag;
        int& ticks;
        int& tries;
        std::wstring& file;
        DWORD code2;
        const wchar_t* text;
    } waits[] = {{m_bStmWait, m_nStmTicks, m_nStmTries, m_strStmWaitFile, 8, L"STM"},
                 {m_bRyxWait, m_nRyxTicks, m_nRyxTries, m_strRyxWaitFile, 14, L"RYXAPI"}};
    for (Wait& w : waits) {
        if (!w.flag) continue;
        ++w.ticks;
        SetupLog(L"CMainFrame::OnTimer() %s Service Wait timer %d\n", w.text, w.ticks);
        if (w.ticks <= 2) continue;
        w.flag = 0;
        const DWORD attributes = GetFileAttributesW(w.file.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) continue;  // already gone: nothing is left to delete
        if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(w.file.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
        if (kv::platform::CurrentFiles().DeleteFile(w.file.c_str())) continue;
        SetupLog(L"CMainFrame::OnTimer() error DeleteFile %s\n", w.file.c_str());
        if (++w.tries < 5) {
            w.ticks = 0;
            w.flag = 1;
        } else {
            SetSetupResult(4, w.code2, 0);
        }
    }
    if (!m_bStmWait && !m_bRyxWait) SendMessageW(m_hWnd, WM_CLOSE, 0, 0);
}

void CMainFrame::OnClose() {
    SetupLog(L"CMainFrame::OnClose()\n");
    if (m_nTimer != 0) kv::platform::KillWindowTimer(m_hWnd, m_nTimer);
    m_nTimer = 0;
    const SetupResult result = SetupResultRecord();
    const std::wstring message = result.lastError != 0 ? GetLastErrorText(result.lastError) : std::wstring();
    bool write = result.code1 != 9;
    if (write && m_cParam.m_nInstall == 1) {
        HKEY raw = nullptr;
        write = RegCreateKeyExW(HKEY_LOCAL_MACHINE, kSetupCommonKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &raw, nullptr) ==
                ERROR_SUCCESS;
        if (write) {
            kv::platform::UniqueHKey key(raw);
            for (const wchar_t* name : {L"ERR_RYXAPIINUSE", L"ERR_OSVERNOTSUPPORT", L"ERR_OTHERS"}) RegDeleteValueW(raw, name);
        }
    } else if (write && m_cParam.m_nUninstallMode != 4) {
        // Without an install or uninstall the record is written only where a status monitor is.
        kv::platform::UniqueHKey probe;
        write = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSetupCommonKey, 0, KEY_READ, probe.put()) == ERROR_SUCCESS;
    }
    // An uninstall writes its record also when it removed the whole tree (the starter reads it).
    if (write) {
        HKEY raw = nullptr;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kSetupResultKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &raw, nullptr) ==
            ERROR_SUCCESS) {
            kv::platform::UniqueHKey key(raw);
            bool ok = true;
            for (auto [name, value] : {std::pair<const wchar_t*, DWORD>{L"ErrorCode1", result.code1},
                                       {L"ErrorCode2", result.code2}, {L"LastError", result.lastError}})
                ok = ok && RegSetValueExW(raw, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
                               ERROR_SUCCESS;
            if (ok)
                RegSetValueExW(raw, L"ErrMsg", 0, REG_SZ, reinterpret_cast<const BYTE*>(message.c_str()),
                               static_cast<DWORD>((message.size() + 1) * sizeof(wchar_t)));
        }
    }
    SetupLog(L"CMainFrame::OnClose() Result, ErrorCode1 : %ld, ErrorCode2 : %ld, LastError : %ld, ErrMsg : %s\n",
             static_cast<long>(result.code1), static_cast<long>(result.code2), static_cast<long>(result.lastError),
             message.c_str());
    if (VantryRegistry::IsInitialized()) VantryRegistry::Close();
}
