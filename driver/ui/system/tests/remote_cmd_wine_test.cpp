// The printer's timers through CRemoteCmd under Wine: the setting job goes through the spooler
// seam (the emulated platform's job table) to the emulated KV470, which applies it; the query goes
// through the D4 pass-through of the driver's status module (Tellvane, installed in the driver
// folder) to the same printer. The queue's driver names the status monitor's model data file,
// whose template gives the status module the driver folder and the bidirectional library.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "driver/statusmonitor/utilities/tests/test_driver.h"
#include "driver/ui/system/CRemoteCmd.h"
#include "layers/driverinstall/driver_install.h"
#include "layers/driverinstall/module_names.h"
#include "layers/platformemu/platformemu_control.h"
#include "layers/printer/emu_queue.h"
#include "layers/printer/kv470emu_control.h"
#include "platform/spooler.h"

namespace kv::driversystem {
namespace {

constexpr const wchar_t* kStatusModule = kv::layers::modules::kTellvane;

std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring p(path);
    return p.substr(0, p.find_last_of(L'\\') + 1);
}

class RemoteCmd : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::wstring pid = std::to_wstring(GetCurrentProcessId());
        s_driver = L"KV470 Timers Driver " + pid;
        const std::string file = "KV470TM" + stmtest::Narrow(pid);
        const std::wstring folder = stmtest::DriverFolder() + L"\\";
        const std::wstring vif = folder + std::wstring(file.begin(), file.end()) + L".INF";
        stmtest::Write(vif, "[User Mode Printer Driver Information]\r\nSADatI=" + file + ".DAT\r\n");
        s_installed = stmtest::InstallDriver(s_driver, vif);
        s_queue = std::make_unique<kv470emu::EmuQueue>(kv470emu::EmuQueue::UniqueName(L"KV470 timers"),
                                                       kv470emu::EmuQueue::kDefaultLibrary, s_driver);
        stmtest::Write(folder + std::wstring(file.begin(), file.end()) + L".DAT",
                       "[Install]\r\nREGPATH = DRV, \"HKEY_LOCAL_MACHINE\\Software\\Norda\\Ulvex\\Driver\\" +
                           stmtest::Narrow(s_driver) +
                           "\"\r\nREGENTER = DRV, \"InstallPath\", DRIVERDIR\r\n"
                           "REGENTER = DRV, \"RYXAPI32\", \"KV470RYX.dll\"\r\n"
                           "REGENTER = DRV, \"ModelID\", \"KV470\"\r\n");
        s_module = folder + kStatusModule;
        s_installed = s_installed &&
                      layers::InstallFile(ProgramFolder() + L"statusmodule\\" + kStatusModule, s_module);
    }
    static void TearDownTestSuite() {
        s_queue.reset();
        DeletePrinterDriverW(nullptr, nullptr, const_cast<LPWSTR>(s_driver.c_str()));
    }
    void SetUp() override {
        ASSERT_TRUE(s_installed) << "the driver and its status module";
        ASSERT_TRUE(s_queue->Ok());
        printer_ = s_queue->AnsiName();
        ASSERT_EQ(0, KvEmuReset(printer_.c_str()));
        ASSERT_EQ(0, KvEmuResetMemory(printer_.c_str()));
        ASSERT_EQ(0, KvEmuResetDecoding(printer_.c_str()));
        module_ = s_module;
    }

    int Query(unsigned kind, int* value) {
        CRemoteCmd cmd(kind);
        return cmd.SendByStm(s_queue->Name().c_str(), module_.c_str(), value);
    }

    static inline std::unique_ptr<kv470emu::EmuQueue> s_queue;
    static inline std::wstring s_driver, s_module;
    static inline bool s_installed = false;
    std::string printer_;
    std::wstring module_;
};

