// The print manager's start-up on folders of the test's own: the hot folder's access check and
// creation, the clean-up that removes only the driver's work folders (an operator's files and
// the finished job folders stay, a linked work folder is removed as a link), the job folders
// found at start, the process markers (every one examined), the single-instance mutex, the
// hand-over to a running print manager's window.
#include "station/printmanager/startup/GarrowayStartup.h"

#include "platform/clock.h"
#include "platform/handles.h"
#include "platform/spooler.h"
#include "common/tests/test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace garroway;
namespace fs = std::filesystem;

const std::wstring kPid = std::to_wstring(::GetCurrentProcessId());

class GarrowayStartup : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
        m_root = kvtest::TestFolder() + L"\\" + std::wstring(test.begin(), test.end());
        std::error_code ignored;
        fs::remove_all(fs::path(m_root), ignored);
        fs::create_directories(fs::path(m_root));
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(fs::path(m_root), ignored);
    }
    static void Write(const std::wstring& path, const std::string& text = "")
    {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(fs::path(path), std::ios::binary) << text;
    }
    static bool Exists(const std::wstring& path) { return fs::exists(fs::path(path)); }
    static std::wstring ModuleName()
    {
        wchar_t path[MAX_PATH] = {};
        ::GetModuleFileNameW(nullptr, path, MAX_PATH);
        return fs::path(path).filename().wstring();
    }
    std::wstring m_root;
};

TEST_F(GarrowayStartup, FolderAccessWritesAndRemovesATemporaryFile)
{
    EXPECT_FALSE(CheckFolderAccess(L""));
    EXPECT_FALSE(CheckFolderAccess(m_root + L"\\missing"));
    EXPECT_TRUE(CheckFolderAccess(m_root));
    EXPECT_TRUE(fs::is_empty(fs::path(m_root))) << "no ZUL_ file left behind";
}

TEST_F(GarrowayStartup, TheHotFolderIsCheckedAndMadeWithItsSpoolAndTemp)
{
    // The default model sub-folder that does not exist yet: its parent is checked.
    const std::wstring hot = m_root + L"\\_KV470_";
    EXPECT_TRUE(CheckHotFolder(hot));
    EXPECT_FALSE(CheckHotFolder(m_root + L"\\chosen\\missing")) << "another missing folder fails";
    EXPECT_EQ(CreateHotFolder(hot), hot + L"\\spool");
    EXPECT_TRUE(fs::is_directory(fs::path(hot + L"\\spool\\temp")));
    EXPECT_TRUE(CheckHotFolder(hot));
    // A second creation keeps what is there.
    Write(hot + L"\\spool\\kept.txt", "x");
    CreateHotFolder(hot);
    EXPECT_TRUE(Exists(hot + L"\\spool\\kept.txt"));
}

