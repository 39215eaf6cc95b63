/*
 * Turns a chain of three colour-space descriptors into a single lookup table and converts image
 * rows through it. AcCreatePipeline is the checked entry: it validates geometry and chain, then
 * lets AcBuildPipeline fold the chain, which relies on those checks having been made. The
 * resulting pipeline owns the table together with the transform that reads its samples, so the two
 * must live and die together. AcRunPipelineRow then converts a row per call, adopting a new
 * geometry when the width differs. Codes from the table and transform sides are translated to
 * external ones on the way out.
 */
#include "driver/gd/correction/ac_pipeline.h"

#include <new>

// Formats 0 to 5 keep their number and 6 to 8 are renumbered. Any other value, negative ones
// included, gets layout 0, the same as format 0.
std::int32_t AcPixelLayoutOf(std::int32_t format) {
  switch (format) {
    case 0: case 1: case 2: case 3: case 4: case 5: return format;
    case 6: return 8;
    case 7: return 6;
    case 8: return 9;
    default: return 0;
  }
}

// Must be given codes from the transform side: the same number means something else on the table
// side. For instance -1000 becomes -72000 here but -72400 in AcMapLutError. Both 0 and 1000 count
// as success.
std::int32_t AcMapTransformError(std::int32_t code) {
  switch (code) {
    case 0: case 1000: return 0;
    case -1000: return -72000;
    case -1200: return -72200;
    case -1400: case -1600: case -1601: case -2400: return -72400;
    case -1800: case -2000: return -72600;
    case -2200: return -72800;
    default: return -73200;
  }
}

std::int32_t AcMapLutError(std::int32_t code) {
  switch (code) {
    case 0: case 1000: return 0;
    case -1800: return -72000;
    case -2000: return -72200;
    case -1600: case -1000: case -2400: return -72400;
    case -1200: case -1400: return -72600;
    case -2200: return -72800;
    default: return -73200;
  }
}

namespace {
bool InRange(std::int32_t num, std::int32_t den, double lo, double hi) {
  if (den == 0) return false;   // refused here rather than failing in the matrix preparation
  // Both bounds are inclusive, and the sign is that of the quotient, so -22 over -10 passes as
  // 2.2.
  const double v = static_cast<double>(num) / static_cast<double>(den);
  return v >= lo && v <= hi;
}
}  // namespace

std::int32_t AcCheckToneCurves(const AcSpaceDescriptor& d) {
  using namespace ac_desc;
  const std::int32_t kind = d.word[kCurveKind];
  // Curve kind 2 is accepted without looking at its exponents.
  if (kind == 2) return 0;
  if (kind != 0 && kind != 1) return kAcPipeOutOfRange;
  for (int c = 0; c < 3; ++c) {
    // Exponents are numerator and denominator pairs, one pair per channel: 22 over 10 is 2.2 and
    // passes, 5 over 10 is 0.5 and is refused. The negative-side pairs are examined for kind 1
    // alone, so kind 0 may leave them zero.
    if (!InRange(d.word[kExponents + 2 * c], d.word[kExponents + 2 * c + 1], 0.6, 4.2)) return kAcPipeOutOfRange;
    if (kind == 1 && !InRange(d.word[kNegExponents + 2 * c], d.word[kNegExponents + 2 * c + 1], 0.6, 4.2))
      return kAcPipeOutOfRange;
  }
  return 0;
}

std::int32_t AcCheckSpaceDescriptors(const AcSpaceDescriptor chain[3]) {
  using namespace ac_desc;
  if (chain == nullptr) return kAcPipeBadChain;
  for (int i = 0; i < 3; ++i) {
    const AcSpaceDescriptor& d = chain[i];
    const bool usable = d.word[kPresent] == 1 && d.word[kInSpace] >= 0 && d.word[kOutSpace] >= 0 &&
                        (d.word[kKind] == 0 || d.word[kKind] == 1);
    if (!usable) {
      // The chain needs a usable first descriptor; an unusable second or third one is passed over,
      // and its remaining words are not checked.
      if (i == 0) return kAcPipeBadChain;
      continue;
    }
    if (d.word[kKind] == 0) {
      if (d.word[kDirection] != 0 && d.word[kDirection] != 1) return kAcPipeBadChain;
      const std::int32_t r = AcCheckToneCurves(d);
      if (r != 0) return r;
      bool bad = false;
      for (int k = 0; k < 9; ++k) bad |= !InRange(d.word[kMatrix + 2 * k], d.word[kMatrix + 2 * k + 1], -2.0, 2.0);
      if (bad) return kAcPipeOutOfRange;
    } else {
      const std::int32_t format = d.word[kSampleFormat];
      // Checks the table's shape and that samples and node counts are present, without reading
      // through the pointers. The node list pointer is not required here.
      if (AcDescPointer(d, kSamples) == nullptr || AcDescPointer(d, kNodeCounts) == nullptr ||
          d.word[kInputs] != 3 || d.word[kOutputs] != 3 || format < 0 || format > 2 || d.word[kSampleBits] != 8)
        return kAcPipeBadTable;
    }
  }
  return 0;
}

