#include "station/printmanager/window/InkInfoDlg.h"

#include "common/ZULLog.h"
#include "station/printmanager/status/StatusRules.h"

#include <cstring>
#include <system_error>

namespace {

// Controls of the four texts of a slot.
int TextControl(int row, int slot)
{
    static const int kDates[6] = {1056, 1058, 1059, 1060, 1061, 1062};
    if (row == 3) return kDates[slot];
    return IDC_INK_MAKER1 + row * 6 + slot;
}

std::wstring LoadText(UINT id)
{
    CString text;
    text.LoadString(id);
    return std::wstring(static_cast<LPCWSTR>(text));
}

}  // namespace

BEGIN_MESSAGE_MAP(CInkInfoDlg, CDialogEx)
    ON_MESSAGE(WM_INKINFO_UPDATE, &CInkInfoDlg::OnUpdate)
END_MESSAGE_MAP()

CInkInfoDlg::CInkInfoDlg(IPrintManagerSdk& sdk) : CDialogEx(IDD_GARROWAY_INKINFO), m_sdk(sdk) {}

CInkInfoDlg::~CInkInfoDlg()
{
    StopWorker();
    if (GetSafeHwnd()) DestroyWindow();
}

BOOL CInkInfoDlg::CreateDlg(const std::wstring& printerName, void* sdkPrinter, int dateOrder)
{
    m_strPrinterName = printerName;
    m_hSdkPrinter = sdkPrinter;
    m_nDateOrder = dateOrder;
    const BOOL created = Create(IDD_GARROWAY_INKINFO, nullptr);
    if (!created)
        ZUL_LOG_W(1, L"CreateDlog (%d) [%s]", static_cast<int>(::GetLastError()), m_strPrinterName.c_str());
    return created;
}

void CInkInfoDlg::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    std::lock_guard<std::mutex> lock(m_textLock);
    for (int row = 0; row < 4; ++row)
        for (int slot = 0; slot < 6; ++slot) SetDlgItemText(TextControl(row, slot), m_texts[row][slot].c_str());
}

bool CInkInfoDlg::StopAsked()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_bStop != 0;
}

void CInkInfoDlg::StopWorker()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_bStop = 1;
    }
    if (m_worker.joinable()) m_worker.join();
}

void CInkInfoDlg::WaitForWorker()
{
    if (m_worker.joinable()) m_worker.join();
}

void CInkInfoDlg::DispWindow()
{
    if (m_bShown) {
        SetForegroundWindow();
        return;
    }
    StopWorker();
    {
        std::lock_guard<std::mutex> lock(m_textLock);
        for (auto& row : m_texts)
            for (auto& text : row) text.clear();
    }
    UpdateData(FALSE);
    ShowWindow(SW_SHOW);
    SetForegroundWindow();
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_bStop = 0;
    }
    ZUL_LOG(5, "Run GetInkInfoThreadProc");
    try {
        m_worker = std::thread([this] { GetInkInfoThreadProc(this); });
    } catch (const std::system_error& e) {
        ZUL_LOG_W(1, L"GetInkInfoThreadProc create error. (%d) [%s]", e.code().value(), m_strPrinterName.c_str());
    }
    m_bShown = 1;
}

void CInkInfoDlg::Hide()
{
    m_bShown = 0;
    if (GetSafeHwnd()) ShowWindow(SW_HIDE);
}

void CInkInfoDlg::OnOK() { OnCancel(); }

void CInkInfoDlg::OnCancel()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_bStop = 1;
    }
    Hide();
}

LRESULT CInkInfoDlg::OnUpdate(WPARAM, LPARAM)
{
    UpdateData(FALSE);
    return 0;
}

UINT CInkInfoDlg::GetInkInfoThreadProc(CInkInfoDlg* dialog)
{
    ZUL_LOG(5, "IN");
    if (dialog == nullptr) return 1;
    dialog->ReadCartridges();
    ZUL_LOG(5, "OUT");
    return 0;
}

void CInkInfoDlg::ReadCartridges()
{
    uint8_t codes[256] = {};
    const int codeResult = m_sdk.GetPrinterInformation(m_hSdkPrinter, QRM_INFO_ID_CSICTCODE, codes);
    const std::wstring unknown = LoadText(IDS_INK_UNKNOWN);
    const std::wstring genuine = LoadText(IDS_INK_GENUINE);
    for (int slot = 0; slot < 6; ++slot) {
        if (StopAsked()) return;
        uint8_t record[280] = {};
        record[0] = static_cast<uint8_t>(slot);
        const int result = m_sdk.GetPrinterInformation(m_hSdkPrinter, QRM_INFO_ID_CSICINFO, record);
        const garroway::CartridgeTexts texts = garroway::ReadCartridgeTexts(
            record, result == 0, LoadText(IDS_INK_YELLOW + static_cast<UINT>(slot)), m_nDateOrder, unknown, genuine);
        {
            std::lock_guard<std::mutex> lock(m_textLock);
            m_texts[0][slot] = texts.manufacturer;
            m_texts[1][slot] = texts.inkType;
            m_texts[3][slot] = texts.productionDate;
            m_texts[2][slot] = codeResult != 0 ? unknown : garroway::CartridgeCode(codes, slot);
        }
        if (const HWND hwnd = GetSafeHwnd()) ::PostMessageW(hwnd, WM_INKINFO_UPDATE, 0, 0);
    }
}