TEST_F(GarrowayStartup, TheCleanUpRemovesOnlyTheDriversWorkFolders)
{
    const std::wstring hot = m_root + L"\\HOT";
    const std::wstring job = hot + L"\\spool\\0f8fad5b-d9cb-469f-a165-70867728950e";
    Write(hot + L"\\operator notes.txt", "mine");
    Write(hot + L"\\archive\\old.bmp", "mine");
    Write(job + L"\\job.dat", "[root]");
    Write(job + L"\\jobend.dat");
    Write(hot + L"\\temp\\exdriver12\\page0001.bmp", "work");
    Write(hot + L"\\temp\\EXDRIVER13\\job.dm", "work");
    Write(hot + L"\\temp\\other\\file.txt", "mine");
    Write(hot + L"\\temp\\exdriver14.txt", "a file, not a work folder");
    // A work folder that is a link to a folder outside: the link goes, the folder stays.
    const std::wstring outside = m_root + L"\\outside";
    Write(outside + L"\\keep.txt", "outside");
    const std::wstring link = hot + L"\\temp\\exdriver15";
    ::CreateSymbolicLinkW(link.c_str(), outside.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY);
    // (Where the system makes no directory links, that case is left out.)
    const DWORD linkAttributes = ::GetFileAttributesW(link.c_str());
    const bool linked = linkAttributes != INVALID_FILE_ATTRIBUTES && (linkAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;

    // Kept files: nothing goes, the count is told.
    EXPECT_EQ(CleanHotFolder(hot, true), linked ? 3 : 2);
    EXPECT_TRUE(Exists(hot + L"\\temp\\exdriver12\\page0001.bmp"));

    EXPECT_EQ(CleanHotFolder(hot, false), linked ? 3 : 2);
    EXPECT_FALSE(Exists(hot + L"\\temp\\exdriver12"));
    EXPECT_FALSE(Exists(hot + L"\\temp\\EXDRIVER13"));
    for (const std::wstring& kept : {hot + L"\\operator notes.txt", hot + L"\\archive\\old.bmp", job + L"\\job.dat",
                                     job + L"\\jobend.dat", hot + L"\\temp\\other\\file.txt",
                                     hot + L"\\temp\\exdriver14.txt", outside + L"\\keep.txt"})
        EXPECT_TRUE(Exists(kept)) << fs::path(kept).string();
    if (linked) {
        EXPECT_FALSE(Exists(hot + L"\\temp\\exdriver15")) << "the link itself goes";
    }
}

TEST_F(GarrowayStartup, JobFoldersFoundAtStartAreTheUuidFoldersWithTheirJobInformation)
{
    const std::wstring spool = m_root + L"\\spool";
    const std::wstring complete = L"11111111-2222-3333-4444-555555555555";
    const std::wstring partial = L"aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee";
    const std::wstring taken = L"AAAAAAAA-0000-0000-0000-000000000001";
    Write(spool + L"\\" + complete + L"\\job.dat");
    Write(spool + L"\\" + complete + L"\\job.dm");
    Write(spool + L"\\" + complete + L"\\jobend.dat");
    Write(spool + L"\\" + partial + L"\\job.dat");
    Write(spool + L"\\" + partial + L"\\page0001.bmp");
    Write(spool + L"\\" + taken + L"\\job.datRN");
    Write(spool + L"\\" + taken + L"\\jobend.dat");
    Write(spool + L"\\99999999-9999-9999-9999-999999999999\\page0001.bmp");  // no job information yet
    Write(spool + L"\\notes\\job.dat");                                     // not a job folder name
    Write(spool + L"\\temp\\x");
    const auto found = FindJobFolders(spool);
    ASSERT_EQ(found.size(), 3u);
    std::map<std::wstring, bool> byName;
    for (const auto& f : found) {
        byName[f.name] = f.complete;
        EXPECT_EQ(f.path, spool + L"\\" + f.name);
    }
    EXPECT_TRUE(byName.at(complete));
    EXPECT_FALSE(byName.at(partial));
    EXPECT_TRUE(byName.at(taken));
    EXPECT_TRUE(FindJobFolders(m_root + L"\\missing").empty());
}

// A spooler that lists no printer at all for its first `empty` listings (as while it starts with
// the logon), then one queue of the edition-B driver.
class StartingSpooler : public kv::platform::FakeSpooler {
public:
    explicit StartingSpooler(int empty) : m_empty(empty) {}
    BOOL EnumPrinters(DWORD, LPWSTR, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned) override
    {
        if (buffer == nullptr) ++m_listings;
        *returned = 0;
        if (level != 2 || m_listings <= m_empty) {
            *needed = 0;
            return TRUE;
        }
        const size_t chars = kName.size() + 1 + kDriver.size() + 1 + kPort.size() + 1;
        *needed = static_cast<DWORD>(sizeof(PRINTER_INFO_2W) + chars * sizeof(wchar_t));
        if (buffer == nullptr || size < *needed) return TRUE;
        auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer);
        *info = PRINTER_INFO_2W{};
        auto* text = reinterpret_cast<wchar_t*>(buffer + sizeof(PRINTER_INFO_2W));
        auto put = [&](const std::wstring& value) {
            wchar_t* at = text;
            std::copy(value.begin(), value.end(), text);
            text[value.size()] = 0;
            text += value.size() + 1;
            return at;
        };
        info->pPrinterName = put(kName);
        info->pDriverName = put(kDriver);
        info->pPortName = put(kPort);
        *returned = 1;
        return TRUE;
    }
    int Listings() const { return m_listings; }
    inline static const std::wstring kName = L"KV470 starting EX", kDriver = L"KV470 EX driver", kPort = L"USB001";

private:
    int m_empty;
    int m_listings = 0;
};

