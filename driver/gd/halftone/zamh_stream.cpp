/*
 * Packs and unpacks bytes with a sliding window of earlier output and a Huffman code that adapts
 * as it goes. A stream is a 4-byte little-endian output size followed by bits, highest first:
 * symbols below kZamhEndSymbol are literal bytes, those from 257 up name a distance class and a
 * length class whose remaining bits follow raw. No code tables are stored. Both directions start
 * from the code of equal counts, count each symbol after coding it, and call the same builder when
 * the total reaches kZamhRebuildAt. The builder and the order of these steps are therefore part of
 * the format.
 */
#include "driver/gd/halftone/zamh_stream.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// The gaps decide how symbols with equal counts end up ordered, and so which codes they get.
// Another sequence, or a stable sort, would give different codes and make existing streams
// unreadable.
constexpr int kGaps[] = {196, 98, 49, 24, 12, 6, 3, 1};
// Stands for the weight of an exhausted queue, so real weights must stay below 32767 for the
// comparison in the tree step to pick the queue that still has entries.
constexpr std::int32_t kEmptyQueue = 0x7FFF;
constexpr int kMaxDepth = 64;

void ResetCounts(ZamhDecoderState* state) {
    for (auto& c : state->counts) c = 1;
}

// Every stream starts from the code of equal counts: it is built once and copied into each
// state (the tables it builds are a few kilobytes; the build sorts and walks a tree).
void StartCode(ZamhDecoderState* state);

}  // namespace

// Turns the counts gathered so far into code lengths, codes and the lookup table, then restarts
// the counts. It depends on nothing but state->counts, which is how packer and unpacker arrive at
// equal tables.
void ZamhBuildDecodeTable(ZamhDecoderState* state) {
    // 1-2: symbols sorted by descending count; ties keep their order within a pass.
    std::int32_t count[kZamhSymbols];
    for (int i = 0; i < kZamhSymbols; ++i) {
        state->sorted[i] = i;
        count[i] = state->counts[i];
    }
    for (int gap : kGaps) {
        for (int i = gap; i < kZamhSymbols; ++i) {
            for (int j = i; j >= gap && count[j - gap] < count[j]; j -= gap) {
                std::swap(count[j], count[j - gap]);
                std::swap(state->sorted[j], state->sorted[j - gap]);
            }
        }
    }

    // 3: Huffman tree with two queues. Leaves are sorted positions (taken from the end, the
    // smallest counts first); internal node k has the id kZamhSymbols + k.
    int next_leaf = kZamhSymbols - 1;
    int next_node = 0;
    int created = 0;
    auto take = [&](std::int32_t* weight) -> std::int32_t {
        const std::int32_t leaf_weight = next_leaf >= 0 ? count[next_leaf] : kEmptyQueue;
        const std::int32_t node_weight = next_node < created ? state->tree[next_node].weight : kEmptyQueue;
        // On equal weights the leaf wins. This choice shapes the tree and its depths, so it has to
        // stay the same for both directions.
        if (node_weight < leaf_weight) {
            *weight = node_weight;
            return kZamhSymbols + next_node++;
        }
        *weight = leaf_weight;
        return next_leaf--;
    };
    for (int k = 0; k < kZamhSymbols - 1; ++k) {
        std::int32_t w0 = 0, w1 = 0;
        const std::int32_t c0 = take(&w0);
        const std::int32_t c1 = take(&w1);
        // Merged weights never decrease from one node to the next, so the internal nodes form a
        // sorted queue by themselves and need no further sorting.
        state->tree[k] = {{c0, c1}, w0 + w1};
        ++created;
    }

    // 4: leaves per depth, walking from the root.
    int per_depth[kMaxDepth + 1] = {};
    struct Item {
        std::int32_t node;
        int depth;
    };
    Item stack[kZamhSymbols * 2];
    int top = 0;
    // The root is the node created last, k = kZamhSymbols - 2. Only the number of leaves at each
    // depth is kept, since the codes are assigned afresh from those numbers.
    stack[top++] = {kZamhSymbols + (kZamhSymbols - 2), 0};
    while (top > 0) {
        const Item item = stack[--top];
        if (item.node < kZamhSymbols) {
            ++per_depth[std::min(item.depth, kMaxDepth)];
            continue;
        }
        const ZamhTreeNode& node = state->tree[item.node - kZamhSymbols];
        stack[top++] = {node.child[1], item.depth + 1};
        stack[top++] = {node.child[0], item.depth + 1};
    }

    // 5: limit the code length to 12 (JPEG, ITU-T T.81 Annex K.3).
    for (int i = kMaxDepth; i > kZamhCodeBits; --i) {
        while (per_depth[i] > 0) {
            int j = i - 2;
            while (j > 0 && per_depth[j] == 0) --j;
            // Two leaves at depth i go: their parent becomes a leaf at i - 1, and a leaf at depth
            // j turns into a node holding itself and the other one at j + 1. The changes -2 + 1 +
            // 2 - 1 keep the number of leaves, and the code still fills the whole code space.
            per_depth[i] -= 2;
            per_depth[i - 1] += 1;
            per_depth[j + 1] += 2;
            per_depth[j] -= 1;
        }
    }

    // 6: canonical codes in sorted order; fill the decode table.
    int length = 1;
    while (length <= kZamhCodeBits && per_depth[length] == 0) ++length;
    std::uint32_t code = 0;
    int remaining = length <= kZamhCodeBits ? per_depth[length] : 0;
    for (int k = 0; k < kZamhSymbols; ++k) {
        while (remaining == 0 && length < kZamhCodeBits) {
            ++length;
            code <<= 1;
            remaining = per_depth[length];
        }
        const std::int32_t symbol = state->sorted[k];
        state->code_lengths[symbol] = length;
        state->codes[symbol] = code;
        // Each code owns all table entries that begin with its bits. With 12 code bits, code 2 of
        // length 3 leaves 9 free bits and fills entries 1024 to 1535. The lengths use up the code
        // space, so a rebuild overwrites every old entry without clearing the table.
        const int span_bits = kZamhCodeBits - length;
        const std::uint32_t first = code << span_bits;
        const std::uint32_t span = 1u << span_bits;
        for (std::uint32_t e = first; e < first + span && e < (1u << kZamhCodeBits); ++e) state->decode_table[e] = symbol;
        ++code;
        if (remaining > 0) --remaining;
    }

    // 7.
    ResetCounts(state);
    state->total = kZamhSymbols;
}

