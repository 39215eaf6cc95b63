// The view controller on template 102 of our UI resource module, as the status window uses it:
// each dialog type's views, stacking, Close and minimise, title; the same type twice; the hidden
// progress type; the iconic progress title; the button decisions with the job check; the icons
// the views show live as long as the controller. A screen of each type is written.
#include "driver/statusmonitor/window/DialogView.h"

#include "driver/statusmonitor/acquisition/ProgressMeter.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "driver/statusmonitor/window/tests/views_fixture.h"
#include "platform/handles.h"

#include <cwchar>

namespace {
using viewtest::Views;

// The window's procedure hands drawing and static colours to the controller's views, as the
// status window does.
CDialogView* g_controller = nullptr;
INT_PTR CALLBACK ControllerProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    if (g_controller == nullptr) return message == WM_INITDIALOG;
    if (message == WM_DRAWITEM) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        for (int v = 0; v < kViewCount; ++v)
            if (CStatusView* view = g_controller->View(v)) view->OnDrawItem(static_cast<int32_t>(wParam), item);
        return TRUE;
    }
    if (message == WM_CTLCOLORSTATIC && g_controller->m_pMaintenance)
        return reinterpret_cast<INT_PTR>(g_controller->m_pMaintenance->OnCtlColorStatic(reinterpret_cast<HDC>(wParam),
                                                                                         reinterpret_cast<HWND>(lParam)));
    return message == WM_INITDIALOG;
}

class Controller : public Views {
protected:
    void SetUp() override {
        controller = std::make_unique<CDialogView>();
        HRSRC found = FindResourceW(s_ui, MAKEINTRESOURCEW(102), MAKEINTRESOURCEW(5));
        ASSERT_NE(found, nullptr);
        auto* tmpl = static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(s_ui, found)));
        m_dlg = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), tmpl, nullptr, &ControllerProc, 0);
        ASSERT_NE(m_dlg, nullptr);
        ASSERT_TRUE(controller->Initialize(m_dlg, s_ui, 0));
        g_controller = controller.get();
    }
    void TearDown() override {
        g_controller = nullptr;
        if (controller) controller->Terminate();
        Views::TearDown();
        controller.reset();
    }
    bool Shown(int id) const { return IsWindowVisible(GetDlgItem(m_dlg, id)) != 0; }
    bool CloseEnabled() const {
        return (GetMenuState(GetSystemMenu(m_dlg, FALSE), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED) == 0;
    }
    int32_t Height() const {
        RECT r{};
        GetWindowRect(m_dlg, &r);
        return r.bottom - r.top;
    }
    std::wstring Title() const {
        wchar_t t[300] = {};
        GetWindowTextW(m_dlg, t, 300);
        return t;
    }
    std::unique_ptr<CDialogView> controller;
};

