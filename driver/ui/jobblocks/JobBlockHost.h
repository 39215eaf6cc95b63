// What the job-parameter builder reads and calls: the values of the job's settings object and of
// the model data behind it (one record each, filled by the caller's adapter before a block is
// built), the job block's texts and status reply, and the host seam for everything with an
// effect: block memory (GlobalAlloc, moveable and zero-filled, locked at once), the utility
// library's ConvertID and GetCrossPageCutLength, the printer's numbered registry items, the
// gray-adjustment path look-up, ANSI conversion and the log. Plain C++: the Windows adapter
// fills the records from CData and answers the seam with the real calls; tests use
// MemoryJobBlockHost (tests/).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/gd/bandout/job_blocks.h"

namespace kv::jobblocks {

// Results of the utility library's calls (ZULERROR_ codes) and of the seam when the library or
// the function is missing.
inline constexpr int kZulNoError = 0;
inline constexpr int kZulFileNotExists = -1012;
inline constexpr int kHostNoModule = -0x7F000001;    // the utility library is not loaded
inline constexpr int kHostNoFunction = -0x7F000002;  // the library lacks the function

// ConvertID's type and units.
inline constexpr int kZulConvertTypeMedia = 1;
inline constexpr int kZulIdUnitPrinterDriver = 2;
inline constexpr int kZulIdUnitMabel = 3;
inline constexpr int kZulIdUnitFW = 4;

// The numbered registry items the builder reads.
inline constexpr int kItemPlatenInfo = 121;    // "PLATENINF" DWORD
inline constexpr int kItemIwfInfo = 146;       // "QYIWF_INFO" 8 bytes
inline constexpr int kItemPrinterId = 147;     // "ZAMH_INFO" 8 bytes
inline constexpr int kItemRtInfo = 150;        // "QYRT_INFO" 4 bytes
inline constexpr int kItemInkInfo = 281;       // "IKInfo" binary
inline constexpr int kItemHeadId = 116;        // "Ryx_HEADID" 112 bytes
inline constexpr int kItemHpiInfo = 156;       // "HPIInfo" DWORD
inline constexpr int kItemHighPrecisionId = 157;  // "HighPrecisionID" binary

// Margins (left, top, right, bottom) in the unit their use names.
struct Margins {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// One model paper as the builder sees it.
struct ModelPaper {
    std::int16_t id = 0;             // paper id (256: the user-defined paper)
    std::int32_t width = 0;          // 1/360 inch (CCfgDat::GetPaperExtent)
    std::int32_t length = 0;         // 1/360 inch
    bool usable = true;              // the current source accepts it (CCfgDat::IsPaperUsable)
    std::int16_t defaultTrim = -1;   // CCfgDat::GetPaperDefaultTrim
    std::int16_t borderlessTrim = -1;  // CCfgDat::GetPaperBorderlessTrim
};

// The colour-mode part of a media record (CCfgDat::GetModeValue*, GetModeValue2*, GetModeFlags*).
struct ModeRecord {
    bool valid = false;              // false: the lookup failed
    std::int32_t value = 0;          // mode value
    std::int32_t value2 = 0;         // second mode value
    std::uint32_t flags = 0;         // mode flags (E of the mode bits)
    std::uint32_t htFlags = 0;       // halftone flags (CCfgDat::GetHTFlags*)
    std::int32_t methodWords[6] = {};  // processing-method words W0..W5 (CCfgDat::GetMethodWord0* ...)
    std::uint32_t recordFlags = 0;   // the record's flag word (CCfgDat::HasModeRecordFlag)
};

// The model data behind the job's settings.
struct JobModel {
    // Versions of PRTSTRUCT, HTSTRUCT, PRTLengthInfo, PRTMediaOpt, PRTJobIdent, PRTTrimInfo,
    // PRTHeadInfo, HTMode2Adjust and PRTCalibInfo (CCfgDat::GetPRTVersion ... GetCalibInfoVersion).
    std::int32_t versions[9] = {};
    std::uint32_t caps[5] = {};      // HasCapability, HasCapability2 ... HasCapability5 words
    std::uint32_t modelFlags2 = 0;   // HasModelFlag2 word
    bool mediaWordValid = false;
    std::int32_t mediaWord = 0;      // the media record's media word (CCfgDat::GetMediaWord)
    std::uint32_t mediaFlags = 0;    // media record flags (M, CCfgDat::HasMediaFlag)
    std::uint32_t mediaQualityFlags = 0;  // the media record's second flag word (M2)
    std::uint32_t mediaEntryFlags = 0;    // media entry flags (CCfgDat::HasMediaEntryFlag)
    ModeRecord modeMode2, modeColor, modeMode0;
    std::uint32_t paperFlags = 0;    // V: flags of the paper at the list position (or the last)
    std::uint32_t sourceCaps = 0;    // HasSourceCapability of the current source
    std::uint32_t sourceCaps2 = 0;   // S: HasSourceCapability2 of the current source
    bool sourceMaxWidthValid = false;
    std::int32_t sourceMaxWidth = 0; // 1/360 inch (CCfgDat::GetSourceMaxWidth)
    bool baseMediaValid = false;
    std::int32_t baseMediaId = 0;    // CCfgDat::bGetBaseMediaID of the DEVMODE media type
    std::uint32_t mediaOptionFlags = 0;   // CCfgDat::GetMediaOptionFlags
    std::int32_t printerIdLength = 0;     // CCfgDat::GetDefaultPrinterId
    std::uint8_t variantId[16] = {};      // CCfgDat::GetDeviceVariantId of the current variant
    std::uint32_t variantMask = 0;        // CCfgDat::GetVariantMask
    std::uint32_t modelFlags = 0;    // HasModelFlag word
    std::int32_t colorCount = 0;     // CCfgDat::GetColorCount
    std::int32_t colorKind = 0;      // CCfgDat::GetColorKind
    std::int32_t iwfLength = 0;      // CCfgDat::GetIWFInfoLength (ink-weight count)
    std::vector<ModelPaper> papers;
    std::vector<Margins> trims;      // the trim table (CCfgDat::GetMarginSet), 1/360 inch

