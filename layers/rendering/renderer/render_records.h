// The rendering stand-in's records, shared by its source files: the control state the tests set
// (call counts, injected results, the band sink, the printing setting), a recorded drawing call,
// a render job with its page's calls, and band output's job for the printing road.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "driver/gd/bandout/selby.h"
#include "driver/gd/bandout/kit/real_job_blocks.h"
#include "driver/gd/jobcontrol/DsplContext.h"
#include "platform/handles.h"

namespace kvrender {

using namespace kv::jobcontrol;

struct Control {
    std::mutex lock;
    std::map<std::uint16_t, std::uint32_t> calls;
    std::map<std::uint16_t, std::uint16_t> fail;
    std::string log;   // ordinals in call order, space-separated
    DsplBandSinkFn sink = nullptr;
    void* sinkUser = nullptr;
    // The printing setting: band output's folder (empty: off), the KV470 job whose blocks the
    // driver's job-parameter builder makes (print mode and colour mode) and the print
    // processor's writer whose buffer receives the printer's stream.
    std::string printFolder;
    kvtest::Kv470Job printJob;
    JCOutputWriter* printWriter = nullptr;
    std::uint32_t printCapacity = 0;
};
Control& Ctl();

// Counts a call; the injected result of the ordinal, 0 when none.
std::uint16_t Enter(std::uint16_t ordinal);

struct Op {
    std::uint16_t ordinal = 0;
    std::int32_t a[8] = {};
    float scale = 0;
    std::vector<std::uint8_t> data;   // points, lists, bitmap bits (copied: the caller keeps its buffers)
    DsplBitmapDesc desc{};
    bool hasDesc = false;
};

// The printing road of a render job: band output (Selby) driven band by band through the band
// sink this module installs in the output context; Selby's writer appends to the print
// processor's writer buffer, which job control flushes to the printer.
struct Printing {
    kv::platform::UniqueModule selby;
    SelbyInitJobFn initJob = nullptr;
    SelbyInitPageFn initPage = nullptr;
    SelbyBandOutFn bandOut = nullptr;
    SelbyTerminatePageFn terminatePage = nullptr;
    SelbyDestroyJobFn destroyJob = nullptr;
    std::unique_ptr<kvtest::RealJobBlocks> blocks;
    std::string halftone, raster, tables;
    const char* resources[1] = {};
    OUTMODSTRUCT modules{};   // the builder's, naming the modules beside Selby and this writer
    void* job = nullptr;
    JCOutputWriter* writer = nullptr;
    std::uint32_t capacity = 0;
    std::int32_t lines = 0;
    bool failed = false;
    ~Printing()
    {
        if (job && destroyJob) destroyJob(job);  // before band output's module goes
    }
};

struct Job {
    std::unique_ptr<Printing> printing;
    DsplBandWriterFn writer = nullptr;
    void* user = nullptr;
    std::int32_t width = 0, height = 0;
    bool pageOpen = false;
    std::vector<Op> ops;   // the page's calls in order; 1103 opens a segment
};

// Plays the page band by band and hands every band to the writer: 0, or 1 when a band could
// not be made or the writer refused it (render_playback.cpp).
std::uint16_t DeliverPage(Job* job);

// Starts band output's job for a render job of the printing setting; null on failure
// (render_printing.cpp).
std::unique_ptr<Printing> StartPrinting(const Control& c, std::int32_t width, std::int32_t height);
// The band sink of the printing road: one band of 32-bit cells into band output (rows beyond
// the page cut off).
std::int32_t JC_CALL PrintBand(void* user, const std::int32_t*, const DsplBandRows* rows, std::int32_t,
                               const std::int32_t* position, const DsplBandInfo* info, const std::int32_t*, std::int32_t);

}  // namespace kvrender
