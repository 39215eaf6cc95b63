// The corrector: a pull chain of stages from the row source (rows assembled from the caller's
// registered source blocks) through the noise filter, the colour adjustment and the outermost
// stage (sharpening, or enlargement by 2 or 3) to the output function that fills the caller's
// block.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "driver/gd/correction/ac_engine.h"
#include "driver/gd/correction/ac_enlarge.h"

// A stage of the chain. Rows handed out stay valid until the next call on the stage; rows are
// three bytes R, G, B per pixel; the 32-bit twin row (Y, R - Y, B - Y per pixel) is given only
// by the row source when asked for.
class AcStage {
public:
  virtual ~AcStage() = default;
  // Inclusive output area of a pass.
  virtual std::int32_t Begin(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) = 0;
  virtual std::int32_t FirstRow(const std::uint8_t** row, const std::int32_t** twin) = 0;
  virtual std::int32_t NextRow(const std::uint8_t** row, const std::int32_t** twin) = 0;
  virtual std::int32_t MapToSource(std::int32_t* x0, std::int32_t* y0, std::int32_t* x1, std::int32_t* y1) = 0;
  virtual std::int32_t MapFromSource(std::int32_t* x0, std::int32_t* y0, std::int32_t* x1, std::int32_t* y1) = 0;
  AcStage* Upstream() const { return upstream_.get(); }
  void SetUpstream(std::unique_ptr<AcStage> s) { upstream_ = std::move(s); }

protected:
  explicit AcStage(AcContext* context) : context_(context) {}
  AcContext* context_;
  std::unique_ptr<AcStage> upstream_;
};

// A registered block of source pixels.
struct AcSourceBlock {
  std::uint8_t used = 0, skip = 0, finished = 0, touched = 0;
  std::int32_t x = 0, y = 0, width = 0, height = 0;
  std::int32_t stride = 0;
  std::int32_t columnSkip = 0, columnCount = 0;
  const std::uint8_t* pixels = nullptr;
  AcSourceBlock* nextSelected = nullptr;
};

class AcRowSource : public AcStage {
public:
  // ringSize rows; wantInts makes the twin rows; margin columns right of x1 repeat pixel x1.
  AcRowSource(AcContext* context, std::int32_t ringSize, std::int32_t wantInts, std::int32_t margin);
  std::int32_t Begin(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) override;
  std::int32_t FirstRow(const std::uint8_t** row, const std::int32_t** twin) override;
  std::int32_t NextRow(const std::uint8_t** row, const std::int32_t** twin) override;
  std::int32_t MapToSource(std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*) override { return 0; }
  std::int32_t MapFromSource(std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*) override { return 0; }

  std::int32_t AddBlock(std::int32_t x, std::int32_t y, const AcImage& block, const std::uint8_t* pixels);
  void Release(std::int32_t xEnd, std::int32_t yEnd);
  std::int32_t BlockCount() const { return count_; }
  std::size_t PoolSize() const { return arrays_.size() * 256; }
  // The registered blocks in node-list order (used ones first).
  const std::vector<AcSourceBlock*>& Nodes() const { return list_; }

private:
  struct RingEntry {
    std::int32_t x0 = 0, y = 0;
    std::vector<std::uint8_t> bytes;
    std::vector<std::int32_t> ints;
  };
  void Grow();
  const std::uint8_t* Assemble();
  void Deliver(const std::uint8_t** row, const std::int32_t** twin);

  AcImage source_{};
  std::int32_t bytesPerPixel_ = 3;
  std::int32_t wantInts_ = 0, margin_ = 2;
  std::int32_t x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0, y_ = 0;
  std::int32_t count_ = 0;
  std::vector<std::unique_ptr<AcSourceBlock[]>> arrays_;
  std::vector<AcSourceBlock*> list_;
  std::size_t firstFree_ = 0;
  AcSourceBlock* selection_ = nullptr;
  std::vector<RingEntry> ring_;
  std::size_t current_ = 0;
  const std::uint8_t* last_ = nullptr;
  std::size_t lastEntry_ = 0;
};

struct AcCorrector {
  AcCorrector* self = nullptr;
  AcContext* context = nullptr;
  std::unique_ptr<AcStage> head;
  std::int32_t outWidth = 0, outHeight = 0, outBytes = 0, outFormat = 0;
  std::int32_t inWidth = 0, inHeight = 0, inBytes = 0, inFormat = 0;
  bool copyRows = false;   // AcOutputCopyRows (factors 2 and 3), else AcOutputPlaceChannels
};

// Builds the corrector of a context; 0, 7, 20 or a stage builder's failure.
std::int32_t AcBuildCorrector(AcContext* context, std::unique_ptr<AcCorrector>* corrector, AcRowSource** rowSource);
// Releases the chain and the table set's converter and tables; -1 when self is null.
std::int32_t AcReleaseCorrector(AcContext* context, std::unique_ptr<AcCorrector>* corrector);
// The output functions.
std::int32_t AcOutputPlaceChannels(AcCorrector* c, const AcImage& block, std::uint8_t* pixels, std::int32_t x,
                                   std::int32_t y);
std::int32_t AcOutputCopyRows(AcCorrector* c, const AcImage& block, std::uint8_t* pixels, std::int32_t x,
                              std::int32_t y);

// Stage builders: each makes its stage for the context; rows is the window the stage above
// reads (n of the colour-adjustment and noise-filter stages).
std::unique_ptr<AcStage> AcBuildSharpenStage(AcContext* context);
std::unique_ptr<AcStage> AcBuildEnlargeStage2(AcContext* context, std::int32_t* result);
std::unique_ptr<AcStage> AcBuildEnlargeStage(AcContext* context, std::int32_t* result);
std::unique_ptr<AcStage> AcBuildAdjustStage(AcContext* context, std::int32_t rows);
std::unique_ptr<AcStage> AcBuildNoiseStage(AcContext* context, std::int32_t rows, std::int32_t* windowRows,
                                           std::int32_t* rightMargin);
