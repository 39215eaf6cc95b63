// The framework sample worked as a person would, through the dialog driver: modal and modeless
// dialogs, data exchange, a worker's result, message boxes, timers, keys, tray menu, choosers.
#include "station/afx/sample/SampleApp.h"
#include "station/afx/sample/SampleResource.h"
#include "tests/windriver/DialogDriver.h"

#include <gtest/gtest.h>

namespace {

using afx::testing::DialogDriver;

// Runs the sample dialog through a driver and checks what a user would see: texts, lists, message
// boxes and menus. SetUp starts DoModal and waits for the window; each case then works the
// controls, and TearDown cancels a dialog that is still open. The dialog object belongs to its UI
// thread while it runs, so the cases reach its members through the driver's Ui() until WaitForExit
// has succeeded, and directly after that. The result is likewise set only once DoModal has
// returned.
class SampleDialog : public ::testing::Test {
protected:
    void SetUp() override {
        // The call outlives SetUp and writes into the fixture, so the fixture must not go away
        // before DoModal returns.
        driver.Start([this] { result = dlg.DoModal(); });
        hwnd = driver.WaitForDialog(IDD_SAMPLE);
        ASSERT_NE(hwnd, nullptr) << "the sample dialog did not come up";
    }
    void TearDown() override {
        // A wait of 0 only asks whether the dialog has ended. Cases that closed it themselves need
        // no click; for the others the wait after the click keeps dlg alive until DoModal is done.
        if (!driver.WaitForExit(0)) {
            driver.Click(hwnd, IDCANCEL);
            driver.WaitForExit();
        }
    }
    void Capture(const wchar_t* name) { EXPECT_TRUE(driver.Capture(hwnd, DialogDriver::CapturePath(name))); }

    DialogDriver driver;
    CSampleDlg dlg;
    INT_PTR result = 0;
    HWND hwnd = nullptr;
};

TEST_F(SampleDialog, DataExchangeFillsControlsAndOkReturnsTheEdits) {
    // Members reached the controls at start.
    EXPECT_EQ(driver.ComboSelection(hwnd, IDC_CHOICE), 1);
    // The order gives the indexes their meaning: the 1 selected at start is Gloss, and the 2
    // chosen below is Satin.
    EXPECT_EQ(driver.ComboItems(hwnd, IDC_CHOICE), (std::vector<CString>{L"Matte", L"Gloss", L"Satin"}));
    EXPECT_EQ(driver.GetText(hwnd, IDC_COUNT), L"2");
    EXPECT_EQ(driver.GetText(hwnd, IDC_NAME), L"");

    // The accented letter shows that text beyond ASCII comes through unchanged.
    driver.SetText(hwnd, IDC_NAME, L"Roll A \x00E9");
    driver.SetCheck(hwnd, IDC_OPTION, true);
    driver.SelectCombo(hwnd, IDC_CHOICE, 2);
    EXPECT_EQ(driver.GetText(hwnd, IDC_STATUS), L"Paper Satin") << "CBN_SELCHANGE reached the handler";
    driver.SetText(hwnd, IDC_COUNT, L"5");
    driver.Click(hwnd, IDC_ADD);
    driver.SetText(hwnd, IDC_NAME, L"Sheet B");
    driver.SelectCombo(hwnd, IDC_CHOICE, 0);
    driver.Click(hwnd, IDC_ADD);
    // The first row keeps its own name and paper although both controls were changed before the
    // second was added.
    EXPECT_EQ(driver.ListRows(hwnd, IDC_LIST),
              (std::vector<std::vector<CString>>{{L"Roll A \x00E9", L"Satin"}, {L"Sheet B", L"Matte"}}));
    EXPECT_EQ(driver.GetText(hwnd, IDC_STATUS), L"2 rows");
    Capture(L"afx_sample_main");

    driver.Click(hwnd, IDOK);
    // The members may be read only after this, when the dialog no longer runs.
    ASSERT_TRUE(driver.WaitForExit());
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dlg.m_name, L"Sheet B");
    EXPECT_EQ(dlg.m_option, 1);
    EXPECT_EQ(dlg.m_choice, 0);
    // The count was typed before the first row was added and not touched again, so OK still finds
    // 5.
    EXPECT_EQ(dlg.m_count, 5);
}

