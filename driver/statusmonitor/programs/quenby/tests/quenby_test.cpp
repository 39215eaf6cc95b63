// Quenby.exe (Quenby32.exe) run as a process, as the Run entry starts it at logon: one tray per
// printer (a second start hands over, "/R" closes the running one), the switch-off that removes
// its start-up entries, a printer whose status monitor is off, and its notification icon as the
// emulated shell keeps it for every process of the test's control folder.
#include "driver/statusmonitor/interface/tests/tellvane_printer.h"
#include "driver/statusmonitor/programs/common/tests/stm_journal_test.h"
#include "driver/statusmonitor/programs/common/kit/stm_program_test.h"
#include "driver/statusmonitor/programs/quenby/TrayFrame.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "layers/driverinstall/module_names.h"
#include "layers/printer/emu_queue.h"

#include "platform/handles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kv::layers::modules::kQuenby;
const wchar_t kRunKey[] = L"software\\Microsoft\\Windows\\CurrentVersion\\Run";

class Quenby : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        printer = new stmtest::TellvanePrinter(L"PgQb", "KV470", "[Language]\r\nENG=9,1\r\n[ENG]\r\nResDll=KV470STMUI.dll\r\n");
        control = stmtest::MakeControlFolder(L"quenby");
    }
    static void TearDownTestSuite() {
        stmtest::DeleteTargetKeysOf(printer->Name());
        delete printer;
        printer = nullptr;
    }
    void SetUp() override {
        wchar_t path[260] = {};
        if (GetTargetPrnKey(printer->Name(), false, path, 260) != 0) {
            ASSERT_EQ(AddTargetPrnKey(printer->Name(), false, path, 260), 0);
        }
        target = path;
        SetStmSetting(0);
    }
    static void SetEnable(DWORD value) { SetTargetValue(L"TrayIconEnable", value); }
    static void SetTargetValue(const wchar_t* name, DWORD value) {
        HKEY raw = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, target.c_str(), 0, KEY_ALL_ACCESS, &raw), ERROR_SUCCESS);
        RegSetValueExW(raw, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
        RegCloseKey(raw);
    }
    // The icon of the tray window once the tray has added it (bounded wait); false when none.
    static bool IconOf(HWND window, KvPeNotifyIcon& icon) {
        for (int turn = 0; turn < 800; ++turn) {
            if (KvPeFindNotifyIcon(window, 0, &icon) == KVPE_OK) return true;
            Sleep(25);
        }
        return false;
    }
    // The calls of the process with that message.
    static std::vector<KvPeNotifyIconCall> CallsOf(DWORD pid, DWORD message) {
        std::vector<KvPeNotifyIconCall> out;
        for (const KvPeNotifyIconCall& call : stmtest::NotifyIconCallsOf(pid))
            if (call.message == message) out.push_back(call);
        return out;
    }
    static DWORD Enable() {
        HKEY raw = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, target.c_str(), 0, KEY_READ, &raw) != ERROR_SUCCESS) return 99;
        DWORD value = 77, size = sizeof value;
        RegQueryValueExW(raw, L"TrayIconEnable", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
        RegCloseKey(raw);
        return value;
    }
    static void SetStmSetting(DWORD value) {
        HANDLE h = nullptr;
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(printer->Name()), &h, &defaults));
        SetPrinterDataW(h, const_cast<LPWSTR>(L"STMSetting"), REG_DWORD, reinterpret_cast<BYTE*>(&value), sizeof value);
        ClosePrinter(h);
    }
    // The Run values of the printer: printer-named and target-key-named.
    static std::wstring EntryName() { return target.substr(std::wstring(L"Software\\Norda\\Ulvex\\STMData\\").size()); }
    static void WriteRunValues() {
        HKEY run = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &run, nullptr), ERROR_SUCCESS);
        const std::wstring text = L"\"C:\\x\\Quenby.exe\" /FU \"C:\\x\\KVS1.tmp\"";
        for (const std::wstring& name : {std::wstring(printer->Name()), EntryName()})
            RegSetValueExW(run, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                           static_cast<DWORD>((text.size() + 1) * 2));
        RegCloseKey(run);
    }
    static bool RunValue(const std::wstring& name) {
        HKEY run = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_READ, &run) != ERROR_SUCCESS) return false;
        DWORD size = 0;
        const bool found = RegQueryValueExW(run, name.c_str(), nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS;
        RegCloseKey(run);
        return found;
    }
    static kv::platform::UniqueHandle Start(const std::wstring& options, DWORD* pid = nullptr) {
        std::wstring line = L"\"" + stmtest::ProgramFolder() + kQuenby + L"\" /P \"" + printer->Name() + L"\" " + options;
        return stmtest::StartOnFreeClock(line, control, pid);
    }
    static bool Ended(const kv::platform::UniqueHandle& process) {
        return WaitForSingleObject(process.get(), 60000) == WAIT_OBJECT_0;  // the program's own end
    }
    static HWND TrayWindowOf(DWORD pid) {
        for (int turn = 0; turn < 1200; ++turn) {  // until its start-up is done
            HWND found = nullptr;
            while ((found = FindWindowExW(nullptr, found, L"TrayIconWClass", L"Ulvex TrayIcon")) != nullptr) {
                DWORD owner = 0;
                GetWindowThreadProcessId(found, &owner);
                if (owner == pid) return found;
            }
            Sleep(25);
        }
        return nullptr;
    }
    static stmtest::TellvanePrinter* printer;
    static std::wstring control, target;
};
stmtest::TellvanePrinter* Quenby::printer = nullptr;
std::wstring Quenby::control, Quenby::target;

