// Cascade passes over a region, window scanning and merging; the frame scan over the grey
// image.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "driver/gd/correction/ac_face_internal.h"
#include "driver/gd/correction/ac_tables.h"

namespace {

const std::int32_t* R = ac_tables::kReciprocal;
// The divisor is clamped to 0 to 255, so a larger one gets entry 255. The entry stands in for a
// division: callers multiply by it, add 16384 to round and shift right by 15.
inline std::int32_t Recip(std::int64_t n) { return R[std::clamp<std::int64_t>(n, 0, 255)]; }

// Weighted mean of two values, rounded to nearest. With 100 at weight 3 and 110 at weight 1 the
// sum is 410; times 8192, the 15-bit reciprocal of 4, it comes out as 103. The weights must add up
// to between 1 and 255, or the clamp in Recip gives a wrong divisor.
inline std::int32_t Weighted(std::int64_t a, std::int64_t wa, std::int64_t b, std::int64_t wb) {
  return static_cast<std::int32_t>(((wa * a + wb * b) * Recip(wa + wb) + 16384) >> 15);
}

// Indexed by hit count and added to a confidence of exactly 500 when AcRunCascadePasses scores a
// detection.
const std::int32_t kHitBonus[7] = {0, 0, 100, 200, 300, 400, 500};

// Windows of size I at columns whose mask map entry is set: the rest of the cascade.
void MergeWindow(AcDetectorConfig* c, AcScanContext* ctx, std::int32_t F, std::int32_t y, std::int32_t I,
                 std::int32_t mask) {
  const std::int32_t* p = c->scratch.cascade->scan;
  for (int i = 0; i < c->storeCount; ++i) {
    AcDetection& d = c->store[i];
    if (d.hits <= 0 || d.viewMask != mask) continue;
    const std::int64_t wd = d.w >> 6;
    // p[6] bounds the ratio of the larger side to the smaller in 1/1024. If it were 1536, a window
    // of 30 would still match a stored side of 20, and one of 31 would not.
    if (std::max<std::int64_t>(I, wd) * 1024 > static_cast<std::int64_t>(p[6]) * std::min<std::int64_t>(I, wd)) continue;
    // This is twice the distance between the centres, which avoids halving an odd size. Compared
    // with p[7] * (I + wd), it limits the distance to p[7]/1024 of the mean side.
    const std::int64_t dx = std::llabs(2 * ((d.x >> 6) - F) + (wd - I)) * 1024;
    const std::int64_t dy = std::llabs(2 * ((d.y >> 6) - y) + (wd - I)) * 1024;
    const std::int64_t limit = static_cast<std::int64_t>(p[7]) * (I + wd);
    if (dx > limit || dy > limit) continue;
    const std::int64_t H = d.hits;
    const std::int32_t r = Recip(H + 1);
    // Running mean in which the stored position counts once for each earlier hit. With one hit at
    // 100 (6400) and a new window at 104 (6656), the result is 6528, or 102 pixels. The hit count
    // is raised only after all the means are taken.
    d.x = static_cast<std::int32_t>(((H * d.x + 64LL * F) * r + 16384) >> 15);
    d.y = static_cast<std::int32_t>(((H * d.y + 64LL * y) * r + 16384) >> 15);
    d.w = static_cast<std::int32_t>(((H * d.w + 64LL * I) * r + 16384) >> 15);
    d.h = d.w;
    d.confidence = std::max(d.confidence, ctx->confidence);
    d.hits = static_cast<std::int32_t>(H + 1);
    // At the cap the detection is settled: its place is published as a known region, in picture
    // coordinates, and AcFindKnownOverlap then keeps later windows there from being tested.
    if (d.hits >= p[8]) {
      d.hits = p[8];
      AcAddKnownRegion(c, (d.x >> 6) + ctx->originX, (d.y >> 6) + ctx->originY, d.w >> 6, d.h >> 6);
    }
    return;
  }
  // Nothing matched, so the window starts a detection of its own with one hit. When the store is
  // full the window is dropped without notice.
  if (c->storeCount < c->maxFaces && c->storeCount < 35) {
    AcDetection& d = c->store[c->storeCount++];
    d = AcDetection{1, 64 * F, 64 * y, 64 * I, 64 * I, mask, ctx->confidence, ctx->rotation, ctx->pass};
  }
}

// Coarse pass over one row: tests stepped columns, then closes or widens the runs between them in
// the mask map. Returns 0 if a stepped column passed and -1 otherwise, which lets AcScanScales
// skip its walk over the map.
std::int32_t ScanRow(AcDetectorConfig* c, AcScanContext* ctx, std::int32_t y, std::int32_t I) {
  const std::int32_t stride = ctx->integral->width;
  const std::int32_t limit = stride - I - 2;
  // Windows that would end inside the left overlap are skipped. With an overlap of 40 and a window
  // of 30 the row starts at column 10.
  std::int32_t col = ctx->leftOverlap > I ? ctx->leftOverlap - I : 0;
  col = std::max(col, ctx->firstColumn);
  std::uint8_t* map = c->maskMap.data();
  const std::int32_t views = c->viewFlags;
  auto test = [&](std::int32_t x) {
    if (AcFindKnownOverlap(c, x, y, ctx) != 0) return false;
    return AcEvalWindow(c, ctx, x, y, views) == 0;
  };
  // The stepped columns: from the first one by the column step while below the limit, then the
  // limit's last column once. Their tests come first (the windows of the step's grid eight at a
  // time where the row layout serves): a window's test changes only its own mask map entry and
  // counters that are sums, so the walk below sees what it would see testing them in turn.
  std::vector<std::int32_t>& cols = c->rowColumns;
  cols.clear();
  std::int32_t onGrid = 0;
  {
    bool clipped = false;
    for (std::int32_t x = col; x < limit;) {
      cols.push_back(x);
      // Counts only the evenly spaced columns, as the row evaluator is given just a start and a
      // count. With limit 100 and step 7 from column 0, the grid is 0 to 98, 15 columns; column 99
      // is added as the clipped last one and tested singly.
      if (!clipped) onGrid = static_cast<std::int32_t>(cols.size());
      std::int32_t next = x + ctx->columnStep;
      if (next >= limit && !clipped) {
        clipped = true;
        next = limit - 1;
        if (next <= x) next = limit;
      }
      x = next;
    }
  }
  const std::size_t n = cols.size();
  c->rowSkip.resize(n);
  c->rowPassed.resize(n);
  for (std::size_t i = 0; i < n; ++i) c->rowSkip[i] = AcFindKnownOverlap(c, cols[i], y, ctx) != 0;
  std::size_t tested = 0;
  if (onGrid > 0 && AcEvalRowWindows(c, ctx, y, col, onGrid, views, c->rowSkip.data(), c->rowPassed.data()))
    tested = static_cast<std::size_t>(onGrid);
  // Covers the clipped column, or the whole row when the row evaluator declined it.
  for (std::size_t i = tested; i < n; ++i) c->rowPassed[i] = !c->rowSkip[i] && AcEvalWindow(c, ctx, cols[i], y, views) == 0;
  std::int32_t p = 0, result = -1;
  for (std::size_t i = 0; i < n; ++i) {
    col = cols[i];
    if (c->rowPassed[i]) {
      result = 0;
      // Both ends of the gap passed, so the columns between are marked without a test and carry
      // the views of both ends. That can mark too much, but AcScanScales puts each marked column
      // through the remaining stages.
      if (col > 0 && map[p] != 0) {
        for (std::int32_t q = p + 1; q < col; ++q) map[q] = static_cast<std::uint8_t>(map[col] | map[p]);
      } else if (col > 0 && !AcEvalWindowRun(c, ctx, y, col - 1, p, -1, views)) {
        // Only the right end passed: walk left from it until a column fails, to find where the
        // passing run begins. This loop is the fallback for when AcEvalWindowRun returns false.
        for (std::int32_t q = col - 1; q > p; --q) {
          if (!test(q)) break;
        }
      }
    } else if (col > 0 && map[p] != 0 && !AcEvalWindowRun(c, ctx, y, p + 1, col, 1, views)) {
      // The mirrored case: the previous column passed and this one failed, so the run is followed
      // rightwards until it ends.
      for (std::int32_t q = p + 1; q < col; ++q) {
        if (!test(q)) break;
      }
    }
    p = col;
  }
  return result;
}

// Gathers more votes for weak detections of the current pass by testing shifted and rescaled
// windows around them with all stages on, then drops those with too few. The result is zero only
// if this call dropped every slot in the store.
std::int32_t VerifyDetections(AcDetectorConfig* c, AcScanContext* ctx) {
  AcCascadeScratch& s = c->scratch;
  const AcCascadeData* cd = s.cascade;
  const int e = cd->id == 0 ? 3 : 4;
  AcRunAll(&s);
  const std::int32_t stride = ctx->integral->width, rows = ctx->integral->height;
  int dropped = 0;
  const int B = cd->baseWidth;
  for (int i = 0; i < c->storeCount; ++i) {
    AcDetection& d = c->store[i];
    // Detections with more than e hits have enough support already, and those of other passes were
    // found with a different pass setting.
    if (d.hits <= 0 || d.hits > e || d.pass != ctx->pass) continue;
    ctx->darkWindows = 0;
    const std::int64_t x = d.x >> 6, y = d.y >> 6, w = d.w >> 6, h = d.h >> 6;
    std::int64_t sx = 0, sy = 0, sw = 0, sh = 0, passes = 0;
    // Factors in 1/2^20, about 0.855, 1 and 1.15. Half the size change is added to the corner, so
    // the centre stays put: a side of 100 becomes 86 and moves in by 7, or becomes 115 and moves
    // out by 7.
    for (std::int64_t factor : {896742LL, 1048576LL, 1205862LL}) {
      const std::int64_t hs = (h * factor + 524288) >> 20, ws = (w * factor + 524288) >> 20;
      const std::int64_t xp = x + (w - ws + 1) / 2, yp = y + (h - hs + 1) / 2;
      if (xp < 0 || xp > stride - 2 - ws || yp < 0 || yp > rows - 2 - hs) continue;
      // The cascade scale in 1/1024 of its base width. B indexes the table directly, without the
      // clamp of Recip, so it has to lie between 1 and 255.
      const std::int64_t scale = (ws * R[B]) >> 5;
      AcScaleCascade(c, static_cast<std::int32_t>(scale), true, ctx->pass);
      ctx->darkThreshold = 85 * ws * hs;
      // The probe spacing grows with the window but is at least 1.25 pixels, so that neighbouring
      // offsets stay distinct. At 1280 the offsets are -4, -3, -1, 0, 1, 3 and 4.
      const std::int64_t u = std::max<std::int64_t>(1280, scale);
      const int m[7] = {3, 2, 1, 0, 1, 2, 3}, sign[7] = {-1, -1, -1, 0, 1, 1, 1};
      std::int64_t off[7];
      for (int k = 0; k < 7; ++k) off[k] = sign[k] * ((u * m[k] + 512) >> 10);
      for (int r = 0; r < 7; ++r) {
        const std::int64_t py = yp + off[r];
        if (py < 0 || py > rows - 2 - hs) continue;
        for (int q = 0; q < 7; ++q) {
          const std::int64_t px = xp + off[q];
          if (px < 0 || px > stride - 2 - ws) continue;
          if (AcEvalWindow(c, ctx, static_cast<std::int32_t>(px), static_cast<std::int32_t>(py), d.viewMask) == 0) {
            sx += px;
            sy += py;
            sw += ws;
            sh += hs;
            ++passes;
          }
        }
      }
    }
    // At most 3 * 49 probes plus 4 earlier hits make 151, which stays within the range of the
    // reciprocal table.
    const std::int64_t total = passes + d.hits;
    // More than two dark windows among the probes raise the required total by one.
    if (total < e + (ctx->darkWindows > 2 ? 1 : 0)) {
      d.hits = 0;
      ++dropped;
      continue;
    }
    const std::int32_t r = Recip(total);
    // The sums are whole pixels and need the factor 64; the stored values are in 1/64 pixel
    // already and weigh as much as their old hits. d.hits must therefore keep its old value until
    // all four means are done.
    d.x = static_cast<std::int32_t>(((64 * sx + d.hits * static_cast<std::int64_t>(d.x)) * r + 16384) >> 15);
    d.y = static_cast<std::int32_t>(((64 * sy + d.hits * static_cast<std::int64_t>(d.y)) * r + 16384) >> 15);
    d.w = static_cast<std::int32_t>(((64 * sw + d.hits * static_cast<std::int64_t>(d.w)) * r + 16384) >> 15);
    d.h = static_cast<std::int32_t>(((64 * sh + d.hits * static_cast<std::int64_t>(d.h)) * r + 16384) >> 15);
    d.hits = static_cast<std::int32_t>(total);
    if (total > 5) {
      d.hits = 6;
      AcAddKnownRegion(c, (d.x >> 6) + ctx->originX, (d.y >> 6) + ctx->originY, d.w >> 6, d.h >> 6);
    }
  }
  return c->storeCount - dropped;
}

// Checks whether a detection with a single view fits better as another view a little to one side.
// The new view is taken only if the window shifted by a seventh of its width and the one shifted
// half as far report the same mask.
void CorrectView(AcDetectorConfig* c, AcScanContext* ctx) {
  AcCascadeScratch& s = c->scratch;
  AcRunAll(&s);
  const std::int32_t stride = ctx->integral->width, rows = ctx->integral->height;
  const int B = s.cascade->baseWidth;
  for (int i = 0; i < c->storeCount; ++i) {
    AcDetection& d = c->store[i];
    if (d.hits <= 0) continue;
    // 4681/32768 is about one seventh, rounded down: a width of 140 gives 19.
    const std::int32_t w = d.w >> 6, dd = (w * 4681) >> 15;
    std::int32_t sx = 0, sy = 0;
    switch (d.viewMask) {
      case 1: sy = -dd; break;
      case 8: sy = dd; break;
      case 2: sx = dd; break;
      case 4: sx = -dd; break;
      default: continue;
    }
    const std::int32_t x = (d.x >> 6) + sx, y = (d.y >> 6) + sy;
    if (x < 0 || y < 0 || x + w > stride - 1 || y + w > rows - 1) continue;
    AcScaleCascade(c, (w * R[B]) >> 5, false, ctx->pass);
    // Probing works on a copy, so whatever the evaluation writes to the context stays out of the
    // caller's.
    AcScanContext probe = *ctx;
    if (AcEvalWindow(c, &probe, x, y, c->viewFlags) != 0) continue;
    // The mask map is indexed by column, so after a passing test the entry at x tells which views
    // matched there.
    const std::int32_t m = c->maskMap.empty() ? 0 : c->maskMap[std::min<std::size_t>(x, c->maskMap.size() - 1)];
    if (m == d.viewMask || m == 0) continue;
    const std::int32_t hx = (d.x >> 6) + (sx >> 1), hy = (d.y >> 6) + (sy >> 1);
    if (hx < 0 || hy < 0 || hx + w > stride - 1 || hy + w > rows - 1) continue;
    if (AcEvalWindow(c, &probe, hx, hy, c->viewFlags) != 0) continue;
    const std::int32_t m2 = c->maskMap[std::min<std::size_t>(hx, c->maskMap.size() - 1)];
    if (m2 != m) continue;
    d.viewMask = m;
    d.x = x * 64;
    d.y = y * 64;
  }
}

// Scans, then verifies, then corrects views. The last step runs only if an opposing pair of views
// is enabled (1 with 8, or 2 with 4), and its changes do not affect the result.
std::int32_t RunPass(AcDetectorConfig* c, AcScanContext* ctx) {
  const std::int32_t rc = AcScanScales(c, ctx);
  if (rc != 0) return rc;
  if (VerifyDetections(c, ctx) == 0) return -1;
  const int v = c->viewFlags;
  if (((v & 1) && (v & 8)) || ((v & 2) && (v & 4))) CorrectView(c, ctx);
  return 0;
}

// Builds the cascade only when it differs from the one in the scratch, so consecutive passes with
// the same data share one build. A failed build gives false, the same as a null cascade.
bool UseCascade(AcDetectorConfig* c, const AcCascadeData* cd) {
  if (cd == nullptr) return false;
  if (c->scratch.cascade != cd) return AcBuildCascade(c, cd) == 0;
  return true;
}

}  // namespace