    bool HasCapability(std::uint32_t mask) const { return (caps[0] & mask) != 0; }
    bool HasCapability2(std::uint32_t mask) const { return (caps[1] & mask) != 0; }
    bool HasCapability3(std::uint32_t mask) const { return (caps[2] & mask) != 0; }
    bool HasCapability4(std::uint32_t mask) const { return (caps[3] & mask) != 0; }
    bool HasCapability5(std::uint32_t mask) const { return (caps[4] & mask) != 0; }
};

// The job's settings object.
struct JobSettings {
    std::int32_t resolutionX = 0, resolutionY = 0;   // CData::GetResolution, dots per inch
    std::int32_t extentWidth = 0, extentLength = 0;  // CData::GetPaperExtent, dots
    Margins printMargins;            // CData::GetPrintMargins, dots
    Margins marginExtension;         // CData::GetMarginExtension, dots
    std::uint16_t layoutCode = 0;    // CData::GetLayoutCode
    std::uint32_t optionFlags = 0;   // F: CData::GetOptionFlags
    std::uint32_t flagsA = 0, flagsB = 0, flagsG = 0;  // settings flag words A, B, G
    std::uint32_t rollFlags = 0;     // CData::HasRollFlag word
    std::int16_t color = 2;          // DEVMODE colour (1 monochrome, 2 colour)
    std::int16_t savedColor = 2;     // the job's own settings' DEVMODE colour (job flag 0x80)
    std::int32_t colorMode = 0;      // CData::GetColorMode
    std::int16_t paperSize = 0;      // DEVMODE paper size
    std::int32_t userPaperCount = 0; // CUcf::GetUserPaperCount
    std::int16_t currentPaperId = 0; // CData::GetCurrentPaperId
    std::int32_t trimEntry = -1;     // CData::GetTrimEntry of the current paper
    Margins paperTrimRect;           // CData::GetPaperTrimRect, 1/360 inch
    std::int32_t copies = 1;         // CData::GetCopies
    std::int32_t dmMediaType = 0;    // CData::lGet_DmMediaType
    std::int16_t rangeIndex = 0;     // signed DEVMODE word at byte 330
    std::int32_t devModeDword2F8 = 0;
    std::int32_t devModeWord18C = 0;
    bool duplexPrinting = false;     // CData::IsDuplexPrinting
    std::int32_t duplexKind = 0;     // the model's duplex kind (CData::HasDuplexKind)
    bool paperFlag80000 = false;     // CData::CheckPaperFlag80000
    std::uint16_t mediaOption[10] = {};    // CData::GetMediaOption0 ... GetMediaOption9 (6 see below)
    std::int32_t mediaOption6 = 0;   // CData::GetMediaOption6 (32 bits)
    std::int32_t mediaOptionPercent = 0;   // CData::GetMediaOptionPercent
    std::int16_t mediaOverride = 0;  // DEVMODE word at byte 994 (1: a media override)
    std::int16_t overridePercent = 0;  // DEVMODE word at byte 998
    std::uint16_t overrideItem9 = 0;   // DEVMODE word at byte 1000
    std::wstring printerName;        // CData::GetPrinterName
    // Halftone and colour.
    std::int32_t colorSelect = 0;    // CData::GetColorSelect, 0..3
    std::uint8_t colorBlock[80] = {};  // CData::GetColorBlock: the first 80 of the 128 bytes at byte 328
    std::int32_t gamma = 0;          // CData::GetGamma, gamma x 100
    std::int32_t mode2Items[7] = {}; // CData::GetMode2Item1 ... GetMode2Item7
    std::uint32_t icmFlags = 0;      // CData::TestIcmFlags word
    std::int32_t colorManagementMode = 0;  // CData::GetColorManagementMode
    bool icmProfileSet = false;      // CData::CheckIcmProfileSet
    std::int32_t icmMode = 0;        // CData::GetIcmMode
    std::int32_t lutiMethod = 99;    // CData::CheckProfileLutiTags: the intent's method, 99 none
    bool modeValue6Or8Or9 = false;   // CData::IsModeValue6Or8Or9
    // The colour-calibration data of the model name: the flag word (CData::GetCcmFlag, else the
    // value "Flag" of CData::QueryCcmValue) and the path (CData::GetCcmPath, else CData::MakeCcmPath).
    bool ccmFlagValid = false;
    std::uint32_t ccmFlag = 0;
    bool ccmQueryValid = false;
    std::uint32_t ccmQueryFlag = 0;
    bool ccmPathValid = false;
    std::wstring ccmPath;
    std::wstring ccmMadePath;
    // The modules of the printing chain (driver-information keys "HalftoneEngineModule",
    // "MWModule", "OutPutResource", full paths) and the count of "OutPutResouceNum".
    std::wstring halftoneModulePath;     // CData::GetHalftoneModulePath
    std::wstring rasterModulePath;       // CData::GetRasterModulePath
    std::wstring resourceModulePath;     // CData::GetResourceModulePath
    std::int32_t resourceModuleCount = 0;  // CData::GetResourceModuleCount
};

// What the job block (VeskInfo) gives the builder.
struct JobTexts {
    std::uint32_t jobFlags = 0x1;    // 0x1 always; 0x80, 0x100, 0x800 from the caller and the profile
    std::vector<std::uint8_t> statusReply;   // the job block's copy of the stored status reply
    std::wstring userText;           // at most 260 characters
    std::wstring documentText;       // at most 260 characters
    std::int32_t iccNumber = 99;     // the job's ICC number (99: none)
    BandWriterFn writer = nullptr;   // the rendering module's writer and its user value
    void* writerUser = nullptr;
};

// The host seam.
class IJobBlockHost {
public:
    virtual ~IJobBlockHost() = default;

