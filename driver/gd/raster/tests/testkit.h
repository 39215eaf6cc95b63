// Test support for the pass layout: callbacks over the process heap with allocation
// accounting and failure injection, an output sink, and the generated print-mode records.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "driver/gd/raster/irac.h"

namespace kv::raster::test {

using Bytes = std::vector<uint8_t>;

// The resources of type 4000 by id, as the generator wrote them.
const std::map<int, Bytes>& ShippedResources();
Bytes ReadBinary(const std::string& path);

// One callback environment; only one is active at a time (the callbacks are plain functions).
class Harness {
public:
    Harness();
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    IracCallbacks callbacks{};
    std::map<int, Bytes> resources;
    std::map<int, int> sizeOverride;  // resource id -> size the size callback reports
    Bytes output;
    int outputCalls = 0;
    int flushCalls = 0;
    int failOutputAt = -1;     // output call number (from 0) that fails
    int failAllocationAt = -1; // allocation number (from 0) that fails
    int allocations = 0;
    int64_t liveBlocks = 0;
    int64_t liveBytes = 0;
    int64_t peakBytes = 0;
    int resourceLoads = 0;
    int resourceFrees = 0;
    std::vector<Bytes> callHeads;  // first bytes of every output call

    static Harness* current;

private:
    Harness* previous_ = nullptr;
};

// A shipped print-mode record changed into a synthetic one: `patches` overwrite bytes of the
// fixed part (offset, bytes), `sections` are inserted where the optional sections stand (after
// the dot-mask items, before the row codes).
Bytes SyntheticRecord(int key, const std::vector<std::pair<int, Bytes>>& patches, const Bytes& sections);
Bytes LE16(int v);
Bytes LE32(int v);

// Synthetic dot lines of one plane set: plane k of line i at lines[i] + k * stride.
struct Page {
    int32_t lineBytes = 0;
    int planes = 0;
    int32_t lines = 0;
    Bytes data;  // lines x planes x lineBytes
    uint8_t* Line(int32_t line, int plane) {
        return data.data() + (static_cast<size_t>(line) * planes + plane) * lineBytes;
    }
    // 2-bit dot value of dot x.
    uint8_t Dot(int32_t line, int plane, int32_t x) {
        const uint8_t b = Line(line, plane)[x / 4];
        return (b >> (6 - 2 * (x % 4))) & 3;
    }
};

// Deterministic content: noise with blank stretches, blank planes and blank lines.
Page MakePage(int32_t lineBytes, int planes, int32_t lines, uint32_t seed, int density = 60);

// Feeds the page to a job band by band (two lines per band, blank lines skipped as band
// output does). Returns the first failure code.
int FeedPage(IracJob* job, Page& page, int bandLines = 2);

}  // namespace kv::raster::test
