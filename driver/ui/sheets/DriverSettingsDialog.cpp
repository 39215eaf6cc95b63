#include "driver/ui/sheets/DriverSettingsDialog.h"

#include <new>

namespace kv::driverui {

void CDriverInfoUI::OnInitHook() {
    if (!m_pState || !m_pState->settings) return;
    const DriverDevMode* dm = SheetSettings::GetWorkingDevMode(*m_pState->settings);
    // An option exists only when the template holds its box.
    if (GetDlgItem(m_hWnd, kAllowAppIcm)) m_options.push_back({kAllowAppIcm, (dm->dwStateFlags456 & kAllowApplicationIcm) != 0});
    for (const Option& o : m_options) CheckDlgButton(m_hWnd, o.id, o.checked ? BST_CHECKED : BST_UNCHECKED);
}

void CDriverInfoUI::ResetDefaults() {
    CData& data = *m_pState->settings;
    InstallDefaultRecord record{};
    const bool stored = data.GetInstallDefaultDevmode(&record) != 0;
    for (Option& o : m_options) {
        if (o.id == kAllowAppIcm) o.checked = stored && (record.devmode.dwStateFlags456 & kAllowApplicationIcm) != 0;
        CheckDlgButton(m_hWnd, o.id, o.checked ? BST_CHECKED : BST_UNCHECKED);
    }
}

void CDriverInfoUI::OnCommand(WORD id, WORD) {
    if (!m_pState || !m_pState->settings) {
        if (id == kCancel || id == IDCANCEL) EndDialog(m_hWnd, IDCANCEL);
        return;
    }
    CData& data = *m_pState->settings;
    switch (id) {
        case kAllowAppIcm:
            for (Option& o : m_options)
                if (o.id == id) o.checked = IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED;
            return;
        case kResetDefaults:
            ResetDefaults();
            return;
        case kOk:
        case IDOK:
            for (const Option& o : m_options)
                if (o.id == kAllowAppIcm) data.SetIcmOverride(o.checked ? 1 : 0);
            OnOK();
            return;
        case kCancel:
        case IDCANCEL:
            OnCancel();
            return;
        default:
            return;
    }
}

INT_PTR CALLBACK DriverInfoDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return ComDialogProc<CDriverInfoUI>(window, message, wParam, lParam);
}

namespace Peices {

int CUtilDlg::RunDialog(int templateId, DLGPROC procedure) {
    IUtilRes* res = m_pServices ? m_pServices->GetUtilRes() : nullptr;
    if (!res || !m_hParent) return 1;
    const INT_PTR result =
        res->DialogBox(templateId, m_hParent, procedure, reinterpret_cast<LPARAM>(m_pServices->GetSheetState()));
    m_bResult = result == IDOK ? 1 : 0;
    return 0;
}

}  // namespace Peices

namespace UtilImp {

CUtilDlgImp::CUtilDlgImp(HWND page, CSheetState* state, int command)
    : Peices::CUtilDlg(page, nullptr), m_pOwnServices(new (std::nothrow) UtilCommon::CUtilComIns(state)), m_nCommand(command) {
    m_pServices = m_pOwnServices.get();
}

int CUtilDlgImp::Execute() {
    int result = 1;
    if (m_nCommand == kDriverSettings) result = RunDialog(6150, DriverInfoDialogProc);
    else return 1;  // command 32 (printer information, template 6750) is not built yet
    m_bSucceeded = result == 0 ? 1 : 0;
    return result;
}

}  // namespace UtilImp

}  // namespace kv::driverui
