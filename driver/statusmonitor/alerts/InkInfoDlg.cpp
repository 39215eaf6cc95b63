#include "driver/statusmonitor/alerts/InkInfoDlg.h"

#include "driver/statusmonitor/alerts/CsicGenuine.h"
#include "driver/statusmonitor/alerts/CsicLogo.h"
#include "driver/statusmonitor/alerts/CsicStatusCheck.h"
#include "driver/statusmonitor/interface/PrinterDependInfoManager.h"
#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/utilities/StmTrace.h"

#include <process.h>

#include <cwchar>
#include <string>

namespace {

constexpr uint32_t kLocalCommandKind = 0x10000005;
constexpr int kUsageInkInfo = 20;
constexpr UINT kBlackColourText = 30780;
constexpr UINT kColourText = 30800;
constexpr int kColumnA = 0, kColumnB = 1, kColumnC = 2, kColumnD = 3;

const InkInfoRow kRows[kInkInfoPositions] = {
    {30615, 30616, 30618, 30619, 420}, {30620, 30621, 30623, 30624, 421}, {30625, 30626, 30628, 30629, 422},
    {30630, 30631, 30633, 30634, 423}, {30635, 30636, 30638, 30639, 424}, {30640, 30641, 30643, 30644, 425},
    {30850, 30851, 30853, 30854, 426}, {30855, 30856, 30858, 30859, 427}, {30860, 30861, 30863, 30864, 428},
    {30865, 30866, 30868, 30869, 429}, {30870, 30871, 30873, 30874, 430},
};

bool WhiteControl(int id) {
    return (id >= 30610 && id <= 30644) || (id >= 30850 && id <= 30874) || (id >= 30910 && id <= 30914) ||
           (id >= 420 && id <= 430);
}

}  // namespace

const InkInfoRow& InkInfoControls(int position) {
    return kRows[position < 0 || position >= kInkInfoPositions ? 0 : position];
}

int InkInfoIconOf(uint16_t code) {
    switch (code) {
    case 1: case 11: case 0x1101: case 0xB101: case 0x1140: return 779;
    case 10: case 0xA140: return 780;
    case 3: case 0x3202: return 781;
    case 4: case 0x4304: return 782;
    case 6: case 0x6210: return 783;
    case 7: case 0x7320: return 784;
    case 5: case 0x5408: return 785;
    case 9: return 786;
    case 12: return 787;
    case 13: return 788;
    case 14: return 789;
    case 15: return 790;
    case 16: return 791;
    case 17: return 792;
    default: return 0;
    }
}

CInkInfoDlg::CInkInfoDlg() { m_nTemplateId = kInkInfoTemplateId; }

CInkInfoDlg::~CInkInfoDlg() { EndWorkerAndChannel(); }

