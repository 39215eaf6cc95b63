// The trouble-shooting step dialog over our UI resource module's step resource 11010, driven as
// a user does from the test's thread: the pages' texts, pictures and buttons, Next, Back, Close.
#include "driver/statusmonitor/window/TroubleShootStepDlg.h"
#include "driver/statusmonitor/window/framework/kit/stm_screens.h"
#include "tests/windriver/DialogDriver.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>

namespace {

std::wstring TextOf(HWND dlg, int id) {
    wchar_t text[512] = {};
    GetDlgItemTextW(dlg, id, text, 512);
    return text;
}

bool Shown(HWND dlg, int id) { return IsWindowVisible(GetDlgItem(dlg, id)) != 0; }
bool Enabled(HWND dlg, int id) { return IsWindowEnabled(GetDlgItem(dlg, id)) != 0; }

TEST(TroubleShootStepDlg, WalksThePagesOfTheStepResource) {
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    const std::wstring folder = std::wstring(program).substr(0, std::wstring(program).rfind(L'\\') + 1);
    HMODULE ui = LoadLibraryExW((folder + L"KV470STMUI.dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(ui, nullptr);
    HRSRC steps = FindResourceW(ui, MAKEINTRESOURCEW(11010), reinterpret_cast<LPCWSTR>(RT_RCDATA));
    ASSERT_NE(steps, nullptr);

    CTroubleShootStepDlg dialog;
    dialog.m_hResource = ui;
    std::atomic<INT_PTR> result{0};
    std::atomic<bool> done{false};
    afx::testing::UiThread ui_thread([&] {
        result = dialog.DoModal(steps);
        done = true;
    });
    // The dialog is up once its window is bound and shown (a guard only against a hang).
    const DWORD start = GetTickCount();
    while ((dialog.m_hWnd == nullptr || !IsWindowVisible(dialog.m_hWnd)) && !done && GetTickCount() - start < 20000)
        SwitchToThread();
    const HWND dlg = dialog.m_hWnd;
    ASSERT_NE(dlg, nullptr);
    wchar_t title[128] = {};
    GetWindowTextW(dlg, title, 128);
    EXPECT_STREQ(title, L"Clearing a Paper Jam");
    // Page 1: one still picture, Next and the extra button, Back disabled, no Close.
    EXPECT_EQ(TextOf(dlg, 231), L"Open the front cover and find the jammed paper.");
    EXPECT_TRUE(Shown(dlg, 233) && Enabled(dlg, 233));
    EXPECT_TRUE(Shown(dlg, 234) && Enabled(dlg, 234));
    EXPECT_FALSE(Enabled(dlg, 232));
    EXPECT_FALSE(Shown(dlg, IDOK));
    EXPECT_TRUE(Shown(dlg, 230));
    EXPECT_EQ(ui_thread.Call([&] { return dialog.Picture().ImageId(); }), 15000);
    EXPECT_FALSE(ui_thread.Call([&] { return dialog.Picture().TimerRunning(); })) << "one image: no animation";
    EXPECT_TRUE(ui_thread.Call([&] { return stmtest::CaptureScreen(dlg, L"stm_trouble_shoot_page1"); }));
    // Next: page 2, three images animated, Back enabled, the extra button hidden.
    SendMessageW(GetDlgItem(dlg, 233), BM_CLICK, 0, 0);
    EXPECT_EQ(TextOf(dlg, 231), L"Pull the paper out slowly with both hands.");
    EXPECT_TRUE(ui_thread.Call([&] { return dialog.Picture().TimerRunning(); })) << "three images animate";
    EXPECT_TRUE(Enabled(dlg, 232));
    EXPECT_FALSE(Shown(dlg, 234));
    // Back and forth; page 3: no picture, Close in place of Next.
    SendMessageW(GetDlgItem(dlg, 232), BM_CLICK, 0, 0);
    EXPECT_EQ(ui_thread.Call([&] { return dialog.CurrentPage(); }), 0);
    SendMessageW(GetDlgItem(dlg, 233), BM_CLICK, 0, 0);
    SendMessageW(GetDlgItem(dlg, 233), BM_CLICK, 0, 0);
    EXPECT_EQ(TextOf(dlg, 231), L"Close the cover. The printer resumes the job.");
    EXPECT_FALSE(Shown(dlg, 230));
    EXPECT_TRUE(Shown(dlg, IDOK) && Enabled(dlg, IDOK));
    EXPECT_FALSE(Shown(dlg, 233));
    EXPECT_TRUE(ui_thread.Call([&] { return stmtest::CaptureScreen(dlg, L"stm_trouble_shoot_page3"); }));
    SendMessageW(GetDlgItem(dlg, IDOK), BM_CLICK, 0, 0);
    ASSERT_TRUE(ui_thread.Join());
    EXPECT_EQ(result, IDOK);
    FreeLibrary(ui);
}

TEST(TroubleShootStepDlg, AMissingStepResourceClosesAtOnce) {
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    const std::wstring folder = std::wstring(program).substr(0, std::wstring(program).rfind(L'\\') + 1);
    HMODULE ui = LoadLibraryExW((folder + L"KV470STMUI.dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(ui, nullptr);
    CTroubleShootStepDlg dialog;
    dialog.m_hResource = ui;
    EXPECT_EQ(dialog.DoModal(static_cast<HRSRC>(nullptr)), IDOK);
    FreeLibrary(ui);
}

}  // namespace
