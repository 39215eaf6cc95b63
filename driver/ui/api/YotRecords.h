// The records of the driver settings API that cross the module boundary, for the module and
// its callers alike. x64 layouts are the interface; the x86 build keeps the same fields at
// their natural alignment (pointers 4 bytes: the printer type's table pointer at 28, the
// function table's words 4 bytes, so the custom function at 92). Records without pointers have
// one layout in both builds. Every layout is pinned below.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#define YOT_API __cdecl
#else
#define YOT_API
#endif

extern "C" {

// ---- Handle and printer type -------------------------------------------------------------

enum : std::int32_t {
    YOT_HANDLE_NONE = 0,
    YOT_HANDLE_SETTINGS = 1,  // made by YOT_CreateInstance
    YOT_HANDLE_PRESET = 2,    // made by YOTPreset_CreateInstance
};

struct YotHandle {
    std::int32_t kind;  // YOT_HANDLE_*
    void* instance;     // the YotInstance; null when none
};

enum : std::int32_t {
    YOT_NORDA_EXTENSION_NOT = 1,
    YOT_NORDA_EXTENSION_ERGB = 2,
    YOT_NORDA_EXTENSION_FULL = 3,
};

// Extension bits (the version argument is 100 times the set asked for).
enum : std::uint32_t {
    YOT_EXF_BASIC = 0x01,
    YOT_EXF_COLORMANAGEMENTEX = 0x02,
    YOT_EXF_ITEM50 = 0x04,
    YOT_EXF_PRINTERSPECIFIES = 0x08,
    YOT_EXF_USERDEFINED_PAGE = 0x10,
    YOT_EXF_RESETDEFAULTS = 0x20,
    YOT_EXF_EXTENDEDMEDIA = 0x80,
};
#define YOT_SET_EXTENSION_FUNCTION(bits) ((bits) * 100)

enum : std::int32_t {
    YOTEX_CUSTOM_FUNCID_CUSTOMPRINT = 2001,
    YOTEX_CUSTOM_FUNCID_REVERSEORDERPRINT = 2002,
    YOTEX_CUSTOM_FUNCSUBID_GRAYADJUST = 1,
};

// The custom function (word 23 of the function table): function id, sub id, size of the value,
// the value, an int32 and a pointer (0 in every call of this system), the table's word 0.
typedef std::int32_t(YOT_API* YotCustomFunction)(std::int32_t in_lFunctionID, std::int32_t subId,
                                                 std::int32_t valueSize, void* value, std::int32_t reserved,
                                                 void* reservedPointer, void* userData);

// The entries of the function table's words 1-12 (the instance, word 0, passed as each states).
typedef std::int32_t(YOT_API* YotTableTextFn)(void** slot, std::int32_t kind, std::int32_t value, void* instance);
typedef std::int32_t(YOT_API* YotMediaProfilesFn)(void** array, std::int32_t* count, void* instance, std::int32_t kind,
                                                  std::int32_t mediaId);
typedef std::int32_t(YOT_API* YotTableDialogFn)(struct YotTableDialogRequest* request, void* instance);
typedef std::int32_t(YOT_API* YotAddUserPaperFn)(void* instance, const void* name, const std::int32_t* size,
                                                 std::int32_t* code, std::int32_t option);
typedef std::int32_t(YOT_API* YotDeleteUserPaperFn)(void* instance, std::int32_t code);
typedef std::int32_t(YOT_API* YotColorManagementExFn)(void* instance, std::int32_t kind, const void* slot);
typedef std::int32_t(YOT_API* YotSetTableItemFn)(std::int32_t tableItem, const void* slot, void* instance);
typedef std::int32_t(YOT_API* YotGetTableItemFn)(std::int32_t tableItem, void* slot, void* instance);
typedef std::int32_t(YOT_API* YotGetTableRangeFn)(std::int32_t tableItem, void* header, void** entries, void* instance);

// Two per instance (wide and ANSI), 130 words. Word 0: the owning instance, passed back to
// every entry; words 1, 2, 9-12 differ between the forms; 3 and 23 (the custom function) are
// the same entry in both; 7 and 8 the user-paper entries when YOT_EXF_USERDEFINED_PAGE is
// granted; every other word zero.
struct YotFunctionTable {
    void* userData;
    void* entries[22];  // words 1-22
    YotCustomFunction customFunction;
    void* unused[106];  // words 24-129
};

// The function table's dialog entry (word 3): the owner window, the page the sheet opens on
// (1 to 4) and the dialog's answer (1 changed, 2 not).
struct YotTableDialogRequest {
    void* hOwner;
    std::int32_t lStartPage;
    std::int32_t lResult;
};

// A media-profile record handed out by the function table (word 2).
struct YotPaperProfile {
    void* pProfile;  // the profile text, in the table's character form
    std::int32_t bFound;
    std::int32_t nSource;
    std::int32_t nValue2;
    std::int32_t nValue1;
    std::uint8_t reserved[1040 - sizeof(void*) - 16];  // 1040 bytes in both builds
};

// A text slot handed out by the function table (word 1).
struct YotTableText {
    void* pText;
    std::int32_t lKind;
    std::uint8_t reserved[1040 - sizeof(void*) - 4];
};

struct YOT_PRINTERTYPEW {
    std::int32_t lNordaParam;  // always YOT_NORDA_EXTENSION_FULL
    std::int32_t lModelKind;   // byte 0x81 of the model's header block: 1 or 2
    std::int32_t lModelClass;  // 2 when byte 0x82 of the header block is non-zero, else 1
    std::int32_t lHasSourceFlag400;
    std::int32_t lModelYear;   // word 0x84 of the header block; 2005 when it is 0
    std::int32_t lReserved20;
    std::int32_t lReserved24;
    YotFunctionTable* YOT_EXFUNCPTR_PRINTERSPECIFIES;  // the function table when 0x08 is granted
    std::int32_t lHeaderFlag;  // 1 when byte 0x80 of the header block is 1
    std::int32_t lHasPaperDefinitions;
    std::int32_t lReserved48;
    std::int32_t lCapabilities;  // only 0x02 (duplex) remains
    std::uint8_t zero1[176];
    std::int32_t m_dwExtFunctions;  // the granted extension set
    std::int32_t lReserved236;
    std::uint8_t zero2[32];
};

// The ANSI form: the wide bytes up to the capabilities, the granted set at 120 (x64).
struct YOT_PRINTERTYPE {
    std::int32_t lNordaParam;
    std::int32_t lModelKind;
    std::int32_t lModelClass;
    std::int32_t lHasSourceFlag400;
    std::int32_t lModelYear;
    std::int32_t lReserved20;
    std::int32_t lReserved24;
    YotFunctionTable* YOT_EXFUNCPTR_PRINTERSPECIFIES;  // the ANSI function table
    std::int32_t lHeaderFlag;
    std::int32_t lHasPaperDefinitions;
    std::int32_t lReserved48;
    std::int32_t lCapabilities;
    std::uint8_t zero1[64];
    std::int32_t m_dwExtFunctions;
    std::int32_t lReserved124;
    std::uint8_t zero2[16];
};

// ---- Settings record ---------------------------------------------------------------------

struct YotPaperSize {
    std::int32_t lHeight;  // along the feed, 0.1 mm
    std::int32_t lWidth;
};

// One item's slot (wide form, 60 bytes).
struct YotItem {
    std::int32_t lValue;      // API numbering; -1 = no value
    std::int32_t lSetFlag;    // 1: apply (YOT_SetData); 0 in every record handed out
    std::int32_t lKeepFlag;   // held as the caller gave it
    std::int32_t lAttribute;  // item 1: the source's attribute bits (low 4)
    std::int32_t lStatus;     // 0 unchanged, 1 changed by the engine, 2 could not be read or written
    std::int32_t lSubValue;   // item 17: a bit set
    YotPaperSize stPaperSize;  // item 2 with YOT_EXF_USERDEFINED_PAGE
    std::uint8_t reserved[28];
};

// The ANSI slot: the first 40 bytes of the wide one.
struct YotItemA {
    std::int32_t lValue;
    std::int32_t lSetFlag;
    std::int32_t lKeepFlag;
    std::int32_t lAttribute;
    std::int32_t lStatus;
    std::int32_t lSubValue;
    YotPaperSize stPaperSize;
    std::uint8_t reserved[8];
};

enum : int { YOT_SETTINGS_SLOTS = 19 };

struct YotSettingsW {
    YotItem stItem[YOT_SETTINGS_SLOTS];  // in the order of YotSettingsSlot
    std::uint8_t reserved[724];
};

struct YotSettingsA {
    YotItemA stItem[YOT_SETTINGS_SLOTS];
    std::uint8_t reserved[312];
};

// ---- Range record ------------------------------------------------------------------------

struct YotRangeHeader {
    std::int32_t lChanged;    // 1 when the list differs from the last one handed out
    std::int32_t lDataCount;  // valid entries, at most the capacity
    std::int32_t lSubMask;    // item 17: the bits allowed in lSubValue
    std::int32_t reserved[9];
};

struct YotRangeEntry {
    std::int32_t lValue;
    std::int32_t lEnable;  // 1 selectable now
    // Item 2 with YOT_EXF_USERDEFINED_PAGE: a fixed paper's height and width; a user-defined
    // size's smallest height and width, then its largest; 0.1 mm.
    std::int32_t lSize[4];
    std::int32_t reserved[6];
};

// Item 19's short header and entries.
struct YotRangeHeader19 {
    std::int32_t lChanged;
    std::int32_t lDataCount;
    std::int32_t lSubMask;
    std::int32_t reserved[3];
};
struct YotRangeEntry19 {
    std::int32_t lValue;
    std::int32_t lEnable;
    std::int32_t reserved[4];
};

struct YotRangeLimits {
    std::int32_t lMinRecommendedQuality;
    std::int32_t lMaxRecommendedQuality;
    std::int32_t lMinPaperLength;  // item 3
    std::int32_t lMaxPaperLength;
};

// The ANSI header and entry: the first 28 bytes (item 19: 16).
struct YotRangeHeaderA {
    std::int32_t lChanged;
    std::int32_t lDataCount;
    std::int32_t lSubMask;
    std::int32_t reserved[4];
};
struct YotRangeEntryA {
    std::int32_t lValue;
    std::int32_t lEnable;
    std::int32_t lSize[4];
    std::int32_t reserved[1];
};
struct YotRangeHeader19A {
    std::int32_t lChanged;
    std::int32_t lDataCount;
    std::int32_t lSubMask;
    std::int32_t reserved[1];
};
struct YotRangeEntry19A {
    std::int32_t lValue;
    std::int32_t lEnable;
    std::int32_t reserved[2];
};

// Capacities of the ranged items' lists.
enum : int {
    YOT_RANGE_SOURCES = 60,   // item 1
    YOT_RANGE_KINDS = 2,      // item 4
    YOT_RANGE_LAYOUTS = 2,    // item 5
    YOT_RANGE_PAPERS = 200,   // item 2
    YOT_RANGE_COLORS = 3,     // item 8
    YOT_RANGE_MEDIA = 30,     // item 9
    YOT_RANGE_QUALITIES = 10, // item 10
    YOT_RANGE_COLORMGMT = 5,  // item 11
    YOT_RANGE_ROLLOPTS = 5,   // item 13
    YOT_RANGE_TRIMS = 5,      // item 14
    YOT_RANGE_PAGELAYOUTS = 6,  // item 16
    YOT_RANGE_LAYOUTOPTS = 3,   // item 17
    YOT_RANGE_COLORMGMTEX = 16, // item 12
    YOT_RANGE_ROLLOPTION = 2,   // item 19
};

#define YOT_RANGE_BLOCK(H, E, n, name) \
    H name##Header;                    \
    E name[n]

// YOT_RANGEINFW: 18000 bytes.
struct YotRangeW {
    YOT_RANGE_BLOCK(YotRangeHeader, YotRangeEntry, YOT_RANGE_SOURCES, stItem1);
    YOT_RANGE_BLOCK(YotRangeHeader, YotRangeEntry, YOT_RANGE_KINDS, stItem4);
    YOT_RANGE_BLOCK(YotRangeHeader, YotRangeEntry, YOT_RANGE_LAYOUTS, stItem5);
    YOT_RANGE_BLOCK(YotRangeHeader, YotRangeEntry, YOT_RANGE_PAPERS, stItem2);
    YOT_RANGE_BLOCK(YotRangeHeader, YotRangeEntry, YOT_RANGE_COLORS, stItem8);
    YOT_RANGE_BLOCK(YotRangeHeader, YotRangeEntry, YOT_RANGE_MEDIA, stItem9);
    YOT_RANGE_BLOCK(YotRangeHeader, YotRangeEntry, YOT_RANGE_QUALITIES, stItem10);
    YOT_RANGE_BLOCK(YotRangeHeader, YotRangeEntry, YOT_RANGE_COLORMGMT, stItem11);
    YOT_RANGE_BLOCK(YotRangeHeader, YotRangeEntry, YOT_RANGE_ROLLOPTS, stItem13);
    YOT_RANGE_BLOCK(YotRangeHeader, YotRangeEntry, YOT_RANGE_TRIMS, stItem14);
    YotRangeLimits stLimits;
    YOT_RANGE_BLOCK(YotRangeHeader, YotRangeEntry, YOT_RANGE_PAGELAYOUTS, stItem16);
    YOT_RANGE_BLOCK(YotRangeHeader, YotRangeEntry, YOT_RANGE_LAYOUTOPTS, stItem17);
    YOT_RANGE_BLOCK(YotRangeHeader, YotRangeEntry, YOT_RANGE_COLORMGMTEX, stItem12);
    YOT_RANGE_BLOCK(YotRangeHeader19, YotRangeEntry19, YOT_RANGE_ROLLOPTION, stItem19);
    std::uint8_t reserved[632];
};
typedef YotRangeW YOT_RANGEINFW;

// The ANSI form: 10336 bytes.
struct YotRangeA {
    YOT_RANGE_BLOCK(YotRangeHeaderA, YotRangeEntryA, YOT_RANGE_SOURCES, stItem1);
    YOT_RANGE_BLOCK(YotRangeHeaderA, YotRangeEntryA, YOT_RANGE_KINDS, stItem4);
    YOT_RANGE_BLOCK(YotRangeHeaderA, YotRangeEntryA, YOT_RANGE_LAYOUTS, stItem5);
    YOT_RANGE_BLOCK(YotRangeHeaderA, YotRangeEntryA, YOT_RANGE_PAPERS, stItem2);
    YOT_RANGE_BLOCK(YotRangeHeaderA, YotRangeEntryA, YOT_RANGE_COLORS, stItem8);
    YOT_RANGE_BLOCK(YotRangeHeaderA, YotRangeEntryA, YOT_RANGE_MEDIA, stItem9);
    YOT_RANGE_BLOCK(YotRangeHeaderA, YotRangeEntryA, YOT_RANGE_QUALITIES, stItem10);
    YOT_RANGE_BLOCK(YotRangeHeaderA, YotRangeEntryA, YOT_RANGE_COLORMGMT, stItem11);
    YOT_RANGE_BLOCK(YotRangeHeaderA, YotRangeEntryA, YOT_RANGE_ROLLOPTS, stItem13);
    YOT_RANGE_BLOCK(YotRangeHeaderA, YotRangeEntryA, YOT_RANGE_TRIMS, stItem14);
    YotRangeLimits stLimits;
    YOT_RANGE_BLOCK(YotRangeHeaderA, YotRangeEntryA, YOT_RANGE_PAGELAYOUTS, stItem16);
    YOT_RANGE_BLOCK(YotRangeHeaderA, YotRangeEntryA, YOT_RANGE_LAYOUTOPTS, stItem17);
    YOT_RANGE_BLOCK(YotRangeHeaderA, YotRangeEntryA, YOT_RANGE_COLORMGMTEX, stItem12);
    YOT_RANGE_BLOCK(YotRangeHeader19A, YotRangeEntry19A, YOT_RANGE_ROLLOPTION, stItem19);
    std::uint8_t reserved[192];
};

#undef YOT_RANGE_BLOCK

// ---- Preset records ----------------------------------------------------------------------

// The caller's filter of YOTPreset_SelectPreset (152 bytes).
struct YotPresetFilter {
    std::int32_t lSource;        // -1 any, 1 sheet, 2 roll
    std::int32_t lSourceOption;  // -1 any, 1 with margins, 2 without
    std::int32_t lPaperID;       // -1 any
    std::int32_t lPresetType;    // -1 any, 10000 the single best preset
    std::int32_t lColorSetting;  // -1 any, 1, 2, 3
    std::int32_t lUserPresets;
    std::uint8_t reserved[128];  // must be zero
};

// A preset handed out: ANSI (1304 bytes) and wide (2604 bytes).
struct YotPresetInfo {
    std::int32_t lPresetID;
    char szName[256];
    char szAlert[1024];  // the alert text of the last application
    std::uint8_t reserved[20];
};
struct YotPresetInfoW {
    std::int32_t lPresetID;
    char16_t szName[256];
    char16_t szAlert[1024];
    std::uint8_t reserved[40];
};

// The printing information of the current settings (YOT_GetPrintingInfo): the page geometry
// (pairs height first) and printing facts. No pointers: one layout in both builds.
struct YotPrintingInfoHead {
    std::int32_t lOrientation;
    std::int32_t lPhysicalSize[2];
    std::int32_t lPrintableSize[2];
    std::int32_t lLogicalResolution[2];
    std::int32_t lPaperSize[2];
    std::int32_t lPrintResolution[2];
    std::int16_t sOriginWidth;   // the origin's width element (low 16 bits)
    std::int16_t sOriginHeight;
    std::int16_t sFeedAdjust[2];
    std::int32_t lColorManagement3;  // 1 when item 12 is 3
    std::int32_t lRollSource;        // 1 when the source is a roll source
};
struct YotPrintingInfoTail {
    std::int32_t lMediaType;   // the printer's value of item 9
    std::int32_t lFeedSize[2];
    std::int32_t lItem50;      // with extension 0x04, the printer's value of item 50 (-1 as 0)
    std::int32_t lColorManagement7;  // 1 when item 12 is 7
    std::int32_t lRollOption;  // the roll-option state
};
struct YotPrintingInfoA {
    YotPrintingInfoHead head;
    char szDriverName[512];
    char szModelIdentity[256];  // "0x%08x"
    YotPrintingInfoTail tail;
    std::uint8_t reserved[108];
};
struct YotPrintingInfoW {
    YotPrintingInfoHead head;
    char16_t szDriverName[512];
    char16_t szModelIdentity[256];
    YotPrintingInfoTail tail;
    std::uint8_t reserved[228];
};

}  // extern "C"