// The worker first (it may still be making the channel), then the channel.
void CInkInfoDlg::EndWorkerAndChannel() {
    if (m_hWorker) {
        m_bStop = 1;
        // The worker ends after its first query; a text it sends to a control meanwhile is handled.
        const HANDLE worker = m_hWorker.get();
        for (;;) {
            const DWORD waited = MsgWaitForMultipleObjects(1, &worker, FALSE, INFINITE, QS_SENDMESSAGE);
            if (waited != WAIT_OBJECT_0 + 1) break;
            MSG msg;
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
        m_hWorker.reset();
    }
    CloseChannel();
}

int32_t CInkInfoDlg::InkCount() const { return CsicInkCount(); }

HMODULE CInkInfoDlg::Module() const {
    const CTellvaneApp& app = TellvaneApp();
    return app.m_hResource != nullptr ? app.m_hResource : app.m_hInstance;
}

INT_PTR CInkInfoDlg::DoModal(const wchar_t* datPath, const wchar_t* printerName, const uint16_t* codes, int32_t logoFlags) {
    m_nLogoFlags = logoFlags;
    return DoModal(datPath, printerName, codes);
}

INT_PTR CInkInfoDlg::DoModal(const wchar_t* datPath, const wchar_t* printerName, const uint16_t* codes) {
    m_strDatPath = datPath != nullptr ? datPath : L"";
    m_strPrinter = printerName != nullptr ? printerName : L"";
    m_pCodes = codes;
    m_pChannel.reset();
    m_nQueryState = 0;
    m_nCurrent = 0;
    m_bIconsSet = 0;
    m_bCodeReplyPending = 0;
    m_bCloseRequested = 0;
    m_bStop = 0;
    for (CStmString& code : m_strCode) code.Empty();
    for (CsicCartridgeInfo& record : m_Records) record.Reset();
    m_bRunning = true;
    const INT_PTR result = CStmDialog::DoModal();
    EndWorkerAndChannel();
    m_bRunning = false;
    m_hWnd = nullptr;
    return result;
}

BOOL CInkInfoDlg::ShowWindow(int command) {
    if (m_hWnd == nullptr || !IsWindow(m_hWnd)) return FALSE;
    if (command == SW_SHOW) {
        m_bCloseRequested = 0;
        m_bStop = 0;
    }
    return ::ShowWindow(m_hWnd, command);
}

void CInkInfoDlg::BindControls(HWND hwnd, WPARAM, LPARAM) {
    const int32_t positions = InkCount() < kInkInfoPositions ? InkCount() : kInkInfoPositions;
    for (int32_t i = 0; i < positions; ++i) {
        m_hColumn[kColumnA][i] = GetDlgItem(hwnd, kRows[i].a);
        m_hColumn[kColumnB][i] = GetDlgItem(hwnd, kRows[i].b);
        m_hColumn[kColumnC][i] = GetDlgItem(hwnd, kRows[i].c);
        m_hColumn[kColumnD][i] = GetDlgItem(hwnd, kRows[i].d);
    }
}

void CInkInfoDlg::SetText(int column, int32_t cartridge, const wchar_t* text) {
    if (cartridge < 0 || cartridge >= kInkInfoPositions) return;  // no controls past position 10
    if (m_hColumn[column][cartridge] != nullptr) SetWindowTextW(m_hColumn[column][cartridge], text);
}

CStmString CInkInfoDlg::Text(int column, int32_t cartridge) const {
    CStmString text;
    if (cartridge >= 0 && cartridge < kInkInfoPositions && m_hColumn[column][cartridge] != nullptr)
        GetWindowTextString(m_hColumn[column][cartridge], text);
    return text;
}

BOOL CInkInfoDlg::OnInitDialog() {
    const int32_t positions = InkCount() < kInkInfoPositions ? InkCount() : kInkInfoPositions;
    for (int32_t i = 0; i < positions; ++i)
        for (int column = 0; column < 4; ++column) {
            SetText(column, i, L"");
            if (m_hColumn[column][i] != nullptr) ::ShowWindow(m_hColumn[column][i], SW_SHOW);
        }
    ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
    SetInkIcon(m_pCodes);
    m_hWorker.reset(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, CsicCartridgeInfoThread, this, 0, nullptr)));
    TellvaneApp().m_StmLog.Increment(1, kUsageInkInfo, TellvaneApp().m_BaseInfo.PrinterName());
    return TRUE;
}

unsigned __stdcall CInkInfoDlg::CsicCartridgeInfoThread(void* self) {
    static_cast<CInkInfoDlg*>(self)->CsicCartridgeInfoMain();
    return 0;
}

bool CInkInfoDlg::OpenAndStart() {
    CStmTrace trace(L"CInkInfoDlg::CsicCartridgeInfoMain");
    if (m_pChannel->OnNetworkChannel()) {
        const int32_t opened = m_pChannel->OpenChannel();
        if (opened <= 0 || m_pChannel->CheckPrintServer() != 1) {
            trace.Trace(L"Error : Channel Open : iRet=%d\n", static_cast<int>(opened));
            return false;
        }
    } else {
        m_pChannel->SelectChannel(kLocalCommandKind, 3);
        if (!m_pChannel->Selected() || m_pChannel->OpenChannel() <= 0) return false;
    }
    if (m_bStop != 0) return false;
    // The logo flags of the status, for models from model year 12 on that were given none.
    if (TellvaneApp().m_nModelYear >= 12 && m_nLogoFlags == -1) {
        CsicStatusCheck status;
        status.m_bCreateWindow = 0;
        if (status.CheckPrnStatus(m_strPrinter, 0) == 0) m_nLogoFlags = status.GetCartridgeLogoFlags();
    }
    if (m_bStop != 0) return false;
    return m_pChannel->StartBlockingThread(m_hWnd, nullptr, nullptr);
}

void CInkInfoDlg::CsicCartridgeInfoMain() {
    m_pChannel = std::make_unique<CRyxCmdChnl>(1, m_strPrinter, kRyxNetworkChannel);
    if (m_bStop != 0) return;
    if (m_pChannel->Enabled() && OpenAndStart()) {
        if (m_bStop != 0) return;
        SendFirstQuery();
        return;
    }
    if (m_bStop != 0) return;
    DispData(-1);
}

void CInkInfoDlg::SendFirstQuery() {
    if (TellvaneApp().m_nCsicKind == 1) {
        m_bCodeReplyPending = 1;
        m_pChannel->GetCsicCartridgeInfoIA00();
        return;
    }
    m_nQueryState = 1;
    m_pChannel->QueueTableCommand(static_cast<uint32_t>(InkCount()), m_nCurrent, InkCount());
}

