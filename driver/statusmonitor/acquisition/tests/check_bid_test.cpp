// The bidirectional-module generation of a driver, the sharing agent's say on monitoring and the
// agent module the driver names (the sharing-agent stand-in beside the driver).
#include "driver/statusmonitor/acquisition/CheckBid.h"
#include "driver/statusmonitor/acquisition/ProgressMeter.h"

#include "driver/statusmonitor/utilities/DatReader.h"
#include "driver/statusmonitor/utilities/tests/test_driver.h"
#include "layers/printer/emu_queue.h"
#include "tools/kit/RunDrivers.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <fstream>
#include <memory>
#include <string>

namespace {

using stmtest::DriverFolder;
using stmtest::Write;

const std::wstring kPid = std::to_wstring(GetCurrentProcessId());
const std::string kPidA(kPid.begin(), kPid.end());

void SetMachineDword(const wchar_t* path, const wchar_t* name, DWORD value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
    if (name != nullptr) RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    RegCloseKey(key);
}

void SetMachineText(const wchar_t* path, const wchar_t* name, const wchar_t* text) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), static_cast<DWORD>((wcslen(text) + 1) * 2));
    RegCloseKey(key);
}

void DeleteTree(const wchar_t* path) { RegDeleteTreeW(HKEY_LOCAL_MACHINE, path); }

using PFN_SET_STATE = void(WINAPI*)(DWORD);
using PFN_LOG = DWORD(WINAPI*)(wchar_t*, DWORD);

class CheckBid : public testing::Test {
protected:
    static void SetUpTestSuite() {
        kv::kit::DeleteDriversOfEndedRuns(L"KV470 Bid");
        s_driver = L"KV470 Bid " + kPid;
        s_vif = DriverFolder() + L"\\KV470B_" + kPid + L".INF";
        CreateDirectoryW(DriverFolder().c_str(), nullptr);
        WriteVif(true);
        stmtest::InstallDriver(s_driver, s_vif);
        s_installed = std::make_unique<kv::kit::RunDriver>(s_driver);
        s_queue = std::make_unique<kv470emu::EmuQueue>(L"KV470 bid " + kPid, L"", s_driver);
        s_folder = CDatReader::GetDriverDirectory(s_queue->Name().c_str()).c_str();
        stmtest::CopyBesideProgram(L"KvSAgent.dll", s_folder);
        Driver(0, "");
    }
    static void TearDownTestSuite() {
        s_queue.reset();
        s_installed.reset();   // the driver goes after its queue
        DeleteFileW((s_folder + L"\\KV470B_" + kPid + L".DAT").c_str());
        DeleteTree(L"Software\\Norda\\RyxPrinter");
        DeleteTree(L"Software\\Norda\\RyxPrinter4");
    }
    static void WriteVif(bool withAgent) {
        Write(s_vif, "[User Mode Printer Driver Information]\r\nSADatI=KV470B_" + kPidA + ".DAT\r\n" +
                         (withAgent ? "[CommonDrvInfo]\r\nRyxPShareDLL=KvSAgent.dll\r\n" : ""));
    }
    // The driver key: its library version (0: none) and RYXAPI32 (empty: none).
    static void Driver(int version, const std::string& ryxapi32) {
        const std::string driver(s_driver.begin(), s_driver.end());
        std::string dat = "[Install]\r\nREGPATH = DRV, \"HKEY_LOCAL_MACHINE\\Software\\Norda\\Ulvex\\Driver\\" + driver +
                          "\"\r\nREGENTER = DRV, \"InstallPath\", DRIVERDIR\r\n";
        if (version != 0) dat += "REGENTER = DRV, \"RYXAPI_VERSION\", " + std::to_string(version) + "\r\n";
        if (!ryxapi32.empty()) dat += "REGENTER = DRV, \"RYXAPI32\", \"" + ryxapi32 + "\"\r\n";
        Write(s_folder + L"\\KV470B_" + kPid + L".DAT", dat);
    }
    // The stand-in's state and calls (it is loaded while an agent holds it).
    static void AgentState(DWORD state) {
        HMODULE m = GetModuleHandleW((s_folder + L"\\KvSAgent.dll").c_str());
        ASSERT_NE(m, nullptr);
        reinterpret_cast<PFN_SET_STATE>(reinterpret_cast<void*>(GetProcAddress(m, "KvSAgentSetState")))(state);
    }
    static std::wstring AgentLog() {
        HMODULE m = GetModuleHandleW((s_folder + L"\\KvSAgent.dll").c_str());
        if (m == nullptr) return L"(not loaded)";
        wchar_t text[512] = {};
        reinterpret_cast<PFN_LOG>(reinterpret_cast<void*>(GetProcAddress(m, "KvSAgentLog")))(text, 512);
        return text;
    }
    static const wchar_t* Printer() { return s_queue->Name().c_str(); }