// Returns the index plus one of the first known region that covers enough of the window, or 0. The
// size is read from the scratch, not from the context, so the scratch must already be set to the
// window in question.
std::int32_t AcFindKnownOverlap(const AcDetectorConfig* c, std::int32_t column, std::int32_t row, const AcScanContext* ctx) {
  const std::int64_t I = c->scratch.windowSize;
  const std::int64_t wx = column + ctx->originX, wy = row + ctx->originY;
  for (std::size_t k = 0; k < c->known.size(); ++k) {
    const AcKnownRegion& r = c->known[k];
    const std::int64_t left = std::max<std::int64_t>(wx, r.x), right = std::min<std::int64_t>(r.x + r.w, wx + I) - 1;
    const std::int64_t top = std::max<std::int64_t>(wy, r.y), bottom = std::min<std::int64_t>(r.y + r.h, wy + I) - 1;
    // The overlap must exceed about 30 percent (307/1024) of the product of the smaller sides. A
    // window of 50 on a region of 100 by 100 needs 750 shared pixels out of its 2500.
    if (left < right && top < bottom &&
        307 * std::min<std::int64_t>(r.h, I) * std::min<std::int64_t>(r.w, I) < (bottom - top + 1) * (right - left + 1) * 1024) {
      return static_cast<std::int32_t>(k + 1);
    }
  }
  return 0;
}

