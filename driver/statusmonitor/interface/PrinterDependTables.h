// The tables of the model's table module as the status module keeps them: copied out of the
// module once (CPrinterDependInfoManager on Windows) or filled directly (tests, native tools).
// A table the module does not offer is empty; a bit function it lacks gives 0.
#pragma once

#include "driver/statusmonitor/tables/FennickTables.h"
#include "driver/statusmonitor/utilities/StmString.h"

#include <cstdint>
#include <vector>

struct CPrinterDependTables {
    std::vector<STM_STATUS_CODE> statusCode;
    uint32_t statusCodeBytes = 0;   // as the getter gave it: with the count, the row size
    int32_t statusCodeCount = 0;
    std::vector<STM_STATUS_INFO> statusInfo;
    std::vector<STM_PRINTER_BMP> printerBmp;
    bool hasPrinterBmp = false;
    std::vector<STM_COLOR_NOTIFY> colorNotify;
    std::vector<STM_CART_COLOR_CODE> cartColorCode;
    std::vector<STM_CSIC_CHECK> csicCheck;
    std::vector<STM_INK_STATUS_INFO> inkStatusInfo;
    std::vector<STM_MONITOR_SETTING> monitorSetting;
    std::vector<STM_INK_CONDITION_ID> inkConditionId;
    std::vector<STM_INK_REPORT_ID> inkErrReportId;
    std::vector<STM_INK_REPORT_ID> inkWrnReportId;
    std::vector<STM_INK_CART> inkCart;       // GetInkCartTable
    std::vector<STM_INK_CART> inkCsicCart;   // GetInkCsicCartTable
    std::vector<STM_INK_CART> inkIOCartSx;   // GetInkIOCartSxTable
    std::vector<STM_INK_CART> inkIOCart;     // GetInkIOCartTable
    int32_t printerTypeId = 0;
    int32_t countryId = 0;
    int32_t paperPathInfoTypeId = -1;
    int32_t inkSelectNumber[2] = {0, 0};
    int32_t printerModel = 0;
    int32_t checkBeforePrinting[15] = {};  // value 0 holds the number of switches behind it
    int32_t compileSw[10] = {};
    int32_t inkCount = 0;
    int32_t inkCountMax = 0;      // 0: take inkCount
    int32_t inkCountRemain = 0;   // 0: take inkCount
    int32_t inkGrayOut = 25;
    int32_t rcAllColor = 0;
    PFN_STM_BITS getW3rdParty = nullptr;
    PFN_STM_BITS getWRefilled = nullptr;
    PFN_STM_BITS getWRcMask = nullptr;

    // The genuine-cartridge check of the alerts: one bit per ink i of the model when bit i of
    // (GETW3RDPARTY(flags) | GETWREFILLED(flags)) & GETWRCMASK(mask) is set.
    uint32_t NonGenuineInks(uint32_t flags, uint32_t mask) const;
    // The inks of the model: the counts the table module gives, else GetInkCount.
    int32_t InkCountMax() const { return inkCountMax != 0 ? inkCountMax : inkCount; }
    int32_t InkCountRemain() const { return inkCountRemain != 0 ? inkCountRemain : inkCount; }
    // The short name of a cartridge (colour) code, as the status window shows it: the
    // STM_INK_STATUS_INFO row of the code; empty when there is none.
    CStmString InkName(uint16_t code) const;
};
