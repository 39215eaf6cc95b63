/*
 * Assembles rows from blocks of source pixels, pulls them through a chain of stages and writes the
 * results into the caller's image. AcBuildCorrector hooks the stages from the output end
 * backwards, so the row source comes last and gets the ring size, integer twins and margin that
 * the hooked stages ask for. Blocks are added first; an output call then runs Begin for its
 * rectangle, FirstRow once and NextRow for the remaining rows, and Release gives blocks back.
 */
#include "driver/gd/correction/ac_corrector.h"

#include <cstring>
#include <new>

// ---- Row source ----

AcRowSource::AcRowSource(AcContext* context, std::int32_t ringSize, std::int32_t wantInts, std::int32_t margin)
    : AcStage(context), wantInts_(wantInts), margin_(margin < 2 ? 2 : margin) {
  source_ = context->source;
  bytesPerPixel_ = context->sourceBytes > 0 ? context->sourceBytes : 3;
  Grow();
  const std::size_t bytes = static_cast<std::size_t>(source_.width) * 3 + 768 + 3 * static_cast<std::size_t>(margin_);
  ring_.resize(static_cast<std::size_t>(ringSize < 1 ? 1 : ringSize));
  for (RingEntry& e : ring_) {
    e.bytes.assign(bytes, 0);
    if (wantInts_) e.ints.assign(bytes, 0);   // four bytes per byte of the row
  }
}

// Blocks are allocated in arrays of 256 that do not move, so the pointers in list_ and in the
// selection chain survive when list_ itself grows.
void AcRowSource::Grow() {
  arrays_.push_back(std::make_unique<AcSourceBlock[]>(256));
  AcSourceBlock* a = arrays_.back().get();
  for (int i = 0; i < 256; ++i) list_.push_back(&a[i]);
}

// Records the part of a block that lies inside the source image, without copying: the pixels are
// read when rows are assembled, so they must stay valid until Release drops the block. A block
// wholly outside is ignored, with 0 as the result.
std::int32_t AcRowSource::AddBlock(std::int32_t x, std::int32_t y, const AcImage& block, const std::uint8_t* pixels) {
  try {
    if (firstFree_ >= list_.size()) Grow();
  } catch (const std::bad_alloc&) {
    return AC_NO_MEMORY;
  }
  const std::int32_t w = source_.width, h = source_.height;
  const std::int64_t right = static_cast<std::int64_t>(x) + block.width - 1;
  const std::int64_t bottom = static_cast<std::int64_t>(y) + block.height - 1;
  if (block.width <= 0 || block.height <= 0 || x > w - 1 || right < 0 || y > h - 1 || bottom < 0) return 0;
  AcSourceBlock* n = list_[firstFree_++];
  *n = AcSourceBlock{};
  n->used = 1;
  n->x = x < 0 ? 0 : x;
  n->y = y < 0 ? 0 : y;
  n->width = static_cast<std::int32_t>((right > w - 1 ? w - 1 : right) - n->x + 1);
  n->height = static_cast<std::int32_t>((bottom > h - 1 ? h - 1 : bottom) - n->y + 1);
  n->stride = block.stride;
  const std::int64_t cutLeft = n->x - static_cast<std::int64_t>(x);
  // Rows cut: above row 0 when the source is stored top-down, below row H - 1 (stored first)
  // when it is stored bottom-up.
  const std::int64_t cutRows = (source_.format & kAcBottomUp) ? (bottom > h - 1 ? bottom - (h - 1) : 0)
                                                               : n->y - static_cast<std::int64_t>(y);
  // Moves the start past the cut part. With x -5 and width 20, five pixels are skipped and columns
  // 0..14 remain; a bottom-up block at y 90, 20 rows high, in an image of 100 rows skips the 10
  // rows stored first.
  n->pixels = pixels + cutLeft * bytesPerPixel_ + cutRows * block.stride;
  ++count_;
  return 0;
}

// Gives back the blocks whose right and bottom edges lie at or before xEnd and yEnd: one of 64 x
// 64 at 0, 0 goes with 63, 63. Cleared entries move to the end of the list.
void AcRowSource::Release(std::int32_t xEnd, std::int32_t yEnd) {
  std::vector<AcSourceBlock*> freed;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < list_.size(); ++i) {
    AcSourceBlock* n = list_[i];
    const bool release = n->used && n->x >= 0 && n->y >= 0 && n->x + n->width - 1 <= xEnd &&
                         n->y + n->height - 1 <= yEnd;
    if (release) {
      *n = AcSourceBlock{};
      freed.push_back(n);
      --count_;
      if (i < firstFree_) --firstFree_;
    } else {
      list_[kept++] = n;
    }
  }
  list_.resize(kept);
  list_.insert(list_.end(), freed.begin(), freed.end());
  // The chain runs through the blocks, and a cleared block has lost its link, so the selection is
  // dropped and Begin must run before rows are read again.
  selection_ = nullptr;
}

