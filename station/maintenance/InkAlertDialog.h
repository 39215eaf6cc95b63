// The ink alert (181): the tool's answer to the printer event 22206. It shows the error table's
// texts for the event and the inks concerned, and sends the operator's choice of its two buttons
// back through the SDK. Modeless over the deepest open screen, whose input it takes while shown.
#pragma once

#include "common/ZULErrorTblUtil.h"
#include "station/maintenance/ZULBaseDlg.h"

#include <cstdint>

class CInkAlertDialog : public CZULBaseDlg {
    DECLARE_DYNAMIC(CInkAlertDialog)
public:
    // The layout follows the user's region (0, 1 or 2).
    CInkAlertDialog();
    ~CInkAlertDialog() override;

    void SetPrinterInfo(const CString& queueName, const CString& serialNo);
    int Layout() const { return m_nLayout; }

    // The event's eight parameters (read only while the window is created), language and printer.
    const uint32_t* m_pParameter = nullptr;
    int m_nLCID = 0;
    uint32_t m_hPrinter = 0;

protected:
    BOOL OnInitDialog() override;
    void OnPaint();
    void OnBnClickedButton1() { Answer(1); }
    void OnBnClickedButton2() { Answer(2); }
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void FillTexts();
    void Answer(int button);

    HICON m_hIcon = nullptr;
    CZULErrorTblUtil m_errorTable;
    ZULErrorTableEntry m_entry;
    CString m_strQueueName;
    CString m_strSerialNo;
    int m_nLayout = 0;
    HWND m_hOwner = nullptr;
};

// The layout of a maker's regional code: 4 and 5 give 2, 11 gives 1, every other code 0.
int InkAlertLayout(int subsidiary);
