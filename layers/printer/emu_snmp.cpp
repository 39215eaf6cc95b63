/*
 * Takes a printer command out of an SNMP GetRequest and packs the printer's answer into a
 * GetResponse. UnwrapSnmp walks the nested BER elements with Read, each bounded by its parent,
 * then decodes the object identifier with SubIds and keeps the numbers behind the fixed part as
 * command bytes. WrapSnmp needs the SnmpRequest that UnwrapSnmp filled, since it repeats the
 * community and object identifier, and builds the message from the inside outwards with Tlv and
 * Join.
 */
#include "layers/printer/emu_snmp.h"

namespace kv470emu {
namespace {

using Bytes = std::vector<uint8_t>;

// A BER element read within [at, end): its tag, and its value's bounds.
struct Element {
    uint8_t tag = 0;
    size_t value = 0;
    size_t end = 0;
};

// Succeeds only when header and value fit before limit. A length byte above 0x80 gives the number
// of length bytes that follow: 82 01 2C means 300, with a header of 4. The indefinite form 80 and
// more than four length bytes are refused.
bool Read(const uint8_t* d, size_t at, size_t limit, Element& e) {
    if (at + 2 > limit) return false;
    e.tag = d[at];
    size_t length = d[at + 1];
    size_t header = 2;
    if (length & 0x80) {
        const size_t k = length & 0x7F;
        if (k == 0 || k > 4 || at + 2 + k > limit) return false;
        length = 0;
        for (size_t i = 0; i < k; ++i) length = (length << 8) | d[at + 2 + i];
        header += k;
    }
    // Compared by subtraction, so a huge length cannot wrap round; the checks above keep at +
    // header within limit.
    if (length > limit - at - header) return false;
    e.value = at + header;
    e.end = e.value + length;
    return true;
}

bool SmallInteger(const uint8_t* d, const Element& e, uint32_t& out) {
    if (e.tag != 0x02 || e.end - e.value < 1 || e.end - e.value > 4) return false;
    out = 0;
    for (size_t i = e.value; i < e.end; ++i) out = (out << 8) | d[i];
    return true;
}

// Sub-identifiers of an encoded object identifier (the first byte holds two); false when one
// does not end or overflows.
bool SubIds(const uint8_t* d, size_t from, size_t to, std::vector<uint32_t>& out) {
    if (from >= to) return false;
    // The byte 2B (43) gives 1 and 3.
    out.push_back(d[from] / 40);
    out.push_back(d[from] % 40);
    uint32_t value = 0;
    int bytes = 0;
    for (size_t i = from + 1; i < to; ++i) {
        if (++bytes > 5) return false;
        // Seven bits per byte, the top bit telling that more follow: 86 8D 1F gives 6 * 16384 + 13
        // * 128 + 31 = 99999.
        value = (value << 7) | (d[i] & 0x7F);
        if ((d[i] & 0x80) == 0) {
            out.push_back(value);
            value = 0;
            bytes = 0;
        }
    }
    // Still above 0 when the last number was waiting for another byte.
    return bytes == 0;
}

// Writes a BER length: 100 is the single byte 64, 300 becomes 82 01 2C.
void Length(Bytes& out, size_t n) {
    if (n < 128) {
        out.push_back(static_cast<uint8_t>(n));
        return;
    }
    Bytes be;
    for (size_t v = n; v != 0; v >>= 8) be.insert(be.begin(), static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(0x80 | be.size()));
    out.insert(out.end(), be.begin(), be.end());
}

Bytes Tlv(uint8_t tag, const Bytes& value) {
    Bytes out{tag};
    Length(out, value.size());
    out.insert(out.end(), value.begin(), value.end());
    return out;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace

// Each element starts where the one before it ended, so the checks must keep the order of the
// message. out may be partly filled when the result is false and counts only when it is true.
bool UnwrapSnmp(const uint8_t* d, size_t size, SnmpRequest& out) {
    out = SnmpRequest{};
    Element message, version, community, pdu, id, status, index, list, binding, oid, value;
    if (d == nullptr || !Read(d, 0, size, message) || message.tag != 0x30) return false;
    uint32_t number = 0;
    if (!Read(d, message.value, message.end, version) || !SmallInteger(d, version, number) || number != 0) return false;
    if (!Read(d, version.end, message.end, community) || community.tag != 0x04) return false;
    if (!Read(d, community.end, message.end, pdu) || pdu.tag != 0xA0) return false;
    if (!Read(d, pdu.value, pdu.end, id) || !SmallInteger(d, id, out.requestId)) return false;
    if (!Read(d, id.end, pdu.end, status) || !SmallInteger(d, status, number)) return false;
    if (!Read(d, status.end, pdu.end, index) || !SmallInteger(d, index, number)) return false;
    if (!Read(d, index.end, pdu.end, list) || list.tag != 0x30) return false;
    // A binding that ends with its list leaves no room for a second one.
    if (!Read(d, list.value, list.end, binding) || binding.tag != 0x30 || binding.end != list.end) return false;
    if (!Read(d, binding.value, binding.end, oid) || oid.tag != 0x06) return false;
    if (!Read(d, oid.end, binding.end, value) || value.tag != 0x05 || value.end != binding.end) return false;
    out.community.assign(reinterpret_cast<const char*>(d + community.value), community.end - community.value);
    out.oid.assign(d + oid.value, d + oid.end);
    std::vector<uint32_t> ids;
    if (!SubIds(d, oid.value, oid.end, ids)) return false;
    // 1.3.6.1.4.1.<enterprise>.1.2.2.<44.1.1.2.1 | 40.1.1.2>
    static const uint32_t kPrivate[] = {1, 3, 6, 1, 4, 1};
    static const uint32_t kD4[] = {1, 2, 2, 44, 1, 1, 2, 1};
    static const uint32_t kLegacy[] = {1, 2, 2, 40, 1, 1, 2};
    auto starts = [&](size_t at, const uint32_t* p, size_t n) {
        if (ids.size() < at + n) return false;
        for (size_t i = 0; i < n; ++i)
            if (ids[at + i] != p[i]) return false;
        return true;
    };
    if (!starts(0, kPrivate, 6)) return false;
    size_t at = 7;  // behind the enterprise number
    if (starts(at, kD4, 8)) {
        out.form = SnmpForm::D4;
        at += 8;
    } else if (starts(at, kLegacy, 7) && ids.size() >= at + 7 + 4) {
        out.form = SnmpForm::Legacy;
        at += 7 + 4;  // L + 3, 8, 0, L
    } else {
        return false;
    }
    // Each remaining number is one command byte, so a number above 255 refuses the request, as
    // does an empty rest.
    for (size_t i = at; i < ids.size(); ++i) {
        if (ids[i] > 255) return false;
        out.command.push_back(static_cast<uint8_t>(ids[i]));
    }
    return !out.command.empty();
}

Bytes WrapSnmp(const SnmpRequest& request, uint8_t errorStatus, const Bytes& reply, SnmpShape shape) {
    Bytes content{0x00};
    content.insert(content.end(), reply.begin(), reply.end());
    // Only the leading zero byte is left: the reply is missing, though the lengths around it are
    // right.
    if (shape == SnmpShape::ShortValue) content.resize(1);
    const Bytes binding = Tlv(0x30, Join({Tlv(0x06, request.oid), Tlv(0x04, content)}));
    Bytes list = Tlv(0x30, shape == SnmpShape::TwoBindings ? Join({binding, binding}) : binding);
    if (shape == SnmpShape::Deep) {
        // 200 sequences inside one another take the place of the value; their lengths are right,
        // only the depth is unusual.
        Bytes nested = Tlv(0x05, {});
        for (int i = 0; i < 200; ++i) nested = Tlv(0x30, nested);
        list = Tlv(0x30, Join({Tlv(0x30, Join({Tlv(0x06, request.oid), nested}))}));
    }
    const Bytes pdu = Tlv(0xA2, Join({Tlv(0x02, {static_cast<uint8_t>(request.requestId & 0xFF)}), Tlv(0x02, {errorStatus}),
                                      Tlv(0x02, {static_cast<uint8_t>(errorStatus != 0 ? 1 : 0)}), list}));
    const Bytes community(request.community.begin(), request.community.end());
    Bytes message = Tlv(0x30, Join({Tlv(0x02, {0x00}), Tlv(0x04, community), pdu}));
    if (shape == SnmpShape::BrokenLength) message.resize(message.size() - 3);  // lengths beyond the packet
    return message;
}

}  // namespace kv470emu
