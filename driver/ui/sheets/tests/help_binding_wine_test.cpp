// The sheets' HTML help over the emulated help control: the topic of each template in the main
// help window with its window type defined from the help file's own, the dummy display while
// that type cannot be read, context help in the popup window at the cursor (on a desktop of the
// case's own), the display hook, the help mutex waited for on the clock seam, and the help
// companion asked to close its windows (a stand-in window of the companion's class and title in
// this process).
#include <windows.h>
#include <htmlhelp.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "driver/ui/engine/tests/EngineFixture.h"
#include "driver/ui/sheets/CHHelp.h"
#include "driver/ui/sheets/ComDlg.h"
#include "driver/ui/sheets/HelpTopics.h"
#include "driver/ui/sheets/PaperOptionDialogs.h"
#include "driver/ui/sheets/SheetState.h"
#include "driver/ui/sheets/tests/SheetTestSupport.h"
#include "tests/uidriver/OwnDesktop.h"
#include "layers/platformemu/emu_htmlhelp.h"
#include "layers/platformemu/platformemu_control.h"

namespace kv::driverui {
namespace {

const wchar_t kFile[] = L"C:\\KV470\\Help\\KV470Drv.chm";

std::vector<KvPeHelpCall> Calls() {
    std::vector<KvPeHelpCall> calls(static_cast<std::size_t>(KvPeHtmlHelpCallCount()));
    for (DWORD i = 0; i < calls.size(); ++i) KvPeHtmlHelpGetCall(i, &calls[i]);
    return calls;
}

std::wstring Topic(int helpId, const wchar_t* type) {
    wchar_t text[700];
    swprintf(text, 700, L"%ls::/html/0X%04X.htm>%ls", kFile, helpId, type);
    return text;
}

class HelpBinding : public ::testing::Test {
protected:
    void SetUp() override {
        KvPeHtmlHelpReset();
        // The window a dialog object starts on: one of the test's own, without controls.
        window_ = CreateWindowExW(0, L"STATIC", L"Dialog", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override {
        KvPeHtmlHelpReset();
        DestroyWindow(window_);
    }
    HWND window_ = nullptr;
};

// The framework's Help: the topic of the template in "QYHelpType1", its type defined first from
// the help file's "main" type (strings, toolbar, expansion, navigation tab), at the right edge.
TEST_F(HelpBinding, EachTemplateOpensItsTopicInTheMainWindow) {
    const struct {
        int templateId;
        int helpId;
    } cases[] = {{5540, 0x2800}, {900, 0x2000}, {902, 0x5000}, {909, 0x5000}, {2960, 0x6000}, {6750, 0x5100}, {6050, 0x4301}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.templateId);
        KvPeHtmlHelpReset();
        CSheetState state;
        state.help = new CQYHelp(kFile);
        CComDlg dialog(c.templateId);
        dialog.OnInitDialog(window_, &state);
        dialog.OnHelp();

        const auto calls = Calls();
        ASSERT_EQ(calls.size(), 3u);
        EXPECT_EQ(calls[0].command, static_cast<UINT>(HH_GET_WIN_TYPE));
        EXPECT_EQ(std::wstring(calls[0].file), std::wstring(kFile) + L">main");
        const KvPeHelpCall& set = calls[1];
        EXPECT_EQ(set.command, static_cast<UINT>(HH_SET_WIN_TYPE));
        EXPECT_EQ(set.recordSize, static_cast<int>(sizeof(HH_WINTYPE)));
        EXPECT_TRUE(set.unicode);
        EXPECT_EQ(std::wstring(set.type), L"QYHelpType1");
        EXPECT_EQ(std::wstring(set.caption), L"Printer Help");
        EXPECT_EQ(std::wstring(set.home), L"html/0X0001.htm");
        EXPECT_EQ(set.showState, SW_RESTORE);
        EXPECT_EQ(set.validMembers, 0xF52u);
        EXPECT_EQ(set.properties, 0x3520u);
        EXPECT_EQ(set.toolBarFlags, 0x3046u);
        EXPECT_TRUE(set.notExpanded);
        EXPECT_EQ(set.navigationTab, 1);
        EXPECT_EQ(set.recordCaller, GetDesktopWindow());
        const HelpRect r = ComputeHelpWindowRect(false, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), 0, 0);
        EXPECT_EQ(set.rect.left, r.left);
        EXPECT_EQ(set.rect.right, GetSystemMetrics(SM_CXSCREEN) - 1);
        EXPECT_EQ(set.rect.top, 10);
        EXPECT_EQ(set.rect.bottom, GetSystemMetrics(SM_CYSCREEN) / 2 + 10);
        const auto order = HelpTabOrder();
        for (int i = 0; i < 20; ++i) EXPECT_EQ(set.tabOrder[i], order[static_cast<std::size_t>(i)]) << i;
        EXPECT_EQ(calls[2].command, static_cast<UINT>(HH_DISPLAY_TOPIC));
        EXPECT_EQ(std::wstring(calls[2].file), Topic(c.helpId, L"QYHelpType1"));
        EXPECT_NE(calls[2].returned, nullptr);
        EXPECT_EQ(state.help->WindowOf(CHHelp::kMainWindow), KvPeHtmlHelpWindow(L"QYHelpType1"));
    }
}

// A help object without a path, or a sheet without one, shows nothing.
TEST_F(HelpBinding, WithoutAPathOrAHelpObjectNothingIsShown) {
    CSheetState state;
    CComDlg none(5540);
    none.OnInitDialog(window_, &state);
    none.OnHelp();
    state.help = new CQYHelp(L"");
    CComDlg empty(5540);
    empty.OnInitDialog(window_, &state);
    empty.OnHelp();
    EXPECT_EQ(KvPeHtmlHelpCallCount(), 0);
}

// The help file's "main" type unreadable: the first request shows the topic in the dummy type
// (hidden, no caption), defines the requested type again and shows it there; the next request
// goes straight to the requested type while the dummy window exists.
TEST_F(HelpBinding, AnUnreadableMainTypeGoesThroughTheDummyDisplayFirst) {
    KvPeHtmlHelpSetMainType(FALSE);
    CQYHelp help(kFile);
    EXPECT_NE(help.ShowTopic(nullptr, kFile, 0x2800, nullptr), nullptr);
    auto calls = Calls();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].command, static_cast<UINT>(HH_GET_WIN_TYPE));
    EXPECT_EQ(calls[0].returned, reinterpret_cast<HWND>(static_cast<INT_PTR>(-1)));
    EXPECT_EQ(calls[1].command, static_cast<UINT>(HH_SET_WIN_TYPE));
    EXPECT_EQ(std::wstring(calls[1].type), L"QYDUMMY");
    EXPECT_EQ(std::wstring(calls[1].caption), L"");
    EXPECT_EQ(calls[1].showState, SW_HIDE);
    EXPECT_EQ(calls[2].command, static_cast<UINT>(HH_DISPLAY_TOPIC));
    EXPECT_EQ(std::wstring(calls[2].file), Topic(0x2800, L"QYDUMMY"));
    EXPECT_EQ(calls[3].command, static_cast<UINT>(HH_GET_WIN_TYPE));  // defined again: the dummy window exists now
    EXPECT_EQ(calls[4].command, static_cast<UINT>(HH_DISPLAY_TOPIC));
    EXPECT_EQ(std::wstring(calls[4].file), Topic(0x2800, L"QYHelpType1"));
    EXPECT_FALSE(help.DummyPending());
    EXPECT_NE(help.WindowOf(CHHelp::kDummyWindow), nullptr);

