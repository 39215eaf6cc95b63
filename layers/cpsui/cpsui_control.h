// Control interface of the common property-sheet host stand-in (KvCpsui.dll): what the sheet
// function was called with and which host functions it used, in order.
#pragma once

#include <windows.h>

extern "C" {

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

int __stdcall KvCpsuiCallCount(void);
int __stdcall KvCpsuiGetCall(int index, KvCpsuiCall* out);  // 1, or 0 for an index out of range
void __stdcall KvCpsuiReset(void);

}
