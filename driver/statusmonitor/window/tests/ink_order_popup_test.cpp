// The status window's ordering check on each status read, for an emulated KV470 whose driver
// orders ink online (an ink-tank type, an ordering key, the ordering library and the ordering
// tool as "DepExe"; the model's table module with its ordering switch on). The tool's stand-in
// shows its pop-up as a window and holds the tool's pop-up mutex while it shows: a person sees
// the pop-up come up when an ink falls below its order level, reads what it was handed, and
// closes it.
#include "driver/statusmonitor/window/StatusWindow.h"

#include "driver/statusmonitor/interface/PrnInkInfo.h"
#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/interface/tests/tellvane_printer.h"
#include "driver/statusmonitor/ordering/InkOrder.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "driver/statusmonitor/window/DialogTypes.h"
#include "driver/statusmonitor/window/framework/kit/stm_screens.h"
#include "driver/statusmonitor/window/tests/stepped_polls.h"
#include "driver/statusmonitor/window/tests/views_fixture.h"
#include "layers/platformemu/platformemu_control.h"
#include "platform/handles.h"
#include "layers/printer/kv470emu_control.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

const wchar_t kTool[] = L"KvOrderTool.exe";
constexpr DWORD kNoLevels = 0xFFFFFFFF;

int ToolStarts();

class OrderingWindow : public CDetail {
public:
    INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
        const INT_PTR r = CDetail::DialogProc(hwnd, message, wParam, lParam);
        if (message == WM_INITDIALOG) started = hwnd;
        if (EndFlag()) return r;
        // The ordering tool was started (by whichever read): the test looks at its pop-up
        // before time moves on.
        if (const int starts = ToolStarts(); starts != m_starts) {
            m_starts = starts;
            if (onStart) onStart(*this, starts);
        }
        // A status read from the printer (its reply), after the window's own handling of it.
        if (message == WM_RESULT_RYXSTATUS && onRead && !EndFlag() && CurrentStatus() != nullptr &&
            CurrentStatus()->HasReply())
            onRead(*this, ++reads);
        return r;
    }
    INT_PTR Run(HMODULE ui) {
        CTellvaneApp& app = TellvaneApp();
        viewtest::SteppedPolls time([this] { return started.load(); }, [this] { return EndFlag(); });
        return DoModal(app.m_BaseInfo.PrinterName().c_str(), app.m_BaseInfo.PortName().c_str(), L"KV470", L"", 0,
                       STM_DLGTYPE_DETAIL, nullptr, 0, ui);
    }
    std::function<void(OrderingWindow&, int)> onRead, onStart;
    int reads = 0;
    std::atomic<HWND> started{nullptr};

private:
    int m_starts = 0;
};

// The model's table module with its ordering switch (the second compile switch) on, for the
// time of one test; the module's own value comes back afterwards.
class OrderingSwitch {
public:
    OrderingSwitch() : m_tables(const_cast<CPrinterDependTables*>(CPrnInkInfo::GetTables())) {
        if (m_tables == nullptr) return;
        m_kept = m_tables->compileSw[1];
        m_tables->compileSw[1] = 1;
    }
    ~OrderingSwitch() {
        if (m_tables != nullptr) m_tables->compileSw[1] = m_kept;
    }
    OrderingSwitch(const OrderingSwitch&) = delete;
    OrderingSwitch& operator=(const OrderingSwitch&) = delete;

private:
    CPrinterDependTables* m_tables;
    int32_t m_kept = 0;
};

// Starts of the ordering tool in this process (the launcher journal).
int ToolStarts() {
    int n = 0;
    KvPeLaunch launch{};
    for (int i = 0; i < KvPeLaunchCount(); ++i)
        if (KvPeGetLaunch(static_cast<DWORD>(i), &launch) == 0 && std::wstring(launch.file).find(kTool) != std::wstring::npos)
            ++n;
    return n;
}

