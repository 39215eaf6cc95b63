// A printer's status dialog and its ink information dialog as a person meets them, inside the
// print manager run modally under the dialog driver: the dialog opening by itself for a new event
// while jobs are queued and staying closed once acknowledged, errors chosen by priority and
// answered at the printer, an event the error table lacks, "Not ready" while the printer gives no
// status, the paper texts and the gauges as painted, "Display Print Jobs", and the cartridges
// read slot by slot, stopped by OK. Pictures: captures/garroway_status_*.png, garroway_inkinfo.png.
#include "station/printmanager/tests/garroway_window_fixture.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace pmtest;
namespace fs = std::filesystem;

QRMEventCallbackData Event(uint32_t code, bool raised, std::vector<uint32_t> parameters = {}, uint32_t resetRequired = 1)
{
    QRMEventCallbackData e{};
    e.EventCode = code;
    e.IsEventOccurred = raised ? 1 : 0;
    e.IsResetRequired = resetRequired;
    for (size_t i = 0; i < parameters.size() && i < 8; ++i) e.Parameter[i] = parameters[i];
    return e;
}

// The model's error table as the dialog reads it (an INI file named in the registry).
const char kErrorTable[] =
    "[MACRO_INK]\r\n0=None\r\n1=Yellow\r\n2=Light Cyan\r\n3=Cyan\r\n4=Light Magenta\r\n5=Black\r\n6=Magenta\r\n"
    "[12201]\r\nErrorID=W-12201\r\nMessage1=Ink Low\r\nMessage2=$MACRO_INK$ and $MACRO_INK$ are low.\r\n"
    "NumberOfButton=1\r\nButtonString1=Close\r\n"
    "[13000]\r\nErrorID=W-13000\r\nMessage1=Cleaning advised\r\nMessage2=Clean the head.\r\nNumberOfButton=1\r\n"
    "ButtonString1=Later\r\n"
    "[20001]\r\nErrorID=E-20001\r\nMessage1=Paper jam\r\nMessage2=Remove the paper.\\nClose the cover.\r\n"
    "NumberOfButton=4\r\nButtonString1=Done\r\nButtonString2=Retry\r\nButtonString3=Skip\r\nButtonString4=Stop\r\n"
    "[22206]\r\nErrorID=E-22206\r\nMessage1=Ink cartridge error\r\nMessage2=Check $MACRO_INK$.\r\n"
    "Message3=Reseat it.\r\nNumberOfButton=2\r\nButtonString1=Retry\r\nButtonString2=Cancel\r\n"
    "[35101]\r\nErrorID=E-35101\r\nMessage1=Printer offline\r\nMessage2=Check the cable.\r\n"
    "Message3=Code $MACRO_NUMBER$\r\nNumberOfButton=1\r\nButtonString1=OK\r\n";

