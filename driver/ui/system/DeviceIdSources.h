// The driver's live sources of a printer's IEEE 1284 device id, as the settings object's
// bidirectional-access object asks them in turn: the spooler's bidirectional interface, SNMP and
// the status module's device-id export; and the engine host of the entry points that hands them
// out. Windows builds.
#pragma once

#include <memory>

#include "driver/ui/engine/Win32EngineHost.h"

namespace kv::driversystem {

class DriverDeviceIdSource : public driverui::IDeviceIdSource {
public:
    DriverDeviceIdSource() = default;
    ~DriverDeviceIdSource() override;
    DriverDeviceIdSource(const DriverDeviceIdSource&) = delete;
    DriverDeviceIdSource& operator=(const DriverDeviceIdSource&) = delete;

    // Initialises COM for the calling thread (a thread in another apartment is accepted); false
    // for an empty name or when COM cannot be used.
    bool Initialize(const modeldata::Text& printer) override;
    // "\Printer.NORDA_SCHEMA:GetDeviceID", "\Printer.DeviceInfo:IEEE1284DeviceId",
    // "\Printer.NORDASCHEMA.PrinterMetaData.DeviceID1:DeviceID" in turn through IBidiSpl.
    bool GetDeviceIdByBidi(char16_t* buffer, std::size_t capacity) override;
    // An SNMP GET of the device-id object from the address of the printer's port (TCP/IP and the
    // maker's port monitor; WSD ports have no address here).
    bool GetDeviceIdBySnmp(char16_t* buffer, std::size_t capacity) override;
    // PrGetDeviceID of the status module that the status-monitor information module names.
    bool GetDeviceIdByStm(char16_t* buffer, std::size_t capacity) override;

private:
    std::wstring m_printer;
    bool m_comInitialized = false;
};

// The engine host of the driver's entry points: the Windows host with the live device-id sources.
class DriverEngineHost : public driverui::Win32EngineHost {
public:
    std::unique_ptr<driverui::IDeviceIdSource> CreateDeviceIdSource() override;
};

driverui::IEngineHost& TheDriverEngineHost();

}  // namespace kv::driversystem
