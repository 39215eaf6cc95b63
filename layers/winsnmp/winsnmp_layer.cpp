// The WinSNMP stand-in: the calls of one SNMPv1 GET over a UDP socket of the loopback address.
// Handles are numbers of this module's table; descriptors it gives out (object ids, strings) come
// from the process heap and go back with SnmpFreeDescriptor.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <winsnmp.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "layers/winsnmp/winsnmp_control.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Oid = std::vector<smiUINT32>;

struct Value {
    smiUINT32 syntax = SNMP_SYNTAX_NULL;
    std::int64_t number = 0;
    Bytes bytes;   // strings, addresses, opaque
    Oid oid;
};
struct Binding {
    Oid name;
    Value value;
};
struct Session {
    SOCKET socket = INVALID_SOCKET;
    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session()
    {
        if (socket != INVALID_SOCKET) closesocket(socket);
    }
};
struct Entity {
    sockaddr_in address{};
};
struct Context {
    Bytes community;
};
struct BindingList {
    std::vector<Binding> bindings;
};
struct Pdu {
    smiINT type = SNMP_PDU_GET;
    smiINT32 requestId = 0;
    smiINT errorStatus = 0, errorIndex = 0;
    std::vector<Binding> bindings;
};
using Object = std::variant<Session, Entity, Context, BindingList, Pdu>;

std::mutex g_lock;
std::map<std::uintptr_t, std::unique_ptr<Object>> g_objects;
std::uintptr_t g_next = 0x5000;
std::atomic<LONG> g_descriptors{0}, g_sent{0}, g_startups{0};
std::atomic<WORD> g_agentPort{161};
std::atomic<smiUINT32> g_lastError{SNMPAPI_SUCCESS};
std::atomic<smiINT32> g_requestId{1};

SNMPAPI_STATUS Fail(smiUINT32 error)
{
    g_lastError = error;
    return SNMPAPI_FAILURE;
}

template <class T, class... Args>
HANDLE Add(Args&&... args)
{
    std::lock_guard<std::mutex> hold(g_lock);
    const std::uintptr_t id = g_next++;
    g_objects[id] = std::make_unique<Object>(std::in_place_type<T>, std::forward<Args>(args)...);
    return reinterpret_cast<HANDLE>(id);
}

// The object of a handle when it is of kind T (the table's lock held by the caller).
template <class T>
T* Find(HANDLE handle)
{
    auto it = g_objects.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == g_objects.end() ? nullptr : std::get_if<T>(it->second.get());
}

// The error of a handle that is not of its kind.
template <class T>
constexpr smiUINT32 InvalidError()
{
    if constexpr (std::is_same_v<T, Session>) return SNMPAPI_SESSION_INVALID;
    else if constexpr (std::is_same_v<T, Entity>) return SNMPAPI_ENTITY_INVALID;
    else if constexpr (std::is_same_v<T, Context>) return SNMPAPI_CONTEXT_INVALID;
    else if constexpr (std::is_same_v<T, BindingList>) return SNMPAPI_VBL_INVALID;
    else return SNMPAPI_PDU_INVALID;
}

template <class T>
SNMPAPI_STATUS Remove(HANDLE handle)
{
    std::unique_ptr<Object> gone;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        auto it = g_objects.find(reinterpret_cast<std::uintptr_t>(handle));
        if (it == g_objects.end() || !std::holds_alternative<T>(*it->second)) return Fail(InvalidError<T>());
        gone = std::move(it->second);
        g_objects.erase(it);
    }
    return SNMPAPI_SUCCESS;
}

void* Allocate(std::size_t bytes)
{
    void* p = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, bytes ? bytes : 1);
    if (p) ++g_descriptors;
    return p;
}

// ---- BER ----

