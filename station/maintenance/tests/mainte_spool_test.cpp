// The spool-folder settings screen as the operator uses it: the hot folder checked by the print
// manager (a test window of its class answering its messages, or none running), refused while
// jobs wait, changed in the print manager's settings file with modify rights for everyone and the
// old folder removed; the spool folder handed to the admin-operations program.
#include "station/maintenance/tests/mainte_fixture.h"

#include "common/ZULPrintManagerLink.h"
#include "station/maintenance/SpoolFolderDlg.h"

#include <windows.h>
#include <aclapi.h>
#include <shlobj.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

namespace mainte {
namespace {

using afx::testing::MessageBoxInfo;

// The one printer of these tests; Queue(0) below is its print queue.
const std::vector<PrinterSetup> kOnePrinter = {{L"KV470 Spool A", "SNSP01", "KV10.05"}};

// Sits in the unnamed namespace, so a helper of the same name in another test file does not clash
// with it.
std::wstring Folder(int csidl)
{
    wchar_t path[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, csidl, nullptr, 0, path);
    return path;
}

// A window of the print manager's class on its own thread: answers the folder check and the job
// count as told, and records what it was asked.
class PrintManagerWindow {
public:
    // The replies are stored before the thread starts because the window procedure is static and
    // reads them from there. The constructor then waits until the window exists, so a test may
    // press Set right away. Replies and class name are shared by all instances, so only one may
    // live at a time; the tests use block scopes for that.
    explicit PrintManagerWindow(LRESULT folderUsable, LRESULT jobs)
    {
        s_usable = folderUsable;
        s_jobs = jobs;
        s_changed = 0;
        s_checked.clear();
        m_thread = std::thread([this] {
            // Registration, creation and the message loop all run on this thread, since Windows
            // delivers a window's messages only to the thread that created it.
            WNDCLASSW cls{};
            cls.lpfnWndProc = &Proc;
            cls.hInstance = GetModuleHandleW(nullptr);
            cls.lpszClassName = kZULPrintManagerWindowClass;
            RegisterClassW(&cls);
            // Without a parent the popup is a top-level window, which a search by class name finds
            // although it is never shown.
            m_hwnd = CreateWindowExW(0, kZULPrintManagerWindowClass, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                     cls.hInstance, nullptr);
            // Set after m_hwnd: the atomic flag is what makes the plain handle visible to the
            // constructing thread, which needs it in the destructor.
            m_ready = true;
            MSG msg;
            while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
            // Possible only once the window is gone, which the end of the loop ensures. It lets
            // the next instance register the same class name again.
            UnregisterClassW(kZULPrintManagerWindowClass, cls.hInstance);
        });
        while (!m_ready) Sleep(1);
    }
    ~PrintManagerWindow()
    {
        // Only the creating thread may destroy a window, so the close is posted. WM_CLOSE leads to
        // DestroyWindow, WM_DESTROY to PostQuitMessage, GetMessageW then returns 0 and the join
        // can finish.
        PostMessageW(m_hwnd, WM_CLOSE, 0, 0);
        m_thread.join();
    }
    // Static, so the last folder asked about can be read without the instance; the next
    // constructor empties it.
    static std::wstring Checked() { return s_checked; }
    static int Changed() { return s_changed; }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM w, LPARAM l)
    {
        // The folder name does not travel in the message but in a named shared mapping. The text
        // is copied before the view is unmapped. If the mapping cannot be opened, s_checked stays
        // as it was and the prepared reply is still given.
        if (message == WM_ZUL_PM_CHECK_FOLDER) {
            const HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, kZULFolderCheckMappingName);
            if (mapping) {
                if (const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, kZULFolderCheckMappingSize)) {
                    s_checked = static_cast<const wchar_t*>(view);
                    UnmapViewOfFile(view);
                }
                CloseHandle(mapping);
            }
            return s_usable;
        }
        if (message == WM_ZUL_PM_JOB_COUNT) return s_jobs;
        // Counted, not just noted, so a test can tell one notice from several.
        if (message == WM_ZUL_PM_HOTFOLDER_CHANGED) {
            ++s_changed;
            return 1;
        }
        if (message == WM_CLOSE) {
            DestroyWindow(hwnd);
            return 0;
        }
        if (message == WM_DESTROY) PostQuitMessage(0);
        return DefWindowProcW(hwnd, message, w, l);
    }
    static inline LRESULT s_usable = 1, s_jobs = 0;
    static inline std::atomic<int> s_changed{0};
    static inline std::wstring s_checked;
    std::thread m_thread;
    std::atomic<bool> m_ready{false};
    HWND m_hwnd = nullptr;
};

