/*
 * Turns requested modes, papers and paper sources into consistent settings, and computes page
 * areas from them. The DEVMODE block behind the CData object is the shared state: selections edit
 * it in place and call the object's update methods, so later steps see what earlier ones wrote. A
 * mode request searches the model's entries for one usable on the current source, then applies it.
 * A source change uses the same search when the current media or mode does not fit, and shares the
 * paper-handling decision with paper selection. The two area functions only read the block.
 */
#include "driver/ui/api/QyddProcedures.h"

#include <algorithm>
#include <cstring>

namespace kv::driverui::qydd {

namespace {

// Results are 0 for success, -2 when the requested value has no usable match, and -9 when the
// layout has no rendering area to report.
constexpr int kInvalid = -2;
constexpr int kCannot = -9;

// The model colour of an API colour (capability word at header byte 24, bit 0x8000: three modes).
int ModelColor(CData& e, int color) {
    // With three modes, 1 gives 0, 256 gives 2 and anything else gives 1. With two modes only 2
    // gives 1, so 256 falls back to 0 there.
    if (e.TestModelCapsB(0x8000)) return color == 1 ? 0 : color == 256 ? 2 : 1;
    return color == 2 ? 1 : 0;
}

// An unknown media or a failed read gives 0, so callers can test a bit directly and treat such a
// media as lacking it.
std::uint32_t MediaTypeFlags(CData& e, std::uint32_t mediaId) {
    const std::uint16_t i = e.FindMediaListIndex(mediaId);
    std::uint32_t flags = 0;
    if (i == 0xFFFF || !e.GetMediaFlags08(i, &flags)) return 0;
    return flags;
}

// The index is range-checked before the cast, because a negative index would otherwise turn into a
// large 16-bit number. With no valid source every capability reads as absent.
bool SourceHas(CData& e, std::uint32_t caps) {
    const int s = e.GetSourceIndex();
    return s >= 0 && s < e.SourceCount() && e.TestSourceCaps(static_cast<std::uint16_t>(s), caps);
}

// Round to nearest: v x 254 over a resolution, as the area conversions do.
std::int32_t Tenths(std::int64_t numerator, std::int64_t res) { return res > 0 ? static_cast<std::int32_t>(numerator / res) : 0; }

}  // namespace

// Reverses ModelColor for the stored colour mode: 0, 1 and 2 become 1, 2 and 256. Any other stored
// value gives 0.
int ApiColor(const DriverDevMode& d) {
    switch (d.wColorMode) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 256;
    default: return 0;
    }
}

// The colour here is the model's numbering, not the API's. The media type and the media-and-mode
// record must both be available on the source; passing one test is not enough.
bool IsEntryUsableOn(CData& e, std::uint32_t mediaId, int modeCode, int modelColor, int source) {
    if (source < 0 || source >= 16 || source >= e.SourceCount()) return false;
    // Each source takes two bits of a 32-bit availability mask, hence the limit of 16 sources:
    // source 3 tests 0x40 and source 15 tests bit 30.
    const std::uint32_t bit = 1u << (2 * source);
    const std::uint16_t type = e.FindMediaListIndex(mediaId);
    if (type == 0xFFFF || !e.TestMediaAvailability(type, bit)) return false;
    std::uint32_t flags = 0;
    // On a source with this capability, media carrying flag 0x10000 cannot be used with model
    // colour 0, whatever the availability masks say.
    if (e.TestSourceCaps(static_cast<std::uint16_t>(source), 0x400000) && e.GetMediaFlags08(type, &flags) &&
        (flags & 0x10000) && modelColor == 0)
        return false;
    const std::uint16_t record = e.FindMediaModeRecord(mediaId, modeCode);
    return record != 0xFFFF && e.TestQualityAvailability(record, bit);
}

