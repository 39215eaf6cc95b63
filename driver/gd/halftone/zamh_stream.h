// Table stream: a byte-oriented sliding-window code whose literals and matches share one
// alphabet of 392 symbols, Huffman-coded with a code rebuilt from the symbol counts so far.
// The decoder works on a state that lives in the table accessor's work area (no allocation);
// the encoder (the exact mirror, used by the table compiler) shares the code construction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr int kZamhSymbols = 392;        // 0..255 literals, 256 end, 257..391 matches
inline constexpr int kZamhEndSymbol = 256;
inline constexpr int kZamhWindow = 16384;
inline constexpr int kZamhCodeBits = 12;
inline constexpr int kZamhFirstRebuildTotal = 3000;
inline constexpr int kZamhRebuildAt = 4096;

struct ZamhTreeNode {
    std::int32_t child[2];
    std::int32_t weight;
};

struct ZamhDecoderState {
    std::int32_t decode_table[1 << kZamhCodeBits];   // symbol for every 12-bit prefix
    std::int32_t code_lengths[kZamhSymbols];
    std::int32_t counts[kZamhSymbols];               // occurrences since the last rebuild
    std::int32_t total;                              // rebuild trigger
    std::uint8_t window[kZamhWindow];                // last output bytes, circular
    std::uint8_t* output_end;
    std::uint8_t* output_cursor;
    std::int32_t sorted[kZamhSymbols];               // symbols in code order
    ZamhTreeNode tree[kZamhSymbols - 1];
    // Not part of the decoder proper: the codes of the last rebuild, for the encoder.
    std::uint32_t codes[kZamhSymbols];
};

// Builds sorted symbols, tree, code lengths, codes and decode table from the counts, then
// sets every count to 1 and total to 392.
void ZamhBuildDecodeTable(ZamhDecoderState* state);

// Expands a stream (u32 little-endian count n, then the bit stream) into output. Returns the
// number of bytes produced, or 0 on failure (input shorter than 4 bytes, end symbol before n
// bytes, output capacity below n). n = 0 gives the input length.
std::uint32_t ZamhDecompress(const std::uint8_t* input, std::size_t input_length, std::uint8_t* output,
                             std::size_t output_capacity, ZamhDecoderState* state);

// The encoder of the same stream: the result decodes with ZamhDecompress to exactly data.
// Greedy matching with a hash chain over the 16 KB window (the table compiler's use).
std::vector<std::uint8_t> ZamhCompress(const std::uint8_t* data, std::size_t size);