void PutLength(Bytes& out, std::size_t n)
{
    if (n < 0x80) {
        out.push_back(static_cast<std::uint8_t>(n));
    } else if (n < 0x100) {
        out.push_back(0x81);
        out.push_back(static_cast<std::uint8_t>(n));
    } else {
        out.push_back(0x82);
        out.push_back(static_cast<std::uint8_t>(n >> 8));
        out.push_back(static_cast<std::uint8_t>(n));
    }
}
Bytes Tlv(std::uint8_t tag, const Bytes& content)
{
    Bytes out{tag};
    PutLength(out, content.size());
    out.insert(out.end(), content.begin(), content.end());
    return out;
}
Bytes Integer(std::int64_t v, std::uint8_t tag = 0x02)
{
    Bytes content;
    for (int shift = 56; shift > 0; shift -= 8) {
        const std::int64_t rest = v >> shift;   // drop leading bytes that only repeat the sign
        const bool signBit = (v >> (shift - 1)) & 1;
        if (!((rest == 0 && !signBit) || (rest == -1 && signBit))) {
            for (int s = shift; s >= 0; s -= 8) content.push_back(static_cast<std::uint8_t>(v >> s));
            return Tlv(tag, content);
        }
    }
    content.push_back(static_cast<std::uint8_t>(v));
    return Tlv(tag, content);
}
Bytes ObjectId(const Oid& oid)
{
    Bytes content;
    if (oid.size() >= 2) {
        auto base128 = [&](std::uint64_t v) {
            std::uint8_t digits[10];
            int n = 0;
            do digits[n++] = static_cast<std::uint8_t>(v & 0x7F), v >>= 7;
            while (v);
            while (n--) content.push_back(static_cast<std::uint8_t>(digits[n] | (n ? 0x80 : 0)));
        };
        base128(std::uint64_t{oid[0]} * 40 + oid[1]);
        for (std::size_t i = 2; i < oid.size(); ++i) base128(oid[i]);
    }
    return Tlv(0x06, content);
}
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
Bytes EncodeValue(const Value& v)
{
    switch (v.syntax) {
    case SNMP_SYNTAX_INT: return Integer(v.number);
    case SNMP_SYNTAX_CNTR32:
    case SNMP_SYNTAX_GAUGE32:
    case SNMP_SYNTAX_TIMETICKS:
    case SNMP_SYNTAX_UINT32: return Integer(v.number, static_cast<std::uint8_t>(v.syntax));
    case SNMP_SYNTAX_OCTETS:
    case SNMP_SYNTAX_IPADDR:
    case SNMP_SYNTAX_OPAQUE: return Tlv(static_cast<std::uint8_t>(v.syntax), v.bytes);
    case SNMP_SYNTAX_OID: return ObjectId(v.oid);
    default: return Tlv(0x05, {});
    }
}
Bytes EncodeMessage(const Bytes& community, const Pdu& pdu)
{
    Bytes list;
    for (const Binding& b : pdu.bindings) {
        const Bytes one = Tlv(0x30, Cat({ObjectId(b.name), EncodeValue(b.value)}));
        list.insert(list.end(), one.begin(), one.end());
    }
    const Bytes body = Tlv(static_cast<std::uint8_t>(pdu.type),
                           Cat({Integer(pdu.requestId), Integer(pdu.errorStatus), Integer(pdu.errorIndex), Tlv(0x30, list)}));
    return Tlv(0x30, Cat({Integer(0), Tlv(0x04, community), body}));
}

