// A top-level window of the print manager's class while it exists: what tells the utility
// library that the print manager runs.
#pragma once

#include <windows.h>

namespace oaktest {

class PrintManagerWindow {
public:
    PrintManagerWindow() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"GarrowayWindowClassKV470";
        RegisterClassW(&wc);
        m_hwnd = CreateWindowExW(0, wc.lpszClassName, L"KV470 print manager", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                 wc.hInstance, nullptr);
    }
    ~PrintManagerWindow() {
        if (m_hwnd) DestroyWindow(m_hwnd);
    }
    PrintManagerWindow(const PrintManagerWindow&) = delete;
    PrintManagerWindow& operator=(const PrintManagerWindow&) = delete;
    bool Ok() const { return m_hwnd != nullptr; }

private:
    HWND m_hwnd = nullptr;
};

}  // namespace oaktest
