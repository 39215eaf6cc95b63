/*
 * Writes three features into print capabilities and print tickets, each as a pair of classes: a
 * CQYInk handler that holds the range and value, and a writer that turns them into XML. For
 * capabilities, a writer makes sure the handler's range is set up, creates the feature with its
 * selection type and then adds the constrained options. For a ticket it builds the feature with
 * one option and puts it in place of an existing one. The features and the ticket's option must
 * succeed, whereas a scored property that cannot be created is left out without failing the call.
 */
#include "driver/ui/ticket/KwBpe.h"

namespace kv::ticket {

PtHr CQYInkJobBPECalibrationDue::InitializeRange() {
    selectionType = 1;
    // Clearing first keeps the list at two entries, since WriteCapabilities runs this on every
    // call.
    entries.clear();
    entries.push_back({1, 4});  // due: constrained psk:DeviceSettings
    entries.push_back({0, 1});
    rangeInitialised_ = 1;
    return kPtOk;
}

// Also puts value back to 0, so running it again would lose a value already held;
// WriteCapabilities therefore checks IsRangeInitialised first.
PtHr CQYInkJobBPELastCalibration::InitializeRange() {
    selectionType = 1;
    constraint = 1;
    value = 0;
    rangeInitialised_ = 1;
    return kPtOk;
}

PtHr CQYInkJobAPPrinterUtilityPath::InitializeRange() {
    selectionType = 1;
    constraint = 1;
    path.clear();
    rangeInitialised_ = 1;
    return kPtOk;
}

// Sets the range up on first use only, because InitializeRange empties the path. A path stored
// before the range is marked as initialised would be cleared by the first call here.
PtHr CQYInkJobAPPrinterUtilityPath::GetRangeHeader(PtRangeHeader* out) {
    if (!out) return kPtInvalidArg;
    if (!rangeInitialised_ && InitializeRange() != kPtOk) return kPtFail;
    *out = {selectionType, constraint, path};
    return kPtOk;
}

namespace {

// Steps 3 to 5 of the capabilities of the three: the feature with its selection type.
PtHr BeginFeature(CPTXmlHandler* xml, XmlDocumentPtr* capabilities, const Text& name, const Text& uri,
                  CQYInkKeywordHandler* handler, std::int32_t selectionType, XmlElement*& feature) {
    // The caller must already have checked that *capabilities holds a document, as it is
    // dereferenced here at once.
    XmlElement* root = (*capabilities)->DocumentElement();
    if (!root) return kPtFail;
    if (xml->CreateFeature(root, name.c_str(), uri.c_str(), feature, 2) != kPtOk || !feature) return kPtFail;
    XmlElement* selection = nullptr;
    if (xml->CreateProperty(feature, u"SelectionType", kNsFramework, selection) != kPtOk) return kPtFail;
    // The XML carries the selection type as a qualified name, not a number, so a number the
    // handler has no name for fails the whole feature.
    PTKeywordName type;
    if (handler->SelectionTypeToName(selectionType, &type) != kPtOk) return kPtFail;
    return xml->AddValue(selection, type.localName.c_str(), type.namespaceUri.c_str(), u"QName") == kPtOk ? kPtOk : kPtFail;
}

// A constraint the handler cannot name leaves the option without the attribute, and the caller is
// not told.
void Constrain(CPTXmlHandler* xml, CQYInkKeywordHandler* handler, XmlElement* option, std::int32_t constraint) {
    PTKeywordName name;
    if (handler->ConstraintToName(constraint, &name) == kPtOk)
        xml->SetConstrained(option, name.localName.c_str(), name.namespaceUri.c_str());
}

// The ticket's feature with one unnamed option, in place of an existing one or appended.
PtHr WriteTicketFeature(CPTXmlHandler* xml, const XmlDocumentPtr& ticket, const Text& name, const Text& uri,
                        XmlElement*& option) {
    XmlElement* root = ticket->DocumentElement();
    if (!root) return kPtFail;
    XmlElement* feature = nullptr;
    // Created without a parent, because whether it replaces an old feature or is appended is
    // decided only after the search below.
    PtHr hr = xml->CreateFeature(nullptr, name.c_str(), uri.c_str(), feature, 1);
    // A result that is neither kPtOk nor a failure code is turned into kPtFail, so that callers
    // never take it for a success.
    if (hr != kPtOk) return PtFailed(hr) ? hr : kPtFail;
    XmlElement* old = nullptr;
    // Only a failed search stops here. When the search ends without a failure and old is still
    // null, the ticket has no such feature and the new one goes to the end of the root.
    if (PtFailed(xml->FindFeature(name.c_str(), uri.c_str(), old))) return kPtFail;
    // Replacing keeps the feature's position and avoids a second copy when a ticket is written
    // twice.
    hr = old ? xml->ReplaceChild(old->Parent(), feature, old) : xml->AppendChild(root, feature);
    if (hr != kPtOk) return kPtFail;
    hr = xml->CreateOption(feature, nullptr, nullptr, option);
    if (hr != kPtOk || !option) return PtFailed(hr) ? hr : kPtFail;
    return kPtOk;
}

}  // namespace

// JobBPECalibrationDue -------------------------------------------------------------------------

CJobBPECalibrationDue::CJobBPECalibrationDue(CPTHandlerContext* context) {
    // The handler type made here is the one both writers look for with dynamic_cast; any other
    // makes them return kPtFail.
    Construct(context, u"JobBPECalibrationDue", kNsBpe, [] { return std::make_unique<CQYInkJobBPECalibrationDue>(); });
}

PtHr CJobBPECalibrationDue::WriteCapabilities(XmlDocumentPtr* capabilities) {
    if (!capabilities) return kPtInvalidArg;
    auto* h = dynamic_cast<CQYInkJobBPECalibrationDue*>(handler_.get());
    if (!initialised_ || !h || !*capabilities) return kPtFail;
    // Rebuilt each time without asking whether the range is already set up, unlike in the two
    // other features.
    if (h->InitializeRange() != kPtOk) return kPtFail;
    XmlElement* feature = nullptr;
    if (BeginFeature(xml_, capabilities, name_, namespaceUri_, h, h->selectionType, feature) != kPtOk) return kPtFail;
    for (const auto& e : h->entries) {
        XmlElement* option = nullptr;
        // An option that cannot be created is skipped and the next entry is still tried, so the
        // result can be kPtOk with fewer options than entries.
        if (xml_->CreateOption(feature, nullptr, nullptr, option) != kPtOk || !option) continue;
        Constrain(xml_, h, option, e.constraint);
        XmlElement* stamp = nullptr;
        if (xml_->CreateScoredProperty(option, u"TimeStamp", kNsBpe, stamp) == kPtOk) xml_->AddBooleanValue(stamp, e.value == 1);
    }
    return kPtOk;
}

PtHr CJobBPECalibrationDue::WriteToTicket(const XmlDocumentPtr& ticket) {
    if (!ticket) return kPtInvalidArg;
    std::int32_t value = 0;
    // Checked before the ticket is touched, so a handler that gives no value leaves the ticket as
    // it was.
    if (!initialised_ || !handler_ || handler_->GetValue(&value) != kPtOk) return kPtFail;
    if (!dynamic_cast<CQYInkJobBPECalibrationDue*>(handler_.get())) return kPtFail;
    XmlElement* option = nullptr;
    PtHr hr = WriteTicketFeature(xml_, ticket, name_, namespaceUri_, option);
    if (hr != kPtOk) return hr;
    XmlElement* stamp = nullptr;
    // The stamp is a boolean and only 1 counts as true; 0 and 2 would both be written as false.
    if (xml_->CreateScoredProperty(option, u"TimeStamp", kNsBpe, stamp) == kPtOk) xml_->AddBooleanValue(stamp, value == 1);
    return kPtOk;
}

// JobBPELastCalibration ------------------------------------------------------------------------

CJobBPELastCalibration::CJobBPELastCalibration(CPTHandlerContext* context) {
    Construct(context, u"JobBPELastCalibration", kNsBpe, [] { return std::make_unique<CQYInkJobBPELastCalibration>(); });
}

PtHr CJobBPELastCalibration::WriteCapabilities(XmlDocumentPtr* capabilities) {
    if (!capabilities) return kPtInvalidArg;
    auto* h = dynamic_cast<CQYInkJobBPELastCalibration*>(handler_.get());
    if (!initialised_ || !h || !*capabilities) return kPtFail;
    if (!h->IsRangeInitialised() && h->InitializeRange() != kPtOk) return kPtFail;
    XmlElement* feature = nullptr;
    if (BeginFeature(xml_, capabilities, name_, namespaceUri_, h, h->selectionType, feature) != kPtOk) return kPtFail;
    XmlElement* option = nullptr;
    // The feature has been created by now, so a missing option is accepted here; in WriteToTicket
    // it is an error.
    if (xml_->CreateOption(feature, nullptr, nullptr, option) != kPtOk || !option) return kPtOk;
    Constrain(xml_, h, option, h->constraint);
    XmlElement* stamp = nullptr;
    // Capabilities carry the value held with the range, while WriteToTicket writes what GetValue
    // returns. Here the stamp is an integer, not a boolean.
    if (xml_->CreateScoredProperty(option, u"TimeStamp", kNsBpe, stamp) == kPtOk) xml_->AddIntegerValue(stamp, h->value);
    return kPtOk;
}

PtHr CJobBPELastCalibration::WriteToTicket(const XmlDocumentPtr& ticket) {
    if (!ticket) return kPtInvalidArg;
    std::int32_t value = 0;
    // GetValue is called through the handler's base type, so this needs no cast to the concrete
    // class.
    if (!initialised_ || !handler_ || handler_->GetValue(&value) != kPtOk) return kPtFail;
    XmlElement* option = nullptr;
    PtHr hr = WriteTicketFeature(xml_, ticket, name_, namespaceUri_, option);
    if (hr != kPtOk) return hr;
    XmlElement* stamp = nullptr;
    if (xml_->CreateScoredProperty(option, u"TimeStamp", kNsBpe, stamp) == kPtOk) xml_->AddIntegerValue(stamp, value);
    return kPtOk;
}

// JobAPPrinterUtilityPath ----------------------------------------------------------------------

CJobAPPrinterUtilityPath::CJobAPPrinterUtilityPath(CPTHandlerContext* context) {
    Construct(context, u"JobAPPrinterUtilityPath", kNsBpe, [] { return std::make_unique<CQYInkJobAPPrinterUtilityPath>(); });
}

PtHr CJobAPPrinterUtilityPath::WriteCapabilities(XmlDocumentPtr* capabilities) {
    if (!capabilities) return kPtInvalidArg;
    auto* h = dynamic_cast<CQYInkJobAPPrinterUtilityPath*>(handler_.get());
    if (!initialised_ || !h || !*capabilities) return kPtFail;
    PtRangeHeader range;
    // Brings selection type, constraint and path in one call and sets up the range if needed, so
    // no separate check is made here.
    if (h->GetRangeHeader(&range) != kPtOk) return kPtFail;
    XmlElement* feature = nullptr;
    if (BeginFeature(xml_, capabilities, name_, namespaceUri_, h, range.selectionType, feature) != kPtOk) return kPtFail;
    XmlElement* option = nullptr;
    if (xml_->CreateOption(feature, nullptr, nullptr, option) != kPtOk || !option) return kPtOk;
    Constrain(xml_, h, option, range.constraint);
    XmlElement* path = nullptr;
    // The property is written even when the path is empty, as it is after InitializeRange; only
    // the ticket treats an empty path specially.
    if (xml_->CreateScoredProperty(option, u"FullyQualifiedPath", kNsBpe, path) == kPtOk)
        xml_->AddValue(path, range.text.c_str(), nullptr, u"string");
    return kPtOk;
}

PtHr CJobAPPrinterUtilityPath::WriteToTicket(const XmlDocumentPtr& ticket) {
    if (!ticket) return kPtInvalidArg;
    auto* h = dynamic_cast<CQYInkJobAPPrinterUtilityPath*>(handler_.get());
    PtRangeHeader range;
    // The path comes from the range header, not from GetValue as in the two other features.
    if (!initialised_ || !h || h->GetRangeHeader(&range) != kPtOk) return kPtFail;
    // An empty path means that the ticket must not carry the feature: one left from an earlier
    // write is taken out, and the result of that removal is the result of the call.
    if (range.text.empty()) return RemoveFeature(ticket);
    XmlElement* option = nullptr;
    PtHr hr = WriteTicketFeature(xml_, ticket, name_, namespaceUri_, option);
    if (hr != kPtOk) return hr;
    XmlElement* path = nullptr;
    if (xml_->CreateScoredProperty(option, u"FullyQualifiedPath", kNsBpe, path) == kPtOk)
        xml_->AddValue(path, range.text.c_str(), nullptr, u"string");
    return kPtOk;
}

}  // namespace kv::ticket
