// How page-image pixels map to printer dots (the raster geometry with its two-line dot buffer),
// and the raster module's job: its parameter records, the callback table band output supplies
// and the line sink the band converter feeds.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "driver/gd/bandout/job_blocks.h"
#include "driver/gd/bandout/module_set.h"
#include "driver/gd/bandout/output_buffer.h"
#include "driver/gd/bandout/print_mode.h"
#include "driver/gd/raster/irac.h"

namespace kv::bandout {

class CRasterGeometry {
public:
    struct Inputs {
        int planeCount, bitsPerDot, startPosition, width;
        int imageX, imageY, printX, printY;
    };
    static Inputs FromPrintMode(const CPrintMode& mode);
    // Throws kIllegalParameterException (plane count <= 0, width 0) or kMemoryAllocationException.
    explicit CRasterGeometry(const Inputs& in);
    virtual ~CRasterGeometry() = default;

    // x scaled by the scale code (start positions, widths); the +1 rule for dots per line and
    // band widths.
    std::uint32_t Scale(std::uint32_t x) const;
    std::uint32_t ScaleWidth(std::uint32_t x) const;

    int imageX = 0, imageY = 0, printX = 0, printY = 0;
    int planeCount = 0, bitsPerDot = 0, startPosition = 0;
    int scaleCode = 0;
    int factor = 0;
    int verticalMultiplier = 0;
    int pixelGroup = 4;
    int width = 0;              // pixels, a multiple of the pixel group
    int startDots = 0;
    int dotsPerLine = 0;
    int bitsPerLine = 0;
    int bytesPerLine = 0;
    int padBits = 0;
    std::vector<std::uint8_t> dotBuffer;   // plane k of line i at k * 2 * bytesPerLine + i * bytesPerLine

    std::uint8_t* Line(int line) { return dotBuffer.data() + static_cast<std::size_t>(line) * bytesPerLine; }
    void ClearDots();
};

// The abstract line sink of the converter.
class CLineSink {
public:
    virtual ~CLineSink() = default;
    virtual int SendLines(int lineCount, int firstLine, const std::uint8_t* const* lines, int planeStride) = 0;
    virtual int SkipLines(int lineCount, int firstLine) = 0;
};

struct CRasterJobRecord {
    CRasterJobRecord(CRasterModule& module, CRasterGeometry& geometry, const CPrintMode& mode, COutputBuffer& out,
                     CResourceSet& resources);
    ~CRasterJobRecord();

    CRasterModule& rasterModule;
    CRasterGeometry& geometry;
    IracJob* handle = nullptr;
    std::int32_t leftDots = 0;
    std::int32_t linesSent = 0;
    std::int32_t trimOffsets[2] = {};
    IracJobParam jobParam{};
    IracSizeParam sizeParam{};
    IracOptionParam optionParam{};
    std::int8_t skewTable[16] = {};
    std::int16_t headLines[2] = {};
    IracCallbacks callbacks{};
    const std::uint8_t* extension = nullptr;
    std::uint8_t colourKeys[16] = {};
};

class CRasterJob final : public CLineSink {
public:
    // -400 (an int) for a malformed head-information block.
    CRasterJob(CRasterModule& module, CRasterGeometry& geometry, const CPrintMode& mode, COutputBuffer& out,
               CResourceSet& resources);
    int StartJob();
    int StartPage();
    int SendLines(int lineCount, int firstLine, const std::uint8_t* const* lines, int planeStride) override;
    int SkipLines(int lineCount, int firstLine) override { return 0; }
    int EndPage();
    void Abort();
    int EndJob();
    CRasterJobRecord& Record() { return *record_; }

private:
    std::unique_ptr<CRasterJobRecord> record_;
};

// The callbacks of the raster module's table.
extern "C" {
void* RasterAllocate(std::uint32_t bytes);
void* RasterReallocate(void* block, std::uint32_t bytes);
int RasterFree(void* block);
// memcpy's bytes; up to 128 bytes (the run-length literals) without the C runtime.
void* RasterCopy(void* destination, const void* source, int length);
void* RasterMove(void* destination, const void* source, std::uint32_t length);
void* RasterFill(void* destination, int value, std::uint32_t length);
int LeadingZeroScan(const std::uint8_t* bytes, int length);
int TrailingZeroScan(const std::uint8_t* bytes, int length);
const std::uint8_t* LoadModeRecord(void* user, int resourceId);
void FreeModeRecord(void* user, const std::uint8_t* resource);
int ModeRecordSize(void* user, int resourceId);
int DebugPrintf(const char* format, ...);
}

// The skew table of a status text: 3 characters, then up to 16 pairs of decimal digits.
void ParseSkewTable(const char* text, std::int8_t table[16]);

}  // namespace kv::bandout
