// The job progress view on template 102 of our UI resource module: the record's document, pages,
// media, time left and bar; a pause's caption and blinking icon; a new job bringing back the stop
// and pause buttons.
#include "driver/statusmonitor/window/JobProgressView.h"

#include "driver/statusmonitor/window/tests/views_fixture.h"

#include <cwchar>

namespace {
using viewtest::Views;

// Each call fills in the same document, media and paper names, so tests differ only in job id,
// pages and progress: Job(7, 2, 5, 3, 4) reads as page 2 of 5 with the bar at 3 of 4. dwParam = 1
// marks the record as one to show. The fields left at zero mean no valid time left and no pause
// until a test sets them.
PROGRESS_JOB_INFO Job(DWORD id, DWORD page, DWORD pages, DWORD done, DWORD total) {
    PROGRESS_JOB_INFO r{};
    r.dwJobId = id;
    r.dwParam = 1;
    wcscpy(r.szDocument, L"Harbour at dusk.tif");
    r.wJobPaper[0] = 12;
    wcscpy(r.szMediaType, L"Premium Glossy");
    wcscpy(r.szPaperSize, L"A3+");
    r.dwSheets[0] = page;
    r.dwSheets[1] = pages;
    r.dwProgress[0] = done;
    r.dwProgress[1] = total;
    return r;
}

class JobProgress : public Views {
protected:
    // The meter class has to be registered before the window is made, because a dialog is not
    // created when its template uses an unknown control class. The window is also shown, since
    // IsWindowVisible is false for a control whose parent is hidden.
    void SetUp() override {
        RegisterInkMeterClass(GetModuleHandleW(nullptr));
        ASSERT_NE(MakeWindow(), nullptr);
        ShowWindow(m_dlg, SW_SHOWNOACTIVATE);
        ASSERT_TRUE(view.Initialize(m_dlg, s_ui, 0));
        view.ShowWindow(true);
        view.EnableWindow(true);
    }
    // The status is null, so the view works from the progress record alone. View and progress live
    // through the whole test, which lets the view compare a record with the one before it.
    void Send(const PROGRESS_JOB_INFO& record) {
        progress.SetProgressData(record);
        view.SetViewStatus(nullptr, &progress);
    }
    CJobProgressView view;
    CProgressInfo progress;
};

TEST_F(JobProgress, RecordTextsAndTheBar) {
    EXPECT_EQ(view.m_Bar.maximum, 100);
    Send(Job(7, 2, 5, 3, 4));
    EXPECT_EQ(TextOf(m_dlg, 300), L"Harbour at dusk.tif");
    EXPECT_EQ(TextOf(m_dlg, 301), L"Page: 2 / 5");
    EXPECT_EQ(TextOf(m_dlg, 306), L"Paper Type : Premium Glossy\r\nPaper Size : A3+\r\n");
    EXPECT_EQ(view.m_Bar.minimum, 0);
    EXPECT_EQ(view.m_Bar.maximum, 4);
    EXPECT_EQ(view.m_Bar.position, 3);
    // The same media values keep the media text, even when the names change.
    PROGRESS_JOB_INFO same = Job(7, 3, 5, 4, 4);
    wcscpy(same.szMediaType, L"Matte");
    Send(same);
    EXPECT_EQ(TextOf(m_dlg, 306), L"Paper Type : Premium Glossy\r\nPaper Size : A3+\r\n");
    // No total: an empty bar of 0 to 100.
    Send(Job(7, 0, 0, 0, 0));
    EXPECT_EQ(view.m_Bar.maximum, 100);
    EXPECT_EQ(view.m_Bar.position, 0);
    // A record that is not shown changes nothing.
    PROGRESS_JOB_INFO hidden = Job(8, 9, 9, 1, 2);
    hidden.dwParam = 0;
    Send(hidden);
    // "0 / 0" is left from the record before; the hidden one would have given "9 / 9".
    EXPECT_EQ(TextOf(m_dlg, 301), L"Page: 0 / 0");
}

TEST_F(JobProgress, TimeLeftInMinutes) {
    // Seconds are cut down to whole minutes: 3599 / 60 gives 59, and 59 seconds stay below the
    // first minute. Without the valid flag even 600 seconds give an empty text.
    const struct { DWORD valid, seconds; const wchar_t* text; } cases[] = {
        {0, 600, L""},
        {1, 59, L"Time left: less than a minute"},
        {1, 60, L"Time left: about 1 min."},
        {1, 3599, L"Time left: about 59 min."},
    };
    for (const auto& c : cases) {
        PROGRESS_JOB_INFO r = Job(7, 1, 1, 0, 1);
        r.bInfo104Valid = c.valid;
        r.dwInfo104 = c.seconds;
        Send(r);
        EXPECT_EQ(TextOf(m_dlg, 302), c.text) << c.seconds;
    }
}

TEST_F(JobProgress, PauseShowsTheBlinkingIconOnlyWhilePaused) {
    PROGRESS_JOB_INFO r = Job(7, 1, 2, 1, 2);
    Send(r);
    EXPECT_EQ(TextOf(m_dlg, 309), L"Pause");
    EXPECT_FALSE(view.m_Animation.OverlayVisible());
    r.dwJobStatus = 0x10;
    Send(r);
    EXPECT_EQ(TextOf(m_dlg, 309), L"Resume");
    // A blinking overlay may be in either phase, so the running timer is the steady sign of a
    // pause.
    EXPECT_TRUE(view.m_Animation.TimerRunning());
    r.dwJobStatus = 0;
    Send(r);
    EXPECT_EQ(TextOf(m_dlg, 309), L"Pause");
    EXPECT_FALSE(view.m_Animation.OverlayVisible());
}

TEST_F(JobProgress, ANewJobBringsBackStopAndPause) {
    HWND stop = GetDlgItem(m_dlg, 308), pause = GetDlgItem(m_dlg, 309);
    // The buttons are disabled behind the view's back, so only the view's own handling of a job
    // change can enable them again.
    EnableWindow(stop, FALSE);
    EnableWindow(pause, FALSE);
    Send(Job(7, 1, 2, 1, 2));
    EXPECT_FALSE(IsWindowEnabled(stop)) << "the first record after the start is no job change";
    Send(Job(7, 2, 2, 2, 2));
    EXPECT_FALSE(IsWindowEnabled(stop)) << "the same job";
    EXPECT_FALSE(IsWindowEnabled(pause));
    Send(Job(8, 1, 1, 0, 1));
    EXPECT_TRUE(IsWindowEnabled(stop));
    EXPECT_TRUE(IsWindowEnabled(pause));
    EXPECT_EQ(view.GetItemState(308), kItemVisible | kItemEnabled);
    EXPECT_TRUE(view.SetItemState(308, kItemVisible));
    EXPECT_FALSE(IsWindowEnabled(stop));
    // 389 is not one of this view's items, so it has no state to report.
    EXPECT_EQ(view.GetItemState(389), kItemUnknown);
}

}  // namespace
