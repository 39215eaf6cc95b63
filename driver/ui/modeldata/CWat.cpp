/*
 * Loads a model's watermark records into one memory block, serves reads and edits on that block,
 * and writes it back to disk. The accessors reach the data through EnsureWatLoaded, so the first
 * call runs LoadWatermarks, which finds the paths, recreates a missing user file, then reads or
 * rebuilds the main file and creates absent images. In memory, records_ holds the built-in records
 * first, then room for capacity_ user records, of which the first total_ count as present. Setters
 * change memory only; Save puts the result on disk. A non-empty header_ is the mark of a loaded
 * state.
 */
#include "driver/ui/modeldata/CWat.h"

#include <algorithm>
#include <cstring>

#include "driver/ui/modeldata/CUcf.h"

namespace kv::modeldata {

namespace {

// Offsets in a watermark record.
constexpr std::size_t kIndex = 0x000;
// A 32-bit field at offset 2 has no natural alignment, so fields are reached by byte offset
// through the Load and Store helpers; an ordinary struct would insert padding and shift everything
// after kIndex.
constexpr std::size_t kTextId = 0x002;
constexpr std::size_t kValue06 = 0x006;
constexpr std::size_t kName = 0x00A;
constexpr std::size_t kValue07A = 0x07A;
constexpr std::size_t kValue07C = 0x07C;
constexpr std::size_t kBlock = 0x07E;
constexpr std::size_t kValue1AA = 0x1AA;
constexpr std::size_t kColour = 0x1B4;
constexpr std::size_t kValue1B8 = 0x1B8;
constexpr std::size_t kImagePath = 0x1BA;
// 260 two-byte characters from 0x3CA end exactly at 0x5D2, where kAspect starts, so the length
// passed for this path cannot grow without moving that field.
constexpr std::size_t kSecondPath = 0x3CA;
constexpr std::size_t kAspect = 0x5D2;

// Reads leading decimal digits and stops at the first other character: "12 x" gives 12, and text
// without a leading digit gives 0.
std::uint32_t ParseCount(const Text& t) {
    std::uint32_t v = 0;
    for (char16_t c : t) {
        if (c < u'0' || c > u'9') break;
        v = v * 10 + static_cast<std::uint32_t>(c - u'0');
        // Tested after each digit, so v is at most 1000 before the next multiplication and cannot
        // overflow. "2500" passes through 2, 25 and 250, reaches 2500 and returns 1000.
        if (v > 1000) return 1000;
    }
    return v;
}

// Colour of a letter as blue, green, red, 0.
void PutColour(std::uint8_t* colour, char16_t letter) {
    // Starting from zero makes an unlisted letter, including the null character, store four zero
    // bytes. 'Y' sets red and green and is stored as 0, 255, 255, 0.
    std::uint8_t r = 0, g = 0, b = 0;
    switch (letter) {
    case u'A': g = 255, b = 255; break;
    case u'B': b = 255; break;
    case u'F': r = 255, b = 255; break;
    case u'L': g = 255; break;
    case u'R': r = 255; break;
    case u'Y': r = 255, g = 255; break;
    default: break;
    }
    colour[0] = b;
    colour[1] = g;
    colour[2] = r;
    colour[3] = 0;
}

// The most negative 32-bit value has no positive counterpart in the type, so it is tested in 64
// bits and mapped to 0x7FFFFFFF instead of being negated.
std::int32_t Abs(std::int32_t v) { return v < 0 ? -static_cast<std::int64_t>(v) > 0x7FFFFFFF ? 0x7FFFFFFF : -v : v; }

}  // namespace

// With "P.Model.WAT" the last dot splits off ".WAT", the first dot of "P.Model" drops "P.", and
// the result is "Model.WAT" in the same folder. "Model.WAT" has no dot left in its base name and
// comes back unchanged, which callers detect by comparing the two paths.
Text CWat::UserFilePath(const Text& mainPath) {
    const Text folder = FolderPart(mainPath);
    const Text file = FileNamePart(mainPath);
    const auto lastDot = file.find_last_of(u'.');
    const Text base = lastDot == Text::npos ? file : file.substr(0, lastDot);
    const Text extension = lastDot == Text::npos ? Text() : file.substr(lastDot);
    const auto firstDot = base.find(u'.');
    if (firstDot == Text::npos) return mainPath;
    return folder + base.substr(firstDot + 1) + extension;
}

std::uint16_t CWat::BitmapAspect(const std::vector<std::uint8_t>& f) {
    // 26 bytes cover the 14-byte file header and the 12-byte core header, the smallest form
    // accepted, so the size field at 14 can be read before the header kind is known.
    if (f.size() < 14 + 12 || f[0] != 'B' || f[1] != 'M') return 0;
    const std::uint32_t infoSize = LoadU32(&f[14]);
    std::int32_t width, height;
    if (infoSize == 12) {
        width = static_cast<std::int16_t>(LoadU16(&f[18]));
        height = static_cast<std::int16_t>(LoadU16(&f[20]));
    } else {
        // The longer header needs 54 bytes in total; a truncated file counts as having no aspect.
        if (f.size() < 14 + 40) return 0;
        width = static_cast<std::int32_t>(LoadU32(&f[18]));
        height = static_cast<std::int32_t>(LoadU32(&f[22]));
    }
    if (height == 0) return 0;  // no height: no aspect, nothing divides by it
    // A BMP may carry a negative height for top-down rows, hence the absolute values. The product
    // is formed in 64 bits because width x 100 can exceed 32. An image of 300 x 200 gives 150.
    const std::uint64_t aspect = std::uint64_t(Abs(width)) * 100 / std::uint64_t(Abs(height));
    // The record field has 16 bits; the limit stops an extremely wide image from wrapping to a
    // small aspect.
    return static_cast<std::uint16_t>(std::min<std::uint64_t>(aspect, 0xFFFF));
}

// Language and built-in count come from the caller, but the user count and capacity are taken from
// user_ and capacity_, so those members must be current when this is called.
std::vector<std::uint8_t> CWat::HeaderBytes(std::uint16_t language, std::uint32_t builtIn) const {
    std::vector<std::uint8_t> h(kWatHeaderSize, 0);
    StoreU16(&h[0], language);
    StoreU32(&h[2], kWatVersion);
    StoreU32(&h[6], builtIn);
    StoreU32(&h[10], user_);
    StoreU32(&h[14], capacity_);
    return h;
}

std::uint16_t CWat::CreateTextWatermarkFile(std::uint8_t* record, std::uint32_t index) {
    const Text image = ReadRecordText(record + kImagePath, 260);
    if (image.empty()) return 0;
    std::vector<std::uint8_t> file;
    // An image already on disk is used as it is. Otherwise the text and the preview module must
    // both be found before an image is made, and the new file is read back because the aspect is
    // computed from its bytes. A failure at any step gives 0.
    if (!Host().ReadWholeFile(image, file)) {
        const std::uint32_t textId = LoadU32(record + kTextId);
        Text text, preview;
        if (textId == 0 || !Host().LoadResourceString(resourcePath_, textId, text) || !Flnx().GetPreviewModule(preview) ||
            !Host().CreateTextWatermarkImage(preview, resourcePath_, text, image) || !Host().ReadWholeFile(image, file))
            return 0;
    }
    (void)index;
    return BitmapAspect(file);
}

// Builds the built-in records afresh from resource texts. Only the count text is indispensable;
// the results of the other text look-ups are not checked. The user file must exist by now, since
// the closing ReadFiles fails without it.
bool CWat::CreateMainFile() {
    Text countText, colours;
    if (!Host().LoadResourceString(resourcePath_, kWatStringCount, countText)) return false;
    Host().LoadResourceString(resourcePath_, kWatStringColours, colours);
    const std::uint32_t count = ParseCount(countText);
    language_ = Host().ResourceLanguage(resourcePath_);
    const Text folder = FolderPart(mainPath_);
    std::vector<std::uint8_t> file = HeaderBytes(language_, count);
    // HeaderBytes filled in user_, which may stem from an earlier load, but this file holds
    // built-in records only at this stage. ReadFiles adds the user records and their count
    // afterwards.
    StoreU32(&file[10], 0);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::vector<std::uint8_t> r(kWatRecordSize, 0);
        StoreU16(&r[kIndex], static_cast<std::uint16_t>(i));
        StoreU32(&r[kTextId], kWatStringText + i);
        StoreU32(&r[kValue06], 3);
        StoreU16(&r[kValue07A], 0);
        StoreU16(&r[kValue07C], 1);
        StoreU16(&r[kValue1AA], 50);
        StoreU16(&r[kValue1B8], 20);
        // Colour letters are matched by position; when there are fewer letters than watermarks,
        // the rest get the null character and so zero bytes.
        PutColour(&r[kColour], i < colours.size() ? colours[i] : u'\0');
        Text name, image;
        Host().LoadResourceString(resourcePath_, kWatStringName + i, name);
        WriteRecordText(&r[kName], 32, name);
        Host().LoadResourceString(resourcePath_, kWatStringFile + i, image);
        const Text imagePath = folder + image;
        WriteRecordText(&r[kImagePath], 260, imagePath);
        const auto dot = imagePath.find_last_of(u'.');
        // Same path with the extension replaced: "A.BMP" becomes "A.SWB", and a path without a dot
        // gets ".SWB" appended.
        WriteRecordText(&r[kSecondPath], 260, (dot == Text::npos ? imagePath + u"." : imagePath.substr(0, dot + 1)) + u"SWB");
        // Must follow the stores of the text id and image path, because the call reads both from
        // the record.
        StoreU16(&r[kAspect], CreateTextWatermarkFile(r.data(), i));
        file.insert(file.end(), r.begin(), r.end());
    }
    if (!Host().WriteFileReplacing(mainPath_, file.data(), file.size())) return false;
    return ReadFiles();
}

