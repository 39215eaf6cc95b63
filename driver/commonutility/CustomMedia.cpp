// The operator's custom media for the driver: the list, names in the user's language, colour
// profiles and the paths of the driver's own caches.
#include "driver/commonutility/CustomMedia.h"
#include "platform/files.h"

#include "driver/commonutility/Oakridge.h"
#include "common/ZULCustomMediaParser.h"
#include "common/ZULErrors.h"
#include "common/ZULLog.h"
#include "common/ZULModulePath.h"
#include "common/ZULPrintMode.h"

#include <windows.h>

#include <cwchar>
#include <new>

namespace kv::oakridge {

// Leaves mapped untouched when no row matches, so the caller must test the result before using it.
bool GetDriverMappingLCID(int languageId, int& mapped) {
    static const struct {
        int from, to;
    } kTable[] = {{3076, 1028}, {5124, 1028}, {4100, 2052}};
    for (const auto& row : kTable) {
        // Only the low 16 bits count, so sort bits above them do not matter: 0x00010C04 is
        // compared as 3076 and maps to 1028.
        if ((languageId & 0xFFFF) == row.from) {
            mapped = row.to;
            ZUL_LOG(3, "Mapping LCID = %d", mapped);
            return true;
        }
    }
    return false;
}

// Each step is tried only when the one before finds nothing, and out keeps its old value on false.
// With names for 1033 and 2057, the id 3081 has no exact entry and no mapping; its low 10 bits are
// 9, as are those of 1033, so the name for 1033 is taken.
bool FindMediaName(const std::map<int32_t, std::wstring>& names, int languageId, std::wstring& out) {
    auto exact = names.find(languageId);
    if (exact != names.end()) {
        out = exact->second;
        return true;
    }
    ZUL_LOG(3, "Find start with Driver mapping table");
    int mapped = 0;
    // A mapped language without a name is no failure but falls through to the primary-language
    // search. For 4100 with no name under 2052 but one under 1028, the mapping finds nothing, then
    // both ids share primary language 4 and the 1028 name is returned.
    if (GetDriverMappingLCID(languageId, mapped)) {
        auto byMap = names.find(mapped);
        if (byMap != names.end()) {
            out = byMap->second;
            return true;
        }
    }
    const int primary = languageId & 0x3FF;
    ZUL_LOG(3, "Find start with PRIMARYLANGID(%d)", primary);
    for (const auto& entry : names) {  // ascending language id
        if ((entry.first & 0x3FF) == primary) {
            out = entry.second;
            ZUL_LOG(3, "Find end with PRIMARYLANGID");
            return true;
        }
    }
    return false;
}

// A path that cannot be resolved counts as no file, and so does a directory of that name.
bool CustomMediaFileExists() {
    wchar_t path[kZULPathBufferSize] = {};
    if (ZULUtilGetModulePathForSDK(ZULDataID_CustomMediaDefFile, ZULArch_x64, path) != ZULERROR_NO_ERROR) return false;
    const DWORD attributes = kv::platform::CurrentFiles().GetFileAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace kv::oakridge

using namespace kv::oakridge;

// The caller owns the parser and must give it back through CloseCustomMediaHandle. Null means the
// memory for it could not be had.
extern "C" ZULCustomMediaHandle GetCustomMediaHandle() {
    return new (std::nothrow) CZULCustomMediaParser();
}

// The handle is a void pointer, so it must be cast back to the very type that GetCustomMediaHandle
// created. Null is allowed and does nothing.
extern "C" void CloseCustomMediaHandle(ZULCustomMediaHandle in_hHandle) {
    delete static_cast<CZULCustomMediaParser*>(in_hHandle);
}

// Can be called with a null out_pSummaries to learn the count first, then with an array. No
// capacity is passed in, so the array must hold as many entries as the parser reports. An absent
// definition file is a success with a count of 0.
extern "C" int GetCustomMediaSummaryInfo(ZULCustomMediaHandle in_hHandle, void* out_pSummaries, uint32_t* out_nCount,
                                         uint8_t* out_bExistFile) {
    int nResult = ZULERROR_PARAMETER;
    auto* parser = static_cast<CZULCustomMediaParser*>(in_hHandle);
    // Declared before the first check because a failing check jumps to ZUL_EXIT, and C++ forbids a
    // jump past an initialisation.
    uint32_t count = 0;
    ZUL_CHECK_BAIL(parser != nullptr && out_nCount != nullptr && out_bExistFile != nullptr);
    *out_bExistFile = CustomMediaFileExists() ? 1 : 0;
    *out_nCount = 0;
    nResult = ZULERROR_NO_ERROR;
    if (!*out_bExistFile) goto ZUL_EXIT;
    ZUL_LOG(3, "Exist custom media file.");
    count = parser->GetMediaCount();
    *out_nCount = count;
    if (out_pSummaries != nullptr) {
        auto* summaries = static_cast<stCustomMediaSummary*>(out_pSummaries);
        for (uint32_t i = 0; i < count; ++i) {
            // The first unreadable entry ends the loop with its code. The count is already set to
            // the full number by then, so on an error only the entries before the failing one are
            // filled.
            nResult = parser->GetMediaSummary(i, summaries[i]);
            if (nResult != ZULERROR_NO_ERROR) {
                ZUL_LOG(0, "Custom media read error.");
                goto ZUL_EXIT;
            }
        }
    }
ZUL_EXIT:
    return nResult;
}

// An empty name together with 0 has two meanings: no definition file, which out_bExistFile tells,
// or a medium that carries no name of its own. On failures after the pointer check the name is
// empty too.
extern "C" int GetCustomMediaMediaNameInfo(ZULCustomMediaHandle in_hHandle, int in_nDriverMediaID, const wchar_t* in_strLCID,
                                           wchar_t* out_strName, uint8_t* out_bExistFile) {
    int nResult = ZULERROR_PARAMETER;
    auto* parser = static_cast<CZULCustomMediaParser*>(in_hHandle);
    int nFirmwareId = -1, nLanguage = 0;
    CustomMediaDefinition all;
    std::wstring name;
    ZUL_CHECK_BAIL(parser != nullptr && out_strName != nullptr && out_bExistFile != nullptr);
    out_strName[0] = L'\0';
    *out_bExistFile = CustomMediaFileExists() ? 1 : 0;
    nResult = ZULERROR_NO_ERROR;
    if (!*out_bExistFile) goto ZUL_EXIT;
    ZUL_LOG(3, "Exist custom media file.");
    // The definitions are keyed by firmware id, so the driver's id must be converted before the
    // look-up.
    nResult = ZULUtilConvertID(ZULConvertTypeMedia, ZULIdUnitPrinterDriver, in_nDriverMediaID, ZULIdUnitFW, &nFirmwareId);
    if (nResult != ZULERROR_NO_ERROR) {
        ZUL_LOG(0, "Media id convert error.");
        goto ZUL_EXIT;
    }
    nResult = parser->GetAllMediaDefinitions(all);
    ZUL_CHECK_BAIL_VALUE(nResult == ZULERROR_NO_ERROR, nResult);
    {
        // The braces around this part keep the iterator's initialisation out of reach of the
        // earlier jumps to ZUL_EXIT. Inside it nResult is set before each check to the code that a
        // failing check returns.
        auto medium = all.mapMedia.find(nFirmwareId);
        nResult = ZULERROR_PARAMETER;
        ZUL_CHECK_BAIL_VALUE(medium != all.mapMedia.end(), nFirmwareId);
        // A definition with both lowest flag bits set has no name of its own.
        nResult = ZULERROR_NO_ERROR;
        if ((medium->second.unFlags & 0x3u) == 0x3u) goto ZUL_EXIT;
        // The language comes as decimal text such as "1033". A null pointer or text that is no
        // number gives 0, for which FindMediaName normally finds nothing, and the call ends with
        // ZULERROR_PARAMETER.
        nLanguage = in_strLCID != nullptr ? static_cast<int>(wcstol(in_strLCID, nullptr, 10)) : 0;
        ZUL_LOG(3, "LCID=%d", nLanguage);
        nResult = ZULERROR_PARAMETER;
        ZUL_CHECK_BAIL_VALUE(FindMediaName(medium->second.mapMediaName, nLanguage, name), nLanguage);
    }
    // Copies at most 255 characters and the terminator; a longer name is cut without an error.
    lstrcpynW(out_strName, name.c_str(), 256);
    nResult = ZULERROR_NO_ERROR;
ZUL_EXIT:
    return nResult;
}

// Needs no handle, as it uses a parser of its own for the call. The two ids go to different units:
// the media id to firmware, the quality id to system. The output buffer is written only on
// success.
extern "C" int GetCustomMediaICCProfileInfo(int in_nDriverMediaID, int in_nDriverQuality, wchar_t* out_strProfile) {
    int nResult = ZULERROR_PARAMETER;
    int nFirmwareId = -1, nQualitySys = -1;
    std::wstring profile;
    CZULCustomMediaParser parser;
    ZUL_CHECK_BAIL(out_strProfile != nullptr);
    nResult = ZULUtilConvertID(ZULConvertTypeMedia, ZULIdUnitPrinterDriver, in_nDriverMediaID, ZULIdUnitFW, &nFirmwareId);
    ZUL_CHECK_BAIL_VALUE(nResult == ZULERROR_NO_ERROR, nResult);
    nResult = ZULUtilConvertID(ZULConvertTypeQuality, ZULIdUnitPrinterDriver, in_nDriverQuality, ZULIdUnitSystem, &nQualitySys);
    ZUL_CHECK_BAIL_VALUE(nResult == ZULERROR_NO_ERROR, nResult);
    nResult = parser.GetICCProfileName(nFirmwareId, nQualitySys, profile);
    ZUL_CHECK_BAIL_VALUE(nResult == ZULERROR_NO_ERROR, nResult);
    lstrcpynW(out_strProfile, profile.c_str(), 256);
ZUL_EXIT:
    return nResult;
}

// The two paths are resolved one after the other, so when the second fails the first buffer may
// already be filled. Use them only when the result is 0.
extern "C" int GetCustomMediaFileCachePath(wchar_t* out_strBinPath, wchar_t* out_strStrPath) {
    int nResult = ZULERROR_PARAMETER;
    ZUL_CHECK_BAIL(out_strBinPath != nullptr && out_strStrPath != nullptr);
    nResult = ZULUtilGetModulePath(ZULDataID_DrvCustomMediaCacheBin, ZULArch_x64, ZULModuleKind_Data, ZULPath_Full, out_strBinPath);
    ZUL_CHECK_BAIL_VALUE(nResult == ZULERROR_NO_ERROR, nResult);
    nResult = ZULUtilGetModulePath(ZULDataID_DrvCustomMediaCacheStr, ZULArch_x64, ZULModuleKind_Data, ZULPath_Full, out_strStrPath);
    ZUL_CHECK_BAIL_VALUE(nResult == ZULERROR_NO_ERROR, nResult);
ZUL_EXIT:
    return nResult;
}