TEST_F(Controller, EachDialogTypeShowsItsViews) {
    const std::wstring printer = TellvaneApp().m_BaseInfo.PrinterName().c_str();
    const struct {
        int32_t type;
        bool ok, meters, progress, simple, tips;
        bool close, minimize;
    } cases[] = {
        {1, true, true, false, false, false, true, false},
        {2, true, true, false, false, false, true, false},
        {3, false, true, true, false, true, false, true},
        {6, false, false, false, true, false, true, false},
        {7, true, true, false, false, false, true, false},
        {8, false, false, false, true, false, true, false},
        {5, true, true, false, false, false, true, false},  // any other type: the detail type
    };
    CStatusReply reply;
    reply.InkCount = 6;
    for (int i = 0; i < 6; ++i) reply.Ink[i] = static_cast<uint8_t>(20 + 15 * i);
    reply.TankCount = 1;  // the KV470's one maintenance box, 30 % full
    reply.TankCode[0] = 30;
    auto status = Status(&reply, 1);
    // A job printing, for the progress type's view.
    PROGRESS_JOB_INFO job{};
    job.dwJobId = 7;
    job.dwParam = 1;
    wcscpy(job.szDocument, L"Harbour at dusk.tif");
    job.wJobPaper[0] = 12;
    wcscpy(job.szMediaType, L"Premium Semigloss Photo Paper");
    wcscpy(job.szPaperSize, L"Letter");
    job.dwSheets[0] = 2;
    job.dwSheets[1] = 5;
    job.dwProgress[0] = 3;
    job.dwProgress[1] = 4;
    CProgressInfo progress;
    progress.SetProgressData(job);
    for (const auto& c : cases) {
        controller->ChangeDialogType(c.type);
        controller->SetViewStatus(status.get(), c.progress ? &progress : nullptr);
        if (c.progress) EXPECT_EQ(TextOf(m_dlg, 300), L"Harbour at dusk.tif") << "the job's document";
        EXPECT_EQ(Shown(IDOK), c.ok) << c.type;
        EXPECT_EQ(Shown(390), c.meters) << c.type;
        EXPECT_EQ(Shown(305), c.progress) << c.type;
        EXPECT_EQ(Shown(31701), c.simple) << c.type;
        EXPECT_EQ(Shown(318) || Shown(317), c.tips) << c.type;
        EXPECT_EQ(CloseEnabled(), c.close) << c.type;
        EXPECT_EQ((GetWindowLongW(m_dlg, GWL_STYLE) & WS_MINIMIZEBOX) != 0, c.minimize) << c.type;
        // The height is the visible views' heights stacked under the caption.
        int32_t expected = 2 * GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYCAPTION);
        for (int v = 0; v < kViewCount; ++v) {
            CStatusView* view = controller->View(v);
            if (view == nullptr || !view->IsVisible()) continue;
            int32_t w = 0, h = 0;
            view->GetSize(w, h);
            expected += h;
        }
        EXPECT_EQ(Height(), expected) << c.type;
        if (c.type == 3) EXPECT_EQ(Title(), printer + L" - USB001");
        else if (c.type == 7) EXPECT_EQ(Title(), printer);
        else EXPECT_EQ(Title(), L"KV470 Status Monitor: " + printer) << c.type;
        EXPECT_TRUE(stmtest::CaptureScreen(m_dlg, L"stm_dialog_type_" + std::to_wstring(c.type)));
    }
    // Types 6 and 8 stack only the simple view: the smallest window.
    controller->ChangeDialogType(6);
    const int32_t simple = Height();
    controller->ChangeDialogType(2);
    EXPECT_LT(simple, Height());
}

TEST_F(Controller, SameTypeTwiceAndTheHiddenProgressType) {
    controller->ChangeDialogType(2);
    SetWindowTextW(m_dlg, L"untouched");
    EXPECT_EQ(controller->ChangeDialogType(2), 2);
    EXPECT_EQ(Title(), L"untouched") << "the same type returns at once";
    EXPECT_EQ(controller->ChangeDialogType(4), 2);
    EXPECT_FALSE(IsWindowVisible(m_dlg));
    EXPECT_FALSE(CloseEnabled());
    EXPECT_EQ(controller->ChangeDialogType(3), 4);
    EXPECT_TRUE(IsWindowVisible(m_dlg)) << "back from hidden progress without activation";
    // Showing is held while the window says so.
    controller->ChangeDialogType(4);
    controller->m_bShowAllowed = 0;
    controller->ChangeDialogType(1);
    EXPECT_FALSE(IsWindowVisible(m_dlg));
}

TEST_F(Controller, IconicProgressTitle) {
    controller->ChangeDialogType(3);
    ShowWindow(m_dlg, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(m_dlg));
    CProgressInfo progress;
    PROGRESS_JOB_INFO r{};
    r.dwJobId = 3;
    r.dwParam = 1;
    r.dwProgress[0] = 3;
    r.dwProgress[1] = 4;
    progress.SetProgressData(r);
    CStatusReply reply;
    auto status = Status(&reply, 11);
    controller->SetViewStatus(status.get(), &progress);
    EXPECT_EQ(Title().rfind(L"(75%) ", 0), 0u) << std::string(Title().begin(), Title().end());
    // Large jobs do not overflow the percentage.
    r.dwProgress[0] = 3000000000u;
    r.dwProgress[1] = 4000000000u;
    progress.SetProgressData(r);
    controller->SetViewStatus(status.get(), &progress);
    EXPECT_EQ(Title().rfind(L"(75%) ", 0), 0u);
}

