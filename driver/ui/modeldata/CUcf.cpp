/*
 * Keeps the favourites, user papers and file-name keys of the settings file in memory as raw
 * record blocks, and reads or writes the file as a whole. Operations first go through
 * EnsureUcfLoaded, which runs Load until version_ is set; after that they work on the blocks by
 * byte offset. Used records are packed at the front of each block, and the in-use counts bound
 * every index. Adding and deleting by code write the file at once, while the field setters, count
 * setters, RemoveUserPaper and new file-name keys change memory only until Save is called.
 */
#include "driver/ui/modeldata/CUcf.h"

#include <algorithm>
#include <cstring>

namespace kv::modeldata {

namespace {

// Offsets in a favourite record.
constexpr std::size_t kFavQuality = 0x14E;
// These offsets lie inside the first 1016 bytes, the block that CompareFavoriteDevMode compares.
// AddFavorite and PrepareFavorite edit some of them, so a stored block can differ from the one the
// caller passed in.
constexpr std::size_t kFavMedia = 0x150;
constexpr std::size_t kFavAvailability = 0x1A8;
constexpr std::size_t kFavFlags1AC = 0x1AC;
constexpr std::size_t kFavFlags1B4 = 0x1B4;
constexpr std::size_t kFavState = 0x1C4;
// The title follows the 1016-byte block. Title and text take 256 two-byte characters each: 0x3F8 +
// 0x200 = 0x5F8, and 0x5F8 + 0x200 = 0x7F8, where the 16 bytes of time begin.
constexpr std::size_t kFavTitle = 0x3F8;
constexpr std::size_t kFavText = 0x5F8;
constexpr std::size_t kFavTime = 0x7F8;
constexpr std::size_t kFavCode = 0x808;
// Offsets in a user-paper record.
constexpr std::size_t kPaperCode = 0x00;
constexpr std::size_t kPaperUnit = 0x04;
constexpr std::size_t kPaperLandscape = 0x06;
constexpr std::size_t kPaperExtent = 0x08;
constexpr std::size_t kPaperAvailability = 0x10;
constexpr std::size_t kPaperPosition = 0x38;
constexpr std::size_t kPaperState = 0x3A;
constexpr std::size_t kPaperFlags = 0x3C;
// 64 two-byte characters from 0x40 end at 0xC0, exactly the 192 bytes of a user-paper record.
constexpr std::size_t kPaperName = 0x40;

// Folds only a to z, so accented and other non-ASCII letters must match exactly. The result does
// not depend on the locale.
bool EqualNoAsciiCase(const Text& a, const Text& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'a' && x <= u'z') x = char16_t(x - 32);
        if (y >= u'a' && y <= u'z') y = char16_t(y - 32);
        if (x != y) return false;
    }
    return true;
}

// Maps a width to one of five fixed widths by range: 420 gives 402, 451 gives 500, 812 gives 799
// and 813 gives 827. Zero stays zero, so an unset width does not turn into a roll.
std::uint32_t SnapRollWidth(std::uint32_t w) {
    if (w == 0) return 0;
    if (w <= 450) return 402;
    if (w <= 548) return 500;
    if (w <= 698) return 598;
    if (w < 813) return 799;
    return 827;
}

}  // namespace

// Stops at the first zero character or after length characters, so a field filled to its end
// without a terminator is still read within its bounds.
Text ReadRecordText(const std::uint8_t* field, std::size_t length) {
    Text t;
    for (std::size_t i = 0; i < length; ++i) {
        const char16_t c = static_cast<char16_t>(LoadU16(field + 2 * i));
        if (!c) break;
        t.push_back(c);
    }
    return t;
}

// Clears the whole field first, so no tail of a longer old text is left behind. One character is
// kept for the terminator: a 256-character field stores at most 255. length must be at least 1,
// because length - 1 would wrap at 0.
void WriteRecordText(std::uint8_t* field, std::size_t length, const Text& text) {
    std::memset(field, 0, 2 * length);
    const std::size_t n = std::min(text.size(), length - 1);
    for (std::size_t i = 0; i < n; ++i) StoreU16(field + 2 * i, text[i]);
}

