// The status module's windows found and read as a person does, for the tests that start them
// through the exports: a top-level window by the start of its title, a control's text, and a
// poll for what a person would wait to see.
#pragma once

#include <windows.h>

#include <string>

namespace stmtest {

// A top-level window looked for by the start of its title (of the process `process`; 0: of any
// process); `window` is the first one EnumWindows meets, null when none.
struct Found {
    std::wstring prefix;
    DWORD process = 0;
    HWND window = nullptr;
};

// The EnumWindows callback of a search (lParam: the Found).
inline BOOL CALLBACK FindByTitle(HWND hwnd, LPARAM lParam) {
    auto* f = reinterpret_cast<Found*>(lParam);
    if (f->process != 0) {
        DWORD pid = 0;
        GetWindowThreadProcessId(hwnd, &pid);
        if (pid != f->process) return TRUE;
    }
    wchar_t title[300] = {};
    GetWindowTextW(hwnd, title, 300);
    if (std::wstring(title).rfind(f->prefix, 0) == 0) {
        f->window = hwnd;
        return FALSE;
    }
    return TRUE;
}

// The dialog control's text.
inline std::wstring Text(HWND dlg, int id) {
    wchar_t text[300] = {};
    GetDlgItemTextW(dlg, id, text, 300);
    return text;
}

// Polls for what a person would wait to see: the window's own progress, at most 30 s.
template <class Pred>
bool WaitFor(Pred pred) {
    for (int i = 0; i < 600; ++i) {
        if (pred()) return true;
        Sleep(50);
    }
    return false;
}

// Waits (as WaitFor does) until the search `f` finds its window and the window is visible: true
// then, with f.window that window.
inline bool WaitForVisible(Found& f) {
    return WaitFor([&f] {
        f.window = nullptr;
        EnumWindows(&FindByTitle, reinterpret_cast<LPARAM>(&f));
        return f.window != nullptr && IsWindowVisible(f.window);
    });
}

}  // namespace stmtest