class InkOrderPopup : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::string pid = std::to_string(GetCurrentProcessId());
        s_printer = new stmtest::TellvanePrinter(
            L"Po", "KV470", "InkColorNum=6\r\nCsicKind=0\r\nMaintenanceTankNum=2\r\n",
            "REGENTER = DRV, \"LocalMonitoringTimer\", \"1\"\r\n"
            "REGENTER = DRV, \"DepExe\", DRIVERDIR+\"\\KvOrderTool.exe\"\r\n"
            "REGENTER = DRV, \"SMRT_TRELMO\", DRIVERDIR+\"\\KvOrder.dll\"\r\n"
            "REGPATH = INK, \"HKEY_LOCAL_MACHINE\\Software\\Norda\\Ulvex\\Driver\\KV470 Tv Po " + pid +
                "\\InkOrder\"\r\nREGENTER = INK, \"InkTankType\", \"T1\"\r\n");
        ASSERT_TRUE(s_printer->queue->Ok());
        ASSERT_TRUE(stmtest::CopyBesideProgram(kTool, s_printer->Folder()));
        ASSERT_NO_FATAL_FAILURE(viewtest::SetUpStatusApp(*s_printer, s_ui));
        CTellvaneApp& app = TellvaneApp();
        wchar_t path[MAX_PATH] = {};
        if (GetTargetPrnKey(s_printer->Name(), false, path, MAX_PATH) != 0) AddTargetPrnKey(s_printer->Name(), false, path, MAX_PATH);
        s_target = new std::wstring(app.m_BaseInfo.CurrentUserKey().IsEmpty() ? path : app.m_BaseInfo.CurrentUserKey().c_str());
        s_io = new std::wstring(L"Software\\Norda\\" + s_printer->driver + L" IO_URL");
    }
    static void TearDownTestSuite() {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, s_io->c_str());
        stmtest::LeaveStatusUi();
        delete s_io;
        delete s_target;
        delete s_printer;
    }

    void SetUp() override {
        // The driver's ordering key turns ink-order pop-ups on for its printers.
        HKEY io = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, s_io->c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &io, nullptr),
                  ERROR_SUCCESS);
        const DWORD on = 1;
        RegSetValueExW(io, L"EnablePopup", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), sizeof(on));
        RegCloseKey(io);
        ClearOrderState();
        KvPeClearLaunches();
        KvEmuReset(s_printer->Ansi());
    }
    void TearDown() override {
        CloseToolPopups();
        ClearOrderState();
    }

    static void ClearOrderState() {
        CStmRegKey key(HKEY_CURRENT_USER, s_target->c_str(), false, KEY_ALL_ACCESS);
        if (!key.IsOpen()) return;
        for (int i = 1; i <= 9; ++i) {
            RegDeleteValueW(key.Handle(), (L"InkOrderLevel_" + std::to_wstring(i)).c_str());
            RegDeleteValueW(key.Handle(), (L"InkOrderLast_" + std::to_wstring(i)).c_str());
        }
        for (const wchar_t* name :
             {L"SO_AlreadyPurchased", L"InkOrderDisable", L"SO_INKREPLACED", L"IoEnablePopup", L"MainteOrderDisable"})
            RegDeleteValueW(key.Handle(), name);
    }
    static void SetValue(const wchar_t* name, DWORD value) {
        CStmRegKey key(HKEY_CURRENT_USER, s_target->c_str(), true, KEY_ALL_ACCESS);
        key.SetDWORD(name, value);
    }
    // -1 when the value is missing.
    static int64_t Value(const wchar_t* name) {
        CStmRegKey key(HKEY_CURRENT_USER, s_target->c_str(), false, KEY_READ);
        const DWORD v = key.IsOpen() ? key.GetDWORD(name, 0xFFFFFFFF) : 0xFFFFFFFF;
        return v == 0xFFFFFFFF ? -1 : static_cast<int64_t>(v);
    }
    // kNoLevels: none stored yet.
    static void SetLevels(DWORD level) {
        if (level == kNoLevels) return;
        for (int i = 1; i <= 6; ++i) SetValue((L"InkOrderLevel_" + std::to_wstring(i)).c_str(), level);
    }
    // The six inks' remains, slots 0 to 5 (their own colours); a state letter stands for its code.
    static void SetRemains(const std::vector<uint8_t>& remains) {
        const uint8_t colours[6] = {0x05, 0x06, 0x03, 0x07, 0x01, 0x04};
        for (size_t i = 0; i < remains.size() && i < 6; ++i) {
            const KvEmuInk ink{colours[i], remains[i], 100};
            ASSERT_EQ(KvEmuSetInk(s_printer->Ansi(), static_cast<uint32_t>(i), &ink), 0);
        }
    }

    static std::wstring PopupTitle() { return L"Ink order - " + std::wstring(s_printer->Name()); }
    static HWND FindPopup() { return FindWindowW(L"KvOrderToolPopup", PopupTitle().c_str()); }
    // The pop-up of the started tool; the real-time bound only guards against a tool that never
    // comes up (time stands still meanwhile).
    static HWND WaitForPopup() {
        for (int i = 0; i < 500; ++i) {
            if (HWND popup = FindPopup(); popup != nullptr && IsWindowVisible(popup)) return popup;
            Sleep(20);
        }
        return nullptr;
    }
    // A person clicks the pop-up's OK; the tool ends and lets its mutex go.
    static bool ClosePopup(HWND popup) {
        DWORD pid = 0;
        GetWindowThreadProcessId(popup, &pid);
        HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
        SendMessageW(GetDlgItem(popup, IDOK), BM_CLICK, 0, 0);
        const bool ended = process != nullptr && WaitForSingleObject(process, 10000) == WAIT_OBJECT_0;
        if (process != nullptr) CloseHandle(process);
        return ended;
    }
    static void CloseToolPopups() {
        while (HWND popup = FindPopup()) {
            if (!ClosePopup(popup)) break;
        }
    }
    static std::wstring TextOf(HWND window, int id) {
        wchar_t text[2048] = {};
        GetDlgItemTextW(window, id, text, 2048);
        return text;
    }

    static inline stmtest::TellvanePrinter* s_printer = nullptr;
    static inline HMODULE s_ui = nullptr;
    static inline std::wstring* s_target = nullptr;
    static inline std::wstring* s_io = nullptr;
};

