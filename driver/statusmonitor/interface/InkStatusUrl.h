// The ink parameters of the status monitor's web addresses: "&ICNUM=%d", then per ink
// "&IC%02d=<code>," and a "%s" for its value, the code from the ink URL code table by
// (cartridge code, colour code); an ink without a row there has only its "%s".
#pragma once

#include "driver/statusmonitor/interface/PrinterDependTables.h"
#include "driver/statusmonitor/utilities/StmString.h"

#include <cstdint>

// The ink URL code of a (cartridge code, colour code) pair; null when the table has none.
const wchar_t* InkCartridgeName(uint8_t cartridgeCode, uint8_t colourCode);

// 1 with the template in out when the profile value EnableStatUrl is 1 (with compile switch 6
// not 0 the template holds one entry named "I"); 0 and out unchanged otherwise.
int GetInkStatusURL2(const CPrinterDependTables& tables, int32_t inkCount, const uint8_t* cartridgeCodes,
                     const uint8_t* colourCodes, CStmString& out);
