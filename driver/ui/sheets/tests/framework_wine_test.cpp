// The sheets' framework pieces on real windows: combo boxes with item values, the visual-styles
// holder over a stand-in library, themed buttons and spin pairs, the command services and the
// form-object registry, and the balloon help over the built resource modules.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "driver/ui/engine/tests/EngineFixture.h"
#include "driver/ui/sheets/BalloonHelp.h"
#include "driver/ui/sheets/CQYRes.h"
#include "driver/ui/sheets/ComDlg.h"
#include "driver/ui/sheets/DlgMessage.h"
#include "driver/ui/sheets/DriverSettingsDialog.h"
#include "driver/ui/sheets/StatusToolCommand.h"
#include "driver/ui/sheets/PaperOptionDialogs.h"
#include "driver/ui/sheets/SheetState.h"
#include "driver/ui/sheets/ThemedControls.h"
#include "driver/ui/sheets/UtilServices.h"
#include "driver/ui/sheets/tests/SheetTestSupport.h"
#include "platform/handles.h"
#include "tests/uidriver/SheetDriver.h"

namespace kv::driverui {
namespace {

// Sends live windows the messages Windows itself would send and reads back the state each
// framework piece keeps. PageWindow builds a hidden frame with page 900 inside it; the
// themed-control and balloon fixtures extend it, and their teardown order matters because windows,
// libraries and resources depend on each other. MessageDialog runs modal dialogs on a second
// thread while the test thread operates them, and both look at one settings object, so a change
// can be checked while the dialog is still open. The plain tests cover arithmetic, lookup tables
// and the results given when parts are missing. PlainDialog answers FALSE to every message, which
// leaves them all to the default dialog handling.
INT_PTR CALLBACK PlainDialog(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The main page's template as a plain modeless dialog on the test thread.
class PageWindow : public ::testing::Test {
protected:
    void SetUp() override {
        resources_ = std::make_unique<CQYRes>(test::DriverModules(), L"KV470", L"KV470");
        // The template below is loaded from this object's module, so an unusable one has to end
        // the setup here.
        ASSERT_TRUE(resources_->IsUsable());
        // The classes of the page's controls must be registered before the dialog is created,
        // since creating a dialog fails when its template names an unknown class.
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS | ICC_BAR_CLASSES};
        InitCommonControlsEx(&controls);
        frame_ = CreateWindowExW(0, L"STATIC", L"Frame", WS_OVERLAPPEDWINDOW, 40, 40, 640, 560, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(frame_, nullptr);
        dialog_ = CreateDialogParamW(resources_->UiModule(), MAKEINTRESOURCEW(900), frame_, PlainDialog, 0);
        ASSERT_NE(dialog_, nullptr);
        // Makes the page enabled whatever style its template gives it.
        EnableWindow(dialog_, TRUE);
    }
    void TearDown() override {
        // Destroying the frame takes the page with it, so dialog_ is not destroyed separately. The
        // frame is null if the setup stopped before creating it.
        if (frame_) DestroyWindow(frame_);
    }
    HWND frame_ = nullptr;
    std::unique_ptr<CQYRes> resources_;
    HWND dialog_ = nullptr;
};

TEST_F(PageWindow, ComboBoxItemsCarryTheirValues) {
    CQYComboBox combo(dialog_, 2103);
    for (const wchar_t* text : {L"Plain", L"Photo", L"Matte", L"Photo again"})
        SendMessageW(combo.Window(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(combo.GetSelectedValue(), CB_ERR) << "nothing selected";
    // 1 reports a stored value. Items 1 and 3 both get 20 below, to test the lookup of a
    // duplicate.
    EXPECT_EQ(combo.SetItemValue(0, 10), 1);
    combo.SetItemValue(1, 20);
    combo.SetItemValue(2, 30);
    combo.SetItemValue(3, 20);
    // CB_ERR is also -1 and is what GetSelectedValue gives when nothing is selected, so a stored
    // -1 could not be told apart from it. The refused call leaves the earlier 30 in place.
    EXPECT_EQ(combo.SetItemValue(2, -1), -1) << "-1 is never stored";
    EXPECT_EQ(SendMessageW(combo.Window(), CB_GETITEMDATA, 2, 0), 30);

    // Items 1 and 3 both carry 20; the search runs from the top and selects item 1, "Photo".
    EXPECT_EQ(combo.SelectByValue(20), 1) << "the first item carrying the value";
    EXPECT_EQ(combo.GetSelectedValue(), 20);
    wchar_t text[32] = {};
    EXPECT_GT(combo.GetSelectedText(text), 0);
    EXPECT_STREQ(text, L"Photo");
    // An unknown value returns -1 and does not clear the selection, so item 1 stays selected.
    EXPECT_EQ(combo.SelectByValue(99), -1);
    EXPECT_EQ(SendMessageW(combo.Window(), CB_GETCURSEL, 0, 0), 1) << "the selection is kept";

    CQYWnd button(dialog_, 2148);
    button.EnableAndShow(FALSE);
    EXPECT_FALSE(IsWindowEnabled(button.Window()));
    // Reads the style bit because IsWindowVisible also depends on the parents, and the fixture's
    // frame is never shown in this test.
    EXPECT_FALSE(GetWindowLongW(button.Window(), GWL_STYLE) & WS_VISIBLE);
    button.EnableAndShow(TRUE);
    EXPECT_TRUE(IsWindowEnabled(button.Window()));
}

TEST(VisualStyles, AMissingLibraryOrFunctionGivesZeroEverywhere) {
    // The module is real and loaded but exports none of the theme functions, so each lookup fails
    // and each wrapper has to fall back to zero.
    CUxThemeDll none(GetModuleHandleW(L"kernel32.dll"));  // a module without the functions
    RECT r{0, 0, 4, 4};
    EXPECT_FALSE(none.IsThemeActive());
    EXPECT_EQ(none.OpenThemeData(nullptr, L"Button"), nullptr);
    EXPECT_EQ(none.DrawThemeBackground(nullptr, nullptr, 1, &r, &r), 0);
    EXPECT_EQ(none.GetThemeSysColor(nullptr, 5), 0u);
    EXPECT_EQ(none.EnableThemeDialogTexture(nullptr, 2), 0);
    // The answer depends on the machine's settings, so it is discarded; what counts is that the
    // call can be made through the real library.
    CUxThemeDll system;  // the system folder's library, owned
    (void)system.IsThemeActive();
}

class ThemedControls : public PageWindow {
protected:
    void SetUp() override {
        PageWindow::SetUp();
        stub_ = LoadLibraryW((uidriver::ProgramFolder() + L"KvUxThemeStub.dll").c_str());
        ASSERT_NE(stub_, nullptr);
        setActive_ = reinterpret_cast<void (*)(BOOL)>(GetProcAddress(stub_, "KvThemeSetActive"));
        setDrawFails_ = reinterpret_cast<void (*)(BOOL)>(GetProcAddress(stub_, "KvThemeSetDrawFails"));
        lastText_ = reinterpret_cast<const wchar_t* (*)()>(GetProcAddress(stub_, "KvThemeLastText"));
        closed_ = reinterpret_cast<int (*)()>(GetProcAddress(stub_, "KvThemeClosed"));
        ASSERT_TRUE(setActive_ && setDrawFails_ && lastText_ && closed_);
        holder_ = std::make_unique<CUxThemeDll>(stub_);
    }
    void TearDown() override {
        // The holder and the windows go first, while the library they may still call is loaded.
        // The two switches are then set back through function pointers into that library, so
        // FreeLibrary has to come last.
        holder_.reset();
        PageWindow::TearDown();
        setActive_(FALSE);
        setDrawFails_(FALSE);
        FreeLibrary(stub_);
    }
    HMODULE stub_ = nullptr;
    // These four pointers lead into stub_ and are valid only between its loading and FreeLibrary.
    void (*setActive_)(BOOL) = nullptr;
    void (*setDrawFails_)(BOOL) = nullptr;
    const wchar_t* (*lastText_)() = nullptr;
    int (*closed_)() = nullptr;
    std::unique_ptr<CUxThemeDll> holder_;
};

TEST_F(ThemedControls, AButtonHotTracksOnlyWhileAStyleIsActive) {
    HWND button = GetDlgItem(dialog_, 2148);
    // Kept from before the subclassing, so the end of the test can compare it with the procedure
    // that removal puts back.
    const LONG_PTR plain = GetWindowLongPtrW(button, GWLP_WNDPROC);
    ASSERT_TRUE(InstallThemedButton(button, *holder_));
    // The record is updated in place, so this one pointer shows each state change below. It must
    // not be used after RemoveThemedButton, when the lookup finds no record any more.
    const ThemedControlRecord* record = FindThemedRecord(button);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->state, kThemeStateNormal);
    EXPECT_EQ(record->theme.Module(), stub_) << "the record shares the sheet's library";

    setActive_(FALSE);
    SendMessageW(button, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
    EXPECT_EQ(record->state, kThemeStateNormal) << "no style: never hot";
    setActive_(TRUE);
    // The same mouse move as before, now with an active style: the style is checked at each move
    // and not just when the button is installed.
    SendMessageW(button, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
    EXPECT_EQ(record->state, kThemeStateHot);
    SendMessageW(button, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(record->state, kThemeStateNormal);
    // EnableWindow delivers WM_ENABLE before it returns, so the record can be checked on the next
    // line.
    EnableWindow(button, FALSE);
    EXPECT_EQ(record->state, kThemeStateDisabled);
    EnableWindow(button, TRUE);
    EXPECT_EQ(record->state, kThemeStateNormal);

    // The count runs on for as long as the library is loaded, so the test compares the difference
    // of one and not a fixed number.
    const int closedBefore = closed_();
    RemoveThemedButton(button);
    EXPECT_EQ(FindThemedRecord(button), nullptr);
    EXPECT_EQ(GetWindowLongPtrW(button, GWLP_WNDPROC), plain) << "the old procedure is back";
    EXPECT_EQ(closed_(), closedBefore + 1) << "its theme data closed";
}

TEST_F(ThemedControls, TheSpinButtonFaceShowsPlusMinusOrNothing) {
    HWND edit = GetDlgItem(dialog_, 2509), spin = GetDlgItem(dialog_, 2510);
    platform::UniqueDC dc(CreateCompatibleDC(nullptr));
    // The bitmap is made to match the screen, because one made to match a fresh memory DC would be
    // monochrome.
    platform::UniqueWindowDC screen(nullptr, GetDC(nullptr));
    platform::UniqueBitmap bitmap(CreateCompatibleBitmap(screen.get(), 20, 20));
    SelectObject(dc.get(), bitmap.get());
    // Filled in by hand instead of waiting for a WM_DRAWITEM message; fields not set here stay
    // zero.
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.hwndItem = spin;
    item.hDC = dc.get();
    item.rcItem = {0, 0, 20, 20};
    // Without a record there is no theme to draw with, so the function returns 0. The same item
    // succeeds once the pair is installed.
    EXPECT_EQ(DrawThemedSpinButton(&item, L"+", TRUE), 0) << "not subclassed";

    ASSERT_TRUE(InstallThemedSpinPair(edit, spin, *holder_));
    EXPECT_NE(FindThemedRecord(edit), nullptr);
    EXPECT_NE(FindThemedRecord(spin), nullptr);
    struct Case {
        const wchar_t* text;
        const wchar_t* face;
    };
    // The first character decides the face: "-7" is drawn as "-", while "abc" and the empty text
    // both give a single blank.
    for (const Case& c : {Case{L"+", L"+"}, Case{L"-7", L"-"}, Case{L"abc", L" "}, Case{L"", L" "}}) {
        // The text's address is printed because a wide string cannot be streamed into the narrow
        // failure message.
        EXPECT_EQ(DrawThemedSpinButton(&item, c.text, TRUE), 1) << static_cast<const void*>(c.text);
        EXPECT_STREQ(lastText_(), c.face);
    }
    setDrawFails_(TRUE);
    // The text "+" drew successfully above, so the 0 here comes from the failing background.
    EXPECT_EQ(DrawThemedSpinButton(&item, L"+", FALSE), 0) << "a failing background stops the drawing";
    RemoveThemedSpinPair(edit, spin);
    EXPECT_EQ(FindThemedRecord(edit), nullptr);
    EXPECT_EQ(FindThemedRecord(spin), nullptr);
}

// The smallest form object: it answers to exactly one id. The registry stores bare pointers, so
// the objects stay owned by the test.
struct FormObject : IFormObj {
    explicit FormObject(int id) : target(id) {}
    int IsTarget(int id) override { return id == target; }
    int GetTargetId() override { return target; }
    int target;
};

TEST(FormObjects, TheRegistryHoldsTwentyAndFindsTheFirst) {
    WinObj::CWinObj registry;
    std::vector<std::unique_ptr<FormObject>> objects;
    // The targets run from 1000 to 1020. With room for twenty, the last one, 1020, is the one
    // refused.
    for (int i = 0; i < 21; ++i) objects.push_back(std::make_unique<FormObject>(1000 + i));
    for (auto& o : objects) registry.Add(o.get());
    EXPECT_EQ(registry.GetElements()->GetCount(), 20u) << "the 21st is not stored";
    // The ids start at 1 and each Add takes one, stored or not: 21 calls leave 22 as the next.
    EXPECT_EQ(registry.NextId(), 22u) << "but it used up an id";
    EXPECT_EQ(registry.Find(1020), nullptr);
    // Index 20 is one past the last stored element and gives null.
    EXPECT_EQ(registry.GetElements()->GetAt(20), nullptr);

    registry.Remove(objects[3].get());
    EXPECT_EQ(registry.GetElements()->GetCount(), 19u);
    EXPECT_EQ(registry.GetElements()->GetAt(3), objects[4].get()) << "later elements move down";
    // The twin has the same target as objects[5] and is added behind it, so the search from the
    // front meets the older one first.
    FormObject twin(1005);
    registry.Add(&twin);
    EXPECT_EQ(registry.Find(1005), objects[5].get()) << "the one added first";
    // Removal goes by target id and not by pointer: passing the twin takes out objects[5] as well.
    registry.Remove(&twin);
    EXPECT_EQ(registry.Find(1005), nullptr) << "every element with that target goes";
}

TEST(CommandServices, MissingPartsGiveNothingAndCommandsDoNotRun) {
    // With no sheet state behind it, each call still returns a zero or null result, so callers
    // need not test for the state first.
    UtilCommon::CUtilComIns none(nullptr);
    EXPECT_EQ(none.GetUtilRes(), nullptr);
    EXPECT_EQ(none.GetCommandWord(), 0);
    EXPECT_EQ(none.SetSheetValue(5), 0);
    EXPECT_EQ(none.GetPermission(), 0);

    CSheetState state;  // no settings, resources or theme holder
    UtilCommon::CUtilComIns services(&state);
    EXPECT_EQ(services.GetUtilTheme(), nullptr) << "no holder: no theme service, nothing subclassed";
    EXPECT_EQ(services.GetUtilData(), nullptr);
    services.SetCommandWord(0x1234);
    EXPECT_EQ(services.GetCommandWord(), 0x1234);
    services.SetLinkedDriverName(L"KV470 Linked");
    // Eight places hold seven characters and the terminator, so "KV470 Linked" comes back as
    // "KV470 L".
    wchar_t name[8] = {};
    services.GetLinkedDriverName(name, 8);
    EXPECT_STREQ(name, L"KV470 L") << "copied within the buffer";
    // 1 means stored; the same call on the object without a state gave 0 above.
    EXPECT_EQ(services.SetSheetValue(7), 1);
    EXPECT_EQ(services.GetSheetValue(), 7u);
    EXPECT_EQ(services.GetSheetState(), &state);

    // This command has a parent window but no resources, and the next one has no parent. Both
    // return 1 and show no dialog.
    UtilImp::CDrvChoiseWrnUIImp noResources(GetDesktopWindow(), &services);
    EXPECT_EQ(noResources.Execute(), 1);
    UtilImp::CDrvChoiseWrnUIImp noParent(nullptr, &services);
    EXPECT_EQ(noParent.Execute(), 1);
    EXPECT_EQ(noParent.GetTargetId(), 6950);
    EXPECT_EQ(noParent.IsTarget(6950), 1);
    EXPECT_EQ(noParent.GetUpdateFlag(), 0);
}

TEST(BalloonArithmetic, SizeTextRectangleAndPlacement) {
    // With a 24 by 26 bitmap the text starts at 24 + 10 = 34 and the width is 100 + 24 + 20 = 144.
    // The height is 26 + 5 = 31, and a text 13 high is centred at (31 - 13) / 2 = 9.
    const BalloonLayout one = ComputeBalloonLayout({100, 13}, 13, {24, 26}, false);
    EXPECT_EQ(one.size.cx, 144);
    EXPECT_EQ(one.size.cy, 31) << "at least the bitmap's height + 5";
    EXPECT_EQ(one.text.left, 34);
    EXPECT_EQ(one.text.top, 9);
    EXPECT_EQ(one.format, static_cast<UINT>(DT_SINGLELINE));
    // Two lines of 13 make the text 26 high. The height grows to 26 + 5 + 10 = 41, and the top is
    // (41 - 26) / 2 = 7, rounded down.
    const BalloonLayout two = ComputeBalloonLayout({100, 26}, 13, {24, 26}, true);
    EXPECT_EQ(two.size.cy, 41) << "the bitmap's height + 10 more with several lines";
    EXPECT_EQ(two.text.top, 7);
    EXPECT_EQ(two.format, static_cast<UINT>(DT_WORDBREAK));

    const RECT desktop{0, 0, 1280, 1024}, reference{0, 300, 10, 310};
    struct Case {
        POINT cursor;
        RECT limit;
        bool workArea;
        POINT at;
    };
    // The balloon is 100 by 40. A cursor at x = 1250 would put its right edge at 1350, so it moves
    // back to 1280 - 100 = 1180; near the bottom it goes to 1000 - 40 - 5 = 955. On a monitor left
    // of the main one, whose right edge is 0, a cursor at -50 gives -100, and -500 already fits.
    // The other heights are 301, one below the reference's top.
    const Case cases[] = {
        {{200, 500}, desktop, false, {200, 301}},
        {{1250, 500}, desktop, false, {1180, 301}},   // right edge on the screen's edge
        {{200, 1000}, desktop, false, {200, 955}},    // above the cursor near the bottom
        {{-50, 500}, {-1280, 0, 0, 1024}, true, {-100, 301}},
        {{-500, 500}, {-1280, 0, 0, 1024}, true, {-500, 301}},
        {{1900, 500}, {1280, 0, 2560, 1024}, true, {1900, 301}},
    };
    for (const Case& c : cases) {
        const POINT at = PlaceBalloon({100, 40}, c.cursor, c.limit, c.workArea, reference);
        EXPECT_EQ(at.x, c.at.x) << c.cursor.x << "," << c.cursor.y;
        EXPECT_EQ(at.y, c.at.y) << c.cursor.x << "," << c.cursor.y;
    }
}

// The counter travels through lParam. Returning TRUE keeps the enumeration going; the class name
// is compared without regard to case.
BOOL CALLBACK CountNonStaticChild(HWND child, LPARAM count) {
    wchar_t name[64] = {};
    GetClassNameW(child, name, 64);
    if (_wcsicmp(name, L"Static") != 0) ++*reinterpret_cast<int*>(count);
    return TRUE;
}

class Balloon : public PageWindow {
protected:
    void SetUp() override {
        PageWindow::SetUp();
        state_.settings = world_.Make().release();
        // Hands the resources that created the page over to state_, so resources_ is empty
        // afterwards and a test must go through state_.
        state_.resources = resources_.release();
    }
    void TearDown() override {
        // The page was made from a module that state_ now holds through its resources, so the
        // windows are destroyed before state_ is.
        PageWindow::TearDown();
        state_.Destroy();
    }
    test::EngineWorld world_;
    CSheetState state_;
};

TEST_F(Balloon, ShowsTheControlsTextBesideTheIconAndHidesAgain) {
    CBalloonHelp balloon(dialog_, 900, &state_);
    ASSERT_NE(balloon.BalloonWindow(), nullptr);
    ASSERT_NE(balloon.TooltipWindow(), nullptr);
    EXPECT_TRUE(balloon.BalloonsEnabled());
    // Every control but the static texts is a tool of the tooltip, which stays up for twenty
    // double-click times and wraps at the screen's width.
    int controls = 0;
    // The enumeration also reaches children of children, and the tooltip's tool count has to match
    // this wider count.
    EnumChildWindows(dialog_, CountNonStaticChild, reinterpret_cast<LPARAM>(&controls));
    EXPECT_GT(controls, 0);
    EXPECT_EQ(SendMessageW(balloon.TooltipWindow(), TTM_GETTOOLCOUNT, 0, 0), controls);
    EXPECT_EQ(SendMessageW(balloon.TooltipWindow(), TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), static_cast<LRESULT>(20 * GetDoubleClickTime()));
    {
        HDC screen = GetDC(nullptr);
        EXPECT_EQ(SendMessageW(balloon.TooltipWindow(), TTM_GETMAXTIPWIDTH, 0, 0), GetDeviceCaps(screen, HORZRES));
        ReleaseDC(nullptr, screen);
    }
    // The fixture leaves the frame hidden, and a window inside a hidden parent does not count as
    // visible whatever its own style says.
    ShowWindow(frame_, SW_SHOW);
    ShowWindow(dialog_, SW_SHOW);
    // With a null text the words come from the resources by id, here 2400; the last argument is
    // the control being explained. Calls further down pass the words themselves and id 0.
    balloon.ShowForControl(nullptr, 2400, true, 2103);
    ASSERT_TRUE(balloon.IsShown());
    EXPECT_EQ(balloon.ExplainedControl(), 2103);
    EXPECT_STREQ(balloon.Text(), L"Select the type of paper loaded in the printer.");
    EXPECT_TRUE(IsWindowVisible(balloon.BalloonWindow()));
    EXPECT_FALSE(IsWindowVisible(balloon.TooltipWindow())) << "the system tooltip stays invisible";
    RECT r{};
    GetWindowRect(balloon.BalloonWindow(), &r);
    EXPECT_EQ(balloon.TextRect().left, 24 + 10) << "beside bitmap 16151";
    EXPECT_GE(r.bottom - r.top, 26 + 5);
    EXPECT_TRUE(uidriver::CaptureScreen(balloon.BalloonWindow(), L"balloon_help"));
    // A second request while a balloon is up is ignored rather than replacing it, so Hide has to
    // come before the next text.
    balloon.ShowForControl(nullptr, 2401, true, 2106);
    EXPECT_EQ(balloon.ExplainedControl(), 2103) << "one balloon at a time";
    balloon.Hide();
    EXPECT_FALSE(balloon.IsShown());
    EXPECT_FALSE(IsWindowVisible(balloon.BalloonWindow()));

    // The line break in the text switches the format from a single line to word wrap and adds the
    // extra height.
    balloon.ShowForControl(L"First line\nsecond, longer line", 0, false, 2103);
    EXPECT_EQ(balloon.Format(), static_cast<UINT>(DT_WORDBREAK));
    GetWindowRect(balloon.BalloonWindow(), &r);
    // Checked as a lower bound, since the real height also depends on the size of the font.
    EXPECT_GE(r.bottom - r.top, 26 + 10);
    EXPECT_TRUE(uidriver::CaptureScreen(balloon.BalloonWindow(), L"balloon_help_two_lines"));
    balloon.Hide();

    // An empty text differs from a null one: null has the words loaded by id, while an empty text
    // suppresses the balloon.
    balloon.ShowForControl(L"", 0, false, 2103);
    EXPECT_FALSE(balloon.IsShown()) << "a control without a text shows no balloon";
    EXPECT_FALSE(IsWindowVisible(balloon.BalloonWindow()));
}

TEST_F(Balloon, MessageFlag100SwitchesBalloonsOff) {
    // Set in the working settings before the balloon object is made, so it is already off at its
    // first query.
    SheetSettings::GetWorkingDevMode(*state_.settings)->dwMessageDialogFlags |= SheetSettings::kBalloonsOff;
    CBalloonHelp balloon(dialog_, 900, &state_);
    EXPECT_FALSE(balloon.BalloonsEnabled());
    // Imitates the tooltip's own notification. The tools are identified by window handle, so
    // idFrom carries the control's handle and not its number.
    NMHDR show{balloon.TooltipWindow(), reinterpret_cast<UINT_PTR>(GetDlgItem(dialog_, 2103)), static_cast<UINT>(TTN_SHOW)};
    balloon.OnNotify(nullptr, 2400, &show, true);
    EXPECT_FALSE(balloon.IsShown());
    // The text pointer starts as null, which would fail the comparison below; the empty string
    // therefore has to come from the handler.
    NMTTDISPINFOW info{};
    info.hdr = {balloon.TooltipWindow(), show.idFrom, static_cast<UINT>(TTN_GETDISPINFOW)};
    balloon.OnNotify(nullptr, 2400, &info.hdr, true);
    EXPECT_STREQ(info.lpszText, L"") << "the tooltip gets an empty text";
}


// The message dialog as the sheets show it, run on a UI thread of its own.
class MessageDialog : public ::testing::Test {
protected:
    void SetUp() override {
        state_.settings = world_.Make().release();
        state_.resources = new CQYRes(test::DriverModules(), L"KV470", L"KV470");
    }
    void TearDown() override { state_.Destroy(); }
    // Shows the message, lets `drive` use the dialog, and returns the dialog's result.
    template <typename Drive>
    INT_PTR Show(const std::wstring& text, int kind, Drive drive) {
        // -2 is a start value that stands out from the button results, so a dialog that never ran
        // is noticed. The UI thread writes it and it is read after Join.
        INT_PTR result = -2;
        uidriver::UiThread ui([&] {
            // ShowMessage blocks until the dialog closes, so it runs on the UI thread and leaves
            // the test thread free to press the buttons.
            CDlgItemBase base(nullptr, &state_);
            result = base.ShowMessage(text.c_str(), text.size(), L"KV470", 5, kind);
        });
        HWND dialog = uidriver::WaitUntilShown(ui.WaitForWindow());
        EXPECT_NE(dialog, nullptr);
        // If no dialog appears there is nothing to drive, but Join is still reached.
        if (dialog) drive(dialog);
        // The thread's lambda refers to this function's locals and arguments, so it has to finish
        // before Show returns.
        EXPECT_TRUE(ui.Join());
        return result;
    }
    test::EngineWorld world_;
    CSheetState state_;
};

TEST_F(MessageDialog, TwoButtonsAndCancel) {
    const INT_PTR result = Show(L"Continue with these settings?", 4, [](HWND dialog) {
        EXPECT_EQ(uidriver::ControlText(dialog, 6382), L"Continue with these settings?");
        EXPECT_EQ(uidriver::ControlText(dialog, 6384), L"OK");
        EXPECT_EQ(uidriver::ControlText(dialog, 6385), L"Cancel");
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, 6385)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, 6383))) << "kind 4 has no box";
        wchar_t caption[16] = {};
        GetWindowTextW(dialog, caption, 16);
        EXPECT_STREQ(caption, L"KV470");
        EXPECT_TRUE(uidriver::CaptureScreen(dialog, L"message_dialog_kind4"));
        // Pressing the second button, 6385, is what turns into IDCANCEL in the result.
        uidriver::ClickDialogButton(dialog, 6385);
    });
    EXPECT_EQ(result, IDCANCEL);
}

TEST_F(MessageDialog, TheBoxOfKinds8And23SetsTheSameFlag) {
    for (int kind : {8, 23}) {
        // Both copies of the flags are reset on each round; otherwise kind 23 would pass on the
        // bit left by kind 8. The unrelated bit 0x20 shows that the box adds its own bit and keeps
        // the others.
        SheetSettings::GetWorkingDevMode(*state_.settings)->dwMessageDialogFlags = 0x20;
        state_.settings->SetMessageDialogFlag(0x20);
        const INT_PTR result = Show(L"Load the paper.", kind, [&](HWND dialog) {
            EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, 6383)));
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, 6385))) << "one button";
            SendMessageW(GetDlgItem(dialog, 6383), BM_CLICK, 0, 0);
            if (kind == 8) {
                EXPECT_TRUE(uidriver::CaptureScreen(dialog, L"message_dialog_kind8"));
            }
            uidriver::ClickDialogButton(dialog, 6384);
        });
        EXPECT_EQ(result, IDOK);
        std::uint32_t stored = 0;
        EXPECT_EQ(state_.settings->GetMessageDialogFlag(&stored), 0);
        // 0x20 with the box's 0x100000 gives 0x100020, in the stored flag as well as in the
        // working settings.
        EXPECT_EQ(stored, 0x20u | 0x100000u) << "kind " << kind;
        EXPECT_EQ(SheetSettings::GetWorkingDevMode(*state_.settings)->dwMessageDialogFlags, 0x20u | 0x100000u);
    }
}