namespace kv::driverui {

// The slot of an item in YotSettings (0-18), or -1 for an item without one (18 and all
// others); slot 17 is the reserved slot.
int YotSettingsSlot(std::int32_t item);

// Conversions between the forms (the ANSI forms hold no text).
void SettingsToAnsi(const YotSettingsW& wide, YotSettingsA& ansi);
void SettingsFromAnsi(const YotSettingsA& ansi, YotSettingsW& wide);
void RangeToAnsi(const YotRangeW& wide, YotRangeA& ansi);
// The ANSI printer type from the wide one, with the ANSI function table (or null when the wide
// record holds none).
void PrinterTypeToAnsi(const YOT_PRINTERTYPEW& wide, YotFunctionTable* ansiTable, YOT_PRINTERTYPE& ansi);

}  // namespace kv::driverui

// ---- Layouts -----------------------------------------------------------------------------

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(YotTableDialogRequest) == 12 && offsetof(YotTableDialogRequest, lResult) == 8, "x86 dialog request");
static_assert(sizeof(YotPaperProfile) == 1040 && offsetof(YotPaperProfile, bFound) == 4, "x86 media profile");
static_assert(sizeof(YotTableText) == 1040 && offsetof(YotTableText, lKind) == 4, "x86 text slot");
#else
static_assert(sizeof(YotTableDialogRequest) == 16 && offsetof(YotTableDialogRequest, lResult) == 12, "dialog request");
static_assert(sizeof(YotPaperProfile) == 1040 && offsetof(YotPaperProfile, bFound) == 8 &&
                  offsetof(YotPaperProfile, nValue1) == 20,
              "media profile");