class StatusDialog : public GarrowayWindow {
protected:
    void SetUp() override
    {
        GarrowayWindow::SetUp();
        m_key = L"SOFTWARE\\KVTest\\PmStatus" + kPid;
        const std::wstring rel = fs::path(m_root).filename().wstring() + L"\\ErrorTable.ini";
        kvtest::WriteTestFile(rel, kErrorTable);
        const std::wstring table = m_root + L"\\ErrorTable.ini";
        HKEY key = nullptr;
        ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, m_key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        for (const wchar_t* name : {L"ErrorTable_EN", L"ErrorTable_en", L"ErrorTable_en-US"})
            ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(table.c_str()),
                             static_cast<DWORD>((table.size() + 1) * sizeof(wchar_t)));
        ::RegCloseKey(key);
        ZULSetErrorTableKeyForTests(m_key);
    }
    void TearDown() override
    {
        GarrowayWindow::TearDown();
        ZULSetErrorTableKeyForTests(L"");
        ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, m_key.c_str());
    }
    // The main window started, its printer polled, and the printer's status dialog found.
    HWND StartStatus()
    {
        if (!Run()) return nullptr;
        m_status = m_driver.WaitForDialog(IDD_GARROWAY_STATUS);
        if (!m_status) return nullptr;
        m_printer = m_sdk.OpenPrinters().front();
        Refresh();
        return m_status;
    }
    // Timer 1 of the dialog, then its 0x402 handled.
    void Refresh()
    {
        m_driver.FireTimer(m_status, 1);
        m_driver.Send(m_status, WM_GARROWAY_PRINT_RESULT);
    }
    // An event through the SDK's callback thread, then the dialog's refresh.
    void Deliver(const QRMEventCallbackData& e)
    {
        m_sdk.DeliverEvent(m_printer, e);
        m_sdk.Drain();
        m_driver.Send(m_status, WM_GARROWAY_PRINT_RESULT);
    }
    // Events of one poll, all filed before the dialog refreshes (the event callback called while
    // the window's thread is busy).
    void DeliverTogether(std::initializer_list<QRMEventCallbackData> events)
    {
        m_driver.Ui().Call([&] {
            for (QRMEventCallbackData e : events) {
                e.Handle = m_printer;
                CPrintController::EventCallback(&e);
            }
        });
        m_driver.Send(m_status, WM_GARROWAY_PRINT_RESULT);
    }
    std::wstring Text(int id) { return static_cast<LPCWSTR>(m_driver.GetText(m_status, id)); }
    // A control shown in its dialog (whether the dialog itself is shown or not).
    bool Visible(int id) { return (::GetWindowLongW(::GetDlgItem(m_status, id), GWL_STYLE) & WS_VISIBLE) != 0; }
    // Captions of the answer buttons shown.
    std::vector<std::wstring> Buttons()
    {
        std::vector<std::wstring> shown;
        for (int id = IDC_STATUS_BUTTON1; id <= IDC_STATUS_BUTTON4; ++id)
            if (Visible(id)) shown.push_back(Text(id));
        return shown;
    }
    // One job queued at the printer, as the print manager lists it.
    void QueueJob()
    {
        ASSERT_TRUE(WriteJob(1));
        ASSERT_TRUE(RowsUntil(1));
        ASSERT_TRUE(m_sdk.WaitFor([&] { return m_dialog->Controller().FindJob(Link())->Status().JobCount() == 1; }));
    }
    CStatusDlg* Dialog() { return m_dialog->StatusDialog(Link()); }
    // The colour painted at a point of the dialog's client area.
    COLORREF PixelAt(int x, int y)
    {
        return m_driver.Ui().Call([&] {
            ::RedrawWindow(m_status, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE | RDW_ALLCHILDREN);
            const HDC dc = ::GetDC(m_status);
            const COLORREF c = ::GetPixel(dc, x, y);
            ::ReleaseDC(m_status, dc);
            return c;
        });
    }

    std::wstring m_key;
    HWND m_status = nullptr;
    void* m_printer = nullptr;
};

