#include "platform/printer_notify.h"
#include "platform/usb_devices.h"

#include <gtest/gtest.h>

namespace {

const GUID kPrinterClass = {0x28d78fad, 0x5a12, 0x11d1, {0xae, 0x5b, 0x00, 0x00, 0xf8, 0x03, 0xa8, 0xc2}};
const GUID kOtherClass = {0xa5dcbf10, 0x6530, 0x11d2, {0x90, 0x1f, 0x00, 0xc0, 0x4f, 0xb9, 0x51, 0xed}};

TEST(UsbDeviceList, FakeListServesItsDevicesThroughTheCurrentList) {
    kv::platform::FakeUsbDeviceList fake;
    fake.Add({L"\\\\?\\usb#vid_1234&pid_0470#SN001#{28d78fad}", L"USB\\VID_1234&PID_0470", L"SN001"});
    fake.Add(kOtherClass, {L"\\\\?\\usb#vid_9999&pid_0001#X#{a5dcbf10}", L"USB\\VID_9999&PID_0001", L"X"});
    kv::platform::ScopedUsbDeviceList scope(fake);

    std::vector<kv::platform::UsbDeviceInterface> found;
    ASSERT_TRUE(kv::platform::CurrentUsbDeviceList().Enumerate(kPrinterClass, found));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].serialNumber, L"SN001");
    ASSERT_TRUE(kv::platform::CurrentUsbDeviceList().Enumerate(kOtherClass, found));
    EXPECT_EQ(found.size(), 2u);

    fake.Remove(L"\\\\?\\usb#vid_1234&pid_0470#SN001#{28d78fad}");
    ASSERT_TRUE(kv::platform::CurrentUsbDeviceList().Enumerate(kPrinterClass, found));
    EXPECT_TRUE(found.empty());
    fake.SetFailing(true);
    EXPECT_FALSE(kv::platform::CurrentUsbDeviceList().Enumerate(kPrinterClass, found));
}

TEST(UsbDeviceList, SystemListEnumeratesWithoutFailing) {
    std::vector<kv::platform::UsbDeviceInterface> found;
    EXPECT_TRUE(kv::platform::SystemUsbDeviceList().Enumerate(kPrinterClass, found));
}

TEST(PrinterChangeNotifier, FakeNotificationWakesTheWatchWithItsChanges) {
    kv::platform::FakePrinterChangeNotifier fake;
    kv::platform::ScopedPrinterChangeNotifier scope(fake);
    auto watch = kv::platform::CurrentPrinterChangeNotifier().Watch(nullptr, PRINTER_CHANGE_JOB);
    ASSERT_NE(watch, nullptr);
    EXPECT_EQ(fake.WatchCount(), 1);
    EXPECT_EQ(WaitForSingleObject(watch->Handle(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    fake.Notify(PRINTER_CHANGE_ADD_JOB);
    fake.Notify(PRINTER_CHANGE_DELETE_JOB);
    ASSERT_EQ(WaitForSingleObject(watch->Handle(), 0), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD changes = 0;
    ASSERT_TRUE(watch->Next(&changes));
    EXPECT_EQ(changes, static_cast<DWORD>(PRINTER_CHANGE_ADD_JOB | PRINTER_CHANGE_DELETE_JOB));
    watch.reset();
    EXPECT_EQ(fake.WatchCount(), 0);
}

}  // namespace