static_assert(sizeof(YotTableText) == 1040 && offsetof(YotTableText, lKind) == 8, "text slot");
#endif
static_assert(sizeof(YotItem) == 60 && sizeof(YotItemA) == 40, "settings slots");
static_assert(sizeof(YotPrintingInfoHead) == 60 && sizeof(YotPrintingInfoTail) == 24, "printing information parts");
static_assert(sizeof(YotPrintingInfoA) == 960 && sizeof(YotPrintingInfoW) == 1848, "printing information");
static_assert(offsetof(YotPrintingInfoA, szModelIdentity) == 572 && offsetof(YotPrintingInfoA, tail) == 828 &&
                  offsetof(YotPrintingInfoW, szModelIdentity) == 1084 && offsetof(YotPrintingInfoW, tail) == 1596,
              "printing information fields");
static_assert(offsetof(YotPrintingInfoHead, sOriginWidth) == 44 && offsetof(YotPrintingInfoHead, lColorManagement3) == 52,
              "printing information head");
static_assert(offsetof(YotItem, stPaperSize) == 24 && offsetof(YotItemA, stPaperSize) == 24, "paper size");
static_assert(sizeof(YotSettingsW) == 1864 && sizeof(YotSettingsA) == 1072, "settings records");
static_assert(offsetof(YotSettingsW, reserved) == 1140 && offsetof(YotSettingsA, reserved) == 760, "settings tails");
static_assert(sizeof(YotRangeHeader) == 48 && sizeof(YotRangeEntry) == 48 && sizeof(YotRangeHeader19) == 24 &&
                  sizeof(YotRangeEntry19) == 24,
              "range blocks");
