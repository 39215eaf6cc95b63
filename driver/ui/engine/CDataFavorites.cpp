// Favourites of the user-settings file (finding, matching and applying them) and the selection
// checks that test a mode entry, favourite, papers, media and source against what the model
// allows for that source.
#include <cstdint>
#include <cstring>
#include <vector>

#include "driver/ui/engine/CData.h"

namespace kv::driverui {

namespace {
constexpr std::uint16_t kItemJobFlag = 266;
constexpr std::size_t kFavoriteCodeAt = 0x808, kFavoriteQualityAt = 0x80C;
// Bits of dwStateFlags460 a favourite never changes.
constexpr std::uint32_t kKept460 = 16 | 64 | 32 | 2048 | 0x10000 | 0x20000 | 0x40000 | 128;

// A count that cannot be read becomes 0, so the loops over favourites simply do nothing.
std::uint16_t FavoriteCount(modeldata::CUcf& ucf) {
    std::uint32_t n = 0;
    return ucf.GetFavoriteCount(&n) ? static_cast<std::uint16_t>(n) : 0;
}
}  // namespace

// Returns the index of the first favourite with this code, or -1. Entries whose code cannot be
// read are skipped.
int CData::FindFavoriteById(std::uint32_t id) {
    const std::uint16_t n = FavoriteCount(*this);
    for (std::uint16_t i = 0; i < n; ++i) {
        std::uint32_t code = 0;
        if (GetFavoriteCode(i, &code) && code == id) return i;
    }
    return -1;
}

int CData::GetCurrentFavoriteName(char16_t* name, std::size_t chars) {
    const int i = FindFavoriteById(GetFavoriteId());
    if (i < 0 || !name || chars == 0) return 0;
    return GetFavoriteTitle(static_cast<std::uint16_t>(i), name, chars);
}

// Compares the current settings with the stored favourite, but only while the state field is 2.
// Only the public fields listed below count; differences in the driver's private part are not
// noticed. The change is recorded here and never taken back.
void CData::CheckCurrentFavorite() {
    if (GetFavoriteStateField() != 2) return;
    const int i = FindFavoriteById(GetFavoriteId());
    if (i < 0) return;
    DriverDevMode f;
    if (!GetFavoriteDevMode(static_cast<std::uint16_t>(i), &f, sizeof f)) return;
    const DriverDevMode& d = *GetDevModeBlock();
    const bool same = d.dmOrientation == f.dmOrientation && d.dmPaperSize == f.dmPaperSize &&
                      d.dmPaperLength == f.dmPaperLength && d.dmPaperWidth == f.dmPaperWidth && d.dmCopies == f.dmCopies &&
                      d.dmDefaultSource == f.dmDefaultSource && d.dmColor == f.dmColor && d.dmDuplex == f.dmDuplex &&
                      d.dmCollate == f.dmCollate && d.dmICMMethod == f.dmICMMethod && d.dmICMIntent == f.dmICMIntent &&
                      d.dmDitherType == f.dmDitherType;
    if (!same) SetFavoriteChanged();
}

// Replaces the current settings with a favourite while keeping some state of the session. The
// record must hold at least 0x810 bytes, because the code and the quality mode are read at 0x808
// and 0x80C.
int CData::ApplyFavoriteRecord(const std::uint8_t* record) {
    if (!record) return 0;
    // The file is the user's: only a DEVMODE of this driver is taken, and it is brought into the
    // model's ranges as an import is.
    if (!IsOwnDevMode(record, kDevModeSize)) return 0;
    // These values are saved first because SetDevModeBlock overwrites the words they live in.
    const std::uint32_t s460 = GetBitsWord(Bits::State460) & kKept460;
    const int icmOverride = TestBits(Bits::State456, 0x4000);
    const int s456bit16 = TestBits(Bits::State456, 16);
    const std::uint32_t messages = Priv().dwMessageDialogFlags;
    SetDevModeBlock(record);
    SetFavoriteId(modeldata::LoadU32(record + kFavoriteCodeAt));
    // Merges the two words: the kept bits come from the former settings, all others from the
    // favourite.
    SetBitsWord(Bits::State460, (GetBitsWord(Bits::State460) & ~kKept460) | s460);
    SetIcmOverride(icmOverride);
    SetBits(Bits::State456, 16, s456bit16);
    Registry().SetItemDword(kItemJobFlag, 0);
    // Only bits 0x20 and 0x100 are carried over from before; the other message flags are the
    // favourite's.
    Priv().dwMessageDialogFlags = (Priv().dwMessageDialogFlags & ~0x120u) | (messages & 0x120u);
    Priv().wQualityMode = static_cast<std::uint16_t>(modeldata::LoadU32(record + kFavoriteQualityAt));
    // Runs after the last field has been restored, so the whole combination is brought into range.
    NormalizeDevModeValues();
    EnsureSettingsInvariants();
    return 1;
}

// Builds the record that ApplyFavoriteRecord expects: the DEVMODE, then the code and the quality
// mode at their fixed places. Returns 0 for a bad index or when the DEVMODE or the code cannot be
// read.
int CData::ApplyFavorite(int index) {
    const std::uint16_t n = FavoriteCount(*this);
    if (index < 0 || index >= n) return 0;
    const auto i = static_cast<std::uint16_t>(index);
    std::vector<std::uint8_t> record(modeldata::kFavoriteSize, 0);
    std::uint32_t code = 0, quality = 0;
    if (!GetFavoriteDevMode(i, record.data(), kDevModeSize) || !GetFavoriteCode(i, &code)) return 0;
    // The quality mode is optional: if it cannot be read, 0 is stored.
    GetFavoriteQualityMode(i, &quality);
    modeldata::StoreU32(&record[kFavoriteCodeAt], code);
    modeldata::StoreU32(&record[kFavoriteQualityAt], quality);
    if (!ApplyFavoriteRecord(record.data())) return 0;
    if (IsDuplexOn()) RefreshDuplexDependencies();
    return 1;
}

// Selection checks -------------------------------------------------------------------------------

int CData::FindModeEntryOfKind(int kind, std::uint16_t* index) {
    if (index) *index = 0;
    std::uint32_t a = 0, b = 0, c = 0, all = 0;
    GetGroupACount(&a);
    GetGroupBCount(&b);
    GetGroupCCount(&c);
    GetModeEntryCount(&all);
    std::uint32_t first = 0, end = 0;
    // The groups lie one after another in a single table. With counts of 3, 2 and 4, kind 0 covers
    // entries 0 to 2, kind 1 covers 3 and 4, kind 4 covers 5 to 8, and kind 6 the whole table.
    switch (kind) {
    case 0: end = a; break;
    case 1: first = a; end = a + b; break;
    case 4: first = a + b; end = a + b + c; break;
    case 6: end = all; break;
    default: return 0;
    }
    std::uint8_t block[kPrintModeSize];
    GetPrintModeBlock(block);
    // The end is also limited by the total count, in case the group counts add up to more.
    for (std::uint32_t e = first; e < end && e < all; ++e) {
        std::uint8_t entry[modeldata::kModeEntrySize];
        if (!GetModeEntry(static_cast<std::uint16_t>(e), entry, sizeof entry)) continue;
        // Only the first kPrintModeSize bytes are compared; what follows in the entry does not
        // affect the match.
        if (std::memcmp(entry, block, kPrintModeSize) == 0) {
            if (index) *index = static_cast<std::uint16_t>(e);
            return 1;
        }
    }
    return 0;
}

// Tests the parts shared by both public checks and returns one bit for each failure: 0x1 mode
// entry, 0x2 favourite, 0x10 media type, 0x20 media. The source's selection bit is handed back for
// the caller's own paper tests.
std::uint32_t CData::CheckSelectionCommon(std::uint16_t flags, std::uint16_t modeEntry, std::uint16_t favorite,
                                          std::uint16_t mediaType, std::uint16_t media, std::uint16_t source,
                                          std::uint32_t* selectionBit) {
    std::uint32_t failed = 0;
    const std::uint16_t kind = GetFavoriteStateField();
    // Kinds 2, 3 and 5 are not checked for a mode entry. For the others, an entry the caller did
    // not supply is looked up from the current print mode.
    if (!(flags & 0x1) && kind != 2 && kind != 3 && kind != 5) {
        if (!FindModeEntryOfKind(kind, &modeEntry)) failed |= 0x1;
    }
    const std::uint32_t s = GetSourceSelectionBit(source);
    *selectionBit = s;
    // Skipped after a failed lookup, because modeEntry then holds 0 and would test an unrelated
    // entry.
    if (!(failed & 0x1) && kind != 2 && kind != 3 && kind != 5 && !TestModeEntryFlags60(modeEntry, s)) failed |= 0x1;
    if ((flags & 0x2) && !TestFavoriteAvailability(favorite, s)) failed |= 0x2;
    if (!TestMediaAvailability(mediaType, s)) failed |= 0x10;
    if (!TestQualityAvailability(media, s)) failed |= 0x20;
    return failed;
}

// Checks a selection given by table indices. Word 0 says which of the other words are valid; a
// value not supplied comes from the current settings. The result is 0 when nothing failed, but
// also for a null selection or when the data cannot be loaded.
std::uint32_t CData::CheckSelectionByIndex(const std::uint16_t* selection) {
    if (!selection || !EnsureLoaded()) return 0;
    const std::uint16_t flags = selection[0];
    const bool userSelected = IsUserPaperSelected() != 0;
    const std::uint16_t paper = (flags & 0x4) ? selection[3] : static_cast<std::uint16_t>(GetPaperIndex());
    // A user paper is tested when one is supplied or one is currently selected; the model paper is
    // tested only when none is selected.
    const bool testUser = (flags & 0x8) || userSelected;
    const std::uint16_t user = (flags & 0x8) ? selection[4] : GetUserPaperIndex();
    const std::uint16_t mediaType = (flags & 0x10) ? selection[5] : GetCurrentMediaTypeIndex();
    const std::uint16_t media = (flags & 0x20) ? selection[6] : GetCurrentMediaIndex();
    const std::uint16_t source = (flags & 0x40) ? selection[7] : static_cast<std::uint16_t>(GetSourceIndex());
    std::uint32_t s = 0;
    std::uint32_t failed = CheckSelectionCommon(flags, selection[1], selection[2], mediaType, media, source, &s);
    if (!userSelected && !IsPaperUsable(paper, s)) failed |= 0x4;
    if (testUser && !TestUserPaperAvailability(user, s)) failed |= 0x8;
    return failed;
}

// Like CheckSelectionByIndex, but the papers are given by code and the words lie at other
// positions, so the two selection arrays are not interchangeable.
std::uint32_t CData::CheckSelection(const std::uint16_t* selection) {
    if (!selection || !EnsureLoaded()) return 0;
    const std::uint16_t flags = selection[0];
    const int document = (flags & 0x100) ? static_cast<std::int16_t>(selection[4]) : GetPaperSize();
    const int printed = (flags & 0x80) ? static_cast<std::int16_t>(selection[6]) : GetPaperCodeField();
    const std::uint16_t mediaType = (flags & 0x10) ? selection[8] : GetCurrentMediaTypeIndex();
    const std::uint16_t media = (flags & 0x20) ? selection[9] : GetCurrentMediaIndex();
    const std::uint16_t source = (flags & 0x40) ? selection[10] : static_cast<std::uint16_t>(GetSourceIndex());
    std::uint32_t s = 0;
    std::uint32_t failed = CheckSelectionCommon(flags, selection[1], selection[2], mediaType, media, source, &s);
    std::uint16_t found = 0;
    // A paper passes if either the model list or the user list has it for this source. The result
    // bits differ from the input flags: the document paper is flagged by 0x100 but fails as 0x80,
    // and the printed paper is flagged by 0x80 but fails as 0x40.
    if (!FindPaperForMode(1, document, &found, source) && !FindUserPaperForMode(1, document, &found, source)) failed |= 0x80;
    if (!FindPaperForMode(2, printed, &found, source) && !FindUserPaperForMode(2, printed, &found, source)) failed |= 0x40;
    return failed;
}

}  // namespace kv::driverui