// A nonzero version_ is the mark of a completed load. When Load fails, or the model has no
// capacity for either kind, it stays 0 and the next call runs Load again.
int CUcf::EnsureUcfLoaded() { return version_ != 0 ? 1 : Load(); }

// The index is checked against the records in use, not the capacity, so free slots cannot be
// reached through the accessors. The pointer goes into the vector's storage and is valid only
// until that block is reassigned, as by Reload or DeleteFavorites.
std::uint8_t* CUcf::RecordAt(Kind kind, std::uint16_t index) {
    if (!EnsureUcfLoaded()) return nullptr;
    if (kind == Kind::Favorite) return index < favoritesInUse_ ? &favorites_[std::size_t(index) * kFavoriteSize] : nullptr;
    return index < papersInUse_ ? &papers_[std::size_t(index) * kUserPaperSize] : nullptr;
}

// Gives 1 when at least one bit of mask is set. An index out of range or a failed load gives 0 as
// well, the same as a clear flag.
int CUcf::FlagAt(Kind kind, std::uint16_t i, std::size_t off, CfgType type, std::uint32_t mask) {
    std::uint32_t v = 0;
    return ValueAt(kind, i, off, type, &v) && (v & mask) != 0;
}

int CUcf::ValueAt(Kind kind, std::uint16_t i, std::size_t off, CfgType type, std::uint32_t* out) {
    if (!out) return 0;
    const std::uint8_t* r = RecordAt(kind, i);
    if (!r) return 0;
    switch (type) {
    case CfgType::U8: *out = r[off]; break;
    // Sign-extends before widening, so a stored 0xFFFF comes out as 0xFFFFFFFF and becomes -1
    // again when the accessor casts it to a signed type.
    case CfgType::S16: *out = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int16_t>(LoadU16(r + off)))); break;
    case CfgType::U16: *out = LoadU16(r + off); break;
    default: *out = LoadU32(r + off); break;
    }
    return 1;
}

// Copies size bytes without comparing them with the field; the generated accessors pass the
// field's own size or check it beforehand.
int CUcf::PutAt(Kind kind, std::uint16_t i, std::size_t off, const void* in, std::size_t size) {
    if (!in) return 0;
    std::uint8_t* r = RecordAt(kind, i);
    if (!r) return 0;
    std::memcpy(r + off, in, size);
    return 1;
}

// field is the size the record defines and size is what the caller offers; they must be equal, so
// a block is never copied in part.
int CUcf::GetAt(Kind kind, std::uint16_t i, std::size_t off, std::size_t field, void* out, std::size_t size) {
    if (!out || size != field) return 0;
    const std::uint8_t* r = RecordAt(kind, i);
    if (!r) return 0;
    std::memcpy(out, r + off, size);
    return 1;
}

// capacity counts characters including the terminator. A longer text is cut to capacity - 1
// characters, still terminated, and the call still gives 1.
int CUcf::TextGetAt(Kind kind, std::uint16_t i, std::size_t off, std::size_t length, char16_t* out, std::size_t capacity) {
    if (!out || capacity == 0) return 0;
    const std::uint8_t* r = RecordAt(kind, i);
    if (!r) return 0;
    const Text t = ReadRecordText(r + off, length);
    const std::size_t n = std::min(t.size(), capacity - 1);
    std::copy(t.begin(), t.begin() + n, out);
    out[n] = 0;
    return 1;
}

int CUcf::TextSetAt(Kind kind, std::uint16_t i, std::size_t off, std::size_t length, const char16_t* in) {
    if (!in) return 0;
    std::uint8_t* r = RecordAt(kind, i);
    if (!r) return 0;
    Text t;
    // Reads at most length characters of the input, so it need not be terminated within a longer
    // buffer. WriteRecordText then keeps length - 1 of them.
    for (std::size_t k = 0; k < length && in[k]; ++k) t.push_back(in[k]);
    WriteRecordText(r + off, length, t);
    return 1;
}

int CUcf::GetFavoriteCount(std::uint32_t* out) {
    if (!out) return 0;
    // The count is set to 0 on failure too, so a caller that ignores the result loops over
    // nothing.
    if (!EnsureUcfLoaded()) {
        *out = 0;
        return 0;
    }
    *out = favoritesInUse_;
    return 1;
}

