#include "station/maintenance/PrinterReplaceDlgs.h"

#include "common/ZULLog.h"
#include "station/maintenance/MainteUtil.h"
#include "station/maintenance/PaperDisplay.h"
#include "station/sdk/AshgroveApi.h"
#include "station/stationutil/ZULPrinterRegistration.h"

namespace {

constexpr uint32_t kOpenFlags = 3;

CString LoadText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

}  // namespace

// ---- register/delete ----

BEGIN_MESSAGE_MAP(CPrinterAddRemoveDlg, CZULBaseDlg)
    ON_BN_CLICKED(1253, &CPrinterAddRemoveDlg::OnBnClickedExecute)
    ON_BN_CLICKED(1219, &CPrinterAddRemoveDlg::OnBnClickedClose)
    ON_MESSAGE(WM_SDK_CALLBACK, &CPrinterAddRemoveDlg::OnWorkerEnd)
END_MESSAGE_MAP()

CPrinterAddRemoveDlg::~CPrinterAddRemoveDlg()
{
    if (m_worker.joinable()) m_worker.join();
}

void CPrinterAddRemoveDlg::OnBnClickedExecute()
{
    if (m_progress.GetSafeHwnd()) return;
    m_nResultMessage = 0;
    m_progress.SetTitle(LoadText(192));
    m_progress.Open(this);
    if (m_worker.joinable()) m_worker.join();
    m_bWorkerDone = false;
    m_worker = std::thread([this] { DoPrinterAddRemove(); });
}

void CPrinterAddRemoveDlg::DoPrinterAddRemove()
{
    m_nDeleted = 0;
    m_nAdded = 0;
    std::vector<ZULPrinterInfo> deleted;
    int rc = ZUL_PR_DeletePrinter(m_nDeleted, deleted);
    ZUL_LOG(3, "ZUL_PR_DeletePrinter %d", m_nDeleted);
    if (rc != 0) {
        m_nResultMessage = 521;
        ZUL_LOG(3, "Mainte CPrinterAddRemoveDlg::OnBnClickedButtonAction Remove Error : %d", rc);
    } else {
        if (m_nDeleted > 0) {
            m_nApplied = 1;
            for (const ZULPrinterInfo& record : deleted) DeletePrintSettingFiles(&record);
        }
        rc = ZUL_PR_AddNewPrinter(m_nAdded);
        ZUL_LOG(3, "ZUL_PR_AddNewPrinter %d", m_nAdded);
        if (rc != 0) {
            m_nResultMessage = 521;
            ZUL_LOG(3, "Mainte CPrinterAddRemoveDlg::OnBnClickedButtonAction Add Error : %d", rc);
        } else if (m_nAdded > 0) {
            m_nApplied = 1;
        }
    }
    m_bWorkerDone = true;
    PostMessage(WM_SDK_CALLBACK, 0, 0);
}

LRESULT CPrinterAddRemoveDlg::OnWorkerEnd(WPARAM kind, LPARAM record)
{
    if (kind != 0 || record != 0 || !m_bWorkerDone.exchange(false)) return 0;
    if (m_worker.joinable()) m_worker.join();
    m_progress.Close();
    if (m_nResultMessage != 0) {
        ShowMessageBox(this, static_cast<UINT>(m_nResultMessage), 193, MB_OK);
        return 0;
    }
    CString text;
    text.Format(LoadText(520), m_nAdded, m_nDeleted);
    if (m_nApplied == 1 || m_nParentApplied == 1) text += LoadText(536);
    ShowMessageBoxText(193, this, text, MB_OK);
    return 0;
}

// ---- replace ----

BEGIN_MESSAGE_MAP(CPrinterReplaceDlg, CZULBaseDlg)
    ON_BN_CLICKED(1082, &CPrinterReplaceDlg::OnBnClickedExecute)
    ON_BN_CLICKED(1221, &CPrinterReplaceDlg::OnBnClickedClose)
    ON_MESSAGE(WM_SELECT_REPLACE, &CPrinterReplaceDlg::OnSelectReplace)
    ON_MESSAGE(WM_SDK_CALLBACK, &CPrinterReplaceDlg::OnWorkerEnd)
END_MESSAGE_MAP()

