// The favourite-settings dialog opened directly (no control of the sheets opens it), driven as a
// person uses it: typing names, saving, the overwrite question, the item list against the
// current settings, selecting two favourites and deleting them, and Cancel of the delete
// question putting the settings back.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "driver/ui/engine/tests/EngineFixture.h"
#include "driver/ui/sheets/CQYRes.h"
#include "driver/ui/sheets/FavoriteDialog.h"
#include "driver/ui/sheets/SheetState.h"
#include "driver/ui/sheets/tests/SheetTestSupport.h"
#include "tests/uidriver/SheetDriver.h"

namespace kv::driverui {
namespace {

// Works the dialog purely by window messages while the test reads the settings object the dialog
// is editing. SetUp puts settings and resources into state_, Run shows the modal dialog over that
// state and hands its window to a callback, and the small helpers type, save and read the two
// lists from there. Checks inside the callback see what the open dialog has done so far; checks
// after Run see what closing it left behind. Each callback finishes by clicking Close, which lets
// Run return.
class FavoriteDialog : public ::testing::Test {
protected:
    void SetUp() override {
        // release() gives up the unique pointer, so from here on state_ holds the settings. The
        // fixture deletes neither this object nor the resources itself; TearDown leaves both to
        // state_.Destroy().
        state_.settings = world_.Make().release();
        state_.resources = new CQYRes(test::DriverModules(), L"KV470", L"KV470");
        state_.permission = 1;
    }
    void TearDown() override { state_.Destroy(); }
    CData& Data() { return *state_.settings; }
    // Asks the settings rather than the list box, so a test can compare what is stored with what
    // the dialog shows.
    int Count() {
        std::uint32_t n = 0;
        Data().GetFavoriteCount(&n);
        return static_cast<int>(n);
    }
    // Runs the dialog; `drive` gets the dialog and its thread (for the messages it shows).
    template <typename Drive>
    INT_PTR Run(Drive drive) {
        return test::RunModalDialog(state_, CDlgSave::kTemplate, FavoriteDialogProc, drive);
    }
    // Replaces the whole text in one step instead of key by key. The tests read button states and
    // texts straight afterwards, so they rely on the dialog reacting to the change before this
    // returns.
    static void Type(HWND dialog, int id, const std::wstring& text) { SetDlgItemTextW(dialog, id, text.c_str()); }
    static bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != 0; }
    static std::vector<std::wstring> ListNames(HWND dialog) {
        std::vector<std::wstring> names;
        HWND list = GetDlgItem(dialog, CDlgSave::kList);
        for (LRESULT i = 0; i < SendMessageW(list, LB_GETCOUNT, 0, 0); ++i) {
            // LB_GETTEXT takes no buffer size, so the array must hold the longest entry and its
            // terminator; names typed in the dialog are cut to 31 characters.
            wchar_t name[300] = {};
            SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(name));
            names.push_back(name);
        }
        return names;
    }
    static std::wstring Cell(HWND dialog, int row, int column) {
        wchar_t text[300] = {};
        LVITEMW item{};
        // The message takes the row from wParam but the column from iSubItem. Column 0 is the
        // label, 1 the current settings and 2 the selected favourite.
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = 300;
        SendDlgItemMessageW(dialog, CDlgSave::kItems, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
        return text;
    }
    // Compares the whole label, leading space included: headings such as "<Main>" have none, while
    // entries such as " Copies" do. The result is the first match, or -1, which callers check
    // before they use it as a row.
    static int FindRow(HWND dialog, const std::wstring& label) {
        const int rows = static_cast<int>(SendDlgItemMessageW(dialog, CDlgSave::kItems, LVM_GETITEMCOUNT, 0, 0));
        for (int r = 0; r < rows; ++r)
            if (Cell(dialog, r, 0) == label) return r;
        return -1;
    }
    // Saves under `name` with `comment`; answers a question that comes with `answer`.
    static void Save(HWND dialog, uidriver::UiThread& ui, const std::wstring& name, const std::wstring& comment, int answer = 0) {
        // The name goes in first because typing an existing name loads that favourite's comment,
        // which would replace a comment typed before it.
        Type(dialog, CDlgSave::kName, name);
        Type(dialog, CDlgSave::kComment, comment);
        if (!answer) {
            // A sent command returns when its handler is done, so the caller can check the stored
            // favourite at once. That suits a save that asks nothing.
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(CDlgSave::kSave, BN_CLICKED), 0);
            return;
        }
        // With a question to answer, a sent command would come back only after the question had
        // closed, and this thread could never answer it. The button is clicked through the driver
        // instead, and the box is awaited next.
        uidriver::ClickDialogButton(dialog, CDlgSave::kSave);
        HWND box = ui.WaitForOtherDialog();
        // A failed ASSERT leaves just this helper, not the test. Callers therefore wrap Save in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_NE(box, nullptr) << "a question before saving";
        uidriver::AnswerDialog(box, answer, dialog);
    }
    test::EngineWorld world_;
    CSheetState state_;
};

