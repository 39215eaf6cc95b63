// The gray adjustment menu (135): the print qualities that the loaded paper allows, and the way
// into the colour balance, density and gradation adjustment of that paper and quality. The menu
// owns the gray engine while it is open: it takes the process-wide facade and binds the
// colour-correction library when it is made, and lets both go when it is destroyed.
#pragma once

#include "station/maintenance/ZULBaseDlg.h"

#include <cstdint>

namespace ZULGray {
class ApplicationFacade;
class CDllGray;
}  // namespace ZULGray

class CGlayDlg : public CZULBaseDlg {
public:
    CGlayDlg();
    ~CGlayDlg() override;

    uint32_t m_hPrinter = 0;
    CString m_strQueueName;
    int m_nQualityIndex = 0;
    CComboBox m_cmbQuality;
    ZULGray::ApplicationFacade* m_pFacade = nullptr;
    ZULGray::CDllGray* m_pDllGray = nullptr;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnBnClickedColorBalance() { OpenAdjustment(0); }
    void OnBnClickedDensity() { OpenAdjustment(1); }
    void OnBnClickedGradation() { OpenAdjustment(2); }
    DECLARE_MESSAGE_MAP()

private:
    void OpenAdjustment(int paneKind);
    void Fail(UINT textId);
};
