/*
 * Checks the stream decoder in two ways: against short streams written by hand, and against the
 * output of ZamhCompress, which must come back byte for byte. For the first, PutFirst turns a
 * symbol into its code, Bits packs the codes and Stream puts the output size in front.
 * Hand-written streams must stay short, because PutFirst knows only the first code table and the
 * decoder rebuilds its codes after 1096 symbols. The random data comes from fixed seeds, so each
 * run sees the same bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "driver/gd/halftone/zamh_stream.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::unique_ptr<ZamhDecoderState> NewState() { return std::make_unique<ZamhDecoderState>(); }

// Writes codes MSB first.
struct Bits {
    Bytes bytes;
    // Bits taken in the last byte, 0 to 7; at 0 the next bit opens a new byte.
    int used = 0;
    // Put(5, 3) on an empty object writes 1, 0, 1 from the top bit down: the byte becomes 0xA0 and
    // used becomes 3. Unused low bits stay zero.
    void Put(std::uint32_t v, int n) {
        for (int i = n - 1; i >= 0; --i) {
            if (used == 0) bytes.push_back(0);
            if ((v >> i) & 1) bytes.back() |= static_cast<std::uint8_t>(0x80 >> used);
            used = (used + 1) % 8;
        }
    }
};

// Codes of the first table (all counts 1): symbols 0..119 have 8-bit codes 0..119, symbols
// 120..391 9-bit codes 240..511.
void PutFirst(Bits& b, int symbol) {
    // The 120 short codes take up the 9-bit values 0 to 239, two each, so the long codes start at
    // 240. Symbol 258 is thus written as 378 in 9 bits.
    if (symbol < 120)
        b.Put(static_cast<std::uint32_t>(symbol), 8);
    else
        b.Put(static_cast<std::uint32_t>(240 + symbol - 120), 9);
}

// The output size n goes first, low byte first. It need not match what the codes produce, which
// lets the tests ask for less or for nothing.
Bytes Stream(std::uint32_t n, const Bits& b) {
    Bytes s(4 + b.bytes.size());
    for (int i = 0; i < 4; ++i) s[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(n >> (8 * i));
    std::copy(b.bytes.begin(), b.bytes.end(), s.begin() + 4);
    return s;
}

TEST(Stream, FirstCodeGivesEightAndNineBitCodes) {
    auto state = NewState();
    for (auto& c : state->counts) c = 1;
    ZamhBuildDecodeTable(state.get());
    for (int s = 0; s < 120; ++s) {
        EXPECT_EQ(state->code_lengths[s], 8) << s;
        EXPECT_EQ(state->codes[s], static_cast<std::uint32_t>(s));
    }
    for (int s = 120; s < kZamhSymbols; ++s) {
        EXPECT_EQ(state->code_lengths[s], 9) << s;
        EXPECT_EQ(state->codes[s], static_cast<std::uint32_t>(240 + s - 120));
    }
    EXPECT_EQ(state->total, 392);
    // The table is indexed by the next 12 bits, so an 8-bit code is shifted by 4 and a 9-bit code
    // by 3. Code 250 belongs to symbol 120 + 10 = 130.
    EXPECT_EQ(state->decode_table[0x41 << 4], 0x41);
    EXPECT_EQ(state->decode_table[(240 + 10) << 3], 130);
}

TEST(Stream, GoldenCases) {
    struct Case {
        const char* name;
        std::uint32_t n;
        std::vector<int> symbols;
        std::vector<std::pair<std::uint32_t, int>> extra;   // raw bits after the symbol at index
        Bytes expected;
    };
    // "A", then a match of class (distance 0 = last distance 1, length class 1 = value 1): copy
    // 3 bytes from one back.
    {
        Bits b;
        PutFirst(b, 'A');
        PutFirst(b, 257 + 9 * 0 + 1);
        Bytes out(4);
        auto state = NewState();
        const Bytes s = Stream(4, b);
        EXPECT_EQ(ZamhDecompress(s.data(), s.size(), out.data(), out.size(), state.get()), 4u);
        EXPECT_EQ(out, (Bytes{'A', 'A', 'A', 'A'}));
    }
    // "ab", then distance class 2 (2 + 1 extra bit: 0 -> distance 2), length class 3 (4 + 2 bits:
    // 1 -> value 5, copy 7): "ab" + "ababab" + "a"; n = 7 cuts the copy to 5.
    {
        Bits b;
        PutFirst(b, 'a');
        PutFirst(b, 'b');
        PutFirst(b, 257 + 9 * 2 + 3);
        // The extra distance bit comes before the two length bits; the decoder reads them in this
        // order.
        b.Put(0, 1);
        b.Put(1, 2);
        auto state = NewState();
        Bytes out(9);
        Bytes s = Stream(9, b);
        EXPECT_EQ(ZamhDecompress(s.data(), s.size(), out.data(), out.size(), state.get()), 9u);
        // The copy of 7 from distance 2 reads bytes it has just written, so it has to run forward
        // byte by byte; a block move would not repeat the pair.
        EXPECT_EQ(out, (Bytes{'a', 'b', 'a', 'b', 'a', 'b', 'a', 'b', 'a'}));
        // The same state object is used again, so the decoder must set up its starting code by
        // itself on each call.
        s = Stream(7, b);
        Bytes cut(7);
        EXPECT_EQ(ZamhDecompress(s.data(), s.size(), cut.data(), cut.size(), state.get()), 7u);
        EXPECT_EQ(cut, (Bytes{'a', 'b', 'a', 'b', 'a', 'b', 'a'}));
    }
}

TEST(Stream, FailuresGiveZero) {
    auto state = NewState();
    Bytes out(8);
    Bits end;
    PutFirst(end, 'x');
    PutFirst(end, kZamhEndSymbol);
    Bytes s = Stream(4, end);
    // The end symbol comes after one of the four bytes asked for, and the result is 0, not the
    // count of 1 reached so far.
    EXPECT_EQ(ZamhDecompress(s.data(), s.size(), out.data(), out.size(), state.get()), 0u) << "end symbol";
    Bits lit;
    for (int i = 0; i < 4; ++i) PutFirst(lit, 'q');
    s = Stream(4, lit);
    EXPECT_EQ(ZamhDecompress(s.data(), s.size(), out.data(), 3, state.get()), 0u) << "capacity below n";
    EXPECT_EQ(ZamhDecompress(s.data(), 3, out.data(), out.size(), state.get()), 0u) << "shorter than 4 bytes";
    const Bytes zero = {0, 0, 0, 0, 9, 9};
    // A size of 0 is not a failure: the result is 6, the length of the whole input with its four
    // size bytes.
    EXPECT_EQ(ZamhDecompress(zero.data(), zero.size(), out.data(), out.size(), state.get()), 6u) << "n = 0";
}

TEST(Stream, ExhaustedInputReadsAsZeros) {
    // No bits at all: the 12 zero bits decode symbol 0 (code 0) again and again.
    auto state = NewState();
    const Bytes s = {5, 0, 0, 0};
    // Filled with 0xEE so that the zeros expected below can only have been written by the decoder.
    Bytes out(5, 0xEE);
    EXPECT_EQ(ZamhDecompress(s.data(), s.size(), out.data(), out.size(), state.get()), 5u);
    EXPECT_EQ(out, Bytes(5, 0));
}

TEST(Stream, RebuildsAfter1096SymbolsAndThenEvery3704) {
    // 5000 literals of a skewed source: the rebuilt codes give the frequent byte a short code.
    std::mt19937 rng(3);
    Bytes data;
    for (int i = 0; i < 5000; ++i) data.push_back(rng() % 8 == 0 ? static_cast<std::uint8_t>(rng()) : 'e');
    const Bytes s = ZamhCompress(data.data(), data.size());
    auto state = NewState();
    Bytes out(data.size());
    ASSERT_EQ(ZamhDecompress(s.data(), s.size(), out.data(), out.size(), state.get()), data.size());
    EXPECT_EQ(out, data);
    // In the first table no code is shorter than 8 bits, so literals in that table alone could not
    // get below half the size.
    EXPECT_LT(s.size(), data.size() / 2);
}

TEST(Stream, RoundTripOfRandomData) {
    std::mt19937 rng(11);
    // The sizes include 1096, the symbol count before the first rebuild, and end above 64 KB.
    for (std::size_t size : {1u, 2u, 3u, 17u, 258u, 1096u, 4097u, 20000u, 70000u}) {
        for (int kind = 0; kind < 3; ++kind) {
            Bytes data(size);
            for (std::size_t i = 0; i < size; ++i) {
                // Kind 0 is hard to compress and kind 1 has four byte values. Kind 2 is a ramp
                // that steps every 7 bytes, with a random 0 or 1 added to each third byte; its
                // peak of 250 + 1 still fits a byte.
                if (kind == 0) data[i] = static_cast<std::uint8_t>(rng());
                else if (kind == 1) data[i] = static_cast<std::uint8_t>(rng() % 4);
                else data[i] = static_cast<std::uint8_t>((i / 7) % 251 + (i % 3 == 0 ? rng() % 2 : 0));
            }
            const Bytes s = ZamhCompress(data.data(), data.size());
            auto state = NewState();
            Bytes out(size);
            ASSERT_EQ(ZamhDecompress(s.data(), s.size(), out.data(), out.size(), state.get()), size)
                << size << " kind " << kind;
            EXPECT_EQ(out, data) << size << " kind " << kind;
        }
    }
}

TEST(Stream, LongRunsUseLongDistancesAndLengths) {
    Bytes data;
    std::mt19937 rng(5);
    Bytes block(9000);
    for (auto& b : block) b = static_cast<std::uint8_t>(rng());
    data = block;
    data.insert(data.end(), block.begin(), block.end());   // distance 9000 (class 14)
    data.insert(data.end(), 600, 7);                       // runs of 257
    const Bytes s = ZamhCompress(data.data(), data.size());
    // The random block hardly shrinks, so it needs about 9000 bytes by itself. The limit of 10000
    // holds only if the second copy is coded as matches that reach back 9000 bytes.
    EXPECT_LT(s.size(), 9000u + 1000u);
    auto state = NewState();
    Bytes out(data.size());
    ASSERT_EQ(ZamhDecompress(s.data(), s.size(), out.data(), out.size(), state.get()), data.size());
    EXPECT_EQ(out, data);
}

}  // namespace
