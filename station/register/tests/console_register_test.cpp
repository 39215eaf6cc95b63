// The console printer register against emulated printers with the emulated platform loaded:
// its exit code is the number of printers it registered, 0 when there is nothing to do, -1 when
// the registration fails (what was registered before stays).
#include "station/register/maddox/ConsoleRegister.h"

#include "layers/platformemu/platformemu_control.h"
#include "platform/clock.h"
#include "common/PrinterDBAccessor.h"
#include "common/ZULFolders.h"
#include "common/tests/test_files.h"
#include "station/stationutil/tests/registration_fixture.h"
#include "tools/kit/RunDrivers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::wstring kPid = std::to_wstring(GetCurrentProcessId());
const std::wstring kStd = L"KV470 Maddox Std " + kPid;
const std::wstring kEx = L"KV470 Maddox EX " + kPid;
// The drivers named for this run go once every test is done, after the queues on them; those
// that ended runs left behind go before the first test.
class RunDriversEnvironment : public testing::Environment {
public:
    void SetUp() override {
        for (const wchar_t* base : {L"KV470 Maddox Std", L"KV470 Maddox EX"}) kv::kit::DeleteDriversOfEndedRuns(base);
    }
    void TearDown() override {
        for (const std::wstring& name : {kStd, kEx}) kv::kit::RunDriver(name).Delete();
    }
};
[[maybe_unused]] testing::Environment* const kRunDrivers = testing::AddGlobalTestEnvironment(new RunDriversEnvironment);

class ConsoleRegister : public testing::Test {
protected:
    static void SetUpTestSuite() {
        ZULSetFolderRootForTests(kvtest::TestFolder());
        ZULSetPrinterDBObjectTagForTests(L"_maddox" + kPid);
        ASSERT_TRUE(kvtest::InstallRegistrationFiles(kStd, kEx));
    }
    static void TearDownTestSuite() {
        for (const auto& name : kvtest::QueuesOf(kEx)) kvtest::DeleteQueue(name);
        ZULSetFolderRootForTests(L"");
    }
    void SetUp() override { ASSERT_EQ(KVPE_OK, KvPeReset()); }
    // One run, without waiting out its real five seconds.
    static int Run() {
        kv::platform::ManualClock clock;
        kv::platform::ScopedClock scoped(clock);
        return RunConsoleRegister();
    }
    static size_t Registered() {
        std::vector<ZULPrinterInfo> records;
        EXPECT_TRUE(CPrinterDBAccessor::GetInstance()->GetPrinterList(records));
        return records.size();
    }
};

TEST_F(ConsoleRegister, ExitCodeCountsTheRegisteredPrinters) {
    EXPECT_EQ(0, Run()) << "no printer and no queue of the model";
    EXPECT_EQ(0u, Registered());

    kvtest::RegPrinter a(L"Quintara KV470 " + kPid + L" MA", kStd, "SNM0000001", "USBM00000000000001");
    kvtest::RegPrinter b(L"Quintara KV470 " + kPid + L" MB", kStd, "SNM0000002", "USBM00000000000002");
    ASSERT_TRUE(a.queue->Ok() && b.queue->Ok());
    EXPECT_EQ(2, Run()) << "two new printers";
    EXPECT_EQ(2u, Registered());
    EXPECT_EQ(2u, kvtest::QueuesOf(kEx).size());
    EXPECT_EQ(0, Run()) << "nothing new, nothing to make";

    // A third printer; its EX queue cannot be made: -1, and the printer stays registered.
    kvtest::RegPrinter c(L"Quintara KV470 " + kPid + L" MC", kStd, "SNM0000003", "USBM00000000000003");
    ASSERT_TRUE(c.queue->Ok());
    ASSERT_EQ(KVPE_OK, KvPeFailSpoolerCall(L"AddPrinter", ERROR_ACCESS_DENIED, 0));
    EXPECT_EQ(-1, Run());
    ASSERT_EQ(KVPE_OK, KvPeClearSpoolerFailures());
    EXPECT_EQ(3u, Registered());
    EXPECT_EQ(2u, kvtest::QueuesOf(kEx).size());
    // Once the queue can be made, the run reports the one EX queue it made.
    EXPECT_EQ(1, Run());
    EXPECT_EQ(3u, kvtest::QueuesOf(kEx).size());
}

}  // namespace
