// CDatReader over a Wine queue whose driver names a driver-information file of ours, which
// names the model data file.
#include "driver/statusmonitor/utilities/DatReader.h"

#include "driver/statusmonitor/utilities/kit/model_data.h"
#include "driver/statusmonitor/utilities/tests/test_driver.h"
#include "layers/printer/emu_queue.h"
#include "tools/kit/RunDrivers.h"
#include "platform/handles.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <fstream>
#include <memory>
#include <string>

namespace {

const std::wstring kPid = std::to_wstring(GetCurrentProcessId());
const std::wstring kDriver = L"KV470 Dat " + kPid;
const std::wstring kKey = L"Software\\Norda\\Ulvex\\Driver\\KV470 Photo";

using stmtest::DriverFolder;
using stmtest::Write;

class DatReader : public testing::Test {
protected:
    static void SetUpTestSuite() {
        CreateDirectoryW(DriverFolder().c_str(), nullptr);
        s_vif = DriverFolder() + L"\\KV470_" + kPid + L".INF";
        Write(s_vif, "[User Mode Printer Driver Information]\r\nSADatI=KV470_" + std::string(kPid.begin(), kPid.end()) +
                         ".DAT\r\nZULCommonUtility=Oakridge.dll\r\n");
        kv::kit::DeleteDriversOfEndedRuns(L"KV470 Dat");
        ASSERT_TRUE(stmtest::InstallDriver(kDriver, s_vif));
        s_installed = std::make_unique<kv::kit::RunDriver>(kDriver);
        s_queue = std::make_unique<kv470emu::EmuQueue>(L"KV470 dat " + kPid, L"", kDriver);
        ASSERT_TRUE(s_queue->Ok());
        // The model data file lies in the driver's directory.
        const CStmString directory = CDatReader::GetDriverDirectory(s_queue->Name().c_str());
        ASSERT_FALSE(directory.IsEmpty());
        s_dat = std::wstring(directory.c_str()) + L"\\KV470_" + kPid + L".DAT";
        Write(s_dat, kModelData);
    }
    static void TearDownTestSuite() {
        s_queue.reset();
        s_installed.reset();   // the driver goes after its queue
        DeleteFileW(s_dat.c_str());
    }
    static inline std::unique_ptr<kv::kit::RunDriver> s_installed;
    static inline std::unique_ptr<kv470emu::EmuQueue> s_queue;
    static inline std::wstring s_vif, s_dat;
};

TEST_F(DatReader, ValuesByPrinterDriverAndHandle) {
    CDatReader reader;
    const std::wstring directory(CDatReader::GetDriverDirectory(s_queue->Name().c_str()).c_str());
    EXPECT_EQ(std::wstring(reader.GetPrivateRegString(s_queue->Name().c_str(), kKey.c_str(), L"InstallPath").c_str()), directory);
    EXPECT_EQ(reader.GetPrivateRegInt(s_queue->Name().c_str(), kKey.c_str(), L"ModelID"), 31);
    EXPECT_EQ(std::wstring(reader.GetPrivateRegStringByDriver(kDriver.c_str(), kKey.c_str(), L"Profile").c_str()),
              directory + L"\\KV470.INI");
    EXPECT_EQ(reader.GetPrivateRegIntByDriver(kDriver.c_str(), kKey.c_str(), L"Timer"), 5);
    kv::platform::UniquePrinter printer;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(s_queue->Name().c_str()), printer.put(), nullptr));
    EXPECT_EQ(std::wstring(reader.GetPrivateRegStringByHandle(printer.get(), nullptr, kKey.c_str(), L"MapFileName").c_str()),
              L"KV470StmMap");
    EXPECT_EQ(reader.GetPrivateRegIntByHandle(printer.get(), nullptr, kKey.c_str(), L"Missing"), -1);
    CStmString path;
    ASSERT_TRUE(reader.GetVifPathByPrinter(s_queue->Name().c_str(), path));
    EXPECT_EQ(_wcsicmp(path.c_str(), s_vif.c_str()), 0);
    ASSERT_TRUE(reader.GetDatFilePathByDriver(kDriver.c_str(), path));
    EXPECT_EQ(std::wstring(path.c_str()), s_dat);
    ASSERT_TRUE(reader.GetDatFilePathByHandle(printer.get(), path));
    EXPECT_EQ(std::wstring(path.c_str()), s_dat);
}

TEST_F(DatReader, EmptyAnswersWithoutFilesOrArguments) {
    CDatReader reader;
    EXPECT_TRUE(reader.GetPrivateRegString(L"", kKey.c_str(), L"ModelID").IsEmpty());
    EXPECT_EQ(reader.GetPrivateRegInt(s_queue->Name().c_str(), L"", L"ModelID"), -1);
    EXPECT_EQ(reader.GetPrivateRegInt(L"KV470 no such queue", kKey.c_str(), L"ModelID"), -1);
    EXPECT_EQ(reader.GetPrivateRegIntByDriver(L"KV470 no such driver", kKey.c_str(), L"ModelID"), -1);
    CStmString path;
    EXPECT_FALSE(reader.GetDatFilePath(L"KV470 no such queue", path));
    EXPECT_TRUE(CDatReader::GetDriverDirectory(nullptr).IsEmpty());
}

}  // namespace