TEST_F(FavoriteDialog, NamesAreCheckedAsTheyAreTyped) {
    Run([&](HWND dialog, uidriver::UiThread&) {
        EXPECT_FALSE(Enabled(dialog, CDlgSave::kSave)) << "nothing typed";
        struct Case { std::wstring typed; bool save; std::wstring shown; };
        // Blank names and the reserved "Current Settings" keep Save disabled, and 40 characters
        // are cut to 31. The empty name comes last, after names that enabled Save, so it also
        // shows the button being disabled again.
        const Case cases[] = {
            {L"   \t", false, L"   \t"},
            {L"Current Settings", false, L"Current Settings"},
            {L"Proof", true, L"Proof"},
            {std::wstring(40, L'x'), true, std::wstring(31, L'x')},
            {L"", false, L""},
        };
        for (const Case& c : cases) {
            Type(dialog, CDlgSave::kName, c.typed);
            EXPECT_EQ(Enabled(dialog, CDlgSave::kSave), c.save) << "\"" << std::string(c.typed.begin(), c.typed.end()) << "\"";
            EXPECT_EQ(uidriver::ControlText(dialog, CDlgSave::kName), c.shown);
        }
        // The caret stands after the 31st character of a name cut to 31.
        Type(dialog, CDlgSave::kName, std::wstring(40, L'y'));
        // Equal start and end mean a bare caret with nothing selected, so further typing would not
        // replace the name.
        DWORD start = 0, end = 0;
        SendDlgItemMessageW(dialog, CDlgSave::kName, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, 31u);
        EXPECT_EQ(end, 31u);
        uidriver::ClickDialogButton(dialog, CDlgSave::kClose);
    });
    EXPECT_EQ(Count(), 0) << "typing stores nothing";
}

