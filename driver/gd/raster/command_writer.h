// The printer commands of the pass layout: page setup, feeds, the first-ink mark, positions,
// raster headers and (optionally run-length coded) raster lines.
#pragma once

#include <cstdint>

#include "driver/gd/raster/cb_memory.h"
#include "driver/gd/raster/mode_record.h"

namespace kv::raster {

struct IracRasterHeader {
    uint8_t colour = 0;
    int32_t bytesPerLine = 0;
    int32_t lineCount = 0;
    uint8_t compress = 0;
};

class IracCommandWriter {
public:
    // lineBufferBytes: the job's line-buffer size; both coding buffers hold twice that.
    int Create(CbMemory* mem, const IracRasterOptions* options, int32_t lineBufferBytes);

    int IracWritePageSetup(int32_t firstLine, bool markNow);
    int IracWriteFeedAndMark(int32_t line);
    int IracWriteFeed(int32_t line);
    int IracWriteHPosition(int32_t x);
    int IracWriteRasterHeader(const IracRasterHeader& h, const uint8_t* blankLine);
    int IracWriteRasterData(const uint8_t* line, bool isBlank);
    int WriteEndOfPass();
    int IracWriteKCommand(uint8_t m);
    int IracWriteFCommand();
    int WriteZeroFeed();
    int IracPackedSize(const uint8_t* bytes, int len) const;

    int32_t currentLine = 0;
    int32_t explicitFeed = 0;
    int32_t bytesPerLine = 0;
    bool compressing = false;

private:
    int Out(const uint8_t* bytes, int len, int flush, int code);
    int Code(const uint8_t* in, int len, uint8_t* out) const;

    CbMemory* mem_ = nullptr;
    const IracRasterOptions* options_ = nullptr;
    CbArray<uint8_t> codedLine_;
    CbArray<uint8_t> codedBlank_;
    int32_t codedBlankBytes_ = 0;
    int32_t capacity_ = 0;
};

}  // namespace kv::raster
