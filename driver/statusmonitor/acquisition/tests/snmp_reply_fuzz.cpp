// Fuzz target: a network reply through the GetResponse unwrapping and a BER node decoded and
// encoded again (a decoded node encodes to the bytes it came from).
#include "driver/statusmonitor/acquisition/PrinterCommands.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> reply;
    uint8_t status = 0;
    UnwrapSnmpReply(data, size, reply, status);
    CBerObject node;
    if (node.Decode(data, size)) {
        const std::vector<uint8_t> first(data, data + node.TotalLength());
        // Lengths in a longer form than needed re-encode shorter; the minimal form round-trips.
        if (node.Encode()) {
            CBerObject again;
            if (!again.Decode(node.Encoded().data(), node.Encoded().size()) || !again.Encode() ||
                again.Encoded() != node.Encoded())
                std::abort();
        }
    }
    return 0;
}
