// The driver's private DEVMODE: the 220-byte public DEVMODEW followed by 796 private bytes, 1016
// bytes in all, and the 2040-byte install-default record that carries one.
//
// This layout is a stored format: the spooler keeps it as the printer's and the job's DEVMODE,
// printer data keeps it as the install default, job files and the print-time module read it, the
// settings API hands it out. It holds no pointer, so x64, x86 and the native builds share it
// byte for byte (pinned by the static_asserts at the end). Little-endian; every byte that no
// field covers is reserved: zero in a new block, carried unchanged.
//
// Inside the driver the block is read and written only through the accessors of CDevMode; other
// modules (job control, the print-job SDK, the print manager) include this header to read it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kv::driverui {

// Identity ---------------------------------------------------------------------------------------

inline constexpr std::uint16_t kDmSpecVersion = 0x0401;    // dmSpecVersion of the driver's DEVMODE
inline constexpr std::uint16_t kDmDriverVersion = 0x0520;  // dmDriverVersion
inline constexpr std::uint16_t kDmPublicSize = 220;        // dmSize: the DEVMODEW part
inline constexpr std::uint16_t kDmDriverExtra = 796;       // dmDriverExtra: the private part
inline constexpr std::size_t kDevModeSize = 1016;          // the whole block
inline constexpr std::uint16_t kPrivVersion = 0x1000;      // wPrivVersion and wPrivVersionEnd
inline constexpr std::size_t kDriverNameChars = 32;        // szDriverName, dmDeviceName: 31 + zero
inline constexpr std::size_t kFormNameChars = 32;          // dmFormName
inline constexpr std::size_t kProfileNameChars = 16;       // szProfile1..6

// The value of dwJobFlagGuard while bit 0x80 of dwStateFlags460 (the print-job flag) is set; 1
// while it is clear. Fixed for every build that shares DEVMODEs ("JOBF" little-endian).
inline constexpr std::uint32_t kJobFlagMarker = 0x46424F4Au;
inline constexpr std::uint32_t kJobFlagBit = 0x80;         // the bit of dwStateFlags460 it stands for

// DEVMODE field bits (dmFields) the engine reads.
inline constexpr std::uint32_t kDmOrientation = 0x1;
inline constexpr std::uint32_t kDmPaperSize = 0x2;
inline constexpr std::uint32_t kDmPaperLength = 0x4;
inline constexpr std::uint32_t kDmPaperWidth = 0x8;
inline constexpr std::uint32_t kDmScale = 0x10;
inline constexpr std::uint32_t kDmCopies = 0x100;
inline constexpr std::uint32_t kDmDefaultSource = 0x200;
inline constexpr std::uint32_t kDmPrintQuality = 0x400;
inline constexpr std::uint32_t kDmColor = 0x800;
inline constexpr std::uint32_t kDmDuplex = 0x1000;
inline constexpr std::uint32_t kDmYResolution = 0x2000;
inline constexpr std::uint32_t kDmTTOption = 0x4000;
inline constexpr std::uint32_t kDmCollate = 0x8000;
inline constexpr std::uint32_t kDmFormName = 0x10000;
inline constexpr std::uint32_t kDmIcmMethod = 0x800000;
inline constexpr std::uint32_t kDmIcmIntent = 0x1000000;
inline constexpr std::uint32_t kDmMediaType = 0x2000000;
inline constexpr std::uint32_t kDmDitherType = 0x4000000;

// Types ------------------------------------------------------------------------------------------

