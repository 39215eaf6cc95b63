// Jessop.exe: the log deleter's entry; its settings file lies beside the program.
#include "station/helpers/jessop/LogDeleter.h"

#include "station/afx/afxwin.h"

#include <windows.h>

#include <string>

// The class library's application object of a console program (AfxWinInit needs one).
CWinApp theApp;

int wmain() {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring settings(path);
    settings = settings.substr(0, settings.find_last_of(L'\\') + 1) + L"ZULDbmon.ini";
    return RunLogDeleter(settings);
}
