// The BER codec of the status module's SNMPv1 messages: CBerObject (one node: tag, length,
// content or children) and CSnmpMessage (version, community, PDU header, binding list).
// Plain C++, every build. Decoding is bounded: lengths never reach past the bytes given and
// nodes nest at most kMaxBerDepth deep.
#pragma once

#include "driver/statusmonitor/utilities/StmObject.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr uint8_t BER_INTEGER = 0x02;
constexpr uint8_t BER_OCTET_STRING = 0x04;
constexpr uint8_t BER_NULL = 0x05;
constexpr uint8_t BER_OBJECT_ID = 0x06;
constexpr uint8_t BER_SEQUENCE = 0x30;
constexpr uint8_t SNMP_GET_REQUEST = 0xA0;
constexpr uint8_t SNMP_GET_RESPONSE = 0xA2;
constexpr int kMaxBerDepth = 16;

class CBerObject : public CStmObject {
public:
    CBerObject() = default;
    explicit CBerObject(uint8_t tag) : m_tag(tag) {}
    CBerObject(uint8_t tag, std::vector<uint8_t> content) : m_tag(tag), m_content(std::move(content)) {}
    ~CBerObject() override;

    // Tag 30 and every tag with both bits 0xA0 set hold children; 02, 04, 05, 06 content.
    static bool IsConstructed(uint8_t tag) { return tag == BER_SEQUENCE || (tag & 0xA0) == 0xA0; }
    static bool IsPrimitive(uint8_t tag) {
        return tag == BER_INTEGER || tag == BER_OCTET_STRING || tag == BER_NULL || tag == BER_OBJECT_ID;
    }

    // The length field for value v: one byte below 128, else 0x80 + k and k big-endian bytes
    // (k at most 4). False for a negative value.
    bool SetLength(int64_t value);
    // Reads a length field; the number of its bytes, or -1 (a long form of 0 or more than 4
    // bytes, or one that runs past n).
    int ParseLength(const uint8_t* bytes, size_t n);
    // The value length from the content or the children; false for a tag that has neither form.
    bool ComputeLength();
    bool Encode();
    // Decodes one node from its bytes (at least 2); false when anything runs past them.
    bool Decode(const uint8_t* bytes, size_t n, int depth = 0);

    CBerObject& AddChild(std::unique_ptr<CBerObject> child);

    uint8_t Tag() const { return m_tag; }
    uint32_t Length() const { return m_length; }
    const std::vector<uint8_t>& LengthBytes() const { return m_lengthBytes; }
    const std::vector<uint8_t>& Content() const { return m_content; }
    const std::vector<uint8_t>& Encoded() const { return m_encoded; }
    size_t TotalLength() const { return 1 + m_lengthBytes.size() + m_length; }
    const std::vector<std::unique_ptr<CBerObject>>& Children() const { return m_children; }

private:
    uint8_t m_tag = 0;
    std::vector<uint8_t> m_lengthBytes;
    uint32_t m_length = 0;
    std::vector<uint8_t> m_content;
    std::vector<uint8_t> m_encoded;
    std::vector<std::unique_ptr<CBerObject>> m_children;
};

class CSnmpMessage : public CStmObject {
public:
    ~CSnmpMessage() override = default;

    // Sequence of version, community and the PDU (request id, error status, error index, the
    // binding list); 0, or -1 when a node cannot be encoded or no binding list is set.
    int Encode();
    // Reads the raw packet into the fields; 0, or -1 on any other shape.
    int Decode(const uint8_t* packet, size_t n);

    uint8_t version = 0;
    char community[33] = {};  // up to 32 bytes, zero-terminated
    uint8_t pduTag = SNMP_GET_REQUEST;
    uint8_t requestId = 1;
    uint8_t errorStatus = 0;
    uint8_t errorIndex = 0;
    int32_t decodeResult = 0;
    std::unique_ptr<CBerObject> bindings;  // the variable-binding list (tag 30)
    std::vector<uint8_t> packet;           // the raw packet

    bool SetCommunity(const std::string& text);
};

// BER of an object identifier from its sub-identifiers (the first two joined as 40a + b), each
// in base 128.
std::vector<uint8_t> EncodeObjectId(const std::vector<uint32_t>& subIds);
// One sub-identifier in base 128 (0x81 0x48 for 200) appended to out.
void AppendSubId(std::vector<uint8_t>& out, uint32_t value);