// Links the blocks that touch the rectangle, in list order, and clears the marks of the previous
// pass. Where blocks overlap, the later one in the list is drawn last and wins.
std::int32_t AcRowSource::Begin(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
  x0_ = x0, y0_ = y0, x1_ = x1, y1_ = y1, y_ = y0;
  selection_ = nullptr;
  AcSourceBlock** tail = &selection_;
  for (std::size_t i = 0; i < firstFree_; ++i) {
    AcSourceBlock* n = list_[i];
    if (!n->used) continue;
    n->skip = n->finished = n->touched = 0;
    n->nextSelected = nullptr;
    if (n->x <= x1 && n->x + n->width - 1 >= x0 && n->y + n->height - 1 >= y0 && n->y <= y1) {
      // Columns of the block left of x0 are skipped. A block at 4, 20 wide, against x0 10 gives
      // skip 6 and count 14; with x1 15 the count becomes 6.
      n->columnSkip = x0 - n->x > 0 ? x0 - n->x : 0;
      if (n->x + n->width - 1 > x1) n->columnCount = x1 - n->columnSkip - n->x + 1;
      else if (n->x < x0) n->columnCount = n->x + n->width - x0;
      else n->columnCount = n->width;
      *tail = n;
      tail = &n->nextSelected;
    } else {
      n->skip = 1;
    }
  }
  return 0;
}

const std::uint8_t* AcRowSource::Assemble() {
  // A delivered row stays intact until the ring comes round, so the ring needs as many entries as
  // the reader holds rows at once.
  current_ = (current_ + 1) % ring_.size();
  RingEntry& e = ring_[current_];
  e.x0 = x0_;
  e.y = y_;
  std::uint8_t* row = e.bytes.data() + static_cast<std::size_t>(x0_) * 3;
  const std::size_t limit = e.bytes.size() - static_cast<std::size_t>(x0_) * 3;
  const std::size_t span = static_cast<std::size_t>(x1_ - x0_ + 1 + margin_) * 3;
  const bool bottomUp = source_.format & kAcBottomUp;
  const std::int32_t oR = context_->offsetR, oG = context_->offsetG, oB = context_->offsetB;
  // The row is white where no block covers it; a row one block covers from x0 to x1 (the usual
  // case) is written once, its margin by the repeats below.
  bool covered = false;
  for (AcSourceBlock* n = selection_; n != nullptr && !covered; n = n->nextSelected)
    covered = !n->skip && !n->finished && y_ >= n->y && y_ <= n->y + n->height - 1 && n->x + n->columnSkip <= x0_ &&
              n->x + n->columnSkip + n->columnCount - 1 >= x1_;
  if (!covered) std::memset(row, 255, span < limit ? span : limit);
  const bool plainCopy = bytesPerPixel_ == 3 && oR == 0 && oG == 1 && oB == 2;
  for (AcSourceBlock* n = selection_; n != nullptr; n = n->nextSelected) {
    if (n->skip || n->finished) continue;
    if (y_ < n->y || y_ > n->y + n->height - 1) {
      // Rows are requested downwards, so a block once left is finished for this pass.
      if (n->touched) n->finished = 1;
      continue;
    }
    const std::int64_t memRow = bottomUp ? n->y + n->height - 1 - y_ : y_ - n->y;
    const std::uint8_t* src = n->pixels + memRow * n->stride + static_cast<std::int64_t>(n->columnSkip) * bytesPerPixel_;
    const std::int64_t firstCol = static_cast<std::int64_t>(n->x) + n->columnSkip - x0_;
    std::uint8_t* dst = row + firstCol * 3;
    std::int32_t count = n->columnCount;
    if (static_cast<std::size_t>((firstCol + count) * 3) > limit) count = static_cast<std::int32_t>(limit / 3 - firstCol);
    if (plainCopy && count > 0) {
      std::memcpy(dst, src, static_cast<std::size_t>(count) * 3);
    } else {
      for (std::int32_t k = 0; k < count; ++k) {
        const std::uint8_t* p = src + static_cast<std::size_t>(k) * bytesPerPixel_;
        dst[3 * k] = p[oR];
        dst[3 * k + 1] = p[oG];
        dst[3 * k + 2] = p[oB];
      }
    }
    if (context_->wideGamut == 1 && context_->correctionActive == 0 && count > 0) {
      AcWorkConfig c{};
      c.rowBytes = n->stride;
      c.bitsPerChannel = 8;
      c.originX = n->x;
      c.originY = n->y;
      c.partWidth = c.fullWidth = count;
      c.partHeight = c.fullHeight = n->height;
      AcConvertRow(&context_->tables, c, dst, dst);
    }
    n->touched = 1;
  }
  // The last pixel is repeated up to margin_ times, so that stages reading to the right of x1 find
  // edge values instead of white or old bytes.
  const std::uint8_t* last = row + static_cast<std::size_t>(x1_ - x0_) * 3;
  for (std::int32_t m = 1; m <= margin_; ++m)
    if (static_cast<std::size_t>(x1_ - x0_ + m + 1) * 3 <= limit) std::memcpy(row + static_cast<std::size_t>(x1_ - x0_ + m) * 3, last, 3);
  lastEntry_ = current_;
  return row;
}

