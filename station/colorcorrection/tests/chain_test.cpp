// The correction chain: the tables of each correction, their composition, the gray data record
// and the library functions over an in-memory file. Built and run in all three builds: the
// checksum below is one constant for x64, x86 and native.
#include "station/colorcorrection/ColorCorrector.h"
#include "station/colorcorrection/GrayLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace fairholt;

namespace {

// Channel 0 speaks for the others here, and the table is read straight after the setter. The
// gradation helper below needs ComputeTables in between.
Table BalanceTable(int a) {
    CColorBalance b;
    b.SetChannel0(a);
    return b.Tables()->table[0];
}

Table DensityTable(int a) {
    CColorDensity d;
    d.SetAll(a);
    return d.Tables()->table[0];
}

// Returns all three tables by value, so a caller can also check that the channels it did not bend
// stayed flat, after g is gone.
std::array<Table, 3> GradationTables(const int (&in)[3], const int (&out)[3], int channel) {
    CColorGradation g;
    g.SetChannelPoints(channel, in, out);
    g.ComputeTables();
    return g.Tables()->table;
}

// Takes the 8-bit level out of a 16-bit entry. 27689 is 108 * 256 + 41, so its level is 108.
std::uint8_t High(std::uint16_t v) { return static_cast<std::uint8_t>(v >> 8); }

// Multiplying by 257 repeats the byte in both halves: 1 becomes 0x0101 and 255 becomes 0xFFFF, so
// the identity spans the full 16-bit range and its high byte is the index itself.
bool IsIdentity(const Table& t) {
    for (int i = 0; i < 256; ++i)
        if (t[i] != i * 257) return false;
    return true;
}

}  // namespace

TEST(ColorTables, Examples) {
    struct Case {
        const char* what;
        Table table;
        int index;
        int entry;  // the 16-bit entry, or -1 to check the high byte only
        int high;
    };
    const Table b10 = BalanceTable(10), bm10 = BalanceTable(-10), d10 = DensityTable(10);
    // Balance shifts the level and saturates: 245 + 10 reaches 255 and stays there, 10 - 10
    // reaches 0. A negative balance still ends near white, since entry 255 is 65106 (level 254)
    // and not 245 * 257. The clamp rows show through the shift: 500 acts as 127 at index 0, and
    // -500 acts as -128, giving 250 - 128 = 122. Density leaves both ends fixed.
    const Case cases[] = {
        {"balance +10 at 0", b10, 0, 10 * 257, 10},
        {"balance +10 at 245", b10, 245, 65535, 255},
        {"balance +10 at 255", b10, 255, 65535, 255},
        {"balance -10 at 0", bm10, 0, 0, 0},
        {"balance -10 at 10", bm10, 10, 0, 0},
        {"balance -10 at 11", bm10, 11, 257, 1},
        {"balance -10 at 250", bm10, 250, 240 * 257, 240},
        {"balance -10 at 255", bm10, 255, 65106, 254},
        {"balance 500 clamps to 127", BalanceTable(500), 0, 127 * 257, 127},
        {"balance -500 clamps to -128 (tail)", BalanceTable(-500), 250, 122 * 257, 122},
        {"density 10 at 128", d10, 128, 27689, 108},
        {"density 10 at 255", d10, 255, 65535, 255},
        {"density 10 at 0", d10, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.entry, c.table[c.index]);
        EXPECT_EQ(c.high, High(c.table[c.index]));
    }
    EXPECT_TRUE(IsIdentity(DensityTable(0)));
    EXPECT_TRUE(IsIdentity(BalanceTable(0)));
    // Positive density darkens, negative lightens the midtones.
    EXPECT_LT(DensityTable(5)[128], 128 * 257);
    EXPECT_GT(DensityTable(-5)[128], 128 * 257);
}

TEST(ColorTables, GradationBendsOnlyItsChannel) {
    // Points whose output equals their input lie on the diagonal, so setting them must change
    // nothing in any channel.
    const auto identity = GradationTables({64, 128, 191}, {64, 128, 191}, 0);
    for (const auto& t : identity) EXPECT_TRUE(IsIdentity(t));

    // The curve passes exactly through its three points and keeps the ends at 0 and 65535. Index
    // 100 lies between two raised points, so it must be raised as well.
    const auto bent = GradationTables({64, 128, 191}, {80, 140, 200}, 0);
    EXPECT_EQ(80 * 257, bent[0][64]);
    EXPECT_EQ(140 * 257, bent[0][128]);
    EXPECT_EQ(200 * 257, bent[0][191]);
    EXPECT_EQ(0, bent[0][0]);
    EXPECT_EQ(65535, bent[0][255]);
    EXPECT_GT(bent[0][100], 100 * 257);
    EXPECT_TRUE(IsIdentity(bent[1]));
    EXPECT_TRUE(IsIdentity(bent[2]));
}

