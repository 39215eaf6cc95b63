/*
 * Keeps a private copy of a block and answers item lookups from it. Load must succeed first; it
 * takes the six header values, after which GetRow reads an item's directory row and GetItem uses
 * that row to copy data out. Both check each position against the copy's real size, so a wrong
 * header or row makes them return false.
 */
#include "driver/statusmonitor/utilities/ResTable.h"

#include <cstring>
#include <new>

namespace {
// Builds the value byte by byte, lowest byte first, so neither alignment nor the machine's byte
// order matters.
uint32_t At(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
}  // namespace

bool CResTable::Load(const uint8_t* block, size_t available) {
    Free();
    if (block == nullptr || available < kHeaderBytes) return false;
    const uint32_t total = At(block);
    if (total < kHeaderBytes || total > available) return false;
    try {
        // The header values are set only after this copy, so when memory runs out the table stays
        // empty with all sizes 0.
        m_block.assign(block, block + total);
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_total = total;
    m_header = At(block + 4);
    m_directory = At(block + 8);
    m_further = At(block + 12);
    m_count = At(block + 16);
    m_area = At(block + 20);
    return true;
}

bool CResTable::GetRow(uint32_t index, uint32_t (&row)[4]) const {
    // Widened before multiplying: in 32 bits index 0x10000000 times 16 would wrap to 0 and pass as
    // row 0.
    const uint64_t at = static_cast<uint64_t>(index) * 16u;
    if (at >= m_directory) return false;
    const uint64_t start = static_cast<uint64_t>(m_header) + at;
    if (start + 16 > m_block.size()) return false;
    for (int i = 0; i < 4; ++i) row[i] = At(m_block.data() + start + 4 * i);
    return true;
}

bool CResTable::GetItem(uint32_t index, void* out, uint32_t count) const {
    uint32_t row[4];
    if (out == nullptr || !GetRow(index, row)) return false;
    // The offset counts from the start of the block, not from the data area.
    const uint32_t offset = row[0], size = row[1];
    if (offset == 0) return false;
    // Only the item's own bytes, and only inside the block.
    if (count > size || static_cast<uint64_t>(offset) + count > m_block.size()) return false;
    if (count) std::memcpy(out, m_block.data() + offset, count);
    return true;
}

void CResTable::Free() {
    m_block.clear();
    m_block.shrink_to_fit();
    m_total = m_header = m_directory = m_further = m_count = m_area = 0;
}
