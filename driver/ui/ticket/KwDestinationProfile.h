// PageDestinationColorProfile: an application's own output profile. "DriverConfiguration" keeps
// the driver's choice; "Application" refers through its scored property to the string
// parameter PageDestinationColorProfileURI, whose file URI names the profile. The settings keep
// bit 0x200 of the colour-management flag word and the profile's file name.
// Written from the settings, the feature says "Application" while bit 0x200 is set, with the
// file URI of the stored profile in the system's colour directory (where the settings engine
// looks for it), so that ticket -> DEVMODE -> ticket keeps the application's choice.
#pragma once

#include "driver/ui/ticket/PtFramework.h"
#include "driver/ui/ticket/PtNamespaces.h"

namespace kv::ticket {

inline constexpr std::uint32_t kIcmFlagApplicationProfile = 0x200;

class CQYInkPageDestinationColorProfile : public CQYInkPickOneHandler {
public:
    PtHr InitializeRange() override;
    PtHr SetValue(std::int32_t value, std::uint32_t flags) override { return SetValueWithUri(value, nullptr); }
    // 1 (Application) while the settings mark the destination profile as the application's.
    PtHr GetValue(std::int32_t* value) override;
    PtHr ValueToName(std::int32_t value, PTKeywordName* name) override;
    PtHr NameToValue(const PTKeywordName& name, std::int32_t* value) override;
    // The keyword's own SetValue: the value and the profile URI of the ticket (or null).
    PtHr SetValueWithUri(std::int32_t value, const Text* uri);
    // The file URI of the output profile the settings hold, in the system's colour directory
    // ("" when they hold no name).
    PtHr GetProfileLocation(Text* uri);
};

class CPageDestinationColorProfile : public IFeatureKeyword, public CPTKeywordManagerBase {
public:
    explicit CPageDestinationColorProfile(CPTHandlerContext* context);
    PtHr WriteCapabilities(XmlDocumentPtr* capabilities) override;
    PtHr ApplyToDevMode() override;
    PtHr WriteToTicket(const XmlDocumentPtr& ticket) override;
    PtHr Validate(const XmlDocumentPtr& ticket) override;
};

}  // namespace kv::ticket
