// The queue's switches: the function-disable block into flags (short blocks never read past),
// the notification defaults written only into an existing Notify key, the suppression counter,
// the model section's notification items.
#include "driver/statusmonitor/utilities/DisableStmFunc.h"
#include "driver/statusmonitor/utilities/QyOpenPrinter.h"

#include "platform/handles.h"
#include "platform/spooler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks how a printer's stored disable block turns into flags and how those flags reach the
// registry as defaults. The fixture puts raw bytes into a fake spooler, CDisableStmFunc reads or
// parses them, and its Apply methods write below a key of the current user whose name holds the
// process id. Call order matters: the first call for the Notify or IoPopup defaults makes a
// missing key, and a second call writes the values. The last test takes its notification items
// from an ini file instead.
constexpr wchar_t kPrinter[] = L"KV470 Photo";

class DisableFunc : public ::testing::Test {
protected:
    void SetUp() override {
        spooler.AddPrinter(kPrinter);
        // The process id keeps two runs at the same time apart. The tree is deleted here as well
        // as in TearDown, because a run that broke off may have left one under a reused id.
        path = L"Software\\Norda\\Ulvex\\STMData\\QYLTarget\\P" + std::to_wstring(GetCurrentProcessId());
        RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
    }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str()); }

    // ASSERT_TRUE leaves just this helper, not the test that called it, so callers wrap the call
    // in ASSERT_NO_FATAL_FAILURE to stop when the printer did not open.
    void SetData(const wchar_t* value, std::vector<uint8_t> bytes, DWORD type = REG_BINARY) {
        HANDLE h = nullptr;
        ASSERT_TRUE(spooler.OpenPrinter(const_cast<LPWSTR>(kPrinter), &h, nullptr));
        spooler.SetPrinterDataEx(h, L"PrinterDriverData", value, type, bytes.data(), static_cast<DWORD>(bytes.size()));
        spooler.ClosePrinter(h);
    }
    // The Notify values present, as name=value.
    std::vector<std::wstring> NotifyValues() {
        std::vector<std::wstring> out;
        kv::platform::UniqueHKey key;
        // A missing Notify key and an empty one both come back as an empty list.
        if (RegOpenKeyExW(HKEY_CURRENT_USER, (path + L"\\Notify").c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS) return out;
        // The result follows the order of kNotifyItemOfBit, so expected lists must be in that
        // order, not sorted by item number.
        for (const wchar_t* item : kNotifyItemOfBit) {
            // RegQueryValueExW overwrites size, so it is set anew for each item.
            DWORD v = 0, size = sizeof(v);
            if (RegQueryValueExW(key.get(), item, nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size) == ERROR_SUCCESS)
                out.push_back(std::wstring(item) + L"=" + std::to_wstring(v));
        }
        return out;
    }

    // Declared before scoped, which refers to it: members are destroyed in reverse order, so the
    // spooler outlives the scope.
    kv::platform::FakeSpooler spooler;
    kv::platform::ScopedSpooler scoped{spooler};
    std::wstring path;
};

TEST_F(DisableFunc, TheBlockGivesFlagsAndNotificationDefaults) {
    // Byte 0 is the version, and a zero in bytes 3 to 5 sets the flag of that number: 0, 0, 1 give
    // D3 = 1, D4 = 1, D5 = 0. Bytes 6 and 7 are a bit field, low byte first: 0xF0 sets bits 4 to 7
    // and 0x01 sets bit 8, hence the ten values of N.
    ASSERT_NO_FATAL_FAILURE(SetData(L"QY_DISABLE_STMFUNC", {0x01, 0x01, 0x01, 0x00, 0x00, 0x01, 0xF0, 0x01}));
    CDisableStmFunc f;
    ASSERT_EQ(f.Load(kPrinter), 0);
    EXPECT_EQ(f.D3, 1u);
    EXPECT_EQ(f.D4, 1u);
    EXPECT_EQ(f.D5, 0u);
    EXPECT_EQ(std::vector<uint32_t>(f.N, f.N + 10), (std::vector<uint32_t>{0, 0, 0, 0, 1, 1, 1, 1, 1, 0}));
    // A new Notify key gets nothing; an existing one the items whose bits are clear.
    EXPECT_EQ(f.ApplyNotifyDefaults(path.c_str()), 0);
    EXPECT_TRUE(NotifyValues().empty());
    EXPECT_EQ(f.ApplyNotifyDefaults(path.c_str()), 0);
    // Bits 0 to 3 and 9 are clear, which makes five items, each written as 0.
    EXPECT_EQ(NotifyValues(), (std::vector<std::wstring>{L"012=0", L"011=0", L"009=0", L"501=0", L"503=0"}));
    EXPECT_EQ(f.ApplyNotifyDefaults(nullptr), 157);
}

