// The printer-driver interface of the driver configuration module, called as the spooler and GDI
// call it: the module loaded by its path, printer handles of an installed KV470 queue, the
// Windows headers and records of each export.
#include <windows.h>
#include <winspool.h>
#include <shlobj.h>
#include <sddl.h>
#include <winddiui.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "driver/ui/modeldata/tests/WineTestPaths.h"
#include "driver/ui/engine/CData.h"
#include "driver/ui/engine/Win32EngineHost.h"
#include "driver/ui/modeldata/Win32ModelHost.h"
#include "driver/ui/system/AccessControl.h"
#include "driver/ui/system/CQYLMW.h"
#include "driver/ui/system/CVESKParam.h"
#include "driver/ui/system/CsrPrinterName.h"
#include "driver/ui/system/DriverUiInterface.h"
#include "driver/ui/system/EntrySettings.h"
#include "driver/ui/system/PrinterEvents.h"
#include "driver/ui/system/UiHelpers.h"
#include "driver/ui/system/UsageCounter.h"
#include "driver/ui/system/VirtualizedAppData.h"
#include "driver/ui/system/tests/InstalledQueue.h"
#include "platform/handles.h"

namespace kv::driversystem {
namespace {

using modeldata::test::ModuleFolder;

using test::kConfigModule;

using CapabilitiesFn = DWORD(WINAPI*)(HANDLE, PWSTR, WORD, PVOID, PDEVMODEW);
using DocumentPropertiesFn = LONG(WINAPI*)(HWND, HANDLE, LPWSTR, PDEVMODEW, PDEVMODEW, DWORD);
using AdvancedFn = LONG(WINAPI*)(HWND, HANDLE, LPWSTR, PDEVMODEW, PDEVMODEW);
using SheetsFn = LONG(WINAPI*)(PPROPSHEETUI_INFO, LPARAM);
using ConvertFn = BOOL(WINAPI*)(LPWSTR, PDEVMODEW, PDEVMODEW, PLONG, DWORD);
using ColorProfileFn = BOOL(WINAPI*)(HANDLE, PDEVMODEW, ULONG, VOID*, ULONG*, FLONG*);
using JobAttributesFn = BOOL(WINAPI*)(HANDLE, PDEVMODEW, DWORD, LPBYTE);
using UpgradeFn = BOOL(WINAPI*)(DWORD, LPBYTE);
using InitializeFn = BOOL(WINAPI*)(HINSTANCE, DWORD, LPVOID);

// The install and the loaded module belong to the whole suite, because installing a queue once per
// test would be slow and would change the system each time. The printer handle belongs to one
// test. The tests do share the queue's printer data and registry items, so a test that changes
// them has to put them back or remove them itself.
class EntryPoints : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The installation comes first because the queue and driver names are read from it. A
        // failed install is only recorded here; SetUp reports it through Ok() and Error() in front
        // of each test.
        install_ = std::make_unique<test::InstalledQueue>(L"KV470 Entry", test::DriverModules({L"Oakridge.dll"}));
        queue_ = install_->Queue();
        driver_ = install_->Driver();
        // The module is loaded by its full path, so the usual search order cannot pick up another
        // module of the same name. A null result is kept and caught by the check in SetUp.
        module_ = LoadLibraryW((ModuleFolder() + kConfigModule).c_str());
    }
    static void TearDownTestSuite() {
        // The module is released before the installation object is destroyed, and the null check
        // covers a load that failed.
        if (module_) FreeLibrary(module_);
        install_.reset();
    }
    void SetUp() override {
        // These are fatal checks: when one of them fails in SetUp, googletest skips the test body.
        // The bodies can therefore use the module, the queue and the printer handle without
        // checking them again.
        ASSERT_TRUE(install_->Ok()) << install_->Error();
        ASSERT_NE(module_, nullptr);
        // Full access is asked for because several tests write printer data through this same
        // handle; with a default open, those SetPrinterData calls could be refused.
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(queue_.c_str()), printer_.put(), &defaults));
    }
    template <typename Fn>
    static Fn Export(const char* name) {
        // The cast is unchecked: the alias given as Fn must match the export's signature and
        // calling convention exactly. A name that is not exported gives null, so a test should
        // assert on the pointer before its first call.
        return reinterpret_cast<Fn>(GetProcAddress(module_, name));
    }
    // The driver's DEVMODE of the queue, through the document-properties export.
    std::vector<std::uint8_t> DriverDevMode() {
        // 1016 bytes are the 220 public bytes of the DEVMODE plus the driver's 796 private ones,
        // the same two numbers that DC_SIZE and DC_EXTRA report.
        std::vector<std::uint8_t> block(1016);
        auto props = Export<DocumentPropertiesFn>("DrvDocumentProperties");
        // EXPECT and not ASSERT, because a fatal googletest check can only stand in a function
        // that returns void. After a failure the caller still gets the block, zero-filled where
        // nothing was written.
        EXPECT_EQ(props(nullptr, printer_.get(), nullptr, reinterpret_cast<PDEVMODEW>(block.data()), nullptr, DM_OUT_BUFFER),
                  IDOK);
        return block;
    }

    static std::wstring queue_;
    static std::wstring driver_;
    // The only owner of the installation; TearDownTestSuite resets it explicitly, so it does not
    // live on until the static objects are destroyed.
    static std::unique_ptr<test::InstalledQueue> install_;
    static HMODULE module_;
    platform::UniquePrinter printer_;
};
std::wstring EntryPoints::queue_;
std::wstring EntryPoints::driver_;
std::unique_ptr<test::InstalledQueue> EntryPoints::install_;
// Null also stands for a failed load, which is what SetUp tests for.
HMODULE EntryPoints::module_ = nullptr;

TEST_F(EntryPoints, DllInitializeAlwaysSucceeds) {
    auto init = Export<InitializeFn>("DllInitialize");
    ASSERT_NE(init, nullptr);
    EXPECT_TRUE(init(module_, DLL_PROCESS_ATTACH, nullptr));
    EXPECT_TRUE(init(module_, DLL_THREAD_ATTACH, nullptr));
}

TEST_F(EntryPoints, DeviceCapabilitiesTable) {
    auto caps = Export<CapabilitiesFn>("DrvDeviceCapabilities");
    ASSERT_NE(caps, nullptr);
    const std::vector<std::uint8_t> dm = DriverDevMode();
    DWORD fields = 0;
    // Offset 72 is dmFields: 64 bytes of device name, then the four 16-bit words for specification
    // version, driver version, size and extra size. memcpy reads it from the byte block without
    // alignment or aliasing trouble.
    std::memcpy(&fields, dm.data() + 72, 4);
    struct Case { WORD index; DWORD expected; };
    // 0xFFFFFFFF is -1 seen as a DWORD, the failure answer of a capability query. Two rows follow
    // the queue's own DEVMODE instead of a constant: DC_FIELDS must equal its dmFields, and
    // DC_COLLATE is 1 just when DM_COLLATE is set there. The version rows 0x401 and 0x520 are the
    // same words the DEVMODE carries at offsets 64 and 66.
    const Case cases[] = {
        {DC_FIELDS, fields}, {DC_SIZE, 220}, {DC_EXTRA, 796}, {DC_VERSION, 0x401}, {DC_DRIVER, 0x520},
        {DC_TRUETYPE, 0}, {DC_ORIENTATION, 270}, {DC_COPIES, 9999}, {DC_BINADJUST, 2}, {DC_EMF_COMPLIANT, 1},
        {DC_COLLATE, (fields & DM_COLLATE) ? 1u : 0u}, {DC_STAPLE, 0}, {DC_COLORDEVICE, 1}, {DC_FILEDEPENDENCIES, 0},
        {DC_ENUMRESOLUTIONS, 0xFFFFFFFFu}, {DC_NUP, 0xFFFFFFFFu}, {DC_PRINTERMEM, 0xFFFFFFFFu}, {21, 0xFFFFFFFFu},
        {23, 0xFFFFFFFFu}, {33, 0xFFFFFFFFu}, {200, 0xFFFFFFFFu},
    };
    // Neither an output buffer nor a DEVMODE is passed, so the answers have to come from the
    // printer handle alone. The index is printed on failure to tell which row broke.
    for (const Case& c : cases) EXPECT_EQ(caps(printer_.get(), nullptr, c.index, nullptr, nullptr), c.expected) << c.index;

    // The initialiser sets just the first character to x and the rest to 0. The text comparison
    // therefore fails if the export returns its count of 1 without writing the string.
    wchar_t personality[32] = {L'x'};
    EXPECT_EQ(caps(printer_.get(), nullptr, DC_PERSONALITY, personality, nullptr), 1u);
    EXPECT_STREQ(personality, L"DORVL2");
    // The count is 0, yet the export still has to write a terminator; the x in front makes a
    // missing write visible.
    wchar_t none[4] = {L'x'};
    EXPECT_EQ(caps(printer_.get(), nullptr, DC_FILEDEPENDENCIES, none, nullptr), 0u);
    EXPECT_EQ(none[0], 0) << "an empty string";

    // The extents of the current source: the maximum is limited to 32767 in each half.
    const DWORD minimum = caps(printer_.get(), nullptr, DC_MINEXTENT, nullptr, nullptr);
    const DWORD maximum = caps(printer_.get(), nullptr, DC_MAXEXTENT, nullptr, nullptr);
    // The failure value has to be ruled out before the halves are compared: 0xFFFFFFFF would split
    // into 65535 and 65535 and read like a very large paper. The low word is the width and the
    // high word the length.
    ASSERT_NE(minimum, 0xFFFFFFFFu);
    ASSERT_NE(maximum, 0xFFFFFFFFu);
    EXPECT_LE(LOWORD(minimum), LOWORD(maximum));
    EXPECT_LE(HIWORD(minimum), HIWORD(maximum));
    EXPECT_LE(LOWORD(maximum), 32767);
    EXPECT_LE(HIWORD(maximum), 32767);
    EXPECT_EQ(caps(nullptr, nullptr, DC_SIZE, nullptr, nullptr), 0xFFFFFFFFu) << "no printer: no settings object";
}

