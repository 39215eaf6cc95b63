// The printer-status refresh of the two editions as the job-control side calls it: the pre-print
// status (extended function 8) of Tavisk and of Taviskex, each the configuration module of an
// installed KV470 queue of an emulated KV470. On the data set's own utility library (Oakridge,
// with the suite's module list, print-mode file and machine control), edition A's refresh checks
// the job's media against the paper the printer has loaded and the answer reaches the job's
// flags; edition B's never does. Both leave the same status items in the printer's registry key.
// How often the check runs is counted by a stand-in utility library (KvSystemTestUtility), which
// only counts: the real one cannot.
#include <windows.h>
#include <winspool.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "driver/ui/editionb/tests/EditionQueues.h"
#include "driver/ui/system/tests/InstalledDriverKit.h"
#include "driver/ui/jobblocks/ExchangeBlocks.h"
#include "driver/ui/modeldata/ModelDataLayout.h"
#include "layers/printer/kv470emu_control.h"
#include "platform/handles.h"

namespace {

using kv::modeldata::test::ModuleFolder;

using DocumentPropertiesFn = LONG(WINAPI*)(HWND, HANDLE, LPWSTR, PDEVMODEW, PDEVMODEW, DWORD);
using ExFn = int(WINAPI*)(int, int, void*, void*);
using CountFn = LONG (*)();

constexpr std::uint32_t kMediaDiffers = 0x4;
// Identification, serial, paper-remaining and BRS items of the status refresh (the third
// capability word).
constexpr std::uint32_t kRefreshCaps = 0x10000 | 0x20000 | 0x80000 | 0x200000;   // the printer-check bit of a media that differs

// The values of a registry key: name -> (type, bytes).
using Values = std::map<std::wstring, std::pair<DWORD, std::vector<std::uint8_t>>>;
Values ReadValues(const std::wstring& key) {
    Values out;
    kv::platform::UniqueHKey h;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, h.put()) != ERROR_SUCCESS) return out;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD nameChars = 256, type = 0, size = 0;
        if (RegEnumValueW(h.get(), i, name, &nameChars, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
        std::vector<std::uint8_t> bytes(size);
        nameChars = 256;
        if (RegEnumValueW(h.get(), i, name, &nameChars, nullptr, &type, bytes.data(), &size) != ERROR_SUCCESS) break;
        bytes.resize(size);
        out[name] = {type, bytes};
    }
    return out;
}

// The model stores the refresh's identification, paper and BRS items.
void WithRefreshItems(std::vector<std::uint8_t>& dat) {
    using namespace kv::modeldata;
    const std::uint32_t block = LoadU32(&dat[file_header::kDatOffset]);
    StoreU32(&dat[block + dat_header::kCaps2], LoadU32(&dat[block + dat_header::kCaps2]) | kRefreshCaps);
}

// One queue's refresh as job control runs it: the queue's own DEVMODE, the printer's reply (a
// serial number, the paper-remaining warning, `paperKind` loaded 17 inch wide), functions 8 and 9.
struct Refresh {
    std::uint32_t flags = 0;
    Values items;
};
void RunRefresh(const kv::editionb::test::EditionQueue& q, std::uint8_t paperKind, Refresh& out) {
    kv::platform::UniqueModule module(LoadLibraryW((ModuleFolder() + q.module).c_str()));
    ASSERT_TRUE(module);
    auto props = reinterpret_cast<DocumentPropertiesFn>(GetProcAddress(module.get(), "DrvDocumentProperties"));
    auto ex = reinterpret_cast<ExFn>(GetProcAddress(module.get(), "DRVUIExFunc1"));
    ASSERT_TRUE(props && ex);
    kv::platform::UniquePrinter printer;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(q.queue.c_str()), printer.put(), nullptr));
    std::vector<std::uint8_t> devMode(1016, 0);
    ASSERT_EQ(props(nullptr, printer.get(), nullptr, reinterpret_cast<PDEVMODEW>(devMode.data()), nullptr, DM_OUT_BUFFER), IDOK);

    const std::string name(q.queue.begin(), q.queue.end());
    ASSERT_EQ(KvEmuReset(name.c_str()), 0);
    const std::uint8_t warnings[] = {0x00};
    ASSERT_EQ(KvEmuSetWarnings(name.c_str(), warnings, 1), 0);
    ASSERT_EQ(KvEmuSetSerial(name.c_str(), "KV47001234"), 0);
    ASSERT_EQ(KvEmuSetPaper(name.c_str(), 6120, paperKind, 4000), 0);
    // The cartridges' marks (field 24) in the reply: the status module's genuine check reads
    // them there and never falls back to the chip check the emulated printer does not answer.
    ASSERT_EQ(KvEmuSetCartridgeFlags(name.c_str(), 0, 0, 1), 0);

    std::vector<std::uint8_t> block(sizeof(DrvUiPrePrintStatus), 0);
    auto* status = reinterpret_cast<DrvUiPrePrintStatus*>(block.data());
    DrvUiPrePrintRequest request{devMode.data(), printer.get(), nullptr};
    ASSERT_EQ(ex(8, 0, &request, status), 1);
    ASSERT_NE(status->status, nullptr);
    out.flags = status->flags;
    EXPECT_EQ(ex(9, 0, status->status, nullptr), 1);
    out.items = ReadValues(L"SOFTWARE\\Norda\\PRINTER\\" + q.driver + L"\\" + q.queue);
}

