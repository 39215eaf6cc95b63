// The USB serial strings of the model's printers that are plugged in, from the device-list seam.
#include "station/machinecontrol/requests/HIDInfo.h"

#include "platform/usb_devices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Puts hand-made device interfaces in a fake USB list, installed for the test's scope, and checks
// which serials CHIDInfo adds to the caller's vector. The serial expected back is the part of the
// instance ID after its last backslash, so the device paths only tell the entries apart.
kv::platform::UsbDeviceInterface Device(const std::wstring& instanceId, const std::wstring& path) {
    kv::platform::UsbDeviceInterface d;
    d.instanceId = instanceId;
    d.devicePath = path;
    return d;
}

TEST(UsbIdList, OnlyTheModelsPrintersOnceEachInEnumerationOrder) {
    kv::platform::FakeUsbDeviceList devices;
    kv::platform::ScopedUsbDeviceList install(devices);
    // SERIAL-B is added before SERIAL-A, so a sorted result would fail the order check.
    devices.Add(Device(L"USB\\VID_04B8&PID_0A1B\\SERIAL-B", L"\\\\?\\usb#1"));
    devices.Add(Device(L"USB\\VID_04B8&PID_0A1B\\SERIAL-A", L"\\\\?\\usb#2"));
    // A second interface of the first printer.
    devices.Add(Device(L"USB\\VID_04B8&PID_0A1B\\SERIAL-B", L"\\\\?\\usb#3"));
    // This entry and the next each differ from the model in one ID, so both product and vendor
    // must be compared.
    devices.Add(Device(L"USB\\VID_04B8&PID_0FFF\\OTHER-PRODUCT", L"\\\\?\\usb#4"));
    devices.Add(Device(L"USB\\VID_1234&PID_0A1B\\OTHER-VENDOR", L"\\\\?\\usb#5"));
    devices.Add(Device(L"USB\\VID_04B8&PID_0A1B", L"\\\\?\\usb#6"));      // no serial: not supported
    devices.Add(Device(L"ROOT\\PRINTER\\0000", L"\\\\?\\root#7"));         // not this shape
    // The hex digits match in either case, while the serial keeps its own.
    devices.Add(Device(L"USB\\VID_04b8&PID_0a1b\\lower-case", L"\\\\?\\usb#8"));

    CHIDInfo hid(0x04B8, 0x0A1B);
    std::vector<std::wstring> list = {L"KEPT"};
    hid.GetUSBIDList(list);
    EXPECT_EQ(list, (std::vector<std::wstring>{L"KEPT", L"SERIAL-B", L"SERIAL-A", L"lower-case"}));
    // The vector already holds all three serials, so duplicates must be checked against the
    // caller's entries too.
    hid.GetUSBIDList(list);
    EXPECT_EQ(list.size(), 4u) << "no duplicates on a second call either";
}

TEST(UsbIdList, NothingPluggedOrAFailedEnumerationKeepsTheList) {
    kv::platform::FakeUsbDeviceList devices;
    kv::platform::ScopedUsbDeviceList install(devices);
    CHIDInfo hid(0x04B8, 0x0A1B);
    std::vector<std::wstring> list;
    hid.GetUSBIDList(list);
    EXPECT_TRUE(list.empty());
    // S1 would be appended if the enumeration succeeded, so an unchanged list shows the failure
    // was honoured.
    devices.Add(Device(L"USB\\VID_04B8&PID_0A1B\\S1", L"\\\\?\\usb#1"));
    devices.SetFailing(true);
    list = {L"EARLIER"};
    hid.GetUSBIDList(list);
    EXPECT_EQ(list, (std::vector<std::wstring>{L"EARLIER"}));
}

}  // namespace
