/*
 * Offers the print quality levels that the model's mode table holds for the current media and
 * colour mode, and applies the level a ticket asks for. To build the range, the handler finds the
 * first usable table entry for that media and colour, then collects levels from the run of
 * matching entries starting there. Selecting a level checks it against the level flags for the
 * media before the settings resolve it.
 */
#include "driver/ui/ticket/KwQuality.h"

#include "driver/ui/ticket/KwColor.h"

namespace kv::ticket {

PtHr CQYInkPageOutputQuality::ValueToName(std::int32_t value, PTKeywordName* name) {
    if (GetQueryMatching() != kPtOk) return kPtFail;
    return queryMatching_->OutputQualityToName(value, name);
}

PtHr CQYInkPageOutputQuality::NameToValue(const PTKeywordName& name, std::int32_t* value) {
    if (GetQueryMatching() != kPtOk) return kPtFail;
    return queryMatching_->OutputQualityFromName(name, value);
}

// Returns 1 if the media and mode can be used with the current source. It reads settings_
// directly, so GetSettings must have succeeded earlier, as CollectQualityLevels ensures. With no
// source (a negative index) the flag test is skipped and the request uses source 0.
int CQYInkPageOutputQuality::IsMediaModeEntryUsable(std::uint32_t mediaId, std::uint16_t modeIndex, int colour) {
    CData& d = *settings_;
    const int source = d.GetSourceIndex();
    const std::uint16_t media = d.FindMediaIndex(mediaId);
    if (colour == 0 && source >= 0 && d.TestSourceFlags(static_cast<std::uint16_t>(source), 0x400000) &&
        d.TestMediaFlags(media, 0x10000))
        return 0;
    driverui::SelectionRequest request{};
    request.flags = 0x70;
    request.mediaType = media;
    request.media = modeIndex;
    request.source = static_cast<std::uint16_t>(source < 0 ? 0 : source);
    const std::uint32_t conflicts = d.GetConflicts(request);
    // Only conflict bits 0x10 and 0x20 rule the entry out; a result of 0x40 alone still counts as
    // usable.
    return (conflicts & (0x10 | 0x20)) ? 0 : 1;
}

int CQYInkPageOutputQuality::FindMediaModeEntry(int* colour, std::uint32_t media, std::uint16_t end, std::uint16_t* found) {
    CData& d = *settings_;
    // The changed colour goes back through the pointer, so AppendQualityLevels later searches with
    // the same colour that found the entry.
    if (d.TestModelFlags(kModelNoMonochrome) && *colour == 0) *colour = 1;
    for (std::uint16_t j = 0; j < end; ++j) {
        std::uint32_t id = 0;
        std::int32_t entryColour = -1, selector = 0, filter = -1;
        if (!d.GetModeEntryMediaId(j, &id) || !d.GetModeEntryColorMode(j, &entryColour)) continue;
        d.GetModeEntryMediaModeCode(j, &selector);
        d.GetModeEntryKind(j, &filter);
        const std::uint16_t modeIndex = d.FindMediaModeIndex(id, selector);
        if (entryColour != *colour || id != media || (filter != 0 && filter != 6)) continue;
        if (IsMediaModeEntryUsable(id, modeIndex, entryColour)) {
            *found = j;
            return 1;
        }
    }
    return 0;
}

void CQYInkPageOutputQuality::AppendQualityLevels(std::vector<QualityLevelPair>* list, int colour, std::uint32_t media,
                                                  std::uint16_t start, std::uint16_t end) {
    CData& d = *settings_;
    for (std::uint16_t i = start; i < end; ++i) {
        std::uint32_t id = 0;
        std::int32_t entryColour = -1, level = 0, second = 0;
        if (!d.GetModeEntryMediaId(i, &id) || !d.GetModeEntryColorMode(i, &entryColour)) break;
        // The walk relies on entries of one media and colour standing together: the first entry
        // that differs ends it, and matching entries further down are not reached.
        if (entryColour != colour || id != media) break;
        d.GetModeEntryQualityMode(i, &level);
        d.GetModeEntryValue04(i, &second);
        if (level == 0) continue;
        list->push_back({level, second});
    }
}

PtHr CQYInkPageOutputQuality::CollectQualityLevels(std::vector<QualityLevelPair>* list) {
    PtHr hr = GetResources();
    if (hr != kPtOk) return hr;
    hr = GetSettings();
    if (hr != kPtOk) return hr;
    CData& d = *settings_;
    int colour = d.GetColorMode();
    std::uint32_t media = 0, end = 0;
    d.MapMediaTypeToId(d.GetMediaType(), &media);
    d.CCfgDat::GetModeEntryCount(&end);
    // Table indexes are 16 bits wide, so the count is capped first; without this, 65536 would be
    // cut to 0 and no entry examined.
    const auto last = static_cast<std::uint16_t>(end > 0xFFFF ? 0xFFFF : end);
    std::uint16_t found = 0;
    if (!FindMediaModeEntry(&colour, media, last, &found)) return kPtFalse;
    AppendQualityLevels(list, colour, media, found, last);
    return kPtOk;
}

PtHr CQYInkPageOutputQuality::InitializeRange() {
    if (GetResources() != kPtOk) return kPtFail;
    range_.selectionType = 1;
    range_.displayName = resources_->LoadPrintTicketString(18032);
    range_.options.clear();
    std::vector<QualityLevelPair> pairs;
    if (CollectQualityLevels(&pairs) != kPtOk) return kPtFail;
    PtHr result = kPtFail;
    for (const QualityLevelPair& p : pairs) {
        // Level -4 is offered as option 2, but its text is still looked up under -4.
        const std::int32_t value = p.level == -4 ? 2 : p.level;
        range_.options.push_back({value, 1, resources_->LoadOptionText(PtTextFeature::PageOutputQuality, p.level)});
        result = kPtOk;
    }
    std::int32_t current = 0;
    // The advanced entry joins the range only while the settings hold quality 0, which GetValue
    // reports as kAdvancedQuality.
    if (GetValue(&current) == kPtOk && current == kAdvancedQuality) {
        const Text text = resources_->LoadPrintTicketString(18033);
        if (!text.empty()) {
            range_.options.push_back({kAdvancedQuality, 1, text});
            result = kPtOk;
        }
    }
    if (result == kPtOk) rangeInitialised_ = 1;
    return result;
}

PtHr CQYInkPageOutputQuality::SelectQuality(std::int32_t value) {
    // These two values name no level to resolve, so the settings stay as they are and the call
    // succeeds.
    if (value == kAdvancedQuality || value == 0) return kPtOk;
    CData& d = *settings_;
    const int colour = d.GetColorMode();
    const std::uint32_t media = d.GetCurrentMediaId();
    const int levels = d.GetQualityLevelFlags(media, colour);
    // Levels 1, 2 and 3 map to bits 2, 4 and 8, so level 3 needs 8 set in the flags. Any other
    // level has no bit and gives kPtFalse with nothing changed.
    const int bit = value == 1 ? 2 : value == 2 ? 4 : value == 3 ? 8 : 0;
    if (!bit || !(levels & bit)) return kPtFalse;
    return d.ResolveMediaQuality(static_cast<std::int32_t>(media), value, -1, colour, d.GetQualityMode(), -1, nullptr)
               ? kPtOk
               : kPtFalse;
}

PtHr CQYInkPageOutputQuality::SetValue(std::int32_t value, std::uint32_t) {
    PtHr hr = GetSettings();
    if (hr != kPtOk) return hr;
    return SelectQuality(value);
}

PtHr CQYInkPageOutputQuality::GetValue(std::int32_t* value) {
    if (!value) return kPtFail;
    PtHr hr = GetSettings();
    if (hr != kPtOk) return hr;
    const std::uint32_t q = settings_->GetQuality();
    *value = q == 0 ? kAdvancedQuality : static_cast<std::int32_t>(q);
    return kPtOk;
}

}  // namespace kv::ticket
