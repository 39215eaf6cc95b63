// Stand-in of the status monitor's UI resource module: a module of resources only (its string
// table from stm_ui_strings.py), loaded as a data file by the status module.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
