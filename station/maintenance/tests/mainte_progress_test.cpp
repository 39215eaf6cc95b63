// The progress dialog of a running maintenance and the SDK's other completions: a print-finished
// (kind 1) or initialise-finished (kind 3) callback that reaches the waiting screen, as the SDK's
// callback thread delivers it, leaves the progress dialog up and the screen waiting; the
// maintenance's own completion then ends both.
#include "station/maintenance/tests/mainte_fixture.h"
#include "station/maintenance/ZULBaseDlg.h"
#include "station/sdk/Ashgrove.h"

#include <chrono>
#include <functional>
#include <cwchar>
#include <string>
#include <thread>

namespace mainte {
namespace {

using afx::testing::MessageBoxInfo;

class ProgressKinds : public MainteTool {};

TEST_F(ProgressKinds, APrintOrInitialiseEndWhileAMaintenanceRunsLeavesItsProgressUp)
{
    ASSERT_NO_FATAL_FAILURE(Register({{L"KV470 Progress A", "SNPK01", "KV10.05"}}));
    KvEmuSetWorkPolls(Emu(0).c_str(), 2);
    ASSERT_NE(StartTool(), nullptr);
    m_driver.Click(m_main, 1019);
    const HWND menu = m_driver.WaitForDialog(129);
    ASSERT_NE(menu, nullptr);
    m_driver.Click(menu, 1084);
    const HWND screen = m_driver.WaitForDialog(151);
    ASSERT_NE(screen, nullptr);
    m_driver.Click(screen, 1252);
    const HWND progress = m_driver.WaitForDialog(150);
    ASSERT_NE(progress, nullptr) << "the diagnostic cleaning shows its progress";
    ASSERT_EQ(g_hCurrentScreenWnd.load(), screen);

    QRMFinishPrintCallbackData printed{};
    std::wcscpy(printed.DocumentName, L"Nozzle Check Pattern");
    printed.Number = 7;
    QRMFinishInitializeCallbackData initialized{};
    initialized.InitializeFlag = 1;
    initialized.Result = 1;
    struct Kind {
        const char* what;
        std::function<void()> deliver;
        const wchar_t* screenName;
    } kinds[] = {
        {"print finished (1)", [&] { OnPrintCallback(&printed); }, L"progress_after_print_finished"},
        {"initialise finished (3)", [&] { OnInitializeCallback(&initialized); }, L"progress_after_initialize_finished"},
    };
    for (const auto& kind : kinds) {
        // From a thread of its own, as the SDK's callback thread calls the tool's callbacks: the
        // screen handles the sent message (the record is the published one) before it returns.
        std::thread(kind.deliver).join();
        EXPECT_TRUE(m_driver.Ui().Call([&] { return IsWindow(progress) && IsWindowVisible(progress); })) << kind.what;
        EXPECT_EQ(m_driver.GetText(progress, 1083), L"Processing") << kind.what;
        EXPECT_EQ(m_driver.GetWindowText(progress), L"Diagnostic Cleaning in Progress") << kind.what;
        EXPECT_FALSE(m_driver.Ui().Call([&] { return IsWindowEnabled(screen) != FALSE; })) << kind.what;
        EXPECT_EQ(g_hCurrentScreenWnd.load(), screen) << kind.what << ": the screen still waits";
        EXPECT_FALSE(m_driver.WaitForMessageBox(0)) << kind.what << ": no result was shown";
        Screen(progress, kind.screenName);
    }

    // The maintenance's own completion ends the wait.
    const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    MessageBoxInfo box;
    while (!box && std::chrono::steady_clock::now() < guard) {
        KvPeClockAdvance(500);
        box = m_driver.WaitForMessageBox(20);
    }
    ASSERT_TRUE(box) << "no result box";
    EXPECT_EQ(box.caption, L"Diagnostic Cleaning");
    EXPECT_EQ(std::wstring(box.text), L"Diagnostic cleaning completed.");
    EXPECT_FALSE(m_driver.Ui().Call([&] { return IsWindow(progress) != FALSE; }));
    m_driver.AnswerMessageBox(box, IDOK);
    m_driver.Ui().Call([] { return 0; });
    EXPECT_EQ(g_hCurrentScreenWnd.load(), nullptr);
    EXPECT_TRUE(m_driver.Ui().Call([&] { return IsWindowEnabled(screen) != FALSE; }));
    // A completion after the end has no screen to go to.
    std::thread([&] { OnPrintCallback(&printed); }).join();
    EXPECT_FALSE(m_driver.WaitForMessageBox(0));
    m_driver.Click(screen, 1207);
    EXPECT_TRUE(m_driver.WaitForClosed(screen));
    m_driver.Click(menu, 1206);
    EXPECT_TRUE(m_driver.WaitForClosed(menu));
    EXPECT_TRUE(CloseTool());
}

}  // namespace
}  // namespace mainte