    static inline std::wstring s_driver, s_vif, s_folder;
    static inline std::unique_ptr<kv::kit::RunDriver> s_installed;
    static inline std::unique_ptr<kv470emu::EmuQueue> s_queue;
};

TEST_F(CheckBid, TheModuleKindFollowsTheVersionOrTheLibraryName) {
    const struct {
        int version;
        std::string ryxapi32;
        int32_t kind;
    } cases[] = {{0, "RYXAPI4.DLL", 4}, {0, "", 1}, {0, "KV470RYX.dll", 1}, {0, "ryxapi2x.dll", 2}, {0, "RYXAPI7_RYXAPI4", 5},
                 {1, "RYXAPI4.DLL", 1}, {2, "", 2}, {3, "", 3}, {7, "", 5}, {4, "", 4}, {9, "", 4}};
    for (const auto& c : cases) {
        Driver(c.version, c.ryxapi32);
        EXPECT_EQ(CCheckBid(s_driver.c_str(), Printer()).Kind(), c.kind) << c.version << " " << c.ryxapi32;
    }
    EXPECT_EQ(CCheckBid(L"", Printer()).Kind(), 1);
    Driver(0, "");
}

TEST_F(CheckBid, MonitoringByKind) {
    Driver(2, "");
    EXPECT_FALSE(CCheckBid(s_driver.c_str(), Printer()).IsAllowMonitoring());  // no SAgent2 key
    ASSERT_NO_FATAL_FAILURE(SetMachineDword(L"Software\\Norda\\RyxPrinter\\SAgent2", L"AllowMonitoring", 1));
    EXPECT_TRUE(CCheckBid(s_driver.c_str(), Printer()).IsAllowMonitoring());
    Driver(3, "");
    EXPECT_FALSE(CCheckBid(s_driver.c_str(), Printer()).IsAllowMonitoring());
    Driver(1, "");
    DeleteTree(L"Software\\Norda\\RyxPrinter\\SAgent");
    EXPECT_FALSE(CCheckBid(s_driver.c_str(), Printer()).IsAllowMonitoring());
    ASSERT_NO_FATAL_FAILURE(SetMachineDword(L"Software\\Norda\\RyxPrinter\\SAgent", nullptr, 0));
    EXPECT_TRUE(CCheckBid(s_driver.c_str(), Printer()).IsAllowMonitoring());
    // Kinds 4 and 5 ask the agent while it loads.
    CAgentControl holder;  // keeps the stand-in loaded so its state can be set
    ASSERT_EQ(holder.Load(s_driver.c_str(), Printer()), 1);
    Driver(4, "");
    for (DWORD state : {0u, 1u, 2u, 3u}) {
        ASSERT_NO_FATAL_FAILURE(AgentState(state));
        EXPECT_EQ(CCheckBid(s_driver.c_str(), Printer()).IsAllowMonitoring(), state == 1 || state == 2) << state;
    }
    Driver(7, "");
    ASSERT_NO_FATAL_FAILURE(AgentState(0));
    EXPECT_FALSE(CCheckBid(s_driver.c_str(), Printer()).IsAllowMonitoring());
    ASSERT_NO_FATAL_FAILURE(AgentState(5));
    EXPECT_TRUE(CCheckBid(s_driver.c_str(), Printer()).IsAllowMonitoring());
    // Kind 4 without an agent module: the registry.
    WriteVif(false);
    Driver(4, "");
    EXPECT_FALSE(CCheckBid(s_driver.c_str(), Printer()).IsAllowMonitoring());
    ASSERT_NO_FATAL_FAILURE(SetMachineDword(L"Software\\Norda\\RyxPrinter4\\SAgent4", L"AllowMonitoring", 1));
    EXPECT_TRUE(CCheckBid(s_driver.c_str(), Printer()).IsAllowMonitoring());
    WriteVif(true);
    Driver(0, "");
}

TEST_F(CheckBid, SharedPortsOfTheRequestRouter) {
    const wchar_t* router = L"Software\\Norda\\RyxPrinter\\RyxRequestRouter";
    DeleteTree(router);
    EXPECT_FALSE(CCheckBid::IsSharedPort());
    ASSERT_NO_FATAL_FAILURE(SetMachineText(router, L"RyxPX1", L"SHARE"));
    ASSERT_NO_FATAL_FAILURE(SetMachineText(router, L"RyxP01", L"local"));
    EXPECT_FALSE(CCheckBid::IsSharedPort());
    ASSERT_NO_FATAL_FAILURE(SetMachineText(router, L"RyxP02", L"share"));
    EXPECT_TRUE(CCheckBid::IsSharedPort());
    DeleteTree(router);
}

