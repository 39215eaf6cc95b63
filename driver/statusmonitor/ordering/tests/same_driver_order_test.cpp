// Ordering for every printer of a driver through the status module's PrTrelmSameDrvs: one
// launcher start per queue of the driver (another driver's queue left out), read back from the
// emulated platform's launcher journal; a mode other than "MENU" starts nothing.
#include "driver/statusmonitor/interface/tests/tellvane_printer.h"
#include "driver/statusmonitor/ordering/SameDriverOrder.h"
#include "layers/platformemu/platformemu_control.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <winspool.h>
#include <vector>

namespace {

using stmtest::TellvanePrinter;

std::wstring ProgramName() {
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring path(program);
    return path.substr(path.rfind(L'\\') + 1);
}

std::wstring PortOf(const std::wstring& printer) {
    HANDLE handle = nullptr;
    if (!OpenPrinterW(const_cast<wchar_t*>(printer.c_str()), &handle, nullptr)) return {};
    DWORD needed = 0;
    GetPrinterW(handle, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed + 16);
    std::wstring port;
    if (GetPrinterW(handle, 2, buffer.data(), needed, &needed)) port = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data())->pPortName;
    ClosePrinter(handle);
    return port;
}

std::vector<KvPeLaunch> Launches() {
    std::vector<KvPeLaunch> out;
    for (int i = 0; i < KvPeLaunchCount(); ++i) {
        KvPeLaunch l{};
        if (KvPeGetLaunch(static_cast<DWORD>(i), &l) == KVPE_OK) out.push_back(l);
    }
    return out;
}

TEST(SameDriverOrder, OneLauncherPerQueueOfTheDriver) {
    TellvanePrinter first(L"Sd", "KV470");
    ASSERT_TRUE(first.queue->Ok());
    // A second queue of the same driver, and a queue of another driver.
    kv470emu::EmuQueue second(L"KV470 tv Sd2 " + std::to_wstring(GetCurrentProcessId()), L"KV470RYX.dll", first.driver);
    TellvanePrinter other(L"So", "KV470");
    ASSERT_TRUE(second.Ok() && other.queue->Ok());
    KvPeClearLaunches();
    KvPeAnswerLaunch(ProgramName().c_str(), 0);  // the launcher runs nothing here
    EXPECT_EQ(TV_EXPORT(PrTrelmSameDrvs)(first.driver.c_str(), L"KV470", L"menu"), 1);
    EXPECT_EQ(KvPeLaunchCount(), 0) << "\"menu\" in small letters starts nothing";
    EXPECT_EQ(TV_EXPORT(PrTrelmSameDrvs)(first.driver.c_str(), L"KV470", L"MENU"), 1);
    std::vector<std::wstring> lines;
    for (const KvPeLaunch& l : Launches()) {
        EXPECT_EQ(std::wstring(l.file).substr(std::wstring(l.file).rfind(L'\\') + 1), ProgramName());
        lines.push_back(l.parameters);
    }
    // Without the ordering key: plain ordering; the port after "/O" without a blank.
    auto expected = [&](const std::wstring& name, const wchar_t* port) {
        return L" /A /T \"MENU\" /P" + std::to_wstring(name.size()) + L" \"" + name + L"\" /O\"" + port + L"\" /D \"" +
               first.driver + L"\" /M \"KV470\"";
    };
    std::vector<std::wstring> want{expected(first.queue->Name(), PortOf(first.queue->Name()).c_str()),
                                   expected(second.Name(), PortOf(second.Name()).c_str())};
    std::sort(lines.begin(), lines.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(lines, want);
    KvPeClearLaunches();
}

TEST(SameDriverOrder, TheOptionsOfOneQueue) {
    EXPECT_EQ(SameDriverOrderOptions(true, L"MENU", L"KV470 \"A\"", L"USB001", L"Drv", L"KV470"),
              L" /ASMRT /T \"MENU\" /P9 \"KV470 \"A\"\" /O\"USB001\" /D \"Drv\" /M \"KV470\"");
    EXPECT_EQ(SameDriverOrderOptions(false, L"MENU", L"P", L"LPT1:", L"D", L"M"),
              L" /A /T \"MENU\" /P1 \"P\" /O\"LPT1:\" /D \"D\" /M \"M\"");
}

}  // namespace
