// The caller's job description (JCJobBlock: 1240 fixed bytes and a variable part whose length is
// the u16 at byte 1240, copied to the start of the job context) and its job-monitor block
// (JCMonitorBlock, read and written in place). x64 offsets pinned; on x86 every pointer or
// handle keeps its 8-byte slot (JcSlot), so the offsets are the same.
#pragma once

#include <cstddef>
#include <cstdint>

#include "driver/gd/jobcontrol/JobControlRecords.h"

namespace kv::jobcontrol {

constexpr std::size_t kJobBlockFixed = 1240;          // fixed bytes before the variable part
constexpr std::size_t kJobBlockSize = 2416;           // the copy ends at byte 2415 at the latest
constexpr std::size_t kJobBlockMaxExtra = kJobBlockSize - kJobBlockFixed;   // 1176

// Job flags, layout flags, setting flags, poster flags and output flags used at job start.
constexpr std::uint16_t kJobHotFolder = 0x4000;
constexpr std::uint16_t kLayoutRollTurn = 0x4, kLayoutSeveral = 0x8, kLayoutFeedToggle = 0x10, kLayoutTurn = 0x40,
                        kLayoutFrames = 0x80, kLayoutWatermark = 0x100, kLayoutMargins = 0x400;
constexpr std::uint32_t kSettingPoster = 0x1, kSettingMarginVariant = 0x4, kSettingCutLines = 0x8, kSettingCorrection = 0x200,
                        kSettingNoMargins = 0x10000, kSettingMargins = 0x20000, kSettingDateStamp = 0x200000,
                        kSettingUiLength = 0x400000, kSettingUiMargins = 0x2000000;
constexpr std::uint32_t kPosterGuides = 0x1, kPosterOverlap = 0x2, kPosterMarks = 0x4;
constexpr std::uint32_t kOutputUiMargins = 0x1, kOutputNoBands = 0x200;
constexpr std::uint32_t kIcmImages = 0x8, kIcmGraphics = 0x10, kIcmText = 0x20;

#pragma pack(push, 1)
struct JcSystemTime {
    std::uint16_t year, month, dayOfWeek, day, hour, minute, second, milliseconds;
};

struct JCJobBlock {
    std::uint16_t m_wJobFlags;              // 0: 0x4000 the job goes to the hot folder
    std::uint16_t m_wRotateSel;             // 2: rotation selector
    std::uint32_t m_nPageWidth;             // 4: recorded page size in device pixels
    std::uint32_t m_nPageHeight;            // 8
    std::uint32_t m_nPrintWidth;            // 12: printable area of the sheet in device pixels
    std::uint32_t m_nPrintHeight;           // 16
    std::uint8_t reserved20[8];
    std::uint32_t m_nCacheCapacity;         // 28: capacity of the cached-object table
    std::uint8_t reserved32[4];
    std::int16_t m_wOrientation;            // 36: 1 portrait, 2 landscape
    std::uint8_t reserved38[6];
    std::int16_t m_wColor;                  // 44: 1 monochrome
    std::uint8_t reserved46[4];
    std::uint8_t m_byReplayOptions;         // 50: bit 0 drop the output kinds' caches after every sheet
    std::uint8_t reserved51[5];
    char16_t m_szDriverInfoPath[260];       // 56: driver-information file
    std::uint8_t reserved576[128];
    char16_t m_szPrinterName[260];          // 704
    JcSystemTime m_stSubmitted;             // 1224: job time for the date stamp
    std::uint16_t m_wExtraSize;             // 1240: length of the variable part in bytes
    std::uint8_t reserved1242[4];
    std::int16_t m_wMediaMode;              // 1246: 3 roll-feed rules
    std::uint8_t reserved1248[4];
    std::uint16_t m_wResX;                  // 1252: device resolution in dots per inch
    std::uint16_t m_wResY;                  // 1254
    std::uint8_t reserved1256[2];
    std::uint16_t m_wLayoutFlags;           // 1258: kLayout* flags
    std::uint8_t reserved1260[22];
    std::uint16_t m_wLayoutKind;            // 1282: 0 one page, 1 and 2 two pages, 3 four pages per sheet
    std::int16_t m_wPageOrder;              // 1284
    std::int16_t m_wFeedDir2;               // 1286: feed direction codes
    std::int16_t m_wFeedDir;                // 1288
    std::int16_t m_wPageGap;                // 1290
    std::uint8_t reserved1292[2];
    std::int16_t m_wShiftY;                 // 1294: user shift
    std::int16_t m_wShiftX;                 // 1296
    std::uint8_t reserved1298[2];
    std::uint8_t m_byColorOptions;          // 1300: bit 1 colour-kind choice, bit 3 automatic monochrome
    std::uint8_t reserved1301[75];
    std::int16_t m_wCorrectionMode;         // 1376: 2 automatic photo correction
    std::uint8_t reserved1378[2];
    std::int16_t m_wColorSelA;              // 1380
    std::uint8_t reserved1382[20];
    std::int16_t m_wColorSelB;              // 1402
    std::uint8_t m_byWatermarkOptions;      // 1404: bit 0 the watermark is drawn under the page
    std::uint8_t reserved1405[587];
    char16_t m_szPrinterKey[32];            // 1992: the printer's key under "SOFTWARE\Norda\PRINTER\"
    std::uint32_t m_dwSettingFlags;         // 2056: kSetting* flags
    std::int16_t m_wPosterKind;             // 2060: -1, -2, -3, -4
    std::uint8_t m_byStampOptions;          // 2062: bit 2 date stamp
    std::uint8_t reserved2063[5];
    std::uint32_t m_dwPosterFlags;          // 2068: kPoster* flags
    std::uint8_t reserved2072[16];          // 2072: target-mark origin and more (sheet passes)
    std::int32_t m_nTileWidth360;           // 2088: tile size in 1/360 inch
    std::int32_t m_nTileHeight360;          // 2092
    std::uint8_t reserved2096[44];
    std::uint32_t m_dwOutputFlags;          // 2140: kOutput* flags
    std::uint8_t reserved2144[20];
    char16_t m_szInputProfile[3][16];       // 2164: input profiles for images, graphics, text
    char16_t m_szOutputProfile[3][16];      // 2260: output profiles
    std::uint32_t m_dwIntent[3];            // 2356: rendering intents 1..4
    std::uint32_t m_dwICMFlags;             // 2368: kIcm* flags
    JcSlot<void*> m_hPrinter;               // 2372: open printer handle of the job (unaligned)
    std::uint8_t reserved2380[20];
    std::int32_t m_nCutReserve;             // 2400: cutter reserve
    std::int16_t m_wRedEyeMode;             // 2404: nonzero red-eye removal wanted
    std::int16_t m_wTraceLevel;             // 2406: nonzero timing trace marks
    std::uint8_t reserved2408[8];
};
#pragma pack(pop)

static_assert(offsetof(JCJobBlock, m_nPrintWidth) == 12);
static_assert(offsetof(JCJobBlock, m_nCacheCapacity) == 28);
static_assert(offsetof(JCJobBlock, m_wOrientation) == 36);
static_assert(offsetof(JCJobBlock, m_wColor) == 44);
static_assert(offsetof(JCJobBlock, m_byReplayOptions) == 50);
static_assert(offsetof(JCJobBlock, m_szDriverInfoPath) == 56);
static_assert(offsetof(JCJobBlock, m_szPrinterName) == 704);
static_assert(offsetof(JCJobBlock, m_stSubmitted) == 1224);
static_assert(offsetof(JCJobBlock, m_wExtraSize) == 1240);
static_assert(offsetof(JCJobBlock, m_wMediaMode) == 1246);
static_assert(offsetof(JCJobBlock, m_wResX) == 1252);
static_assert(offsetof(JCJobBlock, m_wLayoutFlags) == 1258);
static_assert(offsetof(JCJobBlock, m_wLayoutKind) == 1282);
static_assert(offsetof(JCJobBlock, m_wFeedDir) == 1288);
static_assert(offsetof(JCJobBlock, m_wShiftX) == 1296);
static_assert(offsetof(JCJobBlock, m_byColorOptions) == 1300);
static_assert(offsetof(JCJobBlock, m_wCorrectionMode) == 1376);
static_assert(offsetof(JCJobBlock, m_wColorSelA) == 1380);
static_assert(offsetof(JCJobBlock, m_wColorSelB) == 1402);
static_assert(offsetof(JCJobBlock, m_byWatermarkOptions) == 1404);
static_assert(offsetof(JCJobBlock, m_szPrinterKey) == 1992);
static_assert(offsetof(JCJobBlock, m_dwSettingFlags) == 2056);
static_assert(offsetof(JCJobBlock, m_wPosterKind) == 2060);
static_assert(offsetof(JCJobBlock, m_byStampOptions) == 2062);
static_assert(offsetof(JCJobBlock, m_dwPosterFlags) == 2068);
static_assert(offsetof(JCJobBlock, m_nTileWidth360) == 2088);
static_assert(offsetof(JCJobBlock, m_dwOutputFlags) == 2140);
static_assert(offsetof(JCJobBlock, m_szInputProfile) == 2164);
static_assert(offsetof(JCJobBlock, m_szOutputProfile) == 2260);
static_assert(offsetof(JCJobBlock, m_dwIntent) == 2356);
static_assert(offsetof(JCJobBlock, m_dwICMFlags) == 2368);
static_assert(offsetof(JCJobBlock, m_hPrinter) == 2372);
static_assert(offsetof(JCJobBlock, m_nCutReserve) == 2400);
static_assert(offsetof(JCJobBlock, m_wRedEyeMode) == 2404);
static_assert(offsetof(JCJobBlock, m_wTraceLevel) == 2406);
static_assert(sizeof(JCJobBlock) == kJobBlockSize);

// The release function of the monitor block's entry table (third entry), called with its user value.
using JcMonitorReleaseFn = void(JC_CALL*)(std::uintptr_t user);

struct JCMonitorBlock {
    std::uint8_t reserved0[44];
    std::uint32_t dwFlags;                  // 44: bit 0 stamp 0x100000, bit 1 stamp 0x400000, bit 3 output kind changed
    std::uint8_t reserved48[56];
    std::uint8_t targetMark[32];            // 104: target-mark values
    std::uint8_t reserved136[24];
    JcSlot<void*> hModule;                  // 160: a module held by the block
    JcSlot<std::uintptr_t> releaseUser;     // 168: user value of the release function
    JcSlot<void*> entries[8];               // 176: the block's entry table; entries[2] (192) releases
    std::int32_t nSheetState;               // 240: 2, 3 or 4, written by the replay
    std::uint8_t reserved244[540];
    JcSlot<void*> pCounters;                // 784: holder whose pointer at 8 leads to the usage counters
    std::uint8_t reserved792[8];
    JcSlot<void*> hViewMapping;             // 800: file mapping of the monitor view, may be null
    std::uint8_t reserved808[24];
    JcSlot<void*> hViewMutex;               // 832: mutex guarding the view's control word
};

static_assert(offsetof(JCMonitorBlock, dwFlags) == 44);
static_assert(offsetof(JCMonitorBlock, targetMark) == 104);
static_assert(offsetof(JCMonitorBlock, hModule) == 160);
static_assert(offsetof(JCMonitorBlock, releaseUser) == 168);
static_assert(offsetof(JCMonitorBlock, entries) == 176);
static_assert(offsetof(JCMonitorBlock, nSheetState) == 240);
static_assert(offsetof(JCMonitorBlock, pCounters) == 784);
static_assert(offsetof(JCMonitorBlock, hViewMapping) == 800);
static_assert(offsetof(JCMonitorBlock, hViewMutex) == 832);
static_assert(sizeof(JCMonitorBlock) == 840);

// The monitor view (the contents of hViewMapping).
constexpr std::size_t kViewSheetsDone = 28, kViewSecondCounter = 32, kViewProgressDone = 36, kViewProgressTotal = 40,
                      kViewControl = 44;
constexpr std::int32_t kViewRun = 0, kViewPause = 1, kViewCancel = 3;

}  // namespace kv::jobcontrol