TEST_F(InkOrderPopup, AnInkBelowItsOrderLevelBringsThePopUpOnceWhileItShowsAndAgainAfterItWasClosed) {
    OrderingSwitch ordering;
    SetLevels(20);
    ASSERT_NO_FATAL_FAILURE(SetRemains({60, 55, 3, 70, 80, 65}));  // cyan at 3 per cent
    OrderingWindow window;
    HWND first = nullptr;
    std::wstring lines;
    int readsWhileShown = 0, startsWhileShown = -1;
    bool closed = false, again = false, secondClosed = false;
    // Time stands still while the test looks at a pop-up; the window's end needs it to move.
    window.onStart = [&](OrderingWindow& w, int starts) {
        viewtest::SteppedPolls::Hold(true);
        HWND popup = WaitForPopup();
        bool end = true;
        if (popup == nullptr) {
            ADD_FAILURE() << "no pop-up came up for start " << starts;
        } else if (starts == 1) {
            first = popup;
            lines = TextOf(popup, 100);
            EXPECT_TRUE(stmtest::CaptureScreen(popup, L"stm_ink_order_popup"));
            EXPECT_TRUE(stmtest::CaptureScreen(w.m_hWnd, L"stm_status_window_ink_order_popup"));
            end = false;
        } else {
            again = closed && starts == 2;
            secondClosed = ClosePopup(popup);
        }
        viewtest::SteppedPolls::Hold(false);
        if (end) w.EndWindow(2);
    };
    window.onRead = [&](OrderingWindow& w, int reads) {
        if (reads > 20) w.EndWindow(2);  // a guard: the pop-up never came back
        if (first == nullptr || closed) return;
        // Three reads while the pop-up shows: the ink is still low, yet no second pop-up.
        if (++readsWhileShown < 3) return;
        startsWhileShown = ToolStarts();
        viewtest::SteppedPolls::Hold(true);
        closed = ClosePopup(first);  // a person clicks its OK
        viewtest::SteppedPolls::Hold(false);
        if (!closed) w.EndWindow(2);
    };
    EXPECT_EQ(window.Run(s_ui), 2);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(lines.find(L" /ASMRT\r\n /T \"AUTO05\"\r\n /P"), std::wstring::npos) << lines;
    EXPECT_NE(lines.find(L"\"" + std::wstring(s_printer->Name()) + L"\""), std::wstring::npos) << lines;
    EXPECT_NE(lines.find(L" /O \"USB001\""), std::wstring::npos) << lines;
    EXPECT_NE(lines.find(L"/L \"3C3703465041\""), std::wstring::npos) << "the six remains in hex: " << lines;
    // Every ink's condition (none low or out: 0) and its cartridge name of the UI resource module.
    EXPECT_NE(lines.find(L"/CN \"000000000000\""), std::wstring::npos) << lines;
    EXPECT_NE(lines.find(L"/TC \"Yellow|,Light Cyan|,Cyan|,Light Magenta|,Black|,Magenta|\""), std::wstring::npos) << lines;
    EXPECT_EQ(startsWhileShown, 1) << "one start while the pop-up shows";
    EXPECT_TRUE(closed);
    EXPECT_TRUE(again) << "a new start once it was closed";
    EXPECT_TRUE(secondClosed);
    // Each read keeps the remains for the next one's replacement check.
    EXPECT_EQ(Value(L"InkOrderLast_1"), 60);
    EXPECT_EQ(Value(L"InkOrderLast_3"), 3);
    EXPECT_EQ(Value(L"InkOrderLast_6"), 65);
    EXPECT_EQ(Value(L"InkOrderLast_7"), -1) << "the KV470 has six inks";
    EXPECT_EQ(Value(L"SO_INKREPLACED"), -1) << "nothing was replaced";
}

