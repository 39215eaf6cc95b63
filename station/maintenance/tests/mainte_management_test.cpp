// The printer-management screens that change the set of registered printers, as the operator uses
// them: register/delete removing a printer that cannot be reached (and its stored print-setting
// files), replace refusing while a printer works or when no new printer is connected, and
// Wrenmoor.exe as a program of its own replacing a printer that is unplugged.
#include "station/maintenance/tests/mainte_fixture.h"

#include "common/PrinterDBAccessor.h"
#include "layers/printer/emu_memory.h"
#include "platform/clock.h"
#include "station/machinecontrol/requests/HIDInfo.h"
#include "station/sdk/AshgroveApi.h"
#include "station/sdk/QRMPrinterState.h"
#include "station/stationutil/ZULDriverExLinkUtil.h"
#include "station/stationutil/ZULPrinterRegistration.h"
#include "tests/windriver/ProgramWindows.h"

#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

namespace mainte {
namespace {

using afx::testing::MessageBoxInfo;

class Management : public MainteTool {
protected:
    HWND OpenMenu()
    {
        m_driver.Click(m_main, 1114);
        m_menu = m_driver.WaitForDialog(167);
        return m_menu;
    }
    // Execute, then the worker's result box (answered).
    MessageBoxInfo Execute(HWND screen, int button)
    {
        m_driver.Click(screen, button);
        MessageBoxInfo box;
        for (int i = 0; i < 600 && !box; ++i) {
            KvPeClockAdvance(500);
            box = m_driver.WaitForMessageBox(20);
        }
        if (box) m_driver.AnswerMessageBox(box, IDOK);
        return box;
    }
    // A printer of the model's own driver, connected but registered nowhere: the replacement's
    // new printer. The module list names a driver of this process's own, so that no queue of
    // another program in the prefix counts as new.
    void ConnectNewPrinter(const std::wstring& base)
    {
        if (m_modelDriver.empty()) {
            m_modelDriver = L"KV470 Printer " + std::to_wstring(GetCurrentProcessId());
            wchar_t programs[MAX_PATH] = {};
            SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILESX86, nullptr, 0, programs);
            const std::filesystem::path list = std::filesystem::path(programs) / L"Quintara" / L"KV470" / L"ZULModules.xml";
            std::ifstream in(list, std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(in)), {});
            in.close();
            const std::string from = "<driver_name>KV470 Printer</driver_name>";
            const size_t at = text.find(from);
            ASSERT_NE(at, std::string::npos);
            text.replace(at, from.size(), "<driver_name>" + std::string(m_modelDriver.begin(), m_modelDriver.end()) + "</driver_name>");
            Install(list, text);
            // The print-mode definition file gives a found printer's longest paper.
            std::ifstream printMode(std::string(KV_MAINTE_FIXTURES_NATIVE) + "/PrintMode.xml", std::ios::binary);
            const std::string modes((std::istreambuf_iterator<char>(printMode)), {});
            ASSERT_FALSE(modes.empty());
            wchar_t data[MAX_PATH] = {};
            SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, data);
            Install(std::filesystem::path(data) / L"Quintara" / L"KV470" / L"PrintMode.xml", modes);
        }
        const std::wstring name = kv470emu::EmuQueue::UniqueName(base);
        // With the KV470 driver (and its settings module, which names the papers) under the
        // model's driver name, which the emulator's queue then takes over.
        if (m_kv470Driver) {
            m_driverQueues.push_back(std::make_unique<sdktest::Kv470DriverQueue>(true, m_modelDriver, name));
            ASSERT_TRUE(m_driverQueues.back()->Ok()) << m_driverQueues.back()->Error();
        }
        m_queues.push_back(std::make_unique<kv470emu::EmuQueue>(name, kv470emu::EmuQueue::kDefaultLibrary, m_modelDriver));
        ASSERT_TRUE(m_queues.back()->Ok());
        const size_t at = m_queues.size() - 1;
        const std::string emu = Emu(at);
        const std::string usb = "KV4700000" + std::to_string(at) + "SERIAL0" + std::to_string(at);
        KvEmuReset(emu.c_str());
        KvEmuResetMemory(emu.c_str());
        KvEmuSetIdentity(emu.c_str(), ("KV4700000" + std::to_string(at)).c_str(), usb.c_str());
        const CHIDInfo model;
        ASSERT_EQ(KvPePlugPrinter(Queue(at).c_str(), static_cast<WORD>(model.GetVendorId()),
                                  static_cast<WORD>(model.GetProductId()), std::wstring(usb.begin(), usb.end()).c_str()),
                  KVPE_OK);
    }
    std::vector<std::wstring> RegisteredSerials()
    {
        std::vector<ZULPrinterInfo> list;
        std::vector<std::wstring> serials;
        if (CPrinterDBAccessor::GetInstance()->GetPrinterList(list))
            for (const ZULPrinterInfo& info : list) serials.emplace_back(info.wstrSerialNo);
        return serials;
    }
    HWND m_menu = nullptr;
    std::wstring m_modelDriver;
};