static_assert(sizeof(YotRangeHeaderA) == 28 && sizeof(YotRangeEntryA) == 28 && sizeof(YotRangeHeader19A) == 16 &&
                  sizeof(YotRangeEntry19A) == 16,
              "ANSI range blocks");
static_assert(offsetof(YotRangeW, stItem1) == 48 && offsetof(YotRangeW, stItem4Header) == 2928 &&
                  offsetof(YotRangeW, stItem5Header) == 3072 && offsetof(YotRangeW, stItem2Header) == 3216 &&
                  offsetof(YotRangeW, stItem2) == 3264 && offsetof(YotRangeW, stItem8Header) == 12864 &&
                  offsetof(YotRangeW, stItem9Header) == 13056 && offsetof(YotRangeW, stItem10Header) == 14544 &&
                  offsetof(YotRangeW, stItem11Header) == 15072 && offsetof(YotRangeW, stItem13Header) == 15360 &&
                  offsetof(YotRangeW, stItem14Header) == 15648 && offsetof(YotRangeW, stLimits) == 15936 &&
                  offsetof(YotRangeW, stItem16Header) == 15952 && offsetof(YotRangeW, stItem17Header) == 16288 &&
                  offsetof(YotRangeW, stItem12Header) == 16480 && offsetof(YotRangeW, stItem19Header) == 17296 &&
                  offsetof(YotRangeW, stItem19) == 17320 && offsetof(YotRangeW, reserved) == 17368 &&
                  sizeof(YotRangeW) == 18000,
              "YOT_RANGEINFW");
