// PageMediaSize: the paper sizes the current source can feed (model papers, then the user papers
// of the user settings file, named "QYUserDefinePaper" + code in the private namespace), each with
// its size in microns, and CustomMediaSize with its width and height parameters limited by the
// current source.
#pragma once

#include "driver/ui/ticket/PtFramework.h"
#include "driver/ui/ticket/PtNamespaces.h"

namespace kv::ticket {

inline constexpr char16_t kUserPaperPrefix[] = u"QYUserDefinePaper";

struct SizeOptionRecord {
    std::int32_t value;
    std::int32_t constraint;
    Text displayName;
    std::int32_t width;   // 0.1 mm
    std::int32_t height;
};

class CQYInkPageMediaSize : public CQYInkPickOneHandler {
public:
    PtHr InitializeRange() override;
    // The size travels through SetSize; SetValue alone has none.
    PtHr SetValue(std::int32_t, std::uint32_t) override { return kPtInvalidArg; }
    PtHr GetValue(std::int32_t* value) override;
    PtHr ValueToName(std::int32_t value, PTKeywordName* name) override;
    PtHr NameToValue(const PTKeywordName& name, std::int32_t* value) override;
    PtHr SetSize(std::int32_t code, const std::int32_t size[2]);
    bool IsPaperSelectable(std::uint16_t index);
    // The code of a name "QYUserDefinePaper" + decimal digits; E_FAIL for any other name (another
    // prefix, no digits, other characters after them, a code beyond 2^31 - 1).
    static PtHr ParseUserPaperName(const PTKeywordName& name, std::int32_t* code);
    const std::vector<SizeOptionRecord>& Sizes() const { return sizes_; }
    CQYInkPaperSizeUtility* PaperSizes() { return GetPaperSizeUtility() == kPtOk ? paperSizeUtility_ : nullptr; }

private:
    std::vector<SizeOptionRecord> sizes_;
};

class CPageMediaSize : public IFeatureKeyword, public CPTKeywordManagerBase {
public:
    explicit CPageMediaSize(CPTHandlerContext* context);
    PtHr WriteCapabilities(XmlDocumentPtr* capabilities) override;
    PtHr ApplyToDevMode() override;
    PtHr WriteToTicket(const XmlDocumentPtr& ticket) override;
    PtHr Validate(const XmlDocumentPtr& ticket) override;

private:
    PtHr WriteSizeProperties(XmlElement* option, const PTKeywordName& name, std::int32_t width, std::int32_t height);
    // mode 1 capabilities (parameter definitions), 2 ticket (parameter inits).
    PtHr WriteCustomSizeParameters(XmlElement* target, int mode);
    PtHr WriteParameterDef(XmlElement* root, const char16_t* name, std::int32_t minimum, std::int32_t maximum,
                           std::int32_t defaultValue);
    CQYInkPageMediaSize* Handler() const { return dynamic_cast<CQYInkPageMediaSize*>(handler_.get()); }
    bool customSize_ = false;
};

}  // namespace kv::ticket
