// The corrector's inner stages: sharpening, enlargement by 2 and by 3, colour adjustment and
// the noise filter.
#include <algorithm>
#include <cstring>
#include <vector>

#include "driver/gd/correction/ac_corrector.h"
#include "driver/gd/correction/ac_filters.h"

namespace {

inline std::int32_t Max0(std::int32_t v) { return v < 0 ? 0 : v; }
inline std::int32_t MinOf(std::int32_t a, std::int32_t b) { return a < b ? a : b; }

// Common geometry: the upstream image W x H (the context's source).
struct Geometry {
  // Image size taken from the context when a stage is built. The rectangles passed to the stages
  // have inclusive corners, so w - 1 and h - 1 are the last valid column and row.
  std::int32_t w, h;
};

// Gives a stage its own copy of the configuration with both pixel kinds forced to 0, the 3-byte
// layout that the stages' offsets of 3 * x rely on. The part sizes and rowBytes are still those of
// the whole job until the stage's Begin overwrites them.
AcWorkConfig StageConfig(const AcContext* c) {
  AcWorkConfig w = c->workConfig;
  w.pixelKind = w.outPixelKind = 0;
  return w;
}

// ---- Sharpening ----

class SharpenStage : public AcStage {
public:
  // A 5 x 5 neighbourhood stage: Begin sets the geometry, FirstRow fills a window of five row
  // pointers, and NextRow slides it by one. Begin has to come first, since the row calls depend on
  // its offset_, above_ and rowBytes.
  explicit SharpenStage(AcContext* c) : AcStage(c), g_{c->source.width, c->source.height}, config_(StageConfig(c)) {
    out_.assign(static_cast<std::size_t>(g_.w) * 3 + 22, 0);
  }
  std::int32_t Begin(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) override {
    // The kernel reaches two pixels in each direction, so the request grows by two and is clipped
    // to the image.
    const std::int32_t a = Max0(x0 - 2), b = Max0(y0 - 2), c = MinOf(g_.w - 1, x1 + 2), d = MinOf(g_.h - 1, y1 + 2);
    // At the last image column the upstream row is taken to carry two more pixels, which are
    // processed as well. With w = 100 and x from 10 to 99, a = 8 and c = 99, giving length = 92 +
    // 2 = 94 and offset_ = 6.
    const std::int32_t length = c - a + 1 + (c == g_.w - 1 ? 2 : 0);
    offset_ = 3 * (x0 - a);
    // Number of real rows fetched above y0, from 0 to 2. FirstRow makes up the shortfall with
    // repeats.
    above_ = y0 - b;
    config_.partWidth = length;
    config_.partHeight = d - b + 1;
    config_.rowBytes = 3 * length;
    // The two extra columns can exceed the constructor's size: for w = 100 it reserved 322 bytes,
    // while a full-width row asks for 306 + 22 = 328.
    if (out_.size() < static_cast<std::size_t>(3 * length + 22)) out_.assign(static_cast<std::size_t>(3 * length) + 22, 0);
    return upstream_->Begin(a, b, c, d);
  }
  std::int32_t FirstRow(const std::uint8_t** row, const std::int32_t** twin) override {
    upstream_->FirstRow(&slot_[0], nullptr);
    int i = 1;
    // Repeats the top row until slot 2 holds row y0. For y0 = 0, slots 0 to 2 share row 0 and
    // slots 3 and 4 get rows 1 and 2; for y0 = 1, slots 0 and 1 share row 0; from y0 = 2 on
    // nothing is repeated.
    for (; i <= 2 - above_; ++i) slot_[i] = slot_[0];
    for (; i < 5; ++i) upstream_->NextRow(&slot_[i], nullptr);
    // Must follow the filling of the window and run once per pass: it computes the luma of slots 0
    // to 3. AcSharpenRow then adds slot 4 for each row and rotates the luma buffers, keeping them
    // in step with the shifts in NextRow.
    AcPrepareSharpen(&config_, &context_->tables, slot_);
    return Sharpen(row, twin);
  }
  std::int32_t NextRow(const std::uint8_t** row, const std::int32_t** twin) override {
    // Only pointers move, so the upstream stage must keep its last five rows intact while this
    // window refers to them.
    for (int i = 0; i < 4; ++i) slot_[i] = slot_[i + 1];
    upstream_->NextRow(&slot_[4], nullptr);
    return Sharpen(row, twin);
  }
  // Reports the source area needed for an output area, with the same widening and clipping as
  // Begin, then lets the upstream stage widen it further.
  std::int32_t MapToSource(std::int32_t* x0, std::int32_t* y0, std::int32_t* x1, std::int32_t* y1) override {
    *x0 = Max0(*x0 - 2), *y0 = Max0(*y0 - 2), *x1 = MinOf(g_.w - 1, *x1 + 2), *y1 = MinOf(g_.h - 1, *y1 + 2);
    return upstream_->MapToSource(x0, y0, x1, y1);
  }
  // The opposite direction: which output pixels have their whole neighbourhood inside a given
  // source area. Source columns 0 to 99 yield 2 to 97. Returns -1 if the source area leaves the
  // image or is under five pixels wide or high, as nothing remains after the shrinking.
  std::int32_t MapFromSource(std::int32_t* x0, std::int32_t* y0, std::int32_t* x1, std::int32_t* y1) override {
    upstream_->MapFromSource(x0, y0, x1, y1);
    *x0 += 2, *y0 += 2, *x1 -= 2, *y1 -= 2;
    if (*x0 < 2 || *y0 < 2 || *x1 > g_.w - 3 || *y1 > g_.h - 3 || *x1 < *x0 || *y1 < *y0) return -1;
    return 0;
  }

private:
  // There is a single output buffer, so the returned row is valid only until the next row is
  // produced. offset_ skips the left margin columns, which were fetched for the kernel and not
  // requested by the caller.
  std::int32_t Sharpen(const std::uint8_t** row, const std::int32_t** twin) {
    AcSharpenRow(&config_, &context_->tables, slot_, out_.data());
    if (row) *row = out_.data() + offset_;
    if (twin) *twin = nullptr;
    return 0;
  }
  Geometry g_;
  AcWorkConfig config_;
  std::vector<std::uint8_t> out_;
  const std::uint8_t* slot_[5] = {};
  std::int32_t offset_ = 0, above_ = 0;
};

// ---- Enlargement ----

template <int kF>
class EnlargeStage : public AcStage {
public:
  // The kernel writes kF output rows for one source row, so kF row buffers are kept. The tables
  // are borrowed and must outlive the stage.
  EnlargeStage(AcContext* c, AcEnlargeKernel kernel, const AcInterpTables* tables)
      : AcStage(c), g_{c->source.width, c->source.height}, kernel_(kernel), tables_(tables) {
    outW_ = c->work.width;
    outH_ = c->work.height;
    b_ = c->workBytes;
    for (int i = 0; i < kF; ++i) rows_[i].assign(static_cast<std::size_t>(outW_ + 20) * b_, 0);
  }
  std::int32_t Begin(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) override {
    count_ = y1 - y0 + 1;
    // Source pixels covering the area. sx1_ is one past the last column, whereas sy1_ is the last
    // row itself.
    sx0_ = x0 / kF, sy0_ = y0 / kF, sx1_ = x1 / kF + 1, sy1_ = y1 / kF;
    // The kernel starts at a whole source pixel, so an area beginning inside one skips some
    // output. For kF = 3 and x0 = 10, sx0_ = 3 and one pixel is skipped; likewise y0 = 7 gives
    // sy0_ = 2 and phase_ = 1.
    offset_ = (x0 % kF) * b_;
    phase_ = y0 % kF;
    constexpr int back = kF == 2 ? 1 : 2;
    return upstream_->Begin(Max0(x0 / kF - back), Max0(y0 / kF - back), MinOf(g_.w - 1, x1 / kF + 3),
                            MinOf(g_.h - 1, y1 / kF + 2));
  }
  std::int32_t FirstRow(const std::uint8_t** row, const std::int32_t** twin) override {
    counter_ = phase_;
    delivered_ = 0;
    // Column count passed to the kernel. It is at least 4, because sx1_ is always greater than
    // sx0_ for a non-empty area.
    const std::int32_t k = sx1_ - sx0_ + 3;
    if (kF == 3) {
      upstream_->FirstRow(&slot_[0], nullptr);
      // Five-row window with source row sy0_ in slot 2. Missing rows above the image are replaced
      // by row 0, twice for sy0_ = 0 and once for sy0_ = 1.
      const std::int32_t s = sy0_;
      int i = 1;
      if (s < 2)
        for (; i <= 2 - MinOf(s, 2); ++i) slot_[i] = slot_[0];
      for (; i < 5; ++i) upstream_->NextRow(&slot_[i], nullptr);
      // Byte offsets of the five horizontal taps from the start of the fetched row, where c is the
      // number of columns really present on the left. sx0_ = 0 gives 0, 0, 0, 3, 6 and sx0_ = 1
      // gives 0, 0, 3, 6, 9, so the left edge repeats just as the top rows do.
      const std::int32_t c = MinOf(sx0_, 2);
      off_[0] = 0;
      off_[1] = c >= 1 ? 3 * (c - 1) : 0;
      off_[2] = 3 * c;
      off_[3] = c + 1 < k ? off_[2] + 3 : off_[2];
      off_[4] = c + 2 < k ? off_[3] + 3 : off_[3];
    } else {
      // Four-row window with source row sy0_ in slot 1. Without a row above, slot 0 is repeated
      // there. The tests against span keep a one-block area that has a row above from fetching a
      // fourth row; it repeats slot 2 instead.
      const std::int32_t s = sy0_ > 0 ? 1 : 0, span = sy1_ - sy0_ + 3;
      upstream_->FirstRow(&slot_[0], nullptr);
      if (s == 1) upstream_->NextRow(&slot_[1], nullptr);
      else slot_[1] = slot_[0];
      if (1 + s < span) upstream_->NextRow(&slot_[2], nullptr);
      else slot_[2] = slot_[1];
      if (2 + s < span) upstream_->NextRow(&slot_[3], nullptr);
      else slot_[3] = slot_[2];
      fill_ = 3;
      // Four taps, with one column to the left if there is one: 0, 0, 3, 6 at the image edge and
      // 0, 3, 6, 9 elsewhere.
      const std::int32_t c = sx0_ > 0 ? 1 : 0;
      off_[0] = 0;
      off_[1] = 3 * c;
      off_[2] = c + 1 < k ? off_[1] + 3 : off_[1];
      off_[3] = c + 2 < k ? off_[2] + 3 : off_[2];
    }
    Run(true);
    return Deliver(phase_, row, twin);
  }
  std::int32_t NextRow(const std::uint8_t** row, const std::int32_t** twin) override {
    // counter_ starts at phase_, so index 0 marks the first output row of a new source row. With
    // kF = 3 and phase_ = 1, rows 1 and 2 come from the block FirstRow made, and the next call
    // slides the window and runs the kernel.
    const std::int32_t index = counter_ % kF;
    if (index == 0) {
      if (kF == 3) {
        for (int i = 0; i < 4; ++i) slot_[i] = slot_[i + 1];
        upstream_->NextRow(&slot_[4], nullptr);
      } else {
        for (int i = 0; i < 3; ++i) slot_[i] = slot_[i + 1];
        // When the limit is reached, slot 3 keeps the pointer it had before the shift and so
        // repeats the last row.
        if (fill_ < sy1_ - sy0_ + 3) upstream_->NextRow(&slot_[3], nullptr);
        ++fill_;
      }
      Run(false);
    }
    return Deliver(index, row, twin);
  }
  // Integer division finds the source pixel, then the kernel's reach is added. For kF = 2, columns
  // 10 to 19 need source columns 4 to 12 before clipping.
  std::int32_t MapToSource(std::int32_t* x0, std::int32_t* y0, std::int32_t* x1, std::int32_t* y1) override {
    constexpr int back = kF == 2 ? 1 : 2;
    *x0 = Max0(*x0 / kF - back), *y0 = Max0(*y0 / kF - back), *x1 = MinOf(g_.w - 1, *x1 / kF + 3),
    *y1 = MinOf(g_.h - 1, *y1 / kF + 3);
    return upstream_->MapToSource(x0, y0, x1, y1);
  }
  // Shrinks the source area by the kernel's reach, then scales it. An end column maps to the last
  // output pixel it covers: for kF = 3, source columns 0 to 9 shrink to 2 to 7 and become 6 to 23.
  // The image's last column maps to the real output width instead of a multiple.
  std::int32_t MapFromSource(std::int32_t* x0, std::int32_t* y0, std::int32_t* x1, std::int32_t* y1) override {
    upstream_->MapFromSource(x0, y0, x1, y1);
    constexpr int front = kF == 2 ? 1 : 2;
    *x0 += front, *y0 += front, *x1 -= 2, *y1 -= 2;
    if (*x0 < 0 || *y0 < 0 || *x1 > g_.w - 1 || *y1 > g_.h - 1 || *x0 > *x1 || *y0 > *y1) return -1;
    *x1 = *x1 < g_.w - 1 ? (*x1 + 1) * kF - 1 : outW_ - 1;
    *y1 = *y1 < g_.h - 1 ? (*y1 + 1) * kF - 1 : outH_ - 1;
    *x0 *= kF, *y0 *= kF;
    return 0;
  }

private:
  void Run(bool first) {
    std::uint8_t* list[3] = {};
    if (kF == 3) {
      // Only the rows of the area from the phase on; at the area's end the rows after it are left out.
      const std::int32_t start = first ? phase_ : 0;
      // Relies on Deliver counting only after the kernel has run. With phase_ = 1 and count_ = 1,
      // only list[1] is set and the other entries stay null.
      const std::int32_t left = count_ - delivered_;
      for (std::int32_t r = start, n = 0; r < kF; ++r, ++n)
        if (n < left) list[r] = rows_[r].data();
    } else {
      list[0] = rows_[0].data();
      list[1] = rows_[1].data();
    }
    // Source offsets count 3 bytes per pixel, but the output step is b_ bytes, with the channel
    // positions taken from the context.
    kernel_(sx1_ - sx0_ + 3, sx0_, sx1_, slot_, off_, sx0_, sx1_, list, kF, kF * b_, b_, context_->offsetB,
            context_->offsetG, context_->offsetR, tables_->pointers);
  }
  // Returns a pointer into the current block; it is overwritten when the next source row is
  // processed.
  std::int32_t Deliver(std::int32_t index, const std::uint8_t** row, const std::int32_t** twin) {
    if (row) *row = rows_[index].data() + offset_;
    if (twin) *twin = nullptr;
    ++counter_;
    ++delivered_;
    return 0;
  }
  Geometry g_;
  AcEnlargeKernel kernel_;
  const AcInterpTables* tables_;
  std::int32_t outW_ = 0, outH_ = 0, b_ = 3;
  std::vector<std::uint8_t> rows_[kF];
  const std::uint8_t* slot_[5] = {};
  std::int32_t off_[5] = {};
  std::int32_t count_ = 0, sx0_ = 0, sy0_ = 0, sx1_ = 0, sy1_ = 0, offset_ = 0, phase_ = 0;
  std::int32_t counter_ = 0, delivered_ = 0, fill_ = 0;
};

// ---- Colour adjustment ----

class AdjustStage : public AcStage {
public:
  // The n ring buffers keep the last n converted rows alive for a following stage that holds
  // pointers to them. A count below 1 is treated as 1.
  AdjustStage(AcContext* c, std::int32_t n) : AcStage(c), g_{c->source.width, c->source.height}, config_(StageConfig(c)) {
    ring_.resize(static_cast<std::size_t>(n < 1 ? 1 : n));
    for (auto& r : ring_) r.assign(static_cast<std::size_t>(g_.w) * 3 + 32, 0);
  }
  std::int32_t Begin(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) override {
    const std::int32_t a = Max0(x0), b = Max0(y0), c = MinOf(g_.w - 1, x1), d = MinOf(g_.h - 1, y1);
    // No neighbours are needed here, but the two columns past the image edge are converted too, so
    // a later stage finds them adjusted.
    const std::int32_t length = c - a + 1 + (c == g_.w - 1 ? 2 : 0);
    offset_ = 3 * (x0 - a);
    config_.partWidth = config_.fullWidth = length;
    config_.partHeight = config_.fullHeight = d - b + 1;
    config_.rowBytes = 3 * length;
    for (auto& r : ring_)
      if (r.size() < static_cast<std::size_t>(3 * length)) r.assign(static_cast<std::size_t>(3 * length) + 32, 0);
    return upstream_->Begin(a, b, c, d);
  }
  std::int32_t FirstRow(const std::uint8_t** row, const std::int32_t** twin) override {
    const std::uint8_t* up = nullptr;
    upstream_->FirstRow(&up, nullptr);
    Convert(up, 0);
    counter_ = 1;
    if (row) *row = ring_[0].data() + offset_;
    if (twin) *twin = nullptr;
    return 0;
  }
  std::int32_t NextRow(const std::uint8_t** row, const std::int32_t** twin) override {
    const std::uint8_t* up = nullptr;
    upstream_->NextRow(&up, nullptr);
    const std::size_t n = ring_.size();
    // The first n rows fill the ring in order; after that the oldest buffer moves to the end and
    // is reused. Rotating swaps the vectors without moving their bytes, so pointers to the other
    // rows stay valid.
    if (static_cast<std::size_t>(counter_) >= n) std::rotate(ring_.begin(), ring_.begin() + 1, ring_.end());
    const std::size_t at = std::min<std::size_t>(static_cast<std::size_t>(counter_), n - 1);
    Convert(up, at);
    ++counter_;
    if (row) *row = ring_[at].data() + offset_;
    if (twin) *twin = nullptr;
    return 0;
  }
  std::int32_t MapToSource(std::int32_t* x0, std::int32_t* y0, std::int32_t* x1, std::int32_t* y1) override {
    *x0 = Max0(*x0), *y0 = Max0(*y0), *x1 = MinOf(g_.w - 1, *x1), *y1 = MinOf(g_.h - 1, *y1);
    return upstream_->MapToSource(x0, y0, x1, y1);
  }
  std::int32_t MapFromSource(std::int32_t* x0, std::int32_t* y0, std::int32_t* x1, std::int32_t* y1) override {
    upstream_->MapFromSource(x0, y0, x1, y1);
    if (*x0 < 0 || *y0 < 0 || *x1 > g_.w - 1 || *y1 > g_.h - 1 || *x1 < *x0 || *y1 < *y0) return -1;
    return 0;
  }

private:
  // The row is converted into the ring and never in place, as the upstream buffer may still be in
  // use by its owner.
  void Convert(const std::uint8_t* up, std::size_t at) {
    std::uint8_t* dst = ring_[at].data();
    if (up == nullptr) return;
    // A row the converter refuses passes unchanged.
    if (AcConvertRow(&context_->tables, config_, up, dst) != 0)
      std::memcpy(dst, up, static_cast<std::size_t>(config_.rowBytes));
  }
  Geometry g_;
  AcWorkConfig config_;
  std::vector<std::vector<std::uint8_t>> ring_;
  std::int32_t offset_ = 0, counter_ = 0;
};

// ---- Noise filter ----

class NoiseStage : public AcStage {
public:
  NoiseStage(AcContext* c, std::int32_t n) : AcStage(c), g_{c->source.width, c->source.height}, config_(StageConfig(c)) {
    AcFilterWindow win{};
    // If filtering is off or no window is available, both function pointers stay null and the
    // stage copies rows through a window without margins.
    if (c->engine->params.filterLevel != 0 && AcGetFilterWindow(c->workConfig, c->modeInfo, &win) == 0) {
      prepare_ = &AcNoisePrepareEntry;
      apply_ = &AcNoiseApplyEntry;
      win_ = win;
    } else {
      win_ = AcFilterWindow{0, 0, 0, 0, 1, g_.w};
    }
    ring_.resize(static_cast<std::size_t>(n < 1 ? 1 : n));
    const std::size_t bytes = static_cast<std::size_t>(win_.rows) + 3 * (static_cast<std::size_t>(g_.w) + win_.rows) + 16;
    for (auto& r : ring_) r.assign(bytes, 0);
    slots_.assign(static_cast<std::size_t>(win_.rows), nullptr);
  }
  std::int32_t WindowRows() const { return win_.rows; }
  std::int32_t RightMargin() const { return win_.right; }
  std::int32_t Begin(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) override {
    const std::int32_t a = Max0(x0 - win_.left), b = Max0(y0 - win_.top), c = MinOf(g_.w - 1, x1 + win_.right),
                       d = MinOf(g_.h - 1, y1 + win_.bottom);
    // The margin past the last column is as wide as the filter's right reach, not a fixed two
    // pixels.
    length_ = c - a + 1 + (c == g_.w - 1 ? win_.right : 0);
    offset_ = 3 * (x0 - a);
    above_ = y0 - b;
    config_.partWidth = length_;
    config_.partHeight = d - b + 1;
    config_.rowBytes = 3 * length_;
    // The whole fetched row is filtered, its margin columns included (they repeat the last
    // image pixel), so the stages above read filtered pixels beyond the last column too.
    config_.fullWidth = length_;
    // Produce writes three pixels beyond length_, so each buffer needs more than the row itself.
    for (auto& r : ring_)
      if (r.size() < static_cast<std::size_t>(3 * (length_ + 4))) r.assign(static_cast<std::size_t>(3 * (length_ + 4)), 0);
    return upstream_->Begin(a, b, c, d);
  }
  std::int32_t FirstRow(const std::uint8_t** row, const std::int32_t** twin) override {
    upstream_->FirstRow(&slots_[0], nullptr);
    std::size_t i = 1;
    // Repeats the top row until slot win_.top holds row y0. With top = 2 and y0 = 0, slots 0 to 2
    // share row 0.
    for (; static_cast<std::int32_t>(i) <= win_.top - above_ && i < slots_.size(); ++i) slots_[i] = slots_[0];
    for (; i < slots_.size(); ++i) upstream_->NextRow(&slots_[i], nullptr);
    // Runs once per pass, after the whole window is filled and before the first Produce.
    if (prepare_ != nullptr) prepare_(&config_, &context_->tables, slots_.data());
    counter_ = 0;
    return Produce(row, twin);
  }
  std::int32_t NextRow(const std::uint8_t** row, const std::int32_t** twin) override {
    for (std::size_t i = 0; i + 1 < slots_.size(); ++i) slots_[i] = slots_[i + 1];
    upstream_->NextRow(&slots_.back(), nullptr);
    return Produce(row, twin);
  }
  std::int32_t MapToSource(std::int32_t* x0, std::int32_t* y0, std::int32_t* x1, std::int32_t* y1) override {
    *x0 = Max0(*x0 - win_.left), *y0 = Max0(*y0 - win_.top), *x1 = MinOf(g_.w - 1, *x1 + win_.right),
    *y1 = MinOf(g_.h - 1, *y1 + win_.bottom);
    return upstream_->MapToSource(x0, y0, x1, y1);
  }
  // Keeps only the output whose whole filter window lies inside the source area, and returns -1 if
  // that area leaves the image or nothing remains.
  std::int32_t MapFromSource(std::int32_t* x0, std::int32_t* y0, std::int32_t* x1, std::int32_t* y1) override {
    upstream_->MapFromSource(x0, y0, x1, y1);
    *x0 += win_.left, *y0 += win_.top, *x1 -= win_.right, *y1 -= win_.bottom;
    if (*x0 < win_.left || *y0 < win_.top || *x1 > g_.w - win_.right - 1 || *y1 > g_.h - win_.bottom - 1 ||
        *x1 < *x0 || *y1 < *y0)
      return -1;
    return 0;
  }

private:
  std::int32_t Produce(const std::uint8_t** row, const std::int32_t** twin) {
    const std::size_t n = ring_.size();
    // Same ring scheme as in AdjustStage, except that counter_ starts at 0 because the first row
    // also passes through here.
    if (counter_ >= n) std::rotate(ring_.begin(), ring_.begin() + 1, ring_.end());
    const std::size_t at = std::min(counter_, n - 1);
    std::uint8_t* dst = ring_[at].data();
    const std::uint8_t* centre = slots_[slots_.size() / 2];
    // Without row functions (the engine's own filter level is 0) the centre row passes.
    if (apply_ == nullptr || apply_(&config_, &context_->tables, slots_.data(), dst) != 0)
      std::memcpy(dst, centre, static_cast<std::size_t>(config_.rowBytes));
    // Three more repeats of the last pixel for the enlargement kernels' reach.
    for (int m = 0; m < 3 && length_ > 0; ++m) std::memcpy(dst + 3 * (length_ + m), dst + 3 * (length_ - 1), 3);
    ++counter_;
    if (row) *row = dst + offset_;
    if (twin) *twin = nullptr;
    return 0;
  }
  Geometry g_;
  AcWorkConfig config_;
  AcFilterWindow win_{};
  AcNoisePrepareFn prepare_ = nullptr;
  AcNoiseRowFn apply_ = nullptr;
  std::vector<std::vector<std::uint8_t>> ring_;
  std::vector<const std::uint8_t*> slots_;
  std::int32_t offset_ = 0, above_ = 0, length_ = 0;
  std::size_t counter_ = 0;
};

}  // namespace