TEST_F(StatusDialog, OpensByItselfForANewEventWhileJobsAreQueuedAndStaysClosedOnceAcknowledged)
{
    ASSERT_NE(StartStatus(), nullptr);
    EXPECT_EQ(Text(IDC_STATUS_TITLE), L"Ready");
    EXPECT_EQ(Text(IDC_STATUS_MESSAGE), L"It is ready to print.");
    EXPECT_EQ(Buttons(), std::vector<std::wstring>{L"OK"});
    EXPECT_FALSE(m_driver.IsVisible(m_status));
    EXPECT_FALSE(Visible(IDC_STATUS_INFORMATION));
    wchar_t caption[256] = {};
    ::GetWindowTextW(m_status, caption, 256);
    EXPECT_EQ(std::wstring(caption), kLongEx);

    // Without queued jobs an event is shown but does not open the dialog.
    Deliver(Event(12201, true, {2, 4}));
    EXPECT_EQ(Text(IDC_STATUS_TITLE), L"Ink Low");
    EXPECT_FALSE(m_driver.IsVisible(m_status));
    Deliver(Event(12201, false));

    ASSERT_NO_FATAL_FAILURE(QueueJob());
    Deliver(Event(12201, true, {2, 4}));
    ASSERT_TRUE(m_driver.IsVisible(m_status)) << "a new event with jobs queued opens the dialog";
    EXPECT_EQ(Text(IDC_STATUS_TITLE), L"Ink Low");
    EXPECT_EQ(Text(IDC_STATUS_MESSAGE), L"Light Cyan and Light Magenta are low.\r\n\r\nW-12201");
    EXPECT_EQ(Buttons(), std::vector<std::wstring>{L"Close"});
    EXPECT_TRUE(m_driver.Capture(m_status, DialogDriver::CapturePath(L"garroway_status_inklow")));

    m_driver.Click(m_status, IDC_STATUS_BUTTON1);
    EXPECT_FALSE(m_driver.IsVisible(m_status));
    EXPECT_EQ(m_sdk.Count(L"ResetEventEx"), 0) << "a warning is not answered at the printer";
    Refresh();
    EXPECT_FALSE(m_driver.IsVisible(m_status));
    // The printer reports the ink anew (cleared and raised in one poll).
    DeliverTogether({Event(12201, false), Event(12201, true, {2, 4})});
    EXPECT_FALSE(m_driver.IsVisible(m_status)) << "the acknowledged event with the same slots keeps it closed";
    DeliverTogether({Event(12201, false), Event(12201, true, {2, 5})});
    EXPECT_TRUE(m_driver.IsVisible(m_status)) << "other slots are a new event";
    EXPECT_EQ(Text(IDC_STATUS_MESSAGE), L"Light Cyan and Black are low.\r\n\r\nW-12201");
}

// An error answered with its first button is reset at the printer, which clears it and, while
// the fault is still there, raises it again at its next reading. The dialog refreshes for the
// clear and polls the printer before the event is back: the answer still holds and the dialog
// stays closed. An error that stays away while two polls show the printer's state is new when
// it comes back, and the dialog opens for it.
TEST_F(StatusDialog, AnAnsweredErrorTheResetClearsAndThePrinterRaisesAgainKeepsTheDialogClosed)
{
    ASSERT_NE(StartStatus(), nullptr);
    ASSERT_NO_FATAL_FAILURE(QueueJob());
    Deliver(Event(20001, true));
    ASSERT_TRUE(m_driver.IsVisible(m_status)) << "a new error with a job queued opens the dialog";
    EXPECT_EQ(Text(IDC_STATUS_TITLE), L"Paper jam");
    m_driver.Click(m_status, IDC_STATUS_BUTTON1);
    EXPECT_FALSE(m_driver.IsVisible(m_status));
    EXPECT_EQ(m_sdk.Count(L"ResetEventEx 20001 1"), 1) << "the answer goes to the printer";

    Deliver(Event(20001, false));
    EXPECT_EQ(Text(IDC_STATUS_TITLE), L"Ready") << "the reset cleared it";
    Refresh();
    Deliver(Event(20001, true));
    EXPECT_FALSE(m_driver.IsVisible(m_status)) << "the error raised again after the answer is not new";
    EXPECT_EQ(Text(IDC_STATUS_TITLE), L"Paper jam");

    Deliver(Event(20001, false));
    Refresh();
    Refresh();
    EXPECT_FALSE(m_driver.IsVisible(m_status));
    Deliver(Event(20001, true));
    EXPECT_TRUE(m_driver.IsVisible(m_status)) << "an error that stayed away two polls is new";
}

