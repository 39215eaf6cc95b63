// Calls of the functions an application registers (the five callbacks of an open, the
// completion function of a job, the drawing function of a print request). A function built in
// another convention than its type says leaves the stack pointer elsewhere than the caller
// expects (x86: a cdecl function does not pop its arguments, a stdcall one does). Each call
// here measures the stack pointer around the function, puts it back where the convention
// leaves it and logs the difference, so the SDK's own frames survive such a client. On x64
// there is one convention and the call is plain.
#pragma once

#include <windows.h>

#include <cstddef>

enum class QRMConvention {
    Stdcall,  // the callee pops its arguments (CALLBACK)
    Cdecl,    // the caller pops them
};

// Calls `function` with `count` (1 or 2) pointer arguments in the given convention. Returns
// how many bytes the stack pointer stood away from where that convention leaves it after the
// function returned (0 when the function kept the convention, always 0 on x64); the stack
// pointer is back in its place either way. `what` names the function in the log.
ptrdiff_t QRMCallApplication(const char* what, const void* function, QRMConvention convention, int count,
                             void* first, void* second = nullptr);

// The typed forms, one argument.
template <class A>
ptrdiff_t QRMCallStdcall(const char* what, void(CALLBACK* function)(A*), A* argument)
{
    return QRMCallApplication(what, reinterpret_cast<const void*>(function), QRMConvention::Stdcall, 1, argument);
}
template <class A>
ptrdiff_t QRMCallCdecl(const char* what, void(__cdecl* function)(A*), A* argument)
{
    return QRMCallApplication(what, reinterpret_cast<const void*>(function), QRMConvention::Cdecl, 1, argument);
}
