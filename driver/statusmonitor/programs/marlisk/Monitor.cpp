#include "driver/statusmonitor/programs/marlisk/Monitor.h"

#include "driver/statusmonitor/acquisition/CheckBid.h"
#include "driver/statusmonitor/interface/StatusValues.h"
#include "driver/statusmonitor/interface/TellvaneApi.h"
#include "driver/statusmonitor/programs/common/ParamBlock.h"
#include "driver/statusmonitor/programs/common/ProgramUtil.h"
#include "driver/statusmonitor/programs/common/QuitDecision.h"
#include "driver/statusmonitor/programs/common/StmProgramNames.h"
#include "driver/statusmonitor/programs/marlisk/CloseWindows.h"
#include "driver/statusmonitor/utilities/DisableStmFunc.h"
#include "driver/statusmonitor/utilities/Lmw.h"
#include "driver/statusmonitor/utilities/QyOpenPrinter.h"
#include "driver/statusmonitor/utilities/StmMapFile.h"
#include "driver/statusmonitor/utilities/StmPaths.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "driver/statusmonitor/utilities/StmUtil.h"
#include "driver/statusmonitor/utilities/UsageLog.h"

#include "platform/clock.h"
#include "platform/handles.h"
#include "platform/spooler.h"
#include "platform/window_timers.h"
#include "common/ZULLog.h"

#include <winspool.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace {

using PFN_Start = decltype(&PrMonitoringStart);
using PFN_End = decltype(&PrMonitoringEnd);
using PFN_Status = decltype(&PrGetStatus);
using PFN_Channel = decltype(&PrGetChannel);
using PFN_Check = decltype(&PrCheckModelID);
using PFN_Timer = decltype(&PrGetTimerValue);