    KvPeHtmlHelpReset();
    KvPeHtmlHelpSetMainType(FALSE);
    help.ShowTopic(nullptr, kFile, 0x2700, nullptr);
    calls = Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].command, static_cast<UINT>(HH_GET_WIN_TYPE));
    EXPECT_EQ(std::wstring(calls[1].file), Topic(0x2700, L"QYHelpType1"));
}

// Without the control's registration no window opens, no companion is asked, and the menu text
// stays empty until the sheet gives one.
TEST_F(HelpBinding, WithoutTheRegisteredControlNothingOpens) {
    KvPeHtmlHelpSetRegistered(FALSE);
    {
        CQYHelp help(kFile);
        EXPECT_FALSE(help.Available());
        EXPECT_TRUE(help.OleInitialised());
        EXPECT_STREQ(help.MenuText(), L"");
        EXPECT_STREQ(help.CompanionProgram(), L"");
        EXPECT_EQ(help.ShowTopic(nullptr, kFile, 0x2800, nullptr), nullptr);
        const HelpContextEntry table[] = {{100, 0x2801}, {0, 0}};
        EXPECT_EQ(help.ShowContextHelp(nullptr, nullptr, kFile, 0, table), 0);
    }
    for (const auto& call : Calls()) EXPECT_NE(call.command, static_cast<UINT>(HH_DISPLAY_TOPIC));
    KvPeHtmlHelpSetRegistered(TRUE);
    CQYHelp help(kFile);
    EXPECT_STREQ(help.MenuText(), L"&Help");
    EXPECT_STREQ(help.CompanionProgram(), L"qyihhp.exe");
}