// Builds an old hot folder with a file in it and a settings file that points there. A test that
// needs other settings calls WriteConfig() again before StartTool(). After that the order is
// OpenScreen(), a choice, Set(), and Leave() or closing by hand.
class SpoolFolder : public MainteTool {
protected:
    void SetUp() override
    {
        MainteTool::SetUp();
        // The steps below rely on what the base prepared, and a fatal failure there does not by
        // itself end this function.
        if (HasFatalFailure()) return;
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        m_folder = std::filesystem::path(temp) / (L"kv_mainte_spool_" + std::to_wstring(GetCurrentProcessId()));
        // The setting holds the path with the _KV470_ subfolder, while the screen shows and the
        // operator picks the folder above it. job.dat makes it visible whether the old folder was
        // removed.
        std::filesystem::create_directories(m_folder / L"old" / L"_KV470_");
        std::ofstream(m_folder / L"old" / L"_KV470_" / L"job.dat") << "job";
        m_cfg = std::filesystem::path(Folder(CSIDL_COMMON_APPDATA)) / L"Quintara" / L"KV470" / L"maintenance" / L"Garroway.cfg";
        std::filesystem::create_directories(m_cfg.parent_path());
        // Needs m_cfg and its folder from the lines above. 0 means that the old hot folder may be
        // deleted.
        WriteConfig(0);
        KvPeClearLaunches();
    }
    void TearDown() override
    {
        MainteTool::TearDown();
        KvPeClearLaunches();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    void WriteConfig(int noDelete)
    {
        Install(m_cfg, "[config]\r\nhotfolder=" + (m_folder / L"old" / L"_KV470_").string() +
                           "\r\nno_del_file=" + std::to_string(noDelete) + "\r\n");
    }
    // Reads the settings file directly and not through the tool, so it shows what was really
    // written. A missing key gives an empty string.
    std::wstring StoredHotFolder()
    {
        wchar_t value[1024] = {};
        GetPrivateProfileStringW(L"config", L"hotfolder", L"", value, 1024, m_cfg.c_str());
        return value;
    }
    HWND OpenScreen()
    {
        m_driver.Click(m_main, 1114);
        m_menu = m_driver.WaitForDialog(167);
        if (!m_menu) return nullptr;
        m_driver.Click(m_menu, 1026);
        return m_driver.WaitForDialog(179);
    }
    void ChooseHotFolder(HWND screen, const std::wstring& folder)
    {
        // The answer has to be in place before the click, because the click is what opens the
        // folder chooser.
        m_driver.Choosers().AnswerFolder(CString(folder.c_str()));
        m_driver.Click(screen, 1283);
    }
    // Presses Set, checks the caption, confirms the box and returns its text. Without a box it
    // returns a marker text, so the caller's comparison fails with a readable message.
    std::wstring Set(HWND screen)
    {
        m_driver.Click(screen, 1281);
        const MessageBoxInfo box = m_driver.WaitForMessageBox();
        if (!box) return L"(no box)";
        EXPECT_EQ(box.caption, L"Spool Folder Setting");
        m_driver.AnswerMessageBox(box, IDOK);
        return std::wstring(box.text);
    }
    // Closes the screen, the menu and the tool in that order. The restart question is answered if
    // it comes within the wait but is not required, so a test that must prove its absence closes
    // by hand instead.
    void Leave(HWND screen)
    {
        m_driver.Click(screen, 1282);
        EXPECT_TRUE(m_driver.WaitForClosed(screen));
        m_driver.Click(m_menu, 1219);
        // A change was applied: the restart question (answered No) comes first.
        if (const MessageBoxInfo box = m_driver.WaitForMessageBox(3000)) m_driver.AnswerMessageBox(box, IDNO);
        EXPECT_TRUE(m_driver.WaitForClosed(m_menu));
        EXPECT_TRUE(CloseTool());
    }
    std::filesystem::path m_folder, m_cfg;
    HWND m_menu = nullptr;
};

TEST_F(SpoolFolder, NoChangeRefusalsAndTooLongAPath)
{
    ASSERT_NO_FATAL_FAILURE(Register(kOnePrinter));
    ASSERT_NE(StartTool(), nullptr);
    const HWND screen = OpenScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(std::wstring(m_driver.GetText(screen, 1013)), (m_folder / L"old").wstring());
    Screen(screen, L"spool_folder_settings");
    // Set with nothing changed still reports success, and the check below shows that it starts no
    // program.
    EXPECT_EQ(Set(screen), L"Applying settings is complete.");
    EXPECT_EQ(KvPeLaunchCount(), 0);

    const std::wstring fresh = (m_folder / L"new").wstring();
    {
        // This manager answers 0 to the folder check, so the choice is refused. It was asked about
        // the folder as picked, without the _KV470_ subfolder.
        PrintManagerWindow manager(0, 0);
        ChooseHotFolder(screen, fresh);
        EXPECT_EQ(Set(screen), L"Cannot set the Print Data Temporary Storage Folder.\nSelect another folder.");
        EXPECT_EQ(PrintManagerWindow::Checked(), fresh);
    }
    {
        // The folder is now accepted but 3 jobs are reported. No new choice is made: the one
        // refused above is still pending on the screen.
        PrintManagerWindow manager(1, 3);
        EXPECT_EQ(Set(screen), L"There are print jobs in the printer queue. Delete the print jobs, and then make settings.");
    }
    // The print manager window is gone by now, so this refusal comes from the job waiting in the
    // Windows queue itself.
    DWORD job = 0;
    ASSERT_EQ(KvPeAddJob(Queue(0).c_str(), L"waiting", 100, &job), KVPE_OK);
    EXPECT_EQ(Set(screen), L"There are print jobs in the printer queue. Delete the print jobs, and then make settings.");
    // Otherwise the waiting job could be the reason for the next refusal instead of the path
    // length.
    KvPeRemoveJob(job);
    // 194 characters and the 8 of "\_KV470_": 202.
    const std::wstring longFolder = m_folder.wstring() + L"\\" + std::wstring(193 - m_folder.wstring().size(), L'x');
    // Confirms the arithmetic: with an m_folder of 60 characters, 60 + 1 + 133 gives 194, and the
    // subfolder brings it to 202. The working folder must be shorter than 193 characters, as the
    // unsigned subtraction would wrap.
    ASSERT_EQ(longFolder.size() + 8, 202u);
    ChooseHotFolder(screen, longFolder);
    EXPECT_EQ(Set(screen), L"The path to the Print Data Temporary Storage Folder is too long.\nSelect another folder.");
    EXPECT_EQ(StoredHotFolder(), (m_folder / L"old" / L"_KV470_").wstring()) << "nothing changed";
    m_driver.Click(screen, 1282);
    EXPECT_TRUE(m_driver.WaitForClosed(screen));
    m_driver.Click(m_menu, 1219);
    EXPECT_TRUE(m_driver.WaitForClosed(m_menu)) << "nothing applied: no question";
    EXPECT_TRUE(CloseTool());
}

TEST_F(SpoolFolder, AHotFolderChangeWritesTheSettingGrantsModifyAndRemovesTheOldOne)
{
    ASSERT_NO_FATAL_FAILURE(Register(kOnePrinter));
    ASSERT_NE(StartTool(), nullptr);
    const HWND screen = OpenScreen();
    ASSERT_NE(screen, nullptr);
    const std::filesystem::path fresh = m_folder / L"new";
    std::filesystem::create_directories(fresh);
    // No print manager window exists in this test, so the change goes through without one being
    // asked.
    ChooseHotFolder(screen, fresh.wstring());
    EXPECT_EQ(std::wstring(m_driver.GetText(screen, 1013)), fresh.wstring());
    EXPECT_EQ(Set(screen), L"Applying settings is complete.");
    EXPECT_EQ(StoredHotFolder(), (fresh / L"_KV470_").wstring());
    EXPECT_TRUE(std::filesystem::is_directory(fresh / L"_KV470_"));
    EXPECT_FALSE(std::filesystem::exists(m_folder / L"old" / L"_KV470_")) << "the old hot folder goes";
    // Everyone may modify, not change the permissions or the owner.
    PACL dacl = nullptr;
    // The access list returned below points into this descriptor, so the descriptor may be freed
    // only after the loop has read the entries.
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(GetNamedSecurityInfoW((fresh / L"_KV470_").c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                    nullptr, &dacl, nullptr, &descriptor),
              ERROR_SUCCESS);
    PSID everyone = nullptr;
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    ASSERT_TRUE(AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone));
    DWORD granted = 0;
    // Collects the rights of all allow entries for Everyone, as they may be spread over several. A
    // null list skips the loop, leaves granted at 0 and so fails the write check.
    for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        // The type is tested before SidStart is used, because other entry types may keep their SID
        // at a different offset.
        if (GetAce(dacl, i, reinterpret_cast<void**>(&ace)) && ace->Header.AceType == ACCESS_ALLOWED_ACE_TYPE &&
            EqualSid(reinterpret_cast<PSID>(&ace->SidStart), everyone)) {
            granted |= ace->Mask;
        }
    }
    FreeSid(everyone);
    LocalFree(descriptor);
    // Masking and comparing demands every bit of the write right, not just one of them. Full
    // control would pass here but fail the next check, as it includes both WRITE_DAC and
    // WRITE_OWNER.
    EXPECT_EQ(granted & FILE_GENERIC_WRITE, static_cast<DWORD>(FILE_GENERIC_WRITE));
    EXPECT_EQ(granted & (WRITE_DAC | WRITE_OWNER), 0u);
    // A second Set without a new choice changes nothing.
    EXPECT_EQ(Set(screen), L"Applying settings is complete.");
    Leave(screen);
}

