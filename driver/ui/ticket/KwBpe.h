// The three keywords of the BPE schema namespace: JobBPECalibrationDue, JobBPELastCalibration
// and JobAPPrinterUtilityPath. The driver keeps no setting for them: fixed ranges, fixed current
// values, tickets change nothing.
#pragma once

#include "driver/ui/ticket/PtFramework.h"
#include "driver/ui/ticket/PtNamespaces.h"

namespace kv::ticket {

// Splits each keyword into a handler, which holds the range and answers value queries, and a
// manager class, which writes capabilities and tickets. The shared handler base answers setting
// and both name conversions with NoOperation(), and the managers answer ApplyToDevMode() the same
// way, so data flows outwards into the documents and does not come back into the settings.
// Validation is left to ValidateByRoundTrip(), which gets the ticket and the manager itself.
class CQYInkBpeHandlerBase : public CQYInkKeywordHandler, public IOemKeywordHandler {
public:
    PtHr SetValue(std::int32_t, std::uint32_t) override { return NoOperation(); }
    PtHr ValueToName(std::int32_t, PTKeywordName*) override { return NoOperation(); }
    PtHr NameToValue(const PTKeywordName&, std::int32_t*) override { return NoOperation(); }
};

class CQYInkJobBPECalibrationDue : public CQYInkBpeHandlerBase {
public:
    // One allowed value together with its own constraint. The last-calibration handler needs no
    // such list, as it has a single value and a single constraint.
    struct Entry {
        std::int32_t value;
        std::int32_t constraint;
    };
    PtHr InitializeRange() override;
    PtHr GetValue(std::int32_t* value) override { return GetZeroValue(value); }
    std::int32_t selectionType = 1;
    // Empty in a newly made handler, unlike the scalar fields, which start with usable values.
    std::vector<Entry> entries;
};

class CQYInkJobBPELastCalibration : public CQYInkBpeHandlerBase {
public:
    PtHr InitializeRange() override;
    PtHr GetValue(std::int32_t* value) override { return GetZeroValue(value); }
    std::int32_t selectionType = 1;
    std::int32_t constraint = 1;
    std::int32_t value = 0;
};

// The range header of the utility-path handler: selection type, constraint, path.
struct PtRangeHeader {
    // A header that has not been filled reads 0, 0 and empty text, which differs from the 1 and 1
    // the handler starts with.
    std::int32_t selectionType = 0;
    std::int32_t constraint = 0;
    Text text;
};

class CQYInkJobAPPrinterUtilityPath : public CQYInkBpeHandlerBase {
public:
    PtHr InitializeRange() override;
    // The pointer is not passed on, so the caller's integer keeps what it held before. The two
    // calibration handlers hand theirs to GetZeroValue() instead.
    PtHr GetValue(std::int32_t*) override { return NoOperation(); }
    PtHr GetRangeHeader(PtRangeHeader* out);
    std::int32_t selectionType = 1;
    std::int32_t constraint = 1;
    // The range content of this keyword is text, so it has no place in the integer GetValue().
    Text path;
};

class CJobBPECalibrationDue : public IFeatureKeyword, public CPTKeywordManagerBase {
public:
    explicit CJobBPECalibrationDue(CPTHandlerContext* context);
    PtHr WriteCapabilities(XmlDocumentPtr* capabilities) override;
    PtHr ApplyToDevMode() override { return NoOperation(); }
    PtHr WriteToTicket(const XmlDocumentPtr& ticket) override;
    PtHr Validate(const XmlDocumentPtr& ticket) override { return ValidateByRoundTrip(ticket, *this); }
};

class CJobBPELastCalibration : public IFeatureKeyword, public CPTKeywordManagerBase {
public:
    explicit CJobBPELastCalibration(CPTHandlerContext* context);
    PtHr WriteCapabilities(XmlDocumentPtr* capabilities) override;
    PtHr ApplyToDevMode() override { return NoOperation(); }
    PtHr WriteToTicket(const XmlDocumentPtr& ticket) override;
    PtHr Validate(const XmlDocumentPtr& ticket) override { return ValidateByRoundTrip(ticket, *this); }
};

class CJobAPPrinterUtilityPath : public IFeatureKeyword, public CPTKeywordManagerBase {
public:
    explicit CJobAPPrinterUtilityPath(CPTHandlerContext* context);
    PtHr WriteCapabilities(XmlDocumentPtr* capabilities) override;
    PtHr ApplyToDevMode() override { return NoOperation(); }
    PtHr WriteToTicket(const XmlDocumentPtr& ticket) override;
    PtHr Validate(const XmlDocumentPtr& ticket) override { return ValidateByRoundTrip(ticket, *this); }
};

}  // namespace kv::ticket
