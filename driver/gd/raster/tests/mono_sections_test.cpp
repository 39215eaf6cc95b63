// Monochrome sections with a monochrome pass plan of their own: plan switches at verified
// restarts, monochrome layers (the second monochrome list) and the overcoat's hand-over, each
// decoded back into the dot lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "driver/gd/raster/irac.h"
#include "driver/gd/raster/irac_codes.h"
#include "driver/gd/raster/job.h"
#include "driver/gd/raster/stream/raster_stream_decoder.h"
#include "driver/gd/raster/tests/testkit.h"

namespace kv::raster {
namespace {

using test::Bytes;
using test::Harness;
using test::LE16;
using test::LE32;
using test::Page;

struct Mode {
    int key;
    int vres, hres;
    int32_t startLine;
    int pitch;   // lines between neighbouring nozzles
    int phases;  // column phases
};
const Mode kModes[] = {{64, 360, 720, -708, 2, 1}, {80, 720, 720, -1416, 4, 1}, {112, 720, 1440, -1416, 4, 2}};

const uint8_t kKeys[6] = {0, 1, 2, 3, 4, 5};
const uint8_t kPlaneCodes[6] = {0x00, 0x02, 0x01, 0x04, 0x12, 0x11};  // keys 0..5 through the colour list
constexpr int kLineBytes = 40;

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Offsets in the fixed part of a print-mode record (variant 3 is the one job mode 3 reads).
constexpr int kVariant3 = 64 + 3 * 11;      // blankSkip, endTemplate, firstInkMark, passSpan, endOffset
constexpr int kTemplateIndex3 = 433 + 3 * 8;  // template of each type
constexpr int kTemplateCount = 473;
constexpr int kMonoFlag = 152, kRowGroupFlag = 153, kLayeredFlag = 155, kSplitFlag = 156, kOvercoatFlag = 162;

// A pass-plan template with body passes only: `nozzles` nozzles from 0, one pass per column
// phase in a cycle whose feeds add up to `nozzles`. With the nozzle count prime to the pitch
// every line below the lead is printed exactly once per column phase.
Bytes BodyTemplate(int pitch, int phases, int nozzles, int firstLine) {
    std::vector<int> feeds;
    for (int i = 0; i < phases; ++i) feeds.push_back(nozzles / phases + (i < nozzles % phases ? 1 : 0));
    Bytes g = Cat({LE16(1), LE32(firstLine), LE32(0), LE16(phases), LE16(phases), LE16(1), LE16(0), LE16(0), LE16(0),
                   LE16(0), LE16(nozzles)});
    for (int f : feeds) g = Cat({g, LE16(f)});
    for (int i = 0; i < phases; ++i) g = Cat({g, LE16(0), LE16(nozzles)});
    for (int i = 0; i < phases; ++i) g = Cat({g, LE16(i + 1)});
    g = Cat({g, LE16(0)});  // share tag
    return Cat({LE16(pitch), LE16(0), LE32(1), LE16(0), {0, 1}, LE16(0), LE16(0), LE16(0), g});
}

// Record options of the tests.
struct MonoOptions {
    int from = 0, to = 100;      // blank-skip window
    int passSpan = 3200;
    int inkSet = 1;
    int lineC = 20;
    Bytes second;                // second monochrome list
    int monoNozzles = 179;       // nozzles of the monochrome plan; 0: the colour plan's template
    bool endTemplate = false;    // end the page with the end plan (the colour template)
    int overcoatColour = -1;     // overcoat plane colour, -1 none
    uint8_t overcoatMode = 0;    // 1: the overcoat's block map
    Bytes extraSections;         // sections after the monochrome one (row groups, layered plane ...)
    std::vector<std::pair<int, Bytes>> extraPatches;
};

// A shipped record with blank skipping and monochrome sections (monochrome colour 0x00, plane
// 0); the colour plan is the record's template, the monochrome plan a body-only template.
Bytes MonoRecord(const Mode& mode, const MonoOptions& o) {
    Bytes mono = Cat({{static_cast<uint8_t>(o.inkSet)}, LE32(10), LE32(200), LE32(o.lineC), LE16(0), LE16(1), {0x00},
                      LE16(static_cast<int>(o.second.size())), o.second});
    Bytes sections = Cat({mono, o.extraSections});
    if (o.overcoatColour >= 0) sections = Cat({sections, {static_cast<uint8_t>(o.overcoatColour), o.overcoatMode}, LE32(0)});
    std::vector<std::pair<int, Bytes>> patches = {{kVariant3, {1}},
                                                  {119, LE32(o.from)},
                                                  {123, LE32(o.to)},
                                                  {kVariant3 + 3, LE32(o.passSpan)},
                                                  {kTemplateIndex3 + 4, LE16(0)},
                                                  {kTemplateIndex3 + 2, LE16(o.monoNozzles ? 1 : 0)},
                                                  {kMonoFlag, {1}}};
    if (o.endTemplate) {
        // The end line at the page's own end (endOffset against the head offset).
        const int32_t headLines = (mode.vres * -178 - 360 + 1) / 360;
        patches.push_back({kVariant3 + 1, {1}});
        patches.push_back({kVariant3 + 7, LE32(-headLines)});
        patches.push_back({kTemplateIndex3 + 6, LE16(0)});
    }
    if (o.overcoatColour >= 0) patches.push_back({kOvercoatFlag, {1}});
    for (const auto& p : o.extraPatches) patches.push_back(p);
    Bytes b = test::SyntheticRecord(mode.key, patches, sections);
    if (!o.monoNozzles) return b;
    // Append the monochrome template: the stored sizes follow the row codes and offsets.
    const int levels = b[495 + 2] | (b[495 + 3] << 8);
    const size_t sizes = 495 + 4 + 2 * static_cast<size_t>(levels) + 4 + sections.size() + 6 * 3;
    const int32_t size0 = b[sizes] | (b[sizes + 1] << 8) | (b[sizes + 2] << 16) | (b[sizes + 3] << 24);
    EXPECT_EQ(sizes + 4 + size0, b.size());
    const Bytes t = BodyTemplate(mode.pitch, mode.phases, o.monoNozzles, 10);
    const Bytes size1 = LE32(static_cast<int>(t.size()));
    b.insert(b.begin() + static_cast<long>(sizes + 4), size1.begin(), size1.end());
    b.insert(b.end(), t.begin(), t.end());
    const Bytes two = LE16(2);
    std::copy(two.begin(), two.end(), b.begin() + kTemplateCount);
    return b;
}

// A page of stretches: lines [from, to) get noise in the planes of `planes` (bit k: plane k).
struct Stretch {
    int32_t from, to;
    unsigned planes;
};
Page StretchPage(int32_t lines, const std::vector<Stretch>& stretches, uint32_t seed) {
    Page page = test::MakePage(kLineBytes, 6, lines, seed);
    for (int32_t y = 0; y < lines; ++y) {
        unsigned keep = 0;
        for (const Stretch& s : stretches)
            if (y >= s.from && y < s.to) keep |= s.planes;
        for (int k = 0; k < 6; ++k)
            if (!(keep & (1u << k))) std::fill_n(page.Line(y, k), kLineBytes, 0);
    }
    // Every stretch starts with ink in each of its planes (the noise may leave a line blank).
    for (const Stretch& s : stretches)
        for (int k = 0; k < 6; ++k)
            if (s.planes & (1u << k)) page.Line(s.from, k)[3] |= 0x24;
    return page;
}

constexpr unsigned kAll = 0x3F, kMono = 0x01;

struct Printed {
    Bytes output;
    IracMonoState mono;
    BlankSkipState blank;
    int startCode = 0;
    int64_t peakBytes = 0;
    int32_t workBytes = 0;  // the memory figure for the same job
};

Printed Print(const Mode& mode, const Bytes& record, Page& page, const Bytes* directory = nullptr) {
    Harness h;
    h.resources[mode.key] = record;
    if (directory) h.resources[256] = *directory;
    IracJobParam jp{mode.key, 3};
    IracSizeParam size{kLineBytes, page.lines, 6, 0};
    IracOptionParam options{};
    int16_t head[2];
    IracJob* job = nullptr;
    Printed p;
    IracMemoryFigures fig{};
    if (IRAC_GetMemorySize(&jp, &size, &options, &fig, &h.callbacks) == 0) p.workBytes = fig.workBytes;
    h.peakBytes = 0;
    p.startCode = IRAC_StartJob(&job, &jp, &size, &options, head, &h.callbacks);
    if (p.startCode) return p;
    EXPECT_EQ(IRAC_StartPage(job, 0, kKeys), 0);
    EXPECT_EQ(test::FeedPage(job, page), 0);
    EXPECT_EQ(IRAC_EndPage(job), 0);
    p.output = h.output;
    p.peakBytes = h.peakBytes;
    p.mono = job->mono;
    p.blank = job->blank;
    IRAC_EndJob(job);
    EXPECT_EQ(h.liveBlocks, 0);
    return p;
}

RasterStreamDecoder Decode(const Mode& mode, const Printed& p, const std::map<uint8_t, int32_t>& extraRows = {}) {
    RasterStreamDecoder dec(mode.vres, mode.hres, mode.startLine);
    dec.inkSetShift = p.mono.monoShift;
    const int32_t up = mode.vres == 360 ? -1 : -2;  // rows that sit higher on the head
    dec.rowOffsets = {{0x11, up}, {0x04, up}, {0x12, up}};
    for (const auto& [code, offset] : extraRows) dec.rowOffsets[code] = offset;
    std::string error;
    EXPECT_TRUE(dec.Decode(p.output.data(), p.output.size(), &error)) << error;
    return dec;
}

// Compares every plane with `want`: plane k is read from its own code and from the codes of
// extraCodes[k] together; every inked dot must be fired exactly once with its value and no
// other dot at all. Returns the number of wrong dots (the first few are reported).
int64_t Mismatches(const RasterStreamDecoder& dec, Page& want, const std::map<int, std::vector<uint8_t>>& extraCodes = {}) {
    int64_t bad = 0, inked = 0;
    const int32_t dots = want.lineBytes * 4;
    for (int k = 0; k < want.planes; ++k) {
        std::vector<uint8_t> codes = {kPlaneCodes[k]};
        if (extraCodes.count(k)) codes.insert(codes.end(), extraCodes.at(k).begin(), extraCodes.at(k).end());
        for (int32_t y = 0; y < want.lines; ++y) {
            std::vector<std::pair<const std::vector<uint8_t>*, const std::vector<uint8_t>*>> lines;
            for (uint8_t c : codes) {
                auto pit = dec.planes.find(c);
                if (pit == dec.planes.end()) continue;
                auto it = pit->second.dots.find(y);
                if (it != pit->second.dots.end()) lines.emplace_back(&it->second, &pit->second.hits.at(y));
            }
            for (int32_t x = 0; x < dots; ++x) {
                uint8_t got = 0;
                int fired = 0;
                for (const auto& [d, h] : lines) {
                    if (static_cast<size_t>(x) >= d->size()) continue;
                    got |= (*d)[x];
                    fired += (*h)[x];
                }
                const uint8_t w = want.Dot(y, k, x);
                inked += w != 0;
                if (got != w || fired != (w ? 1 : 0)) {
                    if (++bad <= 5)
                        ADD_FAILURE() << "plane " << k << " line " << y << " dot " << x << ": want " << int(w) << " got "
                                      << int(got) << " fired " << fired;
                }
            }
        }
    }
    // Nothing beyond the page's lines or columns.
    for (const auto& [code, plane] : dec.planes)
        for (const auto& [line, v] : plane.dots)
            for (size_t col = 0; col < v.size(); ++col)
                if (v[col] && (line < 0 || line >= want.lines || col >= static_cast<size_t>(dots))) {
                    if (++bad <= 5) ADD_FAILURE() << "stray dot of " << int(code) << " on line " << line << " at " << col;
                }
    EXPECT_GT(inked, 0);
    return bad;
}

// Colour, a blank gap, only the monochrome plane, a blank gap, colour again.
Page SectionPage(uint32_t seed) {
    return StretchPage(8400, {{0, 400, kAll}, {3600, 4800, kMono}, {8001, 8400, kAll}}, seed);
}

TEST(MonoPlan, AMonochromePlanOfItsOwnPrintsEveryDotOnce) {
    // The monochrome plan has 179 nozzles, one pass per column phase, a body start of its own
    // and no top or overlap passes: a plan unlike the colour one in every mode.
    struct Case {
        int mode;
        int from, to, inkSet, lineC;
    };
    const Case cases[] = {{0, 0, 450, 1, 5}, {0, 360, 900, 0, 5},  {1, 0, 100, 1, 20},
                          {1, 100, 300, 1, -7}, {2, 0, 100, 1, 30}, {2, 100, 200, 0, 0}};
    for (const Case& c : cases) {
        const Mode& mode = kModes[c.mode];
        SCOPED_TRACE(testing::Message() << "mode " << mode.key << " window " << c.from << ".." << c.to << " ink set "
                                        << c.inkSet);
        MonoOptions o;
        o.from = c.from;
        o.to = c.to;
        o.inkSet = c.inkSet;
        o.lineC = c.lineC;
        Page page = SectionPage(50 + c.mode);
        const Printed p = Print(mode, MonoRecord(mode, o), page);
        ASSERT_EQ(p.startCode, 0);
        EXPECT_EQ(p.mono.entered, 1);
        EXPECT_EQ(p.mono.left, 1);
        const RasterStreamDecoder dec = Decode(mode, p);
        EXPECT_EQ(dec.stats.inkSets, (c.inkSet & 1) ? 2 : 0);
        EXPECT_EQ(Mismatches(dec, page), 0);
        if (HasFatalFailure() || HasFailure()) return;
    }
}

TEST(MonoPlan, SeveralSectionsAndAPageEndingInOne) {
    // Two sections, the second running to the page end; with and without the end template
    // (which continues the colour plan and so is not used while the monochrome plan runs).
    // The ring is short enough that the last section is printed in part when the page's last
    // line arrives: an end plan laid over it there would print lines twice or not at all.
    for (const Mode& mode : kModes)
        for (bool endTemplate : {false, true}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode.key << " end template " << endTemplate);
            MonoOptions o;
            o.endTemplate = endTemplate;
            o.passSpan = 1800;
            Page page = StretchPage(12000,
                                    {{0, 400, kAll}, {3600, 4800, kMono}, {8000, 8300, kAll}, {10400, 11990, kMono}},
                                    60 + mode.key);
            const Printed p = Print(mode, MonoRecord(mode, o), page);
            ASSERT_EQ(p.startCode, 0);
            EXPECT_EQ(p.mono.entered, 2);
            EXPECT_EQ(p.mono.left, 2);  // the page end returns to the colour set
            EXPECT_EQ(p.blank.endSwitched, 0);
            const RasterStreamDecoder dec = Decode(mode, p);
            EXPECT_EQ(dec.stats.inkSets, 4);
            EXPECT_EQ(Mismatches(dec, page), 0);
            if (HasFailure()) return;
        }
}

TEST(MonoPlan, ColourInkWithinASectionAndSectionAfterSection) {
    // Colour ink that arrives after the section was entered (beyond the lines the entry looked
    // at) prints with the monochrome plan, every plane printing in either plan; a monochrome
    // stretch after a blank gap restarts the monochrome plan without leaving the section. Both
    // with the plane's own code and with two layers.
    struct Case {
        std::vector<Stretch> stretches;
        int32_t lines;
        int restarts;
    };
    const Case cases[] = {
        {{{0, 400, kAll}, {3600, 4800, kMono}, {4300, 4500, 0x08}, {8001, 8400, kAll}}, 8400, 2},
        {{{0, 400, kAll}, {3600, 4800, kMono}, {8000, 9000, kMono}, {12400, 12800, kAll}}, 12800, 3},
    };
    for (const Mode& mode : {kModes[0], kModes[1]})
        for (int layers : {0, 2})
            for (const Case& c : cases) {
                SCOPED_TRACE(testing::Message() << "mode " << mode.key << " layers " << layers << " restarts " << c.restarts);
                MonoOptions o;
                if (layers) {
                    o.inkSet = 3;
                    o.second = {0x40, 0x41};
                    o.monoNozzles = 359;
                }
                Page page = StretchPage(c.lines, c.stretches, 100 + mode.key + layers);
                const Printed p = Print(mode, MonoRecord(mode, o), page);
                ASSERT_EQ(p.startCode, 0);
                EXPECT_EQ(p.mono.entered, 1);
                EXPECT_EQ(p.mono.left, 1);
                EXPECT_EQ(p.blank.restarts, c.restarts);
                const RasterStreamDecoder dec = Decode(mode, p, {{0x41, 180 * mode.pitch}});
                EXPECT_EQ(dec.stats.inkSets, 2);
                EXPECT_EQ(Mismatches(dec, page, {{0, {0x40, 0x41}}}), 0);
                if (HasFailure()) return;
            }
}

// Monochrome layers: with ink-set bit 1 the monochrome plane is written as one sub-pass per
// code of the second list, block l of the plan's nozzles (nozzlesPerRow each, the last up to
// the pass's count) under code l. In the decoder the rows of those codes follow each other.
TEST(MonoLayers, EachLayerPrintsItsBlockUnderItsCode) {
    // Bit 1 alone writes the layers without the ink-set command.
    struct Case {
        int mode;
        Bytes codes;
        int nozzles;
        int from, to;
        int inkSet;
    };
    const Case cases[] = {{0, {0x40, 0x41}, 359, 0, 450, 3},
                          {0, {0x40, 0x41, 0x42}, 539, 0, 450, 3},
                          {1, {0x40, 0x41}, 359, 0, 100, 3},
                          {2, {0x40, 0x41}, 359, 0, 100, 3},
                          {1, {0x40}, 179, 0, 100, 3},
                          {1, {0x40, 0x41}, 359, 100, 300, 2}};
    for (const Case& c : cases) {
        const Mode& mode = kModes[c.mode];
        SCOPED_TRACE(testing::Message() << "mode " << mode.key << " layers " << c.codes.size());
        MonoOptions o;
        o.inkSet = c.inkSet;
        o.second = c.codes;
        o.monoNozzles = c.nozzles;
        o.from = c.from;
        o.to = c.to;
        Page page = SectionPage(70 + c.mode);
        const Printed p = Print(mode, MonoRecord(mode, o), page);
        ASSERT_EQ(p.startCode, 0);
        EXPECT_EQ(p.mono.entered, 1);
        EXPECT_EQ(p.mono.left, 1);
        std::map<uint8_t, int32_t> rows;
        const int layers = static_cast<int>(c.codes.size());
        for (int l = 0; l < layers; ++l) rows[c.codes[l]] = l * 180 * mode.pitch;
        const RasterStreamDecoder dec = Decode(mode, p, rows);
        EXPECT_EQ(dec.stats.inkSets, (c.inkSet & 1) ? 2 : 0);
        EXPECT_EQ(Mismatches(dec, page, {{0, std::vector<uint8_t>(c.codes.begin(), c.codes.end())}}), 0);
        // The section's dots come from the layers alone, the rest from the plane's own code.
        const DecodedPlane& own = dec.planes.at(0x00);
        for (const auto& [line, hits] : own.hits) {
            if (std::count(hits.begin(), hits.end(), 0) != static_cast<long>(hits.size())) {
                EXPECT_TRUE(line < 3600 || line >= 4800) << line;
            }
        }
        // Header line counts: block l has nozzlesPerRow lines, the last the rest of the pass.
        int layerHeaders = 0;
        for (size_t off : dec.headerOffsets) {
            const uint8_t colour = p.output[off + 2];
            const int lines = p.output[off + 7] | (p.output[off + 8] << 8);
            const auto it = std::find(c.codes.begin(), c.codes.end(), colour);
            if (it == c.codes.end()) continue;
            const int l = static_cast<int>(it - c.codes.begin());
            EXPECT_EQ(lines, l == layers - 1 ? c.nozzles - 180 * l : 180) << int(colour);
            ++layerHeaders;
        }
        EXPECT_GT(layerHeaders, 0);
        // The memory figure covers the monochrome plan's wider nozzle tables.
        EXPECT_EQ(p.workBytes, p.peakBytes);
        if (HasFailure()) return;
    }
}

TEST(MonoLayers, CombinationsWithOtherSubPassCodesAreRefused) {
    // Row groups, a layered plane or a split plane choose the sub-pass codes themselves.
    const Mode& mode = kModes[1];
    struct Case {
        std::vector<std::pair<int, Bytes>> patches;
        Bytes sections;
    };
    const Case cases[] = {
        {{{kRowGroupFlag, {1}}}, Cat({LE16(1), {0x11, 0x02, 0x04, 0x01, 0x12, 0x00}})},
        {{{kLayeredFlag, {1}}}, Cat({{0x02}, LE16(1), {0x02}})},
        {{{kSplitFlag, {1}}}, Cat({{0x02, 0x62}, LE16(0)})},
    };
    for (const Case& c : cases) {
        MonoOptions o;
        o.inkSet = 3;
        o.second = {0x40, 0x41};
        o.extraSections = c.sections;
        o.extraPatches = c.patches;
        Page page = SectionPage(80);
        EXPECT_EQ(Print(mode, MonoRecord(mode, o), page).startCode, kIracUnsupportedFeature);
        // Without bit 1 the same record prints.
        o.inkSet = 1;
        Page small = StretchPage(700, {{0, 700, kAll}}, 81);
        EXPECT_EQ(Print(mode, MonoRecord(mode, o), small).startCode, 0);
    }
}

// The overcoat plane (colour 0x11, plane 5) with a 4 x 2 tile pattern set.
const uint8_t kTile[8] = {0xFF, 0x00, 0xF0, 0x0F, 0x0F, 0xCC, 0xFF, 0x33};

Bytes DirectoryWithPatternSet() {
    Bytes d = test::ShippedResources().at(256);
    const Bytes count = LE32(1);
    std::copy(count.begin(), count.end(), d.begin() + 55);
    const Bytes set = Cat({LE32(1), LE32(4), LE32(2), Bytes(kTile, kTile + 8)});
    d.insert(d.end() - 15, set.begin(), set.end());  // before the three 5-byte entries
    return d;
}

// Outside the sections of the overcoat pages the tile's phase starts at the window end: line 0
// before the first section, then the first line the colour plan prints after each; -1 inside
// a section (the plane prints its own data).
int32_t OvercoatPhaseFrom(int32_t y) {
    if (y < 3600) return 0;
    if (y >= 8001 && y < 11501) return 8001;
    if (y >= 15003) return 15003;
    return -1;
}

TEST(MonoOvercoat, TheOvercoatHandsOverAtTheSwitches) {
    // The overcoat plane has ink in the sections too (it follows the image, so it is neither
    // colour nor monochrome ink). Inside a section it prints its own data; outside its tile
    // pattern, whose phase starts again at the first line the colour plan prints after each
    // section (the window end), at line 0 before the first.
    // (The 1440-dpi mode lays the tile over its interleaved output bytes; the two 720-dpi
    // modes show the hand-over.)
    const Bytes directory = DirectoryWithPatternSet();
    constexpr unsigned kCoat = 0x20;
    for (const Mode& mode : {kModes[0], kModes[1]}) {
        SCOPED_TRACE(mode.key);
        MonoOptions o;
        o.overcoatColour = 0x11;
        const std::vector<Stretch> stretches = {
            {0, 400, kAll}, {3600, 4800, kMono | kCoat}, {8001, 8300, kAll}, {11501, 12000, kMono | kCoat}, {15003, 15400, kAll}};
        Page page = StretchPage(15400, stretches, 90 + mode.key);
        const Printed p = Print(mode, MonoRecord(mode, o), page, &directory);
        ASSERT_EQ(p.startCode, 0);
        EXPECT_EQ(p.mono.entered, 2);
        EXPECT_EQ(p.mono.left, 2);
        Page want = page;
        for (int32_t y = 0; y < page.lines; ++y) {
            const int32_t phaseFrom = OvercoatPhaseFrom(y);
            if (phaseFrom < 0) continue;
            for (int32_t b = 0; b < kLineBytes; ++b) want.Line(y, 5)[b] &= kTile[((y - phaseFrom) % 2) * 4 + b % 4];
        }
        // The overcoat row sits higher on the head; in either plan it prints at that offset
        // (the colour plan places the overcoat plane at the smallest plane offset, its own).
        const RasterStreamDecoder dec = Decode(mode, p);
        EXPECT_EQ(Mismatches(dec, want), 0);
        if (HasFailure()) return;
    }
}

TEST(MonoOvercoat, TheBlockMapAcrossTheSwitches) {
    // With the block map the overcoat plane still prints its own data inside the sections;
    // outside, each block carries the tile (with the phase from the window end) where other
    // planes have ink, and its own dots elsewhere (one pattern: the last band). Every other
    // plane prints every dot once.
    const Bytes directory = DirectoryWithPatternSet();
    constexpr unsigned kCoat = 0x20;
    for (const Mode& mode : {kModes[0], kModes[1]}) {
        SCOPED_TRACE(mode.key);
        MonoOptions o;
        o.overcoatColour = 0x11;
        o.overcoatMode = 1;
        const std::vector<Stretch> stretches = {
            {0, 400, kAll}, {3600, 4800, kMono | kCoat}, {8001, 8300, kAll}, {9000, 9400, kCoat}, {11501, 12000, kMono | kCoat},
            {15003, 15400, kAll}};
        Page page = StretchPage(15400, stretches, 95 + mode.key);
        const Printed p = Print(mode, MonoRecord(mode, o), page, &directory);
        ASSERT_EQ(p.startCode, 0);
        EXPECT_EQ(p.mono.entered, 2);
        const RasterStreamDecoder dec = Decode(mode, p);
        const auto& coat = dec.planes.at(0x11);
        Page want = page;
        int64_t bad = 0, patterned = 0, own = 0, inside = 0;
        for (int32_t y = 0; y < page.lines; ++y) {
            const int32_t phaseFrom = OvercoatPhaseFrom(y);
            for (int32_t x = 0; x < kLineBytes * 4; ++x) {
                const uint8_t mine = page.Dot(y, 5, x);
                const uint8_t got = coat.Dot(y, x);
                if (phaseFrom < 0) {
                    bad += got != mine;
                    inside += mine != 0;
                    continue;
                }
                const uint8_t tile = (kTile[((y - phaseFrom) % 2) * 4 + (x / 4) % 4] >> (6 - 2 * (x % 4))) & 3;
                const uint8_t under = mine & tile;
                if (got != mine && got != under) ++bad;
                if (mine != under) (got == under ? patterned : own) += 1;
            }
            // Take the overcoat plane's dots as printed, so the other planes are compared.
            for (int32_t b = 0; b < kLineBytes; ++b) {
                uint8_t v = 0;
                for (int d = 0; d < 4; ++d) {
                    const int32_t x = b * 4 + d;
                    v = static_cast<uint8_t>(v | (coat.Dot(y, x) << (6 - 2 * d)));
                }
                want.Line(y, 5)[b] = v;
            }
        }
        EXPECT_EQ(bad, 0);
        EXPECT_GT(patterned, 1000);  // blocks with other ink
        EXPECT_GT(own, 1000);        // blocks without (the stretch with the overcoat alone)
        EXPECT_GT(inside, 1000);
        EXPECT_EQ(Mismatches(dec, want), 0);
        EXPECT_EQ(p.workBytes, p.peakBytes);
        if (HasFailure()) return;
    }
}

TEST(MonoDenseSweeps, OnlyTheMonochromePlaneInsideASectionDecides) {
    // A dot-count rule for the monochrome colour (0x00); the layered plane's colour is on no
    // plane, so every plane prints under its own code. Dense black in colour parts of the page
    // prints in one sweep; inside a section in two.
    constexpr int kDotCountFlag = 161;
    const Bytes layered = Cat({{0x77}, LE16(1), {0x77}});
    const Bytes rule = Cat({{1, 1, 1}, LE32(0), LE32(40), LE16(3), LE16(2), LE16(2), {1}, {0x00}, LE32(0)});
    const Mode& mode = kModes[1];
    auto zeroFeeds = [](const RasterStreamDecoder& dec) { return std::count(dec.feedLog.begin(), dec.feedLog.end(), 0); };
    MonoOptions o;
    o.extraSections = Cat({layered, rule});
    o.extraPatches = {{kLayeredFlag, {1}}, {kDotCountFlag, {1}}};
    const Bytes record = MonoRecord(mode, o);
    {
        Page page = SectionPage(120);
        const Printed p = Print(mode, record, page);
        ASSERT_EQ(p.startCode, 0);
        EXPECT_EQ(p.mono.entered, 1);
        const RasterStreamDecoder dec = Decode(mode, p);
        EXPECT_GT(zeroFeeds(dec), 3);
        EXPECT_EQ(Mismatches(dec, page), 0);
    }
    {
        Page page = StretchPage(8400, {{0, 8400, kAll}}, 121);
        const Printed p = Print(mode, record, page);
        ASSERT_EQ(p.startCode, 0);
        EXPECT_EQ(p.mono.entered, 0);
        const RasterStreamDecoder dec = Decode(mode, p);
        EXPECT_EQ(zeroFeeds(dec), 0);
        EXPECT_EQ(Mismatches(dec, page), 0);
    }
}

}  // namespace
}  // namespace kv::raster
