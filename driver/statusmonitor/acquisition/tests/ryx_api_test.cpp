// The binding of the bidirectional library over Wine queues of emulated printers: the library
// found through the driver key's RYXAPI32 value in the install folder, the cached channel list
// and device id, channel selection by mode, the status read, a library fault turned into -99,
// and the libraries that must not be used (none named and none beside the driver, one without
// RyxGetOption).
#include "driver/statusmonitor/acquisition/FaultGuard.h"
#include "driver/statusmonitor/acquisition/RyxApi.h"
#include "driver/statusmonitor/interface/StmContext.h"
#include "driver/statusmonitor/utilities/DatReader.h"
#include "driver/statusmonitor/acquisition/tests/test_printer.h"
#include "layers/printer/kv470emu_control.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace {
using stmtest::TestPrinter;

TEST(FaultGuard, AFaultInsideTheCallGivesMinus99AndTheThreadGoesOn) {
    volatile int* nowhere = nullptr;
    EXPECT_EQ(CallFaultGuarded([&] { return static_cast<int32_t>(*nowhere); }), kStmFaultResult);
    EXPECT_EQ(CallFaultGuarded([] { return int32_t{7}; }), 7);
    // Nested guards: the inner one answers, the outer call carries on.
    EXPECT_EQ(CallFaultGuarded([&] {
                  const int32_t inner = CallFaultGuarded([&] { return static_cast<int32_t>(*nowhere); });
                  return inner + 1;
              }),
              kStmFaultResult + 1);
    // Another thread's fault is its own.
    int32_t other = 0;
    std::thread t([&] { other = CallFaultGuarded([&] { *nowhere = 1; return int32_t{0}; }); });
    t.join();
    EXPECT_EQ(other, kStmFaultResult);
    // C++ exceptions pass through.
    EXPECT_THROW(CallFaultGuarded([]() -> int32_t { throw std::runtime_error("x"); }), std::runtime_error);
}

TEST(RyxApi, TheLibraryOfTheDriverKeyServesChannelsAndStatus) {
    TestPrinter printer(L"A", "KV470RYX.dll", L"KV470RYX.dll");
    ASSERT_TRUE(printer.queue->Ok());
    ASSERT_FALSE(CRyxApiBase::LibraryPath(printer.queue->Name().c_str(), printer.driver.c_str()).IsEmpty())
        << std::string(printer.queue->Error().begin(), printer.queue->Error().end());
    {
        CRyxApiChannel status(1, printer.queue->Name().c_str(), 0);
        ASSERT_TRUE(status.Enabled());
        EXPECT_EQ(RyxApiBase()->m_nRefs, 1);
        EXPECT_EQ(status.SelectChannel(0x2000001, 3), 0);  // a status channel: mode 4 only
        EXPECT_EQ(status.SelectChannel(0x2000001, 4), 1);
        CRyxApiChannel command(1, printer.queue->Name().c_str(), 0x10000005);
        EXPECT_TRUE(command.Selected());
        EXPECT_EQ(RyxApiBase()->m_nChannels, 3);
        EXPECT_EQ(RyxApiBase()->m_nRefs, 2);
        const int32_t handle = command.OpenChannel();
        ASSERT_GT(handle, 0);
        uint32_t size = 0;
        EXPECT_EQ(command.RyxGetStatus(handle, nullptr, &size), RYXER_BUFFERSIZE);
        std::string reply(size + 1, '\0');
        EXPECT_GT(command.RyxGetStatus(handle, &reply[0], &size), 0);
        EXPECT_EQ(reply.substr(0, 10), "@BDC ST2\r\n");
        // A fault inside the library's entry point.
        ASSERT_EQ(0, KvEmuQueueFault(printer.queue->AnsiName().c_str(), KVEMU_FAULT_CRASH, 1, 0, KVEMU_FN_GET_STATUS, 0));
        EXPECT_EQ(command.RyxGetStatus(handle, nullptr, &size), kStmFaultResult);
        EXPECT_EQ(command.RyxGetStatus(handle, nullptr, &size), RYXER_BUFFERSIZE);  // and the library goes on
        EXPECT_NE(std::wstring(command.GetDeviceID(1, printer.queue->Name().c_str())).find(L"MDL:KV470;"), std::wstring::npos);
        command.CloseChannel();
        EXPECT_EQ(command.Handle(), -1);
        EXPECT_EQ(command.SelectChannel(0x12345678, 3), 0);
    }
    // The last attachment gone: the library is released and the channel list dropped.
    EXPECT_EQ(RyxApiBase()->m_nRefs, 0);
    EXPECT_EQ(RyxApiBase()->m_hInst, nullptr);
    EXPECT_EQ(RyxApiBase()->m_nChannels, -1);
}

TEST(RyxApi, LibrariesThatMustNotBeUsed) {
    {
        // No RYXAPI32 value and no RYXAPI.DLL beside the driver: no bare-name load.
        TestPrinter none(L"B", "", L"KV470RYX.dll");
        ASSERT_TRUE(none.queue->Ok());
        CRyxApiChannel channel(1, none.queue->Name().c_str(), 0x10000005);
        EXPECT_FALSE(channel.Enabled());
        EXPECT_EQ(RyxApiBase()->m_hInst, nullptr);
    }
    {
        // A library without RyxGetOption is not used at all.
        TestPrinter noOption(L"C", "KV470RYXNOOPT.dll", L"KV470RYXNOOPT.dll");
        ASSERT_TRUE(noOption.queue->Ok());
        CRyxApiChannel channel(1, noOption.queue->Name().c_str(), 0x10000005);
        EXPECT_FALSE(channel.Enabled());
        EXPECT_FALSE(channel.Selected());
        EXPECT_EQ(channel.OpenChannel(), 0);
    }
    EXPECT_EQ(CRyxApiChannel::EnumStatusChannel(0), 0x4u);
    EXPECT_EQ(CRyxApiChannel::EnumStatusChannel(4), 0x2000001u);
    EXPECT_EQ(CRyxApiChannel::EnumStatusChannel(5), 0u);
    EXPECT_EQ(CRyxApiChannel::EnumStatusChannel(6), 0u);
}

}  // namespace
