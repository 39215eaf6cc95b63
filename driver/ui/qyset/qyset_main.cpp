// QYSET64.DLL / QYSET32.DLL: forwarders only (the .def sends every export to the driver
// configuration module); this file holds the module's start.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
    return TRUE;
}
