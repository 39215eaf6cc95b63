#include "tests/uidriver/OwnDesktop.h"

#include "platform/handles.h"

#include <vector>

namespace kv::uidriver {

namespace {

struct CloseDesktopFn {
    static void Close(HDESK h) noexcept { ::CloseDesktop(h); }
};
using UniqueDesktop = platform::UniqueAny<platform::NullInvalidTraits<HDESK, CloseDesktopFn>>;

struct DesktopRun {
    HDESK desktop;
    const std::function<void()>* body;
    bool attached;
};

DWORD WINAPI RunAttached(LPVOID parameter) {
    auto* run = static_cast<DesktopRun*>(parameter);
    // Before the thread has a window or a message queue: a thread with either cannot move.
    run->attached = SetThreadDesktop(run->desktop) != FALSE;
    if (run->attached) (*run->body)();
    return 0;
}

}  // namespace

bool RunOnDesktopOfItsOwn(const std::wstring& name, const std::function<void()>& body) {
    const std::wstring full = name + L"-" + std::to_wstring(GetCurrentProcessId());
    // No size in the prefix's settings for this name: no virtual desktop, its windows are
    // top-level windows of the program's display, as on the shared desktop.
    const UniqueDesktop desktop(CreateDesktopW(full.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr));
    if (!desktop) return false;
    DesktopRun run{desktop.get(), &body, false};
    const platform::UniqueHandle thread(CreateThread(nullptr, 0, RunAttached, &run, 0, nullptr));
    if (!thread) return false;
    WaitForSingleObject(thread.get(), INFINITE);
    return run.attached;
}

std::wstring ThreadDesktopName() {
    HDESK desktop = GetThreadDesktop(GetCurrentThreadId());  // not to be closed
    DWORD needed = 0;
    GetUserObjectInformationW(desktop, UOI_NAME, nullptr, 0, &needed);
    if (needed == 0) return {};
    std::vector<wchar_t> name(needed / sizeof(wchar_t) + 1, L'\0');
    if (!GetUserObjectInformationW(desktop, UOI_NAME, name.data(), static_cast<DWORD>(name.size() * sizeof(wchar_t)), &needed))
        return {};
    return name.data();
}

}  // namespace kv::uidriver