struct LevelCase {
    const char* name;
    DWORD orderLevel;              // every ink's order level before the read
    std::vector<uint8_t> remains;  // slots 0 to 5
    const wchar_t* levelLine;      // the pop-up's order level line
    const wchar_t* conditions;     // the inks' conditions it is handed (2: out)
};

class InkOrderLevels : public InkOrderPopup, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(InkOrderLevels, ThePopUpNamesTheOrderLevelTheLowestInkReached) {
    const LevelCase& c = GetParam();
    OrderingSwitch ordering;
    SetLevels(c.orderLevel);
    ASSERT_NO_FATAL_FAILURE(SetRemains(c.remains));
    OrderingWindow window;
    std::wstring lines;
    bool shown = false, closed = false;
    window.onStart = [&](OrderingWindow& w, int) {
        viewtest::SteppedPolls::Hold(true);
        if (HWND popup = WaitForPopup()) {
            shown = true;
            lines = TextOf(popup, 100);
            closed = ClosePopup(popup);
        }
        viewtest::SteppedPolls::Hold(false);
        w.EndWindow(2);
    };
    window.onRead = [&](OrderingWindow& w, int reads) {
        if (reads > 10) w.EndWindow(2);  // a guard: no pop-up came
    };
    EXPECT_EQ(window.Run(s_ui), 2);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(closed);
    EXPECT_EQ(ToolStarts(), 1);
    EXPECT_NE(lines.find(std::wstring(L" /ASMRT\r\n /T \"") + c.levelLine + L"\"\r\n"), std::wstring::npos) << lines;
    EXPECT_NE(lines.find(std::wstring(L"/CN \"") + c.conditions + L"\""), std::wstring::npos) << lines;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, InkOrderLevels,
    ::testing::Values(LevelCase{"BelowTheFirstLineWithNoLevelsYet", kNoLevels, {60, 15, 55, 70, 80, 65}, L"AUTO20", L"000000000000"},
                      LevelCase{"BelowTheSecondLine", 20, {60, 55, 45, 7, 80, 65}, L"AUTO10", L"000000000000"},
                      LevelCase{"AnEmptyInkAtTheLowestLevel", 0, {60, 55, 45, 70, 80, 0}, L"AUTO00", L"000000000002"}),
    [](const ::testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.name); });