int CUcf::GetUserPaperCount(std::uint32_t* out) {
    if (!out) return 0;
    if (!EnsureUcfLoaded()) {
        *out = 0;
        return 0;
    }
    *out = papersInUse_;
    return 1;
}

// Reads the stored extent through the raw accessor and snaps only the copy handed out; the record
// keeps the width as it was entered. Only the width is snapped, and only when bit 1 of the unit is
// set: a stored 600 by 1100 with unit 2 gives 799 by 1100.
int CUcf::GetUserPaperExtent(std::uint16_t index, void* out, std::size_t size) {
    std::uint32_t extent[2];
    if (!GetUserPaperExtentRaw(index, extent, sizeof extent) || size != sizeof extent) return 0;
    std::int32_t unit = 0;
    GetUserPaperUnit(index, &unit);
    if (unit & 2) extent[0] = SnapRollWidth(extent[0]);
    std::memcpy(out, extent, sizeof extent);
    return 1;
}

int CUcf::CompareFavoriteDevMode(std::uint16_t index, const void* block, std::size_t size) {
    if (!block || size != 1016) return 0;
    const std::uint8_t* r = RecordAt(Kind::Favorite, index);
    return r && std::memcmp(r, block, 1016) == 0;
}

// Changes the count alone. The records' state words stay as they are, and Load rebuilds the count
// from those words, so the two have to agree for the count to outlive a reload.
int CUcf::SetFavoriteCount(const std::uint32_t* in) {
    if (!in || !EnsureUcfLoaded() || *in > favoriteCapacity_) return 0;
    favoritesInUse_ = static_cast<std::uint16_t>(*in);
    return 1;
}

int CUcf::SetUserPaperCount(const std::uint32_t* in) {
    if (!in || !EnsureUcfLoaded() || *in > paperCapacity_) return 0;
    papersInUse_ = static_cast<std::uint16_t>(*in);
    return 1;
}

// Finds the model's paper with code 256 and copies its record as the template for user papers.
// Without such a paper the template is all zeros, and then ComputeUserPaperSources gives no
// sources either.
std::vector<std::uint8_t> CUcf::ModelUserPaper() {
    std::vector<std::uint8_t> paper(kPaperSize, 0);
    std::uint32_t n = 0;
    GetPaperCount(&n);
    int found = -1;
    for (std::uint16_t i = 0; i < n; ++i) {
        std::int32_t code = 0;
        if (GetPaperId(i, &code) && code == 256) {
            found = i;
            break;
        }
    }
    if (found >= 0) std::memcpy(paper.data(), Record(CfgTable::Paper, static_cast<std::uint16_t>(found)), kPaperSize);
    return paper;
}

void CUcf::CreateDefaults() {
    // Set before anything else, so that an EnsureUcfLoaded call made while the defaults are built
    // does not start Load again.
    version_ = kUcfVersion;
    const std::vector<std::uint8_t> model = ModelUserPaper();
    for (std::uint32_t j = 0; j < paperCapacity_; ++j) {
        std::uint8_t* r = &papers_[std::size_t(j) * kUserPaperSize];
        std::memset(r, 0, kUserPaperSize);
        std::memcpy(r, model.data(), kPaperSize);
        // The record's own fields go on top of the template copy, so they must be written after
        // it. Slot 0 gets code 0x300, slot 1 gets 0x301; the position 0xFFFF marks a slot that is
        // not in the list.
        StoreU16(r + kPaperCode, static_cast<std::uint16_t>(kFirstUserCode + j));
        StoreU16(r + kPaperPosition, 0xFFFF);
        StoreU16(r + kPaperState, kRecordFree);
        StoreU16(r + kPaperName, 0);
    }
    papersInUse_ = 0;
    favoritesInUse_ = 0;
    // The flag 0 skips the load check in Save. The result is not used: if the file cannot be
    // written, the defaults still serve from memory.
    Save(0);
}

