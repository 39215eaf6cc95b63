// Look-ups in the print-mode definition file (module id 1 of the module list): media and
// quality ids in each unit of the system, the custom-media id range and the maximum paper length.
//
// File layout read here (all values decimal integers in attribute text):
//   <definition>
//     <media><media_def sys_id= drv_id= htm_id= fw_id=/>...</media>
//     <quality><quality_def .../>...</quality>
//     <custom_media><range_min sys_id= drv_id= fw_id=/><range_max .../></custom_media>
//     <buzzer><buzzer_def fw_id= sys_id=/>...</buzzer>              (setting kind 3)
//     <power_save><power_save_def fw_id= sys_id=/>...</power_save>  (setting kind 4)
//   </definition>
//   <setting><paper_length default= width_error_range=><paper media_sys_id= width= length=/>...
//
// Results: 0; -1002 a required attribute empty; -1004 an unknown unit; -1999 the file not
// loadable, a section or element missing; the code of the module-path look-up; -1003 otherwise.
#pragma once

enum : int {
    ZULConvertTypeMedia = 1,
    ZULConvertTypeQuality = 2,
    ZULConvertTypeBuzzer = 3,
    ZULConvertTypePowerSave = 4,
};

enum : int {
    ZULIdUnitSystem = 1,
    ZULIdUnitPrinterDriver = 2,
    ZULIdUnitMabel = 3,  // the halftone module's ids (media and quality only)
    ZULIdUnitFW = 4,
};

// Converts an id of a media (kind 1) or quality (any other kind) between units; *out is -1 when
// no definition has it. A media id in the custom range converts by its offset in that range.
int ZULUtilConvertPrintModeID(int kind, int sourceUnit, int id, int destinationUnit, int* out);
// The same, under the name the station programs use.
int ZULUtilConvertID(int kind, int sourceUnit, int id, int destinationUnit, int* out);
// A printer setting value (kind 3 buzzer, 4 power save) in the firmware's terms as the SDK's
// value; *out is -1 when the file has no such value.
int ZULUtilConvertPrintModeID(int settingKind, int printerValue, int* out);

// The first and last custom-media id in a unit (1, 2 or 4); an absent bound is left untouched.
int ZULGetCustomMediaIdRange(int unit, int* first, int* last);
int ZULUtilGetCustomMediaIDRange(int unit, int* first, int* last);

// The maximum paper length for a media (driver id) and a paper width.
int ZULGetPaperMaxLength(int ignored, int mediaDriverId, int width, int* out);
// The same for a media id in firmware units.
int ZULUtilGetMaxPaperLength(int mediaFirmwareId, int width, int* out);
