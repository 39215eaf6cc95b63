// The tray's commands and jobs: the status window and the preferences (through the status-window
// program), the extension items' actions, the timers, the ordering invitation, the daily
// web-navigation start and the status probe it depends on.
#include "driver/statusmonitor/programs/common/ProgramUtil.h"
#include "driver/statusmonitor/programs/common/StmProgramNames.h"
#include "driver/statusmonitor/programs/common/TrayRules.h"
#include "driver/statusmonitor/programs/quenby/TrayFrame.h"
#include "driver/statusmonitor/utilities/DisableStmFunc.h"
#include "driver/statusmonitor/utilities/Lmw.h"
#include "driver/statusmonitor/utilities/QyOpenPrinter.h"
#include "driver/statusmonitor/utilities/StmParam.h"
#include "driver/statusmonitor/utilities/StmPaths.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "driver/statusmonitor/utilities/StmUtil.h"

#include "platform/clock.h"
#include "platform/launcher.h"
#include "platform/handles.h"

#include <winspool.h>

namespace {

void ShellOpen(const std::wstring& program, const std::wstring& parameters) {
    kv::platform::LaunchRequest request;
    request.verb = L"open";
    request.file = program;
    request.parameters = parameters;
    request.show = SW_SHOWNORMAL;
    kv::platform::Launch(request);
}

}  // namespace

void CMainFrame::Count(int counter) {
    if (printer.empty()) return;
    std::lock_guard<std::mutex> lock(m_usageLock);
    m_usage->Increment(_STMLOG_TRAYICON, counter, printer.c_str());
}

void CMainFrame::FlushUsageLog() {
    std::lock_guard<std::mutex> lock(m_usageLock);
    m_usage->WriteStmLogFile();
    m_usage = std::make_unique<CStmUsageLog>();
}

bool CMainFrame::InstallerBusy() {
    CQyOpenPrinter guard;
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
    const int r = guard.QyOpenPrinter(printer.empty() ? port.c_str() : printer.c_str(), &h, &defaults);
    if (r == 1) guard.QyClosePrinter(h);
    return r == -1;
}

void CMainFrame::ShowInstallerBusy() { StmMessageBox(m_hWnd, m_busyText.c_str(), m_busyCaption.c_str(), MB_OK); }

bool CMainFrame::WriteParameterFile(const std::wstring& text, std::wstring& path) {
    CTempFile file;
    DWORD written = 0;
    const DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
    if (!file.Write(text.c_str(), bytes, &written) || written != bytes || file.Name() == nullptr) {
        file.Delete();
        return false;
    }
    path = file.Name();
    file.CloseHandle();
    file.FreeName();  // the file stays for the started program, which reads and deletes it
    return true;
}

BOOL CMainFrame::StartExe(const std::wstring& commandLine) {
    StmRunLog().Str(L"CMainFrame::StartExe", commandLine.c_str());
    return StmStartCommandLine(commandLine) ? TRUE : FALSE;
}

int CMainFrame::StartSTMExe(const std::wstring& programPath, int preferences) {
    wchar_t queueDriver[kStmPathChars] = {}, queuePort[kStmPathChars] = {};
    std::wstring portName = port;
    if (!printer.empty() && GetPrinterDriverAndPort(printer.c_str(), queueDriver, kStmPathChars, queuePort, kStmPathChars))
        portName = queuePort;
    std::wstring path;
    if (!WriteParameterFile(StmWindowParameterText(printer, portName, model, preferences != 0), path)) return 0;
    if (!StartExe(StmQuoted(programPath) + L" /FU " + StmQuoted(path))) {
        DeleteFileW(path.c_str());
        return 0;
    }
    if (!preferences) Count(2);
    return 1;
}

void CMainFrame::OnStatusWindow() {
    if (InstallerBusy()) {
        ShowInstallerBusy();
        return;
    }
    wchar_t path[kStmPathChars] = {};
    if (!GetDriverFilePath(path, kStmViewProgramValue, kStmViewProgramDefault, driver.c_str(), model.c_str(), printer.c_str()) ||
        !StartSTMExe(path, 0))
        StmMessageBox(m_hWnd, m_texts[1].c_str(), m_texts[0].c_str(), MB_OK);
}