class EditionStatus : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The suite's files (and with them the emulated platform, loaded before the queues'
        // initialisation starts the driver's programs) and machine control where the module list
        // names it; the driver's status module with the information module and the emulator
        // library: the queues' printer is an emulated KV470 that answers the status.
        suite_ = std::make_unique<kv::driversystem::test::SuiteFiles>();
        machineControl_ = suite_->InstallMachineControl();
        queues_ = std::make_unique<kv::editionb::test::EditionQueues>(
            L"EdStatus", "Oakridge.dll", std::vector<std::wstring>{L"Oakridge.dll"}, WithRefreshItems, true);
    }
    static void TearDownTestSuite() {
        queues_.reset();
        suite_.reset();
    }

    static inline std::unique_ptr<kv::driversystem::test::SuiteFiles> suite_;
    static inline bool machineControl_ = false;
    static inline std::unique_ptr<kv::editionb::test::EditionQueues> queues_;
};

// The job asks for the first glossy media (700, the firmware's paper 0); the printer holds it, or
// the second glossy media (701, paper 1), or the matte one (702, paper 50).
TEST_F(EditionStatus, RealPrintSettingCheckReachesTheFlagsInEditionAOnlyWithTheSameStatusItems) {
    ASSERT_TRUE(machineControl_) << "machine control copied where the module list names it";
    ASSERT_TRUE(queues_->Ok()) << queues_->Error();
    struct Case {
        std::uint8_t paperKind;
        bool differs;
    };
    const Case cases[] = {{0, false}, {1, true}, {50, true}};
    for (const Case& c : cases) {
        std::map<char, Refresh> refresh;
        for (const kv::editionb::test::EditionQueue& q : queues_->Queues()) {
            SCOPED_TRACE(testing::Message() << "edition " << q.edition << ", the printer's paper " << int(c.paperKind));
            ASSERT_NO_FATAL_FAILURE(RunRefresh(q, c.paperKind, refresh[q.edition]));
            const bool flagged = q.edition == 'A' && c.differs;
            EXPECT_EQ(refresh[q.edition].flags & kMediaDiffers, flagged ? kMediaDiffers : 0u)
                << "the check's answer in the job's flags";
        }
        EXPECT_EQ(refresh['A'].items.count(L"PaperRemain"), 1u) << "the refresh stored the status items";
        EXPECT_EQ(refresh['A'].items.count(L"SerialNo"), 1u) << "the printer's serial number";
        EXPECT_TRUE(refresh['A'].items == refresh['B'].items) << "the same status items in both editions";
    }
}

// The count of the check's calls, which the real library cannot give: a stand-in that counts
// them and answers "another medium" takes its place in the driver information.
class EditionStatusCount : public testing::Test {
protected:
    static void SetUpTestSuite() {
        emulated_ = LoadLibraryW((ModuleFolder() + L"KvPlatformEmu.dll").c_str());
        queues_ = std::make_unique<kv::editionb::test::EditionQueues>(
            L"EdCount", "KvSystemTestUtility.dll", std::vector<std::wstring>{L"KvSystemTestUtility.dll"}, WithRefreshItems,
            true);
        // Kept loaded from the driver folder: the settings load this same module for the check.
        if (queues_->Ok()) utility_.reset(LoadLibraryW((queues_->DriverFolder() + L"KvSystemTestUtility.dll").c_str()));
    }
    static void TearDownTestSuite() {
        utility_.reset();
        queues_.reset();
    }

    static inline HMODULE emulated_ = nullptr;  // kept for the process: the seams never forget it
    static inline std::unique_ptr<kv::editionb::test::EditionQueues> queues_;
    static inline kv::platform::UniqueModule utility_;
};

TEST_F(EditionStatusCount, EditionARunsTheCheckOnceEditionBNever) {
    ASSERT_NE(emulated_, nullptr);
    ASSERT_TRUE(queues_->Ok()) << queues_->Error();
    ASSERT_TRUE(utility_);
    auto checks = reinterpret_cast<CountFn>(GetProcAddress(utility_.get(), "TestUtilityCheckCalls"));
    ASSERT_NE(checks, nullptr);
    SetEnvironmentVariableW(L"KV_TESTUTIL_CHECK", L"0 0 1");
    for (const kv::editionb::test::EditionQueue& q : queues_->Queues()) {
        SCOPED_TRACE(std::string("edition ") + q.edition);
        const LONG before = checks();
        Refresh refresh;
        ASSERT_NO_FATAL_FAILURE(RunRefresh(q, 0, refresh));
        EXPECT_EQ(checks() - before, q.edition == 'A' ? 1 : 0) << "the print-setting check";
    }
    SetEnvironmentVariableW(L"KV_TESTUTIL_CHECK", nullptr);
}

}  // namespace