// The driver's program shortcuts under the common programs folder.
std::wstring ShortcutFolder() {
    // The buffer starts zeroed, so a failed folder look-up gives an empty string and not stray
    // characters. The result ends in a backslash, so callers append a link's file name directly,
    // or pass it as it stands to ask about the folder itself.
    wchar_t programs[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_COMMON_PROGRAMS, nullptr, 0, programs);
    return std::wstring(programs) + L"\\Norda KV470\\Tools\\";
}
// True for folders as well as files, which the driver removal test uses. Any failure to read the
// attributes counts as absent, not just a missing path.
bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The capability lists in the two passes GDI makes: the count without a buffer, then the entries;
// the lists agree with each other and the paper ready is the DEVMODE's paper by its listed name.
TEST_F(EntryPoints, DeviceCapabilityLists) {
    auto caps = Export<CapabilitiesFn>("DrvDeviceCapabilities");
    ASSERT_NE(caps, nullptr);
    const DWORD papers = caps(printer_.get(), nullptr, DC_PAPERS, nullptr, nullptr);
    // Both checks must be fatal, since the count sizes the buffers below: -1 taken as a count
    // would ask for billions of entries, and 0 would leave the later look-ups with nothing to
    // find.
    ASSERT_NE(papers, 0xFFFFFFFFu);
    ASSERT_GT(papers, 0u);
    EXPECT_EQ(caps(printer_.get(), nullptr, DC_PAPERNAMES, nullptr, nullptr), papers);
    EXPECT_EQ(caps(printer_.get(), nullptr, DC_PAPERSIZE, nullptr, nullptr), papers);
    std::vector<WORD> ids(papers);
    // The names are fixed slots of 64 characters, not packed strings, so entry i starts at i * 64.
    // The # fill has no terminator in it: a slot the export skipped measures the full 64 and fails
    // the length check below.
    std::vector<wchar_t> names(papers * 64, L'#');
    std::vector<POINT> sizes(papers);
    EXPECT_EQ(caps(printer_.get(), nullptr, DC_PAPERS, ids.data(), nullptr), papers);
    EXPECT_EQ(caps(printer_.get(), nullptr, DC_PAPERNAMES, names.data(), nullptr), papers);
    EXPECT_EQ(caps(printer_.get(), nullptr, DC_PAPERSIZE, sizes.data(), nullptr), papers);
    for (DWORD i = 0; i < papers; ++i) {
        const wchar_t* name = names.data() + i * 64;
        // wcsnlen stops at 64 and returns 64 when it finds no terminator, so "less than 64" means
        // that the name ends inside its own slot and does not run into the next one.
        EXPECT_LT(wcsnlen(name, 64), 64u) << "entry " << i << " ends inside its 64 characters";
        EXPECT_GT(wcsnlen(name, 64), 0u) << "paper " << ids[i] << " has a name";
        EXPECT_GT(sizes[i].x, 0) << ids[i];
        EXPECT_GT(sizes[i].y, 0) << ids[i];
        // Paper sizes are in tenths of a millimetre, so A4 at 210 by 297 mm is 2100 by 2970. The
        // exact values are checked only if the list contains A4; for other papers it is enough
        // that both sides are positive.
        if (ids[i] == DMPAPER_A4) {
            EXPECT_EQ(sizes[i].x, 2100);
            EXPECT_EQ(sizes[i].y, 2970);
        }
    }

    // The paper ready is the current paper, named as in the paper-name list.
    const std::vector<std::uint8_t> dm = DriverDevMode();
    short paperSize = 0;
    // The field is a signed short in the DEVMODE while the list holds unsigned words, hence the
    // cast to WORD in the search below.
    std::memcpy(&paperSize, dm.data() + offsetof(DEVMODEW, dmPaperSize), 2);
    wchar_t ready[64] = {L'#'};
    // The same answer of 1 is expected with and without a buffer, as for the longer lists.
    EXPECT_EQ(caps(printer_.get(), nullptr, DC_MEDIAREADY, ready, nullptr), 1u);
    EXPECT_EQ(caps(printer_.get(), nullptr, DC_MEDIAREADY, nullptr, nullptr), 1u);
    const auto at = std::find(ids.begin(), ids.end(), static_cast<WORD>(paperSize));
    ASSERT_NE(at, ids.end()) << "the current paper " << paperSize << " is listed";
    // The position in the id list is also the slot in the name list. A paper found at index 2, for
    // example, has its name at character 128. This holds only because both lists are given in the
    // same order.
    EXPECT_STREQ(ready, names.data() + (at - ids.begin()) * 64);

    const DWORD bins = caps(printer_.get(), nullptr, DC_BINS, nullptr, nullptr);
    ASSERT_NE(bins, 0xFFFFFFFFu);
    ASSERT_GT(bins, 0u);
    EXPECT_EQ(caps(printer_.get(), nullptr, DC_BINNAMES, nullptr, nullptr), bins);
    std::vector<WORD> binIds(bins);
    // The buffer has room for four times the bins * 24 characters the list needs. Source names use
    // slots of 24 characters, not the 64 of the paper names, and the # fill again exposes a slot
    // without a terminator.
    std::vector<wchar_t> binNames(bins * 24 * 4, L'#');
    EXPECT_EQ(caps(printer_.get(), nullptr, DC_BINS, binIds.data(), nullptr), bins);
    EXPECT_EQ(caps(printer_.get(), nullptr, DC_BINNAMES, binNames.data(), nullptr), bins);
    for (DWORD i = 0; i < bins; ++i) {
        EXPECT_GT(wcsnlen(binNames.data() + i * 24, 24), 0u) << "source " << binIds[i] << " has a name";
        EXPECT_LT(wcsnlen(binNames.data() + i * 24, 24), 24u) << "entries of 24 characters";
    }
    WORD defaultSource = 0;
    // dmDefaultSource, read the same way as the paper size. A current source missing from the list
    // would leave an application with a selection it cannot show.
    std::memcpy(&defaultSource, dm.data() + offsetof(DEVMODEW, dmDefaultSource), 2);
    EXPECT_NE(std::find(binIds.begin(), binIds.end(), defaultSource), binIds.end()) << "the current source is listed";

    const DWORD media = caps(printer_.get(), nullptr, DC_MEDIATYPES, nullptr, nullptr);
    ASSERT_NE(media, 0xFFFFFFFFu);
    ASSERT_GT(media, 0u);
    EXPECT_EQ(caps(printer_.get(), nullptr, DC_MEDIATYPENAMES, nullptr, nullptr), media);
    std::vector<DWORD> mediaIds(media);
    std::vector<wchar_t> mediaNames(media * 64, L'#');
    EXPECT_EQ(caps(printer_.get(), nullptr, DC_MEDIATYPES, mediaIds.data(), nullptr), media);
    // This pass may return fewer names than the count pass announced, so the loop below runs to
    // this number and not to the full count. With entries left out, the name at index i need not
    // belong to the media id at index i.
    const DWORD named = caps(printer_.get(), nullptr, DC_MEDIATYPENAMES, mediaNames.data(), nullptr);
    EXPECT_GT(named, 0u);
    EXPECT_LE(named, media) << "custom media without a name are left out";
    for (DWORD i = 0; i < named; ++i) EXPECT_GT(wcsnlen(mediaNames.data() + i * 64, 64), 0u) << i;
    EXPECT_NE(std::find(mediaIds.begin(), mediaIds.end(), *reinterpret_cast<const DWORD*>(dm.data() + offsetof(DEVMODEW, dmMediaType))),
              mediaIds.end())
        << "the DEVMODE's media type is listed";
}

// The job-parameter builder's utility library: loaded once from the driver-information file's
// key, the same handle again, freed with the builder; its answers kept in the process list.
TEST_F(EntryPoints, BuilderBindsTheUtilityLibrary) {
    // The builder reads what it needs from this settings object, which has to outlive the inner
    // block.
    std::unique_ptr<driverui::CData> data = MakeSettings(printer_.get(), nullptr, false);
    ASSERT_TRUE(data);
    const std::wstring library = install_->DriverFolder() + L"Oakridge.dll";
    // A library already loaded by something else would hold a reference of its own. It would then
    // stay loaded after the builder is gone, and the last check of this test would say nothing
    // about the builder.
    ASSERT_EQ(GetModuleHandleW(library.c_str()), nullptr) << "not loaded before";
    {
        // The inner block exists for its closing brace: the builder's destructor runs there, and
        // the library must be unloaded directly after it.
        CVESKParam builder;
        // The order of the calls matters. Without settings the answer is null only as long as no
        // handle is stored; after the first successful call the same argument returns the stored
        // handle.
        EXPECT_EQ(builder.GetUtilModuleHandle(nullptr), nullptr) << "no settings object";
        HMODULE first = builder.GetUtilModuleHandle(data.get());
        ASSERT_NE(first, nullptr);
        // GetModuleHandle does not add a reference, so this comparison does not keep the library
        // loaded.
        EXPECT_EQ(first, GetModuleHandleW(library.c_str()));
        EXPECT_EQ(builder.GetUtilModuleHandle(data.get()), first);
        EXPECT_EQ(builder.GetUtilModuleHandle(nullptr), first) << "the stored handle";
        // The library's answer goes into the process list; the next look-up is answered from it.
        bool abort = true;
        PathText path, again;
        // The list belongs to the process and may already hold entries, so the test compares
        // against the count before and not against a fixed number.
        const std::size_t before = ProcessPathCache().Entries().size();
        // The return value tells where the path came from: 1 when the library was asked, 0 when
        // the process list had the answer. The abort flag starts as true so that a call which
        // never writes it fails the next check.
        EXPECT_EQ(builder.UpdateColorBasePath(data.get(), u"KV470 Builder Test", 257, 0, abort, path), 1);
        EXPECT_FALSE(abort);
        EXPECT_EQ(ProcessPathCache().Entries().size(), before + 1);
        EXPECT_EQ(builder.UpdateColorBasePath(data.get(), u"KV470 Builder Test", 257, 0, abort, again), 0);
        EXPECT_EQ(again, path);
        // Disabling makes the entry unusable for look-ups, so the same three key values lead to
        // the library again and return 1. The entry count must stay at one more than before; an
        // appended second entry would make it two more.
        builder.DisableCBFilePath(u"KV470 Builder Test", 257, 0);
        EXPECT_EQ(builder.UpdateColorBasePath(data.get(), u"KV470 Builder Test", 257, 0, abort, again), 1) << "asked again";
        EXPECT_EQ(ProcessPathCache().Entries().size(), before + 1) << "overwritten in place";
    }
    EXPECT_EQ(GetModuleHandleW(library.c_str()), nullptr) << "freed with the builder";
}

