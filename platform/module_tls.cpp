// Linked into every DLL of the suite (kv_dll): the module gives back, when it is unloaded, the
// TLS indexes its own code took and still holds.
//
// The static runtime's thread library takes one TLS index the first time a thread of the module
// needs its thread record (std::call_once, a thread_local, std::thread, a condition wait) and
// never frees it. Each load of such a module (a configuration module loaded and unloaded for
// every printing-preferences call of an application) cost the process one of its 1088 indexes,
// and the first thread record after the last one ended the process (abort, exit code 3).
//
// The module's calls of TlsAlloc and TlsFree reach the system through import slots; this object
// defines those two slots itself, so the linker takes them from here before it searches the
// system's import library, and every index the module takes is noted. The last static
// destructor of the module (this object's, constructed first) frees the indexes still held.
#include <windows.h>

namespace {

using TlsAllocFn = DWORD(WINAPI*)();
using TlsFreeFn = BOOL(WINAPI*)(DWORD);

constexpr unsigned kMaxHeld = 16;  // the runtime takes one; the module's own code none
SRWLOCK g_lock = SRWLOCK_INIT;
DWORD g_held[kMaxHeld];
unsigned g_count = 0;

// The system's functions, looked up at each call: no static initialisation (its guard takes the
// thread library's lock, whose thread record may be what asks for an index).
FARPROC System(const char* name) { return GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name); }

DWORD WINAPI ModuleTlsAlloc()
{
    const auto alloc = reinterpret_cast<TlsAllocFn>(System("TlsAlloc"));
    const DWORD index = alloc ? alloc() : TLS_OUT_OF_INDEXES;
    if (index != TLS_OUT_OF_INDEXES) {
        AcquireSRWLockExclusive(&g_lock);
        if (g_count < kMaxHeld) g_held[g_count++] = index;
        ReleaseSRWLockExclusive(&g_lock);
    }
    return index;
}

BOOL WINAPI ModuleTlsFree(DWORD index)
{
    AcquireSRWLockExclusive(&g_lock);
    for (unsigned i = 0; i < g_count; ++i) {
        if (g_held[i] == index) {
            g_held[i] = g_held[--g_count];
            break;
        }
    }
    ReleaseSRWLockExclusive(&g_lock);
    const auto release = reinterpret_cast<TlsFreeFn>(System("TlsFree"));
    return release ? release(index) : FALSE;
}

struct GiveBackAtUnload {
    ~GiveBackAtUnload()
    {
        const auto release = reinterpret_cast<TlsFreeFn>(System("TlsFree"));
        AcquireSRWLockExclusive(&g_lock);
        for (unsigned i = 0; i < g_count && release; ++i) release(g_held[i]);
        g_count = 0;
        ReleaseSRWLockExclusive(&g_lock);
    }
};
// Constructed before the module's other static objects, so destroyed after them.
GiveBackAtUnload g_giveBack __attribute__((init_priority(101)));

}  // namespace

// The import slots (x86 names carry the stdcall decoration).
#if defined(_WIN64)
extern "C" TlsAllocFn kv_module_tls_alloc_slot __asm__("__imp_TlsAlloc");
extern "C" TlsFreeFn kv_module_tls_free_slot __asm__("__imp_TlsFree");
#else
extern "C" TlsAllocFn kv_module_tls_alloc_slot __asm__("__imp__TlsAlloc@0");
extern "C" TlsFreeFn kv_module_tls_free_slot __asm__("__imp__TlsFree@4");
#endif
TlsAllocFn kv_module_tls_alloc_slot = &ModuleTlsAlloc;
TlsFreeFn kv_module_tls_free_slot = &ModuleTlsFree;
