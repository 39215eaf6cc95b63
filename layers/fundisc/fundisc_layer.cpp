// Function Discovery as a stand-in: the PnP provider's instances that the tests lay out, each
// with a read-only property store of its friendly name and addresses.
#include <windows.h>
#include <objbase.h>

#include <cwchar>
#include <mutex>
#include <string>
#include <vector>

#include "driver/ui/system/FunctionDiscoveryApi.h"
#include "layers/fundisc/fundisc_control.h"

namespace {

using namespace kv::driversystem::fundisc;

// Answers Function Discovery calls from a list of devices held in memory. A caller gets the
// factory through DllGetClassObject or the registration, then goes from Discovery to Query,
// Collection, Instance and Store, each step creating the next object and handing its first
// reference to the caller. The KvFunDisc functions fill and read one shared State under its lock.
// Execute copies the device list, so devices must be added before it runs, and later changes do
// not reach collections already handed out. The live-object count is kept apart from State and
// changes by interlocked operations.
struct Device {
    std::wstring name;
    std::vector<std::wstring> addresses;
    bool hasAddresses = false;
};

// The lock guards the other members, and each function that touches them takes it first. The
// category and the query count are what the callers did; the devices are what the test laid out.
struct State {
    std::mutex lock;
    std::vector<Device> devices;
    std::wstring category;
    int queries = 0;
};
// A function-local static is built on first use, and C++ makes that safe when several threads
// arrive at once.
State& TheState() {
    static State state;
    return state;
}
// Raised and lowered only by the constructor and destructor of Object, so the static factory does
// not count. A value above zero after a test means that some reference was not released.
LONG g_live = 0;

// COM's rule for returned strings: the block comes from the task allocator and the receiver frees
// it with CoTaskMemFree. The size includes the terminator, so "abc" takes 4 characters, 8 bytes.
// Null when the allocation fails, which callers must check.
wchar_t* CoTaskText(const std::wstring& text) {
    auto* out = static_cast<wchar_t*>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
    if (out) wmemcpy(out, text.c_str(), text.size() + 1);
    return out;
}

// The reference counting and QueryInterface of one interface (and IUnknown).
template <typename Interface>
class Object : public Interface {
public:
    explicit Object(const IID& iid) : iid_(iid) { InterlockedIncrement(&g_live); }
    // Virtual because Release deletes through this base: the derived object's device or device
    // list must be destroyed with it.
    virtual ~Object() { InterlockedDecrement(&g_live); }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, iid_)) {
            *out = static_cast<Interface*>(this);
            this->AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is kept in a local because the object, with its refs_, is gone after the
        // delete.
        const LONG n = InterlockedDecrement(&refs_);
        if (n == 0) delete this;
        return static_cast<ULONG>(n);
    }

private:
    // A reference, not a copy: the IID passed to the constructor must outlive the object, so pass
    // a constant and never a temporary.
    const IID& iid_;
    // Starts at 1, the creator's own reference. Code that returns a new object therefore hands it
    // over without a further AddRef.
    LONG refs_ = 1;
};