TEST_F(StatusDialog, ChoosesErrorsByPriorityAndAnswersThemAtThePrinter)
{
    ASSERT_NE(StartStatus(), nullptr);
    // The operator opens it from the main window.
    m_driver.Click(m_hwnd, IDC_GARROWAY_DISPSTATUS);
    ASSERT_TRUE(m_driver.IsVisible(m_status));

    QRMEventCallbackData local = Event(13000, true, {}, 2);
    Deliver(local);
    Deliver(Event(12201, true, {1}));
    EXPECT_EQ(Text(IDC_STATUS_TITLE), L"Cleaning advised") << "a warning acknowledged locally comes first";

    Deliver(Event(20001, true));
    EXPECT_EQ(Text(IDC_STATUS_TITLE), L"Paper jam") << "errors before warnings";
    EXPECT_EQ(Text(IDC_STATUS_MESSAGE), L"Remove the paper.\r\nClose the cover.\r\n\r\nE-20001");
    EXPECT_EQ(Buttons(), (std::vector<std::wstring>{L"Done", L"Retry", L"Skip", L"Stop"}));

    Deliver(Event(22206, true, {3}));
    EXPECT_EQ(Text(IDC_STATUS_TITLE), L"Ink cartridge error") << "22206 before other errors";
    EXPECT_EQ(Text(IDC_STATUS_MESSAGE), L"Check Cyan.\r\nReseat it.\r\n\r\nE-22206");
    EXPECT_EQ(Buttons(), (std::vector<std::wstring>{L"Retry", L"Cancel"}));
    EXPECT_TRUE(m_driver.Capture(m_status, DialogDriver::CapturePath(L"garroway_status_error")));

    m_driver.Click(m_status, IDC_STATUS_BUTTON2);
    EXPECT_FALSE(m_driver.IsVisible(m_status));
    EXPECT_EQ(m_sdk.Count(L"ResetEventEx 22206 2"), 1) << "the answer goes to the printer";

    // 25201 comes before everything, but the table has no entry: the texts stay, the buttons
    // become the empty entry's.
    Deliver(Event(25201, true));
    EXPECT_EQ(Dialog()->CurrentCode(), 25201u);
    EXPECT_EQ(Text(IDC_STATUS_TITLE), L"Ink cartridge error");
    EXPECT_EQ(Buttons(), std::vector<std::wstring>{L""});

    // The errors cleared: the warnings again, and the local one leaves when acknowledged.
    for (const uint32_t code : {25201u, 22206u, 20001u}) Deliver(Event(code, false));
    EXPECT_EQ(Text(IDC_STATUS_TITLE), L"Cleaning advised");
    m_driver.Click(m_hwnd, IDC_GARROWAY_DISPSTATUS);
    m_driver.Click(m_status, IDC_STATUS_BUTTON1);
    m_driver.Send(m_status, WM_GARROWAY_PRINT_RESULT);
    EXPECT_EQ(Text(IDC_STATUS_TITLE), L"Ink Low");
    EXPECT_EQ(m_sdk.Count(L"ResetEventEx"), 1);
}

TEST_F(StatusDialog, NoStatusShowsNotReadyWhileHiddenAndTheTableTextsOnceOpen)
{
    m_sdk.SetStatus(5);
    ASSERT_NE(StartStatus(), nullptr);
    EXPECT_EQ(Text(IDC_STATUS_TITLE), L"Not ready");
    EXPECT_EQ(Text(IDC_STATUS_MESSAGE), L"You cannot print offline.\r\nConnect the product to computer and turn the power on.");
    EXPECT_EQ(Text(IDC_STATUS_PAPER_TYPE), L"") << "no paper texts without a status";
    EXPECT_EQ(Dialog()->Levels(), std::vector<int>(7, -1));
    m_driver.Click(m_hwnd, IDC_GARROWAY_DISPSTATUS);
    Refresh();
    EXPECT_EQ(Text(IDC_STATUS_TITLE), L"Printer offline");
    EXPECT_EQ(Text(IDC_STATUS_MESSAGE), L"Check the cable.\r\nCode 0\r\n\r\nE-35101");
    EXPECT_TRUE(m_driver.Capture(m_status, DialogDriver::CapturePath(L"garroway_status_offline")));
    // The printer answers: the state.
    m_sdk.SetStatus(1);
    Refresh();
    EXPECT_EQ(Text(IDC_STATUS_TITLE), L"Printing");
    EXPECT_EQ(Text(IDC_STATUS_MESSAGE), L"Please wait...");
    // A failed print pass.
    m_dialog->Controller().FindJob(Link())->Status().SetLastResult(-1000);
    Refresh();
    EXPECT_EQ(Text(IDC_STATUS_TITLE), L"The printer is currently in use.");
    EXPECT_EQ(Text(IDC_STATUS_MESSAGE), L"Printing starts when the printer is ready.");
    EXPECT_EQ(Buttons(), std::vector<std::wstring>{L"OK"});
}

