// The screens that change the set of registered printers: register/delete (168), replace (169)
// and its chooser among several candidates (176). Both working screens run on a worker thread
// behind the progress dialog and report a change through their applied flag.
#pragma once

#include "common/PrinterDBAccessor.h"
#include "station/maintenance/ProgressDlg.h"
#include "station/maintenance/ZULBaseDlg.h"

#include <atomic>
#include <thread>
#include <vector>

// Sent by the replace worker to its screen: the chooser's row (-1 when none was chosen).
constexpr UINT WM_SELECT_REPLACE = WM_USER + 3;

class CPrinterAddRemoveDlg : public CZULBaseDlg {
public:
    CPrinterAddRemoveDlg() : CZULBaseDlg(168) {}
    ~CPrinterAddRemoveDlg() override;
    int m_nApplied = 0;
    int m_nParentApplied = 0;  // the menu's applied flag when the screen opened

protected:
    void OnBnClickedExecute();
    LRESULT OnWorkerEnd(WPARAM kind, LPARAM record);
    DECLARE_MESSAGE_MAP()

private:
    void DoPrinterAddRemove();

    CProgressDlg m_progress;
    int m_nDeleted = 0;
    int m_nAdded = 0;
    int m_nResultMessage = 0;
    std::thread m_worker;
    std::atomic<bool> m_bWorkerDone{false};
};

class CPrinterReplaceDlg : public CZULBaseDlg {
public:
    CPrinterReplaceDlg() : CZULBaseDlg(169) {}
    ~CPrinterReplaceDlg() override;
    int m_nApplied = 0;
    int m_nMeasureUnit = 0;
    int m_nLCID = 0;
    std::vector<ZULPrinterInfo>* m_pPrinterList = nullptr;

protected:
    void OnBnClickedExecute();
    LRESULT OnSelectReplace(WPARAM, LPARAM);
    LRESULT OnWorkerEnd(WPARAM kind, LPARAM record);
    DECLARE_MESSAGE_MAP()

private:
    void DoPrinterReplace();
    // 0 when no registered printer is operating, else 522.
    int CheckPrintersStatus();

    CProgressDlg m_progress;
    int m_nResultMessage = 0;
    std::vector<ZULPrinterInfo> m_NewPrinters;
    std::vector<ZULPrinterInfo> m_Candidates;
    std::thread m_worker;
    std::atomic<bool> m_bWorkerDone{false};
};

class CSelectReplaceDlg : public CZULBaseDlg {
public:
    CSelectReplaceDlg() : CZULBaseDlg(176) {}
    int m_nMeasureUnit = 0;
    int m_nLCID = 0;
    std::vector<ZULPrinterInfo> m_Candidates;
    CString m_strNewQueueName;
    int m_nChosen = -1;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnBnClickedOk();
    DECLARE_MESSAGE_MAP()

private:
    CListCtrl m_lstPrinters;
};
