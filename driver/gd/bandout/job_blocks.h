// The job, page and module blocks that the driver configuration builds and the rendering module
// hands to band output: PRTSTRUCT with its sub-blocks, HTSTRUCT with its sub-blocks,
// OUTMODSTRUCT, and the page-end block of TerminatePageEx. One header for the builder and the
// reader of the blocks. Little-endian, natural alignment; the x64 and x86 layouts are pinned at
// the end (x86: the same fields in the same order with 4-byte pointers).
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
#define KV_BANDOUT_CALL __cdecl
#else
#define KV_BANDOUT_CALL
#endif

extern "C" {

// ---- Constants ---------------------------------------------------------------------------------

enum : std::uint16_t {
    kPrtStructVersion = 100,   // newest PRTSTRUCT layout
    kHtStructVersion = 100,    // newest HTSTRUCT layout
    kMediaOptVersion = 3,      // newest PRTMediaOpt layout
    kJobIdentVersion = 3,      // newest PRTJobIdent layout
    kPageEndVersion = 100,     // PageEndBlock with the output flag
};

// Second flag word (PRTSTRUCT bytes 76..79) as the driver configuration fills it.
inline constexpr std::uint32_t kPrtDefaultFlags = 0x80800002u;

// ---- PRTSTRUCT sub-blocks ----------------------------------------------------------------------

struct PRTLengthInfo {          // 12 bytes
    std::uint16_t version;      // 0
    std::uint16_t kind;         // 2: 1, 2 or 3
    std::int32_t leading;       // 4: leading offset, dots
    std::int32_t length;        // 8: length, dots
};

struct PRTMediaOpt {            // 36 bytes (version 3)
    std::uint16_t version;      // 0
    std::uint16_t spare;        // 2
    std::uint32_t flags;        // 4: bit 0 scale at 8; bit 5 item 6; bit 7 item 7; bit 8 item 8; bit 30 media id
    std::int32_t scale;         // 8: ((p + 100) * 1024) / 100
    std::uint16_t item1;        // 12
    std::uint16_t item2;        // 14
    std::uint16_t item4;        // 16
    std::uint16_t item5;        // 18
    std::int32_t item6;         // 20: mode-table parameter 14 with flag bit 5
    std::uint16_t item3;        // 24
    std::uint16_t item7;        // 26: from version 2; parameter 53, ESC U 1 with flag bit 7
    std::uint16_t item8;        // 28: from version 2; parameter 54 with flag bit 8
    std::uint16_t item9;        // 30: from version 2
    std::int32_t mediaId;       // 32: from version 3; the LB value with flag bit 30
};

struct PRTJobIdent {            // version 3 layout (x64 112 bytes, x86 60)
    std::uint16_t version;      // 0
    const std::uint8_t* codes;  // 8: up to 16 code bytes
    std::int32_t codeCount;     // 16
    const char* userText;       // 24: at most 62 bytes as filled
    std::int32_t userLength;    // 32: -2 leaves JU out
    const char* documentText;   // 40: at most 126 bytes as filled
    std::int32_t documentLength;  // 48: -2 leaves JS out
    const std::uint8_t* hostData;  // 56: from version 2
    std::int32_t hostLength;    // 64: from version 2
    std::int32_t host68;        // 68: from version 2 (-1 below)
    std::int32_t host72;        // 72: from version 2
    const char* hostField1;     // 80: from version 3 (HD tag 1, 40 bytes)
    std::int32_t hostField1Length;  // 88
    const char* hostField2;     // 96: from version 3 (HD tag 2, 10 bytes)
    std::int32_t hostField2Length;  // 104
};

struct PRTTrimInfo {            // 28 bytes
    std::uint16_t version;      // 0
    std::int32_t areaWidth;     // 4: print-area width with the trim allowance
    std::int32_t areaLength;    // 8
    std::int32_t pageWidth;     // 12: the raster job's page width
    std::int32_t pageLength;    // 16: the raster job's page height; enters the bottom margin
    std::int32_t offsetX;       // 20: trim offsets, also for the converter
    std::int32_t offsetY;       // 24
};

struct PRTHeadInfo {            // x64 16, x86 8
    std::uint16_t version;      // 0: must be 1
    const std::uint8_t* data;   // 8: count byte 0 or 1, then the value
};

struct PRTCalibInfo {           // x64 24, x86 12
    std::int32_t version;       // 0
    const char* lpszBRS_File;   // 8: the calibration module
    const char* lpszCalibFile;  // 16: the calibration data file
};

struct PRTGrayAdjust {          // x64 24, x86 12
    std::int32_t version;       // 0: at least 1
    const char* lpszModulePath;         // 8: the gray-adjustment module
    const wchar_t* lpszAdjustFilePath;  // 16: wide, shorter than 260 characters
};

// The record behind PRTSTRUCT bytes 96..103: bytes copied unchanged into the remote-mode block.
struct PRTRemoteRecord {
    const std::uint8_t* data;
    std::int32_t length;
};

// ---- PRTSTRUCT ---------------------------------------------------------------------------------

struct PRTSTRUCT {                   // x64 232 bytes, x86 164 (version 100)
    std::uint16_t version;           // 0: 100 (1 and up accepted)
    std::int32_t printType;          // 4: color_type: 0, 2, 7 as filled (gray adjustment needs 1 or 7)
    std::int32_t colourMode;         // 8: mode_value 0..15, 24, 25
    std::int32_t imageResolutionX;   // 12: dots per inch of the page image
    std::int32_t imageResolutionY;   // 16
    std::int32_t printResolutionX;   // 20: media_word_lo
    std::int32_t printResolutionY;   // 24: media_word_hi
    std::int32_t paperWidth;         // 28: page-image dots
    std::int32_t paperLength;        // 32
    std::int32_t areaWidth;          // 36: src_print_area
    std::int32_t areaHeight;         // 40
    std::int32_t areaExWidth;        // 44: print_area_ex
    std::int32_t areaExHeight;       // 48
    std::int32_t startPosition;      // 52: handed to the raster geometry
    std::int32_t reserved56;         // 56
    std::int32_t mediaType;          // 60: media_type, mode-table parameter 1
    std::int32_t bitsPerDot;         // 64: media_class 1 or 2, parameter 6
    std::int32_t copies;             // 68: above 1 gives CE/CG
    std::uint32_t firstFlags;        // 72: mode_bits
    std::uint32_t secondFlags;       // 76: flags (0x80800002 as filled)
    std::int32_t reserved80;         // 80
    std::int32_t passValue;          // 84: parameter 5; 7 and 279 special
    std::int32_t mediaCode;          // 88: parameter 2, key of table 25000
    std::uint16_t reserved92;        // 92: 0xFFFF as filled
    const PRTRemoteRecord* remoteRecord;  // 96: from version 2
    std::int32_t colourMode2;        // 104: from version 3; parameter 11
    const PRTLengthInfo* lengthInfo; // 112: from version 3, not read
    std::int32_t value120;           // 120: from version 4; parameter 12
    const char* statusReply;         // 128: from version 4; skew text with mode value 11018
    const PRTMediaOpt* mediaOpt;     // 136: from version 4
    const PRTJobIdent* jobIdent;     // 144: from version 4
    const PRTTrimInfo* trimInfo;     // 152: from version 5
    std::int32_t outputOption;       // 160: from version 6, not read
    const PRTHeadInfo* headInfo;     // 168: from version 7
    std::int32_t reserved176;        // 176: from version 7
    const char* outputModule;        // 184: from version 8; shorter than 260 characters
    const PRTCalibInfo* calibInfo;   // 192: from version 9
    const std::uint8_t* inkInfo;     // 200: from version 10; the raster job's extension
    const std::int32_t* countRef;    // 208: from version 100; at least 1 when given
    std::int32_t mediaClassCopy;     // 216: from version 100
    const PRTGrayAdjust* grayAdjust; // 224: from version 100
};

// ---- HTSTRUCT and its sub-blocks ---------------------------------------------------------------

struct HTMode2Adjust {             // 40 bytes
    std::int32_t version;          // 0
    std::int32_t values[9];        // 4..36: the int at 36 enters the page-length rule
};

struct HTLengthInfo {              // 16 bytes: the page command record
    std::int32_t count;            // 0: 2 as filled, at least 1
    std::int32_t cut_image_length; // 4: 1/2880 inch; ESC ( g when 0 or more
    std::int32_t reserved;         // 8
    std::int32_t variable_print_area;  // 12: dots; replaces the area height when nonzero
};

struct HTSTRUCT {                  // x64 104 bytes, x86 76 (version 100)
    std::uint16_t version;         // 0
    std::int32_t pageKind;         // 4: ht_method (6 as filled)
    std::int32_t staged;           // 8: nonzero selects the staged converter
    std::int32_t colourSelect;     // 12: first value of the engine's ink record
    std::int32_t adjust[6];        // 16..36: page values of the plane descriptors
    std::int32_t gamma;            // 40: with the int at 44, option 1 when nonzero
    std::int32_t reserved44;       // 44: must be 0
    const std::uint8_t* colourWeight;   // 48: option 512
    const char* toneCurveKey;      // 56: HKLM sub-key of the tone curves
    const std::uint8_t* inkWeight;      // 64: from version 2; option 513
    const std::uint8_t* colourData;     // 72: from version 3; option 514
    const char* curveFile;         // 80: from version 3; option 560
    const HTMode2Adjust* mode2Adjust;   // 88: from version 3
    const HTLengthInfo* lengthInfo;     // 96: from version 100
};

// ---- OUTMODSTRUCT ------------------------------------------------------------------------------

// The caller's writer: (user value, bytes, length) -> nonzero when the bytes were taken.
typedef int(KV_BANDOUT_CALL* BandWriterFn)(void* user, const std::uint8_t* bytes, std::uint32_t length);

struct OUTMODSTRUCT {              // x64 48 bytes, x86 24
    const char* halftoneModule;    // 0: the halftone engine's file name
    const char* rasterModule;      // 8: the raster module's file name
    const char* const* resourceModules;  // 16: resource module file names
    std::int32_t resourceCount;    // 24
    BandWriterFn writer;           // 32
    void* writerUser;              // 40: passed back to the writer unchanged
};

// ---- Page end ----------------------------------------------------------------------------------

struct PageEndBlock {              // 12 bytes
    std::uint16_t version;         // 0: 0 is invalid; the job keeps 100
    std::uint16_t spare;           // 2: copied, never read
    std::int32_t discard;          // 4: nonzero: the page is thrown away
    std::int32_t output;           // 8: nonzero: the physical page ends (read from version 100)
};

}  // extern "C"

