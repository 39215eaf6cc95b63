// The maintenance tool as its operator uses it: the application hosted on the dialog driver's UI
// thread, the real Ashgrove.dll, emulated KV470 printers on the emulated platform.
#include "station/maintenance/tests/mainte_fixture.h"

#include "layers/printer/preview_png.h"

#include "platform/handles.h"
#include "common/ZULErrorTblUtil.h"
#include "station/maintenance/MainteUtil.h"
#include "station/maintenance/ProgressDlg.h"
#include "station/maintenance/WrenmoorDlg.h"
#include "station/sdk/AshgroveApi.h"
#include "station/maintenance/ZULBaseDlg.h"
#include "station/sdk/tests/holder_program.h"
#include "tests/uidriver/SheetDriver.h"

#include <shlobj.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace mainte {
namespace {

using afx::testing::MessageBoxInfo;

const std::vector<PrinterSetup> kTwoPrinters = {
    {L"KV470 Mainte A", "SNMA01", "KV10.05"},
    {L"KV470 Mainte B", "SNMB02", "KV10.07"},
};

class MainDialog : public MainteTool {};

TEST_F(MainDialog, ListsThePrintersAndShowsTheOneGivenWithP)
{
    ASSERT_NO_FATAL_FAILURE(Register(kTwoPrinters));
    // A lower-case "/p" with the second printer's queue name; no EX queue is linked, so each
    // printer is listed under its own queue name.
    ASSERT_NE(StartTool(L"/p \"" + Queue(1) + L"\""), nullptr);
    const std::vector<CString> items = m_driver.ComboItems(m_main, 1026);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0], CString(Queue(0).c_str()));
    EXPECT_EQ(items[1], CString(Queue(1).c_str()));
    EXPECT_EQ(m_driver.ComboSelection(m_main, 1026), 1);
    EXPECT_EQ(m_driver.GetText(m_main, 1120), L"SNMB02");
    EXPECT_EQ(std::wstring(m_driver.GetText(m_main, 1292)), L"KV10.07");
    EXPECT_EQ(m_driver.GetText(m_main, 1116), L"Ver.1.0.0.1");
    EXPECT_EQ(m_driver.GetWindowText(m_main), L"KV470 Printer Maintenance Tool [M0000]");
    Screen(m_main, L"main_dialog");

    m_driver.SelectCombo(m_main, 1026, 0);
    EXPECT_EQ(m_driver.GetText(m_main, 1120), L"SNMA01");
    EXPECT_EQ(m_driver.GetText(m_main, 1292), L"KV10.05");
    EXPECT_TRUE(m_driver.MessageBoxes().empty());
    EXPECT_TRUE(CloseTool());
}

// Not a timed test (nothing holds the figure): the time from the tool's start until its main dialog
// is shown with its own first paint done and its thread idle, for `tools/kv window-times`.
TEST_F(MainDialog, DISABLED_WindowTime)
{
    ASSERT_NO_FATAL_FAILURE(Register(kTwoPrinters));
    LARGE_INTEGER frequency{}, start{}, ready{};
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    ASSERT_NE(StartTool(L"/p \"" + Queue(1) + L"\""), nullptr);
    ASSERT_TRUE(kv::uidriver::WaitUntilPainted(m_main));
    QueryPerformanceCounter(&ready);
    EXPECT_EQ(m_driver.GetText(m_main, 1120), L"SNMB02") << "the printer's serial number is shown";
    std::printf("window-time: maintenance tool main dialog: %.1f ms\n",
                1000.0 * static_cast<double>(ready.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart));
    EXPECT_TRUE(CloseTool());
}

TEST_F(MainDialog, APrinterNotListedSelectsTheFirstAndNoPrinterShowsDashes)
{
    ASSERT_NO_FATAL_FAILURE(Register(kTwoPrinters));
    ASSERT_NE(StartTool(L"/P \"No Such Printer\""), nullptr);
    EXPECT_EQ(m_driver.ComboSelection(m_main, 1026), 0);
    EXPECT_EQ(m_driver.GetText(m_main, 1120), L"SNMA01");
    EXPECT_TRUE(CloseTool());

    ASSERT_NO_FATAL_FAILURE(Register({}));
    ASSERT_NE(StartTool(), nullptr);
    EXPECT_TRUE(m_driver.ComboItems(m_main, 1026).empty());
    EXPECT_EQ(m_driver.GetText(m_main, 1120), L"-");
    EXPECT_EQ(m_driver.GetText(m_main, 1292), L"-");
    Screen(m_main, L"main_dialog_no_printer");
    EXPECT_TRUE(CloseTool());
}

TEST_F(MainDialog, APrinterLockedByAnotherProgramIsNamedAndLeftUnselected)
{
    ASSERT_NO_FATAL_FAILURE(Register(kTwoPrinters));
    sdktest::HolderProgram holder(L"\"" + Queue(0) + L"\" 1");
    ASSERT_TRUE(holder.Ready());
    StartTool(L"", false);  // the box comes while the dialog starts
    const MessageBoxInfo box = m_driver.WaitForMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box.caption, L"KV470 Printer Maintenance Tool");
    EXPECT_EQ(box.text, CString(L"Processing. Maintenance cannot be performed.\n") + Queue(0).c_str());
    Screen(box.hwnd, L"message_printer_locked");
    m_driver.AnswerMessageBox(box, IDOK);
    ASSERT_NE(WaitForMain(), nullptr);
    EXPECT_EQ(m_driver.ComboSelection(m_main, 1026), -1);
    EXPECT_EQ(m_driver.GetText(m_main, 1120), L"-");
    EXPECT_EQ(m_driver.GetText(m_main, 1292), L"-");

    // The other printer opens and is locked here: a second program cannot lock it now.
    m_driver.SelectCombo(m_main, 1026, 1);
    EXPECT_EQ(m_driver.GetText(m_main, 1120), L"SNMB02");
    {
        sdktest::HolderProgram second(L"\"" + Queue(1) + L"\" 1");
        EXPECT_FALSE(second.Ready());
    }
    // Choosing the locked one again releases the other first (its box is answered).
    m_driver.SelectCombo(m_main, 1026, 0);
    const MessageBoxInfo again = m_driver.WaitForMessageBox();
    ASSERT_TRUE(again);
    m_driver.AnswerMessageBox(again, IDOK);
    m_driver.Ui().Call([] { return 0; });
    sdktest::HolderProgram released(L"\"" + Queue(1) + L"\" 1");
    EXPECT_TRUE(released.Ready());
    EXPECT_TRUE(CloseTool());
}

