// Dialog 6500, the defaults of the automatic paper-source choice, opened directly and driven as a
// person uses it: its paper-type list offers the media of the source the automatic choice feeds
// from (a sheet source marked for it, else the current source), starts from the stored default
// media (registry item 276); its paper-size list offers the model's papers; a choice goes into
// the settings at once; Cancel puts them back.
#include <windows.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "driver/ui/engine/tests/EngineFixture.h"
#include "driver/ui/sheets/AutoBinDialog.h"
#include "driver/ui/sheets/CQYRes.h"
#include "driver/ui/sheets/SheetState.h"
#include "driver/ui/sheets/tests/SheetTestSupport.h"

namespace kv::driverui {
namespace {

constexpr std::uint16_t kAutoBinMediaItem = 276;
constexpr LRESULT kA3Position = 1;  // the model's second paper
constexpr std::uint32_t kAutomaticChoiceSource = 0x2000;  // a source's second flag word
const wchar_t* const kGlossy = L"Premium Glossy Photo Paper";
const wchar_t* const kSemigloss = L"Premium Semigloss Photo Paper";
const wchar_t* const kMatte = L"Fine Art Matte Paper";

std::wstring NameOf(std::uint32_t media) { return media == 700 ? kGlossy : media == 701 ? kSemigloss : kMatte; }

struct AutoBinCase {
    const char* name;
    int markedSource;               // the source given flag 0x2000 (-1 none; 0 the roll, 1 the sheet source)
    int storedMedia;                // registry item 276 (-1 absent)
    std::vector<std::wstring> listed;
    std::uint32_t openedMedia;      // the settings' media once the dialog is open
    const wchar_t* chosen;          // what a person picks
    int button;                     // 6501 OK, 6502 Cancel
    bool keepsChoice;               // the settings keep the choice afterwards
    const wchar_t* screen;
};
void PrintTo(const AutoBinCase& c, std::ostream* os) { *os << c.name; }

class AutoBinDefault : public ::testing::TestWithParam<AutoBinCase> {
protected:
    void TearDown() override { state_.Destroy(); }
    test::EngineWorld world_;
    CSheetState state_;
};

TEST_P(AutoBinDefault, ThePaperTypeListOffersTheMediaOfTheAutomaticChoicesSource) {
    const AutoBinCase& c = GetParam();
    // The semigloss paper feeds only from the roll (availability bits 0-1).
    auto& model = world_.model.files[modeldata::test::kDriverFolder + u"TAV470.DAT"];
    ASSERT_FALSE(model.empty());
    const test::ModelFileLayout layout(model);
    modeldata::test::Put32(model, layout.MediaType(1) + 0x04, 0x3);
    if (c.markedSource >= 0) {
        const std::size_t caps2 = layout.Source(static_cast<std::uint16_t>(c.markedSource)) + 0x0C;
        modeldata::test::Put32(model, caps2, modeldata::test::Get32(model, caps2) | kAutomaticChoiceSource);
    }
    state_.settings = world_.Make().release();
    state_.resources = new CQYRes(test::DriverModules(), L"KV470", L"KV470");
    CData& data = *state_.settings;
    if (c.storedMedia >= 0) data.Registry().SetItemDword(kAutoBinMediaItem, static_cast<std::uint32_t>(c.storedMedia));
    ASSERT_EQ(data.GetSourceIndex(), 0) << "the settings feed from the roll";
    data.SelectMedia(701, -1);  // the settings start on the semigloss paper
    const std::uint32_t before = data.GetCurrentMediaId();
    ASSERT_EQ(before, 701u);

    std::vector<std::wstring> items;
    std::wstring shownAtOpen, shownAfterChoice;
    std::uint32_t openedMedia = 0, liveAfterChoice = 0;
    std::vector<LRESULT> sizeValues;
    int livePaper = 0;
    const int paperBefore = data.GetPaperSize();
    ASSERT_NE(paperBefore, DMPAPER_A3);
    const INT_PTR result = test::RunModalDialog(state_, CDlgAutoBinDefault::kTemplate, AutoBinDefaultDialogProc, [&](HWND dialog, uidriver::UiThread&) {
        HWND list = GetDlgItem(dialog, CDlgAutoBinDefault::kMediaList);
        for (LRESULT i = 0, n = SendMessageW(list, CB_GETCOUNT, 0, 0); i < n; ++i) {
            wchar_t text[260] = {};
            SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            items.push_back(text);
        }
        shownAtOpen = uidriver::ControlText(dialog, CDlgAutoBinDefault::kMediaList);
        openedMedia = state_.settings->GetCurrentMediaId();
        if (c.screen) uidriver::CaptureScreen(dialog, c.screen);
        // A person opens the list and picks a paper. (The list's own drop-down is not shown: on
        // closing, it would take the item under wherever the pointer happens to rest.)
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(CDlgAutoBinDefault::kMediaList, CBN_DROPDOWN), reinterpret_cast<LPARAM>(list));
        SendMessageW(list, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(c.chosen));
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(CDlgAutoBinDefault::kMediaList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        shownAfterChoice = uidriver::ControlText(dialog, CDlgAutoBinDefault::kMediaList);
        liveAfterChoice = state_.settings->GetCurrentMediaId();
        // Then the paper size: the model's papers without the user-defined size; A3 is picked.
        HWND sizes = GetDlgItem(dialog, CDlgAutoBinDefault::kPaperList);
        for (LRESULT i = 0, n = SendMessageW(sizes, CB_GETCOUNT, 0, 0); i < n; ++i) {
            const LRESULT value = SendMessageW(sizes, CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
            sizeValues.push_back(value);
            if (value == kA3Position) SendMessageW(sizes, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        }
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(CDlgAutoBinDefault::kPaperList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(sizes));
        livePaper = state_.settings->GetPaperSize();
        if (c.screen) uidriver::CaptureScreen(dialog, std::wstring(c.screen) + L"_chosen");
        uidriver::ClickDialogButton(dialog, c.button);
    });
    EXPECT_EQ(items, c.listed);
    EXPECT_EQ(openedMedia, c.openedMedia) << "the stored default media became the settings' media";
    const std::uint32_t chosenId = std::wstring(c.chosen) == kGlossy ? 700u : std::wstring(c.chosen) == kSemigloss ? 701u : 702u;
    ASSERT_NE(chosenId, before) << "a choice the settings did not already hold";
    EXPECT_EQ(shownAfterChoice, c.chosen);
    EXPECT_EQ(liveAfterChoice, chosenId) << "the choice is the live settings' media at once";
    EXPECT_EQ(result, c.button == CDlgAutoBinDefault::kOk ? IDOK : IDCANCEL);
    // The settings afterwards, read through a fresh settings object.
    DriverDevMode copy = *state_.settings->GetDevModeBlock();
    EXPECT_EQ(world_.Make(&copy)->GetCurrentMediaId(), c.keepsChoice ? chosenId : before);
    std::vector<LRESULT> papers(24);
    for (std::size_t i = 0; i < papers.size(); ++i) papers[i] = static_cast<LRESULT>(i);
    EXPECT_EQ(sizeValues, papers) << "the KV470's 24 papers of fixed size; no user-defined size";
    EXPECT_EQ(livePaper, DMPAPER_A3) << "the chosen size is the live settings' paper at once";
    EXPECT_EQ(world_.Make(&copy)->GetPaperSize(), c.keepsChoice ? DMPAPER_A3 : paperBefore);
    EXPECT_EQ(shownAtOpen, NameOf(c.openedMedia)) << "the list shows the settings' media";
}
INSTANTIATE_TEST_SUITE_P(
    Sources, AutoBinDefault,
    ::testing::Values(
        // No source is marked for the automatic choice: the current source (the roll) decides.
        AutoBinCase{"TheCurrentSourceDecides", -1, 2, {kGlossy, kSemigloss, kMatte}, 702, kGlossy, CDlgAutoBinDefault::kOk, true,
                    L"auto_bin_default_6500"},
        // The sheet source takes the automatic choice: the semigloss paper cannot be fed from it.
        AutoBinCase{"AMarkedSheetSourceDecides", 1, 0, {kGlossy, kMatte}, 700, kMatte, CDlgAutoBinDefault::kOk, true,
                    L"auto_bin_default_6500_sheet_source"},
        // A roll marked for it does not count; without a stored default the first media is taken.
        AutoBinCase{"AMarkedRollDoesNotCount", 0, -1, {kGlossy, kSemigloss, kMatte}, 700, kMatte, CDlgAutoBinDefault::kOk, true,
                    nullptr},
        // Cancel puts the settings back as they were before the dialog opened.
        AutoBinCase{"CancelRestoresTheSettings", -1, 2, {kGlossy, kSemigloss, kMatte}, 702, kGlossy, CDlgAutoBinDefault::kCancel,
                    false, nullptr}),
    [](const ::testing::TestParamInfo<AutoBinCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::driverui