TEST_F(SampleDialog, AValueOutOfRangeIsRefusedWithAMessageAndTheDialogStays) {
    struct Case {
        const wchar_t* control;
        int id;
        const wchar_t* value;
        const wchar_t* message;
    } cases[] = {
        {L"name", IDC_NAME, L"123456789012345678901", L"Please enter no more than 20 characters."},
        {L"count", IDC_COUNT, L"12", L"Please enter an integer between 0 and 9."},
    };
    // Each value lies just outside what its message allows: 21 characters against 20, and 12
    // against 9.
    for (const auto& c : cases) {
        driver.SetText(hwnd, c.id, c.value);
        driver.Click(hwnd, IDOK);
        auto box = driver.WaitForMessageBox();
        ASSERT_TRUE(box) << c.control;
        EXPECT_EQ(box.text, c.message) << c.control;
        EXPECT_EQ(box.caption, L"") << "no application object: no caption";
        ASSERT_TRUE(driver.AnswerMessageBox(box, IDOK));
        // The box has to be gone first, so that the next check looks at the dialog after the
        // refusal has run its course.
        ASSERT_TRUE(driver.WaitForClosed(box.hwnd));
        EXPECT_FALSE(driver.WaitForExit(0)) << c.control << ": the dialog must stay open";
        // Both fields get valid values again. Otherwise the long name of the first row would be
        // refused once more in the second, and its message would hide the one about the count.
        driver.SetText(hwnd, IDC_NAME, L"ok");
        driver.SetText(hwnd, IDC_COUNT, L"1");
    }
    driver.Click(hwnd, IDOK);
    ASSERT_TRUE(driver.WaitForExit());
    EXPECT_EQ(result, IDOK);
}

TEST_F(SampleDialog, WorkerPostsItsResultToTheDialog) {
    driver.SetText(hwnd, IDC_NAME, L"AB");
    driver.Click(hwnd, IDC_WORKER);
    // Fetched on the UI thread, which owns the dialog and handled the click.
    HANDLE worker = driver.Ui().Call([this] { return dlg.WorkerHandle(); });
    ASSERT_NE(worker, nullptr);
    ASSERT_EQ(::WaitForSingleObject(worker, afx::testing::kGuardMs), WAIT_OBJECT_0);
    // The worker posted before it ended; one more round of the loop delivers it.
    driver.Ui().Run([] {});
    // The number equals the sum of the character codes in the name: A is 65 and B is 66, together
    // 131.
    EXPECT_EQ(driver.GetText(hwnd, IDC_STATUS), L"Worker 131");
    EXPECT_TRUE(driver.IsEnabled(hwnd, IDC_WORKER));
}

TEST_F(SampleDialog, MessageBoxAnswerReachesTheCaller) {
    struct Case {
        int button;
        const wchar_t* status;
    } cases[] = {{IDYES, L"Yes"}, {IDNO, L"No"}};
    for (const auto& c : cases) {
        driver.Click(hwnd, IDC_ASK);
        auto box = driver.WaitForMessageBox();
        ASSERT_TRUE(box);
        EXPECT_EQ(box.text, L"Continue?");
        EXPECT_NE(std::find(box.buttons.begin(), box.buttons.end(), IDYES), box.buttons.end());
        EXPECT_NE(std::find(box.buttons.begin(), box.buttons.end(), IDNO), box.buttons.end());
        // An answer the box does not offer is refused and leaves it open, so the real answer can
        // still follow.
        EXPECT_FALSE(driver.AnswerMessageBox(box, IDRETRY)) << "no such button";
        ASSERT_TRUE(driver.AnswerMessageBox(box, c.button));
        ASSERT_TRUE(driver.WaitForClosed(box.hwnd));
        // The box disappears before the handler that showed it has written the status; an empty
        // call on the UI thread lets it finish first.
        driver.Ui().Run([] {});
        EXPECT_EQ(driver.GetText(hwnd, IDC_STATUS), c.status);
    }
}

TEST_F(SampleDialog, TimerRunsOnlyWhenFiredById) {
    EXPECT_FALSE(driver.FireTimer(hwnd, kSampleTimerId)) << "not set yet";
    driver.Click(hwnd, IDC_TIMER);
    // The driver holds the timer with its interval, so the case can check the time set without
    // waiting for it.
    auto timer = driver.Timers().Find(hwnd, kSampleTimerId);
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer->elapseMs, kSampleTimerMs);
    EXPECT_EQ(driver.GetText(hwnd, IDC_STATUS), L"Timer set") << "nothing fires by itself";
    // Delivered by id on request, which makes the moment of the tick certain.
    ASSERT_TRUE(driver.FireTimer(hwnd, kSampleTimerId));
    EXPECT_EQ(driver.GetText(hwnd, IDC_STATUS), L"Timer 7");
    EXPECT_FALSE(driver.Timers().Find(hwnd, kSampleTimerId)) << "the handler killed it";
}

