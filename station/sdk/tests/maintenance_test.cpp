// Maintenance operations of the printer object on the emulated printer and the stepped clock:
// the refusals, one finish callback per operation to the handle that asked, the file jobs and
// their names, the time-outs, the nozzle results, the firmware update and the non-genuine-ink
// hold with its answers.
#include "layers/printer/emu_memory.h"
#include "layers/printer/firmware/firmware_image.h"
#include "layers/printer/job_decoder.h"
#include "common/ZULErrorTblUtil.h"
#include "common/tests/test_files.h"
#include "station/sdk/QRMErrors.h"
#include "station/sdk/QRMKeepAwake.h"
#include "station/sdk/QRMPrinterState.h"
#include "platform/spooler.h"
#include "station/sdk/tests/sdk_fixture.h"

#include <cstring>
#include <functional>

namespace sdktest {
namespace {

const std::string kNormalCleaning("CH\x02\x00\x00\x00", 6);
const std::string kPowerCleaning("CH\x02\x00\x00\x10", 6);
const std::string kDiagnosisCleaning("NC\x02\x00\x00\x01", 6);

std::vector<Delivered> OfType(const std::vector<Delivered>& all, int type)
{
    std::vector<Delivered> out;
    for (const Delivered& d : all) {
        if (d.type == type) out.push_back(d);
    }
    return out;
}

void SetInk(const std::string& emu, uint32_t slot, uint8_t value)
{
    static const uint8_t colors[6] = {0x05, 0x06, 0x03, 0x07, 0x01, 0x04};
    const KvEmuInk ink{colors[slot], value, value};
    KvEmuSetInk(emu.c_str(), slot, &ink);
}

void SetNozzleCheck(const std::string& emu, bool on)
{
    kv470emu::WithMemory(emu.c_str(), [on](kv470emu::MachineMemory& m) { m.nozzleCheckOn = on ? 1 : 0; });
}

QRMPrinterFileInfo PrinterFile(const std::wstring& path, const std::wstring& name)
{
    QRMPrinterFileInfo f{};
    wcsncpy(f.FilePath, path.c_str(), 259);
    wcsncpy(f.JobName, name.c_str(), 63);
    return f;
}

class Maintenance : public SdkPrinter {};

struct Refusal {
    const char* name;
    std::function<void(Maintenance&)> setup;
    int32_t id;
    uint32_t cleaningType;
    int result;
};

TEST_F(Maintenance, RefusalsSendNothingAndHoldNothing) {
    const std::vector<Refusal> rows = {
        {"offline",
         [](Maintenance& t) {
             KvEmuQueueFault(t.Emu().c_str(), KVEMU_FAULT_DISCONNECTED, 0, 0, 0, 0);
             t.Poll();
         },
         0, 0, QRMERROR_OFFLINE},
        {"own printing target", [](Maintenance& t) { ASSERT_EQ(t.m_printer->Lock(4, nullptr), 0); }, 0, 0,
         QRMERROR_LOCKED},
        {"own exclusive and printing targets",
         [](Maintenance& t) {
             ASSERT_EQ(t.m_printer->Lock(1, nullptr), 0);
             ASSERT_EQ(t.m_printer->Lock(4, nullptr), 0);
         },
         0, 0, QRMERROR_LOCKED_EXCLUSIVE},
        {"error other than 50",
         [](Maintenance& t) {
             KvEmuSetError(t.Emu().c_str(), 0x02);
             KvEmuSetState(t.Emu().c_str(), KVEMU_ERROR);
             t.Poll();
         },
         0, 0, QRMERROR_DIFFERENT_STATUS},
        {"printing", [](Maintenance& t) {
             KvEmuSetState(t.Emu().c_str(), KVEMU_PRINTING);
             t.Poll();
         }, 1, 0, QRMERROR_DIFFERENT_STATUS},
        {"jobs in the spooler",
         [](Maintenance& t) { ASSERT_EQ(KvPeAddJob(t.m_queue.Name().c_str(), L"report", 100, nullptr), KVPE_OK); }, 0, 0,
         QRMERROR_EXIST_JOBS},
        {"power cleaning with a slot at 4",
         [](Maintenance& t) {
             SetInk(t.Emu(), 2, 4);
             t.Poll();
         },
         0, 1, QRMERROR_INK_LOW},
        {"power cleaning with the tank at 11",
         [](Maintenance& t) {
             KvEmuSetTank(t.Emu().c_str(), 11);
             t.Poll();
         },
         0, 1, QRMERROR_MAINTENANCE_BOX},
        {"normal cleaning with the tank at 1",
         [](Maintenance& t) {
             KvEmuSetTank(t.Emu().c_str(), 1);
             t.Poll();
         },
         0, 0, QRMERROR_MAINTENANCE_BOX},
        {"cleaning with a tank state letter",
         [](Maintenance& t) {
             KvEmuSetTank(t.Emu().c_str(), 'n');
             t.Poll();
         },
         0, 0, QRMERROR_MAINTENANCE_BOX},
        {"diagnosis cleaning with the periodic check off", [](Maintenance& t) { SetNozzleCheck(t.Emu(), false); }, 2, 0,
         QRMERROR_NOZZLECHECK_OFF},
        {"automatic nozzle check with the periodic check off", [](Maintenance& t) { SetNozzleCheck(t.Emu(), false); },
         3, 0, QRMERROR_NOZZLECHECK_OFF},
        {"firmware already current",
         [](Maintenance& t) { sdktest::WriteFirmware("KV10.00"); }, 5, 0, QRMERROR_NOTNEED_FIRMUPDATE},
        {"firmware file too short for its version (nothing sent)",
         [](Maintenance& t) { sdktest::WriteFirmware("KV10.01", 1769511 + 6); }, 5, 0, QRMERROR_MAINTENANCE},
        {"firmware file missing",
         [](Maintenance& t) { kvtest::RemoveTestFile(L"ProgramData\\Quintara\\KV470\\firmware\\KV470FW.bin"); }, 5, 0,
         QRMERROR_MAINTENANCE},
        {"unknown id", nullptr, 7, 0, QRMERROR_PARAMETER},
    };
    for (const Refusal& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        Open();
        if (row.setup) row.setup(*this);
        const uint32_t mark = Mark();
        const uint32_t cleaning = row.cleaningType;
        uint32_t target = 7;
        EXPECT_EQ(m_printer->PerformMaintenance(1, row.id, row.id == 0 ? &cleaning : nullptr,
                                                row.id == 2 || row.id == 3 ? &target : nullptr, false, false),
                  row.result);
        EXPECT_FALSE(ReceivedSince(mark, kNormalCleaning) || ReceivedSince(mark, kPowerCleaning));
        EXPECT_EQ(m_printer->RunningMaintenanceID(), -1);
        EXPECT_EQ(QRMKeepAwakeCount(), 0);
        uint32_t bits = 0;
        m_printer->Unlock(1);
        m_printer->Unlock(4);
        EXPECT_EQ(m_printer->CheckLock(2, &bits), QRM_LOCK_STATE_UNLOCKED) << "target 2 given back";
        Poll();
        EXPECT_TRUE(OfType(TakeDelivered(), TYPE_FINISH_MAINTENANCE).empty());
        TearDown();
    }
}

TEST_F(Maintenance, PrinterFileRecordsAreChecked) {
    Open();
    std::wstring longName(64, L'n');
    QRMPrinterFileInfo f{};
    wcsncpy(f.FilePath, DataPath(L"maintenance\\NozzleCheck.prn").c_str(), 259);
    for (int i = 0; i < 64; ++i) f.JobName[i] = L'n';  // no room for the end: 64 characters
    EXPECT_EQ(m_printer->PerformMaintenance(1, 101, &f, nullptr, false, false), QRMERROR_PARAMETER);
    const QRMPrinterFileInfo missing = PrinterFile(DataPath(L"maintenance\\absent.prn"), L"job");
    EXPECT_EQ(m_printer->PerformMaintenance(1, 101, &missing, nullptr, false, false), QRMERROR_MAINTENANCE);
    EXPECT_EQ(m_printer->RunningMaintenanceID(), -1);
    uint32_t bits = 0;
    EXPECT_EQ(m_printer->CheckLock(2, &bits), QRM_LOCK_STATE_UNLOCKED);
}

TEST_F(Maintenance, ACleaningEndsInOneCallbackToTheHandleThatAsked) {
    Open();
    Register(2);
    const uint32_t mark = Mark();
    const uint32_t normal = 0;
    ASSERT_EQ(StartMaintenance(2, 0, &normal), 0);
    EXPECT_TRUE(ReceivedSince(mark, kNormalCleaning));
    EXPECT_EQ(State(), QRM_PRINTER_STATUS_MAINTENANCE);
    EXPECT_EQ(QRMKeepAwakeCount(), 1);
    uint32_t bits = 0;
    EXPECT_EQ(m_printer->CheckLock(2, &bits), QRM_LOCK_STATE_OWNS_LOCK);
    EXPECT_EQ(m_printer->PerformMaintenance(1, 0, &normal, nullptr, false, false), QRMERROR_BUSY);
    EXPECT_EQ(m_printer->InitializePrinter(1, 0x80), QRMERROR_BUSY);

    ASSERT_TRUE(PollUntil(TYPE_FINISH_MAINTENANCE));
    Poll();
    for (Delivered& d : TakeDelivered()) m_seen.push_back(std::move(d));
    const auto finished = OfType(m_seen, TYPE_FINISH_MAINTENANCE);
    ASSERT_EQ(finished.size(), 1u) << "one callback, to handle 2 only";
    EXPECT_EQ(finished[0].handle, 2u);
    EXPECT_EQ(finished[0].MaintenanceID(), 0u);
    EXPECT_EQ(finished[0].Result(), 1u);
    EXPECT_EQ(finished[0].record.size(), sizeof(QRMFinishMaintenanceCallbackData));
    // The state went to maintenance and back, to both handles.
    EXPECT_FALSE(OfType(m_seen, TYPE_CHANGE_STATE).empty());
    EXPECT_EQ(QRMKeepAwakeCount(), 0) << "the post-process gave the count back";
    EXPECT_EQ(m_printer->CheckLock(2, &bits), QRM_LOCK_STATE_UNLOCKED);
    EXPECT_EQ(m_printer->RunningMaintenanceID(), -1);
    EXPECT_EQ(State(), QRM_PRINTER_STATUS_READY);
}

// A client that calls the SDK from its finish callback (status, then the next operation).
CQRMPrinter* g_again = nullptr;
int g_againResult = 99;
void CALLBACK StartAgain(QRMFinishMaintenanceCallbackData* d)
{
    OnMaintenance(d);
    if (g_again == nullptr) return;
    CQRMPrinter* printer = g_again;
    g_again = nullptr;
    const uint32_t normal = 0;
    int32_t state = -1;
    printer->GetStatus(&state);
    g_againResult = printer->PerformMaintenance(1, 0, &normal, nullptr, false, false);
}

TEST_F(Maintenance, AFinishCallbackMayStartTheNextOperation) {
    try {
        m_printer = std::make_unique<CQRMPrinter>(m_queue.Name().c_str(), 0, &m_mgr, nullptr, 3);
    } catch (int code) {
        FAIL() << code;
    }
    m_printer->SetCallbackAddress(1, OnEvent, OnPrint, StartAgain, OnInitialize, OnChangeState);
    ASSERT_EQ(KvPeClockWaitIdle(5000), 0);
    const uint32_t normal = 0;
    g_again = m_printer.get();
    ASSERT_EQ(StartMaintenance(1, 0, &normal), 0);
    ASSERT_TRUE(PollUntil(TYPE_FINISH_MAINTENANCE));
    // Lock target 2 is given back after the callback returns, so the call inside it is refused,
    // and returns: nothing waits on the delivery thread.
    EXPECT_EQ(g_againResult, QRMERROR_LOCKED);
    Poll();
    EXPECT_EQ(QRMKeepAwakeCount(), 0);
    EXPECT_EQ(StartMaintenance(1, 0, &normal), 0) << "free once it returned";
    m_seen.clear();
    ASSERT_TRUE(PollUntil(TYPE_FINISH_MAINTENANCE));
    EXPECT_EQ(OfType(m_seen, TYPE_FINISH_MAINTENANCE).size(), 1u);
}

TEST_F(Maintenance, AnAidErrorPassesTheStateCheckAndMachineControlRefusesInTheErrorState) {
    Open();
    KvEmuSetError(Emu().c_str(), 0x28);  // code 50, automatic nozzle check
    KvEmuSetState(Emu().c_str(), KVEMU_ERROR);
    Poll();
    EXPECT_EQ(State(), QRM_PRINTER_STATUS_ERROR);
    const uint32_t mark = Mark();
    const uint32_t power = 1;
    // Not -16: the SDK lets a cleaning through an automatic-nozzle-check error; machine control
    // reads the printer's state before the exchange and refuses it while the printer is in error.
    EXPECT_EQ(m_printer->PerformMaintenance(1, 0, &power, nullptr, false, false), QRMERROR_MAINTENANCE);
    EXPECT_FALSE(ReceivedSince(mark, kPowerCleaning));
    uint32_t bits = 0;
    EXPECT_EQ(m_printer->CheckLock(2, &bits), QRM_LOCK_STATE_UNLOCKED);
}

struct FileJob {
    int32_t id;
    const char* jobName;  // the module list's uuid
    const char* file;
};

// The dots a job fires, as a decoder of the printer's own reads it.
int64_t DotsOf(const std::string& job)
{
    kv470emu::JobDecoder decoder(kv470emu::Kv470HeadFacts, nullptr);
    const bool ok = decoder.Feed(reinterpret_cast<const uint8_t*>(job.data()), job.size()) && decoder.Finish();
    return ok ? decoder.Job().dotsFired : -1;
}

TEST_F(Maintenance, PatternPrintsEndWhenThePrinterPrintedTheirJob) {
    for (const FileJob& row : {FileJob{1, "NC-5D0B7A3E-2F41-4C8B-9E63-0A1D2C3B4E5F", "NozzleCheck.prn"},
                               FileJob{4, "GA-7E2C9B14-6A3D-4F50-8B21-3C4D5E6F7A8B", "GapAdjust.prn"},
                               FileJob{6, "PF-9C8B7A6D-5E4F-4031-8272-6354A5B6C7D8", "PfAdjust.prn"}}) {
        SCOPED_TRACE(row.id);
        SetUp();
        Open();
        KvPeResetJobDecoding(Emu().c_str());
        ASSERT_EQ(StartMaintenance(1, row.id), 0);
        ASSERT_EQ(KvPeJobCount(m_queue.Name().c_str()), 1u) << "a raw spooler job";
        KvPeJob job{};
        ASSERT_EQ(KvPeGetJob(m_queue.Name().c_str(), 0, &job), KVPE_OK);
        EXPECT_EQ(std::wstring(job.document), std::wstring(row.jobName, row.jobName + std::strlen(row.jobName)));
        // Machine control's spooler thread writes the pattern in real time, off the stepped clock:
        // the printer's time moves on once the whole job is spooled, not while the SDK's wait for
        // the printed job could run out before the last bytes are written.
        for (int i = 0; i < 4000 && !job.ended; ++i) {
            Sleep(5);
            KvPeGetJob(m_queue.Name().c_str(), 0, &job);
        }
        ASSERT_TRUE(job.ended) << "the pattern's job was spooled whole";
        ASSERT_TRUE(PollUntil(TYPE_FINISH_MAINTENANCE));
        // The pattern reached the printer whole: its page decoded, dot for dot the file's.
        KvEmuDecodedJob decoded{};
        decoded.size = sizeof decoded;
        ASSERT_EQ(KvPeGetDecodedJob(Emu().c_str(), &decoded), KVPE_OK);
        EXPECT_EQ(decoded.ok, 1) << decoded.error;
        EXPECT_EQ(decoded.pages, 1);
        EXPECT_EQ(decoded.remoteBlocks, 2);
        EXPECT_EQ(decoded.offset, Pattern(row.file).size());
        EXPECT_EQ(decoded.dotsFired, DotsOf(Pattern(row.file)));
        if (row.id == 1) {
            EXPECT_EQ(decoded.dotsFired, 6 * 180 * 12) << "every nozzle of the six rows, one dash each";
        }
        const auto finished = OfType(m_seen, TYPE_FINISH_MAINTENANCE);
        ASSERT_EQ(finished.size(), 1u);
        EXPECT_EQ(finished[0].MaintenanceID(), static_cast<uint32_t>(row.id));
        EXPECT_EQ(finished[0].Result(), 1u);
        EXPECT_FALSE(OfType(m_seen, TYPE_FINISH_PRINT).empty()) << "the printed job is reported too";
        m_seen.clear();
        TearDown();
    }
}

// What the spooler lists of the queue, as a queue-empty check asks it.
DWORD SpoolerJobs(HANDLE printer)
{
    DWORD needed = 0, returned = 0;
    kv::platform::CurrentSpooler().EnumJobs(printer, 0, 10, 1, nullptr, 0, &needed, &returned);
    if (needed == 0) return 0;
    std::vector<BYTE> buffer(needed);
    if (!kv::platform::CurrentSpooler().EnumJobs(printer, 0, 10, 1, buffer.data(), needed, &needed, &returned)) return 99;
    return returned;
}

TEST_F(Maintenance, TwoCheckPatternsOneAfterTheOtherBothPrint) {
    // A printed pattern leaves the spooler, so the second maintenance finds its queue empty (it
    // was refused with -22 while printed jobs stayed listed).
    Open();
    std::wstring name = m_queue.Name();
    HANDLE queue = nullptr;
    ASSERT_TRUE(kv::platform::CurrentSpooler().OpenPrinter(&name[0], &queue, nullptr));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        KvPeResetJobDecoding(Emu().c_str());
        ASSERT_EQ(StartMaintenance(1, 1), 0);
        KvPeJob job{};
        for (int i = 0; i < 4000 && !(KvPeGetJob(m_queue.Name().c_str(), round, &job) == KVPE_OK && job.ended); ++i)
            Sleep(5);
        ASSERT_TRUE(job.ended) << "the pattern's job was spooled whole";
        EXPECT_EQ(SpoolerJobs(queue), 0u) << "the ended job is gone from the spooler";
        ASSERT_TRUE(PollUntil(TYPE_FINISH_MAINTENANCE));
        const auto finished = OfType(m_seen, TYPE_FINISH_MAINTENANCE);
        ASSERT_EQ(finished.size(), 1u);
        EXPECT_EQ(finished[0].MaintenanceID(), 1u);
        EXPECT_EQ(finished[0].Result(), 1u);
        KvEmuDecodedJob decoded{};
        decoded.size = sizeof decoded;
        ASSERT_EQ(KvPeGetDecodedJob(Emu().c_str(), &decoded), KVPE_OK);
        EXPECT_EQ(decoded.pages, 1) << "the pattern reached the printer";
        EXPECT_EQ(SpoolerJobs(queue), 0u);
        m_seen.clear();
    }
    kv::platform::CurrentSpooler().ClosePrinter(queue);
}

TEST_F(Maintenance, AJobNameMismatchFailsDeletesTheJobAndRepermitsTheNozzleCheckOnIdle) {
    Open();
    kv470emu::WithMemory(Emu().c_str(), [](kv470emu::MachineMemory& m) { m.nozzleCheckNotPermitted = 1; });
    ASSERT_EQ(StartMaintenance(1, 1), 0);
    Poll();  // printing under the pattern's name
    KvEmuSetPrinted(Emu().c_str(), "another job", 0);  // what the printer reports instead
    const uint32_t mark = Mark();
    ASSERT_TRUE(PollUntil(TYPE_FINISH_MAINTENANCE));
    const auto finished = OfType(m_seen, TYPE_FINISH_MAINTENANCE);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].Result(), 0u);
    EXPECT_GT(Mark(), mark) << "the job deletion reached the printer";
    // The next time the printer becomes idle the nozzle check is permitted again.
    KvEmuSetState(Emu().c_str(), KVEMU_BUSY);
    Poll();
    KvEmuSetState(Emu().c_str(), KVEMU_IDLE);
    Poll();
    int32_t notPermitted = -1;
    kv470emu::WithMemory(Emu().c_str(), [&](kv470emu::MachineMemory& m) { notPermitted = m.nozzleCheckNotPermitted; });
    EXPECT_EQ(notPermitted, 0);
}

