/*
 * Turns a model data file image into checked private copies and answers lookups on them. Load
 * first gets the device-variant table, because the key of the current variant supplies the suffix
 * of the file it then opens; it checks offsets, versions and counts before copying the main
 * blocks, and sets the two version fields last. Those fields are the loaded state: while either is
 * 0, an accessor that goes through EnsureLoaded runs Load again. The table views point into
 * vectors owned by the object, so a pointer taken from them holds only until the next Unload or
 * Load. Device variants, custom media and extension lists survive Unload.
 */
#include "driver/ui/modeldata/CCfgDat.h"

#include <algorithm>

namespace kv::modeldata {

namespace {

// A block of `size` bytes at `offset` lies inside a file of `fileSize` bytes.
bool Fits(std::size_t fileSize, std::uint64_t offset, std::uint64_t size) {
    // Subtracting instead of adding keeps a huge offset or size from wrapping past the test. With
    // 100 bytes, offset 90 takes a block of 10 but not 11, and offset 100 takes only an empty
    // block.
    return offset <= fileSize && size <= fileSize - offset;
}

// The 32 header bytes, zero-padded when the file is shorter.
std::array<std::uint8_t, kFileHeaderSize> FileHeader(const std::uint8_t* file, std::size_t size) {
    std::array<std::uint8_t, kFileHeaderSize> h{};
    // The copy stops at the shorter of the two sizes, so fields past the end of a short file read
    // as 0, and a zero header size makes the loaders give up.
    std::memcpy(h.data(), file, std::min(size, h.size()));
    return h;
}

// Bit 15 of the descriptor selects where the width stands: 0x10008003 has it set and gives the top
// byte, 16, while 0x00000006 gives the low byte, 6.
std::uint32_t KeyWidthOf(std::uint32_t descriptor) {
    return (descriptor & 0x8000u) ? (descriptor >> 24) & 0xFFu : descriptor & 0xFFu;
}

}  // namespace

CCfgDat::CCfgDat(IModelHost& host) : host_(host), flnx_(host) {}

CCfgDat::~CCfgDat() = default;

// Zeroing the versions is what makes IsLoaded false. The device variants and custom media are left
// alone, so a reload can use the variant table without reading it again.
void CCfgDat::Unload() {
    cfgVersion_ = 0;
    datVersion_ = 0;
    lfpValue_ = 0;
    // The views hold raw pointers into the vectors cleared below, so they are dropped together
    // with them.
    tables_ = {};
    datHeader_.clear();
    modeEntries_.clear();
    tableBlock_.clear();
    lfpHead_.clear();
    lfpTable_.clear();
    groupA_ = groupB_ = groupC_ = favorites_ = userPapers_ = 0;
    sumABCF_ = sumABC_ = sumAB_ = 0;
    lfpTableOffset_ = 0;
    lfpFlags_ = 0;
    // The extension lists stay until the next LoadExtensionLists; their views are restored below.
    tables_[static_cast<std::size_t>(CfgTable::ExtA)] = {extA_.data(), static_cast<std::uint16_t>(extA_.size() / kExtRowSize)};
    // The vector holds bytes, so the row count is recovered by dividing by the row size.
    tables_[static_cast<std::size_t>(CfgTable::ExtB)] = {extB_.data(), static_cast<std::uint16_t>(extB_.size() / kExtRowSize)};
}

// Does nothing until both names are bound. Load ignores the outcome, and ReadModelDataFile asks
// for the table again in any case.
void CCfgDat::PrepareDeviceVariants() {
    if (!flnx_.GetPrinterName().empty() && !flnx_.GetDriverName().empty()) LoadDeviceVariants();
}

// Reads the table from the file without a suffix, since the suffix itself is derived from this
// table. A table with rows is kept and returned without file access; one with no rows also gives 1
// but is read again on the next call. The members change only after the checks pass, so a failure
// leaves them as they were.
int CCfgDat::LoadDeviceVariants() {
    if (!variants_.empty() && variantCount_ != 0) return 1;
    Text path;
    if (!flnx_.GetModelDataFilePath(path)) return 0;
    std::vector<std::uint8_t> file;
    if (!host_.ReadWholeFile(path, file) || file.empty()) return 0;
    const auto header = FileHeader(file.data(), file.size());
    if (LoadU16(&header[file_header::kHeaderSize]) == 0) return 0;
    const std::uint32_t datOffset = LoadU32(&header[file_header::kDatOffset]);
    if (!Fits(file.size(), datOffset, kDatHeaderSize)) return 0;
    const std::uint8_t* dat = file.data() + datOffset;
    if (LoadU16(dat + dat_header::kVersion) != kDatVersion) {
        ReportError("Version Error of dat2 data. Please install again.");
        return 0;
    }
    const std::uint16_t count = LoadU16(dat + dat_header::kVariantCount);
    // The products and sums are made in 64 bits, so large counts cannot wrap into a range that
    // seems to fit.
    if (!Fits(file.size(), std::uint64_t(datOffset) + kDatHeaderSize, std::uint64_t(count) * kDeviceVariantSize)) return 0;
    variantKeyMask_ = LoadU32(dat + dat_header::kKeyMask);
    variantDefault_ = LoadU16(dat + dat_header::kDefaultVariant);
    // GetDeviceVariantCode walks the key bytes up to this width, so it is held to the size of the
    // key field whatever the descriptor claims.
    variantKeyWidth_ = std::min<std::uint32_t>(KeyWidthOf(LoadU32(dat + dat_header::kDeviceKey)), device_variant::kKeySize);
    variants_.assign(dat + kDatHeaderSize, dat + kDatHeaderSize + std::size_t(count) * kDeviceVariantSize);
    variantCount_ = count;
    return 1;
}

// The registry item wins over the model's default variant. Without either, the result is still 1
// with a default-initialised record, so a caller must look at the record and not only at the
// return value.
int CCfgDat::GetDeviceVariantInfo(CurrentDevice* out) {
    if (!out) return 0;
    std::vector<std::uint8_t> item;
    // GetItem gives 0 on success. The size must match exactly because the item is copied over the
    // whole structure.
    if (Registry().GetItem(kItemInkInfo, item) == 0 && item.size() == sizeof(CurrentDevice)) {
        std::memcpy(out, item.data(), sizeof(CurrentDevice));
        return 1;
    }
    *out = CurrentDevice{};
    if (LoadDeviceVariants() && variantCount_ != 0) {
        out->valid = 1;
        out->keyWidth = variantKeyWidth_;
        // A default index outside the table falls back to the first variant: default 5 with 3
        // variants gives 0.
        const std::uint16_t index = variantDefault_ < variantCount_ ? variantDefault_ : 0;
        std::memcpy(out->key, &variants_[std::size_t(index) * kDeviceVariantSize + device_variant::kKey], 16);
    }
    return 1;
}

// Compares the full 16 bytes, not just the key width. An unknown key gives 0, the same answer as a
// match on the first variant, so callers cannot tell the two apart.
std::uint16_t CCfgDat::FindDeviceVariant(const std::uint8_t* key) const {
    for (std::uint16_t i = 0; i < variantCount_; ++i)
        if (std::memcmp(&variants_[std::size_t(i) * kDeviceVariantSize + device_variant::kKey], key, 16) == 0) return i;
    return 0;
}

// Writes two hex digits for each key byte whose bit is set in the key mask. With width 3, mask 0x5
// and key bytes 0A 1F 3C, byte 1 is skipped and the code is 0A3C. The text is cleared first, so a
// bad index leaves it empty.
int CCfgDat::GetDeviceVariantCode(std::uint16_t index, Text& code) const {
    code.clear();
    if (index >= variantCount_) return 0;
    static const char16_t kHex[] = u"0123456789ABCDEF";
    const std::uint8_t* key = &variants_[std::size_t(index) * kDeviceVariantSize + device_variant::kKey];
    for (std::uint32_t i = 0; i < variantKeyWidth_; ++i) {
        if (!(variantKeyMask_ & (1u << i))) continue;
        code.push_back(kHex[key[i] >> 4]);
        code.push_back(kHex[key[i] & 0xF]);
    }
    return 1;
}

int CCfgDat::GetDeviceVariantId(std::uint16_t index, std::uint8_t* out) {
    if (!IsValidItem(variantCount_, index, out)) return 0;
    // The whole 16-byte key is copied whatever the key width is, so the output needs room for 16
    // bytes.
    std::memcpy(out, &variants_[std::size_t(index) * kDeviceVariantSize + device_variant::kKey], 16);
    return 1;
}

int CCfgDat::GetDeviceVariantFlags(std::uint32_t* out) {
    if (!IsValidItem(variantCount_, 0, out)) return 0;
    *out = LoadU32(&variants_[device_variant::kFlags]);
    return 1;
}

// Goes from the current key to its variant index and then to the hex code. A key that matches no
// variant ends up with the code of variant 0.
Text CCfgDat::CurrentDeviceVariantSuffix() {
    if (!LoadDeviceVariants() || variantCount_ < 2) return Text();
    CurrentDevice current{};
    GetDeviceVariantInfo(&current);
    Text code;
    GetDeviceVariantCode(FindDeviceVariant(current.key), code);
    return code;
}

bool CCfgDat::ReadModelDataFile(std::vector<std::uint8_t>& bytes) {
    // The variant table has to be there before the suffix is built, as the suffix decides which
    // file is opened.
    LoadDeviceVariants();
    const Text suffix = CurrentDeviceVariantSuffix();
    Text path;
    if (!flnx_.GetModelDataFilePath(path, suffix)) return false;
    return host_.ReadWholeFile(path, bytes);
}

// The old list stays when the module cannot be found or reports nothing; it is cleared only once a
// new summary is at hand. The order of the summary is kept, because the position in this list
// forms the media index.
bool CCfgDat::RebuildCustomMedia() {
    Text module;
    if (!flnx_.GetKeyPathFromDataFile(120, module)) return false;
    std::vector<CustomMediaSummary> summary;
    if (!host_.GetCustomMediaSummary(module, summary) || summary.empty()) return false;
    customMedia_.clear();
    for (const CustomMediaSummary& s : summary)
        if (!(s.flags & 2u)) customMedia_.push_back({s.mediaNumber, s.baseMediaNumber});
    return true;
}

// Both lists and their views are emptied first, so a failure leaves no rows from an earlier file.
// The rows are copied, so the caller may release the image afterwards.
int CCfgDat::LoadExtensionLists(const std::uint8_t* file, std::size_t size) {
    extHead_.clear();
    extA_.clear();
    extB_.clear();
    tables_[static_cast<std::size_t>(CfgTable::ExtA)] = {};
    tables_[static_cast<std::size_t>(CfgTable::ExtB)] = {};
    const auto header = FileHeader(file, size);
    if (LoadU16(&header[file_header::kHeaderSize]) == 0) return 0;
    const std::uint32_t offset = LoadU32(&header[file_header::kExtOffset]);
    // Offset 0 means the file has no extension block, which is a valid file with two empty lists.
    if (offset == 0) return 1;
    if (!Fits(size, offset, kExtHeadSize)) return 0;
    const std::uint8_t* head = file + offset;
    const std::uint16_t rows = LoadU16(head + ext_head::kRowOffset);
    const std::uint16_t nA = LoadU16(head + ext_head::kCountA);
    const std::uint16_t nB = LoadU16(head + ext_head::kCountB);
    // The row offset counts from the extension head, not from the file start: a head at 0x400 with
    // row offset 0x10 puts the first row at 0x410. The rows of list A come first and those of list
    // B follow without a gap.
    const std::uint64_t start = std::uint64_t(offset) + rows;
    if (!Fits(size, start, (std::uint64_t(nA) + nB) * kExtRowSize)) return 0;
    extHead_.assign(head, head + kExtHeadSize);
    extA_.assign(file + start, file + start + std::size_t(nA) * kExtRowSize);
    extB_.assign(file + start + extA_.size(), file + start + extA_.size() + std::size_t(nB) * kExtRowSize);
    tables_[static_cast<std::size_t>(CfgTable::ExtA)] = {extA_.data(), nA};
    tables_[static_cast<std::size_t>(CfgTable::ExtB)] = {extB_.data(), nB};
    return 1;
}

// Works in two passes, first checking the blocks against the file size and then copying them. A
// failure leaves the versions at 0, so the next accessor that needs the model tries the whole load
// again.
int CCfgDat::Load(int /*flag*/) {
    Unload();
    PrepareDeviceVariants();
    std::vector<std::uint8_t> file;
    const bool read = ReadModelDataFile(file);
    // Custom media do not come from this file, so they are refreshed even when the read failed,
    // and a failure here does not stop the load.
    RebuildCustomMedia();
    auto fail = [&]() {
        Unload();
        return 0;
    };
    if (!read || file.empty()) return fail();
    const std::size_t size = file.size();
    const auto header = FileHeader(file.data(), size);
    if (LoadU16(&header[file_header::kHeaderSize]) == 0) return fail();
    const std::uint32_t datOffset = LoadU32(&header[file_header::kDatOffset]);
    const std::uint32_t cfgOffset = LoadU32(&header[file_header::kCfgOffset]);
    const std::uint32_t lfpOffset = LoadU32(&header[file_header::kLfpOffset]);
    if (!Fits(size, cfgOffset, kCfgHeadSize)) return fail();
    // Offset 0 means there is no LFP block; its table then stays empty and the load goes on.
    if (lfpOffset != 0 && !Fits(size, lfpOffset, kLfpHeadSize)) return fail();
    // This replaces the extension lists before the version checks below, and Unload keeps them, so
    // they may hold rows of a file that is then rejected.
    if (!LoadExtensionLists(file.data(), size)) return fail();

    const std::uint8_t* cfg = file.data() + cfgOffset;
    const std::uint16_t cfgVersion = LoadU16(cfg + cfg_head::kVersion);
    if (cfgVersion != kCfgVersion) {
        ReportError("Version Error of cfg data. Please install again.");
        return fail();
    }
    if (!Fits(size, datOffset, kDatHeaderSize)) return fail();
    const std::uint8_t* dat = file.data() + datOffset;
    if (LoadU16(dat + dat_header::kVersion) != kDatVersion) {
        ReportError("Version Error of dat data. Please install again.");
        return fail();
    }

    const std::uint16_t a = LoadU16(cfg + cfg_head::kGroupA);
    const std::uint16_t b = LoadU16(cfg + cfg_head::kGroupB);
    const std::uint16_t c = LoadU16(cfg + cfg_head::kGroupC);
    const std::uint32_t entries = std::uint32_t(a) + b + c;
    // Mode entries are addressed by 16-bit indexes. The sum is made in 32 bits, so that 0x8000 +
    // 0x8000 + 1 is refused instead of being stored as 1.
    if (entries > 0xFFFF) return fail();
    if (!Fits(size, std::uint64_t(cfgOffset) + kCfgHeadSize, std::uint64_t(entries) * kModeEntrySize)) return fail();

    // Counts of the eight tables, in file order.
    static constexpr std::pair<CfgTable, std::size_t> kOrder[] = {
        {CfgTable::Paper, dat_header::kPaperCount},   {CfgTable::Trim, dat_header::kTrimCount},
        {CfgTable::Source, dat_header::kSourceCount}, {CfgTable::Fourth, dat_header::kFourthCount},
        {CfgTable::Level, dat_header::kLevelCount},   {CfgTable::Media, dat_header::kMediaCount},
        {CfgTable::Seventh, dat_header::kSeventhCount}, {CfgTable::Quality, dat_header::kQualityCount},
    };
    std::uint64_t tablesSize = 0;
    // The tables lie back to back, so one total is enough to check them all. The copying pass
    // walks the same list, and its order must stay that of the file.
    for (const auto& [table, field] : kOrder) tablesSize += std::uint64_t(LoadU16(dat + field)) * RecordSize(table);

    if (!LoadDeviceVariants()) {
        // The file names no readable variant table (no printer bound): read this file's own.
        variantCount_ = 0;
    }
    // The count is taken from this file and not from variantCount_, which may stem from the file
    // without a suffix. The tables start right behind this file's own variant rows, so a foreign
    // count would shift each of them.
    const std::uint16_t fileVariants = LoadU16(dat + dat_header::kVariantCount);
    const std::uint64_t tablesOffset = std::uint64_t(datOffset) + kDatHeaderSize + std::uint64_t(fileVariants) * kDeviceVariantSize;
    if (!Fits(size, tablesOffset, tablesSize)) return fail();

    std::uint32_t lfpCount = 0, lfpTableOffset = 0;
    if (lfpOffset != 0) {
        const std::uint8_t* lfp = file.data() + lfpOffset;
        lfpTableOffset = LoadU16(lfp + lfp_head::kTableOffset);
        lfpCount = LoadU16(lfp + lfp_head::kCount);
        if (!Fits(size, std::uint64_t(lfpOffset) + lfpTableOffset, std::uint64_t(lfpCount) * kLfpRecordSize)) return fail();
    }

    // Everything fits: take the copies.
    datHeader_.assign(dat, dat + kDatHeaderSize);
    groupA_ = a;
    groupB_ = b;
    groupC_ = c;
    favorites_ = LoadU16(cfg + cfg_head::kFavorites);
    userPapers_ = LoadU16(cfg + cfg_head::kUserPapers);
    // With groups of 3, 2 and 1 and 10 favorites, the three sums are 16, 6 and 5.
    sumABCF_ = static_cast<std::uint16_t>(entries + favorites_);
    sumABC_ = static_cast<std::uint16_t>(entries);
    sumAB_ = static_cast<std::uint16_t>(a + b);
    modeEntries_.assign(cfg + kCfgHeadSize, cfg + kCfgHeadSize + std::size_t(entries) * kModeEntrySize);
    tables_[static_cast<std::size_t>(CfgTable::ModeEntry)] = {modeEntries_.data(), static_cast<std::uint16_t>(entries)};

    // The eight tables share one block and their views point into it, so it must not be resized
    // while the views are in use.
    tableBlock_.assign(file.data() + tablesOffset, file.data() + tablesOffset + tablesSize);
    std::size_t at = 0;
    for (const auto& [table, field] : kOrder) {
        const std::uint16_t n = LoadU16(dat + field);
        tables_[static_cast<std::size_t>(table)] = {tableBlock_.data() + at, n};
        // The position advances in bytes, count times record size, and so lands on the first
        // record of the next table.
        at += std::size_t(n) * RecordSize(table);
    }

    if (lfpOffset != 0) {
        const std::uint8_t* lfp = file.data() + lfpOffset;
        lfpHead_.assign(lfp, lfp + kLfpHeadSize);
        lfpTableOffset_ = static_cast<std::uint16_t>(lfpTableOffset);
        lfpValue_ = LoadU16(lfp + lfp_head::kValue);
        lfpFlags_ = LoadU32(lfp + lfp_head::kFlags);
        const std::uint8_t* records = lfp + lfpTableOffset;
        lfpTable_.assign(records, records + std::size_t(lfpCount) * kLfpRecordSize);
        tables_[static_cast<std::size_t>(CfgTable::Lfp)] = {lfpTable_.data(), static_cast<std::uint16_t>(lfpCount)};
    }
    // Set last because nonzero versions mark the model as loaded; set earlier, they would make a
    // half-filled reader look ready.
    cfgVersion_ = cfgVersion;
    datVersion_ = kDatVersion;
    return 1;
}

// The address is 0x10 bytes into the record, not its start, and is null for an index outside the
// table.
const std::uint8_t* CCfgDat::GetModeEntryAddress(std::uint16_t index) {
    if (!InRange<CfgTable::ModeEntry>(index)) return nullptr;
    return Record(CfgTable::ModeEntry, index) + 0x10;
}

std::uint32_t CCfgDat::GetDeviceKeyWidth() {
    if (!EnsureLoaded()) return 0;
    // Unlike variantKeyWidth_, this width is not limited to the size of the key field.
    return KeyWidthOf(LoadU32(&datHeader_[dat_header::kDeviceKey]));
}

std::uint32_t CCfgDat::GetDeviceKeyLowByte() {
    if (!EnsureLoaded()) return 0;
    return LoadU32(&datHeader_[dat_header::kDeviceKey]) & 0xFFu;
}

// The return value is the capability bit and not a success code: the block is filled even when 0
// comes back. If the model cannot be loaded, the widths are 0 and the kind is 1.
int CCfgDat::GetDeviceInfoBlock(DeviceInfoBlock* out) {
    if (!out) return 0;
    out->keyWidth = GetDeviceKeyWidth();
    out->keyLowByte = GetDeviceKeyLowByte();
    out->kind = TestDeviceKeyDescriptor(0x4000) ? 2 : 1;
    const int caps = TestModelCapsE(0x10000000);
    out->caps4Bit28 = caps ? 1 : 0;
    out->zero = 0;
    return caps;
}

int CCfgDat::GetMediaCountEx(std::uint32_t* out, int flag) {
    if (!out) return 0;
    if (!EnsureLoaded()) {
        *out = 0;
        return 0;
    }
    *out = std::uint32_t(Count(CfgTable::Media)) + (flag == 0 ? GetCustomMediaCount() : 0);
    return 1;
}

// A result of 0 means either that the blocks differ or that the arguments were refused.
int CCfgDat::CompareModeEntry(std::uint16_t index, const void* block, std::size_t size) {
    if (!block || size != kModeEntrySize || !InRange<CfgTable::ModeEntry>(index)) return 0;
    return std::memcmp(Record(CfgTable::ModeEntry, index), block, kModeEntrySize) == 0;
}

int CCfgDat::GetMediaNumber(std::uint16_t index, std::uint32_t* out) {
    if (!out || !EnsureLoaded()) return 0;
    const std::uint16_t n = Count(CfgTable::Media);
    if (index < n) {
        *out = LoadU32(Record(CfgTable::Media, index));
        return 1;
    }
    // Indexes past the model's media types continue into the custom list: with 20 types, index 22
    // is custom entry 2. The index is at least n here, so the subtraction cannot go below 0.
    const std::size_t k = index - n;
    if (k >= customMedia_.size()) return 0;
    *out = customMedia_[k].number;
    return 1;
}

int CCfgDat::GetBaseMediaNumber(std::uint16_t index, std::uint32_t* out) {
    if (!out) return 0;
    if (index < Count(CfgTable::Media) || !IsLoaded()) return GetMediaNumber(index, out);
    // For a custom media this gives the number of the type it is based on, where GetMediaNumber
    // gives its own.
    const std::size_t k = index - Count(CfgTable::Media);
    if (k >= customMedia_.size()) return 0;
    *out = customMedia_[k].baseNumber;
    return 1;
}

// Model media types are searched first, so a number found in both lists resolves to itself. The
// base number of a custom media is returned without checking that the model has it.
int CCfgDat::ResolveMediaNumber(std::uint32_t number, std::uint32_t* out) {
    if (!out || !EnsureLoaded()) return 0;
    for (std::uint16_t i = 0; i < Count(CfgTable::Media); ++i) {
        if (LoadU32(Record(CfgTable::Media, i)) == number) {
            *out = number;
            return 1;
        }
    }
    for (const CustomMediaEntry& e : customMedia_) {
        if (e.number == number) {
            *out = e.baseNumber;
            return 1;
        }
    }
    return 0;
}

int CCfgDat::FindModelMediaIndex(std::uint16_t index, std::uint16_t* out) {
    if (!out || !EnsureLoaded()) return 0;
    const std::uint16_t n = Count(CfgTable::Media);
    if (index < n) {
        *out = index;
        return 1;
    }
    const std::size_t k = index - n;
    if (k >= customMedia_.size()) return 0;
    // Numbers are compared, as a custom entry stores no index of its base type. If the model lacks
    // that number, the result is 0.
    for (std::uint16_t i = 0; i < n; ++i) {
        if (LoadU32(Record(CfgTable::Media, i)) == customMedia_[k].baseNumber) {
            *out = i;
            return 1;
        }
    }
    return 0;
}

// A model number resolves to itself. A custom media 300 based on type 5 resolves to 5, which
// differs, so the answer is 0.
int CCfgDat::IsModelMediaNumber(std::uint32_t number) {
    std::uint32_t resolved = 0;
    return ResolveMediaNumber(number, &resolved) && resolved == number;
}

int CCfgDat::GetMediaAvailability(std::uint16_t index, std::uint32_t* out, int flag) {
    if (!out || !EnsureLoaded()) return 0;
    std::uint16_t record = index;
    if (index >= Count(CfgTable::Media)) {
        // A custom media has no record of its own: it answers with its base media type's flags.
        if (flag != 0 || !FindModelMediaIndex(index, &record)) return 0;
    }
    *out = LoadU32(Record(CfgTable::Media, record) + 0x04);
    return 1;
}

int CCfgDat::GetModeEntryByte70(std::uint16_t index) {
    if (!InRange<CfgTable::ModeEntry>(index)) return 0;
    // Only bit 0 of the byte is reported, so a value of 2 gives 0.
    return Record(CfgTable::ModeEntry, index)[0x70] & 1;
}

int CCfgDat::GetHeaderByte82() {
    if (!EnsureLoaded()) return 0;
    return datHeader_[dat_header::kByte82] & 1;
}

int CCfgDat::GetMediaTypeByte2C(const std::uint16_t* index, std::uint32_t* out) {
    if (!index) return 0;
    return GetMediaTypeByte2CAt(*index, out);
}

// The shared check of the colour mode for the three accessors below; an unknown mode leaves the
// offset untouched.
int CCfgDat::GetMediaModeSubBlock(int colourMode, std::size_t* offset) {
    switch (colourMode) {
    case 0: *offset = quality::kSubMode0; return 1;
    case 1: *offset = quality::kSubMode1; return 1;
    case 2: *offset = quality::kSubMode2; return 1;
    default: return 0;
    }
}

// Maps the code to one of seven 16-bit slots in the colour mode's sub-block. Colour mode 1 with
// code 10 takes slot 3, which is 6 bytes past the start of the values in the sub-block at 0x38.
int CCfgDat::GetMediaModeValue(std::uint16_t index, std::uint32_t* out, int colourMode, int code) {
    std::size_t sub = 0;
    if (!out || !GetMediaModeSubBlock(colourMode, &sub) || !InRange<CfgTable::Quality>(index)) return 0;
    std::size_t slot;
    switch (code) {
    case 1: slot = 0; break;
    case 4: slot = 1; break;
    case 2: slot = 2; break;
    case 10: slot = 3; break;
    case 11: slot = 4; break;
    case 14: slot = 6; break;
    default: slot = 5; break;
    }
    const std::uint16_t v = LoadU16(Record(CfgTable::Quality, index) + sub + quality::kModeValues + 2 * slot);
    // Slot 5 serves the codes without a slot of their own, and a 0 there means no value. In the
    // other slots 0 is returned as a valid value.
    if (slot == 5 && v == 0) return 0;
    *out = v;
    return 1;
}

// The bit numbers match the slots of GetMediaModeValue except for code 14, which is slot 6 there
// but bit 5 here. Codes without a bit give 0, although GetMediaModeValue may still answer them
// from slot 5.
int CCfgDat::IsMediaModeValueAvailable(std::uint16_t index, int colourMode, int code) {
    std::size_t sub = 0;
    if (!GetMediaModeSubBlock(colourMode, &sub) || !InRange<CfgTable::Quality>(index)) return 0;
    int bit;
    switch (code) {
    case 1: bit = 0; break;
    case 4: bit = 1; break;
    case 2: bit = 2; break;
    case 10: bit = 3; break;
    case 11: bit = 4; break;
    case 14: bit = 5; break;
    default: return 0;
    }
    return (LoadU16(Record(CfgTable::Quality, index) + sub + quality::kModeValueBits) >> bit) & 1;
}

int CCfgDat::GetFinestDetailState(std::uint16_t index, int colourMode, std::uint32_t* out) {
    std::size_t sub = 0;
    // The colour mode is tested before InRange, so a bad mode is refused without loading the
    // model.
    if (!out || !GetMediaModeSubBlock(colourMode, &sub) || !InRange<CfgTable::Quality>(index)) return 0;
    *out = LoadU16(Record(CfgTable::Quality, index) + sub + quality::kSubFinestDetailState);
    return 1;
}

}  // namespace kv::modeldata
