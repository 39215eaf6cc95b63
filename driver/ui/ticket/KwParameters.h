// The two parameter keywords: JobCopiesAllDocuments (the copy count, a ParameterDef in the
// capabilities and an integer ParameterInit in tickets) and the private PageDevmodeSnapshot (the
// whole driver DEVMODE as base64 text in a ParameterInit).
#pragma once

#include "driver/ui/ticket/PtFramework.h"
#include "driver/ui/ticket/PtNamespaces.h"

namespace kv::ticket {

inline constexpr int kSnapshotMaxLength = 174760;  // characters advertised for the snapshot text

class CQYInkJobCopiesAllDocuments : public CQYInkKeywordHandler, public IOemKeywordHandler {
public:
    PtHr InitializeRange() override;
    PtHr SetValue(std::int32_t value, std::uint32_t flags) override;
    PtHr GetValue(std::int32_t* value) override;
    PtHr ValueToName(std::int32_t, PTKeywordName*) override { return NoOperation(); }
    PtHr NameToValue(const PTKeywordName&, std::int32_t*) override { return NoOperation(); }

    Text displayName;
    std::int32_t maximum = 9999;
    std::int32_t minimum = 1;
    std::int32_t defaultValue = 1;
};

class CJobCopiesAllDocuments : public IParameterDefKeyword, public IParameterInitKeyword, public CPTKeywordManagerBase {
public:
    explicit CJobCopiesAllDocuments(CPTHandlerContext* context);
    PtHr WriteCapabilities(XmlDocumentPtr* capabilities) override;
    PtHr ApplyToDevMode() override;
    PtHr WriteToTicket(const XmlDocumentPtr& ticket) override;
    PtHr Validate(const XmlDocumentPtr& ticket) override;
};

class CPageDevmodeSnapshot : public IParameterDefKeyword, public IParameterInitKeyword, public CPTKeywordManagerBase {
public:
    explicit CPageDevmodeSnapshot(CPTHandlerContext* context);
    PtHr WriteCapabilities(XmlDocumentPtr* capabilities) override;
    PtHr ApplyToDevMode() override;
    PtHr WriteToTicket(const XmlDocumentPtr& ticket) override;
    PtHr Validate(const XmlDocumentPtr& ticket) override { return ValidateByRoundTrip(ticket, *this); }
};

// The base64 text of a DEVMODE block, "" when it cannot be encoded.
Text EncodeSnapshot(const std::uint8_t* bytes, std::size_t size);
// The DEVMODE block of a snapshot text: at most 1016 bytes, and no fewer than its own public
// header claims (dmSize); false for text outside the alphabet or a block shorter than that.
bool DecodeSnapshot(const Text& text, std::vector<std::uint8_t>& block);

}  // namespace kv::ticket