template <class F>
F Bind(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

void Box(const wchar_t* text) { StmMessageBox(nullptr, text, StmProductCaption(), MB_OK); }

bool SetupWindowOpen() { return FindWindowW(L"InstallExeClass", L"Pevrill Environment Check") != nullptr; }

// The monitor's frame: the printer, the modules, the poll state and the monitoring thread.
class CMainFrame {
public:
    ~CMainFrame();
    bool Init(bool alreadyExists);
    LRESULT WndProc(HWND window, UINT message, WPARAM w, LPARAM l);

    std::wstring printer, port, driver, model, jobId, genuineJobId, epm, profile, targetKey;
    bool filePort = false;
    uint32_t* mapped = nullptr;  // the per-printer mapping's view (the owner's window)

private:
    static DWORD WINAPI ThreadMain(void* self);
    void MonitoringThread();
    bool LoadResDll();
    bool LinkDll();
    bool MonitorStart();
    void MonitorEnd();
    bool CheckModelAndChannel();
    bool CheckBidModule();
    int PollOnce(int& popup);
    int GetStatus();
    int WaitFirstStatus();
    bool MonitorQuit();
    int IsSpoolerPaused();
    int ChkSpoolerJob();
    int ChkSubSpoolerJob(HANDLE printerHandle);
    int GetTimerValue();
    bool CheckStmCommonErrors();
    bool StartPopup(uint8_t flag);
    void StartQuitTimer();
    void StopQuitTimer();
    int Profile(const wchar_t* key, int fallback) const {
        return profile.empty() ? fallback : static_cast<int>(GetPrivateProfileIntW(model.c_str(), key, fallback, profile.c_str()));
    }
    void SetTargetDword(const wchar_t* name, DWORD value);
    // Message `id` of the UI resource module (caption string 1100), or, while that module is
    // not loaded, the fixed text with the status window's product caption; nothing while the
    // environment set-up program's window is open.
    void ShowResourceMessage(UINT id, const wchar_t* fallback) const;
    // Message `id` under caption 1100 of the loaded UI resource module.
    void ShowModuleMessage(UINT id) const;
    void DeleteTargetValues(std::initializer_list<const wchar_t*> names);

    HWND m_hWnd = nullptr;
    kv::platform::UniqueModule m_resource, m_module;
    // Usage counters of the status-window kind: counter 1 counts the monitors started for the
    // printer; written when a second monitor hands over and when monitoring ends.
    CStmUsageLog m_usage;
    PFN_Start m_start = nullptr;
    PFN_End m_end = nullptr;
    PFN_Status m_getStatus = nullptr;
    PFN_Channel m_getChannel = nullptr;
    PFN_Check m_checkModel = nullptr;
    PFN_Timer m_getTimer = nullptr;
    kv::platform::UniqueHandle m_startEvent, m_stopEvent, m_thread;
    std::atomic<bool> m_stop{false}, m_quitFired{false};
    bool m_quit = false, m_complete = false, m_popupShown = false, m_notPrintingSeen = false;
    uint32_t m_quitCount = 0, m_sameStatus = 0;
    std::atomic<UINT_PTR> m_quitTimer{0};
    int m_lastPopup = 0, m_enableErr = 0;
    // The status object.
    DWORD m_channel = 0;
    int m_errFlag = 0, m_quitRequest = 0, m_printState = 0, m_prevPrintState = 0, m_comStatus = 0;
    int m_status = 1, m_fine = 0, m_channelReady = 0, m_valid = 1;
};

CMainFrame::~CMainFrame() {
    m_stop = true;
    if (m_stopEvent) SetEvent(m_stopEvent.get());
    if (m_startEvent) SetEvent(m_startEvent.get());
    if (m_thread) WaitForSingleObject(m_thread.get(), INFINITE);
}

void CMainFrame::ShowResourceMessage(UINT id, const wchar_t* fallback) const {
    if (SetupWindowOpen()) return;
    if (!m_resource) {
        Box(fallback);
        return;
    }
    ShowModuleMessage(id);
}

void CMainFrame::ShowModuleMessage(UINT id) const {
    wchar_t caption[1025] = {}, text[1025] = {};
    LoadStringW(m_resource.get(), 1100, caption, 1024);
    LoadStringW(m_resource.get(), id, text, 1024);
    StmMessageBox(m_hWnd, text, caption, MB_OK);
}

void CMainFrame::SetTargetDword(const wchar_t* name, DWORD value) {
    kv::platform::UniqueHKey key;
    if (targetKey.empty() || RegOpenKeyExW(HKEY_CURRENT_USER, targetKey.c_str(), 0, KEY_ALL_ACCESS, key.put()) != ERROR_SUCCESS)
        return;
    RegSetValueExW(key.get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

void CMainFrame::DeleteTargetValues(std::initializer_list<const wchar_t*> names) {
    kv::platform::UniqueHKey key;
    if (targetKey.empty() || RegOpenKeyExW(HKEY_CURRENT_USER, targetKey.c_str(), 0, KEY_ALL_ACCESS, key.put()) != ERROR_SUCCESS)
        return;
    for (const wchar_t* n : names) RegDeleteValueW(key.get(), n);
}

bool CMainFrame::Init(bool alreadyExists) {
    CRunLog& log = StmRunLog();
    if (!model.empty()) {
        if (driver.empty()) {
            wchar_t name[261] = {};
            if (GetPrinterDriverName(printer.c_str(), name, 261)) driver = name;
        }
        wchar_t path[kStmPathChars] = {};
        const BOOL found = GetProfilePath(path, driver.c_str(), model.c_str(), printer.c_str());
        const DWORD error = GetLastError();
        if (found) profile = path;
        log.Str(L"DAT FILE = ", profile.c_str());
        // A lookup that succeeds without a path is a broken install; a failed one leaves every
        // profile value at its default.
        if (found && profile.empty()) {
            if (!SetupWindowOpen()) ZUL_LOG_W(1, L"DAT FILE Err. ErrCode=%d", static_cast<int>(error));
            ShowResourceMessage(1224, L"Could not find specified file.");
            return false;
        }
    }
    if (!alreadyExists) {
        if (!LoadResDll() || !LinkDll()) return false;
        wchar_t key[kStmPathChars] = {};
        bool network = false, created = false;
        if (RegisterTargetPrinter(printer.c_str(), port.c_str(), model.c_str(), &network, key, &created) != 0 || key[0] == 0) {
            ShowResourceMessage(1222, L"Unable to find printer information.");
            return false;
        }
        targetKey = key;
        log.Str(L"HKCU RegKey = ", key);
        // No bidirectional module for the printer: the monitor ends without a message.
        if (!CheckBidModule()) return false;
        bool written = false;
        if (!profile.empty()) InitNotifyItems(key, model.c_str(), profile.c_str(), &written);
        if (written) {
            CDisableStmFunc disable;
            if (disable.Load(printer.c_str()) == 0) {
                disable.ApplyNotifyDefaults(key);
                disable.ApplyIoPopupDefault(key);
            }
        }
        m_enableErr = Profile(L"EnableGetStatusErr", 0);
        log.Int(L"EnableGetStatusErr = ", m_enableErr);
        DeleteTargetValues({L"Channel", L"Status", L"ComStatus"});
    }
    if (!jobId.empty() && !filePort) StartPopup(kParamBlockJobProgress);
    m_usage.Increment(_STMLOG_DETAIL, 1, printer.c_str());
    if (alreadyExists) {
        m_usage.WriteStmLogFile();
        return false;
    }
    std::wstring eventName = L"MonitoringSynchroEvent_" + (printer.empty() ? port : printer);
    for (wchar_t& c : eventName)
        if (c == L'\\') c = L'/';
    log.Str(L"EventName ", eventName.c_str());
    m_startEvent.reset(CreateEventW(nullptr, TRUE, FALSE, eventName.c_str()));
    if (m_startEvent) ResetEvent(m_startEvent.get());
    m_stopEvent.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!m_startEvent || !m_stopEvent) return false;
    m_thread.reset(CreateThread(nullptr, 0, ThreadMain, this, 0, nullptr));
    return static_cast<bool>(m_thread);
}

// The UI resource module of the driver's language, as a data file.
bool CMainFrame::LoadResDll() {
    wchar_t path[kStmPathChars] = {};
    CMultiLangCtrl language(printer.c_str(), driver.c_str(), model.c_str());
    DWORD error = 0;
    if (language.GetUiResourcePath(path, kStmPathChars, driver.c_str(), model.c_str(), printer.c_str())) {
        m_resource.reset(LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE));
        if (!m_resource) error = GetLastError();
    } else {
        error = GetLastError();
    }
    StmRunLog().Str(L"ResourceDLL = ", path);
    if (m_resource) return true;
    if (!SetupWindowOpen()) ZUL_LOG_W(1, L"Load ResDLL failed. ErrCode=%d, File=%s", static_cast<int>(error), path);
    ShowResourceMessage(1224, L"Could not find specified file.");
    return false;
}

// The status module, kept loaded for the whole run, and its monitoring entry points.
bool CMainFrame::LinkDll() {
    wchar_t module[kStmPathChars] = {};
    DWORD error = 0;
    if (GetPrnDllPath(module, kStmPathChars, driver.c_str(), model.c_str(), printer.c_str())) {
        m_module.reset(LoadLibraryW(module));
        if (!m_module) error = GetLastError();
    } else {
        error = GetLastError();
    }
    StmRunLog().Str(L"ProcDLL = ", module);
    if (!m_module) {
        if (!SetupWindowOpen()) ZUL_LOG_W(1, L"Load ProcDLL failed. ErrCode=%d, File=%s", static_cast<int>(error), module);
        ShowResourceMessage(1224, L"Could not find specified file.");
        return false;
    }
    m_start = Bind<PFN_Start>(m_module.get(), "PrMonitoringStart");
    m_end = Bind<PFN_End>(m_module.get(), "PrMonitoringEnd");
    for (auto [bound, name] : {std::pair<bool, const wchar_t*>{m_start != nullptr, L"PrMonitoringStart"},
                               {m_end != nullptr, L"PrMonitoringEnd"}})
        if (!bound) {
            if (!SetupWindowOpen()) StmMessageBox(nullptr, name, L"ERROR", MB_OK);
            return false;
        }
    return true;
}

DWORD WINAPI CMainFrame::ThreadMain(void* self) {
    static_cast<CMainFrame*>(self)->MonitoringThread();
    return 0;
}

void CMainFrame::MonitoringThread() {
    WaitForSingleObject(m_startEvent.get(), INFINITE);  // the window exists
    DWORD t = static_cast<DWORD>(Profile(L"MonitorInitTime", 1000));
    // Every sleep wakes at once when the window goes.
    auto sleep = [&](DWORD ms) { return kv::platform::WaitForObject(m_stopEvent.get(), ms) == WAIT_OBJECT_0; };
    if (!sleep(t) && MonitorStart()) {
        for (;;) {
            if (sleep(t) || m_stop) break;
            // The turn is taken before it is decided: one that comes during the decision is
            // the next pass's.
            if (m_quitFired.exchange(false) && MonitorQuit()) break;
            StmRunLog().Text(L"CMainFrame::MonitorStatus");
            if (!m_channelReady) {
                CheckModelAndChannel();
                if (m_quitRequest) m_quit = true;
            }
            GetStatus();
            if (m_quit) break;
            t = static_cast<DWORD>(GetTimerValue()) * 1000;
        }
    }
    MonitorEnd();
}

bool CMainFrame::MonitorStart() {
    ParamBlock block(kParamBlockFilePort);
    block.AddJobItems(jobId.c_str(), epm.c_str(), genuineJobId.c_str());
    const int r = m_start(m_hWnd, printer.c_str(), driver.c_str(), port.c_str(), model.c_str(), profile.c_str(), nullptr,
                          filePort ? block.Data() : nullptr);
    StmRunLog().Int(L"Call PrMonitoringStart", r);
    if (filePort) return false;
    m_getStatus = Bind<PFN_Status>(m_module.get(), "PrGetStatus");
    m_getChannel = Bind<PFN_Channel>(m_module.get(), "PrGetChannel");
    m_checkModel = Bind<PFN_Check>(m_module.get(), "PrCheckModelID");
    m_getTimer = Bind<PFN_Timer>(m_module.get(), "PrGetTimerValue");
    // Each missing one names itself.
    for (auto [bound, name] : {std::pair<bool, const wchar_t*>{m_getStatus != nullptr, L"PrGetStatus"},
                               {m_getChannel != nullptr, L"PrGetChannel"},
                               {m_checkModel != nullptr, L"PrCheckModelID"}})
        if (!bound && !SetupWindowOpen()) StmMessageBox(nullptr, name, L"ERROR", MB_OK);
    if (!m_getStatus || !m_getChannel || !m_checkModel) {
        ShowResourceMessage(1225, L"Failed to open the specified file.");
        return false;
    }
    const bool checked = CheckModelAndChannel();
    if (m_channelReady) return true;
    DeleteTargetValues({L"Channel", L"Status"});
    SetTargetDword(L"ComStatus", static_cast<DWORD>(m_comStatus));
    int popup = 0;
    PollOnce(popup);
    if (popup > 0) StartPopup(kParamBlockStatusPopup);
    if (checked) return true;  // no answer from the model check: monitoring goes on
    return CheckStmCommonErrors() && !m_quitRequest;
}

void CMainFrame::MonitorEnd() {
    if (mapped != nullptr && *mapped == static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m_hWnd))) {
        *mapped = 0;
        StmRunLog().Text(L"Reset MapFile");
    }
    if (m_end != nullptr) StmRunLog().Int(L"PrMonitoringEnd", m_end());
    m_usage.WriteStmLogFile();
    PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
}

