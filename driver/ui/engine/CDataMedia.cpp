// Media, colour mode and quality resolution: a requested media, colour mode and quality (each may
// stay as it is) becomes one existing mode entry (strategy 1) or media-quality record (strategy 2),
// with the fixed fallbacks when the request does not exist; and the queries of the user
// interface, the settings API and the print-ticket provider over the qualities of a media.
#include <algorithm>
#include <cstring>

#include "driver/ui/engine/CData.h"
#include "driver/ui/modeldata/ModelDataLayout.h"

namespace kv::driverui {

using modeldata::CfgTable;
using modeldata::LoadU16;
namespace quality = modeldata::quality;

namespace {
// Maps a colour mode to its bit in a record's colour mask: 0 gives 0x1, 1 gives 0x2, 2 gives 0x8.
// Other values give 0, which MediaRecordAllowsColor treats as not allowed.
constexpr std::uint16_t ColourBit(int colour) { return colour == 0 ? 0x1 : colour == 1 ? 0x2 : colour == 2 ? 0x8 : 0; }
// Has two uses: in a request it means "keep the current value", and as the level passed to
// FindMediaRecordForQuality it means "match by quality id instead of by level".
constexpr int kKeep = -1;
}  // namespace

// The arguments of a resolution, completed against the current settings; `changed` has bit 0x1
// media, 0x2 colour mode, 0x4 level or quality, 0x8 quality mode, 0x10 mode value.
struct CData::MediaRequest {
    // Unsigned, so a requested -1 cannot be recognised here; mediaGiven decides whether the field
    // counts or is replaced by the current media.
    std::uint32_t media;
    int level;
    int quality;
    int colour;
    int qualityMode;
    int modeValue;
    bool mediaGiven;
    // Records whether the caller asked for a level. CompleteMediaRequest overwrites a level of -1
    // with the current one, so this can no longer be read from level afterwards.
    bool levelGiven;
    bool colourGiven;
    unsigned changed;
};

// Records and media-list entries -----------------------------------------------------------------

std::uint16_t CData::MediaRecordCount() { return EnsureLoaded() ? CCfgDat::Count(CfgTable::Quality) : 0; }

// The count is capped at 65535 so that it fits the 16-bit index with which FindMediaListIndex
// walks the list.
std::uint16_t CData::AllMediaCount() {
    std::uint32_t n = 0;
    GetMediaCountEx(&n, 0);
    return static_cast<std::uint16_t>(std::min<std::uint32_t>(n, 0xFFFF));
}

// Flag 0x80 hides a record until m_bMediaModeSynced is set. An index past the table is not visible
// either, so callers need no range check of their own.
int CData::IsMediaRecordVisible(std::uint16_t i) {
    return i < MediaRecordCount() && (m_bMediaModeSynced || !HasMediaFlag(i, 0x80));
}

int CData::MediaRecordAllowsColor(std::uint16_t i, int colorMode) {
    const std::uint16_t bit = ColourBit(colorMode);
    return bit != 0 && TestQualityColorModes(i, bit);
}

// Reads one 16-bit word of a record's sub-block for the given colour. The record index and the end
// of the word (offset + 2) are checked before the table is touched; on failure the result is 0 and
// *out stays unwritten.
int CData::ReadSubBlockWord(std::uint16_t record, int colour, std::size_t offset, std::uint32_t* out) {
    std::size_t sub = 0;
    if (!out || !GetMediaModeSubBlock(colour, &sub) || record >= MediaRecordCount() || offset + 2 > quality::kSubBlockSize)
        return 0;
    *out = LoadU16(CCfgDat::Record(CfgTable::Quality, record) + sub + offset);
    return 1;
}

// A record carries two quality ids, one for colour mode 1 and one shared by the other modes. An id
// is therefore only comparable with ids read for the same side.
int CData::GetMediaRecordQualityId(std::uint16_t i, int colorMode) {
    std::uint32_t v = 0;
    if (colorMode == 1) GetMediaModeWord3C_0(i, &v);
    else GetMediaModeWord3C_1(i, &v);
    return static_cast<int>(v);
}

// The level is not taken from the media record itself but from the paper definition it points to.
// A missing or negative definition index gives 0, the value that makes a resolution go by quality
// id.
int CData::GetMediaRecordLevel(std::uint16_t i) {
    std::int32_t definition = 0;
    std::uint32_t level = 0;
    if (!GetMediaPaperDefIndex(i, &definition) || definition < 0) return 0;
    GetPaperDefLevel(static_cast<std::uint16_t>(definition), &level);
    return static_cast<int>(level);
}

// The kind also depends on the colour side; -1 means that it could not be read and matches none of
// the kinds tested in this code.
int CData::GetMediaRecordKind(std::uint16_t i, int colorMode) {
    std::int32_t kind = -1;
    if (colorMode == 1) GetQualitySub08_M1(i, &kind);
    else GetQualitySub08_M0(i, &kind);
    return kind;
}

int CData::GetMediaRecordModeId(std::uint16_t i) {
    std::int32_t v = 0;
    GetQualityModeId(i, &v);
    return v;
}

int CData::GetMediaRecordModeValue(std::uint16_t i) {
    std::int32_t v = 0;
    GetQualityModeValue(i, &v);
    return v;
}

std::uint32_t CData::GetMediaRecordMediaId(std::uint16_t i) {
    std::uint32_t v = 0;
    GetMediaIdAt(i, &v);
    return v;
}

// Media records and mode entries are searched by base id, so callers convert the id first. An id
// without a base stands for itself.
std::uint32_t CData::BaseMediaIdOf(std::uint32_t mediaId) {
    std::uint32_t base = 0;
    return GetBaseMediaId(mediaId, &base) ? base : mediaId;
}

// The default belongs to the base medium and to the colour side. A medium that is not in the table
// gives 0, which callers cannot tell from a default id of 0.
int CData::GetMediaDefaultQuality(std::uint32_t mediaId, int colorMode) {
    const int i = FindMediaById(BaseMediaIdOf(mediaId));
    if (i < 0) return 0;
    std::uint32_t q = 0;
    if (colorMode == 1) GetMediaTypeByte2CAt(static_cast<std::uint16_t>(i), &q);
    else GetMediaTypeByte2D(static_cast<std::uint16_t>(i), &q);
    return static_cast<int>(q);
}

// Returns 0 when the id is not listed, which is also the index of the first entry; a caller that
// must know the difference has to compare the id at the returned index.
std::uint16_t CData::FindMediaListIndex(std::uint32_t mediaId) {
    const std::uint16_t n = AllMediaCount();
    for (std::uint16_t i = 0; i < n; ++i) {
        std::uint32_t id = 0;
        if (GetMediaNumber(i, &id) && id == mediaId) return i;
    }
    return 0;
}

std::uint16_t CData::GetMediaListIndexOfRecord(std::uint16_t i) {
    if (i >= MediaRecordCount()) return 0;
    return FindMediaListIndex(GetMediaRecordMediaId(i));
}

// Sets media id and mode id together, since the two identify the record. A hidden or out-of-range
// index leaves the settings as they are.
void CData::SelectMediaRecord(std::uint16_t i) {
    if (!IsMediaRecordVisible(i)) return;
    SetCurrentMediaId(GetMediaRecordMediaId(i));
    SetMediaModeId(static_cast<std::int16_t>(GetMediaRecordModeId(i)));
}

// The cap at 65535 keeps the loops' casts of the entry index to 16 bits from wrapping.
int CData::ModeEntryCount() {
    std::uint32_t n = 0;
    GetModeEntryCount(&n);
    return static_cast<int>(std::min<std::uint32_t>(n, 0xFFFF));
}

// Colour mode 0 is ruled out first, by the model capability 2048 or by media flag 128, whatever
// the tables hold. After that a single matching mode entry (way 1) or media record (other ways) is
// enough to make the colour available.
int CData::IsColorUnavailableForMedia(std::uint32_t mediaId, int colorMode, int way) {
    if (TestModelCapsB(2048) && colorMode == 0) return 1;
    const int listed = FindMediaById(BaseMediaIdOf(mediaId));
    if (listed >= 0 && TestMediaFlags08(static_cast<std::uint16_t>(listed), 128) && colorMode == 0) return 1;
    if (way == 1) {
        const int n = ModeEntryCount();
        for (int e = 0; e < n; ++e) {
            std::uint32_t id = 0;
            std::int32_t colour = -1;
            if (GetModeEntryMediaId(static_cast<std::uint16_t>(e), &id) && id == BaseMediaIdOf(mediaId) &&
                GetModeEntryColorMode(static_cast<std::uint16_t>(e), &colour) && colour == colorMode)
                return 0;
        }
        return 1;
    }
    // The media records of the media (the group value is the record's media id): colour 1 needs
    // colour bit 0x2, the other colour modes bit 0x1.
    const std::uint32_t base = BaseMediaIdOf(mediaId);
    const std::uint16_t need = colorMode == 1 ? 0x2 : 0x1;
    for (std::uint16_t i = 0; i < MediaRecordCount(); ++i)
        if (GetMediaRecordMediaId(i) == base && TestQualityColorModes(i, need)) return 0;
    return 1;
}

int CData::MediaAllowsSource(std::uint16_t record, int sourceId) {
    return TestQualityAvailability(record, GetSourceSelectionBitById(sourceId));
}

int CData::MediaAllowsSourceIndex(std::uint16_t record, int sourceIndex) {
    return TestQualityAvailability(record, GetSourceSelectionBit(sourceIndex));
}

// Moves the stored method along with the bit: 3 becomes 1 when the override goes on, 1 becomes 3
// when it goes off, and other methods stay. The qualified calls go to the base setter and so
// bypass this class's SetIcmMethod, whose result depends on the same bit.
void CData::SetIcmOverride(int on) {
    const std::uint32_t method = GetIcmMethod();
    SetBits(Bits::State456, 0x4000, on);
    if (method == 3 && on) CDevMode::SetIcmMethod(1);
    else if (method == 1 && !on) CDevMode::SetIcmMethod(3);
}

// Resolution -------------------------------------------------------------------------------------

void CData::CompleteMediaRequest(MediaRequest& r) {
    // Starts from 0 and collects a bit for each argument that differs from the settings. An
    // argument that is given but equal to the current value counts as no change.
    r.changed = 0;
    if (!r.mediaGiven) r.media = GetCurrentMediaId();
    else if (r.media != GetCurrentMediaId()) r.changed |= 0x1;
    if (r.colour == kKeep) r.colour = GetColorMode();
    else if (r.colour != GetColorMode()) r.changed |= 0x2;
    const int L = GetModeWord330();
    const std::uint16_t current = GetCurrentMediaIndex();
    const int Q = GetMediaRecordQualityId(current, GetColorMode());
    // A kept level also brings back the current quality id, so a quality id passed along with
    // level -1 has no effect.
    if (r.level == kKeep) {
        r.level = L;
        r.quality = Q;
    } else if (r.level != L) {
        r.changed |= 0x4;
    } else if (r.level == 0) {
        if (r.quality == kKeep) r.quality = Q;
        else if (r.quality != Q) r.changed |= 0x4;
    }
    // Has no test for -1: callers must already have replaced a kept quality mode by a real one.
    if (r.qualityMode != GetQualityMode()) r.changed |= 0x8;
    const int value = GetMediaRecordModeValue(current);
    if (r.modeValue == kKeep) r.modeValue = value;
    else if (r.modeValue != value) r.changed |= 0x10;
}

// Returns the first entry that matches in the wanted colour, else the last one that matches in
// another colour, else -1. If entries 4 and 6 match with colour 0 and colour 1 is wanted, the
// result is 6; if entry 5 matches with colour 1, it is 5. Callers must therefore read the colour
// from the entry found.
int CData::FindModeEntryForQuality(std::uint32_t media, int quality, int level, int colour, bool byQualityId) {
    const std::uint32_t base = BaseMediaIdOf(media);
    const int n = ModeEntryCount();
    int last = -1;
    for (int e = 0; e < n; ++e) {
        const std::uint16_t entry = static_cast<std::uint16_t>(e);
        std::uint32_t id = 0;
        if (!GetModeEntryMediaId(entry, &id) || id != base) continue;
        std::int32_t entryLevel = 0, entryColour = -1;
        GetModeEntryQualityMode(entry, &entryLevel);
        GetModeEntryColorMode(entry, &entryColour);
        const bool match = byQualityId ? GetModeEntryRecordQuality(entry) == quality : entryLevel == level;
        if (!match) continue;
        if (entryColour == colour) return e;
        last = e;
    }
    return last;
}

// A mode entry is matched to the media record with the same media id and mode id, and that
// record's quality id is read for the entry's own colour. The result is -1 when an id cannot be
// read or no record fits.
int CData::GetModeEntryRecordQuality(std::uint16_t e) {
    std::int32_t modeId = 0, colour = 1;
    std::uint32_t media = 0;
    if (!GetModeEntryMediaModeCode(e, &modeId) || !GetModeEntryMediaId(e, &media)) return -1;
    GetModeEntryColorMode(e, &colour);
    // The entry's own record (not a hidden fallback of index 0).
    for (std::uint16_t i = 0; i < MediaRecordCount(); ++i)
        if (GetMediaRecordMediaId(i) == media && GetMediaRecordModeId(i) == modeId) return GetMediaRecordQualityId(i, colour);
    return -1;
}

// Returns false when the request equals the settings. The media type and colour fields are still
// written then, which brings them in line with the current media and colour mode.
bool CData::CompleteChangedMediaRequest(MediaRequest& r) {
    CompleteMediaRequest(r);
    if (r.changed != 0) return true;
    SetMediaType(r.media);
    SetColorField(DmColorOf(r.colour));
    return false;
}

int CData::ResolveByModeEntries(MediaRequest r, std::uint16_t* pRecordOut) {
    if (!CompleteChangedMediaRequest(r)) return -1;
    const bool mediaChanged = (r.changed & 0x1) != 0;
    if (IsColorUnavailableForMedia(r.media, r.colour, r.qualityMode)) {
        // Quality ids differ between the colour sides, so a switch from colour 1 to 0 also takes
        // the default quality of colour 0.
        if (r.colour == 1) {
            r.colour = 0;
            r.quality = GetMediaDefaultQuality(r.media, 0);
        } else {
            r.colour = 1;
        }
    }
    // A quality id of the previous media says nothing about the new one, so a media change starts
    // from the new media's default and searches by id, even if a level was given.
    const int look = mediaChanged ? GetMediaDefaultQuality(r.media, r.colour) : r.quality;
    const bool byId = mediaChanged || r.level == 0;
    int e = FindModeEntryForQuality(r.media, look, r.level, r.colour, byId);
    if (e < 0) e = FindModeEntryForQuality(r.media, GetMediaDefaultQuality(r.media, r.colour), r.level, r.colour, byId);
    if (e < 0) return 0;
    const std::uint16_t entry = static_cast<std::uint16_t>(e);
    if (pRecordOut) {
        std::int32_t modeId = 0;
        GetModeEntryMediaModeCode(entry, &modeId);
        *pRecordOut = FindMediaModeRecord(BaseMediaIdOf(r.media), modeId);
        return 1;
    }
    std::int32_t colour = 1;
    GetModeEntryColorMode(entry, &colour);
    // Read before CopyModeEntry so that bits 0x4 and 0x8 can be put back afterwards when the media
    // stays the same.
    const std::uint32_t flags = GetBitsWord(Bits::QualityFlags);
    SetMediaType(r.media);
    // Takes the entry's colour, not the requested one, because the search may have settled for an
    // entry of another colour.
    SetColorField(DmColorOf(colour));
    CopyModeEntry(entry);
    // Without a requested level the level word goes to 0, which makes later resolutions match by
    // quality id.
    if (!r.levelGiven) {
        SetModeWord330(0);
        if (!mediaChanged) SetBits(Bits::QualityFlags, 0x4, (flags & 0x4) != 0);
    }
    if (!mediaChanged) SetBits(Bits::QualityFlags, 0x8, (flags & 0x8) != 0);
    CDevMode::SetQualityMode(1);
    return 1;
}

// Scores the visible records of the media that allow the colour: 2 for that alone, 3 if quality or
// level fits too, 4 if the mode value also fits. The first record to reach a score keeps it, and a
// 4 ends the search. If record 3 fits the media only, 5 also the level and 8 everything, best goes
// from 3 to 5 and 8 is returned. Index -1 with score 0 means none.
CData::RecordMatch CData::FindMediaRecordForQuality(std::uint32_t media, int colour, int quality, int level, int modeValue) {
    const std::uint32_t base = BaseMediaIdOf(media);
    RecordMatch best{-1, 0};
    for (std::uint16_t i = 0; i < MediaRecordCount(); ++i) {
        if (!IsMediaRecordVisible(i) || GetMediaRecordMediaId(i) != base || !MediaRecordAllowsColor(i, colour)) continue;
        if (best.score < 2) best = {i, 2};
        const bool q = level == kKeep ? GetMediaRecordQualityId(i, colour) == quality : GetMediaRecordLevel(i) == level;
        if (!q) continue;
        if (best.score < 3) best = {i, 3};
        if (GetMediaRecordModeValue(i) == modeValue) return {i, 4};
    }
    return best;
}

// The sub-block word has one bit per control mode: 0x0010 allows mode 4, since 0x0010 >> 4 is 1.
// The range 0 to 15 keeps the shift inside the 16-bit word; an unreadable word allows nothing.
int CData::RecordAllowsControlMode(std::uint16_t i, int colour, int controlMode) {
    std::uint32_t allowed = 0;
    if (controlMode < 0 || controlMode > 15 || !ReadSubBlockWord(i, colour, quality::kSubControlModes, &allowed)) return 0;
    return (allowed >> controlMode) & 1u;
}

int CData::ResolveByMediaRecords(MediaRequest r, std::uint16_t* pRecordOut) {
    if (!CompleteChangedMediaRequest(r)) return -1;
    const bool mediaChanged = (r.changed & 0x1) != 0;
    // Levels 1 and 2 stand in for each other and 3 has no substitute. For another level, 0
    // included, both stay -1 and the searches go by quality id.
    int searchLevel = kKeep, fallbackLevel = kKeep;
    switch (r.level) {
    case 1: searchLevel = 1; fallbackLevel = 2; break;
    case 2: searchLevel = 2; fallbackLevel = 1; break;
    case 3: searchLevel = 3; fallbackLevel = 3; break;
    default: break;
    }
    if (IsColorUnavailableForMedia(r.media, r.colour, r.qualityMode)) {
        if (r.colour == 1) {
            r.colour = 0;
            r.quality = GetMediaDefaultQuality(r.media, 0);
        } else {
            r.colour = 1;
        }
    }
    const int fallbackQuality = GetMediaDefaultQuality(r.media, r.colour);
    RecordMatch m = FindMediaRecordForQuality(r.media, r.colour, r.quality, searchLevel, r.modeValue);
    // A second search is made only if the first was not a full match and either the media changed,
    // or the colour changed in a search by quality id. In other cases the partial match stands.
    if (m.score < 4 && (mediaChanged || ((r.changed & 0x2) && searchLevel == kKeep))) {
        const RecordMatch again = FindMediaRecordForQuality(r.media, r.colour, fallbackQuality, fallbackLevel, r.modeValue);
        // The comparison is strict, so on equal scores the record found for the original request
        // wins over the substitute.
        if (again.score > m.score) m = again;
    }
    if (m.index < 0) return 0;
    const std::uint16_t i = static_cast<std::uint16_t>(m.index);
    if (pRecordOut) {
        *pRecordOut = i;
        return 1;
    }
    // Must be read before SetColorModeField below, or the later test for a colour change would
    // compare the new colour with itself.
    const int oldColour = GetColorMode();
    SetMediaModeId(static_cast<std::int16_t>(GetMediaRecordModeId(i)));
    SetMediaType(r.media);
    SetCurrentMediaId(r.media);
    int colour = r.colour;
    if (m.score < 4) {
        if (colour == 1 && !MediaRecordAllowsColor(i, 1)) colour = 0;
        else if (colour == 0 && !MediaRecordAllowsColor(i, 0)) colour = 1;
    }
    SetColorModeField(static_cast<std::int16_t>(colour));
    if (mediaChanged) RecalcDependentSettings();
    else ApplyQualityFlag8();
    const int kind = GetMediaRecordKind(i, colour);
    // The level word becomes 0 only when the search went by quality id and the record is of kind 0
    // or 3; otherwise it takes the record's level, which may differ from the requested one after a
    // fallback.
    SetModeWord330(static_cast<std::int16_t>(searchLevel == kKeep && (kind == 0 || kind == 3) ? 0 : GetMediaRecordLevel(i)));
    SetColorField(DmColorOf(colour));
    if (colour == 0) SetColorManagementField(0);
    else if (colour == 2) SetColorManagementField(7);
    RefreshColorSubMode();
    // The colour control mode is reset to its default when the colour changed, or when colour 1
    // stays but the chosen record does not allow the control mode now set.
    if ((colour == 1 && !RecordAllowsControlMode(i, colour, GetColorControlMode())) || colour != oldColour)
        ApplyDefaultColorMode();
    CDevMode::SetQualityMode(0);
    SetFavoriteStateField(5);
    return 1;
}

int CData::ResolveMediaQuality(std::int32_t mediaId, int level, int qualityId, int colorMode, int qualityMode,
                               int modeValue, std::uint16_t* pRecordOut) {
    if (!EnsureLoaded()) return 0;
    MediaRequest r{};
    r.mediaGiven = mediaId != kKeep;
    r.media = static_cast<std::uint32_t>(mediaId);
    r.level = level;
    r.levelGiven = level != kKeep;
    r.quality = qualityId;
    r.colour = colorMode;
    r.colourGiven = colorMode != kKeep;
    r.qualityMode = qualityMode == kKeep ? GetQualityMode() : qualityMode;
    r.modeValue = modeValue;
    // -1: nothing asked for a change (only dmMediaType and dmColor were written).
    const int result = r.qualityMode == 1 ? ResolveByModeEntries(r, pRecordOut) : ResolveByMediaRecords(r, pRecordOut);
    // Both a request that changes nothing and one that finds no record end with 0, so 0 does not
    // by itself mean failure.
    if (result < 0) return 0;
    // A pure query ends here, before the ICM, page layout and colour updates that follow a change
    // of the settings.
    if (pRecordOut) return result;
    SyncIcmMethodAndMediaType();
    UpdatePageLayout();
    if (r.colourGiven && GetColorManagement() == 0) vValidate_ColCtrlICM();
    return result;
}

int CData::SelectMedia(std::int32_t mediaId, int colorMode) {
    return ResolveMediaQuality(mediaId, kKeep, kKeep, colorMode, kKeep, kKeep, nullptr);
}

// Returns 1 only for a full match (score 4), but a partial match is applied as well: a record that
// fits only media and colour still sets the mode id while the result is 0.
int CData::SelectMediaQuality(int qualityId) {
    if (!EnsureLoaded()) return 0;
    const RecordMatch m = FindMediaRecordForQuality(GetCurrentMediaId(), GetColorMode(), qualityId, kKeep,
                                                    GetMediaRecordModeValue(GetCurrentMediaIndex()));
    if (m.index >= 0) SetMediaModeId(static_cast<std::int16_t>(GetMediaRecordModeId(static_cast<std::uint16_t>(m.index))));
    SetModeWord330(static_cast<std::int16_t>(IsQualityAvailable(qualityId)));
    RecalcDependentSettings();
    return m.score == 4;
}

// Applies a quality rather than listing any: the first mode entry of the current media and colour
// whose record has this quality id replaces the print-mode block. Returns 1 when one was applied.
int CData::GetMediaQualityList(int qualityId) {
    if (!EnsureLoaded()) return 0;
    const std::uint32_t base = BaseMediaIdOf(GetCurrentMediaId());
    const int n = ModeEntryCount();
    for (int e = 0; e < n; ++e) {
        const std::uint16_t entry = static_cast<std::uint16_t>(e);
        std::uint32_t id = 0;
        std::int32_t colour = -1;
        if (!GetModeEntryMediaId(entry, &id) || id != base || !GetModeEntryColorMode(entry, &colour) ||
            colour != GetColorMode() || GetModeEntryRecordQuality(entry) != qualityId)
            continue;
        // Saved here and restored last, after both the block and the recalculation, so that bit
        // 0x8 comes through the change of entry as it was.
        const bool flag8 = TestBits(Bits::QualityFlags, 0x8) != 0;
        std::uint8_t block[modeldata::kModeEntrySize];
        if (!GetModeEntry(entry, block, sizeof block)) return 0;
        SetPrintModeBlock(block);
        RecalcDependentSettings();
        SetBits(Bits::QualityFlags, 0x8, flag8);
        return 1;
    }
    return 0;
}

// The result is a level, not a yes or no: that of the first visible record of the current media
// and colour with this quality id, or that of record 0 when none has it. SelectMediaQuality stores
// it as the level word.
int CData::IsQualityAvailable(int qualityId) {
    const std::uint32_t base = BaseMediaIdOf(GetCurrentMediaId());
    for (std::uint16_t i = 0; i < MediaRecordCount(); ++i)
        if (IsMediaRecordVisible(i) && GetMediaRecordMediaId(i) == base && MediaRecordAllowsColor(i, GetColorMode()) &&
            GetMediaRecordQualityId(i, GetColorMode()) == qualityId)
            return GetMediaRecordLevel(i);
    return GetMediaRecordLevel(0);
}

// Collects what the media offers in this colour: 0x2, 0x4 and 0x8 for levels 1, 2 and 3, and 0x1
// for kinds 0 and 3 or another level. A single record of kind 3 and level 2 gives 0x1 | 0x4 = 0x5.
int CData::GetQualityLevelFlags(std::uint32_t mediaId, int colorMode) {
    const std::uint32_t base = BaseMediaIdOf(mediaId);
    int flags = 0;
    for (std::uint16_t i = 0; i < MediaRecordCount(); ++i) {
        if (!IsMediaRecordVisible(i) || GetMediaRecordMediaId(i) != base || !MediaRecordAllowsColor(i, colorMode)) continue;
        const int kind = GetMediaRecordKind(i, colorMode);
        if (kind == 0 || kind == 3) flags |= 0x1;
        switch (GetMediaRecordLevel(i)) {
        case 1: flags |= 0x2; break;
        case 2: flags |= 0x4; break;
        case 3: flags |= 0x8; break;
        default: flags |= 0x1; break;
        }
    }
    return flags;
}

int CData::GetQualityListForMedia(std::uint32_t mediaId, int colorMode, std::uint32_t* pOut) {
    const std::uint16_t records = MediaRecordCount();
    // The working array holds one entry per record: distinct ids never outnumber the records.
    GlobalBlock work(GlobalAllocLocked(sizeof(std::uint32_t) * std::max<std::size_t>(records, 1)));
    if (!work) return 0;
    auto* ids = static_cast<std::uint32_t*>(work.get());
    const std::uint32_t base = BaseMediaIdOf(mediaId);
    int count = 0;
    for (std::uint16_t i = 0; i < records; ++i) {
        if (!IsMediaRecordVisible(i) || GetMediaRecordMediaId(i) != base || !MediaRecordAllowsColor(i, colorMode)) continue;
        const auto q = static_cast<std::uint32_t>(GetMediaRecordQualityId(i, colorMode));
        if (std::find(ids, ids + count, q) == ids + count) ids[count++] = q;
    }
    // With pOut null the call only counts. The copy comes after the whole walk, so a failed
    // allocation leaves the caller's array untouched.
    if (pOut) std::memcpy(pOut, ids, sizeof(std::uint32_t) * static_cast<std::size_t>(count));
    return count;
}

// Tests whether the current settings lead to a mode entry, without writing any. An entry of
// another colour also satisfies the search, so 1 does not prove that the current colour has an
// entry.
int CData::ValidateMediaQuality() {
    if (!EnsureLoaded()) return 0;
    MediaRequest r{};
    r.media = GetCurrentMediaId();
    r.level = kKeep;
    r.quality = kKeep;
    r.colour = kKeep;
    // Set to 1 since only mode entries are searched here; the `changed` bits that result are not
    // used.
    r.qualityMode = 1;
    r.modeValue = kKeep;
    CompleteMediaRequest(r);
    const bool byId = r.level == 0;
    int e = FindModeEntryForQuality(r.media, r.quality, r.level, r.colour, byId);
    // The second attempt goes by the media's default quality id, even when the first one went by
    // level.
    if (e < 0) e = FindModeEntryForQuality(r.media, GetMediaDefaultQuality(r.media, r.colour), r.level, r.colour, true);
    return e >= 0;
}

}  // namespace kv::driverui
