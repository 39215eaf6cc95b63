// The status window of an emulated KV470 on a queue installed with the driver's data set and its
// own status-monitor profile (KV470STM.INI as the package ships it; the driver names the loaded
// paper), started through PrStartView as the launcher starts it,
// at four states of the printer's inks: each screen is written, and the ink meters are read
// from it as a person sees them: every ink in its own colour, filled to the level the printer
// reports, an empty cartridge without ink, a cartridge the printer cannot read hatched; the
// printer's picture and the maintenance box are shown.
#include "driver/statusmonitor/interface/tests/tellvane_printer.h"
#include "driver/statusmonitor/window/framework/kit/stm_screens.h"
#include "driver/statusmonitor/window/framework/kit/stm_windows.h"
#include "driver/ui/system/tests/InstalledStatusWindow.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using stmtest::Found;
using stmtest::FindByTitle;
using stmtest::Text;
using stmtest::WaitFor;
using stmtest::WaitForVisible;

// One printer for the program (the module keeps its first printer's information): an installed
// KV470 queue with the driver's status-monitor profile as the package ships it, whose driver
// names the loaded paper.
kv::driversystem::test::StatusWindowQueue& Printer() {
    static const auto printer = std::make_unique<kv::driversystem::test::StatusWindowQueue>(L"KV470 Inks");
    return *printer;
}

struct Rgb {
    int r, g, b;
};
bool Near(const uint8_t* p, Rgb c) {
    return std::abs(p[0] - c.r) <= 8 && std::abs(p[1] - c.g) <= 8 && std::abs(p[2] - c.b) <= 8;
}

// What a person sees of one meter: the share of its middle column in the ink's colour, and of
// the column's neighbouring pixels that alternate black and white (the hatched look).
struct MeterLook {
    double inkShare = 0, hatchShare = 0;
    int rows = 0;
};

// The window's pixels as written to its screen, and the meters read from them.
struct Screen {
    std::vector<uint8_t> rgb;
    int width = 0, height = 0;
    RECT window{};
    MeterLook Meter(HWND meter, Rgb ink) const {
        RECT r{};
        GetWindowRect(meter, &r);
        MeterLook look;
        const int x = (r.left + r.right) / 2 - window.left;
        int inks = 0, hatched = 0;
        for (int y = r.top - window.top; y < r.bottom - window.top; ++y) {
            if (x < 0 || x + 1 >= width || y < 0 || y >= height) continue;
            const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            ++look.rows;
            if (Near(p, ink)) ++inks;
            const bool black = Near(p, {0, 0, 0}), white = Near(p, {255, 255, 255});
            const uint8_t* q = p + 3;
            if ((black && Near(q, {255, 255, 255})) || (white && Near(q, {0, 0, 0}))) ++hatched;
        }
        if (look.rows > 0) {
            look.inkShare = static_cast<double>(inks) / look.rows;
            look.hatchShare = static_cast<double>(hatched) / look.rows;
        }
        return look;
    }
    // Distinct colours inside a control: a picture shows more than its background.
    int Colours(HWND control) const {
        RECT r{};
        GetWindowRect(control, &r);
        std::vector<uint32_t> seen;
        for (int y = r.top - window.top; y < r.bottom - window.top; ++y)
            for (int x = r.left - window.left; x < r.right - window.left; ++x) {
                if (x < 0 || x >= width || y < 0 || y >= height) continue;
                const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
                const uint32_t c = (p[0] << 16) | (p[1] << 8) | p[2];
                bool known = false;
                for (uint32_t s : seen) known = known || s == c;
                if (!known) seen.push_back(c);
                if (seen.size() > 64) return static_cast<int>(seen.size());
            }
        return static_cast<int>(seen.size());
    }
};

// The six meters (controls 390-395) in slot order Y, LC, C, LM, BK, M and their colours.
constexpr int kMeters[6] = {390, 391, 392, 393, 394, 395};
const Rgb kInkColours[6] = {{255, 255, 0}, {128, 255, 255}, {0, 150, 255}, {255, 128, 255}, {0, 0, 0}, {255, 0, 255}};
constexpr uint8_t kCartridges[6] = {0x05, 0x06, 0x03, 0x07, 0x01, 0x04};
const Rgb kBoxColour{187, 167, 85};  // the maintenance box's meter

enum class Look { Full, Half, Low, Empty, Hatched };

struct InkState {
    const char* name;
    uint8_t reported[6];  // what the printer reports per slot (a level, or a state letter)
    Look look[6];
    std::vector<uint8_t> warnings;
    bool inkError;        // the printer stops with its ink error (error 05)
    const wchar_t* title; // the status the window names
};

// The cartridge information dialog as the window's cartridge button opens it: a visible window
// of this process holding the six positions' columns (name 30616..., logo 30619...).
constexpr int kNameColumn[6] = {30616, 30621, 30626, 30631, 30636, 30641};
constexpr int kLogoColumn[6] = {30619, 30624, 30629, 30634, 30639, 30644};

