/*
 * Shows an alert for printer event 22206 and sends the operator's button choice back through the
 * SDK. OnInitDialog loads the event's texts, FillTexts places them and the ink names by the layout
 * number fixed in the constructor, and OnPaint draws the icon picked during initialisation. The
 * owner window is disabled when the alert opens; Answer and OnDestroy both enable it again, so it
 * gets its input back whether the alert is answered or just destroyed. Printer, language and
 * parameters have to be set before the window is created.
 */
#include "station/maintenance/InkAlertDialog.h"

#include "platform/system_state.h"
#include "common/ZULLog.h"
#include "common/ZULStationUtil.h"
#include "station/sdk/AshgroveApi.h"

#include <string>
#include <vector>

namespace {

constexpr uint32_t kInkEvent = 22206;
constexpr int kMaxInks = 6;
constexpr uint32_t kInkNames = 7;  // keys "0" to "6" of "MACRO_INK"

CString Lines(const std::wstring& text)
{
    // The texts mark a line break with two characters, a backslash and an n; Windows text controls
    // break on CR LF instead.
    CString out(text);
    out.Replace(L"\\n", L"\r\n");
    return out;
}

CString Join(const std::vector<std::wstring>& names)
{
    CString out;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i) out += L"\r\n";
        out += names[i].c_str();
    }
    return out;
}

}  // namespace

int InkAlertLayout(int subsidiary)
{
    if (subsidiary == 4 || subsidiary == 5) return 2;
    if (subsidiary == 11) return 1;
    return 0;
}

IMPLEMENT_DYNAMIC(CInkAlertDialog, CZULBaseDlg)

BEGIN_MESSAGE_MAP(CInkAlertDialog, CZULBaseDlg)
    ON_WM_PAINT()
    ON_BN_CLICKED(1001, &CInkAlertDialog::OnBnClickedButton1)
    ON_BN_CLICKED(1003, &CInkAlertDialog::OnBnClickedButton2)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CInkAlertDialog::CInkAlertDialog() : CZULBaseDlg(181)
{
    m_nLayout = InkAlertLayout(ZULGetLocalSubsidiary(static_cast<int>(kv::platform::UserGeoId(GEOCLASS_NATION))));
}

CInkAlertDialog::~CInkAlertDialog()
{
    // Answer only hides the window, so it can still exist here. Destroying it while the object is
    // still a CInkAlertDialog lets the message map reach OnDestroy.
    if (GetSafeHwnd()) DestroyWindow();
}

void CInkAlertDialog::SetPrinterInfo(const CString& queueName, const CString& serialNo)
{
    m_strQueueName = queueName;
    m_strSerialNo = serialNo;
}

BOOL CInkAlertDialog::OnInitDialog()
{
    CZULBaseDlg::OnInitDialog();
    CString caption;
    caption.Format(L"%s (%s)", static_cast<LPCWSTR>(m_strQueueName), static_cast<LPCWSTR>(m_strSerialNo));
    SetWindowText(caption);
    m_errorTable.SetLCID(static_cast<uint32_t>(m_nLCID));
    if (m_errorTable.GetErrorInfo(kInkEvent, ZULErrorField_All, &m_entry) == 1) {
        SetDlgItemText(1001, m_entry.ButtonString[0].c_str());
        SetDlgItemText(1003, m_entry.ButtonString[1].c_str());
        FillTexts();
    }
    m_hIcon = ::LoadIconW(nullptr, m_nLayout == 2 ? IDI_INFORMATION : IDI_WARNING);
    if (CWnd* place = GetDlgItem(1284)) {
        CRect rect;
        place->GetWindowRect(&rect);
        ScreenToClient(&rect);
        InvalidateRect(&rect);
    }
    // Nothing disables the owner of a modeless dialog automatically, as DoModal would, so it is
    // done by hand.
    m_hOwner = ::GetWindow(m_hWnd, GW_OWNER);
    if (m_hOwner) ::EnableWindow(m_hOwner, FALSE);
    return TRUE;
}

void CInkAlertDialog::FillTexts()
{
    const CString first = Lines(m_entry.Message1), second = Lines(m_entry.Message2), third = Lines(m_entry.Message3);
    std::wstring names[kInkNames];
    m_errorTable.GetInkNames(names);
    // The inks concerned: at most six values, up to the first 0; a value outside the seven
    // names is not shown.
    std::vector<std::wstring> inks;
    // The values 3, 9, 5, 0, 2 list names 3 and 5: 9 is out of range and the 0 ends the scan
    // before 2. A null pointer gives an empty list.
    for (int i = 0; m_pParameter && i < kMaxInks && m_pParameter[i] != 0; ++i) {
        if (m_pParameter[i] < kInkNames) inks.push_back(names[m_pParameter[i]]);
    }
    SetDlgItemText(1285, first);
    if (m_nLayout == 1) {
        std::vector<std::wstring> left, right;
        // Inks alternate between the columns: three inks put the first and third left, the second
        // right.
        for (size_t i = 0; i < inks.size(); ++i) (i % 2 == 0 ? left : right).push_back(inks[i]);
        SetDlgItemText(1286, second);
        SetDlgItemText(1287, third);
        SetDlgItemText(1288, Join(left));
        SetDlgItemText(1289, Join(right));
    } else {
        SetDlgItemText(1286, Join(inks));
        SetDlgItemText(1287, second);
        SetDlgItemText(1288, L"");
        SetDlgItemText(1289, L"");
    }
}

void CInkAlertDialog::OnPaint()
{
    // Constructed before the icon test because CPaintDC validates the update region; without it
    // Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    if (!m_hIcon) return;
    if (CWnd* place = GetDlgItem(1284)) {
        CRect rect;
        place->GetWindowRect(&rect);
        ScreenToClient(&rect);
        ::DrawIcon(dc.GetSafeHdc(), rect.left, rect.top, m_hIcon);
    }
}

void CInkAlertDialog::Answer(int button)
{
    // A failed reset is only logged; the alert still closes and frees its owner.
    if (const int r = QRM_ResetEventEx(SdkHandle(m_hPrinter), static_cast<int32_t>(kInkEvent), button)) {
        ZUL_LOG(3, "Error : QRM_ResetEventEx %d Button=%d", r, button);
    }
    // Ending hides the alert and gives the input back to its owner; the window stays until the
    // event is reported gone.
    if (m_hOwner) ::EnableWindow(m_hOwner, TRUE);
    ShowWindow(SW_HIDE);
    EndDialog(IDOK);
}

void CInkAlertDialog::OnDestroy()
{
    if (m_hOwner) ::EnableWindow(m_hOwner, TRUE);
    m_hOwner = nullptr;
    CZULBaseDlg::OnDestroy();
}