namespace {

// Goes from stage space back to descriptor code, so that a built table can serve as a chain
// element. RGB always comes back as code 0, though several codes stand for it.
std::int32_t SpaceCode(std::int32_t space) {
  switch (space) {
    case kAcSpaceRgb: return 0;
    case kAcSpaceYcc: return 6;
    case kAcSpaceLab: return 7;
    case kAcSpaceXyz: return 8;
    default: return -1;
  }
}

// The descriptor borrows the table's counts, samples and node lists. The table and the node block
// behind its lists must therefore outlive every use of the descriptor.
void DescribeTable(const AcLut& t, AcSpaceDescriptor* d) {
  using namespace ac_desc;
  std::memset(d, 0, sizeof *d);
  d->word[kPresent] = 1;
  d->word[kInSpace] = SpaceCode(t.inSpace);
  d->word[kOutSpace] = SpaceCode(t.outSpace);
  d->word[kKind] = 1;
  d->word[kSampleFormat] = t.sampleFormat;
  d->word[kInputs] = t.inputs;
  AcSetDescPointer(d, kNodeCounts, t.counts.data());
  d->word[kSampleBits] = t.sampleBits;
  d->word[kOutputs] = t.outputs;
  AcSetDescPointer(d, kSamples, t.samples.data());
  AcSetDescPointer(d, kNodeLists, t.nodeLists);
}

}  // namespace

std::int32_t AcBuildPipeline(const AcSpaceDescriptor chain[3], const AcRowGeometry& geometry, std::int32_t flags,
                             AcColorPipeline* pipeline) {
  using namespace ac_desc;
  // Looks for a correction table behind the first descriptor; -1 means there is none and the chain
  // is folded in one go.
  int tableAt = -1;
  for (int i = 1; i < 3 && tableAt < 0; ++i)
    if (chain[i].word[kKind] == 1) tableAt = i;
  // Moves the keep-negative choice from bit 1 of the flags to bit 2 of the table builder's
  // options.
  const std::int32_t keep = (flags & 2) ? 4 : 0;
  std::unique_ptr<AcLut> first;
  std::unique_ptr<AcGridNodes> firstNodes;
  AcSpaceDescriptor second[2];
  const AcSpaceDescriptor* finalChain = chain;
  std::int32_t finalCount = 3;
  // With a table in the chain, the descriptors before it are first folded into a table of their
  // own. For tableAt = 2 that covers descriptors 0 and 1, and the second build joins the result
  // with descriptor 2.
  if (tableAt > 0) {
    const std::int32_t r = AcBuildChainLut(&first, &firstNodes, chain, tableAt, geometry.inFormat, 0, keep);
    if (r != 0) return AcMapLutError(r);
    DescribeTable(*first, &second[0]);
    second[1] = chain[tableAt];
    finalChain = second;
    finalCount = 2;
  }
  std::unique_ptr<AcLut> table;
  std::unique_ptr<AcGridNodes> nodes;
  // After a first build the input format has already been dealt with, so this one takes format 0,
  // matching the output format given there. Balancing (8) is requested here and not for the
  // intermediate table.
  const std::int32_t r = AcBuildChainLut(&table, &nodes, finalChain, finalCount, tableAt > 0 ? 0 : geometry.inFormat,
                                         geometry.outFormat, 8 | keep);
  // The intermediate table can go now but no earlier, because second[0] points into it during the
  // build above.
  first.reset();
  firstNodes.reset();
  if (r != 0) return AcMapLutError(r);
  // The transform balances the final table once more when it takes it in.
  if (table->inputs == 3 && table->outputs == 3) AcBalanceNeutralAxis8(table->sampleFormat, table->counts[0], table->samples.data());
  // Created after the balancing, so it is set up from the final samples.
  std::unique_ptr<AcTransform> transform;
  const std::int32_t code = AcCreateTransformFor(&transform, geometry, *table, flags);
  // This code is already an external one and must not be mapped again.
  if (code != 0) return code;
  // The pipeline is written once every step has succeeded. Moving the unique_ptr hands over
  // ownership without moving the table, so the transform's sample pointer stays valid.
  pipeline->transform = std::move(transform);
  pipeline->finalTable = std::move(table);
  pipeline->nodes = std::move(nodes);
  pipeline->transformCount = 1;
  return 0;
}

namespace {
bool GeometryOk(const AcRowGeometry& g) {
  // Row sizes of 0 pass. Formats have no upper limit here; AcPixelLayoutOf settles what a large
  // one becomes.
  return g.width >= 1 && g.height >= 1 && g.inRowBytes >= 0 && g.outRowBytes >= 0 && g.inFormat >= 0 &&
         g.outFormat >= 0 && (g.inBits == 8 || g.inBits == 16) && (g.outBits == 8 || g.outBits == 16);
}
}  // namespace

