// The colour-correction dialog opened as the main page opens it (modeless, owned by a stand-in
// current-settings window of a stand-in sheet frame that also takes the change notices), driven
// as a person uses it: the mode buttons, typing into the slider edits, moving the track bars, the
// colour circle clicked and its coordinates typed, the method switch, the photo correction, the
// print options, Close, and where the window is placed.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "driver/ui/engine/IccTags.h"
#include "driver/ui/engine/tests/EngineFixture.h"
#include "driver/ui/sheets/CQYRes.h"
#include "driver/ui/sheets/ColorControlValues.h"
#include "driver/ui/sheets/ColorCorrectionDialog.h"
#include "driver/ui/sheets/IcmGroup.h"
#include "driver/ui/sheets/SheetState.h"
#include "driver/ui/sheets/tests/SheetTestSupport.h"
#include "tests/uidriver/SheetDriver.h"

namespace kv::driverui {
namespace {

using D = CDlgUserColManage;

std::atomic<int> g_notices{0};

LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER && wParam == 0) ++g_notices;
    return DefWindowProcW(window, message, wParam, lParam);
}

class ColorCorrectionDialog : public ::testing::Test {
protected:
    virtual void Prepare() {}
    void SetUp() override {
        Prepare();
        state_.settings = world_.Make().release();
        state_.resources = new CQYRes(test::DriverModules(), L"KV470", L"KV470");
        state_.permission = 1;
        g_notices = 0;
    }
    void TearDown() override { state_.Destroy(); }
    CData& Data() { return *state_.settings; }

    // Runs the dialog as the main page shows it; `drive` gets the dialog, the frame standing for
    // the sheet, and the UI thread.
    template <typename Drive>
    void Run(Drive drive) {
        HWND frame = nullptr;
        uidriver::UiThread ui([&] {
            WNDCLASSW cls{};
            cls.lpfnWndProc = FrameProc;
            cls.hInstance = GetModuleHandleW(nullptr);
            cls.lpszClassName = L"KvColorTestFrame";
            cls.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
            RegisterClassW(&cls);
            frame = CreateWindowExW(0, cls.lpszClassName, L"Printing Preferences", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 420, 360,
                                    nullptr, nullptr, cls.hInstance, nullptr);
            HWND current = CreateWindowExW(WS_EX_TOOLWINDOW, cls.lpszClassName, L"Current Settings", WS_POPUP, 0, 0, 10, 10, frame,
                                           nullptr, cls.hInstance, nullptr);
            HWND dialog = CreateDialogParamW(state_.resources->UiModule(), MAKEINTRESOURCEW(D::kTemplate), current,
                                             ColorCorrectionDialogProc, reinterpret_cast<LPARAM>(&state_));
            if (!dialog) return;
            state_.colorWindow = std::make_unique<CUserColManageDlgControl>(state_.settings);
            state_.colorWindow->window = dialog;
            SendMessageW(dialog, WM_USER, 2, reinterpret_cast<LPARAM>(frame));
            SendMessageW(dialog, WM_USER, 0, 0);
            SendMessageW(dialog, WM_USER, 1, 0);
            ShowWindow(dialog, SW_SHOW);
            state_.colorWindow->shown = true;
            MSG message;
            while (GetMessageW(&message, nullptr, 0, 0) > 0)
                if (!IsDialogMessageW(dialog, &message)) {
                    TranslateMessage(&message);
                    DispatchMessageW(&message);
                }
            DestroyWindow(dialog);
            DestroyWindow(frame);
        });
        HWND dialog = uidriver::WaitUntilShown(ui.WaitForWindow());
        ASSERT_NE(dialog, nullptr);
        drive(dialog, frame);
        PostThreadMessageW(GetWindowThreadProcessId(dialog, nullptr), WM_QUIT, 0, 0);
        EXPECT_TRUE(ui.Join());
    }
    static void Command(HWND dialog, int id, int code = BN_CLICKED) {
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    }
    static void Click(HWND dialog, int id) {
        SendDlgItemMessageW(dialog, id, BM_CLICK, 0, 0);
    }
    static void Type(HWND dialog, int id, const wchar_t* text) { SetDlgItemTextW(dialog, id, text); }
    static void Select(HWND dialog, int id, LPARAM value) {
        HWND combo = GetDlgItem(dialog, id);
        const LRESULT n = SendMessageW(combo, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i)
            if (SendMessageW(combo, CB_GETITEMDATA, i, 0) == value) SendMessageW(combo, CB_SETCURSEL, i, 0);
        Command(dialog, id, CBN_SELCHANGE);
    }
    static bool Visible(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)) != 0; }
    static bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != 0; }
    static bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
    std::uint16_t Word(std::size_t at) {
        std::uint16_t v = 0;
        std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(Data().GetDevModeBlock()) + at, 2);
        return v;
    }
    // Shown values: brightness, contrast, saturation as stored; cyan, magenta, yellow reversed.
    int Shown(int item) { return item >= 3 ? -Data().GetColorAdjustValue(item) : Data().GetColorAdjustValue(item); }
    void ColorControls(int method) {
        ColorSettings::SetUIItem(Data(), 1, 1);  // a colour job
        ColorSettings::SetUIItem(Data(), 7, 0);
        ColorSettings::SetAdjustMethod(Data(), method);
    }

    test::EngineWorld world_;
    CSheetState state_;
};