TEST_F(Maintenance, APrinterFileEndsWhenItsJobIsReportedPrinted) {
    Open();
    const QRMPrinterFileInfo file = PrinterFile(DataPath(L"maintenance\\NozzleCheck.prn"), L"station report");
    ASSERT_EQ(StartMaintenance(1, 101, &file), 0);
    ASSERT_TRUE(PollUntil(TYPE_FINISH_MAINTENANCE));
    const auto finished = OfType(m_seen, TYPE_FINISH_MAINTENANCE);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].MaintenanceID(), 101u);
    EXPECT_EQ(finished[0].Result(), 1u);
}

struct Timeout {
    const char* name;
    bool settings;  // the settings file's [Job] Timeout=30 is installed
    int32_t id;
    uint32_t workPolls;
    uint64_t notBeforeMs;
    uint64_t byMs;
};

TEST_F(Maintenance, OperationsThatNeverEndTimeOut) {
    const std::vector<Timeout> rows = {
        {"[Job] Timeout of the settings file", true, 1, 100000, 27000, 36000},
        {"a pattern print, 150 s", false, 1, 100000, 147000, 156000},
        {"a printer file, 600 s", false, 101, 100000, 597000, 606000},
        {"a cleaning that never ends, 600000 ms", false, 0, 0, 597000, 606000},
    };
    for (const Timeout& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        if (!row.settings) kvtest::RemoveTestFile(L"ProgramFiles\\Quintara\\KV470\\x64\\Ashgrove.dll.ini");
        KvEmuSetWorkPolls(Emu().c_str(), row.workPolls);
        Open();
        const QRMPrinterFileInfo file = PrinterFile(DataPath(L"maintenance\\GapAdjust.prn"), L"report");
        const uint32_t normal = 0;
        // The waiter's 600000 ms count from its first sleep: StartMaintenance lets it get there first.
        ASSERT_EQ(StartMaintenance(1, row.id,
                                   row.id == 0     ? static_cast<const void*>(&normal)
                                   : row.id == 101 ? static_cast<const void*>(&file)
                                                   : nullptr),
                  0);
        Advance(row.notBeforeMs);
        EXPECT_TRUE(OfType(TakeDelivered(), TYPE_FINISH_MAINTENANCE).empty()) << "still waiting";
        Advance(row.byMs - row.notBeforeMs);
        // A file job's waiter is woken by the poll's event, not by the clock, and finishes in real
        // time: its callback is waited for while the time stands.
        std::vector<Delivered> finished = OfType(TakeDelivered(), TYPE_FINISH_MAINTENANCE);
        for (int i = 0; i < 2000 && finished.empty(); ++i) {
            Sleep(5);
            finished = OfType(TakeDelivered(), TYPE_FINISH_MAINTENANCE);
        }
        ASSERT_EQ(finished.size(), 1u);
        EXPECT_EQ(finished[0].Result(), 0u);
        EXPECT_EQ(m_printer->RunningMaintenanceID(), -1);
        TearDown();
    }
}

