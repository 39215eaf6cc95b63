#include "driver/statusmonitor/interface/JobParameterBlock.h"

namespace {

uint32_t Word(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// [offset, offset + length) lies within size.
bool Within(uint64_t offset, uint64_t length, size_t size) { return offset <= size && length <= size - offset; }

constexpr size_t kHeaderBytes = 24;
constexpr size_t kEntryBytes = 16;

}  // namespace

uint32_t JobParameterBlockSize(const uint8_t* block, size_t available) {
    if (block == nullptr || available < 4) return 0;
    return Word(block);
}

bool ParseDecimalText16(const uint8_t* text, size_t bytes, uint32_t& value) {
    uint64_t v = 0;
    size_t digits = 0;
    for (size_t i = 0; i + 1 < bytes; i += 2) {
        const uint16_t ch = static_cast<uint16_t>(text[i] | text[i + 1] << 8);
        if (ch == 0) {
            if (digits == 0) return false;
            value = static_cast<uint32_t>(v);
            return true;
        }
        if (ch < u'0' || ch > u'9') return false;
        v = v * 10 + (ch - u'0');
        if (v > UINT32_MAX) return false;
        ++digits;
    }
    return false;  // no terminating zero within the entry
}

bool ParseJobParameterBlock(const uint8_t* block, size_t size, JobParameterInfo& out) {
    out = JobParameterInfo{};
    if (block == nullptr || size < kHeaderBytes) return false;
    const uint32_t total = Word(block);
    if (total == 0) return false;
    if (total < size) size = total;  // the block says how much of it is its own
    if (size < kHeaderBytes) return false;
    const uint32_t dirOffset = Word(block + 4);
    const uint32_t dirBytes = Word(block + 8);
    const uint32_t entries = Word(block + 16);
    const uint32_t flagBytes = Word(block + 20);

    // The flag-byte area follows the directory.
    const uint64_t flagOffset = static_cast<uint64_t>(dirOffset) + dirBytes;
    if (Within(flagOffset, flagBytes, size)) {
        for (uint32_t i = 0; i < flagBytes; ++i) {
            if (block[flagOffset + i] == 7) {
                out.filePortFlag = true;
                break;
            }
        }
    }
    if (!Within(dirOffset, dirBytes, size)) return true;
    uint64_t count = dirBytes / kEntryBytes;
    if (entries < count) count = entries;
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t* entry = block + dirOffset + i * kEntryBytes;
        const uint32_t offset = Word(entry), length = Word(entry + 4), id = Word(entry + 8);
        if (offset == 0 || !Within(offset, length, size)) continue;
        uint32_t value = 0;
        if (id == kJobParamEntryJobId && !out.hasJobId && ParseDecimalText16(block + offset, length, value)) {
            out.hasJobId = true;
            out.jobId = value;
        } else if (id == kJobParamEntryGenuineJobId && !out.hasGenuineJobId &&
                   ParseDecimalText16(block + offset, length, value)) {
            out.hasGenuineJobId = true;
            out.genuineJobId = value;
        }
    }
    return true;
}
