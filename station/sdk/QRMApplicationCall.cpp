#include "station/sdk/QRMApplicationCall.h"

#include "common/ZULLog.h"

#if defined(__i386__)
// ptrdiff_t __cdecl QRMCallMeasured(const void* function, int calleePops, void* first,
//                                   void* second, int count)
// Pushes `count` arguments (right to left) on a 16-byte aligned frame, calls the function,
// returns the stack pointer it left minus the one its convention leaves, and puts the stack
// back from the frame pointer (callee-saved in both conventions). Its unwind information lets
// an exception thrown by the application pass through it to the SDK's handler.
extern "C" ptrdiff_t __cdecl QRMCallMeasured(const void* function, int calleePops, void* first, void* second,
                                              int count);
asm(R"(
    .text
    .globl _QRMCallMeasured
    .def _QRMCallMeasured; .scl 2; .type 32; .endef
_QRMCallMeasured:
    .cfi_startproc
    pushl %ebp
    .cfi_def_cfa_offset 8
    .cfi_offset %ebp, -8
    movl  %esp, %ebp
    .cfi_def_cfa_register %ebp
    pushl %esi
    .cfi_offset %esi, -12
    pushl %ebx
    .cfi_offset %ebx, -16
    movl  24(%ebp), %ebx
    andl  $-16, %esp
    movl  %ebx, %ecx
    shll  $2, %ecx
    movl  $16, %eax
    subl  %ecx, %eax
    subl  %eax, %esp
    movl  %esp, %esi
    cmpl  $2, %ebx
    jb    1f
    pushl 20(%ebp)
1:  testl %ebx, %ebx
    jz    2f
    pushl 16(%ebp)
2:  call  *8(%ebp)
    movl  %esp, %eax
    movl  %esi, %ecx
    cmpl  $0, 12(%ebp)
    jne   3f
    shll  $2, %ebx
    subl  %ebx, %ecx
3:  subl  %ecx, %eax
    leal  -8(%ebp), %esp
    popl  %ebx
    popl  %esi
    popl  %ebp
    .cfi_def_cfa %esp, 4
    ret
    .cfi_endproc
)");
#endif

ptrdiff_t QRMCallApplication(const char* what, const void* function, QRMConvention convention, int count, void* first,
                             void* second)
{
    if (function == nullptr || count < 1 || count > 2) return 0;
#if defined(__i386__)
    const ptrdiff_t moved =
        QRMCallMeasured(function, convention == QRMConvention::Stdcall ? 1 : 0, first, second, count);
    if (moved != 0)
        ZUL_LOG(1, "Error : the application's %s function moved the stack pointer by %d bytes (declared %s); restored.",
                what ? what : "", static_cast<int>(moved), convention == QRMConvention::Stdcall ? "CALLBACK" : "__cdecl");
    return moved;
#else
    (void)what;
    (void)convention;
    if (count == 1)
        reinterpret_cast<void (*)(void*)>(const_cast<void*>(function))(first);
    else
        reinterpret_cast<void (*)(void*, void*)>(const_cast<void*>(function))(first, second);
    return 0;
#endif
}
