// The status window's controls under Wine: fitted texts.
#include "driver/statusmonitor/window/StmControl.h"
#include "driver/statusmonitor/window/framework/kit/stm_screens.h"
#include "tools/kit/PngWriter.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

// Reads at most 511 characters; a longer text comes back cut, which is ample for the captions used
// here.
std::wstring TextOf(HWND hwnd) {
    wchar_t text[512] = {};
    GetWindowTextW(hwnd, text, 512);
    return text;
}

// Width of the text in the control's own font. A fresh DC holds the system font, so without
// selecting the control's font the widths would not match what the control shows. A control that
// answers null uses the system font, and the DC then stays as it is.
LONG Extent(HWND hwnd, const std::wstring& text) {
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    return size.cx;
}

// Checks the cut from both sides: the shown text must fit, and one character more must not.
// Together these prove that the kept start is the longest possible, whatever font the system
// provides.
TEST(StmControl, FittedTextsLoseCharactersFromTheEnd) {
    HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 60, nullptr, nullptr, nullptr, nullptr);
    HWND label = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 120, 16, parent, nullptr, nullptr, nullptr);
    ASSERT_NE(label, nullptr);
    // Set before any text, so that the measurements in Extent use a known font from the start.
    SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    CStmControl control;
    control.m_hWnd = label;
    // A name that fits is shown as it is.
    control.SetFittedText(L"Photo.jpg");
    EXPECT_EQ(TextOf(label), L"Photo.jpg");
    // A longer one: the longest start of it that fits with "..." behind it.
    const std::wstring name = L"A very long document name of a print job.tif";
    control.SetFittedText(name.c_str());
    const std::wstring shown = TextOf(label);
    // Checked first, because with fewer than three characters the subtraction below would wrap
    // around and substr would throw.
    ASSERT_GE(shown.size(), 3u);
    ASSERT_EQ(shown.substr(shown.size() - 3), L"...");
    const std::wstring kept = shown.substr(0, shown.size() - 3);
    EXPECT_EQ(name.compare(0, kept.size(), kept), 0) << "the start of the name";
    // The limit is strict: a text exactly 120 pixels wide counts as not fitting, which is why the
    // next line accepts 120.
    EXPECT_LT(Extent(label, shown), 120);
    EXPECT_GE(Extent(label, name.substr(0, kept.size() + 1) + L"..."), 120) << "one more character would not fit";
    EXPECT_TRUE(stmtest::CaptureScreen(parent, L"stm_fitted_text"));
    // A control narrower than "...": "...".
    MoveWindow(label, 0, 0, 4, 16, FALSE);
    // In 4 pixels not even the dots fit. The kept start shrinks to nothing and the dots stay, so
    // the control is never left blank.
    control.SetFittedText(name.c_str());
    EXPECT_EQ(TextOf(label), L"...");
    DestroyWindow(parent);
}

}  // namespace

#include "driver/statusmonitor/window/LinkLabel.h"

#include <memory>
#include <tuple>
#include <vector>

namespace {

// A parent that records the commands its children send.
std::vector<std::pair<WPARAM, LPARAM>> g_commands;
// Records the command and still passes it to the default handling. The list is shared by several
// tests, so each one clears it just before the action it checks.
LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) g_commands.emplace_back(wParam, lParam);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND MakeParent() {
    // The static initialiser registers the class on the first call alone; registering the same
    // name again in this process would fail.
    static ATOM atom = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &ParentProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"KV470StmControlsParent";
        wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        return RegisterClassW(&wc);
    }();
    (void)atom;
    return CreateWindowExW(0, L"KV470StmControlsParent", L"controls", WS_POPUP | WS_VISIBLE, 0, 0, 300, 120, nullptr,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
}

