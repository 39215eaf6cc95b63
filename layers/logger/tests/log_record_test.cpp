#include "layers/logger/log_channel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

std::vector<unsigned char> Record(int level, uint32_t pid, uint32_t tid, const char* text) {
    std::vector<unsigned char> b(kvlayers::kLogRecordSize, 0xCC);
    b[0] = static_cast<unsigned char>(level);
    std::memcpy(&b[1], &pid, 4);
    std::memcpy(&b[5], &tid, 4);
    std::memcpy(&b[9], text, std::strlen(text) + 1);
    return b;
}

TEST(LogRecord, ReadsHeaderLittleEndianAndTextToItsZero) {
    auto b = Record(99, 0x01020304, 0xA0B0C0D0, "[ZUL]a.cpp(1)\tF\tmsg\n");
    kvlayers::ParsedLogRecord r;
    ASSERT_TRUE(kvlayers::ParseLogRecord(b.data(), b.size(), r));
    EXPECT_EQ(r.level, 99);
    EXPECT_EQ(r.processId, 0x01020304u);
    EXPECT_EQ(r.threadId, 0xA0B0C0D0u);
    EXPECT_EQ(std::string(r.text, r.textLength), "[ZUL]a.cpp(1)\tF\tmsg\n");
}

TEST(LogRecord, UnterminatedTextStopsAtTheRecordEnd) {
    std::vector<unsigned char> b(kvlayers::kLogRecordSize + 100, 'x');
    kvlayers::ParsedLogRecord r;
    ASSERT_TRUE(kvlayers::ParseLogRecord(b.data(), b.size(), r));
    EXPECT_EQ(r.textLength, kvlayers::kLogTextCapacity);
}

TEST(LogRecord, ShortBuffers) {
    std::vector<unsigned char> b(8, 1);
    kvlayers::ParsedLogRecord r;
    EXPECT_FALSE(kvlayers::ParseLogRecord(b.data(), b.size(), r));
    EXPECT_FALSE(kvlayers::ParseLogRecord(nullptr, 4096, r));
    b.resize(12, 'y');
    ASSERT_TRUE(kvlayers::ParseLogRecord(b.data(), b.size(), r));
    EXPECT_EQ(r.textLength, 3u);
}

}  // namespace
