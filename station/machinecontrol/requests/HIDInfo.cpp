#include "station/machinecontrol/requests/HIDInfo.h"
#include "station/machinecontrol/requests/UsbInstanceId.h"

#include "platform/usb_devices.h"
#include "common/ZULErrors.h"
#include "common/ZULLog.h"
#include "common/ZULModulePath.h"

#include <cwchar>
#include <vector>

namespace {
// {28D78FAD-5A12-11D1-AE5B-0000F803A8C2}
const GUID kUsbPrintInterface = {0x28d78fad, 0x5a12, 0x11d1, {0xae, 0x5b, 0x00, 0x00, 0xf8, 0x03, 0xa8, 0xc2}};

uint32_t ReadDefinitionHex(int key)
{
    uint32_t value = 0;
    wchar_t text[kZULDefinitionBufferSize] = {};
    int nError = ZULUtilGetDefinitionValue(key, text);
    int nScan = 0;
    ZUL_CHECK_BAIL(nError == ZULERROR_NO_ERROR);
    {
        unsigned int scanned = 0;
        nScan = swscanf(text, L"%04X", &scanned);
        ZUL_CHECK_BAIL(nScan > 0);
        value = scanned;
    }
ZUL_EXIT:
    return value;
}

}  // namespace

std::wstring CHIDInfo::InstanceIdOf(const kv::platform::UsbDeviceInterface& device)
{
    if (!device.instanceId.empty()) return device.instanceId;
    std::wstring head = device.hardwareId;
    const size_t amp = head.find(L'&', head.find(L"PID_") == std::wstring::npos ? 0 : head.find(L"PID_"));
    if (amp != std::wstring::npos) head.resize(amp);
    return head + L"\\" + device.serialNumber;
}

CHIDInfo::CHIDInfo()
    : m_dwVendorId(ReadDefinitionHex(ZULDefinition_VendorId)), m_dwProductId(ReadDefinitionHex(ZULDefinition_ProductId))
{
}

bool CHIDInfo::ParseInstanceId(const std::wstring& id, uint32_t& vendorId, uint32_t& productId, std::wstring& suffix)
{
    return MCParseUsbInstanceId(id, vendorId, productId, suffix);
}

bool CHIDInfo::IsActiveUSB(const std::wstring& usbId) const
{
    std::vector<kv::platform::UsbDeviceInterface> devices;
    const bool listed = kv::platform::CurrentUsbDeviceList().Enumerate(kUsbPrintInterface, devices);
    if (!listed) {
        ZULLogCheckBail(__FILE__, __LINE__, "(hDev != NULL) && (hDev != INVALID_HANDLE_VALUE)");
        return false;
    }
    for (const auto& device : devices) {
        const std::wstring instanceId = InstanceIdOf(device);
        uint32_t vendor = 0, product = 0;
        std::wstring suffix;
        if (!ParseInstanceId(instanceId, vendor, product, suffix)) {
            ZUL_LOG_W(1, L"Not support device. pstrInstanceID[%s]", instanceId.c_str());
            continue;
        }
        if (vendor == m_dwVendorId && product == m_dwProductId && suffix == usbId) return true;
    }
    ZUL_LOG_W(1, L"USB device not found. USBID[%s]", usbId.c_str());
    return false;
}
