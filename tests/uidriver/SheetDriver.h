// Driving the driver's property sheets in tests as a person would: the sheet runs on a UI thread
// of its own (the host's modal loop), the test thread waits for its window, reads and sets
// controls, presses buttons, and writes what the screen shows as a PNG into
// <build>/<arch>/screens/.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kv::uidriver {

// Runs `body` on a new thread with a hook that reports the first top-level dialog activated on
// that thread, on the desktop of the thread that makes it. Not copyable; the destructor joins the thread, closing the windows it still has
// open (a test that returned early leaves its sheet open).
class UiThread {
public:
    explicit UiThread(std::function<void()> body);
    ~UiThread();
    UiThread(const UiThread&) = delete;
    UiThread& operator=(const UiThread&) = delete;

    // The first dialog window activated on the thread; null when none came within timeoutMs
    // (or the body ended first).
    HWND WaitForWindow(DWORD timeoutMs = 20000);
    // The next dialog activated on the thread after the first one (a message box, a modal dialog
    // a page opened: a window with a caption that is no tool window) that this call has not
    // returned before; null when none came in time.
    HWND WaitForOtherDialog(DWORD timeoutMs = 20000);
    // Waits for the body to end; false when it did not within timeoutMs.
    bool Join(DWORD timeoutMs = 20000);

private:
    static DWORD WINAPI Run(LPVOID self);
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);
    std::function<void()> m_body;
    HDESK m_desktop = nullptr;  // the starter's (not to be closed)
    HANDLE m_thread = nullptr;
    HANDLE m_activated = nullptr;
    HWND m_window = nullptr;
    CRITICAL_SECTION m_lock;
    std::vector<HWND> m_dialogs;   // every dialog activated after the first, in order
    std::size_t m_returned = 0;    // how many WaitForOtherDialog has handed out
    HANDLE m_another = nullptr;    // set when one is added
};

// Returns once a dialog that was activated is also shown and painted (or gone, or timed out).
HWND WaitUntilShown(HWND window, DWORD timeoutMs = 20000);
// Returns true once the window is shown, its own first paint done (neither it nor a shown child
// still waits for WM_PAINT) and its thread idle (it has taken every message posted before);
// false when that did not come within timeoutMs or the window went. Unlike WaitUntilShown it
// forces no paint: it waits for the window's own, so the moment it returns is the moment a person
// sees the window ready (the window-time figures).
bool WaitUntilPainted(HWND window, DWORD timeoutMs = 20000);
// Returns once the window's thread has taken every message posted to it before this call (and
// so handled them; false when that did not happen within the time, or the thread ended first).
// Sent messages, such as a cross-thread RedrawWindow's paint, overtake posted ones: this waits
// for the posted ones too. Each call waits for its own marker, never for one that an earlier
// call that timed out left in the queue.
bool WaitForPostedMessages(HWND window, DWORD timeoutMs = 20000);
// The text of a message box (its static text) or any window's caption.
std::wstring WindowText(HWND window);
// Clicks a dialog's button the way its own thread sees a click (posted).
void ClickDialogButton(HWND dialog, int id);
// Clicks a button of a modal dialog and returns once the dialog is gone and `owner` (a window of
// the same thread) has finished what the dialog's answer started.
void AnswerDialog(HWND dialog, int id, HWND owner, DWORD timeoutMs = 20000);

// The folder of the running program, with its trailing backslash (the build's bin folder).
std::wstring ProgramFolder();
// A control's text (WM_GETTEXT through the window's thread).
std::wstring ControlText(HWND dialog, int id);
// Presses a sheet button (PSBTN_OK, PSBTN_CANCEL) the way the sheet's thread sees a click.
void PressSheetButton(HWND sheet, int button);
// The current page of a property sheet.
HWND CurrentPage(HWND sheet);
// Writes the window as the screen shows it to <folder of the program>\..\screens\<name>.png
// (<name><suffix>.png when the run sets KV_SCREEN_SUFFIX, as a program's second edition run does).
bool CaptureScreen(HWND window, const std::wstring& name);
// Writes pixels the test has already taken (RGB, top row first; a shot of
// afx::testing::ShootWindow) as that screen, so that the screen is the picture the test checked.
bool WriteScreen(const std::wstring& name, int width, int height, const std::vector<uint8_t>& rgb);

}  // namespace kv::uidriver