TEST_F(Management, RegisterDeleteRemovesAnUnreachablePrinterAndItsSettingFiles)
{
    ASSERT_NO_FATAL_FAILURE(Register({{L"KV470 Manage A", "SNMG01", "KV10.05"}, {L"KV470 Manage B", "SNMG02", "KV10.05"}}));
    wchar_t data[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, data);
    const std::filesystem::path settings = std::filesystem::path(data) / L"Quintara" / L"KV470" / L"printsettings";
    std::filesystem::create_directories(settings);
    const std::filesystem::path gone = settings / L"GrayAdjust_SNMG02_1.dat";
    const std::filesystem::path kept = settings / L"GrayAdjust_SNMG01_1.dat";
    Install(gone, "gray");
    Install(kept, "gray");
    ASSERT_NE(StartTool(), nullptr);
    ASSERT_NE(OpenMenu(), nullptr);
    Screen(m_menu, L"printer_management_menu");
    // The second printer is switched off.
    KvEmuQueueFault(Emu(1).c_str(), KVEMU_FAULT_DISCONNECTED, 0, 0, 0, 0);
    m_driver.Click(m_menu, 1133);
    HWND screen = m_driver.WaitForDialog(168);
    ASSERT_NE(screen, nullptr);
    Screen(screen, L"register_delete_printer");
    const MessageBoxInfo done = Execute(screen, 1253);
    ASSERT_TRUE(done);
    EXPECT_EQ(done.caption, L"Register/Delete Printer");
    EXPECT_EQ(std::wstring(done.text),
              L"Registering/deleting the printer is complete. 0 registered, 1 deleted.\n\nYou need to restart your computer.");
    EXPECT_FALSE(std::filesystem::exists(gone)) << "the deleted printer's files go";
    EXPECT_TRUE(std::filesystem::exists(kept));
    m_driver.Click(screen, 1219);
    EXPECT_TRUE(m_driver.WaitForClosed(screen));
    KvEmuClearFaults(Emu(1).c_str());

    // Entered again after the change: nothing to do, and still the restart sentence.
    m_driver.Click(m_menu, 1133);
    screen = m_driver.WaitForDialog(168);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(std::wstring(Execute(screen, 1253).text),
              L"Registering/deleting the printer is complete. 0 registered, 0 deleted.\n\nYou need to restart your computer.");
    m_driver.Click(screen, 1219);
    EXPECT_TRUE(m_driver.WaitForClosed(screen));
    // Leaving after the change: the restart question.
    WriteFlags(0, 0);
    m_driver.Click(m_menu, 1219);
    MessageBoxInfo restart;
    for (int i = 0; i < 100 && !restart; ++i) {
        KvPeClockAdvance(500);
        restart = m_driver.WaitForMessageBox(50);
    }
    ASSERT_TRUE(restart);
    EXPECT_EQ(std::wstring(restart.text), L"You need to restart the computer. Do you want to restart the computer?");
    m_driver.AnswerMessageBox(restart, IDNO);
    EXPECT_TRUE(m_driver.WaitForClosed(m_menu));
    EXPECT_TRUE(CloseTool());
}

