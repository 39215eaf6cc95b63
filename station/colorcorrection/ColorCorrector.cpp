/*
 * Turns balance, density and gradation values into 16-bit lookup tables, chains them and maps
 * 3-byte pixels through the result. Each setter of the corrector keeps the raw values, creates its
 * correction in a map on first use and refills that correction's tables. Composition walks the map
 * in key order and feeds the high byte of one stage into the next. Gradation fits a spline through
 * five points per channel, so points have to be set before its tables are computed. The record
 * functions store the raw values as single bytes, not the tables.
 */
#include "station/colorcorrection/ColorCorrector.h"

#include "driver/gd/exactmath/exact_math.h"

#include <algorithm>
#include <cmath>

namespace fairholt {

namespace {

// These strings are the map keys, and their alphabetical order is the order in which the
// corrections run. Changing one can reorder the chain and so change the colours.
const char kBalanceName[] = "CColorBalance";
const char kDensityName[] = "CColorDensity";
const char kGradationName[] = "CColorGradation";

// Clamping comes before the narrowing cast, which would otherwise wrap: a balance of -10 at entry
// 0 gives -2570, which has to become 0.
std::uint16_t Clamp16(long value) { return static_cast<std::uint16_t>(std::clamp(value, 0L, 65535L)); }

// Truncation toward zero that lets a value a few ulps below a whole number (what the curve
// formulas give for the exact levels of an identity) count as that number.
constexpr double kTruncationSlack = 1e-6;

// A 16-bit entry from a double in 0..65535 that may be anything a stored record makes of the
// formulas (NaN and infinities included).
std::uint16_t Entry(double v) {
    // The negated test is true for NaN too, so NaN never reaches the integer cast, where it would
    // be undefined.
    if (!(v > 0.0)) return 0;  // also NaN
    if (v >= 65535.0) return 65535;
    return static_cast<std::uint16_t>(std::min(v + kTruncationSlack, 65535.0));
}

// A level in 0..255 from the curve, times 257.
std::uint16_t LevelEntry(double level) {
    // Multiplying by 257 repeats the byte in both halves, so 128 becomes 32896 (0x8080) and its
    // high byte is 128 again.
    if (!(level > 0.0)) return 0;
    if (level >= 255.0) return 65535;
    return Entry(level * 257.0);
}

// A span between two levels; a zero span (equal levels in a stored record) counts as 1e-30,
// as it does when the curve is evaluated.
double Span(double from, double to) {
    const double h = to - from;
    return h == 0.0 ? 1e-30 : h;
}

}  // namespace

CInterrupt::CInterrupt() {
    for (auto& t : table)
        for (int i = 0; i < 256; ++i) t[i] = static_cast<std::uint16_t>(i * 257);
}

// Shifts every level by the balance and clamps at both ends. With +10, entry 250 would be 260 *
// 257 and is held at 65535.
void CColorBalance::FillTable(Table& table, int value) {
    const int a = std::clamp(value, -128, 127);
    for (int i = 0; i < 256; ++i) {
        if (i < 250 || a >= 0) {
            table[i] = Clamp16(static_cast<long>(a + i) * 257);
        } else {
            // A negative balance still climbs to near white over the last six entries.
            const double b = a + 250;
            // The slope that would reach 256 six steps after entry 250. For a balance of -20, b is
            // 230 and c is 4.33, so entry 255 is 251.67 * 257 = 64678 instead of the 235 * 257 a
            // plain shift would give.
            const double c = (256.0 - b) / 6.0;
            table[i] = static_cast<std::uint16_t>(std::clamp(((i - 250) * c + b) * 257.0, 0.0, 65535.0));
        }
    }
}

// A power curve: entry i is (i / 255) ^ (1 / d) * 65535, computed as exp(e * ln). A value of 25
// gives d = 0.5 and e = 2, so entry 128 drops to about 16512; negative values make e less than 1
// and brighten. Zero gives the identity.
void CColorDensity::FillTable(Table& table, int value) {
    const double d = 1.0 - 0.02 * value;
    if (!(d > 0.0)) {
        // 50 and above: the limit of an ever steeper curve, black up to the last entry.
        table.fill(0);
        table[255] = 65535;
        return;
    }
    const double e = 1.0 / d;
    // ln(i / 255) once per process: the tables are built on every correction.
    static const std::array<double, 256> logs = [] {
        std::array<double, 256> l{};
        for (int i = 1; i < 256; ++i) l[static_cast<std::size_t>(i)] = kv_exact::Log(i / 255.0);
        return l;
    }();
    // ln 0 is not finite, so slot 0 of the logarithms is left unused and black is set directly.
    table[0] = 0;
    for (int i = 1; i < 256; ++i) {
        table[i] = Entry(kv_exact::Exp(e * logs[static_cast<std::size_t>(i)]) * 65535.0);
    }
}

// The curve is computed once and copied, which spares two more rounds of 255 exponentials.
void CColorDensity::SetAll(int value) {
    FillTable(m_tables.table[0], value);
    m_tables.table[1] = m_tables.table[0];
    m_tables.table[2] = m_tables.table[0];
}

void CSpline::Allocate(int n) {
    m_count = n;
    m_y2.assign(static_cast<std::size_t>(n), 0.0);
    // The solver keeps one intermediate value for each point but the last, hence n - 1 entries.
    m_work.assign(static_cast<std::size_t>(n > 1 ? n - 1 : 0), 0.0);
}

// Keeps the two pointers without copying the points, so the arrays must outlive the spline. After
// a change to the points this has to be called again, because the second derivatives were solved
// for the old ones. Both ends are made natural.
void CSpline::SetPoints(int n, const double* x, const double* y, bool allocate) {
    if (allocate || m_count != n) Allocate(n);
    m_x = x;
    m_y = y;
    SecondDerivatives(1e30, 1e30);
}

// Solves the tridiagonal system for the second derivatives in two passes. Going forward, m_y2
// temporarily holds the elimination factors and m_work the reduced right-hand sides; going back,
// m_y2 is overwritten with the answers. For points on a straight line with natural ends they are
// all zero.
void CSpline::SecondDerivatives(double slopeStart, double slopeEnd) {
    const int n = m_count;
    if (n < 2) return;
    const double* x = m_x;
    const double* y = m_y;
    std::vector<double>& u = m_work;
    if (slopeStart > 0.99e30) {
        m_y2[0] = u[0] = 0.0;
    } else {
        const double h = Span(x[0], x[1]);
        m_y2[0] = -0.5;
        u[0] = (3.0 / h) * ((y[1] - y[0]) / h - slopeStart);
    }
    for (int i = 1; i < n - 1; ++i) {
        const double sig = (x[i] - x[i - 1]) / Span(x[i - 1], x[i + 1]);
        const double p = sig * m_y2[i - 1] + 2.0;
        m_y2[i] = (sig - 1.0) / p;
        const double du = (y[i + 1] - y[i]) / Span(x[i], x[i + 1]) - (y[i] - y[i - 1]) / Span(x[i - 1], x[i]);
        u[i] = (6.0 * du / Span(x[i - 1], x[i + 1]) - sig * u[i - 1]) / p;
    }
    double qn = 0.0, un = 0.0;
    if (!(slopeEnd > 0.99e30)) {
        const double h = Span(x[n - 2], x[n - 1]);
        qn = 0.5;
        un = (3.0 / h) * (slopeEnd - (y[n - 1] - y[n - 2]) / h);
    }
    m_y2[n - 1] = (un - qn * u[n - 2]) / (qn * m_y2[n - 2] + 1.0);
    // Runs downwards because each entry needs the finished one above it.
    for (int k = n - 2; k >= 0; --k) m_y2[k] = m_y2[k] * m_y2[k + 1] + u[k];
}

// Finds the enclosing segment by bisection and evaluates its cubic; the x values must be
// ascending. For 100 on the default points the search ends at 64..128, with a = 0.4375 and b =
// 0.5625, giving 28 + 72 = 100. With fewer than two points the input comes back unchanged.
double CSpline::Evaluate(double xv) const {
    if (m_count < 2 || m_x == nullptr) return xv;
    int lo = 0, hi = m_count - 1;
    while (hi - lo > 1) {
        const int k = (hi + lo) >> 1;
        if (m_x[k] > xv)
            hi = k;
        else
            lo = k;
    }
    double h = m_x[hi] - m_x[lo];
    if (h == 0.0) h = 1e-30;
    const double a = (m_x[hi] - xv) / h;
    const double b = (xv - m_x[lo]) / h;
    return a * m_y[lo] + b * m_y[hi] + ((a * a * a - a) * m_y2[lo] + (b * b * b - b) * m_y2[hi]) * (h * h) / 6.0;
}

// The copy shares the caller's point arrays with the source, so they must outlive both splines.
void CSpline::CopyFrom(const CSpline& other) {
    m_count = other.m_count;
    m_x = other.m_x;
    m_y = other.m_y;
    m_y2 = other.m_y2;
    m_work = other.m_work;
}

// A count of 0 makes Evaluate return its argument, so the point pointers left behind are not read.
void CSpline::Free() {
    m_count = 0;
    m_y2.clear();
    m_work.clear();
}

CColorGradation::CColorGradation() {
    // The default curves are the identity, which the tables already hold.
    SetDefaultPoints();
}

// The splines point into this object's own m_x and m_y, so the object must stay at one address
// while they are in use.
void CColorGradation::SetDefaultPoints() {
    for (int c = 0; c < 3; ++c) {
        m_x[c] = {0.0, 64.0, 128.0, 191.0, 255.0};
        m_y[c] = m_x[c];
        m_splines[c] = std::make_unique<CSpline>();
        m_splines[c]->SetPoints(5, m_x[c].data(), m_y[c].data(), true);
    }
}

void CColorGradation::Reset() {
    SetDefaultPoints();
    ComputeTables();
}

// The tables keep their contents; a later ComputeTables treats a missing spline as the identity.
void CColorGradation::DeleteSplines() {
    for (auto& s : m_splines) s.reset();
}

// Replaces only the three inner points; the ends stay at 0 and 255. The channel must be 0..2, and
// the tables stay as they were until ComputeTables runs.
void CColorGradation::SetChannelPoints(int channel, const int* inputs, const int* outputs) {
    auto& x = m_x[static_cast<std::size_t>(channel)];
    auto& y = m_y[static_cast<std::size_t>(channel)];
    for (int k = 0; k < 3; ++k) {
        x[static_cast<std::size_t>(k + 1)] = inputs[k];
        y[static_cast<std::size_t>(k + 1)] = outputs[k];
    }
    auto& spline = m_splines[static_cast<std::size_t>(channel)];
    if (!spline) spline = std::make_unique<CSpline>();
    spline->SetPoints(5, x.data(), y.data(), true);
}

void CColorGradation::ComputeTables() {
    for (int c = 0; c < 3; ++c) {
        const CSpline* spline = m_splines[static_cast<std::size_t>(c)].get();
        Table& t = m_tables.table[static_cast<std::size_t>(c)];
        // A cubic can overshoot between its points, and LevelEntry holds such levels within
        // 0..255.
        for (int i = 0; i < 256; ++i) t[static_cast<std::size_t>(i)] = LevelEntry(spline ? spline->Evaluate(i) : i);
    }
}

CColorCorrector::CColorCorrector() {
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 3; ++k) {
            // Each channel takes six slots, inputs first: channel 1 has its inputs at 6..8 and its
            // outputs at 9..11.
            gradation[c * 6 + k] = kDefaultLevels[k];
            gradation[c * 6 + 3 + k] = kDefaultLevels[k];
        }
}

