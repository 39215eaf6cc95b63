// The printer-status refresh of the two editions as the job-control side calls it: the pre-print
// status (extended function 8) of Tavisk and of Taviskex, each the configuration module of an
// installed KV470 queue whose driver information names a stand-in utility library. Edition A
// runs the library's print-setting check once and its answer reaches the job's flags; edition B
// never runs it. Both leave the same status items in the printer's registry key.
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

class EditionStatus : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The driver's status module with the information module and the emulator library: the
        // queues' printer is an emulated KV470 that answers the status.
        queues_ = std::make_unique<kv::editionb::test::EditionQueues>(
            L"EdStatus", "KvSystemTestUtility.dll", std::vector<std::wstring>{L"KvSystemTestUtility.dll"},
            [](std::vector<std::uint8_t>& dat) {
                // The model stores the refresh's identification, paper and BRS items.
                using namespace kv::modeldata;
                const std::uint32_t block = LoadU32(&dat[file_header::kDatOffset]);
                StoreU32(&dat[block + dat_header::kCaps2], LoadU32(&dat[block + dat_header::kCaps2]) | kRefreshCaps);
            },
            true);
        // Kept loaded from the driver folder: the settings load this same module for the check.
        if (queues_->Ok()) utility_.reset(LoadLibraryW((queues_->DriverFolder() + L"KvSystemTestUtility.dll").c_str()));
    }
    static void TearDownTestSuite() {
        utility_.reset();
        queues_.reset();
    }

    static std::unique_ptr<kv::editionb::test::EditionQueues> queues_;
    static kv::platform::UniqueModule utility_;
};
std::unique_ptr<kv::editionb::test::EditionQueues> EditionStatus::queues_;
kv::platform::UniqueModule EditionStatus::utility_;

TEST_F(EditionStatus, PrintSettingCheckInEditionAOnlyAndTheSameStatusItems) {
    ASSERT_TRUE(queues_->Ok()) << queues_->Error();
    ASSERT_TRUE(utility_);
    auto checks = reinterpret_cast<CountFn>(GetProcAddress(utility_.get(), "TestUtilityCheckCalls"));
    ASSERT_NE(checks, nullptr);
    // The printer holds another medium than the job asks for.
    SetEnvironmentVariableW(L"KV_TESTUTIL_CHECK", L"0 0 1");

    std::map<char, Values> items;
    for (const kv::editionb::test::EditionQueue& q : queues_->Queues()) {
        SCOPED_TRACE(std::string("edition ") + q.edition);
        kv::platform::UniqueModule module(LoadLibraryW((ModuleFolder() + q.module).c_str()));
        ASSERT_TRUE(module);
        auto props = reinterpret_cast<DocumentPropertiesFn>(GetProcAddress(module.get(), "DrvDocumentProperties"));
        auto ex = reinterpret_cast<ExFn>(GetProcAddress(module.get(), "DRVUIExFunc1"));
        ASSERT_TRUE(props && ex);
        kv::platform::UniquePrinter printer;
        ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(q.queue.c_str()), printer.put(), nullptr));
        std::vector<std::uint8_t> devMode(1016, 0);
        ASSERT_EQ(props(nullptr, printer.get(), nullptr, reinterpret_cast<PDEVMODEW>(devMode.data()), nullptr, DM_OUT_BUFFER),
                  IDOK);

        // The printer's reply: a serial number and the paper-remaining warning.
        const std::string name(q.queue.begin(), q.queue.end());
        ASSERT_EQ(KvEmuReset(name.c_str()), 0);
        const std::uint8_t warnings[] = {0x00};
        ASSERT_EQ(KvEmuSetWarnings(name.c_str(), warnings, 1), 0);
        ASSERT_EQ(KvEmuSetSerial(name.c_str(), "KV47001234"), 0);
        // The cartridges' marks (field 24) in the reply: the status module's genuine check reads
        // them there and never falls back to the chip check the emulated printer does not answer.
        ASSERT_EQ(KvEmuSetCartridgeFlags(name.c_str(), 0, 0, 1), 0);

        const LONG before = checks();
        std::vector<std::uint8_t> block(sizeof(DrvUiPrePrintStatus), 0);
        auto* status = reinterpret_cast<DrvUiPrePrintStatus*>(block.data());
        DrvUiPrePrintRequest request{devMode.data(), printer.get(), nullptr};
        ASSERT_EQ(ex(8, 0, &request, status), 1);
        ASSERT_NE(status->status, nullptr);
        EXPECT_EQ(ex(9, 0, status->status, nullptr), 1);
        const bool a = q.edition == 'A';
        EXPECT_EQ(checks() - before, a ? 1 : 0) << "the print-setting check";
        EXPECT_EQ(status->flags & kMediaDiffers, a ? kMediaDiffers : 0u) << "the check's answer in the job's flags";
        items[q.edition] = ReadValues(L"SOFTWARE\\Norda\\PRINTER\\" + q.driver + L"\\" + q.queue);
    }
    SetEnvironmentVariableW(L"KV_TESTUTIL_CHECK", nullptr);
    EXPECT_EQ(items['A'].count(L"PaperRemain"), 1u) << "the refresh stored the status items";
    EXPECT_EQ(items['A'].count(L"SerialNo"), 1u) << "the printer's serial number";
    EXPECT_TRUE(items['A'] == items['B']) << "the same status items in both editions";
}

}  // namespace
