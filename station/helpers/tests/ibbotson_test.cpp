// The firmware updater under the dialog test driver, over the built Ashgrove.dll with emulated
// printers (one needing the image, one current, one offline, one refusing images): the command
// line's language and silence, the printers that failed listed under the heading (or only
// logged when silent), a damaged image and a file too short for its version, nothing to do,
// and a second updater.
#include "station/helpers/ibbotson/IbbotsonApp.h"

#include "tests/windriver/DialogDriver.h"
#include "layers/printer/firmware/firmware_image.h"
#include "station/stationutil/tests/firmware_printers_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace kvtest;

CString Loaded(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

TEST(IbbotsonRules, TheCommandLineGivesLanguageAndSilence)
{
    const struct {
        const wchar_t* line;
        WORD language;
        bool silent;
    } rows[] = {{L"", 1033, false},    {L"/SILENT", 1033, true}, {L"/silent", 0, false},
                {L"1041", 1041, false}, {L"abc", 0, false},      {L"2052x", 2052, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(row.line)));
        WORD language = 7;
        bool silent = !row.silent;
        IbbotsonParseCommandLine(row.line, language, silent);
        EXPECT_EQ(language, row.language);
        EXPECT_EQ(silent, row.silent);
    }
    const struct {
        WORD language;
        UINT title, explanation, failure;
    } texts[] = {{1041, 131, 133, 135}, {1043, 136, 137, 138}, {2052, 166, 167, 168},
                 {1033, 130, 132, 134}, {0, 130, 132, 134},    {1045, 130, 132, 134}};
    for (const auto& row : texts) {
        SCOPED_TRACE(row.language);
        const IbbotsonTexts t = IbbotsonTextsFor(row.language);
        EXPECT_EQ(t.title, row.title);
        EXPECT_EQ(t.explanation, row.explanation);
        EXPECT_EQ(t.failure, row.failure);
        EXPECT_FALSE(Loaded(t.title).IsEmpty());
    }
    EXPECT_EQ(Loaded(130), L"Updating firmware");
    EXPECT_EQ(Loaded(134), L"Updating firmware failed.\n");
    EXPECT_EQ(Loaded(131), L"\u30d5\u30a1\u30fc\u30e0\u30a6\u30a7\u30a2\u30a2\u30c3\u30d7\u30c7\u30fc\u30c8\u4e2d");
}

