// The print manager's main window as a person and other programs use it, under the dialog test
// driver: run modally over linked queues of the prefix and the scripted SDK, found by its
// class, hidden behind its tray icon, shown by 0x404, the job rows of the watched spool folder,
// cancelling after the question, the folder check over the shared mapping, the job count, the
// stop of the watch, the close box hiding it, the tray menu and its "Close" ending the run,
// print failures and the low-space message in message windows. Pictures: captures/garroway_*.png.
#include "station/printmanager/tests/garroway_window_fixture.h"

#include "common/ZULPrintManagerLink.h"
#include "platform/clock.h"
#include "tests/uidriver/SheetDriver.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <mutex>
#include <set>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The records a test hands to the window, watched as they are freed: this program's operator
// delete notes each watched address it frees (operator new and delete are the standard library's
// malloc and free, replaced here only to be seen).
namespace {
class FreedRecords {
public:
    static constexpr int kSlots = 16;
    // Watches the address from now on (false when every slot is taken).
    bool Watch(const void* record)
    {
        for (int i = 0; i < kSlots; ++i) {
            const void* none = nullptr;
            if (m_watched[i].compare_exchange_strong(none, record)) {
                m_freed[i] = false;
                return true;
            }
        }
        return false;
    }
    // Whether the watched address was freed since Watch; the slot is let go.
    bool Freed(const void* record)
    {
        for (int i = 0; i < kSlots; ++i) {
            if (m_watched[i].load() != record) continue;
            const bool freed = m_freed[i].load();
            m_watched[i] = nullptr;
            return freed;
        }
        return false;
    }
    void Note(const void* freed) noexcept
    {
        if (freed == nullptr) return;
        for (int i = 0; i < kSlots; ++i) {
            if (m_watched[i].load() == freed) m_freed[i] = true;
        }
    }

private:
    std::atomic<const void*> m_watched[kSlots] = {};
    std::atomic<bool> m_freed[kSlots] = {};
};
FreedRecords g_freedRecords;
}  // namespace

void* operator new(std::size_t size)
{
    for (;;) {
        if (void* p = std::malloc(size != 0 ? size : 1)) return p;
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) throw std::bad_alloc();
        handler();
    }
}
void operator delete(void* p) noexcept
{
    g_freedRecords.Note(p);
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    g_freedRecords.Note(p);
    std::free(p);
}

