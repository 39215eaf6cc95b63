// The paper and maintenance-box views on template 102 of our UI resource module: the paper's
// name kept while the media stays the same, its icon by kind and source; both box kinds with
// one and two boxes: levels, full, absent and near-full boxes, a box count that does not match,
// and no boxes at all. The screens show each kind with the KV470's one box, laid out as the
// status window lays the view out.
#include "driver/statusmonitor/window/MaintenanceViews.h"

#include "driver/statusmonitor/window/tests/views_fixture.h"

#include <memory>

namespace {
using viewtest::Views;

CStatusReply Boxes(std::initializer_list<uint8_t> levels) {
    CStatusReply reply;
    reply.InkCount = 6;
    for (uint8_t v : levels) reply.TankCode[reply.TankCount++] = v;
    reply.Data2C[1] = 0x10;  // paper of some width
    reply.Data2D[0] = 2;     // media kind 2, number 7
    reply.Data2D[1] = 7;
    reply.Data2D[2] = 3;     // from the roll
    return reply;
}

// The window's procedure hands drawing and static colours to the view being shown, as the status
// window hands them to its views.
CMaintenanceTankView* g_shown = nullptr;
INT_PTR CALLBACK MaintenanceProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    if (g_shown != nullptr && message == WM_DRAWITEM) {
        g_shown->OnDrawItem(static_cast<int32_t>(wParam), reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    }
    if (g_shown != nullptr && message == WM_CTLCOLORSTATIC)
        return reinterpret_cast<INT_PTR>(g_shown->OnCtlColorStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)));
    return message == WM_INITDIALOG;
}

class Maintenance : public Views {
protected:
    void SetUp() override {
        RegisterInkMeterClass(GetModuleHandleW(nullptr));
        ASSERT_NE(MakeWindow(&MaintenanceProc), nullptr);
        ShowWindow(m_dlg, SW_SHOWNOACTIVATE);
        m_boxes = TellvaneApp().m_nMaintenanceTankNum;
    }
    void TearDown() override {
        g_shown = nullptr;
        TellvaneApp().m_nMaintenanceTankNum = m_boxes;
        Views::TearDown();
    }
    // The view laid out alone (Views::LayOutAlone); its drawing and static colours go to it.
    void LayOutAlone(CMaintenanceTankView& view) {
        g_shown = &view;
        Views::LayOutAlone(view);
    }
    template <class View>
    std::unique_ptr<View> Make(int32_t boxes) {
        TellvaneApp().m_nMaintenanceTankNum = boxes;
        auto view = std::make_unique<View>();
        view->Initialize(m_dlg, s_ui, 0);
        view->ShowWindow(true);
        view->EnableWindow(true);
        return view;
    }
    int32_t m_boxes = 0;
};

TEST_F(Maintenance, PaperNameStaysForTheSameMediaAndIconBySource) {
    auto view = Make<CMaintenanceTankViewNormal>(2);
    CStatusReply reply = Boxes({20, 30});
    auto status = Status(&reply);
    view->SetViewStatus(status.get(), nullptr);
    EXPECT_EQ(TextOf(m_dlg, 1901), L"Media 7");
    EXPECT_EQ(view->m_Media.m_Picture.ImageId(), 1910) << "source 3";
    SetDlgItemTextW(m_dlg, 1901, L"kept");
    view->SetViewStatus(status.get(), nullptr);
    EXPECT_EQ(TextOf(m_dlg, 1901), L"kept") << "the same media keeps the shown name";
    reply.Data2D[1] = 8;
    reply.Data2D[2] = 1;
    auto other = Status(&reply);
    view->SetViewStatus(other.get(), nullptr);
    EXPECT_EQ(TextOf(m_dlg, 1901), L"Media 8");
    EXPECT_EQ(view->m_Media.m_Picture.ImageId(), 1911) << "source 1";
    reply.Data2C[1] = 0;  // no paper (the width's high byte is 0 already)
    auto none = Status(&reply);
    view->SetViewStatus(none.get(), nullptr);
    EXPECT_EQ(TextOf(m_dlg, 1901), L"No paper loaded");
    EXPECT_EQ(TextOf(m_dlg, 1903), L"---");
    auto invalid = Status(nullptr);
    view->SetViewStatus(invalid.get(), nullptr);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(m_dlg, 1900))) << "no status disables the paper";
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(m_dlg, 1901)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(m_dlg, 452)));
    // The paper view itself, given no status, empties its texts.
    view->m_Media.SetViewStatus(invalid.get(), nullptr);
    EXPECT_EQ(TextOf(m_dlg, 1901), L"");
    EXPECT_EQ(view->m_Media.m_MediaInfoShow, 0);
}

