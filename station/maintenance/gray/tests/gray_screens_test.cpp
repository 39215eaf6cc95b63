// The gray adjustment screens as the operator uses them, hosted in the maintenance tool: the menu
// of the loaded paper's qualities, the adjustment frame with each pane, the stored colour-info
// file, and the charts printed on the emulated printer through the recording device context.
#include "station/maintenance/tests/mainte_fixture.h"

#include "layers/afx/testing/PngWriter.h"
#include "layers/printerinfo/printerinfo_control.h"
#include "station/maintenance/ZULBaseDlg.h"
#include "station/maintenance/gray/GrayAdjustBaseDlg.h"
#include "station/maintenance/gray/GrayColorPrint.h"

#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

namespace mainte {
namespace {

namespace fs = std::filesystem;
using afx::testing::MessageBoxInfo;

std::wstring Folder(int csidl)
{
    wchar_t path[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, csidl, nullptr, 0, path);
    return path;
}

fs::path ProgramFolder()
{
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return fs::path(self).parent_path();
}

std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

const std::vector<PrinterSetup> kOnePrinter = {{L"KV470 Gray A", "SNGRAY01", "KV10.05"}};

class GrayScreens : public MainteTool {
protected:
    void SetUp() override
    {
        MainteTool::SetUp();
        if (HasFatalFailure()) return;
        // The printer-information module where the SDK's stand-in finds it.
        wchar_t directory[MAX_PATH] = {};
        DWORD needed = 0;
        wchar_t environment[] = L"Windows NT x86";
        ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, environment, 1, reinterpret_cast<LPBYTE>(directory),
                                               sizeof(directory), &needed));
        const fs::path module = fs::path(directory) / L"3" / L"QYSET32.DLL";
        fs::create_directories(module.parent_path());
        std::error_code ignored;
        fs::copy_file(ProgramFolder() / L"QYSET32.DLL", module, fs::copy_options::overwrite_existing, ignored);
        m_yot = LoadLibraryW(module.c_str());
        ASSERT_NE(m_yot, nullptr);
        Control<PFN_YotStandInReset>("YotStandInReset")();
        // The module list, the print-mode file, the library and the resource module, installed.
        const fs::path suite = fs::path(Folder(CSIDL_PROGRAM_FILESX86)) / L"Quintara" / L"KV470";
        const fs::path data = fs::path(Folder(CSIDL_COMMON_APPDATA)) / L"Quintara" / L"KV470";
        Install(suite / L"ZULModules.xml", ReadAll(fs::path(KV_GRAY_FIXTURES) / L"ZULModules.xml"));
        Install(data / L"PrintMode.xml", ReadAll(fs::path(KV_GRAY_FIXTURES) / L"PrintMode.xml"));
        fs::create_directories(suite / L"x86");
        Install(suite / L"x86" / L"Fairholt.dll", ReadAll(ProgramFolder() / L"Fairholt.dll"));
        Install(suite / L"x86" / L"GrayAdjustRes.dll", ReadAll(ProgramFolder() / L"GrayAdjustRes.dll"));
        m_settings = data / L"printsettings";
        m_temp = data / L"graytemp";
        fs::create_directories(m_settings);
        fs::create_directories(m_temp);
        for (const auto& entry : fs::directory_iterator(m_settings, ignored))
            if (entry.path().filename().wstring().rfind(L"GrayAdjust_", 0) == 0) fs::remove(entry.path(), ignored);
    }
    void TearDown() override
    {
        MainteTool::TearDown();
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(m_settings, ignored))
            if (entry.path().filename().wstring().rfind(L"GrayAdjust_", 0) == 0) fs::remove(entry.path(), ignored);
        if (m_yot) FreeLibrary(m_yot);
    }
    void Install(const fs::path& file, const std::string& bytes)
    {
        ASSERT_FALSE(bytes.empty()) << file;
        if (!m_saved.count(file.wstring())) {
            std::ifstream before(file, std::ios::binary);
            if (before) m_saved[file.wstring()] = std::string((std::istreambuf_iterator<char>(before)), {});
            m_written.push_back(file.wstring());
        }
        std::ofstream(file, std::ios::binary) << bytes;
    }
    template <typename F>
    F Control(const char* name)
    {
        return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m_yot, name)));
    }
    // Starts the tool with one printer whose loaded paper is the printer's paper kind.
    void StartWithPaper(uint8_t kind)
    {
        Register(kOnePrinter);
        KvEmuSetPaper(Emu(0).c_str(), 2976, kind, 500);  // 210 mm
        ASSERT_NE(StartTool(), nullptr);
    }
    HWND OpenMenu()
    {
        m_driver.Click(m_main, 1001);
        m_adjust = m_driver.WaitForDialog(162);
        if (!m_adjust) return nullptr;
        m_driver.Click(m_adjust, 1022);
        return m_driver.WaitForDialog(135);
    }
    // The menu's button opens the frame; the frame and its pane.
    bool OpenFrame(int button, UINT pane)
    {
        m_menu = OpenMenu();
        if (!m_menu) return false;
        m_driver.Click(m_menu, button);
        m_frame = m_driver.WaitForDialog(166);
        if (!m_frame) return false;
        m_pane = m_driver.WaitForDialog(pane);
        return m_pane != nullptr;
    }
    void CloseAll()
    {
        if (m_frame) {
            m_driver.Click(m_frame, 1198);
            EXPECT_TRUE(m_driver.WaitForClosed(m_frame));
        }
        if (m_menu) {
            m_driver.Click(m_menu, 1215);
            EXPECT_TRUE(m_driver.WaitForClosed(m_menu));
        }
        if (m_adjust) {
            m_driver.Click(m_adjust, 1213);
            EXPECT_TRUE(m_driver.WaitForClosed(m_adjust));
        }
        EXPECT_TRUE(CloseTool());
    }
    MessageBoxInfo ClickAndAnswer(HWND dlg, int id)
    {
        m_driver.Click(dlg, id);
        const MessageBoxInfo box = m_driver.WaitForMessageBox();
        if (box) m_driver.AnswerMessageBox(box, IDOK);
        return box;
    }
    // The colour-info file of the printer (the serial number it reports) for paper 700 (system
    // media 1) and the quality.
    fs::path ColorInfoFile(int mode) const
    {
        return m_settings / (L"GrayAdjust_KV47000000_1_" + std::to_wstring(mode) + L".dat");
    }
    std::vector<std::wstring> StoredFiles() const
    {
        std::vector<std::wstring> names;
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(m_settings, ignored))
            if (entry.path().filename().wstring().rfind(L"GrayAdjust_", 0) == 0) names.push_back(entry.path().filename());
        return names;
    }
    int SliderPos(HWND dlg, int id)
    {
        return static_cast<int>(m_driver.Send(GetDlgItem(dlg, id), TBM_GETPOS));
    }
    std::wstring Text(HWND dlg, int id) { return std::wstring(m_driver.GetText(dlg, id)); }
    std::wstring ComboText(HWND dlg, int id)
    {
        const int at = m_driver.ComboSelection(dlg, id);
        const auto items = m_driver.ComboItems(dlg, id);
        return at >= 0 && at < static_cast<int>(items.size()) ? std::wstring(items[static_cast<size_t>(at)]) : L"";
    }

    HMODULE m_yot = nullptr;
    HWND m_adjust = nullptr;
    HWND m_menu = nullptr;
    HWND m_frame = nullptr;
    HWND m_pane = nullptr;
    fs::path m_settings;
    fs::path m_temp;
};

