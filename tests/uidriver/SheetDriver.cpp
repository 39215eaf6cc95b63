#include "tests/uidriver/SheetDriver.h"

#include <prsht.h>

#include <vector>

#include "layers/afx/testing/PngWriter.h"

namespace kv::uidriver {

namespace {

// One UI thread at a time reports through the hook (the hook runs on that thread).
UiThread* g_current = nullptr;
HHOOK g_hook = nullptr;

}  // namespace

std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring p(path);
    return p.substr(0, p.find_last_of(L"\\/") + 1);
}

UiThread::UiThread(std::function<void()> body) : m_body(std::move(body)) {
    m_activated = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_thread = CreateThread(nullptr, 0, &UiThread::Run, this, 0, nullptr);
}

UiThread::~UiThread() {
    Join(INFINITE);
    if (m_thread) CloseHandle(m_thread);
    if (m_activated) CloseHandle(m_activated);
}

DWORD WINAPI UiThread::Run(LPVOID self) {
    auto* me = static_cast<UiThread*>(self);
    g_current = me;
    g_hook = SetWindowsHookExW(WH_CBT, &UiThread::Hook, nullptr, GetCurrentThreadId());
    me->m_body();
    if (g_hook) UnhookWindowsHookEx(g_hook);
    g_hook = nullptr;
    g_current = nullptr;
    SetEvent(me->m_activated);  // a waiter learns that no window will come
    return 0;
}

LRESULT CALLBACK UiThread::Hook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE && g_current && !g_current->m_window) {
        HWND window = reinterpret_cast<HWND>(wParam);
        wchar_t cls[16] = {};
        GetClassNameW(window, cls, 16);
        if (lstrcmpW(cls, L"#32770") == 0) {
            g_current->m_window = window;
            SetEvent(g_current->m_activated);
        }
    }
    return CallNextHookEx(g_hook, code, wParam, lParam);
}

HWND UiThread::WaitForWindow(DWORD timeoutMs) {
    if (WaitForSingleObject(m_activated, timeoutMs) != WAIT_OBJECT_0) return nullptr;
    return m_window;
}

bool UiThread::Join(DWORD timeoutMs) { return m_thread && WaitForSingleObject(m_thread, timeoutMs) == WAIT_OBJECT_0; }

std::wstring ControlText(HWND dialog, int id) {
    wchar_t text[1024] = {};
    GetDlgItemTextW(dialog, id, text, 1024);
    return text;
}

void PressSheetButton(HWND sheet, int button) {
    // Posted: the sheet's modal loop runs on its own thread and ends only after a posted message.
    PostMessageW(sheet, PSM_PRESSBUTTON, static_cast<WPARAM>(button), 0);
}

HWND CurrentPage(HWND sheet) { return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)); }

bool CaptureScreen(HWND window, const std::wstring& name) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    RECT r{};
    if (!GetWindowRect(window, &r)) return false;
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return false;
    HDC source = GetWindowDC(window);
    HDC memory = CreateCompatibleDC(source);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, dib);
    BitBlt(memory, 0, 0, w, h, source, 0, 0, SRCCOPY);
    GdiFlush();
    const int stride = (w * 3 + 3) & ~3;
    std::vector<uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                rgb[(static_cast<std::size_t>(y) * w + x) * 3 + c] = static_cast<const uint8_t*>(bits)[y * stride + x * 3 + 2 - c];
    SelectObject(memory, old);
    DeleteObject(dib);
    DeleteDC(memory);
    ReleaseDC(window, source);
    const std::wstring folder = ProgramFolder() + L"..\\screens";
    CreateDirectoryW(folder.c_str(), nullptr);
    return afx::testing::WritePng(folder + L"\\" + name + L".png", static_cast<uint32_t>(w), static_cast<uint32_t>(h), rgb);
}

}  // namespace kv::uidriver
