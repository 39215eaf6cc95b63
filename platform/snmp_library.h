// The WinSNMP library seam: the library whose SNMP functions send a request to a networked
// printer and read its answer. The system form is "wsnmp32.dll" from the system directory; with
// the emulated platform loaded (emulated_forms.h) it is the stand-in "KvWinSnmp.dll" from the
// emulated platform module's own folder, which speaks SNMPv1 over UDP to an agent a test runs.
#pragma once

#ifdef _WIN32
#include "platform/handles.h"

namespace kv::platform {

// The library, loaded for the caller; empty when it cannot be loaded.
UniqueModule LoadSnmpLibrary();

}  // namespace kv::platform
#endif