// The printer list is read again once a second (on the clock) while the spooler lists nothing:
// at most 180 readings, so at most three minutes, none of them waited here.
TEST(GarrowayPrinterList, IsReadAgainEverySecondWhileTheSpoolerListsNothing)
{
    struct Case {
        int empty;            // listings with no printer before the queue appears
        int readings;         // readings made
        uint64_t sleptMs;     // time slept on the clock
        bool found;
    };
    const Case cases[] = {
        {0, 1, 0, true},
        {1, 2, 1000, true},
        {179, 180, 179000, true},
        {180, 180, 180000, false},
        {1000, 180, 180000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.empty);
        kv::platform::ManualClock clock;
        kv::platform::ScopedClock useClock(clock);
        StartingSpooler spooler(c.empty);
        kv::platform::ScopedSpooler useSpooler(spooler);
        const uint64_t start = clock.NowMs();
        std::vector<ZULQueueLinkInfo> queues;
        EXPECT_EQ(ReadPrinterList(StartingSpooler::kDriver.c_str(), queues), c.found);
        EXPECT_EQ(spooler.Listings(), c.readings);
        EXPECT_EQ(clock.NowMs() - start, c.sleptMs);
        ASSERT_EQ(queues.size(), c.found ? 1u : 0u);
        if (c.found) {
            EXPECT_EQ(std::wstring(queues[0].QueueName), StartingSpooler::kName);
        }
    }
    // A spooler that lists printers, none of the edition-B driver: read once, found empty.
    kv::platform::ManualClock clock;
    kv::platform::ScopedClock useClock(clock);
    StartingSpooler spooler(0);
    kv::platform::ScopedSpooler useSpooler(spooler);
    std::vector<ZULQueueLinkInfo> queues;
    EXPECT_TRUE(ReadPrinterList(L"another driver", queues));
    EXPECT_TRUE(queues.empty());
    EXPECT_EQ(spooler.Listings(), 1);
}

TEST_F(GarrowayStartup, AliveMeansThisIdRunningThisProgram)
{
    EXPECT_TRUE(IsProcessAlive(::GetCurrentProcessId(), ModuleName()));
    std::wstring upper = ModuleName();
    for (auto& c : upper) c = static_cast<wchar_t>(towupper(c));
    EXPECT_TRUE(IsProcessAlive(::GetCurrentProcessId(), upper));
    EXPECT_FALSE(IsProcessAlive(::GetCurrentProcessId(), L"Garroway.exe")) << "another program";
    // A process that has ended.
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    std::wstring line = L"cmd.exe /c exit 0";
    ASSERT_TRUE(::CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                                 &process));
    ::WaitForSingleObject(process.hProcess, 30000);
    const DWORD ended = process.dwProcessId;
    EXPECT_FALSE(IsProcessAlive(ended, L"cmd.exe"));
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
}

TEST_F(GarrowayStartup, EveryMarkerIsExaminedBeforeTheOwnOneIsMade)
{
    const std::wstring folder = m_root + L"\\markers";
    fs::create_directories(fs::path(folder));
    // Stale markers (no such process, or one running another program) are removed; the
    // session-end marker and other files stay.
    Write(folder + L"\\procid1");
    Write(folder + L"\\procid" + kPid + L"0");
    Write(folder + L"\\endsession");
    Write(folder + L"\\procidnotes.txt");
    CGarrowayMarker marker(folder, L"Garroway.exe");
    ASSERT_TRUE(marker.MakeExclusionFile());
    EXPECT_TRUE(Exists(folder + L"\\procid" + kPid));
    EXPECT_FALSE(Exists(folder + L"\\procid1"));
    EXPECT_FALSE(Exists(folder + L"\\procid" + kPid + L"0"));
    EXPECT_TRUE(Exists(folder + L"\\endsession"));
    EXPECT_TRUE(Exists(folder + L"\\procidnotes.txt"));
    marker.DeleteExclusionFile();
    EXPECT_FALSE(Exists(folder + L"\\procid" + kPid));

    // A live print manager's marker, whatever the order the file system lists them in: another
    // process (here a second marker object standing for this test program) refuses.
    Write(folder + L"\\procid1");
    Write(folder + L"\\procid" + kPid);
    CGarrowayMarker other(folder, ModuleName(), ::GetCurrentProcessId() + 4);
    EXPECT_FALSE(other.MakeExclusionFile());
    EXPECT_FALSE(Exists(folder + L"\\procid" + std::to_wstring(::GetCurrentProcessId() + 4)));
    // The session end is marked beside.
    CGarrowayMarker own(folder, ModuleName());
    ::DeleteFileW((folder + L"\\endsession").c_str());
    own.CreateEndSessionFile();
    EXPECT_TRUE(Exists(folder + L"\\endsession"));
}

