#include "driver/statusmonitor/alerts/CsicStatusCheck.h"

#include "driver/statusmonitor/acquisition/StatusInfo.h"
#include "driver/statusmonitor/alerts/CsicLogo.h"
#include "driver/statusmonitor/interface/PrinterDependInfoManager.h"
#include "driver/statusmonitor/interface/PrnInkInfo.h"
#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/utilities/StmTrace.h"
#include "platform/clock.h"
#include "platform/handles.h"

#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include <new>

namespace {

constexpr UINT WM_CSIC_CHANNEL_ERROR = WM_USER + 41;
constexpr UINT WM_CSIC_STATUS = WM_USER + 42;
constexpr uint32_t kLocalCommandKind = 0x10000005;

const CPrinterDependTables* Tables() { return CPrnInkInfo::GetTables(); }

// True on any thread but the channel thread itself (which cannot wait for its own end).
bool OtherThan(HANDLE thread) { return thread == nullptr || GetThreadId(thread) != GetCurrentThreadId(); }

int32_t InkCount() {
    const CPrinterDependTables* t = Tables();
    return t != nullptr ? t->inkCount : 0;
}

int32_t LimitedInkCount() {
    const int32_t n = InkCount();
    return n < 0 ? 0 : (n > kCsicCartridgeMax ? kCsicCartridgeMax : n);
}

// Watches one run of a check: when the clock's bound passes without progress while a channel
// exchange is under way, its receive is cancelled; the channel thread then reports a failed read
// and the check ends as on any failure. Only a receive that hangs is cancelled: a cancel that
// came while the command waited (for its turn, for the library's section) or between its send
// and its receive would throw the printer's answer away and fail a check that was going well.
class CsicWaitBound {
public:
    CsicWaitBound(std::function<bool()> busy, std::function<void()> cancel, std::function<uint32_t()> progress)
        : m_busy(std::move(busy)), m_cancel(std::move(cancel)), m_progress(std::move(progress)) {
        m_stop.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        if (m_stop) m_thread = std::thread([this] { Watch(); });
    }
    ~CsicWaitBound() {
        if (m_stop) SetEvent(m_stop.get());
        if (m_thread.joinable()) m_thread.join();
    }
    CsicWaitBound(const CsicWaitBound&) = delete;
    CsicWaitBound& operator=(const CsicWaitBound&) = delete;

private:
    void Watch() {
        uint32_t seen = m_progress();
        for (;;) {
            if (kv::platform::WaitForObject(m_stop.get(), kCsicWaitBoundMs) != WAIT_TIMEOUT) return;
            const uint32_t now = m_progress();
            if (now != seen) {
                seen = now;
                continue;
            }
            if (!m_busy()) continue;
            CStmTrace trace(L"CsicWaitBound::Watch");
            trace.Trace(L"No answer within %u ms: receive cancelled\n", static_cast<unsigned>(kCsicWaitBoundMs));
            m_cancel();
        }
    }
    std::function<bool()> m_busy;
    std::function<void()> m_cancel;
    std::function<uint32_t()> m_progress;
    kv::platform::UniqueHandle m_stop;  // declared before the thread, so closed after its join
    std::thread m_thread;
};

}  // namespace

// ---- CsicCheckBase -----------------------------------------------------------------------------

int32_t CsicCheckBase::RunExchange(CStmTrace& trace) {
    if (m_bCreateWindow == 1) {
        const INT_PTR run = DoModal();
        if (run == 1 || run == 2) return m_nResult;
        if (m_hWnd != nullptr) return m_nResult = kCsicNoWindow;
        trace.Trace(L"Faild to create window\n");
        m_bCreateWindow = 0;
    }
    trace.Trace(L"Not create window\n");
    if (OnInitDialog() == 1) {
        // The channel thread calls the check back and ends; the bound cancels a read that hangs.
        if (HANDLE thread = ChannelThread()) WaitForSingleObject(thread, INFINITE);
    } else {
        EndCheck();
    }
    return m_nResult;
}

// ---- CsicStatusCheck ---------------------------------------------------------------------------

CsicStatusCheck::CsicStatusCheck() { m_nTemplateId = kCsicCheckTemplateId; }

CsicStatusCheck::~CsicStatusCheck() {
    if (m_pChannel != nullptr && m_pChannel->Handle() >= 0) {
        m_pChannel->RyxReceiveCancel(m_pChannel->Handle());
        m_pChannel->EndStatusThread(true);
        m_pChannel->CloseChannel();
    }
    m_pChannel.reset();
}

