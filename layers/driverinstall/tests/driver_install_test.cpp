// The install's file copies: true only when the file was copied, whatever was there before, and a
// failure that says what kept the file from being copied.
#include "layers/driverinstall/driver_install.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <winspool.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Write(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

std::wstring ProgramPath()
{
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return self;
}

class InstallFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        m_dir = fs::path(temp) / (L"kv-install-" + std::to_wstring(GetCurrentProcessId()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_source = m_dir / L"new.dll";
        m_target = m_dir / L"target.dll";
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }
    fs::path m_dir, m_source, m_target;
};

TEST_F(InstallFileTest, TrueOnlyWhenTheCopyWasMadeWhateverIsAlreadyThere)
{
    struct Case {
        const char* what;
        bool source;       // the source exists
        bool older;        // an older file is at the target
        bool heldOpen;     // the file there is open with no sharing at all
        bool expected;
        DWORD error;       // GetLastError() after a failed copy
        const wchar_t* reason;  // what the failure's message says of it
    };
    const Case cases[] = {
        {"a fresh copy", true, false, false, true, 0, nullptr},
        {"over an older file", true, true, false, true, 0, nullptr},
        {"no source, nothing there", false, false, false, false, ERROR_FILE_NOT_FOUND, L"the file to copy or the folder it goes to is missing (error 2)"},
        {"no source, an older file there", false, true, false, false, ERROR_FILE_NOT_FOUND, L"the file to copy or the folder it goes to is missing (error 2)"},
        {"the file there held with no sharing", true, true, true, false, ERROR_SHARING_VIOLATION,
         L"another program holds the file there open, so that it can be neither written over nor put aside (error 32)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ignored;
        fs::remove(m_source, ignored);
        fs::remove(m_target, ignored);
        if (c.source) Write(m_source, "the new build");
        if (c.older) Write(m_target, "an older build");
        HANDLE held = INVALID_HANDLE_VALUE;
        if (c.heldOpen) {
            held = CreateFileW(m_target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(held, INVALID_HANDLE_VALUE);
        }
        SetLastError(0);
        const bool copied = kv::layers::InstallFile(m_source.wstring(), m_target.wstring());
        const DWORD error = GetLastError();
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        EXPECT_EQ(copied, c.expected);
        if (!c.expected) {
            EXPECT_EQ(error, c.error);
            const std::wstring message = kv::layers::InstallFailure(m_source.wstring(), m_target.wstring(), error);
            EXPECT_EQ(message, L"cannot copy " + m_source.wstring() + L" to " + m_target.wstring() + L": " + c.reason);
        }
        if (c.expected) {
            EXPECT_EQ(ReadAll(m_target), "the new build");
        } else if (c.older) {
            EXPECT_EQ(ReadAll(m_target), "an older build") << "a failed copy leaves the file there as it was";
        } else {
            EXPECT_FALSE(fs::exists(m_target));
        }
    }
}

TEST_F(InstallFileTest, AModuleAProcessHasLoadedIsReplacedAndTheOldOneGoes)
{
    // A module loaded from the target: this program's own image, copied there and loaded.
    ASSERT_TRUE(CopyFileW(ProgramPath().c_str(), m_target.c_str(), FALSE));
    const HMODULE loaded = LoadLibraryExW(m_target.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
    ASSERT_NE(loaded, nullptr);
    Write(m_source, "the new build");
    EXPECT_TRUE(kv::layers::InstallFile(m_source.wstring(), m_target.wstring()));
    EXPECT_EQ(ReadAll(m_target), "the new build");
    FreeLibrary(loaded);
    // Nothing but the new file and its source is left in the folder once the module is freed,
    // or the file put aside waits for its deletion.
    for (const auto& entry : fs::directory_iterator(m_dir)) {
        const std::wstring name = entry.path().filename().wstring();
        EXPECT_TRUE(name == L"new.dll" || name == L"target.dll" || name.rfind(L"target.dll.replaced-", 0) == 0) << entry.path();
    }
}

// The settings module's install: a failed copy fails, also over a file already in the driver
// folder; the file there is then as it was.
TEST(DriverInstallSettingsApi, AFailedCopyFailsOverAFileAlreadyThere)
{
    // No queue or driver is added: the configuration module's copy fails first, and the driver
    // folder is known.
    kv::layers::DriverInstall install(L"KV install check", L"KV install check driver", L"Z:\\no-such-folder",
                                      L"Z:\\no-such-folder\\NoSuchConfig.dll", L"none.dat", {});
    ASSERT_FALSE(install.Ok());
    ASSERT_FALSE(install.DriverFolder().empty());
    EXPECT_EQ(install.Error(), L"cannot copy Z:\\no-such-folder\\NoSuchConfig.dll to " + install.DriverFolder() +
                                   L"NoSuchConfig.dll: the file to copy or the folder it goes to is missing (error 3)");
    const fs::path there = fs::path(install.DriverFolder()) / L"KvInstallCheck.dll";
    Write(there, "an older build");
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const fs::path source = fs::path(temp) / L"KvInstallCheck.dll";
    std::error_code ignored;
    fs::remove(source, ignored);
    EXPECT_FALSE(install.InstallSettingsApi(source.wstring())) << "the source is missing";
    EXPECT_EQ(ReadAll(there), "an older build");
    Write(source, "the new build");
    EXPECT_TRUE(install.InstallSettingsApi(source.wstring()));
    EXPECT_EQ(ReadAll(there), "the new build");
    fs::remove(there, ignored);
    fs::remove(source, ignored);
}

// A driver a queue still uses stays, as Windows' spooler keeps it; once no queue uses it, it goes.
TEST(DeleteDriverUnlessInUse, KeepsADriverAQueueUsesAndDeletesItOnceUnused)
{
    const std::wstring driver = L"KV delete check " + std::to_wstring(GetCurrentProcessId());
    const std::wstring queue = L"KV delete check queue " + std::to_wstring(GetCurrentProcessId());
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    std::wstring file = std::wstring(system) + L"\\wineps.drv";
    DRIVER_INFO_3W info = {};
    info.cVersion = 3;
    info.pName = const_cast<LPWSTR>(driver.c_str());
    info.pDriverPath = info.pDataFile = info.pConfigFile = const_cast<LPWSTR>(file.c_str());
    ASSERT_TRUE(AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info), APD_COPY_NEW_FILES)) << GetLastError();
    const auto installed = [&] {
        DWORD needed = 0, count = 0;
        EnumPrinterDriversW(nullptr, nullptr, 1, nullptr, 0, &needed, &count);
        std::vector<BYTE> buffer(needed + sizeof(DRIVER_INFO_1W));
        if (!EnumPrinterDriversW(nullptr, nullptr, 1, buffer.data(), static_cast<DWORD>(buffer.size()), &needed, &count)) return false;
        const auto* drivers = reinterpret_cast<const DRIVER_INFO_1W*>(buffer.data());
        for (DWORD i = 0; i < count; ++i)
            if (driver == drivers[i].pName) return true;
        return false;
    };
    PRINTER_INFO_2W printer = {};
    printer.pPrinterName = const_cast<LPWSTR>(queue.c_str());
    printer.pPortName = const_cast<LPWSTR>(L"FILE:");
    printer.pDriverName = const_cast<LPWSTR>(driver.c_str());
    printer.pPrintProcessor = const_cast<LPWSTR>(L"WinPrint");
    printer.pDatatype = const_cast<LPWSTR>(L"RAW");
    DEVMODEW devmode = {};
    devmode.dmSpecVersion = DM_SPECVERSION;
    devmode.dmSize = sizeof devmode;
    printer.pDevMode = &devmode;
    HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&printer));
    ASSERT_NE(added, nullptr) << GetLastError();
    EXPECT_FALSE(kv::layers::DeleteDriverUnlessInUse(driver)) << "a queue uses the driver";
    EXPECT_TRUE(installed());
    DeletePrinter(added);
    ClosePrinter(added);
    EXPECT_TRUE(kv::layers::DeleteDriverUnlessInUse(driver));
    EXPECT_FALSE(installed());
}

}  // namespace
