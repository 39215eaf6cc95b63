// CResTable: a copy of a data block that holds an item table (header, directory of 16-byte rows,
// data area), as the status module's callers receive it. Plain C++ (every build; fuzzed).
#pragma once

#include "driver/statusmonitor/utilities/StmObject.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CResTable : public CStmObject {
public:
    // Copies the header values and the whole block (its first 32-bit value is its total size).
    // False for a block shorter than its header or than the total size it gives, or when memory
    // runs out.
    bool Load(const uint8_t* block, size_t available);
    // Copies `count` bytes of item `index`'s data. False when index x 16 is not below the
    // directory size, the item has no data, or the bytes do not lie inside the block (the item's
    // size or the block's end).
    bool GetItem(uint32_t index, void* out, uint32_t count) const;
    void Free();

    uint32_t TotalSize() const { return m_total; }
    uint32_t HeaderSize() const { return m_header; }
    uint32_t DirectorySize() const { return m_directory; }
    uint32_t ItemCount() const { return m_count; }
    uint32_t AreaSize() const { return m_area; }
    // Row fields of an item: data offset (0: no data), data size, kind, further value.
    bool GetRow(uint32_t index, uint32_t (&row)[4]) const;

    static constexpr size_t kHeaderBytes = 24;

private:
    std::vector<uint8_t> m_block;
    uint32_t m_total = 0, m_header = 0, m_directory = 0, m_further = 0, m_count = 0, m_area = 0;
};
