// Status replies for the tests: binary ("@BDC ST2\r\n", data length, fields) and ASCII.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

using Bytes = std::vector<uint8_t>;

struct Field {
    uint8_t type;
    Bytes data;
};

// A binary reply; declared < 0 writes the real data length.
inline Bytes BinaryReply(std::initializer_list<Field> fields, int declared = -1) {
    Bytes data;
    for (const Field& f : fields) {
        data.push_back(f.type);
        data.push_back(static_cast<uint8_t>(f.data.size()));
        data.insert(data.end(), f.data.begin(), f.data.end());
    }
    const size_t n = declared < 0 ? data.size() : static_cast<size_t>(declared);
    Bytes out = {'@', 'B', 'D', 'C', ' ', 'S', 'T', '2', '\r', '\n', static_cast<uint8_t>(n & 0xFF), static_cast<uint8_t>(n >> 8)};
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

inline Bytes AsciiReply(const std::string& items, bool end = true) {
    std::string s = "@BDC ST\r\n" + items;
    Bytes out(s.begin(), s.end());
    if (end) out.push_back(0x0C);
    return out;
}

// Six ink entries of size 3: the KV470's cartridge codes in slot order, with these remains.
inline Field Inks(std::vector<uint8_t> remain, uint8_t size = 3) {
    static const uint8_t codes[][2] = {{5, 3}, {6, 4}, {3, 1}, {7, 5}, {1, 0}, {4, 2}};
    Field f{0x0F, {size}};
    for (size_t i = 0; i < remain.size(); ++i) {
        f.data.push_back(codes[i % 6][0]);
        f.data.push_back(codes[i % 6][1]);
        f.data.push_back(remain[i]);
        if (size == 4) f.data.push_back(static_cast<uint8_t>(0xA0 + i));
    }
    return f;
}
