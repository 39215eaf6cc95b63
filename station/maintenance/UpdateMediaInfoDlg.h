// The update-paper-information screen (180): the paper file ID of the installed paper
// definitions or of a chosen ".paper" package; Execute writes the installed definitions into the
// registered printers again, or hands the package to the admin-operations program (elevated).
#pragma once

#include "station/maintenance/ProgressDlg.h"
#include "station/maintenance/ZULBaseDlg.h"

#include <atomic>
#include <memory>
#include <thread>

class CZULCustomPaperAddIn;

// What the admin-operations program's exit code of the package operation says: 0 to 3 are bit
// sets (bit 0 failure, bit 1 paper definitions installed); any other value is a failure (a crash,
// a refusal of its parameters).
struct PaperUpdateExit {
    bool failed;
    bool installed;
};
PaperUpdateExit ReadPaperUpdateExit(DWORD exitCode);

class CUpdateMediaInfoDlg : public CZULBaseDlg {
public:
    CUpdateMediaInfoDlg();
    ~CUpdateMediaInfoDlg() override;

    int m_nApplied = 0;  // 1 when the admin-operations program installed the paper definitions

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnBnClickedButtonMediaAddinFileopen();
    void OnBnClickedButtonMediaAddinAction();
    LRESULT OnFinishProcess(WPARAM kind, LPARAM record);
    DECLARE_MESSAGE_MAP()

private:
    void DoUpdateMediaInfo();
    void Show(UINT textId);

    CString m_strPaperFileID;
    std::unique_ptr<CZULCustomPaperAddIn> m_pSelectedAddIn;
    std::unique_ptr<CZULCustomPaperAddIn> m_pInstalledAddIn;
    CProgressDlg m_progress;
    int m_nResultMessage = 0;
    CString m_strPaperFilePath;
    std::thread m_worker;
    std::atomic<bool> m_bWorkerDone{false};
};
