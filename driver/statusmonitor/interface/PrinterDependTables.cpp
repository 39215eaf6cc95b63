#include "driver/statusmonitor/interface/PrinterDependTables.h"

uint32_t CPrinterDependTables::NonGenuineInks(uint32_t flags, uint32_t mask) const {
    const uint32_t third = getW3rdParty ? getW3rdParty(flags) : 0;
    const uint32_t refilled = getWRefilled ? getWRefilled(flags) : 0;
    const uint32_t rc = getWRcMask ? getWRcMask(mask) : 0;
    const uint32_t bits = (third | refilled) & rc;
    uint32_t out = 0;
    for (int32_t i = 0; i < inkCount && i < 32; ++i)
        if (bits & (1u << i)) out |= 1u << i;
    return out;
}