TEST_F(MainDialog, PrinterManagementRefusesWhileAnotherPrinterIsLockedElsewhere)
{
    ASSERT_NO_FATAL_FAILURE(Register(kTwoPrinters));
    ASSERT_NE(StartTool(), nullptr);  // the first printer is selected and locked here
    {
        sdktest::HolderProgram holder(L"\"" + Queue(1) + L"\" 1");
        ASSERT_TRUE(holder.Ready());
        m_driver.Click(m_main, 1114);
        const MessageBoxInfo box = m_driver.WaitForMessageBox();
        ASSERT_TRUE(box);
        EXPECT_EQ(box.caption, L"Printer Management");
        EXPECT_EQ(box.text, L"Processing. Maintenance cannot be performed.");
        m_driver.AnswerMessageBox(box, IDOK);
    }
    // Nothing stays locked: the released printer can be locked by another program.
    m_driver.Ui().Call([] { return 0; });
    sdktest::HolderProgram after(L"\"" + Queue(1) + L"\" 1");
    EXPECT_TRUE(after.Ready());
    EXPECT_TRUE(CloseTool());
}

// An SDK event as the SDK's callback thread delivers it.
void DeliverEvent(uint32_t code, uint32_t occurred)
{
    QRMEventCallbackData data{};
    data.EventCode = code;
    data.IsEventOccurred = occurred;
    OnEventCallback(&data);
}

TEST_F(MainDialog, UnknownPaperIsShownAboveTheToolWhileTheCallbackThreadWaits)
{
    ASSERT_NO_FATAL_FAILURE(Register(kTwoPrinters));
    ASSERT_NE(StartTool(), nullptr);
    std::atomic<bool> delivered{false};
    std::thread callback([&] {
        DeliverEvent(21109, 1);
        delivered = true;
    });
    const MessageBoxInfo box = m_driver.WaitForMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box.caption, L"Paper Settings");
    EXPECT_EQ(box.text, L"Cannot recognize the paper type. Update the paper information.");
    EXPECT_EQ(GetWindow(box.hwnd, GW_OWNER), m_main);
    Screen(box.hwnd, L"message_unknown_paper");
    EXPECT_FALSE(delivered.load());  // the send waits for the operator
    m_driver.AnswerMessageBox(box, IDOK);
    callback.join();
    EXPECT_TRUE(delivered.load());

    // Events the operator does not see, and a reset: no box.
    DeliverEvent(35101, 1);
    DeliverEvent(21109, 0);
    DeliverEvent(12345, 1);
    m_driver.Ui().Call([] { return 0; });
    EXPECT_EQ(m_driver.MessageBoxes().size(), 1u);
    EXPECT_TRUE(CloseTool());
}

TEST_F(MainDialog, AForeignSdkMessageWithAnyParameterIsIgnored)
{
    ASSERT_NO_FATAL_FAILURE(Register(kTwoPrinters));
    ASSERT_NE(StartTool(), nullptr);
    // Any process on the desktop can send 0x401: its parameter is no record of ours.
    for (LPARAM junk : {LPARAM(0x12345678), LPARAM(1), LPARAM(0)}) {
        EXPECT_EQ(m_driver.Send(m_main, WM_SDK_CALLBACK, SDK_CALLBACK_EVENT, junk), 0);
    }
    m_driver.Ui().Call([] { return 0; });
    EXPECT_TRUE(m_driver.MessageBoxes().empty());
    EXPECT_TRUE(IsWindow(m_main));
    EXPECT_TRUE(CloseTool());
}

TEST_F(MainDialog, TheWalkthroughShowsEveryBoxAndEscapeStopsIt)
{
    ASSERT_NO_FATAL_FAILURE(Register({}));
    WriteFlags(0, 1);
    ASSERT_NE(StartTool(), nullptr);
    m_driver.Post(m_main, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    m_driver.Ui().Call([] { return 0; });
    EXPECT_TRUE(m_driver.MessageBoxes().empty());  // "localizecheck" 0: nothing

    WriteFlags(1, 1);
    m_driver.Post(m_main, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 5));  // outside the corner
    m_driver.Ui().Call([] { return 0; });
    EXPECT_TRUE(m_driver.MessageBoxes().empty());

    // The whole walk: 86 boxes, the first naming a sample printer, the last the unknown paper.
    m_driver.Post(m_main, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 11));
    // Each box is waited for (a real-time guard against a hang only); once the 86th is answered
    // the walk's handler returns, and no box came after it.
    std::vector<MessageBoxInfo> seen;
    while (seen.size() < 86u) {
        const MessageBoxInfo box = m_driver.WaitForMessageBox();
        if (!box) break;
        seen.push_back(box);
        if (seen.size() == 8) Screen(box.hwnd, L"message_power_cleaning_refused");
        m_driver.AnswerMessageBox(box, IDOK);
    }
    ASSERT_EQ(seen.size(), 86u);
    m_driver.Ui().Call([] { return 0; });
    ASSERT_EQ(m_driver.MessageBoxes().size(), 86u) << "a box after the walk's last";
    EXPECT_EQ(seen[0].caption, L"KV470 Printer Maintenance Tool");
    EXPECT_EQ(seen[0].text, L"Processing. Maintenance cannot be performed.\nQuintara KV470");
    EXPECT_EQ(seen[7].caption, L"Forced Cleaning");
    EXPECT_EQ(seen[7].text,
              L"Cannot perform power cleaning.\nReplace the ink cartridge or the maintenance cartridge shown below, "
              L"and then perform cleaning again.\nThe cartridge being used can be reinstalled for printing.\n\n"
              L"Yellow, Sky Blue, Cyan, Pink, Black, Magenta\nMaintenance Cartridge");
    const auto reg = std::find_if(seen.begin(), seen.end(), [](const MessageBoxInfo& b) {
        return b.text.Find(L"1 registered, 1 deleted.") >= 0;
    });
    ASSERT_NE(reg, seen.end());
    EXPECT_EQ(reg->text, L"Registering/deleting the printer is complete. 1 registered, 1 deleted.\n\nYou need to restart your computer.");
    EXPECT_EQ(seen.back().caption, L"Paper Settings");
    EXPECT_EQ(seen.back().text, L"Cannot recognize the paper type. Update the paper information.");

    // Escape held when the third box closes ends the walk there.
    afx::testing::HeldKeys keys;
    afx::ScopedKeyStates installKeys(keys);
    m_driver.Post(m_main, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(0, 0));
    for (int i = 0; i < 3; ++i) {
        const MessageBoxInfo box = m_driver.WaitForMessageBox();
        ASSERT_TRUE(box) << i;
        if (i == 2) keys.Hold(VK_ESCAPE);
        m_driver.AnswerMessageBox(box, IDOK);
    }
    m_driver.Ui().Call([] { return 0; });
    EXPECT_EQ(m_driver.MessageBoxes().size(), 86u + 3u);
    keys.Release(VK_ESCAPE);
    EXPECT_TRUE(CloseTool());
}

