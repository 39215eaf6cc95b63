/*
 * Loads a driver's print ticket provider straight from its DLL, binds it to a queue and converts
 * between ticket XML and DEVMODE bytes. Open must succeed before the conversions are used; they
 * share its provider and printer handle until Close. Ticket text passes through ParseTicket before
 * the provider sees it, and results come back as XML text. Each provider call is counted just
 * before it is made, so failed calls count and tickets refused earlier do not. This header comes
 * first so that GUIDs declared with DEFINE_GUID in later headers are defined here.
 */
#include <initguid.h>

#include "layers/ptservice/PtService.h"

#include <prntvpt.h>
#include <winspool.h>

#include "driver/ui/ticket/PtNamespaces.h"
#include "driver/ui/ticket/com/PrintTicketProviderApi.h"
#include "layers/ptservice/TicketMerge.h"
#include "platform/handles.h"

namespace kv::layers {

namespace {

using platform::ComPtr;
using GetClassObjectFn = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);

// Gives an empty string for a null document or a failed read. The length comes from the BSTR
// itself, and the string is freed here because get_xml hands over ownership.
std::wstring Xml(IXMLDOMDocument2* doc) {
    BSTR b = nullptr;
    if (!doc || FAILED(doc->get_xml(&b)) || !b) return L"";
    std::wstring s(b, SysStringLen(b));
    SysFreeString(b);
    return s;
}

// Loading is synchronous, so the result of loadXML is final when it returns; schema validation and
// external references are off.
HRESULT NewDocument(ComPtr<IXMLDOMDocument2>& doc) {
    HRESULT hr = CoCreateInstance(CLSID_KvDOMDocument60, nullptr, CLSCTX_INPROC_SERVER, IID_KvIXMLDOMDocument2, doc.put_void());
    // A success code without a document still has to become a failure, or callers would use a null
    // pointer.
    if (FAILED(hr) || !doc) return FAILED(hr) ? hr : E_FAIL;
    doc->put_async(VARIANT_FALSE);
    doc->put_validateOnParse(VARIANT_FALSE);
    doc->put_resolveExternals(VARIANT_FALSE);
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BOOL;
    v.boolVal = VARIANT_TRUE;
    BSTR name = SysAllocString(L"ProhibitDTD");
    doc->setProperty(name, v);  // not honoured by Wine: the document type is checked below
    SysFreeString(name);
    return S_OK;
}

}  // namespace

PtService::~PtService() { Close(); }

// Can be called repeatedly, since each member is cleared once released. The provider goes before
// the printer handle it was bound to, and COM is uninitialised last, after the objects that need
// it.
void PtService::Close() {
    if (provider_) provider_->Release();
    provider_ = nullptr;
    if (printer_) ClosePrinter(printer_);
    printer_ = nullptr;
    // The module stays loaded: providers may be unloaded only when DllCanUnloadNow says so,
    // which a short-lived tool does not wait for.
    module_ = nullptr;
    if (comInitialised_) CoUninitialize();
    comInitialised_ = false;
}

// Returns S_OK only for well-formed XML without a document type whose root is PrintTicket in the
// framework namespace. The output stays null on any other result; on success the caller owns the
// reference.
HRESULT PtService::ParseTicket(const std::wstring& xml, IXMLDOMDocument2** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    ComPtr<IXMLDOMDocument2> doc;
    if (FAILED(NewDocument(doc))) return E_FAIL;
    BSTR b = SysAllocStringLen(xml.data(), static_cast<UINT>(xml.size()));
    if (!b) return E_OUTOFMEMORY;
    VARIANT_BOOL ok = VARIANT_FALSE;
    HRESULT hr = doc->loadXML(b, &ok);
    SysFreeString(b);
    if (FAILED(hr) || ok != VARIANT_TRUE) return E_PRINTTICKET_FORMAT;
    ComPtr<IXMLDOMDocumentType> doctype;
    // get_doctype answers S_OK with an object only when the text has a document type, so an
    // ordinary ticket passes on.
    if (doc->get_doctype(doctype.put()) == S_OK && doctype) return E_PRINTTICKET_FORMAT;
    ComPtr<IXMLDOMElement> root;
    if (doc->get_documentElement(root.put()) != S_OK || !root) return E_PRINTTICKET_FORMAT;
    BSTR base = nullptr, uri = nullptr;
    root->get_baseName(&base);
    root->get_namespaceURI(&uri);
    // Comparing base name and namespace accepts any prefix: psf:PrintTicket and x:PrintTicket are
    // equal if both prefixes map to the framework namespace.
    bool ticket = base && uri && std::wstring(base) == L"PrintTicket" &&
                  std::wstring(uri) == reinterpret_cast<const wchar_t*>(ticket::kNsFramework);
    SysFreeString(base);
    SysFreeString(uri);
    if (!ticket) return E_PRINTTICKET_FORMAT;
    *out = doc.release();
    return S_OK;
}