std::int32_t AcAddKnownRegion(AcDetectorConfig* c, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  // With a full list the callers here ignore the -1 and carry on; the only effect is that windows
  // on that spot are still tested. Values are stored in 16 bits, so coordinates must not exceed
  // 32767.
  if (c->known.size() >= 1575) return -1;
  c->known.push_back({static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), static_cast<std::int16_t>(w),
                      static_cast<std::int16_t>(h)});
  return static_cast<std::int32_t>(c->known.size());
}

// Scans window sizes from large to small. In each row ScanRow marks columns with the first block
// of stages, the remaining stages confirm them, and MergeWindow stores what passes. Returns 0 if
// the store holds anything, including finds of an earlier pass.
std::int32_t AcScanScales(AcDetectorConfig* c, AcScanContext* ctx) {
  AcCascadeScratch& s = c->scratch;
  const AcCascadeData* cd = s.cascade;
  const std::int32_t* sc = cd->scales;
  const int n = cd->scaleCount, B = cd->baseWidth;
  const std::int64_t stride = ctx->integral->width, rows = ctx->integral->height;
  // The scales are ordered from large to small, so j ends at the smallest window that still
  // reaches minWindow and k below at the largest one that fits the picture and maxWindow.
  int j = n - 1;
  while (j > 0 && static_cast<std::int64_t>(sc[j]) * B < static_cast<std::int64_t>(ctx->minWindow) * 1024) --j;
  if ((std::min(stride, rows) - 2) * 1024 < static_cast<std::int64_t>(sc[j]) * B) return c->storeCount > 0 ? 0 : -1;
  const std::int64_t fit = std::min<std::int64_t>({stride - 2, rows - 2, ctx->maxWindow}) * 1024;
  int k = j;
  for (int i = 0; i < j; ++i) {
    if (static_cast<std::int64_t>(sc[i]) * B <= fit) {
      k = i;
      break;
    }
  }
  int found = 1;
  // Scales with odd parity are tried only if the last scanned one found something, so a picture
  // without finds costs about half the scales. found starts at 1 so that the first scale is
  // scanned whatever its parity.
  int parity = (n & 1) + k;
  // Steps are configured in thousandths of the window and turned into 1/1024. A value of 100
  // becomes 102, which for a window of 50 gives a step of 5, unless the configured minimum is
  // larger.
  const std::int64_t cStep = static_cast<std::int64_t>(cd->scan[0]) * 1024 / 1000, rStep = static_cast<std::int64_t>(cd->scan[1]) * 1024 / 1000;
  for (int i = k; i <= j; ++i, ++parity) {
    if (c->stop != 0) break;
    // A limit of zero means none. The stop flag sits in the configuration, so a following pass
    // sees it as well.
    if (c->workLimit != 0 && c->workCount >= c->workLimit) {
      c->stop = 1;
      break;
    }
    if (parity % 2 != 0 && found == 0) continue;
    const std::int32_t I = static_cast<std::int32_t>((static_cast<std::int64_t>(sc[i]) * B + 512) >> 10);
    ctx->window = I;
    ctx->columnStep = static_cast<std::int32_t>(std::max<std::int64_t>(cd->scan[2], (I * cStep + 512) >> 10));
    const std::int32_t rowStep = static_cast<std::int32_t>(std::max<std::int64_t>(cd->scan[3], (I * rStep + 512) >> 10));
    const std::int32_t firstRow = I < ctx->topOverlap ? ctx->topOverlap - I : 0;
    AcRunFirstBlock(&s);
    AcScaleCascade(c, sc[i], false, ctx->pass);
    AcPrepareRowLayout(c, ctx);
    ctx->darkThreshold = 85LL * I * I;
    found = 0;
    c->maskMap.assign(static_cast<std::size_t>(stride), 0);
    int rowNumber = 0;
    c->scaleWork = 0;
    const std::uint64_t budget = kAcScaleWorkPerCell * static_cast<std::uint64_t>(stride * rows);
    for (std::int32_t y = firstRow; y < rows - I - 1; y += rowStep, ++rowNumber) {
      // A picture that keeps passing the first stages everywhere (flat blocks, fine patterns)
      // could otherwise cost thousands of times a photograph's scan.
      if (c->scaleWork >= budget) break;
      // Odd rows start half a column step further right, which staggers the grid.
      ctx->firstColumn = (rowNumber & 1) * (ctx->columnStep >> 1);
      if (ScanRow(c, ctx, y, I) != 0) continue;
      AcRunRemaining(&s, s.optional);
      for (std::int64_t F = 0; F < stride; ++F) {
        const std::int32_t entry = c->maskMap[F];
        if (entry == 0) continue;
        // Cleared before the second test, so that a mask found there afterwards comes from this
        // test and not from the coarse pass.
        c->maskMap[F] = 0;
        // Asked again because MergeWindow may have added a known region since ScanRow looked.
        if (AcFindKnownOverlap(c, static_cast<std::int32_t>(F), y, ctx) != 0) continue;
        // The copy keeps a failing window from changing the confidence in ctx; it is copied back
        // only on a pass, just before MergeWindow reads it.
        AcScanContext probe = *ctx;
        if (AcEvalWindow(c, &probe, static_cast<std::int32_t>(F), y, entry) == 0) {
          ++found;
          ctx->confidence = probe.confidence;
          const std::int32_t mask = c->maskMap[F] != 0 ? c->maskMap[F] : entry;
          c->maskMap[F] = 0;
          MergeWindow(c, ctx, static_cast<std::int32_t>(F), y, I, mask);
        }
      }
      // The next row's coarse pass must again run the first block alone.
      AcRunFirstBlock(&s);
    }
    // Sizes only shrink from here, so once a window no larger than the base width finds nothing
    // and the store has entries, the rest are left out.
    if (I <= B && found == 0 && c->storeCount > 0) break;
  }
  return c->storeCount > 0 ? 0 : -1;
}