// ---- Layouts -----------------------------------------------------------------------------------

static_assert(sizeof(PRTLengthInfo) == 12 && sizeof(PRTMediaOpt) == 36 && sizeof(PRTTrimInfo) == 28, "plain blocks");
static_assert(offsetof(PRTMediaOpt, item7) == 26 && offsetof(PRTMediaOpt, mediaId) == 32, "PRTMediaOpt");
static_assert(sizeof(PageEndBlock) == 12 && sizeof(HTMode2Adjust) == 40 && sizeof(HTLengthInfo) == 16, "page blocks");
static_assert(offsetof(PRTSTRUCT, firstFlags) == 72 && offsetof(PRTSTRUCT, mediaCode) == 88 &&
                  offsetof(PRTSTRUCT, reserved92) == 92,
              "PRTSTRUCT: the int fields are the same in both builds");
static_assert(offsetof(HTSTRUCT, reserved44) == 44 && offsetof(HTSTRUCT, colourWeight) == 48, "HTSTRUCT head");
#if UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
static_assert(sizeof(PRTSTRUCT) == 232, "x64 PRTSTRUCT");
static_assert(offsetof(PRTSTRUCT, remoteRecord) == 96 && offsetof(PRTSTRUCT, colourMode2) == 104 &&
                  offsetof(PRTSTRUCT, lengthInfo) == 112 && offsetof(PRTSTRUCT, value120) == 120 &&
                  offsetof(PRTSTRUCT, statusReply) == 128 && offsetof(PRTSTRUCT, mediaOpt) == 136 &&
                  offsetof(PRTSTRUCT, jobIdent) == 144 && offsetof(PRTSTRUCT, trimInfo) == 152 &&
                  offsetof(PRTSTRUCT, outputOption) == 160 && offsetof(PRTSTRUCT, headInfo) == 168 &&
                  offsetof(PRTSTRUCT, reserved176) == 176 && offsetof(PRTSTRUCT, outputModule) == 184 &&
                  offsetof(PRTSTRUCT, calibInfo) == 192 && offsetof(PRTSTRUCT, inkInfo) == 200 &&
                  offsetof(PRTSTRUCT, countRef) == 208 && offsetof(PRTSTRUCT, mediaClassCopy) == 216 &&
                  offsetof(PRTSTRUCT, grayAdjust) == 224,
              "x64 PRTSTRUCT offsets");