// Without kCollect the search stops at the first match and returns its index in found. With
// kCollect the media id is not compared: every match adds its media to the list in entry order,
// repeats included, and found keeps the first. The outputs are reset first, so one search object
// can be reused with another level.
bool FindModeEntry(CData& e, ModeSearch& s) {
    s.found = -1;
    s.matches = 0;
    s.media.clear();
    int c = ModelColor(e, s.color);
    // Models with this capability do not search colour 0. A plain search moves on to colour 1,
    // while any other search fails at once.
    if (e.TestModelCapsB(0x800) && c == 0) {
        if (!(s.flags & ModeSearch::kPlain)) return false;
        c = 1;
    }
    const int source = e.GetSourceIndex();
    for (int i = std::max(s.start, 0); i < s.end && i < e.ModeEntryCount(); ++i) {
        const auto index = static_cast<std::uint16_t>(i);
        std::uint32_t media = 0;
        std::int32_t code = 0, color = 0, kind = 0, id = 0, quality = 0;
        if (!e.GetModeEntryMediaId(index, &media) || !e.GetModeEntryMediaModeCode(index, &code) ||
            !e.GetModeEntryColorMode(index, &color))
            continue;
        if (color != c) continue;
        if (!(s.flags & ModeSearch::kCollect) && media != s.mediaId) continue;
        if ((s.flags & ModeSearch::kPlain) && (!e.GetModeEntryKind(index, &kind) || (kind != 0 && kind != 6))) continue;
        if ((s.flags & ModeSearch::kEntryId) && (!e.GetModeEntryValue00(index, &id) || id != s.entryId)) continue;
        if (s.flags & ModeSearch::kQualityWord) {
            if (!e.GetModeEntryQualityMode(index, &quality)) continue;
            // Levels 1 and 2 are swapped against the entry's quality value: level 1 matches
            // quality 2, level 2 matches quality 1, and other values match themselves.
            const int word = quality == 1 ? 2 : quality == 2 ? 1 : quality;
            if (word != s.level) continue;
        }
        // This test compares the same level field with a word from the media-mode record, read by
        // the getter for the entry's colour. A missing record or failed read rejects the entry.
        if (s.flags & ModeSearch::kModeLevel) {
            const std::uint16_t record = e.FindMediaModeRecord(media, code);
            std::uint32_t value = 0;
            const bool read = record != 0xFFFF && (color == 0   ? e.GetMediaModeWord3C_0(record, &value)
                                                   : color == 1 ? e.GetMediaModeWord3C_1(record, &value)
                                                                : e.GetMediaModeWord3C_2(record, &value));
            if (!read || static_cast<int>(value) != s.level) continue;
        }
        if (!IsEntryUsableOn(e, media, code, color, source)) continue;
        if (!(s.flags & ModeSearch::kCollect)) {
            s.found = i;
            return true;
        }
        if (s.found < 0) s.found = i;
        s.media.push_back(media);
        ++s.matches;
    }
    return (s.flags & ModeSearch::kCollect) && s.matches > 0;
}

// Also returns in count how many leading entries AutoSelect may search, held to the real entry
// count. Only kinds 0 and 6 count towards the highest level; with none, the result is 0 and
// AutoSelect refuses every level.
int HighestLevel(CData& e, int& count) {
    std::uint32_t ab = 0;
    e.GetGroupABCount(&ab);
    count = static_cast<int>(std::min<std::uint32_t>(ab, static_cast<std::uint32_t>(e.ModeEntryCount())));
    int highest = 0;
    for (int i = 0; i < count; ++i) {
        std::int32_t kind = 0, quality = 0;
        const auto index = static_cast<std::uint16_t>(i);
        if (e.GetModeEntryKind(index, &kind) && (kind == 0 || kind == 6) && e.GetModeEntryQualityMode(index, &quality))
            highest = std::max<int>(highest, quality);
    }
    return highest;
}