TEST_F(MessageDialog, ALongMessageEnlargesTheDialog) {
    // Declared outside the callbacks because each dialog is gone by the time the two sizes are
    // compared.
    RECT shortSize{}, longSize{};
    Show(L"Short.", 3, [&](HWND dialog) {
        GetWindowRect(dialog, &shortSize);
        uidriver::ClickDialogButton(dialog, 6384);
    });
    std::wstring text;
    for (int i = 0; i < 12; ++i) text += L"This line of the message is long enough to need a wider and a taller dialog. ";
    Show(text, 3, [&](HWND dialog) {
        GetWindowRect(dialog, &longSize);
        EXPECT_TRUE(uidriver::CaptureScreen(dialog, L"message_dialog_long"));
        uidriver::ClickDialogButton(dialog, 6384);
    });
    // Just the height is compared; the long text may be widened or wrapped, but it must end up
    // taller.
    EXPECT_GT(longSize.bottom - longSize.top, shortSize.bottom - shortSize.top);
}

TEST(MessageKinds, ImagesBoxesAndButtons) {
    EXPECT_EQ(GetMessageKindInfo(4).secondText, 6392);
    // Kinds 8 and 23 share one flag, so ticking the box in either message sets the same bit.
    EXPECT_EQ(GetMessageKindInfo(8).flag, GetMessageKindInfo(23).flag);
    EXPECT_EQ(GetMessageKindInfo(8).flag, 0x100000u);
    EXPECT_EQ(GetMessageKindInfo(5).bitmap, 2362);
    EXPECT_FALSE(GetMessageKindInfo(10).box);
    EXPECT_EQ(GetMessageKindInfo(15).bitmap, -1) << "no image, the template's buttons";
    EXPECT_EQ(GetMessageKindInfo(15).firstText, 0);
    CDlgItemBase none(nullptr, nullptr);
    // 2 is the value of IDCANCEL, so a caller without a sheet state sees the same answer as a
    // cancelled message.
    EXPECT_EQ(none.ShowMessage(L"x", 1, L"y", 1, 1), 2) << "without a sheet state";
}

