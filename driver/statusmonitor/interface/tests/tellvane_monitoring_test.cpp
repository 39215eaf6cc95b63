// The print-time monitor's sequence through Tellvane loaded by path: start, model check,
// channel, timer, status at each tick written into the printer's target key (Status, Channel,
// ComStatus*), the communication-error roads (21, 22) and the end; a job printed to a file port;
// a second printer refused by a module that serves the first. The module serves one printer for
// the life of the process, so this program has its own.
#include "driver/statusmonitor/interface/tests/tellvane_printer.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {
using stmtest::TellvanePrinter;

std::vector<uint8_t> TargetBinary(const wchar_t* printer, const wchar_t* value) {
    wchar_t path[MAX_PATH] = {};
    if (GetTargetPrnKey(printer, false, path, MAX_PATH) != 0) return {};
    CStmRegKey key(HKEY_CURRENT_USER, path, false, KEY_READ);
    return key.GetBinary(value);
}

DWORD TargetDword(const wchar_t* printer, const wchar_t* value) {
    wchar_t path[MAX_PATH] = {};
    if (GetTargetPrnKey(printer, false, path, MAX_PATH) != 0) return 0xFFFFFFFF;
    CStmRegKey key(HKEY_CURRENT_USER, path, false, KEY_READ);
    return key.GetDWORD(value, 0xFFFFFFFF);
}

TEST(TellvaneMonitoring, ThePrintTimeMonitorsSequence) {
    TellvanePrinter printer(L"Mon", "KV470",
                            "SoundNotifyEnable=1\r\nTrayIconEnable=1\r\nITEMNUM=2\r\nITEM012=1\r\nITEM006=0\r\n",
                            "REGENTER = DRV, \"LocalMonitoringTimer\", \"5\"\r\n");
    ASSERT_TRUE(printer.queue->Ok());
    const wchar_t* p = printer.Name();
    int popup = 9, sound = 9, printing = 9, real = 9, simple = 9;
    // Before the start: 1 and nothing.
    EXPECT_EQ(TV_EXPORT(PrGetStatus)(0, &popup, &sound, &printing, &real, &simple), 1);
    EXPECT_EQ(popup + sound + printing + real, 0);
    EXPECT_EQ(TV_EXPORT(PrCheckModelID)(), 0);
    DWORD channel = 7;
    EXPECT_EQ(TV_EXPORT(PrGetChannel)(&channel), 1);
    EXPECT_EQ(channel, 0u);
    EXPECT_EQ(TV_EXPORT(PrGetTimerValue)(0, nullptr), -1);

    // The complete printer information (a UI resource path given): final for this module.
    const std::wstring resource = stmtest::ProgramFolder() + stmtest::kFennickFile;
    EXPECT_EQ(TV_EXPORT(PrMonitoringStart)(nullptr, p, printer.driver.c_str(), L"USB001", L"KV470",
                                           printer.profile.c_str(), resource.c_str(), nullptr),
              0);
    EXPECT_EQ(TV_EXPORT(PrSetRegDefaultValue)(p, printer.driver.c_str(), L"USB001", L"KV470", nullptr), 0);
    EXPECT_EQ(TargetDword(p, L"SoundNotifyEnable"), 1u);
    EXPECT_EQ(TargetDword(p, L"TrayIconEnable"), 1u);
    EXPECT_EQ(TargetDword(p, L"TrayIconSelected"), 0u);
    {
        wchar_t path[MAX_PATH] = {};
        ASSERT_EQ(GetTargetPrnKey(p, false, path, MAX_PATH), 0);
        CStmRegKey notify(HKEY_CURRENT_USER, (std::wstring(path) + L"\\Notify").c_str(), false, KEY_READ);
        EXPECT_EQ(notify.GetDWORD(L"012", 9), 1u);
        EXPECT_EQ(notify.GetDWORD(L"006", 9), 0u);
    }
    EXPECT_EQ(TV_EXPORT(PrCheckModelID)(), 1);
    ASSERT_EQ(TV_EXPORT(PrGetChannel)(&channel), 0);
    EXPECT_NE(channel, 0u);
    int network = 9;
    EXPECT_EQ(TV_EXPORT(PrGetTimerValue)(channel, &network), 5);  // the part before the comma
    EXPECT_EQ(network, 0);

    // A tick: the reply goes into the target key as it came.
    ASSERT_EQ(TV_EXPORT(PrGetStatus)(0, &popup, &sound, &printing, &real, &simple), 1);
    const std::string reply = printer.Reply();
    const std::vector<uint8_t> stored = TargetBinary(p, L"Status");
    EXPECT_EQ(std::string(stored.begin(), stored.end()), reply);
    EXPECT_EQ(TargetDword(p, L"Channel"), channel);
    for (const wchar_t* v : {L"ComStatus", L"ComStatus2", L"ComStatus3"}) EXPECT_EQ(TargetDword(p, v), 1u) << v;
    EXPECT_GT(real, 0);
    EXPECT_EQ(printing, 0);

    // The printer stops answering: status 21 (ComStatus 0), or 22 (ComStatus 4) when errors are enabled.
    for (int enable : {0, 1}) {
        ASSERT_EQ(0, KvEmuQueueFault(printer.Ansi(), KVEMU_FAULT_RESULT, 2, -1, KVEMU_FN_GET_STATUS, 0));
        simple = -5;
        EXPECT_EQ(TV_EXPORT(PrGetStatus)(enable, &popup, &sound, &printing, &real, &simple), 1);
        EXPECT_EQ(TargetDword(p, L"ComStatus"), enable ? 4u : 0u);
        EXPECT_EQ(real, 0);
        EXPECT_NE(simple, -5);
        KvEmuClearFaults(printer.Ansi());
    }
    // And answers again.
    EXPECT_EQ(TV_EXPORT(PrGetStatus)(0, &popup, &sound, &printing, &real, &simple), 1);
    EXPECT_EQ(TargetDword(p, L"ComStatus"), 1u);

    // Another printer: this module serves the first one.
    TellvanePrinter other(L"Mon2", "KV470", "SoundNotifyEnable=0\r\n");
    EXPECT_EQ(TV_EXPORT(PrMonitoringStart)(nullptr, other.Name(), other.driver.c_str(), L"USB002", L"KV470",
                                           other.profile.c_str(), resource.c_str(), nullptr),
              1);
    EXPECT_EQ(TV_EXPORT(PrSetRegDefaultValue)(other.Name(), other.driver.c_str(), L"USB002", L"KV470", nullptr), 1);

    EXPECT_EQ(TV_EXPORT(PrMonitoringEnd)(), 0);
    EXPECT_EQ(TV_EXPORT(PrMonitoringEnd)(), 0);  // no buffer any more
    EXPECT_EQ(TV_EXPORT(PrGetChannel)(&channel), 1);
}

}  // namespace
