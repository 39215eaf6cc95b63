// Ashgrove.dll by name over the emulated platform, with what an installer leaves in the
// prefix's folders (module list, registered-printer database) and a queue installed with the
// KV470 driver and its settings module, which the emulator takes over: enumeration, handles,
// lock calls, the instance mutex after an open with flag 4, unloading with a printer open, and a
// page printed over the driver's settings module.
#include "layers/platformemu/platformemu_control.h"
#include "layers/printer/emu_memory.h"
#include "layers/printer/emu_queue.h"
#include "layers/printer/firmware/firmware_image.h"
#include "layers/printer/kv470emu_control.h"
#include "station/machinecontrol/requests/HIDInfo.h"
#include "station/sdk/AshgroveApi.h"
#include "platform/handles.h"
#include "station/sdk/tests/driver_queue.h"
#include "station/sdk/tests/holder_program.h"
#include "station/sdk/dll/AshgroveApp.h"
#include "station/sdk/QRMYotAccessor.h"
#include "driver/ui/api/QRMYotApi.h"
#include "station/sdk/QRMRequestStatus.h"

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <shlobj.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Drives Ashgrove.dll by name against an emulated KV470, from the installer's files to the pixels
// of a printed page. The suite installs the driver's queue and hands it to the emulator once;
// before a test, the platform and the printer's state are reset, the printer is plugged in and the
// library is loaded. Tests that wait for printer work advance a stepped clock, let the platform go
// idle and then look at what the callbacks stored. The stored lists are shared with the library's
// threads through one mutex. Handles are closed before the library is released, except where its
// lifetime is the subject.
std::wstring Folder(int csidl)
{
    // Zeroed, so the result is an empty string if the call writes nothing.
    wchar_t path[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, csidl, nullptr, 0, path);
    return path;
}

void Write(const std::wstring& path, const std::string& text)
{
    // Missing parent folders are created and existing ones are no error. The stream is a
    // temporary, so the file is flushed and closed when the statement ends, before the library can
    // read it. An existing file is replaced. Binary mode keeps the \r\n in the text as given; text
    // mode would turn it into \r\r\n.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(std::filesystem::path(path), std::ios::binary) << text;
}

// Cuts each wide character down to one byte, which is right for ASCII only. Queue names go through
// here to the emulator's functions, so they must stay within ASCII.
std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

// Does not own the module: there is no destructor, and the fixture frees it. That lets a test hand
// the reference on by clearing the field.
struct Sdk {
    HMODULE module = nullptr;
    template <class F>
    F Bind(const char* name) const
    {
        return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    }
};

class AshgrovePrinter : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The KV470 driver's queue, taken over by the emulator (it keeps the driver and its
        // settings module and gets the emulator's library).
        s_driver = std::make_unique<sdktest::Kv470DriverQueue>();
        // A fatal failure leaves this function early with s_queue still null; SetUp checks for
        // that before it uses the queue.
        ASSERT_TRUE(s_driver->Ok()) << s_driver->Error();
        s_queue = std::make_unique<kv470emu::EmuQueue>(s_driver->QueueName(), kv470emu::EmuQueue::kDefaultLibrary,
                                                       s_driver->DriverName());
        ASSERT_TRUE(s_queue->Ok()) << Narrow(s_queue->Error());
        // What the installer leaves: the module list and the registered-printer database.
        const std::wstring suite = Folder(CSIDL_PROGRAM_FILESX86) + L"\\Quintara\\KV470\\";
        const std::wstring data = Folder(CSIDL_COMMON_APPDATA) + L"\\Quintara\\KV470\\maintenance\\";
        std::ifstream modules(std::string(KV_SDK_FIXTURES_NATIVE) + "/ZULModules.xml", std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration. A missing file gives an empty text, which the next check catches.
        std::string text((std::istreambuf_iterator<char>(modules)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(text.empty());
        Write(suite + L"ZULModules.xml", text);
        // The firmware file of the module list (data id 1009), an image of our layout.
        const auto image = kv470emu::firmware::MakeImage("KV10.01");
        // The file carries version KV10.01, while the information test reads KV10.00 from the
        // emulated printer, so the two can be told apart.
        Write(Folder(CSIDL_COMMON_APPDATA) + L"\\Quintara\\KV470\\firmware\\KV470FW.bin",
              std::string(image.begin(), image.end()));
        s_database = data + L"ZUL_PrinterIdInfo.dat";
        // Three values here must agree with others: SerialNo is the suffix of the settings file
        // written next, USBID is the identifier SetUp plugs the printer in with, and QueueName is
        // the emulator's queue. One entry and count=1 are also why the enumeration test expects
        // the size of exactly one record.
        Write(s_database, "[base]\r\nversion=2\r\ncount=1\r\n[printer0]\r\nSerialNo=SNA1\r\nUSBID=KV47000001SERIAL01\r\n"
                          "QueueName=" + Narrow(s_queue->Name()) + "\r\n");
        Write(data + L"ZUL_PrinterIdInfo_SNA1.dat", "[setting]\r\nPaperType=1\r\nPaperWidth=1800\r\nPaperRemain=100\r\n"
                                                    "PaperMaxLen=0\r\nBuzzer=1\r\nPowerSave=0\r\nLastNotification=0\r\n");
    }
    static void TearDownTestSuite()
    {
        DeleteFileW(s_database.c_str());
        // The emulator's queue goes before the driver's install deletes the queue and the driver.
        s_queue.reset();
        s_driver.reset();
    }
    void SetUp() override
    {
        // Repeats the suite's checks, because a failed suite set-up can leave the pointer null or
        // the queue unusable.
        ASSERT_TRUE(s_queue && s_queue->Ok()) << "no queue";
        // The order matters: reset the platform, plug the printer in, reset the emulator's state
        // and memory, and load the library last, so that it meets a printer already present in a
        // known state.
        ASSERT_EQ(KvPeReset(), KVPE_OK);
        // A default-made object supplies the vendor and product numbers, so the test does not
        // repeat them.
        const CHIDInfo model;
        ASSERT_EQ(KvPePlugPrinter(s_queue->Name().c_str(), static_cast<WORD>(model.GetVendorId()),
                                  static_cast<WORD>(model.GetProductId()), L"KV47000001SERIAL01"),
                  KVPE_OK);
        KvEmuReset(Narrow(s_queue->Name()).c_str());
        KvEmuResetMemory(Narrow(s_queue->Name()).c_str());
        m_sdk.module = LoadLibraryW(L"Ashgrove.dll");
        ASSERT_NE(m_sdk.module, nullptr);
    }
    void TearDown() override
    {
        // Null when a test has already released the reference or passed it to its callback;
        // freeing again would take a reference that is not the test's.
        if (m_sdk.module) FreeLibrary(m_sdk.module);
    }
    static inline std::unique_ptr<sdktest::Kv470DriverQueue> s_driver;
    static inline std::unique_ptr<kv470emu::EmuQueue> s_queue;
    static inline std::wstring s_database;
    Sdk m_sdk;
};

using OpenEx = int(__cdecl*)(const wchar_t*, void**, QRMEventCallback, QRMFinishPrintCallback,
                             QRMFinishMaintenanceCallback, QRMFinishInitializeCallback, QRMChangeStateCallback2, uint32_t);
using Close = int(__cdecl*)(void*);

}  // namespace