TEST_F(Maintenance, StandardKindLevelsAndNearFull) {
    const struct {
        int32_t boxes;
        std::initializer_list<uint8_t> levels;
        uint8_t warning;
        const wchar_t* text1;
        int32_t nearFull1;
        const wchar_t* text2;
        int32_t nearFull2;
    } cases[] = {
        {1, {100}, 0, L"100%", 0, L"", -1},
        {1, {40}, 0x22, L"40%", 1, L"", -1},
        {1, {40}, 0x20, L"40%", 0, L"", -1},
        {1, {101}, 0, L"", 0, L"", -1},
        {2, {40, 50}, 0x20, L"40%", 1, L"50%", 0},
        {2, {40, 50}, 0x22, L"40%", 0, L"50%", 1},
    };
    for (const auto& c : cases) {
        auto view = Make<CMaintenanceTankViewNormal>(c.boxes);
        CStatusReply reply = Boxes(c.levels);
        if (c.warning != 0) reply.Warning.AddTail(c.warning);
        auto status = Status(&reply);
        view->SetViewStatus(status.get(), nullptr);
        EXPECT_EQ(view->m_bDataValid, 1);
        EXPECT_EQ(TextOf(m_dlg, 454), c.text1) << c.boxes << " " << int(c.warning);
        EXPECT_EQ(view->m_nNearFull[0], c.nearFull1) << c.boxes << " " << int(c.warning);
        EXPECT_EQ(view->m_nNearFull[1], c.nearFull2) << c.boxes << " " << int(c.warning);
        if (c.boxes == 2) {
            EXPECT_EQ(TextOf(m_dlg, 457), c.text2);
        }
        HDC dc = GetDC(m_dlg);
        EXPECT_EQ(view->OnCtlColorStatic(dc, GetDlgItem(m_dlg, 454)), GetStockObject(WHITE_BRUSH));
        EXPECT_EQ(GetTextColor(dc), c.nearFull1 == 1 ? RGB(255, 0, 0) : GetSysColor(COLOR_BTNTEXT));
        EXPECT_EQ(view->OnCtlColorStatic(dc, GetDlgItem(m_dlg, 453)), nullptr) << "not a level label";
        ReleaseDC(m_dlg, dc);
    }
    // A full box (110) and a missing box's codes: the level label hidden, the full overlay.
    auto view = Make<CMaintenanceTankViewNormal>(1);
    CStatusReply full = Boxes({110});
    auto status = Status(&full);
    view->SetViewStatus(status.get(), nullptr);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(m_dlg, 454)));
    EXPECT_TRUE(view->m_Box1.OverlayVisible());
    // Another box count: the boxes are disabled, the paper is still shown.
    CStatusReply two = Boxes({10, 10});
    auto mismatch = Status(&two);
    view->SetViewStatus(mismatch.get(), nullptr);
    EXPECT_EQ(view->m_bDataValid, 0);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(m_dlg, 452)));
    EXPECT_EQ(TextOf(m_dlg, 1901), L"Media 7");
}