// Closes any earlier session first. Whatever was acquired before a failing step stays in the
// members until the next Close, which the destructor also calls.
HRESULT PtService::Open(const std::wstring& modulePath, const std::wstring& queue) {
    Close();
    HRESULT co = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // S_FALSE, for a thread already initialised, counts as success and needs its own
    // CoUninitialize. A thread in another apartment mode gives a failure, so no CoUninitialize is
    // owed.
    comInitialised_ = SUCCEEDED(co);
    module_ = LoadLibraryW(modulePath.c_str());
    if (!module_) return HRESULT_FROM_WIN32(GetLastError());
    auto get = reinterpret_cast<GetClassObjectFn>(GetProcAddress(module_, "DllGetClassObject"));
    if (!get) return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    ComPtr<IClassFactory> factory;
    HRESULT hr = get(CLSID_KvPrintTicketProvider, IID_IClassFactory, factory.put_void());
    if (FAILED(hr)) return hr;
    hr = factory->CreateInstance(nullptr, IID_IPrintTicketProvider, reinterpret_cast<void**>(&provider_));
    if (FAILED(hr)) return hr;
    if (!OpenPrinterW(const_cast<LPWSTR>(queue.c_str()), &printer_, nullptr)) return HRESULT_FROM_WIN32(GetLastError());
    SHIMOPTS shim;
    DWORD flags = 0;
    INT count = 0;
    BSTR* namespaces = nullptr;
    ++providerCalls_;
    hr = provider_->BindPrinter(printer_, 1, &shim, &flags, &count, &namespaces);
    // The provider allocates both the strings and their array, and the caller frees them, strings
    // first. The array may be null.
    for (INT i = 0; namespaces && i < count; ++i) SysFreeString(namespaces[i]);
    CoTaskMemFree(namespaces);
    return hr;
}

// A null ticketXml means no ticket, and the provider is then given a null document. The output
// text changes only when the provider succeeds.
HRESULT PtService::Capabilities(const std::wstring* ticketXml, std::wstring& capabilitiesXml) {
    if (!provider_) return E_UNEXPECTED;
    ComPtr<IXMLDOMDocument2> ticket;
    if (ticketXml) {
        HRESULT hr = ParseTicket(*ticketXml, ticket.put());
        if (hr != S_OK) return hr;
    }
    ComPtr<IXMLDOMDocument2> caps;
    ++providerCalls_;
    HRESULT hr = provider_->GetPrintCapabilities(ticket.get(), caps.put());
    if (SUCCEEDED(hr)) capabilitiesXml = Xml(caps.get());
    return hr;
}

HRESULT PtService::ToDevMode(const std::wstring& ticketXml, const std::vector<std::uint8_t>& devModeIn,
                             std::vector<std::uint8_t>& devModeOut) {
    if (!provider_) return E_UNEXPECTED;
    ComPtr<IXMLDOMDocument2> ticket;
    HRESULT hr = ParseTicket(ticketXml, ticket.put());
    if (hr != S_OK) return hr;
    // The provider takes a non-const DEVMODE pointer, so it gets a copy and the caller's bytes
    // stay untouched.
    std::vector<std::uint8_t> in = devModeIn;
    ULONG size = 0;
    DEVMODEW* out = nullptr;
    ++providerCalls_;
    hr = provider_->ConvertPrintTicketToDevMode(ticket.get(), static_cast<ULONG>(in.size()),
                                                in.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(in.data()), &size, &out);
    // Once the provider has been called the old output is dropped, even on failure; a ticket
    // refused by the parse leaves it as it was.
    devModeOut.clear();
    if (out) {
        const auto* b = reinterpret_cast<const std::uint8_t*>(out);
        devModeOut.assign(b, b + size);
        CoTaskMemFree(out);
    }
    return hr;
}