TEST_F(Management, ReplaceRefusesWhileAPrinterWorksAndWithoutANewPrinter)
{
    ASSERT_NO_FATAL_FAILURE(Register({{L"KV470 Manage C", "SNMG03", "KV10.05"}}));
    ASSERT_NE(StartTool(), nullptr);
    ASSERT_NE(OpenMenu(), nullptr);
    m_driver.Click(m_menu, 1024);
    const HWND screen = m_driver.WaitForDialog(169);
    ASSERT_NE(screen, nullptr);
    Screen(screen, L"replace_printer");
    EXPECT_EQ(std::wstring(Execute(screen, 1082).text), L"Cannot find a printer requiring replacement.");
    KvEmuSetState(Emu(0).c_str(), KVEMU_PRINTING);
    // Execute only once the tool's own status poll has seen the printer at work.
    int32_t state = -1;
    int read = -1;
    ASSERT_TRUE(StepPollsUntil(0, [&](void* handle) {
        read = QRM_GetPrinterStatus(handle, &state);
        return read == 0 && state == QRM_PRINTER_STATUS_PRINTING;
    })) << "the SDK's state " << state << " (read " << read << ")";
    const MessageBoxInfo busy = Execute(screen, 1082);
    EXPECT_EQ(busy.caption, L"Replace Printer");
    EXPECT_EQ(std::wstring(busy.text), L"The printer is operating. Please wait for a while, and then try again.");
    KvEmuSetState(Emu(0).c_str(), KVEMU_IDLE);
    m_driver.Click(screen, 1221);
    EXPECT_TRUE(m_driver.WaitForClosed(screen));
    m_driver.Click(m_menu, 1219);
    EXPECT_TRUE(m_driver.WaitForClosed(m_menu)) << "nothing changed: no question";
    EXPECT_TRUE(CloseTool());
}

TEST_F(Management, ReplaceRefusesTwoNewPrintersAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(Register({{L"KV470 Manage D", "SNMG04", "KV10.05"}}));
    ASSERT_NO_FATAL_FAILURE(ConnectNewPrinter(L"KV470 New A"));
    ASSERT_NO_FATAL_FAILURE(ConnectNewPrinter(L"KV470 New B"));
    ASSERT_NE(StartTool(), nullptr);
    ASSERT_NE(OpenMenu(), nullptr);
    m_driver.Click(m_menu, 1024);
    const HWND screen = m_driver.WaitForDialog(169);
    ASSERT_NE(screen, nullptr);
    const MessageBoxInfo box = Execute(screen, 1082);
    EXPECT_EQ(box.caption, L"Replace Printer");
    EXPECT_EQ(std::wstring(box.text), L"Multiple printers that need to be replaced have been detected. Set the number of "
                                      L"printers to be replaced to one, and then try again.");
    EXPECT_EQ(RegisteredSerials(), std::vector<std::wstring>{L"SNMG04"});
    m_driver.Click(screen, 1221);
    EXPECT_TRUE(m_driver.WaitForClosed(screen));
    m_driver.Click(m_menu, 1219);
    EXPECT_TRUE(m_driver.WaitForClosed(m_menu)) << "nothing changed: no question";
    EXPECT_TRUE(CloseTool());
}

