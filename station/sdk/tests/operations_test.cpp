// Initialisation, event resets, the lock operations, prepare-print and the printer information
// of the printer object on the emulated printer and the stepped clock.
#include "layers/printer/emu_memory.h"
#include "common/ZULInterProcessSynch.h"
#include "platform/handles.h"
#include "common/tests/test_files.h"
#include "station/sdk/QRMLock.h"
#include "station/sdk/QRMErrors.h"
#include "station/sdk/QRMKeepAwake.h"
#include "station/sdk/QRMPrinterState.h"
#include "station/sdk/tests/sdk_fixture.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace sdktest {
namespace {

std::vector<Delivered> OfType(const std::vector<Delivered>& all, int type)
{
    std::vector<Delivered> out;
    for (const Delivered& d : all) {
        if (d.type == type) out.push_back(d);
    }
    return out;
}

class Operations : public SdkPrinter {
protected:
    int Setting() {
        std::wstring name = m_queue.Name();
        HANDLE printer = nullptr;
        if (!OpenPrinterW(&name[0], &printer, nullptr)) return -2;
        DWORD value = 0, type = 0, needed = 0;
        const DWORD rc = GetPrinterDataExW(printer, L"PrinterDriverData", L"STMSetting", &type,
                                           reinterpret_cast<LPBYTE>(&value), sizeof(value), &needed);
        ClosePrinter(printer);
        return rc == ERROR_SUCCESS ? static_cast<int>(value) : -1;
    }
    kv470emu::MachineMemory Memory() {
        kv470emu::MachineMemory copy{};
        kv470emu::WithMemory(Emu().c_str(), [&](kv470emu::MachineMemory& m) { copy = m; });
        return copy;
    }
    void WriteFirmware(const char* version) { sdktest::WriteFirmware(version); }
};

// ---- Initialisation ------------------------------------------------------------------------

struct InitRow {
    const char* name;
    uint32_t openFlags;
    uint16_t flags;
    const char* firmware;  // the firmware file's version (the printer has KV10.00)
    uint32_t reportedFlags;
    int32_t aid;           // the automatic nozzle check before printing the printer was told
    int setting;           // STMSetting afterwards
};

TEST_F(Operations, InitialisationRunsItsStepsAndReportsOnce) {
    const std::vector<InitRow> rows = {
        {"no firmware update, monitor off forced", 2, 0x80, "KV10.01", 0x81, 1, 2},
        {"open flag 1 keeps the monitor", 3, 0x80, "KV10.01", 0x80, 1, 0},
        {"nozzle check off before printing", 3, 0x82, "KV10.01", 0x82, 0, 0},
        {"firmware already current counts as done", 3, 0x00, "KV10.00", 0x00, 1, 0},
        {"firmware update first", 3, 0x00, "KV10.01", 0x00, 1, 0},
    };
    for (const InitRow& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        WriteFirmware(row.firmware);
        Open(row.openFlags);
        // Target 8 is taken by the call and held until the finish has reached the application:
        // read inside the callback, where the initialisation thread has ended its work.
        std::atomic<int> lockAtFinish{-1};
        SetInitializeHook([&] {
            uint32_t held = 0;
            lockAtFinish = m_printer->CheckLock(8, &held);
        });
        ASSERT_EQ(m_printer->InitializePrinter(1, row.flags), 0);
        uint32_t bits = 0;
        ASSERT_TRUE(PollUntil(TYPE_FINISH_INITIALIZE, 30));
        EXPECT_EQ(lockAtFinish.load(), QRM_LOCK_STATE_OWNS_LOCK) << "target 8 held until the finish";
        Poll();
        for (Delivered& d : TakeDelivered()) m_seen.push_back(std::move(d));
        const auto finished = OfType(m_seen, TYPE_FINISH_INITIALIZE);
        ASSERT_EQ(finished.size(), 1u);
        EXPECT_EQ(finished[0].handle, 1u);
        EXPECT_EQ(finished[0].InitializeFlag(), row.reportedFlags);
        EXPECT_EQ(finished[0].Result(), 1u) << "1 is success";
        EXPECT_TRUE(OfType(m_seen, TYPE_FINISH_MAINTENANCE).empty()) << "the firmware update reports to the initialisation";
        EXPECT_EQ(Memory().aid, row.aid);
        EXPECT_EQ(Setting(), row.setting);
        EXPECT_EQ(m_printer->CheckLock(8, &bits), QRM_LOCK_STATE_UNLOCKED) << "target 8 given back";
        EXPECT_EQ(QRMKeepAwakeCount(), 0);
        // The close gives back the object's hold of the status monitor.
        m_printer->CloseClient(1);
        EXPECT_EQ(Setting(), 0);
        m_seen.clear();
        TearDown();
    }
}

TEST_F(Operations, TheDriversGuardRefusesInitialisationWithoutALock) {
    Open(2);
    CZULInterProcessSynch writer{CZULInterProcessSynch::NoCounter{}};
    ASSERT_TRUE(writer.CreateObject(6, false));
    ASSERT_TRUE(writer.LockObject());
    EXPECT_EQ(m_printer->InitializePrinter(1, 0x80), QRMERROR_BUSY);
    uint32_t bits = 0;
    EXPECT_EQ(m_printer->CheckLock(8, &bits), QRM_LOCK_STATE_UNLOCKED);
    writer.UnLockObject();
    EXPECT_EQ(m_printer->InitializePrinter(1, 0x80), 0);
    ASSERT_TRUE(PollUntil(TYPE_FINISH_INITIALIZE));
}

TEST_F(Operations, InitialisationRefusals) {
    Open(3);
    ASSERT_EQ(KvPeAddJob(m_queue.Name().c_str(), L"waiting", 10, nullptr), KVPE_OK);
    EXPECT_EQ(m_printer->InitializePrinter(1, 0x80), QRMERROR_EXIST_JOBS);
    ClearSpoolerJobs();
    KvEmuSetError(Emu().c_str(), 0x02);
    KvEmuSetState(Emu().c_str(), KVEMU_ERROR);
    Poll();
    EXPECT_EQ(m_printer->InitializePrinter(1, 0x80), QRMERROR_DIFFERENT_STATUS);
    uint32_t bits = 0;
    EXPECT_EQ(m_printer->CheckLock(8, &bits), QRM_LOCK_STATE_UNLOCKED) << "a refusal after the lock gives it back";
    KvEmuQueueFault(Emu().c_str(), KVEMU_FAULT_DISCONNECTED, 0, 0, 0, 0);
    Poll();
    EXPECT_EQ(m_printer->InitializePrinter(1, 0x80), QRMERROR_OFFLINE);
}

TEST_F(Operations, ClosingDuringTheFirmwareUpdateEndsWithoutACallback) {
    KvEmuSetWorkPolls(Emu().c_str(), 1000);  // the update does not end by itself
    Open(3);
    const DWORD asleep = KvPeClockSleepers();
    ASSERT_EQ(m_printer->InitializePrinter(1, 0x00), 0);
    // The initialisation thread starts the update and then waits for its end on the clock.
    ASSERT_EQ(KvPeClockWaitSleepers(asleep + 1, 60000), 0) << "a guard against a hang only";
    EXPECT_EQ(m_printer->RunningMaintenanceID(), QRM_MAINTENANCE_ID_FIRMWAREUPDATE);
    Poll();
    EXPECT_EQ(State(), QRM_PRINTER_STATUS_FIRMWAREUPDATE);
    // While it runs, the object takes no other initialisation or maintenance.
    EXPECT_EQ(m_printer->InitializePrinter(1, 0x80), QRMERROR_BUSY);
    const uint32_t normal = 0;
    EXPECT_EQ(m_printer->PerformMaintenance(1, 0, &normal, nullptr, false, false), QRMERROR_BUSY);
    m_printer->CloseClient(1);
    m_printer.reset();  // joins the initialisation and maintenance threads
    for (int i = 0; i < 200 && (m_mgr.Running() || m_mgr.QueuedCount() != 0); ++i) Sleep(5);
    EXPECT_TRUE(OfType(TakeDelivered(), TYPE_FINISH_INITIALIZE).empty());
    EXPECT_EQ(QRMKeepAwakeCount(), 0);
}

// ---- Events --------------------------------------------------------------------------------

TEST_F(Operations, EventResets) {
    Open(3);
    Register(2);
    EXPECT_EQ(m_printer->ResetEvent(21304, 1), 0) << "an event that is not active";
    EXPECT_TRUE(TakeDelivered().empty());
    KvEmuSetError(Emu().c_str(), 0x02);  // 21304
    KvEmuSetState(Emu().c_str(), KVEMU_ERROR);
    Poll();
    auto events = OfType(TakeDelivered(), TYPE_EVENT);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].handle, 1u);
    EXPECT_EQ(events[1].handle, 2u);
    ASSERT_EQ(m_printer->ResetEvent(21304, 1), 0);
    Advance(0);
    events = OfType(TakeDelivered(), TYPE_EVENT);
    ASSERT_EQ(events.size(), 2u) << "reset to both handles";
    for (const Delivered& e : events) {
        EXPECT_EQ(e.EventCode(), 21304u);
        EXPECT_EQ(e.Occurred(), 0u);
        EXPECT_EQ(e.U32(offsetof(QRMEventCallbackData, FatalErrorCode)), 0u);
        EXPECT_EQ(e.U32(offsetof(QRMEventCallbackData, Parameter)), 0u);
    }
    EXPECT_TRUE(m_printer->GetActiveEvents().empty());
}