// Capabilities and document properties on many threads of one queue: no shared state.
TEST_F(EntryPoints, CallsOnManyThreads) {
    auto caps = Export<CapabilitiesFn>("DrvDeviceCapabilities");
    auto props = Export<DocumentPropertiesFn>("DrvDocumentProperties");
    std::vector<std::thread> threads;
    // One counter for each thread, so that no two threads write the same element and no lock is
    // needed. The threads count failures and leave the googletest checks to the main thread.
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            // Eight threads with four rounds of two calls make 64 calls on one shared printer
            // handle. The DEVMODE block is local to each round, so a wrong result cannot come from
            // the test's own buffers.
            for (int i = 0; i < 4; ++i) {
                if (caps(printer_.get(), nullptr, DC_COPIES, nullptr, nullptr) != 9999) ++failures[t];
                std::vector<std::uint8_t> block(1016);
                if (props(nullptr, printer_.get(), nullptr, reinterpret_cast<PDEVMODEW>(block.data()), nullptr,
                          DM_OUT_BUFFER) != IDOK)
                    ++failures[t];
            }
        });
    // All threads are joined before the counters are read; this also keeps the captured references
    // valid for as long as a thread can use them.
    for (auto& t : threads) t.join();
    for (int t = 0; t < 8; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

TEST_F(EntryPoints, DocumentPropertiesWithoutASheet) {
    auto props = Export<DocumentPropertiesFn>("DrvDocumentProperties");
    // Filled with 0xCC so that untouched bytes can be told from bytes written as zero. The first
    // byte is looked at again after the mode 0 call.
    std::vector<std::uint8_t> out(1016, 0xCC);
    // The return value has two meanings: the needed size in bytes when nothing is to be written,
    // and IDOK when a DEVMODE was produced.
    EXPECT_EQ(props(nullptr, printer_.get(), nullptr, nullptr, nullptr, DM_OUT_BUFFER), 1016) << "no output";
    EXPECT_EQ(props(nullptr, printer_.get(), nullptr, reinterpret_cast<PDEVMODEW>(out.data()), nullptr, 0), 1016)
        << "mode 0, even with an output";
    EXPECT_EQ(out[0], 0xCC) << "mode 0 writes nothing";

    const std::vector<std::uint8_t> own = DriverDevMode();
    std::uint16_t words[4];
    // The eight bytes at offset 64 are four words: specification version, driver version, public
    // size, private size. The same four are rewritten and read back in the cases below.
    std::memcpy(words, own.data() + 64, 8);
    EXPECT_EQ(words[0], 0x401);
    EXPECT_EQ(words[1], 0x520);
    EXPECT_EQ(words[2], 220);
    EXPECT_EQ(words[3], 796);

    // A caller's older DEVMODE of 188 public bytes keeps its sizes and gets dmSpecVersion 0x320.
    std::vector<std::uint8_t> in(188 + 796, 0);
    // The older block is put together in two pieces. Its first 188 bytes are the same as today;
    // the private part is then moved up from offset 220 to 188, which leaves out the 32 public
    // bytes the older structure did not have. The total is 984 bytes.
    std::memcpy(in.data(), own.data(), 188);
    std::memcpy(in.data() + 188, own.data() + 220, 796);
    const std::uint16_t old[4] = {0x320, 0x520, 188, 796};
    // The copied header still describes the 220-byte layout, so the words must be overwritten
    // last. Otherwise the driver would look for the private part at the wrong offset.
    std::memcpy(in.data() + 64, old, 8);
    // Exactly 984 bytes, so the output has to keep to the caller's sizes: a full block of 1016
    // would not fit.
    std::vector<std::uint8_t> small(188 + 796, 0xCC);
    EXPECT_EQ(props(nullptr, printer_.get(), nullptr, reinterpret_cast<PDEVMODEW>(small.data()),
                    reinterpret_cast<PDEVMODEW>(in.data()), DM_IN_BUFFER | DM_OUT_BUFFER), IDOK);
    std::memcpy(words, small.data() + 64, 8);
    EXPECT_EQ(words[0], 0x320);
    EXPECT_EQ(words[2], 188);
    EXPECT_EQ(words[3], 796);
    // Comparing the first 16 private bytes is enough to show that the part starts at 188 and not
    // at 220.
    EXPECT_EQ(std::memcmp(small.data() + 188, own.data() + 220, 16), 0) << "the private part behind the 188 bytes";

    // Another driver version: the output's header words are set, its body is not copied.
    const std::uint16_t foreign[4] = {0x401, 0x100, 220, 64};
    std::vector<std::uint8_t> other(220 + 64, 0);
    // Besides the driver version 0x100 in place of 0x520, this block declares 64 private bytes, so
    // its total is 284. The output below is a full 1016 bytes, which rules out lack of room as the
    // reason for the missing body.
    std::memcpy(other.data() + 64, foreign, 8);
    std::vector<std::uint8_t> result(1016, 0xCC);
    EXPECT_EQ(props(nullptr, printer_.get(), nullptr, reinterpret_cast<PDEVMODEW>(result.data()),
                    reinterpret_cast<PDEVMODEW>(other.data()), DM_IN_BUFFER | DM_OUT_BUFFER), IDOK);
    std::memcpy(words, result.data() + 64, 8);
    // The version and the private size come back from the input and not from the driver's own
    // 0x520 and 796.
    EXPECT_EQ(words[1], 0x100);
    EXPECT_EQ(words[3], 64);
    EXPECT_EQ(result[0], 0xCC) << "no body for another driver version";

    auto advanced = Export<AdvancedFn>("DrvAdvancedDocumentProperties");
    // With no output the advanced export follows the same size rule as the plain one.
    EXPECT_EQ(advanced(nullptr, printer_.get(), nullptr, nullptr, nullptr), 1016);
}

TEST_F(EntryPoints, DocumentPropertySheetsWithoutAHost) {
    auto sheets = Export<SheetsFn>("DrvDocumentPropertySheets");
    EXPECT_EQ(sheets(nullptr, 0), -1) << "no header";
    DocumentPropertyHeader header{};
    header.cbSize = sizeof header;
    header.hPrinter = printer_.get();
    // A null first argument selects the path without a user interface: the header then comes in
    // the second argument. With neither output nor mode set, the call just reports the size, both
    // as its result and in cbOut.
    EXPECT_EQ(sheets(nullptr, reinterpret_cast<LPARAM>(&header)), 1016) << "size query";
    EXPECT_EQ(header.cbOut, 1016u);
    std::vector<std::uint8_t> out(1016, 0);
    header.pdmOut = reinterpret_cast<PDEVMODEW>(out.data());
    header.fMode = DM_OUT_BUFFER;
    EXPECT_EQ(sheets(nullptr, reinterpret_cast<LPARAM>(&header)), 1);
    // The driver version lies at offset 66 with the low byte first: 0x20 in byte 66 and 0x05 in
    // byte 67 give 0x520. It shows that the block was really filled, since it started as zeros.
    EXPECT_EQ(out[66] | out[67] << 8, 0x520);

    PROPSHEETUI_INFO info{};
    info.cbSize = sizeof info;
    // With a property sheet host the header travels in lParamInit, and the second argument is 0.
    // The structure gives no callback for adding pages, so the INIT call has to fail.
    info.lParamInit = reinterpret_cast<LPARAM>(&header);
    info.Reason = PROPSHEETUI_REASON_INIT;
    EXPECT_EQ(sheets(&info, 0), -1) << "no host to add the pages to";
    // Even the failed INIT leaves its work block in UserData. The next two calls depend on it, so
    // the reasons must be sent in this order on the same structure.
    EXPECT_NE(info.UserData, 0u) << "the work block stays for the host's destroy call";
    PROPSHEETUI_INFO_HEADER infoHeader{};
    info.Reason = PROPSHEETUI_REASON_GET_INFO_HEADER;
    EXPECT_EQ(sheets(&info, reinterpret_cast<LPARAM>(&infoHeader)), 1);
    // The instance has to be the configuration module itself, because the host loads the sheet's
    // resources from it.
    EXPECT_EQ(infoHeader.hInst, module_);
    EXPECT_EQ(infoHeader.pTitle, nullptr);
    info.Reason = PROPSHEETUI_REASON_DESTROY;
    EXPECT_EQ(sheets(&info, 0), 1);
    // UserData must be cleared together with the release of the block, so that a repeated destroy
    // call does not find a stale pointer.
    EXPECT_EQ(info.UserData, 0u);
    info.Reason = 9;
    EXPECT_EQ(sheets(&info, 0), -1) << "unknown reason";

    auto device = Export<SheetsFn>("DrvDevicePropertySheets");
    DevicePropertyHeader deviceHeader{sizeof(DevicePropertyHeader), 0, printer_.get(), const_cast<LPWSTR>(queue_.c_str())};
    PROPSHEETUI_INFO deviceInfo{};
    deviceInfo.cbSize = sizeof deviceInfo;
    deviceInfo.lParamInit = reinterpret_cast<LPARAM>(&deviceHeader);
    EXPECT_EQ(device(nullptr, 0), -1);
    // Unlike the document sheets above, this asks for the header without an INIT before it: the
    // title is taken from lParamInit and needs no work block.
    deviceInfo.Reason = PROPSHEETUI_REASON_GET_INFO_HEADER;
    EXPECT_EQ(device(&deviceInfo, reinterpret_cast<LPARAM>(&infoHeader)), 1);
    // This compares pointers and not text: the title is the caller's own string, which must
    // therefore stay valid as long as the host shows it.
    EXPECT_EQ(infoHeader.pTitle, deviceHeader.pszPrinterName) << "the printer name as title";
    deviceInfo.Reason = PROPSHEETUI_REASON_DESTROY;
    // The last error is cleared first, because a value left by an earlier call could satisfy the
    // check. The same step stands before the other error checks in these tests.
    SetLastError(0);
    EXPECT_EQ(device(&deviceInfo, 0), -1) << "no work block";
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_DATA));
}

