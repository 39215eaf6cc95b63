// The per-printer usage counters of the driver's user interface: one REG_DWORD per event name
// ("OpenDriverUI", "HelpClick", "ResetDefault", "ShowSetting", "OverHelp") under HKEY_LOCAL_MACHINE
// "Software\Norda\Printer\Log\<model>\<USB id of the printer>", counting from 0 upward, reached
// through the registry-service module. Plain C++ over the registry items.
#pragma once

#include "driver/ui/modeldata/CReg.h"

namespace kv::driverui {
class CData;
}

namespace kv::driversystem {

// Counts one event: 1 when the counter was written, else 0 (no registry-service module, no
// "USBID" value under the printer's key, a key path over 259 characters, a failed write).
int CountUsageEvent(modeldata::CReg& reg, const modeldata::Text& modelName, const modeldata::Text& eventName);
// The same for a settings object: its registry access and the model name of the
// driver-information file; 0 for a null object or event name.
int CountUsageEvent(driverui::CData* settings, const char16_t* eventName);

}  // namespace kv::driversystem