TEST_F(AshgrovePrinter, EnumerationHandlesAndLockCalls)
{
    auto enumerate = m_sdk.Bind<int(__cdecl*)(QRMRegisteredPrinter*, uint32_t, uint32_t*)>("QRM_EnumRegisteredPrinters");
    auto open = m_sdk.Bind<OpenEx>("QRM_OpenPrinterEx");
    auto close = m_sdk.Bind<Close>("QRM_ClosePrinter");
    auto status = m_sdk.Bind<int(__cdecl*)(void*, int32_t*)>("QRM_GetPrinterStatus");
    auto info = m_sdk.Bind<int(__cdecl*)(void*, int32_t, void*)>("QRM_GetPrinterInformation");
    auto lock = m_sdk.Bind<int(__cdecl*)(void*, uint32_t)>("QRM_Lock");
    auto unlock = m_sdk.Bind<int(__cdecl*)(void*, uint32_t)>("QRM_Unlock");
    auto check = m_sdk.Bind<int(__cdecl*)(void*, uint32_t, int32_t*)>("QRM_CheckLock");

    uint32_t needed = 0;
    // A null buffer of size 0 is a size query: it succeeds and reports the bytes needed, here one
    // record for the one registered printer.
    ASSERT_EQ(enumerate(nullptr, 0, &needed), 0);
    ASSERT_EQ(needed, sizeof(QRMRegisteredPrinter));
    QRMRegisteredPrinter listed{};
    uint32_t shortNeeded = 0;
    // One byte short is refused, yet the size is still reported. It goes to a fresh variable
    // starting at 0, so the earlier answer cannot pass for this one.
    EXPECT_EQ(enumerate(&listed, needed - 1, &shortNeeded), -1);
    EXPECT_EQ(shortNeeded, needed) << "the size is set when the buffer is one byte short";
    // The same variable is the buffer size and the output. The size is passed by value, so writing
    // the output cannot disturb it.
    ASSERT_EQ(enumerate(&listed, needed, &needed), 0);
    EXPECT_EQ(std::wstring(listed.PrinterName), s_queue->Name());

    void* h1 = nullptr;
    void* h2 = nullptr;
    ASSERT_EQ(open(s_queue->Name().c_str(), &h1, nullptr, nullptr, nullptr, nullptr, nullptr, 3), 0);
    ASSERT_EQ(open(s_queue->Name().c_str(), &h2, nullptr, nullptr, nullptr, nullptr, nullptr, 3), 0);
    // Two opens of one queue give two handles, numbered one after the other.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(h2), reinterpret_cast<uintptr_t>(h1) + 1);
    int32_t state = -1;
    EXPECT_EQ(status(h1, &state), 0);
    QRMPrinterInfo printer{};
    EXPECT_EQ(info(h1, 0, &printer), 0);

    EXPECT_EQ(lock(h1, 1), 0);
    // Target 1 is not re-entrant: a second lock through the same handle gets -1002, not the
    // general -1.
    EXPECT_EQ(lock(h1, 1), -1002);
    EXPECT_EQ(unlock(h1, 1), 0);
    EXPECT_EQ(lock(h1, 4), 0);
    // Target 4 differs from target 1: while h1 holds it, another handle of the same process is
    // granted it too.
    EXPECT_EQ(lock(h2, 4), 0) << "the printing target again, from any handle of the process";
    // The targets used here are 1, 2 and 4. The value 3 is refused, so it is not taken as 1 and 2
    // combined.
    EXPECT_EQ(lock(h1, 3), -1);
    EXPECT_EQ(check(h1, 4, &state), 0);
    // 1 means held by this process; the test with a second process shows 2 for a foreign holder
    // and 0 for a free target.
    EXPECT_EQ(state, 1);
    EXPECT_EQ(unlock(h1, 4), 0);
    EXPECT_EQ(unlock(h1, 2), 0) << "a target not held";

    EXPECT_EQ(close(h1), 0);
    EXPECT_EQ(status(h1, &state), -1) << "a closed handle";
    EXPECT_EQ(close(h1), -1);
    void* h3 = nullptr;
    ASSERT_EQ(open(s_queue->Name().c_str(), &h3, nullptr, nullptr, nullptr, nullptr, nullptr, 3), 0);
    // If h1 and h2 were 1 and 2, h3 must be at least 3 although 1 is free again. A client that
    // kept a closed handle therefore cannot reach a printer opened later by mistake.
    EXPECT_GT(reinterpret_cast<uintptr_t>(h3), reinterpret_cast<uintptr_t>(h2)) << "never reused";
    EXPECT_EQ(close(h2), 0);
    EXPECT_EQ(close(h3), 0);
}