TEST_F(GrayScreens, TheMenuOffersTheQualitiesOfTheLoadedPaperWithStandardSelected)
{
    StartWithPaper(0);  // media 700: qualities 1, 2, 3
    const HWND menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    m_menu = menu;
    const std::vector<CString> items = m_driver.ComboItems(menu, 1046);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(std::wstring(items[0]), L"High Speed");
    EXPECT_EQ(std::wstring(items[1]), L"Standard");
    EXPECT_EQ(std::wstring(items[2]), L"High Image Quality");
    EXPECT_EQ(m_driver.ComboSelection(menu, 1046), 1);
    Screen(menu, L"gray_menu");
    CloseAll();
}

TEST_F(GrayScreens, AMenuForAPaperWithoutStandardStartsAtItsFirstQuality)
{
    StartWithPaper(1);  // media 701: qualities 1 and 3
    m_menu = OpenMenu();
    ASSERT_NE(m_menu, nullptr);
    const std::vector<CString> items = m_driver.ComboItems(m_menu, 1046);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(std::wstring(items[1]), L"High Image Quality");
    EXPECT_EQ(m_driver.ComboSelection(m_menu, 1046), 0);
    CloseAll();
}

TEST_F(GrayScreens, AnUnknownPaperClosesTheMenuWith549)
{
    StartWithPaper(50);  // media 702: no qualities in the print-mode file
    m_driver.Click(m_main, 1001);
    m_adjust = m_driver.WaitForDialog(162);
    ASSERT_NE(m_adjust, nullptr);
    m_driver.Click(m_adjust, 1022);
    const MessageBoxInfo box = m_driver.WaitForMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(std::wstring(box.caption), L"Gray Adjustment");
    EXPECT_EQ(std::wstring(box.text), L"Cannot recognize the paper type. Update the paper information.");
    m_driver.AnswerMessageBox(box, IDOK);
    const HWND menu = m_driver.WaitForDialog(135, 2000);
    if (menu) {
        EXPECT_TRUE(m_driver.WaitForClosed(menu));
    }
    CloseAll();
}

