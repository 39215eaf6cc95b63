#include "driver/statusmonitor/acquisition/SnmpMessage.h"

#include <algorithm>
#include <cstring>

CBerObject::~CBerObject() = default;

bool CBerObject::SetLength(int64_t value) {
    if (value < 0 || value > 0xFFFFFFFFll) return false;
    m_lengthBytes.clear();
    m_length = static_cast<uint32_t>(value);
    if (value < 128) {
        m_lengthBytes.push_back(static_cast<uint8_t>(value));
        return true;
    }
    int k = 1;
    while (k < 4 && (value >> (8 * k)) != 0) ++k;
    m_lengthBytes.push_back(static_cast<uint8_t>(0x80 + k));
    for (int i = k - 1; i >= 0; --i) m_lengthBytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return true;
}

int CBerObject::ParseLength(const uint8_t* bytes, size_t n) {
    if (n == 0) return -1;
    m_lengthBytes.clear();
    if (bytes[0] < 0x80) {
        m_length = bytes[0];
        m_lengthBytes.push_back(bytes[0]);
        return 1;
    }
    const size_t k = bytes[0] & 0x7F;
    if (k == 0 || k > 4 || k + 1 > n) return -1;
    uint32_t v = 0;
    for (size_t i = 1; i <= k; ++i) v = v << 8 | bytes[i];
    m_length = v;
    m_lengthBytes.assign(bytes, bytes + k + 1);
    return static_cast<int>(k + 1);
}

bool CBerObject::ComputeLength() {
    if (IsConstructed(m_tag)) {
        uint64_t sum = 0;
        for (auto& child : m_children) {
            if (!child->ComputeLength()) return false;
            sum += child->TotalLength();
        }
        return SetLength(static_cast<int64_t>(sum));
    }
    if (!IsPrimitive(m_tag)) return false;
    return SetLength(static_cast<int64_t>(m_content.size()));
}

bool CBerObject::Encode() {
    if (!ComputeLength()) return false;
    m_encoded.clear();
    m_encoded.push_back(m_tag);
    m_encoded.insert(m_encoded.end(), m_lengthBytes.begin(), m_lengthBytes.end());
    if (IsConstructed(m_tag)) {
        for (auto& child : m_children) {
            if (!child->Encode()) return false;
            m_encoded.insert(m_encoded.end(), child->m_encoded.begin(), child->m_encoded.end());
        }
    } else {
        m_encoded.insert(m_encoded.end(), m_content.begin(), m_content.end());
    }
    return true;
}

bool CBerObject::Decode(const uint8_t* bytes, size_t n, int depth) {
    if (bytes == nullptr || n < 2 || depth > kMaxBerDepth) return false;
    m_tag = bytes[0];
    const int lenBytes = ParseLength(bytes + 1, n - 1);
    if (lenBytes < 0) return false;
    const size_t header = 1 + static_cast<size_t>(lenBytes);
    if (m_length > n - header) return false;
    const uint8_t* value = bytes + header;
    m_children.clear();
    m_content.clear();
    if (IsConstructed(m_tag)) {
        size_t at = 0;
        while (at < m_length) {
            auto child = std::make_unique<CBerObject>();
            if (!child->Decode(value + at, m_length - at, depth + 1)) return false;
            at += child->TotalLength();
            m_children.push_back(std::move(child));
        }
    } else {
        m_content.assign(value, value + m_length);
    }
    m_encoded.assign(bytes, bytes + header + m_length);
    return true;
}

CBerObject& CBerObject::AddChild(std::unique_ptr<CBerObject> child) {
    m_children.push_back(std::move(child));
    return *m_children.back();
}

bool CSnmpMessage::SetCommunity(const std::string& text) {
    if (text.size() > 32) return false;
    std::memset(community, 0, sizeof(community));
    std::memcpy(community, text.data(), text.size());
    return true;
}

namespace {

std::unique_ptr<CBerObject> ByteInteger(uint8_t v) { return std::make_unique<CBerObject>(BER_INTEGER, std::vector<uint8_t>{v}); }

// A copy of a decoded or built node (the binding list stays the caller's).
std::unique_ptr<CBerObject> Clone(const CBerObject& node) {
    auto out = std::make_unique<CBerObject>();
    out->Decode(node.Encoded().data(), node.Encoded().size());
    return out;
}

bool OneByteInteger(const CBerObject& node, uint8_t& out) {
    if (node.Tag() != BER_INTEGER || node.Content().size() != 1) return false;
    out = node.Content()[0];
    return true;
}

}  // namespace

int CSnmpMessage::Encode() {
    if (!bindings || bindings->Tag() != BER_SEQUENCE || !bindings->Encode()) return -1;
    CBerObject root(BER_SEQUENCE);
    root.AddChild(ByteInteger(version));
    const size_t communityLength = strnlen(community, 32);
    root.AddChild(std::make_unique<CBerObject>(BER_OCTET_STRING, std::vector<uint8_t>(community, community + communityLength)));
    CBerObject& pdu = root.AddChild(std::make_unique<CBerObject>(pduTag));
    if (!CBerObject::IsConstructed(pduTag)) return -1;
    pdu.AddChild(ByteInteger(requestId));
    pdu.AddChild(ByteInteger(errorStatus));
    pdu.AddChild(ByteInteger(errorIndex));
    pdu.AddChild(Clone(*bindings));
    if (!root.Encode()) return -1;
    packet = root.Encoded();
    return 0;
}

int CSnmpMessage::Decode(const uint8_t* bytes, size_t n) {
    decodeResult = -1;
    CBerObject root;
    if (!root.Decode(bytes, n) || root.Tag() != BER_SEQUENCE || root.Children().size() < 3) return -1;
    const auto& top = root.Children();
    const CBerObject& name = *top[1];
    if (!OneByteInteger(*top[0], version) || name.Tag() != BER_OCTET_STRING || name.Content().size() > 32 ||
        (top[2]->Tag() & 0xA0) != 0xA0)
        return -1;
    const auto& pdu = top[2]->Children();
    if (pdu.size() < 4 || !OneByteInteger(*pdu[0], requestId) || !OneByteInteger(*pdu[1], errorStatus) ||
        !OneByteInteger(*pdu[2], errorIndex) || pdu[3]->Tag() != BER_SEQUENCE)
        return -1;
    // An empty community (a zero-length OCTET STRING) has no bytes to copy: its content is an
    // empty vector, whose data may be null.
    std::memset(community, 0, sizeof(community));
    std::copy(name.Content().begin(), name.Content().end(), community);
    pduTag = top[2]->Tag();
    bindings = Clone(*pdu[3]);
    packet.assign(bytes, bytes + n);
    decodeResult = 0;
    return 0;
}

void AppendSubId(std::vector<uint8_t>& out, uint32_t value) {
    uint8_t groups[5];
    int k = 0;
    do {
        groups[k++] = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (k > 1) out.push_back(static_cast<uint8_t>(0x80 | groups[--k]));
    out.push_back(groups[0]);
}

std::vector<uint8_t> EncodeObjectId(const std::vector<uint32_t>& subIds) {
    std::vector<uint8_t> out;
    if (subIds.size() < 2) return out;
    AppendSubId(out, subIds[0] * 40 + subIds[1]);
    for (size_t i = 2; i < subIds.size(); ++i) AppendSubId(out, subIds[i]);
    return out;
}
