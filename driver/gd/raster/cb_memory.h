// Memory of a pass-layout job: every block comes from the caller's allocate callback and goes
// back through its free callback. The counter keeps the live and peak byte figures, so the
// memory query can report what a job really allocates.
#pragma once

#include <cstdint>
#include <new>
#include <utility>

#include "driver/gd/raster/irac.h"

namespace kv::raster {

struct CbMemory {
    const IracCallbacks* callbacks = nullptr;
    int64_t liveBytes = 0;
    int64_t peakBytes = 0;
    int64_t blocks = 0;

    void* Allocate(uint64_t bytes) {
        if (bytes == 0 || bytes > 0x7FFFFFFFull) return nullptr;
        void* p = callbacks->allocate(static_cast<uint32_t>(bytes));
        if (!p) return nullptr;
        callbacks->fill(p, 0, static_cast<uint32_t>(bytes));
        liveBytes += static_cast<int64_t>(bytes);
        ++blocks;
        if (liveBytes > peakBytes) peakBytes = liveBytes;
        return p;
    }
    void Free(void* p, uint64_t bytes) {
        if (!p) return;
        callbacks->free(p);
        liveBytes -= static_cast<int64_t>(bytes);
        --blocks;
    }
};

// An owned array of n elements from the job's callbacks, zero-filled, then default-constructed.
template <class T>
class CbArray {
public:
    CbArray() = default;
    CbArray(const CbArray&) = delete;
    CbArray& operator=(const CbArray&) = delete;
    CbArray(CbArray&& o) noexcept { Swap(o); }
    CbArray& operator=(CbArray&& o) noexcept {
        if (this != &o) {
            Reset();
            Swap(o);
        }
        return *this;
    }
    ~CbArray() { Reset(); }

    // Allocates n elements (n = 0 leaves the array empty and succeeds). False on failure.
    bool Allocate(CbMemory* mem, int64_t n, int64_t extraBytes = 0) {
        Reset();
        if (n < 0) return false;
        if (n == 0 && extraBytes == 0) return true;
        const uint64_t bytes = static_cast<uint64_t>(n) * sizeof(T) + static_cast<uint64_t>(extraBytes);
        void* p = mem->Allocate(bytes);
        if (!p) return false;
        mem_ = mem;
        data_ = static_cast<T*>(p);
        size_ = n;
        bytes_ = bytes;
        for (int64_t i = 0; i < n; ++i) new (data_ + i) T();
        return true;
    }
    void Reset() {
        if (!data_) return;
        for (int64_t i = 0; i < size_; ++i) data_[i].~T();
        mem_->Free(data_, bytes_);
        data_ = nullptr;
        size_ = 0;
        bytes_ = 0;
        mem_ = nullptr;
    }

    T* data() { return data_; }
    const T* data() const { return data_; }
    int32_t size() const { return static_cast<int32_t>(size_); }
    bool empty() const { return size_ == 0; }
    T& operator[](int64_t i) { return data_[i]; }
    const T& operator[](int64_t i) const { return data_[i]; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }

private:
    void Swap(CbArray& o) noexcept {
        std::swap(mem_, o.mem_);
        std::swap(data_, o.data_);
        std::swap(size_, o.size_);
        std::swap(bytes_, o.bytes_);
    }
    CbMemory* mem_ = nullptr;
    T* data_ = nullptr;
    int64_t size_ = 0;
    uint64_t bytes_ = 0;
};

}  // namespace kv::raster
