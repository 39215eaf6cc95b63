// The balloon help of a dialog: a tooltip control detects the mouse resting on a control but
// stays invisible; the text is drawn in the driver's own balloon window (template 16150) with an
// information icon in the tooltip colours. Each balloon owns its text buffers, so sheets on
// several threads never share one. Windows builds only.
#pragma once

#ifdef _WIN32
#include <windows.h>
#include <commctrl.h>

#include <array>
#include <string>

namespace kv::driverui {

class CSheetState;

// The balloon's size and its text rectangle for a text (Measure's arithmetic, for tests).
struct BalloonLayout {
    SIZE size{};
    RECT text{};
    UINT format = DT_SINGLELINE;
};
// textWidth/textHeight: the measured text; fontHeight: the font's height; bitmap: 16151's size.
BalloonLayout ComputeBalloonLayout(SIZE text, int fontHeight, SIZE bitmap, bool severalLines);
// The balloon's top-left corner for the cursor, the limit (desktop or work area), whether the
// limit is a work area, and the reference (tooltip) rectangle.
POINT PlaceBalloon(SIZE balloon, POINT cursor, const RECT& limit, bool workArea, const RECT& reference);

class CBalloonHelp {
public:
    CBalloonHelp(HWND owner, int dialogId, CSheetState* state);
    ~CBalloonHelp();
    CBalloonHelp(const CBalloonHelp&) = delete;
    CBalloonHelp& operator=(const CBalloonHelp&) = delete;

    // textOrId: a text, or a string id when isStringId.
    void OnNotify(const wchar_t* text, int stringId, NMHDR* header, bool isStringId);
    void Hide();
    void Destroy();
    bool IsShown() const { return m_bShown; }
    int ExplainedControl() const { return m_nControlId; }
    HWND BalloonWindow() const { return m_hBalloon; }
    HWND TooltipWindow() const { return m_hTooltip; }
    bool BalloonsEnabled() const { return m_bEnabled; }
    const RECT& TextRect() const { return m_rcText; }
    UINT Format() const { return m_uFormat; }
    const wchar_t* Text() const { return m_szText.data(); }
    // Shows the balloon for a control as TTN_SHOW does (tests call it with the control's id).
    void ShowForControl(const wchar_t* text, int stringId, bool isStringId, int controlId);
    void Paint(HDC dc);
    void RegisterTool(HWND child);

private:
    static BOOL CALLBACK EnumToolChild(HWND child, LPARAM self);
    void ProvideText(NMTTDISPINFOW* info, const wchar_t* text, int stringId, bool isStringId);
    bool Measure(SIZE& size);
    HFONT CreateTextFont(HDC dc) const;
    void PlaceAtCursor(SIZE size, const RECT& reference);
    void DrawInfoIcon(HDC dc);
    void HideTooltip();
    std::wstring UiString(int id) const;

    HINSTANCE m_hModule = nullptr;
    HMODULE m_hUiModule = nullptr;
    HWND m_hOwner = nullptr;
    int m_nDialogId = 0;
    HWND m_hTooltip = nullptr;
    bool m_bRegistering = true;
    HWND m_hBalloon = nullptr;
    bool m_bShown = false;
    int m_nControlId = 0;
    RECT m_rcText{};
    UINT m_uFormat = DT_SINGLELINE;
    std::array<wchar_t, 256> m_szText{};
    std::array<wchar_t, 256> m_szTipText{};  // the tooltip's text of a string id, this balloon's own
    bool m_bEnabled = true;
    CSheetState* m_pState = nullptr;
};

}  // namespace kv::driverui
#endif