// Creates the correction on first use and returns the same object afterwards. The downcast is
// unchecked, so a name must always be paired with the same T.
template <class T>
T& CColorCorrector::Get(const char* name) {
    auto& slot = m_corrections[name];
    if (!slot) slot = std::make_unique<T>();
    return static_cast<T&>(*slot);
}

void CColorCorrector::SetBalance(int c0, int c1, int c2) {
    balance[0] = c0;
    balance[1] = c1;
    balance[2] = c2;
    auto& b = Get<CColorBalance>(kBalanceName);
    b.SetChannel0(c0);
    b.SetChannel1(c1);
    b.SetChannel2(c2);
}

void CColorCorrector::SetDensity(int value) {
    density = value;
    Get<CColorDensity>(kDensityName).SetAll(value);
}

void CColorCorrector::SetGradation(const int* in0, const int* in1, const int* in2,
                                   const int* out0, const int* out1, const int* out2) {
    const int* in[3] = {in0, in1, in2};
    const int* out[3] = {out0, out1, out2};
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 3; ++k) {
            gradation[c * 6 + k] = in[c][k];
            gradation[c * 6 + 3 + k] = out[c][k];
        }
    auto& g = Get<CColorGradation>(kGradationName);
    g.SetPointsChannel0(in0, out0);
    g.SetPointsChannel1(in1, out1);
    g.SetPointsChannel2(in2, out2);
    g.ComputeTables();
}