// The display hook runs after each display in the main or popup window, not after the dummy's.
TEST_F(HelpBinding, TheDisplayHookCountsMainAndPopupDisplays) {
    std::atomic<int> clicks{0};
    KvPeHtmlHelpSetMainType(FALSE);
    CQYHelp help(kFile);
    help.SetDisplayHook([](void* data) { ++*static_cast<std::atomic<int>*>(data); }, &clicks);
    help.ShowTopic(nullptr, kFile, 0x2800, nullptr);
    EXPECT_EQ(clicks, 1);
    help.ShowTopic(nullptr, kFile, 0x2800, L"QYHelpType1");
    EXPECT_EQ(clicks, 2);
}

// Context help: the control's help id from the table in the popup type at the cursor, the popup
// window moved the next time instead of defined again; a control with -1 or without an entry
// gets nothing (and no menu) and its id back.
//
// Wine keeps one cursor per desktop, which every program on it moves from its own display (a
// window another test program maps under its display's pointer puts the cursor at that pointer):
// on the prefix's shared desktop the cursor this case set was found at another program's pointer
// by the time the help read it. The case runs on a desktop of its own, whose cursor only it moves,
// so the popup is checked at the very position the case set.
TEST_F(HelpBinding, ContextHelpOpensThePopupAtTheCursor) {
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    const auto at = [&](int x, int y) { return ComputeHelpWindowRect(true, screenWidth, screenHeight, x, y); };
    ASSERT_TRUE(uidriver::RunOnDesktopOfItsOwn(L"kv-context-help", [&] {
        HWND dialog = CreateWindowExW(0, L"STATIC", L"Context", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr,
                                      nullptr, nullptr);
        HWND withHelp = CreateWindowExW(0, L"BUTTON", L"A", WS_CHILD | WS_VISIBLE, 10, 10, 80, 30, dialog, reinterpret_cast<HMENU>(100),
                                        nullptr, nullptr);
        HWND minusOne = CreateWindowExW(0, L"BUTTON", L"B", WS_CHILD | WS_VISIBLE, 10, 60, 80, 30, dialog, reinterpret_cast<HMENU>(200),
                                        nullptr, nullptr);
        HWND noEntry = CreateWindowExW(0, L"BUTTON", L"C", WS_CHILD | WS_VISIBLE, 10, 110, 80, 30, dialog, reinterpret_cast<HMENU>(300),
                                       nullptr, nullptr);
        ASSERT_NE(noEntry, nullptr);
        ASSERT_TRUE(SetCursorPos(130, 125));
        const HelpContextEntry table[] = {{100, 0x2801}, {200, -1}, {0, 0}};
        CQYHelp help(kFile);

        EXPECT_EQ(help.ShowContextHelp(dialog, minusOne, kFile, 0, table), 200);
        EXPECT_EQ(help.ShowContextHelp(dialog, noEntry, kFile, 0, table), 300);
        ASSERT_TRUE(SetCursorPos(130, 225));  // over control 300: the context menu's control is the one under the cursor
        EXPECT_EQ(help.ShowContextHelp(dialog, withHelp, kFile, kContextMenuTrigger, table), 300);
        EXPECT_EQ(KvPeHtmlHelpCallCount(), 0);
        ASSERT_TRUE(SetCursorPos(130, 125));

        EXPECT_EQ(help.ShowContextHelp(dialog, withHelp, kFile, 0, table), 0);
        auto calls = Calls();
        ASSERT_EQ(calls.size(), 3u);
        EXPECT_EQ(calls[1].command, static_cast<UINT>(HH_SET_WIN_TYPE));
        EXPECT_EQ(std::wstring(calls[1].type), L"QYHelpType2");
        EXPECT_EQ(calls[1].validMembers, 0xD58u);
        EXPECT_EQ(calls[1].exStyles, static_cast<DWORD>(WS_EX_TOOLWINDOW));
        EXPECT_EQ(calls[1].rect.left, at(130, 125).left);
        EXPECT_EQ(calls[1].rect.top, at(130, 125).top);
        EXPECT_EQ(calls[1].rect.right - calls[1].rect.left, screenWidth / 4);
        EXPECT_EQ(calls[2].command, static_cast<UINT>(HH_DISPLAY_TOPIC));
        EXPECT_EQ(std::wstring(calls[2].file), Topic(0x2801, L"QYHelpType2"));
        HWND popup = help.WindowOf(CHHelp::kPopupWindow);
        ASSERT_NE(popup, nullptr);

        KvPeHtmlHelpReset();  // forgets the calls; the popup window of this thread is gone too
        EXPECT_FALSE(IsWindow(popup));
        EXPECT_EQ(help.ShowContextHelp(dialog, withHelp, kFile, 0, table), 0);
        calls = Calls();
        ASSERT_EQ(calls.size(), 3u);  // a window that no longer lives: the type is defined again
        EXPECT_EQ(calls[1].command, static_cast<UINT>(HH_SET_WIN_TYPE));

        // Near the bottom right corner: the popup is flipped up and to the left of the cursor.
        ASSERT_TRUE(SetCursorPos(screenWidth - 100, screenHeight - 100));
        KvPeHtmlHelpSetMainType(TRUE);
        const int before = KvPeHtmlHelpCallCount();
        EXPECT_EQ(help.ShowContextHelp(dialog, withHelp, kFile, 0, table), 0);
        calls = Calls();
        ASSERT_EQ(calls.size(), static_cast<std::size_t>(before) + 2);  // the live popup: looked up and moved, then shown
        EXPECT_EQ(calls[before].command, static_cast<UINT>(HH_GET_WIN_TYPE));
        EXPECT_EQ(std::wstring(calls[before].file), std::wstring(kFile) + L">QYHelpType2");
        EXPECT_EQ(calls[before + 1].command, static_cast<UINT>(HH_DISPLAY_TOPIC));
        RECT placed{};
        GetWindowRect(KvPeHtmlHelpWindow(L"QYHelpType2"), &placed);
        const HelpRect moved = at(screenWidth - 100, screenHeight - 100);
        EXPECT_EQ(placed.left, moved.left);
        EXPECT_EQ(placed.top, moved.top);
        EXPECT_EQ(placed.left, screenWidth - 100 - screenWidth / 4);
        DestroyWindow(dialog);
    }));
}