CPrinterReplaceDlg::~CPrinterReplaceDlg()
{
    if (m_worker.joinable()) m_worker.join();
}

void CPrinterReplaceDlg::OnBnClickedExecute()
{
    if (m_progress.GetSafeHwnd()) return;
    m_nResultMessage = 0;
    m_progress.SetTitle(LoadText(195));
    m_progress.Open(this);
    if (m_worker.joinable()) m_worker.join();
    m_bWorkerDone = false;
    m_worker = std::thread([this] { DoPrinterReplace(); });
}

int CPrinterReplaceDlg::CheckPrintersStatus()
{
    if (!m_pPrinterList) return 0;
    for (const ZULPrinterInfo& record : *m_pPrinterList) {
        void* handle = nullptr;
        if (QRM_OpenPrinterEx(record.wstrQueueName, &handle, nullptr, nullptr, nullptr, nullptr, nullptr, kOpenFlags) != 0) {
            ZUL_LOG_W(3, L"QRM_OpenPrinterEx Error [%s]", record.wstrQueueName);
            continue;
        }
        int32_t state = 0;
        const int read = QRM_GetPrinterStatus(handle, &state);
        QRM_ClosePrinter(handle);
        if (read != 0) continue;
        if (state != 0 && state != 4 && state != 5) {
            ZUL_LOG_W(3, L"QRM_GetPrinterStatus Error : Status=%d Printer=%s", static_cast<int>(state),
                      record.wstrQueueName);
            return 522;
        }
    }
    return 0;
}

void CPrinterReplaceDlg::DoPrinterReplace()
{
    auto finish = [this](int message) {
        m_nResultMessage = message;
        m_bWorkerDone = true;
        PostMessage(WM_SDK_CALLBACK, 0, 0);
    };
    if (const int busy = CheckPrintersStatus()) return finish(busy);
    m_NewPrinters.clear();
    if (FindNewPrinter(CPrinterDBAccessor::GetInstance(), false, m_NewPrinters) != 0) return finish(526);
    if (m_NewPrinters.empty()) return finish(524);
    if (m_NewPrinters.size() >= 2) return finish(523);
    m_Candidates.clear();
    if (ZUL_PR_GetReplaceCandidatePrinterInfoList(m_Candidates) != 0) return finish(526);
    if (m_Candidates.empty()) return finish(524);
    int chosen = 0;
    if (m_Candidates.size() >= 2) chosen = static_cast<int>(SendMessage(WM_SELECT_REPLACE, 0, 0));
    // A chooser closed without a row: no change.
    if (chosen < 0 || static_cast<size_t>(chosen) >= m_Candidates.size()) return finish(526);
    const ZULPrinterInfo& candidate = m_Candidates[static_cast<size_t>(chosen)];
    ZUL_LOG_W(3, L"ZUL_PR_SetReplacePrinterSerial [%s][%s]", candidate.wstrSerialNo, candidate.wstrQueueName);
    ZULPrinterInfo replaced{};
    const int rc = ZUL_PR_SetReplacePrinterSerial(candidate, replaced);
    if (rc == -16) return finish(522);
    if (rc != 0) {
        ZUL_LOG_W(3, L"ZUL_PR_SetReplacePrinterSerial Error : %d Serial=%s", rc, candidate.wstrSerialNo);
        return finish(526);
    }
    m_nApplied = 1;
    DeletePrintSettingFiles(&candidate);
    void* handle = nullptr;
    if (QRM_OpenPrinterEx(replaced.wstrQueueName, &handle, nullptr, nullptr, nullptr, nullptr, nullptr, kOpenFlags) != 0) {
        return finish(538);
    }
    int message = 0;
    QRMPaperInfo paper{candidate.stPrinterSetting.nPaperType,
                       static_cast<uint32_t>(replaced.stPrinterSetting.nPaperRemain), 0};
    if (QRM_SetPrinterInformation(handle, QRM_INFO_ID_PAPER, &paper) != 0) {
        ZUL_LOG(3, "QRM_INFO_ID_PAPER Error");
        message = 538;
    }
    if (message == 0) {
        QRMBuzzerInfo buzzer{static_cast<uint32_t>(candidate.stPrinterSetting.nBuzzer)};
        if (QRM_SetPrinterInformation(handle, QRM_INFO_ID_BUZZER, &buzzer) != 0) {
            ZUL_LOG(3, "QRM_INFO_ID_BUZZER Error");
            message = 538;
        }
    }
    if (message == 0) {
        QRMEnergySavingInfo saving{static_cast<uint32_t>(candidate.stPrinterSetting.nPowerSave)};
        if (QRM_SetPrinterInformation(handle, QRM_INFO_ID_ENERGYSAVING, &saving) != 0) {
            ZUL_LOG(3, "QRM_INFO_ID_ENERGYSAVING Error");
            message = 538;
        }
    }
    if (const int closed = QRM_ClosePrinter(handle)) ZUL_LOG(3, "QRM_ClosePrinter Error : %d", closed);
    finish(message);
}

