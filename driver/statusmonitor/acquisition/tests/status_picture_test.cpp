// The status picture and the level bar on real windows: what they paint, their animation and
// overlay on timer ticks (sent as the timer would), the transparent draw. Each screen is also
// written as a PNG beside the test program.
#include "driver/statusmonitor/acquisition/StatusPicture.h"

#include "tests/windriver/DialogDriver.h"
#include "tools/kit/PngWriter.h"
#include "tools/kit/WindowCapture.h"
#include "platform/handles.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

namespace {

// The client area's pixels as the screen shows them (0x00RRGGBB).
std::vector<uint32_t> Pixels(HWND hwnd, int& width, int& height) {
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE | RDW_ALLCHILDREN);
    RECT r{};
    GetClientRect(hwnd, &r);
    width = r.right;
    height = r.bottom;
    const auto window = kv::platform::UniqueWindowDC::Get(hwnd);
    const std::vector<uint8_t> rgb = afx::testing::CopyPixels(window.get(), r);
    std::vector<uint32_t> out(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < out.size() && i * 3 + 2 < rgb.size(); ++i)
        out[i] = static_cast<uint32_t>(rgb[i * 3]) << 16 | static_cast<uint32_t>(rgb[i * 3 + 1]) << 8 | rgb[i * 3 + 2];
    return out;
}

void Save(HWND hwnd, const wchar_t* name) {
    int w = 0, h = 0;
    const auto pixels = Pixels(hwnd, w, h);
    std::vector<uint8_t> rgb;
    for (uint32_t p : pixels) {
        rgb.push_back(static_cast<uint8_t>(p >> 16));
        rgb.push_back(static_cast<uint8_t>(p >> 8));
        rgb.push_back(static_cast<uint8_t>(p));
    }
    afx::testing::WritePng(afx::testing::DialogDriver::CapturePath(name), static_cast<uint32_t>(w), static_cast<uint32_t>(h), rgb);
}

// A corner of the display that other tests' windows (centred or at their default places) leave
// free; the two builds' runs side by side use two places.
#ifdef _WIN64
constexpr int kHostX = 1000;
#else
constexpr int kHostX = 720;
#endif
constexpr int kHostY = 880;

constexpr uint32_t kRed = 0xFF0000, kWhite = 0xFFFFFF, kBlue = 0x0000FF, kGreen = 0x00FF00, kMagenta = 0xFF00FF;

class Controls : public ::testing::Test {
protected:
    void SetUp() override {
        host = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, L"STATIC", L"", WS_POPUP | WS_VISIBLE, kHostX, kHostY, 240, 120, nullptr,
                               nullptr, nullptr, nullptr);
        ASSERT_NE(host, nullptr);
    }
    void TearDown() override { DestroyWindow(host); }
    HWND Child(int x, int y, int w, int h) {
        return CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, x, y, w, h, host, nullptr, nullptr, nullptr);
    }
    HWND host = nullptr;
};