namespace {

using namespace pmtest;
namespace fs = std::filesystem;
using afx::testing::DialogDriver;

TEST(GarrowayTexts, WidthsTimesNamesAndTheCancelQuestion)
{
    EXPECT_EQ(CGarrowayDlg::FormatWidth(210, L'.'), L"8.3/210");
    EXPECT_EQ(CGarrowayDlg::FormatWidth(210, L','), L"8,3/210");
    EXPECT_EQ(CGarrowayDlg::FormatWidth(610, L'.'), L"24.0/610");
    EXPECT_EQ(CGarrowayDlg::FormatWidth(0, L'.'), L"0.0/0");
    SYSTEMTIME t{};
    t.wYear = 2026;
    t.wMonth = 3;
    t.wDay = 7;
    t.wHour = 9;
    t.wMinute = 5;
    t.wSecond = 1;
    EXPECT_EQ(CGarrowayDlg::FormatSubmitted(t, 0), L"09:05:01 03/07/2026");
    EXPECT_EQ(CGarrowayDlg::FormatSubmitted(t, 1), L"09:05:01 07/03/2026");
    EXPECT_EQ(CGarrowayDlg::FormatSubmitted(t, 2), L"09:05:01 2026/03/07");
    EXPECT_EQ(CGarrowayDlg::CutName(std::wstring(30, L'a')), std::wstring(30, L'a'));
    EXPECT_EQ(CGarrowayDlg::CutName(std::wstring(31, L'a')), std::wstring(30, L'a') + L"...");
    std::vector<std::wstring> names;
    for (int i = 0; i < 25; ++i) names.push_back(L"job" + std::to_wstring(i));
    const std::wstring text = CGarrowayDlg::CancelListText(names);
    EXPECT_NE(text.find(L"job19\n. . ."), std::wstring::npos) << Narrow(text);
    EXPECT_EQ(text.find(L"job20"), std::wstring::npos);
    EXPECT_EQ(CGarrowayDlg::CancelListText({L"a", L"b"}), L"a\nb");
}

TEST_F(GarrowayWindow, StartsHiddenBehindItsTrayIconAndAnswersOtherPrograms)
{
    const HWND hwnd = Run();
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(::FindWindowW(kZULPrintManagerWindowClass, nullptr), hwnd) << "found by its class alone";
    EXPECT_FALSE(m_driver.IsVisible(hwnd)) << "the modal run's show request has no effect";
    EXPECT_EQ(Narrow(std::wstring(m_driver.GetWindowText(hwnd))), "KV470 Print Manager");
    const auto icons = m_driver.Tray().Icons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].callbackMessage, WM_GARROWAY_TRAY);
    EXPECT_EQ(Narrow(std::wstring(icons[0].tip)), "KV470 Print Manager");
    // Window and tray show icon 128, the printer drawn for the program: its body colour at the
    // middle of the big image (the system's application icon has none of it).
    const HICON big = reinterpret_cast<HICON>(m_driver.Send(hwnd, WM_GETICON, ICON_BIG));
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(icons[0].icon, big);
    EXPECT_EQ(IconPixel(big, 32, 16, 13), RGB(0x48, 0x50, 0x60));
    EXPECT_EQ(IconPixel(big, 32, 13, 24), RGB(0xFF, 0x00, 0xFF)) << "the printed picture's magenta band";
    EXPECT_EQ(TabText(0), kLongEx.substr(0, 30) + L"...");
    for (UINT_PTR id : {1, 2, 3}) EXPECT_TRUE(m_driver.Timers().Find(hwnd, id)) << id;

    // 0x404 with an unknown link still shows the window; with the printer's link too.
    m_driver.Send(hwnd, WM_GARROWAY_SHOW_PRINTER, 0, reinterpret_cast<LPARAM>(L"no such link"));
    EXPECT_TRUE(m_driver.IsVisible(hwnd));
    m_driver.Send(hwnd, WM_GARROWAY_SHOW_PRINTER, 0, reinterpret_cast<LPARAM>(Link().c_str()));
    EXPECT_TRUE(m_driver.Capture(hwnd, DialogDriver::CapturePath(L"garroway_main")));

    // The job count, the folder check over the shared mapping (none, writable, missing folder).
    EXPECT_EQ(m_driver.Send(hwnd, WM_ZUL_PM_JOB_COUNT), 0);
    EXPECT_EQ(m_driver.Send(hwnd, WM_ZUL_PM_CHECK_FOLDER), 0) << "no mapping";
    {
        HANDLE mapping = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kZULFolderCheckMappingSize,
                                              kZULFolderCheckMappingName);
        ASSERT_NE(mapping, nullptr);
        auto* view = static_cast<wchar_t*>(::MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, kZULFolderCheckMappingSize));
        ASSERT_NE(view, nullptr);
        lstrcpynW(view, m_spool.wstring().c_str(), 261);
        EXPECT_EQ(m_driver.Send(hwnd, WM_ZUL_PM_CHECK_FOLDER), 1) << "writable";
        lstrcpynW(view, (m_spool / L"missing").wstring().c_str(), 261);
        EXPECT_EQ(m_driver.Send(hwnd, WM_ZUL_PM_CHECK_FOLDER), 0) << "not there";
        for (size_t i = 0; i < kZULFolderCheckMappingSize / 2; ++i) view[i] = L'x';
        EXPECT_EQ(m_driver.Send(hwnd, WM_ZUL_PM_CHECK_FOLDER), 0) << "no terminator: no path";
        ::UnmapViewOfFile(view);
        ::CloseHandle(mapping);
    }

    // The close box hides the window and keeps the run. The system's dialog procedure answers the
    // close box's WM_CLOSE by posting the Cancel command, so the window hides once its thread has
    // taken that message, not when the close box's message returns.
    m_driver.Send(hwnd, WM_SYSCOMMAND, SC_CLOSE);
    bool hidden = false;
    for (int round = 0; round < 100 && !(hidden = !m_driver.IsVisible(hwnd)); ++round) m_driver.Post(hwnd, WM_NULL);
    EXPECT_TRUE(hidden) << "the window is still shown after its thread took a hundred rounds of posted messages";
    EXPECT_TRUE(::IsWindow(hwnd));
    EXPECT_EQ(m_markerDeletes, 0);

    // 0x416 stops the watch.
    EXPECT_TRUE(m_dialog->Controller().Monitoring());
    EXPECT_EQ(m_driver.Send(hwnd, WM_ZUL_PM_HOTFOLDER_CHANGED), 1);
    EXPECT_FALSE(m_dialog->Controller().Monitoring());

    // The tray menu on a right click: jobs, the printer's status item (cut), and "Close" (disp_close).
    m_driver.Menus().Answer(ID_GARROWAY_TRAY_CLOSE);
    m_driver.Send(hwnd, WM_GARROWAY_TRAY, 0, WM_RBUTTONDOWN);
    const auto shown = m_driver.Menus().Shown();
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(shown[0].size(), 3u);
    EXPECT_EQ(shown[0][0].id, static_cast<UINT>(ID_GARROWAY_DISP_JOBS));
    ASSERT_EQ(shown[0][1].children.size(), 1u);
    EXPECT_EQ(shown[0][1].children[0].id, static_cast<UINT>(ID_GARROWAY_DISP_STATUS_FIRST));
    EXPECT_EQ(std::wstring(shown[0][1].children[0].text), kLongEx.substr(0, 30) + L"...");
    EXPECT_EQ(shown[0][2].id, static_cast<UINT>(ID_GARROWAY_TRAY_CLOSE));
    ASSERT_TRUE(m_driver.WaitForExit()) << "the tray's Close ends the print manager";
    EXPECT_EQ(m_result, 0);
    EXPECT_EQ(m_markerDeletes, 1);
    EXPECT_TRUE(m_driver.Tray().Icons().empty()) << "the tray icon is removed";
    EXPECT_EQ(m_sdk.Count(L"ClosePrinter"), 1);
    m_hwnd = nullptr;
}

