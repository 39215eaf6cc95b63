// Tavisk64.dll / Tavisk32.dll: the driver configuration module.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
    return TRUE;
}

// Driver install and removal events of the spooler. The module keeps no install-time state of
// its own yet: every event succeeds, so that the spooler completes the install.
extern "C" BOOL WINAPI DrvDriverEvent(DWORD /*event*/, DWORD /*level*/, LPBYTE /*info*/, LPARAM /*param*/) { return TRUE; }

// Document properties (the DEVMODE of a document and its property sheets) are the settings
// engine's; this build of the module has none to give and says so, so that callers such as the
// spooler's queue set-up go on without a driver DEVMODE.
extern "C" LONG WINAPI DrvDocumentPropertySheets(void* /*propSheetUIInfo*/, LPARAM /*param*/) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return -1;
}
