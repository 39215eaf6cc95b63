// The support and tip views on template 102 of our UI resource module: the support caption by
// language, the ink-view button of the progress form, the tip list of the module's strings, the
// rotation by ticks of the text control's timer, the reserved tips, a job change and the last
// seconds of a job.
#include "driver/statusmonitor/window/SupportTipViews.h"

#include "driver/statusmonitor/acquisition/ProgressMeter.h"
#include "driver/statusmonitor/window/tests/views_fixture.h"

namespace {
using viewtest::Views;

class SupportAndTips : public Views {
protected:
    void SetUp() override {
        RegisterInkMeterClass(GetModuleHandleW(nullptr));
        ASSERT_NE(MakeWindow(), nullptr);
        ShowWindow(m_dlg, SW_SHOWNOACTIVATE);
    }
    // Five ticks of the tip timer, as the control receives them.
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) SendDlgItemMessageW(m_dlg, 318, WM_TIMER, kTipTimer, 0);
    }
    std::wstring Tip() const { return TextOf(m_dlg, 318); }
    static std::wstring Str(UINT id) {
        CStmString s;
        s.LoadString(id, s_ui);
        return s.c_str();
    }
    void Progress(CTipView& tips, const CPrinterStatus* status, DWORD job, DWORD leftValid = 0, DWORD seconds = 0) {
        PROGRESS_JOB_INFO r{};
        r.dwJobId = job;
        r.dwParam = 1;
        r.bInfo104Valid = leftValid;
        r.dwInfo104 = seconds;
        progress.SetProgressData(r);
        tips.SetViewStatus(const_cast<CPrinterStatus*>(status), &progress);
    }
    CProgressInfo progress;
};

TEST_F(SupportAndTips, SupportCaptionByLanguageAndTheInkViewButton) {
    const int32_t language = TellvaneApp().m_nLanguage;
    for (int32_t lang : {0, 4}) {
        TellvaneApp().m_nLanguage = lang;
        CSupportView support;
        ASSERT_TRUE(support.Initialize(m_dlg, s_ui, 0));
        EXPECT_EQ(TextOf(m_dlg, 386), Str(lang == 4 ? 1626 : 1625)) << lang;
    }
    TellvaneApp().m_nLanguage = language;
    CSupportView support;
    ASSERT_TRUE(support.Initialize(m_dlg, s_ui, 0));
    HWND button = GetDlgItem(m_dlg, 387), help = GetDlgItem(m_dlg, 386);
    support.m_bSupportShown = 1;
    support.m_bSupportEnableAllowed = 0;
    support.m_nViewMode = 2;
    support.ShowWindow(true);
    support.EnableWindow(true);
    EXPECT_TRUE(IsWindowVisible(help));
    EXPECT_FALSE(IsWindowEnabled(help)) << "support not allowed";
    EXPECT_FALSE(IsWindowVisible(button)) << "only the progress form shows the ink-view button";
    support.m_bInkViewButtonAllowed = 1;
    support.m_nViewMode = 3;
    support.ShowWindow(true);
    EXPECT_TRUE(IsWindowVisible(button));
    EXPECT_EQ(TextOf(m_dlg, 387), Str(1619));
    support.m_bInkViewState = 0;
    support.SetInkTankViewCtrlButtonText();
    EXPECT_EQ(TextOf(m_dlg, 387), Str(1618));
}