TEST_F(StatusDialog, ThePaperAndInkRecordGivesTheTextsAndTheGauges)
{
    QRMAllInfo info{};
    info.Paper.PaperType = 230;
    info.Paper.PaperRemaining = 3048;
    info.Paper.PaperWidth = 210;
    const int32_t inks[8] = {50, 0, -1, 100, 10, 75, -1, -1};
    std::memcpy(info.Ink.InkRemainingAmount, inks, sizeof(inks));
    info.MaintenanceTank.MaintenanceTank = 30;
    std::vector<uint8_t> bytes(sizeof(info));
    std::memcpy(bytes.data(), &info, sizeof(info));
    m_sdk.SetInformation(QRM_INFO_ID_ALL, bytes);
    ASSERT_NE(StartStatus(), nullptr);
    EXPECT_EQ(Text(IDC_STATUS_PAPER_TYPE), L"Glossy");
    EXPECT_EQ(Text(IDC_STATUS_PAPER_WIDTH), L"8.3 inch(210 mm)");
    EXPECT_EQ(Text(IDC_STATUS_PAPER_LEVEL), L"30 m");
    EXPECT_EQ(Dialog()->Levels(), (std::vector<int>{50, 0, -1, 100, 10, 75, 30}));
    EXPECT_EQ(Text(IDC_STATUS_INKNAME1 + 1), L"Sky Blue");
    EXPECT_EQ(Text(IDC_STATUS_INKNAME1 + 3), L"Pink");

    m_driver.Click(m_hwnd, IDC_GARROWAY_DISPSTATUS);
    const std::vector<RECT> gauges = Dialog()->GaugeRects();
    ASSERT_EQ(gauges.size(), 7u);
    const auto inside = [](const RECT& r, int fromBottom) { return std::pair<int, int>{(r.left + r.right) / 2, r.bottom - 1 - fromBottom}; };
    // Sky blue at 0 %: a bar 2 pixels high over the background.
    auto [x, y] = inside(gauges[1], 1);
    EXPECT_EQ(PixelAt(x, y), RGB(128, 255, 255));
    std::tie(x, y) = inside(gauges[1], 4);
    EXPECT_EQ(PixelAt(x, y), RGB(225, 225, 225));
    // Cyan not available: grey all through.
    std::tie(x, y) = inside(gauges[2], 10);
    EXPECT_EQ(PixelAt(x, y), RGB(128, 128, 128));
    // Pink at 100 % is full, yellow at 50 % half.
    std::tie(x, y) = inside(gauges[3], static_cast<int>(gauges[3].bottom - gauges[3].top) - 3);
    EXPECT_EQ(PixelAt(x, y), RGB(255, 128, 255));
    const int half = static_cast<int>(gauges[0].bottom - gauges[0].top) / 2;
    std::tie(x, y) = inside(gauges[0], half - 3);
    EXPECT_EQ(PixelAt(x, y), RGB(255, 255, 0));
    std::tie(x, y) = inside(gauges[0], half + 3);
    EXPECT_EQ(PixelAt(x, y), RGB(225, 225, 225));
    // The frame is black.
    EXPECT_EQ(PixelAt(gauges[6].left, (gauges[6].top + gauges[6].bottom) / 2), RGB(0, 0, 0));
    EXPECT_TRUE(m_driver.Capture(m_status, DialogDriver::CapturePath(L"garroway_status_gauges")));

    // A width of 0 shows "--"; a failing record empties the texts and greys the gauges.
    info.Paper.PaperWidth = 0;
    std::memcpy(bytes.data(), &info, sizeof(info));
    m_sdk.SetInformation(QRM_INFO_ID_ALL, bytes);
    Refresh();
    EXPECT_EQ(Text(IDC_STATUS_PAPER_WIDTH), L"--");
    EXPECT_EQ(Text(IDC_STATUS_PAPER_LEVEL), L"--");
    m_sdk.FailInformation(QRM_INFO_ID_ALL, -1);
    Refresh();
    EXPECT_EQ(Text(IDC_STATUS_PAPER_TYPE), L"");
    EXPECT_EQ(Dialog()->Levels(), std::vector<int>(7, -1));
    std::tie(x, y) = inside(gauges[0], 3);
    EXPECT_EQ(PixelAt(x, y), RGB(128, 128, 128));

    // "Display Print Jobs" brings the main window forward.
    EXPECT_FALSE(m_driver.IsVisible(m_hwnd));
    m_driver.Click(m_status, IDC_STATUS_DISP_JOBS);
    EXPECT_TRUE(m_driver.IsVisible(m_hwnd));
}

