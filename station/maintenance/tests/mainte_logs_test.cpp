// The log collection screen as the operator uses it: opened from the history menu, Save asks for
// the archive's path, the collection runs behind the progress dialog and leaves one zip archive
// (read back here) and no temporary file.
#include "station/maintenance/tests/mainte_fixture.h"

#include "layers/archiver/ZipArchive.h"

#include <windows.h>
#include <shlobj.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace mainte {
namespace {

using afx::testing::MessageBoxInfo;

std::wstring ShellFolder(int csidl)
{
    wchar_t path[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, csidl, nullptr, 0, path);
    return path;
}

// A file that is missing or cannot be opened gives an empty string, not an exception;
// InstallArchiver relies on this to notice that the extractor is not there.
std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Sets up the program-data folder that the collection packs, with one marker file that belongs in
// the archive and one driver job that does not. InstallArchiver must come before Save, and
// OpenScreen keeps the menu's window for Leave to close.
class CollectLogs : public MainteTool {
protected:
    void SetUp() override
    {
        MainteTool::SetUp();
        if (HasFatalFailure()) return;
        m_data = std::filesystem::path(ShellFolder(CSIDL_COMMON_APPDATA)) / L"Quintara" / L"KV470";
        m_suite = std::filesystem::path(ShellFolder(CSIDL_PROGRAM_FILESX86)) / L"Quintara" / L"KV470";
        std::filesystem::create_directories(m_data / L"DriverJob");
        // The collection puts its temporary files here. The folder must exist even if nothing is
        // written, because ExpectNoTemporaryFiles iterates over it and would throw otherwise.
        std::filesystem::create_directories(m_data / L"temp");
        std::filesystem::create_directories(m_data / L"maintenance");  // the printer database's folder
        m_folder = std::filesystem::temp_directory_path() / (L"kv_mainte_logs_" + std::to_wstring(GetCurrentProcessId()));
        std::filesystem::create_directories(m_folder);
        // What the archive must hold, and what it must leave out.
        Install(m_data / (L"kvlogs_marker_" + std::to_wstring(GetCurrentProcessId()) + L".txt"), "program data");
        Install(m_data / L"DriverJob" / L"kvlogs_job.prn", "a job");
    }
    void TearDown() override
    {
        MainteTool::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    // Puts a program where the tool looks for its archiver: either the real extractor from the
    // test's own folder, or a short text under the same name that Windows cannot start, which
    // forces the failure path.
    void InstallArchiver(bool working)
    {
        wchar_t self[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        const std::string program = ReadAll(std::filesystem::path(self).parent_path() / L"KvArchiver.exe");
        ASSERT_FALSE(program.empty()) << "the archive extractor beside the test";
        Install(m_suite / L"KvArchiver.exe", working ? program : std::string("not a program"));
    }
    HWND OpenScreen()
    {
        m_driver.Click(m_main, 1113);
        m_menu = m_driver.WaitForDialog(163);
        if (!m_menu) return nullptr;
        m_driver.Click(m_menu, 1013);
        return m_driver.WaitForDialog(145);
    }
    // Clicks Save and moves the clock until the collection has ended (the screen enabled again).
    bool SaveAndWait(HWND screen, const std::filesystem::path& path, MessageBoxInfo* box)
    {
        m_driver.Choosers().AnswerFile(CString(path.wstring().c_str()));
        m_driver.Click(screen, 1003);
        // The worker runs the computer's commands in real time and the printers' exchanges on
        // the clock: move the clock until the screen is enabled again (or the message came).
        for (int i = 0; i < 6000; ++i) {
            // The message is looked for before the enabled state, so a collection that ended with
            // a message is reported with its box. True means that the collection ended, well or
            // badly; the caller tells the two apart by the box. With a null box, messages are not
            // looked for.
            if (box) {
                *box = m_driver.WaitForMessageBox(10);
                if (*box) return true;
            }
            if (m_driver.Ui().Call([&] { return IsWindowEnabled(screen) != FALSE; })) return true;
            KvPeClockAdvance(500);
        }
        // 6000 steps went by with neither a message nor an enabled screen: the collection counts
        // as hanging.
        return false;
    }
    // Closes from the inside out, the screen, then its menu, then the tool, waiting for each
    // window to go before the next click.
    void Leave(HWND screen)
    {
        m_driver.Click(screen, 1218);
        EXPECT_TRUE(m_driver.WaitForClosed(screen));
        m_driver.Click(m_menu, 1216);
        EXPECT_TRUE(m_driver.WaitForClosed(m_menu));
        EXPECT_TRUE(CloseTool());
    }
    // Files the collection may leave behind: none.
    void ExpectNoTemporaryFiles()
    {
        for (const auto& entry : std::filesystem::directory_iterator(m_data / L"temp")) {
            const std::wstring name = entry.path().filename().wstring();
            EXPECT_NE(entry.path().extension(), L".zip") << "temporary archive " << entry.path();
            // rfind with position 0 tests the start of the name: it gives 0 for a name that begins
            // with the text and npos for others, so npos is the good result here.
            EXPECT_EQ(name.rfind(L"ZUL_SysInfo", 0), std::wstring::npos) << entry.path();
        }
        for (const auto& entry : std::filesystem::directory_iterator(m_data)) {
            const std::wstring name = entry.path().filename().wstring();
            EXPECT_EQ(name.rfind(L"NVRAM[", 0), std::wstring::npos) << entry.path();
            EXPECT_EQ(name.rfind(L"ErrorHistory[", 0), std::wstring::npos) << entry.path();
        }
    }

    std::filesystem::path m_data, m_suite, m_folder;
    HWND m_menu = nullptr;
};

TEST_F(CollectLogs, TwoPrintersOneSwitchedOffGiveOneArchiveAndNoTemporaryFile)
{
    ASSERT_NO_FATAL_FAILURE(Register({{L"KV470 Logs A", "SNLG01", "KV10.05"}, {L"KV470 Logs B", "SNLG02", "KV10.05"}}));
    ASSERT_NO_FATAL_FAILURE(InstallArchiver(true));
    ASSERT_NE(StartTool(), nullptr);
    const HWND screen = OpenScreen();
    ASSERT_NE(screen, nullptr);
    // Queued once the screen is open, so that the second printer fails during the collection. One
    // unreachable printer must not stop the archive or raise a message; it just adds no files.
    KvEmuQueueFault(Emu(1).c_str(), KVEMU_FAULT_DISCONNECTED, 0, 0, 0, 0);

    // An existing file at the chosen path is replaced (the chooser asked to overwrite it).
    const std::filesystem::path saved = m_folder / L"logs.zip";
    // The temporary stream is closed at the end of the statement, so the file is not held open
    // when the collection replaces it.
    std::ofstream(saved, std::ios::binary) << "old";
    MessageBoxInfo box;
    ASSERT_TRUE(SaveAndWait(screen, saved, &box));
    ASSERT_FALSE(box) << "a successful collection shows no message: " << std::wstring(box.text);
    KvEmuClearFaults(Emu(1).c_str());
    const auto requests = m_driver.Choosers().FileRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0].open);
    EXPECT_EQ(std::wstring(requests[0].defaultExt), L"zip");
    // Only the start is compared, since the serial number, the date and the time follow it.
    EXPECT_EQ(std::wstring(requests[0].fileName).rfind(L"L-" + Queue(0) + L"(", 0), 0u) << "L-queue(serial)-date_time";
    EXPECT_EQ(std::wstring(requests[0].filter), L"Zip Files (*.zip)|*.zip||");
    EXPECT_TRUE(requests[0].flags & OFN_OVERWRITEPROMPT);