// A block may end early. A byte that is there and zero sets its D flag to 1, an absent byte leaves
// the flag 0, and absent notification bytes count as set bits, so N[7] and N[9] are 1. A refused
// version leaves all the checked fields 0, N included.
TEST_F(DisableFunc, ShortAndLongBlocks) {
    const struct {
        std::vector<uint8_t> block;
        int result;
        uint32_t d1, d5, d8, d9, n7, n9;
    } cases[] = {
        {{0x01, 0, 1, 1, 1, 0, 0x00, 0x00, 0x00, 0x00}, 0, 1, 1, 1, 1, 0, 0},
        {{0x01, 1, 1, 1, 1, 1, 0xFF, 0x03, 0x00}, 0, 0, 0, 1, 0, 1, 1},  // 9 bytes: byte 8 only
        {{0x01, 1, 1, 1, 1, 1, 0xFF, 0x03}, 0, 0, 0, 0, 0, 1, 1},        // 8 bytes: neither
        {{0x01, 0, 1}, 0, 1, 0, 0, 0, 1, 1},                              // absent bytes: enabled, default
        {{0x01}, 0, 0, 0, 0, 0, 1, 1},
        {{0x02, 0, 0, 0, 0, 0, 0, 0}, -99, 0, 0, 0, 0, 0, 0},             // a later version
    };
    for (const auto& c : cases) {
        CDisableStmFunc f;
        EXPECT_EQ(f.ParseBlock(c.block), c.result) << c.block.size();
        EXPECT_EQ(f.m_bLoaded, c.result == 0);
        EXPECT_EQ(f.D1, c.d1) << c.block.size();
        EXPECT_EQ(f.D5, c.d5) << c.block.size();
        EXPECT_EQ(f.D8, c.d8) << c.block.size();
        EXPECT_EQ(f.D9, c.d9) << c.block.size();
        EXPECT_EQ(f.N[7], c.n7) << c.block.size();
        EXPECT_EQ(f.N[9], c.n9) << c.block.size();
    }
}

TEST_F(DisableFunc, MissingDataAndTheInstaller) {
    CDisableStmFunc f;
    EXPECT_EQ(f.Load(kPrinter), -99);  // no block stored
    EXPECT_FALSE(f.m_bLoaded);
    // f has no loaded block and the key does not exist yet; the answer is 157, as for a null path
    // in ApplyNotifyDefaults.
    EXPECT_EQ(f.ApplyTrayIconDefault(path.c_str()), 157);
    // The bytes are a little-endian DWORD, so the setting reads as 3.
    ASSERT_NO_FATAL_FAILURE(SetData(L"STMSetting", {3, 0, 0, 0}, REG_DWORD));
    EXPECT_EQ(GetStmSettingFromPrinter(kPrinter), 3u);
    // Two different fallbacks: an empty name gives 0, a printer that does not exist gives 1.
    EXPECT_EQ(GetStmSettingFromPrinter(L""), 0u);
    EXPECT_EQ(GetStmSettingFromPrinter(L"No such printer"), 1u);
    EXPECT_EQ(GetDisableStmFuncData(L"", nullptr, 0, nullptr), -99);
    kv::platform::UniqueHandle installer(CreateMutexW(nullptr, FALSE, kInstallerMutexName));
    // The printer that just gave 3 now gives 0, and the block query gives -1 instead of the -99
    // for an empty name.
    EXPECT_EQ(GetStmSettingFromPrinter(kPrinter), 0u);
    EXPECT_EQ(GetDisableStmFuncData(kPrinter, nullptr, 0, nullptr), -1);
    // Closing the last handle removes the named mutex, which ends the pretended installation
    // before the next read.
    installer.reset();
    ASSERT_NO_FATAL_FAILURE(SetData(L"QY_DISABLE_UPDATE", {1, 0, 0, 0}, REG_DWORD));
    EXPECT_EQ(f.LoadUpdateFlag(kPrinter), 0);
    EXPECT_EQ(f.UpdatesDisabled, 1u);
}

