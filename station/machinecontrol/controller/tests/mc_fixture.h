// A machine-control instance for an emulated KV470 behind a real printer queue of the test's
// Wine prefix, with the USB device list, the clock and the printer's memory under the test's
// control.
#pragma once

#include "layers/printer/emu_memory.h"
#include "layers/printer/kv470emu_control.h"
#include "platform/clock.h"
#include "platform/usb_devices.h"
#include "printer_fixture.h"
#include "station/machinecontrol/MCErrors.h"
#include "station/machinecontrol/controller/MachineCtrlIF.h"
#include "station/machinecontrol/requests/HIDInfo.h"
#include "station/machinecontrol/requests/MCRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mctest {

inline void SetInt(CMCVariant& v, uint32_t tag, int32_t value) { v.SetData(tag, 4, 1, &value, 0); }
inline void SetByte(CMCVariant& v, uint8_t value) { v.SetData(MCTag_BYTE, 1, 1, &value, 0); }
// The record is stored as one element of sizeof(T) raw bytes, so T must be plain data. Nothing
// checks that the tag belongs to T; that is up to the caller.
template <typename T>
void SetRecord(CMCVariant& v, uint32_t tag, const T& record)
{
    v.SetData(tag, sizeof(T), 1, &record, 0);
}
// An empty value has no data pointer and gives an empty vector.
inline std::vector<uint8_t> Data(const CMCVariant& v)
{
    return v.GetData() ? std::vector<uint8_t>(v.GetData(), v.GetData() + v.GetDataSize()) : std::vector<uint8_t>();
}
template <typename T>
std::vector<uint8_t> Raw(const T& record)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&record);
    return std::vector<uint8_t>(p, p + sizeof(T));
}
inline std::vector<uint8_t> Raw(const uint8_t* p, size_t n) { return std::vector<uint8_t>(p, p + n); }

// The queue is made once per test suite and shared by its tests, while the machine-control
// instance is new for each test.
class Printer : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_queue = new TestPrinterQueue(L"KV470 mc");
        ASSERT_TRUE(s_queue->Ok()) << std::string(s_queue->Error().begin(), s_queue->Error().end());
    }
    static void TearDownTestSuite()
    {
        delete s_queue;
        s_queue = nullptr;
    }
    // The emulator and its memory are reset before the instance is created, so it starts without
    // state, counters or changes from an earlier test.
    void SetUp() override
    {
        ASSERT_EQ(0, KvEmuReset(Name()));
        ASSERT_TRUE(kv470emu::ResetMemory(Name()));
        ASSERT_EQ(MCERROR_NO_ERROR, MC_CreateInstance(s_queue->Name().c_str(), &m_mc));
    }
    void TearDown() override
    {
        MC_DeleteInstance(m_mc);
        m_mc = nullptr;
    }
    // The static string keeps the returned pointer valid after the call. Each call assigns it
    // again, so use the pointer at once, and only while the suite's queue exists.
    static const char* Name()
    {
        static std::string name;
        name = s_queue->AnsiName();
        return name.c_str();
    }
    int Request(uint32_t id, const CMCVariant& in, CMCVariant& out, bool timeInfo = false)
    {
        return m_mc->Request(id, in, out, timeInfo);
    }
    // Returns a snapshot: later requests do not show in it, so take a new one after each. Changes
    // to it do not reach the printer; Edit is for that.
    std::unique_ptr<kv470emu::MachineMemory> Memory()
    {
        auto copy = std::make_unique<kv470emu::MachineMemory>();
        kv470emu::WithMemory(Name(), [&](kv470emu::MachineMemory& m) { std::memcpy(copy.get(), &m, sizeof(m)); });
        return copy;
    }
    void Edit(const std::function<void(kv470emu::MachineMemory&)>& fn) { kv470emu::WithMemory(Name(), fn); }
    uint32_t Commands() { return KvEmuCommandCount(Name()); }
    // The commands received since `from`, as byte strings.
    std::vector<std::string> CommandsSince(uint32_t from)
    {
        // `from` is an earlier result of Commands(). The count is read once, so commands that
        // arrive during the loop are left out.
        std::vector<std::string> out;
        const uint32_t n = KvEmuCommandCount(Name());
        for (uint32_t i = from; i < n; ++i) {
            KvEmuCommand* c = new KvEmuCommand;
            // The size is passed along because commands contain zero bytes. At most 1000 bytes of
            // each are kept, and a command that can't be fetched is skipped.
            if (KvEmuGetCommand(Name(), i, c) == 0) out.emplace_back(reinterpret_cast<const char*>(c->bytes), c->size < 1000 ? c->size : 1000);
            delete c;
        }
        return out;
    }
    // A USB device of the printer model with that serial.
    kv::platform::UsbDeviceInterface Device(const std::wstring& serial)
    {
        CHIDInfo hid;
        wchar_t id[128];
        // The vendor and product ids come from CHIDInfo and are written as four upper-case
        // hexadecimal digits each. The serial is used as given, letter case included.
        swprintf(id, 128, L"USB\\VID_%04X&PID_%04X\\%ls", hid.GetVendorId(), hid.GetProductId(), serial.c_str());
        kv::platform::UsbDeviceInterface d;
        d.instanceId = id;
        d.devicePath = std::wstring(L"\\\\?\\usb#") + serial;
        return d;
    }

    static inline TestPrinterQueue* s_queue = nullptr;
    IMachineCtrlIF* m_mc = nullptr;
    // The order of these members matters: each scope refers to the object declared before it and
    // is destroyed first. As members they are in place before SetUp creates the instance.
    kv::platform::ManualClock m_clock;
    kv::platform::ScopedClock m_clockScope{m_clock};
    kv::platform::FakeUsbDeviceList m_usb;
    kv::platform::ScopedUsbDeviceList m_usbScope{m_usb};
};

}  // namespace mctest