    const std::string bytes = ReadAll(saved);
    const auto zip = kv::archiver::ReadZip(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ASSERT_TRUE(zip.ok) << zip.error;
    std::map<std::string, const kv::archiver::ZipEntry*> entries;
    // The map holds pointers into zip.entries, so zip must stay alive and unchanged while they are
    // used. A lookup with [] would insert a null pointer for a missing name, which is why each
    // name is asserted with count first.
    for (const auto& e : zip.entries) entries[e.name] = &e;
    const std::string marker = "KV470/kvlogs_marker_" + std::to_string(GetCurrentProcessId()) + ".txt";
    ASSERT_TRUE(entries.count(marker)) << "the program-data folder";
    std::string names;
    for (const auto& e : zip.entries) names += e.name + " ";
    ASSERT_TRUE(entries.count("KV470/NVRAM[SNLG01].dat")) << names;
    std::vector<uint8_t> nvram(8192);
    ASSERT_EQ(KvEmuGetNvram(Emu(0).c_str(), nvram.data(), 8192), 0);
    // The reply's block as it came: the 8192 NVRAM bytes in hexadecimal.
    std::string hex;
    for (uint8_t b : nvram) {
        // High digit first, in capitals: byte 3F gives the characters 3 and F. The 8192 bytes make
        // a dump of 16384 characters.
        hex.push_back("0123456789ABCDEF"[b >> 4]);
        hex.push_back("0123456789ABCDEF"[b & 15]);
    }
    const auto& dump = entries["KV470/NVRAM[SNLG01].dat"]->data;
    EXPECT_EQ(std::string(dump.begin(), dump.end()), hex);
    ASSERT_TRUE(entries.count("KV470/ErrorHistory[SNLG01].txt"));
    const auto& history = entries["KV470/ErrorHistory[SNLG01].txt"]->data;
    ASSERT_GE(history.size(), 2u);
    EXPECT_EQ(history[0], 0xFF);  // the history text file, UTF-16 with its mark
    EXPECT_FALSE(entries.count("KV470/NVRAM[SNLG02].dat")) << "the switched-off printer gives no file";
    EXPECT_FALSE(entries.count("KV470/ErrorHistory[SNLG02].txt"));
    ASSERT_TRUE(entries.count("KV470/temp/ZUL_SysInfo.txt"));
    const std::string info(entries["KV470/temp/ZUL_SysInfo.txt"]->data.begin(), entries["KV470/temp/ZUL_SysInfo.txt"]->data.end());
    EXPECT_NE(info.find("Drive Information"), std::string::npos);
    EXPECT_NE(info.find("Drive[C:]"), std::string::npos);
    // The job file put there by SetUp lies inside the packed folder, so the folder has to be left
    // out on purpose; a result of 0 would mean an entry from it.
    for (const auto& e : zip.entries) EXPECT_NE(e.name.rfind("KV470/DriverJob", 0), 0u) << e.name;
    EXPECT_NE(std::string(bytes), "old") << "the existing file was replaced";
    ExpectNoTemporaryFiles();
    Screen(screen, L"collect_logs");
    Leave(screen);
}

TEST_F(CollectLogs, CancelDoesNothingAndAFailingArchiverGives532)
{
    ASSERT_NO_FATAL_FAILURE(Register({{L"KV470 Logs C", "SNLG03", "KV10.05"}}));
    ASSERT_NO_FATAL_FAILURE(InstallArchiver(false));
    ASSERT_NE(StartTool(), nullptr);
    const HWND screen = OpenScreen();
    ASSERT_NE(screen, nullptr);

    // No value stands for Cancel in the chooser. The request is still counted, but neither the
    // progress dialog 150 nor a message may follow within the short waits.
    m_driver.Choosers().AnswerFile(std::nullopt);
    m_driver.Click(screen, 1003);
    EXPECT_EQ(m_driver.Choosers().FileRequests().size(), 1u);
    EXPECT_FALSE(m_driver.WaitForDialog(150, 200)) << "Cancel starts no collection";
    EXPECT_FALSE(m_driver.WaitForMessageBox(200));

    const std::filesystem::path saved = m_folder / L"failed.zip";
    MessageBoxInfo box;
    // The same screen goes on to a real collection after the cancelled one. True alone is no
    // success here: the box must be set, because the archiver cannot be started.
    ASSERT_TRUE(SaveAndWait(screen, saved, &box));
    ASSERT_TRUE(box);
    EXPECT_EQ(box.caption, L"Collect Logs");
    EXPECT_EQ(std::wstring(box.text), L"Save failed.");
    Screen(box.hwnd, L"collect_logs_failed");
    m_driver.AnswerMessageBox(box, IDOK);
    // A failed collection leaves neither a partial archive at the chosen path nor its own files in
    // the program-data folder.
    EXPECT_FALSE(std::filesystem::exists(saved)) << "nothing at the save path";
    ExpectNoTemporaryFiles();
    Leave(screen);
}

}  // namespace
}  // namespace mainte
