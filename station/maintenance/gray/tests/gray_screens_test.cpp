// The gray adjustment screens as the operator uses them, hosted in the maintenance tool: the menu
// of the loaded paper's qualities, the adjustment frame with each pane and the stored colour-info
// file.
#include "station/maintenance/gray/tests/gray_fixture.h"

namespace mainte {
namespace graytest {
namespace {

TEST_F(GrayScreens, TheMenuOffersTheQualitiesOfTheLoadedPaperWithStandardSelected)
{
    // An ASSERT that fails inside a helper returns from the helper alone; the
    // ASSERT_NO_FATAL_FAILURE around the call is what ends the test as well.
    ASSERT_NO_FATAL_FAILURE(StartWithPaper(0));  // media 700: qualities 1, 2, 3
    const HWND menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    m_menu = menu;
    const std::vector<CString> items = m_driver.ComboItems(menu, 1046);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(std::wstring(items[0]), L"High Speed");
    EXPECT_EQ(std::wstring(items[1]), L"Standard");
    EXPECT_EQ(std::wstring(items[2]), L"High Image Quality");
    // The selection is a zero-based position, so 1 is the second item, "Standard".
    EXPECT_EQ(m_driver.ComboSelection(menu, 1046), 1);
    Screen(menu, L"gray_menu");
    CloseAll();
}

TEST_F(GrayScreens, AMenuForAPaperWithoutStandardStartsAtItsFirstQuality)
{
    ASSERT_NO_FATAL_FAILURE(StartWithPaper(1));  // media 701: qualities 1 and 3
    m_menu = OpenMenu();
    ASSERT_NE(m_menu, nullptr);
    const std::vector<CString> items = m_driver.ComboItems(m_menu, 1046);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(std::wstring(items[1]), L"High Image Quality");
    // The default goes by quality and not by position: index 1 is "High Image Quality" here, and
    // the selection must fall back to index 0.
    EXPECT_EQ(m_driver.ComboSelection(m_menu, 1046), 0);
    CloseAll();
}

TEST_F(GrayScreens, AnUnknownPaperClosesTheMenuWith549)
{
    ASSERT_NO_FATAL_FAILURE(StartWithPaper(50));  // media 702: no qualities in the print-mode file
    m_driver.Click(m_main, 1001);
    m_adjust = m_driver.WaitForDialog(162);
    ASSERT_NE(m_adjust, nullptr);
    // The click is made by hand because a message box interrupts the opening, and the test has to
    // answer it before it looks for the menu.
    m_driver.Click(m_adjust, 1022);
    const MessageBoxInfo box = m_driver.WaitForMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(std::wstring(box.caption), L"Gray Adjustment");
    EXPECT_EQ(std::wstring(box.text), L"Cannot recognize the paper type. Update the paper information.");
    m_driver.AnswerMessageBox(box, IDOK);
    const HWND menu = m_driver.WaitForDialog(135, 2000);
    // The menu may be gone before the wait sees it. A null handle therefore passes, and a menu
    // that was found must close.
    if (menu) {
        EXPECT_TRUE(m_driver.WaitForClosed(menu));
    }
    CloseAll();
}

TEST_F(GrayScreens, ANeverAdjustedPaperGetsItsFileAndTheBalancePaneFollowsItsLists)
{
    // The steps build on one another: the file as first created, a patch that is set, a slider
    // moved by hand, Clear, the cancelled step dialog, and a last change that is left unset.
    // Reordering them changes the expected slider and file values.
    ASSERT_NO_FATAL_FAILURE(StartWithPaper(0));
    ASSERT_TRUE(OpenFrame(1090, 147));
    EXPECT_EQ(std::wstring(m_driver.GetWindowText(m_frame)), L"Color Balance [M4210]");
    // The file of this printer, paper and quality: created, then the model's values stored.
    EXPECT_EQ(StoredFiles(), std::vector<std::wstring>{L"GrayAdjust_KV47000000_1_2.dat"});
    // These bytes are read before the first click on Set, so they show what opening the frame
    // alone has written.
    const std::string bytes = ReadAll(ColorInfoFile(2));
    ASSERT_EQ(bytes.size(), 26u);
    EXPECT_EQ(bytes[0], 'G');
    EXPECT_EQ(bytes[1], 'G') << "paper 700 is of kind G";
    EXPECT_EQ(m_driver.GetCheck(m_frame, 1127), 1);
    EXPECT_EQ(m_driver.IsEnabled(m_frame, 1111), true);
    Screen(m_frame, L"gray_balance");

    // The patch "Y" at shift 2: blue two steps towards yellow.
    m_driver.SelectCombo(m_pane, 1101, 3);
    // In list 1102 the position equals the shift: position 2 with patch "Y" puts blue at -2, and
    // position 5 with patch "R" further down puts red at 5.
    m_driver.SelectCombo(m_pane, 1102, 2);
    EXPECT_EQ(SliderPos(m_pane, 1097), 0);
    EXPECT_EQ(SliderPos(m_pane, 1049), 0);
    EXPECT_EQ(SliderPos(m_pane, 1050), -2);
    EXPECT_EQ(Text(m_pane, 1098), L"0");
    EXPECT_EQ(Text(m_pane, 1099), L"0");
    EXPECT_EQ(Text(m_pane, 1100), L"-2");
    EXPECT_EQ(ComboText(m_pane, 1101), L"Y");
    const MessageBoxInfo set = ClickAndAnswer(m_pane, 1196);
    EXPECT_EQ(std::wstring(set.text), L"Applying settings is complete.");
    EXPECT_EQ(std::wstring(set.caption), L"Color Balance");
    const std::string stored = ReadAll(ColorInfoFile(2));
    ASSERT_EQ(stored.size(), 26u);
    EXPECT_EQ(static_cast<int8_t>(stored[4]), 0);
    // Byte 6 holds the blue shift as a signed value. -2 is stored as 0xFE, and the cast reads it
    // as -2 whether or not char is signed.
    EXPECT_EQ(static_cast<int8_t>(stored[6]), -2);

    // A slider moved by hand: both lists say "-".
    m_driver.PressKey(VK_RIGHT, GetDlgItem(m_pane, 1097));
    EXPECT_EQ(SliderPos(m_pane, 1097), 1);
    EXPECT_EQ(Text(m_pane, 1098), L"1");
    EXPECT_EQ(ComboText(m_pane, 1101), L"-");
    EXPECT_EQ(ComboText(m_pane, 1102), L"-");

    // Enter on Clear clears and keeps the dialog.
    m_driver.Ui().Run([this] { ::SetFocus(GetDlgItem(m_pane, 1173)); });
    m_driver.PressKey(VK_RETURN, GetDlgItem(m_pane, 1173));
    m_driver.Ui().Run([] {});
    EXPECT_EQ(SliderPos(m_pane, 1097), 0);
    EXPECT_EQ(SliderPos(m_pane, 1050), 0);
    // The cleared state is a real choice, patch "R" at shift 0, and is not shown as "-".
    EXPECT_EQ(ComboText(m_pane, 1101), L"R");
    EXPECT_EQ(ComboText(m_pane, 1102), L"0");
    EXPECT_TRUE(IsWindow(m_frame));

    // Cancel in the step dialog prints nothing.
    m_driver.Click(m_pane, 1161);
    const HWND step = m_driver.WaitForDialog(158);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(m_driver.ComboSelection(step, 1150), 0);
    Screen(step, L"gray_balance_step");
    m_driver.Click(step, 1257);
    EXPECT_TRUE(m_driver.WaitForClosed(step));
    // Proving that no dialog appears costs the whole wait, so this one is kept short at 300.
    EXPECT_EQ(m_driver.WaitForDialog(150, 300), nullptr);

    // Back stores nothing: the file keeps what Set stored.
    m_driver.SelectCombo(m_pane, 1101, 1);
    m_driver.SelectCombo(m_pane, 1102, 5);
    EXPECT_EQ(SliderPos(m_pane, 1097), 5);
    CloseAll();
    EXPECT_EQ(static_cast<int8_t>(ReadAll(ColorInfoFile(2))[6]), -2);
}

TEST_F(GrayScreens, AStoredBalanceShowsDashesAndTheNextMenuStartsAFreshEngine)
{
    ASSERT_NO_FATAL_FAILURE(StartWithPaper(0));
    ASSERT_TRUE(OpenFrame(1090, 147));
    m_driver.SelectCombo(m_pane, 1101, 1);  // "R"
    m_driver.SelectCombo(m_pane, 1102, 3);
    ASSERT_EQ(std::wstring(ClickAndAnswer(m_pane, 1196).text), L"Applying settings is complete.");
    // The dialogs are closed from the innermost outwards, each one awaited, so that the OpenFrame
    // below starts again from the main window and the values shown there outlive the dialogs that
    // set them.
    m_driver.Click(m_frame, 1198);
    ASSERT_TRUE(m_driver.WaitForClosed(m_frame));
    m_driver.Click(m_menu, 1215);
    ASSERT_TRUE(m_driver.WaitForClosed(m_menu));
    m_driver.Click(m_adjust, 1213);
    ASSERT_TRUE(m_driver.WaitForClosed(m_adjust));

    ASSERT_TRUE(OpenFrame(1090, 147));
    EXPECT_EQ(SliderPos(m_pane, 1097), 3);
    EXPECT_EQ(Text(m_pane, 1098), L"3");
    // Red 3 is exactly what patch "R" at shift 3 gives, yet both lists show "-": they are not
    // worked back from the slider values.
    EXPECT_EQ(ComboText(m_pane, 1101), L"-");
    EXPECT_EQ(ComboText(m_pane, 1102), L"-");
    CloseAll();
}

TEST_F(GrayScreens, TheDensityPaneTakesThePatchAndStoresIt)
{
    ASSERT_NO_FATAL_FAILURE(StartWithPaper(0));
    ASSERT_TRUE(OpenFrame(1091, 148));
    EXPECT_EQ(std::wstring(m_driver.GetWindowText(m_frame)), L"Density [M4220]");
    EXPECT_EQ(ComboText(m_pane, 148), L"D+");
    // The position picks the direction: "D-" at shift 4 gives -4. Position 0 is the "-" entry,
    // which the end of this test uses to return the slider to 0.
    m_driver.SelectCombo(m_pane, 148, 2);   // "D-"
    m_driver.SelectCombo(m_pane, 1137, 4);
    EXPECT_EQ(SliderPos(m_pane, 1048), -4);
    EXPECT_EQ(Text(m_pane, 1103), L"-4");
    Screen(m_frame, L"gray_density");
    const MessageBoxInfo set = ClickAndAnswer(m_pane, 1197);
    EXPECT_EQ(std::wstring(set.caption), L"Density");
    // The density is the signed byte right after the blue balance byte, so -4 is stored as 0xFC.
    EXPECT_EQ(static_cast<int8_t>(ReadAll(ColorInfoFile(2))[7]), -4);
    m_driver.SelectCombo(m_pane, 148, 0);   // "-": no density
    EXPECT_EQ(SliderPos(m_pane, 1048), 0);
    CloseAll();
}

TEST_F(GrayScreens, TheGradationPaneTakesPatchesTypedLevelsAndBrightness)
{
    ASSERT_NO_FATAL_FAILURE(StartWithPaper(0));
    ASSERT_TRUE(OpenFrame(1092, 149));
    EXPECT_EQ(std::wstring(m_driver.GetWindowText(m_frame)), L"Gradation [M4230]");
    // The patch "GC" at shift 5 of P1 (brightness 25 %).
    m_driver.SelectCombo(m_pane, 1106, 6);
    m_driver.SelectCombo(m_pane, 1057, 5);
    EXPECT_EQ(Text(m_pane, 1060), L"59");
    EXPECT_EQ(Text(m_pane, 1061), L"69");
    EXPECT_EQ(Text(m_pane, 1062), L"64");
    EXPECT_EQ(ComboText(m_pane, 1106), L"GC");
    Screen(m_frame, L"gray_gradation");
    // 300 typed into P2's red: "255", and P2's lists say "-".
    m_driver.SetText(m_pane, 1063, L"300");
    m_driver.Ui().Run([] {});
    EXPECT_EQ(Text(m_pane, 1063), L"255");
    EXPECT_EQ(ComboText(m_pane, 1047), L"-");
    EXPECT_EQ(ComboText(m_pane, 1058), L"-");
    // P1's brightness 80 beside P2 at 50 commits 49, and P1's outputs follow the new level.
    m_driver.Ui().Run([this] { ::SetFocus(GetDlgItem(m_pane, 1104)); });
    m_driver.SetText(m_pane, 1104, L"80");
    m_driver.Ui().Run([this] { ::SetFocus(GetDlgItem(m_pane, 1177)); });
    m_driver.Ui().Run([] {});
    EXPECT_EQ(Text(m_pane, 1104), L"49");
    EXPECT_EQ(Text(m_pane, 1060), L"125");
    // Set stores what was supplied.
    ASSERT_EQ(std::wstring(ClickAndAnswer(m_pane, 1194).text), L"Applying settings is complete.");
    // The file is read before Clear below resets the pane. Levels go up to 255, so these bytes are
    // read as unsigned, unlike the balance and density shifts.
    const std::string stored = ReadAll(ColorInfoFile(2));
    ASSERT_EQ(stored.size(), 26u);
    EXPECT_EQ(static_cast<uint8_t>(stored[8]), 125) << "red input of P1";
    EXPECT_EQ(static_cast<uint8_t>(stored[18]), 255) << "red output of P2";
    // Clear: the defaults.
    m_driver.Click(m_pane, 1096);
    EXPECT_EQ(ComboText(m_pane, 1106), L"R");
    EXPECT_EQ(ComboText(m_pane, 1057), L"0");
    // The default outputs follow from the brightness, rounded to the nearest level: 25 % of 255 is
    // 63.75 and gives 64, 50 % is 127.5 and gives 128, 75 % is 191.25 and gives 191.
    EXPECT_EQ(Text(m_pane, 1104), L"25");
    EXPECT_EQ(Text(m_pane, 1105), L"50");
    EXPECT_EQ(Text(m_pane, 1054), L"75");
    EXPECT_EQ(Text(m_pane, 1060), L"64");
    EXPECT_EQ(Text(m_pane, 1063), L"128");
    EXPECT_EQ(Text(m_pane, 1066), L"191");
    // The shift dialog of the pattern, then Cancel.
    m_driver.Click(m_pane, 1177);
    const HWND shifts = m_driver.WaitForDialog(160);
    ASSERT_NE(shifts, nullptr);
    Screen(shifts, L"gray_gradation_step");
    m_driver.Click(shifts, 1152);
    EXPECT_TRUE(m_driver.WaitForClosed(shifts));
    CloseAll();
}


// What the frame needs and cannot find: each closes it with 533 before the pane is used.
enum class Missing { Library, ResourceModule, ChartImages, WritableColorInfoPath };

// Adds the parameter to the common fixture, so that one test body runs once for each missing item.
class GrayMissingFiles : public GrayScreens, public ::testing::WithParamInterface<Missing> {};

TEST_P(GrayMissingFiles, CloseTheFrameWith533AndKeepTheMenu)
{
    const fs::path suiteX86 = fs::path(Folder(CSIDL_PROGRAM_FILESX86)) / L"Quintara" / L"KV470" / L"x86";
    std::error_code ignored;
    // The damage is done before the program starts, so that the frame meets it on its first
    // opening. The error_code overload of remove reports a failure through its argument and does
    // not throw.
    switch (GetParam()) {
    case Missing::Library: fs::remove(suiteX86 / L"Fairholt.dll", ignored); break;
    case Missing::ResourceModule: fs::remove(suiteX86 / L"GrayAdjustRes.dll", ignored); break;
    case Missing::ChartImages:  // a module that holds no images
        // Another library is copied under the resource module's name: the file is there and is a
        // real module, so the failure has to come from the images and not from loading.
        ASSERT_NO_FATAL_FAILURE(Install(suiteX86 / L"GrayAdjustRes.dll", ReadAll(ProgramFolder() / L"Fairholt.dll")));
        break;
    // A directory with the file's own name takes its place, so the path exists but cannot be
    // opened as a file for writing.
    case Missing::WritableColorInfoPath: fs::create_directories(ColorInfoFile(2)); break;
    }
    ASSERT_NO_FATAL_FAILURE(StartWithPaper(0));
    // OpenMenu and a plain click are used in place of OpenFrame, because the frame is expected to
    // close again.
    m_menu = OpenMenu();
    ASSERT_NE(m_menu, nullptr);
    m_driver.Click(m_menu, 1090);
    const MessageBoxInfo box = m_driver.WaitForMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(std::wstring(box.text), L"Cannot find the necessary files.");
    EXPECT_EQ(std::wstring(box.caption), L"Color Balance");
    if (GetParam() == Missing::Library) Screen(box.hwnd, L"gray_missing_files");
    m_driver.AnswerMessageBox(box, IDOK);
    EXPECT_FALSE(m_driver.WaitForMessageBox(300)) << "one message for the frame";
    const HWND frame = m_driver.WaitForDialog(166, 1000);
    if (frame) {
        EXPECT_TRUE(m_driver.WaitForClosed(frame));
    }
    EXPECT_TRUE(IsWindow(m_menu)) << "the menu stays for another choice";
    if (GetParam() == Missing::WritableColorInfoPath) {
        // The directory must still be there, neither removed nor replaced by the failed opening.
        // remove then deletes it, which works only while it is empty.
        EXPECT_TRUE(fs::is_directory(ColorInfoFile(2)));
        fs::remove(ColorInfoFile(2), ignored);
    } else {
        EXPECT_TRUE(StoredFiles().empty()) << "no colour-info file before the files are there";
    }
    CloseAll();
}

std::string MissingName(const ::testing::TestParamInfo<Missing>& info)
{
    // The order must match the enumerators of Missing, whose value is the index: ChartImages is 2
    // and yields names[2]. The names become part of the test names, where letters and digits are
    // allowed but blanks are not.
    static const char* const names[] = {"Library", "ResourceModule", "ChartImages", "WritableColorInfoPath"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Each, GrayMissingFiles,
                         ::testing::Values(Missing::Library, Missing::ResourceModule, Missing::ChartImages,
                                           Missing::WritableColorInfoPath),
                         MissingName);

// A colour-info file another program holds without sharing writes: Set says 514 and the file keeps
// what it had; once it is free, Set stores.
TEST_F(GrayScreens, AColorInfoFileThatCannotBeWrittenFailsSetWith514)
{
    ASSERT_NO_FATAL_FAILURE(StartWithPaper(0));
    ASSERT_TRUE(OpenFrame(1090, 147));
    // Opening the frame has already created the file, so there is content to compare with after
    // the failed Set.
    const std::string before = ReadAll(ColorInfoFile(2));
    ASSERT_EQ(before.size(), 26u);
    m_driver.SelectCombo(m_pane, 1101, 1);  // "R"
    m_driver.SelectCombo(m_pane, 1102, 3);
    {
        // The handle shares reading but not writing: ReadAll could still open the file, while an
        // open that asks for write access fails with a sharing violation until the handle is
        // closed.
        const HANDLE held = CreateFileW(ColorInfoFile(2).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        m_driver.Click(m_pane, 1196);
        const MessageBoxInfo box = m_driver.WaitForMessageBox();
        ASSERT_TRUE(box);
        EXPECT_EQ(std::wstring(box.text), L"Setup failed.");
        EXPECT_EQ(std::wstring(box.caption), L"Color Balance");
        Screen(box.hwnd, L"gray_setup_failed");
        m_driver.AnswerMessageBox(box, IDOK);
        CloseHandle(held);
    }
    // The comparison covers the whole content, so a Set that emptied the file or wrote part of it
    // before failing would show here.
    EXPECT_EQ(ReadAll(ColorInfoFile(2)), before);
    EXPECT_TRUE(IsWindow(m_frame)) << "the operator can try again";
    // The patch is not selected again: the pane still holds "R" at shift 3 after the failure, and
    // this second Set stores it.
    ASSERT_EQ(std::wstring(ClickAndAnswer(m_pane, 1196).text), L"Applying settings is complete.");
    EXPECT_NE(ReadAll(ColorInfoFile(2)), before);
    CloseAll();
}

}  // namespace
}  // namespace graytest
}  // namespace mainte