// The driver's bidirectional module: for the kinds that install it with the driver (4 and 5)
// in the driver's install path, else in the system directory; the file the driver key names
// ("RYXAPI32", through the driver data's template), else "RYXAPI.DLL", must be there.
bool CMainFrame::CheckBidModule() {
    CRunLog& log = StmRunLog();
    const CCheckBid bid(driver.c_str(), printer.c_str());
    wchar_t folder[kStmPathChars] = {};
    if (bid.Kind() == 4 || bid.Kind() == 5) {
        if (!GetInstallPath(folder, driver.c_str(), model.c_str(), printer.c_str())) folder[0] = 0;
    } else {
        const UINT length = GetSystemDirectoryW(folder, kStmPathChars);
        if (length == 0 || length >= kStmPathChars) folder[0] = 0;
    }
    std::wstring base = folder;
    if (!base.empty() && base.back() != L'\\') base += L'\\';
    log.Int(L"BiDirectional Module Kind = ", bid.Kind());
    log.Str(L"BiDirectional Module Folder = ", base.c_str());
    auto readable = [](const std::wstring& path) {
        const kv::platform::UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        return static_cast<bool>(file);
    };
    wchar_t name[kStmPathChars] = {};
    if (GetDriverKeyString(name, L"RYXAPI32", driver.c_str(), model.c_str(), printer.c_str()) && name[0] != 0 &&
        readable(base + name)) {
        log.Str(L"BiDirectional Module = ", (base + name).c_str());
        return true;
    }
    if (readable(base + L"RYXAPI.DLL")) {
        log.Str(L"BiDirectional Module = ", (base + L"RYXAPI.DLL").c_str());
        return true;
    }
    log.Str(L"BiDirectional Module not found in ", base.c_str());
    return false;
}

