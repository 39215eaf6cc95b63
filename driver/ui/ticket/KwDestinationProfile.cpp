/*
 * Carries an application's choice of output profile from a print ticket into the settings and
 * back. On the way in, the manager follows the chosen option to its scored property, from there to
 * the parameter it names, and hands the location found to the handler, which keeps a flag and a
 * file name. On the way out, the handler rebuilds a file URL from that name and the manager writes
 * the option, the reference and one parameter value. The manager's methods need the handler made
 * in the constructor, and they work on the document that xml_ is attached to.
 */
#include "driver/ui/ticket/KwDestinationProfile.h"

#include "driver/ui/ticket/ProfilePath.h"

namespace kv::ticket {

namespace {
constexpr const char16_t* kUriParameter = u"PageDestinationColorProfileURI";
}  // namespace

PtHr CQYInkPageDestinationColorProfile::InitializeRange() {
    PtHr hr = GetSettings();
    if (hr != kPtOk) return hr;
    hr = GetResources();
    if (hr != kPtOk) return hr;
    if (GetQueryPrintTicket() != kPtOk) return kPtFail;
    range_.selectionType = 1;
    range_.displayName = resources_->LoadPrintTicketString(18132);
    range_.options.clear();
    // Value 0 is DriverConfiguration and 1 is Application; SetValueWithUri() and GetValue() use
    // the same two numbers.
    for (std::int32_t v : {0, 1})
        range_.options.push_back({v, 1, resources_->LoadOptionText(PtTextFeature::PageDestinationColorProfile, v)});
    rangeInitialised_ = 1;
    return kPtOk;
}

// The names are kept by the query matching object, so both directions draw on one source. If it
// cannot be obtained, the output is left untouched.
PtHr CQYInkPageDestinationColorProfile::ValueToName(std::int32_t value, PTKeywordName* name) {
    if (GetQueryMatching() != kPtOk) return kPtFail;
    return queryMatching_->DestinationColorProfileToName(value, name);
}

PtHr CQYInkPageDestinationColorProfile::NameToValue(const PTKeywordName& name, std::int32_t* value) {
    if (GetQueryMatching() != kPtOk) return kPtFail;
    return queryMatching_->DestinationColorProfileFromName(name, value);
}

PtHr CQYInkPageDestinationColorProfile::SetValueWithUri(std::int32_t value, const Text* uri) {
    PtHr hr = GetSettings();
    if (hr != kPtOk) return hr;
    using Bits = driverui::CDevMode::Bits;
    if (value != 1) {
        // Only the flag is cleared. The stored profile name stays, but WriteToTicket() does not
        // ask for it while the flag is off.
        settings_->SetBits(Bits::IcmFlags, kIcmFlagApplicationProfile, 0);
        return kPtOk;
    }
    // The flag is set even when no location comes along or no file name can be taken from it; the
    // settings then keep the profile name they already had.
    settings_->SetBits(Bits::IcmFlags, kIcmFlagApplicationProfile, 1);
    if (uri) {
        Text name = ProfileFileNameOfLocation(*uri);
        // The output profile of the settings (its first set), re-validated by the engine.
        if (!name.empty()) settings_->SetOutputProfile1(name);
    }
    return kPtOk;
}

PtHr CQYInkPageDestinationColorProfile::GetValue(std::int32_t* value) {
    if (!value) return kPtInvalidArg;
    PtHr hr = GetSettings();
    if (hr != kPtOk) return hr;
    *value = settings_->TestBits(driverui::CDevMode::Bits::IcmFlags, kIcmFlagApplicationProfile) ? 1 : 0;
    return kPtOk;
}

// An absent profile is no failure: the result is kPtOk with an empty text, so callers must look at
// the text and not only at the code.
PtHr CQYInkPageDestinationColorProfile::GetProfileLocation(Text* uri) {
    if (!uri) return kPtInvalidArg;
    PtHr hr = GetSettings();
    if (hr != kPtOk) return hr;
    char16_t name[kProfilePathChars] = {};
    uri->clear();
    if (!settings_->GetOutputProfile1(name, kProfilePathChars) || name[0] == 0) return kPtOk;
    Text folder = settings_->Engine().ColorDirectory();
    if (!folder.empty() && folder.back() != u'\\' && folder.back() != u'/') folder += u'\\';
    *uri = PathToFileUrl(folder + name);
    return kPtOk;
}

CPageDestinationColorProfile::CPageDestinationColorProfile(CPTHandlerContext* context) {
    // The factory fixes the handler's type. The methods below cast handler_ back to exactly this
    // class and fail when the cast gives null.
    Construct(context, u"PageDestinationColorProfile", kNsKeywords,
              [] { return std::make_unique<CQYInkPageDestinationColorProfile>(); });
}

PtHr CPageDestinationColorProfile::WriteCapabilities(XmlDocumentPtr* capabilities) {
    if (!capabilities) return kPtInvalidArg;
    auto* h = dynamic_cast<CQYInkPageDestinationColorProfile*>(handler_.get());
    PtHr hr = WriteFeatureCapabilities(capabilities, h);
    if (hr != kPtOk) return hr;
    // The Application option refers to the URI parameter.
    XmlElement* feature = nullptr;
    XmlElement* app = nullptr;
    XmlElement* root = (*capabilities)->DocumentElement();
    // The link from option to parameter is added only if the feature and its Application option
    // are really in the document. Not finding them does not end the method; the parameter
    // definition below is still written.
    if (xml_->FindPrintSchemaElement(root, u"Feature", name_.c_str(), namespaceUri_.c_str(), feature) == kPtOk &&
        xml_->FindOption(feature, u"Application", kNsKeywords, app) == kPtOk) {
        XmlElement* scored = nullptr;
        if (xml_->CreateScoredProperty(app, u"DestinationColorProfileURI", kNsKeywords, scored) == kPtOk && scored)
            xml_->AddParameterRef(scored, u"PageDestinationColorProfileURI");
    }
    if (!root) return kPtFail;
    XmlElement* def = nullptr;
    if (xml_->CreateParameterDef(root, u"PageDestinationColorProfileURI", kNsKeywords, def) != kPtOk) return kPtFail;
    XmlElement* p = nullptr;
    // Each call points p at the property just created, and the value is added to p in the same
    // condition. The left-to-right order of the || operators is what puts each value under its own
    // property.
    auto property = [&](const char16_t* n) { return xml_->CreateProperty(def, n, kNsFramework, p) == kPtOk; };
    if (!property(u"DataType") || xml_->AddValue(p, u"string", kNsSchema, u"QName") != kPtOk) return kPtFail;
    if (!property(u"UnitType") || xml_->AddValue(p, u"characters", nullptr, u"string") != kPtOk) return kPtFail;
    if (!property(u"MaxLength") || xml_->AddIntegerValue(p, 260) != kPtOk) return kPtFail;
    if (!property(u"MinLength") || xml_->AddIntegerValue(p, 1) != kPtOk) return kPtFail;
    if (!property(u"DefaultValue") || xml_->AddValue(p, u"", nullptr, u"string") != kPtOk) return kPtFail;
    // Conditional means that a ticket must supply the parameter only when a chosen option refers
    // to it, which here is Application.
    if (!property(u"Mandatory") || xml_->AddValue(p, u"Conditional", kNsKeywords, u"QName") != kPtOk) return kPtFail;
    return kPtOk;
}

PtHr CPageDestinationColorProfile::ApplyToDevMode() {
    auto* h = dynamic_cast<CQYInkPageDestinationColorProfile*>(handler_.get());
    if (!initialised_ || !h) return kPtFail;
    XmlElement* feature = nullptr;
    PtHr hr = xml_->FindPrintSchemaElement(nullptr, u"Feature", name_.c_str(), namespaceUri_.c_str(), feature);
    if (hr != kPtOk) return hr;
    if (!feature) return kPtFail;
    Text local, uri;
    hr = xml_->GetChildName(feature, u"Option", local, uri);
    if (hr != kPtOk) return hr;
    std::int32_t value = 0;
    // The name is converted before the option is looked up, so an option name the driver does not
    // know fails here and the settings stay as they were.
    if (h->NameToValue({local, uri}, &value) != kPtOk) return kPtFail;
    XmlElement* option = nullptr;
    hr = xml_->FindOption(feature, local.c_str(), uri.c_str(), option);
    if (hr != kPtOk) return hr;
    if (!option) return kPtFail;
    Text location;
    // Only Application has a parameter behind it. For any other option the location stays empty.
    if (local == u"Application" && uri == kNsKeywords) {
        XmlElement* scored = nullptr;
        hr = xml_->FindScoredProperty(option, u"DestinationColorProfileURI", scored);
        if (hr != kPtOk) return hr;
        if (!scored) return kPtFail;
        Text refLocal, refUri;
        if (xml_->GetChildName(scored, u"ParameterRef", refLocal, refUri) != kPtOk) return kPtFail;
        XmlElement* init = nullptr;
        // The name found in the reference decides which parameter is read, not the constant above,
        // so the ticket's own link is followed.
        if (xml_->FindParameterInit(refLocal.c_str(), refUri.c_str(), init) != kPtOk || !init) return kPtFail;
        if (xml_->GetValue(init, location, nullptr) != kPtOk) return kPtFail;
    }
    // The handler returns before it looks at the location when the value is not 1, so passing the
    // empty text is harmless for DriverConfiguration.
    return h->SetValueWithUri(value, &location) == kPtOk ? kPtOk : kPtFail;
}

PtHr CPageDestinationColorProfile::WriteToTicket(const XmlDocumentPtr& ticket) {
    if (!ticket) return kPtInvalidArg;
    auto* h = dynamic_cast<CQYInkPageDestinationColorProfile*>(handler_.get());
    if (!initialised_ || !h) return kPtFail;
    XmlElement* root = ticket->DocumentElement();
    if (!root) return kPtFail;
    XmlElement* option = nullptr;
    if (WriteFeatureOption(ticket, &option) != kPtOk || !option) return kPtFail;
    std::int32_t value = 0;
    if (h->GetValue(&value) != kPtOk) return kPtFail;
    XmlElement* old = nullptr;
    // The old parameter is looked up before the new one goes in, as a later search could find the
    // new element. A result that is not a failure but also not kPtOk simply means there is none.
    if (PtFailed(xml_->FindParameterInit(kUriParameter, kNsKeywords, old))) return kPtFail;
    if (value != 1) {
        // DriverConfiguration refers to no parameter: an old profile location goes.
        if (old && xml_->RemoveChild(old->Parent(), old) != kPtOk) return kPtFail;
        return kPtOk;
    }
    XmlElement* scored = nullptr;
    if (xml_->CreateScoredProperty(option, u"DestinationColorProfileURI", kNsKeywords, scored) != kPtOk || !scored ||
        xml_->AddParameterRef(scored, kUriParameter) != kPtOk)
        return kPtFail;
    Text location;
    if (h->GetProfileLocation(&location) != kPtOk) return kPtFail;
    XmlElement* init = nullptr;
    if (xml_->CreatePrintSchemaElement(u"ParameterInit", kUriParameter, kNsKeywords, init, nullptr, 1) != kPtOk || !init)
        return kPtFail;
    // One location at the root, where the old one was when it was there.
    PtHr hr = kPtOk;
    // An old element directly under the root is replaced in place. One found elsewhere is removed
    // from its own parent and the new one is appended to the root, so the ticket does not end up
    // with both.
    if (old && old->Parent() == root) {
        hr = xml_->ReplaceChild(root, init, old);
    } else {
        if (old && xml_->RemoveChild(old->Parent(), old) != kPtOk) return kPtFail;
        hr = xml_->AppendChild(root, init);
    }
    if (hr != kPtOk) return kPtFail;
    // The value is added last, once the element has its place in the document.
    return xml_->AddValue(init, location.c_str(), nullptr, u"string") == kPtOk ? kPtOk : kPtFail;
}

// The presence of the feature is enough; its option and parameter are not examined. A ticket
// without the feature gets the one that matches the current settings.
PtHr CPageDestinationColorProfile::Validate(const XmlDocumentPtr& ticket) {
    if (!ticket) return kPtInvalidArg;
    if (!initialised_) return kPtFail;
    // Attaching must come first, because the search below runs on the document xml_ holds.
    PtHr hr = xml_->AttachDocument(ticket);
    if (PtFailed(hr)) return hr;
    XmlElement* feature = nullptr;
    if (xml_->FindFeature(name_.c_str(), namespaceUri_.c_str(), feature) == kPtOk) return kPtOk;
    return WriteToTicket(ticket);
}

}  // namespace kv::ticket
