// The printer object on the stepped clock with an emulated printer: its state from the
// printer and from another process's lock, the polls' change-state and event callbacks to
// every handle with its own Handle, and the close of one handle.
#include "layers/platformemu/platformemu_control.h"
#include "layers/printer/emu_queue.h"
#include "layers/printer/kv470emu_control.h"
#include "platform/handles.h"
#include "station/machinecontrol/requests/HIDInfo.h"
#include "station/sdk/Ashgrove.h"
#include "station/sdk/QRMErrors.h"
#include "station/sdk/QRMPrinter.h"
#include "station/sdk/QRMPrinterState.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

// One shape for both callback kinds, so a test can check their relative order in a single list;
// type says how to read a and b. param1 is filled for events only, nullFirst for state changes
// only.
struct Delivered {
    int type;
    uint32_t handle;
    uint32_t a;  // event code / new state
    uint32_t b;  // occurred flag / old state
    uint32_t param1;
    bool nullFirst;
};
// Guards g_delivered, which the callbacks append to while the test body may be swapping it out in
// Poll().
std::mutex g_lock;
std::vector<Delivered> g_delivered;

// Narrowing to 32 bits loses nothing here, since the tests register small integers (1 and 2) as
// handles.
uint32_t HandleOf(void* handle) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle)); }

void CALLBACK OnEvent(QRMEventCallbackData* d)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_delivered.push_back({TYPE_EVENT, HandleOf(d->Handle), d->EventCode, d->IsEventOccurred, d->Parameter[0], false});
}
void CALLBACK OnChangeState(void* first, QRMChangeStateCallbackData* d)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_delivered.push_back({TYPE_CHANGE_STATE, HandleOf(d->Handle), d->stNewStatus, d->stOldStatus, 0, first == nullptr});
}

class PrinterObjectTest : public ::testing::Test {
protected:
    // The clock is switched to stepping before Open() can construct a printer, so polling advances
    // only when a test moves the time.
    void SetUp() override {
        ASSERT_TRUE(m_queue.Ok());
        KvEmuReset(m_queue.AnsiName().c_str());
        ASSERT_EQ(KvPeClockStep(2000000), KVPE_OK);
        // The emulated printer on USB, under the model's ids and the USB id it reports.
        ASSERT_EQ(KvPeReset(), KVPE_OK);
        const CHIDInfo model;
        ASSERT_EQ(KvPePlugPrinter(m_queue.Name().c_str(), static_cast<WORD>(model.GetVendorId()),
                                  static_cast<WORD>(model.GetProductId()), L"KV47000001SERIAL01"),
                  KVPE_OK);
        // The list is global and outlives each fixture, so leftovers of an earlier test would
        // otherwise be counted in the first Poll().
        std::lock_guard<std::mutex> lock(g_lock);
        g_delivered.clear();
    }
    void TearDown() override {
        // The printer goes first, while the clock is still stepped; otherwise its polling could
        // carry on in real time during teardown.
        m_printer.reset();
        KvPeClockReal();
    }
    // The constructor reports failure by throwing an int error code, which is turned into a test
    // failure here.
    void Open(uint32_t flags = 3) {
        try {
            m_printer = std::make_unique<CQRMPrinter>(m_queue.Name().c_str(), 0, &m_mgr, nullptr, flags);
        } catch (int code) {
            FAIL() << "open failed with " << code;
        }
    }
    // Registers a handle and waits for the first poll.
    void Register(uint32_t handle) {
        // Read before registering, so that a poll finishing right after the call still counts as a
        // change. Only the first registration waits in the loop: with before == 0 it sleeps until
        // the count moves, while a second handle finds a nonzero count and goes straight to the
        // idle wait.
        const uint32_t before = m_printer->PollCount();
        m_printer->SetCallbackAddress(handle, OnEvent, nullptr, nullptr, nullptr, OnChangeState);
        for (int i = 0; i < 5000 && m_printer->PollCount() == before && before == 0; ++i) Sleep(1);
        ASSERT_EQ(KvPeClockWaitIdle(5000), 0);
    }
    // One poll, then the callbacks it queued.
    std::vector<Delivered> Poll() {
        EXPECT_EQ(KvPeClockAdvance(1500), 0);
        // Advancing the clock only makes the poll happen; its callbacks are delivered by the
        // manager in real time. Both conditions are needed, because the queue can be empty while
        // the last callback is still running.
        for (int i = 0; i < 5000 && (m_mgr.Running() || m_mgr.QueuedCount() != 0); ++i) Sleep(1);
        std::lock_guard<std::mutex> lock(g_lock);
        std::vector<Delivered> out;
        // Swapping empties the shared list, so each call returns just what arrived since the
        // previous one.
        out.swap(g_delivered);
        return out;
    }
    int32_t State() {
        // Starts at a value no test expects, so a GetStatus that leaves it unwritten shows up.
        int32_t state = -1;
        EXPECT_EQ(m_printer->GetStatus(&state), QRMERROR_NO_ERROR);
        return state;
    }

