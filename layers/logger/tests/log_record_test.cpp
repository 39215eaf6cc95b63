#include "layers/logger/log_channel.h"
#include "layers/logger/log_line.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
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

TEST(LogLine, TabSeparatedWithTheTextsLineEndsReplacedByOne) {
    EXPECT_EQ(kvlayers::FormatLogLine(3, 4294967295u, 12, "[ZUL]a.cpp(1)\tF\tmsg\r\n\n"),
              "3\t4294967295\t12\t[ZUL]a.cpp(1)\tF\tmsg\n");
    EXPECT_EQ(kvlayers::FormatLogLine(255, 0, 0, "\n\r"), "255\t0\t0\t\n");
    // Line ends inside the text stay as they are.
    EXPECT_EQ(kvlayers::FormatLogLine(1, 2, 3, "a\nb\n"), "1\t2\t3\ta\nb\n");
}

// The writer of a record is its tag and source file.
TEST(LogLine, ModuleOfARecordText) {
    const struct {
        const char* text;
        const char* module;
    } cases[] = {
        {"[ZUL]MachineOperation.cpp(65)\tCMachineOperation::OnNozzleCheck\tIN", "[ZUL] MachineOperation.cpp"},
        {"[ZUL]\tno file", "[ZUL]"},
        {"[ZUL]text without a line (but a parenthesis later)", "[ZUL]"},
        {"plain text", "(untagged)"},
        {"[ZUL]/work/common/ZULModulePath.cpp(40)\tCZULModulePath::Get\tfailed", "[ZUL] ZULModulePath.cpp"},
        {"[ZUL]C:\\src\\HIDInfo.cpp(7)\tx", "[ZUL] HIDInfo.cpp"},
        {"[unterminated tag", "(untagged)"},
        {"[ZUL]zul_job.cpp(120)\tStart\tok", "[ZUL] zul_job.cpp"},
        {"[ZUL]C:\\src\\zul\\zul_job.cpp(7) x", "[ZUL] zul_job.cpp"},
        {"[ZUL]src/zul_job.cpp(7)", "[ZUL] zul_job.cpp"},
        {"[ZUL]no line here", "[ZUL]"},
        {"[ZUL]a file.cpp(3)", "[ZUL]"},     // a blank in the name
        {"[ZUL]zul.cpp()", "[ZUL]"},         // no line number
        {"[ZUL]zul.cpp(12", "[ZUL]"},        // not closed
        {"[ZUL]zul.cpp(12x)", "[ZUL]"},      // not a number
        {"[ZUL](12)", "[ZUL]"},              // no file
        {"[ZUL]dir/(12)", "[ZUL]"},          // a folder without a file
        {"[ABCDEFGHIJKLMNO]f.c(1)", "[ABCDEFGHIJKLMNO] f.c"},  // the longest tag
        {"[ABCDEFGHIJKLMNOP]f.c(1)", "(untagged)"},
        {"[ZUL", "(untagged)"},
        {"ZUL]x.cpp(1)", "(untagged)"},
        {"", "(untagged)"},
    };
    for (const auto& c : cases) EXPECT_EQ(kvlayers::LogRecordModule(c.text), c.module) << c.text;
}

}  // namespace
