/*
 * Fills the warning from the sheet state, writes the "don't show again" choice into settings flag
 * word B as soon as the box is clicked, and supplies the command that runs the dialog. The command
 * hands the sheet state to the dialog procedure as its parameter, and both handlers do nothing
 * without that state and its settings.
 */
#include "driver/ui/sheets/DriverUseWarning.h"

#include <string>

#include "driver/ui/sheets/CQYRes.h"
#include "driver/ui/sheets/UtilServices.h"

namespace kv::driverui {

void CDriverUseWarning::OnInitHook() {
    if (!m_pState || !m_pState->settings) return;
    CData& data = *m_pState->settings;
    SetWindowTextW(m_hWnd, reinterpret_cast<const wchar_t*>(data.GetPrinterName()));
    // Only the one "%s" of the module's format is replaced, with the linked driver's name.
    std::wstring text = m_pState->resources ? m_pState->resources->LoadUiString(kTextFormat) : std::wstring();
    const std::size_t at = text.find(L"%s");
    // Replacing the two characters "%s" directly, instead of formatting, leaves other percent
    // signs in the text as they are; a text without "%s" is shown unchanged.
    if (at != std::wstring::npos) text.replace(at, 2, m_pState->linkedDriverName.data());
    SetDlgItemTextW(m_hWnd, kText, text.c_str());
    CheckDlgButton(m_hWnd, kDontShowAgain, BST_UNCHECKED);
}

void CDriverUseWarning::OnCommand(WORD id, WORD) {
    if (!m_pState || !m_pState->settings) return;
    CData& data = *m_pState->settings;
    switch (id) {
        case kDontShowAgain: {
            const std::uint32_t word = SheetSettings::GetFlagsBWord(data);
            const bool on = IsDlgButtonChecked(m_hWnd, kDontShowAgain) == BST_CHECKED;
            // Only the one warning bit changes, so the other flags in the word keep their values.
            SheetSettings::SetFlagsBWord(data, on ? word | SheetSettings::kDriverChoiceWarningOff
                                                  : word & ~SheetSettings::kDriverChoiceWarningOff);
            break;
        }
        case kOk:
        case IDOK:
            OnOK();
            break;
        case IDCANCEL:
            EndWith(IDCANCEL);  // closing the warning keeps the box's choice
            break;
        default:
            break;
    }
}

INT_PTR CALLBACK DriverUseWarningDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return ComDialogProc<CDriverUseWarning>(window, message, wParam, lParam);
}

// The warning's command (in this file with the warning, which edition B's module lacks).
namespace UtilImp {

// Returns 1 when the resources or the parent are missing and 0 once the dialog call has been made,
// whichever button ended it.
int CDrvChoiseWrnUIImp::Execute() {
    IUtilRes* res = m_pServices ? m_pServices->GetUtilRes() : nullptr;
    if (!res || !m_hParent) return 1;
    res->DialogBox(m_wTargetId, m_hParent, DriverUseWarningDialogProc, reinterpret_cast<LPARAM>(m_pServices->GetSheetState()));
    return 0;
}

}  // namespace UtilImp

}  // namespace kv::driverui
