// Dither noise generator: a 4-word state with fixed start values, one step per word, the seed
// rule and the noise-byte sequence that every user of the engine shares.
#pragma once

#include <cstdint>

struct ZamhPool;

struct ZamhNoiseState {
    std::uint32_t w[4];
};

inline constexpr std::uint32_t kZamhNoiseStart[4] = {0x207A4465u, 0x218701AEu, 0x4225CAB8u, 0x17B9061Bu};
inline constexpr std::uint32_t kZamhSeedLow = 0x01000000u;
inline constexpr std::uint32_t kZamhSeedHigh = 0xFF000000u;

// A new state with the start values from the pool. Null status: null, nothing written;
// null pool: status 19; the pool's status when it cannot supply the state.
ZamhNoiseState* ZamhNoiseCreate(ZamhPool* pool, std::int32_t* status);

// Puts the start values back (the page-end operation). A null state is ignored.
inline void ZamhNoiseReset(ZamhNoiseState* state) {
    if (!state) return;
    for (int i = 0; i < 4; ++i) state->w[i] = kZamhNoiseStart[i];
}

// Steps the state and returns the new w0; a null state returns 0 and changes nothing.
inline std::uint32_t ZamhNoiseNext(ZamhNoiseState* state) {
    if (!state) return 0;
    std::uint32_t* w = state->w;
    const std::uint32_t next = ((w[3] << 1) | (w[2] >> 31)) ^ ((w[1] << 3) | (w[0] >> 29));
    w[3] = w[2];
    w[2] = w[1];
    w[1] = w[0];
    w[0] = next;
    return next;
}

// One step of the noise-byte sequence x' = 17x - 1 (mod 2^32).
inline constexpr std::uint32_t ZamhNoiseStep(std::uint32_t x) { return 17u * x - 1u; }
// The noise byte of a member of the sequence.
inline constexpr std::uint32_t ZamhNoiseByte(std::uint32_t x) { return x >> 24; }

// The seed of one call: the next word of the state, stepped by 17x - 1 until it lies in
// 0x01000000..0xFF000000. A null state gives 0.
inline std::uint32_t ZamhNoiseSeed(ZamhNoiseState* state) {
    if (!state) return 0;
    std::uint32_t s = ZamhNoiseNext(state);
    while (s < kZamhSeedLow || s > kZamhSeedHigh) s = ZamhNoiseStep(s);
    return s;
}

// An 8.8 level with a noise byte added, dropped to 8 bits: 255 from 0xFF00 up.
inline constexpr std::uint32_t ZamhNoiseLevel(std::uint32_t level, std::uint32_t noise) {
    return level >= 0xFF00u ? 255u : ((level + noise) >> 8) & 0xFFu;
}
