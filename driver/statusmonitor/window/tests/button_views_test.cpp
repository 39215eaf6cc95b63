// The button view and the simple status view on template 102 of our UI resource module: button
// types as captions and actions, the modes' enabling and showing, the default focus, item states,
// the buy-ink button, and the simple view's message, icon and repeated main button.
#include "driver/statusmonitor/window/ButtonViews.h"

#include "driver/statusmonitor/window/tests/views_fixture.h"

namespace {
using viewtest::Views;

// Ties a button view to the dialog that the base fixture makes, and keeps the four controls'
// handles for direct checks. The handles belong to the dialog, so once a test destroys m_dlg they
// are stale until Open runs again.
class Buttons : public Views {
protected:
    // An ASSERT here leaves just this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop the test as well. The ink meter class is registered first because a dialog cannot be
    // created while its template names an unknown window class.
    void Open(int32_t mode) {
        RegisterInkMeterClass(GetModuleHandleW(nullptr));
        ASSERT_NE(MakeWindow(), nullptr);
        ShowWindow(m_dlg, SW_SHOWNOACTIVATE);
        view.m_nViewMode = mode;
        ASSERT_TRUE(view.Initialize(m_dlg, s_ui, 0));
        ok = GetDlgItem(m_dlg, IDOK);
        sub = GetDlgItem(m_dlg, 325);
        buy = GetDlgItem(m_dlg, 388);
        link = GetDlgItem(m_dlg, 410);
    }
    CButtonView view;
    HWND ok = nullptr, sub = nullptr, buy = nullptr, link = nullptr;
};

TEST_F(Buttons, TypesAreCaptionsAndAnEmptyTypeHidesItsButton) {
    ASSERT_NO_FATAL_FAILURE(Open(2));
    view.ShowWindow(true);
    view.EnableWindow(true);
    view.SetButtons(1601, 1616);
    EXPECT_EQ(TextOf(m_dlg, IDOK), L"Stop");
    EXPECT_EQ(TextOf(m_dlg, 325), L"Details");
    EXPECT_TRUE(IsWindowVisible(ok) && IsWindowEnabled(ok));
    EXPECT_TRUE(IsWindowVisible(sub) && IsWindowEnabled(sub));
    // A type without a string (and type 0) hides and disables its button.
    view.SetButtons(1599, 0);
    // The view itself is still shown and enabled here, so what follows comes from the button types
    // alone.
    EXPECT_EQ(view.m_bMainAvailable, 0);
    EXPECT_EQ(view.m_bSubAvailable, 0);
    EXPECT_FALSE(IsWindowVisible(ok));
    EXPECT_FALSE(IsWindowEnabled(ok));
    EXPECT_FALSE(IsWindowVisible(sub));
    // The old "Stop" must go too, not merely be hidden.
    EXPECT_EQ(TextOf(m_dlg, IDOK), L"");
}

TEST_F(Buttons, ModesShowAndEnableTheirButtons) {
    // Each row gives the inputs, then what is shown, then what is enabled. The last two are
    // independent: in the second row buying is not allowed, so the buy button is hidden yet still
    // enabled, and in mode 3 nothing is shown while the buy button and the link are enabled.
    const struct {
        int32_t mode;
        bool show, enable, buyAllowed;
        bool ok, sub, buy, link;           // shown
        bool okOn, subOn, buyOn, linkOn;   // enabled
    } cases[] = {
        {1, true, true, true, true, true, true, true, true, true, true, true},
        {2, true, true, false, true, true, false, true, true, true, true, true},
        {6, true, true, true, true, false, true, false, true, false, true, false},
        {3, true, true, true, false, false, false, false, false, false, true, true},
        {1, false, false, true, false, false, false, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        ASSERT_NO_FATAL_FAILURE(Open(c.mode));
        view.m_bBuyInkAllowed = c.buyAllowed;
        view.SetButtons(1600, 1606);
        view.ShowWindow(c.show);
        view.EnableWindow(c.enable);
        // IsWindowVisible reports a child as visible just when its parents are visible too, so the
        // dialog has to be on screen before the reads below.
        ShowWindow(m_dlg, SW_SHOWNOACTIVATE);
        EXPECT_EQ(IsWindowVisible(ok) != 0, c.ok) << c.mode;
        EXPECT_EQ(IsWindowVisible(sub) != 0, c.sub) << c.mode;
        EXPECT_EQ(IsWindowVisible(buy) != 0, c.buy) << c.mode;
        EXPECT_EQ(IsWindowVisible(link) != 0, c.link) << c.mode;
        EXPECT_EQ(IsWindowEnabled(ok) != 0, c.okOn) << c.mode;
        EXPECT_EQ(IsWindowEnabled(sub) != 0, c.subOn) << c.mode;
        EXPECT_EQ(IsWindowEnabled(buy) != 0, c.buyOn) << c.mode;
        EXPECT_EQ(IsWindowEnabled(link) != 0, c.linkOn) << c.mode;
        // The first row alone shows all four controls, which the count of 4 below relies on. The
        // last row has mode 1 as well, so the show flag is tested too.
        if (c.mode == 1 && c.show) {
            LayOutAlone(view);
            ExpectShownApart(4);  // the main, the sub and the buy-ink buttons and the link
            EXPECT_TRUE(stmtest::CaptureScreen(m_dlg, L"stm_button_view_popup"));
        }
        // Open makes a new dialog on each pass. The handle is cleared so that nothing reaches for
        // the destroyed window.
        DestroyWindow(m_dlg);
        m_dlg = nullptr;
    }
}

TEST_F(Buttons, DefaultFocusAndSubType1614) {
    ASSERT_NO_FATAL_FAILURE(Open(1));
    // Focus goes to the active window's controls, so this test activates the dialog, where Open
    // showed it without activation.
    ShowWindow(m_dlg, SW_SHOW);
    SetForegroundWindow(m_dlg);
    view.SetButtons(1600, 1614);
    view.ShowWindow(true);
    view.EnableWindow(true);
    // Read after the view is shown and enabled, so the repeated SetButtons call is the one thing
    // that could move the focus.
    HWND before = GetFocus();
    view.SetButtons(1600, 1614);
    EXPECT_EQ(GetFocus(), before) << "sub type 1614 leaves the focus where it was";
    EXPECT_TRUE(view.SetDefaultFocus());
    EXPECT_EQ(GetFocus(), sub) << "the pop-up form focuses the sub button";
    view.m_nViewMode = 2;
    EXPECT_TRUE(view.SetDefaultFocus());
    EXPECT_EQ(GetFocus(), ok);
    view.m_nViewMode = 3;
    EXPECT_FALSE(view.SetDefaultFocus());
    // Back to a mode that has a default button, so the refusal below comes from the disabling and
    // not from mode 3.
    view.m_nViewMode = 2;
    view.EnableWindow(false);
    EXPECT_FALSE(view.SetDefaultFocus()) << "a disabled view sets no focus";
}

TEST_F(Buttons, ItemStatesOfTheMainAndSubButtons) {
    ASSERT_NO_FATAL_FAILURE(Open(2));
    view.SetButtons(1600, 1616);
    view.ShowWindow(true);
    view.EnableWindow(true);
    EXPECT_EQ(view.GetItemState(IDOK), kItemVisible | kItemEnabled);
    EXPECT_EQ(view.GetItemState(999), kItemUnknown);
    // The state is given whole: leaving out kItemEnabled disables the button and also clears its
    // availability flag.
    EXPECT_TRUE(view.SetItemState(IDOK, kItemVisible));
    EXPECT_EQ(view.GetItemState(IDOK), kItemVisible);
    EXPECT_EQ(view.m_bMainAvailable, 0);
    // Ids 310 and 325 both reach the sub button. Through 310 it is disabled but m_bSubAvailable
    // stays 1; through 325 the flag drops to 0 as well.
    EXPECT_TRUE(view.SetItemState(310, kItemVisible));  // the sub button only
    EXPECT_EQ(view.GetItemState(325), kItemVisible);
    EXPECT_EQ(view.m_bSubAvailable, 1);
    EXPECT_TRUE(view.SetItemState(325, kItemVisible));
    EXPECT_EQ(view.m_bSubAvailable, 0);
    EXPECT_FALSE(view.SetItemState(388, kItemVisible));
}

TEST_F(Buttons, BuyInkButtonIsDrawnYellowWithItsCaption) {
    ASSERT_NO_FATAL_FAILURE(Open(1));
    view.m_bBuyInkAllowed = 1;
    view.ShowWindow(true);
    view.EnableWindow(true);
    EXPECT_STREQ(view.m_BuyInk.m_strCaption.c_str(), L"Buy Ink");
    EXPECT_EQ(view.m_BuyInk.m_nWeight, 700);
    RECT r{};
    GetClientRect(buy, &r);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen DC on purpose: a new memory DC holds a one-bit bitmap, and a bitmap
    // compatible with it would be monochrome and lose the yellow.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, r.right, r.bottom);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // The draw request is filled in by hand, so the button paints into the bitmap at once without
    // waiting for a WM_DRAWITEM from the system.
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.CtlID = 388;
    item.hwndItem = buy;
    item.hDC = dc;
    item.rcItem = r;
    view.OnDrawItem(388, &item);
    EXPECT_EQ(GetPixel(dc, 4, r.bottom / 2), RGB(255, 204, 0)) << "the face";
    // A bitmap cannot be deleted while a DC holds it, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
}

// Ties the simple status view to the same kind of dialog. Its controls are the message 31701, the
// button 31702 and the icon 31704.
class Simple : public Views {
protected:
    void Open() {
        RegisterInkMeterClass(GetModuleHandleW(nullptr));
        ASSERT_NE(MakeWindow(), nullptr);
        ShowWindow(m_dlg, SW_SHOWNOACTIVATE);
        ASSERT_TRUE(view.Initialize(m_dlg, s_ui, 0));
    }
    CSimpleStatusView view;
};

TEST_F(Simple, MessageIconAndTheRepeatedMainButton) {
    ASSERT_NO_FATAL_FAILURE(Open());
    // Hidden, the view leaves its button alone.
    view.SetMainButton(1601);
    EXPECT_EQ(TextOf(m_dlg, 31702), L"");
    view.ShowWindow(true);
    view.EnableWindow(true);
    view.SetMainButton(1601);
    EXPECT_EQ(TextOf(m_dlg, 31702), L"Stop");
    view.SetMainButton(0);  // nothing changes
    // A type without a string leaves the caption as it was. The button view differs: there 1599
    // empties the caption and hides the button.
    view.SetMainButton(1599);
    EXPECT_EQ(TextOf(m_dlg, 31702), L"Stop");
    CStatusReply reply;
    reply.InkCount = 6;
    auto status = Status(&reply, 1);
    // The expected text comes from the same status object, so the test does not depend on the
    // wording of the resource strings.
    CStmString expected;
    status->LoadStatusMessage(expected);
    view.SetViewStatus(status.get(), nullptr);
    EXPECT_EQ(TextOf(m_dlg, 31701), expected.c_str());
    EXPECT_EQ(SendDlgItemMessageW(m_dlg, 31704, STM_GETICON, 0, 0), 0) << "bitmap 0: no icon";
    // The message is in a 12-point font.
    LOGFONTW lf{};
    GetObjectW(reinterpret_cast<HFONT>(SendDlgItemMessageW(m_dlg, 31701, WM_GETFONT, 0, 0)), sizeof lf, &lf);
    HDC dc = GetDC(m_dlg);
    // A negative height asks for the character height without internal leading: at 96 dpi, 12
    // points give -16.
    EXPECT_EQ(lf.lfHeight, -MulDiv(12, GetDeviceCaps(dc, LOGPIXELSY), 72));
    ReleaseDC(m_dlg, dc);
    // Item states, and the recorded enabled state the view's enabling keeps.
    EXPECT_EQ(view.GetItemState(31702), kItemVisible | kItemEnabled);
    EXPECT_EQ(view.GetItemState(1), kItemUnknown);
    EXPECT_TRUE(view.SetItemState(31702, kItemVisible));
    EXPECT_EQ(view.m_bButtonEnabled, 0);
    // Enabling the whole view must not bring back a button that was disabled on its own, since
    // m_bButtonEnabled is 0 by now.
    view.EnableWindow(true);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(m_dlg, 31702)));
    // The call succeeds although the button is disabled; hiding the view is what makes it fail
    // below.
    EXPECT_TRUE(view.SetDefaultFocus());
    view.ShowWindow(false);
    EXPECT_FALSE(view.SetDefaultFocus());
    ShowWindow(m_dlg, SW_SHOWNOACTIVATE);
}

}  // namespace
