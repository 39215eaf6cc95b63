// The warning that another printer driver should be used (template 6950, edition A): the linked
// driver's name in the text, a box that stops the warning from being shown again. Windows only.
#pragma once

#ifdef _WIN32
#include "driver/ui/sheets/ComDlg.h"

namespace kv::driverui {

class CDriverUseWarning : public CComDlg {
public:
    static constexpr int kTemplate = 6950;
    static constexpr int kText = 6951, kDontShowAgain = 6952, kOk = 6953;
    static constexpr int kTextFormat = 6970;  // "Use %s instead of this printer driver."
    CDriverUseWarning() : CComDlg(kTemplate) {}
    void OnInitHook() override;
    void OnCommand(WORD id, WORD code);
    using CComDlg::OnMessage;
};

// The dialog procedure of template 6950 (parameter: the sheet state).
INT_PTR CALLBACK DriverUseWarningDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace kv::driverui
#endif
