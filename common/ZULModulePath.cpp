/*
 * Turns a module, data or definition id into a path or text in a caller's buffer. A static table
 * maps the id to an element name; the XML module list is then opened afresh and the element is
 * looked up below its section. For a full path, a named folder element supplies numbered levels,
 * which are expanded in turn and joined before the entry's name. Nothing read from the list is
 * kept between calls. Failed checks raise, and the functions that fill a buffer from the list turn
 * the raise into a result code. The SDK functions build a fixed set of paths from system folders
 * and do not read the list.
 */
#include "common/ZULModulePath.h"

#include "common/ZULErrors.h"
#include "common/ZULFolders.h"
#include "common/ZULLog.h"
#include "common/ZULXMLAccess.h"

#include <cwchar>

namespace {

// One table row. A row with id -1 ends a table, so a new table needs one and -1 cannot serve as a
// real id.
struct IdKey {
    int id;
    const wchar_t* key;
};

// Looked up by the first matching id; the order is the list's own.
const IdKey kModuleIds[] = {
    {1, L"PrintModeFile"},
    {2, L"QRM_SDK"},
    {3, L"MachineControl"},
    {4, L"PrinterReplace"},
    {5, L"MaintenanceTool"},
    {6, L"GrayAdjust"},
    {7, L"GrayAdjustRes"},
    {8, L"Logger"},
    {9, L"ArchiveExtractor"},
    {10, L"DeleteLog"},
    {11, L"AdminAccess"},
    {12, L"AutoPrinterRegister"},
    {1000, L"GrayAdjustFile"},
    {1001, L"PrintCorrectCompressFile"},
    {1002, L"PrintCorrectFile"},
    {1003, L"CalibrationFile"},
    {1004, L"PrinterIdInfo"},
    {1005, L"WorkingRecord"},
    {1006, L"Log"},
    {1007, L"UcfExport"},
    {1008, L"SystemTempDir"},
    {1009, L"FirmwareFile"},
    {1010, L"NozzleCheckFile"},
    {1011, L"GapAdjustFile"},
    {1012, L"PfAdjustFile"},
    {1013, L"DrvCustomMediaCacheBin"},
    {1014, L"DrvCustomMediaCacheStr"},
    {1015, L"CustomMediaDefFile"},
    {1016, L"AutoPrinterRegisterCfg"},
    {1017, L"AutoPrinterRegisterDat"},
    {1018, L"LoggerData"},
    {1019, L"SystemProgramData"},
    {1020, L"DriverJobOutputDir"},
    {1021, L"DriverJobTempDir"},
    {1022, L"DriverJobTempDirForExDriver"},
    {13, L"DriverTool"},
    {1023, L"PrintManagerCfg"},
    {-1, L""},
};

const IdKey kDefinitionKeys[] = {
    {1, L"driver_name"},
    {2, L"vendor_id"},
    {3, L"product_id"},
    {4, L"nozzle_check_uuid"},
    {5, L"gap_adjust_uuid"},
    {6, L"stm_off_uuid"},
    {7, L"pf_adjust_uuid"},
    {8, L"driver_name_ex"},
    {-1, L""},
};

// Returns a position in the table, not an id: id 1000 in kModuleIds gives 12, because twelve rows
// stand before it. The result is -1 when the scan reaches the closing row.
int FindIndex(const IdKey* table, int id) {
    if (id == -1) return -1;
    for (int i = 0; table[i].id != -1; ++i)
        if (table[i].id == id) return i;
    return -1;
}

// Copies a result into a caller's buffer of the given size; false when it does not fit.
bool CopyOut(const std::wstring& text, wchar_t* out, size_t size) {
    // The size counts wide characters and includes the terminator: with 1024, a text of 1023
    // characters fits and one of 1024 is refused, leaving the buffer as it was.
    if (text.size() >= size) return false;
    std::wmemcpy(out, text.c_str(), text.size() + 1);
    return true;
}

// Failures leave by a raise, so callers need not test the result, but they must call this inside a
// try block.
int LoadModuleList(CXMLAccess& xml) {
    std::wstring wstrModuleNameDefFilePath;
    ZUL_CHECK_THROW(ZULGetModuleListPath(wstrModuleNameDefFilePath) == ZULERROR_NO_ERROR, ZULERROR_SYSTEM);
    ZUL_CHECK_THROW(xml.SetDocumentURL(wstrModuleNameDefFilePath.c_str()) != FALSE, ZULERROR_SYSTEM);
    return ZULERROR_NO_ERROR;
}

// The first element of the tag below the document element, or a -1999 raise with the check's
// condition text.
ZULComPtr<IXMLDOMNode> Section(CXMLAccess& xml, const wchar_t* tag) {
    ZULComPtr<IXMLDOMNode> pHeadNodeList = ZULFirstElementByTag(xml, tag);
    ZUL_CHECK_THROW(pHeadNodeList.get() != NULL, ZULERROR_SYSTEM);
    return pHeadNodeList;
}

// The value of one folder level: a level with a star names a macro.
std::wstring ExpandLevel(CXMLAccess& xml, const std::wstring& level) {
    // A level without a star is taken literally as a folder name.
    if (level.find(L'*') == std::wstring::npos) return level;
    std::wstring macro;
    // Stars are dropped wherever they stand and the rest is the macro name, so "*SysDrive*"
    // becomes "SysDrive". A level is therefore either wholly literal or wholly a macro; the two
    // cannot be mixed in one level.
    for (wchar_t c : level)
        if (c != L'*') macro += c;
    std::wstring value;
    if (macro == L"ProgramFiles(x86)") {
        ZUL_CHECK_THROW(ZULGetProgramFileX86Folder(value) == ZULERROR_NO_ERROR, ZULERROR_SYSTEM);
    } else if (macro == L"AllUserProfile") {
        ZUL_CHECK_THROW(ZULGetCommonAppDataFolder(value) == ZULERROR_NO_ERROR, ZULERROR_SYSTEM);
    } else if (macro == L"SysDrive") {
        ZUL_CHECK_THROW(ZULGetSystemDrive(value) == ZULERROR_NO_ERROR, ZULERROR_SYSTEM);
    } else {
        // A name that is not built in is an element of the list's own "definition" section. Its
        // text is used as it stands and is not expanded again, so a star inside it stays a star.
        ZULComPtr<IXMLDOMNode> pHeadNodeList = Section(xml, L"definition");
        ZULComPtr<IXMLDOMElement> pMacroElement(xml.FindChildElement(pHeadNodeList.get(), macro.c_str()));
        ZUL_CHECK_THROW(pMacroElement.get() != NULL, ZULERROR_SYSTEM);
        value = xml.GetNodeText(pMacroElement.get());
    }
    return value;
}

}  // namespace

