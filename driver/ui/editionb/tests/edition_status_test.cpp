// The printer-status refresh of the two editions as the job-control side calls it: the pre-print
// status (extended function 8) of Tavisk and of Taviskex, each the configuration module of an
// installed KV470 queue whose driver information names a stand-in utility library. Edition A
// runs the library's print-setting check once and its answer reaches the job's flags; edition B
// never runs it. Both leave the same status items in the printer's registry key.
#include <windows.h>
#include <winspool.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "driver/ui/jobblocks/ExchangeBlocks.h"
#include "driver/ui/modeldata/tests/WineTestPaths.h"
#include "layers/driverinstall/driver_install.h"
#include "platform/handles.h"

namespace {

using kv::modeldata::test::DosPath;
using kv::modeldata::test::ModuleFolder;

using DocumentPropertiesFn = LONG(WINAPI*)(HWND, HANDLE, LPWSTR, PDEVMODEW, PDEVMODEW, DWORD);
using ExFn = int(WINAPI*)(int, int, void*, void*);
using CountFn = LONG (*)();

constexpr bool k64 = sizeof(void*) == 8;
constexpr std::uint32_t kMediaDiffers = 0x4;   // the printer-check bit of a media that differs

std::string ReadText(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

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

// One queue of an edition: its driver takes that edition's module as configuration module.
struct EditionQueue {
    const char* edition;
    std::wstring module;
    std::wstring queue, driver;
    std::unique_ptr<kv::layers::DriverInstall> install;
};

class EditionStatus : public testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::wstring id = std::to_wstring(GetCurrentProcessId());
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        source_ = std::wstring(temp) + L"kv_edition_status_" + id;
        CreateDirectoryW(source_.c_str(), nullptr);
        // The KV470's driver information with the stand-in utility library as key 120's module.
        const std::wstring data = DosPath(KV_DRIVERDATA_DIR);
        std::string ini = ReadText(data + L"\\TAV470.INI");
        const std::string utility = "ZULCommonUtility=Oakridge.dll";
        const std::size_t at = ini.find(utility);
        if (at == std::string::npos) return;
        ini.replace(at, utility.size(), "ZULCommonUtility=KvSystemTestUtility.dll");
        iniName_ = L"TAVED" + id + L".INI";
        std::ofstream(std::filesystem::path(source_ + L"\\" + iniName_), std::ios::binary) << ini;
        CopyFileW((data + L"\\TAV470.DAT").c_str(), (source_ + L"\\TAV470.DAT").c_str(), FALSE);
        queues_.clear();
        queues_.push_back({"A", KV_TAVISK_DLL, L"KV470 Edition A " + id, {}, {}});
        queues_.push_back({"B", KV_TAVISKEX_DLL, L"KV470 Edition B " + id, {}, {}});
        for (EditionQueue& q : queues_) {
            q.driver = q.queue + L" Driver";
            q.install = std::make_unique<kv::layers::DriverInstall>(q.queue, q.driver, source_, ModuleFolder() + q.module,
                                                                    iniName_, std::vector<std::wstring>{L"TAV470.DAT"});
        }
        if (!queues_[0].install->Ok()) return;
        const std::wstring folder = queues_[0].install->DriverFolder();
        for (const wchar_t* f : {L"KvSystemTestUtility.dll", L"Taviskres32.dll", k64 ? L"Taviskimg64.dll" : L"Taviskimg32.dll",
                                 k64 ? L"Vantry64.dll" : L"Vantry32.dll", L"Tavlmw.dll"})
            CopyFileW((ModuleFolder() + f).c_str(), (folder + f).c_str(), FALSE);
        // Kept loaded from the driver folder: the settings load this same module for the check.
        utility_.reset(LoadLibraryW((folder + L"KvSystemTestUtility.dll").c_str()));
    }
    static void TearDownTestSuite() {
        utility_.reset();
        for (EditionQueue& q : queues_) {
            RegDeleteTreeW(HKEY_LOCAL_MACHINE, (L"SOFTWARE\\Norda\\PRINTER\\" + q.driver).c_str());
            q.install.reset();
            DeletePrinterDriverW(nullptr, nullptr, const_cast<LPWSTR>(q.driver.c_str()));
        }
        queues_.clear();
        DeleteFileW((source_ + L"\\" + iniName_).c_str());
        DeleteFileW((source_ + L"\\TAV470.DAT").c_str());
        RemoveDirectoryW(source_.c_str());
    }

    static std::wstring source_, iniName_;
    static std::vector<EditionQueue> queues_;
    static kv::platform::UniqueModule utility_;
};
std::wstring EditionStatus::source_, EditionStatus::iniName_;
std::vector<EditionQueue> EditionStatus::queues_;
kv::platform::UniqueModule EditionStatus::utility_;

TEST_F(EditionStatus, PrintSettingCheckInEditionAOnlyAndTheSameStatusItems) {
    ASSERT_EQ(queues_.size(), 2u) << "the driver information names no utility library";
    for (const EditionQueue& q : queues_) ASSERT_TRUE(q.install && q.install->Ok()) << q.edition;
    ASSERT_TRUE(utility_);
    auto checks = reinterpret_cast<CountFn>(GetProcAddress(utility_.get(), "TestUtilityCheckCalls"));
    ASSERT_NE(checks, nullptr);
    // The printer holds another medium than the job asks for.
    SetEnvironmentVariableW(L"KV_TESTUTIL_CHECK", L"0 0 1");

    std::map<std::string, Values> items;
    for (const EditionQueue& q : queues_) {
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

        const LONG before = checks();
        std::vector<std::uint8_t> block(sizeof(DrvUiPrePrintStatus), 0);
        auto* status = reinterpret_cast<DrvUiPrePrintStatus*>(block.data());
        DrvUiPrePrintRequest request{devMode.data(), printer.get(), nullptr};
        ASSERT_EQ(ex(8, 0, &request, status), 1);
        ASSERT_NE(status->status, nullptr);
        EXPECT_EQ(ex(9, 0, status->status, nullptr), 1);
        const bool a = q.edition[0] == 'A';
        EXPECT_EQ(checks() - before, a ? 1 : 0) << "the print-setting check";
        EXPECT_EQ(status->flags & kMediaDiffers, a ? kMediaDiffers : 0u) << "the check's answer in the job's flags";
        items[q.edition] = ReadValues(L"SOFTWARE\\Norda\\PRINTER\\" + q.driver + L"\\" + q.queue);
    }
    SetEnvironmentVariableW(L"KV_TESTUTIL_CHECK", nullptr);
    EXPECT_FALSE(items["A"].empty()) << "the refresh stored the status items";
    EXPECT_TRUE(items["A"] == items["B"]) << "the same status items in both editions";
}

}  // namespace
