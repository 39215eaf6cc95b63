/*
 * Applies a ticket's choice of two-sided printing, binding edge and gutter to the settings, and
 * reports the current state for capabilities and tickets. The duplex handler picks a duplex method
 * before it changes the duplex value, while the binding handler lets the engine settle the edge
 * and converts the gutter between microns and the unit of the settings. The binding manager links
 * its options to one shared gutter parameter. Both handlers work on the same settings, and binding
 * takes effect only while duplex is on, so the duplex choice has to be applied first.
 */
#include "driver/ui/ticket/KwDuplexBinding.h"

namespace kv::ticket {


namespace {
constexpr char16_t kGutterParameter[] = u"JobBindAllDocumentsGutter";
}

// JobDuplexAllDocumentsContiguously ------------------------------------------------------------

PtHr CQYInkJobDuplexAllDocumentsContiguously::InitializeRange() {
    PtHr hr = GetResources();
    if (hr != kPtOk) return hr;
    const int available = IsDuplexAvailable();
    BeginRange(18003);
    auto add = [&](std::int32_t v) { AddOption(PtTextFeature::JobDuplex, v); };
    // One-sided printing, value 1, is offered on every model. The two-sided values follow only
    // when duplex is available, 3 ahead of 2.
    add(1);
    if (available) {
        add(3);
        add(2);
    }
    rangeInitialised_ = 1;
    return kPtOk;
}

PtHr CQYInkJobDuplexAllDocumentsContiguously::SetValue(std::int32_t value, std::uint32_t) {
    PtHr hr = GetSettings();
    if (hr != kPtOk) return hr;
    // A duplex request that cannot be met is dropped without an error. GetValue() then reports 1,
    // whatever the settings hold.
    if (!IsDuplexAvailable()) return kPtOk;
    CData& d = *settings_;
    const bool unitReady = d.GetDuplexUnitState() == 1 && d.IsDuplexModeAllowed(2);
    // Anything but 2 or 3 means one-sided: method 0 is selected, and the steps for two-sided
    // printing are skipped.
    if (value != 2 && value != 3) {
        d.SelectDuplexMethod(0);
        return kPtOk;
    }
    // The status bit is read before the method is selected and put back afterwards, so the
    // selection cannot change it for good.
    const int keep = d.TestStatusFlags(0x1);
    if ((d.IsDuplexMethodSupported(2) || d.IsDuplexMethodSupported(3)) && unitReady) {
        // Method 2 is taken when duplex was off or already used method 2 or 3; duplex that was on
        // with another method gets 1. A job on method 3 therefore moves to 2.
        const int method = !d.IsDuplexOn() || d.IsDuplexMethod2Or3() ? 2 : 1;
        d.SelectDuplexMethod(method);
        d.SetStatusFlags(0x1, keep);
        // On these models other settings depend on the duplex method and are worked out again. The
        // gutter is then stored once more with its own value, so that it passes through its setter
        // after the refresh.
        if (d.HasModelFlag(kModelDuplexFollowUps)) {
            d.UpdateDuplexDependencies(-1, -1, -1);
            d.RefreshDerivedSettings();
            d.SetBindingGutter(d.GetBindingGutter());
        }
    } else {
        d.SelectDuplexMethod(1);
        d.SetStatusFlags(0x1, keep);
    }
    // The settings object's duplex change (ChangeDuplex), not the bare dmDuplex store: it keeps
    // the engine's duplex rules, so a short-edge flip of a portrait page binds at the top at once,
    // as the engine does when it reads the DEVMODE again.
    d.ChangeDuplex(value);
    return kPtOk;
}

PtHr CQYInkJobDuplexAllDocumentsContiguously::GetValue(std::int32_t* value) {
    if (!value) return kPtInvalidArg;
    PtHr hr = GetSettings();
    if (hr != kPtOk) return hr;
    *value = IsDuplexAvailable() ? settings_->GetDuplex() : 1;
    return kPtOk;
}

// JobBindAllDocuments --------------------------------------------------------------------------

PtHr CQYInkJobBindingAllDocumentsContiguously::GetGutterMicrons(std::int32_t* out) {
    if (!out) return kPtInvalidArg;
    PtHr hr = GetSettings();
    if (hr != kPtOk) return hr;
    // The stored number is in tenths of a millimetre or in hundredths of an inch. A metric 25
    // gives 2500 microns, and 10 in inch units gives 2540.
    const std::int32_t g = settings_->GetBindingGutter();
    *out = settings_->IsGutterMetric() ? g * 100 : g * 254;
    return kPtOk;
}

PtHr CQYInkJobBindingAllDocumentsContiguously::InitializeRange() {
    PtHr hr = GetSettings();
    if (hr != kPtOk) return hr;
    hr = GetResources();
    if (hr != kPtOk) return hr;
    if (GetQueryPrintTicket() != kPtOk) return kPtFail;
    const int available = IsDuplexAvailable();
    BeginRange(18067);
    auto add = [&](std::int32_t v) { AddOption(PtTextFeature::JobBinding, v); };
    add(0);
    // Value 0, the left edge, is always offered; right (1) and top (2) need an available duplex
    // unit.
    if (available) {
        add(1);
        add(2);
    }
    std::uint16_t range[2] = {};
    settings_->GetBindingGutterRange(range, 1);
    // Both limits are scaled by 100 to microns, whichever unit the gutter itself is kept in. A
    // range of 0 to 300 becomes 0 to 30000.
    gutterMinimum = range[0] * 100;
    gutterMaximum = range[1] * 100;
    // This is a snapshot taken when the range is built. It becomes the default value in the
    // capabilities and does not follow later changes of the gutter.
    GetGutterMicrons(&gutterCurrent);
    rangeInitialised_ = 1;
    return kPtOk;
}

PtHr CQYInkJobBindingAllDocumentsContiguously::SetBinding(std::int32_t value, const std::int32_t* gutterMicrons) {
    PtHr hr = GetSettings();
    if (hr != kPtOk) return hr;
    CData& d = *settings_;
    // With duplex off neither the edge nor the gutter is stored, and the caller still gets kPtOk.
    if (!d.IsDuplexOn()) return kPtOk;
    const int position = value == 1 ? 1 : value == 2 ? 2 : 0;
    // The engine's check takes (duplex, edge, orientation, layout kind).
    const int p = d.CheckBindingCombination(d.GetDuplex(), position, d.GetOrientation(), d.GetLayout());
    // The engine's answer decides, not the requested edge, since a combination of duplex,
    // orientation and layout may call for another one. Anything but 1 or 2 becomes left.
    if (p == 1) d.SetBindRight();
    else if (p == 2) d.SetBindTop();
    else d.SetBindLeft();
    if (gutterMicrons) {
        // The division drops the remainder, so 2550 microns become 25 and are read back as 2500.
        // In the metric case the number is then held within 0 to 65535, because a plain cast to 16
        // bits would wrap a larger one.
        const std::int32_t g = *gutterMicrons / 100;
        if (d.IsGutterMetric()) d.SetBindingGutter(static_cast<std::uint16_t>(g < 0 ? 0 : g > 0xFFFF ? 0xFFFF : g));
        else d.SetBindingGutterAsInch(g < 0 ? 0 : g);
    }
    return kPtOk;
}

PtHr CQYInkJobBindingAllDocumentsContiguously::GetValue(std::int32_t* value) {
    if (!value) return kPtInvalidArg;
    PtHr hr = GetSettings();
    if (hr != kPtOk) return hr;
    *value = settings_->IsBindRight() ? 1 : settings_->IsBindTop() ? 2 : 0;
    return kPtOk;
}

CJobBindingAllDocumentsContiguously::CJobBindingAllDocumentsContiguously(CPTHandlerContext* context) {
    Construct(context, u"JobBindAllDocuments", kNsKeywords,
              [] { return std::make_unique<CQYInkJobBindingAllDocumentsContiguously>(); });
}

// Used for the options in the capabilities and for the one in the ticket, so both refer to the
// parameter by the same name.
PtHr CJobBindingAllDocumentsContiguously::AddGutterReference(XmlElement* option) {
    XmlElement* scored = nullptr;
    if (xml_->CreateScoredProperty(option, u"BindingGutter", kNsKeywords, scored) != kPtOk || !scored) return kPtFail;
    return xml_->AddParameterRef(scored, kGutterParameter) == kPtOk ? kPtOk : kPtFail;
}

void CJobBindingAllDocumentsContiguously::WriteOptionExtras(XmlElement* option, const OptionRecord&) {
    AddGutterReference(option);
}

// The limits and the default come from the fields that InitializeRange() fills, so the handler's
// range must have been built before this runs.
PtHr CJobBindingAllDocumentsContiguously::WriteGutterParameterDef(XmlElement* root,
                                                                  CQYInkJobBindingAllDocumentsContiguously& h) {
    XmlElement* def = nullptr;
    if (xml_->CreateParameterDef(root, kGutterParameter, kNsKeywords, def) != kPtOk || !def) return kPtFail;
    // Succeeds only with a usable element in the output, so the value added right after it in each
    // condition has a parent.
    auto property = [&](const char16_t* name, XmlElement*& out) {
        return xml_->CreateProperty(def, name, kNsFramework, out) == kPtOk && out;
    };
    XmlElement* p = nullptr;
    if (!property(u"DataType", p) || xml_->AddValue(p, u"integer", kNsSchema, u"QName") != kPtOk) return kPtFail;
    if (!property(u"UnitType", p) || xml_->AddValue(p, u"microns", nullptr, u"string") != kPtOk) return kPtFail;
    if (!property(u"Multiple", p) || xml_->AddIntegerValue(p, 1) != kPtOk) return kPtFail;
    if (!property(u"MaxValue", p) || xml_->AddIntegerValue(p, h.gutterMaximum) != kPtOk) return kPtFail;
    if (!property(u"MinValue", p) || xml_->AddIntegerValue(p, h.gutterMinimum) != kPtOk) return kPtFail;
    if (!property(u"DefaultValue", p) || xml_->AddIntegerValue(p, h.gutterCurrent) != kPtOk) return kPtFail;
    // The gutter has to be given only when the chosen option refers to it.
    if (!property(u"Mandatory", p) || xml_->AddValue(p, u"Conditional", kNsKeywords, u"QName") != kPtOk) return kPtFail;
    return kPtOk;
}

PtHr CJobBindingAllDocumentsContiguously::WriteCapabilities(XmlDocumentPtr* capabilities) {
    if (!capabilities) return kPtInvalidArg;
    auto* h = dynamic_cast<CQYInkJobBindingAllDocumentsContiguously*>(handler_.get());
    if (!initialised_ || !h || !*capabilities) return kPtFail;
    // The feature goes first and the parameter definition after it; when the feature fails, no
    // definition is written.
    if (WriteFeatureCapabilities(capabilities, h) != kPtOk) return kPtFail;
    XmlElement* root = (*capabilities)->DocumentElement();
    if (!root) return kPtFail;
    return WriteGutterParameterDef(root, *h);
}

PtHr CJobBindingAllDocumentsContiguously::ApplyToDevMode() {
    auto* h = dynamic_cast<CQYInkJobBindingAllDocumentsContiguously*>(handler_.get());
    if (!initialised_ || !h) return kPtFail;
    XmlElement* feature = nullptr;
    PtHr hr = xml_->FindPrintSchemaElement(nullptr, u"Feature", name_.c_str(), namespaceUri_.c_str(), feature);
    if (hr != kPtOk) return hr;
    Text local, uri;
    hr = xml_->GetChildName(feature, u"Option", local, uri);
    if (hr != kPtOk) return hr;
    std::int32_t value = 0;
    hr = h->NameToValue({local, uri}, &value);
    if (hr != kPtOk) return hr;
    XmlElement* option = nullptr;
    hr = xml_->FindOption(feature, local.c_str(), uri.c_str(), option);
    if (hr != kPtOk) return hr;
    if (!option) return kPtFail;
    XmlElement* scored = nullptr;
    hr = xml_->FindScoredProperty(option, u"BindingGutter", scored);
    if (PtFailed(hr)) return hr;
    // An option without a gutter reference is answered with kPtFalse, which is not a failure, and
    // the edge is left unchanged as well.
    if (hr != kPtOk || !scored) return kPtFalse;
    Text refLocal, refUri;
    if (xml_->GetChildName(scored, u"ParameterRef", refLocal, refUri) != kPtOk) return kPtFail;
    XmlElement* init = nullptr;
    // The reference names the parameter to read. A reference that leads to no parameter is an
    // error, unlike a missing reference.
    if (xml_->FindParameterInit(refLocal.c_str(), refUri.c_str(), init) != kPtOk || !init) return kPtFail;
    std::int32_t gutter = 0;
    if (xml_->GetIntegerValue(init, &gutter) != kPtOk) return kPtFail;
    // Edge and gutter are handed over together, the gutter still in microns; SetBinding() does the
    // conversion.
    return h->SetBinding(value, &gutter);
}

PtHr CJobBindingAllDocumentsContiguously::WriteToTicket(const XmlDocumentPtr& ticket) {
    if (!ticket) return kPtInvalidArg;
    auto* h = dynamic_cast<CQYInkJobBindingAllDocumentsContiguously*>(handler_.get());
    if (!initialised_ || !h) return kPtFail;
    XmlElement* root = ticket->DocumentElement();
    if (!root) return kPtFail;
    XmlElement* option = nullptr;
    if (WriteFeatureOption(ticket, &option) != kPtOk || !option) return kPtFail;
    // The reference and the parameter written below belong together: ApplyToDevMode() fails on a
    // reference whose parameter is missing.
    if (AddGutterReference(option) != kPtOk) return kPtFail;
    std::int32_t gutter = 0;
    // Takes the gutter from the settings at this moment and not from gutterCurrent, which may be
    // older.
    if (h->GetGutterMicrons(&gutter) != kPtOk) return kPtFail;
    return WriteIntegerParameterInit(root, kGutterParameter, gutter) == kPtOk ? kPtOk : kPtFail;
}

}  // namespace kv::ticket
