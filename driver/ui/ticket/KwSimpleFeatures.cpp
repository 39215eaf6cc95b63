/*
 * Feeds four print ticket features from the DEVMODE settings, each through the same three steps.
 * InitializeRange loads what it needs and lists the values on offer through FillRange, SetValue
 * writes one value to the settings, and GetValue reads it back. Only the collate range depends on
 * current settings, namely paper source and duplex, so it can differ after either changes.
 */
#include "driver/ui/ticket/KwSimpleFeatures.h"

#include <cstring>

namespace kv::ticket {

PtHr CQYInkSimpleFeatureHandler::FillRange(int featureTextId, PtTextFeature feature,
                                           std::initializer_list<std::int32_t> values) {
    // BeginRange takes the feature text before the options are added. The order of values becomes
    // the order of the options, so {4, 3, 2, 1} offers 4 first.
    BeginRange(featureTextId);
    for (std::int32_t v : values) AddOption(feature, v);
    rangeInitialised_ = 1;
    return kPtOk;
}

// PageOrientation ------------------------------------------------------------------------------

PtHr CQYInkPageOrientation::InitializeRange() {
    PtHr hr = GetResources();
    if (hr != kPtOk) return hr;
    return FillRange(18014, PtTextFeature::PageOrientation, {1, 2});
}

PtHr CQYInkPageOrientation::SetValue(std::int32_t value, std::uint32_t) {
    PtHr hr = GetSettings();
    if (hr != kPtOk) return hr;
    // Checked before the setter, so a refused value leaves the stored orientation as it was.
    if (value != 1 && value != 2) return kPtFail;
    settings_->SetOrientation(static_cast<std::int16_t>(value));
    return kPtOk;
}

PtHr CQYInkPageOrientation::GetValue(std::int32_t* value) {
    // An orientation other than 1 reads as 2, so the result is in the range {1, 2} whatever the
    // settings hold.
    if (!value) return kPtInvalidArg;
    PtHr hr = GetSettings();
    if (hr != kPtOk) return hr;
    *value = settings_->GetOrientation() == 1 ? 1 : 2;
    return kPtOk;
}

// DocumentCollate ------------------------------------------------------------------------------

int CQYInkJobCollateAllDocuments::SourceCollateMode() {
    std::uint32_t caps = 0;
    // The sign is tested before the cast, since an index of -1 would turn into source 65535.
    // Callers must have run GetSettings, as settings_ is used here unchecked.
    if (settings_->GetSourceIndex() < 0 || !settings_->GetSourceCaps(static_cast<std::uint16_t>(settings_->GetSourceIndex()), &caps))
        return 0;
    // A capability word of 0x13 gives mode 3; the higher bits do not count.
    return static_cast<int>(caps & 0xF);
}

PtHr CQYInkJobCollateAllDocuments::InitializeRange() {
    PtHr hr = GetSettings();
    if (hr != kPtOk) return hr;
    hr = GetResources();
    if (hr != kPtOk) return hr;
    int mode = SourceCollateMode();
    // The source's modes 3 and 4 are tested before duplex and override it: mode 4 offers just 0
    // even with duplex on.
    if (mode == 3) return FillRange(18000, PtTextFeature::JobCollate, {1});
    if (mode == 4) return FillRange(18000, PtTextFeature::JobCollate, {0});
    if (settings_->IsDuplexOn()) return FillRange(18000, PtTextFeature::JobCollate, {1});
    return FillRange(18000, PtTextFeature::JobCollate, {1, 0});
}

PtHr CQYInkJobCollateAllDocuments::SetValue(std::int32_t value, std::uint32_t) {
    PtHr hr = GetSettings();
    if (hr != kPtOk) return hr;
    if (value == 0 || value == 1) settings_->SetCollateField(static_cast<std::int16_t>(value));
    // Duplex has the last word on the collate field: a request for 0 ends as 1.
    if (settings_->IsDuplexOn()) settings_->SetCollateField(1);
    settings_->SetCollate(0);
    return kPtOk;
}

PtHr CQYInkJobCollateAllDocuments::GetValue(std::int32_t* value) {
    if (!value) return kPtInvalidArg;
    PtHr hr = GetSettings();
    if (hr != kPtOk) return hr;
    *value = settings_->GetCollate();
    return kPtOk;
}

// PageICMRenderingIntent -----------------------------------------------------------------------

PtHr CQYInkPageICMRenderingIntent::InitializeRange() {
    PtHr hr = GetSettings();
    if (hr != kPtOk) return hr;
    hr = GetResources();
    if (hr != kPtOk) return hr;
    return FillRange(18022, PtTextFeature::PageICMRenderingIntent, {4, 3, 2, 1});
}

PtHr CQYInkPageICMRenderingIntent::SetValue(std::int32_t value, std::uint32_t) {
    PtHr hr = GetSettings();
    if (hr != kPtOk) return hr;
    // Without the intent bit in the fields the request is dropped, yet the result is still kPtOk.
    if (settings_->GetFields() & kDmIcmIntent) settings_->SetIcmIntent(static_cast<std::uint32_t>(value));
    return kPtOk;
}

PtHr CQYInkPageICMRenderingIntent::GetValue(std::int32_t* value) {
    if (!value) return kPtInvalidArg;
    PtHr hr = GetSettings();
    if (hr != kPtOk) return hr;
    *value = static_cast<std::int32_t>(settings_->GetIcmIntent());
    return kPtOk;
}

// PageFixRedEye --------------------------------------------------------------------------------

PtHr CQYInkPageFixRedEye::InitializeRange() {
    PtHr hr = GetResources();
    if (hr != kPtOk) return hr;
    return FillRange(18199, PtTextFeature::PageFixRedEye, {0, 1});
}

PtHr CQYInkPageFixRedEye::SetValue(std::int32_t value, std::uint32_t) {
    PtHr hr = GetSettings();
    if (hr != kPtOk) return hr;
    if (value != 0 && value != 1) return kPtFail;
    std::uint16_t word = static_cast<std::uint16_t>(value);
    // Copied bytewise because the word sits at a byte offset in a raw buffer; exactly two bytes
    // change.
    std::memcpy(settings_->Bytes() + kRedEyeWordOffset, &word, 2);
    return kPtOk;
}

PtHr CQYInkPageFixRedEye::GetValue(std::int32_t* value) {
    if (!value) return kPtInvalidArg;
    PtHr hr = GetSettings();
    if (hr != kPtOk) return hr;
    std::uint16_t word = 0;
    std::memcpy(&word, settings_->Bytes() + kRedEyeWordOffset, 2);
    *value = word == 1 ? 1 : 0;
    return kPtOk;
}

}  // namespace kv::ticket
