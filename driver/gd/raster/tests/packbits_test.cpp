// Run-length coding: the coders' vectors, round trips, the final literal and the size query.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <vector>

#include "driver/gd/raster/packbits.h"

namespace kv::raster {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Code(const Bytes& in, int m, bool negative) {
    Bytes out(2 * in.size() + 2, 0xEE);
    const int n = PackBitsCode(in.data(), static_cast<int>(in.size()), m, negative, out.data());
    out.resize(n);
    return out;
}

TEST(PackBits, Vectors) {
    struct Case {
        Bytes in;
        int m;
        Bytes plain, negative;
    };
    const Case cases[] = {
        {{'a', 'b', 'c'}, 3, {0x02, 'a', 'b', 'c'}, {0x02, 'a', 'b', 'c'}},
        {Bytes(10, 0), 3, {0xF7, 0x00}, {0xF7, 0x00}},
        {{0x78, 0x79, 0x79, 0x79, 0x79, 0x79}, 3, {0x02, 0x78, 0x79, 0x79, 0xFE, 0x79}, {0x00, 0x78, 0xFC, 0x79}},
        {{0x41, 0x42}, 3, {0x01, 0x41, 0x42}, {0x01, 0x41, 0x42}},  // shorter than m: one literal
        {{}, 3, {}, {}},
        {{5}, 1, {0x00, 5}, {0x00, 5}},  // a run of one with m = 1: count 0, one byte
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Code(c.in, c.m, false), c.plain);
        EXPECT_EQ(Code(c.in, c.m, true), c.negative);
    }
}

TEST(PackBits, NoEmptyFinalLiteral) {
    // Input that ends exactly with a run: nothing may follow the run's two bytes.
    const Bytes in = {1, 2, 3, 9, 9, 9, 9};
    for (bool negative : {false, true}) {
        const Bytes out = Code(in, 3, negative);
        ASSERT_GE(out.size(), 2u);
        EXPECT_EQ(out[out.size() - 2], static_cast<uint8_t>(1 - 4));
        EXPECT_EQ(out.back(), 9);
        EXPECT_EQ(PackBitsCode(in.data(), 7, 3, negative, nullptr), static_cast<int>(out.size()));
    }
    EXPECT_EQ(Code(Bytes(256, 7), 3, true), (Bytes{0x81, 7, 0x81, 7}));
}

// The coder as the format describes it, step by step: measure a run; code it when it is long
// enough; otherwise grow a literal run by run until a long run starts or 128 bytes are reached.
Bytes Reference(const Bytes& in, int m, bool negative) {
    Bytes out;
    const int len = static_cast<int>(in.size());
    const int need = std::max(m, 1);
    auto runAt = [&](int at, int limit) {
        int n = 1;
        while (n < limit && in[at + n] == in[at]) ++n;
        return n;
    };
    int pos = 0, carried = -1;
    while (len - pos >= need) {
        const int remaining = len - pos;
        const int run = carried >= 0 ? carried : runAt(pos, std::min(remaining, 128));
        carried = -1;
        if (run >= need) {
            out.push_back(static_cast<uint8_t>(1 - run));
            out.push_back(in[pos]);
            pos += run;
            continue;
        }
        int k = negative ? run : need;
        while (k < remaining) {
            const int r2 = runAt(pos + k, std::min(remaining - k, 128));
            if (r2 >= need) {
                carried = r2;
                break;
            }
            k += r2;
            if (k >= 128) {
                carried = k - 127;
                k = 127;
                break;
            }
        }
        out.push_back(static_cast<uint8_t>(k - 1));
        out.insert(out.end(), in.begin() + pos, in.begin() + pos + k);
        pos += k;
    }
    if (len - pos >= 1) {
        out.push_back(static_cast<uint8_t>(len - pos - 1));
        out.insert(out.end(), in.begin() + pos, in.end());
    }
    return out;
}

