// Control interface of the common property-sheet host stand-in (KvCpsui.dll): what the sheet
// function was called with and which host functions it used, in order.
#pragma once

#include <windows.h>

struct _PROPSHEETUI_INFO;

extern "C" {

// A driver's sheet function as the host calls it: stdcall (CALLBACK), as the platform declares
// it. mingw-w64's compstui.h gives PFNPROPSHEETUI no calling convention, which is wrong in the
// x86 build, so the host and its callers use this type.
typedef LONG(CALLBACK* KvSheetFunction)(struct _PROPSHEETUI_INFO* info, LPARAM lParam);

enum KvCpsuiCallKind : int {
    KVCPSUI_REASON = 1,    // the host called the sheet function: value = the reason
    KVCPSUI_FUNCTION = 2,  // the sheet function called the host: value = the function number
};

struct KvCpsuiCall {
    int kind;        // KvCpsuiCallKind
    int value;       // reason or function
    LPARAM lParam1;  // the function's first argument (a page handle for 0 and 7), the result for reason 3
    LPARAM lParam2;
    LONG_PTR answer; // what the host answered the function, or the sheet function's result
};

int KvCpsuiCallCount(void);
int KvCpsuiGetCall(int index, KvCpsuiCall* out);  // 1, or 0 for an index out of range
void KvCpsuiReset(void);

}