// The block. Names are those of the driver's DEVMODE description; a field's comment gives its
// unit and its default after the built-in defaults. Text is UTF-16.
struct DriverDevMode {
    // Public part (DEVMODEW) ---------------------------------------------------------------------
    char16_t dmDeviceName[32];       //   0 printer name, 31 characters and a zero
    std::uint16_t dmSpecVersion;     //  64 0x0401
    std::uint16_t dmDriverVersion;   //  66 0x0520
    std::uint16_t dmSize;            //  68 220
    std::uint16_t dmDriverExtra;     //  70 796
    std::uint32_t dmFields;          //  72 the model's field mask
    std::int16_t dmOrientation;      //  76 1 portrait, 2 landscape
    std::int16_t dmPaperSize;        //  78 paper code (256 user-defined, 768+ the user papers)
    std::int16_t dmPaperLength;      //  80 0.1 mm
    std::int16_t dmPaperWidth;       //  82 0.1 mm
    std::int16_t dmScale;            //  84 percent; 100
    std::int16_t dmCopies;           //  86 1..9999; 1
    std::int16_t dmDefaultSource;    //  88 id of the current paper source
    std::int16_t dmPrintQuality;     //  90 x resolution (dwResolutionX)
    std::int16_t dmColor;            //  92 1 monochrome, 2 colour
    std::int16_t dmDuplex;           //  94 1 simplex, 2 vertical, 3 horizontal
    std::int16_t dmYResolution;      //  96 y resolution (dwResolutionY)
    std::int16_t dmTTOption;         //  98 0
    std::int16_t dmCollate;          // 100 0 or 1
    char16_t dmFormName[32];         // 102 ""
    std::uint16_t dmLogPixels;       // 166 0
    std::uint32_t dmBitsPerPel;      // 168 0
    std::uint32_t dmPelsWidth;       // 172 0
    std::uint32_t dmPelsHeight;      // 176 0
    std::uint32_t dmNup;             // 180 0 (dmDisplayFlags)
    std::uint32_t dmDisplayFrequency;// 184 0
    std::uint32_t dmICMMethod;       // 188 1 none, 2 system, 3 driver
    std::uint32_t dmICMIntent;       // 192 standard intents
    std::uint32_t dmMediaType;       // 196 id of the current media
    std::uint32_t dmDitherType;      // 200 5
    std::uint32_t dmReserved1;       // 204 0
    std::uint32_t dmReserved2;       // 208 0
    std::uint32_t dmPanningWidth;    // 212 0
    std::uint32_t dmPanningHeight;   // 216 0

