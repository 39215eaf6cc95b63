#include "driver/gd/bandout/output_buffer.h"

#include <cstring>
#include <new>

#include "driver/gd/bandout/band_errors.h"

namespace kv::bandout {

namespace {

// The job's 32772-byte raster-start block: written twice, never changed (no allocation when the
// command is seen).
struct WatchBlock {
    std::uint8_t bytes[kWatchBlockSize] = {0x1B, 0x28, 0x64, 0xFF, 0x7F};
};
const WatchBlock kWatchBlock{};

}  // namespace

COutputBuffer::COutputBuffer(BandWriterFn writer, void* user, bool packetMode)
    : writer_(writer), user_(user), packetMode_(packetMode), headerSize_(packetMode ? 2 : 0),
      capacity_(kOutputBufferSize - headerSize_)
{
    try {
        buffer_.assign(kOutputBufferSize, 0);
    } catch (const std::bad_alloc&) {
        throw kMemoryAllocationException;
    }
}

void COutputBuffer::Send(const std::uint8_t* bytes, std::uint32_t length)
{
    if (!writer_ || !writer_(user_, bytes, length)) throw kSpoolerException;
}

void COutputBuffer::SetHeader(std::uint16_t header)
{
    buffer_[0] = static_cast<std::uint8_t>(header & 0xFF);
    buffer_[1] = static_cast<std::uint8_t>(header >> 8);
}

void COutputBuffer::Write(const std::uint8_t* bytes, int length)
{
    if (length <= 0) return;
    std::uint8_t* payload = buffer_.data() + headerSize_;
    if (fill_ + length <= capacity_) {
        std::memcpy(payload + fill_, bytes, static_cast<std::size_t>(length));
        fill_ += length;
        return;
    }
    const int first = capacity_ - fill_;
    std::memcpy(payload + fill_, bytes, static_cast<std::size_t>(first));
    fill_ = capacity_;
    if (packetMode_) SetHeader(kFullPacketHeader);
    Send(buffer_.data(), kOutputBufferSize);
    fill_ = 0;
    const std::uint8_t* rest = bytes + first;
    int left = length - first;
    while (left > capacity_) {
        if (packetMode_) {
            const std::uint8_t header[2] = {static_cast<std::uint8_t>(kFullPacketHeader & 0xFF),
                                            static_cast<std::uint8_t>(kFullPacketHeader >> 8)};
            Send(header, 2);
        }
        Send(rest, static_cast<std::uint32_t>(capacity_));
        rest += capacity_;
        left -= capacity_;
    }
    std::memcpy(payload, rest, static_cast<std::size_t>(left));
    fill_ = left;
}

void COutputBuffer::Flush()
{
    if (fill_ == 0) return;
    if (packetMode_) SetHeader(static_cast<std::uint16_t>(0x8000 + fill_));
    Send(buffer_.data(), static_cast<std::uint32_t>(headerSize_ + fill_));
    fill_ = 0;
}

void COutputBuffer::FlushAndMark(std::uint16_t type)
{
    Flush();
    if (!packetMode_) return;
    const std::uint8_t record[4] = {0, 0, static_cast<std::uint8_t>(type & 0xFF), static_cast<std::uint8_t>(type >> 8)};
    Send(record, 4);
}

void COutputBuffer::WatchCommand(const std::uint8_t* bytes, int length)
{
    static const std::uint8_t kRasterStart[6] = {0x1B, 0x28, 0x64, 0x01, 0x00, 0x00};
    if (watchDone_ || length != 6 || std::memcmp(bytes, kRasterStart, 6) != 0) return;
    Write(kWatchBlock.bytes, kWatchBlockSize);
    Write(kWatchBlock.bytes, kWatchBlockSize);
    watchDone_ = true;
}

extern "C" int RasterOutputCallback(void* user, const std::uint8_t* bytes, int length, int flush)
{
    auto* out = static_cast<COutputBuffer*>(user);
    if (!out) return 0;
    try {
        out->Write(bytes, length);
        if (flush == 1) {
            out->WatchCommand(bytes, length);
            out->Flush();
        }
    } catch (const char*) {
        return 0;
    }
    return 1;
}

}  // namespace kv::bandout
