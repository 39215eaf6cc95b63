// The machine-control library's handle interface: the same service as MC_CreateInstance and
// MC_DeleteInstance through an opaque handle (the interface object itself).
#pragma once

#include "station/machinecontrol/controller/MachineCtrlIF.h"

#include <cstdint>

extern "C" {
// The interface object for the queue, or null when it could not be created (a failed
// initialisation still gives a handle; its requests fail).
IMachineCtrlIF* MC_CreateHandle(const wchar_t* printerName);
// -1004 for a null handle or value; otherwise the request with the time information sent first
// where the request needs it.
int MC_Request(IMachineCtrlIF* handle, uint32_t requestId, CMCVariant* in, CMCVariant* out);
// Finalises and deletes the object; a null handle does nothing.
void MC_DeleteHandle(IMachineCtrlIF* handle);
// Releases the buffer the library allocated in a result value and zeroes its pointer, size and
// count; the value stays usable.
void MC_DeleteBuffer(CMCVariant* value);
}