// Whatever a stored record holds, every entry is a level in range: density at and above 50,
// equal or falling inputs (zero spans), extreme outputs.
TEST(ColorTables, RecordValuesNoScreenMakes) {
    for (int a : {49, 50, 51, 127, 1000000, -1000000}) {
        SCOPED_TRACE(a);
        const Table t = DensityTable(a);
        // Stops at 254 because entry 255 is checked on its own below. As 65535 is the largest
        // entry possible, the table then never falls anywhere.
        for (int i = 1; i < 255; ++i) EXPECT_LE(t[i - 1], t[i]);
        EXPECT_EQ(65535, t[255]);
    }
    // At density 50 the table is a step: 254 still gives 0 while 255 gives full white.
    EXPECT_EQ(0, DensityTable(50)[254]);
    const int inputs[][3] = {{0, 0, 0}, {128, 128, 128}, {255, 255, 255}, {200, 100, 50}, {64, 64, 191}, {0, 255, 0}};
    const int outputs[][3] = {{255, 0, 255}, {0, 0, 0}, {255, 255, 255}, {10, 250, 10}};
    for (const auto& in : inputs)
        for (const auto& out : outputs) {
            // The middle channel is bent this time, so a curve that spills over to either
            // neighbour fails the two identity checks.
            const auto t = GradationTables(in, out, 1);
            EXPECT_TRUE(IsIdentity(t[0]));
            EXPECT_TRUE(IsIdentity(t[2]));
            // The curve always ends at (255, 255) beyond the last point below 255.
            if (std::max({in[0], in[1], in[2]}) < 255) {
                EXPECT_EQ(65535, t[1][255]);
            }
            // The second run starts from a fresh object, so a result that hung on leftover memory
            // could show up as a difference.
            EXPECT_EQ(t[1], (GradationTables(in, out, 1)[1]));  // the same every time
        }
    // Equal inputs at 128 with a jump in outputs: the curve still reaches both ends.
    const auto jump = GradationTables({128, 128, 128}, {0, 0, 255}, 2);
    EXPECT_EQ(0, jump[2][0]);
    EXPECT_EQ(65535, jump[2][255]);
}

TEST(ColorCorrector, ComposesInMapOrder) {
    CColorCorrector cc;
    // Set in the reverse order: the map still applies balance, then density, then gradation.
    const int in[3] = {64, 128, 191}, out[3] = {80, 140, 200}, id[3] = {64, 128, 191};
    // The arguments are the inputs of channels 0 to 2, then their outputs. Only channel 0 bends,
    // because the other two pairs are both the diagonal.
    cc.SetGradation(in, id, id, out, id, id);
    cc.SetDensity(10);
    // Three different balances make the channels distinguishable, so swapped channels would not go
    // unnoticed.
    cc.SetBalance(10, -10, 0);
    const Table bal0 = BalanceTable(10), bal1 = BalanceTable(-10), den = DensityTable(10);
    const auto grad = GradationTables(in, out, 0);
    const auto t = cc.ComposedTables();
    for (int k = 0; k < 256; ++k) {
        // Each stage is indexed by the high byte of the entry before it, and the low byte is
        // dropped between stages. For k = 245 balance gives 65535, so density is read at 255,
        // gives 65535 again, and gradation is read at 255.
        EXPECT_EQ(grad[0][den[bal0[k] >> 8] >> 8], t[0][k]) << k;
        EXPECT_EQ(grad[1][den[bal1[k] >> 8] >> 8], t[1][k]) << k;
        // Channel 2 has balance 0, whose table is the identity, so k goes straight into density.
        EXPECT_EQ(grad[2][den[k] >> 8], t[2][k]) << k;
    }
    std::vector<std::uint8_t> pixels = {0, 0, 0, 128, 128, 128, 255, 255, 255};
    // Source and destination are the same buffer, so correcting in place must work. The count is
    // in pixels: 3 for these 9 bytes.
    ASSERT_TRUE(cc.Apply(pixels.data(), pixels.data(), 3));
    for (int p = 0; p < 3; ++p)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(High(t[c][p == 0 ? 0 : p == 1 ? 128 : 255]), pixels[p * 3 + c]);
}

