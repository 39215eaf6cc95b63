#include "driver/statusmonitor/window/StatusWindow.h"

#include "driver/statusmonitor/alerts/AlertDlgBase.h"
#include "driver/statusmonitor/alerts/InkInfoDlg.h"
#include "driver/statusmonitor/alerts/StatusPopups.h"
#include "platform/window_timers.h"

#include "driver/statusmonitor/acquisition/StatusInfo.h"
#include "driver/statusmonitor/interface/PrnInkInfo.h"
#include "driver/statusmonitor/interface/StatusHelpers.h"
#include "driver/statusmonitor/interface/StatusValues.h"
#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/utilities/DatReader.h"
#include "driver/statusmonitor/utilities/StmMapFile.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "driver/statusmonitor/utilities/StmUtil.h"
#include "driver/statusmonitor/window/DetailRules.h"
#include "driver/statusmonitor/window/WindowPosition.h"
#include "driver/statusmonitor/window/framework/PrnInkInfoEx.h"

#include "driver/statusmonitor/interface/WrongPrinter.h"

#include <process.h>

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace {

constexpr int kWhiteStatics[] = {212, 241, 300, 301, 302, 306, 307, 311, 318, 319, 384, 451, 453, 456, 462, 487, 488,
                                 1900, 1901, 1902, 1903, 1905, 1906, 1908, 30601, 30602};

CStmString Text(UINT id, HMODULE module) {
    CStmString text;
    text.LoadString(id, module);
    return text;
}

bool WhiteStatic(int id) {
    if ((id >= 359 && id <= 369) || (id >= 2700 && id <= 2705)) return true;
    for (int w : kWhiteStatics)
        if (w == id) return true;
    return false;
}

// The waits the window handles itself, from the table module's check-before-printing flags.
DWORD HandledWaitMask(const CPrinterDependTables* tables, int32_t language) {
    DWORD mask = 0x4;
    if (tables == nullptr) return mask;
    const int32_t* f = tables->checkBeforePrinting + 1;  // flags 1 to 14
    const DWORD bits[14] = {0x1, 0x8, 0x10, 0x200, 0x20, 0x800, 0x100, 0x2000, 0x4000 | 0x8000, 0x10000, 0x40000,
                            0x80000 | 0x100000, 0, 0x2};
    for (int i = 0; i < 14; ++i) {
        if (f[i] == 0) continue;
        if (i == 4 && (language == 1 || language == 2)) continue;
        mask |= bits[i];
    }
    return mask;
}

void EmergencyProc() {
    if (CDetail* window = RunningStatusWindow(); window != nullptr && window->m_hWnd != nullptr)
        PostMessageW(window->m_hWnd, WM_STM_UPDATESTATUS, 1, 0);
}

}  // namespace

int32_t& DefaultAlertPeriod() {
    static int32_t period = 10;
    return period;
}

CDetail*& RunningStatusWindow() {
    static CDetail* running = nullptr;
    return running;
}

CDetail::CDetail() : m_pInkInfo(std::make_unique<CInkInfoDlg>()) {
    m_nTemplateId = 102;
    m_WatchDog.SetPeriodSecond(180);
}

CDetail::~CDetail() {
    if (RunningStatusWindow() == this) RunningStatusWindow() = nullptr;
}

int32_t CDetail::CurrentStatusNumber() const {
    return m_pStatus != nullptr ? m_pStatus->StatusInfoRow().nColumn[1] : 0;
}

INT_PTR CDetail::DoModal(const wchar_t* printer, const wchar_t* port, const wchar_t* modelId, const wchar_t* datFile,
                         intptr_t reserved, int32_t dialogType, const uint8_t* block, uint32_t blockSize,
                         HMODULE resource) {
    m_strPrinter = printer != nullptr ? printer : L"";
    m_strPort = port != nullptr ? port : L"";
    m_strModel = modelId != nullptr ? modelId : L"";
    m_strDat = datFile != nullptr ? datFile : L"";
    m_reserved = reserved;
    m_nDialogType = dialogType;
    m_hResource = resource;
    if (dialogType == STM_DLGTYPE_PROGRESS && block != nullptr && blockSize >= 4) m_block.assign(block, block + blockSize);
    m_bUsePort = m_strPrinter.IsEmpty() ? 1 : 0;
    CTellvaneApp& app = TellvaneApp();
    m_strPrinterKey = app.m_BaseInfo.CurrentUserKey();
    if (m_strPrinterKey.IsEmpty()) {
        wchar_t path[MAX_PATH] = {};
        if (GetTargetPrnKey(m_bUsePort ? m_strPort.c_str() : m_strPrinter.c_str(), m_bUsePort != 0, path, MAX_PATH) == 0)
            m_strPrinterKey = path;
    }
    if (CommonKey().IsEmpty()) CommonKey() = app.m_BaseInfo.StmDriverKey();
    if (CommonKey().IsEmpty()) {
        StmMessageBox(nullptr, Text(1223, resource).c_str(), Text(1100, resource).c_str(), MB_OK | MB_ICONWARNING);
        return 2;
    }
    if (m_ProgressMeter.Initialize(m_strPrinter.c_str(), m_strPort.c_str()) < 0) return 2;
    return CStmModelessDialog::DoModal();
}

