// The print-time monitor of a document under Wine: DrvDocumentEvent's STARTDOCPOST on an
// installed KV470 queue with the status-monitor information and registry-service modules beside
// the driver, the job in the emulated platform's job table, the program start recorded by its
// launcher form.
#include <windows.h>
#include <winddiui.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "driver/ui/modeldata/tests/WineTestPaths.h"
#include "driver/ui/system/JobDataText.h"
#include "driver/ui/system/tests/InstalledQueue.h"
#include "layers/driverinstall/module_names.h"
#include "layers/platformemu/platformemu_control.h"
#include "platform/handles.h"
#include "platform/spooler.h"

namespace kv::driversystem {
namespace {

using modeldata::test::ModuleFolder;
using DocumentEventFn = int(WINAPI*)(HANDLE, HDC, int, ULONG, PVOID, ULONG, PVOID);

constexpr const wchar_t* kInfoModule = kv::layers::modules::kUlvex;
constexpr const wchar_t* kRegistryModule = kv::layers::modules::kVantry;
constexpr const wchar_t* kMonitor = kv::layers::modules::kMarlisk;

std::u16string Dec16(std::uint32_t v) {
    const std::string digits = std::to_string(v);
    return std::u16string(digits.begin(), digits.end());
}

std::wstring TempFolder() {
    wchar_t path[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, path);
    return path;
}

std::vector<std::wstring> JobDataFiles() {
    std::vector<std::wstring> files;
    WIN32_FIND_DATAW found{};
    platform::UniqueFind find(FindFirstFileW((TempFolder() + L"qyi*.tmp").c_str(), &found));
    if (!find) return files;
    do files.push_back(found.cFileName);
    while (FindNextFileW(find.get(), &found));
    return files;
}

class DocumentMonitor : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        install_ = std::make_unique<test::InstalledQueue>(L"KV470 Monitor", std::vector<const wchar_t*>{kInfoModule, kRegistryModule});
        queue_ = install_->Queue();
        driver_ = install_->Driver();
        module_ = LoadLibraryW((ModuleFolder() + test::kConfigModule).c_str());
    }
    static void TearDownTestSuite() {
        if (module_) FreeLibrary(module_);
        install_.reset();
    }
    void SetUp() override {
        ASSERT_TRUE(install_->Ok()) << install_->Error();
        ASSERT_NE(module_, nullptr);
        event_ = reinterpret_cast<DocumentEventFn>(GetProcAddress(module_, "DrvDocumentEvent"));
        ASSERT_NE(event_, nullptr);
        // The queue opened as the spooler hands it to the driver: through the emulated platform,
        // whose job table the driver then reads.
        printer_ = platform::SpoolerPrinter(queue_.c_str(), PRINTER_ACCESS_USE);
        ASSERT_TRUE(printer_);
        KvPeClearLaunches();
        SetEnvironmentVariableW(L"KV_ULVEX_MONITOR_KIND", nullptr);
        SetEnvironmentVariableW(L"KV_ULVEX_ANSWER", nullptr);
        before_ = JobDataFiles();
    }
    void TearDown() override {
        SetEnvironmentVariableW(L"KV_ULVEX_MONITOR_KIND", nullptr);
        SetEnvironmentVariableW(L"KV_ULVEX_ANSWER", nullptr);
        KvPeClearLaunches();
    }

    int StartDocPost(DWORD jobId) { return event_(printer_.get(), nullptr, DOCUMENTEVENT_STARTDOCPOST, sizeof jobId, &jobId, 0, nullptr); }