// 0x401 from a hand-over: the printer written as `dispprinter` shows its status dialog; a queue
// with no link shows none.
TEST_F(StatusDialog, AHandedOverPrinterShowsItsStatusDialog)
{
    ASSERT_NE(StartStatus(), nullptr);
    ASSERT_FALSE(m_driver.IsVisible(m_status));
    Settings("disp_close=1\r\ndispprinter=KV470 no such queue\r\n");
    m_driver.Send(m_hwnd, WM_GARROWAY_DISP_STM);
    EXPECT_FALSE(m_driver.IsVisible(m_status));
    Settings("disp_close=1\r\ndispprinter=" + Narrow(kLongEx) + "\r\n");
    m_driver.Send(m_hwnd, WM_GARROWAY_DISP_STM);
    EXPECT_TRUE(m_driver.IsVisible(m_status));
    EXPECT_FALSE(m_driver.IsVisible(m_hwnd)) << "the main window stays behind its tray icon";
}

// Ink low marks its slots with icon 134, ink end with icon 135, at the gauge's top-left corner.
TEST_F(StatusDialog, TheGaugeMarksAreTheWarningAndTheErrorIcon)
{
    ASSERT_NE(StartStatus(), nullptr);
    Deliver(Event(12201, true, {1}));
    Deliver(Event(22202, true, {3}));
    m_driver.Click(m_hwnd, IDC_GARROWAY_DISPSTATUS);
    ASSERT_TRUE(m_driver.IsVisible(m_status));
    const std::vector<RECT> gauges = Dialog()->GaugeRects();
    ASSERT_EQ(gauges.size(), 7u);
    struct Case {
        int gauge, dx, dy;
        COLORREF colour;
    };
    const Case cases[] = {
        {0, 8, 11, RGB(0xFF, 0xD8, 0x00)},   // the warning triangle's yellow
        {0, 7, 8, RGB(0x10, 0x10, 0x10)},    // its "!"
        {2, 4, 8, RGB(0xE0, 0x10, 0x10)},    // the error disc's red
        {2, 8, 8, RGB(0xFF, 0xFF, 0xFF)},    // its cross
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gauge * 100 + c.dx * 10 + c.dy);
        EXPECT_EQ(PixelAt(gauges[c.gauge].left + c.dx, gauges[c.gauge].top + c.dy), c.colour);
    }
    // A gauge of no event has neither mark.
    const COLORREF unmarked = PixelAt(gauges[1].left + 8, gauges[1].top + 11);
    EXPECT_NE(unmarked, RGB(0xFF, 0xD8, 0x00));
    EXPECT_NE(PixelAt(gauges[1].left + 4, gauges[1].top + 8), RGB(0xE0, 0x10, 0x10));
    EXPECT_TRUE(m_driver.Capture(m_status, DialogDriver::CapturePath(L"garroway_status_marks")));
}

