// Fuzz target: a status reply (binary or ASCII) through the conversion, the status number and
// the row, button and picture choice of the KV470, and the loaded paper's texts of the binary
// reply (its name, width and remaining length).
#include "driver/statusmonitor/acquisition/PrinterStatus.h"
#include "driver/statusmonitor/acquisition/StatusInfo.h"
#include "driver/statusmonitor/acquisition/kit/kv470_tables.h"
#include "driver/statusmonitor/interface/StmContext.h"

#include <cstddef>
#include <cstdint>

namespace {

// The paper area's texts as the UI resource module gives them.
class PaperTexts final : public CStmTexts {
public:
    CStmString LoadText(uint32_t id) const override {
        switch (id) {
        case 1930: return CStmString(L"No paper loaded");
        case 1931: return CStmString(L"Media %d");
        case 1932: case 1934: return CStmString(L"---");
        case 1933: return CStmString(L"%.1f in");
        case 1935: return CStmString(L"%d m");
        case 1936: return CStmString(L"%d ft");
        case 1938: return CStmString(L"%d mm");
        default: return CStmString();
        }
    }
    bool IsRtlReading() const override { return false; }
    CStmString MeasurementSystem() const override { return CStmString(L"0"); }
    int32_t UserNation() const override { return -1; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const CPrinterDependTables tables = kv470::Tables();
    static const PaperTexts texts;
    if (size > 0x10000) return 0;
    const CStatusInfo info(tables, 6);
    const int32_t n = static_cast<int32_t>(size);
    for (uint32_t channel : {kChannelLocalStatus, kChannelStatus}) {
        StatusSelection s;
        info.SelectStatus(channel, data, n, 0, channel == kChannelStatus ? 0x8000 : 0, 0, [] { return int64_t{0}; }, s);
    }
    CStatusReply a, b;
    if (info.ConvertBinaryStatus(a, data, n) == 1) {
        StmContext().texts = &texts;
        STM_STATUS_INFO row{};
        StatusClassInfo classInfo;
        classInfo.pStatusBuff = &a;
        classInfo.pStatusInfo = &row;
        const CPrinterStatus status(classInfo, tables);
        CStmString name, width, remain;
        status.GetMediaName(name);
        status.GetMediaWidth(width);
        status.GetPaperRemainText(remain);
        if (name.IsEmpty() || width.IsEmpty() || remain.IsEmpty()) __builtin_trap();  // a reply always names its paper
    }
    info.ConvertAsciiStatus(b, data, n);
    return 0;
}