// The pointer refers to static storage and must not be freed. Id -1 gives null, not the empty key
// of the closing row.
const wchar_t* ZULModuleKey(int id) {
    int i = FindIndex(kModuleIds, id);
    return i < 0 ? nullptr : kModuleIds[i].key;
}

const wchar_t* ZULDefinitionKey(int keyId) {
    int i = FindIndex(kDefinitionKeys, keyId);
    return i < 0 ? nullptr : kDefinitionKeys[i].key;
}

int ZULGetModuleListPath(std::wstring& out) {
    std::wstring folder;
    // On failure the folder function's own code is passed on and out is left unchanged.
    int result = ZULGetProgramFileX86Folder(folder);
    if (result != ZULERROR_NO_ERROR) return result;
    out = folder + L"\\" ZULFirmName L"\\" ZULModelName L"\\ZULModules.xml";
    return ZULERROR_NO_ERROR;
}

int ZULUtilGetModulePath(int id, int architecture, int kind, int fullPath, wchar_t* out) {
    ZUL_LOG_W(3, L"IN");
    int nResult = ZULERROR_NO_ERROR;
    try {
        ZUL_CHECK_THROW(out != NULL, ZULERROR_PARAMETER);
        // The id is checked before the list is opened, so an unknown id gives -1004 even when the
        // list is missing.
        int nModuleListIndex = FindIndex(kModuleIds, id);
        ZUL_CHECK_THROW(nModuleListIndex >= 0, ZULERROR_PARAMETER);
        CXMLAccess oModuleNameDefFile;
        LoadModuleList(oModuleNameDefFile);

        // The kind is not compared with the id. It just selects the section, so id 2 with kind 2
        // searches "data" for "QRM_SDK" and ends in -1999 if there is no such entry there.
        ZULComPtr<IXMLDOMNode> pHeadNodeList =
            Section(oModuleNameDefFile, kind == ZULModuleKind_Module ? L"module" : L"data");
        ZULComPtr<IXMLDOMElement> pElement(
            oModuleNameDefFile.FindChildElement(pHeadNodeList.get(), kModuleIds[nModuleListIndex].key));
        ZUL_CHECK_THROW(pElement.get() != NULL, ZULERROR_SYSTEM);

        std::wstring wstrName = oModuleNameDefFile.GetAttribute(pElement.get(), L"name");
        // From here on a failure leaves an empty string, because CopyOut writes nothing unless the
        // whole text fits.
        out[0] = L'\0';
        if (fullPath == ZULPath_NameOnly) {
            ZUL_CHECK_THROW(CopyOut(wstrName, out, kZULPathBufferSize), ZULERROR_SYSTEM);
            return ZULERROR_NO_ERROR;
        }
        // This attribute is not a folder: it holds the name of an element in the "path" section,
        // where the folder levels are listed.
        std::wstring wstrPath = oModuleNameDefFile.GetAttribute(pElement.get(), L"path");
        // The entry's own path wins; the architecture matters only when that is empty, and then
        // the matching child must name one.
        if (wstrPath.empty()) {
            ZULComPtr<IXMLDOMElement> pAppEnvElement(
                oModuleNameDefFile.FindChildElement(pElement.get(), architecture == ZULArch_x86 ? L"x86" : L"x64"));
            ZUL_CHECK_THROW(pAppEnvElement.get() != NULL, ZULERROR_SYSTEM);
            wstrPath = oModuleNameDefFile.GetAttribute(pAppEnvElement.get(), L"path");
            ZUL_CHECK_THROW(wstrPath.empty() == false, ZULERROR_SYSTEM);
        }

        pHeadNodeList = Section(oModuleNameDefFile, L"path");
        ZULComPtr<IXMLDOMElement> pPathElement(oModuleNameDefFile.FindChildElement(pHeadNodeList.get(), wstrPath.c_str()));
        ZUL_CHECK_THROW(pPathElement.get() != NULL, ZULERROR_SYSTEM);

        std::wstring result;
        // Reads directory01, directory02 and so on up to directory99 and stops at the first
        // missing or empty one, so levels after a gap are not read. Levels "*SysDrive*" and "Temp"
        // with name "a.dll" give "C:\Temp\a.dll" if the system drive is returned as "C:".
        for (int level = 1; level < 100; ++level) {
            wchar_t attribute[32];
            swprintf(attribute, 32, L"%ls%02d", L"directory", level);
            std::wstring text = oModuleNameDefFile.GetAttribute(pPathElement.get(), attribute);
            if (text.empty()) break;
            result += ExpandLevel(oModuleNameDefFile, text);
            result += L'\\';
        }
        // With an empty name the result keeps its closing backslash, which is how a folder entry
        // is expressed.
        result += wstrName;
        ZUL_CHECK_THROW(CopyOut(result, out, kZULPathBufferSize), ZULERROR_SYSTEM);
    }
    ZUL_CATCH_RESULT(nResult, ZULERROR_UNEXPECTED)
    return nResult;
}

