// PageMediaType: the model's media types and the custom media the user registered, offered as
// the current source, borderless choice and colour mode allow; names of custom media come from
// the custom-media access of the model host.
#pragma once

#include "driver/ui/ticket/PtFramework.h"
#include "driver/ui/ticket/PtNamespaces.h"

namespace kv::ticket {

class CQYInkPageMediaType : public CQYInkPickOneHandler {
public:
    PtHr InitializeRange() override;
    PtHr SetValue(std::int32_t value, std::uint32_t flags) override;
    PtHr GetValue(std::int32_t* value) override;
    PtHr ValueToName(std::int32_t value, PTKeywordName* name) override;
    PtHr NameToValue(const PTKeywordName& name, std::int32_t* value) override;
    bool IsMediaSelectable(std::uint16_t index);
};

class CPageMediaType : public CPTGenericFeatureManager<CQYInkPageMediaType> {
public:
    explicit CPageMediaType(CPTHandlerContext* c) : CPTGenericFeatureManager(c, u"PageMediaType", kNsKeywords) {}
};

}  // namespace kv::ticket