// Sizes both blocks to the model's capacities, then fills them from the file. A file that is
// absent, unreadable or of another layout gives empty defaults and still counts as success; only a
// path that cannot be found gives 0.
int CUcf::Load() {
    std::uint32_t favs = 0, papers = 0;
    GetMaxFavorites(&favs);
    GetMaxUserPapers(&papers);
    favoriteCapacity_ = favs;
    paperCapacity_ = papers;
    // With no room for either kind there is nothing to load, so this succeeds without a path and
    // leaves version_ at 0.
    if (favs == 0 && papers == 0) return 1;
    favorites_.assign(std::size_t(favs) * kFavoriteSize, 0);
    papers_.assign(std::size_t(papers) * kUserPaperSize, 0);
    fileNames_.clear();
    favoritesInUse_ = papersInUse_ = 0;
    Text path;
    if (!Flnx().GetUserSettingsFilePath(path, CurrentDeviceVariantSuffix())) return 0;
    path_ = path;
    std::vector<std::uint8_t> file;
    if (!Host().FileExists(path_) || !Host().ReadWholeFile(path_, file)) {
        CreateDefaults();
        return 1;
    }
    // The record sizes are checked along with the version, since every later offset is computed
    // from them. On a mismatch the defaults replace the file's content on disk.
    if (file.size() < kUcfHeaderSize || LoadU16(&file[0]) != kUcfVersion || LoadU16(&file[4]) != kFavoriteSize ||
        LoadU16(&file[8]) != kUserPaperSize) {
        ReportError("Version Error of ucf file");
        CreateDefaults();
        return 1;
    }
    // The header's counts say what the file holds; take at most the model's capacities.
    const std::size_t fileFavs = LoadU16(&file[6]);
    const std::size_t filePapers = LoadU16(&file[0x0A]);
    std::size_t at = kUcfHeaderSize;
    // Copies what fits but moves past all the records the file holds, so the next section is found
    // even when the file has more than the model takes. With 10 favourites in the file and room
    // for 5, it copies 5 * 2064 bytes, advances by 20640, and the papers start at 16 + 20640 =
    // 20656. Slots the file does not fill keep their zeros.
    auto take = [&](std::vector<std::uint8_t>& block, std::size_t inFile, std::size_t capacity, std::size_t size) {
        const std::size_t available = at <= file.size() ? (file.size() - at) / size : 0;
        const std::size_t n = std::min({inFile, capacity, available});
        std::memcpy(block.data(), file.data() + at, n * size);
        at += std::min(inFile, available) * size;
    };
    take(favorites_, fileFavs, favs, kFavoriteSize);
    take(papers_, filePapers, papers, kUserPaperSize);
    // The table may be absent, and its stored count is limited to the whole records that the
    // remaining bytes can hold.
    if (at + 4 <= file.size()) {
        const std::size_t count = std::min<std::size_t>(LoadU32(&file[at]), (file.size() - at - 4) / kFileNameRecordSize);
        fileNames_.assign(file.begin() + at + 4, file.begin() + at + 4 + count * kFileNameRecordSize);
    }
    version_ = kUcfVersion;
    // The counts come from the state words, because the header counts include free slots. The rest
    // of the class takes the first favoritesInUse_ slots as the used ones, which relies on the
    // used records having been saved packed at the front.
    for (std::uint32_t i = 0; i < favs; ++i)
        if (LoadU16(&favorites_[i * kFavoriteSize + kFavState]) == kRecordInUse) ++favoritesInUse_;
    for (std::uint32_t i = 0; i < papers; ++i)
        if (LoadU16(&papers_[i * kUserPaperSize + kPaperState]) == kRecordInUse) ++papersInUse_;
    return 1;
}

// Builds the whole image and hands it to the host in one write. With flag 1 the settings are
// loaded first; with other values only the path must be known, which lets CreateDefaults call this
// from within Load.
int CUcf::Save(int flag) {
    if (flag == 1 && !EnsureUcfLoaded()) return 0;
    if (path_.empty()) return 0;
    std::vector<std::uint8_t> file(kUcfHeaderSize, 0);
    StoreU16(&file[0], kUcfVersion);
    StoreU16(&file[4], kFavoriteSize);
    // The capacity is written, not the number in use, because the full blocks follow, free slots
    // included. Load relies on this count to find the sections behind them.
    StoreU16(&file[6], static_cast<std::uint16_t>(favoriteCapacity_));
    StoreU16(&file[8], kUserPaperSize);
    StoreU16(&file[0x0A], static_cast<std::uint16_t>(paperCapacity_));
    file.insert(file.end(), favorites_.begin(), favorites_.end());
    file.insert(file.end(), papers_.begin(), papers_.end());
    std::uint8_t count[4];
    StoreU32(count, static_cast<std::uint32_t>(fileNames_.size() / kFileNameRecordSize));
    file.insert(file.end(), count, count + 4);
    file.insert(file.end(), fileNames_.begin(), fileNames_.end());
    return Host().WriteFileReplacing(path_, file.data(), file.size()) ? 1 : 0;
}

