/*
 * Runs a callback so that a processor fault inside it comes back as kStmFaultResult. RunGuarded
 * links a frame on its own stack into a per-thread chain, and one vectored handler for the whole
 * process jumps back into the innermost frame of the faulting thread. The first guarded call
 * installs that handler, and so does the next one after RemoveFaultGuard.
 */
#include "driver/statusmonitor/acquisition/FaultGuard.h"

#include <windows.h>

#include <mutex>

namespace {

struct GuardFrame {
    void* jump[5];  // __builtin_setjmp's buffer
    GuardFrame* outer;
    bool rpc;       // the RPC run time's exceptions end the call too
};

// The innermost guard of this thread (a plain pointer: no destructor runs at thread exit).
thread_local GuardFrame* t_guard = nullptr;

bool IsProcessorFault(DWORD code) {
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_PRIV_INSTRUCTION:
    case EXCEPTION_NONCONTINUABLE_EXCEPTION:
        return true;
    default:
        return false;
    }
}

LONG CALLBACK GuardHandler(EXCEPTION_POINTERS* info) {
    GuardFrame* frame = t_guard;
    if (frame == nullptr || info == nullptr || info->ExceptionRecord == nullptr) return EXCEPTION_CONTINUE_SEARCH;
    const DWORD code = info->ExceptionRecord->ExceptionCode;
    // With rpc set, code 1722 ends the guarded call; without it the same code goes on to the other
    // handlers.
    if (!IsProcessorFault(code) && !(frame->rpc && code >= 1700 && code <= 1999)) return EXCEPTION_CONTINUE_SEARCH;
    // Unlinked before the jump, so a later fault reaches the outer guard and not a frame that has
    // already been left.
    t_guard = frame->outer;
    __builtin_longjmp(frame->jump, 1);
}

std::mutex g_installLock;
void* g_handler = nullptr;

void InstallGuardHandler() {
    std::lock_guard<std::mutex> lock(g_installLock);
    if (g_handler == nullptr) g_handler = AddVectoredExceptionHandler(1, GuardHandler);
}

}  // namespace

void RemoveFaultGuard() {
    std::lock_guard<std::mutex> lock(g_installLock);
    if (g_handler != nullptr) RemoveVectoredExceptionHandler(g_handler);
    g_handler = nullptr;
}

namespace {
__attribute__((noinline)) int32_t RunGuarded(int32_t (*fn)(void*), void* arg, bool rpc) {
    InstallGuardHandler();
    GuardFrame frame;
    frame.outer = t_guard;
    frame.rpc = rpc;
    if (__builtin_setjmp(frame.jump) != 0) return kStmFaultResult;  // the handler restored t_guard
    // Linked only once the jump buffer is filled, since the handler jumps through whatever frame
    // t_guard names.
    t_guard = &frame;
    const int32_t result = fn(arg);
    t_guard = frame.outer;
    return result;
}
}  // namespace

int32_t RunFaultGuarded(int32_t (*fn)(void*), void* arg) { return RunGuarded(fn, arg, false); }
int32_t RunRpcGuarded(int32_t (*fn)(void*), void* arg) { return RunGuarded(fn, arg, true); }