// AutoSelect passes an index whose media and colour FindModeEntry has just read, so the two reads
// are not checked again. The entry is copied and the colour set before resolution, layout and
// paper state are updated, and the media tests at the end use the media then current.
void ApplyModeEntry(CData& e, std::uint16_t entry) {
    DriverDevMode& d = *e.GetDevModeBlock();
    e.SetQualityMode(1);
    std::uint32_t media = 0;
    std::int32_t color = 0;
    e.GetModeEntryMediaId(entry, &media);
    e.GetModeEntryColorMode(entry, &color);
    d.dmMediaType = media;
    e.CopyModeEntry(entry);
    e.SetColor(color);
    e.UpdateResolution();
    e.SyncIcmMethodAndMediaType();
    e.UpdatePageLayout();
    e.UpdatePaperStateFlag();
    if (e.TestModelCapsD(0x200) && (SourceHas(e, 0x4000) || SourceHas(e, 0x80000))) {
        const std::uint32_t flags = MediaTypeFlags(e, e.GetCurrentMediaId());
        // Acts only when bit 1 is set without bits 2 and 8. An odd roll option turns state 1 into
        // 3; an even one, or an option left at 0, clears all three bits.
        if ((flags & 0x2000000) && (d.dwStateFlags472 & 1) && !(d.dwStateFlags472 & (2 | 8))) {
            std::uint32_t option = 0;
            e.GetSourceRollOption(static_cast<std::uint16_t>(e.GetSourceIndex()), &option);
            const std::uint32_t bits = (option & 1) ? (1u | 2u) : 0u;
            d.dwStateFlags472 = (d.dwStateFlags472 & ~(1u | 2u | 8u)) | bits;
        }
        const std::uint16_t record = e.GetCurrentMediaIndex();
        if (record != 0xFFFF && e.HasMediaFlag(record, 4)) d.dwStateFlags472 &= ~(1u | 2u | 8u);
    }
    if (MediaTypeFlags(e, e.GetCurrentMediaId()) & 0x200) d.dwBindingFlags &= ~4u;
}

// Returns 0 after applying the first entry found, or -2 with the settings untouched. The media is
// never replaced; only level and colour give way.
int AutoSelect(CData& e, int level, std::uint32_t mediaId, int color) {
    int count = 0;
    const int highest = HighestLevel(e, count);
    if (level < 1 || level > highest) return kInvalid;
    // The requested colour is tried at all levels before colour 2 is. A request for colour 2 needs
    // one pass, which the break at the loop's end ensures.
    for (const int c : {color, 2}) {
        ModeSearch s;
        s.flags = ModeSearch::kPlain | ModeSearch::kQualityWord;
        s.end = count;
        s.color = c;
        s.mediaId = mediaId;
        std::vector<int> levels;
        // Goes down from the requested level, then through 3, 2, 1 so that higher levels are still
        // reached. Level 2 is tried as 2, 1, 3, 2, 1; the repeats cost time but cannot change the
        // result.
        for (int l = level; l >= 1; --l) levels.push_back(l);
        for (int l : {3, 2, 1}) levels.push_back(l);
        for (int l : levels) {
            s.level = l;
            if (FindModeEntry(e, s)) {
                ApplyModeEntry(e, static_cast<std::uint16_t>(s.found));
                return 0;
            }
        }
        if (c == 2) break;
    }
    return kInvalid;
}