// Not a timed test (nothing holds the figure): the time from the window's start until it is shown
// for its printer (0x404, as the tray icon or another program asks) with its own first paint done and
// its thread idle, for `tools/kv window-times`.
TEST_F(GarrowayWindow, DISABLED_WindowTime)
{
    LARGE_INTEGER frequency{}, start{}, ready{};
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    const HWND hwnd = Run();
    ASSERT_NE(hwnd, nullptr);
    m_driver.Send(hwnd, WM_GARROWAY_SHOW_PRINTER, 0, reinterpret_cast<LPARAM>(Link().c_str()));
    ASSERT_TRUE(kv::uidriver::WaitUntilPainted(hwnd));
    QueryPerformanceCounter(&ready);
    EXPECT_TRUE(m_driver.IsVisible(hwnd));
    EXPECT_EQ(TabText(0), kLongEx.substr(0, 30) + L"...") << "the printer's tab is shown";
    std::printf("window-time: print manager window: %.1f ms\n",
                1000.0 * static_cast<double>(ready.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart));
}

TEST_F(GarrowayWindow, ListsQueuedJobsCancelsAfterTheQuestionAndReportsFailuresAndLowSpace)
{
    const HWND hwnd = Run(L',');
    ASSERT_NE(hwnd, nullptr);
    Poll();
    const uint64_t slept = Clock().Slept();
    ASSERT_TRUE(WriteJobs({2, 3}));
    ASSERT_TRUE(RowsUntil(2)) << "two folders, two rows";
    EXPECT_GE(Clock().Slept() - slept, 500u) << "the watch settles after the changes it was told of";
    m_driver.Send(hwnd, WM_GARROWAY_SHOW_PRINTER, 0, reinterpret_cast<LPARAM>(Link().c_str()));
    auto rows = m_driver.ListRows(hwnd, IDC_GARROWAY_LIST);
    ASSERT_EQ(rows.size(), 2u);
    // The rows follow the printer's job order; the later row stands by.
    std::map<std::wstring, std::vector<CString>> byName;
    for (const auto& row : rows) byName[std::wstring(row[0])] = row;
    ASSERT_EQ(byName.count(L"Doc 0"), 1u);
    ASSERT_EQ(byName.count(L"Doc 1"), 1u);
    EXPECT_EQ(Narrow(std::wstring(byName[L"Doc 0"][2])), "2");
    EXPECT_EQ(Narrow(std::wstring(byName[L"Doc 1"][2])), "3");
    EXPECT_EQ(Narrow(std::wstring(rows[1][1])), "Standing By");
    EXPECT_TRUE(rows[0][1] == L"Printing" || rows[0][1] == L"Standing By") << Narrow(std::wstring(rows[0][1]));
    EXPECT_NE(std::wstring(rows[0][3]).find(L','), std::wstring::npos) << "the decimal separator of the locale";
    EXPECT_EQ(m_driver.Send(hwnd, WM_ZUL_PM_JOB_COUNT), 2);
    EXPECT_TRUE(m_driver.Capture(hwnd, DialogDriver::CapturePath(L"garroway_jobs")));

    // Printer status 2 shows the first row as an error at the next status refresh.
    m_sdk.SetStatus(2);
    Poll();
    ASSERT_TRUE(m_driver.FireTimer(hwnd, 1));
    EXPECT_EQ(Narrow(std::wstring(m_driver.ListRows(hwnd, IDC_GARROWAY_LIST)[0][1])), "Error Occurred");
    m_sdk.SetStatus(0);
    Poll();

    // Low space while jobs are queued: one message window per shortage.
    m_freeBytes = 1ULL << 30;
    ASSERT_TRUE(m_driver.FireTimer(hwnd, 3));
    ASSERT_TRUE(m_driver.FireTimer(hwnd, 3));
    auto windows = MessageWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_NE(std::wstring(m_driver.GetText(windows[0].hwnd, IDC_GARROWAY_MESSAGE_TEXT)).find(L"less than 10 GB"),
              std::wstring::npos);
    m_driver.Click(windows[0].hwnd, IDCANCEL);
    ASSERT_TRUE(m_driver.WaitForClosed(windows[0].hwnd));

    // A failed print names the printer and the document; a success shows nothing.
    void* printer = m_sdk.OpenPrinters().front();
    for (int result : {0, -200}) {
        auto* record = new PRINT_RESULT_INFO{};
        record->nResult = result;
        lstrcpynW(record->strDocumentName, L"Doc X", 260);
        m_driver.Send(hwnd, WM_GARROWAY_PRINT_RESULT, reinterpret_cast<WPARAM>(printer), reinterpret_cast<LPARAM>(record));
    }
    windows = MessageWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(std::wstring(m_driver.GetText(windows[0].hwnd, IDC_GARROWAY_MESSAGE_TEXT)),
              L"Failed to print " + kLongEx + L" : Doc X.");
    EXPECT_TRUE(m_driver.Capture(windows[0].hwnd, DialogDriver::CapturePath(L"garroway_message")));
    m_driver.Click(windows[0].hwnd, IDCANCEL);

    // Cancel both selected jobs: the question names them; No keeps them, Yes cancels.
    m_driver.SelectListRow(hwnd, IDC_GARROWAY_LIST, 0);
    ::SendMessageW(::GetDlgItem(hwnd, IDC_GARROWAY_LIST), LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                   reinterpret_cast<LPARAM>([] {
                       static LVITEMW item{};
                       item.stateMask = LVIS_SELECTED;
                       item.state = LVIS_SELECTED;
                       return &item;
                   }()));
    m_driver.Click(hwnd, IDC_GARROWAY_CANCELDOC);
    auto box = m_driver.WaitForMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(std::wstring(box.text), L"Do you want to cancel the following job?\n" + std::wstring(rows[0][0]) + L"\n" +
                                          std::wstring(rows[1][0]));
    m_driver.AnswerMessageBox(box, IDNO);
    EXPECT_EQ(m_sdk.Count(L"CancelJob"), 0);
    m_driver.Click(hwnd, IDC_GARROWAY_CANCELDOC);
    box = m_driver.WaitForMessageBox();
    ASSERT_TRUE(box);
    m_driver.AnswerMessageBox(box, IDYES);
    // Both rows turn to "Deleting" (or are gone once their cancels completed).
    EXPECT_TRUE(m_sdk.WaitFor([&] {
        m_driver.FireTimer(hwnd, 2);
        m_driver.Send(hwnd, WM_GARROWAY_JOB_UPDATE, reinterpret_cast<WPARAM>(m_sdk.OpenPrinters().front()));
        for (const auto& row : m_driver.ListRows(hwnd, IDC_GARROWAY_LIST))
            if (row[1] != L"Deleting") return false;
        return true;
    })) << "both jobs cancelled";
}