TEST_F(EntryPoints, ConvertDevModeModes) {
    auto convert = Export<ConvertFn>("DrvConvertDevMode");
    // The text from the comma on is not part of the queue's name: the conversions below still open
    // the queue, and the device name written is the bare one.
    std::wstring name = queue_ + L",extra";
    std::vector<std::uint8_t> out(1016, 0);
    // One byte below the needed 1016, the tightest case that must fail. The call corrects the
    // variable to the needed size, so that a caller can allocate and try again.
    LONG size = 1015;
    SetLastError(0);
    EXPECT_FALSE(convert(name.data(), nullptr, reinterpret_cast<PDEVMODEW>(out.data()), &size, 4));
    EXPECT_EQ(size, 1016) << "the needed size";
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    size = 1016;
    // Mode 4 asks for the driver's default and needs no input DEVMODE, hence the null second
    // argument.
    EXPECT_TRUE(convert(name.data(), nullptr, reinterpret_cast<PDEVMODEW>(out.data()), &size, 4)) << "driver default";
    EXPECT_EQ(out[66] | out[67] << 8, 0x520);
    // dmDeviceName has 32 characters including the terminator, so at most 31 characters of the
    // queue name fit and a longer name is cut.
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(out.data())), queue_.substr(0, 31)) << "device name";

    SetLastError(0);
    EXPECT_FALSE(convert(name.data(), nullptr, reinterpret_cast<PDEVMODEW>(out.data()), &size, 2)) << "CDM_CONVERT351";
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    SetLastError(0);
    EXPECT_FALSE(convert(name.data(), nullptr, reinterpret_cast<PDEVMODEW>(out.data()), nullptr, 4)) << "no size";
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(convert(name.data(), nullptr, reinterpret_cast<PDEVMODEW>(out.data()), &size, 8)) << "unknown mode";

    // CDM_CONVERT into a caller's smaller block: only its declared sizes go back.
    const std::vector<std::uint8_t> own = DriverDevMode();
    // The header declares 220 + 100 = 320 bytes; the last 8 are a guard area filled with 0xCC.
    // Copying the driver's full 796 private bytes would run over it.
    std::vector<std::uint8_t> small(220 + 100 + 8, 0xCC);
    const std::uint16_t declared[4] = {0x401, 0x520, 220, 100};
    std::memcpy(small.data() + 64, declared, 8);
    size = 320;
    EXPECT_TRUE(convert(name.data(), reinterpret_cast<PDEVMODEW>(const_cast<std::uint8_t*>(own.data())),
                        reinterpret_cast<PDEVMODEW>(small.data()), &size, 1));
    EXPECT_EQ(size, 320);
    EXPECT_EQ(small[320], 0xCC) << "nothing past the declared block";
    std::uint16_t words[4];
    // The output keeps the sizes its caller declared and does not take over the 796 of the input.
    std::memcpy(words, small.data() + 64, 8);
    EXPECT_EQ(words[2], 220);
    EXPECT_EQ(words[3], 100);
    // Here the size contradicts the output's own header, 100 against 320, and the error is
    // ERROR_INVALID_PARAMETER. The default mode above reports a block that is merely too small as
    // ERROR_INSUFFICIENT_BUFFER and gives the needed size.
    size = 100;
    SetLastError(0);
    EXPECT_FALSE(convert(name.data(), reinterpret_cast<PDEVMODEW>(const_cast<std::uint8_t*>(own.data())),
                         reinterpret_cast<PDEVMODEW>(small.data()), &size, 1)) << "size below the declared block";
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));

    // A printer that cannot be opened: FALSE with the spooler's error.
    std::wstring missing = L"No Such KV470 Queue";
    SetLastError(0);
    EXPECT_FALSE(convert(missing.data(), nullptr, reinterpret_cast<PDEVMODEW>(out.data()), &size, 4));
    // Only the presence of an error is checked, since the exact code comes from the spooler.
    EXPECT_NE(GetLastError(), 0u);
}

TEST_F(EntryPoints, ColorProfileNeedsRoomForTheName) {
    auto profile = Export<ColorProfileFn>("DrvQueryColorProfile");
    wchar_t buffer[300] = {};
    // The announced size is what counts, not the real buffer: 259 is refused by one and raised to
    // 260, although the array is larger.
    ULONG size = 259;
    FLONG flags = 0;
    SetLastError(0);
    EXPECT_FALSE(profile(printer_.get(), nullptr, 0, buffer, &size, &flags));
    EXPECT_EQ(size, 260u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    // The size is 260 from the call before, which is enough. These two refusals must therefore
    // come from the query mode and from the missing buffer, not from lack of room.
    EXPECT_FALSE(profile(printer_.get(), nullptr, 1, buffer, &size, &flags)) << "only the device profile query";
    EXPECT_FALSE(profile(printer_.get(), nullptr, 0, nullptr, &size, &flags));
    size = sizeof buffer;
    const BOOL ok = profile(printer_.get(), nullptr, 0, buffer, &size, &flags);
    const std::vector<std::uint8_t> dm = DriverDevMode();
    // The queue's colour management decides which result is right, so the test reads it from the
    // private part of the DEVMODE: byte 344 is private byte 124, low byte first.
    const std::uint16_t management = static_cast<std::uint16_t>(dm[344] | dm[345] << 8);
    if (management == 4 || management == 1) {
        EXPECT_FALSE(ok) << "no profile for colour management " << management;
    } else if (ok) {
        EXPECT_STREQ(buffer, L"sRGB Color Space Profile.icm");
        EXPECT_EQ(flags, FLONG(2));
    }
}

TEST_F(EntryPoints, JobAttributesAndUpgrade) {
    auto attributes = Export<JobAttributesFn>("DrvQueryJobAttributes");
    std::vector<std::uint8_t> dm = DriverDevMode();
    const std::int16_t copies = 3;
    std::memcpy(dm.data() + 86, &copies, 2);  // dmCopies
    DWORD fields = 0;
    std::memcpy(&fields, dm.data() + 72, 4);
    // The copy count takes effect only when its bit is set in dmFields. Without this step the 3
    // written above could be passed over and the queue's own count used.
    fields |= DM_COPIES;
    std::memcpy(dm.data() + 72, &fields, 4);
    AttributeInfo2 info{};
    // With 0xCC in each byte, the expected zeros and ones can only come from the export writing
    // those fields.
    std::memset(&info, 0xCC, sizeof info);
    EXPECT_TRUE(attributes(printer_.get(), reinterpret_cast<PDEVMODEW>(dm.data()), 2, reinterpret_cast<LPBYTE>(&info)));
    EXPECT_EQ(info.dwJobNumberOfPagesPerSide, 1u);
    EXPECT_EQ(info.dwDrvNumberOfPagesPerSide, 1u);
    EXPECT_EQ(info.dwNupBorderFlags, 1u);
    EXPECT_EQ(info.dwJobNumberOfCopies, 3u);
    EXPECT_EQ(info.dwDrvNumberOfCopies, 3u);
    EXPECT_EQ(info.dwColorOptimization, 0u);
    // An information level of 3 is refused, and so is a call without a DEVMODE, even though the
    // output buffer is valid both times.
    EXPECT_FALSE(attributes(printer_.get(), reinterpret_cast<PDEVMODEW>(dm.data()), 3, reinterpret_cast<LPBYTE>(&info)));
    EXPECT_FALSE(attributes(printer_.get(), nullptr, 1, reinterpret_cast<LPBYTE>(&info)));

    auto upgrade = Export<UpgradeFn>("DrvUpgradePrinter");
    DriverUpgradeInfo1 up{const_cast<LPWSTR>(queue_.c_str()), nullptr};
    SetLastError(0);
    EXPECT_FALSE(upgrade(2, reinterpret_cast<LPBYTE>(&up)));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(upgrade(1, nullptr));
    DriverUpgradeInfo1 missing{const_cast<LPWSTR>(L"No Such KV470 Queue"), nullptr};
    EXPECT_FALSE(upgrade(1, reinterpret_cast<LPBYTE>(&missing)));
    // The one accepted call comes after the refused ones: wrong level, no record and unknown
    // queue. What is read back below comes from a call that passed all of these conditions.
    EXPECT_TRUE(upgrade(1, reinterpret_cast<LPBYTE>(&up)));
    // The upgrade ran the printer initialisation with its full flag: the driver-information
    // file's printer data is on the queue.
    wchar_t library[64] = {};
    DWORD type = 0, needed = 0;
    ASSERT_EQ(GetPrinterDataW(printer_.get(), const_cast<LPWSTR>(L"RYXAPIB6Name"), &type, reinterpret_cast<BYTE*>(library),
                              sizeof library, &needed),
              static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_STREQ(library, L"KV470RYX.dll");
    // ... the region applied again and the shortcuts made anew.
    DWORD active = 0;
    ASSERT_EQ(GetPrinterDataW(printer_.get(), const_cast<LPWSTR>(L"ActiveRegionInfo"), &type, reinterpret_cast<BYTE*>(&active),
                              sizeof active, &needed),
              static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(active, 1u);
    EXPECT_TRUE(FileExists(ShortcutFolder() + L"Driver Update.lnk"));
    // The shortcuts lie in a folder common to all users and would outlast the test, so they are
    // removed through the same manager type the driver code uses.
    CQYMLManager language;
    ASSERT_EQ(language.Initialize(driver_.c_str(), (install_->DriverFolder() + L"TAV470.INI").c_str(), nullptr, nullptr), S_OK);
    EXPECT_EQ(language.RemoveShortcuts(), S_OK);
}

// The access entry for a security identifier in its place in an access list: after the explicit
// entries (those of the same identifier left out), before the inherited ones, with the old
// list's inheritance state; bad arguments give 0.
TEST(AccessControl, TheEntryStandsBeforeTheInheritedOnes) {
    PSID everyone = nullptr;
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    // This builds the well-known "everyone" identifier, which the descriptor strings below write
    // as WD.
    ASSERT_TRUE(AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone));
    // The guard frees the identifier on each way out, including the early return of a failed
    // ASSERT. It has the same name as the Windows function, so its destructor needs the leading
    // colons to reach that one.
    struct FreeSid {
        PSID sid;
        ~FreeSid() { ::FreeSid(sid); }
    } freeSid{everyone};
    // Turns the access list into text so that a whole list can be compared at once. The characters
    // are simply narrowed, which works because this notation is plain ASCII. A descriptor that
    // cannot be converted gives "(none)" and so fails the comparison with its reason visible.
    auto sddl = [](PSECURITY_DESCRIPTOR d) {
        LPWSTR text = nullptr;
        if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(d, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr))
            return std::string("(none)");
        std::wstring w(text);
        LocalFree(text);
        return std::string(w.begin(), w.end());
    };
    struct Case { const wchar_t* old; const char* expected; };
    // In the first row the explicit WD entry is dropped and the new one is placed after BA but
    // before the inherited SY. The second drops a denying WD entry as well. The third keeps the
    // protected flag P. The fourth leaves the inherited WD entry alone and puts the new one in
    // front. The last has no access list, so the new entry is the whole result.
    const Case cases[] = {
        {L"D:(A;;FA;;;BA)(A;;FR;;;WD)(A;ID;FA;;;SY)", "D:(A;;FA;;;BA)(A;OICI;0x12019f;;;WD)(A;ID;FA;;;SY)"},
        {L"D:(D;;FW;;;WD)(A;;FA;;;BA)", "D:(A;;FA;;;BA)(A;OICI;0x12019f;;;WD)"},
        {L"D:P(A;;FA;;;BA)", "D:P(A;;FA;;;BA)(A;OICI;0x12019f;;;WD)"},
        {L"D:AI(A;ID;FA;;;SY)(A;ID;FR;;;WD)", "D:ARAI(A;OICI;0x12019f;;;WD)(A;ID;FA;;;SY)(A;ID;FR;;;WD)"},
        {L"O:BA", "D:(A;OICI;0x12019f;;;WD)"},
    };
    for (const Case& c : cases) {
        PSECURITY_DESCRIPTOR old = nullptr;
        ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(c.old, SDDL_REVISION_1, &old, nullptr));
        SECURITY_DESCRIPTOR updated;
        ASSERT_TRUE(InitializeSecurityDescriptor(&updated, SECURITY_DESCRIPTOR_REVISION));
        // The list is returned through this pointer and is the caller's to free. The descriptor
        // only refers to it, so it must not be freed before the text comparison has been made.
        PACL acl = nullptr;
        EXPECT_EQ(BuildDaclWithAce(old, &updated, &acl, everyone), 1);
        EXPECT_EQ(sddl(&updated), c.expected) << std::string(c.old, c.old + wcslen(c.old));
        if (acl) LocalFree(acl);
        LocalFree(old);
    }
    SECURITY_DESCRIPTOR updated;
    ASSERT_TRUE(InitializeSecurityDescriptor(&updated, SECURITY_DESCRIPTOR_REVISION));
    PACL acl = nullptr;
    EXPECT_EQ(BuildDaclWithAce(nullptr, nullptr, &acl, everyone), 0);
    EXPECT_EQ(BuildDaclWithAce(nullptr, &updated, &acl, nullptr), 0);
    EXPECT_EQ(acl, nullptr);
    // An arbitrary non-null value is enough here: the function must refuse an output pointer that
    // is already set, since overwriting it could lose a list the caller still owns.
    PACL taken = reinterpret_cast<PACL>(&updated);
    EXPECT_EQ(BuildDaclWithAce(nullptr, &updated, &taken, everyone), 0) << "an output already set";

    // On a key of the user's hive, read back.
    const std::wstring path = L"Software\\KvTest\\AccessControl " + std::to_wstring(GetCurrentProcessId());
    HKEY raw = nullptr;
    // WRITE_DAC is needed to change the key's access list, and KEY_READ includes the right to read
    // it back.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_READ | WRITE_DAC, nullptr, &raw, nullptr),
              ERROR_SUCCESS);
    platform::UniqueHKey key(raw);
    EXPECT_EQ(AddRegKeyAce(key.get(), everyone), 1);
    DWORD needed = 0;
    // The first call has no buffer and only obtains the size; its failure is expected. The vector
    // below has at least one byte, so the second call always gets a real pointer.
    RegGetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, nullptr, &needed);
    std::vector<BYTE> back(needed ? needed : 1);
    ASSERT_EQ(RegGetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, back.data(), &needed), ERROR_SUCCESS);
    // The test looks for the one entry and not for the complete text, because the other entries
    // are inherited from the user's hive and differ between systems.
    EXPECT_NE(sddl(back.data()).find("(A;OICI;0x12019f;;;WD)"), std::string::npos) << sddl(back.data());
    key.reset();
    RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
    EXPECT_EQ(AddRegKeyAce(nullptr, everyone), 0);
}