TEST(ColorCorrector, EmptyIsIdentity) {
    CColorCorrector cc;
    // The destination is filled with 7 so that an Apply that returns true without writing would
    // fail the comparison.
    std::vector<std::uint8_t> src(256 * 3), dst(256 * 3, 7);
    // Pixel i is gray i, so 256 pixels take every level through every channel.
    for (int i = 0; i < 256; ++i) src[i * 3] = src[i * 3 + 1] = src[i * 3 + 2] = static_cast<std::uint8_t>(i);
    ASSERT_TRUE(cc.Apply(src.data(), dst.data(), 256));
    EXPECT_EQ(src, dst);
}

// One constant in every build: the tables of every balance and density value and of a grid
// of gradations, folded with FNV-1a.
TEST(ColorCorrector, TablesChecksumIsTheSameInEveryBuild) {
    std::uint64_t h = 1469598103934665603ull;
    const auto fold = [&h](const Table& t) {
        for (std::uint16_t v : t) {
            // Low byte first, then high byte, taken by shifting and not from memory, so the sum
            // does not depend on the byte order of the machine. The multiplication wraps, which is
            // defined for unsigned types.
            h = (h ^ (v & 0xFF)) * 1099511628211ull;
            h = (h ^ (v >> 8)) * 1099511628211ull;
        }
    };
    // Values outside -128 to 127 clamp for balance, so this covers every distinct balance table.
    // For density the range runs past 50, into the step tables. The order of the folds is part of
    // the expected constant.
    for (int a = -128; a <= 127; ++a) {
        fold(BalanceTable(a));
        fold(DensityTable(a));
    }
    for (int p1 : {0, 32, 64, 96})
        for (int p2 : {100, 128, 160})
            for (int p3 : {180, 191, 230, 255})
                for (int shift : {-40, -5, 0, 5, 40}) {
                    const int in[3] = {p1, p2, p3};
                    // The outer points move one way and the middle one the other, so outputs can
                    // leave the byte range or fall. With p1 = 0, p2 = 100, p3 = 180 and shift -40
                    // they are -40, 140 and 160. The halving truncates toward zero: -5 / 2 is -2.
                    const int out[3] = {p1 + shift, p2 - shift, p3 + shift / 2};
                    fold(GradationTables(in, out, 0)[0]);
                }
    EXPECT_EQ(0x30f821a9fd758be6ull, h) << std::hex << h;
}

// The gray data record.
namespace {

class MemoryFile : public CGrayFileAccess {
public:
    explicit MemoryFile(std::vector<std::uint8_t> b) : bytes(std::move(b)) {}
    bool ReadAll(std::vector<std::uint8_t>& out) override {
        if (!readable) return false;
        out = bytes;
        return true;
    }
    // Keeps the contract of the interface: bytes are overwritten from the start, a short file
    // grows, and a long one keeps its tail. A refused write returns before touching anything,
    // which the update test relies on.
    bool WriteBack(const std::vector<std::uint8_t>& in) override {
        if (!writable) return false;
        if (bytes.size() < in.size()) bytes.resize(in.size());
        std::copy(in.begin(), in.end(), bytes.begin());
        return true;
    }
    std::vector<std::uint8_t> bytes;
    // The two switches fail independently, so a file can be readable and still refuse the write.
    bool readable = true;
    bool writable = true;
};

// Block order: for each channel three inputs, then three outputs. Inputs equal outputs, so this
// gradation is the identity.
const int kDefaults[18] = {64, 128, 191, 64, 128, 191, 64, 128, 191, 64, 128, 191, 64, 128, 191, 64, 128, 191};

// Builds a 26-byte record: mark, paper kind, three signed balances from byte 4, signed density at
// byte 7, then 18 gradation bytes. 0xFE reads as -2.
std::vector<std::uint8_t> Record(std::uint8_t mark) {
    std::vector<std::uint8_t> r(26, 0);
    r[0] = mark;
    r[1] = 0x4C;
    r[4] = 0xFE;
    r[5] = 0x00;
    r[6] = 0x03;
    r[7] = 0x85;  // -123
    // Gives 208 to 225: all different, so a misplaced value shows, and all above 127, so reading
    // them as signed would turn them negative.
    for (int i = 8; i < 26; ++i) r[i] = static_cast<std::uint8_t>(200 + i);
    return r;
}

// Starts every value at 11, which is neither a default nor in the test record, so a field the
// reader left alone can be told from one it set.
struct Params {
    int balance[3] = {11, 11, 11};
    int density = 11;
    int gradation[18];
    Params() { std::fill(std::begin(gradation), std::end(gradation), 11); }
    bool IsDefault() const {
        return balance[0] == 0 && balance[1] == 0 && balance[2] == 0 && density == 0 &&
               std::equal(std::begin(gradation), std::end(gradation), std::begin(kDefaults));
    }
};

}  // namespace