TEST_F(GrayScreens, ANeverAdjustedPaperGetsItsFileAndTheBalancePaneFollowsItsLists)
{
    StartWithPaper(0);
    ASSERT_TRUE(OpenFrame(1090, 147));
    EXPECT_EQ(std::wstring(m_driver.GetWindowText(m_frame)), L"Color Balance [M4210]");
    // The file of this printer, paper and quality: created, then the model's values stored.
    EXPECT_EQ(StoredFiles(), std::vector<std::wstring>{L"GrayAdjust_KV47000000_1_2.dat"});
    const std::string bytes = ReadAll(ColorInfoFile(2));
    ASSERT_EQ(bytes.size(), 26u);
    EXPECT_EQ(bytes[0], 'G');
    EXPECT_EQ(bytes[1], 'G') << "paper 700 is of kind G";
    EXPECT_EQ(m_driver.GetCheck(m_frame, 1127), 1);
    EXPECT_EQ(m_driver.IsEnabled(m_frame, 1111), true);
    Screen(m_frame, L"gray_balance");

    // The patch "Y" at shift 2: blue two steps towards yellow.
    m_driver.SelectCombo(m_pane, 1101, 3);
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
    StartWithPaper(0);
    ASSERT_TRUE(OpenFrame(1090, 147));
    m_driver.SelectCombo(m_pane, 1101, 1);  // "R"
    m_driver.SelectCombo(m_pane, 1102, 3);
    ASSERT_EQ(std::wstring(ClickAndAnswer(m_pane, 1196).text), L"Applying settings is complete.");
    m_driver.Click(m_frame, 1198);
    ASSERT_TRUE(m_driver.WaitForClosed(m_frame));
    m_driver.Click(m_menu, 1215);
    ASSERT_TRUE(m_driver.WaitForClosed(m_menu));
    m_driver.Click(m_adjust, 1213);
    ASSERT_TRUE(m_driver.WaitForClosed(m_adjust));

    ASSERT_TRUE(OpenFrame(1090, 147));
    EXPECT_EQ(SliderPos(m_pane, 1097), 3);
    EXPECT_EQ(Text(m_pane, 1098), L"3");
    EXPECT_EQ(ComboText(m_pane, 1101), L"-");
    EXPECT_EQ(ComboText(m_pane, 1102), L"-");
    CloseAll();
}

TEST_F(GrayScreens, TheDensityPaneTakesThePatchAndStoresIt)
{
    StartWithPaper(0);
    ASSERT_TRUE(OpenFrame(1091, 148));
    EXPECT_EQ(std::wstring(m_driver.GetWindowText(m_frame)), L"Density [M4220]");
    EXPECT_EQ(ComboText(m_pane, 148), L"D+");
    m_driver.SelectCombo(m_pane, 148, 2);   // "D-"
    m_driver.SelectCombo(m_pane, 1137, 4);
    EXPECT_EQ(SliderPos(m_pane, 1048), -4);
    EXPECT_EQ(Text(m_pane, 1103), L"-4");
    Screen(m_frame, L"gray_density");
    const MessageBoxInfo set = ClickAndAnswer(m_pane, 1197);
    EXPECT_EQ(std::wstring(set.caption), L"Density");
    EXPECT_EQ(static_cast<int8_t>(ReadAll(ColorInfoFile(2))[7]), -4);
    m_driver.SelectCombo(m_pane, 148, 0);   // "-": no density
    EXPECT_EQ(SliderPos(m_pane, 1048), 0);
    CloseAll();
}