bool CMainFrame::CheckModelAndChannel() {
    m_valid = 0;
    if (!m_checkModel || !m_getChannel) return false;
    m_channelReady = 0;
    const int answer = m_checkModel();
    if (answer == 2) {
        m_comStatus = 3;
        m_quitRequest = 1;
        return false;
    }
    if (answer == 0) {
        m_comStatus = 0;
        m_status = 11;
        return true;
    }
    if (answer > 0 && m_enableErr == 1 && m_errFlag == 0 && m_status != 11) m_errFlag = 1;
    if (m_getChannel(&m_channel) != 0) return false;
    m_channelReady = 1;
    m_valid = 1;
    return true;
}

int CMainFrame::PollOnce(int& popup) {
    m_prevPrintState = m_printState;
    const int prevStatus = m_status, prevFine = m_fine, prevPopup = popup;
    int sound = 0, print = 0, fine = 0, simple = 0;
    const int r = m_getStatus(m_errFlag, &popup, &sound, &print, &fine, &simple);
    wchar_t line[160] = {};
    swprintf(line, 160, L"nPopup = %d, bSoundPlay = %d, m_nPrintState = %d, m_nFineStNum = %d, m_nStNum = %d", popup, sound,
             print, fine, simple);
    StmRunLog().Text(line);
    if (print == 0) print = m_prevPrintState;
    m_printState = print;
    m_fine = fine;
    m_status = simple;
    if (r < 0) m_valid = r == -1;
    else if (r == 0) {
        m_status = prevStatus;
        m_fine = prevFine;
        popup = prevPopup;
    }
    if (r >= 0) m_valid = 1;
    return r;
}