TEST_F(ColorCorrectionDialog, SliderEditsAndTrackBarsStoreWhatIsShown) {
    ColorControls(1);
    ASSERT_EQ(Data().GetColorMode(), 1);
    ASSERT_EQ(Data().GetColorManagementMode(), 0);
    Run([&](HWND dialog, HWND) {
        ASSERT_TRUE(Visible(dialog, 5083) && Visible(dialog, 5102)) << "colour controls with the slide bar";
        EXPECT_FALSE(Visible(dialog, D::kCircle)) << "the circle belongs to the other method";
        // Typed, in order, into the slider edits; each row: edit, text, stored item, shown value,
        // the edit's text afterwards.
        struct Case { int edit; const wchar_t* typed; int item; int shown; const wchar_t* after; };
        const Case cases[] = {
            {5083, L"-7", 0, -7, L"7"},
            {5089, L"30", 1, 25, L"25"},
            {5089, L"123", 1, 25, L"25"},
            {5095, L"9", 2, 9, L"9"},
            {5102, L"12", 3, 12, L"12"},
            {5109, L"-4", 4, -4, L"4"},
            {5116, L"x3", 5, 3, L"3"},
        };
        for (const Case& c : cases) {
            Type(dialog, c.edit, c.typed);
            EXPECT_EQ(Shown(c.item), c.shown) << "typed " << std::string(c.typed, c.typed + wcslen(c.typed));
            EXPECT_EQ(uidriver::ControlText(dialog, c.edit), c.after);
        }
        EXPECT_EQ(Data().GetColorAdjustValue(3), -12) << "cyan is stored with its sign reversed";
        EXPECT_EQ(SendDlgItemMessageW(dialog, 5084, TBM_GETPOS, 0, 0), 25 - 7) << "the brightness bar follows the edit";
        // The sign button reverses the value and its bar.
        Click(dialog, 5082);
        EXPECT_EQ(Shown(0), 7);
        EXPECT_EQ(SendDlgItemMessageW(dialog, 5084, TBM_GETPOS, 0, 0), 25 + 7);
        // A track bar moved: the value, the edit, and one change notice to the page.
        const int before = g_notices;
        HWND track = GetDlgItem(dialog, 5117);
        SendMessageW(track, TBM_SETPOS, TRUE, 35);
        SendMessageW(dialog, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 35), reinterpret_cast<LPARAM>(track));
        EXPECT_EQ(Shown(5), 10);
        EXPECT_EQ(uidriver::ControlText(dialog, 5116), L"10");
        EXPECT_EQ(g_notices, before + 1);
        EXPECT_EQ(Data().GetFavoriteStateField(), 5) << "moved by hand";
        // Reset puts all six at 0.
        Click(dialog, D::kReset);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(Data().GetColorAdjustValue(i), 0) << "item " << i;
        EXPECT_EQ(uidriver::ControlText(dialog, 5083), L"0");
        EXPECT_TRUE(uidriver::CaptureScreen(dialog, L"color_correction_5060_slide_bar"));
    });
}

