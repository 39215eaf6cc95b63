// USB presence check over the USB device-list seam.
#include "platform/usb_devices.h"
#include "station/machinecontrol/requests/HIDInfo.h"

#include <gtest/gtest.h>

namespace {

kv::platform::UsbDeviceInterface Device(const std::wstring& instanceId)
{
    kv::platform::UsbDeviceInterface d;
    d.devicePath = L"\\\\?\\usb#" + instanceId + L"#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}";
    d.instanceId = instanceId;
    return d;
}

class UsbPresence : public ::testing::Test {
protected:
    kv::platform::FakeUsbDeviceList list;
    kv::platform::ScopedUsbDeviceList scope{list};
    CHIDInfo hid{0x04B8, 0x1234};
};

TEST_F(UsbPresence, MatchesModelAndExactSerial)
{
    list.Add(Device(L"USB\\VID_04B8&PID_1234\\SER0001"));
    list.Add(Device(L"USB\\VID_04B8&PID_1234\\SER0002"));
    EXPECT_TRUE(hid.IsActiveUSB(L"SER0001"));
    EXPECT_TRUE(hid.IsActiveUSB(L"SER0002"));
    EXPECT_FALSE(hid.IsActiveUSB(L"ser0001"));  // letter case counts
    EXPECT_FALSE(hid.IsActiveUSB(L"SER0003"));
    EXPECT_FALSE(hid.IsActiveUSB(L"SER000"));
}

TEST_F(UsbPresence, OtherModelsAndMalformedIdsDoNotMatch)
{
    list.Add(Device(L"USB\\VID_04B8&PID_9999\\SER0001"));
    list.Add(Device(L"USB\\VID_1111&PID_1234\\SER0001"));
    list.Add(Device(L"USB\\VID_04B8\\SER0001"));           // one "_": skipped
    list.Add(Device(L"USB\\VID_04B8&PID_1234"));           // no "\" after the product id
    EXPECT_FALSE(hid.IsActiveUSB(L"SER0001"));
}

TEST_F(UsbPresence, UnpluggingAndAFailedEnumeration)
{
    const auto d = Device(L"USB\\VID_04B8&PID_1234\\SER0001");
    list.Add(d);
    ASSERT_TRUE(hid.IsActiveUSB(L"SER0001"));
    list.Remove(d.devicePath);
    EXPECT_FALSE(hid.IsActiveUSB(L"SER0001"));
    list.Add(d);
    list.SetFailing(true);
    EXPECT_FALSE(hid.IsActiveUSB(L"SER0001"));
}

TEST_F(UsbPresence, WithoutInstanceIdTheHardwareIdAndSerialStandIn)
{
    kv::platform::UsbDeviceInterface d;
    d.devicePath = L"\\\\?\\usb#vid_04b8&pid_1234#SER0001#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}";
    d.hardwareId = L"USB\\VID_04B8&PID_1234&REV_0100";
    d.serialNumber = L"SER0001";
    list.Add(d);
    EXPECT_TRUE(hid.IsActiveUSB(L"SER0001"));
}

TEST(UsbInstanceId, Parse)
{
    uint32_t v = 0, p = 0;
    std::wstring s;
    ASSERT_TRUE(CHIDInfo::ParseInstanceId(L"USB\\VID_04b8&PID_0AbC\\X\\Y", v, p, s));
    EXPECT_EQ(0x04B8u, v);
    EXPECT_EQ(0x0ABCu, p);
    EXPECT_EQ(L"X\\Y", s);
    EXPECT_FALSE(CHIDInfo::ParseInstanceId(L"USB\\VID_04B8", v, p, s));
}

}  // namespace