BOOL CALLBACK FindCartridgeDialog(HWND hwnd, LPARAM lParam) {
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == GetCurrentProcessId() && IsWindowVisible(hwnd) && GetDlgItem(hwnd, kLogoColumn[5]) != nullptr) {
        *reinterpret_cast<HWND*>(lParam) = hwnd;
        return FALSE;
    }
    return TRUE;
}

struct Cartridges {
    bool shown = false;
    std::wstring names[6], logos[6];
};

struct Seen {
    bool shown = false;
    Cartridges cartridges;
    std::wstring status;
    bool statusShown = false;      // the window showed the state's status
    bool captured = false;         // its pixels were copied while it showed that status
    bool written = false;          // and written as its screen
    // Read from the screen while the window is open.
    bool metersVisible[6] = {};
    MeterLook meters[6];
    MeterLook box;                 // the maintenance box's meter (466)
    int pictureColours[3] = {};    // the printer's picture (377), the status picture (210), the box (452)
};

// The window of the printer at `state`, read and closed by a person's side.
Seen RunWindow(const InkState& state, int& result, bool openCartridges = false) {
    auto& printer = Printer();
    KvEmuReset(printer.Ansi());
    for (uint32_t slot = 0; slot < 6; ++slot) {
        const KvEmuInk ink{kCartridges[slot], state.reported[slot], state.reported[slot]};
        KvEmuSetInk(printer.Ansi(), slot, &ink);
    }
    if (!state.warnings.empty())
        KvEmuSetWarnings(printer.Ansi(), state.warnings.data(), static_cast<uint32_t>(state.warnings.size()));
    if (state.inkError) {
        KvEmuSetState(printer.Ansi(), KVEMU_ERROR);
        KvEmuSetError(printer.Ansi(), 0x05);
    }
    Seen seen;
    std::thread person([&] {
        Found f;
        f.prefix = L"KV470 Status Monitor: " + std::wstring(printer.Name());
        if (!WaitForVisible(f)) return;
        // The printer's status arrives from the polling thread with its title (before it, the
        // window shows its status of no reply, its meters without ink). A window that never
        // shows it is not read: its meters would read as empty cartridges.
        seen.statusShown = WaitFor([&] { return Text(f.window, 384) == state.title; });
        seen.status = Text(f.window, 384);
        seen.shown = true;
        if (!seen.statusShown) {
            PostMessageW(f.window, WM_CLOSE, 0, 0);
            return;
        }
        // One picture, painted and copied on the window's own thread (so that no repaint of its
        // own meets the copy half done), is what the meters are read from and what is written as
        // the screen; it counts when the window showed the state's status at that moment.
        stmtest::WindowShot shot;
        seen.captured = WaitFor([&] { return stmtest::ShootOnItsThread(f.window, 384, shot) && shot.text == state.title; });
        if (!seen.captured) {
            PostMessageW(f.window, WM_CLOSE, 0, 0);
            return;
        }
        Screen screen;
        screen.rgb = std::move(shot.rgb);
        screen.width = shot.width;
        screen.height = shot.height;
        screen.window = shot.window;
        const std::string name = std::string("stm_status_inks_") + state.name;
        seen.written = stmtest::WriteScreen(std::wstring(name.begin(), name.end()), screen.width, screen.height, screen.rgb);
        for (int slot = 0; slot < 6; ++slot) {
            HWND meter = GetDlgItem(f.window, kMeters[slot]);
            seen.metersVisible[slot] = meter != nullptr && IsWindowVisible(meter);
            if (meter != nullptr) seen.meters[slot] = screen.Meter(meter, kInkColours[slot]);
        }
        if (HWND box = GetDlgItem(f.window, 466)) seen.box = screen.Meter(box, kBoxColour);
        const int pictures[3] = {377, 210, 452};
        for (int k = 0; k < 3; ++k)
            if (HWND picture = GetDlgItem(f.window, pictures[k]); picture != nullptr && IsWindowVisible(picture))
                seen.pictureColours[k] = screen.Colours(picture);
        if (openCartridges && IsWindowVisible(GetDlgItem(f.window, 30600))) {
            PostMessageW(GetDlgItem(f.window, 30600), BM_CLICK, 0, 0);
            HWND dialog = nullptr;
            // Filled once the last cartridge's logo column holds a text.
            WaitFor([&] {
                dialog = nullptr;
                EnumWindows(&FindCartridgeDialog, reinterpret_cast<LPARAM>(&dialog));
                return dialog != nullptr && !Text(dialog, kLogoColumn[5]).empty();
            });
            if (dialog != nullptr) {
                seen.cartridges.shown = true;
                for (int i = 0; i < 6; ++i) {
                    seen.cartridges.names[i] = Text(dialog, kNameColumn[i]);
                    seen.cartridges.logos[i] = Text(dialog, kLogoColumn[i]);
                }
                stmtest::CaptureScreen(dialog, L"stm_status_inks_cartridge_information");
                PostMessageW(dialog, WM_CLOSE, 0, 0);
            }
        }
        PostMessageW(f.window, WM_CLOSE, 0, 0);
    });
    const std::wstring ui = printer.UiModule();
    result = TV_EXPORT(PrStartView)(2, printer.Name(), printer.Driver().c_str(), L"USB001", L"KV470",
                                    printer.Profile().c_str(), ui.c_str(), nullptr, 0);
    person.join();
    return seen;
}

