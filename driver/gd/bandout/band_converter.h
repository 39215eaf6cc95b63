// The band converters: from the page-image pixels of each band to dot lines for the raster
// module. The plain converter reads a band line by line, the staged one column by column. Each
// owns an instance of the halftone engine and a pixel pre-filter.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "driver/gd/bandout/band_platform.h"
#include "driver/gd/bandout/job_blocks.h"
#include "driver/gd/bandout/module_set.h"
#include "driver/gd/bandout/pixel_filter.h"
#include "driver/gd/bandout/raster_job.h"
#include "driver/gd/halftone/zamh_engine.h"

namespace kv::bandout {

// What a page start gathers for the converter.
struct BandPageParam {
    std::int32_t printType = 0;
    std::int32_t colourMode = 0;
    std::int32_t areaWidth = 0;
    std::int32_t areaHeight = 0;
    std::int32_t mode10000 = 0;
    std::int32_t firstFlagBit0 = 0;
    std::int32_t firstFlagBit1 = 0;
    std::int32_t secondFlagBit7 = 0;
    std::int32_t secondFlagBit8 = 0;
    std::int32_t mode11014 = 0;
    std::int32_t prtValue216 = 0;
    std::int32_t colourModeCopy = 0;
    std::int32_t printTypeCopy = 0;
    std::int32_t mode12001 = 0;
    std::uint16_t mode12002 = 0;
    CRasterGeometry* geometry = nullptr;
    const HTSTRUCT* pageBlock = nullptr;
    CHalftoneModule* halftoneModuleRef = nullptr;
    CLineSink* rasterJobRef = nullptr;
    std::int32_t secondFlag17or20 = 0;
    std::int32_t secondFlagBit18 = 0;
    std::int32_t mediaScaleOn = 0;
    std::int32_t mediaScaled = 0;
    std::int32_t marginDots[4] = {-1, -1, -1, -1};   // left, top, right, bottom
    std::int32_t marginMask = 0;
    std::int32_t firstFlag4Off = 1;
    std::int32_t firstFlag56Kind = 0;
    std::int32_t padToPageLength = 0;
    const std::string* resourceNameRef = nullptr;
    std::int32_t trimOffsetsCopy[2] = {};
    ZamhToneCurveFn calibrationBandEntry = nullptr;
    std::uint64_t calibrationHandle = 0;
    void* resourceModule = nullptr;
    std::int32_t mode11029 = -1;
    std::int32_t mode11030 = -1;
};

// The band data of BandOut: row length in bytes and the pixels.
struct BandData {
    std::int32_t stride;
    std::uint8_t* pixels;
};
struct BandRect {
    std::int32_t x0, y0, x1, y1;
};
struct BandExtra {
    std::int32_t reserved[2];
    std::int32_t margin;       // bytes 8..11
};

class CBandBase {
public:
    virtual ~CBandBase() = default;
    virtual bool SamePage(const BandPageParam& p) const;

protected:
    BandPageParam param_;
    HTSTRUCT page_{};
};

class CBandConverter : public CBandBase {
public:
    // Throws an int (-204, -205 or the engine start's code) or a text exception.
    CBandConverter(const BandPageParam& param, BandPlatform& platform);
    ~CBandConverter() override;

    virtual int CanReuse(const BandPageParam& p);
    int ConvertBand(const BandRect* dataRect, BandData* d1, BandData* d2, const BandRect* bandRect, const BandExtra* extra);
    int BeginPage();
    int FinishPage(int whole);
    int FlushPending(int joined);
    virtual int EndHalftonePage();
    virtual int QueryColorOrder(std::uint8_t keys[16]);

    // Page continuation value (the current page line) for joined logical pages.
    std::int32_t CurrentLine() const { return currentLine_; }
    void SetCurrentLine(std::int32_t line) { currentLine_ = line; }

    // Inspection for tests.
    const ZamhInitParam& InitParam() const { return init_; }
    const ZamhPlaneDescriptor& Plane(int i) const { return planes_[i]; }
    const ZamhInkRecord& Ink() const { return ink_; }
    const CPixelFilter& Filter() const { return *filter_; }
    int Retries() const { return retries_; }

protected:
    virtual int LineCount(const BandRect& r2) const = 0;
    virtual void Window(const BandRect& r1, const BandRect& r2, int a, BandData* d1) = 0;
    virtual int CatchUp(const BandRect& r2) = 0;
    virtual void Mirror(BandData* d1, const BandRect& r2, BandRect* r1) = 0;
    virtual int Convert(const BandRect& r2, const BandData& d1, const BandData* d2) = 0;

