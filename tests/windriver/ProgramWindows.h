// Another program's windows as a person meets them: a program started as a process of its own on
// the emulated platform's free clock, its shown dialogs and message boxes found by what they
// hold, their texts read, their buttons clicked, and their pictures written as PNGs.
#pragma once

#include "platform/handles.h"

#include <windows.h>

#include <functional>
#include <string>

namespace afx::testing {

class ProgramRun {
public:
    // Starts the command line with this process's environment (so the emulated platform's
    // control folder in %KVPLATFORMEMU_DIR%, when set) and the free clock: the program's sleeps
    // and timed waits return at once. Ok() is false when it did not start.
    explicit ProgramRun(std::wstring commandLine);
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    bool Ok() const { return static_cast<bool>(m_process); }
    DWORD Pid() const { return m_pid; }
    bool Ended() const;
    // A shown top-level window of the program that holds the control (0xFFFF: a message box's
    // text), or null.
    HWND FindDialog(int controlId) const;
    // The program's dialog with that control once it shows; null when the program ended first
    // or after the guard (which only stops a program that hangs).
    HWND WaitForDialog(int controlId, DWORD guardMs = 120000) const;
    // A shown message box of the program with that caption, as WaitForDialog.
    HWND WaitForMessageBox(const std::wstring& caption, DWORD guardMs = 120000) const;
    // The first shown top-level window of the program that `match` takes, as WaitForDialog.
    HWND WaitForWindow(const std::function<bool(HWND)>& match, DWORD guardMs = 120000) const;
    // The exit code once the program ended (within the guard); 0x7FFFFFFF when it still runs.
    int WaitForExit(DWORD guardMs = 120000);
    // Ends a program that a failed check left open.
    void Kill();

private:
    kv::platform::UniqueHandle m_process;
    DWORD m_pid = 0;
};

// The control's text.
std::wstring ControlText(HWND dialog, int controlId);
// A message box's text and caption.
std::wstring MessageBoxText(HWND box);
std::wstring WindowCaption(HWND window);
// Clicks the button as the mouse does (the button notifies its dialog); returns at once, before
// the program has handled the click.
void ClickButton(HWND dialog, int controlId);
// The window closed or hid (within the guard).
bool WaitForClosed(HWND window, DWORD guardMs = 120000);
// Writes the window as the display shows it (caption included) as a PNG.
bool CaptureWindow(HWND window, const std::wstring& path);
// <build>/<arch>/screens/<name>.png, the folders made when missing.
std::wstring ScreenPath(const std::wstring& name);

}  // namespace afx::testing
