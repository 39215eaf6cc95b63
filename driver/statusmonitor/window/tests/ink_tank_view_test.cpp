// The ink-tank view on the status window's template of our UI resource module, over the KV470's
// table module (six meters 390-395, code labels 359-364): levels from the reply, the reply's
// condition codes, warning and error marks, gray-out for no status or a wrong ink count, the
// cartridge-code reply, the two selectable inks and the non-genuine notice of the detail form.
#include "driver/statusmonitor/window/InkTankView.h"

#include "driver/statusmonitor/window/tests/views_fixture.h"

namespace {
using viewtest::Views;

// The ids run consecutively in slot order, so an id minus 390 gives the zero-based slot: 393 is
// slot 3.
constexpr int kMeters[] = {390, 391, 392, 393, 394, 395};

// The levels fill Ink from slot 0 upward, and InkCount is 6 whatever the length of the list. A
// caller therefore passes six values, one for each slot.
CStatusReply SixInks(std::initializer_list<uint8_t> levels) {
    CStatusReply reply;
    reply.InkCount = 6;
    int i = 0;
    for (uint8_t v : levels) reply.Ink[i++] = v;
    return reply;
}

// GoogleTest builds a new fixture object for each test, so every test starts with its own view and
// no status sent to it yet.
class InkTank : public Views {
protected:
    // A failed ASSERT in this helper returns only from the helper, not from the test. That is why
    // callers wrap it in ASSERT_NO_FATAL_FAILURE, which stops them from going on with a view that
    // was never initialized.
    void Open(int32_t mode) {
        ASSERT_NE(MakeWindow(), nullptr);
        // The mode goes in before Initialize and ShowWindow, so both already run with the form the
        // test asked for.
        view.m_nMode = mode;
        ASSERT_TRUE(view.Initialize(m_dlg, s_ui, 0));
        view.ShowWindow(true);
        view.EnableWindow(true);
        LayOutAlone(view);
    }
    CInkTankView view;
};

TEST_F(InkTank, LevelsFromTheReplyAndTheConditionCodes) {
    ASSERT_NO_FATAL_FAILURE(Open(1));
    ASSERT_EQ(view.InkCount(), 6);
    for (int id : kMeters) {
        EXPECT_EQ(Meter(m_dlg, id).ownBackground, 1) << id;
        EXPECT_EQ(Meter(m_dlg, id).background, 0xFFFFFFu) << id;
    }
    // 0xFE (replace) and 0xFB (unknown) send no level: the meters keep what they had; the
    // record carries 100 and 0 for the error commands that follow; 150 shows as 100.
    CStatusReply reply = SixInks({80, 50, 0xFE, 20, 150, 0xFB});
    auto status = Status(&reply);
    view.SetViewStatus(status.get(), nullptr);
    EXPECT_EQ(view.HasData(), 1);
    // The record counts from 1, so meter 394 is checked at value[5]. Slot 2 shows why the two
    // columns differ: its meter was never sent a level and still shows 0, while the record holds
    // 100.
    const struct { int meter; int32_t shown; int32_t record; } cases[] = {
        {390, 80, 80}, {391, 50, 50}, {392, 0, 100}, {393, 20, 20}, {394, 100, 100}, {395, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(Meter(m_dlg, c.meter).ShownLevel(), c.shown) << c.meter;
        EXPECT_EQ(view.Record().value[c.meter - 390 + 1], c.record) << c.meter;
    }
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(m_dlg, 311)));
    ShowWindow(m_dlg, SW_SHOWNOACTIVATE);
    ExpectShownApart(12);  // six meters and their names
    EXPECT_TRUE(stmtest::CaptureScreen(m_dlg, L"stm_ink_tank_levels"));
    // The same reply reporting slot 2 to be replaced: the error command shows the record's 100
    // with both marks.
    reply.InkStateBits = 1ull << (4 * 2 + 1);
    // Each slot owns four bits, so the bit set for slot 2 is bit 9. Ink[2] is still 0xFE here, so
    // the 100 expected below can't come from the reply's level.
    auto replaced = Status(&reply);
    view.SetViewStatus(replaced.get(), nullptr);
    EXPECT_EQ(Meter(m_dlg, 392).command, 32);
    EXPECT_EQ(Meter(m_dlg, 392).ShownLevel(), 100);
    EXPECT_EQ(Meter(m_dlg, 392).markValueA, 1);
    EXPECT_EQ(Meter(m_dlg, 392).markValueB, 1);
    EXPECT_EQ(Meter(m_dlg, 390).command, 29) << "the other meters only take their level";
}