class Ibbotson : public FirmwarePrinters {
protected:
    void SetUp() override
    {
        FirmwarePrinters::SetUp();
        m_unit = std::make_unique<CZULFirmUpdate>(m_sdk);
    }
    void TearDown() override
    {
        m_unit.reset();
        FirmwarePrinters::TearDown();
    }
    // Starts the updater's application with that command line on the driver's UI thread.
    void Start(const wchar_t* commandLine)
    {
        m_line = commandLine;
        m_exitCode = 12345;
        m_boxesBefore = driver.MessageBoxes().size();
        driver.Start([this] {
            CIbbotsonApp app(L"Ibbotson test");
            app.m_pFirmUpdate = m_unit.get();
            app.SetStartup(GetModuleHandleW(nullptr), const_cast<LPWSTR>(m_line.c_str()), SW_SHOW);
            app.InitInstance();
            m_exitCode = app.ExitInstance();
        });
    }
    // Time passes until the updater shows its report or ends.
    void RunUntilTheReportOrTheEnd()
    {
        // The walk over the printers runs in the dialog's start-up; time moves once it is up.
        // The dialog's thread waited in the clock on its way up (the SDK's opening of the
        // printers) and now waits in its message loop, outside the clock: no turn waits for it.
        driver.WaitForDialog(IDD_IBBOTSON_DIALOG);
        KvPeClockDetachThread(driver.Ui().ThreadId());
        for (int i = 0; i < 400 && !driver.WaitForMessageBox(0) && !driver.Ui().Finished(); ++i) Advance(1);
    }
    // The queue names the report lists after its heading.
    std::vector<std::wstring> Listed(const CString& text, UINT heading)
    {
        std::wstring rest(text.GetString());
        const std::wstring head = std::wstring(Loaded(heading).GetString()) + L"\n";
        EXPECT_EQ(rest.compare(0, head.size(), head), 0) << "the heading, then a newline";
        rest = rest.substr(std::min(head.size(), rest.size()));
        std::vector<std::wstring> names;
        for (size_t at = 0; at <= rest.size();) {
            const size_t end = std::min(rest.find(L'\n', at), rest.size());
            names.push_back(rest.substr(at, end - at));
            at = end + 1;
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::wstring> Queues(std::vector<int> indexes)
    {
        std::vector<std::wstring> names;
        for (int i : indexes) names.push_back(Queue(i));
        std::sort(names.begin(), names.end());
        return names;
    }

    afx::testing::DialogDriver driver;
    std::unique_ptr<CZULFirmUpdate> m_unit;
    std::wstring m_line;
    int m_exitCode = 0;
    size_t m_boxesBefore = 0;
};

TEST_F(Ibbotson, TheRefusingPrinterIsListedUnderTheHeadingInTheCommandLinesLanguage)
{
    const struct {
        const wchar_t* line;
        UINT title, explanation, heading;
        const wchar_t* picture;
    } rows[] = {{L"", 130, 132, 134, L"ibbotson_updating"}, {L"1041", 131, 133, 135, L"ibbotson_updating_1041"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(row.line)));
        if (row.title != 130) {
            TearDown();
            SetUp();
        }
        Start(row.line);
        HWND dialog = driver.WaitForDialog(IDD_IBBOTSON_DIALOG);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(driver.GetText(dialog, IDC_IBBOTSON_TITLE), Loaded(row.title));
        EXPECT_EQ(driver.GetText(dialog, IDC_IBBOTSON_TEXT), Loaded(row.explanation));
        EXPECT_EQ(driver.GetWindowText(dialog), L"Updating firmware");
        EXPECT_TRUE(driver.IsVisible(dialog));
        EXPECT_FALSE(driver.IsVisible(GetDlgItem(dialog, IDC_IBBOTSON_PROGRESS)));
        EXPECT_TRUE(driver.Capture(dialog, afx::testing::DialogDriver::CapturePath(row.picture)));
        // Enter and Escape do not end it; the top-most timer runs every 5000 ms.
        driver.PressKey(VK_ESCAPE, dialog);
        driver.PressKey(VK_RETURN, dialog);
        EXPECT_TRUE(IsWindow(dialog));
        const auto timer = driver.Timers().Find(dialog, kIbbotsonTopMostTimer);
        ASSERT_TRUE(timer.has_value());
        EXPECT_EQ(timer->elapseMs, 5000u);
        EXPECT_TRUE(driver.FireTimer(dialog, kIbbotsonTopMostTimer));

        RunUntilTheReportOrTheEnd();
        // The box the turns ended on; or, once the turns have passed the clock time the updater
        // needs, the box its dialog's thread still shows in real time (the SDK's printers closed).
        afx::testing::MessageBoxInfo box = driver.WaitForMessageBox();
        ASSERT_TRUE(box);
        EXPECT_EQ(std::wstring(box.caption.GetString()), L"Firm Updater");
        EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
        EXPECT_EQ(Listed(box.text, row.heading), Queues({kRefusing}));
        EXPECT_TRUE(driver.Capture(box.hwnd, afx::testing::DialogDriver::CapturePath(std::wstring(row.picture) + L"_failed")));
        ASSERT_TRUE(driver.AnswerMessageBox(box, IDOK));
        ASSERT_TRUE(driver.WaitForExit());
        EXPECT_EQ(m_exitCode, 0);
        EXPECT_EQ(Version(kNeedsUpdate), "KV10.05") << "updated: not listed";
        EXPECT_EQ(Version(kRefusing), "KV10.00");
    }
}

TEST_F(Ibbotson, SilentlyTheFailureIsOnlyLoggedAndTheDialogStaysHidden)
{
    Start(L"/SILENT");
    HWND dialog = driver.WaitForDialog(IDD_IBBOTSON_DIALOG);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(driver.IsVisible(dialog));
    EXPECT_EQ(driver.GetText(dialog, IDC_IBBOTSON_TEXT), L"") << "no explanation when silent";
    RunUntilTheReportOrTheEnd();
    ASSERT_TRUE(driver.WaitForExit());
    EXPECT_EQ(driver.MessageBoxes().size(), m_boxesBefore);
    EXPECT_EQ(m_exitCode, 0);
    EXPECT_EQ(m_unit->FailedPrinters(), std::vector<std::wstring>{Queue(kRefusing)});
    EXPECT_EQ(Version(kNeedsUpdate), "KV10.05");
}

TEST_F(Ibbotson, ADamagedImageAndAFileTooShortForItsVersionAreListed)
{
    struct Row {
        const char* name;
        size_t cut;          // 0: whole
        size_t flip;         // a byte to damage (0: none)
        std::vector<int> listed;
    };
    const Row rows[] = {
        {"damaged", 0, 5000, {kNeedsUpdate, kRefusing}},
        // The version cannot be read: every connected printer is refused before anything is sent.
        {"too short for its version", 1769511 + 6, 0, {kNeedsUpdate, kCurrent, kRefusing}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (&row != &rows[0]) {
            TearDown();
            SetUp();
        }
        auto image = kv470emu::firmware::MakeImage("KV10.05");
        if (row.flip) image[row.flip] ^= 0x20;
        if (row.cut) image.resize(row.cut);
        WriteFirmwareFile(image);
        Start(L"");
        RunUntilTheReportOrTheEnd();
        // The box the turns ended on; or, once the turns have passed the clock time the updater
        // needs, the box its dialog's thread still shows in real time (the SDK's printers closed).
        afx::testing::MessageBoxInfo box = driver.WaitForMessageBox();
        ASSERT_TRUE(box);
        EXPECT_EQ(Listed(box.text, 134), Queues(row.listed));
        ASSERT_TRUE(driver.AnswerMessageBox(box, IDOK));
        ASSERT_TRUE(driver.WaitForExit());
        EXPECT_EQ(m_exitCode, 0);
        for (int i : {kNeedsUpdate, kRefusing}) EXPECT_EQ(Version(i), "KV10.00");
    }
}

TEST_F(Ibbotson, NothingToDoEndsAtOnceAndASecondUpdaterEndsWithMinus1005)
{
    KvEmuSetFirmwareVersion(Emu(kNeedsUpdate).c_str(), "KV10.05");
    KvEmuSetFirmwareVersion(Emu(kRefusing).c_str(), "KV10.05");
    Start(L"");
    for (int i = 0; i < 100 && !driver.Ui().Finished(); ++i) Advance(1);
    ASSERT_TRUE(driver.WaitForExit());
    EXPECT_EQ(m_exitCode, 0);
    EXPECT_TRUE(driver.MessageBoxes().empty());
    ASSERT_EQ(driver.Dialogs().size(), 1u);
    EXPECT_FALSE(m_unit->GetError());

    HANDLE first = CreateMutexW(nullptr, FALSE, IbbotsonMutexName().c_str());
    ASSERT_NE(first, nullptr);
    afx::testing::DialogDriver second;
    int exitCode = 0;
    second.Start([&] {
        CIbbotsonApp app(L"Ibbotson test");
        app.m_pFirmUpdate = m_unit.get();
        app.SetStartup(GetModuleHandleW(nullptr), const_cast<LPWSTR>(L""), SW_SHOW);
        app.InitInstance();
        exitCode = app.ExitInstance();
    });
    ASSERT_TRUE(second.WaitForExit());
    EXPECT_EQ(exitCode, kIbbotsonAlreadyStarted);
    EXPECT_TRUE(second.Dialogs().empty());
    CloseHandle(first);
    EXPECT_EQ(IbbotsonMutexName(), L"Local\\ZULFIRMUPDATER_KV470 Printer");
}

}  // namespace