static_assert(offsetof(YotRangeA, stItem1) == 28 && offsetof(YotRangeA, stItem4Header) == 1708 &&
                  offsetof(YotRangeA, stItem5Header) == 1792 && offsetof(YotRangeA, stItem2Header) == 1876 &&
                  offsetof(YotRangeA, stItem2) == 1904 && offsetof(YotRangeA, stItem8Header) == 7504 &&
                  offsetof(YotRangeA, stItem9Header) == 7616 && offsetof(YotRangeA, stItem10Header) == 8484 &&
                  offsetof(YotRangeA, stItem11Header) == 8792 && offsetof(YotRangeA, stItem13Header) == 8960 &&
                  offsetof(YotRangeA, stItem14Header) == 9128 && offsetof(YotRangeA, stLimits) == 9296 &&
                  offsetof(YotRangeA, stItem16Header) == 9312 && offsetof(YotRangeA, stItem17Header) == 9508 &&
                  offsetof(YotRangeA, stItem12Header) == 9620 && offsetof(YotRangeA, stItem19Header) == 10096 &&
                  offsetof(YotRangeA, stItem19) == 10112 && offsetof(YotRangeA, reserved) == 10144 &&
                  sizeof(YotRangeA) == 10336,
              "ANSI range record");
static_assert(sizeof(YotPresetFilter) == 152 && offsetof(YotPresetFilter, reserved) == 24, "preset filter");
static_assert(sizeof(YotPresetInfo) == 1304 && offsetof(YotPresetInfo, szAlert) == 260 &&
                  offsetof(YotPresetInfo, reserved) == 1284,
              "ANSI preset record");
