/*
 * Reads and seeks share one position over a fixed block of bytes, and both keep it within 0..size,
 * so that the bytes left, size minus position, never wrap below zero.
 */
#include "station/maintenance/gray/MemoryStreamRange.h"

#include <cstring>

namespace IO::Private {

std::int32_t MemoryStreamRange::Read(void* buffer, std::uint32_t count, std::uint32_t* read) {
    const std::uint64_t left = m_size - m_position;
    const std::uint32_t n = static_cast<std::uint32_t>(count < left ? count : left);
    if (n > 0 && buffer != nullptr) std::memcpy(buffer, m_start + m_position, n);
    // A null buffer counts as nothing copied, so the position stays where it is and the result is
    // kStreamNothingRead, as at the end.
    const std::uint32_t copied = buffer != nullptr ? n : 0;
    m_position += copied;
    if (read != nullptr) *read = copied;
    return copied > 0 ? kStreamOk : kStreamNothingRead;
}

std::int32_t MemoryStreamRange::Seek(std::int64_t offset, std::uint32_t origin, std::uint64_t* newPosition) {
    const auto size = static_cast<std::int64_t>(m_size);
    std::int64_t target = 0;
    switch (origin) {
    case 0:
        if (offset < 0 || offset > size) return kStreamBadSeek;
        target = offset;
        break;
    case 1: {
        const auto pos = static_cast<std::int64_t>(m_position);
        // Compared without adding first, so an extreme offset cannot overflow: size 10 at position
        // 4 accepts -4..6.
        if (offset < -pos || offset > size - pos) return kStreamBadSeek;
        target = pos + offset;
        break;
    }
    case 2:
        if (offset > 0 || offset < -size) return kStreamBadSeek;
        target = size + offset;
        break;
    default:
        return kStreamBadOrigin;
    }
    m_position = static_cast<std::uint64_t>(target);
    if (newPosition != nullptr) *newPosition = m_position;
    return kStreamOk;
}

}  // namespace IO::Private