TEST_F(MainDialog, TheJapaneseModuleGivenWithLServesTheDialogs)
{
    // The language module beside the program, named by the program and the language's code.
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::filesystem::path program(self);
    const std::filesystem::path module = program.parent_path() / (program.stem().wstring() + L"JPN.dll");
    ASSERT_TRUE(CopyFileW((program.parent_path() / L"WrenmoorJPN.dll").c_str(), module.c_str(), FALSE));
    ASSERT_NO_FATAL_FAILURE(Register({}));
    ASSERT_NE(StartTool(L"/L 411"), nullptr);
    EXPECT_EQ(m_driver.GetWindowText(m_main), L"KV470 プリンターメンテナンスツール [M0000]");
    EXPECT_EQ(m_app->m_nLCID, 0x411);
    Screen(m_main, L"main_dialog_jpn");
    EXPECT_TRUE(CloseTool());
    AfxSetResourceHandle(GetModuleHandleW(nullptr));
    if (HMODULE loaded = GetModuleHandleW(module.c_str())) FreeLibrary(loaded);
    DeleteFileW(module.c_str());
}

class Start : public MainteTool {};

TEST_F(Start, ASecondToolExitsAtOnceWithoutAWindow)
{
    // The first instance holds the logon's mutex.
    kv::platform::UniqueHandle first(CreateMutexW(nullptr, FALSE, kWrenmoorMutexName));
    ASSERT_TRUE(first);
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::filesystem::path(self).parent_path().wstring() + L"\\Wrenmoor.exe\"";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    kv::platform::UniqueHandle process(pi.hProcess), thread(pi.hThread);
    ASSERT_EQ(WaitForSingleObject(pi.hProcess, afx::testing::kGuardMs), WAIT_OBJECT_0);
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(FindWindowW(L"#32770", L"KV470 Printer Maintenance Tool [M0000]"), nullptr);
}

TEST_F(Start, FlagsAndTheRestartOfWindows)
{
    EXPECT_EQ(GetIniFlag(L"localizecheck", 0), 0);  // no settings file: the defaults
    EXPECT_EQ(GetIniFlag(L"reboot", 1), 1);
    KvPeClearRestarts();
    WriteFlags(0, 0);
    EXPECT_EQ(GetIniFlag(L"reboot", 1), 0);
    EXPECT_TRUE(Reboot());
    EXPECT_EQ(KvPeRestartCount(nullptr), 0);  // "reboot" 0: nothing is called

    WriteFlags(1, 1);
    EXPECT_EQ(GetIniFlag(L"localizecheck", 0), 1);
    EXPECT_TRUE(Reboot());
    UINT flags = 0;
    EXPECT_EQ(KvPeRestartCount(&flags), 1);
    EXPECT_EQ(flags, static_cast<UINT>(EWX_REBOOT));

    // A refused restart is reported as such.
    KvPeSetRestartRefusal(ERROR_ACCESS_DENIED);
    EXPECT_FALSE(Reboot());
    EXPECT_EQ(KvPeRestartCount(nullptr), 2);
    KvPeClearRestarts();
}

TEST_F(Start, TheErrorHistoryFileAndMessageBoxTexts)
{
    const std::wstring path = ScreensFolder() + L"..\\history_test.txt";
    const std::vector<ErrorHistoryRow> normal = {{L"1", L"E01", L"0000", L"2015/03/05 09:07", L"Paper out"}};
    ASSERT_TRUE(WriteErrorHistory(path.c_str(), nullptr, &normal));
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const std::wstring expected = L"NORMAL ERROR\t\t\t\t\r\n1\tE01\t0000\t2015/03/05 09:07\tPaper out\r\n";
    ASSERT_EQ(bytes.size(), 2 + expected.size() * 2);
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0xFF);
    EXPECT_EQ(static_cast<uint8_t>(bytes[1]), 0xFE);
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(bytes.data() + 2), expected.size()), expected);
    DeleteFileW(path.c_str());
    EXPECT_FALSE(WriteErrorHistory(L"Z:\\no\\such\\folder\\history.txt", nullptr, &normal));

    // A text id without a string gives an empty text.
    m_driver.Start([] { ShowMessageBox(nullptr, 9999, 215, MB_OK); });
    const MessageBoxInfo box = m_driver.WaitForMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box.caption, L"KV470 Printer Maintenance Tool");
    EXPECT_EQ(box.text, L"");
    m_driver.AnswerMessageBox(box, IDOK);
    EXPECT_TRUE(m_driver.WaitForExit());
}

}  // namespace
}  // namespace mainte

namespace mainte {
namespace {

// The error-text table of the ink alert, found through a registry key of this test program.
class InkAlert : public MainteTool {
protected:
    void SetUp() override
    {
        MainteTool::SetUp();
        m_key = L"SOFTWARE\\KvMainteTest" + std::to_wstring(GetCurrentProcessId());
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, m_key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const std::wstring table = L"Z:" KV_MAINTE_FIXTURES L"/ErrorTable.ini";
        for (const wchar_t* name : {L"ErrorTable_EN", L"ErrorTable_en", L"ErrorTable_en-US"}) {
            RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(table.c_str()),
                           static_cast<DWORD>((table.size() + 1) * sizeof(wchar_t)));
        }
        RegCloseKey(key);
        ZULSetErrorTableKeyForTests(m_key);
    }
    void TearDown() override
    {
        MainteTool::TearDown();
        ZULSetErrorTableKeyForTests(L"");
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, m_key.c_str());
        KvPeSetUserGeoId(GEOID_NOT_AVAILABLE);
    }
    // The ink event as the SDK's callback thread sends it.
    static void DeliverInkEvent(uint32_t occurred, std::vector<uint32_t> inks)
    {
        std::thread([&] {
            QRMEventCallbackData data{};
            data.EventCode = 22206;
            data.IsEventOccurred = occurred;
            for (size_t i = 0; i < inks.size() && i < 8; ++i) data.Parameter[i] = inks[i];
            OnEventCallback(&data);
        }).join();
    }
    std::wstring m_key;
};

