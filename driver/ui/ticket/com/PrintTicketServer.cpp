// The COM server of the print-ticket provider: DllGetClassObject, DllCanUnloadNow, the class
// factory IOemCF and the provider object IPTProvider, whose ten operations run through a fresh
// per-call worker each. The print system's DOM documents are read as XML text (a document with
// a document type declaration is refused) and written back by loading the provider's text into
// them; the PrintCapabilities document is a new MSXML 6.0 document.
#include <initguid.h>

#include "driver/ui/ticket/com/PrintTicketServer.h"

#include <new>

#include "driver/ui/engine/Win32EngineHost.h"
#include "driver/ui/modeldata/Win32ModelHost.h"
#include "driver/ui/sheets/CQYRes.h"
#include "driver/ui/ticket/PtCallContext.h"
#include "platform/handles.h"

namespace kv::ticket {

namespace {

using platform::ComPtr;

// Changed through the Interlocked functions, because COM may call in from several threads.
// DllCanUnloadNow needs both this count and the next one to be zero.
LONG g_lockCount = 0;    // LockServer locks
LONG g_objectCount = 0;  // live factories and providers (the module must stay while they exist)

// Reinterprets the UTF-16 units in place, which works because wchar_t is 16 bits wide on Windows.
// The pointer belongs to `t` and is valid only while `t` lives unchanged.
const wchar_t* W(const Text& t) { return reinterpret_cast<const wchar_t*>(t.c_str()); }
// Copies up to the first terminating zero; a null pointer gives an empty text.
Text T(const wchar_t* w) { return w ? Text(reinterpret_cast<const char16_t*>(w)) : Text(); }

// LoadOptionText casts one enum to the other by number, so a feature must have the same value in
// both. The build stops if either of the two values compared here drifts apart.
static_assert(static_cast<int>(PtTextFeature::PageFixRedEye) == static_cast<int>(driverui::PrintTicketFeature::PageFixRedEye) &&
                  static_cast<int>(PtTextFeature::JobDuplex) == static_cast<int>(driverui::PrintTicketFeature::JobDuplex),
              "the display-text features name the resource set's features in its order");

// The resource set of the driver's property sheets, as the keyword handlers see it.
class SheetResources : public IPtResources {
public:
    // Takes ownership of the resource set. It must not be null, since the load methods dereference
    // it without a test.
    explicit SheetResources(std::unique_ptr<driverui::CQYRes> res) : res_(std::move(res)) {}
    Text LoadPrintTicketString(int id) override {
        HMODULE m = res_->PrintTicketModule();
        wchar_t buffer[260] = {};
        // LoadStringW returns the number of characters copied, 0 for a missing string. The buffer
        // has room for 259 characters and the terminator, and longer strings are cut there. A
        // missing module and a missing string both come back as an empty text.
        if (!m || LoadStringW(m, static_cast<UINT>(id), buffer, 260) <= 0) return Text();
        return T(buffer);
    }
    Text LoadOptionText(PtTextFeature feature, int value) override {
        wchar_t buffer[260] = {};
        if (res_->LoadPrintTicketText(static_cast<driverui::PrintTicketFeature>(feature), value, buffer) <= 0) return Text();
        return T(buffer);
    }
    Text LoadUiString(int id) override {
        std::wstring s = res_->LoadUiString(id);
        return T(s.c_str());
    }

private:
    std::unique_ptr<driverui::CQYRes> res_;
};

// WithWorker builds one of these for every provider call. The two hosts are held by pointer, while
// the resources are opened only when the callback is invoked. The callback returns null when the
// printer's information cannot be read or the resource set is not usable, so its users must expect
// null.
PtEnvironment SystemEnvironment() {
    PtEnvironment env;
    env.model = &modeldata::SystemModelHost();
    env.engine = &driverui::SystemEngineHost();
    env.openResources = [](CData& settings, PrinterHandle printer) -> std::unique_ptr<IPtResources> {
        driverui::PrinterInfo info;
        if (!driverui::SystemEngineHost().GetPrinterInfo(printer, info)) return nullptr;
        auto res = std::make_unique<driverui::CQYRes>(reinterpret_cast<const wchar_t*>(settings.GetPrinterName()),
                                                      W(info.driverName), static_cast<HANDLE>(printer));
        if (!res->IsUsable()) return nullptr;
        return std::make_unique<SheetResources>(std::move(res));
    };
    return env;
}

// These two are handed to the worker so that a buffer it returns comes from the COM task
// allocator, which is where a COM caller frees an output buffer with CoTaskMemFree.
void* TaskAlloc(std::size_t n) { return CoTaskMemAlloc(n); }
void TaskFree(void* p) { CoTaskMemFree(p); }

// The caller's document as the provider's tree; kPtTicketFormat for text the parser refuses
// (a document type declaration among it) or a root other than a framework PrintTicket.
PtHr ReadTicket(IXMLDOMDocument2* doc, XmlDocumentPtr& out) {
    if (!doc) return kPtInvalidArg;
    ComPtr<IXMLDOMDocumentType> doctype;
    // MSXML answers S_FALSE and a null pointer for a document without a doctype, so both the
    // result and the pointer are tested. This happens before the text is fetched, and Load would
    // refuse a declaration found in the text as well.
    if (doc->get_doctype(doctype.put()) == S_OK && doctype) return kPtTicketFormat;
    BSTR xml = nullptr;
    if (FAILED(doc->get_xml(&xml)) || !xml) return kPtTicketFormat;
    // SysStringLen counts UTF-16 units, not bytes, which is what the Text constructor expects. The
    // text is a copy, so the BSTR can be freed before parsing starts.
    Text text(reinterpret_cast<const char16_t*>(xml), SysStringLen(xml));
    SysFreeString(xml);
    auto tree = std::make_shared<XmlDocument>();
    if (tree->Load(text) != XmlParseError::None) return kPtTicketFormat;
    XmlNode* root = tree->DocumentElement();
    // Compares the local name and the resolved namespace, never the prefix. With `psf` bound to
    // kNsFramework, `psf:PrintTicket` passes, and so does a plain `PrintTicket` under that default
    // namespace. `out` is assigned only after this test, so a refused ticket leaves it untouched.
    if (!root || root->LocalName() != u"PrintTicket" || root->NamespaceUri() != kNsFramework) return kPtTicketFormat;
    out = std::move(tree);
    return kPtOk;
}

// Loads the provider's text into a DOM document (the caller's, or a new one).
HRESULT WriteDocument(IXMLDOMDocument2* doc, const XmlDocument& tree) {
    Text text = tree.Serialize();
    BSTR b = SysAllocStringLen(W(text), static_cast<UINT>(text.size()));
    if (!b) return E_OUTOFMEMORY;
    VARIANT_BOOL ok = VARIANT_FALSE;
    // loadXML reports a parse failure as S_FALSE with `ok` set to false, and SUCCEEDED(S_FALSE) is
    // true. The HRESULT alone would therefore let a rejected text pass as written, so both values
    // are checked below.
    HRESULT hr = doc->loadXML(b, &ok);
    SysFreeString(b);
    return SUCCEEDED(hr) && ok == VARIANT_TRUE ? S_OK : E_FAIL;
}

HRESULT NewDocument(ComPtr<IXMLDOMDocument2>& out) {
    HRESULT hr = CoCreateInstance(CLSID_KvDOMDocument60, nullptr, CLSCTX_INPROC_SERVER, IID_KvIXMLDOMDocument2, out.put_void());
    if (FAILED(hr) || !out) return E_FAIL;
    // These settings go in before WriteDocument loads any text: no background loading, no
    // validation while parsing, and no fetching of external definitions.
    out->put_async(VARIANT_FALSE);
    out->put_validateOnParse(VARIANT_FALSE);
    out->put_resolveExternals(VARIANT_FALSE);
    return S_OK;
}

// The frame of every provider operation: a fresh worker, exceptions become E_FAIL.
template <class Body>
HRESULT WithWorker(HANDLE printer, Body body) {
    // C++ exceptions must not cross a COM method boundary. The environment and the worker are
    // built inside the try block so that their exceptions are caught too; even std::bad_alloc
    // becomes E_FAIL. The worker is destroyed on return, so a body must not hand out pointers into
    // it.
    try {
        CPTCallContext call(SystemEnvironment(), static_cast<PrinterHandle>(printer));
        return body(call);
    } catch (...) {
        return E_FAIL;
    }
}

// Between calls the object keeps only its reference count and the bound printer handle.
// BindPrinter has to succeed before the operations that use `printer_`; GetSupportedVersions takes
// its own handle and can come first.
class IPTProvider final : public IPrintTicketProvider {
public:
    IPTProvider() { InterlockedIncrement(&g_objectCount); }
    ~IPTProvider() { InterlockedDecrement(&g_objectCount); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IPrintTicketProvider)) {
            *out = static_cast<IPrintTicketProvider*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        // The new count is kept in a local because `refs_` no longer exists after `delete this`,
        // yet the count still has to be returned.
        LONG n = InterlockedDecrement(&refs_);
        if (n == 0) delete this;
        return static_cast<ULONG>(n);
    }

