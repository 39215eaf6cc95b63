/*
 * Works out the page and its printable area from the current paper, orientation, source and
 * margins, and writes them into the capabilities as one nested property. InitializeRange
 * calculates in 0.1 mm and stores microns in the handler's values array; WriteCapabilities runs it
 * on each call before reading the array by position. The order of the six entries is therefore a
 * contract between the two methods.
 */
#include "driver/ui/ticket/KwImageable.h"

namespace kv::ticket {

PtHr CQYInkPageImageableSize::InitializeRange() {
    PtHr hr = GetPaperSizeUtility();
    if (hr != kPtOk) return hr;
    // Leaves with kPtOk but without setting rangeInitialised_, so the result code alone does not
    // show that values was filled.
    if (GetBinUtility() != kPtOk) return kPtOk;
    values.fill(0);
    hr = paperSizeUtility_->CheckSettings();
    if (hr != kPtOk) return hr;
    CData& d = *paperSizeUtility_->Settings();
    const std::int32_t code = d.GetPaperSize();
    std::int32_t size[2] = {}, margins[4] = {};
    hr = paperSizeUtility_->GetPaperSize(code, size);
    if (hr == kPtOk) hr = paperSizeUtility_->GetPaperMargins(code, margins);
    if (hr != kPtOk) return PtFailed(hr) ? hr : kPtFail;
    const bool landscape = d.GetOrientation() == 2;
    std::int64_t W = size[0], H = size[1];
    if (d.IsSourceFlag400000Mode1()) {
        std::uint16_t index = 0;
        if (paperSizeUtility_->FindPaperIndex(code, &index) != kPtOk) index = 0;
        // The paper's expansion block (1/360 inch) by the index word of its model paper record.
        std::int32_t set = 0, e[4] = {};
        if (d.GetPaperExtTrimIndex(index, &set) && set >= 0 && d.GetMarginSet(static_cast<std::uint16_t>(set), e, sizeof e)) {
            // Turns 1/360 inch into 0.1 mm (254 to the inch); adding 180, half the divisor, rounds
            // to the nearest unit. A sum of 21 gives (5334 + 180) / 360 = 15, where plain division
            // would give 14. The sum is taken in 64 bits so that it cannot overflow.
            W = size[0] + ((static_cast<std::int64_t>(e[0]) + e[2]) * 254 + 180) / 360;
            H = size[1] + ((static_cast<std::int64_t>(e[1]) + e[3]) * 254 + 180) / 360;
        }
    }
    const std::int64_t extentW = W - margins[0] - margins[2], extentH = H - margins[1] - margins[3];
    // Landscape swaps each pair: a 2100 by 2970 sheet with margins[0] 50 and margins[1] 30 gives a
    // page of 2970 by 2100 with its origin at 30, 50. The factor 100 below makes that 297000 by
    // 210000 microns.
    const std::int64_t v[6] = {landscape ? H : W, landscape ? W : H, landscape ? margins[1] : margins[0],
                               landscape ? margins[0] : margins[1], landscape ? extentH : extentW, landscape ? extentW : extentH};
    for (int i = 0; i < 6; ++i) values[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(v[i] * 100);
    rangeInitialised_ = 1;
    return kPtOk;
}

CPageImageableSize::CPageImageableSize(CPTHandlerContext* context) {
    Construct(context, u"PageImageableSize", kNsKeywords, [] { return std::make_unique<CQYInkPageImageableSize>(); });
}

PtHr CPageImageableSize::WriteCapabilities(XmlDocumentPtr* capabilities) {
    if (!capabilities) return kPtInvalidArg;
    auto* h = dynamic_cast<CQYInkPageImageableSize*>(handler_.get());
    if (!initialised_ || !h || !*capabilities || h->InitializeRange() != kPtOk) return kPtFail;
    if (!h->IsRangeInitialised() && h->InitializeRange() != kPtOk) return kPtFail;
    XmlElement* root = (*capabilities)->DocumentElement();
    if (!root) return kPtFail;
    auto integer = [&](XmlElement* parent, const char16_t* name, std::int32_t value) {
        XmlElement* p = nullptr;
        return xml_->CreateProperty(parent, name, kNsKeywords, p) == kPtOk && p && xml_->AddIntegerValue(p, value) == kPtOk;
    };
    XmlElement* property = nullptr;
    if (xml_->CreateProperty(root, name_.c_str(), namespaceUri_.c_str(), property) != kPtOk || !property) return kPtFail;
    if (!integer(property, u"ImageableSizeWidth", h->values[0]) || !integer(property, u"ImageableSizeHeight", h->values[1]))
        return kPtFail;
    XmlElement* area = nullptr;
    if (xml_->CreateProperty(property, u"ImageableArea", kNsKeywords, area) != kPtOk || !area) return kPtFail;
    if (!integer(area, u"OriginWidth", h->values[2]) || !integer(area, u"OriginHeight", h->values[3]) ||
        !integer(area, u"ExtentWidth", h->values[4]) || !integer(area, u"ExtentHeight", h->values[5]))
        return kPtFail;
    return kPtOk;
}

}  // namespace kv::ticket