TEST_F(InkAlert, ShowsTheTableTextsAndInksInTheRegionsLayoutAndAnswersOnce)
{
    const struct {
        GEOID geo;
        int layout;
        std::vector<uint32_t> inks;
        const wchar_t *t1285, *t1286, *t1287, *t1288, *t1289;
    } cases[] = {
        {244, 0, {3, 1, 0, 5}, L"The ink cartridges below are not genuine.\r\nPrinting may be affected.", L"Cyan\r\nYellow",
         L"Use them anyway?", L"", L""},
        // Six values at most (the 6 is not read); 9 names no ink and is left out: five inks.
        {238, 1, {1, 2, 3, 9, 4, 5, 6}, L"The ink cartridges below are not genuine.\r\nPrinting may be affected.",
         L"Use them anyway?", L"Cartridges from other makers are not covered.", L"Yellow\r\nCyan\r\nBlack", L"Sky Blue\r\nPink"},
        {94, 2, {6}, L"The ink cartridges below are not genuine.\r\nPrinting may be affected.", L"Magenta",
         L"Use them anyway?", L"", L""},
    };
    ASSERT_NO_FATAL_FAILURE(Register({kTwoPrinters[0]}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        KvPeSetUserGeoId(c.geo);
        ASSERT_NE(StartTool(L"/L 409"), nullptr);
        DeliverInkEvent(1, c.inks);
        const HWND alert = m_driver.WaitForDialog(181);
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(std::wstring(m_driver.GetWindowText(alert)), Queue(0) + L" (SNMA01)");
        EXPECT_EQ(std::wstring(m_driver.GetText(alert, 1285)), c.t1285);
        EXPECT_EQ(std::wstring(m_driver.GetText(alert, 1286)), c.t1286);
        EXPECT_EQ(std::wstring(m_driver.GetText(alert, 1287)), c.t1287);
        EXPECT_EQ(std::wstring(m_driver.GetText(alert, 1288)), c.t1288);
        EXPECT_EQ(std::wstring(m_driver.GetText(alert, 1289)), c.t1289);
        EXPECT_EQ(m_driver.GetText(alert, 1001), L"Use");
        EXPECT_EQ(m_driver.GetText(alert, 1003), L"Stop");
        EXPECT_FALSE(m_driver.Ui().Call([&] { return IsWindowEnabled(m_main) != FALSE; }));
        Screen(alert, L"ink_alert_layout" + std::to_wstring(c.layout));

        // A second event while the alert exists shows nothing more.
        DeliverInkEvent(1, c.inks);
        int alive = 0;
        for (const auto& d : m_driver.Dialogs()) alive += d.alive && d.templateId == 181;
        EXPECT_EQ(alive, 1);
        // An answer hides it and gives the input back; the event's end removes it.
        m_driver.Click(alert, 1003);
        EXPECT_FALSE(m_driver.IsVisible(alert));
        EXPECT_TRUE(m_driver.Ui().Call([&] { return IsWindowEnabled(m_main) != FALSE; }));
        EXPECT_TRUE(m_driver.Ui().Call([&] { return IsWindow(alert) != FALSE; }));
        DeliverInkEvent(0, {});
        EXPECT_TRUE(m_driver.WaitForClosed(alert));
        EXPECT_TRUE(CloseTool());
    }
}

TEST_F(InkAlert, ProgressDialogDisablesItsOwnerAndComesToTheFrontByItsTimer)
{
    ASSERT_NO_FATAL_FAILURE(Register({}));
    ASSERT_NE(StartTool(), nullptr);
    CProgressDlg progress;
    progress.SetTitle(L"Diagnostic Cleaning in Progress");
    progress.SetMessage(L"Do not turn off the printer.");
    progress.m_bTopMost = TRUE;
    m_driver.Ui().Run([&] { progress.Open(CWnd::FromHandle(m_main)); });
    const HWND dialog = m_driver.WaitForDialog(150);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(m_driver.GetWindowText(dialog), L"Diagnostic Cleaning in Progress");
    EXPECT_EQ(m_driver.GetText(dialog, 1126), L"Do not turn off the printer.");
    EXPECT_EQ(m_driver.GetText(dialog, 1083), L"Processing");
    EXPECT_FALSE(m_driver.Ui().Call([&] { return IsWindowEnabled(m_main) != FALSE; }));
    Screen(dialog, L"progress");
    // Another top-most window covers it; timer 2 brings it back on top.
    const HWND cover = m_driver.Ui().Call([] {
        return CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"cover", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                               nullptr, nullptr, nullptr);
    });
    ASSERT_NE(cover, nullptr);
    EXPECT_TRUE(m_driver.FireTimer(dialog, CProgressDlg::kOnTopTimer));
    EXPECT_EQ(m_driver.Ui().Call([] { return GetTopWindow(nullptr); }), dialog);
    m_driver.Ui().Call([&] { return DestroyWindow(cover); });
    m_driver.Ui().Run([&] { progress.Close(); });
    EXPECT_TRUE(m_driver.WaitForClosed(dialog));
    EXPECT_EQ(progress.m_nFinished, 1);
    EXPECT_TRUE(m_driver.Ui().Call([&] { return IsWindowEnabled(m_main) != FALSE; }));
    EXPECT_FALSE(m_driver.FireTimer(dialog, CProgressDlg::kOnTopTimer));
    // Opened again over the same owner.
    progress.m_bTopMost = FALSE;
    progress.SetTitle(L"");
    m_driver.Ui().Run([&] { progress.Open(CWnd::FromHandle(m_main)); });
    const HWND second = m_driver.WaitForDialog(150);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(m_driver.GetWindowText(second), L"Processing");
    m_driver.Ui().Run([&] { progress.Close(); });
    EXPECT_TRUE(CloseTool());
}

}  // namespace
}  // namespace mainte

