// Ashgrove.dll loaded by name as a client loads it: every export binds (the type-encoded one
// under its constant), the API layer's refusals before any printer is reached, the version,
// the instance mutex, the calling convention, and unloading.
#include "station/sdk/AshgroveApi.h"
#include "station/sdk/dll/AshgroveApp.h"
#include "station/stationutil/ZULFirmUpdate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Loads Ashgrove.dll by name and calls it through GetProcAddress pointers, as a client without an
// import library does. The fixture takes a reference to the library for a test and gives it back
// afterwards, and its Bind template turns an export name into a typed pointer that is good while
// that reference is held. The tests go from the export names to calls that need no printer, then
// to the answer -1 for bad arguments and unknown handles, then to the stack pointer after a
// thousand calls. The unload test stands outside the fixture because it must own the reference
// whose release unmaps the library.
const char* const kExports[] = {
    "QRM_InitInstance",      "QRM_ExitInstance",        "QRM_OpenPrinter",          "QRM_OpenPrinterEx",
    "QRM_ClosePrinter",      "QRM_EnumRegisteredPrinters", "QRM_GetSDKVersion",     "QRM_GetPrinterStatus",
    "QRM_GetPrinterInformation", "QRM_SetPrinterInformation", "QRM_PreparePrint",   "QRM_ResetEvent",
    "QRM_ResetEventEx",      "QRM_PerformMaintenance",  "QRM_InitializePrinter",    "QRM_BeginJob",
    "QRM_PrintRequest",      "QRM_EndJob",              "QRM_CancelJob",            "QRM_GetPrintingInformation",
    "QRM_Lock",              "QRM_Unlock",              "QRM_CheckLock",
};

class AshgroveDll : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_module = LoadLibraryW(L"Ashgrove.dll");
        // A fatal failure here makes gtest skip the test body, so no test binds through a null
        // module. TearDown still runs, which is why it checks the pointer before freeing.
        ASSERT_NE(m_module, nullptr) << GetLastError();
    }
    void TearDown() override
    {
        if (m_module) FreeLibrary(m_module);
    }
    template <class F>
    F Bind(const char* name)
    {
        // The step through void* avoids a direct cast between unrelated function types, which
        // compilers warn about. Nothing checks F against the real function, so the caller must
        // give the exact signature and convention. An unexported name gives null.
        return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m_module, name)));
    }
    HMODULE m_module = nullptr;
};

// Stack-pointer check for x86: a cdecl function called through a pointer 1000 times leaves
// the stack where it was (a stdcall mismatch would move it by the arguments each time).
template <class F, class... A>
bool StackUnchanged(F f, A... args)
{
#if defined(__i386__)
    void* before = nullptr;
    void* after = nullptr;
    // The volatile keeps the compiler from dropping a read or using one result for both. A
    // mismatch adds up over the loop: two 4-byte arguments popped twice would move the pointer 8
    // bytes a call, 8000 bytes in all.
    asm volatile("movl %%esp, %0" : "=r"(before));
    for (int i = 0; i < 1000; ++i) f(args...);
    asm volatile("movl %%esp, %0" : "=r"(after));
    return before == after;
#else
    // Without __i386__ the answer is true whatever happens, but the calls are still made, so a
    // crash on repeated use would show.
    for (int i = 0; i < 1000; ++i) f(args...);
    return true;
#endif
}

}  // namespace

TEST_F(AshgroveDll, EveryExportBindsTheTypeEncodedOneUnderItsConstantOnly)
{
    // A non-fatal check, so one run names all the missing exports instead of stopping at the
    // first.
    for (const char* name : kExports) EXPECT_NE(GetProcAddress(m_module, name), nullptr) << name;
    EXPECT_NE(GetProcAddress(m_module, QRM_CANCEL_PREPARE_PRINT_EXPORT), nullptr);
    EXPECT_EQ(GetProcAddress(m_module, "QRM_CancelPreparePrint"), nullptr) << "no plain name for it";
    // The other build's decoration is not there either.
#ifdef _WIN64
    EXPECT_EQ(GetProcAddress(m_module, "?QRM_CancelPreparePrint@@YAHQAX@Z"), nullptr);
#else
    // The decorations differ in one letter: the E in QEAX marks a 64-bit pointer. A 32-bit library
    // must therefore not offer the QEAX form, nor a 64-bit one the QAX form.
    EXPECT_EQ(GetProcAddress(m_module, "?QRM_CancelPreparePrint@@YAHQEAX@Z"), nullptr);
#endif
}

