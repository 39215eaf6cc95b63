// The usage-data registry layer: straight to HKEY_LOCAL_MACHINE while off, through the
// driver's registry module (the registry-service stand-in beside the driver) while on, the
// module bound whole, the process-wide first printer, the version rule.
#include "driver/statusmonitor/utilities/VantryRegistry.h"

#include "driver/statusmonitor/utilities/DatReader.h"
#include "driver/statusmonitor/utilities/tests/test_driver.h"
#include "layers/driverinstall/module_names.h"
#include "layers/printer/emu_queue.h"
#include "tools/kit/RunDrivers.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <fstream>
#include <memory>
#include <string>

namespace {

using stmtest::DriverFolder;
using stmtest::Write;

// The process id goes into key, driver, file and queue names, so that two test runs at the same
// time do not share or delete each other's objects.
const std::wstring kPid = std::to_wstring(GetCurrentProcessId());
const std::wstring kKey = L"Software\\Norda\\KV470VantryTest" + kPid;
const std::wstring kFull = kv::layers::modules::kVantry, kLacking = kv::layers::modules::kVantryN;

using stmtest::Narrow;

// A driver whose driver-information file names the module (empty: no key) and a queue of it.
struct VantryPrinter {
    // The order matters: drivers of ended runs are cleared first, the information file has to
    // exist before InstallDriver is given its path, and the queue can be made only on an installed
    // driver.
    VantryPrinter(const std::wstring& tag, const std::wstring& module) {
        driver = L"KV470 Vantry " + tag + L" " + kPid;
        kv::kit::DeleteDriversOfEndedRuns(L"KV470 Vantry " + tag);
        vif = DriverFolder() + L"\\KV470V_" + tag + L"_" + kPid + L".INF";
        CreateDirectoryW(DriverFolder().c_str(), nullptr);
        // For kFull the section gets one Vantry0164 line with the module name; for an empty name
        // the section stays without the key, which is the case for the default module.
        Write(vif, "[User Mode Printer Driver Information]\r\n" + (module.empty() ? "" : "Vantry0164=" + Narrow(module) + "\r\n"));
        stmtest::InstallDriver(driver, vif);
        installed = std::make_unique<kv::kit::RunDriver>(driver);
        queue = std::make_unique<kv470emu::EmuQueue>(L"KV470 vantry " + tag + L" " + kPid, L"", driver);
    }
    std::wstring driver, vif;
    std::unique_ptr<kv::kit::RunDriver> installed;   // the driver goes after the queue on it
    std::unique_ptr<kv470emu::EmuQueue> queue;
};

// The four printers are made once for the suite, since installing drivers is slow work to repeat,
// and the tests only read them. The state of VantryRegistry is process-wide, so each test has to
// hand it back switched off.
class Vantry : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_full = std::make_unique<VantryPrinter>(L"full", kFull);
        s_lacking = std::make_unique<VantryPrinter>(L"lacking", kLacking);
        s_default = std::make_unique<VantryPrinter>(L"default", L"");
        s_absent = std::make_unique<VantryPrinter>(L"absent", L"Absent.dll");
        s_folder = CDatReader::GetDriverDirectory(s_full->queue->Name().c_str()).c_str();
        // Only these two modules are copied beside the driver. Absent.dll is not, so s_absent
        // names a file that cannot be loaded from there.
        for (const std::wstring& m : {kFull, kLacking}) stmtest::CopyBesideProgram(m, s_folder);
    }
    // Static members would otherwise live until the program ends; resetting them here removes
    // queues and drivers as soon as the suite is done.
    static void TearDownTestSuite() {
        s_full.reset();
        s_lacking.reset();
        s_default.reset();
        s_absent.reset();
    }
    // Close comes first so that the next test starts without a module, then the version override
    // is taken back with 0. RegDeleteKeyW deletes only a key without subkeys, so a test must not
    // leave one below kKey. Its result is ignored because some tests never create the key.
    void TearDown() override {
        VantryRegistry::Close();
        VantryRegistry::SetMajorVersionForTests(0);
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, kKey.c_str());
    }
    static inline std::unique_ptr<VantryPrinter> s_full, s_lacking, s_default, s_absent;
    static inline std::wstring s_folder;
};

TEST_F(Vantry, WithoutTheModuleTheRegistryIsUsedDirectly) {
    ASSERT_FALSE(VantryRegistry::IsInitialized());
    {
        // The last argument asks for the key to be created; the later objects pass false and open
        // only what exists.
        CVantryRegKey key(HKEY_CURRENT_USER, kKey.c_str(), true);
        ASSERT_TRUE(key.IsOpen());
        EXPECT_TRUE(key.SetAccept(1));
        const uint8_t serial[] = {1, 2, 3, 4, 5};
        EXPECT_TRUE(key.SetBinary(L"SerialID_Data", serial, sizeof(serial)));
    }
    // Under HKEY_LOCAL_MACHINE whatever root was named.
    HKEY raw = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey.c_str(), 0, KEY_READ, &raw), ERROR_SUCCESS);
    DWORD accept = 0, size = sizeof(accept);
    EXPECT_EQ(RegQueryValueExW(raw, L"Accept", nullptr, nullptr, reinterpret_cast<BYTE*>(&accept), &size), ERROR_SUCCESS);
    EXPECT_EQ(accept, 1u);
    RegCloseKey(raw);
    CVantryRegKey key(HKEY_LOCAL_MACHINE, kKey.c_str(), false);
    // The default 7 differs from the stored 1, so a read that failed would show.
    EXPECT_EQ(key.GetDWORD(L"Accept", 7), 1u);
    // GetBinary takes no buffer size, so the caller has to know the length beforehand. The ASSERT
    // ends the test before a longer value could be written past the five bytes of back.
    ASSERT_EQ(key.GetValueSize(L"SerialID_Data"), 5u);
    uint8_t back[5] = {};
    EXPECT_TRUE(key.GetBinary(back, L"SerialID_Data"));
    // The last byte shows that the value arrived in full length.
    EXPECT_EQ(back[4], 5);
    EXPECT_FALSE(key.GetBinary(nullptr, L"SerialID_Data"));
    EXPECT_FALSE(key.GetBinary(back, L"Missing"));
    EXPECT_STREQ(key.GetString(L"Missing", L"none"), L"none");
    EXPECT_FALSE(CVantryRegKey(HKEY_LOCAL_MACHINE, (kKey + L"\\absent").c_str(), false).IsOpen());
}

