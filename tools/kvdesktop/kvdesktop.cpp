// kvdesktop NAME PROGRAM [ARGS...]: runs PROGRAM on a Wine desktop of its own named NAME, with
// this program's standard handles, and exits with its exit code.
//
// tools/wine-run runs a test this way when ctest gives it a desktop of its own (KV_WINE_DESKTOP,
// beside its own X display, KV_XVFB_DISPLAY: kv_test_own_display's DESKTOP). Wine keeps
// one desktop process per desktop (explorer.exe /desktop), started by the first program that
// opens a window on that desktop and living on that program's X display. Every thread of the
// desktop's programs takes some of its X state from that process, in X identifiers of the
// process's display: the cursor-clipping window (a property of the desktop window) is one, and
// on another display the same number names some other window, often one of the program's own.
// A program on a display of its own but on the prefix's shared desktop, whose process another
// test had started on the main display, watched its first top-level window as the clipping
// window; a focus change on it after the window was destroyed made Wine unmap it again, Xlib's
// error handler (BadWindow on X_UnmapWindow) ended the process and start.exe passed on exit
// code 0. On a desktop of its own the desktop process is started from the program, on its
// display; the desktop's foreground window is its own too.
#include "platform/handles.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

struct CloseDesktopFn {
    static void Close(HDESK h) noexcept { ::CloseDesktop(h); }
};
using UniqueDesktop = kv::platform::UniqueAny<kv::platform::NullInvalidTraits<HDESK, CloseDesktopFn>>;

// The rest of a command line after its first argument, by the rules the C runtime parses it with
// (a quoted part runs to the next quote; outside quotes an argument ends at a space or tab).
const wchar_t* SkipArgument(const wchar_t* p) {
    while (*p == L' ' || *p == L'\t') ++p;
    bool quoted = false;
    for (; *p != L'\0'; ++p) {
        if (*p == L'\\') {
            const wchar_t* q = p;
            while (*q == L'\\') ++q;
            // Backslashes before a quote escape it in pairs; others stand as they are.
            if (*q == L'"' && (q - p) % 2 == 1) {
                p = q;
                continue;
            }
            p = q - 1;
            continue;
        }
        if (*p == L'"') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && (*p == L' ' || *p == L'\t')) break;
    }
    while (*p == L' ' || *p == L'\t') ++p;
    return p;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fwprintf(stderr, L"usage: kvdesktop NAME PROGRAM [ARGS...]\n");
        return 125;
    }
    const std::wstring name = argv[1];
    if (name.empty() || name.find_first_of(L"\\\" \t") != std::wstring::npos) {
        std::fwprintf(stderr, L"kvdesktop: a desktop name holds no backslash, quote or blank: %ls\n", name.c_str());
        return 125;
    }
    // Without a size in the prefix's settings the desktop is no virtual one: its windows are
    // top-level windows of the display, as on the shared desktop.
    const UniqueDesktop desktop(CreateDesktopW(name.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr));
    if (!desktop) {
        std::fwprintf(stderr, L"kvdesktop: cannot create the desktop %ls: error %lu\n", name.c_str(), GetLastError());
        return 125;
    }
    std::wstring command = SkipArgument(SkipArgument(GetCommandLineW()));
    std::wstring desktopName = name;
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    si.lpDesktop = &desktopName[0];
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
        std::fwprintf(stderr, L"kvdesktop: cannot start %ls: error %lu\n", command.c_str(), GetLastError());
        return 125;
    }
    const kv::platform::UniqueHandle thread(pi.hThread), process(pi.hProcess);
    WaitForSingleObject(process.get(), INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.get(), &code);
    return static_cast<int>(code);
}
