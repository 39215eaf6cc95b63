/*
 * Decodes an enhancement parameter file into signed correction offsets and adds them to a scene's
 * amounts. AcReadParamFile loads the bytes and hands them to AcParseParamFile, which checks the
 * header and then follows a chain of linked directories, with ReadFields and Field placing each
 * recognised entry in a record. Parsing works on a copy of the caller's slots, so a file that
 * turns out malformed halfway leaves them as they were. AcApplyParamSlot comes afterwards, once
 * per slot to be applied; it adds to the amounts, so applying a slot twice counts its offsets
 * twice.
 */
#include "driver/gd/correction/ac_param_file.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include "platform/handles.h"
#endif

namespace {

// The 19 characters and the terminating zero fill all 20 bytes, and the header comparison includes
// that zero.
constexpr char kMagic[20] = "NordaVellisandrumRP";

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
// Each byte is widened to unsigned before its shift; a byte of 0x80 or more shifted by 24 as a
// plain int would run into the sign bit.
std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Record id of each slot for a mode class; -1 for a slot the class does not use.
void SlotIds(std::int32_t modeClass, std::int32_t ids[kAcParamSlots]) {
  // The position in this list is the slot index, so record id 5 lands in slot 3 and id 13 in slot
  // 4.
  static constexpr std::int32_t kClass1[kAcParamSlots] = {1, 2, 3, 5, 13, 14};
  for (int i = 0; i < kAcParamSlots; ++i) ids[i] = -1;
  if (modeClass == 1) {
    for (int i = 0; i < kAcParamSlots; ++i) ids[i] = kClass1[i];
  } else if (modeClass == 2 || modeClass == 3 || modeClass == 5) {
    ids[0] = modeClass;
  }
}

// The field of a tag and its size in bytes; null for a tag that is not a field.
std::int8_t* Field(AcParamRecord* r, std::uint16_t tag, std::size_t* size) {
  *size = 3;
  switch (tag) {
    case 0x4201: *size = 1; return &r->contrastDelta;
    case 0x4202: *size = 1; return &r->brightnessDelta;
    case 0x4203: return r->midDelta;
    case 0x4204: return r->saturationDelta;
    case 0x4205: *size = 1; return &r->sharpenDelta;
    case 0x4206: return r->greenDelta;
    case 0x4207: return r->blueDelta;
    case 0x4208: return r->redHighDelta;
    case 0x4209: return r->redMidDelta;
    default: return nullptr;
  }
}

// Reads the n - 1 field entries after the first entry of a directory at pos; false when they
// reach outside the file.
bool ReadFields(const std::uint8_t* data, std::size_t size, std::size_t entries, std::size_t count,
                AcParamRecord* record) {
  // Entry 0 holds the record id, so fields start at entry 1. An entry has its tag at byte 0, its
  // count at byte 4 and its value at byte 8. When a tag repeats, the later entry overwrites the
  // bytes it supplies.
  for (std::size_t i = 1; i < count; ++i) {
    const std::size_t at = entries + 12 * i;
    if (at + 12 > size) return false;
    const std::uint16_t tag = U16(data + at);
    const std::uint32_t n = U32(data + at + 4);
    std::size_t fieldSize;
    std::int8_t* field = Field(record, tag, &fieldSize);
    if (field == nullptr) continue;   // not ours: skipped
    // Single-byte fields read one byte; arrays their count, at most the field.
    std::size_t take = fieldSize == 1 ? 1 : n < fieldSize ? n : fieldSize;
    // An entry has four value bytes. Fields are 1 or 3 bytes today, so this cap matters once a
    // longer field is added. An array entry with count 2 sets two channels and leaves the third at
    // the record's initial 0.
    if (take > 4) take = 4;
    std::memcpy(field, data + at + 8, take);
  }
  return true;
}

}  // namespace

AcParamParse AcParseParamFile(const std::uint8_t* data, std::size_t size, std::int32_t modeClass,
                              AcParamRecord slots[kAcParamSlots]) {
  if (modeClass == 0) return AcParamParse::NotParsed;
  if (data == nullptr || size < kAcParamHeaderSize) return AcParamParse::BadHeader;
  if (std::memcmp(data, kMagic, sizeof kMagic) != 0) return AcParamParse::BadHeader;
  // The version is four ASCII digits; 53328 is 48 * 1111, the four '0' codes with their weights.
  // "0200" gives 53528 - 53328 = 200, the lowest version accepted.
  const std::int32_t version = data[20] * 1000 + data[21] * 100 + data[22] * 10 + data[23] - 53328;
  if (version <= 199) return AcParamParse::BadHeader;

  std::int32_t ids[kAcParamSlots];
  SlotIds(modeClass, ids);
  int used = 0;
  for (std::int32_t id : ids) used += id >= 0;
  // A mode class without slots, such as 4, still needs a valid header but then succeeds without
  // visiting a directory.
  if (used == 0) return AcParamParse::Parsed;

  AcParamRecord work[kAcParamSlots];
  std::memcpy(work, slots, sizeof work);
  const std::uint64_t first = U32(data + 92);
  // Positions are 64-bit, so adding a 32-bit link to the 32-bit start cannot wrap round and slip
  // past the size checks.
  std::uint64_t pos = first;
  std::vector<std::uint64_t> seen;
  int done = 0;
  for (;;) {
    bool again = false;
    for (std::uint64_t s : seen) again |= s == pos;
    if (again) break;   // a cycling chain: stop where it turns back
    seen.push_back(pos);
    // Room for the count word and one whole entry is needed before the first tag can be read.
    if (pos + 2 + 12 > size) return AcParamParse::Malformed;
    const std::size_t count = U16(data + pos);
    const std::size_t entries = static_cast<std::size_t>(pos) + 2;
    if (count == 0 || U16(data + entries) != kAcParamRecordTag) break;
    // Covers all entries plus the four-byte link behind them, which is read further down.
    if (entries + 12 * count + 4 > size) return AcParamParse::Malformed;
    const std::uint32_t id = U32(data + entries + 8);
    // Id 0 is the default record. It fills used slots that are still empty, while a record with a
    // matching id replaces whatever its slot holds, so a specific record wins whichever comes
    // first in the chain.
    if (id == 0) {
      AcParamRecord def{};
      if (!ReadFields(data, size, entries, count, &def)) return AcParamParse::Malformed;
      def.state = 1;
      for (int i = 0; i < kAcParamSlots; ++i)
        if (ids[i] >= 0 && work[i].state == 0) work[i] = def;
    } else {
      int slot = -1;
      for (int i = 0; i < kAcParamSlots; ++i)
        if (ids[i] >= 0 && static_cast<std::uint32_t>(ids[i]) == id) slot = i;
      if (slot >= 0) {
        AcParamRecord r{};
        if (!ReadFields(data, size, entries, count, &r)) return AcParamParse::Malformed;
        r.state = 2;
        work[slot] = r;
        if (++done >= used) break;
      }
    }
    const std::uint32_t next = U32(data + entries + 12 * count);
    // A zero link ends the chain, and defaults still in place become final. Leaving the loop in
    // another way keeps their state at 1.
    if (next == 0) {
      for (auto& w : work)
        if (w.state == 1) w.state = 2;
      break;
    }
    // Offsets count from the start of the file, the first directory taken to follow the header.
    if (next < kAcParamHeaderSize) return AcParamParse::Malformed;
    // With the first directory at 96 the link is the position itself; with it at 100, a link of
    // 196 leads to 200.
    pos = first + (next - kAcParamHeaderSize);
  }
  std::memcpy(slots, work, sizeof work);
  return AcParamParse::Parsed;
}