TEST_F(SpoolFolder, WithTheNoDeleteFlagTheOldFolderStaysAndThePrintManagerIsTold)
{
    // Replaces the settings from SetUp before the tool starts, this time with no_del_file=1.
    WriteConfig(1);
    ASSERT_NO_FATAL_FAILURE(Register(kOnePrinter));
    ASSERT_NE(StartTool(), nullptr);
    const HWND screen = OpenScreen();
    ASSERT_NE(screen, nullptr);
    // Accepts the folder and reports no jobs, so nothing stands in the way of the change. It stays
    // alive to the end of the test, through Leave().
    PrintManagerWindow manager(1, 0);
    std::filesystem::create_directories(m_folder / L"other");
    ChooseHotFolder(screen, (m_folder / L"other").wstring());
    EXPECT_EQ(Set(screen), L"Applying settings is complete.");
    EXPECT_EQ(PrintManagerWindow::Changed(), 1);
    EXPECT_TRUE(std::filesystem::exists(m_folder / L"old" / L"_KV470_" / L"job.dat")) << "no_del_file 1";
    Leave(screen);
}

TEST_F(SpoolFolder, TheSpoolFolderGoesToTheAdminProgramAndAFailureKeepsTheStoredValue)
{
    ASSERT_NO_FATAL_FAILURE(Register(kOnePrinter));
    ASSERT_NE(StartTool(), nullptr);
    const HWND screen = OpenScreen();
    ASSERT_NE(screen, nullptr);
    // Only the text handed over matters here; the test creates no such folder.
    const std::wstring spool = L"D:\\spool";
    m_driver.Choosers().AnswerFolder(CString(spool.c_str()));
    m_driver.Click(screen, 1280);
    // Any launch of the admin program is answered with exit code 5, which the screen reports as a
    // failed setup.
    KvPeAnswerLaunch(L"Elsworth.exe", 5);
    EXPECT_EQ(Set(screen), L"Setup failed.");
    ASSERT_EQ(KvPeLaunchCount(), 1);
    KvPeLaunch launch{};
    ASSERT_EQ(KvPeGetLaunch(0, &launch), KVPE_OK);
    EXPECT_EQ(std::wstring(launch.verb), L"runas");
    EXPECT_EQ(std::filesystem::path(launch.file).filename().wstring(), L"Elsworth.exe");
    EXPECT_EQ(std::wstring(launch.parameters), L"1 \"D:\\spool\"");
    // The screen must accept input again after the failure, or the operator could not retry.
    EXPECT_TRUE(m_driver.Ui().Call([&] { return IsWindowEnabled(screen) != FALSE; }));
    // Still a change: the next Set starts the program again, which now succeeds.
    KvPeClearLaunches();
    KvPeAnswerLaunch(L"Elsworth.exe", 0);
    EXPECT_EQ(Set(screen), L"Applying settings is complete.");
    EXPECT_EQ(KvPeLaunchCount(), 1);
    KvPeClearLaunches();
    // The third Set finds the chosen folder equal to the stored one, so it reports success without
    // starting the program.
    EXPECT_EQ(Set(screen), L"Applying settings is complete.");
    EXPECT_EQ(KvPeLaunchCount(), 0) << "stored now";
    Leave(screen);
}

// The last path component must be exactly _KV470_, with or without a closing backslash. _KV470_x
// shows that a matching beginning is not enough; the folder above, a drive root and an empty path
// are refused, so a wrong setting cannot lead to deleting them.
TEST(HotFolderDeletion, OnlyTheModelsSubfolderReachedWithoutALink)
{
    EXPECT_TRUE(IsDeletableHotFolder(L"C:\\data\\_KV470_"));
    EXPECT_TRUE(IsDeletableHotFolder(L"C:\\data\\_KV470_\\"));
    EXPECT_FALSE(IsDeletableHotFolder(L"C:\\data"));
    EXPECT_FALSE(IsDeletableHotFolder(L"C:\\"));
    EXPECT_FALSE(IsDeletableHotFolder(L""));
    EXPECT_FALSE(IsDeletableHotFolder(L"C:\\data\\_KV470_x"));
}

}  // namespace
}  // namespace mainte