// Shares the loading and lookup steps with ZULUtilGetModulePath, but does not clear the buffer
// first: out is written only when the value has been found and fits.
int ZULUtilGetDefinitionValue(int keyId, wchar_t* out) {
    int nResult = ZULERROR_NO_ERROR;
    try {
        ZUL_CHECK_THROW(out != NULL, ZULERROR_PARAMETER);
        int nStrListIndex = FindIndex(kDefinitionKeys, keyId);
        ZUL_CHECK_THROW(nStrListIndex >= 0, ZULERROR_PARAMETER);
        CXMLAccess oModuleNameDefFile;
        LoadModuleList(oModuleNameDefFile);
        ZULComPtr<IXMLDOMNode> pHeadNodeList = Section(oModuleNameDefFile, L"definition");
        ZULComPtr<IXMLDOMElement> pElement(
            oModuleNameDefFile.FindChildElement(pHeadNodeList.get(), kDefinitionKeys[nStrListIndex].key));
        ZUL_CHECK_THROW(pElement.get() != NULL, ZULERROR_SYSTEM);
        std::wstring value = oModuleNameDefFile.GetNodeText(pElement.get());
        ZUL_CHECK_THROW(CopyOut(value, out, kZULDefinitionBufferSize), ZULERROR_SYSTEM);
    }
    ZUL_CATCH_RESULT(nResult, ZULERROR_UNEXPECTED)
    return nResult;
}