std::unique_ptr<CPrinterStatus> CDetail::MakeStatus(int32_t number, const uint8_t* reply, int32_t length,
                                                    uint32_t channel) {
    const CPrinterDependTables* tables = CPrnInkInfo::GetTables();
    if (tables == nullptr) return std::make_unique<CPrinterStatus>();
    if (channel == 0) {
        if (m_pStatusThread != nullptr && m_pStatusThread->Selected()) channel = m_pStatusThread->SelectedEntry().dwChannel;
        else channel = CRyxApiChannel::EnumStatusChannel(0);
    }
    const int32_t network = m_pStatusThread != nullptr && m_pStatusThread->Selected() &&
                                    (m_pStatusThread->SelectedEntry().wMode & 0x8000) != 0
                                ? 1
                                : 0;
    CStatusInfo info(*tables, TellvaneApp().m_nInkColorNum);
    auto status = info.CreateStatusObject(channel, reply, length, static_cast<uint32_t>(number), network, 0);
    return status != nullptr ? std::move(status) : std::make_unique<CPrinterStatus>();
}

void CDetail::SetCurrent(std::unique_ptr<CPrinterStatus> status) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_pStatus = std::move(status);
}

void CDetail::ShowCurrent() {
    // The views get copies taken under the lock; they keep no pointer to them.
    std::unique_ptr<CPrinterStatus> copy;
    CProgressInfo progress;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        progress = m_ProgressInfo;
        if (m_pStatus != nullptr && CPrnInkInfo::GetTables() != nullptr) {
            StatusClassInfo info;
            if (m_pStatus->HasReply()) info.pStatusBuff = &m_pStatus->Reply();
            const STM_STATUS_INFO row = m_pStatus->StatusInfoRow();
            const STM_PRINTER_BMP bmp = m_pStatus->PrinterBmp();
            info.pStatusInfo = &row;
            info.pPrinterBmp = &bmp;
            TroubleShootInfo ts;
            info.dwType = m_pStatus->GetTroubleShootInfo(ts);
            info.strTsName = ts.strName;
            info.hTsResource = ts.hResource;
            info.wTsParam = ts.wParam;
            info.nValue = m_pStatus->Value();
            copy = std::make_unique<CPrinterStatus>(info, *CPrnInkInfo::GetTables());
        }
    }
    m_View.SetViewStatus(copy.get(), &progress);
}