TEST_F(GarrowayWindow, TheCloseBoxWithShiftCtrlWQEndsItAndTheSessionEndWritesItsMarkers)
{
    afx::testing::HeldKeys keys;
    afx::ScopedKeyStates installKeys{keys};
    int endSessions = 0;
    HWND hwnd = Run();
    ASSERT_NE(hwnd, nullptr);
    m_dialog->m_createEndSessionFile = [&] { ++endSessions; };
    // Three of the four keys: the close box only hides.
    for (int vk : {VK_SHIFT, VK_CONTROL, int{'W'}}) keys.Hold(vk);
    m_driver.Send(hwnd, WM_SYSCOMMAND, SC_CLOSE);
    EXPECT_TRUE(::IsWindow(hwnd));
    EXPECT_EQ(m_markerDeletes, 0);
    keys.Hold('Q');
    m_driver.Post(hwnd, WM_SYSCOMMAND, SC_CLOSE);
    ASSERT_TRUE(m_driver.WaitForExit()) << "all four held: the print manager ends";
    EXPECT_EQ(m_markerDeletes, 1);
    for (int vk : {VK_SHIFT, VK_CONTROL, int{'W'}, int{'Q'}}) keys.Release(vk);

    // The session end: the end marker, the process marker gone, the window rectangle kept.
    m_dialog.reset();
    m_markerDeletes = 0;
    hwnd = Run();
    ASSERT_NE(hwnd, nullptr);
    m_dialog->m_createEndSessionFile = [&] { ++endSessions; };
    m_driver.Send(hwnd, WM_ENDSESSION, TRUE);
    EXPECT_EQ(endSessions, 1);
    EXPECT_EQ(m_markerDeletes, 1);
    wchar_t rect[64] = {};
    ::GetPrivateProfileStringW(L"config", L"tool_tl", L"", rect, 64,
                               (fs::path(m_root) / L"ProgramData\\Quintara\\KV470\\maintenance\\Garroway.cfg").wstring().c_str());
    int l = 0, t = 0, r = 0, b = 0;
    EXPECT_EQ(swscanf(rect, L"%d,%d,%d,%d", &l, &t, &r, &b), 4) << Narrow(rect);
    EXPECT_GT(r, l);
}

