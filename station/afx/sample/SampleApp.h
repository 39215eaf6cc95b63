// The framework sample: an application with a modal main dialog and a modeless window, using
// what the station programs use of the framework (data exchange, a worker posting its result, a
// message box, a window timer, the tray icon with its menu, a file chooser, a language module,
// profile strings, a headless exit code).
#pragma once

#include "station/afx/afxwin.h"

#include <atomic>

// Posted by the worker with its result in wParam.
constexpr UINT WM_SAMPLE_WORKER_DONE = WM_APP + 10;
// The tray icon's callback message (lParam: the mouse message).
constexpr UINT WM_SAMPLE_TRAY = WM_APP + 11;
constexpr UINT_PTR kSampleTimerId = 7;
constexpr UINT kSampleTimerMs = 5000;

class CSampleModelessDlg : public CDialogEx {
    DECLARE_DYNAMIC(CSampleModelessDlg)
public:
    CSampleModelessDlg();
    ~CSampleModelessDlg() override;
    // Live objects of this class (they delete themselves when their window goes).
    static int LiveCount() { return s_live.load(); }

protected:
    void OnCancel() override { DestroyWindow(); }
    void PostNcDestroy() override { delete this; }

private:
    static std::atomic<int> s_live;
};

class CSampleDlg : public CDialogEx {
    DECLARE_DYNAMIC(CSampleDlg)
public:
    explicit CSampleDlg(CWnd* parent = nullptr);
    ~CSampleDlg() override;

    // Bound by data exchange.
    CString m_name;
    int m_option = 0;
    int m_choice = 1;
    int m_level = 3;
    int m_count = 2;
    // Escape and Enter do not end the dialog (only its buttons do).
    bool m_keysBlocked = true;
    // The last worker, kept until the dialog goes (tests wait for its handle).
    HANDLE WorkerHandle() const { return m_worker ? m_worker->m_hThread : nullptr; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnDestroy();
    void OnTimer(UINT_PTR id);
    void OnBnClickedAdd();
    void OnBnClickedWorker();
    void OnBnClickedAsk();
    void OnBnClickedModeless();
    void OnBnClickedTimer();
    void OnBnClickedBrowse();
    void OnTrayOption();
    void OnCbnSelchangeChoice();
    LRESULT OnWorkerDone(WPARAM result, LPARAM);
    LRESULT OnTray(WPARAM, LPARAM mouse);
    DECLARE_MESSAGE_MAP()

private:
    static UINT WorkerMain(LPVOID self);
    void SetStatus(const wchar_t* format, ...);
    CListCtrl m_list;
    CComboBox m_choices;
    CProgressCtrl m_progress;
    CSpinButtonCtrl m_spin;
    CSliderCtrl m_slider;
    CWinThread* m_worker = nullptr;
    CString m_workerInput;
};

// Command line (case-insensitive): "/exit N" ends at once with N; "/lang HEX" chooses the
// language module; "/langcheck" ends with the language id of the module in force (its string
// 1); "/profile [KEY]" counts runs in the profile (registry key KEY, by default "KV470 Framework
// Sample") and ends with the count. Without options the main dialog runs; the exit code is 1
// for OK, 2 for Cancel.
class CSampleApp : public CWinApp {
public:
    CSampleApp();
    BOOL InitInstance() override;
    int ExitInstance() override;

    int m_exitCode = 0;
    CString m_lastName;  // the name of the last OK
};
