#include "driver/ui/jobblocks/PrePrintFlags.h"

#include <cstring>

namespace kv::jobblocks {
namespace {

// The 32-bit value at byte `at` of an item; absent when the item is missing or too short.
bool ItemDword(const PrePrintInputs& in, int item, std::uint32_t* value, std::size_t at = 0) {
    auto it = in.items.find(item);
    if (it == in.items.end() || it->second.size() < at + 4) return false;
    std::memcpy(value, it->second.data() + at, 4);
    return true;
}

std::uint32_t ItemOr0(const PrePrintInputs& in, int item) {
    std::uint32_t v = 0;
    return ItemDword(in, item, &v) ? v : 0;
}

bool ItemIs(const PrePrintInputs& in, int item, std::uint32_t expected) {
    std::uint32_t v = 0;
    return ItemDword(in, item, &v) && v == expected;
}

void Put(std::uint32_t& flags, std::uint32_t bit, bool on) { flags = on ? (flags | bit) : (flags & ~bit); }

}  // namespace

std::uint32_t UpdatePrePrintFlags(std::uint32_t flags, const PrePrintInputs& in) {
    const std::uint32_t cap1 = in.caps[0], cap3 = in.caps[2], cap5 = in.caps[4];

    // 0x8: paper status.
    if (in.modelFlags & 0x1000) {
        std::uint32_t fifth = 0;
        Put(flags, 0x8, ItemIs(in, kItemPaperFlag, 1) && ItemDword(in, kItemPrinterStatus, &fifth, 16) && fifth == 1);
    }
    // 0x20, 0x4000: the bin information.
    if (cap5 & 0x4) {
        flags &= ~(0x20u | 0x4000u);
        const std::uint32_t bin = ItemOr0(in, kItemBinInfo);
        if (bin == 1 && !in.defaultSourceCap4000 && !in.currentSourceCaps2_128) flags |= 0x20;
        if (bin == 2 && !in.defaultSourceCaps2Bit1) flags |= 0x4000;
    }
    // 0x40, 0x80: the ink level.
    if (cap1 & 0x10000000) {
        const bool had40 = (flags & 0x40) != 0;
        flags &= ~(0x40u | 0x80u);
        if (had40) {
            std::uint32_t ink = 0;
            const bool present = ItemDword(in, kItemInkLevel, &ink);
            if (present && ink == 1)
                flags |= 0x40;
            else if (!present || (ink != 0xFFFFFFFFu && (ink & 0xFFFF) == 0))
                flags |= 0x80;
        }
    }
    // 0x100: the stacker.
    if ((cap3 & 0x2) && ItemIs(in, kItemStacker, 1)) flags |= 0x100;
    // 0x200, 0x400, 0x800: the page position.
    std::uint32_t pos = 0;
    const bool posPresent = ItemDword(in, kItemPagePosition, &pos);
    if (cap3 & 0x1002000) {
        if (posPresent && pos == 1) {
            flags &= ~(0x400u | 0x800u);
        } else {
            const bool had200 = (flags & 0x200) != 0;
            flags &= ~(0x200u | 0x400u | 0x800u);
            if ((!posPresent || pos == 0) && !had200) flags |= 0x400;
        }
    } else if (!((cap3 & 0x100) && posPresent && pos == 1)) {
        flags &= ~0x200u;
    }
    // 0x2000: the platen.
    Put(flags, 0x2000,
        (cap3 & 0x60) && !(in.messageFlags & 0x200000) && (ItemOr0(in, 121) & 0x2) && (!in.stmPresent || in.stm == 0));
    // 0x1000: over-temperature; 0x8000: paper remaining.
    if ((cap3 & 0x1000) && ItemIs(in, kItemOverTemperature, 1)) flags |= 0x1000;
    if ((cap3 & 0x80000) && ItemIs(in, kItemPaperRemain, 1)) flags |= 0x8000;
    // The pre-print check item, and the driver-information switch.
    flags |= ItemOr0(in, kItemPreprintCheck);
    if (in.mecwt >= 1) flags |= 0x4000000;
    return flags;
}

}  // namespace kv::jobblocks
