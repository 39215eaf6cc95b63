// USB presence check: is the printer's USB device among the present USB printer interfaces?
// A device matches when its vendor and product ids are the model's and the serial part of its
// instance id equals the printer's stored USB id exactly.
#pragma once

#ifdef _WIN32
#include <cstdint>
#include <string>
#include <vector>

namespace kv::platform {
struct UsbDeviceInterface;
}

class CHIDInfo {
public:
    // Vendor and product ids from the printer-definition values of the module list.
    CHIDInfo();
    CHIDInfo(uint32_t vendorId, uint32_t productId) : m_dwVendorId(vendorId), m_dwProductId(productId) {}

    bool IsActiveUSB(const std::wstring& usbId) const;

    uint32_t GetVendorId() const { return m_dwVendorId; }
    uint32_t GetProductId() const { return m_dwProductId; }

    // Appends the USB serial strings of the model's printers present now, without duplicates, in
    // enumeration order (defined with the station utility units, station/stationutil).
    void GetUSBIDList(std::vector<std::wstring>& list) const;

    // The instance id of an interface: the system's own, else made of the hardware id's vendor
    // and product part and the serial.
    static std::wstring InstanceIdOf(const kv::platform::UsbDeviceInterface& device);
    // Splits an instance id "USB\VID_vvvv&PID_pppp\suffix"; false for another form.
    static bool ParseInstanceId(const std::wstring& instanceId, uint32_t& vendorId, uint32_t& productId,
                                std::wstring& suffix);

private:
    uint32_t m_dwVendorId = 0;
    uint32_t m_dwProductId = 0;
};
#endif