// Dragging the window larger: the tab widens, the list widens and grows, Cancel and "Display
// Printer Status" go down with the bottom edge, Close with the bottom right corner; it cannot be
// made smaller than it started.
// Records posted to the window that it had not taken when it closed (a print pass's result, a
// message text from another thread) are deleted with it: posted on the window's own thread behind
// the close (the IDCANCEL its WM_CLOSE posts), each is still queued when the window ends.
TEST_F(GarrowayWindow, RecordsStillQueuedWhenItClosesGoWithIt)
{
    const HWND hwnd = Run();
    ASSERT_NE(hwnd, nullptr);
    void* printer = m_sdk.OpenPrinters().front();
    std::vector<const void*> posted;
    m_driver.Ui().Call([&] {
        ::PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        for (int32_t result : {0, -200, kPrintResultJobFailed}) {
            auto record = std::make_unique<PRINT_RESULT_INFO>();
            record->nResult = result;
            lstrcpynW(record->strDocumentName, L"Doc Q", 260);
            if (!g_freedRecords.Watch(record.get())) return;
            posted.push_back(record.get());
            if (::PostMessageW(hwnd, WM_GARROWAY_PRINT_RESULT, reinterpret_cast<WPARAM>(printer),
                               reinterpret_cast<LPARAM>(record.get())))
                record.release();  // the window's now
        }
        auto text = std::make_unique<std::wstring>(L"a message from another thread");
        if (!g_freedRecords.Watch(text.get())) return;
        posted.push_back(text.get());
        if (::PostMessageW(hwnd, WM_GARROWAY_SHOW_MESSAGE, 0, reinterpret_cast<LPARAM>(text.get()))) text.release();
    });
    ASSERT_EQ(posted.size(), 4u) << "every record watched";
    ASSERT_TRUE(m_driver.WaitForExit()) << "the close ended the window";
    m_hwnd = nullptr;
    for (size_t i = 0; i < posted.size(); ++i) EXPECT_TRUE(g_freedRecords.Freed(posted[i])) << "record " << i << " freed";
    EXPECT_TRUE(MessageWindows().empty()) << "a result of a closed window is not shown";
}

