// The spooler's bidirectional object and request (IBidiSpl, IBidiRequest) as a stand-in: a bound
// printer answers "Get" with the entry the tests scripted for the request's schema.
#include <windows.h>
#include <bidispl.h>
#include <objbase.h>

#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "layers/bidispl/bidispl_control.h"

namespace {

// The identities of the platform's classes and interfaces (bidispl.h declares them without values).
constexpr CLSID kClsidBidiSpl = {0x2A614240, 0xA4C5, 0x4C33, {0xBD, 0x87, 0x1B, 0xC7, 0x09, 0x33, 0x16, 0x39}};
constexpr IID kIidBidiSpl = {0xD580DC0E, 0xDE39, 0x4649, {0xBA, 0xA8, 0xBF, 0x0B, 0x85, 0xA0, 0x3A, 0x97}};
constexpr CLSID kClsidBidiRequest = {0xB9162A23, 0x45F9, 0x47CC, {0x80, 0xF5, 0xFE, 0x0F, 0xE9, 0xB9, 0xE1, 0xA2}};
constexpr IID kIidBidiRequest = {0x8F348BD7, 0x4B47, 0x4755, {0x8A, 0x9D, 0x0F, 0x42, 0x2D, 0xF3, 0xDC, 0x89}};
// The stand-in's own request class, found again behind the interface a caller sends.
constexpr IID kIidStandInRequest = {0x6B1D2E70, 0x3C1A, 0x4F5E, {0x9A, 0x41, 0x52, 0x4B, 0x56, 0x42, 0x49, 0x44}};

struct Answer {
    DWORD type;
    std::vector<BYTE> data;
};

// Shared by the control functions and all Bidi objects; `lock` is held for every access to the
// other members. Answers are keyed by printer and schema together. `binds` is indexed by the
// access value itself, so slot 0 stays unused.
struct State {
    std::mutex lock;
    std::map<std::pair<std::wstring, std::wstring>, Answer> answers;
    std::map<std::wstring, int> bindings;
    int binds[3] = {};
    int sends = 0;
};
State& TheState() {
    static State state;
    return state;
}
// Counts the living Request and Bidi objects through their constructors and destructors. The
// static factories are not in it.
LONG g_live = 0;

// Holds one schema and at most one answer. Bidi::SendRecv reads the schema and fills in the
// answer; the caller then fetches it with GetEnumCount and GetOutputData.
class Request final : public IBidiRequest {
public:
    Request() { InterlockedIncrement(&g_live); }
    ~Request() { InterlockedDecrement(&g_live); }
    HRESULT WINAPI QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        // The private id gives the same pointer as the public ones. SendRecv takes it back as a
        // Request*, which relies on IBidiRequest being the only base class.
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, kIidBidiRequest) || IsEqualIID(riid, kIidStandInRequest)) {
            *out = static_cast<IBidiRequest*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG WINAPI AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    ULONG WINAPI Release() override {
        // The count is kept in a local because refs_ is gone once the object has deleted itself.
        const LONG n = InterlockedDecrement(&refs_);
        if (n == 0) delete this;
        return static_cast<ULONG>(n);
    }
    HRESULT WINAPI SetSchema(const LPCWSTR schema) override {
        if (!schema) return E_POINTER;
        schema_ = schema;
        // An answer belongs to the schema it was asked for, so a new schema drops it and
        // GetEnumCount gives 0 until the next send.
        has_ = false;
        return S_OK;
    }
    HRESULT WINAPI SetInputData(const DWORD, const BYTE*, const UINT) override { return S_OK; }
    // Success even when the printer had no answer; that case shows only as a count of 0 in
    // GetEnumCount.
    HRESULT WINAPI GetResult(HRESULT* hr) override {
        if (!hr) return E_POINTER;
        *hr = S_OK;
        return S_OK;
    }
    // Both buffers come from CoTaskMemAlloc and pass to the caller, who frees them with
    // CoTaskMemFree. On failure after the allocations, both pointers are null.
    HRESULT WINAPI GetOutputData(const DWORD index, LPWSTR* schema, DWORD* type, BYTE** data, ULONG* size) override {
        if (!schema || !type || !data || !size) return E_POINTER;
        if (!has_ || index != 0) return E_INVALIDARG;
        // Includes the terminating null: a schema of 5 characters takes (5 + 1) * 2 = 12 bytes. An
        // empty answer still gets a block of 1 byte, so that a null data pointer can only mean a
        // failed allocation; the size reported is 0.
        const std::size_t nameBytes = (schema_.size() + 1) * sizeof(wchar_t);
        *schema = static_cast<LPWSTR>(CoTaskMemAlloc(nameBytes));
        *data = static_cast<BYTE*>(CoTaskMemAlloc(answer_.data.empty() ? 1 : answer_.data.size()));
        if (!*schema || !*data) {
            // One of the two may have succeeded. CoTaskMemFree ignores null, so both can be passed
            // without a check.
            CoTaskMemFree(*schema);
            CoTaskMemFree(*data);
            *schema = nullptr;
            *data = nullptr;
            return E_OUTOFMEMORY;
        }
        std::memcpy(*schema, schema_.c_str(), nameBytes);
        if (!answer_.data.empty()) std::memcpy(*data, answer_.data.data(), answer_.data.size());
        *type = answer_.type;
        *size = static_cast<ULONG>(answer_.data.size());
        return S_OK;
    }
    HRESULT WINAPI GetEnumCount(DWORD* total) override {
        if (!total) return E_POINTER;
        *total = has_ ? 1 : 0;
        return S_OK;
    }

    const std::wstring& Schema() const { return schema_; }
    // Copies the answer, because the pointer leads into the map and holds only while SendRecv has
    // the lock; a later reset or new script leaves this request unchanged. Null means no entry:
    // the old bytes stay in answer_ but has_ hides them.
    void Answered(const Answer* answer) {
        has_ = answer != nullptr;
        if (answer) answer_ = *answer;
    }

private:
    // The creator owns the first reference; Factory::CreateInstance gives it up again.
    LONG refs_ = 1;
    std::wstring schema_;
    bool has_ = false;
    Answer answer_{};
};