// Joins overlapping detections pair by pair and returns how many remain. Entries are cleared by
// setting hits to 0, not removed, so indices stay valid and loops over the store must skip them.
std::int32_t AcMergeDetections(AcDetectorConfig* c) {
  AcDetection* s = c->store;
  for (int i = 0; i < c->storeCount; ++i) {
    if (s[i].hits <= 0) continue;
    for (int j = i + 1; j < c->storeCount; ++j) {
      if (s[j].hits <= 0 || s[i].hits <= 0) continue;
      const std::int64_t left = std::max(s[i].x, s[j].x), right = std::min(s[i].x + s[i].w, s[j].x + s[j].w) - 1;
      const std::int64_t top = std::max(s[i].y, s[j].y), bottom = std::min(s[i].y + s[i].w, s[j].y + s[j].w) - 1;
      if (!(right > left && bottom > top)) continue;
      if ((right - left + 1) * (bottom - top + 1) * 1024 <=
          307LL * std::min(s[i].w, s[j].w) * std::min(s[i].h, s[j].h)) {
        continue;
      }
      // Nearly equal support: blend both, weighted by hits. A larger difference in hits keeps the
      // stronger one unchanged.
      if (std::abs(s[i].hits - s[j].hits) <= 1) {
        const std::int64_t a = s[i].hits, b = s[j].hits;
        // On equal hits the later entry provides view, rotation and pass.
        const AcDetection& more = a > b ? s[i] : s[j];
        const std::int32_t view = more.viewMask, rot = more.rotation, pass = more.pass;
        s[i].x = Weighted(s[i].x, a, s[j].x, b);
        s[i].y = Weighted(s[i].y, a, s[j].y, b);
        s[i].w = Weighted(s[i].w, a, s[j].w, b);
        s[i].h = Weighted(s[i].h, a, s[j].h, b);
        s[i].confidence = std::max(s[i].confidence, s[j].confidence);
        s[i].hits = static_cast<std::int32_t>(std::min<std::int64_t>(a + b, 6));
        s[i].viewMask = view;
        s[i].rotation = rot;
        s[i].pass = pass;
        s[j].hits = 0;
      } else if (s[i].hits < s[j].hits) {
        s[i].hits = 0;
      } else {
        s[j].hits = 0;
      }
    }
  }
  int n = 0;
  for (int i = 0; i < c->storeCount; ++i) n += s[i].hits > 0;
  return n;
}