// Drops changes that were not saved. version_ has to be cleared, so that a failed Load leaves the
// object unloaded and the next access tries again.
int CUcf::Reload() {
    version_ = 0;
    favoritesInUse_ = papersInUse_ = 0;
    favorites_.clear();
    papers_.clear();
    return Load();
}

// The match is exact, including case. Stored titles hold at most 255 characters, so a longer name
// has to be cut the same way before it can match.
int CUcf::FindFavoriteByName(const Text& name) {
    if (!EnsureUcfLoaded()) return -1;
    for (std::uint16_t i = 0; i < favoritesInUse_; ++i)
        if (ReadRecordText(&favorites_[std::size_t(i) * kFavoriteSize + kFavTitle], 256) == name) return i;
    return -1;
}

// Starts at 0x300 plus the number in use and counts up past codes that are taken. Deletions leave
// gaps, so the count alone is not enough: with 0x300, 0x301 and 0x303 in use it tries 0x303 first
// and gives 0x304. With n records at most n codes are taken, so the loop ends within n + 1 tries.
std::uint16_t CUcf::UnusedCode(Kind kind) {
    const std::uint16_t inUse = kind == Kind::Favorite ? favoritesInUse_ : papersInUse_;
    for (std::uint32_t code = kFirstUserCode + inUse;; ++code) {
        bool taken = false;
        for (std::uint16_t i = 0; i < inUse && !taken; ++i) {
            const std::uint32_t c = kind == Kind::Favorite ? LoadU32(&favorites_[std::size_t(i) * kFavoriteSize + kFavCode])
                                                           : LoadU16(&papers_[std::size_t(i) * kUserPaperSize + kPaperCode]);
            taken = c == code;
        }
        if (!taken) return static_cast<std::uint16_t>(code);
    }
}

// Recomputes the fields that depend on the model from the record's media and quality, so the
// caller's values for them do not matter. A media number that is not found falls back to index 0.
void CUcf::PrepareFavorite(std::uint8_t* record) {
    const std::uint32_t media = LoadU32(record + kFavMedia);
    const std::int16_t quality = static_cast<std::int16_t>(LoadU16(record + kFavQuality));
    std::uint32_t mediaCount = 0, qualityCount = 0;
    GetMediaCountEx(&mediaCount, 0);
    GetMediaCount(&qualityCount);
    std::uint16_t mediaIndex = 0;
    for (std::uint16_t i = 0; i < mediaCount; ++i) {
        std::uint32_t n = 0;
        if (GetMediaNumber(i, &n) && n == media) {
            mediaIndex = i;
            break;
        }
    }
    std::uint32_t mediaFlags = 0, qualityFlags = 0;
    GetMediaAvailability(mediaIndex, &mediaFlags, 0);
    for (std::uint16_t q = 0; q < qualityCount; ++q) {
        std::int32_t value = 0;
        std::uint32_t number = 0;
        // Entries with flag 0x80 and entries that cannot be read are passed over. If none matches
        // both quality and media, qualityFlags stays 0 and so does the availability.
        if (HasMediaFlag(q, 0x80) || !GetQualityModeId(q, &value) || !GetMediaIdAt(q, &number)) continue;
        if (value == quality && number == media) {
            GetQualityAvailability(q, &qualityFlags);
            break;
        }
    }
    // A bit survives only if both the media and the quality allow it.
    std::uint32_t availability = mediaFlags & qualityFlags;
    if (!TestModelCapsD(8) && !(LoadU32(record + kFavFlags1AC) & 1)) {
        std::uint32_t sources = 0;
        GetSourceCount(&sources);
        // Each source owns two bits of the 32-bit mask, hence the limit of 16. Only the first
        // source with the capability loses its upper bit: for k = 3 that is bit 7.
        for (std::uint16_t k = 0; k < sources && k < 16; ++k) {
            if (TestSourceCaps(k, 0x400000)) {
                availability &= ~(1u << (2 * k + 1));
                break;
            }
        }
    }
    StoreU32(record + kFavAvailability, availability);
    std::uint32_t flags = LoadU32(record + kFavFlags1B4);
    // The index was found within the count of GetMediaCountEx, so it is checked against the
    // table's own count before it is used there.
    if (TestMediaFlags08(mediaIndex < Count(CfgTable::Media) ? mediaIndex : 0, 0x400000)) flags |= 0x20000;
    else flags &= ~0x20000u;
    StoreU32(record + kFavFlags1B4, flags);
}