// A reader of one TLV after another within [p, end).
struct Reader {
    const std::uint8_t* p;
    const std::uint8_t* end;
    bool Next(std::uint8_t& tag, const std::uint8_t*& content, std::size_t& length)
    {
        if (end - p < 2) return false;
        tag = *p++;
        std::size_t n = *p++;
        if (n & 0x80) {
            const int k = static_cast<int>(n & 0x7F);
            if (k == 0 || k > 4 || end - p < k) return false;
            n = 0;
            for (int i = 0; i < k; ++i) n = (n << 8) | *p++;
        }
        if (static_cast<std::size_t>(end - p) < n) return false;
        content = p;
        length = n;
        p += n;
        return true;
    }
    bool Expect(std::uint8_t want, Reader& inner)
    {
        std::uint8_t tag;
        const std::uint8_t* c;
        std::size_t n;
        if (!Next(tag, c, n) || tag != want) return false;
        inner = Reader{c, c + n};
        return true;
    }
};
bool ReadInteger(const std::uint8_t* c, std::size_t n, std::int64_t& v, bool isSigned)
{
    if (n == 0 || n > 9) return false;
    v = isSigned && (c[0] & 0x80) ? -1 : 0;
    for (std::size_t i = 0; i < n; ++i) v = static_cast<std::int64_t>((static_cast<std::uint64_t>(v) << 8) | c[i]);
    return true;
}
bool ReadOid(const std::uint8_t* c, std::size_t n, Oid& oid)
{
    oid.clear();
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) {
        v = (v << 7) | (c[i] & 0x7F);
        if (v > 0xFFFFFFFFu) return false;
        if (c[i] & 0x80) continue;
        if (oid.empty()) {
            const smiUINT32 first = v < 80 ? static_cast<smiUINT32>(v / 40) : 2;
            oid.push_back(first);
            oid.push_back(static_cast<smiUINT32>(v - first * 40));
        } else {
            oid.push_back(static_cast<smiUINT32>(v));
        }
        v = 0;
        if (oid.size() > MAXOBJIDSIZE) return false;
    }
    return !oid.empty() && (c[n - 1] & 0x80) == 0;
}
bool DecodeMessage(const std::uint8_t* bytes, std::size_t size, Bytes& community, Pdu& pdu)
{
    Reader whole{bytes, bytes + size}, message;
    if (!whole.Expect(0x30, message)) return false;
    std::uint8_t tag;
    const std::uint8_t* c;
    std::size_t n;
    std::int64_t number = 0;
    if (!message.Next(tag, c, n) || tag != 0x02 || !ReadInteger(c, n, number, true) || number != 0) return false;
    if (!message.Next(tag, c, n) || tag != 0x04) return false;
    community.assign(c, c + n);
    if (!message.Next(tag, c, n) || (tag & 0xE0) != 0xA0) return false;
    pdu.type = tag;
    Reader body{c, c + n};
    std::int64_t values[3] = {};
    for (std::int64_t& v : values)
        if (!body.Next(tag, c, n) || tag != 0x02 || !ReadInteger(c, n, v, true)) return false;
    pdu.requestId = static_cast<smiINT32>(values[0]);
    pdu.errorStatus = static_cast<smiINT>(values[1]);
    pdu.errorIndex = static_cast<smiINT>(values[2]);
    Reader list;
    if (!body.Expect(0x30, list)) return false;
    while (list.p < list.end) {
        Reader one;
        if (!list.Expect(0x30, one)) return false;
        Binding b;
        if (!one.Next(tag, c, n) || tag != 0x06 || !ReadOid(c, n, b.name)) return false;
        if (!one.Next(tag, c, n)) return false;
        b.value.syntax = tag;
        switch (tag) {
        case SNMP_SYNTAX_INT:
            if (!ReadInteger(c, n, b.value.number, true)) return false;
            break;
        case SNMP_SYNTAX_CNTR32:
        case SNMP_SYNTAX_GAUGE32:
        case SNMP_SYNTAX_TIMETICKS:
        case SNMP_SYNTAX_UINT32:
            if (!ReadInteger(c, n, b.value.number, false)) return false;
            break;
        case SNMP_SYNTAX_OID:
            if (!ReadOid(c, n, b.value.oid)) return false;
            break;
        default: b.value.bytes.assign(c, c + n); break;
        }
        pdu.bindings.push_back(std::move(b));
    }
    return true;
}

}  // namespace