void AcRowSource::Deliver(const std::uint8_t** row, const std::int32_t** twin) {
  if (row != nullptr) *row = last_;
  if (twin == nullptr) return;
  *twin = nullptr;
  if (!wantInts_) return;
  RingEntry& e = ring_[lastEntry_];
  const AcLumaTables* t = context_->engine->luma.get();
  std::int32_t* out = e.ints.data() + static_cast<std::size_t>(e.x0) * 3;
  // Two pixels beyond x1 are converted too, which the constructor's minimum margin of 2 covers. A
  // triple holds luma, red minus luma and blue minus luma.
  const std::int32_t n = x1_ - x0_ + 3;
  for (std::int32_t x = 0; x < n && t != nullptr; ++x) {
    const std::uint8_t* p = last_ + 3 * x;
    const std::int32_t y = static_cast<std::int32_t>((t->r[p[0]] + t->g[p[1]] + t->b[p[2]]) >> 7);
    out[3 * x] = y;
    out[3 * x + 1] = p[0] - y;
    out[3 * x + 2] = p[2] - y;
  }
  *twin = out;
}

std::int32_t AcRowSource::FirstRow(const std::uint8_t** row, const std::int32_t** twin) {
  for (RingEntry& e : ring_) {
    const std::size_t at = static_cast<std::size_t>(x0_) * 3;
    const std::size_t n = static_cast<std::size_t>(x1_ - x0_) * 3 + 9;
    if (at < e.bytes.size()) std::memset(e.bytes.data() + at, 0, std::min(n, e.bytes.size() - at));
  }
  // Assemble advances first, so starting at the last entry puts this row in entry 0. y_ is not
  // reset here: Begin has to come before.
  current_ = ring_.size() - 1;
  last_ = Assemble();
  Deliver(row, twin);
  return 0;
}

std::int32_t AcRowSource::NextRow(const std::uint8_t** row, const std::int32_t** twin) {
  y_ += 1;
  // Past y1_ the previous row is delivered again, which gives stages that look ahead a repeated
  // bottom edge: with y1_ 99 the calls for 100 and 101 return row 99.
  if (y_ <= y1_ && y_ >= 0) last_ = Assemble();
  Deliver(row, twin);
  return 0;
}

// ---- Corrector ----

