// The settings wrapper's page geometry: the physical page, the printable area and its origin,
// the resolutions, the paper and the feed size in pixels, from the current settings and, for a
// roll that can be trimmed, from the driver's information context.
#include <algorithm>
#include <cstdlib>
#include <new>

#include "driver/ui/api/CDataWrapperForYot.h"
#include "driver/ui/api/YotResult.h"

namespace kv::driverui {

namespace {

// (|v| x |m| + |d| / 2) / |d| with the sign of v x m x d; 6 for a zero divisor or a result
// outside 32 bits.
std::int32_t Scale(std::int64_t v, std::int64_t m, std::int64_t d) {
    if (d == 0) throw CYotException(YOTERROR_LIMIT);
    const bool negative = ((v < 0) != (m < 0)) != (d < 0);
    const std::int64_t r = (std::llabs(v) * std::llabs(m) + std::llabs(d) / 2) / std::llabs(d);
    if (r > INT32_MAX) throw CYotException(YOTERROR_LIMIT);
    return static_cast<std::int32_t>(negative ? -r : r);
}

// A pair stored width first, read height first for the orientation: portrait exchanges it.
void Oriented(std::int32_t out[2], std::int32_t storedFirst, std::int32_t storedSecond, bool landscape) {
    out[0] = landscape ? storedFirst : storedSecond;
    out[1] = landscape ? storedSecond : storedFirst;
}

}  // namespace

std::int32_t CDataWrapperForYot::GetPageGeometry(bool asMargins, PageGeometry& g) {
    g = PageGeometry{};
    try {
        if (!m_pData) return YOTERROR_NOTREADY;
        CData& e = *m_pData;
        DriverDevMode& d = *e.GetDevModeBlock();
        // 2. The source and its flags.
        std::int32_t flags = 0, alternative = -1;
        std::int32_t rc = GetSourceFlags(d.dmDefaultSource, flags, alternative);
        if (rc != 0) return rc;
        const bool roll = (flags & (4 | 8)) != 0;
        const bool landscape = d.dmOrientation == 2;
        // 3. The DEVMODE's pairs.
        Oriented(g.physical, d.szArea848[0], d.szArea848[1], landscape);
        Oriented(g.printable, static_cast<std::int32_t>(d.dwOption792), static_cast<std::int32_t>(d.dwOption796), landscape);
        Oriented(g.logical, d.ptArea800[0], d.ptArea800[1], landscape);
        Oriented(g.resolution, static_cast<std::int32_t>(d.dwResolutionX), static_cast<std::int32_t>(d.dwResolutionY), landscape);
        // 4. Origin and paper size.
        if (g.resolution[1] != 0) {
            std::int32_t origin[2] = {};
            e.GetPrintableOrigin(origin);
            g.origin[0] = origin[1];
            g.origin[1] = origin[0];
            if (!roll) {
                for (int i = 0; i < 2; ++i) g.origin[i] = Scale(g.origin[i], g.resolution[i], g.logical[i]);
                g.paper[0] = g.physical[0];
                g.paper[1] = g.physical[1];
            } else {
                // The selected paper (height, width) and its units per inch.
                std::int64_t h = 0, w = 0, perInch = 360;
                const int code = d.dmPaperSize;
                if (code == 256) {
                    h = d.dwUserPaperHeight;
                    w = d.dwUserPaperWidth;
                    perInch = d.wUserPaperUnit == 1 ? 254 : 100;
                } else if (code < 768) {
                    const int p = e.FindModelPaperByCode(code);
                    std::int32_t extent[2] = {};
                    if (p < 0 || !e.CCfgDat::GetPaperExtent(static_cast<std::uint16_t>(p), extent, sizeof extent))
                        return YOTERROR_INVALIDARG;
                    w = extent[0];
                    h = extent[1];
                } else {
                    std::uint32_t n = 0;
                    e.GetUserPaperCount(&n);
                    bool found = false;
                    for (std::uint16_t i = 0; i < n && !found; ++i) {
                        std::int32_t c = 0, unit = 0;
                        std::uint32_t extent[2] = {};
                        if (!e.GetUserPaperCode(i, &c) || c != code) continue;
                        if (!e.GetUserPaperExtentRaw(i, extent, sizeof extent) || !e.GetUserPaperUnit(i, &unit)) break;
                        w = extent[0];
                        h = extent[1];
                        perInch = (unit & 1) ? 254 : 100;
                        found = true;
                    }
                    if (!found) return YOTERROR_INVALIDARG;
                }
                std::int32_t paper[2] = {Scale(h, g.resolution[0], perInch), Scale(w, g.resolution[1], perInch)};
                g.paper[0] = landscape ? paper[1] : paper[0];
                g.paper[1] = landscape ? paper[0] : paper[1];
                // A trimmed roll: the poster layouts enlarge the paper.
                if (e.IsRollTrimAvailable()) {
                    switch (d.wLayout) {
                    case -1: case -2: case -3: {
                        const int k = 1 - d.wLayout;
                        g.paper[0] = Scale(g.paper[0], k, 1);
                        g.paper[1] = Scale(g.paper[1], k, 1);
                        break;
                    }
                    case -4: {
                        const std::int64_t l = std::max(g.paper[0], g.paper[1]), s = std::min(g.paper[0], g.paper[1]);
                        if (l == 0 || s == 0) return YOTERROR_LIMIT;
                        const bool wide = l * l < 2 * s * s;
                        for (std::int32_t& v : g.paper) v = wide ? Scale(v, 2 * s, l) : Scale(v, l, s);
                        break;
                    }
                    default: break;
                    }
                }
            }
        }
        // 5. The driver's own device values for a trimmed roll.
        if (e.IsRollTrimAvailable() && !asMargins) {
            std::int32_t caps[6] = {-1, -1, -1, -1, -1, -1};
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(&d);
            std::size_t chars = 0;
            while (chars < kDriverNameChars && d.szDriverName[chars]) ++chars;
            const Text driver(d.szDriverName, chars);
            if (!m_host.ReadDeviceCaps(driver, e.GetPrinterName(), bytes, caps))
                for (std::int32_t& c : caps) c = -1;
            g.physical[0] = caps[0];
            g.physical[1] = caps[1];
            g.printable[0] = caps[2];
            g.printable[1] = caps[3];
            g.logical[0] = caps[4];
            g.logical[1] = caps[5];
        }
        // 6. The feed size of a source with flag 0x400, for a paper and media that use it.
        if (flags & 0x400) {
            std::int32_t paperFlags = 0;
            GetPaperFlags(d.dmPaperSize, paperFlags);
            const bool mediaUses = e.TestMediaFlags08(e.GetCurrentMediaTypeIndex(), 0x100) != 0;
            std::int32_t size[2] = {};
            if ((paperFlags & 0x100) && mediaUses &&
                e.GetSourceQword38(static_cast<std::uint16_t>(d.wSourceIndex), size, sizeof size)) {
                const std::int32_t feed[2] = {Scale(size[1], g.logical[0], 360), Scale(size[0], g.logical[1], 360)};
                g.feed[0] = landscape ? feed[1] : feed[0];
                g.feed[1] = landscape ? feed[0] : feed[1];
            }
        }
        // 7. The feed adjustment while the roll options cut at the end (item 13 values 3 and 5).
        std::int32_t cut = -1, extra = 0;
        if ((rc = GetItemValue(13, cut, extra, false, false)) != 0) return rc;
        if (cut == 3 || cut == 5) e.GetFeedAdjustment(g.feedAdjust);
        // 8. The margins on the far sides.
        if (asMargins)
            for (int i = 0; i < 2; ++i) g.origin[i] = g.paper[i] - g.printable[i] - g.origin[i];
        return YOTERROR_NOERROR;
    } catch (const CYotException& ex) {
        g = PageGeometry{};
        return ex.Code();
    } catch (const std::bad_alloc&) {
        g = PageGeometry{};
        return YOTERROR_OUTOFMEMORY;
    } catch (...) {
        g = PageGeometry{};
        return YOTERROR_UNEXPECTED;
    }
}

}  // namespace kv::driverui

