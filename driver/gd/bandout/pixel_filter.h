// The pixel pre-filters a line passes through before it is halftoned: the base filter (optional
// colour enhancement of 4-byte pixels) and the gray and fourth-byte filters. All work in place.
#pragma once

#include <cstdint>
#include <memory>

namespace kv::bandout {

class CPixelFilter {
public:
    CPixelFilter(int enhanceMode, int pixelGroup) : enhanceMode_(enhanceMode), pixelGroup_(pixelGroup) {}
    virtual ~CPixelFilter() = default;
    virtual void Apply(std::uint8_t* line, unsigned pixels, std::uint8_t* side) const;
    int EnhanceMode() const { return enhanceMode_; }

protected:
    void Enhance(std::uint8_t* line, unsigned pixels) const;
    int enhanceMode_;
    int pixelGroup_;
};

// One gray byte per pixel from 3-byte pixels, then FF up to a whole pixel group.
class CPixelFilterGray3 final : public CPixelFilter {
public:
    explicit CPixelFilterGray3(int pixelGroup) : CPixelFilter(0, pixelGroup) {}
    void Apply(std::uint8_t* line, unsigned pixels, std::uint8_t* side) const override;
};

// One gray byte per pixel from 4-byte pixels (the fourth byte into the side line), then FF.
class CPixelFilterGray4 final : public CPixelFilter {
public:
    explicit CPixelFilterGray4(int pixelGroup) : CPixelFilter(0, pixelGroup) {}
    void Apply(std::uint8_t* line, unsigned pixels, std::uint8_t* side) const override;
};

// The fourth byte of each 4-byte pixel, then 00 up to a whole pixel group.
class CPixelFilterByte3 final : public CPixelFilter {
public:
    explicit CPixelFilterByte3(int pixelGroup) : CPixelFilter(0, pixelGroup) {}
    void Apply(std::uint8_t* line, unsigned pixels, std::uint8_t* side) const override;
};

// The filter of a converter, from the print type, the colour mode, bit 18 of the second flag
// word and the enhancement choice of the second flag word (0, 1 or 2).
std::unique_ptr<CPixelFilter> MakePixelFilter(int printType, int colourMode, bool grayOutput, int enhance,
                                              int pixelGroup);

// Colour enhancement of 4-byte pixels in place (input and output may be the same): 513 for a
// null input, 514 for a null output, 515 for no pixels, else 0.
int EnhancePixels1(const std::uint8_t* input, std::uint8_t* output, unsigned count);
int EnhancePixels2(const std::uint8_t* input, std::uint8_t* output, unsigned count);

}  // namespace kv::bandout
