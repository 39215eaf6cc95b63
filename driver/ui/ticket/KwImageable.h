// PageImageableSize: the read-only property of the PrintCapabilities document that gives the
// page and its printable area (microns) for the current paper, source, orientation and margins.
#pragma once

#include <array>

#include "driver/ui/ticket/PtFramework.h"
#include "driver/ui/ticket/PtNamespaces.h"

namespace kv::ticket {

class CQYInkPageImageableSize : public CQYInkKeywordHandler, public IOemKeywordHandler {
public:
    PtHr InitializeRange() override;
    PtHr SetValue(std::int32_t, std::uint32_t) override { return NoOperation(); }
    PtHr GetValue(std::int32_t*) override { return NoOperation(); }
    PtHr ValueToName(std::int32_t, PTKeywordName*) override { return NoOperation(); }
    PtHr NameToValue(const PTKeywordName&, std::int32_t*) override { return NoOperation(); }
    // Imageable width and height, origin width and height, extent width and height (microns).
    std::array<std::int32_t, 6> values{};
};

class CPageImageableSize : public IPropertyKeyword, public CPTKeywordManagerBase {
public:
    explicit CPageImageableSize(CPTHandlerContext* context);
    PtHr WriteCapabilities(XmlDocumentPtr* capabilities) override;
    PtHr ApplyToDevMode() override { return NoOperation(); }
    PtHr WriteToTicket(const XmlDocumentPtr&) override { return NoOperation(); }
    PtHr Validate(const XmlDocumentPtr&) override { return NoOperation(); }
};

}  // namespace kv::ticket
