// Child dialogs: a pane made from a child template inside a host dialog, worked through the
// dialog driver. The pane takes its own commands and data exchange, its keys reach the pane and,
// when it declines them, its host, the host's default and cancel buttons answer Enter and Escape typed in the pane,
// and a pane replaced or ended with its host leaves its object free for the next window.
#include "station/afx/afxwin.h"
#include "station/afx/tests/afx_child_test.h"
#include "tests/windriver/DialogDriver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using afx::testing::DialogDriver;

// Who saw a key first: "pane" or "host", in order.
using KeyLog = std::vector<std::string>;

class CRollPane : public CDialogEx {
public:
    explicit CRollPane(KeyLog* keys) : CDialogEx(IDD_PANE), m_keys(keys) {}
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Text(dx, IDC_PANE_WIDTH, m_width);
        DDV_MinMaxInt(dx, m_width, 1, 1118);
        DDX_Check(dx, IDC_PANE_ROLL, m_borderless);
    }
    // F5 is declined, so that it goes on up to the host.
    BOOL PreTranslateMessage(MSG* msg) override {
        if (msg->message == WM_KEYDOWN) m_keys->push_back("pane");
        if (msg->message == WM_KEYDOWN && msg->wParam == VK_F5) return FALSE;
        return CDialogEx::PreTranslateMessage(msg);
    }
    // A pane's own OK and Cancel would hide it inside its host: neither may run.
    void OnOK() override { ++m_ownEnds; }
    void OnCancel() override { ++m_ownEnds; }

    int m_width = 610;
    int m_borderless = 1;
    int m_applied = 0;
    int m_ownEnds = 0;

private:
    void OnApply() {
        if (!UpdateData(TRUE)) return;
        ++m_applied;
        CString text;
        text.Format(L"Roll %d mm%s", m_width, m_borderless ? L", borderless" : L"");
        GetParent()->SetDlgItemText(IDC_HOST_STATUS, text);
    }
    KeyLog* m_keys;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRollPane, CDialogEx)
    ON_BN_CLICKED(IDC_PANE_APPLY, &CRollPane::OnApply)
END_MESSAGE_MAP()

class CRollHost : public CDialogEx {
public:
    CRollHost() : CDialogEx(IDD_PANE_HOST) {}
    BOOL OnInitDialog() override {
        CDialogEx::OnInitDialog();
        ShowPane();
        return TRUE;
    }
    BOOL PreTranslateMessage(MSG* msg) override {
        if (msg->message == WM_KEYDOWN) m_keys.push_back("host");
        return CDialogEx::PreTranslateMessage(msg);
    }
    // Destroys the pane of the last round (if any) and makes a new one in the frame.
    void ShowPane() {
        if (m_pane && m_pane->GetSafeHwnd()) m_pane->DestroyWindow();
        ++m_panesMade;
        auto pane = std::make_unique<CRollPane>(&m_keys);
        if (m_pane) pane->m_width = m_pane->m_width + 1;
        m_pane = std::move(pane);
        if (!m_pane->Create(IDD_PANE, this)) return;
        RECT frame{};
        ::GetWindowRect(::GetDlgItem(m_hWnd, IDC_HOST_FRAME), &frame);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&frame), 2);
        RECT size{};
        m_pane->GetWindowRect(&size);
        ::SetWindowPos(m_pane->GetSafeHwnd(), HWND_TOP, frame.left + 8, frame.top + 16, size.right - size.left,
                       size.bottom - size.top, SWP_SHOWWINDOW);
    }
    std::unique_ptr<CRollPane> m_pane;
    KeyLog m_keys;
    int m_panesMade = 0;

private:
    void OnNext() { ShowPane(); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRollHost, CDialogEx)
    ON_BN_CLICKED(IDC_HOST_NEXT, &CRollHost::OnNext)
END_MESSAGE_MAP()

class ChildDialog : public ::testing::Test {
protected:
    void SetUp() override {
        driver.Start([this] { result = host.DoModal(); });
        hwnd = driver.WaitForDialog(IDD_PANE_HOST);
        ASSERT_NE(hwnd, nullptr) << "the host did not come up";
        pane = driver.WaitForDialog(IDD_PANE);
        ASSERT_NE(pane, nullptr) << "the pane did not come up";
    }
    void TearDown() override {
        if (!driver.WaitForExit(0)) {
            driver.Click(hwnd, IDCANCEL);
            driver.WaitForExit();
        }
    }
    HWND Focus() { return driver.Focus(); }
    KeyLog Keys() { return driver.Ui().Call([this] { return host.m_keys; }); }

    DialogDriver driver;
    CRollHost host;
    INT_PTR result = 0;
    HWND hwnd = nullptr;
    HWND pane = nullptr;
};

