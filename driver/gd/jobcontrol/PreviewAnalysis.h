// The preview's analysis of a recorded job, the parts that need no Windows API: the analysis
// file's signature, entries and entry count, the job-data file (job block and DEVMODE) checked
// against its size, the bare file names the page header and the host hand over, and the sheet
// layout the job data gives the preview (pages per sheet, tiles, orientation, margins).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "driver/gd/jobcontrol/JobContext.h"

namespace kv::jobcontrol {

constexpr std::size_t kAnalysisHeader = 32, kAnalysisEntry = 72;
constexpr std::size_t kJobDataBlockAt = 32, kJobDataDevmodeAt = 2448;
// Page-header fields the preview reads.
// (the page number at 716 is RecordFormat.h's kHeaderPageNumber)
constexpr std::size_t kHeaderSettingsAt = 104, kHeaderSettingsSize = 548, kHeaderJobDataName = 652,
                      kHeaderDevmodeLength = 736;

// The 32-byte signature: "NordaPrintDriver" in UTF-16, without terminator.
std::vector<std::uint8_t> JcAnalysisSignature();
// One entry: page number, blank flag, the page file's name (at most 31 characters); nothing for
// a longer name.
std::optional<std::vector<std::uint8_t>> JcAnalysisEntry(std::int32_t page, bool blank, const std::u16string& name);
// Whole entries in an analysis file of `size` bytes: (size - 32) / 72 (a partial trailing entry
// does not count).
std::uint64_t JcAnalysisEntryCount(std::uint64_t size);
struct JcAnalysisEntryView {
    std::int32_t page = 0;
    bool blank = false;
    std::u16string name;
};
// Entry `index` of an analysis file's bytes; nothing past the whole entries or without signature.
std::optional<JcAnalysisEntryView> JcReadAnalysisEntry(const std::uint8_t* file, std::uint64_t size, std::uint64_t index);

// A name that joins a folder safely: not empty, no separator, drive, ".." or control character.
bool JcIsBareFileName(const std::u16string& name);
// The job-data file name at header byte 652 (32 characters at most, zero-terminated).
std::u16string JcHeaderJobDataName(const std::uint8_t* header);

// The job-data file: the job block (bytes 32 to 2447) into `block`, the DEVMODE of `devmodeLength`
// bytes from 2448 into `devmode`. False when the file is too short for either, or the DEVMODE's
// own sizes (dmSize + dmDriverExtra) differ from the length.
bool JcReadJobData(const std::uint8_t* file, std::uint64_t size, std::uint32_t devmodeLength, JCJobBlock* block,
                   std::vector<std::uint8_t>* devmode);

// The preview's sheet layout from the job data (in the job's block): pages per sheet and tiles,
// the orientation the preview shows (`orientation`), the block's turned orientation and printable
// extent, and the margins turned for two tiles.
struct JcPreviewLayout {
    std::uint32_t pagesPerSheet = 1;
    std::uint16_t orientation = 1;
    std::int32_t margins[4] = {};   // left, top, right, bottom
};
void JcApplyPreviewLayout(CJobCon* job, JcPreviewLayout* layout);

// The page data of one sheet (176 bytes) and its gap record (40 bytes), as JCPGetPageData2 fills
// them from the job (placed cell by cell through the placement) and what the preview handle knows.
constexpr std::size_t kPageDataSize = 176, kGapRecordSize = 40;
struct JcPageDataInput {
    std::int32_t page = 0;                 // the page number asked for
    std::uint32_t tile = 0;                // its tile index
    std::uint32_t pagesPerSheet = 1;
    std::uint16_t orientation = 1;         // the orientation the preview shows
    std::int32_t margins[4] = {};          // the sheet's margins around its printable area
    std::int32_t pageLength = 0;           // the UI module's page length (0: none)
    std::int32_t recordedPage = 0;         // the page's recorded number (renumbering setting)
    bool blankCell[4] = {};                // the sheet's cells whose analysis entry is blank
};
void JcPreviewPageData(CJobCon* job, const JcPageDataInput& in, std::uint8_t* data, std::uint8_t* gap);

}  // namespace kv::jobcontrol
