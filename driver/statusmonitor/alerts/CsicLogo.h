// The Windows forms of the cartridge-chip reading: the parser with its traces and the DAT-file
// look-up of a cartridge name (static operations of the cartridge information dialog), and the
// logo-flag test with the model's tables (a static operation of the warning dialog).
#pragma once

#include "driver/statusmonitor/alerts/CsicCartridgeInfo.h"
#include "driver/statusmonitor/alerts/InkInfoDlg.h"
#include "driver/statusmonitor/utilities/StmString.h"

#include <windows.h>

#include <cstdint>


// CInkInfoDlg (the cartridge information dialog, with its static reading operations) is declared
// in InkInfoDlg.h.

class CsicWrDlg {
public:
    // Clears the 20 results and marks the cartridges that the logo flags mark as another maker's
    // or refilled within the RC mask, by the current model's tables (none without tables).
    static void CheckLOGOflagErr(uint32_t logoFlags, uint32_t rcMask, int32_t results[kCsicCartridgeMax]);
};
