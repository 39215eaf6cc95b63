#include "driver/gd/bandout/packet_deframer.h"

#include <algorithm>

namespace kv::bandout {

bool PacketDeframer::Feed(const std::uint8_t* bytes, std::size_t length)
{
    if (!error_.empty()) return false;
    std::size_t i = 0;
    while (i < length) {
        if (remaining_ > 0) {
            const std::size_t n = std::min(remaining_, length - i);
            payload_.insert(payload_.end(), bytes + i, bytes + i + n);
            remaining_ -= n;
            i += n;
            offset_ += n;
            continue;
        }
        header_[headerFill_++] = bytes[i++];
        ++offset_;
        if (headerFill_ < 2) continue;
        const std::uint16_t word = static_cast<std::uint16_t>(header_[0] | (header_[1] << 8));
        if (word != 0) {
            if ((word & 0x7FFF) == 0) {
                error_ = "empty packet at byte " + std::to_string(offset_ - 2);
                return false;
            }
            remaining_ = word & 0x7FFF;
            headerFill_ = 0;
            ++packets_;
            continue;
        }
        if (headerFill_ < 4) continue;
        records_.push_back(ControlRecord{static_cast<std::uint16_t>(header_[2] | (header_[3] << 8)), payload_.size()});
        headerFill_ = 0;
    }
    return true;
}

bool Deframe(const std::vector<std::uint8_t>& stream, std::vector<std::uint8_t>* payload,
             std::vector<ControlRecord>* records, std::string* error)
{
    PacketDeframer d;
    if (!d.Feed(stream.data(), stream.size())) {
        if (error) *error = d.Error();
        return false;
    }
    if (!d.AtBoundary()) {
        if (error) *error = "the stream ends inside a packet or record at byte " + std::to_string(d.Offset());
        return false;
    }
    if (records) *records = d.Records();
    if (payload) *payload = d.TakePayload();
    return true;
}

}  // namespace kv::bandout