void CMainFrame::OnPreferences() {
    if (InstallerBusy()) {
        ShowInstallerBusy();
        Count(3);
        return;
    }
    wchar_t path[kStmPathChars] = {};
    if (!GetDriverFilePath(path, kStmViewProgramValue, kStmViewProgramDefault, driver.c_str(), model.c_str(), printer.c_str()) ||
        !StartSTMExe(path, 1))
        StmMessageBox(m_hWnd, m_texts[2].c_str(), m_texts[0].c_str(), MB_OK);
    Count(3);
}

void CMainFrame::OnUniAux(UINT id) {
    const std::wstring value = MenuValue(id);
    StmRunLog().Str(L"CMainFrame::OnAux : Param", value.c_str());
    if (value.empty()) return;
    if (id >= static_cast<UINT>(kTrayShellItemFirst)) {
        StmRunLog().Text(L"over ID:950 param");
        const TrayShellStart start = SplitTrayShellValue(value);
        StmRunLog().Str(L"ExeName", start.program.c_str());
        StmRunLog().Str(L"parameter", start.parameters.c_str());
        ShellOpen(start.program, start.parameters);
        return;
    }
    if (CUtyCall::IsUtyCallMenu(driver, printer, model, value)) {
        m_uty.StartUtyCall(printer, value);
        return;
    }
    std::wstring updateName, updateFolder;
    if (GetDriverUpdateExeName(updateName, &updateFolder) && value.find(updateName) != std::wstring::npos) {
        const TrayShellStart start = DriverUpdateStart(value, updateFolder);
        StmRunLog().Str(L"Driver update exe", start.program.c_str());
        StmRunLog().Str(L"Driver update param", start.parameters.c_str());
        ShellOpen(start.program, start.parameters);
        return;
    }
    wchar_t queueDriver[kStmPathChars] = {}, queuePort[kStmPathChars] = {};
    if (!printer.empty()) GetPrinterDriverAndPort(printer.c_str(), queueDriver, kStmPathChars, queuePort, kStmPathChars);
    const std::wstring queuePortName = queuePort[0] != 0 ? queuePort : port;
    const std::wstring queueDriverName = queueDriver[0] != 0 ? queueDriver : driver;
    const std::wstring program = TrayProgramPart(value);
    for (int counter : TrayItemCounters(value)) Count(counter);
    switch (ChooseTrayItemForm(value)) {
    case TrayItemForm::LaunchManager:
        StartExe(StmQuoted(program) + L" \"" + printer + L"\"");
        return;
    case TrayItemForm::InkChangeCheck: {
        CLmw lmw(printer.c_str(), driver.c_str(), model.c_str());
        const CStmString vif = lmw.GetVifName(printer.c_str());
        const CStmString exe = vif.IsEmpty() ? CStmString() : CLmw::GetVifDriverDataStr(L"InkChg", L"INKCHGEXE", vif.c_str());
        if (!exe.IsEmpty()) StartExe(StmQuoted(program + exe.c_str()) + L" /P \"" + printer + L"\" /M 3");
        return;
    }
    case TrayItemForm::DriverUpdateRun:
        StartExe(StmQuoted(program + webNavi) + L" /RUN /MANUAL /P \"" + printer + L"\"");
        return;
    case TrayItemForm::UpdateNavigator:
        StartExe(StmQuoted(program + webNavi) + L" /SETUP /P \"" + printer + L"\"");
        return;
    case TrayItemForm::Plain:
        StartExe(value);
        return;
    case TrayItemForm::ParameterFile: {
        if (InstallerBusy()) {
            ShowInstallerBusy();
            return;
        }
        std::wstring path;
        if (!WriteParameterFile(TrayToolParameterText(TrayArgumentPart(value), printer, model, queueDriverName, queuePortName), path))
            return;
        StartExe(StmQuoted(program) + L" /FU " + StmQuoted(path));
        return;
    }
    }
}

namespace {

std::wstring OrderingLibrary(CMainFrame& frame) { return frame.DriverValue(L"", L"SMRT_TRELMO", true); }

uint32_t AskOrdering(const std::wstring& library, const char* entry, const std::wstring& printer, const std::wstring& driver,
                     const std::wstring& model) {
    if (library.empty()) return 0;
    const kv::platform::UniqueModule owned(LoadLibraryW(library.c_str()));
    if (!owned) return 0;
    const HMODULE module = owned.get();
    uint32_t answer = 0;
    if (std::string(entry) == "FY08TrelmoIsInvitationTimerW") {
        using Timer = uint32_t(WINAPI*)(const wchar_t*, const wchar_t*);
        if (auto f = reinterpret_cast<Timer>(reinterpret_cast<void*>(GetProcAddress(module, entry))))
            answer = f(printer.c_str(), driver.c_str());
    } else {
        using Allow = uint32_t(WINAPI*)(const wchar_t*, const wchar_t*, const wchar_t*, int, int, int);
        if (auto f = reinterpret_cast<Allow>(reinterpret_cast<void*>(GetProcAddress(module, entry))))
            answer = f(printer.c_str(), driver.c_str(), model.c_str(), 0, -1, 1);
    }
    return answer;
}

}  // namespace