// Expects userRecords to hold at least count whole records. Language and built-in count stay 0 in
// this header.
bool CWat::CreateUserFile(const std::vector<std::uint8_t>& userRecords, std::uint32_t count) {
    std::vector<std::uint8_t> file(kWatHeaderSize, 0);
    StoreU32(&file[2], kWatVersion);
    StoreU32(&file[10], count);
    StoreU32(&file[14], capacity_);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::vector<std::uint8_t> r(userRecords.begin() + std::ptrdiff_t(i * kWatRecordSize),
                                    userRecords.begin() + std::ptrdiff_t((i + 1) * kWatRecordSize));
        // Indices in the user file start at 0 whatever the number of built-in records, so the file
        // does not depend on that number; ReadFiles shifts them again on loading.
        StoreU16(&r[kIndex], static_cast<std::uint16_t>(i));
        file.insert(file.end(), r.begin(), r.end());
    }
    return Host().WriteFileReplacing(userPath_, file.data(), file.size());
}

// Merges both files into records_ and rewrites the main file with the merged result. User records
// come from the user file; the copy in the main file is ignored here. capacity_ has to be set
// before the call, as it sizes the block and limits user_.
bool CWat::ReadFiles() {
    // Cleared first so that a file that cannot be read leaves the object marked as not loaded, and
    // the next accessor tries again.
    header_.clear();
    std::vector<std::uint8_t> main, user;
    if (!Host().ReadWholeFile(mainPath_, main) || main.size() < kWatHeaderSize || LoadU32(&main[2]) != kWatVersion) return false;
    if (!Host().ReadWholeFile(userPath_, user) || user.size() < kWatHeaderSize) return false;
    language_ = LoadU16(&main[0]);
    // The counts are bounded by what the files hold and what the model allows.
    builtIn_ = std::min<std::uint32_t>(LoadU32(&main[6]), static_cast<std::uint32_t>((main.size() - kWatHeaderSize) / kWatRecordSize));
    // The limit by capacity_ keeps the second copy below inside the block, which has exactly that
    // many user slots.
    user_ = std::min<std::uint32_t>({LoadU32(&user[10]), capacity_,
                                     static_cast<std::uint32_t>((user.size() - kWatHeaderSize) / kWatRecordSize)});
    // Slots for the full capacity are reserved and zeroed, so raising the user count later needs
    // no reallocation and exposes zeroed records unless they were written before.
    records_.assign(std::size_t(builtIn_ + capacity_) * kWatRecordSize, 0);
    std::memcpy(records_.data(), &main[kWatHeaderSize], std::size_t(builtIn_) * kWatRecordSize);
    std::memcpy(&records_[std::size_t(builtIn_) * kWatRecordSize], &user[kWatHeaderSize], std::size_t(user_) * kWatRecordSize);
    for (std::uint32_t i = 0; i < user_; ++i)
        StoreU16(&records_[(std::size_t(builtIn_) + i) * kWatRecordSize + kIndex], static_cast<std::uint16_t>(builtIn_ + i));
    // With 4 built-in and 2 user records, the user ones now carry indices 4 and 5 and the total is
    // 6.
    total_ = builtIn_ + user_;
    header_ = HeaderBytes(language_, builtIn_);
    return WriteMainFile();
}

