#include "driver/statusmonitor/window/RequestBlock.h"

#include <cstring>
#include <string>

namespace {

uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// [offset, offset + size) inside [0, total).
bool Inside(uint64_t offset, uint64_t size, uint64_t total) { return offset <= total && size <= total - offset; }

// A zero-terminated wide (UTF-16 little-endian) decimal text of at most 10 digits; false when it
// does not convert.
bool DecimalText(const uint8_t* p, size_t bytes, uint32_t& value) {
    uint64_t v = 0;
    size_t digits = 0;
    for (size_t i = 0; i + 1 < bytes; i += 2) {
        const uint16_t c = static_cast<uint16_t>(p[i] | (p[i + 1] << 8));
        if (c == 0) break;
        if (c < '0' || c > '9' || ++digits > 10) return false;
        v = v * 10 + (c - '0');
    }
    if (digits == 0 || v > 0xFFFFFFFFull) return false;
    value = static_cast<uint32_t>(v);
    return true;
}

bool TextEnds(const uint8_t* p, size_t bytes) {
    for (size_t i = 0; i + 1 < bytes; i += 2)
        if (p[i] == 0 && p[i + 1] == 0) return true;
    return false;
}

}  // namespace

bool ParseRequestBlock(const uint8_t* data, size_t received, StmRequest& out) {
    if (data == nullptr || received < sizeof(StmRequestHeader)) return false;
    const uint64_t total = U32(data);
    if (total != received) return false;
    const uint64_t directory = U32(data + 4), directorySize = U32(data + 8), count = U32(data + 16),
                   requestSize = U32(data + 20);
    if (!Inside(directory, directorySize, total) || count > directorySize / sizeof(StmRequestEntry)) return false;
    const uint64_t requestArea = directory + directorySize;
    if (!Inside(requestArea, requestSize, total)) return false;
    StmRequest request;
    for (uint64_t i = 0; i < requestSize; ++i)
        if (data[requestArea + i] == kRequestPopupWithoutJob) request.popupWithoutJob = true;
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t* entry = data + directory + i * sizeof(StmRequestEntry);
        const uint64_t offset = U32(entry), size = U32(entry + 4);
        const uint32_t type = U32(entry + 8);
        if (!Inside(offset, size, total) || !TextEnds(data + offset, static_cast<size_t>(size))) return false;
        uint32_t value = 0;
        if (!DecimalText(data + offset, static_cast<size_t>(size), value)) continue;  // texts that do not convert
        if (type == kRequestItemJobId) {
            request.hasJobId = true;
            request.jobId = value;
        } else if (type == kRequestItemOption) {
            request.hasOption = true;
            request.option = value;
        } else if (type == kRequestItemGenuineJobId) {
            request.hasGenuineJobId = true;
            request.genuineJobId = value;
        }
    }
    out = request;
    return true;
}

std::vector<uint8_t> BuildRequestBlock(int64_t jobId, int64_t option, int64_t genuineJobId, bool popupWithoutJob) {
    std::vector<uint8_t> block(sizeof(StmRequestBlock), 0);
    uint8_t* p = block.data();
    Put32(p, sizeof(StmRequestBlock));
    Put32(p + 4, offsetof(StmRequestBlock, entries));
    Put32(p + 8, sizeof(StmRequestEntry) * 3);
    Put32(p + 12, 260);
    Put32(p + 16, 3);
    Put32(p + 20, 1);
    p[offsetof(StmRequestBlock, request)] = popupWithoutJob ? kRequestPopupWithoutJob : 0;
    const int64_t values[3] = {jobId, option, genuineJobId};
    const uint32_t types[3] = {kRequestItemJobId, kRequestItemOption, kRequestItemGenuineJobId};
    for (int i = 0; i < 3; ++i) {
        const size_t offset = offsetof(StmRequestBlock, items) + static_cast<size_t>(i) * 260;
        uint8_t* entry = p + offsetof(StmRequestBlock, entries) + static_cast<size_t>(i) * sizeof(StmRequestEntry);
        Put32(entry, static_cast<uint32_t>(offset));
        Put32(entry + 4, 260);
        Put32(entry + 8, types[i]);
        if (values[i] < 0) continue;
        const std::string text = std::to_string(values[i]);
        for (size_t k = 0; k < text.size() && k < 129; ++k) p[offset + 2 * k] = static_cast<uint8_t>(text[k]);
    }
    return block;
}
