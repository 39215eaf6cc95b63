// The history screens as the operator uses them: the printer's error-history tables read through
// machine control on the screen's worker, listed with the total copies and saved as a text file;
// the date of the last cutter-unit replacement.
#include "station/maintenance/tests/mainte_fixture.h"

#include "common/ZULErrorTblUtil.h"
#include "station/machinecontrol/controller/MachineCtrlIF.h"
#include "station/machinecontrol/requests/MCRecords.h"
#include "station/maintenance/MainteHistory.h"
#include "station/maintenance/MainteUtil.h"

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace mainte {
namespace {

using afx::testing::MessageBoxInfo;

// One registered printer: its queue's base name, its serial number and its firmware version. The
// serial comes back in the name proposed for the saved text file, so a change here needs the same
// change in that expectation.
const std::vector<PrinterSetup> kOnePrinter = {{L"KV470 History A", "SNHI01", "KV10.05"}};

// One entry as the printer sends it: code (low byte first), sequence, year - 2000, month, day,
// hour, minute.
std::string Entry(uint16_t code, int sequence, int year, int month, int day, int hour, int minute)
{
    // Eight values of two hexadecimal digits make 16 characters, which fit in 20 with the
    // terminator. Code 0x000B, sequence 1, 25 April 2013, 20:43 becomes 0B00010D0419142B: the low
    // byte 0B stands before the high byte 00, and year 13 is 0D. A value above 255 would take a
    // third digit and shift the fields behind it.
    char text[20];
    std::snprintf(text, sizeof(text), "%02X%02X%02X%02X%02X%02X%02X%02X", code & 0xFF, code >> 8, sequence, year, month,
                  day, hour, minute);
    return text;
}

// Adds to the tool's fixture an error table registered under a key of this process's own and a
// folder for saved files. A test fills the printer's tables first, then starts the tool and goes
// through the menu to the history screen, which reads them when it opens.
class History : public MainteTool {
protected:
    void SetUp() override
    {
        MainteTool::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so the failure has
        // to be tested here before more is built on it.
        if (HasFatalFailure()) return;
        m_key = L"SOFTWARE\\KvMainteHistory" + std::to_wstring(GetCurrentProcessId());
        HKEY key = nullptr;
        // When this assertion fails the test body is skipped but TearDown still runs, so TearDown
        // must cope with a key or a folder that was not made.
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, m_key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const std::wstring table = L"Z:" KV_MAINTE_FIXTURES L"/ErrorTable.ini";
        for (const wchar_t* name : {L"ErrorTable_EN", L"ErrorTable_en", L"ErrorTable_en-US"}) {
            // The size is in bytes and counts the terminating null, as REG_SZ data requires: a
            // path of 40 characters is stored as 82 bytes.
            RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(table.c_str()),
                           static_cast<DWORD>((table.size() + 1) * sizeof(wchar_t)));
        }
        RegCloseKey(key);
        ZULSetErrorTableKeyForTests(m_key);
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        m_folder = std::filesystem::path(temp) / (L"kv_mainte_history_" + std::to_wstring(GetCurrentProcessId()));
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override
    {
        // The base is torn down while the registry key and the folder still exist; both are
        // removed after it.
        MainteTool::TearDown();
        ZULSetErrorTableKeyForTests(L"");
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, m_key.c_str());
        std::error_code ignored;
        // The overload with an error code does not throw, so a file that cannot be deleted does
        // not end TearDown with an exception.
        std::filesystem::remove_all(m_folder, ignored);
    }
    // The printer's tables: fatal entries, then normal page 0 (the other pages' first entry empty).
    void SetTables(const std::string& fatal, const std::string& normal)
    {
        // The emulator numbers the tables the other way round from GetErrorHistoryFromMC: here 0
        // is the fatal table and 1 the normal one, there 1 is fatal and 0 normal.
        ASSERT_EQ(KvEmuSetErrorHistory(Emu(0).c_str(), 0, 0, fatal.c_str()), 0);
        ASSERT_EQ(KvEmuSetErrorHistory(Emu(0).c_str(), 1, 0, normal.c_str()), 0);
        // Sixteen zero digits. It is the sequence number 0 that makes an entry empty, not the
        // code: code 0 with sequence 1 is a real error.
        const std::string empty = Entry(0, 0, 0, 0, 0, 0, 0);
        for (uint32_t page = 1; page < 4; ++page) ASSERT_EQ(KvEmuSetErrorHistory(Emu(0).c_str(), 1, page, empty.c_str()), 0);
    }
    HWND OpenMenu()
    {
        m_driver.Click(m_main, 1113);
        return m_driver.WaitForDialog(163);
    }
    // Opens the operation history (when not open yet) and waits until the worker's end was handled.
    HWND OpenHistory(HWND menu)
    {
        // Looks for a living screen first, so the same call opens the history or just waits for
        // one that is already loading. A closed dialog may still be in the driver's list, hence
        // the test of alive.
        HWND screen = nullptr;
        for (const auto& d : m_driver.Dialogs()) {
            if (d.alive && d.templateId == 138) screen = d.hwnd;
        }
        if (!screen) {
            m_driver.Click(menu, 1006);
            screen = m_driver.WaitForDialog(138);
        }
        if (!screen) return nullptr;
        // The worker needs no printer time: only real time passes (up to half a minute under load).
        for (int i = 0; i < 3000; ++i) {
            // The screen is disabled while the worker reads and enabled at its end, and the
            // question is asked on the user-interface thread. 3000 turns of 10 ms make the half
            // minute; after that the screen is returned as it is and the caller's checks on the
            // rows decide.
            if (m_driver.Ui().Call([&] { return IsWindowEnabled(screen) != FALSE; })) break;
            Sleep(10);
        }
        return screen;
    }
    // The key's path below HKEY_LOCAL_MACHINE. It holds the process id, so that test processes
    // running side by side do not share a table.
    std::wstring m_key;
    std::filesystem::path m_folder;
};

TEST_F(History, TheTablesAreListedBoundedWithTheTotalCopiesAndSavedAsText)
{
    ASSERT_NO_FATAL_FAILURE(Register(kOnePrinter));
    std::string fatal;
    // 25 entries, five more than the screen lists. The first has code 000B, the others 0x101 to
    // 0x118, so a row's code tells which entry it came from.
    for (int i = 0; i < 25; ++i) fatal += Entry(static_cast<uint16_t>(i == 0 ? 0x000B : 0x100 + i), i + 1, 13, 4, 25, 20, 43);
    // The third entry has a code and a date but sequence 0. It counts as empty and ends the list,
    // so the valid fourth entry is not shown either and two rows remain.
    const std::string normal = Entry(0, 1, 25, 1, 2, 3, 4) + Entry(59, 2, 25, 1, 3, 4, 5) + Entry(1, 0, 25, 1, 4, 5, 6) +
                               Entry(4, 4, 25, 1, 5, 6, 7);
    ASSERT_NO_FATAL_FAILURE(SetTables(fatal, normal));
    ASSERT_NE(StartTool(L"/d dmy"), nullptr);
    const HWND menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    Screen(menu, L"history");
    const HWND screen = OpenHistory(menu);
    ASSERT_NE(screen, nullptr);

    const auto fatalRows = m_driver.ListRows(screen, 1018);
    ASSERT_EQ(fatalRows.size(), 20u) << "at most 20 fatal rows";
    EXPECT_EQ(fatalRows[0], (std::vector<CString>{L"1", L"000B", L"25/04/2013 20:43"}));
    EXPECT_EQ(fatalRows[19][0], L"20");
    const auto normalRows = m_driver.ListRows(screen, 1017);
    ASSERT_EQ(normalRows.size(), 2u) << "the third entry is empty";
    // Code 0 is found in the error table like other codes. The second column is the table's error
    // id, the third the raw code in four hexadecimal digits; decimal 59 therefore shows as 003B in
    // the next row.
    EXPECT_EQ(normalRows[0], (std::vector<CString>{L"1", L"E-22401", L"0000", L"02/01/2025 03:04", L"Paper out."}));
    EXPECT_EQ(normalRows[1][1], L"W-21109");
    EXPECT_EQ(normalRows[1][2], L"003B");
    EXPECT_EQ(std::wstring(m_driver.GetText(screen, 1131)), L"10000");
    Screen(screen, L"operation_history");

    // Save: the proposed name from the queue, the serial number and the local time.
    FILETIME wall{};
    // The third field of SYSTEMTIME is the day of the week, not the day: this is Monday, 3
    // February 2025, 09:05, which the proposed name shows as 20250203_0905.
    const SYSTEMTIME at{2025, 2, 1, 3, 9, 5, 0, 0};
    SYSTEMTIME utc{};
    // The emulated clock is set in UTC while the file name carries local time. Converting from
    // local time first keeps the expected name the same in every time zone.
    ASSERT_TRUE(TzSpecificLocalTimeToSystemTime(nullptr, &at, &utc));
    ASSERT_TRUE(SystemTimeToFileTime(&utc, &wall));
    ASSERT_EQ(KvPeClockSetWallTime(&wall), KVPE_OK);
    const std::filesystem::path saved = m_folder / L"history.txt";
    // The chooser's answer has to be in place before the click, because the click on Save is what
    // asks for it.
    m_driver.Choosers().AnswerFile(CString(saved.wstring().c_str()));
    m_driver.Click(screen, 1255);
    const auto requests = m_driver.Choosers().FileRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0].open);
    EXPECT_EQ(std::wstring(requests[0].fileName), L"H-" + Queue(0) + L"(SNHI01)-20250203_0905");
    EXPECT_EQ(std::wstring(requests[0].defaultExt), L"txt");
    // Binary mode keeps the carriage returns and the byte order mark as they were written, which
    // the comparison byte by byte needs.
    std::ifstream in(saved, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // A heading is padded with tabs to the width of its table: two tabs for the three fatal
    // columns, four for the five normal ones. The first row is written out because its code does
    // not follow the 0x100 + i pattern of the loop.
    std::wstring expected = L"FATAL ERROR\t\t\r\n1\t000B\t25/04/2013 20:43\r\n";
    for (int i = 1; i < 20; ++i) {
        wchar_t line[64];
        std::swprintf(line, 64, L"%d\t%04X\t25/04/2013 20:43\r\n", i + 1, 0x100 + i);
        expected += line;
    }
    expected += L"NORMAL ERROR\t\t\t\t\r\n1\tE-22401\t0000\t02/01/2025 03:04\tPaper out.\r\n"
                L"2\tW-21109\t003B\t03/01/2025 04:05\tThe paper type cannot be recognised.\r\n";
    std::string golden = "\xFF\xFE";
    // UTF-16 with the low byte first, after the mark FF FE: the F of FATAL becomes 46 00. Casting
    // to single bytes works because a wchar_t has 16 bits on Windows.
    for (wchar_t c : expected) golden += std::string{static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    EXPECT_EQ(bytes, golden);

    // A folder that does not exist: the save fails and the screen stays.
    m_driver.Choosers().AnswerFile(CString((m_folder / L"missing" / L"h.txt").wstring().c_str()));
    m_driver.Click(screen, 1255);
    const MessageBoxInfo failed = m_driver.WaitForMessageBox();
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed.caption, L"Operation History");
    EXPECT_EQ(std::wstring(failed.text), L"Save failed.");
    // The box is modal, so it must be answered before the screen takes another click. Back working
    // afterwards shows that the failed save left the screen open.
    m_driver.AnswerMessageBox(failed, IDOK);

    m_driver.Click(screen, 1217);
    EXPECT_TRUE(m_driver.WaitForClosed(screen));
    m_driver.Click(menu, 1216);
    EXPECT_TRUE(m_driver.WaitForClosed(menu));
    EXPECT_TRUE(CloseTool());
}