TEST_F(MessageDialog, TrimTrackBarRunsOppositeToTheIndexAndCancelRestores) {
    CData& data = *state_.settings;
    // Fixes the starting index. The bar runs backwards over three places, position = 2 - index, so
    // index 0 must show at 2.
    data.SetTrimModeField(0);
    INT_PTR result = test::RunModalDialog(state_, 5700, TrimDialogProc, [&](HWND dialog, uidriver::UiThread&) {
        HWND slider = GetDlgItem(dialog, 5706);
        EXPECT_EQ(SendMessageW(slider, TBM_GETPOS, 0, 0), 2) << "index 0 at position 2";
        EXPECT_EQ(uidriver::ControlText(dialog, 5701), L"Wide") << "the label under position 0 (index 2)";
        SendMessageW(slider, TBM_SETPOS, TRUE, 0);
        // TBM_SETPOS moves the thumb without telling the parent, so the scroll message is sent by
        // hand; the dialog stores the index when it gets it.
        SendMessageW(dialog, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 0), reinterpret_cast<LPARAM>(slider));
        EXPECT_EQ(data.GetTrimMode(), 2) << "position 0 is index 2, stored at once";
        EXPECT_TRUE(uidriver::CaptureScreen(dialog, L"trim_dialog"));
        uidriver::ClickDialogButton(dialog, 5710);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(data.GetTrimMode(), 0) << "Cancel puts the snapshot back";
    result = test::RunModalDialog(state_, 5700, TrimDialogProc, [&](HWND dialog, uidriver::UiThread&) {
        HWND slider = GetDlgItem(dialog, 5706);
        // Position 1 is the middle, where 2 - 1 = 1 and index and position agree. OK keeps the
        // value, where the first run's Cancel put back 0.
        SendMessageW(slider, TBM_SETPOS, TRUE, 1);
        SendMessageW(dialog, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 1), reinterpret_cast<LPARAM>(slider));
        uidriver::ClickDialogButton(dialog, 5709);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(data.GetTrimMode(), 1);
}

TEST_F(MessageDialog, RollModesClearTheirOptionsWhenSwitched) {
    CData& data = *state_.settings;
    // Reads the live settings at each call and masks out the other state bits, so the comparisons
    // below see just the mode and its two options.
    auto flags = [&] { return data.GetDevModeBlock()->dwStateFlags468 & (kRollMode0 | kRollOption0 | kRollOption1); };
    // The setter takes the inverse: 0 sets the kRollMode0 bit. Mode 1 has no bit of its own and
    // shows as that bit being clear.
    data.SetStateFlag468Bit256Inverse(0);  // mode 0
    const INT_PTR result = test::RunModalDialog(state_, 5810, RollOptionDialogProc, [&](HWND dialog, uidriver::UiThread&) {
        EXPECT_EQ(IsDlgButtonChecked(dialog, 5812), static_cast<UINT>(BST_CHECKED));
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, 5814)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, 5815))) << "the other mode's option is hidden";
        SendMessageW(GetDlgItem(dialog, 5814), BM_CLICK, 0, 0);
        EXPECT_EQ(flags(), kRollMode0 | kRollOption0);
        // The option was ticked just before, so an unwanted reset on choosing the same mode again
        // would show here.
        SendMessageW(GetDlgItem(dialog, 5812), BM_CLICK, 0, 0);
        EXPECT_EQ(flags(), kRollMode0 | kRollOption0) << "the selected mode again changes nothing";
        SendMessageW(GetDlgItem(dialog, 5813), BM_CLICK, 0, 0);
        EXPECT_EQ(flags(), 0u) << "mode 1, both options off";
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, 5815)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, 5814)));
        SendMessageW(GetDlgItem(dialog, 5815), BM_CLICK, 0, 0);
        // The mode bit is clear in mode 1, so the option's bit stands alone.
        EXPECT_EQ(flags(), kRollOption1);
        SendMessageW(GetDlgItem(dialog, 5812), BM_CLICK, 0, 0);
        EXPECT_EQ(flags(), kRollMode0) << "back to mode 0: the option of mode 1 went";
        EXPECT_TRUE(uidriver::CaptureScreen(dialog, L"roll_option_dialog"));
        uidriver::ClickDialogButton(dialog, 5816);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(flags(), kRollMode0);
}


