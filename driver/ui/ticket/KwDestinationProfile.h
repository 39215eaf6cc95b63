// PageDestinationColorProfile: an application's own output profile. "DriverConfiguration" keeps
// the driver's choice; "Application" refers through its scored property to the string
// parameter PageDestinationColorProfileURI, whose file URI names the profile. The settings keep
// bit 0x200 of the colour-management flag word and the profile's file name.
#pragma once

#include "driver/ui/ticket/PtFramework.h"
#include "driver/ui/ticket/PtNamespaces.h"

namespace kv::ticket {

inline constexpr std::uint32_t kIcmFlagApplicationProfile = 0x200;

class CQYInkPageDestinationColorProfile : public CQYInkPickOneHandler {
public:
    PtHr InitializeRange() override;
    PtHr SetValue(std::int32_t value, std::uint32_t flags) override { return SetValueWithUri(value, nullptr); }
    PtHr GetValue(std::int32_t* value) override { return GetZeroValue(value); }
    PtHr ValueToName(std::int32_t value, PTKeywordName* name) override;
    PtHr NameToValue(const PTKeywordName& name, std::int32_t* value) override;
    // The keyword's own SetValue: the value and the profile URI of the ticket (or null).
    PtHr SetValueWithUri(std::int32_t value, const Text* uri);
};

class CPageDestinationColorProfile : public IFeatureKeyword, public CPTKeywordManagerBase {
public:
    explicit CPageDestinationColorProfile(CPTHandlerContext* context);
    PtHr WriteCapabilities(XmlDocumentPtr* capabilities) override;
    PtHr ApplyToDevMode() override;
    PtHr WriteToTicket(const XmlDocumentPtr& ticket) override { return WriteFeatureOption(ticket, nullptr); }
    PtHr Validate(const XmlDocumentPtr& ticket) override;
};

}  // namespace kv::ticket