// The short counterpart of the bounded list: fewer entries than a page give just their own rows,
// and /d ymd turns the same date into 2013/04/25. An entry whose code the table lacks is still
// listed, with a blank error id.
TEST_F(History, TwoEntriesGiveTwoRowsAndTheYearMonthDayOrder)
{
    ASSERT_NO_FATAL_FAILURE(Register(kOnePrinter));
    SetTables(Entry(0x0001, 1, 13, 4, 25, 20, 43) + Entry(0x0002, 2, 13, 4, 26, 8, 0),
              Entry(7, 1, 13, 4, 25, 20, 43));
    ASSERT_NE(StartTool(L"/d ymd"), nullptr);
    const HWND menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    const HWND screen = OpenHistory(menu);
    ASSERT_NE(screen, nullptr);
    const auto fatalRows = m_driver.ListRows(screen, 1018);
    ASSERT_EQ(fatalRows.size(), 2u);
    EXPECT_EQ(fatalRows[0][2], L"2013/04/25 20:43");
    const auto normalRows = m_driver.ListRows(screen, 1017);
    ASSERT_EQ(normalRows.size(), 1u);
    EXPECT_EQ(normalRows[0][1], L"") << "code 7 is outside the error table";
    m_driver.Click(screen, 1217);
    EXPECT_TRUE(m_driver.WaitForClosed(screen));
    m_driver.Click(menu, 1216);
    EXPECT_TRUE(CloseTool());
}

