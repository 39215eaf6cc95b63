// The ink-package pop-up of an emulated KV470 through the status module's PrPackagePopUp, as
// the launcher runs it for the ink monitor, used as a person uses it: the pop-up found by its
// title, its picture read back from the screen against the image module's own picture, the
// tick box, Close, Enter and Escape with "IsPopup" read back, the web button's page from the
// launcher journal, and printing after the confirmation read back from the recording printer
// DC. Around it: the checks that keep it from appearing, one pop-up per printer and ink, the
// site number's sources and the module names that are refused.
#include "driver/statusmonitor/interface/tests/tellvane_printer.h"
#include "driver/statusmonitor/ordering/InkMonitor.h"
#include "driver/statusmonitor/ordering/PackagePopUp.h"
#include "driver/statusmonitor/ordering/PackagePopupRules.h"
#include "driver/statusmonitor/utilities/StmPaths.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "driver/statusmonitor/window/framework/kit/stm_screens.h"
#include "tests/windriver/DialogDriver.h"
#include "driver/statusmonitor/ordering/tests/launch_journal.h"
#include "layers/platformemu/platformemu_control.h"

#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using stmtest::TellvanePrinter;

constexpr wchar_t kTitle[] = L"Ink Package";  // string 31131 of our UI resource module
constexpr wchar_t kImages[] = L"KvInkPkg.dll";
constexpr DWORD kNone = 0xFFFFFFFF;

// The printer of this program's pop-ups: our UI resource module, our image module as BMPDLL.
const TellvanePrinter& PopupPrinter() {
    static const TellvanePrinter printer = [] {
        TellvanePrinter p(L"Pk", "KV470", "[Language]\r\nENG=9,1\r\n[ENG]\r\nResDll=KV470STMUI.dll\r\n");
        WritePrivateProfileStringW(L"KV470", L"BMPDLL", kImages, p.profile.c_str());
        stmtest::CopyBesideProgram(kImages, p.Folder());
        return p;
    }();
    return printer;
}

std::wstring Target(const TellvanePrinter& p) {
    wchar_t path[MAX_PATH] = {};
    if (GetTargetPrnKey(p.Name(), false, path, MAX_PATH) != 0) AddTargetPrnKey(p.Name(), false, path, MAX_PATH);
    return path;
}

// The printer's "IC_JP" (with "Disable" when given) and the ink's key with its colour.
void PrepareInk(const TellvanePrinter& p, const wchar_t* ink, const wchar_t* colour, DWORD disable = kNone) {
    const std::wstring icjp = Target(p) + L"\\IC_JP";
    RegDeleteTreeW(HKEY_CURRENT_USER, icjp.c_str());
    CStmRegKey key(HKEY_CURRENT_USER, (icjp + L"\\PopupInk" + ink).c_str(), true);
    if (colour != nullptr) key.SetString(L"Color", colour);
    if (disable != kNone) CStmRegKey(HKEY_CURRENT_USER, icjp.c_str(), true).SetDWORD(L"Disable", disable);
}

DWORD IsPopup(const TellvanePrinter& p, const wchar_t* ink) {
    CStmRegKey key(HKEY_CURRENT_USER, (Target(p) + L"\\IC_JP\\PopupInk" + ink).c_str(), false, KEY_READ);
    return key.GetDWORD(L"IsPopup", kNone);
}

BOOL CALLBACK CollectTitled(HWND w, LPARAM found) {
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    wchar_t title[64] = {};
    GetWindowTextW(w, title, 64);
    if (pid == GetCurrentProcessId() && IsWindowVisible(w) && wcscmp(title, kTitle) == 0)
        reinterpret_cast<std::vector<HWND>*>(found)->push_back(w);
    return TRUE;
}

// The visible top-level windows of this process with the pop-up's title.
std::vector<HWND> TitledWindows() {
    std::vector<HWND> found;
    EnumWindows(&CollectTitled, reinterpret_cast<LPARAM>(&found));
    return found;
}

bool IsConfirmation(HWND w) { return GetDlgItem(w, 31151) != nullptr; }

// A shown window with the title that `pick` accepts; null after the guard or when `done`.
template <class Pick>
HWND WaitForWindow(Pick pick, const std::atomic<bool>* done) {
    const DWORD start = GetTickCount();  // a guard against a hang only
    while (GetTickCount() - start < 20000 && (done == nullptr || !*done)) {
        for (HWND w : TitledWindows())
            if (pick(w)) return w;
        SwitchToThread();
    }
    return nullptr;
}

