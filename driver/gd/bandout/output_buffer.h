// The one way out of band output: a 32767-byte buffer in front of the caller's writer that, in
// packet mode, frames the bytes into packets (a 16-bit little-endian header: 0x8000 + n for a
// flush, 0x7FFD for a full packet on overflow) and sends 4-byte control records (00 00 type)
// between them. It also inserts two fixed blocks after the job's first raster-start command.
#pragma once

#include <cstdint>
#include <vector>

#include "driver/gd/bandout/job_blocks.h"

namespace kv::bandout {

inline constexpr int kOutputBufferSize = 32767;
inline constexpr std::uint16_t kFullPacketHeader = 32765;   // 0x7FFD
inline constexpr int kWatchBlockSize = 32772;               // 1B 28 64 FF 7F and 32767 zero bytes

// Control record types.
enum OutputMark : std::uint16_t {
    kMarkJobTrailerStart = 1,
    kMarkJobTrailerEnd = 2,
    kMarkPageTrailerStart = 3,
    kMarkPageTrailerEnd = 4,
    kMarkJobHeaderStart = 9,
    kMarkJobHeaderEnd = 10,
};

class COutputBuffer {
public:
    // Throws kMemoryAllocationException when the buffer cannot be had.
    COutputBuffer(BandWriterFn writer, void* user, bool packetMode);
    virtual ~COutputBuffer() = default;
    COutputBuffer(const COutputBuffer&) = delete;
    COutputBuffer& operator=(const COutputBuffer&) = delete;

    // Each throws kSpoolerException when the writer refuses bytes.
    void Write(const std::uint8_t* bytes, int length);
    void Flush();
    void FlushAndMark(std::uint16_t type);
    void WatchCommand(const std::uint8_t* bytes, int length);

    bool PacketMode() const { return packetMode_; }
    int Fill() const { return fill_; }
    bool WatchDone() const { return watchDone_; }

private:
    void Send(const std::uint8_t* bytes, std::uint32_t length);
    void SetHeader(std::uint16_t header);

    BandWriterFn writer_;
    void* user_;
    bool packetMode_;
    int headerSize_;
    int capacity_;
    int fill_ = 0;
    bool watchDone_ = false;
    std::vector<std::uint8_t> buffer_;
};

// The output entry of the raster module's callback table (user value: the COutputBuffer):
// appends the bytes, and with flush flag 1 watches them and flushes. 1 on success, 0 when the
// writer failed (nothing is thrown into the raster module).
extern "C" int RasterOutputCallback(void* user, const std::uint8_t* bytes, int length, int flush);

}  // namespace kv::bandout
