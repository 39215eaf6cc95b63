/*
 * Compresses a byte vector in one greedy pass into a single final block of fixed Huffman codes,
 * framed as a zlib stream. At each position ZlibDeflate looks up earlier occurrences of the next
 * three bytes through a hash table and chains, then emits either a match or a literal. Everything
 * inside the block passes through one BitWriter, which holds back incomplete bytes, so it has to
 * be flushed before the checksum is appended directly to the output.
 */
#include "tools/kit/Deflate.h"

#include <algorithm>
#include <cstddef>

namespace afx::testing {
namespace {

constexpr size_t kWindow = 32768;   // the farthest a match may look back
constexpr size_t kMinMatch = 3;
constexpr size_t kMaxMatch = 258;
constexpr int kHashBits = 15;
constexpr int kChainDepth = 32;     // candidates tried for one match

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                        193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Bits into bytes, least significant bit first, as deflate packs them.
class BitWriter {
public:
    explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}

    void Put(uint32_t bits, int count) {
        // Fewer than 8 bits are pending between calls, so the new bits always fit in the 64-bit
        // accumulator.
        pending_ |= static_cast<uint64_t>(bits) << used_;
        used_ += count;
        while (used_ >= 8) {
            out_.push_back(static_cast<uint8_t>(pending_));
            pending_ >>= 8;
            used_ -= 8;
        }
    }

    // A Huffman code goes out from its most significant bit.
    void PutCode(uint32_t code, int length) {
        // Put sends the lowest bit first, so the code is mirrored: code 1 of length 7 becomes
        // 0x40.
        uint32_t reversed = 0;
        for (int i = 0; i < length; ++i, code >>= 1) reversed = (reversed << 1) | (code & 1);
        Put(reversed, length);
    }

    void Flush() {
        // Zero bits fill up the last byte; on a byte boundary nothing is added.
        if (used_ > 0) Put(0, 8 - used_);
    }

private:
    std::vector<uint8_t>& out_;
    uint64_t pending_ = 0;
    int used_ = 0;
};

// A literal/length symbol in the fixed code.
void PutSymbol(BitWriter& w, uint32_t symbol) {
    // Each range has its own code length and start. Literal 200 becomes 0x190 + 56 = 0x1C8 in 9
    // bits; symbol 256, the block's end, is seven zero bits.
    if (symbol < 144)
        w.PutCode(0x30 + symbol, 8);
    else if (symbol < 256)
        w.PutCode(0x190 + symbol - 144, 9);
    else if (symbol < 280)
        w.PutCode(symbol - 256, 7);
    else
        w.PutCode(0xC0 + symbol - 280, 8);
}

// Takes the last table entry not above the value and sends the remainder as extra bits. Length 20
// gives entry 12 (base 19), so symbol 269 and 2 extra bits holding 1; distance 100 gives entry 13
// (base 97) and 5 extra bits holding 3. Length must be 3 to 258 and distance 1 to 32768, or the
// searches and remainders leave the tables.
void PutMatch(BitWriter& w, size_t length, size_t distance) {
    int l = 28;
    while (kLengthBase[l] > length) --l;
    PutSymbol(w, 257 + static_cast<uint32_t>(l));
    w.Put(static_cast<uint32_t>(length - kLengthBase[l]), kLengthExtra[l]);
    int d = 29;
    while (kDistanceBase[d] > distance) --d;
    w.PutCode(static_cast<uint32_t>(d), 5);
    w.Put(static_cast<uint32_t>(distance - kDistanceBase[d]), kDistanceExtra[d]);
}

uint32_t Adler32(const std::vector<uint8_t>& data) {
    uint32_t a = 1, b = 0;
    size_t at = 0;
    while (at < data.size()) {
        // 5552 bytes is the most that cannot overflow 32 bits before the modulo.
        const size_t end = std::min(data.size(), at + 5552);
        for (; at < end; ++at) {
            a += data[at];
            b += a;
        }
        a %= 65521;
        b %= 65521;
    }
    return (b << 16) | a;
}

}  // namespace

// Empty input skips the loop and still gives a whole stream: 78 01, 03 00 for the block, 00 00 00
// 01 for the checksum.
std::vector<uint8_t> ZlibDeflate(const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out = {0x78, 0x01};   // deflate, 32 KiB window, no dictionary
    BitWriter w(out);
    w.Put(1, 1);   // the last block
    w.Put(1, 2);   // of the fixed codes

    const size_t n = data.size();
    // The positions of each 3-byte string's hash, latest first, chained through the window.
    std::vector<int32_t> head(size_t{1} << kHashBits, -1);
    // A ring indexed by position modulo the window: position 40000 reuses the slot of 7232, which
    // is exactly 32768 back.
    std::vector<int32_t> previous(kWindow, -1);
    const auto hash = [&](size_t i) {
        const uint32_t v = data[i] | (data[i + 1] << 8) | (static_cast<uint32_t>(data[i + 2]) << 16);
        return (v * 2654435761u) >> (32 - kHashBits);
    };
    const auto insert = [&](size_t i) {
        // The hash reads three bytes, so the last two positions are never entered.
        if (i + kMinMatch > n) return;
        const uint32_t h = hash(i);
        previous[i % kWindow] = head[h];
        head[h] = static_cast<int32_t>(i);
    };

    size_t i = 0;
    while (i < n) {
        size_t bestLength = 0, bestDistance = 0;
        if (i + kMinMatch <= n) {
            const size_t limit = std::min(kMaxMatch, n - i);
            // Position i is not in the table yet, so it can't find itself at distance 0. Different
            // strings may share a hash, which is why the bytes are compared below.
            int32_t candidate = head[hash(i)];
            for (int tried = 0; candidate >= 0 && tried < kChainDepth; ++tried) {
                const size_t c = static_cast<size_t>(candidate);
                if (i - c > kWindow) break;   // the chain only gets older
                size_t length = 0;
                while (length < limit && data[c + length] == data[i + length]) ++length;
                if (length > bestLength) {
                    bestLength = length;
                    bestDistance = i - c;
                    if (length == limit) break;
                }
                candidate = previous[c % kWindow];
            }
        }
        // A match may overlap its own output: ten equal bytes become one literal and a match of
        // length 9 at distance 1.
        if (bestLength >= kMinMatch) {
            PutMatch(w, bestLength, bestDistance);
            // Positions inside the match are entered as well, so later matches can start there.
            for (size_t k = 0; k < bestLength; ++k) insert(i + k);
            i += bestLength;
        } else {
            PutSymbol(w, data[i]);
            insert(i);
            ++i;
        }
    }
    PutSymbol(w, 256);   // the end of the block
    w.Flush();
    const uint32_t adler = Adler32(data);
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(adler >> s));
    return out;
}

}  // namespace afx::testing
