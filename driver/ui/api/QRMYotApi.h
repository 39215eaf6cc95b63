// The driver's printer-information module as its callers (the SDK, the print manager, the
// status monitor) bind it: the seven functions of the driver settings API that they call by
// name, and the parts of their records they read and write. The module is "QYSET64.DLL" (x64) / "QYSET32.DLL" (x86) in the "3" folder of the
// driver directory. The handle, printer type and function table are the API's own records
// (driver/ui/api/YotRecords.h, both builds pinned there).
#pragma once

#include "driver/ui/api/YotRecords.h"

#include <cstddef>
#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#endif

extern "C" {

// ---- Constants ---------------------------------------------------------------------------

enum : int32_t {
    YOTERROR_NOERROR = 0,
    YOTERROR_NOMEMORY = 4,
    YOTERROR_NOINSTANCE = 5,
    YOTERROR_NOPRINTER = 8,
    YOTERROR_NOTSUPPORTED = 11,
    YOTERROR_VERSION = 14,
    YOTERROR_DEVMODE = 20,      // a DEVMODE that is not the driver's
    YOTERROR_REFUSED = 30,      // a setting the driver does not allow (alert text written)
    YOTERROR_OTHER = 100,
};

constexpr uint32_t kYotInterfaceVersion = 2600;  // what the SDK asks for
constexpr uint32_t kYotDevmodeSize = 1016;       // the driver's DEVMODE: 220 public + 796 private bytes
constexpr uint32_t kYotDevmodeVersionOffset = 220;
constexpr uint16_t kYotDevmodeVersion = 0x1000;
constexpr uint32_t kYotQualityClassOffset = 330;  // signed 16-bit
constexpr uint32_t kYotAlertChars = 1024;

// ---- Records -----------------------------------------------------------------------------

// YotSettings (1864 bytes): one item's value and its set flag (1) per call.
constexpr uint32_t kYotSettingsSize = 1864;
enum : uint32_t {
    YOT_SETTINGS_MARGINS_VALUE = 60,
    YOT_SETTINGS_MARGINS_FLAG = 64,
    YOT_SETTINGS_PAGE_VALUE = 180,  // 256: a user-defined page
    YOT_SETTINGS_PAGE_FLAG = 184,
    YOT_SETTINGS_PAGE_SECOND = 204, // the paper size: second value, then first value
    YOT_SETTINGS_PAGE_FIRST = 208,
    YOT_SETTINGS_MEDIA_VALUE = 420,
    YOT_SETTINGS_MEDIA_FLAG = 424,
    YOT_SETTINGS_QUALITY_VALUE = 480,
    YOT_SETTINGS_QUALITY_FLAG = 484,
    YOT_SETTINGS_COLORMGMT_VALUE = 960,
    YOT_SETTINGS_COLORMGMT_FLAG = 964,
};
constexpr int32_t kYotUserDefinedPage = 256;

// YOT_RANGEINFW (18000 bytes): the allowed values; the quality entry.
constexpr uint32_t kYotRangeSize = 18000;
enum : uint32_t {
    YOT_RANGE_QUALITY_COUNT = 14548,
    YOT_RANGE_QUALITY_FIRST = 15936,
    YOT_RANGE_QUALITY_SECOND = 15940,
};

// ---- Functions ---------------------------------------------------------------------------

typedef int32_t(YOT_API* PFN_YOT_CreateInstance)(YotHandle* handle, uint32_t version);
typedef void(YOT_API* PFN_YOT_DisposeInstance)(YotHandle* handle);
typedef int32_t(YOT_API* PFN_YOT_PrinterSpecifiesW)(YotHandle* handle, YOT_PRINTERTYPEW* info, const wchar_t* printer);
typedef int32_t(YOT_API* PFN_YOT_SetDevModeW)(YotHandle* handle, const void* devmode);
typedef int32_t(YOT_API* PFN_YOT_GetDevModeW)(YotHandle* handle, void* buffer, uint32_t* size);
typedef int32_t(YOT_API* PFN_YOT_SetDataW)(YotHandle* handle, wchar_t* alert, const void* settings);
typedef int32_t(YOT_API* PFN_YOT_GetRangeW)(YotHandle* handle, void* range);

// What the status module binds of the same module: the preset instance (version 100), whose
// printer binding fills a 272-byte printer-information record, and the display text of a
// value (kind 3: the driver media id's name, 260 characters).
constexpr uint32_t kYotPresetVersion = 100;
constexpr uint32_t kYotPrinterInfoSize = 272;
constexpr uint32_t kYotStringChars = 260;
constexpr int32_t kYotStringMedia = 3;
typedef int32_t(YOT_API* PFN_YOTPreset_CreateInstance)(YotHandle* handle, uint32_t version);
typedef int32_t(YOT_API* PFN_YOTPreset_PrinterSpecifiesW)(YotHandle* handle, void* record, const wchar_t* printer);
typedef int32_t(YOT_API* PFN_YOT_GetStringW)(YotHandle* handle, wchar_t* text, int32_t kind, int32_t value);

// The driver-settings functions of the module (the status module binds all twelve and calls
// only QYDM_Close and QYDM_DeleteDC; the rest are the module's own business). Results: 0 success.
typedef void* QydmHandle;
typedef int32_t(YOT_API* PFN_QYDM_OpenW)(const wchar_t* printer, QydmHandle* handle);
typedef int32_t(YOT_API* PFN_QYDM_GetDriverInfo)(QydmHandle handle, void* buffer, uint32_t* size);
typedef int32_t(YOT_API* PFN_QYDM_GetCommandLevel)(QydmHandle handle, uint32_t* level);
typedef int32_t(YOT_API* PFN_QYDM_GetRange)(QydmHandle handle, uint32_t item, void* buffer, uint32_t* size);
typedef int32_t(YOT_API* PFN_QYDM_GetData)(QydmHandle handle, uint32_t item, void* buffer, uint32_t* size);
typedef int32_t(YOT_API* PFN_QYDM_SetData)(QydmHandle handle, uint32_t item, const void* data, uint32_t size);
typedef void*(YOT_API* PFN_QYDM_CreateDC)(QydmHandle handle);
typedef void*(YOT_API* PFN_QYDM_ResetDC)(QydmHandle handle, void* dc);
typedef int32_t(YOT_API* PFN_QYDM_DeleteDC)(QydmHandle handle, void* dc);
typedef int32_t(YOT_API* PFN_QYDM_GetDevMode)(QydmHandle handle, void* buffer, uint32_t* size);
typedef int32_t(YOT_API* PFN_QYDM_UpdateDevMode)(QydmHandle handle, const void* devmode);
typedef int32_t(YOT_API* PFN_QYDM_Close)(QydmHandle handle);

}  // extern "C"
