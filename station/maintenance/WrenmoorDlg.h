// The main dialog (101): the registered printers, the selected one opened and locked against
// the other station programs, its serial number and firmware, the menu screens, and the SDK
// events that need the operator.
#pragma once

#include "common/PrinterDBAccessor.h"
#include "station/maintenance/InkAlertDialog.h"
#include "station/maintenance/ZULBaseDlg.h"

#include <cstdint>
#include <vector>

class CWrenmoorDlg : public CZULBaseDlg {
public:
    CWrenmoorDlg();
    ~CWrenmoorDlg() override;

    // The start-up values of the application object, before DoModal.
    void SetStartValues(const CString& printerName, int lcid, int dateFormat, int measureUnit);

    BOOL DestroyWindow() override;

    // Opens and locks (target 1) every registered printer but the selected one; false, with
    // nothing left locked, when one of them is locked elsewhere.
    BOOL LockAllPrinter();
    void UnlockAllPrinter();

    uint32_t PrinterHandle() const { return m_hPrinter; }
    const CString& QueueName() const { return m_strQueueName; }
    // The ink alert's window (null while none exists).
    HWND InkAlertWindow() const { return m_InkAlertDlg.GetSafeHwnd(); }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnCbnSelchangeComboPrinter();
    void OnBnClickedHeadMaintenance();
    void OnBnClickedPaperSettings();
    void OnBnClickedOperationConditions();
    void OnBnClickedAdjustment();
    void OnBnClickedHistory();
    void OnBnClickedPrinterManagement();
    LRESULT OnSDKEvent(WPARAM kind, LPARAM record);
    void OnLButtonDown(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    // The display name of a queue: the EX queue linked to it, else the queue name itself.
    CString DisplayName(const CString& queueName) const;
    // The deepest enabled pop-up window above the main dialog (the owner of event messages).
    CWnd* FrontMostWindow();
    void RunWalkthrough();
    // Creates and shows the ink alert over the owner (when it does not exist yet).
    void ShowInkAlert(CWnd* owner, const uint32_t* parameters);

    HICON m_hIcon = nullptr;
    CComboBox m_cmbPrinter;
    int m_nPrinterIndex = 0;
    CString m_strSerialNo;
    CString m_strFirmware;
    CString m_strPrinterName;
    int m_nLCID = 0;
    int m_nDateFormat = 2;
    int m_nMeasureUnit = 0;
    uint32_t m_hPrinter = 0;
    CString m_strQueueName;
    std::vector<ZULPrinterInfo> m_PrinterList;
    std::vector<uint32_t> m_LockedPrinters;
    CInkAlertDialog m_InkAlertDlg;
    CString m_strVersion;
};