bool CWat::WriteMainFile() {
    std::vector<std::uint8_t> file = HeaderBytes(language_, builtIn_);
    // Built-in and user records lie next to each other, so one range from the start covers both;
    // unused user slots stay out of the file.
    file.insert(file.end(), records_.begin(), records_.begin() + std::ptrdiff_t(std::size_t(total_) * kWatRecordSize));
    return Host().WriteFileReplacing(mainPath_, file.data(), file.size());
}

bool CWat::WriteUserFile() {
    std::vector<std::uint8_t> users(records_.begin() + std::ptrdiff_t(std::size_t(builtIn_) * kWatRecordSize),
                                    records_.begin() + std::ptrdiff_t(std::size_t(total_) * kWatRecordSize));
    return CreateUserFile(users, user_);
}

// Order matters: the capacity limits what is recovered, the paths come before any file access, and
// the user file must exist before ReadFiles or CreateMainFile runs. Each early return 0 leaves the
// accessors failing.
int CWat::LoadWatermarks() {
    if (TestModelCapsA(0x80)) return 0;  // the model has no watermarks
    std::uint32_t capacity = 0;
    GetWatermarkCapacity(&capacity);
    capacity_ = capacity;
    Flnx().GetUIResourceModulePath(resourcePath_);
    if (!Flnx().GetWatermarkFilePath(mainPath_)) return 0;
    userPath_ = UserFilePath(mainPath_);
    std::vector<std::uint8_t> main;
    // Read before anything is written, since the recovery below takes its user records from this
    // content. A main file that cannot be read is treated like an absent one.
    const bool haveMain = Host().ReadWholeFile(mainPath_, main);
    if (!Host().FileExists(userPath_)) {
        // Rebuild the user file from the user watermarks the main file still holds.
        std::vector<std::uint8_t> users;
        std::uint32_t count = 0;
        if (haveMain && main.size() >= kWatHeaderSize && LoadU32(&main[2]) == kWatVersion && userPath_ != mainPath_) {
            const std::size_t records = (main.size() - kWatHeaderSize) / kWatRecordSize;
            // Limiting the built-in count first keeps the subtraction below from going negative.
            // If the header claims 4 built-in and 5 user records but the file holds 7, then 3 user
            // records are recovered, capacity permitting.
            const std::size_t builtIn = std::min<std::size_t>(LoadU32(&main[6]), records);
            count = static_cast<std::uint32_t>(std::min<std::size_t>({LoadU32(&main[10]), records - builtIn, capacity_}));
            users.assign(main.begin() + std::ptrdiff_t(kWatHeaderSize + builtIn * kWatRecordSize),
                         main.begin() + std::ptrdiff_t(kWatHeaderSize + (builtIn + count) * kWatRecordSize));
        }
        // Runs even with a count of 0, which creates a user file consisting of a header alone.
        if (!CreateUserFile(users, count)) return 0;
    }
    if (!haveMain) {
        if (!CreateMainFile()) return 0;
    } else if (!ReadFiles()) {
        // A main file that ReadFiles rejects, for example for another version, is rebuilt from the
        // resources; the user records survive in their own file.
        if (!CreateMainFile()) return 0;
    }
    // Has to come after loading: it reaches Record, which calls EnsureWatLoaded and would enter
    // this method again while header_ is empty. Its result is ignored, so a failed image does not
    // fail the load.
    CreateAllImages();
    return 1;
}

