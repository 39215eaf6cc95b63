// The printer's whole-job decoder on any bytes, fed in pieces: it fails with an offset or
// decodes, never reads outside its input, and the printed area of every page it ended holds
// together.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "layers/printer/job_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kv470emu::JobDecoder decoder(
        [](std::uint8_t code, kv470emu::HeadFacts* facts) {
            if (code != 64 && code != 80 && code != 112) return false;
            *facts = kv470emu::HeadFacts{code == 64 ? 360 : 720, code == 112 ? 1440 : 720, -708, {{0x11, -1}}, {}};
            return true;
        },
        [](kv470emu::DecodedPage&) {});
    const std::size_t piece = size > 0 ? 1 + data[0] % 97 : 1;
    for (std::size_t at = 0; at < size; at += piece)
        if (!decoder.Feed(data + at, piece < size - at ? piece : size - at)) return 0;
    decoder.Finish();
    // Every page's printed area is consistent: its runs ascend, apart, between its edges.
    const auto apart = [](const std::vector<kv470emu::PrintedArea::Run>& runs, std::int32_t first, std::int32_t end) {
        std::int32_t at = first;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            if (runs[i].first >= runs[i].second || runs[i].first < at || (i > 0 && runs[i].first == at)) return false;
            at = runs[i].second;
        }
        return runs.empty() || (runs.front().first == first && at == end);
    };
    for (const kv470emu::PrintedArea& a : decoder.Job().printedAreas) {
        if (a.Empty() != a.columnRuns.empty() || a.columnRuns.empty() != a.lineRuns.empty()) __builtin_trap();
        if (!apart(a.columnRuns, a.left, a.right) || !apart(a.lineRuns, a.top, a.bottom)) __builtin_trap();
    }
    return 0;
}
