// The history menu (163) and two of its screens: operation history (138), which reads the
// printer's two error-history tables through machine control on a worker thread, lists them with
// the printer's total copies and saves them as a text file; and parts replacement history (144),
// the date of the last cutter-unit replacement.
#pragma once

#include "common/ZULErrorTblUtil.h"
#include "station/maintenance/MainteHistory.h"
#include "station/maintenance/ProgressDlg.h"
#include "station/maintenance/ZULBaseDlg.h"

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

class CRecordDlg : public CZULBaseDlg {
public:
    CRecordDlg() : CZULBaseDlg(163) {}
    uint32_t m_hPrinter = 0;
    CString m_strQueueName;
    CString m_strSerialNo;
    int m_nDateFormat = 2;
    int m_nLCID = 0;

protected:
    void OnBnClickedHistory();
    void OnBnClickedCollectLogs();
    void OnBnClickedPartHistory();
    DECLARE_MESSAGE_MAP()
};

class CHistoryDlg : public CZULBaseDlg {
public:
    CHistoryDlg() : CZULBaseDlg(138) {}
    ~CHistoryDlg() override;

    uint32_t m_hPrinter = 0;
    CString m_strQueueName;
    CString m_strSerialNo;
    int m_nDateFormat = 2;
    int m_nLCID = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    LRESULT OnWorkerEnd(WPARAM kind, LPARAM record);
    void OnBnClickedButtonSave();
    void OnBnClickedBack();
    void OnCancel() override { OnBnClickedBack(); }
    DECLARE_MESSAGE_MAP()

private:
    // The worker: reads both tables and the total copies, fills the lists, posts its end.
    void DoGetHistory();
    // Closes the screen after a message (Back then works while nothing is loaded).
    void Close();

    CProgressDlg m_progress;
    int m_nWorkerResult = 0;  // string id of the message to show; 0 success
    CZULErrorTblUtil m_ErrorTbl;
    int m_nLoaded = 0;
    int m_nTotalCopies = 0;
    CListCtrl m_lstFatal;
    std::vector<ErrorHistoryRow> m_FatalRows;
    std::vector<ErrorHistoryRow> m_NormalRows;
    CListCtrl m_lstNormal;
    std::thread m_worker;
    std::atomic<bool> m_bWorkerDone{false};
    bool m_bClosing = false;
};

class CPartHistoryDlg : public CZULBaseDlg {
public:
    CPartHistoryDlg() : CZULBaseDlg(144) {}
    CString m_strQueueName;
    int m_nDateFormat = 2;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    DECLARE_MESSAGE_MAP()

private:
    CString m_strDate;
};
