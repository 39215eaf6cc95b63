// Shared printers: what the preferences' shared check box (control 208) reflects and does. The
// sharing agent is switched on or off (its control module, the bidirectional library's setup
// program, or the newest agent's receiver program) and the two shared-printer services (the
// print monitor's and the bidirectional library's) are installed, refreshed or removed to match.
// The members are CStmEnvDlg's (StmEnvDlg.h); the plain rules are here.
#pragma once

#include "driver/statusmonitor/ordering/SharedServices.h"

// The driver key value naming the receiver program of the newest sharing agent.
constexpr wchar_t kStmReceiverProgramValue[] = L"ReceiverExe";