TEST_F(Maintenance, DiagnosisAndAutomaticChecksWriteTheNozzleResult) {
    struct Row {
        int32_t id;
        bool clogged;
        uint32_t expected;
    };
    for (const Row& row : {Row{2, true, 1u}, Row{2, false, 0u}, Row{3, true, 1u}}) {
        SCOPED_TRACE(row.id);
        SetUp();
        kv470emu::WithMemory(Emu().c_str(), [&](kv470emu::MachineMemory& m) {
            for (int i = 0; i < 6; ++i) std::snprintf(m.nozzleGroups[i], sizeof(m.nozzleGroups[i]), "000");
            if (row.clogged) std::snprintf(m.nozzleGroups[3], sizeof(m.nozzleGroups[3]), "010");
        });
        Open();
        uint32_t result = 77;
        ASSERT_EQ(StartMaintenance(1, row.id, nullptr, &result), 0);
        EXPECT_EQ(State(), QRM_PRINTER_STATUS_MAINTENANCE);
        ASSERT_TRUE(PollUntil(TYPE_FINISH_MAINTENANCE));
        const auto finished = OfType(m_seen, TYPE_FINISH_MAINTENANCE);
        ASSERT_EQ(finished.size(), 1u);
        EXPECT_EQ(finished[0].Result(), 1u);
        EXPECT_EQ(finished[0].ResultTarget(), &result) << "the caller's target comes back";
        EXPECT_EQ(result, row.expected);
        m_seen.clear();
        TearDown();
    }
}

