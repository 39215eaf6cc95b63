// Stand-in of the ordering tool the driver's "DepExe" names, for the status window's tests:
// started with "/FU" and a parameter file, it reads and deletes the file, and shows its pop-up
// (a window titled "Ink order - " and the printer of the " /P" line, the file's lines in static
// 100 and an OK button) while it holds the tool's pop-up mutex of that printer, as the real tool
// does. OK or the close box ends it; it ends by itself after a minute of real time, so that a
// test that failed leaves nothing behind.
#include "driver/statusmonitor/ordering/InkOrder.h"

#include <windows.h>

#include <string>
#include <vector>

namespace {

constexpr int kTextId = 100;
constexpr UINT_PTR kLifeTimer = 1;
constexpr UINT kLifeMs = 60000;

std::wstring ParamFile(const std::wstring& line) {
    const size_t fu = line.find(L"/FU \"");
    if (fu == std::wstring::npos) return {};
    const size_t end = line.find(L'"', fu + 5);
    return end == std::wstring::npos ? std::wstring() : line.substr(fu + 5, end - fu - 5);
}

std::wstring ReadAndDelete(const std::wstring& file) {
    HANDLE h = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return {};
    std::vector<wchar_t> buffer(8192, 0);
    DWORD read = 0;
    ReadFile(h, buffer.data(), static_cast<DWORD>((buffer.size() - 1) * sizeof(wchar_t)), &read, nullptr);
    CloseHandle(h);
    DeleteFileW(file.c_str());
    return buffer.data();
}

// The quoted value of the line that begins with `head` (" /P" carries the name's length first).
std::wstring Value(const std::wstring& text, const wchar_t* head) {
    size_t at = text.rfind(std::wstring(L"\n") + head);
    at = at == std::wstring::npos ? (text.rfind(head, 0) == 0 ? 0 : std::wstring::npos) : at + 1;
    if (at == std::wstring::npos) return {};
    const size_t open = text.find(L'"', at), eol = text.find(L'\n', at);
    if (open == std::wstring::npos || (eol != std::wstring::npos && open > eol)) return {};
    const size_t close = text.find(L'"', open + 1);
    return close == std::wstring::npos ? std::wstring() : text.substr(open + 1, close - open - 1);
}

LRESULT CALLBACK PopupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) DestroyWindow(hwnd);
        return 0;
    case WM_TIMER:
        if (wParam == kLifeTimer) DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
    const std::wstring text = ReadAndDelete(ParamFile(commandLine != nullptr ? commandLine : L""));
    const std::wstring printer = Value(text, L" /P");
    if (printer.empty()) return 1;
    HANDLE mutex = CreateMutexW(nullptr, FALSE, InkOrderPopupMutexName(printer.c_str()).c_str());

    WNDCLASSW wc{};
    wc.lpfnWndProc = PopupProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = L"KvOrderToolPopup";
    RegisterClassW(&wc);
    const std::wstring title = L"Ink order - " + printer;
    HWND popup = CreateWindowExW(0, wc.lpszClassName, title.c_str(), WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 40, 40,
                                 560, 300, nullptr, nullptr, instance, nullptr);
    // The lines as the file gives them, one under the other.
    std::wstring shown;
    for (wchar_t c : text) shown += c == L'\n' ? std::wstring(L"\r\n") : std::wstring(1, c);
    HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    HWND lines = CreateWindowExW(0, L"STATIC", shown.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT, 12, 10, 530, 210, popup,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTextId)), instance, nullptr);
    HWND ok = CreateWindowExW(0, L"BUTTON", L"OK", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 230, 228, 90, 26, popup,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDOK)), instance, nullptr);
    SendMessageW(lines, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SendMessageW(ok, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SetTimer(popup, kLifeTimer, kLifeMs, nullptr);
    ShowWindow(popup, SW_SHOWNORMAL);
    UpdateWindow(popup);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (mutex != nullptr) CloseHandle(mutex);
    return 0;
}
