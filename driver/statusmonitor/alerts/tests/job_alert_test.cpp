// The paper-path and media job alerts as a user meets them: a print job waits (the job-progress
// module stand-in reports the reason to the real progress meter), the meter's notice reaches a
// stand-in status window, which runs the alert for that wait against an emulated KV470 whose
// status fields say whether the alert is needed. The test finds the alert's window on its
// thread, reads its texts (compared with our UI module's strings by id), writes a PNG of each
// screen, clicks as a person would and reads back the result, the cancel reason the job-progress
// module received and the notice window given back. Time goes through the emulated platform's
// stepped clock: the meter's one-second pauses never wait.
#include "driver/statusmonitor/alerts/tests/job_alert_fixture.h"

#include <cstdio>

namespace {
using namespace stmalerttest;

// ---- The alerts by wait reason and printer condition ------------------------------------------

struct AlertCase {
    const char* what;
    std::function<CAlertDlgBase*()> make;
    DWORD reason;
    int32_t body, path;   // KvEmuSetJobAlertFields (-1 as the printer is)
    int truncateTo;       // the status reply cut to this many bytes (0: whole)
    bool shown;
    int click;            // the button a person clicks (0: none: the alert ends by itself)
    int textControl;      // a text the shown alert carries (0: none) ...
    UINT textString;      // ... our module's string of this id
    INT_PTR result;
    DWORD cancelReason;   // 0: the job is not cancelled
    const wchar_t* screen;
};

template <class T>
std::function<CAlertDlgBase*()> Make() {
    return [] { return new T(); };
}

// The KV470's tables leave the paper-path switches of the check before printing off (no roll,
// ASF or disc flag is ever set): a model whose table switches them on.
const CPrinterDependTables& PaperPathModel() {
    static CPrinterDependTables tables = [] {
        CPrinterDependTables t = *CPrnInkInfo::GetTables();
        t.checkBeforePrinting[3] = 1;
        t.checkBeforePrinting[9] = 1;
        return t;
    }();
    return tables;
}

template <class T>
std::function<CAlertDlgBase*()> MakeOnPaperPathModel() {
    return [] {
        T* alert = new T();
        alert->m_pStatusInfo = std::make_unique<CStatusInfo>(PaperPathModel(), TellvaneApp().m_nInkColorNum);
        return alert;
    };
}

TEST_F(JobAlerts, EachAlertShowsForItsConditionAndEndsAsItsButtonSays) {
    const AlertCase cases[] = {
        {"reel bit set: shown, Stop", Make<CReelWaitDlg>(), kWaitReel, 0x28, -1, 0, true, 31360, 31362, 31363, 2,
         0x1000000, L"alert_reel"},
        {"reel bit set: Resume", Make<CReelWaitDlg>(), kWaitReel, 0x20, -1, 0, true, 31361, 0, 0, 1, 0, nullptr},
        {"power bit only: no reel alert", Make<CReelWaitDlg>(), kWaitReel, 0x08, -1, 0, false, 0, 0, 0, 1, 0, nullptr},
        {"reel alert for another wait", Make<CReelWaitDlg>(), kWaitRollPaper, 0x28, -1, 0, false, 0, 0, 0, 1, 0,
         nullptr},
        {"roll paper path: shown, Stop", MakeOnPaperPathModel<CRollPaperAlertDlg>(), kWaitRollPaper, -1, 3, 0, true,
         357, 0, 0, 2, 0x50000, L"alert_roll_paper"},
        {"sheet path: no roll alert", MakeOnPaperPathModel<CRollPaperAlertDlg>(), kWaitRollPaper, -1, 1, 0, false, 0,
         0, 0, 1, 0, nullptr},
        {"roll path on the KV470's own tables: no roll flag", Make<CRollPaperAlertDlg>(), kWaitRollPaper, -1, 3, 0,
         false, 0, 0, 0, 1, 0, nullptr},
        {"media check: shown, Continue", Make<CMediaCheckAlertDlg>(), kWaitMediaCheck, -1, -1, 0, true, IDOK, 18708,
         18713, 1, 0, L"alert_media_check"},
        {"media check: Continue All", Make<CMediaCheckAlertDlg>(), kWaitMediaCheck, -1, -1, 0, true, 18718, 0, 0, 1,
         0, nullptr},
        {"media check: Stop", Make<CMediaCheckAlertDlg>(), kWaitMediaCheck, -1, -1, 0, true, IDCANCEL, 0, 0, 2,
         0x20000, nullptr},
        {"photo: the status carries no photo path", Make<CPhotoAlertDlg>(), kWaitPhoto, -1, 3, 0, false, 0, 0, 0, 1,
         0, nullptr},
        {"photo: a 10-byte reply ends it", Make<CPhotoAlertDlg>(), kWaitPhoto, -1, -1, 10, false, 0, 0, 0, 1, 0,
         nullptr},
        {"scrape: shown at once, Stop", Make<CScrapeDlg>(), kWaitScrape, -1, -1, 0, true, 31311, 31315, 31317, 2,
         0x80000, L"alert_scrape"},
        {"scrape: Resume", Make<CScrapeDlg>(), kWaitScrape, -1, -1, 0, true, 31310, 31373, 31374, 1, 0, nullptr},
    };
    DWORD ident = 0x700;
    for (const AlertCase& c : cases) {
        SCOPED_TRACE(c.what);
        KvEmuClearFaults(Ansi());
        KvEmuSetJobAlertFields(Ansi(), c.body, c.path, -1);
        if (c.truncateTo != 0) {
            ASSERT_EQ(KvEmuQueueFault(Ansi(), KVEMU_FAULT_TRUNCATED, 100, c.truncateTo, 0, 0), 0);
        }
        std::wstring text;
        const Run run = RunAlert(++ident, c.reason, c.make, [&](HWND alert, CProgressMeter&) {
            if (c.textControl != 0) text = kv::uidriver::ControlText(alert, c.textControl);
            if (c.screen != nullptr) {
                EXPECT_TRUE(kv::uidriver::CaptureScreen(alert, std::wstring(c.screen) + L"_" + kArch));
            }
            if (c.click != 0) kv::uidriver::ClickDialogButton(alert, c.click);
        });
        EXPECT_EQ(run.shown, c.shown);
        EXPECT_EQ(run.result, c.result);
        if (c.textControl != 0) {
            EXPECT_EQ(text, UiString(s_ui, c.textString));
        }
        // The meter's notice window is the status window's again.
        EXPECT_EQ(run.noticeAfter, run.owner);
        ExpectJobCancel(c.cancelReason);
        Control<PFN_KvJobProgressReset>("KvJobProgressReset")();
    }
}

}  // namespace

