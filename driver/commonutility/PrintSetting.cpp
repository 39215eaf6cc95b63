// The print-setting check against the loaded paper, the cut length of a media, id conversions
// and the maintenance tool's path.
#include "driver/commonutility/MachineControlBinding.h"
#include "driver/commonutility/Oakridge.h"
#include "driver/commonutility/PrintModeFile.h"
#include "driver/commonutility/printmode/PrintModeSettings.h"
#include "common/ZULErrors.h"
#include "common/ZULLog.h"
#include "common/ZULModulePath.h"
#include "common/ZULPrintMode.h"
#include "common/ZULStationUtil.h"
#include "station/machinecontrol/PrinterStatusRecord.h"

#include <cstring>
#include <vector>

using namespace kv::oakridge;

extern "C" int CheckPrintSetting(const wchar_t* in_strPrinterName, int in_nDriverMediaType, int in_nDriverPaperWidth,
                                 uint8_t* out_bMatchMediaType, uint8_t* out_bMatchPaperWidth) {
    int nResult = ZULERROR_PARAMETER;
    std::vector<uint8_t> record;
    int32_t nPrinterWidth = 0, nPrinterMedia = 0;
    int nConvertedMedia = -1;
    ZUL_CHECK_BAIL(in_strPrinterName != nullptr && out_bMatchMediaType != nullptr && out_bMatchPaperWidth != nullptr);
    *out_bMatchMediaType = 0;
    *out_bMatchPaperWidth = 0;
    {
        MachineControlBinding machine;  // unloaded at the end of this block, on every path
        nResult = machine.Bind(in_strPrinterName);
        ZUL_CHECK_BAIL_VALUE(nResult == ZULERROR_NO_ERROR, nResult);
        nResult = machine.ReadStatus(record);
        ZUL_CHECK_BAIL_VALUE(nResult == ZULERROR_NO_ERROR, nResult);
    }
    std::memcpy(&nPrinterWidth, record.data() + offsetof(QRMPrinterStatusRecord, paperWidth), 4);
    std::memcpy(&nPrinterMedia, record.data() + offsetof(QRMPrinterStatusRecord, paperKind), 4);
    nResult = ZULUtilConvertID(ZULConvertTypeMedia, ZULIdUnitFW, nPrinterMedia, ZULIdUnitPrinterDriver, &nConvertedMedia);
    ZUL_CHECK_BAIL_VALUE(nResult == ZULERROR_NO_ERROR, nResult);
    if (nPrinterWidth == 0) {
        // No paper reported: every setting matches.
        *out_bMatchMediaType = 1;
        *out_bMatchPaperWidth = 1;
    } else {
        *out_bMatchPaperWidth = ZULUtilIsSamePaperWidth(nPrinterWidth, in_nDriverPaperWidth) ? 1 : 0;
        *out_bMatchMediaType = nConvertedMedia == in_nDriverMediaType ? 1 : 0;
    }
    ZUL_LOG(3,
            "in_nDriverMediaType=%d | in_nDriverPaperWidth=%d | PrinterMediaID=%d(=%d) | PrinterPaperWidth(360dpi)=%d | "
            "out_bMatchMediaType=%d | out_bMatchPaperWidth=%d",
            in_nDriverMediaType, in_nDriverPaperWidth, nPrinterMedia, nConvertedMedia, nPrinterWidth, *out_bMatchMediaType,
            *out_bMatchPaperWidth);
    nResult = ZULERROR_NO_ERROR;
ZUL_EXIT:
    return nResult;
}

extern "C" int GetCrossPageCutLength(int in_nDriverMediaType, int in_nDefaultCutLength, int* out_nCutLength,
                                     int* out_nPrintAreaMaxTop, int* out_nPrintAreaMaxBottom) {
    int nResult = ZULERROR_PARAMETER;
    int nMediaSys = -1;
    PrintModeFile file;
    CutLength cut;
    ZUL_CHECK_BAIL(out_nCutLength != nullptr && out_nPrintAreaMaxTop != nullptr && out_nPrintAreaMaxBottom != nullptr);
    nResult = file.Resolve();
    ZUL_CHECK_BAIL_VALUE(nResult == ZULERROR_NO_ERROR, nResult);
    *out_nPrintAreaMaxTop = in_nDefaultCutLength / 2;
    *out_nPrintAreaMaxBottom = in_nDefaultCutLength / 2;
    if (!file.Exists()) {
        *out_nCutLength = in_nDefaultCutLength;
        ZUL_LOG_W(3, L"No print-mode file [%s]", file.Path().c_str());
        return ZULERROR_FILE_NOT_EXISTS;
    }
    nResult = ZULUtilConvertID(ZULConvertTypeMedia, ZULIdUnitPrinterDriver, in_nDriverMediaType, ZULIdUnitSystem, &nMediaSys);
    ZUL_CHECK_BAIL_VALUE(nResult == ZULERROR_NO_ERROR, nResult);
    nResult = file.Load();
    ZUL_CHECK_BAIL_VALUE(nResult == ZULERROR_NO_ERROR, nResult);
    nResult = ReadCutLength(*file.Document(), nMediaSys, cut);
    ZUL_CHECK_BAIL_VALUE(nResult == ZULERROR_NO_ERROR, nResult);
    *out_nCutLength = cut.cutLength;
    *out_nPrintAreaMaxTop = cut.printAreaMaxTop;
    *out_nPrintAreaMaxBottom = cut.printAreaMaxBottom;
    ZUL_LOG(3, "media=%d(%d) cut=%d top=%d bottom=%d", in_nDriverMediaType, nMediaSys, cut.cutLength, cut.printAreaMaxTop,
            cut.printAreaMaxBottom);
ZUL_EXIT:
    return nResult;
}

extern "C" int GetDriverMediaID(int in_nPrinterMediaID, int* out_nDriverMediaID) {
    if (out_nDriverMediaID == nullptr) return ZULERROR_PARAMETER;
    const int nResult = ZULUtilConvertID(ZULConvertTypeMedia, ZULIdUnitFW, in_nPrinterMediaID, ZULIdUnitPrinterDriver, out_nDriverMediaID);
    if (nResult != ZULERROR_NO_ERROR) ZULLogCheckBailValue(__FILE__, __LINE__, "ZULUtilConvertID", nResult);
    return nResult;
}

extern "C" int ConvertID(int in_nKind, int in_nSourceUnit, int in_nID, int in_nDestinationUnit, int* out_nID) {
    if (out_nID == nullptr) return ZULERROR_PARAMETER;
    return ZULUtilConvertID(in_nKind, in_nSourceUnit, in_nID, in_nDestinationUnit, out_nID);
}

extern "C" int GetMaintenanceToolPath(wchar_t* out_strPath) {
    if (out_strPath == nullptr) return ZULERROR_PARAMETER;
    const int nResult = ZULUtilGetModulePath(ZULModuleID_MaintenanceTool, ZULArch_x64, ZULModuleKind_Module, ZULPath_Full, out_strPath);
    if (nResult != ZULERROR_NO_ERROR) ZULLogCheckBailValue(__FILE__, __LINE__, "ZULUtilGetModulePath(ZULModuleID_MaintenanceTool)", nResult);
    return nResult;
}
