// Where the suite's modules and data files lie: the module list "ZULModules.xml" in the suite's
// program folder (<program files (x86)>\Quintara\KV470), read by id, and a few fixed paths.
#pragma once

#include <string>

// Module ids (section "module") and data ids (section "data") of the module list.
enum : int {
    ZULModuleID_PrintModeFile = 1,
    ZULModuleID_QRM_SDK = 2,
    ZULModuleID_MachineControl = 3,
    ZULModuleID_PrinterReplace = 4,
    ZULModuleID_MaintenanceTool = 5,
    ZULModuleID_GrayAdjust = 6,
    ZULModuleID_GrayAdjustRes = 7,
    ZULModuleID_Logger = 8,
    ZULModuleID_ArchiveExtractor = 9,
    ZULModuleID_DeleteLog = 10,
    ZULModuleID_AdminAccess = 11,
    ZULModuleID_AutoPrinterRegister = 12,
    ZULModuleID_DriverTool = 13,

    ZULDataID_GrayAdjustFile = 1000,
    ZULDataID_PrintCorrectCompressFile = 1001,
    ZULDataID_PrintCorrectFile = 1002,
    ZULDataID_CalibrationFile = 1003,
    ZULDataID_PrinterIdInfo = 1004,
    ZULDataID_WorkingRecord = 1005,
    ZULDataID_Log = 1006,
    ZULDataID_UcfExport = 1007,
    ZULDataID_SystemTempDir = 1008,
    ZULDataID_FirmwareFile = 1009,
    ZULDataID_NozzleCheckFile = 1010,
    ZULDataID_GapAdjustFile = 1011,
    ZULDataID_PfAdjustFile = 1012,
    ZULDataID_DrvCustomMediaCacheBin = 1013,
    ZULDataID_DrvCustomMediaCacheStr = 1014,
    ZULDataID_CustomMediaDefFile = 1015,
    ZULDataID_AutoPrinterRegisterCfg = 1016,
    ZULDataID_AutoPrinterRegisterDat = 1017,
    ZULDataID_LoggerData = 1018,
    ZULDataID_SystemProgramData = 1019,
    ZULDataID_DriverJobOutputDir = 1020,
    ZULDataID_DriverJobTempDir = 1021,
    ZULDataID_DriverJobTempDirForExDriver = 1022,
    ZULDataID_PrintManagerCfg = 1023,
};

// Which entry of the module list: kind 1 the "module" section, any other the "data" section;
// architecture 2 the entry's "x86" child, any other its "x64" child (used when the entry has
// no path of its own).
enum : int {
    ZULModuleKind_Module = 1,
    ZULModuleKind_Data = 2,
    ZULArch_x64 = 1,
    ZULArch_x86 = 2,
    ZULPath_NameOnly = 0,
    ZULPath_Full = 1,
};

// Printer-identity keys of the module list's "definition" element.
enum : int {
    ZULDefinition_DriverName = 1,
    ZULDefinition_VendorId = 2,
    ZULDefinition_ProductId = 3,
    ZULDefinition_NozzleCheckUuid = 4,
    ZULDefinition_GapAdjustUuid = 5,
    ZULDefinition_StmOffUuid = 6,
    ZULDefinition_PfAdjustUuid = 7,
    ZULDefinition_DriverNameEx = 8,
};

constexpr int kZULPathBufferSize = 1024;
constexpr int kZULDefinitionBufferSize = 256;

// The element name of a module or data id, or null when the id is in no table.
const wchar_t* ZULModuleKey(int id);
// The element name of a printer-identity key, or null.
const wchar_t* ZULDefinitionKey(int keyId);
// The module list's full path.
int ZULGetModuleListPath(std::wstring& out);

// Writes the path of a module or data entry into out (1024 wide characters): with fullPath
// non-zero the entry's folder levels, each followed by a backslash, then its name (a folder
// entry thus ends in a backslash); with ZULPath_NameOnly the entry's name alone.
// 0; -1004 an id in no table; -1999 a missing file, section, entry, path, macro or system folder,
// or a path longer than the buffer; -1 a null node inside the XML layer; -1003 anything else.
// The buffer is untouched on an early failure, cleared on a later one.
int ZULUtilGetModulePath(int id, int architecture, int kind, int fullPath, wchar_t* out);

// Copies the text of a printer-identity value into out (256 wide characters). Codes as above.
int ZULUtilGetDefinitionValue(int keyId, wchar_t* out);

// Fixed paths that need no module list (out: 1024 wide characters):
//   2 (kind 1)     <program files (x86)>\Quintara\KV470\x64\Ashgrove.dll
//   1004 (kind 2)  <common app data>\Quintara\KV470\maintenance\ZUL_PrinterIdInfo.dat
//   1015 (kind 2)  <common app data>\Quintara\KV470\maintenance\PaperDefinition.xml
//   1019 (kind 2)  <common app data>\Quintara\KV470\ (a folder)
//   1020 (kind 2)  <common app data>\Quintara\KV470\DriverJob\ (a folder)
//   1023 (kind 2)  <common app data>\Quintara\KV470\maintenance\Garroway.cfg
// 0; -1999 a listed id with another kind, or a folder that cannot be had; -1004 any other id
// (logged "Param (%d)").
int ZULUtilGetModulePathForSDK(int id, int ignored1, int kind, int ignored2, wchar_t* out);
// The short form of the station programs: the kind follows from the id (module 2, else data);
// the architecture is read for id 2 only (2: the suite's x86 folder, else its x64 folder).
int ZULUtilGetModulePathForSDK(int id, int architecture, wchar_t* out);
