// The registry key object and the target keys: lowest free index, case-insensitive lookup,
// network entries by port, and the clean-up that removes only what the spooler says is gone.
#include "driver/statusmonitor/utilities/QyOpenPrinter.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"

#include "platform/handles.h"
#include "platform/spooler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The fake spooler's queues with a driver and a print processor (one without).
class QueueSpooler : public kv::platform::FakeSpooler {
public:
    std::wstring withoutDriver;
    BOOL GetPrinter(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) override {
        DWORD inner = 0;
        FakeSpooler::GetPrinter(printer, level, nullptr, 0, &inner);
        if (inner == 0) return FALSE;
        const DWORD total = inner + 2 * 64 * sizeof(wchar_t);
        if (needed) *needed = total;
        if (buffer == nullptr || size < total) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
        }
        if (!FakeSpooler::GetPrinter(printer, level, buffer, size, needed)) return FALSE;
        *needed = total;
        auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer);
        auto* driver = reinterpret_cast<wchar_t*>(buffer + inner);
        auto* processor = driver + 64;
        wcscpy(driver, withoutDriver == info->pPrinterName ? L"" : L"KV470 Photo Driver");
        wcscpy(processor, L"winprint");
        info->pDriverName = driver;
        info->pPrintProcessor = processor;
        info->pPortName = processor;  // any text
        return TRUE;
    }
};

std::wstring Entry(const wchar_t* list, int index) {
    wchar_t path[MAX_PATH];
    _snwprintf(path, MAX_PATH, L"%s\\P%016d", list, index);
    return path;
}

bool Exists(const std::wstring& path) {
    CStmRegKey key(HKEY_CURRENT_USER, path.c_str(), false);
    return key.IsOpen();
}

class TargetKeys : public ::testing::Test {
protected:
    void SetUp() override {
        // The lists belong to this test: what another run left is cleared.
        DeleteRegKeyTree(kLocalTargetList);
        DeleteRegKeyTree(kNetworkTargetList);
        spooler.AddPrinter(L"KV470 Photo");
        spooler.AddPrinter(L"KV470 Second");
    }
    void TearDown() override {
        DeleteRegKeyTree(kLocalTargetList);
        DeleteRegKeyTree(kNetworkTargetList);
    }
    QueueSpooler spooler;
    kv::platform::ScopedSpooler scoped{spooler};
    wchar_t path[MAX_PATH] = {};
};

TEST_F(TargetKeys, RegistryKeyObject) {
    const std::wstring base = std::wstring(kLocalTargetList) + L"\\RegKeyTest";
    {
        CStmRegKey key;
        EXPECT_TRUE(key.Create(HKEY_CURRENT_USER, base.c_str(), KEY_ALL_ACCESS));
        EXPECT_FALSE(key.Create(HKEY_CURRENT_USER, base.c_str(), KEY_ALL_ACCESS));  // exists: opens, false
        EXPECT_TRUE(key.IsOpen());
        EXPECT_EQ(key.GetDWORD(L"Missing", 7), 7u);
        EXPECT_EQ(key.GetDWORDRaw(L"Missing"), static_cast<DWORD>(-1));
        EXPECT_TRUE(key.SetDWORD(L"Timer", 10));
        EXPECT_EQ(key.GetDWORD(L"Timer", 0), 10u);
        EXPECT_TRUE(key.SetString(L"Name", L"KV470"));
        EXPECT_EQ(std::wstring(key.GetString(L"Name", L"-")), L"KV470");
        EXPECT_EQ(std::wstring(key.GetString(L"Nothing", L"-")), L"-");
        EXPECT_EQ(key.GetValueSize(L"Name"), 12u);
        EXPECT_EQ(key.GetBinary(L"Timer"), (std::vector<uint8_t>{10, 0, 0, 0}));
        CStmRegKey child;
        child.Create(key.Handle(), L"A\\B", KEY_ALL_ACCESS);
        EXPECT_EQ(std::wstring(key.EnumKey(0)), L"A");
        EXPECT_TRUE(key.EnumKey(1).IsEmpty());
        child.Close();
        EXPECT_TRUE(key.DeleteKeyTree(L"A"));
        EXPECT_TRUE(key.EnumKey(0).IsEmpty());
    }
    CStmRegKey closed;
    EXPECT_EQ(closed.GetDWORD(L"Timer", 3), 3u);
    EXPECT_FALSE(closed.SetDWORD(L"Timer", 3));
    EXPECT_EQ(DeleteRegKeyTree(base.c_str()), 0);
    EXPECT_EQ(DeleteRegKeyTree(base.c_str()), -1);
}

