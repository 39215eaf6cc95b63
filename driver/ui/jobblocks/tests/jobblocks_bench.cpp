// The builder's cost per job: the printer, halftone and output-module blocks of a KV470-like job
// built and released over the in-memory host (what CreateStruct pays on top of reading the
// settings), and the printer block's comparison.
#include <benchmark/benchmark.h>

#include "driver/ui/jobblocks/VeskParam.h"
#include "driver/ui/jobblocks/kit/MemoryJobBlockHost.h"

namespace kv::jobblocks {
namespace {

// A complete, fixed job in the three parts that the builder's calls take together. Both benchmarks
// build it once, outside their timed loops, so filling the vectors and strings is not part of the
// cost.
struct Job {
    JobSettings s;
    JobModel m;
    JobTexts t;
    Job() {
        s.resolutionX = s.resolutionY = 720;
        s.extentWidth = 5952;
        s.extentLength = 8418;
        s.printMargins = {120, 120, 120, 240};
        s.layoutCode = 0x580;
        s.trimEntry = 0;
        s.resourceModuleCount = 3;
        s.resourceModulePath = L"C:\\drv\\Thornbury.dll";
        s.halftoneModulePath = L"C:\\drv\\Pembury.dll";
        // The printer block's entry among these has to stay within 1 to 10, since AllocPRTSTRUCT
        // returns null for other values and the loops use the pointer unchecked.
        const std::int32_t versions[9] = {10, 3, 1, 3, 1, 1, 1, 1, 1};
        std::copy(std::begin(versions), std::end(versions), m.versions);
        m.caps[0] = 0x4000;
        m.modelFlags = 0x100;
        m.colorCount = 8;
        m.mediaOptionFlags = 0x209;
        m.baseMediaValid = true;
        // With layout code 0x580 this gives the printer block its trim and length sub-blocks,
        // which makes it a fuller block than that of a sheet job.
        m.sourceCaps = 0x400000;
        m.papers = {{9, 2976, 4209, true, 0, 0}, {256, 0, 0, true, 0, 0}};
        m.trims = {{36, 36, 36, 36}};
        t.userText = L"alice";
        t.documentText = L"Report.pdf";
    }
};

void BM_ThreeBlocksAndRelease(benchmark::State& state) {
    Job job;
    testing::MemoryJobBlockHost host;
    host.cutResult = kZulNoError;
    host.colorBaseResult = kZulNoError;
    host.colorBasePath = L"C:\\data\\cb.dat";
    const JobInputs in{job.s, job.m, job.t};
    for (auto _ : state) {
        // A fresh builder per pass, so its construction and ReadVersions are timed too. The host
        // outlives the passes.
        CVESKParam builder(host);
        builder.ReadVersions(job.m);
        PRTSTRUCT* prt = builder.AllocPRTSTRUCT();
        builder.bGetPRTSTRUCT(prt, in);
        HTSTRUCT* ht = builder.AllocHTSTRUCT();
        builder.bGetHTSTRUCT(ht, in);
        OUTMODSTRUCT* out = builder.AllocOUTMODSTRUCT();
        builder.bGetOUTMODSTRUCT(out, in);
        benchmark::DoNotOptimize(prt);
        benchmark::DoNotOptimize(ht);
        builder.ReleasePRTSTRUCT(prt);
        builder.ReleaseHTSTRUCT(ht);
        builder.ReleaseOUTMODSTRUCT(out);
        // The shared host collects the builder's messages. Without this the log would grow with
        // the number of passes.
        host.log.clear();
    }
}
BENCHMARK(BM_ThreeBlocksAndRelease);

void BM_ComparePrinterBlocks(benchmark::State& state) {
    Job job;
    testing::MemoryJobBlockHost host;
    CVESKParam builder(host);
    builder.ReadVersions(job.m);
    const JobInputs in{job.s, job.m, job.t};
    PRTSTRUCT* a = builder.AllocPRTSTRUCT();
    builder.bGetPRTSTRUCT(a, in);
    // A second block from the same inputs: equal contents at other addresses, so the comparison
    // cannot stop early at a difference.
    PRTSTRUCT* b = builder.AllocPRTSTRUCT();
    builder.bGetPRTSTRUCT(b, in);
    for (auto _ : state) benchmark::DoNotOptimize(ComparePrinterBlocks(a, b, 1));
    builder.ReleasePRTSTRUCT(a);
    builder.ReleasePRTSTRUCT(b);
}
BENCHMARK(BM_ComparePrinterBlocks);

}  // namespace
}  // namespace kv::jobblocks

BENCHMARK_MAIN();
