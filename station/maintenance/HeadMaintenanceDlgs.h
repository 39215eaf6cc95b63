// The head-maintenance menu (129) and its working screens: diagnostic cleaning (151), forced
// cleaning (130) and nozzle check (131). Each starts one maintenance through the SDK, waits
// under the progress dialog, and reports the completion that the SDK's callback sends.
#pragma once

#include "station/maintenance/ProgressDlg.h"
#include "station/maintenance/ZULBaseDlg.h"

#include <cstdint>

class CHeadMaintenanceDlg : public CZULBaseDlg {
public:
    CHeadMaintenanceDlg() : CZULBaseDlg(129) {}
    uint32_t m_hPrinter = 0;

protected:
    void OnBnClickedDiagnostic();
    void OnBnClickedForced();
    void OnBnClickedNozzleCheck();
    DECLARE_MESSAGE_MAP()
};

// What the three working screens share: starting a maintenance under the progress dialog and
// recognising its completion.
class CMaintenanceScreenDlg : public CZULBaseDlg {
public:
    uint32_t m_hPrinter = 0;

protected:
    CMaintenanceScreenDlg(UINT templateId, UINT captionId) : CZULBaseDlg(templateId), m_captionId(captionId) {}
    // Shows message 400 and returns false when there is no printer.
    bool HasPrinter();
    // Opens the progress dialog with the title and starts the maintenance; on a refusal closes
    // it again. The SDK's code (0: started).
    int Start(UINT titleId, int32_t maintenanceId, void* parameter, void* result);
    // Closes the progress dialog; no screen waits any more.
    void EndWait();
    // A maintenance completion of this process's SDK (kind 2 with the record being sent).
    static bool IsCompletion(WPARAM kind, LPARAM record, QRMFinishMaintenanceCallbackData& out);
    void Show(UINT textId) { ShowText(LoadText(textId)); }
    void ShowText(const CString& text);
    static CString LoadText(UINT id);

    CProgressDlg m_progress;
    const UINT m_captionId;
};

class CAutoCleaningDlg : public CMaintenanceScreenDlg {
public:
    CAutoCleaningDlg() : CMaintenanceScreenDlg(151, 176) {}
    int32_t m_nClogged = 0;

protected:
    void OnBnClickedButtonAction();
    LRESULT OnFinishProcess(WPARAM kind, LPARAM record);
    DECLARE_MESSAGE_MAP()
};

class CHeadCleaningDlg : public CMaintenanceScreenDlg {
public:
    CHeadCleaningDlg() : CMaintenanceScreenDlg(130, 179) {}
    int m_nCleaningLevel = 0;  // 0 Normal, 1 Power

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnBnClickedButtonClexe();
    LRESULT OnFinishProcess(WPARAM kind, LPARAM record);
    DECLARE_MESSAGE_MAP()

private:
    // The inks and the maintenance cartridge that stop a power cleaning (empty when unreadable).
    CString Consumables();
    int32_t m_nParameter = 0;
};

class CNozzleCheckDlg : public CMaintenanceScreenDlg {
public:
    CNozzleCheckDlg() : CMaintenanceScreenDlg(131, 180) {}
    int32_t m_nClogged = 0;
    int m_nCheckMethod = 0;  // 0 automatic, 1 check pattern

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnBnClickedButtonAction();
    LRESULT OnFinishProcess(WPARAM kind, LPARAM record);
    DECLARE_MESSAGE_MAP()
};
