// The print manager's main window run modally under the dialog test driver over linked queues
// of the prefix (named for this process), the scripted SDK and a watched spool folder: the
// fixture of the window's tests and of its status and ink information dialogs' tests.
#pragma once

#include "station/printmanager/window/GarrowayDlg.h"

#include "driver/commonutility/hotfolder/testing/HotFolderWriter.h"
#include "tests/windriver/DialogDriver.h"
#include "layers/printer/emu_queue.h"
#include "common/ZULFolders.h"
#include "common/tests/test_files.h"
#include "station/printmanager/tests/pm_test_setup.h"
#include "station/printmanager/tests/scripted_print_sdk.h"
#include "station/printmanager/tests/test_clock.h"
#include "station/sdk/tests/driver_queue.h"
#include "platform/handles.h"
#include "station/stationutil/ZULDriverExLinkUtil.h"
#include "tools/kit/RunDrivers.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pmtest {

namespace fs = std::filesystem;
using afx::testing::DialogDriver;
using kv::hotfolder::testing::JobFolderWriter;

const std::wstring kPid = std::to_wstring(::GetCurrentProcessId());
// The standard driver by its own name: the print manager names it in the DEVMODEs it converts.
const std::wstring kDriver = sdktest::kKv470StandardDriver;
// The edition-B queue's driver, named for this run: deleted at the suite's end, and one an earlier
// run left deleted at its start.
const std::wstring kDriverExBase = L"KV470 GW EX";
const std::wstring kDriverEx = kv::kit::RunDriverName(kDriverExBase);

inline std::wstring Queue(const wchar_t* base) { return std::wstring(L"KV470 gw ") + base + L" " + kPid; }
// An edition-B queue name longer than 30 characters: cut on tabs and tray items.
const std::wstring kLongEx = Queue(L"ex with a name far longer than thirty");

// The colour of an icon drawn at size x size on white at (x, y).
inline COLORREF IconPixel(HICON icon, int size, int x, int y)
{
    const HDC screen = ::GetDC(nullptr);
    const HDC dc = ::CreateCompatibleDC(screen);
    const HBITMAP bitmap = ::CreateCompatibleBitmap(screen, size, size);
    const HGDIOBJ old = ::SelectObject(dc, bitmap);
    const RECT all{0, 0, size, size};
    ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    ::DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
    const COLORREF c = ::GetPixel(dc, x, y);
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    return c;
}

class GarrowayWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(RegisterGarrowayWindowClass());
        // The standard queue on the KV470's driver with its settings module; the job folders carry
        // the DEVMODE the driver's module gives for the queue, a colour job (the driver offers "no
        // colour adjustment", which the conversion asks for, to colour jobs alone).
        s_driver = std::make_unique<sdktest::Kv470DriverQueue>(true, kDriver, Queue(L"std"));
        ASSERT_TRUE(s_driver->Ok()) << s_driver->Error();
        {
            const kv::platform::UniqueModule module(::LoadLibraryW(s_driver->SettingsModulePath().c_str()));
            ASSERT_TRUE(module);
            ASSERT_FALSE(sdktest::IsSettingsTap(module.get())) << "the settings-API tap is left in the settings module's place";
            s_devmode = sdktest::ModuleDevmode(module.get(), Queue(L"std"));
        }
        ASSERT_EQ(s_devmode.size(), kPMJobDevModeSize) << "the driver's DEVMODE of the queue";
        auto* dm = reinterpret_cast<DEVMODEW*>(s_devmode.data());
        dm->dmFields |= DM_COLOR;
        dm->dmColor = DMCOLOR_COLOR;
        kv::kit::DeleteDriversOfEndedRuns(kDriverExBase);
        s_driverEx = std::make_unique<kv::kit::RunDriver>(kDriverEx);   // goes after the queue on it
        s_queues.push_back(std::make_unique<kv470emu::EmuQueue>(kLongEx, L"", kDriverEx));
        ASSERT_TRUE(s_queues.back()->Ok()) << Narrow(s_queues.back()->Error());
    }
    static void TearDownTestSuite()
    {
        s_queues.clear();
        s_driverEx.reset();
        EXPECT_FALSE(kv::kit::DriverInstalled(kDriverEx)) << "the edition-B queue's driver is deleted at the end";
        s_driver.reset();  // its queue, then the driver
    }

    void SetUp() override
    {
        m_useClock.emplace(Clock());
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        m_root = kvtest::TestFolder() + L"\\gw_" + std::wstring(test.begin(), test.end());
        ZULSetFolderRootForTests(m_root);
        pmtest::WriteModuleList(m_root, kDriver, kDriverEx);
        Settings("disp_close=1\r\n");
        m_hot = fs::path(m_root) / L"HOT";
        m_spool = m_hot / L"spool";
        fs::create_directories(m_spool);
        ASSERT_TRUE(ZULSetLinkID(Queue(L"std").c_str(), Link().c_str()));
        ASSERT_TRUE(ZULSetLinkID(kLongEx.c_str(), Link().c_str()));
        m_sdk.SetStatus(0);
        m_sdk.SetAutoComplete(-1);  // jobs stay queued until the test says
        PRINTER_LIST_INFO record{};
        lstrcpynW(record.strPrinterName, kLongEx.c_str(), kZULQueueTextChars);
        lstrcpynW(record.strLinkId, Link().c_str(), kZULQueueTextChars);
        m_printers = {record};
    }
    void TearDown() override
    {
        if (m_hwnd && ::IsWindow(m_hwnd)) {
            m_driver.Post(m_hwnd, WM_COMMAND, ID_GARROWAY_TRAY_CLOSE);
            m_driver.WaitForExit();
        }
        m_dialog.reset();
        m_useClock.reset();
        ZULSetFolderRootForTests(L"");
        std::error_code ignored;
        fs::remove_all(fs::path(m_root), ignored);
    }
    // Kept beyond each test: the window's threads may still be inside its waits when it closes.
    static pmtest::TestClock& Clock()
    {
        static TestClock clock;
        return clock;
    }
    void Settings(const std::string& lines) { pmtest::WriteSettings(m_root, lines); }
    std::wstring Link() const { return L"gwlink-" + kPid; }

    // The window run modally on the driver's UI thread, as the start routine runs it.
    HWND Run(wchar_t decimal = L'.')
    {
        m_dialog = std::make_unique<CGarrowayDlg>(m_sdk,
                                                  [](const std::wstring&, int, std::vector<PAPER_TYPE_INFO>& list) {
                                                      PAPER_TYPE_INFO glossy{};
                                                      lstrcpynW(glossy.strName, L"Glossy", 260);
                                                      glossy.nId = 230;
                                                      list.push_back(glossy);
                                                      return true;
                                                  },
                                                  m_printers);
        m_dialog->SetSpoolFolder(m_spool.wstring());
        m_dialog->SetDisplay(2, 0, decimal);
        m_dialog->m_freeSpace = [this](const std::wstring&, ULONGLONG& free) {
            free = m_freeBytes;
            return true;
        };
        m_dialog->m_deleteExclusionFile = [this] { ++m_markerDeletes; };
        m_driver.Start([this] { m_result = static_cast<int>(m_dialog->DoModal()); });
        m_hwnd = m_driver.WaitForDialog(IDD_GARROWAY_DIALOG);
        return m_hwnd;
    }
    JobFolderWriter& Writer()
    {
        kv::hotfolder::JobInfo info;
        info.docname = L"Doc " + std::to_wstring(m_writers.size());
        info.jobid = static_cast<uint32_t>(100 + m_writers.size());
        info.queuename = kLongEx;
        info.linkid = Link();
        wchar_t uuid[64];
        swprintf(uuid, 64, L"6f9619ff-8b86-d011-b42d-%012d", static_cast<int>(m_writers.size()));
        m_writers.push_back(std::make_unique<JobFolderWriter>(m_hot, uuid, info));
        m_writers.back()->SetPageSize(8, 4);
        m_writers.back()->SetDevMode(s_devmode);
        return *m_writers.back();
    }
    // Job folders of the pages given, each written in the driver's order, while the time is held:
    // the watch's settle after the changes it was told of ends once every folder is whole.
    bool WriteJobs(const std::vector<int>& pages)
    {
        Clock().Hold();
        bool written = true;
        for (int count : pages) written = written && Writer().WriteAll(count);
        Clock().Release();
        return written;
    }
    bool WriteJob(int pages) { return WriteJobs({pages}); }
    // Rows of the job list after the print tick and the status refresh, as the timers bring them:
    // each tick is the one-second timer's, a second of the clock.
    bool RowsUntil(size_t count)
    {
        return m_sdk.WaitFor([&] {
            Clock().Advance(1000);
            m_driver.FireTimer(m_hwnd, 2);
            m_driver.Send(m_hwnd, WM_GARROWAY_JOB_UPDATE, reinterpret_cast<WPARAM>(m_sdk.OpenPrinters().front()));
            return m_driver.ListRows(m_hwnd, IDC_GARROWAY_LIST).size() == count;
        });
    }
    std::wstring TabText(int index)
    {
        wchar_t text[128] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = 128;
        ::SendMessageW(::GetDlgItem(m_hwnd, IDC_GARROWAY_TAB), TCM_GETITEMW, static_cast<WPARAM>(index),
                       reinterpret_cast<LPARAM>(&item));
        return text;
    }
    // The printers' status as the status poll reads it.
    void Poll()
    {
        for (const std::wstring& link : m_dialog->Controller().LinkIds())
            m_dialog->Controller().FindJob(link)->Status().Poll(m_sdk, m_dialog->Controller().FindJob(link)->SdkPrinter());
    }
    std::vector<afx::testing::DialogInfo> MessageWindows()
    {
        std::vector<afx::testing::DialogInfo> found;
        for (const auto& d : m_driver.Dialogs())
            if (d.templateId == IDD_GARROWAY_MESSAGE && d.alive) found.push_back(d);
        return found;
    }

    static inline std::unique_ptr<sdktest::Kv470DriverQueue> s_driver;
    static inline std::vector<uint8_t> s_devmode;
    static inline std::unique_ptr<kv::kit::RunDriver> s_driverEx;
    static inline std::vector<std::unique_ptr<kv470emu::EmuQueue>> s_queues;
    std::optional<kv::platform::ScopedClock> m_useClock;
    DialogDriver m_driver;
    std::wstring m_root;
    fs::path m_hot, m_spool;
    ScriptedPrintSdk m_sdk;
    std::vector<PRINTER_LIST_INFO> m_printers;
    std::unique_ptr<CGarrowayDlg> m_dialog;
    std::vector<std::unique_ptr<JobFolderWriter>> m_writers;
    HWND m_hwnd = nullptr;
    int m_result = 12345;
    int m_markerDeletes = 0;
    ULONGLONG m_freeBytes = 20ULL << 30;
};

}  // namespace pmtest
