// Bounded little-endian reader over a resource of known size. Every read checks the bounds;
// after the first failed read the reader stays failed and reads give zeros.
#pragma once

#include <cstdint>
#include <cstring>

namespace kv::raster {

// The reader walks forward over a borrowed buffer, and callers may run a series of reads and test
// ok() once at the end.
class ByteReader {
public:
    // A negative size counts as 0. The buffer is not copied, so it must outlive the reader.
    ByteReader(const uint8_t* data, int64_t size) : data_(data), size_(size < 0 ? 0 : size) {}

    bool ok() const { return ok_; }
    int64_t position() const { return pos_; }
    int64_t remaining() const { return size_ - pos_; }

    // Has() is a check with an effect: asking for too much fails the reader for good, so don't use
    // it to probe.
    bool Has(int64_t n) {
        // Comparing n with what is left, not pos_ + n with the size, keeps a huge n from
        // overflowing. With size 10 and position 8, n = 3 fails since 3 > 2.
        if (!ok_ || n < 0 || n > size_ - pos_) {
            ok_ = false;
            return false;
        }
        return true;
    }
    void Skip(int64_t n) {
        if (Has(n)) pos_ += n;
    }
    const uint8_t* Take(int64_t n) {
        if (!Has(n)) return nullptr;
        const uint8_t* p = data_ + pos_;
        // The position moves only after a successful check.
        pos_ += n;
        return p;
    }
    void Bytes(void* out, int64_t n) {
        // A zero count returns before the check, so neither pointer is used.
        if (n == 0) return;
        const uint8_t* p = Take(n);
        if (p) std::memcpy(out, p, static_cast<size_t>(n));
        else if (n > 0) std::memset(out, 0, static_cast<size_t>(n));
    }
    uint8_t U8() {
        const uint8_t* p = Take(1);
        return p ? p[0] : 0;
    }
    int8_t I8() { return static_cast<int8_t>(U8()); }
    uint16_t U16() {
        const uint8_t* p = Take(2);
        return p ? static_cast<uint16_t>(p[0] | (p[1] << 8)) : 0;
    }
    int16_t I16() { return static_cast<int16_t>(U16()); }
    uint32_t U32() {
        const uint8_t* p = Take(4);
        return p ? static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                       (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24)
                 : 0;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    void Fail() { ok_ = false; }

private:
    const uint8_t* data_;
    int64_t size_;
    int64_t pos_ = 0;
    bool ok_ = true;
};

}  // namespace kv::raster
