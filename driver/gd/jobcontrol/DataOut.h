// The hot-folder band writer's core (QYDataOut's file road): a rendered band of 32-bit cells put
// into the sheet's page bitmap file, with the top skip, white rows above the band, the bottom cut
// to the printable height and the rows packed in place. Plain C++ over the page file and a log
// callback; the output context holds the page state.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kv::jobcontrol {

// The page bitmap file opened by the start of the page.
class JcPageFile {
public:
    virtual ~JcPageFile() = default;
    // Writes at the file's end; false unless every byte was written.
    virtual bool Write(const std::uint8_t* bytes, std::uint32_t length) = 0;
};

// The output context's fields the band writer reads and writes.
struct JcDataOutPage {
    std::int32_t nPageWidth = 0, nPageHeight = 0, nMargin = 0;   // device pixels
    std::uint16_t wBandLines = 64;
    std::uint16_t wResX = 0, wResY = 0, wOrientation = 1;
    std::int32_t bSkipTop = 0;
    std::uint32_t nRowsWritten = 0, nFirstBandTop = 0;
    std::uint32_t nRowPad = 0, nRowStride = 0;                   // bitmap rows: 3 x width + pad
    std::vector<std::uint8_t> whiteRow;                          // nRowStride bytes of 0xFF, made on first use
    std::uint8_t bfhPage[14] = {}, bihPage[40] = {};             // the bitmap's file and info headers
    JcPageFile* file = nullptr;                                  // null: no page open
};

// A log line of the band writer: level (1 errors, 3 the rest) and message.
using JcDataOutLog = std::function<void(int level, const std::string& message)>;

// One band (index `band`, cells with the context's stride) into the page file: 1 when handled
// (written or outside the page), 0 on failure. A band reaching above the rows already written
// (bands come top to bottom) has its overlapping rows dropped.
std::int32_t DataOutBand(JcDataOutPage* page, std::uint16_t band, std::uint8_t* cells, const JcDataOutLog& log);

}  // namespace kv::jobcontrol
