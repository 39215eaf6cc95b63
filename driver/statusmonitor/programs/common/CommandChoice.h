// The launcher's choice of its one command from the parsed options (the first matching row of
// its fixed order). Plain C++.
#pragma once

#include "driver/statusmonitor/utilities/StmParam.h"

#include <string>

// The command a parsed record selects (for the log and the tests): "IconRemove", "IconRestart",
// "Environ", "Monitor", "JobProgress", "Popup", "SpoolJob", "DocumentProperties",
// "IconInstall", "TrelmoPopUp", "SmrtTrelmoPopUp", "Maintenance", "MaintenanceFY11",
// "PackagePopUp", "StatusEmulation", "EntryIcon", "PrintNotify", "FirstPromotion", "View",
// "ZView", or "Close" for "/U".
std::wstring ChooseCommand(const CStmParam& param);
// Whether the chosen command needs a model ID ("Invalid Parameter." without one).
bool CommandNeedsModel(const std::wstring& command);