TEST_F(AshgroveDll, TheFirmwareUpdateUnitBindsTheLibrary)
{
    // Zeroed first, so that no leftover value can pass for a bound function.
    ZULFirmUpdateSdk bound{};
    EXPECT_TRUE(ZULBindFirmUpdateSdk(m_module, bound));
}

TEST_F(AshgroveDll, VersionAndInstanceCallsNeedNoPrinter)
{
    auto version = Bind<int(__cdecl*)(wchar_t*)>("QRM_GetSDKVersion");
    wchar_t text[16];
    // The fill makes the library write its own terminator: in a zeroed buffer a missing one would
    // go unnoticed. The text has 10 characters, so with the terminator it takes 11 of the 16
    // places.
    std::memset(text, 0xCC, sizeof(text));
    EXPECT_EQ(version(nullptr), -1);
    // Fatal, because the next line reads the buffer as a terminated string.
    ASSERT_EQ(version(text), 0);
    EXPECT_EQ(std::wstring(text), L"4.3.0.4350");
    auto init = Bind<int(__cdecl*)(void)>("QRM_InitInstance");
    auto exit = Bind<int(__cdecl*)(void)>("QRM_ExitInstance");
    // A second init before any exit is accepted, and so is the matching second exit. The mutex is
    // looked up after both exits, so its life does not follow these pairs.
    EXPECT_EQ(init(), 0);
    EXPECT_EQ(init(), 0);
    EXPECT_EQ(exit(), 0);
    EXPECT_EQ(exit(), 0);
    // The instance mutex marks the loaded library.
    HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, ASHGROVE_INSTANCE_MUTEX);
    EXPECT_NE(mutex, nullptr);
    // An open handle keeps a named mutex alive, so leaving it open would let the name outlast the
    // library in this process.
    if (mutex) CloseHandle(mutex);
}

