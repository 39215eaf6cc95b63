// The printer-management menu and its update-paper-information screen as the operator uses them:
// the installed paper definitions' ID, Execute writing them into the registered printers again, a
// chosen package handed to the admin-operations program (elevated, through the launcher seam)
// and its exit code read; leaving the menu after a change offers the restart.
#include "station/maintenance/tests/mainte_fixture.h"

#include "layers/archiver/ZipArchive.h"
#include "station/maintenance/UpdateMediaInfoDlg.h"

#include <windows.h>
#include <shlobj.h>

#include <filesystem>
#include <fstream>

namespace mainte {
namespace {

using afx::testing::MessageBoxInfo;

// Each fixture test below registers just this printer, so index 0 is the one they ask the emulator
// about.
const std::vector<PrinterSetup> kOnePrinter = {{L"KV470 PaperInfo A", "SNPI01", "KV10.05"}};

// SHGetFolderPathW is given no buffer length and expects room for MAX_PATH characters, so the
// array must not be made smaller.
std::wstring Folder(int csidl)
{
    wchar_t path[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, csidl, nullptr, 0, path);
    return path;
}

// Paper definitions of our own: base medium 2 and custom paper 20 on it, with the ID and the
// two papers' profiles.
std::string Definitions(const std::string& id)
{
    // Eight feed adjustments in which the value equals its key: k = 3 adds key 3 with integer 3.
    std::string feed;
    for (int k = 1; k <= 8; ++k) feed += "<key>" + std::to_string(k) + "</key><integer>" + std::to_string(k) + "</integer>";
    // The id lands in MediaVersion, the text the screen shows in control 1261. Paper 20 points
    // back to paper 2 through BaseMediaID, so both must stay in the same dictionary. The two .icc
    // names are also the entry names Package() puts in the archive; change them together.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>DeviceID</key><string>KV470"
           "</string><key>MediaVersion</key><string>" + id + "</string><key>FormatVersion</key><string>1.0.0.0</string>"
           "<key>MediaDefinition</key><dict>"
           "<key>2</key><dict><key>UINumber</key><integer>1</integer><key>IsBaseMedia</key><true/><key>MediaName</key>"
           "<dict><key>en</key><string>Base</string></dict><key>Profile</key><dict><key>Draft</key>"
           "<string>KvMainteBase.icc</string></dict></dict>"
           "<key>20</key><dict><key>UINumber</key><integer>1</integer><key>BaseMediaID</key><integer>2</integer>"
           "<key>MediaName</key><dict><key>en</key><string>Fine art</string></dict><key>Profile</key><dict><key>Normal</key>"
           "<string>KvMainteFineArt.icc</string></dict><key>PaperLength</key><integer>1000</integer>"
           "<key>CutCountParameter</key><integer>120</integer><key>Bi-DAdjustment</key><dict><key>Draft</key><integer>-1</integer>"
           "<key>Normal</key><integer>-2</integer><key>Quality</key><integer>-3</integer></dict><key>PaperFeedAdjustment</key>"
           "<dict>" + feed + "</dict></dict></dict></dict></plist>\n";
}

// Prepares the files the tool expects and drives the screen. A test calls InstallDefinitions() or
// NoDefinitions() before StartTool(), then OpenScreen(), which also fills m_menu, then Execute()
// as often as needed. The tests close the screen first, then the menu through m_menu, then the
// tool.
class PaperInformation : public MainteTool {
protected:
    void SetUp() override
    {
        MainteTool::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the set-up would go on with a half-prepared fixture.
        if (HasFatalFailure()) return;
        const std::filesystem::path suite = std::filesystem::path(Folder(CSIDL_PROGRAM_FILESX86)) / L"Quintara" / L"KV470";
        wchar_t self[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        const std::filesystem::path bin = std::filesystem::path(self).parent_path();
        // Opened in binary mode because the program is copied byte for byte; text mode would alter
        // line ends and stop at a Ctrl-Z byte.
        std::ifstream archiver(bin / L"KvArchiver.exe", std::ios::binary);
        ASSERT_TRUE(archiver) << "the archive extractor beside the test";
        // Reads the stream to its end, the empty braces being the end iterator, and puts the copy
        // into the suite's folder under Program Files.
        Install(suite / L"KvArchiver.exe", std::string((std::istreambuf_iterator<char>(archiver)), {}));
        m_data = std::filesystem::path(Folder(CSIDL_COMMON_APPDATA)) / L"Quintara" / L"KV470";
        std::filesystem::create_directories(m_data / L"temp");
        std::filesystem::create_directories(m_data / L"maintenance");
        m_definitions = m_data / L"maintenance" / L"PaperDefinition.xml";
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        // The process ID in the name keeps two test runs at the same time out of each other's
        // folder.
        m_folder = std::filesystem::path(temp) / (L"kv_mainte_paperinfo_" + std::to_wstring(GetCurrentProcessId()));
        std::filesystem::create_directories(m_folder);
        // Launch and restart records are cleared at both ends of a test, so a count such as "no
        // elevation" starts from zero and leaves nothing for the next test.
        KvPeClearLaunches();
        KvPeClearRestarts();
    }
    void TearDown() override
    {
        // The base closes down first and the working folder goes last. The error_code form of
        // remove_all does not throw on a file still in use. This also runs after a SetUp that
        // failed early, when m_folder may still be empty.
        MainteTool::TearDown();
        KvPeClearLaunches();
        KvPeClearRestarts();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    void InstallDefinitions(const std::string& id) { Install(m_definitions, Definitions(id)); }
    // Leaves no definitions file at all, not an empty one; the delete must come after the Install,
    // which puts a file there.
    void NoDefinitions()
    {
        Install(m_definitions, "");
        DeleteFileW(m_definitions.c_str());
    }
    // A ".paper" package with its definitions and the custom paper's profile.
    std::wstring Package(const std::wstring& name, const std::string& id)
    {
        // Entry names must match what Definitions() refers to: the definitions file itself and the
        // two profiles. The profiles are filler, one repeated byte each, different for the two so
        // that they can be told apart.
        std::vector<kv::archiver::ZipEntry> entries(3);
        entries[0].name = "PaperDefinition.xml";
        const std::string text = Definitions(id);
        entries[0].data.assign(text.begin(), text.end());
        entries[1].name = "KvMainteFineArt.icc";
        entries[1].data.assign(132, 0x11);
        entries[2].name = "KvMainteBase.icc";
        entries[2].data.assign(132, 0x22);
        const std::vector<uint8_t> zip = kv::archiver::WriteZip(entries);
        const std::filesystem::path path = m_folder / name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the package is complete before its path is handed out.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(zip.data()), static_cast<std::streamsize>(zip.size()));
        return path.wstring();
    }
    // Goes from the main window through the menu (167) to the paper screen (180). Returns null if
    // either does not appear, which the caller's ASSERT_NE turns into a stop. m_menu is kept
    // because the tests leave through it later.
    HWND OpenScreen()
    {
        m_driver.Click(m_main, 1114);
        m_menu = m_driver.WaitForDialog(167);
        if (!m_menu) return nullptr;
        m_driver.Click(m_menu, 1279);
        return m_driver.WaitForDialog(180);
    }
    // Execute: the "connect every printer" note, then the result box (the worker's end).
    MessageBoxInfo Execute(HWND screen)
    {
        // One or two boxes may follow the click. If the first starts with the connect note it is
        // confirmed and the next box is the result; otherwise the first box already is the result,
        // as in an early refusal. The returned box has been answered, so callers only read its
        // caption and text. If no box came, an empty one is returned.
        m_driver.Click(screen, 1263);
        MessageBoxInfo box = m_driver.WaitForMessageBox();
        if (!box) return box;
        if (std::wstring(box.text).find(L"Connect and turn on") == 0) {
            m_driver.AnswerMessageBox(box, IDOK);
            box = m_driver.WaitForMessageBox();  // the worker needs no printer time
        }
        if (box) m_driver.AnswerMessageBox(box, IDOK);
        return box;
    }
    std::filesystem::path m_data, m_definitions, m_folder;
    HWND m_menu = nullptr;
};

TEST_F(PaperInformation, TheInstalledDefinitionsAreWrittenAgainWithoutTheAdminProgram)
{
    ASSERT_NO_FATAL_FAILURE(Register(kOnePrinter));
    InstallDefinitions("5.2");
    ASSERT_NE(StartTool(), nullptr);
    const HWND screen = OpenScreen();
    ASSERT_NE(screen, nullptr);
    Screen(m_menu, L"printer_management");
    EXPECT_EQ(std::wstring(m_driver.GetText(screen, 1261)), L"5.2");
    Screen(screen, L"update_paper_information");
    // Drops the commands sent while the tool started and the screen opened, so the count checked
    // after Execute covers only what Execute sent.
    KvEmuClearCommands(Emu(0).c_str());
    const MessageBoxInfo done = Execute(screen);
    EXPECT_EQ(done.caption, L"Update Paper Information");
    EXPECT_EQ(std::wstring(done.text), L"Updating paper information complete. Configure Paper Settings again.");
    EXPECT_EQ(KvPeLaunchCount(), 0) << "no elevation";
    EXPECT_GT(KvEmuCommandCount(Emu(0).c_str()), 0u) << "the papers went to the printer";
    m_driver.Click(screen, 1265);
    EXPECT_TRUE(m_driver.WaitForClosed(screen));
    // Nothing was installed: the menu closes without the restart question.
    m_driver.Click(m_menu, 1219);
    EXPECT_TRUE(m_driver.WaitForClosed(m_menu));
    EXPECT_TRUE(CloseTool());
}

TEST_F(PaperInformation, WithoutDefinitionsOrWithANonPackageExecuteRefuses)
{
    ASSERT_NO_FATAL_FAILURE(Register(kOnePrinter));
    NoDefinitions();
    ASSERT_NE(StartTool(), nullptr);
    const HWND screen = OpenScreen();
    ASSERT_NE(screen, nullptr);
    // A dash stands in for the ID when there is no definitions file.
    EXPECT_EQ(std::wstring(m_driver.GetText(screen, 1261)), L"-");
    EXPECT_EQ(std::wstring(Execute(screen).text), L"Paper Information Update failed. Try again.");

    const std::filesystem::path text = m_folder / L"notes.paper";
    // The name has the right extension, so the refusal that follows must come from the content and
    // not from the file filter.
    std::ofstream(text) << "not a package";
    m_driver.Choosers().AnswerFile(CString(text.wstring().c_str()));
    m_driver.Click(screen, 1001);
    const MessageBoxInfo box = m_driver.WaitForMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(std::wstring(box.text), L"The selected file is not a Paper Type File.");
    m_driver.AnswerMessageBox(box, IDOK);
    // The refused file is not taken over: the ID stays a dash, and the Execute further down fails
    // just as it did before the choice.
    EXPECT_EQ(std::wstring(m_driver.GetText(screen, 1261)), L"-");
    const auto requests = m_driver.Choosers().FileRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].open);
    EXPECT_EQ(std::wstring(requests[0].filter), L"Paper Type Files (*.paper)|*.paper||");
    EXPECT_EQ(std::wstring(Execute(screen).text), L"Paper Information Update failed. Try again.");
    // The admin program is never asked for; the archive extractor that looked into the file
    // starts through the launcher as well.
    for (int i = 0; i < KvPeLaunchCount(); ++i) {
        KvPeLaunch launch{};
        ASSERT_EQ(KvPeGetLaunch(static_cast<DWORD>(i), &launch), KVPE_OK);
        EXPECT_NE(std::filesystem::path(launch.file).filename().wstring(), L"Elsworth.exe")
            << "the admin program was started: " << std::filesystem::path(launch.file).string();
    }
    m_driver.Click(screen, 1265);
    EXPECT_TRUE(m_driver.WaitForClosed(screen));
    m_driver.Click(m_menu, 1219);
    EXPECT_TRUE(CloseTool());
}

TEST_F(PaperInformation, APackageGoesToTheAdminProgramAndItsExitCodeDecides)
{
    ASSERT_NO_FATAL_FAILURE(Register(kOnePrinter));
    InstallDefinitions("5.2");
    WriteFlags(0, 0);  // "reboot" 0: a restart calls nothing
    ASSERT_NE(StartTool(), nullptr);
    const HWND screen = OpenScreen();
    ASSERT_NE(screen, nullptr);
    // The package carries 7.1 while 5.2 is installed, so the 7.1 read after choosing can only come
    // from the package.
    const std::wstring package = Package(L"new.paper", "7.1");
    m_driver.Choosers().AnswerFile(CString(package.c_str()));
    m_driver.Click(screen, 1001);
    EXPECT_EQ(std::wstring(m_driver.GetText(screen, 1261)), L"7.1");

    // Codes 0 to 3 are read as bits, 1 for failed and 2 for installed, and anything higher is a
    // failure. The large codes show why the range matters: -2 is 0xFFFFFFFE, whose two low bits
    // alone would read as installed without failure, and 0xC0000374 has both low bits clear, which
    // would read as plain success.
    const struct { DWORD code; const wchar_t* text; } cases[] = {
        {0, L"Updating paper information complete. Configure Paper Settings again."},
        {1, L"Paper Information Update failed. Try again."},
        {3, L"Paper Information Update failed. Try again."},
        {static_cast<DWORD>(-1004), L"Paper Information Update failed. Try again."},
        {static_cast<DWORD>(-2), L"Paper Information Update failed. Try again."},
        {0xC0000374, L"Paper Information Update failed. Try again."},
        {2, L"Updating paper information complete. Configure Paper Settings again."},
    };
    for (const auto& c : cases) {
        // Cleared on each turn so that the count of 1 and index 0 below belong to this code. On
        // the first turn it also drops the extractor's launch from choosing the package.
        KvPeClearLaunches();
        KvPeAnswerLaunch(L"Elsworth.exe", c.code);
        EXPECT_EQ(std::wstring(Execute(screen).text), c.text) << std::hex << c.code;
        ASSERT_EQ(KvPeLaunchCount(), 1);
        KvPeLaunch launch{};
        ASSERT_EQ(KvPeGetLaunch(0, &launch), KVPE_OK);
        EXPECT_EQ(std::wstring(launch.verb), L"runas");
        EXPECT_EQ(std::filesystem::path(launch.file).filename().wstring(), L"Elsworth.exe");
        // The argument line is the number 2, a space and the package path in quotes, which keeps a
        // path with spaces in one piece.
        EXPECT_EQ(std::wstring(launch.parameters), L"2 \"" + package + L"\"");
    }
    m_driver.Click(screen, 1265);
    EXPECT_TRUE(m_driver.WaitForClosed(screen));
    // The definitions were installed (codes 3 and 2): leaving the menu offers the restart.
    m_driver.Click(m_menu, 1219);
    // The test clock moves by 500 between short waits, for at most 100 turns or 50000 in all, so a
    // question that waits for time to pass can appear and a missing one still ends the loop.
    MessageBoxInfo restart;
    for (int i = 0; i < 100 && !restart; ++i) {
        KvPeClockAdvance(500);
        restart = m_driver.WaitForMessageBox(50);
    }
    ASSERT_TRUE(restart);
    EXPECT_EQ(restart.caption, L"Printer Management");
    EXPECT_EQ(std::wstring(restart.text), L"You need to restart the computer. Do you want to restart the computer?");
    // Yes is the answer that would restart; the count of 0 below therefore shows the flag at work,
    // not a declined question.
    m_driver.AnswerMessageBox(restart, IDYES);
    EXPECT_TRUE(m_driver.WaitForClosed(m_menu));
    UINT flags = 0;
    EXPECT_EQ(KvPeRestartCount(&flags), 0) << "\"reboot\" 0";
    EXPECT_TRUE(CloseTool());
}

// Checks the decoding without any window. 3 gives both failed and installed, while 4, the first
// value out of range, is a failure although its bit 1 is clear.
TEST(PaperUpdateExitCode, OnlyZeroToThreeAreBitSets)
{
    const struct { DWORD code; bool failed, installed; } cases[] = {
        {0, false, false}, {1, true, false}, {2, false, true}, {3, true, true},
        {4, true, false}, {0xC0000374, true, false}, {static_cast<DWORD>(-2), true, false},
    };
    for (const auto& c : cases) {
        const PaperUpdateExit exit = ReadPaperUpdateExit(c.code);
        EXPECT_EQ(exit.failed, c.failed) << c.code;
        EXPECT_EQ(exit.installed, c.installed) << c.code;
    }
}

}  // namespace
}  // namespace mainte