TEST_F(Management, ReplaceOffersEveryUnreachablePrinterAndAChooserClosedWithoutARowChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(Register({{L"KV470 Manage E", "SNMG05", "KV10.05"},
                                      {L"KV470 Manage F", "SNMG06", "KV10.05"},
                                      {L"KV470 Manage G", "SNMG07", "KV10.05"}}));
    ASSERT_NO_FATAL_FAILURE(ConnectNewPrinter(L"KV470 New C"));
    ASSERT_NE(StartTool(), nullptr);
    ASSERT_NE(OpenMenu(), nullptr);
    // The three registered printers are switched off: each is a candidate.
    for (size_t i = 0; i < 3; ++i) KvEmuQueueFault(Emu(i).c_str(), KVEMU_FAULT_DISCONNECTED, 0, 0, 0, 0);
    m_driver.Click(m_menu, 1024);
    const HWND screen = m_driver.WaitForDialog(169);
    ASSERT_NE(screen, nullptr);
    m_driver.Click(screen, 1082);
    std::wstring instead;
    const HWND chooser = StepUntilDialog(176, {m_main, m_menu, screen}, instead);
    ASSERT_NE(chooser, nullptr) << "no chooser; the tool showed " << instead;
    Screen(chooser, L"replace_printer_chooser");
    const auto rows = m_driver.ListRows(chooser, 1017);
    ASSERT_EQ(rows.size(), 3u);
    std::vector<std::wstring> serials;
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 3u);
        serials.emplace_back(static_cast<LPCWSTR>(row[2]));
    }
    EXPECT_EQ(serials, (std::vector<std::wstring>{L"SNMG05", L"SNMG06", L"SNMG07"}));
    // Closed with Escape: no row is taken.
    m_driver.Send(chooser, WM_COMMAND, IDCANCEL);
    EXPECT_TRUE(m_driver.WaitForClosed(chooser));
    MessageBoxInfo box;
    for (int i = 0; i < 600 && !box; ++i) {
        KvPeClockAdvance(500);
        box = m_driver.WaitForMessageBox(20);
    }
    ASSERT_TRUE(box);
    EXPECT_EQ(std::wstring(box.text), L"Printer replacement failed.");
    m_driver.AnswerMessageBox(box, IDOK);
    EXPECT_EQ(RegisteredSerials(), (std::vector<std::wstring>{L"SNMG05", L"SNMG06", L"SNMG07"}));
    for (size_t i = 0; i < 3; ++i) KvEmuClearFaults(Emu(i).c_str());
    m_driver.Click(screen, 1221);
    EXPECT_TRUE(m_driver.WaitForClosed(screen));
    m_driver.Click(m_menu, 1219);
    EXPECT_TRUE(m_driver.WaitForClosed(m_menu)) << "nothing changed: no question";
    EXPECT_TRUE(CloseTool());
}

// ---- Wrenmoor.exe as the operator runs it ----