// A DIB prefilled with one colour, drawn into by `draw`; its pixels as COLORREFs.
struct Dib {
    // Makes a 32-bit picture with its own DC and fills it with one colour, so that pixels the
    // drawing left alone can be told apart later.
    Dib(int w, int h, COLORREF fill) : width(w), height(h) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = w;
        // A negative height puts the top row first in memory. With four bytes per pixel the rows
        // have no padding, so At can index with y * width + x.
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
        old = SelectObject(dc, bitmap);
        const RECT all{0, 0, w, h};
        HBRUSH brush = CreateSolidBrush(fill);
        FillRect(dc, &all, brush);
        DeleteObject(brush);
    }
    // The bitmap is deselected before it is deleted, as GDI requires. The handles are owned here
    // and a copy would release them twice, which is why Meter::Draw returns the object through a
    // unique_ptr.
    ~Dib() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // GDI may batch its drawing, so it is flushed before the memory is read. The pixel holds red
    // in the high byte and COLORREF holds it in the low one, so the bytes are swapped: 0x000000FF
    // in memory is blue and becomes RGB(0, 0, 255), that is 0x00FF0000. The coordinates are not
    // checked and must lie inside the picture.
    COLORREF At(int x, int y) const {
        GdiFlush();
        const uint32_t v = bits[y * width + x];
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
    // The first column / row holding the colour; -1 when none.
    int FirstColumnOf(COLORREF c) const {
        // Columns form the outer loop, so the first hit is the leftmost one. FirstRowOf swaps the
        // loops to find the topmost.
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y)
                if (At(x, y) == c) return x;
        return -1;
    }
    int FirstRowOf(COLORREF c) const {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (At(x, y) == c) return y;
        return -1;
    }
    bool Save(const std::wstring& name) const {
        std::vector<uint8_t> rgb;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const COLORREF c = At(x, y);
                // The writer takes three bytes per pixel, top row first, hence the loop by rows.
                rgb.insert(rgb.end(), {GetRValue(c), GetGValue(c), GetBValue(c)});
            }
        return afx::testing::WritePng(stmtest::ScreensFolder() + L"\\" + name + L".png", width, height, rgb);
    }
    int width, height;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    uint32_t* bits = nullptr;
};

// Follows one label from attaching to release. The label lives in an inner block, so that its
// destructor has run before the control's window procedure is checked at the end, while the
// control itself still exists.
TEST(LinkLabel, SizedToItsTextClickedAndPainted) {
    HWND parent = MakeParent();
    HWND control = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_NOTIFY, 10, 20, 200, 30, parent,
                                   reinterpret_cast<HMENU>(420), nullptr, nullptr);
    ASSERT_NE(control, nullptr);
    {
        CLinkLabel label;
        // The width limit is in place before the first text arrives, since setting a text is what
        // resizes the control.
        label.m_nMaxSize = 80;
        label.m_nCommandId = 420;
        label.m_crText = RGB(0, 0, 255);
        label.m_nUnderline = 1;
        label.Attach(control);
        label.ApplyFont();
        // Measures with the font the label made, so the expected sizes follow the system's fonts
        // and are not fixed numbers.
        auto extent = [&](const wchar_t* text) {
            HDC dc = GetDC(control);
            HGDIOBJ old = SelectObject(dc, label.m_hFont.get());
            SIZE size{};
            GetTextExtentPoint32W(dc, text, static_cast<int>(wcslen(text)), &size);
            SelectObject(dc, old);
            ReleaseDC(control, dc);
            return size;
        };
        // GetWindowRect answers in screen coordinates. Both corners are mapped into the parent's,
        // where the control was created at 10, 20.
        auto placed = [&] {
            RECT r{};
            GetWindowRect(control, &r);
            MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
            return r;
        };
        // A short link: its own size, at its place.
        SetWindowTextW(control, L"Web");
        SIZE size = extent(L"Web");
        RECT r = placed();
        EXPECT_EQ(r.left, 10);
        EXPECT_EQ(r.top, 20);
        // The control was created 200 by 30; the text alone has shrunk it to the size of the word.
        EXPECT_EQ(r.right - r.left, size.cx);
        EXPECT_EQ(r.bottom - r.top, size.cy);
        EXPECT_EQ(TextOf(control), L"Web");
        // Wider than the largest width: exactly that wide, one line high.
        const wchar_t* longText = L"Visit the support site of the printer";
        SetWindowTextW(control, longText);
        size = extent(longText);
        // Makes sure that the text really is wider than the limit; otherwise the 80 below would
        // prove nothing.
        ASSERT_GT(size.cx, 80);
        r = placed();
        EXPECT_EQ(r.right - r.left, 80);
        // The height of a single line shows that the long text was not wrapped.
        EXPECT_EQ(r.bottom - r.top, size.cy);
        // A click: one command with the id; the hand cursor over it.
        g_commands.clear();
        // The release alone triggers the command; no button-down has to come first.
        SendMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(3, 4));
        ASSERT_EQ(g_commands.size(), 1u);
        // The whole wParam is compared, so the high word must be 0. The lParam carries the mouse
        // position, not the control's handle as is usual for WM_COMMAND.
        EXPECT_EQ(g_commands[0].first, 420u);
        EXPECT_EQ(g_commands[0].second, MAKELPARAM(3, 4));
        // Sent by hand, as no real mouse is over the window. The hit code HTCLIENT says that the
        // pointer is in the client area.
        SendMessageW(control, WM_SETCURSOR, reinterpret_cast<WPARAM>(control), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));
        // Painted in its colours: blue text on the button face.
        Dib dib(80, size.cy, RGB(255, 0, 255));
        // WM_PRINTCLIENT draws into the given DC during the call, so the result can be read at
        // once without a paint cycle.
        SendMessageW(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dib.dc), PRF_CLIENT);
        EXPECT_EQ(dib.At(0, 0), GetSysColor(COLOR_BTNFACE) & 0xFFFFFF);
        EXPECT_GE(dib.FirstColumnOf(RGB(0, 0, 255)), 0) << "text in the link colour";
        EXPECT_TRUE(dib.Save(L"stm_link_label"));
    }
    // The label gave the control its procedure back.
    EXPECT_NE(GetWindowLongPtrW(control, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&CLinkLabel::StaticWndProc));
    DestroyWindow(parent);
}

