// CMainFrame: the set-up program's one frame: its options, the install and uninstall of a
// driver's status-monitor environment, and the result record written at close.
#pragma once

#include "driver/statusmonitor/programs/common/SetupParam.h"
#include "driver/statusmonitor/programs/common/SetupRules.h"
#include "driver/statusmonitor/utilities/StmString.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

class CAgentControl;

constexpr wchar_t kSetupWindowClass[] = L"InstallExeClass";
constexpr wchar_t kSetupWindowTitle[] = L"Pevrill Environment Check";
constexpr wchar_t kSetupMutexName[] = L"Norda Pevrill Environment Check";
constexpr wchar_t kSetupResultKey[] = L"Software\\Norda\\Ulvex\\SDKResult";
constexpr wchar_t kSetupCommonKey[] = L"Software\\Norda\\Ulvex\\STMCommon";
constexpr wchar_t kSetupVersion[] = L"7.03";
// The status monitor's folder of the service programs inside <common program files>\Norda.
constexpr wchar_t kSetupServiceFolder[] = L"Ulvex";

// The result record: the program's only failure report.
struct SetupResult {
    DWORD code1 = 0, code2 = 0, lastError = 0;
};
SetupResult& SetupResultRecord();
void SetSetupResult(DWORD code1, DWORD code2, DWORD lastError);

// 0: the 64-bit registry view, 1: the 32-bit one.
REGSAM SetupView(int view);

class CMainFrame {
public:
    explicit CMainFrame(HWND window) : m_hWnd(window) {}

    void SetupMain(int fDuplicate, const wchar_t* commandLine);
    // Starts the one-second timer while a service file is to be deleted, else closes at once.
    void StartTimer();
    void OnTimer(UINT_PTR id);
    void OnClose();

    int InstallU(int fDuplicate);
    int UninstallU(int fDuplicate);

    // Install steps.
    bool GetDriverInfoS();
    bool GetDriverDir();
    bool AddRegUlvex(int view);
    bool AddRegKickModule(const std::wstring& inf, const std::wstring& driver, int view);
    bool KickModule(const std::wstring& file, const std::wstring& driver, const std::wstring& printer);
    int IconReStart();
    bool AddRegSAgentModels(int view);
    // Service programs.
    void CopyStmService(const wchar_t* fileValue, const wchar_t* serviceValue);
    void StopStmService(const wchar_t* fileValue, bool bidirectional);
    static int CheckStmService(const std::wstring& name);
    static int IsUpdateStmService(const std::wstring& source, const std::wstring& copy);
    std::wstring ExpandInfValue(const std::wstring& text) const;

    // Uninstall steps.
    std::wstring CloseStmWindow(const std::wstring& driver);
    void RestartTrayIcon(const std::wstring& launcher);
    void DeleteRegTargetInfo2(const std::wstring& driver);
    int DeleteTargetKey2(HKEY root, const wchar_t* path, const std::vector<std::wstring>& names);
    bool DeleteRegTrelmo();
    bool DeleteRegDriver(int view);
    void DeleteRegUlvex();
    bool DeleteRegSAgentModelsDriverName(int view);
    // The sharing agent: the other drivers that use it, its list key, its removal, "/SI" "/SU" "/SS".
    int GetCountRYXAPI4();
    bool DeleteRegSAgentModels(int view);
    bool UninstallSAgent4();
    void ControlSAgent7(int mode);
    void SetSAgentEx(int mode, CAgentControl& agent);

    // The driver key's value (registry, 256 bytes), else from the driver's template (by the
    // driver data file when one was given, else by the driver name) when `fallback`.
    std::wstring DriverKeyValue(const wchar_t* value, bool fallback) const;
    std::wstring TemplateValue(const wchar_t* value, bool byVif) const;

    HWND m_hWnd;
    CSetupParam m_cParam;
    SetupSystem m_system;
    int m_nOsClass = 3;
    int m_fAdmin = 0;
    CStmString m_csDriverDir;
    CStmString m_csDriverName;
    DWORD m_dwDriverVersion = 0;
    CStmString m_csLangMonModule, m_csLangMonName;
    CStmString m_csInfFileName;
    UINT_PTR m_nTimer = 0;
    CStmString m_csModelID;
    int m_nRegistryBase = -1;
    int m_b64 = 0;
    int m_bNt5 = 1;  // Windows NT 5.0 or later
    int m_bStmWait = 0, m_bRyxWait = 0;
    int m_nStmTries = 0, m_nRyxTries = 0, m_nStmTicks = 0, m_nRyxTicks = 0;
    std::wstring m_strStmWaitFile, m_strRyxWaitFile;
};

// A value of a driver's own template (its driver key), opened by its data file; empty or -1.
std::wstring TemplateValueOfDriver(const std::wstring& vif, const std::wstring& driver, const wchar_t* value);
int32_t TemplateDwordOfDriver(const std::wstring& vif, const std::wstring& driver, const wchar_t* value);

bool CheckAdmin();
std::wstring GetLastErrorText(DWORD code);