TEST_F(ColorCorrectionDialog, TheCircleFollowsTheMethodTheMouseAndTypedCoordinates) {
    ColorControls(1);
    for (int i = 3; i < 6; ++i) Data().SetColorAdjustValue(i, -10);  // shown 10, 10, 10
    Run([&](HWND dialog, HWND) {
        Click(dialog, D::kMethodCircle);
        EXPECT_EQ(ColorSettings::GetAdjustMethod(Data()), 0);
        ASSERT_TRUE(Visible(dialog, D::kCircle));
        EXPECT_FALSE(Visible(dialog, 5102)) << "the cyan slider belongs to the slide bar";
        EXPECT_EQ(uidriver::ControlText(dialog, D::kCoordinateX), L"0");
        EXPECT_EQ(uidriver::ControlText(dialog, D::kCoordinateY), L"0");
        EXPECT_EQ(uidriver::ControlText(dialog, 5180), L"10") << "equal values are density";
        // Typed coordinates: y 10, then x 75 lies outside and is pulled in to 74.
        Type(dialog, D::kCoordinateY, L"10");
        Type(dialog, D::kCoordinateX, L"75");
        EXPECT_EQ(uidriver::ControlText(dialog, D::kCoordinateX), L"74");
        CirclePoint expected{74, 10, 10};
        const ShownValues v = CircleToShownValues(expected);
        EXPECT_EQ(Shown(3), v.cyan);
        EXPECT_EQ(Shown(4), v.magenta);
        EXPECT_EQ(Shown(5), v.yellow);
        // A press on the circle 20 pixels right of and 30 above its centre.
        RECT circle{};
        GetWindowRect(GetDlgItem(dialog, D::kCircle), &circle);
        POINT at{circle.left + 75 + 20 + 1, circle.top + 75 - 30 + 1};  // the hit point is one pixel up and left
        ScreenToClient(dialog, &at);
        const int before = g_notices;
        SendMessageW(dialog, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        EXPECT_EQ(uidriver::ControlText(dialog, D::kCoordinateX), L"20");
        EXPECT_EQ(uidriver::ControlText(dialog, D::kCoordinateY), L"30");
        EXPECT_EQ(g_notices, before + 1);
        CirclePoint pressed{20, 30, expected.density};
        const ShownValues p = CircleToShownValues(pressed);
        EXPECT_EQ(Shown(3), p.cyan);
        EXPECT_EQ(Shown(5), p.yellow);
        // Outside the circle's square nothing happens.
        SendMessageW(dialog, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        EXPECT_EQ(uidriver::ControlText(dialog, D::kCoordinateX), L"20");
        // The density slider moves all three together.
        HWND density = GetDlgItem(dialog, 5182);
        SendMessageW(density, TBM_SETPOS, TRUE, 25);
        SendMessageW(dialog, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 25), reinterpret_cast<LPARAM>(density));
        CirclePoint flat{20, 30, 0};
        const ShownValues f = CircleToShownValues(flat);
        EXPECT_EQ(Shown(3), f.cyan);
        EXPECT_EQ(Shown(4), f.magenta);
        EXPECT_TRUE(uidriver::CaptureScreen(dialog, L"color_correction_5060_circle"));
        // Back to the slide bar: the sliders show the stored values.
        Click(dialog, D::kMethodSlideBar);
        EXPECT_EQ(ColorSettings::GetAdjustMethod(Data()), 1);
        EXPECT_TRUE(Visible(dialog, 5102));
        EXPECT_EQ(uidriver::ControlText(dialog, 5102), std::to_wstring(std::abs(f.cyan)));
    });
}

TEST_F(ColorCorrectionDialog, ModesShowTheirGroupsAndOptionsAreStored) {
    ColorControls(1);
    Run([&](HWND dialog, HWND) {
        // Automatic photo correction.
        Click(dialog, D::kPhotoMode);
        EXPECT_EQ(Data().GetColorManagementMode(), 2);
        EXPECT_TRUE(Visible(dialog, D::kScene));
        EXPECT_FALSE(Visible(dialog, 5083)) << "the colour sliders belong to colour controls";
        EXPECT_FALSE(Enabled(dialog, D::kWebSmoothing)) << "no web smoothing with photo correction";
        Select(dialog, D::kScene, 10);
        EXPECT_EQ(ColorSettings::GetScene(Data()), 10);
        Click(dialog, D::kOption2);
        const bool second = Checked(dialog, D::kOption2);
        EXPECT_EQ(ColorSettings::GetPhotoOption2(Data()) != 0, second);
        Click(dialog, D::kOption1);
        if (!Checked(dialog, D::kOption1)) {
            EXPECT_EQ(ColorSettings::GetPhotoOption1(Data()), -1);
            EXPECT_EQ(ColorSettings::GetPhotoOption1Level(Data()), 2);
            EXPECT_FALSE(Enabled(dialog, D::kOption1High));
            Click(dialog, D::kOption1);
        }
        EXPECT_EQ(ColorSettings::GetPhotoOption1(Data()), 0);
        Click(dialog, D::kOption1High);
        EXPECT_EQ(ColorSettings::GetPhotoOption1Level(Data()), 3);
        // Monochrome turns the second option off and disables it.
        Select(dialog, D::kScene, 7);
        EXPECT_EQ(ColorSettings::GetScene(Data()), 7);
        EXPECT_EQ(ColorSettings::GetPhotoOption2(Data()), 0);
        EXPECT_FALSE(Enabled(dialog, D::kOption2));
        EXPECT_FALSE(Checked(dialog, D::kOption2));
        EXPECT_TRUE(uidriver::CaptureScreen(dialog, L"color_correction_5060_photo"));
        // Colour controls again: web smoothing and fix red-eye are stored.
        Click(dialog, D::kColorControls);
        EXPECT_EQ(Data().GetColorManagementMode(), 0);
        Click(dialog, D::kWebSmoothing);
        EXPECT_EQ(ColorSettings::TestImageOptionFlag(Data(), 1) != 0, Checked(dialog, D::kWebSmoothing));
        EXPECT_EQ(Word(370) & 1, Checked(dialog, D::kWebSmoothing) ? 1 : 0);
        if (!Checked(dialog, D::kRedEye)) Click(dialog, D::kRedEye);
        EXPECT_EQ(Word(422), 1);
        // No colour adjustment clears fix red-eye and disables it; a second click changes nothing
        // and sends the page no notice.
        Click(dialog, D::kNoAdjustment);
        EXPECT_EQ(Data().GetColorManagementMode(), 4);
        EXPECT_EQ(Word(422), 0);
        EXPECT_FALSE(Enabled(dialog, D::kRedEye));
        EXPECT_FALSE(Visible(dialog, 5083)) << "no sliders without colour controls";
        const int before = g_notices;
        Command(dialog, D::kNoAdjustment);
        EXPECT_EQ(g_notices, before);
        EXPECT_TRUE(uidriver::CaptureScreen(dialog, L"color_correction_5060_no_adjustment"));
        // ICM: its mode list, host ICM chosen.
        Click(dialog, D::kIcm);
        EXPECT_EQ(Data().GetColorManagementMode(), 1);
        ASSERT_TRUE(Visible(dialog, D::kIcmMode));
        EXPECT_EQ(SendDlgItemMessageW(dialog, D::kIcmMode, CB_GETCOUNT, 0, 0), 3);
        Select(dialog, D::kIcmMode, 1);
        EXPECT_EQ(Data().GetIcmMode(), 1u);
        EXPECT_TRUE(uidriver::CaptureScreen(dialog, L"color_correction_5060_icm"));
    });
}

// The KV470's colour controls as a person meets them on a new queue's default media: the gamma
// list offers 1.5 (the default, selected), 1.8 and 2.2; the mode list the photo printer's modes
// with sRGB selected. A mode and a gamma chosen and the window closed leave them in the settings;
// choosing a mode brings the gamma back to its default.
TEST_F(ColorCorrectionDialog, GammaAndModeListsOfferTheKV470sChoices) {
    ColorControls(0);
    auto items = [](HWND combo) {
        std::vector<std::pair<int, std::wstring>> listed;
        const LRESULT n = SendMessageW(combo, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            wchar_t text[64] = {};
            SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
            listed.emplace_back(static_cast<int>(SendMessageW(combo, CB_GETITEMDATA, i, 0)), text);
        }
        return listed;
    };
    auto selected = [](HWND combo) {
        const LRESULT at = SendMessageW(combo, CB_GETCURSEL, 0, 0);
        return at == CB_ERR ? -1 : static_cast<int>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
    };
    using Items = std::vector<std::pair<int, std::wstring>>;
    Run([&](HWND dialog, HWND) {
        EXPECT_TRUE(uidriver::CaptureScreen(dialog, L"color_correction_5060_color_controls"));
        HWND gamma = GetDlgItem(dialog, D::kGamma);
        HWND mode = GetDlgItem(dialog, D::kMode);
        ASSERT_TRUE(Visible(dialog, D::kGamma));
        EXPECT_TRUE(Enabled(dialog, D::kGamma));
        EXPECT_EQ(items(gamma), (Items{{150, L"1.5"}, {180, L"1.8"}, {220, L"2.2"}}));
        EXPECT_EQ(selected(gamma), 150) << "the default gamma is shown";
        ASSERT_TRUE(Visible(dialog, D::kMode));
        EXPECT_TRUE(Enabled(dialog, D::kMode));
        EXPECT_EQ(items(mode), (Items{{4, L"Photo-realistic"}, {2, L"Vivid"}, {1, L"sRGB"}, {10, L"Adobe RGB"}}));
        EXPECT_EQ(selected(mode), 1) << "a new queue's sRGB";
        // Each gamma chosen is the gamma of the settings, 1.5 again too.
        for (int value : {220, 150, 180}) {
            Select(dialog, D::kGamma, value);
            EXPECT_EQ(Data().GetGamma(0, 0, -1), value);
            EXPECT_EQ(selected(gamma), value);
        }
        // Each mode chosen is the mode of the settings, and sets the gamma back to the default.
        for (int m : {4, 2, 1, 10}) {
            Select(dialog, D::kMode, m);
            EXPECT_EQ(Data().GetColorControlMode(), m);
            EXPECT_EQ(selected(mode), m);
            EXPECT_EQ(Data().GetGamma(0, 0, -1), 150) << "mode " << m;
            EXPECT_EQ(items(gamma).size(), 3u) << "every mode offered lets the gamma be chosen";
        }
        Select(dialog, D::kGamma, 220);
        EXPECT_TRUE(uidriver::CaptureScreen(dialog, L"color_correction_5060_adobe_rgb_gamma_22"));
        Click(dialog, D::kClose);
        EXPECT_FALSE(IsWindowVisible(dialog)) << "Close hides the window";
    });
    // What the window leaves in the settings.
    EXPECT_EQ(Data().GetDevModeBlock()->wColorControlMode, 10) << "Adobe RGB";
    EXPECT_EQ(Data().GetDevModeBlock()->wGamma, 220);
    EXPECT_EQ(Data().GetGamma(0, 0, -1), 220);
    EXPECT_EQ(Data().GetColorManagementMode(), 0);
}

TEST_F(ColorCorrectionDialog, ThePlaceFollowsTheSheetAndIsKeptWhenClosed) {
    ColorControls(1);
    Run([&](HWND dialog, HWND frame) {
        RECT outer{}, placed{};
        GetWindowRect(frame, &outer);
        GetWindowRect(dialog, &placed);
        POINT client{0, 0};
        ClientToScreen(frame, &client);
        RECT desktop{};
        GetWindowRect(GetDesktopWindow(), &desktop);
        const int width = placed.right - placed.left;
        // Beside the sheet's right edge, unless that would leave the screen.
        EXPECT_EQ(placed.left, std::min<LONG>(outer.right, desktop.right - width));
        EXPECT_EQ(placed.top, std::max<LONG>(desktop.top, std::min<LONG>(client.y, desktop.bottom - (placed.bottom - placed.top))));
        // A remembered place far off the screen is pulled back inside it.
        ColorSettings::SetColorDialogPosition(Data(), RECT{5000, 4000, 5000 + width, 4300});
        SendMessageW(dialog, WM_USER, 1, 0);
        GetWindowRect(dialog, &placed);
        EXPECT_EQ(placed.right, desktop.right);
        EXPECT_EQ(placed.bottom, desktop.bottom);
        // Close hides the window and keeps where it stood.
        SendMessageW(dialog, WM_USER, 1, 0);
        MoveWindow(dialog, 60, 70, width, placed.bottom - placed.top, FALSE);
        const int before = g_notices;
        Click(dialog, D::kClose);
        EXPECT_FALSE(IsWindowVisible(dialog));
        EXPECT_FALSE(state_.colorWindow->shown);
        EXPECT_EQ(g_notices, before + 1) << "the page redraws once the window is closed";
        RECT kept{};
        ASSERT_TRUE(ColorSettings::GetColorDialogPosition(Data(), kept));
        EXPECT_EQ(kept.left, 60);
        EXPECT_EQ(kept.top, 70);
        // Reset defaults on the page: the next show is beside the sheet again.
        SendMessageW(dialog, WM_USER, 3, 0);
        ASSERT_TRUE(ColorSettings::GetColorDialogPosition(Data(), kept));
        EXPECT_EQ(kept.left, outer.right);
        EXPECT_EQ(kept.top, client.y);
        // A hidden window takes no commands.
        Click(dialog, D::kPhotoMode);
        EXPECT_EQ(Data().GetColorManagementMode(), 0);
    });
}

// A colour directory of synthetic profiles: three input profiles (two of them standard ones) and
// four printer profiles of this driver, one of them the current media's own.
// A model with the gloss option (capability word B 0x400): the list offers what the current
// colour-mode record's choice bits say, and a choice sets its print-option bit alone.
class ColorCorrectionGloss : public ColorCorrectionDialog {
protected:
    void Prepare() override {
        auto& model = world_.model.files[modeldata::test::ModelPath("TAV470.DAT")];
        const std::size_t at = test::ModelFileLayout(model).Dat() + modeldata::dat_header::kCaps2;
        modeldata::test::Put32(model, at, modeldata::test::Get32(model, at) | 0x400);
        // Every colour record offers the gloss choices 1, 2 and 8 ("On", "On(Auto)", "Off").
        const test::ModelFileLayout layout(model);
        const auto records = static_cast<std::uint16_t>(layout.Count(modeldata::dat_header::kQualityCount));
        for (std::uint16_t r = 0; r < records; ++r)
            modeldata::test::Put16(model, layout.Quality(r) + modeldata::quality::kSubMode1 + modeldata::quality::kSubOptions + 4, 0x0B);
    }
};

TEST_F(ColorCorrectionGloss, TheGlossListOffersTheRecordsChoices) {
    ASSERT_TRUE(Data().TestModelCapsB(0x400)) << "the patched model offers the gloss option";
    ColorControls(1);
    std::uint32_t choices = 0;
    Data().GetGlossOptionFlags(Data().GetCurrentMediaIndex(), Data().GetColorMode(), &choices);
    const std::vector<int> values = OfferedGlossOptions(choices);
    ASSERT_EQ(values, (std::vector<int>{3, 0, 1})) << "the patched record's choices";
    Run([&](HWND dialog, HWND) {
        EXPECT_TRUE(Visible(dialog, D::kGloss));
        EXPECT_TRUE(Visible(dialog, D::kGlossLabel));
        HWND combo = GetDlgItem(dialog, D::kGloss);
        ASSERT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), static_cast<LRESULT>(values.size()));
        EXPECT_EQ(Enabled(dialog, D::kGloss), values.size() > 1) << "one choice leaves the list disabled";
        for (std::size_t i = 0; i < values.size(); ++i) {
            wchar_t text[64] = {};
            SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
            EXPECT_EQ(std::wstring(text), state_.resources->LoadUiString(GlossOptionText(values[i])));
            EXPECT_FALSE(std::wstring(text).empty());
        }
        const unsigned bits[] = {0x200, 0x400, 0x800, 0};
        for (int v : values) {
            SCOPED_TRACE(v);
            Select(dialog, D::kGloss, v);
            EXPECT_EQ(Data().GetDevModeBlock()->dwQualityFlags & 0xE00u, bits[v]);
            EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, SendMessageW(combo, CB_GETCURSEL, 0, 0), 0), v) << "shown as chosen";
        }
        EXPECT_TRUE(uidriver::CaptureScreen(dialog, L"color_correction_5060_gloss"));
    });
}