std::unique_ptr<AcStage> AcBuildSharpenStage(AcContext* context) { return std::make_unique<SharpenStage>(context); }

// On missing tables the result is -1 and no stage is returned; otherwise the caller owns the
// stage, which keeps a plain pointer to the engine's tables.
std::unique_ptr<AcStage> AcBuildEnlargeStage2(AcContext* context, std::int32_t* result) {
  const AcInterpTables* t = AcEngineInterpTables(context->engine, 2);
  if (t == nullptr) {
    *result = -1;
    return nullptr;
  }
  *result = 0;
  return std::make_unique<EnlargeStage<2>>(context, AcEnlarge2Kernel(context->modeInfo.enlargeKind), t);
}

std::unique_ptr<AcStage> AcBuildEnlargeStage(AcContext* context, std::int32_t* result) {
  const AcInterpTables* t = AcEngineInterpTables(context->engine, 3);
  if (t == nullptr) {
    *result = -1;
    return nullptr;
  }
  *result = 0;
  return std::make_unique<EnlargeStage<3>>(context, AcEnlarge3Pattern(context->modeInfo.enlargeKind), t);
}

// rows is the ring depth and must cover the window of the stage that reads from this one, for
// example five for sharpening.
std::unique_ptr<AcStage> AcBuildAdjustStage(AcContext* context, std::int32_t rows) {
  return std::make_unique<AdjustStage>(context, rows);
}

std::unique_ptr<AcStage> AcBuildNoiseStage(AcContext* context, std::int32_t rows, std::int32_t* windowRows,
                                           std::int32_t* rightMargin) {
  // The concrete type is kept until both window values are read, since the caller receives only an
  // AcStage.
  auto s = std::make_unique<NoiseStage>(context, rows);
  *windowRows = s->WindowRows();
  *rightMargin = s->RightMargin();
  return s;
}