// For two detections near each other where one is more than twice as wide, clears the one with at
// least two fewer hits. Hits of 3 and 5 clear the first, 3 and 4 leave both.
std::int32_t AcSuppressNested(AcDetectorConfig* c, std::int32_t n) {
  if (n <= 1) return n;
  AcDetection* s = c->store;
  for (int i = 0; i < c->storeCount; ++i) {
    if (s[i].hits <= 0) continue;
    for (int j = i + 1; j < c->storeCount; ++j) {
      if (s[j].hits <= 0 || s[i].hits <= 0) continue;
      const std::int64_t dx = std::llabs((static_cast<std::int64_t>(s[i].x) + s[i].w) - (s[j].x + s[j].w)) >> 1;
      const std::int64_t dy = std::llabs((static_cast<std::int64_t>(s[i].y) + s[i].h) - (s[j].y + s[j].h)) >> 1;
      const std::int32_t big = std::max(s[i].w, s[j].w), small = std::min(s[i].w, s[j].w);
      if (dx < s[i].w + s[j].w && dy < s[i].h + s[j].h && big > 2 * small) {
        if (s[j].hits > s[i].hits + 1) s[i].hits = 0;
        else if (s[j].hits < s[i].hits - 1) s[j].hits = 0;
      }
    }
  }
  int k = 0;
  for (int i = 0; i < c->storeCount; ++i) k += s[i].hits > 0;
  return k;
}