TEST_F(AshgrovePrinter, AnOpenWithFlag4ClosesTheInstanceMutexAndTheLibraryOutlivesItsClient)
{
    auto open = m_sdk.Bind<OpenEx>("QRM_OpenPrinterEx");
    auto close = m_sdk.Bind<Close>("QRM_ClosePrinter");
    void* h = nullptr;
    // 4 | 3 is 7: flag 4 added to the 3 that the other opens pass.
    ASSERT_EQ(open(s_queue->Name().c_str(), &h, nullptr, nullptr, nullptr, nullptr, nullptr, 4 | 3), 0);
    HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, ASHGROVE_INSTANCE_MUTEX);
    EXPECT_EQ(mutex, nullptr) << "no instance mutex after an open with flag 4";
    if (mutex) CloseHandle(mutex);
    // The client lets the library go with a printer open: it stays mapped for its threads.
    ASSERT_TRUE(FreeLibrary(m_sdk.module));
    EXPECT_NE(GetModuleHandleW(L"Ashgrove.dll"), nullptr);
    EXPECT_EQ(close(h), 0);
    // Cleared so that TearDown does not free the library a second time.
    m_sdk.module = nullptr;
    // After the last close the library unloads.
    for (int i = 0; i < 20000 && GetModuleHandleW(L"Ashgrove.dll") != nullptr; ++i) Sleep(1);
    EXPECT_EQ(GetModuleHandleW(L"Ashgrove.dll"), nullptr);
}

namespace {
// A client that lets everything go from inside a callback: it closes its printer and frees the
// library on the SDK's delivery thread, which then still has to return through library code.
struct FreeingClient {
    // Null means there is nothing to give back: either the test has not handed the reference over
    // yet or the callback has already run.
    HMODULE module = nullptr;
    Close close = nullptr;
    void* handle = nullptr;
    HANDLE done = nullptr;
    // The start value is none of the results the tests expect, so it shows that close was not
    // reached.
    int closed = -99;
    bool stillMapped = false;
};
// Has no lock of its own. The test fills it before it changes the printer's state and reads the
// results after the event is signalled.
FreeingClient g_freeing;
void CALLBACK CloseAndFreeFromTheCallback(void*, QRMChangeStateCallbackData*)
{
    // Also covers a call that arrives during the open, before the test has stored the module here.
    if (g_freeing.module == nullptr) return;  // once
    g_freeing.closed = g_freeing.close(g_freeing.handle);
    // The exchange clears the field before the library is freed, so a further call of this
    // function returns at once. Close comes first because it runs library code.
    FreeLibrary(std::exchange(g_freeing.module, nullptr));
    // The delivery thread holds its own reference until it ends.
    g_freeing.stillMapped = GetModuleHandleW(L"Ashgrove.dll") != nullptr;
    // Comes last, since the test reads the fields above as soon as the event is set.
    SetEvent(g_freeing.done);
}
}  // namespace

TEST_F(AshgrovePrinter, AClientThatFreesTheLibraryInsideACallbackLeavesItMappedUntilTheSdkThreadEnds)
{
    const std::string emu = Narrow(s_queue->Name());
    ASSERT_EQ(KvPeClockStep(5000000), KVPE_OK);
    auto open = m_sdk.Bind<OpenEx>("QRM_OpenPrinterEx");
    g_freeing = FreeingClient{};
    // Must be bound while m_sdk still has the module; the reference moves to g_freeing further
    // down.
    g_freeing.close = m_sdk.Bind<Close>("QRM_ClosePrinter");
    // A manual-reset event stays signalled, so a successful wait in the loop does not use it up.
    // It starts unsignalled.
    g_freeing.done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_EQ(open(s_queue->Name().c_str(), &g_freeing.handle, nullptr, nullptr, nullptr, nullptr,
                   CloseAndFreeFromTheCallback, 3),
              0);
    // Ownership moves to the callback, and TearDown then finds null and frees nothing.
    g_freeing.module = std::exchange(m_sdk.module, nullptr);  // the callback gives it back
    KvPeClockWaitIdle(5000);
    // The error code is set before the state, so a poll that sees the error state also finds its
    // code.
    KvEmuSetError(emu.c_str(), 0x02);
    KvEmuSetState(emu.c_str(), KVEMU_ERROR);  // the next poll changes the state
    bool called = false;
    // Up to 40 steps of 500 on the stepped clock, with a wait of zero after each one. The 10
    // seconds of real time below cover a callback still under way when the steps run out.
    for (int i = 0; i < 40 && !called; ++i) {
        KvPeClockAdvance(500);
        KvPeClockWaitIdle(5000);
        called = WaitForSingleObject(g_freeing.done, 0) == WAIT_OBJECT_0;
    }
    ASSERT_TRUE(called || WaitForSingleObject(g_freeing.done, 10000) == WAIT_OBJECT_0);
    EXPECT_EQ(g_freeing.closed, 0);
    EXPECT_TRUE(g_freeing.stillMapped);
    // It unloads once the delivery thread (and the printer's) have ended.
    for (int i = 0; i < 20000 && GetModuleHandleW(L"Ashgrove.dll") != nullptr; ++i) Sleep(1);
    EXPECT_EQ(GetModuleHandleW(L"Ashgrove.dll"), nullptr);
    CloseHandle(g_freeing.done);
    KvPeClockReal();
}