    // A zero-filled block (GlobalAlloc, moveable, locked at once); null when out of memory.
    virtual void* AllocBlock(std::size_t bytes) = 0;
    // Unlocks and frees a block of AllocBlock; null is ignored.
    virtual void FreeBlock(void* block) = 0;

    // The utility library's ConvertID (type, from unit, id, to unit, out) -> ZULERROR_ code or
    // kHostNoModule / kHostNoFunction.
    virtual int ConvertID(int type, int fromUnit, std::int32_t id, int toUnit, std::int32_t* out) = 0;
    // GetCrossPageCutLength (media type, constant 70, three outputs) -> ZULERROR_ code or
    // kHostNoModule / kHostNoFunction.
    virtual int GetCrossPageCutLength(std::int32_t media, std::int32_t constant, std::int32_t* cut,
                                      std::int32_t* second, std::int32_t* third) = 0;
    // The printer's numbered registry item; false when it cannot be read.
    virtual bool ReadRegistryItem(int item, std::vector<std::uint8_t>* value) = 0;
    // The gray-adjustment paths of the process list (printer, media type, range index): the
    // ZULERROR_ result or kHostNoModule; abort as the list reports it.
    virtual int UpdateGrayAdjustmentPath(const std::wstring& printer, std::int32_t media, std::int32_t range,
                                         bool* abort, std::wstring* module, std::wstring* file) = 0;
    // The colour-base path of the process list (printer, base media id, range index) and its
    // disabling; a file deleted.
    virtual int UpdateColorBasePath(const std::wstring& printer, std::int32_t media, std::int32_t range, bool* abort,
                                    std::wstring* path) = 0;
    virtual void DisableCBFilePath(const std::wstring& printer, std::int32_t media, std::int32_t range) = 0;
    virtual void RemoveFile(const std::wstring& path) = 0;
    // Full paths of the modules the driver-information file names ("OutputModuleI", "BRSModule"),
    // empty when the key is missing.
    virtual std::wstring GetOutputModulePath() = 0;
    virtual std::wstring GetBrsModulePath() = 0;
    // Text in the ANSI code page and its lead bytes.
    virtual std::string ToAnsi(const std::wstring& text) = 0;
    virtual bool IsLeadByte(std::uint8_t byte) = 0;
    // A log line: level, the qualified function name, the message.
    virtual void Log(int level, const char* function, const std::string& message) = 0;
};

}  // namespace kv::jobblocks
