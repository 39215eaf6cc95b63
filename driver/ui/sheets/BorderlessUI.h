// The borderless group of the main page: the check box "Borderless" (2125) chooses the
// borderless variant of the current paper source (clearing it chooses the plain sheet source
// again), the enlargement method (2176, "Auto Expand" / "Retain Size") and the expansion amount
// (trackbar 2177 with its labels 2178 to 2181) tune it, and the button 2127 opens the amount
// dialog (5700). Windows builds only.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include "driver/ui/sheets/ComDlg.h"
#include "driver/ui/sheets/ThemedControls.h"

namespace kv::driverui {

// Among the sources compatible with the source (the source itself included), one prints
// without borders (source capability 0x400000 or 0x40000).
bool HasBorderlessVariant(CData& data, int source);

class CBorderlessUI {
public:
    static constexpr int kCheckBox = 2125, kButton = 2127, kMethodList = 2176, kAmountBar = 2177;
    static constexpr int kFirstLabel = 2178, kLastLabel = 2181;

    CBorderlessUI(HWND dialog, CSheetState* state);
    // Shows, enables and fills the controls from the settings.
    void Refresh();
    // 1 when handled.
    int OnCommand(WORD control, WORD notification);
    // The trackbar's end of scroll: the position becomes the expansion amount.
    void OnTrackEnd();
    bool IsBorderlessAvailable();
    bool IsBorderlessLocked();

private:
    void OnBorderlessToggled();
    bool IsBorderlessPaper();
    bool IsBorderlessSource(int source);
    std::wstring Load(int id);
    void ShowControl(int id, bool shown, bool enabled);

    CDlgItemBase m_base;
    int m_nCheckId = kCheckBox, m_nButtonId = kButton;
    bool m_bOwnLabel = true;
    int m_nMethodId = kMethodList, m_nAmountId = kAmountBar;
    bool m_bLastChecked = false;
};

}  // namespace kv::driverui
#endif