TEST_F(GrayScreens, TheGradationPaneTakesPatchesTypedLevelsAndBrightness)
{
    StartWithPaper(0);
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
    const std::string stored = ReadAll(ColorInfoFile(2));
    ASSERT_EQ(stored.size(), 26u);
    EXPECT_EQ(static_cast<uint8_t>(stored[8]), 125) << "red input of P1";
    EXPECT_EQ(static_cast<uint8_t>(stored[18]), 255) << "red output of P2";
    // Clear: the defaults.
    m_driver.Click(m_pane, 1096);
    EXPECT_EQ(ComboText(m_pane, 1106), L"R");
    EXPECT_EQ(ComboText(m_pane, 1057), L"0");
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


// ---- charts on the emulated printer ----

class GrayCharts : public GrayScreens {
protected:
    void SetUp() override
    {
        GrayScreens::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(KvPeClearDcPages(), KVPE_OK);
        ASSERT_EQ(KvPeSetDcResolution(360), KVPE_OK);
        m_pagesBefore = KvPeDcPageCount();
    }
    void TearDown() override
    {
        KvPeClearDcPages();
        KvPeSetDcResolution(60);
        GrayScreens::TearDown();
    }
    std::vector<std::string> Calls()
    {
        std::vector<std::string> calls;
        const auto count = Control<PFN_YotStandInCallCount>("YotStandInCallCount")();
        auto get = Control<PFN_YotStandInGetCall>("YotStandInGetCall");
        for (int32_t i = 0; i < count; ++i) {
            char text[256] = {};
            get(i, text, sizeof(text));
            calls.emplace_back(text);
        }
        return calls;
    }
    static int CountStarting(const std::vector<std::string>& calls, const std::string& start)
    {
        int n = 0;
        for (const std::string& c : calls) n += c.rfind(start, 0) == 0 ? 1 : 0;
        return n;
    }
    // Lets the printer's time pass (the SDK's polls, the worker's wait) until a message box.
    MessageBoxInfo WaitForOutcome(int rounds = 100)
    {
        MessageBoxInfo box;
        for (int i = 0; i < rounds && !box; ++i) {
            KvPeClockAdvance(1000);
            KvPeClockWaitIdle(500);
            box = m_driver.WaitForMessageBox(20);
        }
        if (box) m_driver.AnswerMessageBox(box, IDOK);
        return box;
    }
    bool WaitForPage()
    {
        for (int i = 0; i < 400; ++i) {
            if (KvPeDcPageCount() > m_pagesBefore) return true;
            Sleep(10);
        }
        return false;
    }
    KvPeDcPage LastPage(std::vector<BYTE>& pixels)
    {
        KvPeDcPage page{};
        const DWORD index = KvPeDcPageCount() - 1;
        KvPeGetDcPage(index, &page, nullptr, 0);
        pixels.assign(static_cast<size_t>(page.stride) * page.height, 0);
        KvPeGetDcPage(index, &page, pixels.data(), static_cast<DWORD>(pixels.size()));
        return page;
    }
    // Writes a recorded page as a PNG beside the screens (24-bit BGR rows, top row first).
    static void PagePicture(const KvPeDcPage& page, const std::vector<BYTE>& pixels, const std::wstring& name)
    {
        std::vector<uint8_t> rgb(static_cast<size_t>(page.width) * page.height * 3);
        for (DWORD y = 0; y < page.height; ++y)
            for (DWORD x = 0; x < page.width; ++x) {
                const BYTE* p = pixels.data() + static_cast<size_t>(y) * page.stride + static_cast<size_t>(x) * 3;
                uint8_t* q = rgb.data() + (static_cast<size_t>(y) * page.width + x) * 3;
                q[0] = p[2];
                q[1] = p[1];
                q[2] = p[0];
            }
        EXPECT_TRUE(afx::testing::WritePng(ScreensFolder() + name + L".png", page.width, page.height, rgb));
    }
    DWORD m_pagesBefore = 0;
};

TEST_F(GrayCharts, TheCheckPatternReachesThePrinterOneDotPerPixelAndReportsItsEnd)
{
    StartWithPaper(0);
    ASSERT_TRUE(OpenFrame(1090, 147));
    m_driver.Click(m_frame, 1111);
    const HWND progress = m_driver.WaitForDialog(150, 5000);
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(Text(progress, 1126), L"Print Check Pattern in Progress");
    ASSERT_TRUE(WaitForPage());
    // The framed chart file: 20 white pixels around the 660 x 460 check chart.
    const fs::path bitmap = m_temp / L"GrayChartPrint_KV47000000.bin";
    const std::string file = ReadAll(bitmap);
    ASSERT_GT(file.size(), 54u);
    int32_t width = 0, height = 0;
    std::memcpy(&width, file.data() + 18, 4);
    std::memcpy(&height, file.data() + 22, 4);
    EXPECT_EQ(width, 700);
    EXPECT_EQ(std::abs(height), 500);

    std::vector<BYTE> pixels;
    const KvPeDcPage page = LastPage(pixels);
    const std::wstring document = page.document;
    EXPECT_EQ(document.size(), 32u);
    EXPECT_EQ(document.find_first_not_of(L"0123456789ABCDEFabcdef"), std::wstring::npos);
    EXPECT_EQ(page.paperSize, 256);
    EXPECT_EQ(page.paperWidth, 2100) << "the paper's 210 mm";
    EXPECT_EQ(page.paperLength, 890) << "the chart's length is below the user-defined size's minimum";
    // One dot per pixel at the top left: the frame is white, the chart begins at (20, 20).
    ASSERT_GE(page.width, 700u);
    ASSERT_GE(page.height, 500u);
    const auto at = [&](int x, int y) { return pixels.data() + static_cast<size_t>(y) * page.stride + static_cast<size_t>(x) * 3; };
    EXPECT_EQ(at(5, 5)[0], 255);
    EXPECT_EQ(at(699, 499)[1], 255);
    bool inked = false;
    for (int x = 20; x < 680 && !inked; ++x) inked = at(x, 60)[0] < 250 || at(x, 60)[1] < 250 || at(x, 60)[2] < 250;
    EXPECT_TRUE(inked) << "the gray steps of the chart lie on row 60";
    PagePicture(page, pixels, L"gray_check_pattern_page");

    const auto calls = Calls();
    EXPECT_EQ(CountStarting(calls, "YOT_SetDataW"), 6);
    EXPECT_EQ(CountStarting(calls, "YOT_SetDataW Orientation 1"), 1);
    EXPECT_EQ(CountStarting(calls, "YOT_SetDataW Quality 2"), 1);
    EXPECT_EQ(CountStarting(calls, "Custom 2001"), 0) << "the check pattern needs no extended command";

    const MessageBoxInfo box = WaitForOutcome();
    EXPECT_EQ(std::wstring(box.text), L"Check pattern printing is complete.");
    EXPECT_EQ(std::wstring(box.caption), L"Color Balance");
    EXPECT_FALSE(fs::exists(bitmap)) << "the chart file goes after the outcome";
    EXPECT_EQ(g_hCurrentScreenWnd.load(), nullptr);
    CloseAll();
}

TEST_F(GrayCharts, AWideDensityPatternPrintsInLandscapeWithTheExtendedCommand)
{
    StartWithPaper(0);
    ASSERT_TRUE(OpenFrame(1091, 148));
    KvPeSetDcResolution(60);  // the paper's 210 mm are 496 dots: the chart is wider
    m_driver.Click(m_pane, 1136);
    ASSERT_NE(m_driver.WaitForDialog(150, 5000), nullptr);
    ASSERT_TRUE(WaitForPage());
    std::vector<BYTE> pixels;
    const KvPeDcPage page = LastPage(pixels);
    EXPECT_EQ(page.paperSize, 256);
    EXPECT_EQ(page.paperWidth, 2100);
    // 5 x 200 + 40 pixels at 60 dpi, plus 5 mm.
    EXPECT_EQ(page.paperLength, (1040 * 254 + 30) / 60 + 50);
    EXPECT_GT(page.width, page.height) << "a landscape page";
    PagePicture(page, pixels, L"gray_density_pattern_page");
    const auto calls = Calls();
    EXPECT_EQ(CountStarting(calls, "YOT_SetDataW Orientation 2"), 1);
    EXPECT_EQ(CountStarting(calls, "Custom 2001 1 1"), 1);
    const MessageBoxInfo box = WaitForOutcome();
    EXPECT_EQ(std::wstring(box.text), L"Adjustment pattern printing is complete.");
    EXPECT_EQ(std::wstring(box.caption), L"Density");
    CloseAll();
}

TEST_F(GrayCharts, ChartsAreRefusedBeforeAnyFileWhenPaperPrinterOrQueueCannotTakeThem)
{
    StartWithPaper(0);
    ASSERT_TRUE(OpenFrame(1090, 147));
    const fs::path bitmap = m_temp / L"GrayChartPrint_KV47000000.bin";
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::function<void()> undo;
        std::wstring text;
    };
    DWORD foreign = 0;
    const std::vector<Case> cases = {
        {"no paper", [&] { KvEmuSetPaper(Emu(0).c_str(), 0, 0, 0); }, [&] { KvEmuSetPaper(Emu(0).c_str(), 2976, 0, 500); },
         L"Printing failed."},
        {"a busy queue", [&] { KvPeAddJob(Queue(0).c_str(), L"someone else's", 100, &foreign); },
         [&] { KvPeRemoveJob(foreign); }, L"Printing failed."},
    };
    for (const Case& c : cases) {
        c.arrange();
        for (int i = 0; i < 6; ++i) {  // the SDK's polls see the change
            KvPeClockAdvance(1000);
            KvPeClockWaitIdle(500);
        }
        m_driver.Click(m_frame, 1111);
        const MessageBoxInfo box = m_driver.WaitForMessageBox();
        ASSERT_TRUE(box) << c.what;
        EXPECT_EQ(std::wstring(box.text), c.text) << c.what;
        m_driver.AnswerMessageBox(box, IDOK);
        EXPECT_FALSE(fs::exists(bitmap)) << c.what;
        EXPECT_EQ(KvPeDcPageCount(), m_pagesBefore) << c.what;
        c.undo();
    }
    if (foreign != 0) {
        KvPeJob job{};
        EXPECT_NE(KvPeFindJob(foreign, &job), KVPE_OK) << "the test removed it; the chart job never touched it";
    }
    CloseAll();
}

