#include "driver/ui/system/PrintLogInfo.h"

#include <algorithm>

namespace kv::driversystem {
namespace {

constexpr std::uint32_t kRollTrimCaps = 0x400000 | 0x40000;

// The colour setting whose sub-block the job uses: 2, 1 (colour) or 0.
int ColourSetting(driverui::CData& d) {
    if (d.HasCapability3(0x8000) && d.GetColorMode() == 2) return 2;
    return d.GetColor() == 2 ? 1 : 0;
}

std::uint16_t RecordOf(driverui::CData& d, std::uint16_t entry, int setting) {
    return setting == 2 ? d.GetMediaIndexForColor2(entry) : setting == 1 ? d.GetMediaIndexForColor1(entry)
                                                                         : d.GetMediaIndexForColor0(entry);
}

bool ModeValue(driverui::CData& d, std::uint16_t record, int setting, std::uint32_t* value) {
    return setting == 2 ? d.GetQualitySub00_M2(record, value) != 0
           : setting == 1 ? d.GetQualitySub00_M1(record, value) != 0
                          : d.GetQualitySub00_M0(record, value) != 0;
}

int QualityKind(driverui::CData& d, std::uint16_t record, int setting) {
    std::uint32_t id = 0;
    const bool ok = setting == 2 ? d.GetMediaModeWord3C_2(record, &id) != 0
                    : setting == 1 ? d.GetMediaModeWord3C_0(record, &id) != 0
                                   : d.GetMediaModeWord3C_1(record, &id) != 0;
    return ok && id >= 1 && id <= 5 ? static_cast<int>(id) : 0;
}

// The finest-detail option of a record: fixed on (1) or off by the sub-block's state, else its
// mode value.
bool OptionValue(driverui::CData& d, std::uint16_t record, int setting) {
    std::uint32_t fixed = 0;
    if (!d.GetFinestDetailState(record, setting, &fixed)) fixed = 0;
    return fixed == 0 ? d.GetMediaRecordModeValue(record) != 0 : fixed == 1;
}

}  // namespace

bool CPrintLogInfo::Fill(driverui::CData& d, std::uint8_t out[kPrintLogInfoBytes]) {
    std::fill(out, out + kPrintLogInfoBytes, std::uint8_t{0});
    std::uint32_t entries = 0;
    if (!d.GetMediaCount(&entries) || entries == 0) return false;
    const std::uint16_t entry = d.GetCurrentMediaIndex();
    if (entry >= entries) return false;
    const int setting = ColourSetting(d);
    const std::uint16_t record = RecordOf(d, entry, setting);
    std::uint32_t recordValue = 0;
    const bool hasValue = ModeValue(d, record, setting, &recordValue);
    const bool quality0 = d.GetQualityMode() == 0;

    out[0] = static_cast<std::uint8_t>(QualityKind(d, record, setting));
    std::uint32_t caps = 0;
    if (d.GetSourceCaps(d.GetCurrentSourceIndex(), &caps) && (caps & kRollTrimCaps)) {
        const int trim = d.GetTrimMode();
        out[1] = static_cast<std::uint8_t>(trim == 0 ? 3 : trim == 1 ? 2 : trim == 2 ? 1 : 0);
    }
    const bool image = d.TestBits(driverui::CDevMode::Bits::ModeFlags370, 0x1) != 0;
    out[2] = image ? 1 : 0;
    const bool imageDefault = hasValue && (recordValue == 1 || recordValue == 3);
    out[3] = d.GetQualityMode() == 1 ? 0 : (image != imageDefault ? 1 : 0);
    const bool option = OptionValue(d, record, setting);
    out[4] = option ? 1 : 0;
    // The media's default: its first media-quality entry.
    const std::uint32_t media = d.GetMediaRecordMediaId(entry);
    std::uint16_t first = entry;
    for (std::uint16_t i = 0; i < entries; ++i)
        if (d.GetMediaRecordMediaId(i) == media) {
            first = i;
            break;
        }
    out[5] = option != OptionValue(d, RecordOf(d, first, setting), setting) ? 1 : 0;
    const bool print = (d.GetBitsWord(driverui::CDevMode::Bits::QualityFlags) & 0x4) != 0;
    out[6] = print ? 1 : 0;
    const bool printDefault = hasValue && (recordValue == 0 || recordValue == 1);
    out[7] = quality0 ? (print != printDefault ? 1 : 0) : 0;
    out[8] = d.GetItem127Setting() == 1 ? 1 : 0;
    return true;
}

}  // namespace kv::driversystem