class Bidi final : public IBidiSpl {
public:
    Bidi() { InterlockedIncrement(&g_live); }
    ~Bidi() { InterlockedDecrement(&g_live); }
    HRESULT WINAPI QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, kIidBidiSpl)) {
            *out = static_cast<IBidiSpl*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG WINAPI AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    ULONG WINAPI Release() override {
        const LONG n = InterlockedDecrement(&refs_);
        if (n == 0) delete this;
        return static_cast<ULONG>(n);
    }
    // Attempts are counted before the refusal is looked up, so refused ones count too. With
    // refusal 1, access 1 fails and access 2 binds. A refused attempt leaves an earlier binding in
    // place.
    HRESULT WINAPI BindDevice(const LPCWSTR device, const DWORD access) override {
        if (!device) return E_POINTER;
        State& s = TheState();
        std::lock_guard<std::mutex> guard(s.lock);
        if (access == 1 || access == 2) ++s.binds[access];
        const auto it = s.bindings.find(device);
        // A printer without a scripted binding is granted, whatever its name.
        const int refusal = it == s.bindings.end() ? 0 : it->second;
        if (refusal == 3) return HRESULT_FROM_WIN32(ERROR_INVALID_PRINTER_NAME);
        if (refusal == 2 || (refusal == 1 && access == 1)) return E_ACCESSDENIED;
        device_ = device;
        return S_OK;
    }
    HRESULT WINAPI UnbindDevice() override {
        // An empty name stands for "not bound", here and in SendRecv.
        if (device_.empty()) return E_HANDLE;
        device_.clear();
        return S_OK;
    }
    HRESULT WINAPI SendRecv(const LPCWSTR action, IBidiRequest* request) override {
        if (!action || !request) return E_POINTER;
        if (device_.empty()) return E_HANDLE;
        Request* own = nullptr;
        // Only this module's own Request answers to the private id; another implementation of
        // IBidiRequest is turned down. On success `own` holds an extra reference, which the
        // Release below gives back.
        if (FAILED(request->QueryInterface(kIidStandInRequest, reinterpret_cast<void**>(&own)))) return E_INVALIDARG;
        State& s = TheState();
        {
            std::lock_guard<std::mutex> guard(s.lock);
            ++s.sends;
            const auto it = s.answers.find({device_, own->Schema()});
            // The match is exact and case-sensitive. Any other action still counts as a send and
            // returns S_OK, but leaves the request without an entry.
            own->Answered(std::wcscmp(action, L"Get") == 0 && it != s.answers.end() ? &it->second : nullptr);
        }
        own->Release();
        return S_OK;
    }
    HRESULT WINAPI MultiSendRecv(const LPCWSTR, IBidiRequestContainer*) override { return E_NOTIMPL; }

private:
    LONG refs_ = 1;
    std::wstring device_;
};