    kv470emu::EmuQueue m_queue{kv470emu::EmuQueue::UniqueName(L"KV470 Printer")};
    CQRMCallbackMgr m_mgr;
    // Declared last and so destroyed first: the printer holds a pointer to m_mgr and must not
    // outlive it.
    std::unique_ptr<CQRMPrinter> m_printer;
};

TEST_F(PrinterObjectTest, UnknownQueueFailsBeforeAnyMachineControl) {
    try {
        CQRMPrinter printer(L"No such queue", 0, &m_mgr, nullptr, 3);
        FAIL() << "opened";
    } catch (int code) {
        EXPECT_EQ(code, QRMERROR_OPEN_QUEUE);
    }
}

TEST_F(PrinterObjectTest, PollsReportStateChangesAndEventsToEveryHandle) {
    Open();
    EXPECT_EQ(State(), QRM_PRINTER_STATUS_READY);
    ASSERT_NO_FATAL_FAILURE(Register(1));
    ASSERT_NO_FATAL_FAILURE(Register(2));
    {
        const auto first = Poll();
        std::string what;
        for (const auto& d : first) what += " " + std::to_string(d.type) + ":" + std::to_string(d.a) + "/" + std::to_string(d.b) + "/" + std::to_string(static_cast<int>(d.param1));
        EXPECT_TRUE(first.empty()) << "an idle printer reports nothing:" << what;
    }

    const std::string emu = m_queue.AnsiName();
    KvEmuSetError(emu.c_str(), 0x02);  // error code 10
    // The clock stands still between the two setters, so the next poll sees error and state
    // together.
    KvEmuSetState(emu.c_str(), KVEMU_ERROR);
    auto seen = Poll();
    EXPECT_EQ(State(), QRM_PRINTER_STATUS_ERROR);
    // Two handles times two records. State changes come first for both handles (indexes 0 and 1),
    // then the events (2 and 3), hence the 2 + i below.
    ASSERT_EQ(seen.size(), 4u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(seen[i].type, TYPE_CHANGE_STATE);
        EXPECT_EQ(seen[i].handle, static_cast<uint32_t>(i + 1)) << "each handle gets its own record";
        EXPECT_EQ(seen[i].a, static_cast<uint32_t>(QRM_PRINTER_STATUS_ERROR));
        EXPECT_EQ(seen[i].b, static_cast<uint32_t>(QRM_PRINTER_STATUS_READY));
        EXPECT_TRUE(seen[i].nullFirst);
        EXPECT_EQ(seen[2 + i].type, TYPE_EVENT);
        EXPECT_EQ(seen[2 + i].handle, static_cast<uint32_t>(i + 1));
        EXPECT_EQ(seen[2 + i].a, 21304u);
        EXPECT_EQ(seen[2 + i].b, 1u) << "occurred";
    }
    EXPECT_TRUE(Poll().empty()) << "the same event is not reported twice";

    ASSERT_EQ(m_printer->CloseClient(1), QRMERROR_NO_ERROR);
    // Only the state is set back, not the error bits; leaving the error state is enough for the
    // event to be reported again with flag 0.
    KvEmuSetState(emu.c_str(), KVEMU_IDLE);
    seen = Poll();
    ASSERT_EQ(seen.size(), 2u) << "only the open handle hears";
    EXPECT_EQ(seen[0].type, TYPE_CHANGE_STATE);
    EXPECT_EQ(seen[0].handle, 2u);
    EXPECT_EQ(seen[1].type, TYPE_EVENT);
    EXPECT_EQ(seen[1].a, 21304u);
    EXPECT_EQ(seen[1].b, 0u) << "cleared";
    EXPECT_EQ(State(), QRM_PRINTER_STATUS_READY);
}

