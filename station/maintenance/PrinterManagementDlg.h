// The printer-management menu (167): the screens that change the station's printers, and on
// leaving after a change the firmware updates the printers need and the offer to restart Windows.
#pragma once

#include "common/PrinterDBAccessor.h"
#include "station/maintenance/ProgressDlg.h"
#include "station/maintenance/ZULBaseDlg.h"

#include <vector>

// The firmware-update unit's end of all updates (to the window it was given).
constexpr UINT WM_FINISH_FIRMUPDATE = 0x4C7;

class CPrinterManagementDlg : public CZULBaseDlg {
public:
    CPrinterManagementDlg() : CZULBaseDlg(167) {}
    int m_nMeasureUnit = 0;
    int m_nLCID = 0;
    std::vector<ZULPrinterInfo>* m_pPrinterList = nullptr;
    int m_nApplied = 0;  // 1 once a screen reported a change

protected:
    void OnBnClickedFirmwareUpdate();
    void OnBnClickedRegisterDelete();
    void OnBnClickedReplace();
    void OnBnClickedSpoolFolder();
    void OnBnClickedUpdatePaperInformation();
    void OnBnClickedOk();
    void OnCancel() override { OnBnClickedOk(); }
    LRESULT OnFinishFirmUpdate(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    // Message 531; on Yes the restart of Windows.
    void OfferRestart();

    CProgressDlg m_progress;
};
