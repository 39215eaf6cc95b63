// What the job-data exports share with the exchange-block exports: the comparison of a job's
// printer block with the printer's own, and the release of a printer block of this module.
// Windows builds.
#pragma once

#include "driver/gd/bandout/job_blocks.h"
#include "driver/ui/engine/CData.h"

namespace kv::driversystem {

// 1 equal, 2 different, 999 when a block cannot be built.
int ComparePrinterBlocksOf(driverui::CData& job, driverui::CData& printer, int ignoreLengths);
// 1 released; 999 for a block that is not a global block of the printer block's size.
int ReleaseGlobalPrinterBlock(PRTSTRUCT* prt);

}  // namespace kv::driversystem
