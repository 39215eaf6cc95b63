// The WinSNMP steps of one GET over the system's WinSNMP library (wsnmp32.dll, bound by name), and
// the port-monitor values and port list of the spooler. Windows builds.
#pragma once

#include <memory>
#include <string>

#include "driver/ui/system/SnmpDeviceId.h"

namespace kv::driversystem {

std::unique_ptr<ISnmpSession> MakeWinSnmpSession();

// The address of a printer's port (PortAddressByMonitor over EnumPortsA level 2 and the monitors'
// registry keys); 1 when the port is not listed or has another kind of monitor.
// A WSD port's address is the PnP provider's (WsdPortAddress) for the printer of that name.
int GetPortAddress(const std::string& portName, std::string& address, const std::wstring& printerName = std::wstring());
// The first address of the Function Discovery PnP instance whose friendly name is the printer
// name (at most 23 characters, ANSI), in the multithreaded apartment (initialised here when the
// thread has none; another apartment model ends the lookup). False without such an instance or
// address.
bool WsdPortAddress(const std::wstring& printerName, std::string& address);

}  // namespace kv::driversystem
