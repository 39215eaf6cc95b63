// The bounded string helpers and the log formatters of the driver configuration module.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "driver/ui/common/DrvLog.h"
#include "driver/ui/common/SafeString.h"
#include "station/common/ZULLog.h"

namespace kv::driverui {
namespace {

TEST(SafeString, CopiesAreTerminatedAndReportWhetherTheTextFitted) {
    struct Case { const wchar_t* source; std::size_t size; int result; const wchar_t* kept; bool hook; };
    const Case cases[] = {
        {L"abc", 4, 1, L"abc", false},
        {L"abcd", 4, 0, L"abc", true},   // cut: the last slot is the terminator
        {L"", 1, 1, L"", false},
        {L"abc", 0, 0, L"####", true},   // size 0 writes nothing
    };
    for (const Case& c : cases) {
        wchar_t buffer[5] = {L'#', L'#', L'#', L'#', 0};
        const unsigned long before = BoundedFailureCount();
        EXPECT_EQ(SafeStrCopyW(buffer, c.size, c.source), c.result) << c.size;
        EXPECT_STREQ(buffer, c.kept) << c.size;
        EXPECT_EQ(BoundedFailureCount() != before, c.hook) << c.size;
    }
    wchar_t buffer[8];
    EXPECT_EQ(SafeStrNCopyW(buffer, 8, L"abcdef", 3), 1);
    EXPECT_STREQ(buffer, L"abc");
    EXPECT_EQ(SafeStrNCopyW(buffer, 8, L"abc", kMaxBoundedSource + 1), 0);
    EXPECT_EQ(buffer[0], 0) << "a source limit out of range empties the destination";
    char narrow[3];
    EXPECT_EQ(SafeStrCopyA(narrow, 3, "xyz"), 0);
    EXPECT_STREQ(narrow, "xy");
    char16_t text[4];
    EXPECT_EQ(SafeStrCopyU16(text, 4, u"KV4"), 1);
    EXPECT_EQ(std::u16string(text), u"KV4");
}

TEST(SafeString, FormatAndLength) {
    wchar_t buffer[6];
    EXPECT_EQ(SafeFormatW(buffer, 6, L"%d-%d", 12, 34), 1) << "exactly size-1 characters fit";
    EXPECT_STREQ(buffer, L"12-34");
    EXPECT_EQ(SafeFormatW(buffer, 6, L"%d-%d", 123, 456), 0);
    EXPECT_EQ(std::wstring(buffer), L"123-4");
    EXPECT_EQ(SafeStrLenW(L"abc", 4), 3u);
    EXPECT_EQ(SafeStrLenW(L"abc", 3), 0u) << "no terminator within the maximum";
    EXPECT_EQ(SafeStrLenW(nullptr, 4), 0u);
}

#ifndef _WIN32
std::vector<std::pair<int, std::string>> g_lines;
void Sink(int level, const char* text) { g_lines.emplace_back(level, text); }

TEST(DrvLog, LinesOfTheModulesFormReachTheChannel) {
    g_lines.clear();
    ZULSetNativeLogSink(Sink);
    EXPECT_GT(KV_DRV_LOG_W(5, "ZULGetSummaryInfo", L"In."), 0);
    EXPECT_GT(KV_DRV_LOG_CHECK("GetCustomMediaHandle() != NULL", -1002), 0);
    EXPECT_EQ(DebugLogPrintfA(3, 8, "%s", "longer than eight"), -1) << "cut to the buffer";
    EXPECT_EQ(DbgLogPrintfW(3, 0, L"x"), 0) << "nothing sent for a size of 0";
    EXPECT_EQ(DbgLogPrintfW(3, 16, nullptr), 0);
    ZULSetNativeLogSink(nullptr);
    ASSERT_EQ(g_lines.size(), 3u);
    EXPECT_EQ(g_lines[0].first, 5);
    EXPECT_EQ(g_lines[0].second.rfind("[QYD]common_test.cpp(", 0), 0u) << g_lines[0].second;
    EXPECT_NE(g_lines[0].second.find(")\tZULGetSummaryInfo\tIn.\n"), std::string::npos) << g_lines[0].second;
    EXPECT_EQ(g_lines[1].first, 1);
    EXPECT_NE(g_lines[1].second.find("\tGetCustomMediaHandle() != NULL\t-1002\n"), std::string::npos) << g_lines[1].second;
    EXPECT_EQ(g_lines[2].second, "longer ");
}
#else
TEST(DrvLog, FormattersWithoutAReaderDropTheLine) {
    EXPECT_GT(KV_DRV_LOG_W(5, "ZULGetSummaryInfo", L"In."), 0);
    EXPECT_EQ(DebugLogPrintfA(3, 8, "%s", "longer than eight"), -1);
    EXPECT_EQ(DbgLogPrintfW(3, -1, L"x"), 0);
}
#endif

}  // namespace
}  // namespace kv::driverui