TEST(PrinterEventHelpers, RollWidthClassesAndRemoteNames) {
    // Each pair is a width and its class, chosen on both sides of each step: 1622 still gives 1446
    // while 1623 already gives 1800, and the next steps lie after 1976, 2515 and 2926. Width 0 has
    // the class 0, and 9999 still falls in the last class, 2976.
    const unsigned widths[][2] = {{0, 0},       {1, 1446},     {1622, 1446}, {1623, 1800}, {1976, 1800},
                                  {1977, 2154}, {2515, 2154},  {2516, 2877}, {2926, 2877}, {2927, 2976},
                                  {9999, 2976}};
    for (const auto& w : widths) EXPECT_EQ(GetRollWidthClass(w[0]), w[1]) << w[0];
    wchar_t computer[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    ASSERT_TRUE(GetComputerNameW(computer, &size));
    std::wstring own(computer, size);
    // The name is lowered because the computer's own name must be recognised regardless of case.
    // GetComputerName has set the size to the length without the terminator, so just the name is
    // changed.
    CharLowerBuffW(own.data(), size);
    EXPECT_EQ(IsRemotePrinterName((L"\\\\" + own + L"\\KV470").c_str()), 0);
    // A server name without a queue behind it is also recognised as this computer. The last three
    // cases lack the two leading backslashes, or any name at all, and count as local.
    EXPECT_EQ(IsRemotePrinterName((L"\\\\" + own).c_str()), 0);
    EXPECT_EQ(IsRemotePrinterName(L"\\\\other-host\\KV470"), 1);
    EXPECT_EQ(IsRemotePrinterName(L"KV470"), 0);
    EXPECT_EQ(IsRemotePrinterName(L"\\KV470"), 0);
    EXPECT_EQ(IsRemotePrinterName(nullptr), 0);
}

// Client-side rendered shared printers show as "\\server\name", the name from the directory
// service's printer data.
TEST_F(EntryPoints, CsrPrinterNamesAndTheShortName) {
    struct Case { const wchar_t* name; DWORD result; };
    const Case malformed[] = {
        {L"Studio", ERROR_INVALID_DATA},
        {L"\\\\CSR|\\queue", ERROR_INVALID_PARAMETER},   // an empty server
        {L"\\\\CSR|server", ERROR_INVALID_PARAMETER},    // no backslash after the server
    };
    for (const Case& c : malformed) {
        // The size starts at 99 so that the clearing to 0 can be seen.
        DWORD size = 99;
        EXPECT_EQ(GetCsrPrinterName(printer_.get(), c.name, nullptr, &size), c.result);
        EXPECT_EQ(size, 0u) << "no output: the size is cleared";
    }
    // The name is well formed this time; what is missing is the printer data it is resolved with.
    // This check has to run before the value is written below, because afterwards the same call
    // finds a name.
    DWORD size = 0;
    EXPECT_EQ(GetCsrPrinterName(printer_.get(), L"\\\\CSR|srv\\x", nullptr, &size), DWORD(ERROR_INVALID_DATA))
        << "no directory-service name yet";

    const std::wstring own = L"Studio KV470";
    ASSERT_EQ(SetPrinterDataExW(printer_.get(), L"DsSpooler", L"printerName", REG_SZ,
                                reinterpret_cast<LPBYTE>(const_cast<wchar_t*>(own.c_str())), DWORD((own.size() + 1) * 2)), DWORD(ERROR_SUCCESS));
    size = 0;
    EXPECT_EQ(GetCsrPrinterName(printer_.get(), L"\\\\CSR|srv\\x", nullptr, &size), DWORD(ERROR_MORE_DATA));
    // The size is in bytes. For this name it is (12 + 1) * 2 = 26, plus 2 * (3 + 1) = 8 for the
    // server "srv", plus 6, which makes 40. The finished name with its terminator takes 19
    // characters or 38 bytes, so the size asked for is an upper bound and not the exact length.
    EXPECT_EQ(size, DWORD((own.size() + 1) * 2 + 2 * (3 + 1) + 6));
    std::vector<wchar_t> out(size / 2, L'#');
    // A size variable of its own, since the call that follows needs the 40 from the query
    // unchanged.
    DWORD short_ = 4;
    EXPECT_EQ(GetCsrPrinterName(printer_.get(), L"\\\\CSR|srv\\x", out.data(), &short_), DWORD(ERROR_MORE_DATA));
    EXPECT_EQ(GetCsrPrinterName(printer_.get(), L"\\\\CSR|srv\\x", out.data(), &size), DWORD(ERROR_SUCCESS));
    EXPECT_STREQ(out.data(), L"\\\\srv\\Studio KV470");

    // The short name of an ordinary queue is its name, at most 31 characters.
    auto data = driverui::CreateCData(modeldata::SystemModelHost(), driverui::SystemEngineHost(), nullptr, printer_.get(),
                                      nullptr, nullptr, 0);
    ASSERT_NE(data, nullptr);
    wchar_t name[32] = {L'#'};
    GetPrinterShortName(name, 32, data.get());
    // The buffer has 32 characters, and one of them goes to the terminator.
    EXPECT_EQ(std::wstring(name), queue_.substr(0, 31));
    wchar_t untouched[32] = {L'#', 0};
    GetPrinterShortName(untouched, 32, nullptr);
    EXPECT_EQ(untouched[0], L'#') << "no settings object: nothing written";
}

// The virtualised copy of the maker's folder goes for the queue's own driver; names that are
// not plain folder names name no folder.
TEST_F(EntryPoints, VirtualizedAppDataOfTheQueuesDriver) {
    const std::wstring folder = VirtualizedAppDataFolder(driver_);
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.find(L"\\virtualized\\"), std::wstring::npos);
    // The 7 characters in front of the driver's name are the maker's folder with its two
    // backslashes.
    EXPECT_EQ(folder.substr(folder.size() - driver_.size() - 7), L"\\Norda\\" + driver_);
    // The subfolder and the file in it make the folder non-empty, so a plain RemoveDirectory would
    // not be enough to delete it.
    ASSERT_EQ(SHCreateDirectoryExW(nullptr, (folder + L"\\sub").c_str(), nullptr), ERROR_SUCCESS);
    const std::wstring file = folder + L"\\sub\\state.dat";
    HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    // The sibling's path begins with the complete path of the driver's folder. A deletion that
    // matched by prefix or wildcard would take it too.
    const std::wstring sibling = folder + L" Other";
    // A sibling left by an interrupted run is accepted, as only its survival matters here.
    ASSERT_TRUE(CreateDirectoryW(sibling.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);

    auto data = driverui::CreateCData(modeldata::SystemModelHost(), driverui::SystemEngineHost(), nullptr, printer_.get(),
                                      nullptr, nullptr, 0);
    ASSERT_NE(data, nullptr);
    DeleteVirtualizedAppData(data.get());
    EXPECT_EQ(GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES) << "the driver's folder is gone";
    EXPECT_NE(GetFileAttributesW(sibling.c_str()), INVALID_FILE_ATTRIBUTES) << "another folder stays";
    RemoveDirectoryW(sibling.c_str());

    // The name becomes part of a path that is deleted recursively, so anything that could lead
    // elsewhere gives an empty result: no name, parent steps, either kind of slash, a drive colon.
    // Two dots in the middle, as in "x..y", are refused as well.
    for (const wchar_t* name : {L"", L"..", L"..\\Other", L"a/b", L"C:", L"x..y"})
        EXPECT_TRUE(VirtualizedAppDataFolder(name).empty()) << std::string(name, name + wcslen(name));
    // There is nothing to check afterwards; the call has to return without settings.
    DeleteVirtualizedAppData(nullptr);
}

// The usage counters of the installed queue land through the registry-service module.
TEST_F(EntryPoints, UsageCountersThroughTheRegistryService) {
    auto data = driverui::CreateCData(modeldata::SystemModelHost(), driverui::SystemEngineHost(), nullptr, printer_.get(),
                                      nullptr, nullptr, 0);
    ASSERT_NE(data, nullptr);
    // Without the service module the counts below would say nothing about the path this test is
    // for, so its absence ends the test here.
    ASSERT_TRUE(data->Registry().HasRegistryService());
    // The counter's key is named after the printer's USB id. Without an id there is no place to
    // count, and the call returns 0.
    EXPECT_EQ(CountUsageEvent(data.get(), u"OpenDriverUI"), 0) << "no USB id for the printer yet";
    const std::wstring printerKey = L"Software\\Norda\\Printer\\" + driver_ + L"\\" + queue_;
    // The id is derived from the process id, so the counter normally starts in a key that does not
    // exist yet.
    const std::wstring usb = L"USB0" + std::to_wstring(GetCurrentProcessId() % 1000);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, printerKey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, L"USBID", 0, REG_SZ, reinterpret_cast<const BYTE*>(usb.c_str()), DWORD((usb.size() + 1) * 2));
    RegCloseKey(key);
    EXPECT_EQ(CountUsageEvent(data.get(), u"OpenDriverUI"), 1);
    EXPECT_EQ(CountUsageEvent(data.get(), u"OpenDriverUI"), 1);
    const std::wstring counters = L"Software\\Norda\\Printer\\Log\\KV470\\" + usb;
    DWORD value = 0, size = sizeof value, type = 0;
    EXPECT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, counters.c_str(), L"OpenDriverUI", RRF_RT_REG_DWORD, &type, &value, &size),
              ERROR_SUCCESS);
    // Two successful calls on a fresh key give 2: the first creates the value and the second reads
    // it and adds one.
    EXPECT_EQ(value, 2u);
    // The counters stand outside the driver's own key, so both trees have to be deleted.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, counters.c_str());
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, (L"Software\\Norda\\Printer\\" + driver_).c_str());
}

