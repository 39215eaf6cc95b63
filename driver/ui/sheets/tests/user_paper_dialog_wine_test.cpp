// The user-defined paper dialog opened directly (the sheets' paper-size list that opens it is
// not built), driven as a person uses it: the roll widths of the driver-information file, the
// length typed, a paper saved, a standard name refused, the full list, deleting the only paper,
// OK with the chosen paper and Cancel.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/ui/engine/tests/EngineFixture.h"
#include "driver/ui/sheets/CQYRes.h"
#include "driver/ui/sheets/SheetState.h"
#include "driver/ui/sheets/UserPaperDialog.h"
#include "driver/ui/sheets/tests/SheetTestSupport.h"
#include "tests/uidriver/SheetDriver.h"

namespace kv::driverui {
namespace {

// Runs the dialog over a sheet state whose data comes from the in-memory engine. Changes to the
// driver-information file must be made before the data is created, as SetUp does.
class UserPaperDialog : public ::testing::Test {
protected:
    void SetUp() override {
        // The roll widths in 1/360 inch: 17 in, 36 in (the source's largest), a value that shows
        // as 36.00 again, one a hundredth of an inch above the largest, and a word.
        auto& info = world_.model.files[modeldata::test::kDriverFolder + u"TAV470.INI"];
        // The leading line break ends the file's last line, so the section header starts on its
        // own. In hundredths of an inch the numbers become 1700, 3600, 3600 again (12961 * 100 /
        // 360 = 3600.3) and 3601, which is just over the largest width; "wide" is no number.
        const std::string section = "\r\n[ZULPaperInfo]\r\nUserDefineWidth=6120,12960,12961,12964,wide\r\n";
        info.insert(info.end(), section.begin(), section.end());
        // The data and the resource set are handed to the state as raw pointers; TearDown gives
        // them up through Destroy, so the tests must not delete them.
        state_.settings = world_.Make().release();
        state_.resources = new CQYRes(test::DriverModules(), L"KV470", L"KV470");
        state_.permission = 1;
        DriverDevMode& d = *state_.settings->GetDevModeBlock();
        // 256 is DMPAPER_USER, the user-defined size. The size below is in hundredths of an inch:
        // 17.00 by 22.00.
        d.dmPaperSize = 256;
        d.wUserPaperUnit = 2;
        d.dwUserPaperWidth = 1700;
        d.dwUserPaperHeight = 2200;
    }
    void TearDown() override { state_.Destroy(); }
    CData& Data() { return *state_.settings; }
    // The count starts at 0 and the call's result is not looked at, so a failed query reads as no
    // saved papers.
    int Saved() {
        std::uint32_t n = 0;
        Data().GetUserPaperCount(&n);
        return static_cast<int>(n);
    }
    // Opens the modal dialog and lets drive operate it. Each drive here ends by clicking OK or
    // Cancel, and the return value is the dialog's result: a list position for OK, -1 for Cancel.
    template <typename Drive>
    INT_PTR Run(Drive drive) {
        return test::RunModalDialog(state_, CDlgUser::kTemplate, UserPaperDialogProc, drive);
    }
    static bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != 0; }
    // Combo boxes and list boxes have different messages for the same question, so the caller has
    // to say which kind the control is.
    static std::vector<std::wstring> Items(HWND dialog, int id, bool combo) {
        std::vector<std::wstring> items;
        HWND control = GetDlgItem(dialog, id);
        const LRESULT n = SendMessageW(control, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            wchar_t text[80] = {};
            SendMessageW(control, combo ? CB_GETLBTEXT : LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
            items.push_back(text);
        }
        return items;
    }
    static void Type(HWND dialog, int id, const std::wstring& text) { SetDlgItemTextW(dialog, id, text.c_str()); }
    // Clicks a button that opens a message box, then answers the box. Its text is read before the
    // answer, as the box is gone afterwards. The ASSERT leaves only this helper, so callers wrap
    // it in ASSERT_NO_FATAL_FAILURE to stop as well.
    static void Answer(HWND dialog, uidriver::UiThread& ui, int button, int answer, std::wstring* text = nullptr) {
        uidriver::ClickDialogButton(dialog, button);
        HWND box = ui.WaitForOtherDialog();
        ASSERT_NE(box, nullptr);
        if (text) *text = uidriver::WindowText(box);
        uidriver::AnswerDialog(box, answer, dialog);
    }
    test::EngineWorld world_;
    CSheetState state_;
};

TEST_F(UserPaperDialog, WidthsLengthSaveAndOk) {
    const INT_PTR result = Run([&](HWND dialog, uidriver::UiThread&) {
        EXPECT_EQ(Items(dialog, CDlgUser::kWidthList, true), (std::vector<std::wstring>{L"17.00", L"36.00"}))
            << "the largest width kept, the one above dropped, a repeated text once";
        EXPECT_EQ(Items(dialog, CDlgUser::kList, false), (std::vector<std::wstring>{L"User Defined"}));
        EXPECT_FALSE(Enabled(dialog, CDlgUser::kOk)) << "a new size is saved under a name first";
        // Setting the text raises the edit control's change notification as typing does, so the
        // second separator is already gone when the text is read back.
        Type(dialog, CDlgUser::kLength, L"12.3.4");
        EXPECT_EQ(uidriver::ControlText(dialog, CDlgUser::kLength), L"12.34");
        // The focus does not really move in this test, so the notification for leaving the box is
        // sent by hand.
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(CDlgUser::kLength, EN_KILLFOCUS), 0);
        HWND widths = GetDlgItem(dialog, CDlgUser::kWidthList);
        // CB_SETCURSEL changes the selection without notifying the parent. The CBN_SELCHANGE that
        // a person's choice would cause must follow, or the dialog would not learn of the new
        // width.
        SendMessageW(widths, CB_SETCURSEL, 1, 0);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(CDlgUser::kWidthList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(widths));
        Type(dialog, CDlgUser::kName, L"User Defined");
        EXPECT_FALSE(Enabled(dialog, CDlgUser::kSave)) << "the name of a standard paper size";
        // An edit control's text limit does not apply to text set by a program, so the cut from 40
        // to 31 characters must come from the dialog itself.
        Type(dialog, CDlgUser::kName, std::wstring(40, L'n'));
        EXPECT_EQ(uidriver::ControlText(dialog, CDlgUser::kName), std::wstring(31, L'n'));
        Type(dialog, CDlgUser::kName, L"Banner 24");
        EXPECT_TRUE(Enabled(dialog, CDlgUser::kSave));
        EXPECT_TRUE(uidriver::CaptureScreen(dialog, L"user_paper_5540"));
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(CDlgUser::kSave, BN_CLICKED), 0);
        ASSERT_EQ(Saved(), 1);
        std::int32_t size[2] = {}, unit = 0;
        Data().GetUserPaperExtentRaw(0, size, sizeof size);
        Data().GetUserPaperUnit(0, &unit);
        // The second width, 36.00, and the typed length, 12.34, are stored in hundredths of an
        // inch; unit 2 marks them as inches.
        EXPECT_EQ(size[0], 3600);
        EXPECT_EQ(size[1], 1234);
        EXPECT_EQ(unit, 2);
        EXPECT_EQ(Items(dialog, CDlgUser::kList, false), (std::vector<std::wstring>{L"User Defined", L"Banner 24"}));
        EXPECT_TRUE(Enabled(dialog, CDlgUser::kOk));
        EXPECT_TRUE(Enabled(dialog, CDlgUser::kDelete));
        uidriver::ClickDialogButton(dialog, CDlgUser::kOk);
    });
    // Position 0 is the "User Defined" entry, so the first saved paper is at 1.
    EXPECT_EQ(result, 1) << "OK ends with the saved paper's list position";
}