// Returns a pointer into records_, valid until a later ReadFiles reassigns the block. Null covers
// both a failed load and an index at or above total_.
std::uint8_t* CWat::Record(std::uint32_t i) {
    if (!EnsureWatLoaded() || i >= total_) return nullptr;
    return &records_[std::size_t(i) * kWatRecordSize];
}

int CWat::Save() {
    if (!EnsureWatLoaded()) return 0;
    const bool main = WriteMainFile();
    // Attempted even if the main file failed. When both paths name one file, writing the user form
    // would replace the complete main file with user records alone, so it is skipped.
    const bool user = userPath_ == mainPath_ ? true : WriteUserFile();
    return main && user ? 1 : 0;
}

// The member is read after EnsureWatLoaded, so a first call reports the loaded count, not the
// initial 0.
#define KV_WAT_COUNT(name, member)            \
    int CWat::name(std::uint32_t* out) {       \
        if (!out || !EnsureWatLoaded()) return 0; \
        *out = member;                          \
        return 1;                               \
    }
KV_WAT_COUNT(GetTotalCount, total_)
KV_WAT_COUNT(GetBuiltInCount, builtIn_)
KV_WAT_COUNT(GetUserCount, user_)
KV_WAT_COUNT(GetUserCapacity, capacity_)
#undef KV_WAT_COUNT