struct NoPopupCase {
    const char* name;
    std::vector<uint8_t> remains;  // slots 0 to 5, every order level 20 unless `before` sets it
    std::vector<std::pair<const wchar_t*, DWORD>> before;
    std::vector<std::pair<const wchar_t*, int64_t>> after;  // -1: missing
    bool modelOrders = true;  // the model's ordering switch (off in the KV470's own tables)
};

class InkOrderNoPopup : public InkOrderPopup, public ::testing::WithParamInterface<NoPopupCase> {};

TEST_P(InkOrderNoPopup, ThePopUpStaysAwayAndTheOrderStateIsKept) {
    const NoPopupCase& c = GetParam();
    std::unique_ptr<OrderingSwitch> ordering(c.modelOrders ? new OrderingSwitch : nullptr);
    SetLevels(20);
    ASSERT_NO_FATAL_FAILURE(SetRemains(c.remains));
    for (const auto& v : c.before) SetValue(v.first, v.second);
    OrderingWindow window;
    window.onRead = [&](OrderingWindow& w, int reads) {
        if (reads == 3) {
            EXPECT_TRUE(stmtest::CaptureScreen(w.m_hWnd, L"stm_status_window_no_ink_order_" +
                                                             std::wstring(c.name, c.name + std::strlen(c.name))));
            w.EndWindow(2);
        }
    };
    EXPECT_EQ(window.Run(s_ui), 2);
    EXPECT_EQ(window.reads, 3);
    EXPECT_EQ(ToolStarts(), 0);
    EXPECT_EQ(FindPopup(), nullptr);
    for (const auto& v : c.after) EXPECT_EQ(Value(v.first), v.second) << std::string(v.first, v.first + wcslen(v.first));
}

INSTANTIATE_TEST_SUITE_P(
    Rules, InkOrderNoPopup,
    ::testing::Values(
        NoPopupCase{"AboveTheOrderLevel", {60, 55, 25, 70, 80, 65}, {}, {{L"InkOrderLast_3", 25}, {L"InkOrderLevel_1", 20}, {L"SO_INKREPLACED", -1}}},
        NoPopupCase{"InkAlreadyBought", {60, 55, 3, 70, 80, 65}, {{L"SO_AlreadyPurchased", 1}}, {{L"InkOrderLast_3", 3}, {L"SO_AlreadyPurchased", 1}}},
        NoPopupCase{"OrderingSwitchedOff", {60, 55, 3, 70, 80, 65}, {{L"InkOrderDisable", 1}}, {{L"InkOrderLast_3", 3}}},
        NoPopupCase{"TheModelOrdersNoInkOnline", {60, 55, 3, 70, 80, 65}, {}, {{L"InkOrderLast_3", 3}}, false},
        NoPopupCase{"PopUpsOffForThePrinter", {60, 55, 3, 70, 80, 65}, {{L"IoEnablePopup", 0}}, {{L"InkOrderLast_3", -1}}},
        // A new cartridge (its remain above the one kept): every order level from the lowest
        // remain, the purchase forgotten, the replacement told to the ordering tool.
        NoPopupCase{"ACartridgeReplaced", {60, 55, 100, 70, 80, 65},
                    {{L"InkOrderLast_3", 3}, {L"SO_AlreadyPurchased", 1}, {L"InkOrderLevel_1", 0}, {L"InkOrderLevel_3", 0}},
                    {{L"InkOrderLevel_1", 20}, {L"InkOrderLevel_3", 20}, {L"InkOrderLevel_6", 20}, {L"InkOrderLevel_7", -1},
                     {L"SO_AlreadyPurchased", 0}, {L"SO_INKREPLACED", 1}, {L"InkOrderLast_3", 100}}},
        NoPopupCase{"ACartridgeReplacedBesideALowOne", {60, 8, 100, 70, 80, 65},
                    {{L"InkOrderLast_3", 3}, {L"InkOrderLast_2", 8}},
                    {{L"InkOrderLevel_1", 5}, {L"InkOrderLevel_6", 5}, {L"SO_INKREPLACED", 1}, {L"InkOrderLast_2", 8}}},
        // A cartridge to be replaced ('r': 254) is passed over: no replacement, its remain not kept.
        NoPopupCase{"ACartridgeToReplaceIsNoReplacement", {60, 55, 'r', 70, 80, 65}, {{L"InkOrderLast_3", 40}},
                    {{L"SO_INKREPLACED", -1}, {L"InkOrderLast_3", 40}}}),
    [](const ::testing::TestParamInfo<NoPopupCase>& info) { return std::string(info.param.name); });

