// The emulated platform's USB device list: the printers and devices a test plugged, in the
// shared state, each plug and unplug announced to the windows as the system announces them.
#pragma once

#include "layers/platformemu/platformemu_control.h"

#include <windows.h>

namespace kvpe {

// The plugged devices of an interface class (GUID_NULL records match every class).
BOOL WINAPI EmuEnumUsbInterfaces(const GUID* interfaceClass, KvUsbDeviceRecord* out, DWORD capacity, DWORD* count);

}  // namespace kvpe
