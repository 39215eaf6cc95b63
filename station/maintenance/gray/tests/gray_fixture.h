// What the gray adjustment screens' tests share: the maintenance tool hosted with one emulated
// printer, the colour-correction library, the gray resource module and the print-mode file
// installed, and the way to the menu, the frame and its pane; for the charts also the recording
// device context's pages and the settings-API tap's call log.
#pragma once

#include "station/maintenance/tests/mainte_fixture.h"
#include "layers/driverinstall/driver_install.h"

#include "tools/kit/PngWriter.h"
#include "station/maintenance/ZULBaseDlg.h"
#include "station/maintenance/gray/GrayAdjustBaseDlg.h"
#include "station/maintenance/gray/GrayColorPrint.h"

#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace mainte {
namespace graytest {

namespace fs = std::filesystem;
using afx::testing::MessageBoxInfo;

inline std::wstring Folder(int csidl)
{
    wchar_t path[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, csidl, nullptr, 0, path);
    return path;
}

inline fs::path ProgramFolder()
{
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return fs::path(self).parent_path();
}

inline std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline const std::vector<PrinterSetup> kOnePrinter = {{L"KV470 Gray A", "SNGRAY01", "KV10.05"}};

// The printer's queue is installed with the KV470 driver and its settings module (the emulator's
// queue takes it over); GrayCharts puts the settings-API tap in the module's place.
class GrayScreens : public MainteTool {
protected:
    GrayScreens() { m_kv470Driver = true; }
    void SetUp() override
    {
        MainteTool::SetUp();
        if (HasFatalFailure()) return;
        std::error_code ignored;
        // The module list, the print-mode file, the library and the resource module, installed.
        const fs::path suite = fs::path(Folder(CSIDL_PROGRAM_FILESX86)) / L"Quintara" / L"KV470";
        const fs::path data = fs::path(Folder(CSIDL_COMMON_APPDATA)) / L"Quintara" / L"KV470";
        ASSERT_NO_FATAL_FAILURE(Install(suite / L"ZULModules.xml", ReadAll(fs::path(KV_GRAY_FIXTURES) / L"ZULModules.xml")));
        ASSERT_NO_FATAL_FAILURE(Install(data / L"PrintMode.xml", ReadAll(fs::path(KV_GRAY_FIXTURES) / L"PrintMode.xml")));
        fs::create_directories(suite / L"x86");
        ASSERT_NO_FATAL_FAILURE(Install(suite / L"x86" / L"Fairholt.dll", ReadAll(ProgramFolder() / L"Fairholt.dll")));
        ASSERT_NO_FATAL_FAILURE(Install(suite / L"x86" / L"GrayAdjustRes.dll", ReadAll(ProgramFolder() / L"GrayAdjustRes.dll")));
        // No installed paper definitions (another test may have left some): the papers are the
        // print-mode file's own. The file is put back at the end.
        const fs::path definitions = data / L"maintenance" / L"PaperDefinition.xml";
        if (fs::exists(definitions)) {
            if (!m_saved.count(definitions.wstring())) {
                m_saved[definitions.wstring()] = ReadAll(definitions);
                m_written.push_back(definitions.wstring());
            }
            fs::remove(definitions, ignored);
        }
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
    // Starts the tool with one printer whose loaded paper is the printer's paper kind (call it
    // through ASSERT_NO_FATAL_FAILURE: a printer it cannot set up ends the test).
    void StartWithPaper(uint8_t kind)
    {
        ASSERT_NO_FATAL_FAILURE(Register(kOnePrinter));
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

    HWND m_adjust = nullptr;
    HWND m_menu = nullptr;
    HWND m_frame = nullptr;
    HWND m_pane = nullptr;
    fs::path m_settings;
    fs::path m_temp;
};

// The charts over the driver's settings module, through the settings-API tap whose call log shows
// the settings the chart printer writes and the extended command it sends.
class GrayCharts : public GrayScreens {
protected:
    GrayCharts() { m_settingsTap = true; }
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
    std::vector<std::string> Calls() { return TapCalls(); }
    // The settings calls so far, one a line (what a failed wait shows).
    std::string CallLog()
    {
        std::string text;
        for (const std::string& c : Calls()) text += c + "\n";
        return text;
    }
    static int CountStarting(const std::vector<std::string>& calls, const std::string& start)
    {
        int n = 0;
        for (const std::string& c : calls) n += c.rfind(start, 0) == 0 ? 1 : 0;
        return n;
    }
    // Lets the printer's time pass (the SDK's polls, the worker's wait) a second a round until a
    // message box, at most `rounds` rounds. A passing wait takes seconds of real time (a round
    // whose advance waits out the clock's cap for a thread takes five); so that a wait that cannot
    // end names itself instead of hanging, a watch prints every 30 s of real time where the wait
    // stands (also while the test's thread is held inside a call), and after kOutcomeGuardMs the
    // wait fails, saying how far it came and what the chart job was doing.
    MessageBoxInfo WaitForOutcome(int rounds = 100)
    {
        WaitWatch watch(*this, rounds);
        MessageBoxInfo box;
        const auto guard = std::chrono::steady_clock::now() + std::chrono::milliseconds(kOutcomeGuardMs);
        int round = 0;
        for (; round < rounds && !box; ++round) {
            if (std::chrono::steady_clock::now() >= guard) {
                ADD_FAILURE() << "no outcome within " << kOutcomeGuardMs / 1000 << " s of real time: " << watch.Where()
                              << "; " << JobState();
                return box;
            }
            watch.At(round, "the clock's advance of a second");
            if (KvPeClockAdvance(1000) != 0) watch.Late();
            watch.At(round, "the threads' return to the clock");
            if (KvPeClockWaitIdle(500) != 0) watch.Late();
            watch.At(round, "a look for a message box");
            box = m_driver.WaitForMessageBox(20);
        }
        watch.At(round, box ? "answering the message box" : "done");
        if (box) m_driver.AnswerMessageBox(box, IDOK);
        return box;
    }
    static constexpr int kOutcomeGuardMs = 120000;
    // What the chart job stands at: the frame's print result and job name, the queue's jobs, the
    // pages printed, the clock, and whether the tool's UI thread takes messages.
    std::string JobState()
    {
        std::string text = "clock " + std::to_string(KvPeClockNow()) + " ms, " + std::to_string(KvPeClockSleepers()) +
                           " threads asleep in it; pages " + std::to_string(KvPeDcPageCount() - m_pagesBefore) + " new";
        DWORD_PTR ignored = 0;
        const bool answers = m_frame && SendMessageTimeoutW(m_frame, WM_NULL, 0, 0, SMTO_NORMAL, 1000, &ignored) != 0;
        text += answers ? "; the UI thread takes messages" : "; the UI thread took no message within 1 s";
        if (answers) {
            if (auto* frame = dynamic_cast<ZULGray::CGrayAdjustBaseDlg*>(CWnd::FromHandlePermanent(m_frame))) {
                const std::wstring name = frame->JobName();
                text += "; chart " + std::string(name.begin(), name.end()) + " print result " +
                        std::to_string(frame->PrintResult());
            }
        }
        if (!m_queues.empty()) {
            text += "; jobs:";
            for (DWORD i = 0, n = KvPeJobCount(Queue(0).c_str()); i < n; ++i) {
                KvPeJob job{};
                if (KvPeGetJob(Queue(0).c_str(), i, &job) != KVPE_OK) continue;
                const std::wstring document(job.document);
                text += " " + std::string(document.begin(), document.end()) + " status " + std::to_string(job.status) +
                        (job.ended ? " ended" : "");
            }
        }
        return text;
    }
    // Prints, every 30 s of real time while it lives, where the wait stands (the round and the
    // step the test's thread is in, the late rounds), the clock and whether the UI thread answers.
    class WaitWatch {
    public:
        WaitWatch(GrayCharts& test, int rounds)
            : m_test(test), m_rounds(rounds), m_start(std::chrono::steady_clock::now()),
              m_thread([this] { Run(); })
        {
        }
        ~WaitWatch()
        {
            {
                std::lock_guard<std::mutex> lock(m_lock);
                m_done = true;
            }
            m_changed.notify_all();
            m_thread.join();
        }
        WaitWatch(const WaitWatch&) = delete;
        WaitWatch& operator=(const WaitWatch&) = delete;
        void At(int round, const char* step)
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_round = round;
            m_step = step;
        }
        void Late()
        {
            std::lock_guard<std::mutex> lock(m_lock);
            ++m_late;
        }
        std::string Where()
        {
            std::lock_guard<std::mutex> lock(m_lock);
            const auto seconds =
                std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - m_start).count();
            return "round " + std::to_string(m_round) + " of " + std::to_string(m_rounds) + " after " +
                   std::to_string(seconds) + " s, at " + m_step + ", " + std::to_string(m_late) +
                   " waits with a thread late (the clock's cap)";
        }

    private:
        void Run()
        {
            std::unique_lock<std::mutex> lock(m_lock);
            while (!m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_done; })) {
                lock.unlock();
                DWORD_PTR ignored = 0;
                const HWND frame = m_test.m_frame;
                const bool answers = frame && SendMessageTimeoutW(frame, WM_NULL, 0, 0, SMTO_NORMAL, 1000, &ignored) != 0;
                std::printf("waiting for the chart's outcome: %s; clock %llu ms, %lu threads asleep in it; %s\n",
                            Where().c_str(), static_cast<unsigned long long>(KvPeClockNow()),
                            static_cast<unsigned long>(KvPeClockSleepers()),
                            answers ? "the UI thread takes messages" : "the UI thread took no message within 1 s");
                std::fflush(stdout);
                lock.lock();
            }
        }
        GrayCharts& m_test;
        const int m_rounds;
        const std::chrono::steady_clock::time_point m_start;
        std::mutex m_lock;
        std::condition_variable m_changed;
        bool m_done = false;
        int m_round = 0;
        int m_late = 0;
        const char* m_step = "the start";
        std::thread m_thread;  // last: starts once the rest is set
    };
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

}  // namespace graytest
}  // namespace mainte
