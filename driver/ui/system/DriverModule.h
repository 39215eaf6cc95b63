// The instance handle of the driver configuration module, stored by DllInitialize (and by the
// module's DllMain at process attach): the instance the property sheets and their resources use.
#pragma once

#include <windows.h>

namespace kv::driversystem {

void SetDriverModule(HINSTANCE module);
HINSTANCE DriverModule();

}  // namespace kv::driversystem
