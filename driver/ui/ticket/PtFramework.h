// The frameworks of the print-ticket provider's keywords:
// - the keyword-manager interfaces and their base CPTKeywordManagerBase (the Print Schema side
//   of a keyword, through the call's document handler), with the generic Feature routines;
// - the keyword-handler interface IOemKeywordHandler and its base CQYInkKeywordHandler (the
//   settings side, through the call's hub);
// - the hub CQYInkHandler, which owns the call's settings object (CData), resource set and query
//   objects, and the handler context CPTHandlerContext that pairs it with the document handler.
// Plain C++: the platform comes in through the model and engine hosts of the settings engine and
// the resource seam IPtResources.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "driver/ui/engine/CData.h"
#include "driver/ui/ticket/PTKeywordName.h"
#include "driver/ui/ticket/PTXmlHandler.h"
#include "driver/ui/ticket/PtResult.h"
#include "driver/ui/ticket/PtUtilities.h"
#include "driver/ui/ticket/QYInkQuery.h"

namespace kv::ticket {

using driverui::CData;
using driverui::PrinterHandle;

inline constexpr std::uint32_t kDriverDevModeSize = 1016;
inline constexpr std::size_t kDmSizeOffset = 68;    // dmSize of the public DEVMODE, dmDriverExtra after it
inline constexpr std::size_t kDmHeaderBytes = 72;   // the public DEVMODE through dmDriverExtra
inline constexpr std::uint32_t kTicketDevModeFlag = 0x80000;  // private flag word bit set on every copy out

// The print-ticket display texts of features (value -1) and options, and the UI module's strings.
enum class PtTextFeature {
    PageOrientation, PageOutputColor, JobCollate, PageColorManagement, PageICMRenderingIntent, PageBorderless,
    JobDuplex, PageOutputQuality, JobNUp, JobBinding, PageDestinationColorProfile, PageFixRedEye,
};

// The resource set of a call (the Windows form wraps the driver's CQYRes).
class IPtResources {
public:
    virtual ~IPtResources() = default;
    // A string of the Print-Ticket resource module by id, "" when the module or string is missing.
    virtual Text LoadPrintTicketString(int id) = 0;
    // A feature's (value -1) or option's display text, "" when it has none.
    virtual Text LoadOptionText(PtTextFeature feature, int value) = 0;
    // A string of the UI language module ("" when missing).
    virtual Text LoadUiString(int id) = 0;
};

// What a call needs of the platform: the hosts of the settings engine and a way to open the
// resource set of a printer (null when its modules are not both loaded).
struct PtEnvironment {
    modeldata::IModelHost* model = nullptr;
    driverui::IEngineHost* engine = nullptr;
    std::function<std::unique_ptr<IPtResources>(CData& settings, PrinterHandle printer)> openResources;
};

// ---------------------------------------------------------------------------------------------
// Keyword-manager interfaces

class IKeywordRoot {
public:
    virtual ~IKeywordRoot() = default;
};
class IPrintCapabilitiesKeyword : public virtual IKeywordRoot {
public:
    virtual PtHr WriteCapabilities(XmlDocumentPtr* capabilities) = 0;
};
class IPrintTicketKeyword : public virtual IKeywordRoot {
public:
    virtual PtHr ApplyToDevMode() = 0;
    virtual PtHr WriteToTicket(const XmlDocumentPtr& ticket) = 0;
    virtual PtHr Validate(const XmlDocumentPtr& ticket) = 0;
};
class IFeatureKeyword : public IPrintCapabilitiesKeyword, public IPrintTicketKeyword {};
class IPropertyKeyword : public IPrintCapabilitiesKeyword, public IPrintTicketKeyword {};
class IParameterDefKeyword : public virtual IPrintCapabilitiesKeyword {};
class IParameterInitKeyword : public virtual IPrintTicketKeyword {};

class CPTHandlerContext;
class CQYInkHandler;

// ---------------------------------------------------------------------------------------------
// Keyword-handler interface and base

// One option of a PickOne range.
struct OptionRecord {
    std::int32_t value;
    std::int32_t constraint;  // CQYInkQueryMatching::ConstraintToName value (1 psk:None)
    Text displayName;
};

class IOemKeywordHandler {
public:
    virtual ~IOemKeywordHandler() = default;
    virtual PtHr InitializeRange() = 0;
    virtual PtHr SetValue(std::int32_t value, std::uint32_t flags) = 0;
    virtual PtHr GetValue(std::int32_t* value) = 0;
    virtual PtHr ValueToName(std::int32_t value, PTKeywordName* name) = 0;
    virtual PtHr NameToValue(const PTKeywordName& name, std::int32_t* value) = 0;
};

class IOemHandler {
public:
    virtual ~IOemHandler() = default;
};

class CQYInkKeywordHandler {
public:
    virtual ~CQYInkKeywordHandler() = default;