int CMainFrame::GetStatus() {
    const int keptStatus = m_status, keptFine = m_fine;
    int popup = 0;
    const int r = PollOnce(popup);
    StmRunLog().Int(L"m_pcRyx->GetStatus : nRet", r);
    StmRunLog().Int(L"m_pcRyx->GetStatus : nPopup", popup);
    if (m_enableErr == 1 && m_errFlag == 0 && r > 0 && m_status != 11) m_errFlag = 1;
    if (r > 0) m_lastPopup = popup;
    if (!m_valid && !CheckStmCommonErrors()) {
        m_quit = true;
        return r;
    }
    if (r == 0 || r == -1) return r;
    if (m_status == keptStatus) {
        if (popup < 2 && (m_status == 11 || m_status == 14 || m_fine == keptFine)) popup = 0;
        ++m_sameStatus;
    } else {
        m_sameStatus = 0;
    }
    if (m_printState == 2) {
        StmRunLog().Text(L"Status is Printing");
        m_quit = false;
        StopQuitTimer();
        m_popupShown = m_notPrintingSeen = false;
    } else {
        if (!m_notPrintingSeen) {
            // The wait's polls keep the state this poll came from, so that the end of printing
            // is still seen below.
            const int before = m_prevPrintState;
            popup = WaitFirstStatus();
            m_prevPrintState = before;
            m_notPrintingSeen = true;
        }
        const bool error = IsErrorStatus(static_cast<uint32_t>(m_status));
        if (!error) StmRunLog().Text(L"Status is Ready");
        const int paused = IsSpoolerPaused(), jobs = ChkSpoolerJob();
        if (paused == 1 || error || jobs > 0) {
            m_quit = false;
            if (m_prevPrintState == 2 && m_printState == 1) {
                StmRunLog().Text(L"m_bComplete flag is Set.");
                m_complete = true;
            }
            if (m_quitTimer != 0) {
                StmRunLog().Text(L"Quit Timer is stopped. [2]");
                StopQuitTimer();
            }
        } else if (m_prevPrintState == 2 && m_printState == 1) {
            StmRunLog().Text(L"It regard as completing to print");
            m_complete = true;
        } else if (m_quitTimer == 0 && !profile.empty()) {
            StartQuitTimer();
        }
    }
    if (m_lastPopup == 0 && m_complete && m_printState != 2) {
        if (ChkSpoolerJob() <= 0) {
            if (mapped != nullptr) *mapped = 0;
            m_quit = true;
            return r;
        }
        if (m_quitTimer == 0) {
            StmRunLog().Text(L"Quit Timer is Start.");
            if (!profile.empty()) StartQuitTimer();
        }
    }
    if (popup > 0) {
        StartPopup(kParamBlockStatusPopup);
        m_popupShown = true;
    }
    return r;
}

int CMainFrame::WaitFirstStatus() {
    const int s = GetTimerValue();
    int popup = 0;
    for (int i = 0; i < 36; ++i) {
        PollOnce(popup);
        if (m_popupShown) {
            m_lastPopup = 0;
            return 0;
        }
        if (IsReadyStatus(static_cast<uint32_t>(m_status)) && (m_status == 9 || m_status == 13)) {
            popup = 0;
            m_lastPopup = 0;
        } else {
            m_lastPopup = popup;
        }
        if (IsErrorStatus(static_cast<uint32_t>(m_status))) return popup;
        if (kv::platform::WaitForObject(m_stopEvent.get(), static_cast<DWORD>(s) * 1000) == WAIT_OBJECT_0) return popup;
    }
    return popup;
}

bool CMainFrame::MonitorQuit() {
    CRunLog& log = StmRunLog();
    log.Text(L"CMainFrame::MonitorQuit");
    log.Int(L"m_nPrintState", m_printState);
    QuitInputs in;
    in.printing = m_printState == 2;
    in.status = static_cast<uint32_t>(m_status);
    in.paused = in.printing ? 0 : IsSpoolerPaused();
    in.jobState = in.printing ? 0 : ChkSpoolerJob();
    if (!in.printing) {
        log.Int(L"MonitorQuit: nError", IsErrorStatus(in.status) ? 1 : 0);
        log.Int(L"MonitorQuit: nSpoolPause", in.paused);
        log.Int(L"MonitorQuit: nJobState", in.jobState);
    }
    in.sameStatus = m_sameStatus;
    in.quitCount = m_quitCount;
    QuitLimits limits;
    limits.timeOutCount = static_cast<uint32_t>(Profile(L"TimeOutCount", 10));
    limits.timeOutCountConfirmErr = static_cast<uint32_t>(Profile(L"TimeOutCountConfirmErr", 3));
    limits.timeOutCountReadyErr = static_cast<uint32_t>(Profile(L"TimeOutCountReadyErr", 1));
    switch (DecideQuit(in, limits)) {
    case QuitAnswer::Keep: return false;
    case QuitAnswer::KeepAndStopTimer:
        log.Text(L"Quit Timer is stopped.");
        StopQuitTimer();
        return false;
    case QuitAnswer::KeepAndCount: ++m_quitCount; return false;
    case QuitAnswer::Quit:
        log.Text(L"MonitorQuit: error catch");
        StopQuitTimer();
        m_quit = true;
        PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
        return true;
    }
    return false;
}

