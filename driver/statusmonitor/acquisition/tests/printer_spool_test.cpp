// The status object and the status conversion on Windows: the queue states and their reset,
// spooled data types and cluster names through the spooler seam, the texts and the
// trouble-shooting resource of a UI resource module (this test's own resources).
#include "driver/statusmonitor/acquisition/PrinterStatus.h"
#include "driver/statusmonitor/acquisition/StatusInfo.h"
#include "driver/statusmonitor/acquisition/tests/fake_jobs.h"
#include "driver/statusmonitor/acquisition/kit/kv470_tables.h"
#include "driver/statusmonitor/interface/StmContext.h"
#include "layers/driverinstall/module_names.h"
#include "platform/spooler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using kv::platform::FakeSpooler;

class PrinterSpool : public ::testing::Test {
protected:
    FakeSpooler spooler;
    kv::platform::ScopedSpooler scoped{spooler};
    const std::wstring queue = L"KV470 Studio";

    void SetUp() override { spooler.AddPrinter(queue); }

    DWORD Job(const wchar_t* datatype) { return stmtest::AddFakeJob(spooler, queue, L"photo", datatype); }
};

TEST_F(PrinterSpool, OfflineAndPausedQueuesAreSetBack) {
    const wchar_t* name = queue.c_str();
    EXPECT_EQ(CStatusInfo::CheckPrinterOffline(name), 0);
    EXPECT_EQ(CStatusInfo::SetPrinterOnline(name), -1);  // nothing to change
    spooler.SetPrinterState(queue, PRINTER_ATTRIBUTE_WORK_OFFLINE | PRINTER_ATTRIBUTE_SHARED, PRINTER_STATUS_PAUSED);
    EXPECT_EQ(CStatusInfo::CheckPrinterOffline(name), 1);
    EXPECT_EQ(CStatusInfo::CheckPrinterPause(name), 1);
    EXPECT_EQ(CStatusInfo::SetPrinterOnline(name), 0);
    EXPECT_EQ(spooler.PrinterState(queue).first, static_cast<DWORD>(PRINTER_ATTRIBUTE_SHARED));
    EXPECT_EQ(CStatusInfo::CheckPrinterOffline(name), 0);
    EXPECT_EQ(CStatusInfo::ResumeSpoolerPause(name), 0);
    EXPECT_EQ(CStatusInfo::CheckPrinterPause(name), 0);
    EXPECT_EQ(CStatusInfo::ResumeSpoolerPause(name), -1);
    // Paused together with another state is not "paused".
    spooler.SetPrinterState(queue, 0, PRINTER_STATUS_PAUSED | PRINTER_STATUS_ERROR);
    EXPECT_EQ(CStatusInfo::CheckPrinterPause(name), 0);
    // A failed store reports the spooler's error; an unknown queue changes nothing.
    spooler.SetPrinterState(queue, PRINTER_ATTRIBUTE_WORK_OFFLINE, 0);
    spooler.FailNext(FakeSpooler::Op::SetPrinter, ERROR_ACCESS_DENIED);
    EXPECT_EQ(CStatusInfo::SetPrinterOnline(name), static_cast<int>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(CStatusInfo::CheckPrinterOffline(L"no such queue"), 0);
    EXPECT_EQ(CStatusInfo::SetPrinterOnline(L"no such queue"), -1);
}

TEST_F(PrinterSpool, EmfJobsAndTheQueuesJobBytes) {
    CStmContext saved = StmContext();
    StmContext().printerName = queue.c_str();
    EXPECT_EQ(CStatusInfo::CurrentQueueJobBytes(), 0);
    const DWORD emf = Job(L"NT EMF 1.008");
    const DWORD raw = Job(L"RAW");
    EXPECT_GT(CStatusInfo::CurrentQueueJobBytes(), 0);
    CPrinterStatus status;
    EXPECT_EQ(status.IsEMFSpool(emf, queue.c_str(), nullptr), 1);
    EXPECT_EQ(status.IsEMFSpool(raw, queue.c_str(), nullptr), 0);
    EXPECT_EQ(status.IsEMFSpool(emf, L"", queue.c_str()), 1);  // by the port name
    EXPECT_EQ(status.IsEMFSpool(999, queue.c_str(), nullptr), 0);
    EXPECT_EQ(status.IsEMFSpool(emf, L"no such queue", nullptr), 0);
    StmContext().printerName = L"no such queue";
    EXPECT_EQ(CStatusInfo::CurrentQueueJobBytes(), -1);
    StmContext() = saved;
}

TEST_F(PrinterSpool, ClusterPrinterNames) {
    HANDLE h = nullptr;
    ASSERT_TRUE(spooler.OpenPrinter(const_cast<LPWSTR>(queue.c_str()), &h, nullptr));
    wchar_t buffer[64];
    std::wmemset(buffer, L'#', 64);
    DWORD size = sizeof(buffer);
    EXPECT_EQ(ConvertClusterPrinterName(h, L"KV470 Studio", buffer, &size), static_cast<DWORD>(ERROR_INVALID_DATA));
    EXPECT_EQ(buffer[0], L'#');
    EXPECT_EQ(ConvertClusterPrinterName(nullptr, L"x", nullptr, &size), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(ConvertClusterPrinterName(h, L"\\\\CSR|\\q", buffer, &size), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(ConvertClusterPrinterName(h, L"\\\\CSR|srv", buffer, &size), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // Without the queue's DsSpooler name: no data.
    EXPECT_EQ(ConvertClusterPrinterName(h, L"\\\\CSR|srv\\q", buffer, &size), static_cast<DWORD>(ERROR_INVALID_DATA));
    const wchar_t value[] = L"KV470 Cluster";
    ASSERT_EQ(spooler.SetPrinterDataEx(h, L"DsSpooler", L"printerName", REG_SZ,
                                       reinterpret_cast<LPBYTE>(const_cast<wchar_t*>(value)), sizeof(value)),
              static_cast<DWORD>(ERROR_SUCCESS));
    size = 0;
    EXPECT_EQ(ConvertClusterPrinterName(h, L"\\\\CSR|srv\\q", nullptr, &size), static_cast<DWORD>(ERROR_MORE_DATA));
    const DWORD needed = size;
    EXPECT_GE(needed, sizeof(L"\\\\srv\\KV470 Cluster"));
    size = needed - 2;
    EXPECT_EQ(ConvertClusterPrinterName(h, L"\\\\CSR|srv\\q", buffer, &size), static_cast<DWORD>(ERROR_MORE_DATA));
    EXPECT_EQ(size, needed);
    EXPECT_EQ(ConvertClusterPrinterName(h, L"\\\\CSR|srv\\q", buffer, &size), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_STREQ(buffer, L"\\\\srv\\KV470 Cluster");
    spooler.ClosePrinter(h);
}

TEST(StatusModuleResources, TextsRightToLeftAndTheTroubleDialogResource) {
    CStmContext saved = StmContext();
    StmContext().uiResourceModule = GetModuleHandleW(nullptr);
    EXPECT_STREQ(StmTexts().LoadText(3524), L"Ink end");
    EXPECT_TRUE(StmTexts().LoadText(4242).IsEmpty());
    EXPECT_TRUE(StmTexts().IsRtlReading());
    const CStmString measure = StmTexts().MeasurementSystem();
    EXPECT_TRUE(std::wcscmp(measure, L"0") == 0 || std::wcscmp(measure, L"1") == 0);

    CPrinterDependTables tables = kv470::Tables();
    CStatusInfo info(tables, 4);
    info.SetProfilePath(L"KV470.DAT");
    // Column 9 is 0 in every row of the KV470: resource 11010.
    auto status = info.CreateStatusObject(kChannelLocalStatus, nullptr, 0, 14, 0, 0);
    ASSERT_NE(status, nullptr);
    TroubleShootInfo ts;
    EXPECT_EQ(status->GetTroubleShootInfo(ts), kTsDialogResource);
    EXPECT_EQ(ts.hResource, FindResourceW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(11010), reinterpret_cast<LPCWSTR>(RT_RCDATA)));
    // The profile's language section for the user switches the dialog of column 9 (TSS000).
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"kvtss" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring profile = folder + L"\\KV470.INI", resources = folder + L"\\KV470ENG.dll";
    WritePrivateProfileStringW(L"Language", L"ENG", L"9,1", profile.c_str());
    WritePrivateProfileStringW(L"ENG", L"ResDll", L"KV470ENG.dll", profile.c_str());
    WritePrivateProfileStringW(L"ENG", L"TSS000", L"0", profile.c_str());
    HANDLE file = CreateFileW(resources.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(file);
    info.SetProfilePath(profile.c_str());
    EXPECT_EQ(info.CreateStatusObject(kChannelLocalStatus, nullptr, 0, 14, 0, 0)->GetTroubleShootInfo(ts), kTsNone);
    WritePrivateProfileStringW(L"ENG", L"TSS000", L"1", profile.c_str());
    EXPECT_EQ(info.CreateStatusObject(kChannelLocalStatus, nullptr, 0, 14, 0, 0)->GetTroubleShootInfo(ts), kTsDialogResource);
    // Without the language's resource module no section fits: the choice goes on.
    WritePrivateProfileStringW(L"ENG", L"TSS000", L"0", profile.c_str());
    DeleteFileW(resources.c_str());
    EXPECT_EQ(info.CreateStatusObject(kChannelLocalStatus, nullptr, 0, 14, 0, 0)->GetTroubleShootInfo(ts), kTsDialogResource);
    DeleteFileW(profile.c_str());
    RemoveDirectoryW(folder.c_str());
    // A module without it: no dialog.
    StmContext().uiResourceModule = GetModuleHandleW(L"kernel32.dll");
    EXPECT_EQ(info.CreateStatusObject(kChannelLocalStatus, nullptr, 0, 14, 0, 0)->GetTroubleShootInfo(ts), kTsNone);
    EXPECT_FALSE(StmTexts().IsRtlReading());
    StmContext() = saved;
}

}  // namespace

#include "driver/statusmonitor/interface/PrinterDependInfoManager.h"

namespace {

std::wstring FennickPath() {
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring path(program);
    return path.substr(0, path.rfind(L'\\') + 1) + kv::layers::modules::kFennick;
}

template <typename Row>
bool SameRows(const std::vector<Row>& a, const std::vector<Row>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Row)) == 0);
}

TEST(PrinterDependInfoManager, CopiesTheTableModulesTables) {
    CPrinterDependInfoManager manager;
    EXPECT_FALSE(manager.Load(L"C:\\no\\such\\Fennick.dll"));
    ASSERT_TRUE(manager.Load(FennickPath().c_str()));
    const CPrinterDependTables& t = manager.Tables();
    const CPrinterDependTables want = kv470::Tables();
    EXPECT_TRUE(SameRows(t.statusCode, want.statusCode));
    EXPECT_EQ(t.statusCodeBytes, want.statusCodeBytes);
    EXPECT_EQ(t.statusCodeCount, want.statusCodeCount);
    EXPECT_TRUE(SameRows(t.statusInfo, want.statusInfo));
    EXPECT_TRUE(SameRows(t.printerBmp, want.printerBmp));
    EXPECT_TRUE(t.hasPrinterBmp);
    EXPECT_TRUE(SameRows(t.colorNotify, want.colorNotify));
    EXPECT_TRUE(SameRows(t.cartColorCode, want.cartColorCode));
    EXPECT_TRUE(SameRows(t.csicCheck, want.csicCheck));
    EXPECT_TRUE(SameRows(t.inkStatusInfo, want.inkStatusInfo));
    EXPECT_TRUE(SameRows(t.monitorSetting, want.monitorSetting));
    EXPECT_TRUE(SameRows(t.inkConditionId, want.inkConditionId));
    EXPECT_TRUE(SameRows(t.inkErrReportId, want.inkErrReportId));
    EXPECT_TRUE(SameRows(t.inkWrnReportId, want.inkWrnReportId));
    EXPECT_TRUE(SameRows(t.inkCart, want.inkCart));
    EXPECT_TRUE(SameRows(t.inkCsicCart, want.inkCsicCart));
    EXPECT_TRUE(SameRows(t.inkIOCartSx, want.inkIOCartSx));
    EXPECT_TRUE(SameRows(t.inkIOCart, want.inkIOCart));
    EXPECT_FALSE(t.inkCart.empty());
    EXPECT_EQ(t.printerTypeId, want.printerTypeId);
    EXPECT_EQ(t.countryId, want.countryId);
    // The exports this table module lacks keep their defaults.
    EXPECT_EQ(t.paperPathInfoTypeId, -1);
    EXPECT_EQ(t.inkSelectNumber[0], 0);
    EXPECT_EQ(t.inkSelectNumber[1], 0);
    EXPECT_EQ(t.printerModel, 0);
    EXPECT_EQ(std::memcmp(t.checkBeforePrinting, want.checkBeforePrinting, sizeof(t.checkBeforePrinting)), 0);
    EXPECT_EQ(std::memcmp(t.compileSw, want.compileSw, sizeof(t.compileSw)), 0);
    EXPECT_EQ(t.inkCount, 6);
    EXPECT_EQ(t.InkCountMax(), 6);
    EXPECT_EQ(t.inkGrayOut, want.inkGrayOut);
    EXPECT_EQ(t.rcAllColor, 0x3F);
    ASSERT_NE(t.getW3rdParty, nullptr);
    EXPECT_EQ(t.getW3rdParty(0x00250000u), want.getW3rdParty(0x00250000u));
    EXPECT_EQ(t.NonGenuineInks(1u << 18, 0x3F), 1u << 2);
    // The status object over the loaded tables.
    CStatusInfo info(t, 4);
    auto status = info.CreateStatusObject(kChannelLocalStatus, nullptr, 0, 110, 0, 0);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->StatusInfoRow().nColumn[1], 110);
    // The process's manager: made once.
    CPrinterDependInfoManager* one = GetPrinterDependInfoManager(FennickPath().c_str());
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(GetPrinterDependInfoManager(L"other.dll"), one);
    // The all-colour mask is looked up in the module on each call; 0 without the export.
    EXPECT_EQ(one->RcAllColor(), 0x3F);
    EXPECT_EQ(GetRcAllColor(), 0x3F);
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    CPrinterDependInfoManager lacking;
    ASSERT_TRUE(lacking.Load((std::wstring(system) + L"\\kernel32.dll").c_str()));
    EXPECT_EQ(lacking.RcAllColor(), 0);
    EXPECT_TRUE(lacking.Tables().statusCode.empty());
}

}  // namespace
