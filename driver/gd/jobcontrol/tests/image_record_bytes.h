// Image records as a page holds them, for the image tests: image blocks of a format with
// patterned pixels, records with a source part and a page of records in memory.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "driver/gd/jobcontrol/JobWords.h"
#include "driver/gd/jobcontrol/RecordFormat.h"
#include "driver/gd/jobcontrol/RecordStore.h"

namespace kv::jobcontrol::testing {

using Bytes = std::vector<std::uint8_t>;

inline void Put16(Bytes& b, std::uint16_t v)
{
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

inline Bytes Block(std::uint16_t format, std::uint32_t width, std::int32_t height, std::uint32_t stride, const Bytes& table)
{
    Bytes b;
    Put16(b, format);
    Put16(b, 0);
    const std::uint32_t rows = static_cast<std::uint32_t>(height < 0 ? -height : height);
    for (std::uint32_t v : {width, static_cast<std::uint32_t>(height), stride, static_cast<std::uint32_t>(table.size()),
                            stride * rows, 0x51u})
        Put32(b, v);
    b.insert(b.end(), table.begin(), table.end());
    for (std::uint32_t i = 0; i < stride * rows; ++i) b.push_back(static_cast<std::uint8_t>(i * 7 + 3));
    return b;
}

// An image record (16-bit coordinates unless `wide`) with a source part; `padded` adds the part's
// padding to four bytes.
inline Bytes ImageRecord(bool wide, const Bytes& block, std::array<std::int32_t, 4> dst, std::array<std::int32_t, 4> src,
                  bool padded = true)
{
    Bytes r = {wide ? std::uint8_t{kRecImage32} : std::uint8_t{kRecImage16}, 0x01, 0xCC, 0xCC};
    for (const auto& rect : {dst, src})
        for (std::int32_t v : rect) {
            if (wide) Put32(r, static_cast<std::uint32_t>(v));
            else Put16(r, static_cast<std::uint16_t>(v));
        }
    Put32(r, static_cast<std::uint32_t>(block.size()));
    r.insert(r.end(), block.begin(), block.end());
    while (padded && r.size() % 4) r.push_back(0);
    return r;
}

// A page of records behind an empty page header; the last record ends the segment's bytes.
struct MemoryPage {
    Bytes bytes;
    JcJobWords words;
    CRecordStore store{&words, nullptr};
    CRecordStore* slot = &store;
    explicit MemoryPage(const Bytes& records) : bytes(kPageHeaderSize)
    {
        bytes.insert(bytes.end(), records.begin(), records.end());
        store.SetMemory(bytes.data(), static_cast<std::uint32_t>(records.size()));
    }
};

}  // namespace kv::jobcontrol::testing