    HRESULT STDMETHODCALLTYPE GetSupportedVersions(HANDLE hPrinter, INT* ppVersions[], INT* cVersions) override {
        // Works on the handle passed in, not on `printer_`, and leaves the binding as it is.
        return WithWorker(hPrinter, [&](CPTCallContext& call) -> HRESULT {
            if (!ppVersions || !cVersions) return E_INVALIDARG;
            std::vector<std::int32_t> versions;
            PtHr hr = call.GetSupportedVersions(&versions);
            if (hr != kPtOk) return hr;
            *cVersions = static_cast<INT>(versions.size());
            // The array passes to the caller, who releases it with CoTaskMemFree, so it cannot be
            // the vector's own storage.
            auto* array = static_cast<INT*>(CoTaskMemAlloc(versions.size() * sizeof(INT)));
            if (!array) return E_OUTOFMEMORY;
            for (std::size_t i = 0; i < versions.size(); ++i) array[i] = versions[i];
            *ppVersions = array;
            return S_OK;
        });
    }

    HRESULT STDMETHODCALLTYPE BindPrinter(HANDLE hPrinter, INT version, PSHIMOPTS pOptions, DWORD* pDevModeFlags,
                                          INT* cNamespaces, BSTR** ppNamespaces) override {
        printer_ = hPrinter;
        HRESULT result = WithWorker(hPrinter, [&](CPTCallContext& call) -> HRESULT {
            if (!pOptions || !pDevModeFlags || !cNamespaces || !ppNamespaces) return E_INVALIDARG;
            // The worker fills these locals first, so the caller's outputs stay untouched when
            // binding fails in the worker.
            std::uint32_t shim = 0, flags = 0;
            std::vector<Text> namespaces;
            PtHr hr = call.BindPrinter(version, &shim, &flags, &namespaces);
            if (hr != kPtOk) return hr;
            *pOptions = static_cast<SHIMOPTS>(shim);
            *pDevModeFlags = flags;
            *cNamespaces = static_cast<INT>(namespaces.size());
            *ppNamespaces = nullptr;
            // No namespaces is a success: the caller gets a count of 0 and a null array.
            if (namespaces.empty()) return S_OK;
            auto* array = static_cast<BSTR*>(CoTaskMemAlloc(namespaces.size() * sizeof(BSTR)));
            if (!array) return E_OUTOFMEMORY;
            for (std::size_t i = 0; i < namespaces.size(); ++i) {
                array[i] = SysAllocString(W(namespaces[i]));
                if (!array[i]) {
                    // Undoes a half-filled array: if the string at index 2 cannot be allocated,
                    // strings 0 and 1 are freed, then the array itself. On success the caller owns
                    // each BSTR and the array around them.
                    for (std::size_t k = 0; k < i; ++k) SysFreeString(array[k]);
                    CoTaskMemFree(array);
                    return E_OUTOFMEMORY;
                }
            }
            *ppNamespaces = array;
            return S_OK;
        });
        // Anything but S_OK drops the handle, including one left by an earlier successful bind.
        // Later operations then run with a null printer until BindPrinter succeeds again.
        if (result != S_OK) printer_ = nullptr;
        return result;
    }

