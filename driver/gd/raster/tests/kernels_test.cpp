// Shift tables, dot-mask tables and the line kernels.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "driver/gd/raster/dot_tables.h"
#include "driver/gd/raster/tests/testkit.h"

namespace kv::raster {
namespace {

using test::Harness;

struct Tables {
    Harness h;
    CbMemory mem;
    DotTables t;
    Tables(int c, int g) {
        mem.callbacks = &h.callbacks;
        t.factor = c;
        t.phases = g;
        t.tableBytes = c * g * 512;
        EXPECT_TRUE(t.block.Allocate(&mem, t.tableBytes / 2));
        SelectLineKernels(c, t.kernels);
    }
};

TEST(ShiftTables, IdentityAndShift) {
    Tables t(1, 1);
    IracBuildPageMasks(&t.t, 2, 0);
    for (int k = 0; k < 256; ++k) ASSERT_EQ(t.t.block[k], k << 8);
    IracBuildPageMasks(&t.t, 2, 1);  // one dot to the right: two bits
    for (int k = 0; k < 256; ++k) ASSERT_EQ(t.t.block[k], (k << 6) & 0xFFFF);
}

TEST(ShiftTables, TwoPhasesPackAlternateDots) {
    Tables t(2, 2);
    IracBuildPageMasks(&t.t, 2, 0);
    IracMaskContext mc;
    mc.table = t.t.ShiftTable();
    uint8_t dst[4] = {9, 9, 9, 9};
    const uint8_t src[2] = {0xFF, 0x00};
    t.t.kernels[0](src, 2, mc, dst);
    EXPECT_EQ(dst[0], 0xF0);
    EXPECT_EQ(dst[1], 0x00);
    // Phase 0 takes dots 0 and 2 of each byte, phase 1 dots 1 and 3.
    const uint8_t dots[2] = {0b11011000, 0b01100010};  // dots 3 1 2 0 | 1 2 0 2
    t.t.kernels[0](dots, 2, mc, dst);
    EXPECT_EQ(dst[0], 0b11100100);  // phase 0: 3 2 | 1 0
    mc.table = t.t.ShiftTable() + 2 * 256;
    t.t.kernels[0](dots, 2, mc, dst);
    EXPECT_EQ(dst[0], 0b01001010);  // phase 1: 1 0 | 2 2
}

TEST(LineKernels, MasksAndEmptyInput) {
    Tables t(1, 1);
    IracBuildPageMasks(&t.t, 2, 0);
    IracMaskContext mc;
    mc.table = t.t.ShiftTable();
    uint8_t dst[8];
    std::memset(dst, 7, sizeof dst);
    t.t.kernels[0](nullptr, 0, mc, dst);
    EXPECT_EQ(dst[0], 0);
    EXPECT_EQ(dst[1], 7);
    const uint8_t src[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    const uint8_t pattern[3] = {0x0F, 0xF0, 0x3C};
    mc.patternRow = pattern;
    mc.patternWidth = 3;
    mc.patternColumn = 2;
    t.t.kernels[2](src, 4, mc, dst);
    EXPECT_EQ(dst[0], 0x3C);
    EXPECT_EQ(dst[1], 0x0F);
    EXPECT_EQ(dst[2], 0xF0);
    EXPECT_EQ(dst[3], 0x3C);
    EXPECT_EQ(dst[4], 0x00);
    const uint8_t one = 0x5A;
    mc.patternRow = &one;
    mc.patternWidth = 1;
    mc.patternColumn = 0;
    t.t.kernels[2](src, 4, mc, dst);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(dst[i], 0x5A);
}

// The kernels read whole groups of c bytes: a line whose length is not a multiple of c is
// read up to c - 1 bytes past its end. Lines sit in buffers with kKernelReadMargin spare bytes,
// so under the address sanitizer these reads stay inside the allocation.
TEST(LineKernels, GroupReadsStayInsideTheMargin) {
    for (int c : {1, 2, 4, 8, 16}) {
        Tables t(c, 1);
        IracBuildPageMasks(&t.t, 2, 0);
        IracMaskContext mc;
        mc.table = t.t.ShiftTable();
        for (int n = 1; n <= 3 * c; ++n) {
            CbArray<uint8_t> line, out;
            ASSERT_TRUE(line.Allocate(&t.mem, n, kKernelReadMargin));
            ASSERT_TRUE(out.Allocate(&t.mem, n + 2));
            for (int i = 0; i < n; ++i) line[i] = static_cast<uint8_t>(i * 37 + 1);
            t.t.kernels[0](line.data(), n, mc, out.data());
            // With one phase every byte of a group is packed into the same output byte.
            for (int i = 0; i < (n - 1) / c + 1; ++i) {
                uint8_t want = 0;
                for (int b = 0; b < c && i * c + b < n + kKernelReadMargin; ++b) want |= line[i * c + b];
                EXPECT_EQ(out[i], want) << c << " " << n << " " << i;
            }
        }
    }
}

// Factor 2's kernels as the job selects them (thirty-two bytes at a time with AVX2, or sixteen
// with SSSE3, where the processor has it) and each vector form the processor has give the bytes
// of the byte-by-byte kernels: every table of a page's block
// (shift and both masks, each phase, dots of 1 and 2 bits, shifts of 0 to 5 dots), a table
// that is not a shift table, lines around the group of sixteen, and constant and cyclic
// masks from every kind of column (a pattern wider than the vector form takes, a column
// outside the pattern).
TEST(LineKernels, PairKernelsMatchTheByteByByteKernels) {
    Harness h;
    CbMemory mem;
    mem.callbacks = &h.callbacks;
    LineKernel forms[3][6], bytewise[6];
    const char* formNames[3] = {"selected", "SSSE3", "AVX2"};
    int formCount = 0;
    int formOf[3] = {};
    ASSERT_TRUE(SelectLineKernels(2, forms[formCount]));
    formOf[formCount++] = 0;
    if (SelectVectorLineKernels(2, 16, forms[formCount])) formOf[formCount++] = 1;
    if (SelectVectorLineKernels(2, 32, forms[formCount])) formOf[formCount++] = 2;
    EXPECT_FALSE(SelectVectorLineKernels(2, 8, bytewise));
    EXPECT_FALSE(SelectVectorLineKernels(4, 16, bytewise));
    ASSERT_TRUE(SelectByteLineKernels(2, bytewise));
    std::vector<uint8_t> random(512 + kKernelReadMargin);
    uint32_t x = 99;
    for (auto& b : random) b = static_cast<uint8_t>((x = x * 1664525u + 1013904223u) >> 24);
    std::vector<uint8_t> pattern(300);
    for (auto& b : pattern) b = static_cast<uint8_t>((x = x * 1664525u + 1013904223u) >> 24);
    std::vector<uint16_t> odd(512);
    for (auto& v : odd) v = static_cast<uint16_t>((x = x * 1664525u + 1013904223u) >> 16);
    for (int d : {1, 2})
        for (int e : {0, 1, 2, 3, 5}) {
            const int g = 2, m = 2;
            DotTables t;
            t.factor = 2;
            t.phases = g;
            t.tableBytes = 2 * g * 512;
            t.maskCount = m;
            ASSERT_TRUE(t.block.Allocate(&mem, (2 * m + 1) * t.tableBytes / 2));
            ASSERT_TRUE(t.maskBytes.Allocate(&mem, m));
            t.maskBytes[0] = 0xAA;
            t.maskBytes[1] = 0x3C;
            IracBuildPageMasks(&t, d, e);
            std::vector<const uint16_t*> tables;
            for (int v = 0; v < g; ++v) {
                tables.push_back(t.ShiftTable() + v * 512);
                for (int j = 0; j < m; ++j) {
                    tables.push_back(t.MaskTableA(j) + v * 512);
                    tables.push_back(t.MaskTableB(j) + v * 512);
                }
            }
            if (d == 2 && e == 0) tables.push_back(odd.data());
            for (size_t ti = 0; ti < tables.size(); ++ti)
                for (int n : {1, 2, 3, 31, 32, 33, 34, 63, 64, 65, 66, 97, 127, 128, 129, 130, 200, 512})
                    for (int wa : {1, 3, 16, 17, 40, 240, 241})
                        for (int column : {0, wa / 2, wa - 1, wa}) {
                            IracMaskContext mc;
                            mc.table = tables[ti];
                            mc.patternRow = pattern.data();
                            mc.patternWidth = wa;
                            mc.patternColumn = static_cast<int16_t>(column);
                            const uint8_t constant = static_cast<uint8_t>(0x5A ^ n);
                            mc.constMask = &constant;
                            for (int slot : {0, 2, 3}) {
                                if (slot != 2 && (wa != 1 || column != 0)) continue;   // no pattern read
                                std::vector<uint8_t> want(n + 8, 0xEE);
                                bytewise[slot](random.data(), n, mc, want.data());
                                for (int f = 0; f < formCount; ++f) {
                                    std::vector<uint8_t> got(n + 8, 0xEE);
                                    forms[f][slot](random.data(), n, mc, got.data());
                                    ASSERT_EQ(got, want) << formNames[formOf[f]] << ": d " << d << " e " << e
                                                         << " table " << ti << " n " << n << " pattern " << wa
                                                         << " from " << column << " slot " << slot;
                                }
                            }
                        }
        }
}

TEST(IracMaskTables, ThresholdRowsAreComplementary) {
    Harness h;
    CbMemory mem;
    mem.callbacks = &h.callbacks;
    auto* rec = new (mem.Allocate(sizeof(IracModeRecord))) IracModeRecord();
    rec->dotBits = 2;
    ASSERT_TRUE(rec->matrices.Allocate(&mem, 1));
    rec->matrices[0].width = 4;
    rec->matrices[0].height = 2;
    ASSERT_TRUE(rec->matrices[0].bytes.Allocate(&mem, 8));
    for (int i = 0; i < 8; ++i) rec->matrices[0].bytes[i] = static_cast<uint8_t>(i * 32);
    ASSERT_TRUE(rec->maskItems.Allocate(&mem, 1));
    IracDotMaskItem& item = rec->maskItems[0];
    item.flags = 0x40;
    item.count = 3;
    ASSERT_TRUE(item.levels.Allocate(&mem, 3));
    item.levels[0] = 0;
    item.levels[1] = 100;
    item.levels[2] = 254;
    item.thresholdRowBytes = 2;
    item.thresholdMatrix = 0;
    item.thresholdRowStep = 1;
    DotTables t;
    ASSERT_EQ(IracPrepareDotTables(&mem, &t, *rec, nullptr, 1), 0);
    ASSERT_EQ(t.items.size(), 1);
    const IracMaskTables& mt = t.items[0];
    EXPECT_EQ(mt.width, 2u);
    EXPECT_EQ(mt.height, 3u);
    EXPECT_EQ(mt.patternA[0], 0x00);  // level 0: all off in the first mask
    EXPECT_EQ(mt.patternA[1], 0x00);
    EXPECT_EQ(mt.patternB[0], 0xFF);  // and all on in the second
    // Row 1, level 100, starts at matrix row 1 (128 .. 224: off), then row 0 (0 .. 96: on).
    EXPECT_EQ(mt.patternA[2], 0x00);
    EXPECT_EQ(mt.patternA[3], 0xFF);
    // Row 2 is in the upper half: level 255 - 254 = 1, off where 1 > the matrix value.
    EXPECT_EQ(mt.patternA[4], 0xFF);
    EXPECT_EQ(mt.patternA[5], 0x3F);
    for (uint32_t i = 0; i < mt.rowLength; ++i) EXPECT_EQ(mt.patternA[i] ^ mt.patternB[i], 0xFF);
    t.items.Reset();
    t.block.Reset();
    IracFreeModeRecord(&mem, rec);
    EXPECT_EQ(h.liveBlocks, 0);
}

}  // namespace
}  // namespace kv::raster
