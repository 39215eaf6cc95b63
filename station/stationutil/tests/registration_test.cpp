// Registering printers against emulated printers behind queues of the Wine prefix, with the
// emulated platform loaded (plugged USB devices, queue descriptors, renaming): the registration
// pass (database record, EX queue on its own port, link ids, "PnPData"; a second pass changes
// nothing), unlinked EX queues removed, a taken EX name, replacement keeping the queue name,
// unreachable printers deleted; the EX pass and queue deletion when a spooler call fails.
// Drivers and names carry this process's id.
#include "station/stationutil/ZULPrinterRegistration.h"

#include "layers/platformemu/platformemu_control.h"
#include "layers/printer/emu_queue.h"
#include "layers/printer/kv470emu_control.h"
#include "platform/clock.h"
#include "platform/handles.h"
#include "common/ZULFolders.h"
#include "common/tests/test_files.h"
#include "station/stationutil/tests/registration_fixture.h"
#include "tools/kit/RunDrivers.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const std::wstring kPid = std::to_wstring(GetCurrentProcessId());
const std::wstring kStd = L"KV470 Reg Std " + kPid;
const std::wstring kEx = L"KV470 Reg EX " + kPid;
// The drivers named for this run go once every test is done, after the queues on them; those
// that ended runs left behind go before the first test.
class RunDriversEnvironment : public testing::Environment {
public:
    void SetUp() override {
        for (const wchar_t* base : {L"KV470 Reg Std", L"KV470 Reg EX"}) kv::kit::DeleteDriversOfEndedRuns(base);
    }
    void TearDown() override {
        for (const std::wstring& name : {kStd, kEx}) kv::kit::RunDriver(name).Delete();
    }
};
[[maybe_unused]] testing::Environment* const kRunDrivers = testing::AddGlobalTestEnvironment(new RunDriversEnvironment);
using kvtest::DeleteQueue;
using kvtest::Facts;
using kvtest::Narrow;
using kvtest::QueueFacts;
using kvtest::QueuesOf;

// One emulated printer of the model behind a standard queue of this process's driver.
struct Printer : kvtest::RegPrinter {
    Printer(const std::wstring& name, const char* serial, const char* usb, bool plugged = true)
        : RegPrinter(name, kStd, serial, usb, plugged) {}
};

class Registration : public testing::Test {
protected:
    static void SetUpTestSuite() {
        ZULSetFolderRootForTests(kvtest::TestFolder());
        ZULSetPrinterDBObjectTagForTests(L"_reg" + kPid);
        ASSERT_TRUE(kvtest::InstallRegistrationFiles(kStd, kEx));
    }
    static void TearDownTestSuite() {
        for (const auto& name : QueuesOf(kEx)) DeleteQueue(name);
        ZULSetFolderRootForTests(L"");
    }
    void SetUp() override { ASSERT_EQ(KVPE_OK, KvPeReset()); }

    // The pass without waiting out its real five seconds.
    static int AddNewPrinters(int& count) {
        kv::platform::ManualClock clock;
        kv::platform::ScopedClock scoped(clock);
        return ZUL_PR_AddNewPrinter(count);
    }
    static CPrinterDBAccessor* Db() { return CPrinterDBAccessor::GetInstance(); }
};

TEST(RegistrationNames, ExQueueNames) {
    EXPECT_EQ(L"Quintara KV470 EX (Copy 1)", ZULMakeExQueueName(L"Quintara KV470 (Copy 1)", 1));
    EXPECT_EQ(L"Office printer EX", ZULMakeExQueueName(L"Office printer", 1));
    EXPECT_EQ(L"Quintara KV470 EX (2)", ZULMakeExQueueName(L"Quintara KV470", 2));
    EXPECT_EQ(L"quintara kv470 EX (99)", ZULMakeExQueueName(L"quintara kv470", 99)) << "the search is case-sensitive";
    const std::wstring longName(300, L'x');
    EXPECT_EQ(kZULMaxPrinterNameChars, ZULMakeExQueueName(longName, 1).size());
    const std::wstring cut = ZULMakeExQueueName(longName, 42);
    EXPECT_EQ(kZULMaxPrinterNameChars, cut.size());
    EXPECT_EQ(L" (42)", cut.substr(cut.size() - 5));
}