// The first matching rule decides: model capability, then source capability, then either the
// source and media rules or the paper's own hint. Models with capability 0x200 never reach the
// paper hint. It reads the source, media and paper from the settings, so callers set those first.
void PaperHandlingChoice(CData& e) {
    const DriverDevMode& d = *e.GetDevModeBlock();
    int choice = 0;  // 3 sets, 2 clears, 0 leaves
    if (e.TestModelCapsA(0x800000)) {
        choice = 3;
    } else if (SourceHas(e, 0x20000)) {
        choice = 2;
    } else if (e.TestModelCapsD(0x200)) {
        if (e.IsSource4000(d.dmDefaultSource)) choice = 2;
        else if (e.IsRollSourceId(d.dmDefaultSource)) choice = 3;
        else if (MediaTypeFlags(e, e.GetCurrentMediaId()) & 0x200000) choice = 2;
    } else {
        const int p = e.GetPaperIndex();
        std::uint32_t hint = 0;
        if (p >= 0 && p < e.PaperCount() && e.HasPaperCapability(static_cast<std::uint16_t>(p), 0x400) &&
            e.GetPaperHandlingHint(static_cast<std::uint16_t>(p), &hint))
            choice = hint == 1 ? 3 : hint == 2 ? 2 : 0;
    }
    if (choice) e.SetDuplexOptionFlags(choice);
}

// Width and length matter only for code 256 and are in tenths of a millimetre. Papers with the
// right code that the current source cannot use are skipped, so a later entry with the same code
// can still match. No match returns -2 with nothing changed.
int SelectPaper(CData& e, int code, std::int32_t width, std::int32_t length) {
    DriverDevMode& d = *e.GetDevModeBlock();
    const int s = e.GetSourceIndex();
    if (s < 0 || s >= 16) return kInvalid;
    const std::uint32_t bit = 1u << (2 * s);
    for (std::uint16_t i = 0; i < e.PaperCount(); ++i) {
        std::int32_t id = 0;
        if (!e.GetPaperId(i, &id) || id != code || !e.IsPaperUsable(i, bit)) continue;
        if (code == 256) {
            // The limits are inclusive and are checked before the first write, so a refused custom
            // size leaves the previous paper in place.
            std::int32_t lo[2] = {}, hi[2] = {};
            if (!e.GetUserPaperLimits(lo, hi) || width < lo[0] || width > hi[0] || length < lo[1] || length > hi[1])
                return kInvalid;
        }
        e.SetPaperIndex(i);
        e.SetPaperSize(static_cast<std::int16_t>(code));
        std::int32_t extent[2] = {};
        static_cast<modeldata::CCfgDat&>(e).GetPaperExtent(i, extent, sizeof extent);
        // Converts 1/360 inch to tenths of a millimetre, rounding to nearest: an extent of 2976
        // gives (755904 + 180) / 360 = 2100, or 210 mm.
        d.dmPaperLength = static_cast<std::int16_t>((extent[1] * 254 + 180) / 360);
        d.dmPaperWidth = static_cast<std::int16_t>((extent[0] * 254 + 180) / 360);
        if (code == 256) {
            d.wUserPaperUnit = 1;
            e.SetPaperSize(256);
            // The public size fields hold 16 bits. If either side is too large, both are zeroed
            // and their field bits cleared, so no half-valid size is published. A length of 40000
            // then survives only in the 32-bit user paper fields written below.
            if (width > 32767 || length > 32767) {
                d.dmPaperLength = 0;
                d.dmPaperWidth = 0;
                d.dmFields &= ~(kDmPaperLength | kDmPaperWidth);
            } else {
                d.dmPaperLength = static_cast<std::int16_t>(length);
                d.dmPaperWidth = static_cast<std::int16_t>(width);
                d.dmFields |= kDmPaperLength | kDmPaperWidth;
            }
            d.dwUserPaperWidth = static_cast<std::uint32_t>(width);
            d.dwUserPaperHeight = static_cast<std::uint32_t>(length);
        }
        e.SetPaperFlags(-2);
        e.UpdatePaperStateFlag();
        if (MediaTypeFlags(e, e.GetCurrentMediaId()) & 0x200) d.dwBindingFlags &= ~4u;
        PaperHandlingChoice(e);
        // A paper of fixed size ends with its extent as the paper chain gives it for the settings
        // reached (widened under a borderless roll layout), as when it is chosen any other way.
        e.SettlePublicPaperExtent();
        return 0;
    }
    return kInvalid;
}