    // Private part -------------------------------------------------------------------------------
    std::uint16_t wPrivVersion;      // 220 0x1000; identity
    std::uint16_t wUiLanguage;       // 222 language id of the user interface; 1033
    char16_t szDriverName[32];       // 224 driver name, 31 characters and a zero; identity
    std::uint32_t dwOptionFlags288;  // 288 0x4 source class 16, 0x8 model capability A 0x80
    std::uint32_t dwBidiFlags;       // 292 communication flags
    std::uint8_t reserved296[8];     // 296
    std::uint8_t abDeviceVariantId[16]; // 304 identifier of the model's current device variant
    std::uint16_t wQualityMode;      // 320 media / quality strategy; 1
    std::int16_t wPaperIndex;        // 322 current paper: model papers, then the user papers
    std::int16_t wSourceIndex;       // 324 current paper source in the model's source table
    std::uint16_t wOption326;        // 326 option word
    // Print-mode block 328..455 (copied and compared as one unit).
    std::int16_t wModeWord328;       // 328 mode-entry word
    std::int16_t wModeWord330;       // 330 mode-entry word
    std::int16_t wModeWord332;       // 332 mode-entry word
    std::int16_t wMediaModeId;       // 334 mode id of the media record
    std::uint32_t dwMediaId;         // 336 media id of the current media
    std::int16_t wColorMode;         // 340 1 colour, 0 grayscale, 2 grayscale as colour job
    std::uint16_t wColorSubMode;     // 342 colour sub-mode
    std::uint16_t wColorManagement;  // 344 0 colour controls, 1 ICM, 2 auto photo, 4 none
    std::uint16_t wColorControlMode; // 346 colour-control mode; 1 (sRGB)
    std::uint16_t wModeWord348;      // 348 mode word
    std::uint16_t wGamma;            // 350 gamma x 100
    std::uint32_t dwQuality;         // 352 quality value of the mode entry
    std::uint32_t dwModeDword356;    // 356 mode-entry value
    std::uint32_t dwModeDword360;    // 360 mode-entry value
    std::uint32_t dwModeDword364;    // 364 mode-entry value
    std::uint16_t wModeFlags368;     // 368 mode bits
    std::uint16_t wModeFlags370;     // 370 mode bits
    std::int16_t sColorAdjust[6];    // 372 sColorAdjust1..6
    std::int16_t sColorAdjust7;      // 384 seventh adjustment value
    std::int16_t sColorAdjustB[6];   // 386 sColorAdjustB1..6, the second set
    std::uint16_t wColorBalanceExtra;// 398
    std::uint8_t reserved400[8];     // 400
    std::int8_t bMediaOption0;       // 408 minus word +2 of extension list A row wExtAIndex
    std::int8_t bMediaOption1;       // 409
    std::uint8_t bMediaOption2to9[8];// 410 bMediaOption2..9
    std::uint8_t bMediaOption10;     // 418 word +4 of extension list A row wExtAIndex
    std::uint8_t reserved419[5];     // 419
    std::uint32_t dwModeDword424;    // 424 mode value
    std::uint32_t dwQualityFlags;    // 428 quality class bits
    std::uint32_t dwModeFlags432;    // 432 mode bits
    std::uint32_t dwModeFlags436;    // 436 mode bits
    std::uint8_t reserved440[12];    // 440
    std::uint16_t wFavoriteState;    // 452 2 favourite applied, 5 changed since
    std::uint16_t reserved454;       // 454 (end of the print-mode block)
    std::uint32_t dwStateFlags456;   // 456 derived state bits
    std::uint32_t dwStateFlags460;   // 460 derived state bits; 0x80 lives in dwJobFlagGuard
    std::uint32_t dwStateFlags464;   // 464 derived state bits
    std::uint32_t dwStateFlags468;   // 468 state bits
    std::uint32_t dwStateFlags472;   // 472 state bits (0xF group)
    std::uint16_t wTrimMode;         // 476 trim mode of roll paper
    std::uint16_t wRollOption;       // 478 roll option word; 0
    // Colour-profile block 480..759 (copied as one unit).
    std::uint8_t reserved480[64];    // 480
    char16_t szProfile[6][16];       // 544 szProfile1..6: short profile names; ""
    std::uint32_t dwProfileParam[3]; // 736 dwProfileParam1..3; 2
    std::uint32_t dwIcmFlags;        // 748 ICM flag bits; 0
    std::uint32_t dwIcmMode;         // 752 1 host ICM, 2 driver basic, 3 driver advanced
    std::uint32_t reserved756;       // 756
    std::uint16_t wOption760;        // 760 option word
    std::int16_t wOption762;         // 762 option word (paper-length limit)
    std::int8_t bOption764;          // 764 option byte
    std::uint8_t bOption765;         // 765 option byte
    std::uint16_t reserved766;       // 766
    std::uint32_t dwUserPaperWidth;  // 768 user-defined width in wUserPaperUnit
    std::uint32_t dwUserPaperHeight; // 772 user-defined length
    std::uint16_t wUserPaperUnit;    // 776 1 = 0.1 mm, 2 = 0.01 inch
    std::uint16_t wPaperCode;        // 778 code of the printed (output) paper
    std::uint32_t dwOption780;       // 780 page-layout value
    std::uint32_t dwResolutionX;     // 784 dpi; 360 before the layout pass
    std::uint32_t dwResolutionY;     // 788 dpi
    std::uint32_t dwOption792;       // 792 page-layout value; 0
    std::uint32_t dwOption796;       // 796 page-layout value; 0
    std::int32_t ptArea800[2];       // 800 page-geometry values
    std::int32_t szArea808[2];       // 808 paper extent
    std::int32_t rcArea816[4];       // 816 printable area
    std::int32_t rcArea832[4];       // 832 margins
    std::int32_t szArea848[2];       // 848
    std::int32_t rcArea856[4];       // 856 printable origin area
    std::int16_t wLayout;            // 872 1 normal, 2/3 pages per sheet, -1..-4 posters
    std::uint16_t wLayoutWord874;    // 874 layout word
    std::uint32_t dwLayout876;       // 876 layout value; 0
    std::uint32_t dwLayoutFlags880;  // 880 layout flag bits
    std::uint32_t dwLayoutFlags884;  // 884 borderless / duplex layout bits
    std::uint32_t dwPaperFlags888;   // 888 fit-to-page 0x2, scale 0x8, roll 0x10/0x20/0x40
    std::uint16_t wScale;            // 892 percent 1..400; 100
    std::uint16_t reserved894;       // 894
    std::uint32_t dwBindingFlags;    // 896 duplex / binding bits; 0x10 margin in 0.1 mm
    std::uint16_t wBindingEdge;      // 900 0, 1, 2
    std::uint16_t wBindingMargin;    // 902 30 (0.1 mm) or 12 (0.01 inch)
    // Watermark block 904..943 (copied and compared as one unit).
    std::uint16_t wWatermarkIndex;   // 904 index of the watermark
    std::uint16_t wWatermarkWord906; // 906 watermark entry word
    std::uint32_t dwWatermarkFlags;  // 908 0x1 on; kind bits 0x2, 0x4, 0x8, 0x10
    std::uint8_t abWatermark912[16]; // 912 watermark entry data
    std::uint32_t dwWatermark928;    // 928 watermark entry value
    std::int16_t wWatermark932;      // 932
    std::int16_t wWatermark934;      // 934
    std::int16_t wWatermark936;      // 936
    std::uint8_t reserved938[6];     // 938
    std::uint32_t dwMessageDialogFlags; // 944 message-dialog bits; 0x20
    std::uint32_t dwPrePrintFlags;   // 948 printer-check flags: 0x2 paper width, 0x4 media type differ
    std::uint32_t dwStartPageMarker; // 952 'QYAD', 'QYAW', 'QYBS', 'QYUT'
    std::uint32_t dwFavoriteId;      // 956 id of the applied favourite
    std::uint16_t wExtAIndex;        // 960 row of extension list A; 0
    std::uint16_t reserved962;       // 962
    std::uint32_t dwJobFlagGuard;    // 964 kJobFlagMarker when the print-job flag is set, else 1
    std::uint16_t wEffectiveGamma;   // 968 resolved gamma x 100
    std::uint8_t reserved970[24];    // 970
    std::uint16_t wSpecialPaperMode; // 994 special paper mode
    std::uint16_t wExtBIndex;        // 996 row of extension list B
    std::uint16_t wExtBValue1;       // 998 minus word +2 of that row
    std::uint16_t wExtBValue2;       // 1000 word +4 of that row
    std::uint8_t reserved1002[10];   // 1002
    std::uint16_t wFeedMode;         // 1012 feed mode of roll paper, 0 to 3 (the sheets' roll-cut choice); 0
    std::uint16_t wPrivVersionEnd;   // 1014 0x1000; identity
};

