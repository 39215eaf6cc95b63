#include "station/maintenance/PaperSettingDlg.h"

#include "common/ZULLog.h"
#include "common/ZULPrintMode.h"
#include "station/machinecontrol/controller/MachineCtrlIF.h"
#include "station/machinecontrol/requests/MCRecords.h"
#include "station/maintenance/MainteUtil.h"
#include "station/maintenance/PaperDisplay.h"
#include "station/maintenance/WrenmoorApp.h"
#include "station/sdk/AshgroveApi.h"
#include "station/sdk/QRMErrors.h"

#include <cstring>
#include <optional>

namespace {

// What the localisation check shows when the printer cannot be read.
constexpr QRMPaperInfo kLocalizeCheckPaper{700, 65, 152};
constexpr int32_t kNoPaperLoaded = -20;

CString LoadText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CPaperSettingDlg, CZULBaseDlg)
    ON_BN_CLICKED(1085, &CPaperSettingDlg::OnBnClickedButtonPapersetting)
    ON_CBN_SELCHANGE(1034, &CPaperSettingDlg::OnCbnSelchangePaperType)
    ON_BN_CLICKED(1204, &CPaperSettingDlg::OnBnClickedBack)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CPaperSettingDlg::~CPaperSettingDlg() { ReleaseMachine(); }

void CPaperSettingDlg::ReleaseMachine()
{
    if (m_pMachine) MC_DeleteInstance(m_pMachine);
    m_pMachine = nullptr;
}

void CPaperSettingDlg::OnDestroy()
{
    CZULBaseDlg::OnDestroy();
    ReleaseMachine();
}

void CPaperSettingDlg::Show(UINT textId) { ShowMessageBox(this, textId, 183, MB_OK); }

void CPaperSettingDlg::DoDataExchange(CDataExchange* dx)
{
    CZULBaseDlg::DoDataExchange(dx);
    DDX_Control(dx, 1034, m_cmbPaperType);
    DDX_Control(dx, 1045, m_spin);
    DDX_CBIndex(dx, 1034, m_nPaperType);
    DDX_Text(dx, 1122, m_strWidth);
    DDX_Text(dx, 1123, m_strWidthUnit);
    DDX_Text(dx, 1036, m_strRemain);
    DDX_Text(dx, 1124, m_strLengthUnit);
    DDX_Text(dx, 1125, m_strRange);
}

void CPaperSettingDlg::SetPaperDisplay(int32_t widthMm, int32_t remainCm, int32_t maxMetres)
{
    const PaperDisplay display = MakePaperDisplay(m_nMeasureUnit == 1 ? 1 : 0, widthMm, remainCm, maxMetres);
    m_strWidth = display.WidthText.c_str();
    m_strWidthUnit = LoadText(display.WidthUnitId);
    m_strLengthUnit = LoadText(display.LengthUnitId);
    m_nMaxLength = display.MaxLength;
    m_strRemain.Format(L"%d", static_cast<int>(display.Remaining));
    m_strRange.Format(LoadText(184), static_cast<int>(display.MaxLength), static_cast<LPCWSTR>(m_strLengthUnit));
    if (m_spin.GetSafeHwnd()) m_spin.SetRange32(0, display.MaxLength);
}

BOOL CPaperSettingDlg::OnInitDialog()
{
    CZULBaseDlg::OnInitDialog();
    const int localizeCheck = GetIniFlag(L"localizecheck", 0);
    if (m_hPrinter == 0 && localizeCheck == 0) {
        Show(400);
        ZUL_LOG(3, "Error : NoHandle");
        Close();
        return TRUE;
    }
    std::optional<CWaitCursor> wait;
    wait.emplace();
    QRMPaperInfo paper{};
    const int read = QRM_GetPrinterInformation(SdkHandle(m_hPrinter), QRM_INFO_ID_PAPER, &paper);
    if (read != 0 && localizeCheck != 0) {
        paper = kLocalizeCheckPaper;
    } else if (read != 0 || paper.PaperWidth == 0) {
        wait.reset();
        ZUL_LOG(3, "Error : %d : Width=%d", read, static_cast<int>(paper.PaperWidth));
        Show(read == QRMERROR_OFFLINE ? 400 : 516);
        Close();
        return TRUE;
    }
    std::vector<YotItem> items;
    if (!GetYotItemList(m_strQueueName, m_nLCID, items)) {
        wait.reset();
        ZUL_LOG(3, "Error : InitCombobox");
        Show(516);
        Close();
        return TRUE;
    }
    m_nPaperType = -1;
    for (const YotItem& item : items) {
        const int entry = m_cmbPaperType.AddString(item.Text.c_str());
        if (entry < 0) continue;
        m_cmbPaperType.SetItemData(entry, static_cast<DWORD_PTR>(static_cast<uint32_t>(item.Id)));
        if (static_cast<int32_t>(item.Id) == paper.PaperType) m_nPaperType = entry;
    }
    int32_t maxLength = 0;
    if (!GetPaperMaxLength(paper.PaperType, paper.PaperWidth, &maxLength)) maxLength = 0;
    m_nPaperWidth = paper.PaperWidth;
    SetPaperDisplay(paper.PaperWidth, static_cast<int32_t>(paper.PaperRemaining), maxLength);
    UpdateData(FALSE);
    return TRUE;
}