BOOL CDetail::OnInitDialog() {
    CTellvaneApp& app = TellvaneApp();
    const wchar_t* name = m_bUsePort ? m_strPort.c_str() : m_strPrinter.c_str();
    HWND other = nullptr;
    const int check = MultiExecuteCheck(m_strPrinter.c_str(), m_strPort.c_str(), 1, m_hWnd, &other, m_hMap.put());
    if (check == 1 && other != nullptr) {
        m_bOtherWindow = 1;
        switch (m_nDialogType) {
        case STM_DLGTYPE_POPUP: SetForegroundWindow(other); break;
        case STM_DLGTYPE_DETAIL:
            SetForegroundWindow(other);
            PostMessageW(other, WM_USERDETAIL, 0, 0);
            break;
        case STM_DLGTYPE_PROGRESS:
            if (m_block.size() >= 4) {
                uint32_t total = 0;
                std::memcpy(&total, m_block.data(), 4);
                COPYDATASTRUCT copy{0, std::min<uint32_t>(total, static_cast<uint32_t>(m_block.size())), m_block.data()};
                SendMessageW(other, WM_COPYDATA, reinterpret_cast<WPARAM>(m_hWnd), reinterpret_cast<LPARAM>(&copy));
            }
            break;
        default: break;
        }
        EndWindow(2);
        return TRUE;
    }
    if (check == 2) {
        StmMessageBox(m_hWnd, Text(1202, m_hResource).c_str(), Text(1100, m_hResource).c_str(), MB_OK);
        EndWindow(2);
        return TRUE;
    }
    RunningStatusWindow() = this;
    // The polling object and the five command channels, for the printer (or its port).
    const uint32_t kind = m_bUsePort ? 0 : 1;
    m_pStatusThread = std::make_unique<CDetailRyxStatus>(kind, name);
    m_pStatusThread->Initialize(m_strPrinter.c_str(), m_strPort.c_str(), m_strModel.c_str(), name);
    for (auto& channel : m_channels) channel = std::make_unique<CRyxCmdChnl>(kind, name, 0);
    m_WatchDog.ClearCounter();
    m_WatchDog.SetPeriodSecond(45);
    m_WatchDog.Wakeup(name, &EmergencyProc);
    if (HMENU menu = GetSystemMenu(m_hWnd, FALSE)) {
        const CStmString about = Text(1131, m_hResource);
        if (!about.IsEmpty()) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            AppendMenuW(menu, MF_STRING, 912, about.c_str());
        }
        DeleteMenu(menu, SC_SIZE, MF_BYCOMMAND);
        DeleteMenu(menu, SC_MAXIMIZE, MF_BYCOMMAND);
    }
    CStmString caption;
    GetWindowTextString(m_hWnd, caption);
    std::wstring title = std::wstring(caption.c_str()) + L" : " + name;
    if (CPrnInkInfoEx::IsRtlReading(m_hResource) == 1) title += kLeftToRightMark;
    SetWindowTextW(m_hWnd, title.c_str());
    m_ProgressMeter.SetOption(1, reinterpret_cast<uintptr_t>(m_hWnd));
    m_ProgressMeter.SetOption(2, ~HandledWaitMask(CPrnInkInfo::GetTables(), app.m_nLanguage));
    if (!m_View.Initialize(m_hWnd, m_hResource, 0)) {
        EndWindow(2);
        return TRUE;
    }
    int32_t type = m_nDialogType;
    if (type == STM_DLGTYPE_PROGRESS || type == STM_DLGTYPE_HIDEPROGRESS) {
        m_bSavePosition = m_bShownByRequest = 1;
        SetCurrent(MakeStatus(kStatusNone));
        if (!m_block.empty()) OnCopyData(m_block.data(), m_block.size());
        type = STM_DLGTYPE_HIDEPROGRESS;
    } else if (type == STM_DLGTYPE_POPUP) {
        m_bSavePosition = m_bShownByRequest = 1;
        SetDefStatus();
        type = STM_DLGTYPE_DETAIL;
        // A pop-up start shows only a status whose notification is switched on.
        const int32_t wanted = CheckSelItem(m_pStatus.get());
        if (!wanted) {
            EndWindow(2);
            return TRUE;
        }
        CountUsage(PopupUsageCounter(m_pStatus->StatusInfoRow().nColumn[2], CurrentStatusNumber()));
    } else {
        m_bSavePosition = m_bShownByRequest = 0;
        SetCurrent(MakeStatus(kStatusNone));
    }
    m_nDialogType = type;
    InitSupportLink();
    InitInkOrderButton();
    SetInkOrderButtonText();
    ::ShowWindow(m_hWnd, SW_HIDE);
    m_View.m_bShowAllowed = 0;
    ShowCurrent();
    m_View.SetDisplayTips(false);
    m_View.ChangeDialogType(type);
    InitDialogPosition();
    m_View.m_bShowAllowed = 1;
    ::ShowWindow(m_hWnd, type == STM_DLGTYPE_HIDEPROGRESS ? SW_HIDE : SW_SHOWNOACTIVATE);
    m_View.ShowDialog(type);
    // Polling periods of the driver's registry template.
    CDatReader reader;
    const CStmString key = CommonKey();
    CStmString local = reader.GetPrivateRegString(m_strPrinter.c_str(), key.c_str(), L"LocalMonitoringTimer");
    if (local.IsEmpty()) local = Text(1340, m_hResource);
    CStmString network = reader.GetPrivateRegString(m_strPrinter.c_str(), key.c_str(), L"NetworkMonitoringTimer");
    if (network.IsEmpty()) network = L"30";
    const long localPeriod = std::wcstol(local.c_str(), nullptr, 10), networkPeriod = std::wcstol(network.c_str(), nullptr, 10);
    if (!m_strPrinterKey.IsEmpty()) {
        CStmRegKey printerKey(HKEY_CURRENT_USER, m_strPrinterKey.c_str(), true, KEY_ALL_ACCESS);
        if (printerKey.IsOpen()) {
            printerKey.SetDWORD(L"Timer", static_cast<DWORD>(localPeriod));
            m_bSerialKnown = printerKey.GetValueSize(L"SerialID_Data") != 0 && printerKey.GetValueSize(L"SerialID_Kind") != 0;
        }
    }
    if (localPeriod > 0) m_pStatusThread->m_nPollPeriod = static_cast<int32_t>(localPeriod);
    if (networkPeriod > 0) m_pStatusThread->m_nSlowPollPeriod = static_cast<int32_t>(networkPeriod);
    if (type == STM_DLGTYPE_DETAIL && app.m_nCommErrDisableTime != 0) {
        m_bErrorsShown = 0;
        kv::platform::SetWindowTimer(m_hWnd, kErrorHoldBackTimer, static_cast<UINT>(app.m_nCommErrDisableTime));
    } else {
        m_bErrorsShown = 1;
    }
    if (!m_pStatusThread->StartStatusThread(m_hWnd, nullptr, nullptr)) {
        EndWindow(2);
        return TRUE;
    }
    const uint32_t commandKinds[] = {0x10000005, 0};
    const uint32_t otherKinds[] = {4, 0x10000005, 0};
    for (size_t i = 0; i < m_channels.size(); ++i) {
        const bool started = i == 0 ? m_channels[i]->StartBlockingThread(m_hWnd, commandKinds, sizeof commandKinds, false)
                                    : m_channels[i]->StartBlockingThread(m_hWnd, otherKinds, sizeof otherKinds, i >= 3);
        if (!started) {
            EndWindow(2);
            return TRUE;
        }
    }
    m_hHighlight.reset(CreateSolidBrush(RGB(255, 204, 0)));
    if (type != STM_DLGTYPE_ZMODE) StartWrongPrinterSearch();
    return TRUE;
}