// Runs the configured passes into one shared store, then merges, weeds out and scores the result.
// One successful pass is enough: a later -1 does not undo it, while another error code ends the
// passes.
std::int32_t AcRunCascadePasses(AcDetectorConfig* c, AcScanContext* ctx) {
  std::int32_t combined = -1;
  auto pass = [&](const AcCascadeData* cd, int p) -> bool {
    if (!UseCascade(c, cd)) return true;  // a pass without a cascade is left out
    c->scratch.optional = AcOptionalStages(c->threshold);
    ctx->pass = p;
    const std::int32_t rc = RunPass(c, ctx);
    if (rc == 0) combined = 0;
    else if (combined != 0) combined = rc;
    return rc == 0 || rc == -1;
  };
  switch (c->cascades) {
    case 1:
      if (!pass(c->frontal, 0)) return combined;
      break;
    case 2:
      if (!pass(c->profile, 1)) return combined;
      if (!pass(c->profile, 2)) return combined;
      break;
    default:
      if (!pass(c->frontal, 0)) return combined;
      if (!pass(c->profile, 1)) return combined;
      if (!pass(c->profile, 2)) return combined;
      break;
  }
  if (combined != 0) return -1;
  for (int i = 0; i < c->storeCount; ++i) {
    AcDetection& d = c->store[i];
    // From 1/64 pixel to whole pixels, once all passes are done, because MergeWindow and
    // VerifyDetections need the finer unit.
    d.x >>= 6;
    d.y >>= 6;
    d.w >>= 6;
    d.h >>= 6;
  }
  int n = AcMergeDetections(c);
  if (n > 1) {
    int widest = -1, narrowest = -1;
    std::int64_t hitsSum = 0;
    for (int i = 0; i < c->storeCount; ++i) {
      if (c->store[i].hits <= 0) continue;
      hitsSum += c->store[i].hits;
      if (widest < 0 || c->store[i].w > c->store[widest].w) widest = i;
      if (narrowest < 0 || c->store[i].w < c->store[narrowest].w) narrowest = i;
    }
    const std::int32_t d = c->store[widest].w, b = c->store[narrowest].w;
    if (d >= 2 * b) {
      if (n == 2) {
        if (c->store[widest].hits > c->store[narrowest].hits + 1) c->store[narrowest].hits = 0;
        else if (c->store[narrowest].hits > c->store[widest].hits + 1) c->store[widest].hits = 0;
        else AcSuppressNested(c, 2);
      } else {
        bool otherWide = false, otherNarrow = false;
        for (int i = 0; i < c->storeCount; ++i) {
          if (c->store[i].hits <= 0 || i == widest || i == narrowest) continue;
          if (c->store[i].w > d / 2) otherWide = true;
          if (c->store[i].w > 2 * b) otherNarrow = true;
        }
        // With no other detection wider than half of it, the widest stands alone and must hold a
        // quarter of all hits. With 2 hits out of 10 it goes, since 8 is less than 10.
        if (!otherWide && 4 * c->store[widest].hits < hitsSum) c->store[widest].hits = 0;
        if (!otherNarrow && 4 * c->store[narrowest].hits < hitsSum) c->store[narrowest].hits = 0;
        int left = 0;
        for (int i = 0; i < c->storeCount; ++i) left += c->store[i].hits > 0;
        if (left > 1) AcSuppressNested(c, left);
      }
    } else {
      AcSuppressNested(c, n);
    }
    n = 0;
    for (int i = 0; i < c->storeCount; ++i) n += c->store[i].hits > 0;
    if (n <= 0) return -1;
  }
  int kept = 0;
  for (int i = 0; i < c->storeCount; ++i) {
    AcDetection& d = c->store[i];
    if (d.hits <= 0) continue;
    // Only a confidence of exactly 500 earns the bonus: with 4 hits it scores 800. Other values
    // are compared with the threshold as they are.
    const std::int32_t score = d.confidence == 500 ? d.confidence + kHitBonus[std::clamp(d.hits, 0, 6)] : d.confidence;
    if (score >= c->threshold) ++kept;
    else d.hits = 0;
  }
  return kept > 0 ? 0 : -1;
}

