// The fixture of the job-alert tests: an emulated KV470, our UI module, the real progress meter
// over the job-progress module stand-in, and a stand-in status window that runs an alert for
// the meter's wait notice on its own thread while the test steps the emulated clock, finds the
// alert's window and acts as a person would.
#pragma once

#include "driver/statusmonitor/alerts/PaperPathAlerts.h"
#include "driver/statusmonitor/alerts/WatchAlerts.h"
#include "driver/statusmonitor/acquisition/ProgressModule.h"
#include "driver/statusmonitor/interface/PrnInkInfo.h"
#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/interface/kit/status_app.h"
#include "driver/statusmonitor/interface/tests/tellvane_printer.h"
#include "layers/companions/jobprogress/jobprogress_control.h"
#include "layers/platformemu/platformemu_control.h"
#include "tests/uidriver/SheetDriver.h"
#include <gtest/gtest.h>
#include <windows.h>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace stmalerttest {
using stmtest::TellvanePrinter;

#ifdef _WIN64
inline const wchar_t kArch[] = L"x64";
#else
inline const wchar_t kArch[] = L"x86";
#endif

// Messages the stand-in status window received.
inline std::mutex g_lock;
inline std::vector<std::pair<UINT, LPARAM>> g_owner;

inline LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PROGRESSIF_STATUS || message == WM_PROGRESSIF_WAIT) {
        std::lock_guard<std::mutex> hold(g_lock);
        g_owner.emplace_back(message, lParam);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

inline int OwnerSeen(UINT message) {
    std::lock_guard<std::mutex> hold(g_lock);
    int n = 0;
    for (const auto& m : g_owner) n += m.first == message ? 1 : 0;
    return n;
}

inline BOOL CALLBACK FindVisibleDialog(HWND w, LPARAM p) {
    wchar_t cls[16] = {};
    GetClassNameW(w, cls, 16);
    if (std::wstring(cls) == L"#32770" && IsWindowVisible(w)) {
        *reinterpret_cast<HWND*>(p) = w;
        return FALSE;
    }
    return TRUE;
}

// The visible dialog of the thread, null when none.
inline HWND VisibleDialogOf(DWORD thread) {
    HWND found = nullptr;
    EnumThreadWindows(thread, FindVisibleDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

inline std::wstring UiString(HMODULE ui, UINT id) {
    wchar_t text[512] = {};
    LoadStringW(ui, id, text, 512);
    return text;
}

// What the stand-in status window runs for a wait: the alert's result.
using Runner = std::function<INT_PTR(CProgressMeter&, HWND owner, DWORD pending, DWORD jobId)>;

class JobAlerts : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The printer-utility stand-in is named by the profile (copied beside the driver by the
        // pop-up tests).
        s_printer = new TellvanePrinter(L"Ja", "KV470", "InkColorNum=6\r\nUTILITY=KvPrnUtil.dll\r\n");
        ASSERT_TRUE(s_printer->queue->Ok());
        ASSERT_GE(stmtest::SetStatusPrinter(*s_printer), 0);
        s_ui = stmtest::UseStatusUi();
        ASSERT_NE(s_ui, nullptr);
        s_progress = LoadLibraryW(CProgressModule::LocalModulePath(kProgressModuleDefault));
        ASSERT_NE(s_progress, nullptr);
        WNDCLASSW wc{};
        wc.lpfnWndProc = OwnerProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"KvAlertOwner";
        RegisterClassW(&wc);
    }
    static void TearDownTestSuite() {
        stmtest::LeaveStatusUi();
        delete s_printer;
    }
    void SetUp() override {
        KvEmuReset(Ansi());
        KvEmuClearFaults(Ansi());
        KvEmuClearCommands(Ansi());
        Control<PFN_KvJobProgressReset>("KvJobProgressReset")();
        {
            std::lock_guard<std::mutex> hold(g_lock);
            g_owner.clear();
        }
        ASSERT_EQ(KvPeClockStep(1000), 0);
    }
    void TearDown() override { KvPeClockReal(); }

    template <class Fn>
    static Fn Control(const char* name) {
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(s_progress, name)));
    }
    static std::string Log() {
        std::vector<char> text(static_cast<size_t>(Control<PFN_KvJobProgressLog>("KvJobProgressLog")(nullptr, 0)) + 1);
        Control<PFN_KvJobProgressLog>("KvJobProgressLog")(text.data(), static_cast<int>(text.size()));
        return text.data();
    }
    static const char* Ansi() { return s_printer->Ansi(); }
    static const wchar_t* Name() { return s_printer->Name(); }
    // The job-progress module's log after a run: the spool job cancelled (SetJobInfo command
    // 202) with `reason`, or, with reason 0, not cancelled at all.
    void ExpectJobCancel(uint32_t reason) const {
        const std::string cancel = "SetJobInfo " + std::to_string(m_spoolJob) + " 202 ";
        const std::string log = Log();
        if (reason != 0) {
            char expected[32];
            std::snprintf(expected, sizeof(expected), "0x%x\n", static_cast<unsigned>(reason));
            EXPECT_NE(log.find(cancel + expected), std::string::npos) << log;
        } else {
            EXPECT_EQ(log.find(cancel), std::string::npos) << log;
        }
    }

    // Moves the stepped clock until `done` holds; false after the test's real-time safety net.
    static bool StepUntil(const std::function<bool()>& done) {
        const ULONGLONG cap = GetTickCount64() + 60000;
        while (!done()) {
            if (GetTickCount64() > cap) return false;
            KvPeClockAdvanceCapped(100, 300);
            Sleep(1);
        }
        return true;
    }

    // One run: a job with the identification id waits for `reason`; the stand-in status window
    // gets the meter's notice and runs the alert made by `make`; `act` is called with the
    // alert's window once it shows (null when it ended unseen). Returns the alert's result.
    struct Run {
        INT_PTR result = 12345;
        bool shown = false;
        HWND noticeAfter = nullptr, owner = nullptr;
        DWORD identId = 0;
    };
    Run RunAlert(DWORD identId, DWORD reason, const std::function<CAlertDlgBase*()>& make,
                 const std::function<void(HWND, CProgressMeter&)>& act) {
        return RunWith(identId, reason,
                       [&](CProgressMeter& meter, HWND owner, DWORD pending, DWORD jobId) {
                           std::unique_ptr<CAlertDlgBase> alert(make());
                           alert->m_hOwnerWnd = owner;
                           return alert->DoModal(pending, &meter, 1, Name(), jobId);
                       },
                       act);
    }
    Run RunWith(DWORD identId, DWORD reason, const Runner& runner, const std::function<void(HWND, CProgressMeter&)>& act) {
        Run run;
        run.identId = identId;
        // A spooler job of the queue the meter watches (the emulated platform's spooler).
        EXPECT_EQ(KvPeAddJob(Name(), L"Poster.tif", 1000, &m_spoolJob), 0);
        KvJobProgressJob job{};
        job.moduleJobId = m_spoolJob;
        job.identId = identId;
        wcscpy(job.document, L"Poster.tif");
        wcsncpy(job.paperSource, m_paperSource.c_str(), 79);
        std::memcpy(job.host, m_host, sizeof(job.host));
        job.noHost = m_noHost ? 1 : 0;
        job.sheets[1] = 1;
        job.progress[1] = 100;
        job.wait = reason;
        job.passes = 1000000;
        Control<PFN_KvJobProgressAddJob>("KvJobProgressAddJob")(&job);
        CProgressMeter meter;
        std::atomic<bool> ended{false};
        std::atomic<DWORD> thread{0};
        std::atomic<HWND> owner{nullptr};
        std::thread ui([&] {
            thread = GetCurrentThreadId();
            HWND window = CreateWindowW(L"KvAlertOwner", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                        GetModuleHandleW(nullptr), nullptr);
            owner = window;
            if (meter.Initialize(Name(), L"USB001") == 1) {
                meter.SetOption(1, reinterpret_cast<uintptr_t>(window));
                meter.AddPMJob(identId, 1, m_spoolJob);
                // The status window's part: the wait notice, then the alert for it.
                LPARAM waiting = 0;
                const ULONGLONG cap = GetTickCount64() + 60000;
                while (waiting == 0 && GetTickCount64() < cap) {
                    MSG msg;
                    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
                    std::lock_guard<std::mutex> hold(g_lock);
                    for (const auto& m : g_owner)
                        if (m.first == WM_PROGRESSIF_WAIT) waiting = m.second;
                    if (waiting == 0) Sleep(1);
                }
                {
                    std::lock_guard<std::mutex> hold(g_lock);
                    g_owner.clear();
                }
                if (waiting != 0) {
                    DWORD pending = 0;
                    meter.GetWaitReason(&pending);
                    run.result = runner(meter, window, pending, static_cast<DWORD>(waiting));
                    meter.GetNoticeWindow(&run.noticeAfter);
                }
                MSG msg;
                while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
            }
            ended = true;
        });
        HWND seen = nullptr;
        EXPECT_TRUE(StepUntil([&] {
            if (ended) return true;
            seen = thread != 0 ? VisibleDialogOf(thread) : nullptr;
            return seen != nullptr;
        }));
        if (seen != nullptr) {
            run.shown = true;
            kv::uidriver::WaitUntilShown(seen, 5000);
            act(seen, meter);
        }
        EXPECT_TRUE(StepUntil([&] { return ended.load(); })) << "the alert did not end";
        ui.join();
        run.owner = owner;
        // Three seconds of the meter's time: a cancel command reaches the job-progress module.
        for (int i = 0; i < 30; ++i) {
            KvPeClockAdvanceCapped(100, 300);
            Sleep(1);
        }
        // The job ends; the meter is stopped while its clock moves.
        Control<PFN_KvJobProgressFinish>("KvJobProgressFinish")(m_spoolJob);
        KvPeRemoveJob(m_spoolJob);
        std::atomic<bool> destroyed{false};
        std::thread stopper([&] {
            meter.Destroy();
            destroyed = true;
        });
        EXPECT_TRUE(StepUntil([&] { return destroyed.load(); }));
        stopper.join();
        DestroyWindow(run.owner);
        return run;
    }

    inline static TellvanePrinter* s_printer = nullptr;
    inline static HMODULE s_ui = nullptr, s_progress = nullptr;
    DWORD m_spoolJob = 0;
    std::wstring m_paperSource;  // the job's paper source (information type 24)
    BYTE m_host[34] = {};        // the job's host data (information type 4): length, type, names
    bool m_noHost = false;       // the module gives no host data for the job
};

}  // namespace stmalerttest
