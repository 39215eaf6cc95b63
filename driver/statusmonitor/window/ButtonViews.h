// The status window's command buttons: CButtonView (main button IDOK, the sub button 325, the
// buy-ink button 388 and the link 410 at the bottom of the pop-up, detail and zoom forms) and
// CSimpleStatusView (the body of the simple forms: level icon 31704, a large message 31701 and
// button 31702 repeating the main button). A button type is a string id of the UI resource
// module: its text is the caption, and the status window acts on the id.
#pragma once

#include "driver/statusmonitor/window/LinkLabel.h"
#include "driver/statusmonitor/window/StatusView.h"
#include "driver/statusmonitor/window/StmControl.h"
#include "platform/handles.h"

#include <cstdint>

// The buy-ink button's look: the yellow face, caption string 31299 in bold, face name string
// 170 and point size string 171 when those strings are set.
void AttachBuyInkButton(CIconButton& button, HWND control, HMODULE context);

class CButtonView : public CStatusView {
public:
    CButtonView() = default;
    ~CButtonView() override = default;

    bool Initialize(HWND dialog, HMODULE context, LPARAM extra) override;
    bool EnableWindow(bool enable) override;
    bool ShowWindow(bool show) override;
    bool SetDefaultFocus() override;
    void Move(int32_t x, int32_t y) override;
    bool SetViewStatus(CPrinterStatus*, CProgressInfo*) override { return true; }
    void OnDrawItem(int32_t id, const DRAWITEMSTRUCT* item) override;

    void SetButtons(int32_t mainType, int32_t subType);
    // 1 (IDOK), 310 and 325 (the sub button); kItemUnknown for other ids.
    uint32_t GetItemState(int32_t id) const;
    bool SetItemState(int32_t id, uint32_t bits);

    CStmControl m_SubButton;
    int32_t m_nViewMode = 1;
    int32_t m_bMainAvailable = 1, m_bSubAvailable = 0;
    int32_t m_bBuyInkAllowed = 0;
    CIconButton m_BuyInk;
};

class CSimpleStatusView : public CStatusView {
public:
    CSimpleStatusView() = default;
    ~CSimpleStatusView() override;

    bool Initialize(HWND dialog, HMODULE context, LPARAM extra) override;
    bool EnableWindow(bool enable) override;
    bool ShowWindow(bool show) override;
    bool SetDefaultFocus() override;
    bool SetViewStatus(CPrinterStatus* status, CProgressInfo* progress) override;

    void SetMainButton(int32_t mainType);
    uint32_t GetItemState(int32_t id) const;
    bool SetItemState(int32_t id, uint32_t bits);

    CStmControl m_Icon, m_Message, m_Button, m_Extra1, m_Extra2;
    // Shown by the level icon (STM_SETICON), which never destroys them: the view does.
    kv::platform::UniqueIcon m_hIconFull;   // 31705, for bitmap 512
    kv::platform::UniqueIcon m_hIconEmpty;  // 31706, for bitmap 510
    int32_t m_bButtonEnabled = 1;

private:
    kv::platform::UniqueFont m_hFont;
};

// The 12-point form of a control's font (a new roman font of that height when it has none); the
// caller deletes it.
HFONT TwelvePointFont(HWND control);