TEST_F(Operations, WithoutAnEventFunctionTheResetEventIsAnsweredByItself) {
    try {
        m_printer = std::make_unique<CQRMPrinter>(m_queue.Name().c_str(), 0, &m_mgr, nullptr, 3);
    } catch (int code) {
        FAIL() << code;
    }
    Register(1, false);
    const uint32_t mark = Mark();
    KvEmuSetError(Emu().c_str(), 0x0C);  // code 36: event 21109, reset required
    KvEmuSetState(Emu().c_str(), KVEMU_ERROR);
    Poll();
    // The reset runs on a thread of its own.
    auto active = [this] {
        for (const QRMEventEntry& e : m_printer->GetActiveEvents()) {
            if (e.EventCode == 21109) return true;
        }
        return false;
    };
    for (int i = 0; i < 200 && active(); ++i) Sleep(10);
    EXPECT_TRUE(ReceivedSince(mark, std::string("rs\x01\x00\x01", 5))) << "the printer reset was sent";
    EXPECT_FALSE(active());
}

TEST_F(Operations, AFailedResetRequestKeepsTheEvent) {
    Open(3);
    KvEmuSetError(Emu().c_str(), 0x0C);
    KvEmuSetState(Emu().c_str(), KVEMU_ERROR);
    Poll();
    TakeDelivered();
    KvEmuQueueFault(Emu().c_str(), KVEMU_FAULT_DISCONNECTED, 1, 0, 0, 0);
    EXPECT_EQ(m_printer->ResetEvent(21109, 1), QRMERROR_RESET_EVENT);
    KvEmuClearFaults(Emu().c_str());
    bool kept = false;
    for (const QRMEventEntry& e : m_printer->GetActiveEvents()) kept = kept || e.EventCode == 21109;
    EXPECT_TRUE(kept);
    Advance(0);
    EXPECT_TRUE(OfType(TakeDelivered(), TYPE_EVENT).empty());
}

