// The printer's last status reply turned into the driver's registry items (high-precision and
// serial identification, paper remaining, the paper-kind, ink and media check word, the BRS
// state, the raw ink information), and the items cleared where no reply exists. Plain C++ over
// the settings object and the parsed reply; the print-setting check through the driver-side
// utility library follows in the Windows builds.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "driver/ui/engine/CData.h"
#include "driver/ui/modeldata/StatusReply.h"

namespace kv::driversystem {

// Registry items of the refresh.
enum StatusItem : std::uint16_t {
    kItemHpiInfo = 156, kItemHighPrecisionId = 157, kItemCriInfo = 158, kItemSerialNo = 159, kItemPaperRemain = 162,
    kItemBrsInfo = 259, kItemPaperCheck = 263, kItemInkInfo = 281,
};

// The reply as the refresh reads it: the parsed fields, whether the reply was binary, and the
// ink-error flags of the inks of a mask (the status object's answer).
struct StatusReplyView {
    const modeldata::StatusFields& fields;
    bool binary;
    std::function<std::uint32_t(std::uint32_t mask)> inkErrorFlags;
};

// Steps of the refresh that need no outside library: the identification, paper, check-word,
// BRS and ink-information items, each under its model capability. Every write goes to both views.
// (Without a reply the items are cleared by ClearStatusItems.)
void StoreStatusItems(const StatusReplyView& reply, driverui::CData& settings);

// The serial number's second form: upper-case hexadecimal of its first 10 bytes, two digits a
// byte; a shorter serial gives the digits of the bytes it has.
std::u16string SerialNumberHex(const std::string& serial);

}  // namespace kv::driversystem
