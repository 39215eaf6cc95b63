// The printer's whole-job decoder on any bytes, fed in pieces: it fails with an offset or
// decodes, never reads outside its input.
#include <cstddef>
#include <cstdint>

#include "layers/printer/job_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kv470emu::JobDecoder decoder(
        [](std::uint8_t code, kv470emu::HeadFacts* facts) {
            if (code != 64 && code != 80 && code != 112) return false;
            *facts = kv470emu::HeadFacts{code == 64 ? 360 : 720, code == 112 ? 1440 : 720, -708, {{0x11, -1}}};
            return true;
        },
        [](kv470emu::DecodedPage&) {});
    const std::size_t piece = size > 0 ? 1 + data[0] % 97 : 1;
    for (std::size_t at = 0; at < size; at += piece)
        if (!decoder.Feed(data + at, piece < size - at ? piece : size - at)) return 0;
    decoder.Finish();
    return 0;
}
