// The firmware update screen as the operator uses it: every registered, connected printer that
// needs it updated through the process's firmware-update unit under the on-top progress dialog,
// and the outcome once the last printer has finished.
#include "station/maintenance/tests/mainte_fixture.h"

#include <windows.h>

namespace mainte {
namespace {

using afx::testing::MessageBoxInfo;

// Drives the firmware update screen from the main dialog through the menu dialog, presses its
// start button and checks the message box that reports the outcome. OpenScreen keeps the menu's
// handle in m_menu, which Leave needs later to close the windows from the inside out and end the
// tool. Each test registers its printers before starting the tool, and answers the result box
// before calling Leave.
class FirmwareUpdate : public MainteTool {
protected:
    HWND OpenScreen()
    {
        m_driver.Click(m_main, 1114);
        m_menu = m_driver.WaitForDialog(167);
        // Without the menu there is nothing to click, so null goes back and the caller's ASSERT_NE
        // ends the test.
        if (!m_menu) return nullptr;
        m_driver.Click(m_menu, 1025);
        return m_driver.WaitForDialog(165);
    }
    void Leave(HWND screen)
    {
        m_driver.Click(screen, 1220);
        EXPECT_TRUE(m_driver.WaitForClosed(screen));
        m_driver.Click(m_menu, 1219);
        EXPECT_TRUE(m_driver.WaitForClosed(m_menu));
        EXPECT_TRUE(CloseTool());
    }
    HWND m_menu = nullptr;
};

TEST_F(FirmwareUpdate, NoPrinterNeedingAnUpdateEndsAtOnceWithoutProgress)
{
    // SetUp installs a firmware image made as KV10.05, so a printer already at KV10.05 needs no
    // update; the KV10.01 printers of the next test do.
    ASSERT_NO_FATAL_FAILURE(Register({{L"KV470 Firm A", "SNFW01", "KV10.05"}}));
    ASSERT_NE(StartTool(), nullptr);
    const HWND screen = OpenScreen();
    ASSERT_NE(screen, nullptr);
    Screen(screen, L"firmware_update");
    m_driver.Click(screen, 1001);
    const MessageBoxInfo box = m_driver.WaitForMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box.caption, L"Firmware Update");
    EXPECT_EQ(std::wstring(box.text), L"Firmware update is complete.");
    int progress = 0;
    // The driver's list can also hold dialogs that have ended, hence the alive check.
    for (const auto& d : m_driver.Dialogs()) progress += d.alive && d.templateId == 150;
    EXPECT_EQ(progress, 0);
    m_driver.AnswerMessageBox(box, IDOK);
    Leave(screen);
}

TEST_F(FirmwareUpdate, TwoPrintersOneFailingKeepTheProgressUntilTheSecondThenFailed)
{
    ASSERT_NO_FATAL_FAILURE(Register({{L"KV470 Firm B", "SNFW02", "KV10.01"}, {L"KV470 Firm C", "SNFW03", "KV10.01"}}));
    KvEmuSetWorkPolls(Emu(0).c_str(), 2);
    KvEmuSetWorkPolls(Emu(1).c_str(), 6);
    KvEmuSetFirmwareRefusal(Emu(0).c_str(), 1);
    ASSERT_NE(StartTool(), nullptr);
    const HWND screen = OpenScreen();
    ASSERT_NE(screen, nullptr);
    m_driver.Click(screen, 1001);
    const HWND progress = m_driver.WaitForDialog(150, 5000);
    ASSERT_NE(progress, nullptr);
    Screen(progress, L"firmware_update_progress");
    EXPECT_TRUE(m_driver.Ui().Call([&] { return (GetWindowLongW(progress, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }))
        << "on top";
    MessageBoxInfo box;
    // Up to 1200 steps of 500 ms, ten minutes of the stepped clock; the loop stops at the first
    // message box.
    for (int i = 0; i < 1200 && !box; ++i) {
        KvPeClockAdvance(500);
        KvPeClockWaitIdle(500);
        box = m_driver.WaitForMessageBox(20);
    }
    ASSERT_TRUE(box);
    EXPECT_EQ(std::wstring(box.text), L"Firmware update failed.");
    // Checked while the result box is still unanswered, which proves the order of the two.
    EXPECT_FALSE(m_driver.Ui().Call([&] { return IsWindow(progress) != FALSE; })) << "closed before the result";
    m_driver.AnswerMessageBox(box, IDOK);
    Leave(screen);
}

}  // namespace
}  // namespace mainte