// A printer whose history holds no entry, in either table: the reader gives an empty table and
// the screen lists nothing, with the total copies, instead of the communication error 400.
TEST_F(History, AnEmptyHistoryIsAnEmptyListNotAnError)
{
    ASSERT_NO_FATAL_FAILURE(Register(kOnePrinter));
    ASSERT_EQ(KvEmuSetErrorHistory(Emu(0).c_str(), 0, 0, ""), 0);
    for (uint32_t page = 0; page < 4; ++page) ASSERT_EQ(KvEmuSetErrorHistory(Emu(0).c_str(), 1, page, ""), 0);
    {
        // The reader is checked directly first, with an instance that is gone before the tool
        // starts. An empty history must return 0 with the right tag and a block that yields no
        // rows; an error code here would reach the operator as a communication failure.
        IMachineCtrlIF* machine = nullptr;
        ASSERT_EQ(MC_CreateInstance(Queue(0).c_str(), &machine), 0);
        struct Table { int kind; uint32_t tag; size_t rows; };
        for (const Table& t : {Table{1, static_cast<uint32_t>(MCTag_MC_ErrorHistoryFatal), kFatalHistoryRows},
                               Table{0, static_cast<uint32_t>(MCTag_MC_ErrorHistoryNormal), kNormalHistoryRows}}) {
            CMCVariant table;
            EXPECT_EQ(GetErrorHistoryFromMC(machine, t.kind, table), 0) << "kind " << t.kind;
            EXPECT_EQ(table.GetTag(), t.tag) << "kind " << t.kind;
            EXPECT_TRUE(HistoryBlockEmpty(table.GetData(), table.GetDataSize())) << "kind " << t.kind;
            EXPECT_TRUE(HistoryRowsOfBlock(table.GetData(), table.GetDataSize(), t.rows, 0).empty()) << "kind " << t.kind;
        }
        MC_DeleteInstance(machine);
    }
    ASSERT_NE(StartTool(), nullptr);
    const HWND menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    m_driver.Click(menu, 1006);
    const HWND screen = m_driver.WaitForDialog(138);
    ASSERT_NE(screen, nullptr);
    // The worker needs no printer time; its end either enables the screen or shows an error.
    MessageBoxInfo box;
    bool loaded = false;
    // Ends at whichever comes first, the enabled screen or a message. The wait of 10 for a message
    // also paces the loop, so no separate sleep is needed.
    for (int i = 0; i < 3000 && !box && !loaded; ++i) {
        loaded = m_driver.Ui().Call([&] { return IsWindowEnabled(screen) != FALSE; });
        if (!loaded) box = m_driver.WaitForMessageBox(10);
    }
    if (box) {
        // A non-fatal failure, so that the box is still answered before the assertion on loaded
        // can leave the test.
        ADD_FAILURE() << "an empty history showed: " << std::wstring(box.text);
        m_driver.AnswerMessageBox(box, IDOK);
    }
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(m_driver.ListRows(screen, 1018).empty());
    EXPECT_TRUE(m_driver.ListRows(screen, 1017).empty());
    EXPECT_EQ(std::wstring(m_driver.GetText(screen, 1131)), L"10000");
    Screen(screen, L"operation_history_empty");
    m_driver.Click(screen, 1217);
    EXPECT_TRUE(m_driver.WaitForClosed(screen));
    m_driver.Click(menu, 1216);
    EXPECT_TRUE(CloseTool());
}

