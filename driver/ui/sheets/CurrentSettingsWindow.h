// The current-settings window (template 2960, "Current settings"): a modeless window beside the
// document sheet that lists the live settings' rows under their headings, with "Always show
// current settings." (2962) and "Close" (2963). It follows the sheet (a message hook of the
// sheet's thread), cannot be dragged, closes with Escape (a keyboard hook that also gives its
// controls keyboard navigation), and keeps the sheet's pages that registered. Windows builds only.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "driver/ui/sheets/ComDlg.h"
#include "driver/ui/sheets/PageGeometry.h"
#include "driver/ui/sheets/PanelLayout.h"

namespace kv::driverui {

class CDlgCurrentSetting : public CComDlg {
public:
    static constexpr int kDialogId = 2960;
    static constexpr int kPanel = 2961, kAlwaysShow = 2962, kClose = 2963;
    // Per-user message flags (driver registry item 120, "MESDLG_FLAG"); bit 0x20: always show.
    static constexpr std::uint16_t kMessageFlagsItem = 120;
    static constexpr std::uint32_t kAlwaysShowBit = 0x20;

    CDlgCurrentSetting() : CComDlg(kDialogId) {}
    void OnInitDialog(HWND window, CSheetState* state) override;
    void OnActivate(WPARAM state) override;
    void OnCommand(WORD id, WORD code);
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result);

    // The windows registered (the sheet's pages), each once.
    const std::vector<HWND>& Registered() const { return m_windows; }
    // Draws the summary panel into a DC of the panel's client size (the row labels in order).
    void DrawPanel(HDC dc, const RECT& client);
    // The layout picture in the sheet's rectangle: poster tiles or the page cells with their
    // sample images, shadows, printable areas and outlines.
    void DrawLayoutPicture(HDC dc, const PanelRect& sheet, const PageRect& paper, const PageRect& document);
    void DrawSample(HDC dc, const PanelRect& cell, int bitmapId, DWORD rop);
    // The orientation icon of the selected paper and source, its top left at (x, y), and its
    // overlay at the lower right; the icon's height (0 when it could not be drawn).
    int DrawOrientationIcon(HDC dc, int x, int y);
    // The row labels (string ids) in drawing order for the live settings. Exposed for tests.
    std::vector<int> RowLabels() const;
    // The value drawn after a row's label (empty for headings and rows without a value).
    std::wstring RowValue(int label) const;

    // Whether the window should be shown when the sheet opens: the always-show bit of the
    // per-user message flags (0x20 when the item is absent).
    static bool AlwaysShow(CData& data);

    // The hooks of the sheet's thread: the follow hook posts WM_USER 1 to the page for mouse
    // moves and button releases; the keyboard hook closes the window on Escape and runs its
    // dialog keys. Installed by the page that created the window, removed by it.
    static void InstallHooks(HWND page, HWND window);
    static void RemoveHooks();

private:
    void RefreshCheckBox();
    void Register(HWND window);
    void CloseWindow();

    std::vector<HWND> m_windows;
    int m_nSide = 1;
};

INT_PTR CALLBACK CurrentSettingsDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace kv::driverui
#endif
