#include "station/machinecontrol/MCVariant.h"

#include "station/machinecontrol/MCErrors.h"

#include <cstdlib>
#include <cstring>

namespace {
void* StandardAllocate(size_t size) { return std::malloc(size == 0 ? 1 : size); }
void StandardRelease(void* block) { std::free(block); }
}  // namespace

CMCVariant::CMCVariant()
    : m_tag(0), m_elementSize(0), m_elementCount(0), m_capacity(0), m_data(nullptr), m_block(nullptr),
      m_allocate(&StandardAllocate), m_release(&StandardRelease) {}

CMCVariant::~CMCVariant() { CMCVariant::Clear(); }

void CMCVariant::Clear()
{
    m_elementSize = 0;
    m_elementCount = 0;
    m_capacity = 0;
    m_data = nullptr;
    if (m_block != nullptr && m_release != nullptr) {
        m_release(m_block);
    }
    m_block = nullptr;
}

void CMCVariant::Delete() { delete this; }

size_t CMCVariant::GetDataSize() const
{
    if (m_data == nullptr || m_elementSize <= 0 || m_elementCount <= 0) {
        return 0;
    }
    return static_cast<size_t>(m_elementSize) * static_cast<size_t>(m_elementCount);
}

int CMCVariant::Reserve(int size, int keep)
{
    if (size < 0 || keep < 0) {
        return MCERROR_ARGUMENT;
    }
    if (m_capacity >= size) {
        return MCERROR_NO_ERROR;
    }
    const size_t oldBytes = GetDataSize();
    if (oldBytes > 0 && keep > 0 && keep > size) {
        return MCERROR_ARGUMENT;
    }
    void* block = m_allocate(static_cast<size_t>(size));
    if (block == nullptr) {
        return MCERROR_MEMORY;
    }
    std::memset(block, 0, static_cast<size_t>(size));
    if (oldBytes > 0 && keep > 0) {
        const size_t copy = static_cast<size_t>(keep) < oldBytes ? static_cast<size_t>(keep) : oldBytes;
        std::memcpy(block, m_data, copy);
    }
    if (m_block != nullptr) {
        m_release(m_block);
    }
    m_block = block;
    m_data = static_cast<uint8_t*>(block);
    m_capacity = size;
    return MCERROR_NO_ERROR;
}

int CMCVariant::SetData(uint32_t tag, int elementSize, int count, const void* source, int startIndex)
{
    if (elementSize <= 0 || count <= 0 || source == nullptr || startIndex < 0) {
        return MCERROR_ARGUMENT;
    }
    const int64_t total = static_cast<int64_t>(elementSize) * (static_cast<int64_t>(startIndex) + count);
    const int64_t keep = static_cast<int64_t>(elementSize) * startIndex;
    if (total > 0x7FFFFFFF) {
        return MCERROR_ARGUMENT;
    }
    const int reserved = Reserve(static_cast<int>(total), static_cast<int>(keep));
    if (reserved != MCERROR_NO_ERROR) {
        return reserved;
    }
    std::memmove(m_data + keep, source, static_cast<size_t>(elementSize) * static_cast<size_t>(count));
    m_elementCount = startIndex + count;
    m_elementSize = elementSize;
    m_tag = tag;
    return MCERROR_NO_ERROR;
}