// Draws the button up and pressed into separate pictures and compares single pixels of the frame,
// the face and the caption. The button never has to paint on screen, as DrawItem is called
// directly.
TEST(IconButton, FrameFaceAndCaptionPressedOrNot) {
    HWND parent = MakeParent();
    HWND control = CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 10, 10, 120, 30, parent,
                                   reinterpret_cast<HMENU>(389), nullptr, nullptr);
    ASSERT_NE(control, nullptr);
    CIconButton button;
    button.Attach(control);
    button.m_strCaption = L"Buy Ink";
    button.m_nWeight = FW_BOLD;
    button.m_nSize = 9;
    ASSERT_TRUE(button.ApplyFont());
    const COLORREF face = RGB(255, 240, 200);
    // The button takes ownership of the brush; resetting it further down frees it and leaves none.
    button.m_hBackBrush.reset(CreateSolidBrush(face));
    // Builds the request that the system would send to an owner-drawn button. A state of 0 means
    // up and ODS_SELECTED means pressed; the rectangle matches both the control and the pictures,
    // 120 by 30.
    auto draw = [&](Dib& dib, UINT state) {
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_BUTTON;
        item.CtlID = 389;
        item.itemAction = ODA_DRAWENTIRE;
        item.itemState = state;
        item.hwndItem = control;
        item.hDC = dib.dc;
        item.rcItem = {0, 0, 120, 30};
        // The caption is searched for in black later, so the text colour is set on the DC first.
        SetTextColor(dib.dc, RGB(0, 0, 0));
        button.DrawItem(&item);
    };
    const COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT) & 0xFFFFFF, dark = GetSysColor(COLOR_3DDKSHADOW) & 0xFFFFFF,
                   shadow = GetSysColor(COLOR_BTNSHADOW) & 0xFFFFFF;
    Dib up(120, 30, RGB(255, 0, 255));
    draw(up, 0);
    EXPECT_EQ(up.At(0, 0), highlight);
    // The last column of a 120 pixel wide button is 119. The light edge is at the top left and the
    // dark one at the right and bottom, which makes the button look raised.
    EXPECT_EQ(up.At(119, 15), dark);   // the line x = right - 1
    EXPECT_EQ(up.At(60, 29), dark);    // the line y = bottom - 1
    EXPECT_EQ(up.At(118, 15), shadow); // the shadow frame's right edge
    EXPECT_EQ(up.At(3, 3), face);
    Dib down(120, 30, RGB(255, 0, 255));
    draw(down, ODS_SELECTED);
    // Pressed, the top left corner turns from light to dark with the shadow just inside it, so the
    // button looks sunken.
    EXPECT_EQ(down.At(0, 0), dark);
    EXPECT_EQ(down.At(1, 1), shadow);
    // The caption moves 2 pixels right and down when pressed.
    const COLORREF ink = RGB(0, 0, 0);
    // A missing caption would give -1 and make the comparison below meaningless, so the test stops
    // here in that case.
    ASSERT_GE(up.FirstColumnOf(ink), 0);
    EXPECT_EQ(down.FirstColumnOf(ink), up.FirstColumnOf(ink) + 2);
    EXPECT_EQ(down.FirstRowOf(ink), up.FirstRowOf(ink) + 2);
    EXPECT_TRUE(up.Save(L"stm_icon_button"));
    EXPECT_TRUE(down.Save(L"stm_icon_button_pressed"));
    // Without a background brush: the system's button face.
    button.m_hBackBrush.reset();
    Dib plain(120, 30, RGB(255, 0, 255));
    draw(plain, 0);
    EXPECT_EQ(plain.At(3, 3), GetSysColor(COLOR_BTNFACE) & 0xFFFFFF);
    DestroyWindow(parent);
}

}  // namespace