extern "C" {

SNMPAPI_STATUS WINAPI SnmpStartup(smiLPUINT32 major, smiLPUINT32 minor, smiLPUINT32 level, smiLPUINT32 translate,
                                  smiLPUINT32 retransmit)
{
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return Fail(SNMPAPI_TL_NOT_INITIALIZED);
    ++g_startups;
    if (major) *major = 2;
    if (minor) *minor = 0;
    if (level) *level = SNMPAPI_V1_SUPPORT;
    if (translate) *translate = SNMPAPI_UNTRANSLATED_V1;
    if (retransmit) *retransmit = SNMPAPI_ON;
    return SNMPAPI_SUCCESS;
}

SNMPAPI_STATUS WINAPI SnmpCleanup(void)
{
    if (g_startups.load() <= 0) return Fail(SNMPAPI_NOT_INITIALIZED);
    --g_startups;
    WSACleanup();
    return SNMPAPI_SUCCESS;
}

SNMPAPI_STATUS WINAPI SnmpSetRetransmitMode(smiUINT32 mode)
{
    return mode == SNMPAPI_ON || mode == SNMPAPI_OFF ? SNMPAPI_SUCCESS : Fail(SNMPAPI_MODE_INVALID);
}

SNMPAPI_STATUS WINAPI SnmpSetTranslateMode(smiUINT32 mode)
{
    // Only the untranslated v1 form: entities are addresses, contexts communities.
    return mode == SNMPAPI_UNTRANSLATED_V1 ? SNMPAPI_SUCCESS : Fail(SNMPAPI_MODE_INVALID);
}

HSNMP_SESSION WINAPI SnmpCreateSession(HWND, UINT, SNMPAPI_CALLBACK, LPVOID)
{
    if (g_startups.load() <= 0) return reinterpret_cast<HSNMP_SESSION>(Fail(SNMPAPI_NOT_INITIALIZED));
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET) return reinterpret_cast<HSNMP_SESSION>(Fail(SNMPAPI_TL_RESOURCE_ERROR));
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    u_long nonBlocking = 1;
    if (bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 || ioctlsocket(s, FIONBIO, &nonBlocking) != 0) {
        closesocket(s);
        return reinterpret_cast<HSNMP_SESSION>(Fail(SNMPAPI_TL_RESOURCE_ERROR));
    }
    HANDLE h = Add<Session>();
    std::lock_guard<std::mutex> hold(g_lock);
    Find<Session>(h)->socket = s;
    return h;
}

SNMPAPI_STATUS WINAPI SnmpClose(HSNMP_SESSION session) { return Remove<Session>(session); }

HSNMP_ENTITY WINAPI SnmpStrToEntity(HSNMP_SESSION session, LPCSTR text)
{
    {
        std::lock_guard<std::mutex> hold(g_lock);
        if (Find<Session>(session) == nullptr) return reinterpret_cast<HSNMP_ENTITY>(Fail(SNMPAPI_SESSION_INVALID));
    }
    in_addr address{};
    if (text == nullptr || inet_pton(AF_INET, text, &address) != 1 || (ntohl(address.s_addr) >> 24) != 127)
        return reinterpret_cast<HSNMP_ENTITY>(Fail(SNMPAPI_ENTITY_UNKNOWN));
    Entity e;
    e.address.sin_family = AF_INET;
    e.address.sin_addr = address;
    e.address.sin_port = htons(g_agentPort.load());
    return Add<Entity>(e);
}

SNMPAPI_STATUS WINAPI SnmpFreeEntity(HSNMP_ENTITY entity) { return Remove<Entity>(entity); }

HSNMP_CONTEXT WINAPI SnmpStrToContext(HSNMP_SESSION session, smiLPCOCTETS text)
{
    {
        std::lock_guard<std::mutex> hold(g_lock);
        if (Find<Session>(session) == nullptr) return reinterpret_cast<HSNMP_CONTEXT>(Fail(SNMPAPI_SESSION_INVALID));
    }
    if (text == nullptr || (text->len > 0 && text->ptr == nullptr))
        return reinterpret_cast<HSNMP_CONTEXT>(Fail(SNMPAPI_CONTEXT_INVALID));
    Context c;
    if (text->len > 0) c.community.assign(text->ptr, text->ptr + text->len);
    return Add<Context>(std::move(c));
}

SNMPAPI_STATUS WINAPI SnmpFreeContext(HSNMP_CONTEXT context) { return Remove<Context>(context); }

