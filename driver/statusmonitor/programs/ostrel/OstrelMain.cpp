// Ostrel / Ostrel32: the status monitor's environment set-up program. One command per start;
// a hidden window carries the message loop; the outcome goes to the result record at close.
#include "driver/statusmonitor/programs/ostrel/MainFrame.h"
#include "driver/statusmonitor/programs/ostrel/SetupLog.h"

#include "platform/emulated_forms.h"
#include "platform/handles.h"

#include <windows.h>

#include <memory>

namespace {

std::unique_ptr<CMainFrame> g_frame;
kv::platform::UniqueHandle g_mutex;  // the set-up's own mutex, held until the window closes

LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
    case WM_CLOSE:
        if (g_frame) g_frame->OnClose();
        g_mutex.reset();
        PostQuitMessage(0);
        return 0;
    case WM_TIMER:
        if (g_frame) g_frame->OnTimer(w);
        return 0;
    default:
        return DefWindowProcW(window, message, w, l);
    }
}

bool InitInstance(HINSTANCE instance, int fDuplicate, const wchar_t* commandLine) {
    WNDCLASSW wc{};
    wc.style = CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = FrameProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(128));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(1));
    wc.lpszClassName = kSetupWindowClass;
    if (!RegisterClassW(&wc)) return false;
    HWND window = CreateWindowW(kSetupWindowClass, kSetupWindowTitle, WS_OVERLAPPEDWINDOW | WS_MINIMIZE, 0, 0, 100, 100, nullptr,
                                nullptr, instance, nullptr);
    if (window == nullptr) return false;
    ShowWindow(window, SW_HIDE);
    g_frame = std::make_unique<CMainFrame>(window);
    g_frame->SetupMain(fDuplicate, commandLine);
    g_frame->StartTimer();
    UpdateWindow(window);
    return true;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR commandLine, int) {
    if (previous != nullptr) return -1;
    kv::platform::LoadEmulatedPlatformForProgram();
    SetupLogStart();
    SetupLog(L"*** LOG START ***\n");
    SetupLog(L"File Version : %s\n", kSetupVersion);
    SetupResultRecord() = {};
    g_mutex.reset(CreateMutexW(nullptr, TRUE, kSetupMutexName));
    int fDuplicate = 0;
    if (!g_mutex) fDuplicate = 1;
    else if (GetLastError() == ERROR_ALREADY_EXISTS) {
        const DWORD wait = WaitForSingleObject(g_mutex.get(), 0);
        fDuplicate = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED ? 0 : 1;
    }
    if (!InitInstance(instance, fDuplicate, commandLine)) {
        g_frame.reset();
        SetupLog(L"*** LOG END (InitInstance error) ***\n");
        return 0;
    }
    MSG msg{};
    for (;;) {
        const BOOL r = GetMessageW(&msg, nullptr, 0, 0);
        if (r == 0) break;
        if (r == -1) {
            SetupLog(L"GetMessage : error\n");
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    g_frame.reset();
    SetupLog(L"*** LOG END ***\n\n");
    return static_cast<int>(msg.wParam);
}