// One cartridge record (information id 107) of a slot.
std::vector<uint8_t> Cartridge(uint32_t year, uint32_t month, const wchar_t* maker, bool valid)
{
    std::vector<uint8_t> bytes(280);
    auto put = [&](size_t at, uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); };
    put(12, year);
    put(16, month);
    for (size_t i = 0; maker[i] != 0; ++i) bytes[168 + 2 * i] = static_cast<uint8_t>(maker[i]);
    put(204, valid);
    put(236, valid);
    put(276, valid);
    return bytes;
}

class InkInformation : public StatusDialog {
protected:
    void Script(bool codesFail)
    {
        std::vector<uint8_t> codes(256);
        for (int s = 0; s < 6; ++s) {
            const std::wstring code = L"T" + std::to_wstring(4700 + s);
            for (size_t i = 0; i < code.size(); ++i) codes[static_cast<size_t>(s) * 32 + i * 2] = static_cast<uint8_t>(code[i]);
        }
        m_sdk.SetInformation(QRM_INFO_ID_CSICTCODE, codes);
        if (codesFail) m_sdk.FailInformation(QRM_INFO_ID_CSICTCODE, -1);
        for (int s = 0; s < 6; ++s)
            m_sdk.SetInformation(QRM_INFO_ID_CSICINFO, Cartridge(16, 3, s == 1 ? L"OTHER" : L"NORDA", s != 4), s);
    }
    HWND Open()
    {
        m_driver.Send(m_status, WM_COMMAND, MAKEWPARAM(IDC_STATUS_INFORMATION, BN_CLICKED));
        m_ink = m_driver.WaitForDialog(IDD_GARROWAY_INKINFO);
        return m_ink;
    }
    std::wstring Ink(int id) { return static_cast<LPCWSTR>(m_driver.GetText(m_ink, id)); }
    COLORREF InkPixelAt(int x, int y)
    {
        return m_driver.Ui().Call([&] {
            ::RedrawWindow(m_ink, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE | RDW_ALLCHILDREN);
            const HDC dc = ::GetDC(m_ink);
            const COLORREF c = ::GetPixel(dc, x, y);
            ::ReleaseDC(m_ink, dc);
            return c;
        });
    }
    static int DateId(int slot) { return slot == 0 ? 1056 : 1057 + slot; }
    HWND m_ink = nullptr;
};

