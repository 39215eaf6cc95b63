// The first page of the printing preferences, "Main" (template 900): what this build of the page
// does. It holds the status-monitor suppression lock of the driver-side utility library from its
// initialisation to its destruction, shows the driver version, disables "Display Printer Status"
// when status monitoring is switched off, starts the maintenance tool, shows and changes
// the paper type, orientation, copies and collate with their pictures, and keeps every input control disabled on
// a sheet opened without permission to change settings. The other groups join it as they are built. Windows builds only.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <cstdint>

#include "driver/ui/sheets/BorderlessUI.h"
#include "driver/ui/sheets/ComDlg.h"
#include "driver/ui/sheets/DriverSettingsDialog.h"
#include "driver/ui/sheets/LanguageUI.h"
#include "driver/ui/sheets/MediaUI.h"
#include "driver/ui/sheets/PaperSizeList.h"
#include "driver/ui/sheets/StatusToolCommand.h"
#include "driver/ui/sheets/UtilServices.h"
#include "platform/handles.h"

namespace kv::driverui {

class CPropMain : public CComPropSheet {
public:
    static constexpr int kDialogId = 900;
    CPropMain() : CComPropSheet(kDialogId) {}
    ~CPropMain() override;
    void OnInitDialog(HWND window, const PROPSHEETPAGEW* page) override;
    void OnDestroy() override;
    // The apply step before the DEVMODE is stored: the language group's choice.
    void OnCommitHook() override;
    void OnPaint();
    void OnCommand(WORD id, WORD code);
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result);
    void OnDrawItem(const DRAWITEMSTRUCT* item);
    // Every group shows the live settings again.
    void UpdateControls();
    // 1 when the tool was started.
    int RunMaintenanceTool();
    // Edition B's status action: starts the print manager for the sheet's printer; 1 when started.
    int RunExDriverToolSTM();

private:
    using LockFn = void* (*)();
    using UnlockFn = bool (*)(void*);
    void SetUpSuppressionLock();
    // The colour-correction window, made hidden when first asked for; null when the sheet has none.
    HWND ColorWindow();
    void ShowVersionText();
    void SetUpCopies();
    // The groups' commands: 1 when the settings changed.
    int OnOrientationCommand();
    int OnCopiesCommand(WORD code);
    int OnCollateCommand();
    int OnReverseCommand();
    // Colour management: the modes' buttons and the colour-correction window's button.
    void SetUpColorManagement();
    void RefreshColorManagement();
    int OnColorManagementCommand(WORD id);
    // Image quality: the levels the current media offers, the current mode selected.
    void RefreshQualityList();
    int OnQualityCommand(WORD code);
    // Reset to defaults after the user's OK: 1 when the settings were reset.
    int OnResetCommand();
    void RefreshCopies();

    platform::UniqueModule m_hZulModule;
    LockFn m_fnLockStmOff = nullptr;
    UnlockFn m_fnUnLockStmOff = nullptr;
    void* m_hLock = nullptr;
    bool m_bWritingCopies = false;  // the copies group is writing its edit itself
    bool m_bColorKeysHooked = false;  // this page's thread holds the colour window's keyboard entry
    std::unique_ptr<UtilCommon::CUtilComIns> m_pServices;       // kept for the page's lifetime
    std::unique_ptr<UtilImp::CQuorelImp> m_pStatusCommand;     // "Display Printer Status"
    std::unique_ptr<UtilImp::CUtilDlgImp> m_pSettingsCommand;  // "Advanced Settings"
    std::unique_ptr<CMediaUI> m_pMedia;                         // "Paper Type"
    std::unique_ptr<CPaperSizeList> m_pPaperSize;               // "Paper Size"
    std::unique_ptr<CBorderlessUI> m_pBorderless;               // "Borderless"
    std::unique_ptr<CLanguageUI> m_pLanguage;                   // "Language"
};

// The dialog procedure of template 900 (the page parameter: a CSheetState).
INT_PTR CALLBACK MainPageDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace kv::driverui
#endif