namespace {
// Guards the lists the callbacks fill: completions, printed documents, page stacks and maintenance
// results. It must not be held while the test waits for the platform to go idle, since the
// callbacks need it.
std::mutex g_lock;
std::vector<QRMPrintCompletionData> g_completions;
std::vector<std::wstring> g_printed;
// The stack pointer inside each page-completion callback (x86): calls made one after another by
// the same caller find it at the same place unless caller and callback disagree on who pops the
// arguments.
std::vector<uintptr_t> g_pageStacks;
// The value is taken in this function's own frame, so it is useful for comparing calls with one
// another, not as an exact position. Off x86 it is 0 and the comparisons hold by themselves.
uintptr_t StackHere()
{
#if defined(__i386__)
    uintptr_t sp = 0;
    asm volatile("movl %%esp, %0" : "=r"(sp));
    return sp;
#else
    return 0;
#endif
}
// This callback is __cdecl, while the finish-print and maintenance ones are CALLBACK, which is
// stdcall on x86. Mixing them up would unbalance the library's stack.
void __cdecl OnCompletion(QRMPrintCompletionData* d)
{
    const uintptr_t sp = StackHere();
    std::lock_guard<std::mutex> lock(g_lock);
    // Stored by value, so the test does not depend on how long the library keeps the record.
    g_completions.push_back(*d);
    // Object 1 is a page and 0 is the job. Only page calls are compared, because they are made one
    // after another by the same caller.
    if (d->eCompleteObject == 1) g_pageStacks.push_back(sp);
}
void CALLBACK OnPrint(QRMFinishPrintCallbackData* d)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_printed.emplace_back(d->DocumentName);
}

}  // namespace

