// Fuzz target: the trouble-shooting step resource, read from a copy of exactly its bytes.
#include "driver/statusmonitor/interface/StepResource.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    StepResource r;
    if (ReadStepResource(bytes.empty() ? nullptr : bytes.data(), bytes.size(), r)) {
        if (2 + r.pages.size() * 8 + r.title.size() > bytes.size()) std::abort();
        for (const StepPage& page : r.pages) StepButtonsOf(page.flags);
    } else if (!r.pages.empty() || !r.title.empty()) {
        std::abort();
    }
    return 0;
}