TEST(TellvaneStatusInks, EachMeterShowsItsInkInItsColourAtTheReportedLevel) {
    ASSERT_TRUE(Printer().Ok()) << Printer().Error();
    using L = Look;
    const InkState states[] = {
        {"full", {100, 100, 100, 100, 100, 100}, {L::Full, L::Full, L::Full, L::Full, L::Full, L::Full}, {}, false, L"Ready"},
        {"half", {50, 50, 50, 50, 50, 50}, {L::Half, L::Half, L::Half, L::Half, L::Half, L::Half}, {}, false, L"Ready"},
        // Low cartridges, each with the printer's ink-low warning (0x10 + slot).
        {"low", {20, 20, 20, 20, 20, 20}, {L::Low, L::Low, L::Low, L::Low, L::Low, L::Low},
         {0x10, 0x11, 0x12, 0x13, 0x14, 0x15}, false, L"Ink Low"},
        // Three empty cartridges and three the printer cannot read ('g': genuineness unknown), the
        // printer stopped with its ink error.
        {"empty_unknown", {0, 0, 0, 'g', 'g', 'g'}, {L::Empty, L::Empty, L::Empty, L::Hatched, L::Hatched, L::Hatched}, {},
         true, L"Cartridge Not Recognised"},
    };
    for (const InkState& state : states) {
        SCOPED_TRACE(state.name);
        int result = -1;
        const bool full = std::string(state.name) == "full";
        const Seen seen = RunWindow(state, result, full);
        ASSERT_TRUE(seen.shown) << "the window";
        EXPECT_EQ(result, 0);
        EXPECT_EQ(seen.status, state.title);
        ASSERT_TRUE(seen.statusShown) << "the window never showed the printer's status (its meters are not read)";
        ASSERT_TRUE(seen.captured) << "the window's pixels could not be copied while it showed the printer's status";
        EXPECT_TRUE(seen.written) << "the screen could not be written (a full disk?); the meters are read from the copied pixels";
        for (int slot = 0; slot < 6; ++slot) {
            SCOPED_TRACE(slot);
            EXPECT_TRUE(seen.metersVisible[slot]);
            const MeterLook& look = seen.meters[slot];
            ASSERT_GT(look.rows, 20);
            switch (state.look[slot]) {
            case Look::Full:
                EXPECT_GT(look.inkShare, 0.80) << "a full cartridge fills its meter";
                EXPECT_LT(look.hatchShare, 0.05);
                break;
            case Look::Half:
                EXPECT_GT(look.inkShare, 0.35);
                EXPECT_LT(look.inkShare, 0.60);
                EXPECT_LT(look.hatchShare, 0.05);
                break;
            case Look::Low:
                EXPECT_GT(look.inkShare, 0.05);
                EXPECT_LT(look.inkShare, 0.30);
                EXPECT_LT(look.hatchShare, 0.05);
                break;
            case Look::Empty:
                EXPECT_LT(look.inkShare, slot == 4 ? 0.10 : 0.03) << "at most the bottom row of ink in an empty cartridge's meter";
                EXPECT_LT(look.hatchShare, 0.05);
                break;
            case Look::Hatched:
                EXPECT_GT(look.hatchShare, 0.50) << "a cartridge the printer cannot read is hatched";
                break;
            }
        }
        if (full) {
            // The cartridge information of the printer's chips: their names from the driver's
            // cartridge list, each a genuine cartridge.
            ASSERT_TRUE(seen.cartridges.shown) << "the cartridge information dialog";
            const wchar_t* names[6] = {L"KV470 Yellow", L"KV470 Light Cyan", L"KV470 Cyan", L"KV470 Light Magenta",
                                       L"KV470 Photo Black", L"KV470 Magenta"};
            for (int i = 0; i < 6; ++i) {
                EXPECT_EQ(seen.cartridges.names[i], names[i]) << i;
                EXPECT_EQ(seen.cartridges.logos[i], seen.cartridges.logos[0]) << i;
                EXPECT_EQ(seen.cartridges.logos[i].find(L"N/A"), std::wstring::npos) << i;
                EXPECT_EQ(seen.cartridges.logos[i].find(L"SLOT"), std::wstring::npos) << i;
            }
        }
        // The printer's picture, the status picture and the maintenance box's picture are drawn.
        for (int k = 0; k < 3; ++k) EXPECT_GT(seen.pictureColours[k], 3) << "picture " << k;
        // The maintenance box at the capacity the printer reports (80 %).
        EXPECT_GT(seen.box.inkShare, 0.55);
        EXPECT_LT(seen.box.inkShare, 0.90);
    }
}

}  // namespace
