/*
 * Gives clients a flat C interface over the machine control object. A handle is the interface
 * pointer itself, so requests and deletion act on it directly. Failures come back as return codes,
 * except on creation, where the code is only logged.
 */
#include "station/mclib/MachineControlLib.h"

#include "common/ZULLog.h"
#include "station/machinecontrol/MCErrors.h"
#include "station/machinecontrol/MCResource.h"

#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        // The command table is a resource of this library.
        MCSetResourceModule(instance);
        // No work is done per thread, so those notifications are turned off.
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

extern "C" IMachineCtrlIF* MC_CreateHandle(const wchar_t* printerName)
{
    // Stays null when creation stores no object, which is how the caller learns of it.
    IMachineCtrlIF* instance = nullptr;
    const int nResult = MC_CreateInstance(printerName, &instance);
    if (nResult != MCERROR_NO_ERROR) ZUL_LOG(1, "MC_CreateInstance Error=%d", nResult);
    return instance;
}

extern "C" int MC_Request(IMachineCtrlIF* handle, uint32_t requestId, CMCVariant* in, CMCVariant* out)
{
    if (handle == nullptr || in == nullptr || out == nullptr) return MCERROR_ARGUMENT;
    return handle->Request(requestId, *in, *out, true);
}

extern "C" void MC_DeleteHandle(IMachineCtrlIF* handle)
{
    if (handle == nullptr) return;
    // Must run before the deletion, while the object still exists.
    handle->Finalize();
    MC_DeleteInstance(handle);
}

extern "C" void MC_DeleteBuffer(CMCVariant* value)
{
    if (value != nullptr) value->Clear();
}
