// The controller: dispatch by class, the set-time rule, the module reference count of the
// command table, the USB presence check and one request at a time per controller.
#include "mc_fixture.h"

#include "station/machinecontrol/controller/MachineController.h"
#include "station/machinecontrol/printercommand/PrtCtrlCmdDefMgr.h"
#include "station/machinecontrol/requests/MachineProperty.h"

#include <atomic>
#include <thread>

namespace {
using namespace mctest;

size_t CountOf(const std::vector<std::string>& commands, const std::string& bytes)
{
    size_t n = 0;
    for (const auto& c : commands) n += c.find(bytes) != std::string::npos ? 1 : 0;
    return n;
}

TEST_F(Printer, TimeIsSentFirstForTheListedIds)
{
    struct Case {
        uint32_t id;
        bool flag;
        bool expected;
    };
    const Case cases[] = {{MC_REQ_OP_NOZZLECHECKAUTO, true, true}, {MC_REQ_OP_NOZZLECHECKAUTO, false, false},
                          {MC_REQ_ST_STATUS, true, false},         {MC_REQ_ST_BUZZER_ON, true, true},
                          {MC_REQ_OP_SET_PAPERFEED, true, false},   {MC_REQ_JB_SET_PREPARE_PRINT_AID_ON, true, true},
                          {MC_REQ_FA_SET_NVRAMALL, true, true},     {MC_REQ_FA_GET_NVRAM, true, false}};
    for (const Case& c : cases) {
        const uint32_t before = Memory()->timeSetCount;
        CMCVariant in, out;
        Request(c.id, in, out, c.flag);
        EXPECT_EQ(before + (c.expected ? 1 : 0), Memory()->timeSetCount) << std::hex << c.id;
    }
    CMachineController controller;
    const uint32_t timeIds[] = {0x10006, 0x10008, 0x10009, 0x1000A, 0x1000C, 0x1000E, 0x1000F, 0x10010, 0x20001,
                                0x20002, 0x20003, 0x20004, 0x20005, 0x20006, 0x20007, 0x20008, 0x20016, 0x20017,
                                0x30003, 0x3000E, 0x30010, 0x30011, 0x40002, 0x40006};
    for (uint32_t id : timeIds) EXPECT_TRUE(controller.IsTimeInfoRequired(id)) << std::hex << id;
    for (uint32_t id : {0x1000Bu, 0x1000Du, 0x2000Bu, 0x20009u, 0x30004u, 0x40001u, 0x40005u})
        EXPECT_FALSE(controller.IsTimeInfoRequired(id)) << std::hex << id;
}

TEST_F(Printer, DispatchByClass)
{
    CMCVariant in, out;
    EXPECT_EQ(MCERROR_NO_COMMAND, Request(0x50001, in, out));
    // Raw commands: the tag must be the raw-command tag; a D4 command gets its reply.
    SetInt(in, MCTag_INT, 0);
    EXPECT_EQ(MCERROR_ARGUMENT, Request(0, in, out));
    std::vector<uint8_t> raw(16);
    const MC_BidiCommandHeader head{4, 0x10000005, 1, 0};
    std::memcpy(raw.data(), &head, 16);
    raw.insert(raw.end(), {'s', 't', 0x01, 0x00});
    raw.push_back(0x01);
    const MC_BidiCommandHeader st{5, 0x10000005, 1, 0};
    std::memcpy(raw.data(), &st, 16);
    CMCVariant rawIn;
    rawIn.SetData(MCTag_MC_BidiCommand, 1, static_cast<int>(raw.size()), raw.data(), 0);
    ASSERT_EQ(0, Request(0, rawIn, out));
    EXPECT_EQ(MCTag_BYTE, out.GetTag());
    ASSERT_GT(out.GetElementCount(), 10);
    EXPECT_EQ(0, std::memcmp(out.GetData(), "@BDC ST2\r\n", 10));
    // A length beyond the value is refused.
    const MC_BidiCommandHeader longer{500, 0x10000005, 1, 0};
    std::memcpy(raw.data(), &longer, 16);
    rawIn.SetData(MCTag_MC_BidiCommand, 1, static_cast<int>(raw.size()), raw.data(), 0);
    EXPECT_EQ(MCERROR_ARGUMENT, Request(0, rawIn, out));
}

TEST_F(Printer, CommandTableIsCountedByTheControllers)
{
    EXPECT_EQ(1, CMachineController::ReferenceCount());
    IMachineCtrlIF* second = nullptr;
    ASSERT_EQ(0, MC_CreateInstance(s_queue->Name().c_str(), &second));
    EXPECT_EQ(2, CMachineController::ReferenceCount());
    MC_DeleteInstance(m_mc);
    m_mc = nullptr;
    EXPECT_EQ(1, CMachineController::ReferenceCount());
    EXPECT_TRUE(CPrtCtrlCmdDefMgr::IsInitialized());
    CMCVariant in, out;
    EXPECT_EQ(0, second->Request(MC_REQ_ST_STATUSCODE, in, out, false));
    // Finalize before the delete (as the handle interface does) counts once.
    second->Finalize();
    MC_DeleteInstance(second);
    EXPECT_EQ(0, CMachineController::ReferenceCount());
    EXPECT_FALSE(CPrtCtrlCmdDefMgr::IsInitialized());
    ASSERT_EQ(0, MC_CreateInstance(s_queue->Name().c_str(), &m_mc));  // builds it again
    EXPECT_TRUE(CPrtCtrlCmdDefMgr::IsInitialized());
    EXPECT_EQ(MCERROR_ARGUMENT, MC_CreateInstance(s_queue->Name().c_str(), nullptr));
    MC_DeleteInstance(nullptr);
}

TEST_F(Printer, AbsentUsbDeviceFailsWithoutAnExchange)
{
    CMCVariant in, out;
    const uint32_t before = Commands();
    ASSERT_EQ(0, Request(MC_REQ_ST_STATUS, in, out));  // learns the USB id
    EXPECT_EQ(1u, CountOf(CommandsSince(before), std::string("lb\x02\x00\x01\x01", 6)));
    m_usb.Add(Device(L"KV47000001SERIAL01"));
    CMCVariant again;
    ASSERT_EQ(0, Request(MC_REQ_ST_STATUS, in, again));
    EXPECT_EQ(MCTag_MC_PrtStatus, again.GetTag());
    m_usb.Clear();
    m_usb.Add(Device(L"kv47000001serial01"));  // another letter case is another device
    const uint32_t unplugged = Commands();
    CMCVariant none;
    EXPECT_EQ(MCERROR_USB_ABSENT, Request(MC_REQ_ST_STATUS, in, none));
    EXPECT_EQ(unplugged, Commands());
    EXPECT_EQ(0u, none.GetTag());
    EXPECT_EQ(MCERROR_USB_ABSENT, m_mc->GetLastConnectionError());
}

// A USB list whose printer is unplugged just after a look found it: the look answers the device,
// and then the device and the printer behind it are gone.
class UnpluggedAfterTheLook : public kv::platform::UsbDeviceList {
public:
    UnpluggedAfterTheLook(kv::platform::UsbDeviceInterface device, const char* printer)
        : m_device(std::move(device)), m_printer(printer) {}
    bool Enumerate(const GUID&, std::vector<kv::platform::UsbDeviceInterface>& out) override
    {
        out.clear();
        if (m_plugged) out.push_back(m_device);
        if (m_plugged && m_armed) {
            m_plugged = false;
            KvEmuSetConnected(m_printer.c_str(), 0);
        }
        return true;
    }
    void Arm() { m_armed = true; }

private:
    kv::platform::UsbDeviceInterface m_device;
    std::string m_printer;
    bool m_plugged = true;
    bool m_armed = false;
};

// The printer unplugged between the status request's look at the USB list and its exchange: the
// exchange finds no printer, and the request says the device is absent, as a request made a
// moment later does; before, it gave the library's "not connected" as the connection's error.
TEST_F(Printer, AStatusRequestThePrinterWasUnpluggedDuringSaysTheDeviceIsAbsent)
{
    UnpluggedAfterTheLook usb(Device(L"KV47000001SERIAL01"), Name());
    kv::platform::ScopedUsbDeviceList scope(usb);
    CMCVariant in, out;
    ASSERT_EQ(0, Request(MC_REQ_ST_STATUS, in, out));  // learns the USB id
    usb.Arm();
    CMCVariant none;
    EXPECT_EQ(MCERROR_USB_ABSENT, Request(MC_REQ_ST_STATUS, in, none));
    EXPECT_EQ(MCERROR_USB_ABSENT, m_mc->GetLastConnectionError());
    EXPECT_EQ(KvEmuConnected(Name()), 0) << "the exchange met the unplugged printer";
    KvEmuSetConnected(Name(), 1);
}

TEST_F(Printer, AKnownUsbIdIsCheckedWhenItIsGiven)
{
    // The controller hands the registered printer's USB id over at start; an absent device makes
    // the start fail with -1113.
    CMachineProperty property;
    EXPECT_EQ(MCERROR_USB_ABSENT, property.SetUsbId(L"KV47000001SERIAL01"));
    EXPECT_EQ(MCERROR_USB_ABSENT, property.GetLastConnectionError());
    m_usb.Add(Device(L"KV47000001SERIAL01"));
    EXPECT_EQ(MCERROR_NO_ERROR, property.SetUsbId(L"KV47000001SERIAL01"));
    m_usb.Clear();
    EXPECT_EQ(MCERROR_NO_ERROR, property.SetUsbId(L""));  // not known yet: no check
}

TEST_F(Printer, RequestsOnOneControllerDoNotOverlap)
{
    // Every thread finds the USB id empty when requests overlap, and each learns it with an
    // exchange of its own; one request at a time learns it once.
    m_usb.Add(Device(L"KV47000001SERIAL01"));
    const uint32_t before = Commands();
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&] {
            CMCVariant in, out;
            if (m_mc->Request(MC_REQ_ST_STATUS, in, out, true) != 0 || out.GetTag() != MCTag_MC_PrtStatus) ++failures;
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(0, failures.load());
    EXPECT_EQ(1u, CountOf(CommandsSince(before), std::string("lb\x02\x00\x01\x01", 6)));
}

TEST(Controller, WithoutAPrinterQueue)
{
    IMachineCtrlIF* mc = nullptr;
    const int result = MC_CreateInstance(L"KV470 no such queue", &mc);
    EXPECT_NE(0, result);
    ASSERT_NE(nullptr, mc);
    CMCVariant in, out;
    EXPECT_NE(0, mc->Request(MC_REQ_ST_STATUS, in, out, true));
    MC_DeleteInstance(mc);
    EXPECT_EQ(0, CMachineController::ReferenceCount());
}

}  // namespace
