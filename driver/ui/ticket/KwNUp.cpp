/*
 * Offers and applies pages-per-sheet printing for a print ticket, translating between the option
 * numbers 1, 2 and 4 and the layout value in the settings. The keyword class does the XML work and
 * asks its handler for ranges, values and names. Capabilities and tickets share one writer, and
 * both first run the handler's InitializeRange, which fills the page options and, when N-up is
 * possible, the direction options. Reading a ticket goes the other way: page count and direction
 * are taken from the XML, then stored in that order.
 */
#include "driver/ui/ticket/KwNUp.h"

#include "driver/ui/ticket/PtUtilities.h"

namespace kv::ticket {

// Page counts and directions share this one lookup: WritePresentationDirection passes the
// direction values 101 to 104 through it. The query object has to be obtained before
// queryMatching_ may be used.
PtHr CQYInkJobNUpAllDocumentsContiguously::ValueToName(std::int32_t value, PTKeywordName* name) {
    if (GetQueryMatching() != kPtOk) return kPtFail;
    return queryMatching_->NUpToName(value, name);
}

PtHr CQYInkJobNUpAllDocumentsContiguously::NameToValue(const PTKeywordName& name, std::int32_t* value) {
    if (GetQueryMatching() != kPtOk) return kPtFail;
    return queryMatching_->NUpFromName(name, value);
}

// Returns 1 when the current paper and paper source allow more than one page per sheet, otherwise
// 0. A helper that cannot be obtained also gives 0, so InitializeRange then offers one page
// instead of failing.
int CQYInkJobNUpAllDocumentsContiguously::IsNUpAvailable() {
    if (GetQueryPrintTicket() != kPtOk || GetPaperSizeUtility() != kPtOk || GetBinUtility() != kPtOk) return 0;
    const auto at = [&](const char16_t* keyword) { return queryPrintTicket_->GetKeywordIndex(keyword, kNsKeywords); };
    const int nup = at(u"JobNUpAllDocumentsContiguously");
    // A setting counts against N-up only if its keyword has a lower index than the N-up keyword,
    // so the earlier keyword wins. With PageMediaSize at 2 and N-up at 5 the paper is tested; with
    // the two swapped it is not.
    if (at(u"PageMediaSize") < nup && paperSizeUtility_->CheckSettings() == kPtOk) {
        CData& d = *paperSizeUtility_->Settings();
        const std::uint32_t code = d.GetCurrentPaperCode(), attribute = d.GetCurrentPaperAttribute();
        if (code == 2 || code == 3 || attribute == 2 || attribute == 3) return 0;
    }
    std::int32_t s = 0, t = 0;
    // A negative number for the source or for its bordered twin means N-up is not offered. The
    // test must come before the cast to 16 bits, which would turn -1 into 65535.
    if (binUtility_->GetCurrentSource(&s) != kPtOk || s < 0) return 0;
    if (binUtility_->FindBorderedTwin(static_cast<std::uint16_t>(s), &t) != kPtOk || t < 0) return 0;
    // A borderless source is tested itself, while the PageInputBin test below looks at its
    // bordered twin t. Each test applies only when its keyword has the lower index.
    if (binUtility_->IsCurrentSourceBorderless() && at(u"PageBorderless") < nup &&
        !binUtility_->IsSourceFlag1000Clear(static_cast<std::uint16_t>(s)))
        return 0;
    if (at(u"PageInputBin") < nup && !binUtility_->IsSourceFlag1000Clear(static_cast<std::uint16_t>(t))) return 0;
    return 1;
}

PtHr CQYInkJobNUpAllDocumentsContiguously::InitializeDirectionRange() {
    PtHr hr = GetSettings();
    if (hr != kPtOk) return hr;
    hr = GetResources();
    if (hr != kPtOk) return hr;
    directions_.selectionType = 1;
    directions_.displayName = resources_->LoadOptionText(PtTextFeature::JobNUp, 201);
    directions_.options.clear();
    for (std::int32_t v : {101, 102, 103, 104})
        directions_.options.push_back({v, 1, resources_->LoadOptionText(PtTextFeature::JobNUp, v)});
    return kPtOk;
}

PtHr CQYInkJobNUpAllDocumentsContiguously::InitializeRange() {
    PtHr hr = GetSettings();
    if (hr != kPtOk) return hr;
    hr = GetResources();
    if (hr != kPtOk) return hr;
    if (GetQueryPrintTicket() != kPtOk) return kPtFail;
    range_.selectionType = 1;
    range_.displayName = resources_->LoadPrintTicketString(18077);
    range_.options.clear();
    range_.options.push_back({1, 1, resources_->LoadOptionText(PtTextFeature::JobNUp, 1)});
    // Clearing the directions before the availability test keeps those of an earlier call from
    // surviving when N-up is no longer possible.
    directions_.options.clear();
    if (IsNUpAvailable()) {
        for (std::int32_t v : {2, 4}) range_.options.push_back({v, 1, resources_->LoadOptionText(PtTextFeature::JobNUp, v)});
        hr = InitializeDirectionRange();
        if (hr != kPtOk) return hr;
    }
    rangeInitialised_ = 1;
    return kPtOk;
}

PtHr CQYInkJobNUpAllDocumentsContiguously::SetValue(std::int32_t value, std::uint32_t) {
    PtHr hr = GetSettings();
    if (hr != kPtOk) return hr;
    if (GetQueryPrintTicket() != kPtOk) return kPtFail;
    // Two pages become layout 2 and four pages layout 3. Any other value, 1 or 16 alike, puts the
    // layout back to 1, but only from 2 or 3, so a layout that is not N-up is left as it is.
    if (value == 2) settings_->SetLayout(2);
    else if (value == 4) settings_->SetLayout(3);
    else if (settings_->GetLayout() == 2 || settings_->GetLayout() == 3) settings_->SetLayout(1);
    return kPtOk;
}

PtHr CQYInkJobNUpAllDocumentsContiguously::GetValue(std::int32_t* value) {
    if (!value) return kPtInvalidArg;
    PtHr hr = GetSettings();
    if (hr != kPtOk) return hr;
    const int layout = settings_->GetLayout();
    *value = layout == 2 ? 2 : layout == 3 ? 4 : 1;
    return kPtOk;
}

PtHr CQYInkJobNUpAllDocumentsContiguously::GetDirectionValue(std::int32_t* value) {
    if (!value) return kPtInvalidArg;
    PtHr hr = GetSettings();
    if (hr != kPtOk) return hr;
    static constexpr std::int32_t kByWord[] = {101, 103, 102, 104};
    // Only the low four bits select the direction, so 0x12 is read as word 2 and gives 102. The
    // table crosses over in the middle: word 1 is 103 and word 2 is 102.
    const unsigned word = settings_->GetLayoutDirection() & 0xFu;
    *value = word < 4 ? kByWord[word] : 0;
    return kPtOk;
}

PtHr CQYInkJobNUpAllDocumentsContiguously::SetDirectionValue(std::int32_t value) {
    PtHr hr = GetSettings();
    if (hr != kPtOk) return hr;
    if (GetQueryPrintTicket() != kPtOk) return kPtFail;
    // Inverse of the table in GetDirectionValue; a value outside 102 to 104 is stored as word 0,
    // which reads back as 101.
    const std::uint16_t word = value == 102 ? 2 : value == 103 ? 1 : value == 104 ? 3 : 0;
    settings_->SetLayoutDirection(word);
    return kPtOk;
}

CJobNUpAllDocumentsContiguously::CJobNUpAllDocumentsContiguously(CPTHandlerContext* context) {
    Construct(context, u"JobNUpAllDocumentsContiguously", kNsKeywords,
              [] { return std::make_unique<CQYInkJobNUpAllDocumentsContiguously>(); });
}

// Adds the direction sub-feature under the given N-up feature. For capabilities it lists
// DirectionRange, so InitializeRange must have filled it; for a ticket it writes one option, the
// direction now in the settings.
PtHr CJobNUpAllDocumentsContiguously::WritePresentationDirection(XmlElement* feature, int mode) {
    CQYInkJobNUpAllDocumentsContiguously* h = Handler();
    XmlElement* direction = nullptr;
    if (xml_->CreateFeature(feature, u"PresentationDirection", kNsKeywords, direction, 2) != kPtOk || !direction)
        return kPtFail;
    if (mode == 1) {
        const PickOneRange& range = h->DirectionRange();
        XmlElement* selection = nullptr;
        PTKeywordName type;
        if (xml_->CreateProperty(direction, u"SelectionType", kNsFramework, selection) != kPtOk ||
            h->SelectionTypeToName(range.selectionType, &type) != kPtOk ||
            xml_->AddValue(selection, type.localName.c_str(), type.namespaceUri.c_str(), u"QName") != kPtOk)
            return kPtFail;
        if (!range.displayName.empty() && xml_->AddDisplayName(direction, range.displayName.c_str()) != kPtOk) return kPtFail;
        for (const OptionRecord& r : range.options) {
            PTKeywordName name;
            // An option without a name is left out and the rest are still listed, whereas the
            // ticket branch below fails, because its single option is all it has to write.
            if (h->ValueToName(r.value, &name) != kPtOk) continue;
            XmlElement* option = nullptr;
            if (xml_->CreateOption(direction, name.localName.c_str(), name.namespaceUri.c_str(), option) != kPtOk || !option)
                continue;
            PTKeywordName constraint;
            if (h->ConstraintToName(r.constraint, &constraint) == kPtOk)
                xml_->SetConstrained(option, constraint.localName.c_str(), constraint.namespaceUri.c_str());
            if (!r.displayName.empty()) xml_->AddDisplayName(option, r.displayName.c_str());
        }
        return kPtOk;
    }
    std::int32_t value = 0;
    if (h->GetDirectionValue(&value) != kPtOk) return kPtFail;
    PTKeywordName name;
    PtHr hr = h->ValueToName(value, &name);
    if (hr != kPtOk) return PtFailed(hr) ? hr : kPtFail;
    XmlElement* option = nullptr;
    hr = xml_->CreateOption(direction, name.localName.c_str(), name.namespaceUri.c_str(), option);
    if (hr != kPtOk || !option) return PtFailed(hr) ? hr : kPtFail;
    return kPtOk;
}

PtHr CJobNUpAllDocumentsContiguously::WriteNUpFeature(XmlElement* root, int mode) {
    CQYInkJobNUpAllDocumentsContiguously* h = Handler();
    XmlElement* feature = nullptr;
    auto pagesPerSheet = [&](XmlElement* option, std::int32_t pages) {
        XmlElement* scored = nullptr;
        return xml_->CreateScoredProperty(option, u"PagesPerSheet", kNsKeywords, scored) == kPtOk && scored &&
               xml_->AddIntegerValue(scored, pages) == kPtOk;
    };
    if (mode == 1) {
        if (xml_->CreateFeature(root, name_.c_str(), namespaceUri_.c_str(), feature, 2) != kPtOk || !feature) return kPtFail;
        const PickOneRange& range = h->Range();
        XmlElement* selection = nullptr;
        PTKeywordName type;
        if (xml_->CreateProperty(feature, u"SelectionType", kNsFramework, selection) != kPtOk ||
            h->SelectionTypeToName(range.selectionType, &type) != kPtOk ||
            xml_->AddValue(selection, type.localName.c_str(), type.namespaceUri.c_str(), u"QName") != kPtOk)
            return kPtFail;
        if (!range.displayName.empty() && xml_->AddDisplayName(feature, range.displayName.c_str()) != kPtOk) return kPtFail;
        for (const OptionRecord& r : range.options) {
            XmlElement* option = nullptr;
            if (xml_->CreateOption(feature, nullptr, nullptr, option) != kPtOk || !option) continue;
            PTKeywordName constraint;
            if (h->ConstraintToName(r.constraint, &constraint) == kPtOk)
                xml_->SetConstrained(option, constraint.localName.c_str(), constraint.namespaceUri.c_str());
            if (!r.displayName.empty()) xml_->AddDisplayName(option, r.displayName.c_str());
            pagesPerSheet(option, r.value);
        }
        if (range.options.size() == 1 && range.options[0].value == 1) return kPtOk;
        return WritePresentationDirection(feature, 1) == kPtOk ? kPtOk : kPtFail;
    }
    // The ticket's feature is created without a parent, and only then is the existing one looked
    // up, so the search does not find the new element in place of the old one.
    if (xml_->CreateFeature(nullptr, name_.c_str(), namespaceUri_.c_str(), feature, 1) != kPtOk || !feature) return kPtFail;
    XmlElement* old = nullptr;
    if (PtFailed(xml_->FindFeature(name_.c_str(), namespaceUri_.c_str(), old))) return kPtFail;
    // The replacement goes under the old feature's own parent, and under the document element only
    // when there is no old feature to replace.
    if (xml_->ReplaceOrAppendChild(old ? old->Parent() : root, feature, old) != kPtOk) return kPtFail;
    std::int32_t pages = 0;
    if (h->GetValue(&pages) != kPtOk) return kPtFail;
    XmlElement* option = nullptr;
    PtHr hr = xml_->CreateOption(feature, nullptr, nullptr, option);
    if (hr != kPtOk || !option) return PtFailed(hr) ? hr : kPtFail;
    if (!pagesPerSheet(option, pages)) return kPtFail;
    if (pages == 1) return kPtOk;
    return WritePresentationDirection(feature, 2) == kPtOk ? kPtOk : kPtFail;
}

PtHr CJobNUpAllDocumentsContiguously::WriteCapabilities(XmlDocumentPtr* capabilities) {
    if (!capabilities) return kPtInvalidArg;
    CQYInkJobNUpAllDocumentsContiguously* h = Handler();
    if (!initialised_ || !h || !*capabilities || h->InitializeRange() != kPtOk) return kPtFail;
    XmlElement* root = (*capabilities)->DocumentElement();
    if (!root) return kPtFail;
    return WriteNUpFeature(root, 1);
}

PtHr CJobNUpAllDocumentsContiguously::WriteToTicket(const XmlDocumentPtr& ticket) {
    if (!ticket) return kPtInvalidArg;
    CQYInkJobNUpAllDocumentsContiguously* h = Handler();
    if (!initialised_ || !h || h->InitializeRange() != kPtOk) return kPtFail;
    XmlElement* root = ticket->DocumentElement();
    if (!root) return kPtFail;
    return WriteNUpFeature(root, 2);
}

// Copies the ticket's choice into the settings. The feature, its option and a readable
// PagesPerSheet are all required, and nothing is stored until they have been read. A search that
// ends without kPtOk hands its status back unchanged.
PtHr CJobNUpAllDocumentsContiguously::ApplyToDevMode() {
    CQYInkJobNUpAllDocumentsContiguously* h = Handler();
    if (!initialised_ || !h) return kPtFail;
    XmlElement* feature = nullptr;
    PtHr hr = xml_->FindPrintSchemaElement(nullptr, u"Feature", name_.c_str(), namespaceUri_.c_str(), feature);
    if (hr != kPtOk) return hr;
    XmlElement* option = nullptr;
    hr = xml_->FindPrintSchemaElement(feature, u"Option", nullptr, nullptr, option);
    if (hr != kPtOk || !option) return hr == kPtOk ? kPtFail : hr;
    XmlElement* scored = nullptr;
    hr = xml_->FindScoredProperty(option, u"PagesPerSheet", scored);
    if (hr != kPtOk || !scored) return hr == kPtOk ? kPtFail : hr;
    std::int32_t pages = 0;
    if (xml_->GetIntegerValue(scored, &pages) != kPtOk) return kPtFail;
    // The direction is optional: when the sub-feature is missing, its name is not recognised or
    // the value lies outside 101 to 104, it stays 101, which SetDirectionValue stores as word 0.
    std::int32_t direction = 101;
    XmlElement* sub = nullptr;
    if (xml_->FindPrintSchemaElement(feature, u"Feature", u"PresentationDirection", kNsKeywords, sub) == kPtOk && sub) {
        Text local, uri;
        std::int32_t v = 0;
        if (xml_->GetChildName(sub, u"Option", local, uri) == kPtOk && h->NameToValue({local, uri}, &v) == kPtOk &&
            v >= 101 && v <= 104)
            direction = v;
    }
    // For example, 4 pages with direction 102 end as layout 3 and direction word 2.
    hr = h->SetValue(pages, 0);
    if (hr != kPtOk) return hr;
    return h->SetDirectionValue(direction);
}

}  // namespace kv::ticket