TEST_F(Registration, PassReplacementAndDeletion) {
    Printer a(L"Quintara KV470 " + kPid + L" A", "SNA0000001", "USBA00000000000001");
    Printer b(L"Office " + kPid + L" B", "SNB0000002", "USBB00000000000002");
    Printer c(L"Quintara KV470 " + kPid + L" C", "SNC0000003", "USBC00000000000003", false);  // not on USB
    for (const Printer* p : {&a, &b, &c}) ASSERT_TRUE(p->queue->Ok()) << Narrow(p->Name()) << ": " << Narrow(p->queue->Error());

    // ---- the registration pass ----
    int count = -1;
    ASSERT_EQ(0, AddNewPrinters(count));
    EXPECT_EQ(2, count) << "A and B are new; C is not present";
    std::vector<ZULPrinterInfo> registered;
    ASSERT_TRUE(Db()->GetPrinterList(registered));
    ASSERT_EQ(2u, registered.size());
    // In the spooler's enumeration order: find A's record by its serial number.
    const int indexA = Db()->FindPrinterIndexBySerial(L"SNA0000001");
    ASSERT_NE(-1, indexA);
    ASSERT_NE(-1, Db()->FindPrinterIndexBySerial(L"SNB0000002"));
    const ZULPrinterInfo recordA = registered[indexA];
    EXPECT_STREQ(L"USBA00000000000001", recordA.wstrUSBID);
    EXPECT_EQ(a.Name(), recordA.wstrQueueName);
    EXPECT_EQ(b.Name(), registered[1 - indexA].wstrQueueName);
    EXPECT_EQ(102, recordA.stPrinterSetting.nPaperType) << "the driver's id of the printer's media 1";
    EXPECT_EQ(2000000, recordA.stPrinterSetting.nPaperMaxLen) << "length x 100";
    EXPECT_EQ(0, recordA.stPrinterSetting.nBuzzer) << "the printer's buzzer 1 is the SDK's 0";

    const std::wstring exA = L"Quintara KV470 EX " + kPid + L" A";
    const std::wstring exB = L"Office " + kPid + L" B EX";
    const std::wstring exC = L"Quintara KV470 EX " + kPid + L" C";
    std::vector<std::wstring> ports;
    for (const auto& [standard, ex] : {std::pair{a.Name(), exA}, {b.Name(), exB}, {c.Name(), exC}}) {
        const QueueFacts s = Facts(standard), e = Facts(ex);
        ASSERT_TRUE(e.exists) << Narrow(ex);
        EXPECT_EQ(kEx, e.driver);
        EXPECT_EQ(38u, s.linkId.size()) << "a UUID string";
        EXPECT_EQ(s.linkId, e.linkId) << Narrow(ex);
        EXPECT_EQ(L"USBPRINT\\QuintaraKV470_EXBFF3", e.hardwareId);
        EXPECT_EQ(L"Quintara", e.manufacturer);
        EXPECT_NE(std::wstring::npos, e.port.find(L"\\DriverJob\\PORT")) << Narrow(e.port);
        ports.push_back(e.port);
    }
    EXPECT_NE(ports[0], ports[1]);
    EXPECT_NE(ports[1], ports[2]);
    EXPECT_NE(ports[0], ports[2]);

    // Again: nothing new, nothing made.
    ASSERT_EQ(0, AddNewPrinters(count));
    EXPECT_EQ(0, count);
    EXPECT_EQ(3u, QueuesOf(kEx).size());
    ASSERT_TRUE(Db()->GetPrinterList(registered));
    EXPECT_EQ(2u, registered.size());

    // ---- an EX queue without a standard partner goes; C's goes once C has gone ----
    {
        kv470emu::EmuQueue stray(L"Stray " + kPid + L" EX", L"", kEx);
        ASSERT_TRUE(stray.Ok());
        c.queue->Remove();
        int removed = 0;
        EXPECT_EQ(0, DeleteUnlinkedExDriverPrinters(removed));
        EXPECT_EQ(2, removed);
        EXPECT_FALSE(Facts(stray.Name()).exists);
        EXPECT_FALSE(Facts(exC).exists);
        EXPECT_TRUE(Facts(exA).exists);
    }

    // ---- replacement: A cannot be reached; D is plugged in and takes A's queue name ----
    const QueueFacts before = Facts(a.Name());
    ASSERT_EQ(0, KvEmuQueueFault(a.Ansi().c_str(), KVEMU_FAULT_DISCONNECTED, 0, 0, 0, 0));
    std::vector<ZULPrinterInfo> candidates;
    ASSERT_EQ(0, ZUL_PR_GetReplaceCandidatePrinterInfoList(candidates));
    ASSERT_EQ(1u, candidates.size()) << "a printer that answers is no candidate";
    EXPECT_STREQ(L"SNA0000001", candidates[0].wstrSerialNo);
    Printer d(L"Quintara KV470 " + kPid + L" D", "SND0000004", "USBD00000000000004");
    ASSERT_TRUE(d.queue->Ok()) << Narrow(d.queue->Error());
    // A busy new printer is refused, and nothing changes.
    ASSERT_EQ(0, KvEmuSetState(d.Ansi().c_str(), KVEMU_PRINTING));
    ZULPrinterInfo old{};
    {
        kv::platform::ManualClock clock;
        kv::platform::ScopedClock scoped(clock);
        EXPECT_EQ(-16, ZUL_PR_SetReplacePrinterSerial(candidates[0], old));
    }
    EXPECT_TRUE(Facts(d.Name()).exists);
    EXPECT_NE(-1, Db()->FindPrinterIndexBySerial(L"SNA0000001")) << "still registered";
    ASSERT_EQ(0, KvEmuSetState(d.Ansi().c_str(), KVEMU_IDLE));
    {
        kv::platform::ManualClock clock;
        kv::platform::ScopedClock scoped(clock);
        EXPECT_EQ(0, ZUL_PR_SetReplacePrinterSerial(candidates[0], old));
    }
    EXPECT_STREQ(L"SNA0000001", old.wstrSerialNo);
    const QueueFacts after = Facts(a.Name());
    ASSERT_TRUE(after.exists) << "the queue name stays for applications";
    EXPECT_EQ(before.linkId, after.linkId);
    EXPECT_EQ(before.linkId, Facts(exA).linkId) << "still joined to A's EX queue";
    EXPECT_FALSE(Facts(d.Name()).exists) << "D's queue bears A's name now";
    EXPECT_EQ(-1, Db()->FindPrinterIndexBySerial(L"SNA0000001"));
    const int replaced = Db()->FindPrinterIndexBySerial(L"SND0000004");
    ASSERT_NE(-1, replaced);
    ZULPrinterInfo record{};
    ASSERT_TRUE(Db()->GetPrinterInfoAt(replaced, record));
    EXPECT_EQ(a.Name(), record.wstrQueueName);
    EXPECT_STREQ(L"USBD00000000000004", record.wstrUSBID);
    EXPECT_EQ(2u, QueuesOf(kEx).size()) << "no EX queue made for the renamed queue";
    KvEmuClearFaults(a.Ansi().c_str());

    // ---- deletion: B cannot be reached ----
    ASSERT_EQ(0, KvEmuQueueFault(b.Ansi().c_str(), KVEMU_FAULT_DISCONNECTED, 0, 0, 0, 0));
    std::vector<ZULPrinterInfo> gone;
    EXPECT_EQ(0, ZUL_PR_DeletePrinter(count, gone));
    EXPECT_EQ(1, count);
    ASSERT_EQ(1u, gone.size());
    EXPECT_STREQ(L"SNB0000002", gone[0].wstrSerialNo);
    EXPECT_FALSE(Facts(b.Name()).exists);
    EXPECT_FALSE(Facts(exB).exists) << "its EX queue went with it";
    EXPECT_EQ(-1, Db()->FindPrinterIndex(b.Name().c_str()));
    KvEmuClearFaults(b.Ansi().c_str());
}

