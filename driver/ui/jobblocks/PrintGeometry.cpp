// The print-area geometry of the printer parameter block: trim margins, trim reduction, the
// user-paper width check, the borderless margins and the PRTLengthInfo / PRTTrimInfo sub-blocks.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "driver/ui/jobblocks/VeskParam.h"

namespace kv::jobblocks {
namespace {

bool InList(std::uint16_t code, std::initializer_list<std::uint16_t> codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// The current paper: the first model paper with the settings' paper id that the source accepts,
// else the last; null without papers.
const ModelPaper* CurrentPaper(const JobInputs& in) {
    // Papers are tried in table order, so the first match wins. The fallback below does not look
    // at usable, so callers test only for null.
    const auto& papers = in.model.papers;
    for (const ModelPaper& p : papers)
        if (p.id == in.settings.currentPaperId && p.usable) return &p;
    return papers.empty() ? nullptr : &papers.back();
}

// An index outside the table, including the -1 that callers pass when there is no paper, gives
// all-zero margins, so callers need no range check of their own.
Margins TrimRecord(const JobModel& model, std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= model.trims.size()) return {};
    return model.trims[static_cast<std::size_t>(index)];
}

// One resolution serves all four sides, and the callers in this file pass the horizontal one.
Margins Scaled(const Margins& m, std::int32_t resolution) {
    return {DotsOf(m.left, resolution), DotsOf(m.top, resolution), DotsOf(m.right, resolution),
            DotsOf(m.bottom, resolution)};
}

// The defaults let one helper serve formats with two to five numbers, since printf ignores
// arguments beyond those its format names. The result is cut at 255 characters.
std::string Text(const char* format, std::int32_t a, std::int32_t b, std::int32_t c = 0, std::int32_t d = 0,
                 std::int32_t e = 0) {
    char line[256];
    std::snprintf(line, sizeof line, format, a, b, c, d, e);
    return line;
}

}  // namespace

// Gives margins in 1/360 units, not dots, so callers scale them. Selector -1 asks for the default
// trim of the current paper, and any other value for the trim entry of the settings. Layout 0x4040
// without the capability bypasses both and returns the settings' rectangle whatever the selector
// is.
Margins CVESKParam::rctGet_ExMargin4Trim(const JobInputs& in, int selector) {
    const bool capC = in.model.HasCapability5(0x200);
    if (!capC && in.settings.layoutCode == 0x4040) return in.settings.paperTrimRect;
    const ModelPaper* paper = CurrentPaper(in);
    const std::int32_t index = selector == -1 ? (paper ? paper->defaultTrim : -1) : in.settings.trimEntry;
    const Margins m = TrimRecord(in.model, index);
    m_host.Log(3, "rctGet_ExMargin4Trim",
               Text("Margin4Trim. Left=%d, Top=%d, Right=%d, Bottom=%d, TrimIndex=%d", m.left, m.top, m.right, m.bottom,
                    index));
    return m;
}

void CVESKParam::GetTrimReduction(const JobInputs& in, std::int32_t* x, std::int32_t* y) {
    const bool capC = in.model.HasCapability5(0x200);
    const std::uint16_t code = in.settings.layoutCode;
    const Margins t = rctGet_ExMargin4Trim(in, 0);
    const std::int32_t rx = in.settings.resolutionX, ry = in.settings.resolutionY;
    *x = 0;
    *y = 0;
    // The two sides are added before scaling, so rounding happens once: 14 + 14 at resolution 600
    // gives 47 dots, while scaling each side alone would give 23 + 23 = 46.
    if (InList(code, {0x40, 0x41, 0x48, 0x280, 0x380, 0x381, 0x680, 0x780, 0x781, 0xA80, 0xB80, 0xB81, 0x2050, 0x4040}) ||
        (capC && InList(code, {0x1280, 0x1380, 0x1381, 0x4380, 0x4780, 0x4B80, 0x5380})))
        *x = DotsOf(t.left + t.right, rx);
    if (InList(code, {0x40, 0x41, 0x48, 0x380, 0x381, 0x780, 0x781, 0x2050, 0x4040})) *y = DotsOf(t.top + t.bottom, ry);
    // These rules override the general list above and must follow it: with the capability, 0x4040
    // loses the vertical reduction it was just given. Without it, 0xB80 and 0x4B80 get a negative
    // one (-237 at resolution 600), which lengthens the area when a caller subtracts it.
    if (capC) {
        if (code == 0x4040) *y = 0;
        if (InList(code, {0xB80, 0xB81, 0x1380, 0x1381})) *y = DotsOf(t.top + t.bottom, ry);
    } else if (code == 0xB80 || code == 0x4B80) {
        *y = -DotsOf(142, ry);
    }
}

// Leaves the area alone if a usable paper other than id 256, widened by the trims, comes within
// 42/360 of the resolution of the area width; otherwise narrows both widths. The sums are 64-bit,
// and the 180 in c and a rounds the later division by 360.
void CVESKParam::CheckUserPaperWidth(const JobInputs& in, PRTSTRUCT* prt) {
    const Margins t = rctGet_ExMargin4Trim(in, 0);
    const std::int64_t rx = in.settings.resolutionX;
    const std::int64_t c = 42 * rx + 180;
    const std::int64_t a = (static_cast<std::int64_t>(t.left) + t.right) * rx + 180;
    for (const ModelPaper& p : in.model.papers) {
        if (!p.usable || p.id == 256) continue;
        // At resolution 600 with trims 14 + 14, a paper of width 3000 gives 5000 + 47. Against an
        // area of 5100 the difference is -53, within the tolerance of 70, so nothing changes.
        const std::int64_t e = (p.width * rx + 180) / 360 + a / 360 - prt->areaWidth;
        if (std::llabs(e) <= c / 360) return;
    }
    // Continuing those numbers, an area of 5200 differs by -153, so it shrinks by 70 + 23 = 93 to
    // 5107. An empty paper table also ends here.
    const auto reduce = static_cast<std::int32_t>(c / 360 + a / 720);
    prt->areaWidth -= reduce;
    prt->areaExWidth -= reduce;
}

// Unlike rctGet_ExMargin4Trim this returns dots. A model without the capability, another layout or
// a missing trim record gives zero margins.
Margins CVESKParam::GetBorderlessMargins(const JobInputs& in) {
    if (!in.model.HasCapability3(0x4) || !InList(in.settings.layoutCode, {0x40, 0x41, 0x48, 0x2050, 0x4040})) return {};
    const ModelPaper* paper = CurrentPaper(in);
    return Scaled(TrimRecord(in.model, paper ? paper->borderlessTrim : -1), in.settings.resolutionX);
}

// Takes over the block: it comes back filled, or it is freed and null is returned. The caller must
// therefore replace its pointer with the result.
PRTLengthInfo* CVESKParam::lpstPRTLengthInfo(const JobInputs& in, std::int32_t paperLength, PRTLengthInfo* block) {
    if (!block) return nullptr;
    const std::uint16_t code = in.settings.layoutCode;
    block->version = length_info_version;
    bool keep = true;
    if (in.model.HasCapability5(0x200)) {
        block->leading = 0;
        block->length = 0;
        if (InList(code, {0x480, 0x580, 0x680, 0x780, 0x781, 0x4780}))
            block->kind = 1;
        else if (InList(code, {0xA80, 0x980, 0xB80, 0xB81, 0x4B80}))
            block->kind = 2;
        else
            keep = false;
    } else if (code == 0x480 || code == 0x680) {
        *block = {length_info_version, 3, 0, paperLength};
    } else if (code == 0x580 || code == 0x780) {
        *block = {length_info_version, 1, 0, paperLength};
    } else if (code == 0xA80) {
        const Margins g = Scaled(rctGet_ExMargin4Trim(in, 0), in.settings.resolutionX);
        *block = {length_info_version, 3, g.left, paperLength - g.left};
    } else if (code == 0xB80) {
        const Margins g = Scaled(rctGet_ExMargin4Trim(in, 0), in.settings.resolutionX);
        std::int32_t rx = 0, ry = 0;
        // This branch runs only without capability 0x200, where the vertical reduction for 0xB80
        // is negative, so adding ry shortens the length. The horizontal result is not used.
        GetTrimReduction(in, &rx, &ry);
        *block = {length_info_version, 2, g.top, paperLength + ry - g.bottom};
    } else {
        keep = false;
    }
    if (!keep) {
        m_host.FreeBlock(block);
        return nullptr;
    }
    return block;
}

// Takes over the block in the same way as lpstPRTLengthInfo, freeing it when the source lacks the
// roll bit. Which bit that is depends on capability 0x200.
PRTTrimInfo* CVESKParam::lpstPRTTrimInfo(const JobInputs& in, std::int32_t areaX, std::int32_t areaY, std::int32_t exX,
                                         std::int32_t exY, PRTTrimInfo* block) {
    constexpr const char kFn[] = "CVESKParam::lpstPRTTrimInfo";
    if (!block) {
        m_host.Log(1, kFn, "Trim struct is null.");
        return nullptr;
    }
    const bool capC = in.model.HasCapability5(0x200);
    const bool roll = (in.model.sourceCaps & (capC ? 0x40000u : 0x400000u)) != 0;
    if (!roll) {
        m_host.FreeBlock(block);
        if (!capC) m_host.Log(3, kFn, "Bordered print.");
        m_host.Log(1, kFn, "Trim struct is null.");
        return nullptr;
    }
    const std::int32_t rx = in.settings.resolutionX;
    const Margins o = in.model.HasCapability3(0x4) ? GetBorderlessMargins(in) : Scaled(rctGet_ExMargin4Trim(in, -1), rx);
    const Margins j = Scaled(rctGet_ExMargin4Trim(in, 0), rx);
    block->version = trim_info_version;
    block->areaWidth = areaX;
    block->areaLength = areaY;
    block->pageWidth = exX;
    block->pageLength = exY;
    block->offsetY = 0;
    // With original margins of 20 left and right and adjusted ones of 5, the widths grow by 30
    // dots and the offset becomes 15. Equal margins change nothing.
    const std::int32_t grow = o.right + o.left - j.right - j.left;
    if (capC) {
        if (InList(in.settings.layoutCode, {0x4040, 0x4380, 0x4780, 0x4B80, 0x5380})) {
            block->offsetX = 0;
        } else {
            block->offsetX = o.left - j.left;
            block->areaWidth += grow;
            block->pageWidth += grow;
        }
    } else {
        block->offsetX = o.left - j.left;
        block->areaWidth += grow;
        block->pageWidth += grow;
        block->pageLength += o.bottom + o.top - j.bottom - j.top;
    }
    m_host.Log(3, kFn, Text("Layout Offset. x=%d, y=%d", block->offsetX, block->offsetY));
    // This line and the next print the sizes as they were passed in, not the grown values stored
    // in the block.
    m_host.Log(3, kFn, Text("PrintArea. x=%d, y=%d", areaX, areaY));
    m_host.Log(3, kFn, Text("PrintAreaEx. x=%d, y=%d", exX, exY));
    m_host.Log(3, kFn, Text("OrgTrimRect. left=%d, top=%d, right=%d, bottom=%d", o.left, o.top, o.right, o.bottom));
    m_host.Log(3, kFn, Text("AdjTrimRect. left=%d, top=%d, right=%d, bottom=%d", j.left, j.top, j.right, j.bottom));
    return block;
}

}  // namespace kv::jobblocks
