// The settings object over an installed KV470 queue, under Wine: the printer's stored DEVMODE
// (this driver's, another's, none), the install default from printer data and from the default
// DEVMODE file (then written back to printer data), the DEVMODE identity in both builds. The
// KV470's package ships no default DEVMODE file: the queue's driver information is the data set's
// with the key that names one (DevFileI), as a package that ships the file would have it.
#include <windows.h>
#include <winspool.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "driver/ui/engine/CData.h"
#include "driver/ui/engine/Win32EngineHost.h"
#include "driver/ui/modeldata/Win32ModelHost.h"
#include "driver/ui/modeldata/tests/WineTestPaths.h"
#include "layers/driverinstall/driver_install.h"
#include "layers/driverinstall/module_names.h"

namespace kv::driverui {
namespace {

using modeldata::SystemModelHost;

using modeldata::test::DosPath;
using modeldata::test::ModuleFolder;

std::u16string U(const std::wstring& w) { return std::u16string(w.begin(), w.end()); }

constexpr const wchar_t* kConfigModule = kv::layers::modules::kTavisk;
constexpr const wchar_t* kStatusInfoModule = kv::layers::modules::kUlvex;
constexpr const wchar_t* kInstaller = kv::layers::modules::kOstrel;
constexpr const wchar_t* kMonitor = kv::layers::modules::kMarlisk;

struct PrinterCloser {
    void operator()(HANDLE h) const { if (h) ClosePrinter(h); }
};
using UniquePrinter = std::unique_ptr<void, PrinterCloser>;

class InstalledSettings : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        queue_ = L"KV470 Settings " + std::to_wstring(GetCurrentProcessId());
        driver_ = queue_ + L" Driver";
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        source_ = std::filesystem::path(temp) / (L"kv_settings_" + std::to_wstring(GetCurrentProcessId()));
        std::error_code ec;
        std::filesystem::create_directories(source_, ec);
        const std::filesystem::path data(DosPath(KV_DRIVERDATA_DIR));
        std::filesystem::copy_file(data / L"TAV470.DAT", source_ / L"TAV470.DAT", std::filesystem::copy_options::overwrite_existing, ec);
        std::ifstream in(data / L"TAV470.INI", std::ios::binary);
        std::string ini{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const std::string section = "[User Mode Printer Driver Information]\r\n";
        const std::size_t main = ini.find(section);
        if (main != std::string::npos) ini.insert(main + section.size(), "DevFileI=TAV470.DEV\r\n");
        // A name of its own: the driver folder is shared with the other tests' queues.
        std::ofstream(source_ / L"TAV470DV.INI", std::ios::binary) << ini;
        install_ = new layers::DriverInstall(queue_, driver_, source_.wstring(), ModuleFolder() + kConfigModule,
                                             L"TAV470DV.INI", {L"TAV470.DAT"});
        // The language module the driver-information file names lies beside it: the suite puts it
        // there itself instead of relying on another program's tests to have left it (some remove
        // theirs at the end). A copy over a module another process has loaded fails; the file
        // there is then the same build.
        if (install_->Ok()) {
            const std::wstring target = install_->DriverFolder() + kLanguageModule;
            languageModuleInstalled_ = kv::layers::InstallFile(ModuleFolder() + kLanguageModule, target);
        }
    }
    static void TearDownTestSuite() {
        delete install_;
        install_ = nullptr;
        DeletePrinterDriverW(nullptr, nullptr, const_cast<LPWSTR>(driver_.c_str()));
        std::error_code ec;
        std::filesystem::remove_all(source_, ec);
    }
    void SetUp() override {
        ASSERT_TRUE(install_->Ok()) << std::string(install_->Error().begin(), install_->Error().end());
        HANDLE h = nullptr;
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(queue_.c_str()), &h, &defaults));
        printer_.reset(h);
        ClearInstallDefault();
    }
    // Wine has no DeletePrinterDataW: a value of the wrong size is no install-default record.
    void ClearInstallDefault() {
        DWORD none = 0;
        SetPrinterDataW(printer_.get(), const_cast<LPWSTR>(L"InstallDefaultDevmode"), REG_BINARY,
                        reinterpret_cast<BYTE*>(&none), sizeof none);
    }
    std::unique_ptr<CData> Make() {
        return CreateCData(SystemModelHost(), SystemEngineHost(), nullptr, printer_.get(), nullptr, nullptr, 0);
    }
    // Stores a DEVMODE as the printer's own (SetPrinterW level 2).
    bool StoreDevMode(const void* devMode) {
        DWORD needed = 0;
        GetPrinterW(printer_.get(), 2, nullptr, 0, &needed);
        std::vector<BYTE> buffer(needed);
        if (!GetPrinterW(printer_.get(), 2, buffer.data(), needed, &needed)) return false;
        auto* p2 = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
        p2->pDevMode = static_cast<DEVMODEW*>(const_cast<void*>(devMode));
        p2->pSecurityDescriptor = nullptr;
        return SetPrinterW(printer_.get(), 2, buffer.data(), 0) != 0;
    }
    DriverDevMode Defaults() {
        auto data = Make();
        EXPECT_TRUE(data);
        return data ? *data->GetDevModeBlock() : DriverDevMode{};
    }

    static constexpr const wchar_t* kLanguageModule = L"Tavlmw.dll";
    static std::wstring queue_;
    static std::wstring driver_;
    static layers::DriverInstall* install_;
    static inline std::filesystem::path source_;  // the driver information's own folder
    static bool languageModuleInstalled_;
    UniquePrinter printer_;
};
std::wstring InstalledSettings::queue_;
std::wstring InstalledSettings::driver_;
layers::DriverInstall* InstalledSettings::install_ = nullptr;
bool InstalledSettings::languageModuleInstalled_ = false;