class Store final : public Object<IPropertyStore> {
public:
    explicit Store(Device device) : Object(IID_IPropertyStore), device_(std::move(device)) {}
    HRESULT STDMETHODCALLTYPE GetCount(DWORD* count) override {
        if (!count) return E_POINTER;
        *count = device_.hasAddresses ? 2 : 1;
        return S_OK;
    }
    // Must agree with GetCount: index 1 exists only for a device with addresses, so without them
    // index 0 is the only valid one.
    HRESULT STDMETHODCALLTYPE GetAt(DWORD index, PROPERTYKEY* key) override {
        if (!key) return E_POINTER;
        if (index == 0) *key = kKeyFriendlyName;
        else if (index == 1 && device_.hasAddresses) *key = kKeyIpAddress;
        else return E_INVALIDARG;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetValue(REFPROPERTYKEY key, PROPVARIANT* value) override {
        if (!value) return E_POINTER;
        // Sets VT_EMPTY first. The type is set only once the memory is there, so after a failed
        // allocation the caller can clear the value without freeing a bad pointer.
        PropVariantInit(value);
        if (SameKey(key, kKeyFriendlyName)) {
            value->pwszVal = CoTaskText(device_.name);
            if (!value->pwszVal) return E_OUTOFMEMORY;
            value->vt = VT_LPWSTR;
            return S_OK;
        }
        if (SameKey(key, kKeyIpAddress) && device_.hasAddresses) {
            const std::size_t n = device_.addresses.size();
            // Asks for at least one element, so an empty list never becomes a request for zero
            // bytes. The array and each string in it are separate task-allocator blocks, as
            // PropVariantClear expects for a string vector.
            auto** elems = static_cast<LPWSTR*>(CoTaskMemAlloc((n ? n : 1) * sizeof(LPWSTR)));
            if (!elems) return E_OUTOFMEMORY;
            for (std::size_t i = 0; i < n; ++i) elems[i] = CoTaskText(device_.addresses[i]);
            value->calpwstr.cElems = static_cast<ULONG>(n);
            value->calpwstr.pElems = elems;
            value->vt = VT_VECTOR | VT_LPWSTR;
            return S_OK;
        }
        return S_OK;  // VT_EMPTY: no such property
    }
    HRESULT STDMETHODCALLTYPE SetValue(REFPROPERTYKEY, REFPROPVARIANT) override { return STG_E_ACCESSDENIED; }
    HRESULT STDMETHODCALLTYPE Commit() override { return STG_E_ACCESSDENIED; }

private:
    static bool SameKey(REFPROPERTYKEY a, REFPROPERTYKEY b) { return IsEqualGUID(a.fmtid, b.fmtid) && a.pid == b.pid; }
    Device device_;
};

class Instance final : public Object<IFunctionInstance> {
public:
    explicit Instance(Device device) : Object(kIidFunctionInstance), device_(std::move(device)) {}
    HRESULT STDMETHODCALLTYPE QueryService(REFGUID, REFIID, void** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    // The identity is a fixed prefix and the friendly name, so two devices added under one name
    // get the same identity.
    HRESULT STDMETHODCALLTYPE GetID(WCHAR** identity) override {
        if (!identity) return E_POINTER;
        *identity = CoTaskText(L"KvFunDisc\\" + device_.name);
        return *identity ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE GetProviderInstanceID(WCHAR** identity) override { return GetID(identity); }
    HRESULT STDMETHODCALLTYPE OpenPropertyStore(DWORD access, IPropertyStore** store) override {
        if (!store) return E_POINTER;
        *store = nullptr;
        // STGM_READ is 0 and passes; STGM_WRITE (1) and STGM_READWRITE (2) each set a bit tested
        // here and are refused.
        if ((access & (STGM_WRITE | STGM_READWRITE)) != 0) return E_ACCESSDENIED;
        *store = new Store(device_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetCategory(WCHAR** category, WCHAR** subCategory) override {
        if (!category || !subCategory) return E_POINTER;
        *category = CoTaskText(kCategoryPnp);
        *subCategory = nullptr;
        return *category ? S_OK : E_OUTOFMEMORY;
    }

private:
    Device device_;
};

class Collection final : public Object<IFunctionInstanceCollection> {
public:
    explicit Collection(std::vector<Device> devices) : Object(kIidFunctionInstanceCollection), devices_(std::move(devices)) {}
    HRESULT STDMETHODCALLTYPE GetCount(DWORD* count) override {
        if (!count) return E_POINTER;
        *count = static_cast<DWORD>(devices_.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Get(const WCHAR*, DWORD*, IFunctionInstance**) override { return E_NOTIMPL; }
    // Each call makes a new Instance with its own copy of the device, so asking twice for index 0
    // gives two objects to release. With two devices, index 2 is E_INVALIDARG and the output stays
    // null.
    HRESULT STDMETHODCALLTYPE Item(DWORD index, IFunctionInstance** instance) override {
        if (!instance) return E_POINTER;
        *instance = nullptr;
        if (index >= devices_.size()) return E_INVALIDARG;
        *instance = new Instance(devices_[index]);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Add(IFunctionInstance*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Remove(DWORD, IFunctionInstance**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Delete(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DeleteAll() override { return E_NOTIMPL; }

private:
    std::vector<Device> devices_;
};

class Query final : public Object<IFunctionInstanceCollectionQuery> {
public:
    Query() : Object(kIidFunctionInstanceCollectionQuery) {}
    HRESULT STDMETHODCALLTYPE AddQueryConstraint(const WCHAR*, const WCHAR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AddPropertyConstraint(REFPROPERTYKEY, const PROPVARIANT*, int) override { return E_NOTIMPL; }
    // Returns every device whatever category the query was created with. Counting and copying
    // happen under one lock, so a concurrent add or reset falls wholly before or after.
    HRESULT STDMETHODCALLTYPE Execute(IFunctionInstanceCollection** collection) override {
        if (!collection) return E_POINTER;
        State& s = TheState();
        std::lock_guard<std::mutex> guard(s.lock);
        ++s.queries;
        *collection = new Collection(s.devices);
        return S_OK;
    }
};

class Discovery final : public Object<IFunctionDiscovery> {
public:
    Discovery() : Object(kIidFunctionDiscovery) {}
    HRESULT STDMETHODCALLTYPE GetInstanceCollection(const WCHAR*, const WCHAR*, BOOL, IFunctionInstanceCollection**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetInstance(const WCHAR*, IFunctionInstance**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateInstanceCollectionQuery(const WCHAR* category, const WCHAR*, BOOL, IUnknown*, DWORDLONG*,
                                                            IFunctionInstanceCollectionQuery** query) override {
        if (!query || !category) return E_POINTER;
        {
            State& s = TheState();
            std::lock_guard<std::mutex> guard(s.lock);
            // Recorded when the query is created, not when it is executed; a call refused for a
            // null argument leaves the earlier category in place.
            s.category = category;
        }
        *query = new Query();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateInstanceQuery(const WCHAR*, IUnknown*, DWORDLONG*, IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AddInstance(int, const WCHAR*, const WCHAR*, const WCHAR*, IFunctionInstance**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE RemoveInstance(int, const WCHAR*, const WCHAR*, const WCHAR*) override { return E_NOTIMPL; }
};

// Lives as long as the module, so its reference counts are constants and QueryInterface takes no
// reference.
class Factory final : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
            *out = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }  // a static object
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        Discovery* d = new Discovery();
        // On success the count goes from 1 to 2 and the Release below leaves the caller's 1. For
        // an unsupported interface it stays 1, and that Release deletes the object.
        const HRESULT hr = d->QueryInterface(riid, out);
        d->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};
Factory g_factory;
// Zero means not registered; both register and revoke decide by it.
DWORD g_cookie = 0;

}  // namespace

extern "C" {

HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID riid, void** out) {
    if (IsEqualCLSID(clsid, kClsidFunctionDiscovery)) return g_factory.QueryInterface(riid, out);
    if (out) *out = nullptr;
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT WINAPI DllCanUnloadNow() { return g_live == 0 ? S_OK : S_FALSE; }

void KvFunDiscAddDevice(const wchar_t* friendlyName, const wchar_t* const* addresses, DWORD count) {
    if (!friendlyName) return;
    Device d;
    d.name = friendlyName;
    d.hasAddresses = addresses != nullptr && count > 0;
    // A null entry becomes an empty string, so the element count still equals the count passed in.
    // With a null array or count 0 the loop does not run.
    for (DWORD i = 0; d.hasAddresses && i < count; ++i) d.addresses.emplace_back(addresses[i] ? addresses[i] : L"");
    State& s = TheState();
    std::lock_guard<std::mutex> guard(s.lock);
    s.devices.push_back(std::move(d));
}

// Leaves the registration and the live-object count alone; collections already handed out keep
// their devices.
void KvFunDiscReset() {
    State& s = TheState();
    std::lock_guard<std::mutex> guard(s.lock);
    s.devices.clear();
    s.category.clear();
    s.queries = 0;
}

int KvFunDiscQueryCount() {
    State& s = TheState();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.queries;
}

void KvFunDiscLastCategory(wchar_t* out, DWORD capacity) {
    if (!out || capacity == 0) return;
    State& s = TheState();
    std::lock_guard<std::mutex> guard(s.lock);
    // Cuts a long category to fit and still terminates it: a capacity of 4 gives at most 3
    // characters.
    lstrcpynW(out, s.category.c_str(), static_cast<int>(capacity));
}

LONG KvFunDiscLiveObjects() { return g_live; }

HRESULT KvFunDiscRegister() {
    // A second call keeps the first registration, whose cookie would otherwise be overwritten and
    // could no longer be revoked.
    if (g_cookie) return S_FALSE;
    return CoRegisterClassObject(kClsidFunctionDiscovery, &g_factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &g_cookie);
}

void KvFunDiscRevoke() {
    if (g_cookie) CoRevokeClassObject(g_cookie);
    // Cleared so that a second revoke does nothing and the class can be registered again.
    g_cookie = 0;
}

}  // extern "C"
