// Paper-source queries by bin id (roll kinds, the sheet-or-roll sources, the class family), the
// duplex kinds the current media, source and paper allow, and the duplex-kind availability tests
// of the property sheets.
#include <cstdint>

#include "driver/ui/engine/CData.h"

namespace kv::driverui {

namespace {
constexpr std::uint32_t kRollCaps = 0x400000 | 0x40000;
}  // namespace

// The source a bin id names for the class family: the current source for dmDefaultSource, else
// the first source with the id; -1 when no source has it.
int CData::SourceForId(int id) {
    if (id == GetDefaultSource()) {
        const int s = GetSourceIndex();
        if (s >= 0 && s < SourceCount()) return s;
    }
    return FindSourceById(id);
}

int CData::SourceForIdHasCaps(int id, std::uint32_t caps) {
    const int s = SourceForId(id);
    return s >= 0 && TestSourceCaps(static_cast<std::uint16_t>(s), caps) ? 1 : 0;
}

int CData::SourceForIdHasClass(int id, std::uint32_t cls) {
    const int s = SourceForId(id);
    return s >= 0 && TestSourceCaps2(static_cast<std::uint16_t>(s), cls) ? 1 : 0;
}

int CData::IsRollSourceId(int id) {
    const int s = FindSourceById(id);
    if (s < 0) return 0;
    const auto i = static_cast<std::uint16_t>(s);
    if (TestSourceCaps(i, 0x4000)) return 0;
    return TestSourceCaps(i, kRollCaps) ? 1 : 0;
}

int CData::IsSourceCap4000(int id) {
    const int s = FindSourceById(id);
    return s >= 0 && TestSourceCaps(static_cast<std::uint16_t>(s), 0x4000) ? 1 : 0;
}

int CData::IsRollSourceIdEx(int id) {
    const int s = FindSourceById(id);
    if (s < 0) return 0;
    const auto i = static_cast<std::uint16_t>(s);
    if (TestSourceCaps(i, 0x400000)) return 1;
    return TestModelCapsD(512) && TestSourceCaps(i, 0x40000) ? 1 : 0;
}

int CData::IsSheetSource4000(int id) {
    const int s = FindSourceById(id);
    if (s < 0) return 0;
    const auto i = static_cast<std::uint16_t>(s);
    return TestSourceCaps(i, 0x4000) && !TestSourceCaps(i, 0x40000) ? 1 : 0;
}

int CData::IsRollSource4000(int id) {
    const int s = FindSourceById(id);
    if (s < 0) return 0;
    const auto i = static_cast<std::uint16_t>(s);
    return TestSourceCaps(i, 0x4000) && TestSourceCaps(i, 0x40000) ? 1 : 0;
}

int CData::IsSource4000(int id) { return IsSheetSource4000(id) || IsRollSource4000(id) ? 1 : 0; }

int CData::IsSourceClass1(int id) {
    const int s = FindSourceById(id);
    return s >= 0 && TestSourceCaps2(static_cast<std::uint16_t>(s), 1) ? 1 : 0;
}

std::uint16_t CData::GetCurrentSourceIndex() {
    const int s = FindSourceById(GetDefaultSource());
    return static_cast<std::uint16_t>(s < 0 ? 0 : s);
}

int CData::HasManualFeed() {
    return TestModelCapsE(0x200000) || TestModelCapsD(128) || FindSourceById(4) >= 0 ? 1 : 0;
}

int CData::HasCompatibleRollSource(std::uint16_t index) {
    for (std::uint16_t i = 0; i < SourceCount(); ++i)
        if (AreSourcesCompatible(index, i) && IsRollSource(i)) return 1;
    return 0;
}

int CData::SourceHasClass16(int id) { return SourceForIdHasClass(id, 16); }
int CData::SourceHasClass4(int id) { return SourceForIdHasClass(id, 4); }
int CData::SourceHasClass2(int id) { return SourceForIdHasClass(id, 2); }
int CData::SourceHasClass1(int id) { return SourceForIdHasClass(id, 1); }
int CData::SourceHasClass64(int id) { return SourceForIdHasClass(id, 64); }
int CData::SourceHasClass8(int id) { return SourceForIdHasClass(id, 8); }
int CData::SourceHasCap4000(int id) { return SourceForIdHasCaps(id, 0x4000); }
int CData::SourceHasCap40000(int id) { return SourceForIdHasCaps(id, 0x40000); }
int CData::SourceHasCap400000(int id) { return SourceForIdHasCaps(id, 0x400000); }

// Duplex kinds of the current settings --------------------------------------------------------------

int CData::CurrentAllowsDuplexKind(int kind) {
    const int m = FindMediaById(GetCurrentMediaId());
    const int s = GetSourceIndex();
    if (m < 0 || s < 0 || s >= SourceCount()) return 0;
    if (!MediaAllowsDuplexKind(static_cast<std::uint16_t>(m), kind)) return 0;
    if (!SourceAllowsDuplexKind(static_cast<std::uint16_t>(s), kind)) return 0;
    const int code = GetPaperCodeField();
    bool seen = false;
    for (std::uint16_t i = 0; i < PaperCount(); ++i) {
        std::int32_t c = 0;
        if (!GetPaperId(i, &c) || c != code) continue;
        seen = true;
        if (!PaperAllowsDuplexKind(i, kind)) return 0;
    }
    if (seen) return 1;
    for (std::uint16_t u = 0; u < UserPaperCount(); ++u) {
        std::int32_t c = 0;
        if (GetUserPaperCode(u, &c) && c == code && !UserPaperAllowsDuplexKind(u, kind)) return 0;
    }
    return 1;
}

int CData::IsDuplexKind2Available() {
    if (GetDuplexUnitInfoAlias() != 1) return 0;
    return CurrentAllowsDuplexKind(2);
}

int CData::IsDuplexKind1Available() {
    int r = 1;
    const std::uint16_t media = GetCurrentMediaTypeIndex();
    const int s = GetSourceIndex();
    if (!MediaAllowsDuplexKind(media, 1) || s < 0 || !SourceAllowsDuplexKind(static_cast<std::uint16_t>(s), 1)) {
        r = 0;
    } else {
        for (std::uint16_t i = 0; i < PaperCount(); ++i)
            if (GetPaperCodeByIndex(i) == GetPaperCodeField() && !PaperAllowsDuplexKind(i, 1)) r = 0;
    }
    std::uint32_t monitor = 0;
    if (ReadStatusMonitorSetting(&monitor) && monitor == 1) r = 0;
    return r;
}

}  // namespace kv::driverui
