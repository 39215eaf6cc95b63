// The cartridge information dialog as a user meets it: the dialog asks each of the emulated
// KV470's six chips in turn ("ii") on the stepped clock, shows the date, the name and colour of
// the model data file's "CSIC" entries and the logo text, and sets an icon per cartridge code.
// The test reads the four columns back (compared with our module's strings), writes a PNG and
// closes the dialog as a person does.
#include "driver/statusmonitor/alerts/InkInfoDlg.h"
#include "driver/statusmonitor/alerts/tests/job_alert_fixture.h"
#include "layers/printer/kv470emu_control.h"

#include <cstdio>

namespace {
using namespace stmalerttest;

class InkInformation : public JobAlerts {
protected:
    static std::wstring Profile() { return s_printer->profile; }
    // The DAT form of a value: each character as two hexadecimal digits.
    static void WriteEntry(const wchar_t* key, const std::string& value) {
        std::wstring hex;
        for (unsigned char ch : value) {
            wchar_t pair[4];
            std::swprintf(pair, 4, L"%02X", ch);
            hex += pair;
        }
        WritePrivateProfileStringW(L"CSIC", key, hex.c_str(), Profile().c_str());
    }
    static std::vector<int> Queries() {
        std::vector<int> out;
        for (uint32_t i = 0; i < KvEmuCommandCount(Ansi()) && i < 256; ++i) {
            KvEmuCommand c{};
            if (KvEmuGetCommand(Ansi(), i, &c) == 0 && c.size == 6 && c.bytes[0] == 'i' && c.bytes[1] == 'i')
                out.push_back(c.bytes[5]);
        }
        return out;
    }
    // Runs the dialog on a thread of its own; `act` gets its window once `ready` holds.
    INT_PTR RunDialog(const uint16_t* codes, const std::function<bool(HWND)>& ready, const std::function<void(HWND)>& act) {
        std::atomic<INT_PTR> result{12345};
        std::atomic<HWND> window{nullptr};
        std::atomic<bool> ended{false};
        CInkInfoDlg dialog;
        std::thread ui([&] {
            result = dialog.DoModal(Profile().c_str(), Name(), codes, -1);
            ended = true;
        });
        EXPECT_TRUE(StepUntil([&] {
            window = dialog.m_hWnd;
            return ended || (window != nullptr && ready(window));
        }));
        if (!ended && window != nullptr) act(window);
        EXPECT_TRUE(StepUntil([&] { return ended.load(); })) << "the dialog did not end";
        ui.join();
        return result;
    }
};

struct Row {
    int slot;
    std::wstring a, b, c, d;
};

TEST_F(InkInformation, EachChipIsAskedInTurnAndItsFourColumnsShown) {
    WriteEntry(L"BLACK00", "4779,3085,KV Black 470");
    WriteEntry(L"COLOR00", "4779,1,Not this one");
    WriteEntry(L"COLOR01", "8738,13107,KV Magenta 470");
    ASSERT_EQ(KvEmuSetChip(Ansi(), 1, "01;PDY:15;PDM:0A;IC1:12AB;IC2:0C0D;LOG:NORDA;"), 0);
    ASSERT_EQ(KvEmuSetChip(Ansi(), 2, "01;PDY:16;PDM:03;IC1:2222;IC2:3333;LOG:REFILL;"), 0);
    ASSERT_EQ(KvEmuSetChip(Ansi(), 3, "01;PDY:17;PDM:01;IC1:0101;IC2:0202;LOG:OTHER;"), 0);
    const uint16_t codes[20] = {1, 3, 0x9999, 4, 6, 7};
    std::vector<Row> rows;
    bool iconSet[3] = {};
    const INT_PTR result = RunDialog(
        codes,
        [&](HWND dialog) {
            // Done once the sixth cartridge's logo column holds a text.
            wchar_t text[64] = {};
            GetDlgItemTextW(dialog, InkInfoControls(5).d, text, 64);
            return text[0] != 0;
        },
        [&](HWND dialog) {
            for (int slot = 0; slot < 3; ++slot) {
                const InkInfoRow& r = InkInfoControls(slot);
                rows.push_back({slot, kv::uidriver::ControlText(dialog, r.a), kv::uidriver::ControlText(dialog, r.b),
                                kv::uidriver::ControlText(dialog, r.c), kv::uidriver::ControlText(dialog, r.d)});
                iconSet[slot] = SendDlgItemMessageW(dialog, r.icon, STM_GETICON, 0, 0) != 0;
            }
            EXPECT_TRUE(kv::uidriver::CaptureScreen(dialog, std::wstring(L"cartridge_information_") + kArch));
            PostMessageW(dialog, WM_CLOSE, 0, 0);
        });
    EXPECT_EQ(result, 2);
    EXPECT_EQ(Queries(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    ASSERT_EQ(rows.size(), 3u);
    const std::wstring na = UiString(s_ui, kInkInfoNotAvailable), genuine = UiString(s_ui, kInkInfoGenuine);
    auto date = [](int year, int month) {
        wchar_t text[32];
        std::wstring format = UiString(s_ui, kInkInfoDate);
        std::swprintf(text, 32, format.c_str(), year, month);
        return std::wstring(text);
    };
    const Row want[] = {
        {0, date(0x15, 0x0A), L"KV Black 470", UiString(s_ui, 30780), genuine},
        {1, date(0x16, 0x03), L"KV Magenta 470", UiString(s_ui, 30801), L"REFILL"},
        {2, date(0x17, 0x01), na, na, L"OTHER"},
    };
    for (const Row& w : want) {
        SCOPED_TRACE(w.slot);
        EXPECT_EQ(rows[w.slot].a, w.a);
        EXPECT_EQ(rows[w.slot].b, w.b);
        EXPECT_EQ(rows[w.slot].c, w.c);
        EXPECT_EQ(rows[w.slot].d, w.d);
    }
    // Codes 1 and 3 have icons, 0x9999 none.
    EXPECT_TRUE(iconSet[0]);
    EXPECT_TRUE(iconSet[1]);
    EXPECT_FALSE(iconSet[2]);
}

TEST_F(InkInformation, APrinterThatCannotBeReachedShowsNotAvailableEverywhere) {
    ASSERT_EQ(KvEmuQueueFault(Ansi(), KVEMU_FAULT_DISCONNECTED, 0, 0, 0, 0), 0);
    std::vector<std::wstring> texts;
    const INT_PTR result = RunDialog(
        nullptr,
        [&](HWND dialog) {
            wchar_t text[64] = {};
            GetDlgItemTextW(dialog, InkInfoControls(5).d, text, 64);
            return text[0] != 0;
        },
        [&](HWND dialog) {
            for (int slot = 0; slot < 6; ++slot) {
                const InkInfoRow& r = InkInfoControls(slot);
                for (int id : {r.a, r.b, r.c, r.d}) texts.push_back(kv::uidriver::ControlText(dialog, id));
                EXPECT_EQ(SendDlgItemMessageW(dialog, r.icon, STM_GETICON, 0, 0), 0);  // no codes, no icons
            }
            kv::uidriver::ClickDialogButton(dialog, IDCANCEL);
        });
    KvEmuClearFaults(Ansi());
    EXPECT_EQ(result, 2);
    ASSERT_EQ(texts.size(), 24u);
    for (const std::wstring& t : texts) EXPECT_EQ(t, UiString(s_ui, kInkInfoNotAvailable));
    EXPECT_TRUE(Queries().empty());
}

}  // namespace
