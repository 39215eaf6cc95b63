// The printer's timer replies as the status module hands them over: any bytes, each kind and
// channel.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "driver/ui/system/TimerCommands.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const unsigned kind = data[0] & 3;
    const auto channel = (data[0] & 4) ? kv::driversystem::TimerChannel::kRemote : kv::driversystem::TimerChannel::kPacket;
    // An exact-size copy, so a read past the reply is seen.
    std::vector<std::uint8_t> reply(data + 1, data + size);
    int minutes = 0;
    if (kv::driversystem::ParseTimerReply(kind, channel, reply.data(), reply.size(), &minutes) &&
        (minutes < 0 || minutes > 750)) {
        __builtin_trap();
    }
    return 0;
}
