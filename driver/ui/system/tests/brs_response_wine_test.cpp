// The BRS response client over recorders of the response module and the spooler support
// library: the arguments and the key path, the spooler's ordinals around the call, the module's
// answer, every failure before the call, the paths fetched once; CUtilBRS forwarding both
// operations; the settings adapter without settings and over an installed queue.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/ui/modeldata/tests/WineTestPaths.h"
#include "driver/ui/system/EntrySettings.h"
#include "driver/ui/system/UtilBrs.h"
#include "driver/ui/system/tests/InstalledQueue.h"

namespace kv::driversystem {
namespace {

using modeldata::test::ModuleFolder;

int Copy(const std::wstring& text, wchar_t* buffer, std::size_t size) {
    if (text.empty() || text.size() + 1 > size) return 0;
    wcscpy(buffer, text.c_str());
    return 1;
}

// The adapter as a test sets it up; it counts the fetches of the two paths.
class FakeUtilData : public IUtilData {
public:
    std::wstring responseModule = ModuleFolder() + L"KvBrsResponse.dll";
    std::wstring systemFolder = ModuleFolder();
    std::wstring brsModule = ModuleFolder() + (sizeof(void*) == 8 ? L"KvCalibration.dll" : L"KvCalibration32.dll");
    std::wstring printer = L"KV470 Studio", driver = L"KV470 Driver", model = L"KV470";
    int moduleFetches = 0, modelFetches = 0;

    void SetFlagsB(std::uint32_t, int) override {}
    HANDLE GetPrinterHandle() override { return nullptr; }
    int BuildToolCommandLine(wchar_t*, std::size_t) override { return 0; }
    int EnsurePrinterRegistryKey(int) override { return 0; }
    long SetRegistryItem(std::uint16_t, const void*, std::uint32_t) override { return 0; }
    long GetRegistryItem(std::uint16_t, void*, std::uint32_t*) override { return 2; }
    int GetBrsModulePath(wchar_t* b, std::size_t n) override { return Copy(brsModule, b, n); }
    int GetSystemDirectoryPath(wchar_t* b, std::size_t n) override { return Copy(systemFolder, b, n); }
    int GetPrinterName(wchar_t* b, std::size_t n) override { return Copy(printer, b, n); }
    int GetDriverName(wchar_t* b, std::size_t n) override { return Copy(driver, b, n); }
    int GetDriverInfoFilePath(wchar_t*, std::size_t) override { return 0; }
    int GetUtilModuleIPath(wchar_t* b, std::size_t n) override {
        ++moduleFetches;
        return Copy(responseModule, b, n);
    }
    int GetModelName(wchar_t* b, std::size_t n) override {
        ++modelFetches;
        return Copy(model, b, n);
    }
    int TestFlagsB(std::uint32_t) override { return 0; }
    int TestFlagsE(std::uint32_t) override { return 0; }
    int HasModelFlag(std::uint32_t) override { return 0; }
    int HasModelFlag2(std::uint32_t) override { return 0; }
    int HasCapability(std::uint32_t) override { return 0; }
    int HasCapability3(std::uint32_t) override { return 0; }
    int GetTempFilePath(wchar_t*, std::size_t) override { return 0; }
    int HasDuplexKind(int) override { return 0; }
    int HasModelFlag3(std::uint32_t) override { return 0; }
};

class BrsResponse : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        record_ = std::wstring(temp) + L"kv_brs_record_" + std::to_wstring(GetCurrentProcessId()) + L".txt";
        DeleteFileW(record_.c_str());
        SetEnvironmentVariableW(L"KV_BRS_RECORD_FILE", record_.c_str());
        SetEnvironmentVariableW(L"KV_BRS_RESPONSE_RESULT", nullptr);
    }
    void TearDown() override {
        SetEnvironmentVariableW(L"KV_BRS_RECORD_FILE", nullptr);
        SetEnvironmentVariableW(L"KV_BRS_RESPONSE_RESULT", nullptr);
        DeleteFileW(record_.c_str());
    }
    // The recorded lines, then forgotten.
    std::vector<std::wstring> Lines() {
        std::vector<std::wstring> lines;
        HANDLE h = CreateFileW(record_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                               nullptr);
        if (h == INVALID_HANDLE_VALUE) return lines;
        std::wstring text;
        wchar_t buffer[512];
        DWORD read = 0;
        while (ReadFile(h, buffer, sizeof buffer, &read, nullptr) && read) text.append(buffer, read / sizeof(wchar_t));
        CloseHandle(h);
        DeleteFileW(record_.c_str());
        std::wstringstream in(text);
        for (std::wstring line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    std::wstring record_;
    HANDLE handle_ = reinterpret_cast<HANDLE>(0x1234);
};

TEST_F(BrsResponse, CallsTheModuleWithTheQueuesNamesAndKeyPath) {
    FakeUtilData data;
    CBRSResponseClient client(&data);
    EXPECT_EQ(client.RequestBRSResponse(handle_, 0), 0);
    EXPECT_EQ(Lines(), std::vector<std::wstring>{
                           L"response KV470 Studio|KV470 Driver|0|KV470|SOFTWARE\\Norda\\PRINTER\\KV470 Driver|handle"});
    // With the spooler flag: 301 before, 302 after.
    EXPECT_EQ(client.RequestBRSResponse(handle_, 1), 0);
    const std::vector<std::wstring> lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], L"301");
    EXPECT_EQ(lines[1].substr(0, 9), L"response ");
    EXPECT_EQ(lines[2], L"302");
    // The module's non-zero answer is 1.
    SetEnvironmentVariableW(L"KV_BRS_RESPONSE_RESULT", L"5");
    EXPECT_EQ(client.RequestBRSResponse(handle_, 0), 1);
    EXPECT_EQ(Lines().size(), 1u);
    // The module path and the model name were fetched once.
    EXPECT_EQ(data.moduleFetches, 1);
    EXPECT_EQ(data.modelFetches, 1);
}