TEST_F(Controller, StopBecomesCloseWithoutTheJobsInformation) {
    controller->ChangeDialogType(1);
    CStatusReply reply;
    reply.InkCount = 6;
    reply.JobId = 0x1234;  // the printer works on a job
    auto status = Status(&reply, 11);
    status->StatusInfoRow().nColumn[12] = kButtonStop;
    CProgressInfo progress;
    PROGRESS_JOB_INFO zero{};
    progress.SetProgressData(zero);  // a record of zeros: no job information
    controller->SetViewStatus(status.get(), &progress);
    EXPECT_EQ(controller->m_nMainButton, kButtonClose);
    EXPECT_EQ(controller->m_bJobMismatch, 1);
    EXPECT_EQ(TextOf(m_dlg, IDOK), L"Close");
    // The same job and host: Stop stays in the pop-up type.
    PROGRESS_JOB_INFO same{};
    same.dwJobId = 0x1234;
    same.dwParam = 1;
    progress.SetProgressData(same);
    EXPECT_EQ(controller->CompareJobID(status.get(), &progress), 1);
    controller->SetViewStatus(status.get(), &progress);
    EXPECT_EQ(controller->m_nMainButton, kButtonStop);
    EXPECT_EQ(controller->m_bJobMismatch, 0);
    EXPECT_EQ(TextOf(m_dlg, IDOK), L"Stop");
    EXPECT_FALSE(CloseEnabled()) << "Close only for the close type";
    // Another job: 2.
    same.dwJobId = 0x99;
    progress.SetProgressData(same);
    EXPECT_EQ(controller->CompareJobID(status.get(), &progress), 2);
}

// Status 119 shows message 4054 in place of the row's own, except for the regions 40 and 41.
TEST_F(Controller, Status119TakesMessage4054OutsideRegions40And41) {
    const CStmString savedRegion = TellvaneApp().m_strRID;
    controller->ChangeDialogType(1);
    CStatusReply reply;
    const struct {
        const char* region;
        int32_t message;
    } cases[] = {{"40", 1234}, {"41", 1234}, {"4", 4054}, {"10", 4054}, {"", 4054}};
    for (const auto& c : cases) {
        TellvaneApp().m_strRID = c.region;
        auto status = Status(&reply, 119);
        status->StatusInfoRow().nColumn[5] = 1234;  // the row's own message
        controller->SetViewStatus(status.get(), nullptr);
        EXPECT_EQ(status->StatusInfoRow().nColumn[5], c.message) << "region \"" << c.region << "\"";
    }
    TellvaneApp().m_strRID = savedRegion;
}

TEST_F(Controller, DisplayTipsIsTheUsersSetting) {
    controller->ChangeDialogType(3);
    const int32_t off = Height();
    controller->SetDisplayTips(true);
    EXPECT_GT(Height(), off);
    CStmRegKey key(HKEY_CURRENT_USER, TellvaneApp().m_BaseInfo.CurrentUserKey().c_str(), false, KEY_READ);
    EXPECT_EQ(key.GetDWORD(L"DisplayTips", 7), 1u);
    key.Close();
    controller->SetDisplayTips(false);
    EXPECT_EQ(Height(), off);
    controller->DisableStopButtons();
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(m_dlg, 308)));
    controller->DisablePauseButton();
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(m_dlg, 309)));
}

// Whether a handle still names an icon.
bool IconAlive(HICON icon) {
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) return false;
    const kv::platform::UniqueBitmap colour(info.hbmColor), mask(info.hbmMask);  // GetIconInfo's copies
    return true;
}

// A static control never destroys the icon it is given: the views that give one keep it while
// they live and destroy it with themselves.
TEST_F(Controller, TheIconsTheViewsShowLiveAsLongAsTheViews) {
    const auto shownBy = [&](int id) {
        return reinterpret_cast<HICON>(SendDlgItemMessageW(m_dlg, id, STM_GETICON, 0, 0));
    };
    const struct {
        const char* what;
        HICON icon;
    } icons[] = {
        {"the trouble-shoot icon 241", shownBy(241)},
        {"the tip icon 319", shownBy(319)},
        {"the simple form's full tank 31705", controller->m_Simple.m_hIconFull.get()},
        {"the simple form's empty tank 31706", controller->m_Simple.m_hIconEmpty.get()},
    };
    for (const auto& c : icons) {
        ASSERT_NE(c.icon, nullptr) << c.what;
        EXPECT_TRUE(IconAlive(c.icon)) << c.what << " while the controller lives";
    }
    g_controller = nullptr;
    controller->Terminate();
    controller.reset();
    for (const auto& c : icons) EXPECT_FALSE(IconAlive(c.icon)) << c.what << " after the controller";
}

}  // namespace