TEST_F(Maintenance, AFirmwareUpdateShowsItsStateAndTheForcedOneIgnoresTheSpooler) {
    for (int32_t id : {5, 100}) {
        SCOPED_TRACE(id);
        SetUp();
        Open();
        if (id == 100) {
            ASSERT_EQ(KvPeAddJob(m_queue.Name().c_str(), L"waiting", 10, nullptr), KVPE_OK);
        }
        if (id == 5) {
            ASSERT_EQ(KvPeAddJob(m_queue.Name().c_str(), L"waiting", 10, nullptr), KVPE_OK);
            EXPECT_EQ(m_printer->PerformMaintenance(1, id, nullptr, nullptr, false, false), QRMERROR_EXIST_JOBS);
            ClearSpoolerJobs();
        }
        ASSERT_EQ(StartMaintenance(1, id), 0);
        EXPECT_EQ(State(), QRM_PRINTER_STATUS_FIRMWAREUPDATE);
        ASSERT_TRUE(PollUntil(TYPE_FINISH_MAINTENANCE));
        const auto finished = OfType(m_seen, TYPE_FINISH_MAINTENANCE);
        ASSERT_EQ(finished.size(), 1u);
        EXPECT_EQ(finished[0].MaintenanceID(), 5u) << "id 100 runs as id 5";
        EXPECT_EQ(finished[0].Result(), 1u);
        m_seen.clear();
        TearDown();
    }
}

