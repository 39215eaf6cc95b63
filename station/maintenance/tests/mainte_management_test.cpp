// The printer-management screens that change the set of registered printers, as the operator uses
// them: register/delete removing a printer that cannot be reached (and its stored print-setting
// files), and replace refusing while a printer works or when no new printer is connected.
#include "station/maintenance/tests/mainte_fixture.h"

#include <windows.h>
#include <shlobj.h>

#include <filesystem>
#include <fstream>

namespace mainte {
namespace {

using afx::testing::MessageBoxInfo;

class Management : public MainteTool {
protected:
    HWND OpenMenu()
    {
        m_driver.Click(m_main, 1114);
        m_menu = m_driver.WaitForDialog(167);
        return m_menu;
    }
    // Execute, then the worker's result box (answered).
    MessageBoxInfo Execute(HWND screen, int button)
    {
        m_driver.Click(screen, button);
        MessageBoxInfo box;
        for (int i = 0; i < 600 && !box; ++i) {
            KvPeClockAdvance(500);
            box = m_driver.WaitForMessageBox(20);
        }
        if (box) m_driver.AnswerMessageBox(box, IDOK);
        return box;
    }
    HWND m_menu = nullptr;
};

TEST_F(Management, RegisterDeleteRemovesAnUnreachablePrinterAndItsSettingFiles)
{
    Register({{L"KV470 Manage A", "SNMG01", "KV10.05"}, {L"KV470 Manage B", "SNMG02", "KV10.05"}});
    wchar_t data[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, data);
    const std::filesystem::path settings = std::filesystem::path(data) / L"Quintara" / L"KV470" / L"printsettings";
    std::filesystem::create_directories(settings);
    const std::filesystem::path gone = settings / L"GrayAdjust_SNMG02_1.dat";
    const std::filesystem::path kept = settings / L"GrayAdjust_SNMG01_1.dat";
    Install(gone, "gray");
    Install(kept, "gray");
    ASSERT_NE(StartTool(), nullptr);
    ASSERT_NE(OpenMenu(), nullptr);
    Screen(m_menu, L"printer_management_menu");
    // The second printer is switched off.
    KvEmuQueueFault(Emu(1).c_str(), KVEMU_FAULT_DISCONNECTED, 0, 0, 0, 0);
    m_driver.Click(m_menu, 1133);
    HWND screen = m_driver.WaitForDialog(168);
    ASSERT_NE(screen, nullptr);
    Screen(screen, L"register_delete_printer");
    const MessageBoxInfo done = Execute(screen, 1253);
    ASSERT_TRUE(done);
    EXPECT_EQ(done.caption, L"Register/Delete Printer");
    EXPECT_EQ(std::wstring(done.text),
              L"Registering/deleting the printer is complete. 0 registered, 1 deleted.\n\nYou need to restart your computer.");
    EXPECT_FALSE(std::filesystem::exists(gone)) << "the deleted printer's files go";
    EXPECT_TRUE(std::filesystem::exists(kept));
    m_driver.Click(screen, 1219);
    EXPECT_TRUE(m_driver.WaitForClosed(screen));
    KvEmuClearFaults(Emu(1).c_str());

    // Entered again after the change: nothing to do, and still the restart sentence.
    m_driver.Click(m_menu, 1133);
    screen = m_driver.WaitForDialog(168);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(std::wstring(Execute(screen, 1253).text),
              L"Registering/deleting the printer is complete. 0 registered, 0 deleted.\n\nYou need to restart your computer.");
    m_driver.Click(screen, 1219);
    EXPECT_TRUE(m_driver.WaitForClosed(screen));
    // Leaving after the change: the restart question.
    WriteFlags(0, 0);
    m_driver.Click(m_menu, 1219);
    MessageBoxInfo restart;
    for (int i = 0; i < 100 && !restart; ++i) {
        KvPeClockAdvance(500);
        restart = m_driver.WaitForMessageBox(50);
    }
    ASSERT_TRUE(restart);
    EXPECT_EQ(std::wstring(restart.text), L"You need to restart the computer. Do you want to restart the computer?");
    m_driver.AnswerMessageBox(restart, IDNO);
    EXPECT_TRUE(m_driver.WaitForClosed(m_menu));
    EXPECT_TRUE(CloseTool());
}

TEST_F(Management, ReplaceRefusesWhileAPrinterWorksAndWithoutANewPrinter)
{
    Register({{L"KV470 Manage C", "SNMG03", "KV10.05"}});
    ASSERT_NE(StartTool(), nullptr);
    ASSERT_NE(OpenMenu(), nullptr);
    m_driver.Click(m_menu, 1024);
    const HWND screen = m_driver.WaitForDialog(169);
    ASSERT_NE(screen, nullptr);
    Screen(screen, L"replace_printer");
    EXPECT_EQ(std::wstring(Execute(screen, 1082).text), L"Cannot find a printer requiring replacement.");
    KvEmuSetState(Emu(0).c_str(), KVEMU_PRINTING);
    KvPeClockAdvance(5000);
    const MessageBoxInfo busy = Execute(screen, 1082);
    EXPECT_EQ(busy.caption, L"Replace Printer");
    EXPECT_EQ(std::wstring(busy.text), L"The printer is operating. Please wait for a while, and then try again.");
    KvEmuSetState(Emu(0).c_str(), KVEMU_IDLE);
    m_driver.Click(screen, 1221);
    EXPECT_TRUE(m_driver.WaitForClosed(screen));
    m_driver.Click(m_menu, 1219);
    EXPECT_TRUE(m_driver.WaitForClosed(m_menu)) << "nothing changed: no question";
    EXPECT_TRUE(CloseTool());
}

}  // namespace
}  // namespace mainte
