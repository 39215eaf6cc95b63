#include "platform/spooler_library.h"

#include <winspool.h>

namespace kv::platform {
namespace {
SystemLibrary g_spooler{L"winspool.drv"};
}  // namespace

SystemLibrary& SpoolerLibrary() { return g_spooler; }

}  // namespace kv::platform

// The import slots: the symbols a call through the system's declarations (dllimport) reads
// its target from, as the system's import library names them ("__imp_NAME", in a 32-bit
// process "__imp__NAME@BYTES"). Each holds the function's bound form from the start (constant
// initialisation: a static constructor of any module may call the spooler). Beside each, the
// function's own symbol, which the compiler refers to where it takes the function's address
// for a constant (a table of functions): a jump through the slot, as in the system's import
// library.
#ifdef _WIN64
#define KV_IMPORT_SYMBOL(name, bytes) #name
#define KV_IMPORT_SLOT_NAME(name, bytes) "__imp_" #name
#define KV_IMPORT_JUMP(name, bytes) "jmp *" KV_IMPORT_SLOT_NAME(name, bytes) "(%rip)"
#else
#define KV_IMPORT_SYMBOL(name, bytes) "_" #name "@" #bytes
#define KV_IMPORT_SLOT_NAME(name, bytes) "__imp__" #name "@" #bytes
#define KV_IMPORT_JUMP(name, bytes) "jmp *" KV_IMPORT_SLOT_NAME(name, bytes)
#endif

// name: the export; bytes: its arguments' size on a 32-bit stack (checked against the
// declaration); failure: how the function reports failure (BindFailure).
#define KV_SPOOLER_FUNCTION(name, bytes, failure)                                                           \
    namespace kv::platform::spooler_slots {                                                                 \
    constexpr char k_##name[] = #name;                                                                      \
    using name##_t = decltype(&::name);                                                                     \
    static_assert(sizeof(void*) == 8 || StackBytes<name##_t>::value == (bytes), #name ": stack bytes");     \
    }                                                                                                       \
    extern "C" kv::platform::spooler_slots::name##_t kv_spooler_slot_##name __asm__(KV_IMPORT_SLOT_NAME(name, bytes)); \
    kv::platform::spooler_slots::name##_t kv_spooler_slot_##name =                                          \
        &kv::platform::BoundFunction<kv::platform::spooler_slots::name##_t, kv::platform::g_spooler,        \
                                     kv::platform::spooler_slots::k_##name,                                 \
                                     kv::platform::BindFailure::failure>::Call;                             \
    extern "C" __attribute__((naked)) void kv_spooler_jump_##name() __asm__(KV_IMPORT_SYMBOL(name, bytes));  \
    extern "C" __attribute__((naked)) void kv_spooler_jump_##name() { __asm__(KV_IMPORT_JUMP(name, bytes)); }

// Queues, jobs and documents.
KV_SPOOLER_FUNCTION(OpenPrinterW, 12, Zero)
KV_SPOOLER_FUNCTION(ClosePrinter, 4, Zero)
KV_SPOOLER_FUNCTION(AddPrinterW, 12, Zero)
KV_SPOOLER_FUNCTION(DeletePrinter, 4, Zero)
KV_SPOOLER_FUNCTION(GetPrinterW, 20, Zero)
KV_SPOOLER_FUNCTION(SetPrinterW, 16, Zero)
KV_SPOOLER_FUNCTION(EnumPrintersW, 28, Zero)
KV_SPOOLER_FUNCTION(GetDefaultPrinterW, 8, Zero)
KV_SPOOLER_FUNCTION(SetDefaultPrinterW, 4, Zero)
KV_SPOOLER_FUNCTION(StartDocPrinterW, 12, Zero)
KV_SPOOLER_FUNCTION(StartPagePrinter, 4, Zero)
KV_SPOOLER_FUNCTION(WritePrinter, 16, Zero)
KV_SPOOLER_FUNCTION(EndPagePrinter, 4, Zero)
KV_SPOOLER_FUNCTION(EndDocPrinter, 4, Zero)
KV_SPOOLER_FUNCTION(GetJobW, 24, Zero)
KV_SPOOLER_FUNCTION(SetJobW, 20, Zero)
KV_SPOOLER_FUNCTION(EnumJobsW, 32, Zero)
KV_SPOOLER_FUNCTION(DocumentPropertiesW, 24, MinusOne)

// Printer data (these return Win32 error codes).
KV_SPOOLER_FUNCTION(GetPrinterDataW, 24, ErrorCode)
KV_SPOOLER_FUNCTION(SetPrinterDataW, 20, ErrorCode)
KV_SPOOLER_FUNCTION(GetPrinterDataExW, 28, ErrorCode)
KV_SPOOLER_FUNCTION(SetPrinterDataExW, 24, ErrorCode)
KV_SPOOLER_FUNCTION(EnumPrinterDataExW, 24, ErrorCode)

// Change notifications (FindFirstPrinterChangeNotification fails with INVALID_HANDLE_VALUE).
KV_SPOOLER_FUNCTION(FindFirstPrinterChangeNotification, 16, MinusOne)
KV_SPOOLER_FUNCTION(FindNextPrinterChangeNotification, 16, Zero)
KV_SPOOLER_FUNCTION(FindClosePrinterChangeNotification, 4, Zero)
KV_SPOOLER_FUNCTION(FreePrinterNotifyInfo, 4, Zero)

// Drivers, ports and the port monitor.
KV_SPOOLER_FUNCTION(GetPrinterDriverW, 24, Zero)
KV_SPOOLER_FUNCTION(GetPrinterDriverDirectoryW, 24, Zero)
KV_SPOOLER_FUNCTION(EnumPrinterDriversW, 28, Zero)
KV_SPOOLER_FUNCTION(AddPrinterDriverExW, 16, Zero)
KV_SPOOLER_FUNCTION(DeletePrinterDriverW, 12, Zero)
KV_SPOOLER_FUNCTION(EnumPortsW, 24, Zero)
KV_SPOOLER_FUNCTION(EnumPortsA, 24, Zero)
KV_SPOOLER_FUNCTION(XcvDataW, 32, Zero)
