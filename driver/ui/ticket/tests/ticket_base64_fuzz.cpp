// Fuzz target of the snapshot reader: outside text as the DEVMODE snapshot's Value; the decoded
// block never exceeds one DEVMODE, never falls short of its own header, and re-encodes to text
// that decodes to the same block.
#include <cstdlib>
#include <string_view>
#include <vector>

#include "driver/ui/ticket/Base64.h"
#include "driver/ui/ticket/KwParameters.h"

using namespace kv::ticket;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Text text = Utf8ToText(std::string_view(reinterpret_cast<const char*>(data), size));
    std::vector<std::uint8_t> block;
    if (!DecodeSnapshot(text, block)) return 0;
    if (block.size() > kDriverDevModeSize || block.size() < kDmHeaderBytes) abort();
    Text again = EncodeSnapshot(block.data(), block.size());
    std::vector<std::uint8_t> back;
    if (!DecodeSnapshot(again, back) || back != block) abort();
    return 0;
}
