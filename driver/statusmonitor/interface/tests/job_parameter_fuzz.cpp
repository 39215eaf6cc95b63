// Fuzz target: the print-time monitor's job parameter block, read within the bytes it holds
// (a copy of exactly those bytes, so a read past them is caught by the sanitizers), and the
// block's own size honoured when it says less.
#include "driver/statusmonitor/interface/JobParameterBlock.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> block(data, data + size);
    JobParameterInfo info;
    const bool read = ParseJobParameterBlock(block.empty() ? nullptr : block.data(), block.size(), info);
    if (!read && (info.filePortFlag || info.hasJobId || info.hasGenuineJobId)) std::abort();
    // The same block with bytes after its stated size: the answer does not change.
    if (read && JobParameterBlockSize(block.data(), block.size()) < block.size()) {
        const uint32_t own = JobParameterBlockSize(block.data(), block.size());
        if (own >= 24) {
            JobParameterInfo shorter;
            ParseJobParameterBlock(block.data(), own, shorter);
            if (shorter.IsFilePortJob() != info.IsFilePortJob() || shorter.jobId != info.jobId) std::abort();
        }
    }
    return 0;
}
