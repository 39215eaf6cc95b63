// Two-sided printing and its binding: JobDuplexAllDocumentsContiguously (one-sided, or two-sided
// flipped on the long or the short edge, offered while the source, the paper and the duplex unit
// allow it) and JobBindAllDocuments (the binding edge, which only two-sided printing can change,
// with its gutter as the parameter JobBindAllDocumentsGutter in microns).
#pragma once

#include "driver/ui/ticket/PtFramework.h"
#include "driver/ui/ticket/PtNamespaces.h"

namespace kv::ticket {

inline constexpr std::uint32_t kModelDuplexFollowUps = 0x4000;

class CQYInkJobDuplexAllDocumentsContiguously : public KV_PT_NAMED_OPTIONS(CQYInkPickOneHandler, Duplex) {
public:
    PtHr InitializeRange() override;
    PtHr SetValue(std::int32_t value, std::uint32_t flags) override;
    PtHr GetValue(std::int32_t* value) override;
};

class CJobDuplexAllDocumentsContiguously : public CPTGenericFeatureManager<CQYInkJobDuplexAllDocumentsContiguously> {
public:
    explicit CJobDuplexAllDocumentsContiguously(CPTHandlerContext* c)
        : CPTGenericFeatureManager(c, u"JobDuplexAllDocumentsContiguously", kNsKeywords) {}
};

class CQYInkJobBindingAllDocumentsContiguously : public KV_PT_NAMED_OPTIONS(CQYInkPickOneHandler, Binding) {
public:
    PtHr InitializeRange() override;
    // flags: not used; the gutter travels through SetBinding.
    PtHr SetValue(std::int32_t value, std::uint32_t flags) override { return SetBinding(value, nullptr); }
    PtHr GetValue(std::int32_t* value) override;
    // The edge and, when given, the gutter in microns.
    PtHr SetBinding(std::int32_t value, const std::int32_t* gutterMicrons);
    PtHr GetGutterMicrons(std::int32_t* out);

    std::int32_t gutterMaximum = 0;  // microns
    std::int32_t gutterMinimum = 0;
    std::int32_t gutterCurrent = 0;
};

class CJobBindingAllDocumentsContiguously : public IFeatureKeyword, public CPTKeywordManagerBase {
public:
    explicit CJobBindingAllDocumentsContiguously(CPTHandlerContext* context);
    PtHr WriteCapabilities(XmlDocumentPtr* capabilities) override;
    PtHr ApplyToDevMode() override;
    PtHr WriteToTicket(const XmlDocumentPtr& ticket) override;
    PtHr Validate(const XmlDocumentPtr& ticket) override { return ValidateByRoundTrip(ticket, *this); }

protected:
    // Every option refers to the gutter parameter.
    void WriteOptionExtras(XmlElement* option, const OptionRecord& record) override;

private:
    PtHr WriteGutterParameterDef(XmlElement* root, CQYInkJobBindingAllDocumentsContiguously& handler);
    PtHr AddGutterReference(XmlElement* option);
};

}  // namespace kv::ticket
