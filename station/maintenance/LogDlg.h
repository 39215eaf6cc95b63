// The "Collect Logs [M5200]" screen (145): packs the suite's program-data folder, each registered
// printer's NVRAM dump and error history and a snapshot of the computer (the log-save utility)
// into one zip archive at a path the operator chooses, on a worker thread behind the progress
// dialog.
#pragma once

#include "station/maintenance/ProgressDlg.h"
#include "station/maintenance/ZULBaseDlg.h"

#include <atomic>
#include <list>
#include <string>
#include <thread>

class CLogDlg : public CZULBaseDlg {
public:
    CLogDlg() : CZULBaseDlg(145) {}
    ~CLogDlg() override;

    // Queue name first, serial number second; before the screen is shown.
    void SetPrinterInfo(const CString& queueName, const CString& serialNo);

    int m_nDateFormat = 2;  // 0 month-day-year, 1 day-month-year, 2 year-month-day
    int m_nLCID = 0;
    int m_nErrCode = 0;     // the last collection's result, 0 success

    // One printer's files: true when written.
    bool GetNVRAM(const CString& queueName, const CString& path);
    bool GetErrorHistory(const CString& queueName, const CString& path);
    // The worker's body (the worker thread); result in m_nErrCode, ends by posting 0x401.
    void DoLogArchive();
    // The worker-thread entry: 1 without work for a null dialog, else 0 after DoLogArchive.
    static unsigned int WorkerEntry(CLogDlg* dialog);

protected:
    void OnBnClickedButtonSave();
    LRESULT OnFinishProcess(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    CString m_strQueueName;
    CString m_strSerialNo = L"-";
    CProgressDlg m_progress;
    CString m_strSavePath;
    std::list<std::wstring> m_TempFiles;
    std::thread m_worker;
};