// The paper loaded in the printer (5500): the paper-size list of the sheet source, a choice made
// the physical paper at once (feed type 2: fit to it), OK keeping it, Cancel putting the settings
// back. The document's own paper stays.
TEST_F(MessageDialog, PhysicalPaperChoiceIsFittedToAndCancelRestores) {
    constexpr int kA3 = 8;
    CData& data = *state_.settings;
    // A reference into the live block: later reads through d show what the dialog has changed. The
    // values to compare with are copied on the next lines, before the dialog runs.
    const DriverDevMode& d = *data.GetDevModeBlock();
    const std::uint16_t document = static_cast<std::uint16_t>(d.dmPaperSize), printed = d.wPaperCode;
    // The mask 0xE keeps bits 1 to 3, the field the dialog changes; the result 0x6 expected below
    // is the value 3 in that field.
    const std::uint32_t fit = d.dwPaperFlags888 & 0xE;
    // Turns the paper code into the model's own index, because the list stores that index with
    // each entry and not the code.
    const int a3 = data.FindModelPaperByCode(kA3);
    ASSERT_GE(a3, 0);
    ASSERT_NE(printed, kA3) << "the printed paper is another one at first";
    // Finds the entry by its stored index, so neither the order nor the wording of the list
    // matters. CB_SETCURSEL sends no notification, which is why CBN_SELCHANGE follows by hand.
    const auto chooseA3 = [&](HWND dialog) {
        HWND list = GetDlgItem(dialog, CDlgPhysPapSet::kList);
        const LRESULT n = SendMessageW(list, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i)
            if (SendMessageW(list, CB_GETITEMDATA, i, 0) == a3) SendMessageW(list, CB_SETCURSEL, i, 0);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(CDlgPhysPapSet::kList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    };
    std::vector<std::wstring> items;
    INT_PTR result = test::RunModalDialog(state_, CDlgPhysPapSet::kTemplate, PhysicalPaperDialogProc, [&](HWND dialog, uidriver::UiThread&) {
        HWND list = GetDlgItem(dialog, CDlgPhysPapSet::kList);
        const LRESULT n = SendMessageW(list, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            wchar_t text[128] = {};
            SendMessageW(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
            items.push_back(text);
        }
        EXPECT_NE(SendMessageW(list, CB_GETCURSEL, 0, 0), CB_ERR) << "an entry is chosen from the start";
        chooseA3(dialog);
        EXPECT_EQ(d.wPaperCode, kA3) << "the choice is the printed paper at once";
        EXPECT_EQ(d.dwPaperFlags888 & 0xE, 0x6u) << "fitted to the printed paper";
        EXPECT_TRUE(uidriver::CaptureScreen(dialog, L"physical_paper_5500"));
        uidriver::ClickDialogButton(dialog, CDlgPhysPapSet::kCancel);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(d.wPaperCode, printed) << "Cancel puts the settings back";
    EXPECT_EQ(d.dwPaperFlags888 & 0xE, fit);
    EXPECT_FALSE(items.empty());
    for (const std::wstring& item : items) EXPECT_FALSE(item.empty()) << "every entry is named";

    // The first run's Cancel has restored the old paper, so the choice is made again and this time
    // kept with OK.
    result = test::RunModalDialog(state_, CDlgPhysPapSet::kTemplate, PhysicalPaperDialogProc, [&](HWND dialog, uidriver::UiThread&) {
        chooseA3(dialog);
        uidriver::ClickDialogButton(dialog, CDlgPhysPapSet::kOk);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(d.wPaperCode, kA3);
    EXPECT_EQ(d.dwPaperFlags888 & 0xE, 0x6u);
    // The printed paper and the document's paper are separate fields; the choice changed the first
    // and must leave this one as it was.
    EXPECT_EQ(d.dmPaperSize, document) << "the document's paper stays";
}

TEST_F(MessageDialog, CommandObjectsWithOtherIdsOrMissingPartsDoNothing) {
    UtilCommon::CUtilComIns services(&state_);
    UtilImp::CQuorelImp other(GetDesktopWindow(), &services, 99);
    EXPECT_EQ(other.Execute(), 1) << "any other command id";
    EXPECT_EQ(other.GetUpdateFlag(), 0);
    EXPECT_EQ(other.GetTargetId(), 2170);
    // The command id is a known one here, so the missing services are what makes it fail.
    UtilImp::CQuorelImp noServices(GetDesktopWindow(), nullptr, UtilImp::CQuorelImp::kStatusWindow);
    EXPECT_EQ(noServices.Execute(), 1) << "a base without its services reports failure";
    EXPECT_EQ(noServices.GetUpdateFlag(), 0) << "and keeps the success flag 0";

    // The mirror of this case follows: first a known command without a parent, then a parent with
    // the unknown command 7. Each returns 1.
    UtilImp::CUtilDlgImp noParent(nullptr, &state_, UtilImp::CUtilDlgImp::kDriverSettings);
    EXPECT_EQ(noParent.Execute(), 1);
    EXPECT_EQ(noParent.GetUpdateFlag(), 0);
    UtilImp::CUtilDlgImp unknown(GetDesktopWindow(), &state_, 7);
    EXPECT_EQ(unknown.Execute(), 1);
    EXPECT_EQ(unknown.GetTargetId(), 6150);

    std::wstring program, parameters;
    // The quotes keep the space in "Program Files" from ending the program's path, and they are
    // dropped from it. The parameters are passed on as written, with their leading space and their
    // own quotes.
    SplitToolCommandLine(L"\"C:\\Program Files\\KV\\Reader.exe\" /FU \"C:\\t /x.qyi\"", program, parameters);
    EXPECT_EQ(program, L"C:\\Program Files\\KV\\Reader.exe");
    EXPECT_EQ(parameters, L" /FU \"C:\\t /x.qyi\"");
    // The same strings are used again, so the empty parameters show that the earlier text is
    // cleared and not left over.
    SplitToolCommandLine(L"C:\\KV\\Tool.exe", program, parameters);
    EXPECT_EQ(program, L"C:\\KV\\Tool.exe");
    EXPECT_EQ(parameters, L"");
}

}  // namespace
}  // namespace kv::driverui
