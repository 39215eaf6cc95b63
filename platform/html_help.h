// The HTML help seam: the HTML help control's entry point (HtmlHelpW of "hhctrl.ocx") and the
// test whether the control is registered. The system forms load the control from the system
// directory (never along the search path) and read HKEY_CLASSES_ROOT; with the emulated
// platform loaded (KvPlatformEmu.dll, emulated_forms.h) both come from that module, which
// records every call and answers as a test set it (layers/platformemu/emu_htmlhelp.h).
#pragma once

#ifdef _WIN32
#include <windows.h>

namespace kv::platform {

using HtmlHelpFunction = HWND(WINAPI*)(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data);

// HtmlHelpW, bound now; null when the control cannot be loaded or has no such entry.
HtmlHelpFunction BindHtmlHelp();

// True when the control's class key "CLSID\{ADB880A6-D8FF-11CF-9377-00AA003B7A11}" can be opened
// for reading under HKEY_CLASSES_ROOT.
bool IsHtmlHelpRegistered();

}  // namespace kv::platform
#endif