// Three copies of the driver's A4 page (297 mm) in one document: the paper queued behind the page
// in print stays above the request time-out's 250 mm until the printer has printed a page, so the
// printer prints while the spooler writes the document.
TEST_F(AshgrovePrinter, APageThroughTheExportsEndsInItsCompletionsAndTheFinishPrintCallback)
{
    // Where the library looks for the settings module: the driver's own, beside the driver.
    const std::wstring target = CQRMYotAccessor::GetDLLPath();
    // Compared without regard to case, as Windows paths are.
    ASSERT_EQ(lstrcmpiW(target.c_str(), s_driver->SettingsModulePath().c_str()), 0) << Narrow(target);
    // Declared outside the block because dm points into it until the end of the test; it must not
    // be resized. The settings module is freed at the end of the block, before the library is
    // asked to print.
    std::vector<uint8_t> d;
    {
        const kv::platform::UniqueModule settings(LoadLibraryW(target.c_str()));
        ASSERT_NE(settings.get(), nullptr) << Narrow(target);
        ASSERT_FALSE(sdktest::IsSettingsTap(settings.get())) << "the settings-API tap is left in the settings module's place";
        // The job's DEVMODE as the driver's module gives it for the queue.
        d = sdktest::ModuleDevmode(settings.get(), s_queue->Name());
    }
    // Checked before the bytes are viewed as a DEVMODEW, so the fields read below lie inside the
    // buffer.
    ASSERT_EQ(d.size(), kYotDevmodeSize) << "the driver's DEVMODE of the queue";
    auto* dm = reinterpret_cast<DEVMODEW*>(d.data());
    // The loaded paper: A4 wide, media 700 (the printer's paper 0), the driver's A4 page.
    ASSERT_EQ(dm->dmMediaType, 700u);
    // DEVMODE paper sizes are in tenths of a millimetre: 2100 is 210 mm and 2970 is 297 mm.
    ASSERT_EQ(dm->dmPaperWidth, 2100);
    ASSERT_EQ(dm->dmPaperLength, 2970);
    const std::string emu = Narrow(s_queue->Name());
    // An A4 roll with enough paper left for the three pages.
    KvEmuSetPaper(emu.c_str(), 2976, 0, 5000);
    KvEmuSetWorkPolls(emu.c_str(), 1);
    // With the first page in print, two more wait: 594 mm, above the 250 mm limit. Printing
    // therefore has to start before the document is complete.
    ASSERT_EQ(KvEmuSetPrintWhileSpooling(emu.c_str(), 1), 0);
    KvPeClearDcPages();
    // A small page keeps the captured pixels few. The centre read at the end, row 24 and column
    // 32, is half of this size.
    KvPeSetDcPageSize(64, 48);
    ASSERT_EQ(KvPeClockStep(5000000), KVPE_OK);
    auto open = m_sdk.Bind<OpenEx>("QRM_OpenPrinterEx");
    auto close = m_sdk.Bind<Close>("QRM_ClosePrinter");
    auto begin = m_sdk.Bind<int(__cdecl*)(void*, DEVMODEW*, uint32_t*, QRMPrintCompletionCallback, HDC,
                                          QRMPrintSettingEX*)>("QRM_BeginJob");
    auto request = m_sdk.Bind<int(__cdecl*)(void*, uint32_t, uint32_t, const void*, const RECT*, uint32_t, uint32_t*,
                                            DEVMODEW*, uint8_t, QRMOptionalDrawCallback, void*)>("QRM_PrintRequest");
    auto end = m_sdk.Bind<int(__cdecl*)(void*, uint32_t)>("QRM_EndJob");
    auto printing = m_sdk.Bind<int(__cdecl*)(void*, QRMPrintingInformation*)>("QRM_GetPrintingInformation");
    void* h = nullptr;
    ASSERT_EQ(open(s_queue->Name().c_str(), &h, nullptr, OnPrint, nullptr, nullptr, nullptr, 3), 0);

    // A 16 x 8 BMP of one colour.
    std::vector<uint8_t> bmp(54 + 16 * 8 * 3, 0);
    // The buffer holds 54 header bytes and 8 rows of 16 x 3 = 48 bytes, 438 in all. 48 is a
    // multiple of 4, so the rows need no padding.
    BITMAPFILEHEADER* file = reinterpret_cast<BITMAPFILEHEADER*>(bmp.data());
    // The letters BM, stored low byte first.
    file->bfType = 0x4D42;
    file->bfSize = static_cast<DWORD>(bmp.size());
    // The 14-byte file header plus the 40-byte info header.
    file->bfOffBits = 54;
    BITMAPINFOHEADER* bi = reinterpret_cast<BITMAPINFOHEADER*>(bmp.data() + 14);
    bi->biSize = 40;
    bi->biWidth = 16;
    bi->biHeight = 8;
    bi->biPlanes = 1;
    bi->biBitCount = 24;
    for (size_t i = 54; i < bmp.size(); i += 3) {
        // Pixels are stored blue, green, red. Three different values make a swapped channel show
        // in the comparison at the end.
        bmp[i] = 0x30;
        bmp[i + 1] = 0x60;
        bmp[i + 2] = 0x90;
    }
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The process id in the name keeps two runs at the same time from overwriting each other's
    // picture.
    const std::wstring path = std::wstring(temp) + L"ashgrove_page_" + std::to_wstring(GetCurrentProcessId()) + L".bmp";
    Write(path, std::string(bmp.begin(), bmp.end()));

    uint32_t job = 0, printId = 0;
    ASSERT_EQ(begin(h, dm, &job, OnCompletion, nullptr, nullptr), 0);
    // One request with a copy count of 3, so one print id stands for three pages. Its own DEVMODE
    // is null; the one given at begin is what the captured pages are checked against.
    ASSERT_EQ(request(h, job, QRM_PRINT_IMAGE_SOURCE_FILE, path.c_str(), nullptr, 3, &printId, nullptr, 0, nullptr, nullptr), 0);
    // Ends the adding of pages, not the printing: the pages come out while the clock is advanced
    // below.
    ASSERT_EQ(end(h, job), 0);
    QRMPrintingInformation counts{};
    ASSERT_EQ(printing(h, &counts), 0);
    EXPECT_EQ(counts.nSDKTotal, 3u) << "three copies";
    bool done = false;
    for (int i = 0; i < 300 && !done; ++i) {
        KvPeClockAdvance(500);
        KvPeClockWaitIdle(5000);
        // Taken after the two clock calls and released at the end of the pass, so the callbacks
        // can run during the next wait.
        std::lock_guard<std::mutex> lock(g_lock);
        // Four completions are expected, three pages and the job. The finish-print callback is
        // waited for separately, as it comes by another path.
        done = g_completions.size() >= 4 && !g_printed.empty();
    }
    ASSERT_TRUE(done) << "completions " << g_completions.size() << ", finish-print callbacks " << g_printed.size();
    ASSERT_EQ(g_completions.size(), 4u);
    for (int copy = 0; copy < 3; ++copy) {
        EXPECT_EQ(g_completions[copy].eCompleteObject, 1);
        EXPECT_EQ(g_completions[copy].eCompleteResult, QRM_PRINT_COMPLETE_RESULT_SUCCESS);
        EXPECT_EQ(g_completions[copy].nPageID, printId);
        // The copies share a page id and differ in their progress: 1 of 3, 2 of 3, 3 of 3.
        EXPECT_EQ(g_completions[copy].stPrintProgress[0], static_cast<uint32_t>(copy + 1));
        EXPECT_EQ(g_completions[copy].stPrintProgress[1], 3u);
    }
    // The job's own completion comes after those of its pages.
    EXPECT_EQ(g_completions[3].eCompleteObject, 0);
    EXPECT_EQ(g_completions[3].nNJobID, job);
    // The cdecl completion function leaves its caller's stack as it found it (x86; always equal
    // in x64).
    ASSERT_EQ(g_pageStacks.size(), 3u);
    EXPECT_EQ(g_pageStacks[1], g_pageStacks[0]);
    EXPECT_EQ(g_pageStacks[2], g_pageStacks[0]);

    ASSERT_EQ(KvPeDcPageCount(), 3u) << "one page a copy";
    KvPeDcPage page{};
    // The first call takes just the page's record; its stride and height then size the buffer for
    // the call that fetches the pixels.
    ASSERT_EQ(KvPeGetDcPage(0, &page, nullptr, 0), KVPE_OK);
    EXPECT_EQ(g_printed[0], std::wstring(page.document)) << "the printer reported the document printed under its name";
    // The pages were drawn under the driver's DEVMODE of the job.
    EXPECT_EQ(page.mediaType, 700u);
    EXPECT_EQ(page.paperWidth, 2100);
    EXPECT_EQ(page.paperLength, 2970);
    KvPeDcPage last{};
    ASSERT_EQ(KvPeGetDcPage(2, &last, nullptr, 0), KVPE_OK);
    EXPECT_EQ(std::wstring(last.document), std::wstring(page.document)) << "one document for the three copies";
    EXPECT_EQ(last.pageInDocument, 3u);
    std::vector<uint8_t> pixels(page.stride * page.height);
    ASSERT_EQ(KvPeGetDcPage(0, nullptr, pixels.data(), static_cast<DWORD>(pixels.size())), KVPE_OK);
    // Row 24 of 48 and column 32 of 64, at 3 bytes a pixel: 24 strides plus 96 bytes. The stride
    // comes from the record, as a row may be longer than its pixels.
    const uint8_t* centre = pixels.data() + 24 * page.stride + 32 * 3;  // inside the centred image
    EXPECT_EQ(centre[0], 0x30);
    EXPECT_EQ(centre[1], 0x60);
    EXPECT_EQ(centre[2], 0x90);
    EXPECT_EQ(close(h), 0);
    KvPeClockReal();
    DeleteFileW(path.c_str());
}