TEST_F(GarrowayStartup, TheSessionMutexTellsASecondStart)
{
    const std::wstring name = L"Local\\Garroway test mutex " + kPid;
    CSingleInstance first(name.c_str());
    EXPECT_FALSE(first.IsExecuted());
    CSingleInstance second(name.c_str());
    EXPECT_TRUE(second.IsExecuted());
}

// The running print manager's window stand-in: it reads the settings file on 0x401.
struct Receiver {
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM w, LPARAM l)
    {
        if (message == kMessageShowPrinter) {
            auto* self = reinterpret_cast<Receiver*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
            wchar_t name[256] = {};
            ::GetPrivateProfileStringW(kConfigSection, kKeyDispPrinter, L"", name, 256, self->settings.c_str());
            self->received.push_back(name);
            return 0;
        }
        return ::DefWindowProcW(window, message, w, l);
    }
    std::wstring settings;
    std::vector<std::wstring> received;
};

TEST_F(GarrowayStartup, TheHandOverWritesThePrinterAndTellsTheRunningPrintManager)
{
    const std::wstring windowClass = L"GarrowayWindowClassTest" + kPid;
    const std::wstring mutexName = L"Local\\Garroway test hand-over " + kPid;
    const std::wstring settings = m_root + L"\\Garroway.cfg";
    // None runs: the name is written, nothing receives it.
    EXPECT_FALSE(HandOverPrinter(settings, L"Queue A", windowClass.c_str(), mutexName.c_str()));
    wchar_t written[64] = {};
    ::GetPrivateProfileStringW(kConfigSection, kKeyDispPrinter, L"", written, 64, settings.c_str());
    EXPECT_STREQ(written, L"Queue A");
    EXPECT_FALSE(HandOverPrinter(L"", L"Queue A", windowClass.c_str(), mutexName.c_str())) << "no settings file";

    Receiver receiver{settings, {}};
    WNDCLASSW wc{};
    wc.lpfnWndProc = &Receiver::Proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = windowClass.c_str();
    ASSERT_NE(::RegisterClassW(&wc), 0);
    HWND window = ::CreateWindowExW(0, windowClass.c_str(), L"", 0, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&receiver));
    EXPECT_TRUE(HandOverPrinter(settings, L"Mixed Case Queue", windowClass.c_str(), mutexName.c_str()));
    ASSERT_EQ(receiver.received.size(), 1u);
    EXPECT_EQ(receiver.received[0], L"Mixed Case Queue") << "read when the message came";
    // The mutex was given back: another hand-over takes it at once.
    kv::platform::UniqueHandle mutex(::CreateMutexW(nullptr, FALSE, mutexName.c_str()));
    ASSERT_TRUE(mutex);
    EXPECT_EQ(::WaitForSingleObject(mutex.get(), 0), static_cast<DWORD>(WAIT_OBJECT_0));
    ::ReleaseMutex(mutex.get());
    ::DestroyWindow(window);
    ::UnregisterClassW(windowClass.c_str(), wc.hInstance);
}

TEST_F(GarrowayStartup, TheLocaleGivesDateOrderMeasurementAndSeparator)
{
    const LocaleInfo info = GetOSLocalizeInfo();
    EXPECT_GE(info.dateOrder, 0);
    EXPECT_LE(info.dateOrder, 2);
    EXPECT_TRUE(info.measurement == 0 || info.measurement == 1);
    wchar_t separator[4] = {};
    ::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, 4);
    EXPECT_EQ(info.decimal, separator[0]);
}

}  // namespace