TEST_F(InkTank, WarningAndErrorRowsSendTheirCommands) {
    ASSERT_NO_FATAL_FAILURE(Open(1));
    CStatusReply reply = SixInks({10, 60, 60, 0, 60, 60});
    // Warnings and ink states are separate words with the same four-bit spacing: slot 0 uses bit 0
    // here, and slot 3 uses bit 12 in the next line. Slot 1 has neither bit and gets the plain
    // level command 29.
    reply.WarningBits = 1ull << (4 * 0);    // ink low of slot 0
    reply.InkStateBits = 1ull << (4 * 3);   // slot 3 empty
    auto status = Status(&reply);
    view.SetViewStatus(status.get(), nullptr);
    EXPECT_EQ(Meter(m_dlg, 390).command, 30);
    EXPECT_EQ(Meter(m_dlg, 390).labelFlag, 0) << "the warning row's mark value A";
    EXPECT_EQ(Meter(m_dlg, 393).command, 31);
    EXPECT_EQ(Meter(m_dlg, 391).command, 29);
    ShowWindow(m_dlg, SW_SHOWNOACTIVATE);
    ExpectShownApart(12);
    EXPECT_TRUE(stmtest::CaptureScreen(m_dlg, L"stm_ink_tank_low_and_out"));
}

TEST_F(InkTank, NoStatusOrAnotherInkCountGraysEveryMeter) {
    ASSERT_NO_FATAL_FAILURE(Open(1));
    CStatusReply good = SixInks({50, 50, 50, 50, 50, 50});
    auto first = Status(&good);
    view.SetViewStatus(first.get(), nullptr);
    const int32_t grayOut = CPrnInkInfo::GetTables()->inkGrayOut;
    auto invalid = Status(nullptr, 16);
    // Only the count differs from the good reply. All six levels stay valid, so the graying must
    // come from the count.
    CStatusReply four = good;
    four.InkCount = 4;
    auto wrongCount = Status(&four);
    for (CPrinterStatus* status : {invalid.get(), wrongCount.get()}) {
        // The good status goes in again before each bad one. Otherwise the second pass would start
        // with meters already grayed by the first and prove nothing.
        view.SetViewStatus(first.get(), nullptr);
        ASSERT_TRUE(IsWindowEnabled(GetDlgItem(m_dlg, 311)));
        view.SetViewStatus(status, nullptr);
        EXPECT_EQ(view.HasData(), 0);
        for (int id : kMeters) EXPECT_EQ(Meter(m_dlg, id).command, grayOut) << id;
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(m_dlg, 311)));
        // While there is no data, enabling the view enables no ink button.
        view.EnableWindow(true);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(m_dlg, 311)));
    }
    ShowWindow(m_dlg, SW_SHOWNOACTIVATE);
    ExpectShownApart(12);
    EXPECT_TRUE(stmtest::CaptureScreen(m_dlg, L"stm_ink_tank_grayed"));
}

TEST_F(InkTank, CartridgeCodeReplyFillsTheCodeLabels) {
    ASSERT_NO_FATAL_FAILURE(Open(1));
    EXPECT_FALSE(TextOf(m_dlg, 2700).empty()) << "the ink names of the default cartridges";
    EXPECT_EQ(TextOf(m_dlg, 2700).find(L"\r\n"), std::wstring::npos);
    // The codes follow the semicolon, separated by commas, in label order. NAVL leaves the second
    // label empty, and the blanks after KV47C are dropped.
    view.ChangeDispTcode(L"ia:00;KV47Y,NAVL,KV47C  ,KV47LM,KV47BK,KV47M;");
    const struct { int id; const wchar_t* text; } labels[] = {
        {359, L"KV47Y"}, {360, L""}, {361, L"KV47C"}, {362, L"KV47LM"}, {363, L"KV47BK"}, {364, L"KV47M"}};
    for (const auto& l : labels) EXPECT_EQ(TextOf(m_dlg, l.id), l.text) << l.id;
    // The labels still hold the codes from the previous call, so this checks that old text is
    // cleared.
    view.ChangeDispTcode(L"");  // no reply: every label emptied
    for (const auto& l : labels) EXPECT_EQ(TextOf(m_dlg, l.id), L"") << l.id;
}