TEST_F(Quenby, SwitchedOffItRemovesItsStartUpEntriesAndEnds) {
    SetEnable(0);
    WriteRunValues();
    stmtest::SharedControlFolder shared(control);
    ASSERT_EQ(KvPeClearNotifyIcons(), KVPE_OK);
    DWORD pid = 0;
    const auto process = Start(L"", &pid);
    ASSERT_TRUE(process);
    ASSERT_TRUE(Ended(process));
    EXPECT_TRUE(stmtest::NotifyIconCallsOf(pid).empty()) << "no icon";
    EXPECT_FALSE(RunValue(printer->Name())) << "the printer-named entry goes";
    EXPECT_FALSE(RunValue(EntryName())) << "the target-named entry goes";
    EXPECT_EQ(Enable(), 0u);
}

TEST_F(Quenby, WithTheStatusMonitorOffNoTrayStartsAndTheEntriesStay) {
    SetEnable(1);
    SetStmSetting(1);
    WriteRunValues();
    stmtest::SharedControlFolder shared(control);
    ASSERT_EQ(KvPeClearNotifyIcons(), KVPE_OK);
    DWORD pid = 0;
    const auto process = Start(L"", &pid);
    ASSERT_TRUE(Ended(process));
    EXPECT_TRUE(stmtest::NotifyIconCallsOf(pid).empty()) << "no icon";
    SetStmSetting(0);
    EXPECT_TRUE(RunValue(printer->Name()));
    EXPECT_TRUE(RunValue(EntryName()));
    EXPECT_EQ(Enable(), 1u);
}

