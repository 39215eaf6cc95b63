// The installed-queue kit itself: a companion module that cannot be copied fails the set-up with
// the file and the error, and a queue starts clean of what an earlier process of the same id left
// under its names (the emulated printer's state file, the status monitor's target keys, the
// driver's key) and leaves none of it behind.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "driver/ui/system/tests/InstalledQueue.h"
#include "driver/ui/system/tests/QueueLeftovers.h"
#include "platform/handles.h"

namespace kv::driversystem::test {
namespace {

// One form of the kit under test: name becomes the suffix of the generated test name, and
// withStatusModule picks which InstalledQueue constructor runs.
struct CopyCase {
    const char* name;
    bool withStatusModule;
};

// Holds no state of its own; each test builds its queue from GetParam(), so every body runs once
// per form.
class CompanionCopy : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CompanionCopy, AModuleThatCannotBeCopiedFailsTheSetUpNamingTheFileAndTheError) {
    const std::wstring base = GetParam().withStatusModule ? L"KV470 QkitS" : L"KV470 QkitP";
    // The only companion asked for does not exist, so the copy has to fail. The constructor
    // reports this through Ok() and Error().
    std::unique_ptr<InstalledQueue> queue =
        GetParam().withStatusModule ? std::make_unique<InstalledQueue>(WithStatusModule{}, base, DriverModules({L"KvNoSuchCompanion.dll"}))
                                    : std::make_unique<InstalledQueue>(base, DriverModules({L"KvNoSuchCompanion.dll"}));
    EXPECT_FALSE(queue->Ok());
    const std::string error = queue->Error();
    EXPECT_NE(error.find("cannot copy "), std::string::npos) << error;
    EXPECT_NE(error.find("KvNoSuchCompanion.dll"), std::string::npos) << error;
    // Windows error 2 is ERROR_FILE_NOT_FOUND; a missing folder on the path would give 3 instead.
    EXPECT_NE(error.find("(error 2)"), std::string::npos) << error;
}

TEST_P(CompanionCopy, TheCompanionsThatExistAreCopiedBesideTheDriver) {
    const std::wstring base = GetParam().withStatusModule ? L"KV470 QkitS" : L"KV470 QkitP";
    std::unique_ptr<InstalledQueue> queue = GetParam().withStatusModule
                                                ? std::make_unique<InstalledQueue>(WithStatusModule{}, base, DriverModules())
                                                : std::make_unique<InstalledQueue>(base, DriverModules());
    ASSERT_TRUE(queue->Ok()) << queue->Error();
    // The file name is appended with no separator, so DriverFolder() has to end in one. The
    // failure message narrows the name one character at a time, which suits ASCII names only.
    for (const wchar_t* f : DriverModules())
        EXPECT_NE(GetFileAttributesW((queue->DriverFolder() + f).c_str()), INVALID_FILE_ATTRIBUTES)
            << std::string(f, f + wcslen(f));
}

INSTANTIATE_TEST_SUITE_P(BothForms, CompanionCopy,
                         ::testing::Values(CopyCase{"Plain", false}, CopyCase{"WithStatusModule", true}),
                         [](const ::testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.name); });

// Any failure to open counts as absent, not just a missing key. The handle is closed at once
// because a deleted key lingers while a handle to it is open.
bool KeyExists(HKEY root, const std::wstring& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// What an earlier process of this id left: the emulated printer's state and memory files, a target
// key naming the queue with a setting, and the driver's key with a value.
void LeaveAnEarlierRunsState(const std::wstring& queue, const std::wstring& driver, std::wstring* targetKey) {
    // The result is ignored because the folder may already exist; if it could not be made, the
    // file creation below fails its assertion.
    CreateDirectoryW(kv470emu::StateFolder().c_str(), nullptr);
    for (const wchar_t* extension : {L".state", L".memory"}) {
        // Share mode 0 keeps others from opening or deleting the file while this handle is open,
        // so it must be closed before the queue is set up.
        const HANDLE out = CreateFileW(kv470emu::StateFile(queue, extension).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                                       nullptr);
        ASSERT_NE(out, INVALID_HANDLE_VALUE);
        const char stale[64] = {'s', 't', 'a', 'l', 'e'};
        DWORD written = 0;
        WriteFile(out, stale, sizeof stale, &written, nullptr);
        CloseHandle(out);
    }
    *targetKey = L"Software\\Norda\\Ulvex\\STMData\\QYLTarget\\P9999999999999999";
    HKEY key = nullptr;
    // Creates the missing parent keys too, and opens the key if it is already there.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, targetKey->c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The size is in bytes and includes the terminator: a 17-character name gives (17 + 1) * 2 =
    // 36.
    RegSetValueExW(key, L"Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(queue.c_str()),
                   static_cast<DWORD>((queue.size() + 1) * sizeof(wchar_t)));
    const DWORD one = 1;
    RegSetValueExW(key, L"TrayIconEnable", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
    RegCloseKey(key);
    // Creating the subkey also creates the driver's key above it. Removing that key then takes a
    // recursive delete, since RegDeleteKey refuses a key that has subkeys.
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, (DriverKeyPath(driver) + L"\\Stale").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST(QueueLeftovers, AQueueStartsCleanOfAnEarlierProcessOfTheSameIdAndLeavesNothing) {
    for (const bool withStatusModule : {false, true}) {
        SCOPED_TRACE(withStatusModule ? "with the status module" : "plain");
        const std::wstring base = withStatusModule ? L"KV470 QleftS" : L"KV470 QleftP";
        // Must match the name the kit builds from base, or the leftovers would belong to another
        // queue; the Queue() assertion below checks this.
        const std::wstring queueName = base + L" " + std::to_wstring(GetCurrentProcessId());
        const std::wstring driver = queueName + L" Driver";
        std::wstring targetKey;
        // A fatal assertion inside the helper returns only from the helper, so this wrapper is
        // what stops the test.
        ASSERT_NO_FATAL_FAILURE(LeaveAnEarlierRunsState(queueName, driver, &targetKey));
        // Shows the leftover was really there, so that its absence later means something.
        ASSERT_TRUE(FileExists(kv470emu::StateFile(queueName)));
        {
            // The block bounds the queue's life: the checks inside see the state after set-up,
            // those after it the state after the destructor.
            std::unique_ptr<InstalledQueue> queue = withStatusModule
                                                        ? std::make_unique<InstalledQueue>(WithStatusModule{}, base)
                                                        : std::make_unique<InstalledQueue>(base);
            ASSERT_TRUE(queue->Ok()) << queue->Error();
            ASSERT_EQ(queue->Queue(), queueName);
            EXPECT_FALSE(FileExists(kv470emu::StateFile(queueName)));
            EXPECT_FALSE(FileExists(kv470emu::StateFile(queueName, L".memory")));
            EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, targetKey));
            // Only the stale subkey is checked here, as the driver's key itself may be in use
            // while the queue is installed.
            EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, DriverKeyPath(driver) + L"\\Stale"));
            // What this run makes under the names goes at the end too.
            HKEY key = nullptr;
            // Set-up has just removed this key, so it is made again under the same path, with a
            // Name value that ties it to this queue.
            ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, targetKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                      ERROR_SUCCESS);
            RegSetValueExW(key, L"Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(queueName.c_str()),
                           static_cast<DWORD>((queueName.size() + 1) * sizeof(wchar_t)));
            RegCloseKey(key);
        }
        EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, targetKey));
        // With the queue destroyed, the whole driver key has to be gone, not just the stale
        // subkey.
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, DriverKeyPath(driver)));
    }
}

}  // namespace
}  // namespace kv::driversystem::test