void CPaperSettingDlg::OnCbnSelchangePaperType()
{
    UpdateData(TRUE);
    CWaitCursor wait;
    UpdatePaperInfo();
}

void CPaperSettingDlg::UpdatePaperInfo()
{
    m_nPaperType = m_cmbPaperType.GetCurSel();
    const int32_t paperType =
        m_nPaperType >= 0 ? static_cast<int32_t>(static_cast<uint32_t>(m_cmbPaperType.GetItemData(m_nPaperType))) : -1;
    int media = -1;
    const int converted = ZULUtilConvertID(ZULConvertTypeMedia, ZULIdUnitPrinterDriver, paperType, ZULIdUnitFW, &media);
    const bool known = converted == 0 && media != -1;
    if (!known) ZUL_LOG(3, "ZULUtilConvertPrintModeID Error : %d : PaperType=%d", converted, static_cast<int>(paperType));
    bool refused = false;
    if (!m_pMachine) {
        const int created = MC_CreateInstance(m_strQueueName, &m_pMachine);
        if (created != 0) {
            ZUL_LOG(3, "MC_CreateInstance Error : %d", created);
            m_pMachine = nullptr;
            refused = true;
        }
    }
    int32_t remain = 0;
    int32_t maxLength = 0;
    if (known) {
        if (m_pMachine && !refused) {
            CMCVariant in;
            CMCVariant out;
            const MC_PaperRemain request{{media, 255, 0, 0}};
            int code = in.SetData(MCTag_MC_PaperRemain, sizeof(request), 1, &request);
            if (code == 0) code = m_pMachine->Request(MC_REQ_ST_PAPER_REMAIN_INFO, in, out, true);
            if (code == 0 && (out.GetTag() != MCTag_MC_PaperRemain || out.GetDataSize() < sizeof(MC_PaperRemain))) {
                code = -1003;
            }
            if (code == 0) {
                MC_PaperRemain reply{};
                std::memcpy(&reply, out.GetData(), sizeof(reply));
                remain = reply.nValue[3];
            } else {
                ZUL_LOG(3, "MC_REQ_ST_PAPER_REMAIN_INFO Error : %d", code);
            }
        }
        if (!GetPaperMaxLength(paperType, m_nPaperWidth, &maxLength)) maxLength = 0;
    }
    SetPaperDisplay(m_nPaperWidth, remain, maxLength);
    UpdateData(FALSE);
}

void CPaperSettingDlg::OnBnClickedButtonPapersetting()
{
    if (m_hPrinter == 0) {
        Show(400);
        ZUL_LOG(3, "Error : NoHandle");
        return;
    }
    const BOOL taken = UpdateData(TRUE);
    CString text = m_strRemain;
    text.Trim();
    const std::optional<int32_t> remainCm =
        taken ? PaperRemainToWrite(static_cast<LPCWSTR>(text), m_nMaxLength, m_nMeasureUnit == 1 ? 1 : 0) : std::nullopt;
    if (!remainCm || m_nPaperType < 0) {
        ZUL_LOG_W(3, L"Out of range Error : %s", static_cast<LPCWSTR>(text));
        Show(514);
        return;
    }
    int code = 0;
    {
        CWaitCursor wait;
        QRMPaperInfo paper{};
        const int read = QRM_GetPrinterInformation(SdkHandle(m_hPrinter), QRM_INFO_ID_PAPER, &paper);
        if (read != 0) {
            ZUL_LOG(3, "QRM_GetPrinterInformation Error : %d", read);
            Show(read == QRMERROR_OFFLINE ? 400 : 516);
            return;
        }
        if (paper.PaperWidth == 0 || paper.PaperWidth != m_nPaperWidth) {
            ZUL_LOG(3, paper.PaperWidth == 0 ? "Error : PaperWidth=0" : "Error : Different PaperWidth");
            m_nPaperWidth = paper.PaperWidth;
            UpdatePaperInfo();
            Show(paper.PaperWidth == 0 ? 516 : 517);
            return;
        }
        QRMPaperInfo write{static_cast<int32_t>(static_cast<uint32_t>(m_cmbPaperType.GetItemData(m_nPaperType))),
                           static_cast<uint32_t>(*remainCm), paper.PaperWidth};
        code = QRM_SetPrinterInformation(SdkHandle(m_hPrinter), QRM_INFO_ID_PAPER, &write);
    }
    if (code == 0) {
        Show(513);
    } else if (code == QRMERROR_OFFLINE) {
        Show(400);
    } else if (code == kNoPaperLoaded) {
        ZUL_LOG(3, "Error : NOPAPER");
        Show(516);
    } else {
        ZUL_LOG(3, "QRM_SetPrinterInformation Error : %d", code);
        Show(514);
    }
}