SNMPAPI_STATUS WINAPI SnmpStrToOid(LPCSTR text, smiLPOID out)
{
    if (text == nullptr || out == nullptr) return Fail(SNMPAPI_NOOP);
    Oid oid;
    const char* p = *text == '.' ? text + 1 : text;
    while (*p) {
        if (*p < '0' || *p > '9') return Fail(SNMPAPI_OID_INVALID);
        std::uint64_t v = 0;
        while (*p >= '0' && *p <= '9') {
            v = v * 10 + static_cast<unsigned>(*p++ - '0');
            if (v > 0xFFFFFFFFu) return Fail(SNMPAPI_OID_INVALID);
        }
        oid.push_back(static_cast<smiUINT32>(v));
        if (*p == '.') {
            ++p;
            if (*p == 0) return Fail(SNMPAPI_OID_INVALID);
        }
    }
    if (oid.size() < 2 || oid.size() > MAXOBJIDSIZE || oid[0] > 2) return Fail(SNMPAPI_OID_INVALID);
    out->ptr = static_cast<smiLPUINT32>(Allocate(oid.size() * sizeof(smiUINT32)));
    if (out->ptr == nullptr) return Fail(SNMPAPI_ALLOC_ERROR);
    std::memcpy(out->ptr, oid.data(), oid.size() * sizeof(smiUINT32));
    out->len = static_cast<smiUINT32>(oid.size());
    return out->len;
}

HSNMP_VBL WINAPI SnmpCreateVbl(HSNMP_SESSION session, smiLPCOID name, smiLPCVALUE value)
{
    {
        std::lock_guard<std::mutex> hold(g_lock);
        if (Find<Session>(session) == nullptr) return reinterpret_cast<HSNMP_VBL>(Fail(SNMPAPI_SESSION_INVALID));
    }
    BindingList list;
    if (name != nullptr) {
        if (name->len < 2 || name->ptr == nullptr) return reinterpret_cast<HSNMP_VBL>(Fail(SNMPAPI_OID_INVALID));
        Binding b;
        b.name.assign(name->ptr, name->ptr + name->len);
        if (value != nullptr) {
            b.value.syntax = value->syntax;
            switch (value->syntax) {
            case SNMP_SYNTAX_INT: b.value.number = value->value.sNumber; break;
            case SNMP_SYNTAX_CNTR32:
            case SNMP_SYNTAX_GAUGE32:
            case SNMP_SYNTAX_TIMETICKS:
            case SNMP_SYNTAX_UINT32: b.value.number = value->value.uNumber; break;
            case SNMP_SYNTAX_OCTETS:
            case SNMP_SYNTAX_IPADDR:
            case SNMP_SYNTAX_OPAQUE:
                if (value->value.string.len && value->value.string.ptr)
                    b.value.bytes.assign(value->value.string.ptr, value->value.string.ptr + value->value.string.len);
                break;
            case SNMP_SYNTAX_OID:
                if (value->value.oid.len && value->value.oid.ptr)
                    b.value.oid.assign(value->value.oid.ptr, value->value.oid.ptr + value->value.oid.len);
                break;
            default: b.value.syntax = SNMP_SYNTAX_NULL; break;
            }
        }
        list.bindings.push_back(std::move(b));
    }
    return Add<BindingList>(std::move(list));
}

SNMPAPI_STATUS WINAPI SnmpFreeVbl(HSNMP_VBL vbl) { return Remove<BindingList>(vbl); }

HSNMP_PDU WINAPI SnmpCreatePdu(HSNMP_SESSION session, smiINT type, smiINT32 requestId, smiINT errorStatus,
                               smiINT errorIndex, HSNMP_VBL vbl)
{
    Pdu pdu;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        if (Find<Session>(session) == nullptr) return reinterpret_cast<HSNMP_PDU>(Fail(SNMPAPI_SESSION_INVALID));
        if (vbl != nullptr) {
            const BindingList* list = Find<BindingList>(vbl);
            if (list == nullptr) return reinterpret_cast<HSNMP_PDU>(Fail(SNMPAPI_VBL_INVALID));
            pdu.bindings = list->bindings;
        }
    }
    if (type != SNMP_PDU_GET) return reinterpret_cast<HSNMP_PDU>(Fail(SNMPAPI_PDU_INVALID));   // one GET is all
    pdu.type = type;
    pdu.requestId = requestId != 0 ? requestId : g_requestId++;
    pdu.errorStatus = errorStatus;
    pdu.errorIndex = errorIndex;
    return Add<Pdu>(std::move(pdu));
}