// Starting from the identity lets the first correction come through unchanged. With a balance of
// +10, entry 100 becomes 28270, whose high byte 110 then selects the density entry.
std::array<Table, 3> CColorCorrector::ComposedTables() const {
    std::array<Table, 3> t = CInterrupt().table;
    for (const auto& entry : m_corrections) {
        const CInterrupt* tables = entry.second->Tables();
        if (tables == nullptr) continue;
        for (int c = 0; c < 3; ++c)
            for (auto& v : t[static_cast<std::size_t>(c)]) v = tables->table[static_cast<std::size_t>(c)][v >> 8];
    }
    return t;
}

bool CColorCorrector::Apply(const std::uint8_t* src, std::uint8_t* dst, std::size_t count) const {
    // Checked before any pixel is written, so a false result leaves dst untouched.
    for (const auto& entry : m_corrections)
        if (entry.second->Tables() == nullptr) return false;
    const std::array<Table, 3> t = ComposedTables();
    // The high bytes are all a pixel needs.
    std::uint8_t lut[3][256];
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 256; ++k) lut[c][k] = static_cast<std::uint8_t>(t[static_cast<std::size_t>(c)][static_cast<std::size_t>(k)] >> 8);
    for (std::size_t i = 0; i < count; ++i) {
        dst[0] = lut[0][src[0]];
        dst[1] = lut[1][src[1]];
        dst[2] = lut[2][src[2]];
        src += 3;
        dst += 3;
    }
    return true;
}