// An update counts as done only when the printer, asked after its restart, reports the image's
// version: a damaged image, one shorter than its length says, or a printer that refuses the
// image ends in error (the printer said error for a while, then idle with its old version).
TEST_F(Maintenance, AFirmwareUpdateIsDoneOnlyWhenThePrinterReportsTheImagesVersion) {
    struct Row {
        const char* name;
        std::function<void(Maintenance&)> arrange;
        uint32_t result;  // of the finish callback: 1 done, 0 failed
        const char* version;
    };
    auto damaged = [](Maintenance&) {
        auto image = kv470emu::firmware::MakeImage("KV10.01");
        image[4096] ^= 0x01;
        kvtest::WriteTestFile(L"ProgramData\\Quintara\\KV470\\firmware\\KV470FW.bin",
                              std::string(image.begin(), image.end()));
    };
    const Row rows[] = {
        {"a good image", nullptr, 1, "KV10.01"},
        {"a damaged image", damaged, 0, "KV10.00"},
        {"shorter than its length says", [](Maintenance&) { sdktest::WriteFirmware("KV10.01", 1769518 + 10); }, 0, "KV10.00"},
        {"the printer refuses it", [](Maintenance& t) { KvEmuSetFirmwareRefusal(t.Emu().c_str(), 1); }, 0, "KV10.00"},
        {"not an image: the printer prints it and stays idle with its version",
         [](Maintenance&) {
             std::string bytes(1769511 + 64, '\0');
             std::memcpy(&bytes[1769511], "KV10.01", 7);
             kvtest::WriteTestFile(L"ProgramData\\Quintara\\KV470\\firmware\\KV470FW.bin", bytes);
         },
         0, "KV10.00"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        KvEmuSetWorkPolls(Emu().c_str(), 2);
        if (row.arrange) row.arrange(*this);
        Open();
        ASSERT_EQ(StartMaintenance(1, 5), 0);
        ASSERT_TRUE(PollUntil(TYPE_FINISH_MAINTENANCE));
        const auto finished = OfType(m_seen, TYPE_FINISH_MAINTENANCE);
        ASSERT_EQ(finished.size(), 1u);
        EXPECT_EQ(finished[0].Result(), row.result);
        KvEmuFirmwareInfo info{};
        ASSERT_EQ(KvEmuGetFirmware(Emu().c_str(), &info), 0);
        EXPECT_EQ(std::string(info.version), row.version);
        const bool anImage = std::strstr(row.name, "not an image") == nullptr;
        EXPECT_EQ(info.taken + info.refused, anImage ? 1u : 0u) << "what reached the printer as an image";
        m_seen.clear();
        TearDown();
    }
}

// The non-genuine-ink reminder: region 8 reminds every time once a reminder was recorded.
class NonGenuine : public Maintenance {
protected:
    void SetUp() override {
        Maintenance::SetUp();
        ASSERT_EQ(KvPeSetUserGeoId(215), KVPE_OK);  // a nation of regional code 8
        KvEmuSetNonGenuine(Emu().c_str(), 1u << 2);  // slot 2 (C)
    }
    void TearDown() override {
        Maintenance::TearDown();
        KvPeSetUserGeoId(GEOID_NOT_AVAILABLE);
    }
    void OpenReminding() {
        Open(3);
        m_printer->WendrinController()->UpdateNotificationTime();
        Poll();
        ClearDelivered();
    }
};

TEST_F(NonGenuine, TheCleaningWaitsForTheAnswerAndOkStartsIt) {
    OpenReminding();
    const uint32_t mark = Mark();
    const uint32_t normal = 0;
    ASSERT_EQ(m_printer->PerformMaintenance(1, 0, &normal, nullptr, false, false), 0);
    EXPECT_FALSE(ReceivedSince(mark, kNormalCleaning)) << "held";
    EXPECT_EQ(m_printer->RunningMaintenanceID(), -1);
    uint32_t bits = 0;
    EXPECT_EQ(m_printer->CheckLock(2, &bits), QRM_LOCK_STATE_OWNS_LOCK) << "target 2 kept";
    Poll();
    auto events = OfType(TakeDelivered(), TYPE_EVENT);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].EventCode(), 22206u);
    EXPECT_EQ(events[0].Occurred(), 1u);
    EXPECT_EQ(events[0].U32(offsetof(QRMEventCallbackData, Parameter)), 3u) << "slot 2 counted from 1";
    ASSERT_EQ(m_printer->ResetEvent(22206, 1), 0);
    EXPECT_TRUE(ReceivedSince(mark, kNormalCleaning)) << "resumed";
    ASSERT_TRUE(PollUntil(TYPE_FINISH_MAINTENANCE));
    const auto finished = OfType(m_seen, TYPE_FINISH_MAINTENANCE);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].Result(), 1u);
    EXPECT_EQ(QRMKeepAwakeCount(), 0);
    EXPECT_EQ(m_printer->CheckLock(2, &bits), QRM_LOCK_STATE_UNLOCKED);
}