TEST_F(InkInformation, ShowsEachCartridgeReadFromThePrinter)
{
    Script(false);
    ASSERT_NE(StartStatus(), nullptr);
    ASSERT_NE(Open(), nullptr);
    EXPECT_TRUE(m_driver.IsVisible(m_ink));
    ASSERT_TRUE(m_sdk.WaitFor([&] { return !Ink(DateId(5)).empty(); }));
    const wchar_t* colours[6] = {L"Yellow", L"Light Cyan", L"Cyan", L"Light Magenta", L"Black", L"Magenta"};
    for (int s = 0; s < 6; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(Ink(IDC_INK_MAKER1 + s), s == 1 || s == 4 ? L"Unknown" : L"Norda genuine");
        EXPECT_EQ(Ink(IDC_INK_TYPE1 + s), s == 4 ? std::wstring(L"Unknown") : colours[s]);
        EXPECT_EQ(Ink(IDC_INK_CODE1 + s), L"T" + std::to_wstring(4700 + s));
        EXPECT_EQ(Ink(DateId(s)), s == 4 ? L"Unknown" : L"2016/03") << "date order 2: the year first";
    }
    // Each slot's cartridge icon (142, 139, 138, 140, 137, 141) is filled with its ink's colour.
    const COLORREF inkColours[6] = {RGB(255, 255, 0), RGB(128, 255, 255), RGB(0, 150, 255),
                                    RGB(255, 128, 255), RGB(0, 0, 0),     RGB(255, 0, 255)};
    const int iconIds[6] = {IDC_INK_ICON1, 1063, 1064, 1065, 1066, 1067};
    for (int s = 0; s < 6; ++s) {
        SCOPED_TRACE(s);
        const HWND icon = ::GetDlgItem(m_ink, iconIds[s]);
        ASSERT_NE(reinterpret_cast<HICON>(m_driver.Send(icon, STM_GETICON)), nullptr);
        RECT r{};
        ::GetWindowRect(icon, &r);
        ::MapWindowPoints(nullptr, m_ink, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(InkPixelAt((r.left + r.right) / 2, (r.top + r.bottom) / 2 + 4), inkColours[s]);
    }
    EXPECT_TRUE(m_driver.Capture(m_ink, DialogDriver::CapturePath(L"garroway_inkinfo")));
    m_driver.Click(m_ink, IDOK);
    EXPECT_FALSE(m_driver.IsVisible(m_ink));
}

TEST_F(InkInformation, AFailedCodeQueryShowsUnknownCodesAndTheOtherFieldsStill)
{
    Script(true);
    ASSERT_NE(StartStatus(), nullptr);
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(m_sdk.WaitFor([&] { return !Ink(DateId(5)).empty(); }));
    for (int s = 0; s < 6; ++s) EXPECT_EQ(Ink(IDC_INK_CODE1 + s), L"Unknown") << s;
    EXPECT_EQ(Ink(IDC_INK_MAKER1), L"Norda genuine");
}

TEST_F(InkInformation, OkWhileASlotIsReadStopsTheReadingBeforeTheNext)
{
    Script(false);
    std::mutex lock;
    std::condition_variable changed;
    bool released = false;
    m_sdk.SetInformationHook([&](int32_t id, int slot) {
        if (id != QRM_INFO_ID_CSICINFO || slot != 2) return;
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, [&] { return released; });
    });
    ASSERT_NE(StartStatus(), nullptr);
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(m_sdk.WaitFor([&] { return m_sdk.Count(L"GetPrinterInformation 107 2") == 1; }));
    m_driver.Click(m_ink, IDOK);
    EXPECT_FALSE(m_driver.IsVisible(m_ink));
    {
        std::lock_guard<std::mutex> hold(lock);
        released = true;
    }
    changed.notify_all();
    Dialog()->InkInfo().WaitForWorker();
    EXPECT_EQ(m_sdk.Count(L"GetPrinterInformation 107 3"), 0) << "the worker stops before slot 3";
    ASSERT_TRUE(m_sdk.WaitFor([&] { return !Ink(DateId(2)).empty(); })) << "slot 2 is still shown";
    EXPECT_EQ(Ink(IDC_INK_CODE1 + 1), L"T4701");
    EXPECT_EQ(Ink(IDC_INK_CODE1 + 3), L"");
    m_sdk.SetInformationHook(nullptr);

    // Opened again: read anew from the first slot.
    ASSERT_NE(Open(), nullptr);
    EXPECT_TRUE(m_driver.IsVisible(m_ink));
    ASSERT_TRUE(m_sdk.WaitFor([&] { return !Ink(DateId(5)).empty(); }));
    EXPECT_EQ(m_sdk.Count(L"GetPrinterInformation 108"), 2);
}

}  // namespace