static_assert(sizeof(PRTJobIdent) == 112 && offsetof(PRTJobIdent, userText) == 24 &&
                  offsetof(PRTJobIdent, documentText) == 40 && offsetof(PRTJobIdent, hostData) == 56 &&
                  offsetof(PRTJobIdent, host72) == 72 && offsetof(PRTJobIdent, hostField1) == 80 &&
                  offsetof(PRTJobIdent, hostField2) == 96 && offsetof(PRTJobIdent, hostField2Length) == 104,
              "x64 PRTJobIdent");
static_assert(sizeof(PRTHeadInfo) == 16 && sizeof(PRTCalibInfo) == 24 && sizeof(PRTGrayAdjust) == 24 &&
                  offsetof(PRTCalibInfo, lpszCalibFile) == 16 && offsetof(PRTGrayAdjust, lpszAdjustFilePath) == 16,
              "x64 sub-blocks");
static_assert(sizeof(HTSTRUCT) == 104 && offsetof(HTSTRUCT, toneCurveKey) == 56 && offsetof(HTSTRUCT, inkWeight) == 64 &&
                  offsetof(HTSTRUCT, mode2Adjust) == 88 && offsetof(HTSTRUCT, lengthInfo) == 96,
              "x64 HTSTRUCT");
static_assert(sizeof(OUTMODSTRUCT) == 48 && offsetof(OUTMODSTRUCT, resourceCount) == 24 &&
                  offsetof(OUTMODSTRUCT, writer) == 32 && offsetof(OUTMODSTRUCT, writerUser) == 40,
              "x64 OUTMODSTRUCT");
