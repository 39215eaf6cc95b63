// The status window of an installed KV470 queue, its status module started as the launcher starts
// it under the driver's shipped status-monitor profile: the paper area names the paper the
// emulated printer reports by the driver's own media names (the printer's media number through
// the driver's utility library to its driver media, named by the settings interface), with the
// width the printer reports and the picture of the source the paper is loaded in. Each screen is
// written and read as a person reads it.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "driver/statusmonitor/window/framework/kit/stm_screens.h"
#include "driver/statusmonitor/window/framework/kit/stm_windows.h"
#include "driver/ui/system/tests/InstalledStatusWindow.h"
#include "layers/printer/kv470emu_control.h"

namespace kv::driversystem {
namespace {

using PrStartViewFn = int32_t(WINAPI*)(int32_t, const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t*,
                                       const wchar_t*, const wchar_t*, void*, int32_t);

using stmtest::Found;
using stmtest::FindByTitle;
using stmtest::Text;
using stmtest::WaitFor;
using stmtest::WaitForVisible;

// The user's measurement system is metric (LOCALE_IMEASURE "0"), as the remaining length's unit.
bool Metric() {
    wchar_t measure[4] = {};
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, measure, 4);
    return std::wstring(measure) != L"1";
}

class StatusWindowPaper : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        queue_ = std::make_unique<test::StatusWindowQueue>(L"KV470 Paper");
        if (queue_->Ok()) tellvane_ = LoadLibraryW(queue_->StatusModule().c_str());
    }
    static void TearDownTestSuite() {
        if (tellvane_) FreeLibrary(tellvane_);
        tellvane_ = nullptr;
        queue_.reset();
    }
    void SetUp() override {
        ASSERT_TRUE(queue_->Ok()) << queue_->Error();
        ASSERT_NE(tellvane_, nullptr);
        ASSERT_EQ(0, KvEmuReset(queue_->Ansi()));
    }

    struct Seen {
        bool shown = false;
        std::wstring name, width, remain;
        int pictureColours = 0;  // distinct colours of the paper picture (1908)
    };

    // The window of the printer as it stands, read and closed by a person's side.
    Seen RunWindow(const std::wstring& screen) {
        Seen seen;
        std::thread person([&] {
            Found f;
            f.prefix = L"KV470 Status Monitor: " + std::wstring(queue_->Name());
            f.process = GetCurrentProcessId();
            if (!WaitForVisible(f)) return;
            // The printer's status arrives from the polling thread: its paper width first shows.
            WaitFor([&] { return !Text(f.window, 1903).empty() && IsWindowEnabled(GetDlgItem(f.window, 1901)); });
            seen.name = Text(f.window, 1901);
            seen.width = Text(f.window, 1903);
            seen.remain = Text(f.window, 1906);
            // The picture is read from a copy the window's thread takes between its own repaints
            // (each status poll repaints it), with the picture control's place at that moment.
            afx::testing::WindowShot shot;
            RECT picture{};
            bool pictureShown = false;
            EXPECT_TRUE(afx::testing::ShootWindow(f.window, shot, [&] {
                const HWND p = GetDlgItem(f.window, 1908);
                pictureShown = p != nullptr && IsWindowVisible(p) && GetWindowRect(p, &picture);
            }));
            EXPECT_TRUE(stmtest::WriteScreen(screen, shot.width, shot.height, shot.rgb));
            if (pictureShown && !shot.rgb.empty()) {
                std::vector<uint32_t> colours;
                for (LONG y = picture.top; y < picture.bottom; ++y)
                    for (LONG x = picture.left; x < picture.right; ++x) {
                        const LONG px = x - shot.window.left, py = y - shot.window.top;
                        if (px < 0 || py < 0 || px >= shot.width || py >= shot.height) continue;
                        const uint8_t* c = &shot.rgb[(static_cast<size_t>(py) * shot.width + px) * 3];
                        const uint32_t v = c[0] << 16 | c[1] << 8 | c[2];
                        if (std::find(colours.begin(), colours.end(), v) == colours.end()) colours.push_back(v);
                    }
                seen.pictureColours = static_cast<int>(colours.size());
            }
            seen.shown = true;
            PostMessageW(f.window, WM_CLOSE, 0, 0);
        });
        const auto start = reinterpret_cast<PrStartViewFn>(reinterpret_cast<void*>(GetProcAddress(tellvane_, "PrStartView")));
        EXPECT_NE(start, nullptr);
        const std::wstring ui = queue_->UiModule();
        if (start != nullptr)
            start(2, queue_->Name(), queue_->Driver().c_str(), L"USB001", L"KV470", queue_->Profile().c_str(), ui.c_str(),
                  nullptr, 0);
        person.join();
        return seen;
    }

    static inline std::unique_ptr<test::StatusWindowQueue> queue_;
    static inline HMODULE tellvane_ = nullptr;
};

// The papers a person loads: each named as the driver names its media, its width as the printer
// measures it (snapped to the standard roll widths), its remaining length.
TEST_F(StatusWindowPaper, TheLoadedPaperIsNamedByTheDriversMediaNames) {
    const struct {
        const char* screen;
        uint16_t width;  // 1/360 in
        uint8_t media;   // the printer's media number
        uint8_t source;
        const wchar_t* name;
        const wchar_t* widthText;
    } cases[] = {
        {"stm_status_window_paper_roll", 3000, 1, 3, L"Premium Semigloss Photo Paper", L"8.3 in(210 mm)"},
        {"stm_status_window_paper_glossy_roll", 1800, 0, 3, L"Premium Glossy Photo Paper", L"5.0 in(127 mm)"},
        {"stm_status_window_paper_matte_sheet", 2154, 50, 1, L"Fine Art Matte Paper", L"6.0 in(152 mm)"},
        {"stm_status_window_paper_none", 0, 1, 3, L"No paper loaded", L"---"},
    };
    const std::string printer = queue_->Ansi();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        ASSERT_EQ(0, KvEmuSetPaper(printer.c_str(), c.width, c.media, 4000));
        ASSERT_EQ(0, KvEmuSetPaperSource(printer.c_str(), c.source));
        const std::string screen = c.screen;
        const Seen seen = RunWindow(std::wstring(screen.begin(), screen.end()));
        ASSERT_TRUE(seen.shown);
        EXPECT_EQ(seen.name, c.name);
        EXPECT_EQ(seen.width, c.widthText);
        EXPECT_EQ(seen.remain, c.width == 0 ? L"---" : Metric() ? L"40 m" : L"131 ft");
        EXPECT_GT(seen.pictureColours, 1) << "the picture of the paper's source is drawn";
    }
}

}  // namespace
}  // namespace kv::driversystem
