/*
 * Gives the raster tests a callback environment that counts what passes through it and can fail on
 * demand, together with records and pages to feed it. A Harness makes itself current when built
 * and fills the callback table. The heap callbacks take no user pointer and so find their counters
 * through Harness::current, while output and resource callbacks prefer the user pointer they are
 * given. A harness must therefore exist before any heap callback runs, and nested ones must end in
 * reverse order. The record and page builders are deterministic, so a failing test can be
 * repeated.
 */
#include "driver/gd/raster/tests/testkit.h"

#include "driver/gd/raster/kit/byte_callbacks.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace kv::raster::test {

Harness* Harness::current = nullptr;

namespace {

// Stands in front of each block so that Free can take the right size off liveBytes. The padding
// makes it 16 bytes, which keeps the caller's pointer on malloc's usual 16-byte alignment.
struct BlockHead {
    uint64_t size;
    uint64_t pad;
};

void* Allocate(uint32_t bytes) {
    Harness* h = Harness::current;
    // Failed attempts are numbered too, starting from 0, so the default failAllocationAt of -1
    // does not match.
    const int n = h->allocations++;
    if (n == h->failAllocationAt) return nullptr;
    auto* b = static_cast<BlockHead*>(std::malloc(sizeof(BlockHead) + bytes));
    if (!b) return nullptr;
    b->size = bytes;
    ++h->liveBlocks;
    h->liveBytes += bytes;
    if (h->liveBytes > h->peakBytes) h->peakBytes = h->liveBytes;
    return b + 1;
}
// Refuses each request, so code run under the harness has to manage without growing a block.
void* Reallocate(void*, uint32_t) { return nullptr; }
int Free(void* p) {
    // Null gives a non-zero code and leaves the counters alone.
    if (!p) return 1;
    Harness* h = Harness::current;
    BlockHead* b = static_cast<BlockHead*>(p) - 1;
    --h->liveBlocks;
    h->liveBytes -= static_cast<int64_t>(b->size);
    std::free(b);
    return 0;
}
int Output(void* user, const uint8_t* bytes, int len, int flush) {
    Harness* h = user ? static_cast<Harness*>(user) : Harness::current;
    const int n = h->outputCalls++;
    // The failing call is counted but leaves no bytes in output or callHeads.
    if (n == h->failOutputAt) return 0;
    if (flush) ++h->flushCalls;
    h->callHeads.emplace_back(bytes, bytes + std::min(len, 3));
    h->output.insert(h->output.end(), bytes, bytes + len);
    return 1;
}
const uint8_t* Load(void* user, int id) {
    Harness* h = user ? static_cast<Harness*>(user) : Harness::current;
    auto it = h->resources.find(id);
    // A missing resource is not counted as a load, so loads and frees still balance.
    if (it == h->resources.end()) return nullptr;
    ++h->resourceLoads;
    // A private copy, so a read past the reported size is a heap overflow under the sanitizers.
    const Bytes& b = it->second;
    // An empty resource gets one byte, because malloc(0) may return null and would then look like
    // a missing one.
    auto* copy = static_cast<uint8_t*>(std::malloc(b.size() ? b.size() : 1));
    if (!b.empty()) std::memcpy(copy, b.data(), b.size());
    return copy;
}
int Size(void* user, int id) {
    Harness* h = user ? static_cast<Harness*>(user) : Harness::current;
    // The override wins over the real size and works even for an id that has no resource; the copy
    // made by Load keeps its true length.
    auto o = h->sizeOverride.find(id);
    if (o != h->sizeOverride.end()) return o->second;
    auto it = h->resources.find(id);
    return it == h->resources.end() ? -1 : static_cast<int>(it->second.size());
}
void Release(void* user, const uint8_t* p) {
    ++(user ? static_cast<Harness*>(user) : Harness::current)->resourceFrees;
    std::free(const_cast<uint8_t*>(p));
}

}  // namespace