TEST_F(GrayCharts, AnotherJobsEndFailsTheChartAndDeletesIt)
{
    StartWithPaper(0);
    ASSERT_TRUE(OpenFrame(1090, 147));
    KvEmuSetDocumentOutcome(Emu(0).c_str(), -1, -1, 1);  // our document never starts
    m_driver.Click(m_frame, 1111);
    ASSERT_NE(m_driver.WaitForDialog(150, 5000), nullptr);
    ASSERT_TRUE(WaitForPage());
    KvEmuSetPrinted(Emu(0).c_str(), "SOMEONE ELSES JOB", 7);
    const MessageBoxInfo box = WaitForOutcome();
    EXPECT_EQ(std::wstring(box.text), L"Printing failed.");
    KvPeJob job{};
    for (DWORD i = 0; KvPeGetJob(Queue(0).c_str(), i, &job) == KVPE_OK; ++i)
        EXPECT_NE(std::wstring(job.document).size(), 32u) << "the chart job was deleted";
    CloseAll();
}

TEST_F(GrayCharts, WithoutANotificationTheChartFailsAfterTheWaitAndIsDeleted)
{
    StartWithPaper(0);
    ASSERT_TRUE(OpenFrame(1091, 148));
    KvEmuSetDocumentOutcome(Emu(0).c_str(), -1, -1, 1);
    m_driver.Click(m_pane, 1136);
    ASSERT_NE(m_driver.WaitForDialog(150, 5000), nullptr);
    ASSERT_TRUE(WaitForPage());
    MessageBoxInfo early = WaitForOutcome(250);
    EXPECT_FALSE(early) << "no outcome within 250 s";
    if (early) return CloseAll();
    const MessageBoxInfo box = WaitForOutcome(100);
    EXPECT_EQ(std::wstring(box.text), L"Printing failed.");
    KvPeJob job{};
    for (DWORD i = 0; KvPeGetJob(Queue(0).c_str(), i, &job) == KVPE_OK; ++i)
        EXPECT_NE(std::wstring(job.document).size(), 32u) << "the chart job was deleted";
    CloseAll();
}

TEST_F(GrayCharts, ABitmapPathTooLongFailsBeforeTheSdkIsAskedAnything)
{
    Control<PFN_YotStandInReset>("YotStandInReset")();
    ZULGray::GrayChartJobInfo info{};
    const std::wstring path = L"C:\\" + std::wstring(258, L'a');
    ASSERT_EQ(path.size(), 261u);
    wcsncpy(info.wszBitmapPath, path.c_str(), 511);
    ZULGray::CGrayAdjustColorPrint printer;
    EXPECT_EQ(printer.Print(L"KV470 no such queue", info, 1), -1999);
    EXPECT_EQ(CountStarting(Calls(), "YOT_PrinterSpecifiesW"), 0);
    EXPECT_EQ(CountStarting(Calls(), "YOT_GetRangeW"), 0);
    EXPECT_FALSE(printer.DocumentStarted());
}

}  // namespace
}  // namespace mainte
