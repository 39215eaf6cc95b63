// The pre-print flag word of the job-data exports (DRVUIGetPrePrintStatus, DRVUIExFunc1
// function 8): the rules that bring it up to date from the printer's stored status items, the
// model's capability words and the queue's settings. Plain C++: the caller's adapter reads the
// registry items and model values into PrePrintInputs.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace kv::jobblocks {

// The numbered registry items the rules read.
inline constexpr int kItemPaperFlag = 110;       // "RyxPaperFlag"
inline constexpr int kItemPrinterStatus = 112;   // "Ryx_PRNSTATUS", 20 bytes
inline constexpr int kItemStacker = 128;         // "Ryx_STACKER"
inline constexpr int kItemPagePosition = 129;    // "Ryx_PGPOS"
inline constexpr int kItemOverTemperature = 130; // "Ryx_OVTEMP"
inline constexpr int kItemBinInfo = 131;         // "QY_BININFO"
inline constexpr int kItemInkLevel = 134;        // "QY_INKLEVEL"
inline constexpr int kItemPaperRemain = 162;     // "PaperRemain"
inline constexpr int kItemPreprintCheck = 263;   // "PPCK"

struct PrePrintInputs {
    std::uint32_t caps[5] = {};        // the model's capability words (HasCapability ... HasCapability5)
    std::uint32_t modelFlags = 0;      // CCfgDat::HasModelFlag word
    std::map<int, std::vector<std::uint8_t>> items;   // the items that could be read
    bool stmPresent = false;           // printer data "STMSetting"
    std::uint32_t stm = 0;
    std::uint32_t messageFlags = 0;    // CData::GetMessageFlagsInSettings
    bool defaultSourceCap4000 = false;   // CData::SourceHasCapability4000 of dmDefaultSource
    bool defaultSourceCaps2Bit1 = false; // CData::SourceHasCapability2Bit1 of dmDefaultSource
    bool currentSourceCaps2_128 = false; // CCfgDat::HasSourceCapability2(current source, 128)
    std::int32_t mecwt = 0;            // "MECWT" of the driver-information file
};

// The flag word after the rules.
std::uint32_t UpdatePrePrintFlags(std::uint32_t flags, const PrePrintInputs& in);

}  // namespace kv::jobblocks