class ColorCorrectionIcm : public ColorCorrectionDialog {
protected:
    static std::vector<std::uint8_t> Header(bool printer) {
        std::vector<std::uint8_t> h(128, 0);
        std::memcpy(&h[12], printer ? "prtr" : "mntr", 4);
        std::memcpy(&h[36], "acsp", 4);
        h[24] = 0x07;
        h[25] = 0xEA;
        return h;
    }
    static std::vector<std::uint8_t> Driver() {
        const std::string name(modeldata::test::kDriver.begin(), modeldata::test::kDriver.end());
        std::vector<std::uint8_t> e(8, 0);
        e.insert(e.end(), {0, 1, 0, static_cast<std::uint8_t>(name.size())});
        e.insert(e.end(), name.begin(), name.end());
        return e;
    }
    void Add(const modeldata::Text& name, bool printer) {
        world_.engine.colorEntries.push_back({name, u"", false});
        ColorProfileData data{Header(printer), {}};
        if (printer && ownDriver_) data.tags[kIccTagDrvn] = Driver();
        world_.engine.profiles[name] = data;
    }
    void Prepare() override {
        Add(u"sRGB Color Space Profile.icm", false);
        Add(u"AdobeRGB1998.icc", false);
        Add(u"Scanner.icc", false);
        if (ownDriver_)
            for (const char16_t* name : {u"KV470STD.ICC", u"KV470PH.ICC", u"KV470MAT.ICC", u"KV470FA.ICC"}) Add(name, true);
        else
            for (const char16_t* name : {u"Proofer A.icc", u"Proofer B.icc"}) Add(name, true);
    }
    void OwnProfileForTheMedia() {
        // The current media's own printer profile, named in the driver-information file.
        const std::string media = std::to_string(Data().GetCurrentMediaId());
        const modeldata::Text key = modeldata::Text(media.begin(), media.end()) + u"_0_0_Output";
        world_.model.WriteProfileValue(modeldata::test::ModelPath("TAV470.INI"), u"ZULProfiles", key, u"KV470PH.ICC");
    }
    bool ownDriver_ = true;  // the printer profiles name this driver
    static std::vector<std::wstring> Entries(HWND dialog, int id) {
        std::vector<std::wstring> entries;
        HWND combo = GetDlgItem(dialog, id);
        const LRESULT n = SendMessageW(combo, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            wchar_t text[300] = {};
            SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
            entries.emplace_back(text);
        }
        return entries;
    }
    modeldata::Text Input(int set) {
        char16_t b[260] = {};
        Data().GetInputProfile(set, b, 260);
        return b;
    }
    modeldata::Text Output(int set) {
        char16_t b[260] = {};
        Data().GetOutputProfile(set, b, 260);
        return b;
    }
    static std::wstring Selection(HWND dialog, int id) {
        HWND combo = GetDlgItem(dialog, id);
        const LRESULT at = SendMessageW(combo, CB_GETCURSEL, 0, 0);
        wchar_t text[300] = {};
        if (at >= 0) SendMessageW(combo, CB_GETLBTEXT, at, reinterpret_cast<LPARAM>(text));
        return text;
    }
};

