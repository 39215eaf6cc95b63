// The printer-information dialog (6750) opened directly and driven as a person uses it: the
// timer groups' choices from the driver-information file with the stored value placed among
// them, a group without a usable default removed and the gap closed, and the Set button sending
// the chosen timer to an emulated KV470 as a raw job (the dialog's one-second wait on the clock
// seam).
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <tuple>
#include <cstdint>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "driver/ui/engine/tests/EngineFixture.h"
#include "driver/ui/modeldata/CReg.h"
#include "driver/ui/sheets/CQYRes.h"
#include "driver/ui/sheets/PrinterInfoDialog.h"
#include "driver/ui/sheets/SheetState.h"
#include "driver/ui/sheets/tests/SheetTestSupport.h"
#include "layers/platformemu/platformemu_control.h"
#include "layers/printer/emu_queue.h"
#include "layers/printer/kv470emu_control.h"
#include "platform/spooler.h"

namespace kv::driverui {
namespace {

using D = CPrinterInfoUI2;
constexpr int kDuplexUnitItem = 265;  // the duplex unit's registry item

// The INI with one section's lines replaced (the section added when it is missing).
void ReplaceSection(std::vector<std::uint8_t>& ini, const std::string& section, const std::string& lines) {
    std::string text(ini.begin(), ini.end());
    const std::string head = "[" + section + "]";
    auto at = text.find(head);
    if (at == std::string::npos) {
        text += "\r\n" + head + "\r\n" + lines;
    } else {
        auto end = text.find("\n[", at + head.size());
        end = end == std::string::npos ? text.size() : end + 1;
        text.replace(at, end - at, head + "\r\n" + lines);
    }
    ini.assign(text.begin(), text.end());
}

std::wstring ListText(HWND dialog, int id, int index) {
    wchar_t text[128] = {};
    SendDlgItemMessageW(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    return text;
}

// The text of a control without a message to its thread (that thread may sleep in the clock).
std::wstring PlainText(HWND dialog, int id) {
    wchar_t text[256] = {};
    InternalGetWindowText(GetDlgItem(dialog, id), text, 256);
    return text;
}

// Timer 3 of the dialog, or 0 when it is not running.
DWORD ReaderTimerPeriod(HWND dialog) {
    DWORD period = 0, fired = 0;
    ULONGLONG due = 0;
    return KvPeGetWindowTimer(dialog, D::kReaderTimer, &period, &due, &fired) == KVPE_OK ? period : 0;
}

// Moves the stepped clock by `ms`, which brings the expiry of the dialog's timer `id`, and
// returns once the dialog's thread has handled the WM_TIMER the step posted: the step reached its
// time, the timer fired in it (it is gone, set again, or due a period on) and the drain behind
// the message came back.
::testing::AssertionResult RunDialogTimer(HWND dialog, UINT_PTR id, ULONGLONG ms) {
    if (KvPeGetWindowTimer(dialog, id, nullptr, nullptr, nullptr) != KVPE_OK)
        return ::testing::AssertionFailure() << "timer " << id << " does not run";
    const ULONGLONG target = KvPeClockNow() + ms;
    const int advanced = KvPeClockAdvance(ms);
    const ULONGLONG now = KvPeClockNow();
    if (now != target)
        return ::testing::AssertionFailure() << "the step ended at " << now << ", not " << target << " (result " << advanced << ")";
    ULONGLONG due = 0;
    if (KvPeGetWindowTimer(dialog, id, nullptr, &due, nullptr) == KVPE_OK && due <= now)
        return ::testing::AssertionFailure() << "timer " << id << " due at " << due << " did not fire by " << now;
    if (!uidriver::WaitForPostedMessages(dialog))
        return ::testing::AssertionFailure() << "the dialog's thread did not take the messages posted to it";
    return ::testing::AssertionSuccess();
}

// Moves the stepped clock past timer 3's next expiry and lets the dialog take the message.
void RunReaderTimer(HWND dialog) {
    const DWORD period = ReaderTimerPeriod(dialog);
    ASSERT_NE(period, 0u) << "timer 3 runs";
    EXPECT_TRUE(RunDialogTimer(dialog, D::kReaderTimer, period));
}

class PrinterInformation : public ::testing::Test {
protected:
    void SetUp() override { KvPeClockReal(); }
    void Open(const std::string& powerOff, const std::string& sleep) {
        auto& ini = world_.model.files[modeldata::test::kDriverFolder + u"TAV470.INI"];
        ReplaceSection(ini, "PowerOffInfo", powerOff);
        ReplaceSection(ini, "SleepInfo", sleep);
        state_.settings = world_.Make().release();
        state_.resources = new CQYRes(test::DriverModules(), L"KV470", L"KV470");
    }
    void Store(int item, std::uint32_t value) { state_.settings->Registry().SetItemDword(static_cast<std::uint16_t>(item), value); }
    std::uint32_t Stored(int item) {
        std::uint32_t v = 0xFFFFFFFF;
        state_.settings->Registry().GetItemDword(static_cast<std::uint16_t>(item), v);
        return v;
    }
    void TearDown() override {
        state_.Destroy();
        KvPeClockReal();
    }
    // The emulated printer's status reply in the status module's form (3); empty when it gives none.
    static std::vector<std::uint8_t> StatusReply(const kv470emu::EmuQueue& queue) {
        std::vector<std::uint8_t> reply(4096);
        const std::int32_t n = KvEmuStatusReplyOfForm(queue.AnsiName().c_str(), 3, reply.data(), static_cast<std::uint32_t>(reply.size()));
        reply.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        return reply;
    }
    // The engine world's status module answers a live status read with `reply`.
    void AnswerLive(const std::vector<std::uint8_t>& reply) {
        auto& live = world_.model.liveStatus[modeldata::test::kDriverFolder + u"Tellvane.dll"];
        live.reply = reply;
        live.length = static_cast<int>(reply.size());
    }
    test::EngineWorld world_;
    CSheetState state_;
};

TEST_F(PrinterInformation, TheTimersOfferTheirChoicesWithTheStoredValuePlaced) {
    const struct {
        bool stored;
        std::uint32_t value, placed;
        int selected;  // list index, -1 none
    } cases[] = {{false, 0, 60, 1}, {true, 90, 60, 1}, {true, 100, 120, 2}, {true, 500, 120, 2}, {true, 10, 10, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        state_.Destroy();
        world_ = test::EngineWorld();
        Open("Def=60\r\nTimeVal=30,60,120\r\n", "Sleep_Def=15\r\nSleep_TimeVal=5,15,30\r\n");
        if (c.stored) Store(267, c.value);
        const INT_PTR result = test::RunModalDialog(state_, D::kTemplate, PrinterInfoDialogProc, [&](HWND dialog, uidriver::UiThread&) {
            EXPECT_EQ(SendDlgItemMessageW(dialog, 6753, CB_GETCOUNT, 0, 0), 3);
            EXPECT_EQ(ListText(dialog, 6753, 0), L"30 minutes");
            EXPECT_EQ(ListText(dialog, 6753, 2), L"2 hours");
            EXPECT_EQ(SendDlgItemMessageW(dialog, 6753, CB_GETCURSEL, 0, 0), c.selected);
            EXPECT_EQ(ListText(dialog, 6768, 1), L"15 minutes");
            EXPECT_EQ(SendDlgItemMessageW(dialog, 6768, CB_GETCURSEL, 0, 0), 1) << "no stored sleep value: the default";
            EXPECT_EQ(PlainText(dialog, 6752), L"Printer setting: not known");
            EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, 6766)));
            EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, 6757))) << "the KV470 keeps a printer ID";
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, 6770)));
            if (!c.stored) {
                EXPECT_TRUE(uidriver::CaptureScreen(dialog, L"printer_information_6750"));
            }
            uidriver::ClickDialogButton(dialog, D::kCancel);
        });
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_EQ(Stored(267), c.placed) << "the placed value is written back";
        EXPECT_EQ(Stored(268), 15u);
    }
}

