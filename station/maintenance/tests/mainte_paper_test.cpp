// The paper settings screen as the operator uses it: the loaded paper's width and remaining length
// from the emulated printer, the printer's paper types from the printer-information SDK, the
// remaining length of another type asked by machine control, and Set writing type and length.
#include "station/maintenance/tests/mainte_fixture.h"

#include "station/maintenance/MainteUtil.h"
#include "station/sdk/AshgroveApi.h"

#include <windows.h>

#include <tuple>

namespace mainte {
namespace {

using afx::testing::MessageBoxInfo;

// One registered printer, so the tests reach its emulator as Emu(0). Registration is left to each
// test because one case needs the database empty.
const std::vector<PrinterSetup> kOnePrinter = {{L"KV470 Paper A", "SNPS01", "KV10.05"}};
constexpr uint16_t kWidth152 = 2155;  // 1/360 inch: 152 mm

// The printer's queue is installed with the KV470 driver and its settings module.
class PaperSettings : public MainteTool {
protected:
    // Set in the constructor because the test framework builds the fixture before it calls SetUp,
    // so the flag is already in place when the base SetUp runs.
    PaperSettings() { m_kv470Driver = true; }
    void SetUp() override
    {
        MainteTool::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the paper information would be installed on a half-built fixture.
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(InstallPaperInformation());
    }
    HWND OpenScreen()
    {
        m_driver.Click(m_main, 1021);
        return m_driver.WaitForDialog(133);
    }
    // Clicks a control that ends in a message box, and hands back a copy of the box after closing
    // it. If no box appears nothing is answered, and the empty result fails the caller's text
    // comparison.
    MessageBoxInfo ClickAndAnswer(HWND dlg, int id)
    {
        m_driver.Click(dlg, id);
        const MessageBoxInfo box = m_driver.WaitForMessageBox();
        if (box) m_driver.AnswerMessageBox(box, IDOK);
        return box;
    }
    // The paper-exchange writes the printer received: (printer paper, maximum, remaining) in cm.
    std::vector<std::tuple<int, int, int>> PaperWrites()
    {
        // Found by scanning the raw bytes of each recorded command at every offset, since one
        // command may carry the request after other data. Bytes 2 and 3 of the match are not
        // checked.
        std::vector<std::tuple<int, int, int>> found;
        const std::string emu = Emu(0);
        KvEmuCommand command{};
        for (uint32_t i = 0, n = KvEmuCommandCount(emu.c_str()); i < n; ++i) {
            if (KvEmuGetCommand(emu.c_str(), i, &command) != 0) continue;
            // The reported size may exceed the bytes held in the record, so the scan is limited to
            // the smaller of the two.
            const uint32_t size = command.size < sizeof(command.bytes) ? command.size : sizeof(command.bytes);
            // The pattern needs 11 bytes, with p[10] the last one read. Adding to the offset,
            // rather than subtracting from the unsigned size, keeps commands shorter than 11 bytes
            // from wrapping round.
            for (uint32_t at = 0; at + 11 <= size; ++at) {
                const uint8_t* p = command.bytes + at;
                if (p[0] == 'L' && p[1] == 'B' && p[4] == 0x00 && p[5] == 0x07) {
                    // Both lengths are stored low byte first: a remaining length of 4000 cm
                    // arrives as A0 0F, and 0xA0 | (0x0F << 8) gives 4000.
                    found.emplace_back(p[6], p[7] | (p[8] << 8), p[9] | (p[10] << 8));
                }
            }
        }
        return found;
    }
    // The media numbers of the paper-remain requests the printer received.
    std::vector<int> RemainRequests()
    {
        std::vector<int> found;
        const std::string emu = Emu(0);
        KvEmuCommand command{};
        for (uint32_t i = 0, n = KvEmuCommandCount(emu.c_str()); i < n; ++i) {
            if (KvEmuGetCommand(emu.c_str(), i, &command) != 0) continue;
            const uint32_t size = command.size < sizeof(command.bytes) ? command.size : sizeof(command.bytes);
            // Same scan as PaperWrites, but this request is complete at 7 bytes and differs in its
            // lower-case letters and in bytes 4 and 5.
            for (uint32_t at = 0; at + 7 <= size; ++at) {
                const uint8_t* p = command.bytes + at;
                if (p[0] == 'l' && p[1] == 'b' && p[4] == 0x01 && p[5] == 0x06) found.push_back(p[6]);
            }
        }
        return found;
    }
};

TEST_F(PaperSettings, ShowsTheLoadedPaperAsksAnotherTypesRemainAndWritesTypeAndLength)
{
    ASSERT_NO_FATAL_FAILURE(Register(kOnePrinter));
    // The emulator must hold the paper before the screen opens, because the expected texts below
    // come from it. 2155 / 360 inch * 25.4 is 152.05, shown as 152.
    KvEmuSetPaper(Emu(0).c_str(), kWidth152, 0, 6549);  // printer paper 0 (media 700), 6549 cm left
    ASSERT_NE(StartTool(L"/u meter"), nullptr);
    const HWND screen = OpenScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(std::wstring(m_driver.GetText(screen, 1122)), L"152");
    EXPECT_EQ(std::wstring(m_driver.GetText(screen, 1123)), L"[mm]");
    EXPECT_EQ(std::wstring(m_driver.GetText(screen, 1036)), L"65") << "6549 cm, rounded, at most the maximum";
    EXPECT_EQ(std::wstring(m_driver.GetText(screen, 1124)), L"[m]");
    EXPECT_EQ(std::wstring(m_driver.GetText(screen, 1125)), L"(Available Setting Range : 0-65 [m])");
    const std::vector<CString> items = m_driver.ComboItems(screen, 1034);
    // Fatal, because items[0] is read next.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0], L"Premium Glossy Photo Paper");
    EXPECT_EQ(m_driver.ComboSelection(screen, 1034), 0);
    Screen(screen, L"paper_settings");

    // Another type: the printer's remaining length of that paper, nothing written.
    KvEmuClearCommands(Emu(0).c_str());
    // Old commands are cleared first and the answer is prepared before the selection, so
    // RemainRequests sees just the request caused by choosing the other type.
    KvEmuSetPaperRemain(Emu(0).c_str(), 1, 0xFF, 0, 1234);
    m_driver.SelectCombo(screen, 1034, 1);  // media 701: printer paper 1
    EXPECT_EQ(RemainRequests(), std::vector<int>{1});
    EXPECT_EQ(std::wstring(m_driver.GetText(screen, 1036)), L"12") << "1234 cm";
    EXPECT_TRUE(PaperWrites().empty());

    // Above the maximum: refused before any printer call.
    KvEmuClearCommands(Emu(0).c_str());
    // One above the upper limit of 65 shown on the screen, the smallest whole number that must be
    // refused.
    m_driver.SetText(screen, 1036, L"66");
    EXPECT_EQ(std::wstring(ClickAndAnswer(screen, 1085).text), L"Setup failed.");
    // Counts commands of every kind, so this is stricter than checking that PaperWrites is empty.
    EXPECT_EQ(KvEmuCommandCount(Emu(0).c_str()), 0u);

    // The second type is still selected from the step above, so the write must name printer paper
    // 1, and 40 m must arrive as 4000 cm.
    m_driver.SetText(screen, 1036, L"40");
    const MessageBoxInfo set = ClickAndAnswer(screen, 1085);
    EXPECT_EQ(set.caption, L"Paper Settings");
    EXPECT_EQ(std::wstring(set.text), L"Applying settings is complete.");
    const auto writes = PaperWrites();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(std::get<0>(writes[0]), 1);
    EXPECT_EQ(std::get<2>(writes[0]), 4000);

    m_driver.Click(screen, 1204);
    EXPECT_TRUE(m_driver.WaitForClosed(screen));
    EXPECT_TRUE(CloseTool());
}

TEST_F(PaperSettings, InchShowsFeetAndAChangedWidthAsksForAConfirmation)
{
    ASSERT_NO_FATAL_FAILURE(Register(kOnePrinter));
    // 500 cm is 16.4 ft, shown as 16. The width of 2155 / 360 is 5.99 inch, shown with one decimal
    // as 6.0.
    KvEmuSetPaper(Emu(0).c_str(), kWidth152, 0, 500);
    ASSERT_NE(StartTool(L"/u inch"), nullptr);
    const HWND screen = OpenScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(std::wstring(m_driver.GetText(screen, 1122)), L"6.0");
    EXPECT_EQ(std::wstring(m_driver.GetText(screen, 1123)), L"[inch]");
    EXPECT_EQ(std::wstring(m_driver.GetText(screen, 1036)), L"16") << "500 cm";
    EXPECT_EQ(std::wstring(m_driver.GetText(screen, 1125)), L"(Available Setting Range : 0-213 [ft])");
    Screen(screen, L"paper_settings_inch");

    KvEmuClearCommands(Emu(0).c_str());
    // The upper limit itself is accepted. 213 ft * 30.48 is 6492.24 cm, written as 6492.
    m_driver.SetText(screen, 1036, L"213");
    EXPECT_EQ(std::wstring(ClickAndAnswer(screen, 1085).text), L"Applying settings is complete.");
    const auto writes = PaperWrites();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(std::get<2>(writes[0]), 6492) << "213 ft";

    // The roll was changed for a wider one: the screen shows it and writes nothing.
    KvEmuClearCommands(Emu(0).c_str());
    KvEmuSetPaper(Emu(0).c_str(), 2976, 0, 500);  // 210 mm
    // Set only once the tool's own status poll has seen the new roll.
    ASSERT_TRUE(StepPollsUntil(0, [](void* handle) {
        QRMPaperInfo paper{};
        return QRM_GetPrinterInformation(handle, QRM_INFO_ID_PAPER, &paper) == 0 && paper.PaperWidth == 210;
    }));
    // The length field still holds the 213 accepted above, so the changed width is what turns this
    // click into a warning instead of a write.
    const MessageBoxInfo changed = ClickAndAnswer(screen, 1085);
    EXPECT_EQ(std::wstring(changed.text),
              L"The paper width has been changed. Check the paper type and paper level and make the necessary settings.");
    // The width text is refreshed along with the warning: 2976 / 360 is 8.27 inch, shown as 8.3.
    EXPECT_EQ(std::wstring(m_driver.GetText(screen, 1122)), L"8.3");
    EXPECT_TRUE(PaperWrites().empty());
    m_driver.Click(screen, 1204);
    EXPECT_TRUE(m_driver.WaitForClosed(screen));
    EXPECT_TRUE(CloseTool());
}

TEST_F(PaperSettings, NoPaperOrNoPrinterClosesTheScreenWithItsMessage)
{
    // The order matters: both cases run in one test without a new SetUp, so the second has to
    // remove the printer registered by the first.
    const struct { bool registered; const wchar_t* text; } cases[] = {
        {true, L"Cannot acquire paper information from the printer. Load paper and perform setup again."},
        {false, L"Cannot communicate with the selected printer."},
    };
    for (const auto& c : cases) {
        if (c.registered) {
            ASSERT_NO_FATAL_FAILURE(Register(kOnePrinter));
            // A width of 0 stands for no paper loaded, while the printer itself stays registered.
            KvEmuSetPaper(Emu(0).c_str(), 0, 0, 0);
        } else {
            ClearDatabase();
        }
        ASSERT_NE(StartTool(), nullptr);
        // Clicked directly instead of through OpenScreen, since the message box has to be answered
        // before the dialog is looked for.
        m_driver.Click(m_main, 1021);
        const MessageBoxInfo box = m_driver.WaitForMessageBox();
        ASSERT_TRUE(box);
        EXPECT_EQ(box.caption, L"Paper Settings");
        EXPECT_EQ(std::wstring(box.text), c.text);
        m_driver.AnswerMessageBox(box, IDOK);
        // The dialog may already be gone once the box is answered, so not finding it within the
        // short wait is accepted. If it is found, it must close without a further click.
        const HWND screen = m_driver.WaitForDialog(133, 500);
        if (screen) {
            EXPECT_TRUE(m_driver.WaitForClosed(screen)) << "the screen closes itself";
        }
        EXPECT_TRUE(CloseTool());
    }
}

TEST_F(PaperSettings, TheMaximumLengthOfAStandardAndAnUnknownPaper)
{
    // The -1 shows whether the output was touched: a known paper overwrites it with 65, in metres,
    // and an unknown one must leave it alone.
    int32_t length = -1;
    EXPECT_TRUE(GetPaperMaxLength(700, 152, &length));
    EXPECT_EQ(length, 65);
    length = -1;
    EXPECT_FALSE(GetPaperMaxLength(999, 152, &length)) << "no firmware id";
    EXPECT_EQ(length, -1);
    // The same paper and width succeeded above, so the null output pointer alone causes the false
    // result.
    EXPECT_FALSE(GetPaperMaxLength(700, 152, nullptr));
}

TEST_F(PaperSettings, AFortyFourInchRollShowsItsOwnWidthInBothUnitsAndSetWritesIt)
{
    // 44 * 360 is 15840, which fits in 16 bits. 44 * 25.4 is 1117.6 mm, shown as 1118.
    constexpr uint16_t kWidth44in = 44 * 360;  // 1/360 inch: 1118 mm
    ASSERT_NO_FATAL_FAILURE(Register(kOnePrinter));
    KvEmuSetPaper(Emu(0).c_str(), kWidth44in, 0, 3048);
    ASSERT_NE(StartTool(L"/u meter"), nullptr);
    HWND screen = OpenScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(std::wstring(m_driver.GetText(screen, 1122)), L"1118");
    EXPECT_EQ(std::wstring(m_driver.GetText(screen, 1123)), L"[mm]");
    EXPECT_EQ(std::wstring(m_driver.GetText(screen, 1036)), L"30") << "3048 cm";
    m_driver.Click(screen, 1204);
    EXPECT_TRUE(m_driver.WaitForClosed(screen));
    EXPECT_TRUE(CloseTool());

    // The unit is chosen on the command line, so the tool is closed and started again. The
    // emulated roll is unchanged: 3048 cm is 30.48 m, shown as 30, and exactly 100 ft.
    ASSERT_NE(StartTool(L"/u inch"), nullptr);
    screen = OpenScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(std::wstring(m_driver.GetText(screen, 1122)), L"44.0");
    EXPECT_EQ(std::wstring(m_driver.GetText(screen, 1123)), L"[inch]");
    EXPECT_EQ(std::wstring(m_driver.GetText(screen, 1036)), L"100") << "3048 cm";
    Screen(screen, L"paper_settings_wide_roll");
    // The width read again at Set is the same: no 517, the type and length are written.
    KvEmuClearCommands(Emu(0).c_str());
    // 50 ft * 30.48 is exactly 1524 cm, so the expected write involves no rounding.
    m_driver.SetText(screen, 1036, L"50");
    EXPECT_EQ(std::wstring(ClickAndAnswer(screen, 1085).text), L"Applying settings is complete.");
    const auto writes = PaperWrites();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(std::get<2>(writes[0]), 1524) << "50 ft in cm";
    m_driver.Click(screen, 1204);
    EXPECT_TRUE(m_driver.WaitForClosed(screen));
    EXPECT_TRUE(CloseTool());
}

}  // namespace
}  // namespace mainte