void CDetail::RefreshInkInfoIcons() {
    if (!m_pInkInfo->Running() || m_pInkInfo->m_hWnd == nullptr) return;
    // The view controller's handle of the open dialog (its type change closes it).
    m_View.m_hInkInfoDlg = m_pInkInfo->m_hWnd;
    uint16_t codes[kCsicCartridgeMax] = {};
    bool known = false;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        const int32_t number = CurrentStatusNumber();
        if (m_pStatus != nullptr && m_pStatus->HasReply() && number != 16 && number != 21 && number != 22 &&
            number != 111) {
            std::memcpy(codes, m_pStatus->Reply().InkCode, sizeof codes);
            known = true;
        }
    }
    m_pInkInfo->SetInkIcon(known ? codes : nullptr);
}

void CDetail::UpdateStatus(int32_t reason, int32_t result) {
    if (m_bEnd) return;
    StatusProc(reason, result);
    if (CheckDialogCondition() == 0 && reason != 1) {
        EndWindow(2);
        return;
    }
    ShowCurrent();
    RefreshInkInfoIcons();
    if (result == 0 || result == -1 || m_bEnd) return;
    CTellvaneApp& app = TellvaneApp();
    const int32_t number = CurrentStatusNumber();
    // The cartridge information of every new status number (models of the first cartridge kind).
    if (app.m_nCsicKind == 1 && number != m_nLastCsicStatus && m_channels[kIaChannel] != nullptr) {
        m_channels[kIaChannel]->GetCsicCartridgeInfoIA00();
        ++m_nCsicQueries;
        m_nLastCsicStatus = number;
    }
    // The serial ID, once per window unless the printer key holds it.
    if (!m_bSerialKnown) {
        m_bSerialKnown = 1;
        if (app.m_nDisableCdCmd != 1 && m_channels[kAppletChannel] != nullptr) {
            m_channels[kAppletChannel]->GetAppletData();
            ++m_nAppletQueries;
        }
    }
    // The status reply carries no serial number field, so the first run of this step finds none.
    m_bSerialFromStatusDone = 1;
    // The cartridge codes of printer type 340, once per window.
    const CPrinterDependTables* tables = CPrnInkInfo::GetTables();
    if (tables != nullptr && tables->printerTypeId == 340 && !m_bCartridgeCodeStored && !m_strPrinterKey.IsEmpty()) {
        std::unique_ptr<CPrinterStatus> copy;
        std::vector<uint8_t> codes(static_cast<size_t>(std::max(tables->InkCountMax(), 0)));
        bool taken = false;
        {
            std::lock_guard<std::recursive_mutex> lock(m_lock);
            taken = m_pStatus != nullptr && !codes.empty() &&
                    m_pStatus->GetInkStatus(kInkCodes, codes.data(), static_cast<uint32_t>(codes.size())) > 0;
        }
        if (taken) {
            CStmRegKey key(HKEY_CURRENT_USER, m_strPrinterKey.c_str(), true, KEY_ALL_ACCESS);
            if (key.IsOpen())
                RegSetValueExW(key.Handle(), L"CartridgeCode", 0, REG_BINARY, codes.data(), static_cast<DWORD>(codes.size()));
            m_bCartridgeCodeStored = 1;
        }
    }
}