// ---- Lock operations and prepare-print ------------------------------------------------------

TEST_F(Operations, LockOperationsMapRefusals) {
    Open(3);
    uint32_t bits = 0;
    ASSERT_EQ(m_printer->Lock(2, &bits), 0);
    EXPECT_EQ(m_printer->Lock(4, &bits), QRMERROR_LOCKED) << "printing over this process's maintenance";
    EXPECT_EQ(m_printer->Lock(1, &bits), QRMERROR_LOCKED) << "the exclusive target needs a free lock";
    ASSERT_EQ(m_printer->Unlock(2), 0);
    ASSERT_EQ(m_printer->Lock(1, &bits), 0);
    ASSERT_EQ(m_printer->Lock(2, &bits), 0);
    EXPECT_EQ(m_printer->Lock(4, &bits), QRMERROR_LOCKED_EXCLUSIVE);
    EXPECT_EQ(bits, 3u) << "the holder's bits come back";
    EXPECT_EQ(m_printer->CheckLock(2, &bits), QRM_LOCK_STATE_OWNS_LOCK);
    // Every information write refuses while this process holds target 2.
    const QRMBuzzerInfo buzzer{1};
    EXPECT_EQ(m_printer->SetPrinterInformation(1, QRM_INFO_ID_BUZZER, &buzzer), QRMERROR_LOCKED_EXCLUSIVE);
    EXPECT_EQ(m_printer->Unlock(2), 0);
    EXPECT_EQ(m_printer->Unlock(1), 0);
    EXPECT_EQ(m_printer->SetPrinterInformation(1, QRM_INFO_ID_BUZZER, &buzzer), 0);
}

