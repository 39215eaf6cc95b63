// The ten error-diffusion dot kernels: one left-to-right pass per line pair over 2 x 2
// blocks, shifts for every weight, one threshold look-up per block, a multiply per four
// blocks for the noise, 32-bit accumulators written four bytes at a time.
#include "driver/gd/halftone/diffusion/zamh_diffusion.h"

#include <cstring>
#include <type_traits>

namespace {

// ---------------------------------------------------------------------------------------
// Input forms: the level-table indexes of a block's TL, TR, BL, BR.

struct ByteInput {
  // memcpy lets a block start at any byte address. TL comes from the top byte of the word, which
  // on a little-endian machine is the last of the four: bytes 10 20 30 40 give TL 40, TR 30, BL
  // 20, BR 10. The unnamed tone argument keeps the call the same for both input forms.
  static void Get(const void* in, int block, const uint32_t*, uint32_t idx[4]) {
    uint32_t w;
    std::memcpy(&w, static_cast<const uint8_t*>(in) + 4 * block, 4);
    idx[0] = w >> 24;
    idx[1] = (w >> 16) & 0xFF;
    idx[2] = (w >> 8) & 0xFF;
    idx[3] = w & 0xFF;
  }
};

// The first word holds the upper dots and the second the lower ones, with the left dot in the high
// half. The words are read through a 32-bit pointer, so this input must be aligned to four bytes.
// With w[0] = 0x12800000, TL lands halfway between tone entries 0x12 and 0x13, and TR is entry 0.
struct ToneInput {
  static void Get(const void* in, int block, const uint32_t* tone, uint32_t idx[4]) {
    const uint32_t* w = static_cast<const uint32_t*>(in) + 2 * block;
    idx[0] = ZamhToneIndex(tone, w[0] >> 16);
    idx[1] = ZamhToneIndex(tone, w[0] & 0xFFFF);
    idx[2] = ZamhToneIndex(tone, w[1] >> 16);
    idx[3] = ZamhToneIndex(tone, w[1] & 0xFFFF);
  }
};

// ---------------------------------------------------------------------------------------
// Line state of one diffusion stage.

struct Stage {
  int32_t cTL = 0, cBL = 0;    // carries to the next block's TL and BL
  // These sums wait here because R[x + 2] still holds unread error of the previous line pair. The
  // next block stores N0 and N1 as its R[x - 2] and R[x - 1] and starts its own N0 from N2.
  int32_t N0 = 0, N1 = 0, N2 = 0;  // collected for the next line pair at x, x+1, x+2
  // At four bits per block this reaches back eight blocks. Empty, full and single-dot blocks do
  // not shift it, so "recent" counts rule-set blocks and not distance along the line.
  uint32_t hist = 0;           // dot bits of blocks through a rule set, newest low
  // Number of further empty blocks that still pass their error on. A block with a nonzero sum sets
  // it back to the kind's start value.
  int countdown = 0;
};

// Bit i belongs to L[i] and code[i], in the order TL, TR, BL, BR. MakeDraw and the loops that
// merge set bits into code depend on this order.
constexpr unsigned kTL = 1, kTR = 2, kBL = 4, kBR = 8;

// What a block takes from its draw r.
struct Draw {
  // Kept whole because Rules and Rules5 test bit 1 again to choose between two weightings of the
  // BL error.
  uint32_t r;
  int32_t noise;   // 192 .. 1184
  int32_t small;   // 0 .. 60
  unsigned pos;    // bit of the single dot: TL, TR, BL, BR
  // Over the 16 values of the low four bits, A is true for 12 and B for 2 (0 and 1).
  bool A, B;
};

inline Draw MakeDraw(uint32_t r) {
  Draw g;
  g.r = r;
  // This takes five bits while the kernels move on by four per draw, so its top bit is also the
  // lowest bit of the following draw. r & 31 = 31 gives 192 + 992 = 1184.
  g.noise = 192 + 32 * static_cast<int32_t>(r & 31);
  g.small = 4 * static_cast<int32_t>(r & 15);
  g.pos = 1u << (r & 3);
  g.A = (r & 6) != 0;
  g.B = (r & 14) == 0;
  return g;
}

// Threshold-table entry of a block sum. Level tables whose values pass one full dot (4080)
// give sums above 16320; they take the last entry instead of reading past the table.
inline int32_t Threshold(const int32_t* thr, int32_t S) { return thr[S >= 16320 ? 255 : (S < 0 ? 0 : S >> 6)]; }

// "recent": a dot at the sub-pixel in one of the last k rule-set blocks.
inline bool Recent(uint32_t hist, unsigned bit, int k) {
  // The multiplication copies the sub-pixel's bit into the k newest groups of four: kTR with k = 3
  // gives 2 x 0x111 = 0x222. k must stay within 0..5.
  static const uint32_t kRep[6] = {0, 0x1, 0x11, 0x111, 0x1111, 0x11111};
  return (hist & (bit * kRep[k])) != 0;
}

// ---------------------------------------------------------------------------------------
// Kinds 8 and 7 (and their two-bit twins 3 and 1).

// Pass-on of an error g without dots (empty block while counting down, full block,
// single-dot band and block test when nothing fires).
template <bool Eighths>
inline void PassOn(Stage& s, int32_t* R, int x, int32_t g) {
  // R[x - 2] and R[x - 1] are assigned, not added to, because they still hold error that the
  // previous block has already used. Adding would count it twice.
  R[x - 2] = s.N0;
  if (Eighths) {
    // The shares are 3/8 to x - 1, 1/8 to x, 1/8 to x + 2 and 3/8 to the next block's TL. For g =
    // 800 that is 300, 100, 100 and 300.
    const int32_t e8 = g >> 3, e4 = g >> 2;
    R[x - 1] = s.N1 + e8 + e4;
    s.N0 = s.N2 + e8;
    s.N1 = 0;
    s.N2 = e8;
    s.cTL = e8 + e4;
  } else {
    // Four equal quarters go to x - 1, x, x + 2 and the next TL, so g = 800 gives 200 to each.
    const int32_t e4 = g >> 2;
    R[x - 1] = s.N1 + e4;
    s.N0 = s.N2 + e4;
    s.N1 = 0;
    s.N2 = e4;
    s.cTL = e4;
  }
  s.cBL = 0;
}

// Ends error transport over long blank runs: the block's incoming error and the waiting N0 and N2
// are discarded. N1 and cBL need no reset, since the countdown starts above zero and a pass-on,
// which clears both, has always run since the last block with a nonzero sum.
inline void Drop(Stage& s, int32_t* R, int x) {
  R[x - 2] = 0;
  R[x - 1] = 0;
  s.N0 = 0;
  s.N2 = 0;
  s.cTL = 0;
}

// Single-dot band of kind 8 (and 3): spread of the fired dot's error e.
inline void Single8(Stage& s, int32_t* R, int x, int32_t S, bool atTL, int32_t e) {
  // e is often negative, because a dot can fire with V below 4080. V = 3400 gives e = -680, a =
  // -43 and b = -85, as the shifts round down.
  const int32_t a = e >> 4, b = e >> 3;
  R[x - 2] = s.N0;
  const int32_t n2 = s.N2;
  // The smaller the sum, the wider the spread; in each of the four bands the weights add up to
  // 16/16. Cells from x + 4 on are read later in this same pass, while cells from x - 3 back are
  // already written for the next line pair and are added to. The reach of 11 cells back and 16
  // ahead needs the spare cells at the row ends.
  if (S <= 64 || (S <= 128 && atTL)) {
    R[x - 11] += a; R[x - 9] += a; R[x - 7] += a; R[x - 5] += a; R[x - 3] += a;
    R[x + 4] += a; R[x + 6] += a; R[x + 8] += a; R[x + 10] += a; R[x + 12] += a;
    R[x + 14] += a; R[x + 16] += a;
    R[x - 1] = s.N1 + a; s.N0 = n2 + a; s.N1 = 0; s.N2 = a; s.cTL = a; s.cBL = 0;
  } else if (S <= 128 || (S <= 320 && atTL)) {
    R[x - 11] += a; R[x - 9] += a; R[x - 7] += a; R[x - 5] += a; R[x - 3] += a;
    R[x + 4] += a; R[x + 6] += a; R[x + 8] += a; R[x + 10] += a; R[x + 12] += a;
    R[x - 1] = s.N1 + a; s.N0 = n2 + a; s.N1 = a; s.N2 = a; s.cTL = a; s.cBL = a;
  } else if (S <= 320 || atTL) {
    R[x - 7] += a; R[x - 3] += a; R[x + 6] += a; R[x + 8] += a;
    R[x - 5] += b; R[x + 4] += b;
    R[x - 1] = s.N1 + b; s.N0 = n2 + a; s.N1 = a; s.N2 = a; s.cTL = b; s.cBL = a;
  } else {
    // Half of the error goes to the TL of the block after next, in this pass: e = -680 puts -340
    // there.
    R[x - 5] += a; R[x - 3] += b; R[x + 4] += e >> 1;
    R[x - 1] = s.N1 + b; s.N0 = n2 + b; s.N1 = 0; s.N2 = 0; s.cTL = a; s.cBL = 0;
  }
}

// Single-dot bands of kind 7 (and 1).
inline void Single7(Stage& s, int32_t* R, int x, int32_t S, bool atTL, int32_t e) {
  const int32_t a = e >> 4, b = e >> 3;
  R[x - 2] = s.N0;
  const int32_t n2 = s.N2;
  // The part shared by all cases up to 384 hands out 13/16 of the error; the branches below place
  // the remaining 3/16.
  if (S <= 384) {
    R[x - 3] += b;
    R[x - 5] += a; R[x + 4] += a; R[x + 6] += a;
    R[x - 1] = s.N1 + b;
    s.N0 = n2 + b;
    s.N2 = b;
    s.cTL = b;
    if (S > 128 && !atTL) {
      s.N1 = b;
      s.cBL = a;
    } else {
      R[x - 7] += a; R[x + 8] += a;
      s.cBL = 0;
      // With S = 100, a dot at BR puts the last sixteenth into N1, while a dot at TL splits it
      // into two 1/32 shares further out. Above 128 this point is reached only with the dot at TL,
      // which also uses N1.
      if (S > 128 || !(S <= 64 || atTL)) {
        s.N1 = a;
      } else {
        R[x - 9] += e >> 5; R[x + 10] += e >> 5;
        s.N1 = 0;
      }
    }
  } else {
    R[x - 3] += a;
    R[x + 4] += b;
    R[x - 1] = s.N1 + b;
    s.N1 = 0;
    s.N2 = b;
    s.cTL = e >> 2;
    s.cBL = 0;
    // The sixteenth at x + 6 moves to N0 for a dot away from TL in a sum above 576, so both cases
    // still total 16/16.
    if (S <= 576 || atTL) {
      R[x + 6] += a;
      s.N0 = n2 + (e >> 2);
    } else {
      s.N0 = n2 + (e >> 2) + a;
    }
  }
}

enum class RuleSet { S, P, Q, R };

// Four-sub-pixel rule sets S, P, Q and R. Pre-dotted sub-pixels (two-bit stages) are
// tested anyway in set S and count as fired without a test in the others.
template <RuleSet Z>
inline unsigned Rules(Stage& s, int32_t* R, int x, const int32_t L[4], const Draw& g, int32_t T, unsigned pre) {
  // k is how many rule-set blocks back a dot counts as recent: five in set S, two in R, three in P
  // and Q.
  constexpr int k = Z == RuleSet::S ? 5 : Z == RuleSet::R ? 2 : 3;
  constexpr bool testPre = Z == RuleSet::S;
  const uint32_t h = s.hist;
  // The raised threshold makes a dot less likely where one fired a short while ago, which breaks
  // up regular patterns.
  const int32_t TN = T + g.noise;
  unsigned fired = 0;
  auto decide = [&](int32_t v, unsigned bit, bool noisy) -> int32_t {
    // A pre-dotted sub-pixel is charged a full dot whatever its value: v = 1000 leaves -3080 for
    // its neighbours, so the dot already placed is paid for in the surroundings.
    if (!testPre && (pre & bit)) {
      fired |= bit;
      return v - kZamhFullDot;
    }
    if (v > (noisy ? TN : T)) {
      fired |= bit;
      return v - kZamhFullDot;
    }
    return v;
  };
  // With andA a recent dot raises the threshold for 12 of 16 draws and nothing else does. With orB
  // a recent dot always raises it, and without one 2 of 16 draws still do.
  auto andA = [&](unsigned bit) { return Recent(h, bit, k) && g.A; };
  auto orB = [&](unsigned bit) { return Recent(h, bit, k) || g.B; };

  // The four decisions must run in the order TL, TR, BL, BR, since each takes error from those
  // before it. With T = 2000 and no noise, a TL value of 5000 fires and leaves 920, of which TR
  // gets 115 + 230 = 345 in sets S, P and R.
  const int32_t eTL = decide(L[0] + R[x] + s.cTL, kTL, Z == RuleSet::S ? andA(kTL) : orB(kTL));
  int32_t vTR;
  if (Z == RuleSet::Q)
    vTR = L[1] + R[x + 1] + (eTL >> 1);
  else
    vTR = L[1] + R[x + 1] + (eTL >> 3) + (eTL >> 2);
  const int32_t eTR = decide(vTR, kTR, (Z == RuleSet::S || Z == RuleSet::P) ? andA(kTR) : orB(kTR));
  int32_t vBL;
  if (Z == RuleSet::R)
    vBL = L[2] + (eTR >> 2) + (eTL >> 3) + (eTL >> 2) + s.cBL;
  else
    vBL = L[2] + (eTR >> 2) + (eTL >> 2) + s.cBL;
  const int32_t eBL = decide(vBL, kBL, (Z == RuleSet::S || Z == RuleSet::Q) ? andA(kBL) : orB(kBL));
  // Matters for set Q only. It cuts the BL error's share for BR from 1/2 to 3/8, and q2 below
  // gives the missing 1/8 to x - 1, so the total stays the same.
  const bool qAlt = (fired & kBL) && (g.r & 2);
  int32_t vBR;
  if (Z == RuleSet::S)
    vBR = L[3] + (eBL >> 3) + (eBL >> 2) + (eTR >> 4) + (eTR >> 3) + (eTL >> 3) + (eTL >> 2);
  else if (Z == RuleSet::P)
    vBR = L[3] + (eBL >> 3) + (eBL >> 2) + (eTR >> 3) + (eTL >> 3) + (eTL >> 2);
  else if (Z == RuleSet::Q)
    vBR = L[3] + (qAlt ? (eBL >> 3) + (eBL >> 2) : (eBL >> 1)) + (eTR >> 3) + (eTL >> 3);
  else
    vBR = L[3] + (eBL >> 5) + (eBL >> 2) + (eTR >> 2) + (eTL >> 2);
  const int32_t eBR = decide(vBR, kBR, Z == RuleSet::S ? andA(kBR) : orB(kBR));

  s.hist = (h << 4) | fired;
  const int32_t n2 = s.N2;
  // Together with the shares used inside the block, the weights of each of the four errors add up
  // to one in every set. When changing a weight, move the difference to another target, or the
  // tone drifts. R[x + 3] is the next block's TR in this pass; the N values and the cells behind x
  // belong to the next line pair.
  switch (Z) {
    case RuleSet::S:
      R[x - 2] = s.N0 + (eBL >> 3);
      R[x - 4] += eBL >> 3;
      R[x + 3] += eBR >> 3;
      R[x - 1] = s.N1 + (eBR >> 3);
      s.N0 = n2 + (eBR >> 3);
      s.N1 = (eBL >> 2) + (eBR >> 3);
      s.N2 = eBR >> 3;
      s.cTL = (eBL >> 3) + (eBR >> 3) + (eTR >> 3) + (eTR >> 2);
      s.cBL = (eTR >> 4) + (eTR >> 3) + (eBR >> 2);
      break;
    case RuleSet::P:
      R[x - 2] = s.N0 + (eBL >> 3);
      R[x + 3] += eBR >> 3;
      R[x - 1] = s.N1 + (eBR >> 3);
      s.N0 = n2 + (eBL >> 3) + (eBR >> 3);
      s.N1 = (eBL >> 2) + (eBR >> 3);
      s.N2 = (eBR >> 4) + (eBR >> 3);
      s.cTL = (eTR >> 3) + (eTR >> 2) + (eBL >> 3) + (eBR >> 3);
      s.cBL = (eTR >> 2) + (eBR >> 3) + (eBR >> 4);
      break;
    case RuleSet::Q: {
      const int32_t q2 = qAlt ? (eBL >> 3) + (eBL >> 2) : (eBL >> 2);
      R[x - 2] = s.N0;
      R[x - 1] = s.N1 + (eTL >> 3) + q2;
      s.N0 = n2 + (eBL >> 3) + (eBR >> 2);
      s.N1 = (eBL >> 3) + (eBR >> 3);
      s.N2 = eBR >> 3;
      s.cTL = (eTR >> 3) + (eTR >> 2) + (eBR >> 2);
      s.cBL = (eTR >> 2) + (eBR >> 2);
      break;
    }
    case RuleSet::R:
      R[x - 2] = s.N0;
      // The BL error is split in 32nds: 9 to BR, 7 here, 9 to N0 and 7 to N1.
      R[x - 1] = s.N1 + (eBL >> 2) - (eBL >> 5);
      s.N0 = n2 + (eBL >> 5) + (eBL >> 2) + (eBR >> 3);
      s.N1 = (eBR >> 2) + (eBL >> 2) - (eBL >> 5);
      s.N2 = eBR >> 2;
      s.cTL = (eTR >> 2) + (eBR >> 3);
      s.cBL = (eTR >> 2) + (eBR >> 2);
      break;
  }
  return fired;
}

// One block of a kind-8/7 family stage. StageNo: 0 one-bit kernel, 2 or 3 the two-bit
// stages. Returns the fired bits (error accounting); *set gets the bits whose code changes.
template <int Kind, int StageNo>
inline unsigned Block87(Stage& s, int32_t* R, int x, const int32_t L[4], const Draw& g, const int32_t* thr,
                        unsigned pre, unsigned* set) {
  constexpr bool k8 = Kind == 8 || Kind == 3;
  const int32_t S = L[0] + L[1] + L[2] + L[3];
  // All error waiting for this block, used for whole-block tests and pass-ons. The rule sets
  // ignore it and read the row cells and carries one by one.
  const int32_t E = R[x] + R[x + 1] + s.cTL + s.cBL;
  if (S == 0) {
    *set = 0;
    if (s.countdown) {
      --s.countdown;
      PassOn<k8>(s, R, x, E);
    } else {
      Drop(s, R, x);
    }
    return 0;
  }
  s.countdown = k8 ? 7 : 5;
  // Four levels of 4080 are paid for exactly by four dots, so no test is needed and just the
  // incoming error E travels on.
  if (S == 16320) {
    *set = StageNo == 3 ? (15u & ~pre) : 15u;
    PassOn<k8>(s, R, x, E);
    return 15;
  }
  const int32_t T = Threshold(thr, S);
  int32_t V = S + E;
  unsigned fired = 0;
  if (k8) {
    // A sum of exactly 576 is a single-dot case for kind 3 but goes to the block test and set S
    // for kind 8.
    constexpr int32_t singleTop = Kind == 3 ? 576 : 575;
    if (S <= singleTop) {
      // Dots from the earlier stages count as one dot in total, however many there are. S = 300
      // with E = 200 becomes -3580, and that debt is passed on when nothing fires.
      if (StageNo == 3 && pre) V -= kZamhFullDot;
      if (V > T + g.small) {
        Single8(s, R, x, S, g.pos == kTL, V - kZamhFullDot);
        fired = g.pos;
      } else {
        PassOn<true>(s, R, x, V);
      }
    } else if (S <= 832) {
      // V only decides whether the block may fire at all. Once it passes, set S starts again from
      // the levels and row cells, without this deduction, and tests pre-dotted sub-pixels like the
      // others.
      if (StageNo != 0 && pre) V -= kZamhFullDot;
      if (V <= T)
        PassOn<true>(s, R, x, V);
      else
        fired = Rules<RuleSet::S>(s, R, x, L, g, T, pre);
    } else if (S <= 2560) {
      fired = Rules<RuleSet::P>(s, R, x, L, g, T, pre);
    } else if (S <= 3072) {
      fired = Rules<RuleSet::Q>(s, R, x, L, g, T, pre);
    } else {
      fired = Rules<RuleSet::R>(s, R, x, L, g, T, pre);
    }
  } else {
    if (S <= 768) {
      // In stage 2 the pre-dot is charged only for sums above 384, in stage 3 for the whole band.
      if (pre && (StageNo == 3 || (StageNo == 2 && S > 384))) V -= kZamhFullDot;
      if (V > T + g.small) {
        Single7(s, R, x, S, g.pos == kTL, V - kZamhFullDot);
        fired = g.pos;
      } else {
        PassOn<false>(s, R, x, V);
      }
    } else if (S <= 1536) {
      fired = Rules<RuleSet::P>(s, R, x, L, g, T, pre);
    } else if (S <= 3392) {
      fired = Rules<RuleSet::Q>(s, R, x, L, g, T, pre);
    } else {
      fired = Rules<RuleSet::R>(s, R, x, L, g, T, pre);
    }
  }
  *set = StageNo == 3 ? (fired & ~pre) : fired;
  // The return value counts pre-dotted sub-pixels that fired, but stage 3 removes them from set,
  // so code 2 does not turn into 3.
  return fired;
}

// ---------------------------------------------------------------------------------------
// Kind 5.

inline void PassOn5(Stage& s, int32_t* R, int x, int32_t g) {
  // 3/16 goes to each of x - 4, x - 2, x + 4 and the next TL, and 1/8 to each of x and x + 2. For
  // g = 1600 that is 4 x 300 + 2 x 200. The share at x + 4 is read two blocks later in this pass.
  const int32_t t = (g >> 4) + (g >> 3);
  R[x - 4] += t;
  R[x - 2] = s.N0 + t;
  R[x - 1] = s.N1;
  R[x + 4] += t;
  s.N0 = s.N2 + (g >> 3);
  s.N1 = 0;
  s.N2 = g >> 3;
  s.cTL = t;
  s.cBL = 0;
}

inline void Single5(Stage& s, int32_t* R, int x, int32_t S, int32_t e) {
  // Seven bands, with a reach that shrinks from 17 cells back and 18 ahead for sums up to 64 to 5
  // back and 8 ahead above 448. The rounded-down fractions are combined by adding and subtracting,
  // for example e4 - e6 for 3/64.
  const int32_t e3 = e >> 3, e4 = e >> 4, e5 = e >> 5, e6 = e >> 6, e7 = e >> 7;
  R[x - 2] = s.N0;
  const int32_t n2 = s.N2;
  if (S <= 64) {
    R[x - 17] += e5; R[x - 15] += e5; R[x - 13] += e5; R[x + 14] += e5; R[x + 16] += e5; R[x + 18] += e5;
    R[x - 7] += e6 + e5; R[x - 5] += e6 + e5; R[x - 3] += e6 + e5; R[x + 8] += e6 + e5;
    R[x + 4] += e4; R[x + 6] += e4;
    // A quarter of 5/32, so each of these four cells gets 5/128 of the error.
    const int32_t w = (e3 + e5) >> 2;
    R[x - 11] += w; R[x - 9] += w; R[x + 10] += w; R[x + 12] += w;
    R[x - 1] = s.N1 + e4; s.N0 = n2 + e4; s.N1 = e4 - e6; s.N2 = e4; s.cTL = e4; s.cBL = e4 - e6;
  } else if (S <= 128) {
    R[x - 15] += e5; R[x - 13] += e5; R[x + 14] += e5; R[x + 16] += e5;
    R[x - 11] += e6 + e5; R[x - 9] += e6 + e5; R[x - 7] += e6 + e5; R[x - 5] += e6 + e5; R[x - 3] += e6 + e5;
    R[x + 8] += e6 + e5; R[x + 10] += e6 + e5; R[x + 12] += e6 + e5;
    R[x + 4] += e4; R[x + 6] += e4;
    R[x - 1] = s.N1 + e4; s.N0 = n2 + e4; s.N1 = e4; s.N2 = e4; s.cTL = e4; s.cBL = e4;
  } else if (S <= 192) {
    R[x - 13] += e5; R[x + 14] += e5;
    R[x - 11] += e6 + e5; R[x - 9] += e6 + e5; R[x - 7] += e6 + e5; R[x - 5] += e6 + e5; R[x - 3] += e6 + e5;
    R[x + 12] += e6 + e5;
    R[x + 8] += e4; R[x + 10] += e4;
    R[x + 4] += e4 + e6; R[x + 6] += e4 + e6;
    R[x - 1] = s.N1 + e4; s.N0 = n2 + e4; s.N1 = e4; s.N2 = e4; s.cTL = e4; s.cBL = e4;
  } else if (S <= 256) {
    R[x - 11] += (e4 + e6) >> 1;
    R[x - 9] += e4 - e6; R[x - 7] += e4 - e6;
    R[x - 5] += e4 - e7; R[x + 12] += e4 - e7;
    R[x - 3] += e4; R[x + 10] += e4;
    R[x + 4] += e4 + e5;
    R[x + 6] += e4 + e6 + e7;
    R[x + 8] += e4 + e6;
    R[x - 1] = s.N1 + e4; s.N0 = n2 + e4; s.N1 = e4; s.N2 = e4; s.cTL = e4; s.cBL = e4;
  } else if (S <= 320) {
    R[x - 9] += e4 - e6;
    R[x - 7] += e4 - e7;
    R[x - 5] += e4; R[x + 10] += e4;
    R[x - 3] += e4 + e7;
    R[x + 4] += e4 + e5; R[x + 6] += e4 + e5;
    R[x + 8] += e4 + e6;
    R[x - 1] = s.N1 + e4; s.N0 = n2 + e4 + e6; s.N1 = e4; s.N2 = e4; s.cTL = e3 - e6; s.cBL = e4;
  } else if (S <= 448) {
    R[x - 7] += e5;
    R[x - 5] += e4 - e6;
    R[x - 3] += e4;
    R[x + 4] += e3 + e6;
    R[x + 6] += e3 - e6;
    R[x + 8] += e4 + e6;
    R[x - 1] = s.N1 + e4 + e6; s.N0 = n2 + e4 + e5; s.N1 = e4 + e6; s.N2 = e4 + e6; s.cTL = e3; s.cBL = e4 + e6;
  } else {
    R[x - 5] += e5;
    R[x - 3] += e4; R[x + 8] += e4;
    R[x + 4] += e3 + e5;
    R[x + 6] += e3;
    R[x - 1] = s.N1 + e4 + e5; s.N0 = n2 + e4 + e6; s.N1 = e4 + e6; s.N2 = e4 + e6; s.cTL = e3 + e6;
    s.cBL = e4 + e6;
  }
}

enum class Set5 { A, B, C, D, E, F };

template <Set5 Z>
inline unsigned Rules5(Stage& s, int32_t* R, int x, const int32_t L[4], const Draw& g, int32_t T, unsigned pre) {
  const unsigned newer = s.hist & 15, older = (s.hist >> 4) & 15;
  bool nTL, nTR, nBL, nBR;
  if (Z == Set5::E) {
    const unsigned either = newer | older;
    nTL = either & kTL;
    nTR = either & kTR;
    nBL = either & kBL;
    nBR = either & kBR;
  } else {
    // A dot anywhere in the newest rule-set block raises the threshold for all four sub-pixels.
    // From the block before it, a left dot affects its whole row and a right dot only the right
    // side: older = kTL alone makes TL and TR noisy, but not BL and BR.
    nTL = newer || (older & kTL);
    nTR = newer || (older & (kTL | kTR));
    nBL = newer || (older & kBL);
    nBR = newer || (older & (kBL | kBR));
  }
  const int32_t TN = T + g.noise;
  unsigned fired = 0;
  auto decide = [&](int32_t v, unsigned bit, bool noisy) -> int32_t {
    // Unlike set S of the other kinds, each set here takes a pre-dot as fired without a test.
    if ((pre & bit) || v > (noisy ? TN : T)) {
      fired |= bit;
      return v - kZamhFullDot;
    }
    return v;
  };
  const int32_t eTL = decide(L[0] + R[x] + s.cTL, kTL, nTL);
  int32_t vTR;
  // TR receives 11/32 of the TL error in sets A, B and D, 13/32 in C, 3/8 in E and 1/2 in F. For
  // eTL = -3200 in set A that is -800 - 200 - 100 = -1100.
  switch (Z) {
    case Set5::A: case Set5::B: case Set5::D: vTR = (eTL >> 2) + (eTL >> 4) + (eTL >> 5); break;
    case Set5::C: vTR = (eTL >> 2) + (eTL >> 3) + (eTL >> 5); break;
    case Set5::E: vTR = (eTL >> 3) + (eTL >> 2); break;
    default: vTR = eTL >> 1; break;
  }
  const int32_t eTR = decide(L[1] + R[x + 1] + vTR, kTR, nTR);
  int32_t vBL;
  switch (Z) {
    case Set5::A: vBL = (eTR >> 2) + (eTL >> 3); break;
    case Set5::B: vBL = (eTR >> 4) + (eTR >> 3) + (eTL >> 4); break;
    case Set5::C: vBL = (eTR >> 4) + (eTL >> 4) + (eTL >> 5); break;
    case Set5::D: vBL = (eTR >> 5) + (eTR >> 3) + (eTR >> 2) + (eTL >> 5) + (eTL >> 3); break;
    case Set5::E: vBL = (eTR >> 2) + (eTL >> 3) + (eTL >> 2); break;
    default: vBL = (eTR >> 2) + (eTL >> 2); break;
  }
  const int32_t eBL = decide(L[2] + vBL + s.cBL, kBL, nBL);
  // Used by set F alone, with the same exchange as in set Q: 1/8 of the BL error moves from BR to
  // x - 1.
  const bool qAlt = (fired & kBL) && (g.r & 2);
  int32_t vBR;
  switch (Z) {
    case Set5::A:
      vBR = (eBL >> 4) + (eBL >> 3) + (eTR >> 2) + (eTL >> 2) + (eTL >> 3) + (eTL >> 4) + (eTL >> 5);
      break;
    case Set5::B:
      vBR = (eBL >> 4) + (eBL >> 3) + (eTR >> 5) + (eTR >> 4) + (eTR >> 2) + (eTL >> 1) + (eTL >> 5);
      break;
    case Set5::C:
      vBR = (eBL >> 3) + (eTR >> 5) + (eTR >> 3) + (eTR >> 2) + (eTL >> 2) + (eTL >> 3) + (eTL >> 4);
      break;
    case Set5::D:
      vBR = (eBL >> 4) + (eBL >> 3) + (eTR >> 5) + (eTR >> 2) + (eTL >> 2) + (eTL >> 3) + (eTL >> 4);
      break;
    case Set5::E: vBR = (eBL >> 5) + (eBL >> 2) + (eTR >> 2) + (eTL >> 2); break;
    default: vBR = (qAlt ? (eBL >> 3) + (eBL >> 2) : (eBL >> 1)) + (eTR >> 3) + (eTL >> 2); break;
  }
  const int32_t eBR = decide(L[3] + vBR, kBR, nBR);
  s.hist = (s.hist << 4) | fired;

  const int32_t n2 = s.N2;
  // As in Rules, each error's shares inside and outside the block total one. Sets A to D also feed
  // x + 3 and x + 4, which later blocks read in this same pass.
  switch (Z) {
    case Set5::A:
    case Set5::B:
      R[x - 2] = s.N0 + (eBR >> 4);
      R[x - 1] = s.N1 + (eBL >> 3) + (eBR >> 4);
      R[x + 3] += (eBL >> 4) + (eBL >> 3) + (eBR >> 4) + (eTR >> 4) + (eTL >> 4);
      R[x + 4] += (eBR >> 4) + (eTR >> 3);
      s.N0 = n2 + (eBL >> 3) + (eBR >> 3);
      s.N1 = eBR >> 3;
      s.N2 = eBL >> 4;
      if (Z == Set5::A)
        s.cTL = (eBL >> 4) + (eBL >> 3) + (eBR >> 2) + (eTR >> 3);
      else
        s.cTL = (eTR >> 5) + (eTR >> 4) + (eBL >> 4) + (eBL >> 3) + (eBR >> 2);
      s.cBL = (eBL >> 3) + (eBR >> 2) + (eTR >> 4) + (eTR >> 3);
      break;
    case Set5::C:
      R[x - 2] = s.N0 + (eBR >> 4);
      R[x - 1] = s.N1 + (eBL >> 4) + (eBL >> 3) + (eBR >> 4);
      R[x + 3] += (eBL >> 2) + (eBR >> 3) + (eTR >> 4) + (eTL >> 4);
      R[x + 4] += (eTR >> 5) + (eTR >> 3) + (eBR >> 4);
      s.N0 = n2 + (eBR >> 4);
      s.N1 = (eBL >> 5) + (eBL >> 4) + (eBR >> 4) + (eBR >> 3);
      s.N2 = eBL >> 4;
      s.cTL = (eTR >> 5) + (eTR >> 3) + (eBL >> 4) + (eBL >> 3) + (eBR >> 4) + (eBR >> 3);
      s.cBL = (eBL >> 5) + (eBL >> 4) + (eBR >> 2) + (eTR >> 5) + (eTR >> 3);
      break;
    case Set5::D:
      R[x - 2] = s.N0 + (eBL >> 4) + (eBR >> 4);
      R[x - 1] = s.N1 + (eBL >> 4) + (eBL >> 2) + (eBR >> 4);
      R[x + 3] += (eBL >> 3) + (eTR >> 4);
      R[x + 4] += eTR >> 3;
      s.N0 = n2 + (eBL >> 3) + (eBR >> 3);
      s.N1 = (eBL >> 4) + (eBR >> 4) + (eBR >> 3);
      s.N2 = eBR >> 3;
      s.cTL = (eTR >> 3) + (eBR >> 4) + (eBR >> 3);
      s.cBL = (eBL >> 3) + (eBR >> 2) + (eTL >> 4);
      break;
    case Set5::E:
      R[x - 2] = s.N0;
      R[x - 1] = s.N1 + (eBL >> 2) - (eBL >> 5);
      s.N0 = n2 + (eBL >> 5) + (eBL >> 2) + (eBR >> 3);
      s.N1 = (eBL >> 2) - (eBL >> 5) + (eBR >> 2);
      s.N2 = eBR >> 2;
      s.cTL = (eTR >> 2) + (eBR >> 3);
      s.cBL = (eTR >> 2) + (eBR >> 2);
      break;
    case Set5::F: {
      const int32_t q2 = qAlt ? (eBL >> 3) + (eBL >> 2) : (eBL >> 2);
      R[x - 2] = s.N0;
      R[x - 1] = s.N1 + q2;
      s.N0 = n2 + (eBL >> 3) + (eBR >> 2);
      s.N1 = (eBL >> 3) + (eBR >> 3);
      s.N2 = eBR >> 3;
      s.cTL = (eTR >> 3) + (eTR >> 2) + (eBR >> 2);
      s.cBL = (eTR >> 2) + (eBR >> 2);
      break;
    }
  }
  return fired;
}

template <int StageNo>
inline unsigned Block5(Stage& s, int32_t* R, int x, const int32_t L[4], const Draw& g, const int32_t* thr,
                       unsigned pre, unsigned* set) {
  const int32_t S = L[0] + L[1] + L[2] + L[3];
  const int32_t E = R[x] + R[x + 1] + s.cTL + s.cBL;
  if (S == 0) {
    *set = 0;
    if (s.countdown) {
      --s.countdown;
      PassOn5(s, R, x, E);
    } else {
      Drop(s, R, x);
    }
    return 0;
  }
  // Kind 5 carries error across up to 12 empty blocks.
  s.countdown = 12;
  if (S == 16320) {
    *set = 15;
    PassOn5(s, R, x, E);
    return 15;
  }
  const int32_t T = Threshold(thr, S);
  int32_t V = S + E;
  unsigned fired = 0;
  // The new dot may fall on a sub-pixel that already has one. In stage 3 its bit stays in set, so
  // a code 2 there becomes 3.
  if (S <= 640) {
    if (StageNo == 3 && pre) V -= kZamhFullDot;
    if (V > T + g.small) {
      Single5(s, R, x, S, V - kZamhFullDot);
      fired = g.pos;
    } else {
      PassOn5(s, R, x, V);
    }
    *set = fired;  // the single dot is not restricted by a pre-dot
    return fired;
  }
  if (S <= 1472)
    fired = Rules5<Set5::A>(s, R, x, L, g, T, pre);
  else if (S <= 1792)
    fired = Rules5<Set5::B>(s, R, x, L, g, T, pre);
  else if (S <= 2880)
    fired = Rules5<Set5::C>(s, R, x, L, g, T, pre);
  else if (S <= 5440)
    fired = Rules5<Set5::D>(s, R, x, L, g, T, pre);
  else if (S <= 11520)
    fired = Rules5<Set5::E>(s, R, x, L, g, T, pre);
  else
    fired = Rules5<Set5::F>(s, R, x, L, g, T, pre);
  *set = fired & ~pre;
  // The rule sets mask pre-dots out of set, so an existing code keeps its value, while their error
  // has still been charged in full.
  return fired;
}

template <int Kind, int StageNo>
inline unsigned StageBlock(Stage& s, int32_t* R, int x, const int32_t L[4], const Draw& g, const int32_t* thr,
                           unsigned pre, unsigned* set) {
  if (Kind == 5) return Block5<StageNo>(s, R, x, L, g, thr, pre, set);
  return Block87<Kind, StageNo>(s, R, x, L, g, thr, pre, set);
}

// ---------------------------------------------------------------------------------------
// Output.

inline void Put4(uint8_t* out, uint32_t acc) {
  // The leftmost dot sits in the top bits and must end up in the first byte, whatever the byte
  // order of the machine.
  out[0] = static_cast<uint8_t>(acc >> 24);
  out[1] = static_cast<uint8_t>(acc >> 16);
  out[2] = static_cast<uint8_t>(acc >> 8);
  out[3] = static_cast<uint8_t>(acc);
}

// Writes only the leading bytes that hold dots of the line, so output beyond its last byte stays
// untouched.
inline void PutN(uint8_t* out, uint32_t acc, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(acc >> (24 - 8 * i));
}

// ---------------------------------------------------------------------------------------
// The one-bit kernels (kinds 8 and 7).

template <int Kind, class In>
void Kernel1(const ZamhDotRows* rows, const int32_t* levels, const void* input, const ZamhMatrix* m, int32_t x0,
             int32_t n, int32_t d, int32_t index, ZamhNoiseState* noise, ZamhDiffusionState* state,
             const uint32_t* tone, int32_t plane) {
  // The shared noise state advances once per call; further draws come from this local seed.
  uint32_t seed = ZamhNoiseNext(noise);
  uint32_t up = 0, lo = 0;
  // d rounded up to whole blocks, the dots the line start takes care of. For d = 3, a is 4: the
  // diffusion loop starts at block 2, column x0 + 1 and bit 27.
  const int a = (d + 1) & ~1;
  if (a != 0) {
    uint32_t idx = static_cast<uint32_t>(index);
    // A missing matrix is accepted here and handed on as null cells with zero sizes.
    const uint32_t* cells = m ? m->thresholds : nullptr;
    const int32_t w = m ? m->width : 0, h = m ? m->height : 0;
    const uint32_t v = m ? m->vshift : 0;
    if (std::is_same<In, ToneInput>::value)
      ZamhStartLine1Tone(&up, &lo, rows, &idx, input, cells, w, h, v, levels, tone, d);
    else
      ZamhStartLine1(&up, &lo, rows, &idx, input, cells, w, h, v, levels, d);
  }
  int pos = 31 - a;
  uint8_t* outU = rows->upper;
  uint8_t* outL = rows->lower;
  int32_t* R = state->errorLine2[plane];
  const int32_t* thr = state->levelMap;
  Stage s;
  // The line starts as if a block with ink had just passed, so error from the line pair above
  // survives a blank beginning.
  s.countdown = Kind == 8 ? 7 : 5;
  uint32_t r = 0;
  const int32_t end = x0 + n;
  int block = a / 2;
  int32_t x = x0 + (d & 1);
  int32_t last = x;
  bool any = false;
  for (; x < end; x += 2, ++block) {
    // A 16-bit draw serves up to four blocks, and fewer when its upper digits are zero: 0x0A31
    // serves three, then r becomes 0 and the seed steps. If the new draw is itself 0, the block
    // uses 0 and the next one draws again.
    r >>= 4;
    if (r == 0) {
      seed = seed * 17u - 1u;
      r = seed >> 16;
    }
    const Draw g = MakeDraw(r);
    uint32_t idx[4];
    In::Get(input, block, tone, idx);
    const int32_t L[4] = {levels[idx[0] * kZamhLevelStride], levels[idx[1] * kZamhLevelStride],
                          levels[idx[2] * kZamhLevelStride], levels[idx[3] * kZamhLevelStride]};
    unsigned set;
    const unsigned f = StageBlock<Kind, 0>(s, R, x, L, g, thr, 0, &set);
    up |= ((f & kTL) ? 1u << pos : 0u) | ((f & kTR) ? 1u << (pos - 1) : 0u);
    lo |= ((f & kBL) ? 1u << pos : 0u) | ((f & kBR) ? 1u << (pos - 1) : 0u);
    pos -= 2;
    // A full accumulator is not written here when the last block sticks out past the line's end.
    // It still holds one dot too many, which the masking after the loop must clear first.
    if (pos < 0 && x + 1 < end) {
      Put4(outU, up);
      Put4(outL, lo);
      outU += 4;
      outL += 4;
      up = lo = 0;
      pos = 31;
    }
    last = x;
    any = true;
  }
  // No block follows to store the sums waiting for the last two columns, so they are written here.
  // Without this the next line pair would read stale error there.
  if (any) {
    R[last] = s.N0;
    R[last + 1] = s.N1;
  }
  if (pos < 31) {
    // Dots in the last, partly filled accumulator. With n = 5 and d = 0 the third block has set a
    // sixth dot; the mask keeps the top 5 bits and one byte is written. An even count ends on a
    // block boundary and needs no mask.
    const int mm = (n + d) % 32;
    if (mm & 1) {
      up &= ~(0xFFFFFFFFu >> mm);
      lo &= ~(0xFFFFFFFFu >> mm);
    }
    PutN(outU, up, (mm + 7) / 8);
    PutN(outL, lo, (mm + 7) / 8);
  }
}

// ---------------------------------------------------------------------------------------
// The two-bit kernels (kinds 3, 1 and 5): code 3 from the matrix, code 2 by diffusion of
// value 2 on row B, code 1 by diffusion of value 1 on row A.

template <int Kind, class In>
void Kernel2(const ZamhDotRows* rows, const int32_t* levels, const void* input, const ZamhMatrix* m, int32_t x0,
             int32_t n, int32_t d, int32_t index, ZamhNoiseState* noise, ZamhDiffusionState* state,
             const uint32_t* tone, int32_t plane) {
  uint32_t seed = ZamhNoiseNext(noise);
  uint32_t up = 0, lo = 0;
  uint32_t idx = static_cast<uint32_t>(index);
  // Read without a null test, so the two-bit kernels need a matrix on every call, even for d = 0.
  const uint32_t* cells = m->thresholds;
  const uint32_t w = static_cast<uint32_t>(m->width), h = static_cast<uint32_t>(m->height), v = m->vshift;
  const int a = (d + 1) & ~1;
  if (d != 0) {
    if (std::is_same<In, ToneInput>::value)
      ZamhStartLine2Tone(&up, &lo, rows, &idx, input, cells, m->width, m->height, v, levels, tone, d);
    else
      ZamhStartLine2(&up, &lo, rows, &idx, input, cells, m->width, m->height, v, levels, d);
  }
  // Built after the line start, which moves idx on by a block when d is odd.
  ZamhMatrixWalk walk(idx, w, h, v);
  int q = 30 - 2 * a;
  uint8_t* outU = rows->upper;
  uint8_t* outL = rows->lower;
  int32_t* RA = state->errorLine2[plane];
  int32_t* RB = state->errorLine1[plane];
  const int32_t* thr = state->levelMap;
  // Each stage keeps its own carries, history and countdown and works on its own error row. They
  // influence each other only through the pre-dots and the shared draw.
  Stage s2, s3;
  s2.countdown = s3.countdown = Kind == 3 ? 7 : Kind == 1 ? 5 : 12;
  uint32_t r2 = 0;
  const int32_t end = x0 + n;
  int block = a / 2;
  int32_t x = x0 + (d & 1);
  int32_t last = x;
  bool any = false;
  for (; x < end; x += 2, ++block) {
    uint32_t li[4];
    In::Get(input, block, tone, li);
    const int32_t* e[4] = {levels + li[0] * kZamhLevelStride, levels + li[1] * kZamhLevelStride,
                           levels + li[2] * kZamhLevelStride, levels + li[3] * kZamhLevelStride};
    // Stage 1: cells TL, BL, TR, BR against value 3.
    const uint32_t* c = cells + walk.index;
    // The matrix stores cells column by column but code runs row by row, hence c[2] for code[1]
    // and c[1] for code[2]. The comparison is strict, so a level of 0 sets no dot.
    unsigned code[4];
    code[0] = c[0] < static_cast<uint32_t>(e[0][2]) ? 3 : 0;
    code[1] = c[2] < static_cast<uint32_t>(e[1][2]) ? 3 : 0;
    code[2] = c[1] < static_cast<uint32_t>(e[2][2]) ? 3 : 0;
    code[3] = c[3] < static_cast<uint32_t>(e[3][2]) ? 3 : 0;
    // Stage 2: value 2 on row B.
    uint32_t r1 = r2 >> 4;
    if (r1 == 0) {
      seed = seed * 17u - 1u;
      r1 = seed >> 16;
    }
    unsigned pre = (code[0] == 3 ? kTL : 0) | (code[1] == 3 ? kTR : 0) | (code[2] == 3 ? kBL : 0) |
                   (code[3] == 3 ? kBR : 0);
    const int32_t L2[4] = {e[0][1], e[1][1], e[2][1], e[3][1]};
    unsigned set;
    StageBlock<Kind, 2>(s2, RB, x, L2, MakeDraw(r1), thr, pre, &set);
    for (int i = 0; i < 4; ++i)
      if (set & (1u << i)) code[i] |= 2;
    // Stage 3: value 1 on row A.
    r2 = r1 >> 4;
    if (r2 == 0) {
      seed = seed * 9u - 1u;
      r2 = seed >> 16;
    }
    // Stage 3 regards codes 2 and 3 alike as dots already placed.
    pre = ((code[0] & 2) ? kTL : 0) | ((code[1] & 2) ? kTR : 0) | ((code[2] & 2) ? kBL : 0) |
          ((code[3] & 2) ? kBR : 0);
    const int32_t L1[4] = {e[0][0], e[1][0], e[2][0], e[3][0]};
    StageBlock<Kind, 3>(s3, RA, x, L1, MakeDraw(r2), thr, pre, &set);
    for (int i = 0; i < 4; ++i)
      if (set & (1u << i)) code[i] |= 1;
    walk.Step();
    // Packing: TL, TR in the upper accumulator, BL, BR in the lower.
    up |= (code[0] << q) | (code[1] << (q - 2));
    lo |= (code[2] << q) | (code[3] << (q - 2));
    q -= 4;
    // One accumulator holds 16 dots, so it is written after eight blocks, except when the last
    // block passes the line's end.
    if (q < 0 && x + 1 < end) {
      Put4(outU, up);
      Put4(outL, lo);
      outU += 4;
      outL += 4;
      up = lo = 0;
      q = 30;
    }
    last = x;
    any = true;
  }
  // Both rows need their waiting sums stored, as each stage has its own.
  if (any) {
    RB[last] = s2.N0;
    RB[last + 1] = s2.N1;
    RA[last] = s3.N0;
    RA[last + 1] = s3.N1;
  }
  if (q < 30) {
    // Here the remainder counts dots of two bits. A remainder of 5 keeps the top 10 bits and
    // writes 2 bytes.
    const int mm = (n + d) % 16;
    if (mm & 1) {
      up &= ~(0xFFFFFFFFu >> (2 * mm));
      lo &= ~(0xFFFFFFFFu >> (2 * mm));
    }
    PutN(outU, up, (mm + 3) / 4);
    PutN(outL, lo, (mm + 3) / 4);
  }
}

}  // namespace