namespace mainte {
namespace {

class OperationConditions : public MainteTool {
protected:
    uint32_t Handle() { return static_cast<CWrenmoorDlg*>(m_app->m_pMainWnd)->PrinterHandle(); }
    // The registered printer's remembered settings (the SDK writes them once the printer took a
    // setting; the emulated printer's current settings do not follow its setting commands).
    ZULPrinterSetting Remembered()
    {
        ZULPrinterInfo info{};
        CPrinterDBAccessor* db = CPrinterDBAccessor::GetInstance();
        EXPECT_TRUE(db && db->GetPrinterInfoAt(0, info));
        return info.stPrinterSetting;
    }
    int32_t Read(int32_t id)
    {
        int32_t value = -1;
        EXPECT_EQ(QRM_GetPrinterInformation(SdkHandle(Handle()), id, &value), 0) << id;
        return value;
    }
    // Clicks the button and answers the box that follows; its caption and text.
    std::pair<CString, CString> ClickAndAnswer(HWND dlg, int id)
    {
        m_driver.Click(dlg, id);
        const MessageBoxInfo box = m_driver.WaitForMessageBox();
        if (!box) return {};
        m_driver.AnswerMessageBox(box, IDOK);
        return {box.caption, box.text};
    }
};

TEST_F(OperationConditions, EachScreenShowsThePrinterValueAndSetWritesTheChoice)
{
    ASSERT_NO_FATAL_FAILURE(Register({kTwoPrinters[0]}));
    ASSERT_NE(StartTool(), nullptr);

    m_driver.Click(m_main, 1023);
    const HWND menu = m_driver.WaitForDialog(136);
    ASSERT_NE(menu, nullptr);
    Screen(menu, L"operation_conditions");

    m_driver.Click(menu, 1005);
    const HWND saving = m_driver.WaitForDialog(139);
    ASSERT_NE(saving, nullptr);
    const std::vector<CString> choices = m_driver.ComboItems(saving, 1042);
    ASSERT_EQ(choices.size(), 6u);
    EXPECT_EQ(choices.front(), L"5 mins");
    EXPECT_EQ(choices.back(), L"2 hours");
    EXPECT_EQ(m_driver.ComboSelection(saving, 1042), Read(6) - 1);  // value 1 is the first entry
    Screen(saving, L"power_saving");
    m_driver.SelectCombo(saving, 1042, 5);  // "2 hours"
    EXPECT_EQ(ClickAndAnswer(saving, 1088), std::make_pair(CString(L"Power Saving"), CString(L"Applying settings is complete.")));
    EXPECT_EQ(Remembered().nPowerSave, 6);
    m_driver.Click(saving, 1212);
    EXPECT_TRUE(m_driver.WaitForClosed(saving));

    m_driver.Click(menu, 1038);
    const HWND buzzer = m_driver.WaitForDialog(143);
    ASSERT_NE(buzzer, nullptr);
    EXPECT_EQ(m_driver.GetCheck(buzzer, 1009), Read(5) == 0 ? 1 : 0);
    Screen(buzzer, L"warning_buzzer");
    m_driver.SetCheck(buzzer, 1009, false);
    m_driver.SetCheck(buzzer, 1010, true);
    EXPECT_EQ(ClickAndAnswer(buzzer, 1086).second, L"Applying settings is complete.");
    EXPECT_EQ(Remembered().nBuzzer, 1);  // "OFF" wrote 1
    m_driver.Click(buzzer, 1210);
    EXPECT_TRUE(m_driver.WaitForClosed(buzzer));

    m_driver.Click(menu, 1006);
    const HWND aid = m_driver.WaitForDialog(177);
    ASSERT_NE(aid, nullptr);
    Screen(aid, L"periodic_nozzle_check");
    m_driver.SetCheck(aid, 1266, false);
    m_driver.SetCheck(aid, 1264, true);
    EXPECT_EQ(ClickAndAnswer(aid, 1260), std::make_pair(CString(L"Periodic Nozzle Check"), CString(L"Applying settings is complete.")));
    EXPECT_EQ(Read(100), 0);
    m_driver.Click(aid, 1262);
    EXPECT_TRUE(m_driver.WaitForClosed(aid));
    m_driver.Click(menu, 1211);
    EXPECT_TRUE(m_driver.WaitForClosed(menu));
    EXPECT_TRUE(CloseTool());
}

TEST_F(OperationConditions, WithoutAPrinterTheScreensCloseOrInLocalisationCheckShowTheFirstChoice)
{
    ASSERT_NO_FATAL_FAILURE(Register({}));
    ASSERT_NE(StartTool(), nullptr);
    m_driver.Click(m_main, 1023);
    const HWND menu = m_driver.WaitForDialog(136);
    ASSERT_NE(menu, nullptr);
    const struct { int button; UINT screen; const wchar_t* caption; } screens[] = {
        {1038, 143, L"Warning Buzzer"}, {1005, 139, L"Power Saving"}, {1006, 177, L"Periodic Nozzle Check"}};
    for (const auto& s : screens) {
        m_driver.Click(menu, s.button);
        const MessageBoxInfo box = m_driver.WaitForMessageBox();
        ASSERT_TRUE(box) << s.screen;
        EXPECT_EQ(box.caption, s.caption);
        EXPECT_EQ(box.text, L"Cannot communicate with the selected printer.");
        m_driver.AnswerMessageBox(box, IDOK);
        const HWND screen = m_driver.WaitForDialog(s.screen);
        if (screen) {
            EXPECT_TRUE(m_driver.WaitForClosed(screen)) << s.screen;
        }
    }

    WriteFlags(1, 1);
    m_driver.Click(menu, 1005);
    const HWND saving = m_driver.WaitForDialog(139);
    ASSERT_NE(saving, nullptr);
    EXPECT_EQ(m_driver.ComboSelection(saving, 1042), 0);  // "5 mins"
    EXPECT_EQ(ClickAndAnswer(saving, 1088).second, L"Setup failed.");
    EXPECT_TRUE(IsWindow(saving));
    m_driver.Click(saving, 1212);
    m_driver.Click(menu, 1038);
    const HWND buzzer = m_driver.WaitForDialog(143);
    ASSERT_NE(buzzer, nullptr);
    EXPECT_EQ(m_driver.GetCheck(buzzer, 1009), 1);
    m_driver.Click(buzzer, 1210);
    m_driver.Click(menu, 1211);
    EXPECT_TRUE(CloseTool());
}

}  // namespace
}  // namespace mainte