TEST_F(InkTank, ChangingTheSelectedInkGraysTheOtherAtOnce) {
    ASSERT_NO_FATAL_FAILURE(Open(1));
    ASSERT_EQ(view.m_bTwoSelectable, 1) << "the KV470's compile switch 8";
    // These indexes count from 0, so the pair is meters 390 and 391.
    view.m_nSelFirst = 0;  // inks 1 and 2 share a slot
    view.m_nSelSecond = 1;
    CStatusReply reply = SixInks({70, 40, 50, 50, 50, 50});
    // Code27 tells which ink of the pair is in use: 'Q' keeps the first active and grays the
    // second, '1' does the reverse.
    reply.Code27 = 'Q';
    auto photo = Status(&reply);
    view.SetViewStatus(photo.get(), nullptr);
    EXPECT_EQ(Meter(m_dlg, 390).command, 29);
    EXPECT_EQ(Meter(m_dlg, 391).command, kQyInkGrayOut);
    reply.Code27 = '1';
    auto matte = Status(&reply);
    view.SetViewStatus(matte.get(), nullptr);
    EXPECT_EQ(Meter(m_dlg, 390).command, kQyInkGrayOut);
    EXPECT_EQ(Meter(m_dlg, 390).alternateBlack, 1);
    EXPECT_EQ(Meter(m_dlg, 390).values[1], 70) << "the grayed ink keeps its level";
    EXPECT_EQ(Meter(m_dlg, 391).command, 29);
    EXPECT_EQ(Meter(m_dlg, 391).ShownLevel(), 40);
}

TEST_F(InkTank, DetailFormShowsTheNonGenuineNotice) {
    ASSERT_NO_FATAL_FAILURE(Open(2));
    int32_t w = 0, compact = 0, full = 0;
    // GetSize answers for the mode set at the time of the call, so the mode is switched to 1 for
    // the full height and then back to 2.
    view.GetSize(w, compact);
    view.m_nMode = 1;
    view.GetSize(w, full);
    view.m_nMode = 2;
    EXPECT_LT(compact, full) << "the detail form ends at marker 30603";
    view.ShowWindow(true);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(m_dlg, 311)));
    CStatusReply reply = SixInks({50, 50, 50, 50, 50, 50});
    // Bits 16 to 21 are set, one for each of the six inks.
    reply.CartridgeFlags = 0x003F0000;  // every cartridge of another maker
    auto other = Status(&reply);
    ASSERT_EQ(other->HasNonGenuineInk(), 1);
    view.SetViewStatus(other.get(), nullptr);
    CStmString notice;
    // The expected text comes from the same resource module as the view's, so the test doesn't
    // depend on the wording. The IsEmpty check below keeps two empty strings from passing as a
    // match.
    notice.LoadString(30695, s_ui);
    EXPECT_EQ(TextOf(m_dlg, 30601), notice.c_str());
    EXPECT_FALSE(notice.IsEmpty());
    EXPECT_EQ(view.m_bDetailCsicGrp, 1);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(m_dlg, 30600)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(m_dlg, 30602)));
    ShowWindow(m_dlg, SW_SHOWNOACTIVATE);
    ExpectShownApart(12);
    EXPECT_TRUE(stmtest::CaptureScreen(m_dlg, L"stm_ink_tank_non_genuine"));
    // Clearing the flags on the same view checks that the notice is taken away again, not just
    // left unset.
    reply.CartridgeFlags = 0;
    auto genuine = Status(&reply);
    view.SetViewStatus(genuine.get(), nullptr);
    EXPECT_EQ(TextOf(m_dlg, 30601), L"");
    EXPECT_EQ(view.m_bDetailCsicGrp, 0);
}

TEST_F(InkTank, ProfileCanHideTheCartridgeInformationButton) {
    // The key must be in the profile before Open, since the view takes the setting while it is
    // being set up.
    ASSERT_TRUE(WritePrivateProfileStringW(L"KV470", L"CsicInfoDlg", L"0", s_printer->profile.c_str()));
    ASSERT_NO_FATAL_FAILURE(Open(2));
    // A null value deletes the key, so later tests using this profile don't inherit it. The view
    // keeps the 0 it has already read, as the next check shows.
    WritePrivateProfileStringW(L"KV470", L"CsicInfoDlg", nullptr, s_printer->profile.c_str());
    EXPECT_EQ(view.m_bCartInfoAllowed, 0);
    // The order 2, 1, 2 covers the change out of the detail form and back into it.
    for (int32_t mode : {2, 1, 2}) {
        view.m_nMode = mode;
        view.ShowWindow(true);
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(m_dlg, 30600))) << mode;
    }
}

}  // namespace