// The tool as a program of its own, on the emulated platform of a control folder of this test's
// own (its USB list and spooler: no other test's printers are seen) and its free clock. Its
// windows are found among the program's, read, pictured and clicked as the operator does. Two
// registered printers, the second unplugged (its record with paper, buzzer and energy-saving
// settings of its own), and a new printer connected.
class ManagementProgram : public Management {
protected:
    // Every queue has the KV470 driver: the replacement's chooser names each printer's paper
    // through the new printer's settings module.
    ManagementProgram() { m_kv470Driver = true; }
    void SetUp() override
    {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        m_control = std::wstring(temp) + L"wrenmoor_program_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                    std::wstring(test->name(), test->name() + strlen(test->name()));
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(m_control), ignored);
        std::filesystem::create_directories(std::filesystem::path(m_control));
        // From here on this process's emulated platform is the folder's, which the program shares.
        ASSERT_TRUE(SetEnvironmentVariableW(L"KVPLATFORMEMU_DIR", m_control.c_str()));
        Management::SetUp();
        if (HasFatalFailure()) return;
        // The program's own flags: no restart, no language check.
        wchar_t self[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        m_program = std::filesystem::path(self).parent_path() / L"Wrenmoor.exe";
        Install(std::filesystem::path(m_program).replace_extension(L".ini"), "[flags]\r\nlocalizecheck=0\r\nreboot=0\r\n");
    }
    void TearDown() override
    {
        m_run.reset();  // a run that a failed check left open ends here
        for (const std::wstring& ex : QueuesOf(m_exDriver)) {
            HANDLE printer = nullptr;
            PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
            if (!OpenPrinterW(const_cast<LPWSTR>(ex.c_str()), &printer, &all)) continue;
            DeletePrinter(printer);
            ClosePrinter(printer);
        }
        Management::TearDown();
        SetEnvironmentVariableW(L"KVPLATFORMEMU_DIR", nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(m_control), ignored);
    }
    // The printers: two registered (and any more given) with link ids of their queues' own, the
    // second (serial `missing`) with its paper, buzzer and energy saving; all but the first
    // unplugged; a new one connected, its firmware current.
    void Printers(const std::string& kept, const std::string& missing, const std::vector<std::string>& moreMissing = {})
    {
        // Named so that the tool's sorted printer list shows the printer that stays first.
        std::vector<PrinterSetup> setups{{L"KV470 Alpha", kept, "KV10.05"}, {L"KV470 Beta", missing, "KV10.05"}};
        for (const std::string& serial : moreMissing)
            setups.push_back({L"KV470 Gamma " + std::wstring(serial.begin(), serial.end()), serial, "KV10.05"});
        m_kept = std::wstring(kept.begin(), kept.end());
        ASSERT_NO_FATAL_FAILURE(InstallPaperInformation());
        ASSERT_NO_FATAL_FAILURE(Register(setups));
        m_registered = setups.size();
        for (size_t i = 0; i < m_registered; ++i) {
            const std::wstring link = L"{6A1C0E2B-5D4F-4B8A-9C3E-00000000000" + std::to_wstring(i) + L"}";
            ASSERT_TRUE(ZULSetLinkID(Queue(i).c_str(), link.c_str()));
        }
        // The missing printer's paper (the SDK's media 701), remaining paper, buzzer and energy saving.
        CPrinterDBAccessor* db = CPrinterDBAccessor::GetInstance();
        ASSERT_TRUE(db->SetPaperType(1, 701) && db->SetPaperRemain(1, 5000) && db->SetBuzzer(1, 1) && db->SetPowerSave(1, 5));
        for (size_t i = 2; i < m_registered; ++i) ASSERT_TRUE(db->SetPaperType(static_cast<int>(i), 702));
        ASSERT_NO_FATAL_FAILURE(ConnectNewPrinter(L"KV470 New P"));
        m_newQueue = Queue(m_registered);
        KvEmuSetFirmwareVersion(Emu(m_registered).c_str(), "KV10.05");  // current: no update on leaving
        // What registration made: the new printer's queue with an EX partner on a port of its own.
        m_exDriver = L"KV470 Printer EX " + std::to_wstring(GetCurrentProcessId());
        wchar_t programs[MAX_PATH] = {};
        SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILESX86, nullptr, 0, programs);
        const std::filesystem::path list = std::filesystem::path(programs) / L"Quintara" / L"KV470" / L"ZULModules.xml";
        std::ifstream in(list, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        in.close();
        const size_t at = text.find("</driver_name>");
        ASSERT_NE(at, std::string::npos);
        text.insert(at + 14, "<driver_name_ex>" + std::string(m_exDriver.begin(), m_exDriver.end()) + "</driver_name_ex>");
        Install(list, text);
        {
            kv470emu::EmuQueue exDriver(m_exDriver + L" driver", kv470emu::EmuQueue::kDefaultLibrary, m_exDriver);
            ASSERT_TRUE(exDriver.Ok());
            kv::platform::ManualClock clock;
            kv::platform::ScopedClock scoped(clock);
            int count = 0;
            ASSERT_EQ(AddPrinterEx(count), 0);
            ASSERT_EQ(count, 1);
        }
        for (size_t i = 1; i < m_registered; ++i) ASSERT_EQ(KvPeUnplug(Queue(i).c_str()), KVPE_OK);
    }
    // Starts the program and goes to the replace screen: main dialog, Printer Management,
    // Replace Printer.
    HWND OpenReplaceScreen()
    {
        m_run = std::make_unique<afx::testing::ProgramRun>(L"\"" + m_program.wstring() + L"\"");
        if (!m_run->Ok()) {
            ADD_FAILURE() << "Wrenmoor.exe did not start: " << GetLastError();
            return nullptr;
        }
        m_mainWindow = m_run->WaitForDialog(1114);
        if (m_mainWindow == nullptr) {
            ADD_FAILURE() << "no main dialog; exit code " << m_run->WaitForExit(0);
            return nullptr;
        }
        // Pictured once the tool shows the printer it selected.
        for (int i = 0; i < 500 && afx::testing::ControlText(m_mainWindow, 1120) != m_kept; ++i) Sleep(20);
        EXPECT_EQ(afx::testing::ControlText(m_mainWindow, 1120), m_kept) << "the printer that stays is selected";
        EXPECT_TRUE(afx::testing::CaptureWindow(m_mainWindow, ScreensFolder() + L"program_main.png"));
        afx::testing::ClickButton(m_mainWindow, 1114);
        m_menuWindow = m_run->WaitForDialog(1024);
        if (m_menuWindow == nullptr) {
            ADD_FAILURE() << "no printer-management menu";
            return nullptr;
        }
        afx::testing::ClickButton(m_menuWindow, 1024);
        HWND screen = m_run->WaitForDialog(1082);
        if (screen == nullptr) {
            ADD_FAILURE() << "no replace screen";
            return nullptr;
        }
        EXPECT_EQ(afx::testing::WindowCaption(screen), L"Replace Printer [M9300]");
        return screen;
    }
    // Leaves the replace screen and the menu (answering the restart question No) and closes the
    // tool; the restart question's text, or empty when none came.
    std::wstring LeaveAndClose(HWND screen)
    {
        afx::testing::ClickButton(screen, 1221);
        EXPECT_TRUE(afx::testing::WaitForClosed(screen));
        afx::testing::ClickButton(m_menuWindow, 1219);
        // The restart question, or the menu's end without one.
        std::wstring question;
        const HWND menu = m_menuWindow;
        const HWND restart = m_run->WaitForWindow([menu](HWND window) {
            return !IsWindow(menu) || !IsWindowVisible(menu) ||
                   (GetDlgItem(window, 0xFFFF) != nullptr && afx::testing::WindowCaption(window) == L"Printer Management");
        });
        if (restart != nullptr && IsWindow(menu) && IsWindowVisible(menu)) {
            question = afx::testing::MessageBoxText(restart);
            afx::testing::ClickButton(restart, IDNO);
        }
        EXPECT_TRUE(afx::testing::WaitForClosed(m_menuWindow));
        afx::testing::ClickButton(m_mainWindow, 1205);
        EXPECT_NE(m_run->WaitForExit(), 0x7FFFFFFF) << "the tool still runs";
        m_run.reset();
        return question;
    }
    // A cell of the replacement chooser's printer list as the program shows it (the list lives in
    // the program's process: the text is asked into a buffer there).
    std::wstring ChooserCell(HWND chooser, int row, int column) const
    {
        const HWND list = GetDlgItem(chooser, 1017);
        kv::platform::UniqueHandle process(
            OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, m_run->Pid()));
        if (!list || !process) return L"(no list)";
        constexpr size_t kChars = 260;
        void* remote = VirtualAllocEx(process.get(), nullptr, sizeof(LVITEMW) + kChars * sizeof(wchar_t), MEM_COMMIT,
                                      PAGE_READWRITE);
        if (!remote) return L"(no buffer)";
        LVITEMW item{};
        item.iSubItem = column;
        item.cchTextMax = static_cast<int>(kChars);
        item.pszText = reinterpret_cast<LPWSTR>(static_cast<BYTE*>(remote) + sizeof(LVITEMW));
        std::wstring text = L"(not read)";
        if (WriteProcessMemory(process.get(), remote, &item, sizeof(item), nullptr)) {
            DWORD_PTR chars = 0;
            wchar_t buffer[kChars] = {};
            if (SendMessageTimeoutW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(remote),
                                    SMTO_ABORTIFHUNG, 10000, &chars) &&
                ReadProcessMemory(process.get(), item.pszText, buffer, sizeof(buffer) - sizeof(wchar_t), nullptr))
                text = buffer;
        }
        VirtualFreeEx(process.get(), remote, 0, MEM_RELEASE);
        return text;
    }
    // The registered records by queue name: serial number.
    std::map<std::wstring, std::wstring> Records()
    {
        std::map<std::wstring, std::wstring> records;
        std::vector<ZULPrinterInfo> list;
        if (CPrinterDBAccessor::GetInstance()->GetPrinterList(list))
            for (const ZULPrinterInfo& info : list) records[info.wstrQueueName] = info.wstrSerialNo;
        return records;
    }
    // The queue is there (a deleted one whose deletion is pending answers 1801).
    static bool QueueExists(const std::wstring& name)
    {
        HANDLE printer = nullptr;
        if (!OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &printer, nullptr)) return false;
        ClosePrinter(printer);
        return true;
    }
    // The local queues of a driver.
    static std::vector<std::wstring> QueuesOf(const std::wstring& driver)
    {
        std::vector<std::wstring> names;
        if (driver.empty()) return names;
        DWORD needed = 0, count = 0;
        EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
        std::vector<BYTE> buffer(needed + 1);
        if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &count)) return names;
        const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
        for (DWORD i = 0; i < count; ++i)
            if (info[i].pDriverName && driver == info[i].pDriverName) names.emplace_back(info[i].pPrinterName);
        return names;
    }
    // The EX queues that carry the link id.
    int Partners(const std::wstring& linkId)
    {
        int n = 0;
        for (const std::wstring& ex : QueuesOf(m_exDriver)) {
            wchar_t link[kZULQueueTextChars] = {};
            n += ZULGetLinkID(ex.c_str(), link) && linkId == link;
        }
        return n;
    }
    std::wstring LinkId(size_t i)
    {
        wchar_t link[kZULQueueTextChars] = {};
        return ZULGetLinkID(Queue(i).c_str(), link) ? std::wstring(link) : std::wstring(L"(none)");
    }

    std::wstring m_control;
    std::filesystem::path m_program;
    std::unique_ptr<afx::testing::ProgramRun> m_run;
    HWND m_mainWindow = nullptr, m_menuWindow = nullptr;
    size_t m_registered = 0;
    std::wstring m_newQueue, m_exDriver, m_kept;
};

