/*
 * Maps item numbers to settings slots and converts settings, ranges and printer-type records
 * between their wide and ANSI forms. The settings and range conversions rest on layout: an ANSI
 * record matches the first bytes of its wide counterpart, so a byte copy of the ANSI size carries
 * it over. The printer type is copied field by field instead. Each conversion clears its whole
 * destination first, so whatever is not copied reads as zero.
 */
#include "driver/ui/api/YotRecords.h"

#include <algorithm>
#include <cstring>

namespace kv::driverui {

int YotSettingsSlot(std::int32_t item)
{
    // Slot k holds this item (0: the reserved slot).
    static const std::int32_t kItems[YOT_SETTINGS_SLOTS] = {1, 4, 5, 2, 6, 7, 8, 9, 10, 11, 3, 13, 14, 15, 16, 17, 12, 0, 19};
    // Without this test item 0 would match the reserved entry and return slot 17 as if it were a
    // real item.
    if (item <= 0) return -1;
    // The slot order is not numeric: item 2 gives slot 3, item 12 gives slot 16, and item 18,
    // absent from the table, gives -1.
    for (int k = 0; k < YOT_SETTINGS_SLOTS; ++k)
        if (kItems[k] == item) return k;
    return -1;
}

void SettingsToAnsi(const YotSettingsW& wide, YotSettingsA& ansi)
{
    std::memset(&ansi, 0, sizeof(ansi));
    for (int k = 0; k < YOT_SETTINGS_SLOTS; ++k) std::memcpy(&ansi.stItem[k], &wide.stItem[k], sizeof(YotItemA));
}

void SettingsFromAnsi(const YotSettingsA& ansi, YotSettingsW& wide)
{
    std::memset(&wide, 0, sizeof(wide));
    // Only the ANSI-sized start of each wide item is written; any bytes after it stay zero from
    // the memset.
    for (int k = 0; k < YOT_SETTINGS_SLOTS; ++k) std::memcpy(&wide.stItem[k], &ansi.stItem[k], sizeof(YotItemA));
}

namespace {

// One block: the header's first bytes, then as many entries as the ANSI count says.
template <class WH, class WE, class AH, class AE, std::size_t N>
void Block(const WH& wideHeader, const WE (&wideEntries)[N], AH& ansiHeader, AE (&ansiEntries)[N])
{
    static_assert(sizeof(AH) <= sizeof(WH) && sizeof(AE) <= sizeof(WE), "the ANSI forms are the first bytes");
    std::memcpy(&ansiHeader, &wideHeader, sizeof(AH));
    // The count is read from the header just copied, so that copy must come first. Capping it at N
    // keeps the loop inside both arrays, and a zero or negative count copies no entries.
    const std::int32_t count = std::min<std::int32_t>(ansiHeader.lDataCount, static_cast<std::int32_t>(N));
    for (std::int32_t i = 0; i < count; ++i) std::memcpy(&ansiEntries[i], &wideEntries[i], sizeof(AE));
}

}  // namespace

void RangeToAnsi(const YotRangeW& wide, YotRangeA& ansi)
{
    std::memset(&ansi, 0, sizeof(ansi));
    Block(wide.stItem1Header, wide.stItem1, ansi.stItem1Header, ansi.stItem1);
    Block(wide.stItem4Header, wide.stItem4, ansi.stItem4Header, ansi.stItem4);
    Block(wide.stItem5Header, wide.stItem5, ansi.stItem5Header, ansi.stItem5);
    Block(wide.stItem2Header, wide.stItem2, ansi.stItem2Header, ansi.stItem2);
    Block(wide.stItem8Header, wide.stItem8, ansi.stItem8Header, ansi.stItem8);
    Block(wide.stItem9Header, wide.stItem9, ansi.stItem9Header, ansi.stItem9);
    Block(wide.stItem10Header, wide.stItem10, ansi.stItem10Header, ansi.stItem10);
    Block(wide.stItem11Header, wide.stItem11, ansi.stItem11Header, ansi.stItem11);
    Block(wide.stItem13Header, wide.stItem13, ansi.stItem13Header, ansi.stItem13);
    Block(wide.stItem14Header, wide.stItem14, ansi.stItem14Header, ansi.stItem14);
    // The limits have no header or entry count, so they are assigned whole instead of going
    // through Block.
    ansi.stLimits = wide.stLimits;
    Block(wide.stItem16Header, wide.stItem16, ansi.stItem16Header, ansi.stItem16);
    Block(wide.stItem17Header, wide.stItem17, ansi.stItem17Header, ansi.stItem17);
    Block(wide.stItem12Header, wide.stItem12, ansi.stItem12Header, ansi.stItem12);
    Block(wide.stItem19Header, wide.stItem19, ansi.stItem19Header, ansi.stItem19);
}

void PrinterTypeToAnsi(const YOT_PRINTERTYPEW& wide, YotFunctionTable* ansiTable, YOT_PRINTERTYPE& ansi)
{
    std::memset(&ansi, 0, sizeof(ansi));
    ansi.lNordaParam = wide.lNordaParam;
    ansi.lModelKind = wide.lModelKind;
    ansi.lModelClass = wide.lModelClass;
    ansi.lHasSourceFlag400 = wide.lHasSourceFlag400;
    ansi.lModelYear = wide.lModelYear;
    ansi.lReserved20 = wide.lReserved20;
    ansi.lReserved24 = wide.lReserved24;
    // The wide table pointer is never passed on: it only decides whether the caller's table is
    // handed out or null. The table is not filled here, and the record keeps only its address, so
    // it must outlive the record's use.
    ansi.YOT_EXFUNCPTR_PRINTERSPECIFIES = wide.YOT_EXFUNCPTR_PRINTERSPECIFIES != nullptr ? ansiTable : nullptr;
    ansi.lHeaderFlag = wide.lHeaderFlag;
    ansi.lHasPaperDefinitions = wide.lHasPaperDefinitions;
    ansi.lReserved48 = wide.lReserved48;
    ansi.lCapabilities = wide.lCapabilities;
    ansi.m_dwExtFunctions = wide.m_dwExtFunctions;
    ansi.lReserved124 = wide.lReserved236;
}

}  // namespace kv::driverui