// User-defined paper upkeep -----------------------------------------------------------------------

namespace kv::driverui {

// Prefers the paper with code 256 if the current source offers it, otherwise the last model paper,
// and 0 when the model has no papers.
std::uint16_t CData::DefaultUserPaperIndex() {
    std::uint16_t i = 0;
    if (FindPaperForCurrentSource(0, 256, &i)) return i;
    return static_cast<std::uint16_t>(PaperCount() > 0 ? PaperCount() - 1 : 0);
}

// An index beyond the model papers, as a user paper has, is replaced by the default index.
int CData::CurrentModelPaperCode() {
    const int p = GetPaperIndex();
    return GetPaperCodeByIndex(p >= 0 && p < PaperCount() ? p : DefaultUserPaperIndex());
}

bool CData::ReadUserPaperSize(int code, std::int32_t size[2], std::uint16_t* unit) {
    std::uint16_t u = 0;
    // Starts at 1, so a unit that cannot be read counts as unit 1; any value other than 1 is
    // reported as 2.
    std::int32_t raw = 1;
    if (!FindUserPaperByCode(code, &u) || !GetUserPaperExtentRaw(u, size, 2 * sizeof(std::int32_t))) return false;
    GetUserPaperUnit(u, &raw);
    *unit = raw == 1 ? 1 : 2;
    return true;
}

// Runs an edit on each favourite that uses the paper code as document or printed paper. The
// favourite is pushed as the current DEVMODE, so the ordinary getters and setters work on it, and
// after the pop the result is written back. Favourites that cannot be read or pushed are left
// unchanged.
template <typename Edit>
void CData::EditFavoritesUsing(int code, Edit edit) {
    const std::uint16_t n = FavoriteCount(*this);
    for (std::uint16_t f = 0; f < n; ++f) {
        DriverDevMode block;
        if (!GetFavoriteDevMode(f, &block, sizeof block)) continue;
        if (block.dmPaperSize != code && block.wPaperCode != code) continue;
        if (!PushDevMode(&block)) continue;
        edit();
        PopDevMode(&block);
        SetFavoriteDevMode(f, &block, sizeof block);
    }
}

// Moves the favourites away from a paper about to be deleted. It reads the paper's size and unit
// first and returns if they are missing, so it must run before the deletion.
void CData::RepairFavoritesForDeletedPaper(int code) {
    std::int32_t size[2] = {};
    std::uint16_t unit = 1;
    if (!ReadUserPaperSize(code, size, &unit)) return;
    const std::uint16_t fallback = DefaultUserPaperIndex();
    EditFavoritesUsing(code, [&] {
        const bool viaSetters = IsRollSource(static_cast<std::uint16_t>(GetSourceIndex())) || GetPaperSize() == 256 ||
                                GetPaperCodeField() == 256;
        // Both answers are taken before anything is changed, so that replacing the document paper
        // cannot affect the test of the printed one.
        const bool document = GetPaperSize() == code, printed = GetPaperCodeField() == code;
        if (viaSetters) {
            if (document) SetPaperSize(static_cast<std::int16_t>(CurrentModelPaperCode()));
            if (printed) SetPaperCode(static_cast<std::uint16_t>(CurrentModelPaperCode()));
            // Leaves only the edit function; EditFavoritesUsing still pops and stores the
            // favourite.
            return;
        }
        // The favourite keeps its dimensions: the code becomes 256 and the deleted paper's size
        // and unit are stored below.
        if (document) {
            SetPaperSizeField(256);
            SetPaperIndexField(static_cast<std::int16_t>(fallback));
        }
        if (printed) SetPaperCodeField(256);
        SetUserPaperSize(size[0], size[1]);
        SetUserPaperUnitField(unit);
    });
}

// Repairs the favourites, deletes the paper, renumbers and saves, in that order. The return value
// tells whether the paper was found; the file is saved in both cases.
int CData::DeleteUserPaper(int code) {
    std::uint16_t user = 0;
    const bool found = FindUserPaperByCode(code, &user) != 0;
    if (found) RepairFavoritesForDeletedPaper(code);
    DeleteUserPaperByCode(static_cast<std::int16_t>(code));
    const std::uint16_t n = FavoriteCount(*this);
    for (std::uint16_t f = 0; f < n; ++f) {
        DriverDevMode block;
        // Indices below PaperCount() are model papers, which a deletion does not shift.
        if (!GetFavoriteDevMode(f, &block, sizeof block) || block.wPaperIndex < PaperCount()) continue;
        std::uint16_t position = 0;
        if (!FindUserPaperForCurrentSource(2, block.dmPaperSize, &position)) continue;
        // User papers are numbered after the model papers: with 20 model papers, position 2
        // becomes index 22.
        block.wPaperIndex = static_cast<std::int16_t>(PaperCount() + position);
        SetFavoriteDevMode(f, &block, sizeof block);
    }
    CUcf::Save(0);
    return found ? 1 : 0;
}

// Brings the favourites that use a user paper up to its present size and unit. If the paper is no
// longer offered for a favourite's source, that favourite falls back to code 256 or, for a roll
// source, to a model paper.
void CData::SyncUserPaperSelection(int code) {
    std::int32_t size[2] = {};
    std::uint16_t unit = 1;
    if (!ReadUserPaperSize(code, size, &unit)) return;
    const std::uint16_t fallback = DefaultUserPaperIndex();
    bool roll = false;
    EditFavoritesUsing(code, [&] {
        const auto source = static_cast<std::uint16_t>(GetSourceIndex() < 0 ? 0 : GetSourceIndex());
        if (IsRollSource(source)) roll = true;
        std::uint16_t u = 0;
        // Updates the document paper of the pushed favourite. The roll case ends after the setter;
        // the other two cases store size and unit and then run the paper-change check.
        auto document = [&](int kind) {
            const bool found = FindUserPaperForMode(kind, code, &u, source) != 0;
            if (!found && roll) return SetPaperSize(static_cast<std::int16_t>(CurrentModelPaperCode()));
            if (!found) {
                SetPaperSizeField(256);
                SetPaperIndexField(static_cast<std::int16_t>(fallback));
            }
            SetUserPaperSize(size[0], size[1]);
            SetUserPaperUnitField(unit);
            ValidatePaperChange(13);
        };
        // With this flag the document and printed papers are separate and each is looked up in its
        // own mode; without it the printed code simply copies the document size.
        if (TestBits(Bits::PaperFlags888, 0x1)) {
            if (GetPaperSize() == code) document(1);
            if (GetPaperCodeField() == code) {
                const bool found = FindUserPaperForMode(2, code, &u, source) != 0;
                if (!found && roll) {
                    SetPaperCode(static_cast<std::uint16_t>(CurrentModelPaperCode()));
                } else {
                    if (!found) SetPaperCodeField(256);
                    SetUserPaperSize(size[0], size[1]);
                    SetUserPaperUnitField(unit);
                    // Sends the stored code through the full setter once size and unit are in
                    // place.
                    SetPaperCode(GetPaperCodeField());
                }
            }
        } else {
            if (GetPaperSize() == code) document(0);
            SetPaperCodeField(static_cast<std::uint16_t>(GetPaperSize()));
        }
    });
    // Saved once after the loop, not for each favourite.
    CUcf::Save(0);
}

}  // namespace kv::driverui
