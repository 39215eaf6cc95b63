// Decoder of a whole KV470 print job as the printer receives it: the exit from packet mode, the
// resets, the job header's commands, the remote-mode blocks, line and form feeds, and the raster
// commands of each page (decoded by the raster stream decoder). It reads the job as it arrives,
// in pieces of any size, keeping only the command it is inside of and the page it prints.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "driver/gd/raster/stream/raster_stream_decoder.h"
#include "layers/printer/remote_commands.h"

namespace kv470emu {

// What the printer knows of its head in a print mode (from the mode code of ESC ( m).
struct HeadFacts {
    int verticalResolution = 0;
    int horizontalResolution = 0;
    int32_t startLine = 0;
    std::map<uint8_t, int32_t> rowOffsets;
    std::map<uint8_t, std::set<int>> missingNozzles;   // colour code -> nozzles that do not fire
};

// The head facts of the KV470's print modes (mode codes 64, 80 and 112).
bool Kv470HeadFacts(uint8_t modeCode, HeadFacts* facts);

// Where a page's ink lies: columns in dots of the print mode's horizontal resolution from the
// print area's left edge (position 0: the paper's edge on a borderless page, the left margin on
// a page with margins), lines in raster lines of its vertical resolution from the print area's
// first line, over every colour. A run is a stretch of columns (or lines) each holding at least
// one dot, between blank ones; two images side by side make two column runs, one above the other
// two line runs. Right and bottom lie one past the last dot; a page without dots is empty.
struct PrintedArea {
    using Run = std::pair<int32_t, int32_t>;   // first, one past the last
    int horizontalResolution = 0;
    int verticalResolution = 0;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    std::vector<Run> columnRuns;
    std::vector<Run> lineRuns;

    bool Empty() const { return right <= left || bottom <= top; }
    int32_t Width() const { return Empty() ? 0 : right - left; }
    int32_t Height() const { return Empty() ? 0 : bottom - top; }
};

// The printed area of a page's planes, at the resolutions of its print mode.
PrintedArea MeasurePrintedArea(const kv::raster::RasterStreamDecoder& raster, int horizontalResolution,
                               int verticalResolution);

// One page as it left the head: its raster decoder (dots per colour), where its dots lie and what
// ended it.
struct DecodedPage {
    int index = 0;
    std::unique_ptr<kv::raster::RasterStreamDecoder> raster;   // null for a page without raster
    uint8_t modeCode = 0;
    int lineFeeds = 0;
    int32_t cutLength = -1;      // ESC ( g of the page, -1 without
    PrintedArea printed;         // filled when the page ends
};

struct DecodedJob {
    bool exitedPacketMode = false;
    int resets = 0;
    std::vector<std::string> header;                    // the job header's commands, in order ("ESC ( G" ...)
    int graphicsMode = -1;                              // ESC ( G
    int unidirectional = -1;                            // ESC U n
    int inkFlag = -1;                                   // ESC ( i (one byte form)
    int dotSize = -1;                                   // ESC ( e of the job header
    std::vector<uint8_t> unit;                          // ESC ( U parameter
    int pageUnit = 0;                                   // units per inch of ESC ( U (0 without)
    int32_t paperWidth = -1, paperLength = -1;          // ESC ( S, in the page unit
    bool microWeave = false;                            // ESC ( s
    int colourSelect = -1;                              // ESC r
    std::vector<std::vector<RemoteCommand>> remoteBlocks;
    int lineFeeds = 0, formFeeds = 0, feedUnits = 0;
    std::vector<int> feedUnitLog;                       // every ESC + value
    int ejects = 0;                                     // ESC EM
    int pages = 0;                                      // pages ended by a form feed
    int64_t rasterBytes = 0;
    int64_t dotsFired = 0;
    std::vector<PrintedArea> printedAreas;              // one per page ended, in order
};

class JobDecoder {
public:
    using FactsFn = std::function<bool(uint8_t modeCode, HeadFacts* facts)>;
    using PageFn = std::function<void(DecodedPage&)>;
    // facts: the head facts of a mode code (false: unknown mode); page: called at each form feed
    // and at the end for a page left open.
    JobDecoder(FactsFn facts, PageFn page);
    ~JobDecoder();

    // Takes the next bytes of the job. False when the stream is malformed; Error() tells where.
    bool Feed(const uint8_t* data, size_t size);
    // The end of the job: false when it ends inside a command or a remote-mode block.
    bool Finish();

    const DecodedJob& Job() const { return job_; }
    const std::string& Error() const { return error_; }
    uint64_t Offset() const { return offset_; }

private:
    // Length of the complete command at the buffer start (0: incomplete); -1 malformed. resume:
    // the buffer starts with the pending command, whose coded lines may go on from where the
    // last look at it stopped.
    long CommandLength(const uint8_t* d, size_t n, bool resume);
    bool Take(const uint8_t* d, size_t n);
    bool RemoteByte(const uint8_t* d, size_t n, size_t* used);
    bool Raster(const uint8_t* d, size_t n);
    void EndPage();
    bool Fail(const std::string& what);

    FactsFn facts_;
    PageFn page_;
    DecodedJob job_;
    std::unique_ptr<DecodedPage> current_;
    HeadFacts currentFacts_;                // the head facts of the current page's mode
    std::vector<uint8_t> pending_;          // raster commands before the mode is known
    std::vector<uint8_t> pendingCommand_;   // a command cut by the end of a piece
    // How far the coded lines of the pending ESC i were read: the next control byte, its line and
    // the dots of that line so far. A command arriving in many small pieces is so read once, not
    // once per piece.
    struct CodedScan {
        bool valid = false;
        size_t at = 0;
        int line = 0;
        int produced = 0;
    };
    CodedScan codedScan_;
    bool inRemote_ = false;
    bool headerDone_ = false;
    uint64_t offset_ = 0;
    std::string error_;
};

}  // namespace kv470emu