// The ordering invitation, asked of the ordering library once per window in the progress form
// (the form a printing job brings up), whatever the ink-order pop-up switch says.
struct InvitationCase {
    const char* name;
    std::vector<uint8_t> remains;
    int allow;                   // the library's invitation level
    const wchar_t* lowOrOut;     // the state and flag the library is told ("1": an ink low or out)
    bool popup;
};

class InkOrderInvitation : public InkOrderPopup, public ::testing::WithParamInterface<InvitationCase> {};

TEST_P(InkOrderInvitation, TheOrderingLibraryIsAskedOnceAndItsInvitationComesUp) {
    const InvitationCase& c = GetParam();
    OrderingSwitch ordering;
    SetLevels(20);
    ASSERT_NO_FATAL_FAILURE(SetRemains(c.remains));
    SetValue(L"IoEnablePopup", 0);  // no ink-order pop-up, whatever the remains
    const std::wstring folder = s_printer->Folder();
    const std::wstring log = folder + L"\\KvOrder.log", answer = folder + L"\\KvOrderInvite.ini";
    DeleteFileW(log.c_str());
    WritePrivateProfileStringW(L"Invitation", L"Allow", std::to_wstring(c.allow).c_str(), answer.c_str());
    OrderingWindow window;
    std::wstring lines;
    bool shown = false, closed = false;
    window.onStart = [&](OrderingWindow&, int) {
        viewtest::SteppedPolls::Hold(true);
        if (HWND popup = WaitForPopup()) {
            shown = true;
            lines = TextOf(popup, 100);
            EXPECT_TRUE(stmtest::CaptureScreen(popup, L"stm_ink_order_invitation"));
            closed = ClosePopup(popup);
        }
        viewtest::SteppedPolls::Hold(false);
    };
    window.onRead = [&](OrderingWindow& w, int reads) {
        // The window shows a job's progress from here on (as the controller does while a job
        // prints: the idle printer would give the detail form again).
        w.Views().m_nDialogType = STM_DLGTYPE_PROGRESS;
        if (reads == 4) w.EndWindow(2);
    };
    window.Run(s_ui);
    DeleteFileW(answer.c_str());
    EXPECT_GE(window.reads, 2);
    EXPECT_EQ(ToolStarts(), c.popup ? 1 : 0);
    EXPECT_EQ(shown, c.popup);
    EXPECT_EQ(closed, c.popup);
    if (c.popup) {
        EXPECT_NE(lines.find(L" /ASMRT\r\n /T \"INVITE" + std::to_wstring(c.allow) + L"\"\r\n"), std::wstring::npos) << lines;
    }
    // The library's record: one question, with the printer, driver and model, the ink state.
    std::wstring record;
    if (FILE* f = _wfopen(log.c_str(), L"rb")) {
        char buffer[4096] = {};
        const size_t n = fread(buffer, 1, sizeof(buffer) - 1, f);
        fclose(f);
        record.assign(buffer, buffer + n);
    }
    const std::wstring asked = std::wstring(L"FY08TrelmoIsAllowInvitationW\t") + s_printer->Name() + L"\t" +
                               s_printer->driver + L"\tKV470\t" + c.lowOrOut + L"\t" + c.lowOrOut + L"\t0";
    EXPECT_EQ(record.find(asked), 0u) << std::string(record.begin(), record.end());
    EXPECT_EQ(record.find(L"FY08TrelmoIsAllowInvitationW", 1), std::wstring::npos) << "asked once";
}