TEST_F(GarrowayWindow, ControlsFollowTheWindowsSizeAndItKeepsItsFirstSizeAsTheLeast)
{
    const HWND hwnd = Run();
    ASSERT_NE(hwnd, nullptr);
    Poll();
    ASSERT_TRUE(WriteJobs({2, 1}));
    ASSERT_TRUE(RowsUntil(2));
    m_driver.Send(hwnd, WM_GARROWAY_SHOW_PRINTER, 0, reinterpret_cast<LPARAM>(Link().c_str()));
    const int ids[5] = {IDC_GARROWAY_TAB, IDC_GARROWAY_LIST, IDC_GARROWAY_CANCELDOC, IDC_GARROWAY_DISPSTATUS,
                        IDC_GARROWAY_CLOSE};
    const auto rects = [&] {
        std::vector<RECT> out;
        for (int id : ids) {
            RECT r{};
            ::GetWindowRect(::GetDlgItem(hwnd, id), &r);
            ::MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&r), 2);
            out.push_back(r);
        }
        return out;
    };
    const std::vector<RECT> before = rects();
    RECT window{};
    ::GetWindowRect(hwnd, &window);
    const int width = window.right - window.left, height = window.bottom - window.top;
    constexpr int dx = 240, dy = 130;
    m_driver.Ui().Run([&] { ::SetWindowPos(hwnd, nullptr, 0, 0, width + dx, height + dy, SWP_NOMOVE | SWP_NOZORDER); });
    const std::vector<RECT> after = rects();
    struct Move {
        const char* control;
        int left, top, right, bottom;  // how far each edge moved
    };
    const Move expected[5] = {{"tab", 0, 0, dx, 0},
                              {"list", 0, 0, dx, dy},
                              {"Cancel", 0, dy, 0, dy},
                              {"Display Printer Status", 0, dy, 0, dy},
                              {"Close", dx, dy, dx, dy}};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(expected[i].control);
        EXPECT_EQ(after[i].left - before[i].left, expected[i].left);
        EXPECT_EQ(after[i].top - before[i].top, expected[i].top);
        EXPECT_EQ(after[i].right - before[i].right, expected[i].right);
        EXPECT_EQ(after[i].bottom - before[i].bottom, expected[i].bottom);
    }
    EXPECT_TRUE(m_driver.Capture(hwnd, DialogDriver::CapturePath(L"garroway_larger")));

    // The least tracking size is the first one; shrinking back puts every control where it was.
    MINMAXINFO limits{};
    m_driver.Send(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    EXPECT_EQ(limits.ptMinTrackSize.x, width);
    EXPECT_EQ(limits.ptMinTrackSize.y, height);
    m_driver.Ui().Run([&] { ::SetWindowPos(hwnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER); });
    const std::vector<RECT> back = rects();
    for (size_t i = 0; i < 5; ++i) EXPECT_TRUE(::EqualRect(&back[i], &before[i])) << expected[i].control;
}

// The low-space message after the space came back: none while there is room (10 GiB is room),
// and the next shortage shows it again, once.
TEST_F(GarrowayWindow, TheLowSpaceMessageReturnsOnlyAfterTheSpaceCameBack)
{
    const HWND hwnd = Run();
    ASSERT_NE(hwnd, nullptr);
    Poll();
    ASSERT_TRUE(WriteJob(2));
    ASSERT_TRUE(RowsUntil(1));
    const auto shortage = [&](const char* when, size_t messages) {
        SCOPED_TRACE(when);
        ASSERT_TRUE(m_driver.FireTimer(hwnd, 3));
        const auto windows = MessageWindows();
        ASSERT_EQ(windows.size(), messages);
        for (const auto& w : windows) {
            m_driver.Click(w.hwnd, IDCANCEL);
            ASSERT_TRUE(m_driver.WaitForClosed(w.hwnd));
        }
    };
    m_freeBytes = 1ULL << 30;
    shortage("the first check short of space", 1);
    shortage("the same shortage", 0);
    m_freeBytes = 10ULL << 30;  // exactly 10 GiB is room
    shortage("space back", 0);
    m_freeBytes = (10ULL << 30) - 1;
    shortage("short again", 1);
    shortage("still short", 0);
}

