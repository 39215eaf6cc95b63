/*
 * Carries out one SNMP GET through a WinSNMP library bound at run time, and finds the network
 * address behind a printer port. The session methods build on each other's handles: startup,
 * session, destination and community, object, bindings, request, send, receive, then reading the
 * answer, with End releasing whatever was obtained. The port lookup is separate: it finds the port
 * in the spooler's list and hands its monitor name to PortAddressByMonitor, together with a
 * registry reader and a Function Discovery lookup as callbacks.
 */
#include "driver/ui/system/WinSnmpSession.h"

#include <windows.h>
#include <winsnmp.h>
#include <winspool.h>

#include <cstring>
#include <type_traits>
#include <vector>

#include "driver/ui/system/FunctionDiscoveryApi.h"
#include "platform/handles.h"
#include "platform/snmp_library.h"

namespace kv::driversystem {

namespace {

// The WinSNMP functions one request uses, from the library of the WinSNMP seam (the system
// directory's, never one along the search path). The library is bound by name: the names are
// what the system's library exports in every version.
struct WinSnmp {
    // Declared in the same object as the pointers because they are valid only while this handle
    // keeps the library loaded.
    platform::UniqueModule module;
    // The decltype operand is not evaluated, so these members take their exact types from the
    // header without calling for an import of the functions.
    decltype(&SnmpStartup) startup = nullptr;
    decltype(&SnmpCleanup) cleanup = nullptr;
    decltype(&SnmpSetRetransmitMode) setRetransmit = nullptr;
    decltype(&SnmpSetTranslateMode) setTranslate = nullptr;
    decltype(&SnmpCreateSession) createSession = nullptr;
    decltype(&SnmpClose) close = nullptr;
    decltype(&SnmpStrToEntity) strToEntity = nullptr;
    decltype(&SnmpFreeEntity) freeEntity = nullptr;
    decltype(&SnmpStrToContext) strToContext = nullptr;
    decltype(&SnmpFreeContext) freeContext = nullptr;
    decltype(&SnmpStrToOid) strToOid = nullptr;
    decltype(&SnmpCreateVbl) createVbl = nullptr;
    decltype(&SnmpFreeVbl) freeVbl = nullptr;
    decltype(&SnmpCreatePdu) createPdu = nullptr;
    decltype(&SnmpFreePdu) freePdu = nullptr;
    decltype(&SnmpSendMsg) sendMsg = nullptr;
    decltype(&SnmpRecvMsg) recvMsg = nullptr;
    decltype(&SnmpGetPduData) getPduData = nullptr;
    decltype(&SnmpGetVb) getVb = nullptr;
    decltype(&SnmpFreeDescriptor) freeDescriptor = nullptr;