TEST_F(Operations, WithoutALockObjectNothingIsLockedAndNothingCanBeTaken) {
    // Another kind of object under the lock mapping's name: the lock object cannot be made.
    kv::platform::UniqueHandle squatter(CreateEventW(nullptr, TRUE, FALSE, QRMLockMappingName(m_queue.Name()).c_str()));
    ASSERT_TRUE(squatter);
    Open(3);
    ASSERT_EQ(m_printer->LockObject(), nullptr);
    uint32_t bits = 9;
    EXPECT_EQ(m_printer->CheckLock(1, &bits), QRM_LOCK_STATE_UNLOCKED);
    EXPECT_EQ(m_printer->Lock(4, &bits), QRMERROR_PARAMETER);
    EXPECT_EQ(m_printer->Unlock(4), QRMERROR_PARAMETER);
    const uint32_t normal = 0;
    EXPECT_EQ(m_printer->PerformMaintenance(1, 0, &normal, nullptr, false, false), QRMERROR_PARAMETER)
        << "a maintenance needs the lock";
    EXPECT_EQ(State(), QRM_PRINTER_STATUS_READY);
}

TEST_F(Operations, PreparePrint) {
    Open(3);
    EXPECT_EQ(m_printer->PreparePrint(1), 0);
    EXPECT_EQ(Memory().prepareM4, 1);
    EXPECT_EQ(m_printer->PreparePrint(0), 0);
    EXPECT_EQ(Memory().prepareM4, 0);
    KvEmuSetState(Emu().c_str(), KVEMU_BUSY);
    Poll();
    EXPECT_EQ(m_printer->PreparePrint(1), QRMERROR_PRINTER_BUSY);
    KvEmuSetError(Emu().c_str(), 0x02);
    KvEmuSetState(Emu().c_str(), KVEMU_ERROR);
    Poll();
    const uint32_t mark = Mark();
    EXPECT_EQ(m_printer->PreparePrint(1), QRMERROR_DIFFERENT_STATUS);
    EXPECT_EQ(Mark(), mark) << "no request";
}

// ---- Printer information --------------------------------------------------------------------