// The low-space warning is forgotten once the queue has run empty: cancelled at the SDK (which
// completes the cancelled job, as the real one does), the job leaves the queue, the check then
// looks at no drive, and the next job short of space warns again whether the space came back
// meanwhile or not.
TEST_F(GarrowayWindow, TheLowSpaceWarningIsForgottenOnceTheQueueRunsEmpty)
{
    m_sdk.SetCancelCompletes(true);
    const HWND hwnd = Run();
    ASSERT_NE(hwnd, nullptr);
    Poll();
    const auto checkSpace = [&](size_t messages) {
        ASSERT_TRUE(m_driver.FireTimer(hwnd, 3));
        const auto windows = MessageWindows();
        ASSERT_EQ(windows.size(), messages);
        for (const auto& w : windows) {
            EXPECT_NE(std::wstring(m_driver.GetText(w.hwnd, IDC_GARROWAY_MESSAGE_TEXT)).find(L"less than 10 GB"),
                      std::wstring::npos);
            m_driver.Click(w.hwnd, IDCANCEL);
            ASSERT_TRUE(m_driver.WaitForClosed(w.hwnd));
        }
    };
    const struct {
        const char* what;
        ULONGLONG freeWhileEmpty;
    } rows[] = {{"the space came back while the queue was empty", 20ULL << 30},
                {"the space stayed short while the queue was empty", 1ULL << 30}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(WriteJob(2));
        ASSERT_TRUE(RowsUntil(1));
        m_freeBytes = 1ULL << 30;
        checkSpace(1);
        checkSpace(0);  // the same shortage warns once
        // The job cancelled after the question: its completion takes it out of the queue.
        m_driver.SelectListRow(hwnd, IDC_GARROWAY_LIST, 0);
        m_driver.Click(hwnd, IDC_GARROWAY_CANCELDOC);
        const auto box = m_driver.WaitForMessageBox();
        ASSERT_TRUE(box);
        m_driver.AnswerMessageBox(box, IDYES);
        ASSERT_TRUE(m_sdk.WaitFor([&] { return m_driver.Send(hwnd, WM_ZUL_PM_JOB_COUNT) == 0; }))
            << "the cancelled job left the queue";
        ASSERT_TRUE(RowsUntil(0));
        m_freeBytes = row.freeWhileEmpty;
        checkSpace(0);  // no job: no drive looked at, the warning forgotten
        m_freeBytes = 1ULL << 30;
        checkSpace(0);  // still no job
    }
    EXPECT_EQ(m_sdk.Count(L"CancelJob"), 2);
}