TEST_F(History, AnUnreachablePrinterGives400AndTheScreenCloses)
{
    ASSERT_NO_FATAL_FAILURE(Register(kOnePrinter));
    ASSERT_NE(StartTool(), nullptr);
    const HWND menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    // Queued after the menu is open and before the click, so that it is the history's own read
    // that meets the disconnected printer.
    KvEmuQueueFault(Emu(0).c_str(), KVEMU_FAULT_DISCONNECTED, 0, 0, 0, 0);
    m_driver.Click(menu, 1006);
    MessageBoxInfo box;
    for (int i = 0; i < 400 && !box; ++i) {
        // Unlike a successful read, giving up on a printer takes printer time. The emulated clock
        // is moved step by step until the message appears, for at most 400 steps.
        KvPeClockAdvance(500);
        box = m_driver.WaitForMessageBox(20);
    }
    ASSERT_TRUE(box);
    EXPECT_EQ(box.caption, L"Operation History");
    EXPECT_EQ(std::wstring(box.text), L"Cannot communicate with the selected printer.");
    m_driver.AnswerMessageBox(box, IDOK);
    // The screen may be gone already by the time the box is answered, so finding none is accepted;
    // one that is still there has to close without a click.
    const HWND screen = m_driver.WaitForDialog(138, 500);
    if (screen) {
        EXPECT_TRUE(m_driver.WaitForClosed(screen)) << "the screen closes itself";
    }
    KvEmuClearFaults(Emu(0).c_str());
    m_driver.Click(menu, 1216);
    EXPECT_TRUE(CloseTool());
}