void CDetail::StatusProc(int32_t reason, int32_t result) {
    if (reason == 4) {
        GetStatus(result);
        return;
    }
    if (reason == 1 && result == 0) {
        // The watchdog's call while no monitor result is known: the status is being searched.
        if (CurrentStatusNumber() != kStatusComError) SetCurrent(MakeStatus(kStatusNone));
        return;
    }
    int32_t number = kStatusComError;
    if (result == -2) number = 16;
    else if (result == -3) number = 22;
    else if (result == -4) number = kStatusOffline;
    else if (CStatusInfo::CheckPrinterOffline(m_strPrinter.c_str()) == 1) number = kStatusOffline;
    else if (CStatusInfo::CheckPrinterPause(m_strPrinter.c_str()) == 1) number = kStatusPaused;
    else if (m_nEnableGetStatusErr >= 1) number = 22;
    else if (!m_bErrorsShown) {
        if (!m_bWrongPrinterFound) {
            SetCurrent(MakeStatus(kStatusNone));
            return;
        }
        number = kStatusWrongPrinter;
    } else {
        // A communication error shown wakes this window's wrong-printer search.
        if (m_hWrongPrinterEvent != nullptr) SetEvent(m_hWrongPrinterEvent);
        number = m_bWrongPrinterFound ? kStatusWrongPrinter : kStatusComError;
    }
    if (result < 0) {
        DWORD reason = 0;
        if (m_ProgressMeter.GetWaitReason(&reason) != 0 && reason == QYM_WAIT_REMAINPAPER) {
            m_ProgressMeter.ClearWaitReason(QYM_WAIT_REMAINPAPER);
            m_bPaperRemain = 0;
        }
    }
    SetCurrent(MakeStatus(number));
}

int32_t CDetail::GetStatus(int32_t result) {
    if (m_nEnableGetStatusErr < 0)
        m_nEnableGetStatusErr = static_cast<int32_t>(GetPrivateProfileIntW(m_strModel.c_str(), L"EnableGetStatusErr", 0, m_strDat.c_str()));
    std::vector<uint8_t> reply;
    DWORD channel = 0;
    int32_t error = result;
    if (result == 1) {
        CStmRegKey key(HKEY_CURRENT_USER, m_strPrinterKey.c_str(), false, KEY_READ);
        if (!key.IsOpen() || key.GetValueSize(L"Status") == 0) {
            error = -1;
        } else {
            reply = key.GetBinary(L"Status");
            channel = key.GetDWORD(L"Channel", 0);
            if (reply.empty()) error = -1;
        }
    }
    m_WatchDog.IncrementCounter();
    if (error != 1) {
        if (error == 0 || error == -2) return error;
        DWORD reason = 0;
        if (m_ProgressMeter.GetWaitReason(&reason) != 0 && reason == QYM_WAIT_REMAINPAPER) {
            m_ProgressMeter.ClearWaitReason(QYM_WAIT_REMAINPAPER);
            m_bPaperRemain = 0;
        }
        if (m_nEnableGetStatusErr <= 0 && !m_bErrorsShown) {
            SetCurrent(MakeStatus(kStatusNone));
        } else if (m_nEnableGetStatusErr >= 1) {
            SetCurrent(MakeStatus(22));
        } else {
            // A communication error shown wakes this window's wrong-printer search, as one the
            // status thread's other reports show does; once the search has found the queue the
            // printer answers through, the window names it.
            if (m_hWrongPrinterEvent != nullptr) SetEvent(m_hWrongPrinterEvent);
            SetCurrent(MakeStatus(m_bWrongPrinterFound ? kStatusWrongPrinter : kStatusComError));
        }
        return error;
    }
    int32_t forced = CStatusInfo::CheckPrinterPause(m_strPrinter.c_str()) == 1 ? kStatusPaused : 0;
    const CPrinterDependTables* tables = CPrnInkInfo::GetTables();
    if (tables != nullptr && tables->compileSw[3] == 1 && CStatusInfo::CheckPrinterOffline(m_strPrinter.c_str()) == 1)
        forced = kStatusOffline;
    SetCurrent(MakeStatus(forced, reply.data(), static_cast<int32_t>(reply.size()), channel));
    CheckWaitPaperReamain(channel, reply.data(), static_cast<int32_t>(reply.size()));
    if (!m_bErrorsShown) {
        kv::platform::KillWindowTimer(m_hWnd, kErrorHoldBackTimer);
        m_bErrorsShown = 1;
    }
    if (StatusAsksForCancel()) CancelPrintingData(m_View.m_nDialogType);
    PopupInkOrder();
    return 1;
}