namespace {
// The bytes of a record the library wrote: the record is read into a larger buffer of a pattern,
// so writing past its declared size shows.
template <class Record>
struct Guarded {
    static constexpr size_t kSlack = 64;
    // The record comes first and the slack follows. For a 12-byte record the array is 76 bytes,
    // and bytes 12 to 75 must keep the pattern.
    uint8_t bytes[sizeof(Record) + kSlack];
    Guarded() { std::memset(bytes, 0xA5, sizeof bytes); }
    Record Get() const
    {
        Record r;
        // Copied out because a byte array has no promise of the record's alignment.
        std::memcpy(&r, bytes, sizeof r);
        return r;
    }
    bool SlackUntouched() const
    {
        for (size_t i = sizeof(Record); i < sizeof bytes; ++i)
            if (bytes[i] != 0xA5) return false;
        return true;
    }
};

kv470emu::MachineMemory Memory(const std::string& emu)
{
    kv470emu::MachineMemory copy{};
    // The whole memory is copied inside the emulator's access function, so the caller compares a
    // snapshot and keeps no reference to live state.
    kv470emu::WithMemory(emu.c_str(), [&](kv470emu::MachineMemory& m) { copy = m; });
    return copy;
}

std::vector<QRMFinishMaintenanceCallbackData> g_maintenance;
void CALLBACK OnMaintenance(QRMFinishMaintenanceCallbackData* d)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_maintenance.push_back(*d);
}

}  // namespace