SNMPAPI_STATUS WINAPI SnmpFreePdu(HSNMP_PDU pdu) { return Remove<Pdu>(pdu); }

SNMPAPI_STATUS WINAPI SnmpSendMsg(HSNMP_SESSION session, HSNMP_ENTITY, HSNMP_ENTITY destination, HSNMP_CONTEXT context,
                                  HSNMP_PDU pdu)
{
    SOCKET s = INVALID_SOCKET;
    sockaddr_in to{};
    Bytes message;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        const Session* ss = Find<Session>(session);
        const Entity* e = Find<Entity>(destination);
        const Context* c = Find<Context>(context);
        const Pdu* p = Find<Pdu>(pdu);
        if (ss == nullptr) return Fail(SNMPAPI_SESSION_INVALID);
        if (e == nullptr) return Fail(SNMPAPI_ENTITY_INVALID);
        if (c == nullptr) return Fail(SNMPAPI_CONTEXT_INVALID);
        if (p == nullptr) return Fail(SNMPAPI_PDU_INVALID);
        s = ss->socket;
        to = e->address;
        message = EncodeMessage(c->community, *p);
    }
    if (sendto(s, reinterpret_cast<const char*>(message.data()), static_cast<int>(message.size()), 0,
               reinterpret_cast<const sockaddr*>(&to), sizeof to) != static_cast<int>(message.size()))
        return Fail(SNMPAPI_TL_UNDELIVERABLE);
    ++g_sent;
    return SNMPAPI_SUCCESS;
}

SNMPAPI_STATUS WINAPI SnmpRecvMsg(HSNMP_SESSION session, LPHSNMP_ENTITY source, LPHSNMP_ENTITY destination,
                                  LPHSNMP_CONTEXT context, LPHSNMP_PDU pdu)
{
    SOCKET s = INVALID_SOCKET;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        const Session* ss = Find<Session>(session);
        if (ss == nullptr) return Fail(SNMPAPI_SESSION_INVALID);
        s = ss->socket;
    }
    for (;;) {
        std::uint8_t buffer[65536];
        sockaddr_in from{};
        int fromSize = sizeof from;
        const int n = recvfrom(s, reinterpret_cast<char*>(buffer), sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
        if (n < 0) return Fail(WSAGetLastError() == WSAEWOULDBLOCK ? SNMPAPI_NOOP : SNMPAPI_TL_OTHER);
        Bytes community;
        Pdu answer;
        if (!DecodeMessage(buffer, static_cast<std::size_t>(n), community, answer)) continue;   // not SNMPv1: dropped
        Entity src, dst;
        src.address = from;
        int localSize = sizeof dst.address;
        getsockname(s, reinterpret_cast<sockaddr*>(&dst.address), &localSize);
        Context c;
        c.community = std::move(community);
        if (source) *source = Add<Entity>(src);
        if (destination) *destination = Add<Entity>(dst);
        if (context) *context = Add<Context>(std::move(c));
        if (pdu) *pdu = Add<Pdu>(std::move(answer));
        return SNMPAPI_SUCCESS;
    }
}

SNMPAPI_STATUS WINAPI SnmpGetPduData(HSNMP_PDU pdu, smiLPINT type, smiLPINT32 requestId, smiLPINT errorStatus,
                                     smiLPINT errorIndex, LPHSNMP_VBL vbl)
{
    BindingList list;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        const Pdu* p = Find<Pdu>(pdu);
        if (p == nullptr) return Fail(SNMPAPI_PDU_INVALID);
        if (type) *type = p->type;
        if (requestId) *requestId = p->requestId;
        if (errorStatus) *errorStatus = p->errorStatus;
        if (errorIndex) *errorIndex = p->errorIndex;
        list.bindings = p->bindings;
    }
    if (vbl) *vbl = Add<BindingList>(std::move(list));   // a list of the caller's, freed with SnmpFreeVbl
    return SNMPAPI_SUCCESS;
}