using DocumentEventFn = int(WINAPI*)(HANDLE, HDC, int, ULONG, PVOID, ULONG, PVOID);

// Each device context gets its own copy of the merged DEVMODE, freed by the matching post event;
// a document's start records the temporary paths and its end resets the per-job items.
TEST_F(EntryPoints, DocumentEvents) {
    auto event = Export<DocumentEventFn>("DrvDocumentEvent");
    ASSERT_NE(event, nullptr);
    std::vector<std::uint8_t> caller = DriverDevMode();
    const std::int16_t copies = 4;
    std::memcpy(caller.data() + 86, &copies, 2);
    DWORD fields = 0;
    std::memcpy(&fields, caller.data() + 72, 4);
    // As in the job attributes, the copy count needs its dmFields bit to take part in the merge.
    fields |= DM_COPIES;
    std::memcpy(caller.data() + 72, &fields, 4);
    // A copy for comparison: the event must put the merged settings in a block of its own and not
    // write into the caller's.
    const std::vector<std::uint8_t> callerBefore = caller;

    DOCEVENT_CREATEDCPRE pre{nullptr, const_cast<PWSTR>(queue_.c_str()), reinterpret_cast<PDEVMODEW>(caller.data()), FALSE};
    DEVMODEW* handed = nullptr;
    // The output is not a DEVMODE but the address of one: the event stores a pointer there, which
    // is why the output size is that of a pointer.
    ASSERT_EQ(event(printer_.get(), nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof pre, &pre, sizeof handed, &handed), 1);
    ASSERT_NE(handed, nullptr);
    EXPECT_EQ(handed->dmDriverVersion, 0x520);
    EXPECT_EQ(handed->dmCopies, 4) << "the caller's DEVMODE merged";
    EXPECT_EQ(caller, callerBefore) << "the input record is left unchanged";
    DEVMODEW* reset = nullptr;
    PDEVMODEW resetIn = reinterpret_cast<PDEVMODEW>(caller.data());
    // For a reset the input is the address of a DEVMODE pointer, without the surrounding record of
    // the create event.
    ASSERT_EQ(event(printer_.get(), nullptr, DOCUMENTEVENT_RESETDCPRE, sizeof resetIn, &resetIn, sizeof reset, &reset), 1);
    ASSERT_NE(reset, nullptr);
    EXPECT_NE(reset, handed) << "a block of its own";
    // The post event takes the address of the pointer that the pre event gave out. The reset block
    // is released first while the created one stays valid, so the two do not depend on each other.
    // Neither pointer may be used after its post event.
    EXPECT_EQ(event(printer_.get(), nullptr, DOCUMENTEVENT_RESETDCPOST, sizeof reset, &reset, 0, nullptr), 1);
    EXPECT_EQ(event(printer_.get(), nullptr, DOCUMENTEVENT_CREATEDCPOST, sizeof handed, &handed, 0, nullptr), 1);
    DEVMODEW* none = nullptr;
    // A null block is accepted, as happens when the pre event gave nothing out.
    EXPECT_EQ(event(printer_.get(), nullptr, DOCUMENTEVENT_CREATEDCPOST, sizeof none, &none, 0, nullptr), 1);
    DEVMODEW* own = nullptr;
    DOCEVENT_CREATEDCPRE plain{nullptr, const_cast<PWSTR>(queue_.c_str()), nullptr, FALSE};
    ASSERT_EQ(event(printer_.get(), nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof plain, &plain, sizeof own, &own), 1)
        << "without a DEVMODE: the printer's settings";
    EXPECT_EQ(own->dmSize, 220);
    event(printer_.get(), nullptr, DOCUMENTEVENT_CREATEDCPOST, sizeof own, &own, 0, nullptr);
    EXPECT_EQ(event(nullptr, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof plain, &plain, sizeof own, &own), -1)
        << "no settings object";

    // STARTDOC: the user's temporary folder as TempFilePathUser, the spool folder as TempFilePath,
    // and the spool-path state 0 where there is none; a stored state stays.
    auto data = driverui::CreateCData(modeldata::SystemModelHost(), driverui::SystemEngineHost(), nullptr, printer_.get(),
                                      nullptr, nullptr, 0);
    ASSERT_NE(data, nullptr);
    // The item is deleted so that the first start meets the case without a stored state, whatever
    // ran earlier on this queue.
    data->Registry().DeleteItem(186);
    EXPECT_EQ(event(printer_.get(), nullptr, DOCUMENTEVENT_STARTDOCPRE, 0, nullptr, 0, nullptr), 1);
    // Starts as 9, so the 0 checked below must have been read from the registry. A return value of
    // 0 from these item functions means success.
    std::uint32_t state = 9;
    EXPECT_EQ(data->Registry().GetItemDword(186, state), 0);
    EXPECT_EQ(state, 0u);
    ASSERT_EQ(data->Registry().SetItemDword(186, 3), 0);
    EXPECT_EQ(event(printer_.get(), nullptr, DOCUMENTEVENT_STARTDOCPRE, 0, nullptr, 0, nullptr), 1);
    EXPECT_EQ(data->Registry().GetItemDword(186, state), 0);
    EXPECT_EQ(state, 3u) << "a stored state stays";
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    modeldata::Text user, spool;
    EXPECT_EQ(data->Registry().GetItemString(125, user), 0);
    // wchar_t and char16_t are both 16 bits wide on Windows, which is what the cast relies on.
    EXPECT_TRUE(user == modeldata::Text(reinterpret_cast<const char16_t*>(temp)));
    EXPECT_EQ(data->Registry().GetItemString(103, spool), 0);
    EXPECT_FALSE(spool.empty());

    // ENDDOC: the stored check word goes back to 0.
    ASSERT_EQ(data->Registry().SetItemDword(263, 5), 0);
    EXPECT_EQ(event(printer_.get(), nullptr, DOCUMENTEVENT_ENDDOCPRE, 0, nullptr, 0, nullptr), 1);
    std::uint32_t check = 9;
    EXPECT_EQ(data->Registry().GetItemDword(263, check), 0);
    EXPECT_EQ(check, 0u);
    EXPECT_EQ(event(printer_.get(), nullptr, DOCUMENTEVENT_STARTPAGE, 0, nullptr, 0, nullptr), 0) << "not handled";
    // Removes the items stored above along with the driver's whole key, so the following tests do
    // not start with them.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, (L"SOFTWARE\\Norda\\PRINTER\\" + driver_).c_str());
}

