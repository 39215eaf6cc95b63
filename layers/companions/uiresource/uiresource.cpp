// The status monitor's UI resource module (ours: the system takes it from outside): a module of
// resources only, its strings and dialog templates from stm_ui_strings.py and stm_ui_dialogs.py,
// loaded as a data file by the status module.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
