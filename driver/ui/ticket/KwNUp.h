// JobNUpAllDocumentsContiguously: one, two or four pages per sheet (the layout value 1, 2, 3 of the
// settings) as nameless options told apart by their PagesPerSheet scored property, with the
// sub-feature PresentationDirection (the N-up direction word) whenever more than one page is
// offered or asked for.
#pragma once

#include "driver/ui/ticket/PtFramework.h"
#include "driver/ui/ticket/PtNamespaces.h"

namespace kv::ticket {

class CQYInkJobNUpAllDocumentsContiguously : public CQYInkPickOneHandler {
public:
    PtHr InitializeRange() override;
    PtHr SetValue(std::int32_t value, std::uint32_t flags) override;
    PtHr GetValue(std::int32_t* value) override;
    PtHr ValueToName(std::int32_t value, PTKeywordName* name) override;
    PtHr NameToValue(const PTKeywordName& name, std::int32_t* value) override;
    int IsNUpAvailable();
    PtHr InitializeDirectionRange();
    // The direction option (101 .. 104) of the settings' direction word, 0 for a word above 3.
    PtHr GetDirectionValue(std::int32_t* value);
    PtHr SetDirectionValue(std::int32_t value);
    const PickOneRange& DirectionRange() const { return directions_; }

private:
    PickOneRange directions_;
};

class CJobNUpAllDocumentsContiguously : public IFeatureKeyword, public CPTKeywordManagerBase {
public:
    explicit CJobNUpAllDocumentsContiguously(CPTHandlerContext* context);
    PtHr WriteCapabilities(XmlDocumentPtr* capabilities) override;
    PtHr ApplyToDevMode() override;
    PtHr WriteToTicket(const XmlDocumentPtr& ticket) override;
    PtHr Validate(const XmlDocumentPtr& ticket) override { return ValidateByRoundTrip(ticket, *this); }

private:
    // mode 1 capabilities, 2 ticket.
    PtHr WriteNUpFeature(XmlElement* root, int mode);
    PtHr WritePresentationDirection(XmlElement* feature, int mode);
    CQYInkJobNUpAllDocumentsContiguously* Handler() const {
        return dynamic_cast<CQYInkJobNUpAllDocumentsContiguously*>(handler_.get());
    }
};

}  // namespace kv::ticket
