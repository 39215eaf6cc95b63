// A part of a test on a desktop of its own: the thread it runs on, that desktop's name, and the
// windows it opens there, which the program's other threads, on the shared desktop, do not list.
#include "tests/uidriver/OwnDesktop.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

BOOL CALLBACK Collect(HWND window, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

bool Listed(const std::vector<HWND>& windows, HWND window) {
    for (HWND w : windows)
        if (w == window) return true;
    return false;
}

TEST(OwnDesktop, ThePartRunsOnAThreadOfADesktopNamedForItAndThisProcess) {
    const std::wstring shared = kv::uidriver::ThreadDesktopName();
    ASSERT_FALSE(shared.empty());
    const std::wstring expected = L"kv-own-desktop-test-" + std::to_wstring(GetCurrentProcessId());
    DWORD thread = 0;
    std::wstring name;
    HWND window = nullptr;
    std::vector<HWND> listedThere;  // the desktop's windows, as its own thread lists them
    ASSERT_TRUE(kv::uidriver::RunOnDesktopOfItsOwn(L"kv-own-desktop-test", [&] {
        thread = GetCurrentThreadId();
        name = kv::uidriver::ThreadDesktopName();
        window = CreateWindowExW(0, L"STATIC", L"There", WS_POPUP | WS_VISIBLE, 40, 40, 120, 80, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        EnumWindows(Collect, reinterpret_cast<LPARAM>(&listedThere));
        std::vector<HWND> listedShared;
        // Made while the part's window is open: the shared desktop's list does not hold it.
        const HDESK desktop = OpenDesktopW(shared.c_str(), 0, FALSE, DESKTOP_ENUMERATE);
        ASSERT_NE(desktop, nullptr);
        EnumDesktopWindows(desktop, Collect, reinterpret_cast<LPARAM>(&listedShared));
        CloseDesktop(desktop);
        EXPECT_FALSE(Listed(listedShared, window)) << "the part's window is on the shared desktop";
        // Left open: it closes with the thread.
    }));
    EXPECT_NE(thread, GetCurrentThreadId());
    EXPECT_EQ(name, expected);
    EXPECT_NE(name, shared);
    EXPECT_EQ(kv::uidriver::ThreadDesktopName(), shared) << "the caller stays where it was";
    EXPECT_TRUE(Listed(listedThere, window));
    EXPECT_FALSE(IsWindow(window)) << "the part's window closed with its thread";
}

// A name no desktop can have: nothing runs.
TEST(OwnDesktop, WithoutTheDesktopThePartDoesNotRun) {
    bool ran = false;
    EXPECT_FALSE(kv::uidriver::RunOnDesktopOfItsOwn(L"kv\\no", [&] { ran = true; }));
    EXPECT_FALSE(ran);
}

}  // namespace