    // A job of the queue in the emulated job table, and its packed submission stamp.
    DWORD AddJob(std::uint32_t* stamp) {
        DWORD id = 0;
        EXPECT_EQ(0, KvPeAddJob(queue_.c_str(), L"photo.tif", 4096, &id));
        KvPeJob job{};
        EXPECT_EQ(0, KvPeFindJob(id, &job));
        SYSTEMTIME t{};
        FileTimeToSystemTime(&job.submitted, &t);
        *stamp = PackSubmitStamp(t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
        return id;
    }

    // The one job-data file written since SetUp, read and removed (the monitor would remove it).
    std::u16string TakeJobDataFile(const std::wstring& parameters) {
        const std::wstring prefix = L"/MON /FU \"";
        EXPECT_EQ(0u, parameters.rfind(prefix, 0)) << std::string(parameters.begin(), parameters.end());
        const std::wstring path = parameters.substr(prefix.size(), parameters.size() - prefix.size() - 1);
        EXPECT_EQ(L'"', parameters.back());
        EXPECT_EQ(0u, path.rfind(TempFolder() + L"qyi", 0));
        platform::UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                OPEN_EXISTING, 0, nullptr));
        EXPECT_TRUE(file);
        std::vector<char> bytes(4096);
        DWORD n = 0;
        ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
        file.reset();
        DeleteFileW(path.c_str());
        return std::u16string(reinterpret_cast<const char16_t*>(bytes.data()), n / 2);
    }

    std::u16string Queue16() const { return std::u16string(queue_.begin(), queue_.end()); }

    static inline std::wstring queue_, driver_;
    static inline std::unique_ptr<test::InstalledQueue> install_;
    static inline HMODULE module_ = nullptr;
    DocumentEventFn event_ = nullptr;
    platform::SpoolerPrinter printer_;
    std::vector<std::wstring> before_;
};

TEST_F(DocumentMonitor, KindTwoStartsTheMonitorWithTheJobsDataFile) {
    SetEnvironmentVariableW(L"KV_ULVEX_MONITOR_KIND", L"2");
    ASSERT_EQ(0, KvPeAnswerLaunch(kMonitor, 0));
    std::uint32_t stamp = 0;
    const DWORD job = AddJob(&stamp);
    ASSERT_EQ(1, StartDocPost(job));
    ASSERT_EQ(1, KvPeLaunchCount());
    KvPeLaunch launch{};
    ASSERT_EQ(0, KvPeGetLaunch(0, &launch));
    EXPECT_STREQ((install_->DriverFolder() + kMonitor).c_str(), launch.file);
    EXPECT_STREQ(L"", launch.verb);
    EXPECT_EQ(SW_SHOW, launch.show);
    // The job has no options (mode 8): kind 2 starts it with /EPM "0" and the submission stamp.
    JobDataParts parts;
    parts.printer = Queue16();
    parts.hasJob = true;
    parts.jobId = job;
    parts.monitorKind = 2;
    parts.launchMode = 8;
    parts.hasStamp = true;
    parts.stamp = stamp;
    const std::u16string expected =
        u"/P \"" + Queue16() + u"\"\r\n/J \"" + Dec16(job) + u"\"\r\n/EPM \"0\"/JI \"" + Dec16(stamp) + u"\"";
    EXPECT_EQ(expected, BuildJobDataText(parts));
    EXPECT_EQ(expected, TakeJobDataFile(launch.parameters));
    KvPeRemoveJob(job);
}