    HRESULT STDMETHODCALLTYPE QueryDeviceNamespace(BSTR* pDefaultNamespace) override {
        return WithWorker(printer_, [&](CPTCallContext& call) -> HRESULT {
            if (!pDefaultNamespace) return E_INVALIDARG;
            // Both a missing query object and a missing namespace end in E_FAIL. Otherwise the
            // caller receives its own BSTR, to be released with SysFreeString.
            const char16_t* ns = call.Query() ? call.Query()->GetDeviceNamespace() : nullptr;
            if (!ns) return E_FAIL;
            *pDefaultNamespace = SysAllocString(reinterpret_cast<const wchar_t*>(ns));
            return *pDefaultNamespace ? S_OK : E_OUTOFMEMORY;
        });
    }

    HRESULT STDMETHODCALLTYPE ConvertPrintTicketToDevMode(IXMLDOMDocument2* pPrintTicket, ULONG cbDevmodeIn,
                                                          PDEVMODEW pDevmodeIn, ULONG* pcbDevmodeOut,
                                                          PDEVMODEW* ppDevmodeOut) override {
        return WithWorker(printer_, [&](CPTCallContext& call) -> HRESULT {
            if (!pPrintTicket || !pDevmodeIn || !pcbDevmodeOut || !ppDevmodeOut || cbDevmodeIn == 0) return E_INVALIDARG;
            // The DEVMODE comes from the caller with a separately stated size, so the two are
            // checked together before the worker gets them. Any result other than kPtOk is
            // reported as E_INVALIDARG.
            if (CheckCallerDevMode(cbDevmodeIn, pDevmodeIn) != kPtOk) return E_INVALIDARG;
            XmlDocumentPtr ticket;
            PtHr hr = ReadTicket(pPrintTicket, ticket);
            if (hr != kPtOk) return hr;
            // Both outputs are copied to the caller whatever the conversion returns. Starting at 0
            // and null means a worker that fails without setting them yields an empty result
            // rather than stray values.
            std::uint32_t size = 0;
            void* out = nullptr;
            hr = call.ConvertPrintTicketToDevMode(ticket, cbDevmodeIn, pDevmodeIn, &size, &out, TaskAlloc, TaskFree);
            *pcbDevmodeOut = size;
            *ppDevmodeOut = static_cast<PDEVMODEW>(out);
            return hr;
        });
    }