TEST_F(AshgrovePrinter, InformationReadsAndWritesByIdAgainstTheEmulatedPrinter)
{
    const std::string emu = Narrow(s_queue->Name());
    // These arguments come back through the library below: 1 as paper type 701 (paper 0 is 700)
    // and 1200 as the paper remaining.
    KvEmuSetPaper(emu.c_str(), 2926, 1, 1200);
    for (uint32_t slot = 0; slot < 6; ++slot) {
        static const uint8_t colours[6] = {0x05, 0x06, 0x03, 0x07, 0x01, 0x04};
        // The amounts run from 50 to 55, so slots returned in the wrong order would show.
        const KvEmuInk ink{colours[slot], static_cast<uint8_t>(50 + slot), static_cast<uint8_t>(50 + slot)};
        KvEmuSetInk(emu.c_str(), slot, &ink);
    }
    KvEmuSetTank(emu.c_str(), 40);
    KvEmuSetSerial(emu.c_str(), "KV47SN0042");
    ASSERT_EQ(KvPeClockStep(5000000), KVPE_OK);
    auto open = m_sdk.Bind<OpenEx>("QRM_OpenPrinterEx");
    auto close = m_sdk.Bind<Close>("QRM_ClosePrinter");
    auto get = m_sdk.Bind<int(__cdecl*)(void*, int32_t, void*)>("QRM_GetPrinterInformation");
    auto set = m_sdk.Bind<int(__cdecl*)(void*, int32_t, void*)>("QRM_SetPrinterInformation");
    void* h = nullptr;
    ASSERT_EQ(open(s_queue->Name().c_str(), &h, nullptr, nullptr, nullptr, nullptr, nullptr, 3), 0);
    for (int i = 0; i < 2; ++i) {  // status polls take the printer's values
        KvPeClockAdvance(1500);
        KvPeClockWaitIdle(5000);
    }

    Guarded<QRMPrinterInfo> printer;
    ASSERT_EQ(get(h, QRM_INFO_ID_PRINTERINFO, printer.bytes), 0);
    EXPECT_EQ(std::wstring(printer.Get().SerialNumber), L"KV47SN0042");
    EXPECT_EQ(std::wstring(printer.Get().ModelName), s_queue->DriverName());
    EXPECT_TRUE(printer.SlackUntouched()) << "id 0 writes its 128 bytes";
    Guarded<QRMFirmwareVersionInfo> version;
    ASSERT_EQ(get(h, QRM_INFO_ID_FIRMWAREVERSION, version.bytes), 0);
    EXPECT_EQ(std::wstring(version.Get().FirmwareVersion), L"KV10.00");
    EXPECT_TRUE(version.SlackUntouched()) << "id 1 writes its 68 bytes";
    Guarded<QRMPaperInfo> paper;
    ASSERT_EQ(get(h, QRM_INFO_ID_PAPER, paper.bytes), 0);
    EXPECT_EQ(paper.Get().PaperType, 701);
    EXPECT_EQ(paper.Get().PaperRemaining, 1200u);
    EXPECT_EQ(paper.Get().PaperWidth, 203);
    EXPECT_TRUE(paper.SlackUntouched()) << "id 2 writes its 12 bytes";
    Guarded<QRMInkInfo> ink;
    ASSERT_EQ(get(h, QRM_INFO_ID_INK, ink.bytes), 0);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(ink.Get().InkRemainingAmount[i], 50 + i) << "slot " << i;
    // The record has eight places but six inks are set; the unused two read -1, not 0, which would
    // look like an empty ink.
    EXPECT_EQ(ink.Get().InkRemainingAmount[6], -1);
    EXPECT_EQ(ink.Get().InkRemainingAmount[7], -1);
    EXPECT_TRUE(ink.SlackUntouched()) << "id 3 writes its 32 bytes";
    Guarded<QRMAllInfo> all;
    ASSERT_EQ(get(h, QRM_INFO_ID_ALL, all.bytes), 0);
    EXPECT_EQ(all.Get().Paper.PaperRemaining, 1200u);
    EXPECT_EQ(all.Get().Ink.InkRemainingAmount[5], 55);
    EXPECT_EQ(all.Get().MaintenanceTank.MaintenanceTank, 40);
    // The 48 bytes are the 12 of the paper record, the 32 of the ink record and 4 for the tank.
    EXPECT_TRUE(all.SlackUntouched()) << "id 9 writes its 48 bytes";

    // Writes reach the printer; a value out of range is refused with -1 and sends nothing.
    const uint32_t mark = KvEmuCommandCount(emu.c_str());
    QRMBuzzerInfo badBuzzer{2};
    EXPECT_EQ(set(h, QRM_INFO_ID_BUZZER, &badBuzzer), -1);
    // The command count is unchanged, so the value is checked before anything goes to the printer.
    EXPECT_EQ(KvEmuCommandCount(emu.c_str()), mark) << "nothing sent";
    QRMEnergySavingInfo energy{2};
    ASSERT_EQ(set(h, QRM_INFO_ID_ENERGYSAVING, &energy), 0);
    EXPECT_EQ(Memory(emu).sleepTime, 2);
    QRMHeaterInfo heater{1};
    ASSERT_EQ(set(h, QRM_INFO_ID_HEATER, &heater), 0);
    EXPECT_EQ(Memory(emu).heaterOff, 1);
    QRMPeriodicNozzleCheckInfo periodicOff{1};
    ASSERT_EQ(set(h, QRM_INFO_ID_PERIODICNOZZLECHECK, &periodicOff), 0);
    // The sense is inverted on the way: the record's 1 is stored in the printer as 0. The heater's
    // 1 above arrives as 1 in a field that is itself an "off" flag.
    EXPECT_EQ(Memory(emu).periodicNozzleCheck, 0) << "the printer was told: off";
    // The record is a valid one from an earlier write, so the id is what gets refused.
    EXPECT_EQ(set(h, 7, &energy), -1) << "id 7 is read only";
    EXPECT_EQ(close(h), 0);
    KvPeClockReal();
}

