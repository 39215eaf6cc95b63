/*
 * Works out how image pixels become printer dots and runs a raster-module job with the result.
 * CRasterGeometry turns the print mode into a scale code, padded widths and a dot buffer.
 * CRasterJobRecord fills the module's parameter records and callback table from that geometry, the
 * print mode, the output buffer and the resource set. CRasterJob then drives the module through
 * StartJob, StartPage, SendLines, EndPage and EndJob or Abort, which share the handle kept in the
 * record. The module gets its memory, copies, byte scans and mode records through the extern "C"
 * functions.
 */
#include "driver/gd/bandout/raster_job.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "driver/gd/bandout/band_errors.h"

namespace kv::bandout {

CRasterGeometry::Inputs CRasterGeometry::FromPrintMode(const CPrintMode& mode)
{
    const PRTSTRUCT& p = mode.Prt();
    Inputs in{};
    in.planeCount = mode.State().planeCount;
    in.bitsPerDot = p.bitsPerDot;
    in.startPosition = p.startPosition;
    // CRasterJobRecord tests the same bit for the page height when no trim block applies, so width
    // and height come from the same area.
    in.width = (p.secondFlags & 0x10) ? p.areaExWidth : p.areaWidth;
    in.imageX = p.imageResolutionX;
    in.imageY = p.imageResolutionY;
    in.printX = p.printResolutionX;
    in.printY = p.printResolutionY;
    return in;
}

CRasterGeometry::CRasterGeometry(const Inputs& in)
    : imageX(in.imageX), imageY(in.imageY), printX(in.printX), printY(in.printY), planeCount(in.planeCount),
      bitsPerDot(in.bitsPerDot), startPosition(in.startPosition)
{
    // Checked before anything else because both X resolutions and imageY are divisors below, and
    // the plane count sizes the buffer.
    if (planeCount <= 0 || in.width <= 0 || imageX <= 0 || printX <= 0 || imageY <= 0 || bitsPerDot <= 0)
        throw kIllegalParameterException;
    const int g = imageX, p = printX;
    if (g == 270 && p == 720) {
        // Fractional ratios pack numerator * 256 + denominator: 2051 is 8 * 256 + 3, and 270 * 8 /
        // 3 = 720. Likewise 1027 is 4/3. factor stays 0 here, so Scale must test for these codes
        // before it uses factor.
        scaleCode = 2051;
    } else if (g == 540 && p == 720) {
        scaleCode = 1027;
    } else if (p < g) {
        factor = g / p;
        // Reductions give negative codes and enlargements zero or positive ones: 600 to 300 gives
        // factor 2 and code -1, 300 to 600 gives factor 2 and code 1, equal resolutions give
        // factor 1 and code 0.
        scaleCode = 1 - factor;
    } else {
        factor = p / g;
        scaleCode = factor - 1;
    }
    verticalMultiplier = printY / imageY;
    // A group of 3 pixels makes the division by 3 exact. Halving uses 8, so the reduced width is
    // still a multiple of 4.
    pixelGroup = (scaleCode == 1027 || scaleCode == 2051) ? 3 : scaleCode == -1 ? 8 : 4;
    // Rounds up to a whole group: 100 pixels in groups of 3 become 102, which at 4/3 is 136 dots.
    width = (in.width + pixelGroup - 1) / pixelGroup * pixelGroup;
    startDots = static_cast<int>(Scale(static_cast<std::uint32_t>(startPosition)));
    dotsPerLine = static_cast<int>(ScaleWidth(static_cast<std::uint32_t>(width)));
    bitsPerLine = bitsPerDot * dotsPerLine;
    bytesPerLine = (bitsPerLine + 7) / 8;
    // Unused bits at the end of the last byte: 132 dots of 1 bit take 17 bytes and leave 4.
    padBits = bytesPerLine * 8 - bitsPerLine;
    try {
        // Two lines for each plane, stored plane after plane.
        dotBuffer.assign(static_cast<std::size_t>(planeCount) * bytesPerLine * 2, 0);
    } catch (const std::bad_alloc&) {
        throw kMemoryAllocationException;
    }
}

std::uint32_t CRasterGeometry::Scale(std::uint32_t x) const
{
    // Multiplies before dividing to keep the fraction: 4 pixels at 8/3 give 32 / 3 = 10 dots.
    if (scaleCode >= 256) return x * static_cast<std::uint32_t>(scaleCode >> 8) / static_cast<std::uint32_t>(scaleCode & 0xFF);
    if (scaleCode < 0) return x / static_cast<std::uint32_t>(factor);
    return x * static_cast<std::uint32_t>(factor);
}

std::uint32_t CRasterGeometry::ScaleWidth(std::uint32_t x) const
{
    // Adding 1 makes a halved odd width round up: 7 gives 4, where Scale gives 3.
    if (scaleCode < 0) return (x + 1) / static_cast<std::uint32_t>(factor);
    return Scale(x);
}

void CRasterGeometry::ClearDots() { std::memset(dotBuffer.data(), 0, dotBuffer.size()); }

void ParseSkewTable(const char* text, std::int8_t table[16])
{
    std::memset(table, 0, 16);
    if (!text) return;
    const std::size_t length = std::strlen(text);
    if (length <= 3) return;
    // An odd last character is dropped and entries without a pair stay 0: after the three leading
    // characters, "0512" sets entry 0 to 5 and entry 1 to 12.
    std::size_t pairs = (length - 3) / 2;
    if (pairs > 16) pairs = 16;
    for (std::size_t i = 0; i < pairs; ++i) {
        const char two[3] = {text[3 + 2 * i], text[4 + 2 * i], 0};
        table[i] = static_cast<std::int8_t>(std::atoi(two));
    }
}

// ---- Callbacks ---------------------------------------------------------------------------------

extern "C" void* RasterAllocate(std::uint32_t bytes) { return BandAllocate(bytes); }

extern "C" void* RasterReallocate(void* block, std::uint32_t bytes)
{
    if (bytes == 0) return nullptr;
    void* fresh = BandAllocate(bytes);
    // Blocks of this table are never reallocated by the raster module; a fresh zeroed block is
    // the documented behaviour for a null one.
    if (fresh && block) BandFree(block);
    return fresh;
}

extern "C" int RasterFree(void* block) { return BandFree(block); }
namespace {

// Up to 128 bytes as whole-word moves, every source word read before any is written: the
// first and the last 8, 16, 32 or 64 bytes, overlapping in the middle. The pass layout copies
// through the table mostly short stretches (run-length literals of at most 128 bytes); the C
// runtime of the Windows builds moves a short block's ends byte by byte.
inline void CopyShort(std::uint8_t* d, const std::uint8_t* s, std::size_t n)
{
#if defined(__SSE2__)
    const auto load = [](const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    const auto store = [](std::uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); };
    // For 70 bytes the two halves are 0..63 and 6..69; the shared middle is written twice with the
    // same values. The branches below use the same scheme at smaller sizes.
    if (n > 64) {
        const __m128i a = load(s), b = load(s + 16), c = load(s + 32), e = load(s + 48);
        const __m128i f = load(s + n - 64), g = load(s + n - 48), h = load(s + n - 32), k = load(s + n - 16);
        store(d, a), store(d + 16, b), store(d + 32, c), store(d + 48, e);
        store(d + n - 64, f), store(d + n - 48, g), store(d + n - 32, h), store(d + n - 16, k);
        return;
    }
    if (n > 32) {
        const __m128i a = load(s), b = load(s + 16), c = load(s + n - 32), e = load(s + n - 16);
        store(d, a), store(d + 16, b), store(d + n - 32, c), store(d + n - 16, e);
        return;
    }
    if (n >= 16) {
        const __m128i a = load(s), b = load(s + n - 16);
        store(d, a), store(d + n - 16, b);
        return;
    }
#else
    if (n >= 16) {
        std::memcpy(d, s, n);
        return;
    }
#endif
    if (n >= 8) {
        std::uint64_t a, b;
        std::memcpy(&a, s, 8);
        std::memcpy(&b, s + n - 8, 8);
        std::memcpy(d, &a, 8);
        std::memcpy(d + n - 8, &b, 8);
    } else if (n >= 4) {
        std::uint32_t a, b;
        std::memcpy(&a, s, 4);
        std::memcpy(&b, s + n - 4, 4);
        std::memcpy(d, &a, 4);
        std::memcpy(d + n - 4, &b, 4);
    } else if (n > 0) {
        // Covers 1 to 3 bytes without a loop: for 3 the indexes are 0, 1, 2, for 2 they are 0, 1,
        // 1, and for 1 all are 0. A length of 0 touches nothing.
        const std::uint8_t a = s[0], b = s[n / 2], c = s[n - 1];
        d[0] = a;
        d[n / 2] = b;
        d[n - 1] = c;
    }
}

}  // namespace

extern "C" void* RasterCopy(void* d, const void* s, int n)
{
    if (n >= 0 && n <= 128) {
        CopyShort(static_cast<std::uint8_t*>(d), static_cast<const std::uint8_t*>(s), static_cast<std::size_t>(n));
        return d;
    }
    return std::memcpy(d, s, static_cast<std::size_t>(n));
}
extern "C" void* RasterMove(void* d, const void* s, std::uint32_t n) { return std::memmove(d, s, n); }
extern "C" void* RasterFill(void* d, int v, std::uint32_t n) { return std::memset(d, v, n); }

// Returns the number of zero bytes at the start, or length when there is no other byte. Single
// bytes are tested up to a 4-byte boundary, then whole words.
extern "C" int LeadingZeroScan(const std::uint8_t* p, int length)
{
    int i = 0;
    while (i < length && (reinterpret_cast<std::uintptr_t>(p + i) & 3u)) {
        if (p[i]) return i;
        ++i;
    }
    while (i + 4 <= length) {
        std::uint32_t w;
        std::memcpy(&w, p + i, 4);
        // The byte loop that follows finds the exact position inside this word and also handles a
        // tail shorter than 4 bytes.
        if (w) break;
        i += 4;
    }
    while (i < length && !p[i]) ++i;
    return i;
}

// Mirror of LeadingZeroScan, counting back from the end: with 6 bytes whose last non-zero one is
// at index 3, end stops at 4 and the result is 2. Here it is the end address that is brought to a
// 4-byte boundary.
extern "C" int TrailingZeroScan(const std::uint8_t* p, int length)
{
    int end = length;
    while (end > 0 && (reinterpret_cast<std::uintptr_t>(p + end) & 3u)) {
        if (p[end - 1]) return length - end;
        --end;
    }
    while (end >= 4) {
        std::uint32_t w;
        std::memcpy(&w, p + end - 4, 4);
        if (w) break;
        end -= 4;
    }
    while (end > 0 && !p[end - 1]) --end;
    return length - end;
}

extern "C" const std::uint8_t* LoadModeRecord(void* user, int resourceId)
{
    if (!user) return nullptr;
    ResourceView r;
    // Id 0 selects record 0x4000. ModeRecordSize must keep the same fallback, or the size would
    // belong to another record.
    if (!static_cast<CResourceSet*>(user)->FindResource(resourceId ? resourceId : 0x4000, 4000, &r)) return nullptr;
    return r.data;
}

// Nothing to release: LoadModeRecord hands out the view's own data pointer, not an allocated copy.
extern "C" void FreeModeRecord(void*, const std::uint8_t*) {}

extern "C" int ModeRecordSize(void* user, int resourceId)
{
    if (!user) return -1;
    ResourceView r;
    if (!static_cast<CResourceSet*>(user)->FindResource(resourceId ? resourceId : 0x4000, 4000, &r)) return -1;
    return static_cast<int>(r.size);
}

// Formats into the caller's frame (no buffer shared between threads) and writes the line to the
// standard output.
extern "C" int DebugPrintf(const char* format, ...)
{
    char text[1025];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // Text of more than 1024 characters is not printed in part; the result is -1.
    if (n < 0 || n >= static_cast<int>(sizeof text)) return n < 0 ? n : -1;
    return static_cast<int>(std::fwrite(text, 1, static_cast<std::size_t>(n), stdout));
}

// ---- The raster module's job -------------------------------------------------------------------

CRasterJobRecord::CRasterJobRecord(CRasterModule& module, CRasterGeometry& geom, const CPrintMode& mode,
                                   COutputBuffer& out, CResourceSet& resources)
    : rasterModule(module), geometry(geom)
{
    const PRTSTRUCT& p = mode.Prt();
    const ModeState& s = mode.State();
    const std::uint32_t f2 = p.secondFlags;
    int pageWidth, pageHeight;
    // A trim block counts only with flag bit 10 or 16 set. Otherwise both trim offsets keep their
    // 0.
    if (p.trimInfo && (f2 & ((1u << 16) | (1u << 10)))) {
        pageWidth = p.trimInfo->pageWidth;
        pageHeight = p.trimInfo->pageLength;
        trimOffsets[0] = p.trimInfo->offsetX;
        trimOffsets[1] = p.trimInfo->offsetY;
    } else if (f2 & 0x10) {
        pageWidth = p.areaExWidth;
        pageHeight = p.areaExHeight;
    } else {
        pageWidth = p.areaWidth;
        pageHeight = p.areaHeight;
    }
    (void)pageWidth;
    // The offset is added before scaling so that rounding happens once: at 8/3, start 1 plus
    // offset 1 gives 5 dots, while scaling each apart would give 2 + 2.
    leftDots = static_cast<std::int32_t>(geom.Scale(static_cast<std::uint32_t>(geom.startPosition + trimOffsets[0])));
    jobParam.modeKey = s.m11025 & 0xFF;
    jobParam.jobMode = (f2 & (1u << 16)) ? 2 : 3;
    sizeParam.lineBytes = geom.bytesPerLine;
    // The page's lines in 64 bits: a page height from the job block times the multiplier can
    // leave the 32-bit range. Such a page, like one of no lines, is a size the raster module
    // refuses at its job start (0 stands for it).
    const std::int64_t pageLines = std::int64_t{geom.verticalMultiplier} * pageHeight;
    sizeParam.pageLines = pageLines >= 1 && pageLines <= INT32_MAX ? static_cast<std::int32_t>(pageLines) : 0;
    sizeParam.planeCount = static_cast<std::int16_t>(geom.planeCount);
    std::int8_t adjust = 0;
    if (const PRTHeadInfo* h = p.headInfo) {
        // Thrown as an int, so a handler has to catch int. The first data byte may be 0, which
        // leaves the adjustment at 0, or 1, which takes it from the second byte.
        if (h->version != 1 || !h->data || h->data[0] > 1) throw static_cast<int>(kBandHeadInfo);
        if (h->data[0] == 1) adjust = static_cast<std::int8_t>(h->data[1]);
    }
    if (s.m11018 == 1 && p.statusReply) ParseSkewTable(p.statusReply, skewTable);
    optionParam.adjust = adjust;
    // Points into this record, so the record must stay at its address while the module uses the
    // parameters; CRasterJob keeps it on the heap.
    optionParam.skewTable = skewTable;
    optionParam.flags = (f2 & (1u << 9)) ? 1 : 0;
    // &resources is the user pointer that LoadModeRecord and ModeRecordSize cast back to
    // CResourceSet. It and &out are borrowed and must outlive the job.
    callbacks = IracCallbacks{RasterAllocate, RasterReallocate, RasterFree, RasterCopy, RasterMove,
                              RasterFill, LeadingZeroScan, TrailingZeroScan,
                              reinterpret_cast<IracOutputFn>(RasterOutputCallback), &out, LoadModeRecord, &resources,
                              FreeModeRecord, DebugPrintf, ModeRecordSize};
    extension = p.inkInfo;
}

CRasterJobRecord::~CRasterJobRecord()
{
    // Ends a job that neither EndJob nor Abort has closed; both clear the handle, so it is not
    // ended twice.
    if (handle) rasterModule.Entries().endJob(handle);
}

CRasterJob::CRasterJob(CRasterModule& module, CRasterGeometry& geometry, const CPrintMode& mode, COutputBuffer& out,
                       CResourceSet& resources)
    : record_(std::make_unique<CRasterJobRecord>(module, geometry, mode, out, resources))
{
}

int CRasterJob::StartJob()
{
    CRasterJobRecord& r = *record_;
    const RasterEntries& e = r.rasterModule.Entries();
    const int rc = e.startJob(&r.handle, &r.jobParam, &r.sizeParam, &r.optionParam, r.headLines, &r.callbacks);
    if (rc != 0) return MapRasterResult(rc);
    // Runs only if the module has this entry and the job block carried ink information. Its
    // outcome does not affect the result of StartJob.
    if (e.extension && r.extension) {
        int value = 0;
        e.extension(r.handle, 2, r.extension, &value);
    }
    return 0;
}

int CRasterJob::StartPage()
{
    CRasterJobRecord& r = *record_;
    r.linesSent = 0;
    return MapRasterResult(r.rasterModule.Entries().startPage(r.handle, r.leftDots, r.colourKeys));
}

int CRasterJob::SendLines(int lineCount, int firstLine, const std::uint8_t* const* lines, int planeStride)
{
    CRasterJobRecord& r = *record_;
    // The line count is narrowed to 16 bits, so a band must not exceed 32767 lines.
    const IracBand band{lines, planeStride, static_cast<std::int16_t>(lineCount), firstLine};
    const int rc = r.rasterModule.Entries().drawData(r.handle, &band);
    if (rc != 0) return MapRasterResult(rc);
    r.linesSent = firstLine + lineCount;
    return 0;
}

int CRasterJob::EndPage()
{
    CRasterJobRecord& r = *record_;
    return MapRasterResult(r.rasterModule.Entries().endPage(r.handle));
}

void CRasterJob::Abort()
{
    CRasterJobRecord& r = *record_;
    if (r.handle) r.rasterModule.Entries().abortJob(r.handle);
    // Cleared so that a later EndJob or the record's destructor does not end an aborted job.
    r.handle = nullptr;
}

int CRasterJob::EndJob()
{
    CRasterJobRecord& r = *record_;
    if (r.handle) r.rasterModule.Entries().endJob(r.handle);
    r.handle = nullptr;
    return 0;
}

}  // namespace kv::bandout