TEST_F(RemoteCmd, SettingJobsReachThePrinterAndQueriesReadThemBack) {
    platform::SpoolerPrinter printer(s_queue->Name().c_str(), PRINTER_ACCESS_USE);
    ASSERT_TRUE(printer);
    const DWORD jobsBefore = KvPeJobCount(s_queue->Name().c_str());
    CRemoteCmd powerOff(kTimerPowerOff);
    ASSERT_EQ(1, powerOff.SetTimerValue(300));
    ASSERT_EQ(1, powerOff.SendByPrintJob(printer.get()));
    CRemoteCmd sleep(kTimerSleep);
    ASSERT_EQ(1, sleep.SetTimerValue(60));
    ASSERT_EQ(1, sleep.SendByPrintJob(printer.get()));

    int32_t minutes = 0, seconds = 0;
    ASSERT_EQ(0, KvEmuGetTimers(printer_.c_str(), &minutes, &seconds));
    EXPECT_EQ(300, minutes);
    EXPECT_EQ(3600, seconds);
    // Two raw one-page documents under the setting job's name, with the job's bytes.
    ASSERT_EQ(jobsBefore + 2, KvPeJobCount(s_queue->Name().c_str()));
    KvPeJob job{};
    ASSERT_EQ(0, KvPeGetJob(s_queue->Name().c_str(), jobsBefore, &job));
    EXPECT_STREQ(L"NORDA PrinterSetting", job.document);
    EXPECT_STREQ(L"RAW", job.datatype);
    EXPECT_EQ(1u, job.pages);
    EXPECT_EQ(1u, job.ended);
    EXPECT_EQ(27u + 13 + 4 + 8 + 4 + 4, job.totalBytes);
    std::vector<uint8_t> bytes(256);
    const uint64_t n = KvEmuJobBytes(printer_.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_EQ(60u + 63u, n);
    const std::string first(bytes.begin(), bytes.begin() + 60);
    EXPECT_EQ(std::string("\0\0\0\x1B\x01@QTL 1284.4\n@QTL     \n\x1B(R\x08\0\0REMOTE1LD\0\0OT\x04\0\0\x01\x2C\x01SV\0\0\x1B\0\0\0",
                          60),
              first);

    int value = -1;
    ASSERT_EQ(1, Query(kTimerPowerOff, &value));
    EXPECT_EQ(300, value);
    ASSERT_EQ(1, Query(kTimerSleep, &value));
    EXPECT_EQ(60, value);
}

TEST_F(RemoteCmd, QueriesOfPrinterValues) {
    struct Case {
        unsigned kind;
        int32_t powerOff, sleep;
        int result, value;
    };
    const Case cases[] = {
        {kTimerPowerOff, 0xFFFF, -1, 1, 0},    // no value
        {kTimerSleep, -1, 0xFFFF, 1, 0},
        {kTimerPowerOff, 751, -1, 0, 0},       // out of range
        {kTimerSleep, -1, 43201, 0, 0},
        {kTimerPowerOff, 750, -1, 1, 750},
        {kTimerSleep, -1, 43200, 1, 720},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(0, KvEmuSetTimers(printer_.c_str(), c.powerOff, c.sleep));
        int value = -1;
        EXPECT_EQ(c.result, Query(c.kind, &value)) << c.kind << " " << c.powerOff << " " << c.sleep;
        EXPECT_EQ(c.value, value);
    }
    // A printer that does not answer, a missing module or function, missing arguments: 0, value 0.
    KvEmuQueueFault(printer_.c_str(), KVEMU_FAULT_NO_REPLY, 0, 0, 0, 0);
    int value = -1;
    EXPECT_EQ(0, Query(kTimerPowerOff, &value));
    EXPECT_EQ(0, value);
    KvEmuClearFaults(printer_.c_str());
    CRemoteCmd cmd(kTimerPowerOff);
    value = -1;
    EXPECT_EQ(0, cmd.SendByStm(s_queue->Name().c_str(), (ProgramFolder() + L"NoSuchModule.dll").c_str(), &value));
    EXPECT_EQ(0, value);
    // A module without the D4 pass-through (the bidirectional library itself).
    EXPECT_EQ(0, cmd.SendByStm(s_queue->Name().c_str(), (ProgramFolder() + L"KV470RYX.dll").c_str(), &value));
    EXPECT_EQ(0, cmd.SendByStm(nullptr, module_.c_str(), &value));
    EXPECT_EQ(0, cmd.SendByStm(s_queue->Name().c_str(), module_.c_str(), nullptr));
    CRemoteCmd other(2);
    EXPECT_EQ(0, other.SetTimerValue(10));
    EXPECT_EQ(0, other.SendByStm(s_queue->Name().c_str(), module_.c_str(), &value));
}

// A failed or short write: the job stops at once and the send reports failure; the spooler is
// left with no open document. A spooler that takes rows in parts still gets every byte.
TEST_F(RemoteCmd, WritesAreChecked) {
    platform::FakeSpooler fake;
    fake.AddPrinter(L"timers");
    std::vector<uint8_t> received;
    fake.SetWriteSink([&](const std::wstring&, const uint8_t* data, DWORD size) {
        received.insert(received.end(), data, data + size);
    });
    platform::ScopedSpooler scoped(fake);
    platform::SpoolerPrinter printer(fake, L"timers", PRINTER_ACCESS_USE);
    ASSERT_TRUE(printer);
    CRemoteCmd cmd(kTimerSleep);
    ASSERT_EQ(1, cmd.SetTimerValue(15));
    fake.SetWriteLimit(5);
    ASSERT_EQ(1, cmd.SendByPrintJob(printer.get()));
    EXPECT_EQ(27u + 13 + 4 + 11 + 4 + 4, received.size());
    fake.SetWriteLimit(0);
    received.clear();
    fake.FailNext(platform::FakeSpooler::Op::Write, ERROR_DISK_FULL);
    EXPECT_EQ(0, cmd.SendByPrintJob(printer.get()));
    EXPECT_TRUE(received.empty());
    const auto jobs = fake.Jobs();
    ASSERT_EQ(2u, jobs.size());
    EXPECT_TRUE(jobs[1].ended);
    EXPECT_EQ(L"NORDA PrinterSetting", jobs[1].document);
    // The page or document end failing is a failure too; no printer or no command sends nothing.
    fake.FailNext(platform::FakeSpooler::Op::EndDoc, ERROR_NOT_READY);
    EXPECT_EQ(0, cmd.SendByPrintJob(printer.get()));
    EXPECT_EQ(0, cmd.SendByPrintJob(nullptr));
    CRemoteCmd empty(kTimerPowerOff);
    EXPECT_EQ(0, empty.SendByPrintJob(printer.get()));
    EXPECT_EQ(3u, fake.Jobs().size());
}

}  // namespace
}  // namespace kv::driversystem
