// Mode-entry searches of the settings object: the entry of the current settings or of a mode
// word, the visible neighbours of an entry that a source allows, and their selection.
#include <cstdint>

#include "driver/ui/engine/CData.h"

namespace kv::driverui {

// Searches the mode table and selects an entry that a given source allows. SelectNearbyModeEntry
// and SelectNearbyModeEntry2 read the wanted word and find a start entry, then hand both to
// SelectNearbyFrom. That calls FindNearbyModeEntry to look around the start, and applies the entry
// only on a hit. A search by word or settings gives a signed index, negative for no entry, which
// must be tested before it is narrowed to 16 bits.
int CData::IsModeEntryHidden(std::uint16_t e) { return TestModeEntryFlags6C(e, 0x10000) ? 1 : 0; }

std::uint16_t CData::FindFirstModeEntry80() {
    const int n = ModeEntryCount();
    for (int e = 0; e < n; ++e)
        if (TestModeEntryFlags6C(static_cast<std::uint16_t>(e), 0x80)) return static_cast<std::uint16_t>(e);
    // Index 0 also stands for no match, so a caller cannot tell the two apart.
    return 0;
}

int CData::ModeEntryAllowsSource(std::uint16_t e, int sourceId) {
    return TestModeEntryFlags60(e, GetSourceSelectionBitById(sourceId)) ? 1 : 0;
}

int CData::UserPaperAllowsSource(std::uint16_t u, int sourceId) {
    return TestUserPaperAvailability(u, GetSourceSelectionBitById(sourceId)) ? 1 : 0;
}

// Word, colour mode and media type must all fit the current settings; the first such entry wins,
// and -1 means none.
int CData::FindModeEntryForValue(int word) {
    std::uint32_t ab = 0;
    GetGroupABCount(&ab);
    const std::uint16_t mediaType = GetCurrentMediaTypeIndex();
    for (std::uint32_t e = 0; e < ab; ++e) {
        const auto i = static_cast<std::uint16_t>(e);
        std::int32_t code = 0, colour = -1;
        if (!GetModeEntryValue00(i, &code) || code != word) continue;
        if (!GetModeEntryColorMode(i, &colour) || colour != GetColorMode()) continue;
        if (GetModeEntryMediaTypeIndex(i) != mediaType) continue;
        return static_cast<int>(e);
    }
    return -1;
}

int CData::CheckModeSource(int sourceId) {
    const int e = FindModeEntryForSettings();
    if (e >= 0 && ModeEntryAllowsSource(static_cast<std::uint16_t>(e), sourceId)) return 0;
    // With no matching entry, or one that refuses the source, only ids 256, 257 and 259 give a
    // nonzero code.
    if (sourceId == 256 || sourceId == 257) return 2;
    return sourceId == 259 ? 4 : 0;
}

void CData::CountModeNeighbours(int* up, int* down, int index) {
    *up = *down = 0;
    const int n = ModeEntryCount();
    auto sameGroup = [&](int e) {
        std::uint32_t media = 0;
        std::int32_t colour = -1;
        const auto i = static_cast<std::uint16_t>(e);
        return GetModeEntryMediaId(i, &media) && media == GetCurrentMediaId() && GetModeEntryColorMode(i, &colour) &&
               colour == GetColorMode();
    };
    // The walk ends at the first entry of another media or colour mode; hidden entries do not end
    // it but are not counted.
    for (int e = index + 1; e < n && sameGroup(e); ++e)
        if (!IsModeEntryHidden(static_cast<std::uint16_t>(e))) ++*up;
    for (int e = index - 1; e >= 0 && sameGroup(e); --e)
        if (!IsModeEntryHidden(static_cast<std::uint16_t>(e))) ++*down;
}

// Tries the start entry, then higher indices, then lower ones: kind 1 from entry 10 tries 10, 11,
// 9, 8, 7. On failure *index keeps its value.
int CData::FindNearbyModeEntry(int kind, std::uint16_t* index, int sourceId) {
    int up = 0, down = 0;
    switch (kind) {
    case 0: up = 2; down = 2; break;
    case 1: up = 1; down = 3; break;
    case 4: up = 4; break;
    case 5: up = 3; down = 1; break;
    case 6: down = 4; break;
    case 15: CountModeNeighbours(&up, &down, *index); break;
    default: return 0;
    }
    const int n = ModeEntryCount(), start = *index;
    auto fits = [&](int e) {
        const auto i = static_cast<std::uint16_t>(e);
        // The range test comes first because a negative e has wrapped in i, -1 becoming 65535.
        return e >= 0 && e < n && !IsModeEntryHidden(i) && ModeEntryAllowsSource(i, sourceId);
    };
    int found = -1;
    for (int e = start; e <= start + up && found < 0; ++e)
        if (fits(e)) found = e;
    for (int e = start - 1; e >= start - down && found < 0; --e)
        if (fits(e)) found = e;
    if (found < 0) return 0;
    *index = static_cast<std::uint16_t>(found);
    return 1;
}

void CData::ApplyModeEntryOption(std::uint16_t e) {
    std::int32_t code = 0;
    // Only a word whose low 15 bits equal 15 is replaced by the entry's own word.
    if ((GetOption326() & 0x7FFF) == 15 && GetModeEntryValue00(e, &code)) SetOption326(static_cast<std::uint16_t>(code));
}

int CData::SelectNearbyFrom(int start, int kind, int sourceId) {
    if (start < 0) return 0;
    auto index = static_cast<std::uint16_t>(start);
    if (!FindNearbyModeEntry(kind, &index, sourceId)) return 0;
    ApplyModeEntry(index);
    ApplyModeEntryOption(index);
    return 1;
}

int CData::SelectNearbyModeEntry(int sourceId) {
    const int kind = GetOption326Value();
    if (GetModeWord328() == kind) return 0;
    return SelectNearbyFrom(FindModeEntryForValue(kind), kind, sourceId);
}

// Starts from the entry of the current settings instead of the wanted word, and acts only in
// favourite states 0, 1 and 4.
int CData::SelectNearbyModeEntry2(int sourceId) {
    const std::uint16_t state = GetFavoriteStateField();
    if (state != 0 && state != 1 && state != 4) return 0;
    const int kind = GetOption326Value();
    if (GetModeWord328() == kind) return 0;
    return SelectNearbyFrom(FindModeEntryForSettings(), kind, sourceId);
}

}  // namespace kv::driverui
