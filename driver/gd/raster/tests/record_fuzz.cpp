// Fuzzes the print-mode record loader: the input replaces one of the three resources (first
// byte selects which) and is handed out with its exact size, so any read past it is caught by
// the address sanitizer. Whatever loads is freed again without leaks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "driver/gd/raster/mode_record.h"
#include "driver/gd/raster/pass_plan.h"
#include "driver/gd/raster/tests/testkit.h"

using namespace kv::raster;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    test::Harness h;
    const int which = data[0] % 3;
    const int id = which == 0 ? 256 : which == 1 ? 257 : 112;
    h.resources[id] = test::Bytes(data + 1, data + size);
    CbMemory mem;
    mem.callbacks = &h.callbacks;
    IracModeRecord* rec = nullptr;
    IracJobParam jp{112, 3};
    if (IracLoadModeRecord(&mem, jp, &rec) == 0) {
        // A record that loads must also give sane queries.
        IracOptionParam options{};
        int16_t spread = 0;
        (void)IracRingDepth(rec->summary, options, &spread);
        int32_t width = 0;
        (void)IracScanPassTable(rec->summary, &width);
        // Plan every template of the record for a short page (counts only, as the memory
        // query does): the planner's arithmetic must refuse what it cannot plan.
        CbArray<IracPassState> state;
        if (state.Allocate(&mem, 1)) {
            IracPassState& ps = state[0];
            ps.options = &options;
            ps.mem = &mem;
            ps.summary = &rec->summary;
            ps.record = rec;
            int64_t bytes = 0;
            (void)IracCalcPassMemory(&ps, 50, 6, &bytes);
            IracEndPassState(&ps);
        }
        state.Reset();
        IracFreeModeRecord(&mem, rec);
    }
    if (h.liveBlocks != 0 || h.resourceLoads != h.resourceFrees) std::abort();
    return 0;
}
