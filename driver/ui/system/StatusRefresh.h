// The printer's last status reply turned into the driver's registry items (high-precision and
// serial identification, paper remaining, the paper-kind, ink and media check word, the BRS
// state, the raw ink information), and the items cleared where no reply exists. Plain C++ over
// the settings object and the parsed reply; the print-setting check through the driver-side
// utility library follows in the Windows builds.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <memory>

#include "driver/ui/engine/CData.h"
#include "driver/ui/modeldata/CBidi.h"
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
    // The reply came through the status module's newer calls, and the indication byte they gave.
    bool newerCalls = false;
    std::uint8_t indication = 0;
};

// The view of a status object's last reply.
StatusReplyView ViewOf(const modeldata::CBidi& status);

// Steps of the refresh that need no outside library: the identification, paper, check-word,
// BRS and ink-information items, each under its model capability. Every write goes to both views.
// (Without a reply the items are cleared by ClearStatusItems.)
void StoreStatusItems(const StatusReplyView& reply, driverui::CData& settings);

// The printer-check bits of the print-setting check.
inline constexpr std::uint32_t kPrePrintWidthDiffers = 0x2, kPrePrintMediaDiffers = 0x4;

// The print-setting check: the driver-side utility library (key 120 of the driver-information
// file) compares the DEVMODE's media type and paper width with what the printer holds; on a
// successful check the bits of what differs are added to the settings' printer-check flags (never
// removed). 0 when the driver-information file names no utility library, else 1 (also when the
// library does not load, lacks the check or the check fails: logged, the flags unchanged).
int CheckPrintSettingOf(driverui::CData& settings);

// The refresh: the items of the reply, then the print-setting check; its result.
int StoreStatusAndCheckSetting(const StatusReplyView& reply, driverui::CData& settings);
int StoreStatusAndCheckSetting(const modeldata::CBidi& status, driverui::CData& settings);

// The edition's part in the printer-status refresh (RefreshPrinterStatusItems and its form with
// the caller's status object): the driver configuration module's edition chooses when the module
// loads. Edition A stores the status items and then runs the print-setting check; edition B
// stores the same items and never runs the check. A program that chooses nothing follows A.
void SetStatusRefreshChecksPrintSetting(bool checks);
bool StatusRefreshChecksPrintSetting();

// The refresh's store of a reply in the module's edition: StoreStatusAndCheckSetting in A and
// its result; in B the items alone (StoreStatusItems) and 0.
int StoreStatusForEdition(const modeldata::CBidi& status, driverui::CData& settings);

// Whether the job must wait for the printer: 0 or 1 (model flag 0x1000; the newer status calls'
// indication, else the fields the driver-information key MKIWT selects).
int GetStatusWaitFlag(const StatusReplyView& reply, driverui::CData& settings);
int GetStatusWaitFlag(const modeldata::CBidi& status, driverui::CData& settings);

// A status object for the printer of the settings, with the model's ink layout; null when the
// settings have no printer and driver name.
std::unique_ptr<modeldata::CBidi> CreateBidiStatus(driverui::CData& settings);

// Some byte of the counted bytes (1 to the count in the first byte) of a list field is not zero.
bool AnyCountedByte(const modeldata::Field<std::vector<std::uint8_t>>& list);

// The serial number's second form: upper-case hexadecimal of its first 10 bytes, two digits a
// byte; a shorter serial gives the digits of the bytes it has.
std::u16string SerialNumberHex(const std::string& serial);

}  // namespace kv::driversystem