TEST_F(PrinterInformation, AGroupWithoutAUsableDefaultIsRemovedAndTheGapCloses) {
    const struct {
        const char* powerOff;
        const char* name;
    } cases[] = {{"Def=-\r\nTimeVal=30,60\r\n", "dash"},
                 {"Def=60\r\nTimeVal=\r\n", "no choices"},
                 {"Def=60\r\nTimeVal=,\r\n", "only a comma"},
                 {"TimeVal=30,60\r\n", "no default"}};
    RECT full{};
    int sleepTopFull = 0, powerOffTop = 0;
    Open("Def=60\r\nTimeVal=30,60\r\n", "Sleep_Def=15\r\nSleep_TimeVal=5,15\r\n");
    test::RunModalDialog(state_, D::kTemplate, PrinterInfoDialogProc, [&](HWND dialog, uidriver::UiThread&) {
        GetWindowRect(dialog, &full);
        sleepTopFull = GetDlgItemTop(dialog, 6766);
        powerOffTop = GetDlgItemTop(dialog, 6751);
        uidriver::ClickDialogButton(dialog, D::kCancel);
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state_.Destroy();
        world_ = test::EngineWorld();
        Open(c.powerOff, "Sleep_Def=15\r\nSleep_TimeVal=5,15\r\n");
        test::RunModalDialog(state_, D::kTemplate, PrinterInfoDialogProc, [&](HWND dialog, uidriver::UiThread&) {
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, 6751)));
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, 6753)));
            EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, 6768)));
            EXPECT_EQ(GetDlgItemTop(dialog, 6766), powerOffTop) << "the sleep group moves up into the gap";
            RECT r{};
            GetWindowRect(dialog, &r);
            EXPECT_EQ((full.bottom - full.top) - (r.bottom - r.top), sleepTopFull - powerOffTop) << "the dialog shrinks by the gap";
            const int okTop = GetDlgItemTop(dialog, D::kOk);
            RECT client{};
            GetClientRect(dialog, &client);
            EXPECT_LT(okTop, client.bottom) << "the buttons stay inside";
            if (std::string(c.name) == "dash") {
                EXPECT_TRUE(uidriver::CaptureScreen(dialog, L"printer_information_6750_no_power_off"));
            }
            uidriver::ClickDialogButton(dialog, D::kCancel);
        });
        EXPECT_EQ(Stored(267), 0xFFFFFFFFu) << "a removed group writes nothing";
    }
}

