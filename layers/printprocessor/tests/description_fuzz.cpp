// Fuzz target: job descriptions of any bytes; a parsed block keeps its variable part in bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "driver/gd/jobcontrol/JobContext.h"
#include "layers/printprocessor/job_description.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static kv::jobcontrol::CJobCon job;
    kv::jobcontrol::JCJobBlock& block = job.m_block;
    std::string error;
    if (kv::printprocessor::ParseJobDescription(std::string(reinterpret_cast<const char*>(data), size), &block, &error)) {
        if (block.m_wExtraSize > kv::jobcontrol::kJobBlockMaxExtra) std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
