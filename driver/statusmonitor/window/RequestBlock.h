// The request block a starter hands to the status window (through PrStartView, or from another
// process through WM_COPYDATA): a header, a directory of items, a request area of one code per
// byte and the items' data, every number a 32-bit little-endian value. The starter's form is
// 869 bytes (three items of 260 bytes: the job id, the option, the genuine job id, each a
// zero-terminated wide decimal text). Plain C++ in every build.
//
// A block from outside is taken only whole: its declared total size must equal the bytes
// received, the directory, the request area and every item must lie inside it, and each item's
// text must end within its slot; otherwise nothing of it is taken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint32_t kRequestItemJobId = 10;
constexpr uint32_t kRequestItemOption = 11;
constexpr uint32_t kRequestItemGenuineJobId = 12;
constexpr uint8_t kRequestPopupWithoutJob = 8;

#pragma pack(push, 1)
struct StmRequestHeader {
    uint32_t totalSize;      // bytes of the whole block (869)
    uint32_t directoryOffset;  // 40
    uint32_t directorySize;  // 48: three entries
    uint32_t slotSize;       // 260
    uint32_t itemCount;      // 3
    uint32_t requestSize;    // 1
    uint8_t reserved[16];
};
struct StmRequestEntry {
    uint32_t offset;  // of the item's data from the block's start
    uint32_t size;    // bytes
    uint32_t type;    // kRequestItem*
    uint32_t reserved;
};
// The starter's block.
struct StmRequestBlock {
    StmRequestHeader header;
    StmRequestEntry entries[3];
    uint8_t request[1];
    uint8_t items[3][260];
};
#pragma pack(pop)
static_assert(sizeof(StmRequestHeader) == 40, "request header");
static_assert(sizeof(StmRequestEntry) == 16, "request directory entry");
static_assert(sizeof(StmRequestBlock) == 869, "the starter's request block is 869 bytes in both builds");

struct StmRequest {
    bool popupWithoutJob = false;  // a request code 8
    bool hasJobId = false;
    uint32_t jobId = 0;
    bool hasOption = false;
    uint32_t option = 0;
    bool hasGenuineJobId = false;
    uint32_t genuineJobId = 0;
};

// False (and `out` untouched) when the block is not whole as said above.
bool ParseRequestBlock(const uint8_t* data, size_t received, StmRequest& out);
// The starter's 869-byte block; a negative value leaves that item's text empty.
std::vector<uint8_t> BuildRequestBlock(int64_t jobId, int64_t option, int64_t genuineJobId, bool popupWithoutJob);