TEST_F(Registration, ATakenExNameGetsANumber) {
    Printer e(L"Quintara KV470 " + kPid + L" E", "SNE0000005", "USBE00000000000005");
    ASSERT_TRUE(e.queue->Ok()) << Narrow(e.queue->Error());
    // An EX queue of E's name already serves another printer.
    kv470emu::EmuQueue other(L"Quintara KV470 EX " + kPid + L" E", L"", kEx);
    ASSERT_TRUE(other.Ok());
    ASSERT_TRUE(ZULSetLinkID(other.Name().c_str(), L"{another printer}"));
    int count = 0;
    EXPECT_EQ(0, AddPrinterEx(count));
    EXPECT_GE(count, 1);
    const QueueFacts numbered = Facts(L"Quintara KV470 EX " + kPid + L" E (2)");
    ASSERT_TRUE(numbered.exists);
    EXPECT_EQ(Facts(e.Name()).linkId, numbered.linkId);
    EXPECT_EQ(L"{another printer}", Facts(other.Name()).linkId) << "the other printer's queue is left alone";
    DeleteQueue(L"Quintara KV470 EX " + kPid + L" E (2)");
    ASSERT_TRUE(ZULSetLinkID(other.Name().c_str(), L""));
}

// Ports this process's EX queues were given (under the test folder's job folder).
std::vector<std::wstring> OurPorts() {
    std::vector<std::wstring> ports;
    DWORD needed = 0, returned = 0;
    std::vector<BYTE> buffer;
    bool listed = false;
    for (int attempt = 0; attempt < 20 && !listed; ++attempt) {  // ports added meanwhile: ask again
        needed = 0;
        EnumPortsW(nullptr, 1, nullptr, 0, &needed, &returned);
        buffer.assign(needed + 1, 0);
        listed = EnumPortsW(nullptr, 1, buffer.data(), needed, &needed, &returned) != FALSE;
    }
    if (!listed) return ports;
    const auto* info = reinterpret_cast<const PORT_INFO_1W*>(buffer.data());
    const std::wstring root = kvtest::TestFolder();
    for (DWORD i = 0; i < returned; ++i) {
        const std::wstring name = info[i].pName ? info[i].pName : L"";
        if (_wcsnicmp(name.c_str(), root.c_str(), root.size()) == 0) ports.push_back(name);
    }
    return ports;
}