LRESULT CPrinterReplaceDlg::OnSelectReplace(WPARAM, LPARAM)
{
    m_progress.Close();
    CSelectReplaceDlg chooser;
    chooser.m_nMeasureUnit = m_nMeasureUnit;
    chooser.m_nLCID = m_nLCID;
    chooser.m_strNewQueueName = m_NewPrinters.empty() ? L"" : m_NewPrinters.front().wstrQueueName;
    chooser.m_Candidates = m_Candidates;
    chooser.DoModal();
    m_progress.SetTitle(LoadText(195));
    m_progress.Open(this);
    return chooser.m_nChosen;
}

LRESULT CPrinterReplaceDlg::OnWorkerEnd(WPARAM kind, LPARAM record)
{
    if (kind != 0 || record != 0 || !m_bWorkerDone.exchange(false)) return 0;
    if (m_worker.joinable()) m_worker.join();
    m_progress.Close();
    ShowMessageBox(this, m_nResultMessage != 0 ? static_cast<UINT>(m_nResultMessage) : 525, 194, MB_OK);
    return 0;
}

// ---- the chooser ----

BEGIN_MESSAGE_MAP(CSelectReplaceDlg, CZULBaseDlg)
    ON_BN_CLICKED(1222, &CSelectReplaceDlg::OnBnClickedOk)
END_MESSAGE_MAP()

void CSelectReplaceDlg::DoDataExchange(CDataExchange* dx)
{
    CZULBaseDlg::DoDataExchange(dx);
    DDX_Control(dx, 1017, m_lstPrinters);
}

BOOL CSelectReplaceDlg::OnInitDialog()
{
    CZULBaseDlg::OnInitDialog();
    m_lstPrinters.SetExtendedStyle(m_lstPrinters.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    CString widthHeading;
    widthHeading.Format(LoadText(300), static_cast<LPCWSTR>(LoadText(m_nMeasureUnit == 1 ? 1202 : 1200)));
    m_lstPrinters.InsertColumn(0, widthHeading, LVCFMT_LEFT, 130);
    m_lstPrinters.InsertColumn(1, LoadText(301), LVCFMT_LEFT, 270);
    m_lstPrinters.InsertColumn(2, LoadText(302), LVCFMT_LEFT, 100);
    std::vector<YotItem> papers;
    GetYotItemList(m_strNewQueueName, m_nLCID, papers);
    for (size_t i = 0; i < m_Candidates.size(); ++i) {
        const ZULPrinterInfo& candidate = m_Candidates[i];
        const int row = m_lstPrinters.InsertItem(static_cast<int>(i),
                                                 RegisteredPaperWidthText(candidate.stPrinterSetting.nPaperWidth,
                                                                          m_nMeasureUnit == 1 ? 1 : 0).c_str());
        std::wstring name;
        for (const YotItem& paper : papers) {
            if (static_cast<int32_t>(paper.Id) == candidate.stPrinterSetting.nPaperType) name = paper.Text;
        }
        m_lstPrinters.SetItemText(row, 1, name.c_str());
        m_lstPrinters.SetItemText(row, 2, candidate.wstrSerialNo);
    }
    if (!m_Candidates.empty()) {
        m_lstPrinters.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_lstPrinters.SetFocus();
    }
    return TRUE;
}

void CSelectReplaceDlg::OnBnClickedOk()
{
    const int selected = m_lstPrinters.GetNextItem(-1, LVNI_SELECTED);
    if (selected >= 0) m_nChosen = selected;
    EndDialog(IDOK);
}