int32_t CDetail::SetDefStatus() {
    const uint32_t first = CRyxApiChannel::EnumStatusChannel(0);
    CStmRegKey key(HKEY_CURRENT_USER, m_strPrinterKey.c_str(), false, KEY_READ);
    if (m_strPrinterKey.IsEmpty() || !key.IsOpen()) {
        SetCurrent(MakeStatus(kStatusComError, nullptr, 0, first));
        return m_pStatus != nullptr ? 1 : 0;
    }
    key.Close();
    switch (GetComStatus(m_strPrinter.c_str(), m_strPort.c_str())) {
    case 1:
        if (GetStatus(1) != 1) SetCurrent(MakeStatus(kStatusComError, nullptr, 0, first));
        break;
    case 3: SetCurrent(MakeStatus(16, nullptr, 0, first)); break;
    case 4: SetCurrent(MakeStatus(22, nullptr, 0, first)); break;
    default: SetCurrent(MakeStatus(kStatusComError, nullptr, 0, first)); break;
    }
    return m_pStatus != nullptr ? 1 : 0;
}

int CDetail::OnCopyData(const uint8_t* data, size_t size) {
    StmRequest request;
    if (!ParseRequestBlock(data, size, request)) return 0;
    if (request.popupWithoutJob) return 1;
    if (request.hasJobId) {
        m_ProgressMeter.AddPMJob(request.jobId, request.option, request.genuineJobId);
        SendMessageW(m_hWnd, WM_USERADDJOB, request.option, request.jobId);
    } else {
        SendMessageW(m_hWnd, WM_USERDETAIL, 0, 0);
    }
    return 1;
}

void CDetail::OnUserDetail() {
    m_bShownByRequest = 0;
    const int32_t type = m_View.m_nDialogType;
    if ((type == STM_DLGTYPE_POPUP || type == STM_DLGTYPE_DETAIL) && m_hAlertWindow != nullptr && IsWindow(m_hAlertWindow))
        SetForegroundWindow(m_hAlertWindow);
    if (type == STM_DLGTYPE_HIDEPROGRESS) {
        m_bSavePosition = 0;
        SetCurrent(MakeStatus(kStatusNone));
        ShowCurrent();
        m_View.ChangeDialogType(STM_DLGTYPE_DETAIL);
    }
    InitDialogPosition();
}

void CDetail::OnClose() {
    HMENU menu = GetSystemMenu(m_hWnd, FALSE);
    if (menu != nullptr && (GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED) != 0) return;
    if (m_ProgressMeter.GetState() > 0 || m_ProgressMeter.GetCurrentJobId() != 0 || HelpWindowOpen() || m_bPurchase) {
        m_bShownByRequest = 1;
        m_View.ChangeDialogType(STM_DLGTYPE_HIDEPROGRESS);
        return;
    }
    EndWindow(2);
}

