#include "station/machinecontrol/MCByte.h"

#include <algorithm>
#include <cstring>

void CMCByte::Assign(const void* source, size_t length, size_t capacity)
{
    m_bytes.clear();
    if (source == nullptr) {
        return;
    }
    m_bytes.assign(std::max(length, capacity), 0);
    if (length > 0) {
        std::memcpy(m_bytes.data(), source, length);
    }
}

void CMCByte::Append(const CMCByte& other, size_t newSize)
{
    if (m_bytes.empty()) {
        m_bytes = other.m_bytes;
        return;
    }
    std::vector<uint8_t> joined(newSize, 0);
    const size_t first = std::min(newSize, m_bytes.size());
    std::copy_n(m_bytes.begin(), first, joined.begin());
    const size_t second = std::min(newSize - first, other.m_bytes.size());
    std::copy_n(other.m_bytes.begin(), second, joined.begin() + static_cast<std::ptrdiff_t>(first));
    m_bytes.swap(joined);
}

CMCByte operator+(const CMCByte& a, const CMCByte& b)
{
    std::vector<uint8_t> joined(a.Bytes());
    joined.insert(joined.end(), b.Bytes().begin(), b.Bytes().end());
    return CMCByte(std::move(joined));
}

CMCByte CMCByte::FromUInt32(uint32_t value)
{
    const uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                          static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    return CMCByte(b, 4);
}

CMCByte CMCByte::FromUInt16(uint16_t value, int order)
{
    const uint8_t lo = static_cast<uint8_t>(value);
    const uint8_t hi = static_cast<uint8_t>(value >> 8);
    const uint8_t le[2] = {lo, hi};
    const uint8_t be[2] = {hi, lo};
    return CMCByte(order == 0 ? le : be, 2);
}

namespace {
int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Base-16 conversion of one or two digits: it stops at the first character that is no digit.
uint8_t HexPair(const char* text, size_t count)
{
    int value = 0;
    for (size_t i = 0; i < count; ++i) {
        const int digit = HexDigit(text[i]);
        if (digit < 0) {
            break;
        }
        value = value * 16 + digit;
    }
    return static_cast<uint8_t>(value);
}
}  // namespace

CMCByte CMCByte::FromHex(const std::string& text)
{
    std::vector<uint8_t> out;
    size_t i = 0;
    if (text.size() % 2 == 1) {
        out.push_back(HexPair(text.data(), 1));
        i = 1;
    }
    for (; i + 1 < text.size(); i += 2) {
        out.push_back(HexPair(text.data() + i, 2));
    }
    return CMCByte(std::move(out));
}

uint16_t CMCByte::ToUInt16(int order) const
{
    const uint8_t b0 = m_bytes.size() > 0 ? m_bytes[0] : 0;
    const uint8_t b1 = m_bytes.size() > 1 ? m_bytes[1] : 0;
    return order == 0 ? static_cast<uint16_t>(b0 | (b1 << 8)) : static_cast<uint16_t>((b0 << 8) | b1);
}

std::string CMCByte::ToString() const
{
    const auto zero = std::find(m_bytes.begin(), m_bytes.end(), uint8_t{0});
    return std::string(m_bytes.begin(), zero);
}

CMCByteCommand::CMCByteCommand(const CMCByteCommand& other)
    : CMCByte(other), m_maxSize(other.m_maxSize),
      m_terminator(other.m_terminator ? std::make_unique<CMCByte>(*other.m_terminator) : nullptr),
      m_name(other.m_name), m_kind(other.m_kind) {}

CMCByteCommand& CMCByteCommand::operator=(const CMCByteCommand& other)
{
    if (this != &other) {
        CMCByte::operator=(other);
        m_maxSize = other.m_maxSize;
        m_terminator = other.m_terminator ? std::make_unique<CMCByte>(*other.m_terminator) : nullptr;
        m_name = other.m_name;
        m_kind = other.m_kind;
    }
    return *this;
}

void CMCByteCommand::SetValue(const uint8_t* data, size_t length)
{
    if (data == nullptr || length == 0) {
        m_bytes.clear();
    } else {
        m_bytes.assign(data, data + length);
    }
    m_maxSize = std::max<uint64_t>(m_maxSize, m_bytes.size());
}

uint64_t CMCByteCommand::ReadValue(const uint8_t* reply, uint64_t remaining)
{
    size_t length = 0;
    if (m_terminator && !m_terminator->IsEmpty()) {
        if (remaining == 0 || reply == nullptr) {
            return m_bytes.size();
        }
        const std::vector<uint8_t>& term = m_terminator->Bytes();
        bool found = false;
        for (uint64_t pos = 0; pos + term.size() <= remaining; ++pos) {
            if (std::memcmp(reply + pos, term.data(), term.size()) == 0) {
                length = static_cast<size_t>(pos);
                found = true;
                break;
            }
        }
        if (!found) {
            return m_bytes.size();
        }
    } else {
        length = static_cast<size_t>(std::min<uint64_t>(remaining, m_maxSize));
        if (reply == nullptr) {
            length = 0;
        }
    }
    m_bytes.assign(reply, reply + length);
    m_maxSize = std::max<uint64_t>(m_maxSize, length);
    return length;
}