    // Shared steps. ConvertRows walks the band's lines (top-down or bottom-up) in pairs, or
    // row by row for vertical multipliers of 2 and more; row gives a line and its second source.
    using RowFn = std::function<std::pair<std::uint8_t*, std::uint8_t*>(int index, int slot)>;
    int ConvertRows(int count, int pixels, const std::function<bool(int)>& inside, const RowFn& row);
    int BlankLines(int n);
    int DotSetup(int x0, int w);
    int Send(int n);
    int Skip(int n);
    int HalftoneBand(int lines, const std::uint8_t* l0, const std::uint8_t* l1, const std::uint8_t* s0,
                     const std::uint8_t* s1, int pixels);
    bool IsBlank(const std::uint8_t* line, int pixels) const;
    int FillBlank(std::uint8_t* buffer, std::uint8_t* side, int pixels) const;
    std::uint8_t* Side(int i) { return side_[i].empty() ? nullptr : side_[i].data(); }

    BandPlatform& platform_;
    CRasterGeometry& geometry_;
    CHalftoneModule& halftone_;
    CLineSink& sink_;
    int bytesPerPixel_ = 0, sideBytes_ = 0, sourceBpp_ = 0, source2Bpp_ = 0, layout_ = 0;
    int areaWidth_ = 0, areaHeight_ = 0, pageKind_ = 0, mirror_ = 0, bottomUp_ = 0, padToPageLength_ = 0;
    int width_ = 0, pixelGroup_ = 4, multiplier_ = 1;
    int splitPlanes_ = 0, firstFlag56Kind_ = 0, secondSource_ = 0;
    std::int32_t currentLine_ = 0;
    std::int32_t nextTop_ = 0;
    int bandMargin_ = 0;
    std::uint32_t x0_ = 0, x1_ = 0, y0_ = 0, y1_ = 0;
    int lineCount_ = 0;
    int copyFlag_ = 1;
    std::int32_t pendingLines_ = 0, pendingJoined_ = 0;
    int planeStride_ = 0;

    // Dot setup of the current window.
    std::int32_t firstDot_ = 0, dotCount_ = 0, dotOffset_ = 0;
    std::uint8_t* out_[2] = {};

    std::vector<std::uint8_t> pass_[2], side_[2], expand_[2], expandSide_[2], white_, white2_;
    std::unique_ptr<CPixelFilter> filter_;

private:
    void BuildPlanes();
    void BuildOptions(int value);
    int InitHalftone();
    void ReportEvent(int id, int kind, const std::int32_t* driver, const std::int32_t* retry);

    ZamhEngine* engine_ = nullptr;
    ZamhInitParam init_{};
    ZamhPlaneDescriptor planes_[2]{};
    ZamhInkRecord ink_{};
    std::int32_t optionValues_[2] = {-1, -1};
    struct OptionStorage {
        std::int32_t count;
        ZamhOption entries[12];
    } options_{};
    bool optionsUsed_ = false;
    // Aligned: the halftone engine reads the gamma option as a 32-bit value.
    alignas(8) std::uint8_t gammaBytes_[8] = {};
    std::int32_t extraValues_[9] = {};
    std::int32_t secondValue_ = 0;
    bool curvesAsked_ = false;
    std::vector<std::uint8_t> toneCurve_, calibrationCurve_, curveFile_;
    bool curveFileLoaded_ = false;
    int retries_ = 0;
};

class CBandConverterPlain final : public CBandConverter {
public:
    using CBandConverter::CBandConverter;

protected:
    int LineCount(const BandRect& r2) const override { return r2.y1 - r2.y0; }
    void Window(const BandRect& r1, const BandRect& r2, int a, BandData* d1) override;
    int CatchUp(const BandRect& r2) override;
    void Mirror(BandData* d1, const BandRect& r2, BandRect* r1) override;
    int Convert(const BandRect& r2, const BandData& d1, const BandData* d2) override;
};

class CBandConverterStaged final : public CBandConverter {
public:
    CBandConverterStaged(const BandPageParam& param, BandPlatform& platform);

protected:
    int LineCount(const BandRect& r2) const override { return r2.x1 - r2.x0; }
    void Window(const BandRect& r1, const BandRect& r2, int a, BandData* d1) override;
    int CatchUp(const BandRect& r2) override;
    void Mirror(BandData* d1, const BandRect& r2, BandRect* r1) override;
    int Convert(const BandRect& r2, const BandData& d1, const BandData* d2) override;

private:
    std::vector<std::uint8_t> staged_[2], staged2_[2];
};

// The engine's result as band output's code.
int MapHalftoneError(int result);

}  // namespace kv::bandout