TEST_F(SampleDialog, EscapeAndEnterAreKeptFromTheMainDialogButCloseTheModeless) {
    HWND name = ::GetDlgItem(hwnd, IDC_NAME);
    // Sent to an edit field inside the dialog, as typing would do, so that the key passes through
    // PreTranslateMessage on its way.
    driver.PressKey(VK_ESCAPE, name);
    driver.PressKey(VK_RETURN, name);
    EXPECT_FALSE(driver.WaitForExit(0)) << "PreTranslateMessage kept both keys";

    // The template names its window class, which the application registers at start.
    ASSERT_TRUE(driver.Ui().Call([] { return AfxRegisterDialogClass(SAMPLE_MODELESS_CLASS) != FALSE; }));
    driver.Click(hwnd, IDC_MODELESS);
    HWND modeless = driver.WaitForDialog(IDD_MODELESS);
    ASSERT_NE(modeless, nullptr);
    EXPECT_EQ(CSampleModelessDlg::LiveCount(), 1);
    wchar_t cls[64] = {};
    ::GetClassNameW(modeless, cls, 64);
    EXPECT_STREQ(cls, SAMPLE_MODELESS_CLASS) << "the template's CLASS";
    EXPECT_EQ(::GetWindow(modeless, GW_OWNER), nullptr) << "owned by the desktop";
    EXPECT_TRUE(driver.IsVisible(modeless));
    EXPECT_TRUE(driver.Capture(modeless, DialogDriver::CapturePath(L"afx_sample_modeless")));
    // The same key that the main dialog swallowed must work here: the rule holds for the main
    // dialog's keys only.
    driver.PressKey(VK_ESCAPE, ::GetDlgItem(modeless, IDCANCEL));
    ASSERT_TRUE(driver.WaitForClosed(modeless));
    EXPECT_EQ(CSampleModelessDlg::LiveCount(), 0) << "the modeless dialog deleted itself";
    EXPECT_FALSE(driver.WaitForExit(0));

    // Without the rule, Enter is the default button (OK).
    driver.Ui().Run([this] { dlg.m_keysBlocked = false; });
    // Same key and same field as at the start of the case; only the flag differs, so it alone
    // explains the other outcome.
    driver.PressKey(VK_RETURN, name);
    ASSERT_TRUE(driver.WaitForExit());
    EXPECT_EQ(result, IDOK);
}

TEST_F(SampleDialog, TrayIconMenuShowsTheOptionAndFlipsIt) {
    auto icons = driver.Tray().Icons();
    // The icon is there without any click, so it was added while the dialog started.
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].hwnd, hwnd);
    EXPECT_EQ(icons[0].callbackMessage, WM_SAMPLE_TRAY);
    EXPECT_EQ(icons[0].tip, L"Framework Sample");

    // The answer must be ready before the message that opens the menu, because the handler waits
    // for the choice while the menu is up.
    driver.Menus().Answer(IDM_TRAY_OPTION);
    // The shell reports the mouse this way: the icon's callback message, with the mouse message in
    // lParam.
    driver.Post(hwnd, WM_SAMPLE_TRAY, 0, WM_RBUTTONDOWN);
    EXPECT_EQ(driver.GetCheck(hwnd, IDC_OPTION), BST_CHECKED);
    driver.Menus().Answer(0);  // dismissed
    driver.Post(hwnd, WM_SAMPLE_TRAY, 0, WM_RBUTTONDOWN);
    // A dismissed menu must leave the option as the first one set it.
    EXPECT_EQ(driver.GetCheck(hwnd, IDC_OPTION), BST_CHECKED);

    auto shown = driver.Menus().Shown();
    ASSERT_EQ(shown.size(), 2u);
    ASSERT_EQ(shown[0].size(), 2u);
    EXPECT_EQ(shown[0][1].text, L"Option");
    // Each menu is recorded as it looked when it opened, so the first still shows the state before
    // its own choice took effect.
    EXPECT_FALSE(shown[0][1].checked);
    EXPECT_TRUE(shown[1][1].checked) << "the second menu shows the flipped option";

    driver.Click(hwnd, IDCANCEL);
    ASSERT_TRUE(driver.WaitForExit());
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(driver.Tray().Icons().empty()) << "removed on WM_DESTROY";
}

TEST_F(SampleDialog, FileChooserAnswerOrCancel) {
    // Set before the click, since the handler asks for a file at once.
    driver.Choosers().AnswerFile(CString(L"C:\\papers\\gloss.paper"));
    driver.Click(hwnd, IDC_BROWSE);
    EXPECT_EQ(driver.GetText(hwnd, IDC_NAME), L"C:\\papers\\gloss.paper");
    // No value means that the user cancelled the chooser.
    driver.Choosers().AnswerFile(std::nullopt);
    driver.Click(hwnd, IDC_BROWSE);
    EXPECT_EQ(driver.GetText(hwnd, IDC_STATUS), L"Cancelled");
    // Cancelling changes the status only; the name from the first round stays.
    EXPECT_EQ(driver.GetText(hwnd, IDC_NAME), L"C:\\papers\\gloss.paper");
    auto requests = driver.Choosers().FileRequests();
    // The cancelled request is counted too.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].open);
    // Description and pattern are separated by a bar, and two bars end the list.
    EXPECT_EQ(requests[0].filter, L"Paper Type Files (*.paper)|*.paper||");
    EXPECT_EQ(requests[0].owner, hwnd);
}

}  // namespace
