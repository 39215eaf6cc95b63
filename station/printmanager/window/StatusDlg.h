// A printer's status dialog (dialog 131): the printer's state or its most important event as a
// title and a message from the model's error table, up to four answer buttons that answer the
// event at the printer, six ink gauges and the maintenance cartridge's, and the paper the printer
// reports. Made hidden for each printer when the main window starts, it refreshes every second
// and opens by itself when a new event arrives while the printer has jobs queued. What it knows
// of the printer (events, counters, shown flag) is the printer job's CPrinterStatus.
#pragma once

#include "station/afx/afxwin.h"
#include "common/ZULErrorTblUtil.h"
#include "station/printmanager/engine/PrinterStatus.h"
#include "station/printmanager/window/GarrowayResource.h"
#include "station/printmanager/window/InkInfoDlg.h"

#include <array>
#include <string>
#include <vector>

class CStatusDlg : public CDialogEx {
public:
    struct Params {
        HWND hMainWnd = nullptr;
        std::wstring strPrinterName;  // the standard queue
        std::wstring strLinkId;
        void* hSdkPrinter = nullptr;
        const std::vector<PAPER_TYPE_INFO>* pPaperTypes = nullptr;
        int nMeasure = 1;  // 0 metric, 1 U.S.
        int nLanguageId = 1033;
        int nDateOrder = 0;
        wchar_t chDecimal = L'.';
    };

    CStatusDlg(IPrintManagerSdk& sdk, CPrinterStatus& status);
    ~CStatusDlg() override;

    // Stores the values, selects the error table's language, creates the dialog hidden (owned
    // by the desktop) and then the ink information dialog; logged and 0 when it cannot.
    BOOL CreateDlg(const Params& params);
    // Timer 1: the status and the paper and ink record read anew.
    void UpdatePrinterStatus();

    CInkInfoDlg& InkInfo() { return m_inkInfo; }
    // The error table in force (tests point it at their own).
    CZULErrorTblUtil& ErrorTable() { return m_errorTable; }
    // The current event's code and the levels last read (ink slots 1-6, then maintenance).
    uint32_t CurrentCode() const { return m_current.EventCode; }
    std::vector<int> Levels() const;
    // The rectangles the gauges are drawn in (client coordinates; ink 1-6, maintenance).
    const std::vector<RECT>& GaugeRects() const { return m_gauges; }

    // The note line's text is blue (public: the framework's colour thunk calls it).
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT type);

    static std::wstring FindPaperTypeName(const std::vector<PAPER_TYPE_INFO>* list, int32_t id);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnTimer(UINT_PTR id);
    void OnPaint();
    void OnDestroy();
    void OnWindowPosChanging(WINDOWPOS* position);
    LRESULT OnUpdateMessage(WPARAM, LPARAM);
    void OnBnClickedDispJobs();
    void OnBnClickedInformation();
    void OnBnClickedButton1() { Answer(1); }
    void OnBnClickedButton2() { Answer(2); }
    void OnBnClickedButton3() { Answer(3); }
    void OnBnClickedButton4() { Answer(4); }
    DECLARE_MESSAGE_MAP()

private:
    bool SetMessageInfo(const QRMEventCallbackData& event, ZULErrorTableEntry& entry);
    void SetButtons(const ZULErrorTableEntry& entry);
    void SetStateButtons();
    void Answer(int button);
    void DrawGauge(HDC dc, const RECT& rect, COLORREF colour, int level, int mark);
    void ShowOpened();

    IPrintManagerSdk& m_sdk;
    CPrinterStatus& m_status;
    HWND m_hMainWnd = nullptr;
    std::wstring m_strPrinterName;
    void* m_hSdkPrinter = nullptr;
    std::wstring m_strLinkId;
    const std::vector<PAPER_TYPE_INFO>* m_pPaperTypes = nullptr;
    int m_nMeasure = 1;
    int m_nLanguageId = 1033;
    int m_nDateOrder = 0;
    wchar_t m_chDecimal = L'.';
    std::wstring m_strTitle, m_strMessage, m_strNote;
    std::wstring m_strPaperType, m_strPaperWidth, m_strPaperLevel;
    std::vector<RECT> m_gauges;
    QRMAllInfo m_info{};
    int m_levels[7] = {-1, -1, -1, -1, -1, -1, -1};
    QRMEventCallbackData m_current{};
    int m_nLastStateShown = CPrinterStatus::kNoStatus;
    bool m_buttonsAreState = false;
    bool m_offlineShown = false;
    bool m_polled = false;  // the printer was polled since the last refresh of the texts
    CZULErrorTblUtil m_errorTable;
    CInkInfoDlg m_inkInfo;
    HICON m_marks[2] = {};
    bool m_created = false;
};
