// Ordering of an emulated KV470 (its table module turns the ordering switch off): the order
// thresholds of the driver's ordering key, the per-printer order state in the target key, and
// the launches of the ordering tool, whose parameter file the start-up stand-in (standing for
// the driver's "DepExe") records byte for byte.
#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/interface/kit/status_app.h"
#include "driver/statusmonitor/interface/tests/tellvane_printer.h"
#include "driver/statusmonitor/ordering/InkMonitor.h"
#include "driver/statusmonitor/ordering/InkOrder.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using stmtest::TellvanePrinter;

// Sets up what the ordering classes read: a queue with its data entries, the start-up program
// copied into its folder, the path of the ordering key under HKEY_LOCAL_MACHINE (io) and the
// printer's target key under HKEY_CURRENT_USER (target). Passing false leaves out just the
// "DepExe" entry.
struct OrderPrinter {
    explicit OrderPrinter(bool withDepExe = true)
        : printer(L"Io", "KV470", "[Language]\r\nENG=9,1\r\n[ENG]\r\nResDll=KV470STMUI.dll\r\n",
                  std::string(withDepExe ? "REGENTER = DRV, \"DepExe\", DRIVERDIR+\"\\KvStartup.exe\"\r\n" : "") +
                      "REGENTER = DRV, \"SMRT_TRELMO\", DRIVERDIR+\"\\KvOrder.dll\"\r\n"
                      "REGENTER = DRV, \"INKMONITOR_NAME\", DRIVERDIR+\"\\KvStartup.exe\"\r\n"
                      "REGPATH = INK, \"HKEY_LOCAL_MACHINE\\Software\\Norda\\Ulvex\\Driver\\KV470 Tv Io " +
                      std::to_string(GetCurrentProcessId()) +
                      "\\InkOrder\"\r\nREGENTER = INK, \"InkTankType\", \"T1\"\r\n") {
        folder = printer.Folder();
        stmtest::CopyBesideProgram(L"KvStartup.exe", folder);
        // A record left from an earlier start would be taken by Record() for the new one. Log()
        // builds on folder, so folder has to be set first.
        DeleteFileW(Log().c_str());
        io = L"Software\\Norda\\" + printer.driver + L" IO_URL";
        stmtest::SetStatusPrinter(printer);
        wchar_t path[MAX_PATH] = {};
        // A result of 0 means the printer already has a target key; otherwise one is added. If
        // that fails too, path stays empty, which the first test checks through target.
        if (GetTargetPrnKey(printer.Name(), false, path, MAX_PATH) != 0) AddTargetPrnKey(printer.Name(), false, path, MAX_PATH);
        target = path;
    }
    // Removes the ordering key and the log but not the target key, so tests that change values
    // there put them back themselves.
    ~OrderPrinter() {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, io.c_str());
        DeleteFileW(Log().c_str());
    }
    std::wstring Log() const { return folder + L"\\KvStartup.log"; }
    // Creates the ordering key if it is missing. With a null value it writes nothing more, which
    // gives a key that exists without the named value.
    void SetIo(const wchar_t* name, const wchar_t* value) const {
        HKEY key = nullptr;
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, io.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
        // The size is in bytes and includes the closing zero: "25" takes (2 + 1) * 2 = 6.
        if (value != nullptr)
            RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                           static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    // The started tool's record (its command line, a tab, the file's text); a guard against a
    // hang only bounds the wait for the started process.
    std::string Record() const {
        // At most 400 tries of 25 ms, about ten seconds; after that the result is empty.
        for (int i = 0; i < 400; ++i) {
            std::ifstream in(Log().c_str(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            // Only a text ending in a line feed counts as complete; a file caught half written is
            // read again on the next try.
            if (!text.str().empty() && text.str().back() == '\n') return text.str();
            Sleep(25);
        }
        return {};
    }
    const wchar_t* Name() const { return printer.Name(); }
    const wchar_t* Driver() const { return printer.driver.c_str(); }

    TellvanePrinter printer;
    std::wstring folder, io, target;
};

// Cuts off the command line up to the first tab. Without a tab, find gives npos and adding 1 wraps
// to 0, so the whole record comes back and shows in the failure message.
std::string After(const std::string& record) { return record.substr(record.find('\t') + 1); }

TEST(InkOrder, BorderLineThresholdsAndTheOrderState) {
    OrderPrinter p;
    ASSERT_TRUE(p.printer.queue->Ok());
    ASSERT_FALSE(p.target.empty());
    // A missing or empty value gives the defaults. A short list is filled up with its last number:
    // "30,15" becomes 30, 15, 15, 15.
    const struct {
        const wchar_t* value;
        std::vector<uint32_t> t;
    } cases[] = {{nullptr, {20, 10, 5, 0}}, {L"", {20, 10, 5, 0}}, {L"30,15", {30, 15, 15, 15}}, {L"25", {25, 25, 25, 25}}};
    for (const auto& c : cases) {
        // Without this the value of the case before would still be there, and the null case would
        // not test a missing one.
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, p.io.c_str());
        if (c.value != nullptr) p.SetIo(L"BorderLine", c.value);
        CInkOrder order(p.Name(), p.Driver(), L"KV470", L"USB001");
        EXPECT_EQ(std::vector<uint32_t>(order.Thresholds().t, order.Thresholds().t + 4), c.t);
    }
    // The key still holds "25" from the last case, so all four thresholds are 25 from here on.
    CInkOrder order(p.Name(), p.Driver(), L"KV470", L"USB001");
    EXPECT_TRUE(order.InkTankFlag());
    // The largest 32-bit number stands for "no level stored", so it cannot be mistaken for a real
    // minimum.
    EXPECT_EQ(order.GetMinOrderLevel(p.target.c_str()), 0xFFFFFFFFu);  // no levels yet
    ASSERT_TRUE(order.InitOrderLevels(p.target.c_str()));
    EXPECT_EQ(order.GetMinOrderLevel(p.target.c_str()), 25u);  // every ink at t1 ("25")
    CStmRegKey key(HKEY_CURRENT_USER, p.target.c_str(), false, KEY_ALL_ACCESS);
    EXPECT_EQ(key.GetDWORD(L"InkOrderLevel_1", 0), 25u);
    EXPECT_EQ(key.GetDWORD(L"InkOrderLevel_10", 7), 7u);  // never beyond the ninth ink
    // Lowering one ink is enough: the minimum over the stored levels drops from 25 to 5.
    key.SetDWORD(L"InkOrderLevel_2", 5);
    EXPECT_EQ(order.GetMinOrderLevel(p.target.c_str()), 5u);
    // Nothing has been stored for this ink yet, and a missing value reads as 100.
    EXPECT_EQ(order.GetLastRemain(p.target.c_str(), L"InkOrderLast_1"), 100u);
    order.SetLastRemain(p.target.c_str(), L"InkOrderLast_1", 42);
    EXPECT_EQ(order.GetLastRemain(p.target.c_str(), L"InkOrderLast_1"), 42u);
    // Written straight to the registry, so the getter is tested apart from the setter;
    // SetDisableState then brings the value back to 0.
    key.SetDWORD(L"InkOrderDisable", 1);
    EXPECT_EQ(order.GetOrderDisable(p.target.c_str()), 1);
    order.SetDisableState(p.target.c_str());
    EXPECT_EQ(order.GetOrderDisable(p.target.c_str()), 0);
    key.SetDWORD(L"SO_AlreadyPurchased", 1);
    EXPECT_EQ(order.GetAlreadyPurchased(p.target.c_str()), 1);
    order.SetAlreadyPurchased(p.target.c_str());
    EXPECT_EQ(order.GetAlreadyPurchased(p.target.c_str()), 0);
    // Pop-ups: the printer's own value first, else the driver's.
    EXPECT_FALSE(order.IsPopupEnable());
    p.SetIo(L"Custom_BtnWhereToBuy", L"Where to buy");
    EXPECT_STREQ(order.GetWhereToBuyButton(p.Driver()).c_str(), L"Where to buy");
    key.SetDWORD(L"IoEnablePopup", 1);
    EXPECT_TRUE(order.IsPopupEnable());
    // These values live in the target key, which the destructor leaves alone, so they are removed
    // by name.
    for (const wchar_t* name : {L"InkOrderLevel_1", L"InkOrderLevel_2", L"InkOrderLast_1", L"InkOrderDisable",
                                L"SO_AlreadyPurchased", L"IoEnablePopup"})
        RegDeleteKeyValueW(HKEY_CURRENT_USER, p.target.c_str(), name);
}

TEST(InkOrder, TheOrderingSwitchOffStartsNoInkOrderButTheMaintenanceBox) {
    OrderPrinter p;
    ASSERT_TRUE(p.printer.queue->Ok());
    p.SetIo(L"BorderLine", L"40,20,10,0");
    CInkOrder order(p.Name(), p.Driver(), L"KV470", L"USB001");
    // The KV470's table module gives 0 in the ordering switch.
    EXPECT_EQ(order.CallInkOrder(nullptr, 20), 0);
    EXPECT_EQ(order.CallInvitation(nullptr, 2), 0);
    EXPECT_EQ(order.IsPopupInvitation(p.Name(), p.Driver(), L"KV470", 1, 1), 0u);
    // Answers 1 although no program runs, so the result alone does not tell whether something
    // started; the missing log below does.
    EXPECT_EQ(order.CallSmrtInvitation(nullptr, 2), 1);
    Sleep(0);
    EXPECT_EQ(GetFileAttributesW(p.Log().c_str()), INVALID_FILE_ATTRIBUTES) << "nothing started";
    // Without the ordering key the maintenance box is not ordered; with it, the tool starts.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, p.io.c_str());
    CMainteOrder mainte(p.Name(), p.Driver(), L"KV470", L"USB001");
    EXPECT_EQ(mainte.CallMainteOrder(), 0);
    // Creates the key without a BorderLine value; that the key exists is enough for the
    // maintenance box to be ordered.
    p.SetIo(L"BorderLine", nullptr);
    stmtest::CopyBesideProgram(L"KvOrder.dll", p.folder);
    ASSERT_EQ(mainte.CallMainteOrder(), 1);
    const std::string record = p.Record();
    // The number behind /P is the length of the printer's name: a name "Ab" would be written as
    // /P2 "Ab".
    const std::string name = stmtest::Narrow(p.Name()), driver = stmtest::Narrow(p.Driver());
    EXPECT_EQ(record.rfind("/FU \"", 0), 0u) << record;  // the program's own command-line arguments
    EXPECT_EQ(After(record), " /MA\n /P" + std::to_string(name.size()) + " \"" + name + "\"\n /D \"" + driver +
                                 "\"\n /M \"KV470\"\n /O \"USB001\"\n\n")
        << record;
}

TEST(InkOrder, TheAutomaticOrderFileByteForByteAndAnEmptyDepExe) {
    OrderPrinter p;
    ASSERT_TRUE(p.printer.queue->Ok());
    CInkOrder order(p.Name(), p.Driver(), L"KV470", L"USB001");
    // A status object without a valid status: lines 7 to 11 are empty, the tool still starts.
    ASSERT_EQ(order.CallSmrtInkOrder(nullptr, 10), 1);
    const std::string name = stmtest::Narrow(p.Name()), driver = stmtest::Narrow(p.Driver());
    const std::string head = " /P" + std::to_string(name.size()) + " \"" + name + "\"\n /D \"" + driver +
                             "\"\n /M \"KV470\"\n /O \"USB001\"\n";
    // No BorderLine is set here, so the defaults 20, 10, 5, 0 hold. Level 10 is one of them and
    // gives "AUTO10"; the 7 used below is none of them and gives an empty text.
    EXPECT_EQ(After(p.Record()),
              " /ASMRT\n /T \"AUTO10\"\n" + head + "/L \"\"\n/N \"\"\n/IC \"\"\n/TC \"\"\n/CN \"\"\n\n");
    // Makes Record() wait for the second start and not return the first one again.
    DeleteFileW(p.Log().c_str());
    ASSERT_EQ(order.CallSmrtInkOrder(nullptr, 7), 1);  // no threshold: an empty level
    // The first 18 characters are the 8 of the /ASMRT line, the 7 of the empty /T line and the 3
    // of " /P", so the check stops before the printer's name.
    EXPECT_EQ(After(p.Record()).substr(0, 18), " /ASMRT\n /T \"\"\n /P");
    // The maintenance pop-up's mutex of this key and program.
    CMainteOrder mainte(p.Name(), p.Driver(), L"KV470", L"USB001");
    // The mutex name uses only the last part of the target key's path, followed directly by /MOD
    // and the program's file name.
    const std::wstring key = p.target.substr(p.target.rfind(L'\\') + 1);
    EXPECT_FALSE(mainte.CheckMaintePopupState(p.target.c_str()));
    HANDLE mutex = CreateMutexW(nullptr, FALSE, (L"/KEY " + key + L"/MOD KvStartup.exe").c_str());
    EXPECT_TRUE(mainte.CheckMaintePopupState(p.target.c_str()));
    CloseHandle(mutex);
    // The state is kept in the target key and outlives this object, so it is set back to 0 after
    // the check.
    mainte.SetMainteDisableState(p.target.c_str(), 1);
    EXPECT_EQ(mainte.GetDisableState(p.target.c_str()), 1);
    mainte.SetMainteDisableState(p.target.c_str(), 0);
}

TEST(InkOrder, AnEmptyDepExeStartsNothing) {
    OrderPrinter p(false);
    ASSERT_TRUE(p.printer.queue->Ok());
    CInkOrder order(p.Name(), p.Driver(), L"KV470", L"USB001");
    CMainteOrder mainte(p.Name(), p.Driver(), L"KV470", L"USB001");
    // The calls still answer 1 without a program to start; only the absent log at the end shows
    // that none was run.
    EXPECT_EQ(order.CallSmrtInkOrder(nullptr, 10), 1);
    EXPECT_EQ(order.CallSmrtInvitation(nullptr, 1), 1);
    EXPECT_EQ(mainte.CallMainteOrderMain(), 1);
    EXPECT_FALSE(mainte.CheckMaintePopupState(p.target.c_str()));
    EXPECT_EQ(GetFileAttributesW(p.Log().c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(InkOrder, TheToolsPopUpShowsWhileAMutexOfItsPrefixAndThePrinterExists) {
    OrderPrinter p;
    ASSERT_TRUE(p.printer.queue->Ok());
    CInkOrder order(p.Name(), p.Driver(), L"KV470", L"USB001");
    // The process id in the names keeps test programs running side by side from seeing each
    // other's mutexes.
    const std::wstring pid = std::to_wstring(GetCurrentProcessId());
    // With process id 12, the key text \\srv12\Po turns into __srv12_Po, and the prefix KvOrder_
    // in front gives KvOrder___srv12_Po. The last two cases show that both the prefix and the key
    // must match.
    const struct {
        std::wstring mutex;  // held by the test, as the tool holds it
        std::wstring asked;  // the key text asked about
        bool shows;
    } cases[] = {
        {L"KvOrder_Po " + pid, L"Po " + pid, true},
        // A network printer: every backslash as an underscore.
        {L"KvOrder___srv" + pid + L"_Po", L"\\\\srv" + pid + L"\\Po", true},
        {L"KvOrder_Po " + pid, L"Other " + pid, false},
        {L"Po " + pid, L"Po " + pid, false},  // no prefix
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mutex.begin(), c.mutex.end()));
        // Asked before and after as well, so that a "shows" in between can only come from the
        // mutex of this case.
        EXPECT_FALSE(order.CheckPopupState(c.asked.c_str())) << "nothing shows before";
        HANDLE mutex = CreateMutexW(nullptr, FALSE, c.mutex.c_str());
        ASSERT_NE(mutex, nullptr);
        EXPECT_EQ(order.CheckPopupState(c.asked.c_str()), c.shows);
        // Closes the only handle, which removes the mutex; the check after it relies on that.
        CloseHandle(mutex);
        EXPECT_FALSE(order.CheckPopupState(c.asked.c_str())) << "nothing shows after";
    }
}

TEST(InkMonitor, ThePopUpStartsOncePerStageAndWritesItsStage) {
    OrderPrinter p;
    ASSERT_TRUE(p.printer.queue->Ok());
    // The ink number 3 appears with two digits in the key's name, in the file's /X line and in the
    // pop-up's mutex.
    const std::wstring key = p.target + L"\\IC_JP\\PopupInk03";
    // Clears what an earlier run may have left, because the first request below must find no key.
    RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, key.c_str());
    CInkMonitor monitor;
    // Without the pop-up's key the stage test says no.
    EXPECT_FALSE(monitor.InkMonitorExec(p.Name(), p.Driver(), L"USB001", L"KV470", L"L", 3));
    CStmRegKey made;
    made.Create(HKEY_CURRENT_USER, key.c_str(), KEY_ALL_ACCESS);
    ASSERT_TRUE(made.IsOpen());
    // 0 means no stage has been shown yet. The stored number only lets a later stage through: "LH"
    // stores 2, "L" is then refused, and "E" is accepted and stores 3.
    made.SetDWORD(L"Popup", 0);
    ASSERT_TRUE(monitor.InkMonitorExec(p.Name(), p.Driver(), L"USB001", L"KV470", L"LH", 3));
    const std::string name = stmtest::Narrow(p.Name()), driver = stmtest::Narrow(p.Driver());
    // This file has its own form: small letters, no blank between /d, /o or /m and the quote, and
    // the stage in /PS.
    EXPECT_EQ(After(p.Record()), "/PPOP\n /p" + std::to_string(name.size()) + " \"" + name + "\"\n /d\"" + driver +
                                     "\"\n /o\"USB001\"\n /m\"KV470\"\n /PS \"LH\"\n /X \"03\"\n\n");
    EXPECT_EQ(made.GetDWORD(L"Popup", 99), 2u);  // "LH" shown
    // With the log gone, its absence further down proves that neither refused request started the
    // program, and the next record must be that of "E".
    DeleteFileW(p.Log().c_str());
    // "L" after "LH": none; the open pop-up's mutex: none; "E" then starts and writes 3.
    EXPECT_FALSE(monitor.InkMonitorExec(p.Name(), p.Driver(), L"USB001", L"KV470", L"L", 3));
    // The mutex is named after the printer plus the two-digit ink number. While it exists, even
    // the later stage "E" is refused and the stored stage stays 2.
    HANDLE open = CreateMutexW(nullptr, FALSE, (std::wstring(p.Name()) + L"03").c_str());
    EXPECT_FALSE(monitor.InkMonitorExec(p.Name(), p.Driver(), L"USB001", L"KV470", L"E", 3));
    CloseHandle(open);
    EXPECT_EQ(GetFileAttributesW(p.Log().c_str()), INVALID_FILE_ATTRIBUTES);
    ASSERT_TRUE(monitor.InkMonitorExec(p.Name(), p.Driver(), L"USB001", L"KV470", L"E", 3));
    EXPECT_FALSE(p.Record().empty());
    EXPECT_EQ(made.GetDWORD(L"Popup", 99), 3u);
    made.SetDWORD(L"IsPopup", 1);
    EXPECT_FALSE(monitor.InkMonitorExec(p.Name(), p.Driver(), L"USB001", L"KV470", L"X", 3));  // switched off
    // The pop-up's keys lie below the target key, which the destructor does not clean, so the
    // whole branch is removed here.
    RegDeleteTreeW(HKEY_CURRENT_USER, (p.target + L"\\IC_JP").c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, (p.target + L"\\IC_JP").c_str());
}

}  // namespace
