/*
 * Works out the sizes and margins of the paper, the output paper and the document page from the
 * settings object. ComputePageGeometry runs Compute once for each role; Compute looks the paper
 * up, brings its size to 1/360 inch, adds any expansion, picks and adjusts the margins and turns
 * the result last. The order matters, because the width limit needs the expanded width and the
 * margin rules work on the unturned page. Nothing is kept between calls.
 */
#include "driver/ui/sheets/PageGeometry.h"

#include <algorithm>
#include <utility>

#include "driver/ui/engine/CData.h"

namespace kv::driverui {

namespace {

// The fields of a 56-byte paper record (model paper or user-defined paper) that the geometry reads.
struct PaperFields {
    bool user = false;
    std::uint32_t unit = 0;        // byte 4, user papers only (bit 0 set: 0.1 mm)
    std::uint32_t kind = 0;        // byte 6
    std::int32_t size[2] = {};     // byte 8
    std::uint32_t sources = 0;     // byte 16: bit 2i for source i
    std::int32_t marginSet[2] = {-1, -1};       // bytes 28 and 30
    std::int32_t trimSet[5] = {-1, -1, -1, -1, -1};  // bytes 32..40
};

// Model papers are searched before user-defined ones, so an id found in both gives the model's
// record. When neither list has the id, the result is false and f is left as it was.
bool FindPaper(CData& data, int id, PaperFields& f) {
    std::uint32_t count = 0;
    data.GetPaperCount(&count);
    for (std::uint16_t i = 0; i < count; ++i) {
        std::int32_t code = 0;
        if (!data.GetPaperId(i, &code) || code != id) continue;
        f.user = false;
        data.GetPaperClass(i, &f.kind);
        data.CCfgDat::GetPaperExtent(i, f.size, sizeof f.size);
        data.GetPaperAvailability(i, &f.sources);
        data.GetPaperTrimIndex1(i, &f.marginSet[0]);
        data.GetPaperTrimIndex2(i, &f.marginSet[1]);
        data.GetPaperExtTrimIndex(i, &f.trimSet[0]);
        data.GetPaperValue22(i, &f.trimSet[1]);
        data.GetPaperValue24(i, &f.trimSet[2]);
        data.GetPaperValue26(i, &f.trimSet[3]);
        data.GetPaperValue28(i, &f.trimSet[4]);
        return true;
    }
    std::uint32_t users = 0;
    data.GetUserPaperCount(&users);
    for (std::uint16_t u = 0; u < users; ++u) {
        std::int32_t code = 0;
        if (!data.GetUserPaperCode(u, &code) || code != id) continue;
        f.user = true;
        std::int32_t unit = 0;
        data.GetUserPaperUnit(u, &unit);
        f.unit = static_cast<std::uint16_t>(unit);
        data.GetUserPaperLandscape(u, &f.kind);
        data.GetUserPaperExtentRaw(u, f.size, sizeof f.size);
        data.GetUserPaperAvailability(u, &f.sources);
        data.GetUserPaperTrimIndex1(u, &f.marginSet[0]);
        data.GetUserPaperTrimIndex2(u, &f.marginSet[1]);
        data.GetUserPaperExtTrimIndex(u, &f.trimSet[0]);
        data.GetUserPaperValue22(u, &f.trimSet[1]);
        data.GetUserPaperValue24(u, &f.trimSet[2]);
        data.GetUserPaperValue26(u, &f.trimSet[3]);
        data.GetUserPaperValue28(u, &f.trimSet[4]);
        return true;
    }
    return false;
}

// A number outside 0..65535, such as the -1 that stands for no set, and a failed read both give
// four zero margins.
std::array<std::int32_t, 4> MarginSet(CData& data, std::int32_t number) {
    std::array<std::int32_t, 4> m{};
    if (number < 0 || number > 0xFFFF || !data.GetMarginSet(static_cast<std::uint16_t>(number), m.data(), sizeof m)) m = {};
    return m;
}

// Converts 0.1 mm to 1/360 inch; an inch is 254 units, and adding 127 rounds to the nearest: 2100
// gives 756127 / 254 = 2976.
std::int32_t From01Mm(std::int64_t v) { return static_cast<std::int32_t>((v * 360 + 127) / 254); }

// An unknown paper id returns the default rectangle, with present false and all sizes zero.
PageRect Compute(CData& data, int id, PageRole role) {
    PageRect r;
    PaperFields f;
    if (!FindPaper(data, id, f)) return r;
    r.present = true;
    r.userDefined = f.user;
    // Size.
    r.width = f.user ? UserPaperSizeTo360(f.size[0], f.unit) : f.size[0];
    r.height = f.user ? UserPaperSizeTo360(f.size[1], f.unit) : f.size[1];
    std::int32_t trimSet = f.trimSet[0];
    // With this capability the trim index chooses among the record's five sets; an index outside
    // 0..4 gives -1 and so zero trim margins. Without it the first set is used.
    if (data.HasCapability(0x8000)) {
        const int trim = data.GetTrimIndex();
        trimSet = trim >= 0 && trim <= 4 ? f.trimSet[trim] : -1;
    }
    const auto trimMargins = MarginSet(data, trimSet);
    const bool expansion = data.TestFlagsA(4) != 0;
    // The paper grows by its left and right trim margins on such a roll, but by all four sides
    // only under expansion.
    if (data.HasRollFlag(8) || expansion) r.width += From01Mm(std::int64_t(trimMargins[0]) + trimMargins[2]);
    if (expansion) r.height += From01Mm(std::int64_t(trimMargins[1]) + trimMargins[3]);
    // Margins.
    const std::uint16_t layoutFlags = data.GetLayoutFlags();
    r.margins = MarginSet(data, f.marginSet[(layoutFlags & 0x2) ? 1 : 0]);
    auto& m = r.margins;
    if (role == PageRole::Output) {
        if (data.HasRollFlag(8) || expansion) m[0] = m[2] = 0;
        if (data.HasRollFlag(1) || expansion) m[1] = m[3] = 0;
        const int source = data.FindSourceById(data.GetDefaultSource());
        // Each source owns every second bit of the mask, so source 3 is tested with bit 6. The
        // limit of 16 sources keeps the shift at 30 or less, inside the 32-bit word.
        if (source >= 0 && source < 16 && (f.sources & (1u << (2 * source)))) {
            std::int32_t limits[2] = {};
            // The right margin takes up what the source cannot print: width 3060 with margins of
            // 60 leaves 2940, and a limit of 2880 raises the right margin to 120.
            data.GetSourceQword38(static_cast<std::uint16_t>(source), limits, sizeof limits);
            // A source that gives no printable width (0) limits nothing, as in the engine.
            if (limits[0] > 0 && std::int64_t(r.width) - m[0] - m[2] > limits[0])
                m[2] = static_cast<std::int32_t>(std::int64_t(r.width) - m[0] - limits[0]);
        }
    }
    // Printable margins.
    if (layoutFlags & 0x1) {
        // Both sides take the larger margin, which centres the printable area across the page.
        m[0] = m[2] = std::max(m[0], m[2]);
        if (f.kind == 3) {
            // The bottom margin stays and the top grows by the bottom's excess over 42: top 42 and
            // bottom 170 give 170 for both. With a bottom below 42, the bottom takes the top's
            // value instead.
            if (m[3] >= 42) m[1] = m[1] + m[3] - 42;
            else m[3] = m[1];
        } else {
            m[1] = m[3] = std::max(m[1], m[3]);
        }
    }
    // Half a turn exchanges opposite margins. It follows the kind 3 rule above, which treats top
    // and bottom differently and must see them before the exchange.
    if (data.IsRotated180()) {
        std::swap(m[0], m[2]);
        std::swap(m[1], m[3]);
    }
    // Turning.
    const int turned = IsTurned(role, data.GetOrientation(), data.GetLayoutMode(), data.IsPaperLongerThanWide() != 0, r.width,
                                r.height);
    // An output layout without a rectangle clears everything, so present is false although the
    // paper was found.
    if (turned < 0) return PageRect{};
    if (turned) TurnQuarter(r);
    return r;
}

}  // namespace

// The added half divisor rounds to the nearest unit: 850 hundredths of an inch give 3060. The
// 64-bit size keeps the product from overflowing.
std::int32_t UserPaperSizeTo360(std::int64_t size, std::uint32_t unitFlags) {
    return static_cast<std::int32_t>((unitFlags & 1) ? (size * 360 + 127) / 254 : (size * 360 + 50) / 100);
}

// Any orientation other than 1 counts as landscape. Width and height matter only to the paper role
// with layout 2.
int IsTurned(PageRole role, int o, int layout, bool across, std::int32_t width, std::int32_t height) {
    const bool portrait = o == 1;
    switch (role) {
        case PageRole::Paper:
            if (layout == -4) return portrait && across ? 0 : 1;
            // Portrait ends up wider than high and landscape at least as high as wide: a portrait
            // 2976 x 4209 is turned, the same size in landscape is not.
            if (layout == 2) return (portrait && height < width) || (!portrait && height >= width) ? 0 : 1;
            return portrait ? 0 : 1;
        case PageRole::Output:
            if (layout == -4) return (portrait && across) || (!portrait && !across) ? 0 : 1;
            if (layout == 2) return portrait ? 1 : 0;
            if (layout == 1 || layout == 3 || layout == -1 || layout == -2 || layout == -3) return portrait ? 0 : 1;
            return -1;
        case PageRole::Document:
            if (layout == -4) return (!portrait && across) || (portrait && !across) ? 1 : 0;
            return portrait ? 0 : 1;
    }
    return 0;
}

// The old top edge becomes the left one, a counterclockwise turn: margins {10, 20, 30, 40} become
// {20, 30, 40, 10}.
void TurnQuarter(PageRect& r) {
    std::swap(r.width, r.height);
    const auto m = r.margins;
    r.margins = {m[1], m[2], m[3], m[0]};
}

// Paper and output share one paper id and differ only by role; the document page has its own id
// and may be missing while the others are present.
PageGeometry ComputePageGeometry(CData& data) {
    PageGeometry g;
    const int paper = data.GetPaperCodeField();
    g.paper = Compute(data, paper, PageRole::Paper);
    g.output = Compute(data, paper, PageRole::Output);
    g.document = Compute(data, data.GetPaperSize(), PageRole::Document);
    return g;
}

}  // namespace kv::driverui