#else
static_assert(sizeof(PRTSTRUCT) == 164, "x86 PRTSTRUCT");
static_assert(offsetof(PRTSTRUCT, remoteRecord) == 96 && offsetof(PRTSTRUCT, colourMode2) == 100 &&
                  offsetof(PRTSTRUCT, lengthInfo) == 104 && offsetof(PRTSTRUCT, value120) == 108 &&
                  offsetof(PRTSTRUCT, statusReply) == 112 && offsetof(PRTSTRUCT, mediaOpt) == 116 &&
                  offsetof(PRTSTRUCT, jobIdent) == 120 && offsetof(PRTSTRUCT, trimInfo) == 124 &&
                  offsetof(PRTSTRUCT, outputOption) == 128 && offsetof(PRTSTRUCT, headInfo) == 132 &&
                  offsetof(PRTSTRUCT, reserved176) == 136 && offsetof(PRTSTRUCT, outputModule) == 140 &&
                  offsetof(PRTSTRUCT, calibInfo) == 144 && offsetof(PRTSTRUCT, inkInfo) == 148 &&
                  offsetof(PRTSTRUCT, countRef) == 152 && offsetof(PRTSTRUCT, mediaClassCopy) == 156 &&
                  offsetof(PRTSTRUCT, grayAdjust) == 160,
              "x86 PRTSTRUCT offsets");
static_assert(sizeof(PRTJobIdent) == 60 && offsetof(PRTJobIdent, userText) == 12 &&
                  offsetof(PRTJobIdent, documentText) == 20 && offsetof(PRTJobIdent, hostData) == 28 &&
                  offsetof(PRTJobIdent, hostField1) == 44 && offsetof(PRTJobIdent, hostField2Length) == 56,
              "x86 PRTJobIdent");
static_assert(sizeof(PRTHeadInfo) == 8 && sizeof(PRTCalibInfo) == 12 && sizeof(PRTGrayAdjust) == 12, "x86 sub-blocks");
static_assert(sizeof(HTSTRUCT) == 76 && offsetof(HTSTRUCT, toneCurveKey) == 52 && offsetof(HTSTRUCT, lengthInfo) == 72,
              "x86 HTSTRUCT");
static_assert(sizeof(OUTMODSTRUCT) == 24 && offsetof(OUTMODSTRUCT, resourceCount) == 12 &&
                  offsetof(OUTMODSTRUCT, writer) == 16 && offsetof(OUTMODSTRUCT, writerUser) == 20,
              "x86 OUTMODSTRUCT");
#endif