TEST_F(BrsResponse, FailuresBeforeTheCallAnswerOneAndCallNothing) {
    struct Case {
        const char* name;
        void (*arrange)(FakeUtilData&);
        int spooler;
    } cases[] = {
        {"no module path", [](FakeUtilData& d) { d.responseModule.clear(); }, 0},
        {"no model name", [](FakeUtilData& d) { d.model.clear(); }, 0},
        {"module missing", [](FakeUtilData& d) { d.responseModule = L"C:\\kv\\none\\KvBrsResponse.dll"; }, 0},
        {"module without the entry", [](FakeUtilData& d) { d.responseModule = ModuleFolder() + L"QYISPL20.DLL"; }, 0},
        {"no spooler library", [](FakeUtilData& d) { d.systemFolder = L"C:\\kv\\none\\"; }, 1},
        {"no printer name", [](FakeUtilData& d) { d.printer.clear(); }, 0},
        {"key path too long", [](FakeUtilData& d) { d.driver.assign(250, L'd'); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeUtilData data;
        c.arrange(data);
        CBRSResponseClient client(&data);
        EXPECT_EQ(client.RequestBRSResponse(handle_, c.spooler), 1);
        EXPECT_TRUE(Lines().empty());
    }
    FakeUtilData data;
    CBRSResponseClient client(&data);
    EXPECT_EQ(client.RequestBRSResponse(nullptr, 0), 1) << "a null handle";
    EXPECT_EQ(data.moduleFetches, 0);
    CBRSResponseClient without(nullptr);
    EXPECT_EQ(without.RequestBRSResponse(handle_, 0), 1);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(BrsResponse, UtilBrsForwardsBothOperations) {
    auto owned = std::make_unique<FakeUtilData>();
    FakeUtilData* data = owned.get();
    CUtility utility(std::move(owned));
    EXPECT_EQ(utility.RequestBRSResponse(handle_, 0), 0);
    EXPECT_EQ(Lines().size(), 1u);
    EXPECT_EQ(data->moduleFetches, 1);
    // The expansion module through the adapter's "BRSModule" path (our compressed form).
    const std::uint8_t source[] = {'K', 'V', 'B', 'Z', 3, 0, 0, 0, 1, 0, 0, 0, 3, 0x77};
    std::int32_t size = 0;
    EXPECT_EQ(utility.ExpandModuleData(source, nullptr, &size), 2);
    EXPECT_EQ(size, 3);
    std::uint8_t out[3] = {};
    EXPECT_EQ(utility.ExpandModuleData(source, out, &size), 0);
    EXPECT_EQ(out[2], 0x77);
    EXPECT_EQ(utility.ExpandModuleData(nullptr, out, &size), 1);
}

TEST(UtilData, WithoutSettingsEveryOperationAnswersZero) {
    UtilCommon::CUtilData data(nullptr);
    wchar_t buffer[MAX_PATH] = {L'x'};
    std::uint32_t size = 4;
    EXPECT_EQ(data.GetPrinterHandle(), nullptr);
    EXPECT_EQ(data.GetBrsModulePath(buffer, MAX_PATH), 0);
    EXPECT_EQ(data.GetSystemDirectoryPath(buffer, MAX_PATH), 0);
    EXPECT_EQ(data.GetPrinterName(buffer, MAX_PATH), 0);
    EXPECT_EQ(data.GetDriverName(buffer, MAX_PATH), 0);
    EXPECT_EQ(data.GetDriverInfoFilePath(buffer, MAX_PATH), 0);
    EXPECT_EQ(data.GetUtilModuleIPath(buffer, MAX_PATH), 0);
    EXPECT_EQ(data.GetModelName(buffer, MAX_PATH), 0);
    EXPECT_EQ(data.HasCapability(~0u), 0);
    EXPECT_EQ(data.HasModelFlag(~0u), 0);
    EXPECT_EQ(data.HasModelFlag2(~0u), 0);
    EXPECT_EQ(data.EnsurePrinterRegistryKey(4), 0);
    EXPECT_NE(data.GetRegistryItem(259, buffer, &size), 0);
    EXPECT_NE(data.SetRegistryItem(259, buffer, 4), 0);
    EXPECT_EQ(buffer[0], L'x');
}

TEST(UtilData, OverTheSettingsOfAnInstalledQueue) {
    test::InstalledQueue install(L"KV470 UtilData", test::DriverModules());
    ASSERT_TRUE(install.Ok()) << install.Error();
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(install.Queue().c_str()), &h, nullptr));
    platform::UniquePrinter printer(h);
    std::unique_ptr<driverui::CData> settings = MakeSettings(printer.get(), nullptr, true);
    ASSERT_NE(settings, nullptr);
    UtilCommon::CUtilData data(settings.get());
    wchar_t buffer[MAX_PATH] = {};
    EXPECT_EQ(data.GetPrinterHandle(), printer.get());
    ASSERT_EQ(data.GetPrinterName(buffer, MAX_PATH), 1);
    EXPECT_EQ(std::wstring(buffer), install.Queue());
    ASSERT_EQ(data.GetDriverName(buffer, MAX_PATH), 1);
    EXPECT_EQ(std::wstring(buffer), install.Driver()) << "the queue's driver";
    ASSERT_EQ(data.GetModelName(buffer, MAX_PATH), 1);
    EXPECT_EQ(std::wstring(buffer), L"KV470");
    ASSERT_EQ(data.GetUtilModuleIPath(buffer, MAX_PATH), 1);
    EXPECT_EQ(std::wstring(buffer), install.DriverFolder() + L"Tavutil.exe");
    ASSERT_EQ(data.GetSystemDirectoryPath(buffer, MAX_PATH), 1);
    EXPECT_EQ(std::wstring(buffer).back(), L'\\');
    EXPECT_EQ(data.GetBrsModulePath(buffer, MAX_PATH), 0) << "the KV470 names no BRS module";
    // The model's flag words: the first (the KV470's 0x10000000, 0x100 its six-colour heads, 0x80
    // the records' default gamma) and the option word (0x1 the ink-weight string, 0x2 the printer
    // ID).
    EXPECT_NE(data.HasModelFlag(0x10000000), 0);
    EXPECT_NE(data.HasModelFlag(0x100), 0);
    EXPECT_NE(data.HasModelFlag(0x80), 0);
    EXPECT_EQ(data.HasModelFlag(0x4000), 0);
    EXPECT_NE(data.HasModelFlag2(0x1), 0);
    EXPECT_NE(data.HasModelFlag2(0x2), 0);
    EXPECT_EQ(data.HasModelFlag2(0x8), 0);
    EXPECT_EQ(data.GetPrinterName(buffer, 4), 0) << "a name that does not fit";
    // A registry item written and read back through the adapter.
    const std::uint32_t value = 0x1E02;
    ASSERT_EQ(data.SetRegistryItem(259, &value, sizeof value), 0);
    std::uint32_t back = 0, size = sizeof back;
    ASSERT_EQ(data.GetRegistryItem(259, &back, &size), 0);
    EXPECT_EQ(back, value);
    std::uint32_t none = 0;
    EXPECT_EQ(data.GetRegistryItem(259, nullptr, &none), ERROR_MORE_DATA);
    EXPECT_EQ(none, 4u);
    // The printer's registry key, in both views and in one.
    EXPECT_EQ(data.EnsurePrinterRegistryKey(4), 1);
    EXPECT_EQ(data.EnsurePrinterRegistryKey(2), 1);
}

}  // namespace
}  // namespace kv::driversystem