TEST_F(AshgroveDll, RefusalsBeforeAnyPrinterIsReached)
{
    auto status = Bind<int(__cdecl*)(void*, int32_t*)>("QRM_GetPrinterStatus");
    auto getInfo = Bind<int(__cdecl*)(void*, int32_t, void*)>("QRM_GetPrinterInformation");
    auto setInfo = Bind<int(__cdecl*)(void*, int32_t, void*)>("QRM_SetPrinterInformation");
    auto maintain = Bind<int(__cdecl*)(void*, int32_t, void*, void*)>("QRM_PerformMaintenance");
    auto endJob = Bind<int(__cdecl*)(void*, uint32_t)>("QRM_EndJob");
    auto cancelJob = Bind<int(__cdecl*)(void*, uint32_t)>("QRM_CancelJob");
    auto printRequest = Bind<int(__cdecl*)(void*, uint32_t, uint32_t, const void*, const RECT*, uint32_t, uint32_t*,
                                           DEVMODEW*, uint8_t, QRMOptionalDrawCallback, void*)>("QRM_PrintRequest");
    auto printingInfo = Bind<int(__cdecl*)(void*, QRMPrintingInformation*)>("QRM_GetPrintingInformation");
    auto checkLock = Bind<int(__cdecl*)(void*, uint32_t, int32_t*)>("QRM_CheckLock");
    auto lock = Bind<int(__cdecl*)(void*, uint32_t)>("QRM_Lock");
    auto close = Bind<int(__cdecl*)(void*)>("QRM_ClosePrinter");
    auto enumerate = Bind<int(__cdecl*)(QRMRegisteredPrinter*, uint32_t, uint32_t*)>("QRM_EnumRegisteredPrinters");
    auto cancelPrepare = Bind<PFN_QRM_CancelPreparePrint>(QRM_CANCEL_PREPARE_PRINT_EXPORT);
    // Handles are numbers carried in a pointer type, not addresses. No printer is opened in this
    // test, so 1 belongs to nobody, and the library has to look it up rather than dereference it.
    void* const none = reinterpret_cast<void*>(static_cast<uintptr_t>(1));  // never issued
    // A marker value. Several rows pass this variable's address, and the check after the loop
    // finds it changed if one of them wrote to it.
    int32_t state = 77;
    // Serves as the record of the information and maintenance calls and as the non-null image of
    // the copy-count rows, so those rows are not refused for a null pointer.
    uint8_t record[1024] = {};
    uint32_t id = 0;
    QRMPrintingInformation info{};
    struct Row {
        const char* what;
        int result;
    };
    // The calls run here, in row order, while the array is being filled; the loop below just
    // compares the stored results. The answer is -1 whichever check refuses first. In the bypass
    // row the flag is 1, so kind 7 and the null image are let through and the unknown handle is
    // what remains to refuse.
    const Row rows[] = {
        {"status with handle 0", status(nullptr, &state)},
        {"status with a handle never issued", status(none, &state)},
        {"status with a null state", status(none, nullptr)},
        {"information id 8 (write only)", getInfo(none, 8, record)},
        {"information id 0 written", setInfo(none, 0, record)},
        {"information with a null record", getInfo(none, 1, nullptr)},
        {"maintenance id 7", maintain(none, 7, record, record)},
        {"maintenance id 99", maintain(none, 99, record, record)},
        {"cleaning without its parameter", maintain(none, 0, nullptr, record)},
        {"diagnosis cleaning without its result target", maintain(none, 2, record, nullptr)},
        {"end of job 0", endJob(none, 0)},
        {"cancel of job 0", cancelJob(none, 0)},
        {"page of job 0", printRequest(none, 0, 0, L"x", nullptr, 1, &id, nullptr, 0, nullptr, nullptr)},
        {"image kind 2", printRequest(none, 1, 2, L"x", nullptr, 1, &id, nullptr, 0, nullptr, nullptr)},
        {"a null image", printRequest(none, 1, 0, nullptr, nullptr, 1, &id, nullptr, 0, nullptr, nullptr)},
        {"a missing file", printRequest(none, 1, 0, L"Z:\\no\\such\\file.bmp", nullptr, 1, &id, nullptr, 0, nullptr, nullptr)},
        {"0 copies", printRequest(none, 1, 1, record, nullptr, 0, &id, nullptr, 0, nullptr, nullptr)},
        {"1000 copies", printRequest(none, 1, 1, record, nullptr, 1000, &id, nullptr, 0, nullptr, nullptr)},
        {"a null print id", printRequest(none, 1, 1, record, nullptr, 1, nullptr, nullptr, 0, nullptr, nullptr)},
        {"999 copies with the image checks bypassed, unknown handle",
         printRequest(none, 1, 7, nullptr, nullptr, 999, &id, nullptr, 1, nullptr, nullptr)},
        {"printing information with a null record", printingInfo(none, nullptr)},
        {"printing information of an unknown handle", printingInfo(none, &info)},
        {"check lock of an unknown handle", checkLock(none, 4, &state)},
        {"lock of an unknown handle", lock(none, 1)},
        {"close of an unknown handle", close(none)},
        {"enumeration without the size", enumerate(nullptr, 0, nullptr)},
        {"cancel prepare of an unknown handle", cancelPrepare(none)},
    };
    // Non-fatal, so all wrong rows are reported, each by its description.
    for (const Row& row : rows) EXPECT_EQ(row.result, -1) << row.what;
    EXPECT_EQ(state, 77) << "no state written on a refusal";
}

