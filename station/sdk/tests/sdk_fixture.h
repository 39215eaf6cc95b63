// A printer object on an emulated KV470 under the stepped clock, with the installer's files in a
// test folder (module list, firmware and pattern files, the SDK's settings file) and every
// callback recorded with its record's bytes.
#pragma once

#include "layers/platformemu/platformemu_control.h"
#include "layers/printer/emu_queue.h"
#include "layers/printer/kv470emu_control.h"
#include "station/sdk/Ashgrove.h"
#include "station/sdk/QRMCallbackMgr.h"
#include "station/sdk/QRMPrinter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sdktest {

// Writes the installation's firmware file (data id 1009) as an image of our layout with that
// version (firmware_image.h), 64 bytes longer than the minimum; a non-zero `length` cuts it
// short there.
void WriteFirmware(const char* version, size_t length = 0);

// One delivered callback.
struct Delivered {
    int type = 0;
    uint32_t handle = 0;
    std::vector<uint8_t> record;  // the record's bytes as the application got them
    bool nullFirst = true;        // TYPE_CHANGE_STATE: the first argument was null
    DWORD thread = 0;

    uint32_t U32(size_t offset) const;
    // Fields by name, at the offsets of this build.
    uint32_t EventCode() const;
    uint32_t Occurred() const;
    uint32_t MaintenanceID() const;
    uint32_t Result() const;
    uint32_t InitializeFlag() const;
    void* ResultTarget() const;
};

// What the callbacks delivered, in order (all fixtures share it: callbacks are plain functions).
std::vector<Delivered> TakeDelivered();
void ClearDelivered();

// Runs on the delivery thread inside the finish-initialise callback, before it is recorded
// (and so before the finished initialisation gives back its lock); empty: nothing runs.
void SetInitializeHook(std::function<void()> hook);

// The application's functions that record.
void CALLBACK OnEvent(QRMEventCallbackData* d);
void CALLBACK OnPrint(QRMFinishPrintCallbackData* d);
void CALLBACK OnMaintenance(QRMFinishMaintenanceCallbackData* d);
void CALLBACK OnInitialize(QRMFinishInitializeCallbackData* d);
void CALLBACK OnChangeState(void* first, QRMChangeStateCallbackData* d);

// Text of a fixture file kept with the tests (fixtures/NAME).
std::string Fixture(const char* name);
// A maintenance pattern as the build generated it (NozzleCheck.prn, GapAdjust.prn, PfAdjust.prn).
std::string Pattern(const char* name);

class SdkPrinter : public ::testing::Test {
public:  // the rows of table tests set the printer up through these
    // The emulator's queue on the test driver of its own.
    SdkPrinter() = default;
    // The emulator's queue `queue` of the driver `driver` (a queue of that name that an installer
    // added is taken over: it keeps its driver and gets the emulator's library).
    SdkPrinter(const std::wstring& queue, const std::wstring& driver)
        : m_queue{queue, kv470emu::EmuQueue::kDefaultLibrary, driver}
    {
    }
    void SetUp() override;
    void TearDown() override;

    // Opens the printer object (open flags as the main object passes them) and registers
    // handle 1 with every callback; waits for the polling thread's first sleep.
    void Open(uint32_t flags = 3);
    void Register(uint32_t handle, bool withEventFunction = true);
    // Asks for a maintenance as an application does; once it is running, waits until its waiting
    // thread sleeps in the clock. The next status poll wakes it: a waiter still on its way when
    // time moved on took its first look at the printer only after later polls had changed it again
    // (a pattern's "printing" gone by, the pattern reported failed).
    int StartMaintenance(uint32_t handle, int32_t id, const void* parameter = nullptr, void* resultTarget = nullptr);
    // Moves the clock by ms (polls every 1500), lets every thread settle (the object's event-reset
    // threads, which run outside the clock, until they ended), and waits until the queued
    // callbacks have been delivered and their post-processes have run.
    void Advance(uint64_t ms);
    void Poll() { Advance(1500); }
    // Polls until a callback of the type arrived (`polls` polls, more on a slow machine); the
    // callbacks seen meanwhile are kept in m_seen.
    bool PollUntil(int type, int polls = 20);
    int32_t State();
    std::string Emu() const { return m_queue.AnsiName(); }
    // Commands the emulated printer received since the mark.
    uint32_t Mark() const { return KvEmuCommandCount(Emu().c_str()); }
    bool ReceivedSince(uint32_t mark, const std::string& bytes) const;
    // Empties the spooler form's job table of the queue, the ended jobs its control functions still read too.
    void ClearSpoolerJobs();
    // Full path of a file under the test folder's program data (fixtures of maintenance).
    std::wstring DataPath(const std::wstring& relative) const;

    kv470emu::EmuQueue m_queue{kv470emu::EmuQueue::UniqueName(L"KV470 Printer")};
    CQRMCallbackMgr m_mgr;
    std::unique_ptr<CQRMPrinter> m_printer;
    std::vector<Delivered> m_seen;
};

}  // namespace sdktest
