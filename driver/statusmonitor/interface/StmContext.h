// The status module's state that the acquisition reads: the current printer and its driver,
// the profile's INKCOLORNUM. The status module's application object fills it (one per process).
#pragma once

#include "driver/statusmonitor/utilities/StmString.h"

#include <cstdint>

struct CStmContext {
    CStmString printerName;  // the current printer's queue name
    CStmString driverName;   // its driver
    int32_t inkColorNum = 4; // INKCOLORNUM of the model's profile section
};

CStmContext& StmContext();