// The unplugged printer's place goes to the new printer: its queue bears the old name and link
// id, the database holds the new printer there, and the old printer's paper, buzzer and energy
// saving reached it; the printer that stayed is untouched.
TEST_F(ManagementProgram, ReplaceGivesAnUnpluggedPrintersPlaceAndSettingsToTheNewPrinter)
{
    ASSERT_NO_FATAL_FAILURE(Printers("SNMP01", "SNMP02"));
    const std::wstring keptLink = LinkId(0), goneLink = LinkId(1);
    HWND screen = OpenReplaceScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(afx::testing::CaptureWindow(screen, ScreensFolder() + L"program_replace_printer.png"));
    afx::testing::ClickButton(screen, 1082);
    HWND done = m_run->WaitForMessageBox(L"Replace Printer");
    ASSERT_NE(done, nullptr) << "no result";
    EXPECT_EQ(afx::testing::MessageBoxText(done), L"Printer replacement is complete.");
    EXPECT_TRUE(afx::testing::CaptureWindow(done, ScreensFolder() + L"program_replace_done.png"));
    afx::testing::ClickButton(done, IDOK);
    EXPECT_TRUE(afx::testing::WaitForClosed(done));
    EXPECT_EQ(LeaveAndClose(screen), L"You need to restart the computer. Do you want to restart the computer?");

    const auto records = Records();
    EXPECT_EQ(records.size(), 2u);
    EXPECT_EQ(records.count(Queue(0)) ? records.at(Queue(0)) : L"(none)", L"SNMP01");
    EXPECT_EQ(records.count(Queue(1)) ? records.at(Queue(1)) : L"(none)", L"KV47000002") << "the new printer in the old place";
    EXPECT_TRUE(QueueExists(Queue(1)));
    EXPECT_FALSE(QueueExists(m_newQueue)) << "the new printer's own queue took the old name";
    EXPECT_EQ(LinkId(1), goneLink);
    EXPECT_EQ(Partners(goneLink), 1) << "one EX queue goes with the old place";
    EXPECT_EQ(LinkId(0), keptLink);
    kv470emu::MachineMemory told{};
    kv470emu::WithMemory(Emu(1).c_str(), [&](kv470emu::MachineMemory& m) { told = m; });
    EXPECT_EQ(told.exchangeType, 1) << "the driver's media 701 is the printer's 1";
    EXPECT_EQ(told.exchangeRemain, 5000) << "within the paper's longest, 6500";
    EXPECT_EQ(told.buzzer, 0) << "the record's buzzer 1 (on) is the printer's 0";
    EXPECT_EQ(told.sleepTime, 12) << "energy saving 5";
}

