// Linked into every DLL of the suite (kv_dll, cmake/kv.cmake): when the DLL is unloaded, it gives
// back the TLS indexes its own copy of the runtime took.
//
// Every module links the posix-thread runtime statically, so each DLL holds its own copy of the
// thread library (winpthreads). That copy takes one TLS index for its thread records the first
// time a thread of the DLL needs one (its pthread_tls_init, reached from std::call_once, a
// condition wait, std::thread, a thread_local, the C++ runtime's own start-up) and never frees
// it. Loaded and unloaded again and again in one process (a driver's modules for each
// printing-preferences call of an application, the SDK for each client session), the DLL cost
// the process one of its 1,088 indexes a load, and the first thread record after the last one
// ended the process (abort, exit code 3).
//
// The DLL's link wraps its TlsAlloc and TlsFree import slots (-Wl,--wrap=__imp_TlsAlloc ...):
// the calls of the DLL's own code go through the wrappers below, which note the indexes the DLL
// holds; the system's functions stay ordinary imports, resolved by the loader.
//
// The indexes are given back at the very end of an unload by FreeLibrary (lpReserved NULL), once
// both of the DLL's detach paths have finished: its entry point (the runtime's start-up routine
// with DllMain and the static destructors, which may still use the thread library: a mutex wait,
// std::this_thread, a once flag) and its TLS callbacks (this object's runs after the thread
// library's). Wine runs the callbacks first; whichever path ends last gives back, so the order
// does not matter. Nothing of the DLL runs after that, and no index is given back while it may
// still be used: a DLL with thread_local destructors still to run on some thread is not unloaded
// until they ran (the C++ runtime holds a reference to it for them), and a thread still inside
// the DLL when it is unmapped would fault whatever became of the index. At process exit
// (lpReserved not NULL) nothing is given back: the process ends, and its other threads may still
// be running while the modules are detached.
#include <windows.h>

namespace {

using TlsAllocFn = DWORD(WINAPI*)();
using TlsFreeFn = BOOL(WINAPI*)(DWORD);

// The indexes the DLL holds. Its runtime takes one (the thread library's); an index beyond the
// table is handed out all the same and merely stays with the process, as before.
constexpr unsigned kMaxHeld = 8;
SRWLOCK g_lock = SRWLOCK_INIT;  // constant initialisation: the first TlsAlloc may precede any constructor
DWORD g_held[kMaxHeld];
unsigned g_heldCount = 0;

// The detach paths of the current unload that have finished (both run in the unloading thread,
// under the loader's lock).
int g_detachPathsDone = 0;

}  // namespace

// The system's functions: the import slots the wrapped names stand for.
#ifdef _WIN64
#define KV_TLS_SLOT(prefix, name, bytes) prefix "__imp_" #name
#else
// A 32-bit symbol carries the leading underscore before the wrap prefix ("___wrap__imp__NAME@BYTES").
#define KV_TLS_SLOT(prefix, name, bytes) "_" prefix "_imp__" #name "@" #bytes
#endif
extern "C" TlsAllocFn kv_system_tls_alloc __asm__(KV_TLS_SLOT("__real_", TlsAlloc, 0));
extern "C" TlsFreeFn kv_system_tls_free __asm__(KV_TLS_SLOT("__real_", TlsFree, 4));

namespace {

DWORD WINAPI HeldTlsAlloc()
{
    const DWORD index = kv_system_tls_alloc();
    if (index != TLS_OUT_OF_INDEXES) {
        AcquireSRWLockExclusive(&g_lock);
        if (g_heldCount < kMaxHeld) g_held[g_heldCount++] = index;
        ReleaseSRWLockExclusive(&g_lock);
    }
    return index;
}

BOOL WINAPI HeldTlsFree(DWORD index)
{
    AcquireSRWLockExclusive(&g_lock);
    for (unsigned i = 0; i < g_heldCount; ++i) {
        if (g_held[i] == index) {
            g_held[i] = g_held[--g_heldCount];
            break;
        }
    }
    ReleaseSRWLockExclusive(&g_lock);
    return kv_system_tls_free(index);
}

void GiveBackHeldIndexes()
{
    AcquireSRWLockExclusive(&g_lock);
    for (unsigned i = 0; i < g_heldCount; ++i) kv_system_tls_free(g_held[i]);
    g_heldCount = 0;
    ReleaseSRWLockExclusive(&g_lock);
}

void DetachPathDone(DWORD reason, LPVOID reserved)
{
    if (reason != DLL_PROCESS_DETACH || reserved != nullptr) return;
    if (++g_detachPathsDone < 2) return;
    g_detachPathsDone = 0;
    GiveBackHeldIndexes();
}

void NTAPI LastTlsCallback(PVOID, DWORD reason, PVOID reserved) { DetachPathDone(reason, reserved); }

}  // namespace

// The wrapped slots the DLL's calls read (constant initialisation, as an import slot is).
extern "C" TlsAllocFn kv_held_tls_alloc __asm__(KV_TLS_SLOT("__wrap_", TlsAlloc, 0));
extern "C" TlsFreeFn kv_held_tls_free __asm__(KV_TLS_SLOT("__wrap_", TlsFree, 4));
TlsAllocFn kv_held_tls_alloc = &HeldTlsAlloc;
TlsFreeFn kv_held_tls_free = &HeldTlsFree;

// The last of the DLL's TLS callbacks: the table runs in the order of the sections' names, from
// .CRT$XLA to the terminator in .CRT$XLZ; the thread library's is in .CRT$XLF.
extern "C" PIMAGE_TLS_CALLBACK kv_module_tls_last_callback;
PIMAGE_TLS_CALLBACK kv_module_tls_last_callback __attribute__((section(".CRT$XLY"), used)) = &LastTlsCallback;

// The DLL's entry point (-Wl,-e): the runtime's start-up routine, then this object's detach path.
extern "C" BOOL WINAPI DllMainCRTStartup(HANDLE module, DWORD reason, LPVOID reserved);
extern "C" BOOL WINAPI KvModuleEntry(HANDLE module, DWORD reason, LPVOID reserved)
{
    const BOOL result = DllMainCRTStartup(module, reason, reserved);
    DetachPathDone(reason, reserved);
    return result;
}