int CMainFrame::IsSpoolerPaused() {
    if (printer.empty()) return -1;
    CQyOpenPrinter guard;
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
    if (guard.QyOpenPrinter(printer.c_str(), &h, &defaults) != 1) return -1;
    // The queue's state and jobs through the spooler seam, which opened the handle.
    auto& spooler = kv::platform::CurrentSpooler();
    DWORD needed = 0;
    spooler.GetPrinter(h, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed > 0 ? needed : 1);
    int result = -1;
    if (needed > 0 && spooler.GetPrinter(h, 2, info.data(), needed, &needed))
        result = reinterpret_cast<PRINTER_INFO_2W*>(info.data())->Status == PRINTER_STATUS_PAUSED ? 1 : 0;
    guard.QyClosePrinter(h);
    return result;
}

int CMainFrame::ChkSpoolerJob() {
    CQyOpenPrinter guard;
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
    if (guard.QyOpenPrinter(printer.c_str(), &h, &defaults) != 1) {
        StmRunLog().Text(L"[1] QyOpenPrinter is failed.");
        return -1;
    }
    int result = ChkSubSpoolerJob(h);
    guard.QyClosePrinter(h);
    // A local queue that prints to a server's queue ("\\server\queue" as its port) holds no
    // job once the job went on to the server: count the server's queue then. (Every system
    // this runs on is of the NT family.)
    if (result == 0 && (printer.empty() || printer[0] != L'\\') && port.size() >= 2 && port[0] == L'\\' &&
        port[1] == L'\\') {
        HANDLE server = nullptr;
        if (guard.QyOpenPrinter(port.c_str(), &server, &defaults) == 1) {
            result = ChkSubSpoolerJob(server);
            guard.QyClosePrinter(server);
        }
    }
    return result;
}

int CMainFrame::ChkSubSpoolerJob(HANDLE h) {
    auto& spooler = kv::platform::CurrentSpooler();
    DWORD needed = 0, count = 0;
    spooler.EnumJobs(h, 0, 2, 1, nullptr, 0, &needed, &count);
    int result = 0;
    if (needed > 0) {
        std::vector<BYTE> jobs(needed);
        if (!spooler.EnumJobs(h, 0, 2, 1, jobs.data(), needed, &needed, &count)) result = -2;
        else if (count >= 2) result = 1;
        else if (count == 1) {
            const auto* job = reinterpret_cast<const JOB_INFO_1W*>(jobs.data());
            result = job->pDocument == nullptr ? -2 : IsPlaceholderJob(job->pDocument) ? 0 : 1;
        }
    }
    if (result == 0 && count == 0) StmRunLog().Text(L"monitoring is finish, because job is none.");
    if (result == 1) m_complete = false;
    return result;
}

int CMainFrame::GetTimerValue() {
    if (m_getTimer != nullptr) {
        int network = 0;
        const int value = m_getTimer(m_channel, &network);
        if (value != -1) {
            // The module's value is bounded like the others (0 would poll without pause).
            const int bounded = BoundPollInterval(value);
            SetTargetDword(L"Timer", static_cast<DWORD>(bounded));
            return bounded;
        }
    }
    long long seconds = -1;
    bool opened = false;
    {
        kv::platform::UniqueHKey key;
        opened = !targetKey.empty() &&
                 RegOpenKeyExW(HKEY_CURRENT_USER, targetKey.c_str(), 0, KEY_READ, key.put()) == ERROR_SUCCESS;
        DWORD value = 0, type = 0, size = sizeof value;
        if (opened &&
            RegQueryValueExW(key.get(), L"Timer", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
            type == REG_DWORD)
            seconds = value;
    }
    if (seconds < 0) {
        wchar_t text[32] = {};
        if (m_resource) LoadStringW(m_resource.get(), 1340, text, 32);
        seconds = _wtoi(text);
        if (opened) SetTargetDword(L"Timer", static_cast<DWORD>(BoundPollInterval(seconds)));
    }
    return BoundPollInterval(seconds);
}

bool CMainFrame::CheckStmCommonErrors() {
    kv::platform::UniqueHKey key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Norda\\Ulvex\\STMCommon", 0, KEY_READ, key.put()) != ERROR_SUCCESS)
        return false;
    bool clean = true;
    const struct {
        const wchar_t* name;
        UINT message;
    } values[] = {{L"RST_FREPLACE", 1233}, {L"ERR_RYXAPIINUSE", 1234}, {L"ERR_OTHERS", 1235}};
    for (const auto& v : values) {
        DWORD value = 0, type = 0, size = sizeof value;
        if (RegQueryValueExW(key.get(), v.name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
            value == 0)
            continue;
        clean = false;
        // Only the UI resource module has these messages (none without it).
        if (value == 1 && m_resource) ShowModuleMessage(v.message);
    }
    if (clean) m_status = 11;
    return clean;
}

bool CMainFrame::StartPopup(uint8_t flag) {
    StmRunLog().Int(L"CMainFrame::StartPopup : byFlags", flag);
    const HWND window = FindMappedStatusWindow(printer.empty() ? port.c_str() : printer.c_str());
    if (window != nullptr) {
        StmRunLog().Text(L"Popup is already exist");
        if (flag == kParamBlockStatusPopup) jobId.clear(), genuineJobId.clear();
        ParamBlock block(flag);
        block.AddJobItems(jobId.c_str(), epm.c_str(), genuineJobId.c_str());
        COPYDATASTRUCT data{0, ParamBlock::Size(), block.Data()};
        DWORD_PTR answer = 0;
        SendMessageTimeoutW(window, WM_COPYDATA, reinterpret_cast<WPARAM>(m_hWnd), reinterpret_cast<LPARAM>(&data),
                            SMTO_ABORTIFHUNG, kStmCloseAnswerMs, &answer);
        return true;
    }
    StmRunLog().Text(L"Popup is not exist");
    wchar_t program[kStmPathChars] = {};
    if (!GetDriverFilePath(program, kStmViewProgramValue, kStmViewProgramDefault, driver.c_str(), model.c_str(), printer.c_str()))
        return false;
    CTempFile file;
    DWORD written = 0;
    std::wstring text = PopupParameterText(printer, port, model, jobId, genuineJobId, epm, true);
    if (!file.Write(text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)), &written)) {
        text = PopupParameterText(printer, port, model, jobId, genuineJobId, epm, false);
        if (!file.Write(text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)), &written)) return false;
    }
    const std::wstring command = StmQuoted(program) + L" /FU \"" + file.Name() + L"\"";
    StmRunLog().Str(L"StartExe : commandline", command.c_str());
    if (!StmStartCommandLine(command)) {
        file.Delete();
        return false;
    }
    jobId.clear();
    genuineJobId.clear();
    return true;
}