TEST_F(SupportAndTips, TipsRotateEveryFiveTicksAndWaitInTheLastSeconds) {
    CTipView tips;
    ASSERT_TRUE(tips.Initialize(m_dlg, s_ui, 0));
    ASSERT_EQ(tips.m_tips.size(), 4u) << "seven tips, three of them reserved";
    EXPECT_EQ(tips.m_tips[0].textId, 2300);
    EXPECT_EQ(tips.m_tips[3].textId, 2303);
    EXPECT_EQ(Tip(), Str(2300));
    EXPECT_EQ(tips.CurrentAction(), 2400);
    tips.SetDisplayTips(true);
    tips.ShowWindow(true);
    tips.EnableWindow(true);
    LayOutAlone(tips);
    EXPECT_NE(tips.m_nTimer, 0u);
    Ticks(4);
    EXPECT_EQ(Tip(), Str(2300));
    Ticks(1);
    EXPECT_EQ(Tip(), Str(2301));
    ExpectShownApart(3, {{318, 319}});  // the label, the tip and its icon, drawn over the tip's margin
    EXPECT_TRUE(stmtest::CaptureScreen(m_dlg, L"stm_tip_view"));
    Ticks(15);
    EXPECT_EQ(Tip(), Str(2300)) << "the rotation wraps";
    // 14 seconds or less left of the job: no change.
    CStatusReply reply;
    auto status = Status(&reply);
    Progress(tips, status.get(), 3, 1, 14);
    Ticks(10);
    EXPECT_EQ(Tip(), Str(2300));
    Progress(tips, status.get(), 3, 1, 15);
    Ticks(5);
    EXPECT_EQ(Tip(), Str(2301));
    // A new job shows the next tip at once.
    Progress(tips, status.get(), 4);
    EXPECT_EQ(Tip(), Str(2302));
    // Tips off: the text hidden and the view compact.
    int32_t w = 0, full = 0, compact = 0;
    tips.GetSize(w, full);
    tips.SetDisplayTips(false);
    tips.GetSize(w, compact);
    EXPECT_LT(compact, full);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(m_dlg, 318)));
    tips.ShowWindow(false);
    EXPECT_EQ(tips.m_nTimer, 0u);
}

TEST_F(SupportAndTips, ReservedTipsForLowInkAndNonGenuineCartridges) {
    CTipView tips;
    ASSERT_TRUE(tips.Initialize(m_dlg, s_ui, 0));
    tips.SetDisplayTips(true);
    tips.ShowWindow(true);
    LayOutAlone(tips);
    CStatusReply reply;
    reply.InkCount = 6;
    reply.WarningBits = 1ull << 4;  // ink low of slot 1
    auto low = Status(&reply);
    Progress(tips, low.get(), 1);
    ASSERT_EQ(tips.m_tips.size(), 5u);
    EXPECT_EQ(tips.m_tips.back().textId, 2201) << "the low-ink tip is appended";
    // Shown as the last entry, its removal moves the index back by one.
    tips.m_iNowIndex = 4;
    CStatusReply clear;
    clear.InkCount = 6;
    auto fine = Status(&clear);
    Progress(tips, fine.get(), 1);
    EXPECT_EQ(tips.m_tips.size(), 4u);
    EXPECT_EQ(tips.m_iNowIndex, 3);
    // A non-genuine cartridge puts its tip in front and shows it at once; when it clears the
    // rotation starts again at the first entry.
    CStatusReply other = clear;
    other.CartridgeFlags = 0x003F0000;
    auto nonGenuine = Status(&other);
    Progress(tips, nonGenuine.get(), 1);
    ASSERT_EQ(tips.m_tips.size(), 5u);
    EXPECT_EQ(tips.m_tips.front().textId, 2304);
    EXPECT_EQ(Tip(), Str(2304));
    EXPECT_EQ(tips.CurrentAction(), 2404);
    EXPECT_NE(tips.m_nTimer, 0u);
    ExpectShownApart(3, {{318, 319}});
    EXPECT_TRUE(stmtest::CaptureScreen(m_dlg, L"stm_tip_view_non_genuine"));
    Progress(tips, nonGenuine.get(), 1);
    EXPECT_EQ(tips.m_tips.size(), 5u) << "added once";
    Progress(tips, fine.get(), 1);
    EXPECT_EQ(tips.m_tips.size(), 4u);
    EXPECT_EQ(Tip(), Str(2300));
}

}  // namespace