    HRESULT STDMETHODCALLTYPE ConvertDevModeToPrintTicket(ULONG cbDevmode, PDEVMODEW pDevmode,
                                                          IXMLDOMDocument2* pPrintTicket) override {
        return WithWorker(printer_, [&](CPTCallContext& call) -> HRESULT {
            if (cbDevmode == 0 || !pDevmode || !pPrintTicket) return E_INVALIDARG;
            if (CheckCallerDevMode(cbDevmode, pDevmode) != kPtOk) return E_INVALIDARG;
            XmlDocumentPtr ticket;
            PtHr hr = ReadTicket(pPrintTicket, ticket);
            if (hr != kPtOk) return hr;
            hr = call.ConvertDevModeToPrintTicket(cbDevmode, pDevmode, ticket);
            // Uses PtFailed instead of a comparison with kPtOk, so other success codes go on to
            // the write. The caller then sees only the result of WriteDocument. Up to that write
            // its document is unchanged, because the worker edits a separate tree.
            if (PtFailed(hr)) return hr;
            return WriteDocument(pPrintTicket, *ticket);
        });
    }

    HRESULT STDMETHODCALLTYPE GetPrintCapabilities(IXMLDOMDocument2* pPrintTicket,
                                                   IXMLDOMDocument2** ppCapabilities) override {
        return WithWorker(printer_, [&](CPTCallContext& call) -> HRESULT {
            if (!ppCapabilities) return E_INVALIDARG;
            *ppCapabilities = nullptr;
            XmlDocumentPtr ticket;
            // The ticket is optional here: without one, the worker receives an empty pointer. A
            // ticket that is given must still pass ReadTicket.
            if (pPrintTicket) {
                PtHr hr = ReadTicket(pPrintTicket, ticket);
                if (hr != kPtOk) return hr;
            }
            XmlDocumentPtr caps;
            PtHr hr = call.GetPrintCapabilities(ticket, &caps, TaskAlloc, TaskFree);
            if (PtFailed(hr)) return hr;
            ComPtr<IXMLDOMDocument2> doc;
            // The new document is held by `doc` until it is completely loaded, so a failure
            // releases it and leaves the caller's pointer null. On success, release() hands that
            // one reference to the caller.
            if (NewDocument(doc) != S_OK || WriteDocument(doc.get(), *caps) != S_OK) return E_FAIL;
            *ppCapabilities = doc.release();
            return S_OK;
        });
    }