TEST_F(DocumentMonitor, ByKindAndAnswer) {
    ASSERT_EQ(0, KvPeAnswerLaunch(kMonitor, 0));
    std::uint32_t stamp = 0;
    const DWORD job = AddJob(&stamp);
    // Kind 1 with a job without options (mode 8): no file, nothing starts.
    ASSERT_EQ(1, StartDocPost(job));
    EXPECT_EQ(0, KvPeLaunchCount());
    EXPECT_EQ(before_, JobDataFiles());
    // A job the spooler cannot give counts as launch mode 7: kind 1 starts without /EPM or stamp.
    const DWORD missing = job + 1000;
    ASSERT_EQ(1, StartDocPost(missing));
    ASSERT_EQ(1, KvPeLaunchCount());
    KvPeLaunch launch{};
    ASSERT_EQ(0, KvPeGetLaunch(0, &launch));
    EXPECT_EQ(u"/P \"" + Queue16() + u"\"\r\n/J \"" + Dec16(missing) + u"\"", TakeJobDataFile(launch.parameters));
    // The module reporting no monitor (3) or failing (-1): nothing starts, no file.
    for (const wchar_t* answer : {L"3", L"0", L"-1"}) {
        SetEnvironmentVariableW(L"KV_ULVEX_ANSWER", answer);
        ASSERT_EQ(1, StartDocPost(missing));
        EXPECT_EQ(1, KvPeLaunchCount()) << answer;
    }
    // The module answering 2 starts the monitor in mode 7 only.
    SetEnvironmentVariableW(L"KV_ULVEX_ANSWER", L"2");
    SetEnvironmentVariableW(L"KV_ULVEX_MONITOR_KIND", L"2");
    ASSERT_EQ(1, StartDocPost(job));
    EXPECT_EQ(1, KvPeLaunchCount());
    ASSERT_EQ(1, StartDocPost(missing));
    ASSERT_EQ(2, KvPeLaunchCount());
    ASSERT_EQ(0, KvPeGetLaunch(1, &launch));
    const std::u16string text = TakeJobDataFile(launch.parameters);
    EXPECT_NE(std::u16string::npos, text.find(u"/EPM \"1\"")) ;
    EXPECT_EQ(before_, JobDataFiles());
    KvPeRemoveJob(job);
}

// A monitor program that cannot be started leaves no job-data file behind.
TEST_F(DocumentMonitor, AMonitorThatDoesNotStartLeavesNoFile) {
    ASSERT_EQ(1, StartDocPost(0xFFFFFFF0u));  // no such job: mode 7
    EXPECT_EQ(before_, JobDataFiles());
}

TEST_F(DocumentMonitor, TheSwitchIsSyncedFromTheRegistryItem) {
    platform::UniquePrinter all;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(queue_.c_str()), all.put(), &defaults));
    // A value without bytes counts as absent (Wine's spooler cannot delete printer data).
    DWORD none = 0;
    ASSERT_EQ(ERROR_SUCCESS, SetPrinterDataW(all.get(), const_cast<LPWSTR>(L"STMSetting"), REG_DWORD,
                                             reinterpret_cast<BYTE*>(&none), 0));
    // Item 151 lives under the driver's key.
    const std::wstring key = L"SOFTWARE\\Norda\\PRINTER\\" + driver_;
    DWORD two = 2;
    ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_LOCAL_MACHINE, key.c_str(), L"STMSetting", REG_DWORD, &two, sizeof two));
    ASSERT_EQ(1, StartDocPost(0xFFFFFFF0u));
    DWORD type = 0, value = 0, needed = 0;
    ASSERT_EQ(ERROR_SUCCESS, GetPrinterDataW(printer_.get(), const_cast<LPWSTR>(L"STMSetting"), &type,
                                             reinterpret_cast<BYTE*>(&value), sizeof value, &needed));
    EXPECT_EQ(static_cast<DWORD>(REG_DWORD), type);
    EXPECT_EQ(2u, value);
    // The printer data wins over the item from now on.
    DWORD zero = 0;
    ASSERT_EQ(ERROR_SUCCESS, SetPrinterDataW(all.get(), const_cast<LPWSTR>(L"STMSetting"), REG_DWORD,
                                             reinterpret_cast<BYTE*>(&zero), sizeof zero));
    ASSERT_EQ(1, StartDocPost(0xFFFFFFF0u));
    ASSERT_EQ(ERROR_SUCCESS, GetPrinterDataW(printer_.get(), const_cast<LPWSTR>(L"STMSetting"), &type,
                                             reinterpret_cast<BYTE*>(&value), sizeof value, &needed));
    EXPECT_EQ(0u, value);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, (L"SOFTWARE\\Norda\\PRINTER\\" + driver_).c_str());
}

}  // namespace
}  // namespace kv::driversystem
