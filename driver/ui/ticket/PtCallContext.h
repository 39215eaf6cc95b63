// The factory of a provider call's working objects (CPTHandler) and the per-call worker
// (CPTCallContext), which owns the handler context, the query object and the keyword managers
// of one provider operation and runs the keyword passes in the keyword order.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "driver/ui/ticket/PtFramework.h"

namespace kv::ticket {

using PTKeywordManagerMap = std::map<PTKeywordName, std::unique_ptr<IKeywordRoot>>;

class CPTHandler {
public:
    explicit CPTHandler(const PtEnvironment& env) : env_(env) {}
    virtual ~CPTHandler() = default;
    std::unique_ptr<CPTHandlerContext> CreateHandlerContext(const XmlDocumentPtr& ticket, PrinterHandle printer,
                                                            std::uint32_t size, const void* devMode);
    PtHr CreateKeywordManager(CPTHandlerContext* context, const PTKeywordName& keyword,
                              std::unique_ptr<IKeywordRoot>* managerOut);
    PtHr CreatePrintCapabilities(CPTHandlerContext* context, XmlDocumentPtr* documentOut);

private:
    PtEnvironment env_;
};

// The provider's output DEVMODE: a block the worker allocates for the caller.
using DevModeAllocator = void* (*)(std::size_t);
using DevModeFree = void (*)(void*);

// A DEVMODE from a caller: `size` bytes that must hold its public header through dmDriverExtra
// and all of dmSize + dmDriverExtra; kPtInvalidArg otherwise.
PtHr CheckCallerDevMode(std::uint32_t size, const void* devMode);

// What a ticket asks for, keyword by keyword (direct children of the root): the selected option
// of a Feature, the value text of a ParameterInit, the text of a Property.
std::map<PTKeywordName, Text> TicketRequests(const CPTXmlHandler& xml);

class CPTCallContext {
public:
    CPTCallContext(const PtEnvironment& env, PrinterHandle printer);
    ~CPTCallContext();

    PtHr GetSupportedVersions(std::vector<std::int32_t>* versions);
    PtHr BindPrinter(std::int32_t version, std::uint32_t* shimOptions, std::uint32_t* devModeFlags,
                     std::vector<Text>* namespaces);
    // On success *devModeOut holds `*sizeOut` bytes allocated with `alloc` (the caller frees them
    // with the matching free function).
    PtHr ConvertPrintTicketToDevMode(const XmlDocumentPtr& ticket, std::uint32_t size, const void* devMode,
                                     std::uint32_t* sizeOut, void** devModeOut, DevModeAllocator alloc, DevModeFree release);
    PtHr GetPrintCapabilities(const XmlDocumentPtr& ticket, XmlDocumentPtr* capabilities, DevModeAllocator alloc,
                              DevModeFree release);
    PtHr ResetHandlerContext(const XmlDocumentPtr& ticket, std::uint32_t size, const void* devMode);
    PtHr GetBindOptions(std::uint32_t* shimOptions, std::uint32_t* devModeFlags);
    PtHr ReadPrinterDevMode(std::uint32_t* size, std::vector<std::uint8_t>* devMode);
    PtHr CreateSupportedKeywordManagers();
    PtHr CreateTicketKeywordManagers();
    PtHr CreateKeywordManagers(const std::vector<PTKeywordName>& names);
    PtHr WritePrintCapabilities(XmlDocumentPtr* capabilities);
    PtHr ApplyTicketToDevMode(std::uint32_t* sizeOut, void** devModeOut, DevModeAllocator alloc, DevModeFree release);
    PtHr WriteDevModeToTicket(const XmlDocumentPtr& ticket);
    PtHr ValidateTicket(const XmlDocumentPtr& ticket);

    // The provider operations that run several worker steps: size checks of the caller's
    // DEVMODE, then reset, managers and the pass; the first negative result is returned.
    PtHr ConvertDevModeToPrintTicket(std::uint32_t size, const void* devMode, const XmlDocumentPtr& ticket);
    // kPtNoConflict when every setting the ticket asked for stands, kPtConflictResolved when the
    // validation changed or dropped one (features it adds and the rewritten snapshot do not count).
    PtHr ValidatePrintTicket(const XmlDocumentPtr& ticket);

    CQYInkQueryPrintTicket* Query() const { return query_.get(); }
    CPTHandlerContext* Context() const { return context_.get(); }
    const PTKeywordManagerMap* Managers() const { return managers_.get(); }

private:
    template <class Interface, class Op>
    PtHr RunPass(Op op);
    void ClearManagers();

    PtEnvironment env_;
    PrinterHandle printer_;
    std::unique_ptr<CPTHandlerContext> context_;
    std::unique_ptr<CPTHandler> factory_;
    std::unique_ptr<CQYInkQueryPrintTicket> query_;
    std::unique_ptr<PTKeywordManagerMap> managers_;
};

}  // namespace kv::ticket