TEST_F(NonGenuine, CancelWithTheCartridgeStillInReportsTheReminderAgain) {
    OpenReminding();
    const uint32_t mark = Mark();
    const uint32_t normal = 0;
    ASSERT_EQ(m_printer->PerformMaintenance(1, 0, &normal, nullptr, false, false), 0);
    Poll();
    TakeDelivered();
    ASSERT_EQ(m_printer->ResetEvent(22206, 2), 0);
    Poll();
    const auto events = OfType(TakeDelivered(), TYPE_EVENT);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].Occurred(), 0u) << "answered";
    EXPECT_EQ(events[1].EventCode(), 22206u);
    EXPECT_EQ(events[1].Occurred(), 1u) << "and reported again";
    EXPECT_FALSE(ReceivedSince(mark, kNormalCleaning));
    EXPECT_EQ(QRMKeepAwakeCount(), 1) << "the request waits on, counted once";
}

TEST_F(NonGenuine, APrinterObjectClosedWhileTheReminderWaitsGivesTheKeepAwakeCountBack) {
    OpenReminding();
    const uint32_t normal = 0;
    ASSERT_EQ(QRMKeepAwakeCount(), 0);
    ASSERT_EQ(m_printer->PerformMaintenance(1, 0, &normal, nullptr, false, false), 0);
    EXPECT_EQ(QRMKeepAwakeCount(), 1) << "held work keeps the computer awake";
    m_printer.reset();
    EXPECT_EQ(QRMKeepAwakeCount(), 0) << "the held request went with its printer object";

    // Answered, the request's own end gives the count back, once.
    OpenReminding();
    ASSERT_EQ(m_printer->PerformMaintenance(1, 0, &normal, nullptr, false, false), 0);
    ASSERT_EQ(m_printer->ResetEvent(22206, 1), 0);
    EXPECT_EQ(QRMKeepAwakeCount(), 1) << "handed on to the running cleaning";
    m_printer.reset();
    EXPECT_EQ(QRMKeepAwakeCount(), 0) << "the cleaning's thread gave it back at the close";
}