// A result of -2 does not undo the change: the new source stays set and the dependent settings
// below are still updated. A caller needing the old source must restore it.
int ChangeSource(CData& e, std::uint16_t id) {
    DriverDevMode& d = *e.GetDevModeBlock();
    const int before = d.dmDefaultSource;
    // The source must be stored first, because PaperHandlingChoice reads it back from the block.
    e.SetDefaultSource(id);
    PaperHandlingChoice(e);
    int result = 0;
    const int s = e.FindSourceById(id);
    // IsEntryUsableOn takes the stored model colour as it is, while AutoSelect further down
    // expects the API colour, hence the separate ApiColor call.
    const int modelColor = d.wColorMode;
    if (!IsEntryUsableOn(e, e.GetCurrentMediaId(), e.GetMediaModeId(), modelColor, s)) {
        // The media the new source offers; the current one when it is among them, else the first.
        std::vector<std::uint32_t> offered;
        if (s >= 0 && s < 16)
            for (std::uint16_t i = 0; i < e.MediaListCount(); ++i) {
                std::uint32_t media = 0;
                if (e.TestMediaAvailability(i, 1u << (2 * s)) && e.GetMediaNumber(i, &media)) offered.push_back(media);
            }
        result = kInvalid;
        if (!offered.empty()) {
            const std::uint32_t current = e.GetCurrentMediaId();
            const std::uint32_t media =
                std::find(offered.begin(), offered.end(), current) != offered.end() ? current : offered.front();
            const int color = ApiColor(d);
            result = AutoSelect(e, 1, media, color);
            // The retry adds something new only for colour 2, which then tries colour 1. For other
            // colours AutoSelect has already tried colour 2 itself.
            if (result != 0) result = AutoSelect(e, 1, media, color == 2 ? 1 : 2);
        }
    }
    if (e.TestModelCapsA(0x8000) && before != d.dmDefaultSource) e.ApplyDefaultTrimMode();
    if (SourceHas(e, 0x2000000)) d.dwStateFlags472 &= ~1u;
    if (SourceHas(e, 0x4000) || SourceHas(e, 0x80000)) {
        d.dwStateFlags472 &= ~(1u | 2u);
        d.dwStateFlags468 &= ~(64u | 32u | 256u);
    }
    if (MediaTypeFlags(e, e.GetCurrentMediaId()) & 0x200) d.dwBindingFlags &= ~4u;
    if (SourceHas(e, 0x2000)) e.SetPaperFlags(-2);
    if (!SourceHas(e, 0x100000)) e.SetDuplex(1);
    e.UpdateDuplexDependencies();
    e.UpdatePageLayoutAndScale();
    return result;
}

namespace {

// The margin record of the current paper (1/360 inch): left, top, right, bottom.
bool PaperMargins(CData& e, std::int32_t m[4]) {
    const DriverDevMode& d = *e.GetDevModeBlock();
    // The trim mode selects the margin table only when both source and model support it; otherwise
    // table 0 is used.
    const int trim = SourceHas(e, 0x400000) && e.TestModelCapsA(0x8000) ? d.wTrimMode : 0;
    const int p = e.GetPaperIndex();
    std::int32_t entry = -1;
    if (p < 0 || !e.GetMarginEntryNumber(trim, static_cast<std::uint16_t>(p), &entry) || entry < 0) return false;
    return e.GetMarginSet(static_cast<std::uint16_t>(entry), m, 16) != 0;
}

}  // namespace

