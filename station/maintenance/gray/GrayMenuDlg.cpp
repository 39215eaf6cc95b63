#include "station/maintenance/gray/GrayMenuDlg.h"

#include "common/ZULLog.h"
#include "station/maintenance/MainteUtil.h"
#include "station/maintenance/PrintModeList.h"
#include "station/maintenance/WrenmoorApp.h"
#include "station/maintenance/gray/ColorAdjust.h"
#include "station/maintenance/gray/GrayAdjustBaseDlg.h"
#include "station/maintenance/gray/GrayDll.h"
#include "station/sdk/AshgroveApi.h"

#include <optional>
#include <vector>

namespace {
constexpr UINT kCaptionId = 212;           // "Gray Adjustment"
constexpr int32_t kLocalizeCheckPaper = 700;
constexpr int32_t kStandardMode = 2;
}  // namespace

BEGIN_MESSAGE_MAP(CGlayDlg, CZULBaseDlg)
    ON_BN_CLICKED(1090, &CGlayDlg::OnBnClickedColorBalance)
    ON_BN_CLICKED(1091, &CGlayDlg::OnBnClickedDensity)
    ON_BN_CLICKED(1092, &CGlayDlg::OnBnClickedGradation)
    ON_BN_CLICKED(1215, &CGlayDlg::OnBnClickedClose)
END_MESSAGE_MAP()

CGlayDlg::CGlayDlg() : CZULBaseDlg(135)
{
    m_pFacade = ZULGray::ApplicationFacade::GetInstance();
    try {
        m_pDllGray = new ZULGray::CDllGray(ZULGray::GetGrayDllPath());
    } catch (const std::bad_alloc&) {
        m_pDllGray = nullptr;
    }
}

CGlayDlg::~CGlayDlg()
{
    // The binding unloads the library; the next menu starts from a fresh engine.
    delete m_pDllGray;
    m_pDllGray = nullptr;
    ZULGray::ApplicationFacade::DeleteInstance();
    m_pFacade = nullptr;
}

void CGlayDlg::DoDataExchange(CDataExchange* dx)
{
    CZULBaseDlg::DoDataExchange(dx);
    DDX_CBIndex(dx, 1046, m_nQualityIndex);
    DDX_Control(dx, 1046, m_cmbQuality);
}

void CGlayDlg::Fail(UINT textId)
{
    ShowMessageBox(this, textId, kCaptionId, MB_OK);
    PostMessage(WM_COMMAND, IDOK, 0);
}

BOOL CGlayDlg::OnInitDialog()
{
    CZULBaseDlg::OnInitDialog();
    const int localizeCheck = GetIniFlag(L"localizecheck", 0);
    if (m_hPrinter == 0 && localizeCheck == 0) {
        ShowMessageBox(this, 400, kCaptionId, MB_OK);
        ZUL_LOG(1, "NoHandle");
        PostMessage(WM_COMMAND, IDOK, 0);
        return TRUE;
    }
    std::optional<CWaitCursor> wait;
    wait.emplace();
    QRMPaperInfo paper{};
    const int read = QRM_GetPrinterInformation(SdkHandle(m_hPrinter), QRM_INFO_ID_PAPER, &paper);
    if (read != 0) {
        if (localizeCheck == 0) {
            wait.reset();
            ZUL_LOG(1, "QRM_GetPrinterInformation Error : %d", read);
            Fail(400);
            return TRUE;
        }
        paper.PaperType = kLocalizeCheckPaper;
    }
    std::vector<int32_t> modes;
    if (!GetPrintModeList(paper.PaperType, modes)) {
        wait.reset();
        ZUL_LOG(1, "GetPrintModeList : PaperType=%d", static_cast<int>(paper.PaperType));
        Fail(549);
        return TRUE;
    }
    m_nQualityIndex = 0;
    for (size_t i = 0; i < modes.size(); ++i) {
        CString text;
        text.LoadString(static_cast<UINT>(314 + modes[i]));
        const int at = m_cmbQuality.AddString(text);
        m_cmbQuality.SetItemData(at, static_cast<DWORD_PTR>(modes[i]));
        if (modes[i] == kStandardMode) m_nQualityIndex = at;
    }
    UpdateData(FALSE);
    return TRUE;
}

void CGlayDlg::OpenAdjustment(int paneKind)
{
    UpdateData(TRUE);
    ZULGray::CGrayAdjustBaseDlg dlg;
    dlg.m_pFacade = m_pFacade;
    dlg.m_hPrinter = m_hPrinter;
    dlg.m_strQueueName = m_strQueueName;
    dlg.m_nPaneKind = paneKind;
    const int index = m_cmbQuality.GetCurSel();
    dlg.m_nPrintMode = index >= 0 ? static_cast<int>(m_cmbQuality.GetItemData(index)) : kStandardMode;
    dlg.m_pDllGray = m_pDllGray;
    dlg.DoModal();
}
