/*
 * Runs a program as a separate process and works its top-level windows from outside by
 * enumeration, polling and posted messages. Both window searches pass through one EnumWindows
 * callback, which checks process id and visibility before it asks the predicate. The waits for a
 * window repeat that search every 20 ms until a match, the process's end or the guard. The process
 * handle decides whether the program has ended, so it is kept until destruction, which kills a
 * program still running. The free functions need only a window handle.
 */
#include "tests/windriver/ProgramWindows.h"

#include "tools/kit/PngWriter.h"
#include "tools/kit/WindowCapture.h"

#include <cwchar>
#include <filesystem>
#include <vector>

namespace afx::testing {

namespace {

// Also returned when no process was started, so the value alone does not prove that a program is
// running.
constexpr int kStillRuns = 0x7FFFFFFF;

// Packs the search into the single LPARAM that EnumWindows passes on. match is borrowed and must
// outlive the enumeration, which finishes before EnumWindows returns.
struct Search {
    DWORD pid;
    const std::function<bool(HWND)>* match;
    HWND found;
};

BOOL CALLBACK FindWindowOf(HWND window, LPARAM param)
{
    auto* s = reinterpret_cast<Search*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    // The predicate comes last, so it sees only visible windows of the wanted process. TRUE
    // continues the enumeration and FALSE ends it, so found is the first match.
    if (pid != s->pid || !IsWindowVisible(window) || !(*s->match)(window)) return TRUE;
    s->found = window;
    return FALSE;
}

}  // namespace

ProgramRun::ProgramRun(std::wstring commandLine)
{
    std::wstring block;
    wchar_t* environment = GetEnvironmentStringsW();
    // The block is a row of null-terminated strings closed by an empty one. "A=1" and "B=2" are
    // copied with their nulls; the entry added below brings its own null and the closing one.
    for (const wchar_t* p = environment; *p != 0; p += wcslen(p) + 1) block += std::wstring(p) + L'\0';
    FreeEnvironmentStringsW(environment);
    block += std::wstring(L"KVPLATFORMEMU_CLOCK=free") + L'\0' + L'\0';
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, hence the writable by-value string. On
    // failure the handle stays empty and the pid 0.
    if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT, &block[0], nullptr,
                        &startup, &process))
        return;
    CloseHandle(process.hThread);
    m_process.reset(process.hProcess);
    m_pid = process.dwProcessId;
}

ProgramRun::~ProgramRun() { Kill(); }

bool ProgramRun::Ended() const { return !m_process || WaitForSingleObject(m_process.get(), 0) == WAIT_OBJECT_0; }

void ProgramRun::Kill()
{
    if (!m_process) return;
    if (!Ended()) {
        TerminateProcess(m_process.get(), 1);
        WaitForSingleObject(m_process.get(), 10000);
    }
}

HWND ProgramRun::FindDialog(int controlId) const
{
    // Named rather than passed as a temporary, because Search keeps a pointer to it.
    const std::function<bool(HWND)> match = [controlId](HWND window) { return GetDlgItem(window, controlId) != nullptr; };
    Search search{m_pid, &match, nullptr};
    EnumWindows(FindWindowOf, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND ProgramRun::WaitForDialog(int controlId, DWORD guardMs) const
{
    return WaitForWindow([controlId](HWND window) { return GetDlgItem(window, controlId) != nullptr; }, guardMs);
}

HWND ProgramRun::WaitForMessageBox(const std::wstring& caption, DWORD guardMs) const
{
    return WaitForWindow(
        [&caption](HWND window) {
            wchar_t name[16] = {};
            GetClassNameW(window, name, 16);
            return std::wcscmp(name, L"#32770") == 0 && GetDlgItem(window, 0xFFFF) != nullptr &&
                   WindowCaption(window) == caption;
        },
        guardMs);
}

HWND ProgramRun::WaitForWindow(const std::function<bool(HWND)>& match, DWORD guardMs) const
{
    const ULONGLONG end = GetTickCount64() + guardMs;
    for (;;) {
        Search search{m_pid, &match, nullptr};
        EnumWindows(FindWindowOf, reinterpret_cast<LPARAM>(&search));
        if (search.found) return search.found;
        // Tested after the search, so a guard of 0 still looks once.
        if (Ended() || GetTickCount64() >= end) return nullptr;
        Sleep(20);
    }
}

int ProgramRun::WaitForExit(DWORD guardMs)
{
    if (!m_process || WaitForSingleObject(m_process.get(), guardMs) != WAIT_OBJECT_0) return kStillRuns;
    DWORD code = 0;
    GetExitCodeProcess(m_process.get(), &code);
    // Codes above 0x7FFFFFFF turn negative: 0xC0000005 becomes -1073741819.
    return static_cast<int>(code);
}

std::wstring ControlText(HWND dialog, int controlId)
{
    HWND control = GetDlgItem(dialog, controlId);
    if (control == nullptr) return {};
    std::vector<wchar_t> text(static_cast<size_t>(GetWindowTextLengthW(control)) + 2);
    GetWindowTextW(control, text.data(), static_cast<int>(text.size()));
    return text.data();
}

std::wstring MessageBoxText(HWND box) { return ControlText(box, 0xFFFF); }

std::wstring WindowCaption(HWND window)
{
    std::vector<wchar_t> text(static_cast<size_t>(GetWindowTextLengthW(window)) + 2);
    GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    return text.data();
}

void ClickButton(HWND dialog, int controlId)
{
    // Posted: a click that opens a modal window returns only when that window closes.
    PostMessageW(GetDlgItem(dialog, controlId), BM_CLICK, 0, 0);
}

bool WaitForClosed(HWND window, DWORD guardMs)
{
    const ULONGLONG end = GetTickCount64() + guardMs;
    // A window that is only hidden counts as closed.
    while (IsWindow(window) && IsWindowVisible(window)) {
        if (GetTickCount64() >= end) return false;
        Sleep(20);
    }
    return true;
}

bool CaptureWindow(HWND window, const std::wstring& path)
{
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    // Another thread's window paints on its own thread: a message sent there returns once the
    // thread is back in its loop, where the paint is due.
    for (int turn = 0; turn < 2; ++turn) {
        DWORD_PTR answer = 0;
        SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &answer);
        UpdateWindow(window);
    }
    int width = 0, height = 0;
    const std::vector<uint8_t> rgb = CopyWindowPixels(window, width, height);
    return !rgb.empty() && WritePng(path, static_cast<uint32_t>(width), static_cast<uint32_t>(height), rgb);
}

std::wstring ScreenPath(const std::wstring& name)
{
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // <build>/<arch>/bin/<program>.exe -> <build>/<arch>/screens/<name>.png
    const std::filesystem::path file = std::filesystem::path(self).parent_path().parent_path() / L"screens" / (name + L".png");
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    return file.wstring();
}

}  // namespace afx::testing