// Defines the functions declared in the header as thin calls of the templates, so kind and input
// form are fixed at compile time. The body and kind must match: Kernel1 takes 8 or 7, Kernel2
// takes 3, 1 or 5.
#define ZAMH_KERNEL(name, body, kind, in)                                                                     \
  void name(const ZamhDotRows* rows, const int32_t* levels, const void* input, const ZamhMatrix* m, int32_t x0, \
            int32_t n, int32_t d, int32_t index, ZamhNoiseState* noise, ZamhDiffusionState* state,             \
            const uint32_t* tone, int32_t plane) {                                                            \
    body<kind, in>(rows, levels, input, m, x0, n, d, index, noise, state, tone, plane);                        \
  }

ZAMH_KERNEL(ZamhKernel8Byte, Kernel1, 8, ByteInput)
ZAMH_KERNEL(ZamhKernel8Tone, Kernel1, 8, ToneInput)
ZAMH_KERNEL(ZamhKernel7Byte, Kernel1, 7, ByteInput)
ZAMH_KERNEL(ZamhKernel7Tone, Kernel1, 7, ToneInput)
ZAMH_KERNEL(ZamhKernel3Byte, Kernel2, 3, ByteInput)
ZAMH_KERNEL(ZamhKernel3Tone, Kernel2, 3, ToneInput)
ZAMH_KERNEL(ZamhKernel1Byte, Kernel2, 1, ByteInput)
ZAMH_KERNEL(ZamhKernel1Tone, Kernel2, 1, ToneInput)
ZAMH_KERNEL(ZamhKernel5Byte, Kernel2, 5, ByteInput)
ZAMH_KERNEL(ZamhKernel5Tone, Kernel2, 5, ToneInput)