void CsicStatusCheck::ResultCallback(void* context, UINT message, WPARAM wParam, LPARAM lParam) {
    if (context == nullptr) return;
    static_cast<CsicCallbackTarget*>(context)->OnChannelCallback(message, wParam, lParam);
}

int32_t CsicStatusCheck::CheckPrnStatus(const wchar_t* printerName, int32_t mode) {
    CStmTrace trace(L"CsicStatusCheck::CheckPrnStatus");
    m_nResult = 0;
    m_strPrinter = printerName;
    m_nMode = mode;
    if (printerName == nullptr || *printerName == 0) return m_nResult = kCsicNoPrinterName;
    // The channel without throwing: an allocation failure is the check's own answer, never an
    // exception through the export that called it.
    m_pChannel.reset(new (std::nothrow) CRyxStatChannel(1, printerName));
    if (m_pChannel == nullptr) return m_nResult = kCsicNoChannelObject;
    if (!m_pChannel->Enabled()) {
        trace.Trace(L"Ryxapi disabled\n");
        return m_nResult = kCsicLibraryDisabled;
    }
    CRyxStatChannel* channel = m_pChannel.get();
    CsicWaitBound bound([this] { return m_bCheckEnded == 0 && m_nReplyState == 0; },
                        [channel] { channel->RyxReceiveCancel(channel->Handle()); }, [this] { return m_nProgress.load(); });
    return RunExchange(trace);
}

int32_t CsicStatusCheck::CheckPrnStatus(uint32_t channelKind, uint16_t channelFlags, const uint8_t* reply,
                                        int32_t length) {
    const CPrinterDependTables* tables = Tables();
    if (tables == nullptr) return kCsicStatusFailed;
    CStatusInfo info(*tables, TellvaneApp().m_nInkColorNum);
    m_pStatus = info.CreateStatusObject(channelKind, reply, length, 0, channelFlags & 0x8000, 0);
    return m_pStatus != nullptr ? 0 : kCsicStatusFailed;
}

void CsicStatusCheck::GetLogoResult(int32_t* results) const {
    if (results == nullptr) return;
    for (int i = 0; i < kCsicCartridgeMax; ++i) results[i] = m_nLogoResult[i];
}

int32_t CsicStatusCheck::GetCartridgeLogoFlags() const {
    return m_pStatus != nullptr && m_pStatus->HasReply() ? static_cast<int32_t>(m_pStatus->Reply().CartridgeFlags) : -1;
}

int32_t CsicStatusCheck::GetRcFlags() const {
    return m_pStatus != nullptr && m_pStatus->HasReply() ? static_cast<int32_t>(m_pStatus->Reply().CartridgeFlagMask)
                                                         : -1;
}

// No reply conversion fills the maintenance-box genuineness: its default, -1, in every case.
int32_t CsicStatusCheck::GetMainteGenuineFlags() const { return -1; }

HANDLE CsicStatusCheck::ChannelThread() const { return m_pChannel != nullptr ? m_pChannel->ThreadHandle() : nullptr; }

int CsicStatusCheck::OnInitDialog() {
    m_bCheckEnded = 0;
    if (m_pChannel->OpenStatusChannel() <= 0) {
        m_nResult = kCsicChannelFailed;
        return 0;
    }
    if (!m_pChannel->StartStatusThread(m_hWnd, &CsicStatusCheck::ResultCallback,
                                       static_cast<CsicCallbackTarget*>(this))) {
        m_nResult = kCsicStatusFailed;
        return 0;
    }
    return 1;
}

void CsicStatusCheck::OnResultRyxStChannel() {
    m_nResult = kCsicChannelFailed;
    EndCheck();
}

bool CsicStatusCheck::StoreCartridgeCodes() {
    const CPrinterDependTables* tables = Tables();
    const int32_t count = tables != nullptr ? tables->InkCountRemain() : 0;
    if (count <= 0 || count > kCsicCartridgeMax) return false;
    std::vector<uint8_t> codes(static_cast<size_t>(count), 0);
    if (m_pStatus->GetInkStatus(4, codes.data(), static_cast<uint32_t>(codes.size())) != 1) return false;
    kv::platform::UniqueHKey key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, TellvaneApp().m_BaseInfo.CurrentUserKey(), 0, KEY_ALL_ACCESS, key.put()) !=
        ERROR_SUCCESS)
        return false;
    const LONG written =
        RegSetValueExW(key.get(), L"CartridgeCode", 0, REG_BINARY, codes.data(), static_cast<DWORD>(codes.size()));
    return written == ERROR_SUCCESS;
}