void CInkInfoDlg::NextCartridge() {
    ++m_nCurrent;
    if (m_nCurrent < InkCount()) {
        m_nQueryState = 1;
        m_pChannel->QueueTableCommand(static_cast<uint32_t>(InkCount()), m_nCurrent, InkCount());
        return;
    }
    m_nQueryState = 2;
    if (m_bCloseRequested != 0) OnClose();
}

void CInkInfoDlg::OnRyxSendRev(WPARAM wParam, LPARAM lParam) {
    CStmTrace trace(L"CInkInfoDlg::OnRyxSendRev");
    if (m_pChannel == nullptr) return;
    const int32_t own = m_pChannel->Handle() < 0 ? 0 : m_pChannel->Handle();
    if (static_cast<int32_t>(wParam) != own) return;
    const int32_t length = static_cast<int32_t>(lParam);
    if (m_bCodeReplyPending != 0) {
        m_bCodeReplyPending = 0;
        for (CStmString& code : m_strCode) code = L" ";
        CMD_DATA data;
        const bool got = m_pChannel->GetReply(data);
        m_pChannel->RemoveReply();
        if (got && length > 0) SetTcode(data.reply);
        m_nQueryState = 1;
        m_pChannel->QueueTableCommand(static_cast<uint32_t>(InkCount()), m_nCurrent, InkCount());
        return;
    }
    if (m_nCurrent >= InkCount()) {
        m_nQueryState = 2;
        if (m_bCloseRequested != 0) OnClose();
        return;
    }
    if (m_nQueryState != 1) return;
    CMD_DATA data;
    const bool got = m_pChannel->GetReply(data);
    m_pChannel->RemoveReply();
    if (!got || length <= 0) {
        DispData(0);
    } else {
        m_nQueryState = 2;
        const int parsed = AnalyzeInfomationData(data.reply.data(), static_cast<int32_t>(data.reply.size()), m_Records,
                                                 m_nCurrent);
        DispData(parsed == 1 ? 1 : 0);
    }
    NextCartridge();
}

void CInkInfoDlg::SetTcode(const std::vector<uint8_t>& reply) {
    std::string items[kCsicCartridgeMax];
    if (!CsicSplitCodeList(reply.data(), reply.size(), InkCount(), items)) return;
    for (int32_t i = 0; i < InkCount(); ++i) m_strCode[i] = CStmString(items[i].c_str());
}