static_assert(sizeof(YotPresetInfoW) == 2604 && offsetof(YotPresetInfoW, szAlert) == 516, "wide preset record");
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(YotHandle) == 8 && offsetof(YotHandle, instance) == 4, "x86 handle");
static_assert(sizeof(YotFunctionTable) == 520 && offsetof(YotFunctionTable, customFunction) == 92, "x86 table");
static_assert(offsetof(YOT_PRINTERTYPEW, YOT_EXFUNCPTR_PRINTERSPECIFIES) == 28 &&
                  offsetof(YOT_PRINTERTYPEW, lHeaderFlag) == 32 && offsetof(YOT_PRINTERTYPEW, m_dwExtFunctions) == 224 &&
                  sizeof(YOT_PRINTERTYPEW) == 264,
              "x86 wide printer type");
static_assert(offsetof(YOT_PRINTERTYPE, m_dwExtFunctions) == 112 && sizeof(YOT_PRINTERTYPE) == 136,
              "x86 ANSI printer type");
#else
static_assert(sizeof(YotHandle) == 16 && offsetof(YotHandle, instance) == 8, "handle");
static_assert(sizeof(YotFunctionTable) == 1040 && offsetof(YotFunctionTable, customFunction) == 184, "table");
static_assert(offsetof(YOT_PRINTERTYPEW, YOT_EXFUNCPTR_PRINTERSPECIFIES) == 32 &&
                  offsetof(YOT_PRINTERTYPEW, lHeaderFlag) == 40 && offsetof(YOT_PRINTERTYPEW, lCapabilities) == 52 &&
                  offsetof(YOT_PRINTERTYPEW, m_dwExtFunctions) == 232 && sizeof(YOT_PRINTERTYPEW) == 272,
              "wide printer type");
static_assert(offsetof(YOT_PRINTERTYPE, m_dwExtFunctions) == 120 && sizeof(YOT_PRINTERTYPE) == 144,
              "ANSI printer type");
#endif
