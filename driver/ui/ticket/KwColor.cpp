/*
 * Turns the colour choices of a print ticket into settings and reads them back, for the colour
 * mode and for colour management. Each handler first obtains the settings object, builds its
 * option list from the model, the media and the current mode, and translates between option values
 * and the numbers the settings use. The two features meet in the colour mode: colour management
 * offers two of its options only in colour and may itself switch the settings to colour. Which of
 * them wins therefore depends on the order of the keywords in the ticket.
 */
#include "driver/ui/ticket/KwColor.h"

#include "driver/ui/ticket/PtUtilities.h"

namespace kv::ticket {


namespace {

// A record whose colour cannot be read counts as having no colour bits, so callers can combine or
// mask the result without a check.
std::uint32_t MediaModeColor(CData& d, std::uint16_t record) {
    std::uint32_t bits = 0;
    return d.GetMediaModeColor(record, &bits) ? bits : 0;
}

}  // namespace

// PageOutputColor ------------------------------------------------------------------------------

std::uint32_t CQYInkPageOutputColor::CurrentMediaColorBits() {
    // The current record leads to three records, and their bits are joined, so a colour kind
    // counts as soon as one of them has it. Records with 2, 0 and 8 give 10.
    const std::uint16_t r = settings_->GetCurrentMediaModeIndex();
    return MediaModeColor(*settings_, settings_->GetMediaModeIndex1(r)) |
           MediaModeColor(*settings_, settings_->GetMediaModeIndex2(r)) |
           MediaModeColor(*settings_, settings_->GetMediaModeIndex3(r));
}

PtHr CQYInkPageOutputColor::InitializeRange() {
    PtHr hr = GetSettings();
    if (hr != kPtOk) return hr;
    hr = GetResources();
    if (hr != kPtOk) return hr;
    const std::uint32_t bits = CurrentMediaColorBits();
    BeginRange(18019);
    auto add = [&](std::int32_t v) { AddOption(PtTextFeature::PageOutputColor, v); };
    // Options are added in the order 2, 1, 3. Bits 10 on a model with the advanced black-and-white
    // flag give 2 and 3; bits 5 give only 1, provided the model allows monochrome.
    if (bits & 2) add(2);
    if (!settings_->TestModelFlags(kModelNoMonochrome) && (bits & (1 | 4))) add(1);
    if (settings_->TestModelFlags(kModelAdvancedBlackAndWhite) && (bits & 8)) add(3);
    rangeInitialised_ = 1;
    return kPtOk;
}

// The mode is the number the settings use (0 monochrome, 1 colour, 2 advanced black-and-white),
// not the option value of the ticket. SetValue() converts before it calls.
int CQYInkPageOutputColor::IsColorModeAvailable(int mode) {
    if (GetQueryPrintTicket() != kPtOk || GetSettings() != kPtOk || GetBinUtility() != kPtOk) return 0;
    PtHr hr = GetMediaUtility();
    if (hr != kPtOk) return PtFailed(hr) ? hr : 0;
    hr = mediaUtility_->CheckSettings();
    if (hr != kPtOk) return hr;
    CData& d = *mediaUtility_->Settings();
    const std::uint32_t media = d.GetMediaType();
    const std::uint16_t m = d.FindMediaIndex(media);
    if (mode == 0) {
        // Monochrome is judged by media flags alone. Flag 0x10000 rules it out only with a
        // borderless source, flag 0x80 with every source.
        if (binUtility_->IsCurrentSourceBorderless() && d.TestMediaFlags(m, 0x10000)) return 0;
        if (d.TestMediaFlags(m, 0x80)) return 0;
        return 1;
    }
    const std::uint32_t wanted = mode == 1 ? 2 : 8;
    const std::uint16_t n = d.GetMediaModeCount();
    // For the other modes one usable record is enough: it must belong to the current media, lack
    // flag 0x80 and carry the wanted colour bit.
    for (std::uint16_t i = 0; i < n; ++i) {
        if (d.TestMediaModeFlags(i, 0x80)) continue;
        std::uint32_t id = 0;
        if (!d.GetMediaIdAt(i, &id) || id != media) continue;
        if (d.TestMediaModeColor(i, wanted)) return 1;
    }
    return 0;
}

PtHr CQYInkPageOutputColor::SetValue(std::int32_t value, std::uint32_t) {
    PtHr hr = GetSettings();
    if (hr != kPtOk) return hr;
    const int current = settings_->GetColorMode();
    // Advanced black-and-white falls back to colour when the model or the current media mode lacks
    // it, so the request is still honoured in part.
    if (value == 3 && !(settings_->TestModelFlags(kModelAdvancedBlackAndWhite) &&
                        (MediaModeColor(*settings_, settings_->GetCurrentMediaModeIndex()) & 8)))
        value = 2;
    // Option values 1, 2 and 3 become modes 0, 1 and 2 of the settings; GetValue() does the
    // reverse. An unknown value ends up as colour.
    const int target = value == 1 ? 0 : value == 3 ? 2 : 1;
    // An unchanged mode returns before the availability check, so the mode already in force is not
    // refused.
    if (target == current) return kPtOk;
    if (IsColorModeAvailable(target) == 0) return kPtFalse;
    settings_->SetColorMode(target);
    return kPtOk;
}

PtHr CQYInkPageOutputColor::GetValue(std::int32_t* value) {
    if (!value) return kPtInvalidArg;
    PtHr hr = GetSettings();
    if (hr != kPtOk) return hr;
    const int mode = settings_->GetColorMode();
    *value = mode == 0 ? 1 : mode == 2 ? 3 : 2;
    return kPtOk;
}

void CPageOutputColor::WriteOptionExtras(XmlElement* option, const OptionRecord&) {
    const struct {
        const char16_t* name;
        std::int32_t value;
    } extras[] = {{u"DeviceBitsPerPixel", kDeviceBitsPerPixel}, {u"DriverBitsPerPixel", kDriverBitsPerPixel}};
    for (const auto& e : extras) {
        // A negative constant would leave its property out. Zero is written, so the present 0 and
        // 24 both appear.
        if (e.value < 0) continue;
        XmlElement* property = nullptr;
        if (xml_->CreateProperty(option, e.name, kNsFramework, property) == kPtOk && property)
            xml_->AddIntegerValue(property, e.value);
    }
}

// PageColorManagement --------------------------------------------------------------------------

PtHr CQYInkPageColorManagement::InitializeRange() {
    PtHr hr = GetSettings();
    if (hr != kPtOk) return hr;
    hr = GetResources();
    if (hr != kPtOk) return hr;
    BeginRange(18007);
    auto add = [&](std::int32_t v) { AddOption(PtTextFeature::PageColorManagement, v); };
    // Options 1 and 2 need colour mode, and option 3 needs an adjust mode other than 4. In colour
    // with adjust mode 4 the list is 1, 2; in monochrome with another adjust mode it is just 3.
    const bool colour = settings_->GetColorMode() == 1;
    if (colour) add(1);
    if (settings_->GetColorAdjustMode() != 4) add(3);
    if (colour) add(2);
    rangeInitialised_ = 1;
    return kPtOk;
}

PtHr CQYInkPageColorManagement::SetValue(std::int32_t value, std::uint32_t) {
    if (GetQueryPrintTicket() != kPtOk) return kPtOk;
    PtHr hr = GetSettings();
    if (hr != kPtOk) return hr;
    CData& d = *settings_;
    // The ticket's choice counts only when the DEVMODE marks its ICM method field as valid.
    if (!(d.GetDevModeFields() & kDmIcmMethod)) return kPtOk;
    // The positions decide conflicts. With PageOutputColor at 2, PageColorManagement at 5 and
    // monochrome set, a request for 1 or 2 is dropped; with the positions swapped it switches the
    // settings to colour.
    const int colourAt = queryPrintTicket_->GetKeywordIndex(u"PageOutputColor", kNsKeywords);
    const int managementAt = queryPrintTicket_->GetKeywordIndex(u"PageColorManagement", kNsKeywords);
    // PageOutputColor, applied first, has the last word on the colour mode.
    if (colourAt < managementAt && d.GetColorMode() != 1 && (value == 1 || value == 2)) return kPtOk;
    if (value == 1) {
        if (d.TestFeedFlags(0x4000)) return kPtOk;
        d.ResolveMediaQuality(-1, -1, -1, -1, 0, -1, nullptr);
        if (d.GetColorMode() != 1) d.SetColorMode(1);
        d.SetItem(7, 4);
        d.SetIcmMethodDriver();
    } else if (value == 2) {
        d.ResolveMediaQuality(-1, -1, -1, -1, 0, -1, nullptr);
        if (d.GetColorMode() != 1) d.SetColorMode(1);
        d.SetIcmMethodSystem(1);
    }
    return kPtOk;
}

// Adjust mode 4 is reported as option 1 whatever the ICM method says. Otherwise the method number
// itself serves as the option value.
PtHr CQYInkPageColorManagement::GetValue(std::int32_t* value) {
    if (!value) return kPtInvalidArg;
    PtHr hr = GetSettings();
    if (hr != kPtOk) return hr;
    *value = settings_->GetColorAdjustMode() == 4 ? 1 : static_cast<std::int32_t>(settings_->GetIcmMethod());
    return kPtOk;
}

}  // namespace kv::ticket