// c->integral must already describe the region to scan. ox and oy shift its coordinates to those
// of the known regions. Returns -3 when none of the low four view bits is set.
std::int32_t AcScanRegion(AcDetectorConfig* c, std::int32_t ox, std::int32_t oy, std::int32_t maxWindow,
                          std::int32_t minWindow, std::int32_t top, std::int32_t left, std::int32_t rotation) {
  if ((c->viewFlags & 15) == 0) return -3;
  AcScanContext ctx;
  ctx.originX = ox;
  ctx.originY = oy;
  ctx.maxWindow = maxWindow;
  ctx.minWindow = minWindow;
  ctx.topOverlap = top;
  ctx.leftOverlap = left;
  ctx.rotation = rotation;
  ctx.integral = &c->integral;
  ctx.confidence = 0;
  return AcRunCascadePasses(c, &ctx);
}

// Removes duplicates between detections from differently rotated scans. The higher confidence
// wins, then the higher hit count; a full tie is blended if the rotations match, and otherwise an
// upright entry beats a rotated one.
std::int32_t AcMergeRotatedDetections(AcDetection* s, std::int32_t count) {
  std::int32_t result = count;
  auto corner = [](const AcDetection& d, std::int64_t* x, std::int64_t* y) {
    *x = d.x;
    *y = d.y;
    // Moves the corner of a rotated detection so it can be compared with others. For a 100 by 100
    // entry, rotation 1 moves it by 31 right and 31 up, rotation 2 by 31 left and 18 down.
    if (d.rotation == 1) {
      *x = d.x + ((static_cast<std::int64_t>(d.h) * 512 + d.w * 137) >> 11);
      *y = d.y - ((static_cast<std::int64_t>(d.w) * 512 + d.h * 137) >> 11);
    } else if (d.rotation == 2) {
      *x = d.x - ((static_cast<std::int64_t>(d.h) * 512 + d.w * 137) >> 11);
      *y = d.y + ((static_cast<std::int64_t>(d.w) * 512 - d.h * 137) >> 11);
    }
  };
  for (int i = 0; i < count; ++i) {
    if (s[i].hits <= 0) continue;
    for (int j = i + 1; j < count && s[i].hits > 0; ++j) {
      if (s[j].hits <= 0) continue;
      std::int64_t xi, yi, xj, yj;
      corner(s[i], &xi, &yi);
      corner(s[j], &xj, &yj);
      const std::int64_t left = std::max(xi, xj), right = std::min(xi + s[i].w, xj + s[j].w) - 1;
      const std::int64_t top = std::max(yi, yj), bottom = std::min(yi + s[i].w, yj + s[j].w) - 1;
      if (!(left < right && top < bottom)) continue;
      if ((right - left + 1) * (bottom - top + 1) * 1024 <= 307LL * std::min(s[i].w, s[j].w) * std::min(s[i].h, s[j].h)) continue;
      // Whichever branch follows, exactly one entry of the pair is cleared.
      --result;
      bool iLoses;
      if (s[i].confidence != s[j].confidence) {
        iLoses = s[i].confidence < s[j].confidence;
      } else if (s[i].hits != s[j].hits) {
        iLoses = s[i].hits < s[j].hits;
      } else if (s[i].rotation == s[j].rotation) {
        const std::int64_t F = s[i].hits, G = s[j].hits;
        s[i].x = Weighted(s[i].x, F, s[j].x, G);
        s[i].y = Weighted(s[i].y, F, s[j].y, G);
        s[i].w = Weighted(s[i].w, F, s[j].w, G);
        s[i].h = Weighted(s[i].h, F, s[j].h, G);
        s[i].hits = static_cast<std::int32_t>(std::min<std::int64_t>(F + G, 6));
        s[j].hits = 0;
        continue;
      } else {
        iLoses = s[i].rotation != 0 && s[j].rotation == 0;
      }
      if (iLoses) s[i].hits = 0;
      else s[j].hits = 0;
    }
  }
  return result;
}