TEST_F(History, BackIsIgnoredWhileTheTablesAreRead)
{
    ASSERT_NO_FATAL_FAILURE(Register(kOnePrinter));
    ASSERT_NO_FATAL_FAILURE(SetTables(Entry(1, 1, 20, 1, 1, 0, 0), Entry(3, 1, 20, 1, 1, 0, 0)));
    ASSERT_NE(StartTool(), nullptr);
    const HWND menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    m_driver.Click(menu, 1006);
    const HWND screen = m_driver.WaitForDialog(138);
    ASSERT_NE(screen, nullptr);
    // On the user-interface thread, while the worker reads (its list items and its end wait for
    // this thread): Back and Escape while the screen is disabled under the progress dialog.
    const int loading = m_driver.Ui().Call([&] {
        // The three results: -1 when loading had already ended, 1 when the screen outlived both
        // commands, 0 when one of them destroyed it. The test accepts -1, since a fast worker is
        // no error.
        if (IsWindowEnabled(screen)) return -1;  // the worker was done before: nothing to see
        // A message sent directly reaches a disabled window too, so it is the screen's own
        // handling that must ignore Back here, not the blocked input.
        SendMessageW(screen, WM_COMMAND, 1217, 0);
        SendMessageW(screen, WM_COMMAND, IDCANCEL, 0);
        return IsWindow(screen) ? 1 : 0;
    });
    EXPECT_NE(loading, 0);
    // Had Back closed the screen, this call would open a new one. The next check therefore uses
    // the first window handle, and the row count shows that the reading ran to its end.
    OpenHistory(menu);  // waits for the end
    EXPECT_TRUE(m_driver.Ui().Call([&] { return IsWindow(screen) != FALSE; })) << "Back did nothing while loading";
    EXPECT_EQ(m_driver.ListRows(screen, 1018).size(), 1u);
    m_driver.Click(screen, 1217);
    EXPECT_TRUE(m_driver.WaitForClosed(screen));
    m_driver.Click(menu, 1216);
    EXPECT_TRUE(CloseTool());
}