// The spooler's printer events on the queue: INITIALIZE copies the driver-information file's
// printer data and the two switch values, writes the model's items and drops the temporary-path
// item; a connection in between (read access) does not change the access of later events;
// DELETE drops the cached device string.
TEST_F(EntryPoints, PrinterEventsPrepareTheQueue) {
    using PrinterEventFn = BOOL(WINAPI*)(LPWSTR, INT, DWORD, LPARAM);
    auto printerEvent = Export<PrinterEventFn>("DrvPrinterEvent");
    ASSERT_NE(printerEvent, nullptr);
    const std::wstring driverKey = L"SOFTWARE\\Norda\\PRINTER\\" + driver_;
    DWORD disable = 1;
    const BYTE stmFunc[3] = {0x01, 0x00, 0x02};
    // The two switches are set on the driver's key and looked for later in the queue's printer
    // data. They have different types, so the copy must keep type and length and cannot treat both
    // as numbers.
    ASSERT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, driverKey.c_str(), L"QY_DISABLE_UPDATE", REG_DWORD, &disable, 4),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, driverKey.c_str(), L"QY_DISABLE_STMFUNC", REG_BINARY, stmFunc, 3),
              ERROR_SUCCESS);
    {
        std::unique_ptr<driverui::CData> data = MakeSettings(printer_.get(), nullptr, false);
        ASSERT_TRUE(data);
        ASSERT_EQ(data->Registry().SetItemString(103, u"C:\\old\\"), 0);
    }
    wchar_t other[] = L"other.dll";
    // A wrong library name is stored first, so the check after the event proves that it was
    // replaced and not merely left in place. The size includes the terminator.
    ASSERT_EQ(SetPrinterDataW(printer_.get(), const_cast<LPWSTR>(L"RYXAPIB6Name"), REG_SZ, reinterpret_cast<BYTE*>(other),
                              sizeof other),
              static_cast<DWORD>(ERROR_SUCCESS));
    {
        CQYMLManager language;  // no shortcut of another run or suite stands there
        ASSERT_EQ(language.Initialize(driver_.c_str(), (install_->DriverFolder() + L"TAV470.INI").c_str(), nullptr, nullptr), S_OK);
        language.RemoveShortcuts();
    }
    auto queue = const_cast<LPWSTR>(queue_.c_str());
    // The order is the point here: the connection event runs before the initialisation, which
    // needs write access for all that is checked below.
    EXPECT_TRUE(printerEvent(queue, PRINTER_EVENT_ADD_CONNECTION, 0, 0));
    EXPECT_TRUE(printerEvent(queue, PRINTER_EVENT_INITIALIZE, 0, 0));

    wchar_t text[64] = {};
    DWORD type = 0, needed = 0;
    ASSERT_EQ(GetPrinterDataW(printer_.get(), const_cast<LPWSTR>(L"RYXAPIB6Name"), &type, reinterpret_cast<BYTE*>(text),
                              sizeof text, &needed),
              static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_STREQ(text, L"KV470RYX.dll");
    DWORD value = 0;
    ASSERT_EQ(GetPrinterDataW(printer_.get(), const_cast<LPWSTR>(L"QY_DISABLE_UPDATE"), &type, reinterpret_cast<BYTE*>(&value),
                              sizeof value, &needed),
              static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(value, 1u);
    BYTE bytes[8] = {};
    ASSERT_EQ(GetPrinterDataW(printer_.get(), const_cast<LPWSTR>(L"QY_DISABLE_STMFUNC"), &type, bytes, sizeof bytes, &needed),
              static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    // The vector is built with the returned length, so a copy that is too long or too short fails
    // as well as one with wrong bytes.
    EXPECT_EQ(std::vector<BYTE>(bytes, bytes + needed), std::vector<BYTE>(stmFunc, stmFunc + 3));
    ASSERT_EQ(GetPrinterDataW(printer_.get(), const_cast<LPWSTR>(L"STMSetting"), &type, reinterpret_cast<BYTE*>(&value),
                              sizeof value, &needed),
              static_cast<DWORD>(ERROR_SUCCESS));

    // A local queue with "QY_DISABLE_UPDATE": every shortcut but the update program's (501).
    EXPECT_TRUE(FileExists(ShortcutFolder() + L"Status Monitor.lnk"));
    EXPECT_TRUE(FileExists(ShortcutFolder() + L"KV470 Utility.lnk")) << "the name from the language module's strings";
    EXPECT_FALSE(FileExists(ShortcutFolder() + L"Driver Update.lnk"));
    // No output is requested: the call only confirms that the value exists and is a DWORD, because
    // the language itself depends on the system.
    EXPECT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, driverKey.c_str(), L"ShortcutLangID", RRF_RT_REG_DWORD, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(GetPrinterDataW(printer_.get(), const_cast<LPWSTR>(L"ActiveRegionInfo"), &type, reinterpret_cast<BYTE*>(&value),
                              sizeof value, &needed),
              static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(value, 1u) << "the region applied once";
    {
        CQYMLManager language;
        ASSERT_EQ(language.Initialize(driver_.c_str(), (install_->DriverFolder() + L"TAV470.INI").c_str(), nullptr, nullptr), S_OK);
        EXPECT_EQ(language.RemoveShortcuts(), S_OK);
        EXPECT_FALSE(FileExists(ShortcutFolder() + L"Status Monitor.lnk"));
    }

    std::unique_ptr<driverui::CData> data = MakeSettings(printer_.get(), nullptr, false);
    ASSERT_TRUE(data);
    std::uint32_t item = 0;
    ASSERT_EQ(data->Registry().GetItemDword(266, item), 0);
    EXPECT_EQ(item, 1u);
    std::vector<std::uint8_t> gone;
    // A result other than 0 means that the item is not there; the temporary path stored at the
    // start has been dropped.
    EXPECT_NE(data->Registry().GetItem(103, gone), 0);

    const std::uint8_t id[4] = {'I', 0, 'D', 0};
    // A device string is planted for the DELETE event to remove; without it the check after the
    // event would pass even if nothing was dropped.
    ASSERT_EQ(data->Registry().SetItem(286, id, sizeof id), 0);
    EXPECT_TRUE(printerEvent(queue, PRINTER_EVENT_DELETE, 0, 0));
    EXPECT_NE(data->Registry().GetItem(286, gone), 0);
    // An unknown event and a missing printer name are both answered with TRUE, so they do not look
    // like failures to the spooler.
    EXPECT_TRUE(printerEvent(queue, 99, 0, 0));
    EXPECT_TRUE(printerEvent(nullptr, PRINTER_EVENT_INITIALIZE, 0, 0));
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, driverKey.c_str());
}

// What an initialisation stores for the driver: its keys, item 105 (the driver's data folder,
// written anew after the stale one is dropped), item 126 from the information file's "APFRES"
// in both views, the duplex item of the model's duplex kinds; the registry-service module asked
// for write access (ordinal 20, KEY_WRITE, zeroed outputs) by each queue event and the driver's
// installation; the header of an install-default record of version 1 applied to the queue.
TEST_F(EntryPoints, InitialisationStoresTheDriversItems) {
    using PrinterEventFn = BOOL(WINAPI*)(LPWSTR, INT, DWORD, LPARAM);
    using DriverEventFn = BOOL(WINAPI*)(DWORD, DWORD, LPBYTE, LPARAM);
    auto printerEvent = Export<PrinterEventFn>("DrvPrinterEvent");
    auto driverEvent = Export<DriverEventFn>("DrvDriverEvent");
    ASSERT_NE(printerEvent, nullptr);
    ASSERT_NE(driverEvent, nullptr);
    const std::wstring dataFile = install_->DriverFolder() + L"TAV470.INI";
    std::wstring log = install_->DriverFolder() + test::kRegistryServiceModule;
    // The log stands next to the service module under the same name, with the last four characters
    // replaced by the new extension. It is deleted before the first event, so that it holds just
    // the calls of this test.
    log.replace(log.size() - 4, 4, L".log");
    DeleteFileW(log.c_str());
    ASSERT_TRUE(WritePrivateProfileStringW(L"User Mode Printer Driver Information", L"APFRES", L"TAV470.APF", dataFile.c_str()));
    // The clean-up is a destructor because the test has many fatal checks, and each of them leaves
    // the function early. Passing null as the value removes the entry from the information file,
    // which the other tests use too.
    struct CleanUp {
        std::wstring driver, file;
        ~CleanUp() {
            WritePrivateProfileStringW(L"User Mode Printer Driver Information", L"APFRES", nullptr, file.c_str());
            CQYMLManager language;  // the shortcuts the events made
            if (SUCCEEDED(language.Initialize(driver.c_str(), file.c_str(), nullptr, nullptr))) language.RemoveShortcuts();
        }
    } cleanUp{driver_, dataFile};
    {
        std::unique_ptr<driverui::CData> data = MakeSettings(printer_.get(), nullptr, false);
        ASSERT_TRUE(data);
        // Written to both registry views, so that a new value in just one of them would leave the
        // stale folder visible in the other.
        ASSERT_EQ(data->Registry().SetItemString(105, u"C:\\stale\\", modeldata::RegView::Both), 0);
    }
    // An install-default record of version 1: the queue's own DEVMODE, the status-monitor
    // switch turned over.
    DWORD type = 0, needed = 0, stm = 0;
    ASSERT_EQ(GetPrinterDataW(printer_.get(), const_cast<LPWSTR>(L"STMSetting"), &type, reinterpret_cast<BYTE*>(&stm),
                              sizeof stm, &needed),
              static_cast<DWORD>(ERROR_SUCCESS));
    // The record is 1024 bytes of header area followed by the 1016-byte DEVMODE, 2040 in all. The
    // switch is the third header word; stm ^ 1 turns 0 into 1 and 1 into 0, so the event has to
    // change the stored value whatever it was.
    std::vector<BYTE> record(2040, 0);
    const std::vector<std::uint8_t> own = DriverDevMode();
    const DWORD header[3] = {1, 1, stm ^ 1};
    std::memcpy(record.data(), header, sizeof header);
    std::memcpy(record.data() + 1024, own.data(), own.size());
    ASSERT_EQ(SetPrinterDataW(printer_.get(), const_cast<LPWSTR>(L"InstallDefaultDevmode"), REG_BINARY, record.data(),
                              static_cast<DWORD>(record.size())),
              static_cast<DWORD>(ERROR_SUCCESS));

    wchar_t common[MAX_PATH] = {};
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, common)));
    const std::wstring folder = std::wstring(common) + L"\\Norda\\" + driver_ + L"\\";
    DeleteFileW((folder + L"TAV470.UCF").c_str());  // the user-settings file is made anew

    auto queue = const_cast<LPWSTR>(queue_.c_str());
    // From here on three calls are expected to reach the service module: this one, the
    // initialisation and the driver installation below. A further event in this test would change
    // the log compared at the end.
    ASSERT_TRUE(printerEvent(queue, PRINTER_EVENT_ADD_CONNECTION, 0, 0));
    ASSERT_TRUE(printerEvent(queue, PRINTER_EVENT_INITIALIZE, 0, 0));
    EXPECT_NE(GetFileAttributesW((folder + L"TAV470.UCF").c_str()), INVALID_FILE_ATTRIBUTES) << "the user-settings file";
    DRIVER_INFO_3W info{};
    info.pName = const_cast<LPWSTR>(driver_.c_str());
    info.pDataFile = const_cast<LPWSTR>(dataFile.c_str());
    ASSERT_TRUE(driverEvent(DRIVER_EVENT_INITIALIZE, 3, reinterpret_cast<LPBYTE>(&info), 0));

    DWORD now = 0;
    ASSERT_EQ(GetPrinterDataW(printer_.get(), const_cast<LPWSTR>(L"STMSetting"), &type, reinterpret_cast<BYTE*>(&now),
                              sizeof now, &needed),
              static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(now, stm ^ 1) << "the record's status-monitor switch";
    const BYTE shortValue = 0;  // no whole record any more (the spooler of this system cannot delete a value)
    SetPrinterDataW(printer_.get(), const_cast<LPWSTR>(L"InstallDefaultDevmode"), REG_BINARY, const_cast<BYTE*>(&shortValue), 1);
    // The switch goes back to its earlier value after the comparison, so later tests find the
    // queue as it was.
    SetPrinterDataW(printer_.get(), const_cast<LPWSTR>(L"STMSetting"), REG_DWORD, reinterpret_cast<BYTE*>(&stm), sizeof stm);

    std::unique_ptr<driverui::CData> data = MakeSettings(printer_.get(), nullptr, false);
    ASSERT_TRUE(data);
    const std::wstring apf = install_->DriverFolder() + L"TAV470.APF";
    // Both views are read separately, since 32-bit and 64-bit programs see different parts of the
    // registry and each needs the items.
    for (modeldata::RegView view : {modeldata::RegView::View64, modeldata::RegView::View32}) {
        std::vector<std::uint8_t> bytes;
        ASSERT_EQ(data->Registry().GetItem(105, bytes, view), 0);
        // The bytes are read as a string up to its terminator, so the comparison also requires
        // that the terminator was stored.
        EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(bytes.data())), folder);
        ASSERT_EQ(data->Registry().GetItem(126, bytes, view), 0);
        EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(bytes.data())), apf);
    }
    EXPECT_NE(GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES) << "the data folder is made";
    // The KV470 offers neither the second nor the third duplex kind: no DUPLEXINFO.
    EXPECT_FALSE(data->HasDuplexKind(2) || data->HasDuplexKind(3));
    for (modeldata::RegView view : {modeldata::RegView::View64, modeldata::RegView::View32}) {
        std::vector<std::uint8_t> duplex;
        // The item has to be absent in both views, not just empty.
        EXPECT_NE(data->Registry().GetItem(265, duplex, view), 0);
    }
    HKEY raw = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                            (L"SOFTWARE\\Norda\\PRINTER\\" + driver_ + L"\\" + queue_).c_str(), 0, KEY_READ, &raw),
              ERROR_SUCCESS)
        << "the queue's key";
    if (raw) RegCloseKey(raw);

    std::ifstream in{std::filesystem::path(log)};
    std::vector<std::string> calls;
    for (std::string line; std::getline(in, line);) {
        // A line may end in a carriage return, depending on how the log was written; without this
        // step such a line would not compare equal.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        calls.push_back(line);
    }
    // The comparison is exact in number and order. The settings objects made directly by this test
    // before and after the events must therefore not ask for access themselves.
    EXPECT_EQ(calls, std::vector<std::string>(3, "CheckAccess 0x00020006 0 0"))
        << "a connection, an initialisation and the driver's installation";
    // Windows does not delete a file that is still open this way, so the stream is closed first.
    in.close();
    DeleteFileW(log.c_str());
}

