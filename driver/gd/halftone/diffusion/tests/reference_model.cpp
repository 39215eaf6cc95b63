// Reference model of the diffusion kernels. Every weight is written as text, the way the
// rules state it ("TL3+TL2" is eTL>>3 + eTL>>2, "e4-e6" is e>>4 - e>>6, "g" the passed-on
// value), parsed once and evaluated per block.
#include "driver/gd/halftone/diffusion/tests/reference_model.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>

namespace refmodel {

// Shifts the 128-bit state up by one word and puts the new word in w[0]. The new word mixes the
// top of w[3]:w[2] shifted by 1 with the top of w[1]:w[0] shifted by 3. From {1, 0, 0, 0} the
// first call returns 0 and the second returns 8. An all-zero state stays zero.
uint32_t Noise::Next() {
  const uint32_t n0 = ((w[3] << 1) | (w[2] >> 31)) ^ ((w[1] << 3) | (w[0] >> 29));
  w[3] = w[2];
  w[2] = w[1];
  w[1] = w[0];
  w[0] = n0;
  return n0;
}

namespace {

// ----- weight expressions ------------------------------------------------------------

struct Ctx {
  // Inputs for one block's expressions. Block fills only the fields its branch needs, and the rest
  // stay zero.
  int32_t e = 0, g = 0;          // single-dot error, passed-on value
  int32_t err[4] = {0, 0, 0, 0};  // TL, TR, BL, BR errors of a rule set
  int32_t L = 0, R0 = 0, R1 = 0, cTL = 0, cBL = 0;
  int32_t q = 0, q2 = 0;
};

// One signed summand. Names that take no shift digit keep shift at -1, so Eval must read them
// without shifting.
struct Term {
  int sign;
  std::string name;  // e, g, TL, TR, BL, BR, L, R0, R1, cTL, cBL, q, q'
  int shift;         // -1: no shift
  std::vector<Term> inner;  // for "(...)>>k"
};

// Declared ahead because Parse and ParseToken call each other for bracketed groups.
std::vector<Term> Parse(const std::string& s);

Term ParseToken(const std::string& tok, int sign) {
  Term t{sign, "", -1, {}};
  if (tok[0] == '(') {
    // The group ends at the first ")>>", so "(e3+e5)>>2" gives the inner text "e3+e5" and shift 2.
    const size_t close = tok.find(")>>");
    t.inner = Parse(tok.substr(1, close - 1));
    t.name = "()";
    t.shift = std::stoi(tok.substr(close + 3));
    return t;
  }
  // The first name that is a prefix of the token wins, so "q'" has to stand before "q". Otherwise
  // the quote would be left over and rejected as a bad suffix.
  for (const char* n : {"cTL", "cBL", "R0", "R1", "q'", "q", "TL", "TR", "BL", "BR", "L", "e", "g"}) {
    const std::string ns(n);
    if (tok.compare(0, ns.size(), ns) == 0) {
      t.name = ns;
      const std::string rest = tok.substr(ns.size());
      if (ns == "R0" || ns == "R1" || ns == "cTL" || ns == "cBL" || ns == "L" || ns == "q" || ns == "q'") {
        if (!rest.empty()) throw std::logic_error("bad token " + tok);
      } else {
        // A bare name means the whole value, and a digit is a right shift: "e1" is half the error,
        // "e4" a sixteenth.
        t.shift = rest.empty() ? 0 : std::stoi(rest);
      }
      return t;
    }
  }
  throw std::logic_error("bad token " + tok);
}

// Splits at plus and minus signs outside brackets, each sign applying to the token after it. "0"
// or empty text gives no terms and so evaluates to 0. An expression has to begin with a term,
// because a leading sign becomes part of the token and ParseToken throws.
std::vector<Term> Parse(const std::string& s) {
  std::vector<Term> out;
  if (s == "0" || s.empty()) return out;
  int depth = 0, sign = 1;
  std::string cur;
  for (char c : s) {
    if (c == ' ') continue;
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (depth == 0 && (c == '+' || c == '-') && !cur.empty() && cur.back() != '>') {
      out.push_back(ParseToken(cur, sign));
      sign = c == '+' ? 1 : -1;
      cur.clear();
      continue;
    }
    cur += c;
  }
  if (!cur.empty()) out.push_back(ParseToken(cur, sign));
  return out;
}

// Shifts every term on its own before adding, so rounding follows the written form. With e = 120,
// "(e3+e5)>>2" is (15+3)>>2 = 4, while e5+e7 would give 3. Negative errors round down: -100>>4 is
// -7.
int32_t Eval(const std::vector<Term>& ts, const Ctx& c) {
  int32_t sum = 0;
  for (const Term& t : ts) {
    int32_t v = 0;
    if (t.name == "()") v = Eval(t.inner, c) >> t.shift;
    else if (t.name == "e") v = c.e >> t.shift;
    else if (t.name == "g") v = c.g >> t.shift;
    else if (t.name == "TL") v = c.err[0] >> t.shift;
    else if (t.name == "TR") v = c.err[1] >> t.shift;
    else if (t.name == "BL") v = c.err[2] >> t.shift;
    else if (t.name == "BR") v = c.err[3] >> t.shift;
    else if (t.name == "L") v = c.L;
    else if (t.name == "R0") v = c.R0;
    else if (t.name == "R1") v = c.R1;
    else if (t.name == "cTL") v = c.cTL;
    else if (t.name == "cBL") v = c.cBL;
    else if (t.name == "q") v = c.q;
    else if (t.name == "q'") v = c.q2;
    sum += t.sign * v;
  }
  return sum;
}

// The constructor is implicit so that the tables below can be brace-initialised straight from
// strings.
struct Expr {
  std::vector<Term> terms;
  Expr(const char* s = "0") : terms(Parse(s)) {}
  int32_t operator()(const Ctx& c) const { return Eval(terms, c); }
};

// Where the error of a block goes.
struct Cells {
  // Offsets are relative to the block's left column x, and each listed cell receives the full
  // share, not a part of it.
  std::vector<int> offsets;
  Expr share;
};
// Everything one block hands on. The cells at x and x+1 are not listed, because their new values
// wait in N0 and N1 until the next block writes them.
struct Spread {
  Expr xm2;              // R[x-2] := N0 + this
  std::vector<Cells> add;
  Expr xm1, n0, n1, n2, ctl, cbl;  // R[x-1] := N1 + xm1; N0 := N2 + n0; ...
};

// lo and hi are inclusive bounds on the block's level sum. A range appears either once with '*' or
// as a 'T' and 'N' pair, so one row matches.
struct SingleRow {
  int lo, hi;
  char p;  // '*' any position, 'T' at TL, 'N' elsewhere
  Spread spread;
};

// ----- the tables, as written ---------------------------------------------------------

const std::vector<int> kFar12 = {-11, -9, -7, -5, -3, 4, 6, 8, 10, 12, 14, 16};
const std::vector<int> kFar10 = {-11, -9, -7, -5, -3, 4, 6, 8, 10, 12};

// In each spread here the weights add up to one apart from shift rounding. For far12 that is
// twelve cells plus xm1, n0, n2 and ctl, sixteen shares of e>>4. A changed weight needs a matching
// change elsewhere in its spread.
std::vector<SingleRow> Single8() {
  const Spread far12{"0", {{kFar12, "e4"}}, "e4", "e4", "0", "e4", "e4", "0"};
  const Spread far10{"0", {{kFar10, "e4"}}, "e4", "e4", "e4", "e4", "e4", "e4"};
  const Spread mid{"0", {{{-7, -3, 6, 8}, "e4"}, {{-5, 4}, "e3"}}, "e3", "e4", "e4", "e4", "e3", "e4"};
  const Spread near{"0", {{{-5}, "e4"}, {{-3}, "e3"}, {{4}, "e1"}}, "e3", "e3", "0", "0", "e4", "0"};
  return {{1, 64, '*', far12},    {65, 128, 'T', far12}, {65, 128, 'N', far10}, {129, 320, 'T', far10},
          {129, 320, 'N', mid},   {321, 576, 'T', mid},  {321, 576, 'N', near}};
}

// The weights of each spread add up to one here too: highN has 1/16 + 1/8 in the cells, then 1/8,
// 5/16, 1/8 and 1/4 in the rest.
std::vector<SingleRow> Single7() {
  const Spread low64{"0", {{{-3}, "e3"}, {{-5, 4, 6}, "e4"}, {{-7, 8}, "e4"}, {{-9, 10}, "e5"}},
                     "e3", "e3", "0", "e3", "e3", "0"};
  const Spread low128{"0", {{{-3}, "e3"}, {{-5, 4, 6}, "e4"}, {{-7, 8}, "e4"}}, "e3", "e3", "e4", "e3", "e3", "0"};
  const Spread low384N{"0", {{{-3}, "e3"}, {{-5, 4, 6}, "e4"}}, "e3", "e3", "e3", "e3", "e3", "e4"};
  const Spread high{"0", {{{-3}, "e4"}, {{4}, "e3"}, {{6}, "e4"}}, "e3", "e2", "0", "e3", "e2", "0"};
  const Spread highN{"0", {{{-3}, "e4"}, {{4}, "e3"}}, "e3", "e2+e4", "0", "e3", "e2", "0"};
  return {{1, 64, '*', low64},   {65, 128, 'T', low64},   {65, 128, 'N', low128}, {129, 384, 'T', low128},
          {129, 384, 'N', low384N}, {385, 576, '*', high}, {577, 768, 'T', high},  {577, 768, 'N', highN}};
}

// No row depends on the dot position. The bracketed shares add finer parts before the shift, which
// keeps low bits that separate shifts would lose.
std::vector<SingleRow> Single5() {
  return {
      {1, 64, '*',
       {"0",
        {{{-17, -15, -13, 14, 16, 18}, "e5"},
         {{-7, -5, -3, 8}, "e6+e5"},
         {{4, 6}, "e4"},
         {{-11, -9, 10, 12}, "(e3+e5)>>2"}},
        "e4", "e4", "e4-e6", "e4", "e4", "e4-e6"}},
      {65, 128, '*',
       {"0",
        {{{-15, -13, 14, 16}, "e5"}, {{-11, -9, -7, -5, -3, 8, 10, 12}, "e6+e5"}, {{4, 6}, "e4"}},
        "e4", "e4", "e4", "e4", "e4", "e4"}},
      {129, 192, '*',
       {"0",
        {{{-13, 14}, "e5"}, {{-11, -9, -7, -5, -3, 12}, "e6+e5"}, {{8, 10}, "e4"}, {{4, 6}, "e4+e6"}},
        "e4", "e4", "e4", "e4", "e4", "e4"}},
      {193, 256, '*',
       {"0",
        {{{-11}, "(e4+e6)>>1"},
         {{-9, -7}, "e4-e6"},
         {{-5, 12}, "e4-e7"},
         {{-3, 10}, "e4"},
         {{4}, "e4+e5"},
         {{6}, "e4+e6+e7"},
         {{8}, "e4+e6"}},
        "e4", "e4", "e4", "e4", "e4", "e4"}},
      {257, 320, '*',
       {"0",
        {{{-9}, "e4-e6"}, {{-7}, "e4-e7"}, {{-5, 10}, "e4"}, {{-3}, "e4+e7"}, {{4, 6}, "e4+e5"}, {{8}, "e4+e6"}},
        "e4", "e4+e6", "e4", "e4", "e3-e6", "e4"}},
      {321, 448, '*',
       {"0",
        {{{-7}, "e5"}, {{-5}, "e4-e6"}, {{-3}, "e4"}, {{4}, "e3+e6"}, {{6}, "e3-e6"}, {{8}, "e4+e6"}},
        "e4+e6", "e4+e5", "e4+e6", "e4+e6", "e3", "e4+e6"}},
      {449, 640, '*',
       {"0", {{{-5}, "e5"}, {{-3, 8}, "e4"}, {{4}, "e3+e5"}, {{6}, "e3"}},
        "e4+e5", "e4+e6", "e4+e6", "e4+e6", "e3+e6", "e4+e6"}},
  };
}

// The pass spreads move a value on when no new error arises. Their weights add up to one, as in
// kPass8 with 3/8 + 1/8 + 1/8 + 3/8. All three leave N1 and cBL at zero, which the drop case in
// Block relies on.
const Spread kPass8{"0", {}, "g3+g2", "g3", "0", "g3", "g3+g2", "0"};
const Spread kPass7{"0", {}, "g2", "g2", "0", "g2", "g2", "0"};
const Spread kPass5{"g4+g3", {{{-4, 4}, "g4+g3"}}, "0", "g3", "0", "g3", "g4+g3", "0"};

// The four entries run TL, TR, BL, BR. A value may use only errors of sub-pixels before it, since
// later ones are still zero. k is 0 where the condition names look at a fixed two blocks.
struct RuleSpec {
  int k;                  // history depth of "recent" (kinds 8, 7, 3, 1)
  const char* cond[4];    // "rA": recent and A; "rB": recent or B; kind 5: see Condition()
  const char* value[4];
  Spread out;
};

// Built on first use and shared afterwards. The spreads are parsed then, while the value strings
// stay text and are parsed by Block at each use. In "S" the TL error goes 3/8 to TR, 1/4 to BL and
// 3/8 to BR, so it is used up inside the block.
const std::map<std::string, RuleSpec>& Rules() {
  static const std::map<std::string, RuleSpec> r = {
      {"S",
       {5,
        {"rA", "rA", "rA", "rA"},
        {"L+R0+cTL", "L+R1+TL3+TL2", "L+TR2+TL2+cBL", "L+BL3+BL2+TR4+TR3+TL3+TL2"},
        {"BL3", {{{-4}, "BL3"}, {{3}, "BR3"}}, "BR3", "BR3", "BL2+BR3", "BR3", "BL3+BR3+TR3+TR2", "TR4+TR3+BR2"}}},
      {"P",
       {3,
        {"rB", "rA", "rB", "rB"},
        {"L+R0+cTL", "L+R1+TL3+TL2", "L+TR2+TL2+cBL", "L+BL3+BL2+TR3+TL3+TL2"},
        {"BL3", {{{3}, "BR3"}}, "BR3", "BL3+BR3", "BL2+BR3", "BR4+BR3", "TR3+TR2+BL3+BR3", "TR2+BR3+BR4"}}},
      {"Q",
       {3,
        {"rB", "rB", "rA", "rB"},
        {"L+R0+cTL", "L+R1+TL1", "L+TR2+TL2+cBL", "L+q+TR3+TL3"},
        {"0", {}, "TL3+q'", "BL3+BR2", "BL3+BR3", "BR3", "TR3+TR2+BR2", "TR2+BR2"}}},
      {"R",
       {2,
        {"rB", "rB", "rB", "rB"},
        {"L+R0+cTL", "L+R1+TL3+TL2", "L+TR2+TL3+TL2+cBL", "L+BL5+BL2+TR2+TL2"},
        {"0", {}, "BL2-BL5", "BL5+BL2+BR3", "BR2+BL2-BL5", "BR2", "TR2+BR3", "TR2+BR2"}}},
      {"5a",
       {0,
        {"nTL", "nTLTR", "nBL", "nBLBR"},
        {"L+R0+cTL", "L+R1+TL2+TL4+TL5", "L+TR2+TL3+cBL", "L+BL4+BL3+TR2+TL2+TL3+TL4+TL5"},
        {"BR4", {{{3}, "BL4+BL3+BR4+TR4+TL4"}, {{4}, "BR4+TR3"}}, "BL3+BR4", "BL3+BR3", "BR3", "BL4",
         "BL4+BL3+BR2+TR3", "BL3+BR2+TR4+TR3"}}},
      {"5b",
       {0,
        {"nTL", "nTLTR", "nBL", "nBLBR"},
        {"L+R0+cTL", "L+R1+TL2+TL4+TL5", "L+TR4+TR3+TL4+cBL", "L+BL4+BL3+TR5+TR4+TR2+TL1+TL5"},
        {"BR4", {{{3}, "BL4+BL3+BR4+TR4+TL4"}, {{4}, "BR4+TR3"}}, "BL3+BR4", "BL3+BR3", "BR3", "BL4",
         "TR5+TR4+BL4+BL3+BR2", "BL3+BR2+TR4+TR3"}}},
      {"5c",
       {0,
        {"nTL", "nTLTR", "nBL", "nBLBR"},
        {"L+R0+cTL", "L+R1+TL2+TL3+TL5", "L+TR4+TL4+TL5+cBL", "L+BL3+TR5+TR3+TR2+TL2+TL3+TL4"},
        {"BR4", {{{3}, "BL2+BR3+TR4+TL4"}, {{4}, "TR5+TR3+BR4"}}, "BL4+BL3+BR4", "BR4", "BL5+BL4+BR4+BR3", "BL4",
         "TR5+TR3+BL4+BL3+BR4+BR3", "BL5+BL4+BR2+TR5+TR3"}}},
      {"5d",
       {0,
        {"nTL", "nTLTR", "nBL", "nBLBR"},
        {"L+R0+cTL", "L+R1+TL2+TL4+TL5", "L+TR5+TR3+TR2+TL5+TL3+cBL", "L+BL4+BL3+TR5+TR2+TL2+TL3+TL4"},
        {"BL4+BR4", {{{3}, "BL3+TR4"}, {{4}, "TR3"}}, "BL4+BL2+BR4", "BL3+BR3", "BL4+BR4+BR3", "BR3",
         "TR3+BR4+BR3", "BL3+BR2+TL4"}}},
      {"5e",
       {0,
        {"eTL", "eTR", "eBL", "eBR"},
        {"L+R0+cTL", "L+R1+TL3+TL2", "L+TR2+TL3+TL2+cBL", "L+BL5+BL2+TR2+TL2"},
        {"0", {}, "BL2-BL5", "BL5+BL2+BR3", "BL2-BL5+BR2", "BR2", "TR2+BR3", "TR2+BR2"}}},
      {"5f",
       {0,
        {"nTL", "nTLTR", "nBL", "nBLBR"},
        {"L+R0+cTL", "L+R1+TL1", "L+TR2+TL2+cBL", "L+q+TR3+TL2"},
        {"0", {}, "q'", "BL3+BR2", "BL3+BR3", "BR3", "TR3+TR2+BR2", "TR2+BR2"}}},
  };
  return r;
}

struct Band {
  int lo, hi;
  std::string what;  // single, test, a rule set name
};

// The last band also takes sums above 16320 (levels above one dot).
constexpr int kTop = 1 << 30;

// The bands join without gaps from 1 upwards; Block handles a sum of 0 before it looks here. Kinds
// 8 and 3 differ only at 576, which is "test" for 8 and "single" for 3.
std::vector<Band> Bands(int kind) {
  switch (kind) {
    case 8: return {{1, 575, "single"}, {576, 832, "test"}, {833, 2560, "P"}, {2561, 3072, "Q"}, {3073, kTop, "R"}};
    case 3: return {{1, 576, "single"}, {577, 832, "test"}, {833, 2560, "P"}, {2561, 3072, "Q"}, {3073, kTop, "R"}};
    case 7:
    case 1: return {{1, 768, "single"}, {769, 1536, "P"}, {1537, 3392, "Q"}, {3393, kTop, "R"}};
    default:
      return {{1, 640, "single"},     {641, 1472, "5a"},   {1473, 1792, "5b"}, {1793, 2880, "5c"},
              {2881, 5440, "5d"},     {5441, 11520, "5e"}, {11521, kTop, "5f"}};
  }
}

// ----- one stage ------------------------------------------------------------------------

struct StageState {
  // N0 and N1 are the pending values of the previous block's two columns, N2 is an early share for
  // the next block's left column, and cTL and cBL go directly into the next block.
  int32_t cTL = 0, cBL = 0, N0 = 0, N1 = 0, N2 = 0;
  // Only blocks that go through a rule set add an entry, so the newest one may lie several blocks
  // back.
  std::vector<unsigned> history;  // newest last
  int countdown = 0;
};

// The shift of 30 leaves room for columns left of zero: column -17 is index 13. The checked access
// throws if a spread leaves the buffer.
struct Row {
  std::vector<int32_t>* cells;
  int32_t& at(int column) { return cells->at(static_cast<size_t>(30 + column)); }
};

// Cells right of the block belong to the current line pair and are still to be read, while cells
// to the left already hold values for the next pair. R[x-2] and R[x-1] are overwritten because
// their old content was consumed by the previous block. R[x] and R[x+1] stay untouched here.
void Apply(const Spread& sp, const Ctx& c, StageState& s, Row& R, int x) {
  R.at(x - 2) = s.N0 + sp.xm2(c);
  for (const Cells& cl : sp.add)
    for (int off : cl.offsets) R.at(x + off) += cl.share(c);
  R.at(x - 1) = s.N1 + sp.xm1(c);
  const int32_t oldN2 = s.N2;
  s.N0 = oldN2 + sp.n0(c);
  s.N1 = sp.n1(c);
  s.N2 = sp.n2(c);
  s.cTL = sp.ctl(c);
  s.cBL = sp.cbl(c);
}

// All draws come from the same word and so are not independent. N() runs from 192 to 1184 in steps
// of 32 and small() from 0 to 60 in steps of 4. A() holds for six of eight low-bit patterns, B()
// for one in eight of them.
struct Draw {
  uint32_t r;
  int32_t N() const { return 192 + 32 * static_cast<int32_t>(r % 32); }
  int32_t small() const { return 4 * static_cast<int32_t>(r % 16); }
  int p() const { return static_cast<int>(r % 4); }
  bool A() const { return (r & 6) != 0; }
  bool B() const { return (r & 14) == 0; }
};

const int kBit[4] = {1, 2, 4, 8};  // TL, TR, BL, BR

bool Condition(const std::string& cond, int sub, const StageState& s, int k, const Draw& g) {
  const size_t h = s.history.size();
  // back 0 is the newest entry. Entries before the start of the history count as having no dots.
  auto had = [&](int back, int bits) { return back < static_cast<int>(h) && (s.history[h - 1 - back] & bits); };
  if (cond == "rA" || cond == "rB") {
    bool recent = false;
    for (int j = 0; j < k; ++j) recent = recent || had(j, kBit[sub]);
    return cond == "rA" ? (recent && g.A()) : (recent || g.B());
  }
  // The "n" conditions accept any dot in the newest entry, but only the named sub-pixels in the
  // one before.
  const bool newerAny = had(0, 15);
  if (cond == "nTL") return newerAny || had(1, 1);
  if (cond == "nTLTR") return newerAny || had(1, 1 | 2);
  if (cond == "nBL") return newerAny || had(1, 4);
  if (cond == "nBLBR") return newerAny || had(1, 4 | 8);
  // "either": the newer or the older block has the sub-pixel
  return had(0, kBit[sub]) || had(1, kBit[sub]);
}

struct StageResult {
  unsigned fired = 0;  // counted for the error
  unsigned set = 0;    // bits whose code changes
};

// stageNo: 0 one-bit, 2 value-2 stage, 3 value-1 stage. pre: pre-dotted sub-pixels.
StageResult Block(int kind, int stageNo, StageState& s, Row& R, int x, const int32_t L[4], const Draw& g,
                  const std::vector<int32_t>& thr, unsigned pre) {
  StageResult res;
  const bool family8 = kind == 8 || kind == 3;
  const Spread& pass = kind == 5 ? kPass5 : family8 ? kPass8 : kPass7;
  const int32_t S = L[0] + L[1] + L[2] + L[3];
  Ctx c;
  // Read before any Apply, since this is the error that arrived from the left and from the
  // previous line pair.
  const int32_t incoming = R.at(x) + R.at(x + 1) + s.cTL + s.cBL;
  auto& cov = Coverage(kind);
  // Empty blocks carry the error on until the countdown ends, then it is dropped. N1 and cBL need
  // no clearing there, because the countdown reaches zero only through pass spreads, which leave
  // both at zero.
  if (S == 0) {
    ++cov[s.countdown > 0 ? "empty" : "drop"];
    if (s.countdown > 0) {
      s.countdown -= 1;
      c.g = incoming;
      Apply(pass, c, s, R, x);
    } else {
      R.at(x - 2) = 0;
      R.at(x - 1) = 0;
      s.N0 = 0;
      s.N2 = 0;
      s.cTL = 0;
    }
    return res;
  }
  s.countdown = kind == 5 ? 12 : family8 ? 7 : 5;
  // 16320 is four full dots of 4080, so the block fires completely, makes no error of its own and
  // only passes on what came in.
  if (S == 16320) {
    ++cov["full"];
    res.fired = 15;
    res.set = (stageNo == 3 && kind != 5) ? (15 & ~pre) : 15;
    c.g = incoming;
    Apply(pass, c, s, R, x);
    return res;
  }
  // Sums above one full block (values above 4080) take the last entry.
  const int32_t T = thr[static_cast<size_t>(std::min(S / 64, 255))];
  int32_t V = S + incoming;
  std::string what;
  for (const Band& b : Bands(kind))
    if (S >= b.lo && S <= b.hi) what = b.what;

  if (what == "single") {
    bool lower = false;
    if (pre != 0) {
      if (stageNo == 3) lower = true;
      if (stageNo == 2 && kind == 1 && S >= 385) lower = true;
    }
    // An earlier dot already stands for 4080 of the level, so that much is taken off before the
    // test.
    if (lower) V -= 4080;
    ++cov[V > T + g.small() ? "single" : "single-none"];
    // For kind 8 with S = 64 and 300 incoming, V is 364 and T is 320. The block fires if small()
    // is below 44, and e becomes 364 - 4080 = -3716.
    if (V > T + g.small()) {
      c.e = V - 4080;
      const std::vector<SingleRow> rows = kind == 5 ? Single5() : family8 ? Single8() : Single7();
      const bool atTL = g.p() == 0;
      for (const SingleRow& row : rows) {
        if (S < row.lo || S > row.hi) continue;
        if (row.p == 'T' && !atTL) continue;
        if (row.p == 'N' && atTL) continue;
        ++cov["single:" + std::to_string(row.lo) + row.p];
        Apply(row.spread, c, s, R, x);
        break;
      }
      res.fired = static_cast<unsigned>(kBit[g.p()]);
      res.set = res.fired;
      if (stageNo == 3 && kind != 5) res.set &= ~pre;
    } else {
      c.g = V;
      Apply(pass, c, s, R, x);
    }
    return res;
  }
  if (what == "test") {
    // The block total only decides whether the block takes part. Once it passes, the sub-pixels
    // are judged one by one under "S" from their own levels.
    if (pre != 0 && stageNo != 0) V -= 4080;
    if (V <= T) {
      ++cov["test-none"];
      c.g = V;
      Apply(pass, c, s, R, x);
      return res;
    }
    what = "S";
  }
  ++cov[what];
  const RuleSpec& rs = Rules().at(what);
  // Under "S" an earlier dot gives no automatic firing; in the other sets it does, whatever the
  // value.
  const bool testPre = what == "S";
  c.R0 = R.at(x);
  c.R1 = R.at(x + 1);
  c.cTL = s.cTL;
  c.cBL = s.cBL;
  for (int sub = 0; sub < 4; ++sub) {
    if (sub == 3) {
      // Needs the finished BL error, so it waits until BR. q goes to BR and q' to R[x-1]. Their
      // sum is 3/4 of the BL error in both cases, so the choice moves error without changing the
      // total.
      const bool alt = (res.fired & 4) && (g.r & 2);
      c.q = alt ? (c.err[2] >> 3) + (c.err[2] >> 2) : (c.err[2] >> 1);
      c.q2 = alt ? (c.err[2] >> 3) + (c.err[2] >> 2) : (c.err[2] >> 2);
    }
    c.L = L[sub];
    // A true condition raises the threshold by N(), which makes a dot less likely. It sees earlier
    // blocks only, as this one joins the history after the loop.
    const int32_t v = Expr(rs.value[sub])(c);
    bool fire;
    if (!testPre && (pre & kBit[sub]))
      fire = true;
    else
      fire = v > (Condition(rs.cond[sub], sub, s, rs.k, g) ? T + g.N() : T);
    // A dot uses up 4080: a value of 5000 leaves 920, and 300 without a dot stays 300 for the
    // neighbours.
    c.err[sub] = fire ? v - 4080 : v;
    if (fire) res.fired |= static_cast<unsigned>(kBit[sub]);
  }
  s.history.push_back(res.fired);
  Apply(rs.out, c, s, R, x);
  res.set = res.fired & ~pre;
  if (stageNo == 2) res.set = res.fired;
  return res;
}

uint32_t LevelIndex(const Input& in, int block, int sub) {
  if (!in.tone) {
    const uint32_t w = in.words.at(static_cast<size_t>(block));
    const int shift[4] = {24, 16, 8, 0};
    return (w >> shift[sub]) & 0xFF;
  }
  // Two words per block, upper pair first, with the left tone in the high half. The tone is 8.8
  // fixed point: 0x0280 between entries 10 and 20 gives 15. Index 255 has no successor and returns
  // the last entry.
  const uint32_t w = in.words.at(static_cast<size_t>(2 * block + sub / 2));
  const uint32_t tone = sub % 2 == 0 ? w >> 16 : w & 0xFFFF;
  const uint32_t i = tone >> 8, f = tone & 0xFF;
  const std::vector<uint32_t>& t = in.toneTable;
  if (f == 0) return t.at(i);
  if (i == 255) return t.at(255);
  return t.at(i) + (((t.at(i + 1) - t.at(i)) * f) >> 8);
}

int32_t Value(const std::vector<int32_t>& levels, uint32_t index, int which) {
  return levels.at(static_cast<size_t>(index) * 6 + static_cast<size_t>(which));
}

}  // namespace

// Counts add up over all runs in the process. The returned reference stays valid when other kinds
// are added, since map nodes do not move.
std::map<std::string, int>& Coverage(int kind) {
  static std::map<int, std::map<std::string, int>> all;
  return all[kind];
}

std::vector<int32_t> ThresholdTable(int kind) {
  std::vector<std::pair<int, int>> pts;
  if (kind == 8)
    pts = {{0, 70}, {1, 80}, {2, 100}, {5, 183}, {8, 242}, {9, 150}, {14, 170}, {23, 190}, {40, 220}, {41, 280},
           {48, 280}, {49, 290}, {102, 340}, {180, 550}, {255, 640}};
  else if (kind == 7 || kind == 1)
    pts = {{0, 89}, {1, 89}, {3, 148}, {6, 170}, {12, 254}, {13, 170}, {24, 238}, {35, 260}, {52, 260},
           {53, 280}, {102, 330}, {125, 390}, {144, 410}, {160, 460}, {170, 510}, {190, 560}, {210, 550}, {255, 642}};
  else if (kind == 3)
    pts = {{0, 70}, {1, 80}, {2, 100}, {5, 183}, {8, 242}, {14, 170}, {23, 190}, {40, 220}, {41, 280}, {48, 280},
           {49, 290}, {102, 340}, {180, 550}, {255, 640}};
  else
    pts = {{0, 48},    {5, 127},   {8, 171},   {9, 204},   {16, 302},  {17, 208},  {24, 236},  {28, 241},  {29, 243},
           {38, 271},  {48, 277},  {49, 294},  {55, 287},  {70, 294},  {85, 327},  {100, 341}, {120, 382}, {135, 402},
           {150, 430}, {165, 482}, {180, 546}, {200, 549}, {220, 586}, {230, 605}, {255, 645}};
  std::vector<int32_t> t(256);
  // Linear interpolation between the points, scaled by 4 and rounded. For kind 8, entry 3 lies
  // between {2, 100} and {5, 183}: 4 * 127.67 gives 511.
  for (int i = 0; i < 256; ++i) {
    size_t j = 0;
    while (j + 2 < pts.size() && i > pts[j + 1].first) ++j;
    const double x0 = pts[j].first, x1 = pts[j + 1].first, y0 = pts[j].second, y1 = pts[j + 1].second;
    const double y = 4.0 * (y0 + (y1 - y0) * (i - x0) / (x1 - x0));
    t[static_cast<size_t>(i)] = static_cast<int32_t>(std::floor(y + 0.5));
  }
  return t;
}

// Produces one line pair. The first d positions keep their old codes, n new ones follow, and rows
// and noise carry state to the next call.
void Run(int kind, const std::vector<int32_t>& levels, const Input& in, const Matrix& m, int x0, int n, int d,
         uint32_t index, Noise& noise, Rows& rows, std::vector<uint8_t>& upper, std::vector<uint8_t>& lower) {
  const bool twoBit = kind == 3 || kind == 1 || kind == 5;
  const int bits = twoBit ? 2 : 1;
  const std::vector<int32_t> thr = ThresholdTable(kind);
  // Dot codes per position of the line pair, counted from the first output byte's dot 0.
  const int total = n + d;
  // The spare entries take the right half of a last block that reaches past the end; packing
  // leaves it out.
  std::vector<unsigned> cu(static_cast<size_t>(total + 2), 0), cl(static_cast<size_t>(total + 2), 0);
  auto oldCode = [&](const std::vector<uint8_t>& row, int pos) {
    const int bit = pos * bits;
    const unsigned byte = row.at(static_cast<size_t>(bit / 8));
    return (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
  };
  // Moves to the next 2x2 group of cells. A line pair spans 2*w cells, and at its end the
  // remaining v-2 lines are skipped. Remainder 2 occurs when w is odd: with w = 5, 8 steps to 12,
  // and 12 % 10 is 2.
  auto step = [&](uint32_t i) {
    i += 4;
    if (m.v != 2 && (i % (2 * m.w) == 0 || i % (2 * m.w) == 2)) i += m.w * (m.v - 2);
    return i % (m.w * m.h);
  };
  auto matrixCode = [&](uint32_t idx, int block, int sub) {
    // cells: TL +0, BL +1, TR +2, BR +3
    const int cellOf[4] = {0, 2, 1, 3};
    const uint32_t cell = m.cells.at(idx + static_cast<uint32_t>(cellOf[sub]));
    const uint32_t li = LevelIndex(in, block, sub);
    if (!twoBit) return static_cast<unsigned>(cell < static_cast<uint32_t>(Value(levels, li, 0)));
    if (cell < static_cast<uint32_t>(Value(levels, li, 2))) return 3u;
    if (cell < static_cast<uint32_t>(Value(levels, li, 1))) return 2u;
    if (cell < static_cast<uint32_t>(Value(levels, li, 0))) return 1u;
    return 0u;
  };
  // Line start.
  if (d % 2 == 1) {
    // With an odd d only the right half of this block is new, so its dots come from the matrix
    // without diffusion. For d = 3 that is position 3 of block 1.
    const int block = (d - 1) / 2;
    cu[static_cast<size_t>(d)] = matrixCode(index, block, 1);
    cl[static_cast<size_t>(d)] = matrixCode(index, block, 3);
    index = step(index);
  }
  // The first bytes are rewritten whole later, so the dots already in them have to be read back
  // first.
  for (int p = 0; p < d; ++p) {
    cu[static_cast<size_t>(p)] = oldCode(upper, p);
    cl[static_cast<size_t>(p)] = oldCode(lower, p);
  }
  // Drawn once per call, even if no whole block follows, so the noise state always moves one step
  // per line pair.
  uint32_t seed = noise.Next();
  uint32_t r = 0;
  StageState st2, st3;
  st2.countdown = st3.countdown = kind == 5 ? 12 : (kind == 8 || kind == 3) ? 7 : 5;
  Row RA{&rows.a}, RB{&rows.b};
  int lastX = 0;
  bool any = false;
  // Rounds d up to a whole block. x skips one column as well when the matrix has already filled
  // the odd dot.
  const int first = d + d % 2;
  for (int pos = first, x = x0 + d % 2; x < x0 + n; pos += 2, x += 2) {
    const int block = pos / 2;
    unsigned code[4] = {0, 0, 0, 0};  // TL, TR, BL, BR
    int32_t L[4];
    if (!twoBit) {
      // Each block uses up four bits, and a new word is made once the rest is zero. The initial r
      // of 0 therefore forces one at the first block.
      r >>= 4;
      if (r == 0) {
        seed = seed * 17 - 1;
        r = seed >> 16;
      }
      for (int sub = 0; sub < 4; ++sub) L[sub] = Value(levels, LevelIndex(in, block, sub), 0);
      const StageResult sr = Block(kind, 0, st3, RA, x, L, Draw{r}, thr, 0);
      for (int sub = 0; sub < 4; ++sub) code[sub] = (sr.fired >> sub) & 1;
    } else {
      // Dots of code 3 are fixed by the matrix first, then the value-2 stage runs on row b and the
      // value-1 stage on row a. Each stage gets the earlier dots through pre, so the order
      // matters.
      unsigned pre = 0;
      for (int sub = 0; sub < 4; ++sub) {
        const int cellOf[4] = {0, 2, 1, 3};
        const uint32_t cell = m.cells.at(index + static_cast<uint32_t>(cellOf[sub]));
        if (cell < static_cast<uint32_t>(Value(levels, LevelIndex(in, block, sub), 2))) {
          code[sub] = 3;
          pre |= static_cast<unsigned>(kBit[sub]);
        }
      }
      uint32_t r1 = r >> 4;
      if (r1 == 0) {
        seed = seed * 17 - 1;
        r1 = seed >> 16;
      }
      for (int sub = 0; sub < 4; ++sub) L[sub] = Value(levels, LevelIndex(in, block, sub), 1);
      StageResult sr = Block(kind, 2, st2, RB, x, L, Draw{r1}, thr, pre);
      for (int sub = 0; sub < 4; ++sub)
        if (sr.set & kBit[sub]) code[sub] |= 2;
      // The second draw of the block continues from the first, and what is left goes on to the
      // next block.
      uint32_t r2 = r1 >> 4;
      if (r2 == 0) {
        seed = seed * 9 - 1;
        r2 = seed >> 16;
      }
      r = r2;
      // Rebuilt so that the last stage also sees the dots the value-2 stage has just set.
      pre = 0;
      for (int sub = 0; sub < 4; ++sub)
        if (code[sub] >= 2) pre |= static_cast<unsigned>(kBit[sub]);
      for (int sub = 0; sub < 4; ++sub) L[sub] = Value(levels, LevelIndex(in, block, sub), 0);
      // For kinds 3 and 1 the set bits leave out pre, so only a 0 becomes 1. For kind 5 the single
      // and full cases can also raise a 2 to 3.
      sr = Block(kind, 3, st3, RA, x, L, Draw{r2}, thr, pre);
      for (int sub = 0; sub < 4; ++sub)
        if (sr.set & kBit[sub]) code[sub] |= 1;
      index = step(index);
    }
    cu[static_cast<size_t>(pos)] = code[0];
    cu[static_cast<size_t>(pos + 1)] = code[1];
    cl[static_cast<size_t>(pos)] = code[2];
    cl[static_cast<size_t>(pos + 1)] = code[3];
    lastX = x;
    any = true;
  }
  // Apply writes a block's own columns only when the next block comes, so the last block's two are
  // stored here or the next line pair would miss them.
  if (any) {
    RA.at(lastX) = st3.N0;
    RA.at(lastX + 1) = st3.N1;
    if (twoBit) {
      RB.at(lastX) = st2.N0;
      RB.at(lastX + 1) = st2.N1;
    }
  }
  // Pack the positions 0 .. total-1; the rest of the last byte is zero.
  const int bytes = (total * bits + 7) / 8;
  for (int b = 0; b < bytes; ++b) {
    unsigned vu = 0, vl = 0;
    // The first position lands in the highest bits: two-bit codes 3, 0, 2, 1 pack to 0xC9. The
    // shift also runs past the end to keep the last byte aligned.
    for (int k = 0; k < 8 / bits; ++k) {
      const int pos = b * (8 / bits) + k;
      vu <<= bits;
      vl <<= bits;
      if (pos < total) {
        vu |= cu[static_cast<size_t>(pos)];
        vl |= cl[static_cast<size_t>(pos)];
      }
    }
    upper.at(static_cast<size_t>(b)) = static_cast<uint8_t>(vu);
    lower.at(static_cast<size_t>(b)) = static_cast<uint8_t>(vl);
  }
}

}  // namespace refmodel