// One static object per class, never deleted, so AddRef and Release return fixed numbers and
// QueryInterface takes no reference.
template <class Made>
class Factory final : public IClassFactory {
public:
    HRESULT WINAPI QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
            *out = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG WINAPI AddRef() override { return 2; }   // a static object
    ULONG WINAPI Release() override { return 1; }
    HRESULT WINAPI CreateInstance(IUnknown* outer, REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        auto* made = new (std::nothrow) Made();
        if (!made) return E_OUTOFMEMORY;
        // The new object starts at 1. If the interface is found the count goes to 2 and Release
        // brings it to 1, the caller's. If not, Release takes it to 0 and deletes the object, with
        // `out` null.
        const HRESULT hr = made->QueryInterface(riid, out);
        made->Release();
        return hr;
    }
    HRESULT WINAPI LockServer(BOOL) override { return S_OK; }
};

Factory<Bidi> g_bidiFactory;
Factory<Request> g_requestFactory;
DWORD g_bidiCookie = 0, g_requestCookie = 0;

}  // namespace

extern "C" {

HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID riid, void** out) {
    if (IsEqualCLSID(clsid, kClsidBidiSpl)) return g_bidiFactory.QueryInterface(riid, out);
    if (IsEqualCLSID(clsid, kClsidBidiRequest)) return g_requestFactory.QueryInterface(riid, out);
    if (out) *out = nullptr;
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT WINAPI DllCanUnloadNow() { return g_live == 0 ? S_OK : S_FALSE; }

// Replaces an earlier answer for the same pair. Null data stores an empty answer, which differs
// from none: the request then reports one entry of size 0.
void KvBidiSplSetAnswer(const wchar_t* printer, const wchar_t* schema, DWORD type, const void* data, ULONG size) {
    if (!printer || !schema) return;
    State& s = TheState();
    std::lock_guard<std::mutex> guard(s.lock);
    const auto* bytes = static_cast<const BYTE*>(data);
    s.answers[{printer, schema}] = Answer{type, bytes ? std::vector<BYTE>(bytes, bytes + size) : std::vector<BYTE>()};
}

void KvBidiSplSetBinding(const wchar_t* printer, int refusal) {
    if (!printer) return;
    State& s = TheState();
    std::lock_guard<std::mutex> guard(s.lock);
    s.bindings[printer] = refusal;
}

// Objects already made are left alone: a Bidi stays bound and a Request keeps its copied answer.
void KvBidiSplReset() {
    State& s = TheState();
    std::lock_guard<std::mutex> guard(s.lock);
    s.answers.clear();
    s.bindings.clear();
    s.binds[0] = s.binds[1] = s.binds[2] = 0;
    s.sends = 0;
}

int KvBidiSplBindCount(DWORD access) {
    State& s = TheState();
    std::lock_guard<std::mutex> guard(s.lock);
    return access == 1 || access == 2 ? s.binds[access] : 0;
}

int KvBidiSplSendCount() {
    State& s = TheState();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.sends;
}

LONG KvBidiSplLiveObjects() { return g_live; }

// Registers both classes or neither: if the second fails, the first is revoked and its cookie
// cleared, so a later call can try again. A repeated call changes nothing and returns S_FALSE,
// which still passes SUCCEEDED.
HRESULT KvBidiSplRegister() {
    if (g_bidiCookie) return S_FALSE;
    HRESULT hr = CoRegisterClassObject(kClsidBidiSpl, &g_bidiFactory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &g_bidiCookie);
    if (FAILED(hr)) return hr;
    hr = CoRegisterClassObject(kClsidBidiRequest, &g_requestFactory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &g_requestCookie);
    if (FAILED(hr)) {
        CoRevokeClassObject(g_bidiCookie);
        g_bidiCookie = 0;
    }
    return hr;
}

// Call it from the apartment that registered, as COM requires. Clearing the cookies makes a second
// call harmless and lets KvBidiSplRegister run again.
void KvBidiSplRevoke() {
    if (g_requestCookie) CoRevokeClassObject(g_requestCookie);
    if (g_bidiCookie) CoRevokeClassObject(g_bidiCookie);
    g_bidiCookie = g_requestCookie = 0;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

}  // extern "C"