TEST_F(ColorCorrectionIcm, TheStandardListsShowAllProfilesAndTheIntents) {
    ColorControls(1);
    OwnProfileForTheMedia();
    Run([&](HWND dialog, HWND) {
        Click(dialog, D::kIcm);
        ASSERT_EQ(Data().GetColorManagementMode(), 1);
        EXPECT_EQ(Data().GetIcmMode(), 2u) << "ICM starts as the driver's basic matching";
        // Show all profiles off: the standard input profiles present, and only "Standard" for the
        // printer, whose intent offers only Perception.
        if (IsDlgButtonChecked(dialog, CIcmStep2UI::kShowAll) == BST_CHECKED) Click(dialog, CIcmStep2UI::kShowAll);
        EXPECT_EQ(Entries(dialog, 5134), (std::vector<std::wstring>{L"sRGB Color Space Profile.icm", L"AdobeRGB1998.icc"}));
        EXPECT_EQ(Entries(dialog, 5138), std::vector<std::wstring>{L"Standard"});
        ASSERT_TRUE(Data().TestBits(CData::Bits::IcmFlags, 8)) << "the image item is on in driver ICM";
        Select(dialog, 5138, Data().GetOutputProfileCount(0) + 1);
        EXPECT_EQ(Selection(dialog, 5138), L"Standard");
        EXPECT_TRUE(Data().TestBits(CData::Bits::IcmFlags, 64)) << "the image printer profile is the recommended one";
        EXPECT_EQ(Entries(dialog, 5136), std::vector<std::wstring>{L"Perception"});
        EXPECT_TRUE(Enabled(dialog, CIcmStep2UI::kDescription)) << "the recommended profile's description is shown";
        EXPECT_FALSE(Enabled(dialog, 5132)) << "basic matching fixes the image item";
        // An input profile chosen is stored for images.
        Select(dialog, 5134, [&] {
            int i = -1;
            Data().GetAdobeRgbProfileIndex(&i);
            return i;
        }());
        EXPECT_EQ(Input(1), u"AdobeRGB1998.icc");
        // Show all: every input profile, "Standard" first and then every printer profile.
        Click(dialog, CIcmStep2UI::kShowAll);
        EXPECT_TRUE(Data().TestBits(CData::Bits::IcmFlags, CIcmStep2UI::kFlagShowAll));
        EXPECT_EQ(Entries(dialog, 5134).size(), static_cast<std::size_t>(Data().GetInputProfileCount(0)));
        EXPECT_GT(Entries(dialog, 5134).size(), 2u) << "more than the standard ones";
        const std::vector<std::wstring> printers = Entries(dialog, 5138);
        ASSERT_EQ(printers.size(), 5u);
        EXPECT_EQ(printers.front(), L"Standard");
        // Another printer profile: stored, no longer the standard one, all four intents offered.
        const int matte = Data().FindOutputProfile(u"KV470MAT.ICC");
        Select(dialog, 5138, matte);
        EXPECT_EQ(Output(1), u"KV470MAT.ICC");
        EXPECT_FALSE(Data().TestBits(CData::Bits::IcmFlags, 64));
        EXPECT_EQ(Entries(dialog, 5136).size(), 4u);
        Select(dialog, 5136, 3);
        EXPECT_EQ(Data().GetProfileParam(1), 3u) << "relative colorimetric for images";
        EXPECT_TRUE(uidriver::CaptureScreen(dialog, L"color_correction_5060_icm_basic"));
        // Advanced: graphics and text items, the wide form.
        RECT narrow{};
        GetWindowRect(dialog, &narrow);
        Select(dialog, CIcmStep2UI::kMode, 3);
        EXPECT_EQ(Data().GetIcmMode(), 3u);
        EXPECT_TRUE(Visible(dialog, 5143) && Visible(dialog, 5151) && Visible(dialog, CIcmStep2UI::kAdvancedGroup));
        EXPECT_TRUE(Enabled(dialog, 5132)) << "the image item can be turned off in the advanced form";
        RECT wide{};
        GetWindowRect(dialog, &wide);
        EXPECT_GT(wide.right - wide.left, narrow.right - narrow.left) << "the wide form";
        // Turning the graphics item on takes the default profiles.
        if (IsDlgButtonChecked(dialog, 5143) != BST_CHECKED) {
            Click(dialog, 5143);
            EXPECT_TRUE(Data().TestBits(CData::Bits::IcmFlags, 16));
            EXPECT_FALSE(Input(2).empty()) << "the default input profile";
            EXPECT_EQ(Output(2), u"KV470PH.ICC") << "the recommended printer profile";
        }
        Click(dialog, 5143);
        EXPECT_FALSE(Data().TestBits(CData::Bits::IcmFlags, 16));
        EXPECT_FALSE(Enabled(dialog, 5145)) << "an item turned off offers no profile";
        EXPECT_TRUE(uidriver::CaptureScreen(dialog, L"color_correction_5060_icm_advanced"));
        // Host ICM: no input profile of the driver, and the image item fixed.
        Select(dialog, CIcmStep2UI::kMode, 1);
        EXPECT_EQ(Data().GetIcmMode(), 1u);
        EXPECT_FALSE(Visible(dialog, 5134));
        EXPECT_FALSE(Enabled(dialog, 5132));
        EXPECT_FALSE(Enabled(dialog, CIcmStep2UI::kShowAll));
        EXPECT_FALSE(Visible(dialog, 5143)) << "graphics belongs to the advanced form";
    });
}