TEST_F(InstalledSettings, NamesAndIdentityComeFromTheSpooler) {
    auto data = Make();
    ASSERT_TRUE(data);
    const DriverDevMode& d = *data->GetDevModeBlock();
    EXPECT_EQ(std::u16string(data->GetPrinterName()), U(queue_));
    EXPECT_EQ(std::u16string(d.szDriverName), U(driver_).substr(0, 31));
    EXPECT_EQ(std::u16string(d.dmDeviceName), U(queue_).substr(0, 31));
    EXPECT_EQ(d.dmSize, 220);
    EXPECT_EQ(d.dmDriverExtra, 796);
    EXPECT_EQ(data->CheckSettingsInvariants(), 1);
}

// The UI language through the installed driver's language module: changed in place (way 2),
// then by re-initialising the module (way 1); the DEVMODE follows, a language already current
// changes nothing.
TEST_F(InstalledSettings, TheUiLanguageChangesThroughTheLanguageModule) {
    ASSERT_TRUE(languageModuleInstalled_) << "the language module beside the driver-information file";
    SetEnvironmentVariableW(L"KV_LMW_LANGUAGE", L"1033");
    auto data = CreateCData(SystemModelHost(), SystemEngineHost(), nullptr, printer_.get(), nullptr, nullptr, 1);
    ASSERT_TRUE(data);
    std::uint16_t current = 0;
    ASSERT_EQ(data->GetLanguageInformation5(&current), 0);
    EXPECT_EQ(current, 1033);
    EXPECT_EQ(data->GetLanguageFlag7(), 1u);
    std::uint16_t languages[4] = {};
    std::uint32_t size = sizeof languages;
    ASSERT_EQ(data->GetLanguageInformation1(languages, &size), 0);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(languages[1], 1031);
    struct Step {
        std::uint16_t value;
        int way;
        long result;
        std::uint16_t current, uiLanguage;
    } steps[] = {{1031, 2, 0, 1031, 1031}, {1031, 2, 0, 1031, 1031}, {1033, 1, 0, 1033, 1033}, {1033, 1, 0, 1033, 1033}};
    for (const Step& s : steps) {
        EXPECT_EQ(data->ApplyLanguageSetting(s.value, s.way), s.result) << s.value << " way " << s.way;
        ASSERT_EQ(data->GetLanguageInformation5(&current), 0);
        EXPECT_EQ(current, s.current) << s.value << " way " << s.way;
        EXPECT_EQ(data->GetUiLanguage(), s.uiLanguage) << s.value << " way " << s.way;
    }
    SetEnvironmentVariableW(L"KV_LMW_LANGUAGE", nullptr);
}