TEST_F(Vantry, TheModuleServesTheFirstPrintersKeys) {
    // The first argument selects how the name is read: 1 for a printer queue, 2 for a driver, as
    // the end of this test shows.
    ASSERT_EQ(VantryRegistry::Initialize(1, s_full->queue->Name().c_str()), 1);
    // Asking by full path proves that the copy beside the driver was loaded, not a module of the
    // same name from another folder.
    EXPECT_NE(GetModuleHandleW((s_folder + L"\\" + kFull).c_str()), nullptr);
    {
        CVantryRegKey key(HKEY_LOCAL_MACHINE, kKey.c_str(), true);
        ASSERT_TRUE(key.IsOpen());
        EXPECT_TRUE(key.SetAccept(2));
        EXPECT_EQ(key.GetDWORD(L"Accept", 0), 2u);
        HKEY opened = nullptr;
        ASSERT_EQ(VantryRegOpenKeyEx(kKey.c_str(), KEY_READ, &opened), ERROR_SUCCESS);
        DWORD value = 0, size = sizeof(value), type = 0;
        EXPECT_EQ(VantryRegQueryValueEx(opened, L"Accept", &type, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
        EXPECT_EQ(value, 2u);
        RegCloseKey(opened);
    }
    // A second printer: at once, the first one's module stays.
    EXPECT_EQ(VantryRegistry::Initialize(1, s_lacking->queue->Name().c_str()), 1);
    // The result 1 above means "already on": the second printer's module is not even loaded.
    EXPECT_EQ(GetModuleHandleW((s_folder + L"\\" + kLacking).c_str()), nullptr);
    // This open would fail with the lacking module, so it shows which module answers.
    EXPECT_TRUE(CVantryRegKey(HKEY_LOCAL_MACHINE, kKey.c_str(), false).IsOpen());
    // One Close ends the effect of both Initialize calls; they are not counted. The module is
    // unloaded with it.
    VantryRegistry::Close();
    EXPECT_FALSE(VantryRegistry::IsInitialized());
    EXPECT_EQ(GetModuleHandleW((s_folder + L"\\" + kFull).c_str()), nullptr);
    // By driver name too.
    EXPECT_EQ(VantryRegistry::Initialize(2, s_full->driver.c_str()), 1);
}

TEST_F(Vantry, AModuleLackingAnOrdinalAnswersNothing) {
    // The key is made directly through the registry API, so the failures below cannot come from a
    // missing key.
    HKEY made = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &made, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(made);
    // Initialize still reports 1 for this module; the lacking ordinal shows only when a key is
    // used, and there is no fallback to the direct registry path.
    ASSERT_EQ(VantryRegistry::Initialize(1, s_lacking->queue->Name().c_str()), 1);
    EXPECT_FALSE(CVantryRegKey(HKEY_LOCAL_MACHINE, kKey.c_str(), false).IsOpen());
    HKEY opened = nullptr;
    EXPECT_EQ(VantryRegOpenKeyEx(kKey.c_str(), KEY_READ, &opened), kVantryMissing);
}

TEST_F(Vantry, MissingModulesAndOldSystems) {
    // A module named but not beside the driver; unknown printers and drivers.
    EXPECT_EQ(VantryRegistry::Initialize(1, s_absent->queue->Name().c_str()), -1);
    // A failed attempt returns -1 and leaves the layer off, so the next call starts anew instead
    // of answering at once.
    EXPECT_EQ(VantryRegistry::Initialize(1, L"no such queue"), -1);
    EXPECT_EQ(VantryRegistry::Initialize(2, L"no such driver"), -1);
    EXPECT_FALSE(VantryRegistry::IsInitialized());
    // Without the key: the default name beside the driver.
    CDriverPathInfo paths;
    CStmString path;
    ASSERT_TRUE(paths.GetVantryModulePath(s_default->queue->Name().c_str(), path));
    EXPECT_EQ(std::wstring(path.c_str()), s_folder + L"\\" + kVantryDefaultModule);
    EXPECT_EQ(VantryRegistry::Initialize(1, s_default->queue->Name().c_str()), 1);
    // Without this Close the next Initialize would return 1 at once and the version rule would not
    // be reached.
    VantryRegistry::Close();
    VantryRegistry::SetMajorVersionForTests(4);
    // An old system gives 0, not the -1 of a failure, even for the printer whose module loads in
    // the other tests.
    EXPECT_EQ(VantryRegistry::Initialize(1, s_full->queue->Name().c_str()), 0);
    EXPECT_FALSE(VantryRegistry::IsInitialized());
}

}  // namespace
