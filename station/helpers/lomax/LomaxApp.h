// Lomax, the link-id takeover: keeps the link ids of the standard and EX queues across a driver
// reinstall. "-S" saves every queue name of both drivers with its link id in the user's profile
// (HKCU\Software\Quintara\<program>\takeover); "-R" writes the saved link ids back into the queues
// of those names and, when every one was written, removes the saved section. No window; the exit
// code is always 0, the outcome is logged.
#pragma once

#include "station/afx/afxwin.h"

#include <string>
#include <vector>

class CLomaxApp : public CWinApp {
public:
    enum Mode { ModeNone = 0, ModeSave = 1, ModeRestore = 2 };

    // appName: the profile's sub-key (the program's name when null).
    explicit CLomaxApp(LPCWSTR appName = nullptr) : CWinApp(appName) {}

    BOOL InitInstance() override;

    // The first argument that reads "-S" or "-R" once in upper case; others are skipped.
    static Mode ModeFromArguments(const std::vector<std::wstring>& arguments);
    static Mode ModeFromCommandLine(LPCWSTR commandLine);

    // Save or restore; true when every step succeeded.
    bool LinkTakeover(Mode mode);

private:
    bool Save();
    bool Restore();
};