    HRESULT STDMETHODCALLTYPE ValidatePrintTicket(IXMLDOMDocument2* pBaseTicket) override {
        return WithWorker(printer_, [&](CPTCallContext& call) -> HRESULT {
            if (!pBaseTicket) return E_INVALIDARG;
            XmlDocumentPtr ticket;
            PtHr hr = ReadTicket(pBaseTicket, ticket);
            if (hr != kPtOk) return hr;
            // Kept apart from `hr` because a success code other than S_OK must survive the write
            // below. The ticket is written back after every non-failing validation; if that write
            // fails, its error replaces the validation result.
            PtHr result = call.ValidatePrintTicket(ticket);
            if (PtFailed(result)) return result;
            hr = WriteDocument(pBaseTicket, *ticket);
            return hr == S_OK ? result : hr;
        });
    }

private:
    // Starts at 1 for the creator, which must call Release once it has passed the object on.
    LONG refs_ = 1;
    HANDLE printer_ = nullptr;
};

class IOemCF final : public IClassFactory {
public:
    IOemCF() { InterlockedIncrement(&g_objectCount); }
    ~IOemCF() { InterlockedDecrement(&g_objectCount); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
            *out = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        LONG n = InterlockedDecrement(&refs_);
        if (n == 0) delete this;
        return static_cast<ULONG>(n);
    }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        // Aggregation is not supported: the provider has no way to forward its IUnknown calls to
        // an outer object.
        if (outer) return CLASS_E_NOAGGREGATION;
        auto* p = new (std::nothrow) IPTProvider();
        if (!p) return E_OUTOFMEMORY;
        // The provider is born with one reference. A successful query makes it 2 and the Release
        // below brings it to 1, the caller's. A failed query leaves it at 1, so the same Release
        // deletes the object and no separate cleanup is needed.
        HRESULT hr = p->QueryInterface(iid, out);
        p->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        // Locks are counted, not switched: two locks need two unlocks before the count allows
        // unloading.
        if (lock) InterlockedIncrement(&g_lockCount);
        else InterlockedDecrement(&g_lockCount);
        return S_OK;
    }

private:
    LONG refs_ = 1;
};

}  // namespace

}  // namespace kv::ticket

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
    // Cleared first so that an unknown class or a failed allocation leaves the caller with null. A
    // null `ppv` is tolerated here and rejected with E_POINTER by the factory's QueryInterface.
    if (ppv) *ppv = nullptr;
    if (!IsEqualCLSID(rclsid, CLSID_KvPrintTicketProvider)) return CLASS_E_CLASSNOTAVAILABLE;
    auto* factory = new (std::nothrow) kv::ticket::IOemCF();
    if (!factory) return E_OUTOFMEMORY;
    // Same reference pattern as in CreateInstance: the Release below either leaves the caller's
    // single reference or deletes a factory that lacks the requested interface.
    HRESULT hr = factory->QueryInterface(riid, ppv);
    factory->Release();
    return hr;
}

// The module stays while a LockServer lock is held or a factory or provider object lives.
extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() {
    // Exchanging 0 for 0 never changes the counter, so this is simply an atomic read. With no
    // locks and one live provider the answer is S_FALSE, and the module stays loaded.
    LONG locks = InterlockedCompareExchange(&kv::ticket::g_lockCount, 0, 0);
    LONG objects = InterlockedCompareExchange(&kv::ticket::g_objectCount, 0, 0);
    return locks == 0 && objects == 0 ? S_OK : S_FALSE;
}

// Every job is accepted; no reason text is set.
extern "C" BOOL WINAPI DevQueryPrintEx(PKV_DEVQUERYPRINT_INFO) { return TRUE; }
