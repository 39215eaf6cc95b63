// Which generation of the bidirectional module serves a printer's driver and whether its
// sharing agent allows monitoring (CCheckBid), and the sharing-agent module the driver names
// (CAgentControl: install, start, check, uninstall, firewall exception; at once or on a worker
// that posts its result).
#pragma once

#include "driver/statusmonitor/utilities/StmObject.h"
#include "driver/statusmonitor/utilities/StmString.h"
#include "platform/handles.h"

#include <windows.h>

#include <cstdint>
#include <mutex>
#include <thread>

// Module kinds: RYXAPI (1), RYXAPI2 (2), RYXAPI3 (3), RYXAPI4 (4), RYXAPI7 (5).
class CCheckBid : public CStmObject {
public:
    CCheckBid(const wchar_t* driverName, const wchar_t* printerName);
    ~CCheckBid() override = default;

    void JudgementBiDirectionalModule(const wchar_t* driverName, const wchar_t* printerName);
    int32_t Kind() const { return m_nKind; }
    bool IsAllowMonitoring();
    static bool IsSharedPort();

private:
    int32_t m_nKind = 1;
    CStmString m_strDriver;
    CStmString m_strPrinter;
};

// Agent requests of Execute and SetSAgentEx.
constexpr int kAgentInstall = 1;
constexpr int kAgentInstallStart = 2;
constexpr int kAgentUninstall = 3;
constexpr int kAgentInstallStartFirewall = 4;

class CAgentControl : public CStmObject {
public:
    CAgentControl() = default;
    ~CAgentControl() override;
    CAgentControl(const CAgentControl&) = delete;
    CAgentControl& operator=(const CAgentControl&) = delete;

    // 1 with the module bound and the printer kept; 0 without a module.
    int Load(const wchar_t* driverName, const wchar_t* printerName);
    bool IsLoaded() const { return m_bLoaded != 0; }
    // The result; posted as (type, result) when both window and message are given.
    int Execute(int type, HWND window, UINT message);
    // -1 when not loaded; 1 after running at once (no window or message); 0 with a worker started.
    int SetSAgentEx(int type, HWND window, UINT message);
    // CheckSAgent: 0 when it answered, with its out value.
    int Check(DWORD& value);

    // The module file: "RyxPShareDLL" of section "CommonDrvInfo", else of the driver section, in
    // the printer's driver-information file; a bare name lies in the driver's directory.
    static CStmString ModulePath(const wchar_t* printerName);

private:
    using PFN_NAME = int(WINAPI*)(LPCWSTR);
    using PFN_START = int(WINAPI*)(LPCWSTR, int);
    using PFN_CHECK = int(WINAPI*)(LPCWSTR, DWORD*);
    using PFN_NONE = int(WINAPI*)();

    void Unload();
    void JoinWorker();

    wchar_t m_szPrinter[260] = {};
    int32_t m_bLoaded = 0;
    kv::platform::UniqueModule m_hModule;
    struct Request {
        int type = 0;
        HWND window = nullptr;
        UINT message = 0;
    } m_request;
    std::thread m_worker;
    std::recursive_mutex m_section;
    PFN_NAME m_pInstall = nullptr;
    PFN_START m_pStart = nullptr;
    PFN_CHECK m_pCheck = nullptr;
    PFN_NAME m_pUninstall = nullptr;
    PFN_NONE m_pIsAdded = nullptr;
    PFN_NONE m_pAddFirewall = nullptr;
};