TEST_F(AshgrovePrinter, AnAutomaticNozzleCheckThroughTheExportsEndsInItsFinishMaintenanceCallback)
{
    const std::string emu = Narrow(s_queue->Name());
    KvEmuSetWorkPolls(emu.c_str(), 1);
    for (uint32_t slot = 0; slot < 6; ++slot) {
        static const uint8_t colours[6] = {0x05, 0x06, 0x03, 0x07, 0x01, 0x04};
        const KvEmuInk ink{colours[slot], 60, 60};
        KvEmuSetInk(emu.c_str(), slot, &ink);
    }
    KvEmuSetTank(emu.c_str(), 40);
    kv470emu::WithMemory(emu.c_str(), [](kv470emu::MachineMemory& m) {
        // Four bytes: three digits and the terminator.
        for (auto& group : m.nozzleGroups) std::memcpy(group, "000", 4);
        std::memcpy(m.nozzleGroups[3], "010", 4);  // one group of the fourth row misfires
    });
    {
        std::lock_guard<std::mutex> lock(g_lock);
        // The list is global and outlives a test, so results from an earlier one must go before
        // the size is checked.
        g_maintenance.clear();
    }
    ASSERT_EQ(KvPeClockStep(5000000), KVPE_OK);
    auto open = m_sdk.Bind<OpenEx>("QRM_OpenPrinterEx");
    auto close = m_sdk.Bind<Close>("QRM_ClosePrinter");
    auto maintenance = m_sdk.Bind<int(__cdecl*)(void*, int32_t, void*, void*)>("QRM_PerformMaintenance");
    auto status = m_sdk.Bind<int(__cdecl*)(void*, int32_t*)>("QRM_GetPrinterStatus");
    void* h = nullptr;
    ASSERT_EQ(open(s_queue->Name().c_str(), &h, nullptr, nullptr, OnMaintenance, nullptr, nullptr, 3), 0);
    // Taken before the check starts, so the search below does not match commands sent earlier.
    const uint32_t mark = KvEmuCommandCount(emu.c_str());
    // The library writes the result here when the work ends, long after the call has returned, so
    // the variable has to live until the callback. 77 marks it as not yet written.
    uint32_t nozzles = 77;
    // 0 means started, not finished. This id takes no parameter record but does need the result
    // target.
    ASSERT_EQ(maintenance(h, QRM_MAINTENANCE_ID_AUTONOZZLECHECK, nullptr, &nozzles), 0);
    int32_t state = -1;
    EXPECT_EQ(status(h, &state), 0);
    EXPECT_EQ(state, 6) << "in maintenance";
    EXPECT_EQ(maintenance(h, QRM_MAINTENANCE_ID_AUTONOZZLECHECK, nullptr, &nozzles), -14)
        << "one at a time: the printer's answer (busy) passes through the API layer";
    bool done = false;
    for (int i = 0; i < 200 && !done; ++i) {
        KvPeClockAdvance(500);
        KvPeClockWaitIdle(5000);
        std::lock_guard<std::mutex> lock(g_lock);
        done = !g_maintenance.empty();
    }
    ASSERT_TRUE(done);
    EXPECT_EQ(g_maintenance.size(), 1u);
    EXPECT_EQ(g_maintenance[0].MaintenanceID, 3u);
    EXPECT_EQ(g_maintenance[0].Result, 1u);
    // The callback hands back the pointer given at the start, by which a client can match a result
    // to its request.
    EXPECT_EQ(g_maintenance[0].ResultTarget, &nozzles);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(g_maintenance[0].Handle), reinterpret_cast<uintptr_t>(h));
    EXPECT_EQ(nozzles, 1u) << "a clogged group";
    bool sent = false;
    for (uint32_t i = mark; i < KvEmuCommandCount(emu.c_str()); ++i) {
        KvEmuCommand c{};
        if (KvEmuGetCommand(emu.c_str(), i, &c) != 0) continue;
        // The pattern contains zero bytes, so its length, 6, is given; without it the string would
        // end after three bytes. The search covers the first 1000 bytes of a command and finds the
        // pattern at any position.
        sent = sent || std::string(reinterpret_cast<const char*>(c.bytes), c.size < 1000 ? c.size : 1000)
                               .find(std::string("NC\x02\x00\x00\x11", 6)) != std::string::npos;
    }
    EXPECT_TRUE(sent) << "the automatic nozzle check reached the printer";
    // Ids out of the table are refused.
    EXPECT_EQ(maintenance(h, 7, nullptr, nullptr), -1);
    EXPECT_EQ(close(h), 0);
    KvPeClockReal();
}

TEST_F(AshgrovePrinter, AnotherProcessHoldingThePrintingTargetShowsAsLockedByOther)
{
    auto open = m_sdk.Bind<OpenEx>("QRM_OpenPrinterEx");
    auto close = m_sdk.Bind<Close>("QRM_ClosePrinter");
    auto status = m_sdk.Bind<int(__cdecl*)(void*, int32_t*)>("QRM_GetPrinterStatus");
    auto lock = m_sdk.Bind<int(__cdecl*)(void*, uint32_t)>("QRM_Lock");
    auto check = m_sdk.Bind<int(__cdecl*)(void*, uint32_t, int32_t*)>("QRM_CheckLock");
    void* h = nullptr;
    ASSERT_EQ(open(s_queue->Name().c_str(), &h, nullptr, nullptr, nullptr, nullptr, nullptr, 3), 0);
    {
        // The block sets how long the other process lives: the holder's destructor ends it, and
        // that frees the target.
        sdktest::HolderProgram holder(L"\"" + s_queue->Name() + L"\" 4");  // holds target 4 until killed
        ASSERT_TRUE(holder.Ready());
        int32_t state = -1;
        EXPECT_EQ(check(h, 4, &state), 0);
        EXPECT_EQ(state, 2) << "locked by another process";
        int32_t printer = -1;
        EXPECT_EQ(status(h, &printer), 0);
        // The foreign lock shows as a printer state of its own; the same call gives 0 once the
        // holder is gone.
        EXPECT_EQ(printer, 201);
        EXPECT_NE(lock(h, 4), 0) << "the target is the other process's";
    }
    int32_t state = -1;
    // Asked straight after the block with no polling, so the other process must be completely gone
    // when the destructor returns.
    EXPECT_EQ(check(h, 4, &state), 0);
    EXPECT_EQ(state, 0) << "free again once the holder is gone";
    int32_t printer = -1;
    EXPECT_EQ(status(h, &printer), 0);
    EXPECT_EQ(printer, 0);
    EXPECT_EQ(close(h), 0);
}