// Lines of noise, of short runs, of dots between zeros, of long runs, and of stretches (a run
// or noise, 1 to 300 bytes each): runs and literals across the scan's words, the 128-byte runs
// and the 127-byte literal cut, at every run parameter form.
TEST(PackBits, WordScanCodesLikeTheStepwiseCoder) {
    std::mt19937 rng(11);
    for (int trial = 0; trial < 5000; ++trial) {
        const int len = static_cast<int>(rng() % (trial % 10 == 9 ? 1200 : 600));
        Bytes in(len);
        const int style = trial % 5;
        if (style == 4) {
            for (int i = 0; i < len;) {
                const int n = std::min(len - i, static_cast<int>(1 + rng() % 300));
                const bool run = rng() % 2 == 0;
                const uint8_t v = static_cast<uint8_t>(rng());
                for (int k = 0; k < n; ++k) in[i + k] = run ? v : static_cast<uint8_t>(rng() % 4 == 0 ? v : rng());
                i += n;
            }
        }
        for (auto& b : in) {
            if (style == 4) break;
            const uint32_t r = rng();
            b = style == 0 ? static_cast<uint8_t>(r) : style == 1 ? static_cast<uint8_t>(r % 3) :
                style == 2 ? static_cast<uint8_t>(r % 16 < 13 ? 0 : r >> 8) : static_cast<uint8_t>((r % 64) == 0 ? r >> 8 : 0x55);
        }
        for (int m : {1, 2, 3, 4, 5, 8, 9, 16, 17, 60, 127})
            for (bool negative : {false, true})
                ASSERT_EQ(Code(in, m, negative), Reference(in, m, negative)) << trial << " " << m << " " << negative;
    }
}

TEST(PackBits, RoundTripsAndBounds) {
    std::mt19937 rng(7);
    for (int trial = 0; trial < 3000; ++trial) {
        const int len = static_cast<int>(rng() % 700);
        Bytes in(len);
        const int alphabet = 1 + static_cast<int>(rng() % 4);
        for (auto& b : in) b = static_cast<uint8_t>(rng() % 8 < 5 ? 0 : rng() % alphabet + 1);
        if (trial % 5 == 0)
            for (auto& b : in) b = static_cast<uint8_t>(rng());
        for (int m = 1; m <= 6; ++m)
            for (bool negative : {false, true}) {
                const Bytes out = Code(in, m, negative);
                ASSERT_LE(out.size(), 2 * in.size());
                EXPECT_EQ(PackBitsCode(in.data(), len, m, negative, nullptr), static_cast<int>(out.size()));
                Bytes back;
                ASSERT_EQ(PackBitsDecode(out.data(), static_cast<int>(out.size()), len, &back),
                          static_cast<int>(out.size()))
                    << "len " << len << " m " << m;
                EXPECT_EQ(back, in);
                // Literals stay at most 127 bytes.
                for (size_t i = 0; i < out.size();) {
                    const uint8_t c = out[i];
                    ASSERT_NE(c, 0x80);
                    if (c < 0x80) {
                        ASSERT_LT(c, 127);
                        i += c + 2u;
                    } else {
                        i += 2;
                    }
                }
            }
    }
}

TEST(PackBits, SizeQueryFollowsTheRunParameter) {
    const Bytes in = {0x78, 0x79, 0x79, 0x79, 0x79, 0x79};
    EXPECT_EQ(IracPackedSizeFor(-3, in.data(), 6), 4);
    EXPECT_EQ(IracPackedSizeFor(3, in.data(), 6), 6);
    EXPECT_EQ(IracPackedSizeFor(0, in.data(), 6), INT_MAX);
}

TEST(PackBits, DecoderRefusesShortData) {
    Bytes out;
    const Bytes truncated = {0x05, 1, 2};
    EXPECT_EQ(PackBitsDecode(truncated.data(), 3, 6, &out), -1);
    const Bytes overshoot = {0xFC, 1};  // five bytes where three are expected
    out.clear();
    EXPECT_EQ(PackBitsDecode(overshoot.data(), 2, 3, &out), -1);
}

}  // namespace
}  // namespace kv::raster
