// The preview's inputs from outside: any bytes as a job-data file (its DEVMODE length from the
// first bytes) whose job block then gives the sheet layout, as an analysis file read entry by
// entry, and as a page header's job-data name checked as a bare name.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "driver/gd/jobcontrol/PreviewAnalysis.h"

using namespace kv::jobcontrol;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4) return 0;
    std::uint32_t length;
    std::memcpy(&length, data, 4);
    JCJobBlock block{};
    std::vector<std::uint8_t> devmode;
    if (JcReadJobData(data, size, length % 4096, &block, &devmode)) {
        CJobCon job;
        job.m_block = block;
        JcPreviewLayout layout;
        JcApplyPreviewLayout(&job, &layout);
    }
    // As an analysis file (the signature put in front half of the time).
    std::vector<std::uint8_t> file;
    if (data[0] & 1) file = JcAnalysisSignature();
    file.insert(file.end(), data, data + size);
    for (std::uint64_t i = 0; i < JcAnalysisEntryCount(file.size()) + 1; ++i) {
        if (auto e = JcReadAnalysisEntry(file.data(), file.size(), i)) JcIsBareFileName(e->name);
    }
    // As a page header's job-data name.
    std::vector<std::uint8_t> header(kPageHeaderSize, 0);
    std::memcpy(header.data() + kHeaderJobDataName, data, std::min<std::size_t>(size, 64));
    JcIsBareFileName(JcHeaderJobDataName(header.data()));
    return 0;
}