    PtHr SetHub(IOemHandler* hub);
    PtHr GetQueryPrintTicket();
    PtHr GetQueryMatching();
    PtHr GetSettings();
    PtHr GetResources();
    // The hub's utilities (Settings first); failures are the settings' or E_FAIL.
    PtHr GetBinUtility();
    PtHr GetMediaUtility();
    PtHr GetPaperSizeUtility();
    // Two-sided printing is possible with the current source, paper and duplex unit.
    int IsDuplexAvailable();
    PtHr SelectionTypeToName(std::int32_t value, PTKeywordName* name);
    PtHr ConstraintToName(std::int32_t value, PTKeywordName* name);
    static PtHr GetZeroValue(std::int32_t* value);
    static PtHr NoOperation() { return kPtOk; }

    int IsRangeInitialised() const { return rangeInitialised_; }

protected:
    CQYInkQueryPrintTicket* queryPrintTicket_ = nullptr;
    CQYInkQueryMatching* queryMatching_ = nullptr;
    CData* settings_ = nullptr;
    IPtResources* resources_ = nullptr;
    CQYInkBinUtility* binUtility_ = nullptr;
    CQYInkMediaUtility* mediaUtility_ = nullptr;
    CQYInkPaperSizeUtility* paperSizeUtility_ = nullptr;
    int rangeInitialised_ = 0;
    CQYInkHandler* hub_ = nullptr;
};

// The range of a PickOne feature handler.
struct PickOneRange {
    std::int32_t selectionType = 1;
    Text displayName;
    std::vector<OptionRecord> options;
};

// The settings side of a PickOne feature: the range and the option-name pair; the member
// classes give the settings rules.
class CQYInkPickOneHandler : public CQYInkKeywordHandler, public IOemKeywordHandler {
public:
    const PickOneRange& Range() const { return range_; }

protected:
    // A range being built: selection type 1 (psk:PickOne), the feature text of the Print-Ticket
    // module (empty when it is missing), no options yet; then the options in order, each with
    // constraint 1 (psk:None) and its option text. The resource set must be had first.
    void BeginRange(int featureTextId);
    void AddOption(PtTextFeature feature, std::int32_t value);

    PickOneRange range_;
};

// The option-name pair of a PickOne handler: its values and names through one pair of the option
// vocabulary (E_FAIL when the query-matching object cannot be had). Base is the handler's own
// base (CQYInkPickOneHandler or one derived from it).
template <class Base, PtHr (CQYInkQueryMatching::*ToName)(std::int32_t, PTKeywordName*) const,
          PtHr (CQYInkQueryMatching::*FromName)(const PTKeywordName&, std::int32_t*) const>
class CQYInkNamedOptions : public Base {
public:
    PtHr ValueToName(std::int32_t value, PTKeywordName* name) override {
        if (this->GetQueryMatching() != kPtOk) return kPtFail;
        return (this->queryMatching_->*ToName)(value, name);
    }
    PtHr NameToValue(const PTKeywordName& name, std::int32_t* value) override {
        if (this->GetQueryMatching() != kPtOk) return kPtFail;
        return (this->queryMatching_->*FromName)(name, value);
    }
};

// The handler's base for the pair `Keyword` of CQYInkQueryMatching (KeywordToName /
// KeywordFromName).
#define KV_PT_NAMED_OPTIONS(Base, Keyword) \
    CQYInkNamedOptions<Base, &CQYInkQueryMatching::Keyword##ToName, &CQYInkQueryMatching::Keyword##FromName>

// ---------------------------------------------------------------------------------------------
// The hub and the handler context

class CQYInkHandler : public IOemHandler {
public:
    explicit CQYInkHandler(const PtEnvironment& env) : env_(env) {}
    ~CQYInkHandler() override;

    PtHr Init(PrinterHandle printer, std::uint32_t size, const void* devMode);
    std::uint32_t GetDevModeSize();
    PtHr GetDevMode(std::uint32_t size, void* buffer);
    PtHr ReadPrinterDevMode(std::uint32_t* size, std::vector<std::uint8_t>* devMode);
    PtHr ImportDevMode(const void* devMode, std::size_t available);
    std::uint32_t GetDevModeFlags();
    std::uint32_t GetShimOptions() const { return 0; }

    // Lazy members: created on the first request, then kept.
    CQYInkQueryPrintTicket* QueryPrintTicket();
    CQYInkQueryMatching* QueryMatching();
    PtHr EnsureSettings(CData** out);
    PtHr EnsureResources(IPtResources** out);
    PtHr EnsureBinUtility(CQYInkBinUtility** out);
    PtHr EnsureMediaUtility(CQYInkMediaUtility** out);
    PtHr EnsurePaperSizeUtility(CQYInkPaperSizeUtility** out);
    PrinterHandle Printer() const { return printer_; }

private:
    PtHr CreateSettings();