std::int32_t AcCreatePipeline(const AcSpaceDescriptor chain[3], const AcRowGeometry* geometry,
                              const std::int32_t* flags, std::unique_ptr<AcColorPipeline>* out) {
  if (geometry == nullptr || flags == nullptr || out == nullptr) return kAcPipeBadChain;
  if (!GeometryOk(*geometry)) return kAcPipeBadGeometry;
  const std::int32_t check = AcCheckSpaceDescriptors(chain);
  if (check != 0) return check;
  // An allocation failure during the build is turned into a result code, and whatever was built so
  // far is released by its owners. *out keeps its old value on every failure.
  try {
    auto p = std::make_unique<AcColorPipeline>();
    const std::int32_t r = AcBuildPipeline(chain, *geometry, *flags, p.get());
    if (r != 0) return r;
    *out = std::move(p);
    return 0;
  } catch (const std::bad_alloc&) {
    return kAcPipeOutOfMemory;
  }
}

std::int32_t AcRefreshPipelineGeometry(AcColorPipeline* pipeline, const AcRowGeometry* g) {
  if (g == nullptr) return kAcPipeBadChain;
  if (!GeometryOk(*g)) return kAcPipeBadGeometry;
  // Reached after the checks, so a refused geometry changes nothing. The image format record is
  // replaced, while the table and the per-value lookups stay as they were built.
  pipeline->outRowBytes = g->outRowBytes;
  AcTransform* t = pipeline->transform.get();
  if (t != nullptr) {
    t->width = g->width;
    t->height = g->height;
    t->inBits = g->inBits;
    t->inRowBytes = g->inRowBytes;
    t->inLayout = AcPixelLayoutOf(g->inFormat);
    t->outBits = g->outBits;
    t->outRowBytes = g->outRowBytes;
    t->outLayout = AcPixelLayoutOf(g->outFormat);
  }
  return 0;
}

std::int32_t AcRunPipelineRow(AcColorPipeline* pipeline, const AcRowGeometry& geometry, const std::uint8_t* in,
                              std::uint8_t* out) {
  if (pipeline == nullptr || pipeline->transform == nullptr) return -1;
  // Width is the one field compared. A caller that changes row sizes, depth or format at the same
  // width has to call AcRefreshPipelineGeometry itself.
  if (geometry.width != pipeline->transform->width && AcRefreshPipelineGeometry(pipeline, &geometry) != 0) return -1;
  if (in == nullptr || out == nullptr) return -1;
  return AcMapTransformError(AcTransformRow(pipeline->transform.get(), 1, in, out)) == 0 ? 0 : -1;
}

// With gammaTenths 22 each channel gets 22/10 = 2.2, and a matrix entry of 4124 stands for 0.4124.
// To pass AcCheckSpaceDescriptors, gammaTenths must lie in 6 to 42, matrix entries in -20000 to
// 20000, and direction must be 0 or 1.
void AcMakeSpaceDescriptor(AcSpaceDescriptor* d, std::int32_t gammaTenths, const std::int32_t matrix[9],
                           std::int32_t direction) {
  using namespace ac_desc;
  std::memset(d, 0, sizeof *d);
  d->word[kPresent] = 1;
  d->word[kInSpace] = direction == 0 ? 0 : 8;
  d->word[kOutSpace] = direction == 0 ? 8 : 0;
  d->word[kKind] = 0;
  d->word[kCurveKind] = 0;
  for (int c = 0; c < 3; ++c) {
    d->word[kExponents + 2 * c] = gammaTenths;
    d->word[kExponents + 2 * c + 1] = 10;
  }
  for (int k = 0; k < 9; ++k) {
    d->word[kMatrix + 2 * k] = matrix[k];
    d->word[kMatrix + 2 * k + 1] = 10000;
  }
  d->word[kDirection] = direction;
}

void AcMakeTableDescriptor(AcSpaceDescriptor* d, const std::int32_t* counts, const std::uint8_t* samples,
                           const void* const* nodeLists) {
  using namespace ac_desc;
  // Zeroing also sets both space codes to 0, which is RGB. The three pointers stored below are
  // borrowed, so the caller keeps the arrays alive while the descriptor is in use.
  std::memset(d, 0, sizeof *d);
  d->word[kPresent] = 1;
  d->word[kKind] = 1;
  d->word[kSampleFormat] = 0;
  d->word[kInputs] = 3;
  AcSetDescPointer(d, kNodeCounts, counts);
  d->word[kSampleBits] = 8;
  d->word[kOutputs] = 3;
  AcSetDescPointer(d, kSamples, samples);
  AcSetDescPointer(d, kNodeLists, nodeLists);
}
