// The firmware update screen (165): updates the firmware of every registered, connected printer
// that needs it through the process's firmware-update unit, under an on-top progress dialog until
// the unit reports the last printer's end (0x4C7).
#pragma once

#include "station/maintenance/ProgressDlg.h"
#include "station/maintenance/ZULBaseDlg.h"

class CFirmDlg : public CZULBaseDlg {
public:
    CFirmDlg() : CZULBaseDlg(165) {}

protected:
    void OnBnClickedButtonUpdate();
    LRESULT OnFinishProcess(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    CProgressDlg m_progress;
};