#include "driver/statusmonitor/window/InkMeter.h"

namespace {

// An ink meter inside a parent that records its commands, with helpers to send it records and to
// draw it off screen.
struct Meter {
    Meter(int w, int h) {
        // Runs for each meter, so registering must also report success when the class exists
        // already. EXPECT is used since the ASSERT macros return a value-less result and cannot
        // stand in a constructor.
        EXPECT_TRUE(RegisterInkMeterClass(GetModuleHandleW(nullptr)));
        parent = MakeParent();
        hwnd = CreateWindowExW(0, kInkMeterClass, L"", WS_CHILD | WS_VISIBLE, 10, 10, w, h, parent, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
        width = w;
        height = h;
    }
    // Destroying the parent destroys the meter with it.
    ~Meter() { DestroyWindow(parent); }
    // The command goes in wParam and the record's address in lParam. SendMessage returns after the
    // meter has handled it, so a record on the caller's stack is enough.
    void Send(int command, InkMeterRecord& r) { SendMessageW(hwnd, WM_USER, command, reinterpret_cast<LPARAM>(&r)); }
    // Drawn into a DIB prefilled with magenta (what the parent shows).
    std::unique_ptr<Dib> Draw() {
        auto dib = std::make_unique<Dib>(width, height, RGB(255, 0, 255));
        SendMessageW(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dib->dc), PRF_CLIENT);
        return dib;
    }
    HWND parent = nullptr, hwnd = nullptr;
    int width = 0, height = 0;
};

// Splits the module handle over two 32-bit values, low half first. A handle of 0x180000000 gives
// -2147483648 in value[64] and 1 in value[65]; the receiver has to join both as unsigned halves.
void SetModule(InkMeterRecord& r, HMODULE module) {
    const auto v = reinterpret_cast<uint64_t>(module);
    r.value[64] = static_cast<int32_t>(v & 0xFFFFFFFFu);
    r.value[65] = static_cast<int32_t>(v >> 32);
}

int CountOf(const Dib& dib, COLORREF c) {
    int n = 0;
    for (int y = 0; y < dib.height; ++y)
        for (int x = 0; x < dib.width; ++x) n += dib.At(x, y) == c;
    return n;
}

// Draws the tank at several levels and reads one pixel just above the surface and one just below.
// The places come from TankGeometry on the control's own state, so the test follows the layout.
TEST(InkMeter, TheInkSurfaceAtItsLevelAndTransparency) {
    Meter meter(30, 100);
    ASSERT_NE(meter.hwnd, nullptr);
    InkMeterRecord r{};
    r.value[0] = 2;   // RGB(0,150,255)
    r.value[66] = 1;  // slot 1
    r.value[67] = 100;
    r.value[69] = -1;
    meter.Send(13, r);
    const COLORREF ink = RGB(0, 150, 255), white = RGB(255, 255, 255);
    for (int level : {0, 50, 100, 150}) {
        r.value[1] = level;
        meter.Send(14, r);
        const InkMeterState* state = InkMeterStateOf(meter.hwnd);
        ASSERT_NE(state, nullptr);
        const InkTankGeometry g = TankGeometry(*state, 0, 0, 30, 100);
        auto dib = meter.Draw();
        const int x = (g.left + 5 + g.right - 2 - g.cap) / 2;  // middle of the tank's front
        // A level above 100 has to look like a full tank, so 150 is expected to draw as 100.
        const int shown = level > 100 ? 100 : level;
        // A full tank has no empty part above the surface and an empty one no ink below it, so
        // each side is read only where it exists. The 2 pixels of distance keep clear of the
        // surface line itself.
        if (shown < 100) {
            EXPECT_EQ(dib->At(x, g.levelY - 2), white) << level;
        }
        if (shown > 0) {
            EXPECT_EQ(dib->At(x, g.levelY + 2), ink) << level;
        }
        EXPECT_EQ(dib->At(0, 0), RGB(255, 0, 255)) << "the parent shows through";
        EXPECT_TRUE(dib->Save(L"stm_ink_meter_" + std::to_wstring(level)));
    }
    // An own background is painted: nothing shows through.
    const uint32_t back = RGB(255, 255, 255);
    // Command 26 takes the address of a colour and not of a record, so it cannot go through Send.
    SendMessageW(meter.hwnd, WM_USER, 26, reinterpret_cast<LPARAM>(&back));
    EXPECT_EQ(meter.Draw()->At(0, 0), white);
}

// Takes one meter through click, warning, error, gray-out and disabling. The same record is reused
// and changed step by step, so the order of the steps matters.
TEST(InkMeter, ClicksMarksGrayOutAndDisabling) {
    // Tried by its bare name first, then by its full path beside the test program. Loading it as a
    // data file gives access to its resources without running its code.
    HMODULE ui = LoadLibraryExW((std::wstring(L"KV470STMUI.dll")).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (ui == nullptr) {
        wchar_t program[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, program, MAX_PATH);
        std::wstring path(program);
        ui = LoadLibraryExW((path.substr(0, path.rfind(L'\\') + 1) + L"KV470STMUI.dll").c_str(), nullptr,
                            LOAD_LIBRARY_AS_DATAFILE);
    }
    ASSERT_NE(ui, nullptr);
    Meter meter(40, 120);
    InkMeterRecord r{};
    r.value[0] = 4;
    // The level is stored at the index of the slot: slot 1 used value[1] in the test above, and
    // slot 2 uses value[2] here.
    r.value[66] = 2;
    r.value[67] = 100;
    r.value[69] = 5;
    SetModule(r, ui);
    meter.Send(13, r);
    // A click: WM_COMMAND 5 to the parent.
    g_commands.clear();
    // The meter reports on the button's press, unlike the link label, which waits for the release.
    // Its lParam is the meter's handle.
    SendMessageW(meter.hwnd, WM_LBUTTONDOWN, 0, 0);
    ASSERT_EQ(g_commands.size(), 1u);
    EXPECT_EQ(LOWORD(g_commands[0].first), 5);
    EXPECT_EQ(g_commands[0].second, reinterpret_cast<LPARAM>(meter.hwnd));
    // The warning command shows the warning mark (amber) with its label flag 0.
    r.value[2] = 60;
    r.value[68] = 0;
    meter.Send(15, r);
    auto warned = meter.Draw();
    // Counting the colour over the whole picture keeps the check independent of where the mark is
    // drawn.
    EXPECT_GT(CountOf(*warned, RGB(255, 176, 0)), 0) << "the warning mark";
    EXPECT_TRUE(warned->Save(L"stm_ink_meter_warning"));
    // The error command: the red mark.
    meter.Send(16, r);
    EXPECT_GT(CountOf(*meter.Draw(), RGB(220, 0, 0)), 0) << "the error mark";
    // Framed gray-out: the gray box, the error mark with A 1 and B 1, none with A 0.
    r.value[69] = -1;
    meter.Send(28, r);
    r.value[2] = 30;
    r.value[68] = 1;
    r.value[69] = 1;
    meter.Send(kQyInkGrayOut, r);
    auto gray = meter.Draw();
    // The meter is 120 high and the level 30, so y 50 lies in the gray part above the level and y
    // 110 in the part below it.
    EXPECT_EQ(gray->At(5, 50), RGB(165, 165, 165));  // left of the mark, above the level
    EXPECT_EQ(gray->At(20, 110), GetSysColor(COLOR_BTNFACE) & 0xFFFFFF) << "the level part";
    EXPECT_GT(CountOf(*gray, RGB(220, 0, 0)), 0);
    EXPECT_TRUE(gray->Save(L"stm_ink_meter_grayout"));
    r.value[68] = 0;
    meter.Send(kQyInkGrayOut, r);
    EXPECT_EQ(CountOf(*meter.Draw(), RGB(220, 0, 0)), 0);
    // Disabled: levels cleared.
    EnableWindow(meter.hwnd, FALSE);
    EXPECT_EQ(InkMeterStateOf(meter.hwnd)->values[2], 0);
    EXPECT_EQ(InkMeterStateOf(meter.hwnd)->valid, 0);
    EXPECT_TRUE(meter.Draw()->Save(L"stm_ink_meter_disabled"));
    FreeLibrary(ui);
}

}  // namespace

#include "driver/statusmonitor/window/TrackBar.h"

namespace {

std::vector<std::pair<WPARAM, LPARAM>> g_scrolls;
// Keeps the bar's notifications in order for the tests, then lets the default handling go on.
LRESULT CALLBACK ScrollParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_HSCROLL) g_scrolls.emplace_back(wParam, lParam);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A track bar with its range set, inside a parent that records WM_HSCROLL.
struct Bar {
    Bar(int width, int min, int max) {
        EXPECT_TRUE(RegisterTrackBarClass(GetModuleHandleW(nullptr)));
        static ATOM atom = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = &ScrollParentProc;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = L"KV470StmScrollParent";
            return RegisterClassW(&wc);
        }();
        (void)atom;
        parent = CreateWindowExW(0, L"KV470StmScrollParent", L"bar", WS_POPUP | WS_VISIBLE, 0, 0, width + 20, 60, nullptr,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
        hwnd = CreateWindowExW(0, kTrackBarClass, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, width, 30, parent, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
        // Command 0 takes both ends of the range in one lParam, minimum in the low word and
        // maximum in the high word, so each is limited to 16 bits.
        SendMessageW(hwnd, WM_USER, 0, MAKELPARAM(min, max));
        // Cleared last, so that a test counts just what its own steps cause.
        g_scrolls.clear();
    }
    ~Bar() { DestroyWindow(parent); }
    // Refers to the control's live state: a reference taken once shows later moves too, but must
    // not be used after the window is destroyed.
    const TrackBarState& S() const { return *TrackBarStateOf(hwnd); }
    // Position in the latest notification, or -1 when there was none. It holds for the classic
    // notify style; in the second style the lParam is the bar's handle.
    int Last() const { return g_scrolls.empty() ? -1 : LOWORD(g_scrolls.back().second); }
    HWND parent = nullptr, hwnd = nullptr;
};

TEST(TrackBar, ThumbAndTicksWhereTheLayoutPutsThem) {
    // Width, minimum, maximum and position. The first bar has more positions than pixels (500 on
    // 324), the second many pixels for each step (7 on 124), so rounding is tried both ways.
    for (const auto& c : {std::make_tuple(324, 0, 500, 250), std::make_tuple(124, 0, 7, 3)}) {
        const int width = std::get<0>(c), min = std::get<1>(c), max = std::get<2>(c), at = std::get<3>(c);
        Bar bar(width, min, max);
        ASSERT_NE(TrackBarStateOf(bar.hwnd), nullptr);
        SendMessageW(bar.hwnd, WM_USER, 4, 1);  // ticks
        SendMessageW(bar.hwnd, WM_USER, 2, at);
        EXPECT_EQ(SendMessageW(bar.hwnd, WM_USER, 3, 0), at);
        EXPECT_EQ(SendMessageW(bar.hwnd, WM_USER, 9, 0), max);
        const TrackBarState& s = bar.S();
        // XOf counts from the low end of the range, so the minimum is subtracted first.
        EXPECT_EQ(s.thumbX, s.XOf(at - min));
        Dib dib(width, 30, RGB(255, 0, 255));
        SendMessageW(bar.hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dib.dc), PRF_CLIENT);
        const COLORREF text = GetSysColor(COLOR_WINDOWTEXT) & 0xFFFFFF;
        EXPECT_EQ(dib.At(s.thumbX + 5, s.thumbY), text) << "the thumb's outer right edge";
        EXPECT_EQ(dib.At(s.XOf(0), s.thumbY + 15), text) << "the long tick at the low end";
        EXPECT_EQ(dib.At(s.XOf(s.rangeMax), s.thumbY + 15), text) << "the long tick at the high end";
        EXPECT_EQ(dib.At(1, 1), RGB(0, 128, 128));
        EXPECT_TRUE(dib.Save(L"stm_track_bar_" + std::to_wstring(max)));
        EXPECT_TRUE(g_scrolls.empty()) << "setting the position tells nobody";
    }
}

// One bar goes through keys, timer, clicks and dragging, and each step starts from the position
// the last one left. The input is sent directly, without a message loop, so no real timer tick can
// slip in between.
TEST(TrackBar, KeysMouseAndTheRepeatTimer) {
    Bar bar(124, 0, 7);
    SetFocus(bar.hwnd);
    // An arrow: one step at once, sent as WM_HSCROLL (classic: the position in lParam's low word).
    SendMessageW(bar.hwnd, WM_KEYDOWN, VK_RIGHT, 0);
    ASSERT_EQ(g_scrolls.size(), 1u);
    EXPECT_EQ(g_scrolls[0].first, 0u);
    EXPECT_EQ(bar.Last(), 1);
    // The keyboard's repeat starts timer 99; each tick one step; the release stops it.
    SendMessageW(bar.hwnd, WM_KEYDOWN, VK_RIGHT, 1 << 30);
    EXPECT_EQ(bar.S().keyState, 2);
    SendMessageW(bar.hwnd, WM_TIMER, kTrackRepeatTimer, 0);
    SendMessageW(bar.hwnd, WM_TIMER, kTrackRepeatTimer, 0);
    EXPECT_EQ(bar.Last(), 3);
    SendMessageW(bar.hwnd, WM_KEYUP, VK_RIGHT, 0);
    EXPECT_EQ(bar.S().keyState, 0);
    // KillTimer fails when there is no such timer, so a false result proves that the key's release
    // removed it.
    EXPECT_FALSE(KillTimer(bar.hwnd, kTrackRepeatTimer)) << "the timer was stopped";
    // End, Home, Page keys (page 3), never past the ends.
    SendMessageW(bar.hwnd, WM_USER, 1, 3);
    SendMessageW(bar.hwnd, WM_KEYDOWN, VK_END, 0);
    EXPECT_EQ(bar.Last(), 7);
    // Page Up goes back by the page of 3, from 7 to 4.
    SendMessageW(bar.hwnd, WM_KEYDOWN, VK_PRIOR, 0);
    EXPECT_EQ(bar.Last(), 4);
    SendMessageW(bar.hwnd, WM_KEYDOWN, VK_HOME, 0);
    EXPECT_EQ(bar.Last(), 0);
    // A click beside the thumb: one page towards it.
    const TrackBarState& s = bar.S();
    // The click is at the pixel of position 7 while the thumb is at 0, so it moves one page to 3
    // and does not jump to 7.
    SendMessageW(bar.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(s.XOf(7), s.thumbY));
    EXPECT_EQ(bar.Last(), 3);
    // Ends this press before the next one, which is meant to catch the thumb.
    SendMessageW(bar.hwnd, WM_LBUTTONUP, 0, 0);
    // Dragging the thumb to the pixel of position 5.
    SendMessageW(bar.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(s.thumbX, s.thumbY));
    EXPECT_EQ(s.dragging, 1);
    SendMessageW(bar.hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(s.XOf(5), s.thumbY));
    EXPECT_EQ(bar.Last(), 5);
    SendMessageW(bar.hwnd, WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(s.dragging, 0);
    // The mark: in the range 1, outside 0; the second notify style; sub-command 7.
    EXPECT_EQ(SendMessageW(bar.hwnd, WM_USER, 5, 6), 1);
    EXPECT_EQ(SendMessageW(bar.hwnd, WM_USER, 5, 9), 0);
    // The style is switched before the next notification is caused, because the words of that
    // message are read in the second style.
    SendMessageW(bar.hwnd, WM_USER, 11, 0);
    SendMessageW(bar.hwnd, WM_USER, 7, 1);
    EXPECT_EQ(LOWORD(g_scrolls.back().first), 6);
    EXPECT_EQ(HIWORD(g_scrolls.back().first), 8);
    EXPECT_EQ(g_scrolls.back().second, reinterpret_cast<LPARAM>(bar.hwnd));
    // An equal range is 0..1.
    SendMessageW(bar.hwnd, WM_USER, 0, MAKELPARAM(4, 4));
    // The answer is the maximum in the caller's numbers: with both ends at 4 the range becomes one
    // step long, 4 to 5, and so never has zero length.
    EXPECT_EQ(SendMessageW(bar.hwnd, WM_USER, 9, 0), 5);
}

}  // namespace
