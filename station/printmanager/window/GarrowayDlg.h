// The print manager's main window: hidden behind its tray icon, one tab per linked printer and
// the list of that printer's queued jobs, the print manager's address for other processes (its
// window class and messages 0x401, 0x404, 0x414-0x416) and the one-second print tick. It owns
// the print controller; printer jobs reach it through posted messages (0x402, 0x403).
#pragma once

#include "station/afx/afxwin.h"
#include "platform/handles.h"
#include "station/printmanager/engine/PrintController.h"
#include "station/printmanager/window/GarrowayResource.h"
#include "station/printmanager/window/StatusDlg.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The window's own messages (0x402 and 0x403 are the engine's, JobRecords.h; those other programs
// send are in common/ZULPrintManagerLink.h).
constexpr UINT WM_GARROWAY_DISP_STM = WM_USER + 1;      // 0x401
constexpr UINT WM_GARROWAY_SHOW_PRINTER = WM_USER + 4;  // 0x404
constexpr UINT WM_GARROWAY_TRAY = WM_USER + 10;         // 0x40A
// A message text from another thread for a message window (lParam: a new std::wstring).
constexpr UINT WM_GARROWAY_SHOW_MESSAGE = WM_APP + 0x60;

constexpr ULONGLONG kGarrowayLowSpaceBytes = 10ULL << 30;

// The print manager's message window (dialog 130): modeless, deletes itself when closed.
class CMessageDlg : public CDialogEx {
public:
    explicit CMessageDlg(std::wstring text) : CDialogEx(IDD_GARROWAY_MESSAGE), m_text(std::move(text)) {}
    // A new message window shown at once (no parent).
    static CMessageDlg* Show(const std::wstring& text);

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void PostNcDestroy() override;

private:
    std::wstring m_text;
};

// Registers "GarrowayWindowClassKV470" as a copy of the system dialog class.
bool RegisterGarrowayWindowClass();

class CGarrowayDlg : public CDialogEx {
    DECLARE_DYNAMIC(CGarrowayDlg)
public:
    CGarrowayDlg(IPrintManagerSdk& sdk, CPrintController::PaperTypeSource paperTypes, std::vector<PRINTER_LIST_INFO>& printers,
                 CWnd* parent = nullptr);
    ~CGarrowayDlg() override;

    void SetSpoolFolder(const std::wstring& folder) { m_strSpoolFolder = folder; }
    void SetDisplay(int dateOrder, int measurement, wchar_t decimal)
    {
        m_nDateOrder = dateOrder;
        m_nMeasure = measurement;
        m_chDecimal = decimal;
    }
    void SetLanguageId(int languageId) { m_nLanguageId = languageId; }
    // What the program does at the end (the markers of the start routine); may be empty.
    std::function<void()> m_deleteExclusionFile;
    std::function<void()> m_createEndSessionFile;
    // The bytes free to the caller on the spool folder's drive (tests give their own).
    std::function<bool(const std::wstring& root, ULONGLONG& free)> m_freeSpace;

    CPrintController& Controller() { return m_controller; }
    // The status dialog of a linked printer (null when none was made).
    CStatusDlg* StatusDialog(const std::wstring& linkId) const;
    int DialogResult() const { return m_nDialogResult; }
    bool Shown() const { return m_bShown != 0; }

    // The texts of a row and of tabs and tray items.
    static std::wstring CutName(const std::wstring& name);
    static std::wstring FormatWidth(int widthMM, wchar_t decimal);
    static std::wstring FormatSubmitted(const SYSTEMTIME& localTime, int dateOrder);
    static std::wstring ApplyDecimalSeparator(std::wstring text, wchar_t decimal);
    // Texts and ids of the jobs the cancel question names (20 names, then ". . .").
    static std::wstring CancelListText(const std::vector<std::wstring>& names);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override {}
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnMenuDispStatus(UINT id);
    void OnMenuDispJobs();
    void OnMenuClose();
    void OnTimer(UINT_PTR id);
    void OnDestroy();
    void OnWindowPosChanging(WINDOWPOS* position);
    void OnSysCommand(UINT id, LPARAM lParam);
    void OnEndSession(BOOL ending);
    void OnGetMinMaxInfo(MINMAXINFO* info);
    void OnSize(UINT type, int cx, int cy);
    void OnBnClickedCancelDoc();
    void OnBnClickedDispStatus();
    void OnBnClickedClose();
    void OnTabSelChange(NMHDR* header, LRESULT* result);
    LRESULT OnDispSTM(WPARAM, LPARAM);
    LRESULT OnPrintResult(WPARAM, LPARAM);
    LRESULT OnJobUpdate(WPARAM, LPARAM);
    LRESULT OnShowPrinter(WPARAM, LPARAM);
    LRESULT OnTray(WPARAM, LPARAM);
    LRESULT OnCheckFolder(WPARAM, LPARAM);
    LRESULT OnJobCount(WPARAM, LPARAM);
    LRESULT OnHotFolderChanged(WPARAM, LPARAM);
    LRESULT OnShowMessage(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    void UpdateJobList(const std::wstring& filter);
    void SetJobListItem(bool insert, int row, const JOB_LIST_INFO& job, int status);
    void CheckSpoolDriveFreeSpace();
    void SaveWindowPos();
    void CreateStatusDialogs();
    void DestroyStatusDialogs();
    void FinalizeController();
    // Takes the posted messages whose lParam is a record the window deletes (0x402's result,
    // a message text) out of the window's queue and deletes their records: the window calls it as
    // it closes, once nothing posts to it any more, and as it is destroyed. 0x403 carries none.
    void DeleteQueuedRecords();
    void ShowMessage(const std::wstring& text);
    void ShowWindowNormal();
    std::wstring Caption() const;
    std::wstring GetExDriverPrinterName(const std::wstring& linkId) const;
    std::wstring LinkIdOf(int index) const;

    kv::platform::UniqueIcon m_icon;  // the window's and the tray's icon
    CTabCtrl m_tab;
    CListCtrl m_list;
    int m_nShownTab = 0;
    int m_nDateOrder = 0;
    int m_nMeasure = 1;
    wchar_t m_chDecimal = L'.';
    IPrintManagerSdk& m_sdk;
    CPrintController m_controller;
    // One status dialog per linked printer, each holding its printer job while it lives.
    struct StatusWindow {
        std::shared_ptr<CPrinterJob> job;
        std::unique_ptr<CStatusDlg> dialog;
    };
    std::vector<StatusWindow> m_statusDialogs;
    std::vector<PRINTER_LIST_INFO>& m_printers;
    std::vector<PRINTER_LIST_INFO> m_linked;
    std::wstring m_strSpoolFolder;
    int m_bClose = 1;
    int m_bSpaceWarned = 0;
    int m_bShown = 0;
    int m_nLanguageId = 0x409;
    int m_nLastStatus = 0;
    int m_nDialogResult = 0;
    std::vector<UINT_PTR> m_timers;
    int m_nInitClientW = 0, m_nInitClientH = 0, m_nInitWindowW = 0, m_nInitWindowH = 0;
    int m_bLayoutReady = 0;
    RECT m_layout[5] = {};
    std::wstring m_strSettings;
    NOTIFYICONDATAW m_tray{};
    bool m_trayAdded = false;
    bool m_finalized = false;
};
