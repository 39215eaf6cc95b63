// The launcher seam: every program the system starts with a verb ("runas" to ask for elevation,
// "open") goes through here. The system form is ShellExecuteExW; with the emulated platform
// loaded (emulated_forms.h) the module records each start for its control interface and never
// elevates: it runs the program as an ordinary child (the verb dropped), or, for a program a
// test answered, a stand-in process that ends at once with the answered exit code.
#pragma once

#ifdef _WIN32
#include "platform/handles.h"

#include <windows.h>
#include <shellapi.h>

#include <string>

namespace kv::platform {

struct LaunchRequest {
    std::wstring verb;        // empty: the default verb; "runas": elevated
    std::wstring file;        // the program
    std::wstring parameters;  // its command line after the program
    std::wstring directory;   // empty: the caller's
    int show = SW_SHOWNORMAL; // SW_HIDE for a hidden start
    HWND owner = nullptr;     // the window any message of the shell is owned by
    // The shell's mask flags (the process handle is always asked for besides): by default no
    // message of the shell's own and no asynchronous start; 0 lets the shell tell the user why
    // a start failed.
    ULONG mask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
};

// Starts the program; the process handle, or an empty owner with *error set (ERROR_CANCELLED
// when the user refused elevation).
UniqueHandle Launch(const LaunchRequest& request, DWORD* error = nullptr);
// Starts it and waits (on the clock seam) up to timeoutMs for its end; false when it could not
// be started or did not end in time. exitCode: the program's.
bool LaunchAndWait(const LaunchRequest& request, DWORD& exitCode, DWORD timeoutMs = INFINITE, DWORD* error = nullptr);

// Opens a help file at a topic: a ".chm" (html) with the HTML help viewer by context number on
// the owner, any other with the legacy viewer (HELP_CONTEXT). The HTML viewer's window, else
// null. With the emulated platform loaded the opening is recorded in the launch journal (verb
// "htmlhelp" or "winhelp", the topic in decimal as the parameters) and nothing opens.
HWND OpenHelpTopic(HWND owner, const std::wstring& file, DWORD topic, bool html);

}  // namespace kv::platform
#endif