TEST_F(NonGenuine, APrinterErrorWithAutoRecoveryAnswersTheReminder) {
    const std::wstring table = kvtest::WriteTestFile(L"ErrorTable.ini", Fixture("ErrorTable.ini"));
    CZULErrorTblUtil errors;
    errors.SetTablePath(table);
    OpenReminding();
    m_printer->SetErrorTable(&errors);
    const uint32_t normal = 0;
    ASSERT_EQ(m_printer->PerformMaintenance(1, 0, &normal, nullptr, false, false), 0);
    Poll();
    TakeDelivered();
    KvEmuSetError(Emu().c_str(), 0x02);  // the paper cover, 21304: AutoRecoveryForDriver=1
    KvEmuSetState(Emu().c_str(), KVEMU_ERROR);
    bool answered = false;
    for (int i = 0; i < 10 && !answered; ++i) {
        Poll();
        for (Delivered& d : TakeDelivered()) m_seen.push_back(std::move(d));
        for (const Delivered& e : OfType(m_seen, TYPE_EVENT)) {
            answered = answered || (e.EventCode() == 22206u && e.Occurred() == 0u);
        }
    }
    EXPECT_TRUE(answered) << "the waiting reminder was answered (button 2) by the printer's error";
    // The cartridge is still in and the printer in error: the reminder ends without the
    // cleaning, which is reported failed to its handle and holds nothing any more.
    ASSERT_TRUE(PollUntil(TYPE_FINISH_MAINTENANCE));
    const auto finished = OfType(m_seen, TYPE_FINISH_MAINTENANCE);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].handle, 1u);
    EXPECT_EQ(finished[0].MaintenanceID(), 0u);
    EXPECT_EQ(finished[0].Result(), 0u);
    EXPECT_EQ(QRMKeepAwakeCount(), 0);
    uint32_t bits = 0;
    EXPECT_EQ(m_printer->CheckLock(2, &bits), QRM_LOCK_STATE_UNLOCKED) << "target 2 given back";
    m_printer->SetErrorTable(nullptr);
}

