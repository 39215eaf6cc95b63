// The rendering module's part as far as band output needs it: a page image fed band by band
// through Selby's entry points, the bytes its writer receives going into the packet de-framer.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "driver/gd/bandout/packet_deframer.h"
#include "driver/gd/bandout/selby.h"
#include "driver/gd/bandout/kit/real_job_blocks.h"
#include "layers/rendering/ppm_image.h"

namespace kvrender {

struct RenderedJob {
    std::vector<uint8_t> stream;                      // as the writer received it (framed)
    std::vector<uint8_t> payload;                     // the printer's bytes
    std::vector<kv::bandout::ControlRecord> records;
    int writerCalls = 0;
    int initJob = 0, initPage = 0, bandOut = 0, terminatePage = 0, destroyJob = 0;
    int bands = 0;
};

class SelbyHarness {
public:
    // Loads Selby from the folder of the modules (empty: beside this program).
    explicit SelbyHarness(const std::string& folder = std::string());
    ~SelbyHarness();
    SelbyHarness(const SelbyHarness&) = delete;
    SelbyHarness& operator=(const SelbyHarness&) = delete;

    bool Loaded() const { return initJob_ != nullptr; }
    const std::string& Folder() const { return folder_; }
    // Prints the image as one page of its own size in bands of bandLines rows, from the blocks
    // the driver's job-parameter builder makes of the KV470 job (fitted to the image); false with
    // a message when the builder refuses the job, an entry point fails or the stream does not
    // de-frame.
    bool Render(const kvtest::Kv470Job& job, const PpmImage& image, int bandLines, RenderedJob* out,
                std::string* error);
    // Prints the image as one page from blocks the driver made (the module block's modules
    // replaced by the ones beside Selby, its writer by the harness's): from the top left of the
    // print area, as wide as the area (white beyond the image) and as long as the image, at most
    // the area's length.
    bool RenderBlocks(const PRTSTRUCT& prt, const HTSTRUCT& page, const OUTMODSTRUCT& modules, const PpmImage& image,
                      int bandLines, RenderedJob* out, std::string* error);
    // The same with the modules the module block names (an installed driver's: its halftone,
    // pass-layout and table modules in the driver folder); only the writer is the harness's.
    bool RenderNamedModules(const PRTSTRUCT& prt, const HTSTRUCT& page, const OUTMODSTRUCT& modules,
                            const PpmImage& image, int bandLines, RenderedJob* out, std::string* error);

private:
    bool Print(const PRTSTRUCT& prt, const HTSTRUCT& page, const OUTMODSTRUCT& modules, bool besideSelby,
               const PpmImage& image, int bandLines, RenderedJob* out, std::string* error);

    std::string folder_;
    HMODULE module_ = nullptr;
    SelbyInitJobFn initJob_ = nullptr;
    SelbyInitPageFn initPage_ = nullptr;
    SelbyBandOutFn bandOut_ = nullptr;
    SelbyTerminatePageFn terminatePage_ = nullptr;
    SelbyDestroyJobFn destroyJob_ = nullptr;
};

}  // namespace kvrender