// The quit timer belongs to the hidden window, whose thread alone may set or kill it: the
// monitoring thread asks that thread by a posted message (the period, 0 to stop) and keeps the
// timer's state itself.
void CMainFrame::StartQuitTimer() {
    const int seconds = Profile(L"TIMEOUT", 0);
    if (seconds <= 0 || m_hWnd == nullptr) return;
    StmRunLog().Int(L"Set QuitTimer length(s)", seconds);
    m_quitTimer = kMonitorQuitTimer;
    PostMessageW(m_hWnd, kMonitorQuitTimerControl, static_cast<WPARAM>(seconds) * 1000, 0);
}

void CMainFrame::StopQuitTimer() {
    if (m_quitTimer.exchange(0) != 0 && m_hWnd != nullptr) PostMessageW(m_hWnd, kMonitorQuitTimerControl, 0, 0);
    m_quitCount = 0;
}

LRESULT CMainFrame::WndProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
    case WM_CREATE:
        m_hWnd = window;
        SetEvent(m_startEvent.get());
        return 0;
    case WM_DESTROY:
        if (m_quitTimer.exchange(0) != 0) kv::platform::KillWindowTimer(window, kMonitorQuitTimer);
        m_stop = true;
        SetEvent(m_stopEvent.get());
        if (m_thread) WaitForSingleObject(m_thread.get(), INFINITE);
        m_thread.reset();
        PostQuitMessage(0);
        break;
    case WM_COMMAND:
        if (LOWORD(w) == 1 || LOWORD(w) == 2) PostMessageW(window, WM_CLOSE, 0, 0);
        break;
    case WM_TIMER:
        // A turn still queued when the timer was stopped counts for nothing.
        if (w == kMonitorQuitTimer && m_quitTimer != 0) m_quitFired = true;
        break;
    case kMonitorQuitTimerControl:
        if (w == 0) kv::platform::KillWindowTimer(window, kMonitorQuitTimer);
        else if (kv::platform::SetWindowTimer(window, kMonitorQuitTimer, static_cast<UINT>(w)) == 0) m_quitTimer = 0;
        break;
    case kMonitorResume:
        m_complete = false;
        m_printState = 1;
        if (m_quitTimer != 0) {
            StopQuitTimer();
            StartQuitTimer();
        }
        break;
    default: break;
    }
    return DefWindowProcW(window, message, w, l);
}

LRESULT CALLBACK MonitorProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE)
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams));
    auto* frame = reinterpret_cast<CMainFrame*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return frame != nullptr ? frame->WndProc(window, message, w, l) : DefWindowProcW(window, message, w, l);
}