// The print tick (timer 2) alone starts a job that waits for its batching time. The printer job
// thread wakes for a folder handed over, an initialisation completed, a print completion and
// the tick; with the folder taken in and the initialisation done, only the tick is left, and
// time passing wakes nothing: the job waits (60 s, fewer pages than 10) until the first tick
// after its time has run out.
TEST_F(GarrowayWindow, AJobWaitingForItsTimeStartsAtThePrintTickAlone)
{
    TestClock& clock = Clock();
    Settings("disp_close=1\r\nwaittimeout=60\r\nwaitcount=10\r\n");
    const HWND hwnd = Run();
    ASSERT_NE(hwnd, nullptr);
    Poll();
    ASSERT_TRUE(WriteJob(2));
    const auto job = m_dialog->Controller().FindJob(Link());
    ASSERT_TRUE(job);
    // The folder taken in (its row listed) and the initialisation completed, with no tick.
    ASSERT_TRUE(m_sdk.WaitFor([&] { return m_sdk.Count(L"InitializePrinter") == 1; }));
    m_sdk.Drain();
    ASSERT_TRUE(m_sdk.WaitFor([&] {
        m_driver.Send(hwnd, WM_GARROWAY_JOB_UPDATE, reinterpret_cast<WPARAM>(m_sdk.OpenPrinters().front()));
        return m_driver.ListRows(hwnd, IDC_GARROWAY_LIST).size() == 1 && m_dialog->Controller().GetJobCount() == 1;
    }));
    // Each tick is given while the printer job's thread waits for its next wake, so every tick
    // is one pass of its own and no earlier wake is still pending.
    const DWORD jobThread = m_sdk.CallThread(L"InitializePrinter");
    ASSERT_NE(jobThread, 0u);
    const auto idle = [&] { return m_sdk.WaitFor([&] { return clock.Waiting(jobThread); }); };
    const auto passAfterTick = [&] {
        ASSERT_TRUE(idle());
        const int before = job->Passes();
        ASSERT_TRUE(m_driver.FireTimer(hwnd, 2));
        ASSERT_TRUE(m_sdk.WaitFor([&] { return job->Passes() > before; })) << "the tick woke the printer job";
    };
    passAfterTick();
    EXPECT_EQ(m_sdk.Count(L"BeginJob"), 0) << "two pages, none of the 60 s passed";
    clock.Advance(59000);
    passAfterTick();
    EXPECT_EQ(m_sdk.Count(L"BeginJob"), 0) << "59 s: still waiting";
    // The time runs out with the thread waiting and no wake pending: the job begins with the
    // next tick's pass, the only wake left.
    ASSERT_TRUE(idle());
    clock.Advance(1000);
    const int passes = job->Passes();
    passAfterTick();
    EXPECT_EQ(m_sdk.Count(L"BeginJob"), 1) << "the first tick after the 60 s began the job";
    EXPECT_EQ(job->Passes(), passes + 1) << "in the tick's one pass";
}

// Twenty-five selected jobs: the question names the first twenty and ". . ."; Yes cancels all.
TEST_F(GarrowayWindow, CancellingTwentyFiveJobsNamesTwentyAndCancelsEveryOne)
{
    const HWND hwnd = Run();
    ASSERT_NE(hwnd, nullptr);
    Poll();
    ASSERT_TRUE(WriteJobs(std::vector<int>(25, 1)));
    ASSERT_TRUE(RowsUntil(25)) << m_driver.ListRows(hwnd, IDC_GARROWAY_LIST).size();
    m_driver.Send(hwnd, WM_GARROWAY_SHOW_PRINTER, 0, reinterpret_cast<LPARAM>(Link().c_str()));
    const auto rows = m_driver.ListRows(hwnd, IDC_GARROWAY_LIST);
    LVITEMW all{};
    all.stateMask = LVIS_SELECTED;
    all.state = LVIS_SELECTED;
    m_driver.Ui().Run([&] {
        ::SendMessageW(::GetDlgItem(hwnd, IDC_GARROWAY_LIST), LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                       reinterpret_cast<LPARAM>(&all));
    });
    m_driver.Click(hwnd, IDC_GARROWAY_CANCELDOC);
    const auto box = m_driver.WaitForMessageBox();
    ASSERT_TRUE(box);
    std::wstring expected = L"Do you want to cancel the following job?\n";
    for (size_t i = 0; i < 20; ++i) expected += std::wstring(rows[i][0]) + L"\n";
    expected += L". . .";
    EXPECT_EQ(std::wstring(box.text), expected);
    EXPECT_EQ(std::wstring(box.caption), L"KV470 Print Manager");
    EXPECT_TRUE(m_driver.Capture(box.hwnd, DialogDriver::CapturePath(L"garroway_cancel_25")));
    m_driver.AnswerMessageBox(box, IDYES);
    EXPECT_TRUE(m_sdk.WaitFor([&] {
        m_driver.FireTimer(hwnd, 2);
        m_driver.Send(hwnd, WM_GARROWAY_JOB_UPDATE, reinterpret_cast<WPARAM>(m_sdk.OpenPrinters().front()));
        for (const auto& row : m_driver.ListRows(hwnd, IDC_GARROWAY_LIST))
            if (row[1] != L"Deleting") return false;
        return true;
    })) << "all twenty-five cancelled, the five unnamed ones too";
}

}  // namespace
