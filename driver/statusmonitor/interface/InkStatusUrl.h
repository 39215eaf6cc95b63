// The ink parameters of the status monitor's web addresses: "&ICNUM=%d", then per ink
// "&IC%02d=<cartridge name>," and a "%s" for its value, the names from the built-in cartridge
// table by (cartridge code, colour code).
#pragma once

#include "driver/statusmonitor/interface/PrinterDependTables.h"
#include "driver/statusmonitor/utilities/StmString.h"

#include <cstdint>

// The built-in cartridge name of a (cartridge code, colour code) pair; null when unknown.
const wchar_t* InkCartridgeName(uint8_t cartridgeCode, uint8_t colourCode);

// 1 with the template in out when the profile value EnableStatUrl is 1 (with compile switch 6
// not 0 the template holds one entry named "I"); 0 and out unchanged otherwise.
int GetInkStatusURL2(const CPrinterDependTables& tables, int32_t inkCount, const uint8_t* cartridgeCodes,
                     const uint8_t* colourCodes, CStmString& out);