// Every EX queue and every port of ours gone, so the next pass adds its ports anew.
void RemoveExQueuesAndPorts() {
    for (const auto& name : QueuesOf(kEx)) DeleteQueue(name);
    HANDLE monitor = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
    if (!OpenPrinterW(const_cast<LPWSTR>(L",XcvMonitor Local Port"), &monitor, &defaults)) return;
    for (const auto& port : OurPorts()) {
        DWORD needed = 0, status = 0;
        XcvDataW(monitor, L"DeletePort", reinterpret_cast<PBYTE>(const_cast<wchar_t*>(port.c_str())),
                 static_cast<DWORD>((port.size() + 1) * sizeof(wchar_t)), nullptr, 0, &needed, &status);
    }
    ClosePrinter(monitor);
}

// The EX pass over two standard queues while one spooler call fails (once, or every time).
struct ExPassFailure {
    const wchar_t* call;
    DWORD error;
    DWORD times;          // 0: every call
    DWORD skip;           // calls of that name that pass first
    bool strayExQueue;    // an EX queue is there before the pass
    int result;
    int created;          // the pass's count
    size_t exQueues;      // EX queues after the pass (the stray one included)
    bool numbered;        // one of them is named with " (2)"
};

TEST_F(Registration, ExPassWhenASpoolerCallFails) {
    const ExPassFailure cases[] = {
        // A queue not made for a reason other than its name: -202, and the next standard queue is served.
        {L"AddPrinter", ERROR_ACCESS_DENIED, 1, 0, false, -202, 1, 1, false},
        {L"AddPrinter", ERROR_ACCESS_DENIED, 0, 0, false, -202, 0, 0, false},
        // A taken name: the next name is tried.
        {L"AddPrinter", ERROR_PRINTER_ALREADY_EXISTS, 1, 0, false, 0, 2, 2, true},
        // Rights of a standard queue not given: recorded, the queue still gets its partner.
        {L"SetPrinterSecurity", ERROR_ACCESS_DENIED, 1, 0, false, -202, 2, 2, false},
        // Rights of an existing EX queue not given: the pass stops before any standard queue.
        {L"SetPrinterSecurity", ERROR_ACCESS_DENIED, 1, 0, true, -202, 0, 1, false},
        // A step after the new EX queue was made fails (its rights, either "PnPData" value):
        // the unfinished queue is removed, -202, and the next standard queue is served.
        {L"SetPrinterSecurity", ERROR_ACCESS_DENIED, 1, 1, false, -202, 1, 1, false},
        {L"SetPrinterDataEx", ERROR_ACCESS_DENIED, 1, 0, false, -202, 1, 1, false},
        {L"SetPrinterDataEx", ERROR_ACCESS_DENIED, 1, 1, false, -202, 1, 1, false},
        // Ports not listed, the port monitor not opened, or a port not added: no queue, -202.
        {L"EnumPorts", ERROR_ACCESS_DENIED, 0, 0, false, -202, 0, 0, false},
        {L"OpenPortMonitor", ERROR_ACCESS_DENIED, 0, 0, false, -202, 0, 0, false},
        {L"XcvData", ERROR_ACCESS_DENIED, 0, 0, false, -202, 0, 0, false},
        // The queues cannot be listed: nothing to work on.
        {L"EnumPrinters", ERROR_ACCESS_DENIED, 0, 0, false, 0, 0, 0, false},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << row << " " << Narrow(c.call) << " error " << c.error);
        const std::wstring tag = L" " + kPid + L" F" + std::to_wstring(row++);
        RemoveExQueuesAndPorts();
        Printer a(L"Quintara KV470" + tag + L"a", "SNF0000001", "USBF00000000000001", false);
        Printer b(L"Quintara KV470" + tag + L"b", "SNF0000002", "USBF00000000000002", false);
        ASSERT_TRUE(a.queue->Ok() && b.queue->Ok()) << Narrow(a.queue->Error()) << Narrow(b.queue->Error());
        std::unique_ptr<kv470emu::EmuQueue> stray;
        if (c.strayExQueue) {
            stray = std::make_unique<kv470emu::EmuQueue>(L"Stray" + tag + L" EX", L"", kEx);
            ASSERT_TRUE(stray->Ok());
        }
        ASSERT_EQ(KVPE_OK, KvPeClearSpoolerFailures());
        ASSERT_EQ(KVPE_OK, KvPeFailSpoolerCallAfter(c.call, c.skip, c.error, c.times));
        int count = -1;
        const int result = AddPrinterEx(count);
        const DWORD reached = KvPeSpoolerCallCount(c.call);
        ASSERT_EQ(KVPE_OK, KvPeClearSpoolerFailures());
        EXPECT_GT(reached, c.skip) << "the failing call was made";
        EXPECT_EQ(c.result, result);
        EXPECT_EQ(c.created, count);
        const std::vector<std::wstring> ex = QueuesOf(kEx);
        EXPECT_EQ(c.exQueues, ex.size());
        size_t numbered = 0;
        for (const auto& name : ex) {
            numbered += name.size() > 4 && name.substr(name.size() - 4) == L" (2)";
            if (stray && name == stray->Name()) continue;
            // Every EX queue the pass left is a finished one.
            const QueueFacts e = Facts(name);
            EXPECT_EQ(38u, e.linkId.size()) << Narrow(name);
            EXPECT_EQ(L"USBPRINT\\QuintaraKV470_EXBFF3", e.hardwareId) << Narrow(name);
            EXPECT_EQ(L"Quintara", e.manufacturer) << Narrow(name);
        }
        EXPECT_EQ(c.numbered ? 1u : 0u, numbered);
        stray.reset();
        RemoveExQueuesAndPorts();
    }
}

