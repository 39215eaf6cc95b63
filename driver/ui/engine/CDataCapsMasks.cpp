// Masks of the settings API read from the colour sub-blocks of the media-mode records (colour
// management and colour control), the source-option test, and the colour-management pair of the
// mode entry that fits the current settings. Nothing here changes the settings.
#include <algorithm>
#include <cstdint>
#include <iterator>

#include "driver/ui/engine/CData.h"

namespace kv::driverui {

using modeldata::CfgTable;

namespace {
// Option word 4 of a colour sub-block: the colour-management modes the record allows.
constexpr std::size_t kManagementWord = modeldata::quality::kSubOptions + 2 * 4;
// Option word 2: the rule of quality flag 0x4 (0 on by default, 3 off by default: free to change);
// the media option choices read the same word of the sub-block (its bits 1, 2, 4, 8).
constexpr std::size_t kSourceOptionRule = modeldata::quality::kSubOptions + 2 * 2;
}  // namespace

// Colour sub-block masks ------------------------------------------------------------------------

bool CData::FindServingMediaRecord(std::uint16_t* record) {
    if (!EnsureLoaded() || MediaRecordCount() == 0) return false;
    const int colour = GetColorMode();
    std::size_t sub = 0;
    if (!GetMediaModeSubBlock(colour, &sub)) return false;
    const std::uint16_t current = GetCurrentMediaIndex();
    std::int32_t modeId = 0;
    if (colour == 0) GetQualityModeIdColor0(current, &modeId);
    else if (colour == 2) GetQualityModeIdColor2(current, &modeId);
    else GetQualityModeIdColor1(current, &modeId);
    // FindMediaModeRecord answers 0 when nothing matches: the record must be the one asked for.
    const std::uint16_t r = FindMediaModeRecord(GetCurrentMediaId(), modeId);
    if (GetMediaRecordMediaId(r) != GetCurrentMediaId() || GetMediaRecordModeId(r) != modeId) return false;
    *record = r;
    return true;
}

std::uint32_t CData::GetAllMediaColorManagementBits() {
    std::uint32_t bits = 0;
    for (std::uint16_t r = 0; r < MediaRecordCount(); ++r)
        for (int colour : {1, 0, 2}) {
            std::uint32_t v = 0;
            if (ReadSubBlockWord(r, colour, kManagementWord, &v)) bits |= v;
        }
    return bits;
}

std::uint32_t CData::GetMediaColorManagementBits() {
    std::uint16_t r = 0;
    std::uint32_t v = 0;
    if (!FindServingMediaRecord(&r) || !ReadSubBlockWord(r, GetColorMode(), kManagementWord, &v)) return 0;
    return v;
}

std::uint32_t CData::GetMediaColorControlBits() {
    std::uint16_t r = 0;
    std::uint32_t v = 0;
    if (!FindServingMediaRecord(&r) || !ReadSubBlockWord(r, GetColorMode(), modeldata::quality::kSubControlModes, &v))
        return 0;
    return v;
}

int CData::IsSourceOptionChangeable() {
    const int s = GetSourceIndex();
    if (!EnsureLoaded() || s < 0 || s >= SourceCount()) return 0;
    if (TestSourceCaps2(static_cast<std::uint16_t>(s), 0x200)) return 0;
    std::uint16_t r = 0;
    std::uint32_t rule = 0;
    if (!FindServingMediaRecord(&r) || !ReadSubBlockWord(r, GetColorMode(), kSourceOptionRule, &rule)) return 0;
    return rule == 0 || rule == 3 ? 1 : 0;
}

// The colour-management pair of the fitting mode entry -------------------------------------------

int CData::FindModeEntryValues(std::uint16_t* pValue1, std::uint16_t* pValue2) {
    if (!EnsureLoaded()) return 0;
    std::uint32_t groupA = 0, groupB = 0, all = 0;
    GetGroupACount(&groupA);
    GetGroupBCount(&groupB);
    GetModeEntryCount(&all);
    const std::uint32_t endA = std::min(groupA, all), endB = std::min(groupA + groupB, all);
    const std::uint32_t sourceMask = GetCurrentSourceMask();
    const std::uint32_t mediaId = GetCurrentMediaId();
    const int colour = GetColorMode();
    // The entry fits the media, the colour setting and the current source.
    auto fits = [&](std::uint16_t e) {
        std::uint32_t media = 0;
        std::int32_t c = -1;
        return GetModeEntryMediaId(e, &media) && media == mediaId && GetModeEntryColorMode(e, &c) && c == colour &&
               sourceMask != 0 && TestModeEntryFlags60(e, sourceMask);
    };
    auto id = [&](std::uint16_t e) {
        std::int32_t v = -1;
        return GetModeEntryValue00(e, &v) ? v : -1;
    };
    auto level = [&](std::uint16_t e) {
        std::int32_t v = -1;
        return GetModeEntryQualityMode(e, &v) ? v : -1;
    };
    auto mediaMode = [&](std::uint16_t e) {
        std::int32_t v = -1;
        return GetModeEntryMediaModeCode(e, &v) ? v : -1;
    };
    int found = -1;
    if (GetQualityMode() == 1 || (GetQualityMode() == 0 && GetFavoriteStateField() == 1)) {
        const bool qualityEntries = GetQualityMode() == 1;
        const std::uint32_t first = qualityEntries ? 0 : endA, end = qualityEntries ? endA : endB;
        for (std::uint32_t i = first; i < end && found < 0; ++i) {
            const auto e = static_cast<std::uint16_t>(i);
            if (!fits(e) || id(e) != GetModeWord328()) continue;
            if (qualityEntries) {
                if (level(e) != GetModeWord330()) continue;
            } else {
                std::uint32_t control = 0;
                std::int32_t kind = -1;
                GetModeEntryValue12(e, &control);
                GetModeEntryKind(e, &kind);
                // A plain entry (kind 0 or 6) of the current colour-control mode.
                if (control != GetColorControlMode() || (kind != 0 && kind != 6)) continue;
            }
            found = static_cast<int>(i);
        }
    } else {
        int bestLevel = 4;
        for (std::uint32_t i = 0; i < endA; ++i) {
            const auto e = static_cast<std::uint16_t>(i);
            if (!fits(e) || mediaMode(e) != GetMediaModeId()) continue;
            const int entryLevel = level(e) & 0xFF;
            if (entryLevel < bestLevel) {
                bestLevel = entryLevel;
                found = static_cast<int>(i);
            }
        }
    }
    if (found < 0) return 0;
    std::uint32_t management = 0, control = 0;
    GetModeEntryCmMode(static_cast<std::uint16_t>(found), &management);
    GetModeEntryValue12(static_cast<std::uint16_t>(found), &control);
    if (pValue1) *pValue1 = static_cast<std::uint16_t>(management);
    if (pValue2) *pValue2 = static_cast<std::uint16_t>(control);
    return 1;
}

// The colour-control modes of every record, and the serving record's default colour-control
// mode for a colour-management mode ------------------------------------------------------------

std::uint32_t CData::GetAllMediaColorControlBits() {
    std::uint32_t bits = 0;
    if (!EnsureLoaded()) return 0;
    for (std::uint16_t r = 0; r < MediaRecordCount(); ++r)
        for (int colour : {1, 0, 2}) {
            std::uint32_t v = 0;
            if (ReadSubBlockWord(r, colour, modeldata::quality::kSubControlModes, &v)) bits |= v;
        }
    return bits;
}

int CData::GetGlossOptionFlags(std::uint16_t record, int colourMode, std::uint32_t* flags) {
    std::uint32_t v = 0;
    if (!flags || !EnsureLoaded() || record >= MediaRecordCount() || !ReadSubBlockWord(record, colourMode, kSourceOptionRule, &v))
        return 0;
    *flags = v & 0xF;
    return 1;
}

int CData::GetMediaOptionChoices(std::uint32_t request, int* selected, std::uint32_t* word) {
    if (!TestModelCapsB(0x400)) {
        if (selected) *selected = 3;
        return 0;
    }
    std::uint16_t r = 0;
    std::uint32_t v = 0;
    if (!FindServingMediaRecord(&r) || !ReadSubBlockWord(r, GetColorMode(), kSourceOptionRule, &v)) v = 0;
    int count = 0, asked = -1, preset = 0;
    for (int k = 0; k < 4; ++k) {
        if (!(v & (1u << k))) continue;
        ++count;
        if (request & (0x10u << k)) asked = k;
        if (k > 0 && (v & (0x10u << k))) preset = k;
    }
    if (selected) *selected = asked >= 0 ? asked : preset;
    if (word) *word = v & 0xFF;
    return count;
}

int CData::GetMediaDefaultControlMode(int management, std::uint16_t* mode) {
    // The six defaults are kept for the colour-management modes 0, 1, 2, 3, 6 and 7, in that order.
    static constexpr int kModes[6] = {0, 1, 2, 3, 6, 7};
    const int* slot = std::find(std::begin(kModes), std::end(kModes), management);
    if (slot == std::end(kModes)) return 0;
    std::uint16_t r = 0;
    std::uint32_t v = 0;
    if (!FindServingMediaRecord(&r) ||
        !ReadSubBlockWord(r, GetColorMode(), modeldata::quality::kSubDefaultControl + 2 * static_cast<std::size_t>(slot - kModes), &v))
        return 0;
    if (mode) *mode = static_cast<std::uint16_t>(v);
    return 1;
}

}  // namespace kv::driverui
