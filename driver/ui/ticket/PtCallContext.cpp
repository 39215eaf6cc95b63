/*
 * Runs the print-ticket conversions: ticket to DEVMODE, DEVMODE to ticket, ticket validation and
 * print capabilities. Each conversion first rebuilds the handler context from its inputs, then
 * creates the keyword managers, then runs a pass that calls one interface on each manager offering
 * it. That order matters, since managers are constructed with the context and a pass fails without
 * a manager map. The context's hub holds the settings that managers and the final DEVMODE export
 * share, and its XML handler holds the document. Validation is judged from outside the managers,
 * by comparing what the ticket requested before and after the pass.
 */
#include "driver/ui/ticket/PtCallContext.h"

#include <cstring>

#include "driver/ui/ticket/KwBpe.h"
#include "driver/ui/ticket/KwColor.h"
#include "driver/ui/ticket/KwDuplexBinding.h"
#include "driver/ui/ticket/KwImageable.h"
#include "driver/ui/ticket/KwMediaType.h"
#include "driver/ui/ticket/KwMediaSize.h"
#include "driver/ui/ticket/KwNUp.h"
#include "driver/ui/ticket/KwQuality.h"
#include "driver/ui/ticket/KwSource.h"
#include "driver/ui/ticket/KwDestinationProfile.h"
#include "driver/ui/ticket/KwParameters.h"
#include "driver/ui/ticket/KwSimpleFeatures.h"
#include "driver/ui/ticket/PtNamespaces.h"