// Works on a copy and makes all checks before the list is touched, so results 0, 2 and 3 leave it
// unchanged. caller must point to at least 2064 bytes.
int CUcf::AddFavorite(const Text& name, const Text& text, const std::uint8_t* caller, std::uint32_t* code, std::uint32_t flags) {
    if (!caller || name.empty() || !EnsureUcfLoaded() || favoriteCapacity_ == 0) return 0;
    std::vector<std::uint8_t> record(caller, caller + kFavoriteSize);
    WriteRecordText(&record[kFavTitle], 256, name);
    WriteRecordText(&record[kFavText], 256, text);
    // Searches for the title as it was stored, not as it was passed. A name of 300 characters is
    // cut to 255 and so still finds the favourite saved under it before.
    const int found = FindFavoriteByName(ReadRecordText(&record[kFavTitle], 256));
    if (found < 0 && favoritesInUse_ >= favoriteCapacity_) return 3;
    if (found >= 0 && !(flags & 1)) return 2;
    PrepareFavorite(record.data());
    std::size_t place;
    std::uint32_t newCode;
    if (found >= 0) {
        place = static_cast<std::size_t>(found);
        // Overwriting keeps both the place and the code, so a code held elsewhere still names the
        // same favourite.
        newCode = LoadU32(&favorites_[place * kFavoriteSize + kFavCode]);
    } else {
        newCode = UnusedCode(Kind::Favorite);
        // New favourites go to the front, so everything moves back one slot. The last slot is
        // lost, but it is free, since a full list has already returned 3.
        std::memmove(&favorites_[kFavoriteSize], &favorites_[0], std::size_t(favoriteCapacity_ - 1) * kFavoriteSize);
        place = 0;
        ++favoritesInUse_;
    }
    StoreU32(&record[kFavCode], newCode);
    StoreU16(&record[kFavState], kRecordInUse);
    std::uint16_t now[8] = {};
    Host().LocalTime(now);
    for (int k = 0; k < 8; ++k) StoreU16(&record[kFavTime + 2 * k], now[k]);
    std::memcpy(&favorites_[place * kFavoriteSize], record.data(), kFavoriteSize);
    if (code) *code = newCode;
    Save(0);
    return 1;
}

int CUcf::DeleteFavorites(const std::uint16_t* positions, std::size_t n) {
    if (!EnsureUcfLoaded() || (!positions && n)) return 0;
    std::vector<bool> drop(favoritesInUse_, false);
    std::size_t dropped = 0;
    for (std::size_t k = 0; k < n; ++k) {
        if (positions[k] >= favoritesInUse_) continue;
        // Turns a position from the end into an index: with 5 in use, position 0 is index 4 and
        // position 1 is index 3.
        const std::size_t index = favoritesInUse_ - 1u - positions[k];
        // A position given twice is counted once, and one beyond the list was skipped above, so
        // dropped matches the records really removed.
        if (!drop[index]) ++dropped;
        drop[index] = true;
    }
    // The survivors are packed into a fresh block in their old order. The slots behind them are
    // zero apart from the free mark, so nothing of a deleted favourite is saved.
    std::vector<std::uint8_t> kept(favorites_.size(), 0);
    std::size_t at = 0;
    for (std::size_t i = 0; i < favoritesInUse_; ++i)
        if (!drop[i]) std::memcpy(&kept[at++ * kFavoriteSize], &favorites_[i * kFavoriteSize], kFavoriteSize);
    for (std::size_t i = at; i < favoriteCapacity_; ++i) StoreU16(&kept[i * kFavoriteSize + kFavState], kRecordFree);
    favorites_.swap(kept);
    favoritesInUse_ = static_cast<std::uint16_t>(favoritesInUse_ - dropped);
    Save(0);
    return 1;
}