namespace mainte {
namespace {

class HeadMaintenance : public MainteTool {
protected:
    // Clicks Execute and lets the printer's time pass until the screen shows its result box;
    // the box (answered) and whether the progress dialog was up meanwhile. The clock stands
    // still until the tool shows the progress dialog or a box (a maintenance cannot end without
    // time passing, so a running one shows its progress first); then it moves half a second a
    // step, each step waiting for the tool's threads to sleep again, until the result box shows.
    // Real time only guards against a hang. `whileRunning` runs once the progress dialog is up,
    // before the printer's time moves.
    MessageBoxInfo Execute(HWND screen, int button, bool* progressShown = nullptr,
                           const std::function<void()>& whileRunning = {})
    {
        m_driver.Click(screen, button);
        const auto guard = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStepGuardMs);
        HWND progress = nullptr;
        MessageBoxInfo box;
        while (!progress && !box && std::chrono::steady_clock::now() < guard) {
            progress = m_driver.WaitForDialog(150, 20);
            if (!progress) box = m_driver.WaitForMessageBox(0);
        }
        if (progressShown) *progressShown = progress != nullptr;
        if (progress && whileRunning) whileRunning();
        if (progress) {
            EXPECT_FALSE(m_driver.Ui().Call([&] { return IsWindowEnabled(screen) != FALSE; }));
            EXPECT_EQ(g_hCurrentScreenWnd.load(), screen);
            // Messages that are no completion of ours leave it waiting.
            m_driver.Send(screen, WM_SDK_CALLBACK, SDK_CALLBACK_MAINTENANCE, 0x1234);
            m_driver.Send(screen, WM_SDK_CALLBACK, SDK_CALLBACK_EVENT, 0);
            EXPECT_TRUE(m_driver.Ui().Call([&] { return IsWindow(progress) != FALSE; }));
            if (m_progressShots++ == 0) Screen(progress, L"progress_diagnostic_cleaning");
        }
        while (!box && std::chrono::steady_clock::now() < guard) {
            KvPeClockAdvance(500);
            box = m_driver.WaitForMessageBox(20);
        }
        EXPECT_TRUE(box) << "no result box within " << kStepGuardMs / 1000 << " s";
        if (box) m_driver.AnswerMessageBox(box, IDOK);
        m_driver.Ui().Call([] { return 0; });
        EXPECT_EQ(g_hCurrentScreenWnd.load(), nullptr);
        EXPECT_TRUE(m_driver.Ui().Call([&] { return IsWindowEnabled(screen) != FALSE; }));
        return box;
    }
    static constexpr int kStepGuardMs = 120000;
    int m_progressShots = 0;
    kv::patterns::PatternHead m_patternHead;
};

TEST_F(HeadMaintenance, EachScreenRunsItsMaintenanceOnThePrinterAndShowsTheResult)
{
    // The installation has no check-pattern file: one a demo run left in this prefix is put
    // aside for the test and back afterwards.
    wchar_t data[MAX_PATH] = {};
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, data), S_OK);
    const std::wstring pattern = std::wstring(data) + L"\\Quintara\\KV470\\maintenance\\NozzleCheck.prn";
    if (std::ifstream before{std::filesystem::path(pattern), std::ios::binary}) {
        m_saved[pattern] = std::string((std::istreambuf_iterator<char>(before)), std::istreambuf_iterator<char>());
        m_written.push_back(pattern);
    }
    DeleteFileW(pattern.c_str());
    ASSERT_NO_FATAL_FAILURE(Register({kTwoPrinters[0]}));
    KvEmuSetWorkPolls(Emu(0).c_str(), 2);
    KvEmuSetTank(Emu(0).c_str(), 40);
    // Sky Blue and Black at 4 per cent, too little for a power cleaning; the others full.
    const uint8_t colours[6] = {0x05, 0x06, 0x03, 0x07, 0x01, 0x04};
    for (uint32_t slot = 0; slot < 6; ++slot) {
        const uint8_t level = slot == 1 || slot == 4 ? 4 : 80;  // the letter byte as a value: a level
        const KvEmuInk ink{colours[slot], level, level};
        KvEmuSetInk(Emu(0).c_str(), slot, &ink);
    }
    ASSERT_NE(StartTool(), nullptr);
    m_driver.Click(m_main, 1019);
    const HWND menu = m_driver.WaitForDialog(129);
    ASSERT_NE(menu, nullptr);
    Screen(menu, L"head_maintenance");

    m_driver.Click(menu, 1084);
    const HWND diagnostic = m_driver.WaitForDialog(151);
    ASSERT_NE(diagnostic, nullptr);
    Screen(diagnostic, L"diagnostic_cleaning");
    bool progress = false;
    MessageBoxInfo box = Execute(diagnostic, 1252, &progress);
    EXPECT_TRUE(progress);
    EXPECT_EQ(box.caption, L"Diagnostic Cleaning");
    // The printer's nozzle check after the cleaning finds every row firing.
    EXPECT_EQ(std::wstring(box.text), L"Diagnostic cleaning completed.");
    m_driver.Click(diagnostic, 1207);
    EXPECT_TRUE(m_driver.WaitForClosed(diagnostic));

    m_driver.Click(menu, 1027);
    const HWND forced = m_driver.WaitForDialog(130);
    ASSERT_NE(forced, nullptr);
    Screen(forced, L"forced_cleaning");
    box = Execute(forced, 1031);
    EXPECT_EQ(box.caption, L"Forced Cleaning");
    EXPECT_EQ(box.text, L"Normal cleaning is complete. Perform a [Print Check Pattern] from [Nozzle Check], and check "
                        L"if any nozzles are clogged.");
    m_driver.SetCheck(forced, 1029, false);
    m_driver.SetCheck(forced, 1030, true);
    box = Execute(forced, 1031);
    EXPECT_EQ(std::wstring(box.text),
              L"Cannot perform power cleaning.\nReplace the ink cartridge or the maintenance cartridge shown below, "
              L"and then perform cleaning again.\nThe cartridge being used can be reinstalled for printing.\n\n"
              L"Sky Blue, Black");
    m_driver.Click(forced, 1208);
    EXPECT_TRUE(m_driver.WaitForClosed(forced));

    m_driver.Click(menu, 1028);
    const HWND nozzle = m_driver.WaitForDialog(131);
    ASSERT_NE(nozzle, nullptr);
    Screen(nozzle, L"nozzle_check");
    box = Execute(nozzle, 1251);
    EXPECT_EQ(box.caption, L"Nozzle Check");
    EXPECT_EQ(std::wstring(box.text), L"Auto nozzle check is complete.");  // every row fires
    m_driver.SetCheck(nozzle, 1032, false);
    m_driver.SetCheck(nozzle, 1033, true);
    box = Execute(nozzle, 1251);
    EXPECT_EQ(box.text, L"Printing failed.");  // the installation has no check-pattern file
    m_driver.Click(nozzle, 1209);
    m_driver.Click(menu, 1206);
    EXPECT_TRUE(m_driver.WaitForClosed(menu));
    EXPECT_TRUE(CloseTool());
}