INSTANTIATE_TEST_SUITE_P(
    Rules, InkOrderInvitation,
    ::testing::Values(InvitationCase{"AnInvitationWithEveryInkWell", {60, 55, 45, 70, 80, 65}, 2, L"0", true},
                      InvitationCase{"NoInvitationWithAnInkOut", {60, 55, 45, 0, 80, 65}, 0, L"1", false}),
    [](const ::testing::TestParamInfo<InvitationCase>& info) { return std::string(info.param.name); });

// The maintenance-box ordering check that a job added to the queue starts: once the window has
// a status it decides once. The KV470's own tables know no maintenance-box status; the cases
// that need one give the table module status rows of their own for the time of the case (a box
// full, status 32, from error 0x10; a box near its end, status 31, from error 0x2E).
class MaintenanceStatusRows {
public:
    MaintenanceStatusRows(std::vector<std::pair<uint8_t, uint16_t>> rows, int32_t countryId)
        : m_tables(const_cast<CPrinterDependTables*>(CPrnInkInfo::GetTables())) {
        if (m_tables == nullptr) return;
        m_code = m_tables->statusCode;
        m_info = m_tables->statusInfo;
        m_count = m_tables->statusCodeCount;
        m_bytes = m_tables->statusCodeBytes;
        m_country = m_tables->countryId;
        m_tables->countryId = countryId;
        const STM_STATUS_INFO* pattern = nullptr;
        for (const STM_STATUS_INFO& row : m_info)
            if (row.nColumn[0] == 1 && row.nColumn[1] == 99) pattern = &row;  // a maintenance status's row
        for (const auto& [error, number] : rows) {
            STM_STATUS_CODE code = m_code.front();
            code.wPattern[0] = STM_PATTERN_ANY;
            code.wPattern[1] = error;
            code.wPattern[2] = STM_PATTERN_ANY;
            code.qwDetail = 0;
            code.wStatusNumber = number;
            m_tables->statusCode.insert(m_tables->statusCode.begin(), code);
            ++m_tables->statusCodeCount;
            m_tables->statusCodeBytes += sizeof(STM_STATUS_CODE);
            if (pattern != nullptr) {
                STM_STATUS_INFO info = *pattern;
                info.nColumn[1] = number;
                m_tables->statusInfo.insert(m_tables->statusInfo.begin(), info);
            }
        }
    }
    ~MaintenanceStatusRows() {
        if (m_tables == nullptr) return;
        m_tables->statusCode = m_code;
        m_tables->statusInfo = m_info;
        m_tables->statusCodeCount = m_count;
        m_tables->statusCodeBytes = m_bytes;
        m_tables->countryId = m_country;
    }
    MaintenanceStatusRows(const MaintenanceStatusRows&) = delete;
    MaintenanceStatusRows& operator=(const MaintenanceStatusRows&) = delete;

private:
    CPrinterDependTables* m_tables;
    std::vector<STM_STATUS_CODE> m_code;
    std::vector<STM_STATUS_INFO> m_info;
    int32_t m_count = 0, m_country = 0;
    uint32_t m_bytes = 0;
};

struct MaintenanceCase {
    const char* name;
    uint8_t error;            // the printer's error code, 0 for none
    int32_t countryId;        // the table module's country id
    int64_t disabledBefore;   // "MainteOrderDisable" before the job (-1: missing)
    bool popupShowing;        // the ordering tool's maintenance pop-up is up for the printer
    int32_t statusNumber;     // the status the check decides on
    bool orders;              // the ordering tool is started with the maintenance-box order
    int64_t disabledAfter;
};

class MaintenanceOrder : public InkOrderPopup, public ::testing::WithParamInterface<MaintenanceCase> {};