// Every record of the database removed (records of earlier tests would be candidates too).
void ClearDatabase() {
    std::vector<ZULPrinterInfo> records;
    ASSERT_TRUE(CPrinterDBAccessor::GetInstance()->GetPrinterList(records));
    for (size_t i = records.size(); i-- > 0;) ASSERT_TRUE(CPrinterDBAccessor::GetInstance()->RemovePrinterInfoAt(static_cast<int>(i)));
}

// Standard queues of this process whose names begin with the text.
std::vector<std::wstring> StandardQueuesStartingWith(const std::wstring& start) {
    std::vector<std::wstring> found;
    for (const auto& name : QueuesOf(kStd))
        if (name.compare(0, start.size(), start) == 0) found.push_back(name);
    return found;
}

// Replacement of a registered printer that cannot be reached (R) by a new one (N) while a spooler
// call fails: a failed rename changes nothing (the old queue back under its name); a replaced
// queue that cannot be deleted stays behind under its aside name and the replacement stands.
struct ReplaceFailure {
    const wchar_t* call;
    DWORD skip;
    int result;
    bool replaced;  // N bears R's name, the database holds N's serial under it
};

TEST_F(Registration, ReplacementWhenASpoolerCallFails) {
    const ReplaceFailure cases[] = {
        {L"RenamePrinter", 0, -12, false},  // the old queue cannot be moved aside
        {L"RenamePrinter", 1, -12, false},  // the new queue cannot take the old name
        {L"DeletePrinter", 0, 0, true},     // the old queue, moved aside, cannot be deleted
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << row << " " << Narrow(c.call) << " after " << c.skip);
        ASSERT_NO_FATAL_FAILURE(ClearDatabase());
        RemoveExQueuesAndPorts();
        const std::wstring tag = L" " + kPid + L" R" + std::to_wstring(row);
        const std::string oldSerial = "SNR00000" + std::to_string(row) + "1", newSerial = "SNR00000" + std::to_string(row) + "2";
        const std::wstring oldSerialW(oldSerial.begin(), oldSerial.end()), newSerialW(newSerial.begin(), newSerial.end());
        ++row;
        Printer r(L"Quintara KV470" + tag + L"r", oldSerial.c_str(), "USBR00000000000001");
        ASSERT_TRUE(r.queue->Ok()) << Narrow(r.queue->Error());
        int count = 0;
        ASSERT_EQ(0, AddNewPrinters(count));
        ASSERT_NE(-1, Db()->FindPrinterIndexBySerial(oldSerialW.c_str()));
        const QueueFacts before = Facts(r.Name());
        ASSERT_EQ(0, KvEmuQueueFault(r.Ansi().c_str(), KVEMU_FAULT_DISCONNECTED, 0, 0, 0, 0));
        KvPeUnplug(r.Name().c_str());
        Printer n(L"Quintara KV470" + tag + L"n", newSerial.c_str(), "USBR00000000000002");
        ASSERT_TRUE(n.queue->Ok()) << Narrow(n.queue->Error());
        std::vector<ZULPrinterInfo> candidates;
        ASSERT_EQ(0, ZUL_PR_GetReplaceCandidatePrinterInfoList(candidates));
        ASSERT_EQ(1u, candidates.size());

        ASSERT_EQ(KVPE_OK, KvPeClearSpoolerFailures());
        ASSERT_EQ(KVPE_OK, KvPeFailSpoolerCallAfter(c.call, c.skip, ERROR_ACCESS_DENIED, 1));
        ZULPrinterInfo old{};
        int result = 0;
        {
            kv::platform::ManualClock clock;
            kv::platform::ScopedClock scoped(clock);
            result = ZUL_PR_SetReplacePrinterSerial(candidates[0], old);
        }
        const DWORD reached = KvPeSpoolerCallCount(c.call);
        ASSERT_EQ(KVPE_OK, KvPeClearSpoolerFailures());
        EXPECT_GT(reached, c.skip) << "the failing call was made";
        EXPECT_EQ(c.result, result);

        const QueueFacts after = Facts(r.Name());
        ASSERT_TRUE(after.exists) << "a queue bears the old name in every case";
        EXPECT_EQ(before.linkId, after.linkId);
        EXPECT_EQ(!c.replaced, Facts(n.Name()).exists);
        EXPECT_EQ(c.replaced, Db()->FindPrinterIndexBySerial(oldSerialW.c_str()) == -1);
        const int index = Db()->FindPrinterIndexBySerial(newSerialW.c_str());
        EXPECT_EQ(c.replaced, index != -1);
        if (index != -1) {
            ZULPrinterInfo record{};
            ASSERT_TRUE(Db()->GetPrinterInfoAt(index, record));
            EXPECT_EQ(r.Name(), record.wstrQueueName);
        }
        // Queues named after the old one: itself, and the replaced queue when it could not go.
        const std::vector<std::wstring> named = StandardQueuesStartingWith(r.Name());
        EXPECT_EQ(c.call == std::wstring(L"DeletePrinter") ? 2u : 1u, named.size());
        for (const auto& name : named)
            if (name != r.Name()) DeleteQueue(name);
        KvEmuClearFaults(r.Ansi().c_str());
    }
    ASSERT_NO_FATAL_FAILURE(ClearDatabase());
    RemoveExQueuesAndPorts();
}

