// The printer-management screens that change the set of registered printers, as the operator uses
// them: register/delete removing a printer that cannot be reached (and its stored print-setting
// files), and replace refusing while a printer works or when no new printer is connected.
#include "station/maintenance/tests/mainte_fixture.h"

#include "common/PrinterDBAccessor.h"
#include "station/machinecontrol/requests/HIDInfo.h"
#include "station/sdk/AshgroveApi.h"
#include "station/sdk/QRMPrinterState.h"

#include <windows.h>
#include <shlobj.h>

#include <filesystem>
#include <fstream>
#include <iterator>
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
        m_queues.push_back(std::make_unique<kv470emu::EmuQueue>(kv470emu::EmuQueue::UniqueName(base),
                                                                kv470emu::EmuQueue::kDefaultLibrary, m_modelDriver));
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
    Register({{L"KV470 Manage A", "SNMG01", "KV10.05"}, {L"KV470 Manage B", "SNMG02", "KV10.05"}});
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
    Register({{L"KV470 Manage C", "SNMG03", "KV10.05"}});
    ASSERT_NE(StartTool(), nullptr);
    ASSERT_NE(OpenMenu(), nullptr);
    m_driver.Click(m_menu, 1024);
    const HWND screen = m_driver.WaitForDialog(169);
    ASSERT_NE(screen, nullptr);
    Screen(screen, L"replace_printer");
    EXPECT_EQ(std::wstring(Execute(screen, 1082).text), L"Cannot find a printer requiring replacement.");
    KvEmuSetState(Emu(0).c_str(), KVEMU_PRINTING);
    // Execute only once the tool's own status poll has seen the printer at work.
    ASSERT_TRUE(StepPollsUntil(0, [](void* handle) {
        int32_t state = -1;
        return QRM_GetPrinterStatus(handle, &state) == 0 && state == QRM_PRINTER_STATUS_PRINTING;
    }));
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
    Register({{L"KV470 Manage D", "SNMG04", "KV10.05"}});
    ConnectNewPrinter(L"KV470 New A");
    ConnectNewPrinter(L"KV470 New B");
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
    Register({{L"KV470 Manage E", "SNMG05", "KV10.05"},
              {L"KV470 Manage F", "SNMG06", "KV10.05"},
              {L"KV470 Manage G", "SNMG07", "KV10.05"}});
    ConnectNewPrinter(L"KV470 New C");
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

}  // namespace
}  // namespace mainte