TEST_F(Quenby, OneTrayPerPrinterASecondStartHandsOverAndRemoveClosesIt) {
    SetEnable(1);
    stmtest::SharedControlFolder shared(control);
    ASSERT_EQ(KvPeClearNotifyIcons(), KVPE_OK);
    DWORD pid = 0;
    const auto first = Start(L"", &pid);
    ASSERT_TRUE(first);
    const HWND window = TrayWindowOf(pid);
    ASSERT_NE(window, nullptr) << "the tray runs";
    KvPeNotifyIcon icon{};
    ASSERT_TRUE(IconOf(window, icon));
    DWORD secondPid = 0;
    const auto second = Start(L"", &secondPid);
    ASSERT_TRUE(Ended(second)) << "a second tray for the printer ends";
    EXPECT_TRUE(stmtest::NotifyIconCallsOf(secondPid).empty()) << "the second tray shows no icon of its own";
    EXPECT_EQ(KvPeNotifyIconCount(), 1);
    EXPECT_EQ(WaitForSingleObject(first.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the first keeps running";
    const auto remove = Start(L"/R");
    ASSERT_TRUE(Ended(remove));
    EXPECT_TRUE(Ended(first)) << "\"/R\" closed the running tray";
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(Enable(), 1u);
    EXPECT_EQ(KvPeNotifyIconCount(), 0) << "its icon went with it";
}

// The icon as the shell keeps it: added once for the tray window (id 0, the printer as its tip,
// the tray's callback message, an icon), changed when the chosen icon is reloaded, removed when
// the tray closes.
TEST_F(Quenby, TheIconIsAddedForThePrinterChangedOnReloadAndRemovedAtTheEnd) {
    SetEnable(1);
    SetTargetValue(L"TrayIconSelected", 0);
    stmtest::SharedControlFolder shared(control);
    ASSERT_EQ(KvPeClearNotifyIcons(), KVPE_OK);
    DWORD pid = 0;
    const auto tray = Start(L"", &pid);
    const HWND window = TrayWindowOf(pid);
    ASSERT_NE(window, nullptr);
    KvPeNotifyIcon icon{};
    ASSERT_TRUE(IconOf(window, icon)) << "the tray's icon is shown";
    EXPECT_EQ(icon.processId, pid);
    EXPECT_STREQ(icon.tip, printer->Name());
    EXPECT_EQ(icon.flags, static_cast<UINT>(NIF_TIP | NIF_ICON | NIF_MESSAGE));
    EXPECT_EQ(icon.callbackMessage, kTrayCallback);
    EXPECT_TRUE(icon.hasIcon);
    const std::vector<KvPeNotifyIconCall> adds = CallsOf(pid, NIM_ADD);
    ASSERT_EQ(adds.size(), 1u);
    EXPECT_EQ(adds[0].size, static_cast<DWORD>(sizeof(NOTIFYICONDATAW)));
    EXPECT_TRUE(adds[0].result);
    // Another icon chosen in the preferences: the reload message changes the shown one.
    SetTargetValue(L"TrayIconSelected", 2);
    PostMessageW(window, kTrayReload, 0, 0);
    std::vector<KvPeNotifyIconCall> changes;
    for (int turn = 0; turn < 800 && changes.empty(); ++turn) {
        changes = CallsOf(pid, NIM_MODIFY);
        if (changes.empty()) Sleep(25);
    }
    ASSERT_EQ(changes.size(), 1u) << "one change";
    EXPECT_TRUE(changes[0].result);
    EXPECT_TRUE(changes[0].hasIcon);
    EXPECT_STREQ(changes[0].tip, printer->Name());
    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_TRUE(Ended(tray));
    EXPECT_EQ(KvPeFindNotifyIcon(window, 0, &icon), KVPE_NOT_FOUND) << "the icon is removed";
    const std::vector<KvPeNotifyIconCall> calls = stmtest::NotifyIconCallsOf(pid);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().message, static_cast<DWORD>(NIM_DELETE));
    EXPECT_TRUE(calls.back().result);
    SetTargetValue(L"TrayIconSelected", 0);
}

// The shell refusing the icon (its tray not there yet) ends the tray at its start.
TEST_F(Quenby, ARefusedIconEndsTheTray) {
    SetEnable(1);
    stmtest::SharedControlFolder shared(control);
    ASSERT_EQ(KvPeClearNotifyIcons(), KVPE_OK);
    ASSERT_EQ(KvPeFailNotifyIconAdds(1), KVPE_OK);
    DWORD pid = 0;
    const auto tray = Start(L"", &pid);
    ASSERT_TRUE(Ended(tray)) << "the tray ends by itself";
    const std::vector<KvPeNotifyIconCall> calls = stmtest::NotifyIconCallsOf(pid);
    ASSERT_EQ(calls.size(), 1u) << "one try, nothing to remove after it";
    EXPECT_EQ(calls[0].message, static_cast<DWORD>(NIM_ADD));
    EXPECT_FALSE(calls[0].result);
    EXPECT_EQ(KvPeNotifyIconCount(), 0);
    // The next start shows its icon.
    const auto again = Start(L"", &pid);
    const HWND window = TrayWindowOf(pid);
    ASSERT_NE(window, nullptr);
    KvPeNotifyIcon icon{};
    EXPECT_TRUE(IconOf(window, icon));
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(Ended(again));
}

TEST_F(Quenby, TheSessionsEndShutsTheTrayDownAsAClose) {
    SetEnable(1);
    DWORD pid = 0;
    const auto tray = Start(L"", &pid);
    const HWND window = TrayWindowOf(pid);
    ASSERT_NE(window, nullptr);
    DWORD_PTR answer = 0;
    ASSERT_TRUE(SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, 0, SMTO_ABORTIFHUNG, 10000, &answer));
    EXPECT_EQ(answer, static_cast<DWORD_PTR>(TRUE)) << "the tray lets the session end";
    PostMessageW(window, WM_ENDSESSION, TRUE, 0);
    EXPECT_TRUE(Ended(tray));
    // Its tray slot is free again: a new start runs.
    const auto again = Start(L"", &pid);
    const HWND next = TrayWindowOf(pid);
    EXPECT_NE(next, nullptr);
    if (next != nullptr) PostMessageW(next, WM_CLOSE, 0, 0);
    EXPECT_TRUE(Ended(again));
}

TEST_F(Quenby, ADeletedPrintersEntriesGoWhenItsTrayEnds) {
    // A printer of its own, deleted while its tray runs.
    kv470emu::EmuQueue queue(L"KV470 qb gone " + std::to_wstring(GetCurrentProcessId()), L"KV470RYX.dll", printer->driver);
    ASSERT_TRUE(queue.Ok());
    const std::wstring key = stmtest::AddTargetKeyWithTrayIcon(queue.Name());
    ASSERT_FALSE(key.empty());
    HKEY raw = nullptr;
    HKEY run = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &run, nullptr), ERROR_SUCCESS);
    const std::wstring text = L"\"C:\\x\\Quenby.exe\"";
    RegSetValueExW(run, queue.Name().c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * 2));
    std::wstring line = L"\"" + stmtest::ProgramFolder() + kQuenby + L"\" /P \"" + queue.Name() + L"\" /D \"" + printer->driver +
                        L"\" /O \"FILE:\" /M \"KV470\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    kv::platform::UniqueHandle tray(pi.hProcess), thread(pi.hThread);
    const HWND window = TrayWindowOf(pi.dwProcessId);
    ASSERT_NE(window, nullptr);
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(queue.Name().c_str()), &h, &defaults));
    ASSERT_TRUE(DeletePrinter(h));
    ClosePrinter(h);
    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_TRUE(Ended(tray));
    DWORD size = 0;
    EXPECT_NE(RegQueryValueExW(run, queue.Name().c_str(), nullptr, nullptr, nullptr, &size), ERROR_SUCCESS)
        << "the deleted printer's Run entry goes";
    RegCloseKey(run);
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &raw), ERROR_SUCCESS) << "and its target key";
}

}  // namespace