// Deleting unreachable printers while the spooler refuses one queue: that queue and its record
// stay (a later pass tries again), the other printer goes, and the pass reports -12 whichever
// printer came last.
TEST_F(Registration, DeletingUnreachablePrintersWhenTheSpoolerKeepsAQueue) {
    ASSERT_NO_FATAL_FAILURE(ClearDatabase());
    RemoveExQueuesAndPorts();
    Printer g(L"Quintara KV470 " + kPid + L" G", "SNG0000001", "USBG00000000000001");
    Printer h(L"Quintara KV470 " + kPid + L" H", "SNG0000002", "USBG00000000000002");
    ASSERT_TRUE(g.queue->Ok() && h.queue->Ok());
    int count = 0;
    ASSERT_EQ(0, AddNewPrinters(count));
    ASSERT_EQ(2, count);
    std::vector<ZULPrinterInfo> registered;
    ASSERT_TRUE(Db()->GetPrinterList(registered));
    ASSERT_EQ(2u, registered.size());
    for (const Printer* p : {&g, &h}) ASSERT_EQ(0, KvEmuQueueFault(p->Ansi().c_str(), KVEMU_FAULT_DISCONNECTED, 0, 0, 0, 0));
    // The first printer in the database's order is refused, so the last one succeeds.
    const std::wstring kept = registered[0].wstrQueueName, gone = registered[1].wstrQueueName;
    ASSERT_EQ(KVPE_OK, KvPeFailSpoolerCall(L"DeletePrinter", ERROR_ACCESS_DENIED, 1));
    std::vector<ZULPrinterInfo> deleted;
    EXPECT_EQ(-12, ZUL_PR_DeletePrinter(count, deleted));
    ASSERT_EQ(KVPE_OK, KvPeClearSpoolerFailures());
    EXPECT_EQ(1, count);
    ASSERT_EQ(1u, deleted.size());
    EXPECT_EQ(gone, deleted[0].wstrQueueName);
    EXPECT_TRUE(Facts(kept).exists);
    EXPECT_NE(-1, Db()->FindPrinterIndex(kept.c_str()));
    EXPECT_FALSE(Facts(gone).exists);
    EXPECT_EQ(-1, Db()->FindPrinterIndex(gone.c_str()));
    EXPECT_EQ(1u, QueuesOf(kEx).size()) << "the removed printer's EX queue went with it";
    // Once the spooler lets it, the next pass deletes the kept one.
    EXPECT_EQ(0, ZUL_PR_DeletePrinter(count, deleted));
    EXPECT_EQ(1, count);
    EXPECT_FALSE(Facts(kept).exists);
    EXPECT_EQ(-1, Db()->FindPrinterIndex(kept.c_str()));
    EXPECT_EQ(0u, QueuesOf(kEx).size());
    for (const Printer* p : {&g, &h}) KvEmuClearFaults(p->Ansi().c_str());
}

// Queue deletion when the spooler refuses it: -12, the queue stays; once it may, it goes.
TEST_F(Registration, DeletingAnUnlinkedExQueueThatTheSpoolerKeeps) {
    RemoveExQueuesAndPorts();
    kv470emu::EmuQueue stray(L"Kept " + kPid + L" EX", L"", kEx);
    ASSERT_TRUE(stray.Ok());
    ASSERT_EQ(KVPE_OK, KvPeFailSpoolerCall(L"DeletePrinter", ERROR_ACCESS_DENIED, 0));
    int removed = 0;
    EXPECT_EQ(-12, DeleteUnlinkedExDriverPrinters(removed));
    EXPECT_EQ(1, removed);
    EXPECT_TRUE(Facts(stray.Name()).exists);
    ASSERT_EQ(KVPE_OK, KvPeClearSpoolerFailures());
    EXPECT_EQ(0, DeleteUnlinkedExDriverPrinters(removed));
    EXPECT_EQ(1, removed);
    EXPECT_FALSE(Facts(stray.Name()).exists);
}

}  // namespace