TEST(GrayRecord, Reading) {
    Params p;
    MemoryFile file(Record('G'));
    ASSERT_EQ(0, GavrilGetParameter(p.balance, &p.density, p.gradation, &file));
    EXPECT_EQ(-2, p.balance[0]);
    EXPECT_EQ(0, p.balance[1]);
    EXPECT_EQ(3, p.balance[2]);
    EXPECT_EQ(-123, p.density);
    // Record order (inputs of channels 0..2, outputs 0..2) into block order (per channel).
    const int expected[18] = {208, 209, 210, 217, 218, 219, 211, 212, 213, 220, 221, 222, 214, 215, 216, 223, 224, 225};
    // Channel 0 takes record bytes 8 to 10 as inputs and 17 to 19 as outputs, hence 208 to 210
    // followed by 217 to 219.
    for (int i = 0; i < 18; ++i) EXPECT_EQ(expected[i], p.gradation[i]) << i;

    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::uint8_t> shortRecord = Record('G');
    // One byte short with the right mark: a partial record is not read in part but counts as no
    // record.
    shortRecord.resize(25);
    const Case noRecord[] = {
        {"lower-case g", Record('g')},
        {"26 zeros", std::vector<std::uint8_t>(26, 0)},
        {"shorter than the record", shortRecord},
        {"empty", {}},
    };
    for (const Case& c : noRecord) {
        SCOPED_TRACE(c.what);
        Params q;
        MemoryFile f(c.bytes);
        EXPECT_EQ(-1900, GavrilGetParameter(q.balance, &q.density, q.gradation, &f));
        // The call reports an error and yet fills in the defaults, so a caller can go on with the
        // values.
        EXPECT_TRUE(q.IsDefault());
    }
    Params untouched;
    MemoryFile missing(Record('G'));
    missing.readable = false;
    // A file that cannot be opened gives the same code but leaves the outputs alone. The code does
    // not tell the two apart, so a caller must preset its variables.
    EXPECT_EQ(-1900, GavrilGetParameter(untouched.balance, &untouched.density, untouched.gradation, &missing));
    EXPECT_EQ(11, untouched.balance[0]);
    EXPECT_EQ(11, untouched.density);
}

TEST(GrayRecord, PaperKind) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        bool readable;
        int kind;
    };
    // Only byte 1 matters, read as signed: 0xFF is -1, and the second row has no valid mark but
    // still yields 0x4C. With fewer than two bytes or an unreadable file the result is 0 and kind
    // keeps its old value.
    const Case cases[] = {
        {{0x47, 0xFF}, true, -1}, {{0x00, 0x4C, 0, 0}, true, 0x4C}, {{0x47}, true, 99}, {{0x47, 0x47}, false, 99},
    };
    for (const Case& c : cases) {
        MemoryFile f(c.bytes);
        f.readable = c.readable;
        int kind = 99;
        EXPECT_EQ(0, GavrilGetPaperKind(&kind, &f));
        EXPECT_EQ(c.kind, kind);
    }
}

