// The printer's status read once into the numbered items of the driver registry that the property
// sheets and the job-data exports read (ink errors, paper-path and unit states, the job's wait
// flag), and the pre-print flags of a job from a status object the caller holds. The non-window
// core of the sheets' status refresh: plain C++ over the settings object and the status object.
#pragma once

#include <cstdint>

#include "driver/ui/engine/CData.h"
#include "driver/ui/jobblocks/PrePrintFlags.h"
#include "driver/ui/modeldata/CBidi.h"
#include "driver/ui/modeldata/StatusReply.h"

namespace kv::driversystem {

// Item 112 "RYX_PRNSTATUS": five 32-bit fields, the fifth the job's wait flag.
struct PrePrintStatusRecord {
    std::uint32_t reserved[4];
    std::uint32_t waitFlag;
};
static_assert(sizeof(PrePrintStatusRecord) == 20);
// Item 116 "RYX_HEADID" is the ink record (modeldata::InkRecord, 112 bytes).
static_assert(sizeof(modeldata::InkRecord) == 112);

// The flags record's bits added to the pre-print flags.
inline constexpr std::uint32_t kPrePrintWaits = 0x8, kPrePrintField57 = 0x8000000;

// The queue's "STMSetting" as the pre-print rules read it (the caller reads it from the printer).
struct StatusMonitorSetting {
    bool present = false;
    std::uint32_t value = 0;
};

// Reads the printer's status through a new status object of the settings: item 134 is -1 first
// (capability 0x10000000); on a reply the ink-error flags, the wait flag, the ink record and items
// 131, 128, 129, 130 and 150; then, in every case, the status items of StoreStatusForEdition
// (with the print-setting check in edition A only).
// 1 when the status was read, else 0 (also without a status object).
int RefreshPrinterStatusItems(driverui::CData& settings, modeldata::InkRecord& ink, PrePrintStatusRecord& prePrint);

// The same with the caller's status object (read first when it holds no reply yet); then the
// pre-print flags recomputed by the rules go to flags (with the wait bit and the field-57 bit),
// and the settings keep their own word.
int RefreshPrinterStatusItemsFromBidi(driverui::CData& settings, const StatusMonitorSetting& stm,
                                      modeldata::InkRecord& ink, PrePrintStatusRecord& prePrint,
                                      modeldata::CBidi& status, std::uint32_t& flags);

// The pre-print rules over the settings' own flag word and stored items.
std::uint32_t UpdatePrePrintFlags(driverui::CData& settings, const StatusMonitorSetting& stm);

// The refresh before the pre-print rules of a job: with the status monitor off ("STMSetting" 1)
// the stored status items are cleared; else, for a model with flag 0x100, 0x400 or 0x1000, the
// printer's status is read and, on a reply, item 116 (and with flag 0x1000 items 112 and 110 = 1)
// are stored.
void RefreshPrePrintStatus(driverui::CData& settings, const StatusMonitorSetting& stm);

}  // namespace kv::driversystem