// The region reset through the installed driver's language module: the settings object's
// language manager holds the queue's handle, so "ActiveRegionInfo" of the queue becomes 0.
TEST_F(InstalledSettings, TheRegionResetWritesTheQueuesPrinterData) {
    ASSERT_TRUE(languageModuleInstalled_) << "the language module beside the driver-information file";
    auto readValue = [&](DWORD& type) {
        DWORD value = 0xFFFF, needed = 0;
        type = 0;
        EXPECT_EQ(GetPrinterDataW(printer_.get(), const_cast<LPWSTR>(L"ActiveRegionInfo"), &type,
                                  reinterpret_cast<BYTE*>(&value), sizeof value, &needed),
                  static_cast<DWORD>(ERROR_SUCCESS));
        return value;
    };
    DWORD one = 1, type = 0;
    ASSERT_EQ(SetPrinterDataW(printer_.get(), const_cast<LPWSTR>(L"ActiveRegionInfo"), REG_DWORD,
                              reinterpret_cast<BYTE*>(&one), sizeof one),
              static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_EQ(readValue(type), 1u);
    // Without a language manager nothing is written.
    auto plain = Make();
    ASSERT_TRUE(plain);
    plain->ResetActiveRegionInfo();
    EXPECT_EQ(readValue(type), 1u);
    auto data = CreateCData(SystemModelHost(), SystemEngineHost(), nullptr, printer_.get(), nullptr, nullptr, 1);
    ASSERT_TRUE(data);
    data->ResetActiveRegionInfo();
    EXPECT_EQ(readValue(type), 0u);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    // The queue as the other tests find it, whatever happened above.
    DWORD zero = 0;
    SetPrinterDataW(printer_.get(), const_cast<LPWSTR>(L"ActiveRegionInfo"), REG_DWORD, reinterpret_cast<BYTE*>(&zero),
                    sizeof zero);
}

TEST_F(InstalledSettings, OwnStoredDevModeIsTakenForeignIsNot) {
    DriverDevMode own = Defaults();
    own.dmCopies = 4;
    own.dmOrientation = 2;
    ASSERT_TRUE(StoreDevMode(&own));
    EXPECT_EQ(Make()->GetCopies(), 4) << "this driver's stored DEVMODE";
    DriverDevMode foreign = own;
    SafeStrCopyU16(foreign.szDriverName, 32, u"Another driver");
    ASSERT_TRUE(StoreDevMode(&foreign));
    EXPECT_EQ(Make()->GetCopies(), 1) << "another driver's stored DEVMODE gives the defaults";
}

TEST_F(InstalledSettings, InstallDefaultFromPrinterDataThenFromTheFile) {
    DriverDevMode foreign = Defaults();
    SafeStrCopyU16(foreign.szDriverName, 32, u"Another driver");
    ASSERT_TRUE(StoreDevMode(&foreign));
    InstallDefaultRecord record;
    std::memset(&record, 0, sizeof record);
    record.dwValid = 1;
    record.devmode = Defaults();
    record.devmode.dmCopies = 6;
    ASSERT_EQ(SetPrinterDataW(printer_.get(), const_cast<LPWSTR>(L"InstallDefaultDevmode"), REG_BINARY,
                              reinterpret_cast<BYTE*>(&record), sizeof record), 0u);
    EXPECT_EQ(Make()->GetCopies(), 6) << "from printer data";
    // Without printer data, the default DEVMODE file of the driver directory; written back.
    ClearInstallDefault();
    record.devmode.dmCopies = 8;
    const std::wstring file = install_->DriverFolder() + L"TAV470.DEV";
    {
        HANDLE f = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(f, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(f, &record, sizeof record, &written, nullptr);
        CloseHandle(f);
        ASSERT_EQ(written, sizeof record);
    }
    auto data = Make();
    DeleteFileW(file.c_str());
    ASSERT_TRUE(data);
    EXPECT_EQ(data->GetCopies(), 8) << "from the default DEVMODE file";
    DWORD type = 0, needed = 0;
    InstallDefaultRecord back;
    ASSERT_EQ(GetPrinterDataW(printer_.get(), const_cast<LPWSTR>(L"InstallDefaultDevmode"), &type,
                              reinterpret_cast<BYTE*>(&back), sizeof back, &needed), 0u);
    EXPECT_EQ(needed, kInstallDefaultSize);
    EXPECT_EQ(back.devmode.dmCopies, 8) << "the file's record is now in printer data";
}

TEST_F(InstalledSettings, PrinterDevModeWrittenAndReadThroughTheSpooler) {
    auto data = Make();
    ASSERT_TRUE(data);
    DriverDevMode own = *data->GetDevModeBlock();
    own.dmCopies = 5;
    own.wColorManagement = 0;
    own.dmICMMethod = 2;
    ASSERT_EQ(data->SetPrinterDevMode(own), 1);
    DriverDevMode back;
    ASSERT_EQ(data->GetPrinterDevMode(&back), 1);
    EXPECT_EQ(back.dmCopies, 5);
    EXPECT_EQ(back.dmICMMethod, 3u) << "system ICM without ICM colour management reads as driver ICM";
    EXPECT_EQ(Make()->GetCopies(), 5) << "the next settings object starts from it";
    std::u16string printer, driver;
    ASSERT_EQ(data->GetPrinterAndDriverName(printer, driver), 1);
    EXPECT_EQ(driver, U(driver_));
}

// The status-monitor information module answers through TQM_GetInfoW; its record's pointer slots
// are read in both builds' layout, and the parameter file is a real temporary file.
TEST_F(InstalledSettings, UtilityCommandLinesFromTheStatusMonitorModule) {
    ASSERT_TRUE(kv::layers::InstallFile(ModuleFolder() + kStatusInfoModule, install_->DriverFolder() + kStatusInfoModule));
    auto data = Make();
    ASSERT_TRUE(data);
    std::wstring folder = install_->DriverFolder();
    if (!folder.empty() && folder.back() != L'\\') folder.push_back(L'\\');
    char16_t line[260] = {};
    ASSERT_EQ(data->BuildUtilityCommandLine(line, 260, 0, nullptr), 3) << "kind 1, the module of this build";
    EXPECT_EQ(std::u16string(line), U(folder) + U(kInstaller) + u" /I:\"KV470\"");
    char16_t program[260] = {};
    ASSERT_EQ(data->GetStatusMonitorProgram(program, 260), 1);
    EXPECT_EQ(std::u16string(program), U(kMonitor));
    const std::uint32_t job = 7;
    ASSERT_EQ(data->BuildUtilityCommandLine(line, 260, 7, &job), 3);
    const std::u16string text(line);
    const std::size_t open = text.find(u"/FU \""), close = text.rfind(u'"');
    ASSERT_NE(open, std::u16string::npos);
    const std::wstring file(text.begin() + static_cast<std::ptrdiff_t>(open + 5), text.begin() + static_cast<std::ptrdiff_t>(close));
    std::string bytes(4096, '\0');
    HANDLE h = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD read = 0;
    ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(h);
    bytes.resize(read);
    DeleteFileW(file.c_str());
    const std::u16string expected = u"/P \"" + U(queue_) + u"\"\r\n/J \"7\"";
    ASSERT_EQ(bytes.size(), expected.size() * 2);
    EXPECT_EQ(std::memcmp(bytes.data(), expected.data(), bytes.size()), 0) << "UTF-16 without a byte-order mark or terminator";
}

}  // namespace
}  // namespace kv::driverui