// Printer profiles of another driver only: the media's recommended profile is not among them.
class ColorCorrectionForeignPrinters : public ColorCorrectionIcm {
protected:
    void Prepare() override {
        ownDriver_ = false;
        ColorCorrectionIcm::Prepare();
    }
};

TEST_F(ColorCorrectionForeignPrinters, WithoutTheMediasProfileThereIsNoStandardEntry) {
    ColorControls(1);
    Run([&](HWND dialog, HWND) {
        Click(dialog, D::kIcm);
        ASSERT_EQ(Data().GetColorManagementMode(), 1);
        if (IsDlgButtonChecked(dialog, CIcmStep2UI::kShowAll) == BST_CHECKED) Click(dialog, CIcmStep2UI::kShowAll);
        char16_t own[260] = {};
        Data().GetReasonableOutputProfile(own, 260);
        bool listed = false;
        for (int i = 0; i < Data().GetOutputProfileCount(0); ++i) listed = listed || Data().IsOutputProfileNameAt(i, own);
        ASSERT_FALSE(listed) << "the recommended profile is not among this world's printer profiles";
        // Nothing to choose outside show-all: the intent and printer-profile controls are disabled.
        EXPECT_TRUE(Entries(dialog, 5138).empty());
        EXPECT_FALSE(Enabled(dialog, 5138));
        EXPECT_FALSE(Enabled(dialog, 5136));
        // Show all lists them, without "Standard".
        Click(dialog, CIcmStep2UI::kShowAll);
        const std::vector<std::wstring> printers = Entries(dialog, 5138);
        EXPECT_EQ(printers.size(), static_cast<std::size_t>(Data().GetOutputProfileCount(0)));
        for (const std::wstring& p : printers) EXPECT_NE(p, L"Standard");
    });
}

