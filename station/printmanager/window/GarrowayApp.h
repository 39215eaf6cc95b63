// Garroway, the print manager: the start routine (its window class, the command line and the
// hand-over, the single instance, the edition-B queues, the marker, the driver language, the
// hot folder's check, clean-up and creation, the locale, the SDK's instance) and the modal run
// of the main window; the exit code is the start's or the window's.
#pragma once

#include "station/afx/afxwin.h"
#include "station/printmanager/engine/PrintController.h"
#include "station/printmanager/startup/GarrowayStartup.h"

#include <memory>
#include <vector>

class CGarrowayApp : public CWinApp {
public:
    CGarrowayApp() : CWinApp(L"Garroway") {}
    BOOL InitInstance() override;
    int ExitInstance() override;

    // The paper types of a standard queue; the program passes the maintenance tool's list.
    CPrintController::PaperTypeSource m_paperTypes;

private:
    int Start();
    int m_nExitCode = 0;
    std::unique_ptr<garroway::CSingleInstance> m_instance;
    std::unique_ptr<garroway::CGarrowayMarker> m_marker;
};
