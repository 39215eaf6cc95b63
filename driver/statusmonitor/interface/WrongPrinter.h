// The wrong-printer search: another printer queue of the same driver whose printer answers (the
// status window names the queue through which its printer is really connected).
#pragma once

#include "driver/statusmonitor/utilities/StmString.h"

// The first other printer (local and connected) of the driver whose status can be read; empty
// when there is none.
CStmString SelectWrongPrinter(const wchar_t* printerName, const wchar_t* driverName);
