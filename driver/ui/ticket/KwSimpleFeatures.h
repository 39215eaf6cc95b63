// The four PickOne features that map one-to-one onto one settings item: PageOrientation
// (dmOrientation), DocumentCollate (dmCollate under the paper source's collate mode),
// PageICMRenderingIntent (dmICMIntent, when dmFields allows it) and the private PageFixRedEye
// (the red-eye word of the private DEVMODE).
#pragma once

#include "driver/ui/ticket/PtFramework.h"
#include "driver/ui/ticket/PtNamespaces.h"

namespace kv::ticket {

inline constexpr std::size_t kRedEyeWordOffset = 422;  // 16-bit word of the 1016-byte DEVMODE, 1 on
inline constexpr std::uint32_t kDmIcmIntent = 0x01000000;

// The range rule and texts shared by the four handlers.
class CQYInkSimpleFeatureHandler : public CQYInkPickOneHandler {
protected:
    // Fills the range: the feature text (id), options in order, each with constraint 1.
    PtHr FillRange(int featureTextId, PtTextFeature feature, std::initializer_list<std::int32_t> values);
};

class CQYInkPageOrientation : public KV_PT_NAMED_OPTIONS(CQYInkSimpleFeatureHandler, Orientation) {
public:
    PtHr InitializeRange() override;
    PtHr SetValue(std::int32_t value, std::uint32_t flags) override;
    PtHr GetValue(std::int32_t* value) override;
};

class CQYInkJobCollateAllDocuments : public KV_PT_NAMED_OPTIONS(CQYInkSimpleFeatureHandler, Collate) {
public:
    PtHr InitializeRange() override;
    PtHr SetValue(std::int32_t value, std::uint32_t flags) override;
    PtHr GetValue(std::int32_t* value) override;
    // The collate mode of the current paper source (low four bits of its capability word).
    int SourceCollateMode();
};

class CQYInkPageICMRenderingIntent : public KV_PT_NAMED_OPTIONS(CQYInkSimpleFeatureHandler, RenderingIntent) {
public:
    PtHr InitializeRange() override;
    PtHr SetValue(std::int32_t value, std::uint32_t flags) override;
    PtHr GetValue(std::int32_t* value) override;
};

class CQYInkPageFixRedEye : public KV_PT_NAMED_OPTIONS(CQYInkSimpleFeatureHandler, FixRedEye) {
public:
    PtHr InitializeRange() override;
    PtHr SetValue(std::int32_t value, std::uint32_t flags) override;
    PtHr GetValue(std::int32_t* value) override;
};

class CPageOrientation : public CPTGenericFeatureManager<CQYInkPageOrientation> {
public:
    explicit CPageOrientation(CPTHandlerContext* c) : CPTGenericFeatureManager(c, u"PageOrientation", kNsKeywords) {}
};
class CJobCollateAllDocuments : public CPTGenericFeatureManager<CQYInkJobCollateAllDocuments> {
public:
    explicit CJobCollateAllDocuments(CPTHandlerContext* c) : CPTGenericFeatureManager(c, u"DocumentCollate", kNsKeywords) {}
};
class CPageICMRenderingIntent : public CPTGenericFeatureManager<CQYInkPageICMRenderingIntent> {
public:
    explicit CPageICMRenderingIntent(CPTHandlerContext* c)
        : CPTGenericFeatureManager(c, u"PageICMRenderingIntent", kNsKeywords) {}
};
class CPageFixRedEye : public CPTGenericFeatureManager<CQYInkPageFixRedEye> {
public:
    explicit CPageFixRedEye(CPTHandlerContext* c) : CPTGenericFeatureManager(c, u"PageFixRedEye", kNsPrivate) {}
};

}  // namespace kv::ticket