// The driver events: installing lays out the version-4 port keys in both views with the
// information file's numbers; removing takes them and the driver's key away (both views); other
// events or levels are refused.
TEST_F(EntryPoints, DriverEventsInstallAndRemoveTheRegistryKeys) {
    using DriverEventFn = BOOL(WINAPI*)(DWORD, DWORD, LPBYTE, LPARAM);
    auto driverEvent = Export<DriverEventFn>("DrvDriverEvent");
    ASSERT_NE(driverEvent, nullptr);
    const std::wstring dataFile = install_->DriverFolder() + L"TAV470.INI";
    DRIVER_INFO_3W info{};
    info.pName = const_cast<LPWSTR>(driver_.c_str());
    info.pDataFile = const_cast<LPWSTR>(dataFile.c_str());
    // Returns the number, or -1 when the key or the value is missing or has another type. The
    // expected numbers are 30, 60 and 0, so a missing value cannot be mistaken for a stored 0.
    auto dword = [](const wchar_t* key, const wchar_t* name, REGSAM view) -> long {
        HKEY raw = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ | view, &raw) != ERROR_SUCCESS) return -1;
        platform::UniqueHKey k(raw);
        DWORD value = 0, size = sizeof value, type = 0;
        if (RegQueryValueExW(k.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
            type != REG_DWORD)
            return -1;
        return static_cast<long>(value);
    };
    auto exists = [](const wchar_t* key, REGSAM view) {
        HKEY raw = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ | view, &raw) != ERROR_SUCCESS) return false;
        RegCloseKey(raw);
        return true;
    };
    EXPECT_FALSE(driverEvent(DRIVER_EVENT_INITIALIZE, 2, reinterpret_cast<LPBYTE>(&info), 0));
    EXPECT_FALSE(driverEvent(7, 3, reinterpret_cast<LPBYTE>(&info), 0));
    DRIVER_INFO_3W empty{};
    // An accepted event and level with a record that names no driver succeeds; unlike the two
    // calls above, it is not an error.
    EXPECT_TRUE(driverEvent(DRIVER_EVENT_INITIALIZE, 3, reinterpret_cast<LPBYTE>(&empty), 0));

    ASSERT_TRUE(driverEvent(DRIVER_EVENT_INITIALIZE, 3, reinterpret_cast<LPBYTE>(&info), 0));
    // The same keys are checked through both registry views, because the WOW64 redirection keeps
    // separate copies for 32-bit and 64-bit programs.
    for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
        EXPECT_TRUE(exists(L"SOFTWARE\\Norda\\RyxPrinter4\\RyxAPI4", view));
        EXPECT_TRUE(exists(L"SOFTWARE\\Norda\\RyxPrinter4\\OldRyxAPIPorts", view));
        EXPECT_EQ(dword(L"SOFTWARE\\Norda\\RyxPrinter4\\SHARE4\\Env", L"StatusNoChkTime", view), 30);
        EXPECT_EQ(dword(L"SOFTWARE\\Norda\\RyxPrinter4\\SAgent4\\Env", L"SS_RyxRcvCmdTimeOut", view), 60);
        EXPECT_EQ(dword(L"SOFTWARE\\Norda\\RyxPrinter4\\SAgent4", L"AllowMonitoring", view), 0);
    }
    const std::wstring driverKey = L"SOFTWARE\\Norda\\PRINTER\\" + driver_;
    DWORD one = 1;
    // A subkey with a value is added in each view, so that the removal has to delete a whole tree:
    // RegDeleteKey refuses a key that still has subkeys.
    for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
        HKEY raw = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, (driverKey + L"\\Queue").c_str(), 0, nullptr, 0, KEY_WRITE | view,
                                  nullptr, &raw, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(raw, L"Item", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), sizeof one);
        RegCloseKey(raw);
    }
    {
        CQYMLManager language;
        ASSERT_EQ(language.Initialize(driver_.c_str(), dataFile.c_str(), nullptr, nullptr), S_OK);
        // The shortcuts are made directly and not by an event, and one of them is checked, so
        // their absence after the removal is known to come from the delete event.
        ASSERT_EQ(language.UpdateShortcuts(nullptr, 0), S_OK);
        ASSERT_TRUE(FileExists(ShortcutFolder() + L"Driver Update.lnk"));
    }
    ASSERT_TRUE(driverEvent(DRIVER_EVENT_DELETE, 3, reinterpret_cast<LPBYTE>(&info), 0));
    for (const wchar_t* link : {L"Driver Update.lnk", L"Status Monitor.lnk", L"KV470 Utility.lnk"})
        EXPECT_FALSE(FileExists(ShortcutFolder() + link)) << "removed with the driver";
    // The path ends in a backslash, so this asks about the folder itself; it can only be removed
    // once the links in it are gone.
    EXPECT_FALSE(FileExists(ShortcutFolder())) << "and their folder";
    // The driver's own key and the port keys have to be gone in both views; a removal that handled
    // only the caller's own view would leave the other half behind.
    for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
        EXPECT_FALSE(exists(driverKey.c_str(), view));
        EXPECT_FALSE(exists(L"SOFTWARE\\Norda\\RyxPrinter4\\RyxAPI4", view));
        EXPECT_FALSE(exists(L"SOFTWARE\\Norda\\RyxPrinter4\\SAgent4", view));
    }
}

}  // namespace
}  // namespace kv::driversystem