    // Succeeds only when every name resolves, so after a true result the session methods call the
    // pointers without checking them. A missing export still leaves the module loaded, with some
    // pointers null.
    bool Bind() {
        module = platform::LoadSnmpLibrary();
        if (!module) return false;
        bool all = true;
        auto bind = [&](auto& fn, const char* name) {
            // The parameter is a reference to the member, so the reference is stripped to get the
            // pointer type for the cast.
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(
                reinterpret_cast<void*>(GetProcAddress(module.get(), name)));
            all = all && fn != nullptr;
        };
        bind(startup, "SnmpStartup");
        bind(cleanup, "SnmpCleanup");
        bind(setRetransmit, "SnmpSetRetransmitMode");
        bind(setTranslate, "SnmpSetTranslateMode");
        bind(createSession, "SnmpCreateSession");
        bind(close, "SnmpClose");
        bind(strToEntity, "SnmpStrToEntity");
        bind(freeEntity, "SnmpFreeEntity");
        bind(strToContext, "SnmpStrToContext");
        bind(freeContext, "SnmpFreeContext");
        bind(strToOid, "SnmpStrToOid");
        bind(createVbl, "SnmpCreateVbl");
        bind(freeVbl, "SnmpFreeVbl");
        bind(createPdu, "SnmpCreatePdu");
        bind(freePdu, "SnmpFreePdu");
        bind(sendMsg, "SnmpSendMsg");
        bind(recvMsg, "SnmpRecvMsg");
        bind(getPduData, "SnmpGetPduData");
        bind(getVb, "SnmpGetVb");
        bind(freeDescriptor, "SnmpFreeDescriptor");
        return all;
    }
};

// The session is opened with no window, so a callback has to be given for notifications. This one
// ignores them and returns 1, the success value; answers are fetched by calling TryReceive.
SNMPAPI_STATUS CALLBACK NoCallback(HSNMP_SESSION, HWND, UINT, WPARAM, LPARAM, LPVOID) { return 1; }

bool Ok(SNMPAPI_STATUS status) { return status != SNMPAPI_FAILURE; }

// Holds all handles of one request. Zero means not obtained, which lets End run after a failure at
// any step.
class WinSnmpSession : public ISnmpSession {
public:
    bool Startup() override {
        if (!api_.Bind()) return false;
        smiUINT32 major = 0, minor = 0, level = 0, translate = 0, retransmit = 0;
        if (!Ok(api_.startup(&major, &minor, &level, &translate, &retransmit))) return false;
        // Set before the two mode calls, so that if one of them fails End still balances the
        // successful startup.
        started_ = true;
        // With retransmission on, the library does the resending. The untranslated V1 mode makes
        // it take the entity and context strings literally, as an address and a community name, so
        // it must be set before either is created.
        return Ok(api_.setRetransmit(SNMPAPI_ON)) && Ok(api_.setTranslate(SNMPAPI_UNTRANSLATED_V1));
    }
    bool CreateSession() override {
        session_ = api_.createSession(nullptr, 0, NoCallback, nullptr);
        return session_ != SNMPAPI_FAILURE && session_ != 0;
    }
    bool SetDestination(const std::string& address) override {
        entity_ = api_.strToEntity(session_, address.c_str());
        return entity_ != SNMPAPI_FAILURE && entity_ != 0;
    }
    bool SetCommunity(const std::string& community) override {
        // The octet descriptor points into this member rather than owning the bytes, so the copy
        // is made first.
        community_.assign(community.begin(), community.end());
        smiOCTETS octets{static_cast<smiUINT32>(community_.size()), reinterpret_cast<smiLPBYTE>(community_.data())};
        context_ = api_.strToContext(session_, &octets);
        return context_ != SNMPAPI_FAILURE && context_ != 0;
    }
    bool SetObject(const std::string& oid) override {
        if (!Ok(api_.strToOid(oid.c_str(), &oid_))) return false;
        // The descriptor has no handle to test for zero, so this flag tells End that the library
        // allocated its contents.
        hasOid_ = true;
        return true;
    }
    bool CreateBindings() override {
        // A GET names the object it wants and carries a null value in its place.
        smiVALUE null{};
        null.syntax = SNMP_SYNTAX_NULL;
        vbl_ = api_.createVbl(session_, &oid_, &null);
        return vbl_ != SNMPAPI_FAILURE && vbl_ != 0;
    }
    bool CreateGetRequest() override {
        pdu_ = api_.createPdu(session_, SNMP_PDU_GET, 0, 0, 0, vbl_);
        return pdu_ != SNMPAPI_FAILURE && pdu_ != 0;
    }
    // Success means only that the library accepted the message; the answer is picked up later by
    // TryReceive.
    bool Send() override { return Ok(api_.sendMsg(session_, 0, entity_, context_, pdu_)); }
    bool TryReceive() override {
        HSNMP_ENTITY source = 0, destination = 0;
        HSNMP_CONTEXT context = 0;
        HSNMP_PDU answer = 0;
        // False also covers the ordinary case that no answer has arrived yet, and nothing is
        // stored then, so the call can be repeated.
        if (!Ok(api_.recvMsg(session_, &source, &destination, &context, &answer))) return false;
        // The entities and the context are handed out anew with the message and are not needed
        // here, so they are freed at once. The answer PDU is kept for ReadAnswer and released in
        // End.
        if (source) api_.freeEntity(source);
        if (destination) api_.freeEntity(destination);
        if (context) api_.freeContext(context);
        answer_ = answer;
        return true;
    }
    bool ReadAnswer() override {
        smiINT type = 0, errorIndex = 0;
        smiINT32 id = 0;
        // Needs the PDU from TryReceive. The error status is kept for ReadFirstBinding, and the
        // extracted variable-binding list is a separate resource that End frees.
        return Ok(api_.getPduData(answer_, &type, &id, &errorStatus_, &errorIndex, &answerVbl_));
    }
    bool ReadFirstBinding(int& syntax, std::vector<std::uint8_t>& value, int& errorStatus) override {
        smiOID name{};
        smiVALUE v{};
        // Bindings are numbered from 1.
        if (!Ok(api_.getVb(answerVbl_, 1, &name, &v))) return false;
        syntax = static_cast<int>(v.syntax);
        errorStatus = errorStatus_;
        // Bytes are copied before the descriptor is freed below. For any other syntax the caller's
        // vector is left as it was, so the syntax has to be looked at first.
        if (v.syntax == SNMP_SYNTAX_OCTETS && v.value.string.ptr)
            value.assign(v.value.string.ptr, v.value.string.ptr + v.value.string.len);
        api_.freeDescriptor(SNMP_SYNTAX_OID, reinterpret_cast<smiLPOPAQUE>(&name));
        // Only octet strings and object identifiers are freed here; the descriptor is passed
        // through the string member of the union for both.
        if (v.syntax == SNMP_SYNTAX_OCTETS || v.syntax == SNMP_SYNTAX_OID)
            api_.freeDescriptor(v.syntax, reinterpret_cast<smiLPOPAQUE>(&v.value.string));
        return true;
    }
    void End() override {
        // Without a module no function pointer may be called. After a partial bind the handles are
        // all zero and the flags false, so none of the calls below is made either.
        if (!api_.module) return;
        if (answerVbl_) api_.freeVbl(answerVbl_);
        if (answer_) api_.freePdu(answer_);
        if (pdu_) api_.freePdu(pdu_);
        if (vbl_) api_.freeVbl(vbl_);
        if (hasOid_) api_.freeDescriptor(SNMP_SYNTAX_OID, reinterpret_cast<smiLPOPAQUE>(&oid_));
        if (context_) api_.freeContext(context_);
        if (entity_) api_.freeEntity(entity_);
        // The session is closed after the objects made in it are freed, and the library cleanup
        // comes last.
        if (session_) api_.close(session_);
        if (started_) api_.cleanup();
        // Resetting everything makes a second call do nothing, which matters because the
        // destructor calls End again after an explicit one.
        answerVbl_ = vbl_ = 0;
        answer_ = pdu_ = 0;
        context_ = 0;
        entity_ = 0;
        session_ = 0;
        hasOid_ = started_ = false;
    }
    ~WinSnmpSession() override { End(); }

private:
    WinSnmp api_;
    bool started_ = false, hasOid_ = false;
    HSNMP_SESSION session_ = 0;
    HSNMP_ENTITY entity_ = 0;
    HSNMP_CONTEXT context_ = 0;
    std::vector<char> community_;
    smiOID oid_{};
    HSNMP_VBL vbl_ = 0, answerVbl_ = 0;
    HSNMP_PDU pdu_ = 0, answer_ = 0;
    smiINT errorStatus_ = 0;
};

// Reads a string or number below the print monitors' registry key as text, so a DWORD of 161 gives
// "161". A string that does not fit in 24 bytes with its terminator makes the read fail, and the
// text is then left unchanged.
bool ReadMonitorValue(const std::string& key, const std::string& name, std::string& text) {
    const std::string path = "SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\" + key;
    char value[24] = {};
    DWORD size = sizeof value;
    DWORD type = 0;
    if (RegGetValueA(HKEY_LOCAL_MACHINE, path.c_str(), name.c_str(), RRF_RT_REG_SZ | RRF_RT_REG_DWORD, &type, value, &size) !=
        ERROR_SUCCESS)
        return false;
    if (type == REG_DWORD) {
        DWORD n = 0;
        std::memcpy(&n, value, sizeof n);
        text = std::to_string(n);
    } else {
        value[sizeof value - 1] = 0;
        text = value;
    }
    return true;
}

}  // namespace

std::unique_ptr<ISnmpSession> MakeWinSnmpSession() { return std::make_unique<WinSnmpSession>(); }

// Looks for the Function Discovery device whose friendly name equals the printer name exactly, and
// gives its first IP address. The first device that matches decides: if it has no usable address
// the answer is false and later devices are not tried.
bool WsdPortAddress(const std::wstring& printerName, std::string& address) {
    using namespace fundisc;
    address.clear();
    if (printerName.empty()) return false;
    const HRESULT init = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (init != S_OK && init != S_FALSE && init != RPC_E_CHANGED_MODE) return false;
    struct Uninit {
        bool undo;
        ~Uninit() {
            // S_FALSE also counts as an initialisation and must be balanced. This guard is
            // declared before the COM pointers, so they are released before COM is shut down.
            if (undo) CoUninitialize();
        }
    } uninit{init == S_OK || init == S_FALSE};
    if (init == RPC_E_CHANGED_MODE) return false;  // a single-threaded apartment: no lookup from here
    platform::ComPtr<IFunctionDiscovery> discovery;
    if (FAILED(CoCreateInstance(kClsidFunctionDiscovery, nullptr, CLSCTX_ALL, kIidFunctionDiscovery,
                                reinterpret_cast<void**>(discovery.put()))))
        return false;
    platform::ComPtr<IFunctionInstanceCollectionQuery> query;
    // TRUE includes the subcategories of the category.
    if (FAILED(discovery->CreateInstanceCollectionQuery(kCategoryPnp, nullptr, TRUE, nullptr, nullptr, query.put())) || !query)
        return false;
    platform::ComPtr<IFunctionInstanceCollection> instances;
    if (FAILED(query->Execute(instances.put())) || !instances) return false;
    DWORD count = 0;
    if (FAILED(instances->GetCount(&count))) return false;
    for (DWORD i = 0; i < count; ++i) {
        platform::ComPtr<IFunctionInstance> instance;
        platform::ComPtr<IPropertyStore> store;
        // A device that cannot be opened is passed over and does not end the search.
        if (FAILED(instances->Item(i, instance.put())) || !instance || FAILED(instance->OpenPropertyStore(STGM_READ, store.put())) ||
            !store)
            continue;
        PROPVARIANT name;
        PropVariantInit(&name);
        const bool match = SUCCEEDED(store->GetValue(kKeyFriendlyName, &name)) && name.vt == VT_LPWSTR && name.pwszVal &&
                           printerName == name.pwszVal;
        PropVariantClear(&name);
        if (!match) continue;
        PROPVARIANT ip;
        PropVariantInit(&ip);
        // The address property is a vector of strings, so the type and the element count are
        // checked before the first element is read.
        if (SUCCEEDED(store->GetValue(kKeyIpAddress, &ip)) && ip.vt == (VT_VECTOR | VT_LPWSTR) && ip.calpwstr.cElems > 0 &&
            ip.calpwstr.pElems[0]) {
            wchar_t first[24] = {};
            // Takes at most 23 characters and always terminates; a dotted IPv4 address needs no
            // more than 15. The copy is made before the variant that owns the string is cleared.
            lstrcpynW(first, ip.calpwstr.pElems[0], 24);
            char ansi[24] = {};
            WideCharToMultiByte(CP_ACP, 0, first, -1, ansi, sizeof ansi, nullptr, nullptr);
            ansi[sizeof ansi - 1] = 0;
            address = ansi;
        }
        PropVariantClear(&ip);
        return !address.empty();
    }
    return false;
}

// Returns 1 when the ports cannot be listed or none has this name; otherwise the result is that of
// PortAddressByMonitor for the first port that matches.
int GetPortAddress(const std::string& portName, std::string& address, const std::wstring& printerName) {
    address.clear();
    DWORD needed = 0, count = 0;
    // A sizing call; a needed size of 0 means there is nothing to list or the call failed
    // otherwise.
    EnumPortsA(nullptr, 2, nullptr, 0, &needed, &count);
    if (needed == 0) return 1;
    std::vector<BYTE> buffer(needed);
    if (!EnumPortsA(nullptr, 2, buffer.data(), needed, &needed, &count)) return 1;
    // The names are pointers into the same buffer, so it has to outlive the loop.
    const auto* ports = reinterpret_cast<const PORT_INFO_2A*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
        // With no flags the comparison respects case, and a length of -1 marks both strings as
        // terminated.
        if (!ports[i].pPortName ||
            CompareStringA(LOCALE_SYSTEM_DEFAULT, 0, ports[i].pPortName, -1, portName.c_str(), -1) != CSTR_EQUAL)
            continue;
        const std::string monitor = ports[i].pMonitorName ? ports[i].pMonitorName : "";
        // The lambda adds the printer name, which the callback's own signature does not carry. It
        // captures by reference, so it is valid only during this call.
        return PortAddressByMonitor(monitor, portName, ReadMonitorValue,
                                    [&](std::string& found) { return WsdPortAddress(printerName, found); }, address);
    }
    return 1;
}

}  // namespace kv::driversystem
