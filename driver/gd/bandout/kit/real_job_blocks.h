// The job, page and module blocks of a KV470 job as the driver's job-parameter builder makes them
// (CVESKParam, the core of CreateStruct): a settings object of the installed KV470 data (in
// memory), set to a media, a quality and a colour, read into the builder's inputs, and the three
// blocks built, with the writer of the test's sink. The blocks stay valid as long as the object.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "driver/gd/bandout/job_blocks.h"
#include "driver/ui/jobblocks/kit/MemoryJobBlockHost.h"

namespace kvtest {

struct WriterSink;   // test_platform.h

// A job of the KV470 in band output's terms: the print mode (64: 720 x 360, 80: 720 x 720,
// 112: 1440 x 720), band output's media id (1..3) and colour mode (0: black, 3: six inks).
struct Kv470Job {
    int modeKey = 64;
    int media = 1;
    int colourMode = 3;
    BandWriterFn writer = nullptr;   // null: the output goes to the object's sink
    void* writerUser = nullptr;
    // A synthetic model: the block versions of another model in place of the KV470's (PRTSTRUCT,
    // HTSTRUCT, length information, media options, job identification, trim information, head
    // information, colour-mode-2 adjustments, calibration); null: the KV470's.
    const std::int32_t* versions = nullptr;
    // A synthetic model's media-option flags (the printer block's media-option sub-block exists
    // only for a model that has some); 0: the KV470's (the printer's paper kind, 0x40000000).
    std::uint32_t mediaOptionFlags = 0;
    // The printer's stored printer-ID record (registry item 147, 8 bytes: 1 and the ID); empty:
    // none stored.
    std::vector<std::uint8_t> printerId{};
    // A synthetic model's first capability word gains these bits (0x4000: the printer block's
    // job-identification sub-block); 0: the KV470's word.
    std::uint32_t extraCapabilities = 0;
    // The job's user and document texts, as the rendering module hands them over.
    std::wstring userText{}, documentText{};
};

// The ids of the KV470's print-mode definition file, drv_id -> (htm_id, fw_id), of its media
// ("media_def") or quality ("quality_def") definitions.
std::map<int, std::pair<int, int>> Kv470Definitions(const std::string& element);

// The utility library's ConvertID as the print-mode definition file answers it for media: the
// driver's media id to band output's (the halftone module's unit) or the firmware's.
class Kv470BlockHost : public kv::jobblocks::testing::MemoryJobBlockHost {
public:
    Kv470BlockHost();
    int ConvertID(int type, int fromUnit, std::int32_t id, int toUnit, std::int32_t* out) override;

private:
    std::map<int, std::pair<int, int>> media_;
};

class RealJobBlocks {
public:
    // Null with a message when the data set has no such media, quality or colour, or the builder
    // refuses a block.
    static std::unique_ptr<RealJobBlocks> Make(const Kv470Job& job, std::string* error);
    ~RealJobBlocks();
    RealJobBlocks(const RealJobBlocks&) = delete;
    RealJobBlocks& operator=(const RealJobBlocks&) = delete;

    // Fits the blocks to a page image of width x lines dots (a render job's page): the printer
    // block's paper, print area and extended print area are the page's, the halftone block's cut
    // comes after the page, and its variable print area no longer replaces the area's length.
    void FitPage(std::int32_t width, std::int32_t lines);

private:
    std::unique_ptr<WriterSink> sinkStorage_;

public:
    PRTSTRUCT* prt = nullptr;
    HTSTRUCT* page = nullptr;
    OUTMODSTRUCT* modules = nullptr;
    WriterSink& sink;   // what the job's writer received, unless the job names a writer of its own

private:
    RealJobBlocks();
    struct Builder;
    std::unique_ptr<Builder> builder_;
};

}  // namespace kvtest