namespace {

// The shared first state is a function-local static, so its one-time construction is thread-safe
// and it is only read afterwards. Window and output pointers are not copied; they remain as the
// caller set them.
void StartCode(ZamhDecoderState* state) {
    static const std::unique_ptr<const ZamhDecoderState> first = [] {
        auto s = std::make_unique<ZamhDecoderState>();
        std::memset(s.get(), 0, sizeof(ZamhDecoderState));
        ResetCounts(s.get());
        ZamhBuildDecodeTable(s.get());
        return std::unique_ptr<const ZamhDecoderState>(std::move(s));
    }();
    std::memcpy(state->decode_table, first->decode_table, sizeof state->decode_table);
    std::memcpy(state->code_lengths, first->code_lengths, sizeof state->code_lengths);
    std::memcpy(state->counts, first->counts, sizeof state->counts);
    std::memcpy(state->sorted, first->sorted, sizeof state->sorted);
    std::memcpy(state->tree, first->tree, sizeof state->tree);
    std::memcpy(state->codes, first->codes, sizeof state->codes);
    state->total = first->total;
}

class BitReader {
public:
    BitReader(const std::uint8_t* data, std::size_t size, std::size_t pos) : data_(data), size_(size), pos_(pos) {}
    // Past the end of the input, zero bytes are supplied and no error is raised. Up to bits + 7
    // bits can be held afterwards, so requests must not exceed 25 bits or unread ones would be
    // shifted out of the 32-bit accumulator.
    void Fill(int bits) {
        while (valid_ < bits) {
            const std::uint32_t byte = pos_ < size_ ? data_[pos_] : 0;
            ++pos_;
            acc_ = (acc_ << 8) | byte;
            valid_ += 8;
        }
    }
    std::uint32_t Peek12() {
        Fill(kZamhCodeBits);
        return (acc_ >> (valid_ - kZamhCodeBits)) & ((1u << kZamhCodeBits) - 1);
    }
    void Consume(int bits) { valid_ -= std::min(bits, valid_); }
    std::uint32_t Read(int bits) {
        if (bits <= 0) return 0;
        Fill(bits);
        const std::uint32_t v = (acc_ >> (valid_ - bits)) & ((1u << bits) - 1);
        valid_ -= bits;
        return v;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_;
    std::uint32_t acc_ = 0;
    int valid_ = 0;
};

}  // namespace

// Returns the number of bytes written once the declared size is reached, and 0 on a null state or
// input, a short header, an early end symbol or a full output buffer. Output written before such a
// stop remains in the buffer.
std::uint32_t ZamhDecompress(const std::uint8_t* input, std::size_t input_length, std::uint8_t* output,
                             std::size_t output_capacity, ZamhDecoderState* state) {
    if (!state || !input) return 0;
    std::memset(state->decode_table, 0, sizeof(state->decode_table));
    std::memset(state->code_lengths, 0, sizeof(state->code_lengths));
    std::memset(state->counts, 0, sizeof(state->counts));
    state->total = 0;
    // A distance that reaches back before the first output byte reads zeros from here, not
    // leftovers of an earlier stream.
    std::memset(state->window, 0, sizeof(state->window));
    state->output_cursor = output;
    state->output_end = output ? output + output_capacity : output;
    if (input_length < 4) return 0;
    std::uint32_t n = static_cast<std::uint32_t>(input[0]) | (static_cast<std::uint32_t>(input[1]) << 8) |
                      (static_cast<std::uint32_t>(input[2]) << 16) | (static_cast<std::uint32_t>(input[3]) << 24);
    // A declared size of 0 returns input_length with nothing written, and is tested before the
    // output pointer, which may be null in this case.
    if (n == 0) return static_cast<std::uint32_t>(input_length);
    if (!output) return 0;

    StartCode(state);
    // Replaces the total set by StartCode, so the first rebuild comes after kZamhRebuildAt -
    // kZamhFirstRebuildTotal symbols, while later ones count up from kZamhSymbols.
    state->total = kZamhFirstRebuildTotal;

    BitReader bits(input, input_length, 4);
    std::uint32_t last_distance = 1;
    std::uint32_t last_length = 1;
    std::uint32_t wpos = 0;
    std::uint32_t produced = 0;
    for (;;) {
        const std::int32_t s = state->decode_table[bits.Peek12()];
        // The length must be taken before the rebuild below, which replaces code_lengths with
        // those of the next code.
        bits.Consume(state->code_lengths[s]);
        ++state->counts[s];
        if (++state->total == kZamhRebuildAt) ZamhBuildDecodeTable(state);
        if (s == kZamhEndSymbol) return 0;
        if (s < kZamhEndSymbol) {
            if (state->output_cursor >= state->output_end) return 0;
            *state->output_cursor++ = static_cast<std::uint8_t>(s);
            state->window[wpos] = static_cast<std::uint8_t>(s);
            wpos = (wpos + 1) & (kZamhWindow - 1);
            ++produced;
            if (--n == 0) break;
            continue;
        }
        const int d = (s - 257) / 9;
        const int l = (s - 257) % 9;
        std::uint32_t distance = last_distance;
        if (d > 0) {
            // Class d covers the distances from 2^(d-1) to 2^d - 1: d = 4 with raw bits 101 gives
            // 8 + 5 = 13. Class 0 reads nothing and repeats the last distance. Lengths work alike,
            // and the distance bits come first.
            distance = (1u << (d - 1)) + bits.Read(d - 1);
            last_distance = distance;
        }
        std::uint32_t length = last_length;
        if (l > 0) {
            length = (1u << (l - 1)) + bits.Read(l - 1);
            last_length = length;
        }
        // The stored length is 2 less than the copy, and a copy running past the declared size is
        // cut to what is left.
        std::uint32_t copy = std::min(length + 2, n);
        for (std::uint32_t i = 0; i < copy; ++i) {
            if (state->output_cursor >= state->output_end) return 0;
            // Copying byte by byte through the window lets source and target overlap: distance 1
            // repeats the last byte over and over.
            const std::uint8_t b = state->window[(wpos - distance) & (kZamhWindow - 1)];
            *state->output_cursor++ = b;
            state->window[wpos] = b;
            wpos = (wpos + 1) & (kZamhWindow - 1);
        }
        produced += copy;
        n -= copy;
        if (n == 0) break;
    }
    return produced;
}

namespace {

class BitWriter {
public:
    explicit BitWriter(std::vector<std::uint8_t>* out) : out_(out) {}
    void Put(std::uint32_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            acc_ = static_cast<std::uint8_t>((acc_ << 1) | ((value >> i) & 1u));
            if (++used_ == 8) {
                out_->push_back(acc_);
                acc_ = 0;
                used_ = 0;
            }
        }
    }
    // Pads the last byte with zero bits on the right, where the reader expects nothing more.
    void Flush() {
        if (used_ > 0) out_->push_back(static_cast<std::uint8_t>(acc_ << (8 - used_)));
        acc_ = 0;
        used_ = 0;
    }

private:
    std::vector<std::uint8_t>* out_;
    std::uint8_t acc_ = 0;
    int used_ = 0;
};

int ClassOf(std::uint32_t value) {   // 1 + floor(log2 value), value >= 1
    int c = 0;
    while (value) {
        ++c;
        value >>= 1;
    }
    return c;
}

constexpr int kMinMatch = 3;
// A length is coded as length - 2, so 257 becomes 255, the largest value of class 8, and class 8
// is the last that fits the 9 length classes of a distance. The minimum of 3 gives 1, the smallest
// value with a class of its own.
constexpr int kMaxMatch = 257;
constexpr std::uint32_t kMaxDistance = kZamhWindow - 1;
constexpr int kHashBits = 15;
constexpr int kChainLimit = 96;

}  // namespace

