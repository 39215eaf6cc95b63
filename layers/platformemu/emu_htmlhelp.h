// The HTML help form of the emulated platform (platform/html_help.h): the module's HtmlHelpW
// records every call and answers as a test set it; nothing reads a help file. What a test sets
// and reads (exports of KvPlatformEmu.dll; this process's calls only).
//
// - HH_DISPLAY_TOPIC: a hidden window of its own per window type (the type after ">" in the
//   topic, "" without one) is made on the calling thread at the first display and returned at
//   each; KvPeHtmlHelpFailDisplays makes displays return null instead.
// - HH_SET_WIN_TYPE: the record's fields are kept in the call and the type becomes defined.
// - HH_GET_WIN_TYPE ("<file>><type>"): "main" answers the help file's own type while
//   KvPeHtmlHelpSetMainType(TRUE) (the default), a defined type answers its record; the return
//   is the type's window (null before its first display), -1 for a type that is not defined.
// - HH_INITIALIZE stores a cookie of its own (0x4B56000 and the call's index) where data points.
// - Any other command is recorded and answers null.
#pragma once

#ifdef _WIN32
#include <windows.h>

enum : int { KVPE_HELP_TEXT = 600, KVPE_HELP_NAME = 64 };

struct KvPeHelpCall {
    UINT command;              // HH_*
    HWND caller;
    WCHAR file[KVPE_HELP_TEXT];  // the file argument as given ("" for null)
    // HH_SET_WIN_TYPE: the record's fields
    int recordSize;            // cbStruct
    BOOL unicode;
    WCHAR type[KVPE_HELP_NAME];
    WCHAR caption[KVPE_HELP_NAME];
    WCHAR home[KVPE_HELP_NAME];
    DWORD validMembers, properties, exStyles, toolBarFlags;
    BOOL notExpanded;
    int navigationTab;
    RECT rect;
    int showState;
    HWND recordCaller;
    BYTE tabOrder[20];
    HWND returned;             // what the call returned
    ULONGLONG data;            // HH_HELP_CONTEXT: the context number; HH_UNINITIALIZE: the cookie
};

extern "C" {
// HtmlHelpW's form and the registration test's (read by platform/html_help.cpp).
HWND WINAPI KvEmuHtmlHelpW(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data);
BOOL WINAPI KvEmuHtmlHelpRegistered(void);

// Whether the control counts as registered (TRUE by default).
int KvPeHtmlHelpSetRegistered(BOOL registered);
// Whether the help file's "main" type can be read (TRUE by default).
int KvPeHtmlHelpSetMainType(BOOL readable);
// While set, HH_DISPLAY_TOPIC returns null and makes no window.
int KvPeHtmlHelpFailDisplays(BOOL fail);
int KvPeHtmlHelpCallCount(void);
int KvPeHtmlHelpGetCall(DWORD index, KvPeHelpCall* out);
// The window of a window type ("" for displays without one); null when none was made.
HWND KvPeHtmlHelpWindow(const WCHAR* type);
// Forgets the calls and the defined types, destroys the windows of this thread, restores the
// defaults.
int KvPeHtmlHelpReset(void);
}
#endif
