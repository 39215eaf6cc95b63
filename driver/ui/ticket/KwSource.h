// The paper-source features: PageInputBin (the bordered sources by id; a borderless source is
// reported as its bordered twin) and PageBorderless (the switch between a source and its
// borderless twin). Selecting a source makes media type, paper and duplex follow it.
#pragma once

#include "driver/ui/ticket/PtFramework.h"
#include "driver/ui/ticket/PtNamespaces.h"

namespace kv::ticket {

// The source-selection steps the two handlers share; both are CQYInkKeywordHandler members.
class CQYInkSourceHandler : public CQYInkPickOneHandler {
protected:
    // Conflicts of the source, then media type, paper and duplex follow, then the source is
    // selected; S_OK, also when a precondition stops it.
    PtHr SelectSourceWithFollowUps(std::uint16_t index, bool failWhenUnavailable);
};

class CQYInkPageInputBin : public KV_PT_NAMED_OPTIONS(CQYInkSourceHandler, InputBin) {
public:
    PtHr InitializeRange() override;
    PtHr SetValue(std::int32_t value, std::uint32_t flags) override;
    PtHr GetValue(std::int32_t* value) override;
    bool IsSourceSelectable(std::uint16_t index);
    PtHr SelectSource(std::uint16_t index) { return SelectSourceWithFollowUps(index, false); }
};

class CQYInkPageBorderless : public KV_PT_NAMED_OPTIONS(CQYInkSourceHandler, Borderless) {
public:
    PtHr InitializeRange() override;
    PtHr SetValue(std::int32_t value, std::uint32_t flags) override;
    PtHr GetValue(std::int32_t* value) override;
    bool IsBorderlessAvailable();
    PtHr SelectSource(std::uint16_t index) { return SelectSourceWithFollowUps(index, true); }
};

class CPageInputBin : public CPTGenericFeatureManager<CQYInkPageInputBin> {
public:
    explicit CPageInputBin(CPTHandlerContext* c) : CPTGenericFeatureManager(c, u"PageInputBin", kNsKeywords) {}
    // While the current source is in no bin (a borderless source without a bordered twin) the
    // settings name no bin: no PageInputBin stays in the validated ticket, as none is written
    // from the DEVMODE, so a bin asked for and not taken counts as resolved.
    PtHr Validate(const XmlDocumentPtr& ticket) override {
        const PtHr hr = ValidateFeature(ticket);
        std::int32_t bin = 0;
        if (PtFailed(hr) && handler_ && handler_->GetValue(&bin) != kPtOk) {
            RemoveFeature(ticket);
            return kPtOk;
        }
        return hr;
    }
};

class CPageBorderless : public CPTGenericFeatureManager<CQYInkPageBorderless> {
public:
    explicit CPageBorderless(CPTHandlerContext* c) : CPTGenericFeatureManager(c, u"PageBorderless", kNsKeywords) {}
};

}  // namespace kv::ticket
