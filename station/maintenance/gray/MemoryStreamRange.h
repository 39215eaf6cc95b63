// The range rules of the read-only memory stream over a resource: reading, seeking and the
// results the stream interface gives for them. Plain C++, so that they are fuzzed natively; the
// stream interface itself is GrayResources.h's.
#pragma once

#include <cstdint>

namespace IO::Private {

// Results as the platform's stream interface gives them.
constexpr std::int32_t kStreamOk = 0;             // S_OK
constexpr std::int32_t kStreamNothingRead = 1;    // S_FALSE
constexpr std::int32_t kStreamBadSeek = static_cast<std::int32_t>(0x80030009u);  // STG_E_INVALIDPOINTER
constexpr std::int32_t kStreamBadOrigin = static_cast<std::int32_t>(0x80070057u);  // E_INVALIDARG
constexpr std::int32_t kStreamReadOnly = static_cast<std::int32_t>(0x80030005u);   // STG_E_ACCESSDENIED
constexpr std::int32_t kStreamNotImplemented = static_cast<std::int32_t>(0x80004001u);  // E_NOTIMPL

class MemoryStreamRange {
public:
    MemoryStreamRange(const std::uint8_t* start, std::uint64_t size) : m_start(start), m_size(start ? size : 0) {}

    // Copies min(count, bytes left); kStreamOk when at least one byte came, else kStreamNothingRead.
    std::int32_t Read(void* buffer, std::uint32_t count, std::uint32_t* read);
    // Origin 0 from the start (0..size), 1 from the position (start..end), 2 from the end
    // (-size..0); anything else kStreamBadOrigin. The position is unchanged on failure.
    std::int32_t Seek(std::int64_t offset, std::uint32_t origin, std::uint64_t* newPosition);

    std::uint64_t Size() const { return m_size; }
    std::uint64_t Position() const { return m_position; }
    const std::uint8_t* Start() const { return m_start; }
    // A range over the same block, at its start.
    MemoryStreamRange Clone() const { return MemoryStreamRange(m_start, m_size); }

private:
    const std::uint8_t* m_start;
    std::uint64_t m_size;
    std::uint64_t m_position = 0;
};

}  // namespace IO::Private