TEST_F(HeadMaintenance, TheNozzleCheckPrintsTheInstalledCheckPatternOnThePrinter)
{
    wchar_t data[MAX_PATH] = {};
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, data), S_OK);
    const std::filesystem::path folder = std::filesystem::path(data) / L"Quintara" / L"KV470" / L"maintenance";
    std::filesystem::create_directories(folder);
    const std::string job = GeneratedPattern("NozzleCheck.prn");
    ASSERT_FALSE(job.empty());
    Install(folder / L"NozzleCheck.prn", job);
    ASSERT_TRUE(ReadPatternHead(&m_patternHead));
    ASSERT_EQ(m_patternHead.rowColours[1], 0x02) << "the second row prints cyan";
    ASSERT_NO_FATAL_FAILURE(Register({kTwoPrinters[0]}));
    KvEmuSetWorkPolls(Emu(0).c_str(), 2);
    ASSERT_NE(StartTool(), nullptr);
    m_driver.Click(m_main, 1019);
    const HWND menu = m_driver.WaitForDialog(129);
    ASSERT_NE(menu, nullptr);
    m_driver.Click(menu, 1028);
    const HWND nozzle = m_driver.WaitForDialog(131);
    ASSERT_NE(nozzle, nullptr);
    // The printer's cyan nozzle 37 does not fire; its preview of the page is kept.
    KvPeResetJobDecoding(Emu(0).c_str());
    const uint16_t clogged = 37;
    ASSERT_EQ(KvPeSetMissingNozzles(Emu(0).c_str(), 0x02, &clogged, 1), KVPE_OK);
    char temp[MAX_PATH] = {};
    ASSERT_GT(GetTempPathA(MAX_PATH, temp), 0u);
    const std::string preview = std::string(temp) + "mainte_nozzlecheck_" + std::to_string(GetCurrentProcessId());
    ASSERT_EQ(KvPeSetJobPreview(Emu(0).c_str(), preview.c_str(), 1), KVPE_OK);
    m_driver.SetCheck(nozzle, 1032, false);
    m_driver.SetCheck(nozzle, 1033, true);   // print the check pattern
    const MessageBoxInfo box = Execute(nozzle, 1251);
    EXPECT_EQ(box.caption, L"Nozzle Check");
    EXPECT_EQ(std::wstring(box.text), L"Check pattern has been printed. If there are any gaps in the check pattern, the "
                                      L"nozzles are clogged. Perform [Forced Cleaning].");
    // The printer decoded the pattern's page: every nozzle of the six rows fired its dash of 12
    // dots, but the clogged one.
    const KvEmuDecodedJob printed = Decoded(0);
    KvPeSetMissingNozzles(Emu(0).c_str(), 0x02, nullptr, 0);
    KvPeSetJobPreview(Emu(0).c_str(), "", 1);
    EXPECT_EQ(printed.ok, 1) << printed.error;
    EXPECT_EQ(printed.pages, 1);
    EXPECT_EQ(printed.offset, job.size());
    EXPECT_EQ(printed.dotsFired, DotsOf(job) - 12);
    EXPECT_EQ(printed.dotsFired, 6 * 180 * 12 - 12);
    // Its preview shows the gap: the cyan ink's preview is white where nozzle 37's dash belongs
    // (step 7 of the cyan staircase, on the nozzle's line) and inked on its neighbours' dashes.
    kv470emu::PreviewImage cyan;
    ASSERT_TRUE(kv470emu::ReadPng(preview + "_page1_ink02.png", &cyan));
    const auto inked = [&](int nozzle) {
        const kv::patterns::Dash dash = kv::patterns::NozzleCheckDash(m_patternHead, 1, nozzle);
        int count = 0;
        for (int32_t x = dash.firstColumn; x < dash.endColumn; ++x) {
            const size_t at = (static_cast<size_t>(dash.line) * cyan.width + x) * 3;
            if (at + 2 < cyan.rgb.size() && (cyan.rgb[at] != 255 || cyan.rgb[at + 1] != 255 || cyan.rgb[at + 2] != 255))
                ++count;
        }
        return count;
    };
    EXPECT_EQ(inked(37), 0);
    EXPECT_EQ(inked(36), 12);
    EXPECT_EQ(inked(38), 12);
    EXPECT_EQ(inked(47), 12) << "the next dash on step 7";
    for (const char* suffix : {"_page1.png", "_page1_ink00.png", "_page1_ink01.png", "_page1_ink02.png",
                               "_page1_ink04.png", "_page1_ink11.png", "_page1_ink12.png"})
        DeleteFileA((preview + suffix).c_str());

    // The automatic check of the same printer: the printer's own check finds the cyan row
    // clogged while its nozzle 37 does not fire, every row firing once it does, and a check the
    // printer ends in an error is a failed check.
    m_driver.SetCheck(nozzle, 1033, false);
    m_driver.SetCheck(nozzle, 1032, true);
    ASSERT_EQ(KvPeSetMissingNozzles(Emu(0).c_str(), 0x02, &clogged, 1), KVPE_OK);
    MessageBoxInfo result = Execute(nozzle, 1251);
    EXPECT_EQ(std::wstring(result.text), L"Clogged nozzles detected. Perform [Forced Cleaning].");
    ASSERT_EQ(KvPeSetMissingNozzles(Emu(0).c_str(), 0x02, nullptr, 0), KVPE_OK);
    result = Execute(nozzle, 1251);
    EXPECT_EQ(std::wstring(result.text), L"Auto nozzle check is complete.");
    result = Execute(nozzle, 1251, nullptr, [&] { KvEmuSetState(Emu(0).c_str(), KVEMU_ERROR); });
    EXPECT_EQ(std::wstring(result.text), L"Auto nozzle check failed.");
    KvEmuSetState(Emu(0).c_str(), KVEMU_IDLE);
    m_driver.Click(nozzle, 1209);
    m_driver.Click(menu, 1206);
    EXPECT_TRUE(m_driver.WaitForClosed(menu));
    EXPECT_TRUE(CloseTool());
}

TEST_F(HeadMaintenance, WithoutAPrinterExecuteTellsSoAndNothingWaits)
{
    ASSERT_NO_FATAL_FAILURE(Register({}));
    ASSERT_NE(StartTool(), nullptr);
    m_driver.Click(m_main, 1019);
    const HWND menu = m_driver.WaitForDialog(129);
    ASSERT_NE(menu, nullptr);
    m_driver.Click(menu, 1084);
    const HWND diagnostic = m_driver.WaitForDialog(151);
    ASSERT_NE(diagnostic, nullptr);
    m_driver.Click(diagnostic, 1252);
    const MessageBoxInfo box = m_driver.WaitForMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box.caption, L"Diagnostic Cleaning");
    EXPECT_EQ(box.text, L"Cannot communicate with the selected printer.");
    m_driver.AnswerMessageBox(box, IDOK);
    EXPECT_EQ(g_hCurrentScreenWnd.load(), nullptr);
    m_driver.Click(diagnostic, 1207);
    m_driver.Click(menu, 1206);
    EXPECT_TRUE(CloseTool());
}

}  // namespace
}  // namespace mainte

namespace mainte {
namespace {

TEST_F(Start, TheAdminProgramRunsElevatedAndItsExitCodeComesBack)
{
    KvPeClearLaunches();
    ASSERT_EQ(KvPeAnswerLaunch(L"Elsworth.exe", 7), KVPE_OK);
    DWORD code = 0;
    EXPECT_TRUE(RunApplication(&code, L"C:\\Program Files (x86)\\Quintara\\KV470\\Elsworth.exe", L"3 \"C:\\Spool\""));
    EXPECT_EQ(code, 7u);
    KvPeLaunch launch{};
    ASSERT_EQ(KvPeGetLaunch(0, &launch), KVPE_OK);
    EXPECT_EQ(std::wstring(launch.verb), L"runas");
    EXPECT_EQ(std::wstring(launch.parameters), L"3 \"C:\\Spool\"");
    EXPECT_EQ(launch.show, SW_SHOW);

    code = 12345;
    EXPECT_FALSE(RunApplication(&code, L"C:\\no\\such\\program.exe", L""));
    EXPECT_EQ(code, 12345u);  // not written when nothing started
    KvPeClearLaunches();
}

}  // namespace
}  // namespace mainte