// Results are in tenths of a millimetre. The inputs are in pixels at the current resolution or in
// 1/360 inch, and rx and ry hold whichever unit applies, so the conversion at the end serves both.
void GetPaperArea(CData& e, PaperArea& a) {
    const DriverDevMode& d = *e.GetDevModeBlock();
    std::int64_t rx = d.dwResolutionX, ry = d.dwResolutionY;
    std::int64_t w, h, l, t, r, b;
    if ((d.dwPaperFlags888 & (0x2 | 0x8)) && d.wLayout > 0) {
        std::int32_t size[2] = {}, margins[4] = {}, second[4] = {}, extra = 0;
        e.GetPaperSizeAndMargins(size, margins, second, &extra, 0);
        w = size[0];
        h = size[1];
        l = margins[0];
        t = margins[1];
        r = margins[2];
        b = margins[3];
        rx = ry = 360;
    } else {
        w = d.szArea808[0];
        h = d.szArea808[1];
        l = d.rcArea816[0];
        t = d.rcArea816[1];
        r = d.rcArea816[2];
        b = d.rcArea816[3];
        const bool roll = SourceHas(e, 0x400000) || SourceHas(e, 0x40000);
        std::int32_t m[4] = {};
        if (!e.TestModelCapsD(0x200) && roll && PaperMargins(e, m)) {
            // Margin records are in 1/360 inch and replace the pixel margins from the block: a
            // margin of 12 at 600 dpi becomes 20 pixels. If no record is found, the block's
            // margins stay in force.
            l = (m[0] * rx + 180) / 360;
            t = (m[1] * ry + 180) / 360;
            r = (m[2] * rx + 180) / 360;
            b = (m[3] * ry + 180) / 360;
            w = w - l - r;
            if (!(d.dwStateFlags468 & 256)) h = h - t - b;
        } else if (e.TestModelCapsD(0x200) && SourceHas(e, 0x40000) && PaperMargins(e, m)) {
            l = (m[0] * rx + 180) / 360;
            t = (m[1] * ry + 180) / 360;
            r = (m[2] * rx + 180) / 360;
            b = (m[3] * ry + 180) / 360;
            w = w - l - r;
            // A non-zero roll option drops all four margins, but only after the width has been
            // reduced by them; the length is then left as it was.
            if (d.wRollOption != 0) l = t = r = b = 0;
            else h = h - t - b;
        }
    }
    // Adding half the resolution makes the truncating division round to nearest: 4960 pixels at
    // 600 dpi give (300 + 1259840) / 600 = 2100. Printable sizes are rounded once from the full
    // difference, so they can differ by one from subtracting the rounded values.
    a.paperWidth = Tenths(rx / 2 + w * 254, rx);
    a.paperLength = Tenths(ry / 2 + h * 254, ry);
    a.left = Tenths(rx / 2 + l * 254, rx);
    a.top = Tenths(ry / 2 + t * 254, ry);
    a.printableWidth = Tenths(rx / 2 + w * 254 - l * 254 - r * 254, rx);
    a.printableLength = Tenths(ry / 2 + h * 254 - t * 254 - b * 254, ry);
}