// A default that holds no number (a lone comma) counts as 0: the group stays, nothing is selected.
TEST_F(PrinterInformation, ADefaultWithoutANumberCountsAsZero) {
    Open("Def=,\r\nTimeVal=30,60\r\n", "Sleep_Def=15\r\nSleep_TimeVal=5,15\r\n");
    bool shown = false;
    LRESULT selected = 0;
    test::RunModalDialog(state_, D::kTemplate, PrinterInfoDialogProc, [&](HWND dialog, uidriver::UiThread&) {
        shown = IsWindowVisible(GetDlgItem(dialog, 6753)) != FALSE;
        selected = SendDlgItemMessageW(dialog, 6753, CB_GETCURSEL, 0, 0);
        uidriver::ClickDialogButton(dialog, D::kCancel);
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(selected, CB_ERR);
    EXPECT_EQ(Stored(267), 0u);
}

TEST_F(PrinterInformation, SetSendsTheChosenTimerToThePrinter) {
    kv470emu::EmuQueue queue(kv470emu::EmuQueue::UniqueName(L"KV470 printer information"));
    ASSERT_TRUE(queue.Ok());
    ASSERT_EQ(0, KvEmuReset(queue.AnsiName().c_str()));
    platform::SpoolerPrinter printer(queue.Name().c_str(), PRINTER_ACCESS_USE);
    ASSERT_TRUE(printer);
    Open("Def=60\r\nTimeVal=30,60,120\r\n", "Sleep_Def=15\r\nSleep_TimeVal=5,15,30\r\n");
    state_.context.printer = printer.get();
    const DWORD jobsBefore = KvPeJobCount(queue.Name().c_str());
    ASSERT_EQ(KvPeClockStep(5000), KVPE_OK);
    std::wstring whileSending, afterSending;
    test::RunModalDialog(state_, D::kTemplate, PrinterInfoDialogProc, [&](HWND dialog, uidriver::UiThread&) {
        // The person picks "2 hours" and presses Set.
        SendDlgItemMessageW(dialog, 6753, CB_SETCURSEL, 2, 0);
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(6753, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, 6753)));
        uidriver::ClickDialogButton(dialog, 6754);
        EXPECT_EQ(KvPeClockWaitSleepers(1, 20000), KVPE_OK) << "the dialog waits on the clock after sending";
        whileSending = PlainText(dialog, 6752);
        // Woken, the dialog's thread finishes the click and goes back to its message loop,
        // outside the clock: the step waits for it only until it has left its sleep, and the
        // end of the click is the thread taking what was posted to it behind the click.
        EXPECT_EQ(KvPeClockDetachThreadOnWake(GetWindowThreadProcessId(dialog, nullptr)), KVPE_OK);
        EXPECT_EQ(KvPeClockAdvance(1000), 0) << "every thread the clock knows slept again or left it";
        EXPECT_TRUE(uidriver::WaitForPostedMessages(dialog)) << "the dialog took what was posted";
        afterSending = PlainText(dialog, 6752);
        EXPECT_TRUE(uidriver::CaptureScreen(dialog, L"printer_information_6750_sent"));
        uidriver::ClickDialogButton(dialog, D::kOk);
    });
    EXPECT_EQ(whileSending, L"Printer setting: sending...");
    EXPECT_EQ(afterSending, L"Printer setting: not known");
    EXPECT_EQ(Stored(267), 120u);
    ASSERT_EQ(KvPeJobCount(queue.Name().c_str()), jobsBefore + 1);
    KvPeJob job{};
    ASSERT_EQ(0, KvPeGetJob(queue.Name().c_str(), jobsBefore, &job));
    EXPECT_STREQ(job.datatype, L"RAW");
    std::int32_t minutes = 0, seconds = 0;
    ASSERT_EQ(0, KvEmuGetTimers(queue.AnsiName().c_str(), &minutes, &seconds));
    EXPECT_EQ(minutes, 120) << "the emulated printer took the power-off timer";
}

