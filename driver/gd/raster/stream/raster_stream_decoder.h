// Decoder of the raster command stream that the pass layout writes (page setup, feeds,
// positions, raster headers, raw or run-length coded raster lines). It turns the stream back
// into dot lines per printer colour code and counts how often every dot is fired, so the
// tests and the printer emulator can check what reaches the paper.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace kv::raster {

struct DecodedPlane {
    std::map<int32_t, std::vector<uint8_t>> dots;  // page line -> dot values by column
    std::map<int32_t, std::vector<uint8_t>> hits;  // page line -> times a nonzero dot was fired

    // The value of a dot (0 where nothing was written); *fired (when given) the times it fired.
    uint8_t Dot(int32_t line, int32_t column, uint8_t* fired = nullptr) const;
};

struct RasterStreamStats {
    int feeds = 0;
    int positions = 0;
    int headers = 0;
    int codedHeaders = 0;
    int rasterLines = 0;
    int planePasses = 0;
    int firstInkMarks = 0;
    int inkSets = 0;
    int64_t rasterBytes = 0;
};

class RasterStreamDecoder {
public:
    // verticalResolution and horizontalResolution: the print mode's dots per inch (the
    // printer knows them from the mode code). startLine: where the head stands before the
    // first feed, in lines of the vertical resolution.
    RasterStreamDecoder(int verticalResolution, int horizontalResolution, int32_t startLine);

    // Decodes the bytes; false with a message when the stream is malformed.
    bool Decode(const uint8_t* data, size_t size, std::string* error);

    std::map<uint8_t, DecodedPlane> planes;
    // A dot of a colour code's plane, as DecodedPlane::Dot (0 and 0 for a colour not printed).
    uint8_t Dot(uint8_t colour, int32_t line, int32_t column, uint8_t* fired = nullptr) const;
    RasterStreamStats stats;
    int32_t currentLine = 0;
    uint16_t baseUnit = 0;
    uint8_t rowUnit = 0;
    uint8_t columnUnit = 0;
    uint8_t modeCode = 0;
    uint8_t dotSizeCode = 0;
    std::vector<uint8_t> setupPayload;
    // Line offset of each colour's nozzle row on the head (rows that sit higher print their
    // nozzle n on line head + offset + n x pitch); colours not listed have 0.
    std::map<uint8_t, int32_t> rowOffsets;
    // Nozzle pitch multiplier of each colour's raster lines (row groups: a colour prints every
    // G-th nozzle); colours not listed have 1.
    std::map<uint8_t, int32_t> lineSteps;
    std::map<uint8_t, int32_t> lineStepLines;  // the same in lines, for rows of another pitch
    std::map<uint8_t, int> headersByColour;
    // Nozzles that do not fire, by colour code: raster line k of a colour's header is printed by
    // nozzle k of its row, so a listed nozzle's lines leave no dot (and count no hit).
    std::map<uint8_t, std::set<int>> missingNozzles;
    // Lines by which the monochrome ink set (ESC ( K set 1) sits above the colour set (set 2).
    int32_t inkSetShift = 0;
    std::vector<int32_t> feedLog;      // every ESC ( v amount
    std::vector<int32_t> positionLog;  // every ESC ( $ position
    std::vector<int32_t> widthLog;     // bytes per line of every raster header
    std::vector<size_t> markOffsets;   // stream offsets of the first-ink marks
    std::vector<size_t> headerOffsets; // stream offsets of the raster headers

private:
    void PutDots(uint8_t colour, int32_t line, int32_t position, const uint8_t* bytes, int count, int bitsPerDot);

    int verticalResolution_;
    int horizontalResolution_;
    int32_t position_ = 0;
    uint8_t inkSet_ = 2;
};

}  // namespace kv::raster
