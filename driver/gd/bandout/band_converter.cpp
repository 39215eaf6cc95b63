/*
 * Turns bands of page pixels into halftoned dot lines and passes them to a raster sink. The
 * constructor fixes the pixel layouts, builds the engine's descriptors and starts the engine;
 * BeginPage, ConvertBand for the bands in page order, FinishPage and EndHalftonePage then run a
 * page. ConvertBand mirrors and clips a band, fills the gap since the previous one, and goes
 * through ConvertRows to HalftoneBand and Send or Skip. Two counters tie the steps together:
 * currentLine_ counts lines given to the sink, nextTop_ is where the next band should begin. The
 * plain converter prints a band's rows as lines, the staged one prints its columns.
 */
#include "driver/gd/bandout/band_converter.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "driver/gd/bandout/adjust_services.h"
#include "driver/gd/bandout/band_errors.h"

namespace kv::bandout {

namespace {

// Bytes of one pixel, and bytes per pixel that go with it for the second source (0 for none).
struct Layout {
    int bpp, side;
};

// Layout of the converter's own line buffers. It differs from SourceLayout only in the side size
// of the 4, 5 and 6 byte types, which is 0 here, so side_ is allocated for types 1 and 2 alone.
bool BufferLayout(int printType, Layout* out)
{
    switch (printType) {
    case 0: *out = {1, 0}; return true;
    case 1: case 2: *out = {3, 1}; return true;
    case 3: case 4: case 7: *out = {4, 0}; return true;
    case 6: *out = {6, 0}; return true;
    case 12: *out = {5, 0}; return true;
    default: return false;
    }
}

// Layout of the incoming band. ConvertBand reads the side size as a case: 1 asks for a separate
// second buffer, 4 goes on without one, and other sizes are refused when a second source is
// needed.
bool SourceLayout(int printType, Layout* out)
{
    switch (printType) {
    case 0: *out = {1, 0}; return true;
    case 1: case 2: *out = {3, 1}; return true;
    case 3: case 4: case 7: *out = {4, 4}; return true;
    case 6: *out = {6, 6}; return true;
    case 12: *out = {5, 5}; return true;
    default: return false;
    }
}

// Size of the pixel that one gray byte is widened to. 0 means the layout has no such form, and the
// constructor then throws instead of allocating.
int ExpansionBytes(int layout)
{
    switch (layout) {
    case 1: case 2: return 3;
    case 3: case 7: case 4: return 4;
    case 6: return 6;
    case 12: return 5;
    default: return 0;
    }
}

// The blank pixel of a layout (bytes, count); false for a layout without one.
bool BlankPixel(int layout, std::uint8_t pixel[6], int* bytes, std::uint8_t* side)
{
    *side = 0;
    // In layouts 3 and 7 one byte is 0 while the other three are 0xFF: the first byte in 3, the
    // last in 7. Layout 4 falls to the default, so FillBlank fails for it. Callers must pass room
    // for six bytes whatever the layout.
    switch (layout) {
    case 0: pixel[0] = 0xFF; *bytes = 1; return true;
    case 1: case 2: pixel[0] = pixel[1] = pixel[2] = 0xFF; *bytes = 3; return true;
    case 3: pixel[0] = 0; pixel[1] = pixel[2] = pixel[3] = 0xFF; *bytes = 4; return true;
    case 6: std::memset(pixel, 0, 6); *bytes = 6; return true;
    case 7: pixel[0] = pixel[1] = pixel[2] = 0xFF; pixel[3] = 0; *bytes = 4; return true;
    case 12: std::memset(pixel, 0, 5); *bytes = 5; return true;
    default: return false;
    }
}

// Methods outside the listed ones become 0, so a page kind can be passed straight in: 5 stays 5, 3
// becomes 0.
int NormalizeMethod(int m) { return (m == 2 || m == 4 || m == 5 || m == 6 || m == 7) ? m : 0; }

// Turns a failed allocation into the int error code that the constructors throw for their other
// failures too. HalftoneBand also allocates through this on its first copied line, so the same
// throw can leave a per-band call.
std::vector<std::uint8_t> Zeroed(std::size_t n)
{
    try {
        return std::vector<std::uint8_t>(n, 0);
    } catch (const std::bad_alloc&) {
        throw static_cast<int>(kBandNoMemory);
    }
}

}  // namespace

// Zero and negative results pass through unchanged; only positive engine results are translated.
// 512 gives kBandHalftone512, while 300, having no code of its own, gives kBandHalftoneOther.
int MapHalftoneError(int result)
{
    if (result <= 0) return result;
    if (result == 256) return kBandHalftone256;
    if (result == 512) return kBandHalftone512;
    if (result == 768) return kBandHalftone768;
    return kBandHalftoneOther;
}

// ---- Page parameters -----------------------------------------------------------------------------

bool CBandBase::SamePage(const BandPageParam& p) const
{
    // A running converter can serve another page only if these settings match the ones it was
    // built with. The area size is left out because CanReuse has already copied it from the new
    // page.
    const BandPageParam& s = param_;
    if (s.printType != p.printType || s.colourMode != p.colourMode || s.mode10000 != p.mode10000 ||
        s.firstFlagBit0 != p.firstFlagBit0 || s.firstFlagBit1 != p.firstFlagBit1 ||
        s.secondFlagBit7 != p.secondFlagBit7 || s.secondFlagBit8 != p.secondFlagBit8 || s.mode11014 != p.mode11014 ||
        s.prtValue216 != p.prtValue216 || s.colourModeCopy != p.colourModeCopy ||
        s.secondFlag17or20 != p.secondFlag17or20 || s.secondFlagBit18 != p.secondFlagBit18 ||
        s.printTypeCopy != p.printTypeCopy || s.mode12001 != p.mode12001 || s.mode12002 != p.mode12002 ||
        s.mediaScaleOn != p.mediaScaleOn || s.mediaScaled != p.mediaScaled || s.marginMask != p.marginMask ||
        s.firstFlag4Off != p.firstFlag4Off || s.firstFlag56Kind != p.firstFlag56Kind ||
        s.padToPageLength != p.padToPageLength)
        return false;
    for (int i = 0; i < 4; ++i)
        if (s.marginDots[i] != p.marginDots[i]) return false;
    // A stored block with a version outside 1 to 100, or a new page without a block, counts as a
    // different page, so nothing is compared through a null pointer.
    if (page_.version < 1 || page_.version > 100 || !p.pageBlock) return false;
    const HTSTRUCT& a = page_;
    const HTSTRUCT& b = *p.pageBlock;
    // Compares raw bytes from pageKind through the four bytes of reserved44, so the order of the
    // fields in HTSTRUCT decides what is covered. A field placed outside that range needs a
    // comparison of its own.
    if (std::memcmp(&a.pageKind, &b.pageKind, offsetof(HTSTRUCT, reserved44) + 4 - offsetof(HTSTRUCT, pageKind)) != 0)
        return false;
    // The optional block must be present on both sides or absent on both. It is reached through a
    // pointer, so its values are compared separately, by content.
    if (!a.mode2Adjust != !b.mode2Adjust) return false;
    if (a.mode2Adjust) {
        if (a.mode2Adjust->version > 1) return false;
        if (std::memcmp(a.mode2Adjust->values, b.mode2Adjust->values, sizeof a.mode2Adjust->values) != 0) return false;
    }
    return true;
}

// ---- Creation ------------------------------------------------------------------------------------

CBandConverter::CBandConverter(const BandPageParam& param, BandPlatform& platform)
    : platform_(platform), geometry_(*param.geometry), halftone_(*param.halftoneModuleRef), sink_(*param.rasterJobRef)
{
    // page_ is a copy of the block, but pointers inside it, such as mode2Adjust, still lead to the
    // caller's data.
    param_ = param;
    page_ = *param.pageBlock;
    Layout buffer{}, source{};
    // Both tables must know the print type; otherwise construction ends here with an int error
    // code, before anything is allocated.
    if (!BufferLayout(param.printType, &buffer) || !SourceLayout(param.printType, &source))
        throw static_cast<int>(kBandNoLayoutRule);
    bytesPerPixel_ = buffer.bpp;
    sideBytes_ = buffer.side;
    sourceBpp_ = source.bpp;
    source2Bpp_ = source.side;
    // Without a colour mode the layout is 0 whatever the print type, while the pixel sizes above
    // still follow the print type. Print type 3 with colour mode 0 thus has 4-byte source pixels
    // and layout 0.
    layout_ = param.colourMode != 0 ? param.printType : 0;
    areaWidth_ = param.areaWidth;
    areaHeight_ = param.areaHeight;
    pageKind_ = page_.pageKind;
    mirror_ = param.secondFlagBit7;
    bottomUp_ = param.secondFlagBit8;
    padToPageLength_ = param.padToPageLength;
    width_ = geometry_.width;
    pixelGroup_ = geometry_.pixelGroup;
    multiplier_ = geometry_.verticalMultiplier;
    splitPlanes_ = param.mode12001 == 2 && (param.mode12002 & 2);
    firstFlag56Kind_ = splitPlanes_ ? param.firstFlag56Kind : 0;
    // Each engine call fills up to two dot lines, so one plane takes two lines' worth of bytes.
    // With no colour mode the stride is 0.
    planeStride_ = param.colourMode == 0 ? 0 : 2 * geometry_.bytesPerLine;
    if (page_.reserved44 != 0) throw static_cast<int>(kBandNoLayoutRule);
    // One pixel more than the width: HalftoneBand puts a blank pixel right behind a line's last
    // pixel, and a line of full width would otherwise overrun its buffer.
    const std::size_t w1 = static_cast<std::size_t>(width_) + 1;
    // With this flag HalftoneBand reads one byte per pixel and widens it into expand_. A non-empty
    // expand_[0] is what switches that step on.
    if (param.secondFlagBit18) {
        const int e = ExpansionBytes(layout_);
        if (e == 0) throw static_cast<int>(kBandNoLayoutRule);
        for (auto& b : expand_) b = Zeroed(w1 * static_cast<std::size_t>(e));
        // Only these two layouts have a byte for the side value: byte 0 in layout 3, byte 3 in
        // layout 7. Without these buffers the widening writes 0 there.
        if (splitPlanes_ && firstFlag56Kind_ == 1 && (layout_ == 3 || layout_ == 7))
            for (auto& b : expandSide_) b = Zeroed(w1);
    }
    // Padding prints real blank lines instead of skipping them, so a ready blank source line is
    // kept. Types other than these five are refused, even those for which BlankPixel has an
    // answer.
    if (padToPageLength_) {
        std::uint8_t pixel[6];
        int bytes = 0;
        std::uint8_t side = 0;
        const int pt = param.printType;
        if (!(pt == 0 || pt == 1 || pt == 2 || pt == 3 || pt == 7) || !BlankPixel(pt, pixel, &bytes, &side))
            throw static_cast<int>(kBandNoLayoutRule);
        white_ = Zeroed(w1 * static_cast<std::size_t>(sourceBpp_));
        // Stops before a pixel that would not fit whole. With 4-byte pixels and a width of 100 the
        // line has 404 bytes and takes 101 pixels.
        for (std::size_t i = 0; i + static_cast<std::size_t>(bytes) <= white_.size(); i += static_cast<std::size_t>(bytes))
            std::memcpy(&white_[i], pixel, static_cast<std::size_t>(bytes));
    }
    const bool gray = param.secondFlagBit18 != 0;
    // The enhancement reads 4-byte pixels; lines of other pixels are not enhanced.
    const int enhance = sourceBpp_ == 4 ? param.secondFlag17or20 : 0;
    filter_ = MakePixelFilter(param.printType, param.colourMode, gray, enhance, pixelGroup_);
    // Must come before the rest of the constructor: it sets secondSource_, which the next test
    // reads, and fills init_, which InitHalftone hands to the engine.
    BuildPlanes();
    if (secondSource_ && source2Bpp_ == 1 && padToPageLength_) {
        white2_ = Zeroed(w1);
        std::memset(white2_.data(), 0, white2_.size());
    }
    // A constructor that throws gets no destructor call, so InitHalftone has to leave engine_ null
    // when it fails.
    const int rc = InitHalftone();
    if (rc != 0) throw rc;
}

CBandConverter::~CBandConverter()
{
    // engine_ is null unless a start succeeded, and only a started engine is ended.
    if (engine_) halftone_.Entries().end(engine_);
}

// Fills one or two plane descriptors, the ink record and init_, which points at them. Page kinds
// 10 and 11 ask for two methods at once; kind 11 gives method 5 on the first plane and 2 on the
// second. Any other kind gets a second plane, with the same method, only when the planes are split
// and firstFlag56Kind_ is 1.
void CBandConverter::BuildPlanes()
{
    const BandPageParam& p = param_;
    int method0 = pageKind_, method1 = 0;
    bool two = false;
    if (pageKind_ == 10 || pageKind_ == 11) {
        method0 = pageKind_ == 11 ? 5 : 0;
        method1 = 2;
        two = true;
        // The value -1 keeps BuildOptions from adding tag 1024. The split cases below pass a real
        // value per plane, either 0 and 1 or the same flag twice.
        if (!splitPlanes_) optionValues_[0] = optionValues_[1] = -1;
        else if (firstFlag56Kind_ == 1) optionValues_[0] = 0, optionValues_[1] = 1;
        else optionValues_[0] = optionValues_[1] = p.firstFlag4Off;
        secondSource_ = 1;
    } else if (splitPlanes_ && firstFlag56Kind_ == 1) {
        method0 = method1 = pageKind_;
        two = true;
        optionValues_[0] = 0;
        optionValues_[1] = 1;
        secondSource_ = 1;
    } else {
        optionValues_[0] = p.firstFlag4Off;
        secondSource_ = 0;
    }
    ZamhPlaneDescriptor& d = planes_[0];
    std::memset(&d, 0, sizeof d);
    for (int i = 0; i < 6; ++i) d.adjust[i] = page_.adjust[i];
    // -1 stands for a setting that was not given and goes to the engine as 0.
    d.subtype = static_cast<std::uint32_t>(p.mode11014 == -1 ? 0 : p.mode11014);
    d.media = static_cast<std::uint32_t>(p.mode10000);
    d.conversion_mode = static_cast<std::uint32_t>(page_.reserved44);
    if (page_.mode2Adjust && page_.mode2Adjust->version > 0) {
        // Copied into a member because the descriptor keeps only an address, which must stay valid
        // as long as init_ is used.
        for (int i = 0; i < 9; ++i) extraValues_[i] = page_.mode2Adjust->values[i];
        d.gray_block = reinterpret_cast<const std::uint32_t*>(extraValues_);
    }
    // Copied before the method and options are filled in, so the two planes share everything set
    // so far and differ only in what follows.
    planes_[1] = d;

    std::memset(&ink_, 0, sizeof ink_);
    ink_.input_kind = static_cast<std::uint32_t>(page_.colourSelect);
    ink_.unread0 = static_cast<std::uint32_t>(p.mode11030 == -1 ? 0 : p.mode11030);
    ink_.method = static_cast<std::uint32_t>(layout_);
    ink_.ink_set = static_cast<std::uint32_t>(p.colourModeCopy == -1 ? p.colourMode : p.colourModeCopy);
    ink_.horizontal = static_cast<std::uint32_t>(geometry_.printX);
    ink_.vertical = static_cast<std::uint32_t>(geometry_.printY);
    ink_.bit_form = static_cast<std::uint32_t>(p.prtValue216 == -1 ? geometry_.bitsPerDot : p.prtValue216);
    ink_.scale_code = geometry_.scaleCode;
    // Rounded up to a multiple of 8 dots: 4961 dots become 4968.
    ink_.width = static_cast<std::uint32_t>((geometry_.dotsPerLine + 7) / 8 * 8);
    // Gives 1 only when bit 0 of mode12002 is set and the geometry's scale code is -1. Under
    // mode12001 2 an explicit mode11029 takes its place.
    const auto edgeRule = [&] { return (p.mode12002 & 1) && geometry_.scaleCode == -1 ? 1u : 0u; };
    std::uint32_t* f = ink_.further;   // bytes 44..84 of the record
    // For values of mode12001 other than 1 and 2, edge_pass and the further words keep the zeros
    // of the memset.
    if (p.mode12001 == 1) {
        ink_.edge_pass = edgeRule();
        f[0] = 0x300C8;
    } else if (p.mode12001 == 2) {
        ink_.edge_pass = p.mode11029 == -1 ? edgeRule() : static_cast<std::uint32_t>(p.mode11029);
        f[0] = 0x50000;
        // Height in output lines, hence the multiplier. The margins below go over in the order 1,
        // 3, 0, 2, not in index order.
        f[3] = static_cast<std::uint32_t>(p.areaHeight * geometry_.verticalMultiplier);
        f[4] = 16;
        f[5] = static_cast<std::uint32_t>(p.marginDots[1]);
        f[6] = static_cast<std::uint32_t>(p.marginDots[3]);
        f[7] = static_cast<std::uint32_t>(p.marginDots[0]);
        f[8] = static_cast<std::uint32_t>(p.marginDots[2]);
        f[9] = static_cast<std::uint32_t>(p.marginMask);
    }

    planes_[0].document_type = static_cast<std::uint32_t>(NormalizeMethod(method0));
    // Must follow the choice of secondSource_, which decides whether tag 1024 may be added.
    BuildOptions(optionValues_[0]);
    planes_[0].options = optionsUsed_ ? reinterpret_cast<const ZamhOptionList*>(&options_) : nullptr;
    if (two) {
        planes_[1].document_type = static_cast<std::uint32_t>(NormalizeMethod(method1));
        // There is one options_ list, so this call rebuilds it and both planes end up pointing at
        // the same entries. The separate values of the two planes still reach the engine through
        // plane_value and plane2_value.
        BuildOptions(optionValues_[1]);
        planes_[1].options = optionsUsed_ ? reinterpret_cast<const ZamhOptionList*>(&options_) : nullptr;
        planes_[0].options = planes_[1].options;
    }
    // init_ holds addresses of this object's own members and is used again by the retries and by
    // QueryColorOrder, so the converter must stay at one address for its whole life.
    init_.mode = two ? 1 : 0;
    init_.plane = &planes_[0];
    init_.plane_value = static_cast<std::uint32_t>(optionValues_[0]);
    init_.plane2 = two ? &planes_[1] : nullptr;
    init_.plane2_value = static_cast<std::uint32_t>(two ? optionValues_[1] : 0);
    init_.ink = &ink_;
    init_.tone_callback = p.calibrationBandEntry;
    init_.tone_user = p.calibrationHandle;
    init_.tables = p.resourceModule;
}

// Builds the tagged list of optional settings. Entries hold addresses, not values, so whatever is
// added must be a member or data that outlives the list; a local variable here would leave a
// dangling pointer. At most eight entries are added, so with the end mark the array needs nine
// slots.
void CBandConverter::BuildOptions(int value)
{
    const BandPageParam& p = param_;
    int n = 0;
    const auto add = [&](std::int32_t tag, const void* v) {
        options_.entries[n].tag = tag;
        options_.entries[n].value = v;
        ++n;
    };
    if (page_.gamma != 0) {
        // The engine gets the address of these eight bytes, so they are kept in a member.
        std::memcpy(gammaBytes_, &page_.gamma, 8);
        add(1, gammaBytes_);
    }
    bool added544 = false;
    if (page_.toneCurveKey && !curvesAsked_) {
        curvesAsked_ = true;
        if (GetToneCurve(platform_, page_.toneCurveKey, 1, &toneCurve_)) add(256, toneCurve_.data());
        // A calibration curve found here goes in as tag 544 with an empty 512 behind it. The
        // page's own colour weight is then left out of this list, and with it tag 513, which is
        // added only next to that weight.
        if (GetToneCurve(platform_, page_.toneCurveKey, 2, &calibrationCurve_)) {
            add(544, calibrationCurve_.data());
            add(512, nullptr);
            added544 = true;
        }
    }
    bool added512 = false;
    if (page_.colourWeight && !added544) {
        add(512, page_.colourWeight);
        added512 = true;
    }
    if (added512 && page_.inkWeight) add(513, page_.inkWeight);
    if (page_.colourData) add(514, page_.colourData);
    if (page_.curveFile && !curveFileLoaded_) {
        // An unreadable or empty curve file is left out of the list without an error.
        if (platform_.ReadFile(page_.curveFile, &curveFile_) && !curveFile_.empty()) {
            curveFileLoaded_ = true;
            add(560, curveFile_.data());
        }
    }
    // The scaled-media value travels as an option only when the engine module has no setCmykDuty
    // entry.
    if (!halftone_.Entries().setCmykDuty && p.mediaScaleOn == 1) add(768, &param_.mediaScaled);
    if (secondSource_ && value != -1) {
        secondValue_ = value;
        add(1024, &secondValue_);
    }
    // Tag 0 ends the list; count does not include this end mark.
    options_.entries[n].tag = 0;
    options_.entries[n].value = nullptr;
    options_.count = n;
    // Looks at what the page asked for, not at what was added. If a tone curve key is named but no
    // curve is found, the list can hold just the end mark and is still passed on.
    const bool anyGiven = page_.gamma != 0 || page_.colourWeight || page_.toneCurveKey || page_.inkWeight ||
                          page_.colourData || page_.curveFile || p.mediaScaleOn == 1 || secondSource_;
    optionsUsed_ = anyGiven;
}

// Starts the engine with the page's own methods, then with a fixed row of substitutes, giving both
// planes the same one each time. The method that works stays in planes_, so later uses of init_
// see it too. If all fail, the result of the last try is returned as a band error.
int CBandConverter::InitHalftone()
{
    const HalftoneEntries& e = halftone_.Entries();
    int r = e.init(&engine_, 1, &init_);
    if (r == 0) return 0;
    platform_.Log("band output: the halftone engine did not start (" + std::to_string(r) + "), ink set " +
                  std::to_string(ink_.ink_set) + ", method " + std::to_string(planes_[0].document_type) + ", media " +
                  std::to_string(planes_[0].media) + ", " + std::to_string(ink_.horizontal) + " x " +
                  std::to_string(ink_.vertical) + "; retrying with other methods");
    const bool two = init_.plane2 != nullptr;
    const int before0 = static_cast<int>(planes_[0].document_type);
    const int before1 = two ? static_cast<int>(planes_[1].document_type) : -1;
    HalftoneSettings driver{{static_cast<std::int32_t>(ink_.method), before0, before1,
                             static_cast<std::int32_t>(planes_[0].media), static_cast<std::int32_t>(ink_.horizontal),
                             static_cast<std::int32_t>(ink_.vertical)}};
    const std::string resource = param_.resourceNameRef ? *param_.resourceNameRef : std::string();
    for (int m : {5, 0, 6, 2, 4}) {
        // With two planes at 5 and 5, method 5 has just failed and is skipped; with 0 and 2, all
        // five are tried.
        if (before0 == m && before1 == m) continue;   // a single descriptor's second method is -1
        planes_[0].document_type = static_cast<std::uint32_t>(m);
        if (two) planes_[1].document_type = static_cast<std::uint32_t>(m);
        ++retries_;
        // Drops whatever the failed try left, so that no stale handle reaches the destructor.
        engine_ = nullptr;
        r = e.init(&engine_, 1, &init_);
        // The event shows the requested settings beside the tried ones, which differ only in the
        // two methods. Id 11 reports a retry that worked, 12 one that failed, and 13 that none
        // worked.
        HalftoneSettings retry = driver;
        retry.values[1] = m;
        retry.values[2] = two ? m : -1;
        if (r == 0) {
            ReportHalftoneEvent(platform_, resource, 11, 2, &driver, &retry);
            return 0;
        }
        ReportHalftoneEvent(platform_, resource, 12, 2, &driver, &retry);
    }
    ReportHalftoneEvent(platform_, resource, 13, 0, nullptr, nullptr);
    engine_ = nullptr;
    return MapHalftoneError(r);
}

// ---- Per band ------------------------------------------------------------------------------------

int CBandConverter::CanReuse(const BandPageParam& p)
{
    // The page position and area size are taken over even when the answer is 0, so a call changes
    // this converter whatever it returns.
    nextTop_ = 0;
    areaWidth_ = param_.areaWidth = p.areaWidth;
    areaHeight_ = param_.areaHeight = p.areaHeight;
    return SamePage(p) ? 1 : 0;
}

// Tests whether a line would print nothing, by the rules of its layout. A null line is not blank.
// Layouts 3 and 7 ignore their odd byte (0 and 3 respectively), so a pixel counts as blank
// whatever that byte holds.
bool CBandConverter::IsBlank(const std::uint8_t* line, int pixels) const
{
    if (!line) return false;
    const std::size_t n = static_cast<std::size_t>(pixels);
    switch (layout_) {
    case 3:
        for (std::size_t i = 0; i < n; ++i)
            if (line[4 * i + 1] != 0xFF || line[4 * i + 2] != 0xFF || line[4 * i + 3] != 0xFF) return false;
        return true;
    case 4:
        for (std::size_t i = 0; i < 4 * n; ++i)
            if (line[i] != 0) return false;
        return true;
    case 7:
        for (std::size_t i = 0; i < n; ++i)
            if (line[4 * i] != 0xFF || line[4 * i + 1] != 0xFF || line[4 * i + 2] != 0xFF) return false;
        return true;
    default: {
        // Only the line's own bytes: a line of one byte per pixel holds n bytes.
        const std::size_t bytes = n * static_cast<std::size_t>(std::min(3, std::max(1, sourceBpp_)));
        for (std::size_t i = 0; i < bytes; ++i)
            if (line[i] != 0xFF) return false;
        return true;
    }
    }
}

int CBandConverter::FillBlank(std::uint8_t* buffer, std::uint8_t* side, int pixels) const
{
    std::uint8_t pixel[6];
    int bytes = 0;
    std::uint8_t sideValue = 0;
    // The layout is checked before the count, so a layout without a blank pixel is an error even
    // when there is nothing to fill.
    if (!BlankPixel(layout_, pixel, &bytes, &sideValue)) return kBandNoLayoutRule;
    if (pixels <= 0) return 0;
    // One blank pixel, then the filled part copied onto the rest, doubling each time.
    const std::size_t total = static_cast<std::size_t>(pixels) * static_cast<std::size_t>(bytes);
    std::memcpy(buffer, pixel, static_cast<std::size_t>(bytes));
    // With 10 pixels of 3 bytes the filled part grows 3, 6, 12, 24 and then 30, the last copy
    // being cut to the 6 bytes left. Source and target do not overlap, as n is at most the filled
    // length.
    for (std::size_t filled = static_cast<std::size_t>(bytes); filled < total;) {
        const std::size_t n = std::min(filled, total - filled);
        std::memcpy(buffer + filled, buffer, n);
        filled += n;
    }
    if (side) std::memset(side, 0, static_cast<std::size_t>(pixels));
    return 0;
}

// Converts a pixel range to dots and points out_ at the byte holding the first dot in each of the
// two lines. With first dot 13 at 2 bits, the bit position is 26: byte 3, and dot 1 within it. The
// product is taken in 64 bits so that a large position cannot overflow.
int CBandConverter::DotSetup(int x0, int w)
{
    firstDot_ = static_cast<std::int32_t>(geometry_.Scale(static_cast<std::uint32_t>(x0)));
    dotCount_ = static_cast<std::int32_t>(geometry_.ScaleWidth(static_cast<std::uint32_t>(w)));
    const int bits = geometry_.bitsPerDot;
    const std::int64_t p = static_cast<std::int64_t>(firstDot_) * bits;
    dotOffset_ = static_cast<std::int32_t>((p % 8) / bits);
    out_[0] = geometry_.Line(0) + p / 8;
    out_[1] = geometry_.Line(1) + p / 8;
    return 0;
}

// Hands over the first n dot lines. The position moves on only when the sink took them, whereas
// Skip moves it even on an error.
int CBandConverter::Send(int n)
{
    const std::uint8_t* lines[2] = {geometry_.Line(0), geometry_.Line(1)};
    const int rc = sink_.SendLines(n, currentLine_, lines, planeStride_);
    if (rc != 0) return rc;
    currentLine_ += n;
    return 0;
}

int CBandConverter::Skip(int n)
{
    const int rc = sink_.SkipLines(n, currentLine_);
    currentLine_ += n;
    return rc;
}

// Halftones one or two prepared lines into the geometry's dot lines; the caller sends them
// afterwards. Input may pass through two stages first, a copy into private buffers and the
// widening of gray bytes, each replacing the pointers in in[].
int CBandConverter::HalftoneBand(int lines, const std::uint8_t* l0, const std::uint8_t* l1, const std::uint8_t* s0,
                                 const std::uint8_t* s1, int pixels)
{
    // Blank input needs no engine call, only cleared dots, which the caller still sends. When both
    // lines are the same pointer the second scan is saved.
    if (IsBlank(l0, pixels) && (lines == 1 || !l1 || l1 == l0 || IsBlank(l1, pixels))) {
        geometry_.ClearDots();
        return 0;
    }
    // Pixel lines first, then their side lines. For a single line the second slots repeat the
    // first, so they are null only where the first is.
    const std::uint8_t* in[4] = {l0, l1 ? l1 : l0, s0, s1 ? s1 : s0};
    // The engine's dot range is rounded up to whole pixel groups and can reach past the line's
    // last pixel. The private copy makes sure blank pixels follow there instead of whatever lies
    // behind the caller's line.
    if (copyFlag_) {
        const std::size_t w1 = static_cast<std::size_t>(width_) + 1;
        const std::size_t n = static_cast<std::size_t>(std::max(0, std::min(pixels, width_)));
        const std::size_t copied = n * static_cast<std::size_t>(std::min(bytesPerPixel_, sourceBpp_));
        for (int i = 0; i < 2; ++i) {
            // Allocated at the first copied line and reused, so jobs that do not copy pay nothing.
            if (pass_[i].empty()) {
                pass_[i] = Zeroed(w1 * static_cast<std::size_t>(bytesPerPixel_));
                if (sideBytes_) side_[i] = Zeroed(w1 * static_cast<std::size_t>(sideBytes_));
            }
            // The line's own pixels, blank after them: only what the copy leaves is filled (the
            // copy covers whole pixels, as the buffer's pixels are the source's).
            const bool whole = in[i] && copied == n * static_cast<std::size_t>(bytesPerPixel_);
            // With width 100 and 96 whole pixels copied, only pixels 96 to 100 are blanked. If the
            // pixel sizes differ, the whole buffer is blanked first.
            const std::size_t from = whole ? n : 0;
            const int rc = FillBlank(pass_[i].data() + from * static_cast<std::size_t>(bytesPerPixel_), nullptr,
                                     width_ + 1 - static_cast<int>(from));
            if (rc != 0) return rc;
            if (!side_[i].empty()) std::memset(side_[i].data(), 0, std::min(side_[i].size(), w1));
        }
        for (int i = 0; i < 2; ++i) {
            if (!in[i]) continue;
            std::memcpy(pass_[i].data(), in[i], copied);
            in[i] = pass_[i].data();
            if (in[2 + i] && !side_[i].empty()) {
                std::memcpy(side_[i].data(), in[2 + i], n * static_cast<std::size_t>(sideBytes_));
                in[2 + i] = side_[i].data();
            }
        }
    }
    if (!expand_[0].empty()) {
        // Capped at the width, which leaves the spare pixel of the buffer for the blank one
        // written after the loop.
        const int m = std::min(width_, pixels);
        for (int i = 0; i < 2; ++i) {
            if (!in[i]) continue;
            const std::uint8_t* g = in[i];
            const std::uint8_t* sideLine = expandSide_[i].empty() ? nullptr : expandSide_[i].data();
            std::uint8_t* o = expand_[i].data();
            for (int x = 0; x < m; ++x) {
                const std::uint8_t v = g[x], s = sideLine ? sideLine[x] : 0;
                switch (layout_) {
                case 1: case 2: o[0] = o[1] = o[2] = v; o += 3; break;
                case 3: o[0] = s; o[1] = o[2] = o[3] = v; o += 4; break;
                case 4: o[0] = o[1] = o[2] = v; o[3] = 0; o += 4; break;
                case 7: o[0] = o[1] = o[2] = v; o[3] = s; o += 4; break;
                default: return kBandGrayLayout;
                }
            }
            // One blank pixel closes the widened line, overwriting what a longer earlier line may
            // have left there.
            switch (layout_) {
            case 1: case 2: o[0] = o[1] = o[2] = 0xFF; break;
            case 3: o[0] = 0; o[1] = o[2] = o[3] = 0xFF; break;
            case 4: o[0] = o[1] = o[2] = o[3] = 0; break;
            case 7: o[0] = o[1] = o[2] = 0xFF; o[3] = 0; break;
            default: return kBandGrayLayout;
            }
            in[i] = expand_[i].data();
        }
    }
    return MapHalftoneError(halftone_.Entries().halftone(engine_, in, out_, planeStride_, dotOffset_, dotCount_,
                                                         firstDot_, lines, currentLine_, 0, 0));
}

// Advances the page by n source lines, which become n times the multiplier in output lines.
// Without padding they are skipped: 10 lines at multiplier 2 are two skips of 10. With padding the
// blank line is run through the halftone and sent. Zero or a negative n does nothing.
int CBandConverter::BlankLines(int n)
{
    if (n <= 0) return 0;
    if (!padToPageLength_) {
        for (int k = 0; k < std::max(1, multiplier_); ++k) {
            const int rc = Skip(n);
            if (rc != 0) return rc;
        }
        return 0;
    }
    const int x0 = 0;
    // Replaces the current dot window with the full width. Convert sets its own window after
    // CatchUp, so a gap filled between bands does not disturb the band that follows.
    DotSetup(x0, width_);
    std::uint8_t* w = white_.data();
    filter_->Apply(w, static_cast<unsigned>(width_), nullptr);
    const std::uint8_t* w2 = white2_.empty() ? nullptr : white2_.data();
    int rc = 0;
    if (multiplier_ < 2) {
        // Lines go out in pairs with a single one at the end if n is odd: 5 lines are two pairs
        // and one.
        for (int i = 0; i < n / 2 && rc == 0; ++i) {
            rc = HalftoneBand(2, w, w, w2, w2, width_);
            if (rc == 0) rc = Send(2);
        }
        if (rc == 0 && (n & 1)) {
            rc = HalftoneBand(1, w, nullptr, w2, nullptr, width_);
            if (rc == 0) rc = Send(1);
        }
    } else {
        // Each source line is sent as pairs until the multiplier is reached, so multiplier 4 gives
        // two pairs per line.
        for (int i = 0; i < n && rc == 0; ++i)
            for (int k = 0; k < multiplier_ && rc == 0; k += 2) {
                rc = HalftoneBand(2, w, w, w2, w2, width_);
                if (rc == 0) rc = Send(2);
            }
    }
    return rc;
}

// The steps here depend on their order. The line count is set before Window, which may shorten it;
// mirroring comes before Window, which must clip the mirrored rectangle; and the gap before the
// band is filled before its own lines are converted.
int CBandConverter::ConvertBand(const BandRect* dataRect, BandData* d1, BandData* d2, const BandRect* bandRect,
                                const BandExtra* extra)
{
    if (!dataRect || !bandRect) return kBandBadBlock;
    BandRect r1 = *dataRect;
    const BandRect& r2 = *bandRect;
    lineCount_ = LineCount(r2);
    const int a = extra ? extra->margin : 0;
    bandMargin_ = a;
    if (!d1 || !d1->pixels) return kBandNoBandData;
    // Window may move the pixel pointer past a margin, and this copy keeps that from the caller.
    // The pixels themselves are shared, so Mirror does change the caller's buffer.
    BandData local1 = *d1;
    // A margin that takes the whole band leaves nothing to print (and would run the window's
    // unsigned arithmetic below zero).
    if (a > 0 && (2 * a >= r2.x1 - r2.x0 || (r2.y0 == 0 && a >= lineCount_))) return kBandNoBandData;
    if (mirror_) Mirror(&local1, r2, &r1);
    Window(r1, r2, a, &local1);
    if (secondSource_) {
        if (source2Bpp_ == 1) {
            if (!d2 || !d2->pixels) return kBandNoBandData;
        } else if (source2Bpp_ != 4) {
            return kBandNoBandData;
        }
    }
    // At this scale code the left edge must be even: 7 becomes 6.
    if (geometry_.scaleCode == -1) x0_ &= ~1u;
    const int rc = CatchUp(r2);
    if (rc != 0) return rc;
    // Filling a gap may have left dots in the line buffers, so they are cleared before the band's
    // own lines.
    geometry_.ClearDots();
    return Convert(r2, local1, secondSource_ && source2Bpp_ == 1 ? d2 : nullptr);
}

int CBandConverter::BeginPage()
{
    currentLine_ = 0;
    // The top trim is skipped and not padded, and is counted in output lines, hence the
    // multiplier.
    return Skip(param_.trimOffsetsCopy[1] * multiplier_) ;
}

// Works out how many lines the bands left open at the bottom. If no band came, the whole area
// counts only when asked for. Otherwise the margin is added back, since the first band dropped
// that many lines: height 3000, last band ending at 2800 and margin 10 leave 210.
int CBandConverter::FinishPage(int whole)
{
    const std::int32_t t = nextTop_, h = areaHeight_;
    int missing = 0;
    if (t < h) missing = t != 0 ? h - t + bandMargin_ : whole ? h : 0;
    nextTop_ = 0;
    if (missing <= 0) return 0;
    // On padded jobs the lines are only noted, for FlushPending to print or drop later.
    // pendingJoined_ counts just those of pages that had at least one band.
    if (padToPageLength_) {
        pendingLines_ += missing;
        if (t > 0) pendingJoined_ += missing;
        return 0;
    }
    return BlankLines(missing);
}

// Both counters are cleared whichever one is used, so a second call prints nothing.
int CBandConverter::FlushPending(int joined)
{
    const int n = joined ? pendingJoined_ : pendingLines_;
    pendingLines_ = pendingJoined_ = 0;
    return BlankLines(n);
}

int CBandConverter::EndHalftonePage()
{
    if (!engine_) return kBandNoEngineHandle;
    return MapHalftoneError(halftone_.Entries().pageEnd(engine_));
}

// Asks with the same init_ the engine was started with, and does not need a running engine. Only
// -1 counts as a failure.
int CBandConverter::QueryColorOrder(std::uint8_t keys[16])
{
    return halftone_.Entries().outColorOrder(keys, 16, 1, &init_) == -1 ? kBandColourOrder : 0;
}

// Walks c lines of a band and sends or skips each, so the sink's position advances even outside
// the window. The row callback supplies the pixel and side pointers of a line; its second argument
// is a slot, 0 or 1, so that a callback that builds lines in buffers can keep both lines of a pair
// alive.
int CBandConverter::ConvertRows(int c, int n, const std::function<bool(int)>& inside, const RowFn& row)
{
    // Bottom up, 5 lines are visited as 4, 3, 2, 1, 0.
    const int start = bottomUp_ ? c - 1 : 0, step = bottomUp_ ? -1 : 1;
    int rc = 0;
    if (multiplier_ < 2) {
        int i = 0;
        for (; i + 1 < c && rc == 0; i += 2) {
            const int ia = start + step * i, ib = start + step * (i + 1);
            // A pair is converted when either line is inside the window, so the callback must be
            // able to deliver any index from 0 to c - 1, not just those inside.
            if (inside(ia) || inside(ib)) {
                auto [la, sa] = row(ia, 0);
                auto [lb, sb] = row(ib, 1);
                filter_->Apply(la, static_cast<unsigned>(n), Side(0));
                filter_->Apply(lb, static_cast<unsigned>(n), Side(1));
                rc = HalftoneBand(2, la, lb, sa, sb, n);
                if (rc == 0) rc = Send(2);
            } else {
                rc = Skip(2);
            }
        }
        // The last line of an odd count goes alone, with no second line.
        if (rc == 0 && i < c) {
            const int ia = start + step * i;
            if (inside(ia)) {
                auto [la, sa] = row(ia, 0);
                filter_->Apply(la, static_cast<unsigned>(n), Side(0));
                rc = HalftoneBand(1, la, nullptr, sa, nullptr, n);
                if (rc == 0) rc = Send(1);
            } else {
                rc = Skip(1);
            }
        }
        return rc;
    }
    for (int i = 0; i < c && rc == 0; ++i) {
        const int ia = start + step * i;
        if (!inside(ia)) {
            rc = Skip(multiplier_);
            continue;
        }
        auto [la, sa] = row(ia, 0);
        // Filtered once, outside the loop, because the same line is halftoned for each repeat.
        // Send moves currentLine_ on, so the engine gets a new line number each time.
        filter_->Apply(la, static_cast<unsigned>(n), Side(0));
        for (int k = 0; k < multiplier_ && rc == 0; k += 2) {
            rc = HalftoneBand(2, la, la, sa, sa, n);
            if (rc == 0) rc = Send(2);
        }
    }
    return rc;
}

// ---- Plain converter -----------------------------------------------------------------------------

void CBandConverterPlain::Window(const BandRect& r1, const BandRect& r2, int a, BandData* d1)
{
    // The window is counted from the band's own corner, in unsigned numbers; padding widens it to
    // the whole band. ConvertBand has already refused margins that take up the band, which keeps
    // w2 - 2 * ua from wrapping.
    const std::uint32_t w2 = static_cast<std::uint32_t>(r2.x1 - r2.x0), h2 = static_cast<std::uint32_t>(r2.y1 - r2.y0);
    if (padToPageLength_) x0_ = 0, x1_ = w2, y0_ = 0, y1_ = h2;
    else x0_ = static_cast<std::uint32_t>(r1.x0), x1_ = static_cast<std::uint32_t>(r1.x1),
    y0_ = static_cast<std::uint32_t>(r1.y0), y1_ = static_cast<std::uint32_t>(r1.y1);
    if (a <= 0) {
        x1_ = std::min(x1_, w2);
        y1_ = std::min(y1_, h2);
    } else {
        const std::uint32_t ua = static_cast<std::uint32_t>(a);
        // The margin is cut on both sides and the window shifted to match. A band 1000 wide with
        // margin 10 and a full window becomes 0 to 980; Convert adds the margin back when it
        // addresses pixels.
        x0_ = x0_ < ua ? 0 : x0_ - ua;
        x1_ = x1_ < w2 ? x1_ - ua : w2 - 2 * ua;
        // The first band loses its top margin rows: the pixel pointer moves down, and the window
        // and line count shrink by the same amount.
        if (r2.y0 == 0) {
            y0_ = y0_ < ua ? 0 : y0_ - ua;
            y1_ -= ua;
            d1->pixels += static_cast<std::ptrdiff_t>(a) * d1->stride;
            lineCount_ -= a;
        } else if (areaHeight_ < r2.y1 - a) {
            // The last band is cut at the area's end. With area height 3000, a band from 2900 to
            // 3020 and margin 10, e is 3010, so the 120 rows become 110. Together with the 2890
            // lines before it, that makes exactly 3000.
            const std::int64_t e = static_cast<std::int64_t>(y1_) - a + r2.y0;
            if (e > areaHeight_) y1_ -= static_cast<std::uint32_t>(e - areaHeight_);
            lineCount_ = static_cast<int>(y1_);
        }
        // With a margin at least one pixel group wide, the band has pixels of its own behind the
        // line's end, so the private copy in HalftoneBand is not needed.
        if (a >= pixelGroup_) copyFlag_ = 0;
    }
    x1_ = std::min(x1_, static_cast<std::uint32_t>(areaWidth_));
    // Mirrored or clipped windows never reach past the band's own pixels.
    x1_ = std::min(x1_, w2);
    // Makes a window that lies wholly outside the area empty instead of negative.
    if (x0_ > x1_) x0_ = x1_;
}

// Fills the space between the previous band and this one. At the top of the page the margin is
// taken off, since the first band drops those lines: a band starting at 200 with margin 10 gets
// 190 blank lines. A band that overlaps the previous one gives a negative count, which BlankLines
// ignores.
int CBandConverterPlain::CatchUp(const BandRect& r2)
{
    int rc = 0;
    if (nextTop_ != r2.y0) {
        const int n = r2.y0 - nextTop_ - (nextTop_ == 0 ? bandMargin_ : 0);
        rc = BlankLines(n);
    }
    nextTop_ = r2.y1;
    return rc;
}

void CBandConverterPlain::Mirror(BandData* d1, const BandRect& r2, BandRect* r1)
{
    const int w2 = r2.x1 - r2.x0, h2 = r2.y1 - r2.y0;
    const int bpp = sourceBpp_;
    // Pixel k of the band swaps with pixel w2 - 1 - k (indexes within the band's own row).
    for (int y = 0; y < h2; ++y) {
        std::uint8_t* row = d1->pixels + static_cast<std::ptrdiff_t>(y) * d1->stride;
        for (int k = 0; k < w2 / 2; ++k) {
            std::uint8_t* a = row + static_cast<std::ptrdiff_t>(k) * bpp;
            std::uint8_t* b = row + static_cast<std::ptrdiff_t>(w2 - 1 - k) * bpp;
            for (int i = 0; i < bpp; ++i) std::swap(a[i], b[i]);
        }
    }
    // The window is mirrored with the pixels: in a band 100 wide, 10 to 40 becomes 60 to 90.
    const int nx0 = w2 - r1->x1, nx1 = w2 - r1->x0;
    r1->x0 = nx0;
    r1->x1 = nx1;
}

int CBandConverterPlain::Convert(const BandRect& r2, const BandData& d1, const BandData* d2)
{
    (void)r2;
    // The start is rounded down and the end up to whole pixel groups, while n keeps the true end.
    // With groups of 4 and a window of 6 to 21, x0 is 4, w is 20 and n is 17.
    const int x0 = static_cast<int>(x0_) / pixelGroup_ * pixelGroup_;
    const int x1 = static_cast<int>(x1_);
    const int w = (x1 + pixelGroup_ - 1) / pixelGroup_ * pixelGroup_ - x0;
    DotSetup(x0, w);
    const int n = x1 - x0;
    // Window shifted the columns left by the margin, so it is added back here. Rows need no such
    // step, as Window moved the pixel pointer itself.
    const int a = bandMargin_ > 0 ? bandMargin_ : 0;
    const int c = lineCount_;
    if (c <= 0) return 0;
    const auto row = [&](int index) {
        return d1.pixels + static_cast<std::ptrdiff_t>(index) * d1.stride + static_cast<std::ptrdiff_t>(sourceBpp_) * (x0 + a);
    };
    const auto row2 = [&](int index) -> std::uint8_t* {
        if (!d2) return nullptr;
        return d2->pixels + static_cast<std::ptrdiff_t>(index) * d2->stride + static_cast<std::ptrdiff_t>(source2Bpp_) * (x0 + a);
    };
    const auto inside = [&](int index) {
        return static_cast<std::uint32_t>(index) >= y0_ && static_cast<std::uint32_t>(index) < y1_;
    };
    return ConvertRows(c, n, inside, [&](int index, int) { return std::make_pair(row(index), row2(index)); });
}

// ---- Staged converter ----------------------------------------------------------------------------

CBandConverterStaged::CBandConverterStaged(const BandPageParam& param, BandPlatform& platform)
    : CBandConverter(param, platform)
{
    // The base is complete by now, so secondSource_ and the sizes are set. If an allocation fails
    // here, the base destructor still runs and ends the engine.
    const std::size_t w1 = static_cast<std::size_t>(width_) + 1;
    for (auto& b : staged_) b = Zeroed(w1 * static_cast<std::size_t>(sourceBpp_));
    if (secondSource_)
        for (auto& b : staged2_) b = Zeroed(w1 * static_cast<std::size_t>(std::max(1, source2Bpp_)));
}

// Columns of the band are the printed lines here and rows run across the page, so x0_ and x1_
// select lines while y0_ and y1_ select pixels. The margin does not shift this window.
void CBandConverterStaged::Window(const BandRect& r1, const BandRect& r2, int a, BandData*)
{
    (void)a;
    const std::uint32_t w2 = static_cast<std::uint32_t>(r2.x1 - r2.x0), h2 = static_cast<std::uint32_t>(r2.y1 - r2.y0);
    if (padToPageLength_) x0_ = 0, x1_ = w2, y0_ = 0, y1_ = h2;
    else x0_ = static_cast<std::uint32_t>(r1.x0), x1_ = static_cast<std::uint32_t>(r1.x1),
    y0_ = static_cast<std::uint32_t>(r1.y0), y1_ = static_cast<std::uint32_t>(r1.y1);
    x1_ = std::min(x1_, w2);
    y1_ = std::min(y1_, h2);
    // Convert lays the rows down in reverse, so the lowest row numbers land farthest across the
    // page and are the ones to cut. With an area 2400 wide and a band ending at 2480, the first 80
    // rows go.
    if (areaWidth_ < r2.y1) y0_ = std::max(y0_, static_cast<std::uint32_t>(r2.y1 - areaWidth_));
    if (x0_ > x1_) x0_ = x1_;
    if (y0_ > y1_) y0_ = y1_;
}

// The same gap rule as in the plain converter, measured along x because columns are the lines
// here.
int CBandConverterStaged::CatchUp(const BandRect& r2)
{
    int rc = 0;
    if (nextTop_ != r2.x0) {
        const int n = r2.x0 - nextTop_ - (nextTop_ == 0 ? bandMargin_ : 0);
        rc = BlankLines(n);
    }
    nextTop_ = r2.x1;
    return rc;
}

void CBandConverterStaged::Mirror(BandData* d1, const BandRect& r2, BandRect* r1)
{
    const int w2 = r2.x1 - r2.x0, h2 = r2.y1 - r2.y0;
    const std::size_t bytes = static_cast<std::size_t>(w2) * static_cast<std::size_t>(sourceBpp_);
    // Swaps whole rows from the outside in; the middle row of an odd count stays where it is. Rows
    // are this converter's line direction, so this mirrors each printed line.
    for (int i = 0; i < h2 / 2; ++i) {
        std::uint8_t* a = d1->pixels + static_cast<std::ptrdiff_t>(i) * d1->stride;
        std::uint8_t* b = d1->pixels + static_cast<std::ptrdiff_t>(h2 - 1 - i) * d1->stride;
        std::swap_ranges(a, a + bytes, b);
    }
    const int ny0 = h2 - r1->y1, ny1 = h2 - r1->y0;
    r1->y0 = ny0;
    r1->y1 = ny1;
}

int CBandConverterStaged::Convert(const BandRect& r2, const BandData& d1, const BandData* d2)
{
    const int g = pixelGroup_;
    // Row y of the band lands at pixel r2.y1 - 1 - y. With r2.y1 at 100, a window of 10 to 90 and
    // groups of 8, startPixel is 10, x0 is 8, widthEnd is 90, w is 88 and n is 82.
    const int startPixel = r2.y1 - static_cast<int>(y1_);
    const int x0 = startPixel / g * g;
    const int widthEnd = r2.y1 - static_cast<int>(y0_);
    const int w = (widthEnd + g - 1) / g * g - x0;
    DotSetup(x0, w);
    const int n = widthEnd - x0;
    const int c = lineCount_;
    const int bpp = sourceBpp_;
    // Collects one column into a line buffer, from the last row to the first, which turns the band
    // by a quarter. Each slot has its own buffer, as ConvertRows holds two lines at once.
    const auto gather = [&](int column, int slot) {
        std::uint8_t* line = staged_[slot].data();
        std::size_t at = static_cast<std::size_t>(startPixel) * bpp;
        for (int y = static_cast<int>(y1_) - 1; y >= static_cast<int>(y0_); --y) {
            // Stops at the buffer's end, so a band taller than the line is cut and not written
            // past it.
            if (at + bpp > staged_[slot].size()) break;
            std::memcpy(line + at, d1.pixels + static_cast<std::ptrdiff_t>(y) * d1.stride + static_cast<std::ptrdiff_t>(column) * bpp,
                        static_cast<std::size_t>(bpp));
            at += static_cast<std::size_t>(bpp);
        }
        // One pixel of 0xFF closes the line when there is room for it.
        if (at + bpp <= staged_[slot].size()) std::memset(line + at, 0xFF, static_cast<std::size_t>(bpp));
        std::uint8_t* second = nullptr;
        // A second buffer arrives only when its pixels are one byte each, so it is gathered byte
        // by byte at the same positions.
        if (d2 && !staged2_[slot].empty()) {
            second = staged2_[slot].data();
            std::size_t at2 = static_cast<std::size_t>(startPixel);
            for (int y = static_cast<int>(y1_) - 1; y >= static_cast<int>(y0_) && at2 < staged2_[slot].size(); --y)
                second[at2++] = d2->pixels[static_cast<std::ptrdiff_t>(y) * d2->stride + column];
        }
        // Both pointers start at the group-aligned x0 given to DotSetup, so pixels and dots stay
        // in step.
        return std::make_pair(line + static_cast<std::ptrdiff_t>(x0) * bpp, second ? second + x0 : nullptr);
    };
    const auto inside = [&](int index) {
        return static_cast<std::uint32_t>(index) >= x0_ && static_cast<std::uint32_t>(index) < x1_;
    };
    return ConvertRows(c, n, inside, gather);
}

}  // namespace kv::bandout