// A model with duplex kind 2 shows the duplex-unit group: the box follows the stored unit state, a built-in
// unit (3) is checked and cannot be changed, a click is stored on OK and forgotten on Cancel.
TEST_F(PrinterInformation, TheDuplexUnitBoxIsStoredOnOk) {
    const struct {
        std::uint32_t stored;
        bool checked, enabled;
        int button;
        std::uint32_t after;
    } cases[] = {{0, false, true, D::kOk, 1}, {1, true, true, D::kOk, 0}, {3, true, false, D::kOk, 3}, {0, false, true, D::kCancel, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        state_.Destroy();
        world_ = test::EngineWorld();
        // The model offers duplex kind 2 (bit 0x4 of its capability word E).
        auto& model = world_.model.files[modeldata::test::ModelPath("TAV470.DAT")];
        const std::size_t at = test::ModelFileLayout(model).Dat() + modeldata::dat_header::kCaps4;
        modeldata::test::Put32(model, at, modeldata::test::Get32(model, at) | 0x4);
        Open("Def=60\r\nTimeVal=30,60\r\n", "Sleep_Def=15\r\nSleep_TimeVal=5,15\r\n");
        Store(kDuplexUnitItem, c.stored);
        bool shown = false, checked = false, enabled = false;
        test::RunModalDialog(state_, D::kTemplate, PrinterInfoDialogProc, [&](HWND dialog, uidriver::UiThread&) {
            shown = IsWindowVisible(GetDlgItem(dialog, 6756)) != FALSE;
            checked = IsDlgButtonChecked(dialog, 6756) == BST_CHECKED;
            enabled = IsWindowEnabled(GetDlgItem(dialog, 6756)) != FALSE;
            if (c.stored == 0 && c.button == D::kOk) {
                EXPECT_TRUE(uidriver::CaptureScreen(dialog, L"printer_information_6750_duplex_unit"));
            }
            if (enabled) SendMessageW(GetDlgItem(dialog, 6756), BM_CLICK, 0, 0);
            uidriver::ClickDialogButton(dialog, c.button);
        });
        EXPECT_TRUE(shown);
        EXPECT_EQ(checked, c.checked);
        EXPECT_EQ(enabled, c.enabled);
        EXPECT_EQ(Stored(kDuplexUnitItem), c.after);
    }
}

// A printer that tells whether its duplex unit is attached (the 0x44 field of the emulated
// KV470's reply): the box shows what the printer says, is stored at once and is disabled; a
// reply that does not tell leaves the box to the person with the stored state.
TEST_F(PrinterInformation, TheDuplexUnitBoxFollowsWhatThePrinterReports) {
    kv470emu::EmuQueue queue(kv470emu::EmuQueue::UniqueName(L"KV470 duplex unit reply"));
    ASSERT_TRUE(queue.Ok());
    const struct {
        const char* what;
        std::int32_t unit;  // the printer's 0x44 byte, -2 no field
        std::uint32_t stored;
        bool checked, enabled;
        std::uint32_t after;
        const wchar_t* screen;
    } cases[] = {{"a unit attached", 0x04, 0, true, false, 1, L"printer_information_6750_duplex_unit_attached"},
                 {"no unit attached", 0x00, 1, false, false, 0, L"printer_information_6750_duplex_unit_not_attached"},
                 {"the printer does not tell", -2, 1, true, true, 1, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        state_.Destroy();
        world_ = test::EngineWorld();
        auto& model = world_.model.files[modeldata::test::ModelPath("TAV470.DAT")];
        const std::size_t at = test::ModelFileLayout(model).Dat() + modeldata::dat_header::kCaps4;
        modeldata::test::Put32(model, at, modeldata::test::Get32(model, at) | 0x4);
        ASSERT_EQ(0, KvEmuReset(queue.AnsiName().c_str()));
        ASSERT_EQ(0, KvEmuSetUnitRecords(queue.AnsiName().c_str(), c.unit, -1));
        const std::vector<std::uint8_t> reply = StatusReply(queue);
        ASSERT_FALSE(reply.empty()) << "the printer gives its status reply";
        AnswerLive(reply);
        Open("Def=60\r\nTimeVal=30,60\r\n", "Sleep_Def=15\r\nSleep_TimeVal=5,15\r\n");
        Store(kDuplexUnitItem, c.stored);
        bool checked = false, enabled = false;
        std::uint32_t whileOpen = 0xFFFFFFFF;
        test::RunModalDialog(state_, D::kTemplate, PrinterInfoDialogProc, [&](HWND dialog, uidriver::UiThread&) {
            checked = IsDlgButtonChecked(dialog, 6756) == BST_CHECKED;
            enabled = IsWindowEnabled(GetDlgItem(dialog, 6756)) != FALSE;
            whileOpen = Stored(kDuplexUnitItem);
            if (c.screen) {
                EXPECT_TRUE(uidriver::CaptureScreen(dialog, c.screen));
            }
            uidriver::ClickDialogButton(dialog, D::kCancel);
        });
        EXPECT_EQ(checked, c.checked);
        EXPECT_EQ(enabled, c.enabled);
        EXPECT_EQ(whileOpen, c.enabled ? c.stored : c.after) << "what the printer says is stored at once";
        EXPECT_EQ(Stored(kDuplexUnitItem), c.after) << "the printer's word is kept, Cancel or not";
    }
}

// Timer 5: 100 ms after the dialog opens the timers ask the printer once, through the status
// module only over a reply whose connection takes remote commands (channel 4, the emulated
// KV470's; none or another channel: the module is not even looked for). A printer that cannot be
// asked (here the status module named for the queue is not installed) leaves the labels at the
// text for an unknown value, the values as stored, and the timer stopped.
TEST_F(PrinterInformation, TimerFiveAsksThePrinterOnceAfterOpening) {
    kv470emu::EmuQueue queue(kv470emu::EmuQueue::UniqueName(L"KV470 timer values"));
    ASSERT_TRUE(queue.Ok());
    for (const std::int32_t channel : {-1, -2, 2}) {
        SCOPED_TRACE(channel);
        state_.Destroy();
        world_ = test::EngineWorld();
        ASSERT_EQ(0, KvEmuReset(queue.AnsiName().c_str()));
        ASSERT_EQ(0, KvEmuSetUnitRecords(queue.AnsiName().c_str(), -1, channel));
        const std::vector<std::uint8_t> reply = StatusReply(queue);
        ASSERT_FALSE(reply.empty()) << "the printer gives its status reply";
        AnswerLive(reply);
        Open("Def=60\r\nTimeVal=30,60,120\r\n", "Sleep_Def=15\r\nSleep_TimeVal=5,15,30\r\n");
        Store(267, 120);
        ASSERT_EQ(KvPeClockStep(5000), KVPE_OK);
        DWORD period = 0, after = 1;
        std::wstring label, labelAfter;
        std::size_t asked = 0;
        int monitorAsked = -1;
        test::RunModalDialog(state_, D::kTemplate, PrinterInfoDialogProc, [&](HWND dialog, uidriver::UiThread&) {
            DWORD fired = 0;
            ULONGLONG due = 0;
            if (KvPeGetWindowTimer(dialog, D::kPrinterValueTimer, &period, &due, &fired) != KVPE_OK) period = 0;
            label = PlainText(dialog, 6752);
            world_.model.liveCalls.clear();
            world_.engine.statusQueries = 0;
            EXPECT_TRUE(RunDialogTimer(dialog, D::kPrinterValueTimer, D::kPrinterValueWaitMs));
            asked = world_.model.liveCalls.size();
            monitorAsked = world_.engine.statusQueries;
            if (KvPeGetWindowTimer(dialog, D::kPrinterValueTimer, &after, &due, &fired) != KVPE_OK) after = 0;
            labelAfter = PlainText(dialog, 6752);
            uidriver::ClickDialogButton(dialog, D::kCancel);
        });
        EXPECT_EQ(period, static_cast<DWORD>(D::kPrinterValueWaitMs)) << "timer 5 set at opening";
        EXPECT_EQ(after, 0u) << "timer 5 runs once";
        EXPECT_EQ(asked, 2u) << "each timer group read the printer's status once";
        EXPECT_EQ(monitorAsked, channel == -1 ? 2 : 0)
            << "the status module is looked for only over a channel that takes remote commands";
        EXPECT_EQ(label, L"Printer setting: not known");
        EXPECT_EQ(labelAfter, L"Printer setting: not known");
        EXPECT_EQ(Stored(267), 120u) << "no printer value: the stored one stays";
    }
}

// Without the duplex unit, OK switches automatic duplex printing off: unchecking the box while the
// settings print both sides through the unit (flag 0x4 of the duplex flags) leaves them one-sided
// with the duplex kind and binding bits cleared; manual duplex, a kept unit and Cancel leave the
// settings as they were.
TEST_F(PrinterInformation, OkWithoutTheUnitSwitchesAutomaticDuplexOff) {
    const struct {
        const char* what;
        std::uint32_t flags;  // duplex flags set before
        bool uncheck;
        int button;
        int duplexAfter;
        std::uint32_t flagsAfter;
    } cases[] = {{"automatic, unit removed", 0x4 | 0x1 | 0x200, true, D::kOk, 1, 0},
                 {"manual, unit removed", 0x0, true, D::kOk, 2, 0},
                 {"automatic, unit kept", 0x4, false, D::kOk, 2, 0x4},
                 {"automatic, unit removed, cancelled", 0x4, true, D::kCancel, 2, 0x4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        state_.Destroy();
        world_ = test::EngineWorld();
        auto& model = world_.model.files[modeldata::test::ModelPath("TAV470.DAT")];
        const std::size_t at = test::ModelFileLayout(model).Dat() + modeldata::dat_header::kCaps4;
        modeldata::test::Put32(model, at, modeldata::test::Get32(model, at) | 0x4);
        Open("Def=60\r\nTimeVal=30,60\r\n", "Sleep_Def=15\r\nSleep_TimeVal=5,15\r\n");
        Store(kDuplexUnitItem, 1);
        CData& data = *state_.settings;
        data.SetDuplex(2);
        data.SetFlagsC(0x265, 0);
        data.SetFlagsC(c.flags, 1);
        ASSERT_TRUE(data.IsDuplexOn());
        test::RunModalDialog(state_, D::kTemplate, PrinterInfoDialogProc, [&](HWND dialog, uidriver::UiThread&) {
            EXPECT_TRUE(IsDlgButtonChecked(dialog, 6756) == BST_CHECKED) << "the stored unit";
            if (c.uncheck) SendMessageW(GetDlgItem(dialog, 6756), BM_CLICK, 0, 0);
            if (c.flags && c.uncheck && c.button == D::kOk) {
                EXPECT_TRUE(uidriver::CaptureScreen(dialog, L"printer_information_6750_unit_removed"));
            }
            uidriver::ClickDialogButton(dialog, c.button);
        });
        EXPECT_EQ(data.GetDuplex(), c.duplexAfter);
        EXPECT_EQ(data.GetFlagsC() & 0x265u, c.flagsAfter);
        EXPECT_EQ(Stored(kDuplexUnitItem), c.uncheck && c.button == D::kOk ? 0u : 1u);
    }
}

// The printer-ID group of the KV470 (flag 2 of its option word): the stored ID shown, the edit
// closed until the setting sheet was printed, then an ID typed (three characters at most) and
// stored on OK, read back by a fresh settings object. A model without the flag has no group.
TEST_F(PrinterInformation, ThePrinterIdIsTypedAfterTheSettingSheetAndStored) {
    kv470emu::EmuQueue queue(kv470emu::EmuQueue::UniqueName(L"KV470 printer ID"));
    ASSERT_TRUE(queue.Ok());
    ASSERT_EQ(0, KvEmuReset(queue.AnsiName().c_str()));
    const std::wstring name = queue.Name();
    const Text printerName(name.begin(), name.end());
    world_.engine.printers[test::kPrinterHandle].printerName = printerName;
    world_.model.drivers[printerName] = world_.model.drivers[modeldata::test::kPrinter];
    Open("Def=60\r\nTimeVal=30,60\r\n", "Sleep_Def=15\r\nSleep_TimeVal=5,15\r\n");
    ASSERT_EQ(KvPeClockStep(5000), KVPE_OK);
    const DWORD jobsBefore = KvPeJobCount(name.c_str());
    bool editBefore = true, sheetBefore = false, editAfter = false;
    std::wstring shownId, typedId, stateText;
    const INT_PTR result = test::RunModalDialog(state_, D::kTemplate, PrinterInfoDialogProc, [&](HWND dialog, uidriver::UiThread&) {
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, D::kPrinterIdGroup)));
        Store(modeldata::kItemStatusFlag, 1);  // the status reader could not read the printer
        ASSERT_NO_FATAL_FAILURE(RunReaderTimer(dialog));
        shownId = uidriver::ControlText(dialog, D::kPrinterIdEdit);
        editBefore = IsWindowEnabled(GetDlgItem(dialog, D::kPrinterIdEdit)) != FALSE;
        sheetBefore = IsWindowEnabled(GetDlgItem(dialog, D::kSettingSheet)) != FALSE;
        EXPECT_TRUE(uidriver::CaptureScreen(dialog, L"printer_information_6750_printer_id"));
        uidriver::ClickDialogButton(dialog, D::kSettingSheet);
        EXPECT_TRUE(uidriver::WaitForPostedMessages(dialog)) << "the dialog took what was posted";
        editAfter = IsWindowEnabled(GetDlgItem(dialog, D::kPrinterIdEdit)) != FALSE;
        stateText = uidriver::ControlText(dialog, D::kPrinterIdState);
        // The person clears the edit and types 2, 5, 5, 7: the fourth key is refused.
        SendDlgItemMessageW(dialog, D::kPrinterIdEdit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
        for (wchar_t key : std::wstring(L"2557")) PostMessageW(GetDlgItem(dialog, D::kPrinterIdEdit), WM_CHAR, key, 0);
        EXPECT_TRUE(uidriver::WaitForPostedMessages(dialog)) << "the dialog took what was posted";
        typedId = uidriver::ControlText(dialog, D::kPrinterIdEdit);
        EXPECT_TRUE(uidriver::CaptureScreen(dialog, L"printer_information_6750_printer_id_typed"));
        uidriver::ClickDialogButton(dialog, D::kOk);
    });
    EXPECT_EQ(shownId, L"0") << "no stored ID yet";
    EXPECT_FALSE(editBefore) << "the ID cannot be typed before the setting sheet";
    EXPECT_TRUE(sheetBefore);
    EXPECT_TRUE(editAfter);
    EXPECT_EQ(stateText, L"Print the setting sheet, then enter the printer ID printed on it.");
    EXPECT_EQ(typedId, L"255");
    EXPECT_EQ(result, IDOK);
    ASSERT_EQ(KvPeJobCount(name.c_str()), jobsBefore + 1) << "the setting sheet was printed";
    KvPeJob job{};
    ASSERT_EQ(0, KvPeGetJob(name.c_str(), jobsBefore, &job));
    EXPECT_STREQ(job.document, L"Setting Sheet");
    EXPECT_STREQ(job.datatype, L"RAW");
    std::uint8_t record[8] = {};
    const auto fresh = world_.Make();
    ASSERT_EQ(fresh->GetHtInfo(record), 1) << "the record is stored";
    const std::uint8_t expected[8] = {1, 255, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(std::equal(record, record + 8, expected));

    // The same dialog on a model whose option word lacks the printer-ID bit.
    state_.Destroy();
    world_ = test::EngineWorld();
    auto& model = world_.model.files[modeldata::test::ModelPath("TAV470.DAT")];
    const std::size_t at = test::ModelFileLayout(model).Dat() + modeldata::dat_header::kModelValue0C;
    modeldata::test::Put32(model, at, modeldata::test::Get32(model, at) & ~0x2u);
    Open("Def=60\r\nTimeVal=30,60\r\n", "Sleep_Def=15\r\nSleep_TimeVal=5,15\r\n");
    bool shown = true;
    test::RunModalDialog(state_, D::kTemplate, PrinterInfoDialogProc, [&](HWND dialog, uidriver::UiThread&) {
        shown = IsWindowVisible(GetDlgItem(dialog, D::kPrinterIdGroup)) != FALSE;
        EXPECT_TRUE(uidriver::CaptureScreen(dialog, L"printer_information_6750_no_printer_id"));
        uidriver::ClickDialogButton(dialog, D::kCancel);
    });
    EXPECT_FALSE(shown);
}

// The dialog starts the status reader and waits for it on timer 3: the test plays the reader,
// leaving its mode in the registry, and moves the clock. What the printer-ID group lets the person
// do follows: a reader that stored a reply (2) offers neither sheet nor ID, one that failed (1) or
// left no value at all offers the setting sheet; a reader that cannot be started is seen at once.
TEST_F(PrinterInformation, TheStatusReaderModeChoosesThePrinterIdControls) {
    const struct {
        const char* what;
        bool starts;
        int mode;  // what the reader leaves; -1 no value
        bool sheet, ok;
        const wchar_t* text;
    } cases[] = {{"reply stored", true, 2, false, true, L"The printer ID is read from the printer."},
                 {"reader failed", true, 1, true, true, L"Print the setting sheet, then enter the printer ID printed on it."},
                 {"no value left", true, -1, true, true, L"Print the setting sheet, then enter the printer ID printed on it."},
                 {"reader cannot start", false, 1, true, true, L"Print the setting sheet, then enter the printer ID printed on it."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        state_.Destroy();
        world_ = test::EngineWorld();
        world_.model.programsStart = c.starts;
        Open("Def=60\r\nTimeVal=30,60\r\n", "Sleep_Def=15\r\nSleep_TimeVal=5,15\r\n");
        ASSERT_EQ(KvPeClockStep(5000), KVPE_OK);
        const std::size_t startedBefore = world_.model.started.size();
        bool edit = true, sheet = false, ok = false, cancel = false, waiting = false, okWhileWaiting = true;
        std::wstring text, textWhileWaiting;
        DWORD firstPeriod = 0;
        test::RunModalDialog(state_, D::kTemplate, PrinterInfoDialogProc, [&](HWND dialog, uidriver::UiThread&) {
            firstPeriod = ReaderTimerPeriod(dialog);
            if (c.starts) {
                // The reader runs: nothing can be set until it is done.
                textWhileWaiting = uidriver::ControlText(dialog, D::kPrinterIdState);
                okWhileWaiting = IsWindowEnabled(GetDlgItem(dialog, D::kOk)) != FALSE;
                if (c.mode == 2) {
                    EXPECT_TRUE(uidriver::CaptureScreen(dialog, L"printer_information_6750_reader_running"));
                }
                if (c.mode < 0) {
                    for (auto it = world_.model.registry.begin(); it != world_.model.registry.end();)
                        it = std::get<3>(it->first) == u"RYX_FLAG" ? world_.model.registry.erase(it) : std::next(it);
                }
                else Store(modeldata::kItemStatusFlag, static_cast<std::uint32_t>(c.mode));
            }
            ASSERT_NO_FATAL_FAILURE(RunReaderTimer(dialog));
            waiting = ReaderTimerPeriod(dialog) != 0;
            text = uidriver::ControlText(dialog, D::kPrinterIdState);
            edit = IsWindowEnabled(GetDlgItem(dialog, D::kPrinterIdEdit)) != FALSE;
            sheet = IsWindowEnabled(GetDlgItem(dialog, D::kSettingSheet)) != FALSE;
            ok = IsWindowEnabled(GetDlgItem(dialog, D::kOk)) != FALSE;
            cancel = IsWindowEnabled(GetDlgItem(dialog, D::kCancel)) != FALSE;
            if (c.mode == 2) {
                EXPECT_TRUE(uidriver::CaptureScreen(dialog, L"printer_information_6750_reply_stored"));
            }
            uidriver::ClickDialogButton(dialog, D::kCancel);
        });
        EXPECT_EQ(firstPeriod, static_cast<DWORD>(USER_TIMER_MINIMUM)) << "timer 3 first looks after 5 ms, which the system makes 10";
        if (c.starts) {
            EXPECT_GE(world_.model.started.size(), startedBefore + 1) << "the status reader was started";
            EXPECT_EQ(textWhileWaiting, L"The printer ID cannot be set now.");
            EXPECT_FALSE(okWhileWaiting);
        }
        EXPECT_FALSE(waiting) << "the wait ends once the reader set its mode";
        EXPECT_FALSE(edit) << "the ID waits for the setting sheet";
        EXPECT_EQ(sheet, c.sheet);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(text, c.text);
        EXPECT_TRUE(cancel);
    }
}

// A status reader that never sets its mode: timer 3 looks again after 1 ms, then ever later
// (2, 4, 8 ms ... at most 500 ms; the system makes periods below 10 ms 10 ms), and stops at the
// first look once a minute has passed; the group stays closed, Cancel works. The clock moves one
// period at a time, so that each look runs at the time it was due: a single long step would race
// the dialog's thread, which sets the timer again after its look.
TEST_F(PrinterInformation, AStatusReaderThatNeverAnswersIsWaitedForLessOftenThenNoLonger) {
    Open("Def=60\r\nTimeVal=30,60\r\n", "Sleep_Def=15\r\nSleep_TimeVal=5,15\r\n");
    ASSERT_EQ(KvPeClockStep(5000), KVPE_OK);
    std::vector<DWORD> periods;
    std::uint64_t waited = 0, lastPeriod = 0;
    DWORD afterDeadline = 1;
    std::wstring text;
    const INT_PTR result = test::RunModalDialog(state_, D::kTemplate, PrinterInfoDialogProc, [&](HWND dialog, uidriver::UiThread&) {
        periods.push_back(ReaderTimerPeriod(dialog));
        for (int i = 0; i < 11; ++i) {
            waited += ReaderTimerPeriod(dialog);
            ASSERT_NO_FATAL_FAILURE(RunReaderTimer(dialog));
            periods.push_back(ReaderTimerPeriod(dialog));
        }
        // Well past the deadline in 500 ms looks, unless the timer stops.
        for (int i = 0; i < 400 && ReaderTimerPeriod(dialog) != 0; ++i) {
            lastPeriod = ReaderTimerPeriod(dialog);
            waited += lastPeriod;
            ASSERT_NO_FATAL_FAILURE(RunReaderTimer(dialog));
        }
        afterDeadline = ReaderTimerPeriod(dialog);
        text = uidriver::ControlText(dialog, D::kPrinterIdState);
        uidriver::ClickDialogButton(dialog, D::kCancel);
    });
    EXPECT_EQ(periods, (std::vector<DWORD>{10, 10, 10, 10, 10, 16, 32, 64, 128, 256, 500, 500}));
    EXPECT_EQ(afterDeadline, 0u) << "no further look after the deadline";
    EXPECT_GE(waited, kReaderDeadlineMs) << "no stop before the deadline";
    EXPECT_LT(waited - lastPeriod, kReaderDeadlineMs) << "the first look past the deadline stops the timer";
    EXPECT_EQ(text, L"The printer ID cannot be set now.");
    EXPECT_EQ(result, IDCANCEL);
}

// The printer ID the emulated KV470 reports in its status reply is the one shown, whether the
// status reader stored the reply (mode 2) or the printer is asked directly; a reply without the
// ID shows the stored one. The dialog makes the printer's registry key in both views.
TEST_F(PrinterInformation, ThePrinterIdComesFromTheStatusReplyElseTheStoredRecord) {
    kv470emu::EmuQueue queue(kv470emu::EmuQueue::UniqueName(L"KV470 printer ID reply"));
    ASSERT_TRUE(queue.Ok());
    ASSERT_EQ(0, KvEmuReset(queue.AnsiName().c_str()));
    const struct {
        const char* what;
        std::int32_t printerId;  // what the printer reports; -2 nothing
        bool stored;             // the reply stored by the reader, else asked of the printer
        std::uint8_t record;     // the stored record's ID
        const wchar_t* shown;
        const wchar_t* text;
    } cases[] = {{"stored reply", 42, true, 9, L"42", L"The printer ID is read from the printer."},
                 {"asked of the printer", 7, false, 9, L"7", L"Print the setting sheet, then enter the printer ID printed on it."},
                 {"no ID in the reply", -2, true, 99, L"99", L"The printer ID is read from the printer."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        state_.Destroy();
        world_ = test::EngineWorld();
        ASSERT_EQ(0, KvEmuSetPrinterId(queue.AnsiName().c_str(), c.printerId));
        const std::vector<std::uint8_t> reply = StatusReply(queue);
        ASSERT_FALSE(reply.empty()) << "the printer gives its status reply";
        Open("Def=60\r\nTimeVal=30,60\r\n", "Sleep_Def=15\r\nSleep_TimeVal=5,15\r\n");
        CData& data = *state_.settings;
        ASSERT_EQ(data.TestModelCapsA(4), 0) << "the KV470 reads a stored reply";
        const std::uint8_t record[8] = {1, c.record, 0, 0, 0, 0, 0, 0};
        ASSERT_EQ(data.SetHtInfo(record), 1);
        const modeldata::Text key = data.Registry().KeyPath(0);
        world_.model.keys.clear();  // keys made from now on
        if (!c.stored) {
            AnswerLive(reply);
        }
        ASSERT_EQ(KvPeClockStep(5000), KVPE_OK);
        std::wstring before, shown, text;
        test::RunModalDialog(state_, D::kTemplate, PrinterInfoDialogProc, [&](HWND dialog, uidriver::UiThread&) {
            before = uidriver::ControlText(dialog, D::kPrinterIdEdit);
            // The reader finishes: a stored reply with its time, or a failed read.
            if (c.stored) {
                data.Registry().SetItem(modeldata::kItemStatusReply, reply.data(), reply.size(), modeldata::RegView::Both);
                std::uint8_t now[16];
                for (int i = 0; i < 8; ++i) modeldata::StoreU16(&now[2 * i], world_.model.localTime[i]);
                data.Registry().SetItem(modeldata::kItemStatusTime, now, sizeof now, modeldata::RegView::Both);
                Store(modeldata::kItemStatusFlag, 2);
            } else {
                Store(modeldata::kItemStatusFlag, 1);
            }
            ASSERT_NO_FATAL_FAILURE(RunReaderTimer(dialog));
            shown = uidriver::ControlText(dialog, D::kPrinterIdEdit);
            text = uidriver::ControlText(dialog, D::kPrinterIdState);
            if (c.printerId == 42) {
                EXPECT_TRUE(uidriver::CaptureScreen(dialog, L"printer_information_6750_printer_id_from_printer"));
            }
            uidriver::ClickDialogButton(dialog, D::kCancel);
        });
        EXPECT_EQ(before, c.stored ? std::to_wstring(c.record) : std::wstring(L"7")) << "at opening";
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(text, c.text);
        const int lm = static_cast<int>(modeldata::RegRoot::LocalMachine);
        EXPECT_EQ(world_.model.keys.count({lm, 1, key}), 1u) << "the printer's key made in the 64-bit view";
        EXPECT_EQ(world_.model.keys.count({lm, 2, key}), 1u) << "and in the 32-bit view";
    }
}

// A setting sheet that never reached a printer (the queue cannot be opened) does not open the ID
// edit: the person is not asked for an ID the printer did not print, and can try the sheet again.
TEST_F(PrinterInformation, ASettingSheetThatCannotBePrintedLeavesTheIdClosed) {
    const std::wstring name = L"KV470 no such queue " + std::to_wstring(GetCurrentProcessId());
    const Text printerName(name.begin(), name.end());
    world_.engine.printers[test::kPrinterHandle].printerName = printerName;
    world_.model.drivers[printerName] = world_.model.drivers[modeldata::test::kPrinter];
    Open("Def=60\r\nTimeVal=30,60\r\n", "Sleep_Def=15\r\nSleep_TimeVal=5,15\r\n");
    ASSERT_EQ(KvPeClockStep(5000), KVPE_OK);
    bool edit = true, sheet = false;
    std::wstring text;
    test::RunModalDialog(state_, D::kTemplate, PrinterInfoDialogProc, [&](HWND dialog, uidriver::UiThread&) {
        Store(modeldata::kItemStatusFlag, 1);
        ASSERT_NO_FATAL_FAILURE(RunReaderTimer(dialog));
        uidriver::ClickDialogButton(dialog, D::kSettingSheet);
        EXPECT_TRUE(uidriver::WaitForPostedMessages(dialog)) << "the dialog took what was posted";
        edit = IsWindowEnabled(GetDlgItem(dialog, D::kPrinterIdEdit)) != FALSE;
        sheet = IsWindowEnabled(GetDlgItem(dialog, D::kSettingSheet)) != FALSE;
        text = uidriver::ControlText(dialog, D::kPrinterIdState);
        EXPECT_TRUE(uidriver::CaptureScreen(dialog, L"printer_information_6750_sheet_not_printed"));
        uidriver::ClickDialogButton(dialog, D::kCancel);
    });
    EXPECT_FALSE(edit) << "the ID stays closed";
    EXPECT_TRUE(sheet) << "the sheet can be tried again";
    EXPECT_EQ(text, L"Print the setting sheet, then enter the printer ID printed on it.");
}

// An ID outside 0 to 255, or none, refuses OK: the range message comes up, the dialog stays open
// and nothing is stored.
TEST_F(PrinterInformation, AnIdOutsideTheRangeRefusesOk) {
    kv470emu::EmuQueue queue(kv470emu::EmuQueue::UniqueName(L"KV470 printer ID range"));
    ASSERT_TRUE(queue.Ok());
    ASSERT_EQ(0, KvEmuReset(queue.AnsiName().c_str()));
    const std::wstring name = queue.Name();
    const Text printerName(name.begin(), name.end());
    for (const wchar_t* typed : {L"256", L"", L"999"}) {
        SCOPED_TRACE(std::string(typed, typed + std::wcslen(typed)));
        state_.Destroy();
        world_ = test::EngineWorld();
        world_.engine.printers[test::kPrinterHandle].printerName = printerName;
        world_.model.drivers[printerName] = world_.model.drivers[modeldata::test::kPrinter];
        Open("Def=60\r\nTimeVal=30,60\r\n", "Sleep_Def=15\r\nSleep_TimeVal=5,15\r\n");
        std::wstring message, boxCaption;
        bool stillOpen = false;
        ASSERT_EQ(KvPeClockStep(5000), KVPE_OK);
        const INT_PTR result = test::RunModalDialog(state_, D::kTemplate, PrinterInfoDialogProc, [&](HWND dialog, uidriver::UiThread& ui) {
            Store(modeldata::kItemStatusFlag, 1);  // the status reader could not read the printer
            ASSERT_NO_FATAL_FAILURE(RunReaderTimer(dialog));
            uidriver::ClickDialogButton(dialog, D::kSettingSheet);
            EXPECT_TRUE(uidriver::WaitForPostedMessages(dialog)) << "the dialog took what was posted";
            SendDlgItemMessageW(dialog, D::kPrinterIdEdit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed));
            uidriver::ClickDialogButton(dialog, D::kOk);
            HWND box = ui.WaitForOtherDialog();
            ASSERT_NE(box, nullptr) << "the range message";
            message = uidriver::WindowText(box);
            wchar_t caption[64] = {};
            GetWindowTextW(box, caption, 64);
            boxCaption = caption;
            if (std::wstring(typed) == L"256") {
                EXPECT_TRUE(uidriver::CaptureScreen(box, L"printer_information_6750_printer_id_range"));
            }
            PostMessageW(box, WM_COMMAND, IDOK, 0);
            EXPECT_TRUE(uidriver::WaitForPostedMessages(dialog)) << "the dialog took what was posted";
            stillOpen = IsWindow(dialog) && IsWindowVisible(dialog);
            uidriver::ClickDialogButton(dialog, D::kCancel);
        });
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_TRUE(stillOpen) << "OK did not close the dialog";
        EXPECT_EQ(message, L"Enter a printer ID from 0 to 255.");
        EXPECT_EQ(boxCaption, L"Printer ID");
        std::uint8_t record[8] = {};
        EXPECT_EQ(world_.Make()->GetHtInfo(record), 0) << "nothing stored";
    }
}

}  // namespace
}  // namespace kv::driverui