namespace kv::ticket {

namespace {

using MakeManager = std::unique_ptr<IKeywordRoot> (*)(CPTHandlerContext*);

// One instantiation per manager class gives all table rows the same plain function pointer type.
// The manager receives a raw context pointer, so the context must stay alive while the manager is
// used.
template <class M>
std::unique_ptr<IKeywordRoot> Make(CPTHandlerContext* c) {
    return std::make_unique<M>(c);
}

// A keyword is identified by local name and namespace URI together, so equal local names in two
// namespaces can have different managers.
struct ManagerRow {
    const char16_t* localName;
    const char16_t* namespaceUri;
    MakeManager make;  // null: the keyword is named but not served by this build
};

// Keyword name -> manager class. The pass order is the keyword order of the query object.
const ManagerRow kManagerRows[] = {
    {u"PageOrientation", kNsKeywords, &Make<CPageOrientation>},
    {u"PageInputBin", kNsKeywords, &Make<CPageInputBin>},
    {u"PageMediaSize", kNsKeywords, &Make<CPageMediaSize>},
    {u"PageMediaType", kNsKeywords, &Make<CPageMediaType>},
    {u"DocumentCollate", kNsKeywords, &Make<CJobCollateAllDocuments>},
    {u"JobDuplexAllDocumentsContiguously", kNsKeywords, &Make<CJobDuplexAllDocumentsContiguously>},
    {u"PageColorManagement", kNsKeywords, &Make<CPageColorManagement>},
    {u"PageOutputQuality", kNsKeywords, &Make<CPageOutputQuality>},
    {u"PageOutputColor", kNsKeywords, &Make<CPageOutputColor>},
    {u"PageICMRenderingIntent", kNsKeywords, &Make<CPageICMRenderingIntent>},
    {u"PageBorderless", kNsKeywords, &Make<CPageBorderless>},
    {u"JobCopiesAllDocuments", kNsKeywords, &Make<CJobCopiesAllDocuments>},
    {u"PageImageableSize", kNsKeywords, &Make<CPageImageableSize>},
    {u"PageDevmodeSnapshot", kNsPrivate, &Make<CPageDevmodeSnapshot>},
    {u"JobNUpAllDocumentsContiguously", kNsKeywords, &Make<CJobNUpAllDocumentsContiguously>},
    {u"JobBindAllDocuments", kNsKeywords, &Make<CJobBindingAllDocumentsContiguously>},
    {u"PageDestinationColorProfile", kNsKeywords, &Make<CPageDestinationColorProfile>},
    {u"PageFixRedEye", kNsPrivate, &Make<CPageFixRedEye>},
    {u"JobBPECalibrationDue", kNsBpe, &Make<CJobBPECalibrationDue>},
    {u"JobBPELastCalibration", kNsBpe, &Make<CJobBPELastCalibration>},
    {u"JobAPPrinterUtilityPath", kNsBpe, &Make<CJobAPPrinterUtilityPath>},
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// CPTHandler

std::unique_ptr<CPTHandlerContext> CPTHandler::CreateHandlerContext(const XmlDocumentPtr& ticket, PrinterHandle printer,
                                                                    std::uint32_t size, const void* devMode) {
    // A refused Init and an exception both come back as null, so callers have a single failure to
    // test and nothing is thrown across this call.
    try {
        auto context = std::make_unique<CPTHandlerContext>();
        if (context->Init(env_, ticket, printer, size, devMode) != kPtOk) return nullptr;
        return context;
    } catch (...) {
        return nullptr;
    }
}

PtHr CPTHandler::CreateKeywordManager(CPTHandlerContext* context, const PTKeywordName& keyword,
                                      std::unique_ptr<IKeywordRoot>* managerOut) {
    if (!context || !managerOut) return kPtInvalidArg;
    for (const ManagerRow& row : kManagerRows) {
        // Both parts must match exactly, case included. The first matching row decides, and
        // *managerOut is left untouched on any failure.
        if (keyword.localName != row.localName || keyword.namespaceUri != row.namespaceUri) continue;
        if (!row.make) return kPtFail;
        try {
            std::unique_ptr<IKeywordRoot> m = row.make(context);
            if (!m) return kPtFail;
            *managerOut = std::move(m);
            return kPtOk;
        } catch (...) {
            return kPtFail;
        }
    }
    return kPtFail;
}

// Builds an empty capabilities document and makes it the one the context's XML handler works on.
// After CreateDocument succeeds, a later failure leaves the unfinished document in *documentOut,
// so callers must go by the result.
PtHr CPTHandler::CreatePrintCapabilities(CPTHandlerContext* context, XmlDocumentPtr* documentOut) {
    if (!context || !documentOut) return kPtInvalidArg;
    void* xmlVoid = nullptr;
    if (context->GetHandler(1, &xmlVoid) != kPtOk || !xmlVoid) return kPtFail;
    auto* xml = static_cast<CPTXmlHandler*>(xmlVoid);
    if (CPTXmlHandler::CreateDocument(*documentOut) != kPtOk || !*documentOut) return kPtFail;
    // The prefix table has to be filled before the root is created, because names the handler
    // writes take their prefix from it.
    PtHr hr = xml->RegisterDefaultNamespaces();
    if (PtFailed(hr)) return hr;
    XmlElement* root = nullptr;
    hr = xml->CreatePrintCapabilitiesRoot(documentOut->get(), root);
    if (hr != kPtOk) return hr;
    // Attaching comes after the root exists and before the keyword pass, so managers that go
    // through the handler reach this document.
    hr = xml->AttachDocument(*documentOut);
    if (hr != kPtOk) return hr;
    return xml->SetAttribute(root, u"version", nullptr, u"1");
}

// ---------------------------------------------------------------------------------------------
// CPTCallContext

CPTCallContext::CPTCallContext(const PtEnvironment& env, PrinterHandle printer) : env_(env), printer_(printer) {
    query_ = std::make_unique<CQYInkQueryPrintTicket>();
    factory_ = std::make_unique<CPTHandler>(env_);
}

// Written out to fix the order: managers go before the context whose raw pointer they were given,
// and the factory goes last.
CPTCallContext::~CPTCallContext() {
    query_.reset();
    ClearManagers();
    context_.reset();
    factory_.reset();
}

void CPTCallContext::ClearManagers() {
    if (managers_) managers_->clear();
    managers_.reset();
}

// Visits managers in the query object's keyword order, not in map or ticket order, so a change to
// that list changes the order in which settings are applied. A manager whose keyword is not in the
// list is never called. The result tells only whether the pass could run, not whether the keywords
// succeeded.
template <class Interface, class Op>
PtHr CPTCallContext::RunPass(Op op) {
    if (!query_ || !managers_) return kPtFail;
    std::vector<PTKeywordName> keywords;
    if (query_->GetSupportedKeywords(&keywords) != kPtOk) return kPtFail;
    // Keyword positions count from 1: three keywords are asked for as 1, 2 and 3.
    for (int i = 1; i <= static_cast<int>(keywords.size()); ++i) {
        PTKeywordName name;
        if (query_->GetKeywordName(i, name) != kPtOk) continue;
        auto it = managers_->find(name);
        // A missing entry means the ticket didn't name the keyword; a null one means no manager
        // could be made for it. Both are skipped.
        if (it == managers_->end() || !it->second) continue;
        // The cast selects the managers that take part: one without the requested interface sits
        // this pass out.
        auto* facet = dynamic_cast<Interface*>(it->second.get());
        if (!facet) continue;
        op(*facet);  // one keyword's failure never stops the pass
    }
    return kPtOk;
}

PtHr CPTCallContext::GetSupportedVersions(std::vector<std::int32_t>* versions) {
    if (!versions) return kPtInvalidArg;
    if (!query_) return kPtFail;
    int count = query_->GetVersionCount();
    if (count < 1) return kPtFail;
    versions->assign(static_cast<std::size_t>(count), 0);
    for (int i = 0; i < count; ++i) (*versions)[static_cast<std::size_t>(i)] = query_->GetVersion(i);
    return kPtOk;
}

PtHr CPTCallContext::BindPrinter(std::int32_t version, std::uint32_t* shimOptions, std::uint32_t* devModeFlags,
                                 std::vector<Text>* namespaces) {
    if (!shimOptions || !devModeFlags || !namespaces) return kPtInvalidArg;
    if (!query_) return kPtFail;
    // Only versions above the current one are refused; lower ones are accepted without a further
    // check here.
    if (version > query_->GetCurrentVersion()) return kPtVersionNotSupported;
    // Binding has no ticket or DEVMODE yet, but GetBindOptions needs a context because the flags
    // come from its hub.
    PtHr hr = ResetHandlerContext(nullptr, 0, nullptr);
    if (hr != kPtOk) return hr;
    hr = GetBindOptions(shimOptions, devModeFlags);
    if (hr != kPtOk) return hr;
    int count = query_->GetPrivateNamespaceCount();
    if (count < 0) return kPtFail;
    namespaces->clear();
    for (int i = 0; i < count; ++i) {
        const char16_t* ns = query_->GetPrivateNamespace(i);
        // A null entry becomes an empty string, so the list keeps the length and positions the
        // query object reported.
        namespaces->push_back(ns ? Text(ns) : Text());
    }
    return kPtOk;
}

PtHr CPTCallContext::GetBindOptions(std::uint32_t* shimOptions, std::uint32_t* devModeFlags) {
    if (!shimOptions || !devModeFlags) return kPtInvalidArg;
    if (!factory_ || !context_ || !context_->Hub()) return kPtFail;
    *shimOptions = context_->Hub()->GetShimOptions();
    *devModeFlags = context_->Hub()->GetDevModeFlags();
    return kPtOk;
}

// Starts a call afresh. The old context and managers are gone even when creating the new context
// fails, and the manager map stays null until one of the Create...KeywordManagers methods runs;
// until then RunPass returns kPtFail.
PtHr CPTCallContext::ResetHandlerContext(const XmlDocumentPtr& ticket, std::uint32_t size, const void* devMode) {
    if (!factory_) return kPtFail;
    context_.reset();
    ClearManagers();
    context_ = factory_->CreateHandlerContext(ticket, printer_, size, devMode);
    return context_ ? kPtOk : kPtFail;
}

PtHr CPTCallContext::CreateKeywordManagers(const std::vector<PTKeywordName>& names) {
    if (!factory_ || !context_) return kPtFail;
    // An empty list gives an empty map: a ticket without keywords converts like one whose
    // keywords are all unknown (the input DEVMODE as the settings engine imports it).
    if (managers_) managers_->clear();
    else managers_ = std::make_unique<PTKeywordManagerMap>();
    for (const PTKeywordName& n : names) {
        // A repeated name keeps its first manager, and a name that already failed isn't tried
        // again, because its null entry counts as present.
        if (managers_->count(n)) continue;
        std::unique_ptr<IKeywordRoot> m;
        // Failure for one keyword isn't failure of the call: the name is stored with a null
        // manager, which RunPass passes over.
        if (factory_->CreateKeywordManager(context_.get(), n, &m) != kPtOk) m.reset();
        (*managers_)[n] = std::move(m);
    }
    return kPtOk;
}

PtHr CPTCallContext::CreateSupportedKeywordManagers() {
    if (!query_ || !context_) return kPtFail;
    std::vector<PTKeywordName> names;
    if (query_->GetSupportedKeywords(&names) != kPtOk) return kPtFail;
    return CreateKeywordManagers(names);
}

// Limits the managers to keywords the ticket carries, so settings it doesn't mention keep what the
// input DEVMODE gave. The other conversions use the full supported list instead.
PtHr CPTCallContext::CreateTicketKeywordManagers() {
    if (!factory_ || !context_) return kPtFail;
    CPTXmlHandler* xml = context_->Xml();
    if (!xml || !xml->Root()) return kPtFail;
    std::vector<PTKeywordName> names;
    for (const char16_t* kind : {u"Feature", u"ParameterInit", u"Property"}) {
        PtHr hr = xml->GetKeywordNames(xml->Root(), kind, names);
        if (PtFailed(hr)) return hr;
    }
    return CreateKeywordManagers(names);
}

PtHr CPTCallContext::WritePrintCapabilities(XmlDocumentPtr* capabilities) {
    if (!factory_) return kPtFail;
    return RunPass<IPrintCapabilitiesKeyword>([&](IPrintCapabilitiesKeyword& k) { k.WriteCapabilities(capabilities); });
}

PtHr CPTCallContext::WriteDevModeToTicket(const XmlDocumentPtr& ticket) {
    return RunPass<IPrintTicketKeyword>([&](IPrintTicketKeyword& k) { k.WriteToTicket(ticket); });
}

PtHr CPTCallContext::ValidateTicket(const XmlDocumentPtr& ticket) {
    return RunPass<IPrintTicketKeyword>([&](IPrintTicketKeyword& k) { k.Validate(ticket); });
}

// Lets the keywords change the hub's settings, then exports these as a DEVMODE. With null in
// *devModeOut the buffer comes from alloc, and on success the caller owns it. On an export failure
// *devModeOut is null, though *sizeOut has already been written.
PtHr CPTCallContext::ApplyTicketToDevMode(std::uint32_t* sizeOut, void** devModeOut, DevModeAllocator alloc,
                                          DevModeFree release) {
    if (!sizeOut || !devModeOut || !alloc || !release) return kPtInvalidArg;
    if (!factory_ || !context_) return kPtFail;
    PtHr hr = RunPass<IPrintTicketKeyword>([](IPrintTicketKeyword& k) { k.ApplyToDevMode(); });
    if (hr != kPtOk) return hr;
    CQYInkHandler* hub = context_->Hub();
    // The settings as the engine reads them back: what the keywords left is imported once more,
    // so that the dependent values (gamma, page geometry) are settled and converting the DEVMODE
    // handed out gives the same DEVMODE.
    CData* settings = nullptr;
    if (hub && hub->EnsureSettings(&settings) == kPtOk && settings) {
        // The import reads from a copy, so its source can't change while the settings it was taken
        // from are being rewritten.
        const driverui::DriverDevMode own = *settings->GetDevModeBlock();
        settings->ImportDevMode(&own, sizeof own);
    }
    std::uint32_t size = hub ? hub->GetDevModeSize() : 0;
    *sizeOut = size;
    void* buffer = *devModeOut;
    if (!buffer && size != 0) {
        buffer = alloc(size);
        if (!buffer) return kPtFail;
        // Zeroing first means bytes the export doesn't fill hold no leftover memory contents.
        std::memset(buffer, 0, size);
    }
    if (hub && size != 0 && buffer && hub->GetDevMode(size, buffer) == kPtOk) {
        *devModeOut = buffer;
        return kPtOk;
    }
    if (buffer) release(buffer);
    *devModeOut = nullptr;
    return kPtFail;
}

PtHr CPTCallContext::ConvertPrintTicketToDevMode(const XmlDocumentPtr& ticket, std::uint32_t size, const void* devMode,
                                                 std::uint32_t* sizeOut, void** devModeOut, DevModeAllocator alloc,
                                                 DevModeFree release) {
    if (!ticket || !devMode || !sizeOut || !devModeOut || size == 0) return kPtInvalidArg;
    // The size fields inside the block are checked before the context is built, as Init is handed
    // the caller's raw bytes.
    if (CheckCallerDevMode(size, devMode) != kPtOk) return kPtInvalidArg;
    PtHr hr = ResetHandlerContext(ticket, size, devMode);
    if (PtFailed(hr)) return hr;
    hr = CreateTicketKeywordManagers();
    if (PtFailed(hr)) return hr;
    hr = ApplyTicketToDevMode(sizeOut, devModeOut, alloc, release);
    if (PtFailed(hr)) return hr;
    return kPtOk;
}

// Uses a hub of its own, so it needs no handler context and leaves the current one alone.
// GetPrintCapabilities relies on this, calling it before any context has been set up for the call.
PtHr CPTCallContext::ReadPrinterDevMode(std::uint32_t* size, std::vector<std::uint8_t>* devMode) {
    if (!devMode || !size) return kPtInvalidArg;
    CQYInkHandler probe(env_);
    if (probe.Init(printer_, 0, nullptr) != kPtOk) return kPtFail;
    return probe.ReadPrinterDevMode(size, devMode);
}

// With a ticket, capabilities are written for the settings that ticket leads to: the queue's
// DEVMODE is converted with it, and the result seeds a second context. Without one, the context
// starts from no DEVMODE. alloc and release are used only when there is a ticket.
PtHr CPTCallContext::GetPrintCapabilities(const XmlDocumentPtr& ticket, XmlDocumentPtr* capabilities,
                                          DevModeAllocator alloc, DevModeFree release) {
    if (!capabilities) return kPtInvalidArg;
    if (!factory_) return kPtFail;
    std::vector<std::uint8_t> converted;
    if (ticket) {
        std::uint32_t queueSize = 0;
        std::vector<std::uint8_t> queue;
        if (ReadPrinterDevMode(&queueSize, &queue) != kPtOk) return kPtFail;
        std::uint32_t outSize = 0;
        void* out = nullptr;
        PtHr hr = ConvertPrintTicketToDevMode(ticket, queueSize, queue.data(), &outSize, &out, alloc, release);
        if (PtFailed(hr) || !out || outSize == 0) {
            if (out) release(out);
            return kPtFail;
        }
        const auto* b = static_cast<const std::uint8_t*>(out);
        // Copying into the vector lets the allocated block be released at once, so the later
        // returns have nothing to free.
        converted.assign(b, b + outSize);
        release(out);
    }
    // The second context gets no ticket, since its XML handler is about to be attached to the new
    // capabilities document. This also drops the managers made for the conversion.
    PtHr hr = ResetHandlerContext(nullptr, static_cast<std::uint32_t>(converted.size()),
                                  converted.empty() ? nullptr : converted.data());
    if (hr != kPtOk) return kPtFail;
    hr = factory_->CreatePrintCapabilities(context_.get(), capabilities);
    if (hr != kPtOk) return hr;
    hr = CreateSupportedKeywordManagers();
    if (PtFailed(hr)) return hr;
    hr = WritePrintCapabilities(capabilities);
    return PtFailed(hr) ? hr : kPtOk;
}

}  // namespace kv::ticket

namespace kv::ticket {

// Accepts a caller's block only when it is long enough for the sizes it declares. The header
// length is tested first because both size fields are read from the header; memcpy is used as the
// caller's pointer may be unaligned.
PtHr CheckCallerDevMode(std::uint32_t size, const void* devMode) {
    if (!devMode || size < kDmHeaderBytes) return kPtInvalidArg;
    std::uint16_t dmSize = 0, dmDriverExtra = 0;
    std::memcpy(&dmSize, static_cast<const std::uint8_t*>(devMode) + kDmSizeOffset, 2);
    std::memcpy(&dmDriverExtra, static_cast<const std::uint8_t*>(devMode) + kDmSizeOffset + 2, 2);
    // The public and driver parts must both fit: dmSize 220 with dmDriverExtra 1000 needs a size
    // of at least 1220. Two 16-bit values add up to at most 131070, so the sum can't wrap.
    if (dmSize < kDmHeaderBytes || size < static_cast<std::uint32_t>(dmSize) + dmDriverExtra) return kPtInvalidArg;
    return kPtOk;
}

namespace {
// A value as XML Schema reads it: without the white space around it (tickets written by MSXML
// indent their values).
Text TrimmedValue(const Text& v) {
    const auto first = v.find_first_not_of(u" \t\r\n");
    // Past this test a non-blank character exists, so the search from the end finds one as well.
    // Blanks inside the value are kept.
    if (first == Text::npos) return {};
    return v.substr(first, v.find_last_not_of(u" \t\r\n") - first + 1);
}
}  // namespace

// Reduces a ticket to one comparable string per keyword. Prefixes are replaced by their URIs and
// outer white space is dropped, so two spellings of the same request compare equal. Only direct
// children of the root are visited; nested features get no entry.
std::map<PTKeywordName, Text> TicketRequests(const CPTXmlHandler& xml) {
    std::map<PTKeywordName, Text> out;
    XmlElement* root = xml.Root();
    if (!root) return out;
    for (std::size_t i = 0; i < root->ChildCount(); ++i) {
        XmlNode* c = root->Child(i);
        if (!c->IsElement() || c->NamespaceUri() != kNsFramework) continue;
        Text kind = c->LocalName();
        if (kind != u"Feature" && kind != u"ParameterInit" && kind != u"Property") continue;
        Text name;
        if (xml.GetAttribute(c, u"name", nullptr, name) != kPtOk) continue;
        Text prefix, local, uri;
        CPTXmlHandler::SplitQualifiedName(name, prefix, local);
        // A keyword whose prefix resolves nowhere gets no entry, so ValidatePrintTicket doesn't
        // compare it.
        if (!xml.ResolveValuePrefix(c, prefix, uri)) continue;
        Text request;
        if (kind == u"Feature") {
            // The feature's own option (not one of a sub-feature's): its name, or for an option
            // without one (pages per sheet) its scored properties' values.
            for (std::size_t k = 0; k < c->ChildCount() && request.empty(); ++k) {
                XmlNode* option = c->Child(k);
                if (!option->IsElement() || option->NamespaceUri() != kNsFramework || option->LocalName() != u"Option") continue;
                Text optionName;
                if (xml.GetAttribute(option, u"name", nullptr, optionName) == kPtOk && !optionName.empty()) {
                    Text optPrefix, optLocal, optUri;
                    CPTXmlHandler::SplitQualifiedName(optionName, optPrefix, optLocal);
                    // "psk:ISOA4" becomes the URI bound to psk, then "|ISOA4". If the option's
                    // prefix is unknown, the request stays empty.
                    if (xml.ResolveValuePrefix(option, optPrefix, optUri)) request = optUri + u"|" + optLocal;
                    break;
                }
                // The leading bar marks an unnamed option as found: it ends the outer loop through
                // request.empty() even when no scored property follows.
                request = u"|";
                for (std::size_t p = 0; p < option->ChildCount(); ++p) {
                    XmlNode* scored = option->Child(p);
                    if (!scored->IsElement() || scored->LocalName() != u"ScoredProperty") continue;
                    Text scoredName, scoredPrefix, scoredLocal, scoredUri;
                    xml.GetAttribute(scored, u"name", nullptr, scoredName);
                    CPTXmlHandler::SplitQualifiedName(scoredName, scoredPrefix, scoredLocal);
                    xml.ResolveValuePrefix(scored, scoredPrefix, scoredUri);
                    // A PagesPerSheet property with the value " 2 " adds its URI, then
                    // "|PagesPerSheet=2;". Entries follow document order, so the same properties
                    // in another order give a different string.
                    request += scoredUri + u"|" + scoredLocal + u"=" + TrimmedValue(scored->TextContent()) + u";";
                }
            }
        } else {
            Text v;
            if (xml.GetValue(c, v, nullptr) == kPtOk) request = TrimmedValue(v);
        }
        // emplace doesn't overwrite: when a keyword occurs twice under the root, the first
        // occurrence counts.
        out.emplace(PTKeywordName{local, uri}, request);
    }
    return out;
}

// Writes into the caller's ticket in place, which is why the document must already have a root
// element. A failure during the pass goes unreported, as RunPass drops the results of single
// keywords.
PtHr CPTCallContext::ConvertDevModeToPrintTicket(std::uint32_t size, const void* devMode, const XmlDocumentPtr& ticket) {
    if (size == 0 || !devMode) return kPtInvalidArg;
    if (CheckCallerDevMode(size, devMode) != kPtOk) return kPtInvalidArg;
    if (!ticket || !ticket->DocumentElement()) return kPtInvalidArg;
    PtHr hr = ResetHandlerContext(ticket, size, devMode);
    if (PtFailed(hr)) return hr;
    hr = CreateSupportedKeywordManagers();
    if (PtFailed(hr)) return hr;
    // The settings must exist (a DEVMODE the engine refuses fails the conversion).
    if (!context_ || !context_->Hub() || context_->Hub()->GetDevModeSize() == 0) return kPtFail;
    hr = WriteDevModeToTicket(ticket);
    if (PtFailed(hr)) return hr;
    return kPtOk;
}

// The managers correct the ticket in place, and the result says whether any original request
// changed: kPtNoConflict or kPtConflictResolved.
PtHr CPTCallContext::ValidatePrintTicket(const XmlDocumentPtr& ticket) {
    if (!ticket || !ticket->DocumentElement()) return kPtInvalidArg;
    PtHr hr = ResetHandlerContext(ticket, 0, nullptr);
    if (PtFailed(hr)) return hr;
    // Must be taken before ValidateTicket edits the document, as the ticket itself is the only
    // other record of the requests.
    std::map<PTKeywordName, Text> before = TicketRequests(*context_->Xml());
    hr = CreateSupportedKeywordManagers();
    if (PtFailed(hr)) return hr;
    if (!context_->Hub() || context_->Hub()->GetDevModeSize() == 0) return kPtFail;
    hr = ValidateTicket(ticket);
    if (PtFailed(hr)) return hr;
    // A new handler reads the namespace declarations again, so prefixes in the edited ticket
    // resolve by what it declares now.
    CPTXmlHandler after;
    if (after.AttachDocument(ticket) != kPtOk) return kPtFail;
    std::map<PTKeywordName, Text> now = TicketRequests(after);
    const PTKeywordName snapshot{u"PageDevmodeSnapshot", kNsPrivate};
    // Only earlier requests are checked: a keyword the managers added is no conflict, while a
    // removed one is. A size request going from ISOA4 to ISOA5 gives kPtConflictResolved. The
    // private snapshot is left out, so rewriting it doesn't count as a change to a request.
    for (const auto& [keyword, request] : before) {
        if (keyword == snapshot) continue;
        auto it = now.find(keyword);
        if (it == now.end() || it->second != request) return kPtConflictResolved;
    }
    return kPtNoConflict;
}

}  // namespace kv::ticket