void CDetail::InitDialogPosition() {
    RECT r{};
    GetWindowRect(m_hWnd, &r);
    const int32_t w = r.right - r.left, h = r.bottom - r.top;
    PopupArea area;
    GetForegroundMonitorWorkOrigin(&area.originX, &area.originY);
    GetForegroundMonitorWorkEnd(&area.endX, &area.endY);
    area.fullWidth = GetSystemMetrics(SM_CXFULLSCREEN);
    area.fullHeight = GetSystemMetrics(SM_CYFULLSCREEN) + GetSystemMetrics(SM_CYCAPTION);
    area.screenWidth = GetSystemMetrics(SM_CXSCREEN);
    area.screenHeight = GetSystemMetrics(SM_CYSCREEN);
    if (!m_bSavePosition) {
        const PopupPlacement p = PopupWindowPosition(false, 0, 0, w, h, m_View.m_nDialogType, area);
        SetWindowPos(m_hWnd, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    CStmRegKey key(HKEY_CURRENT_USER, m_strPrinterKey.c_str(), true, KEY_ALL_ACCESS);
    if (!key.IsOpen()) return;
    const auto x = static_cast<int32_t>(key.GetDWORD(L"PopupPOSX", kNoKeptPosition));
    const auto y = static_cast<int32_t>(key.GetDWORD(L"PopupPOSY", kNoKeptPosition));
    const PopupPlacement p = PopupWindowPosition(true, x, y, w, h, m_View.m_nDialogType, area);
    SetWindowPos(m_hWnd, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (p.changed) {
        key.SetDWORD(L"PopupPOSX", static_cast<DWORD>(p.keptX));
        key.SetDWORD(L"PopupPOSY", static_cast<DWORD>(p.keptY));
    }
}

void CDetail::OnMove() {
    if (!m_bSavePosition || m_strPrinterKey.IsEmpty() || m_bEnd) return;
    RECT r{};
    GetWindowRect(m_hWnd, &r);
    int32_t ox = 0, oy = 0;
    GetForegroundMonitorWorkOrigin(&ox, &oy);
    CStmRegKey key(HKEY_CURRENT_USER, m_strPrinterKey.c_str(), true, KEY_ALL_ACCESS);
    if (!key.IsOpen()) return;
    key.SetDWORD(L"PopupPOSX", static_cast<DWORD>(r.left - ox));
    key.SetDWORD(L"PopupPOSY", static_cast<DWORD>(r.top - oy));
}

HBRUSH CDetail::OnCtlColorStatic(HDC dc, HWND control) {
    const int id = GetDlgCtrlID(control);
    if (id == 388) return m_hHighlight.get();
    if (WhiteStatic(id)) {
        if (id == 30601) {
            const CPrinterDependTables* tables = CPrnInkInfo::GetTables();
            if (tables != nullptr && (tables->countryId == 1 || tables->countryId == 2)) SetTextColor(dc, RGB(0, 0, 0));
        }
        return static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    }
    return m_View.m_pMaintenance != nullptr ? m_View.m_pMaintenance->OnCtlColorStatic(dc, control) : nullptr;
}

void CDetail::EndProc() {
    if (m_bEnd) return;
    m_bEnd = 1;
    if (m_hWnd != nullptr) ::ShowWindow(m_hWnd, SW_HIDE);
    if (!m_bOtherWindow && m_hMap) DeleteMapPrinter(m_hMap.get(), m_strPrinter.c_str(), m_strPort.c_str(), 1);
    m_WatchDog.Shutdown();
    m_View.Terminate();
    HWND inkInfo = m_pInkInfo->Running() ? m_pInkInfo->m_hWnd : m_View.m_hInkInfoDlg;
    if (inkInfo != nullptr && IsWindow(inkInfo)) SendMessageW(inkInfo, WM_CLOSE, 0, 0);
    m_View.m_hInkInfoDlg = nullptr;
    // A job alert running inside the window ends with it (its loop gives control back once the
    // window's own handler returns).
    if (m_pRunningAlert != nullptr) m_pRunningAlert->EndDialog(kAlertStopped);
    if (m_endRunningDialog) m_endRunningDialog();
    if (m_bExclusiveRunning)
        for (CStatusPopupDlg* popup : {static_cast<CStatusPopupDlg*>(m_pBpmPopup.get()),
                                       static_cast<CStatusPopupDlg*>(m_pFillPopup.get())})
            if (popup != nullptr) popup->DestroyWindow(2);
    m_hMap.reset();
    // Receives are cancelled before the joins, so no thread waits on a reply that never comes.
    if (m_pStatusThread != nullptr) {
        m_pStatusThread->EndStatusThread(false);
        if (m_pStatusThread->Handle() >= 0) m_pStatusThread->RyxReceiveCancel(m_pStatusThread->Handle());
        m_pStatusThread->EndStatusThread(true);
        m_pStatusThread->CloseChannel();
        m_pStatusThread.reset();
    }
    if (m_hWnd != nullptr)
        for (UINT_PTR timer : {kProgressTimer, kWaitTimer, kErrorHoldBackTimer}) kv::platform::KillWindowTimer(m_hWnd, timer);
    // The workers see the end flag within a second of their waits (bounded joins: a worker that
    // stays in a library call is left to end by itself rather than hang the window's end).
    constexpr DWORD kJoinMs = 5000;
    if (m_hMaintenanceThread != nullptr) {
        if (m_hMaintenanceEvent != nullptr) SetEvent(m_hMaintenanceEvent);
        WaitForSingleObject(m_hMaintenanceThread, kJoinMs);
        CloseHandle(m_hMaintenanceThread);
        m_hMaintenanceThread = nullptr;
    }
    if (m_hWrongPrinterThread != nullptr) {
        if (m_hWrongPrinterEvent != nullptr) SetEvent(m_hWrongPrinterEvent);
        WaitForSingleObject(m_hWrongPrinterThread, kJoinMs);
        CloseHandle(m_hWrongPrinterThread);
        m_hWrongPrinterThread = nullptr;
    }
    if (m_hCsicInfoThread != nullptr) {
        // The dialog was sent its close above; one that waits for a chip's reply ends with it.
        WaitForSingleObject(m_hCsicInfoThread, kJoinMs);
        CloseHandle(m_hCsicInfoThread);
        m_hCsicInfoThread = nullptr;
    }
    if (m_hWrongPrinterEvent != nullptr) {
        CloseHandle(m_hWrongPrinterEvent);
        m_hWrongPrinterEvent = nullptr;
    }
    if (m_hMaintenanceEvent != nullptr) {
        CloseHandle(m_hMaintenanceEvent);
        m_hMaintenanceEvent = nullptr;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        m_pStatus.reset();
    }
    for (auto& channel : m_channels) {
        if (channel == nullptr) continue;
        channel->EndBlockingThread(false);
        if (channel->Handle() >= 0) channel->RyxReceiveCancel(channel->Handle());
        channel->EndBlockingThread(true);
        channel->CloseChannel();
        channel.reset();
    }
    if (RunningStatusWindow() == this) RunningStatusWindow() = nullptr;
}

void CDetail::EndWindow(int32_t code) {
    EndProc();
    EndRun(code);
}

INT_PTR CDetail::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: return OnInitDialog();
    case WM_MOVE:
        OnMove();
        return 0;
    case WM_SIZE: return 1;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_ACTIVE && !IsWindowVisible(hwnd) && m_hAlertWindow != nullptr && IsWindow(m_hAlertWindow))
            SetForegroundWindow(m_hAlertWindow);
        return 1;
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_ENDSESSION:
        m_ProgressMeter.Destroy();
        EndProc();
        return 0;
    case WM_DRAWITEM:
        for (int v = 0; v < kViewCount; ++v)
            if (CStatusView* view = m_View.View(v))
                view->OnDrawItem(static_cast<int32_t>(wParam), reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return 1;
    case WM_WINDOWPOSCHANGING:
        if (m_View.m_nDialogType == STM_DLGTYPE_HIDEPROGRESS) {
            auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
            pos->flags = (pos->flags & ~static_cast<UINT>(SWP_SHOWWINDOW)) | SWP_HIDEWINDOW;
        }
        return 0;
    case WM_COPYDATA: {
        const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        const int taken = copy != nullptr && !m_bEnd ? OnCopyData(static_cast<const uint8_t*>(copy->lpData), copy->cbData) : 0;
        SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, taken);
        return 1;
    }
    case WM_COMMAND:
        if (!m_bEnd) OnCommand(LOWORD(wParam));
        return 1;
    case WM_TIMER:
        if (!m_bEnd) OnTimer(wParam);
        return 0;
    case WM_CTLCOLORDLG:
        return reinterpret_cast<INT_PTR>(reinterpret_cast<HWND>(lParam) == hwnd ? GetStockObject(WHITE_BRUSH) : nullptr);
    case WM_CTLCOLORSTATIC:
        return reinterpret_cast<INT_PTR>(OnCtlColorStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)));
    case WM_MOVING: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        rect->right = rect->left + m_View.m_nWidth;
        rect->bottom = rect->top + m_View.m_nHeight;
        return 1;
    }
    case WM_POWERBROADCAST:
        if (wParam == PBT_APMSUSPEND) {
            m_ProgressMeter.Destroy();
            EndWindow(2);
            return 0;
        }
        return 1;
    case WM_ENTERSIZEMOVE: m_bMoving = 1; return 1;
    case WM_EXITSIZEMOVE: m_bMoving = 0; return 1;
    case WM_QUERYNEWPALETTE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 1;
    case WM_USERADDJOB:
        if (!m_bEnd) OnUserAddJob(wParam, lParam);
        return 1;
    case WM_PROGRESSIF_STATUS:
        if (!m_bEnd) OnProgressIFStatus(wParam, lParam);
        return 1;
    case WM_PROGRESSIF_WAIT:
        if (!m_bEnd) OnProgressIFWait(wParam, lParam);
        return 1;
    case WM_NOTIFY_JOBINIT:
        if (!m_bEnd) OnNotifyJobInit();
        return 1;
    case WM_STM_CMD_REPLY:
        if (!m_bEnd) OnRyxSendRev(wParam, lParam);
        return 1;
    case WM_USERDETAIL:
        if (!m_bEnd) OnUserDetail();
        return 1;
    case WM_STM_MODEL_ERROR:
        UpdateStatus(2, static_cast<int32_t>(static_cast<intptr_t>(wParam)));
        return 1;
    case WM_STM_CHANNEL_ERROR:
        UpdateStatus(3, static_cast<int32_t>(static_cast<intptr_t>(wParam)));
        return 1;
    case WM_RESULT_RYXSTATUS:
        UpdateStatus(4, static_cast<int32_t>(static_cast<intptr_t>(wParam)));
        return 1;
    case WM_STM_UPDATESTATUS:
        UpdateStatus(static_cast<int32_t>(wParam), static_cast<int32_t>(lParam));
        return 1;
    case WM_STM_ALERTWINDOW:
        m_hAlertWindow = reinterpret_cast<HWND>(lParam);
        return 1;
    default: return 0;
    }
}