// The help companion of this process, a stand-in: its window answers the question with the
// handle of the window that takes the close request.
std::atomic<int> g_closeRequests{0};
LRESULT g_answer = 0;
LRESULT CALLBACK CompanionProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kHelpCompanionQuery) return g_answer;
    if (message == kHelpCompanionClose) {
        ++g_closeRequests;
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(HelpBinding, TheCompanionClosesTheWindowItNames) {
    WNDCLASSW cls{};
    cls.lpfnWndProc = CompanionProc;
    cls.hInstance = GetModuleHandleW(nullptr);
    const std::u16string className = HelpCompanionName(u"QYECLASS", GetCurrentProcessId());
    const std::u16string title = HelpCompanionName(u"QYEMENU", GetCurrentProcessId());
    cls.lpszClassName = reinterpret_cast<const wchar_t*>(className.c_str());
    RegisterClassW(&cls);
    HWND companion = CreateWindowExW(0, cls.lpszClassName, reinterpret_cast<const wchar_t*>(title.c_str()), WS_POPUP, 0, 0, 10, 10,
                                     nullptr, nullptr, cls.hInstance, nullptr);
    ASSERT_NE(companion, nullptr);
    HWND closer = CreateWindowExW(0, cls.lpszClassName, L"closer", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, cls.hInstance, nullptr);
    ASSERT_NE(closer, nullptr);
    const LRESULT closerValue = reinterpret_cast<LRESULT>(closer);
    ASSERT_NE(closerValue >> 16, 0) << "a handle beyond 16 bits, as the system gives them";
    const struct {
        LRESULT answer;
        int closes;
    } cases[] = {
        {closerValue, 1},                       // the whole handle, also where it does not fit 16 bits
        {0, 0},                                 // nothing to close
        {closerValue & ~static_cast<LRESULT>(0xFFFF), 0},  // low 16 bits zero: no window named
        {0x7FFF0001, 0},                        // no live window behind the value: nothing sent
    };
    CQYHelp help(kFile);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        g_answer = c.answer;
        g_closeRequests = 0;
        help.CloseCompanionWindows();
        EXPECT_EQ(g_closeRequests, c.closes);
    }
    g_answer = closerValue;
    g_closeRequests = 0;
    { CQYHelp ending(kFile); }  // the object's end asks the companion as well
    EXPECT_EQ(g_closeRequests, 1);
    KvPeHtmlHelpSetRegistered(FALSE);
    g_closeRequests = 0;
    { CQYHelp ending(kFile); }  // without the control no companion runs
    EXPECT_EQ(g_closeRequests, 0);
    DestroyWindow(closer);
    DestroyWindow(companion);
    UnregisterClassW(cls.lpszClassName, cls.hInstance);
}