TEST_F(Operations, InformationReadsFromTheStatusAndThePrinter) {
    KvEmuSetPaper(Emu().c_str(), 2926, 1, 1200);
    const KvEmuInk lettered{0x04, 'w', 0};
    KvEmuSetInk(Emu().c_str(), 5, &lettered);
    KvEmuSetSerial(Emu().c_str(), "KV47SN0042");
    Open(3);
    QRMPrinterInfo printer{};
    ASSERT_EQ(m_printer->GetPrinterInformation(QRM_INFO_ID_PRINTERINFO, &printer), 0);
    EXPECT_EQ(std::wstring(printer.SerialNumber), L"KV47SN0042");
    EXPECT_FALSE(std::wstring(printer.ModelName).empty()) << "the queue's driver";
    QRMAllInfo all{};
    ASSERT_EQ(m_printer->GetPrinterInformation(QRM_INFO_ID_ALL, &all), 0);
    EXPECT_EQ(all.Paper.PaperType, 701);
    EXPECT_EQ(all.Paper.PaperRemaining, 1200u);
    EXPECT_EQ(all.Paper.PaperWidth, 203);
    EXPECT_EQ(all.Ink.InkRemainingAmount[0], 60);
    EXPECT_EQ(all.Ink.InkRemainingAmount[5], -1) << "a state letter";
    EXPECT_EQ(all.Ink.InkRemainingAmount[6], -1);
    EXPECT_EQ(all.Ink.InkRemainingAmount[7], -1);
    EXPECT_EQ(all.MaintenanceTank.MaintenanceTank, 40);
    QRMFirmwareVersionInfo version{};
    ASSERT_EQ(m_printer->GetPrinterInformation(QRM_INFO_ID_FIRMWAREVERSION, &version), 0);
    EXPECT_EQ(std::wstring(version.FirmwareVersion), L"KV10.00");
    EXPECT_EQ(version.VersionStatus, 1u) << "the file is newer";
    QRMTotalPrintInfo total{};
    ASSERT_EQ(m_printer->GetPrinterInformation(QRM_INFO_ID_TOTALNUMBERPRINT, &total), 0);
    EXPECT_EQ(total.TotalNumberPrint, 0x2710u);
    QRMPeriodicNozzleCheckInfo aid{};
    ASSERT_EQ(m_printer->GetPrinterInformation(QRM_INFO_ID_PERIODICNOZZLECHECK, &aid), 0);
    EXPECT_EQ(aid.ePeriodNozzleCheck, 0u) << "on";
    QRMEnergySavingInfo energy{};
    ASSERT_EQ(m_printer->GetPrinterInformation(QRM_INFO_ID_ENERGYSAVING, &energy), 0);
    EXPECT_EQ(energy.EnergySaving, 3u) << "an unknown sleep time reads as 3";
    KvEmuQueueFault(Emu().c_str(), KVEMU_FAULT_NA, 1, 0, 0, 0);
    EXPECT_EQ(m_printer->GetPrinterInformation(QRM_INFO_ID_BUZZER, &energy), QRMERROR_REQUEST);
}

// A printer that stops answering reads as offline for every id, the status ids included, with
// the record left as the caller gave it and nothing sent; once it answers again (the offline
// event clearing by itself) the status ids read its values. (The object answers from one copy of the connected flag and the record, which
// a poll changes together; no call runs between the two a test could hook, so a poll landing
// between two separate reads cannot be forced from here.)
TEST_F(Operations, InformationOfAPrinterThatStoppedAnsweringIsOffline) {
    KvEmuSetPaper(Emu().c_str(), 2926, 1, 1200);
    Open(3 | QRM_OPEN_FLAG_OFFLINE_AUTO_CLEAR);
    KvEmuSetConnected(Emu().c_str(), 0);
    Poll();
    const int32_t ids[] = {QRM_INFO_ID_PRINTERINFO,     QRM_INFO_ID_FIRMWAREVERSION, QRM_INFO_ID_PAPER,
                           QRM_INFO_ID_INK,             QRM_INFO_ID_MAINTENANCETANK, QRM_INFO_ID_BUZZER,
                           QRM_INFO_ID_ENERGYSAVING,    QRM_INFO_ID_TOTALNUMBERPRINT, QRM_INFO_ID_ALL,
                           QRM_INFO_ID_PERIODICNOZZLECHECK, QRM_INFO_ID_MEDIATABLE, QRM_INFO_ID_HEATER,
                           QRM_INFO_ID_CSICINFO,        QRM_INFO_ID_CSICTCODE};
    const uint32_t mark = Mark();
    for (const int32_t id : ids) {
        SCOPED_TRACE(id);
        uint8_t record[512];
        std::memset(record, 0xA5, sizeof(record));
        EXPECT_EQ(m_printer->GetPrinterInformation(id, record), QRMERROR_OFFLINE);
        const bool untouched = std::all_of(record, record + sizeof(record), [](uint8_t b) { return b == 0xA5; });
        EXPECT_TRUE(untouched);
    }
    EXPECT_EQ(Mark(), mark) << "nothing sent";
    KvEmuSetConnected(Emu().c_str(), 1);
    Poll();
    QRMPaperInfo paper{};
    ASSERT_EQ(m_printer->GetPrinterInformation(QRM_INFO_ID_PAPER, &paper), 0);
    EXPECT_EQ(paper.PaperRemaining, 1200u);
    EXPECT_EQ(paper.PaperWidth, 203);
}