namespace {
// A text that does not fit is cut and still reported as success: "Draft" with a capacity of 4
// gives "Dra" and the terminator. A null record from Record ends here as 0.
int CopyText(const std::uint8_t* r, std::size_t off, std::size_t length, char16_t* out, std::size_t capacity) {
    if (!r || !out || capacity == 0) return 0;
    const Text t = ReadRecordText(r + off, length);
    const std::size_t n = std::min(t.size(), capacity - 1);
    std::copy(t.begin(), t.begin() + std::ptrdiff_t(n), out);
    out[n] = 0;
    return 1;
}
}  // namespace

int CWat::GetWatermarkName(std::uint32_t i, char16_t* out, std::size_t c) { return out ? CopyText(Record(i), kName, 32, out, c) : 0; }
int CWat::GetWatermarkImagePath(std::uint32_t i, char16_t* out, std::size_t c) { return out ? CopyText(Record(i), kImagePath, 260, out, c) : 0; }
int CWat::GetWatermarkSecondPath(std::uint32_t i, char16_t* out, std::size_t c) { return out ? CopyText(Record(i), kSecondPath, 260, out, c) : 0; }

// On failure the caller's variable is left untouched. The read argument decides how the stored
// bytes are widened to T.
#define KV_WAT_VALUE(name, T, off, read)        \
    int CWat::name(std::uint32_t i, T* out) {    \
        if (!out) return 0;                      \
        const std::uint8_t* r = Record(i);       \
        if (!r) return 0;                        \
        *out = static_cast<T>(read(r + off));    \
        return 1;                                \
    }
namespace {
// Goes through a signed 16-bit type so that negative values survive widening: stored 0xFFCE reads
// as -50, not 65486.
std::int32_t S16(const std::uint8_t* p) { return static_cast<std::int16_t>(LoadU16(p)); }
}
KV_WAT_VALUE(GetWatermarkValue06, std::uint32_t, kValue06, LoadU32)
KV_WAT_VALUE(GetWatermarkTextId, std::uint32_t, kTextId, LoadU32)
KV_WAT_VALUE(GetWatermarkValue1B8, std::int32_t, kValue1B8, S16)
KV_WAT_VALUE(GetWatermarkValue07A, std::int32_t, kValue07A, S16)
KV_WAT_VALUE(GetWatermarkValue1AA, std::int32_t, kValue1AA, S16)
KV_WAT_VALUE(GetWatermarkValue07C, std::uint32_t, kValue07C, LoadU16)
KV_WAT_VALUE(GetWatermarkAspect, std::uint32_t, kAspect, LoadU16)
#undef KV_WAT_VALUE

#define KV_WAT_BLOCK(name, off, n)                                   \
    int CWat::name(std::uint32_t i, void* out, std::size_t size) {    \
        if (!out || size != n) return 0;                              \
        const std::uint8_t* r = Record(i);                            \
        if (!r) return 0;                                             \
        std::memcpy(out, r + off, n);                                 \
        return 1;                                                     \
    }
KV_WAT_BLOCK(GetWatermarkColour, kColour, 4)
KV_WAT_BLOCK(GetWatermarkBlock, kBlock, 16)
KV_WAT_BLOCK(GetWatermarkRecord, 0, kWatRecordSize)
#undef KV_WAT_BLOCK