TEST_F(AshgroveDll, EveryExportLeavesTheStackWhereItWas)
{
    // Bound with the public header's own declarations, each called 1000 times with arguments
    // it refuses (or, for the instance calls, in pairs).
#define KV_BIND(name) const auto name = Bind<decltype(&::name)>(#name)
    // In the macro the new variable hides the header's function of the same name, so the calls
    // below go through GetProcAddress. The :: is needed because a variable is already in scope in
    // its own initializer. decltype does not evaluate its operand, so the function is not
    // referenced at link time.
    KV_BIND(QRM_InitInstance);
    KV_BIND(QRM_ExitInstance);
    KV_BIND(QRM_OpenPrinter);
    KV_BIND(QRM_OpenPrinterEx);
    KV_BIND(QRM_ClosePrinter);
    KV_BIND(QRM_EnumRegisteredPrinters);
    KV_BIND(QRM_GetSDKVersion);
    KV_BIND(QRM_GetPrinterStatus);
    KV_BIND(QRM_GetPrinterInformation);
    KV_BIND(QRM_SetPrinterInformation);
    KV_BIND(QRM_PreparePrint);
    KV_BIND(QRM_ResetEvent);
    KV_BIND(QRM_ResetEventEx);
    KV_BIND(QRM_PerformMaintenance);
    KV_BIND(QRM_InitializePrinter);
    KV_BIND(QRM_BeginJob);
    KV_BIND(QRM_PrintRequest);
    KV_BIND(QRM_EndJob);
    KV_BIND(QRM_CancelJob);
    KV_BIND(QRM_GetPrintingInformation);
    KV_BIND(QRM_Lock);
    KV_BIND(QRM_Unlock);
    KV_BIND(QRM_CheckLock);
#undef KV_BIND
    // The macro cannot bind this one: it would look up the plain C name, which is not exported.
    const auto cancelPrepare = Bind<PFN_QRM_CancelPreparePrint>(QRM_CANCEL_PREPARE_PRINT_EXPORT);
    void* const none = reinterpret_cast<void*>(static_cast<uintptr_t>(7));  // never issued
    void* handle = nullptr;
    wchar_t text[16];
    int32_t state = 0;
    uint32_t id = 0;
    uint8_t record[128] = {};
    QRMPrintingInformation info{};
    // The thousand inits here are balanced by the thousand exits on the next line, so the two
    // loops must keep the same count and this order.
    EXPECT_TRUE(StackUnchanged(QRM_InitInstance)) << "QRM_InitInstance";
    EXPECT_TRUE(StackUnchanged(QRM_ExitInstance)) << "QRM_ExitInstance";
    // The casts give the template the parameter types themselves; a bare nullptr would be deduced
    // as nullptr_t.
    EXPECT_TRUE(StackUnchanged(QRM_OpenPrinter, static_cast<const wchar_t*>(nullptr), &handle,
                               static_cast<QRMEventCallback>(nullptr), static_cast<QRMFinishPrintCallback>(nullptr),
                               static_cast<QRMFinishMaintenanceCallback>(nullptr),
                               static_cast<QRMFinishInitializeCallback>(nullptr)))
        << "QRM_OpenPrinter";
    // Eight arguments take 32 bytes of stack on x86, so a mismatch here would move the pointer by
    // 32000 bytes over the loop.
    EXPECT_TRUE(StackUnchanged(QRM_OpenPrinterEx, static_cast<const wchar_t*>(nullptr), &handle,
                               static_cast<QRMEventCallback>(nullptr), static_cast<QRMFinishPrintCallback>(nullptr),
                               static_cast<QRMFinishMaintenanceCallback>(nullptr),
                               static_cast<QRMFinishInitializeCallback>(nullptr),
                               static_cast<QRMChangeStateCallback2>(nullptr), 3u))
        << "QRM_OpenPrinterEx";
    EXPECT_TRUE(StackUnchanged(QRM_ClosePrinter, none)) << "QRM_ClosePrinter";
    EXPECT_TRUE(StackUnchanged(QRM_EnumRegisteredPrinters, static_cast<QRMRegisteredPrinter*>(nullptr), 0u,
                               static_cast<uint32_t*>(nullptr)))
        << "QRM_EnumRegisteredPrinters";
    // Unlike the calls on unknown handles around it, this one succeeds and rewrites the buffer on
    // each pass.
    EXPECT_TRUE(StackUnchanged(QRM_GetSDKVersion, text)) << "QRM_GetSDKVersion";
    EXPECT_TRUE(StackUnchanged(QRM_GetPrinterStatus, none, &state)) << "QRM_GetPrinterStatus";
    EXPECT_TRUE(StackUnchanged(QRM_GetPrinterInformation, none, int32_t{8}, static_cast<void*>(record)))
        << "QRM_GetPrinterInformation";
    EXPECT_TRUE(StackUnchanged(QRM_SetPrinterInformation, none, int32_t{0}, static_cast<void*>(record)))
        << "QRM_SetPrinterInformation";
    EXPECT_TRUE(StackUnchanged(QRM_PreparePrint, none)) << "QRM_PreparePrint";
    EXPECT_TRUE(StackUnchanged(cancelPrepare, none)) << "QRM_CancelPreparePrint";
    EXPECT_TRUE(StackUnchanged(QRM_ResetEvent, none, int32_t{0})) << "QRM_ResetEvent";
    EXPECT_TRUE(StackUnchanged(QRM_ResetEventEx, none, int32_t{0}, int32_t{0})) << "QRM_ResetEventEx";
    EXPECT_TRUE(StackUnchanged(QRM_PerformMaintenance, none, int32_t{7}, static_cast<void*>(record),
                               static_cast<void*>(record)))
        << "QRM_PerformMaintenance";
    // A 16-bit argument still takes a full 4-byte stack slot on x86, so narrow parameters count
    // like the others.
    EXPECT_TRUE(StackUnchanged(QRM_InitializePrinter, none, uint16_t{0})) << "QRM_InitializePrinter";
    EXPECT_TRUE(StackUnchanged(QRM_BeginJob, none, static_cast<DEVMODEW*>(nullptr), &id,
                               static_cast<QRMPrintCompletionCallback>(nullptr), static_cast<HDC>(nullptr),
                               static_cast<QRMPrintSettingEX*>(nullptr)))
        << "QRM_BeginJob";
    // The longest argument list here: eleven slots, 44 bytes a call on x86. Job 0 and the null
    // image are both grounds for refusal.
    EXPECT_TRUE(StackUnchanged(QRM_PrintRequest, none, 0u, 0u, static_cast<const void*>(nullptr),
                               static_cast<const RECT*>(nullptr), 1u, &id, static_cast<DEVMODEW*>(nullptr), uint8_t{0},
                               static_cast<QRMOptionalDrawCallback>(nullptr), static_cast<void*>(nullptr)))
        << "QRM_PrintRequest";
    EXPECT_TRUE(StackUnchanged(QRM_EndJob, none, 0u)) << "QRM_EndJob";
    EXPECT_TRUE(StackUnchanged(QRM_CancelJob, none, 0u)) << "QRM_CancelJob";
    EXPECT_TRUE(StackUnchanged(QRM_GetPrintingInformation, none, &info)) << "QRM_GetPrintingInformation";
    EXPECT_TRUE(StackUnchanged(QRM_Lock, none, 1u)) << "QRM_Lock";
    EXPECT_TRUE(StackUnchanged(QRM_Unlock, none, 1u)) << "QRM_Unlock";
    EXPECT_TRUE(StackUnchanged(QRM_CheckLock, none, 4u, &state)) << "QRM_CheckLock";
}

TEST(AshgroveUnload, TheLibraryUnloadsWhenNoPrinterIsOpen)
{
    // Relies on nothing else in the process holding the library, so a fixture test that kept its
    // reference would make the last check fail.
    HMODULE module = LoadLibraryW(L"Ashgrove.dll");
    ASSERT_NE(module, nullptr);
    auto version = reinterpret_cast<int(__cdecl*)(wchar_t*)>(reinterpret_cast<void*>(GetProcAddress(module, "QRM_GetSDKVersion")));
    wchar_t text[16];
    ASSERT_EQ(version(text), 0);
    EXPECT_TRUE(FreeLibrary(module));
    // FreeLibrary's success says just that a reference was dropped; this shows that the library is
    // unmapped. GetModuleHandleW adds no reference, so asking does not keep it loaded. The version
    // pointer must not be called from here on.
    EXPECT_EQ(GetModuleHandleW(L"Ashgrove.dll"), nullptr) << "unloaded after the last reference";
}