std::int32_t AcBuildCorrector(AcContext* context, std::unique_ptr<AcCorrector>* out, AcRowSource** rowSource) {
  out->reset();
  *rowSource = nullptr;
  std::unique_ptr<AcCorrector> c(new (std::nothrow) AcCorrector);
  if (c == nullptr) return AC_NO_MEMORY;
  c->self = c.get();
  c->context = context;
  const AcModeInfo& m = context->modeInfo;
  if (context->correctionActive == 1 || context->wideGamut == 1 || m.enlargeKind != 0 || m.filterStrength != 0) {
    const std::int32_t r = AcBuildSceneParams(context);
    if (r != 0) return r == 1 ? AC_NO_MEMORY : AC_SCENE_FAILED;
  }
  AcStage* last = nullptr;
  // The first stage becomes the head and a further one the upstream of the one before, so the
  // corrector holds the whole chain through head; last is a plain pointer to its current end.
  auto hook = [&](std::unique_ptr<AcStage> s) {
    AcStage* raw = s.get();
    if (last == nullptr) c->head = std::move(s);
    else last->SetUpstream(std::move(s));
    last = raw;
  };
  // Carries what the stages hooked so far need from the next one upstream. The starting values
  // serve a chain made of the row source alone.
  std::int32_t rows = 1, ints = 1, margin = 2;
  try {
    std::int32_t result = 0;
    if (context->factor == 1) {
      c->copyRows = false;
      if (context->correctionActive == 1 && m.enlargeKind != 0) {
        hook(AcBuildSharpenStage(context));
        rows = 5, ints = 0;
      }
      c->inWidth = context->source.width, c->inHeight = context->source.height;
      c->inBytes = context->sourceBytes, c->inFormat = context->source.format;
    } else {
      c->copyRows = true;
      auto s = context->factor == 2 ? AcBuildEnlargeStage2(context, &result) : AcBuildEnlargeStage(context, &result);
      if (result != 0) return result;
      hook(std::move(s));
      rows = context->factor == 2 ? 4 : 5, ints = 0, margin = 3;
      c->inWidth = context->work.width, c->inHeight = context->work.height;
      c->inBytes = context->workBytes, c->inFormat = context->work.format;
    }
    if (context->correctionActive == 1) {
      if (m.levelA != 0) {
        // The stage is built with the row count asked for downstream and itself needs one row with
        // twins: at factor 2 it gets 4, and rows then drops to 1.
        hook(AcBuildAdjustStage(context, rows));
        rows = 1, ints = 1;
      }
      if (m.filterStrength != 0) {
        std::int32_t window = 1, right = 0;
        hook(AcBuildNoiseStage(context, rows, &window, &right));
        rows = window, ints = 1;
        margin = right + 3;
      }
    }
    auto source = std::make_unique<AcRowSource>(context, rows, ints, margin);
    AcRowSource* raw = source.get();
    hook(std::move(source));
    *rowSource = raw;
  } catch (const std::bad_alloc&) {
    // Leaving here destroys c and the stages hooked so far, and *out stays null.
    return AC_NO_MEMORY;
  }
  c->outWidth = context->destination.width, c->outHeight = context->destination.height;
  c->outBytes = context->destinationBytes, c->outFormat = context->destination.format;
  *out = std::move(c);
  return 0;
}

// Destroys the corrector before clearing the context's row source pointer and tables. A second
// call finds no corrector and returns -1.
std::int32_t AcReleaseCorrector(AcContext* context, std::unique_ptr<AcCorrector>* corrector) {
  if (*corrector == nullptr || (*corrector)->self == nullptr) return -1;
  corrector->reset();
  context->rowSource = nullptr;
  AcReleaseTableSet(&context->tables);
  return 0;
}

namespace {

// Pulls rows from top to bottom and writes them into the block. With kCopy the rows are taken as
// finished destination pixels of bpp bytes; without it they are RGB triples whose bytes go to the
// channel offsets.
template <bool kCopy>
std::int32_t Output(AcCorrector* c, const AcImage& block, std::uint8_t* pixels, std::int32_t x, std::int32_t y) {
  const std::int32_t w = block.width, h = block.height;
  if (w <= 0 || h <= 0 || c->head == nullptr) return 0;
  const std::int32_t bpp = block.bitsPerPixel == 24 || block.bitsPerPixel == 32 ? block.bitsPerPixel / 8 : c->outBytes;
  // The channel offsets in locals: the byte stores below may alias any memory.
  const std::int32_t oR = c->context->offsetR, oG = c->context->offsetG, oB = c->context->offsetB;
  c->head->Begin(x, y, x + w - 1, y + h - 1);
  const bool bottomUp = block.format & kAcBottomUp;
  for (std::int32_t r = 0; r < h; ++r) {
    const std::uint8_t* row = nullptr;
    if (r == 0) c->head->FirstRow(&row, nullptr);
    else c->head->NextRow(&row, nullptr);
    // Rows still arrive top first and just the target is mirrored, so row 0 of 10 goes to stored
    // row 9 when bottom-up.
    std::uint8_t* dst = pixels + static_cast<std::ptrdiff_t>(bottomUp ? h - 1 - r : r) * block.stride;
    if (row == nullptr) continue;
    if (kCopy || (bpp == 3 && oR == 0 && oG == 1 && oB == 2)) {
      std::memcpy(dst, row, static_cast<std::size_t>(w) * bpp);
    } else {
      // At 4 bytes per pixel, the byte that no offset names keeps its old value.
      for (std::int32_t i = 0; i < w; ++i) {
        std::uint8_t* p = dst + static_cast<std::size_t>(i) * bpp;
        p[oR] = row[3 * i];
        p[oG] = row[3 * i + 1];
        p[oB] = row[3 * i + 2];
      }
    }
  }
  return 0;
}

}  // namespace

std::int32_t AcOutputPlaceChannels(AcCorrector* c, const AcImage& block, std::uint8_t* pixels, std::int32_t x,
                                   std::int32_t y) {
  return Output<false>(c, block, pixels, x, y);
}

std::int32_t AcOutputCopyRows(AcCorrector* c, const AcImage& block, std::uint8_t* pixels, std::int32_t x,
                              std::int32_t y) {
  return Output<true>(c, block, pixels, x, y);
}
