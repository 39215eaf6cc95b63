// The views' base under Wine: the rectangle between two markers, moving the view's controls with
// it, and the state bits that show and enable a control only while the view is shown and enabled.
#include "driver/statusmonitor/window/StatusView.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

class TestView : public CStatusView {
public:
    TestView() { m_controls = {311}; }
    bool SetViewStatus(CPrinterStatus*, CProgressInfo*) override { return true; }
};

INT_PTR CALLBACK PlainProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

RECT InDialog(HWND dlg, int id) {
    RECT r{};
    GetWindowRect(GetDlgItem(dlg, id), &r);
    MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

TEST(StatusView, RectangleBetweenMarkersMovesAndItemStates) {
    HWND dlg = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(300), nullptr, &PlainProc, 0);
    ASSERT_NE(dlg, nullptr);
    TestView view;
    ASSERT_TRUE(view.Initialize(dlg, nullptr, 0));
    EXPECT_FALSE(view.InitRect(385, 999, false));  // a missing marker
    ASSERT_TRUE(view.InitRect(385, 381, false));
    RECT a{}, b{}, w{};
    GetWindowRect(GetDlgItem(dlg, 385), &a);
    GetWindowRect(GetDlgItem(dlg, 381), &b);
    GetWindowRect(dlg, &w);
    int32_t width = 0, height = 0;
    view.GetSize(width, height);
    EXPECT_EQ(height, b.top - a.top);
    EXPECT_EQ(width, (w.right - w.left) - 2 * GetSystemMetrics(SM_CYDLGFRAME));
    EXPECT_EQ(view.m_nOriginY, a.top - w.top);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, 381))) << "the second marker is hidden";
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dlg, 385)));
    // Moving the view 12 pixels down carries its control by as much.
    const RECT before = InDialog(dlg, 311);
    view.Move(view.m_nOriginX, view.m_nOriginY + 12);
    const RECT after = InDialog(dlg, 311);
    EXPECT_EQ(after.top, before.top + 12);
    EXPECT_EQ(after.left, before.left);
    // State bits: shown and enabled only while the view is.
    HWND ink = GetDlgItem(dlg, 311);
    view.ShowWindow(false);
    view.EnableWindow(false);
    view.ApplyItemState(ink, kItemVisible | kItemEnabled);
    EXPECT_FALSE(IsWindowVisible(ink));
    EXPECT_FALSE(IsWindowEnabled(ink));
    EXPECT_FALSE(view.ShowWindow(true));  // the previous flag
    EXPECT_FALSE(view.EnableWindow(true));
    view.ApplyItemState(ink, kItemVisible | kItemEnabled);
    EXPECT_TRUE(IsWindowVisible(ink));
    EXPECT_TRUE(IsWindowEnabled(ink));
    view.ApplyItemState(ink, kItemVisible);
    EXPECT_FALSE(IsWindowEnabled(ink));
    view.ApplyItemState(ink, kItemUnknown);  // not the view's: left alone
    EXPECT_TRUE(IsWindowVisible(ink));
    DestroyWindow(dlg);
}

}  // namespace