TEST_F(Controls, LevelBarFillsItsShareInEachDirection) {
    HWND child = Child(10, 10, 101, 10);
    CLevelBar bar;
    bar.Attach(child);
    bar.barColor = RGB(255, 0, 0);
    bar.backColor = RGB(255, 255, 255);
    bar.maximum = 100;
    bar.minimum = 0;
    bar.Update(false);
    bar.position = 50;
    bar.Update(true);
    int w = 0, h = 0;
    auto pixels = Pixels(child, w, h);
    ASSERT_EQ(w, 101);
    EXPECT_EQ(pixels[0], kRed);
    EXPECT_EQ(pixels[50], kRed);
    EXPECT_EQ(pixels[51], kWhite);
    EXPECT_EQ(pixels[100 + 9 * 101], kWhite);
    Save(host, L"level_bar");
    // The rectangles of the other directions.
    const struct {
        int direction;
        RECT bar;
    } cases[] = {{1, {0, 0, 101, 5}}, {2, {50, 0, 101, 10}}, {3, {0, 5, 101, 10}}};
    for (const auto& c : cases) {
        bar.direction = c.direction;
        bar.Update(false);
        EXPECT_TRUE(EqualRect(&bar.BarRect(), &c.bar)) << c.direction << ": " << bar.BarRect().left << " "
                                                       << bar.BarRect().top << " " << bar.BarRect().right << " "
                                                       << bar.BarRect().bottom;
    }
    // At or below the minimum: all background.
    bar.direction = 0;
    bar.position = -5;
    bar.Update(true);
    EXPECT_TRUE(bar.Empty());
    pixels = Pixels(child, w, h);
    EXPECT_EQ(pixels[0], kWhite);
    // Past the maximum: full; a resize recomputes.
    bar.position = 500;
    bar.Update(true);
    pixels = Pixels(child, w, h);
    EXPECT_EQ(pixels[100], kRed);
    SetWindowPos(child, nullptr, 0, 0, 51, 10, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(bar.BarRect().right, 51);
}

TEST_F(Controls, PictureShowsItsBitmapAndAnimates) {
    HWND child = Child(10, 10, 20, 20);
    CStatusPicture picture;
    picture.SetResourceModule(GetModuleHandleW(nullptr));
    picture.Attach(child, false);
    EXPECT_EQ(picture.SetImage(301), 1);
    int w = 0, h = 0;
    auto pixels = Pixels(child, w, h);
    ASSERT_EQ(w, 8);  // the control takes the bitmap's size
    ASSERT_EQ(h, 6);
    EXPECT_EQ(pixels[0], kMagenta);
    EXPECT_EQ(pixels[7], kBlue);
    Save(host, L"status_picture");
    // The same id again does not repaint.
    ValidateRect(child, nullptr);
    picture.SetImage(301);
    EXPECT_FALSE(GetUpdateRect(child, nullptr, FALSE));
    picture.SetImage(302);
    EXPECT_TRUE(GetUpdateRect(child, nullptr, FALSE));
    // Three frames: the first, then the next on each tick, back to the first.
    const int32_t frames[] = {301, 302, 303};
    ASSERT_EQ(picture.SetFrames(3, frames), 1);
    EXPECT_TRUE(picture.TimerRunning());
    EXPECT_EQ(picture.ImageId(), 301);
    const uint32_t colours[] = {kGreen, kRed, kMagenta};
    for (int tick = 0; tick < 3; ++tick) {
        SendMessageW(child, WM_TIMER, kStatusPictureTimer, 0);
        EXPECT_EQ(picture.ImageId(), frames[(tick + 1) % 3]);
        pixels = Pixels(child, w, h);
        EXPECT_EQ(pixels[0], colours[tick]) << tick;
    }
    EXPECT_EQ(picture.SetFrames(2, nullptr), 0);
    picture.StopAnimation();
    EXPECT_FALSE(picture.TimerRunning());
}

TEST_F(Controls, ABlinkingOverlayKeepsTheTimer) {
    HWND child = Child(10, 10, 20, 20);
    CStatusPicture picture;
    picture.SetResourceModule(GetModuleHandleW(nullptr));
    picture.Attach(child, false);
    picture.SetImage(302);
    StatusPictureOverlay overlay{9999, 1, 1, 16, 16, 1};  // an icon the module lacks: nothing drawn
    picture.SetOverlay(&overlay);
    EXPECT_TRUE(picture.TimerRunning());
    const bool before = picture.OverlayVisible();
    SendMessageW(child, WM_TIMER, kStatusPictureTimer, 0);
    EXPECT_NE(picture.OverlayVisible(), before);
    SendMessageW(child, WM_TIMER, kStatusPictureTimer, 0);
    EXPECT_EQ(picture.OverlayVisible(), before);
    int w = 0, h = 0;
    EXPECT_EQ(Pixels(child, w, h)[0], kGreen);
    picture.SetOverlay(nullptr);
    EXPECT_FALSE(picture.TimerRunning());
    EXPECT_FALSE(picture.OverlayVisible());
    overlay.blink = 0;
    picture.SetOverlay(&overlay);
    EXPECT_TRUE(picture.OverlayVisible());
    EXPECT_FALSE(picture.TimerRunning());
}

TEST_F(Controls, TransparentDrawShowsTheBackgroundThroughMagenta) {
    HWND child = Child(10, 10, 20, 20);
    CStatusPicture picture;
    picture.SetResourceModule(GetModuleHandleW(nullptr));
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    picture.SetBackground(green);
    picture.Attach(child, true);
    picture.SetImage(301);
    int w = 0, h = 0;
    const auto pixels = Pixels(child, w, h);
    ASSERT_EQ(w, 8);
    EXPECT_EQ(pixels[0], kGreen);  // magenta is transparent
    EXPECT_EQ(pixels[3 + 5 * 8], kGreen);
    EXPECT_EQ(pixels[4], kBlue);
    EXPECT_EQ(pixels[7 + 5 * 8], kBlue);
    Save(host, L"status_picture_transparent");
    DestroyWindow(child);
    DeleteObject(green);
}

}  // namespace