TEST_F(PrinterObjectTest, AnOfflinePrinterRaisesTheCommunicationEventUntilAnswered) {
    Open();
    ASSERT_NO_FATAL_FAILURE(Register(1));
    Poll();
    KvEmuQueueFault(m_queue.AnsiName().c_str(), KVEMU_FAULT_DISCONNECTED, 0, 0, 0, 0);
    auto seen = Poll();
    EXPECT_EQ(State(), QRM_PRINTER_STATUS_OFFLINE);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].a, static_cast<uint32_t>(QRM_PRINTER_STATUS_OFFLINE));
    EXPECT_EQ(seen[1].a, 35101u);
    EXPECT_EQ(seen[1].b, 1u);
    EXPECT_NE(seen[1].param1, 0u) << "the last connection error";
    // Back online: with open flags 3 the printer stays offline until 35101 is answered.
    KvEmuClearFaults(m_queue.AnsiName().c_str());
    // An empty result passes too: the refresh is allowed but not required, while a state change
    // would fail.
    for (const auto& d : Poll()) {
        // Only the communication event, its parameter refreshed with the connection error.
        EXPECT_EQ(d.type, TYPE_EVENT);
        EXPECT_EQ(d.a, 35101u);
    }
    EXPECT_EQ(State(), QRM_PRINTER_STATUS_OFFLINE);
    EXPECT_EQ(m_printer->GetActiveEvents().size(), 1u);
    EXPECT_EQ(m_printer->GetActiveEvents()[0].EventCode, 35101);
}

TEST_F(PrinterObjectTest, WithOpenFlag4TheCommunicationEventClearsByItself) {
    // 7 is the default 3 plus bit 4; the steps otherwise match the previous test, so the different
    // outcome comes from that bit.
    Open(7);
    ASSERT_NO_FATAL_FAILURE(Register(1));
    Poll();
    KvEmuQueueFault(m_queue.AnsiName().c_str(), KVEMU_FAULT_DISCONNECTED, 0, 0, 0, 0);
    // Drops the offline records, leaving only the recovery for the next Poll().
    Poll();
    KvEmuClearFaults(m_queue.AnsiName().c_str());
    auto seen = Poll();
    EXPECT_EQ(State(), QRM_PRINTER_STATUS_READY);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].a, 35101u);
    EXPECT_EQ(seen[1].b, 0u);
}

