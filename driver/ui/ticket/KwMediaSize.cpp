/*
 * Offers paper sizes as a print ticket feature and moves the chosen paper between ticket and
 * settings. The handler maps paper codes to names, filters papers by source and conflicts, and
 * selects one; the manager builds the XML around it. Sizes are 0.1 mm in the handler and microns
 * in the XML, so the manager multiplies by 100 going out and FromMicrons divides coming in. A
 * custom size is written as references to two parameters instead of numbers, and the customSize_
 * flag, reset before each writing pass, tells the writers whether those parameters must follow.
 */
#include "driver/ui/ticket/KwMediaSize.h"

namespace kv::ticket {

namespace {

// An option's ParameterRef, the ParameterDef in the capabilities and the ParameterInit in a ticket
// are tied together by these names, so the writers must all use the same constants.
constexpr char16_t kWidthParameter[] = u"PageMediaSizeMediaSizeWidth";
constexpr char16_t kHeightParameter[] = u"PageMediaSizeMediaSizeHeight";
constexpr std::int32_t kCustomCode = 256;

// Microns of a ticket to 0.1 mm: divided by 100 when 1 or more, else as it stands.
std::int32_t FromMicrons(std::int32_t v) { return v >= 1 ? v / 100 : v; }

}  // namespace

// Handler ---------------------------------------------------------------------------------------

PtHr CQYInkPageMediaSize::ValueToName(std::int32_t value, PTKeywordName* name) {
    if (!name) return kPtInvalidArg;
    PtHr hr = GetPaperSizeUtility();
    if (hr != kPtOk) return hr;
    if (GetQueryMatching() != kPtOk) return kPtFail;
    // queryMatching_ is asked first; a private name is made up only for a code it does not name
    // and that IsUserPaperCode accepts. Code 300 would become QYUserDefinePaper300, which
    // ParseUserPaperName can read back.
    if (queryMatching_->MediaSizeToName(value, name) == kPtOk) return kPtOk;
    if (!paperSizeUtility_->IsUserPaperCode(value)) return kPtFail;
    Text local = Text(kUserPaperPrefix) + Utf8ToText(std::to_string(value));
    if (local.size() > 64) local.resize(64);
    *name = {local, kNsPrivate};
    return kPtOk;
}

PtHr CQYInkPageMediaSize::ParseUserPaperName(const PTKeywordName& name, std::int32_t* code) {
    if (!code) return kPtInvalidArg;
    // Only the form the provider writes: the prefix itself, then the code's decimal digits.
    const Text prefix = kUserPaperPrefix;
    const Text& local = name.localName;
    if (local.size() <= prefix.size() || local.compare(0, prefix.size(), prefix) != 0) return kPtFail;
    std::int64_t v = 0;
    for (std::size_t i = prefix.size(); i < local.size(); ++i) {
        if (local[i] < u'0' || local[i] > u'9') return kPtFail;
        v = v * 10 + (local[i] - u'0');
        // Tested after each digit, so v is at most 2147483647 before the next multiplication and
        // the 64-bit value cannot overflow, however long the digit string. 2147483648 is refused
        // at its last digit.
        if (v > 0x7FFFFFFF) return kPtFail;
    }
    *code = static_cast<std::int32_t>(v);
    return kPtOk;
}

PtHr CQYInkPageMediaSize::NameToValue(const PTKeywordName& name, std::int32_t* value) {
    if (!value) return kPtInvalidArg;
    PtHr hr = GetPaperSizeUtility();
    if (hr != kPtOk) return hr;
    if (GetQueryMatching() != kPtOk) return kPtFail;
    if (queryMatching_->MediaSizeFromName(name, value) == kPtOk) return kPtOk;
    // The private user-paper names live in the private namespace only.
    if (name.namespaceUri != kNsPrivate) return kPtFail;
    std::int32_t code = 0;
    if (ParseUserPaperName(name, &code) != kPtOk || !paperSizeUtility_->IsUserPaperCode(code)) return kPtFail;
    *value = code;
    return kPtOk;
}

// Answers for one paper in the combined numbering, model papers from 0 to m - 1 and user papers
// from m on. The paper has to be available to the current source and then free of the relevant
// conflict; if a utility cannot be obtained, the paper counts as not selectable.
bool CQYInkPageMediaSize::IsPaperSelectable(std::uint16_t index) {
    if (GetQueryPrintTicket() != kPtOk || GetPaperSizeUtility() != kPtOk || GetBinUtility() != kPtOk) return false;
    std::uint16_t m = 0;
    if (paperSizeUtility_->GetModelPaperCount(&m) != kPtOk) return false;
    CData& d = *paperSizeUtility_->Settings();
    const int s = d.GetSourceIndex();
    // Each source owns two bits of a 32-bit mask, so only indexes 0 to 15 fit; a larger one would
    // make the shift below undefined.
    if (s < 0 || s >= 16) return false;
    // The availability bit of the source for the print mode: bit 2n, or 2n + 1 when the print
    // mode asks for it and the source lacks capability 8192.
    const bool second = (d.GetPrintModeFlags() & 0x1) && !d.TestSourceFlags(static_cast<std::uint16_t>(s), 8192);
    // Source 3 gives bit 6, value 64, or bit 7, value 128, when second is set.
    const std::uint32_t mask = 1u << (2 * s + (second ? 1 : 0));
    const bool available = index < m ? d.TestPaperAvailability(index, mask) != 0
                                     : d.TestUserPaperAvailability(static_cast<std::uint16_t>(index - m), mask) != 0;
    if (!available) return false;
    std::int32_t code = 0;
    if (paperSizeUtility_->GetPaperCode(index, &code) != kPtOk) return false;
    driverui::SelectionRequest request{};
    // The paper is tried as both printed and document paper in one query; the print mode then
    // decides which of the two conflict bits counts, so a conflict reported only in the other bit
    // does not exclude it.
    request.flags = driverui::kRequestPrintedPaper | driverui::kRequestDocumentPaper;
    request.printedPaper = static_cast<std::uint16_t>(code);
    request.documentPaper = static_cast<std::uint16_t>(code);
    const std::uint32_t conflicts = d.GetConflicts(request);
    const std::uint32_t bit = (d.GetPrintModeFlags() & 0x1) ? driverui::kConflictDocumentPaper : driverui::kConflictPrintedPaper;
    return (conflicts & bit) == 0;
}

// Rebuilds both lists from nothing, so it can be called again after the source or the settings
// change. Papers that fail a lookup are skipped rather than ending the run, and rangeInitialised_
// is set only when the pass reaches its end.
PtHr CQYInkPageMediaSize::InitializeRange() {
    PtHr hr = GetPaperSizeUtility();
    if (hr != kPtOk) return hr;
    hr = GetResources();
    if (hr != kPtOk) return hr;
    range_.selectionType = 1;
    range_.displayName = resources_->LoadPrintTicketString(18011);
    range_.options.clear();
    sizes_.clear();
    std::uint16_t m = 0;
    hr = paperSizeUtility_->GetModelPaperCount(&m);
    if (hr != kPtOk) return hr;
    CData& d = *paperSizeUtility_->Settings();
    // Keeps range_.options and sizes_ parallel, entry for entry. The name is copied into the first
    // list before it is moved into the second; in the other order the copy would be taken from a
    // moved-from string.
    auto add = [&](std::int32_t code, Text name, const std::int32_t size[2]) {
        range_.options.push_back({code, 1, name});
        sizes_.push_back({code, 1, std::move(name), size[0], size[1]});
    };
    for (std::uint16_t i = 0; i < m; ++i) {
        std::int32_t code = 0, size[2] = {};
        if (!IsPaperSelectable(i) || paperSizeUtility_->GetPaperCode(i, &code) != kPtOk ||
            paperSizeUtility_->GetPaperSize(code, size) != kPtOk)
            continue;
        // The paper code doubles as the string id of its name unless the measurement system is 2
        // and the settings supply another id.
        std::int32_t id = code;
        if (d.GetMeasurementSystem() == 2) d.GetPaperAltNameId(i, &id);
        add(code, resources_->LoadUiString(id), size);
    }
    const std::uint16_t u = d.UserPaperCount();
    // Model papers are already listed at this point, so a failure empties both lists instead of
    // leaving a partial range behind.
    if (paperSizeUtility_->CheckSettings() != kPtOk) {
        range_.options.clear();
        sizes_.clear();
        return kPtFail;
    }
    for (std::uint16_t j = 0; j < u; ++j) {
        std::int32_t code = 0, size[2] = {};
        char16_t name[261] = {};
        if (!IsPaperSelectable(static_cast<std::uint16_t>(m + j)) ||
            paperSizeUtility_->GetPaperCode(static_cast<std::uint16_t>(m + j), &code) != kPtOk ||
            !d.GetUserPaperName(j, name, 260) || paperSizeUtility_->GetPaperSize(code, size) != kPtOk)
            continue;
        add(code, name, size);
    }
    rangeInitialised_ = 1;
    return kPtOk;
}

PtHr CQYInkPageMediaSize::SetSize(std::int32_t code, const std::int32_t size[2]) {
    if (!size) return kPtInvalidArg;
    PtHr hr = GetPaperSizeUtility();
    if (hr != kPtOk) return hr;
    // Comes before the availability test, so asking for the paper and size already in force
    // succeeds even if the current source would no longer offer it.
    if (paperSizeUtility_->IsCurrentPaper(code, size)) return kPtOk;
    std::uint16_t index = 0;
    hr = paperSizeUtility_->FindPaperIndex(code, &index);
    if (hr != kPtOk) return hr;
    if (!IsPaperSelectable(index)) return kPtFalse;
    return paperSizeUtility_->SelectPaper(index, size);
}

PtHr CQYInkPageMediaSize::GetValue(std::int32_t* value) {
    if (!value) return kPtInvalidArg;
    PtHr hr = GetPaperSizeUtility();
    if (hr != kPtOk) return hr;
    hr = paperSizeUtility_->CheckSettings();
    if (hr != kPtOk) return hr;
    *value = paperSizeUtility_->Settings()->GetPaperSize();
    return kPtOk;
}

// Manager ---------------------------------------------------------------------------------------

CPageMediaSize::CPageMediaSize(CPTHandlerContext* context) {
    Construct(context, u"PageMediaSize", kNsKeywords, [] { return std::make_unique<CQYInkPageMediaSize>(); });
}

PtHr CPageMediaSize::WriteSizeProperties(XmlElement* option, const PTKeywordName& name, std::int32_t width,
                                         std::int32_t height) {
    if (!option) return kPtInvalidArg;
    if (!initialised_) return kPtFail;
    XmlElement* w = nullptr;
    XmlElement* h = nullptr;
    // The custom option gets parameter references; width and height are ignored for it.
    // customSize_ is how the caller learns that it still has to write the parameters themselves,
    // which belong at the document root and not inside the option.
    if (name.localName == u"CustomMediaSize" && name.namespaceUri == kNsKeywords) {
        if (xml_->CreateScoredProperty(option, u"MediaSizeWidth", kNsKeywords, w) == kPtOk && w)
            xml_->AddParameterRef(w, kWidthParameter);
        if (xml_->CreateScoredProperty(option, u"MediaSizeHeight", kNsKeywords, h) == kPtOk && h)
            xml_->AddParameterRef(h, kHeightParameter);
        customSize_ = true;
        return kPtOk;
    }
    if (xml_->CreateScoredProperty(option, u"MediaSizeWidth", kNsKeywords, w) == kPtOk && w) xml_->AddIntegerValue(w, width);
    if (xml_->CreateScoredProperty(option, u"MediaSizeHeight", kNsKeywords, h) == kPtOk && h) xml_->AddIntegerValue(h, height);
    return kPtOk;
}

PtHr CPageMediaSize::WriteParameterDef(XmlElement* root, const char16_t* name, std::int32_t minimum, std::int32_t maximum,
                                       std::int32_t defaultValue) {
    XmlElement* def = nullptr;
    if (xml_->CreateParameterDef(root, name, kNsKeywords, def) != kPtOk || !def) return kPtFail;
    // Each successful call points p at a new child of def, so a property's value has to be added
    // before the next one is created.
    auto property = [&](const char16_t* n, XmlElement*& out) { return xml_->CreateProperty(def, n, kNsFramework, out) == kPtOk && out; };
    XmlElement* p = nullptr;
    if (!property(u"DataType", p) || xml_->AddValue(p, u"integer", kNsSchema, u"QName") != kPtOk) return kPtFail;
    if (!property(u"UnitType", p) || xml_->AddValue(p, u"microns", nullptr, u"string") != kPtOk) return kPtFail;
    if (!property(u"Multiple", p) || xml_->AddIntegerValue(p, 1) != kPtOk) return kPtFail;
    if (!property(u"MaxValue", p) || xml_->AddIntegerValue(p, maximum) != kPtOk) return kPtFail;
    if (!property(u"MinValue", p) || xml_->AddIntegerValue(p, minimum) != kPtOk) return kPtFail;
    if (!property(u"DefaultValue", p) || xml_->AddIntegerValue(p, defaultValue) != kPtOk) return kPtFail;
    // In the Print Schema, Conditional makes the parameter required only when an option that
    // refers to it is chosen.
    if (!property(u"Mandatory", p) || xml_->AddValue(p, u"Conditional", kNsKeywords, u"QName") != kPtOk) return kPtFail;
    return kPtOk;
}

PtHr CPageMediaSize::WriteCustomSizeParameters(XmlElement* target, int mode) {
    if (!target) return kPtInvalidArg;
    CQYInkPageMediaSize* h = Handler();
    CQYInkPaperSizeUtility* sizes = h ? h->PaperSizes() : nullptr;
    if (!sizes) return kPtFail;
    std::int32_t maximum[2] = {}, minimum[2] = {}, current[2] = {};
    // Index 0 is width and 1 is height, in 0.1 mm. Capabilities publish the whole range, a ticket
    // only the current value: a current width of 2100 is written as 210000 either way.
    if (sizes->GetCustomSizeLimits(maximum, minimum, current) != kPtOk) return kPtFail;
    if (mode == 1) {
        if (WriteParameterDef(target, kWidthParameter, minimum[0] * 100, maximum[0] * 100, current[0] * 100) != kPtOk ||
            WriteParameterDef(target, kHeightParameter, minimum[1] * 100, maximum[1] * 100, current[1] * 100) != kPtOk)
            return kPtFail;
        return kPtOk;
    }
    if (WriteIntegerParameterInit(target, kWidthParameter, current[0] * 100) != kPtOk ||
        WriteIntegerParameterInit(target, kHeightParameter, current[1] * 100) != kPtOk)
        return kPtFail;
    return kPtOk;
}

PtHr CPageMediaSize::WriteCapabilities(XmlDocumentPtr* capabilities) {
    if (!capabilities) return kPtInvalidArg;
    CQYInkPageMediaSize* h = Handler();
    if (!initialised_ || !h || !*capabilities || h->InitializeRange() != kPtOk) return kPtFail;
    XmlElement* root = (*capabilities)->DocumentElement();
    if (!root) return kPtFail;
    XmlElement* feature = nullptr;
    if (xml_->CreateFeature(root, name_.c_str(), namespaceUri_.c_str(), feature, 2) != kPtOk || !feature) return kPtFail;
    XmlElement* selection = nullptr;
    PTKeywordName type;
    if (xml_->CreateProperty(feature, u"SelectionType", kNsFramework, selection) != kPtOk ||
        h->SelectionTypeToName(h->Range().selectionType, &type) != kPtOk ||
        xml_->AddValue(selection, type.localName.c_str(), type.namespaceUri.c_str(), u"QName") != kPtOk)
        return kPtFail;
    if (!h->Range().displayName.empty() && xml_->AddDisplayName(feature, h->Range().displayName.c_str()) != kPtOk) return kPtFail;
    customSize_ = false;
    for (const SizeOptionRecord& r : h->Sizes()) {
        PTKeywordName name;
        if (h->ValueToName(r.value, &name) != kPtOk) continue;
        XmlElement* option = nullptr;
        if (xml_->CreateOption(feature, name.localName.c_str(), name.namespaceUri.c_str(), option) != kPtOk || !option) continue;
        PTKeywordName constraint;
        if (h->ConstraintToName(r.constraint, &constraint) == kPtOk)
            xml_->SetConstrained(option, constraint.localName.c_str(), constraint.namespaceUri.c_str());
        if (!r.displayName.empty()) xml_->AddDisplayName(option, r.displayName.c_str());
        WriteSizeProperties(option, name, r.width * 100, r.height * 100);
    }
    // One pair of definitions serves the document, so it is written after the loop and only if a
    // custom option was among those written; without them its references would point at nothing.
    if (customSize_ && WriteCustomSizeParameters(root, 1) != kPtOk) return kPtFail;
    return kPtOk;
}

PtHr CPageMediaSize::ApplyToDevMode() {
    CQYInkPageMediaSize* h = Handler();
    if (!initialised_ || !h) return kPtFail;
    XmlElement* feature = nullptr;
    PtHr hr = xml_->FindPrintSchemaElement(nullptr, u"Feature", name_.c_str(), namespaceUri_.c_str(), feature);
    if (hr != kPtOk) return hr;
    Text local, uri;
    hr = xml_->GetChildName(feature, u"Option", local, uri);
    if (hr != kPtOk) return hr;
    std::int32_t code = 0;
    if (h->NameToValue({local, uri}, &code) != kPtOk) return kPtFail;
    XmlElement* option = nullptr;
    hr = xml_->FindOption(feature, local.c_str(), uri.c_str(), option);
    if (hr != kPtOk || !option) return hr == kPtOk ? kPtFail : hr;
    const bool custom = local == u"CustomMediaSize" && uri == kNsKeywords;
    std::int32_t size[2] = {};
    const char16_t* names[2] = {u"MediaSizeWidth", u"MediaSizeHeight"};
    for (int i = 0; i < 2; ++i) {
        XmlElement* scored = nullptr;
        hr = xml_->FindScoredProperty(option, names[i], scored);
        if (hr != kPtOk || !scored) {
            if (PtFailed(hr)) return hr;
            // A height missing after a width was read is an error; only a missing width leads to
            // the paper's own size.
            if (i != 0) return kPtFail;
            // A paper named without its sizes (the scored properties are optional in a ticket) is
            // that paper at its own size; only the custom size needs them.
            CQYInkPaperSizeUtility* sizes = h->PaperSizes();
            if (custom || !sizes || sizes->GetPaperSize(code, size) != kPtOk) return kPtFalse;
            return PtFailed(h->SetSize(code, size)) ? kPtFail : kPtOk;
        }
        std::int32_t v = 0;
        // A custom size may hold no number here but a ParameterRef, whose name leads to the
        // ParameterInit holding the microns. A custom option with a literal number is accepted
        // too; a fixed paper without one fails.
        if (xml_->GetIntegerValue(scored, &v) != kPtOk) {
            if (!custom) return kPtFail;
            Text refLocal, refUri;
            XmlElement* init = nullptr;
            if (xml_->GetChildName(scored, u"ParameterRef", refLocal, refUri) != kPtOk ||
                xml_->FindParameterInit(refLocal.c_str(), refUri.c_str(), init) != kPtOk || !init ||
                xml_->GetIntegerValue(init, &v) != kPtOk)
                return kPtFail;
        }
        // 215900 becomes 2159; a remainder under 100 microns is dropped, so 215950 gives 2159 too.
        size[i] = FromMicrons(v);
    }
    return PtFailed(h->SetSize(code, size)) ? kPtFail : kPtOk;
}

PtHr CPageMediaSize::WriteToTicket(const XmlDocumentPtr& ticket) {
    if (!ticket) return kPtInvalidArg;
    CQYInkPageMediaSize* h = Handler();
    if (!initialised_ || !h) return kPtFail;
    XmlElement* option = nullptr;
    if (WriteFeatureOption(ticket, &option) != kPtOk || !option) return kPtFail;
    std::int32_t code = 0, size[2] = {};
    PTKeywordName name;
    CQYInkPaperSizeUtility* sizes = h->PaperSizes();
    if (!sizes || h->GetValue(&code) != kPtOk || h->ValueToName(code, &name) != kPtOk || sizes->GetPaperSize(code, size) != kPtOk)
        return kPtFail;
    customSize_ = false;
    WriteSizeProperties(option, name, size[0] * 100, size[1] * 100);
    XmlElement* root = ticket->DocumentElement();
    if (!root) return kPtFail;
    if (customSize_) return WriteCustomSizeParameters(root, 2) == kPtOk ? kPtOk : kPtFail;
    // A fixed paper carries its numbers in the option, so parameter values left in the ticket by
    // an earlier custom size have to go, or they would linger beside a paper that does not refer
    // to them.
    for (const char16_t* parameter : {kWidthParameter, kHeightParameter}) {
        XmlElement* stale = nullptr;
        if (xml_->FindParameterInit(parameter, kNsKeywords, stale) == kPtOk && stale) {
            PtHr hr = xml_->RemoveChild(stale->Parent(), stale);
            if (hr != kPtOk) return hr;
        }
    }
    return kPtOk;
}

PtHr CPageMediaSize::Validate(const XmlDocumentPtr& ticket) {
    if (!ticket) return kPtInvalidArg;
    if (!initialised_) return kPtFail;
    PtHr hr = xml_->AttachDocument(ticket);
    if (PtFailed(hr)) return hr;
    // The result is not checked: if the ticket's paper cannot be applied, WriteToTicket still
    // writes the paper the settings hold, which is how an unsupported request is resolved.
    ApplyToDevMode();
    return PtFailed(WriteToTicket(ticket)) ? kPtFail : kPtOk;
}

}  // namespace kv::ticket