namespace {

// ---- Notifications that reach an open alert -----------------------------------------------------

TEST_F(JobAlerts, NotificationsThatReachAnOpenAlertEndIt) {
    struct NoticeCase {
        const char* what;
        UINT message;
        LPARAM lParam;
        INT_PTR result;
        int passedOn;  // wait notices the status window got from the alert
    };
    const NoticeCase cases[] = {
        {"job status arrives", WM_PROGRESSIF_STATUS, 0, 2, 0},
        {"a further wait is passed on unchanged", WM_PROGRESSIF_WAIT, 0x4711, 1, 1},
    };
    DWORD ident = 0x800;
    for (const NoticeCase& c : cases) {
        SCOPED_TRACE(c.what);
        KvEmuSetJobAlertFields(Ansi(), 0x28, -1, -1);
        HWND noticeWhileOpen = nullptr;
        const Run run = RunAlert(++ident, kWaitReel, Make<CReelWaitDlg>(), [&](HWND alert, CProgressMeter& meter) {
            meter.GetNoticeWindow(&noticeWhileOpen);
            PostMessageW(noticeWhileOpen, c.message, 0, c.lParam);
            (void)alert;
        });
        ASSERT_TRUE(run.shown);
        EXPECT_NE(noticeWhileOpen, run.owner);  // the alert was the meter's notice window ...
        EXPECT_EQ(run.noticeAfter, run.owner);  // ... and gave it back
        EXPECT_EQ(run.result, c.result);
        std::lock_guard<std::mutex> hold(g_lock);
        int passed = 0;
        for (const auto& m : g_owner) passed += m.first == WM_PROGRESSIF_WAIT && m.second == c.lParam ? 1 : 0;
        EXPECT_EQ(passed, c.passedOn);
    }
}

TEST_F(JobAlerts, NothingIsShownWithoutAJobAMeterOrAReachablePrinter) {
    CProgressMeter idle;
    struct RefusalCase {
        const char* what;
        CProgressMeter* meter;
        const wchar_t* printer;
        DWORD job;
    };
    const RefusalCase cases[] = {
        {"job id 0", &idle, Name(), 0},
        {"no progress meter", nullptr, Name(), 7},
        {"no printer name", &idle, L"", 7},
        {"a status channel that does not open", &idle, Name(), 7},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        KvEmuClearFaults(Ansi());
        if (c.job == 7 && c.meter != nullptr && *c.printer != 0) {
            ASSERT_EQ(KvEmuQueueFault(Ansi(), KVEMU_FAULT_DISCONNECTED, 0, 0, 0, 0), 0);
        }
        CReelWaitDlg alert;
        EXPECT_EQ(alert.DoModal(kWaitReel, c.meter, 1, c.printer, c.job), 1);
        EXPECT_EQ(alert.m_hWnd, nullptr);
        EXPECT_EQ(alert.m_pStatusChannel, nullptr);
    }
    KvEmuClearFaults(Ansi());
    {
        SCOPED_TRACE("the meter has no pending wait: the alert ends before it is seen");
        struct Seen : CReelWaitDlg {
            bool shown = false;
            void OnShown() override { shown = true; }
        } alert;
        EXPECT_EQ(alert.DoModal(kWaitReel, &idle, 1, Name(), 7), 1);
        EXPECT_FALSE(alert.shown);
        EXPECT_EQ(alert.m_pStatusChannel, nullptr);  // the channel is gone with the alert
    }
}

// ---- The scrape notice's check box --------------------------------------------------------------

TEST_F(JobAlerts, TheScrapeNoticesCheckBoxSetsTheDriversMessageFlag) {
    const std::wstring path = std::wstring(L"Software\\Norda\\PRINTER\\") + TellvaneApp().m_BaseInfo.DriverName().c_str();
    struct FlagCase {
        const char* what;
        bool keyExists;
        bool check;
        int button;
        DWORD before, after;
    };
    const FlagCase cases[] = {
        {"checked, Resume", true, true, 31310, 0x1, 0x200001},
        {"checked, Stop", true, true, 31311, 0x0, 0x200000},
        {"not checked", true, false, 31310, 0x1, 0x1},
        {"no driver key: none is made", false, true, 31310, 0, 0},
    };
    DWORD ident = 0x900;
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(c.what);
        RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str());
        if (c.keyExists) {
            HKEY key = nullptr;
            ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                      nullptr),
                      ERROR_SUCCESS);
            RegSetValueExW(key, L"MESDLG_FLAG", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&c.before), sizeof(DWORD));
            RegCloseKey(key);
        }
        const Run run = RunAlert(++ident, kWaitScrape, Make<CScrapeDlg>(), [&](HWND alert, CProgressMeter&) {
            if (c.check) SendMessageW(GetDlgItem(alert, 31373), BM_CLICK, 0, 0);  // the box toggles as clicked
            kv::uidriver::ClickDialogButton(alert, c.button);
        });
        EXPECT_TRUE(run.shown);
        HKEY key = nullptr;
        const bool opened = RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS;
        EXPECT_EQ(opened, c.keyExists);
        if (opened) {
            DWORD value = 0, size = sizeof(value);
            RegQueryValueExW(key, L"MESDLG_FLAG", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
            RegCloseKey(key);
            EXPECT_EQ(value, c.after);
        }
    }
    RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str());
}

