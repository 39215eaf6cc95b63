// The status message view on template 102 of our UI resource module: title and message of the
// status's row, the trouble-shoot button by kind, the two modes' message places and the document
// name of the job.
#include "driver/statusmonitor/window/StatusMessageView.h"

#include "driver/statusmonitor/acquisition/ProgressMeter.h"

#include "driver/statusmonitor/window/tests/views_fixture.h"

#include <cwchar>

namespace {
using viewtest::Views;

class StatusMessage : public Views {
protected:
    // Mode 1 is set before the layout, so every test starts from that mode's places. Showing and
    // enabling the view comes first too, because its controls are visible and enabled only while
    // the view is.
    void SetUp() override {
        RegisterInkMeterClass(GetModuleHandleW(nullptr));
        ASSERT_NE(MakeWindow(), nullptr);
        ShowWindow(m_dlg, SW_SHOWNOACTIVATE);
        ASSERT_TRUE(view.Initialize(m_dlg, s_ui, 0));
        ASSERT_TRUE(view.SetMode(1));
        view.ShowWindow(true);
        view.EnableWindow(true);
        LayOutAlone(view);
    }
    // The rectangle is turned from screen to client coordinates as two points, so places taken at
    // different times compare even if the window has moved.
    RECT Place(int id) const {
        RECT r{};
        GetWindowRect(GetDlgItem(m_dlg, id), &r);
        MapWindowPoints(nullptr, m_dlg, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    CStatusMessageView view;
};

TEST_F(StatusMessage, TitleAndMessageOfTheStatus) {
    CStatusReply reply;
    auto status = Status(&reply, 1);
    CStmString title, message;
    // The expected texts come from the status itself, so the test does not depend on the wording
    // in the resources. The check for an empty message matters: an untouched, empty control would
    // otherwise match it.
    status->LoadStatusMessage(title);
    status->LoadStatusString(message);
    ASSERT_FALSE(message.IsEmpty());
    view.SetViewStatus(status.get(), nullptr);
    EXPECT_EQ(TextOf(m_dlg, 384), title.c_str());
    EXPECT_EQ(TextOf(m_dlg, 212), message.c_str());
    ExpectShownApart(3);  // the printer's picture, the title and the message
    EXPECT_TRUE(stmtest::CaptureScreen(m_dlg, L"stm_status_message"));
    // The same message again does not rewrite the control.
    SetDlgItemTextW(m_dlg, 212, L"kept");
    view.SetViewStatus(status.get(), nullptr);
    EXPECT_EQ(TextOf(m_dlg, 212), L"kept");
    LOGFONTW lf{};
    GetObjectW(reinterpret_cast<HFONT>(SendDlgItemMessageW(m_dlg, 384, WM_GETFONT, 0, 0)), sizeof lf, &lf);
    HDC dc = GetDC(m_dlg);
    // A negative height asks for the character height without the internal leading. The title is
    // 12 points: at 96 dots per inch that is 12 * 96 / 72 = 16, so lfHeight is -16.
    EXPECT_EQ(lf.lfHeight, -MulDiv(12, GetDeviceCaps(dc, LOGPIXELSY), 72));
    ReleaseDC(m_dlg, dc);
}

TEST_F(StatusMessage, TroubleShootButtonByKind) {
    // One view goes through all rows, so each row also checks the change from the kind before it.
    // Control 241 is shown and hidden together with button 215, and the hidden button still
    // carries the caption "Solution".
    const struct { uint32_t kind; bool shown; const wchar_t* caption; } cases[] = {
        {0, false, L"Solution"}, {12, false, L"Solution"}, {kTsPaperJam, true, L"Solution"},
        {kTs72, true, L"How to Fix"}, {kTs110, true, L"Pause"},
    };
    CStatusReply reply;
    for (const auto& c : cases) {
        auto status = Status(&reply, 1, c.kind);
        view.SetViewStatus(status.get(), nullptr);
        EXPECT_EQ(IsWindowVisible(GetDlgItem(m_dlg, 215)) != 0, c.shown) << c.kind;
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(m_dlg, 215)) != 0, c.shown) << c.kind;
        EXPECT_EQ(IsWindowVisible(GetDlgItem(m_dlg, 241)) != 0, c.shown) << c.kind;
        EXPECT_EQ(TextOf(m_dlg, 215), c.caption) << c.kind;
    }
    // Disabled view: the button stays shown but disabled.
    view.EnableWindow(false);
    // The last row left the button shown and enabled. Disabling the view takes effect at once,
    // with no new status needed.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(m_dlg, 215)));
}

TEST_F(StatusMessage, ModesPlaceTheMessageAndTheDocumentName) {
    // SetUp left the view in mode 1, so this is the place to compare with after the round trip
    // through mode 2.
    const RECT mode1 = Place(212);
    // An unknown mode is refused.
    EXPECT_FALSE(view.SetMode(7));
    ASSERT_TRUE(view.SetMode(2));
    EXPECT_EQ(Place(212).top, Place(210).top) << "mode 2 raises the message to the status picture";
    // Only the top edge moves and the bottom stays, so the message grows taller in mode 2, where
    // the document name 307 is hidden.
    EXPECT_EQ(Place(212).bottom, mode1.bottom);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(m_dlg, 307)));
    ASSERT_TRUE(view.SetMode(1));
    EXPECT_EQ(Place(212).top, mode1.top);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(m_dlg, 307)));
    // The document name of the job; job id 0 empties it.
    CStatusReply reply;
    auto status = Status(&reply, 1);
    CProgressInfo progress;
    PROGRESS_JOB_INFO record{};
    record.dwJobId = 5;
    record.dwParam = 1;
    wcscpy(record.szDocument, L"Dunes.jpg");
    progress.SetProgressData(record);
    view.SetViewStatus(status.get(), &progress);
    EXPECT_EQ(TextOf(m_dlg, 307), L"Dunes.jpg");
    // Only the id changes while szDocument still holds "Dunes.jpg", so the empty text comes from
    // job id 0 and not from an empty name.
    record.dwJobId = 0;
    progress.SetProgressData(record);
    view.SetViewStatus(status.get(), &progress);
    EXPECT_EQ(TextOf(m_dlg, 307), L"");
}

}  // namespace
