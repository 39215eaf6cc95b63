#include "station/maintenance/PrintModeList.h"

#include "common/ZULCustomMediaParser.h"
#include "common/ZULLog.h"
#include "common/ZULPrintMode.h"
#include "station/stationutil/ZULPrintModeInfo.h"

namespace {
constexpr int kDefinitionsUnreadable = -1002;
}

bool GetPrintModeList(int32_t paperType, std::vector<int32_t>& list)
{
    int firmwareId = -1;
    const int converted = ZULUtilConvertID(ZULConvertTypeMedia, ZULIdUnitPrinterDriver, paperType, ZULIdUnitFW, &firmwareId);
    if (converted != 0 || firmwareId == -1) {
        ZUL_LOG(1, "ZULUtilConvertPrintModeID : %d : PaperType=%d", converted, static_cast<int>(paperType));
        return false;
    }
    int32_t mediaId = firmwareId;
    try {
        CZULCustomMediaParser parser;
        CustomMediaDefinition definitions;
        const int read = parser.GetAllMediaDefinitions(definitions);
        if (read == 0) {
            const auto found = definitions.mapMedia.find(firmwareId);
            if (found == definitions.mapMedia.end()) {
                ZUL_LOG(1, "GetCustomMediaDefinition : ZULERROR_PARAMETER : PaperType=%d", static_cast<int>(paperType));
                return false;
            }
            mediaId = found->second.nBaseMediaID;
        } else if (read != kDefinitionsUnreadable) {
            ZUL_LOG(1, "GetCustomMediaDefinition(1) : %d", read);
            return false;
        }
    } catch (...) {
        ZUL_LOG(1, "GetCustomMediaDefinition(2)");
        return false;
    }
    uint32_t count = 0;
    int code = ZULGetPrintModeInfo(mediaId, &count, nullptr);
    if (code != 0 || count == 0) {
        ZUL_LOG(1, "ZULGetPrintModeInfo : %d : PaperType=%d", code, static_cast<int>(paperType));
        return false;
    }
    std::vector<int32_t> ids(count, 0);
    code = ZULGetPrintModeInfo(mediaId, &count, ids.data());
    if (code != 0 || count == 0 || count > ids.size()) {
        ZUL_LOG(1, "ZULGetPrintModeInfo(2) : %d : PaperType=%d", code, static_cast<int>(paperType));
        return false;
    }
    list.insert(list.end(), ids.begin(), ids.begin() + count);
    return true;
}