int CUcf::FindUserPaperByName(const Text& name) {
    if (!EnsureUcfLoaded()) return -1;
    for (std::uint16_t i = 0; i < papersInUse_; ++i)
        if (ReadRecordText(&papers_[std::size_t(i) * kUserPaperSize + kPaperName], 64) == name) return i;
    return -1;
}

// Sets both bits of each source whose size limits admit the sheet, for example 0x30 for source 2,
// and then keeps only the bits that the template paper allows. Sources whose limits cannot be read
// are left out.
std::uint32_t CUcf::ComputeUserPaperSources(std::int16_t unit, std::uint32_t width, std::uint32_t height) {
    std::uint32_t bits = 0, sources = 0;
    GetSourceCount(&sources);
    for (std::uint16_t k = 0; k < sources && k < 16; ++k) {
        std::uint32_t maxSize[2] = {}, minSize[2] = {};
        if (!GetSourceMaxSize(k, maxSize, 8) || !GetSourceMinSize(k, minSize, 8)) continue;
        if (unit != 1) {
            // Converts the limits from 0.1 mm to 0.01 inch with rounding, to compare them in the
            // request's unit: 2100 becomes (210000 + 127) / 254 = 827. The 64-bit product keeps
            // large limits from overflowing.
            for (std::uint32_t* v : {&maxSize[0], &maxSize[1], &minSize[0], &minSize[1]})
                *v = static_cast<std::uint32_t>((std::uint64_t(*v) * 100 + 127) / 254);
        }
        if (width >= minSize[0] && width <= maxSize[0] && height >= minSize[1] && height <= maxSize[1])
            bits |= 3u << (2 * k);
    }
    const std::vector<std::uint8_t> model = ModelUserPaper();
    return bits & LoadU32(&model[0x10]);
}

int CUcf::AddUserPaper(const UserPaperRequest& paper, std::uint32_t overwrite, bool roll, std::uint32_t extraBits) {
    if (paper.name.empty() || !EnsureUcfLoaded() || paperCapacity_ == 0) return 0;
    // Cut to what the 64-character field can hold beside its terminator, so the search compares
    // the same text that is stored.
    const Text name = paper.name.substr(0, 63);
    const int found = FindUserPaperByName(name);
    if (found >= 0 && !(overwrite & 1)) return 2;
    if (found < 0 && papersInUse_ >= paperCapacity_) return 3;
    std::vector<std::uint8_t> record(kUserPaperSize, 0);
    // A new paper goes at the end, unlike a new favourite, so existing papers keep their index. An
    // overwritten one keeps its slot, its code and the fields not set below.
    const std::size_t place = found >= 0 ? std::size_t(found) : papersInUse_;
    if (found >= 0) {
        std::memcpy(record.data(), &papers_[place * kUserPaperSize], kUserPaperSize);
    } else {
        const std::vector<std::uint8_t> model = ModelUserPaper();
        std::memcpy(record.data(), model.data(), kPaperSize);
        StoreU16(&record[kPaperCode], UnusedCode(Kind::Paper));
    }
    WriteRecordText(&record[kPaperName], 64, name);
    StoreU16(&record[kPaperPosition], static_cast<std::uint16_t>(place));
    StoreU16(&record[kPaperState], kRecordInUse);
    StoreU16(&record[kPaperUnit], static_cast<std::uint16_t>(paper.unit));
    StoreU32(&record[kPaperExtent], paper.width);
    StoreU32(&record[kPaperExtent + 4], paper.height);
    std::uint32_t availability = ComputeUserPaperSources(paper.unit, paper.width, paper.height);
    std::uint32_t flags = LoadU32(&record[kPaperFlags]);
    if (roll) {
        flags |= 1;
        // Added after the size test, so a roll can use sources that the fixed limits would have
        // ruled out.
        availability |= extraBits;
    } else {
        flags &= ~1u;
    }
    StoreU32(&record[kPaperFlags], flags);
    StoreU32(&record[kPaperAvailability], availability);
    StoreU16(&record[kPaperLandscape], paper.width > paper.height ? 1 : 0);
    std::memcpy(&papers_[place * kUserPaperSize], record.data(), kUserPaperSize);
    if (found < 0) ++papersInUse_;
    Save(0);
    return 1;
}

