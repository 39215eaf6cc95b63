// The model's image module of the ink-package pop-up (ours: the system takes it from outside,
// named by the profile's "BMPDLL"): a module of resources only, the package pictures of
// ink_pictures.py, loaded as a data file by the status module.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