TEST_F(History, ThePartsReplacementDateByOrderABadTimeAndAFailure)
{
    ASSERT_NO_FATAL_FAILURE(Register(kOnePrinter));
    // The year has its high byte first, the opposite of an entry's code: 0x07E8 is 2024. With /d
    // mdy the screen must show 12/31/2024.
    const uint8_t cutter[7] = {0x07, 0xE8, 12, 31, 12, 0, 0};  // 31 December 2024, noon
    ASSERT_EQ(KvEmuSetCutter(Emu(0).c_str(), cutter), 0);
    ASSERT_NE(StartTool(L"/d mdy"), nullptr);
    const HWND menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    m_driver.Click(menu, 1007);
    HWND screen = m_driver.WaitForDialog(144);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(std::wstring(m_driver.GetText(screen, 1132)), L"12/31/2024");
    Screen(screen, L"parts_replacement_history");
    m_driver.Click(screen, 1254);
    EXPECT_TRUE(m_driver.WaitForClosed(screen));

    // 0x07A8 is 1960. The date is read anew at each opening, so the change takes effect with the
    // tool still running, and a year the library cannot represent shows as a dash rather than as
    // an error.
    const uint8_t before1970[7] = {0x07, 0xA8, 6, 1, 12, 0, 0};  // 1960: the library has no such time
    ASSERT_EQ(KvEmuSetCutter(Emu(0).c_str(), before1970), 0);
    m_driver.Click(menu, 1007);
    screen = m_driver.WaitForDialog(144);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(std::wstring(m_driver.GetText(screen, 1132)), L"-");
    m_driver.Click(screen, 1254);
    EXPECT_TRUE(m_driver.WaitForClosed(screen));

    KvEmuQueueFault(Emu(0).c_str(), KVEMU_FAULT_DISCONNECTED, 0, 0, 0, 0);
    m_driver.Click(menu, 1007);
    MessageBoxInfo box;
    for (int i = 0; i < 400 && !box; ++i) {
        KvPeClockAdvance(500);
        box = m_driver.WaitForMessageBox(20);
    }
    ASSERT_TRUE(box);
    EXPECT_EQ(box.caption, L"Parts Replacement History");
    EXPECT_EQ(std::wstring(box.text), L"Cannot communicate with the selected printer.");
    m_driver.AnswerMessageBox(box, IDOK);
    screen = m_driver.WaitForDialog(144, 500);
    if (screen) {
        EXPECT_TRUE(m_driver.WaitForClosed(screen));
    }
    KvEmuClearFaults(Emu(0).c_str());
    m_driver.Click(menu, 1216);
    EXPECT_TRUE(CloseTool());
}

TEST_F(History, TheErrorHistoryThroughMachineControlAndItsTags)
{
    ASSERT_NO_FATAL_FAILURE(Register(kOnePrinter));
    ASSERT_NO_FATAL_FAILURE(SetTables(Entry(1, 1, 20, 1, 1, 0, 0) + Entry(2, 2, 20, 1, 1, 0, 0), Entry(3, 1, 20, 1, 1, 0, 0)));
    IMachineCtrlIF* machine = nullptr;
    ASSERT_EQ(MC_CreateInstance(Queue(0).c_str(), &machine), 0);
    CMCVariant fatal;
    EXPECT_EQ(GetErrorHistoryFromMC(machine, 1, fatal), 0);
    EXPECT_EQ(fatal.GetTag(), static_cast<uint32_t>(MCTag_MC_ErrorHistoryFatal));
    ASSERT_EQ(fatal.GetElementCount(), 20) << "one page of the printer";
    // The first byte of the second entry, the low byte of code 2. The next check looks two bytes
    // into the third entry, at its sequence number: 0 there means that the page is filled up with
    // empty entries.
    EXPECT_EQ(fatal.GetData()[kErrorHistoryEntrySize], 2);
    EXPECT_EQ(fatal.GetData()[2 * kErrorHistoryEntrySize + 2], 0) << "the page's rest is empty";
    CMCVariant normal;
    EXPECT_EQ(GetErrorHistoryFromMC(machine, 0, normal), 0);
    EXPECT_EQ(normal.GetTag(), static_cast<uint32_t>(MCTag_MC_ErrorHistoryNormal));
    ASSERT_GE(normal.GetDataSize(), kErrorHistoryEntrySize);
    EXPECT_EQ(normal.GetData()[0], 3);
    // A null machine gives an error code instead of a crash.
    EXPECT_NE(GetErrorHistoryFromMC(nullptr, 1, fatal), 0);
    MC_DeleteInstance(machine);

    CZULErrorTblUtil table;
    ErrorHistoryRow row;
    // Filled beforehand, so that the empty id for the unknown code 7 proves that the conversion
    // clears the field and does not just leave it alone.
    row.ErrorID = L"stale";
    ConvertHistoryDataNormal(&table, 7, row);
    EXPECT_EQ(row.ErrorID, L"");
    ConvertHistoryDataNormal(&table, 59, row);
    EXPECT_EQ(row.ErrorID, L"W-21109");
    EXPECT_EQ(row.Details, L"The paper type cannot be recognised.");
}

}  // namespace
}  // namespace mainte