Bytes ReadBinary(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const std::map<int, Bytes>& ShippedResources() {
    // The files are read once, on first use. If one cannot be read, the exception leaves the
    // static unset and the next call tries again.
    static const std::map<int, Bytes> resources = [] {
        std::map<int, Bytes> r;
        for (int id : {64, 80, 112, 256, 257})
            r[id] = ReadBinary(std::string(KV_PRINTMODE_DIR) + "/printmode_" + std::to_string(id) + ".bin");
        return r;
    }();
    return resources;
}

Harness::Harness() {
    previous_ = current;
    current = this;
    callbacks.allocate = Allocate;
    callbacks.reallocate = Reallocate;
    callbacks.free = Free;
    // Runs when just the three heap callbacks are set; output and resources are filled in
    // afterwards.
    kit::SetByteCallbacks(callbacks);
    callbacks.output = Output;
    callbacks.outputUser = this;
    callbacks.resourceLoad = Load;
    callbacks.resourceUser = this;
    callbacks.resourceFree = Release;
    callbacks.resourceSize = Size;
    // A copy, so a test may change or erase resources without touching the shared ones.
    resources = ShippedResources();
}

Harness::~Harness() {
    // A harness that is no longer current leaves the pointer alone.
    if (current == this) current = previous_;
}

Bytes LE16(int v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }
Bytes LE32(int v) {
    const uint32_t u = static_cast<uint32_t>(v);
    return {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
            static_cast<uint8_t>(u >> 24)};
}

Bytes SyntheticRecord(int key, const std::vector<std::pair<int, Bytes>>& patches, const Bytes& sections) {
    Bytes b = ShippedResources().at(key);
    // Patches overwrite in place and must fit inside the record. They go in first, so a patched
    // level count is the one used below.
    for (const auto& [at, bytes] : patches) std::copy(bytes.begin(), bytes.end(), b.begin() + at);
    const int levels = b[495 + 2] | (b[495 + 3] << 8);
    // Skips the single mask item: 4 bytes, two per level and 4 more. With the 35 levels of record
    // 112 this is 495 + 4 + 70 + 4 = 573.
    const size_t itemsEnd = 495 + 4 + 2 * static_cast<size_t>(levels) + 4;
    b.insert(b.begin() + static_cast<long>(itemsEnd), sections.begin(), sections.end());
    return b;
}

Page MakePage(int32_t lineBytes, int planes, int32_t lines, uint32_t seed, int density) {
    Page p;
    p.lineBytes = lineBytes;
    p.planes = planes;
    p.lines = lines;
    p.data.assign(static_cast<size_t>(lineBytes) * planes * lines, 0);
    std::mt19937 rng(seed);
    for (int32_t y = 0; y < lines; ++y) {
        // Every 97 lines a blank stretch of 13 lines; plane 2 blank in the middle third.
        if (y % 97 >= 84) continue;
        for (int k = 0; k < planes; ++k) {
            if (k == 2 && y > lines / 3 && y < 2 * lines / 3) continue;
            uint8_t* line = p.Line(y, k);
            const int32_t from = static_cast<int32_t>(rng() % (lineBytes / 2 + 1));
            // The stretch holds at least one byte and ends within the line. lineBytes must be
            // above 0, as it is a divisor here.
            const int32_t to = std::min<int32_t>(lineBytes, from + 1 + static_cast<int32_t>(rng() % lineBytes));
            for (int32_t x = from; x < to; ++x) {
                const uint32_t r = rng();
                if (static_cast<int>(r % 100) < density) line[x] = static_cast<uint8_t>(r >> 8);
                else if (r % 7 == 0) line[x] = 0xFF;  // runs for the coder
            }
        }
    }
    return p;
}

int FeedPage(IracJob* job, Page& page, int bandLines) {
    // Room for two pointers, so bandLines must be 1 or 2.
    std::vector<const uint8_t*> ptrs(2);
    for (int32_t y = 0; y < page.lines; y += bandLines) {
        const int n = std::min<int32_t>(bandLines, page.lines - y);
        // The planes of a line are contiguous, so scanning from plane 0 over lineBytes * planes
        // bytes covers them all.
        bool blank = true;
        for (int i = 0; i < n && blank; ++i)
            for (size_t b = 0; b < static_cast<size_t>(page.lineBytes) * page.planes; ++b)
                if (page.Line(y + i, 0)[b]) {
                    blank = false;
                    break;
                }
        if (blank) continue;
        for (int i = 0; i < n; ++i) ptrs[i] = page.Line(y + i, 0);
        IracBand band{};
        band.lines = ptrs.data();
        band.planeStride = page.lineBytes;
        band.lineCount = static_cast<int16_t>(n);
        // Skipped bands are never announced; the job can tell the gap only from this line number.
        band.firstLine = y;
        const int rc = IRAC_DrawData(job, &band);
        if (rc) return rc;
    }
    return 0;
}

}  // namespace kv::raster::test
