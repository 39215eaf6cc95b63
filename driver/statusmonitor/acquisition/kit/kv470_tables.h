// The KV470's tables (the rows the table module is generated from) as the status module holds
// them, for the tests of every build.
#pragma once

#include "driver/statusmonitor/interface/PrinterDependTables.h"

#include <cstring>
#include <iterator>

namespace kv470 {
namespace data {
#include "FennickData.inc"
}  // namespace data

// The table module's bit functions of the KV470: cartridge flags in bits 16-21 and 0-5.
inline uint16_t W3rdParty(uint32_t w) { return static_cast<uint16_t>((w >> 16) & 0x3F); }
inline uint16_t WLow(uint32_t w) { return static_cast<uint16_t>(w & 0x3F); }

inline CPrinterDependTables Tables() {
    CPrinterDependTables t;
    t.statusCode.assign(std::begin(data::kStatusCode), std::end(data::kStatusCode));
    t.statusCodeBytes = static_cast<uint32_t>(sizeof(data::kStatusCode));
    t.statusCodeCount = static_cast<int32_t>(std::size(data::kStatusCode));
    t.statusInfo.assign(std::begin(data::kStatusInfo), std::end(data::kStatusInfo));
    t.printerBmp.assign(std::begin(data::kPrinterBmp), std::end(data::kPrinterBmp));
    t.hasPrinterBmp = true;
    t.colorNotify.assign(std::begin(data::kColorNotify), std::end(data::kColorNotify));
    t.cartColorCode.assign(std::begin(data::kCartColorCode), std::end(data::kCartColorCode));
    t.csicCheck.assign(std::begin(data::kCsicCheck), std::end(data::kCsicCheck));
    t.inkStatusInfo.assign(std::begin(data::kInkStatusInfo), std::end(data::kInkStatusInfo));
    t.monitorSetting.assign(std::begin(data::kMonitorSetting), std::end(data::kMonitorSetting));
    t.inkConditionId.assign(std::begin(data::kInkConditionId), std::end(data::kInkConditionId));
    t.inkErrReportId.assign(std::begin(data::kInkErrReportId), std::end(data::kInkErrReportId));
    t.inkWrnReportId.assign(std::begin(data::kInkWrnReportId), std::end(data::kInkWrnReportId));
    t.inkCart.assign(std::begin(data::kInkCart), std::end(data::kInkCart));
    t.inkCsicCart.assign(std::begin(data::kInkCsicCart), std::end(data::kInkCsicCart));
    t.inkIOCartSx.assign(std::begin(data::kInkIOCartSx), std::end(data::kInkIOCartSx));
    t.inkIOCart.assign(std::begin(data::kInkIOCart), std::end(data::kInkIOCart));
    t.printerTypeId = data::kPrinterTypeId;
    t.countryId = data::kCountryId;
    std::memcpy(t.checkBeforePrinting, data::kCheckBeforePrinting, sizeof(t.checkBeforePrinting));
    std::memcpy(t.compileSw, data::kCompileSw, sizeof(t.compileSw));
    t.inkCount = data::kInkCount;
    t.inkGrayOut = data::kInkGrayOut;
    t.rcAllColor = data::kRcAllColor;
    t.getW3rdParty = W3rdParty;
    t.getWRefilled = WLow;
    t.getWRcMask = WLow;
    return t;
}

}  // namespace kv470
