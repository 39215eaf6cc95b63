// The print notification of an emulated KV470 through the status module's PrPrintNotifyDlg:
// found by its title (the printer name), its text, the time it records, a second request for
// the printer refused while it runs, the full-screen form, and its ends (Close, Cancel).
// The promotion dialogs beside it (the same kind of one-printer dialogs): the worldwide form
// through PrQyPromoMsgDlg2 and PrFirstPromoDlg (declined for good, accepted, refused while one
// is open in mode 1, replaced in mode 0, answered for a waiting dialog), the first form's
// first-start defaults without a UI resource module, and the first form itself on our
// template: its texts, links and answers.
#include "driver/statusmonitor/interface/tests/tellvane_printer.h"
#include "driver/statusmonitor/ordering/PromoDlg.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "driver/statusmonitor/window/framework/kit/stm_screens.h"
#include "tests/windriver/DialogDriver.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <ctime>
#include <fstream>
#include <string>

namespace {

using stmtest::TellvanePrinter;

struct Notification {
    explicit Notification(const TellvanePrinter& p)
        : thread([&p, this] {
              result = TV_EXPORT(PrPrintNotifyDlg)(p.Name(), p.driver.c_str(), L"USB001", L"KV470");
              done = true;
          }) {
        const DWORD start = GetTickCount();  // a guard against a hang only
        while ((dlg = FindWindowW(L"#32770", p.Name())) == nullptr && !done && GetTickCount() - start < 20000)
            SwitchToThread();
        while (dlg != nullptr && !IsWindowVisible(dlg) && GetTickCount() - start < 20000) SwitchToThread();
    }
    std::atomic<int> result{-99};
    std::atomic<bool> done{false};
    afx::testing::UiThread thread;
    HWND dlg = nullptr;
};

// The module keeps the printer information of the first printer it is set up for in a process:
// the tests that set it up (the print notification, the first start's promotion) share one.
const TellvanePrinter& ModulePrinter() {
    static const TellvanePrinter printer(
        L"Pn", "KV470", "PrintNotifyFullScreen=1\r\nPromotionDlg=2\r\n[Language]\r\nENG=9,1\r\n[ENG]\r\nResDll=KV470STMUI.dll\r\n");
    return printer;
}

TEST(PrintNotification, ShownOncePerPrinterRecordingItsTime) {
    const TellvanePrinter& printer = ModulePrinter();
    ASSERT_TRUE(printer.queue->Ok());
    const int64_t before = static_cast<int64_t>(std::time(nullptr));
    Notification n(printer);
    ASSERT_NE(n.dlg, nullptr);
    wchar_t text[256] = {};
    GetDlgItemTextW(n.dlg, 253, text, 256);
    EXPECT_STREQ(text, L"The printer has finished printing. Collect your prints.");
    // Full screen from the model's profile.
    RECT rect{};
    GetWindowRect(n.dlg, &rect);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(rect.bottom, GetSystemMetrics(SM_CYSCREEN));
    // The time it was shown, as 8 bytes of seconds since 1970.
    wchar_t path[MAX_PATH] = {};
    ASSERT_EQ(GetTargetPrnKey(printer.Name(), false, path, MAX_PATH), 0);
    CStmRegKey key(HKEY_CURRENT_USER, path, false, KEY_READ);
    const std::vector<uint8_t> stamp = key.GetBinary(L"PrintNotifyLastCheck");
    ASSERT_EQ(stamp.size(), 8u);
    int64_t shown = 0;
    memcpy(&shown, stamp.data(), 8);
    EXPECT_GE(shown, before);
    EXPECT_LE(shown, static_cast<int64_t>(std::time(nullptr)));
    // A second request while it runs: -1, no second dialog.
    EXPECT_EQ(TV_EXPORT(PrPrintNotifyDlg)(printer.Name(), printer.driver.c_str(), L"USB001", L"KV470"), -1);
    EXPECT_TRUE(n.thread.Call([&] { return stmtest::CaptureScreen(n.dlg, L"stm_print_notify_full_screen"); }));
    SendMessageW(GetDlgItem(n.dlg, 257), BM_CLICK, 0, 0);
    ASSERT_TRUE(n.thread.Join());
    EXPECT_EQ(n.result, 0);
    // After it closed a new one shows; the window's close command ends it like Cancel.
    Notification again(printer);
    ASSERT_NE(again.dlg, nullptr);
    PostMessageW(again.dlg, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(again.thread.Join());
    EXPECT_EQ(again.result, 0);
}

// ---- Promotion dialogs ------------------------------------------------------------------------

constexpr DWORD kNone = 0xFFFFFFFF;

std::wstring TargetOf(const TellvanePrinter& p) {
    wchar_t path[MAX_PATH] = {};
    if (GetTargetPrnKey(p.Name(), false, path, MAX_PATH) != 0) AddTargetPrnKey(p.Name(), false, path, MAX_PATH);
    return path;
}

DWORD Value(const TellvanePrinter& p, const wchar_t* name) {
    CStmRegKey key(HKEY_CURRENT_USER, TargetOf(p).c_str(), false, KEY_READ);
    return key.GetDWORD(name, kNone);
}

DWORD Consent() {
    DWORD value = kNone, size = sizeof(value);
    if (RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Norda\\UsageInformation", L"Accept", RRF_RT_REG_DWORD, nullptr, &value,
                     &size) != ERROR_SUCCESS)
        return kNone;
    return value;
}

HMODULE UiModule() {
    static HMODULE ui = LoadLibraryExW((stmtest::ProgramFolder() + L"KV470STMUI.dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    return ui;
}

// The shown dialog of the title that carries a promotion mark (a request made after this finds it).
HWND FindTitled(const std::wstring& title, const std::atomic<bool>& done) {
    const DWORD start = GetTickCount();  // a guard against a hang only
    HWND dlg = nullptr;
    auto marked = [](HWND w) { return GetPropW(w, L"QYSO_PROMODLG_WW") != nullptr || GetPropW(w, L"QYSO_PROMODLG_EAI") != nullptr; };
    while ((dlg = FindWindowW(L"#32770", title.c_str())) == nullptr && !done && GetTickCount() - start < 20000) SwitchToThread();
    while (dlg != nullptr && (!IsWindowVisible(dlg) || !marked(dlg)) && GetTickCount() - start < 20000) SwitchToThread();
    return dlg;
}

// A promotion export on a UI thread of its own, its dialog found by the title.
struct Promotion {
    template <class F>
    Promotion(const std::wstring& title, F call)
        : thread([call, this] {
              result = call();
              done = true;
          }) {
        dlg = FindTitled(title, done);
    }
    // A test that stops early closes its dialog, so that the thread ends.
    ~Promotion() {
        if (dlg != nullptr && IsWindow(dlg)) PostMessageW(dlg, WM_CLOSE, 0, 0);
    }
    std::atomic<int> result{-99};
    std::atomic<bool> done{false};
    afx::testing::UiThread thread;
    HWND dlg = nullptr;
};

const std::string kWorldwide = "PromotionDlg=2\r\n[Language]\r\nENG=9,1\r\n[ENG]\r\nResDll=KV470STMUI.dll\r\n";

std::wstring WorldwideTitle(const TellvanePrinter& p) { return std::wstring(L"Offers for your Printer : ") + p.Name(); }

int AskWorldwide(const TellvanePrinter& p) { return TV_EXPORT(PrQyPromoMsgDlg2)(nullptr, UiModule(), p.Name()); }

void ForgetPromotion(const TellvanePrinter& p) {
    CStmRegKey key(HKEY_CURRENT_USER, TargetOf(p).c_str(), false, KEY_ALL_ACCESS);
    for (const wchar_t* name : {L"SO_GetBanner", L"SO_ShowPromotionDlg", L"First_time_start"}) RegDeleteValueW(key.Handle(), name);
}

TEST(PromotionDialogs, TheWorldwideFormDeclinedForGoodThenAcceptedInAnotherRun) {
    const TellvanePrinter& printer = ModulePrinter();
    ASSERT_TRUE(printer.queue->Ok() && UiModule() != nullptr);
    ForgetPromotion(printer);
    {
        Promotion p(WorldwideTitle(printer), [&] { return AskWorldwide(printer); });
        ASSERT_NE(p.dlg, nullptr);
        wchar_t text[256] = {};
        GetDlgItemTextW(p.dlg, 17604, text, 256);
        EXPECT_STREQ(text, L"Your printer can receive news and special offers from the maker.");
        GetDlgItemTextW(p.dlg, 17601, text, 256);
        EXPECT_STREQ(text, L"Take part");
        EXPECT_TRUE(GetPropW(p.dlg, L"QYSO_PROMODLG_WW") == p.dlg);
        SendMessageW(GetDlgItem(p.dlg, 17603), BM_CLICK, 0, 0);  // "Do not ask me again"
        EXPECT_TRUE(p.thread.Call([&] { return stmtest::CaptureScreen(p.dlg, L"stm_promotion_worldwide"); }));
        SendMessageW(GetDlgItem(p.dlg, 17602), BM_CLICK, 0, 0);
        ASSERT_TRUE(p.thread.Join());
        EXPECT_EQ(p.result, 2);
    }
    EXPECT_EQ(Value(printer, L"SO_GetBanner"), 0u);
    EXPECT_EQ(Value(printer, L"SO_ShowPromotionDlg"), 1u);
    EXPECT_EQ(Consent(), 0u);
    // Declined for good: the first start's request needs no dialog (0).
    EXPECT_EQ(TV_EXPORT(PrFirstPromoDlg)(printer.Name(), printer.driver.c_str(), L"USB001", L"KV470"), 0);
    // Open again (the values removed): accepted with the window's button.
    ForgetPromotion(printer);
    {
        Promotion p(WorldwideTitle(printer), [&] { return AskWorldwide(printer); });
        ASSERT_NE(p.dlg, nullptr);
        SendMessageW(GetDlgItem(p.dlg, 17601), BM_CLICK, 0, 0);
        ASSERT_TRUE(p.thread.Join());
        EXPECT_EQ(p.result, 1);
    }
    EXPECT_EQ(Value(printer, L"SO_GetBanner"), 1u);
    EXPECT_EQ(Value(printer, L"SO_ShowPromotionDlg"), 1u);
    EXPECT_EQ(Consent(), 1u);
    EXPECT_EQ(AskWorldwide(printer), 1) << "accepted before: 1 without a window";
}

TEST(PromotionDialogs, OneWorldwideDialogPerTitle) {
    const TellvanePrinter& printer = ModulePrinter();
    ASSERT_TRUE(printer.queue->Ok() && UiModule() != nullptr);
    ForgetPromotion(printer);
    Promotion first(WorldwideTitle(printer), [&] { return AskWorldwide(printer); });
    ASSERT_NE(first.dlg, nullptr);
    // The first start's request (mode 1) finds it open: no second dialog, nothing written.
    EXPECT_EQ(TV_EXPORT(PrFirstPromoDlg)(printer.Name(), printer.driver.c_str(), L"USB001", L"KV470"), 1);
    EXPECT_TRUE(IsWindow(first.dlg));
    EXPECT_EQ(Value(printer, L"SO_GetBanner"), kNone);
    // Another request (mode 0) replaces it: the first ends as closed (2), the second runs.
    Promotion second(WorldwideTitle(printer), [&] { return AskWorldwide(printer); });
    ASSERT_TRUE(first.thread.Join());
    EXPECT_EQ(first.result, 2);
    HWND replacing = nullptr;
    for (int i = 0; i < 400 && replacing == nullptr; ++i) {
        HWND found = FindWindowW(L"#32770", WorldwideTitle(printer).c_str());
        if (found != nullptr && found != first.dlg && IsWindowVisible(found)) replacing = found;
        else Sleep(10);
    }
    ASSERT_NE(replacing, nullptr);
    PostMessageW(replacing, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(second.thread.Join());
    EXPECT_EQ(second.result, 2);
    EXPECT_EQ(Value(printer, L"SO_GetBanner"), kNone) << "a closed dialog writes nothing";
}

TEST(PromotionDialogs, AnAnswerReachesTheDialogThatWaitsForIt) {
    TellvanePrinter waiting(L"Ps", "KV470", kWorldwide);
    TellvanePrinter answering(L"Pa", "KV470", kWorldwide);
    ASSERT_TRUE(waiting.queue->Ok() && answering.queue->Ok());
    TargetOf(waiting);
    TargetOf(answering);
    Promotion w(WorldwideTitle(waiting), [&] { return AskWorldwide(waiting); });
    ASSERT_NE(w.dlg, nullptr);
    Promotion a(WorldwideTitle(answering), [&] { return AskWorldwide(answering); });
    ASSERT_NE(a.dlg, nullptr);
    // Sent, not posted as between processes, so that it comes before the clicks.
    SendMessageW(a.dlg, WM_PROMO_SYNC_SERVER, 0, reinterpret_cast<LPARAM>(w.dlg));
    SendMessageW(GetDlgItem(a.dlg, 17603), BM_CLICK, 0, 0);
    SendMessageW(GetDlgItem(a.dlg, 17601), BM_CLICK, 0, 0);
    ASSERT_TRUE(a.thread.Join());
    ASSERT_TRUE(w.thread.Join());
    EXPECT_EQ(a.result, 1);
    EXPECT_EQ(w.result, 1) << "the waiting dialog ends with the answer";
    EXPECT_EQ(Value(waiting, L"SO_GetBanner"), 1u);
    EXPECT_EQ(Value(waiting, L"SO_ShowPromotionDlg"), 1u);
}

TEST(PromotionDialogs, TheFirstFormWithoutATemplateStillWritesTheFirstStart) {
    TellvanePrinter printer(L"Pf", "KV470", "PromotionDlg=1\r\n[Language]\r\nENG=9,1\r\n[ENG]\r\nResDll=KV470STMUI.dll\r\n");
    ASSERT_TRUE(printer.queue->Ok());
    TargetOf(printer);
    // The module holds no UI resource module outside a window: the first form cannot be made.
    EXPECT_EQ(TV_EXPORT(PrQyPromoMsgDlg)(UiModule(), printer.Name()), 2);
    EXPECT_EQ(Value(printer, L"First_time_start"), 1u);
    EXPECT_EQ(Value(printer, L"SO_GetBanner"), 1u);
    EXPECT_EQ(TV_EXPORT(PrQyPromoMsgDlg)(nullptr, printer.Name()), 2) << "no module instance";
}

TEST(PromotionDialogs, TheFirstFormsTextsLinksAndAnswers) {
    ASSERT_NE(UiModule(), nullptr);
    struct Case {
        const char* what;
        int control;      // clicked before the answer: a link, the check box, or none
        int answer;       // the button that ends it
        int32_t checked;  // m_bMsgChk after it
    };
    const Case cases[] = {{"accepted", 0, 17601, 0}, {"declined with the check box", 17603, 17602, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::wstring> opened, preferences;
        CQyPromoDlg dialog(UiModule(), UiModule(), nullptr);
        dialog.m_openAddress = [&](const wchar_t* a) {
            opened.push_back(a);
            return true;
        };
        dialog.m_openPreferences = [&](const wchar_t* p, const wchar_t* d, const wchar_t*, const wchar_t* m) {
            preferences.push_back(std::wstring(p) + L"|" + d + L"|" + m);
        };
        std::atomic<bool> done{false};
        INT_PTR result = -99;
        afx::testing::UiThread thread([&] {
            result = dialog.DoModal(L"KV470 promo", L"KV470 driver", L"USB001", L"KV470");
            done = true;
        });
        HWND dlg = FindTitled(L"Special Offer : KV470 promo", done);
        ASSERT_NE(dlg, nullptr);
        wchar_t text[256] = {};
        GetDlgItemTextW(dlg, 17707, text, 256);
        EXPECT_STREQ(text, L"https://www.example.com/kv470/offers");
        GetDlgItemTextW(dlg, 17601, text, 256);
        EXPECT_STREQ(text, L"Yes, please");
        // The styled texts in the size and weight of strings 17713 and 17714.
        LOGFONTW font{};
        GetObjectW(reinterpret_cast<HFONT>(SendDlgItemMessageW(dlg, 17604, WM_GETFONT, 0, 0)), sizeof(font), &font);
        EXPECT_EQ(font.lfWeight, 700);
        // A second request for the title brings the open one to the front and answers 2.
        CQyPromoDlg another(UiModule(), UiModule(), nullptr);
        EXPECT_EQ(another.DoModal(L"KV470 promo", nullptr, nullptr, nullptr), 2);
        for (int link : {17707, 17709}) {
            HWND label = GetDlgItem(dlg, link);
            SendMessageW(label, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
            SendMessageW(label, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
        }
        if (c.control != 0) SendMessageW(GetDlgItem(dlg, c.control), BM_CLICK, 0, 0);
        if (c.control == 0) {
            EXPECT_TRUE(thread.Call([&] { return stmtest::CaptureScreen(dlg, L"stm_promotion_offer"); }));
        }
        SendMessageW(GetDlgItem(dlg, c.answer), BM_CLICK, 0, 0);
        ASSERT_TRUE(thread.Join());
        EXPECT_EQ(result, c.answer);
        EXPECT_EQ(dialog.m_bMsgChk, c.checked);
        EXPECT_EQ(opened, std::vector<std::wstring>{L"https://www.example.com/kv470/offers"});
        EXPECT_EQ(preferences, std::vector<std::wstring>{L"KV470 promo|KV470 driver|KV470"});
    }
}

}  // namespace
