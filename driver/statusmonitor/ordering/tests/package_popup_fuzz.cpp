// Fuzz target: the ink-package pop-up's resources as outside input (they come from the model's
// modules): the bytes as the ink table and as a picture (header, colour table, pixel rows), and
// the drawing place and printed rectangle the picture gives.
#include "driver/statusmonitor/ordering/PackagePopupRules.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the input's size, so that a read beyond the resource is seen.
    std::vector<uint8_t> bytes(data, data + size);
    const uint8_t* p = bytes.empty() ? nullptr : bytes.data();
    PackageInkChoice choice;
    for (uint16_t index : {uint16_t{0}, uint16_t{5}, uint16_t{99}, uint16_t{0xFFFF}}) {
        const bool ok = FindPackageInkRecord(p, size, index, choice);
        if (ok != (size >= 6)) __builtin_trap();
        if (choice.matched && choice.record.inkIndex != index) __builtin_trap();
    }
    PackageDibLayout layout;
    if (PackageDibLayoutOf(p, size, layout)) {
        if (layout.bitsOffset > size || layout.bitsSize > size - layout.bitsOffset) __builtin_trap();
        if (layout.colours > 256 || layout.headerSize + static_cast<size_t>(layout.colours) * layout.entrySize > size)
            __builtin_trap();
        const int32_t rows = layout.height < 0 ? -layout.height : layout.height;
        if (layout.width <= 0 || rows <= 0) __builtin_trap();
        // Touch the last byte of the rows and of the colour table, as the drawing reads them.
        volatile uint8_t sink = 0;
        if (layout.bitsSize > 0) sink = sink + p[layout.bitsOffset + layout.bitsSize - 1];
        if (layout.colours > 0) sink = sink + p[layout.headerSize + layout.colours * layout.entrySize - 1];
        (void)sink;
        const PackagePoint at = PackageDrawOrigin(300, 160, layout.width, rows);
        if (at.x < 0 || at.y < 0) __builtin_trap();
        PackagePrintRect r;
        if (!PackagePrintRectangle(layout.width, rows, 96, 96, 600, 600, r) || r.left < 0 || r.top < 0) __builtin_trap();
    }
    return 0;
}