TEST_F(ChildDialog, APaneSitsInItsHostsFrameAndTakesItsOwnCommandsAndData) {
    EXPECT_EQ(::GetParent(pane), hwnd);
    EXPECT_TRUE(::GetWindowLongPtrW(pane, GWL_STYLE) & WS_CHILD);
    EXPECT_TRUE(driver.IsVisible(pane));
    RECT frame{}, inner{};
    ::GetWindowRect(::GetDlgItem(hwnd, IDC_HOST_FRAME), &frame);
    ::GetWindowRect(pane, &inner);
    EXPECT_TRUE(inner.left > frame.left && inner.top > frame.top && inner.right < frame.right &&
                inner.bottom < frame.bottom)
        << "the pane lies inside the frame";
    // The pane's data exchange filled its controls; the host's window has none of them.
    EXPECT_EQ(driver.GetText(pane, IDC_PANE_WIDTH), L"610");
    EXPECT_EQ(driver.GetCheck(pane, IDC_PANE_ROLL), 1);
    EXPECT_EQ(::GetDlgItem(hwnd, IDC_PANE_WIDTH), nullptr);

    // The pane's button reaches the pane's message map; the pane writes into its host.
    driver.SetText(pane, IDC_PANE_WIDTH, L"1118");
    driver.SetCheck(pane, IDC_PANE_ROLL, false);
    driver.Click(pane, IDC_PANE_APPLY);
    EXPECT_EQ(driver.GetText(hwnd, IDC_HOST_STATUS), L"Roll 1118 mm");
    EXPECT_EQ(driver.Ui().Call([this] { return host.m_pane->m_width; }), 1118);
    EXPECT_TRUE(driver.Capture(hwnd, DialogDriver::CapturePath(L"afx_child_pane")));

    // A refused value tells the user in the pane's name and keeps everything open.
    driver.SetText(pane, IDC_PANE_WIDTH, L"1200");
    driver.Click(pane, IDC_PANE_APPLY);
    auto box = driver.WaitForMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box.text, L"Please enter an integer between 1 and 1118.");
    ASSERT_TRUE(driver.AnswerMessageBox(box, IDOK));
    ASSERT_TRUE(driver.WaitForClosed(box.hwnd));
    EXPECT_EQ(driver.Ui().Call([this] { return host.m_pane->m_applied; }), 1);
    EXPECT_TRUE(driver.IsVisible(pane));
    EXPECT_FALSE(driver.WaitForExit(0));
}

TEST_F(ChildDialog, KeysTypedInAPanePassThePaneThenItsHostAndReachTheHostsButtons) {
    const HWND width = ::GetDlgItem(pane, IDC_PANE_WIDTH);
    driver.Ui().Run([width] { ::SetFocus(width); });
    ASSERT_EQ(Focus(), width);
    // Tab walks the pane's controls and leaves it for the host's, as one dialog.
    driver.PressKey(VK_TAB);
    EXPECT_EQ(Focus(), ::GetDlgItem(pane, IDC_PANE_ROLL));
    driver.PressKey(VK_TAB);
    EXPECT_EQ(Focus(), ::GetDlgItem(pane, IDC_PANE_APPLY));
    driver.PressKey(VK_TAB);
    const HWND after = Focus();
    EXPECT_EQ(::GetParent(after), hwnd) << "focus went on to a control of the host";
    EXPECT_EQ(Keys(), (KeyLog{"pane", "pane", "pane"}))
        << "the walk from the focused control reached the pane, whose dialog manager took each key";
    // A key the pane declines goes on up to its host.
    driver.Ui().Run([width] { ::SetFocus(width); });
    driver.PressKey(VK_F5);
    EXPECT_EQ(Keys(), (KeyLog{"pane", "pane", "pane", "pane", "host"}));

    // Escape in the pane cancels the host; the pane's own Cancel never runs.
    driver.Ui().Run([width] { ::SetFocus(width); });
    driver.PressKey(VK_ESCAPE);
    ASSERT_TRUE(driver.WaitForExit());
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(host.m_pane->m_ownEnds, 0);
    EXPECT_EQ(host.m_pane->GetSafeHwnd(), nullptr) << "the pane's window ended with its host";
}

TEST_F(ChildDialog, EnterInAPanePressesTheHostsDefaultButton) {
    const HWND width = ::GetDlgItem(pane, IDC_PANE_WIDTH);
    driver.Ui().Run([width] { ::SetFocus(width); });
    driver.PressKey(VK_RETURN);
    ASSERT_TRUE(driver.WaitForExit());
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(host.m_pane->m_ownEnds, 0) << "the pane was not ended inside its host";
}

TEST_F(ChildDialog, APaneReplacedManyTimesLeavesOneWindowAndItsObjectsFree) {
    for (int round = 0; round < 5; ++round) {
        driver.Click(hwnd, IDC_HOST_NEXT);
        const HWND next = driver.WaitForDialog(IDD_PANE);
        ASSERT_NE(next, nullptr) << "round " << round;
        EXPECT_TRUE(driver.WaitForClosed(pane)) << "round " << round << ": the last pane's window is gone";
        pane = next;
    }
    EXPECT_EQ(driver.Ui().Call([this] { return host.m_panesMade; }), 6);
    EXPECT_EQ(driver.GetText(pane, IDC_PANE_WIDTH), L"615") << "the newest pane's own data";
    int panes = 0;
    for (HWND child = ::GetWindow(hwnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        if (::GetDlgItem(child, IDC_PANE_APPLY)) ++panes;
    EXPECT_EQ(panes, 1);
    driver.Click(hwnd, IDOK);
    ASSERT_TRUE(driver.WaitForExit());
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(host.m_pane->GetSafeHwnd(), nullptr);
}

}  // namespace
