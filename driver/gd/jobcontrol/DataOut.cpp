/*
 * Appends rendered bands to a page bitmap file in strict top-to-bottom order. DataOutBand turns a
 * band index into page rows, compares them with nRowsWritten, then fills a gap with white rows or
 * drops rows the file already has. The remaining rows are packed inside the caller's cell buffer
 * and written, so the cells are changed by the call. The page state carries over from band to
 * band, so bands must come in rising order.
 */
#include "driver/gd/jobcontrol/DataOut.h"

#include <cstdio>

#include "driver/gd/jobcontrol/BandPack.h"

namespace kv::jobcontrol {

namespace {

std::string Format(const char* format, long a, long b)
{
    char line[160];
    std::snprintf(line, sizeof line, format, a, b);
    return line;
}

// `rows` white rows; false when a write fails.
bool WhiteRows(JcDataOutPage* p, std::uint32_t rows)
{
    if (p->whiteRow.size() != p->nRowStride) p->whiteRow.assign(p->nRowStride, 0xFF);
    for (std::uint32_t i = 0; i < rows; ++i)
        if (!p->file->Write(p->whiteRow.data(), p->nRowStride)) return false;
    return true;
}

}  // namespace

std::int32_t DataOutBand(JcDataOutPage* p, std::uint16_t band, std::uint8_t* cells, const JcDataOutLog& log)
{
    auto say = [&](int level, const std::string& m) {
        if (log) log(level, m);
    };
    auto fail = [&](const char* why) {
        if (why != nullptr) say(1, why);
        say(1, "#ExDriver# Error @ DataOut");
        return 0;
    };
    if (p == nullptr || cells == nullptr || p->nPageWidth <= 0) return fail(nullptr);
    const std::int64_t l = std::int64_t{p->nPageWidth} + 2 * std::int64_t{p->nMargin};
    // Four bytes per cell with both margins, rounded up to 8: 1001 cells without margin take 4004
    // bytes, so the stride is 4008.
    const std::uint32_t stride = static_cast<std::uint32_t>((4 * l + 7) & ~std::int64_t{7});
    std::int64_t top = std::int64_t{band} * p->wBandLines, bottom = top + p->wBandLines;
    if (p->bSkipTop == 1) {
        const std::int64_t res = p->wOrientation == 1 ? p->wResY : p->wResX;
        const std::int64_t t = 42 * res / 360;
        // 42 rows at 360 dpi, 84 at 720. With 64-line bands at 720 dpi, band 0 ends at -20 and is
        // skipped; band 1 starts at -20, so its first 20 rows are passed over.
        bottom -= t;
        if (bottom < 0) return 1;   // the whole band lies in the skipped part
        top -= t;
        if (top < 0) {
            cells += static_cast<std::size_t>(-top) * stride;
            top = 0;
        }
    }
    if (top >= p->nPageHeight) {
        say(3, Format("#ExDriver# Out of the printable area. BandRect.top:%ld Printable height:%ld.", static_cast<long>(top),
                      p->nPageHeight));
        return 1;
    }
    if (p->file == nullptr) return fail(nullptr);
    // A bitmap row must hold 3 bytes per pixel and the pad, as the write below counts in
    // nRowStride.
    if (std::uint64_t{p->nRowStride} < 3 * std::uint64_t(p->nPageWidth) + p->nRowPad) return fail(nullptr);
    if (p->nRowsWritten == 0) {
        if (!p->file->Write(p->bfhPage, sizeof p->bfhPage) || !p->file->Write(p->bihPage, sizeof p->bihPage))
            return fail(nullptr);
        say(3, "#ExDriver# DataOut first call.");
        p->nFirstBandTop = static_cast<std::uint32_t>(top);
        if (top > 0) {
            say(3, "#ExDriver# Fill top space. @ DataOut");
            if (!WhiteRows(p, static_cast<std::uint32_t>(top))) return fail("#ExDriver# WriteFile(Top space) error @ DataOut");
        }
    } else if (top > p->nRowsWritten) {
        if (!WhiteRows(p, static_cast<std::uint32_t>(top - p->nRowsWritten)))
            return fail("#ExDriver# WriteFile(Space) error @ DataOut");
    } else if (top < p->nRowsWritten) {   // rows already written: keep the file's rows in order
        const std::int64_t drop = p->nRowsWritten - top;
        // No row of this band is new, which counts as handled.
        if (top + drop >= bottom) return 1;
        cells += static_cast<std::size_t>(drop) * stride;
        top = p->nRowsWritten;
    }
    if (bottom > p->nPageHeight) {
        say(3, Format("#ExDriver# Adjust bottom %ld -> %ld.", static_cast<long>(bottom), p->nPageHeight));
        bottom = p->nPageHeight;
    }
    const std::uint32_t rows = static_cast<std::uint32_t>(bottom - top);
    if (rows > 0) {
        DsplPackBand(cells, stride, rows, 4 * static_cast<std::uint32_t>(p->nPageWidth), p->nRowPad);
        if (!p->file->Write(cells, rows * p->nRowStride)) return fail("#ExDriver# WriteFile(Image) error @ DataOut");
    }
    // Set after the writes succeed, and to the cut bottom, so the next band is measured against
    // what the file holds.
    p->nRowsWritten = static_cast<std::uint32_t>(bottom);
    return 1;
}

}  // namespace kv::jobcontrol