// Layout: mark at 0, paper kind at 1, zeros at 2 and 3, balance at 4..6, density at 7, all inputs
// at 8..16, all outputs at 17..25. The buffer must hold 26 bytes.
void MakeGrayRecord(const CColorCorrector& cc, int paperKind, std::uint8_t* record) {
    CColorBaseUpdate access;
    // Keeps the low eight bits: -20 is stored as 236 and is read back through a signed byte as
    // -20.
    const auto low = [](int v) { return static_cast<std::uint8_t>(static_cast<unsigned>(v) & 0xFFu); };
    access.WriteByte(record, 0, kGrayRecordMark);
    access.WriteByte(record, 1, low(paperKind));
    access.WriteByte(record, 2, 0);
    access.WriteByte(record, 3, 0);
    for (int c = 0; c < 3; ++c) access.WriteByte(record, static_cast<std::size_t>(4 + c), low(cc.balance[c]));
    access.WriteByte(record, 7, low(cc.density));
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 3; ++k) {
            access.WriteByte(record, static_cast<std::size_t>(8 + c * 3 + k), low(cc.gradation[c * 6 + k]));
            access.WriteByte(record, static_cast<std::size_t>(17 + c * 3 + k), low(cc.gradation[c * 6 + 3 + k]));
        }
}

bool ReadGrayRecord(const std::uint8_t* bytes, std::size_t size, int balance[3], int* density, int gradation[18]) {
    CColorBaseUpdate access;
    // The pointer and size tests come first so that byte 0 is read only when it exists.
    const bool present = bytes != nullptr && size >= kGrayDataSize && access.ReadByte(bytes, 0) == kGrayRecordMark;
    for (int c = 0; c < 3; ++c) {
        balance[c] = present ? static_cast<std::int8_t>(access.ReadByte(bytes, static_cast<std::size_t>(4 + c))) : 0;
        for (int k = 0; k < 3; ++k) {
            // Levels are read as unsigned bytes, unlike balance and density; as a signed byte 191
            // would come back as -65.
            gradation[c * 6 + k] = present ? access.ReadByte(bytes, static_cast<std::size_t>(8 + c * 3 + k)) : kDefaultLevels[k];
            gradation[c * 6 + 3 + k] = present ? access.ReadByte(bytes, static_cast<std::size_t>(17 + c * 3 + k)) : kDefaultLevels[k];
        }
    }
    *density = present ? static_cast<std::int8_t>(access.ReadByte(bytes, 7)) : 0;
    return present;
}

}  // namespace fairholt