TEST_F(NonGenuine, AHeldPrinterFileKeepsItsPathAndJobName) {
    OpenReminding();
    {
        QRMPrinterFileInfo file = PrinterFile(DataPath(L"maintenance\\PfAdjust.prn"), L"held report");
        ASSERT_EQ(m_printer->PerformMaintenance(1, 101, &file, nullptr, false, false), 0);
        std::memset(&file, 0xEE, sizeof(file));  // the caller's record is gone by the answer
    }
    EXPECT_EQ(KvPeJobCount(m_queue.Name().c_str()), 0u) << "held";
    ASSERT_EQ(m_printer->ResetEvent(22206, 1), 0);
    KvPeJob job{};
    ASSERT_EQ(KvPeGetJob(m_queue.Name().c_str(), 0, &job), KVPE_OK);
    EXPECT_EQ(std::wstring(job.document), L"held report");
    ASSERT_TRUE(PollUntil(TYPE_FINISH_MAINTENANCE));
    const auto finished = OfType(m_seen, TYPE_FINISH_MAINTENANCE);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].MaintenanceID(), 101u);
    EXPECT_EQ(finished[0].Result(), 1u);
}

TEST_F(NonGenuine, WithoutOpenFlag2NothingIsHeld) {
    Open(1);
    m_printer->WendrinController()->UpdateNotificationTime();
    const uint32_t mark = Mark();
    const uint32_t normal = 0;
    ASSERT_EQ(m_printer->PerformMaintenance(1, 0, &normal, nullptr, false, false), 0);
    EXPECT_TRUE(ReceivedSince(mark, kNormalCleaning));
}

}  // namespace
}  // namespace sdktest