LRESULT CMainFrame::OnStartDepExe() {
    const uint32_t number = printer.empty() ? 0 : AskOrdering(OrderingLibrary(*this), "FY08TrelmoIsAllowInvitationW", printer, driver, model);
    StmRunLog().Int(L"IsAllowInvitation", number);
    if (number == 0) return 0;
    std::wstring toolName, toolPath;
    if (!GetDepExeName(toolName, &toolPath)) return 0;
    const std::wstring text = MakeInvitationParameter(number, printer, driver, model, port);
    if (text.empty()) return 0;
    std::wstring path;
    if (!WriteParameterFile(text, path)) return 0;
    // The ordering tool by the driver's path (not its bare file name, which the program search
    // would look up in the tray's own folder first).
    StartExe(StmQuoted(toolPath) + L" /FU " + StmQuoted(path));
    Count(13);
    return 0;
}

int CMainFrame::IsGetPrinterStatus() {
    StmRunLog().Text(L"CMainFrame::IsGetPrinterStatus : Start");
    wchar_t path[kStmPathChars] = {};
    if (!GetPrnDllPath(path, kStmPathChars, driver.c_str(), model.c_str(), printer.c_str()) || path[0] == 0) {
        StmRunLog().Text(L"Err GetProcPath()");
        return 0;
    }
    kv::platform::UniqueModule owned(LoadLibraryW(path));
    if (!owned) {
        StmRunLog().Text(L"Err LoadLibrary()");
        return 0;
    }
    const HMODULE module = owned.get();
    using Status2 = int(WINAPI*)(const wchar_t*, BYTE**, BYTE*);
    using Release = void(WINAPI*)(BYTE*);
    auto status = reinterpret_cast<Status2>(reinterpret_cast<void*>(GetProcAddress(module, "PrGetPrinterStatus2")));
    auto release = reinterpret_cast<Release>(reinterpret_cast<void*>(GetProcAddress(module, "PrReleasePrinterStatus")));
    int answer = 0;
    if (status == nullptr) {
        StmRunLog().Text(L"Err GetProcAddress()");
    } else {
        BYTE* reply = nullptr;
        BYTE genuine = 0;
        const int r = status(printer.c_str(), &reply, &genuine);
        if (r < 0) StmRunLog().Text(L"Err PrGetPrinterStatus2()");
        answer = r < 0 ? 0 : 1;
        if (reply != nullptr && release != nullptr) release(reply);
    }
    owned.reset();
    StmRunLog().Text(L"CMainFrame::IsGetPrinterStatus : End");
    return answer;
}

LRESULT CMainFrame::OnCheckWebNavi() {
    const int64_t now = kv::platform::UnixTimeNow();
    wchar_t folder[kStmPathChars] = {};
    GetInstallPath(folder, driver.c_str(), model.c_str(), printer.c_str());
    if (webNavi.empty()) return 0;
    const std::wstring command = StmQuoted(std::wstring(folder) + webNavi) + L" /RUN /P \"" + printer + L"\"";
    wchar_t key[kStmPathChars] = {};
    const bool network = printer.empty();
    if (GetTargetPrnKey(network ? port.c_str() : printer.c_str(), network, key, kStmPathChars) != 0) return 0;
    int64_t last = 0;
    bool recorded = false;
    {
        kv::platform::UniqueHKey read;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, read.put()) != ERROR_SUCCESS) return 0;
        DWORD type = 0, size = sizeof last;
        recorded = RegQueryValueExW(read.get(), L"LastKickWebNavi", nullptr, &type, reinterpret_cast<BYTE*>(&last), &size) ==
                       ERROR_SUCCESS &&
                   size == 8;
    }
    if (recorded) {
        StmRunLog().Int(L"DiffTime ", now - last);
        if (!WebNaviDue(last, now) || IsGetPrinterStatus() != 1) return 0;
        StmRunLog().Text(L"Kick WebNavi.");
        const BOOL started = StartExe(command);
        Count(12);
        if (!started) return 0;
    } else if (IsGetPrinterStatus() != 1) {
        return 0;
    }
    kv::platform::UniqueHKey write;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_WRITE, write.put()) != ERROR_SUCCESS) return 0;
    RegSetValueExW(write.get(), L"LastKickWebNavi", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&now), sizeof now);
    write.reset();
    StmRunLog().Text(L"SetBinary LastKickWebNavi");
    return 0;
}