// Fills v with left, top, width, length, the area point's two values, then the horizontal and
// vertical resolution. Positions and sizes are in pixels. In a layout it cannot describe, all
// eight become -1, so no stale value is left.
int GetRenderingArea(CData& e, std::int32_t v[8]) {
    const DriverDevMode& d = *e.GetDevModeBlock();
    if (d.wLayout != 1 || (d.dwPaperFlags888 & 1)) {
        std::fill(v, v + 8, -1);
        return kCannot;
    }
    const std::int64_t rx = d.dwResolutionX, ry = d.dwResolutionY;
    v[6] = static_cast<std::int32_t>(rx);
    v[7] = static_cast<std::int32_t>(ry);
    v[4] = d.ptArea800[0];
    v[5] = d.ptArea800[1];
    const std::int64_t cx = d.szArea848[0], cy = d.szArea848[1];
    // The paper in 1/360 inch.
    std::int64_t W = 0, L = 0;
    int p = e.GetPaperIndex();
    if (e.PaperCount() > 0) {
        // An index outside the list is clamped, so -1 uses the first paper.
        p = std::clamp(p, 0, e.PaperCount() - 1);
        std::int32_t code = 0;
        std::int32_t extent[2] = {};
        e.GetPaperId(static_cast<std::uint16_t>(p), &code);
        static_cast<modeldata::CCfgDat&>(e).GetPaperExtent(static_cast<std::uint16_t>(p), extent, sizeof extent);
        W = extent[0];
        L = extent[1];
        if (code == 256) {
            const bool tenths = d.wUserPaperUnit & 1;
            // The user size is in tenths of a millimetre when bit 0 of the unit is set, otherwise
            // in hundredths of an inch: 2100 tenths give 2976, and 850 hundredths give 3060.
            W = tenths ? (std::int64_t(d.dwUserPaperWidth) * 360 + 127) / 254 : (std::int64_t(d.dwUserPaperWidth) * 360 + 50) / 100;
            L = tenths ? (std::int64_t(d.dwUserPaperHeight) * 360 + 127) / 254 : (std::int64_t(d.dwUserPaperHeight) * 360 + 50) / 100;
        }
    }
    std::int64_t left, top, width, length;
    if (SourceHas(e, 0x400000) || SourceHas(e, 0x40000)) {
        std::int32_t m[4] = {};
        // The result is not checked: the margins start at zero, so a paper without a margin entry
        // is placed with none.
        PaperMargins(e, m);
        std::int64_t ml = m[0], mt = m[1], mr = m[2], mb = m[3];
        const bool longArea = SourceHas(e, 0x40000) && (d.dwStateFlags468 & 256);
        const std::int64_t o = longArea ? L : L + mt + mb;
        const std::int64_t B = (W * rx + 180) / 360;
        std::int64_t D = (L * ry + 180) / 360;
        // Half the space left over centres the paper with its margins in the area. This must come
        // before the margins are converted to pixels below, as the sums use 1/360 inch. At 600
        // dpi, width 2976 with margins of 12 gives 5000 pixels; in an area of 5100, E is 50 and
        // the paper starts at 50 + 20 = 70.
        const std::int64_t E = (cx - ((ml + mr + W) * rx + 180) / 360) / 2;
        const std::int64_t F = (cy - (o * ry + 180) / 360) / 2;
        ml = (ml * rx + 180) / 360;
        mr = (mr * rx + 180) / 360;
        mt = (mt * ry + 180) / 360;
        mb = (mb * ry + 180) / 360;
        // Here the side margins also serve as top and bottom margins, and the length is shortened
        // by both.
        if (longArea && (d.dwStateFlags472 & 2)) {
            mb = mr;
            mt = ml;
            D = D - mr - ml;
        }
        const bool plainTop = longArea && !(d.dwStateFlags472 & 2);
        // In the other orientation the axes change places: the offset along the length becomes
        // left, the one across the width becomes top, and width and length are exchanged. Quality
        // flag 8 swaps the margin pair that sets the left offset; the sizes do not change.
        if (d.dmOrientation == 1) {
            if (d.dwQualityFlags & 8) std::swap(ml, mr);
            top = plainTop ? F : F + mt;
            left = E + ml;
            width = B;
            length = D;
        } else {
            if (d.dwQualityFlags & 8) std::swap(mt, mb);
            left = plainTop ? F : F + mt;
            top = E + mr;
            width = D;
            length = B;
        }
    } else {
        left = 0;
        top = 0;
        // Other sources report the whole area less its four borders, starting at 0, 0. Orientation
        // 2 only exchanges the two sizes.
        width = cx - d.rcArea856[0] - d.rcArea856[2];
        length = cy - d.rcArea856[1] - d.rcArea856[3];
        if (d.dmOrientation == 2) std::swap(width, length);
    }
    v[0] = static_cast<std::int32_t>(left);
    v[1] = static_cast<std::int32_t>(top);
    v[2] = static_cast<std::int32_t>(width);
    v[3] = static_cast<std::int32_t>(length);
    return 0;
}

}  // namespace kv::driverui::qydd
