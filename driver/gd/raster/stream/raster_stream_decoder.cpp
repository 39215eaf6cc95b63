/*
 * Decodes a printer's escape-coded raster stream back into a dot map, kept per colour and line.
 * Decode walks the commands and tracks the paper line, the column position, the units and the ink
 * set, while each raster line goes through PutDots into the map that the Dot methods read. This
 * state outlives a call, so a stream may be passed in pieces if each piece ends on a command
 * boundary. The unit command has to come before the first raster block, because the line pitch is
 * computed from it. Commands carried out before an error keep their effect.
 */
#include "driver/gd/raster/stream/raster_stream_decoder.h"

#include <algorithm>

#include "driver/gd/raster/packbits.h"

namespace kv::raster {

// Lines or columns never reached read as 0, so callers need no bounds check. PutDots creates and
// grows dots and hits together, which is why hits.at can rely on the line found in dots.
uint8_t DecodedPlane::Dot(int32_t line, int32_t column, uint8_t* fired) const {
    if (fired) *fired = 0;
    const auto it = dots.find(line);
    if (it == dots.end() || column < 0 || static_cast<size_t>(column) >= it->second.size()) return 0;
    if (fired) *fired = hits.at(line)[column];
    return it->second[column];
}

// Uses find, so asking for an unknown colour adds no plane.
uint8_t RasterStreamDecoder::Dot(uint8_t colour, int32_t line, int32_t column, uint8_t* fired) const {
    const auto it = planes.find(colour);
    if (it == planes.end()) {
        if (fired) *fired = 0;
        return 0;
    }
    return it->second.Dot(line, column, fired);
}

RasterStreamDecoder::RasterStreamDecoder(int verticalResolution, int horizontalResolution, int32_t startLine)
    : currentLine(startLine), verticalResolution_(verticalResolution), horizontalResolution_(horizontalResolution) {}

void RasterStreamDecoder::PutDots(uint8_t colour, int32_t line, int32_t position, const uint8_t* bytes, int count,
                                  int bitsPerDot) {
    // Any depth other than 1 is read as 2 bits per dot, highest bits first: 0xC1 holds the dots 3,
    // 0, 0, 1.
    const int bits = bitsPerDot == 1 ? 1 : 2;
    const int perByte = 8 / bits;
    // Distance between neighbouring dots in output columns: a resolution of 720 with columnUnit 4
    // and baseUnit 1440 gives 2. Until the units are set, dots are adjacent.
    const int step = columnUnit && baseUnit ? horizontalResolution_ * columnUnit / baseUnit : 1;
    DecodedPlane& p = planes[colour];
    std::vector<uint8_t>& dots = p.dots[line];
    std::vector<uint8_t>& hits = p.hits[line];
    // The line grows once, to the furthest column a dot is set in (not a dot at a time): the
    // columns follow the dots' order one way or the other, so it is the first or the last dot's.
    const auto dot = [&](int i, int q) { return (bytes[i] >> (8 - bits * (q + 1))) & ((1 << bits) - 1); };
    int first = 0, last = count - 1;
    while (first < count && !bytes[first]) ++first;
    // A blank line stops here but has already created its empty rows in both maps.
    if (first == count) return;
    while (!bytes[last]) --last;
    int firstDot = 0, lastDot = perByte - 1;
    while (!dot(first, firstDot)) ++firstDot;
    while (!dot(last, lastDot)) --lastDot;
    // One past the furthest column. At position 10 with step 2, a single 1-bit byte 0x41 sets dots
    // 1 and 7, in columns 12 and 24, so end is 25.
    const int64_t end = std::max(position + static_cast<int64_t>(first * perByte + firstDot) * step,
                                 position + static_cast<int64_t>(last * perByte + lastDot) * step) + 1;
    if (end > 0 && dots.size() < static_cast<size_t>(end)) {
        dots.resize(static_cast<size_t>(end), 0);
        hits.resize(static_cast<size_t>(end), 0);
    }
    for (int i = first; i <= last; ++i) {
        if (!bytes[i]) continue;
        for (int q = 0; q < perByte; ++q) {
            const uint8_t v = static_cast<uint8_t>((bytes[i] >> (8 - bits * (q + 1))) & ((1 << bits) - 1));
            if (!v) continue;
            const int64_t col = position + static_cast<int64_t>(i * perByte + q) * step;
            // Dots left of column 0 are dropped; the size computed above covers the others.
            if (col < 0) continue;
            // Overlapping passes merge their bits, so values 1 and 2 in one place read back as 3,
            // while hits counts how often the place was fired.
            dots[col] |= v;
            ++hits[col];
        }
    }
}

bool RasterStreamDecoder::Decode(const uint8_t* d, size_t size, std::string* error) {
    size_t i = 0;
    // i is still at the command's first byte for most errors. In raster data it has moved on to
    // the line that failed.
    auto fail = [&](const std::string& what) {
        if (error) *error = what + " at byte " + std::to_string(i);
        return false;
    };
    // Little-endian and signed, so FF FF FF FF is -1 and a feed can go backwards. The top byte is
    // widened to unsigned first because shifting it as an int could overflow.
    auto i32 = [](const uint8_t* p) {
        return static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
    };
    while (i < size) {
        const uint8_t b = d[i];
        if (b == 0x0D) {
            ++stats.planePasses;
            position_ = 0;  // carriage return: the next pass starts at column 0
            ++i;
            continue;
        }
        if (b != 0x1B || i + 1 >= size) return fail("unexpected byte");
        if (d[i + 1] == '(') {
            if (i + 5 > size) return fail("short command");
            const uint8_t c = d[i + 2];
            const int n = d[i + 3] | (d[i + 4] << 8);
            // This check covers all n data bytes, so the cases below only have to test n before
            // reading p.
            if (i + 5 + n > size) return fail("short command data");
            const uint8_t* p = d + i + 5;
            switch (c) {
                case 'D':
                    if (n != 4) return fail("bad ESC ( D");
                    baseUnit = static_cast<uint16_t>(p[0] | (p[1] << 8));
                    rowUnit = p[2];
                    columnUnit = p[3];
                    break;
                case 'm':
                    if (n != 1) return fail("bad ESC ( m");
                    modeCode = p[0];
                    break;
                case 'e':
                    if (n != 2) return fail("bad ESC ( e");
                    dotSizeCode = p[1];
                    break;
                case 'f':
                    if (n < 1) return fail("bad ESC ( f");
                    // The header announces n bytes: the subtype byte, then the payload.
                    setupPayload.assign(p + 1, p + n);
                    break;
                case 'd':
                    ++stats.firstInkMarks;
                    markOffsets.push_back(i);
                    break;
                case 'v':
                    if (n != 4) return fail("bad ESC ( v");
                    // Feeds are relative and add up, whereas the column position below is
                    // absolute.
                    currentLine += i32(p);
                    feedLog.push_back(i32(p));
                    ++stats.feeds;
                    break;
                case '$':
                    if (n != 4) return fail("bad ESC ( $");
                    position_ = i32(p);
                    positionLog.push_back(position_);
                    ++stats.positions;
                    break;
                case 'K':
                    if (n != 2) return fail("bad ESC ( K");
                    // Set 1 (monochrome) sits inkSetShift lines from set 2 (colour).
                    if (p[1] == 1 && inkSet_ != 1) currentLine -= inkSetShift;
                    if (p[1] == 2 && inkSet_ == 1) currentLine += inkSetShift;
                    inkSet_ = p[1];
                    ++stats.inkSets;
                    break;
                default: return fail("unknown ESC ( command");
            }
            i += 5 + n;
            continue;
        }
        if (d[i + 1] == 'i') {
            if (i + 9 > size) return fail("short ESC i");
            const uint8_t colour = d[i + 2], z = d[i + 3], bits = d[i + 4];
            const int w = d[i + 5] | (d[i + 6] << 8), lines = d[i + 7] | (d[i + 8] << 8);
            widthLog.push_back(w);
            headerOffsets.push_back(i);
            // Skips the 9-byte header, so i now points at the first raster line.
            i += 9;
            ++stats.headers;
            ++headersByColour[colour];
            if (z) ++stats.codedHeaders;
            if (!rowUnit || !baseUnit) return fail("raster before ESC ( D");
            // Lines between neighbouring nozzles: a resolution of 720 with rowUnit 12 and baseUnit
            // 1440 gives 6.
            const int pitch = verticalResolution_ * rowUnit / baseUnit;
            std::vector<uint8_t> line;
            for (int k = 0; k < lines; ++k) {
                line.clear();
                if (z) {
                    // Coded lines differ in length, so the returned byte count is the only way to
                    // find the next one.
                    const int used = PackBitsDecode(d + i, static_cast<int>(size - i), w, &line);
                    if (used < 0) return fail("bad coded raster line");
                    i += used;
                    stats.rasterBytes += used;
                } else {
                    if (i + w > size) return fail("short raster line");
                    line.assign(d + i, d + i + w);
                    i += w;
                    stats.rasterBytes += w;
                }
                ++stats.rasterLines;
                const auto off = rowOffsets.find(colour);
                const auto st = lineSteps.find(colour);
                const int32_t base = currentLine + (off == rowOffsets.end() ? 0 : off->second);
                const auto sl = lineStepLines.find(colour);
                const int32_t stepLines =
                    sl != lineStepLines.end() ? sl->second : pitch * (st == lineSteps.end() ? 1 : st->second);
                const auto missing = missingNozzles.find(colour);
                // A missing nozzle's data has been consumed and counted by now, so skipping its
                // dots does not upset the lines after it.
                if (missing != missingNozzles.end() && missing->second.count(k)) continue;
                // Raster data moves neither currentLine nor position_, so the next colour's block
                // starts from the same place.
                PutDots(colour, base + k * stepLines, position_, line.data(), w, bits);
            }
            continue;
        }
        return fail("unknown escape");
    }
    return true;
}

}  // namespace kv::raster