void CsicStatusCheck::OnResultRyxStatus(WPARAM wParam, LPARAM) {
    CStmTrace trace(L"CsicStatusCheck::OnResultRyxStatus");
    ++m_nProgress;
    if (m_bCheckEnded != 0) {
        EndCheck();
        return;
    }
    if (m_nReplyState != 0) return;
    if (static_cast<intptr_t>(wParam) <= 0) {
        m_nResult = kCsicStatusFailed;
        EndCheck();
        return;
    }
    const std::vector<uint8_t>& reply = m_pChannel->StatusBuffer();
    if (reply.size() <= 10) {
        trace.Trace(L"Status reply of %d bytes\n", static_cast<int>(reply.size()));
        m_nResult = kCsicStatusFailed;
        EndCheck();
        return;
    }
    m_nReplyState = 2;
    const uint32_t kind = m_pChannel->Selected() ? m_pChannel->SelectedEntry().dwChannel : 0;
    const uint16_t flags = m_pChannel->Selected() ? m_pChannel->SelectedEntry().wMode : 0;
    if (CheckPrnStatus(kind, flags, reply.data(), static_cast<int32_t>(reply.size())) != 0) {
        m_nResult = kCsicStatusFailed;
        EndCheck();
        return;
    }
    const CStatusReply record = m_pStatus->Reply();
    const CPrinterDependTables* tables = Tables();
    if (tables == nullptr || record.InkCount != tables->InkCountRemain()) {
        trace.Trace(L"Cartridge count %d, the model's %d\n", record.InkCount, tables ? tables->InkCountRemain() : 0);
        m_nResult = kCsicStatusFailed;
        EndCheck();
        return;
    }
    if (record.CartridgeFlags == 0xFFFFFFFFu) {
        EndCheck();
        return;
    }
    if (tables->printerTypeId == 340 && !StoreCartridgeCodes()) {
        EndCheck();
        return;
    }
    m_bDone = 1;
    const int32_t allColor = GetRcAllColor();
    if (m_nMode == 1) {
        if (record.CartridgeFlagMask != 0xFFFFFFFFu) {
            const int32_t rc = record.CartridgeFlagMask != 0 ? static_cast<int32_t>(record.CartridgeFlagMask) : allColor;
            m_nRcMask = allColor & rc;
            CsicWrDlg::CheckLOGOflagErr(record.CartridgeFlags, static_cast<uint32_t>(m_nRcMask), m_nLogoResult);
        }
    } else {
        CsicWrDlg::CheckLOGOflagErr(record.CartridgeFlags, static_cast<uint32_t>(allColor), m_nLogoResult);
    }
    EndCheck();
}

void CsicStatusCheck::EndCheck() {
    m_bCheckEnded = 1;
    ++m_nProgress;
    // Without a window this runs on the channel thread itself: it is stopped, not waited for.
    if (m_pChannel != nullptr) m_pChannel->EndStatusThread(OtherThan(m_pChannel->ThreadHandle()));
    if (m_hWnd != nullptr && IsWindow(m_hWnd)) EndRun(1);
}

INT_PTR CsicStatusCheck::DialogProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        if (OnInitDialog() == 0) EndCheck();
        return 1;
    case WM_STM_CMD_REPLY:
        return 1;
    case WM_CSIC_CHANNEL_ERROR:
        OnResultRyxStChannel();
        return 1;
    case WM_CSIC_STATUS:
        OnResultRyxStatus(wParam, lParam);
        return 1;
    default:
        return 0;
    }
}

int32_t CsicStatusCheck::OnChannelCallback(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CSIC_CHANNEL_ERROR:
        OnResultRyxStChannel();
        return 1;
    case WM_CSIC_STATUS:
        OnResultRyxStatus(wParam, lParam);
        return 1;
    default:
        return 0;
    }
}

// ---- CsicIIStatusCheck -------------------------------------------------------------------------

CsicIIStatusCheck::CsicIIStatusCheck(const wchar_t* datPath) {
    m_nTemplateId = kCsicCheckTemplateId;
    if (datPath != nullptr) m_strDatPath = datPath;
    for (CsicCartridgeInfo& r : m_Records) r.Reset();
}