TEST_F(TargetKeys, EntriesTakeTheLowestFreeIndexAndAreFoundInAnyCase) {
    EXPECT_EQ(GetTargetPrnKey(L"KV470 Photo", false, path, MAX_PATH), 4);  // no list yet
    ASSERT_EQ(AddTargetPrnKey(L"KV470 Photo", false, path, MAX_PATH), 0);
    EXPECT_EQ(std::wstring(path), Entry(kLocalTargetList, 0));
    ASSERT_EQ(AddTargetPrnKey(L"B", false, path, MAX_PATH), 0);
    ASSERT_EQ(AddTargetPrnKey(L"C", false, path, MAX_PATH), 0);
    ASSERT_EQ(DeleteRegKeyTree(Entry(kLocalTargetList, 1).c_str()), 0);
    ASSERT_EQ(AddTargetPrnKey(L"D", false, path, MAX_PATH), 0);
    EXPECT_EQ(std::wstring(path), Entry(kLocalTargetList, 1));
    CStmRegKey entry(HKEY_CURRENT_USER, path, false);
    EXPECT_EQ(std::wstring(entry.GetString(L"Name", L"")), L"D");
    EXPECT_EQ(entry.GetDWORD(L"Setting", 9), 0u);
    EXPECT_EQ(entry.GetDWORD(L"Timer", 0), 10u);
    EXPECT_EQ(GetTargetPrnKey(L"kv470 PHOTO", false, path, MAX_PATH), 0);
    EXPECT_EQ(std::wstring(path), Entry(kLocalTargetList, 0));
    EXPECT_EQ(GetTargetPrnKey(L"KV470 Photo", false, path, 10), 1);  // does not fit
    EXPECT_EQ(GetTargetPrnKey(L"Other", false, path, MAX_PATH), 1);
    // A network printer by its port.
    ASSERT_EQ(AddTargetPrnKey(L"IP_192.0.2.7", true, path, MAX_PATH), 0);
    EXPECT_EQ(std::wstring(path), Entry(kNetworkTargetList, 0));
    EXPECT_EQ(GetTargetPrnKey(L"ip_192.0.2.7", true, path, MAX_PATH), 0);
}

TEST_F(TargetKeys, TheCleanUpRemovesOnlyWhatIsGone) {
    spooler.withoutDriver = L"KV470 Second";
    const wchar_t* names[] = {L"Gone one", L"Gone two", L"KV470 Photo", L"KV470 Second", L""};
    for (const wchar_t* n : names) ASSERT_EQ(AddTargetPrnKey(n, false, path, MAX_PATH), 0);
    {
        CStmRegKey notify;
        notify.Create(HKEY_CURRENT_USER, (Entry(kLocalTargetList, 0) + L"\\Notify").c_str(), KEY_ALL_ACCESS);
    }
    ASSERT_EQ(AddTargetPrnKey(L"IP_1", true, path, MAX_PATH), 0);
    ASSERT_EQ(AddTargetPrnKey(L"", true, path, MAX_PATH), 0);
    ASSERT_EQ(AddTargetPrnKey(L"IP_2", true, path, MAX_PATH), 0);
    // Two neighbouring gone entries: the second is not skipped.
    ASSERT_EQ(DeleteInvalidTargetPrnKeys(), 0);
    EXPECT_FALSE(Exists(Entry(kLocalTargetList, 0)));
    EXPECT_FALSE(Exists(Entry(kLocalTargetList, 1)));
    EXPECT_TRUE(Exists(Entry(kLocalTargetList, 2)));
    EXPECT_FALSE(Exists(Entry(kLocalTargetList, 3)));  // no driver
    EXPECT_FALSE(Exists(Entry(kLocalTargetList, 4)));  // no name
    EXPECT_TRUE(Exists(Entry(kNetworkTargetList, 0)));
    EXPECT_FALSE(Exists(Entry(kNetworkTargetList, 1)));
    EXPECT_TRUE(Exists(Entry(kNetworkTargetList, 2)));  // kept though no such port exists
}

TEST_F(TargetKeys, EntriesStayWhileTheInstallerRuns) {
    ASSERT_EQ(AddTargetPrnKey(L"Gone one", false, path, MAX_PATH), 0);
    kv::platform::UniqueHandle installer(CreateMutexW(nullptr, FALSE, kInstallerMutexName));
    ASSERT_TRUE(installer);
    ASSERT_EQ(DeleteInvalidTargetPrnKeys(), -1);  // no network list
    EXPECT_TRUE(Exists(Entry(kLocalTargetList, 0)));
    installer.reset();
    ASSERT_EQ(DeleteInvalidTargetPrnKeys(), -1);
    EXPECT_FALSE(Exists(Entry(kLocalTargetList, 0)));
}

TEST_F(TargetKeys, DriverAndPortOfAPrinter) {
    wchar_t driver[64], port[64];
    ASSERT_TRUE(GetPrinterDriverAndPort(L"KV470 Photo", driver, 64, port, 64));
    EXPECT_EQ(std::wstring(driver), L"KV470 Photo Driver");
    EXPECT_EQ(std::wstring(port), L"winprint");
    EXPECT_FALSE(GetPrinterDriverName(L"Nothing", driver, 64));
    EXPECT_EQ(driver[0], 0);
}

}  // namespace
