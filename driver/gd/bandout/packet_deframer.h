// Reads the packet framing of band output's stream back: 16-bit little-endian packet headers
// (low 15 bits: the payload length; bit 15 ignored) followed by their payload, the payload in
// the same call or in the following calls, and 4-byte control records (00 00, then the type).
// Used by job control's printer writer, the rendering harness and the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kv::bandout {

struct ControlRecord {
    std::uint16_t type;
    std::size_t payloadOffset;   // payload bytes delivered before the record
};

class PacketDeframer {
public:
    // Takes the bytes of one writer call. False on a malformed stream (an empty packet header,
    // a control record cut short at the end); Error() tells where.
    bool Feed(const std::uint8_t* bytes, std::size_t length);
    // True when the stream ends between packets and records.
    bool AtBoundary() const { return remaining_ == 0 && headerFill_ == 0; }

    const std::vector<std::uint8_t>& Payload() const { return payload_; }
    std::vector<std::uint8_t> TakePayload() { return std::move(payload_); }
    const std::vector<ControlRecord>& Records() const { return records_; }
    std::size_t Packets() const { return packets_; }
    const std::string& Error() const { return error_; }
    // Stream bytes read so far (the offset of an error).
    std::size_t Offset() const { return offset_; }

private:
    std::vector<std::uint8_t> payload_;
    std::vector<ControlRecord> records_;
    std::size_t remaining_ = 0;   // payload bytes still to come of the current packet
    std::uint8_t header_[4] = {};
    int headerFill_ = 0;          // header bytes read (2 for a packet, 4 for a record)
    std::size_t packets_ = 0;
    std::size_t offset_ = 0;
    std::string error_;
};

// The framing in one go: payload of a whole stream, false with the error on a malformed one.
bool Deframe(const std::vector<std::uint8_t>& stream, std::vector<std::uint8_t>* payload,
             std::vector<ControlRecord>* records, std::string* error);

}  // namespace kv::bandout