// Two printers unplugged: the operator is asked which one the new printer replaces, and while the
// chooser is open the new printer is unplugged as well. The replacement then fails and says so;
// no record, queue or link id has changed, and leaving the menu asks for no restart.
TEST_F(ManagementProgram, ReplaceWithTheNewPrinterUnpluggedMidwayChangesNothingAndSaysSo)
{
    ASSERT_NO_FATAL_FAILURE(Printers("SNMP03", "SNMP04", {"SNMP05"}));
    const auto before = Records();
    const std::wstring links[] = {LinkId(0), LinkId(1), LinkId(2)};
    HWND screen = OpenReplaceScreen();
    ASSERT_NE(screen, nullptr);
    afx::testing::ClickButton(screen, 1082);
    HWND chooser = m_run->WaitForDialog(1222);
    ASSERT_NE(chooser, nullptr) << "no chooser";
    EXPECT_EQ(afx::testing::WindowCaption(chooser), L"Select Printer for Replacement [M9310]");
    EXPECT_EQ(SendMessageW(GetDlgItem(chooser, 1017), LVM_GETITEMCOUNT, 0, 0), 2) << "both unplugged printers offered";
    // Each row names its printer's paper as the new printer's driver names it, and its serial.
    const std::wstring rows[][2] = {{L"Premium Semigloss Photo Paper", L"SNMP04"}, {L"Fine Art Matte Paper", L"SNMP05"}};
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(ChooserCell(chooser, row, 1), rows[row][0]) << "row " << row;
        EXPECT_EQ(ChooserCell(chooser, row, 2), rows[row][1]) << "row " << row;
    }
    EXPECT_TRUE(afx::testing::CaptureWindow(chooser, ScreensFolder() + L"program_replace_chooser.png"));
    ASSERT_EQ(KvPeUnplug(m_newQueue.c_str()), KVPE_OK);
    afx::testing::ClickButton(chooser, 1222);  // the first row, chosen at the start
    HWND failed = m_run->WaitForMessageBox(L"Replace Printer");
    ASSERT_NE(failed, nullptr) << "no result";
    EXPECT_EQ(afx::testing::MessageBoxText(failed), L"Printer replacement failed.");
    EXPECT_TRUE(afx::testing::CaptureWindow(failed, ScreensFolder() + L"program_replace_failed.png"));
    afx::testing::ClickButton(failed, IDOK);
    EXPECT_TRUE(afx::testing::WaitForClosed(failed));
    EXPECT_EQ(LeaveAndClose(screen), L"") << "nothing changed: no restart question";

    EXPECT_EQ(Records(), before);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(LinkId(i), links[i]) << i;
    EXPECT_TRUE(QueueExists(m_newQueue)) << "the new printer's queue keeps its name";
}

}  // namespace
}  // namespace mainte