// PrPackagePopUp on a UI thread of its own, its pop-up found (null when none appears).
struct PopUp {
    PopUp(const TellvanePrinter& p, const wchar_t* ink, const wchar_t* state, std::vector<HWND> before = TitledWindows())
        : thread([&p, ink, state, this] {
              result = TV_EXPORT(PrPackagePopUp)(p.Name(), p.driver.c_str(), L"USB001", L"KV470", ink, state);
              done = true;
          }) {
        dlg = WaitForWindow(
            [&](HWND w) { return !IsConfirmation(w) && std::find(before.begin(), before.end(), w) == before.end(); }, &done);
    }
    ~PopUp() {
        if (!done && dlg != nullptr && IsWindow(dlg)) PostMessageW(dlg, WM_COMMAND, 31142, 0);
    }
    std::atomic<int> result{-99};
    std::atomic<bool> done{false};
    afx::testing::UiThread thread;
    HWND dlg = nullptr;
};

std::wstring TextOf(HWND dlg, int id) {
    wchar_t text[256] = {};
    GetDlgItemTextW(dlg, id, text, 256);
    return text;
}

// One picture of the image module as the module gives it: its size and pixels.
struct ModulePicture {
    int width = 0, height = 0;
    HBITMAP bitmap = nullptr;
    HDC dc = nullptr;
    explicit ModulePicture(int id, const wchar_t* module = kImages) {
        HMODULE images = LoadLibraryExW((stmtest::ProgramFolder() + module).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        bitmap = static_cast<HBITMAP>(LoadImageW(images, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
        BITMAP info{};
        if (bitmap != nullptr && GetObjectW(bitmap, sizeof(info), &info) != 0) {
            width = info.bmWidth;
            height = info.bmHeight;
            dc = CreateCompatibleDC(nullptr);
            SelectObject(dc, bitmap);
        }
        if (images != nullptr) FreeLibrary(images);
    }
    ~ModulePicture() {
        if (dc != nullptr) DeleteDC(dc);
        if (bitmap != nullptr) DeleteObject(bitmap);
    }
    COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
};

bool Near(COLORREF a, uint8_t r, uint8_t g, uint8_t b) {
    return std::abs(GetRValue(a) - r) <= 3 && std::abs(GetGValue(a) - g) <= 3 && std::abs(GetBValue(a) - b) <= 3;
}

// The picture as the pop-up shows it: the screen's pixels of the picture control at a few
// points of the module's picture (its background corner, its package, its label), and the
// control's corner when the picture is centred.
void ExpectPictureShown(PopUp& popup, int pictureId, const wchar_t* module = kImages) {
    const ModulePicture picture(pictureId, module);
    ASSERT_GT(picture.width, 0) << pictureId;
    // The pop-up's pixels and its picture control's place, both of one moment on its thread.
    afx::testing::WindowShot shot;
    RECT control{};
    ASSERT_TRUE(afx::testing::ShootWindow(popup.dlg, shot, [&] { GetWindowRect(GetDlgItem(popup.dlg, 31143), &control); }));
    const std::vector<uint8_t>& screen = shot.rgb;
    const int width = shot.width;
    const RECT& window = shot.window;
    const int cw = control.right - control.left, ch = control.bottom - control.top;
    const PackagePoint origin = PackageDrawOrigin(cw, ch, picture.width, picture.height);
    auto shown = [&](int x, int y) {  // x, y in the control
        const size_t at = (static_cast<size_t>(control.top - window.top + y) * width + (control.left - window.left + x)) * 3;
        return RGB(screen[at], screen[at + 1], screen[at + 2]);
    };
    const int points[][2] = {{1, 1}, {picture.width / 2, picture.height / 4}, {picture.width / 2, picture.height / 2},
                             {picture.width / 4 + 3, picture.height / 6}};
    for (const auto& p : points) {
        const int x = p[0], y = p[1];
        if (origin.x + x >= cw || origin.y + y >= ch) continue;
        const COLORREF expected = picture.At(x, y);
        EXPECT_TRUE(Near(shown(origin.x + x, origin.y + y), GetRValue(expected), GetGValue(expected), GetBValue(expected)))
            << "picture " << pictureId << " at " << x << "," << y;
    }
    if (origin.x > 1 && origin.y > 1) {
        // Outside the picture the control keeps the dialog's face.
        const COLORREF face = GetSysColor(COLOR_BTNFACE);
        EXPECT_TRUE(Near(shown(origin.x - 1, origin.y - 1), GetRValue(face), GetGValue(face), GetBValue(face))) << pictureId;
    }
}

// ---- When it appears --------------------------------------------------------------------------

TEST(PackagePopUp, NothingAppearsWhenAChecksSaysNo) {
    const TellvanePrinter& printer = PopupPrinter();
    ASSERT_TRUE(printer.queue->Ok());
    struct Case {
        const char* what;
        bool icjp;
        DWORD disable;
        const wchar_t* ink;   // the argument
        const wchar_t* state;
        const wchar_t* resDll;  // the profile's module names for the case
        const wchar_t* bmpDll;
        bool heldMutex;
    };
    const Case cases[] = {
        {"no IC_JP key", false, kNone, L"01", L"L", nullptr, nullptr, false},
        {"Disable 1", true, 1, L"01", L"L", nullptr, nullptr, false},
        {"an empty ink number", true, kNone, L"", L"L", nullptr, nullptr, false},
        {"an empty state", true, kNone, L"01", L"", nullptr, nullptr, false},
        {"a pop-up of the ink open elsewhere", true, kNone, L"01", L"L", nullptr, nullptr, true},
        {"a UI module named with a folder", true, kNone, L"01", L"L", L"..\\KV470STMUI.dll", nullptr, false},
        {"an image module named with a path", true, kNone, L"01", L"L", nullptr, L"C:\\windows\\KvInkPkg.dll", false},
        {"no image module", true, kNone, L"01", L"L", nullptr, L"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.icjp) PrepareInk(printer, L"01", L"BK", c.disable);
        else RegDeleteTreeW(HKEY_CURRENT_USER, (Target(printer) + L"\\IC_JP").c_str());
        if (c.resDll != nullptr) WritePrivateProfileStringW(L"ENG", L"ResDll", c.resDll, printer.profile.c_str());
        if (c.bmpDll != nullptr) WritePrivateProfileStringW(L"KV470", L"BMPDLL", c.bmpDll, printer.profile.c_str());
        kv::platform::UniqueHandle held;
        if (c.heldMutex) held.reset(CreateMutexW(nullptr, FALSE, PackagePopupMutexName(printer.Name(), L"01").c_str()));
        // Nothing to wait for: the call returns at once, without a window.
        EXPECT_EQ(TV_EXPORT(PrPackagePopUp)(printer.Name(), printer.driver.c_str(), L"USB001", L"KV470", c.ink, c.state), 1);
        EXPECT_TRUE(TitledWindows().empty());
        WritePrivateProfileStringW(L"ENG", L"ResDll", L"KV470STMUI.dll", printer.profile.c_str());
        WritePrivateProfileStringW(L"KV470", L"BMPDLL", kImages, printer.profile.c_str());
    }
    EXPECT_EQ(IsPopup(printer, L"01"), kNone);
}

// ---- The first form ---------------------------------------------------------------------------

TEST(PackagePopUp, TheFirstFormShowsThePackageOfTheInksColour) {
    const TellvanePrinter& printer = PopupPrinter();
    ASSERT_TRUE(printer.queue->Ok());
    struct Case {
        const char* what;
        const wchar_t* colour;  // null: no "Color" (read as "BK")
        const wchar_t* state;
        int picture;
        bool printEnabled;
        const wchar_t* screen;
    };
    const Case cases[] = {
        {"black, low", L"BK", L"L", 31200, true, L"stm_package_popup_first"},
        {"no colour: black", nullptr, L"L", 31200, true, nullptr},
        {"cyan, 8 bits of 4 colours", L"C", L"L", 31201, true, nullptr},
        {"magenta, 4 bits", L"M", L"L", 31202, true, nullptr},
        {"light cyan, 1 bit", L"LC", L"L", 31204, true, nullptr},
        {"orange as blue, 24 bits", L"OR", L"LH", 31221, false, nullptr},  // "LH" is "End" in this form
        {"clear, larger than its control", L"CL", L"E", 31199, false, L"stm_package_popup_first_large"},
        {"unknown colour: black", L"ZZ", L"L", 31200, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrepareInk(printer, L"03", c.colour);
        PopUp popup(printer, L"03", c.state);
        ASSERT_NE(popup.dlg, nullptr);
        EXPECT_EQ(GetDlgItem(popup.dlg, 31145), nullptr) << "no web button in the first form";
        EXPECT_EQ(TextOf(popup.dlg, 31141), L"Print");
        EXPECT_EQ(TextOf(popup.dlg, 31142), L"Close");
        EXPECT_EQ(TextOf(popup.dlg, 31144), L"Do not show this message again");
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(popup.dlg, 31141)) != 0, c.printEnabled);
        ExpectPictureShown(popup, c.picture);
        if (c.screen != nullptr) {
            EXPECT_TRUE(popup.thread.Call([&] { return stmtest::CaptureScreen(popup.dlg, c.screen); }));
        }
        SendMessageW(GetDlgItem(popup.dlg, 31142), BM_CLICK, 0, 0);
        ASSERT_TRUE(popup.thread.Join());
        EXPECT_EQ(popup.result, 1);
        EXPECT_EQ(IsPopup(printer, L"03"), kNone) << "closed without the tick";
    }
}

// As the driver installs it, the profile names one image module for the status module and the
// pop-up ("BmpDll", read by the pop-up as "BMPDLL"): the table module, which carries the
// package pictures too.
TEST(PackagePopUp, TheInstalledProfilesTableModuleGivesThePackagePicture) {
    static const TellvanePrinter printer(L"Pf", "KV470", "[Language]\r\nENG=9,1\r\n[ENG]\r\nResDll=KV470STMUI.dll\r\n");
    ASSERT_TRUE(printer.queue->Ok());
    wchar_t named[MAX_PATH] = {};
    GetPrivateProfileStringW(L"KV470", L"BMPDLL", L"", named, MAX_PATH, printer.profile.c_str());
    ASSERT_STREQ(named, stmtest::kFennickFile) << "the pop-up's image module is the table module";
    const struct {
        const wchar_t* colour;
        int picture;
    } cases[] = {{L"BK", 31200}, {L"C", 31201}, {L"Y", 31203}, {L"LM", 31205}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        PrepareInk(printer, L"02", c.colour);
        PopUp popup(printer, L"02", L"L");
        ASSERT_NE(popup.dlg, nullptr);
        ExpectPictureShown(popup, c.picture, stmtest::kFennickFile);
        if (c.picture == 31203) {
            EXPECT_TRUE(popup.thread.Call([&] { return stmtest::CaptureScreen(popup.dlg, L"stm_package_popup_table_module"); }));
        }
        SendMessageW(GetDlgItem(popup.dlg, 31142), BM_CLICK, 0, 0);
        ASSERT_TRUE(popup.thread.Join());
        EXPECT_EQ(popup.result, 1);
    }
}

TEST(PackagePopUp, EnterEscapeAndCloseStoreTheTickOnlyWhenTicked) {
    const TellvanePrinter& printer = PopupPrinter();
    ASSERT_TRUE(printer.queue->Ok());
    enum class End { Enter, Escape, CloseButton, CloseBox };
    struct Case {
        const char* what;
        End end;
        bool ticked;
    };
    const Case cases[] = {
        {"Escape, ticked", End::Escape, true},         {"Enter, ticked", End::Enter, true},
        {"Close, ticked", End::CloseButton, true},     {"the close box, ticked", End::CloseBox, true},
        {"Enter, not ticked", End::Enter, false},      {"Escape, not ticked", End::Escape, false},
        {"Close, not ticked", End::CloseButton, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrepareInk(printer, L"04", L"Y");
        PopUp popup(printer, L"04", L"L");
        ASSERT_NE(popup.dlg, nullptr);
        HWND tick = GetDlgItem(popup.dlg, 31144);
        if (c.ticked) {
            SendMessageW(tick, BM_CLICK, 0, 0);
            EXPECT_EQ(SendMessageW(tick, BM_GETCHECK, 0, 0), BST_CHECKED);
        }
        switch (c.end) {
        case End::Enter: PostMessageW(tick, WM_KEYDOWN, VK_RETURN, 0); break;
        case End::Escape: PostMessageW(tick, WM_KEYDOWN, VK_ESCAPE, 0); break;
        case End::CloseButton: SendMessageW(GetDlgItem(popup.dlg, 31142), BM_CLICK, 0, 0); break;
        case End::CloseBox: PostMessageW(popup.dlg, WM_SYSCOMMAND, SC_CLOSE, 0); break;
        }
        ASSERT_TRUE(popup.thread.Join());
        EXPECT_EQ(popup.result, 1);
        EXPECT_EQ(IsPopup(printer, L"04"), c.ticked ? 1u : kNone);
        // The ink monitor reads the tick: no further pop-up of the ink once it is set.
        EXPECT_EQ(CInkMonitor().CheckPopup(printer.driver.c_str(), printer.Name(), L"L", 4), !c.ticked);
    }
}

TEST(PackagePopUp, OnePopUpPerPrinterAndInk) {
    const TellvanePrinter& printer = PopupPrinter();
    ASSERT_TRUE(printer.queue->Ok());
    PrepareInk(printer, L"05", L"LM");
    CStmRegKey(HKEY_CURRENT_USER, (Target(printer) + L"\\IC_JP\\PopupInk06").c_str(), true).SetString(L"Color", L"GR");
    PopUp first(printer, L"05", L"L");
    ASSERT_NE(first.dlg, nullptr);
    // The same ink again: at once, nothing more shown.
    EXPECT_EQ(TV_EXPORT(PrPackagePopUp)(printer.Name(), printer.driver.c_str(), L"USB001", L"KV470", L"05", L"L"), 1);
    EXPECT_EQ(TitledWindows().size(), 1u);
    // Another ink of the printer: a pop-up of its own.
    PopUp second(printer, L"06", L"L");
    ASSERT_NE(second.dlg, nullptr);
    EXPECT_NE(second.dlg, first.dlg);
    EXPECT_EQ(TitledWindows().size(), 2u);
    ExpectPictureShown(second, 31207);
    SendMessageW(GetDlgItem(second.dlg, 31142), BM_CLICK, 0, 0);
    SendMessageW(GetDlgItem(first.dlg, 31142), BM_CLICK, 0, 0);
    ASSERT_TRUE(second.thread.Join());
    ASSERT_TRUE(first.thread.Join());
    // Once closed, the ink's pop-up appears again.
    PopUp again(printer, L"05", L"L");
    ASSERT_NE(again.dlg, nullptr);
    SendMessageW(GetDlgItem(again.dlg, 31142), BM_CLICK, 0, 0);
    ASSERT_TRUE(again.thread.Join());
}

// ---- The second form: ordering online and printing ---------------------------------------------

using ordertest::Launches;

// The confirmation of the pop-up, once it shows.
HWND Confirmation() { return WaitForWindow([](HWND w) { return IsConfirmation(w); }, nullptr); }

// The bounding box of the page's pixels that are not white.
RECT Drawn(const KvPeDcPage& page, const std::vector<BYTE>& pixels) {
    RECT box{LONG(page.width), LONG(page.height), -1, -1};
    for (DWORD y = 0; y < page.height; ++y)
        for (DWORD x = 0; x < page.width; ++x) {
            const BYTE* p = &pixels[y * page.stride + x * 3];
            if (p[0] == 255 && p[1] == 255 && p[2] == 255) continue;
            box.left = std::min<LONG>(box.left, x);
            box.top = std::min<LONG>(box.top, y);
            box.right = std::max<LONG>(box.right, x + 1);
            box.bottom = std::max<LONG>(box.bottom, y + 1);
        }
    return box;
}

TEST(PackagePopUp, TheSecondFormOrdersOnlineAndPrintsThePictureAfterItsConfirmation) {
    const TellvanePrinter& printer = PopupPrinter();
    ASSERT_TRUE(printer.queue->Ok());
    WritePrivateProfileStringW(L"KV470", L"DuradoRaSiteNum", L"4711", printer.profile.c_str());
    struct Restore {
        const TellvanePrinter& p;
        ~Restore() { WritePrivateProfileStringW(L"KV470", L"DuradoRaSiteNum", nullptr, p.profile.c_str()); }
    } restore{printer};
    // "CL" is ink 99, which our ink table lacks: its first record (black, "KV47BK") serves.
    PrepareInk(printer, L"02", L"CL");
    constexpr DWORD kPrinterDpi = 150;
    KvPeClearDcPages();
    KvPeSetDcResolution(kPrinterDpi);
    KvPeClearLaunches();
    PopUp popup(printer, L"02", L"LH");  // "Low2" in the second form: printing allowed
    ASSERT_NE(popup.dlg, nullptr);
    HWND print = GetDlgItem(popup.dlg, 31141), close = GetDlgItem(popup.dlg, 31142), web = GetDlgItem(popup.dlg, 31145);
    ASSERT_NE(web, nullptr) << "the second form has the web button";
    EXPECT_EQ(TextOf(popup.dlg, 31145), L"Order Online");
    EXPECT_TRUE(IsWindowEnabled(print));
    ExpectPictureShown(popup, 31200);
    EXPECT_TRUE(popup.thread.Call([&] { return stmtest::CaptureScreen(popup.dlg, L"stm_package_popup_second"); }));

    // The web button: the ordering page of the model, the ink text and the site, opened once.
    SendMessageW(web, BM_CLICK, 0, 0);
    const std::vector<KvPeLaunch> opened = Launches();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_STREQ(opened[0].verb, L"open");
    EXPECT_STREQ(opened[0].file, L"https://www.example.com/kv470/order?model=KV470&ink=KV47BK&site=4711");
    EXPECT_STREQ(opened[0].parameters, L"");
    EXPECT_EQ(opened[0].show, SW_SHOWNORMAL);
    EXPECT_EQ(opened[0].owner, reinterpret_cast<ULONG_PTR>(popup.dlg)) << "owned by the pop-up";
    EXPECT_TRUE(opened[0].mask & SEE_MASK_FLAG_NO_UI) << "as the shell's plain open asks";
    EXPECT_TRUE(IsWindow(popup.dlg) && !popup.done) << "the pop-up stays open";

    // Print, then Cancel: nothing printed; the buttons are disabled while it asks.
    PostMessageW(print, BM_CLICK, 0, 0);
    HWND confirm = Confirmation();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(TextOf(confirm, 31153), L"Print the picture of the ink package? Take the print to your shop to buy the right ink.");
    EXPECT_EQ(TextOf(confirm, 31151), L"Print");
    EXPECT_EQ(TextOf(confirm, 31152), L"Cancel");
    for (HWND button : {print, close, web}) EXPECT_FALSE(IsWindowEnabled(button));
    EXPECT_TRUE(stmtest::CaptureScreen(confirm, L"stm_package_popup_confirm"));
    SendMessageW(GetDlgItem(confirm, 31152), BM_CLICK, 0, 0);
    ASSERT_TRUE(popup.thread.Run([] {}));
    EXPECT_EQ(KvPeDcPageCount(), 0u);
    for (HWND button : {print, close, web}) EXPECT_TRUE(IsWindowEnabled(button));

    // Print, then OK: one page with the picture at its size on the screen, centred in an area
    // of 80 by 100 millimetres at the page's origin.
    PostMessageW(print, BM_CLICK, 0, 0);
    confirm = Confirmation();
    ASSERT_NE(confirm, nullptr);
    SendMessageW(GetDlgItem(confirm, 31151), BM_CLICK, 0, 0);
    ASSERT_TRUE(popup.thread.Run([] {}));
    ASSERT_EQ(KvPeDcPageCount(), 1u);
    KvPeDcPage page{};
    ASSERT_EQ(KvPeGetDcPage(0, &page, nullptr, 0), KVPE_OK);
    std::vector<BYTE> pixels(static_cast<size_t>(page.stride) * page.height);
    ASSERT_EQ(KvPeGetDcPage(0, &page, pixels.data(), static_cast<DWORD>(pixels.size())), KVPE_OK);
    EXPECT_STREQ(page.document, kTitle);
    EXPECT_STREQ(page.printer, printer.Name());
    const ModulePicture picture(31200);
    HDC screen = GetDC(GetDlgItem(popup.dlg, 31143));
    const int screenDpiX = GetDeviceCaps(screen, LOGPIXELSX), screenDpiY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(GetDlgItem(popup.dlg, 31143), screen);
    const RECT box = Drawn(page, pixels);
    const double mm = kPrinterDpi / 25.4;  // device pixels per millimetre
    const double widthMm = picture.width * 25.4 / screenDpiX, heightMm = picture.height * 25.4 / screenDpiY;
    EXPECT_NEAR((box.right - box.left) / mm, widthMm, 1.5 / mm);
    EXPECT_NEAR((box.bottom - box.top) / mm, heightMm, 1.5 / mm);
    EXPECT_NEAR(box.left / mm, (80 - widthMm) / 2, 1.5 / mm);
    EXPECT_NEAR(box.top / mm, (100 - heightMm) / 2, 1.5 / mm);
    // The package's colour in the middle of its upper half, as the module's picture has it.
    const COLORREF ink = picture.At(picture.width / 2, picture.height / 4);
    const BYTE* middle = &pixels[static_cast<size_t>(box.top + (box.bottom - box.top) / 4) * page.stride +
                                 static_cast<size_t>(box.left + (box.right - box.left) / 2) * 3];
    EXPECT_TRUE(Near(RGB(middle[2], middle[1], middle[0]), GetRValue(ink), GetGValue(ink), GetBValue(ink)));

    // A printer DC that cannot be made, or a document that does not start: nothing printed,
    // the pop-up stays.
    for (const wchar_t* call : {L"CreateDC", L"StartDoc"}) {
        SCOPED_TRACE(testing::Message() << call);
        KvPeClearDcPages();
        KvPeFailDcCall(call, 1);
        PostMessageW(print, BM_CLICK, 0, 0);
        confirm = Confirmation();
        ASSERT_NE(confirm, nullptr);
        SendMessageW(GetDlgItem(confirm, 31151), BM_CLICK, 0, 0);
        ASSERT_TRUE(popup.thread.Run([] {}));
        EXPECT_EQ(KvPeDcPageCount(), 0u);
        EXPECT_TRUE(IsWindow(popup.dlg) && !popup.done);
    }
    KvPeClearDcPages();
    SendMessageW(close, BM_CLICK, 0, 0);
    ASSERT_TRUE(popup.thread.Join());
    EXPECT_EQ(Launches().size(), 1u);
}

TEST(PackagePopUp, TheSecondFormTakesThePictureAndTextOfTheInkTable) {
    const TellvanePrinter& printer = PopupPrinter();
    ASSERT_TRUE(printer.queue->Ok());
    WritePrivateProfileStringW(L"KV470", L"DuradoRaSiteNum", L"12", printer.profile.c_str());
    struct Restore {
        const TellvanePrinter& p;
        ~Restore() { WritePrivateProfileStringW(L"KV470", L"DuradoRaSiteNum", nullptr, p.profile.c_str()); }
    } restore{printer};
    struct Case {
        const wchar_t* colour;
        const wchar_t* state;
        int picture;
        const wchar_t* inkText;
        bool printEnabled;
    };
    const Case cases[] = {
        {L"M", L"L", 31202, L"KV47M", true},
        {L"LC", L"X", 31204, L"KV47LC", false},  // any other state is "End"
        {L"OR", L"L", 31200, L"KV47BK", true},   // ink 11: not in the table, its first record
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.colour);
        PrepareInk(printer, L"07", c.colour);
        KvPeClearLaunches();
        PopUp popup(printer, L"07", c.state);
        ASSERT_NE(popup.dlg, nullptr);
        ASSERT_NE(GetDlgItem(popup.dlg, 31145), nullptr);
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(popup.dlg, 31141)) != 0, c.printEnabled);
        ExpectPictureShown(popup, c.picture);
        SendMessageW(GetDlgItem(popup.dlg, 31145), BM_CLICK, 0, 0);
        const std::vector<KvPeLaunch> opened = Launches();
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(std::wstring(opened[0].file), std::wstring(L"https://www.example.com/kv470/order?model=KV470&ink=") +
                                                    c.inkText + L"&site=12");
        SendMessageW(GetDlgItem(popup.dlg, 31142), BM_CLICK, 0, 0);
        ASSERT_TRUE(popup.thread.Join());
    }
    // A site number that would change the address: no page is opened.
    WritePrivateProfileStringW(L"KV470", L"DuradoRaSiteNum", L"1 2", printer.profile.c_str());
    PrepareInk(printer, L"07", L"BK");
    KvPeClearLaunches();
    PopUp popup(printer, L"07", L"L");
    ASSERT_NE(popup.dlg, nullptr);
    SendMessageW(GetDlgItem(popup.dlg, 31145), BM_CLICK, 0, 0);
    EXPECT_EQ(KvPeLaunchCount(), 0);
    SendMessageW(GetDlgItem(popup.dlg, 31142), BM_CLICK, 0, 0);
    ASSERT_TRUE(popup.thread.Join());
}

TEST(PackagePopUp, WithoutTheSecondTemplateTheFirstFormAppearsAlthoughASiteIsKnown) {
    const TellvanePrinter& printer = PopupPrinter();
    ASSERT_TRUE(printer.queue->Ok());
    // Our module's form without template 129 (the rest as in ours).
    ASSERT_TRUE(stmtest::CopyBesideProgram(L"KV470STMUI06.dll", printer.Folder()));
    WritePrivateProfileStringW(L"ENG", L"ResDll", L"KV470STMUI06.dll", printer.profile.c_str());
    WritePrivateProfileStringW(L"KV470", L"DuradoRaSiteNum", L"4711", printer.profile.c_str());
    struct Restore {
        const TellvanePrinter& p;
        ~Restore() {
            WritePrivateProfileStringW(L"ENG", L"ResDll", L"KV470STMUI.dll", p.profile.c_str());
            WritePrivateProfileStringW(L"KV470", L"DuradoRaSiteNum", nullptr, p.profile.c_str());
        }
    } restore{printer};
    PrepareInk(printer, L"09", L"C");
    PopUp popup(printer, L"09", L"LH");
    ASSERT_NE(popup.dlg, nullptr);
    EXPECT_EQ(GetDlgItem(popup.dlg, 31145), nullptr) << "the first form";
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(popup.dlg, 31141))) << "\"LH\" is \"End\" in the first form";
    ExpectPictureShown(popup, 31201);
    SendMessageW(GetDlgItem(popup.dlg, 31142), BM_CLICK, 0, 0);
    ASSERT_TRUE(popup.thread.Join());
}

