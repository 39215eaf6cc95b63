/*
 * Lets the keyword managers of one provider operation work on a single ticket document and a
 * single settings object. A context owns the XML handler and the hub. The hub creates the
 * settings, resources and utilities on first demand, and keyword handlers cache plain pointers to
 * them, so the hub must outlive their use. A manager reads its feature from the ticket, has its
 * handler turn the option name into a value and set it, and writes the standing value back the
 * other way. The context must be initialised before a manager takes it, and the hub needs its
 * DEVMODE bytes before the first request for settings, because they are imported when the settings
 * are created.
 */
#include "driver/ui/ticket/PtFramework.h"

#include <cstring>

#include "driver/ui/ticket/PtNamespaces.h"
#include "driver/ui/ticket/PtUtilities.h"

namespace kv::ticket {

// ---------------------------------------------------------------------------------------------
// CQYInkKeywordHandler

PtHr CQYInkKeywordHandler::SetHub(IOemHandler* hub) {
    if (!hub) return kPtInvalidArg;
    // A handler object of another class makes the cast yield null, and the getters below then
    // answer kPtFail instead of dereferencing it.
    hub_ = dynamic_cast<CQYInkHandler*>(hub);
    return hub_ ? kPtOk : kPtFail;
}

// Asks the hub once and keeps the plain pointer; the object stays owned by the hub and is shared
// by the handlers attached to it.
PtHr CQYInkKeywordHandler::GetQueryPrintTicket() {
    if (!hub_) return kPtFail;
    if (!queryPrintTicket_) queryPrintTicket_ = hub_->QueryPrintTicket();
    return queryPrintTicket_ ? kPtOk : kPtFail;
}

PtHr CQYInkKeywordHandler::GetQueryMatching() {
    if (!hub_) return kPtFail;
    if (!queryMatching_) queryMatching_ = hub_->QueryMatching();
    return queryMatching_ ? kPtOk : kPtFail;
}

PtHr CQYInkKeywordHandler::GetSettings() {
    if (!hub_) return kPtFail;
    if (settings_) return kPtOk;
    // A failure is not cached, so a later call asks the hub again. A success is cached, so the
    // pointer holds only while the hub keeps the same settings object.
    PtHr hr = hub_->EnsureSettings(&settings_);
    if (PtFailed(hr)) {
        settings_ = nullptr;
        return hr;
    }
    return settings_ ? kPtOk : kPtFail;
}

PtHr CQYInkKeywordHandler::GetResources() {
    if (!hub_) return kPtFail;
    if (resources_) return kPtOk;
    PtHr hr = hub_->EnsureResources(&resources_);
    if (PtFailed(hr)) {
        resources_ = nullptr;
        return hr;
    }
    return resources_ ? kPtOk : kPtFail;
}

PtHr CQYInkKeywordHandler::GetBinUtility() {
    if (!hub_) return kPtFail;
    if (binUtility_) return kPtOk;
    PtHr hr = hub_->EnsureBinUtility(&binUtility_);
    if (PtFailed(hr)) binUtility_ = nullptr;
    // Passes on the hub's own error code; a success that brought no object still counts as
    // kPtFail, so kPtOk guarantees a usable pointer.
    return PtFailed(hr) ? hr : binUtility_ ? kPtOk : kPtFail;
}

PtHr CQYInkKeywordHandler::GetMediaUtility() {
    if (!hub_) return kPtFail;
    if (mediaUtility_) return kPtOk;
    PtHr hr = hub_->EnsureMediaUtility(&mediaUtility_);
    if (PtFailed(hr)) mediaUtility_ = nullptr;
    return PtFailed(hr) ? hr : mediaUtility_ ? kPtOk : kPtFail;
}

PtHr CQYInkKeywordHandler::GetPaperSizeUtility() {
    if (!hub_) return kPtFail;
    if (paperSizeUtility_) return kPtOk;
    PtHr hr = hub_->EnsurePaperSizeUtility(&paperSizeUtility_);
    if (PtFailed(hr)) paperSizeUtility_ = nullptr;
    return PtFailed(hr) ? hr : paperSizeUtility_ ? kPtOk : kPtFail;
}

// Uses resources_ without a check, so GetResources must have succeeded first. Clearing the options
// lets the range be built again without doubling its entries.
void CQYInkPickOneHandler::BeginRange(int featureTextId) {
    range_.selectionType = 1;
    range_.displayName = resources_->LoadPrintTicketString(featureTextId);
    range_.options.clear();
}

void CQYInkPickOneHandler::AddOption(PtTextFeature feature, std::int32_t value) {
    // The middle 1 is the constraint number, which WriteFeatureCapabilities later turns into a
    // name through ConstraintToName.
    range_.options.push_back({value, 1, resources_->LoadOptionText(feature, value)});
}

// Answers 1 or 0, and a failure to get the settings also counts as 0. The tests on the settings
// come first, so the query to the printer runs only when source and paper have already passed.
int CQYInkKeywordHandler::IsDuplexAvailable() {
    if (GetSettings() != kPtOk) return 0;
    CData& d = *settings_;
    if (!d.CheckOption265(1)) return 0;
    const int source = d.GetSourceIndex();
    // Must precede the cast: an index of -1 would become 65535 as a 16-bit value and pass for a
    // real source.
    if (source < 0) return 0;
    const auto s = static_cast<std::uint16_t>(source);
    if (!d.TestSourceFlags(s, 0x100000)) return 0;
    // One permitted mode out of 1, 2 and 3 is enough for the source to qualify.
    if (!d.IsSourceDuplexModeAllowed(s, 1) && !d.IsSourceDuplexModeAllowed(s, 2) && !d.IsSourceDuplexModeAllowed(s, 3))
        return 0;
    const int code = d.GetPaperSizeCode();
    if (d.IsSquarePaperCode(code) == 1) return 0;
    std::uint16_t index = 0;
    // The user papers are searched only when the code is not among the source's regular papers. A
    // code found in neither list is not rejected here, as there are no flags to test.
    if (d.FindPaperForCurrentSource(0, code, &index)) {
        if (d.TestPaperFlags(index, 0x10000)) return 0;
    } else if (d.FindUserPaperForCurrentSource(0, code, &index)) {
        if (d.TestUserPaperFlags(index, 0x10000)) return 0;
    }
    // The duplex unit: its registry state, else what the printer reports through the status
    // monitor (information type 5 answers 4).
    if (d.GetDuplexUnitState() == 1 && d.IsDuplexModeAllowed(2)) return 1;
    // Reached also when the unit state is 1 but mode 2 is not allowed. Only the returned number
    // decides; the text put into the buffer is not read.
    char16_t info[260] = {};
    return d.QueryPrinterInfo(info, 260, 5, 0) == 4 ? 1 : 0;
}

PtHr CQYInkKeywordHandler::SelectionTypeToName(std::int32_t value, PTKeywordName* name) {
    if (GetQueryMatching() != kPtOk) return kPtFail;
    return queryMatching_->SelectionTypeToName(value, name);
}

PtHr CQYInkKeywordHandler::ConstraintToName(std::int32_t value, PTKeywordName* name) {
    if (GetQueryMatching() != kPtOk) return kPtFail;
    return queryMatching_->ConstraintToName(value, name);
}

PtHr CQYInkKeywordHandler::GetZeroValue(std::int32_t* value) {
    if (!value) return kPtInvalidArg;
    *value = 0;
    return kPtOk;
}

// ---------------------------------------------------------------------------------------------
// CQYInkHandler

CQYInkHandler::~CQYInkHandler() {
    // Spelled out so that the objects depending on the settings go before the settings themselves,
    // whatever order the class declares its members in.
    binUtility_.reset();
    mediaUtility_.reset();
    paperSizeUtility_.reset();
    queryPrintTicket_.reset();
    queryMatching_.reset();
    resources_.reset();  // the resource set refers to the settings object's names
    settings_.reset();
}

// Size and pointer must be given together or both be absent; one without the other is kPtFail. The
// bytes are only copied here, and the import waits for CreateSettings. With neither given, the
// settings are created without an import.
PtHr CQYInkHandler::Init(PrinterHandle printer, std::uint32_t size, const void* devMode) {
    printer_ = printer;
    if (size != 0 && devMode) {
        try {
            // Never more than the DEVMODE claims itself (dmSize + dmDriverExtra), whatever the
            // caller's byte count says.
            const auto* b = static_cast<const std::uint8_t*>(devMode);
            std::size_t n = size;
            // Reading the two size fields is allowed only once the block covers the header; memcpy
            // avoids any demand on the caller's alignment. With size 5000, dmSize 220 and
            // dmDriverExtra 1000, the claim is 1220 and, if that reaches kDmHeaderBytes, 1220
            // bytes are kept. A claim of 6000 leaves n at 5000, so the copy does not run past the
            // caller's block.
            if (size >= kDmHeaderBytes) {
                std::uint16_t dmSize = 0, dmDriverExtra = 0;
                std::memcpy(&dmSize, b + kDmSizeOffset, 2);
                std::memcpy(&dmDriverExtra, b + kDmSizeOffset + 2, 2);
                std::size_t claimed = static_cast<std::size_t>(dmSize) + dmDriverExtra;
                if (claimed >= kDmHeaderBytes && claimed < n) n = claimed;
            }
            devMode_.assign(b, b + n);
        } catch (...) {
            return kPtFail;
        }
        return kPtOk;
    }
    if (size == 0 && !devMode) return kPtOk;
    return kPtFail;
}

CQYInkQueryPrintTicket* CQYInkHandler::QueryPrintTicket() {
    if (!queryPrintTicket_) queryPrintTicket_ = std::make_unique<CQYInkQueryPrintTicket>();
    return queryPrintTicket_.get();
}

CQYInkQueryMatching* CQYInkHandler::QueryMatching() {
    if (!queryMatching_) queryMatching_ = std::make_unique<CQYInkQueryMatching>();
    return queryMatching_.get();
}

PtHr CQYInkHandler::CreateSettings() {
    binUtility_.reset();  // the utilities hold the settings object they were made with
    mediaUtility_.reset();
    paperSizeUtility_.reset();
    resources_.reset();
    settings_.reset();
    // By now the old objects are gone, so a failure from here on leaves the hub empty rather than
    // holding stale settings.
    if (!env_.model || !env_.engine) return kPtFail;
    try {
        settings_ = driverui::CreateCData(*env_.model, *env_.engine, nullptr, printer_, nullptr, nullptr, 0);
    } catch (...) {
        settings_.reset();
    }
    if (!settings_ || !settings_->IsInitialized()) {
        settings_.reset();
        return kPtFail;
    }
    if (!devMode_.empty() && !settings_->ImportDevMode(devMode_.data(), devMode_.size())) {
        settings_.reset();
        // Remembers that these bytes were refused, so EnsureSettings fails at once instead of
        // building the settings and importing the same block again. The other failures do not set
        // the flag and may be retried.
        importFailed_ = true;
        return kPtFail;
    }
    return kPtOk;
}

PtHr CQYInkHandler::EnsureSettings(CData** out) {
    if (!settings_) {
        if (importFailed_) return kPtFail;
        PtHr hr = CreateSettings();
        if (PtFailed(hr)) return hr;
    }
    // A null out is allowed for callers that only need the settings to exist.
    if (out) *out = settings_.get();
    return kPtOk;
}

PtHr CQYInkHandler::EnsureResources(IPtResources** out) {
    if (!resources_) {
        PtHr hr = EnsureSettings(nullptr);
        if (PtFailed(hr)) return hr;
        // Settings can be made without a printer handle, but the resources cannot, so this fails
        // even though the settings now exist.
        if (!printer_ || !env_.openResources) return kPtFail;
        try {
            resources_ = env_.openResources(*settings_, printer_);
        } catch (...) {
            resources_.reset();
        }
        if (!resources_) return kPtFail;
    }
    if (out) *out = resources_.get();
    return kPtOk;
}

PtHr CQYInkHandler::EnsureBinUtility(CQYInkBinUtility** out) {
    CData* settings = nullptr;
    // Comes first even when the utility already exists: the utility keeps the settings pointer it
    // is built with, so the settings must be there before it.
    PtHr hr = EnsureSettings(&settings);
    if (PtFailed(hr)) return hr;
    if (!binUtility_) binUtility_ = std::make_unique<CQYInkBinUtility>(settings);
    if (out) *out = binUtility_.get();
    return kPtOk;
}

PtHr CQYInkHandler::EnsureMediaUtility(CQYInkMediaUtility** out) {
    CData* settings = nullptr;
    PtHr hr = EnsureSettings(&settings);
    if (PtFailed(hr)) return hr;
    if (!mediaUtility_) mediaUtility_ = std::make_unique<CQYInkMediaUtility>(settings);
    if (out) *out = mediaUtility_.get();
    return kPtOk;
}

PtHr CQYInkHandler::EnsurePaperSizeUtility(CQYInkPaperSizeUtility** out) {
    CData* settings = nullptr;
    PtHr hr = EnsureSettings(&settings);
    if (PtFailed(hr)) return hr;
    if (!paperSizeUtility_) paperSizeUtility_ = std::make_unique<CQYInkPaperSizeUtility>(settings);
    if (out) *out = paperSizeUtility_.get();
    return kPtOk;
}

// A result of 0 means the settings could not be created, not that the DEVMODE is empty.
std::uint32_t CQYInkHandler::GetDevModeSize() { return EnsureSettings(nullptr) == kPtOk ? kDriverDevModeSize : 0; }

PtHr CQYInkHandler::GetDevMode(std::uint32_t size, void* buffer) {
    if (size == 0 || !buffer) return kPtFail;
    PtHr hr = EnsureSettings(nullptr);
    if (PtFailed(hr)) return hr;
    using Bits = driverui::CDevMode::Bits;
    // The flag is set in the settings themselves, not just in the copy, so it stays set for later
    // readers of the same object.
    settings_->SetBitsWord(Bits::State460, settings_->GetBitsWord(Bits::State460) | kTicketDevModeFlag);
    // A smaller buffer receives a truncated DEVMODE; in a larger one the bytes past
    // kDriverDevModeSize are left untouched.
    std::memcpy(buffer, settings_->Bytes(), size < kDriverDevModeSize ? size : kDriverDevModeSize);
    return kPtOk;
}

// Takes the DEVMODE straight from the engine, so it neither creates nor changes the hub's
// settings. Both outputs are written only on success.
PtHr CQYInkHandler::ReadPrinterDevMode(std::uint32_t* size, std::vector<std::uint8_t>* devMode) {
    if (!size || !devMode) return kPtInvalidArg;
    if (!env_.engine) return kPtFail;
    driverui::PrinterInfo info;
    if (!env_.engine->GetPrinterInfo(printer_, info) || info.devMode.size() < kDmHeaderBytes) return kPtFail;
    std::uint16_t dmSize = 0, dmDriverExtra = 0;
    std::memcpy(&dmSize, info.devMode.data() + kDmSizeOffset, 2);
    std::memcpy(&dmDriverExtra, info.devMode.data() + kDmSizeOffset + 2, 2);
    std::size_t n = static_cast<std::size_t>(dmSize) + dmDriverExtra;
    // Unlike Init, which falls back to the byte count, this refuses a block shorter than its own
    // claim: 220 + 1000 = 1220 claimed in 1000 bytes is kPtFail. Bytes beyond the claim are
    // dropped.
    if (n == 0 || n > info.devMode.size()) return kPtFail;
    devMode->assign(info.devMode.begin(), info.devMode.begin() + static_cast<std::ptrdiff_t>(n));
    *size = static_cast<std::uint32_t>(n);
    return kPtOk;
}

PtHr CQYInkHandler::ImportDevMode(const void* devMode, std::size_t available) {
    if (!devMode) return kPtFail;
    // Creating the settings first imports the block stored by Init, if there is one, so the
    // DEVMODE given here is applied on top of it. A refusal here keeps the settings object and
    // does not set importFailed_.
    PtHr hr = EnsureSettings(nullptr);
    if (PtFailed(hr)) return hr;
    return settings_->ImportDevMode(devMode, available) ? kPtOk : kPtFail;
}

std::uint32_t CQYInkHandler::GetDevModeFlags() {
    // The model data of this driver carries no DEVMODE-flags value.
    return 0;
}

// ---------------------------------------------------------------------------------------------
// CPTHandlerContext

CPTHandlerContext::~CPTHandlerContext() {
    xml_.reset();
    hub_.reset();
}

PtHr CPTHandlerContext::Init(const PtEnvironment& env, const XmlDocumentPtr& ticket, PrinterHandle printer,
                             std::uint32_t size, const void* devMode) {
    xml_ = std::make_unique<CPTXmlHandler>();
    hub_ = std::make_unique<CQYInkHandler>(env);
    // Both parts are tried, and one failure discards both, so a context never holds half its
    // objects. A null ticket is accepted and leaves the XML handler without a document.
    bool ok = true;
    if (ticket && PtFailed(xml_->AttachDocument(ticket))) ok = false;
    if (PtFailed(hub_->Init(printer, size, devMode))) ok = false;
    if (!ok) {
        xml_.reset();
        hub_.reset();
        return kPtFail;
    }
    return kPtOk;
}

// A known kind returns kPtOk even when its object is missing and then leaves *out untouched, so
// callers preset it to null and test both. The untyped pointer must be cast back to the class
// belonging to that kind.
PtHr CPTHandlerContext::GetHandler(int kind, void** out) const {
    if (!out) return kPtInvalidArg;
    if (kind == 1) {
        if (xml_) *out = xml_.get();
        return kPtOk;
    }
    if (kind == 2) {
        if (hub_) *out = hub_.get();
        return kPtOk;
    }
    return kPtFail;
}

// ---------------------------------------------------------------------------------------------
// CPTKeywordManagerBase

PtHr CPTKeywordManagerBase::Init(CPTHandlerContext* context) {
    if (!context) return kPtInvalidArg;
    context_ = context;
    void* xml = nullptr;
    void* hub = nullptr;
    if (context->GetHandler(1, &xml) != kPtOk || !xml) return kPtFail;
    if (context->GetHandler(2, &hub) != kPtOk || !hub) return kPtFail;
    xml_ = static_cast<CPTXmlHandler*>(xml);
    hub_ = static_cast<CQYInkHandler*>(hub);
    // Set only after both pointers are in place, so the other methods can test this one field
    // before using xml_ and hub_. The context keeps ownership of both.
    initialised_ = 1;
    return kPtOk;
}

void CPTKeywordManagerBase::Construct(CPTHandlerContext* context, const char16_t* name, const char16_t* uri,
                                      const std::function<std::unique_ptr<IOemKeywordHandler>()>& make) {
    // There is no result to return, so a failure shows up later: without a handler or with
    // initialised_ at 0, the feature methods answer kPtFail.
    if (Init(context) == kPtOk && make) {
        try {
            std::unique_ptr<IOemKeywordHandler> h = make();
            // The handler gets its hub before it is stored; without one, its getters for settings
            // and resources fail.
            if (auto* base = dynamic_cast<CQYInkKeywordHandler*>(h.get())) base->SetHub(hub_);
            handler_ = std::move(h);
        } catch (...) {
            handler_.reset();
            initialised_ = 0;
        }
    }
    name_ = name;
    namespaceUri_ = uri;
}

// Each step's result other than kPtOk is returned unchanged, so a ticket without the feature or
// with an unknown option leaves the settings as they were.
PtHr CPTKeywordManagerBase::ApplyFeatureOption() {
    if (!initialised_ || !handler_) return kPtFail;
    XmlElement* feature = nullptr;
    PtHr hr = xml_->FindPrintSchemaElement(nullptr, u"Feature", name_.c_str(), namespaceUri_.c_str(), feature);
    if (hr != kPtOk) return hr;
    Text local, uri;
    hr = xml_->GetChildName(feature, u"Option", local, uri);
    if (hr != kPtOk) return hr;
    std::int32_t value = 0;
    hr = handler_->NameToValue({local, uri}, &value);
    if (hr != kPtOk) return hr;
    return handler_->SetValue(value, 0);
}

PtHr CPTKeywordManagerBase::WriteFeatureOption(const XmlDocumentPtr& ticket, XmlElement** optionOut) {
    if (!ticket) return kPtInvalidArg;
    if (!initialised_ || !handler_) return kPtFail;
    std::int32_t value = 0;
    // The value is read before the ticket is touched, and the option name is resolved before the
    // old feature is replaced, so a failure in either leaves the document unchanged.
    if (handler_->GetValue(&value) != kPtOk) return kPtFail;
    XmlElement* root = ticket->DocumentElement();
    if (!root) return kPtFail;
    XmlElement* feature = nullptr;
    // Created without a parent, so the search below finds the ticket's old feature and not this
    // new one.
    PtHr hr = xml_->CreateFeature(nullptr, name_.c_str(), namespaceUri_.c_str(), feature, 1);
    if (hr != kPtOk) return PtFailed(hr) ? hr : kPtFail;
    PTKeywordName option;
    hr = handler_->ValueToName(value, &option);
    if (hr != kPtOk) return hr;
    XmlElement* old = nullptr;
    // Only a real error stops here; a feature that is not found leaves old null, and the new one
    // goes under the root.
    if (PtFailed(xml_->FindPrintSchemaElement(nullptr, u"Feature", name_.c_str(), namespaceUri_.c_str(), old)))
        return kPtFail;
    // The existing feature may sit below another feature: replace it where it is.
    if (old) hr = xml_->ReplaceChild(old->Parent(), feature, old);
    else hr = xml_->AppendChild(root, feature);
    if (hr != kPtOk) return kPtFail;
    XmlElement* o = nullptr;
    // An option without a name passes null rather than an empty string, for the local name and the
    // namespace separately.
    hr = xml_->CreateOption(feature, option.localName.empty() ? nullptr : option.localName.c_str(),
                            option.namespaceUri.empty() ? nullptr : option.namespaceUri.c_str(), o);
    if (hr != kPtOk || !o) return PtFailed(hr) ? hr : kPtFail;
    // Gives the caller the new option so that it can add further content to it.
    if (optionOut) *optionOut = o;
    return kPtOk;
}

PtHr CPTKeywordManagerBase::ValidateFeature(const XmlDocumentPtr& ticket) {
    if (!ticket) return kPtInvalidArg;
    if (!initialised_) return kPtFail;
    // The handler may still hold another document, and both the reading and the rewriting below
    // search the attached one.
    PtHr hr = xml_->AttachDocument(ticket);
    if (PtFailed(hr)) return hr;
    // An option the settings cannot take (unknown, or refused by the handler) does not stay in
    // the ticket: the feature is written back with the setting that stands.
    ApplyFeatureOption();
    hr = WriteFeatureOption(ticket, nullptr);
    if (PtFailed(hr)) return hr;
    return kPtOk;
}

// Goes through the manager's own ApplyToDevMode and WriteToTicket, for keywords that are more than
// a plain feature. Unlike ValidateFeature, a negative result from applying ends the validation
// before the ticket is rewritten.
PtHr CPTKeywordManagerBase::ValidateByRoundTrip(const XmlDocumentPtr& ticket, IPrintTicketKeyword& self) {
    if (!ticket) return kPtInvalidArg;
    if (!initialised_) return kPtFail;
    PtHr hr = xml_->AttachDocument(ticket);
    if (PtFailed(hr)) return hr;
    hr = self.ApplyToDevMode();
    if (PtFailed(hr)) return hr;
    hr = self.WriteToTicket(ticket);
    if (PtFailed(hr)) return hr;
    return kPtOk;
}

PtHr CPTKeywordManagerBase::WriteIntegerParameterInit(XmlNode* parent, const char16_t* name, std::int32_t value) {
    if (!parent || !name) return kPtInvalidArg;
    XmlElement* init = nullptr;
    if (xml_->CreatePrintSchemaElement(u"ParameterInit", name, kNsKeywords, init, nullptr, 1) != kPtOk) return kPtFail;
    XmlElement* old = nullptr;
    if (PtFailed(xml_->FindParameterInit(name, kNsKeywords, old))) return kPtFail;
    // The search is not limited to parent, so an element of that name found elsewhere is left in
    // place and the new one is appended.
    PtHr hr = old && old->Parent() == parent ? xml_->ReplaceChild(parent, init, old) : xml_->AppendChild(parent, init);
    if (hr != kPtOk) return kPtFail;
    return xml_->AddIntegerValue(init, value) == kPtOk ? kPtOk : kPtFail;
}

// The search runs on the document attached to xml_, while the argument is only checked for null,
// so the ticket must have been attached beforehand. A missing feature counts as kPtFail.
PtHr CPTKeywordManagerBase::RemoveFeature(const XmlDocumentPtr& ticket) {
    if (!ticket) return kPtInvalidArg;
    if (!initialised_ || !xml_->Root()) return kPtFail;
    XmlElement* feature = nullptr;
    PtHr hr = xml_->FindFeature(name_.c_str(), namespaceUri_.c_str(), feature);
    if (PtFailed(hr)) return hr;
    if (hr != kPtOk || !feature) return kPtFail;
    return xml_->RemoveChild(feature->Parent(), feature) == kPtOk ? kPtOk : kPtFail;
}

PtHr CPTKeywordManagerBase::WriteFeatureCapabilities(XmlDocumentPtr* capabilities, CQYInkPickOneHandler* handler) {
    if (!capabilities) return kPtInvalidArg;
    if (!initialised_ || !handler || !*capabilities) return kPtFail;
    if (handler->InitializeRange() != kPtOk) return kPtFail;
    XmlElement* root = (*capabilities)->DocumentElement();
    if (!root) return kPtFail;
    XmlElement* feature = nullptr;
    // From here on the feature is built inside the capabilities document, so a later failure
    // leaves it there partly filled.
    if (xml_->CreateFeature(root, name_.c_str(), namespaceUri_.c_str(), feature, 2) != kPtOk) return kPtFail;
    XmlElement* selection = nullptr;
    if (xml_->CreateProperty(feature, u"SelectionType", kNsFramework, selection) != kPtOk) return kPtFail;
    if (!handler->IsRangeInitialised() && handler->InitializeRange() != kPtOk) return kPtFail;
    const PickOneRange& range = handler->Range();
    PTKeywordName type;
    if (handler->SelectionTypeToName(range.selectionType, &type) != kPtOk) return kPtFail;
    if (xml_->AddValue(selection, type.localName.c_str(), type.namespaceUri.c_str(), u"QName") != kPtOk) return kPtFail;
    if (!range.displayName.empty() && xml_->AddDisplayName(feature, range.displayName.c_str()) != kPtOk) return kPtFail;
    for (const OptionRecord& r : range.options) {
        PTKeywordName name;
        // An option that has no name is skipped and the rest are still written; one unknown value
        // does not cost the whole feature.
        if (handler->ValueToName(r.value, &name) != kPtOk) continue;
        XmlElement* option = nullptr;
        if (xml_->CreateOption(feature, name.localName.empty() ? nullptr : name.localName.c_str(),
                               name.namespaceUri.empty() ? nullptr : name.namespaceUri.c_str(), option) != kPtOk ||
            !option)
            continue;
        PTKeywordName constraint;
        // Without a name for the constraint, the option is still listed, just with no constraint
        // marked on it.
        if (handler->ConstraintToName(r.constraint, &constraint) == kPtOk)
            xml_->SetConstrained(option, constraint.localName.c_str(), constraint.namespaceUri.c_str());
        if (!r.displayName.empty()) xml_->AddDisplayName(option, r.displayName.c_str());
        // Runs last, when the option already carries its constraint and display name, so
        // keyword-specific content follows them.
        WriteOptionExtras(option, r);
    }
    return kPtOk;
}

}  // namespace kv::ticket