TEST_F(PrinterObjectTest, AnotherProcesssLockGivesTheLockedStates) {
    // No handle is registered and the clock is never advanced, so GetStatus itself has to notice
    // the lock coming and going.
    Open();
    struct Row {
        uint32_t target;
        int32_t state;
    };
    for (const Row& row : {Row{1, QRM_PRINTER_STATUS_LOCKED_EXCLUSIVE}, Row{4, QRM_PRINTER_STATUS_LOCKED}}) {
        const std::wstring ready = L"Local\\KvSdkPrinterLock_" + std::to_wstring(GetCurrentProcessId());
        // Manual-reset and initially unsignalled. The name is the same for both rows, so the first
        // event must be gone before the second is created, or its signalled state would carry
        // over.
        kv::platform::UniqueHandle readyEvent(CreateEventW(nullptr, TRUE, FALSE, ready.c_str()));
        wchar_t self[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring folder(self);
        // Keeps the path up to and including the last backslash: C:\t\a.exe becomes C:\t\. The
        // helper must therefore sit beside the test executable.
        folder.resize(folder.find_last_of(L'\\') + 1);
        std::wstring command = L"\"" + folder + L"sdk_lock_holder.exe\" \"" + m_queue.Name() + L"\" " +
                               std::to_wstring(row.target) + L" " + ready;
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi{};
        // CreateProcessW may write to its command line, so it gets the string's own mutable
        // buffer.
        ASSERT_TRUE(CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
        kv::platform::UniqueHandle process(pi.hProcess);
        CloseHandle(pi.hThread);
        const HANDLE both[2] = {readyEvent.get(), process.get()};
        // Waiting on the process as well ends the wait early if the helper dies before signalling;
        // that returns index 1 and fails the assertion.
        ASSERT_EQ(WaitForMultipleObjects(2, both, FALSE, 30000), static_cast<DWORD>(WAIT_OBJECT_0));
        EXPECT_EQ(State(), row.state) << "target " << row.target;
        TerminateProcess(process.get(), 9);
        // TerminateProcess returns before the process has necessarily ended, and its lock and
        // event handles go only with it.
        WaitForSingleObject(process.get(), 30000);
        EXPECT_EQ(State(), QRM_PRINTER_STATUS_READY);
    }
}

TEST(PrinterState, FromTheRecordAndTheObject) {
    QRMPrinterStatusRecord status{};
    status.stStateValid = 1;
    // Indexed by eState. The mapping is not one to one: codes 1 and 5 both give 6, codes 6 and 7
    // both give 3.
    const int32_t byCode[9] = {2, 6, 1, 0, 5, 6, 3, 3, 4};
    for (int32_t code = 0; code <= 8; ++code) {
        status.eState = code;
        EXPECT_EQ(QRMToPrinterState(true, status), byCode[code]) << "state code " << code;
    }
    status.eState = MCPrtStt_Unknown;
    EXPECT_EQ(QRMToPrinterState(true, status), QRM_PRINTER_STATUS_OFFLINE);
    // Code 3 maps to 0 in the table, so the offline results below come from the false argument and
    // then from the cleared valid flag.
    status.eState = 3;
    EXPECT_EQ(QRMToPrinterState(false, status), QRM_PRINTER_STATUS_OFFLINE);
    status.stStateValid = 0;
    EXPECT_EQ(QRMToPrinterState(true, status), QRM_PRINTER_STATUS_OFFLINE);
    status.stStateValid = 1;
    // eState is still 3, which alone would give 0, so each result below is decided by the lock
    // arguments or the id. A lock held by another wins over the id.
    EXPECT_EQ(QRMObjectPrinterState(QRM_LOCK_STATE_LOCKED_BY_OTHER, 5, 5, true, status), 200);
    EXPECT_EQ(QRMObjectPrinterState(QRM_LOCK_STATE_LOCKED_BY_OTHER, 4, -1, true, status), 201);
    EXPECT_EQ(QRMObjectPrinterState(QRM_LOCK_STATE_OWNS_LOCK, 1, 5, true, status), 100);
    for (int32_t id : {0, 2, 3}) EXPECT_EQ(QRMObjectPrinterState(0, 0, id, true, status), 6) << "maintenance " << id;
    // Id 1 is the one that lets the record's own state through, here 0.
    EXPECT_EQ(QRMObjectPrinterState(0, 0, 1, true, status), 0);
}

}  // namespace
