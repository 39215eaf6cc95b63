// The page geometry the job-data exports report to the job-control module: the version-1 job
// data of DRVUIGetJobDataEx2 (margins, extent and adjustments in device dots, layout kind,
// positioning flag, paper id) and the margins of DRVUIGetUIData2, computed from the values of
// the job's settings object and model data (filled by the caller's adapter). Plain C++.
//
// Bit names: "bit 0" and "bit 1" of a word are its masks 0x1 and 0x2; the other bits are
// named by their masks (0x4, 0x8, 0x100 ...); the roll flag is bit 19 (0x80000) of the
// source's flag word.
#pragma once

#include <cstdint>

#include "driver/ui/jobblocks/JobBlockHost.h"

namespace kv::jobblocks {

struct JobDataInputs {
    std::int16_t orientation = 1;      // CData::GetOrientation: 1 portrait, 2 landscape
    std::int32_t layoutMode = 0;       // Lm: CData::GetLayoutMode
    std::uint32_t layoutOption = 0;    // F: CData::GetLayoutOptionWord
    std::uint32_t layoutFlags = 0;     // Lf: CData::GetLayoutFlags
    std::uint32_t flagsF = 0;          // F2: CData::GetFlagsF
    std::uint32_t flagsA = 0;          // CData::GetFlagsAWord
    std::uint32_t flagsB = 0;          // CData::GetFlagsBWord
    std::uint32_t flagsC = 0;          // CData::TestFlagsC word
    std::uint32_t layoutOption2 = 0;   // W: CData::GetLayoutOptionWord2
    bool rotated180 = false;           // R: CData::IsRotated180
    bool printOption8 = false;         // CData::TestPrintOptionFlags(8)
    std::int32_t resolutionX = 0, resolutionY = 0;   // dots per inch
    std::int32_t paperWidth = 0, paperLength = 0;    // PW, PL: CData::GetPaperExtent, dots
    Margins printMargins;              // mL, mT, mR, mB: CData::GetPrintMargins, dots
    Margins marginExtension;           // xL, xT, xR, xB: CData::GetMarginExtension, dots
    Margins paperMargin;               // PM: trim rectangle or paper margin block, 1/360 inch
    Margins marginSet[2];              // GetMarginSets, 1/360 inch
    std::uint32_t sourceFlags = 0;     // the current source's flag word (roll flag 0x80000, 0x10000)
    std::int32_t sourceRollWidth = 0;  // S: CCfgDat::GetSourceMaxWidth, 1/360 inch
    std::int16_t paperSize = 0;        // the paper code of the current paper
    std::int32_t userPaperCount = 0;
    bool paperWidthMatch = true;       // GetPaperWidthMatch of the current paper (user-defined sizes)
    std::uint32_t caps0 = 0;           // the model's first capability word
    std::int32_t duplexKind = 0;       // CData::HasDuplexKind: the model's duplex kind
    bool duplexSelected = false;       // CData::IsDuplexSelected
    std::int32_t duplexUnitState = 0;  // CData::GetDuplexUnitState
    std::int16_t currentPaperId = 0;   // CData::GetCurrentPaperId
};

inline constexpr std::uint32_t kSourceRollFlag = 0x80000;

// Version 1 of the job-data record.
struct JobDataGeometry {
    Margins margins;        // offsets 4-16: left, top, right, bottom, dots
    std::int32_t extent = 0;          // offset 540
    Margins adjustments;    // offsets 544-556
    std::int32_t layoutKind = 0;      // offset 560
    std::int32_t positioned = 0;      // offset 564
    std::int16_t paperId = 0;         // offset 568
};

// False (nothing computed) without a resolution on either axis.
bool ComputeJobDataGeometry(const JobDataInputs& in, JobDataGeometry* out);

// The margins of the UI-data record, 1/360 inch (left, top, right, bottom).
Margins ComputeUiDataMargins(const JobDataInputs& in);

}  // namespace kv::jobblocks