namespace kv::driverui {

std::int32_t CDataWrapperForYot::GetClampedUserPaperSize(bool deflt, std::int32_t size[2]) {
    if (deflt) return YOTERROR_NOTSUPPORTED;
    if (!m_pData) return YOTERROR_NOTREADY;
    PageGeometry g;
    std::int32_t rc = GetPageGeometry(false, g);
    if (rc != 0) return rc;
    // The page extent (height first, as the page is oriented) in 0.1 mm, rounded to nearest.
    std::int64_t tenths[2];
    for (int i = 0; i < 2; ++i) {
        if (g.resolution[i] <= 0) return YOTERROR_LIMIT;
        tenths[i] = (std::int64_t(g.physical[i]) * 254 + g.resolution[i] / 2) / g.resolution[i];
        if (tenths[i] > 0x7FFFFFFF || tenths[i] < 0) return YOTERROR_LIMIT;
    }
    if (m_pData->GetDevModeBlock()->dmOrientation == 2) std::swap(tenths[0], tenths[1]);
    // Within the source's user sizes (limits: width, length).
    std::int32_t lo[2] = {}, hi[2] = {};
    if ((rc = GetUserPaperLimits(lo, hi)) != 0) return rc;
    const std::int64_t length = std::min<std::int64_t>(std::max<std::int64_t>(tenths[0], lo[1]), hi[1]);
    const std::int64_t width = std::min<std::int64_t>(std::max<std::int64_t>(tenths[1], lo[0]), hi[0]);
    size[0] = static_cast<std::int32_t>(length);
    size[1] = static_cast<std::int32_t>(width);
    return YOTERROR_NOERROR;
}

}  // namespace kv::driverui