CsicIIStatusCheck::~CsicIIStatusCheck() {
    if (m_pChannel != nullptr && m_pChannel->Handle() >= 0) {
        m_pChannel->RyxReceiveCancel(m_pChannel->Handle());
        m_pChannel->EndBlockingThread(true);
        m_pChannel->CloseChannel();
    }
    m_pChannel.reset();
}

int32_t CsicIIStatusCheck::CheckComInkStatus(const wchar_t* printerName, int32_t mode, int32_t allowMissingRc,
                                             int32_t sendEx) {
    m_nResult = 0;
    m_strPrinter = printerName;
    m_nMode = mode;
    m_bAllowMissingRc = allowMissingRc;
    m_bSendEx = sendEx;
    m_nTestedCount = 0;
    if (m_bCreateWindow == 0) m_StatusCheck.m_bCreateWindow = 0;
    const int32_t status = m_StatusCheck.CheckPrnStatus(printerName, mode);
    if (status != 0) return m_nResult = status;
    return Run();
}

int32_t CsicIIStatusCheck::CheckComInkStatus(const wchar_t* printerName, uint32_t channelKind, uint16_t channelFlags,
                                             const uint8_t* reply, int32_t length) {
    m_nResult = 0;
    m_strPrinter = printerName;
    m_nMode = 0;
    m_bAllowMissingRc = 0;
    m_bSendEx = 0;
    m_nTestedCount = 0;
    const int32_t status = m_StatusCheck.CheckPrnStatus(channelKind, channelFlags, reply, length);
    if (status != 0) return m_nResult = status;
    return Run();
}

int32_t CsicIIStatusCheck::Run() {
    CStmTrace trace(L"CsicIIStatusCheck::CheckComInkStatus");
    if (m_strPrinter.IsEmpty()) return m_nResult = kCsicNoPrinterName;
    m_pChannel.reset(new (std::nothrow) CRyxCmdChnl(1, m_strPrinter, kRyxNetworkChannel));
    if (m_pChannel == nullptr) return m_nResult = kCsicNoChannelObject;
    if (!m_pChannel->Enabled()) {
        trace.Trace(L"Ryxapi disabled\n");
        return m_nResult = kCsicLibraryDisabled;
    }
    if (!m_pChannel->OnNetworkChannel()) {
        m_pChannel->SelectChannel(kLocalCommandKind, 3);
        const RYX_CHANNEL_ENTRY& entry = m_pChannel->SelectedEntry();
        if (!m_pChannel->Selected() || (entry.dwChannel & kLocalCommandKind) == 0 || (entry.wMode & 0x8000) != 0) {
            trace.Trace(L"No command channel\n");
            return m_nResult = kCsicChannelFailed;
        }
    }
    CRyxCmdChnl* channel = m_pChannel.get();
    // Busy only while an exchange is under way; its beginning and end count as progress.
    CsicWaitBound bound([this, channel] { return m_bCheckEnded == 0 && channel->InExchange(); },
                        [channel] { channel->RyxReceiveCancel(channel->Handle()); },
                        [this, channel] { return m_nProgress.load() + channel->ExchangeSteps(); });
    return RunExchange(trace);
}

const STM_CSIC_CHECK* CsicIIStatusCheck::FindNextCheckRow() const {
    const CPrinterDependTables* tables = Tables();
    if (tables == nullptr) return nullptr;
    for (const STM_CSIC_CHECK& row : tables->csicCheck) {
        if (row.nCartridgeBit == -1) break;
        if ((row.nCartridgeBit & m_nRemainingRc) != 0) return &row;
    }
    return nullptr;
}

const STM_CSIC_CHECK* CsicIIStatusCheck::RowOfCartridge(int32_t cartridge) const {
    const CPrinterDependTables* tables = Tables();
    if (tables == nullptr) return nullptr;
    for (const STM_CSIC_CHECK& row : tables->csicCheck) {
        if (row.nCartridgeBit == -1) break;
        if (row.nSlot == cartridge) return &row;
    }
    return nullptr;
}

bool CsicIIStatusCheck::QueueCartridge(const STM_CSIC_CHECK& row) {
    // Records and results are kept for the first 20 cartridges only.
    if (row.nSlot < 0 || row.nSlot >= kCsicCartridgeMax) return false;
    m_nCurrent = row.nSlot;
    m_pChannel->QueueTableCommand(static_cast<uint32_t>(InkCount()), row.nCartridgeIndex, InkCount());
    ++m_nSendCount;
    ++m_nProgress;
    return true;
}

