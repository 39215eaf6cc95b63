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

CStmString CPrinterDependTables::InkName(uint16_t code) const {
    for (const STM_INK_STATUS_INFO& row : inkStatusInfo) {
        if (row.nColorCode == 0) break;  // the end row
        if (row.nColorCode != code) continue;
        wchar_t name[5] = {};
        for (size_t i = 0; i < 4 && row.wszName[i] != 0; ++i) name[i] = static_cast<wchar_t>(row.wszName[i]);
        return CStmString(name);
    }
    return CStmString();
}
