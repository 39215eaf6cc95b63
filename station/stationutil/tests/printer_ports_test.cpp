// Ports of EX queues: free port names, the local port monitor, and the move off "NUL", over real
// queues and ports of the Wine prefix (names carry this process's id).
#include "station/stationutil/ZUL_PrinterReplace.h"

#include "layers/printer/emu_queue.h"
#include "platform/handles.h"
#include "common/ZULFolders.h"
#include "common/tests/test_files.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <cwchar>
#include <string>
#include <vector>

namespace {

const std::wstring kPid = std::to_wstring(::GetCurrentProcessId());

const char kModuleList[] = R"(<?xml version="1.0" encoding="utf-8"?>
<ZULModules>
  <data><DriverJobOutputDir name="" path="Job"/></data>
  <path><Job directory01="*AllUserProfile*" directory02="Quintara" directory03="KV470" directory04="DriverJob"/></path>
</ZULModules>
)";

ZULQueueLinkInfo Record(const std::wstring& queue, const std::wstring& port) {
    ZULQueueLinkInfo r{};
    wcsncpy(r.QueueName, queue.c_str(), kZULQueueTextChars - 1);
    wcsncpy(r.PortName, port.c_str(), kZULQueueTextChars - 1);
    return r;
}

std::wstring QueuePort(const std::wstring& queue) {
    kv::platform::UniquePrinter printer;
    if (!::OpenPrinterW(const_cast<LPWSTR>(queue.c_str()), printer.put(), nullptr)) return L"(no queue)";
    DWORD needed = 0;
    ::GetPrinterW(printer.get(), 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    if (!needed || !::GetPrinterW(printer.get(), 2, buffer.data(), needed, &needed)) return L"(unreadable)";
    return reinterpret_cast<PRINTER_INFO_2W*>(buffer.data())->pPortName;
}

class PrinterPorts : public ::testing::Test {
protected:
    void SetUp() override {
        ZULSetFolderRootForTests(kvtest::TestFolder());
        kvtest::WriteTestFile(L"ProgramFiles\\Quintara\\KV470\\ZULModules.xml", kModuleList);
        folder = kvtest::TestFolder() + L"\\ProgramData\\Quintara\\KV470\\DriverJob\\";
    }
    void TearDown() override { ZULSetFolderRootForTests(L""); }
    std::wstring Port(int n) const { return folder + L"PORT" + std::to_wstring(n); }
    std::wstring folder;
};

TEST_F(PrinterPorts, TheFirstFreeNumberWithoutRegardToCase) {
    std::vector<ZULQueueLinkInfo> list = {Record(L"ex a", Port(1)), Record(L"ex b", folder + L"port3"),
                                          Record(L"ex c", L"NUL")};
    wchar_t out[512] = {};
    ASSERT_TRUE(MakePortName(list, out));
    EXPECT_EQ(std::wstring(out), Port(2));
    list.push_back(Record(L"ex d", out));
    ASSERT_TRUE(MakePortName(list, out));
    EXPECT_EQ(std::wstring(out), Port(4));

    std::vector<ZULQueueLinkInfo> full;
    for (int n = 1; n <= 256; ++n) full.push_back(Record(L"ex", Port(n)));
    EXPECT_FALSE(MakePortName(full, out)) << "PORT1 to PORT256 all used";
    full.pop_back();
    ASSERT_TRUE(MakePortName(full, out));
    EXPECT_EQ(std::wstring(out), Port(256));

    kvtest::WriteTestFile(L"ProgramFiles\\Quintara\\KV470\\ZULModules.xml", "<ZULModules><data/></ZULModules>");
    EXPECT_FALSE(MakePortName({}, out)) << "no driver job folder";
}

TEST_F(PrinterPorts, TheLocalPortMonitorAddsAPortOnce) {
    // Ports stay in the prefix and process ids come again: a name of this run.
    std::wstring port = folder + L"ports_test_" + kPid + L"_" + std::to_wstring(::GetTickCount64());
    bool failed = true;
    EXPECT_FALSE(IsExistProtName(port.c_str(), failed));
    EXPECT_FALSE(failed);
    ASSERT_TRUE(LocalPortMonitorAddPort(port.c_str()));
    EXPECT_TRUE(IsExistProtName(port.c_str(), failed));
    EXPECT_FALSE(failed);
    std::wstring upper = port;
    for (auto& c : upper) c = static_cast<wchar_t>(towupper(c));
    EXPECT_TRUE(IsExistProtName(upper.c_str(), failed)) << "names compare without regard to case";
    EXPECT_FALSE(LocalPortMonitorAddPort(port.c_str())) << "an existing port is a failure";
}

TEST_F(PrinterPorts, OnlyTheFirstQueueOnNulMoves) {
    kv470emu::EmuQueue first(L"KV470 ports nul one " + kPid, L"", L"KV470 Ports EX " + kPid);
    kv470emu::EmuQueue second(L"KV470 ports nul two " + kPid, L"", L"KV470 Ports EX " + kPid);
    ASSERT_TRUE(first.Ok() && second.Ok());
    std::vector<ZULQueueLinkInfo> untouched = {Record(first.Name(), Port(1))};
    ASSERT_TRUE(ChangeNULPort(untouched));
    EXPECT_EQ(std::wstring(untouched[0].PortName), Port(1));

    // The port may be left from an earlier run in this prefix: then it is used, not added again.
    std::vector<ZULQueueLinkInfo> list = {Record(L"other", Port(1)), Record(first.Name(), L"NUL"),
                                          Record(second.Name(), L"nul")};
    ASSERT_TRUE(ChangeNULPort(list));
    EXPECT_EQ(std::wstring(list[1].PortName), Port(2));
    EXPECT_EQ(std::wstring(list[2].PortName), L"nul") << "one queue per call";
    EXPECT_EQ(QueuePort(first.Name()), Port(2));
    bool failed = true;
    EXPECT_TRUE(IsExistProtName(Port(2).c_str(), failed));
    ASSERT_TRUE(ChangeNULPort(list));
    EXPECT_EQ(std::wstring(list[2].PortName), Port(3));
    EXPECT_EQ(QueuePort(second.Name()), Port(3));
}

TEST_F(PrinterPorts, AQueueThatDoesNotExistKeepsItsRecord) {
    EXPECT_FALSE(SetQueuePort((L"KV470 no such queue " + kPid).c_str(), Port(9).c_str()));
    std::vector<ZULQueueLinkInfo> list = {Record(L"KV470 no such queue " + kPid, L"NUL")};
    EXPECT_TRUE(ChangeNULPort(list)) << "the move was tried";
    EXPECT_EQ(std::wstring(list[0].PortName), L"NUL");
}

}  // namespace