HANDLE CsicIIStatusCheck::ChannelThread() const { return m_pChannel != nullptr ? m_pChannel->ThreadHandle() : nullptr; }

int CsicIIStatusCheck::OnInitDialog() {
    CStmTrace trace(L"CsicIIStatusCheck::OnInitDialog");
    m_bCheckEnded = 0;
    if (m_pChannel->OpenChannel() <= 0) {
        m_nResult = kCsicChannelFailed;
        return 0;
    }
    if (m_pChannel->OnNetworkChannel() && m_pChannel->CheckPrintServer() != 1) {
        trace.Trace(L"Print server type %d\n", m_pChannel->m_nPrintServerType);
        m_nResult = kCsicChannelFailed;
        return 0;
    }
    for (int i = 0; i < kCsicCartridgeMax; ++i) {
        m_nAnalysis[i] = 0;
        m_nLogoResult[i] = 0;
        m_Records[i].Reset();
    }
    if (!m_pChannel->StartBlockingThread(m_hWnd, &CsicStatusCheck::ResultCallback,
                                         static_cast<CsicCallbackTarget*>(this))) {
        m_nResult = kCsicCommandFailed;
        return 0;
    }
    kv::platform::SleepMs(800);
    if (m_bSendEx == 1) {
        trace.Trace(L"Send ex command\n");
        m_pChannel->QueueCsicReplacementReset();
        m_bExSent = 1;
        ++m_nProgress;
        return 1;
    }
    const int32_t allColor = GetRcAllColor();
    if (m_nMode == 1) {
        m_nRcValue = m_StatusCheck.Status() != nullptr ? m_StatusCheck.GetRcFlags() : -1;
        if (m_nRcValue == -1) {
            if (m_bAllowMissingRc == 0) {
                m_nResult = kCsicNoCartridgeToQuery;
                return 0;
            }
            m_nRcValue = 0;
        }
        m_nRemainingRc = m_nRcValue != 0 ? m_nRcValue : allColor;
    } else {
        m_nRcValue = 0;
        m_nRemainingRc = allColor;
    }
    const STM_CSIC_CHECK* row = FindNextCheckRow();
    if (row == nullptr || !QueueCartridge(*row)) {
        m_nResult = kCsicNoCartridgeToQuery;
        return 0;
    }
    m_nExchangeState = 1;
    return 1;
}

void CsicIIStatusCheck::OnResultCmdSendRev(WPARAM wParam, LPARAM lParam) {
    CStmTrace trace(L"CsicIIStatusCheck::OnResultCmdSendRev");
    ++m_nProgress;
    if (m_bCheckEnded != 0) {
        EndCheck();
        return;
    }
    const int32_t own = m_pChannel->Handle() < 0 ? 0 : m_pChannel->Handle();
    if (static_cast<int32_t>(wParam) != own) return;
    if (static_cast<int32_t>(lParam) <= 0) {
        trace.Trace(L"Reply length %d\n", static_cast<int>(lParam));
        m_nResult = kCsicCommandFailed;
        EndCheck();
        return;
    }
    if (m_nExchangeState == 1) {
        CMD_DATA data;
        int result = -1;
        if (m_pChannel->GetReply(data)) {
            if (StmTraceEnabled())
                trace.TraceHex(data.reply.data(), static_cast<int>(data.reply.size()), L"Cartridge reply:");
            result = CInkInfoDlg::AnalyzeInfomationData(data.reply.data(), static_cast<int32_t>(data.reply.size()),
                                                        m_Records, m_nCurrent);
            m_pChannel->RemoveReply();
        }
        m_nAnalysis[m_nCurrent] = result;
        if (m_pChannel->OnNetworkChannel() && m_pChannel->m_nPrintServerType == 1 && result == -1) {
            if (m_nSendCount >= 3) {
                m_nResult = kCsicNoReadableAnswer;
                EndCheck();
                return;
            }
            kv::platform::SleepMs(1500);
            const STM_CSIC_CHECK* same = RowOfCartridge(m_nCurrent);
            if (same == nullptr || !QueueCartridge(*same)) EndCheck();
            return;
        }
        m_nSendCount = 0;
        if (const STM_CSIC_CHECK* answered = RowOfCartridge(m_nCurrent)) m_nRemainingRc &= ~answered->nCartridgeBit;
        const STM_CSIC_CHECK* next = FindNextCheckRow();
        if (next != nullptr && m_nRemainingRc != 0 && QueueCartridge(*next)) return;
        m_nExchangeState = 2;
        CheckLOGOstringErr();
        EndCheck();
        return;
    }
    if (m_bExSent == 1) {
        CMD_DATA data;
        if (m_pChannel->GetReply(data)) {
            if (StmTraceEnabled()) trace.TraceHex(data.reply.data(), static_cast<int>(data.reply.size()), L"ex reply:");
            m_pChannel->RemoveReply();
        }
        EndCheck();
    }
}