// ---- Maintenance boxes --------------------------------------------------------------------------

TEST(MainteGenuine, TheMaskedGenuinenessBitsNameEachBox) {
    struct Case {
        uint16_t value, mask;
        int32_t first, second;
    };
    const Case cases[] = {
        {0x0100, 5, 1, 0}, {0x0001, 5, 1, 0}, {0x0000, 5, 0, 0}, {0x0004, 5, 0, 1},
        {0x0400, 5, 0, 1}, {0x0002, 5, 0, 0}, {0x0005, 1, 1, 0}, {0xFFFF, 5, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.value << " mask " << c.mask);
        int32_t out[2] = {7, 7};
        CMainteWaitDlg::CheckMainteGenuineErr(c.value, c.mask, out);
        EXPECT_EQ(out[0], c.first);
        EXPECT_EQ(out[1], c.second);
    }
}

}  // namespace

namespace {

// ---- The alerts that watch the printer ------------------------------------------------------------

template <class T>
Runner Watch(const wchar_t* printer, const wchar_t* port, bool paperPathModel = false) {
    return [=](CProgressMeter& meter, HWND owner, DWORD, DWORD jobId) {
        T alert;
        if (paperPathModel)
            alert.m_pStatusInfo = std::make_unique<CStatusInfo>(PaperPathModel(), TellvaneApp().m_nInkColorNum);
        alert.m_hOwnerWnd = owner;
        return alert.DoModal(printer, port, L"KV470", &meter, jobId);
    };
}

TEST_F(JobAlerts, WatchingAlertsShowWhileTheConditionHoldsAndEndWhenItClears) {
    struct WatchCase {
        const char* what;
        Runner runner;
        DWORD reason;
        int32_t body, path, inkSet;        // the printer at the start
        int32_t body2, path2, inkSet2;     // then, once shown (-1: left): the next poll ends it
        int click;                         // or a button (0: none)
        int textControl;
        UINT textString;
        bool shown;
        INT_PTR result;
        DWORD cancelReason;
        const wchar_t* screen;
    };
    const wchar_t* printer = Name();
    const WatchCase cases[] = {
        {"power off: shown; switched on: ends", Watch<CPwAlertDlg>(printer, L"USB001"), kWaitPower, 0x00, -1, -1,
         0x08, -1, -1, 0, 153, 152, true, 1, 0, L"alert_power"},
        {"power off: Stop", Watch<CPwAlertDlg>(printer, L"USB001"), kWaitPower, 0x20, -1, -1, -1, -1, -1, 151, 0, 0,
         true, 2, 0x800000, nullptr},
        {"power on at the first poll: never shown", Watch<CPwAlertDlg>(printer, L"USB001"), kWaitPower, 0x08, -1, -1,
         -1, -1, -1, 0, 0, 0, false, 1, 0, nullptr},
        {"sheet feeder path: shown, Continue", Watch<CAsfTrayAlertDlg2>(printer, L"USB001", true), kWaitAsfTray, -1,
         1, -1, -1, -1, -1, IDOK, 31354, 31350, true, 1, 0, L"alert_asf_tray"},
        {"disc tray path: shown, Stop", Watch<CCdDvdTrayAlertDlg2>(printer, L"USB001", true), kWaitCdDvdTray, -1, 2,
         -1, -1, -1, -1, IDCANCEL, 31344, 31340, true, 2, 0x400000, L"alert_disc_tray"},
        {"disc tray path gone: ends", Watch<CCdDvdTrayAlertDlg2>(printer, L"USB001", true), kWaitCdDvdTray, -1, 2,
         -1, -1, 1, -1, 0, 0, 0, true, 1, 0, nullptr},
        {"no disc tray path: never shown", Watch<CCdDvdTrayAlertDlg2>(printer, L"USB001", true), kWaitCdDvdTray, -1,
         1, -1, -1, -1, -1, 0, 0, 0, false, 1, 0, nullptr},
        {"ink set Q: shown; set 1: ends", Watch<CInkSetDlg2>(printer, L"USB001"), kWaitInkSet, -1, -1, 'Q', -1, -1,
         '1', 0, 30589, 30589, true, 1, 0, L"alert_ink_set"},
        {"ink set 1: Stop", Watch<CInkSetDlg2>(printer, L"USB001"), kWaitInkSet, -1, -1, '1', -1, -1, -1, 342, 0, 0,
         true, 2, 0x40000, nullptr},
        {"no ink-set field: ends at once", Watch<CInkSetDlg2>(printer, L"USB001"), kWaitInkSet, -1, -1, -2, -1, -1,
         -1, 0, 0, 0, false, 1, 0, nullptr},
    };
    DWORD ident = 0xA00;
    for (const WatchCase& c : cases) {
        SCOPED_TRACE(c.what);
        KvEmuClearFaults(Ansi());
        KvEmuSetJobAlertFields(Ansi(), -2, -2, -2);
        KvEmuSetJobAlertFields(Ansi(), c.body, c.path, c.inkSet);
        std::wstring text;
        const Run run = RunWith(++ident, c.reason, c.runner, [&](HWND alert, CProgressMeter&) {
            if (c.textControl != 0) text = kv::uidriver::ControlText(alert, c.textControl);
            if (c.screen != nullptr) {
                EXPECT_TRUE(kv::uidriver::CaptureScreen(alert, std::wstring(c.screen) + L"_" + kArch));
            }
            if (c.click != 0) kv::uidriver::ClickDialogButton(alert, c.click);
            else KvEmuSetJobAlertFields(Ansi(), c.body2, c.path2, c.inkSet2);
        });
        EXPECT_EQ(run.shown, c.shown);
        EXPECT_EQ(run.result, c.result);
        if (c.textControl != 0) {
            EXPECT_EQ(text, UiString(s_ui, c.textString));
        }
        EXPECT_EQ(run.noticeAfter, run.owner);
        ExpectJobCancel(c.cancelReason);
        Control<PFN_KvJobProgressReset>("KvJobProgressReset")();
    }
    KvEmuSetJobAlertFields(Ansi(), -2, -2, -2);
}

}  // namespace