namespace mainte {
namespace {

TEST_F(Start, APrintersStoredSettingFilesAreFoundByNameAndDeleted)
{
    wchar_t data[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, data);
    const std::filesystem::path folder = std::filesystem::path(data) / L"Quintara" / L"KV470" / L"printsettings";
    std::filesystem::create_directories(folder / L"GrayAdjust_SNX1_folder");
    const std::vector<std::wstring> removed = {L"GrayAdjust_snx1_700.dat", L"xBRSCACHE_SNX1.bin", L"ColorBase_SNX1_3.dat"};
    const std::vector<std::wstring> kept = {L"GrayAdjust_SNX2_700.dat", L"GrayAdjust_SNX.dat", L"Other_SNX1.dat"};
    for (const auto& name : removed) std::ofstream(folder / name) << "x";
    for (const auto& name : kept) std::ofstream(folder / name) << "x";

    ZULPrinterInfo printer{};
    wcscpy(printer.wstrSerialNo, L"SNX1");
    std::vector<std::wstring> found;
    EXPECT_EQ(FindPrintSettingFiles(1000, &printer, found), 0);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(std::filesystem::path(found[0]).filename().wstring(), L"GrayAdjust_snx1_700.dat");
    EXPECT_EQ(FindPrintSettingFiles(1000, nullptr, found), -1004);
    EXPECT_EQ(FindPrintSettingFiles(4242, &printer, found), -1004);  // no such data id

    EXPECT_EQ(DeletePrintSettingFiles(&printer), 0);
    for (const auto& name : removed) EXPECT_FALSE(std::filesystem::exists(folder / name)) << std::string(name.begin(), name.end());
    for (const auto& name : kept) EXPECT_TRUE(std::filesystem::exists(folder / name)) << std::string(name.begin(), name.end());
    EXPECT_TRUE(std::filesystem::is_directory(folder / L"GrayAdjust_SNX1_folder"));
    EXPECT_EQ(DeletePrintSettingFiles(nullptr), -1004);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace
}  // namespace mainte

namespace mainte {
namespace {

TEST_F(Start, SpoolQueuesAreCheckedForJobsUpToTheFirstThatHoldsOne)
{
    ASSERT_NO_FATAL_FAILURE(Register(kTwoPrinters));
    // Every local queue (source 1) includes those of test programs running beside this one, which
    // may come or go between the listing and the opening: the check is made all the same.
    auto check = [](int source, int expected) {
        int empty = -1;
        EXPECT_TRUE(CheckSpoolEmptyAll(&empty, source)) << source;
        EXPECT_EQ(empty, expected) << source;
    };
    check(0, 1);
    check(1, 1);
    DWORD job = 0;
    ASSERT_EQ(KvPeAddJob(Queue(1).c_str(), L"held page", 100, &job), KVPE_OK);
    check(0, 0);
    check(1, 0);
    KvPeRemoveJob(job);
}

TEST_F(Start, AQueueAddedOrDeletedByAnotherProgramDuringTheSpoolCheckIsNoFailure)
{
    ASSERT_NO_FATAL_FAILURE(Register(kTwoPrinters));
    DWORD job = 0;
    ASSERT_EQ(KvPeAddJob(Queue(1).c_str(), L"held page", 100, &job), KVPE_OK);
    // The listing of every local queue fails after its size was asked (the first call passes).
    const struct {
        const char* what;
        DWORD error, count;  // count 0: every call from then on
        bool made;
    } cases[] = {
        {"a queue came between the size and the list", ERROR_INSUFFICIENT_BUFFER, 1, true},
        {"queues came on every try", ERROR_INSUFFICIENT_BUFFER, 0, false},
        {"the spooler refused the list", ERROR_ACCESS_DENIED, 1, false},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(KvPeFailSpoolerCallAfter(L"EnumPrinters", 1, c.error, c.count), KVPE_OK);
        int empty = -1;
        const bool made = CheckSpoolEmptyAll(&empty, 1);
        KvPeClearSpoolerFailures();
        EXPECT_EQ(made, c.made) << c.what;
        if (c.made) {
            EXPECT_EQ(empty, 0) << c.what << ": the held job is found";
        }
    }
    // The first registered printer's queue is deleted: it holds no jobs; the second's job is still
    // found, and without it every queue counts as empty.
    ASSERT_TRUE(m_queues[0]->Remove());
    int empty = -1;
    EXPECT_TRUE(CheckSpoolEmptyAll(&empty, 0));
    EXPECT_EQ(empty, 0);
    KvPeRemoveJob(job);
    EXPECT_TRUE(CheckSpoolEmptyAll(&empty, 0));
    EXPECT_EQ(empty, 1);
}

}  // namespace
}  // namespace mainte

namespace mainte {
namespace {

TEST_F(HeadMaintenance, ARefusedStartLeavesTheScreenEnabledAndNothingWaiting)
{
    ASSERT_NO_FATAL_FAILURE(Register({kTwoPrinters[0]}));
    // The printer's maintenance-box byte is a state letter ('i'), no level: the SDK refuses
    // cleanings (-19).
    KvEmuSetTank(Emu(0).c_str(), 'i');
    ASSERT_NE(StartTool(), nullptr);
    m_driver.Click(m_main, 1019);
    const HWND menu = m_driver.WaitForDialog(129);
    ASSERT_NE(menu, nullptr);
    const struct { int open; UINT screen; int execute, back; const wchar_t* text; } refusals[] = {
        {1084, 151, 1252, 1207,
         L"Cannot perform diagnostic cleaning.\nReplace the maintenance cartridge, and then perform cleaning again.\n"
         L"The cartridge being used can be reinstalled for printing."},
        {1027, 130, 1031, 1208,
         L"Cannot perform normal cleaning.\nReplace the maintenance cartridge, and then perform cleaning again.\n"
         L"The cartridge being used can be reinstalled for printing."},
    };
    for (const auto& r : refusals) {
        m_driver.Click(menu, r.open);
        const HWND screen = m_driver.WaitForDialog(r.screen);
        ASSERT_NE(screen, nullptr);
        m_driver.Click(screen, r.execute);
        const MessageBoxInfo box = m_driver.WaitForMessageBox();
        ASSERT_TRUE(box) << r.screen;
        EXPECT_EQ(std::wstring(box.text), r.text);
        if (r.screen == 151) Screen(box.hwnd, L"message_diagnostic_cleaning_refused");
        m_driver.AnswerMessageBox(box, IDOK);
        m_driver.Ui().Call([] { return 0; });
        EXPECT_EQ(g_hCurrentScreenWnd.load(), nullptr);
        EXPECT_TRUE(m_driver.Ui().Call([&] { return IsWindowEnabled(screen) != FALSE; }));
        int progress = 0;
        for (const auto& d : m_driver.Dialogs()) progress += d.alive && d.templateId == 150;
        EXPECT_EQ(progress, 0);
        m_driver.Click(screen, r.back);
        EXPECT_TRUE(m_driver.WaitForClosed(screen));
    }
    m_driver.Click(menu, 1206);
    EXPECT_TRUE(CloseTool());
}

}  // namespace
}  // namespace mainte