void CsicIIStatusCheck::CheckLOGOstringErr() {
    CStmTrace trace(L"CsicIIStatusCheck::CheckLOGOstringErr");
    for (int32_t& r : m_nLogoResult) r = 0;
    const CPrinterDependTables* tables = Tables();
    const int32_t rc = m_nRcValue != 0 ? m_nRcValue : GetRcAllColor();
    const int32_t count = LimitedInkCount();
    for (int32_t i = 0; i < count; ++i) {
        if (m_nAnalysis[i] <= 0) continue;
        const bool rows = tables != nullptr && static_cast<size_t>(i) < tables->csicCheck.size() &&
                          tables->csicCheck[static_cast<size_t>(i)].nCartridgeBit != -1;
        if (rows && (tables->csicCheck[static_cast<size_t>(i)].nCartridgeBit & rc) != 0) {
            ++m_nTestedCount;
            const CsicCartridgeInfo& r = m_Records[i];
            m_nLogoResult[i] = r.byFormatVersion == 0 ? 0 : (CsicIsGenuineLogo(r.strLogo) ? 0 : 1);
        }
        trace.Trace(L"*** Bit %d   ink : %s\n", i, m_nLogoResult[i] == 1 ? L"Error ***" : L"Ok    ***");
    }
}

void CsicIIStatusCheck::EndCheck() {
    m_bCheckEnded = 1;
    ++m_nProgress;
    if (m_pChannel != nullptr) m_pChannel->EndBlockingThread(OtherThan(m_pChannel->ThreadHandle()));
    if (m_hWnd != nullptr && IsWindow(m_hWnd)) EndRun(1);
}

INT_PTR CsicIIStatusCheck::DialogProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        if (OnInitDialog() == 0) EndCheck();
        return 1;
    case WM_STM_CMD_REPLY:
        OnResultCmdSendRev(wParam, lParam);
        return 1;
    case WM_CSIC_CHANNEL_ERROR:
        m_nResult = kCsicChannelFailed;
        EndCheck();
        return 1;
    case WM_CSIC_STATUS:
        return 1;
    default:
        return 0;
    }
}

int32_t CsicIIStatusCheck::OnChannelCallback(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_STM_CMD_REPLY) return 0;
    OnResultCmdSendRev(wParam, lParam);
    return 1;
}

void CsicIIStatusCheck::GetLogoResult(int32_t* results) const {
    if (results == nullptr) return;
    for (int i = 0; i < kCsicCartridgeMax; ++i) results[i] = m_nLogoResult[i];
}

int CsicIIStatusCheck::GetCartridgeRecords(CsicCartridgeInfo* records, int32_t count) const {
    if (records == nullptr || count != InkCount()) return 0;
    for (int32_t i = 0; i < LimitedInkCount(); ++i) records[i] = m_Records[i];
    return 1;
}

CStmString CsicIIStatusCheck::GetCartridgeName(const CsicCartridgeInfo& record) const {
    for (const wchar_t* family : {L"BLACK%02d", L"COLOR%02d"}) {
        for (int n = 0; n < 100; ++n) {
            wchar_t key[16];
            std::swprintf(key, 16, family, n);
            int32_t code1 = 0, code2 = 0;
            CStmString name;
            if (CInkInfoDlg::GetInfoFileCSICData(m_strDatPath, key, &code1, &code2, &name) == 0) break;
            const bool anyCode2 = record.byFormatVersion != 1 && record.byFormatVersion != 2;
            if (code1 != record.wCode1 || (!anyCode2 && code2 != record.wCode2)) continue;
            if (!name.IsEmpty()) return name;
            break;  // the first match has no name: the other family is searched
        }
    }
    return CStmString();
}
