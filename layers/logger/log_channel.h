// The debug-log channel as its reader sees it: the four named objects and the record layout.
// The reader (this layer) creates the objects; the system's modules only open them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kvlayers {

constexpr wchar_t kLogMutexName[] = L"Global\\E0F47BF7-898A-4655-A6E0-59B9CE2F04EF_KV470_MUTEX_BUFFER";
constexpr wchar_t kLogBufferReadyName[] = L"Global\\E0F47BF7-898A-4655-A6E0-59B9CE2F04EF_KV470_BUFFER_READY";
constexpr wchar_t kLogDataReadyName[] = L"Global\\E0F47BF7-898A-4655-A6E0-59B9CE2F04EF_KV470_DATA_READY";
constexpr wchar_t kLogBufferName[] = L"Global\\E0F47BF7-898A-4655-A6E0-59B9CE2F04EF_KV470_BUFFER";

constexpr size_t kLogRecordSize = 4096;
constexpr size_t kLogTextOffset = 9;
constexpr size_t kLogTextCapacity = kLogRecordSize - kLogTextOffset;  // 4087, with the zero

#pragma pack(push, 1)
struct LogRecordLayout {
    uint8_t level;
    uint32_t processId;
    uint32_t threadId;
    char text[kLogTextCapacity];
};
#pragma pack(pop)
static_assert(sizeof(LogRecordLayout) == kLogRecordSize, "debug-log record is 4096 bytes");
static_assert(offsetof(LogRecordLayout, text) == kLogTextOffset, "text starts at offset 9");

}  // namespace kvlayers

namespace kvlayers {

struct ParsedLogRecord {
    int level = 0;
    uint32_t processId = 0;
    uint32_t threadId = 0;
    const char* text = nullptr;  // points into the buffer; always terminated within it
    size_t textLength = 0;
};

// Reads one record out of a buffer of the channel. The text ends at its zero, or at the end
// of the record when a writer left none. False when the buffer is shorter than the header.
inline bool ParseLogRecord(const unsigned char* data, size_t size, ParsedLogRecord& out) {
    if (data == nullptr || size < kLogTextOffset) return false;
    out.level = data[0];
    out.processId = uint32_t(data[1]) | uint32_t(data[2]) << 8 | uint32_t(data[3]) << 16 | uint32_t(data[4]) << 24;
    out.threadId = uint32_t(data[5]) | uint32_t(data[6]) << 8 | uint32_t(data[7]) << 16 | uint32_t(data[8]) << 24;
    size_t limit = size < kLogRecordSize ? size : kLogRecordSize;
    out.text = reinterpret_cast<const char*>(data + kLogTextOffset);
    out.textLength = 0;
    while (kLogTextOffset + out.textLength < limit && out.text[out.textLength] != '\0') ++out.textLength;
    return true;
}

}  // namespace kvlayers