void CMainFrame::ArmTimers() {
    m_printerCheckMs = profile.empty() ? 0 : GetPrivateProfileIntW(model.c_str(), L"TrayIconEndTime", 0, profile.c_str());
    if (m_printerCheckMs != 0) SetTimer(m_hWnd, kTimerPrinterCheck, m_printerCheckMs, nullptr);
    SetTimer(m_hWnd, kTimerMaskCheck, 3000, nullptr);
    if (!IsEnableInkOrder()) return;
    OSVERSIONINFOEXW version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&version)) &&
        (version.wProductType == VER_NT_DOMAIN_CONTROLLER || version.wProductType == VER_NT_SERVER)) {
        StmRunLog().Text(L"Server OS.");
        return;
    }
    CDisableStmFunc functions;
    functions.Load(printer.c_str());
    if (functions.D2 == 0) {
        m_invitationMs = AskOrdering(OrderingLibrary(*this), "FY08TrelmoIsInvitationTimerW", printer, driver, model);
        if (m_invitationMs != 0) SetTimer(m_hWnd, kTimerInvitation, 60000, nullptr);
    }
    if (!webNavi.empty() && functions.D1 == 0) SetTimer(m_hWnd, TMID_WEBNAVI, 60000, nullptr);
}

void CMainFrame::OnTimer(UINT_PTR id) {
    StmRunLog().Int(L"CMainFrame::OnTimer ID", static_cast<long long>(id));
    switch (id) {
    case TMID_WEBNAVI: {
        KillTimer(m_hWnd, TMID_WEBNAVI);
        PostMessageW(m_hWnd, WM_ULVEX_CHECK_WEBNAVI, 0, 0);
        const UINT period = profile.empty() ? 0 : GetPrivateProfileIntW(model.c_str(), L"WebNaviCheckTime", 0, profile.c_str());
        SetTimer(m_hWnd, TMID_WEBNAVI, WebNaviPeriodMs(!profile.empty(), period), nullptr);
        return;
    }
    case kTimerUsageLog:
        PostMessageW(m_hWnd, WM_ULVEX_FLUSH_STMLOG, 0, 0);
        return;
    case kTimerInvitation:
        KillTimer(m_hWnd, kTimerInvitation);
        PostMessageW(m_hWnd, kTrayInvitation, 0, 0);
        if (m_invitationMs != 0) SetTimer(m_hWnd, kTimerInvitation, m_invitationMs, nullptr);
        return;
    case kTimerDoubleClick:
        KillTimer(m_hWnd, kTimerDoubleClick);
        PostMessageW(m_hWnd, kTrayCallback, 0, WM_RBUTTONDOWN);
        return;
    default:
        break;
    }
    if (!m_uty.CheckUtyCall(false)) {
        StmRunLog().Text(L"return utility executing");
        return;  // the timer stays armed
    }
    if (id == kTimerMaskCheck) {
        KillTimer(m_hWnd, kTimerMaskCheck);
        if (!printer.empty() && GetStmSettingFromPrinter(printer.c_str()) != 0) {
            CQyOpenPrinter guard;
            HANDLE h = nullptr;
            PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
            if (guard.QyOpenPrinter(printer.c_str(), &h, &defaults) == 1) guard.QyClosePrinter(h);
            ChkDelPrn();
            StmRunLog().Text(L"Post WM_CLOSE(1)");
            PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
        } else {
            SetTimer(m_hWnd, kTimerMaskCheck, 3000, nullptr);
        }
    } else if (id == kTimerPrinterCheck) {
        KillTimer(m_hWnd, kTimerPrinterCheck);
        if (iconInstall || ChkDelPrn() == 1) {
            SetTimer(m_hWnd, kTimerPrinterCheck, m_printerCheckMs, nullptr);
        } else {
            StmRunLog().Text(L"Post WM_CLOSE(2)");
            PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
        }
    }
}
