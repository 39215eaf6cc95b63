// CHIDInfo::GetUSBIDList: the USB serial strings of the model's printers present now. The class
// and its presence test belong to machine control (station/machinecontrol/requests/HIDInfo.h);
// this list is the station utility units' part of it, used by the new-printer search.
#include "station/machinecontrol/requests/HIDInfo.h"
#include "station/machinecontrol/requests/UsbInstanceId.h"

#include "platform/usb_devices.h"
#include "common/ZULLog.h"

#include <algorithm>

namespace {
// The USB printer interface class {28D78FAD-5A12-11D1-AE5B-0000F803A8C2}.
const GUID kUsbPrinterInterface = {0x28d78fad, 0x5a12, 0x11d1, {0xae, 0x5b, 0x00, 0x00, 0xf8, 0x03, 0xa8, 0xc2}};
}  // namespace

void CHIDInfo::GetUSBIDList(std::vector<std::wstring>& list) const {
    std::vector<kv::platform::UsbDeviceInterface> devices;
    if (!kv::platform::CurrentUsbDeviceList().Enumerate(kUsbPrinterInterface, devices)) {
        ZULLogCheckBailValue(__FILE__, __LINE__, "(hDev != NULL) && (hDev != INVALID_HANDLE_VALUE)", -1);
        ZUL_LOG_W(1, L"Failed to get USB ID List.");
        return;
    }
    for (const auto& device : devices) {
        std::wstring instanceId = InstanceIdOf(device);
        uint32_t vendor = 0, product = 0;
        std::wstring serial;
        if (!MCUsbSerialOfInstanceId(instanceId, vendor, product, serial)) {
            ZUL_LOG_W(2, L"Not support device. pstrInstanceID[%s]", instanceId.c_str());
            continue;
        }
        if (vendor != m_dwVendorId || product != m_dwProductId) continue;
        if (std::find(list.begin(), list.end(), serial) == list.end()) list.push_back(serial);
    }
}