TEST_F(FavoriteDialog, SaveOverwriteCompareAndDelete) {
    // Three copies is the value at the dialog's opening. The test later sets 5 and expects 3 again
    // after the cancelled delete, so this has to be set before Run.
    Data().GetDevModeBlock()->dmCopies = 3;
    const INT_PTR result = Run([&](HWND dialog, uidriver::UiThread& ui) {
        ASSERT_NO_FATAL_FAILURE(Save(dialog, ui, L"Proof", L"first pass"));
        ASSERT_EQ(Count(), 1);
        EXPECT_EQ(Data().GetFavoriteStateField(), 2) << "the settings now come from the favourite";
        std::uint32_t code = 0;
        ASSERT_TRUE(Data().GetFavoriteCode(0, &code));
        EXPECT_EQ(Data().GetFavoriteId(), code);
        EXPECT_EQ(ListNames(dialog), (std::vector<std::wstring>{L"Proof"}));
        EXPECT_TRUE(Enabled(dialog, CDlgSave::kDelete)) << "the saved entry is selected";
        // The item list: a heading with empty values, the copies of both.
        const int heading = FindRow(dialog, L"<Main>");
        ASSERT_GE(heading, 0);
        EXPECT_EQ(Cell(dialog, heading, 1), L"");
        const int copies = FindRow(dialog, L" Copies");
        ASSERT_GE(copies, 0);
        EXPECT_EQ(Cell(dialog, copies, 1), L"3");
        EXPECT_EQ(Cell(dialog, copies, 2), L"3");

        // A second favourite, newest at the bottom.
        Data().GetDevModeBlock()->dmCopies = 5;
        ASSERT_NO_FATAL_FAILURE(Save(dialog, ui, L"Poster", L""));
        // By alphabet "Poster" would come before "Proof", so this order shows the list follows the
        // order of saving.
        EXPECT_EQ(ListNames(dialog), (std::vector<std::wstring>{L"Proof", L"Poster"}));
        // Typing an existing name selects it alone, shows its comment and enables Delete.
        Type(dialog, CDlgSave::kName, L"Proof");
        HWND list = GetDlgItem(dialog, CDlgSave::kList);
        EXPECT_EQ(SendMessageW(list, LB_GETSELCOUNT, 0, 0), 1);
        EXPECT_EQ(SendMessageW(list, LB_GETSEL, 0, 0), TRUE);
        EXPECT_EQ(uidriver::ControlText(dialog, CDlgSave::kComment), L"first pass");
        EXPECT_TRUE(Enabled(dialog, CDlgSave::kDelete));
        // Column 1 follows the current settings, now 5 copies, while column 2 shows the 3 stored
        // in "Proof".
        EXPECT_EQ(Cell(dialog, FindRow(dialog, L" Copies"), 1), L"5");
        EXPECT_EQ(Cell(dialog, FindRow(dialog, L" Copies"), 2), L"3");
        EXPECT_TRUE(uidriver::CaptureScreen(dialog, L"favorites_5400"));
        // Saving under it asks first; Cancel keeps the stored copies.
        ASSERT_NO_FATAL_FAILURE(Save(dialog, ui, L"Proof", L"second pass", IDCANCEL));
        // The comment is read back from the settings because Save has just typed the new one into
        // the dialog's own field. The size 257 leaves room for 256 characters and the terminator.
        char16_t comment[257] = {};
        Data().GetFavoriteName(static_cast<std::uint16_t>(Data().FindFavoriteByName(u"Proof")), comment, 257);
        EXPECT_EQ(std::u16string(comment), u"first pass");
        ASSERT_NO_FATAL_FAILURE(Save(dialog, ui, L"Proof", L"second pass", IDOK));
        EXPECT_EQ(Count(), 2) << "overwritten in its place";
        EXPECT_EQ(ListNames(dialog), (std::vector<std::wstring>{L"Proof", L"Poster"}));
        Data().GetFavoriteName(static_cast<std::uint16_t>(Data().FindFavoriteByName(u"Proof")), comment, 257);
        EXPECT_EQ(std::u16string(comment), u"second pass");

        // Both selected: the name is cleared, the third column shows "-", Delete removes both.
        SendMessageW(list, LB_SETSEL, TRUE, -1);
        // LB_SETSEL from a program sends the parent no LBN_SELCHANGE, so the notification is sent
        // by hand; without it the dialog would not learn of the new selection.
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(CDlgSave::kList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        EXPECT_EQ(uidriver::ControlText(dialog, CDlgSave::kName), L"");
        EXPECT_TRUE(Enabled(dialog, CDlgSave::kDelete));
        EXPECT_EQ(Cell(dialog, FindRow(dialog, L" Copies"), 2), L"-");
        // Cancel of the delete question keeps them and puts the settings back as they were.
        uidriver::ClickDialogButton(dialog, CDlgSave::kDelete);
        HWND box = ui.WaitForOtherDialog();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(uidriver::WindowText(box), L"Do you really want to delete this setting?");
        uidriver::AnswerDialog(box, IDCANCEL, dialog);
        EXPECT_EQ(Count(), 2);
        EXPECT_EQ(Data().GetDevModeBlock()->dmCopies, 3) << "the settings of the dialog's opening";
        // The second round selects both entries afresh, so it does not depend on what the
        // cancelled delete did to the selection.
        SendMessageW(list, LB_SETSEL, TRUE, -1);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(CDlgSave::kList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        uidriver::ClickDialogButton(dialog, CDlgSave::kDelete);
        box = ui.WaitForOtherDialog();
        ASSERT_NE(box, nullptr);
        uidriver::AnswerDialog(box, IDOK, dialog);
        EXPECT_EQ(Count(), 0);
        EXPECT_TRUE(ListNames(dialog).empty());
        EXPECT_FALSE(Enabled(dialog, CDlgSave::kDelete));
        uidriver::ClickDialogButton(dialog, CDlgSave::kClose);
    });
    // Close reports IDCANCEL even though favourites were saved and deleted while the dialog was
    // open.
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(Data().GetDevModeBlock()->dmCopies, 3) << "Close puts the settings back";
}

TEST_F(FavoriteDialog, AFullListRefusesANewNameButOverwritesAnOldOne) {
    std::uint32_t maximum = 0;
    ASSERT_TRUE(Data().GetMaxFavorites(&maximum));
    ASSERT_GT(maximum, 0u);
    std::vector<std::uint8_t> record(modeldata::kFavoriteSize, 0);
    // A record begins with the settings block and the rest stays zero. The copy needs
    // kFavoriteSize to be at least kDevModeSize.
    std::memcpy(record.data(), Data().GetDevModeBlock(), kDevModeSize);
    for (std::uint32_t i = 0; i < maximum; ++i) {
        std::uint32_t code = 0;
        // Gives each record its own name: i = 0 makes "Set A", i = 1 makes "Set B". The overwrite
        // below relies on "Set A" being there.
        const std::u16string name = u"Set " + std::u16string(1, static_cast<char16_t>(u'A' + i));
        ASSERT_EQ(Data().AddFavorite(name, u"", record.data(), &code, 0), 1);
    }
    Run([&](HWND dialog, uidriver::UiThread& ui) {
        Type(dialog, CDlgSave::kName, L"One more");
        // The list is full and the name is new, so Save answers with a message box. That is why
        // the click goes through the driver and not through the Save helper, which expects either
        // no box or the overwrite question.
        uidriver::ClickDialogButton(dialog, CDlgSave::kSave);
        HWND box = ui.WaitForOtherDialog();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(uidriver::WindowText(box), L"The maximum number of settings is " + std::to_wstring(maximum) + L".");
        EXPECT_TRUE(uidriver::CaptureScreen(box, L"favorites_5400_full"));
        uidriver::AnswerDialog(box, IDOK, dialog);
        EXPECT_EQ(Count(), static_cast<int>(maximum));
        EXPECT_EQ(Data().FindFavoriteByName(u"One more"), -1);
        // Overwriting needs no free place, so the full list does not stop it; the question is the
        // usual one and OK stores the new comment.
        ASSERT_NO_FATAL_FAILURE(Save(dialog, ui, L"Set A", L"kept", IDOK));
        char16_t comment[257] = {};
        Data().GetFavoriteName(static_cast<std::uint16_t>(Data().FindFavoriteByName(u"Set A")), comment, 257);
        EXPECT_EQ(std::u16string(comment), u"kept");
        uidriver::ClickDialogButton(dialog, CDlgSave::kClose);
    });
}

}  // namespace
}  // namespace kv::driverui