int CInkInfoDlg::SetInkIcon(const uint16_t* codes) {
    if (m_bIconsSet == 1) return 1;
    if (codes == nullptr) {
        m_bIconsSet = 0;
        return 0;
    }
    const HMODULE module = Module();
    if (module == nullptr) {
        m_bIconsSet = 1;
        return 0;
    }
    const int32_t positions = InkCount() < kInkInfoPositions ? InkCount() : kInkInfoPositions;
    for (int32_t i = 0; i < positions; ++i) {
        const int id = InkInfoIconOf(codes[i]);
        if (id == 0 || m_hWnd == nullptr) continue;
        HICON icon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
        if (icon != nullptr) PostMessageW(GetDlgItem(m_hWnd, kRows[i].icon), STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    }
    m_bIconsSet = 1;
    return 1;
}

void CInkInfoDlg::DispData(int mode) {
    CStmString na;
    na.LoadString(kInkInfoNotAvailable, Module());
    if (mode == -1) {
        for (int32_t i = 0; i < InkCount(); ++i)
            for (int column = 0; column < 4; ++column) SetText(column, i, na);
        return;
    }
    const int32_t i = m_nCurrent;
    if (mode == 0) {
        SetText(kColumnA, i, na);
        SetText(kColumnB, i, L"");
        SetText(kColumnC, i, na);
        SetText(kColumnD, i, na);
        return;
    }
    if (m_nQueryState != 2 || i < 0 || i >= kCsicCartridgeMax) return;
    const CsicCartridgeInfo& r = m_Records[i];
    const bool codeMode = TellvaneApp().m_nCsicKind == 1;
    for (int pass = 0; pass < 2; ++pass) {
        const wchar_t* prefix = pass == 0 ? L"BLACK%02d" : L"COLOR%02d";
        const UINT colourBase = pass == 0 ? kBlackColourText : kColourText;
        for (int n = 0; n < 100; ++n) {
            wchar_t key[16];
            std::swprintf(key, 16, prefix, n);
            int32_t code1 = 0, code2 = 0;
            CStmString name;
            if (GetInfoFileCSICData(m_strDatPath, key, &code1, &code2, &name) == 0) break;
            if (code1 != r.wCode1) continue;
            if (codeMode) {
                SetText(kColumnB, i, m_strCode[i]);
            } else {
                if (code2 != r.wCode2) continue;
                SetText(kColumnB, i, name);
            }
            CStmString colour;
            colour.LoadString(colourBase + static_cast<UINT>(n), Module());
            SetText(kColumnC, i, colour);
            break;
        }
    }
    if (r.byProductYear != 0xFF) {
        CStmString format, date;
        format.LoadString(kInkInfoDate, Module());
        date.Format(format.c_str(), r.byProductYear % 100, r.byProductMonth % 100);
        SetText(kColumnA, i, date);
    } else {
        SetText(kColumnA, i, L"");
    }
    CStmString genuine;
    genuine.LoadString(kInkInfoGenuine, Module());
    if (m_nLogoFlags == -1) {
        SetText(kColumnD, i, r.strLogo.IsEmpty() ? L"" : (CsicIsGenuineLogo(r.strLogo) ? genuine.c_str() : r.strLogo.c_str()));
    } else {
        int32_t results[kCsicCartridgeMax] = {};
        CsicWrDlg::CheckLOGOflagErr(static_cast<uint32_t>(m_nLogoFlags), static_cast<uint32_t>(GetRcAllColor()), results);
        if (!Text(kColumnC, i).IsEmpty())
            SetText(kColumnD, i, results[i] == 1 ? r.strLogo.c_str() : genuine.c_str());
        else
            SetText(kColumnD, i, na);
    }
    if (r.wCode1 == 0xFFFF || (codeMode && m_strCode[i].IsEmpty()))
        SetText(kColumnB, i, L"");
    else if (Text(kColumnB, i).IsEmpty())
        SetText(kColumnB, i, na);
    if (Text(kColumnC, i).IsEmpty()) SetText(kColumnC, i, na);
    if (Text(kColumnA, i).IsEmpty()) SetText(kColumnA, i, na);
}

void CInkInfoDlg::CloseChannel() {
    if (m_pChannel == nullptr) return;
    m_pChannel->EndBlockingThread(true);
    if (m_pChannel->Handle() >= 0) {
        m_pChannel->RyxReceiveCancel(m_pChannel->Handle());
        m_pChannel->CloseChannel();
    }
    m_pChannel.reset();
}

void CInkInfoDlg::OnClose() {
    CStmTrace trace(L"CInkInfoDlg::OnClose");
    m_bCloseRequested = 1;
    ::ShowWindow(m_hWnd, SW_HIDE);
    trace.Trace(L"query state %d, code reply pending %d\n", static_cast<int>(m_nQueryState), static_cast<int>(m_bCodeReplyPending));
    if (m_nQueryState == 1 || m_bCodeReplyPending != 0) return;
    m_bStop = 1;
    // Waits for the worker in steps of 500 ms; texts the worker sets to the dialog's controls
    // are handled meanwhile, so that it never waits on this thread.
    while (m_hWorker && m_bStop != 0) {
        const HANDLE worker = m_hWorker.get();
        const DWORD waited = MsgWaitForMultipleObjects(1, &worker, FALSE, 500, QS_SENDMESSAGE);
        if (waited == WAIT_OBJECT_0) {
            m_hWorker.reset();
        } else if (waited == WAIT_OBJECT_0 + 1) {
            MSG msg;
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
    }
    if (m_bStop == 0) return;  // shown again meanwhile: the channel is kept
    CloseChannel();
    m_bCodeReplyPending = 0;
    m_nQueryState = 0;
    if (m_bStop != 0 && m_bCloseRequested != 0) ::EndDialog(m_hWnd, 2);
}

INT_PTR CInkInfoDlg::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog();
    case WM_COMMAND:
        if (LOWORD(wParam) != IDCANCEL) return FALSE;
        OnClose();
        return TRUE;
    case WM_CLOSE:
        OnClose();
        return TRUE;
    case WM_CTLCOLORDLG:
        if (GetDlgItem(hwnd, 30614) != nullptr && reinterpret_cast<HWND>(lParam) == hwnd)
            return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
        return 0;
    case WM_CTLCOLORSTATIC:
        if (GetDlgItem(hwnd, 30614) != nullptr && WhiteControl(GetDlgCtrlID(reinterpret_cast<HWND>(lParam))))
            return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
        return 0;
    case WM_STM_CMD_REPLY:
        OnRyxSendRev(wParam, lParam);
        return TRUE;
    default:
        return FALSE;
    }
}