std::vector<std::uint8_t> PtService::QueueDevMode() const {
    if (!printer_) return {};
    DWORD needed = 0;
    // The first call only asks for the size; the second fills a buffer of that size.
    GetPrinterW(printer_, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    if (!needed || !GetPrinterW(printer_, 2, buffer.data(), needed, &needed)) return {};
    auto* p2 = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
    if (!p2->pDevMode) return {};
    const auto* b = reinterpret_cast<const std::uint8_t*>(p2->pDevMode);
    // The DEVMODE lies inside the local buffer, so it is copied out before returning. Its full
    // length is the public part plus the driver's private part: 220 and 1000 would give 1220
    // bytes.
    return std::vector<std::uint8_t>(b, b + p2->pDevMode->dmSize + p2->pDevMode->dmDriverExtra);
}

HRESULT PtService::ToTicket(const std::vector<std::uint8_t>& devMode, std::wstring& ticketXml) {
    if (!provider_) return E_UNEXPECTED;
    // The provider fills an existing document in place, so it is given a ticket with just the root
    // element.
    std::wstring empty = L"<?xml version=\"1.0\" encoding=\"UTF-8\"?><psf:PrintTicket xmlns:psf=\"" +
                         std::wstring(reinterpret_cast<const wchar_t*>(ticket::kNsFramework)) + L"\" version=\"1\"/>";
    ComPtr<IXMLDOMDocument2> ticket;
    HRESULT hr = ParseTicket(empty, ticket.put());
    if (hr != S_OK) return hr;
    std::vector<std::uint8_t> in = devMode;
    ++providerCalls_;
    hr = provider_->ConvertDevModeToPrintTicket(static_cast<ULONG>(in.size()),
                                                in.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(in.data()), ticket.get());
    if (SUCCEEDED(hr)) ticketXml = Xml(ticket.get());
    return hr;
}

// The text is both input and output: it is replaced by the validated ticket on success and left
// alone on failure.
HRESULT PtService::Validate(std::wstring& ticketXml) {
    if (!provider_) return E_UNEXPECTED;
    ComPtr<IXMLDOMDocument2> ticket;
    HRESULT hr = ParseTicket(ticketXml, ticket.put());
    if (hr != S_OK) return hr;
    ++providerCalls_;
    hr = provider_->ValidatePrintTicket(ticket.get());
    if (SUCCEEDED(hr)) ticketXml = Xml(ticket.get());
    return hr;
}

HRESULT PtService::MergeAndValidate(const std::wstring& baseXml, const std::wstring& deltaXml, std::wstring& resultXml) {
    if (!provider_) return E_UNEXPECTED;
    // Both go through the service's own parse first (DTDs and other roots refused).
    for (const std::wstring* text : {&baseXml, &deltaXml}) {
        ComPtr<IXMLDOMDocument2> doc;
        HRESULT hr = ParseTicket(*text, doc.put());
        if (hr != S_OK) return hr;
    }
    // Copies unit by unit, which loses nothing because wchar_t is 16 bits on Windows.
    auto u16 = [](const std::wstring& w) { return std::u16string(w.begin(), w.end()); };
    std::u16string merged;
    if (MergeTickets(u16(baseXml), u16(deltaXml), merged) != TicketMergeResult::Merged) return E_PRINTTICKET_FORMAT;
    std::wstring text(merged.begin(), merged.end());
    // The merged text is validated in a local string, so resultXml changes only if the provider
    // accepts it. Success codes other than S_OK are passed on to the caller.
    HRESULT hr = Validate(text);
    if (SUCCEEDED(hr)) resultXml = text;
    return hr;
}

}  // namespace kv::layers