// ---- The site number ----------------------------------------------------------------------------

struct SiteSources {
    std::wstring file;
    SiteSources() {
        wchar_t common[MAX_PATH] = {};
        SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, common);
        CreateDirectoryW((std::wstring(common) + L"\\Norda").c_str(), nullptr);
        file = std::wstring(common) + L"\\Norda\\DURADORA.DAT";
        Clear();
    }
    ~SiteSources() { Clear(); }
    void Clear() {
        DeleteFileW(file.c_str());
        RegDeleteKeyExW(HKEY_LOCAL_MACHINE, L"software\\Norda\\TRELMO_JP", 0, 0);
        RegDeleteKeyExW(HKEY_LOCAL_MACHINE, L"software\\Norda\\TRELMO_JP", KEY_WOW64_32KEY, 0);
    }
    static void Key(const std::wstring& value, REGSAM view) {
        HKEY key = nullptr;
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"software\\Norda\\TRELMO_JP", 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, &key,
                        nullptr);
        RegSetValueExW(key, L"SiteNo", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
};

TEST(PackagePopUp, TheSiteNumberComesFromTheSiteFileTheKeyOrTheProfile) {
    const TellvanePrinter& printer = PopupPrinter();
    ASSERT_TRUE(printer.queue->Ok());
    SiteSources sources;
    const std::wstring long129(129, L'7'), long130(130, L'7');
    struct Case {
        const char* what;
        const wchar_t* file;
        const std::wstring* key;
        bool keyIn32BitView;
        const wchar_t* profile;
        std::wstring expected;
    };
    const std::wstring k1 = L"K1";
    const Case cases[] = {
        {"the site file first", L"F1", &k1, false, L"P1", L"F1"},
        {"then the key", nullptr, &k1, false, L"P1", L"K1"},
        {"the key in the 32-bit view", nullptr, &k1, true, L"P1", L"K1"},
        {"then the profile", nullptr, nullptr, false, L"P1", L"P1"},
        {"129 characters in the key", nullptr, &long129, false, L"P1", long129},
        {"130 characters read as empty", nullptr, &long130, false, L"P1", L"P1"},
        {"none", nullptr, nullptr, false, nullptr, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sources.Clear();
        if (c.file != nullptr) WritePrivateProfileStringW(L"ShopInfo", L"SiteNo", c.file, sources.file.c_str());
        if (c.key != nullptr) SiteSources::Key(*c.key, c.keyIn32BitView ? KEY_WOW64_32KEY : 0);
        WritePrivateProfileStringW(L"KV470", L"DuradoRaSiteNum", c.profile, printer.profile.c_str());
        EXPECT_EQ(std::wstring(GetPopupSiteNo(printer.Name(), L"KV470", printer.profile.c_str()).c_str()), c.expected);
    }
    WritePrivateProfileStringW(L"KV470", L"DuradoRaSiteNum", nullptr, printer.profile.c_str());
    // With the key's site number the pop-up takes the second form.
    sources.Clear();
    SiteSources::Key(L"99", 0);
    PrepareInk(printer, L"08", L"BK");
    KvPeClearLaunches();
    PopUp popup(printer, L"08", L"L");
    ASSERT_NE(popup.dlg, nullptr);
    ASSERT_NE(GetDlgItem(popup.dlg, 31145), nullptr);
    SendMessageW(GetDlgItem(popup.dlg, 31145), BM_CLICK, 0, 0);
    const std::vector<KvPeLaunch> opened = Launches();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_STREQ(opened[0].file, L"https://www.example.com/kv470/order?model=KV470&ink=KV47BK&site=99");
    SendMessageW(GetDlgItem(popup.dlg, 31142), BM_CLICK, 0, 0);
    ASSERT_TRUE(popup.thread.Join());
}

}  // namespace