// No when the port is a file port or not the printer's own (the file-port form follows).
bool ChkFilePort(const std::wstring& printer, std::wstring& port) {
    if (_wcsnicmp(port.c_str(), L"FILE:", 5) == 0) return false;
    if (printer.empty()) return true;
    CQyOpenPrinter guard;
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
    if (guard.QyOpenPrinter(printer.c_str(), &h, &defaults) != 1) return true;
    DWORD needed = 0;
    GetPrinterW(h, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed > 0 ? needed : 1);
    const bool read = needed > 0 && GetPrinterW(h, 2, info.data(), needed, &needed);
    guard.QyClosePrinter(h);
    if (!read) return true;
    const auto* p2 = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
    const std::wstring own = p2->pPortName != nullptr ? p2->pPortName : L"";
    wchar_t entry[512] = {};
    GetProfileStringW(L"PrinterPorts", printer.c_str(), L"", entry, 512);
    const std::wstring text = entry;
    const size_t comma = text.find(L',');
    if (!text.empty()) {
        if (comma == std::wstring::npos) return false;
        const std::wstring second = text.substr(comma + 1, text.find(L',', comma + 1) - comma - 1);
        if (_wcsicmp(port.c_str(), second.c_str()) == 0) {
            port = own;
            return true;
        }
    }
    if (port.size() >= 3 && port.compare(0, 2, L"Ne") == 0 && port.back() == L':') {
        port = own;
        return true;
    }
    if (port == own) return true;
    if (own.empty() || own.back() != L':') return false;
    if (port == own.substr(0, own.size() - 1)) {
        port = own;
        return true;
    }
    return false;
}

}  // namespace

int RunMonitor(HINSTANCE instance, const CStmParam& param) {
    CRunLog& log = StmRunLog();
    log.Text(L"***** LOG START ****** TARVO");
    const std::wstring mapName = MonitorMappingName(param.m_strPrinter, param.m_strPort);
    // Two monitors starting at once claim the printer one after the other.
    kv::platform::UniqueHandle claim(CreateMutexW(nullptr, FALSE, (mapName + L"_Claim").c_str()));
    const bool claimed = claim && WaitForSingleObject(claim.get(), 30000) != WAIT_FAILED;
    kv::platform::UniqueHandle mapping(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4, mapName.c_str()));
    const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    auto release = [&] {
        if (claimed) ReleaseMutex(claim.get());
    };
    if (!mapping) {
        release();
        Box(L"Cannot Create/Open FileMapping.");
        return 0;
    }
    // Unmapped after the frame, whose monitoring thread writes the view until the frame ends.
    const kv::platform::UniqueView mappedView(MapViewOfFile(mapping.get(), FILE_MAP_ALL_ACCESS, 0, 0, 4));
    auto* view = mappedView.as<uint32_t>();
    if (view == nullptr) {
        release();
        Box(L"Cannot Get point to FileMapping.");
        return 0;
    }
    bool alreadyExists = false;
    if (!existed) *view = 0;
    else if (*view != 0) {
        PostMessageW(reinterpret_cast<HWND>(static_cast<uintptr_t>(*view)), kMonitorResume, 0, 0);
        alreadyExists = true;
    }
    CMainFrame frame;
    frame.mapped = view;
    frame.model = param.m_strModelId.c_str();
    frame.printer = param.m_strPrinter.c_str();
    frame.port = param.m_strPort.c_str();
    frame.driver = param.m_strDriver.c_str();
    frame.jobId = DigitsOrZero(param.m_strCsicJobId.c_str());
    frame.genuineJobId = DigitsOrZero(param.m_strJobId.c_str());
    frame.epm = param.m_strEPM.c_str();
    log.Text((L"PrinterName = " + frame.printer + L", PortName = " + frame.port + L", DriverName = " + frame.driver +
              L", ModelID = " + frame.model + L", RemoveFlag = " + std::to_wstring(param.m_bR) +
              L", JobID = " + param.m_strCsicJobId.c_str() + L", GenuineJobID = " + param.m_strJobId.c_str() +
              L", EPM = " + frame.epm)
                 .c_str());
    frame.filePort = !ChkFilePort(frame.printer, frame.port);
    bool ok = !(alreadyExists && frame.jobId.empty() && frame.genuineJobId.empty());
    if (ok) ok = frame.Init(alreadyExists);
    if (!ok) {
        if (!alreadyExists) *view = 0;
        release();
        return 0;
    }
    WNDCLASSW wc{};
    wc.lpfnWndProc = MonitorProc;
    wc.hInstance = instance;
    wc.lpszClassName = kStmMonitorWindowClass;
    RegisterClassW(&wc);
    HWND window = CreateWindowW(kStmMonitorWindowClass, kMonitorWindowTitle, WS_OVERLAPPEDWINDOW | WS_MINIMIZE, 0, 0, 100, 100,
                                nullptr, nullptr, instance, &frame);
    if (window != nullptr) {
        *view = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window));
        ShowWindow(window, SW_HIDE);
    }
    release();
    MSG msg;
    while (window != nullptr && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    log.Text(L"***** LOG END ****** TARVO");
    return 0;
}