TEST(GrayRecord, UpdateKeepsTheTail) {
    std::vector<std::uint8_t> hundred(100);
    for (int i = 0; i < 100; ++i) hundred[i] = static_cast<std::uint8_t>(0xA0 + i);
    MemoryFile file(hundred);
    const int balance[3] = {-2, 0, 3}, density = -5;
    CColorCorrector* cc = nullptr;
    // The null gradation is stored as the default points, which is why the expected head ends in
    // six equal triples.
    ASSERT_EQ(0, GavrilInit(balance, &density, nullptr, &cc));
    ASSERT_EQ(0, GavrilColorBaseUpdate(cc, 1, &file));
    ASSERT_EQ(100u, file.bytes.size());
    const std::uint8_t head[26] = {0x47, 0x01, 0, 0, 0xFE, 0x00, 0x03, 0xFB, 64, 128, 191, 64, 128, 191, 64, 128, 191,
                                   64, 128, 191, 64, 128, 191, 64, 128, 191};
    // Bytes 2 and 3 held 0xA2 and 0xA3 and must become 0: all 26 bytes are replaced, including
    // those that carry no parameter.
    for (int i = 0; i < 26; ++i) EXPECT_EQ(head[i], file.bytes[i]) << i;
    for (int i = 26; i < 100; ++i) EXPECT_EQ(hundred[i], file.bytes[i]) << i;

    // Round trip through the reader.
    Params p;
    ASSERT_EQ(0, GavrilGetParameter(p.balance, &p.density, p.gradation, &file));
    EXPECT_EQ(-2, p.balance[0]);
    EXPECT_EQ(3, p.balance[2]);
    EXPECT_EQ(-5, p.density);

    // Shorter than the record: the whole record is written.
    MemoryFile tiny({0x47, 0x4C, 0x00});
    ASSERT_EQ(0, GavrilColorBaseUpdate(cc, -1, &tiny));
    ASSERT_EQ(26u, tiny.bytes.size());
    // A paper kind of -1 is stored as 0xFF, which GavrilGetPaperKind turns back into -1.
    EXPECT_EQ(0xFF, tiny.bytes[1]);
    EXPECT_EQ(191, tiny.bytes[25]);

    MemoryFile unreadable(hundred);
    unreadable.readable = false;
    // A failed read and a failed write return the same code, and the failed write must leave the
    // contents as they were.
    EXPECT_EQ(-2600, GavrilColorBaseUpdate(cc, 0, &unreadable));
    MemoryFile unwritable(hundred);
    unwritable.writable = false;
    EXPECT_EQ(-2600, GavrilColorBaseUpdate(cc, 0, &unwritable));
    EXPECT_EQ(hundred, unwritable.bytes);
    // A null handle or a null file is not an error: the call returns 0.
    EXPECT_EQ(0, GavrilColorBaseUpdate(nullptr, 0, &file));
    EXPECT_EQ(0, GavrilColorBaseUpdate(cc, 0, nullptr));
    GavrilExit(cc);
}

TEST(GrayLibrary, InitAndEnhance) {
    // The fixture address serves as a recognisable non-null value. It is only compared, never used
    // as a corrector, and shows that a failed init leaves the handle untouched.
    CColorCorrector* cc = reinterpret_cast<CColorCorrector*>(this);
    EXPECT_EQ(-1000, GavrilInit(nullptr, nullptr, nullptr, &cc));
    EXPECT_EQ(reinterpret_cast<CColorCorrector*>(this), cc);

    const int density = 10;
    // One non-null parameter is enough for a corrector; the missing ones leave the pixels alone.
    ASSERT_EQ(0, GavrilInit(nullptr, &density, nullptr, &cc));
    std::vector<std::uint8_t> px = {128, 0, 255, 128, 128, 128};
    const std::vector<std::uint8_t> before = px;
    EXPECT_EQ(0, GavrilDoEnhance(cc, 0, px.data(), px.data()));
    EXPECT_EQ(before, px);
    EXPECT_EQ(0, GavrilDoEnhance(cc, -3, px.data(), px.data()));
    EXPECT_EQ(before, px);
    // A null destination also returns 0. Had this call changed px, the next one would correct it a
    // second time and miss the expected 108.
    EXPECT_EQ(0, GavrilDoEnhance(cc, 2, px.data(), nullptr));
    EXPECT_EQ(0, GavrilDoEnhance(cc, 2, px.data(), px.data()));
    EXPECT_EQ((std::vector<std::uint8_t>{108, 0, 255, 108, 108, 108}), px);
    EXPECT_EQ(0, GavrilExit(cc));
    EXPECT_EQ(0, GavrilExit(nullptr));
    EXPECT_EQ(0, GavrilDoEnhance(nullptr, 2, px.data(), px.data()));
}

TEST(ColorTables, DefaultGradationIsTheIdentityAsBuiltAndAfterReset) {
    CColorGradation g;
    // The tables must be valid right after construction, before any ComputeTables call.
    for (const auto& t : g.Tables()->table) EXPECT_TRUE(IsIdentity(t));
    const int in[3] = {64, 128, 191}, out[3] = {10, 20, 30};
    g.SetChannelPoints(0, in, out);
    g.ComputeTables();
    // Proves the curve really moved; otherwise the check after Reset would pass without Reset
    // doing anything.
    EXPECT_FALSE(IsIdentity(g.Tables()->table[0]));
    g.Reset();
    for (const auto& t : g.Tables()->table) EXPECT_TRUE(IsIdentity(t));
}