// Closes the gap and keeps the list order. Does not write the file; DeleteUserPaperByCode does
// that after the call.
int CUcf::RemoveUserPaper(std::uint16_t index) {
    if (!EnsureUcfLoaded() || index >= papersInUse_) return 0;
    std::memmove(&papers_[std::size_t(index) * kUserPaperSize], &papers_[(std::size_t(index) + 1) * kUserPaperSize],
                 (paperCapacity_ - index - 1u) * kUserPaperSize);
    std::uint8_t* last = &papers_[(paperCapacity_ - 1u) * kUserPaperSize];
    // The move leaves the last slot as it was, so in a full list it still holds a second copy of
    // the last paper. Without the free mark the next Load would count that paper twice.
    StoreU16(last + kPaperState, kRecordFree);
    StoreU16(last + kPaperPosition, 0xFFFF);
    StoreU16(last + kPaperName, 0);
    --papersInUse_;
    // The papers behind the gap moved down by one, so their stored positions are renumbered to
    // match their index again.
    for (std::uint16_t i = index; i < papersInUse_; ++i) StoreU16(&papers_[std::size_t(i) * kUserPaperSize + kPaperPosition], i);
    return 1;
}

int CUcf::DeleteUserPaperByCode(std::int16_t code) {
    if (!EnsureUcfLoaded()) return 0;
    for (std::uint16_t i = 0; i < papersInUse_; ++i) {
        if (static_cast<std::int16_t>(LoadU16(&papers_[std::size_t(i) * kUserPaperSize + kPaperCode])) == code) {
            RemoveUserPaper(i);
            Save(0);
            return 1;
        }
    }
    // The file is written even when no paper has the code; only the result 0 tells that nothing
    // was removed.
    Save(0);
    return 0;
}

// Gives the key already stored for the name, ignoring ASCII case, or makes a new one. The limit of
// 259 characters leaves room for the terminator in the 260-character field, so a stored name is
// never cut.
int CUcf::GetShortFileName(const Text& longName, Text& key) {
    if (longName.empty() || longName.size() > 259 || !EnsureUcfLoaded()) return 0;
    const std::size_t count = fileNames_.size() / kFileNameRecordSize;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* r = &fileNames_[i * kFileNameRecordSize];
        if (EqualNoAsciiCase(ReadRecordText(r + 0x20, 260), longName)) {
            key = ReadRecordText(r, 16);
            return 1;
        }
    }
    // The key has four hex digits, so no index above 0xFFFF can be expressed.
    if (count > 0xFFFF) return 0;
    static const char16_t kHex[] = u"0123456789abcdef";
    Text made = u"ECFN";
    // Writes the record's index from the highest digit down: index 26 gives ECFN001a. Records are
    // only appended, so the index is not used twice within a table.
    for (int shift = 12; shift >= 0; shift -= 4) made.push_back(kHex[(count >> shift) & 0xF]);
    std::vector<std::uint8_t> record(kFileNameRecordSize, 0);
    WriteRecordText(record.data(), 16, made);
    // The key's 16 characters fill the first 0x20 bytes; the 520 bytes of the long name complete
    // the 552-byte record.
    WriteRecordText(record.data() + 0x20, 260, longName);
    fileNames_.insert(fileNames_.end(), record.begin(), record.end());
    key = made;
    return 1;
}

// The reverse lookup, also ignoring ASCII case. An unknown key gives 0, leaves longName as it was
// and adds no record.
int CUcf::GetLongFileName(const Text& key, Text& longName) {
    if (!EnsureUcfLoaded()) return 0;
    for (std::size_t i = 0; i < fileNames_.size() / kFileNameRecordSize; ++i) {
        const std::uint8_t* r = &fileNames_[i * kFileNameRecordSize];
        if (EqualNoAsciiCase(ReadRecordText(r, 16), key)) {
            longName = ReadRecordText(r + 0x20, 260);
            return 1;
        }
    }
    return 0;
}

}  // namespace kv::modeldata