// The help mutex held elsewhere: the call waits on the clock seam and goes on without it after
// 10000 ms; once it is free again, a call takes it at once and gives it back.
TEST_F(HelpBinding, ABusyHelpMutexDelaysTheCallByTenSecondsOfTheClock) {
    const std::u16string name = HelpMutexName();
    CQYHelp help(kFile);
    ASSERT_EQ(KvPeClockStep(1000), KVPE_OK);
    HANDLE taken = CreateEventW(nullptr, TRUE, FALSE, nullptr), release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread holder([&] {
        // The mutex exists already (the help object made it): it is taken by waiting for it.
        HANDLE mutex = CreateMutexW(nullptr, FALSE, reinterpret_cast<const wchar_t*>(name.c_str()));
        WaitForSingleObject(mutex, INFINITE);
        SetEvent(taken);
        WaitForSingleObject(release, INFINITE);
        ReleaseMutex(mutex);
        CloseHandle(mutex);
    });
    WaitForSingleObject(taken, INFINITE);
    std::atomic<bool> done{false};
    std::thread caller([&] {
        help.ShowTopic(nullptr, kFile, 0x2800, L"QYHelpType1");
        done = true;
    });
    EXPECT_EQ(KvPeClockWaitSleepers(1, 20000), KVPE_OK);
    EXPECT_EQ(KvPeHtmlHelpCallCount(), 0);
    EXPECT_FALSE(done);
    KvPeClockAdvance(9999);
    EXPECT_FALSE(done);
    KvPeClockAdvance(1);
    caller.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(KvPeHtmlHelpCallCount(), 1);
    SetEvent(release);
    holder.join();

    help.ShowTopic(nullptr, kFile, 0x2700, L"QYHelpType1");  // free: no wait at all
    EXPECT_EQ(KvPeHtmlHelpCallCount(), 2);
    HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, reinterpret_cast<const wchar_t*>(name.c_str()));
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), static_cast<DWORD>(WAIT_OBJECT_0));  // given back
    ReleaseMutex(mutex);
    CloseHandle(mutex);
    CloseHandle(taken);
    CloseHandle(release);
    KvPeClockReal();
}

// The sheet state makes the help object over the settings' help file, its menu text from the
// UI module.
TEST_F(HelpBinding, TheSheetStateMakesItsHelpObject) {
    test::EngineWorld world;
    const ResourceModulePaths modules = test::DriverModules();
    CSheetState state;
    state.settings = world.Make().release();
    state.context.modules = &modules;
    ASSERT_EQ(state.LoadResources(), 1);
    ASSERT_NE(state.help, nullptr);
    Text path;
    state.settings->GetHelpFilePath(path);
    EXPECT_EQ(std::wstring(state.help->HelpFilePath()), std::wstring(reinterpret_cast<const wchar_t*>(path.c_str())));
    EXPECT_EQ(std::wstring(state.help->MenuText()), state.resources->LoadUiString(14996));
    EXPECT_STREQ(state.help->MenuText(), L"&Help");
}

// A person presses a dialog's Help button: the dialog's topic opens in the main help window, and
// the dialog stays open until it is closed.
TEST_F(HelpBinding, TheHelpButtonOfADialogOpensItsTopic) {
    test::EngineWorld world;
    CSheetState state;
    state.settings = world.Make().release();
    state.resources = new CQYRes(test::DriverModules(), L"KV470", L"KV470");
    state.help = new CQYHelp(kFile);
    const struct {
        int templateId;
        DLGPROC procedure;
        int help, cancel, helpId;
    } cases[] = {{5700, TrimDialogProc, 5711, 5710, 0x2500}, {5810, RollOptionDialogProc, 5818, 5817, 0x2600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.templateId);
        KvPeHtmlHelpReset();
        bool openAfterHelp = false;
        const INT_PTR result = test::RunModalDialog(state, c.templateId, c.procedure, [&](HWND dialog, uidriver::UiThread&) {
            uidriver::ClickDialogButton(dialog, c.help);
            openAfterHelp = IsWindow(dialog) && IsWindowVisible(dialog);
            uidriver::ClickDialogButton(dialog, c.cancel);
        });
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_TRUE(openAfterHelp);
        std::vector<std::wstring> shown;
        for (const auto& call : Calls())
            if (call.command == static_cast<UINT>(HH_DISPLAY_TOPIC)) shown.push_back(call.file);
        EXPECT_EQ(shown, (std::vector<std::wstring>{Topic(c.helpId, L"QYHelpType1")}));
    }
}

}  // namespace
}  // namespace kv::driverui
