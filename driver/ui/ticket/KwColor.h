// The two colour features: PageOutputColor (colour, monochrome or the advanced black-and-white
// mode, offered as the current media allows) and PageColorManagement (who manages colour: nobody,
// the driver or the system; None and System only while the settings print in colour).
#pragma once

#include "driver/ui/ticket/PtFramework.h"
#include "driver/ui/ticket/PtNamespaces.h"

namespace kv::ticket {

inline constexpr std::uint32_t kDmIcmMethod = 0x00800000;
inline constexpr std::uint32_t kModelNoMonochrome = 0x800;
inline constexpr std::uint32_t kModelAdvancedBlackAndWhite = 0x8000;
inline constexpr std::int32_t kDeviceBitsPerPixel = 0;
inline constexpr std::int32_t kDriverBitsPerPixel = 24;

class CQYInkPageOutputColor : public KV_PT_NAMED_OPTIONS(CQYInkPickOneHandler, OutputColor) {
public:
    PtHr InitializeRange() override;
    PtHr SetValue(std::int32_t value, std::uint32_t flags) override;
    PtHr GetValue(std::int32_t* value) override;
    // 1 available, 0 not, or the media utility's failure.
    int IsColorModeAvailable(int mode);

private:
    // The colour bits of the media-mode records serving the current media.
    std::uint32_t CurrentMediaColorBits();
};

class CQYInkPageColorManagement : public KV_PT_NAMED_OPTIONS(CQYInkPickOneHandler, ColorManagement) {
public:
    PtHr InitializeRange() override;
    PtHr SetValue(std::int32_t value, std::uint32_t flags) override;
    PtHr GetValue(std::int32_t* value) override;
};

// Every offered colour option carries its device and driver bits per pixel.
class CPageOutputColor : public CPTGenericFeatureManager<CQYInkPageOutputColor> {
public:
    explicit CPageOutputColor(CPTHandlerContext* c) : CPTGenericFeatureManager(c, u"PageOutputColor", kNsKeywords) {}

protected:
    void WriteOptionExtras(XmlElement* option, const OptionRecord& record) override;
};

class CPageColorManagement : public CPTGenericFeatureManager<CQYInkPageColorManagement> {
public:
    explicit CPageColorManagement(CPTHandlerContext* c)
        : CPTGenericFeatureManager(c, u"PageColorManagement", kNsKeywords) {}
};

}  // namespace kv::ticket