TEST_F(Maintenance, MeterKindSendsLevelsMarksAndGrayOut) {
    auto view = Make<CMaintenanceTankViewCusCtrl>(2);
    EXPECT_EQ(Meter(m_dlg, 466).command, CPrnInkInfo::GetTables()->inkGrayOut);
    CStatusReply reply = Boxes({0, 60});
    reply.Warning.AddTail(0x22);
    auto status = Status(&reply);
    view->SetViewStatus(status.get(), nullptr);
    EXPECT_EQ(Meter(m_dlg, 466).command, 31) << "level 0: command 29, then 31";
    EXPECT_EQ(Meter(m_dlg, 466).ShownLevel(), 0);
    EXPECT_EQ(Meter(m_dlg, 467).command, 30) << "box 2 near full";
    EXPECT_EQ(Meter(m_dlg, 467).ShownLevel(), 60);
    EXPECT_EQ(Meter(m_dlg, 467).labelFlag, 1);
    CStatusReply marked = Boxes({110, 105});
    auto status2 = Status(&marked);
    view->SetViewStatus(status2.get(), nullptr);
    const int32_t grayOut = CPrnInkInfo::GetTables()->inkGrayOut;
    EXPECT_EQ(Meter(m_dlg, 466).command, grayOut);
    EXPECT_EQ(Meter(m_dlg, 467).command, grayOut);
    // Another box count grays both meters but still updates the paper.
    CStatusReply one = Boxes({50});
    auto mismatch = Status(&one);
    view->SetViewStatus(mismatch.get(), nullptr);
    EXPECT_EQ(view->m_bDataValid, 0);
    EXPECT_EQ(TextOf(m_dlg, 1901), L"Media 7");
}

// The screens of both kinds, each on a window of its own: the KV470's one maintenance box at the
// level a new printer reports (80) and its paper, the view laid out as the status window lays it
// out.
TEST_F(Maintenance, BoxesScreenShowsTheKv470sBoxAsTheWindowLaysItOut) {
    CStatusReply reply = Boxes({80});
    auto status = Status(&reply);
    auto view = Make<CMaintenanceTankViewNormal>(1);
    LayOutAlone(*view);
    view->SetViewStatus(status.get(), nullptr);
    EXPECT_EQ(view->m_bDataValid, 1);
    EXPECT_EQ(TextOf(m_dlg, 454), L"80%");
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(m_dlg, 454)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(m_dlg, 457))) << "one box";
    EXPECT_FALSE(view->m_Box1.OverlayVisible());
    EXPECT_EQ(TextOf(m_dlg, 1901), L"Media 7");
    ExpectShownApart(5);  // the box's and the paper's controls
    EXPECT_TRUE(stmtest::CaptureScreen(m_dlg, L"stm_maintenance_boxes"));
    g_shown = nullptr;   // before the view goes
}

TEST_F(Maintenance, MetersScreenShowsTheKv470sBoxAsTheWindowLaysItOut) {
    CStatusReply reply = Boxes({80});
    auto status = Status(&reply);
    auto view = Make<CMaintenanceTankViewCusCtrl>(1);
    LayOutAlone(*view);
    view->SetViewStatus(status.get(), nullptr);
    EXPECT_EQ(view->m_bDataValid, 1);
    EXPECT_EQ(Meter(m_dlg, 466).ShownLevel(), 80);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(m_dlg, 466)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(m_dlg, 467))) << "one box";
    EXPECT_EQ(TextOf(m_dlg, 1901), L"Media 7");
    ExpectShownApart(5);  // the box's and the paper's controls
    EXPECT_TRUE(stmtest::CaptureScreen(m_dlg, L"stm_maintenance_meters"));
    g_shown = nullptr;
}

TEST_F(Maintenance, NoBoxesLeavesTheViewEmpty) {
    auto normal = Make<CMaintenanceTankViewNormal>(0);
    int32_t w = 1, h = 1;
    normal->GetSize(w, h);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(w, 0);
    CStatusReply reply = Boxes({10});
    auto status = Status(&reply);
    EXPECT_TRUE(normal->SetViewStatus(status.get(), nullptr));
    EXPECT_EQ(TextOf(m_dlg, 454), L"");
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(m_dlg, 452)));
    HDC dc = GetDC(m_dlg);
    EXPECT_EQ(normal->OnCtlColorStatic(dc, GetDlgItem(m_dlg, 454)), nullptr);
    ReleaseDC(m_dlg, dc);
}

}  // namespace