SNMPAPI_STATUS WINAPI SnmpGetVb(HSNMP_VBL vbl, smiUINT32 index, smiLPOID name, smiLPVALUE value)
{
    Binding b;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        const BindingList* list = Find<BindingList>(vbl);
        if (list == nullptr) return Fail(SNMPAPI_VBL_INVALID);
        if (index == 0 || index > list->bindings.size()) return Fail(SNMPAPI_INDEX_INVALID);
        b = list->bindings[index - 1];
    }
    if (name) {
        name->ptr = static_cast<smiLPUINT32>(Allocate(b.name.size() * sizeof(smiUINT32)));
        if (name->ptr == nullptr) return Fail(SNMPAPI_ALLOC_ERROR);
        std::memcpy(name->ptr, b.name.data(), b.name.size() * sizeof(smiUINT32));
        name->len = static_cast<smiUINT32>(b.name.size());
    }
    if (value) {
        std::memset(value, 0, sizeof *value);
        value->syntax = b.value.syntax;
        switch (b.value.syntax) {
        case SNMP_SYNTAX_INT: value->value.sNumber = static_cast<smiINT>(b.value.number); break;
        case SNMP_SYNTAX_CNTR32:
        case SNMP_SYNTAX_GAUGE32:
        case SNMP_SYNTAX_TIMETICKS:
        case SNMP_SYNTAX_UINT32: value->value.uNumber = static_cast<smiUINT32>(b.value.number); break;
        case SNMP_SYNTAX_OCTETS:
        case SNMP_SYNTAX_IPADDR:
        case SNMP_SYNTAX_OPAQUE:
            value->value.string.ptr = static_cast<smiLPBYTE>(Allocate(b.value.bytes.size()));
            if (value->value.string.ptr == nullptr) return Fail(SNMPAPI_ALLOC_ERROR);
            if (!b.value.bytes.empty()) std::memcpy(value->value.string.ptr, b.value.bytes.data(), b.value.bytes.size());
            value->value.string.len = static_cast<smiUINT32>(b.value.bytes.size());
            break;
        case SNMP_SYNTAX_OID:
            value->value.oid.ptr = static_cast<smiLPUINT32>(Allocate(b.value.oid.size() * sizeof(smiUINT32)));
            if (value->value.oid.ptr == nullptr) return Fail(SNMPAPI_ALLOC_ERROR);
            std::memcpy(value->value.oid.ptr, b.value.oid.data(), b.value.oid.size() * sizeof(smiUINT32));
            value->value.oid.len = static_cast<smiUINT32>(b.value.oid.size());
            break;
        default: break;
        }
    }
    return SNMPAPI_SUCCESS;
}

// Object ids and strings of this module: their storage goes back to the heap.
SNMPAPI_STATUS WINAPI SnmpFreeDescriptor(smiUINT32 syntax, smiLPOPAQUE descriptor)
{
    if (descriptor == nullptr) return Fail(SNMPAPI_NOOP);
    if (syntax != SNMP_SYNTAX_OCTETS && syntax != SNMP_SYNTAX_OID && syntax != SNMP_SYNTAX_IPADDR &&
        syntax != SNMP_SYNTAX_OPAQUE && syntax != SNMP_SYNTAX_BITS && syntax != SNMP_SYNTAX_NSAPADDR)
        return Fail(SNMPAPI_SYNTAX_INVALID);
    // smiOID and smiOCTETS share their layout: a count, then the storage.
    if (descriptor->ptr != nullptr) {
        HeapFree(GetProcessHeap(), 0, descriptor->ptr);
        --g_descriptors;
    }
    descriptor->ptr = nullptr;
    descriptor->len = 0;
    return SNMPAPI_SUCCESS;
}

SNMPAPI_STATUS WINAPI SnmpGetLastError(HSNMP_SESSION) { return g_lastError.load(); }

void KvWinSnmpSetAgentPort(WORD port) { g_agentPort = port; }

LONG KvWinSnmpLiveHandles(void)
{
    std::lock_guard<std::mutex> hold(g_lock);
    return static_cast<LONG>(g_objects.size());
}
LONG KvWinSnmpLiveDescriptors(void) { return g_descriptors.load(); }
LONG KvWinSnmpSentCount(void) { return g_sent.load(); }
LONG KvWinSnmpStartups(void) { return g_startups.load(); }

}  // extern "C"
