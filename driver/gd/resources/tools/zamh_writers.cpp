#include "driver/gd/resources/tools/zamh_writers.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

#include "driver/gd/halftone/zamh_stream.h"

namespace zamhtc {

void PutU16(Bytes& b, std::size_t at, std::uint32_t v) {
    if (b.size() < at + 2) b.resize(at + 2);
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void PutU32(Bytes& b, std::size_t at, std::uint32_t v) {
    if (b.size() < at + 4) b.resize(at + 4);
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void AppendU16(Bytes& b, std::uint32_t v) { PutU16(b, b.size(), v); }
void AppendU32(Bytes& b, std::uint32_t v) { PutU32(b, b.size(), v); }

namespace {

void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }
void AppendText(Bytes& b, const std::string& text) { b.insert(b.end(), text.begin(), text.end()); }

Bytes PlaneByPlane(const Bytes& grid, std::size_t nodes, std::size_t channels) {
    Bytes out(grid.size());
    for (std::size_t i = 0; i < nodes; ++i)
        for (std::size_t k = 0; k < channels; ++k) out[k * nodes + i] = grid[i * channels + k];
    return out;
}

void Check(bool ok, const char* what) {
    if (!ok) throw std::invalid_argument(what);
}

}  // namespace

Bytes Container(const Bytes& table, bool plane_grid) {
    static const std::uint8_t kMagic[8] = {0x7A, 0xCF, 0x86, 0x5C, 0x7D, 0x90, 0x3C, 0xB9};
    Bytes out(kMagic, kMagic + 8);
    if (plane_grid) out[7] = 0xBA;
    const Bytes stream = ZamhCompress(table.data(), table.size());
    AppendU32(out, static_cast<std::uint32_t>(stream.size()));
    Append(out, stream);
    return out;
}

Bytes TaggedFile(const std::string& format_text, const std::vector<Section>& sections) {
    Check(format_text.size() == 6, "format text of six characters");
    Bytes out(24, 0);
    out[0] = 'Q';
    out[1] = 'Y';
    for (int i = 0; i < 6; ++i) out[14 + i] = static_cast<std::uint8_t>(format_text[i]);
    PutU32(out, 20, static_cast<std::uint32_t>(sections.size()));
    out.resize(24 + 8 * sections.size(), 0);
    for (std::size_t s = 0; s < sections.size(); ++s) {
        Check(sections[s].tag.size() == 4, "section tag of four characters");
        while (out.size() % 4) out.push_back(0);
        for (int i = 0; i < 4; ++i) out[24 + 8 * s + i] = static_cast<std::uint8_t>(sections[s].tag[i]);
        PutU32(out, 24 + 8 * s + 4, static_cast<std::uint32_t>(out.size()));
        AppendText(out, sections[s].tag);
        Append(out, sections[s].body);
    }
    return out;
}

Section ClutSection(const Clut& c, bool plane_by_plane) {
    Section s{"clut", {}};
    Bytes& b = s.body;
    b.push_back(static_cast<std::uint8_t>(c.axes));
    b.push_back(static_cast<std::uint8_t>(c.codes.size()));
    b.push_back(0);
    for (int a = 0; a < 3; ++a) b.push_back(static_cast<std::uint8_t>(c.sizes[a]));
    if (c.axes == 4) b.push_back(static_cast<std::uint8_t>(c.sizes[3]));
    b.insert(b.end(), c.codes.begin(), c.codes.end());
    std::size_t nodes = 1;
    for (int a = 0; a < c.axes; ++a) {
        Check(c.axis_values[a].size() == static_cast<std::size_t>(c.sizes[a]), "axis table of its size");
        b.insert(b.end(), c.axis_values[a].begin(), c.axis_values[a].end());
        nodes *= static_cast<std::size_t>(c.sizes[a]);
    }
    Check(c.grid.size() == nodes * c.codes.size(), "grid of nodes x channels");
    Append(b, plane_by_plane ? PlaneByPlane(c.grid, nodes, c.codes.size()) : c.grid);
    return s;
}

Section DensitySection(const std::string& tag, int a, int b) {
    Section s{tag, {}};
    AppendU16(s.body, static_cast<std::uint32_t>(a));
    AppendU16(s.body, static_cast<std::uint32_t>(b));
    return s;
}

Section GammaSection(int gamma) {
    Section s{"gama", {}};
    AppendU16(s.body, static_cast<std::uint32_t>(gamma));
    return s;
}

Section EncodingSection(int duty_mode, int gray_value_mode) {
    return {"encd", {static_cast<std::uint8_t>(duty_mode), 0, static_cast<std::uint8_t>(gray_value_mode), 0}};
}

Section MonoSection(const std::vector<std::uint8_t>& axis, const std::vector<std::uint8_t>& values) {
    Check(axis.size() == values.size() && axis.size() <= 64, "mono table of at most 64 points");
    Section s{"mlut", {0, 0, 0, static_cast<std::uint8_t>(axis.size())}};
    s.body.insert(s.body.end(), axis.begin(), axis.end());
    s.body.insert(s.body.end(), values.begin(), values.end());
    return s;
}

Section GrayPointsSection(const GrayPoints& g) {
    Check(g.values.size() == g.codes.size() * g.breakpoints.size(), "gray values of points x channels");
    Section s{"egry", Bytes(10, 0)};
    Bytes& b = s.body;
    b[1] = static_cast<std::uint8_t>(g.codes.size());
    b[3] = static_cast<std::uint8_t>(g.breakpoints.size());
    PutU16(b, 4, static_cast<std::uint32_t>(g.gamma));
    b[6] = static_cast<std::uint8_t>(g.kind);
    b.insert(b.end(), g.codes.begin(), g.codes.end());
    b.insert(b.end(), g.breakpoints.begin(), g.breakpoints.end());
    for (auto v : g.values) AppendU16(b, v);
    return s;
}

Section GrayTableSection(const Bytes& table) {
    // Two skipped fields of lengths 2 and 3 before the table.
    Section s{"cgry", {0, 2, 0, 3, 0xAA, 0xAA, 0xBB, 0xBB, 0xBB}};
    Append(s.body, table);
    return s;
}

Section GrayMapSection(const std::array<std::uint8_t, 256>& map) {
    Section s{"gmcn", {0, 0}};
    s.body.insert(s.body.end(), map.begin(), map.end());
    return s;
}

Section SignedBytesSection(const std::string& tag, const std::vector<int>& values) {
    Section s{tag, {}};
    for (int v : values) s.body.push_back(static_cast<std::uint8_t>(v & 0xFF));
    while (s.body.size() < 4) s.body.push_back(0);
    return s;
}

Section RawSection(const std::string& tag, const Bytes& body) { return {tag, body}; }

Bytes OldLayoutGridFile(const std::array<int, 3>& sizes, int channels, const std::array<std::vector<std::uint8_t>, 3>& axes,
                        const Bytes& grid, bool plane_by_plane) {
    Bytes out(76, 0);
    out[0] = 'Q';
    out[1] = 'Y';
    out[14] = ' ';
    out[15] = '1';
    for (int a = 0; a < 3; ++a) out[72 + a] = static_cast<std::uint8_t>(sizes[a]);
    out[75] = static_cast<std::uint8_t>(channels);
    for (int a = 0; a < 3; ++a) out.insert(out.end(), axes[a].begin(), axes[a].end());
    const std::size_t nodes = static_cast<std::size_t>(sizes[0]) * sizes[1] * sizes[2];
    Check(grid.size() == nodes * static_cast<std::size_t>(channels), "grid of nodes x channels");
    Append(out, plane_by_plane ? PlaneByPlane(grid, nodes, static_cast<std::size_t>(channels)) : grid);
    return out;
}

Section InkLimit5000(int limit) {
    Section s{"inkd", Bytes(24, 0)};
    PutU16(s.body, 22, static_cast<std::uint32_t>(limit));
    return s;
}

Section InkLimit5100(const std::vector<std::pair<int, int>>& id_values) {
    Section s{"inkd", {0, static_cast<std::uint8_t>(id_values.size())}};
    for (const auto& iv : id_values) s.body.push_back(static_cast<std::uint8_t>(iv.first));
    for (const auto& iv : id_values) AppendU16(s.body, static_cast<std::uint32_t>(iv.second));
    return s;
}

Section InkLevelsSection(const InkLevels& ink) {
    const std::size_t c = ink.codes.size(), m = static_cast<std::size_t>(ink.levels);
    Check(ink.values.size() == c * m, "ink values of levels x channels");
    Section s{"abwp", Bytes(11, 0)};
    Bytes& b = s.body;
    b[1] = static_cast<std::uint8_t>(c);
    PutU16(b, 3, static_cast<std::uint32_t>(m));
    PutU16(b, 5, static_cast<std::uint32_t>(ink.gamma));
    b[8] = static_cast<std::uint8_t>(ink.scale_code);
    b.insert(b.end(), ink.codes.begin(), ink.codes.end());
    for (std::size_t i = 0; i < m; ++i) b.push_back(static_cast<std::uint8_t>(i));   // not read
    for (auto v : ink.values) AppendU16(b, v);
    return s;
}

Section ToningSection(int mode, const std::vector<ToningEntry>& entries) {
    const std::size_t n = entries.size();
    Section s{"ctcn", {0, static_cast<std::uint8_t>(n), 4, static_cast<std::uint8_t>(mode)}};
    Bytes& b = s.body;
    for (const auto& e : entries) b.push_back(static_cast<std::uint8_t>(e.category));
    for (int axis = 0; axis < 3; ++axis) {
        AppendU16(b, 75);
        AppendU16(b, static_cast<std::uint16_t>(-75));
    }
    for (const auto& e : entries)
        for (int v : e.range) AppendU16(b, static_cast<std::uint16_t>(v));
    for (const auto& e : entries)
        for (int v : e.curve) AppendU16(b, static_cast<std::uint16_t>(v));
    return s;
}

namespace {

Bytes CurveHeader(int version) {
    Bytes b(32, 0);
    static const std::uint8_t kMagic[4] = {0xFB, 0x69, 0xF7, 0xDC};
    for (int i = 0; i < 4; ++i) b[4 + i] = kMagic[i];
    PutU32(b, 8, static_cast<std::uint32_t>(version));
    return b;
}

void AppendSample(Bytes& b, int v, int width) {
    if (width == 1)
        b.push_back(static_cast<std::uint8_t>(v));
    else
        AppendU16(b, static_cast<std::uint32_t>(v));
}

void AppendLevelMajor(Bytes& b, const DotSizes& t, int width) {
    for (const auto& row : t.levels)
        for (int c = 0; c < t.components; ++c) AppendSample(b, row[c], width);
}

void AppendComponentMajor(Bytes& b, const DotSizes& t, int width) {
    for (int c = 0; c < t.components; ++c)
        for (const auto& row : t.levels) AppendSample(b, row[c], width);
}

}  // namespace

Bytes CurveV2(const DotSizes& t1, const DotSizes& t0, int w1, int w0) {
    Check(t1.levels.size() == t0.levels.size(), "equal level counts");
    Bytes b = CurveHeader(2);
    b[16] = static_cast<std::uint8_t>(t1.components);
    b[17] = static_cast<std::uint8_t>(t0.components);
    PutU16(b, 18, static_cast<std::uint32_t>(t1.levels.size()));
    b[20] = static_cast<std::uint8_t>(w1);
    b[21] = static_cast<std::uint8_t>(w0);
    AppendLevelMajor(b, t1, w1);
    AppendLevelMajor(b, t0, w0);
    PutU32(b, 0, static_cast<std::uint32_t>(b.size()));
    return b;
}

Bytes CurveV3(const DotSizes& t, int bits, int shift, int scale_kind) {
    Bytes b = CurveHeader(3);
    PutU16(b, 16, static_cast<std::uint32_t>(t.components));
    PutU16(b, 18, static_cast<std::uint32_t>(t.levels.size()));
    PutU16(b, 20, static_cast<std::uint32_t>(bits));
    PutU16(b, 22, static_cast<std::uint32_t>(shift));
    PutU16(b, 24, static_cast<std::uint32_t>(scale_kind));
    AppendLevelMajor(b, t, bits / 8);
    AppendU32(b, 0);
    for (int c = 0; c < t.components; ++c) AppendU16(b, static_cast<std::uint32_t>(t.volumes[c]));
    PutU32(b, 0, static_cast<std::uint32_t>(b.size()));
    return b;
}

Bytes CurveV4(const std::vector<DotSizes>& tables, const std::vector<std::pair<int, int>>& planes, int bits, int shift,
              int scale_kind) {
    Check(!tables.empty() && tables.size() <= 10 && planes.size() <= 10, "at most ten tables and planes");
    Bytes b = CurveHeader(4);
    const std::size_t levels = tables[0].levels.size();
    PutU16(b, 18, static_cast<std::uint32_t>(levels));
    PutU16(b, 20, static_cast<std::uint32_t>(bits));
    PutU16(b, 22, static_cast<std::uint32_t>(shift));
    PutU16(b, 24, static_cast<std::uint32_t>(scale_kind));
    PutU16(b, 32, static_cast<std::uint32_t>(tables.size()));
    PutU16(b, 34, static_cast<std::uint32_t>(planes.size()));
    b.resize(48 + 8 * planes.size(), 0);
    std::vector<std::uint32_t> record_at(tables.size());
    for (std::size_t t = 0; t < tables.size(); ++t) {
        Check(tables[t].levels.size() == levels, "equal level counts");
        record_at[t] = static_cast<std::uint32_t>(b.size());
        Bytes r(96, 0);
        PutU16(r, 8, static_cast<std::uint32_t>(tables[t].components));
        for (int c = 0; c < tables[t].components; ++c) PutU16(r, 32 + 4 * c, static_cast<std::uint32_t>(tables[t].volumes[c] * 10));
        AppendComponentMajor(r, tables[t], bits / 8);
        Append(b, r);
    }
    for (std::size_t p = 0; p < planes.size(); ++p) {
        b[48 + 8 * p] = static_cast<std::uint8_t>(planes[p].first);
        PutU32(b, 48 + 8 * p + 4, record_at.at(static_cast<std::size_t>(planes[p].second)));
    }
    PutU32(b, 0, static_cast<std::uint32_t>(b.size()));
    return b;
}

Bytes CurveV5(int mode, int full_scale, const std::vector<DotSizes>& tables, const std::vector<V5Plane>& planes,
              const std::vector<int>& formats, const std::vector<V5Curve>& curves) {
    Check(tables.size() <= 10 && planes.size() <= 10, "at most ten tables and planes");
    Bytes b = CurveHeader(5);
    PutU16(b, 16, 256);
    b[18] = static_cast<std::uint8_t>(mode);
    // Directory: kinds 0 to 3 always, 4 and 5 when there are curves.
    const bool with_curves = !curves.empty() || !formats.empty();
    const int sections = with_curves ? 6 : 4;
    const std::size_t dir = b.size();
    PutU32(b, 12, static_cast<std::uint32_t>(dir));
    b.push_back(static_cast<std::uint8_t>(sections));
    struct Pending {
        std::size_t at;
        int kind;
        int index;
    };
    std::vector<Pending> pending;
    auto section = [&](int kind, std::size_t count) {
        b.push_back(static_cast<std::uint8_t>(kind));
        b.push_back(static_cast<std::uint8_t>(count));
        b.push_back(kind == 0 ? 5 : 4);
    };
    section(0, planes.size());
    for (std::size_t p = 0; p < planes.size(); ++p) {
        b.push_back(static_cast<std::uint8_t>(planes[p].code));
        pending.push_back({b.size(), 0, static_cast<int>(p)});
        AppendU32(b, 0);
    }
    for (int kind = 1; kind < sections; ++kind) {
        const std::size_t count = kind == 1 || kind == 3 ? tables.size() : kind == 2 ? 1 : kind == 4 ? formats.size() : curves.size();
        section(kind, count);
        for (std::size_t i = 0; i < count; ++i) {
            pending.push_back({b.size(), kind, static_cast<int>(i)});
            AppendU32(b, 0);
        }
    }
    for (const Pending& p : pending) {
        PutU32(b, p.at, static_cast<std::uint32_t>(b.size()));
        switch (p.kind) {
            case 0:
                b.push_back(static_cast<std::uint8_t>(planes[p.index].table));
                b.push_back(static_cast<std::uint8_t>(planes[p.index].curve));
                break;
            case 1: {
                const DotSizes& t = tables[p.index];
                b.push_back(2);
                AppendU16(b, static_cast<std::uint32_t>(full_scale));
                b.push_back(static_cast<std::uint8_t>(t.components));
                for (int c = 0; c < t.components; ++c) {
                    AppendU16(b, static_cast<std::uint32_t>(t.volumes[c] * 10));
                    AppendU32(b, 0);
                }
                break;
            }
            case 2: b.insert(b.end(), {1, 0, 0, 0}); break;
            case 3: {
                const DotSizes& t = tables[p.index];
                Check(t.levels.size() == 256, "version-5 tables hold 256 levels");
                b.insert(b.end(), {0, 0, static_cast<std::uint8_t>(p.index), static_cast<std::uint8_t>(t.components), 0, 0});
                AppendComponentMajor(b, t, 2);
                for (int c = 0; c < t.components; ++c) b.push_back(static_cast<std::uint8_t>(c));
                break;
            }
            case 4: b.insert(b.end(), {0, 0, 2, static_cast<std::uint8_t>(formats[p.index])}); break;
            case 5:
                b.push_back(static_cast<std::uint8_t>(curves[p.index].format));
                b.push_back(static_cast<std::uint8_t>(curves[p.index].table));
                for (auto v : curves[p.index].samples) AppendU16(b, v);
                break;
        }
    }
    PutU32(b, 0, static_cast<std::uint32_t>(b.size()));
    return b;
}

Bytes CurveFile(const std::vector<std::pair<int, std::array<std::uint16_t, 256>>>& curves) {
    Check(curves.size() <= 12, "at most twelve curves");
    Bytes b(128, 0);
    PutU32(b, 8, 400);
    PutU32(b, 16, 256);
    PutU32(b, 20, 12);
    PutU32(b, 24, static_cast<std::uint32_t>(curves.size()));
    for (std::size_t k = 0; k < curves.size(); ++k) {
        PutU32(b, 32 + 8 * k, static_cast<std::uint32_t>(b.size()));
        PutU32(b, 32 + 8 * k + 4, static_cast<std::uint32_t>(curves[k].first));
        for (auto v : curves[k].second) AppendU16(b, v);
    }
    PutU32(b, 0, static_cast<std::uint32_t>(b.size()));
    return b;
}

namespace {

// Entries of a plain matrix: cell after cell; stored entry i holds the i-th smallest threshold
// of the cell, and the tag of pixel i (pixels row by row) is the rank of pixel i's threshold.
Bytes PlainEntries(int w, int h, int cw, int ch, const std::vector<int>& t) {
    Check(static_cast<int>(t.size()) == w * h && w % cw == 0 && h % ch == 0, "thresholds of W x H in whole cells");
    Bytes b;
    const int n = cw * ch;
    for (int cy = 0; cy < h / ch; ++cy) {
        for (int cx = 0; cx < w / cw; ++cx) {
            std::vector<int> pixel(n);
            for (int i = 0; i < n; ++i) pixel[i] = t[(cy * ch + i / cw) * w + cx * cw + i % cw];
            std::vector<int> order(n);
            std::iota(order.begin(), order.end(), 0);
            std::stable_sort(order.begin(), order.end(), [&](int a, int b2) { return pixel[a] < pixel[b2]; });
            std::vector<int> rank(n);
            for (int r = 0; r < n; ++r) rank[order[r]] = r;
            for (int i = 0; i < n; ++i) AppendU16(b, static_cast<std::uint32_t>((pixel[order[i]] & 4095) | (rank[i] << 12)));
        }
    }
    return b;
}

const std::uint8_t kPlainMagic[4] = {0xE7, 0xCB, 0x0D, 0x1E};

}  // namespace

Bytes PlainMatrixV1(int w, int h, int cw, int ch, const std::vector<int>& t) {
    Bytes b(36, 0);
    for (int i = 0; i < 4; ++i) b[4 + i] = kPlainMagic[i];
    PutU32(b, 8, 1);
    PutU32(b, 16, static_cast<std::uint32_t>(cw));
    PutU32(b, 20, static_cast<std::uint32_t>(ch));
    PutU32(b, 28, static_cast<std::uint32_t>(w));
    PutU32(b, 32, static_cast<std::uint32_t>(h));
    Append(b, PlainEntries(w, h, cw, ch, t));
    PutU32(b, 0, static_cast<std::uint32_t>(b.size()));
    return b;
}

Bytes PlainMatrixV2(int w, int h, int cw, int ch, int hshift, int vshift, const std::vector<int>& t, const Bytes& extra) {
    Bytes b(72, 0);
    for (int i = 0; i < 4; ++i) b[4 + i] = kPlainMagic[i];
    PutU32(b, 8, 2);
    PutU32(b, 12, static_cast<std::uint32_t>(72 + extra.size()));
    PutU32(b, 16, static_cast<std::uint32_t>(cw * ch));
    PutU32(b, 20, static_cast<std::uint32_t>(cw));
    PutU32(b, 24, static_cast<std::uint32_t>(ch));
    PutU32(b, 28, static_cast<std::uint32_t>(w * h / (cw * ch)));
    PutU32(b, 32, static_cast<std::uint32_t>(w));
    PutU32(b, 36, static_cast<std::uint32_t>(h));
    PutU32(b, 40, 4080);
    PutU32(b, 52, static_cast<std::uint32_t>(hshift));
    PutU32(b, 56, static_cast<std::uint32_t>(vshift));
    PutU32(b, 68, static_cast<std::uint32_t>(extra.size()));
    Append(b, extra);
    Append(b, PlainEntries(w, h, cw, ch, t));
    PutU32(b, 0, static_cast<std::uint32_t>(b.size()));
    return b;
}

Bytes PackedMatrix(int version, int w, int h, int bits, int shift, bool horizontal,
                   const std::vector<std::pair<int, int>>& offsets, const std::vector<int>& t) {
    Check(static_cast<int>(t.size()) == w * h, "thresholds of W x H");
    Bytes b(32, 0);
    static const std::uint8_t kMagic[4] = {0xCF, 0xF9, 0x2E, 0x47};
    for (int i = 0; i < 4; ++i) b[4 + i] = kMagic[i];
    b[9] = static_cast<std::uint8_t>(version);
    PutU16(b, 12, static_cast<std::uint32_t>(w));
    PutU16(b, 14, static_cast<std::uint32_t>(h));
    b[22] = static_cast<std::uint8_t>(bits / 8);
    b[23] = static_cast<std::uint8_t>(bits % 8);
    if (version == 2) {
        b[24] = static_cast<std::uint8_t>(shift);
        b[27] = horizontal ? 1 : 0;
        if (!offsets.empty()) {
            b[26] = 25;
            const std::size_t n = offsets.size();
            const std::size_t at = n == 4 ? 32 : (n == 5 || n == 6) ? 48 : n == 7 ? 72 : 100;
            Check(n == 4 || n == 5 || n == 6 || n == 7 || n == 8 || n == 10, "plane offsets for 4 to 8 or 10 planes");
            const std::size_t stored = n == 10 ? 8 : n;
            for (std::size_t k = 0; k < stored; ++k) {
                PutU16(b, at + 4 * k, static_cast<std::uint32_t>(offsets[k].first));
                PutU16(b, at + 4 * k + 2, static_cast<std::uint32_t>(offsets[k].second));
            }
        }
    } else {
        PutU16(b, 24, static_cast<std::uint32_t>(shift));
        b[26] = horizontal ? 1 : 0;
    }
    b.resize((b.size() + 3) & ~std::size_t{3}, 0);
    PutU16(b, 10, static_cast<std::uint32_t>(b.size()));
    const std::size_t start = b.size();
    b.resize(start + (static_cast<std::size_t>(w) * h * bits + 7) / 8, 0);
    std::size_t bit = 0;
    for (int v : t) {
        for (int k = 0; k < bits; ++k, ++bit)
            if ((static_cast<std::uint32_t>(v) >> k) & 1u) b[start + bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8));
    }
    PutU32(b, 0, static_cast<std::uint32_t>(b.size()));
    return b;
}

Bytes MatrixList(const std::vector<int>& ids) {
    Bytes b(16, 0);
    static const std::uint8_t kMagic[4] = {0xFC, 0xF9, 0x2E, 0xB8};
    for (int i = 0; i < 4; ++i) b[4 + i] = kMagic[i];
    b[8] = 1;
    b[9] = static_cast<std::uint8_t>(ids.size());
    for (int id : ids) AppendU16(b, static_cast<std::uint32_t>(id));
    PutU32(b, 0, static_cast<std::uint32_t>(b.size()));
    return b;
}

Bytes MatrixOffsets(const std::vector<std::array<int, 6>>& records) {
    Bytes b(20, 0);
    static const std::uint8_t kMagic[4] = {0xE7, 0xCB, 0x0D, 0xFF};
    for (int i = 0; i < 4; ++i) b[4 + i] = kMagic[i];
    PutU32(b, 16, static_cast<std::uint32_t>(records.size()));
    for (const auto& r : records)
        for (int v : r) b.push_back(static_cast<std::uint8_t>(v));
    PutU32(b, 0, static_cast<std::uint32_t>(b.size()));
    return b;
}

Bytes LevelCurves(int form, int cmax, const std::vector<LevelCurvePlane>& planes) {
    Bytes b = {0xA9, 0x81, 0x55, 0x27, 0x40, 0xAA, 0x35, 0x4A};
    b.resize(32, 0);
    PutU16(b, 8, 1);
    PutU16(b, 14, 1);
    PutU16(b, 16, 2);
    b[18] = static_cast<std::uint8_t>(planes.size());
    b[19] = static_cast<std::uint8_t>(cmax);
    b[20] = static_cast<std::uint8_t>(form);
    const std::size_t records = b.size();
    b.resize(records + planes.size() * (2 + 2 * cmax), 0);
    for (std::size_t p = 0; p < planes.size(); ++p) {
        const std::size_t r = records + p * (2 + 2 * cmax);
        PutU16(b, r, static_cast<std::uint32_t>(planes[p].code));
        for (std::size_t c = 0; c < planes[p].curves.size() && c < static_cast<std::size_t>(cmax); ++c) {
            PutU16(b, r + 2 + 2 * c, static_cast<std::uint32_t>(b.size()));
            for (auto v : planes[p].curves[c]) AppendU16(b, v);
        }
    }
    return b;
}

namespace {

void AppendNamedCodes(Bytes& b, const std::vector<std::pair<std::string, int>>& names) {
    b.push_back(static_cast<std::uint8_t>(names.size()));
    for (const auto& [name, code] : names) {
        b.push_back(static_cast<std::uint8_t>(name.size() + 1));
        AppendText(b, name);
        b.push_back(0);
        b.push_back(static_cast<std::uint8_t>(code));
    }
}

}  // namespace

Bytes DotSetV2(const std::vector<std::pair<std::string, int>>& micro, const std::vector<std::pair<std::string, int>>& ink_sets,
               const std::vector<DotSetEntry>& entries) {
    Bytes b = {'H', 'L', '<', 'c'};
    b.resize(32, 0);
    PutU16(b, 8, 2);
    PutU32(b, 16, static_cast<std::uint32_t>(b.size()));
    AppendNamedCodes(b, micro);
    PutU16(b, 20, static_cast<std::uint32_t>(b.size()));
    AppendNamedCodes(b, ink_sets);
    PutU16(b, 24, static_cast<std::uint32_t>(b.size()));
    b.push_back(static_cast<std::uint8_t>(entries.size()));
    const std::size_t list = b.size();
    b.resize(list + 8 * entries.size(), 0);
    for (std::size_t e = 0; e < entries.size(); ++e) {
        const DotSetEntry& d = entries[e];
        b[list + 8 * e] = static_cast<std::uint8_t>(d.ink_set);
        b[list + 8 * e + 1] = static_cast<std::uint8_t>(d.bit_form);
        b[list + 8 * e + 2] = static_cast<std::uint8_t>(d.micro_code);
        b[list + 8 * e + 3] = static_cast<std::uint8_t>(d.ink_set_code);
        PutU32(b, list + 8 * e + 4, static_cast<std::uint32_t>(b.size()));
        int total = 0;
        for (const auto& plane : d.planes) total += static_cast<int>(plane.size()) / d.width;
        b.push_back(static_cast<std::uint8_t>(total));
        b.push_back(static_cast<std::uint8_t>(d.width));
        for (const auto& plane : d.planes)
            for (int v : plane) b.push_back(static_cast<std::uint8_t>(v));
    }
    return b;
}

Bytes DotSetV1(const std::vector<std::pair<int, Bytes>>& records) {
    Bytes b = {'H', 'L', '<', 'c'};
    b.resize(12, 0);
    PutU16(b, 8, 1);
    PutU16(b, 10, static_cast<std::uint32_t>(records.size() + 1));
    for (const auto& [type, data] : records) {
        AppendU16(b, static_cast<std::uint32_t>(data.size() + 3));
        b.push_back(static_cast<std::uint8_t>(type));
        Append(b, data);
    }
    AppendU16(b, 3);
    b.push_back(255);
    return b;
}

}  // namespace zamhtc