// Sections copied and compared as units.
inline constexpr std::size_t kPrintModeOffset = 328, kPrintModeSize = 128;
inline constexpr std::size_t kProfileBlockOffset = 480, kProfileBlockSize = 280;
inline constexpr std::size_t kWatermarkOffset = 904, kWatermarkSize = 40;

// The install-default record: printer data "InstallDefaultDevmode" (REG_BINARY) and the default
// DEVMODE file hold it.
struct InstallDefaultRecord {
    std::uint32_t dwValid;           //    0 1: the record holds a DEVMODE to install
    std::uint8_t reserved[1020];     //    4 not interpreted; written back as read
    DriverDevMode devmode;           // 1024 a complete private DEVMODE
};
inline constexpr std::size_t kInstallDefaultSize = 2040;

// Layout pins (x64, x86 and native alike) -------------------------------------------------------

#define KV_DM_AT(field, offset) static_assert(offsetof(DriverDevMode, field) == (offset), #field)
KV_DM_AT(dmSpecVersion, 64); KV_DM_AT(dmDriverVersion, 66); KV_DM_AT(dmSize, 68); KV_DM_AT(dmDriverExtra, 70);
KV_DM_AT(dmFields, 72); KV_DM_AT(dmOrientation, 76); KV_DM_AT(dmPaperSize, 78); KV_DM_AT(dmPaperLength, 80);
KV_DM_AT(dmPaperWidth, 82); KV_DM_AT(dmScale, 84); KV_DM_AT(dmCopies, 86); KV_DM_AT(dmDefaultSource, 88);
KV_DM_AT(dmPrintQuality, 90); KV_DM_AT(dmColor, 92); KV_DM_AT(dmDuplex, 94); KV_DM_AT(dmYResolution, 96);
KV_DM_AT(dmTTOption, 98); KV_DM_AT(dmCollate, 100); KV_DM_AT(dmFormName, 102); KV_DM_AT(dmLogPixels, 166);
KV_DM_AT(dmBitsPerPel, 168); KV_DM_AT(dmPelsWidth, 172); KV_DM_AT(dmPelsHeight, 176); KV_DM_AT(dmNup, 180);
KV_DM_AT(dmDisplayFrequency, 184); KV_DM_AT(dmICMMethod, 188); KV_DM_AT(dmICMIntent, 192);
KV_DM_AT(dmMediaType, 196); KV_DM_AT(dmDitherType, 200); KV_DM_AT(dmReserved1, 204); KV_DM_AT(dmPanningHeight, 216);
KV_DM_AT(wPrivVersion, 220); KV_DM_AT(wUiLanguage, 222); KV_DM_AT(szDriverName, 224);
KV_DM_AT(dwOptionFlags288, 288); KV_DM_AT(dwBidiFlags, 292); KV_DM_AT(abDeviceVariantId, 304);
KV_DM_AT(wQualityMode, 320); KV_DM_AT(wPaperIndex, 322); KV_DM_AT(wSourceIndex, 324); KV_DM_AT(wOption326, 326);
KV_DM_AT(wModeWord328, 328); KV_DM_AT(wModeWord330, 330); KV_DM_AT(wModeWord332, 332); KV_DM_AT(wMediaModeId, 334);
KV_DM_AT(dwMediaId, 336); KV_DM_AT(wColorMode, 340); KV_DM_AT(wColorSubMode, 342); KV_DM_AT(wColorManagement, 344);
KV_DM_AT(wColorControlMode, 346); KV_DM_AT(wModeWord348, 348); KV_DM_AT(wGamma, 350); KV_DM_AT(dwQuality, 352);
KV_DM_AT(dwModeDword356, 356); KV_DM_AT(dwModeDword360, 360); KV_DM_AT(dwModeDword364, 364);
KV_DM_AT(wModeFlags368, 368); KV_DM_AT(wModeFlags370, 370); KV_DM_AT(sColorAdjust, 372); KV_DM_AT(sColorAdjust7, 384);
KV_DM_AT(sColorAdjustB, 386); KV_DM_AT(wColorBalanceExtra, 398); KV_DM_AT(bMediaOption0, 408);
KV_DM_AT(bMediaOption1, 409); KV_DM_AT(bMediaOption10, 418); KV_DM_AT(dwModeDword424, 424);
KV_DM_AT(dwQualityFlags, 428); KV_DM_AT(dwModeFlags432, 432); KV_DM_AT(dwModeFlags436, 436);
KV_DM_AT(wFavoriteState, 452); KV_DM_AT(dwStateFlags456, 456); KV_DM_AT(dwStateFlags460, 460);
KV_DM_AT(dwStateFlags464, 464); KV_DM_AT(dwStateFlags468, 468); KV_DM_AT(dwStateFlags472, 472);
KV_DM_AT(wTrimMode, 476); KV_DM_AT(wRollOption, 478); KV_DM_AT(szProfile, 544); KV_DM_AT(dwProfileParam, 736);
KV_DM_AT(dwIcmFlags, 748); KV_DM_AT(dwIcmMode, 752); KV_DM_AT(wOption760, 760); KV_DM_AT(wOption762, 762);
KV_DM_AT(bOption764, 764); KV_DM_AT(bOption765, 765); KV_DM_AT(dwUserPaperWidth, 768);
KV_DM_AT(dwUserPaperHeight, 772); KV_DM_AT(wUserPaperUnit, 776); KV_DM_AT(wPaperCode, 778);
KV_DM_AT(dwOption780, 780); KV_DM_AT(dwResolutionX, 784); KV_DM_AT(dwResolutionY, 788); KV_DM_AT(dwOption792, 792);
KV_DM_AT(dwOption796, 796); KV_DM_AT(ptArea800, 800); KV_DM_AT(szArea808, 808); KV_DM_AT(rcArea816, 816);
KV_DM_AT(rcArea832, 832); KV_DM_AT(szArea848, 848); KV_DM_AT(rcArea856, 856); KV_DM_AT(wLayout, 872);
KV_DM_AT(wLayoutWord874, 874); KV_DM_AT(dwLayout876, 876); KV_DM_AT(dwLayoutFlags880, 880);
KV_DM_AT(dwLayoutFlags884, 884); KV_DM_AT(dwPaperFlags888, 888); KV_DM_AT(wScale, 892);
KV_DM_AT(dwBindingFlags, 896); KV_DM_AT(wBindingEdge, 900); KV_DM_AT(wBindingMargin, 902);
KV_DM_AT(wWatermarkIndex, 904); KV_DM_AT(wWatermarkWord906, 906); KV_DM_AT(dwWatermarkFlags, 908);
KV_DM_AT(abWatermark912, 912); KV_DM_AT(dwWatermark928, 928); KV_DM_AT(wWatermark932, 932);
KV_DM_AT(wWatermark934, 934); KV_DM_AT(wWatermark936, 936); KV_DM_AT(dwMessageDialogFlags, 944); KV_DM_AT(dwPrePrintFlags, 948);
KV_DM_AT(dwStartPageMarker, 952); KV_DM_AT(dwFavoriteId, 956); KV_DM_AT(wExtAIndex, 960);
KV_DM_AT(dwJobFlagGuard, 964); KV_DM_AT(wEffectiveGamma, 968); KV_DM_AT(wSpecialPaperMode, 994);
KV_DM_AT(wExtBIndex, 996); KV_DM_AT(wExtBValue1, 998); KV_DM_AT(wExtBValue2, 1000); KV_DM_AT(wFeedMode, 1012);
KV_DM_AT(wPrivVersionEnd, 1014);
#undef KV_DM_AT
static_assert(sizeof(DriverDevMode) == kDevModeSize, "the private DEVMODE is 1016 bytes");
static_assert(kDmPublicSize + kDmDriverExtra == kDevModeSize);
static_assert(offsetof(InstallDefaultRecord, devmode) == 1024);
static_assert(sizeof(InstallDefaultRecord) == kInstallDefaultSize, "the install-default record is 2040 bytes");

}  // namespace kv::driverui
