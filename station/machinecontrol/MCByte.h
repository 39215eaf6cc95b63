// Owned byte buffers in which commands and replies travel, and the command-table element value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CMCByte {
public:
    CMCByte() = default;
    CMCByte(const void* data, size_t length) { Assign(data, length, 0); }
    explicit CMCByte(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    virtual ~CMCByte() = default;
    CMCByte(const CMCByte&) = default;
    CMCByte& operator=(const CMCByte&) = default;
    CMCByte(CMCByte&&) = default;
    CMCByte& operator=(CMCByte&&) = default;

    uint64_t GetSize() const { return m_bytes.size(); }
    const uint8_t* GetDataPtr() const { return m_bytes.empty() ? nullptr : m_bytes.data(); }
    uint8_t* GetDataPtr() { return m_bytes.empty() ? nullptr : m_bytes.data(); }
    bool IsEmpty() const { return m_bytes.empty(); }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

    // Replaces the bytes: max(length, capacity) bytes, the first `length` copied, the rest zero.
    // A null source leaves the buffer empty.
    void Assign(const void* source, size_t length, size_t capacity = 0);
    // With data: a buffer of newSize bytes receives these bytes and then the other's.
    // Empty: becomes a copy of the other.
    void Append(const CMCByte& other, size_t newSize);
    void Append(const CMCByte& other) { Append(other, m_bytes.size() + other.m_bytes.size()); }
    void Clear() { m_bytes.clear(); }

    static CMCByte FromUInt32(uint32_t value);
    // Order 0: least significant byte first; any other order: most significant first.
    static CMCByte FromUInt16(uint16_t value, int order);
    // Two hex digits per byte in the order written; an odd count makes the first digit a byte.
    static CMCByte FromHex(const std::string& text);
    static CMCByte FromString(const std::string& text) { return CMCByte(text.data(), text.size()); }

    // The first two bytes as a 16-bit number (missing bytes count as zero).
    uint16_t ToUInt16(int order) const;
    // The bytes as text up to the first zero byte.
    std::string ToString() const;

    bool operator==(const CMCByte& other) const { return m_bytes == other.m_bytes; }
    bool operator!=(const CMCByte& other) const { return m_bytes != other.m_bytes; }

protected:
    std::vector<uint8_t> m_bytes;
};

CMCByte operator+(const CMCByte& a, const CMCByte& b);

// Kind codes of command-table elements (from their type attribute).
enum MCCmdKind : uint16_t {
    MCCmdKind_None = 0,
    MCCmdKind_Dorvan = 1,
    MCCmdKind_Remote = 2,
    MCCmdKind_D4 = 3,
    MCCmdKind_Byte = 17,
    MCCmdKind_Word = 18,
    MCCmdKind_String = 19,
    MCCmdKind_Static = 33,
    MCCmdKind_Dynamic = 34,
    MCCmdKind_Array = 35,
};

// One element of the command table: its bytes (the value), max size, terminator, name, kind.
class CMCByteCommand : public CMCByte {
public:
    CMCByteCommand() = default;
    CMCByteCommand(const CMCByteCommand& other);
    CMCByteCommand& operator=(const CMCByteCommand& other);

    uint64_t GetMaxSize() const { return m_maxSize; }
    void SetMaxSize(uint64_t size) { m_maxSize = size; }
    const CMCByte* GetTerminator() const { return m_terminator.get(); }
    void SetTerminator(const CMCByte& terminator) { m_terminator = std::make_unique<CMCByte>(terminator); }
    void ClearTerminator() { m_terminator.reset(); }
    const std::wstring& GetName() const { return m_name; }
    void SetName(const std::wstring& name) { m_name = name; }
    uint16_t GetKind() const { return m_kind; }
    void SetKind(uint16_t kind) { m_kind = kind; }

    // The value := bytes; max size grows to fit.
    void SetValue(const uint8_t* data, size_t length);
    // Reads this element's value from a reply (remaining bytes at `reply`); returns the value
    // length (a terminator is not counted). Never reads beyond `remaining`.
    uint64_t ReadValue(const uint8_t* reply, uint64_t remaining);

private:
    uint64_t m_maxSize = 0;
    std::unique_ptr<CMCByte> m_terminator;
    std::wstring m_name;
    uint16_t m_kind = 0;
};