// The mode list shows the mode the media gives while the settings hold one of the modes standing
// for it (6, 8, 9): every colour record offers modes 0, 1 and 2 and gives 2 under colour controls.
class ColorCorrectionMediaMode : public ColorCorrectionDialog {
protected:
    void Prepare() override {
        auto& model = world_.model.files[modeldata::test::ModelPath("TAV470.DAT")];
        const test::ModelFileLayout layout(model);
        const auto records = static_cast<std::uint16_t>(layout.Count(modeldata::dat_header::kQualityCount));
        for (std::uint16_t r = 0; r < records; ++r) {
            const std::size_t sub = layout.Quality(r) + modeldata::quality::kSubMode1;
            modeldata::test::Put16(model, sub + modeldata::quality::kSubControlModes, 0x7);
            modeldata::test::Put16(model, sub + modeldata::quality::kSubDefaultControl, 2);
        }
    }
};

TEST_F(ColorCorrectionMediaMode, ModesStandingForTheMediasModeSelectIt) {
    ColorControls(0);
    ASSERT_EQ(Data().GetEffectiveColorControlMode(), 2) << "the patched records give mode 2";
    const struct {
        std::uint16_t stored;
        LRESULT shown;  // item data of the selection
    } cases[] = {{6, 2}, {8, 2}, {9, 2}, {1, 1}, {0, 0}};
    Run([&](HWND dialog, HWND) {
        HWND mode = GetDlgItem(dialog, D::kMode);
        ASSERT_EQ(SendMessageW(mode, CB_GETCOUNT, 0, 0), 3);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.stored);
            Data().SetColorControlModeField(c.stored);
            SendMessageW(dialog, WM_USER, 0, 0);  // the main page's refresh
            const LRESULT at = SendMessageW(mode, CB_GETCURSEL, 0, 0);
            ASSERT_NE(at, CB_ERR);
            EXPECT_EQ(SendMessageW(mode, CB_GETITEMDATA, static_cast<WPARAM>(at), 0), c.shown);
            EXPECT_EQ(Data().GetColorControlMode(), c.stored) << "showing changes nothing";
            if (c.stored == 8) {
                EXPECT_TRUE(uidriver::CaptureScreen(dialog, L"color_correction_5060_media_mode"));
            }
        }
        // Choosing the mode the media gives replaces the stand-in with the mode itself.
        Data().SetColorControlModeField(6);
        SendMessageW(dialog, WM_USER, 0, 0);
        Select(dialog, D::kMode, 1);
        EXPECT_EQ(Data().GetColorControlMode(), 1);
    });
}

// The finest-detail box shows the finest-detail value of the colour record the settings print
// with; a click asks the settings for the record of the same media and quality with the other
// value. Here each media's records of quality 3 are made a second record of quality 2 without
// finest detail, and every other record has it.
class ColorCorrectionFinestDetail : public ColorCorrectionDialog {
protected:
    void Prepare() override {
        auto& model = world_.model.files[modeldata::test::ModelPath("TAV470.DAT")];
        const test::ModelFileLayout layout(model);
        const auto records = static_cast<std::uint16_t>(layout.Count(modeldata::dat_header::kQualityCount));
        // The quality level (paper definition) of quality 2's records, which the second records take too.
        std::uint16_t secondDefinition = 0;
        for (std::uint16_t r = 0; r < records; ++r) {
            const std::size_t at = layout.Quality(r);
            if (modeldata::LoadU16(&model[at + modeldata::quality::kSubMode1 + modeldata::quality::kSubQualityId]) == 2)
                secondDefinition = modeldata::LoadU16(&model[at + kPaperDefinition]);
        }
        for (std::uint16_t r = 0; r < records; ++r) {
            const std::size_t at = layout.Quality(r);
            const bool third = modeldata::LoadU16(&model[at + modeldata::quality::kSubMode1 + modeldata::quality::kSubQualityId]) == 3;
            modeldata::test::Put16(model, at + kFinestValue, third ? 0 : 1);
            if (third) {
                for (std::size_t sub : {modeldata::quality::kSubMode1, modeldata::quality::kSubMode0, modeldata::quality::kSubMode2})
                    modeldata::test::Put16(model, at + sub + modeldata::quality::kSubQualityId, 2);
                modeldata::test::Put16(model, at + kPaperDefinition, secondDefinition);
            }
        }
    }
    static constexpr std::size_t kPaperDefinition = 0x04;  // the record's paper definition (its quality level)
    static constexpr std::size_t kFinestValue = 0x06;  // the record's finest-detail value
    int Finest() { return Data().GetMediaRecordModeValue(Data().GetCurrentMediaIndex()); }
    int Quality() { return Data().GetMediaRecordQualityId(Data().GetCurrentMediaIndex(), Data().GetColorMode()); }
};