TEST_F(UserPaperDialog, AFullListDeletingAndCancel) {
    std::uint32_t maximum = 0;
    ASSERT_TRUE(Data().GetMaxUserPapers(&maximum));
    const std::uint32_t roll = 1u;  // the roll source's bit
    for (std::uint32_t i = 0; i < maximum; ++i) {
        modeldata::UserPaperRequest paper;
        // Each paper gets its own name, starting with "Roll A", which is the one left for the
        // deletion below.
        paper.name = u"Roll " + std::u16string(1, static_cast<char16_t>(u'A' + i));
        paper.unit = 2;
        paper.width = 1700;
        paper.height = 3000;
        ASSERT_EQ(Data().AddUserPaper(paper, 0, true, roll), 1);
    }
    INT_PTR result = Run([&](HWND dialog, uidriver::UiThread& ui) {
        // A name not yet in use, so the full list is the one reason left for refusing it.
        Type(dialog, CDlgUser::kName, L"One more");
        std::wstring text;
        ASSERT_NO_FATAL_FAILURE(Answer(dialog, ui, CDlgUser::kSave, IDOK, &text));
        EXPECT_EQ(text, L"The maximum number of settings is " + std::to_wstring(maximum) + L".");
        EXPECT_EQ(Saved(), static_cast<int>(maximum));
        uidriver::ClickDialogButton(dialog, CDlgUser::kCancel);
    });
    // Cancel is told apart from any list position by -1, as 0 is already the "User Defined" entry.
    EXPECT_EQ(result, -1);
    EXPECT_EQ(Data().GetPaperSize(), 256) << "Cancel leaves the user-defined size chosen";
    // Down to one paper, then deleting it.
    while (Saved() > 1) {
        std::int32_t code = 0;
        // Papers are deleted by code, not by index, so the code of the last one is looked up
        // first. Taking them from the end leaves index 0, "Roll A".
        ASSERT_TRUE(Data().GetUserPaperCode(static_cast<std::uint16_t>(Saved() - 1), &code));
        ASSERT_EQ(Data().DeleteUserPaper(code), 1);
    }
    result = Run([&](HWND dialog, uidriver::UiThread& ui) {
        HWND list = GetDlgItem(dialog, CDlgUser::kList);
        // LB_SETCURSEL does not notify the parent either, so LBN_SELCHANGE is sent after it.
        // Position 1 is the remaining paper.
        SendMessageW(list, LB_SETCURSEL, 1, 0);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(CDlgUser::kList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        EXPECT_EQ(uidriver::ControlText(dialog, CDlgUser::kName), L"Roll A");
        // The stored height 3000 in hundredths of an inch.
        EXPECT_EQ(uidriver::ControlText(dialog, CDlgUser::kLength), L"30.00");
        ASSERT_TRUE(Enabled(dialog, CDlgUser::kDelete));
        std::wstring text;
        ASSERT_NO_FATAL_FAILURE(Answer(dialog, ui, CDlgUser::kDelete, IDOK, &text));
        EXPECT_EQ(text, L"Do you really want to delete this setting?");
        EXPECT_EQ(Saved(), 0);
        // With the last paper gone the dialog falls back to the "User Defined" entry. That one can
        // be neither deleted nor accepted with OK, so both buttons go grey.
        EXPECT_EQ(uidriver::ControlText(dialog, CDlgUser::kName), L"User Defined");
        EXPECT_FALSE(Enabled(dialog, CDlgUser::kDelete));
        EXPECT_FALSE(Enabled(dialog, CDlgUser::kOk));
        uidriver::ClickDialogButton(dialog, CDlgUser::kCancel);
    });
    EXPECT_EQ(result, -1);
}

TEST_F(UserPaperDialog, ASavedPaperTheSourceCannotTakeIsRefused) {
    modeldata::UserPaperRequest paper;
    paper.name = u"Sheet only";
    paper.unit = 2;
    paper.width = 1700;
    paper.height = 2200;
    // Both papers are equal in size, so the availability bits set below are what makes one
    // acceptable and the other not.
    ASSERT_EQ(Data().AddUserPaper(paper, 0, true, 0), 1);
    paper.name = u"Roll fit";
    ASSERT_EQ(Data().AddUserPaper(paper, 0, true, 0), 1);
    Data().StoreSourceIndex(2);  // the sheet feed, no roll: no roll mode
    const std::uint32_t sheet = 1u << 4, rollBit = 1u << 0;
    // Bit 4 is the sheet feed and bit 0 the roll. With the sheet feed as the source, the first
    // paper fits and the second does not.
    ASSERT_TRUE(Data().SetUserPaperAvailability(0, &sheet));    // the sheet feed's bit only
    ASSERT_TRUE(Data().SetUserPaperAvailability(1, &rollBit));  // the borderless roll's
    Run([&](HWND dialog, uidriver::UiThread&) {
        EXPECT_EQ(IsDlgButtonChecked(dialog, CDlgUser::kRollBox), BST_UNCHECKED) << "the sheet feed is no roll";
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, CDlgUser::kRollNote)));
        HWND list = GetDlgItem(dialog, CDlgUser::kList);
        SendMessageW(list, LB_SETCURSEL, 1, 0);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(CDlgUser::kList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1) << "a paper for the sheet feed is taken";
        // The list box has already moved to position 2 when the dialog hears of it, so a refusal
        // must actively set the selection back. The name is checked too: the boxes must still show
        // the accepted paper.
        SendMessageW(list, LB_SETCURSEL, 2, 0);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(CDlgUser::kList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1) << "refused: back to the last accepted entry";
        EXPECT_EQ(uidriver::ControlText(dialog, CDlgUser::kName), L"Sheet only");
        EXPECT_TRUE(uidriver::CaptureScreen(dialog, L"user_paper_5540_grayed"));
        uidriver::ClickDialogButton(dialog, CDlgUser::kCancel);
    });
}

}  // namespace
}  // namespace kv::driverui