TEST_F(Operations, InformationWritesCheckTheirValues) {
    Open(3);
    const uint32_t mark = Mark();
    const QRMBuzzerInfo badBuzzer{2};
    EXPECT_EQ(m_printer->SetPrinterInformation(1, QRM_INFO_ID_BUZZER, &badBuzzer), QRMERROR_PARAMETER);
    EXPECT_EQ(Mark(), mark) << "nothing sent";
    const QRMEnergySavingInfo energy{9};
    ASSERT_EQ(m_printer->SetPrinterInformation(1, QRM_INFO_ID_ENERGYSAVING, &energy), 0);
    EXPECT_EQ(Memory().sleepTime, 3) << "above 6 is sent as 3";
    const QRMHeaterInfo heater{1};
    ASSERT_EQ(m_printer->SetPrinterInformation(1, QRM_INFO_ID_HEATER, &heater), 0);
    EXPECT_EQ(Memory().heaterOff, 1);
    const QRMPeriodicNozzleCheckInfo off{1};
    ASSERT_EQ(m_printer->SetPrinterInformation(1, QRM_INFO_ID_PERIODICNOZZLECHECK, &off), 0);
    EXPECT_EQ(Memory().periodicNozzleCheck, 0) << "the printer was told: off";
    KvEmuSetPaper(Emu().c_str(), 0, 1, 0);
    Poll();
    const QRMPaperFeedInfo feed{-2, 0, 4};
    EXPECT_EQ(m_printer->SetPrinterInformation(1, QRM_INFO_ID_PAPERFEED, &feed), QRMERROR_NO_PAPER);
    KvEmuQueueFault(Emu().c_str(), KVEMU_FAULT_DISCONNECTED, 0, 0, 0, 0);
    Poll();
    EXPECT_EQ(m_printer->SetPrinterInformation(1, QRM_INFO_ID_HEATER, &heater), QRMERROR_OFFLINE);
    const QRMSTMInfo stm{1};
    EXPECT_EQ(m_printer->SetPrinterInformation(1, QRM_INFO_ID_STM, &stm), 0) << "id 106 works offline";
    EXPECT_EQ(Setting(), 2);
}

TEST_F(Operations, TheStatusMonitorSwitchCountsEachHandleOnce) {
    Open(3);
    const QRMSTMInfo off{1}, on{0}, bad{2};
    EXPECT_EQ(m_printer->SetPrinterInformation(1, QRM_INFO_ID_STM, &bad), QRMERROR_PARAMETER);
    ASSERT_EQ(m_printer->SetPrinterInformation(1, QRM_INFO_ID_STM, &off), 0);
    ASSERT_EQ(m_printer->SetPrinterInformation(1, QRM_INFO_ID_STM, &off), 0);
    ASSERT_EQ(m_printer->SetPrinterInformation(2, QRM_INFO_ID_STM, &off), 0);
    EXPECT_EQ(m_printer->STMSwitch().Count(), 2);
    ASSERT_EQ(m_printer->SetPrinterInformation(1, QRM_INFO_ID_STM, &on), 0);
    EXPECT_EQ(Setting(), 2) << "handle 2 still holds";
    ASSERT_EQ(m_printer->SetPrinterInformation(1, QRM_INFO_ID_STM, &on), 0);
    EXPECT_EQ(m_printer->STMSwitch().Count(), 1) << "a second on of handle 1 lowers nothing";
    m_printer->CloseClient(2);
    EXPECT_EQ(m_printer->STMSwitch().Count(), 0);
    EXPECT_EQ(Setting(), 0);
}

}  // namespace
}  // namespace sdktest
