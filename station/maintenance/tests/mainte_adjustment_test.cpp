// The printer-adjustment screens as the operator uses them: the loaded paper named from the
// printer-information SDK's list, the adjustment pattern printed on the emulated printer, and the
// number chosen written to it.
#include "station/maintenance/tests/mainte_fixture.h"

#include "station/maintenance/MainteUtil.h"
#include "station/maintenance/ZULBaseDlg.h"
#include "station/sdk/AshgroveApi.h"

#include <windows.h>
#include <shlobj.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <tuple>

namespace mainte {
namespace {

using afx::testing::MessageBoxInfo;

const std::vector<PrinterSetup> kOnePrinter = {{L"KV470 Adjust A", "SNAJ01", "KV10.05"}};

// The printer's queue is installed with the KV470 driver and its settings module.
class Adjustment : public MainteTool {
protected:
    Adjustment() { m_kv470Driver = true; }
    void SetUp() override
    {
        MainteTool::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(InstallPaperInformation());
    }
    // Opens the adjustment menu and the screen behind its button.
    HWND OpenScreen(int button, UINT screen)
    {
        m_driver.Click(m_main, 1001);
        m_menu = m_driver.WaitForDialog(162);
        if (!m_menu) return nullptr;
        m_driver.Click(m_menu, button);
        return m_driver.WaitForDialog(screen);
    }
    MessageBoxInfo ClickAndAnswer(HWND dlg, int id)
    {
        m_driver.Click(dlg, id);
        const MessageBoxInfo box = m_driver.WaitForMessageBox();
        if (box) m_driver.AnswerMessageBox(box, IDOK);
        return box;
    }
    // Prints the pattern and lets the printer's time pass until the result box; the box.
    MessageBoxInfo PrintPattern(HWND screen, int button)
    {
        m_driver.Click(screen, button);
        const HWND progress = m_driver.WaitForDialog(150);
        EXPECT_NE(progress, nullptr);
        if (progress) {
            EXPECT_EQ(g_hCurrentScreenWnd.load(), screen);
        }
        // Machine control's spooler thread writes the pattern in real time, off the stepped clock:
        // the printer's time moves on once the whole job is spooled.
        KvPeJob spooled{};
        for (int i = 0; i < 4000; ++i) {
            if (KvPeGetJob(Queue(0).c_str(), 0, &spooled) == KVPE_OK && spooled.ended) break;
            Sleep(5);
        }
        EXPECT_TRUE(spooled.ended) << "the pattern's job was spooled whole";
        // The printer prints the pattern's raw job while its time passes (up to five minutes of it).
        // Real time only guards against a hang: each step waits for the threads to sleep again.
        MessageBoxInfo box;
        const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!box && std::chrono::steady_clock::now() < guard) {
            KvPeClockAdvance(500);
            box = m_driver.WaitForMessageBox(20);
        }
        EXPECT_TRUE(box) << "no result box";
        if (box) m_driver.AnswerMessageBox(box, IDOK);
        EXPECT_EQ(g_hCurrentScreenWnd.load(), nullptr);
        // The printed pattern leaves the queue, as the spooler lets it go.
        KvPeJob job{};
        while (KvPeGetJob(Queue(0).c_str(), 0, &job) == KVPE_OK) {
            if (KvPeRemoveJob(job.id) != KVPE_OK) break;
        }
        return box;
    }
    // The printer's set commands of one kind (0x08 head gap, 0x09 paper feed): their three bytes.
    std::vector<std::tuple<int, int, int>> SetCommands(uint8_t kind)
    {
        std::vector<std::tuple<int, int, int>> found;
        const std::string emu = Emu(0);
        KvEmuCommand command{};
        for (uint32_t i = 0, n = KvEmuCommandCount(emu.c_str()); i < n; ++i) {
            if (KvEmuGetCommand(emu.c_str(), i, &command) != 0) continue;
            const uint32_t size = command.size < sizeof(command.bytes) ? command.size : sizeof(command.bytes);
            for (uint32_t at = 0; at + 9 <= size; ++at) {
                const uint8_t* p = command.bytes + at;
                if (p[0] == 'L' && p[1] == 'B' && p[4] == 0x00 && p[5] == kind) {
                    found.emplace_back(p[6], p[7], static_cast<int8_t>(p[8]));
                }
            }
        }
        return found;
    }
    HWND m_menu = nullptr;
};

TEST_F(Adjustment, ThePaperFeedShowsAFortyFourInchRollByItsOwnWidth)
{
    ASSERT_NO_FATAL_FAILURE(Register(kOnePrinter));
    KvEmuSetPaper(Emu(0).c_str(), 44 * 360, 0, 500);  // 1/360 inch: 1118 mm
    const struct { const wchar_t* command; const wchar_t* width; } units[] = {{L"/u inch", L"44.0"}, {L"/u meter", L"1118"}};
    for (const auto& u : units) {
        ASSERT_NE(StartTool(u.command), nullptr);
        const HWND feed = OpenScreen(1278, 178);
        ASSERT_NE(feed, nullptr);
        EXPECT_EQ(std::wstring(m_driver.GetText(feed, 1271)), u.width) << u.command;
        if (std::wstring(u.command) == L"/u inch") Screen(feed, L"paper_feed_wide_roll");
        m_driver.Click(feed, 1276);
        EXPECT_TRUE(m_driver.WaitForClosed(feed));
        m_driver.Click(m_menu, 1213);
        EXPECT_TRUE(CloseTool());
    }
}

// The paper list's cases over the driver's settings module through the settings-API tap: the
// language item the list sets and a failed read of the range.
class AdjustmentPaperList : public Adjustment {
protected:
    AdjustmentPaperList() { m_settingsTap = true; }
    int CountStarting(const std::string& start)
    {
        int n = 0;
        for (const std::string& c : TapCalls()) n += c.rfind(start, 0) == 0 ? 1 : 0;
        return n;
    }
};

TEST_F(Adjustment, TheAlignmentNamesThePaperPrintsItsPatternAndWritesOneValueForTheThreeQualities)
{
    ASSERT_NO_FATAL_FAILURE(Register(kOnePrinter));
    KvEmuSetPaper(Emu(0).c_str(), 2976, 0, 500);  // a roll of printer paper 0 (media 700)
    KvEmuSetWorkPolls(Emu(0).c_str(), 2);          // a pattern takes two status polls to print
    ASSERT_NE(StartTool(), nullptr);
    const HWND gap = OpenScreen(1020, 132);
    ASSERT_NE(gap, nullptr);
    Screen(m_menu, L"printer_adjustment");
    EXPECT_EQ(std::wstring(m_driver.GetText(gap, 1203)), L"Premium Glossy Photo Paper");  // printer paper 0: media 700
    const std::vector<CString> items = m_driver.ComboItems(gap, 1046);
    ASSERT_EQ(items.size(), 7u);
    EXPECT_EQ(items.front(), L"6");
    EXPECT_EQ(items.back(), L"-6");
    EXPECT_EQ(m_driver.ComboSelection(gap, 1046), 3);  // "0"
    Screen(gap, L"print_head_alignment");

    KvPeResetJobDecoding(Emu(0).c_str());
    const MessageBoxInfo pattern = PrintPattern(gap, 1094);
    EXPECT_EQ(pattern.caption, L"Print Head Alignment");
    // The printer received the installation's pattern whole and printed its page.
    const KvEmuDecodedJob printed = Decoded(0);
    EXPECT_EQ(printed.ok, 1) << printed.error;
    EXPECT_EQ(printed.pages, 1) << "the gap-adjustment pattern's page";
    EXPECT_EQ(printed.dotsFired, DotsOf(GeneratedPattern("GapAdjust.prn")));
    EXPECT_GT(printed.dotsFired, 0);
    EXPECT_EQ(std::wstring(pattern.text),
              L"Select the adjustment number that does not have any vertical lines from the printed adjustment "
              L"patterns. Select the same adjustment number on the screen, and then click [Set].");

    KvEmuClearCommands(Emu(0).c_str());
    m_driver.SelectCombo(gap, 1046, 0);  // "6"
    const MessageBoxInfo set = ClickAndAnswer(gap, 1095);
    EXPECT_EQ(std::wstring(set.text), L"Applying settings is complete.");
    const auto written = SetCommands(0x08);
    ASSERT_EQ(written.size(), 3u);
    // The printer's paper 0 (media 700) and its qualities 3, 2, 1 (the fixture's print-mode file).
    const std::vector<std::tuple<int, int, int>> expected = {{0, 3, 6}, {0, 2, 6}, {0, 1, 6}};
    EXPECT_EQ(written, expected);
    EXPECT_EQ(m_driver.ComboSelection(gap, 1046), 3) << "the list goes back to \"0\"";

    KvEmuClearCommands(Emu(0).c_str());
    m_driver.SelectCombo(gap, 1046, 6);  // "-6"
    EXPECT_EQ(std::wstring(ClickAndAnswer(gap, 1095).text), L"Applying settings is complete.");
    const auto negative = SetCommands(0x08);
    ASSERT_EQ(negative.size(), 3u);
    EXPECT_EQ(std::get<2>(negative[2]), -6);

    m_driver.Click(gap, 1214);
    EXPECT_TRUE(m_driver.WaitForClosed(gap));
    m_driver.Click(m_menu, 1213);
    EXPECT_TRUE(m_driver.WaitForClosed(m_menu));
    EXPECT_TRUE(CloseTool());
}

TEST_F(Adjustment, ThePaperFeedShowsTheWidthAndWritesTheLoadedPapersValue)
{
    ASSERT_NO_FATAL_FAILURE(Register(kOnePrinter));
    KvEmuSetPaper(Emu(0).c_str(), 2976, 0, 500);
    KvEmuSetWorkPolls(Emu(0).c_str(), 2);
    ASSERT_NE(StartTool(), nullptr);
    const HWND feed = OpenScreen(1278, 178);
    ASSERT_NE(feed, nullptr);
    EXPECT_EQ(std::wstring(m_driver.GetText(feed, 1270)), L"Premium Glossy Photo Paper");
    EXPECT_NE(std::wstring(m_driver.GetText(feed, 1271)), L"-");
    const std::vector<CString> items = m_driver.ComboItems(feed, 1046);
    ASSERT_EQ(items.size(), 21u);
    EXPECT_EQ(items[7], L"3");
    EXPECT_EQ(m_driver.ComboSelection(feed, 1046), 10);  // "0"
    Screen(feed, L"paper_feed_adjustment");

    KvPeResetJobDecoding(Emu(0).c_str());
    const MessageBoxInfo pattern = PrintPattern(feed, 1273);
    EXPECT_EQ(pattern.caption, L"Paper Feed Adjustment");
    // The printer received the installation's pattern whole and printed its page.
    const KvEmuDecodedJob printed = Decoded(0);
    EXPECT_EQ(printed.ok, 1) << printed.error;
    EXPECT_EQ(printed.pages, 1) << "the paper-feed pattern's page";
    EXPECT_EQ(printed.dotsFired, DotsOf(GeneratedPattern("PfAdjust.prn")));
    EXPECT_GT(printed.dotsFired, 0);
    EXPECT_EQ(std::wstring(pattern.text).substr(0, 40), L"Select the adjustment values for the two");

    const struct { int index; int value; } cases[] = {{7, 3}, {15, -6}, {0, 16}};
    for (const auto& c : cases) {
        KvEmuClearCommands(Emu(0).c_str());
        m_driver.SelectCombo(feed, 1046, c.index);
        EXPECT_EQ(std::wstring(ClickAndAnswer(feed, 1275).text), L"Applying settings is complete.") << c.index;
        const auto written = SetCommands(0x09);
        ASSERT_EQ(written.size(), 1u) << c.index;
        EXPECT_EQ(std::get<2>(written[0]), c.value) << c.index;
        EXPECT_EQ(m_driver.ComboSelection(feed, 1046), 10);
    }
    m_driver.Click(feed, 1276);
    EXPECT_TRUE(m_driver.WaitForClosed(feed));
    m_driver.Click(m_menu, 1213);
    EXPECT_TRUE(CloseTool());
}

TEST_F(AdjustmentPaperList, APaperTypeOutsideTheListClosesEitherScreenWithItsMessage)
{
    // Printer paper 80 is media 720 in the SDK's numbering, which the KV470's list lacks.
    ASSERT_NO_FATAL_FAILURE(Register(kOnePrinter));
    KvEmuSetPaper(Emu(0).c_str(), 2976, 80, 500);
    ASSERT_NE(StartTool(), nullptr);
    const struct { int button; UINT screen; const wchar_t* caption; } screens[] = {
        {1020, 132, L"Print Head Alignment"}, {1278, 178, L"Paper Feed Adjustment"}};
    m_driver.Click(m_main, 1001);
    m_menu = m_driver.WaitForDialog(162);
    ASSERT_NE(m_menu, nullptr);
    for (const auto& s : screens) {
        m_driver.Click(m_menu, s.button);
        const MessageBoxInfo box = m_driver.WaitForMessageBox();
        ASSERT_TRUE(box) << s.screen;
        EXPECT_EQ(box.caption, s.caption);
        EXPECT_EQ(std::wstring(box.text), L"Cannot recognize the paper type. Update the paper information.");
        m_driver.AnswerMessageBox(box, IDOK);
        const HWND screen = m_driver.WaitForDialog(s.screen, 500);
        if (screen) {
            EXPECT_TRUE(m_driver.WaitForClosed(screen)) << "the screen closes itself";
        }
    }
    m_driver.Click(m_menu, 1213);
    EXPECT_TRUE(CloseTool());
}

TEST_F(AdjustmentPaperList, TheListOfPaperTypesIsTheDriversInTheLanguageAskedForAndAFailedReadKeepsIt)
{
    ASSERT_NO_FATAL_FAILURE(Register(kOnePrinter));
    std::vector<YotItem> english;
    ASSERT_TRUE(GetYotItemList(Queue(0).c_str(), 1033, english));
    ASSERT_EQ(english.size(), 3u);
    const std::pair<uint32_t, const wchar_t*> expected[] = {
        {700, L"Premium Glossy Photo Paper"}, {701, L"Premium Semigloss Photo Paper"}, {702, L"Fine Art Matte Paper"}};
    for (size_t i = 0; i < english.size(); ++i) {
        EXPECT_EQ(english[i].Id, expected[i].first) << i;
        EXPECT_EQ(english[i].Text, expected[i].second) << i;
    }
    // The tool asks the module for the texts' language before it reads the names (what the module
    // answers it does not look at).
    EXPECT_EQ(CountStarting("SetTableItem 230 1033 -> "), 1) << "the texts' language set before the names are read";
    std::vector<YotItem> japanese;
    ASSERT_TRUE(GetYotItemList(Queue(0).c_str(), 1041, japanese));
    EXPECT_EQ(CountStarting("SetTableItem 230 1041 -> "), 1);
    ASSERT_EQ(japanese.size(), 3u);
    for (size_t i = 0; i < japanese.size(); ++i) EXPECT_EQ(japanese[i].Id, expected[i].first) << i;

    TapControl<PFN_SettingsTapFail>("SettingsTapFail")("YOT_GetRangeW", 11, 0);
    std::vector<YotItem> none{{L"kept", 1}};
    EXPECT_FALSE(GetYotItemList(Queue(0).c_str(), 1033, none));
    ASSERT_EQ(none.size(), 1u) << "a failed read leaves the list as it was";
    EXPECT_EQ(none[0].Text, L"kept");
    EXPECT_EQ(CountStarting("YOT_GetRangeW -> 11"), 1);
}

}  // namespace
}  // namespace mainte