TEST_F(ColorCorrectionFinestDetail, TheBoxChoosesTheRecordWithOrWithoutFinestDetail) {
    ColorControls(0);
    ASSERT_TRUE(Data().ResolveMediaQuality(-1, 0, 2, -1, 0, 1, nullptr)) << "quality 2 with finest detail, by the media records";
    ASSERT_EQ(Quality(), 2);
    ASSERT_EQ(Finest(), 1);
    const std::uint16_t first = Data().GetCurrentMediaIndex();
    Run([&](HWND dialog, HWND) {
        EXPECT_TRUE(Visible(dialog, D::kFinestDetail));
        EXPECT_TRUE(Enabled(dialog, D::kFinestDetail));
        EXPECT_TRUE(Checked(dialog, D::kFinestDetail));
        const int notices = g_notices;
        Click(dialog, D::kFinestDetail);
        EXPECT_FALSE(Checked(dialog, D::kFinestDetail));
        EXPECT_EQ(Finest(), 0);
        EXPECT_EQ(Quality(), 2) << "the quality stays";
        EXPECT_NE(Data().GetCurrentMediaIndex(), first) << "the other record of the quality";
        EXPECT_GT(g_notices, notices) << "the page is told";
        EXPECT_TRUE(uidriver::CaptureScreen(dialog, L"color_correction_5060_finest_detail_off"));
        Click(dialog, D::kFinestDetail);
        EXPECT_TRUE(Checked(dialog, D::kFinestDetail));
        EXPECT_EQ(Finest(), 1);
        EXPECT_EQ(Data().GetCurrentMediaIndex(), first);
    });
}

// A record whose finest-detail state is fixed shows the box disabled, checked for state 1 and
// unchecked for any other; state 0 leaves it free with the record's value.
TEST_F(ColorCorrectionDialog, AFixedFinestDetailStateDisablesTheBox) {
    const struct {
        std::uint16_t state;
        bool enabled, checked;
        const wchar_t* screen;
    } cases[] = {{1, false, true, L"color_correction_5060_finest_detail_fixed_on"},
                 {2, false, false, L"color_correction_5060_finest_detail_fixed_off"},
                 {0, true, true, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        auto& model = world_.model.files[modeldata::test::ModelPath("TAV470.DAT")];
        const test::ModelFileLayout layout(model);
        const auto records = static_cast<std::uint16_t>(layout.Count(modeldata::dat_header::kQualityCount));
        for (std::uint16_t r = 0; r < records; ++r)
            for (std::size_t sub : {modeldata::quality::kSubMode1, modeldata::quality::kSubMode0, modeldata::quality::kSubMode2})
                modeldata::test::Put16(model, layout.Quality(r) + sub + modeldata::quality::kSubFinestDetailState, c.state);
        delete state_.settings;
        state_.settings = world_.Make().release();
        ColorControls(0);
        const std::uint16_t record = Data().GetMediaIndexForColor(Data().GetColorMode());
        ASSERT_NE(Data().GetMediaRecordModeValue(record), 0) << "the record's own value is on";
        Run([&](HWND dialog, HWND) {
            EXPECT_TRUE(Visible(dialog, D::kFinestDetail));
            EXPECT_EQ(Enabled(dialog, D::kFinestDetail), c.enabled);
            EXPECT_EQ(Checked(dialog, D::kFinestDetail), c.checked);
            if (c.screen) {
                EXPECT_TRUE(uidriver::CaptureScreen(dialog, c.screen));
            }
        });
    }
}

// A model with capability 8 has no finest-detail option: box and picture stay hidden.
class ColorCorrectionNoFinestDetail : public ColorCorrectionDialog {
protected:
    void Prepare() override {
        auto& model = world_.model.files[modeldata::test::ModelPath("TAV470.DAT")];
        const std::size_t at = test::ModelFileLayout(model).Dat() + modeldata::dat_header::kCaps1;
        modeldata::test::Put32(model, at, modeldata::test::Get32(model, at) | 8);
    }
};

TEST_F(ColorCorrectionNoFinestDetail, TheBoxIsHidden) {
    ASSERT_TRUE(Data().HasCapability(8));
    ColorControls(0);
    Run([&](HWND dialog, HWND) {
        EXPECT_FALSE(Visible(dialog, D::kFinestDetail));
        EXPECT_FALSE(Visible(dialog, D::kFinestPicture));
        EXPECT_TRUE(Visible(dialog, D::kWebSmoothing)) << "the other options stay";
    });
}

}  // namespace
}  // namespace kv::driverui