bool AcReadParamFile(const char16_t* path, std::int32_t modeClass, AcParamRecord slots[kAcParamSlots]) {
  if (path == nullptr || path[0] == 0) return false;
  std::size_t length = 0;
  while (path[length] != 0) {
    // Longest accepted path is 259 units; the scan gives up without reading past unit 260.
    if (++length >= kAcMaxPath) return false;
  }
  std::vector<std::uint8_t> bytes;
#ifdef _WIN32
  // Shared for reading: concurrent jobs read the same file.
  kv::platform::UniqueHandle file(::CreateFileW(reinterpret_cast<const wchar_t*>(path), GENERIC_READ, FILE_SHARE_READ,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  LARGE_INTEGER fileSize{};
  // The 64 MiB limit also keeps the size within the DWORD that ReadFile takes.
  if (!::GetFileSizeEx(file.get(), &fileSize) || fileSize.QuadPart > (64 << 20)) return false;
  bytes.resize(static_cast<std::size_t>(fileSize.QuadPart));
  DWORD got = 0;
  if (!bytes.empty() &&
      (!::ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) || got != bytes.size()))
    return false;
#else
  std::string utf8;
  for (std::size_t i = 0; i < length; ++i) {
    std::uint32_t c = path[i];
    // A surrogate pair becomes one code point and consumes both units: D83D DE00 gives 0x10000 +
    // 0xF400 + 0x200 = 0x1F600.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < length && path[i + 1] >= 0xDC00 && path[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (path[++i] - 0xDC00);
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
      utf8 += static_cast<char>(0xC0 | c >> 6);
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      utf8 += static_cast<char>(0xE0 | c >> 12);
      utf8 += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      utf8 += static_cast<char>(0xF0 | c >> 18);
      utf8 += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      utf8 += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  std::FILE* f = std::fopen(utf8.c_str(), "rb");
  if (f == nullptr) return false;
  std::uint8_t chunk[4096];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0 && bytes.size() < (64u << 20))
    bytes.insert(bytes.end(), chunk, chunk + n);
  // A read of zero bytes means either the end or an error, and the stream has to be asked before
  // it is closed.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) return false;
#endif
  // The parse result is dropped: true means the file was read, even if its header was refused and
  // the slots did not change.
  AcParseParamFile(bytes.data(), bytes.size(), modeClass, slots);
  return true;
}

namespace {
void AddClamped(std::int32_t* target, std::int8_t delta) {
  // The sum is formed in 32 bits, so 100 + 50 gives 150 and is stored as 127. A target already
  // outside the range is pulled in even by an offset of 0.
  std::int32_t v = *target + delta;
  *target = v < -128 ? -128 : v > 127 ? 127 : v;
}
}  // namespace

void AcApplyParamSlot(const AcParamRecord& slot, AcCorrectionAmounts* scene) {
  if (slot.state == 0) return;
  AddClamped(&scene->contrast, slot.contrastDelta);
  AddClamped(&scene->brightness, slot.brightnessDelta);
  AddClamped(&scene->sharpness, slot.sharpenDelta);
  // The three channel offsets go to elements 1 to 3; element 0 of each array is left alone.
  for (int c = 0; c < 3; ++c) {
    AddClamped(&scene->balance[c + 1], slot.midDelta[c]);        // midR, midG, midB
    AddClamped(&scene->saturation[c + 1], slot.saturationDelta[c]);
    AddClamped(&scene->region2[c + 1], slot.greenDelta[c]);      // greenAdjust
    AddClamped(&scene->region3[c + 1], slot.blueDelta[c]);       // blueAdjust
    AddClamped(&scene->region4[c + 1], slot.redHighDelta[c]);    // redHighAdjust
    AddClamped(&scene->tint[c + 1], slot.redMidDelta[c]);        // redMidAdjust
  }
}
