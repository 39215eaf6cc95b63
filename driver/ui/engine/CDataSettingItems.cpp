// Setting items and their repair chains: the item dispatcher SetSettingItem and the setters that
// store one value and then run, in a fixed order, the repairs of what depends on it; and the
// media, colour and quality items with the re-validation that keeps the quality flags, colour
// sub-mode and colour management in line with the media-quality record in use.
//
// Chains end: every repair either stores a value or selects an existing entry, and the one check
// that may call back into the items (the media-index check) is not re-entered while it runs.
#include <algorithm>
#include <cstring>

#include "driver/ui/engine/CData.h"
#include "driver/ui/modeldata/ModelDataLayout.h"

namespace kv::driverui {

using modeldata::CfgTable;
using modeldata::LoadU16;
using modeldata::LoadU32;
namespace quality = modeldata::quality;

namespace {
// Applies one settings change at a time, then brings the settings that depend on it back into line
// with the mode entry or media record in use. SetSettingItem routes an item number to its setter;
// colour and media changes go through ChangeColorOrMedia, which branches on the quality mode to
// pick a mode entry or a media record. Once a record is selected, the Apply and Check methods read
// its option words and correct the flag bits, colour sub-mode and colour management.
// SetSettingItem ends in CheckMediaIndex, whose own repair can call SetSettingItem again; a depth
// counter stops the loop there.
constexpr std::uint32_t kOptionGroups[3] = {0xC0, 0x30, 0x03};
constexpr std::uint16_t kGammaThree[3] = {150, 180, 220};
constexpr std::uint16_t kGammaFive[5] = {160, 180, 200, 220, 240};
}  // namespace

// The item dispatcher ----------------------------------------------------------------------------

void CData::SetSettingItem(std::uint16_t id, std::int16_t value) {
    switch (id) {
    case 1:
    case 21:
        // Only the three colour modes exist; another value changes nothing.
        if (value >= 0 && value <= 2) ChangeColorOrMedia(id, value);
        break;
    case 2:
        // A value other than 2 or 3 counts as level 1. Kind 2 keeps the current colour and media
        // and looks for that level.
        SelectModeEntryByLevel(value == 2 ? 2 : value == 3 ? 3 : 1, 2);
        UpdatePageLayout();
        break;
    case 4:
    case 5:
        ChangeColorOrMedia(id, value);
        break;
    case 7: SetColorManagementMode(value); break;
    case 8: SetColorSubMode(static_cast<std::uint16_t>(value)); break;
    case 9: SetQuality(static_cast<std::uint32_t>(static_cast<std::int32_t>(value))); break;
    case 10: SetModeDword356(static_cast<std::uint32_t>(static_cast<std::int32_t>(value))); break;
    case 11:
        if (value >= 0 && value <= 2) SetModeDword364(static_cast<std::uint32_t>(value));
        break;
    case 12:
        SetColorControlModeField(static_cast<std::uint16_t>(value));
        if (GetColorManagement() == 0) vValidate_ColCtrlICM();
        break;
    case 13: {
        // An index past the table in use names no gamma: ignored.
        const bool five = TestModelCapsB(0x8000) && GetColorManagement() == 7;
        const std::size_t n = five ? 5 : 3;
        // The same index means different gammas: 2 gives 200 from the five-step table but 220 from
        // the three-step one, and 3 is valid only with five steps.
        if (value >= 0 && static_cast<std::size_t>(value) < n) SetGammaField(five ? kGammaFive[value] : kGammaThree[value]);
        break;
    }
    case 14: SetMediaOption14(value); break;
    case 15: SetMediaOption15(value); break;
    case 16: SetMediaOption16(value); break;
    case 17: SetMediaOption17(value); break;
    case 18: SetBits(Bits::QualityFlags, 0x8, value != 0); break;
    case 19: SetBits(Bits::QualityFlags, 0x100, value != 0); break;
    case 20: {
        // Bits 0x200, 0x400 and 0x800 exclude one another, so all three are cleared before one is
        // set. A value outside 0 to 2 leaves them all clear.
        std::uint32_t f = GetBitsWord(Bits::QualityFlags) & ~0xE00u;
        if (value == 0) f |= 0x200;
        else if (value == 1) f |= 0x400;
        else if (value == 2) f |= 0x800;
        SetBitsWord(Bits::QualityFlags, f);
        break;
    }
    default: break;
    }
    // Reached from every case, also when the value was ignored, because each case leaves the
    // switch by break.
    CheckMediaIndex();
}

// Falls back to quality mode 1 and mode entry 0 when the current media index lies past the table;
// an index equal to the count is already outside. SetQualityMode runs item 4, which ends in this
// method again, and the raised counter makes that inner call return at once. The entry is copied
// separately because SetQualityMode does nothing when the mode is 1 already.
void CData::CheckMediaIndex() {
    if (m_nMediaCheckDepth > 0 || !IsLoaded()) return;
    ++m_nMediaCheckDepth;
    if (GetCurrentMediaIndex() >= MediaRecordCount()) {
        SetQualityMode(1);
        CopyModeEntry(0);
    }
    --m_nMediaCheckDepth;
}

void CData::SetQualityMode(std::uint16_t v) {
    if (GetQualityMode() == v) return;
    // Stored before item 4 runs, because ChangeColorOrMedia branches on the quality mode and has
    // to see the new one.
    CDevMode::SetQualityMode(v);
    SetSettingItem(4, 0);
}

void CData::SetColor(int v) {
    if (v < 0 || v > 2) return;
    // Written here as well because item 1 returns early, before its own write, when the colour
    // mode already equals v.
    SetColorField(DmColorOf(v));
    SetSettingItem(1, static_cast<std::int16_t>(v));
}

void CData::SetPrintModeBlock(const void* block) {
    if (!block) return;
    CopyPrintModeKeepingOptions(block);
    // The colour field and the media type are stored apart from the block, so both are derived
    // again from what the block brought in.
    SetColorField(DmColorOf(GetColorMode()));
    SetMediaType(GetCurrentMediaId());
    CheckMediaIndex();
}

// Mode entries by group --------------------------------------------------------------------------

int CData::GetModeEntryGroup(std::uint16_t e) {
    // The groups lie one after another in the entry table. With counts 4, 3 and 2, entries 0 to 3
    // are group 1, 4 to 6 group 2, 7 and 8 group 3, and entry 9 gives 0.
    std::uint32_t a = 0, b = 0, c = 0;
    GetGroupACount(&a);
    GetGroupBCount(&b);
    GetGroupCCount(&c);
    if (e < a) return 1;
    if (e < a + b) return 2;
    if (e < a + b + c) return 3;
    return 0;
}

std::uint16_t CData::GetModeEntryMediaTypeIndex(std::uint16_t e) {
    std::uint32_t media = 0;
    // An entry whose media id cannot be read also gives 0, so it passes a search for list index 0.
    return GetModeEntryMediaId(e, &media) ? FindMediaListIndex(media) : 0;
}

// The first entry of a group matching the wanted fields (a negative want matches anything); -1
// when none does.
static int FirstEntry(CData& d, int group, int colour, int media, int level, int id) {
    const int n = d.ModeEntryCount();
    for (int e = 0; e < n; ++e) {
        const auto entry = static_cast<std::uint16_t>(e);
        if (d.GetModeEntryGroup(entry) != group) continue;
        // If a getter writes nothing, colour -1 fails every wanted colour, while level and id 0
        // still match a wanted 0.
        std::int32_t c = -1, l = 0, k = 0;
        d.GetModeEntryColorMode(entry, &c);
        d.GetModeEntryQualityMode(entry, &l);
        d.GetModeEntryValue00(entry, &k);
        if (colour >= 0 && c != colour) continue;
        if (media >= 0 && d.GetModeEntryMediaTypeIndex(entry) != media) continue;
        if (level >= 0 && l != level) continue;
        if (id >= 0 && k != id) continue;
        return e;
    }
    return -1;
}

// Searches group 1 in ever looser steps: colour, media and level; then without the level; then,
// depending on kind, without the media or without the colour. Kinds 4 and 5 skip the first step
// and take the first entry that fits colour and media. If nothing fits, no entry is copied.
void CData::SelectModeEntryByLevel(int v, int kind) {
    const int current = GetCurrentMediaTypeIndex();
    int c = 0, m = 0, q = 0;
    switch (kind) {
    case 1: case 21: c = v; m = current; q = GetModeWord330(); break;
    case 2: c = GetColorMode(); m = current; q = v; break;
    case 4: c = GetColorMode(); m = current; q = 0; break;
    case 5: c = GetColorMode(); m = v; q = GetModeWord330(); break;
    default: break;
    }
    int e = -1;
    if (kind != 4 && kind != 5) e = FirstEntry(*this, 1, c, m, q, -1);
    if (e < 0) e = FirstEntry(*this, 1, c, m, -1, -1);
    if (e < 0) {
        // Kind 21 gives up the media to keep the requested colour. Kind 1 keeps the media and
        // takes the colour change back.
        if (kind == 21) {
            e = FirstEntry(*this, 1, c, -1, -1, -1);
            if (e < 0) {
                RestorePreviousColor();
                return;
            }
        } else if (kind == 1) {
            RestorePreviousColor();
            return;
        } else {
            e = FirstEntry(*this, 1, -1, m, -1, -1);
            if (e < 0) return;
        }
    }
    CopyModeEntry(static_cast<std::uint16_t>(e));
    // The entry found may have another colour than the one searched for, so the field follows the
    // colour mode after the copy.
    SetColorField(DmColorOf(GetColorMode()));
}

void CData::SelectModeEntryGroup2(int v, int kind) {
    const int current = GetCurrentMediaTypeIndex();
    int c = 0, m = 0, k = 0;
    switch (kind) {
    case 5: c = GetColorMode(); m = v; k = GetModeWord328(); break;
    case 1: c = v; m = current; k = GetModeWord328(); break;
    case 3: c = GetColorMode(); m = current; k = v; break;
    default: break;
    }
    // Within group 2 the colour, media and id must all match. There is no looser pass here; a miss
    // goes to group 1 through SelectModeEntryForColorMedia, which also sets the favourite state to
    // 5.
    const int e = FirstEntry(*this, 2, c, m, -1, k);
    if (e >= 0) {
        CopyModeEntry(static_cast<std::uint16_t>(e));
        SetColorField(DmColorOf(GetColorMode()));
    } else {
        SelectModeEntryForColorMedia(c, m);
    }
}

void CData::SelectModeEntryGroup3(int v, int kind) {
    const int current = GetCurrentMediaTypeIndex();
    int m = 0, k = 0;
    switch (kind) {
    case 5: m = v; k = GetModeWord328(); break;
    case 3: m = current; k = v; break;
    case 4: m = current; k = -1; break;
    default: break;
    }
    // Colour is ignored throughout group 3. The second pass drops the id as well, so it changes
    // nothing for kind 4, which asks for no id to begin with.
    int e = FirstEntry(*this, 3, -1, m, -1, k);
    if (e < 0) e = FirstEntry(*this, 3, -1, m, -1, -1);
    if (e >= 0) {
        CopyModeEntry(static_cast<std::uint16_t>(e));
        SetColorField(DmColorOf(GetColorMode()));
    } else {
        // The fallback needs a colour that the group 3 search never had: colour 1 is tried first,
        // then any colour with this media.
        SelectModeEntryForColorMedia(1, m);
    }
}

void CData::SelectModeEntryForColorMedia(int c, int m) {
    int e = FirstEntry(*this, 1, c, m, -1, -1);
    if (e < 0) e = FirstEntry(*this, 1, -1, m, -1, -1);
    if (e >= 0) {
        CopyModeEntry(static_cast<std::uint16_t>(e));
        SetColorField(DmColorOf(GetColorMode()));
    }
    // Set even when neither search found an entry.
    SetFavoriteStateField(5);
}

// Undoes the colour that ChangeColorOrMedia stored ahead of its search. A remembered value outside
// 0 to 2 is no colour mode, and the current one then stays.
void CData::RestorePreviousColor() {
    if (m_nPrevColorMode < 0 || m_nPrevColorMode > 2) return;
    SetColorModeField(static_cast<std::int16_t>(m_nPrevColorMode));
    SetColorField(DmColorOf(m_nPrevColorMode));
}

// Colour and media items -------------------------------------------------------------------------

void CData::ChangeColorOrMedia(int kind, std::int16_t v) {
    if (kind == 1 || kind == 21) {
        // Remembered before the new colour is stored, for RestorePreviousColor and for the test of
        // colour 2 at the end.
        m_nPrevColorMode = GetColorMode();
        if (v == GetColorMode()) return;
        // Stored ahead of the selection because the searches below read GetColorMode(). A search
        // that finds nothing for the colour takes it back.
        SetColorModeField(v);
        SetColorField(DmColorOf(v));
    }
    switch (GetQualityMode()) {
    case 1:
        SelectModeEntryByLevel(kind == 5 ? v : GetColorMode(), kind);
        break;
    case 2:
        // Leaving colour 1 also leaves quality mode 2: SetQualityMode runs item 4, which comes
        // back into this method with mode 1 and picks a group 1 entry for the new colour. Kind 21
        // selects nothing in this mode.
        if (kind == 1 && GetColorMode() != 1) SetQualityMode(1);
        else if (kind == 4) SelectModeEntryGroup3(0, 4);
        else if (kind == 5) SelectModeEntryGroup3(v, 5);
        break;
    case 0:
        if (kind == 5) {
            const std::uint16_t fav = GetFavoriteStateField();
            // In favourite states 5 and 2 the settings follow a media record, so a record is
            // searched; in the other states a group 2 entry is. State 2 ends up as 5 after the
            // media change.
            if (fav == 5 || fav == 2) ChangeMediaKeepingOptions(5, v);
            else SelectModeEntryGroup2(v, 5);
            if (GetFavoriteStateField() == 2) SetFavoriteStateField(5);
        } else {
            ChangeColorForMediaRecord(kind, GetColorMode());
        }
        break;
    default: break;
    }
    SyncIcmMethodAndMediaType();
    UpdateResolution();
    UpdatePageLayout();
    // The colour mode is read after the selection, so a move to colour 2 that was taken back does
    // not count, but a move away from 2 does.
    if ((kind == 1 || kind == 21) && (GetColorMode() == 2 || m_nPrevColorMode == 2)) ApplyModeEntryColorDefaults();
}

// Works in two steps: the current record names a mode id for the colour, and the record with the
// same media id and that mode id is then looked up. The lookup answers 0 for no match too, so a
// result of 0 needs checking where it matters, as GetMediaColorOptions does.
std::uint16_t CData::GetMediaIndexForColor(int colorMode) {
    const std::uint16_t current = GetCurrentMediaIndex();
    std::int32_t modeId = 0;
    if (colorMode == 0) GetQualityModeIdColor0(current, &modeId);
    else if (colorMode == 2) GetQualityModeIdColor2(current, &modeId);
    else GetQualityModeIdColor1(current, &modeId);
    return FindMediaModeRecord(GetCurrentMediaId(), modeId);
}

void CData::ChangeColorForMediaRecord(int kind, int v) {
    if (kind == 1 || kind == 21) {
        // The check comes before any write. Kind 1 takes the colour back at once when the current
        // media cannot print it, while kind 21 first tries to move to another media that can.
        if (!MediaRecordAllowsColor(GetMediaIndexForColor(v), v)) {
            if (kind == 1 || !SelectMediaForColor(v)) {
                RestorePreviousColor();
                return;
            }
        }
    }
    SetColorModeField(static_cast<std::int16_t>(v));
    SetColorField(DmColorOf(v));
    if (v == 0) SetColorManagementField(0);
    else if (v == 2) SetColorManagementField(7);
    if (kind == 4) {
        ClearModeFlags368();
    } else if (kind == 1 && GetFavoriteStateField() != 5 && GetFavoriteStateField() != 2) {
        SelectModeEntryGroup2(v, 1);
        // Returns before the last line, so state 5 is not forced here; the group 2 search sets it
        // itself when it falls back to group 1.
        return;
    } else {
        SetMediaModeId(static_cast<std::int16_t>(GetMediaRecordModeId(GetMediaIndexForColor(v))));
        ApplyMediaQualityFlags();
        ApplyDefaultColorMode();
    }
    SetFavoriteStateField(5);
}

int CData::SelectMediaForColor(int v) {
    // Each source has two bits in the mask and the lower one is tested: source 3 gives 1 << 6, or
    // 0x40. Indexes outside 0 to 15 give 0, which also keeps the shift within 32 bits.
    const std::uint32_t sourceBit = GetSourceIndex() >= 0 && GetSourceIndex() < 16 ? 1u << (2 * GetSourceIndex()) : 0;
    for (std::uint16_t i = 0; i < MediaRecordCount(); ++i) {
        if (!IsMediaRecordVisible(i) || !TestQualityAvailability(i, sourceBit) || !MediaRecordAllowsColor(i, v)) continue;
        SelectMediaRecord(i);
        RecalcDependentSettings();
        return 1;
    }
    return 0;
}

// Looks at the first visible record of the media type only, and prefers colour 1, then 0, then 2.
// If that record allows none of them, the colour mode stays.
void CData::SetColorFromMediaEntry(int m) {
    for (std::uint16_t i = 0; i < MediaRecordCount(); ++i) {
        if (!IsMediaRecordVisible(i) || GetMediaListIndexOfRecord(i) != m) continue;
        if (MediaRecordAllowsColor(i, 1)) SetColorModeField(1);
        else if (MediaRecordAllowsColor(i, 0)) SetColorModeField(0);
        else if (MediaRecordAllowsColor(i, 2)) SetColorModeField(2);
        SetColorField(DmColorOf(GetColorMode()));
        return;
    }
}

void CData::ChangeMediaKeepingOptions(int kind, int v) {
    int media = 0, definition = 0;
    std::int32_t currentDefinition = 0;
    GetMediaPaperDefIndex(GetCurrentMediaIndex(), &currentDefinition);
    if (kind == 5) {
        media = v;
        definition = currentDefinition;
    } else if (kind == 6) {
        media = GetCurrentMediaTypeIndex();
        definition = v;
    }
    // A score below 3 means that no record fits source, colour and media together. The colour then
    // moves to one the media allows and the search runs again.
    if (FindMediaRecordForOptions(0xF3, 0, media, definition, -1, 0) < 3) {
        SetColorFromMediaEntry(media);
        FindMediaRecordForOptions(0xF3, 0, media, definition, -1, 0);
    }
    RevalidateMediaSettings(2);
    if (kind == 5) {
        MediaColorOptions o{};
        if (GetMediaColorOptions(&o)) CheckColorManagementForMedia(o);
    }
    if (kind != 5 && kind != 6) return;
    // The colour-control mode must be one the record allows under the colour management in use.
    static constexpr int kManagementSlot[8] = {0, 1, 2, 3, -1, -1, 4, 5};
    // Colour managements 4 and 5 have no default word and end the method here. The others map to
    // consecutive words: management 6 has slot 4 and so reads 8 bytes past kSubDefaultControl.
    const int cm = GetColorManagement();
    if (GetColorMode() < 0 || GetColorMode() > 2 || cm > 7 || kManagementSlot[cm] < 0) return;
    const std::uint16_t r = GetCurrentMediaIndex();
    std::uint32_t def = 0;
    if (!RecordAllowsControlMode(r, GetColorMode(), GetColorControlMode()) &&
        ReadSubBlockWord(r, GetColorMode(), quality::kSubDefaultControl + 2 * kManagementSlot[cm], &def))
        SetColorControlModeField(static_cast<std::uint16_t>(def));
}

// Scores each record by how far it gets through the tests: 1 for visibility and source, 2 colour,
// 3 media, 4 definition, 5 mode value, 6 the option groups, 7 a matching record with option 0x40.
// For media, definition and modeValue, -1 accepts anything; wanted 0 switches the option tests
// off. A record is selected in any case, defaultRecord if none scored, and the best score is
// returned so that the caller can judge the fit.
int CData::FindMediaRecordForOptions(std::uint32_t mask, std::uint32_t wanted, int media, int definition,
                                     int modeValue, std::uint16_t defaultRecord) {
    if (definition >= 0 && GetColorMode() == 0) {
        // In colour mode 0 a definition of kind 14 is not searched for; the definition listed just
        // before it stands in.
        std::int32_t kind = 0;
        if (GetPaperDefKind(static_cast<std::uint16_t>(definition), &kind) && kind == 14) --definition;
    }
    int best = 0;
    std::uint16_t bestRecord = defaultRecord;
    auto reach = [&](int score, std::uint16_t i) {
        // Strictly greater, so the earliest record wins among equals.
        if (score > best) {
            best = score;
            bestRecord = i;
        }
    };
    for (std::uint16_t i = 0; i < MediaRecordCount(); ++i) {
        if (!IsMediaRecordVisible(i) || !MediaAllowsSource(i, GetDefaultSource())) continue;
        std::uint32_t options = 0;
        GetQualityOptions(i, &options);
        const bool colourOk = MediaRecordAllowsColor(i, GetColorMode()) != 0;
        const int typeIndex = GetMediaListIndexOfRecord(i);
        std::int32_t def = 0;
        GetMediaPaperDefIndex(i, &def);
        // With wanted options, a record must share at least one of them and fit colour and media
        // before it scores at all.
        if (wanted != 0 && (!(options & mask & wanted) || !colourOk || typeIndex != media)) continue;
        reach(1, i);
        if (!colourOk) continue;
        reach(2, i);
        if (media != -1 && typeIndex != media) continue;
        reach(3, i);
        if (definition != -1 && def != definition) continue;
        reach(4, i);
        if (modeValue != -1 && GetMediaRecordModeValue(i) != modeValue) continue;
        reach(5, i);
        if (wanted != 0) {
            bool differs = false;
            // Every group with a wanted bit must match exactly. For wanted 0x50, options 0x90 pass
            // the first filter through bit 0x10 but fail here, since group 0xC0 holds 0x80 instead
            // of 0x40.
            for (std::uint32_t g : kOptionGroups)
                if ((wanted & g) && (options & g) != (wanted & g)) differs = true;
            if (differs) continue;
            reach(6, i);
        }
        if (options & 0x40) {
            std::int32_t modeId = 0;
            if (GetColorMode() == 0) GetQualityModeIdColor0(i, &modeId);
            else if (GetColorMode() == 2) GetQualityModeIdColor2(i, &modeId);
            else GetQualityModeIdColor1(i, &modeId);
            if (TestQualityOptions(FindMediaModeRecord(GetMediaRecordMediaId(i), modeId), 0x40)) reach(7, i);
        }
        // A record that already has the current mode id ends the search at once, so the mode in
        // use is kept where it fits, ahead of bestRecord.
        if (definition == -1 || GetMediaRecordModeId(i) == GetMediaModeId()) {
            SelectMediaRecord(i);
            return best;
        }
    }
    SelectMediaRecord(bestRecord);
    return best;
}

// Re-validation ------------------------------------------------------------------------------------

int CData::GetMediaColorOptions(MediaColorOptions* out) {
    // Fills the 13 option words of the record that serves the current colour. A read that fails
    // midway leaves earlier words written, so out may be used only when the result is 1.
    if (!out || !EnsureLoaded() || MediaRecordCount() == 0) return 0;
    const int colour = GetColorMode();
    const std::uint16_t current = GetCurrentMediaIndex();
    std::int32_t modeId = 0;
    if (colour == 0) GetQualityModeIdColor0(current, &modeId);
    else if (colour == 2) GetQualityModeIdColor2(current, &modeId);
    else GetQualityModeIdColor1(current, &modeId);
    // The record serving the colour must exist (index 0 is also the not-found answer).
    const std::uint16_t r = FindMediaModeRecord(GetCurrentMediaId(), modeId);
    if (GetMediaRecordMediaId(r) != GetCurrentMediaId() || GetMediaRecordModeId(r) != modeId) return 0;
    for (int w = 0; w < 13; ++w) {
        std::uint32_t v = 0;
        if (!ReadSubBlockWord(r, colour, quality::kSubOptions + 2 * static_cast<std::size_t>(w), &v)) return 0;
        out->word[w] = static_cast<std::uint16_t>(v);
    }
    return 1;
}

void CData::SetQualityFlag(std::uint32_t bit, int on, bool mirror) {
    SetBits(Bits::QualityFlags, bit, on);
    if (mirror) SetBits(Bits::ModeFlags432, bit, on);
}

// The steps write overlapping bits, so the later ones win and their order matters. kind goes to
// ApplyQualityFlagRules, where 2 keeps the present flags wherever the record does not force them.
void CData::RevalidateMediaSettings(int kind) {
    ApplyRecordOptionFlags();
    ApplyQualityFlagRules(kind);
    ApplyQualityFlag4Rule(1);
    if (GetQualityMode() == 0) ApplyMediaQualityFlags();
    ApplyQualityFlag8();
}

void CData::ApplyRecordOptionFlags() {
    std::uint32_t options = 0;
    if (!GetQualityOptions(GetMediaIndexForColor(GetColorMode()), &options)) return;
    // Two option bits steer each flag, one to set and one to clear: options 0x50 set both flags,
    // 0xA0 clear both. A pair with neither bit leaves its flag alone, and with both bits the
    // clearing wins.
    if (options & 0x10) SetBits(Bits::QualityFlags, 0x2, 1);
    if (options & 0x20) SetBits(Bits::QualityFlags, 0x2, 0);
    if (options & 0x40) SetBits(Bits::QualityFlags, 0x1, 1);
    if (options & 0x80) SetBits(Bits::QualityFlags, 0x1, 0);
}

void CData::ApplyQualityFlagRules(int kind) {
    MediaColorOptions o{};
    if (!GetMediaColorOptions(&o)) return;
    // -1: no default (the bit stays as it is).
    int default1 = -1, default2 = -1;
    if (kind == 2) {
        default1 = TestBits(Bits::QualityFlags, 0x1);
        default2 = TestBits(Bits::QualityFlags, 0x2);
    } else if (kind == 1) {
        default1 = o.word[0] == 0 ? 1 : o.word[0] == 3 ? 0 : -1;
        default2 = o.word[1] == 0 ? 1 : o.word[1] == 2 ? 0 : -1;
    }
    // Words that force a value win over the default. Word 1 at 5 clears the bit for either kind,
    // whereas 2 clears it for kind 1 and keeps the present bit for kind 2. Writing an unchanged
    // bit back still brings its copy in ModeFlags432 into line.
    const int bit1 = o.word[0] == 1 ? 1 : o.word[0] == 2 ? 0 : default1;
    const int bit2 = (o.word[1] == 1 || o.word[1] == 4) ? 1 : (o.word[1] == 3 || o.word[1] == 5) ? 0 : default2;
    if (bit1 >= 0) SetQualityFlag(0x1, bit1, true);
    if (bit2 >= 0) SetQualityFlag(0x2, bit2, true);
}

// Values 1 and 2 force the flag. Values 0 and 3 are mere defaults, applied when setUp is 0, so a
// call with 1 leaves the present choice alone.
void CData::ApplyQualityFlag4Rule(int setUp) {
    MediaColorOptions o{};
    if (!GetMediaColorOptions(&o)) return;
    switch (o.word[2]) {
    case 0: if (!setUp) SetBits(Bits::QualityFlags, 0x4, 1); break;
    case 3: if (!setUp) SetBits(Bits::QualityFlags, 0x4, 0); break;
    case 1: SetBits(Bits::QualityFlags, 0x4, 1); break;
    case 2: SetBits(Bits::QualityFlags, 0x4, 0); break;
    default: break;
    }
}

// Applies the option words first and the record's option bits after them, so the bits win: word 1
// at 1 sets flag 0x2, and option 0x20 then clears it. The words come from the record serving the
// current colour, the bits from the current record, and either part works without the other.
void CData::ApplyMediaQualityFlags() {
    MediaColorOptions o{};
    const bool have = GetMediaColorOptions(&o) != 0;
    if (have) {
        // Comes before CheckColorManagementForMedia, because whether management 1 is allowed
        // depends on the sub-mode.
        ApplyColorSubMode(o);
        if (o.word[0] == 1) SetBits(Bits::QualityFlags, 0x1, 1);
        else if (o.word[0] == 2) SetBits(Bits::QualityFlags, 0x1, 0);
        if (o.word[1] == 1 || o.word[1] == 4) SetBits(Bits::QualityFlags, 0x2, 1);
        else if (o.word[1] == 3 || o.word[1] == 5) SetBits(Bits::QualityFlags, 0x2, 0);
    }
    std::uint32_t options = 0;
    GetQualityOptions(GetCurrentMediaIndex(), &options);
    if (options & 0x10) SetBits(Bits::QualityFlags, 0x2, 1);
    if (options & 0x20) SetBits(Bits::QualityFlags, 0x2, 0);
    if (have) {
        if (o.word[2] == 1) SetBits(Bits::QualityFlags, 0x4, 1);
        else if (o.word[2] == 2) SetBits(Bits::QualityFlags, 0x4, 0);
    }
    if (options & 0x1) SetBits(Bits::QualityFlags, 0x4, 1);
    if (options & 0x2) SetBits(Bits::QualityFlags, 0x4, 0);
    if (have) CheckColorManagementForMedia(o);
    // The writes above went to QualityFlags alone, so the copies of both bits are refreshed at the
    // end.
    SetBits(Bits::ModeFlags432, 0x1, TestBits(Bits::QualityFlags, 0x1));
    SetBits(Bits::ModeFlags432, 0x2, TestBits(Bits::QualityFlags, 0x2));
}

void CData::ApplyQualityFlag8() {
    MediaColorOptions o{};
    if (GetMediaColorOptions(&o)) ApplyQualityFlag8FromOptions(o);
}

void CData::ApplyQualityFlag8FromOptions(const MediaColorOptions& o) {
    if (o.word[6] == 1) SetBits(Bits::QualityFlags, 0x8, 1);
    else if (o.word[6] == 2) SetBits(Bits::QualityFlags, 0x8, 0);
}

void CData::ApplyColorSubMode(const MediaColorOptions& o) {
    auto allowed = [&](int s) {
        switch (s) {
        case 3: return (o.word[3] & 0x1) != 0;
        case 1: return (o.word[3] & 0x2) != 0;
        case 2: return (o.word[3] & 0x4) != 0;
        case 0: return (o.word[3] & 0x8) != 0;
        default: return false;
        }
    };
    const int s = GetColorSubMode();
    if (s > 3 || allowed(s)) return;
    // The order is that of the bits in word 3, lowest first. With word 3 at 0x6 and sub-mode 0 in
    // use, 0 and 3 are refused and 1 is chosen. If no bit is set, the sub-mode stays.
    for (int candidate : {3, 1, 2, 0})
        if (allowed(candidate)) {
            SetColorSubMode(static_cast<std::uint16_t>(candidate));
            return;
        }
}

void CData::CheckColorManagementForMedia(const MediaColorOptions& o) {
    const std::uint16_t f = o.word[4];
    auto reset = [&] {
        SetColorManagementField(0);
        SetIcmMethod(3);
        ApplyDefaultColorMode();
    };
    static constexpr std::uint16_t kIcmBySubMode[4] = {0x4, 0x10, 0x20, 0x8};
    const int sub = GetColorSubMode();
    // Management 1 needs the bit belonging to the sub-mode, for instance 0x10 for sub-mode 1; the
    // other managements have one fixed bit each. Every test reads the management again and so sees
    // what an earlier reset left.
    if (GetColorManagement() == 1 && (sub > 3 || !(f & kIcmBySubMode[sub]))) reset();
    if (!(f & 0x2) && GetColorManagement() == 2) reset();
    if (!(f & 0x200) && GetColorManagement() == 6) ReapplyDefaultColorManagementMode();
    if (!(f & 0x400) && GetColorManagement() == 7) {
        reset();
        ApplyModeEntryColorDefaults();
    }
}

void CData::RefreshColorSubMode() {
    MediaColorOptions o{};
    if (GetMediaColorOptions(&o)) ApplyColorSubMode(o);
}

// Media option items -----------------------------------------------------------------------------

void CData::SetMediaOption14(int v) {
    // The record, its definition and its mode value are read first, because the search below
    // selects another record. Passing r as the default keeps the present record when nothing
    // matches.
    const std::uint16_t r = GetCurrentMediaIndex();
    std::int32_t def = 0;
    GetMediaPaperDefIndex(r, &def);
    SetQualityFlag(0x1, v != 0, true);
    FindMediaRecordForOptions(0xC0, v ? 0x40 : 0x80, GetCurrentMediaTypeIndex(), def, GetMediaRecordModeValue(r), r);
    MediaColorOptions o{};
    // Kind 1 is used only when word 0 is neither 0 nor 3, because there it would replace the value
    // just chosen by the default: with word 0 at 0 and v 0, the flag would come back on. Kind 2
    // keeps the choice.
    const bool rule = GetMediaColorOptions(&o) && o.word[0] != 0 && o.word[0] != 3;
    ApplyQualityFlagRules(rule ? 1 : 2);
    ApplyQualityFlag4Rule(1);
}

void CData::SetMediaOption15(int v) {
    const std::uint16_t r = GetCurrentMediaIndex();
    std::int32_t def = 0;
    GetMediaPaperDefIndex(r, &def);
    SetBits(Bits::QualityFlags, 0x4, v != 0);
    FindMediaRecordForOptions(0x03, v ? 0x1 : 0x2, GetCurrentMediaTypeIndex(), def, GetMediaRecordModeValue(r), r);
    // The record found may force flags 0x1 and 0x2, so these are checked again; this rule does not
    // touch flag 0x4.
    ApplyQualityFlagRules(2);
}

void CData::SetMediaOption16(int v) {
    const std::uint16_t r = GetCurrentMediaIndex();
    std::int32_t def = 0;
    GetMediaPaperDefIndex(r, &def);
    SetQualityFlag(0x2, v != 0, true);
    FindMediaRecordForOptions(0x30, v ? 0x10 : 0x20, GetCurrentMediaTypeIndex(), def, GetMediaRecordModeValue(r), r);
    ApplyQualityFlagRules(2);
}

void CData::SetMediaOption17(int v) {
    const std::uint16_t r = GetCurrentMediaIndex();
    std::int32_t def = 0;
    std::uint32_t options = 0;
    GetMediaPaperDefIndex(r, &def);
    GetQualityOptions(r, &options);
    // The present record's own option bits are the wanted ones, so the new record should differ in
    // its mode value alone. If none of those bits is set, wanted is 0 and the option tests are
    // off.
    FindMediaRecordForOptions(0xF3, options & 0xF3, GetCurrentMediaTypeIndex(), def, v ? 1 : 0, 0);
    ApplyQualityFlagRules(2);
    ApplyQualityFlag4Rule(1);
    UpdatePageLayout();
    FixScaleForFit();
}

void CData::SyncIcmMethodAndMediaType() {
    // Under managements 0 and 1 the method is 2 or 3, depending on the ICM mode. Under any other
    // management the ICM mode is cleared, but only if the method field is marked as present.
    if (GetColorManagement() == 0 || GetColorManagement() == 1) SetIcmMethod(GetIcmMode() == 1 ? 2 : 3);
    else if (GetFields() & kDmIcmMethod) ClearIcmMode();
    std::uint32_t id = 0;
    if (GetMediaNumber(GetCurrentMediaTypeIndex(), &id)) SetMediaType(id);
}

}  // namespace kv::driverui