// Searches greedily, taking the longest match found at each position. No end symbol is written,
// because the size in the header tells the decoder where to stop.
std::vector<std::uint8_t> ZamhCompress(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> out;
    const std::uint32_t n = static_cast<std::uint32_t>(size);
    out.push_back(static_cast<std::uint8_t>(n));
    out.push_back(static_cast<std::uint8_t>(n >> 8));
    out.push_back(static_cast<std::uint8_t>(n >> 16));
    out.push_back(static_cast<std::uint8_t>(n >> 24));
    if (size == 0) return out;

    auto state = std::make_unique<ZamhDecoderState>();
    std::memset(state.get(), 0, sizeof(ZamhDecoderState));
    StartCode(state.get());
    state->total = kZamhFirstRebuildTotal;

    BitWriter bits(&out);
    // Mirrors the decoder step for step: the symbol goes out in the current code, is counted, and
    // only then may the tables be rebuilt.
    auto emit = [&](int symbol) {
        bits.Put(state->codes[symbol], state->code_lengths[symbol]);
        ++state->counts[symbol];
        if (++state->total == kZamhRebuildAt) ZamhBuildDecodeTable(state.get());
    };

    std::vector<std::int32_t> head(1u << kHashBits, -1);
    std::vector<std::int32_t> prev(size, -1);
    auto hash = [&](std::size_t p) {
        const std::uint32_t v = data[p] | (data[p + 1] << 8) | (data[p + 2] << 16);
        return (v * 2654435761u) >> (32 - kHashBits);
    };
    auto insert = [&](std::size_t p) {
        // The hash reads three bytes, so the last two positions are never entered.
        if (p + kMinMatch > size) return;
        const std::uint32_t h = hash(p);
        prev[p] = head[h];
        head[h] = static_cast<std::int32_t>(p);
    };

    std::uint32_t last_distance = 1;
    std::uint32_t last_length = 1;
    std::size_t p = 0;
    while (p < size) {
        std::size_t best_len = 0;
        std::uint32_t best_dist = 0;
        const std::size_t limit = std::min<std::size_t>(kMaxMatch, size - p);
        if (limit >= static_cast<std::size_t>(kMinMatch)) {
            // The last distance is cheap to code: try it first.
            if (p >= last_distance) {
                std::size_t len = 0;
                while (len < limit && data[p + len] == data[p - last_distance + len]) ++len;
                if (len >= static_cast<std::size_t>(kMinMatch)) {
                    best_len = len;
                    best_dist = last_distance;
                }
            }
            int chain = 0;
            for (std::int32_t c = head[hash(p)]; c >= 0 && chain < kChainLimit; c = prev[c], ++chain) {
                const std::uint32_t dist = static_cast<std::uint32_t>(p - static_cast<std::size_t>(c));
                // Chains run from the nearest position to the farthest, so the first one out of
                // range ends the search.
                if (dist > kMaxDistance) break;
                std::size_t len = 0;
                while (len < limit && data[p + len] == data[c + len]) ++len;
                // Strictly longer is required, so on equal length the last distance is kept, which
                // costs no distance bits, and otherwise the nearest one.
                if (len > best_len) {
                    best_len = len;
                    best_dist = dist;
                }
                if (best_len == limit) break;
            }
        }
        if (best_len >= static_cast<std::size_t>(kMinMatch)) {
            const std::uint32_t value = static_cast<std::uint32_t>(best_len) - 2;
            // With distance 13 and length 10, neither repeated, d is 4 and l is ClassOf(8) = 4:
            // the symbol is 257 + 36 + 4 = 297, followed by 5 in three bits and 0 in three bits.
            const int d = best_dist == last_distance ? 0 : ClassOf(best_dist);
            const int l = value == last_length ? 0 : ClassOf(value);
            emit(257 + 9 * d + l);
            if (d > 0) {
                bits.Put(best_dist - (1u << (d - 1)), d - 1);
                last_distance = best_dist;
            }
            if (l > 0) {
                bits.Put(value - (1u << (l - 1)), l - 1);
                last_length = value;
            }
            // Positions inside the match are entered too, so later matches can start there. This
            // comes after the search, so a position cannot find itself at distance 0.
            for (std::size_t i = 0; i < best_len; ++i) insert(p + i);
            p += best_len;
        } else {
            emit(data[p]);
            insert(p);
            ++p;
        }
    }
    bits.Flush();
    return out;
}