#define KV_WAT_SET(name, off, n)                                       \
    int CWat::name(std::uint32_t i, const void* in, std::size_t size) {  \
        if (!in || size != n) return 0;                                  \
        std::uint8_t* r = Record(i);                                     \
        if (!r) return 0;                                                \
        std::memcpy(r + off, in, n);                                     \
        return 1;                                                        \
    }
KV_WAT_SET(SetWatermarkBlock, kBlock, 16)
KV_WAT_SET(SetWatermarkRecord, 0, kWatRecordSize)
#undef KV_WAT_SET

int CWat::SetWatermarkValue07A(std::uint32_t i, const std::int16_t* in) { return in ? SetWord(i, kValue07A, static_cast<std::uint16_t>(*in)) : 0; }
// The cast to unsigned keeps the bit pattern, which S16 turns back into the same signed number on
// reading.
int CWat::SetWatermarkValue1AA(std::uint32_t i, const std::int16_t* in) { return in ? SetWord(i, kValue1AA, static_cast<std::uint16_t>(*in)) : 0; }
int CWat::SetWatermarkValue07C(std::uint32_t i, const std::uint16_t* in) { return in ? SetWord(i, kValue07C, *in) : 0; }
int CWat::SetWatermarkAspect(std::uint32_t i, const std::uint16_t* in) { return in ? SetWord(i, kAspect, *in) : 0; }

// Changes the record in memory only; the files keep the old value until Save.
int CWat::SetWord(std::uint32_t i, std::size_t off, std::uint16_t v) {
    std::uint8_t* r = Record(i);
    if (!r) return 0;
    StoreU16(r + off, v);
    return 1;
}

// Counts above the capacity are refused, because records_ has no slots for them. The total and the
// count in header_ are updated along with user_.
int CWat::SetUserCount(const std::uint32_t* in) {
    if (!in || !EnsureWatLoaded() || *in > capacity_) return 0;
    user_ = *in;
    total_ = builtIn_ + user_;
    StoreU32(&header_[10], user_);
    return 1;
}

// Accepts from builtIn_ to builtIn_ + capacity_, so an index below the total always lies inside
// records_. With 4 built-in records and a capacity of 10, that is 4 to 14.
int CWat::SetTotalCount(const std::uint32_t* in) {
    if (!in || !EnsureWatLoaded() || *in < builtIn_ || *in > builtIn_ + capacity_) return 0;
    total_ = *in;
    return 1;
}

// The block also contains the unused user slots beyond total_, and the pointer ends its life when
// the files are read again.
std::uint8_t* CWat::GetRecordBlock() { return EnsureWatLoaded() ? records_.data() : nullptr; }

// A shorter input overwrites only the front of the block and leaves the rest. The counts do not
// change, so new records past total_ stay out of reach until a count is raised.
int CWat::ReplaceRecordBlock(const void* in, std::size_t size) {
    if (!in || !EnsureWatLoaded() || size > records_.size()) return 0;
    std::memcpy(records_.data(), in, size);
    return 1;
}

int CWat::CreateWatermarkImage(std::uint32_t i) {
    std::uint8_t* r = Record(i);
    if (!r) return 0;
    const Text image = ReadRecordText(r + kImagePath, 260);
    // An existing file is enough for success; its content is not compared with the record's text.
    if (Host().FileExists(image)) return 1;
    Text text, preview;
    const std::uint32_t textId = LoadU32(r + kTextId);
    if (textId == 0 || !Host().LoadResourceString(resourcePath_, textId, text) || !Flnx().GetPreviewModule(preview)) return 0;
    return Host().CreateTextWatermarkImage(preview, resourcePath_, text, image) ? 1 : 0;
}

// Carries on after a failure so that one bad record does not keep later images from being made;
// the result is 1 only if none failed. Records with text id 0 have nothing to draw and are skipped
// without counting as failures.
int CWat::CreateAllImages() {
    int made = 1;
    for (std::uint32_t i = 0; i < total_; ++i) {
        const std::uint8_t* r = &records_[std::size_t(i) * kWatRecordSize];
        if (LoadU32(r + kTextId) != 0 && !CreateWatermarkImage(i)) made = 0;
    }
    return made;
}

}  // namespace kv::modeldata