TEST_P(MaintenanceOrder, AJobAddedDecidesTheMaintenanceBoxOrderOnceTheWindowHasAStatus) {
    const MaintenanceCase& c = GetParam();
    OrderingSwitch ordering;
    MaintenanceStatusRows rows({{0x10, 32}, {0x2E, 31}}, c.countryId);
    ASSERT_NO_FATAL_FAILURE(SetRemains({60, 55, 45, 70, 80, 65}));
    if (c.error != 0) {
        ASSERT_EQ(KvEmuSetState(s_printer->Ansi(), KVEMU_ERROR), 0);
        ASSERT_EQ(KvEmuSetError(s_printer->Ansi(), c.error), 0);
    }
    SetValue(L"IoEnablePopup", 0);  // no ink-order pop-up in these cases
    {
        CStmRegKey key(HKEY_CURRENT_USER, s_target->c_str(), true, KEY_ALL_ACCESS);
        if (c.disabledBefore < 0)
            RegDeleteValueW(key.Handle(), L"MainteOrderDisable");
        else
            key.SetDWORD(L"MainteOrderDisable", static_cast<DWORD>(c.disabledBefore));
    }
    // The tool's maintenance pop-up holds a mutex of the printer's key and the tool's name.
    const std::wstring key = s_target->substr(s_target->rfind(L'\\') + 1);
    kv::platform::UniqueHandle popupMutex(
        c.popupShowing ? CreateMutexW(nullptr, FALSE, (L"/KEY " + key + L"/MOD " + kTool).c_str()) : nullptr);
    ASSERT_EQ(static_cast<bool>(popupMutex), c.popupShowing);

    OrderingWindow window;
    int32_t decidedOn = -1;
    bool started = false, stillRunning = false, ended = false;
    std::wstring lines;
    window.onStart = [&](OrderingWindow& w, int) {
        viewtest::SteppedPolls::Hold(true);
        if (HWND popup = WaitForPopup()) {
            lines = TextOf(popup, 100);
            ClosePopup(popup);
        }
        viewtest::SteppedPolls::Hold(false);
        (void)w;
    };
    window.onRead = [&](OrderingWindow& w, int reads) {
        if (reads == 1) {
            decidedOn = w.CurrentStatusNumber();
            w.OnUserAddJob(0, 7);  // the job the progress monitor saw added
            started = w.MaintenanceCheckRunning();
            w.OnUserAddJob(0, 8);  // a second job while the check runs starts no second one
            stillRunning = w.MaintenanceCheckRunning();
            return;
        }
        if (!w.MaintenanceCheckRunning()) {
            ended = true;
            w.EndWindow(2);
        } else if (reads > 20) {
            w.EndWindow(2);  // a guard: the check never decided
        }
    };
    EXPECT_EQ(window.Run(s_ui), 2);
    EXPECT_EQ(decidedOn, c.statusNumber);
    EXPECT_TRUE(started);
    EXPECT_TRUE(stillRunning);
    EXPECT_TRUE(ended) << "the check decides once and ends";
    EXPECT_EQ(ToolStarts(), c.orders ? 1 : 0);
    if (c.orders) {
        EXPECT_EQ(lines.find(L" /MA\r\n"), 0u) << "the maintenance-box order: " << lines;
        EXPECT_NE(lines.find(L"\"" + std::wstring(s_printer->Name()) + L"\""), std::wstring::npos) << lines;
        EXPECT_NE(lines.find(L" /O \"USB001\""), std::wstring::npos) << lines;
    }
    EXPECT_EQ(Value(L"MainteOrderDisable"), c.disabledAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, MaintenanceOrder,
    ::testing::Values(
        // The KV470 at rest: the order is switched on again for the next box that fills.
        MaintenanceCase{"AnIdlePrinterSwitchesTheOrderOnAgain", 0, 0, 1, false, 1, false, 0},
        MaintenanceCase{"ThePopUpShowingDecidesNothing", 0, 0, 1, true, 1, false, 1},
        MaintenanceCase{"ABoxFullOrdersABox", 0x10, 0, -1, false, 32, true, -1},
        MaintenanceCase{"ABoxFullWithTheOrderSwitchedOffOrdersNothing", 0x10, 0, 1, false, 32, false, 1},
        MaintenanceCase{"ABoxNearItsEndOrdersABox", 0x2E, 0, 0, false, 31, true, 0},
        // Country 1: the order runs once for a box near its end and is switched off after it.
        MaintenanceCase{"ABoxNearItsEndInCountryOneOrdersOnceAndSwitchesOff", 0x2E, 1, 1, false, 31, true, 1}),
    [](const ::testing::TestParamInfo<MaintenanceCase>& info) { return std::string(info.param.name); });

}  // namespace