    PtEnvironment env_;
    std::unique_ptr<CQYInkQueryPrintTicket> queryPrintTicket_;
    std::unique_ptr<CQYInkQueryMatching> queryMatching_;
    std::unique_ptr<CData> settings_;
    std::unique_ptr<IPtResources> resources_;
    std::unique_ptr<CQYInkBinUtility> binUtility_;
    std::unique_ptr<CQYInkMediaUtility> mediaUtility_;
    std::unique_ptr<CQYInkPaperSizeUtility> paperSizeUtility_;
    PrinterHandle printer_ = nullptr;
    std::vector<std::uint8_t> devMode_;
    // A DEVMODE of the caller that the settings object refused: every later request fails too,
    // so a conversion never goes on with the queue's own settings in its place.
    bool importFailed_ = false;
};

class CPTHandlerContext {
public:
    ~CPTHandlerContext();
    PtHr Init(const PtEnvironment& env, const XmlDocumentPtr& ticket, PrinterHandle printer, std::uint32_t size,
              const void* devMode);
    // kind 1: the document handler, 2: the hub.
    PtHr GetHandler(int kind, void** out) const;
    CPTXmlHandler* Xml() const { return xml_.get(); }
    CQYInkHandler* Hub() const { return hub_.get(); }

private:
    std::unique_ptr<CPTXmlHandler> xml_;
    std::unique_ptr<CQYInkHandler> hub_;
};

// ---------------------------------------------------------------------------------------------
// The keyword-manager base

class CPTKeywordManagerBase {
public:
    CPTKeywordManagerBase() = default;
    virtual ~CPTKeywordManagerBase() = default;
    CPTKeywordManagerBase(const CPTKeywordManagerBase&) = delete;
    CPTKeywordManagerBase& operator=(const CPTKeywordManagerBase&) = delete;

    PtHr Init(CPTHandlerContext* context);
    PtHr ApplyFeatureOption();
    PtHr WriteFeatureOption(const XmlDocumentPtr& ticket, XmlElement** optionOut);
    PtHr ValidateFeature(const XmlDocumentPtr& ticket);
    PtHr ValidateByRoundTrip(const XmlDocumentPtr& ticket, IPrintTicketKeyword& self);
    PtHr WriteIntegerParameterInit(XmlNode* parent, const char16_t* name, std::int32_t value);
    PtHr RemoveFeature(const XmlDocumentPtr& ticket);
    static PtHr NoOperation() { return kPtOk; }

    // The feature capabilities procedure of the PickOne features (handler: the keyword's own).
    PtHr WriteFeatureCapabilities(XmlDocumentPtr* capabilities, CQYInkPickOneHandler* handler);
    // What a keyword adds to each option the procedure wrote, after its display name (failures
    // are the keyword's to ignore).
    virtual void WriteOptionExtras(XmlElement* /*option*/, const OptionRecord& /*record*/) {}

    const Text& Name() const { return name_; }
    const Text& NamespaceUri() const { return namespaceUri_; }
    int IsInitialised() const { return initialised_; }
    IOemKeywordHandler* Handler() const { return handler_.get(); }

protected:
    // The construction protocol: Init, then (only when Init succeeded) the handler made by
    // `make`, bound to the hub; the names in every case.
    void Construct(CPTHandlerContext* context, const char16_t* name, const char16_t* uri,
                   const std::function<std::unique_ptr<IOemKeywordHandler>()>& make);

    CPTHandlerContext* context_ = nullptr;
    CPTXmlHandler* xml_ = nullptr;
    CQYInkHandler* hub_ = nullptr;
    std::unique_ptr<IOemKeywordHandler> handler_;
    Text name_;
    Text namespaceUri_;
    int initialised_ = 0;
};

// A Feature keyword whose ticket side is the generic Feature routines and whose capabilities are
// the feature capabilities procedure; Handler is its keyword handler class.
template <class HandlerClass>
class CPTGenericFeatureManager : public IFeatureKeyword, public CPTKeywordManagerBase {
public:
    CPTGenericFeatureManager(CPTHandlerContext* context, const char16_t* name, const char16_t* uri) {
        Construct(context, name, uri, [] { return std::make_unique<HandlerClass>(); });
    }
    PtHr WriteCapabilities(XmlDocumentPtr* capabilities) override {
        return WriteFeatureCapabilities(capabilities, dynamic_cast<HandlerClass*>(handler_.get()));
    }
    PtHr ApplyToDevMode() override { return ApplyFeatureOption(); }
    PtHr WriteToTicket(const XmlDocumentPtr& ticket) override { return WriteFeatureOption(ticket, nullptr); }
    PtHr Validate(const XmlDocumentPtr& ticket) override { return ValidateFeature(ticket); }
};

}  // namespace kv::ticket