TEST_F(DisableFunc, IoPopupAndTrayIconDefaultsGoOnlyIntoExistingKeys) {
    CDisableStmFunc f;
    // Bytes 4 and 5 are zero, so D4 and D5 become 1; 0xFF, 0x03 set all ten notification bits.
    ASSERT_EQ(f.ParseBlock({0x01, 1, 1, 1, 0, 0, 0xFF, 0x03}), 0);
    EXPECT_EQ(f.ApplyIoPopupDefault(path.c_str()), 0);  // made now: nothing written
    EXPECT_EQ(f.ApplyIoPopupDefault(path.c_str()), 0);
    // One call is enough here, as the IoPopup calls have already made the key.
    EXPECT_EQ(f.ApplyTrayIconDefault(path.c_str()), 0);
    kv::platform::UniqueHKey key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, key.put()), ERROR_SUCCESS);
    for (const wchar_t* name : {L"IoEnablePopup", L"TrayIconEnable"}) {
        // Starts at 9 so that the 0 expected below must come from the registry.
        DWORD v = 9, size = sizeof(v);
        ASSERT_EQ(RegQueryValueExW(key.get(), name, nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size), ERROR_SUCCESS) << name;
        EXPECT_EQ(v, 0u);
    }
}

TEST_F(DisableFunc, NotifyItemsStopAfterItemNum) {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const std::wstring ini = std::wstring(folder) + L"kv_notify_" + std::to_wstring(GetCurrentProcessId()) + L".ini";
    WritePrivateProfileStringW(L"KV470", L"ITEMNUM", L"2", ini.c_str());
    WritePrivateProfileStringW(L"KV470", L"ITEM009", L"1", ini.c_str());
    WritePrivateProfileStringW(L"KV470", L"ITEMX", L"5", ini.c_str());
    WritePrivateProfileStringW(L"KV470", L"ITEM011", L"0", ini.c_str());
    WritePrivateProfileStringW(L"KV470", L"ITEM012", L"1", ini.c_str());
    bool written = false;
    // Unlike ApplyNotifyDefaults, this writes on its first call although no Notify key exists yet.
    // ITEMNUM is 2: ITEM009 and ITEM011 are taken, ITEMX is passed over without using up the
    // count, and ITEM012 would be the third.
    ASSERT_TRUE(InitNotifyItems(path.c_str(), L"KV470", ini.c_str(), &written));
    EXPECT_TRUE(written);
    EXPECT_EQ(NotifyValues(), (std::vector<std::wstring>{L"011=0", L"009=1"}));
    // Values that exist are left.
    ASSERT_TRUE(InitNotifyItems(path.c_str(), L"KV470", ini.c_str(), &written));
    // written was still true from the first call, so the false shows that the function resets it.
    EXPECT_FALSE(written);
    EXPECT_FALSE(InitNotifyItems(path.c_str(), L"Other", ini.c_str(), &written));  // no ITEMNUM
    // Null for section, key and value makes Windows flush its cached copy of the file before the
    // file is deleted.
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, ini.c_str());
    DeleteFileW(ini.c_str());
}

}  // namespace