int ZULUtilGetModulePathForSDK(int id, int, int kind, int, wchar_t* out) {
    if (out == nullptr) return ZULERROR_PARAMETER;
    std::wstring programFiles, appData;
    // Both folders are fetched before the id is looked at, so failing to get either one gives
    // -1999 even for an id that uses just the other, or for an unknown id.
    if (ZULGetProgramFileX86Folder(programFiles) != ZULERROR_NO_ERROR) return ZULERROR_SYSTEM;
    if (ZULGetCommonAppDataFolder(appData) != ZULERROR_NO_ERROR) return ZULERROR_SYSTEM;
    const wchar_t* suite = L"\\" ZULFirmName L"\\" ZULModelName L"\\";
    std::wstring path;
    int required = ZULModuleKind_Data;
    switch (id) {
    case ZULModuleID_QRM_SDK:
        required = ZULModuleKind_Module;
        path = programFiles + suite + L"x64\\Ashgrove.dll";
        break;
    case ZULDataID_PrinterIdInfo: path = appData + suite + L"maintenance\\ZUL_PrinterIdInfo.dat"; break;
    case ZULDataID_CustomMediaDefFile: path = appData + suite + L"maintenance\\PaperDefinition.xml"; break;
    case ZULDataID_SystemProgramData: path = appData + suite; break;
    case ZULDataID_DriverJobOutputDir: path = appData + suite + L"DriverJob\\"; break;
    case ZULDataID_PrintManagerCfg: path = appData + suite + L"maintenance\\Garroway.cfg"; break;
    default:
        ZUL_LOG_W(1, L"Param (%d)", id);
        return ZULERROR_PARAMETER;
    }
    // Tested after the switch, so an unknown id is reported as -1004 whatever its kind, and a
    // listed id with the wrong kind as -1999.
    if (kind != required) return ZULERROR_SYSTEM;
    if (!CopyOut(path, out, kZULPathBufferSize)) return ZULERROR_SYSTEM;
    return ZULERROR_NO_ERROR;
}

int ZULUtilGetModulePathForSDK(int id, int architecture, wchar_t* out) {
    // The x86 library is handled here because the longer overload ignores its architecture
    // argument. A null buffer falls through to that overload, which rejects it.
    if (id == ZULModuleID_QRM_SDK && architecture == ZULArch_x86 && out != nullptr) {
        std::wstring programFiles;
        if (ZULGetProgramFileX86Folder(programFiles) != ZULERROR_NO_ERROR) return ZULERROR_SYSTEM;
        std::wstring path = programFiles + L"\\" ZULFirmName L"\\" ZULModelName L"\\x86\\Ashgrove.dll";
        return CopyOut(path, out, kZULPathBufferSize) ? ZULERROR_NO_ERROR : ZULERROR_SYSTEM;
    }
    return ZULUtilGetModulePathForSDK(id, architecture, id == ZULModuleID_QRM_SDK ? ZULModuleKind_Module : ZULModuleKind_Data,
                                      0, out);
}