TEST_F(CheckBid, TheAgentRunsRequestsAtOnceOrOnAWorker) {
    CAgentControl agent;
    EXPECT_EQ(agent.SetSAgentEx(kAgentInstall, nullptr, 0), -1);  // not loaded
    ASSERT_EQ(agent.Load(s_driver.c_str(), Printer()), 1);
    const std::wstring p(Printer());
    ASSERT_NO_FATAL_FAILURE(AgentState(0));
    EXPECT_EQ(agent.Execute(kAgentInstallStart, nullptr, 0), 7);  // not running: started
    EXPECT_EQ(AgentLog(), L"install:" + p + L";check:" + p + L";start:" + p + L";");
    ASSERT_NO_FATAL_FAILURE(AgentState(1));
    EXPECT_EQ(agent.Execute(kAgentInstallStart, nullptr, 0), 0);  // running already
    EXPECT_EQ(agent.Execute(kAgentUninstall, nullptr, 0), 5);
    ASSERT_NO_FATAL_FAILURE(AgentState(0));
    agent.Execute(kAgentInstallStartFirewall, nullptr, 0);
    EXPECT_EQ(AgentLog(), L"install:" + p + L";check:" + p + L";start:" + p + L";firewall;");
    // A window without a message: at once.
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(agent.SetSAgentEx(kAgentInstall, window, 0), 1);
    // With both: a worker posts (type, result).
    ASSERT_NO_FATAL_FAILURE(AgentState(0));
    const UINT message = WM_APP + 7;
    EXPECT_EQ(agent.SetSAgentEx(kAgentInstallStart, window, message), 0);
    MSG msg{};
    bool got = false;
    while (!got && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.hwnd == window && msg.message == message) {
            got = true;
            EXPECT_EQ(msg.wParam, static_cast<WPARAM>(kAgentInstallStart));
            EXPECT_EQ(msg.lParam, 7);
        }
    }
    EXPECT_TRUE(got);
    DestroyWindow(window);
    // Without a module named: nothing loads.
    WriteVif(false);
    CAgentControl none;
    EXPECT_EQ(none.Load(s_driver.c_str(), Printer()), 0);
    EXPECT_EQ(none.Execute(kAgentUninstall, nullptr, 0), -1);
    WriteVif(true);
}

TEST_F(CheckBid, TheJobProgressModuleIsTheOneTheDriverNames) {
    const std::string driver(s_driver.begin(), s_driver.end());
    const std::string key = "[Install]\r\nREGPATH = DRV, \"HKEY_LOCAL_MACHINE\\Software\\Norda\\Ulvex\\Driver\\" + driver +
                            "\"\r\nREGENTER = DRV, \"InstallPath\", DRIVERDIR\r\n";
    const std::wstring dat = s_folder + L"\\KV470B_" + kPid + L".DAT";
    // The driver key's value first, with the server's pipe name beside it.
    Write(dat, key + "REGENTER = DRV, \"ProgressDllName\", \"KV470Prog.dll\"\r\n"
                     "REGENTER = DRV, \"STMSRV_INTERNALNAME\", \"KV470_PM\"\r\n");
    {
        CProgressMeter meter;
        ASSERT_EQ(meter.Initialize(Printer(), L"USB001"), 1);
        EXPECT_EQ(std::wstring(meter.ModuleFileName().c_str()), L"KV470Prog.dll");
        EXPECT_EQ(meter.ModuleLevel(), 3);
        EXPECT_EQ(std::wstring(meter.ServiceName().c_str()), L"KV470_PM");
    }
    // Then the driver-information file's key, then the default module.
    Write(dat, key);
    Write(s_vif, "[User Mode Printer Driver Information]\r\nSADatI=KV470B_" + kPidA + ".DAT\r\nProgressMeterI=KV470PM.dll\r\n");
    {
        CProgressMeter meter;
        ASSERT_EQ(meter.Initialize(Printer(), L"USB001"), 1);
        EXPECT_EQ(std::wstring(meter.ModuleFileName().c_str()), L"KV470PM.dll");
        EXPECT_EQ(meter.ModuleLevel(), 3);
        EXPECT_TRUE(meter.ServiceName().IsEmpty());
    }
    WriteVif(true);
    {
        CProgressMeter meter;
        ASSERT_EQ(meter.Initialize(Printer(), L"USB001"), 1);
        EXPECT_EQ(std::wstring(meter.ModuleFileName().c_str()), kProgressModuleDefault);
        EXPECT_EQ(meter.ModuleLevel(), 1);
    }
    Driver(0, "");
}

}  // namespace
